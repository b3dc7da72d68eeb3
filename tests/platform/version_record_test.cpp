/*
 * Looks up version records in ELF notes and in text files beside a program, using images assembled
 * byte by byte. note() packs one note, elf() wraps notes in a minimal image of either width and
 * byte order, and put() writes the numbers for both. The tests then search intact images, images
 * with a wrong owner, type or size, and files on disk.
 */
#include "platform/system/version_record.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace zorvex;

namespace {

// Overwrites bytes that must already exist in b. For 0x01020304 in four bytes, big puts 01 first,
// because the first shift is 24; otherwise 04 comes first.
void put(QByteArray& b, int at, quint64 value, int size, bool big)
{
    for (int i = 0; i < size; ++i)
        b[at + i] = char(big ? value >> (8 * (size - 1 - i)) : value >> (8 * i));
}

// A note: sizes, type, owner and text, each padded to four bytes.
QByteArray note(const QByteArray& owner, quint32 type, const QByteArray& text, bool big)
{
    QByteArray n(12, '\0');
    // The owner's size counts its closing NUL but not the padding: "Zorvex" is stored as 7 and
    // then padded to 8.
    put(n, 0, quint64(owner.size() + 1), 4, big);
    put(n, 4, quint64(text.size()), 4, big);
    put(n, 8, type, 4, big);
    QByteArray name = owner + '\0';
    // The outer remainder turns a padding of 4 into 0, so "GNU" with its NUL, already four bytes,
    // gets none.
    name.append(QByteArray((4 - name.size() % 4) % 4, '\0'));
    QByteArray desc = text;
    desc.append(QByteArray((4 - desc.size() % 4) % 4, '\0'));
    return n + name + desc;
}

// The smallest ELF image that holds the notes in one section (64 bits) or one segment (32 bits).
QByteArray elf(bool wide, bool big, const QByteArray& notes)
{
    QByteArray b(wide ? 64 : 52, '\0');
    b[0] = 0x7f;
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    b[4] = wide ? 2 : 1;
    b[5] = big ? 2 : 1;
    const int headerAt = b.size();
    // The single header follows the ELF header and the notes follow that, at 64 + 64 = 128 or 52 +
    // 32 = 84.
    const int notesAt = headerAt + (wide ? 64 : 32);
    if (wide) {
        put(b, 0x28, quint64(headerAt), 8, big); // section headers
        put(b, 0x3A, 64, 2, big);
        put(b, 0x3C, 1, 2, big);
        QByteArray sh(64, '\0');
        // Type 7 marks a note section; its file offset, size and alignment follow at 24, 32 and
        // 48.
        put(sh, 4, 7, 4, big);
        put(sh, 24, quint64(notesAt), 8, big);
        put(sh, 32, quint64(notes.size()), 8, big);
        put(sh, 48, 4, 8, big);
        b += sh;
    } else {
        put(b, 0x1C, quint64(headerAt), 4, big); // program headers
        put(b, 0x2A, 32, 2, big);
        put(b, 0x2C, 1, 2, big);
        QByteArray ph(32, '\0');
        // Type 4 marks a note segment, with narrower fields and other positions than in the
        // section header.
        put(ph, 0, 4, 4, big);
        put(ph, 4, quint64(notesAt), 4, big);
        put(ph, 16, quint64(notes.size()), 4, big);
        put(ph, 28, 4, 4, big);
        b += ph;
    }
    return b + notes;
}

const QByteArray kText = "FileVersion=7.1.0.12\nProductVersion=7.1\n";

} // namespace

TEST(VersionRecord, FoundInNotesOfEitherWidthAndByteOrder)
{
    const QByteArray notes = note("GNU", 3, "build-id-bytes", false) + note("Zorvex", kVersionNoteType, kText, false);
    for (bool wide : { true, false }) {
        for (bool big : { false, true }) {
            // The GNU note comes first, so the search has to step over it; its text of 3 bytes
            // checks that the padding is skipped too.
            const QByteArray own = note("GNU", 3, "xyz", big) + note("Zorvex", kVersionNoteType, kText, big);
            const auto record = findVersionNote(elf(wide, big, own));
            ASSERT_TRUE(record.has_value()) << wide << big;
            EXPECT_EQ(record->fileVersion, QStringLiteral("7.1.0.12"));
            EXPECT_EQ(record->productVersion, QStringLiteral("7.1"));
        }
    }
    EXPECT_TRUE(findVersionNote(elf(true, false, notes)).has_value());
}

TEST(VersionRecord, OtherNotesAndDamagedImagesGiveNothing)
{
    const QByteArray good = elf(true, false, note("Zorvex", kVersionNoteType, kText, false));
    QByteArray hugeName = good;
    // Offset 128 is the first note's owner size. Adding the 12 header bytes and the 40 text bytes
    // to this value in 32 bits would wrap round to 0x24.
    put(hugeName, 64 + 64, 0xFFFFFFF0u, 4, false);
    QByteArray hugeSection = good;
    // The size field of the section header at 64. Taken as a signed number this value is -256.
    put(hugeSection, 64 + 32, 0xFFFFFFFFFFFFFF00ull, 8, false);
    // The cut image loses 20 of the 40 text bytes, so the FileVersion text is still there but the
    // note runs past the end.
    for (const QByteArray& image : { elf(true, false, note("Zorvex", 1, kText, false)),
             elf(true, false, note("Zorvexx", kVersionNoteType, kText, false)), good.left(good.size() - 20), hugeName,
             hugeSection,
             QByteArray("\x7f"
                        "ELF"),
             QByteArray("FileVersion=1.2.3.4") })
        EXPECT_FALSE(findVersionNote(image).has_value());
}

TEST(VersionRecord, SidecarTextBesideAnyFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("tool.exe"));
    test::writeFile(plain, "MZ not ours");
    EXPECT_FALSE(readVersionRecord(plain).has_value());
    // The mixed case, the spaces around the equals sign, the CRLF line ends and the swapped order
    // must all be accepted.
    test::writeFile(plain + QStringLiteral(".version"), " productversion = 2.0 \r\nFileVersion=2.0.0.5\r\n");
    const auto record = readVersionRecord(plain);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->fileVersion, QStringLiteral("2.0.0.5"));
    EXPECT_EQ(record->productVersion, QStringLiteral("2.0"));

    const QString own = dir.filePath(QStringLiteral("program"));
    test::writeFile(own, elf(true, false, note("Zorvex", kVersionNoteType, kText, false)));
    test::writeFile(own + QStringLiteral(".version"), "FileVersion=9.9.9.9\n");
    EXPECT_EQ(readVersionRecord(own)->fileVersion, QStringLiteral("7.1.0.12")) << "the file's own note first";
    // A folder or a missing file gives an empty result.
    EXPECT_FALSE(readVersionRecord(dir.path()).has_value());
    EXPECT_FALSE(readVersionRecord(dir.filePath(QStringLiteral("missing"))).has_value());
}
