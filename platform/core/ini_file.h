#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zorvex {

// Settings file with Windows private-profile semantics: sections and keys are matched without
// regard to case and the first match wins; values are taken verbatim (only surrounding blanks are
// dropped; no quoting or escaping); comments, unknown lines and order are kept on rewrite.
// Reads UTF-8 (or Latin-1 when the bytes are not UTF-8); writes UTF-8.
//
// Each write saves the file at once (safely, through a temporary file) unless updates are being
// collected between beginUpdate() and endUpdate(); a failed save throws `Exception` and leaves the
// file on disk as it was.
class IniFile {
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(QString fileName);

    const QString& fileName() const { return fileName_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal or hexadecimal ("0x", "$"); the default when the value does not read as an integer.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any non-zero integer is true.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    double readFloat(const QString& section, const QString& key, double defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeFloat(const QString& section, const QString& key, double value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSections() const;
    // Key names of a section, in file order.
    QStringList readSection(const QString& section) const;
    // "key=value" lines of a section, in file order.
    QStringList readSectionValues(const QString& section) const;

    // Adds an empty section when there is none of that name.
    void addSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Collects writes in memory; endUpdate() saves once when anything changed.
    void beginUpdate();
    void endUpdate();
    // Saves now, whatever the update state.
    void updateFile();

    // The file's bytes as they would be written.
    QByteArray toBytes() const;

private:
    struct Line {
        QString text;
        enum Kind { Other, Section, Entry } kind = Other;
        QString name; // section name or key, trimmed
        QString value; // entry value, trimmed
    };

    static Line parseLine(const QString& text);
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    int sectionEnd(int sectionLine) const;
    int appendSection(const QString& section);
    void changed();

    QString fileName_;
    std::vector<Line> lines_;
    QString lineBreak_ = QStringLiteral("\r\n");
    bool bom_ = false;
    bool finalBreak_ = true;
    int updateDepth_ = 0;
    bool dirty_ = false;
};

} // namespace zorvex
