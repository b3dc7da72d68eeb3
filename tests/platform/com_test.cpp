/*
 * Checks GUID text, BSTR storage and VARIANT coercion by sending a value through the conversion
 * under test and reading back both the result and its status code. Strings go from QString to BSTR
 * and back, and variants go through toI4, toR8, toBool and toBstr. Strings and string variants are
 * owned by the test that makes them and released with SysFreeString or VariantClear, so a variable
 * must be cleared before it takes a new string.
 */
#include "platform/com/com_bstr.h"
#include "platform/com/com_guid.h"
#include "platform/com/com_unknown.h"
#include "platform/com/com_variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace zorvex::com;

TEST(ComGuid, ReadsAndWritesTheRegistryForm)
{
    // Lower case goes in and upper case comes out, so parsing ignores case while writing has one
    // fixed form.
    const GUID id = makeGuid("{3b7c1d42-9a0e-4f65-b2d8-6c4e1a9f3057}");
    EXPECT_EQ(id.Data1, 0x3B7C1D42u);
    EXPECT_EQ(id.Data2, 0x9A0Eu);
    EXPECT_EQ(id.Data4[7], 0x57u);
    EXPECT_EQ(guidToString(id), QStringLiteral("{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F3057}"));
    // In order: empty, one digit short, no braces, an underscore for a hyphen, and a last digit
    // that is not hexadecimal.
    for (const char* bad : {"", "{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F305}", "3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F3057",
             "{3B7C1D42_9A0E-4F65-B2D8-6C4E1A9F3057}", "{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F305G}"})
        EXPECT_FALSE(guidFromString(QString::fromLatin1(bad))) << bad;
}

TEST(ComBstr, KeepsLengthNulsAndLoneSurrogates)
{
    // The length has to be passed, since a search for the closing zero would stop after 'a'. Four
    // units make eight bytes, and text[4] is the terminator that neither length counts.
    const char16_t raw[] = {u'a', 0, 0xD800, u'b'};
    BSTR text = SysAllocStringLen(raw, 4);
    EXPECT_EQ(SysStringLen(text), 4u);
    EXPECT_EQ(SysStringByteLen(text), 8u);
    EXPECT_EQ(text[4], 0);
    const QString copy = fromBSTR(text);
    ASSERT_EQ(copy.size(), 4);
    EXPECT_EQ(copy[2].unicode(), 0xD800);
    BSTR back = toBSTR(copy);
    EXPECT_EQ(fromBSTR(back), copy);
    SysFreeString(text);
    SysFreeString(back);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(fromBSTR(nullptr).isEmpty());
    SysFreeString(nullptr);
    // Doubling this count for bytes does not fit in 32 bits, so the call must give null instead of
    // a block of the wrapped size.
    EXPECT_EQ(SysAllocStringLen(nullptr, std::numeric_limits<std::uint32_t>::max()), nullptr);
}

TEST(ComBstr, AStringInAFreedBlockHasOnlyItsOwnLengthAndCharacters)
{
    // Each pair frees a string and then takes one of another length: a block kept from the first
    // must not lend the second its length, its characters or a missing closing zero.
    const struct {
        std::uint32_t first;
        std::uint32_t second;
    } cases[] = {{40, 3}, {3, 32}, {32, 0}, {0, 1}, {2047, 2048}, {2048, 2049}, {2049, 2047}, {5000, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        // Freed just before the next allocation, so that the second string can land in the same
        // block.
        SysFreeString(toBSTR(QString(qsizetype(c.first), u'x')));
        const QString wanted(qsizetype(c.second), u'y');
        BSTR text = toBSTR(wanted);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(SysStringLen(text), c.second);
        EXPECT_EQ(text[c.second], 0);
        EXPECT_EQ(fromBSTR(text), wanted);
        SysFreeString(text);
    }
    // Many strings alive at once, of one size class, stay apart.
    std::vector<BSTR> alive;
    for (int i = 0; i < 12; ++i)
        alive.push_back(toBSTR(QString::number(i).repeated(5)));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(fromBSTR(alive[std::size_t(i)]), QString::number(i).repeated(5)) << i;
    for (BSTR text : alive)
        SysFreeString(text);
}

TEST(ComVariant, CoercesAsAutomationDoes)
{
    std::int32_t i = 0;
    double d = 0;
    bool b = false;
    EXPECT_EQ(toI4(variantR8(2.5), i), S_OK);
    EXPECT_EQ(i, 2); // half to even
    // 1e12 is far above 2147483647, the largest 32-bit value.
    EXPECT_EQ(toI4(variantR8(1e12), i), DISP_E_OVERFLOW);
    VARIANT text = variantBstr(QStringLiteral(" 12.75 "));
    EXPECT_EQ(toR8(text, d), S_OK);
    EXPECT_EQ(d, 12.75);
    VariantClear(&text);
    text = variantBstr(QStringLiteral("twelve"));
    EXPECT_EQ(toR8(text, d), DISP_E_TYPEMISMATCH);
    VariantClear(&text);
    EXPECT_EQ(text.vt, VT_EMPTY);
    EXPECT_EQ(toBool(variantI4(7), b), S_OK);
    EXPECT_TRUE(b);
    VARIANT flag = variantBool(true);
    // Automation's true has all bits set, which is why it turns into the integer -1 and not 1.
    EXPECT_EQ(flag.boolVal, -1);
    EXPECT_EQ(toI4(flag, i), S_OK);
    EXPECT_EQ(i, -1);
    double target = 4.5;
    // The variant holds only the address, so target must outlive it.
    EXPECT_EQ(toR8(variantRef(&target), d), S_OK);
    EXPECT_EQ(d, 4.5);
    VARIANT nullRef;
    nullRef.vt = VT_BYREF | VT_R8;
    nullRef.pdblVal = nullptr;
    EXPECT_EQ(toR8(nullRef, d), DISP_E_TYPEMISMATCH);
    BSTR out = nullptr;
    EXPECT_EQ(toBstr(variantR8(0.1), out), S_OK);
    EXPECT_EQ(fromBSTR(out), QStringLiteral("0.1"));
    SysFreeString(out);
}

TEST(ComVariant, CopyOwnsItsOwnString)
{
    VARIANT a = variantBstr(QStringLiteral("text"));
    VARIANT b;
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_NE(a.bstrVal, b.bstrVal);
    // Clearing the source first proves that b does not lean on a's string.
    VariantClear(&a);
    EXPECT_EQ(fromBSTR(b.bstrVal), QStringLiteral("text"));
    VariantClear(&b);
}
