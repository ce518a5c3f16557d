// The results table without any window: storing a sent mark, reading the
// records back with and without filters, deleting them, and its failures.
#include "ResultsDb.h"
#include "journal/ResultsFile.h"
#include "journal/ResultsTable.h"
#include "platform/AppError.h"
#include "values/SentMark.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

#include <csignal>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Only the athlete, mark and moment vary; the workstation, judge name and group are fixed, and the
// group keeps its trailing full stop and blank, which the expected rows below show are stored
// exactly as given.
SentMark sentMark(const QString &athlete, const QString &mark, const QDateTime &moment) {
    SentMark sent;
    sent.workstationName = QStringLiteral("E1");
    sent.athlete = athlete;
    sent.mark = mark;
    sent.judgeName = QStringLiteral("Судья");
    sent.group = QStringLiteral("Юниоры. ");
    sent.moment = moment;
    return sent;
}

// A whole-hour moment on the given day of one fixed month, so its stored text ends in
// ":00:00.000", as the second expected row shows.
QDateTime at(int day, int hour) {
    return QDateTime(QDate(2024, 12, day), QTime(hour, 0));
}

// A read record with its texts copied out, Null shown as "<null>".
QString shown(QUtf8StringView text) {
    // A null view prints "<null>" while an empty but non-null one prints nothing, so a joined line
    // shows which of the two the table handed over.
    return text.isNull() ? QStringLiteral("<null>") : text.toString();
}

// Joins the numeric first field and the six texts with '|', leaving the moment out; tests that
// check moments collect them from the records themselves.
QString shown(const ReadRecord &r) {
    return QStringList{QString::number(r.id), shown(r.date),      shown(r.workstation), shown(r.athlete),
                       shown(r.mark),         shown(r.judgeName), shown(r.group)}
        .join(QLatin1Char('|'));
}

QStringList allRecords(ResultsTable &table) {
    QStringList records;
    // Lines come in the order readAll hands the records over, so the comparisons below also check
    // that order.
    table.readAll([&](const ReadRecord &r) { records << shown(r); });
    return records;
}

// A program folder of the test's own with an empty results file.
struct Folder {
    QTemporaryDir dir;
    // Declared after dir, so the temporary folder exists when this path is built from it.
    QString results = dir.filePath(kResultsFileName);
    // QVERIFY here only records the failure and returns from the constructor; the test then goes
    // on with a folder whose file may be missing.
    Folder() { QVERIFY(createResultsDatabase(results)); }
};

// The description of the AppError `action` throws; empty when it throws none.
template <typename F> QString failureOf(F &&action) {
    // Only AppError is caught: any other exception leaves this function and reaches the test
    // framework.
    try {
        action();
    } catch (const AppError &error) {
        return error.description();
    }
    return {};
}

} // namespace

class TestResultsTable : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void storeAndReadBack();
    void storeKeepsEmptyTextsAsText();
    void storeIsOnDiskWhenItReturns();
    void readAllKeepsNullApartFromEmpty();
    void readBelow_data();
    void readBelow();
    void removeGivenRecords();
    void removeIsAllOrNothing();
    void removeEveryRecord_data();
    void removeEveryRecord();
    void failuresAreReportedAndLoseNothing_data();
    void failuresAreReportedAndLoseNothing();
    void closeLetsTheFileBeReplaced();
};

void TestResultsTable::initTestCase() {
    // Set once before the first test, so every table made later sees the same default locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestResultsTable::storeAndReadBack() {
    Folder f;
    ResultsTable table(f.results);
    // A moment with milliseconds, to see that they survive storing and reading.
    const StoredRecord first = table.store(sentMark(QStringLiteral("Иванова Анна"), QStringLiteral("9,50"),
                                                    QDateTime(QDate(2024, 12, 14), QTime(10, 30, 5, 250))));
    const StoredRecord second =
        table.store(sentMark(QStringLiteral("О'Нил"), QStringLiteral("8,00"), at(15, 9)));
    // On a new file the stores are numbered from 1, in the order they were made.
    QCOMPARE(first.id, 1);
    QCOMPARE(second.id, 2);
    QCOMPARE(first.date, QStringLiteral("14.12.2024"));
    // The returned moment is the same value storedMoment gives for the text written to the file,
    // so what store returns and what is on disk agree.
    QCOMPARE(first.moment, journal::storedMoment(QStringView(u"2024-12-14 10:30:05.250")));
    // Every column in table order: the moment text sits between the mark and the judge name, and
    // the apostrophe in the second athlete's name comes back intact.
    QCOMPARE(Db(f.results).rows(QStringLiteral("SELECT * FROM RESTABLE")),
             (QStringList{"1|14.12.2024|E1|Иванова Анна|9,50|2024-12-14 10:30:05.250|Судья|Юниоры. ",
                          "2|15.12.2024|E1|О'Нил|8,00|2024-12-15 09:00:00.000|Судья|Юниоры. "}));
    // Read back in key order, with the moments as stored.
    QList<qint64> moments;
    table.readAll([&](const ReadRecord &r) { moments << r.moment; });
    QCOMPARE(moments, (QList<qint64>{first.moment, second.moment}));
    // These lines have no moment text because shown leaves the moment out.
    QCOMPARE(allRecords(table), (QStringList{"1|14.12.2024|E1|Иванова Анна|9,50|Судья|Юниоры. ",
                                             "2|15.12.2024|E1|О'Нил|8,00|Судья|Юниоры. "}));
}

void TestResultsTable::storeKeepsEmptyTextsAsText() {
    Folder f;
    ResultsTable table(f.results);
    // A default SentMark: every text is left at its default and only the moment is set.
    SentMark nothing;
    nothing.moment = at(14, 9);
    const StoredRecord stored = table.store(nothing);
    // Texts the caller never set still come back as non-null strings.
    QVERIFY(!stored.mark.isNull());
    QVERIFY(!stored.athlete.isNull());
    // A comparison with '' is never true for NULL, so getting the single row back proves that all
    // five columns hold empty text.
    QCOMPARE(Db(f.results).rows(QStringLiteral("SELECT RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                                               "RESTABLE_JUDGENAME, RESTABLE_GROUP FROM RESTABLE WHERE "
                                               "RESTABLE_JUDGE = '' AND RESTABLE_MEMBER = '' AND "
                                               "RESTABLE_BALL = '' AND RESTABLE_JUDGENAME = '' AND "
                                               "RESTABLE_GROUP = ''")),
             QStringList{"||||"});
    // The date is still derived from the moment, while the other texts read back empty, not as
    // "<null>".
    QCOMPARE(allRecords(table), QStringList{"1|14.12.2024|||||"});
}

void TestResultsTable::storeIsOnDiskWhenItReturns() {
    {
        Folder f;
        ResultsTable table(f.results);
        table.store(sentMark(QStringLiteral("Анна"), QStringLiteral("9,50"), at(14, 9)));
        QSqlQuery pragma(QSqlDatabase::database(table.connectionName(), false));
        QVERIFY(pragma.exec("PRAGMA synchronous") && pragma.next());
        // EXTRA: the folder is synced once the rollback journal is deleted,
        // which is the commit itself; FULL leaves that to the file system.
        QCOMPARE(pragma.value(0).toInt(), 3);
        QVERIFY(pragma.exec("PRAGMA journal_mode") && pragma.next());
        // In delete journal mode a commit ends when the rollback journal file is removed, which
        // the check on the child below relies on.
        QCOMPARE(pragma.value(0).toString(), QStringLiteral("delete"));
    }
    // A process that stores a mark and is killed at once keeps the mark.
    Folder f;
    QProcess child;
    // Runs this same test binary; main sees the flag and calls storeAndKill instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store-and-kill"), f.results});
    // Up to a minute for the child to store and die.
    QVERIFY(child.waitForFinished(60000));
    // SIGKILL ends the child abnormally, so Qt reports a crash rather than an exit code.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // No leftover rollback journal: the store had committed before the kill.
    QVERIFY(!QFile::exists(f.results + "-journal"));
    QCOMPARE(Db(f.results).rows("SELECT RESTABLE_MEMBER, RESTABLE_BALL FROM RESTABLE"),
             QStringList{"Анна|9,50"});
}

void TestResultsTable::readAllKeepsNullApartFromEmpty() {
    Folder f;
    {
        Db db(f.results);
        // Key 4 with empty texts and key 9 with NULL in every column but the key, both put in
        // before the table is made.
        QVERIFY(db.exec("INSERT INTO RESTABLE VALUES (4, '14.12.2024', 'E1', 'Анна', '', "
                        "'2024-12-14 09:00:00.000', '', '')"));
        QVERIFY(db.exec("INSERT INTO RESTABLE VALUES (9, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    }
    ResultsTable table(f.results);
    QCOMPARE(allRecords(table),
             (QStringList{"4|14.12.2024|E1|Анна|||", "9|<null>|<null>|<null>|<null>|<null>|<null>"}));
    QList<qint64> moments;
    table.readAll([&](const ReadRecord &r) { moments << r.moment; });
    // A NULL moment column reads as kNoMoment; the second record is the one with key 9.
    QCOMPARE(moments.at(1), journal::kNoMoment);
}

void TestResultsTable::readBelow_data() {
    QTest::addColumn<qint64>("below");
    QTest::addColumn<int>("stopAfter"); // records handed over before `goOn` says stop; 0: never stops
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<qint64>("left"); // the key the next slice starts below
    QTest::addColumn<bool>("more");
    // Starting below the largest qint64 takes in every stored key.
    const qint64 all = std::numeric_limits<qint64>::max();
    QTest::addRow("everything, largest key first")
        << all << 0 << QList<qint64>{9, 7, 4, 2} << qint64(2) << false;
    // With keys 2, 4, 7 and 9 stored and stopAfter 2, the records come largest first, goOn says
    // stop after 9 and 7, the key is left at 7 and the call returns true.
    QTest::addRow("a slice of two") << all << 2 << QList<qint64>{9, 7} << qint64(7) << true;
    // Starting below 7 hands over 4 and 2 and stops there; the result is true even though no key
    // below 2 remains, so it tells that goOn stopped the read, not that records are left.
    QTest::addRow("the next slice") << qint64(7) << 2 << QList<qint64>{4, 2} << qint64(2) << true;
    // Nothing lies below 2: no record, false, and the key stays as given.
    QTest::addRow("the last, empty slice") << qint64(2) << 2 << QList<qint64>{} << qint64(2) << false;
    // The bound need not be a stored key: below 8 the read starts at 7.
    QTest::addRow("below a key not stored") << qint64(8) << 0 << QList<qint64>{7, 4, 2} << qint64(2) << false;
}

void TestResultsTable::readBelow() {
    QFETCH(qint64, below);
    QFETCH(int, stopAfter);
    QFETCH(QList<qint64>, keys);
    QFETCH(qint64, left);
    QFETCH(bool, more);
    Folder f;
    {
        Db db(f.results);
        // Only the key and athlete columns are given, the athlete text made from the key, so the
        // callback can match each record to its key; the mark is NULL.
        for (const int key : {2, 4, 7, 9})
            QVERIFY(db.exec(QStringLiteral("INSERT INTO RESTABLE (ID, RESTABLE_MEMBER, RESTABLE_BALL) "
                                           "VALUES (%1, 'A%1', NULL)")
                                .arg(key)));
    }
    ResultsTable table(f.results);
    QList<qint64> read;
    qint64 key = below;
    // The key goes in by reference and comes back as the last key handed over.
    const bool left_ = table.readBelow(
        key,
        [&](const ReadRecord &r) {
            read << r.id;
            QCOMPARE(shown(r.athlete), QStringLiteral("A%1").arg(r.id));
            QVERIFY(r.mark.isNull());
        },
        [&] { return stopAfter == 0 || read.size() % stopAfter != 0; });
    QCOMPARE(read, keys);
    QCOMPARE(left_, more);
    // With nothing read, the key must be left as it was given.
    if (!keys.isEmpty())
        QCOMPARE(key, left);
    else
        QCOMPARE(key, below);
}

void TestResultsTable::removeGivenRecords() {
    Folder f;
    ResultsTable table(f.results);
    for (int i = 0; i < 6; ++i)
        table.store(sentMark(QStringLiteral("Спортсмен %1").arg(i + 1), "9,00", at(14, 9 + i)));
    // Three keys out of order; the remaining keys 2, 4 and 6 show that each given record, and only
    // those, went.
    table.remove({5, 1, 3}); // in any order
    QCOMPARE(Db(f.results).rows("SELECT ID FROM RESTABLE ORDER BY ID"), (QStringList{"2", "4", "6"}));
    // An empty list must neither throw nor change anything.
    table.remove({});
    table.remove({2, 4, 6});
    QCOMPARE(Db(f.results).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"0"});
}

void TestResultsTable::removeIsAllOrNothing() {
    Folder f;
    ResultsTable table(f.results);
    for (int i = 0; i < 4; ++i)
        table.store(sentMark(QStringLiteral("Спортсмен %1").arg(i + 1), "9,00", at(14, 9 + i)));
    // The engine refuses to delete the third record, after the first two went.
    QVERIFY(Db(f.results).exec("CREATE TRIGGER keep BEFORE DELETE ON RESTABLE WHEN OLD.ID = 3 "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const QString failure = failureOf([&] { table.remove({1, 2, 3, 4}); });
    QVERIFY2(failure.startsWith(QStringLiteral("не удалось удалить записи")), qPrintable(failure));
    // All four rows are back, so the deletes of 1 and 2 were undone along with the failing one.
    QCOMPARE(Db(f.results).rows("SELECT ID FROM RESTABLE ORDER BY ID"), (QStringList{"1", "2", "3", "4"}));
    // The table goes on working.
    table.remove({4});
    // The trigger still stands but blocks only record 3, so deleting 4 leaves three rows.
    QCOMPARE(Db(f.results).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"3"});
}

void TestResultsTable::removeEveryRecord_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("everyRecord");
    QTest::addColumn<bool>("refused"); // the engine refuses to delete record 3
    QTest::addColumn<QStringList>("left");
    // Records 1 to 4 are given in every row.
    QTest::addRow("every record, emptied") << 4 << true << false << QStringList{};
    // everyRecord does not widen the delete: with five stored and 1 to 4 given, record 5 stays.
    QTest::addRow("one record more in the table stays") << 5 << true << false << QStringList{"5"};
    // Without the flag the same four go, with the same result.
    QTest::addRow("one by one") << 5 << false << false << QStringList{"5"};
    QTest::addRow("every record, refused: nothing goes")
        << 4 << true << true << QStringList{"1", "2", "3", "4"};
}

void TestResultsTable::removeEveryRecord() {
    QFETCH(int, stored);
    QFETCH(bool, everyRecord);
    QFETCH(bool, refused);
    QFETCH(QStringList, left);
    Folder f;
    ResultsTable table(f.results);
    for (int i = 0; i < stored; ++i)
        table.store(sentMark(QStringLiteral("Спортсмен %1").arg(i + 1), "9,00", at(14, 9 + i)));
    if (refused)
        QVERIFY(Db(f.results).exec("CREATE TRIGGER keep BEFORE DELETE ON RESTABLE WHEN OLD.ID = 3 "
                                   "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const QString failure = failureOf([&] { table.remove({4, 2, 3, 1}, everyRecord); });
    // A failure is reported exactly when the trigger refuses.
    QCOMPARE(failure.isEmpty(), !refused);
    QCOMPARE(Db(f.results).rows("SELECT ID FROM RESTABLE ORDER BY ID"), left);
    // Keys are never given twice, also after the table was emptied.
    QCOMPARE(table.store(sentMark(QStringLiteral("Спортсмен"), "9,00", at(15, 9))).id, stored + 1);
}

void TestResultsTable::failuresAreReportedAndLoseNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("storing");
    QTest::addColumn<QString>("reading");
    QTest::addRow("file gone") << "gone"
                               << "не удалось открыть"
                               << "не удалось открыть";
    QTest::addRow("table missing") << "table"
                                   << "не удалось сохранить"
                                   << "не удалось прочитать";
}

void TestResultsTable::failuresAreReportedAndLoseNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, storing);
    QFETCH(QString, reading);
    Folder f;
    ResultsTable table(f.results);
    table.store(sentMark("Анна", "9,50", at(13, 10)));
    // Closed before the fault is made, so each later use opens the file afresh and meets the
    // fault.
    table.close();
    const QString kept = f.dir.filePath("kept.mdb");
    // "gone" renames the file away; "table" renames the results table inside it and keeps the
    // file.
    if (fault == "gone")
        QVERIFY(QFile::rename(f.results, kept));
    else
        QVERIFY(Db(f.results).exec("ALTER TABLE RESTABLE RENAME TO KEPT"));

    QVERIFY(failureOf([&] { table.store(sentMark("Вера", "8,00", at(14, 9))); }).startsWith(storing));
    QVERIFY(failureOf([&] { table.readAll([](const ReadRecord &) {}); }).startsWith(reading));
    QVERIFY(failureOf([&] {
                qint64 below = 100;
                table.readBelow(
                    below, [](const ReadRecord &) {}, [] { return true; });
            }).startsWith(reading));
    if (fault == "gone") {
        QVERIFY(!QFile::exists(f.results)); // never created by a failing use
        // The record stored before the fault is still in the renamed file.
        QCOMPARE(Db(kept).rows("SELECT RESTABLE_MEMBER FROM RESTABLE"), QStringList{"Анна"});
    } else {
        QCOMPARE(Db(f.results).rows("SELECT RESTABLE_MEMBER FROM KEPT"), QStringList{"Анна"});
    }
}

void TestResultsTable::closeLetsTheFileBeReplaced() {
    Folder f;
    ResultsTable table(f.results);
    // Nothing is open before the first use, so close reports false; after a store it reports true.
    QVERIFY(!table.close());
    table.store(sentMark("Анна", "9,50", at(13, 10)));
    QVERIFY(table.close());
    const QString other = f.dir.filePath("other.mdb");
    QVERIFY(createResultsDatabase(other));
    {
        // In its own scope, so this table is gone before the file is replaced.
        ResultsTable fresh(other);
        fresh.store(sentMark("Вера", "8,00", at(14, 9)));
    }
    QVERIFY(replaceFile(other, f.results));
    // After reopen the table reads the replacing file: one record, the one stored through the
    // other table.
    table.reopen();
    QCOMPARE(allRecords(table).size(), 1);
    QVERIFY(allRecords(table).first().contains(QStringLiteral("|Вера|")));
}

// A child run of this program: stores one mark and is killed at once.
static int storeAndKill(const QString &results) {
    ResultsTable table(results);
    table.store(sentMark(QStringLiteral("Анна"), QStringLiteral("9,50"), at(14, 9)));
    ::kill(::getpid(), SIGKILL);
    // Never reached; the return only satisfies the signature.
    return 0;
}

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Exactly the flag and a path make a child run, which never reaches the tests.
    if (argc == 3 && QByteArray(argv[1]) == "--store-and-kill")
        return storeAndKill(QString::fromLocal8Bit(argv[2]));
    TestResultsTable test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_results_table.moc"
