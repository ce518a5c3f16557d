#pragma once

#include "UpdateManifest.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

class SignatureVerifier;

// Decides whether a published updater may run: its manifest must carry the
// maker's signature over its exact bytes, name this product and a version
// after the program's own, and the updater must have exactly the size and
// SHA-256 that the manifest gives.
class UpdateVerifier {
public:
    static inline const QString kProduct = QStringLiteral("Velmora");

    explicit UpdateVerifier(const SignatureVerifier &signature) : m_signature(signature) {}

    // The manifest when it may be followed; empty otherwise.
    std::optional<UpdateManifest> accept(const QByteArray &manifest, const QByteArray &signature,
                                         const QString &ownVersion) const;

    // True when the file at `path` is a plain file (not a link) of exactly the
    // manifest's size and SHA-256. Reads it in pieces.
    static bool fileMatches(const QString &path, const UpdateManifest &manifest);

private:
    const SignatureVerifier &m_signature;
};

} // namespace velmora
