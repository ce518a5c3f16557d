#include "VersionKey.h"

#include <QStringList>

namespace velmora {

namespace {

constexpr qsizetype kPieceLength = 20;

QString twoDigits(const QString &part) {
    return part.size() == 1 ? QStringLiteral("0") + part : part;
}

} // namespace

QString VersionKey(const QString &version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return version;
    return twoDigits(parts.at(1)) + twoDigits(parts.at(2));
}

QString cutSiteVersion(const QString &pageText) {
    const qsizetype tag = pageText.indexOf(kVersionTag);
    if (tag < 0)
        return {};
    const QString piece = pageText.mid(tag, kPieceLength);
    const qsizetype close = piece.indexOf(QLatin1Char(')'));
    return close < 0 ? piece : piece.left(close);
}

bool isNewerVersion(const QString &siteVersion, const QString &ownVersion) {
    // QString orders by UTF-16 code units; a proper beginning orders first.
    return QString::compare(VersionKey(siteVersion), VersionKey(ownVersion), Qt::CaseSensitive) > 0;
}

} // namespace velmora
