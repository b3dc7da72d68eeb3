/*
 * Paints the reference grid onto a small image and reads it back pixel by pixel, from the spacing
 * calculation through to the lines. The fixture maps drawing units to pixels through the engine's
 * scaling callback, so a test changes units, size or view scale, paints, and then looks for
 * grid-coloured columns and rows. Two further groups need no image: one checks which owner
 * callback supplies a device point, the other which radius decides whether a point is selected.
 */
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/model_exceptions.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace zorvex;

namespace {

// Pixels are compared for this exact colour, so a blended or shaded grid line would count as
// absent.
const QColor GridGreen(0xC0, 0xDC, 0xC0);

// The engine with one drawing at 200 dots per inch, a quarter inch to the foot and a 10-foot grid on,
// painted onto a 300 × 200 image at `scale` pixels per drawing unit.
class Grid : public ::testing::Test {
protected:
    // The drawing comes first because the resolution setters act on the current drawing, which
    // AddDrawing has just made.
    void SetUp() override
    {
        image.fill(Qt::white);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        engine.DrawingListOS().SetDpiX(200);
        engine.DrawingListOS().SetDpiY(200);
        engine.SetUnits(1);
        engine.SetAdjFactor(4);
        engine.SetDrawGrid(true);
        engine.SetGridSize(10);
        // The lambda reads the fixture's scale at each call, so a test can change the view between
        // two paints without assigning the callback again.
        engine.OnGetScaledPoint = [this](double x, double y, bool, QPoint& p, TSender) {
            // The clamp comes before the cast because converting a double outside the range of int
            // is undefined; 1e300 × 0.1 ends as 1e9.
            const auto pixel = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9)); };
            p = QPoint(pixel(x * scale), pixel(y * scale));
        };
    }

    // Paints over whatever the image holds, so a test that paints twice refills it first. The
    // canvas is taken back before the local painter goes out of scope.
    void paint()
    {
        QPainter painter(&image);
        engine.SetDrawCanvas(&painter);
        engine.Draw();
        engine.SetDrawCanvas(nullptr);
    }

    // Columns of row y in grid colour.
    std::vector<int> columns(int y) const
    {
        // Row y has to lie between two horizontal grid lines; on such a line the whole width of
        // the grid would be listed.
        std::vector<int> xs;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == GridGreen)
                xs.push_back(x);
        return xs;
    }
    std::vector<int> rows(int x) const
    {
        std::vector<int> ys;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == GridGreen)
                ys.push_back(y);
        return ys;
    }

    // At 0.1 the image covers 3000 × 2000 drawing units.
    double scale = 0.1;
    QImage image { 300, 200, QImage::Format_ARGB32_Premultiplied };
    TKroAdvDrawListN engine;
};

} // namespace

// Spacing is size × dpi / factor, divided by 2.54 as well for units 2: 10 × 200 / 4 = 500, 1 × 200
// / 1 / 2.54 = 78.74 and 5 × 100 / 10 = 50. An input that gives no positive finite spacing is
// answered with false and two zeros.
TEST_F(Grid, SpacingFromTheGridSizeResolutionAndFactor)
{
    struct Case {
        const char* name;
        int units;
        double size;
        int dpi;
        double adj;
        bool drawn;
        double spacing;
    };
    const Case cases[] = {
        { "10 ft at a quarter inch", 1, 10, 200, 4, true, 500 },
        { "1 m at 1:100", 2, 1, 200, 1, true, 200 / 2.54 },
        { "engineering", 3, 5, 100, 10, true, 50 },
        { "no size", 1, 0, 200, 4, false, 0 },
        { "negative size", 1, -10, 200, 4, false, 0 },
        { "unreadable size", 1, std::numeric_limits<double>::quiet_NaN(), 200, 4, false, 0 },
        { "no scale yet", 1, 10, 200, 0, false, 0 },
        { "negative factor", 1, 10, 200, -4, false, 0 },
        { "no resolution", 1, 10, 0, 4, false, 0 },
    };
    for (const Case& c : cases) {
        engine.SetUnits(c.units);
        engine.SetGridSize(c.size);
        engine.DrawingListOS().SetDpiX(c.dpi);
        engine.DrawingListOS().SetDpiY(c.dpi);
        engine.SetAdjFactor(c.adj);
        // Starting at -1 shows that a refusal writes zeros and does not leave the outputs alone.
        double h = -1, v = -1;
        EXPECT_EQ(engine.GridSpacing(h, v), c.drawn) << c.name;
        EXPECT_NEAR(h, c.spacing, 1e-9) << c.name;
        EXPECT_NEAR(v, c.spacing, 1e-9) << c.name;
    }
    // Valid settings return here, so the switched-off grid is the one reason left for the refusal.
    engine.SetUnits(1);
    engine.SetGridSize(10);
    engine.DrawingListOS().SetDpiX(200);
    engine.DrawingListOS().SetDpiY(200);
    engine.SetAdjFactor(4);
    engine.SetDrawGrid(false);
    double h, v;
    EXPECT_FALSE(engine.GridSpacing(h, v));
}

TEST_F(Grid, LinesEveryStepFromStartUntilBeforeTheEndUnderTheTakeoff)
{
    engine.GridStart = { 0, 0 };
    // Both ends are exact multiples of 500, so a loop that included the end would add column 200
    // and row 150.
    engine.GridEnd = { 2000, 1500 };
    engine.SetTabletAction(taContLine);
    engine.SetLineColor(0xFF0000);
    engine.SetLineWidth(1);
    // The line lies at pixel row 125, between two horizontal grid lines, and crosses the vertical
    // one at column 50.
    engine.CurrentList()->AddPoint(daMove, { 0, 1250 });
    engine.CurrentList()->AddPoint(daLine, { 2900, 1250 });
    paint();
    // 500 drawing units are 50 pixels; the end (2000) itself gets no line.
    EXPECT_EQ(columns(25), (std::vector<int> { 0, 50, 100, 150 }));
    EXPECT_EQ(rows(25), (std::vector<int> { 0, 50, 100 }));
    // Lines run from the grid's start to its end only.
    EXPECT_EQ(image.pixelColor(50, 160), QColor(Qt::white));
    // The takeoff is painted over the grid.
    EXPECT_EQ(image.pixelColor(50, 125), QColor(Qt::blue));
}

// A loop stepping by zero or by a negative amount would not reach the end, so such sizes have to
// be turned away before any line is drawn.
TEST_F(Grid, NothingAcrossAnEmptySpanOrWithoutAPositiveSpacing)
{
    engine.GridStart = { 500, 0 };
    engine.GridEnd = { 500, 1500 };
    paint();
    EXPECT_TRUE(columns(25).empty());

    for (const double size : { 0.0, -3.0 }) {
        image.fill(Qt::white);
        engine.GridEnd = { 2000, 1500 };
        engine.SetGridSize(size);
        paint();
        EXPECT_TRUE(columns(25).empty()) << size;
        EXPECT_TRUE(rows(25).empty()) << size;
    }
}

// Lines stay at least 3 pixels apart however small the spacing. A size of 1e-9 is 5e-8 units,
// about 6e10 lines over 3000 units if each were drawn. Near 1e300, adding 25 units no longer
// changes a double, so plain stepping would not end.
TEST_F(Grid, FineGridsKeepAMinimumScreenSpacingAndFarEndsStayCheap)
{
    struct Case {
        const char* name;
        double size;
        TKroRealPoint end;
        double scale;
    };
    const Case cases[] = {
        { "a tiny stored size", 1e-9, { 3000, 2000 }, 0.1 },
        { "an end at the far edge of the doubles", 0.5, { 1e300, 1e300 }, 0.1 },
        { "a view scale of zero", 10, { 3000, 2000 }, 0 },
    };
    for (const Case& c : cases) {
        image.fill(Qt::white);
        engine.SetGridSize(c.size);
        engine.GridStart = { 0, 0 };
        engine.GridEnd = c.end;
        scale = c.scale;
        QElapsedTimer timer;
        timer.start();
        paint();
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
        // A row between horizontal lines shows where the vertical ones are.
        std::vector<int> xs;
        for (int y = 140; y < 160 && (xs.empty() || xs.size() > 150); ++y)
            xs = columns(y);
        for (std::size_t k = 1; k < xs.size(); ++k)
            EXPECT_GE(xs[k] - xs[k - 1], 3) << c.name;
    }
}

// IsCAD picks the callback, and a missing one raises an exception that names it.
TEST(DevicePoints, AskedOfTheOwnerByDrawingKind)
{
    TKroAdvDrawListN engine;
    int x = 0, y = 0;
    try {
        engine.GetDevicePoint(x, y, 1, 2);
        ADD_FAILURE() << "no exception";
    } catch (const eMyException& e) {
        EXPECT_EQ(e.message(), "OnGetRasterPoint event not assigned");
    }
    engine.IsCAD = true;
    try {
        engine.GetDevicePoint(x, y, 1, 2);
        ADD_FAILURE() << "no exception";
    } catch (const eMyException& e) {
        EXPECT_EQ(e.message(), "OnGetCADPoint event not assigned");
    }
    engine.OnGetCADPoint = [&](int& X, int& Y, double dx, double dy, TSender sender) {
        EXPECT_EQ(sender, &engine);
        X = static_cast<int>(dx * 10);
        Y = static_cast<int>(dy * 10);
    };
    // Both callbacks are now assigned with different answers, so the result shows which one was
    // asked.
    engine.OnGetRasterPoint = [](int& X, int& Y, double, double, TSender) { X = Y = -5; };
    engine.GetDevicePoint(x, y, 1.5, 2.5);
    EXPECT_EQ(QPoint(x, y), QPoint(15, 25));
    engine.IsCAD = false;
    engine.GetDevicePoint(x, y, 1.5, 2.5);
    EXPECT_EQ(QPoint(x, y), QPoint(-5, -5));
}

// TestPoint overwrites SelectRad with SelectRadius. The test point is 3 units away: the 50 set
// first would select it, 2 does not and 4 does.
TEST(SelectRadius, TheOwnersRadiusSelects)
{
    TKroAdvDrawListN engine;
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
    engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
    engine.CurrentList()->AddPoint(daPoint, { 100, 100 });
    engine.SelectRad = 50;
    engine.SelectRadius = 2;
    engine.TestPoint(103, 100);
    EXPECT_EQ(engine.SelectedPoint, -1);
    EXPECT_EQ(engine.SelectRad, 2);
    engine.SelectRadius = 4;
    engine.TestPoint(103, 100);
    EXPECT_EQ(engine.SelectedPoint, 0);
}
