#include "JournalRules.h"

namespace velmora::journal {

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
const QString kStoredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

QString storedDateTime(const QDateTime &moment) {
    return moment.toString(kStoredFormat);
}

QDateTime parseStoredDateTime(const QString &text) {
    const QString trimmed = text.trimmed();
    QDateTime moment = QDateTime::fromString(trimmed, kStoredFormat);
    if (!moment.isValid())
        moment = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    return moment;
}

QString shortDate(const QDate &day, const QLocale &locale) {
    return locale.toString(day, QLocale::ShortFormat);
}

QString markForView(const QString &storedMark, const QLocale &locale) {
    QString number = storedMark.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok)
        return number;
    QString shown = locale.toString(value, 'f', 2);
    shown.replace(QLatin1Char(','), QLatin1Char('.'));
    return shown.trimmed();
}

QString generalDateTime(const QDateTime &moment, const QLocale &locale) {
    if (!moment.isValid())
        return QString();
    const QString day = locale.toString(moment.date(), QLocale::ShortFormat);
    const QTime time = moment.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return day;
    // The regional short time form with the seconds added after the minutes.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s')))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return day + QLatin1Char(' ') + locale.toString(time, format);
}

QString sortKey(const QDateTime &moment, const QLocale &locale) {
    if (!moment.isValid())
        return QString();
    const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
    const double fraction = moment.time().msecsSinceStartOfDay() / 86'400'000.0;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(days) + fraction, 'f', 8);
}

} // namespace velmora::journal
