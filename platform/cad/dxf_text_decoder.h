#pragma once

#include <QString>

#include <memory>
#include <string_view>

// Strings of DXF files made text: the code page the drawing names or UTF-8, and the escapes that
// carry characters the code page lacks.
namespace zorvex::cad {

// Decodes a drawing's strings. Files before AutoCAD 2007 ($ACADVER below AC1021) are written in
// the code page $DWGCODEPAGE names; later ones in UTF-8. A missing or unknown page reads as
// Windows-1252, so that no byte is ever lost. Files that state no version are read as UTF-8
// where their bytes are valid UTF-8, else in their code page.
class DxfTextDecoder {
public:
    DxfTextDecoder();
    ~DxfTextDecoder();
    DxfTextDecoder(const DxfTextDecoder&) = delete;
    DxfTextDecoder& operator=(const DxfTextDecoder&) = delete;

    void setVersion(std::string_view acadVersion);
    void setCodePage(std::string_view dwgCodePage);

    // The bytes as text with their "\U+XXXX" and "\M+nXXXX" escapes decoded (names, texts).
    QString decode(std::string_view bytes);
    // The bytes as text, escapes left as they are (multi-line texts, whose own reader takes them
    // with their formatting codes).
    QString decodeBytes(std::string_view bytes);

    // What a reader should tell about the decoding: empty when the drawing's code page is known,
    // else a sentence naming the page and the one read in its place.
    QString note() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

// The text a "\M+nXXXX" escape stands for: the two bytes XXXX in the code page n names (1 Japanese,
// 2 Traditional Chinese, 3 Korean Wansung, 4 Korean Johab, 5 Simplified Chinese). Empty when n
// names none of them.
QString decodeMultiByteEscape(int page, unsigned code);

// Reads one "\U+XXXX" or "\M+nXXXX" escape starting at `at` (its backslash). On success appends
// its text to `out`, moves `at` to the escape's last character and returns true.
bool readCharacterEscape(const QString& text, qsizetype& at, QString& out);

// The text with its "\U+XXXX" and "\M+nXXXX" escapes decoded; other backslashes stay.
QString decodeCharacterEscapes(const QString& text);

} // namespace zorvex::cad
