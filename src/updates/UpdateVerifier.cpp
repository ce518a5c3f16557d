#include "UpdateVerifier.h"

#include "VersionKey.h"
#include "platform/SignatureVerifier.h"

#include <QCryptographicHash>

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

std::optional<OpenedProgram> UpdateVerifier::openChecked(const QString &path,
                                                         const UpdateManifest &manifest) {
    std::optional<OpenedProgram> program = OpenedProgram::open(path);
    if (!program || program->size() != manifest.size)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 seen = 0;
    const bool whole = program->read([&](QByteArrayView piece) {
        seen += piece.size();
        if (seen > manifest.size)
            return false; // grown meanwhile: not the file described
        hash.addData(piece);
        return true;
    });
    if (!whole || seen != manifest.size || hash.result() != manifest.sha256)
        return std::nullopt;
    return program;
}

} // namespace velmora
