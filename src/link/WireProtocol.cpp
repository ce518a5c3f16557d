/*
 * Builds the workstation's outgoing wire messages and reads the server's. A fixed keyword table
 * classifies a message by how it begins; readMessages feeds one read through a fresh StreamReader
 * and then releases whatever it held, so a single read is parsed completely. Request splits a
 * request's text at "|". leadingNumber and roundHalfEven turn field text into numbers. The only
 * shared state is the static keyword table.
 */
#include "WireProtocol.h"

#include "StreamReader.h"
#include "values/MarkRequest.h"

#include <charconv>
#include <cmath>
#include <string>

namespace velmora::wire {

namespace {

bool isValBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

} // namespace

// Each field is followed by "|" and the workstation index sits right after "mark". For example,
// index 2 and fields M, J, A and W give "mark2|M|J|A|W|".
QString markMessage(int workstationIndex, const QString &mark, const QString &judgeName,
                    const QString &athlete, const QString &workstationName) {
    const QString bar = QStringLiteral("|");
    return QStringLiteral("mark") + QString::number(workstationIndex) + bar + mark + bar + judgeName + bar +
           athlete + bar + workstationName + bar;
}

// The keyword is joined directly to the header, with no separator. The header ends in two carriage
// returns before the text.
QString textMessage(const QString &keyword, const QString &judgeName, const QString &workstationName,
                    const QString &text) {
    return keyword + QStringLiteral("Сообщение от ") + judgeName + QStringLiteral(" ") + workstationName +
           QStringLiteral(":\r\r") + text;
}

QString withWindowsLineBreaks(const QString &text) {
    QString out;
    out.reserve(text.size() + text.count(QLatin1Char('\n')));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A "\r" is added only before a "\n" not already preceded by one, so "a\nb\r\nc" becomes
        // "a\r\nb\r\nc". The reserve above allows for the case where every "\n" needs one.
        if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r')))
            out.append(QLatin1Char('\r'));
        out.append(c);
    }
    return out;
}

const QList<Keyword> &keywords() {
    // classify returns the first entry whose text begins the message, so this order decides
    // between two keywords when one begins the other.
    static const QList<Keyword> table = {{Kind::SrvCanceled, kSrvCanceled}, {Kind::Msg, kMsg},
                                         {Kind::ErrField, kErrField},       {Kind::Get, kGet},
                                         {Kind::NotReplay, kNotReplay},     {Kind::Member, kMember}};
    return table;
}

Kind classify(QStringView message) {
    for (const Keyword &keyword : keywords()) {
        if (message.startsWith(keyword.text))
            return keyword.kind;
    }
    return Kind::Other;
}

qsizetype keywordLength(Kind kind) {
    for (const Keyword &keyword : keywords()) {
        if (keyword.kind == kind)
            return keyword.text.size();
    }
    return 0;
}

// ReadAs::Keywords leaves no connection answer pending. Otherwise the first message is the
// connection answer, which counts as awaited only for ReadAs::Answer.
QList<Message> readMessages(const QString &read, ReadAs as) {
    StreamReader reader;
    if (as != ReadAs::Keywords)
        reader.startConnection();
    QList<Message> messages = reader.take(read, as == ReadAs::Answer);
    messages += reader.release();
    return messages;
}

Request::Request(const QString &text) {
    // An empty request has no fields at all, not one empty field.
    if (!text.isEmpty())
        m_fields = text.split(QLatin1Char('|'));
}

double Request::sportValue() const {
    // A missing field reads as an empty string, which gives 0.0.
    return leadingNumber(m_fields.value(1));
}

QString Request::group() const {
    return trimBlanks(m_fields.value(2));
}

// Spaces, tabs and newlines are skipped anywhere, even between digits, so " 1 2.5x" reads 12.5. A
// sign counts only before the first digit. Text with no digit at all gives 0.0, and anything after
// the number is ignored.
double leadingNumber(const QString &text) {
    // Gather the numeric part as ASCII, passing over blanks, then read it
    // independently of the program's locale.
    std::string number;
    number.reserve(32);
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isValBlank(text.at(i)))
            ++i;
    };
    auto isDigit = [&](qsizetype at) {
        return at < n && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool anyDigit = false;
    for (;; ++i) {
        skipBlanks();
        if (!isDigit(i))
            break;
        number.push_back(static_cast<char>(text.at(i).unicode()));
        anyDigit = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        number.push_back('.');
        for (++i;; ++i) {
            skipBlanks();
            if (!isDigit(i))
                break;
            number.push_back(static_cast<char>(text.at(i).unicode()));
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < n) {
        const QChar e = text.at(i).toLower();
        // Both "e" and "d" mark an exponent, so "1.5d2" gives 150. The exponent is kept only if a
        // digit follows it; "3e" reads as 3.
        if (e == QLatin1Char('e') || e == QLatin1Char('d')) {
            qsizetype j = i + 1;
            std::string exponent = "e";
            while (j < n && isValBlank(text.at(j)))
                ++j;
            if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
                exponent.push_back(static_cast<char>(text.at(j++).unicode()));
            bool expDigit = false;
            for (;; ++j) {
                while (j < n && isValBlank(text.at(j)))
                    ++j;
                if (!isDigit(j))
                    break;
                exponent.push_back(static_cast<char>(text.at(j).unicode()));
                expDigit = true;
            }
            if (expDigit)
                number += exponent;
        }
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    // The sign is applied after this step, so an overflowing "-1e999" gives -HUGE_VAL. A parse
    // error of any other kind gives 0.0.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the sign of the exponent decides which.
        const bool tiny = number.find("e-") != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

} // namespace velmora::wire
