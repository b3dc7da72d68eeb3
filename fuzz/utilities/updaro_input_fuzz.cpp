// Arbitrary bytes as the updater's arguments, a downloaded file and its signature: reading the
// arguments never crashes, and nothing is ever accepted without the key's real signature.
#include "utilities/updaro/update_args.h"
#include "utilities/updaro/update_verifier.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {
// A public key whose private half exists nowhere: no input can carry a valid signature for it.
const QByteArray kPublicKey = "-----BEGIN PUBLIC KEY-----\n"
                              "MCowBQYDK2VwAyEAc8Dkg4E8HBFvc2Ygrl9n92jApkcnTheHlObgh5Zf7eY=\n"
                              "-----END PUBLIC KEY-----\n";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Layout: arguments separated by NUL up to a "\x01" byte, then the file, then after the last
    // "\x02" the signature.
    const qsizetype argsEnd = bytes.indexOf('\x01');
    QStringList arguments;
    for (const QByteArray& part : bytes.left(argsEnd < 0 ? bytes.size() : argsEnd).split('\0'))
        arguments << QString::fromUtf8(part);
    const zorvex::TUpdateArguments a = zorvex::TUpdateArguments::Parse(arguments);
    if (a.Valid != (arguments.size() == zorvex::TUpdateArguments::ArgumentCount))
        std::abort();
    if (a.Valid && a.UpdateFileSize < 0)
        std::abort();

    const QByteArray rest = argsEnd < 0 ? QByteArray() : bytes.mid(argsEnd + 1);
    const qsizetype sigStart = rest.lastIndexOf('\x02');
    const QByteArray file = sigStart < 0 ? rest : rest.left(sigStart);
    const QByteArray signature = sigStart < 0 ? QByteArray() : rest.mid(sigStart + 1);
    if (zorvex::TUpdateVerifier::Verify(file, signature, kPublicKey))
        std::abort();
    if (zorvex::TUpdateVerifier::Verify(file, signature, signature))
        std::abort();
    return 0;
}
