#include "MarkRules.h"

namespace velmora::marks {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QChar charAt(const QString &text, qsizetype position) {
    return position < text.size() ? text.at(position) : QChar();
}

} // namespace

QChar filterTypedChar(QChar typed, bool boxHasComma) {
    QChar c = typed;
    switch (c.unicode()) {
    case u'.':
    case u'/':
    case u'?':
    case u'б':
    case u'ю':
        c = QLatin1Char(',');
        break;
    default:
        break;
    }
    if (c == QLatin1Char(','))
        return boxHasComma ? QChar() : c;
    if (isAsciiDigit(c) || c.unicode() == kBackspace || c.unicode() == kTab)
        return c;
    return QChar();
}

QString applyKeypadKey(const QString &text, int key) {
    if (key >= 0 && key <= 9)
        return text + QChar(u'0' + key);
    if (key == kKeypadComma)
        return text.contains(QLatin1Char(',')) ? text : text + QLatin1Char(',');
    if (key == kKeypadClear)
        return QString();
    return text;
}

bool valueGreaterThan10(const QString &text) {
    qsizetype i = 0;
    // A plus sign may start a number; a minus sign makes it negative, which is
    // never greater than 10.
    if (charAt(text, 0) == QLatin1Char('+'))
        i = 1;
    else if (charAt(text, 0) == QLatin1Char('-'))
        return false;

    // Integer digits, without their leading zeros.
    while (charAt(text, i) == QLatin1Char('0'))
        ++i;
    const qsizetype intStart = i;
    while (isAsciiDigit(charAt(text, i)))
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits > 2)
        return true;
    if (intDigits < 2)
        return false;
    const int whole = (text.at(intStart).unicode() - u'0') * 10 + (text.at(intStart + 1).unicode() - u'0');
    if (whole != 10)
        return whole > 10;

    // Exactly 10: greater only with a fraction that is not all zeros.
    if (charAt(text, i) != QLatin1Char('.'))
        return false;
    for (++i; isAsciiDigit(charAt(text, i)); ++i) {
        if (text.at(i) != QLatin1Char('0'))
            return true;
    }
    return false;
}

bool needsOver100Question(const QString &text) {
    return text.indexOf(QLatin1Char(',')) >= 3;
}

QString applyOver100Answer(const QString &text, bool yes) {
    if (!yes)
        return QString();
    if (text.size() == 4)
        return text + QStringLiteral("00");
    if (text.size() == 5)
        return text + QLatin1Char('0');
    return text;
}

QString normaliseMark(const QString &input) {
    QString text = input;
    const QChar comma = QLatin1Char(',');

    // Nothing but a comma and zeros after it is no mark.
    if (text == QStringLiteral(",0") || text == QStringLiteral(",,00"))
        text.clear();

    // A leading zero not followed by a comma is the whole part of the mark.
    if (charAt(text, 0) == QLatin1Char('0') && charAt(text, 1) != comma)
        text = QStringLiteral("0,") + text.mid(1);

    // The rules below exclude each other: the first that fits applies.
    const bool commaThird = charAt(text, 2) == comma;
    if (!commaThird && valueGreaterThan10(text)) {
        text.insert(1, comma); // keyed without a comma: one digit before it
    } else if (text == QStringLiteral("10")) {
        text += QStringLiteral(",00");
    } else if (text == QStringLiteral("0,0") || text == QStringLiteral("0,") || text == QStringLiteral("0")) {
        text = QStringLiteral("0,00");
    } else if (commaThird && valueGreaterThan10(text)) {
        if (text.size() == 3)
            text += QStringLiteral("00");
        else if (text.size() == 4)
            text += QLatin1Char('0');
    }

    // Pad a single digit and a single decimal.
    if (text.size() == 1)
        text += QStringLiteral(",00");
    if (text.size() == 3)
        text += QLatin1Char('0');
    return text;
}

} // namespace velmora::marks
