#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

// What the maker's signed manifest says of the updater it publishes.
struct UpdateManifest {
    QString product;   // "Velmora"
    QString version;   // "TQ.<major>.<minor>"
    qint64 size = 0;   // the updater's exact size in bytes
    QByteArray sha256; // the updater's SHA-256, 32 raw bytes
};

// Reads the manifest's UTF-8 text of "key=value" lines (order free, unknown
// keys ignored, "\n" or "\r\n" line ends). Empty when a known key is missing,
// given twice or malformed: the version must read "TQ.<major>.<minor>" with
// both numbers in ASCII digits (of any length), the size a positive decimal
// number, the hash 64 hexadecimal digits.
std::optional<UpdateManifest> parseUpdateManifest(const QByteArray &text);

// Reads a SHA-256 written as 64 hexadecimal digits; empty when it is not one.
QByteArray sha256FromHex(const QByteArray &hex);

} // namespace velmora
