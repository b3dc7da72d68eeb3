// Arbitrary bytes as a program file carrying a version record and as a version text: reading
// never crashes or reads outside the bytes, and a packed version always reads back as itself.
#include "foundation/kro_get_version_info.h"
#include "platform/system/version_record.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past the end is caught.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)zorvex::findVersionNote(bytes);
    (void)zorvex::parseVersionText(bytes);

    const std::uint32_t packed = zorvex::StringToVersion(QString::fromUtf8(bytes));
    if (zorvex::StringToVersion(zorvex::VersionAsString(packed)) != packed)
        std::abort();
    return 0;
}
