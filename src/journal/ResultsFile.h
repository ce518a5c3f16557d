#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The results file on disk: how it is opened, laid out and prepared at
// start-up (a template taken over, old records carried into a newer layout,
// a damaged file kept aside). What is stored in it is ResultsTable's.
namespace velmora {

inline const QString kResultsFileName = QStringLiteral("VelmoraDB.mdb");
inline const QString kTemplateFileName = QStringLiteral("tmpVelmoraDB.mdb");
inline const QString kResultsTable = QStringLiteral("RESTABLE");
inline const QString kWaitingTable = QStringLiteral("OUTBOX");

// The statements that lay out an empty results database (the table RESTABLE).
QStringList resultsLayoutStatements();

// The statement that makes the table of what waits for the server's
// acknowledgement (OUTBOX) where it is missing. The table is made on first
// use, not with the layout, so that a results database stays what earlier
// versions read.
QString waitingLayoutStatement();

// A named Qt SQL connection to one SQLite file, removed again when the object
// goes. Every query on it must be gone before it is.
class ScopedConnection {
public:
    // Opens the file for reading and writing; a missing file is not created.
    ScopedConnection(const QString &connectionName, const QString &path);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase database() const;
    QString errorText() const { return m_error; }

private:
    QString m_name;
    QString m_error;
    bool m_open = false;
};

// Opens an existing SQLite file for reading and writing without ever creating
// it, with every commit on disk before it returns (rollback journal, the folder
// synced after each commit).
bool openExistingDatabase(QSqlDatabase &db, const QString &path);

// Lays out an empty database with the current layout at `path`: written beside
// the target and renamed into place, so the target is either absent or whole.
// An existing file at `path` is replaced. Returns false with a description.
bool createResultsDatabase(const QString &path, QString *error = nullptr);

// Renames `from` over `to` in one step and makes the rename durable.
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr);

// What the start-up preparation of the results database did.
enum class Preparation {
    NothingToDo,        // only the results database was there
    TemplateTaken,      // only the template was there: it became the results database
    Created,            // neither file was there: a fresh results database was laid out
    Migrated,           // both were there: the old records now live in the new layout
    TemplateUnusable,   // the template cannot be read, lacks RESTABLE or has fewer columns than the
                        // old file: files left as they were
    OldTableUnreadable, // the results database's table cannot be read: files left as they were
    MigrationFailed,    // copying the records or what waits failed: files left as they were
    CreationFailed,     // a fresh results database could not be laid out
};

// A results database found at start-up that is no database at all.
struct DamagedResults {
    QString keptAs;  // where it was moved aside; empty when it could not be moved
    QString failure; // why it could not be moved
};

// The name a damaged results database is kept under beside its place:
// "VelmoraDB.mdb.damaged-2026-12-17T10-15-00", with "-2", "-3", ... added
// when that name (or its journal) is taken.
QString damagedResultsName(const QString &resultsPath, const QDateTime &now);

// Prepares the results database in `folder` at start-up. When both files are
// there the old records are carried into a copy of the template by column
// position, renumbered from 1, and with them, in the same transaction, what
// waits for the server (OUTBOX, given up or not, in its order, by column
// name, its links following the records' new keys); the copy is checked to
// hold every old record and entry and then takes the results database's
// place; only then is the template deleted. A template whose OUTBOX lacks a
// column of the old one is not used: it would drop what the column holds. Any failure
// leaves the results database untouched and the template in place for the
// next start. A results database without RESTABLE and without any record
// (an empty file, say) has nothing to carry and is replaced by a usable template. Whatever happened,
// the results database is left readable and writable by its owner.
//
// A results database that is no database (or whose schema cannot be read at
// all) is first moved aside, with its rollback journal, under
// damagedResultsName() for `now`, and the preparation goes on as if it were
// not there; `damaged` then tells where it went. A database that is locked,
// busy or cannot be opened for the moment is never moved. Nothing is deleted.
// Never shows anything and never throws.
Preparation prepareResultsFile(const QString &folder, const QDateTime &now = QDateTime::currentDateTime(),
                               std::optional<DamagedResults> *damaged = nullptr);

} // namespace velmora
