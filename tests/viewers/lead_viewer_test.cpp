/*
 * Drives a raster viewer through its public calls and through mouse events sent to its paint box,
 * then reads back scale, picture rectangle, cursor and mapped points. Most tests make a blank
 * image, fit it into a box of known size and work out the expected numbers from that fit. The
 * image is declared before the viewer that points to it, so it is destroyed after it.
 */
#include "tests/viewers/viewer_fixtures.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

using namespace zorvex;
using namespace zorvex::test;

namespace {
TRect rectOf(int l, int t, int r, int b)
{
    return TRect { l, t, r, b };
}
} // namespace

TEST(RasterViewer, FitsTheImageWithItsAspectKept)
{
    // The fit works from last pixels: 499 / 1000 gives 0.499 across, and 399 / 500 would give
    // 0.798 down, so the width decides. The height of 500 * 0.499 = 249.5 becomes 249, placed from
    // 75 to 324 to centre it in the box. The least zoom is half the fitted scale.
    auto image = whiteImage(1001, 501);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 400);
    ASSERT_EQ(viewer.PaintBox()->size(), QSize(500, 400));
    EXPECT_DOUBLE_EQ(viewer.Zoom(), 0.499);
    EXPECT_DOUBLE_EQ(viewer.Scale(), 49.9);
    EXPECT_DOUBLE_EQ(viewer.MinZoom(), 24.95);
    EXPECT_EQ(viewer.DestRect(), rectOf(0, 75, 499, 324));
    EXPECT_EQ(viewer.PictureRect(), QRect(0, 0, 1000, 500));
}

TEST(RasterViewer, FitsImagesOnePixelWideOrHigh)
{
    // A side of one pixel has 0 as its last pixel, so a ratio taken over last pixels would divide
    // by zero. The zoom must still come out finite and positive, with the picture inside the box.
    for (const QSize size : { QSize(1, 300), QSize(300, 1), QSize(1, 1) }) {
        // Packs both sides into one number for the failure message: 1300 is 1 x 300 and 300001 is
        // 300 x 1.
        SCOPED_TRACE(size.width() * 1000 + size.height());
        auto image = whiteImage(size.width(), size.height());
        RecordingViewer viewer;
        showFitted(viewer, image.get(), 500, 400);
        EXPECT_TRUE(std::isfinite(viewer.Zoom()));
        EXPECT_GT(viewer.Zoom(), 0);
        const TRect d = viewer.DestRect();
        EXPECT_GE(d.Left, 0);
        EXPECT_LE(d.Right, 500);
        EXPECT_GE(d.Top, 0);
        EXPECT_LE(d.Bottom, 400);
    }
}

TEST(RasterViewer, MapsBetweenScreenAndDrawing)
{
    RecordingViewer viewer;
    EXPECT_EQ(viewer.PointScreenToDrawing(QPoint(10, 20)), (TKroRealPoint { 0, 0 })); // no zoom yet
    auto image = whiteImage(1001, 501);
    showFitted(viewer, image.get(), 500, 400);
    // At zoom 0.499 the y of 250 gives 124.75, rounded to 125, and the 75 px margin above the
    // picture is added to it.
    EXPECT_EQ(viewer.PointDrawingToScreen(TKroRealPoint { 500, 250 }), QPoint(250, 75 + 125)); // 249.5 to even
    const TKroRealPoint back = viewer.PointScreenToDrawing(QPoint(0, 75));
    EXPECT_EQ(back, (TKroRealPoint { 0, 0 }));
}

TEST(RasterViewer, DrawingInfoTextByteForByte)
{
    // Fixes the decimal point, so the text does not depend on the locale of the machine running
    // the test.
    QLocale::setDefault(QLocale::c());
    auto image = whiteImage(1700, 2200, 200);
    RecordingViewer viewer;
    viewer.SetLEADImage(image.get());
    image->SetColor(0);
    // The qualified call skips virtual dispatch, so this class's own text is compared even if a
    // descendant overrides it. The inches are pixels over dpi: 1700 / 200 = 8.50 and 2200 / 200 =
    // 11.00.
    const QString info = viewer.TKroLEADViewer::DrawingInfo();
    EXPECT_EQ(info.toStdString(),
        "Rotation: 0.00\nWidth(pixels): 1700\nHeight(pixels): 2200\nWidth(in): 8.50\nHeight(in): 11.00\n"
        "BitsPerPixel: 8\nDpi(H): 200\nDpi(V): 200");
    // With no resolution there is nothing to divide by, so both inch lines must drop out while the
    // dpi lines stay and show 0.
    image->UpdateDPI(0, 0);
    EXPECT_EQ(viewer.TKroLEADViewer::DrawingInfo().toStdString(),
        "Rotation: 0.00\nWidth(pixels): 1700\nHeight(pixels): 2200\nBitsPerPixel: 8\nDpi(H): 0\nDpi(V): 0");
}

TEST(RasterViewer, RefusesWhatItDoesNotDo)
{
    RecordingViewer viewer;
    EXPECT_THROW(viewer.SetFileName("x"), eLEADViewerException);
    EXPECT_THROW(viewer.SetPages(2), eLEADViewerException);
    EXPECT_THROW(viewer.SetScale(100), eLEADViewerException);
    QString message;
    // Caught by hand because the message is compared too. FAIL ends the test if nothing was
    // thrown.
    try {
        viewer.Error(message);
        FAIL();
    } catch (const eLEADViewerException& e) {
        EXPECT_EQ(QString(e.what()), QStringLiteral("Function not yet imlimented"));
    }
    EXPECT_EQ(viewer.PaletteSize(), 8);
    EXPECT_EQ(viewer.ViewBufferID(), 1000);
    EXPECT_TRUE(viewer.SupportsTrace());
}

TEST(RasterViewer, ClickZoomToolZoomsAboutTheClick)
{
    auto image = whiteImage(1001, 501);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 400);
    viewer.setAllTools(1, 1, 1, 1);
    const double before = viewer.Scale();
    // Taken before the click, since the zoom changes the mapping. Mapping the same drawing point
    // back afterwards shows whether it moved on the screen.
    const TKroRealPoint clicked = viewer.PointScreenToDrawing(QPoint(100, 200));
    QTest::mouseClick(viewer.PaintBox(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    EXPECT_EQ(viewer.ToolCursor(), crKroZoomIn);
    // One click multiplies the scale by 1.2, here from 49.9 to about 59.88.
    EXPECT_NEAR(viewer.Scale(), before * 1.2, 0.2);
    const QPoint stays = viewer.PointDrawingToScreen(clicked); // the clicked point stays put
    EXPECT_NEAR(stays.x(), 100, 1);
    EXPECT_NEAR(stays.y(), 200, 1);
    const double zoomed = viewer.Scale();
    QTest::mouseClick(viewer.PaintBox(), Qt::RightButton, Qt::NoModifier, QPoint(250, 200));
    // The right button zooms out by 1 / 1.2, the inverse of the left button's step, so one click
    // of each returns to about the first scale.
    EXPECT_NEAR(viewer.Scale(), zoomed * 0.8333333333333334, 0.2);
}

TEST(RasterViewer, ToolSlotsFollowTheModifiersAndTheMiddleButtonPans)
{
    auto image = whiteImage(2000, 2000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 400, 400);
    // At 100 the 2000 px picture is far larger than the 400 px box and reaches past it on all
    // sides, which leaves room for the drag below.
    viewer.ZoomCenter(1000, 1000, 100);
    // The first slot applies with no key held, the second with Shift and the third with Ctrl. Tool
    // 0 shows cursor 0, tool 1 the zoom cursor and tool 3 the hand.
    viewer.setAllTools(0, 1, 3, 1);
    std::vector<bool> takeoffCursor;
    viewer.OnUpdateCursor = [&](bool isTakeoff, TSender) { takeoffCursor.push_back(isTakeoff); };
    QTest::mouseMove(viewer.PaintBox(), QPoint(50, 50));
    EXPECT_EQ(viewer.ToolCursor(), 0);
    viewer.KeyPressed(Qt::ShiftModifier);
    EXPECT_EQ(viewer.ToolCursor(), crKroZoomIn);
    viewer.KeyPressed(Qt::ControlModifier);
    EXPECT_EQ(viewer.ToolCursor(), crKroHand);
    viewer.KeyPressed(Qt::NoModifier);
    // The middle button drags with the Ctrl slot's hand whatever keys are held.
    const TRect before = viewer.DestRect();
    QTest::mousePress(viewer.PaintBox(), Qt::MiddleButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(viewer.ToolCursor(), crKroHand);
    // Built by hand so that the event carries the middle button as held. Qt gives NoButton as the
    // button of a move, and the held ones come in the next argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(230, 210), viewer.PaintBox()->mapToGlobal(QPointF(230, 210)),
        Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewer.PaintBox(), &move);
    // The picture follows the pointer pixel for pixel: from (200, 200) to (230, 210) is 30 across
    // and 10 down.
    EXPECT_EQ(viewer.DestRect().Left, before.Left + 30);
    EXPECT_EQ(viewer.DestRect().Top, before.Top + 10);
    QTest::mouseRelease(viewer.PaintBox(), Qt::MiddleButton, Qt::NoModifier, QPoint(230, 210));
    EXPECT_FALSE(viewer.Panning());
    const TRect after = viewer.DestRect();
    // Ctrl selects the hand again, but no button is held, so this move must leave the picture
    // where the drag put it.
    QMouseEvent ctrlMove(QEvent::MouseMove, QPointF(260, 260), viewer.PaintBox()->mapToGlobal(QPointF(260, 260)),
        Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(viewer.PaintBox(), &ctrlMove);
    EXPECT_EQ(viewer.DestRect(), after);
    EXPECT_FALSE(takeoffCursor.empty());
}

TEST(RasterViewer, BandZoomWaitsForAnAreaAndZoomsToIt)
{
    auto image = whiteImage(1000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 500);
    viewer.setAllTools(2, 2, 2, 2);
    QTest::mouseMove(viewer.PaintBox(), QPoint(10, 10));
    // The band tool reports its rectangle mode on a plain move, before any button is pressed.
    EXPECT_TRUE(viewer.MouseRect());
    // A click without a drag leaves the band armed at its anchor.
    QTest::mouseClick(viewer.PaintBox(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(viewer.RectZooming());
    QTest::mouseMove(viewer.PaintBox(), QPoint(200, 150));
    EXPECT_TRUE(viewer.BandDrawn());
    QTest::mouseClick(viewer.PaintBox(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_FALSE(viewer.RectZooming());
    // The band is 100 x 50 px in a 500 px box. Its width allows a factor of 5 and its height 10,
    // so the smaller one wins and about 49.95 becomes about 250.
    EXPECT_NEAR(viewer.Scale(), 250, 3); // 100 px of a 500 px box
    const TKroRealPoint middle = viewer.PointScreenToDrawing(QPoint(250, 250));
    // The band's middle lies at box x 150, which at a zoom near 0.5 is drawing x 300. That point
    // must now be in the middle of the box.
    EXPECT_NEAR(middle.X, 300, 3);
}

TEST(RasterViewer, RotatesRightAnglesDirectlyAndOthersInABusyBox)
{
    auto image = whiteImage(300, 200);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 400, 400);
    // Angles are in hundredths of a degree, so this is a quarter turn: width and height change
    // places and no busy box is shown.
    viewer.doRotate(-9000, 0);
    EXPECT_EQ(viewer.busyBoxes, 0);
    EXPECT_EQ(viewer.SizeX(), 200);
    EXPECT_EQ(viewer.SizeY(), 300);
    viewer.doRotate(4500, 0);
    EXPECT_EQ(viewer.busyBoxes, 1);
    // Turns add up: -9000 + 4500 = -4500.
    EXPECT_EQ(viewer.Rotation(), -4500);
    // The size grows to hold the tilted picture: at 45 degrees a 300 x 200 image spans about 354
    // px.
    EXPECT_GT(viewer.SizeX(), 300);
}

TEST(RasterViewer, ScrollBarsStepAtLeastOnePixel)
{
    auto image = whiteImage(1000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 400, 400);
    viewer.SetViewScrollBars(true);
    // A picture one pixel past the left edge yet narrower than the box leaves no room to step.
    viewer.SetDestRect(TRect { -1, 0, 200, 399 });
    viewer.ResetScrollBars();
    ASSERT_TRUE(viewer.ScrollBarH()->isEnabled());
    // With a step of 0 the bar's arrows would do nothing.
    EXPECT_GE(viewer.ScrollBarH()->singleStep(), 1);
    // Line steps move the picture by the bar's own step.
    viewer.ZoomCenter(500, 500, 100);
    viewer.ResetScrollBars();
    const TRect before = viewer.DestRect();
    viewer.ScrollBarV()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Stepping down moves the picture up, so its top falls by one step while the left edge stays.
    EXPECT_EQ(viewer.DestRect().Top, before.Top - viewer.ScrollBarV()->singleStep());
    EXPECT_EQ(viewer.DestRect().Left, before.Left);
}

TEST(RasterViewer, TracingGoesThroughThePluggedTracer)
{
    // Returns results that can be told from the viewer's own defaults, and records the raster size
    // to show which image it was handed.
    struct FakeTracer : TKroRasterTracer {
        QSize seen;
        QPoint FindTracePoint(const QImage& raster, double x, double y, TColor, double) override
        {
            seen = raster.size();
            return QPoint(int(x) + 1, int(y) + 1);
        }
        int AutoTrace(const QImage&, const TKroRealPoint&, const TKroRealPoint&, const TKroRealPoint& end, int, TColor,
            double, std::vector<QPoint>& points) override
        {
            points = { QPoint(int(end.X), int(end.Y)) };
            return 0;
        }
    } tracer;
    auto image = whiteImage(300, 200);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 300, 200);
    std::vector<QPoint> points;
    // Without a tracer the viewer answers (-1, -1) for a point and 4 for a path, and leaves the
    // list empty.
    EXPECT_EQ(viewer.FindTracePoint(5, 6, 0xFFFFFF), QPoint(-1, -1));
    EXPECT_EQ(viewer.AutoTrace({}, {}, { 9, 9 }, 10, 0xFFFFFF, points), 4);
    EXPECT_TRUE(points.empty());
    // The tracer is a local declared before the viewer, so it outlives it. The viewer gets a bare
    // pointer and must not delete it.
    viewer.SetTracer(&tracer);
    EXPECT_EQ(viewer.FindTracePoint(5, 6, 0xFFFFFF), QPoint(6, 7));
    EXPECT_EQ(tracer.seen, QSize(300, 200));
    EXPECT_EQ(viewer.AutoTrace({}, {}, { 9, 9 }, 10, 0xFFFFFF, points), 0);
    EXPECT_EQ(points, std::vector<QPoint> { QPoint(9, 9) });
    EXPECT_EQ(viewer.GetColor(QPoint(10, 10)), TColor(0xFFFFFF));
    // A point far off the left edge still gives a colour, white as within this image.
    EXPECT_EQ(viewer.GetColor(QPoint(-500, 10)), TColor(0xFFFFFF));
}
