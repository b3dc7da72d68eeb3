/*
 * Tests the magnifier and pan windows at three levels: the bare forms, the component that owns a
 * pan form, and a viewer that opens both. The form tests set a view size and a drawing rectangle
 * and then check the geometry worked out from them. The viewer tests follow the traffic both ways,
 * from the view to its windows and from a drag, a zoom or a close back to the viewer. Closing is
 * reported by a posted event, so events have to be processed before it is counted.
 */
#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "tests/test_support.h"
#include "tests/viewers/viewer_fixtures.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// Counts the closed messages posted to it.
class MessageCatcher : public QObject {
public:
    int closed = 0;
    bool event(QEvent* e) override
    {
        // The event type comes from a function call, so it is compared here rather than used as a
        // case label. Other events go on to QObject.
        if (e->type() == MagPanClosedEventType()) {
            ++closed;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(Magnifier, CentresOnThePointAndMovesTheCrossHairAtEdges)
{
    TfrmAdvLMag form;
    form.PaintBox1->resize(300, 200);
    form.setDrawingRect(TRect { 0, 0, 2000, 1000 });
    form.SetZoom(100);
    form.PanTo(10, 10);
    EXPECT_EQ(form.SrcRect(), (TRect { 0, 0, 300, 200 }));
    // Centring on (10, 10) would start the source at (-140, -90). It is held at 0 instead, and the
    // cross hair takes up the difference: 150 - 140 = 10 and 100 - 90 = 10.
    EXPECT_EQ(form.CursorOffsetX(), -140);
    EXPECT_EQ(form.CursorOffsetY(), -90);
    EXPECT_EQ(form.CrossHair(), QPoint(10, 10));
    form.PanTo(1990, 500);
    // At the far edge the source can start no later than 2000 - 300 = 1700, so the cross hair sits
    // at 1990 - 1700 = 290. The y of 500 needs no shift and stays in the middle.
    EXPECT_EQ(form.SrcRect(), (TRect { 1700, 400, 2000, 600 }));
    EXPECT_EQ(form.CrossHair(), QPoint(290, 100));
    // Magnified twice: half the source.
    form.SetZoom(200);
    form.PanTo(1000, 500);
    // At 200 the 300 x 200 view covers 150 x 100 of the drawing, 75 and 50 to each side of the
    // point.
    EXPECT_EQ(form.SrcRect(), (TRect { 925, 450, 1075, 550 }));
}

TEST(Magnifier, ADrawingSmallerThanTheViewIsCentredWithMargins)
{
    TfrmAdvLMag form;
    form.PaintBox1->resize(300, 200);
    form.setDrawingRect(TRect { 0, 0, 100, 50 });
    form.SetZoom(100);
    form.PanTo(50, 25);
    EXPECT_EQ(form.SrcRect(), (TRect { 0, 0, 100, 50 }));
    // The margins are (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75. The cross hair adds them to
    // the point: 100 + 50 and 75 + 25.
    EXPECT_EQ(form.DestRect(), (TRect { 100, 75, 200, 125 }));
    EXPECT_EQ(form.CrossHair(), QPoint(150, 100));
}

TEST(Magnifier, RestoresItsZoomAtLeastTen)
{
    test::ScopedDataHome home;
    QTemporaryDir dir;
    const QString ini = dir.filePath("viewer.ini");
    {
        IniFile file(ini);
        file.writeInteger("Mag Window", "Magnifier", 5);
        // The value has to be on disk before the form restores from the same path through its own
        // reader.
        file.updateFile();
    }
    TfrmAdvLMag form;
    // File and section are set before Restore, which needs both to find the stored 5. That is
    // below the least zoom and comes back as 10.
    form.SetINIFile(ini);
    form.SetINISection("Mag Window");
    form.PosSaver->Restore();
    EXPECT_EQ(form.Zoom(), 10);
}

TEST(PanWindow, DraggedRectangleKeepsItsSizeInsideThePicture)
{
    TfrmAdvLPan form;
    form.setDrawingRect(TRect { 0, 0, 2000, 1000 });
    form.PaintBox1->resize(200, 100);
    form.setPanRectZoom(TRect { 0, 0, 400, 200 }, 50);
    // Window scale 100 / 1000.
    ASSERT_EQ(form.WindowRect(), (TRect { 0, 0, 40, 20 }));
    std::vector<QPoint> pans;
    form.OnPan = [&](QPoint p, TSender) { pans.push_back(p); };
    form.MoveRectTo(195, 50);
    // Centred on 195 the 40 px rectangle would run from 175 to 215. It is pushed back to end at
    // the last pixel, 199, and keeps its width, so it starts at 159.
    EXPECT_EQ(form.WindowRect(), (TRect { 159, 40, 199, 60 }));
    ASSERT_EQ(pans.size(), 1u);
    // The reported point is the middle of the rectangle after it was pushed back, not the mouse
    // position: (159 + 199) / 2 = 179, which is 1790 in the drawing.
    EXPECT_EQ(pans[0], QPoint(1790, 500));
}

TEST(PanWindow, KeepsTheDrawingsAspect)
{
    TfrmAdvLPan form;
    form.show();
    form.setDrawingRect(TRect { 0, 0, 2000, 1000 });
    const double ratio = double(form.PaintBox1->width()) / form.PaintBox1->height();
    // The sides are whole pixels, so the ratio can miss 2 by a little.
    EXPECT_NEAR(ratio, 2.0, 0.05);
}

TEST(PanWindow, TrackBarReportsUserZoomsOnly)
{
    test::ScopedDataHome home;
    TKroAdvLPan pan;
    std::vector<int> zooms;
    // All three events are assigned before the window is shown, because showing it without them
    // throws.
    pan.SetOnPaintDrawing([](QPainter&, const TRect&, const TRect&, TSender) {});
    pan.SetOnPan([](QPoint, TSender) {});
    pan.SetOnZoom([&](int z, TSender) { zooms.push_back(z); });
    pan.SetDrawingRect(TRect { 0, 0, 1000, 1000 });
    pan.SetVisible(true);
    ASSERT_TRUE(pan.PanForm());
    // A zoom set by the program must not come back through OnZoom, or the view and its pan window
    // would answer each other.
    pan.SetPanRectZoom(TRect { 0, 0, 100, 100 }, 120);
    EXPECT_TRUE(zooms.empty());
    // Setting the slider's value directly stands in for the user moving it, so this one is
    // reported.
    pan.PanForm()->TrackBar1->setValue(150);
    ASSERT_EQ(zooms, std::vector<int> { 150 });
}

TEST(PanWindow, ShowingWithoutEventsIsRefused)
{
    TKroAdvLPan pan;
    try {
        pan.SetVisible(true);
        FAIL();
    } catch (const eKroMissingEvent& e) {
        EXPECT_EQ(QString(e.what()), QStringLiteral("OnPaintDrawing not assigned"));
    }
    pan.SetOnPaintDrawing([](QPainter&, const TRect&, const TRect&, TSender) {});
    // One event is not enough: with painting assigned, the missing pan and zoom events still stop
    // the showing, and the window stays hidden.
    EXPECT_THROW(pan.SetVisible(true), eKroMissingEvent);
    EXPECT_FALSE(pan.Visible());
}

TEST(MagPanViewer, TitleBarClosePostsTheMessageAndVisibleFalseDoesNot)
{
    test::ScopedDataHome home;
    auto image = whiteImage(1000, 800);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 400);
    MessageCatcher catcher;
    viewer.SetMagPanMessageHandle(&catcher);
    viewer.SetMagWindowVisible(true);
    EXPECT_TRUE(viewer.MagWindowVisible());
    viewer.SetMagWindowVisible(false);
    // A posted message arrives only when events are processed, so the zero below means something
    // only after this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.closed, 0);
    EXPECT_FALSE(viewer.MagWindowVisible());
    viewer.SetMagWindowVisible(true);
    // Closes the form itself, as its title bar button does, rather than going through the viewer's
    // property.
    viewer.MagWindow()->PanWindow()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.closed, 1);
    EXPECT_EQ(WM_MAGPAN_CLOSED, 1056);
    viewer.SetPanWindowVisible(true);
    // Closing by the program posts nothing, so the count stays at the one close made on the form.
    viewer.CloseWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.closed, 1);
    EXPECT_FALSE(viewer.PanWindowVisible());
    EXPECT_FALSE(viewer.MagWindowVisible());
}

TEST(MagPanViewer, CaptionsSizesAndRefusals)
{
    test::ScopedDataHome home;
    auto image = whiteImage(1000, 800);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 400);
    // There is no pan window and no kept size yet, which reads as -1.
    EXPECT_EQ(viewer.PanWindowHeight(), -1);
    viewer.SetSubWindowCaption("Plan A");
    viewer.SetPanWindowVisible(true);
    ASSERT_TRUE(viewer.PanWindowVisible());
    EXPECT_EQ(viewer.PanWindow()->PanWindow()->windowTitle(), QStringLiteral("Plan A Pan Window"));
    EXPECT_GT(viewer.PanWindowHeight(), 0);
    try {
        viewer.SetMagWindowZoom(2);
        FAIL();
    } catch (const eVectorViewerException& e) {
        EXPECT_EQ(QString(e.what()), QStringLiteral("Function not yet imlimented"));
    }
    try {
        (void)viewer.MagWindowZoom();
        // Reached only if the getter returned. Its text differs from the setter's, so each is
        // compared with its own.
        FAIL();
    } catch (const eVectorViewerException& e) {
        EXPECT_EQ(QString(e.what()), QStringLiteral("Function not yet implimented"));
    }
    viewer.AllowShowHide = false;
    // With AllowShowHide off this call leaves the pan window open, yet the magnifier can still be
    // shown and hidden through its own property.
    viewer.HideWindows();
    EXPECT_TRUE(viewer.PanWindowVisible());
    viewer.SetMagWindowVisible(true);
    viewer.SetMagWindowVisible(false);
    EXPECT_FALSE(viewer.MagWindowVisible());
    viewer.AllowShowHide = true;
    const int kept = viewer.PanWindowHeight();
    viewer.HideWindows();
    EXPECT_FALSE(viewer.PanWindowVisible());
    // The height read while the window was open must still be reported once it is hidden.
    EXPECT_EQ(viewer.PanWindowHeight(), kept);
}

TEST(MagPanViewer, PanWindowFollowsTheViewAndDrivesIt)
{
    test::ScopedDataHome home;
    auto image = whiteImage(2000, 1000);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 400);
    viewer.SetPanWindowVisible(true);
    TfrmAdvLPan* form = viewer.PanWindow()->PanForm();
    ASSERT_TRUE(form);
    viewer.ZoomCenter(1000, 500, 80);
    EXPECT_EQ(form->Zoom(), 80);
    EXPECT_EQ(form->PanRect(), viewer.PanRect());
    // The track bar zooms about the view's middle.
    const QPoint middle = viewer.Center();
    // Acts as a zoom by the user. The view's middle may shift by up to 2 through rounding.
    form->TrackBar1->setValue(120);
    EXPECT_NEAR(viewer.Scale(), 120, 0.1);
    EXPECT_NEAR(viewer.Center().x(), middle.x(), 2);
    // Dragging pans without the takeoffs until the release.
    int draws = 0;
    viewer.OnDraw = [&](TSender) { ++draws; };
    // The press alone already moves the view to the point under the mouse.
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    const QPoint moved = viewer.Center();
    EXPECT_NE(moved, middle);
    // Grabbing forces a paint, so a count of 0 shows that the drawing callback was skipped during
    // the drag and not merely that nothing was painted.
    viewer.PaintBox()->grab();
    EXPECT_EQ(draws, 0);
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    viewer.PaintBox()->grab();
    EXPECT_GT(draws, 0);
}

// Leaves pictures of the viewer with its magnifier and pan window over a corpus scan and a corpus
// PDF page for a person to look at.
TEST(MagPanViewer, LooksRightOverCorpusDrawings)
{
    test::ScopedDataHome home;
    for (const char* file : { "raster/pillow_pport_g4_scan_2548x3296.tif", "pdf/qcad_flange_A3.pdf" }) {
        SCOPED_TRACE(file);
        // Library, image and viewer are declared in this order so that they are destroyed in
        // reverse, each user before what it points to.
        TKroPDFLibrary library;
        TKroVectorImage image;
        image.SetQuickPDF(&library);
        const QString path = corpusPath(QString::fromLatin1(file));
        if (path.endsWith(".pdf")) {
            image.SetUsingPDFLibrary(true);
            ASSERT_TRUE(image.LoadPDFFile(path, 1, -1));
            image.UpdateDPI(-1, -1);
            image.SetPage(1);
        } else {
            ASSERT_TRUE(image.Load(path, 0, 0, 1));
            image.UpdateDrawingBitmap();
            image.SetMaxZoom(400);
        }
        RecordingViewer viewer;
        viewer.SetViewScrollBars(true);
        showFitted(viewer, &image, 900, 650);
        // Zooms to 2.5 times the fitted scale, away from the middle, so the pan window has a
        // rectangle smaller than the drawing to show.
        viewer.ZoomCenter(image.BitmapWidth() * 0.4, image.BitmapHeight() * 0.45, viewer.Scale() * 2.5);
        viewer.SetSubWindowCaption("Plan A");
        viewer.SetPanWindowVisible(true);
        viewer.SetMagWindowVisible(true);
        TfrmAdvLMag* mag = viewer.MagWindow()->MagForm();
        ASSERT_TRUE(mag);
        mag->SetZoom(150);
        viewer.UpdateMagWindow(TKroRealPoint { image.BitmapWidth() * 0.3, image.BitmapHeight() * 0.3 });
        QTest::qWait(1200); // the windows paint a second after their last resize
        const QPixmap main = viewer.grab();
        const QPixmap pan = viewer.PanWindow()->PanForm()->grab();
        const QPixmap magnifier = mag->grab();
        // The viewer goes on the left, with the pan window above the magnifier on the right and 10
        // px between them. The wider of the two sets the column's width, and the taller side sets
        // the height.
        QImage sheet(main.width() + std::max(pan.width(), magnifier.width()) + 10,
            std::max(main.height(), pan.height() + magnifier.height() + 10), QImage::Format_RGB32);
        sheet.fill(Qt::darkGray);
        QPainter painter(&sheet);
        painter.drawPixmap(0, 0, main);
        painter.drawPixmap(main.width() + 10, 0, pan);
        painter.drawPixmap(main.width() + 10, pan.height() + 10, magnifier);
        // Painting has to end before the image is saved.
        painter.end();
        const QString name = QStringLiteral("viewers/mag_pan_%1.png").arg(QFileInfo(path).completeBaseName());
        // Only the saving is checked. The look of the picture is left to whoever opens it.
        EXPECT_TRUE(sheet.save(artefactPath(name)));
        viewer.CloseWindows();
    }
}
