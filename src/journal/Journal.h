#pragma once

#include "JournalModel.h"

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
class QSqlDatabase;
class QTreeView;

namespace velmora {

class Clock;
class MessageBoxes;
struct SentMark;
class frmClient;

// The controls of the main window that the journal reads and fills.
struct JournalControls {
    // The sent-marks page.
    QComboBox &dateFilter;      // Combo3(0)
    QComboBox &athleteFilter;   // Combo3(1)
    QTreeView &view;            // ListView1
    QMenu &popup;               // mnuPopUp
    QAction &deleteRow;         // mnuDel, "Удалить запись"
    QAction &deleteAll;         // mnuDelAll, "Очистить таблицу"
    const QList<QIcon> &arrows; // ImageList1: 1 ascending, 2 descending
    // Set while the start sequence fills the filter lists and the view itself.
    const bool &fillingFilters;

    static JournalControls of(frmClient &form);
};

// The results database and the sent-marks view: CheckBases, SaveResults,
// FillDates, FillTable, sorting, deletion.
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
    // Points the working connection (Data1) at the results database.
    void openResults();
    // Stores the sent mark, rebuilds the filter lists and shows the mark in the
    // view. Throws AppError when the mark cannot be stored or the lists cannot
    // be rebuilt.
    void SaveResults(const SentMark &mark);
    // Rebuilds both filter lists and selects "Все" in each; unless the start
    // sequence fills the view itself, the view then lists every record.
    // Throws AppError.
    void FillDates();
    // Refills the view from the database according to the filters. Throws AppError.
    void FillTable();
    // The arrow the start sequence puts on "Дата": newest first.
    void showStartArrow();

    // The working connection's name (tests look into the same file through it).
    QString connectionName() const { return m_connectionName; }
    // Text of the last query given to the working connection.
    QString journalSql() const { return m_journalSql; }
    // Sort column (0-based) and order the view uses once sorting is on.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    bool sorted() const { return m_sorted; }
    const JournalModel &model() const { return m_model; }

    // The judge's actions on the sent-marks page.
    void refillJournal();          // a filter chosen (Click of Combo3)
    void sortByColumn(int column); // a header clicked, 1-based (ColumnClick)
    void deleteSelected();         // "Удалить запись"
    void deleteListed();           // "Очистить таблицу"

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

    QSqlDatabase data1();
    // Reads the records with a mark, of one day and one athlete where those
    // are given; with `lists`, reads every record and builds the filter lists too.
    std::vector<JournalRecord> readRecords(const QString *day, const QString *athlete, FilterLists *lists);
    void readFilterLists();
    void showFilterLists();
    void selectAllInFilters();
    void addToFilterLists(const QString &day, qint64 moment, const QString &athlete);
    qsizetype dayPosition(const QString &day) const;
    void deleteRows(const QList<int> &rows);
    QString resultsPath() const;

    JournalControls m_controls;
    MessageBoxes &m_boxes;
    // Names the copy of a damaged results file.
    const Clock &m_clock;
    QString m_programFolder;
    JournalModel m_model;
    QString m_connectionName;
    QString m_journalSql;
    FilterLists m_lists;
    // Every record with a mark, read along with the filter lists, until the
    // view takes them or the file changes.
    std::optional<std::vector<JournalRecord>> m_allRecords;
    bool m_viewListsAll = false; // the view holds every record with a mark
    int m_sortColumn = SortKey;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_sorted = false;
};

} // namespace velmora
