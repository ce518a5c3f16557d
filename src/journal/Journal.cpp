#include "Journal.h"

#include "EngineQuery.h"
#include "JournalRules.h"
#include "ResultsStore.h"
#include "form/SentMark.h"
#include "form/frmClient.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"

#include <QAtomicInteger>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeView>
#include <algorithm>
#include <numeric>
#include <set>

namespace velmora {

namespace {

QAtomicInteger<quint64> g_journalCounter;

const QString kAll = QStringLiteral("Все");

// A text bound as a value: an empty text is stored as empty text, not as Null.
QString textValue(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

AppError sqlFailure(const QSqlError &error, const QString &what) {
    bool ok = false;
    int number = error.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0)
        number = kGeneralError;
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.driverText().trimmed();
    return AppError(number,
                    detail.isEmpty() ? what : what + QStringLiteral(" (") + detail + QStringLiteral(")"));
}

const QString kReadFailure = QStringLiteral("не удалось прочитать базу результатов VelmoraDB.mdb");
const QString kStoreFailure = QStringLiteral("не удалось сохранить оценку в базе результатов VelmoraDB.mdb");
const QString kDeleteFailure = QStringLiteral("не удалось удалить записи из базы результатов VelmoraDB.mdb");

// Runs a handler of the sent-marks page; a failure of the database ends it
// with a warning and leaves everything already stored as it is.
template <typename F> void trapped(MessageBoxes &boxes, F &&handler) {
    try {
        handler();
    } catch (const AppError &error) {
        boxes.warning(QStringLiteral("Ошибка ") + QString::number(error.number()) + QStringLiteral(", ") +
                      error.description());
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
            *form.mnuDel,    *form.mnuDelAll, form.ImageList1, form.state.FillingFilters};
}

Journal::Journal(const JournalControls &controls, MessageBoxes &boxes, const Clock &clock,
                 QString programFolder, QObject *parent)
    : QObject(parent), m_controls(controls), m_boxes(boxes), m_clock(clock),
      m_programFolder(std::move(programFolder)), m_model(controls.arrows),
      m_connectionName(QStringLiteral("velmora-journal-%1").arg(g_journalCounter.fetchAndAddRelaxed(1))) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);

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

    connect(view.header(), &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { sortByColumn(logicalIndex + 1); });
    view.viewport()->installEventFilter(this);
    connect(&m_controls.deleteRow, &QAction::triggered, this, &Journal::deleteSelected);
    connect(&m_controls.deleteAll, &QAction::triggered, this, &Journal::deleteListed);
}

Journal::~Journal() {
    if (m_controls.view.model() == &m_model)
        m_controls.view.setModel(nullptr);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString Journal::resultsPath() const {
    return QDir(m_programFolder).filePath(kResultsFileName);
}

void Journal::CheckBases() {
    // Nothing may hold the results database open while it is replaced.
    bool wasOpen = false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        wasOpen = db.isOpen();
        db.close();
    }
    std::optional<DamagedResults> damaged;
    prepareResultsDatabase(m_programFolder, m_clock.now(), &damaged);
    m_lists = FilterLists();
    m_allRecords.reset();
    m_viewListsAll = false;
    if (wasOpen)
        openResults();
    if (damaged) {
        const QString file = QDir::toNativeSeparators(resultsPath());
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
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    m_lists = FilterLists();
    m_allRecords.reset();
    m_viewListsAll = false;
    // A failure here passes without a report: the first query reports it.
    openExistingDatabase(db, resultsPath());
}

QSqlDatabase Journal::data1() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen() && !openExistingDatabase(db, resultsPath()))
        throw sqlFailure(db.lastError(), QStringLiteral("не удалось открыть базу результатов VelmoraDB.mdb"));
    return db;
}

void Journal::SaveResults(const SentMark &mark) {
    QSqlDatabase db = data1();
    JournalRecord stored;
    const QString texts[kStoredTexts] = {journal::shortDate(mark.moment.date()),
                                         textValue(mark.workstationName),
                                         textValue(mark.athlete),
                                         textValue(mark.mark),
                                         textValue(mark.judgeName),
                                         textValue(mark.group)};
    const QString moment = journal::storedDateTime(mark.moment);
    m_journalSql = QStringLiteral("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, "
                                  "RESTABLE_BALL, RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    {
        QSqlQuery insert(db);
        if (!insert.prepare(m_journalSql))
            throw sqlFailure(insert.lastError(), kStoreFailure);
        for (int c = Date; c <= Mark; ++c)
            insert.addBindValue(texts[c]);
        insert.addBindValue(moment);
        insert.addBindValue(texts[JudgeName]);
        insert.addBindValue(texts[Group]);
        // One statement outside a transaction commits by itself, and with
        // the folder synced after each commit the record is on disk when exec() returns.
        if (!insert.exec())
            throw sqlFailure(insert.lastError(), kStoreFailure);
        stored.id = insert.lastInsertId().toLongLong();
    }
    stored.moment = journal::storedMoment(moment);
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
        return;
    }
    if (texts[Mark].isEmpty())
        return; // a record without a mark is never listed
    for (int c = 0; c < kStoredTexts; ++c)
        stored.texts[static_cast<size_t>(c)] = m_model.intern(c, texts[c]);
    m_model.insertRecord(stored);
}

std::vector<JournalRecord> Journal::readRecords(const QString *day, const QString *athlete,
                                                FilterLists *lists) {
    // The rows come in key order, which costs the engine no sort; the view
    // puts them newest first itself.
    QString sql = QStringLiteral("SELECT ID, RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                                 "RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP FROM RESTABLE");
    if (!lists) {
        sql += QStringLiteral(" WHERE RESTABLE_BALL <> ''");
        if (day)
            sql += QStringLiteral(" AND RESTABLE_DATE = ?");
        if (athlete)
            sql += QStringLiteral(" AND RESTABLE_MEMBER = ?");
    }
    m_journalSql = sql;
    const QSqlDatabase db = data1();
    EngineQuery query(db, sql, kReadFailure);
    // The filter texts reach the engine as values, never as query text.
    int parameter = 0;
    if (!lists && day)
        query.bind(++parameter, *day);
    if (!lists && athlete)
        query.bind(++parameter, *athlete);

    constexpr int kField[kStoredTexts] = {1, 2, 3, 4, 6, 7};
    constexpr int kDateField = 1;
    constexpr int kMemberField = 3;
    constexpr int kMarkField = 4;
    constexpr int kMomentField = 5;
    // Neighbouring records mostly repeat their texts: the last one of each
    // column spares the pool a look-up.
    std::array<QByteArray, kStoredTexts> lastText;
    std::array<int, kStoredTexts> lastIndex;
    lastIndex.fill(-1);
    std::vector<qint64> latestOfDay; // by the day's pool index
    std::vector<char> daySeen;       // by the day's pool index
    std::vector<char> athleteSeen;   // by the athlete's pool index
    std::vector<JournalRecord> records;
    while (query.next()) {
        JournalRecord r;
        r.id = query.integer(0);
        r.moment =
            query.isNull(kMomentField) ? journal::kNoMoment : journal::storedMoment(query.text(kMomentField));
        for (size_t c = 0; c < static_cast<size_t>(kStoredTexts); ++c) {
            const QUtf8StringView text = query.text(kField[c]);
            if (lastIndex[c] < 0 || QByteArrayView(text.data(), text.size()) != QByteArrayView(lastText[c])) {
                lastIndex[c] = m_model.intern(static_cast<int>(c), text);
                lastText[c] = QByteArray(text.data(), text.size());
            }
            r.texts[c] = lastIndex[c];
        }
        if (lists) {
            lists->any = true;
            if (!query.isNull(kDateField)) {
                const size_t d = static_cast<size_t>(r.texts[Date]);
                if (daySeen.size() <= d) {
                    latestOfDay.resize(d + 1, journal::kNoMoment);
                    daySeen.resize(d + 1, 0);
                }
                daySeen[d] = 1;
                latestOfDay[d] = std::max(latestOfDay[d], r.moment);
            }
            if (!query.isNull(kMemberField)) {
                const size_t m = static_cast<size_t>(r.texts[Member]);
                if (athleteSeen.size() <= m)
                    athleteSeen.resize(m + 1, 0);
                athleteSeen[m] = 1;
            }
            // Records without a mark count in the lists but are never listed.
            if (query.isNull(kMarkField) || query.text(kMarkField).isEmpty())
                continue;
        }
        records.push_back(r);
    }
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
    m_allRecords = readRecords(nullptr, nullptr, &m_lists);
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
    if (m_lists.any && !m_controls.fillingFilters)
        FillTable();
}

void Journal::FillTable() {
    QComboBox &dates = m_controls.dateFilter;
    QComboBox &athletes = m_controls.athleteFilter;
    // A list without a selection counts as a filter on the empty text.
    const bool byDate = dates.currentIndex() != 0;
    const bool byAthlete = athletes.currentIndex() != 0;
    const QString day = dates.currentIndex() < 0 ? QString() : dates.currentText();
    const QString athlete = athletes.currentIndex() < 0 ? QString() : athletes.currentText();
    std::vector<JournalRecord> records;
    if (!byDate && !byAthlete && m_allRecords) {
        // Read a moment ago along with the lists.
        records = std::move(*m_allRecords);
    } else {
        records = readRecords(byDate ? &day : nullptr, byAthlete ? &athlete : nullptr, nullptr);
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
    if (m_controls.fillingFilters)
        return;
    trapped(m_boxes, [this] { FillTable(); });
}

void Journal::sortByColumn(int column) {
    if (column < 1 || column > ColumnCount)
        return;
    const int previous = m_sortColumn;
    // "Дата" and "Отправлено" both sort by the hidden day number, i.e. by time.
    const int sortColumn = (column == 1 || column == 7) ? SortKey : column - 1;
    if (sortColumn == previous)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortOrder = Qt::AscendingOrder;
    m_sortColumn = sortColumn;
    m_model.setArrow(column - 1, m_sortOrder == Qt::AscendingOrder ? 1 : 2);
    m_sorted = true;
    m_model.sortBy(m_sortColumn, m_sortOrder);
}

bool Journal::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_controls.view.viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && m_model.rowCount() > 0)
            m_controls.popup.popup(mouse->globalPosition().toPoint());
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
    QSqlDatabase db = data1();
    // A deletion of many rows touches most pages of the file: with them all
    // held until the commit, each page goes to the rollback journal and back
    // to the file once. The cache shrinks again afterwards.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -65536"));
    const QScopeGuard smallCache([&db] { QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -2000")); });
    // All rows go in one transaction: either every record is deleted and its
    // row removed, or nothing changes and the judge is told why.
    if (!db.transaction())
        throw sqlFailure(db.lastError(), kDeleteFailure);
    m_journalSql = QStringLiteral("DELETE FROM RESTABLE WHERE ID = ?");
    try {
        EngineQuery remove(db, m_journalSql, kDeleteFailure);
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            remove.bind(1, m_model.record(*row).id);
            remove.run();
        }
    } catch (const AppError &) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const AppError failure = sqlFailure(db.lastError(), kDeleteFailure);
        db.rollback();
        throw failure;
    }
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
