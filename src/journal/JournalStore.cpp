#include "JournalStore.h"

#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "values/SentMark.h"

#include <QDir>
#include <algorithm>
#include <limits>
#include <tuple>

namespace velmora {

namespace {

using namespace std::chrono_literals;

// A slice of the read holds the event loop for no longer than a frame: its
// reading takes half of it, taking the records in the rest.
constexpr std::chrono::nanoseconds kFrameTime = 8ms;
// The slice's time is looked at after this many records.
constexpr int kRecordsBetweenLooks = 64;
// Room held for the records of a file before they are read: its span of keys,
// up to this many.
constexpr qint64 kMostReserved = 4'000'000;

// A record's texts in the order of the view's first columns.
template <typename Text> std::array<Text, kStoredTexts> textsByColumn(const ResultsRecord<Text> &record) {
    return {record.date, record.workstation, record.athlete, record.mark, record.judgeName, record.group};
}

} // namespace

JournalStore::JournalStore(const QList<QIcon> &sortArrows, const Clock &clock, Timers &timers,
                           QString programFolder, QObject *parent)
    : QObject(parent), m_clock(clock), m_programFolder(std::move(programFolder)),
      m_table(QDir(m_programFolder).filePath(kResultsFileName)), m_model(sortArrows),
      m_sliceTimer(timers.create()), m_sliceTime(kFrameTime) {
    m_lastText.fill(-1);
}

JournalStore::~JournalStore() = default;

std::optional<DamagedResults> JournalStore::prepareResults() {
    // Nothing may hold the results database open while it is replaced.
    const bool wasOpen = m_table.close();
    std::optional<DamagedResults> damaged;
    prepareResultsFile(m_programFolder, m_clock.now(), &damaged);
    forgetHeldRecords();
    if (wasOpen)
        openResults();
    return damaged;
}

void JournalStore::openResults() {
    forgetHeldRecords();
    // A failure here passes without a report: the first query reports it.
    m_table.reopen();
}

JournalRecord JournalStore::recordOf(const ReadRecord &read) {
    JournalRecord r;
    r.id = read.id;
    r.moment = read.moment;
    const std::array<QUtf8StringView, kStoredTexts> texts = textsByColumn(read);
    for (size_t c = 0; c < static_cast<size_t>(kStoredTexts); ++c) {
        m_lastText[c] = m_model.intern(static_cast<int>(c), texts[c], m_lastText[c]);
        r.texts[c] = m_lastText[c];
    }
    return r;
}

bool JournalStore::readSlice(std::vector<JournalRecord> &into) {
    m_sliceClock.start();
    int sinceLook = 0;
    const qint64 budget = m_sliceTime.count();
    return m_table.readBelow(
        m_readBelow, [this, &into](const ReadRecord &read) { into.push_back(recordOf(read)); },
        [this, &sinceLook, budget] {
            if (++sinceLook < kRecordsBetweenLooks)
                return true;
            sinceLook = 0;
            return m_sliceClock.nsecsElapsed() < budget;
        });
}

void JournalStore::readAfresh() {
    stopReading();
    const qint64 version = m_table.dataVersion();
    m_readBelow = std::numeric_limits<qint64>::max();
    std::vector<JournalRecord> newest;
    const bool more = readSlice(newest);
    m_fileVersion = version;
    m_model.setRecords(std::move(newest));
    m_held = true;
    // The lists' days and athletes are taken slice by slice as the records come.
    m_filters.gather(m_model, 0);
    m_gatheringLists = true;
    if (!more) {
        emit everythingRead();
        return;
    }
    m_model.reserve(static_cast<size_t>(std::clamp<qint64>(m_table.keySpan(), 0, kMostReserved)));
    m_reading = true;
    m_sliceTimer->start(0ms, [this] { readNextSlice(); });
}

void JournalStore::readNextSlice() {
    std::vector<JournalRecord> slice;
    bool more = false;
    try {
        more = readSlice(slice);
    } catch (const std::exception &failure) {
        // What was read stays listed; the next refill reads the file afresh.
        forgetHeldRecords();
        emit readFailed(failureText(failure));
        return;
    }
    const size_t from = m_model.records().size();
    m_model.addRecords(slice);
    if (m_gatheringLists)
        m_filters.gather(m_model, from);
    if (more)
        return;
    // The rest of the work goes in slices of its own: the rows, then the lists.
    m_sliceTimer->start(0ms, [this] {
        m_model.listAdded();
        m_model.fitHeld();
        m_sliceTimer->start(0ms, [this] {
            stopReading();
            refreshFilterLists(m_gatheringLists);
            emit everythingRead();
        });
    });
}

void JournalStore::forgetHeldRecords() {
    // The next refill reads the file afresh.
    stopReading();
    m_held = false;
}

void JournalStore::stopReading() {
    m_sliceTimer->stop();
    m_reading = false;
}

bool JournalStore::heldRecordsStale() {
    return !m_held || m_table.dataVersion() != m_fileVersion;
}

qint64 JournalStore::keepWaiting(const OutboxEntry &entry) {
    return m_table.keepWaiting(entry);
}

void JournalStore::releaseWaiting(qint64 key) {
    m_table.releaseWaiting(key);
    if (m_waitingRecords.remove(key) > 0)
        showWaitingRecords();
}

void JournalStore::giveUpWaiting(qint64 key) {
    // The mark stays shown as never acknowledged.
    m_table.giveUpWaiting(key);
}

QList<OutboxEntry> JournalStore::leftOverWaiting() {
    QList<OutboxEntry> waiting;
    for (const OutboxEntry &entry : m_table.readWaiting()) {
        if (entry.record >= 0)
            m_waitingRecords.insert(entry.key, entry.record);
        if (!entry.givenUp)
            waiting << entry;
    }
    showWaitingRecords();
    return waiting;
}

void JournalStore::showWaitingRecords() {
    QSet<qint64> records;
    for (const qint64 record : std::as_const(m_waitingRecords))
        records.insert(record);
    m_model.setUnacknowledged(std::move(records));
}

qint64 JournalStore::SaveResults(const SentMark &mark) {
    const StoredRecord stored = m_table.store(mark);
    showStored(stored);
    return stored.id;
}

KeptMark JournalStore::SaveResults(const SentMark &mark, const OutboxEntry &waiting) {
    KeptMark kept;
    StoredRecord stored;
    try {
        std::tie(stored, kept.key) = m_table.storeWaiting(mark, waiting);
        kept.record = stored.id;
        m_waitingRecords.insert(kept.key, stored.id);
    } catch (const std::exception &failure) {
        // The waiting entry could not be written (its table damaged, say):
        // the judge's copy of the mark is still worth keeping.
        kept.failure = failureText(failure);
        try {
            stored = m_table.store(mark);
            kept.record = stored.id;
        } catch (const std::exception &) {
            return kept;
        }
    }
    // The mark is on disk: a view that cannot be read afresh now is read at
    // the next refill, and takes nothing from what was kept.
    passOver([&] { showStored(stored); });
    passOver([&] { showWaitingRecords(); });
    return kept;
}

void JournalStore::showStored(const StoredRecord &stored) {
    m_gatheringLists = false;
    if (heldRecordsStale()) {
        // Read afresh, the new record with the others.
        FillDates();
        return;
    }
    // The record joins those held where it belongs, instead of reading every
    // record again; both lists return to "Все" and every record is listed.
    const std::array<QString, kStoredTexts> texts = textsByColumn(stored);
    JournalRecord shown;
    shown.id = stored.id;
    shown.moment = stored.moment;
    for (int c = 0; c < kStoredTexts; ++c)
        shown.texts[static_cast<size_t>(c)] = m_model.intern(c, texts[static_cast<size_t>(c)]);
    if (!m_model.listsAll())
        m_model.setFilter(std::nullopt, std::nullopt);
    m_model.insertRecord(shown);
    if (m_filters.known())
        m_filters.add(texts[Date], stored.moment, texts[Member]);
    else
        m_filters.rebuild(m_model);
    chooseAll();
}

void JournalStore::chooseAll() {
    // An empty table leaves both lists without an entry chosen.
    const int row = m_filters.any() ? 0 : -1;
    m_choice = {row, row};
    emit choiceShown();
}

void JournalStore::refreshFilterLists(bool gathered) {
    const std::optional<QString> day = m_filters.days().filterAt(m_choice.day);
    const std::optional<QString> athlete = m_filters.athletes().filterAt(m_choice.athlete);
    const bool chosen = m_choice.day >= 0;
    if (gathered)
        m_filters.rebuildGathered(m_model);
    else
        m_filters.rebuild(m_model);
    if (!chosen) {
        chooseAll();
        return;
    }
    // Each list keeps its choice where the rebuilt list still offers it.
    const auto rowOf = [](const FilterList &entries, const std::optional<QString> &choice) {
        return choice ? static_cast<int>(entries.entries().indexOf(*choice)) + 1 : 0;
    };
    m_choice = {rowOf(m_filters.days(), day), rowOf(m_filters.athletes(), athlete)};
    emit choiceShown();
}

void JournalStore::FillDates() {
    if (heldRecordsStale())
        readAfresh();
    m_filters.rebuild(m_model);
    chooseAll();
    // Choosing "Все" in both lists refills the view once, not once per list.
    if (m_filters.any() && !m_fillingAtStart)
        FillTable();
}

void JournalStore::FillTable() {
    if (heldRecordsStale())
        readAfresh();
    // A list without an entry chosen counts as a filter on the empty text.
    m_model.setFilter(m_filters.days().filterAt(m_choice.day),
                      m_filters.athletes().filterAt(m_choice.athlete));
}

void JournalStore::choose(JournalChoice choice) {
    m_choice = choice;
    // While the start sequence fills, its own refill follows the choice.
    if (!m_fillingAtStart)
        FillTable();
}

void JournalStore::showStartArrow() {
    m_model.setArrow(Date, 2);
}

void JournalStore::removeRows(const QList<int> &rows) {
    if (rows.isEmpty())
        return;
    std::vector<qint64> ids = m_model.recordsOf(rows);
    // When the rows are every record the file holds, the table is emptied at once.
    const bool everyRecord =
        static_cast<size_t>(rows.size()) == m_model.records().size() && !m_reading && !heldRecordsStale();
    m_table.remove(std::move(ids), everyRecord);
    m_gatheringLists = false;
    m_model.removeListedRows(rows);
    // The lists keep the deleted records' days and athletes until they are
    // next rebuilt.
    m_filters.forget();
}

} // namespace velmora
