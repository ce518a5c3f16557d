#pragma once

#include "FilterIndex.h"
#include "JournalModel.h"
#include "ResultsTable.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QTreeView;

namespace velmora {

class Clock;
class MessageBoxes;
class RepeatingTimer;
class Timers;
struct SentMark;

// The controls of the sent-marks page that the journal reads and fills.
struct JournalControls {
    QComboBox &dateFilter;          // "Все" or one day, newest first
    QComboBox &athleteFilter;       // "Все" or one athlete, in Russian order
    QTreeView &view;                // the listed records
    QMenu &rowMenu;                 // opened by a right click on listed rows
    QAction &deleteSelected;        // "Удалить запись"
    QAction &deleteListed;          // "Очистить таблицу"
    const QList<QIcon> &sortArrows; // 1 ascending, 2 descending
};

// The sent-marks page: the filter lists, the view and its sorting, the popup
// menu and deletion, over the results table it stores marks in.
//
// The page holds every stored record in memory (JournalModel), so that a
// filter, a sort or a stored mark reads nothing from the file. The file is
// read newest first in slices beside the event loop: what the window shows
// first comes at once, the rest in slices of at most one frame's time each.
// A change of the file by anyone else (another connection) makes the next
// refill read it afresh.
class Journal : public QObject {
    Q_OBJECT
public:
    Journal(const JournalControls &controls, MessageBoxes &boxes, const Clock &clock, Timers &timers,
            QString programFolder, QObject *parent = nullptr);
    ~Journal() override;

    // Start-up preparation of the results database. Shows a warning only when
    // the results database was no database: where it was kept and that a
    // fresh journal took its place, or that it could not be moved aside.
    void CheckBases();
    // Opens the results database afresh for the page's reads and writes.
    void openResults();
    // Stores the sent mark and returns its record's key. The record joins the
    // records held and the filter lists where it belongs (all are read afresh
    // when another program changed the file), both lists return to "Все" and
    // the view lists every record. Throws AppError when the mark cannot be
    // stored or the file cannot be read afresh.
    qint64 SaveResults(const SentMark &mark);
    // Stores a mark about to go to the server with its waiting entry, in one
    // durable step, before any byte of it goes; the record is shown as not
    // acknowledged. Where that cannot be written, the record alone is stored
    // if it can. Throws nothing: what was kept, and why not all, is returned.
    KeptMark SaveResults(const SentMark &mark, const OutboxEntry &waiting);

    // What has not reached the competition server, kept beside the marks so
    // that it outlives the program; a mark kept so is shown as not
    // acknowledged until it is released. Each throws AppError.
    qint64 keepWaiting(const OutboxEntry &entry);
    void releaseWaiting(qint64 key);
    void giveUpWaiting(qint64 key);
    // What an earlier run left waiting (and not given up), oldest first.
    QList<OutboxEntry> leftOverWaiting();
    // Rebuilds both filter lists and selects "Все" in each; unless the start
    // sequence fills the view itself, the view then lists every record.
    // Throws AppError.
    void FillDates();
    // Refills the view according to the filters. Throws AppError.
    void FillTable();
    // Set while the start sequence fills the filter lists and the view
    // itself: choices in the lists then refill nothing.
    void setFillingAtStart(bool filling) { m_fillingAtStart = filling; }
    // The arrow the start sequence puts on "Дата": newest first.
    void showStartArrow();

    const JournalModel &model() const { return m_model; }
    const FilterIndex &filters() const { return m_filters; }
    // Whether older records are still being read beside the event loop.
    bool reading() const { return m_reading; }
    // The longest a slice of the read holds the event loop (a frame's time
    // unless set otherwise).
    void setSliceTime(std::chrono::nanoseconds time) { m_sliceTime = time; }

    // The judge's actions on the sent-marks page; a header click sorts
    // through the model.
    void refillJournal();  // a filter chosen
    void deleteSelected(); // "Удалить запись"
    void deleteListed();   // "Очистить таблицу"

signals:
    // Every record of the file is held: the read's last slice is done.
    void everythingRead();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the file afresh: its newest records now, the rest in slices.
    // Throws AppError, and then keeps what was held before.
    void readAfresh();
    // Reads one slice of records into `into`; whether records are left.
    bool readSlice(std::vector<JournalRecord> &into);
    void readNextSlice();
    // What is held no longer stands for the file.
    void forgetHeldRecords();
    void stopReading();
    // Whether the records held are no longer those of the file.
    bool heldRecordsStale();
    JournalRecord recordOf(const ReadRecord &read);
    void showFilterLists();
    // The lists are rebuilt with every record held, each keeping its choice;
    // `gathered`: from the days and athletes gathered slice by slice.
    void refreshFilterLists(bool gathered);
    // Deletes the records of these rows, as they were listed when the judge
    // was asked: the question's box lets marks be stored and the view be
    // refilled meanwhile, so the rows are found again by their records.
    void deleteRows(QList<int> rows, const std::vector<qint64> &records);

    JournalControls m_controls;
    MessageBoxes &m_boxes;
    // Names the copy of a damaged results file.
    const Clock &m_clock;
    QString m_programFolder;
    ResultsTable m_table;
    JournalModel m_model;
    FilterIndex m_filters;
    bool m_held = false;      // the model holds the file's records (some may still be read)
    qint64 m_fileVersion = 0; // the file's version when it was read
    // The read in slices.
    std::unique_ptr<RepeatingTimer> m_sliceTimer;
    std::chrono::nanoseconds m_sliceTime;
    QElapsedTimer m_sliceClock;
    bool m_reading = false;
    // The filter lists' days and athletes are gathered slice by slice: no
    // record was stored or deleted since the read began.
    bool m_gatheringLists = false;
    qint64 m_readBelow = 0; // the slices go on below this key
    // Neighbouring records mostly repeat their texts: the last one of each
    // column spares the pool a look-up.
    std::array<int, kStoredTexts> m_lastText{};
    bool m_fillingAtStart = false;
    // The marks' records of what is kept as waiting, by the entry's key.
    QHash<qint64, qint64> m_waitingRecords;
    void showWaitingRecords();
    // A record just stored joins those held and the filter lists.
    void showStored(const StoredRecord &stored);
};

} // namespace velmora
