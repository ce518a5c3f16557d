// The pure rules of the results journal: count words of the deletion
// question, and how stored values are written and shown.
#include "journal/JournalRules.h"

#include <QTest>
#include <limits>

using namespace velmora::journal;

// Each slot checks one journal function against fixed inputs; nothing is shared between slots but
// the two locales.
class TestJournalRules : public QObject {
    Q_OBJECT

private slots:
    void recordsWord_data();
    void recordsWord();
    void markForView_data();
    void markForView();
    void markValue_data();
    void markValue();
    void compareDecimalTexts_data();
    void compareDecimalTexts();
    void generalDateTime_data();
    void generalDateTime();
    void sortKey_data();
    void sortKey();
    void sortKeysCompareInTimeOrder();
    void storedDateTime();
    void shortDate();
    void storedMoment_data();
    void storedMoment();
    void textCollatorOrder_data();
    void textCollatorOrder();
};

namespace {
// Locales are passed explicitly, so results do not depend on the locale of the machine running the
// tests.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
} // namespace

void TestJournalRules::recordsWord_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("question");
    // The three endings of the question; the rows below pin which one each count takes.
    const QString few = QStringLiteral(" записи?");
    const QString one = QStringLiteral(" запись?");
    const QString many = QStringLiteral(" записей?");
    // Zero takes the "many" ending.
    QTest::addRow("0") << qint64(0) << many;
    QTest::addRow("2") << qint64(2) << few;
    QTest::addRow("3") << qint64(3) << few;
    QTest::addRow("4") << qint64(4) << few;
    QTest::addRow("5") << qint64(5) << many;
    QTest::addRow("11") << qint64(11) << many;
    QTest::addRow("12") << qint64(12) << many;
    QTest::addRow("20") << qint64(20) << many;
    // By these rows, 21, 31, 101, 111 and 1001 take the "one" ending, while 22 and 24 take "many".
    QTest::addRow("21") << qint64(21) << one;
    QTest::addRow("22") << qint64(22) << many;
    QTest::addRow("24") << qint64(24) << many;
    QTest::addRow("31") << qint64(31) << one;
    QTest::addRow("101") << qint64(101) << one;
    QTest::addRow("111") << qint64(111) << one;
    QTest::addRow("112") << qint64(112) << many;
    QTest::addRow("1001") << qint64(1001) << one;
    // Counts above 32767 are covered too: 40001 takes the "one" ending, like 1001.
    QTest::addRow("above 32767") << qint64(40001) << one;
}

void TestJournalRules::recordsWord() {
    QFETCH(qint64, count);
    QFETCH(QString, question);
    QCOMPARE(velmora::journal::recordsWord(count), question);
    // The question joins "Удалить ", the count in plain digits and the ending with its question
    // mark.
    QCOMPARE(deleteRowsQuestion(count), QStringLiteral("Удалить ") + QString::number(count) + question);
}

void TestJournalRules::markForView_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The grouping separator is read from the locale, so the "grouped" row expects whatever
    // Russian grouping that locale gives.
    const QString group = kRussian.groupSeparator();
    // Stored marks use a comma. The shown text always uses a point and two decimals, whatever the
    // locale.
    QTest::addRow("one decimal") << kRussian << QStringLiteral("9,5") << QStringLiteral("9.50");
    QTest::addRow("as sent") << kRussian << QStringLiteral("9,50") << QStringLiteral("9.50");
    QTest::addRow("ten") << kRussian << QStringLiteral("10,00") << QStringLiteral("10.00");
    QTest::addRow("leading zero") << kRussian << QStringLiteral(",5") << QStringLiteral("0.50");
    // 8.125 rounds up to 8.13.
    QTest::addRow("rounded") << kRussian << QStringLiteral("8,125") << QStringLiteral("8.13");
    QTest::addRow("blanks around") << kRussian << QStringLiteral(" 7,3 ") << QStringLiteral("7.30");
    QTest::addRow("whole") << kRussian << QStringLiteral("7") << QStringLiteral("7.00");
    QTest::addRow("grouped") << kRussian << QStringLiteral("1234,5")
                             << QStringLiteral("1") + group + "234.50";
    // The English locale reads the same comma mark, so reading the stored form does not follow the
    // locale.
    QTest::addRow("english") << kEnglish << QStringLiteral("9,5") << QStringLiteral("9.50");
    // Text that is not a number is shown unchanged.
    QTest::addRow("no number") << kRussian << QStringLiteral("н/я") << QStringLiteral("н/я");
    QTest::addRow("empty") << kRussian << QString() << QString();
}

void TestJournalRules::markForView() {
    QFETCH(QLocale, locale);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(velmora::journal::markForView(stored, locale), shown);
}

void TestJournalRules::markValue_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    // A comma and a point are both read as the decimal mark.
    QTest::addRow("9,50") << "9,50" << true << 9.5;
    QTest::addRow("9,5") << "9,5" << true << 9.5;
    QTest::addRow("10,00") << "10,00" << true << 10.0;
    QTest::addRow("0,25") << "0,25" << true << 0.25;
    QTest::addRow("negative") << "-0,50" << true << -0.5;
    QTest::addRow("a point taken too") << "8.35" << true << 8.35;
    QTest::addRow("blanks around") << " 7,00 " << true << 7.0;
    QTest::addRow("whole number") << "7" << true << 7.0;
    // No grouping is stored, so "1234,5" reads as one number.
    QTest::addRow("over a thousand, no grouping stored") << "1234,5" << true << 1234.5;
    // When isNumber is false, value is not checked.
    QTest::addRow("empty") << "" << false << 0.0;
    // ",,00" and "1,2,3" fail on the extra comma. A blank inside fails, though blanks around pass.
    QTest::addRow("no mark") << ",,00" << false << 0.0;
    QTest::addRow("two commas") << "1,2,3" << false << 0.0;
    QTest::addRow("blank inside") << "9,5 0" << false << 0.0;
    // Texts for infinity and NaN give no value.
    QTest::addRow("infinity") << "inf" << false << 0.0;
    QTest::addRow("not a number") << "nan" << false << 0.0;
    QTest::addRow("text") << "н/я" << false << 0.0;
}

void TestJournalRules::markValue() {
    QFETCH(QString, stored);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    const std::optional<double> number = velmora::journal::markValue(stored);
    QCOMPARE(number.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*number, value);
}

void TestJournalRules::compareDecimalTexts_data() {
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addRow("equal") << qint64(42) << qint64(42);
    // "10" comes before "9" because '1' sorts below '9'.
    QTest::addRow("10 before 9") << qint64(10) << qint64(9);
    QTest::addRow("longer after its prefix") << qint64(1) << qint64(10);
    QTest::addRow("prefix with zeros") << qint64(100) << qint64(10);
    QTest::addRow("same length") << qint64(123) << qint64(124);
    // "12" is a prefix of "120", so the shorter text comes first.
    QTest::addRow("scaled equal, shorter first") << qint64(12) << qint64(120);
    QTest::addRow("longest scaled") << qint64(999'999'999'999'999'999) << qint64(1);
    QTest::addRow("zero") << qint64(0) << qint64(1);
    // "-5" comes before "3" because '-' sorts below every digit.
    QTest::addRow("negative") << qint64(-5) << qint64(3);
    // The largest value's text begins with '9', so it follows "9" as the longer text.
    QTest::addRow("largest") << std::numeric_limits<qint64>::max() << qint64(9);
    // Against "-1", the second characters '9' and '1' put the smallest value after -1.
    QTest::addRow("smallest") << std::numeric_limits<qint64>::min() << qint64(-1);
}

void TestJournalRules::compareDecimalTexts() {
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    // As the texts of the numbers compare.
    const int texts = QString::number(a).compare(QString::number(b));
    const int expected = texts < 0 ? -1 : (texts > 0 ? 1 : 0);
    QCOMPARE(velmora::journal::compareDecimalTexts(a, b), expected);
    // Swapping the arguments must flip the sign.
    QCOMPARE(velmora::journal::compareDecimalTexts(b, a), -expected);
}

void TestJournalRules::generalDateTime_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("shown");
    // Format "dd.MM.yyyy HH:mm:ss", with leading zeros on day, month and hours.
    QTest::addRow("day time") << QDateTime(QDate(2024, 12, 14), QTime(10, 30, 5))
                              << QStringLiteral("14.12.2024 10:30:05");
    QTest::addRow("morning") << QDateTime(QDate(2025, 1, 2), QTime(9, 5, 0))
                             << QStringLiteral("02.01.2025 09:05:00");
    // At exactly midnight only the date is shown; one second later the time comes back.
    QTest::addRow("midnight") << QDateTime(QDate(2024, 12, 14), QTime(0, 0, 0))
                              << QStringLiteral("14.12.2024");
    QTest::addRow("just after midnight")
        << QDateTime(QDate(2024, 12, 14), QTime(0, 0, 1)) << QStringLiteral("14.12.2024 00:00:01");
}

void TestJournalRules::generalDateTime() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, shown);
    QCOMPARE(velmora::journal::generalDateTime(moment, kRussian), shown);
}

void TestJournalRules::sortKey_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("key");
    // 1899-12-30 is day zero, so the whole part counts days from it.
    QTest::addRow("day zero") << kRussian << QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                              << QStringLiteral("0,00000000");
    // 2024-12-14 is day 45640, and 10:30 is 10.5/24 = 0.4375 of a day. This gives 45640 and
    // 0.4375, written with eight decimals and the Russian comma.
    QTest::addRow("half past ten") << kRussian << QDateTime(QDate(2024, 12, 14), QTime(10, 30))
                                   << QStringLiteral("45640,43750000");
    // The English locale writes a point; 18:00 is 0.75 of a day.
    QTest::addRow("point separator") << kEnglish << QDateTime(QDate(2024, 12, 14), QTime(18, 0))
                                     << QStringLiteral("45640.75000000");
}

void TestJournalRules::sortKey() {
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, moment);
    QFETCH(QString, key);
    QCOMPARE(velmora::journal::sortKey(moment, locale), key);
}

void TestJournalRules::sortKeysCompareInTimeOrder() {
    // Moments one millisecond, one second and one day apart, across a year end.
    const QDateTime base(QDate(2024, 12, 31), QTime(23, 59, 59, 998));
    const QList<QDateTime> moments = {base, base.addMSecs(1), base.addMSecs(2), base.addSecs(1),
                                      base.addDays(1)};
    // Each key is compared as text with the one before it, so text order must follow time order
    // down to one millisecond.
    for (qsizetype i = 1; i < moments.size(); ++i) {
        const QString earlier = velmora::journal::sortKey(moments.at(i - 1), kRussian);
        const QString later = velmora::journal::sortKey(moments.at(i), kRussian);
        // Both keys go into the failure message.
        QVERIFY2(earlier < later, qPrintable(earlier + " / " + later));
    }
}

void TestJournalRules::storedDateTime() {
    const QDateTime moment(QDate(2024, 12, 14), QTime(10, 30, 5, 42));
    // Stored form "yyyy-MM-dd HH:mm:ss.zzz", always with three millisecond digits.
    QCOMPARE(velmora::journal::storedDateTime(moment), QStringLiteral("2024-12-14 10:30:05.042"));
    QCOMPARE(parseStoredDateTime(velmora::journal::storedDateTime(moment)), moment);
    // Without milliseconds the parse gives none, 42 ms before moment.
    QCOMPARE(parseStoredDateTime(QStringLiteral("2024-12-14 10:30:05")), moment.addMSecs(-42));
    // A 'T' separator and surrounding blanks are accepted.
    QCOMPARE(parseStoredDateTime(QStringLiteral(" 2024-12-14T10:30:05.042 ")), moment);
    // A day-first date, month 13, a letter in the hour and the empty text each give an invalid
    // QDateTime.
    QVERIFY(!parseStoredDateTime(QStringLiteral("14.12.2024")).isValid());
    QVERIFY(!parseStoredDateTime(QStringLiteral("2024-13-14 10:30:05")).isValid());
    QVERIFY(!parseStoredDateTime(QStringLiteral("2024-12-14 1x:30:05.000")).isValid());
    QVERIFY(!parseStoredDateTime(QString()).isValid());
    // Stored texts order as the moments do.
    QVERIFY(velmora::journal::storedDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 0))) <
            velmora::journal::storedDateTime(QDateTime(QDate(2025, 1, 2), QTime(1, 0))));
}

void TestJournalRules::shortDate() {
    // Short date "dd.MM.yyyy", with leading zeros as in 02.01.2025.
    QCOMPARE(velmora::journal::shortDate(QDate(2024, 12, 14), kRussian), QStringLiteral("14.12.2024"));
    QCOMPARE(velmora::journal::shortDate(QDate(2025, 1, 2), kRussian), QStringLiteral("02.01.2025"));
}

void TestJournalRules::storedMoment_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment"); // invalid: no moment
    // A valid QDateTime is the moment the text must decode to. An invalid one marks text that must
    // give kNoMoment.
    QTest::addRow("stored form") << "2024-12-14 10:30:05.250"
                                 << QDateTime(QDate(2024, 12, 14), QTime(10, 30, 5, 250));
    QTest::addRow("without milliseconds")
        << "2024-12-14 10:30:05" << QDateTime(QDate(2024, 12, 14), QTime(10, 30, 5));
    QTest::addRow("midnight") << "2024-12-15 00:00:00.000" << QDateTime(QDate(2024, 12, 15), QTime(0, 0));
    QTest::addRow("ISO with T") << "2024-12-14T10:30:05" << QDateTime(QDate(2024, 12, 14), QTime(10, 30, 5));
    // February 30 does not exist, so the text gives no moment though its form is right.
    QTest::addRow("no such day") << "2024-02-30 10:00:00.000" << QDateTime();
    // U+00A0 and U+0085 around the text are trimmed like ASCII blanks.
    QTest::addRow("blanks beyond ASCII around") << QString::fromUtf16(u"\u00A02024-12-14 10:30:05\u0085")
                                                << QDateTime(QDate(2024, 12, 14), QTime(10, 30, 5));
    QTest::addRow("year not digits") << "abcd-12-14 10:30:05.000" << QDateTime();
    // The ISO form with 'T' also refuses a year holding a letter.
    QTest::addRow("year not digits, ISO form") << "20x4-12-14T10:30:05" << QDateTime();
    QTest::addRow("text") << "вчера" << QDateTime();
    QTest::addRow("empty") << "" << QDateTime();
}

void TestJournalRules::storedMoment() {
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);
    // The moment as a single qint64; kNoMoment is what text without a moment gives.
    const qint64 read = velmora::journal::storedMoment(text);
    // The engine's UTF-8 bytes read as the text does.
    const QByteArray utf8 = text.toUtf8();
    // The QUtf8StringView overload must give the same number as the QString one, for every row.
    QCOMPARE(velmora::journal::storedMoment(QUtf8StringView(utf8)), read);
    if (!moment.isValid()) {
        QCOMPARE(read, kNoMoment);
        // Without a moment, both view texts are empty.
        QCOMPARE(velmora::journal::generalDateTime(read), QString());
        QCOMPARE(velmora::journal::sortKey(read), QString());
        return;
    }
    // momentDay and momentTime decode the number back into the date and the time.
    QCOMPARE(velmora::journal::momentDay(read), moment.date());
    QCOMPARE(velmora::journal::momentTime(read), moment.time());
    QCOMPARE(velmora::journal::parseStoredDateTime(text), moment);
    // The view's texts are those of the moment as a date-time.
    QCOMPARE(velmora::journal::generalDateTime(read, kRussian),
             velmora::journal::generalDateTime(moment, kRussian));
    // The sort key from the number matches the one from the QDateTime.
    QCOMPARE(velmora::journal::sortKey(read, kRussian), velmora::journal::sortKey(moment, kRussian));
    // Later moments are larger numbers.
    QVERIFY(velmora::journal::storedMoment(velmora::journal::storedDateTime(moment.addMSecs(1))) > read);
}

void TestJournalRules::textCollatorOrder_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("order"); // -1: first comes first, 0: equal
    // "анна" comes before "Борис", so a small first letter is not held back behind capitals.
    QTest::addRow("capital beside small") << "анна"
                                          << "Борис" << -1;
    // Texts that differ only in case compare equal.
    QTest::addRow("case is no difference") << "Анна"
                                           << "анна" << 0;
    QTest::addRow("Ё beside Е, before Ж") << "Ёлкина"
                                          << "Жукова" << -1;
    // Ёжикова comes before Елина: Ё and Е count as one letter here, so ж and л decide.
    QTest::addRow("Е and Ё by the next letter") << "Ёжикова"
                                                << "Елина" << -1;
    QTest::addRow("е and Ё by the next letter") << "Елина"
                                                << "ёлкина" << -1;
    // 1 means first sorts after second: Я comes after Ё.
    QTest::addRow("Я last") << "Яна"
                            << "ёж" << 1;
    // Cyrillic letters sort before Latin ones.
    QTest::addRow("Cyrillic before Latin") << "Яна"
                                           << "Anna" << -1;
    QTest::addRow("shorter first") << "Ан"
                                   << "Анна" << -1;
}

void TestJournalRules::textCollatorOrder() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, order);
    // The same collator is checked two ways, by direct comparison and by comparing sort keys, and
    // both must agree.
    const QCollator collator = textCollator();
    const int c = collator.compare(first, second);
    // (c > 0) - (c < 0) reduces any result to -1, 0 or 1.
    QCOMPARE((c > 0) - (c < 0), order);
    // QCollatorSortKey::compare must give the same order as collator.compare.
    const int k = collator.sortKey(first).compare(collator.sortKey(second));
    QCOMPARE((k > 0) - (k < 0), order);
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough because this file uses no
// pixmaps or icons.
QTEST_GUILESS_MAIN(TestJournalRules)
#include "tst_journal_rules.moc"
