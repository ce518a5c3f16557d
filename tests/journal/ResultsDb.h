#pragma once

// A database file of a test's own, for laying out fixtures and looking into
// what the journal stored.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <QtDebug>

namespace velmora::test {

// Runs statements on a database file of the test's own (created when missing).
class Db {
public:
    explicit Db(const QString &path) : m_name(QStringLiteral("test-%1").arg(++s_counter)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Db() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        const bool ok = query.exec();
        if (!ok)
            qWarning() << sql << query.lastError().text();
        return ok;
    }
    // Every row of a query, values joined by "|" (Null shows as "<null>").
    QStringList rows(const QString &sql) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        QStringList result;
        if (!query.exec(sql)) {
            qWarning() << sql << query.lastError().text();
            return {QStringLiteral("<error>")};
        }
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            result << values.join(QLatin1Char('|'));
        }
        return result;
    }
    QString columns() {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.exec(QStringLiteral("SELECT * FROM RESTABLE LIMIT 0"));
        QStringList names;
        for (int i = 0; i < query.record().count(); ++i)
            names << query.record().fieldName(i);
        return names.join(QLatin1Char(','));
    }
    void beginBulk() { QSqlDatabase::database(m_name, false).transaction(); }
    void endBulk() { QSqlDatabase::database(m_name, false).commit(); }

private:
    static inline int s_counter = 0;
    QString m_name;
};

} // namespace velmora::test
