/*
 * Holds a settings file as a list of lines, each with its original text and, for headers and
 * entries, the parsed name and value. Reads scan the list from the top; writes edit or insert
 * lines and then call changed(), which saves at once or leaves the file marked dirty for
 * endUpdate(). toBytes() joins the original texts again, using the byte-order mark, line break and
 * final break noted on loading, so untouched lines keep their spelling. A line's text and parsed
 * fields must agree, which is why new lines are made by parseLine().
 */
#include "platform/core/ini_file.h"

#include "platform/core/exception.h"
#include "platform/core/number_text.h"
#include "platform/core/safe_file.h"

#include <QFile>
#include <QStringDecoder>

namespace zorvex {

namespace {

// Tries UTF-16 by its mark, then UTF-8, then Latin-1. bom reports a UTF-8 mark only, so a UTF-16
// file is later saved as UTF-8 without one.
QString decodeText(const QByteArray& bytes, bool& bom)
{
    bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.mid(2));
    }
    // Stateless makes a sequence cut off at the end count as an error, which sends the bytes to
    // the Latin-1 fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bom ? bytes.mid(3) : bytes);
    if (!utf8.hasError())
        return text;
    bom = false;
    return QString::fromLatin1(bytes);
}

} // namespace

// Throws when the file exists but cannot be opened, so unreadable settings are not mistaken for an
// empty file and overwritten.
IniFile::IniFile(QString fileName)
    : fileName_(std::move(fileName))
{
    QFile file(fileName_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read \"%1\": %2").arg(fileName_, file.errorString()));
    QString text = decodeText(file.readAll(), bom_);
    // Byte-order marks repeated after the first carry no text.
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return;
    // One CRLF is enough to give the whole file CRLF on saving, and so is having no line break at
    // all. Only a file with bare LF keeps LF.
    lineBreak_ = text.contains(QStringLiteral("\r\n")) || !text.contains(u'\n') ? QStringLiteral("\r\n")
                                                                                 : QStringLiteral("\n");
    QStringList rawLines = text.split(u'\n');
    // A text ending in a break splits into one empty piece too many: "a\nb\n" gives "a", "b" and
    // "". That piece is remembered as finalBreak_ and removed, or each save would add a line.
    finalBreak_ = rawLines.size() > 1 && rawLines.back().isEmpty();
    if (finalBreak_)
        rawLines.removeLast();
    lines_.reserve(static_cast<std::size_t>(rawLines.size()));
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QString& raw = rawLines[i];
        // Only a CR that ends a line is part of its line break.
        const bool brokenLine = finalBreak_ || i + 1 < rawLines.size();
        if (brokenLine && raw.endsWith(u'\r'))
            raw.chop(1);
        lines_.push_back(parseLine(raw));
    }
}

// Sorts a line into header, entry or other. Comments, blank lines and a "[" without "]" stay Other
// and survive only through their text.
IniFile::Line IniFile::parseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close > 0) {
            line.kind = Line::Section;
            // Anything after the first "]" is ignored for the name but stays in the text.
            line.name = trimmed.mid(1, close - 1).trimmed();
        }
        return line;
    }
    if (trimmed.startsWith(u';'))
        return line;
    const qsizetype eq = text.indexOf(u'=');
    // A line starting with "=" has no key and is left as Other. Splitting at the first "=" lets
    // the value contain more of them.
    if (eq > 0) {
        line.kind = Line::Entry;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
        if (line.name.isEmpty())
            line.kind = Line::Other;
    }
    return line;
}

int IniFile::findSection(const QString& section) const
{
    const QString wanted = section.trimmed();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section && lines_[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Index one past the section's last line: the next header, or the end of the list.
int IniFile::sectionEnd(int sectionLine) const
{
    std::size_t i = static_cast<std::size_t>(sectionLine) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return static_cast<int>(i);
}

// Searches only up to the next header, so a second section of the same name is not consulted.
int IniFile::findKey(int sectionLine, const QString& key) const
{
    const QString wanted = key.trimmed();
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.kind == Line::Entry && line.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The default stands for a missing section or key; a key with nothing after "=" gives an empty
// text.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int s = findSection(section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(s, key);
    return k < 0 ? defaultValue : lines_[static_cast<std::size_t>(k)].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    // An empty value is treated like a missing one, unlike in readString().
    const QString text = readString(section, key, QString());
    return text.isEmpty() ? defaultValue : parseIntDef(text, defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Texts such as "True" are not integers and therefore give the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const
{
    const QString text = readString(section, key, QString());
    return text.isEmpty() ? defaultValue : parseRealDef(text, defaultValue);
}

// Returns the index of the new header. Does not check for an existing one and does not save: the
// callers do both.
int IniFile::appendSection(const QString& section)
{
    if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty()) {
        // Keep sections apart the way a person would write them.
        lines_.push_back(parseLine(QString()));
    }
    lines_.push_back(parseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
    return static_cast<int>(lines_.size()) - 1;
}

void IniFile::addSection(const QString& section)
{
    if (findSection(section) >= 0)
        return;
    appendSection(section);
    changed();
}

// Replaces the first matching entry or inserts a new one, adding the section when needed.
void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString cleanKey = key.trimmed();
    // A line break inside a value would split the entry into two lines on the next read.
    QString cleanValue = value;
    cleanValue.replace(u'\r', u' ').replace(u'\n', u' ');
    int s = findSection(section);
    if (s < 0)
        s = appendSection(section);
    const int k = findKey(s, cleanKey);
    if (k >= 0) {
        Line& line = lines_[static_cast<std::size_t>(k)];
        // Keeps the key's spelling from the file, but drops blanks around "=": "Key = 5" becomes
        // "Key=5". An identical line returns early and saves nothing.
        const QString newText = line.name + QLatin1Char('=') + cleanValue;
        if (line.text == newText)
            return;
        line = parseLine(newText);
    } else {
        // After the section's last non-blank line.
        int insertAt = sectionEnd(s);
        // Stepping back over blank lines keeps the gap before the next header below the new key.
        // The bound s + 1 stops it at the section's own header.
        while (insertAt > s + 1 && lines_[static_cast<std::size_t>(insertAt - 1)].text.trimmed().isEmpty())
            --insertAt;
        lines_.insert(lines_.begin() + insertAt, parseLine(cleanKey + QLatin1Char('=') + cleanValue));
    }
    changed();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    // Fifteen significant digits are stored, so a double that needs more reads back slightly
    // different.
    writeString(section, key, formatGeneral(value));
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

// Repeated headers are listed repeatedly, though lookups by name reach only the first.
QStringList IniFile::readSections() const
{
    QStringList result;
    for (const Line& line : lines_) {
        if (line.kind == Line::Section)
            result << line.name;
    }
    return result;
}

QStringList IniFile::readSection(const QString& section) const
{
    QStringList result;
    const int s = findSection(section);
    if (s < 0)
        return result;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        if (lines_[static_cast<std::size_t>(i)].kind == Line::Entry)
            result << lines_[static_cast<std::size_t>(i)].name;
    }
    return result;
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    QStringList result;
    const int s = findSection(section);
    if (s < 0)
        return result;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        const Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.kind == Line::Entry)
            result << line.name + QLatin1Char('=') + line.value;
    }
    return result;
}

// Removes the first match only; a later duplicate of the key then becomes the one that is read.
void IniFile::deleteKey(const QString& section, const QString& key)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    const int k = findKey(s, key);
    if (k < 0)
        return;
    lines_.erase(lines_.begin() + k);
    changed();
}

void IniFile::eraseSection(const QString& section)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    // Comments and blank lines up to the next header go with the section.
    lines_.erase(lines_.begin() + s, lines_.begin() + sectionEnd(s));
    changed();
}

// Calls nest: only the endUpdate() that brings the depth back to zero saves.
void IniFile::beginUpdate()
{
    ++updateDepth_;
}

void IniFile::endUpdate()
{
    // The first test ignores an endUpdate() without a matching begin, which would otherwise make
    // the depth negative.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && dirty_)
        updateFile();
}

void IniFile::changed()
{
    dirty_ = true;
    if (updateDepth_ == 0)
        updateFile();
}

void IniFile::updateFile()
{
    writeFileAtomically(fileName_, toBytes());
    // Reached only when the write did not throw. After a failure the edits stay in memory and
    // remain marked as unsaved.
    dirty_ = false;
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].text;
        // The last line gets a break only if the loaded file ended in one; a new file does.
        if (i + 1 < lines_.size() || finalBreak_)
            text += lineBreak_;
    }
    QByteArray bytes = text.toUtf8();
    if (bom_)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

} // namespace zorvex
