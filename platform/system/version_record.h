#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// Linux programs carry no version resource. Ours carry a small version record instead: an ELF note
// of owner "Zorvex" whose text is "FileVersion=a.b.c.d" and "ProductVersion=a.b.c.d" lines. Any
// other file may have the same text beside it in "<file>.version".
namespace zorvex {

inline constexpr char kVersionNoteOwner[] = "Zorvex";
inline constexpr std::uint32_t kVersionNoteType = 0x5a56;

struct VersionRecord {
    QString fileVersion;
    QString productVersion;
};

// "FileVersion=" and "ProductVersion=" lines (names without regard to case, blanks around values
// dropped); nothing when the text has neither.
std::optional<VersionRecord> parseVersionText(QByteArrayView text);

// The version note of an ELF file image (32 or 64 bits, either byte order), looked for in its note
// sections and note segments; nothing for other files or a damaged image.
std::optional<VersionRecord> findVersionNote(QByteArrayView image);

// The record of a file: its own note first, else its "<file>.version" text; nothing when it has
// neither or is not a regular file.
std::optional<VersionRecord> readVersionRecord(const QString& fileName);

} // namespace zorvex
