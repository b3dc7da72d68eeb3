#pragma once

#include <QByteArray>
#include <QString>

namespace zorvex {

// Checks a detached signature of an update file against the maker's public key (PEM): Ed25519
// over the bytes, or RSA / ECDSA over their SHA-256 digest. Anything that does not verify,
// including a missing or damaged key or signature, answers false.
class TUpdateVerifier {
public:
    static bool Verify(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem);
    static bool VerifyWithKeyFile(const QByteArray& data, const QByteArray& signature, const QString& publicKeyFile);
};

} // namespace zorvex
