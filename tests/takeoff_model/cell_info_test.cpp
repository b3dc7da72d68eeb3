/*
 * Turns cell records into lines of the form reference=fields, reads such lines back and compares
 * the two sides. The on-screen record writes 43 fields and the tablet record 21, and both begin
 * with the same 13. Reading is lenient, so many cases feed short, old or damaged lines and check
 * which default takes over and which earlier value is kept. The last tests turn to copying a
 * record, ownership of its point list and the layer flags.
 */
#include "takeoff_model/cell_info.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

using namespace zorvex;

namespace {

// The fresh on-screen record of default units 0 with reference A1, scale 1:50 and factor 600, as
// the original wrote it.
const QString OriginalLine = QStringLiteral(
    "A1=1.79769313486232E308,-1.79769313486232E308,1.79769313486232E308,-1.79769313486232E308,255,0,0,0,4,0,1:50,"
    "600,2,RFU,,,-1.000,,,,,,0,,0,0,-1,1,,0,3,1,80,,0,0,0,1,0,0,,0,4");

// Uses values away from the defaults, such as ShowColors false where a fresh record has true, so
// that a field lost on the way shows up. The zoom has more decimals than the line stores.
void populate(TKroCellInfoOS& r)
{
    r.CellRef = QStringLiteral("C5");
    r.MinX = 10;
    r.MaxX = 250;
    r.MinY = -40;
    r.MaxY = 99;
    r.LineColor = 0xFF000008; // a system colour: written as a negative number
    r.TabletAction = taArea;
    r.PointStyle = vokpsDiamondX;
    r.LineStyle = 3;
    r.FillStyle = 17;
    r.Rounding = 4;
    r.RoundUp = true;
    r.Scale = QStringLiteral("1:100");
    r.Factor = 1200.5;
    r.Units = 3;
    r.LineWidth = 5;
    r.Style = 12;
    r.DrawingIndex = 7;
    r.Zoom = 1.23456;
    r.ZoomOrigin = QPoint(-120, 3400);
    r.SnapAngle = 15;
    r.SnapGrid = 2;
    r.SnapObject = true;
    r.ShowColors = false;
    r.WhiteBackground = true;
    r.ShowThickLines = false;
    r.LayersVisible = QStringLiteral("1101111100111111");
    r.PDFConverted = false;
    r.DualScale = true;
    r.ScaleSkew = 0.0125;
    r.ScaleY = QStringLiteral("1:200");
    r.FactorY = 2400.25;
}

} // namespace

TEST(CellInfoString, FreshOnScreenRecordMatchesTheStoredFormat)
{
    const test::ScopedCommaLocale commaLocale;
    TKroCellInfoOS record(0);
    record.CellRef = QStringLiteral("A1");
    record.Scale = QStringLiteral("1:50");
    record.Factor = 600;
    const QString line = record.MakeCellInfoString(4);

    const QStringList expected = test::fieldsAfterKey(OriginalLine);
    const QStringList actual = test::fieldsAfterKey(line);
    // Both counts are asserted first because the loop below indexes 43 fields without a check of
    // its own.
    ASSERT_EQ(actual.size(), 43);
    ASSERT_EQ(expected.size(), 43);
    EXPECT_TRUE(line.startsWith(QStringLiteral("A1=")));
    for (int i = 0; i < 43; ++i) {
        // Field 33: the single visible layer is padded with visible layers to a whole byte, so a
        // reload does not hide layers 1 to 7 (the original wrote 80).
        const QString want = i == 32 ? QStringLiteral("FF") : expected[i];
        EXPECT_EQ(actual[i], want) << "field " << i + 1;
    }
}

TEST(CellInfoString, ReadsTheStoredFormatBack)
{
    TKroCellInfoOS record(0);
    record.Scale = QStringLiteral("kept");
    EXPECT_EQ(record.ExtractFromString(4, OriginalLine), "");
    EXPECT_EQ(record.CellRef, "A1");
    // A record without bounds is written with huge numbers in exponent form. Reading does not
    // restore them: they come back as -1, the same answer that an unreadable bound gets.
    EXPECT_EQ(record.MinX, -1);
    EXPECT_EQ(record.MaxX, -1);
    EXPECT_EQ(record.MinY, -1);
    EXPECT_EQ(record.MaxY, -1);
    EXPECT_EQ(record.Zoom, -1);
    EXPECT_EQ(record.DrawingIndex, -1);
    // The stored 80 is hexadecimal for the bits 10000000, first layer first, so layers 1 to 7 read
    // as hidden.
    EXPECT_EQ(record.LayersVisible, "10000000");
    EXPECT_EQ(record.Scale, "1:50");
    EXPECT_EQ(record.Factor, 600);
    EXPECT_EQ(record.LineColor, 255u);
    EXPECT_EQ(record.FillStyle, 4);
    EXPECT_EQ(record.LineWidth, 2);
    EXPECT_EQ(record.Units, 0);
    EXPECT_EQ(record.CellInfoVersion, 4);
    EXPECT_TRUE(record.ShowColors);
    EXPECT_TRUE(record.WhiteBackground);
    EXPECT_TRUE(record.PDFConverted);
}

TEST(CellInfoString, WriteReadWriteIsByteIdentical)
{
    const test::ScopedCommaLocale commaLocale;
    TKroCellInfoOS source(2);
    populate(source);
    const QString first = source.MakeCellInfoString(4);
    TKroCellInfoOS copy(0);
    EXPECT_EQ(copy.ExtractFromString(4, first), "");
    EXPECT_EQ(copy.MakeCellInfoString(4), first);

    const QStringList f = test::fieldsAfterKey(first);
    EXPECT_EQ(f[0], "10");
    EXPECT_EQ(f[4], "-16777208");
    EXPECT_EQ(f[11], "1200.5");
    // The zoom is rounded to three decimals, 1.23456 to 1.235. The identity checked above is
    // therefore one of text: the copy holds 1.235 and writes the same characters again.
    EXPECT_EQ(f[16], "1.235");
    EXPECT_EQ(f[32], "DF3F");
    EXPECT_EQ(f[39], "0.0125");
    EXPECT_EQ(f[41], "2400.25");
    EXPECT_EQ(copy.LineColor, source.LineColor);
    EXPECT_EQ(copy.ZoomOrigin, source.ZoomOrigin);
    EXPECT_EQ(copy.LayersVisible, source.LayersVisible);
    EXPECT_DOUBLE_EQ(copy.FactorY, 2400.25);
}

TEST(CellInfoString, LayersPastTheStoredOnesStayVisibleAfterAReload)
{
    // The first layer is the highest bit of the first byte, and a part-filled byte is completed
    // with ones. "10" becomes 10111111, which is BF, and "111111110" becomes 11111111 01111111,
    // which is FF7F. A full byte gets no padding and an empty string stays empty.
    const struct {
        const char* layers;
        const char* packed;
        const char* readBack;
    } cases[] = {
        { "1", "FF", "11111111" },
        { "10", "BF", "10111111" },
        { "111111110", "FF7F", "1111111101111111" },
        { "", "", "" },
        { "00000000", "00", "00000000" },
    };
    for (const auto& c : cases) {
        TKroCellInfoOS record(0);
        record.CellRef = QStringLiteral("B2");
        record.LayersVisible = QString::fromLatin1(c.layers);
        const QString line = record.MakeCellInfoString(4);
        EXPECT_EQ(test::fieldsAfterKey(line)[32], QString::fromLatin1(c.packed)) << c.layers;
        TKroCellInfoOS back(0);
        back.ExtractFromString(4, line);
        EXPECT_EQ(back.LayersVisible, QString::fromLatin1(c.readBack)) << c.layers;
        // Goes beyond the stored digits on purpose: a layer without a digit counts as visible,
        // before and after the reload.
        for (int layer = 0; layer < 20; ++layer)
            EXPECT_EQ(back.getLayerVisible(layer), record.getLayerVisible(layer)) << c.layers << " " << layer;
    }
}

TEST(CellInfoString, OldVersionsMapTheFillStyle)
{
    // Version 1 stored the fill style one higher, so 5 means 4 and 1 means 0, while 0 stands for
    // 52. Unreadable text counts as 0 and thus also gives 52. From version 2 on the number is
    // taken as it is.
    const struct {
        int version;
        const char* stored;
        int fillStyle;
    } cases[] = { { 1, "0", 52 }, { 1, "1", 0 }, { 1, "5", 4 }, { 1, "x", 52 }, { 2, "0", 0 }, { 4, "5", 5 } };
    for (const auto& c : cases) {
        TKroCellInfoOS record(0);
        record.ExtractFromString(c.version, QStringLiteral("A1=0,0,0,0,255,2,0,0,%1,0,1:1,1,1").arg(c.stored));
        EXPECT_EQ(record.FillStyle, c.fillStyle) << c.version << " " << c.stored;
    }
}

TEST(CellInfoString, AnEmptyScaleKeepsScaleAndFactor)
{
    TKroCellInfoOS record(0);
    record.Scale = QStringLiteral("1/4\"");
    record.Factor = 48;
    // Scale and factor belong together. With the scale field empty, the 600 beside it is ignored
    // and 48 stays; with a scale present, an unreadable factor becomes 0 instead of keeping the
    // old one.
    record.ExtractFromString(4, QStringLiteral("A1=0,0,0,0,255,2,0,0,4,0,,600,1"));
    EXPECT_EQ(record.Scale, "1/4\"");
    EXPECT_EQ(record.Factor, 48);
    record.ExtractFromString(4, QStringLiteral("A1=0,0,0,0,255,2,0,0,4,0,1:10,oops,1"));
    EXPECT_EQ(record.Scale, "1:10");
    EXPECT_EQ(record.Factor, 0);
}

TEST(CellInfoString, ALineEndingAfterTheCommonFieldsTakesTheDefaults)
{
    TKroCellInfoOS record(0);
    // Set against the defaults on purpose: fields missing from the line must be reset, not left
    // over from what the record held before.
    record.LayersVisible = QStringLiteral("0");
    record.ShowColors = false;
    record.ExtractFromString(4, QStringLiteral("A1=1,2,3,4,255,2,0,0,4,0,1:50,600,2"));
    EXPECT_EQ(record.Zoom, -1);
    EXPECT_EQ(record.DrawingIndex, 0);
    EXPECT_EQ(record.Style, 1);
    EXPECT_EQ(record.Units, 1);
    EXPECT_TRUE(record.ShowColors);
    EXPECT_TRUE(record.WhiteBackground);
    EXPECT_TRUE(record.ShowThickLines);
    EXPECT_EQ(record.LayersVisible, "");
    EXPECT_TRUE(record.getLayerVisible(3));
    // The version comes from a field of the line, which is missing here, and not from the 4 passed
    // in.
    EXPECT_EQ(record.CellInfoVersion, 0);
    EXPECT_EQ(record.MinX, 1);
    EXPECT_EQ(record.MaxY, 4);
}

TEST(CellInfoString, DamagedTextGivesDefaultsAndTheRestComesBack)
{
    TKroCellInfoOS record(0);
    record.ExtractFromString(4, QStringLiteral("Z9=a,b,1.5,,red,$03,x,y,z,?,S,f,w"));
    EXPECT_EQ(record.CellRef, "Z9");
    // Bounds are read as whole numbers, so the 1.5 given for MinY is as unreadable as the letters
    // and becomes -1. The takeoff kind $03 is accepted as hexadecimal 3. Other damaged fields fall
    // back to their own defaults, such as width 1 and colour 0.
    EXPECT_EQ(record.MinX, -1);
    EXPECT_EQ(record.MinY, -1);
    EXPECT_EQ(record.MaxY, -1);
    EXPECT_EQ(record.LineColor, 0u);
    EXPECT_EQ(record.TabletAction, 3);
    EXPECT_EQ(record.FillStyle, 0);
    EXPECT_EQ(record.Scale, "S");
    EXPECT_EQ(record.Factor, 0);
    EXPECT_EQ(record.LineWidth, 1);

    // A record never crashes on any prefix of a valid line and writes a complete line after it.
    TKroCellInfoOS populated(0);
    populate(populated);
    const QString full = populated.MakeCellInfoString(4);
    // Starts with the empty string and cuts inside numbers and between fields alike. A new record
    // for each prefix keeps values of the previous one from hiding a gap.
    for (qsizetype n = 0; n <= full.size(); ++n) {
        TKroCellInfoOS r(0);
        r.ExtractFromString(4, full.left(n));
        EXPECT_EQ(test::fieldsAfterKey(r.MakeCellInfoString(4)).size(), 43) << n;
    }
    TKroCellInfoOS r(0);
    // Text after the last known field is handed back to the caller without its leading comma.
    EXPECT_EQ(r.ExtractFromString(4, full + QStringLiteral(",extra,fields")), "extra,fields");
    TKroCellInfoOS noKey(0);
    noKey.ExtractFromString(4, QStringLiteral("no equals sign"));
    EXPECT_EQ(noKey.CellRef, "no equals sign");
}

TEST(CellInfoString, TextFieldsCannotSplitTheLine)
{
    TKroCellInfoOS record(0);
    record.CellRef = QStringLiteral("A1");
    record.Scale = QStringLiteral("1,50");
    record.ScaleY = QStringLiteral("a\r\nb");
    const QString line = record.MakeCellInfoString(4);
    EXPECT_EQ(test::fieldsAfterKey(line).size(), 43);
    EXPECT_FALSE(line.contains(u'\n'));
    TKroCellInfoOS back(0);
    back.ExtractFromString(4, line);
    // The comma became one space when the line was written; in ScaleY, CR and LF each became one.
    EXPECT_EQ(back.Scale, "1 50");
    EXPECT_EQ(back.ScaleY, "a  b");
}

TEST(CellInfoString, TabletVariantTail)
{
    TKroCellInfo record(0);
    EXPECT_EQ(record.DrawingIndex, 0);
    record.CellRef = QStringLiteral("D4");
    record.MinX = 1;
    record.MaxX = 2;
    record.MinY = 3;
    record.MaxY = 4;
    record.DrawingName = QStringLiteral("not stored");
    record.Style = 3;
    record.RoundUp = true;
    record.Units = 2;
    record.DualScale = true;
    record.ScaleSkew = 0.5;
    record.ScaleY = QStringLiteral("1:20");
    record.FactorY = 20;
    record.TabletAction = taCount;
    const QString line = record.MakeCellInfoString(4);
    const QStringList f = test::fieldsAfterKey(line);
    ASSERT_EQ(f.size(), 21);
    // The tail after the 13 common fields holds drawing index, style, round-up flag, units, dual
    // scale flag, skew, second scale and second factor. The drawing name is not among them, so it
    // is lost on a reload.
    EXPECT_EQ(f.mid(13), (QStringList { "0", "3", "1", "2", "1", "0.5", "1:20", "20" }));
    EXPECT_EQ(f[5], "2");

    const QStringList d = test::fieldsAfterKey(record.MakeDefaultString(4, QStringLiteral("E5")));
    ASSERT_EQ(d.size(), 17);
    EXPECT_EQ(d[5], "0");

    TKroCellInfo back(0);
    back.ExtractFromString(4, line);
    EXPECT_EQ(back.MakeCellInfoString(4), line);
    TKroCellInfo shortLine(0);
    shortLine.ExtractFromString(4, QStringLiteral("D4=0,0,0,0,255,2,0,0,4,0,1:1,1,1"));
    EXPECT_EQ(shortLine.Style, 1);
    EXPECT_EQ(shortLine.Units, 1);
    EXPECT_EQ(shortLine.DrawingIndex, 0);
}

TEST(CellInfoString, DefaultStringOfANewCellWritesNoTakeoffKind)
{
    TKroCellInfoOS record(0);
    populate(record);
    const QString line = record.MakeDefaultString(4, QStringLiteral("C6"));
    EXPECT_TRUE(line.startsWith(QStringLiteral("C6=")));
    QStringList expected = test::fieldsAfterKey(record.MakeCellInfoString(4));
    // The default line keeps the settings of the record under the new reference, and only the
    // takeoff kind is set to 0.
    expected[5] = QStringLiteral("0");
    EXPECT_EQ(test::fieldsAfterKey(line), expected);
}

TEST(CellInfoCopy, AssignCopiesSettingsAndOwnsACopyOfThePoints)
{
    TKroCellInfoOS source(0);
    populate(source);
    TKroPointList points;
    points.AddPoint(daMove, { 1, 2 });
    points.AddPoint(daLine, { 3, 4 });
    // The source only borrows this local list, which is destroyed before the source is. That is
    // why the list is detached again on the last line of the test.
    source.borrowPointList(&points);

    TKroCellInfoOS copy(0);
    copy.assign(source);
    EXPECT_EQ(copy.CellRef, "C5");
    // MinX and MaxX return to the values of a fresh record, while MinY and MaxY are copied.
    EXPECT_EQ(copy.MinX, std::numeric_limits<double>::max());
    EXPECT_EQ(copy.MaxX, -std::numeric_limits<double>::max());
    EXPECT_EQ(copy.MinY, -40);
    EXPECT_EQ(copy.MaxY, 99);
    EXPECT_EQ(copy.Zoom, source.Zoom);
    EXPECT_EQ(copy.LayersVisible, source.LayersVisible);
    EXPECT_EQ(copy.Factor, source.Factor);
    EXPECT_EQ(copy.DrawingIndex, 7);
    ASSERT_NE(copy.PointList(), nullptr);
    EXPECT_TRUE(copy.ownsPointList());
    EXPECT_EQ(copy.PointList()->Lines(), points.Lines());
    // Changing the original list after the copy shows that the points were duplicated and not
    // shared.
    points.AddPoint(daClose, { 0, 0 });
    EXPECT_EQ(copy.PointList()->Count(), 2);

    copy.Initialize(1);
    EXPECT_EQ(copy.PointList(), nullptr);
    EXPECT_EQ(copy.Units, 1);
    EXPECT_EQ(copy.LayersVisible, "1");
    source.borrowPointList(nullptr);
}

TEST(CellInfoLayers, SettingALayerPastTheEndExtendsWithVisibleLayers)
{
    TKroCellInfoOS record(0);
    // The record starts with the single digit "1". Hiding layer 3 fills the places up to it with
    // ones and adds one more visible layer behind it, giving "11101". Indexes below 0 or above
    // MaxLayerIndex change nothing, and asking for a layer without a digit gives visible.
    record.setLayerVisible(3, false);
    EXPECT_EQ(record.LayersVisible, "11101");
    record.setLayerVisible(-1, false);
    record.setLayerVisible(MaxLayerIndex + 1, false);
    EXPECT_EQ(record.LayersVisible, "11101");
    EXPECT_FALSE(record.getLayerVisible(3));
    EXPECT_TRUE(record.getLayerVisible(-5));
    EXPECT_TRUE(record.getLayerVisible(50));
}
