#include "ResultsFile.h"

#include "RestableSchema.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

QAtomicInteger<quint64> g_connectionCounter;

QString uniqueConnectionName(const QString &purpose) {
    return QStringLiteral("velmora-%1-%2").arg(purpose).arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

QString quoted(const QString &identifier) {
    QString text = identifier;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void removeWithJournal(const QString &path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Makes a finished rename in `folder` survive a power loss.
void syncFolder(const QString &folder) {
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString queryError(const QSqlQuery &query) {
    return query.lastError().text();
}

} // namespace

QStringList resultsLayoutStatements() {
    // Comment lines go first so that nothing in them can split a statement.
    QStringList lines;
    for (const QString &line : QString::fromUtf8(schema::kRestableLayoutSql).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QStringLiteral("--")))
            lines << line;
    }
    QStringList statements;
    for (const QString &part : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        if (!part.trimmed().isEmpty())
            statements << part.trimmed();
    }
    return statements;
}

QString waitingLayoutStatement() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS OUTBOX (OUTBOX_ID INTEGER PRIMARY KEY, "
                          "OUTBOX_KIND TEXT NOT NULL, OUTBOX_MESSAGE TEXT NOT NULL, "
                          "OUTBOX_MEMBER TEXT, OUTBOX_BALL TEXT, OUTBOX_RESTABLE INTEGER, "
                          "OUTBOX_GIVENUP INTEGER NOT NULL DEFAULT 0, OUTBOX_SERVER TEXT)");
}

bool openExistingDatabase(QSqlDatabase &db, const QString &path) {
    // A URI with mode=rw opens the file for reading and writing but never
    // creates it: a missing results database stays missing instead of
    // turning into an empty file without a table.
    QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += QStringLiteral("?mode=rw");
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(uri);
    if (!db.open())
        return false;
    QSqlQuery pragma(db);
    // Rollback journal, synced in full: a commit is on disk when it returns.
    // With a rollback journal the commit is the journal's deletion, and only
    // EXTRA also syncs the folder after it; with FULL a power cut right after
    // the commit can bring the journal back and roll the last mark away.
    pragma.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    pragma.exec(QStringLiteral("PRAGMA synchronous = EXTRA"));
    // A deleted record's bytes are wiped inside the pages that stay in use,
    // but pages a deletion frees are not written over with zeros as well:
    // with the engine's full wiping, emptying a table of a million marks
    // would write (and journal) every one of its pages once more.
    pragma.exec(QStringLiteral("PRAGMA secure_delete = FAST"));
    return true;
}

ScopedConnection::ScopedConnection(const QString &purpose, const QString &path)
    : m_name(uniqueConnectionName(purpose)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_open = openExistingDatabase(db, path);
    if (!m_open)
        m_error = db.lastError().text();
}

ScopedConnection::~ScopedConnection() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase ScopedConnection::database() const {
    return QSqlDatabase::database(m_name, false);
}

bool replaceFile(const QString &from, const QString &to, QString *error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (std::rename(source.constData(), target.constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool createResultsDatabase(const QString &path, QString *error) {
    const QString part = path + QStringLiteral(".part");
    removeWithJournal(part);
    {
        // Creating the file is the one place where a missing file is wanted.
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly)) {
            if (error)
                *error = file.errorString();
            return false;
        }
    }
    bool ok = true;
    QString failure;
    {
        ScopedConnection connection(QStringLiteral("create"), part);
        if (!connection.isOpen()) {
            ok = false;
            failure = connection.errorText();
        } else {
            QSqlDatabase db = connection.database();
            QSqlQuery query(db);
            ok = db.transaction();
            for (const QString &statement : resultsLayoutStatements()) {
                if (!ok)
                    break;
                ok = query.exec(statement);
                if (!ok)
                    failure = queryError(query);
            }
            if (ok)
                ok = db.commit();
            if (!ok && failure.isEmpty())
                failure = db.lastError().text();
            if (!ok)
                db.rollback();
        }
    }
    if (ok)
        ok = replaceFile(part, path, &failure);
    if (!ok) {
        removeWithJournal(part);
        if (error)
            *error = failure;
    }
    return ok;
}

namespace {

// Column names of `table` in their order, empty when the table cannot be read.
QStringList tableColumns(const QSqlDatabase &db, const QString &table = kResultsTable) {
    QSqlQuery probe(db);
    // Reading one row proves that the table and the file can be read, not
    // only that the table is named in the schema.
    if (!probe.exec(QStringLiteral("SELECT * FROM ") + quoted(table) + QStringLiteral(" LIMIT 1")))
        return {};
    const QSqlRecord record = probe.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// Whether the file holds a table of this name, however its letters are
// cased; nothing when the file's schema cannot be read.
std::optional<bool> holdsTable(const QSqlDatabase &db, const QString &table) {
    QSqlQuery query(db);
    if (!query.prepare(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")))
        return std::nullopt;
    query.addBindValue(table);
    if (!query.exec())
        return std::nullopt;
    const bool found = query.next();
    if (query.lastError().isValid())
        return std::nullopt;
    return found;
}

// The number of rows of `table`, -1 when it cannot be counted.
qint64 rowCount(const QSqlDatabase &db, const QString &table) {
    QSqlQuery count(db);
    if (count.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table)) && count.next())
        return count.value(0).toLongLong();
    return -1;
}

const QString kWaitingLink = QStringLiteral("OUTBOX_RESTABLE");

// The old keys of the records that entries waiting in the old file (with
// these columns, none when it has no OUTBOX) point at, each with -1 for its
// new key, which the copy of the records fills in.
std::optional<QHash<qint64, qint64>> linkedRecords(const QSqlDatabase &old,
                                                   const QStringList &waitingColumns) {
    QHash<qint64, qint64> keys;
    if (waitingColumns.isEmpty())
        return keys;
    QSqlQuery query(old);
    if (!query.exec(
            QStringLiteral("SELECT DISTINCT OUTBOX_RESTABLE FROM OUTBOX WHERE OUTBOX_RESTABLE IS NOT NULL")))
        return std::nullopt;
    while (query.next())
        keys.insert(query.value(0).toLongLong(), -1);
    if (query.lastError().isValid())
        return std::nullopt;
    return keys;
}

// Carries what waits in the old file (`oldColumns` of its OUTBOX, none when
// it has no OUTBOX) into `target`, inside the transaction open there: every
// entry, given up or not, in its order, column by column of the same name.
// A link to a record takes that record's new key from `newKeys`; a link to a
// record that is no longer there is emptied rather than left pointing at
// whichever record got its number. Entries the template holds of its own go;
// a template without the table gets this program's.
Preparation carryWaiting(const QSqlDatabase &old, const QStringList &oldColumns, const QSqlDatabase &target,
                         const QHash<qint64, qint64> &newKeys) {
    QSqlQuery clear(target);
    if (!clear.exec(waitingLayoutStatement()) || !clear.exec(QStringLiteral("DELETE FROM OUTBOX")))
        return Preparation::MigrationFailed;
    if (oldColumns.isEmpty())
        return Preparation::Migrated;

    const QStringList newColumns = tableColumns(target, kWaitingTable);
    QStringList names;
    QStringList marks;
    qsizetype linkColumn = -1;
    for (const QString &column : oldColumns) {
        const auto same = [&column](const QString &name) {
            return name.compare(column, Qt::CaseInsensitive) == 0;
        };
        const auto found = std::find_if(newColumns.cbegin(), newColumns.cend(), same);
        // A template without a column of the old entries would drop what it holds.
        if (found == newColumns.cend())
            return Preparation::TemplateUnusable;
        if (same(kWaitingLink))
            linkColumn = names.size();
        names << quoted(*found);
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral("INSERT INTO OUTBOX (") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                        QStringLiteral(")")))
        return Preparation::MigrationFailed;

    QSqlQuery source(old);
    source.setForwardOnly(true);
    // Oldest first, as the entries are read back.
    if (!source.exec(QStringLiteral("SELECT * FROM OUTBOX ORDER BY OUTBOX_ID")))
        return Preparation::MigrationFailed;
    qint64 copied = 0;
    while (source.next()) {
        for (int i = 0; i < oldColumns.size(); ++i) {
            QVariant value = source.value(i);
            if (i == linkColumn && !value.isNull()) {
                const qint64 newKey = newKeys.value(value.toLongLong(), -1);
                value = newKey >= 0 ? QVariant(newKey) : QVariant();
            }
            insert.bindValue(i, value);
        }
        if (!insert.exec())
            return Preparation::MigrationFailed;
        ++copied;
    }
    // A read error ends next() just like the end of the table does.
    if (source.lastError().isValid())
        return Preparation::MigrationFailed;
    source.finish();
    // Every entry went in, or the old file stays as the journal.
    return rowCount(old, kWaitingTable) == copied ? Preparation::Migrated : Preparation::MigrationFailed;
}

// Carries every record of the results database into `work` (a copy of the
// template) by column position, and what waits for the server with them,
// and checks the counts. Work is committed only when everything went in.
Preparation carryRecords(const QString &resultsPath, const QString &workPath) {
    ScopedConnection work(QStringLiteral("migrate-new"), workPath);
    if (!work.isOpen())
        return Preparation::TemplateUnusable;
    const QStringList newColumns = tableColumns(work.database());
    if (newColumns.isEmpty())
        return Preparation::TemplateUnusable;

    ScopedConnection old(QStringLiteral("migrate-old"), resultsPath);
    if (!old.isOpen())
        return Preparation::OldTableUnreadable;
    const QStringList oldColumns = tableColumns(old.database());
    if (oldColumns.isEmpty())
        return Preparation::OldTableUnreadable;
    // A template with fewer columns would drop values of the old records.
    if (newColumns.size() < oldColumns.size())
        return Preparation::TemplateUnusable;

    // What waits in the old file, and the old keys of the records it points at.
    const std::optional<bool> oldWaits = holdsTable(old.database(), kWaitingTable);
    if (!oldWaits)
        return Preparation::OldTableUnreadable;
    QStringList oldWaitingColumns;
    if (*oldWaits) {
        oldWaitingColumns = tableColumns(old.database(), kWaitingTable);
        if (oldWaitingColumns.isEmpty())
            return Preparation::OldTableUnreadable;
    }
    std::optional<QHash<qint64, qint64>> newKeys = linkedRecords(old.database(), oldWaitingColumns);
    if (!newKeys)
        return Preparation::OldTableUnreadable;

    QSqlDatabase target = work.database();
    if (!target.transaction())
        return Preparation::MigrationFailed;
    bool ok = true;
    qint64 copied = 0;
    qint64 expected = -1;
    {
        QSqlQuery clear(target);
        ok = clear.exec(QStringLiteral("DELETE FROM ") + kResultsTable);
        // New keys start again at 1, in copying order. The sequence table
        // exists only when the layout uses AUTOINCREMENT.
        if (ok)
            clear.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'RESTABLE'"));

        QStringList names;
        QStringList marks;
        for (qsizetype i = 1; i < oldColumns.size(); ++i) {
            names << quoted(newColumns.at(i));
            marks << QStringLiteral("?");
        }
        QSqlQuery insert(target);
        if (ok && !names.isEmpty()) {
            ok = insert.prepare(QStringLiteral("INSERT INTO ") + kResultsTable + QStringLiteral(" (") +
                                names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
        }

        QSqlQuery source(old.database());
        source.setForwardOnly(true);
        if (ok)
            ok = source.exec(QStringLiteral("SELECT * FROM ") + kResultsTable);
        while (ok && source.next()) {
            if (names.isEmpty()) {
                ok = insert.exec(QStringLiteral("INSERT INTO ") + kResultsTable +
                                 QStringLiteral(" DEFAULT VALUES"));
            } else {
                for (int i = 1; i < oldColumns.size(); ++i)
                    insert.bindValue(i - 1, source.value(i));
                ok = insert.exec();
            }
            if (ok)
                ++copied;
            // The new key of a record that something waiting points at.
            if (ok && !newKeys->isEmpty()) {
                const auto linked = newKeys->find(source.value(0).toLongLong());
                if (linked != newKeys->end())
                    *linked = insert.lastInsertId().toLongLong();
            }
        }
        // A read error ends next() just like the end of the table does.
        if (ok && source.lastError().isValid())
            ok = false;
        source.finish();

        if (ok)
            expected = rowCount(old.database(), kResultsTable);
        const qint64 inWork = ok ? rowCount(target, kResultsTable) : -1;
        ok = ok && expected == copied && inWork == copied;
    }
    Preparation carried = ok ? Preparation::Migrated : Preparation::MigrationFailed;
    if (ok)
        carried = carryWaiting(old.database(), oldWaitingColumns, target, *newKeys);
    if (carried != Preparation::Migrated || !target.commit()) {
        target.rollback();
        return carried == Preparation::Migrated ? Preparation::MigrationFailed : carried;
    }
    return Preparation::Migrated;
}

} // namespace

namespace {

// Whether the file at `path` holds no RESTABLE and no record anywhere else
// either: an empty file, or a database whose tables (if any) are all empty
// and none of them RESTABLE. A file that cannot be read as a database is not
// known to be empty and does not count.
bool holdsNoRecords(const QString &path) {
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0)
        return true;
    ScopedConnection probe(QStringLiteral("probe-empty"), path);
    if (!probe.isOpen())
        return false;
    QSqlQuery query(probe.database());
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        return false;
    QStringList tables;
    while (query.next())
        tables << query.value(0).toString();
    if (query.lastError().isValid())
        return false;
    for (const QString &table : std::as_const(tables)) {
        if (table.compare(kResultsTable, Qt::CaseInsensitive) == 0)
            return false;
        QSqlQuery rows(probe.database());
        if (!rows.exec(QStringLiteral("SELECT 1 FROM ") + quoted(table) + QStringLiteral(" LIMIT 1")) ||
            rows.next() || rows.lastError().isValid())
            return false;
    }
    return true;
}

// SQLite's primary result codes for a file that is not a database and for a
// database whose pages do not hold together.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
// The first bytes of every SQLite database file.
const QByteArray kDatabaseHeader("SQLite format 3", 16);

// Whether the file at `path` is no database, or one whose schema cannot be
// read at all. A file that does not begin as every database file begins is
// judged by its bytes alone, before the engine could touch a rollback journal
// lying beside it. Otherwise only the engine's own verdict on the contents
// counts: a file that cannot be opened or read, or is locked or busy, is not
// known to be damaged.
bool notADatabase(const QString &path) {
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            return false;
        const QByteArray head = file.read(kDatabaseHeader.size());
        if (head.isEmpty())
            return false;
        if (head != kDatabaseHeader)
            return true;
    }
    ScopedConnection probe(QStringLiteral("probe-damage"), path);
    if (!probe.isOpen())
        return false;
    QSqlQuery query(probe.database());
    // The whole schema is read, not only the file's first page.
    if (query.exec(QStringLiteral("SELECT COUNT(*), MAX(sql) FROM sqlite_master")) && query.next())
        return false;
    bool known = false;
    const int code = query.lastError().nativeErrorCode().toInt(&known) & 0xFF;
    return known && (code == kSqliteNotADatabase || code == kSqliteCorrupt);
}

// Moves the damaged results database (and its rollback journal, which
// belongs to it and must not be played into a fresh file) aside.
DamagedResults moveAside(const QString &resultsPath, const QDateTime &now) {
    DamagedResults moved;
    const QString kept = damagedResultsName(resultsPath, now);
    if (!replaceFile(resultsPath, kept, &moved.failure))
        return moved;
    moved.keptAs = kept;
    const QString journal = resultsPath + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        replaceFile(journal, kept + QStringLiteral("-journal"));
    return moved;
}

bool templateUsable(const QString &templatePath) {
    ScopedConnection probe(QStringLiteral("probe"), templatePath);
    return probe.isOpen() && !tableColumns(probe.database()).isEmpty();
}

// The template becomes the results database.
Preparation takeTemplate(const QString &templatePath, const QString &resultsPath) {
    if (templateUsable(templatePath) && replaceFile(templatePath, resultsPath))
        return Preparation::TemplateTaken;
    // The template is of no use: the judge still gets a results database
    // with the current layout; the template is left for a later look.
    return createResultsDatabase(resultsPath) ? Preparation::Created : Preparation::CreationFailed;
}

Preparation prepareFiles(const QString &resultsPath, const QString &templatePath, const QDateTime &now,
                         std::optional<DamagedResults> &damaged) {
    bool haveResults = QFileInfo::exists(resultsPath);
    const bool haveTemplate = QFileInfo::exists(templatePath);

    // A results database that is no database keeps no mark that can be read:
    // it is kept aside for a later look and the judge gets a journal that works.
    if (haveResults && notADatabase(resultsPath)) {
        damaged = moveAside(resultsPath, now);
        if (damaged->keptAs.isEmpty())
            return Preparation::OldTableUnreadable;
        haveResults = false;
    }

    // A results database without its table and without any record has
    // nothing to lose: the template takes its place as if it were not there.
    if (haveResults && haveTemplate && holdsNoRecords(resultsPath) && templateUsable(templatePath)) {
        removeWithJournal(resultsPath);
        return takeTemplate(templatePath, resultsPath);
    }

    if (haveResults && haveTemplate) {
        // Work on a copy beside the results database; the template itself is
        // deleted only once its copy has taken the results database's place.
        const QString workPath = resultsPath + QStringLiteral(".migrating");
        removeWithJournal(workPath);
        if (!QFile::copy(templatePath, workPath)) {
            removeWithJournal(workPath);
            return Preparation::MigrationFailed;
        }
        QFile::setPermissions(workPath, QFile::permissions(workPath) | QFile::WriteOwner | QFile::ReadOwner);
        const Preparation result = carryRecords(resultsPath, workPath);
        if (result != Preparation::Migrated || !replaceFile(workPath, resultsPath)) {
            removeWithJournal(workPath);
            return result == Preparation::Migrated ? Preparation::MigrationFailed : result;
        }
        QFile::remove(templatePath);
        return Preparation::Migrated;
    }

    if (haveTemplate)
        return takeTemplate(templatePath, resultsPath);

    if (!haveResults)
        return createResultsDatabase(resultsPath) ? Preparation::Created : Preparation::CreationFailed;
    return Preparation::NothingToDo;
}

} // namespace

QString damagedResultsName(const QString &resultsPath, const QDateTime &now) {
    const QString base =
        resultsPath + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-journal")); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

Preparation prepareResultsFile(const QString &folder, const QDateTime &now,
                               std::optional<DamagedResults> *damaged) {
    const QDir dir(folder);
    const QString resultsPath = dir.filePath(kResultsFileName);
    std::optional<DamagedResults> found;
    const Preparation result = prepareFiles(resultsPath, dir.filePath(kTemplateFileName), now, found);
    if (damaged)
        *damaged = found;
    // Marks are stored into the results database from now on, whatever mode
    // the file it came from had (a template installed read-only, say).
    if (QFileInfo::exists(resultsPath))
        QFile::setPermissions(resultsPath,
                              QFile::permissions(resultsPath) | QFile::WriteOwner | QFile::ReadOwner);
    return result;
}

} // namespace velmora
