/*
 * Makes an Ed25519 key pair with OpenSSL for each TestKeys, signs data with it, and exports its
 * public and private halves as PEM. publicPemOf serves both the constructor and ecPublicPem, which
 * makes a P-256 EC public key of another kind.
 */
#include "UpdateTestSupport.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace velmora::test {

namespace {

// The data pointer points into the memory BIO, so the bytes are copied into the QByteArray before
// the BIO is freed.
QByteArray publicPemOf(EVP_PKEY *key) {
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return pem;
}

} // namespace

TestKeys::TestKeys() {
    // A new key each time, so a signature verifies only against the publicPem of the same
    // TestKeys.
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    m_key = key;
    m_publicPem = publicPemOf(key);
}

TestKeys::~TestKeys() {
    EVP_PKEY_free(static_cast<EVP_PKEY *>(m_key));
}

// Ed25519 signs the whole message with no separate digest, hence the null digest in the init and
// the single-shot EVP_DigestSign; signatures are 64 bytes, and the resize keeps only what was
// written.
QByteArray TestKeys::sign(const QByteArray &data) const {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t size = static_cast<size_t>(signature.size());
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY *>(m_key));
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &size,
                   reinterpret_cast<const unsigned char *>(data.constData()),
                   static_cast<size_t>(data.size()));
    EVP_MD_CTX_free(ctx);
    signature.resize(static_cast<qsizetype>(size));
    return signature;
}

QByteArray TestKeys::privatePem() const {
    BIO *bio = BIO_new(BIO_s_mem());
    // The null cipher writes the private key unencrypted.
    PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY *>(m_key), nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return pem;
}

// Static: each call makes a new EC key, keeps only its public PEM, and frees the key.
QByteArray TestKeys::ecPublicPem() {
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    const QByteArray pem = publicPemOf(key);
    EVP_PKEY_free(key);
    return pem;
}

} // namespace velmora::test
