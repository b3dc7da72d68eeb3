/*
 * Checks a set of free conversion functions: file kind from a name, scale multiplier for a PDF
 * page, a font to and from text, GDI+ style numbers and viewer captions. The tests share no state
 * and can run in any order. The font tests use FontToString and StringToFont as a pair, where the
 * text holds eleven comma-separated fields read by position into a font that the caller may
 * already have filled.
 */
#include "takeoff_model/kro_screen_const.h"

#include <gtest/gtest.h>

using namespace zorvex;

TEST(FileKind, WholeExtensionsInAnyLetterCase)
{
    // An unlisted extension, or none, gives zxft_LEAD. In dir.pdf/plan the dot belongs to the
    // folder, so it must not be taken for the start of an extension.
    const struct {
        const char* name;
        TzxFileType kind;
    } cases[] = {
        { "C:\\d\\plan.DWG", zxft_CAD },
        { "a.dxf", zxft_CAD },
        { "a.hp", zxft_CAD },
        { "a.HPGL2", zxft_CAD },
        { "a.spl", zxft_CAD },
        { "a.dwf", zxft_CAD2 },
        { "a.PDF", zxft_PDF },
        { "a.tif", zxft_LEAD },
        { "plan", zxft_LEAD },
        { "dir.pdf/plan", zxft_LEAD },
        // Only whole extensions match, not the start of a listed one.
        { "a.h", zxft_LEAD },
        { "a.dw", zxft_LEAD },
        { "a.p", zxft_LEAD },
        { "a.pl", zxft_LEAD },
        { "a.", zxft_LEAD },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileKindFromExtension(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST(AcrobatMultiplier, LargestScaleWithinThePixelBudget)
{
    // The page has 484,704 pixels. A multiplier of 4 would give 16 times that, 7,755,264, which is
    // less than the 8,323,072 accepted below, so 3 is a ceiling of its own.
    EXPECT_EQ(CalcAcrobatMultiplier(612 * 792), 3);
    // Both sides are scaled, so the pixel count grows by the square: 4,478,976 * 1.36 * 1.36 is
    // about 8.28 million, while 1.37 would give about 8.41 million.
    EXPECT_DOUBLE_EQ(CalcAcrobatMultiplier(2592 * 1728), 1.36);
    EXPECT_DOUBLE_EQ(CalcAcrobatMultiplier(8323072), 1);
    // A page without a size.
    EXPECT_EQ(CalcAcrobatMultiplier(0), 1);
    EXPECT_EQ(CalcAcrobatMultiplier(-5), 1);
}

TEST(FontText, RoundTripsAndReadsDefaults)
{
    TKroFont font;
    font.Charset = 0;
    font.Color = 255;
    font.Height = -13;
    font.Name = QStringLiteral("Arial");
    font.Size = 10;
    font.Style.Bold = true;
    const QString text = FontToString(font);
    // The order is charset, colour, height, name, orientation, pitch and size, then four style
    // flags that begin with bold.
    EXPECT_EQ(text, "0,255,-13,Arial,0,0,10,1,0,0,0");
    TKroFont back;
    StringToFont(back, text);
    EXPECT_EQ(back, font);

    TKroFont defaults;
    defaults.Style.Italic = true;
    // The unreadable charset, the empty colour and the fields after them each get a default,
    // whatever the font held before.
    StringToFont(defaults, QStringLiteral("x,,"));
    EXPECT_EQ(defaults.Charset, 1);
    EXPECT_EQ(defaults.Color, 255u);
    EXPECT_EQ(defaults.Height, -10);
    EXPECT_EQ(defaults.Name, "");
    EXPECT_EQ(defaults.Size, 12);
    // Styles already on stay on.
    EXPECT_TRUE(defaults.Style.Italic);
}

TEST(FontText, ATruncatedTextAddsNoStyles)
{
    TKroFont font;
    StringToFont(font, QStringLiteral("1,0,-16,Times New Roman,900,2,12"));
    EXPECT_EQ(font.Orientation, 900);
    EXPECT_EQ(font.Pitch, 2);
    EXPECT_EQ(font.Style, TFontStyles());
    // A flag need not be a number: "yes" turns bold on and "0" leaves italic off. Missing flags
    // count as off.
    StringToFont(font, QStringLiteral("1,0,-16,Times New Roman,900,2,12,yes,0"));
    EXPECT_TRUE(font.Style.Bold);
    EXPECT_FALSE(font.Style.Italic);
    EXPECT_FALSE(font.Style.Underline);

    TKroFont comma;
    // A comma inside the name would shift the fields after it, so it is written as a space. The
    // size is compared as well because it comes after the name.
    comma.Name = QStringLiteral("Odd, Font");
    TKroFont back;
    StringToFont(back, FontToString(comma));
    EXPECT_EQ(back.Name, "Odd  Font");
    EXPECT_EQ(back.Size, comma.Size);
}

TEST(FontText, GdiPlusStyleKeepsOneOfStrikeOutAndUnderline)
{
    // Bold is 1, italic 2, underline 4 and strikeout 8. A line style replaces the other bits: bold
    // with underline gives 4, not 5, and strikeout wins over underline.
    EXPECT_EQ(FontStylesToGdiPlusStyle({ true, false, true, false }), 4);
    EXPECT_EQ(FontStylesToGdiPlusStyle({ true, true, false, false }), 3);
    EXPECT_EQ(FontStylesToGdiPlusStyle({ false, true, true, true }), 8);
    EXPECT_EQ(FontStylesToGdiPlusStyle({}), 0);
}

TEST(ViewerType, Captions)
{
    EXPECT_EQ(ViewerTypeCaption(tv_Vector, true), "Vector PDF");
    EXPECT_EQ(ViewerTypeCaption(tv_Vector, false), "PDF");
    EXPECT_EQ(ViewerTypeCaption(tv_RasterPDF, true), "Raster (PDF)");
    EXPECT_EQ(ViewerTypeCaption(tv_RFU, true), "Unknown");
    EXPECT_EQ(ViewerTypeCaption(tv_RasterPDF_L, true), "Unknown");
    EXPECT_EQ(ViewerTypeCaption(tv_CAD, false), "CAD");
    EXPECT_EQ(ViewerTypeCaption(99, false), "Unknown");
    // Directions combine with | into one mode, and hasScrollDir asks that mode about a single
    // direction.
    EXPECT_TRUE(hasScrollDir(scrollModeOf(sm_Up) | scrollModeOf(sm_Left), sm_Left));
    EXPECT_FALSE(hasScrollDir(scrollModeOf(sm_Up), sm_Down));
}
