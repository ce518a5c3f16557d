#pragma once

#include "FilterIndex.h"
#include "JournalModel.h"
#include "ResultsFile.h"
#include "ResultsTable.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class Clock;
class RepeatingTimer;
class Timers;
struct SentMark;

// Which entry of each filter list is chosen, as rows of the lists: 0 is
// "Все", -1 no entry (an empty table).
struct JournalChoice {
    int day = -1;
    int athlete = -1;
    bool operator==(const JournalChoice &) const = default;
};

// The journal without its page: the results table, the records it holds as
// the rows' model, the filter lists and the one choice made in them, and the
// records of marks that wait for the competition server. No widget: the page
// shows what is here and asks for what the judge does.
//
// Every stored record is held in memory (JournalModel), so that a filter, a
// sort or a stored mark reads nothing from the file. The file is read newest
// first in slices beside the event loop: what is shown first comes at once,
// the rest in slices of at most one frame's time each. A change of the file
// by anyone else (another connection) makes the next refill read it afresh.
//
// The filter is held here only: `choice()` says which entries are chosen, the
// model lists what that choice lets through, and the page's lists only show
// it (choiceShown tells them).
class JournalStore : public QObject {
    Q_OBJECT
public:
    JournalStore(const QList<QIcon> &sortArrows, const Clock &clock, Timers &timers, QString programFolder,
                 QObject *parent = nullptr);
    ~JournalStore() override;

    // Start-up preparation of the results database; returns what became of
    // it when it was no database (the page tells the judge), else nothing.
    std::optional<DamagedResults> prepareResults();
    // Opens the results database afresh for reads and writes.
    void openResults();
    // Stores the sent mark and returns its record's key. The record joins the
    // records held and the filter lists where it belongs (all are read afresh
    // when another program changed the file), both lists return to "Все" and
    // every record is listed. Throws AppError when the mark cannot be stored
    // or the file cannot be read afresh.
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

    // Rebuilds both filter lists and chooses "Все" in each; unless the start
    // sequence fills the view itself, every record is then listed.
    // Throws AppError.
    void FillDates();
    // Lists the records the choice lets through. Throws AppError.
    void FillTable();
    // The judge chose entries of the lists: the records they let through are
    // listed (while the start sequence fills, by its own refill). Throws AppError.
    void choose(JournalChoice choice);
    const JournalChoice &choice() const { return m_choice; }
    // Set while the start sequence fills the filter lists and the view
    // itself: choices in the lists then refill nothing.
    void setFillingAtStart(bool filling) { m_fillingAtStart = filling; }
    bool fillingAtStart() const { return m_fillingAtStart; }
    // The arrow the start sequence puts on "Дата": newest first.
    void showStartArrow();

    // Deletes the records of these listed rows (ascending); either every one
    // goes, or nothing changes and AppError says why.
    void removeRows(const QList<int> &rows);

    JournalModel &model() { return m_model; }
    const JournalModel &model() const { return m_model; }
    const FilterIndex &filters() const { return m_filters; }
    FilterList &days() { return m_filters.days(); }
    FilterList &athletes() { return m_filters.athletes(); }
    const QString &resultsPath() const { return m_table.path(); }
    // Whether older records are still being read beside the event loop.
    bool reading() const { return m_reading; }
    // The longest a slice of the read holds the event loop (a frame's time
    // unless set otherwise).
    void setSliceTime(std::chrono::nanoseconds time) { m_sliceTime = time; }

signals:
    // Every record of the file is held: the read's last slice is done.
    void everythingRead();
    // The lists' entries or the choice in them changed.
    void choiceShown();
    // A slice of the read failed: what was read stays listed, the next
    // refill reads the file afresh.
    void readFailed(const QString &text);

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
    // "Все" in both lists, or no entry when the table is empty.
    void chooseAll();
    // The lists are rebuilt with every record held, each keeping its choice;
    // `gathered`: from the days and athletes gathered slice by slice.
    void refreshFilterLists(bool gathered);
    void showWaitingRecords();
    // A record just stored joins those held and the filter lists.
    void showStored(const StoredRecord &stored);

    // Names the copy of a damaged results file.
    const Clock &m_clock;
    QString m_programFolder;
    ResultsTable m_table;
    JournalModel m_model;
    FilterIndex m_filters;
    JournalChoice m_choice;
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
};

} // namespace velmora
