#include "VersionKey.h"

#include <QStringList>

namespace velmora {

namespace {

constexpr qsizetype kPieceLength = 20;

QString twoDigits(const QString &part) {
    return part.size() == 1 ? QStringLiteral("0") + part : part;
}

// A part of plain ASCII digits, its leading zeros dropped; empty when it is not one.
std::optional<QString> number(const QString &part) {
    if (part.isEmpty())
        return std::nullopt;
    for (const QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    qsizetype zeros = 0;
    while (zeros + 1 < part.size() && part.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return part.mid(zeros);
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// Two numbers written without leading zeros: the longer is the greater, and
// of equal lengths the digits decide.
int compareNumbers(const QString &a, const QString &b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

} // namespace

std::optional<VersionNumbers> versionNumbers(const QString &version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return std::nullopt;
    std::optional<QString> major = number(parts.at(1));
    std::optional<QString> minor = number(parts.at(2));
    if (!major || !minor)
        return std::nullopt;
    return VersionNumbers{*major, *minor};
}

int compareVersions(const QString &a, const QString &b) {
    const std::optional<VersionNumbers> first = versionNumbers(a);
    const std::optional<VersionNumbers> second = versionNumbers(b);
    if (first && second) {
        const int major = compareNumbers(first->major, second->major);
        return major != 0 ? major : compareNumbers(first->minor, second->minor);
    }
    // QString orders by UTF-16 code units; a proper beginning orders first.
    return sign(QString::compare(VersionKey(a), VersionKey(b), Qt::CaseSensitive));
}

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
    return compareVersions(siteVersion, ownVersion) > 0;
}

} // namespace velmora
