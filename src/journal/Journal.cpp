#include "Journal.h"

#include "JournalRules.h"
#include "ResultsFile.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/Timers.h"
#include "values/SentMark.h"
#include "values/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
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

// Runs a handler of the sent-marks page; a failure (of the database, say)
// ends it with a warning and leaves everything already stored as it is.
template <typename F> void trapped(MessageBoxes &boxes, F &&handler) {
    try {
        handler();
    } catch (const std::exception &failure) {
        boxes.warningNow(failureText(failure));
    }
}

} // namespace

Journal::Journal(const JournalControls &controls, MessageBoxes &boxes, const Clock &clock, Timers &timers,
                 QString programFolder, QObject *parent)
    : QObject(parent), m_controls(controls), m_boxes(boxes), m_clock(clock),
      m_programFolder(std::move(programFolder)), m_table(QDir(m_programFolder).filePath(kResultsFileName)),
      m_model(controls.sortArrows), m_sliceTimer(timers.create()), m_sliceTime(kFrameTime) {
    m_lastText.fill(-1);
    QTreeView &view = m_controls.view;
    view.setModel(&m_model);
    for (int c = 0; c < ColumnCount; ++c)
        view.setColumnWidth(c, twipsToPixels(kJournalColumns[static_cast<size_t>(c)].widthTwips));
    m_controls.dateFilter.setModel(&m_filters.days());
    m_controls.athleteFilter.setModel(&m_filters.athletes());

    connect(view.header(), &QHeaderView::sectionClicked, &m_model, &JournalModel::sortByHeader);
    view.viewport()->installEventFilter(this);
    connect(&m_controls.deleteSelected, &QAction::triggered, this, &Journal::deleteSelected);
    connect(&m_controls.deleteListed, &QAction::triggered, this, &Journal::deleteListed);
}

Journal::~Journal() {
    if (m_controls.view.model() == &m_model)
        m_controls.view.setModel(nullptr);
    // The lists' models go with the page; the window's lists stay behind empty.
    for (QComboBox *list : {&m_controls.dateFilter, &m_controls.athleteFilter}) {
        if (list->model() == &m_filters.days() || list->model() == &m_filters.athletes())
            list->setModel(new QStandardItemModel(list));
    }
}

void Journal::CheckBases() {
    // Nothing may hold the results database open while it is replaced.
    const bool wasOpen = m_table.close();
    std::optional<DamagedResults> damaged;
    prepareResultsFile(m_programFolder, m_clock.now(), &damaged);
    forgetHeldRecords();
    if (wasOpen)
        openResults();
    if (damaged) {
        const QString file = QDir::toNativeSeparators(m_table.path());
        if (!damaged->keptAs.isEmpty()) {
            m_boxes.warningNow(
                QStringLiteral("Файл журнала оценок ") + file +
                QStringLiteral(" повреждён: это не база данных.\rОн сохранён без изменений под именем\r") +
                QDir::toNativeSeparators(damaged->keptAs) +
                QStringLiteral("\rВместо него создан новый журнал, оценки сохраняются в него."));
        } else {
            m_boxes.warningNow(
                QStringLiteral("Файл журнала оценок ") + file +
                QStringLiteral(" повреждён: это не база данных.\rЕго не удалось переименовать (") +
                damaged->failure +
                QStringLiteral("), поэтому оценки не будут сохраняться в журнал, пока этот файл не "
                               "перенесён из папки программы."));
        }
    }
}

void Journal::openResults() {
    forgetHeldRecords();
    // A failure here passes without a report: the first query reports it.
    m_table.reopen();
}

JournalRecord Journal::recordOf(const ReadRecord &read) {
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

bool Journal::readSlice(std::vector<JournalRecord> &into) {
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

void Journal::readAfresh() {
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

void Journal::readNextSlice() {
    std::vector<JournalRecord> slice;
    bool more = false;
    try {
        more = readSlice(slice);
    } catch (const std::exception &failure) {
        // What was read stays listed; the next refill reads the file afresh.
        forgetHeldRecords();
        m_boxes.warningNow(failureText(failure));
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

void Journal::forgetHeldRecords() {
    // The next refill reads the file afresh.
    stopReading();
    m_held = false;
}

void Journal::stopReading() {
    m_sliceTimer->stop();
    m_reading = false;
}

bool Journal::heldRecordsStale() {
    return !m_held || m_table.dataVersion() != m_fileVersion;
}

qint64 Journal::keepWaiting(const OutboxEntry &entry) {
    return m_table.keepWaiting(entry);
}

void Journal::releaseWaiting(qint64 key) {
    m_table.releaseWaiting(key);
    if (m_waitingRecords.remove(key) > 0)
        showWaitingRecords();
}

void Journal::giveUpWaiting(qint64 key) {
    // The mark stays shown as never acknowledged.
    m_table.giveUpWaiting(key);
}

QList<OutboxEntry> Journal::leftOverWaiting() {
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

void Journal::showWaitingRecords() {
    QSet<qint64> records;
    for (const qint64 record : std::as_const(m_waitingRecords))
        records.insert(record);
    m_model.setUnacknowledged(std::move(records));
}

qint64 Journal::SaveResults(const SentMark &mark) {
    const StoredRecord stored = m_table.store(mark);
    showStored(stored);
    return stored.id;
}

KeptMark Journal::SaveResults(const SentMark &mark, const OutboxEntry &waiting) {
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

void Journal::showStored(const StoredRecord &stored) {
    m_gatheringLists = false;
    if (heldRecordsStale()) {
        // Read afresh, the new record with the others.
        FillDates();
        return;
    }
    // The record joins those held where it belongs, instead of reading every
    // record again; both lists return to "Все" and the view lists every record.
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
    showFilterLists();
}

void Journal::showFilterLists() {
    // An empty table leaves both lists without a selection.
    const int row = m_filters.any() ? 0 : -1;
    m_controls.dateFilter.setCurrentIndex(row);
    m_controls.athleteFilter.setCurrentIndex(row);
}

void Journal::refreshFilterLists(bool gathered) {
    QComboBox &days = m_controls.dateFilter;
    QComboBox &athletes = m_controls.athleteFilter;
    const std::optional<QString> day = m_filters.days().filterAt(days.currentIndex());
    const std::optional<QString> athlete = m_filters.athletes().filterAt(athletes.currentIndex());
    const bool chosen = days.currentIndex() >= 0;
    if (gathered)
        m_filters.rebuildGathered(m_model);
    else
        m_filters.rebuild(m_model);
    if (!chosen) {
        showFilterLists();
        return;
    }
    const auto choose = [](QComboBox &list, const FilterList &entries, const std::optional<QString> &choice) {
        list.setCurrentIndex(choice ? static_cast<int>(entries.entries().indexOf(*choice)) + 1 : 0);
    };
    choose(days, m_filters.days(), day);
    choose(athletes, m_filters.athletes(), athlete);
}

void Journal::FillDates() {
    if (heldRecordsStale())
        readAfresh();
    m_filters.rebuild(m_model);
    showFilterLists();
    // Choosing "Все" in both lists refills the view once, not once per list.
    if (m_filters.any() && !m_fillingAtStart)
        FillTable();
}

void Journal::FillTable() {
    if (heldRecordsStale())
        readAfresh();
    // A list without a selection counts as a filter on the empty text.
    m_model.setFilter(m_filters.days().filterAt(m_controls.dateFilter.currentIndex()),
                      m_filters.athletes().filterAt(m_controls.athleteFilter.currentIndex()));
}

void Journal::showStartArrow() {
    m_model.setArrow(Date, 2);
}

void Journal::refillJournal() {
    if (m_fillingAtStart)
        return;
    trapped(m_boxes, [this] { FillTable(); });
}

bool Journal::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_controls.view.viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && m_model.rowCount() > 0)
            m_controls.rowMenu.popup(mouse->globalPosition().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

void Journal::deleteSelected() {
    trapped(m_boxes, [this] {
        // The selection's ranges are read directly: asking row by row whether
        // it is selected costs the whole selection for every row.
        QList<int> selected;
        if (const QItemSelectionModel *selection = m_controls.view.selectionModel()) {
            for (const QItemSelectionRange &range : selection->selection()) {
                for (int row = range.top(); row <= range.bottom(); ++row)
                    selected.append(row);
            }
        }
        std::sort(selected.begin(), selected.end());
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
        const QString question = selected.size() == 1
                                     ? QStringLiteral("Удалить оценку ") +
                                           m_model.text(selected.first(), Mark) + QStringLiteral(" по ") +
                                           m_model.text(selected.first(), Member) + QStringLiteral("?")
                                     : journal::deleteRowsQuestion(selected.size());
        const std::vector<qint64> records = m_model.recordsOf(selected);
        if (!m_boxes.questionNow(question))
            return;
        deleteRows(std::move(selected), records);
    });
}

void Journal::deleteListed() {
    trapped(m_boxes, [this] {
        QList<int> rows(m_model.rowCount());
        std::iota(rows.begin(), rows.end(), 0);
        const std::vector<qint64> records = m_model.recordsOf(rows);
        if (!m_boxes.questionNow(QStringLiteral("Удалить все записи из таблицы?")))
            return;
        deleteRows(std::move(rows), records);
    });
}

void Journal::deleteRows(QList<int> rows, const std::vector<qint64> &records) {
    std::vector<qint64> ids = m_model.recordsOf(rows);
    if (ids != records) {
        rows = m_model.rowsOf(records);
        ids = m_model.recordsOf(rows);
    }
    if (rows.isEmpty())
        return;
    // Either every record is deleted and its row removed, or nothing
    // changes and the judge is told why. When the rows are every record the
    // file holds, the table is emptied at once.
    const bool everyRecord =
        static_cast<size_t>(rows.size()) == m_model.records().size() && !m_reading && !heldRecordsStale();
    m_table.remove(std::move(ids), everyRecord);
    // Many scattered rows go at once, and the selection with them; a few runs
    // of rows go one by one, without selection first, so that the view does
    // not rework its selection for every run.
    if (!JournalModel::removalStartsAfresh(rows))
        m_controls.view.clearSelection();
    m_gatheringLists = false;
    m_model.removeListedRows(rows);
    // The lists keep the deleted records' days and athletes until they are
    // next rebuilt.
    m_filters.forget();
}

} // namespace velmora
