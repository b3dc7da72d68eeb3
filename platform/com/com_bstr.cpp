#include "platform/com/com_bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace zorvex::com {

BSTR SysAllocStringLen(const OLECHAR* Text, std::uint32_t Length)
{
    if (Length > (std::numeric_limits<std::uint32_t>::max() - 8) / 2)
        return nullptr;
    const std::size_t bytes = std::size_t(Length) * 2;
    auto* block = static_cast<unsigned char*>(std::malloc(4 + bytes + 2));
    if (!block)
        return nullptr;
    const std::uint32_t prefix = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &prefix, 4);
    auto* chars = reinterpret_cast<OLECHAR*>(block + 4);
    if (Text)
        std::memcpy(chars, Text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[Length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* Text)
{
    if (!Text)
        return nullptr;
    std::uint32_t length = 0;
    while (Text[length])
        ++length;
    return SysAllocStringLen(Text, length);
}

void SysFreeString(BSTR Text)
{
    if (Text)
        std::free(reinterpret_cast<unsigned char*>(Text) - 4);
}

std::uint32_t SysStringByteLen(BSTR Text)
{
    if (!Text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(Text) - 4, 4);
    return bytes;
}

std::uint32_t SysStringLen(BSTR Text)
{
    return SysStringByteLen(Text) / 2;
}

BSTR toBSTR(const QString& Text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(Text.utf16()), static_cast<std::uint32_t>(Text.size()));
}

QString fromBSTR(BSTR Text)
{
    if (!Text)
        return QString();
    return QString(reinterpret_cast<const QChar*>(Text), static_cast<qsizetype>(SysStringLen(Text)));
}

} // namespace zorvex::com
