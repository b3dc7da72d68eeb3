/*
 * Checks tracing through a viewer that shows a raster page, first on a small drawn page and then
 * on a scan. The viewer brings its own tracer, so the tests show an image, set the zoom and call
 * FindTracePoint, AutoTrace or GetColor directly. Zoom and colour tolerance are kept in the viewer
 * and change what FindTracePoint reaches or accepts, so the order of these calls matters. The page
 * has to stay in its packed one-bit format throughout.
 */
#include "tests/test_support.h"
#include "tests/viewers/viewer_fixtures.h"
#include "viewers/raster_trace.h"
#include "viewers/raster_trace_hook.h"

#include <gtest/gtest.h>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// A white two-level page at 200 dpi with a black line three pixels thick from (10,50) to
// (100,50).
std::unique_ptr<TKroVectorImage> monoLinePage()
{
    QImage page(120, 100, QImage::Format_Mono);
    // Index 0 is black and 1 is white, so the page is filled with 1 and the line is drawn with 0.
    // Ink is a matter of the colour table, not of the bit value.
    page.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    page.fill(1);
    for (int y = 49; y <= 51; ++y)
        for (int x = 10; x <= 100; ++x)
            page.setPixel(x, y, 0);
    auto image = std::make_unique<TKroVectorImage>();
    image->SetDDB(page);
    image->UpdateDPI(200, 200);
    image->UpdateDrawingBitmap();
    image->SetMaxZoom(400);
    return image;
}

bool isInk(const QImage& raster, const QPoint& p)
{
    // Points outside count as not ink, which lets callers test neighbours without checking the
    // edges first.
    return raster.valid(p) && qGray(raster.pixel(p)) < 128;
}

} // namespace

TEST(RasterViewerTracing, TheViewerTracesOnATwoLevelPageOutOfTheBox)
{
    // The viewer is given a plain pointer, so the image is declared first and outlives it.
    auto image = monoLinePage();
    ASSERT_EQ(image->BitmapHdl().image().format(), QImage::Format_Mono);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 240, 200);
    ASSERT_NE(dynamic_cast<TKroRasterTraceAdapter*>(viewer.Tracer()), nullptr);
    EXPECT_TRUE(viewer.SupportsTrace());

    // The rings reach nearest(9 / Zoom): 4 at Zoom 2, 9 at Zoom 1.
    viewer.ZoomCenter(60, 50, 200);
    ASSERT_DOUBLE_EQ(viewer.Zoom(), 2);
    // The line's top row, y 49, is three below the point. Ring 3 covers x 47 to 53 and y 43 to 49,
    // and the scan meets its lower right corner (53, 49) before the rest of the bottom row.
    EXPECT_EQ(viewer.FindTracePoint(50, 46, clWhite), QPoint(53, 49));
    EXPECT_EQ(viewer.FindTracePoint(50, 44, clWhite), NoTracePoint);
    EXPECT_EQ(viewer.FindTracePoint(50, 50, clWhite), NoTracePoint) << "the point itself is ink";
    viewer.ZoomCenter(60, 50, 100);
    ASSERT_DOUBLE_EQ(viewer.Zoom(), 1);
    // Ink is five pixels away: too far for the four rings at Zoom 2, found on ring 5 at Zoom 1.
    EXPECT_EQ(viewer.FindTracePoint(50, 44, clWhite), QPoint(55, 49));
    viewer.SetMaxColorVar(5);
    EXPECT_EQ(viewer.FindTracePoint(50, 46, clWhite), NoTracePoint) << "black is within a tolerance of 5";
    // The trace below needs black to count as ink again; with a tolerance of 5 it would pass for
    // background.
    viewer.SetMaxColorVar(0);

    std::vector<QPoint> points;
    EXPECT_EQ(viewer.AutoTrace({ 10, 50 }, { 20, 50 }, { 100, 50 }, 20, clWhite, points), TraceResult::Reached);
    // A resolution of 20 at 200 dpi means a step of 10 pixels. The points recorded lie 12 apart up
    // to 82, and then the end itself follows at 100 instead of 94.
    const std::vector<QPoint> expected { { 10, 50 }, { 22, 50 }, { 34, 50 }, { 46, 50 }, { 58, 50 }, { 70, 50 },
        { 82, 50 }, { 100, 50 } };
    EXPECT_EQ(points, expected);
    EXPECT_EQ(image->BitmapHdl().image().format(), QImage::Format_Mono) << "the page stays packed";

    // The colour under a paint-box point.
    EXPECT_EQ(viewer.GetColor(viewer.PointDrawingToScreen({ 40, 50 })), TColor(0));
    EXPECT_EQ(viewer.GetColor(viewer.PointDrawingToScreen({ 40, 40 })), clWhite);
    EXPECT_EQ(viewer.GetColor(viewer.PointDrawingToScreen({ 500, 50 })), clWhite) << "outside the raster";
}

TEST(RasterViewerTracing, ABadResolutionOrNoRasterLeavesThePointsUntouched)
{
    auto image = monoLinePage();
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 240, 200);
    const std::vector<QPoint> before { { 1, 2 }, { 3, 4 } };
    for (const int res : { 0, -20 }) {
        SCOPED_TRACE(res);
        // Each round starts from a fresh copy, so a change made by one failing call cannot hide in
        // the next.
        std::vector<QPoint> points = before;
        EXPECT_EQ(viewer.AutoTrace({ 10, 50 }, { 20, 50 }, { 100, 50 }, res, clWhite, points), TraceResult::Failed);
        EXPECT_EQ(points, before);
    }

    RecordingViewer empty;
    // The viewer gets a size but no image, and must still answer with failure, no point and white.
    empty.resize(240, 200);
    std::vector<QPoint> points = before;
    EXPECT_EQ(empty.AutoTrace({ 10, 50 }, { 20, 50 }, { 100, 50 }, 20, clWhite, points), TraceResult::Failed);
    EXPECT_EQ(points, before);
    EXPECT_EQ(empty.FindTracePoint(50, 46, clWhite), NoTracePoint);
    EXPECT_EQ(empty.GetColor(QPoint(5, 5)), clWhite);
}

TEST(RasterViewerTracing, TracesALineOnACorpusScan)
{
    TKroVectorImage image;
    ASSERT_TRUE(image.Load(corpusPath("raster/pillow_pport_g4_scan_2548x3296.tif"), 0, 0, 1));
    image.UpdateDrawingBitmap();
    image.SetMaxZoom(400);
    const QImage& raster = image.BitmapHdl().image();
    ASSERT_EQ(raster.format(), QImage::Format_Mono);
    RecordingViewer viewer;
    showFitted(viewer, &image, 900, 650);
    viewer.ZoomCenter(raster.width() / 2.0, raster.height() / 2.0, 100);

    // A horizontal run of ink 40 pixels long with white above its start.
    QPoint runStart(-1, -1);
    constexpr int runLength = 40;
    // Looking at each third row shortens the search. It starts at row 1 so that there is a row
    // above to test.
    for (int y = 1; y < raster.height() && runStart.x() < 0; y += 3) {
        int run = 0;
        for (int x = 0; x < raster.width(); ++x) {
            run = isInk(raster, { x, y }) ? run + 1 : 0;
            // Testing for exactly 40 checks a run once, at its fortieth pixel. If that is x 139,
            // the run started at 139 - 40 + 1 = 100.
            if (run == runLength && !isInk(raster, { x - runLength + 1, y - 1 })) {
                runStart = { x - runLength + 1, y };
                break;
            }
        }
    }
    ASSERT_GE(runStart.x(), 0) << "the scan has no horizontal line";

    // From the white pixel above it the boundary is found one ring away.
    const QPoint above = runStart - QPoint(0, 1);
    const QPoint found = viewer.FindTracePoint(above.x(), above.y(), clWhite);
    ASSERT_NE(found, NoTracePoint);
    EXPECT_TRUE(isInk(raster, found));
    EXPECT_LE(std::max(std::abs(found.x() - above.x()), std::abs(found.y() - above.y())), 1);

    // Along the run to its far end.
    const int step = 5;
    // The tracer wants a resolution, not a step: at 200 dpi a step of 5 pixels is 200 / 5 = 40.
    // The result must be above zero, or the trace would be refused.
    const int res = viewer.DpiX() / step;
    ASSERT_GT(res, 0);
    const QPoint end = runStart + QPoint(runLength - 1, 0);
    std::vector<QPoint> points;
    // The second point, 10 pixels to the right, gives the direction in which the trace sets out.
    const int result = viewer.AutoTrace(TKroRealPoint { double(runStart.x()), double(runStart.y()) },
        TKroRealPoint { runStart.x() + 10.0, double(runStart.y()) }, TKroRealPoint { double(end.x()), double(end.y()) },
        res, clWhite, points);
    EXPECT_EQ(result, TraceResult::Reached);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), runStart);
    EXPECT_EQ(points.back(), end);
    for (const QPoint& p : points)
        EXPECT_TRUE(isInk(raster, p)) << p.x() << "," << p.y();
    // The reference still looks at the image's own raster, so this shows that tracing did not
    // convert it.
    EXPECT_EQ(raster.format(), QImage::Format_Mono);
}
