// The results journal: preparation of the database files at start-up,
// storing a sent mark, the filter lists, the view, sorting and deletion.
#include "ResultsDb.h"
#include "TestEnvironment.h"
#include "journal/Journal.h"
#include "journal/JournalStore.h"
#include "journal/ResultsFile.h"
#include "platform/AppError.h"
#include "values/SentMark.h"
#include "values/Twips.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <array>
#include <memory>
#include <tuple>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

SentMark sentMark(const QString &workstation, const QString &athlete, const QString &mark,
                  const QString &judge, const QString &group, const QDateTime &moment) {
    SentMark sent;
    sent.workstationName = workstation;
    sent.athlete = athlete;
    sent.mark = mark;
    sent.judgeName = judge;
    sent.group = group;
    sent.moment = moment;
    return sent;
}

const QString kCurrentColumns =
    QStringLiteral("ID,RESTABLE_DATE,RESTABLE_JUDGE,RESTABLE_MEMBER,RESTABLE_BALL,"
                   "RESTABLE_DATETIME,RESTABLE_JUDGENAME,RESTABLE_GROUP");

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A results database with the current layout and the given records
// (date, judge, athlete, mark, moment, judge name, group).
using Record = QVariantList;
void makeResults(const QString &path, const QList<Record> &records) {
    QVERIFY(createResultsDatabase(path));
    Db db(path);
    db.beginBulk();
    for (const Record &r : records)
        QVERIFY(
            db.exec(QStringLiteral("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, "
                                   "RESTABLE_BALL, RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    r));
    db.endBulk();
}

// What waits for the server in a results database, laid out as the program
// lays it out: entries of (key, kind, wire message, athlete, mark, linked
// record or Null, given up).
void addWaiting(const QString &path, const QList<QVariantList> &entries) {
    Db db(path);
    QVERIFY(db.exec(waitingLayoutStatement()));
    for (const QVariantList &entry : entries)
        QVERIFY(db.exec(
            QStringLiteral("INSERT INTO OUTBOX (OUTBOX_ID, OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, "
                           "OUTBOX_BALL, OUTBOX_RESTABLE, OUTBOX_GIVENUP) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            entry));
}

Record record(const QString &date, const QString &athlete, const QString &mark, const QString &moment) {
    return {date,
            QStringLiteral("E1"),
            athlete,
            mark,
            moment,
            QStringLiteral("Судья"),
            QStringLiteral("Группа. ")};
}

// The journal area on controls of its own around a temporary program folder:
// its store, and its page on two lists, a view, a popup menu and its two
// actions, wired as the workstation wires them.
struct Station {
    TestEnvironment env;
    QWidget window;
    std::array<QComboBox *, 2> lists{new QComboBox(&window), new QComboBox(&window)};
    QTreeView *listed = new QTreeView(&window);
    QMenu rowMenu{&window};
    QAction deleteOne{QStringLiteral("Удалить запись")};
    QAction deleteAll{QStringLiteral("Очистить таблицу")};
    const QList<QIcon> sortArrows{QIcon(), QIcon(QPixmap(8, 8)), QIcon(QPixmap(9, 9))};
    std::unique_ptr<JournalStore> store;
    std::unique_ptr<Journal> page;

    Station() {
        listed->setSelectionMode(QAbstractItemView::ExtendedSelection);
        listed->setSelectionBehavior(QAbstractItemView::SelectRows);
        listed->setGeometry(0, 0, 600, 300);
        listed->header()->setMinimumSectionSize(0); // as the window has it: "ID" and "SortKey" take no room
        rowMenu.addAction(&deleteOne);
        rowMenu.addAction(&deleteAll);
        remake();
    }
    ~Station() {
        page.reset();
        store.reset();
    }
    // The area made afresh (after its program folder changed, say).
    void remake() {
        page.reset();
        store = std::make_unique<JournalStore>(sortArrows, env.clock, env.timers, env.services.programFolder);
        page = std::make_unique<Journal>(
            JournalControls{*lists[0], *lists[1], *listed, rowMenu, deleteOne, deleteAll, sortArrows}, *store,
            env.boxes);
        for (QComboBox *list : lists)
            QObject::connect(list, &QComboBox::activated, page.get(), &Journal::refillJournal);
    }
    // The judge chooses an entry of a list.
    void choose(QComboBox *list, int index) {
        list->setCurrentIndex(index);
        if (list->currentIndex() >= 0)
            emit list->activated(index);
    }

    QString results() const { return env.path(kResultsFileName); }
    QString templ() const { return env.path(kTemplateFileName); }
    // The start sequence's journal steps, the read then left to its slices.
    void startReading() {
        page->CheckBases();
        store->openResults();
        store->setFillingAtStart(true);
        store->FillDates();
        store->FillTable();
        store->setFillingAtStart(false);
        store->showStartArrow();
    }
    void start() {
        startReading();
        readToTheEnd();
    }
    // The slices of the read that are left, each as the event loop would run it.
    void readToTheEnd() {
        while (store->reading())
            QVERIFY(env.timers.fire());
    }
    QTreeView *view() const { return listed; }
    int rows() const { return view()->model()->rowCount(); }
    QString text(int row, int c) const { return view()->model()->index(row, c).data().toString(); }
    QStringList column(int c) const {
        QStringList texts;
        for (int i = 0; i < rows(); ++i)
            texts << text(i, c);
        return texts;
    }
    void select(int row) const {
        view()->selectionModel()->select(view()->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool selected(int row) const { return view()->selectionModel()->isRowSelected(row, QModelIndex()); }
    QStringList items(QComboBox *combo) const {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    void save(const QString &athlete, const QString &mark, const QDateTime &moment) {
        store->SaveResults(sentMark(QStringLiteral("E1"), athlete, mark, QStringLiteral("Судья"),
                                    QStringLiteral("Юниоры. "), moment));
    }
    // Which header shows which arrow: "c:1" / "c:2" for each header with a picture.
    QStringList arrows() const {
        QStringList shown;
        for (int c = 0; c < 9; ++c) {
            const QIcon icon =
                view()->model()->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
            if (icon.isNull())
                continue;
            const int which = icon.cacheKey() == sortArrows.value(1).cacheKey()   ? 1
                              : icon.cacheKey() == sortArrows.value(2).cacheKey() ? 2
                                                                                  : 0;
            shown << QStringLiteral("%1:%2").arg(c).arg(which);
        }
        return shown;
    }
};

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // Preparation of the database files at start-up.
    void prepareOnlyResults();
    void prepareOnlyTemplate_data();
    void prepareOnlyTemplate();
    void prepareNeither();
    void prepareBoth();
    void prepareBothNewerLayout();
    void prepareCarriesWhatWaits_data();
    void prepareCarriesWhatWaits();
    void prepareKeepsOldFileOnFailure_data();
    void prepareKeepsOldFileOnFailure();
    void damagedResultsKeptAside_data();
    void damagedResultsKeptAside();
    void malformedSchemaIsCorruptToTheEngine();
    void damagedNameAlreadyTaken();
    void lockedResultsStay();
    void damagedResultsThatCannotMove();
    void prepareReplacesResultsWithoutRecords_data();
    void prepareReplacesResultsWithoutRecords();
    void preparedResultsAreWritable_data();
    void preparedResultsAreWritable();
    void buildLaysOutTemplate();

    // Storing a sent mark.
    void saveStoresWhatWasSent();
    void saveStoresEmptyTextsAsText();
    void saveFailureIsReportedAndLosesNothing_data();
    void saveFailureIsReportedAndLosesNothing();
    void waitingMarkIsKeptAndShownUntilReleased();
    void waitingTableOfTheLastVersionGainsTheServer();
    void markAndWaitingEntryAreOneStep_data();
    void markAndWaitingEntryAreOneStep();

    // Filter lists and view.
    void emptyTable();
    void dateListIsNewestFirstInTimeOrder();
    void viewRowTexts();
    void filters_data();
    void filters();
    void emptyMarkNeverShowsButStaysInFilters();
    void filterClickDuringStartDoesNotRefill();
    void columnsOfTheView();
    void readInSlicesBesideTheEventLoop();
    void changesDuringTheRead_data();
    void changesDuringTheRead();
    void fileChangedElsewhereIsReadAfresh();
    void storeWithoutAPage();
    void readAfreshDuringTheRead();

    // Sorting.
    void sorting();
    void sortingSurvivesRefill();
    void filteredAndSortedView_data();
    void filteredAndSortedView();
    void storedMarkLandsInPlace_data();
    void storedMarkLandsInPlace();
    void athletesInRussianOrder();

    // Context menu and deletion.
    void contextMenuOnlyWithRows();
    void deleteSelectedQuestions_data();
    void deleteSelectedQuestions();
    void deleteAnsweredNoKeepsEverything();
    void deleteAllOnlyListedRows();
    void deleteWhileTheQuestionIsOpen_data();
    void deleteWhileTheQuestionIsOpen();
    void deleteLargeKeys();
    void deleteFailureIsReported();
};

void TestJournal::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// ---------------------------------------------------------------- preparation

void TestJournal::prepareOnlyResults() {
    Station s;
    makeResults(s.results(), {record("14.12.2024", "Анна", "9,50", "2024-12-14 10:30:00.000")});
    const QByteArray before = fileBytes(s.results());
    QCOMPARE(prepareResultsFile(s.env.folder.path()), Preparation::NothingToDo);
    QCOMPARE(fileBytes(s.results()), before);
    QVERIFY(!QFile::exists(s.templ()));
}

void TestJournal::prepareOnlyTemplate_data() {
    QTest::addColumn<int>("records");
    QTest::addRow("empty template") << 0;
    QTest::addRow("template with records") << 2;
}

void TestJournal::prepareOnlyTemplate() {
    QFETCH(int, records);
    Station s;
    QList<Record> rows;
    for (int i = 0; i < records; ++i)
        rows << record("14.12.2024", QStringLiteral("Спортсмен %1").arg(i), "9,00",
                       QStringLiteral("2024-12-14 10:3%1:00.000").arg(i));
    makeResults(s.templ(), rows);
    const QByteArray templateBytes = fileBytes(s.templ());

    s.start();
    QVERIFY(!QFile::exists(s.templ()));
    QCOMPARE(fileBytes(s.results()), templateBytes); // taken over unchanged
    QCOMPARE(s.rows(), records);
}

void TestJournal::prepareNeither() {
    // A fresh installation: the first mark can be stored at once.
    Station s;
    s.start();
    QVERIFY(QFile::exists(s.results()));
    QVERIFY(!QFile::exists(s.templ()));
    QVERIFY(!QFile::exists(s.results() + ".part"));
    QCOMPARE(Db(s.results()).columns(), kCurrentColumns);
    QCOMPARE(s.rows(), 0);
    s.save(QStringLiteral("Анна"), QStringLiteral("9,50"), QDateTime(QDate(2024, 12, 14), QTime(10, 30)));
    QCOMPARE(s.column(2), QStringList{QStringLiteral("Анна")});
}

void TestJournal::prepareBoth() {
    Station s;
    // Old records with keys that are not 1, 2, 3 and a Null athlete.
    makeResults(s.results(), {});
    {
        Db old(s.results());
        QVERIFY(old.exec("INSERT INTO RESTABLE VALUES (7, '13.12.2024', 'E1', 'Анна', '9,50', "
                         "'2024-12-13 09:00:00.000', 'Судья', 'Юниоры. ')"));
        QVERIFY(old.exec("INSERT INTO RESTABLE VALUES (9, '14.12.2024', 'D1D2', NULL, '8,25', "
                         "'2024-12-14 10:00:00.000', NULL, '. ')"));
        QVERIFY(old.exec("INSERT INTO RESTABLE VALUES (12, '14.12.2024', 'E2', 'О''Нил', '', "
                         "'2024-12-14 11:00:00.000', 'Петров', NULL)"));
    }
    // The template already holds records; they must go.
    makeResults(s.templ(), {record("01.01.2020", "Лишний", "1,00", "2020-01-01 00:00:00.000"),
                            record("02.01.2020", "Лишний 2", "2,00", "2020-01-02 00:00:00.000")});
    // A work file left by an interrupted earlier start.
    writeBytes(s.results() + ".migrating", "garbage");

    s.start();
    QVERIFY(!QFile::exists(s.templ()));
    QVERIFY(!QFile::exists(s.results() + ".migrating"));
    QCOMPARE(Db(s.results()).rows("SELECT * FROM RESTABLE ORDER BY ID"),
             (QStringList{"1|13.12.2024|E1|Анна|9,50|2024-12-13 09:00:00.000|Судья|Юниоры. ",
                          "2|14.12.2024|D1D2|<null>|8,25|2024-12-14 10:00:00.000|<null>|. ",
                          "3|14.12.2024|E2|О'Нил||2024-12-14 11:00:00.000|Петров|<null>"}));
    // The working connection points at the new file: the next mark gets the next key.
    s.save(QStringLiteral("Анна"), QStringLiteral("9,00"), QDateTime(QDate(2024, 12, 15), QTime(8, 0)));
    QCOMPARE(Db(s.results()).rows("SELECT MAX(ID), COUNT(*) FROM RESTABLE"), QStringList{"4|4"});
}

void TestJournal::prepareBothNewerLayout() {
    Station s;
    makeResults(s.results(), {record("14.12.2024", "Анна", "9,50", "2024-12-14 10:30:00.000"),
                              record("14.12.2024", "Вера", "8,00", "2024-12-14 10:40:00.000")});
    // A template of a newer layout: one more column after the last.
    {
        Db templ(s.templ());
        QVERIFY(templ.exec("CREATE TABLE RESTABLE (ID INTEGER PRIMARY KEY AUTOINCREMENT, RESTABLE_DATE TEXT, "
                           "RESTABLE_JUDGE TEXT, RESTABLE_MEMBER TEXT, RESTABLE_BALL TEXT, RESTABLE_DATETIME "
                           "DATETIME, RESTABLE_JUDGENAME TEXT, RESTABLE_GROUP TEXT, RESTABLE_PANEL TEXT)"));
        QVERIFY(templ.exec("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_PANEL) VALUES ('x', 'y')"));
    }
    QCOMPARE(prepareResultsFile(s.env.folder.path()), Preparation::Migrated);
    QVERIFY(!QFile::exists(s.templ()));
    Db db(s.results());
    QCOMPARE(db.columns(), kCurrentColumns + ",RESTABLE_PANEL");
    QCOMPARE(db.rows("SELECT * FROM RESTABLE ORDER BY ID"),
             (QStringList{"1|14.12.2024|E1|Анна|9,50|2024-12-14 10:30:00.000|Судья|Группа. |<null>",
                          "2|14.12.2024|E1|Вера|8,00|2024-12-14 10:40:00.000|Судья|Группа. |<null>"}));
}

void TestJournal::prepareCarriesWhatWaits_data() {
    QTest::addColumn<QString>("templ");              // what the template holds beside RESTABLE
    QTest::addColumn<bool>("oldWaits");              // the old file has a table of what waits
    QTest::addColumn<QStringList>("carried");        // key|kind|given up|record|its athlete
    QTest::addColumn<QStringList>("offered");        // keys offered at the start, with their records
    QTest::addColumn<QStringList>("unacknowledged"); // athletes whose rows look so
    const QStringList carried{"3|mark|0|3|Галя", "5|mark|1|1|Анна", "8|message|0|<null>|<null>",
                              "9|mark|0|<null>|<null>"};
    const QStringList offered{"3:3", "8:-1", "9:-1"};
    const QStringList unacknowledged{"Анна", "Галя"};
    QTest::addRow("template without a table of what waits")
        << "" << true << carried << offered << unacknowledged;
    QTest::addRow("template with entries of its own")
        << "entries" << true << carried << offered << unacknowledged;
    QTest::addRow("template's table with a column more")
        << "wider" << true << carried << offered << unacknowledged;
    QTest::addRow("old file without a table of what waits, template with entries")
        << "entries" << false << QStringList() << QStringList() << QStringList();
}

void TestJournal::prepareCarriesWhatWaits() {
    QFETCH(QString, templ);
    QFETCH(bool, oldWaits);
    QFETCH(QStringList, carried);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, unacknowledged);
    Station s;
    // Records with keys that the migration renumbers: 7, 9, 12 become 1, 2, 3.
    makeResults(s.results(), {});
    {
        Db old(s.results());
        for (const auto &[key, athlete] : {std::pair{7, "Анна"}, std::pair{9, "Вера"}, std::pair{12, "Галя"}})
            QVERIFY(old.exec("INSERT INTO RESTABLE VALUES (?, '14.12.2024', 'E1', ?, '9,00', "
                             "'2024-12-14 10:00:00.000', 'Судья', 'Юниоры. ')",
                             {key, QString::fromUtf8(athlete)}));
    }
    // Oldest first: a mark waiting, one the judge gave up, a message, and a
    // mark whose record was deleted from the journal while it waited.
    if (oldWaits)
        addWaiting(s.results(),
                   {{3, "mark", "mark6|9,00|Судья|Галя|E1|", "Галя", "9,00", 12, 0},
                    {5, "mark", "mark6|9,00|Судья|Анна|E1|", "Анна", "9,00", 7, 1},
                    {8, "message", "msgСообщение от Судья E1:\r\rПерерыв", "", "Перерыв", QVariant(), 0},
                    {9, "mark", "mark6|9,00|Судья|Дина|E1|", "Дина", "9,00", 20, 0}});
    makeResults(s.templ(), {});
    if (templ == "entries") {
        addWaiting(s.templ(),
                   {{1, "mark", "mark6|1,00|Судья|Лишний|E1|", "Лишний", "1,00", 1, 0},
                    {3, "mark", "mark6|2,00|Судья|Лишний 2|E1|", "Лишний 2", "2,00", QVariant(), 1}});
    } else if (templ == "wider") {
        QVERIFY(Db(s.templ()).exec(
            "CREATE TABLE OUTBOX (OUTBOX_ID INTEGER PRIMARY KEY, OUTBOX_KIND TEXT NOT "
            "NULL, OUTBOX_MESSAGE TEXT "
            "NOT NULL, OUTBOX_MEMBER TEXT, OUTBOX_BALL TEXT, OUTBOX_RESTABLE INTEGER, "
            "OUTBOX_GIVENUP INTEGER NOT "
            "NULL DEFAULT 0, OUTBOX_SERVER TEXT, OUTBOX_FUTURE TEXT NOT NULL DEFAULT 'прежний')"));
    }

    QCOMPARE(prepareResultsFile(s.env.folder.path()), Preparation::Migrated);
    QVERIFY(!QFile::exists(s.templ()));
    QCOMPARE(Db(s.results()).rows("SELECT ID, RESTABLE_MEMBER FROM RESTABLE ORDER BY ID"),
             (QStringList{"1|Анна", "2|Вера", "3|Галя"}));

    // The journal offers what still waits, oldest first, and shows the marks
    // of the entries, given up or not, as never acknowledged.
    s.start();
    QStringList left;
    for (const OutboxEntry &entry : s.store->leftOverWaiting())
        left << QStringLiteral("%1:%2").arg(entry.key).arg(entry.record);
    QCOMPARE(left, offered);
    QStringList looks;
    for (int row = 0; row < s.rows(); ++row) {
        if (s.view()->model()->index(row, Member).data(Qt::ToolTipRole).isValid())
            looks << s.text(row, Member);
    }
    looks.sort();
    QCOMPARE(looks, unacknowledged);

    Db db(s.results());
    QCOMPARE(
        db.rows("SELECT OUTBOX_ID, OUTBOX_KIND, OUTBOX_GIVENUP, OUTBOX_RESTABLE, RESTABLE_MEMBER FROM OUTBOX "
                "LEFT JOIN RESTABLE ON ID = OUTBOX_RESTABLE ORDER BY OUTBOX_ID"),
        carried);
    if (oldWaits) {
        // Every value goes along as it was written.
        QCOMPARE(db.rows("SELECT OUTBOX_MESSAGE, OUTBOX_MEMBER, OUTBOX_BALL FROM OUTBOX WHERE OUTBOX_ID = 8"),
                 QStringList{"msgСообщение от Судья E1:\r\rПерерыв||Перерыв"});
    }
    if (templ == "wider")
        QCOMPARE(db.rows("SELECT DISTINCT OUTBOX_FUTURE FROM OUTBOX"), QStringList{"прежний"});
}

void TestJournal::prepareKeepsOldFileOnFailure_data() {
    QTest::addColumn<QString>("broken");
    QTest::addColumn<int>("expected");
    QTest::addRow("template is no database") << "template garbage" << int(Preparation::TemplateUnusable);
    QTest::addRow("template lacks RESTABLE")
        << "template without table" << int(Preparation::TemplateUnusable);
    QTest::addRow("template has fewer columns") << "template narrower" << int(Preparation::TemplateUnusable);
    QTest::addRow("old file holds records, but not in RESTABLE")
        << "old with other records" << int(Preparation::OldTableUnreadable);
    QTest::addRow("template's waiting table lacks a column of the old one")
        << "template waiting narrower" << int(Preparation::TemplateUnusable);
    QTest::addRow("template's waiting table needs a value the old entries lack")
        << "template waiting stricter" << int(Preparation::MigrationFailed);
}

void TestJournal::prepareKeepsOldFileOnFailure() {
    QFETCH(QString, broken);
    QFETCH(int, expected);
    Station s;
    QByteArray garbage(8192, 'x');
    garbage.prepend("not a database at all");

    if (broken == "old with other records") {
        Db other(s.results());
        other.exec("CREATE TABLE OTHER (A TEXT)");
        other.exec("INSERT INTO OTHER VALUES ('kept')");
    } else {
        makeResults(s.results(), {record("14.12.2024", "Анна", "9,50", "2024-12-14 10:30:00.000")});
    }
    if (broken == "template garbage") {
        writeBytes(s.templ(), garbage);
    } else if (broken == "template without table") {
        Db(s.templ()).exec("CREATE TABLE OTHER (A TEXT)");
    } else if (broken == "template narrower") {
        Db(s.templ()).exec("CREATE TABLE RESTABLE (ID INTEGER PRIMARY KEY, RESTABLE_DATE TEXT)");
    } else {
        makeResults(s.templ(), {});
    }
    if (broken.startsWith("template waiting")) {
        // The record went to the server and waits; the template's table of
        // what waits has room for less, or asks for more.
        addWaiting(s.results(), {{1, "mark", "mark6|9,50|Судья|Анна|E1|", "Анна", "9,50", 1, 0}});
        Db(s.templ()).exec(
            broken == "template waiting narrower"
                ? "CREATE TABLE OUTBOX (OUTBOX_ID INTEGER PRIMARY KEY, OUTBOX_KIND TEXT, "
                  "OUTBOX_MESSAGE TEXT, OUTBOX_MEMBER TEXT, OUTBOX_BALL TEXT, OUTBOX_RESTABLE INTEGER)"
                : "CREATE TABLE OUTBOX (OUTBOX_ID INTEGER PRIMARY KEY, OUTBOX_KIND TEXT, "
                  "OUTBOX_MESSAGE TEXT, OUTBOX_MEMBER TEXT, OUTBOX_BALL TEXT, OUTBOX_RESTABLE "
                  "INTEGER, OUTBOX_GIVENUP INTEGER, OUTBOX_SERVER TEXT, OUTBOX_FUTURE TEXT NOT NULL)");
    }
    const QByteArray oldBytes = fileBytes(s.results());
    const QByteArray templateBytes = fileBytes(s.templ());

    QCOMPARE(int(prepareResultsFile(s.env.folder.path())), expected);
    QCOMPARE(fileBytes(s.results()), oldBytes);
    QCOMPARE(fileBytes(s.templ()), templateBytes); // left for the next start
    QVERIFY(!QFile::exists(s.results() + ".migrating"));
    QVERIFY(!QFile::exists(s.results() + "-journal"));
}

// Bytes that are not a database, always the same for a test's run.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

// A results database with a valid header and records whose schema page
// (page 1, where the table's layout is kept) ends in junk: the engine reads
// the header, then finds the file malformed.
QByteArray malformedSchemaBytes() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("malformed.mdb"));
    makeResults(path, {record("14.12.2024", "Анна", "9,50", "2024-12-14 10:30:00.000")});
    QByteArray bytes = fileBytes(path);
    const qsizetype pageSize = (static_cast<uchar>(bytes.at(16)) << 8) | static_cast<uchar>(bytes.at(17));
    for (qsizetype i = pageSize - 200; i < pageSize; ++i)
        bytes[i] = '\xAB';
    return bytes;
}

void TestJournal::damagedResultsKeptAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<bool>("withJournal"); // a rollback journal lies beside it
    const QByteArray random = randomBytes(20 * 1024, 20);
    QTest::addRow("random bytes beside the template") << random << true << false;
    QTest::addRow("random bytes alone") << random << false << false;
    QTest::addRow("a text file") << QByteArray("Иванова 9,50\n").repeated(200) << true << false;
    QTest::addRow("database header, damaged pages")
        << (QByteArray("SQLite format 3", 16) + randomBytes(8192, 7)) << true << false;
    QTest::addRow("with its rollback journal") << random << true << true;
    QTest::addRow("database header, malformed schema page") << malformedSchemaBytes() << true << false;
    QTest::addRow("malformed schema page, no template") << malformedSchemaBytes() << false << false;
}

void TestJournal::malformedSchemaIsCorruptToTheEngine() {
    // The fixture is what it claims: a database by its header, "malformed"
    // (code 11) as soon as the engine reads its schema.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("malformed.mdb"));
    const QByteArray bytes = malformedSchemaBytes();
    QVERIFY(bytes.startsWith(QByteArray("SQLite format 3", 16)));
    writeBytes(path, bytes);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("malformed"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(!query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")));
        QCOMPARE(query.lastError().nativeErrorCode(), QStringLiteral("11"));
        QVERIFY2(query.lastError().databaseText().contains(QStringLiteral("malformed")),
                 qPrintable(query.lastError().databaseText()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("malformed"));
}

void TestJournal::damagedResultsKeptAside() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, withTemplate);
    QFETCH(bool, withJournal);
    Station s;
    writeBytes(s.results(), bytes);
    const QByteArray journalBytes = randomBytes(1024, 3);
    if (withJournal)
        writeBytes(s.results() + "-journal", journalBytes);
    if (withTemplate)
        makeResults(s.templ(), {});
    const QByteArray templateBytes = fileBytes(s.templ());

    // The judge is told once, at start, where the file was kept.
    const QString kept = s.results() + QStringLiteral(".damaged-2024-12-14T10-30-00");
    s.env.boxes.expectWarning(
        QStringLiteral("Файл журнала оценок ") + QDir::toNativeSeparators(s.results()) +
        QStringLiteral(" повреждён: это не база данных.\rОн сохранён без изменений под "
                       "именем\r") +
        QDir::toNativeSeparators(kept) +
        QStringLiteral("\rВместо него создан новый журнал, оценки сохраняются в него."));
    s.start();
    QVERIFY(s.env.boxes.allShown());
    QCOMPARE(s.env.boxes.shown().size(), 1);

    // Nothing is lost: the damaged file, and its journal, are kept byte for byte.
    QCOMPARE(fileBytes(kept), bytes);
    QCOMPARE(QFileInfo::exists(kept + "-journal"), withJournal);
    if (withJournal)
        QCOMPARE(fileBytes(kept + "-journal"), journalBytes);
    QVERIFY(!QFile::exists(s.results() + "-journal"));
    if (withTemplate) {
        QVERIFY(!QFile::exists(s.templ()));
        QCOMPARE(fileBytes(s.results()), templateBytes);
    }
    // The fresh journal stores marks from the first one on.
    s.save(QStringLiteral("Анна"), QStringLiteral("9,50"), QDateTime(QDate(2024, 12, 14), QTime(10, 31)));
    QCOMPARE(s.column(2), QStringList{QStringLiteral("Анна")});

    // The next start finds a database and says nothing.
    Station again;
    QVERIFY(QFile::copy(s.results(), again.results()));
    again.start();
    QVERIFY(again.env.boxes.shown().isEmpty());
    QCOMPARE(again.column(2), QStringList{QStringLiteral("Анна")});
}

void TestJournal::damagedNameAlreadyTaken() {
    Station s;
    const QString stamped = s.results() + QStringLiteral(".damaged-2024-12-14T10-30-00");
    writeBytes(stamped, "kept at an earlier start");
    writeBytes(stamped + "-2-journal", "a journal kept at an earlier start");
    const QByteArray random = randomBytes(4096, 5);
    writeBytes(s.results(), random);
    std::optional<DamagedResults> damaged;
    QCOMPARE(prepareResultsFile(s.env.folder.path(), s.env.clock.now(), &damaged), Preparation::Created);
    QVERIFY(damaged);
    QCOMPARE(damaged->keptAs, stamped + "-3");
    QCOMPARE(fileBytes(stamped + "-3"), random);
    QCOMPARE(fileBytes(stamped), QByteArray("kept at an earlier start"));
}

void TestJournal::lockedResultsStay() {
    // A database another program holds locked is not damaged: it stays where it is.
    Station s;
    makeResults(s.results(), {record("14.12.2024", "Анна", "9,50", "2024-12-14 10:30:00.000")});
    const QByteArray before = fileBytes(s.results());
    Db holder(s.results());
    QVERIFY(holder.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    std::optional<DamagedResults> damaged;
    QCOMPARE(prepareResultsFile(s.env.folder.path(), s.env.clock.now(), &damaged), Preparation::NothingToDo);
    QVERIFY(!damaged);
    QVERIFY(holder.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(fileBytes(s.results()), before);
    QCOMPARE(QDir(s.env.folder.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files), QStringList());
}

void TestJournal::damagedResultsThatCannotMove() {
    if (::geteuid() == 0)
        QSKIP("root may rename in a folder without write access; run as a user to check this case");
    Station s;
    const QByteArray random = randomBytes(4096, 9);
    writeBytes(s.results(), random);
    const QString folder = s.env.folder.path();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    s.env.boxes.expectWarning();
    s.page->CheckBases();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(s.env.boxes.allShown());
    QVERIFY2(s.env.boxes.lastText().contains(QStringLiteral("не будут сохраняться")),
             qPrintable(s.env.boxes.lastText()));
    QCOMPARE(fileBytes(s.results()), random);
}

void TestJournal::prepareReplacesResultsWithoutRecords_data() {
    QTest::addColumn<QString>("results");
    QTest::addRow("zero length") << "empty file";
    QTest::addRow("database without tables") << "no tables";
    QTest::addRow("another table, empty") << "other table";
}

void TestJournal::prepareReplacesResultsWithoutRecords() {
    QFETCH(QString, results);
    Station s;
    if (results == "empty file") {
        writeBytes(s.results(), QByteArray());
    } else {
        Db db(s.results());
        db.exec("CREATE TABLE OTHER (A TEXT)");
        if (results == "no tables")
            db.exec("DROP TABLE OTHER");
    }
    makeResults(s.templ(), {});
    const QByteArray templateBytes = fileBytes(s.templ());
    QCOMPARE(prepareResultsFile(s.env.folder.path()), Preparation::TemplateTaken);
    QVERIFY(!QFile::exists(s.templ()));
    QCOMPARE(fileBytes(s.results()), templateBytes);
    // The journal works from the first mark on.
    s.start();
    s.save(QStringLiteral("Анна"), QStringLiteral("9,50"), QDateTime(QDate(2024, 12, 14), QTime(10, 30)));
    QCOMPARE(s.column(2), QStringList{QStringLiteral("Анна")});
}

void TestJournal::preparedResultsAreWritable_data() {
    QTest::addColumn<bool>("results"); // a results database is there before the start
    QTest::addColumn<bool>("templ");   // a template is there before the start
    QTest::addColumn<int>("outcome");
    QTest::addRow("read-only template alone") << false << true << int(Preparation::TemplateTaken);
    QTest::addRow("read-only results alone") << true << false << int(Preparation::NothingToDo);
    QTest::addRow("read-only results and template") << true << true << int(Preparation::Migrated);
}

void TestJournal::preparedResultsAreWritable() {
    QFETCH(bool, results);
    QFETCH(bool, templ);
    QFETCH(int, outcome);
    Station s;
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    for (const auto &[there, path] : {std::pair{results, s.results()}, std::pair{templ, s.templ()}}) {
        if (!there)
            continue;
        makeResults(path, {record("13.12.2024", "Вера", "8,00", "2024-12-13 09:00:00.000")});
        QVERIFY(QFile::setPermissions(path, readOnly));
    }
    QCOMPARE(int(prepareResultsFile(s.env.folder.path())), outcome);
    QVERIFY(QFile::permissions(s.results()) & QFileDevice::WriteOwner);
    // Every later mark is stored.
    s.start();
    s.save(QStringLiteral("Анна"), QStringLiteral("9,50"), QDateTime(QDate(2024, 12, 14), QTime(10, 30)));
    s.save(QStringLiteral("Галя"), QStringLiteral("9,00"), QDateTime(QDate(2024, 12, 14), QTime(10, 40)));
    QCOMPARE(Db(s.results()).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"3"});
}

void TestJournal::buildLaysOutTemplate() {
    // The build lays out the template next to the program from the one layout.
    const QString built = QStringLiteral(VELMORA_PROGRAM_DIR "/tmpVelmoraDB.mdb");
    if (!QFile::exists(built))
        QSKIP("the template is laid out by the full build");
    TestEnvironment env;
    QVERIFY(QFile::copy(built, env.path(kTemplateFileName)));
    Db db(env.path(kTemplateFileName));
    QCOMPARE(db.columns(), kCurrentColumns);
    QCOMPARE(db.rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"0"});
}

// ---------------------------------------------------------------- storing

// What has not reached the server is kept beside the marks: a table of its
// own, read back by the next run; its mark is shown as not acknowledged until
// released, also after a restart; what the judge gave up stays shown so.
void TestJournal::waitingMarkIsKeptAndShownUntilReleased() {
    QString folder;
    qint64 markKey = -1;
    qint64 givenUpKey = -1;
    {
        Station s;
        s.env.folder.setAutoRemove(false);
        folder = s.env.folder.path();
        s.start();
        s.save(QStringLiteral("Иванова Анна"), QStringLiteral("9,50"),
               QDateTime(QDate(2024, 12, 14), QTime(10, 0)));
        const KeptMark kept = s.store->SaveResults(
            sentMark(QStringLiteral("E1"), QStringLiteral("Волкова Дарья"), QStringLiteral("8,75"),
                     QStringLiteral("Судья"), QStringLiteral("Юниоры. "),
                     QDateTime(QDate(2024, 12, 14), QTime(10, 1))),
            {-1, true, QStringLiteral("mark6|8,75|Судья|Волкова Дарья|E1|"), QStringLiteral("Волкова Дарья"),
             QStringLiteral("8,75")});
        QVERIFY(kept.failure.isEmpty());
        QVERIFY(kept.record > 0);
        markKey = kept.key;
        QCOMPARE(Db(s.results()).rows("SELECT OUTBOX_RESTABLE FROM OUTBOX"),
                 QStringList{QString::number(kept.record)});
        givenUpKey = s.store->keepWaiting({-1, false, QStringLiteral("msgСообщение от Судья E1:\r\rПерерыв"),
                                           QString(), QStringLiteral("Перерыв")});
        // Newest first: the waiting mark is the first row, and only it looks so.
        const QModelIndex waiting = s.view()->model()->index(0, Member);
        const QModelIndex sent = s.view()->model()->index(1, Member);
        QCOMPARE(waiting.data().toString(), QStringLiteral("Волкова Дарья"));
        QCOMPARE(waiting.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Сервер не подтвердил получение этой оценки"));
        QVERIFY(waiting.data(Qt::BackgroundRole).isValid());
        QVERIFY(!sent.data(Qt::ToolTipRole).isValid());
        QVERIFY(!sent.data(Qt::BackgroundRole).isValid());
        // The marks' table is as earlier versions know it.
        QCOMPARE(Db(s.results()).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"2"});
    }
    {
        // The next run reads back what waits, oldest first, and shows the mark as waiting.
        Station s;
        s.env.services.programFolder = folder;
        s.remake();
        s.start();
        const QList<OutboxEntry> left = s.store->leftOverWaiting();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0).key, markKey);
        QVERIFY(left.at(0).mark);
        QCOMPARE(left.at(0).athlete, QStringLiteral("Волкова Дарья"));
        QCOMPARE(left.at(0).markText, QStringLiteral("8,75"));
        QCOMPARE(left.at(1).message, QStringLiteral("msgСообщение от Судья E1:\r\rПерерыв"));
        QVERIFY(s.view()->model()->index(0, Member).data(Qt::ToolTipRole).isValid());
        // The judge gives the message up; the server acknowledges the mark.
        s.store->giveUpWaiting(givenUpKey);
        s.store->releaseWaiting(markKey);
        QVERIFY(!s.view()->model()->index(0, Member).data(Qt::ToolTipRole).isValid());
        QVERIFY(s.store->leftOverWaiting().isEmpty());
    }
    QDir(folder).removeRecursively();
}

// A waiting table the previous version made has no server column: it gains
// one, its entries keep everything else and have a server not known.
void TestJournal::waitingTableOfTheLastVersionGainsTheServer() {
    Station s;
    s.start();
    {
        Db db(s.results());
        QVERIFY(db.exec(
            QStringLiteral("CREATE TABLE OUTBOX (OUTBOX_ID INTEGER PRIMARY KEY, OUTBOX_KIND TEXT NOT NULL, "
                           "OUTBOX_MESSAGE TEXT NOT NULL, OUTBOX_MEMBER TEXT, OUTBOX_BALL TEXT, "
                           "OUTBOX_RESTABLE INTEGER, OUTBOX_GIVENUP INTEGER NOT NULL DEFAULT 0)")));
        QVERIFY(db.exec(
            QStringLiteral("INSERT INTO OUTBOX (OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, OUTBOX_BALL) "
                           "VALUES ('mark', 'mark6|9,50||Анна|E1|', 'Анна', '9,50')")));
    }
    s.store->openResults();
    QList<OutboxEntry> left = s.store->leftOverWaiting();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0).athlete, QStringLiteral("Анна"));
    QVERIFY(left.at(0).server.isEmpty());
    OutboxEntry entry{-1, false, QStringLiteral("msgСообщение от  E1:\r\rx"), {}, QStringLiteral("x")};
    entry.server = QStringLiteral("10.0.0.5");
    s.store->keepWaiting(entry);
    left = s.store->leftOverWaiting();
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(1).server, QStringLiteral("10.0.0.5"));
}

// The mark's record and its waiting entry are written together or not at
// all; where the waiting entry cannot be written, the record is still stored
// and the failure is said; where neither can, nothing half written is left.
void TestJournal::markAndWaitingEntryAreOneStep_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("recordStored");
    QTest::addColumn<bool>("entryKept");
    QTest::addColumn<QString>("failure");
    QTest::addRow("nothing damaged") << QString() << true << true << QString();
    QTest::addRow("a column the program does not know, NOT NULL")
        << QStringLiteral("DROP TABLE OUTBOX|"
                          "CREATE TABLE OUTBOX (OUTBOX_ID INTEGER PRIMARY KEY, OUTBOX_KIND TEXT NOT NULL, "
                          "OUTBOX_MESSAGE TEXT NOT NULL, OUTBOX_MEMBER TEXT, OUTBOX_BALL TEXT, "
                          "OUTBOX_RESTABLE INTEGER, OUTBOX_GIVENUP INTEGER NOT NULL DEFAULT 0, "
                          "OUTBOX_NEW TEXT NOT NULL)")
        << true << false << QStringLiteral("NOT NULL constraint failed");
    QTest::addRow("the waiting table is a view")
        << QStringLiteral("DROP TABLE OUTBOX|"
                          "CREATE VIEW OUTBOX AS SELECT 1 AS OUTBOX_ID")
        << true << false << QStringLiteral("не удалось сохранить неотправленное");
    QTest::addRow("the marks' table refuses")
        << QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RESTABLE BEGIN "
                          "SELECT RAISE(ABORT, 'locked by the test'); END")
        << false << false << QStringLiteral("locked by the test");
}

void TestJournal::markAndWaitingEntryAreOneStep() {
    QFETCH(QString, damage);
    QFETCH(bool, recordStored);
    QFETCH(bool, entryKept);
    QFETCH(QString, failure);
    Station s;
    s.start();
    // The waiting table exists as the program makes it, then is damaged.
    s.store->leftOverWaiting();
    {
        Db db(s.results());
        for (const QString &statement : damage.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            QVERIFY(db.exec(statement));
    }
    s.store->openResults();
    const KeptMark kept = s.store->SaveResults(
        sentMark(QStringLiteral("E1"), QStringLiteral("Волкова Дарья"), QStringLiteral("8,75"),
                 QStringLiteral("Судья"), QStringLiteral("Юниоры. "),
                 QDateTime(QDate(2024, 12, 14), QTime(10, 1))),
        {-1, true, QStringLiteral("mark6|8,75|Судья|Волкова Дарья|E1|"), QStringLiteral("Волкова Дарья"),
         QStringLiteral("8,75")});
    QCOMPARE(kept.record > 0, recordStored);
    QCOMPARE(kept.key > 0, entryKept);
    QCOMPARE(kept.failure.isEmpty(), failure.isEmpty());
    QVERIFY2(kept.failure.startsWith(QStringLiteral("Ошибка ")) || failure.isEmpty(),
             qPrintable(kept.failure));
    QVERIFY2(kept.failure.contains(failure), qPrintable(kept.failure));
    Db db(s.results());
    QCOMPARE(db.rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{recordStored ? "1" : "0"});
    if (!damage.contains(QStringLiteral("VIEW")))
        QCOMPARE(db.rows("SELECT COUNT(*) FROM OUTBOX"), QStringList{entryKept ? "1" : "0"});
    // The view lists what is stored, shown as not acknowledged only while its entry waits.
    QCOMPARE(s.rows(), recordStored ? 1 : 0);
    if (recordStored)
        QCOMPARE(s.view()->model()->index(0, Member).data(Qt::ToolTipRole).isValid(), entryKept);
}

void TestJournal::saveStoresWhatWasSent() {
    Station s;
    s.start();
    // A request with an empty group leaves ". " in the group line.
    s.store->SaveResults(sentMark(QStringLiteral("D1D2"), QStringLiteral("Иванова Анна"),
                                  QStringLiteral("9,50"), QStringLiteral("Петров П.П."), QStringLiteral(". "),
                                  QDateTime(QDate(2024, 12, 14), QTime(10, 30, 5, 250))));

    QCOMPARE(Db(s.results()).rows("SELECT * FROM RESTABLE"),
             QStringList{"1|14.12.2024|D1D2|Иванова Анна|9,50|2024-12-14 10:30:05.250|Петров П.П.|. "});
    // The filter lists are rebuilt on "Все" and the view shows the new mark.
    QCOMPARE(s.lists[0]->currentIndex(), 0);
    QCOMPARE(s.lists[1]->currentIndex(), 0);
    QCOMPARE(s.items(s.lists[0]), (QStringList{"Все", "14.12.2024"}));
    QCOMPARE(s.items(s.lists[1]), (QStringList{"Все", "Иванова Анна"}));
    QCOMPARE(s.column(3), QStringList{"9.50"});

    // The next mark shows at the top.
    s.save(QStringLiteral("Сидорова Вера"), QStringLiteral("8,75"),
           QDateTime(QDate(2024, 12, 14), QTime(10, 31)));
    QCOMPARE(s.column(2), (QStringList{"Сидорова Вера", "Иванова Анна"}));
}

void TestJournal::saveStoresEmptyTextsAsText() {
    Station s;
    s.start();
    // The normalisation emptied the mark; nothing else was known either.
    s.store->SaveResults(sentMark({}, {}, {}, {}, {}, s.env.clock.current));
    QCOMPARE(Db(s.results())
                 .rows("SELECT RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, RESTABLE_JUDGENAME, "
                       "RESTABLE_GROUP FROM RESTABLE"),
             QStringList{"||||"});
}

void TestJournal::saveFailureIsReportedAndLosesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addRow("results database gone") << "gone";
    QTest::addRow("table missing") << "table";
}

void TestJournal::saveFailureIsReportedAndLosesNothing() {
    QFETCH(QString, fault);
    Station s;
    makeResults(s.results(), {record("13.12.2024", "Анна", "9,50", "2024-12-13 10:30:00.000")});
    if (fault == "gone") {
        // The working connection cannot reach a file that is not there; it is not created.
        QVERIFY(QFile::rename(s.results(), s.env.path("kept.mdb")));
        s.remake();
        s.store->openResults();
    } else {
        s.start();
        Db(s.results()).exec("ALTER TABLE RESTABLE RENAME TO KEPT");
    }
    const QStringList before = s.column(2);
    try {
        s.save(QStringLiteral("Вера"), QStringLiteral("8,00"), QDateTime(QDate(2024, 12, 14), QTime(9, 0)));
        QFAIL("storing must fail");
    } catch (const AppError &error) {
        QVERIFY(error.number() != 0);
        QVERIFY2(error.description().startsWith(QStringLiteral("не удалось")),
                 qPrintable(error.description()));
    }
    QCOMPARE(s.column(2), before); // the view is not refreshed
    if (fault == "gone") {
        QVERIFY(!QFile::exists(s.results()));
        QCOMPARE(Db(s.env.path("kept.mdb")).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"1"});
    } else {
        QCOMPARE(Db(s.results()).rows("SELECT RESTABLE_MEMBER FROM KEPT"), QStringList{"Анна"});
    }
}

// ---------------------------------------------------------------- filters and view

void TestJournal::emptyTable() {
    Station s;
    s.start();
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (QComboBox *combo : s.lists) {
        QCOMPARE(s.items(combo), QStringList{"Все"});
        QCOMPARE(combo->currentIndex(), -1);
    }
    QCOMPARE(s.rows(), 0);
}

void TestJournal::dateListIsNewestFirstInTimeOrder() {
    Station s;
    s.start();
    // As text, "31.12.2024" sorts after "02.01.2025"; in time it comes before.
    s.save("Анна", "9,00", QDateTime(QDate(2024, 12, 31), QTime(10, 0)));
    s.save("Вера", "9,10", QDateTime(QDate(2025, 1, 2), QTime(9, 0)));
    s.save("Анна", "9,20", QDateTime(QDate(2024, 12, 5), QTime(18, 0)));
    s.save("Галя", "9,30", QDateTime(QDate(2025, 1, 10), QTime(8, 0)));
    QCOMPARE(s.items(s.lists[0]),
             (QStringList{"Все", "10.01.2025", "02.01.2025", "31.12.2024", "05.12.2024"}));
    QCOMPARE(s.items(s.lists[1]), (QStringList{"Все", "Анна", "Вера", "Галя"}));
}

void TestJournal::viewRowTexts() {
    Station s;
    makeResults(s.results(), {record("14.12.2024", "Анна", "9,5", "2024-12-14 10:30:05.000"),
                              record("15.12.2024", "Вера", "10,00", "2024-12-15 00:00:00.000")});
    s.start();
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(s.rows(), 2);
    QStringList first;
    QStringList second;
    for (int c = 0; c < 9; ++c) {
        first << s.text(0, c);
        second << s.text(1, c);
    }
    // Newest first; midnight shows the date alone.
    QCOMPARE(first, (QStringList{"15.12.2024", "E1", "Вера", "10.00", "Судья", "Группа. ", "15.12.2024", "2",
                                 "45641,00000000"}));
    QCOMPARE(second, (QStringList{"14.12.2024", "E1", "Анна", "9.50", "Судья", "Группа. ",
                                  "14.12.2024 10:30:05", "1", "45640,43755787"}));
    // What a reader of the model sees.
    QCOMPARE(s.view()->model()->index(1, 3).data(Qt::DisplayRole).toString(), QStringLiteral("9.50"));
    QCOMPARE(s.view()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Оценка"));
}

void TestJournal::filters_data() {
    QTest::addColumn<QString>("date");    // empty: "Все"
    QTest::addColumn<QString>("athlete"); // empty: "Все"
    QTest::addColumn<QStringList>("marks");
    QTest::addRow("all") << ""
                         << "" << QStringList{"5.00", "4.00", "3.00", "2.00", "1.00", "6.00"};
    QTest::addRow("date") << "14.12.2024"
                          << "" << QStringList{"3.00", "2.00", "1.00"};
    QTest::addRow("apostrophe") << ""
                                << "О'Нил" << QStringList{"2.00"};
    QTest::addRow("quotes") << ""
                            << "Команда \"Звезда\"" << QStringList{"4.00", "3.00"};
    QTest::addRow("date and athlete") << "15.12.2024"
                                      << "Команда \"Звезда\"" << QStringList{"4.00"};
    QTest::addRow("injection stays text") << ""
                                          << "x' OR '1'='1" << QStringList{"5.00"};
    QTest::addRow("wildcards stay text") << ""
                                         << "100%_" << QStringList{"6.00"};
}

void TestJournal::filters() {
    QFETCH(QString, date);
    QFETCH(QString, athlete);
    QFETCH(QStringList, marks);
    Station s;
    s.start();
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    s.save("Анна", "1,00", QDateTime(QDate(2024, 12, 14), QTime(9, 0)));
    s.save("О'Нил", "2,00", QDateTime(QDate(2024, 12, 14), QTime(10, 0)));
    s.save("Команда \"Звезда\"", "3,00", QDateTime(QDate(2024, 12, 14), QTime(11, 0)));
    s.save("Команда \"Звезда\"", "4,00", QDateTime(QDate(2024, 12, 15), QTime(9, 0)));
    s.save("x' OR '1'='1", "5,00", QDateTime(QDate(2024, 12, 15), QTime(10, 0)));
    s.save("100%_", "6,00", QDateTime(QDate(2024, 12, 13), QTime(10, 0)));

    // The judge's choices raise the lists' click handling.
    const int dateIndex = date.isEmpty() ? 0 : s.lists[0]->findText(date);
    const int athleteIndex = athlete.isEmpty() ? 0 : s.lists[1]->findText(athlete);
    QVERIFY(dateIndex >= 0 && athleteIndex >= 0);
    s.choose(s.lists[0], dateIndex);
    s.choose(s.lists[1], athleteIndex);
    QCOMPARE(s.column(3), marks);
    QCOMPARE(Db(s.results()).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"6"});
}

void TestJournal::emptyMarkNeverShowsButStaysInFilters() {
    Station s;
    makeResults(s.results(),
                {record("14.12.2024", "Анна", "9,00", "2024-12-14 09:00:00.000"),
                 record("13.12.2024", "Пустая", "", "2024-12-13 09:00:00.000"),
                 {"12.12.2024", "E1", "Нулевая", QVariant(), "2024-12-12 09:00:00.000", "С", "Г"}});
    s.start();
    QCOMPARE(s.column(2), QStringList{"Анна"});
    QCOMPARE(s.items(s.lists[0]), (QStringList{"Все", "14.12.2024", "13.12.2024", "12.12.2024"}));
    QCOMPARE(s.items(s.lists[1]), (QStringList{"Все", "Анна", "Нулевая", "Пустая"}));
    // Choosing that athlete lists nothing.
    s.choose(s.lists[1], 3);
    QCOMPARE(s.rows(), 0);
    // "Очистить таблицу" on all rows leaves the hidden records in the file.
    s.choose(s.lists[1], 0);
    s.env.boxes.expectQuestion(true, QStringLiteral("Удалить все записи из таблицы?"));
    s.deleteAll.trigger();
    s.env.boxes.settle(); // the judge answers
    QCOMPARE(s.rows(), 0);
    QCOMPARE(Db(s.results()).rows("SELECT RESTABLE_MEMBER FROM RESTABLE ORDER BY ID"),
             (QStringList{"Пустая", "Нулевая"}));
    // The lists keep the deleted record's date and athlete until they are rebuilt.
    QVERIFY(s.items(s.lists[1]).contains(QStringLiteral("Анна")));
    QVERIFY(s.env.boxes.allShown());
}

void TestJournal::filterClickDuringStartDoesNotRefill() {
    Station s;
    makeResults(s.results(), {record("14.12.2024", "Анна", "9,00", "2024-12-14 09:00:00.000"),
                              record("14.12.2024", "Вера", "8,00", "2024-12-14 10:00:00.000")});
    s.page->CheckBases();
    s.store->openResults();
    s.store->setFillingAtStart(true);
    s.store->FillDates();
    // The records were read along with the lists; a choice made while the
    // start sequence fills refills nothing.
    QCOMPARE(s.rows(), 2);
    s.choose(s.lists[1], 1);
    QCOMPARE(s.rows(), 2);
    // The start sequence's own refill follows the lists.
    s.store->FillTable();
    s.store->setFillingAtStart(false);
    QCOMPARE(s.column(Member), QStringList{"Анна"});
}

// ---------------------------------------------------------------- sorting

void TestJournal::columnsOfTheView() {
    Station s;
    struct Column {
        QString title;
        int widthTw;
        Qt::Alignment align;
    };
    const Column columns[] = {{QStringLiteral("Дата"), 1100, Qt::AlignLeft},
                              {QStringLiteral("РМ Судьи"), 1000, Qt::AlignHCenter},
                              {QStringLiteral("Спортсмен"), 3100, Qt::AlignLeft},
                              {QStringLiteral("Оценка"), 1000, Qt::AlignHCenter},
                              {QStringLiteral("Имя судьи"), 2500, Qt::AlignLeft},
                              {QStringLiteral("Группа"), 2500, Qt::AlignLeft},
                              {QStringLiteral("Отправлено"), 2000, Qt::AlignLeft},
                              {QStringLiteral("ID"), 0, Qt::AlignLeft},
                              {QStringLiteral("SortKey"), 0, Qt::AlignLeft}};
    const QAbstractItemModel *header = s.view()->model();
    QCOMPARE(header->columnCount(), 9);
    for (int c = 0; c < 9; ++c) {
        const Column &col = columns[c];
        QCOMPARE(header->headerData(c, Qt::Horizontal).toString(), col.title);
        QCOMPARE(s.view()->columnWidth(c), twipsToPixels(col.widthTw));
        const auto align =
            Qt::Alignment(header->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
            Qt::AlignHorizontal_Mask;
        QCOMPARE(align, col.align);
    }
}

// A season of records: a mark every ten minutes, some without a mark, two
// days apart from the others in time and athletes of several names.
QList<Record> season(int count) {
    QList<Record> records;
    const QDateTime base(QDate(2024, 12, 1), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        const QDateTime moment = base.addSecs(qint64(i) * 3600 * 5);
        const QString mark = i % 17 == 5 ? QString() : QStringLiteral("%1,%2").arg(5 + i % 5).arg(i % 100);
        records << record(moment.date().toString(QStringLiteral("dd.MM.yyyy")),
                          QStringLiteral("Спортсмен %1").arg(i % 13), mark,
                          moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    return records;
}

// Everything the page shows: both lists with their choices, and every row.
QStringList pageDump(const Station &s) {
    QStringList dump;
    for (QComboBox *list : s.lists)
        dump << s.items(list).join(QLatin1Char(',')) + QStringLiteral(" @%1").arg(list->currentIndex());
    for (int row = 0; row < s.rows(); ++row) {
        QStringList texts;
        for (int c = 0; c < ColumnCount; ++c)
            texts << s.text(row, c);
        dump << texts.join(QLatin1Char('|'));
    }
    return dump;
}

void TestJournal::readInSlicesBesideTheEventLoop() {
    // Read at once: the page as it must look.
    Station whole;
    makeResults(whole.results(), season(300));
    whole.start();
    QCOMPARE(whole.rows(), 300 - 18);
    const QStringList expected = pageDump(whole);

    // Read in the smallest slices: the newest records show at once.
    Station s;
    makeResults(s.results(), season(300));
    s.store->setSliceTime(std::chrono::nanoseconds(0));
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy done(s.store.get(), &JournalStore::everythingRead);
    s.startReading();
    QVERIFY(s.store->reading());
    QVERIFY(s.rows() > 0 && s.rows() < 100);
    QCOMPARE(s.column(Id).first(), QStringLiteral("300"));
    QCOMPARE(s.lists[0]->currentIndex(), 0);
    QCOMPARE(done.size(), 0);
    // Each slice is one timeout of the event loop; the rows shown stay as
    // they are until the last slice lists the rest below them.
    int slices = 0;
    QList<int> rowCounts{s.rows()};
    while (s.store->reading()) {
        QCOMPARE(s.text(0, Id), QStringLiteral("300"));
        QVERIFY(s.env.timers.fire());
        if (s.rows() != rowCounts.last())
            rowCounts << s.rows();
        ++slices;
    }
    QCOMPARE(rowCounts.size(), 2);
    QCOMPARE(rowCounts.last(), 300 - 18);
    QVERIFY2(slices >= 3, qPrintable(QString::number(slices)));
    QCOMPARE(done.size(), 1);
    QCOMPARE(pageDump(s), expected);
}

void TestJournal::changesDuringTheRead_data() {
    QTest::addColumn<QString>("change");
    QTest::addRow("a mark stored") << "store";
    QTest::addRow("an athlete chosen") << "filter";
    QTest::addRow("the listed rows cleared") << "clear";
    QTest::addRow("a header clicked") << "sort";
}

void TestJournal::changesDuringTheRead() {
    QFETCH(QString, change);
    // The same change, once after the whole read and once in its middle,
    // leaves the same page.
    QStringList dumps;
    for (const bool middle : {false, true}) {
        Station s;
        makeResults(s.results(), season(300));
        s.store->setSliceTime(std::chrono::nanoseconds(0));
        QAbstractItemModelTester tester(s.view()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        s.startReading();
        if (!middle)
            s.readToTheEnd();
        QCOMPARE(s.store->reading(), middle);
        if (change == "store") {
            s.save(QStringLiteral("Новая"), QStringLiteral("9,90"),
                   QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
        } else if (change == "filter") {
            // "Спортсмен 3" is among the newest records, so the first slice lists it.
            const int row =
                static_cast<int>(s.store->filters().athletes().entries().indexOf("Спортсмен 3")) + 1;
            QVERIFY(row > 0);
            s.choose(s.lists[1], row);
        } else if (change == "clear") {
            s.choose(s.lists[1], 1);
            s.env.boxes.expectQuestion(true, QStringLiteral("Удалить все записи из таблицы?"));
            s.deleteAll.trigger();
            s.env.boxes.settle(); // the judge answers
            QVERIFY(s.env.boxes.allShown());
            s.choose(s.lists[1], 0);
        } else {
            emit s.view()->header()->sectionClicked(Member);
        }
        s.readToTheEnd();
        dumps << pageDump(s).join(QLatin1Char('\n'));
    }
    if (change == "clear") {
        // Only the rows listed when the judge cleared them are gone: in the
        // middle of the read, older records of that athlete were still to come.
        QVERIFY(dumps.at(1).size() > dumps.at(0).size());
        return;
    }
    QCOMPARE(dumps.at(1), dumps.at(0));
}

void TestJournal::fileChangedElsewhereIsReadAfresh() {
    Station s;
    makeResults(s.results(), {record("14.12.2024", "Анна", "9,50", "2024-12-14 10:30:00.000")});
    s.start();
    // Another program adds a record: the next refill reads the file again.
    Db(s.results())
        .exec(QStringLiteral(
            "INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_MEMBER, RESTABLE_BALL, "
            "RESTABLE_DATETIME) VALUES ('15.12.2024', 'Вера', '8,00', '2024-12-15 09:00:00.000')"));
    s.choose(s.lists[1], 0);
    QCOMPARE(s.column(Member), (QStringList{"Вера", "Анна"}));
    QVERIFY(s.env.boxes.shown().isEmpty());
}

// The store on its own, no widget anywhere: the choice made in the lists is
// held there alone, and the page, when there is one, only shows it.
void TestJournal::storeWithoutAPage() {
    TestEnvironment env;
    makeResults(env.path(kResultsFileName),
                {record("14.12.2024", "Анна", "9,00", "2024-12-14 09:00:00.000"),
                 record("13.12.2024", "Вера", "8,00", "2024-12-13 10:00:00.000")});
    JournalStore store({}, env.clock, env.timers, env.services.programFolder);
    QSignalSpy shown(&store, &JournalStore::choiceShown);
    QVERIFY(!store.prepareResults());
    store.openResults();
    store.FillDates();
    QCOMPARE(store.choice(), (JournalChoice{0, 0}));
    QCOMPARE(store.model().rowCount(), 2);
    // "13.12.2024" and "Вера": the rows they let through.
    store.choose({2, 2});
    QCOMPARE(store.model().rowCount(), 1);
    QCOMPARE(store.model().text(0, Member), QStringLiteral("Вера"));
    // Another choice that lets nothing through.
    store.choose({1, 2});
    QCOMPARE(store.model().rowCount(), 0);
    // A stored mark: every record listed, "Все" chosen in both lists.
    shown.clear();
    store.SaveResults(
        sentMark("E1", "Галя", "7,00", "Судья", "Юниоры. ", QDateTime(QDate(2024, 12, 15), QTime(9, 0))));
    QCOMPARE(store.choice(), (JournalChoice{0, 0}));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(store.model().rowCount(), 3);
    // Every record deleted: the table is empty, and FillDates leaves no entry chosen.
    QList<int> rows{0, 1, 2};
    store.removeRows(rows);
    store.FillDates();
    QCOMPARE(store.choice(), (JournalChoice{-1, -1}));
    QCOMPARE(Db(env.path(kResultsFileName)).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"0"});
}

// The file changed by another program while it is read in slices: the
// refill reads it afresh at once, and the slices of the earlier read stop.
void TestJournal::readAfreshDuringTheRead() {
    Station s;
    makeResults(s.results(), season(300));
    s.store->setSliceTime(std::chrono::nanoseconds(0));
    QSignalSpy done(s.store.get(), &JournalStore::everythingRead);
    s.startReading();
    QVERIFY(s.store->reading());
    QVERIFY(s.env.timers.fire());
    QVERIFY(
        Db(s.results())
            .exec(
                "INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                "RESTABLE_DATETIME) VALUES ('14.12.2024', 'E1', 'Дина', '5,00', '2024-12-14 13:00:00.000')"));
    s.store->setSliceTime(std::chrono::seconds(10)); // the new read takes every record at once
    s.store->FillTable();
    QVERIFY(!s.store->reading());
    QVERIFY(!s.env.timers.anyRunning());
    QCOMPARE(done.size(), 1);
    QCOMPARE(s.rows(), 300 - 18 + 1);
}

void TestJournal::sorting() {
    Station s;
    makeResults(s.results(), {record("13.12.2024", "Вера", "9,50", "2024-12-13 09:00:00.000"),
                              record("14.12.2024", "Анна", "10,00", "2024-12-14 09:00:00.000"),
                              record("15.12.2024", "Галя", "8,25", "2024-12-15 09:00:00.000")});
    s.start();
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(s.column(0), (QStringList{"15.12.2024", "14.12.2024", "13.12.2024"}));
    QCOMPARE(s.arrows(), QStringList{"0:2"});

    auto click = [&](int header) { s.view()->header()->sectionClicked(header - 1); };
    // "Оценка" sorts the texts: 10.00 before 9.50.
    click(4);
    QCOMPARE(s.column(3), (QStringList{"10.00", "8.25", "9.50"}));
    QCOMPARE(s.arrows(), QStringList{"3:1"});
    click(4);
    QCOMPARE(s.column(3), (QStringList{"9.50", "8.25", "10.00"}));
    QCOMPARE(s.arrows(), QStringList{"3:2"});
    // Another header starts ascending.
    click(3);
    QCOMPARE(s.column(2), (QStringList{"Анна", "Вера", "Галя"}));
    QCOMPARE(s.arrows(), QStringList{"2:1"});
    // "Дата" sorts by time; "Отправлено" after it reverses.
    click(1);
    QCOMPARE(s.store->model().sortColumn(), 8);
    QCOMPARE(s.column(0), (QStringList{"13.12.2024", "14.12.2024", "15.12.2024"}));
    QCOMPARE(s.arrows(), QStringList{"0:1"});
    click(7);
    QCOMPARE(s.column(0), (QStringList{"15.12.2024", "14.12.2024", "13.12.2024"}));
    QCOMPARE(s.arrows(), QStringList{"6:2"});
}

void TestJournal::sortingSurvivesRefill() {
    Station s;
    s.start();
    s.save("Вера", "9,00", QDateTime(QDate(2024, 12, 14), QTime(9, 0)));
    s.view()->header()->sectionClicked(2); // "Спортсмен", ascending
    s.save("Анна", "9,00", QDateTime(QDate(2024, 12, 14), QTime(10, 0)));
    s.save("Галя", "9,00", QDateTime(QDate(2024, 12, 14), QTime(11, 0)));
    QCOMPARE(s.column(2), (QStringList{"Анна", "Вера", "Галя"}));
}

namespace {

// Five marks of two days, with texts that order differently by code point
// and in the Russian collation, and two equal athletes.
QList<Record> sortingRecords() {
    return {{"13.12.2024", "Б2", "ёлкина", "9,50", "2024-12-13 09:00:00.000", "Жуков", "Юниоры"},
            {"13.12.2024", "а1", "Елина", "10,00", "2024-12-13 10:00:00.000", "жданов", "юноши"},
            {"14.12.2024", "Б2", "Яна", "8,25", "2024-12-14 09:00:00.000", "Ёлкин", "Взрослые"},
            {"14.12.2024", "В3", "Елина", "9,00", "2024-12-14 09:00:00.000", "Ершов", "взрослые"},
            {"14.12.2024", "а1", "Анна", "7,75", "2024-12-14 11:00:00.000", "Абрамов", "Дети"}};
}

} // namespace

void TestJournal::filteredAndSortedView_data() {
    QTest::addColumn<QString>("date");    // empty: "Все"
    QTest::addColumn<QString>("athlete"); // empty: "Все"
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("keys"); // column "ID" from the top
    QTest::addColumn<QStringList>("arrows");
    QTest::addRow("newest first") << ""
                                  << "" << QList<int>{} << QStringList{"5", "4", "3", "2", "1"}
                                  << QStringList{"0:2"};
    QTest::addRow("athlete, Ё beside Е")
        << ""
        << "" << QList<int>{3} << QStringList{"5", "4", "2", "1", "3"} << QStringList{"2:1"};
    QTest::addRow("athlete descending")
        << ""
        << "" << QList<int>{3, 3} << QStringList{"3", "1", "4", "2", "5"} << QStringList{"2:2"};
    QTest::addRow("workstation, either case")
        << ""
        << "" << QList<int>{2} << QStringList{"5", "2", "3", "1", "4"} << QStringList{"1:1"};
    QTest::addRow("mark as text") << ""
                                  << "" << QList<int>{4} << QStringList{"2", "5", "3", "4", "1"}
                                  << QStringList{"3:1"};
    QTest::addRow("judge name") << ""
                                << "" << QList<int>{5} << QStringList{"5", "3", "4", "2", "1"}
                                << QStringList{"4:1"};
    QTest::addRow("group, either case")
        << ""
        << "" << QList<int>{6} << QStringList{"4", "3", "5", "1", "2"} << QStringList{"5:1"};
    QTest::addRow("date, then sent reverses")
        << ""
        << "" << QList<int>{1, 7} << QStringList{"5", "4", "3", "2", "1"} << QStringList{"6:2"};
    QTest::addRow("one day by athlete")
        << "14.12.2024"
        << "" << QList<int>{3} << QStringList{"5", "4", "3"} << QStringList{"2:1"};
    QTest::addRow("one athlete by time")
        << ""
        << "Елина" << QList<int>{1} << QStringList{"2", "4"} << QStringList{"0:1"};
}

void TestJournal::filteredAndSortedView() {
    QFETCH(QString, date);
    QFETCH(QString, athlete);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, arrows);
    Station s;
    makeResults(s.results(), sortingRecords());
    s.start();
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Filters before and after the clicks give the same view.
    const auto filter = [&] {
        s.choose(s.lists[0], date.isEmpty() ? 0 : s.lists[0]->findText(date));
        s.choose(s.lists[1], athlete.isEmpty() ? 0 : s.lists[1]->findText(athlete));
    };
    filter();
    for (const int header : clicks)
        s.view()->header()->sectionClicked(header - 1);
    QCOMPARE(s.column(7), keys);
    QCOMPARE(s.arrows(), arrows);
    filter();
    QCOMPARE(s.column(7), keys);
    QCOMPARE(s.arrows(), arrows);
}

void TestJournal::storedMarkLandsInPlace_data() {
    QTest::addColumn<int>("header"); // 0: not sorted
    QTest::addColumn<int>("clicks");
    for (int header = 0; header <= 7; ++header) {
        QTest::addRow("header %d ascending", header) << header << 1;
        if (header > 0)
            QTest::addRow("header %d descending", header) << header << 2;
    }
}

void TestJournal::storedMarkLandsInPlace() {
    QFETCH(int, header);
    QFETCH(int, clicks);
    Station s;
    makeResults(s.results(), sortingRecords());
    s.start();
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; header > 0 && i < clicks; ++i)
        s.view()->header()->sectionClicked(header - 1);
    // A row the judge had selected stays selected.
    s.select(2);
    QString selectedKey = s.text(2, 7);
    // Marks that fall between, before and after the listed ones, one of them
    // by an athlete that is new to the lists and one without a mark.
    const QList<std::tuple<QString, QString, QDateTime>> marks = {
        {"Ёжикова", "9,75", QDateTime(QDate(2024, 12, 14), QTime(9, 0))},
        {"Елина", "10,00", QDateTime(QDate(2024, 12, 14), QTime(12, 0))},
        {"Анна", "", QDateTime(QDate(2024, 12, 14), QTime(12, 30))},
        {"анна", "6,50", QDateTime(QDate(2024, 12, 15), QTime(8, 0))}};
    for (const auto &[athlete, mark, moment] : marks) {
        s.save(athlete, mark, moment);
        if (!selectedKey.isEmpty()) {
            // The selection stays on its record as the new row comes in.
            const int row = static_cast<int>(s.column(7).indexOf(selectedKey));
            QVERIFY(s.selected(row));
            QCOMPARE(s.view()->selectionModel()->selectedRows().size(), 1);
        }
        QStringList shown;
        for (int c = 0; c < 9; ++c)
            shown << s.column(c).join(QLatin1Char('|'));
        // The same view as a refill from the file gives.
        s.store->FillTable();
        QStringList refilled;
        for (int c = 0; c < 9; ++c)
            refilled << s.column(c).join(QLatin1Char('|'));
        QCOMPARE(shown, refilled);
        selectedKey.clear(); // the refill starts without a selection
    }
    QCOMPARE(s.rows(), 8);
    QCOMPARE(s.items(s.lists[0]), (QStringList{"Все", "15.12.2024", "14.12.2024", "13.12.2024"}));
    QCOMPARE(s.items(s.lists[1]), (QStringList{"Все", "Анна", "анна", "Ёжикова", "Елина", "ёлкина", "Яна"}));
    for (QComboBox *combo : s.lists)
        QCOMPARE(combo->currentIndex(), 0);
}

void TestJournal::athletesInRussianOrder() {
    Station s;
    QList<Record> rows;
    const QStringList names = {"Яна", "ёлкина", "Жукова", "Ёжикова", "анна", "Елина", "Zoe", "Анна", "ЕЛИНА"};
    for (int i = 0; i < names.size(); ++i)
        rows << record("14.12.2024", names.at(i), "9,00",
                       QStringLiteral("2024-12-14 10:%1:00.000").arg(i, 2, 10, QLatin1Char('0')));
    makeResults(s.results(), rows);
    s.start();
    // Letters of either case side by side, "Ё" beside "Е", Cyrillic before Latin.
    const QStringList expected = {"Все",   "Анна",   "анна",   "Ёжикова", "ЕЛИНА",
                                  "Елина", "ёлкина", "Жукова", "Яна",     "Zoe"};
    QStringList shown = s.items(s.lists[1]);
    // Names equal but for case may stand either way round.
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(shown.at(i).compare(expected.at(i), Qt::CaseInsensitive) == 0, qPrintable(shown.join(',')));
    // The sort by "Спортсмен" follows the same order.
    s.view()->header()->sectionClicked(2);
    const QStringList sorted = s.column(2);
    for (int i = 0; i < sorted.size(); ++i)
        QVERIFY2(sorted.at(i).compare(expected.at(i + 1), Qt::CaseInsensitive) == 0,
                 qPrintable(sorted.join(',')));
}

// ---------------------------------------------------------------- context menu and deletion

void TestJournal::contextMenuOnlyWithRows() {
    Station s;
    s.start();
    s.window.show();
    QWidget *viewport = s.view()->viewport();
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(!s.rowMenu.isVisible());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!s.rowMenu.isVisible());

    s.save("Анна", "9,00", QDateTime(QDate(2024, 12, 14), QTime(9, 0)));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!s.rowMenu.isVisible());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(20, 20));
    QTRY_VERIFY(s.rowMenu.isVisible());
    s.rowMenu.hide();
}

void TestJournal::deleteSelectedQuestions_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("question");
    QTest::addRow("0") << 0 << "Удалить 0 записей?";
    QTest::addRow("1") << 1 << "Удалить оценку 9.50 по Спортсмен 119?";
    QTest::addRow("2") << 2 << "Удалить 2 записи?";
    QTest::addRow("4") << 4 << "Удалить 4 записи?";
    QTest::addRow("5") << 5 << "Удалить 5 записей?";
    QTest::addRow("11") << 11 << "Удалить 11 записей?";
    QTest::addRow("21") << 21 << "Удалить 21 запись?";
    QTest::addRow("22") << 22 << "Удалить 22 записей?";
    QTest::addRow("101") << 101 << "Удалить 101 запись?";
    QTest::addRow("111") << 111 << "Удалить 111 запись?";
}

void TestJournal::deleteSelectedQuestions() {
    QFETCH(int, selected);
    QFETCH(QString, question);
    Station s;
    constexpr int total = 120;
    QList<Record> rows;
    const QDateTime base(QDate(2024, 12, 14), QTime(9, 0));
    for (int i = 0; i < total; ++i)
        rows << record("14.12.2024", QStringLiteral("Спортсмен %1").arg(i), "9,5",
                       base.addSecs(i).toString("yyyy-MM-dd HH:mm:ss.zzz"));
    makeResults(s.results(), rows);
    s.start();
    QAbstractItemModelTester tester(s.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Every other row from the top, so that kept and deleted rows interleave.
    QStringList deleted;
    QList<int> order;
    for (int i = 0; i < total; i += 2)
        order << i;
    for (int i = 1; i < total; i += 2)
        order << i;
    for (int i = 0; i < selected; ++i)
        s.select(order.at(i));
    for (int i = 0; i < total; ++i) {
        if (s.selected(i))
            deleted << s.text(i, 7);
    }
    QCOMPARE(deleted.size(), selected);

    s.env.boxes.expectQuestion(true, question);
    s.deleteOne.trigger();
    s.env.boxes.settle(); // the judge answers
    QVERIFY(s.env.boxes.allShown());
    QCOMPARE(s.rows(), total - selected);
    Db db(s.results());
    QCOMPARE(db.rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{QString::number(total - selected)});
    for (int i = 0; i < s.rows(); ++i)
        QVERIFY(!deleted.contains(s.text(i, 7)));
    if (!deleted.isEmpty())
        QCOMPARE(db.rows("SELECT COUNT(*) FROM RESTABLE WHERE ID IN (" + deleted.join(',') + ")"),
                 QStringList{"0"});
}

void TestJournal::deleteAnsweredNoKeepsEverything() {
    Station s;
    s.start();
    s.save("Анна", "9,00", QDateTime(QDate(2024, 12, 14), QTime(9, 0)));
    s.save("Вера", "8,00", QDateTime(QDate(2024, 12, 14), QTime(10, 0)));
    s.view()->selectAll();
    s.env.boxes.expectQuestion(false, "Удалить 2 записи?");
    s.deleteOne.trigger();
    s.env.boxes.settle(); // the judge answers
    s.env.boxes.expectQuestion(false, "Удалить все записи из таблицы?");
    s.deleteAll.trigger();
    s.env.boxes.settle(); // the judge answers
    QVERIFY(s.env.boxes.allShown());
    QCOMPARE(s.rows(), 2);
    QCOMPARE(Db(s.results()).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"2"});
}

void TestJournal::deleteAllOnlyListedRows() {
    Station s;
    s.start();
    s.save("Анна", "9,00", QDateTime(QDate(2024, 12, 14), QTime(9, 0)));
    s.save("Вера", "8,00", QDateTime(QDate(2024, 12, 14), QTime(10, 0)));
    s.save("Анна", "7,00", QDateTime(QDate(2024, 12, 14), QTime(11, 0)));
    s.choose(s.lists[1], s.lists[1]->findText("Анна"));
    QCOMPARE(s.rows(), 2);
    s.env.boxes.expectQuestion(true, "Удалить все записи из таблицы?");
    s.deleteAll.trigger();
    s.env.boxes.settle(); // the judge answers
    QCOMPARE(s.rows(), 0);
    s.choose(s.lists[1], 0);
    QCOMPARE(s.column(2), QStringList{"Вера"});
}

void TestJournal::deleteWhileTheQuestionIsOpen_data() {
    QTest::addColumn<QString>("filter"); // the athlete listed, or "" for every record
    QTest::addColumn<bool>("all");       // "Очистить таблицу", or the first two rows selected
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("left"); // the file's records, in key order
    const QStringList every{"Анна 9,00", "Вера 8,00", "Анна 7,00", "Галя 6,00"};
    const QStringList allButFirstTwo{"Анна 9,00", "Вера 8,00"};
    const QStringList dina{"Дина 5,00"};
    // Yes: what goes is what the question named, found again among the rows
    // listed when the judge answers.
    QTest::addRow("selected, nothing, yes") << "" << false << "" << true << allButFirstTwo;
    QTest::addRow("selected, a mark stored, yes") << "" << false << "store" << true << allButFirstTwo + dina;
    QTest::addRow("selected, the view sorted, yes") << "" << false << "sort" << true << allButFirstTwo;
    QTest::addRow("selected, read afresh, yes")
        << "" << false << "elsewhere" << true << allButFirstTwo + dina;
    QTest::addRow("one athlete's, a mark stored, yes")
        << "Анна" << true << "store" << true << QStringList{"Вера 8,00", "Галя 6,00", "Дина 5,00"};
    QTest::addRow("one athlete's, every record listed, yes")
        << "Анна" << true << "every" << true << QStringList{"Вера 8,00", "Галя 6,00"};
    QTest::addRow("one athlete's, another listed, yes") << "Анна" << true << "other" << true << every;
    QTest::addRow("every record, nothing, yes") << "" << true << "" << true << QStringList{};
    QTest::addRow("every record, a mark stored, yes") << "" << true << "store" << true << dina;
    QTest::addRow("every record, read afresh, yes") << "" << true << "elsewhere" << true << dina;
    // No: nothing goes, whatever came meanwhile.
    QTest::addRow("selected, a mark stored, no") << "" << false << "store" << false << every + dina;
    QTest::addRow("every record, nothing, no") << "" << true << "" << false << every;
    QTest::addRow("every record, read afresh, no") << "" << true << "elsewhere" << false << every + dina;
}

// The question's box stays open while a mark is stored, the view is sorted
// or refilled; the judge's answer then deletes the records the question
// named that are listed at that moment, and nothing else.
void TestJournal::deleteWhileTheQuestionIsOpen() {
    QFETCH(QString, filter);
    QFETCH(bool, all);
    QFETCH(QString, meanwhile);
    QFETCH(bool, yes);
    QFETCH(QStringList, left);
    Station s;
    s.start();
    const QDate day(2024, 12, 14);
    s.save("Анна", "9,00", QDateTime(day, QTime(9, 0)));
    s.save("Вера", "8,00", QDateTime(day, QTime(10, 0)));
    s.save("Анна", "7,00", QDateTime(day, QTime(11, 0)));
    s.save("Галя", "6,00", QDateTime(day, QTime(12, 0)));
    if (!filter.isEmpty())
        s.choose(s.lists[1], s.lists[1]->findText(filter));
    s.env.boxes.holdAnswers();
    if (all) {
        s.env.boxes.expectQuestion(yes, "Удалить все записи из таблицы?");
        s.deleteAll.trigger();
    } else {
        s.select(0); // Галя 6,00
        s.select(1); // Анна 7,00
        s.env.boxes.expectQuestion(yes, "Удалить 2 записи?");
        s.deleteOne.trigger();
    }
    // The box is open, nothing is deleted yet.
    QCOMPARE(s.env.boxes.openBoxes(), 1);
    QCOMPARE(Db(s.results()).rows("SELECT COUNT(*) FROM RESTABLE"), QStringList{"4"});
    if (meanwhile == "store") {
        s.save("Дина", "5,00", QDateTime(day, QTime(13, 0)));
    } else if (meanwhile == "sort") {
        emit s.view()->header()->sectionClicked(2);
    } else if (meanwhile == "every") {
        s.store->choose({0, 0});
    } else if (meanwhile == "other") {
        s.store->choose({0, static_cast<int>(s.store->filters().athletes().entries().indexOf("Вера")) + 1});
    } else if (meanwhile == "elsewhere") {
        // Another program stores a record; the refill reads the file afresh.
        QVERIFY(
            Db(s.results())
                .exec("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                      "RESTABLE_DATETIME) VALUES ('14.12.2024', 'E1', 'Дина', '5,00', '2024-12-14 "
                      "13:00:00.000')"));
        s.store->FillDates();
        s.readToTheEnd();
    }
    s.env.boxes.answerNext();
    QCOMPARE(s.env.boxes.openBoxes(), 0);
    QVERIFY(s.env.boxes.allShown());
    QCOMPARE(Db(s.results()).rows("SELECT RESTABLE_MEMBER || ' ' || RESTABLE_BALL FROM RESTABLE ORDER BY ID"),
             left);
    s.choose(s.lists[1], 0);
    QCOMPARE(s.rows(), left.size());
}

void TestJournal::deleteLargeKeys() {
    Station s;
    makeResults(s.results(), {});
    {
        Db db(s.results());
        QVERIFY(db.exec("INSERT INTO RESTABLE VALUES (32767, '14.12.2024', 'E1', 'А', '1,00', "
                        "'2024-12-14 09:00:00.000', '', '')"));
        QVERIFY(db.exec("INSERT INTO RESTABLE VALUES (40000, '14.12.2024', 'E1', 'Б', '2,00', "
                        "'2024-12-14 10:00:00.000', '', '')"));
        QVERIFY(db.exec("INSERT INTO RESTABLE VALUES (5000000000, '14.12.2024', 'E1', 'В', '3,00', "
                        "'2024-12-14 11:00:00.000', '', '')"));
    }
    s.start();
    QCOMPARE(s.column(7), (QStringList{"5000000000", "40000", "32767"}));
    s.select(0);
    s.select(1);
    s.env.boxes.expectQuestion(true, "Удалить 2 записи?");
    s.deleteOne.trigger();
    s.env.boxes.settle(); // the judge answers
    QCOMPARE(s.column(7), QStringList{"32767"});
    QCOMPARE(Db(s.results()).rows("SELECT ID FROM RESTABLE"), QStringList{"32767"});
}

void TestJournal::deleteFailureIsReported() {
    Station s;
    s.start();
    s.save("Анна", "9,00", QDateTime(QDate(2024, 12, 14), QTime(9, 0)));
    s.save("Вера", "8,00", QDateTime(QDate(2024, 12, 14), QTime(10, 0)));
    Db(s.results()).exec("ALTER TABLE RESTABLE RENAME TO KEPT");
    s.view()->selectAll();
    s.env.boxes.expectQuestion(true, "Удалить 2 записи?");
    s.env.boxes.expectWarning();
    s.deleteOne.trigger();
    s.env.boxes.settle(); // the judge answers
    QVERIFY(s.env.boxes.allShown());
    QVERIFY2(s.env.boxes.lastText().startsWith(QStringLiteral("Ошибка 1, не удалось удалить записи")),
             qPrintable(s.env.boxes.lastText()));
    QCOMPARE(s.rows(), 2); // nothing deleted, nothing removed from the view
    QCOMPARE(Db(s.results()).rows("SELECT COUNT(*) FROM KEPT"), QStringList{"2"});
    // A failing refill through the filter lists is reported the same way.
    s.env.boxes.expectWarning();
    s.choose(s.lists[1], 1);
    QVERIFY(s.env.boxes.lastText().startsWith(QStringLiteral("Ошибка 1, не удалось прочитать")));
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TestJournal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal.moc"
