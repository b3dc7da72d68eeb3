/*
 * Runs the viewer over plain white rasters, small generated PDFs and the corpus files, and checks
 * zooming, panning and scrolling through the destination rectangle and the scale. The tests call
 * the viewer's methods directly, while RecordingViewer notes the ZoomAt requests and pointer
 * moves. Wheel ticks over the picture are gathered until a timer fires, so those tests must let
 * the event loop run before they look at the result. Rectangle edges are inclusive: in a view 600
 * wide the last column is 599.
 */
#include "platform/pdf/pdf_document.h"
#include "tests/pdf_library_fixtures.h"
#include "tests/test_support.h"
#include "tests/viewers/viewer_fixtures.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstddef>

using namespace zorvex;
using namespace zorvex::test;

namespace {
// Lets the wheel timer fire however loaded the machine is.
void waitForWheel(TKroVectorViewer_Base& viewer)
{
    // Up to 200 waits of 50 ms, about 10 seconds; qWait runs the event loop, without which the
    // timer could not fire.
    for (int i = 0; i < 200 && viewer.WheelTimer()->isActive(); ++i)
        QTest::qWait(50);
}
} // namespace

TEST(PdfViewer, WheelTicksGatherIntoOneZoomAboutTheMouse)
{
    // A square picture of 1000 pixels between its first and last: Scale 50 exactly.
    auto image = whiteImage(1001, 1001, 200, 400);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 500);
    viewer.ZoomCenter(500, 500, 50);
    ASSERT_DOUBLE_EQ(viewer.Scale(), 50);
    viewer.pointer.at = QPoint(100, 80);
    // The drawing point under the mouse, taken before the zoom; afterwards it must map back to the
    // same screen position within a pixel.
    const TKroRealPoint under = viewer.PointScreenToDrawing(QPoint(100, 80));
    viewer.zoomAts.clear();
    for (int i = 0; i < 3; ++i)
        viewer.WheelUp(QPoint(100, 80));
    EXPECT_TRUE(viewer.zoomAts.empty());
    waitForWheel(viewer);
    ASSERT_EQ(viewer.zoomAts.size(), 1u);
    EXPECT_EQ(viewer.zoomAts[0].x, 100);
    EXPECT_EQ(viewer.zoomAts[0].y, 80);
    // One tick multiplies by 1.2, so three from 50 give 50 x 1.728 = 86.4, in one request; the
    // image's maximum of 400 does not cut it.
    EXPECT_NEAR(viewer.zoomAts[0].zoom, 86.4, 1e-9);
    EXPECT_TRUE(viewer.zoomAts[0].noCursor);
    EXPECT_NEAR(viewer.Scale(), 86.4, 0.1);
    EXPECT_TRUE(viewer.pointer.moves.empty());
    const QPoint back = viewer.PointDrawingToScreen(under);
    EXPECT_NEAR(back.x(), 100, 1);
    EXPECT_NEAR(back.y(), 80, 1);
    EXPECT_EQ(viewer.WheelMousePos(), QPoint(-1, -1));
    EXPECT_EQ(viewer.WheelCount(), 0);
}

TEST(PdfViewer, AWheelBurstWithoutADrawingIsDropped)
{
    auto image = whiteImage(2000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 1000, 600);
    viewer.SetDrawingLoaded(false);
    viewer.WheelUp(QPoint(10, 10));
    viewer.WheelUp(QPoint(10, 10));
    EXPECT_EQ(viewer.WheelCount(), 2);
    EXPECT_TRUE(viewer.WheelTimer()->isActive());
    waitForWheel(viewer);
    EXPECT_FALSE(viewer.WheelTimer()->isActive());
    EXPECT_EQ(viewer.WheelCount(), 0);
    viewer.SetDrawingLoaded(true);
    viewer.zoomAts.clear();
    const double scale = viewer.Scale();
    viewer.WheelUp(QPoint(10, 10));
    waitForWheel(viewer);
    ASSERT_EQ(viewer.zoomAts.size(), 1u);
    // A single factor of 1.2 shows that the two dropped ticks were not carried over; with them it
    // would be 1.728.
    EXPECT_NEAR(viewer.zoomAts[0].zoom, scale * 1.2, 1e-9);
}

TEST(PdfViewer, ZoomMovesThePointerOnlyWhenAskedAndInside)
{
    auto image = whiteImage(2000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 1000, 600);
    viewer.pointer.at = QPoint(300, 300);
    viewer.ZoomCenterScreen(300, 300, 100);
    ASSERT_EQ(viewer.pointer.moves.size(), 1u);
    // With x at -5 the pointer is outside the view, so the next zoom leaves it where it is and the
    // count of moves stays at 1.
    viewer.pointer.at = QPoint(-5, 300);
    viewer.ZoomCenterScreen(300, 300, 120);
    EXPECT_EQ(viewer.pointer.moves.size(), 1u);
}

TEST(PdfViewer, HandPanStopsAtTheEdges)
{
    auto image = whiteImage(1000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 400, 400);
    viewer.SetDestRect(TRect { -10, -500, 990, 500 });
    // DragPan takes the new position, then the old one: 130 against 100 asks for 30 to the right,
    // but Left stops at 0 after 10, as going further would uncover the view's left side.
    viewer.DragPan(130, 100, 100, 100);
    EXPECT_EQ(viewer.DestRect().Left, 0);
    // Narrower than the box: no sideways move.
    viewer.SetDestRect(TRect { 50, -500, 350, 500 });
    // The rectangle spans 300 in a view of 400, so x stays at 50, while y still moves by 120 - 100
    // = 20, from -500 to -480.
    viewer.DragPan(130, 120, 100, 100);
    EXPECT_EQ(viewer.DestRect().Left, 50);
    EXPECT_EQ(viewer.DestRect().Top, -480);
}

TEST(PdfViewer, AutoScrollStepsATwentiethOfTheView)
{
    auto image = whiteImage(2000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 600, 400);
    struct Case {
        int right;
        int dx;
    };
    // The view is 600 wide, so a step is 30 and the right edge may not pass column 599. From 1000
    // the full step fits, from 610 just 11 remain, and from 599 nothing moves. Placing the left
    // edge 1500 further left keeps the rectangle wider than the view.
    for (const Case c : { Case { 1000, -30 }, Case { 610, -11 }, Case { 599, 0 } }) {
        viewer.SetDestRect(TRect { c.right - 1500, 0, c.right, 399 });
        viewer.DoAutoScroll(scrollModeOf(sm_Right));
        EXPECT_EQ(viewer.DestRect().Right, c.right + c.dx) << c.right;
    }
}

TEST(PdfViewer, AspectFixCorrectsMostOfTheWidth)
{
    // A picture of 1000 by 500 needs a width of 400 at height 200, so 600 is 200 too wide. Left
    // moves in by 100 and Right by 50, leaving 450: three quarters of the excess is taken off.
    TRect r { 0, 0, 600, 200 };
    TKroVectorViewer_Base::AspectFix(r, TRect { 0, 0, 1000, 500 });
    EXPECT_EQ(r, (TRect { 100, 0, 550, 200 }));
    TRect exact { 0, 0, 401, 200 };
    TKroVectorViewer_Base::AspectFix(exact, TRect { 0, 0, 1000, 500 });
    EXPECT_EQ(exact, (TRect { 0, 0, 401, 200 }));
}

TEST(PdfViewer, ZoomsClampAndMaxZoomZeroRestoresTheFullView)
{
    auto image = whiteImage(2000, 1000, 200, 150);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 1000, 600);
    const TRect fitted = viewer.DestRect();
    viewer.ZoomCenterScreen(500, 300, 1000);
    // The image's maximum is 150, so 1000 is cut to it; the request for 1 below is raised to
    // MinZoom in the same way.
    EXPECT_NEAR(viewer.Scale(), 150, 0.1);
    viewer.ZoomFinish(TKroRealPoint { 1000, 500 }, 1, false, false, true);
    EXPECT_NEAR(viewer.Scale(), viewer.MinZoom(), 0.1);
    image->SetMaxZoom(0);
    viewer.ZoomCenter(1000, 500, 200);
    EXPECT_EQ(viewer.DestRect(), fitted);
    viewer.ZoomAtScreen(10, 10, 200);
    EXPECT_EQ(viewer.DestRect(), fitted);
}

TEST(PdfViewer, ZoomWithinATolerancePansOnly)
{
    auto image = whiteImage(2000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 1000, 600);
    viewer.ZoomCenter(1000, 500, 100);
    const double scale = viewer.Scale();
    // A difference of 0.005 is too small to rescale, so the scale keeps its exact value, but the
    // given point still moves to the middle of the 1000 x 600 view, (500, 300).
    viewer.ZoomFinish(TKroRealPoint { 400, 300 }, scale + 0.005, false, false, true);
    EXPECT_DOUBLE_EQ(viewer.Scale(), scale);
    EXPECT_EQ(viewer.PointDrawingToScreen(TKroRealPoint { 400, 300 }), QPoint(500, 300));
}

TEST(PdfViewer, DegenerateZoomsChangeNothing)
{
    RecordingViewer unfitted;
    auto image = whiteImage(2000, 1000);
    unfitted.resize(400, 400);
    unfitted.show();
    // Given an image but not fitted, this viewer has a zoom of 0, and the zoom request must leave
    // it there.
    unfitted.SetLEADImage(image.get());
    unfitted.ZoomFinish(TKroRealPoint { 10, 10 }, 150, false, false, true);
    EXPECT_EQ(unfitted.Zoom(), 0);

    RecordingViewer viewer;
    viewer.SetViewScrollBars(false);
    showFitted(viewer, image.get(), 400, 400);
    const TRect before = viewer.DestRect();
    // From x 10 to x 10 the rectangle has no width, so there is no scale that fits it and nothing
    // moves. The next one, 500 by 250, fits a 400 wide view at 400 / 500 = 80 percent.
    viewer.ZoomProjectRect(TFRect { 10, 10, 0, 10, 50, 0 });
    EXPECT_EQ(viewer.DestRect(), before);
    viewer.ZoomProjectRect(TFRect { 0, 0, 0, 500, 250, 0 });
    EXPECT_NEAR(viewer.Scale(), 80, 1);
}

TEST(PdfViewer, WheelOverAScrollBarMovesThePictureWithIt)
{
    auto image = whiteImage(2000, 2000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 400, 400);
    viewer.SetViewScrollBars(true);
    // Centred at full size, 2000 pixels in a 400 wide view leave room to scroll both ways, so
    // neither step below is cut short at an end of the bar. Raising the bar's value moves the
    // picture left by the same amount.
    viewer.ZoomCenter(1000, 1000, 100);
    QScrollBar* bar = viewer.ScrollBarH();
    const QPoint onBar = bar->geometry().center();
    const int position = bar->value();
    const TRect before = viewer.DestRect();
    viewer.WheelUp(onBar);
    EXPECT_EQ(bar->value(), position + bar->singleStep());
    EXPECT_EQ(viewer.DestRect().Left, before.Left - bar->singleStep());
    viewer.WheelDown(onBar);
    EXPECT_EQ(bar->value(), position);
    EXPECT_EQ(viewer.DestRect().Left, before.Left);
}

TEST(PdfViewer, DeleteDrawingActsOnPdfFilesOnly)
{
    RecordingViewer viewer;
    TKroPDFLibrary library;
    TKroVectorImage image;
    image.SetQuickPDF(&library);
    QTemporaryDir dir;
    OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 200 200]";
    pdf.layerNames = { "A" };
    pdf.content = "/OC /L1 BDC 0 G 10 10 m 100 100 l S EMC";
    const QString upper = dir.filePath("PLAN.PDF");
    writeBytes(upper, pdf.build());
    image.SetUsingPDFLibrary(true);
    ASSERT_TRUE(image.LoadPDFFile(upper, 1, -1));
    image.SetFullFileName(upper);
    viewer.SetLEADImage(&image);
    // Another file type must leave the open PDF document alone; the upper-case PLAN.PDF then shows
    // that the extension is matched whatever its case and that the document is closed, giving -1.
    const QString tif = dir.filePath("plan.tif");
    viewer.DeleteDrawing(tif, 1);
    EXPECT_GE(image.PDFDocument(), 0);
    viewer.DeleteDrawing(upper, 1);
    EXPECT_EQ(image.PDFDocument(), -1);
}

TEST(PdfViewer, EveryCorpusDrawingFitsZoomsAndPansToEveryEdge)
{
    QStringList files;
    for (const char* folder : { "raster", "pdf" }) {
        const QDir dir(corpusPath(QString::fromLatin1(folder)));
        for (const QString& name : dir.entryList(QDir::Files))
            if (!name.endsWith(".md"))
                files << dir.filePath(name);
    }
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        TKroPDFLibrary library;
        TKroVectorImage image;
        image.SetQuickPDF(&library);
        const bool pdf = file.endsWith(".pdf");
        if (pdf) {
            image.SetUsingPDFLibrary(true);
            ASSERT_TRUE(image.LoadPDFFile(file, 1, -1)) << file.toStdString();
        } else {
            ASSERT_TRUE(image.Load(file, 0, 0, 1)) << file.toStdString();
        }
        const int pages = std::max(1, image.InfoTotalPages());
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(file.toStdString() + " page " + std::to_string(page));
            if (pdf) {
                image.UpdateDPI(-1, -1);
                image.SetPage(page);
            } else {
                // A raster page is reached by loading the file again with its page number, a PDF
                // page by SetPage on the document already open.
                ASSERT_TRUE(image.Load(file, 0, 0, page));
                image.UpdateDrawingBitmap();
                image.SetMaxZoom(400);
            }
            ASSERT_GT(image.BitmapWidth(), 0);
            RecordingViewer viewer;
            showFitted(viewer, &image, 800, 600);
            const TRect fitted = viewer.DestRect();
            EXPECT_LE(fitted.width(), 800);
            EXPECT_LE(fitted.height(), 600);
            EXPECT_TRUE(fitted.width() >= 797 || fitted.height() >= 597);
            viewer.ZoomCenter(image.BitmapWidth() / 2.0, image.BitmapHeight() / 2.0, image.MaxZoom());
            EXPECT_NEAR(viewer.Scale(), image.MaxZoom(), image.MaxZoom() * 0.01);
            // The grabbed picture is thrown away: the call runs the paint code at the highest
            // zoom.
            viewer.PaintBox()->grab();
            for (const TKroScrollDir dir : { sm_Left, sm_Right, sm_Up, sm_Down }) {
                // Scrolls until a step changes nothing, which is how the edge is recognised; the
                // cap ends a scroll that would not settle.
                for (int i = 0; i < 100000; ++i) {
                    const TRect before = viewer.DestRect();
                    viewer.DoAutoScroll(scrollModeOf(dir));
                    if (viewer.DestRect() == before)
                        break;
                }
                const TRect d = viewer.DestRect();
                if (dir == sm_Left && d.width() > 800) {
                    EXPECT_EQ(d.Left, 0);
                }
                if (dir == sm_Right && d.width() > 800) {
                    EXPECT_EQ(d.Right, 799);
                }
                if (dir == sm_Up && d.height() > 600) {
                    EXPECT_EQ(d.Top, 0);
                }
                if (dir == sm_Down && d.height() > 600) {
                    EXPECT_EQ(d.Bottom, 599);
                }
            }
            viewer.PaintBox()->grab();
            viewer.RestoreToFullSize();
            EXPECT_EQ(viewer.DestRect(), fitted);
            EXPECT_EQ(viewer.EntityType(), QStringLiteral("No Entity Selected"));
            QString units;
            viewer.GetDrawingCoords(100, 100, units);
            EXPECT_EQ(viewer.EntityType(), QStringLiteral("No Entity Selected"));
        }
    }
}

TEST(PdfViewer, ABrokenFileLeavesItEmpty)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("broken.pdf");
    writeBytes(pdf, "%PDF-1.4\nnot really\n");
    const QString tif = dir.filePath("broken.tif");
    // The length 11 is needed because of the zero byte after the first three characters: without
    // it the string would end there.
    writeBytes(tif, std::string("II*\0garbage", 11));
    TKroPDFLibrary library;
    TKroVectorImage image;
    image.SetQuickPDF(&library);
    image.SetUsingPDFLibrary(true);
    EXPECT_FALSE(image.LoadPDFFile(pdf, 1, -1));
    EXPECT_FALSE(image.Load(tif, 0, 0, 1));
    // Both loads failed, so the viewer holds an image without pixels; zooming, scrolling and
    // painting must get through that.
    RecordingViewer viewer;
    showFitted(viewer, &image, 400, 300);
    viewer.ZoomCenter(10, 10, 200);
    viewer.DoAutoScroll(scrollModeOf(sm_Left));
    viewer.PaintBox()->grab();
    EXPECT_EQ(viewer.SizeX(), 0);
}

TEST(PdfViewer, APageNestingGraphicsStatesTooDeepShowsWhatComesBeforeAndSaysSo)
{
    // A line in Walls (row 667 at 72 DPI), then the nesting with a second line inside it (row 492).
    const QString leftOut = QStringLiteral("Not drawn: the rest of the page, from where its graphics states nest "
                                           "more than 10,000 deep.\n");
    // Depths at the limit and one past it: the first must draw both lines, the second just the one
    // before the nesting. The 10,000 in the expected text is literal, so it has to follow if the
    // limit in the message changes.
    for (const std::size_t depth : { MaxGraphicsStateDepth, MaxGraphicsStateDepth + 1 }) {
        SCOPED_TRACE(depth);
        OnePagePdf pdf;
        pdf.layerNames = { "Walls" };
        pdf.content = "/OC /L1 BDC 0 G 6 w 100 100 m 300 150 l S EMC ";
        // In PDF, q saves the graphics state and Q restores it, so the second line ends up exactly
        // depth levels deep.
        for (std::size_t i = 0; i < depth; ++i)
            pdf.content += "q ";
        pdf.content += "/OC /L1 BDC 0 G 6 w 100 300 m 500 300 l S EMC ";
        for (std::size_t i = 0; i < depth; ++i)
            pdf.content += "Q ";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nested.pdf"));
        writeBytes(path, pdf.build());
        TKroPDFLibrary library;
        TKroVectorImage image;
        image.SetQuickPDF(&library);
        image.SetUsingPDFLibrary(true);
        ASSERT_TRUE(image.LoadPDFFile(path, 1, -1));
        image.UpdateDPI(72, 72);
        image.SetPage(1);
        // Nesting too deep is not a load error: the page is kept and the omission is told in
        // DrawingInfo.
        ASSERT_FALSE(image.QuickPDFError()) << image.ErrorMsg().toStdString();
        RecordingViewer viewer;
        showFitted(viewer, &image, 800, 600);

        const bool whole = depth <= MaxGraphicsStateDepth;
        EXPECT_LT(qGray(image.Bitmap().pixel(200, 667)), 100);
        EXPECT_EQ(qGray(image.Bitmap().pixel(300, 492)) < 100, whole);
        EXPECT_EQ(image.GetPageEntityCount(0), whole ? 2 : 1);
        const QString info = viewer.DrawingInfo();
        EXPECT_EQ(info.endsWith(QLatin1Char('\n') + leftOut), !whole) << info.toStdString();
    }
}
