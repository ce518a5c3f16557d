/*
 * Converts between QString and single-byte Windows-1251 text. Bytes below 0x80 are ASCII. 0xC0 to
 * 0xFF map by offset arithmetic, and 0x80 to 0xBF go through the 64-entry table. encode writes one
 * byte per character, with '?' for anything outside the code page. decode always gives one UTF-16
 * unit per byte.
 */
#include "Windows1251.h"

#include <array>

namespace velmora::cp1251 {

namespace {

// Characters of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char byteFor(char16_t c) {
    if (c < 0x80)
        return static_cast<char>(c);
    // The offset from U+0410 is added to 0xC0: U+0410 gives 0xC0 and U+044F gives 0xFF.
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<char>(0xC0 + (c - 0x0410));
    // A linear search over 64 entries; the index found is the byte's offset from 0x80.
    for (size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == c)
            return static_cast<char>(0x80 + i);
    }
    // Any character with no byte in the code page, a lone surrogate included, becomes '?'.
    return '?';
}

} // namespace

QByteArray encode(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A valid pair is consumed whole, so it yields a single '?' rather than two.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            // One character outside the code page, whatever its two halves.
            bytes.append('?');
            ++i;
            continue;
        }
        bytes.append(byteFor(c.unicode()));
    }
    return bytes;
}

QString decode(const QByteArray &bytes) {
    // Every byte maps to exactly one UTF-16 unit, so the length is known in advance and each slot
    // is filled below.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        char16_t c;
        if (b < 0x80)
            c = b;
        else if (b >= 0xC0)
            c = static_cast<char16_t>(0x0410 + (b - 0xC0));
        else
            c = kUpperHalf[b - 0x80];
        out[i] = QChar(c);
    }
    return text;
}

} // namespace velmora::cp1251
