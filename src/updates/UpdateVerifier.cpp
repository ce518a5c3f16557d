#include "UpdateVerifier.h"

#include "VersionKey.h"
#include "platform/SignatureVerifier.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace velmora {

std::optional<UpdateManifest> UpdateVerifier::accept(const QByteArray &manifest, const QByteArray &signature,
                                                     const QString &ownVersion) const {
    // Nothing of the manifest is read before its signature verifies.
    if (!m_signature.verify(manifest, signature))
        return std::nullopt;
    std::optional<UpdateManifest> parsed = parseUpdateManifest(manifest);
    // An older or the same version, even correctly signed, is a replay.
    if (!parsed || parsed->product != kProduct || !isNewerVersion(parsed->version, ownVersion))
        return std::nullopt;
    return parsed;
}

bool UpdateVerifier::fileMatches(const QString &path, const UpdateManifest &manifest) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != manifest.size)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.size() != manifest.size)
        return false;
    return hash.result() == manifest.sha256;
}

} // namespace velmora
