#include "UpdateManifest.h"

#include "VersionKey.h"

#include <QList>
#include <QMap>

namespace velmora {

namespace {

constexpr qsizetype kSha256Size = 32;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A positive decimal number of bytes, digits only; a number too long to be a
// file's size is refused rather than wrapped.
std::optional<qint64> parseSize(const QByteArray &text) {
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    const qint64 size = text.toLongLong();
    if (size <= 0)
        return std::nullopt;
    return size;
}

// "TQ.<major>.<minor>" and nothing else, both numbers of ASCII digits: a
// version that the comparison with the program's own orders by its numbers.
bool orderableVersion(const QString &version) {
    return version.startsWith(kVersionTag) && version.count(QLatin1Char('.')) == 2 &&
           versionNumbers(version).has_value();
}

} // namespace

QByteArray sha256FromHex(const QByteArray &hex) {
    if (hex.size() != 2 * kSha256Size)
        return {};
    for (const char c : hex)
        if (!isHexDigit(c))
            return {};
    return QByteArray::fromHex(hex);
}

std::optional<UpdateManifest> parseUpdateManifest(const QByteArray &text) {
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3); // a byte-order mark some editors write
    QMap<QByteArray, QByteArray> values;
    const QList<QByteArray> lines = body.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        if (key != "product" && key != "version" && key != "size" && key != "sha256")
            continue;
        // A key given twice makes the manifest say two things: it says none.
        if (values.contains(key))
            return std::nullopt;
        values.insert(key, line.mid(equals + 1).trimmed());
    }

    UpdateManifest manifest;
    manifest.product = QString::fromUtf8(values.value("product"));
    manifest.version = QString::fromUtf8(values.value("version"));
    const std::optional<qint64> size = parseSize(values.value("size"));
    manifest.sha256 = sha256FromHex(values.value("sha256"));
    if (manifest.product.isEmpty() || !orderableVersion(manifest.version) || !size ||
        manifest.sha256.isEmpty())
        return std::nullopt;
    manifest.size = *size;
    return manifest;
}

} // namespace velmora
