/*
 * Runs one SQL statement through the SQLite handle behind an open Qt connection. The constructor
 * prepares it, bind fills parameters, and next steps through rows while isNull, integer and text
 * read the current row; run steps to the end and resets for reuse. Engine failures go through
 * fail, which throws AppError with the engine's code and message added to the caller's failure
 * text.
 */
#include "EngineQuery.h"

#include "platform/AppError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace velmora {

EngineQuery::EngineQuery(const QSqlDatabase &db, const QString &sql, const QString &failure)
    : m_failure(failure) {
    // Only a "sqlite3*" handle is accepted; a closed connection or another driver throws the
    // general error.
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(kGeneralError, failure);
    m_db = *static_cast<sqlite3 *const *>(handle.constData());
    const QByteArray text = sql.toUtf8();
    if (!m_db || sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_statement,
                                    nullptr) != SQLITE_OK) {
        // Prepare may leave no statement; sqlite3_finalize accepts null.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail();
    }
}

EngineQuery::~EngineQuery() {
    sqlite3_finalize(m_statement);
}

void EngineQuery::fail() const {
    // A code of 0 becomes kGeneralError, so the thrown number is never zero.
    int number = m_db ? sqlite3_errcode(m_db) : 0;
    if (number == 0)
        number = kGeneralError;
    const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)).trimmed() : QString();
    throw AppError(number, detail.isEmpty()
                               ? m_failure
                               : m_failure + QStringLiteral(" (") + detail + QStringLiteral(")"));
}

void EngineQuery::bind(int parameter, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, since the local array dies on return.
    if (sqlite3_bind_text(m_statement, parameter, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void EngineQuery::bind(int parameter, qint64 value) {
    if (sqlite3_bind_int64(m_statement, parameter, value) != SQLITE_OK)
        fail();
}

void EngineQuery::run() {
    while (next()) {
    }
    // Resetting lets the statement run again with its bindings kept.
    sqlite3_reset(m_statement);
}

bool EngineQuery::next() {
    const int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW)
        return true;
    if (step == SQLITE_DONE)
        return false;
    fail();
}

bool EngineQuery::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 EngineQuery::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

QUtf8StringView EngineQuery::text(int column) const {
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!bytes) {
        // Null, or a value the engine had no memory to turn into text.
        if (sqlite3_column_type(m_statement, column) != SQLITE_NULL)
            fail();
        return {};
    }
    const int size = sqlite3_column_bytes(m_statement, column);
    // An empty value gives a non-null empty view, unlike a null column's default view.
    return size == 0 ? QUtf8StringView("", 0) : QUtf8StringView(bytes, size);
}

} // namespace velmora
