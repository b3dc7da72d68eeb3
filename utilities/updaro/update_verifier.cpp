/*
 * Checks a signature with OpenSSL, reading the PEM key from memory or from a file. Each step that
 * fails returns false at once, and the unique_ptr deleters free whatever was made up to then.
 */
#include "utilities/updaro/update_verifier.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace zorvex {

namespace {
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
} // namespace

bool TUpdateVerifier::Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem)
{
    if (signature.isEmpty() || publicKeyPem.isEmpty())
        return false;
    // The BIO reads the caller's bytes in place, so publicKeyPem must outlive it.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx)
        return false;
    const int type = EVP_PKEY_get_base_id(key.get());
    // Ed25519 and Ed448 hash inside the signature scheme and need a null digest; RSA and EC keys
    // get SHA-256. Other key types are refused.
    const bool oneShot = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
    if (!oneShot && type != EVP_PKEY_RSA && type != EVP_PKEY_EC)
        return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, oneShot ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    const auto* sig = reinterpret_cast<const unsigned char*>(signature.constData());
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    // OpenSSL answers 1 for a match, 0 or a negative value otherwise, so a plain truth test would
    // accept errors.
    return EVP_DigestVerify(ctx.get(), sig, size_t(signature.size()), bytes, size_t(data.size())) == 1;
}

bool TUpdateVerifier::VerifyWithKeyFile(
    const QByteArray& data, const QByteArray& signature, const QString& publicKeyFile)
{
    QFile file(publicKeyFile);
    if (publicKeyFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 65536 bytes of the key file.
    return Verify(data, signature, file.read(1 << 16));
}

} // namespace zorvex
