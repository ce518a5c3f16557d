/*
 * Verifies Ed25519 signatures with OpenSSL: the stored PEM text is parsed into a key on each call,
 * the signature file is reduced to 64 raw bytes, and a one-shot EVP_DigestVerify checks the data
 * against it. Every OpenSSL object is held by a unique_ptr whose deleter frees it, and OpenSSL's
 * error queue is cleared after each public call, so a failed parse or check leaves no queued
 * errors behind for later OpenSSL calls.
 */
#include "SignatureVerifier.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace velmora {

namespace {

// An Ed25519 signature is always 64 bytes; any other length after decoding is refused before the
// key is even read.
constexpr qsizetype kEd25519SignatureSize = 64;

struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

KeyPtr readEd25519Key(const QByteArray &pem) {
    if (pem.isEmpty())
        return nullptr;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    KeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // A readable key of another type, such as RSA, is refused here, so verify() only ever runs
    // Ed25519.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

// The signature as its 64 raw bytes. A signature file may also hold them as
// base64 text (as signing tools print them), with surrounding white space.
QByteArray rawSignature(const QByteArray &signature) {
    // Base64 of 64 bytes takes 88 characters, so an input of exactly 64 bytes can only be the raw
    // form.
    if (signature.size() == kEd25519SignatureSize)
        return signature;
    const auto decoded =
        QByteArray::fromBase64Encoding(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == kEd25519SignatureSize)
        return decoded.decoded;
    return {};
}

} // namespace

Ed25519Verifier::Ed25519Verifier(QByteArray publicKeyPem) : m_publicKeyPem(std::move(publicKeyPem)) {}

bool Ed25519Verifier::hasValidKey() const {
    const bool valid = readEd25519Key(m_publicKeyPem) != nullptr;
    ERR_clear_error();
    return valid;
}

bool Ed25519Verifier::verify(const QByteArray &data, const QByteArray &signatureFile) const {
    bool verified = false;
    const QByteArray signature = rawSignature(signatureFile);
    if (signature.size() == kEd25519SignatureSize) {
        if (KeyPtr key = readEd25519Key(m_publicKeyPem)) {
            std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
            // Ed25519 hashes the message itself: no digest is named.
            if (ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1) {
                // EVP_DigestVerify returns 1 only for a matching signature; 0 for a mismatch and
                // negative values for errors both leave verified false.
                verified = EVP_DigestVerify(ctx.get(),
                                            reinterpret_cast<const unsigned char *>(signature.constData()),
                                            static_cast<size_t>(signature.size()),
                                            reinterpret_cast<const unsigned char *>(data.constData()),
                                            static_cast<size_t>(data.size())) == 1;
            }
        }
    }
    ERR_clear_error();
    return verified;
}

} // namespace velmora
