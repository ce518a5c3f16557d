/*
 * Fills a newly created results database with `count` made-up marks, all inserted in one
 * transaction over a named SQLite connection. Each mark's fields cycle with its index, so the same
 * count always gives the same rows.
 */
#pragma once

// A results database with a season of stored marks, for the benchmarks: a
// mark every ten minutes from 1 January 2010, 300 athletes, 5 workstations.
#include "journal/ResultsFile.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace velmora::bench {

inline bool writeStoredMarks(const QString &path, int count) {
    if (!createResultsDatabase(path))
        return false;
    // Each step runs only while `ok` holds, so the first failure stops the inserts and skips the
    // commit.
    bool ok = false;
    {
        // The block ends this handle before `removeDatabase` drops the named connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-marks"));
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery insert(db);
        ok =
            ok && insert.prepare(QStringLiteral(
                      "INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                      "RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QDateTime base(QDate(2010, 1, 1), QTime(9, 0));
        for (int i = 0; ok && i < count; ++i) {
            // Mark i lies i times ten minutes after the base: i = 6 gives 10:00 on the first day.
            const QDateTime moment = base.addSecs(qint64(i) * 600);
            insert.addBindValue(russian.toString(moment.date(), QLocale::ShortFormat));
            insert.addBindValue(QStringLiteral("E%1").arg(1 + i % 5));
            insert.addBindValue(QStringLiteral("Спортсмен %1").arg(i % 300));
            // Mark text, for example i = 7: 5 + 7 % 5 = 7 and 7 % 100 padded to "07", giving
            // "7,07".
            insert.addBindValue(QStringLiteral("%1,%2").arg(5 + i % 5).arg(i % 100, 2, 10, QLatin1Char('0')));
            insert.addBindValue(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
            insert.addBindValue(QStringLiteral("Судья"));
            insert.addBindValue(QStringLiteral("Юниоры. "));
            ok = insert.exec();
        }
        // Commits only if every insert succeeded.
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-marks"));
    return ok;
}

} // namespace velmora::bench
