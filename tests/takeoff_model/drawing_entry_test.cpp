/*
 * Checks the text form of a drawing's entry: a key of file name, page and path index, an equals
 * sign, then comma-separated fields. ParseDrawingEntryLine fills a TKroDrawingEntry,
 * MakeDrawingEntryLine turns it back into text, and the Replace functions edit a stored line
 * directly. Reader and writer must agree on field order, on the 43 fields of a full line, on the
 * defaults for missing or unreadable fields and on the packing of the layer strings.
 */
#include "takeoff_model/drawing_entry.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

using namespace zorvex;

namespace {

// Skips the key first, because commas in a file name would shift the indexes. The result counts
// from zero, with the drawing index at 0.
QStringList entryFields(const QString& line)
{
    return test::fieldsAfterKey(line, DrawingEntryKeyEnd(line));
}

void populate(TKroDrawingEntry& e)
{
    // Many values differ from the parser's defaults, so a field lost on the way shows up, and DpiX
    // and DpiY differ by one to expose a swap.
    e.FileName = QStringLiteral("Plan, Level 1.pdf");
    e.Page = 3;
    e.PathIdx = 2;
    e.DpiX = 150;
    e.DpiY = 151;
    e.SizeX = 4000;
    e.SizeY = 3000;
    e.Rotation = -9000;
    e.Units = 2;
    e.Scale = QStringLiteral("1:100");
    e.Factor = 100.5;
    e.Style = 4;
    e.LineStyle = 2;
    e.PointStyle = 5;
    e.LineColor = 0x00FF8040;
    e.LineWidth = 3;
    e.FillStyle = 12;
    e.Rounding = 2;
    e.RoundUp = true;
    e.Deleted = false;
    e.ShowColors = false;
    e.WhiteBackground = true;
    e.ShowThickLines = false;
    e.LayersVisible = QStringLiteral("1011111111111111");
    e.LayoutIndex = 2;
    e.Zoom = 0.375;
    e.ZoomOrigin = QPoint(-15, 300);
    e.ViewerVersion = 4;
    e.ViewerType = 5;
    e.Acrobat_Multiplier = 1.36;
    e.Hide = true;
    e.Description = QStringLiteral("Ground floor");
    e.LastTakeoffCell = QStringLiteral("B12");
    e.DualScale = true;
    e.ScaleSkew = 0.001;
    e.ScaleY = QStringLiteral("1:200");
    e.FactorY = 200.25;
    e.FirstOpen = true;
    e.PanWindowHeight = 210;
    e.PanWindowWidth = 290;
    e.DrawGrid = true;
    e.GridSize = 12.5;
    e.LayersFrozen = QStringLiteral("0100000000000000");
    e.EnableHatches = false;
}

} // namespace

TEST(DrawingEntryKey, FileNamesMayHoldCommasAndEquals)
{
    // The first equals sign need not end the key: in the third case it is the last of three. Page
    // and path are the final two comma parts; when they are absent or not numbers, they read as 0
    // and -1 and do not stay in the file name.
    const struct {
        const char* line;
        const char* file;
        int page;
        int path;
        int firstField;
    } cases[] = {
        { "Plan, Level 1.pdf,3,0=7,200", "Plan, Level 1.pdf", 3, 0, 7 },
        { "a=b.pdf,0,1=8,200", "a=b.pdf", 0, 1, 8 },
        { "rev=2, a=b.pdf,12,-1=9", "rev=2, a=b.pdf", 12, -1, 9 },
        { "plan.pdf=4", "plan.pdf", 0, -1, 4 },
        { "plan.pdf,x,y=5", "plan.pdf", 0, -1, 5 },
        { "=6", "", 0, -1, 6 },
    };
    for (const auto& c : cases) {
        TKroDrawingEntry e;
        ParseDrawingEntryLine(QString::fromUtf8(c.line), e);
        EXPECT_EQ(e.FileName, QString::fromUtf8(c.file)) << c.line;
        EXPECT_EQ(e.Page, c.page) << c.line;
        EXPECT_EQ(e.PathIdx, c.path) << c.line;
        EXPECT_EQ(e.DrawingIndex, c.firstField) << c.line;
    }
}

TEST(DrawingEntryLine, NewEntryTailMatchesTheStoredLayout)
{
    // The tail begins with the comma after the drawing index, so the key and "=0" have to be put
    // in front of it.
    const QString line = MakeDrawingEntryKey(QStringLiteral("P1.tif"), 0, 0) + QStringLiteral("=0")
        + NewEntryTail(200, 200, 1700, 2200, 4, 0, 0, 0, 0, 0);
    EXPECT_EQ(line,
        "P1.tif,0,0=0,200,200,1700,2200,0,1,,0.0,1,0,0,0,0,0,0,0,0,3,1,FF,-1,-1,0,0,4,0,-1,0,4,,**,0,0.0,,0.0,1,"
        "200,200,0,10.0,0,1");
    const QStringList f = entryFields(line);
    ASSERT_EQ(f.size(), 43);

    TKroDrawingEntry e;
    ParseDrawingEntryLine(line, e);
    EXPECT_EQ(e.Units, 1);
    EXPECT_EQ(e.Style, 1);
    // The stored FF opens into eight ones, and the single 0 of the frozen layers is widened to
    // eight zeros.
    EXPECT_EQ(e.LayersVisible, "11111111");
    EXPECT_EQ(e.LayersFrozen, "00000000");
    EXPECT_EQ(e.Zoom, -1);
    EXPECT_EQ(e.LayoutIndex, -1);
    EXPECT_EQ(e.Acrobat_Multiplier, -1);
    EXPECT_EQ(e.ListVersion, 4);
    EXPECT_EQ(e.LastTakeoffCell, "**");
    EXPECT_EQ(e.PanWindowWidth, 200);
    EXPECT_EQ(e.GridSize, 10);
    EXPECT_TRUE(e.FirstOpen);
    EXPECT_TRUE(e.EnableHatches);
    EXPECT_FALSE(e.DrawGrid);
}

TEST(DrawingEntryLine, AnOlderNineFieldLineTakesTheDefaults)
{
    TKroDrawingEntry e;
    // Leftovers in a reused entry must be overwritten even though the line has no such fields.
    e.PanWindowHeight = 1;
    e.LayersVisible = QStringLiteral("stale");
    ParseDrawingEntryLine(QStringLiteral("plan.tif,0,0=3,200,200,1700,2200,90,2,1:50,50"), e);
    EXPECT_EQ(e.DrawingIndex, 3);
    EXPECT_EQ(e.Rotation, 90);
    EXPECT_EQ(e.Units, 2);
    EXPECT_EQ(e.Scale, "1:50");
    EXPECT_EQ(e.Factor, 50);
    // A missing zoom reads as 1, unlike the -1 that a new entry stores explicitly.
    EXPECT_EQ(e.Zoom, 1);
    EXPECT_EQ(e.LayoutIndex, -1);
    EXPECT_EQ(e.FillStyle, 4);
    EXPECT_EQ(e.LineWidth, 1);
    EXPECT_TRUE(e.ShowColors);
    EXPECT_TRUE(e.WhiteBackground);
    EXPECT_TRUE(e.ShowThickLines);
    EXPECT_EQ(e.ViewerVersion, 1);
    EXPECT_EQ(e.Acrobat_Multiplier, -1);
    // A line too short to hold a version counts as version 1.
    EXPECT_EQ(e.ListVersion, 1);
    EXPECT_EQ(e.LayersVisible, "");
    EXPECT_EQ(e.PanWindowHeight, 200);
    EXPECT_EQ(e.PanWindowWidth, 280);
    EXPECT_TRUE(e.EnableHatches);
    EXPECT_FALSE(e.Deleted);
}

TEST(DrawingEntryLine, LayerStringsAreUnpackedFromVersionFour)
{
    // The version is field 29 and the layers are field 20, counting from zero, so how to read the
    // layer text depends on a field further along. With version 4, 80 is hex and becomes 10000000;
    // with version 3, 101 is already the digit string and stays as it is.
    TKroDrawingEntry v4;
    ParseDrawingEntryLine(
        QStringLiteral("a.dwg,0,0=0,1,1,1,1,0,1,,0,1,0,0,0,1,4,0,0,0,3,1,80,-1,1,0,0,4,3,-1,0,4"), v4);
    EXPECT_EQ(v4.LayersVisible, "10000000");
    TKroDrawingEntry v3;
    ParseDrawingEntryLine(
        QStringLiteral("a.dwg,0,0=0,1,1,1,1,0,1,,0,1,0,0,0,1,4,0,0,0,3,1,101,-1,1,0,0,4,3,-1,0,3"), v3);
    EXPECT_EQ(v3.LayersVisible, "101");
    EXPECT_EQ(v3.ListVersion, 3);
}

TEST(DrawingEntryLine, WriteReadWriteIsByteIdentical)
{
    // A decimal comma taken from the locale would split 100.5 into two fields.
    const test::ScopedCommaLocale commaLocale;
    TKroDrawingEntry e;
    populate(e);
    const QString first = MakeDrawingEntryLine(e, 6);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Plan, Level 1.pdf,3,2=6,")));
    const QStringList f = entryFields(first);
    ASSERT_EQ(f.size(), 43);
    EXPECT_EQ(f[8], "100.5");
    EXPECT_EQ(f[12], QString::number(0x00FF8040));
    // Two flags share this number: colours add 1 and white background adds 2, so colours off and
    // background on give 2, and a new entry's 3 means both.
    EXPECT_EQ(f[18], "2");
    // Each hex digit packs four layers: 1011 becomes B and each 1111 becomes F.
    EXPECT_EQ(f[20], "BFFF");
    EXPECT_EQ(f[22], "0.375");
    EXPECT_EQ(f[27], "1.36");
    EXPECT_EQ(f[29], "4");
    EXPECT_EQ(f[33], "0.001");
    EXPECT_EQ(f[40], "12.5");
    EXPECT_EQ(f[41], "4000");
    EXPECT_EQ(f[42], "0");

    TKroDrawingEntry back;
    ParseDrawingEntryLine(first, back);
    EXPECT_EQ(back.FileName, "Plan, Level 1.pdf");
    EXPECT_EQ(back.LayersVisible, e.LayersVisible);
    EXPECT_EQ(back.LayersFrozen, e.LayersFrozen);
    EXPECT_EQ(back.ZoomOrigin, e.ZoomOrigin);
    EXPECT_EQ(back.Acrobat_Multiplier, 1.36);
    EXPECT_FALSE(back.EnableHatches);
    EXPECT_TRUE(back.DrawGrid);
    // Comparing the whole text again also covers the fields not checked one by one above.
    EXPECT_EQ(MakeDrawingEntryLine(back, 6), first);
}

TEST(DrawingEntryLine, UserTextCannotSplitTheLine)
{
    TKroDrawingEntry e;
    e.FileName = QStringLiteral("plan.pdf");
    e.Description = QStringLiteral("Level 1, east\r\nwing");
    e.Scale = QStringLiteral("1,4");
    e.ScaleY = QStringLiteral("a,b");
    e.LastTakeoffCell = QStringLiteral("C,5");
    const QString line = MakeDrawingEntryLine(e, 0);
    EXPECT_FALSE(line.contains(u'\r'));
    EXPECT_FALSE(line.contains(u'\n'));
    ASSERT_EQ(entryFields(line).size(), 43);
    TKroDrawingEntry back;
    ParseDrawingEntryLine(line, back);
    // Comma, carriage return and line feed each become one space. The comma's space joins the one
    // already there, and the line break leaves two.
    EXPECT_EQ(back.Description, "Level 1  east  wing");
    EXPECT_EQ(back.LastTakeoffCell, "C 5");
    EXPECT_EQ(back.ScaleY, "a b");
    // This flag directly follows LastTakeoffCell, so an unreplaced comma in "C,5" would push the 5
    // into its place.
    EXPECT_EQ(back.DualScale, false);
}

TEST(DrawingEntryLine, DamagedFieldsTakeTheirDefaults)
{
    TKroDrawingEntry e;
    // The 7 lands in RoundUp, which still reads false, so not every non-zero number counts as
    // true. "bad" and "maybe" land in the display flags, which fall back to on.
    ParseDrawingEntryLine(QStringLiteral("x.pdf,1,0=q,,1e99x,,,,units,,NAN,,,,,,,,7,0,bad,maybe"), e);
    EXPECT_EQ(e.DrawingIndex, 0);
    EXPECT_EQ(e.DpiX, 0);
    EXPECT_EQ(e.Units, 1);
    EXPECT_EQ(e.Factor, 0);
    EXPECT_EQ(e.LineWidth, 1);
    EXPECT_EQ(e.FillStyle, 4);
    EXPECT_FALSE(e.RoundUp);
    EXPECT_FALSE(e.Deleted);
    EXPECT_TRUE(e.ShowColors);
    EXPECT_TRUE(e.WhiteBackground);
    EXPECT_TRUE(e.ShowThickLines);

    TKroDrawingEntry full;
    populate(full);
    const QString line = MakeDrawingEntryLine(full, 1);
    // Cuts the line at every length, from empty through the middle of the key to complete;
    // whatever was parsed must still write a full line.
    for (qsizetype n = 0; n <= line.size(); ++n) {
        TKroDrawingEntry r;
        ParseDrawingEntryLine(line.left(n), r);
        EXPECT_EQ(entryFields(MakeDrawingEntryLine(r, 1)).size(), 43) << n;
    }
}

TEST(DrawingEntryLine, ReplacingOneFieldKeepsTheOthersAsStored)
{
    const QString line = QStringLiteral("a=b.pdf,2,0=0,200,200,1700,2200,0,1,1:5,5.0");
    // Field numbers here count from one, so 8 is the scale that entryFields returns at index 7.
    EXPECT_EQ(DrawingEntryField(line, 8), "1:5");
    EXPECT_EQ(DrawingEntryField(line, 9), "5.0");
    EXPECT_EQ(DrawingEntryField(line, 31), "");
    EXPECT_EQ(
        ReplaceDrawingEntryField(line, 8, QStringLiteral("1,10")), "a=b.pdf,2,0=0,200,200,1700,2200,0,1,1 10,5.0");
    // Field 31 lies beyond the nine stored ones, so empty fields are added up to it and no
    // further.
    const QString padded = ReplaceDrawingEntryField(line, 31, QStringLiteral("Roof"));
    EXPECT_EQ(entryFields(padded).size(), 31);
    EXPECT_EQ(DrawingEntryField(padded, 31), "Roof");
    EXPECT_EQ(DrawingEntryField(padded, 9), "5.0");
    // Only the text before the separating equals sign changes; 5.0 keeps its trailing zero because
    // the fields are carried over as text.
    EXPECT_EQ(ReplaceDrawingEntryKey(line, QStringLiteral("c.pdf,1,4")), "c.pdf,1,4=0,200,200,1700,2200,0,1,1:5,5.0");
}
