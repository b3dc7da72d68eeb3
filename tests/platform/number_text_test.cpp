/*
 * Pins down how numbers become text and back, and how they are rounded, so that stored files stay
 * the same on each system. The expected texts are exact because a changed digit, exponent form or
 * sign would change stored data. The tables cover formatting first, then rounding and integer
 * scaling, then parsing, with refused input next to accepted input.
 */
#include "platform/core/number_text.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

using namespace zorvex;

TEST(FormatGeneral, WritesFifteenSignificantDigitsLikeStoredTexts)
{
    // Plain notation runs from 0.00001 up to 15 integer digits; 1e-6 and 1e15 already switch to an
    // exponent, written without a plus sign or leading zeros. 1234567890123456 has 16 digits, so
    // it is rounded to 1.23456789012346E15.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {48, "48"},
        {21.33, "21.33"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {1e-6, "1E-6"},
        {-2.5e-7, "-2.5E-7"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {-std::numeric_limits<double>::max(), "-1.79769313486232E308"},
        {57.29257795131, "57.29257795131"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatGeneral(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(FormatGeneral, ReadsBackWhatItWrote)
{
    // These values need no more than 15 significant digits, so writing them loses nothing.
    for (double v : {0.1, 1e-6, 123.456, -9.87654321e100, 2.5e-300, 1e15}) {
        double back = 0;
        ASSERT_TRUE(tryParseReal(formatGeneral(v), back));
        EXPECT_DOUBLE_EQ(back, v);
    }
}

TEST(FormatFixed, RoundsTheDecimalDigitsAwayFromZero)
{
    // Rounding works on the exact value the double holds, not on its short decimal form. 0.125 is
    // stored exactly, so it is a true half and gives 0.13, while 2.675 is stored slightly below
    // the half and gives 2.67. A result that rounds to zero drops its minus sign.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0.00"},        {1.005, 2, "1.00"},  // 1.00499999999999989...
        {0.125, 2, "0.13"},    {2.675, 2, "2.67"},    {-0.125, 2, "-0.13"}, {9.995, 2, "9.99"},
        {9.9951, 2, "10.00"},  {999.5, 0, "1000"},    {-0.001, 2, "0.00"},  {123.4567, 3, "123.457"},
        {1e-10, 3, "0.000"},   {42, 0, "42"},         {1234567.891, 1, "1234567.9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.text;
}

TEST(FormatFixedPrecision, RoundsToSignificantDigitsThenPadsTheDecimals)
{
    // Two roundings follow each other: 123.456 at 4 digits becomes 123.5, and 2 decimals then pad
    // it to 123.50. When the integer part needs more digits than the precision allows, an exponent
    // form is used and the decimals are ignored, as with 123456 at 3 digits giving 1.23E5.
    const struct {
        double value;
        int precision;
        int decimals;
        const char* text;
    } cases[] = {
        {12.3456789, 16, 2, "12.35"},     {0.1, 16, 2, "0.10"},          {1.23456789, 4, 6, "1.235000"},
        {123.456, 4, 2, "123.50"},        {70.7230, 16, 3, "70.723"},    {0.006, 16, 2, "0.01"},
        {0.004, 16, 2, "0.00"},           {-0.004, 16, 2, "0.00"},       {9.996, 16, 2, "10.00"},
        {99999, 3, 1, "1E5"},             {123456, 3, 0, "1.23E5"},       {-2.5, 16, 0, "-3"},
        {0, 16, 3, "0.000"},              {240, 15, 4, "240.0000"},      {1e-20, 16, 4, "0.0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixedPrecision(c.value, c.precision, c.decimals), QString::fromLatin1(c.text)) << c.text;
}

TEST(FormatFixedWidth, PadsOnTheLeftToTheWidth)
{
    EXPECT_EQ(formatFixedWidth(240, 10, 4), "  240.0000");
    EXPECT_EQ(formatFixedWidth(-96.5, 10, 4), "  -96.5000");
    // The width is a minimum: this text has 14 characters and is not cut to 10.
    EXPECT_EQ(formatFixedWidth(123456789.5, 10, 4), "123456789.5000");
}

TEST(FormatCoordinate, WholeValuesAsIntegersOthersWithThreeDecimals)
{
    EXPECT_EQ(formatCoordinate(100), "100");
    EXPECT_EQ(formatCoordinate(-7), "-7");
    EXPECT_EQ(formatCoordinate(100.5), "100.500");
    // 0.0004 is not whole, so it takes the three-decimal form even though nothing of it remains
    // visible.
    EXPECT_EQ(formatCoordinate(0.0004), "0.000");
}

TEST(NumberText, StoredNumbersIgnoreACommaLocale)
{
    const QLocale oldDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The result is null when the German locale is not installed; the test then still covers the
    // Qt default locale, and there is nothing to undo at the end.
    const char* cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(formatGeneral(21.33), "21.33");
    EXPECT_EQ(formatFixed(1.5, 3), "1.500");
    double v = 0;
    EXPECT_TRUE(tryParseReal(QStringLiteral("12.75"), v));
    EXPECT_EQ(v, 12.75);
    if (cLocale)
        std::setlocale(LC_ALL, "C");
    QLocale::setDefault(oldDefault);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // Exact halves go to the even side, so 1.5 and 2.5 both give 2. A value too large for 64 bits,
    // such as 1e300, is clamped to the largest one.
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-0.5, 0}, {3.5, 4}, {2.4999, 2}, {-3.6, -4}, {1e300, std::numeric_limits<qint64>::max()}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_EQ(roundHalfEvenInt(5e9), std::numeric_limits<int>::max());
    EXPECT_EQ(truncToInt(-2.9), -2);
}

TEST(MulDiv, RoundsHalvesAwayFromZeroLikeWindows)
{
    // 85 / 2 is 42.5 and goes to 43, and the negative case mirrors it.
    EXPECT_EQ(mulDiv(85, 1, 2), 43);
    EXPECT_EQ(mulDiv(-85, 1, 2), -43);
    EXPECT_EQ(mulDiv(16, 144, 96), 24);
    EXPECT_EQ(mulDiv(10, 1, 3), 3);
    // A zero divisor and a result beyond 32 bits both return -1, so that value alone does not
    // prove an error.
    EXPECT_EQ(mulDiv(1, 2, 0), -1);
    EXPECT_EQ(mulDiv(2000000000, 2000000000, 1), -1);
    // The product 4e18 exceeds 32 bits but the quotient fits, so the multiplication has to be done
    // in a wider type.
    EXPECT_EQ(mulDiv(2000000000, 2000000000, 2000000000), 2000000000);
}

TEST(ParseInt, AcceptsDecimalAndHexWithDefaults)
{
    // Leading spaces are accepted but trailing ones are not. Hex digits fill the 32 bit pattern,
    // so $FFFFFFFF is -1, whereas decimal 2147483648 is refused as too large.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12},  {"-7", true, -7},       {"  5", true, 5},     {"+3", true, 3},
        {"0x1F", true, 31}, {"$FF", true, 255},    {"$FFFFFFFF", true, -1}, {"abc", false, 0},
        {"", false, 0},    {"12 ", false, 0},      {"1.5", false, 0},    {"2147483648", false, 0},
        {"-2147483648", true, std::numeric_limits<int>::min()},          {"0x", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(tryParseInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // On failure only the return value is checked; the content of v is left unspecified here.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(parseIntDef(QStringLiteral("x"), -1), -1);
}

TEST(ParseReal, AcceptsOnlyDotNumbers)
{
    // Unlike the integer parser, this one accepts a trailing space. A decimal comma, hex and an
    // exponent without digits are refused, and 1E400 fails instead of becoming infinity.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},  {" -2.25 ", true, -2.25}, {"1E-6", true, 1e-6}, {".5", true, 0.5},
        {"5.", true, 5},     {"1,5", false, 0},        {"", false, 0},       {"1e", false, 0},
        {"0x10", false, 0},  {"1E400", false, 0},      {"--1", false, 0},    {"12abc", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(tryParseReal(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(parseRealDef(QStringLiteral("bad"), 7.5), 7.5);
}
