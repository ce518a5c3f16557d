#pragma once

#include <QByteArray>

namespace velmora {

// Checks a detached signature over a whole file.
class SignatureVerifier {
public:
    virtual ~SignatureVerifier() = default;
    virtual bool verify(const QByteArray &data, const QByteArray &signature) const = 0;
};

// Ed25519 over the whole data with a public key given in PEM form. A key that
// cannot be read, or is not an Ed25519 key, verifies nothing. The signature is
// its 64 raw bytes, or the same bytes as base64 text.
class Ed25519Verifier : public SignatureVerifier {
public:
    explicit Ed25519Verifier(QByteArray publicKeyPem);
    bool verify(const QByteArray &data, const QByteArray &signature) const override;
    // True when the key could be read as an Ed25519 public key.
    bool hasValidKey() const;

private:
    QByteArray m_publicKeyPem;
};

// The maker's public key for updates, built into the program.
QByteArray updatePublicKeyPem();

} // namespace velmora
