/*
 * Reads a style-set file into a list of text lines and writes it back in the encoding it was read
 * in. The byte order mark picks the decoder, the text is split into lines, and the point field of
 * the style lines is brought to its in-memory number; saving runs the same steps backwards on a
 * copy. Files are replaced through a temporary file in the same folder and a rename, so a failure
 * before the rename leaves the current file as it was. Errors of the system calls come back as
 * error numbers and are raised as eStyleSetException by the load, save and restore methods.
 */
#include "takeoff_model/style_string_list.h"

#include "platform/core/number_text.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvex {

namespace {

// 0x80..0x9F of Windows-1252; the five bytes the code page leaves undefined keep their number.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Lines end at CR, LF or CR LF; a last line without an end counts when it holds text.
QStringList splitStyleLines(const QString& text)
{
    // The text "a", CR LF, LF, "b" gives three lines: "a", an empty one and "b".
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.push_back(text.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.push_back(text.mid(start));
    return lines;
}

QString decodeUtf16(const QByteArray& bytes, qsizetype from, bool littleEndian)
{
    QString text;
    text.reserve((bytes.size() - from) / 2 + 1);
    qsizetype i = from;
    // Two bytes make one code unit, so the loop stops when a single byte is left over.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        text.push_back(QChar(char16_t(lo | (hi << 8))));
    }
    // An odd last byte becomes the replacement character instead of vanishing silently.
    if (i < bytes.size())
        text.push_back(QChar(QChar::ReplacementCharacter));
    return text;
}

QByteArray encodeUtf16(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2 + 2);
    const auto put = [&](char16_t u) {
        const char lo = char(u & 0xFF);
        const char hi = char(u >> 8);
        bytes.push_back(littleEndian ? lo : hi);
        bytes.push_back(littleEndian ? hi : lo);
    };
    // The mark goes through the same byte order as the text: FF FE for little endian, FE FF for
    // big endian, which are the marks FromBytes looks for.
    put(0xFEFF);
    for (QChar c : text)
        put(c.unicode());
    return bytes;
}

// The text between the first and second comma of a style line's rest: its start and length, or
// a start of -1 when the line has no point field.
void pointFieldSpan(const QString& rest, qsizetype& start, qsizetype& length)
{
    // For "255,12,0" the first comma is at 3, so start is 4; the second is at 6, so length is 2.
    // Without a second comma the field runs to the end of the text.
    const qsizetype first = rest.indexOf(u',');
    if (first < 0) {
        start = -1;
        length = 0;
        return;
    }
    start = first + 1;
    const qsizetype second = rest.indexOf(u',', start);
    length = (second < 0 ? rest.size() : second) - start;
}

QString backupName(const QFileInfo& info, const char* extension)
{
    // Just the last suffix is replaced: "a.b.ini" with ".tmp" gives "a.b.tmp". Staying in the same
    // folder keeps the later rename within one file system.
    return info.path() + u'/' + info.completeBaseName() + QLatin1String(extension);
}

QString errorText(const char* what, const QString& path, int err)
{
    return QStringLiteral("%1 - %2 - Error %3").arg(QLatin1String(what), path).arg(err);
}

// Writes Bytes to Path, flushed to disk; the permissions of Like are kept when it exists. 0 on
// success, else the system error number.
int writeBytes(const QString& path, const QByteArray& bytes, const QString& like)
{
    const QByteArray name = QFile::encodeName(path);
    // The mode 0644 applies to a newly created file; an existing one is emptied and keeps its
    // permissions unless the next step changes them.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    struct stat old { };
    if (!like.isEmpty() && ::stat(QFile::encodeName(like).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was taken. An
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first because close can overwrite it.
            const int err = errno;
            ::close(fd);
            return err;
        }
        data += n;
        left -= n;
    }
    // The data must be on disk before the caller renames the file into place, or a crash could
    // leave the new name with incomplete contents.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

// The whole file, or the system error number in err.
QByteArray readBytes(const QString& path, int& err)
{
    err = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return {};
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    // A read that fails halfway returns nothing, so a caller can't mistake the part for the whole
    // file.
    return err == 0 ? bytes : QByteArray();
}

bool exists(const QString& path)
{
    // lstat looks at the name itself, so a symbolic link counts even when its target is gone.
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString StyleLineName(const QString& Line)
{
    // A line without "=" has an empty name, which makes it neither a style line nor a group line.
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.left(eq);
}

QString StyleLineRest(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

bool IsStyleLine(const QString& Line)
{
    return StyleLineName(Line).startsWith(QLatin1String("  "));
}

bool IsGroupLine(const QString& Line)
{
    const QString name = StyleLineName(Line);
    return name.size() >= 2 && name.startsWith(u'[') && name.endsWith(u']');
}

QString DecodeWindows1252(const QByteArray& Bytes)
{
    QString text;
    text.resize(Bytes.size());
    QChar* out = text.data();
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(Bytes[i]);
        // Byte 0x80 takes entry 0 of the table, U+20AC; bytes outside 0x80..0x9F have the same
        // number as their character.
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& Text)
{
    QByteArray bytes;
    bytes.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t u = Text[i].unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.push_back(char(u));
            continue;
        }
        char byte = '?';
        // The table is searched backwards from character to byte: U+20AC is found at k = 0 and
        // gives 0x80. A character that isn't there keeps the "?".
        for (std::size_t k = 0; k < Cp1252High.size(); ++k) {
            if (Cp1252High[k] == u) {
                byte = char(0x80 + k);
                break;
            }
        }
        bytes.push_back(byte);
        // A pair of surrogates is one character and becomes one "?".
        if (QChar::isHighSurrogate(u) && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

void TStyleStringList::FromBytes(const QByteArray& Bytes)
{
    QString text;
    TStyleFileEncoding encoding = TStyleFileEncoding::Windows1252;
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TStyleFileEncoding::Utf8Bom;
        text = QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
    } else if (Bytes.startsWith("\xFF\xFE")) {
        encoding = TStyleFileEncoding::Utf16LE;
        text = decodeUtf16(Bytes, 2, true);
    } else if (Bytes.startsWith("\xFE\xFF")) {
        encoding = TStyleFileEncoding::Utf16BE;
        text = decodeUtf16(Bytes, 2, false);
    } else {
        // A file without a mark is read as Windows-1252, including one that holds unmarked UTF-8.
        text = DecodeWindows1252(Bytes);
    }
    Lines = splitStyleLines(text);
    Encoding = encoding;
    ReplacePointStyle(StylePointCustomOnDisk, StylePointCustom);
    // "012" and the like are the custom symbol too: its one text in memory is "12".
    ReplacePointStyle(StylePointCustom, StylePointCustom);
}

QByteArray TStyleStringList::ToBytes() const
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : Lines)
        size += line.size() + 2;
    text.reserve(size);
    // The last line gets an ending too, so an empty last line survives being written and read
    // again.
    for (const QString& line : Lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    switch (Encoding) {
    case TStyleFileEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TStyleFileEncoding::Utf16LE:
        return encodeUtf16(text, true);
    case TStyleFileEncoding::Utf16BE:
        return encodeUtf16(text, false);
    case TStyleFileEncoding::Windows1252:
        break;
    }
    return EncodeWindows1252(text);
}

QByteArray TStyleStringList::DiskBytes() const
{
    // The replacement runs on a copy, because the lines in memory must keep 12.
    TStyleStringList disk = *this;
    disk.ReplacePointStyle(StylePointCustom, StylePointCustomOnDisk);
    return disk.ToBytes();
}

void TStyleStringList::LoadFromFile(const QString& FileName)
{
    int err = 0;
    const QByteArray bytes = readBytes(FileName, err);
    // Raised before FromBytes runs, so the old lines and encoding stay in place.
    if (err != 0)
        throw eStyleSetException(errorText("Unable to read style file", FileName, err));
    FromBytes(bytes);
}

void TStyleStringList::SaveToFile(const QString& FileName) const
{
    const QFileInfo info(FileName);
    const QString temp = backupName(info, ".tmp");
    const QString previous = backupName(info, ".~ini");

    // The temporary file takes the permissions of FileName because the rename turns it into that
    // file.
    if (const int err = writeBytes(temp, DiskBytes(), FileName)) {
        ::unlink(QFile::encodeName(temp).constData());
        throw eStyleSetException(errorText("Unable to write temp file", temp, err));
    }
    if (exists(previous) && ::unlink(QFile::encodeName(previous).constData()) != 0)
        throw eStyleSetException(errorText("Unable to delete old backup file", previous, errno));
    // The previous version is copied rather than moved away, so that a reader never finds the file
    // missing and falls back to the default set.
    if (exists(FileName)) {
        int err = 0;
        const QByteArray old = readBytes(FileName, err);
        if (err == 0)
            err = writeBytes(previous, old, FileName);
        if (err != 0)
            throw eStyleSetException(errorText("Unable to create backup file", previous, err));
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(FileName).constData()) != 0)
        throw eStyleSetException(errorText("Unable to rename temp file", temp, errno));
}

void TStyleStringList::RestoreFromFile(const QString& FileName, const QString& RestoreFileName)
{
    const QString temp = backupName(QFileInfo(FileName), ".tmp");
    int err = 0;
    const QByteArray bytes = readBytes(RestoreFileName, err);
    if (err == 0)
        err = writeBytes(temp, bytes, FileName);
    // The rename happens only after a complete write; on an error up to this point FileName still
    // has its old contents and the temporary file is removed.
    if (err == 0 && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(FileName).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(QFile::encodeName(temp).constData());
        throw eStyleSetException(
            QStringLiteral("Unable to copy backup file %1 to %2 - Error %3").arg(RestoreFileName, FileName).arg(err));
    }
    LoadFromFile(FileName);
}

void TStyleStringList::ReplacePointStyle(int From, int To)
{
    const QString to = QString::number(To);
    for (QString& line : Lines) {
        if (!IsStyleLine(line))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString rest = line.mid(eq + 1);
        qsizetype start = 0;
        qsizetype length = 0;
        pointFieldSpan(rest, start, length);
        const QString field = start < 0 ? QString() : rest.mid(start, length);
        // A field that already has the exact text is left alone, while one like "012" has the same
        // number and is rewritten.
        if (parseIntDef(field, 0) != From || field == to)
            continue;
        // A missing field reads as 0, so with From 0 and To 12 the line "  A=255" becomes "
        // A=255,12". Otherwise the offset in rest is moved past the "=": in "  A=255,-1,0" the
        // field starts at 3 + 1 + 4 = 8.
        if (start < 0)
            line += u',' + to;
        else
            line.replace(eq + 1 + start, length, to);
    }
}

} // namespace zorvex
