/*
 * Turns the bytes of an athlete list file into kept athletes and skipped rows, and checks and
 * formats one athlete for a request. readAthletesFile decodes the bytes as UTF-8 or, on any
 * decoding error, as Windows-1251, drops a leading byte-order mark and splits the text into lines.
 * Each row after the header goes through splitRow, sportIndexOf and athleteProblem; a row that
 * fails a step goes to skipped with its line number and reason, and the others are kept in file
 * order.
 */
#include "Athletes.h"

#include "Sports.h"
#include "platform/Windows1251.h"

#include <QStringDecoder>

namespace velmora::practice {

namespace {

// The fields of one row split at ";" outside quotes.
QStringList splitRow(const QString &row) {
    // A quoted part ends at a lone quote, not at a ";", so a;"b;c";d gives a, b;c and d. An
    // unclosed quote runs to the end of the row, and a row without any ";" still gives one field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < row.size() && row.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

} // namespace

QString athleteProblem(const Athlete &athlete) {
    if (athlete.name.trimmed().isEmpty())
        return QStringLiteral("не указано имя спортсмена");
    if (athlete.name.contains(QLatin1Char('|')) || athlete.group.contains(QLatin1Char('|')))
        return QStringLiteral("знак «|» недопустим в имени и группе");
    // sport is an index into sportNames(), so it must lie from 0 to one less than its size.
    if (athlete.sport < 0 || athlete.sport >= sportNames().size())
        return QStringLiteral("неизвестный вид спорта");
    return {};
}

QString requestFields(const Athlete &athlete) {
    return athlete.name + QLatin1Char('|') + QString::number(athlete.sport) + QLatin1Char('|') +
           athlete.group;
}

AthletesFile readAthletesFile(const QByteArray &bytes) {
    AthletesFile file;
    // The decoder is stateless, so after one decode of the whole buffer hasError() tells whether
    // any byte sequence was invalid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        file.windows1251 = true;
        text = cp1251::decode(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList rows = text.split(QLatin1Char('\n'));
    // The first row is the header.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        QString row = rows.at(i);
        // Rows from a file with CR LF endings keep their CR after the split on LF, so it is
        // removed here.
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        if (row.trimmed().isEmpty())
            continue;
        const QStringList fields = splitRow(row);
        if (fields.size() < 3) {
            file.skipped.append({line, QStringLiteral("нужно три поля через «;»: имя, вид спорта, группа")});
            continue;
        }
        const Athlete athlete{fields.at(0).trimmed(), sportIndexOf(fields.at(1)), fields.at(2).trimmed()};
        // An unknown sport is reported here with the text given, before athleteProblem() would
        // give only its general reason.
        if (athlete.sport < 0) {
            file.skipped.append({line, QStringLiteral("неизвестный вид спорта «") + fields.at(1).trimmed() +
                                           QStringLiteral("»")});
            continue;
        }
        const QString problem = athleteProblem(athlete);
        if (!problem.isEmpty()) {
            file.skipped.append({line, problem});
            continue;
        }
        file.athletes.append(athlete);
    }
    return file;
}

} // namespace velmora::practice
