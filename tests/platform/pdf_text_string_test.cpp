/*
 * Decodes raw PDF text strings and compares the result with known texts, then checks which byte
 * strings count as marked by a byte order mark. One table drives both the QString and the UTF-8
 * decoder, so the two have to agree on each row. Most non-ASCII input is spelled as integers and
 * turned into a byte string by a small helper.
 */
#include "platform/pdf/pdf_text_string.h"

#include <gtest/gtest.h>

#include <string>

using namespace zorvex;

namespace {

// Builds the string one char at a time, so a 0 in the list stays a real byte and does not end the
// string.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

} // namespace

TEST(PdfTextString, DecodesEveryEncodingOfTextStrings)
{
    using namespace std::string_literals;
    // The s suffix on rows with NULs is needed: a plain literal converts only up to its first NUL,
    // so "A\0B" would arrive as "A". In the surrogate row D83D DE00 gives 0x10000 + 0x3D * 0x400 +
    // 0x200 = 0x1F600.
    const struct {
        const char* name;
        std::string bytes;
        QString text;
    } cases[] = {
        { "plain ASCII", "Walls", "Walls" },
        { "ArcMap's trailing NUL", "Layers\0"s, "Layers" },
        { "several trailing NULs", "A\0\0\0"s, "A" },
        { "a NUL inside stays", "A\0B"s, QStringLiteral("A") + QChar(0) + "B" },
        { "empty", "", "" },
        { "only NULs", "\0\0"s, "" },
        { "PDFDocEncoding bullet, dagger, dashes, quotes", bytes({ 0x80, 0x81, 0x84, 0x85, 0x8D, 0x8E, 0x8F, 0x90 }),
            QString::fromUtf16(u"\u2022\u2020\u2014\u2013\u201C\u201D\u2018\u2019") },
        { "PDFDocEncoding euro, trademark, ligature, letters", bytes({ 0xA0, 0x92, 0x93, 0x95, 0x9C, 0x9E }),
            QString::fromUtf16(u"\u20AC\u2122\uFB01\u0141\u0153\u017E") },
        { "PDFDocEncoding spacing accents", bytes({ 0x18, 0x19, 0x1F }), QString::fromUtf16(u"\u02D8\u02C7\u02DC") },
        { "PDFDocEncoding Latin-1 half", bytes({ 'W', 0xE4, 'n', 'd', 'e' }), QString::fromUtf16(u"W\u00E4nde") },
        { "UTF-16BE with its mark", bytes({ 0xFE, 0xFF, 0x00, 'W', 0x00, 0xE4, 0xD5, 0x5C }),
            QString::fromUtf16(u"W\u00E4\uD55C") },
        { "UTF-16BE surrogate pair and trailing NUL", bytes({ 0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x00 }),
            QString::fromUtf16(u"\U0001F600") },
        { "UTF-16BE odd last byte", bytes({ 0xFE, 0xFF, 0x00, 'A', 0x00 }), "A" },
        { "UTF-16LE with its mark", bytes({ 0xFF, 0xFE, 'A', 0x00, 0x5C, 0xD5 }), QString::fromUtf16(u"A\uD55C") },
        { "UTF-8 with its mark", bytes({ 0xEF, 0xBB, 0xBF, 'G', 'r', 0xC3, 0xBC, 'n', 0x00 }),
            QString::fromUtf16(u"Gr\u00FCn") },
        { "a bare mark is empty text", bytes({ 0xFE, 0xFF }), "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdfTextString(c.bytes), c.text) << c.name;
        EXPECT_EQ(pdfTextStringUtf8(c.bytes), c.text.toStdString()) << c.name;
    }
}

TEST(PdfTextString, OnlyTextBehindAMarkCountsAsMarked)
{
    EXPECT_TRUE(pdfTextHasByteOrderMark(bytes({ 0xFE, 0xFF, 0, 'A' })));
    EXPECT_TRUE(pdfTextHasByteOrderMark(bytes({ 0xFF, 0xFE, 'A', 0 })));
    EXPECT_TRUE(pdfTextHasByteOrderMark(bytes({ 0xEF, 0xBB, 0xBF, 'A' })));
    // A mark with nothing behind it does not count, although the decoder above turns the same two
    // bytes into empty text.
    EXPECT_FALSE(pdfTextHasByteOrderMark(bytes({ 0xFE, 0xFF })));
    EXPECT_FALSE(pdfTextHasByteOrderMark(bytes({ 0xEF, 0xBB, 0xBF })));
    EXPECT_FALSE(pdfTextHasByteOrderMark("AB"));
    EXPECT_FALSE(pdfTextHasByteOrderMark(""));
}
