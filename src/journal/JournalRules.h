#pragma once

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUtf8StringView>
#include <limits>
#include <optional>

// Pure rules of the results journal: how stored values are written and shown.
// No widgets and no database here.
namespace velmora::journal {

// Question asked before deleting `count` selected rows (any count but one):
// "Удалить " + count + " записи?" / " запись?" / " записей?".
QString deleteRowsQuestion(qint64 count);

// The word that follows the count in that question, with its question mark:
// " записи?" for 2, 3 and 4; " запись?" above 20 when the last digit is 1;
// " записей?" for every other count.
QString recordsWord(qint64 count);

// How RESTABLE_DATETIME is stored: local time as "yyyy-MM-dd HH:mm:ss.zzz",
// which sorts in time order as text and is read by the engine's date functions.
QString storedDateTime(const QDateTime &moment);
// Reads a stored RESTABLE_DATETIME back; invalid when the text is no date-time.
QDateTime parseStoredDateTime(const QString &text);

// A stored moment as the wall-clock reading it holds, kept as one number
// (milliseconds since the start of the Julian day count): reading it takes
// no time-zone conversion, and the numbers compare in time order.
inline constexpr qint64 kNoMoment = std::numeric_limits<qint64>::min();
inline constexpr qint64 kMsPerDay = 86'400'000;
// kNoMoment when the text is no stored date-time.
qint64 storedMoment(QStringView text);
qint64 storedMoment(QUtf8StringView text);
QDate momentDay(qint64 moment);
QTime momentTime(qint64 moment);

// The day as the judge's regional settings write it in short form (RESTABLE_DATE).
QString shortDate(const QDate &day, const QLocale &locale = QLocale());

// The stored mark read as a number whose decimal separator is the comma ("9,5"
// is 9.5; a point is taken as well); none for a text that is no finite number.
std::optional<double> markValue(const QString &storedMark);

// The mark as the view shows it: the stored text read as a number with a
// decimal comma, written with two decimals in the regional form, every comma
// then turned into a point ("9,5" shows as "9.50"). A text that is no number
// is shown as stored, commas turned into points.
QString markForView(const QString &storedMark, const QLocale &locale = QLocale());

// The regional general date-and-time form: short date and time with seconds;
// a time of exactly midnight shows the date alone.
QString generalDateTime(const QDateTime &moment, const QLocale &locale = QLocale());
QString generalDateTime(qint64 moment, const QLocale &locale = QLocale());

// The moment as a day number (days since 30 December 1899, the time of day as
// the fraction) with eight decimals and the regional decimal separator and no
// digit grouping, so that the texts of one era compare in time order.
QString sortKey(const QDateTime &moment, const QLocale &locale = QLocale());
QString sortKey(qint64 moment, const QLocale &locale = QLocale());

// How the decimal texts of two numbers compare as texts ("10" before "9"),
// without writing them: -1, 0 or 1.
int compareDecimalTexts(qint64 a, qint64 b);

// Texts in the order a Russian reader expects: capitals and small letters side
// by side, "Ё" beside "Е" (the athlete list and the sort by a text column).
QCollator textCollator();

} // namespace velmora::journal
