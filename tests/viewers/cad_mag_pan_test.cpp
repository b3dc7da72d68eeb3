/*
 * Tests the pan and magnifier windows that belong to a CAD viewer, mostly through the Viewer
 * fixture, which shows a viewer with a drawing and hides its windows again at the end. A typical
 * test makes a window visible, calls settle so that pending events are handled, and only then
 * reaches for the form through pan() or mag(). A few tests use the forms or their wrappers alone,
 * to check behaviour that needs no viewer.
 */
#include "foundation/screen_info.h"
#include "platform/cad/cad_loader.h"
#include "tests/test_support.h"
#include "viewers/adv_dxf_viewer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace zorvex;

namespace {

// Handling one event can post others, hence several rounds. It does not wait for timers that are
// still running; tests that depend on one use QTest::qWait or qWaitFor.
void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

// The DXF file is parsed once, on the first call. Each caller gets its own CadDocument copied from
// that one, so a test does not work on the object kept here.
std::shared_ptr<cad::CadDocument> flange()
{
    static const auto doc
        = std::make_shared<cad::CadDocument>(cad::loadCadFile(test::corpusPath("dxf/qcad_flange_ac2013.dxf")));
    return std::make_shared<cad::CadDocument>(*doc);
}

struct Viewer {
    // Declared before the viewer, so it is destroyed after it: the directory of the INI file
    // outlives the viewer that was given its path.
    QTemporaryDir dir;
    TKroAdvDXFViewer v;
    explicit Viewer(bool load = true)
    {
        // The INI name and caption are set before Initialize and before any sub-window is shown.
        v.SetININame(dir.filePath("zorvex.ini"));
        v.SetSubWindowCaption(QStringLiteral("Zorvex"));
        v.Initialize();
        v.resize(500, 400);
        v.show();
        if (load) {
            v.SetFileNamePaged(QStringLiteral("flange.dxf"), 0, flange());
            v.RestoreToFullSize();
        }
        settle();
    }
    // Runs while the viewer member is still alive. AllowShowHide is set before the pan window is
    // hidden.
    ~Viewer()
    {
        v.CloseWindows();
        v.SetMagWindowVisible(false);
        v.AllowShowHide = true;
        v.SetPanWindowVisible(false);
    }
    // The tests call these two after the window has been made visible and the events have settled.
    TfrmAdvCPan* pan() { return v.KroCPan()->PanForm(); }
    TfrmAdvCMag* mag() { return v.KroCMag()->MagForm(); }
};

} // namespace

TEST(CadMagPan, CaptionsKeysAndTheSharedDrawing)
{
    Viewer s;
    s.v.SetRegistryKey(QStringLiteral("X"));
    EXPECT_EQ(s.v.KroCPan()->GetRegKey(), "X\\Pan Window");
    EXPECT_EQ(s.v.KroCMag()->GetRegKey(), "X\\Mag Window");
    EXPECT_EQ(s.v.KroCPan()->GetINISection(), "Pan Window");
    EXPECT_EQ(s.v.ViewerType(), tv_CAD);
    s.v.SetPanWindowVisible(true);
    s.v.SetMagWindowVisible(true);
    settle();
    ASSERT_NE(s.pan(), nullptr);
    ASSERT_NE(s.mag(), nullptr);
    EXPECT_EQ(s.pan()->windowTitle(), "Zorvex Pan Window");
    EXPECT_EQ(s.mag()->windowTitle(), "Zorvex Mag. Window");
    EXPECT_EQ(s.pan()->CADGraphic(), s.v.CADGraphic()) << "one document, shared";
    EXPECT_EQ(s.mag()->CADGraphic(), s.v.CADGraphic());
    EXPECT_TRUE(s.pan()->FirstShown());
    EXPECT_GT(s.mag()->MaxZoom(), 0);
    EXPECT_TRUE(s.pan()->HasScreenRect());
}

TEST(CadMagPan, SnapSquareFollowsEntitySnapOrSelection)
{
    Viewer s;
    s.v.SetMagWindowVisible(true);
    settle();
    // Either setting is enough: selection alone turns the square on, and with both off it goes
    // away.
    s.v.SetSelectEntityEnable(true);
    s.v.SetEntitySnap(false);
    EXPECT_TRUE(s.v.KroCMag()->ObjectSnap());
    EXPECT_TRUE(s.mag()->ObjectSnap());
    const QPoint c = s.mag()->MarkerCentre();
    // A QRect made from two corners includes both, so 8 pixels either side of the centre give a
    // square 17 pixels wide.
    EXPECT_EQ(s.mag()->MarkerSquare(), QRect(QPoint(c.x() - 8, c.y() - 8), QPoint(c.x() + 8, c.y() + 8)));
    s.v.SetSelectEntityEnable(false);
    EXPECT_FALSE(s.mag()->ObjectSnap());
}

TEST(CadMagPan, CloseWindowsTellsNobodyButTheUsersCloseDoes)
{
    Viewer s;
    int closed = 0;
    QObject::connect(&s.v, &TKroAdvDXFViewer::subWindowClosedByUser, [&] { ++closed; });
    s.v.SetPanWindowVisible(true);
    s.v.SetMagWindowVisible(true);
    settle();
    s.v.CloseWindows();
    settle();
    EXPECT_EQ(closed, 0);
    s.v.SetMagWindowVisible(false);
    s.v.SetMagWindowVisible(true);
    settle();
    // Closes the dialog as a user would. The final count of 1 also shows that the hiding and
    // showing just before were not reported.
    s.mag()->reject();
    settle();
    EXPECT_EQ(closed, 1);
}

TEST(CadMagPan, AReleaseRecentresTheMagnifier)
{
    Viewer s;
    s.v.SetMagWindowVisible(true);
    settle();
    TKroCustomNav* nav = s.v.KroImage()->Navigator();
    // A third of the way in, well off the middle, so that a magnifier left where it was would not
    // pass.
    const QPoint at(nav->width() / 3, nav->height() / 3);
    // Read before the click, while the view is still the one the click lands on.
    const TKroRealPoint p = s.v.PointScreenToDrawing(at);
    QTest::mouseClick(nav, Qt::LeftButton, {}, at);
    settle();
    const QPoint onMag = s.mag()->PaintBox1->IntGetPoint(TFPoint { p.X, p.Y, 0 });
    const QPoint centre = s.mag()->MarkerCentre();
    EXPECT_LE(std::abs(onMag.x() - centre.x()), 1);
    EXPECT_LE(std::abs(onMag.y() - centre.y()), 1);
}

TEST(CadMagPan, TrackBarScale)
{
    TfrmAdvCPan form;
    form.SetZoom(5);
    EXPECT_EQ(form.TrackBarPosition(), 1) << "no fit scale yet";
    struct Case {
        double in;
        int out;
    };
    // The position is held between 1 and 100, and halves round to the even number: 2.5 gives 2,
    // 3.5 gives 4.
    for (const Case& c : { Case { 150, 100 }, Case { -3, 1 }, Case { 2.5, 2 }, Case { 3.5, 4 } }) {
        form.SetTrackBarPosition(c.in);
        EXPECT_EQ(form.TrackBarPosition(), c.out) << c.in;
    }
    form.SetInitialScale(2);
    form.SetZoom(20);
    EXPECT_EQ(form.TrackBarPosition(), 100);
    // The bar stands at its upper end, yet the zoom itself is kept as given.
    EXPECT_DOUBLE_EQ(form.Zoom(), 20);
}

TEST(CadMagPan, PanningOnReleaseUnlessContinuous)
{
    for (const bool continuous : { false, true }) {
        Viewer s;
        s.v.SetPanContDisplay(continuous);
        s.v.SetPanWindowVisible(true);
        settle();
        std::vector<TFPoint> pans;
        // Takes the place of the handler in use until now, so pans are only recorded here and the
        // viewer does not move in answer. That is why the rectangle is back at its start after the
        // release.
        s.v.KroCPan()->OnPan = [&](const TFPoint& p, QObject*) { pans.push_back(p); };
        TfrmAdvCPan* f = s.pan();
        ASSERT_TRUE(f->HasScreenRect());
        const QRect start = f->ScreenRect();
        const QPoint c = start.center();
        f->PanMouseDown(Qt::LeftButton, c.x() + 3, c.y());
        f->PanMouseMove(c.x() + 6, c.y() + 2);
        f->PanMouseMove(c.x() + 9, c.y() + 4);
        if (!continuous) {
            EXPECT_TRUE(pans.empty());
            EXPECT_NE(f->ScreenRect(), start) << "the rectangle follows the mouse";
        }
        f->PanMouseUp(Qt::LeftButton, c.x() + 12, c.y() + 6);
        if (!continuous) {
            EXPECT_EQ(pans.size(), 1u);
            EXPECT_EQ(f->ScreenRect(), start) << "back until the viewer moves it";
        } else {
            // The moves report as well, not just the release.
            EXPECT_GT(pans.size(), 1u);
        }
    }
}

TEST(CadMagPan, PanViewFollowsTheDrawingsProportionsASecondAfterResizing)
{
    Viewer s;
    s.v.SetPanWindowVisible(true);
    settle();
    TfrmAdvCPan* f = s.pan();
    // The height is a divisor further down.
    ASSERT_GT(f->DrawingHeight(), 0);
    bool held = true;
    // Answers for the mouse button, so the test does not depend on the real one.
    f->LeftButtonHeld = [&] { return held; };
    f->resize(300, 300);
    settle();
    // Longer than the second after which the window fits itself, so a fit that ignored the button
    // would have happened by now.
    QTest::qWait(1300);
    EXPECT_EQ(f->width(), 300) << "not while the button is held";
    held = false;
    // Fitted when the window's second after its last resize has passed, however late that is.
    const double ratio = f->DrawingWidth() / f->DrawingHeight();
    // With a ratio of 2, a box 300 wide passes at heights from 149 to 151. The 30 seconds are only
    // a limit: the wait ends as soon as the proportions hold.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(f->PaintBox1->width() - f->PaintBox1->height() * ratio) <= 2; }, 30000))
        << f->PaintBox1->width() << " × " << f->PaintBox1->height() << " for " << ratio;
}

TEST(CadMagPan, MissingEventsAndStoredRectangles)
{
    TKroAdvCPan pan;
    try {
        pan.ShowWindow();
        FAIL() << "no events wired";
    } catch (const eMagPanEventMissing& e) {
        EXPECT_EQ(e.message(), "OnPan not assigned");
    }
    pan.OnPan = [](const TFPoint&, QObject*) {};
    // OnPan alone is not enough: another event is still unassigned, and the refusal comes before a
    // window exists.
    EXPECT_THROW(pan.ShowWindow(), eMagPanEventMissing);
    EXPECT_EQ(pan.PanWindow(), nullptr);

    TKroAdvCMag mag;
    mag.PanTo(1, 2); // no form: nothing
    // Without a form the area is a single pixel, not an empty rectangle.
    EXPECT_EQ(mag.DrawArea(), QRect(0, 0, 1, 1));
    TfrmAdvCMag form;
    form.PanTo(1, 2);
    EXPECT_TRUE(form.PanInhibit());
}

TEST(CadMagPan, MagnifierVisibleAgainDoesNothingAndZoomIsKept)
{
    Viewer s;
    s.v.KroCMag()->SetInitialScale(123);
    s.v.SetMagWindowVisible(false);
    EXPECT_EQ(s.v.KroCMag()->InitialScale(), 123);
    s.v.SetMagWindowVisible(true);
    settle();
    s.mag()->TrackBar1->setValue(37);
    s.v.SetMagWindowVisible(false);
    // Opened after the magnifier was hidden, by which time its zoom has to be in the file.
    QFile ini(s.dir.filePath("zorvex.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains("[Mag Window]"));
    EXPECT_TRUE(text.contains("Magnifier Zoom=37"));
}

TEST(CadMagPan, ZoomProjectRectanglesAreNormalised)
{
    Viewer s;
    const TKroRealPoint origin { 10, 60 };
    const TKroRealPoint size { 40, 30 };
    // The origin is the upper left corner with Y up, and the size runs right and down: (10, 60)
    // with 40 × 30 ends at (50, 30). The flipped call below starts at (50, 30), and its negative
    // size leads back to (10, 60).
    const QRect two = s.v.ZoomProjectRect(origin, size, 0);
    const QRect four = s.v.ZoomProjectRect(origin, size, 1);
    EXPECT_EQ(two, four);
    EXPECT_GT(two.width(), 0);
    EXPECT_GT(two.height(), 0);
    EXPECT_EQ(two.topLeft(), s.v.PointDrawingToScreen(TKroRealPoint { 10, 60 }));
    // Corners given the other way round still make a rectangle the right way up.
    const QRect flipped = s.v.ZoomProjectRect(TKroRealPoint { 50, 30 }, TKroRealPoint { -40, -30 }, 1);
    EXPECT_EQ(flipped, four);
}

TEST(CadMagPan, DwfLayoutByPageInBothWindows)
{
    auto doc = std::make_shared<cad::CadDocument>();
    doc->ensureLayer(QStringLiteral("0"));
    for (const char* name : { "*Model_Space", "*Paper_Space" }) {
        cad::CadBlock block;
        block.name = QLatin1String(name);
        cad::CadEntity e;
        e.kind = cad::CadEntityKind::Line;
        e.points = { { 0, 0, 0 }, { 10, 5, 0 } };
        block.entities.push_back(e);
        doc->blocks.push_back(block);
    }
    doc->layouts.push_back(cad::CadLayout { QStringLiteral("Model"), 0, 0 });
    doc->layouts.push_back(cad::CadLayout { QStringLiteral("Sheet"), 1, 1 });
    // Starts on the other layout, so that the 1 expected at the end can only come from the page
    // given to the viewer.
    doc->currentLayout = 0;
    // No flange: this test loads the document it has just built.
    Viewer s(false);
    s.v.SetFileNamePaged(QStringLiteral("plan.dwf"), 1, doc);
    s.v.SetPanWindowVisible(true);
    s.v.SetMagWindowVisible(true);
    settle();
    EXPECT_EQ(s.pan()->FileName, "plan.dwf");
    EXPECT_EQ(s.pan()->Page, 1);
    EXPECT_EQ(s.mag()->Page, 1);
    EXPECT_EQ(s.pan()->CADGraphic()->currentLayout, 1);
}
