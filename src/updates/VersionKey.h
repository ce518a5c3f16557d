#pragma once

#include <QString>
#include <optional>

namespace velmora {

// The product code with its dot that marks the version on the programs page.
inline const QString kVersionTag = QStringLiteral("TQ.");

// The key by which two version texts are ordered: "TQ.1.7" gives "0107",
// "TQ.1.10" gives "0110"; a text with fewer than two dots is its own key.
QString VersionKey(const QString &version);

// The version the programs page names: the first "TQ." anywhere in the page,
// the 20 characters that begin there, up to the first ")" among them. Empty
// when the page holds no tag.
QString cutSiteVersion(const QString &pageText);

// The major and minor numbers of a version text, parts 1 and 2 of its
// dot-separated parts (parts after them do not count), as decimal digits
// without leading zeros ("0" for zero). Empty unless both are one or more
// ASCII digits.
struct VersionNumbers {
    QString major;
    QString minor;
};
std::optional<VersionNumbers> versionNumbers(const QString &version);

// Orders two version texts: negative when `a` comes first, 0 when they are
// the same version, positive when `a` comes after. When both have major and
// minor numbers, these are compared by value, however many digits they have
// ("TQ.1.100" after "TQ.1.99"); otherwise the two VersionKeys are compared
// character code by character code. Where no part has more than two digits
// both ways give the same order.
int compareVersions(const QString &a, const QString &b);

// True when the site's version orders after the program's own.
bool isNewerVersion(const QString &siteVersion, const QString &ownVersion);

} // namespace velmora
