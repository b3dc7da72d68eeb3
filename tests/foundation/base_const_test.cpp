/*
 * Checks the scale tables, the lookups and conversions built on them, the packing of layer flags
 * and the colour helpers against fixed values. Most tests compare a function's answer with a
 * literal row, often chosen at a limit such as a tolerance, a padded byte or a rectangle's edge.
 * The tests share no state; the system colour test also reads the application's palette, so it
 * needs a running application object.
 */
#include "foundation/base_const.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <set>

using namespace zorvex;

TEST(ScaleTables, HoldTheStandardScales)
{
    // The stored text ends in two inch marks, which makes it 7 characters long.
    EXPECT_EQ(ArchitecturalScales[1].Scale, QStringLiteral("1 1/2\"\""));
    EXPECT_EQ(ArchitecturalScales[1].Scale.size(), 7);
    EXPECT_EQ(ArchitecturalScales[14].Scale, QStringLiteral("1/4\""));
    EXPECT_EQ(ArchitecturalScales[14].Factor, 48);
    // The factor is held as the two-decimal value 13.71 and compared exactly, so a more precise
    // number in the table would fail here.
    EXPECT_EQ(ArchitecturalScales[4].Factor, 13.71);
    EXPECT_EQ(ArchitecturalScales[26].Factor, 6144);
    EXPECT_EQ(EngineeringScales[22].Scale, QStringLiteral("1:10000"));
    // Engineering factors are twelve times the ratio in the name: 10000 x 12 = 120000. The metric
    // table uses the plain ratio.
    EXPECT_EQ(EngineeringScales[22].Factor, 120000);
    // Unused rows at the end of a table have an empty name, and in the metric table a factor of 0;
    // the lookup of factor 0 lands on such a row.
    EXPECT_TRUE(EngineeringScales[23].Scale.isEmpty());
    EXPECT_EQ(MetricScales[21].Factor, 50000);
    EXPECT_EQ(MetricScales[22].Factor, 0);
    for (const TScaleInfoArray* table : {&ArchitecturalScales, &EngineeringScales, &MetricScales}) {
        for (const TScaleInfo& row : *table)
            EXPECT_LE(row.Scale.size(), 12);
    }
}

TEST(NearestScaleName, FindsTheNearestRowWithinTenPercent)
{
    // Units 1 reads the architectural table and 2 the metric one. For 13.0 the distances to 12,
    // 12.8 and 13.71 are 1.0, 0.2 and 0.71, so row 3 wins. An unmatched factor gives the name
    // Nonstandard and the index -1.
    const struct {
        int units;
        double factor;
        const char* name;
        int index;
    } cases[] = {
        {1, 48.0, "1/4\"", 14},
        {1, 52.8, "1/4\"", 14},          // 1.1 x 48 still qualifies
        {1, 52.81, "Nonstandard", -1},
        {1, 43.2, "1/4\"", 14},          // 0.9 x 48 qualifies too
        {1, 13.0, "15/16\"", 3},         // rows 2, 3 and 4 qualify; row 3 is nearest
        {1, 12.4, "1\"", 2},             // exactly between 12 and 12.8: the earlier row
        {2, 100, "1:100", 4},
        {3, 1200, "1:100", 11},
        {7, 1200, "1:100", 11},          // any other units code reads the engineering table
        {2, 0, "", 22},                  // the first empty metric row
        {3, 0, "", 23},
        {1, 0, "Nonstandard", -1},
        {1, -48, "Nonstandard", -1},
    };
    for (const auto& c : cases) {
        QString name;
        // 99 is not among the expected indexes, so a call that left the argument unwritten would
        // show up.
        int index = 99;
        NearestScaleName(c.units, c.factor, name, index);
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.units << " " << c.factor;
        EXPECT_EQ(index, c.index) << c.units << " " << c.factor;
    }
}

TEST(UnitsIndex, MapsRadioItemsToUnitsCodes)
{
    // The second and third radio items are swapped against the codes: item 1 means units 3 and
    // item 2 means units 2. Out-of-range input falls back to the first item, in both directions.
    EXPECT_EQ(UnitsIndexToUnits(0), 1);
    EXPECT_EQ(UnitsIndexToUnits(1), 3);
    EXPECT_EQ(UnitsIndexToUnits(2), 2);
    EXPECT_EQ(UnitsIndexToUnits(5), 1);
    EXPECT_EQ(UnitsToUnitsIndex(1), 0);
    EXPECT_EQ(UnitsToUnitsIndex(3), 1);
    EXPECT_EQ(UnitsToUnitsIndex(2), 2);
    EXPECT_EQ(UnitsToUnitsIndex(9), 0);
}

TEST(LayerFlags, PackEightToAByte)
{
    // The first flag becomes the top bit, and the last byte is filled up with zeros: nine ones
    // give FF, then 80. A character other than 1 counts as off, so x1 is 01000000, or 40.
    const struct {
        const char* flags;
        const char* hex;
    } pack[] = {{"1", "80"}, {"010", "40"}, {"111111111", "FF80"}, {"", ""}, {"10000001", "81"}, {"x1", "40"}};
    for (const auto& c : pack)
        EXPECT_EQ(PackLayerFlags(QString::fromLatin1(c.flags)), QString::fromLatin1(c.hex)) << c.flags;

    // Each pair of digits gives eight flags. A pair that is not hexadecimal reads as all on, and a
    // lone last digit is a byte of its own: 0a1 becomes 0A and 01.
    const struct {
        const char* hex;
        const char* flags;
    } unpack[] = {{"80", "10000000"}, {"ZZ", "11111111"}, {"A", "00001010"}, {"", ""}, {"FF80", "1111111110000000"},
                  {"0a1", "0000101000000001"}};
    for (const auto& c : unpack)
        EXPECT_EQ(UnpackLayerFlags(QString::fromLatin1(c.hex)), QString::fromLatin1(c.flags)) << c.hex;

    // Thirteen flags pack into two bytes, B3A8, and come back as sixteen, so the result is
    // compared by its beginning.
    const QString flags = QStringLiteral("1011001110101");
    EXPECT_TRUE(UnpackLayerFlags(PackLayerFlags(flags)).startsWith(flags));
}

TEST(StyleColors, UseTheLowSevenBits)
{
    EXPECT_EQ(StyleBorderColor(25), fromHtmlRgb(0xD4D4D4));
    // 25 + 128 = 153, whose low seven bits are 25 again.
    EXPECT_EQ(StyleBorderColor(25 + 128), StyleBorderColor(25));
    EXPECT_EQ(StyleBorderColor(3), fromHtmlRgb(0xE2E3E4));
    EXPECT_EQ(StyleButtonColor(1), fromHtmlRgb(0x637A44));
    EXPECT_EQ(StyleButtonColor(12), clBtnFace);
    EXPECT_EQ(StyleButtonColor(26), clBlack);
    EXPECT_EQ(StyleButtonColor(20), fromHtmlRgb(0xDAEAFD));
    // 99 gets the same colour as style 20.
    EXPECT_EQ(StyleButtonColor(99), fromHtmlRgb(0xDAEAFD));
}

TEST(NamedColors, HoldDistinctColoursUnderTheirExactNames)
{
    // A set drops repeats, so equal sizes prove that no two names share a colour.
    std::set<TColor> colours;
    for (const TNamedColor& c : NamedColors)
        colours.insert(c.Color);
    EXPECT_EQ(colours.size(), NamedColors.size());
    EXPECT_STREQ(NamedColors[0].Name, "Alice Blue");
    EXPECT_EQ(NamedColors[0].Color, RGB(0xF0, 0xF8, 0xFF));
    EXPECT_STREQ(NamedColors[20].Name, "Pale Gray");
    EXPECT_EQ(NamedColors[20].Color, fromHtmlRgb(0xA9A9A9));
    EXPECT_STREQ(NamedColors[136].Name, "Yellow");
    EXPECT_EQ(NamedColors[136].Color, clYellow);
}

TEST(PointInControl, CountsEveryEdgeAsInside)
{
    QWidget parent;
    QWidget child(&parent);
    child.setGeometry(10, 20, 100, 50);
    // The point goes in by reference in the parent's coordinates. On a hit it is rewritten
    // relative to the child, 110 - 10 = 100 and 45 - 20 = 25; on a miss it is left alone. The
    // right edge counts at left + width, one past the last pixel column.
    QPoint onRight(110, 45);
    EXPECT_TRUE(PointInControl(&child, onRight));
    EXPECT_EQ(onRight, QPoint(100, 25));
    QPoint beyond(111, 45);
    EXPECT_FALSE(PointInControl(&child, beyond));
    EXPECT_EQ(beyond, QPoint(111, 45));
    QPoint corner(10, 70);
    EXPECT_TRUE(PointInControl(&child, corner));
    EXPECT_EQ(corner, QPoint(0, 50));
}

TEST(PointDistance, IsEuclidean)
{
    EXPECT_DOUBLE_EQ(RealPointDistance({0, 0}, {3, 4}), 5);
    // The difference of the two x values does not fit a 32-bit int, so the function has to widen
    // them before it subtracts.
    EXPECT_DOUBLE_EQ(IntPointDistance(QPoint(-2147483647, 0), QPoint(2147483647, 0)), 4294967294.0);
}

#include "foundation/qt_color.h"

#include <QGuiApplication>
#include <QPalette>

TEST(QtColor, ConvertsStoredColoursAndResolvesSystemColours)
{
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(fromHtmlRgb(0x123456)), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(toQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(toQColor(clNone).alpha(), 0);
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), fromHtmlRgb(0x123456));
}
