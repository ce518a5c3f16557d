#include "Journal.h"

#include "JournalRules.h"
#include "ResultsStore.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "form/frmClient.h"

#include <QAtomicInteger>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <algorithm>

namespace velmora {

namespace {

QAtomicInteger<quint64> g_journalCounter;

const QString kAll = QStringLiteral("Все");

enum Column { Date, Judge, Member, Mark, JudgeName, Group, Sent, Id, SortKey, ColumnCount };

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
template <typename F> void trapped(MessageBoxes *boxes, F &&handler) {
    try {
        handler();
    } catch (const AppError &error) {
        if (boxes)
            boxes->warning(QStringLiteral("Ошибка ") + QString::number(error.number()) +
                           QStringLiteral(", ") + error.description());
    }
}

// Runs a start-up step whose failure passes without a report: the view then
// stays empty and the first stored mark reports what is wrong.
template <typename F> void passedOver(F &&step) {
    try {
        step();
    } catch (const AppError &) {
    }
}

// Runs a query of one column and appends its non-Null texts. False when the
// result set is empty.
bool readTexts(QSqlDatabase &db, const QString &sql, QStringList &texts) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw sqlFailure(query.lastError(), kReadFailure);
    bool any = false;
    while (query.next()) {
        any = true;
        if (!query.value(0).isNull())
            texts << query.value(0).toString();
    }
    if (query.lastError().isValid())
        throw sqlFailure(query.lastError(), kReadFailure);
    return any;
}

} // namespace

Journal::Journal(frmClient &form, Services &services, QObject *parent)
    : QObject(parent), m_form(form), m_services(services),
      m_connectionName(QStringLiteral("velmora-journal-%1").arg(g_journalCounter.fetchAndAddRelaxed(1))) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);

    auto &procs = m_form.procs;
    procs.CheckBases = [this] { CheckBases(); };
    procs.BindData1 = [this] { BindData1(); };
    procs.SaveResults = [this] { SaveResults(); };
    procs.FillDates = [this] { passedOver([this] { FillDates(); }); };
    procs.FillTable = [this] { passedOver([this] { FillTable(); }); };

    connect(&m_form, &frmClient::Combo3_Click, this, [this](int) { onFilterClick(); });
    connect(m_form.ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { onColumnClick(logicalIndex + 1); });
    m_form.ListView1->viewport()->installEventFilter(this);
    connect(m_form.mnuDel, &QAction::triggered, this, &Journal::onDeleteSelected);
    connect(m_form.mnuDelAll, &QAction::triggered, this, &Journal::onDeleteAll);
}

Journal::~Journal() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString Journal::resultsPath() const {
    return QDir(m_services.programFolder).filePath(kResultsFileName);
}

void Journal::CheckBases() {
    // Nothing may hold the results database open while it is replaced.
    bool wasOpen = false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        wasOpen = db.isOpen();
        db.close();
    }
    prepareResultsDatabase(m_services.programFolder);
    if (wasOpen)
        BindData1();
}

void Journal::BindData1() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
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
    const QDateTime now = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime();
    m_journalSql = QStringLiteral("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, "
                                  "RESTABLE_BALL, RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    {
        QSqlQuery insert(db);
        if (!insert.prepare(m_journalSql))
            throw sqlFailure(insert.lastError(), kStoreFailure);
        insert.addBindValue(journal::shortDate(now.date()));
        insert.addBindValue(textValue(m_form.Label5->text()));
        insert.addBindValue(textValue(m_form.txtOutput->text()));
        insert.addBindValue(textValue(m_form.txtSend->text()));
        insert.addBindValue(journal::storedDateTime(now));
        insert.addBindValue(textValue(m_form.Text2->text()));
        insert.addBindValue(textValue(m_form.Label10->text()));
        // One statement outside a transaction commits by itself, and with
        // the folder synced after each commit the record is on disk when exec() returns.
        if (!insert.exec())
            throw sqlFailure(insert.lastError(), kStoreFailure);
    }
    FillDates();
}

void Journal::FillDates() {
    QComboBox *dates = m_form.Combo3[0];
    QComboBox *athletes = m_form.Combo3[1];
    dates->clear();
    dates->addItem(kAll);
    dates->setCurrentIndex(-1);
    athletes->clear();
    athletes->addItem(kAll);
    athletes->setCurrentIndex(-1);

    QSqlDatabase db = data1();
    // The day is stored as text in the regional short form, which does not
    // sort in time order; the days are ordered by their latest moment instead.
    m_journalSql = QStringLiteral("SELECT RESTABLE_DATE FROM RESTABLE GROUP BY RESTABLE_DATE "
                                  "ORDER BY MAX(RESTABLE_DATETIME) DESC, RESTABLE_DATE DESC");
    QStringList dateTexts;
    if (!readTexts(db, m_journalSql, dateTexts))
        return;
    dates->addItems(dateTexts);

    m_journalSql = QStringLiteral("SELECT DISTINCT RESTABLE_MEMBER FROM RESTABLE ORDER BY RESTABLE_MEMBER");
    QStringList names;
    if (!readTexts(db, m_journalSql, names))
        return;
    athletes->addItems(names);

    m_form.setListIndex(dates, 0);
    m_form.setListIndex(athletes, 0);
}

void Journal::FillTable() {
    QTreeWidget *view = m_form.ListView1;
    view->clear();

    QComboBox *dates = m_form.Combo3[0];
    QComboBox *athletes = m_form.Combo3[1];
    // A list without a selection counts as a filter on the empty text.
    const bool byDate = dates->currentIndex() != 0;
    const bool byAthlete = athletes->currentIndex() != 0;
    QString sql = QStringLiteral("SELECT ID, RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                                 "RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP FROM RESTABLE "
                                 "WHERE RESTABLE_BALL <> ''");
    if (byDate)
        sql += QStringLiteral(" AND RESTABLE_DATE = :date");
    if (byAthlete)
        sql += QStringLiteral(" AND RESTABLE_MEMBER = :member");
    sql += QStringLiteral(" ORDER BY RESTABLE_DATETIME DESC, ID DESC");
    m_journalSql = sql;

    QSqlDatabase db = data1();
    QList<QTreeWidgetItem *> rows;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw sqlFailure(query.lastError(), kReadFailure);
        // The filter texts reach the engine as values, never as query text.
        if (byDate)
            query.bindValue(QStringLiteral(":date"),
                            textValue(dates->currentIndex() < 0 ? QString() : dates->currentText()));
        if (byAthlete)
            query.bindValue(QStringLiteral(":member"),
                            textValue(athletes->currentIndex() < 0 ? QString() : athletes->currentText()));
        if (!query.exec())
            throw sqlFailure(query.lastError(), kReadFailure);
        while (query.next()) {
            const QDateTime sent = journal::parseStoredDateTime(query.value(5).toString());
            QStringList texts(ColumnCount);
            texts[Date] = query.value(1).toString();
            texts[Judge] = query.value(2).toString();
            texts[Member] = query.value(3).toString();
            texts[Mark] = journal::markForView(query.value(4).toString());
            texts[JudgeName] = query.value(6).toString();
            texts[Group] = query.value(7).toString();
            texts[Sent] = journal::generalDateTime(sent);
            texts[Id] = query.value(0).toString();
            texts[SortKey] = journal::sortKey(sent);
            auto *row = new QTreeWidgetItem(texts);
            row->setTextAlignment(Judge, Qt::AlignHCenter | Qt::AlignVCenter);
            row->setTextAlignment(Mark, Qt::AlignHCenter | Qt::AlignVCenter);
            rows << row;
        }
        if (query.lastError().isValid()) {
            qDeleteAll(rows);
            throw sqlFailure(query.lastError(), kReadFailure);
        }
    }
    view->addTopLevelItems(rows);
    // Once the judge has sorted, the view stays sorted through every refill.
    if (m_sorted)
        view->sortItems(m_sortColumn, m_sortOrder);
}

void Journal::onFilterClick() {
    if (m_form.state.FillingFilters)
        return;
    trapped(m_services.boxes, [this] { FillTable(); });
}

void Journal::onColumnClick(int column) {
    if (column < 1 || column > ColumnCount)
        return;
    QTreeWidget *view = m_form.ListView1;
    const int previous = m_sortColumn;
    QTreeWidgetItem *header = view->headerItem();
    for (int c = 0; c < ColumnCount; ++c)
        header->setIcon(c, QIcon());
    // "Дата" and "Отправлено" both sort by the hidden day number, i.e. by time.
    const int sortColumn = (column == 1 || column == 7) ? SortKey : column - 1;
    if (sortColumn == previous)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortOrder = Qt::AscendingOrder;
    m_sortColumn = sortColumn;
    header->setIcon(column - 1, m_form.ImageList1.value(m_sortOrder == Qt::AscendingOrder ? 1 : 2));
    m_sorted = true;
    view->sortItems(m_sortColumn, m_sortOrder);
}

bool Journal::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_form.ListView1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && m_form.ListView1->topLevelItemCount() > 0)
            m_form.mnuPopUp->popup(mouse->globalPosition().toPoint());
    }
    return QObject::eventFilter(watched, event);
}

void Journal::onDeleteSelected() {
    trapped(m_services.boxes, [this] {
        QTreeWidget *view = m_form.ListView1;
        QList<QTreeWidgetItem *> selected;
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            if (view->topLevelItem(i)->isSelected())
                selected << view->topLevelItem(i);
        }
        const QString question = selected.size() == 1
                                     ? QStringLiteral("Удалить оценку ") + selected.first()->text(Mark) +
                                           QStringLiteral(" по ") + selected.first()->text(Member) +
                                           QStringLiteral("?")
                                     : journal::deleteRowsQuestion(selected.size());
        if (!m_services.boxes->question(question))
            return;
        std::reverse(selected.begin(), selected.end());
        deleteRows(selected);
    });
}

void Journal::onDeleteAll() {
    trapped(m_services.boxes, [this] {
        if (!m_services.boxes->question(QStringLiteral("Удалить все записи из таблицы?")))
            return;
        QTreeWidget *view = m_form.ListView1;
        QList<QTreeWidgetItem *> rows;
        for (int i = view->topLevelItemCount() - 1; i >= 0; --i)
            rows << view->topLevelItem(i);
        deleteRows(rows);
    });
}

void Journal::deleteRows(const QList<QTreeWidgetItem *> &rows) {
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
        for (QTreeWidgetItem *row : rows) {
            bool ok = false;
            const qlonglong key = row->text(Id).toLongLong(&ok);
            if (!ok)
                continue;
            remove.bindValue(0, key);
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
    // The rows go without selection first: removing selected rows one by one
    // makes the view rework its selection for every row.
    m_form.ListView1->clearSelection();
    for (QTreeWidgetItem *row : rows)
        delete row;
}

} // namespace velmora
