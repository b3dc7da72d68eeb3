#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Reading and writing the comma-separated fields of the model's stored lines. Internal to the
// model: numbers follow platform/core/number_text (always "."), with a fast path for plain
// decimals because a project holds millions of them.
namespace zorvex::stored {

// Walks the comma-separated fields of a line as GetCommaToken does: each call takes the text
// before the next comma; past the end every field is empty and `present` is false.
class FieldReader {
public:
    explicit FieldReader(QStringView text)
        : rest_(text)
        , more_(!text.isEmpty())
    {
    }

    QStringView next();
    // The field as the next() call would give it, and whether the line still had one.
    bool next(QStringView& field);
    bool atEnd() const { return !more_; }
    // What is left after the fields taken so far.
    QStringView rest() const { return more_ ? rest_ : QStringView(); }

private:
    QStringView rest_;
    bool more_;
};

// Integer fields (decimal, or hexadecimal after "$" / "0x", as the stored texts may hold).
int toInt(QStringView field, int defaultValue);
bool tryToInt(QStringView field, int& value);
// Real fields with "." as the decimal point; infinities and NaN count as unreadable.
double toReal(QStringView field, double defaultValue);
bool tryToReal(QStringView field, double& value);

// "0"/"1" flags.
inline QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
inline bool isTextOne(QStringView field)
{
    return field == u"1";
}

// User text inside a comma-separated line: a comma or line break would split the record, so each
// becomes a space.
QString lineSafe(const QString& text);

// Lines of a text as the original string lists split them: at CR LF, CR or LF; a final line break
// does not start an empty line.
QStringList splitLines(QStringView text);

// Position of the "=" that ends a drawing key "name,page,path": the first "=" whose text before it
// ends in `numericFields` comma-separated integers, so a file name may hold "=" itself. Falls back
// to the first "="; -1 when there is none.
qsizetype drawingKeyEnd(QStringView line, int numericFields);

} // namespace zorvex::stored
