#include "Journal.h"

#include "JournalRules.h"
#include "ResultsFile.h"
#include "form/frmClient.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <numeric>
#include <set>

namespace velmora {

namespace {

const QString kAll = QStringLiteral("Все");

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
        boxes.warning(failureText(failure));
    }
}

// Whether a day's latest moment `a` is later than `b`; a day without any
// moment comes last, as the engine orders a Null maximum.
bool later(qint64 a, qint64 b) {
    return a > b;
}

} // namespace

JournalControls JournalControls::of(frmClient &form) {
    return {*form.Combo3[0], *form.Combo3[1], *form.ListView1, *form.mnuPopUp,
            *form.mnuDel,    *form.mnuDelAll, form.ImageList1};
}

Journal::Journal(const JournalControls &controls, MessageBoxes &boxes, const Clock &clock,
                 QString programFolder, QObject *parent)
    : QObject(parent), m_controls(controls), m_boxes(boxes), m_clock(clock),
      m_programFolder(std::move(programFolder)), m_table(QDir(m_programFolder).filePath(kResultsFileName)),
      m_model(controls.sortArrows) {

    // The window lays out the view's header; the journal's rows take its
    // titles, justification and widths over.
    QTreeView &view = m_controls.view;
    QStringList titles;
    QList<int> alignments;
    QList<int> widths;
    if (const QAbstractItemModel *shown = view.model()) {
        for (int c = 0; c < ColumnCount; ++c) {
            titles << shown->headerData(c, Qt::Horizontal).toString();
            alignments << shown->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
            widths << view.columnWidth(c);
        }
    }
    m_model.setHeader(titles, alignments);
    view.setModel(&m_model);
    for (int c = 0; c < widths.size(); ++c)
        view.setColumnWidth(c, widths.at(c));

    connect(view.header(), &QHeaderView::sectionClicked, &m_model, &JournalModel::sortByHeader);
    view.viewport()->installEventFilter(this);
    connect(&m_controls.deleteSelected, &QAction::triggered, this, &Journal::deleteSelected);
    connect(&m_controls.deleteListed, &QAction::triggered, this, &Journal::deleteListed);
}

Journal::~Journal() {
    if (m_controls.view.model() == &m_model)
        m_controls.view.setModel(nullptr);
}

void Journal::CheckBases() {
    // Nothing may hold the results database open while it is replaced.
    const bool wasOpen = m_table.close();
    std::optional<DamagedResults> damaged;
    prepareResultsFile(m_programFolder, m_clock.now(), &damaged);
    forgetReadRecords();
    if (wasOpen)
        openResults();
    if (damaged) {
        const QString file = QDir::toNativeSeparators(m_table.path());
        if (!damaged->keptAs.isEmpty()) {
            m_boxes.warning(
                QStringLiteral("Файл журнала оценок ") + file +
                QStringLiteral(" повреждён: это не база данных.\rОн сохранён без изменений под именем\r") +
                QDir::toNativeSeparators(damaged->keptAs) +
                QStringLiteral("\rВместо него создан новый журнал, оценки сохраняются в него."));
        } else {
            m_boxes.warning(
                QStringLiteral("Файл журнала оценок ") + file +
                QStringLiteral(" повреждён: это не база данных.\rЕго не удалось переименовать (") +
                damaged->failure +
                QStringLiteral("), поэтому оценки не будут сохраняться в журнал, пока этот файл не "
                               "перенесён из папки программы."));
        }
    }
}

void Journal::openResults() {
    forgetReadRecords();
    // A failure here passes without a report: the first query reports it.
    m_table.reopen();
}

void Journal::forgetReadRecords() {
    m_lists = FilterLists();
    m_allRecords.reset();
    m_viewListsAll = false;
}

qint64 Journal::keepWaiting(const WaitingEntry &entry) {
    return m_table.keepWaiting(entry);
}

void Journal::linkWaitingRecord(qint64 key, qint64 record) {
    m_table.linkWaiting(key, record);
    m_waitingRecords.insert(key, record);
    showWaitingRecords();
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

QList<WaitingEntry> Journal::leftOverWaiting() {
    QList<WaitingEntry> waiting;
    for (const WaitingEntry &entry : m_table.readWaiting()) {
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
    const std::array<QString, kStoredTexts> texts = textsByColumn(stored);
    m_allRecords.reset();

    // The lists and the view take the new record in where it belongs instead
    // of reading every record again.
    if (m_lists.known) {
        addToFilterLists(texts[Date], stored.moment, texts[Member]);
        selectAllInFilters();
    } else {
        readFilterLists();
        showFilterLists();
    }
    if (!m_viewListsAll) {
        FillTable();
        return stored.id;
    }
    if (texts[Mark].isEmpty())
        return stored.id; // a record without a mark is never listed
    JournalRecord shown;
    shown.id = stored.id;
    shown.moment = stored.moment;
    for (int c = 0; c < kStoredTexts; ++c)
        shown.texts[static_cast<size_t>(c)] = m_model.intern(c, texts[static_cast<size_t>(c)]);
    m_model.insertRecord(shown);
    return stored.id;
}

std::vector<JournalRecord> Journal::readRecords(const std::optional<QString> &day,
                                                const std::optional<QString> &athlete, FilterLists *lists) {
    // Neighbouring records mostly repeat their texts: the last one of each
    // column spares the pool a look-up.
    std::array<QByteArray, kStoredTexts> lastText;
    std::array<int, kStoredTexts> lastIndex;
    lastIndex.fill(-1);
    std::vector<qint64> latestOfDay; // by the day's pool index
    std::vector<char> daySeen;       // by the day's pool index
    std::vector<char> athleteSeen;   // by the athlete's pool index
    std::vector<JournalRecord> records;
    const auto take = [&](const ReadRecord &read) {
        JournalRecord r;
        r.id = read.id;
        r.moment = read.moment;
        const std::array<QUtf8StringView, kStoredTexts> texts = textsByColumn(read);
        for (size_t c = 0; c < static_cast<size_t>(kStoredTexts); ++c) {
            const QUtf8StringView text = texts[c];
            if (lastIndex[c] < 0 || QByteArrayView(text.data(), text.size()) != QByteArrayView(lastText[c])) {
                lastIndex[c] = m_model.intern(static_cast<int>(c), text);
                lastText[c] = QByteArray(text.data(), text.size());
            }
            r.texts[c] = lastIndex[c];
        }
        if (lists) {
            lists->any = true;
            if (!read.date.isNull()) {
                const size_t d = static_cast<size_t>(r.texts[Date]);
                if (daySeen.size() <= d) {
                    latestOfDay.resize(d + 1, journal::kNoMoment);
                    daySeen.resize(d + 1, 0);
                }
                daySeen[d] = 1;
                latestOfDay[d] = std::max(latestOfDay[d], r.moment);
            }
            if (!read.athlete.isNull()) {
                const size_t m = static_cast<size_t>(r.texts[Member]);
                if (athleteSeen.size() <= m)
                    athleteSeen.resize(m + 1, 0);
                athleteSeen[m] = 1;
            }
            // Records without a mark count in the lists but are never listed.
            if (read.mark.isEmpty())
                return;
        }
        records.push_back(r);
    };
    if (lists)
        m_table.readAll(take);
    else
        m_table.readMarked(day, athlete, take);
    if (lists) {
        for (size_t d = 0; d < latestOfDay.size(); ++d) {
            if (!daySeen[d])
                continue;
            const QString &text = m_model.storedText(Date, static_cast<int>(d));
            lists->latest.insert(text, latestOfDay[d]);
            lists->days << text;
        }
        for (size_t m = 0; m < athleteSeen.size(); ++m) {
            if (athleteSeen[m])
                lists->athleteSet.insert(m_model.storedText(Member, static_cast<int>(m)));
        }
    }
    return records;
}

void Journal::readFilterLists() {
    m_lists = FilterLists();
    m_allRecords = readRecords(std::nullopt, std::nullopt, &m_lists);
    // The day is stored as text in the regional short form, which does not
    // sort in time order; the days are ordered by their latest moment instead.
    std::sort(m_lists.days.begin(), m_lists.days.end(), [this](const QString &a, const QString &b) {
        const qint64 x = m_lists.latest[a];
        const qint64 y = m_lists.latest[b];
        return x != y ? later(x, y) : a > b;
    });
    // Sort keys are worked out once per name; equal keys keep the texts' own order.
    const QCollator collator = journal::textCollator();
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(static_cast<size_t>(m_lists.athleteSet.size()));
    for (const QString &name : std::as_const(m_lists.athleteSet))
        keyed.emplace_back(collator.sortKey(name), name);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (const auto &entry : keyed)
        m_lists.athletes << entry.second;
    m_lists.known = true;
}

qsizetype Journal::dayPosition(const QString &day) const {
    const qint64 latest = m_lists.latest[day];
    const auto at = std::lower_bound(m_lists.days.cbegin(), m_lists.days.cend(), day,
                                     [this, latest](const QString &other, const QString &d) {
                                         const qint64 x = m_lists.latest[other];
                                         return x != latest ? later(x, latest) : other > d;
                                     });
    return at - m_lists.days.cbegin();
}

void Journal::addToFilterLists(const QString &day, qint64 moment, const QString &athlete) {
    QComboBox &days = m_controls.dateFilter;
    QComboBox &athletes = m_controls.athleteFilter;
    m_lists.any = true;
    const auto known = m_lists.latest.constFind(day);
    if (known == m_lists.latest.constEnd() || later(moment, known.value())) {
        if (known != m_lists.latest.constEnd()) {
            const qsizetype old = m_lists.days.indexOf(day);
            m_lists.days.removeAt(old);
            days.removeItem(static_cast<int>(old) + 1);
        }
        m_lists.latest.insert(day, moment);
        const qsizetype at = dayPosition(day);
        m_lists.days.insert(at, day);
        days.insertItem(static_cast<int>(at) + 1, day);
    }
    if (!m_lists.athleteSet.contains(athlete)) {
        m_lists.athleteSet.insert(athlete);
        const QCollator collator = journal::textCollator();
        const auto at = std::lower_bound(m_lists.athletes.cbegin(), m_lists.athletes.cend(), athlete,
                                         [&collator](const QString &a, const QString &b) {
                                             const int c = collator.compare(a, b);
                                             return c != 0 ? c < 0 : a < b;
                                         });
        const qsizetype position = at - m_lists.athletes.cbegin();
        m_lists.athletes.insert(position, athlete);
        athletes.insertItem(static_cast<int>(position) + 1, athlete);
    }
}

void Journal::showFilterLists() {
    QComboBox &days = m_controls.dateFilter;
    QComboBox &athletes = m_controls.athleteFilter;
    days.clear();
    days.addItem(kAll);
    days.setCurrentIndex(-1);
    athletes.clear();
    athletes.addItem(kAll);
    athletes.setCurrentIndex(-1);
    // An empty table leaves both lists without a selection.
    if (!m_lists.any)
        return;
    days.addItems(m_lists.days);
    athletes.addItems(m_lists.athletes);
    selectAllInFilters();
}

void Journal::selectAllInFilters() {
    m_controls.dateFilter.setCurrentIndex(0);
    m_controls.athleteFilter.setCurrentIndex(0);
}

void Journal::FillDates() {
    readFilterLists();
    showFilterLists();
    // Choosing "Все" in both lists refills the view once, not once per list.
    if (m_lists.any && !m_fillingAtStart)
        FillTable();
}

void Journal::FillTable() {
    QComboBox &dates = m_controls.dateFilter;
    QComboBox &athletes = m_controls.athleteFilter;
    // A list without a selection counts as a filter on the empty text.
    const bool byDate = dates.currentIndex() != 0;
    const bool byAthlete = athletes.currentIndex() != 0;
    const auto filterText = [](const QComboBox &list) {
        return list.currentIndex() < 0 ? QString() : list.currentText();
    };
    std::vector<JournalRecord> records;
    if (!byDate && !byAthlete && m_allRecords) {
        // Read a moment ago along with the lists.
        records = std::move(*m_allRecords);
    } else {
        records = readRecords(byDate ? std::optional(filterText(dates)) : std::nullopt,
                              byAthlete ? std::optional(filterText(athletes)) : std::nullopt, nullptr);
    }
    m_allRecords.reset();
    // Once the judge has sorted, the view stays sorted through every refill.
    m_model.setRecords(std::move(records));
    m_viewListsAll = !byDate && !byAthlete;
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
        std::set<int> picked;
        if (const QItemSelectionModel *selection = m_controls.view.selectionModel()) {
            for (const QItemSelectionRange &range : selection->selection()) {
                for (int row = range.top(); row <= range.bottom(); ++row)
                    picked.insert(row);
            }
        }
        const QList<int> selected(picked.cbegin(), picked.cend());
        const QString question = selected.size() == 1
                                     ? QStringLiteral("Удалить оценку ") +
                                           m_model.text(selected.first(), Mark) + QStringLiteral(" по ") +
                                           m_model.text(selected.first(), Member) + QStringLiteral("?")
                                     : journal::deleteRowsQuestion(selected.size());
        if (!m_boxes.question(question))
            return;
        deleteRows(selected);
    });
}

void Journal::deleteListed() {
    trapped(m_boxes, [this] {
        if (!m_boxes.question(QStringLiteral("Удалить все записи из таблицы?")))
            return;
        QList<int> rows(m_model.rowCount());
        std::iota(rows.begin(), rows.end(), 0);
        deleteRows(rows);
    });
}

void Journal::deleteRows(const QList<int> &rows) {
    if (rows.isEmpty())
        return;
    // Either every record is deleted and its row removed, or nothing
    // changes and the judge is told why.
    std::vector<qint64> ids;
    ids.reserve(static_cast<size_t>(rows.size()));
    for (const int row : rows)
        ids.push_back(m_model.record(row).id);
    m_table.remove(std::move(ids));
    // Many scattered rows go at once, and the selection with them; a few runs
    // of rows go one by one, without selection first, so that the view does
    // not rework its selection for every run.
    if (!JournalModel::removalStartsAfresh(rows))
        m_controls.view.clearSelection();
    m_model.removeListedRows(rows);
    // The lists keep the deleted records' days and athletes until they are
    // next rebuilt, and are then read from the file again.
    m_lists.known = false;
    m_allRecords.reset();
}

} // namespace velmora
