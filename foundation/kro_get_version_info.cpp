/*
 * Embeds a version record in the program as an ELF note, reads such records back from files, and
 * converts versions between text and a packed 32-bit number. The note is built at compile time, so
 * its bytes are in the binary before any code runs. Execute needs the file name set beforehand and
 * fills the two version texts that the getters return.
 */
#include "foundation/kro_get_version_info.h"

#include "foundation/build_version.h"
#include "platform/system/version_record.h"

#include <QFileInfo>

#include <cstdint>

namespace zorvex {

namespace {

// The version record every program built with this library carries, as an ELF note.
constexpr char kRecordText[] = "FileVersion=" ZORVEX_FILE_VERSION "\nProductVersion=" ZORVEX_FILE_VERSION "\n";

// Rounds a size up to the 4-byte boundary of ELF note fields: 5 gives (5 + 3) / 4 * 4 = 8, and 8
// stays 8.
constexpr std::uint32_t padded(std::uint32_t size)
{
    return (size + 3) / 4 * 4;
}

struct VersionNote {
    std::uint32_t nameSize = sizeof(kVersionNoteOwner);
    std::uint32_t descSize = sizeof(kRecordText);
    std::uint32_t type = kVersionNoteType;
    char name[padded(sizeof(kVersionNoteOwner))] = {};
    char desc[padded(sizeof(kRecordText))] = {};
};

constexpr VersionNote makeNote()
{
    VersionNote note;
    for (std::uint32_t i = 0; i < sizeof(kVersionNoteOwner); ++i)
        note.name[i] = kVersionNoteOwner[i];
    for (std::uint32_t i = 0; i < sizeof(kRecordText); ++i)
        note.desc[i] = kRecordText[i];
    return note;
}

[[gnu::used, gnu::section(".note.zorvex.version"), gnu::aligned(4)]] const VersionNote versionNote = makeNote();

} // namespace

std::uint32_t StringToVersion(const QString& theVersion)
{
    // One comma makes commas the only separator: "1,2.3" splits into "1" and "2.3", and the second
    // part is no integer, so it counts 0.
    const QChar separator = theVersion.contains(u',') ? u',' : u'.';
    const QStringList parts = theVersion.split(separator);
    std::uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t part = 0;
        if (i < parts.size()) {
            bool ok = false;
            const int value = parts[i].trimmed().toInt(&ok);
            part = ok ? std::uint32_t(value) : 0;
        }
        // Unsigned arithmetic: a large part wraps instead of overflowing.
        result = result * 256u + part;
    }
    return result;
}

QString VersionAsString(std::uint32_t Version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(Version >> 24)
        .arg((Version >> 16) & 0xFF)
        .arg((Version >> 8) & 0xFF)
        .arg(Version & 0xFF);
}

TKroGetVersionInfo::TKroGetVersionInfo(QObject* owner)
    : QObject(owner)
{
}

QString TKroGetVersionInfo::InstanceVerNum() const
{
    // Reading the note keeps it referenced, so no linker drops it from a program.
    return QString::fromLatin1(versionNote.desc[0] != 0 ? ZORVEX_FILE_VERSION : "");
}

QString TKroGetVersionInfo::RevisionNumber()
{
    if (OnGetRevisionNumber) {
        // The handler edits a copy, so its answer does not replace the stored text.
        QString answer = revisionNumber_;
        OnGetRevisionNumber(fileName_, answer, this);
        return answer;
    }
    return revisionNumber_;
}

void TKroGetVersionInfo::Execute()
{
    if (!QFileInfo::exists(fileName_))
        throw eGetVerException(QStringLiteral("File does not exist: ") + fileName_);
    const auto record = readVersionRecord(fileName_);
    if (!record)
        return;
    fileVerNum_ = record->fileVersion;
    prodVerNum_ = record->productVersion;
}

} // namespace zorvex
