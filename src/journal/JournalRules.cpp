/*
 * Holds the results journal's pure rules: the wording of the deletion question, the stored
 * date-time text, reading that text into one millisecond count, and how marks, dates and sort keys
 * are shown, plus a text-order comparison of numbers and the collator. Both storedMoment overloads
 * trim their input and hand it to the one momentOf template, which reads UTF-16 and UTF-8 views
 * alike through the unit overloads. momentDay and momentTime split that count again.
 * generalDateTime and sortKey each take either a QDateTime or such a count and funnel into one
 * private helper taking a day and a time. The only shared state is the constant stored format.
 */
#include "JournalRules.h"

#include <cmath>
#include <string_view>

namespace velmora::journal {

// Only 2, 3 and 4 take " записи?", and only counts above 20 ending in 1 take " запись?". So 21
// gives " запись?", while 11 and 22 both give " записей?".
QString recordsWord(qint64 count) {
    if (count >= 2 && count <= 4)
        return QStringLiteral(" записи?");
    if (count > 20 && count % 10 == 1)
        return QStringLiteral(" запись?");
    return QStringLiteral(" записей?");
}

QString deleteRowsQuestion(qint64 count) {
    return QStringLiteral("Удалить ") + QString::number(count) + recordsWord(count);
}

namespace {
// Always 23 characters long, the length momentOf reads by position.
const QString kStoredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

QString storedDateTime(const QDateTime &moment) {
    return moment.toString(kStoredFormat);
}

namespace {

// These overloads let digits and momentOf read both QChar and char views; a char goes through
// unsigned char so that bytes from 0x80 up never turn negative.
int unit(QChar c) {
    return c.unicode();
}
int unit(char c) {
    return static_cast<unsigned char>(c);
}

// Reads `count` decimal digits at `at`; -1 when any of them is no digit.
template <typename View> int digits(View text, qsizetype at, qsizetype count) {
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const int c = unit(text[i]);
        if (c < '0' || c > '9')
            return -1;
        // Four digits stay within 9999, so the value cannot overflow; "07" gives 7.
        value = value * 10 + (c - '0');
    }
    return value;
}

// The view reads one of these per row: the fixed stored form is read by
// position, which is far quicker than a format-driven parse. Other texts
// are read as ISO 8601.
template <typename View> qint64 momentOf(View t) {
    // The fixed shape is 19 characters without milliseconds or 23 with them, with separators at 4,
    // 7, 10 (blank or 'T'), 13 and 16, and '.' at 19.
    if ((t.size() == 19 || t.size() == 23) && unit(t[4]) == '-' && unit(t[7]) == '-' &&
        (unit(t[10]) == ' ' || unit(t[10]) == 'T') && unit(t[13]) == ':' && unit(t[16]) == ':' &&
        (t.size() == 19 || unit(t[19]) == '.')) {
        // A year that is no digits reads as -1, which QDate takes for 1 BC.
        const int year = digits(t, 0, 4);
        if (year < 0)
            return kNoMoment;
        // A month or day part that is no digits reads as -1 and makes the date invalid, which the
        // check below catches.
        const QDate day(year, digits(t, 5, 2), digits(t, 8, 2));
        const QTime time(digits(t, 11, 2), digits(t, 14, 2), digits(t, 17, 2),
                         t.size() == 23 ? digits(t, 20, 3) : 0);
        if (day.isValid() && time.isValid())
            return day.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay();
        return kNoMoment;
    }
    // Only the parsed date and time parts go into the number, as in the fixed form.
    const QDateTime other = QDateTime::fromString(t.toString(), Qt::ISODateWithMs);
    if (!other.isValid())
        return kNoMoment;
    return other.date().toJulianDay() * kMsPerDay + other.time().msecsSinceStartOfDay();
}

} // namespace

qint64 storedMoment(QStringView text) {
    // Surrounding blanks would otherwise break the length check.
    return momentOf(text.trimmed());
}

qint64 storedMoment(QUtf8StringView text) {
    // A stored moment is plain ASCII. Anything else is read as the text it
    // encodes, so that both readers take the same bytes alike (a byte of a
    // longer character is no blank on its own).
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return storedMoment(QStringView(QString::fromUtf8(text.data(), text.size())));
    // The bytes are all ASCII here, so trimming byte by byte matches trimming the decoded text,
    // with no copy.
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && QChar::isSpace(unit(text[first])))
        ++first;
    while (end > first && QChar::isSpace(unit(text[end - 1])))
        --end;
    return momentOf(text.sliced(first, end - first));
}

QDate momentDay(qint64 moment) {
    // For the moments built from four-digit years the count is positive, so division gives the
    // Julian day and the remainder gives the milliseconds into it.
    return moment == kNoMoment ? QDate() : QDate::fromJulianDay(moment / kMsPerDay);
}

QTime momentTime(qint64 moment) {
    return moment == kNoMoment ? QTime()
                               : QTime::fromMSecsSinceStartOfDay(static_cast<int>(moment % kMsPerDay));
}

QDateTime parseStoredDateTime(const QString &text) {
    // Goes through the same reader as the view, so both accept exactly the same texts.
    const qint64 moment = storedMoment(text);
    if (moment == kNoMoment)
        return QDateTime();
    return QDateTime(momentDay(moment), momentTime(moment));
}

QString shortDate(const QDate &day, const QLocale &locale) {
    return locale.toString(day, QLocale::ShortFormat);
}

std::optional<double> markValue(const QString &storedMark) {
    QString number = storedMark.trimmed();
    // Turning commas into points lets the C locale read "9,5" and "9.5" alike; the finiteness
    // check below rejects "inf" and "nan".
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString markForView(const QString &storedMark, const QLocale &locale) {
    const std::optional<double> value = markValue(storedMark);
    if (!value) {
        QString text = storedMark.trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        return text;
    }
    // A locale whose decimal separator is a comma writes "9,50", which becomes "9.50".
    QString shown = locale.toString(*value, 'f', 2);
    shown.replace(QLatin1Char(','), QLatin1Char('.'));
    return shown.trimmed();
}

namespace {

QString generalDateTime(const QDate &day, const QTime &time, const QLocale &locale) {
    const QString dayText = locale.toString(day, QLocale::ShortFormat);
    // Milliseconds are not looked at, so 00:00:00.500 still shows the date alone.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return dayText;
    // The regional short time form with the seconds added after the minutes.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // "HH:mm" becomes "HH:mm:ss"; a format that already shows seconds is kept as it is.
    if (!format.contains(QLatin1Char('s')))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return dayText + QLatin1Char(' ') + locale.toString(time, format);
}

QString sortKey(const QDate &day, const QTime &time, const QLocale &locale) {
    // Day 0 is 30 December 1899, so noon on 1 January 1900 gives 2 + 0.5, written as "2.50000000"
    // in the C locale.
    const qint64 days = QDate(1899, 12, 30).daysTo(day);
    const double fraction = time.msecsSinceStartOfDay() / 86'400'000.0;
    QLocale plain = locale;
    // Without group separators the digits run unbroken, so keys with the same number of whole
    // digits compare as text in time order.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(days) + fraction, 'f', 8);
}

} // namespace

QString generalDateTime(const QDateTime &moment, const QLocale &locale) {
    if (!moment.isValid())
        return QString();
    return generalDateTime(moment.date(), moment.time(), locale);
}

QString generalDateTime(qint64 moment, const QLocale &locale) {
    if (moment == kNoMoment)
        return QString();
    return generalDateTime(momentDay(moment), momentTime(moment), locale);
}

QString sortKey(const QDateTime &moment, const QLocale &locale) {
    if (!moment.isValid())
        return QString();
    return sortKey(moment.date(), moment.time(), locale);
}

QString sortKey(qint64 moment, const QLocale &locale) {
    if (moment == kNoMoment)
        return QString();
    return sortKey(momentDay(moment), momentTime(moment), locale);
}

int compareDecimalTexts(qint64 a, qint64 b) {
    // Values below 10^18 have at most 18 digits, so scaling them up to 18 digits stays below 2^64.
    constexpr qint64 kScalable = 1'000'000'000'000'000'000; // 19 digits still fit when scaled
    if (a >= 0 && b >= 0 && a < kScalable && b < kScalable) {
        // Without writing: the shorter text scaled to the longer's length
        // compares as the texts do; equal so far, the shorter comes first.
        const auto digits = [](quint64 v) {
            int n = 1;
            while (v >= 10) {
                v /= 10;
                ++n;
            }
            return n;
        };
        quint64 x = static_cast<quint64>(a);
        quint64 y = static_cast<quint64>(b);
        const int dx = digits(x);
        const int dy = digits(y);
        for (int i = dx; i < dy; ++i)
            x *= 10;
        for (int i = dy; i < dx; ++i)
            y *= 10;
        if (x != y)
            return x < y ? -1 : 1;
        // a=10, b=9: 9 is scaled to 90, and 10 < 90 gives -1. a=1, b=10: 1 is scaled to 10, the
        // values are equal, and the shorter text gives -1.
        return dx == dy ? 0 : (dx < dy ? -1 : 1);
    }
    // Written into small buffers of the stack otherwise.
    const auto write = [](qint64 value, char *end) {
        char *at = end;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic also gives the magnitude of the most negative value.
        quint64 rest = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
        do {
            *--at = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (negative)
            *--at = '-';
        return at;
    };
    char x[24];
    // Twenty characters at most are needed: 19 digits and a sign.
    char y[24];
    const char *xs = write(a, x + sizeof x);
    const char *ys = write(b, y + sizeof y);
    const std::string_view xv(xs, static_cast<size_t>(x + sizeof x - xs));
    const std::string_view yv(ys, static_cast<size_t>(y + sizeof y - ys));
    // The comparison is byte by byte, and '-' sorts before every digit.
    const int c = xv.compare(yv);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QCollator textCollator() {
    // The order is fixed to Russian, whatever the system locale is.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace velmora::journal
