#pragma once

#include <QString>
#include <QUtf8StringView>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

// One query read through the database engine's own interface, on the
// connection of a Qt database: texts come as the engine keeps them (UTF-8),
// which spares the conversion of every value that the Qt driver makes. For
// reads of every stored mark and deletions of many; everything else goes
// through the Qt driver.
class EngineQuery {
public:
    // Throws AppError, its description starting with `failure`, when the
    // connection is no open SQLite one or the query cannot be prepared.
    EngineQuery(const QSqlDatabase &db, const QString &sql, const QString &failure);
    ~EngineQuery();
    EngineQuery(const EngineQuery &) = delete;
    EngineQuery &operator=(const EngineQuery &) = delete;

    // Binds a text to the 1-based parameter; a Null text binds the empty text.
    void bind(int parameter, const QString &text);
    void bind(int parameter, qint64 value);
    // Steps to the next row; false after the last. Throws AppError.
    bool next();
    // Runs a statement that gives no rows, ready to run again with new values. Throws AppError.
    void run();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    // Valid until the next step; a null view for Null, an empty one for the empty text.
    QUtf8StringView text(int column) const;

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_failure;
};

} // namespace velmora
