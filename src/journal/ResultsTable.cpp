#include "ResultsTable.h"

#include "EngineQuery.h"
#include "ResultsFile.h"
#include "platform/AppError.h"
#include "values/SentMark.h"

#include <QAtomicInteger>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace velmora {

namespace {

QAtomicInteger<quint64> g_tableCounter;

const QString kOpenFailure = QStringLiteral("не удалось открыть базу результатов VelmoraDB.mdb");
const QString kReadFailure = QStringLiteral("не удалось прочитать базу результатов VelmoraDB.mdb");
const QString kStoreFailure = QStringLiteral("не удалось сохранить оценку в базе результатов VelmoraDB.mdb");
const QString kDeleteFailure = QStringLiteral("не удалось удалить записи из базы результатов VelmoraDB.mdb");
const QString kWaitingFailure =
    QStringLiteral("не удалось сохранить неотправленное в базе результатов VelmoraDB.mdb");

// The engine's page cache in KiB: its usual size, and its size while records
// are deleted.
constexpr qint64 kSmallCacheKib = 2000;
constexpr qint64 kDeletionCacheKib = 64 * 1024;

const QString kSelect =
    QStringLiteral("SELECT ID, RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                   "RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP FROM RESTABLE");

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

// The connection, opened first where it is not open yet.
QSqlDatabase openedDatabase(const QString &connectionName, const QString &path) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() && !openExistingDatabase(db, path))
        throw sqlFailure(db.lastError(), kOpenFailure);
    return db;
}

// The one number a query gives (0 when it gives no row).
qint64 numberOf(const QSqlDatabase &db, const QString &sql, const QString &failure) {
    EngineQuery query(db, sql, failure);
    return query.next() ? query.integer(0) : 0;
}

// A text as the engine gives it: Null as a null view, an empty text as an empty one.
QUtf8StringView textOf(const EngineQuery &query, int column) {
    // The engine gives no text for Null alone; asking for the value's type
    // first would cost every value a call of its own.
    return query.text(column);
}

} // namespace

ResultsTable::ResultsTable(QString path)
    : m_path(std::move(path)),
      m_connectionName(QStringLiteral("velmora-results-%1").arg(g_tableCounter.fetchAndAddRelaxed(1))) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

ResultsTable::~ResultsTable() {
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void ResultsTable::reopen() {
    m_waitingPrepared = false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    openExistingDatabase(db, m_path);
}

bool ResultsTable::close() {
    m_waitingPrepared = false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const bool wasOpen = db.isOpen();
    db.close();
    return wasOpen;
}

StoredRecord ResultsTable::insertRecord(const SentMark &mark) {
    QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    StoredRecord stored;
    stored.date = journal::shortDate(mark.moment.date());
    stored.workstation = textValue(mark.workstationName);
    stored.athlete = textValue(mark.athlete);
    stored.mark = textValue(mark.mark);
    stored.judgeName = textValue(mark.judgeName);
    stored.group = textValue(mark.group);
    const QString moment = journal::storedDateTime(mark.moment);
    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, "
                           "RESTABLE_BALL, RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)")))
        throw sqlFailure(insert.lastError(), kStoreFailure);
    for (const QString &text : {stored.date, stored.workstation, stored.athlete, stored.mark, moment,
                                stored.judgeName, stored.group})
        insert.addBindValue(text);
    if (!insert.exec())
        throw sqlFailure(insert.lastError(), kStoreFailure);
    stored.id = insert.lastInsertId().toLongLong();
    stored.moment = journal::storedMoment(moment);
    return stored;
}

StoredRecord ResultsTable::store(const SentMark &mark) {
    // One statement outside a transaction commits by itself, and with the
    // folder synced after each commit the record is on disk when it returns.
    return insertRecord(mark);
}

std::pair<StoredRecord, qint64> ResultsTable::storeWaiting(const SentMark &mark, const OutboxEntry &entry) {
    prepareWaiting();
    QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    if (!db.transaction())
        throw sqlFailure(db.lastError(), kStoreFailure);
    // Whatever fails before the commit leaves the file as it was.
    auto rollBack = qScopeGuard([&db] { db.rollback(); });
    const StoredRecord stored = insertRecord(mark);
    QSqlQuery keep(db);
    if (!keep.prepare(
            QStringLiteral("INSERT INTO OUTBOX (OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, "
                           "OUTBOX_BALL, OUTBOX_RESTABLE, OUTBOX_SERVER) VALUES (?, ?, ?, ?, ?, ?)")))
        throw sqlFailure(keep.lastError(), kWaitingFailure);
    for (const QVariant &value :
         QVariantList{QStringLiteral("mark"), textValue(entry.message), textValue(entry.athlete),
                      textValue(entry.markText), stored.id, textValue(entry.server)})
        keep.addBindValue(value);
    if (!keep.exec())
        throw sqlFailure(keep.lastError(), kWaitingFailure);
    const qint64 key = keep.lastInsertId().toLongLong();
    // The commit is on disk when it returns (the journal's durability).
    if (!db.commit())
        throw sqlFailure(db.lastError(), kStoreFailure);
    rollBack.dismiss();
    return {stored, key};
}

namespace {

// One record as the engine gives it; its texts are valid until the next step.
void takeRecord(const EngineQuery &query, ReadRecord &record) {
    constexpr int kMomentField = 5;
    record.id = query.integer(0);
    const QUtf8StringView moment = query.text(kMomentField);
    record.moment = moment.isNull() ? journal::kNoMoment : journal::storedMoment(moment);
    record.date = textOf(query, 1);
    record.workstation = textOf(query, 2);
    record.athlete = textOf(query, 3);
    record.mark = textOf(query, 4);
    record.judgeName = textOf(query, 6);
    record.group = textOf(query, 7);
}

} // namespace

void ResultsTable::readAll(const Reader &reader) {
    const QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    // The rows come in key order, which costs the engine no sort.
    EngineQuery query(db, kSelect, kReadFailure);
    ReadRecord record;
    while (query.next()) {
        takeRecord(query, record);
        reader(record);
    }
}

bool ResultsTable::readBelow(qint64 &belowKey, const Reader &reader, const std::function<bool()> &goOn) {
    const QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    // Walking the key backwards costs the engine no sort either.
    EngineQuery query(db, kSelect + QStringLiteral(" WHERE ID < ? ORDER BY ID DESC"), kReadFailure);
    query.bind(1, belowKey);
    ReadRecord record;
    while (query.next()) {
        takeRecord(query, record);
        reader(record);
        belowKey = record.id;
        if (!goOn())
            return true;
    }
    return false;
}

qint64 ResultsTable::keySpan() {
    const QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    // Each end of the key on its own is found without a scan; both in one
    // query would scan the table.
    const qint64 largest = numberOf(db, QStringLiteral("SELECT MAX(ID) FROM RESTABLE"), kReadFailure);
    const qint64 smallest = numberOf(db, QStringLiteral("SELECT MIN(ID) FROM RESTABLE"), kReadFailure);
    return largest >= smallest ? largest - smallest + 1 : 0;
}

qint64 ResultsTable::dataVersion() {
    const QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    return numberOf(db, QStringLiteral("PRAGMA data_version"), kReadFailure);
}

void ResultsTable::remove(std::vector<qint64> ids, bool everyRecord) {
    if (ids.empty())
        return;
    QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    // In key order the engine walks its pages once from front to back.
    std::sort(ids.begin(), ids.end());
    // A deletion of many records touches most pages of the file: a larger
    // cache while it lasts spills (and syncs the rollback journal) less
    // often. A cache as large as a file of a million marks costs more in
    // fresh memory than it saves. The cache shrinks again afterwards.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kDeletionCacheKib));
    const QScopeGuard smallCache(
        [&db] { QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kSmallCacheKib)); });
    if (!db.transaction())
        throw sqlFailure(db.lastError(), kDeleteFailure);
    try {
        // Emptying the table is one step for the engine, where deleting
        // record after record rewrites every page. It is taken only when the
        // table holds no more records than those given, checked inside the
        // transaction, so that no record another connection stored goes too.
        const bool onlyThese = everyRecord && numberOf(db, QStringLiteral("SELECT COUNT(*) FROM RESTABLE"),
                                                       kDeleteFailure) == static_cast<qint64>(ids.size());
        if (onlyThese) {
            EngineQuery(db, QStringLiteral("DELETE FROM RESTABLE"), kDeleteFailure).run();
        } else {
            EngineQuery remove(db, QStringLiteral("DELETE FROM RESTABLE WHERE ID = ?"), kDeleteFailure);
            for (const qint64 id : ids) {
                remove.bind(1, id);
                remove.run();
            }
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
}

void ResultsTable::prepareWaiting() {
    if (m_waitingPrepared)
        return;
    QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    QSqlQuery create(db);
    if (!create.exec(waitingLayoutStatement()))
        throw sqlFailure(create.lastError(), kWaitingFailure);
    // The server each entry was given for came later: a table made before
    // gains the column, its entries a server not known.
    if (numberOf(
            db,
            QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('OUTBOX') WHERE name = 'OUTBOX_SERVER'"),
            kWaitingFailure) == 0 &&
        !create.exec(QStringLiteral("ALTER TABLE OUTBOX ADD COLUMN OUTBOX_SERVER TEXT")))
        throw sqlFailure(create.lastError(), kWaitingFailure);
    m_waitingPrepared = true;
}

qint64 ResultsTable::runWaiting(const QString &sql, const QVariantList &values) {
    prepareWaiting();
    QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw sqlFailure(query.lastError(), kWaitingFailure);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // One statement, committed by itself and on disk when exec() returns, as a stored mark is.
    if (!query.exec())
        throw sqlFailure(query.lastError(), kWaitingFailure);
    return query.lastInsertId().toLongLong();
}

qint64 ResultsTable::keepWaiting(const OutboxEntry &entry) {
    return runWaiting(QStringLiteral("INSERT INTO OUTBOX (OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, "
                                     "OUTBOX_BALL, OUTBOX_SERVER) VALUES (?, ?, ?, ?, ?)"),
                      {entry.mark ? QStringLiteral("mark") : QStringLiteral("message"),
                       textValue(entry.message), textValue(entry.athlete), textValue(entry.markText),
                       textValue(entry.server)});
}

void ResultsTable::releaseWaiting(qint64 key) {
    runWaiting(QStringLiteral("DELETE FROM OUTBOX WHERE OUTBOX_ID = ?"), {key});
}

void ResultsTable::giveUpWaiting(qint64 key) {
    runWaiting(QStringLiteral("UPDATE OUTBOX SET OUTBOX_GIVENUP = 1 WHERE OUTBOX_ID = ?"), {key});
}

QList<OutboxEntry> ResultsTable::readWaiting() {
    prepareWaiting();
    QSqlDatabase db = openedDatabase(m_connectionName, m_path);
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("SELECT OUTBOX_ID, OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, OUTBOX_BALL, "
                           "OUTBOX_RESTABLE, OUTBOX_GIVENUP, OUTBOX_SERVER FROM OUTBOX ORDER BY OUTBOX_ID")))
        throw sqlFailure(query.lastError(), kReadFailure);
    QList<OutboxEntry> entries;
    while (query.next()) {
        OutboxEntry entry;
        entry.key = query.value(0).toLongLong();
        entry.mark = query.value(1).toString() == QStringLiteral("mark");
        entry.message = query.value(2).toString();
        entry.athlete = query.value(3).toString();
        entry.markText = query.value(4).toString();
        entry.record = query.value(5).isNull() ? -1 : query.value(5).toLongLong();
        entry.givenUp = query.value(6).toInt() != 0;
        entry.server = query.value(7).toString();
        entries << entry;
    }
    if (query.lastError().isValid())
        throw sqlFailure(query.lastError(), kReadFailure);
    return entries;
}

} // namespace velmora
