#include "Journal.h"

#include "JournalRules.h"
#include "ResultsStore.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "form/frmClient.h"

#include <QAtomicInteger>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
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
        boxes.warning(QStringLiteral("Ошибка ") + QString::number(error.number()) +
                           QStringLiteral(", ") + error.description());
    }
}

// Whether a day's latest moment `a` is later than `b`; a day without any
// moment (Null) comes last, as the engine orders a Null maximum.
bool later(const QString &a, const QString &b) {
    if (a.isNull() || b.isNull())
        return !a.isNull() && b.isNull();
    return a > b;
}

} // namespace

JournalControls JournalControls::of(frmClient &form) {
    return {*form.Label5,     *form.txtOutput, *form.txtSend, *form.Text2,   *form.Label10,
            *form.Combo3[0],  *form.Combo3[1], *form.ListView1, *form.mnuPopUp, *form.mnuDel,
            *form.mnuDelAll,  form.ImageList1,  form.state.FillingFilters};
}

Journal::Journal(const JournalControls &controls, MessageBoxes &boxes, const Clock &clock, QString programFolder,
                 QObject *parent)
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
    prepareResultsDatabase(m_programFolder);
    m_lists = FilterLists();
    m_viewListsAll = false;
    if (wasOpen)
        openResults();
}

void Journal::openResults() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    m_lists = FilterLists();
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

void Journal::SaveResults() {
    QSqlDatabase db = data1();
    const QDateTime now = m_clock.now();
    JournalRecord stored;
    const QString texts[kStoredTexts] = {journal::shortDate(now.date()),     textValue(m_controls.workstation.text()),
                                         textValue(m_controls.athlete.text()), textValue(m_controls.mark.text()),
                                         textValue(m_controls.judgeName.text()), textValue(m_controls.group.text())};
    const QString moment = journal::storedDateTime(now);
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

    // The lists and the view take the new record in where it belongs instead
    // of reading every record again.
    if (m_lists.known) {
        addToFilterLists(texts[Date], moment, texts[Member]);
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

void Journal::readFilterLists() {
    m_lists = FilterLists();
    QSqlDatabase db = data1();
    // The day is stored as text in the regional short form, which does not
    // sort in time order; the days are ordered by their latest moment instead.
    m_journalSql = QStringLiteral("SELECT RESTABLE_DATE, MAX(RESTABLE_DATETIME) FROM RESTABLE "
                                  "GROUP BY RESTABLE_DATE");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(m_journalSql))
        throw sqlFailure(query.lastError(), kReadFailure);
    while (query.next()) {
        m_lists.any = true;
        if (query.value(0).isNull())
            continue;
        const QString latest = query.value(1).isNull() ? QString() : query.value(1).toString();
        m_lists.latest.insert(query.value(0).toString(), latest);
        m_lists.days << query.value(0).toString();
    }
    if (query.lastError().isValid())
        throw sqlFailure(query.lastError(), kReadFailure);
    std::sort(m_lists.days.begin(), m_lists.days.end(), [this](const QString &a, const QString &b) {
        const QString &x = m_lists.latest[a];
        const QString &y = m_lists.latest[b];
        if (x != y || x.isNull() != y.isNull())
            return later(x, y);
        return a > b;
    });

    m_journalSql = QStringLiteral("SELECT DISTINCT RESTABLE_MEMBER FROM RESTABLE");
    if (!query.exec(m_journalSql))
        throw sqlFailure(query.lastError(), kReadFailure);
    while (query.next()) {
        if (!query.value(0).isNull())
            m_lists.athleteSet.insert(query.value(0).toString());
    }
    if (query.lastError().isValid())
        throw sqlFailure(query.lastError(), kReadFailure);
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
    const QString &latest = m_lists.latest[day];
    const auto at = std::lower_bound(m_lists.days.cbegin(), m_lists.days.cend(), day,
                                     [this, &latest](const QString &other, const QString &d) {
                                         const QString &x = m_lists.latest[other];
                                         if (x != latest || x.isNull() != latest.isNull())
                                             return later(x, latest);
                                         return other > d;
                                     });
    return at - m_lists.days.cbegin();
}

void Journal::addToFilterLists(const QString &day, const QString &moment, const QString &athlete) {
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
    // The rows come in key order, which costs the engine no sort; the view
    // puts them newest first itself.
    QString sql = QStringLiteral("SELECT ID, RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                                 "RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP FROM RESTABLE "
                                 "WHERE RESTABLE_BALL <> ''");
    if (byDate)
        sql += QStringLiteral(" AND RESTABLE_DATE = :date");
    if (byAthlete)
        sql += QStringLiteral(" AND RESTABLE_MEMBER = :member");
    m_journalSql = sql;

    QSqlDatabase db = data1();
    std::vector<JournalRecord> records;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw sqlFailure(query.lastError(), kReadFailure);
        // The filter texts reach the engine as values, never as query text.
        if (byDate)
            query.bindValue(QStringLiteral(":date"),
                            textValue(dates.currentIndex() < 0 ? QString() : dates.currentText()));
        if (byAthlete)
            query.bindValue(QStringLiteral(":member"),
                            textValue(athletes.currentIndex() < 0 ? QString() : athletes.currentText()));
        if (!query.exec())
            throw sqlFailure(query.lastError(), kReadFailure);
        // Neighbouring records mostly repeat their texts: the last one of each
        // column spares the pool a look-up.
        std::array<QString, kStoredTexts> lastText;
        std::array<int, kStoredTexts> lastIndex;
        lastIndex.fill(-1);
        constexpr int kField[kStoredTexts] = {1, 2, 3, 4, 6, 7};
        while (query.next()) {
            JournalRecord r;
            r.id = query.value(0).toLongLong();
            r.moment = journal::storedMoment(query.value(5).toString());
            for (size_t c = 0; c < static_cast<size_t>(kStoredTexts); ++c) {
                const QString text = query.value(kField[c]).toString();
                if (lastIndex[c] < 0 || text != lastText[c] || text.isNull() != lastText[c].isNull()) {
                    lastIndex[c] = m_model.intern(static_cast<int>(c), text);
                    lastText[c] = text;
                }
                r.texts[c] = lastIndex[c];
            }
            records.push_back(r);
        }
        if (query.lastError().isValid())
            throw sqlFailure(query.lastError(), kReadFailure);
    }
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
                                     ? QStringLiteral("Удалить оценку ") + m_model.text(selected.first(), Mark) +
                                           QStringLiteral(" по ") + m_model.text(selected.first(), Member) +
                                           QStringLiteral("?")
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
    // All rows go in one transaction: either every record is deleted and its
    // row removed, or nothing changes and the judge is told why.
    if (!db.transaction())
        throw sqlFailure(db.lastError(), kDeleteFailure);
    m_journalSql = QStringLiteral("DELETE FROM RESTABLE WHERE ID = ?");
    {
        QSqlQuery remove(db);
        if (!remove.prepare(m_journalSql)) {
            const AppError failure = sqlFailure(remove.lastError(), kDeleteFailure);
            remove.finish();
            db.rollback();
            throw failure;
        }
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            remove.bindValue(0, m_model.record(*row).id);
            if (!remove.exec()) {
                const AppError failure = sqlFailure(remove.lastError(), kDeleteFailure);
                remove.finish();
                db.rollback();
                throw failure;
            }
        }
    }
    if (!db.commit()) {
        const AppError failure = sqlFailure(db.lastError(), kDeleteFailure);
        db.rollback();
        throw failure;
    }
    // The rows go without selection first: removing selected rows makes the
    // view rework its selection for every run of rows.
    m_controls.view.clearSelection();
    m_model.removeListedRows(rows);
    // The lists keep the deleted records' days and athletes until they are
    // next rebuilt, and are then read from the file again.
    m_lists.known = false;
}

} // namespace velmora
