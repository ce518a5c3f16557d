// The update manifest, read before anything of the updater is trusted (after
// its signature verifies, but the reader must hold on any bytes). What it
// accepts is complete, orderable, and reads the same when written again.
#include "Require.h"
#include "updates/UpdateManifest.h"
#include "updates/VersionKey.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<UpdateManifest> manifest = parseUpdateManifest(text);
    if (!manifest)
        return 0;
    require(!manifest->product.isEmpty());
    require(manifest->size > 0);
    require(manifest->sha256.size() == 32);
    require(versionNumbers(manifest->version).has_value());
    require(compareVersions(manifest->version, manifest->version) == 0);

    const QByteArray again =
        "product=" + manifest->product.toUtf8() + "\nversion=" + manifest->version.toUtf8() +
        "\nsize=" + QByteArray::number(manifest->size) + "\nsha256=" + manifest->sha256.toHex() + "\n";
    const std::optional<UpdateManifest> reread = parseUpdateManifest(again);
    require(reread.has_value());
    require(reread->product == manifest->product && reread->version == manifest->version &&
            reread->size == manifest->size && reread->sha256 == manifest->sha256);
    return 0;
}
