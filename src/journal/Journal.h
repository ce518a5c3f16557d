#pragma once

#include "JournalModel.h"
#include "ResultsTable.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QTreeView;

namespace velmora {

class Clock;
class MessageBoxes;
struct SentMark;
class frmClient;

// The controls of the sent-marks page that the journal reads and fills.
struct JournalControls {
    QComboBox &dateFilter;          // "Все" or one day, newest first
    QComboBox &athleteFilter;       // "Все" or one athlete, in Russian order
    QTreeView &view;                // the listed records
    QMenu &rowMenu;                 // opened by a right click on listed rows
    QAction &deleteSelected;        // "Удалить запись"
    QAction &deleteListed;          // "Очистить таблицу"
    const QList<QIcon> &sortArrows; // 1 ascending, 2 descending

    static JournalControls of(frmClient &form);
};

// The sent-marks page: the filter lists, the view and its sorting, the popup
// menu and deletion, over the results table it stores marks in.
class Journal : public QObject {
    Q_OBJECT
public:
    Journal(const JournalControls &controls, MessageBoxes &boxes, const Clock &clock, QString programFolder,
            QObject *parent = nullptr);
    ~Journal() override;

    // Start-up preparation of the results database. Shows a warning only when
    // the results database was no database: where it was kept and that a
    // fresh journal took its place, or that it could not be moved aside.
    void CheckBases();
    // Opens the results database afresh for the page's reads and writes.
    void openResults();
    // Stores the sent mark, rebuilds the filter lists and shows the mark in the
    // view. Throws AppError when the mark cannot be stored or the lists cannot
    // be rebuilt.
    // Returns the record's key.
    qint64 SaveResults(const SentMark &mark);

    // What has not reached the competition server, kept beside the marks so
    // that it outlives the program; a mark kept so is shown as not
    // acknowledged until it is released. Each throws AppError.
    qint64 keepWaiting(const WaitingEntry &entry);
    void linkWaitingRecord(qint64 key, qint64 record);
    void releaseWaiting(qint64 key);
    void giveUpWaiting(qint64 key);
    // What an earlier run left waiting (and not given up), oldest first.
    QList<WaitingEntry> leftOverWaiting();
    // Rebuilds both filter lists and selects "Все" in each; unless the start
    // sequence fills the view itself, the view then lists every record.
    // Throws AppError.
    void FillDates();
    // Refills the view from the database according to the filters. Throws AppError.
    void FillTable();
    // Set while the start sequence fills the filter lists and the view
    // itself: choices in the lists then refill nothing.
    void setFillingAtStart(bool filling) { m_fillingAtStart = filling; }
    // The arrow the start sequence puts on "Дата": newest first.
    void showStartArrow();

    const JournalModel &model() const { return m_model; }

    // The judge's actions on the sent-marks page; a header click sorts
    // through the model.
    void refillJournal();  // a filter chosen
    void deleteSelected(); // "Удалить запись"
    void deleteListed();   // "Очистить таблицу"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the filter lists are built from, kept in step with every stored mark.
    struct FilterLists {
        bool known = false;
        bool any = false;              // the table holds records
        QHash<QString, qint64> latest; // day -> its latest stored moment
        QStringList days;              // newest day first
        QSet<QString> athleteSet;
        QStringList athletes; // Russian order
    };

    // Reads the records with a mark, of one day and one athlete where those
    // are given; with `lists`, reads every record and builds the filter lists too.
    std::vector<JournalRecord> readRecords(const std::optional<QString> &day,
                                           const std::optional<QString> &athlete, FilterLists *lists);
    // The file changed or is read afresh: nothing read before counts.
    void forgetReadRecords();
    void readFilterLists();
    void showFilterLists();
    void selectAllInFilters();
    void addToFilterLists(const QString &day, qint64 moment, const QString &athlete);
    qsizetype dayPosition(const QString &day) const;
    void deleteRows(const QList<int> &rows);

    JournalControls m_controls;
    MessageBoxes &m_boxes;
    // Names the copy of a damaged results file.
    const Clock &m_clock;
    QString m_programFolder;
    ResultsTable m_table;
    JournalModel m_model;
    FilterLists m_lists;
    // Every record with a mark, read along with the filter lists, until the
    // view takes them or the file changes.
    std::optional<std::vector<JournalRecord>> m_allRecords;
    bool m_viewListsAll = false; // the view holds every record with a mark
    bool m_fillingAtStart = false;
    // The marks' records of what is kept as waiting, by the entry's key.
    QHash<qint64, qint64> m_waitingRecords;
    void showWaitingRecords();
};

} // namespace velmora
