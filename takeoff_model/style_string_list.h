#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The style-set file StyleSets.ini held as its lines. A group line is "[name]=number"; a style line
// is two spaces, the style name, "=" and eight comma-separated fields: LineColor, PointStyle,
// LineStyle, LineWidth, FillStyle, StyleIndex, a fixed 4 and PointText.
namespace zorvex {

// Raised by the style-set file's reading and writing and by the editor.
class eStyleSetException : public Exception {
public:
    using Exception::Exception;
};

// The custom point symbol: 12 in memory, -1 in the file.
constexpr int StylePointCustom = 12;
constexpr int StylePointCustomOnDisk = -1;

// What the file was read in; it is written back the same way.
enum class TStyleFileEncoding { Windows1252, Utf8Bom, Utf16LE, Utf16BE };

// The parts of one line: the name is the text before the first "=", the rest what follows it.
QString StyleLineName(const QString& Line);
QString StyleLineRest(const QString& Line);
bool IsStyleLine(const QString& Line);
bool IsGroupLine(const QString& Line);

// The lines of a style-set file in file order. In memory the custom point symbol is always 12;
// only the file holds -1.
class TStyleStringList {
public:
    QStringList Lines;
    TStyleFileEncoding Encoding = TStyleFileEncoding::Windows1252;

    int Count() const { return int(Lines.size()); }
    const QString& operator[](int i) const { return Lines[i]; }
    void Clear() { Lines.clear(); }
    void Add(const QString& Line) { Lines.push_back(Line); }

    // Replaces the lines with the file's; every point field that reads as -1 or 12 becomes "12".
    // A file that cannot be read raises eStyleSetException and leaves the lines as they were.
    void LoadFromFile(const QString& FileName);
    // Writes the lines (custom point symbols as -1) to FileName through FileName's ".tmp" file,
    // keeping the replaced file as ".~ini". The file is never absent: the previous version is
    // copied, then the new one renamed over it. The lines in memory do not change.
    void SaveToFile(const QString& FileName) const;
    // Copies RestoreFileName over FileName, then loads FileName. A failed copy changes nothing.
    void RestoreFromFile(const QString& FileName, const QString& RestoreFileName);
    // Every style line whose point field reads as From (a non-number reads as 0) gets To there.
    void ReplacePointStyle(int From, int To);

    // The file's bytes and back, in Encoding, lines ending CR LF. FromBytes reads as
    // LoadFromFile does; DiskBytes are what SaveToFile writes (custom point symbols as -1).
    QByteArray ToBytes() const;
    QByteArray DiskBytes() const;
    void FromBytes(const QByteArray& Bytes);
};

// Windows-1252 text and back; bytes the code page leaves undefined map to the control characters
// of the same number, and characters it cannot write become "?".
QString DecodeWindows1252(const QByteArray& Bytes);
QByteArray EncodeWindows1252(const QString& Text);

} // namespace zorvex
