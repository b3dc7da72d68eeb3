/*
 * Allocates and frees length-prefixed UTF-16 strings, with a small per-thread store of freed
 * blocks. Callers hold a pointer to the characters, and the block's start and both its lengths are
 * found by stepping back from it. The capacity written at allocation decides on release whether
 * the block is kept or returned to the heap.
 */
#include "platform/com/com_bstr.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zorvex::com {

namespace {

// A block: the capacity in bytes, the length in bytes, the characters and a closing zero. Freed
// blocks of up to CachedBytes are kept per thread for the next string of their size class, as
// automation libraries do: hosts that read texts by the thousand then pay no allocator each time.
// Sanitizer builds keep none, so every use after free is still seen.
constexpr std::uint32_t Header = 8;
constexpr std::uint32_t ClassBytes = 64;
constexpr std::uint32_t CachedBytes = 4096;
constexpr std::size_t PerClass = 4;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Caching = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Caching = false;
#else
constexpr bool Caching = true;
#endif
#else
constexpr bool Caching = true;
#endif

// Indexed by capacity in units of 64 bytes: class 0 holds empty strings and class 64 those of 4096
// bytes. Being per thread it needs no lock, and what is left is freed when the thread ends.
struct BlockCache {
    std::array<std::array<unsigned char*, PerClass>, CachedBytes / ClassBytes + 1> blocks {};
    std::array<std::size_t, CachedBytes / ClassBytes + 1> counts {};
    ~BlockCache()
    {
        for (std::size_t c = 0; c < blocks.size(); ++c) {
            for (std::size_t i = 0; i < counts[c]; ++i)
                std::free(blocks[c][i]);
        }
    }
};

BlockCache& cache()
{
    thread_local BlockCache c;
    return c;
}

unsigned char* blockOf(BSTR Text)
{
    return reinterpret_cast<unsigned char*>(Text) - Header;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* Text, std::uint32_t Length)
{
    // Keeps the byte count, its rounding up and the header within 32 bits.
    if (Length > (std::numeric_limits<std::uint32_t>::max() - 2 * Header - ClassBytes) / 2)
        return nullptr;
    const std::uint32_t bytes = Length * 2;
    std::uint32_t capacity = bytes;
    unsigned char* block = nullptr;
    if (Caching && bytes <= CachedBytes) {
        // Rounds up to a whole class: 33 characters are 66 bytes, so class 2 with a capacity of
        // 128. Any block of a class then fits any string of it.
        const std::uint32_t size = (bytes + ClassBytes - 1) / ClassBytes;
        capacity = size * ClassBytes;
        BlockCache& c = cache();
        if (c.counts[size] > 0)
            block = c.blocks[size][--c.counts[size]];
    }
    if (!block)
        block = static_cast<unsigned char*>(std::malloc(std::size_t(Header) + capacity + 2));
    if (!block)
        return nullptr;
    std::memcpy(block, &capacity, 4);
    // The byte length must sit directly before the characters, where SysStringByteLen reads it. A
    // reused block still carries its former length until this line.
    std::memcpy(block + 4, &bytes, 4);
    auto* chars = reinterpret_cast<OLECHAR*>(block + Header);
    if (Text)
        std::memcpy(chars, Text, bytes);
    else
        std::memset(chars, 0, bytes);
    // The two extra bytes in the allocation are for this zero, which neither length counts.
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
    if (!Text)
        return;
    unsigned char* block = blockOf(Text);
    std::uint32_t capacity;
    std::memcpy(&capacity, block, 4);
    // Larger blocks have their exact size as capacity and go back to the heap. A kept block joins
    // the store of the thread that frees it, whichever thread allocated it.
    if (Caching && capacity <= CachedBytes && capacity % ClassBytes == 0) {
        BlockCache& c = cache();
        const std::uint32_t size = capacity / ClassBytes;
        if (c.counts[size] < PerClass) {
            c.blocks[size][c.counts[size]++] = block;
            return;
        }
    }
    std::free(block);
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
    // The length is passed along, so embedded NULs survive. An empty text gives an allocated empty
    // string, not a null pointer.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(Text.utf16()), static_cast<std::uint32_t>(Text.size()));
}

QString fromBSTR(BSTR Text)
{
    if (!Text)
        return QString();
    return QString(reinterpret_cast<const QChar*>(Text), static_cast<qsizetype>(SysStringLen(Text)));
}

} // namespace zorvex::com
