/*
 * Finds a program's version strings, either in a note inside its ELF image or in a text file
 * beside it. readVersionRecord maps the file and hands the bytes to findVersionNote, which checks
 * the header, then goes through the section headers and after them the program headers. Note areas
 * found there go to scanNotes, and the text of a matching note goes to parseVersionText, which
 * also reads the sidecar. ElfImage must be told the byte order before its first multi-byte read.
 */
#include "platform/system/version_record.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace zorvex {

namespace {

// A sidecar is a couple of lines; reading stops well past that.
constexpr qint64 kMaxSidecarBytes = 64 * 1024;

constexpr std::uint32_t kSectionNote = 7; // SHT_NOTE
constexpr std::uint32_t kSegmentNote = 4; // PT_NOTE

// Bounds-checked reads of an ELF image in its own byte order.
class ElfImage {
public:
    explicit ElfImage(QByteArrayView bytes)
        : bytes_(bytes)
    {
    }

    bool fits(std::uint64_t offset, std::uint64_t size) const
    {
        // Subtracts rather than adding offset to size, since the sum of two 64-bit values from the
        // file could wrap round and pass.
        return offset <= std::uint64_t(bytes_.size()) && size <= std::uint64_t(bytes_.size()) - offset;
    }

    // Clears ok on a read past the end but never sets it, so several reads can share one flag that
    // is tested after them.
    std::uint64_t read(std::uint64_t offset, int size, bool& ok) const
    {
        if (!fits(offset, std::uint64_t(size))) {
            ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint64_t byte = static_cast<unsigned char>(bytes_[qsizetype(offset) + i]);
            // Bytes 01 02 give 0x0201 in little-endian order and 0x0102 in big-endian order.
            value |= bigEndian_ ? byte << (8 * (size - 1 - i)) : byte << (8 * i);
        }
        return value;
    }

    // Does no check of its own: the caller must know that the range fits.
    QByteArrayView slice(std::uint64_t offset, std::uint64_t size) const
    {
        return bytes_.sliced(qsizetype(offset), qsizetype(size));
    }

    void setBigEndian(bool value) { bigEndian_ = value; }

private:
    QByteArrayView bytes_;
    bool bigEndian_ = false;
};

std::uint64_t alignUp(std::uint64_t value, std::uint64_t align)
{
    return (value + align - 1) / align * align;
}

// Walks the notes of one note area; the first version note gives the record.
std::optional<VersionRecord> scanNotes(
    const ElfImage& elf, std::uint64_t offset, std::uint64_t size, std::uint64_t align)
{
    if (!elf.fits(offset, size))
        return std::nullopt;
    align = align == 8 ? 8 : 4;
    const std::uint64_t end = offset + size;
    std::uint64_t pos = offset;
    // A note starts with three 4-byte words: name size, text size and type. pos never passes end,
    // so the subtraction cannot wrap.
    while (end - pos >= 12) {
        bool ok = true;
        const std::uint64_t nameSize = elf.read(pos, 4, ok);
        const std::uint64_t descSize = elf.read(pos + 4, 4, ok);
        const std::uint64_t type = elf.read(pos + 8, 4, ok);
        if (!ok)
            return std::nullopt;
        const std::uint64_t nameAt = pos + 12;
        const std::uint64_t descAt = alignUp(nameAt + nameSize, align);
        const std::uint64_t next = alignUp(descAt + descSize, align);
        // descAt is never before the end of the name, so this test also keeps the name slice below
        // inside the area.
        if (descAt > end || descSize > end - descAt)
            return std::nullopt;
        const QByteArrayView name = elf.slice(nameAt, nameSize);
        // sizeof counts the closing zero byte, so the stored name must be 7 bytes long, zero
        // included.
        if (type == kVersionNoteType && name.size() == sizeof(kVersionNoteOwner)
            && name == QByteArrayView(kVersionNoteOwner, sizeof(kVersionNoteOwner))) {
            if (auto record = parseVersionText(elf.slice(descAt, descSize)))
                return record;
        }
        // The last note may lack its end padding: next then lies past end, but the note itself has
        // already been examined.
        if (next <= pos || next > end)
            break;
        pos = next;
    }
    return std::nullopt;
}

} // namespace

// Lines without '=' and unknown names are skipped, and of two lines with the same name the later
// one wins. An empty value still counts as found.
std::optional<VersionRecord> parseVersionText(QByteArrayView text)
{
    bool found = false;
    VersionRecord record;
    for (QByteArrayView line : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArrayView key = line.first(eq).trimmed();
        // A note's text may be padded with zero bytes.
        QByteArrayView value = line.sliced(eq + 1);
        if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
            value = value.first(nul);
        const QString text = QString::fromUtf8(value.trimmed());
        if (key.compare("FileVersion", Qt::CaseInsensitive) == 0) {
            record.fileVersion = text;
            found = true;
        } else if (key.compare("ProductVersion", Qt::CaseInsensitive) == 0) {
            record.productVersion = text;
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    return record;
}

std::optional<VersionRecord> findVersionNote(QByteArrayView image)
{
    // 52 bytes is the length of a 32-bit ELF header. The literal is in two pieces because "\x7fE"
    // would be read as one longer hex escape.
    if (image.size() < 52
        || !image.startsWith("\x7f"
                             "ELF"))
        return std::nullopt;
    const int elfClass = image[4];
    const int byteOrder = image[5];
    if ((elfClass != 1 && elfClass != 2) || (byteOrder != 1 && byteOrder != 2))
        return std::nullopt;
    const bool wide = elfClass == 2;
    ElfImage elf(image);
    elf.setBigEndian(byteOrder == 2);
    const int word = wide ? 8 : 4;

    bool ok = true;
    const std::uint64_t phOffset = elf.read(wide ? 0x20 : 0x1C, word, ok);
    const std::uint64_t shOffset = elf.read(wide ? 0x28 : 0x20, word, ok);
    const std::uint64_t phEntry = elf.read(wide ? 0x36 : 0x2A, 2, ok);
    const std::uint64_t phCount = elf.read(wide ? 0x38 : 0x2C, 2, ok);
    const std::uint64_t shEntry = elf.read(wide ? 0x3A : 0x2E, 2, ok);
    const std::uint64_t shCount = elf.read(wide ? 0x3C : 0x30, 2, ok);
    // The 64-bit fields reach up to byte 62, so a 64-bit image of 52 to 61 bytes passes the first
    // size test and is turned away here.
    if (!ok)
        return std::nullopt;

    // Section headers: type, then offset, size and alignment at their places in either width.
    if (shOffset != 0 && shEntry >= std::uint64_t(wide ? 64 : 40)) {
        for (std::uint64_t i = 0; i < shCount; ++i) {
            const std::uint64_t at = shOffset + i * shEntry;
            // The flag is new for each entry: one that lies outside the image is skipped and the
            // others still get their turn.
            bool fine = true;
            if (elf.read(at + 4, 4, fine) != kSectionNote || !fine)
                continue;
            const std::uint64_t offset = elf.read(at + (wide ? 24 : 16), word, fine);
            const std::uint64_t size = elf.read(at + (wide ? 32 : 20), word, fine);
            const std::uint64_t align = elf.read(at + (wide ? 48 : 32), word, fine);
            if (!fine)
                continue;
            if (auto record = scanNotes(elf, offset, size, align))
                return record;
        }
    }
    // Program headers, for files whose section table was stripped.
    if (phOffset != 0 && phEntry >= std::uint64_t(wide ? 56 : 32)) {
        for (std::uint64_t i = 0; i < phCount; ++i) {
            const std::uint64_t at = phOffset + i * phEntry;
            bool fine = true;
            if (elf.read(at, 4, fine) != kSegmentNote || !fine)
                continue;
            // A 64-bit entry has its flags right after the type, which moves the offset from 4 to
            // 8. The size is the one in the file, not in memory.
            const std::uint64_t offset = elf.read(at + (wide ? 8 : 4), word, fine);
            const std::uint64_t size = elf.read(at + (wide ? 32 : 16), word, fine);
            const std::uint64_t align = elf.read(at + (wide ? 48 : 28), word, fine);
            if (!fine)
                continue;
            if (auto record = scanNotes(elf, offset, size, align))
                return record;
        }
    }
    return std::nullopt;
}

std::optional<VersionRecord> readVersionRecord(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        if (uchar* bytes = file.map(0, file.size())) {
            auto record = findVersionNote(QByteArrayView(reinterpret_cast<const char*>(bytes), file.size()));
            // The record owns its strings, so it can outlive the mapping.
            file.unmap(bytes);
            if (record)
                return record;
        }
    }
    QFile sidecar(fileName + QStringLiteral(".version"));
    if (sidecar.open(QIODevice::ReadOnly))
        return parseVersionText(sidecar.read(kMaxSidecarBytes));
    return std::nullopt;
}

} // namespace zorvex
