#pragma once

#include <QString>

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

// True when the site's version orders after the program's own, key against
// key, character code by character code.
bool isNewerVersion(const QString &siteVersion, const QString &ownVersion);

} // namespace velmora
