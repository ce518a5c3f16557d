// The records the sent-marks page holds, without any widget or database:
// the model under QAbstractItemModelTester (rows, roles, filters, sorting,
// records added in slices, inserted and removed) and the filter lists'
// index (which days and athletes, in which order, which filter an entry chooses).
#include "journal/FilterIndex.h"
#include "journal/JournalModel.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

// A record as the tests write it: key, moment, day, athlete, mark; the
// judge "E1", judge name and group fixed. A day or athlete of "<null>" is Null.
struct Given {
    // Key the model lists by; in the default order two records with the same moment are listed
    // with the larger key first.
    qint64 id;
    // recordOf appends ":00.000" to this text to form the stored text that journal::storedMoment
    // reads.
    QString moment; // "yyyy-MM-dd HH:mm"
    // Day text as the day filter and the day list use it, "dd.MM.yyyy" here.
    QString day;
    QString athlete;
    // An empty mark keeps the record held but never listed, as record 4 in kSeason shows.
    QString mark;
};

// Builds one record by interning every text column through the given model. Each record is only
// ever passed to the model it was interned with.
JournalRecord recordOf(JournalModel &model, const Given &g) {
    JournalRecord r;
    r.id = g.id;
    r.moment = journal::storedMoment(g.moment + QStringLiteral(":00.000"));
    // These UTF-8 copies live until the function returns, so the views handed to intern point at
    // live bytes during each call.
    const QByteArray day = g.day.toUtf8();
    const QByteArray athlete = g.athlete.toUtf8();
    const QByteArray mark = g.mark.toUtf8();
    // A default QUtf8StringView gives the Null text, which the filters and the athlete list tell
    // apart from the empty text of record 7.
    r.texts[Date] =
        g.day == "<null>" ? model.intern(Date, QUtf8StringView()) : model.intern(Date, QUtf8StringView(day));
    // Judge, judge name and group are the same for every record, so no test here tells records
    // apart by them.
    r.texts[Judge] = model.intern(Judge, QStringLiteral("E1"));
    r.texts[Member] = g.athlete == "<null>" ? model.intern(Member, QUtf8StringView())
                                            : model.intern(Member, QUtf8StringView(athlete));
    r.texts[Mark] = model.intern(Mark, QUtf8StringView(mark));
    r.texts[JudgeName] = model.intern(JudgeName, QStringLiteral("Судья"));
    r.texts[Group] = model.intern(Group, QStringLiteral("Юниоры. "));
    return r;
}

// Keeps the order of the given list, so setRecords and addRecords receive the records as written.
std::vector<JournalRecord> recordsOf(JournalModel &model, const QList<Given> &given) {
    std::vector<JournalRecord> records;
    for (const Given &g : given)
        records.push_back(recordOf(model, g));
    return records;
}

// The keys of the listed rows, top to bottom.
QList<qint64> listedKeys(const JournalModel &model) {
    // Reads through model.record(row), so the keys follow the listed order after sorting and
    // filtering, not the held order.
    QList<qint64> keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.record(row).id;
    return keys;
}

// Seven records over three days. Records 5 and 7 share a moment, 4 has no mark, 6 has a Null
// athlete and 7 an empty one, and 2 and 5 differ only in the case of the athlete.
const QList<Given> kSeason = {
    {1, "2024-12-13 10:00", "13.12.2024", "Яна", "9,50"},
    {2, "2024-12-13 11:00", "13.12.2024", "анна", "10,00"},
    {3, "2024-12-14 09:00", "14.12.2024", "Ёлка", "8,25"},
    {4, "2024-12-14 09:30", "14.12.2024", "Ева", ""},
    {5, "2024-12-14 10:00", "14.12.2024", "Анна", "9,5"},
    {6, "2024-12-12 18:00", "12.12.2024", "<null>", "7,00"},
    {7, "2024-12-14 10:00", "14.12.2024", "", "6,75"},
};

} // namespace

// Each slot builds its own model or index, so no state passes between slots.
// QAbstractItemModelTester watches every change a model makes while it is attached.
class TestJournalModel : public QObject {
    Q_OBJECT

private slots:
    void rowsAndRoles();
    void filters_data();
    void filters();
    void sortByHeader_data();
    void sortByHeader();
    void recordsAddedInSlices_data();
    void recordsAddedInSlices();
    void insertAndRemoveUnderAFilter();

    void dayOrder_data();
    void dayOrder();
    void athleteOrder_data();
    void athleteOrder();
    void addPlacesEntries_data();
    void addPlacesEntries();
    void filterAt_data();
    void filterAt();
    void rebuildFromRecords();
};

void TestJournalModel::rowsAndRoles() {
    // The three icons feed the header's sort arrows; this test never sorts, so they stay null.
    JournalModel model({QIcon(), QIcon(), QIcon()});
    // In QtTest mode a broken model rule fails the running slot through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Traced: 7 and 5 both fall at 14.12 10:00, so 7 comes first by its larger key, then 3 at
    // 09:00. Record 4 at 09:30 is skipped for its empty mark, then come 2 and 1 on 13.12 and 6 on
    // 12.12.
    model.setRecords(recordsOf(model, kSeason));
    // Newest first, then the larger key; the record without a mark is never listed.
    QCOMPARE(listedKeys(model), (QList<qint64>{7, 5, 3, 2, 1, 6}));
    QCOMPARE(model.columnCount(), ColumnCount);
    // A valid parent has no child rows, so the model is a flat table.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    // Row 1 is record 5, whose stored "9,5" is shown with a point and two decimals.
    const QModelIndex mark = model.index(1, Mark);
    QCOMPARE(mark.data().toString(), QStringLiteral("9.50"));
    // The stored mark, as the export takes it.
    QCOMPARE(mark.data(JournalModel::StoredMarkRole).toString(), QStringLiteral("9,5"));
    // Only the mark column answers StoredMarkRole; other columns give an invalid value.
    QVERIFY(!model.index(1, Member).data(JournalModel::StoredMarkRole).isValid());
    // Record 5's athlete is shown as stored, capital included.
    QCOMPARE(model.index(1, Member).data().toString(), QStringLiteral("Анна"));
    // Row 5 is record 6, the one whose athlete is Null.
    QCOMPARE(model.index(5, Member).data().toString(), QString()); // Null shows empty
    // Only the horizontal bits are compared, so the vertical alignment may be anything.
    QCOMPARE(Qt::Alignment(mark.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QCOMPARE(model.headerData(Sent, Qt::Horizontal).toString(), QStringLiteral("Отправлено"));
    // The SortKey column's header reads the plain word, unlike the Russian headers.
    QCOMPARE(model.headerData(SortKey, Qt::Horizontal).toString(), QStringLiteral("SortKey"));
}

void TestJournalModel::filters_data() {
    QTest::addColumn<QString>("day");     // "*": none
    QTest::addColumn<QString>("athlete"); // "*": none
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addRow("none") << "*"
                          << "*" << QList<qint64>{7, 5, 3, 2, 1, 6};
    QTest::addRow("one day") << "14.12.2024"
                             << "*" << QList<qint64>{7, 5, 3};
    QTest::addRow("one athlete, as stored") << "*"
                                            << "Анна" << QList<qint64>{5};
    QTest::addRow("another case is another athlete") << "*"
                                                     << "анна" << QList<qint64>{2};
    QTest::addRow("both") << "13.12.2024"
                          << "Яна" << QList<qint64>{1};
    QTest::addRow("both, nothing in common") << "13.12.2024"
                                             << "Анна" << QList<qint64>{};
    QTest::addRow("the empty athlete, not Null") << "*"
                                                 << "" << QList<qint64>{7};
    QTest::addRow("a day no record holds") << "01.01.2025"
                                           << "*" << QList<qint64>{};
    QTest::addRow("only without a mark") << "*"
                                         << "Ева" << QList<qint64>{};
}

void TestJournalModel::filters() {
    QFETCH(QString, day);
    QFETCH(QString, athlete);
    QFETCH(QList<qint64>, keys);
    // No icons are needed, since no header decoration is read here.
    JournalModel model({});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecords(recordsOf(model, kSeason));
    // "*" becomes no filter. Every other text, the empty one included, filters by exact,
    // case-sensitive match.
    const auto filter = [](const QString &t) { return t == "*" ? std::nullopt : std::optional(t); };
    // Both filters apply at once, so a listed row must match the day and the athlete.
    model.setFilter(filter(day), filter(athlete));
    QCOMPARE(listedKeys(model), keys);
    // listsAll holds only when neither filter is set.
    QCOMPARE(model.listsAll(), day == "*" && athlete == "*");
    // Back to every record.
    model.setFilter(std::nullopt, std::nullopt);
    // Six rather than seven, because record 4 has no mark.
    QCOMPARE(model.rowCount(), 6);
}

void TestJournalModel::sortByHeader_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<int>("arrowColumn");
    QTest::addColumn<int>("arrow");
    // Ascending by moment: 6 on 12.12, then 1 and 2 on 13.12, 3 at 09:00, then 7 and 5 at 10:00.
    // These two keep 7 first, as in the default order.
    QTest::addRow("Дата: oldest first")
        << QList<int>{Date} << QList<qint64>{6, 1, 2, 3, 7, 5} << int(Date) << 1;
    // A second click on the same header reverses the order and switches the arrow to the third
    // icon.
    QTest::addRow("Дата twice") << QList<int>{Date, Date} << QList<qint64>{7, 5, 3, 2, 1, 6} << int(Date)
                                << 2;
    // Sent sorts like Date, and a click on it right after Date counts as the second click. The
    // order reverses and the arrow moves to the Sent column.
    QTest::addRow("Отправлено after Дата reverses")
        << QList<int>{Date, Sent} << QList<qint64>{7, 5, 3, 2, 1, 6} << int(Sent) << 2;
    // Text order: capitals and small letters side by side, equal texts newest first.
    QTest::addRow("Спортсмен") << QList<int>{Member} << QList<qint64>{7, 6, 5, 2, 3, 1} << int(Member) << 1;
    // The other way round, equal texts stay newest first.
    QTest::addRow("Спортсмен twice") << QList<int>{Member, Member} << QList<qint64>{1, 3, 5, 2, 7, 6}
                                     << int(Member) << 2;
    // Clicking another column in between makes the next Member click start ascending again.
    QTest::addRow("Спортсмен, Дата, Спортсмен")
        << QList<int>{Member, Date, Member} << QList<qint64>{7, 6, 5, 2, 3, 1} << int(Member) << 1;
    // The mark as shown, compared as text: "10.00" before "6.75".
    QTest::addRow("Оценка") << QList<int>{Mark} << QList<qint64>{2, 7, 6, 3, 5, 1} << int(Mark) << 1;
    // Reversed, yet 5 stays before 1, since both show "9.50" and equal texts stay newest first.
    QTest::addRow("Оценка twice") << QList<int>{Mark, Mark} << QList<qint64>{5, 1, 3, 6, 7, 2} << int(Mark)
                                  << 2;
    // "ID" compares its decimal text.
    QTest::addRow("ID") << QList<int>{Id} << QList<qint64>{1, 2, 3, 5, 6, 7} << int(Id) << 1;
    // Every key here has one digit, so text order and number order agree.
    QTest::addRow("ID twice") << QList<int>{Id, Id} << QList<qint64>{7, 6, 5, 3, 2, 1} << int(Id) << 2;
}

void TestJournalModel::sortByHeader() {
    QFETCH(QList<int>, clicks);
    QFETCH(QList<qint64>, keys);
    QFETCH(int, arrowColumn);
    QFETCH(int, arrow);
    // The two icons are built separately, so their cacheKey values differ and show which one the
    // header returns.
    const QIcon up(QPixmap(16, 16));
    const QIcon down(QPixmap(16, 16));
    // The second icon is expected for arrow 1 and the third for arrow 2 in the check below.
    JournalModel model({QIcon(), up, down});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecords(recordsOf(model, kSeason));
    // Each entry is one header click, applied in order.
    for (const int section : clicks)
        model.sortByHeader(section);
    QCOMPARE(listedKeys(model), keys);
    // Every other column must show a null icon, so only one column carries an arrow.
    for (int c = 0; c < ColumnCount; ++c) {
        const QIcon shown = model.headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        if (c != arrowColumn) {
            QVERIFY(shown.isNull());
            continue;
        }
        QCOMPARE(shown.cacheKey(), (arrow == 1 ? up : down).cacheKey());
    }
}

void TestJournalModel::recordsAddedInSlices_data() {
    QTest::addColumn<QList<int>>("clicks");
    // With the default order every later slice is older than the listed rows and can be appended.
    // Sorted by athlete, the new rows may fall anywhere, and the test expects a reset.
    QTest::addColumn<bool>("freshStart"); // the rows start afresh instead of growing at the end
    QTest::addRow("newest first: the rows grow") << QList<int>{} << false;
    QTest::addRow("sorted by athlete: they start afresh") << QList<int>{Member} << true;
}

void TestJournalModel::recordsAddedInSlices() {
    QFETCH(QList<int>, clicks);
    QFETCH(bool, freshStart);
    // All at once.
    JournalModel whole({});
    whole.setRecords(recordsOf(whole, kSeason));
    for (const int section : clicks)
        whole.sortByHeader(section);

    // Newest first, three slices.
    JournalModel model({});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Sorted as the model lists by default: moment text descending, then key descending.
    // "yyyy-MM-dd HH:mm" text orders the same way time does.
    QList<Given> byKey = kSeason;
    std::sort(byKey.begin(), byKey.end(), [](const Given &a, const Given &b) {
        return a.moment != b.moment ? a.moment > b.moment : a.id > b.id;
    });
    // The slices are 7 and 5, then 4, 3 and 2, then 1 and 6, each one older than the one before.
    model.setRecords(recordsOf(model, byKey.mid(0, 2)));
    // The sort is set before the later slices arrive, so listAdded must place them into an already
    // sorted list.
    for (const int section : clicks)
        model.sortByHeader(section);
    // The spies start after the first slice, so they only catch the signals of the added slices
    // and of listAdded.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.addRecords(recordsOf(model, byKey.mid(2, 3)));
    model.addRecords(recordsOf(model, byKey.mid(5)));
    // Held, listed only when told.
    QCOMPARE(model.rowCount(), 2);
    // Seven held, record 4 included, though only six can ever be listed.
    QCOMPARE(model.records().size(), size_t(7));
    model.listAdded();
    // Arriving in slices must give the same listed order as receiving all records at once.
    QCOMPARE(listedKeys(model), listedKeys(whole));
    QCOMPARE(reset.size() > 0, freshStart);
    if (!freshStart) {
        // Argument 1 of rowsInserted is the first new row. Both added slices are older than
        // records 7 and 5, so they must land below them.
        for (const QList<QVariant> &signal : inserted)
            QCOMPARE(signal.at(1).toInt() > 0, true); // never above the rows shown
    }
}

void TestJournalModel::insertAndRemoveUnderAFilter() {
    JournalModel model({});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecords(recordsOf(model, kSeason));
    // From here only records of 14.12.2024 are listed: 7, 5 and 3.
    model.setFilter(QStringLiteral("14.12.2024"), std::nullopt);
    // A record of another day is held but not listed; one of the day lands in place.
    model.insertRecord(recordOf(model, {8, "2024-12-15 08:00", "15.12.2024", "Вера", "9,00"}));
    QCOMPARE(listedKeys(model), (QList<qint64>{7, 5, 3}));
    // 09:45 lies between record 5 at 10:00 and record 3 at 09:00, so key 9 lands at row 2 without
    // a new sort.
    model.insertRecord(recordOf(model, {9, "2024-12-14 09:45", "14.12.2024", "Вера", "9,10"}));
    QCOMPARE(listedKeys(model), (QList<qint64>{7, 5, 9, 3}));
    // The arguments are listed positions, not keys: rows 1 and 3 are records 5 and 3.
    model.removeListedRows({1, 3});
    QCOMPARE(listedKeys(model), (QList<qint64>{7, 9}));
    // Removed records are gone from the held set too, while 8, held all along, now shows on top as
    // the newest.
    model.setFilter(std::nullopt, std::nullopt);
    QCOMPARE(listedKeys(model), (QList<qint64>{8, 7, 9, 2, 1, 6}));
    QCOMPARE(model.records().size(), size_t(7)); // the record without a mark stays held
}

// ---------------------------------------------------------------- the filter lists

void TestJournalModel::dayOrder_data() {
    // Each entry maps a day text to its latest moment; "day=" gives that day no moment.
    QTest::addColumn<QStringList>("days"); // "day=yyyy-MM-dd HH:mm" or "day=" (no moment)
    QTest::addColumn<QStringList>("order");
    QTest::addRow("newest first in time, not as text")
        << QStringList{"31.12.2024=2024-12-31 10:00", "02.01.2025=2025-01-02 09:00",
                       "05.12.2024=2024-12-05 18:00"}
        << QStringList{"02.01.2025", "31.12.2024", "05.12.2024"};
    QTest::addRow("the same latest moment: text descending")
        << QStringList{"a=2024-12-14 10:00", "b=2024-12-14 10:00"} << QStringList{"b", "a"};
    QTest::addRow("a day without a moment comes last")
        << QStringList{"x=", "14.12.2024=2024-12-14 10:00"} << QStringList{"14.12.2024", "x"};
    QTest::addRow("none") << QStringList{} << QStringList{};
}

namespace {
// Splits each entry at its first '='. An empty moment part becomes journal::kNoMoment; anything
// else is read as "yyyy-MM-dd HH:mm:00.000".
QHash<QString, qint64> latestOf(const QStringList &days) {
    QHash<QString, qint64> latest;
    for (const QString &d : days) {
        const QString moment = d.section('=', 1);
        latest.insert(d.section('=', 0, 0),
                      moment.isEmpty() ? journal::kNoMoment : journal::storedMoment(moment + ":00.000"));
    }
    return latest;
}
} // namespace

void TestJournalModel::dayOrder() {
    QFETCH(QStringList, days);
    QFETCH(QStringList, order);
    FilterIndex index;
    // The athlete set is left empty. any() reports back the first argument, as the check below
    // expects.
    index.rebuild(!days.isEmpty(), latestOf(days), {});
    QCOMPARE(index.days().entries(), order);
    QCOMPARE(index.any(), !days.isEmpty());
    // known holds after this rebuild even when no day was given.
    QVERIFY(index.known());
}

void TestJournalModel::athleteOrder_data() {
    QTest::addColumn<QStringList>("athletes");
    QTest::addColumn<QStringList>("order");
    QTest::addRow("Russian order, capitals beside small letters")
        << QStringList{"Яна", "анна", "Борис", "Анна"} << QStringList{"Анна", "анна", "Борис", "Яна"};
    // Ёлка falls between Ева and Жанна rather than after every Е name.
    QTest::addRow("Ё beside Е") << QStringList{"Жанна", "Ёлка", "Ева", "Дина"}
                                << QStringList{"Дина", "Ева", "Ёлка", "Жанна"};
    QTest::addRow("quotation marks are text")
        << QStringList{"O'Brien", "\"Звезда\"", "Ann"} << QStringList{"\"Звезда\"", "Ann", "O'Brien"};
}

void TestJournalModel::athleteOrder() {
    QFETCH(QStringList, athletes);
    QFETCH(QStringList, order);
    FilterIndex index;
    // Built from a set, so the input order plays no part and the index alone decides the order.
    index.rebuild(true, {}, QSet<QString>(athletes.cbegin(), athletes.cend()));
    QCOMPARE(index.athletes().entries(), order);
    // Added one by one, they land in the same places.
    FilterIndex added;
    // Rebuilt empty first; every name then arrives through add, with the same day and moment 0.
    added.rebuild(true, {}, {});
    for (const QString &name : athletes)
        added.add(QStringLiteral("14.12.2024"), 0, name);
    QCOMPARE(added.athletes().entries(), order);
}

void TestJournalModel::addPlacesEntries_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QStringList>("days");
    // A day later than both known days lands on top.
    QTest::addRow("a new day on top")
        << "16.12.2024"
        << "2024-12-16 09:00" << QStringList{"16.12.2024", "15.12.2024", "13.12.2024"};
    QTest::addRow("a new day in the middle")
        << "14.12.2024"
        << "2024-12-14 09:00" << QStringList{"15.12.2024", "14.12.2024", "13.12.2024"};
    // A known day is not repeated. Its latest moment now passes 15.12.2024's, so it moves above
    // it.
    QTest::addRow("a known day, later: it moves up")
        << "13.12.2024"
        << "2024-12-20 09:00" << QStringList{"13.12.2024", "15.12.2024"};
    // An earlier moment leaves the day's latest moment and its place unchanged.
    QTest::addRow("a known day, earlier: it stays")
        << "13.12.2024"
        << "2024-12-01 09:00" << QStringList{"15.12.2024", "13.12.2024"};
}

void TestJournalModel::addPlacesEntries() {
    QFETCH(QString, day);
    QFETCH(QString, moment);
    QFETCH(QStringList, days);
    FilterIndex index;
    // Starting point: 15.12.2024 on top by its later moment, then 13.12.2024, with a single
    // athlete.
    index.rebuild(true, latestOf({"13.12.2024=2024-12-13 10:00", "15.12.2024=2024-12-15 10:00"}), {"Анна"});
    // The tester checks the signals the days list sends while add inserts or moves a row.
    QAbstractItemModelTester tester(&index.days(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    index.add(day, journal::storedMoment(moment + ":00.000"), QStringLiteral("Анна"));
    QCOMPARE(index.days().entries(), days);
    // Adding a known athlete leaves the list as it was, without a second "Анна".
    QCOMPARE(index.athletes().entries(), QStringList{"Анна"});
}

void TestJournalModel::filterAt_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("filters");
    QTest::addColumn<QString>("text");
    // Row 0 is the "Все" row, which chooses no filter.
    QTest::addRow("Все") << 0 << false << QString();
    QTest::addRow("first entry") << 1 << true << "Анна";
    QTest::addRow("last entry") << 2 << true << "Вера";
    // Row -1, when nothing is selected, still filters, by the empty text.
    QTest::addRow("no selection: the empty text") << -1 << true << "";
}

void TestJournalModel::filterAt() {
    QFETCH(int, row);
    QFETCH(bool, filters);
    QFETCH(QString, text);
    FilterIndex index;
    // The two names are given unsorted; the list shows "Анна" before "Вера", after the "Все" row.
    index.rebuild(true, {}, {"Вера", "Анна"});
    // One row per athlete plus the leading "Все" row, which entries() leaves out.
    QCOMPARE(index.athletes().rowCount(), 3);
    QCOMPARE(index.athletes().index(0).data().toString(), QStringLiteral("Все"));
    const std::optional<QString> filter = index.athletes().filterAt(row);
    QCOMPARE(filter.has_value(), filters);
    if (filter)
        QCOMPARE(*filter, text);
}

void TestJournalModel::rebuildFromRecords() {
    JournalModel model({});
    model.setRecords(recordsOf(model, kSeason));
    FilterIndex index;
    // Builds the index from the model's held records, including those that are not listed.
    index.rebuild(model);
    // Records without a mark count; Null is in neither list, the empty athlete is.
    QCOMPARE(index.days().entries(), (QStringList{"14.12.2024", "13.12.2024", "12.12.2024"}));
    // The empty athlete of record 7 leads, then Анна and анна side by side, Ева from record 4,
    // Ёлка and Яна.
    QCOMPARE(index.athletes().entries(), (QStringList{"", "Анна", "анна", "Ева", "Ёлка", "Яна"}));
    JournalModel empty({});
    // Rebuilding from a model with no records replaces the earlier lists.
    index.rebuild(empty);
    QVERIFY(!index.any());
    // Only one row is left in the days list.
    QCOMPARE(index.days().rowCount(), 1);
}

int main(int argc, char *argv[]) {
    // QGuiApplication is needed because the tests create QPixmap objects, which require a GUI
    // application.
    QGuiApplication app(argc, argv);
    TestJournalModel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_journal_model.moc"
