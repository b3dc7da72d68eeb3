/*
 * Checks the rules behind the takeoff view as plain functions, with no window open: grid sizes for
 * a scale, the deskew angle, status texts, the walk over cells to print, and which menu items and
 * stored views are usable. Tables of inputs and expected results drive many of the tests, and no
 * state is shared between them. Angles are hundredths of a degree, and grid sizes travel as
 * integer tags that turn back into feet or metres.
 */
#include "takeoff_windows/takeoff_view_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zorvex;

namespace {

// The smallest size is a quarter inch of paper (5 mm for units 2) times the factor, brought to a
// round number; the other two double it. Factor 240 gives 60 inches, so 5', 10' and 20'; factor
// 1200 gives 25 feet, which becomes 20'.
TEST(GridMenuItems, SizesCaptionsAndTagsFollowTheScale)
{
    struct Case {
        double factor;
        int units;
        const char* captions[3];
        // Hundredths of a foot for units 1 and 3, millimetres for units 2: 2' is 200 and 50cm is
        // 500.
        int tags[3];
    };
    const Case cases[] = {
        // A quarter inch to the foot: a quarter inch on paper is one foot.
        { 48, 1, { "1'", "2'", "4'" }, { 100, 200, 400 } },
        { 96, 1, { "2'", "4'", "8'" }, { 200, 400, 800 } },
        { 240, 3, { "5'", "10'", "20'" }, { 500, 1000, 2000 } },
        // 1:100 metric: 5 mm on paper are 500 mm, brought to 50 cm.
        { 100, 2, { "50cm", "100cm", "200cm" }, { 500, 1000, 2000 } },
        { 1000, 2, { "5m", "10m", "20m" }, { 5000, 10000, 20000 } },
        // Small metric scales stay in millimetres.
        { 10, 2, { "50mm", "100mm", "200mm" }, { 50, 100, 200 } },
        { 2, 2, { "10mm", "20mm", "40mm" }, { 10, 20, 40 } },
        // Rounded sizes of 7 and 8 step to 8, 16 and 32.
        { 384, 1, { "8'", "16'", "32'" }, { 800, 1600, 3200 } },
        // One foot to the inch reduces to 1 and ten.
        { 12 * 48, 1, { "10'", "20'", "40'" }, { 1000, 2000, 4000 } },
        { 1200, 3, { "20'", "40'", "80'" }, { 2000, 4000, 8000 } },
        // No factor yet: the smallest sizes.
        { 0, 1, { "1'", "2'", "4'" }, { 100, 200, 400 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " units " << c.units);
        const std::array<TKroGridItem, 3> items = GridMenuItems(c.factor, c.units);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(items[std::size_t(i)].Caption, QString::fromUtf8(c.captions[i]));
            EXPECT_EQ(items[std::size_t(i)].Tag, c.tags[i]);
        }
    }
}

// These factors have no expected size, so the test asks for the shape of the result alone:
// positive tags that rise from item to item. Tag is an int, and converting a double outside its
// range is undefined in C++, so the factor has to be caught before that step.
TEST(GridMenuItems, FactorsNoScaleHasStillGiveSizes)
{
    for (double f :
        { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -96.0, 1e300 }) {
        SCOPED_TRACE(f);
        const std::array<TKroGridItem, 3> items = GridMenuItems(f, 1);
        EXPECT_GT(items[0].Tag, 0);
        EXPECT_LT(items[0].Tag, items[1].Tag);
        EXPECT_LT(items[1].Tag, items[2].Tag);
    }
}

TEST(GridMenuItems, TagsBecomeGridSizesAndBackToTheCheckedItem)
{
    const std::array<TKroGridItem, 3> feet = GridMenuItems(48, 1);
    EXPECT_DOUBLE_EQ(GridSizeOfTag(feet[1].Tag, 1), 2.0);
    EXPECT_EQ(CheckedGridItem(feet, true, 2.0, 1), 1);
    // A grid that is off gives -1; one that is on at a size outside the three items gives -2, as
    // 3.0 does beside 1, 2 and 4.
    EXPECT_EQ(CheckedGridItem(feet, false, 2.0, 1), -1);
    EXPECT_EQ(CheckedGridItem(feet, true, 3.0, 1), -2);
    const std::array<TKroGridItem, 3> metres = GridMenuItems(100, 2);
    EXPECT_DOUBLE_EQ(GridSizeOfTag(metres[0].Tag, 2), 0.5);
    EXPECT_EQ(CheckedGridItem(metres, true, 0.5, 2), 0);
    EXPECT_EQ(CheckedGridItem(metres, true, 2.0, 2), 2);
}

TEST(DeskewAngle, TurnsTheLineLevelWithinAQuarterTurn)
{
    struct Case {
        double x1, y1, x2, y2;
        // Empty when there is nothing to turn: a tilt that rounds to 0, or two equal points, which
        // have no direction.
        std::optional<int> angle;
    };
    const Case cases[] = {
        { 0, 0, 100, 1, 57 },
        { 0, 0, 100, -1, -57 },
        // The same lines clicked right to left.
        { 100, 1, 0, 0, 57 },
        { 100, -1, 0, 0, -57 },
        { 10, 20, 110, 21, 57 },
        // Steeper lines.
        { 0, 0, 100, 100, 4500 },
        { 100, 100, 0, 0, 4500 },
        { 0, 0, 1, 100, 8943 },
        { 0, 0, 0, 100, 9000 },
        { 0, 100, 0, 0, 9000 },
        // Level enough already: nothing.
        { 0, 0, 100, 0.00005, std::nullopt },
        { 0, 0, 100, -0.00005, std::nullopt },
        { 5, 5, 5, 5, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(DeskewAngle(c.x1, c.y1, c.x2, c.y2), c.angle);
    }
}

// The two kinds of drawing divide in opposite directions. With units 1 and 3, 2400 over 1200 reads
// 2.0000; with units 2 a smaller factor reads larger, so 12 gives 1200 / 12 = 100 times 3.28083,
// or 328.0830.
TEST(CadFactorLabel, MetricShowsTheUnitRatioOthersTheFactorOver1200)
{
    struct Case {
        int units;
        double factor;
        bool dual;
        double factorY;
        const char* text;
    };
    const Case cases[] = {
        { 1, 1200, false, 0, "Factor: 1.0000" },
        { 3, 2400, false, 0, "Factor: 2.0000" },
        { 1, 1200, true, 600, "Factor: 1.0000-0.5000" },
        { 2, 0, false, 0, "Factor: Unknown" },
        { 2, 1200 * 3.280833, false, 0, "Factor: 1.0000" },
        { 2, 12, false, 0, "Factor: 328.0830" },
        { 2, 1200 * 3.280833, true, 600 * 3.280833, "Factor: 1.0000-2.0000" },
        // A vertical factor of 0 adds nothing on a metric drawing.
        { 2, 1200 * 3.280833, true, 0, "Factor: 1.0000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CadFactorLabel(c.units, c.factor, c.dual, c.factorY), QString::fromLatin1(c.text));
    }
}

// The separator is passed in, so the text does not hang on the machine's locale. Selecting
// entities takes precedence over snapping when both are on.
TEST(StatusTexts, ZoomAndEntityModes)
{
    EXPECT_EQ(ZoomStatusText(100, u'.'), QStringLiteral("Zoom: 100.00"));
    EXPECT_EQ(ZoomStatusText(12.345678, u','), QStringLiteral("Zoom: 12,35"));
    EXPECT_EQ(EntityStatusText(true, false), QStringLiteral("Snap: Entity Pt."));
    EXPECT_EQ(EntityStatusText(false, true), QStringLiteral("Select Entity"));
    EXPECT_EQ(EntityStatusText(true, true), QStringLiteral("Select Entity"));
    EXPECT_EQ(EntityStatusText(false, false), QString());
}

TEST(DrawingInfoText, NoDrawingThenTheViewerLinesAndTheScale)
{
    TKroDrawingScaleInfo s;
    EXPECT_EQ(DrawingInfoText(false, QStringLiteral("ignored"), s, u'.'), QStringLiteral("No drawing loaded."));
    s.Units = 2;
    s.Scale = QStringLiteral("1:100");
    s.Factor = 100;
    s.AdjFactor = 0.01;
    s.ScaleY = QStringLiteral("1:50");
    s.FactorY = 50;
    // An exact half in binary, so 0,13 shows that halves round away from zero; rounding to even
    // would give 0,12.
    s.AdjFactorY = 0.125;
    EXPECT_EQ(DrawingInfoText(true, QStringLiteral("Dpi(H): 200"), s, u','),
        QStringLiteral("Dpi(H): 200\nUnits: Metric\nX Scale: 1:100\nX Factor: 100,00\nAdj X Factor: 0,01\n"
                       "Y Scale: 1:50\nY Factor: 50,00\nAdj Y Factor: 0,13\n"));
    const struct {
        int units;
        const char* line;
    } units[] = { { 1, "Units: English (Arch)" }, { 2, "Units: Metric" }, { 3, "Units: English (Eng)" } };
    for (const auto& u : units) {
        s.Units = u.units;
        EXPECT_EQ(DrawingInfoText(true, QString(), s, u'.').section(u'\n', 1, 1), QString::fromLatin1(u.line));
    }
}

// Drives the walk as a caller does: start at position 0, hand each step's Next to the following
// call, stop at a negative Cell. A selection is printed in its own order, so B2 and A1 give cells
// 1 and 0.
TEST(NextPrintCell, WalksTheViewsCellsAndEnds)
{
    const QStringList selection { QStringLiteral("B2"), QStringLiteral("Gone"), QStringLiteral("A1") };
    const auto indexOf = [](const QString& r) {
        return r == QLatin1String("A1") ? 0 : r == QLatin1String("B2") ? 1 : -1;
    };
    struct Case {
        TKroPrintView view;
        int current;
        std::vector<int> cells;
    };
    const Case cases[] = {
        { TKroPrintView::All, 1, { 0, 1, 2 } },
        // A stale reference is passed over and the rest are still printed.
        { TKroPrintView::Selection, 1, { 1, 0 } },
        { TKroPrintView::Current, 2, { 2 } },
        { TKroPrintView::Current, -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.view));
        std::vector<int> printed;
        int position = 0;
        // The bound turns a walk that never ends into a failed comparison instead of a hang.
        for (int guard = 0; guard < 10; ++guard) {
            const TKroPrintStep step = NextPrintCell(c.view, position, 3, selection, indexOf, c.current);
            position = step.Next;
            if (step.Cell < 0)
                break;
            printed.push_back(step.Cell);
        }
        EXPECT_EQ(printed, c.cells);
    }
}

// One call passes over both stale references, so Next is already 2, the end of the selection.
TEST(NextPrintCell, ASelectionOfOnlyStaleReferencesPrintsNothing)
{
    const TKroPrintStep step = NextPrintCell(
        TKroPrintView::Selection, 0, 2, { QStringLiteral("X9"), QStringLiteral("Y9") },
        [](const QString&) { return -1; }, 0);
    EXPECT_EQ(step.Cell, -1);
    EXPECT_EQ(step.Next, 2);
}

// A palette of 256 entries can be changed, one of 2 or 0 cannot, and restoring it also needs an
// earlier change. With no raster loaded the quarter turns stay on offer while deskew and other
// angles go.
TEST(DrawingMenuState, RotationDeskewAndPaletteItems)
{
    struct Case {
        bool enabled, dwf, raster, vector, loaded;
        int colors, palette;
        bool modified;
        TKroDrawingMenuState expected;
    };
    const Case cases[] = {
        // A two-level scan: rotate and deskew, no palette to change.
        { true, false, true, false, true, 2, 2, false, { true, true, true, false, false } },
        // An 8-bit paletted scan that was changed.
        { true, false, true, false, true, 256, 256, true, { true, true, true, true, true } },
        { true, false, true, false, true, 256, 256, false, { true, true, true, true, false } },
        // A vector PDF cannot be turned; a DWF neither.
        { true, false, true, true, true, 1 << 24, 0, false, { false, true, true, false, false } },
        { true, true, false, false, true, 0, 0, false, { false, false, false, false, false } },
        // The CAD viewer turns but offers no other angle.
        { true, false, false, false, true, 0, 0, false, { true, false, false, false, false } },
        { true, false, true, false, false, 2, 2, false, { true, false, false, false, false } },
    };
    for (const Case& c : cases) {
        const TKroDrawingMenuState s
            = DrawingMenuState(c.enabled, c.dwf, c.raster, c.vector, c.loaded, c.colors, c.palette, c.modified);
        EXPECT_EQ(s.Rotate, c.expected.Rotate);
        EXPECT_EQ(s.Deskew, c.expected.Deskew);
        EXPECT_EQ(s.Other, c.expected.Other);
        EXPECT_EQ(s.ModifyPalette, c.expected.ModifyPalette);
        EXPECT_EQ(s.RestorePalette, c.expected.RestorePalette);
    }
}

// A stored zoom has to be positive and finite. The drawing's rectangle is in viewer pixels and
// must share at least one with the 800 by 600 area: columns run from 0 to 799, so a left edge at
// 799 counts and one at 800 does not.
TEST(ViewRules, AStoredViewIsShownAgainOnlyWithAZoomAndSomeOfTheDrawingInSight)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double zoom : { 49.2, 0.001, 4000.0 })
        EXPECT_TRUE(StoredZoomShowable(zoom)) << zoom;
    for (const double zoom : { -1.0, 0.0, -50.0, nan, inf })
        EXPECT_FALSE(StoredZoomShowable(zoom)) << zoom;

    const QSize viewer(800, 600);
    const struct {
        QRect drawing;
        bool inSight;
    } cases[] = {
        { QRect(100, 100, 300, 200), true },
        // Larger than the viewer on every side: zoomed in.
        { QRect(-5000, -4000, 20000, 15000), true },
        // One pixel of it at the last column.
        { QRect(799, 0, 500, 500), true },
        { QRect(800, 0, 500, 500), false },
        { QRect(-500, -500, 500, 500), false },
        { QRect(90000, -90000, 1700, 725), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewShowsDrawing(c.drawing, viewer), c.inSight) << c.drawing.x() << "," << c.drawing.y();
    // A viewer without a size cannot tell.
    EXPECT_TRUE(ViewShowsDrawing(QRect(90000, 0, 10, 10), QSize()));
}

} // namespace
