// The programs page: the version cut from it and the order of two versions.
// The input is a page; its two halves are also ordered against each other.
// The order is a proper order, and where no part has more than two digits it
// is the order of the version keys.
#include "Require.h"
#include "updates/VersionKey.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

bool shortParts(const QString &version) {
    const std::optional<VersionNumbers> numbers = versionNumbers(version);
    const QStringList parts = version.split(QLatin1Char('.'));
    return numbers && parts.at(1).size() <= 2 && parts.at(2).size() <= 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString page =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString cut = cutSiteVersion(page);
    require(cut.isEmpty() || (cut.startsWith(kVersionTag) && cut.size() <= 20 && page.contains(cut)));
    require(!cut.contains(QLatin1Char(')')));
    (void)VersionKey(page);

    const QString a = page.left(page.size() / 2);
    const QString b = page.mid(page.size() / 2);
    for (const QString &version : {cut, a, b})
        require(compareVersions(version, version) == 0);
    require(compareVersions(a, b) == -compareVersions(b, a));
    require(isNewerVersion(a, b) == (compareVersions(a, b) > 0));
    if (shortParts(a) && shortParts(b))
        require(compareVersions(a, b) == sign(QString::compare(VersionKey(a), VersionKey(b))));
    return 0;
}
