/*
 * Checks the string helpers with tables of input and expected output. The token functions and
 * SplitAtLastComma work in place: they return the part before the delimiter and leave the
 * remainder in the argument, so repeated calls can walk through a list. The other helpers cover
 * drawing keys, line ends, page file names, rounded numbers and simple tags, with most cases aimed
 * at missing or repeated delimiters.
 */
#include "foundation/kro_strings.h"

#include "platform/core/exception.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zorvex;

TEST(GetToken, TakesTheTextBeforeTheFirstDelimiter)
{
    // Without a delimiter the whole text is the token and the source becomes empty. "abc" and
    // "abc," therefore give the same result, and a caller cannot tell them apart.
    const struct {
        const char* source;
        const char* token;
        const char* rest;
    } cases[] = {{"a,b,c", "a", "b,c"}, {"abc", "abc", ""}, {"", "", ""}, {",x", "", "x"}, {"x,", "x", ""}};
    for (const auto& c : cases) {
        QString s = QString::fromLatin1(c.source);
        EXPECT_EQ(GetCommaToken(s), QString::fromLatin1(c.token)) << c.source;
        EXPECT_EQ(s, QString::fromLatin1(c.rest)) << c.source;
    }
    QString s = QStringLiteral("k=v=w");
    EXPECT_EQ(GetEqualsToken(s), "k");
    EXPECT_EQ(s, "v=w");
    s = QStringLiteral("job|loc|4");
    EXPECT_EQ(GetBarToken(s), "job");
    s = QStringLiteral("a\tb");
    EXPECT_EQ(GetTabToken(s), "a");
    s = QStringLiteral("7.0.1");
    EXPECT_EQ(GetDotToken(s), "7");
    EXPECT_EQ(s, "0.1");
}

TEST(SplitAtLastComma, SplitsAtTheLastDelimiter)
{
    QString s = QStringLiteral("a,b,c");
    EXPECT_EQ(SplitAtLastComma(s), "a,b");
    EXPECT_EQ(s, "c");
    s = QStringLiteral("abc");
    EXPECT_EQ(SplitAtLastComma(s), "abc");
    EXPECT_TRUE(s.isEmpty());
    // The part after the comma is cut to 999 characters: 1200 nines go in and 999 remain.
    s = QStringLiteral("x,") + QString(1200, u'9');
    SplitAtLastComma(s);
    EXPECT_EQ(s.size(), 999);
}

TEST(ParseDrawingKey, SplitsFilePageAndPathIndex)
{
    // Everything after the first '=' is the rest, so "x=a=b" leaves "a=b". Before it the fields
    // are taken from the right, which lets a file name contain commas: "A,1.pdf,2,5" gives path
    // index 5, page 2 and file "A,1.pdf". A single number is the path index, not the page. A field
    // that is missing or no number gives page 0 or path index -1.
    const struct {
        const char* key;
        const char* file;
        int page;
        int pathIndex;
        const char* rest;
    } cases[] = {
        {"C:\\plans\\A,1.pdf,2,5=xyz", "C:\\plans\\A,1.pdf", 2, 5, "xyz"},
        {"plan.pdf", "plan.pdf", 0, -1, ""},
        {"plan.pdf,3", "plan.pdf", 0, 3, ""},
        {"C:\\Jobs\\A\\plan.pdf,4,x=a=b", "C:\\Jobs\\A\\plan.pdf", 4, -1, "a=b"},
        {"plan.pdf,p,1=", "plan.pdf", 0, 1, ""},
    };
    for (const auto& c : cases) {
        QString file, rest;
        // Starting at 99 shows that both outputs are written even when the key has no such fields.
        int page = 99, pathIndex = 99;
        ParseDrawingKey(QString::fromLatin1(c.key), file, rest, page, pathIndex);
        EXPECT_EQ(file, QString::fromLatin1(c.file)) << c.key;
        EXPECT_EQ(page, c.page) << c.key;
        EXPECT_EQ(pathIndex, c.pathIndex) << c.key;
        EXPECT_EQ(rest, QString::fromLatin1(c.rest)) << c.key;
    }
}

TEST(TrimTrailingCRLF, RemovesOnePair)
{
    EXPECT_EQ(TrimTrailingCRLF(QStringLiteral("ab\r\n\r\n")), "ab\r\n");
    EXPECT_EQ(TrimTrailingCRLF(QStringLiteral("ab\n")), "ab\n");
    EXPECT_EQ(TrimTrailingCRLF(QStringLiteral("\r")), "\r");
}

TEST(PageFileName, InsertsThePageBeforeTheExtension)
{
    EXPECT_EQ(PageFileName(QStringLiteral("C:\\d\\plan.pdf"), 3), "C:\\d\\plan - Page 3.pdf");
    // The dot in the folder name "d.e" must not count as the start of an extension. In
    // "scan.v2.tif" the last dot decides.
    EXPECT_EQ(PageFileName(QStringLiteral("C:\\d.e\\plan"), 2), "C:\\d.e\\plan - Page 2");
    EXPECT_EQ(PageFileName(QStringLiteral("C:\\Jobs\\A\\plan.pdf"), 12), "C:\\Jobs\\A\\plan - Page 12.pdf");
    EXPECT_EQ(PageFileName(QStringLiteral("/jobs/a.b/scan.v2.tif"), 1), "/jobs/a.b/scan.v2 - Page 1.tif");
}

TEST(FormatSignificant, KeepsTheGivenSignificantDigits)
{
    // Digits count from the first nonzero one: 0.012345 to 3 digits is 0.0123. Places before the
    // point are filled with zeros (1234.5 to 2 digits is 1200), and zeros after it are kept (100
    // to 4 digits is 100.0). A half rounds away from zero, so -2.5 becomes -3.
    const struct {
        long double value;
        int digits;
        const char* text;
    } cases[] = {{1234.5L, 2, "1200"}, {0.012345L, 3, "0.0123"}, {0, 4, "0.000"},   {98764, 4, "98760"},
                 {12.3456L, 4, "12.35"}, {100, 4, "100.0"},     {-2.5L, 1, "-3"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatSignificant(c.value, c.digits), QString::fromLatin1(c.text)) << c.text;
    EXPECT_THROW(FormatSignificant(1, 0), Exception);
    EXPECT_EQ(FormatSignificant(std::numeric_limits<long double>::infinity(), 4), "INF");
    EXPECT_EQ(FormatSignificant(std::numeric_limits<long double>::quiet_NaN(), 4), "NAN");
}

TEST(XmlTags, ExtractThePlainTagText)
{
    EXPECT_EQ(ExtractXmlTag(QByteArray("v"), QByteArray("<v>12</v>")), "12");
    EXPECT_EQ(ExtractXmlTag(QByteArray("v"), QByteArray("<v>12")), "");
    // The closing tag must follow the opening one; an earlier one does not count, and the result
    // is empty.
    EXPECT_EQ(ExtractXmlTag(QByteArray("v"), QByteArray("</v>x<v>12")), "");
    // Without an opening tag nothing is taken from the text.
    EXPECT_EQ(ExtractXmlTag(QByteArray("v"), QByteArray("abcdefgh</v>")), "");
    EXPECT_EQ(ExtractXmlTag(QStringLiteral("ver"), QStringLiteral("<a><ver>7.1</ver></a>")), "7.1");
    EXPECT_EQ(TextAfterTag(QByteArray("v"), QByteArray("<v>12</v>rest")), "rest");
    EXPECT_EQ(TextAfterTag(QByteArray("v"), QByteArray("no tag")), "");
}
