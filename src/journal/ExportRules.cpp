#include "ExportRules.h"

#include <QChar>
#include <array>
#include <cmath>

namespace velmora {

namespace {

constexpr double kWidestColumn = 255.0;

// Calibri 11 at 96 dpi: pixel widths of the printable ASCII characters from ' '.
constexpr std::array<unsigned char, 95> kAsciiPixels = {
    3,  5, 6, 7, 7, 11, 10, 3, 5, 5, 7, 7, 4, 4,  4,  6,  7, 7,  7, 7, 7, 7, 7, 7,  7, 7, 4, 4, 7, 7, 7, 7,
    13, 9, 8, 8, 9, 7,  7,  9, 9, 4, 5, 8, 6, 12, 10, 10, 8, 10, 8, 7, 7, 9, 9, 13, 8, 7, 7, 5, 6, 5, 7, 7,
    4,  7, 8, 6, 8, 8,  5,  7, 8, 4, 4, 7, 4, 12, 8,  8,  8, 8,  5, 6, 5, 8, 7, 11, 7, 7, 6, 5, 7, 5, 7};

// The same for the Russian alphabet, А to я (Ё and ё apart): broad letters
// such as Ж, Ш, Щ, Ю, Ф, Ы, М take more room.
constexpr std::array<unsigned char, 64> kCyrillicPixels = [] {
    std::array<unsigned char, 64> pixels{};
    const char16_t broad[] = u"ЖШЩЮФЫМжшщюфым";
    for (size_t i = 0; i < 64; ++i) {
        const auto letter = static_cast<char16_t>(0x0410 + i);
        bool isBroad = false;
        for (const char16_t b : broad)
            isBroad = isBroad || b == letter;
        const bool capital = i < 32;
        pixels[i] = static_cast<unsigned char>(capital ? (isBroad ? 13 : 9) : (isBroad ? 11 : 8));
    }
    return pixels;
}();

int charPixels(QChar ch) {
    const char16_t u = ch.unicode();
    if (u >= 0x20 && u < 0x7F)
        return kAsciiPixels[u - 0x20];
    if (u >= 0x0410 && u <= 0x044F) // Cyrillic capitals, then small letters
        return kCyrillicPixels[u - 0x0410];
    if (u == 0x0401)
        return 9; // Ё
    if (u == 0x0451)
        return 8; // ё
    if (ch.isSpace())
        return 3;
    if (u >= 0x1100 && (ch.script() == QChar::Script_Han || ch.script() == QChar::Script_Hangul ||
                        ch.script() == QChar::Script_Hiragana || ch.script() == QChar::Script_Katakana))
        return 15;
    return 9;
}

} // namespace

int progressPercent(qint64 done, qint64 total) {
    if (total <= 0)
        return 0;
    const qint64 scaled = done * 100;
    qint64 quotient = scaled / total;
    const qint64 twiceRest = 2 * (scaled % total);
    if (twiceRest > total || (twiceRest == total && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

int textPixels(const QString &text) {
    int pixels = 0;
    for (const QChar ch : text)
        pixels += charPixels(ch);
    return qMax(pixels, static_cast<int>(text.size()) * 7);
}

double columnWidthForPixels(int pixels) {
    // A character of the default font is 7 pixels wide; a cell keeps 5 pixels
    // of margin and the text a little air.
    const double width = (pixels + 12) / 7.0;
    return qMin(kWidestColumn, std::ceil(width * 100.0) / 100.0);
}

QString exportFileName(const QDateTime &when, int attempt) {
    QString name = QStringLiteral("Оценки ") + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    if (attempt > 1)
        name += QStringLiteral(" (%1)").arg(attempt);
    return name + QStringLiteral(".xlsx");
}

} // namespace velmora
