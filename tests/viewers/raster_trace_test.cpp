/*
 * Checks the tracer on small pictures drawn in memory, from colour conversion up to whole paths.
 * FindTracePoint searches square rings around a white point for a pixel that differs from the
 * background by more than the tolerance. AutoTrace follows ink from a start towards an end, using
 * a second point as its first direction, and fills a list of points. It answers 0 when the end is
 * reached, 1 or 2 when there is no ink near the start or the end, 3 when the path gets stuck and 4
 * when the resolution or raster is unusable.
 */
#include "viewers/raster_trace.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace zorvex {
namespace {

// A white two-level page (index 0 white, 1 black) with black rectangles drawn on it.
QImage monoPage(int w, int h)
{
    QImage image(w, h, QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    return image;
}

// Both corners are included, so y from 49 to 51 gives three rows. There is no clipping: the
// rectangle must lie within the page.
void fillRect(QImage& image, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.setPixel(x, y, 1);
}

TEST(RasterTrace, ColourModel)
{
    // Colours carry red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. A grey has no
    // hue of its own and gets 300. Its value is 128 / 255, or about 50.196 percent.
    const THSV grey = RGBToHSV(0x808080);
    EXPECT_DOUBLE_EQ(grey.Hue, 300);
    EXPECT_DOUBLE_EQ(grey.Sat, 0);
    EXPECT_NEAR(grey.Val, 50.196, 0.001);
    const THSV red = RGBToHSV(0x0000FF);
    EXPECT_DOUBLE_EQ(red.Hue, 0);
    EXPECT_DOUBLE_EQ(red.Sat, 100);
    EXPECT_DOUBLE_EQ(red.Val, 100);
    const THSV blue = RGBToHSV(0xFF0000);
    EXPECT_DOUBLE_EQ(blue.Hue, 240);
    const THSV black = RGBToHSV(0);
    EXPECT_DOUBLE_EQ(black.Sat, 0);
    EXPECT_DOUBLE_EQ(black.Val, 0);
    // The hue difference is not wrapped: red against a violet far round the circle.
    EXPECT_NEAR(ColorDistance(RGBToHSV(0x0000FF), RGBToHSV(0xFF00FF)), 300.0 / 360 * 2, 1e-9);
    // White and black differ in value alone, by the full 100 percent, which makes a distance of 1.
    EXPECT_NEAR(ColorDistance(RGBToHSV(clWhite), RGBToHSV(clBlack)), 1.0, 1e-9);
}

TEST(RasterTrace, PixelColourOutsideIsWhite)
{
    QImage page = monoPage(20, 20);
    fillRect(page, 5, 5, 5, 5);
    const TKroRasterTracer tracer(page, 200);
    EXPECT_EQ(tracer.PixelColor(5, 5), clBlack);
    EXPECT_EQ(tracer.PixelColor(6, 5), clWhite);
    EXPECT_EQ(tracer.PixelColor(-1, 5), clWhite);
    // Rows run from 0 to 19, so 20 is the first one below the page.
    EXPECT_EQ(tracer.PixelColor(5, 20), clWhite);
    const TKroRasterTracer none(QImage(), 200);
    EXPECT_FALSE(none.HasRaster());
    EXPECT_EQ(none.PixelColor(0, 0), clWhite);
}

TEST(RasterTrace, FindTracePointOnInkAnswersNoPoint)
{
    QImage page = monoPage(50, 50);
    fillRect(page, 20, 20, 20, 20);
    const TKroRasterTracer tracer(page, 200);
    // The number is written out here to pin down the value of NoTracePoint, which callers compare
    // against.
    EXPECT_EQ(tracer.FindTracePoint(20, 20, clWhite, 1, 0), QPoint(-2147483647, -2147483647));
    // The coordinates are rounded to the nearest pixel, so (20.4, 19.6) is the ink pixel (20, 20)
    // again.
    EXPECT_EQ(tracer.FindTracePoint(20.4, 19.6, clWhite, 1, 0), NoTracePoint);
}

TEST(RasterTrace, FindTracePointRingsFollowTheZoom)
{
    // At zoom 2 the rings reach nearest(4.5) = 4 (halves to even).
    struct Case {
        int inkX;
        double zoom;
        QPoint expected;
    };
    // The reach is 9 / zoom rounded, so an offset of 4 is found at zoom 2 and one of 9 at zoom 1,
    // while a pixel more is missed. Zoom 0 searches no ring, not even for ink one pixel away.
    const Case cases[] = {
        { 24, 2, QPoint(24, 20) },
        { 25, 2, NoTracePoint },
        { 29, 1, QPoint(29, 20) },
        { 30, 1, NoTracePoint },
        { 21, 0, NoTracePoint },
    };
    for (const Case& c : cases) {
        QImage page = monoPage(60, 60);
        fillRect(page, c.inkX, 20, c.inkX, 20);
        const TKroRasterTracer tracer(page, 200);
        EXPECT_EQ(tracer.FindTracePoint(20, 20, clWhite, c.zoom, 0), c.expected) << c.inkX << " at zoom " << c.zoom;
    }
}

TEST(RasterTrace, FindTracePointScansTopRowFirstAndStopsAtTheEdge)
{
    QImage page = monoPage(40, 40);
    fillRect(page, 18, 18, 18, 18); // top-left corner of ring 2
    fillRect(page, 22, 20, 22, 20); // right column of ring 2
    const TKroRasterTracer tracer(page, 200);
    // Zoom 4.5 gives two rings. Both pixels lie on the second, so the order of the scan alone
    // decides between them.
    EXPECT_EQ(tracer.FindTracePoint(20, 20, clWhite, 4.5, 0), QPoint(18, 18));
    // Near the corner of the page the rings reach outside: background there, no fault.
    QImage corner = monoPage(10, 10);
    fillRect(corner, 3, 0, 3, 0);
    const TKroRasterTracer cornerTracer(corner, 200);
    EXPECT_EQ(cornerTracer.FindTracePoint(0, 0, clWhite, 1, 0), QPoint(3, 0));
    // Nine rings around (-12, -12) end at -3 and never touch the page.
    EXPECT_EQ(cornerTracer.FindTracePoint(-12, -12, clWhite, 1, 0), NoTracePoint);
}

TEST(RasterTrace, FindTracePointHonoursTheTolerance)
{
    QImage page(40, 40, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    page.setPixel(22, 20, qRgb(240, 240, 240)); // distance 0.0588 from white
    page.setPixel(20, 24, qRgb(0, 0, 0));
    const TKroRasterTracer tracer(page, 200);
    // With no tolerance the light grey pixel on ring 2 already counts as ink. With 0.1 its
    // distance of 0.0588 passes for background, and the search goes on to the black pixel on ring
    // 4.
    EXPECT_EQ(tracer.FindTracePoint(20, 20, clWhite, 1, 0), QPoint(22, 20));
    EXPECT_EQ(tracer.FindTracePoint(20, 20, clWhite, 1, 0.1), QPoint(20, 24));
}

TEST(RasterTrace, AutoTraceFollowsAHorizontalLine)
{
    QImage page = monoPage(200, 100);
    fillRect(page, 10, 49, 100, 51);
    // This tracer takes its resolution from the bitmap; the other tests pass it next to the
    // picture.
    RasterBitmap bitmap(page, 1, 200, 200);
    const TKroRasterTracer tracer(bitmap);
    TPointDynArray points;
    const int result = tracer.AutoTrace({ 10, 50 }, { 20, 50 }, { 100, 50 }, 20, clWhite, points);
    EXPECT_EQ(result, 0);
    // The path stays on row 50, the middle of the three inked rows, and finishes exactly on the
    // end point.
    const TPointDynArray expected
        = { { 10, 50 }, { 22, 50 }, { 34, 50 }, { 46, 50 }, { 58, 50 }, { 70, 50 }, { 82, 50 }, { 100, 50 } };
    EXPECT_EQ(points, expected);
}

TEST(RasterTrace, AutoTraceClosedOutlineLeavesTheStepCircleFirst)
{
    // A square outline; start and end are the same corner, heading right.
    QImage page = monoPage(200, 200);
    fillRect(page, 50, 50, 150, 51);
    fillRect(page, 149, 50, 150, 150);
    fillRect(page, 50, 149, 150, 150);
    fillRect(page, 50, 50, 51, 150);
    const TKroRasterTracer tracer(page, 200);
    TPointDynArray points;
    // Start and end coincide, so the trace would be over at once if it looked for the end straight
    // away. It first has to get more than a step away, here 200 / 20 = 10 pixels.
    const int result = tracer.AutoTrace({ 50, 50 }, { 60, 50 }, { 50, 50 }, 20, clWhite, points);
    ASSERT_EQ(result, 0);
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points.front(), QPoint(50, 50));
    EXPECT_EQ(points.back(), QPoint(50, 50));
    // The path went round: some point lies near the opposite corner.
    bool farCorner = false;
    // A point beyond 140 in both directions can only come from going round the square, not from
    // turning back near the start.
    for (const QPoint& p : points)
        farCorner = farCorner || (p.x() > 140 && p.y() > 140);
    EXPECT_TRUE(farCorner);
}

TEST(RasterTrace, AutoTraceResultCodes)
{
    QImage page = monoPage(200, 100);
    fillRect(page, 10, 49, 100, 51);
    const TKroRasterTracer tracer(page, 200);
    const TPointDynArray sentinel = { { 1, 2 } };
    struct Case {
        const char* what;
        TKroRealPoint start;
        TKroRealPoint end;
        int res;
        int expected;
        bool untouched;
    };
    // The bar lies on rows 49 to 51 and ends at x 100. A start at y 80 is 29 rows below it and an
    // end at x 150 is 50 pixels past it, both too far away to find ink.
    const Case cases[] = {
        { "no ink near the start", { 10, 80 }, { 100, 50 }, 20, 1, false },
        { "no ink near the end", { 10, 50 }, { 150, 50 }, 20, 2, false },
        { "resolution zero", { 10, 50 }, { 100, 50 }, 0, 4, true },
        { "negative resolution", { 10, 50 }, { 100, 50 }, -5, 4, true },
    };
    for (const Case& c : cases) {
        TPointDynArray points = sentinel;
        EXPECT_EQ(tracer.AutoTrace(c.start, { c.start.X + 10, c.start.Y }, c.end, c.res, clWhite, points), c.expected)
            << c.what;
        // Code 4 promises to leave the caller's points alone; for codes 1 and 2 the list is not
        // checked.
        if (c.untouched) {
            EXPECT_EQ(points, sentinel) << c.what;
        }
    }
    TPointDynArray points = sentinel;
    const TKroRasterTracer none(QImage(), 200);
    EXPECT_EQ(none.AutoTrace({ 10, 50 }, { 20, 50 }, { 100, 50 }, 20, clWhite, points), 4);
    EXPECT_EQ(points, sentinel);
}

TEST(RasterTrace, AutoTraceDeadEndEmptiesThePath)
{
    // A lone dot at the start: no probe finds ink, so the only record is dropped.
    QImage page = monoPage(300, 100);
    fillRect(page, 10, 50, 10, 50);
    // The end point needs ink of its own, or the answer would be 2 before any walking began.
    fillRect(page, 200, 49, 260, 51);
    const TKroRasterTracer tracer(page, 200);
    TPointDynArray points = { { 1, 2 } };
    EXPECT_EQ(tracer.AutoTrace({ 10, 50 }, { 20, 50 }, { 260, 50 }, 20, clWhite, points), 3);
    // The caller's old point is gone as well, unlike after code 4.
    EXPECT_TRUE(points.empty());
}

TEST(RasterTrace, AutoTraceThatRunsIntoItselfStops)
{
    // A thick dash that ends short of the end point: the walk turns back onto its own pixels.
    QImage page = monoPage(300, 100);
    fillRect(page, 10, 49, 60, 51);
    fillRect(page, 200, 49, 260, 51);
    const TKroRasterTracer tracer(page, 200);
    TPointDynArray points;
    EXPECT_EQ(tracer.AutoTrace({ 10, 50 }, { 20, 50 }, { 260, 50 }, 20, clWhite, points), 3);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), QPoint(10, 50));
    // A path that got somewhere is kept despite code 3, and the end point is added after it. A
    // caller must therefore go by the code, not by the last point, to know whether the end was
    // reached.
    EXPECT_EQ(points.back(), QPoint(260, 50));
}

TEST(RasterTrace, AutoTraceAtTheRasterEdgeReadsNothingOutside)
{
    // A line along the top row and left column: probes reach outside and count as background.
    QImage page = monoPage(60, 60);
    fillRect(page, 0, 0, 59, 0);
    const TKroRasterTracer tracer(page, 200);
    TPointDynArray points;
    EXPECT_EQ(tracer.AutoTrace({ 0, 0 }, { 10, 0 }, { 59, 0 }, 20, clWhite, points), 0);
    EXPECT_EQ(points.front(), QPoint(0, 0));
    EXPECT_EQ(points.back(), QPoint(59, 0));
}

TEST(RasterTrace, WorksOnColourAndGreyPictures)
{
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    QPainter painter(&page);
    // The width of 91 and height of 3 cover x 10 to 100 and y 49 to 51, the same bar as on the
    // two-level pages. That is why eight points are expected again.
    painter.fillRect(QRect(10, 49, 91, 3), QColor(200, 0, 0));
    // Painting has to finish before the page is copied and converted for the loop.
    painter.end();
    // The same picture is traced with direct colours and through a palette, so the result must not
    // depend on how pixels are stored.
    for (const QImage& image : { page, page.convertToFormat(QImage::Format_Indexed8) }) {
        const TKroRasterTracer tracer(image, 200);
        TPointDynArray points;
        EXPECT_EQ(tracer.AutoTrace({ 10, 50 }, { 20, 50 }, { 100, 50 }, 20, clWhite, points), 0);
        EXPECT_EQ(points.size(), 8u);
    }
}

} // namespace
} // namespace zorvex
