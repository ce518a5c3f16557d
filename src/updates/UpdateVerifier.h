#pragma once

#include "UpdateManifest.h"
#include "platform/OpenedProgram.h"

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

    // The file at `path`, opened once without following a link, when it is a
    // plain file of exactly the manifest's size and SHA-256 (read through
    // that open file, in pieces); empty otherwise. Start it through the
    // result, so that what runs is what was checked.
    static std::optional<OpenedProgram> openChecked(const QString &path, const UpdateManifest &manifest);

private:
    const SignatureVerifier &m_signature;
};

} // namespace velmora
