/*
 * Drives the CAD viewer base class through a small recording subclass and checks zooming, panning,
 * layers, layouts, snapping and entity iteration. Documents are built in memory by small helpers
 * or written as DXF text and read back through the loader, then handed to a viewer with
 * SetFileNamePaged. Mouse input goes to the navigator inside the viewer, and results are read from
 * the viewer's state, from owner callbacks and from the recorded hook calls. Repaints arrive
 * through the Qt event loop, so tests that count draws settle the viewer first, zero the counter,
 * act, and settle again.
 */
#include "foundation/screen_info.h"
#include "platform/cad/cad_loader.h"
#include "tests/test_support.h"
#include "viewers/dxf_viewer_base.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace zorvex;
using namespace zorvex::cad;

namespace {

// The concrete CAD viewer's side of the contract, recorded: its pan window, magnifier and their
// showing and hiding.
class TestCadViewer : public TKroDXFViewer_Base {
public:
    // Hook names in the order they ran. Tests compare the whole list or require it to be empty, so
    // recording a further hook here changes what they expect.
    std::vector<std::string> calls;
    // Drawing points received from mouse-ups, oldest first; index 1 is the second click of a test.
    std::vector<TKroRealPoint> mouseUps;
    // Starts true so that the first HideWindows has a visible effect. Hiding and restoring change
    // this flag without adding to calls; closing does both.
    bool windowsShown = true;

    TestCadViewer() { setViewerType(tv_CAD); }

    void UpdatePanWindow() override
    {
        calls.push_back("UpdatePanWindow");
        // Two opposite corners of the viewer, taken back to drawing units, give the rectangle the
        // owner is told is in view. Both elevations are passed as zero.
        const TKroRealPoint a = PointScreenToDrawing(QPoint(0, 0));
        const TKroRealPoint b = PointScreenToDrawing(QPoint(ViewerSize().x(), ViewerSize().y()));
        if (OnUpdatePanWindow)
            OnUpdatePanWindow(Scale(), TFRect { a.X, a.Y, 0, b.X, b.Y, 0 }, this);
    }
    void MouseUpAt(const TKroRealPoint& p) override { mouseUps.push_back(p); }
    void ChangeBuffer() override
    {
        // The base swaps its buffer first, so the owner is told of the picture as it stands
        // afterwards. The panel can be absent, hence the check before its picture rectangle is
        // read.
        TKroDXFViewer_Base::ChangeBuffer();
        calls.push_back("ChangeBuffer");
        if (OnChangePanBuffer && KroImage())
            OnChangePanBuffer(KroImage()->InitPictureRect(), this);
    }
    void Loaded() override
    {
        // The base finishes its own loading before Initialize runs; the name is recorded between
        // the two.
        TKroDXFViewer_Base::Loaded();
        calls.push_back("Loaded");
        Initialize();
    }
    void HideWindows() override
    {
        // Hiding obeys AllowShowHide, as restoring does, whereas CloseWindows below ignores it.
        // HooksOfTheConcreteViewer checks that difference.
        if (AllowShowHide)
            windowsShown = false;
    }
    void RestoreWindows() override
    {
        if (AllowShowHide)
            windowsShown = true;
    }
    void CloseWindows() override
    {
        // Closing is unconditional: it clears the flag even with AllowShowHide off.
        calls.push_back("CloseWindows");
        windowsShown = false;
    }
};

CadEntity line(double x1, double y1, double x2, double y2, int layer = 0)
{
    CadEntity e;
    e.kind = CadEntityKind::Line;
    e.layer = layer;
    e.points = { { x1, y1, 0 }, { x2, y2, 0 } };
    return e;
}

// The third number of a vertex is its bulge, which shapes the segment to the next vertex. With {
// 0, 20, 1 } and { 20, 20, 0 } the segment is a half circle of radius 10 whose middle is (10, 10).
CadEntity polyline(std::vector<CadVertex> v, bool closed, int layer = 0)
{
    CadEntity e;
    e.kind = CadEntityKind::Polyline;
    e.layer = layer;
    // The vertices are taken by value and moved, so a caller's own list is left as it was.
    e.points = std::move(v);
    e.closed = closed;
    return e;
}

// Model space holding the given entities (or a w × h rectangle from the origin), layers "0", "A"
// and "B", and a sheet layout with one line.
std::shared_ptr<CadDocument> drawing(std::vector<CadEntity> entities)
{
    // Block order matters to the tests: model space becomes block 0 and the sheet block 1, so the
    // first block a test appends is number 2, the value its inserts then carry.
    auto doc = std::make_shared<CadDocument>();
    // Creation order fixes the indices the tests use: "0" is layer 0, "A" is layer 1 and "B" is
    // layer 2.
    for (const char* name : { "0", "A", "B" })
        doc->ensureLayer(QLatin1String(name));
    CadBlock model;
    model.name = QStringLiteral("*Model_Space");
    model.entities = std::move(entities);
    doc->blocks.push_back(model);
    CadBlock sheet;
    sheet.name = QStringLiteral("*Paper_Space");
    sheet.entities.push_back(line(0, 0, 10, 0));
    doc->blocks.push_back(sheet);
    doc->layouts.push_back(CadLayout { QStringLiteral("Model"), 0, 0 });
    doc->layouts.push_back(CadLayout { QStringLiteral("Layout1"), 1, 1 });
    // Model space is the layout shown first, so a test that wants the sheet must call ChangeLayout
    // with layout 1.
    doc->currentLayout = 0;
    return doc;
}

std::shared_ptr<CadDocument> rectangle(double w, double h)
{
    // The closed flag supplies the fourth side, so the first corner is not repeated. The whole
    // rectangle is one entity, which the entity counts rely on.
    return drawing({ polyline({ { 0, 0, 0 }, { w, 0, 0 }, { w, h, 0 }, { 0, h, 0 } }, true) });
}

// A DXF of three layers and twelve entities within (0, 0)-(20, 10); a line on layer A lies at
// elevation 12.5.
QByteArray smallDxf()
{
    // DXF text is a run of line pairs, a group code and then its value. Keeping both in one list
    // means every add must push exactly two strings, or all later pairs shift.
    QStringList pairs;
    auto add = [&](int code, const QString& value) { pairs << QString::number(code) << value; };
    // Seventeen significant digits let a double survive the trip through text unchanged, so
    // coordinates can be compared tightly after loading.
    auto num = [&](int code, double v) { add(code, QString::number(v, 'g', 17)); };
    // One elevation goes to both ends, which keeps the line level and gives the entity a single
    // height to report.
    auto lineAt = [&](double x1, double y1, double x2, double y2, const char* layer, double z = 0) {
        add(0, QStringLiteral("LINE"));
        add(8, QLatin1String(layer));
        num(10, x1);
        num(20, y1);
        num(30, z);
        num(11, x2);
        num(21, y2);
        num(31, z);
    };
    add(0, QStringLiteral("SECTION"));
    add(2, QStringLiteral("TABLES"));
    add(0, QStringLiteral("TABLE"));
    add(2, QStringLiteral("LAYER"));
    // The colour numbers are indices into the standard palette; index 1 on layer A is what
    // LayersByIndex later expects as clRed.
    for (const auto& [name, colour] : { std::pair { "0", 7 }, { "A", 1 }, { "B", 5 } }) {
        add(0, QStringLiteral("LAYER"));
        add(2, QLatin1String(name));
        add(70, QStringLiteral("0"));
        add(62, QString::number(colour));
        add(6, QStringLiteral("CONTINUOUS"));
    }
    add(0, QStringLiteral("ENDTAB"));
    add(0, QStringLiteral("ENDSEC"));
    add(0, QStringLiteral("SECTION"));
    add(2, QStringLiteral("ENTITIES"));
    // Seven lines, two polylines, a circle, an arc and a point make twelve entities. Layer 0 holds
    // five of them, A four and B three; the info text and the iteration test depend on these
    // numbers, so an added entity changes both.
    lineAt(0, 0, 20, 0, "0");
    lineAt(20, 0, 20, 10, "0");
    lineAt(20, 10, 0, 10, "0");
    lineAt(0, 10, 0, 0, "0");
    lineAt(2, 2, 8, 2, "A", 12.5);
    lineAt(2, 4, 8, 4, "A");
    lineAt(12, 1, 19, 1, "B");
    add(0, QStringLiteral("LWPOLYLINE"));
    add(8, QStringLiteral("B"));
    add(90, QStringLiteral("4"));
    // Flag 1 closes the polyline, so its four vertices make four sides.
    add(70, QStringLiteral("1"));
    // Group 38 is the elevation of the whole polyline, read back by the snap test as "PolyLine
    // Entity - 3.00".
    num(38, 3);
    for (const auto& [x, y] : { std::pair { 10.0, 2.0 }, { 18.0, 2.0 }, { 18.0, 8.0 }, { 10.0, 8.0 } }) {
        num(10, x);
        num(20, y);
    }
    add(0, QStringLiteral("LWPOLYLINE"));
    add(8, QStringLiteral("B"));
    add(90, QStringLiteral("2"));
    add(70, QStringLiteral("0"));
    num(10, 2);
    num(20, 7);
    // A bulge of 1 on the first vertex turns the segment from (2, 7) to (6, 7) into a half circle
    // of radius 2. It runs counter-clockwise through (4, 5), so it stays inside the drawing's
    // extents.
    num(42, 1);
    num(10, 6);
    num(20, 7);
    add(0, QStringLiteral("CIRCLE"));
    add(8, QStringLiteral("A"));
    num(10, 15);
    num(20, 5);
    num(30, 0);
    num(40, 1);
    add(0, QStringLiteral("ARC"));
    add(8, QStringLiteral("A"));
    num(10, 5);
    num(20, 8);
    num(30, 0);
    num(40, 1);
    // The upper half of a circle of radius 1 about (5, 8) peaks at y = 9, below the frame's top
    // edge at 10, so the extents remain 20 by 10.
    num(50, 0);
    num(51, 180);
    add(0, QStringLiteral("POINT"));
    add(8, QStringLiteral("0"));
    num(10, 1);
    num(20, 1);
    num(30, 0);
    add(0, QStringLiteral("ENDSEC"));
    add(0, QStringLiteral("EOF"));
    // Codes and values each need a line of their own, and the last value must be ended like the
    // others, hence the extra newline.
    return (pairs.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The caller owns the directory, and the file goes with it when the directory object is destroyed.
// Each call writes the same name, so a second call in one directory replaces the first file.
std::shared_ptr<CadDocument> loadSmallDxf(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("x.dxf"));
    test::writeFile(path, smallDxf());
    return std::make_shared<CadDocument>(loadCadFile(path));
}

void settleViewer()
{
    // Handling one event can post another, such as a repaint asked for during a resize, so one
    // pass may leave work behind. Draw counts are read after this has run.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A shown viewer of 400 × 300 with the drawing's first view.
struct Shown {
    TestCadViewer v;
    // Both counters already include the building of the first view, so a test sets them to zero
    // before the action it measures.
    int draws = 0;
    int statusChanges = 0;
    // The callbacks are attached before the drawing is given, and they capture this, so a Shown
    // has to stay where it was built. The view is restored to full size and settled last, which
    // gives each test the same starting point.
    explicit Shown(std::shared_ptr<CadDocument> doc, const QString& name = QStringLiteral("plan.dxf"))
    {
        v.resize(400, 300);
        v.show();
        v.OnDraw = [this](TSender) { ++draws; };
        v.OnStatusChange = [this](TSender) { ++statusChanges; };
        v.SetFileNamePaged(name, 0, std::move(doc));
        v.RestoreToFullSize();
        settleViewer();
    }
    // Mouse events are sent to this inner widget rather than to the viewer. It needs a panel, so
    // it cannot be used after SetKroImage(nullptr).
    TKroCustomNav* nav() { return v.KroImage()->Navigator(); }
    // The way from drawing to screen, rounded to whole pixels. Tests use it to place the mouse
    // near a known point without working out the scale.
    QPoint screenOf(double x, double y) { return v.GetPoint(TFPoint { x, y, 0 }); }
};

// The screen override is global, so it is tied to a scope: the destructor removes it even when an
// assertion leaves the test early.
class ScreenAt96 {
public:
    explicit ScreenAt96(int ppi = 96) { ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, ppi }); }
    ~ScreenAt96() { ScreenInfo::setOverride(std::nullopt); }
};

// The default locale is shared by the whole process. On leaving the scope it becomes the C locale,
// whatever it was before the guard.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// ----- the CAD viewer base: view, mouse and pan window ----------------------------------------

TEST(CadViewer, DrawingSizeIsCapped)
{
    // The width of 200000 exceeds the limit and comes back as 131071, which is 2^17 - 1, while the
    // height of 50.4 is within it and comes back as 50.
    TestCadViewer v;
    v.resize(400, 300);
    v.SetFileNamePaged(QStringLiteral("wide.dxf"), 0, rectangle(200000, 50.4));
    EXPECT_EQ(v.SizeX(), 131071);
    EXPECT_EQ(v.SizeY(), 50);
    v.SetKroImage(nullptr);
    // Without a panel every answer is a harmless default.
    EXPECT_EQ(v.SizeX(), 0);
    EXPECT_EQ(v.Scale(), 1);
    EXPECT_EQ(v.Pages(), 1);
    EXPECT_EQ(v.PageNo(), 0);
    EXPECT_TRUE(v.ViewScrollBars());
    EXPECT_TRUE(v.ShowTakeoffWhilePanning());
    // Without a panel the point passes through unscaled, and halves round to the even neighbour:
    // 2.5 gives 2 and 3.5 gives 4. Rounding halves upwards would give 3 for the first.
    EXPECT_EQ(v.PointDrawingToScreen(TKroRealPoint { 2.5, 3.5 }), QPoint(2, 4));
    EXPECT_EQ(v.ZoomOrigin(), QPoint(0, 0));
}

TEST(CadViewer, ZoomCursorClicksZoomAboutTheClick)
{
    Shown s(rectangle(1000, 500));
    // The first argument is the tool used with no modifier key and the third the one used with
    // Ctrl. In these tests 0 is the takeoff cursor, 1 zooms and 3 pans.
    s.v.setAllTools(1, 0, 0, 0);
    const double scale = s.v.Scale();
    // The drawing point under the mouse is noted first, because zooming about the click means that
    // this point stays under the same pixel.
    const TKroRealPoint before = s.v.PointScreenToDrawing(QPoint(100, 80));
    // The right button zooms out by a factor of 1.2, and the left click below zooms in by the same
    // factor, so the pair returns to the starting scale.
    QTest::mouseClick(s.nav(), Qt::RightButton, Qt::NoModifier, QPoint(100, 80));
    EXPECT_DOUBLE_EQ(s.v.Scale(), scale / 1.2);
    const TKroRealPoint after = s.v.PointScreenToDrawing(QPoint(100, 80));
    EXPECT_NEAR(after.X, before.X, 1e-9);
    EXPECT_NEAR(after.Y, before.Y, 1e-9);
    QTest::mouseClick(s.nav(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 80));
    EXPECT_DOUBLE_EQ(s.v.Scale(), scale);
    // Every mouse-up hands the drawing point under it to the magnifier.
    ASSERT_EQ(s.v.mouseUps.size(), 2u);
    EXPECT_NEAR(s.v.mouseUps[1].X, before.X, 1e-9);
}

TEST(CadViewer, PanClickWithoutMovingOnlyRepaints)
{
    Shown s(rectangle(1000, 500));
    // At four times the first view the picture is larger than the viewer, which leaves a pan room
    // to move.
    s.v.ZoomAt(200, 150, s.v.Scale() * 4);
    s.v.setAllTools(3, 0, 0, 0);
    settleViewer();
    const QRect view = s.v.PictureRect();
    const double scale = s.v.Scale();
    // Zeroed after settling, so that repaints and status changes caused by the zoom and the tool
    // change are not counted against the click.
    s.draws = 0;
    s.statusChanges = 0;
    QTest::mouseClick(s.nav(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    settleViewer();
    EXPECT_EQ(s.v.PictureRect(), view);
    EXPECT_EQ(s.v.Scale(), scale);
    EXPECT_EQ(s.statusChanges, 0);
    EXPECT_GE(s.draws, 1);
    // PanX is back at -1 once the button is up, which shows that no pan is left under way.
    EXPECT_EQ(s.v.PanX, -1);

    // A drag moves the picture with the mouse.
    QTest::mousePress(s.nav(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseMove(s.nav(), QPoint(170, 140));
    // The release lies 20 pixels beyond the last move, so its own position has to count: from
    // (200, 150) to (150, 140) the picture shifts by (-50, -10).
    QTest::mouseRelease(s.nav(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 140));
    EXPECT_EQ(s.v.PictureRect().topLeft(), view.topLeft() + QPoint(-50, -10));
    EXPECT_GT(s.statusChanges, 0);
}

TEST(CadViewer, MiddleButtonActsAsCtrl)
{
    Shown s(rectangle(1000, 500));
    s.v.ZoomAt(200, 150, s.v.Scale() * 4);
    int ownerDowns = 0;
    s.v.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int, TSender) { ++ownerDowns; };
    // Pan is set in the Ctrl place alone, so the hand cursor and the movement below can come only
    // from the middle button standing in for Ctrl.
    s.v.setAllTools(0, 0, 3, 0);
    const QRect view = s.v.PictureRect();
    QTest::mousePress(s.nav(), Qt::MiddleButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_TRUE(s.v.MiddleDown());
    EXPECT_EQ(s.nav()->CursorNumber(), crKroHand);
    QTest::mouseRelease(s.nav(), Qt::MiddleButton, Qt::NoModifier, QPoint(180, 150));
    // The mouse goes from x = 200 to x = 180, so the picture follows by 20 pixels to the left.
    EXPECT_EQ(s.v.PictureRect().topLeft(), view.topLeft() + QPoint(-20, 0));
    EXPECT_FALSE(s.v.MiddleDown());
    EXPECT_EQ(s.nav()->CursorNumber(), 0);
    // A press used by the viewer's own tool is not passed on to the owner.
    EXPECT_EQ(ownerDowns, 0);

    // With a zoom tool under Ctrl the middle button zooms nothing, and lets go of the tool.
    s.v.setAllTools(0, 0, 1, 0);
    const double scale = s.v.Scale();
    QTest::mouseClick(s.nav(), Qt::MiddleButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(s.v.Scale(), scale);
    EXPECT_FALSE(s.v.MiddleDown());
    EXPECT_EQ(s.nav()->CursorNumber(), 0);
    // The takeoff cursor passes the mouse to the owner.
    QTest::mouseClick(s.nav(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The counter is never reset in this test, so a value of 1 also proves that neither
    // middle-button press reached the owner.
    EXPECT_EQ(ownerDowns, 1);
}

TEST(CadViewer, ZoomAtShowsTheFirstViewCentredOnThePoint)
{
    Shown s(rectangle(1000, 500));
    const double first = s.v.Scale();
    EXPECT_EQ(s.v.MinZoom(), first);
    // The first view's zoom stays with the viewer; the wheel keeps no floor of it.
    EXPECT_EQ(s.nav()->MinZoom, 0);
    // Leaves the first view, so the next call has a scale to bring back.
    s.v.ZoomAt(10, 10, first * 3);
    // A scale of -1 stands for the first view's scale. The point is then where the picture's
    // centre goes, not a point held fixed as in a zoom by a click.
    s.v.ZoomAt(150, 120, -1);
    EXPECT_DOUBLE_EQ(s.v.Scale(), first);
    EXPECT_EQ(s.v.PictureRectCenter(), QPoint(150, 120));

    // A saved origin and scale bring the same view back.
    s.v.ZoomAt(230, 170, first * 2.5);
    // The origin must be read together with the scale, while the view still stands;
    // RestoreToFullSize below discards both.
    const QPoint origin = s.v.ZoomOrigin();
    const double scale = s.v.Scale();
    const QRect view = s.v.PictureRect();
    s.v.RestoreToFullSize();
    s.v.ZoomAt(origin.x(), origin.y(), scale);
    EXPECT_DOUBLE_EQ(s.v.Scale(), scale);
    // The same within the pixel the picture's edges round to.
    EXPECT_NEAR(s.v.PictureRect().left(), view.left(), 1);
    EXPECT_NEAR(s.v.PictureRect().top(), view.top(), 1);
}

TEST(CadViewer, ScreenZoomsAreRefusedAndNoOwnerPathReachesThem)
{
    Shown s(rectangle(1000, 500));
    // A plain try block is used here because the message is checked too, which EXPECT_THROW alone
    // cannot do.
    try {
        s.v.ZoomCenter(1, 2, 100);
        ADD_FAILURE() << "ZoomCenter did not raise";
    } catch (const eInvalidMethod& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Call to invalid method at TKroCustomDXFViewer.ZoomCenter"));
    }
    EXPECT_THROW(s.v.ZoomAtScreen(1, 2, 100), eInvalidMethod);
    // What owners do with a CAD drawing: mouse tools, wheel, views, scrolling, pan window.
    EXPECT_NO_THROW({
        for (TTool tool : { TTool(0), TTool(1), TTool(2), TTool(3), TTool(4), TTool(5) }) {
            // Each tool takes its turn without a modifier while the other three places keep zoom,
            // pan and a further tool, so the middle button below has the pan tool to act with.
            s.v.setAllTools(tool, 1, 3, 2);
            QTest::mouseClick(s.nav(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
            QTest::mouseClick(s.nav(), Qt::RightButton, Qt::NoModifier, QPoint(120, 90));
            QTest::mouseClick(s.nav(), Qt::MiddleButton, Qt::NoModifier, QPoint(120, 90));
        }
        s.nav()->DoMouseWheel(Qt::NoModifier, 120, QPoint(50, 50));
        s.v.ZoomAt(100, 100, 250);
        s.v.ZoomAt(100, 100, -1);
        s.v.SetScale(s.v.Scale() * 2);
        s.v.DoAutoScroll(scrollModeOf(sm_Right) | scrollModeOf(sm_Down));
        s.v.KroCPanPan(TFPoint { 500, 250, 0 }, nullptr);
        s.v.KroCPanZoom(3, nullptr);
        s.v.KroCPanResize(nullptr);
        s.v.doRotate(9000, clWhite);
        s.v.ResetDrawing();
        QString units;
        s.v.GetDrawingCoords(10, 10, units);
    });
}

TEST(CadViewer, PanWindowCentresOnAnyPointTheOriginIncluded)
{
    // The origin is the drawing's middle here.
    Shown s(drawing({ polyline({ { -500, -250, 0 }, { 500, -250, 0 }, { 500, 250, 0 }, { -500, 250, 0 } }, true) }));
    // Zooming about a point away from the middle pushes the origin off centre. The ASSERT_NE below
    // confirms it, since otherwise the pan could do nothing and still pass.
    s.v.ZoomAt(60, 60, s.v.Scale() * 4);
    const QPoint centre(s.nav()->width() / 2, s.nav()->height() / 2);
    ASSERT_NE(s.screenOf(0, 0), centre);
    // The origin is a valid target. Whether there is a point at all is told by the last argument,
    // so (0, 0) must not be taken to mean "none".
    s.v.KroCPanPan(TFPoint { 0, 0, 0 }, nullptr);
    EXPECT_EQ(s.screenOf(0, 0), centre);
    s.v.KroCPanPan(TFPoint { 100, 50, 0 }, nullptr);
    EXPECT_EQ(s.screenOf(100, 50), centre);
    // No point: nothing moves.
    s.v.KroCPanPan(TFPoint { 0, 0, 0 }, nullptr, false);
    EXPECT_EQ(s.screenOf(100, 50), centre);
    // The pan window's zoom is absolute, about the middle.
    const TKroRealPoint middle = s.v.PointScreenToDrawing(centre);
    s.v.KroCPanZoom(0.5, nullptr);
    // The pan window counts in whole factors and the viewer in percent, so 0.5 becomes 50 whatever
    // the scale was before.
    EXPECT_DOUBLE_EQ(s.v.Scale(), 50);
    EXPECT_NEAR(s.v.PointScreenToDrawing(centre).X, middle.X, 1e-6);
}

namespace {

// A rectangle from (1000, -725) to (2700, 0) whose active view, a box nine units high at (10, 4.5),
// shows none of it; the header states Header ("" none), each pair "x y".
QByteArray offViewDxf(const QStringList& Header)
{
    QStringList pairs;
    auto add = [&](int code, const QString& value) { pairs << QString::number(code) << value; };
    add(0, QStringLiteral("SECTION"));
    add(2, QStringLiteral("HEADER"));
    // The first string becomes $EXTMIN and a later one $EXTMAX, so a caller passes either none or
    // exactly two, each as x and y parted by one space.
    for (int i = 0; i < Header.size(); ++i) {
        add(9, i == 0 ? QStringLiteral("$EXTMIN") : QStringLiteral("$EXTMAX"));
        const QStringList xy = Header[i].split(u' ');
        add(10, xy.value(0));
        add(20, xy.value(1));
        add(30, QStringLiteral("0"));
    }
    add(0, QStringLiteral("ENDSEC"));
    add(0, QStringLiteral("SECTION"));
    add(2, QStringLiteral("TABLES"));
    add(0, QStringLiteral("TABLE"));
    add(2, QStringLiteral("VPORT"));
    add(0, QStringLiteral("VPORT"));
    add(2, QStringLiteral("*Active"));
    add(70, QStringLiteral("0"));
    // The view is centred at (10.43, 4.5), nine units high and 1.97 times as wide, or 17.73 units.
    // It therefore spans about 1.57 to 19.3 in x, far from the rectangle, which begins at x =
    // 1000.
    add(12, QStringLiteral("10.43"));
    add(22, QStringLiteral("4.5"));
    add(40, QStringLiteral("9"));
    add(41, QStringLiteral("1.97"));
    add(0, QStringLiteral("ENDTAB"));
    add(0, QStringLiteral("ENDSEC"));
    add(0, QStringLiteral("SECTION"));
    add(2, QStringLiteral("ENTITIES"));
    const double corners[][2] = { { 1000, 0 }, { 2700, 0 }, { 2700, -725 }, { 1000, -725 } };
    // Each side runs from corner i to corner (i + 1) % 4, so the last one goes from (1000, -725)
    // back to (1000, 0) and closes the outline.
    for (int i = 0; i < 4; ++i) {
        add(0, QStringLiteral("LINE"));
        add(8, QStringLiteral("0"));
        for (const auto& [code, v] : { std::pair { 10, corners[i][0] }, { 20, corners[i][1] },
                 { 11, corners[(i + 1) % 4][0] }, { 21, corners[(i + 1) % 4][1] } })
            add(code, QString::number(v));
    }
    add(0, QStringLiteral("ENDSEC"));
    add(0, QStringLiteral("EOF"));
    return (pairs.join(u'\n') + u'\n').toUtf8();
}

} // namespace

TEST(CadViewer, FirstViewFitsWhatIsDrawnUnlessTheHeaderVouchesForTheActiveView)
{
    QTemporaryDir dir;
    // The active view is kept when the header's extents enclose the whole rectangle. The last case
    // does so on all four sides: 995 < 1000, 2705 > 2700, -730 < -725 and 1 > 0. The unset case
    // has its minimum above its maximum, and the 2000 of the partial case falls short of 2700.
    const struct {
        const char* what;
        QStringList header;
        bool fitted;
    } cases[] = {
        { "no header extents", {}, true },
        { "header extents unset", { "1e+20 1e+20", "-1e+20 -1e+20" }, true },
        { "header extents beside the entities", { "0 0", "297 210" }, true },
        { "header extents over part of them", { "1000 -725", "2000 0" }, true },
        // Extents that hold the drawing keep the active view (here less than 5 % of it).
        { "header extents holding the entities", { "995 -730", "2705 1" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("off_view.dxf"));
        // The same file is rewritten for every case, and the loader reads it again before the next
        // case replaces it.
        test::writeFile(file, offViewDxf(c.header));
        Shown s(std::make_shared<CadDocument>(loadCadFile(file)));
        // Opposite corners of the rectangle in pixels. A QRect made from two points includes both,
        // so it is one pixel wider than their distance; the tolerances below allow for that and
        // for rounding.
        const QRect drawn = QRect(s.screenOf(1000, 0), s.screenOf(2700, -725)).normalized();
        const QRect client = s.nav()->rect();
        if (c.fitted) {
            // The rectangle is 1700 by 725 and the viewer 400 by 300, so the width sets the scale:
            // about 0.235 pixels a unit, which makes the height some 170 pixels and leaves space
            // above and below.
            EXPECT_TRUE(client.adjusted(-1, -1, 1, 1).contains(drawn)) << drawn.x() << "," << drawn.y() << " "
                                                                        << drawn.width() << "x" << drawn.height();
            // Fitted: the rectangle spans the view across its wider side.
            EXPECT_NEAR(drawn.width(), client.width(), 2);
        } else {
            EXPECT_FALSE(client.intersects(drawn));
        }
        // The first view is what Restore to Full Size brings back.
        s.v.ZoomAt(0, 0, s.v.Scale() * 40);
        s.v.RestoreToFullSize();
        EXPECT_EQ(QRect(s.screenOf(1000, 0), s.screenOf(2700, -725)).normalized(), drawn);
    }

    // The corpus bath plan leaves its extents unset beside such a view.
    Shown bath(std::make_shared<CadDocument>(
        loadCadFile(test::corpusPath(QStringLiteral("dxf/qcad_bath-plan_ac2010.dxf")))));
    // The plan is measured between the same two corners as the made drawing above, so the same
    // checks apply to it.
    const QRect drawn = QRect(bath.screenOf(1000, 0), bath.screenOf(2700, -725)).normalized();
    EXPECT_TRUE(bath.nav()->rect().adjusted(-1, -1, 1, 1).contains(drawn));
    EXPECT_NEAR(drawn.width(), bath.nav()->width(), 2);
}

TEST(CadViewer, HooksOfTheConcreteViewer)
{
    TestCadViewer v;
    v.resize(400, 300);
    // Two separate logs are kept here: events holds what the owner's callbacks received, and
    // v.calls holds which virtual hooks ran.
    std::vector<std::string> events;
    v.OnUpdatePanWindow = [&](double, const TFRect&, TSender) { events.push_back("OnUpdatePanWindow"); };
    v.OnStatusChange = [&](TSender) { events.push_back("OnStatusChange"); };
    v.Loaded();
    v.SetFileNamePaged(QStringLiteral("plan.dxf"), 0, rectangle(100, 50));
    // Nothing is reported while the drawing loads.
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnStatusChange"), 0);
    events.clear();
    v.calls.clear();
    v.SizeChange();
    // The comparison is with the whole list, so a second pan window update for one size change
    // would fail too.
    EXPECT_EQ(v.calls, std::vector<std::string> { "UpdatePanWindow" });
    // The pan window is brought up to date before the status change is reported, so an owner
    // reacting to the status finds it current.
    EXPECT_EQ(events, (std::vector<std::string> { "OnUpdatePanWindow", "OnStatusChange" }));
    v.ChangeBuffer();
    EXPECT_EQ(v.calls.back(), "ChangeBuffer");
    // Hiding and restoring follow AllowShowHide; closing does not.
    v.AllowShowHide = false;
    v.HideWindows();
    EXPECT_TRUE(v.windowsShown);
    v.AllowShowHide = true;
    v.HideWindows();
    EXPECT_FALSE(v.windowsShown);
    v.RestoreWindows();
    EXPECT_TRUE(v.windowsShown);
    v.AllowShowHide = false;
    v.CloseWindows();
    EXPECT_FALSE(v.windowsShown);
}

TEST(CadViewer, PopupMenuOnlyWithTheTakeoffCursor)
{
    Shown s(rectangle(100, 50));
    QMenu menu;
    s.v.SetViewPopupMenu(&menu);
    s.v.setAllTools(0, 0, 0, 0);
    EXPECT_EQ(s.nav()->contextMenuPolicy(), Qt::CustomContextMenu);
    s.v.setAllTools(1, 0, 0, 0);
    // With PreventContextMenu Qt delivers the right button to the widget as an ordinary mouse
    // event, which the zoom tool needs in order to zoom out.
    EXPECT_EQ(s.nav()->contextMenuPolicy(), Qt::PreventContextMenu);
}

// ----- loading, layers and layouts ----------------------------------------------------------

TEST(CadViewerLoading, SameDrawingAgainDoesNothing)
{
    auto doc = rectangle(1000, 500);
    Shown s(doc);
    // Moves away from the first view, so a needless reload would show itself by resetting the
    // picture.
    s.v.ZoomAt(100, 100, s.v.Scale() * 3);
    const QRect view = s.v.PictureRect();
    s.v.calls.clear();
    // Name, page and document pointer are all the same, so the call returns without running any
    // recorded hook.
    s.v.SetFileNamePaged(QStringLiteral("plan.dxf"), 0, doc);
    EXPECT_EQ(s.v.PictureRect(), view);
    EXPECT_TRUE(s.v.calls.empty());
    // Another page, or another graphic of the same file, is shown afresh.
    s.v.SetFileNamePaged(QStringLiteral("plan.dxf"), 1, doc);
    EXPECT_EQ(s.v.PageNo(), 1);
    // The copy has equal contents at another address. It must be shown all the same, so documents
    // are told apart by identity and not by what they hold.
    auto copy = std::make_shared<CadDocument>(*doc);
    s.v.SetFileNamePaged(QStringLiteral("plan.dxf"), 1, copy);
    EXPECT_EQ(s.v.CADGraphic(), copy);
    // No graphic: nothing shown.
    s.v.SetFileNamePaged(QStringLiteral("plan.dxf"), 1, nullptr);
    EXPECT_FALSE(s.v.DrawingLoaded());
    EXPECT_EQ(s.v.LayerCount(), 0);
    // A panel without a drawing reports page -1, unlike a viewer without a panel, which reports 0
    // in DrawingSizeIsCapped.
    EXPECT_EQ(s.v.PageNo(), -1);
    EXPECT_EQ(s.v.DrawingInfo(), QStringLiteral("File: \n\nCAD\n\n\nNot a DXF/DWG File\n"));
}

TEST(CadViewerLoading, EveryCorpusDrawingWithItsLayoutsAndCounts)
{
    const QDir dir(test::corpusPath(QStringLiteral("dxf")));
    const QStringList files = dir.entryList({ QStringLiteral("*.dxf") }, QDir::Files, QDir::Name);
    // An empty or misplaced corpus directory must fail here, or the loop below would pass without
    // checking a drawing.
    ASSERT_FALSE(files.isEmpty());
    // One viewer serves all the files in turn, so counts or layers left over from the previous
    // drawing would show up in the next one's checks.
    TestCadViewer v;
    v.resize(640, 480);
    for (const QString& file : files) {
        auto doc = std::make_shared<CadDocument>(loadCadFile(dir.filePath(file)));
        v.SetFileNamePaged(dir.filePath(file), 0, doc);
        ASSERT_TRUE(v.DrawingLoaded()) << file.toStdString();
        ASSERT_EQ(v.LayoutCount(), int(doc->layouts.size())) << file.toStdString();
        for (int i = 0; i < v.LayoutCount(); ++i)
            EXPECT_EQ(v.getLayouts(i)->name, doc->layouts[size_t(i)].name);
        // An index one past the end answers null instead of failing.
        EXPECT_EQ(v.getLayouts(v.LayoutCount()), nullptr);
        // Per-layer counts cover every entity of the layout, inserts opened.
        int leaves = 0;
        doc->forEachEntity(doc->currentBlock(), [&](const CadDocument::Visit& visit) {
            // Inserts and dimensions act as containers: the walk goes on into their contents, so
            // counting them as well would make the total larger than the per-layer sum.
            if (visit.entity.kind != CadEntityKind::Insert && visit.entity.kind != CadEntityKind::Dimension)
                ++leaves;
            return CadDocument::VisitResult::Continue;
        });
        int sum = 0;
        for (int n : v.EntitiesByLayer())
            sum += n;
        EXPECT_EQ(sum, leaves) << file.toStdString();
        ASSERT_EQ(int(v.EntitiesByLayer().size()), v.LayerCount());
        for (int i = 0; i < v.LayerCount(); ++i)
            EXPECT_EQ(v.getHasEntities(i), v.EntitiesByLayer()[size_t(i)] > 0);
        EXPECT_TRUE(v.ExternalReferences().empty());
        // The same file and page again reads nothing.
        v.calls.clear();
        v.SetFileNamePaged(dir.filePath(file), 0, doc);
        EXPECT_TRUE(v.calls.empty()) << file.toStdString();
        // Every layout can be shown.
        for (int i = 0; i < v.LayoutCount(); ++i) {
            // Layout names are compared afterwards because the viewer's current layout has to
            // follow the change, not just the picture.
            v.ChangeLayout(v.getLayouts(i));
            EXPECT_EQ(v.CurrentLayout()->name, doc->layouts[size_t(i)].name);
        }
    }
}

TEST(CadViewerLoading, VisibilityAndFrozenStrings)
{
    Shown s(rectangle(100, 50));
    QString visibility = QStringLiteral("01");
    s.v.UpdateLayersVisible(visibility);
    // The string is filled up with "1" to one character more than the number of layers: for three
    // layers "01" becomes "0111". Characters already there are kept, so layer 0 stays hidden.
    EXPECT_EQ(visibility, QStringLiteral("0111"));
    EXPECT_FALSE(s.v.getLayerVisible(0));
    EXPECT_TRUE(s.v.getLayerVisible(1));
    EXPECT_TRUE(s.v.getLayerVisible(2));
    EXPECT_TRUE(s.v.getLayerVisible(3)); // beyond the last layer

    // One character per layer, "1" meaning frozen: here layers 0 and 2 are frozen and layer 1 is
    // not.
    s.v.FreezeLayers(QStringLiteral("101"));
    EXPECT_EQ(s.v.CreateFrozenLayerString(), QStringLiteral("101"));
    settleViewer();
    s.draws = 0;
    // The same string again changes no layer and must not cause a repaint, which the zero count
    // below shows.
    s.v.FreezeLayers(QStringLiteral("101"));
    settleViewer();
    EXPECT_EQ(s.draws, 0);
    s.v.FreezeLayers(QString());
    EXPECT_EQ(s.v.CreateFrozenLayerString(), QStringLiteral("000"));
    settleViewer();
    EXPECT_GE(s.draws, 1);
}

TEST(CadViewerLoading, LayersByIndex)
{
    QTemporaryDir dir;
    Shown s(loadSmallDxf(dir));
    ASSERT_EQ(s.v.LayerCount(), 3);
    EXPECT_EQ(s.v.getLayerName(1), QStringLiteral("A"));
    // Index 3 is one past the last layer. Name, colour and entity queries answer such an index
    // with defaults instead of failing.
    EXPECT_EQ(s.v.getLayerName(3), QString());
    EXPECT_EQ(s.v.getLayerColor(1), clRed);
    EXPECT_EQ(s.v.getLayerColor(3), TColor(0xFFFFFF));
    EXPECT_EQ(s.v.getLayerIndex(s.v.getLayer(2)), 2);
    // A layer that belongs to no drawing is looked up by its address and is not found, hence -1.
    CadLayer foreign;
    EXPECT_EQ(s.v.getLayerIndex(&foreign), -1);
    EXPECT_TRUE(s.v.getHasEntities(0));
    EXPECT_FALSE(s.v.getHasEntities(7));
    // With changes held back, nothing redraws until they are let go.
    s.v.SetLayerChangeInhibit(true);
    settleViewer();
    s.draws = 0;
    // The change is accepted while held back, but its repaint waits until the inhibit is lifted.
    s.v.setLayerVisible(1, false);
    settleViewer();
    EXPECT_EQ(s.draws, 0);
    s.v.SetLayerChangeInhibit(false);
    settleViewer();
    EXPECT_GE(s.draws, 1);
}

TEST(CadViewerLoading, DrawingInfoText)
{
    QTemporaryDir dir;
    auto doc = loadSmallDxf(dir);
    TestCadViewer v;
    v.resize(400, 300);
    v.SetFileNamePaged(QStringLiteral("x.dxf"), 0, doc);
    {
        // The expected text holds formatted numbers, so the locale is pinned for this block. The
        // extents are given as the top left corner and then the bottom right, which is why y runs
        // from 10 down to 0.
        LocaleGuard c { QLocale::c() };
        EXPECT_EQ(v.DrawingInfo(),
            QStringLiteral("File: x.dxf\n\nCAD\n\nLayout: Model\n  Model: True\nExtents (drawing units)\n"
                           "  ((0.0, 10.0), (20.0, 0.0))\n  Width: 20.0\n  Height: 10.0\nLayers: 3\nEntities: 12\n\n"));
    }
    {
        // What a person reads follows the locale.
        LocaleGuard german { QLocale(QLocale::German) };
        // Without file information the text begins at "CAD". The labels stay as they are and only
        // the decimal sign changes, from 20.0 to 20,0.
        v.AddFileInfo = false;
        EXPECT_TRUE(v.DrawingInfo().startsWith(QStringLiteral("CAD\n\nLayout: Model\n")));
        EXPECT_TRUE(v.DrawingInfo().contains(QStringLiteral("  ((0,0, 10,0), (20,0, 0,0))\n  Width: 20,0\n")));
    }
    TestCadViewer sheets;
    sheets.SetFileNamePaged(QStringLiteral("y.dxf"), 0, rectangle(10, 5));
    sheets.ChangeLayout(sheets.getLayouts(1));
    EXPECT_TRUE(sheets.DrawingInfo().contains(QStringLiteral("Layout: Layout1\n  Model: False\n")));
}

TEST(CadViewerLoading, DrawingInfoSaysWhatTheReaderCouldNotTake)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.dxf"));
    // The header names a code page, ANSI_9999, that the reader cannot take, while the single line
    // is sound. Loading therefore succeeds and leaves a note behind.
    test::writeFile(path,
        QByteArrayLiteral("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_9999\n0\nENDSEC\n"
                          "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n"));
    auto doc = std::make_shared<CadDocument>(loadCadFile(path));
    // Stops the test here if there is no note, because first() below needs a list that is not
    // empty.
    ASSERT_FALSE(doc->loadNotes.isEmpty());
    TestCadViewer v;
    v.SetFileNamePaged(path, 0, doc);
    const QString info = v.DrawingInfo();
    // The note follows the entity count after a blank line, so the drawing's figures and the
    // reader's remarks stay apart.
    EXPECT_TRUE(info.contains(QStringLiteral("Entities: 1\n\n") + doc->loadNotes.first() + QLatin1Char('\n'))) << qPrintable(info);
}

TEST(CadViewerLoading, IterationMatrixFollowsTheRotation)
{
    TestCadViewer v;
    v.SetFileNamePaged(QStringLiteral("plan.dxf"), 0, rectangle(100, 50));
    // Rotations are in hundredths of a degree, so 9000 is a quarter turn, which takes (1, 0) to
    // (0, 1). An angle that is no quarter turn, such as 4500, is expected to give the half turn's
    // matrix.
    struct Case {
        int rotation;
        double m11, m12, m21, m22;
    } cases[] = { { 9000, 0, 1, -1, 0 }, { 18000, -1, 0, 0, -1 }, { -9000, 0, -1, 1, 0 }, { 0, 1, 0, 0, 1 },
        { -18000, -1, 0, 0, -1 }, { 4500, -1, 0, 0, -1 } };
    for (const Case& c : cases) {
        // The rotation replaces the one before it instead of adding to it: 18000 straight after
        // 9000 must give a half turn, not three quarters.
        v.SetRotation(c.rotation);
        const QTransform& m = v.IterationMatrix();
        // Compared exactly, so the entries have to be whole numbers; a cosine of 90 degrees worked
        // out in floating point would leave a tiny remainder and fail.
        EXPECT_EQ(m.m11(), c.m11) << c.rotation;
        EXPECT_EQ(m.m12(), c.m12) << c.rotation;
        EXPECT_EQ(m.m21(), c.m21) << c.rotation;
        EXPECT_EQ(m.m22(), c.m22) << c.rotation;
    }
}

TEST(CadViewerLoading, AutoScrollStepsStopAtTheEdge)
{
    Shown s(rectangle(1000, 500));
    s.v.ZoomAt(200, 150, s.v.Scale() * 4);
    // One step is a twentieth of the visible width, cut to whole pixels. Scrolling right moves the
    // picture left by that much.
    const int step = s.v.ImageWidth() / 20;
    QRect before = s.v.PictureRect();
    s.v.DoAutoScroll(scrollModeOf(sm_Right));
    EXPECT_EQ(s.v.PictureRect().left(), before.left() - step);
    // Opposite directions cancel.
    before = s.v.PictureRect();
    s.v.DoAutoScroll(scrollModeOf(sm_Right) | scrollModeOf(sm_Left));
    EXPECT_EQ(s.v.PictureRect(), before);
    s.v.DoAutoScroll(scrollModeOf(sm_Down));
    EXPECT_EQ(s.v.PictureRect().top(), before.top() - s.v.ImageHeight() / 20);
    // Two hundred steps make ten view widths, more than enough to reach the edge of a picture at
    // four times the first view. The check inside the loop makes sure that no single step goes
    // past it.
    for (int i = 0; i < 200; ++i) {
        s.v.DoAutoScroll(scrollModeOf(sm_Right));
        ASSERT_GE(s.nav()->GetKroPictureRect().Right, s.nav()->width());
    }
    // The final step is cut short so that the picture's right edge lands exactly on the viewer's,
    // with no blank strip left beside it.
    EXPECT_EQ(s.nav()->GetKroPictureRect().Right, s.nav()->width());
}

TEST(CadViewerLoading, EntitiesCountOpensOneLevelOfInserts)
{
    auto doc = rectangle(100, 50);
    CadBlock block;
    block.name = QStringLiteral("DOOR");
    block.entities = { line(0, 0, 1, 0), line(0, 0, 0, 1) };
    doc->blocks.push_back(block);
    CadEntity insert;
    insert.kind = CadEntityKind::Insert;
    // Blocks 0 and 1 are model space and the sheet, so the block just appended is number 2.
    insert.block = 2;
    insert.points = { { 10, 10, 0 } };
    doc->blocks[0].entities.push_back(insert);
    doc->blocks[0].entities.push_back(insert);
    TestCadViewer v;
    v.SetFileNamePaged(QStringLiteral("plan.dxf"), 0, doc);
    // Model space holds a polyline and two inserts, which makes 3, and each insert adds the two
    // lines of its block, giving 7.
    EXPECT_EQ(v.EntitiesCount(), 3 + 2 * 2);
    // The count per layer leaves out the inserts themselves: one polyline and four lines give 5,
    // not 7.
    EXPECT_EQ(v.EntitiesByLayer()[0], 1 + 2 * 2);
}

// ----- snap, selection and iteration ---------------------------------------------------------

TEST(CadViewerSnap, SnapDistanceIsHalfAnInchAndSetUpOnce)
{
    ScreenAt96 screen;
    Shown s(rectangle(1000, 500));
    EXPECT_EQ(s.v.SnapControl().Mask, SnapNone);
    s.draws = 0;
    s.v.SetEntitySnap(true);
    settleViewer();
    // Half an inch at 96 pixels per inch is 48 pixels.
    EXPECT_EQ(s.v.SnapControl().Distance, 48);
    EXPECT_EQ(s.v.SnapControl().Mask, SnapAll);
    EXPECT_GE(s.draws, 1);
    s.draws = 0;
    s.v.SetEntitySnap(true);
    // Selection needs the same snap mask that is already set, so turning it on as well must not
    // set anything up again or repaint.
    s.v.SetSelectEntityEnable(true);
    settleViewer();
    EXPECT_EQ(s.draws, 0);
    s.v.SetEntitySnap(false);
    EXPECT_EQ(s.v.SnapControl().Mask, SnapAll); // selection still wants it
    s.v.SetSelectEntityEnable(false);
    EXPECT_EQ(s.v.SnapControl().Mask, SnapNone);

    // The mask has gone back to none, so turning snapping on sets the distance up afresh from the
    // screen now in force: half of 144 is 72.
    ScreenAt96 denser(144);
    s.v.SetEntitySnap(true);
    EXPECT_EQ(s.v.SnapControl().Distance, 72);
}

TEST(CadViewerSnap, CursorLocksToPointsAndNamesTheEntity)
{
    ScreenAt96 screen;
    QTemporaryDir dir;
    Shown s(loadSmallDxf(dir));
    QString units;
    EXPECT_EQ(s.v.EntityType(), QStringLiteral("No Entity Selected"));
    EXPECT_EQ(s.v.EntityCount(), 0);
    s.v.SetEntitySnap(true);
    // Beside the end of the line at elevation 12.5.
    const QPoint end = s.screenOf(8, 2) + QPoint(3, -2);
    TFPoint p = s.v.GetDrawingCoords(end.x(), end.y(), units);
    EXPECT_NEAR(p.X, 8, 1e-9);
    EXPECT_NEAR(p.Y, 2, 1e-9);
    // The snapped point also takes over the entity's elevation, which a point on the screen could
    // not supply.
    EXPECT_EQ(p.Z, 12.5);
    EXPECT_EQ(s.v.ClosestPoint().Flag, int(SnapKind::End));
    EXPECT_EQ(s.v.EntityType(), QStringLiteral("Line Entity - 12.50"));
    // Despite its name, EntityCount gives the number of points of the picked entity, here the two
    // ends of a line.
    EXPECT_EQ(s.v.EntityCount(), 2);
    EXPECT_EQ(s.v.getSelectedEntityElevation(false), 12.5);
    s.v.ShowElevation = false;
    EXPECT_EQ(s.v.EntityType(), QStringLiteral("Line Entity"));
    s.v.ShowElevation = true;
    // The middle of a line.
    const QPoint middle = s.screenOf(5, 4) + QPoint(1, 1);
    p = s.v.GetDrawingCoords(middle.x(), middle.y(), units);
    EXPECT_NEAR(p.X, 5, 1e-9);
    EXPECT_NEAR(p.Y, 4, 1e-9);
    EXPECT_EQ(s.v.EntityType(), QStringLiteral("Line Entity - 0.00"));
    // The closed polyline with its elevation.
    const QPoint corner = s.screenOf(18, 8) + QPoint(2, 2);
    p = s.v.GetDrawingCoords(corner.x(), corner.y(), units);
    EXPECT_EQ(s.v.EntityType(), QStringLiteral("PolyLine Entity - 3.00"));
    EXPECT_EQ(s.v.getSelectedEntityElevation(true), 3);
    // An ellipse names itself a curve, yet has no points to take off.
    CadEntity ellipse;
    ellipse.kind = CadEntityKind::Ellipse;
    ellipse.points = { { 5, 5, 0 } };
    ellipse.majorX = 2;
    s.v.SetClosestEntity(&ellipse);
    EXPECT_TRUE(s.v.EntityType().startsWith(QStringLiteral("Curve Entity")));
    EXPECT_EQ(s.v.EntityCount(), 0);
    // With snapping off, the point under the cursor and nothing picked.
    s.v.SetEntitySnap(false);
    const TKroRealPoint raw = s.v.PointScreenToDrawing(corner);
    p = s.v.GetDrawingCoords(corner.x(), corner.y(), units);
    // An exact comparison: with snapping off, the coordinates are the plain conversion of the
    // pixel and nothing has adjusted them.
    EXPECT_EQ(p.X, raw.X);
    EXPECT_EQ(p.Y, raw.Y);
}

TEST(CadViewerSnap, TurnedViewSnapsInItsOwnCoordinates)
{
    ScreenAt96 screen;
    // The second line gives the drawing some height, so it has an area to fit and turn.
    Shown s(drawing({ line(0, 0, 20, 0), line(0, 5, 20, 5) }));
    s.v.doRotate(9000, clWhite);
    s.v.SetEntitySnap(true);
    // The drawing's (20, 0) shows at (0, 20) of the turned view.
    const QPoint near = s.screenOf(0, 20) + QPoint(2, 3);
    QString units;
    const TFPoint p = s.v.GetDrawingCoords(near.x(), near.y(), units);
    EXPECT_NEAR(p.X, 0, 1e-9);
    EXPECT_NEAR(p.Y, 20, 1e-9);
    // The points of the picked entity come in the same coordinates.
    std::vector<TFPoint> points;
    s.v.OnIteratePoint = [&](const TFPoint& pt, bool, bool, int, TSender) { points.push_back(pt); };
    s.v.IterateEntityPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].X, 0, 1e-9);
    EXPECT_NEAR(points[1].Y, 20, 1e-9);
}

TEST(CadViewerSnap, SelectedEntityIsDrawnByTheOwnerWhereItIsPlaced)
{
    ScreenAt96 screen;
    auto doc = drawing({ line(0, 0, 100, 0), polyline({ { 0, 20, 1 }, { 20, 20, 0 } }, false, 1) });
    CadBlock block;
    block.name = QStringLiteral("MARK");
    block.entities = { line(0, 0, 10, 0) };
    doc->blocks.push_back(block);
    CadEntity insert;
    insert.kind = CadEntityKind::Insert;
    insert.block = 2;
    insert.points = { { 50, 40, 0 } };
    // The quarter turn takes the block's (10, 0) to (0, 10), and the insertion point moves it on
    // to (50, 50). The line should therefore be drawn from (50, 40) to (50, 50).
    insert.rotation = M_PI / 2;
    doc->blocks[0].entities.push_back(insert);
    Shown s(doc);
    std::vector<std::pair<TFPoint, TFPoint>> lines;
    std::vector<TFPoint> curves;
    s.v.OnDrawSelectedPoint = [](const TFPoint&, TSender) {};
    s.v.OnDrawSelectedLine = [&](const TFPoint& a, const TFPoint& b, TSender) { lines.emplace_back(a, b); };
    // Of the four points of a curve the third is kept, the middle of the arc.
    s.v.OnDrawSelectedCurve
        = [&](const TFPoint&, const TFPoint&, const TFPoint& c, const TFPoint&, TSender) { curves.push_back(c); };
    s.v.SetSelectEntityEnable(true);
    QString units;
    // Selection alone leaves the point where the cursor is.
    const QPoint onLine = s.screenOf(30, 0) + QPoint(0, 3);
    const TKroRealPoint raw = s.v.PointScreenToDrawing(onLine);
    const TFPoint p = s.v.GetDrawingCoords(onLine.x(), onLine.y(), units);
    EXPECT_EQ(p.X, raw.X);
    EXPECT_EQ(p.Y, raw.Y);
    // The owner's drawing callbacks run during a repaint, so events must be processed before the
    // collected lines are looked at.
    settleViewer();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().first.X, 0);
    EXPECT_EQ(lines.back().second.X, 100);

    // The line inside the turned insert is drawn where the insert puts it.
    lines.clear();
    const QPoint inInsert = s.screenOf(50, 45) + QPoint(2, 0);
    s.v.GetDrawingCoords(inInsert.x(), inInsert.y(), units);
    settleViewer();
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(lines.back().first.X, 50, 1e-9);
    EXPECT_NEAR(lines.back().first.Y, 40, 1e-9);
    EXPECT_NEAR(lines.back().second.Y, 50, 1e-9);

    // A bulged polyline segment is a curve through its arc's middle.
    const QPoint onArc = s.screenOf(10, 10) + QPoint(0, 2);
    s.v.GetDrawingCoords(onArc.x(), onArc.y(), units);
    settleViewer();
    ASSERT_FALSE(curves.empty());
    EXPECT_NEAR(curves.back().X, 10, 1e-9);
    EXPECT_NEAR(curves.back().Y, 10, 1e-9);

    // A repaint of the view drops the drawn selection; forgetting it clears the pick.
    s.v.InvalidateControl();
    EXPECT_EQ(s.v.LastEntity().Entity, nullptr);
    s.v.ResetSelectedEntity(true);
    EXPECT_EQ(s.v.SelectedEntity(), nullptr);
}

TEST(CadViewerSnap, IteratesThePointsOfThePickedEntity)
{
    ScreenAt96 screen;
    Shown s(drawing({ polyline({ { 0, 0, 0 }, { 40, 0, 0 }, { 40, 40, 0 }, { 0, 40, 0 } }, true),
        polyline({ { 100, 0, 1 }, { 102, 0, 0 } }, false) }));
    struct Seen {
        TFPoint p;
        bool first, last;
        int type;
    };
    std::vector<Seen> seen;
    s.v.OnIteratePoint = [&](const TFPoint& p, bool first, bool last, int type, TSender) {
        seen.push_back({ p, first, last, type });
    };
    // Called before anything is picked, to show that it then reports no points.
    s.v.IterateEntityPoints();
    EXPECT_TRUE(seen.empty()); // nothing picked
    s.v.SetEntitySnap(true);
    QString units;
    const QPoint corner = s.screenOf(40, 40) + QPoint(1, 1);
    s.v.GetDrawingCoords(corner.x(), corner.y(), units);
    s.v.IterateEntityPoints();
    // A closed polyline reports its first corner again at the end, so four corners give five
    // points and the last flag falls on the repeat. EntityCount still says 4.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_TRUE(seen[4].last);
    EXPECT_FALSE(seen[3].last);
    EXPECT_EQ(seen[4].p.X, 0);
    EXPECT_EQ(seen[4].p.Y, 0);
    EXPECT_EQ(s.v.EntityCount(), 4);

    seen.clear();
    // The arc is just 2 units across, a few pixels in the first view. Zooming in and centring on
    // it sets its end clear of its other snap points.
    s.v.ZoomAt(0, 0, s.v.Scale() * 30);
    s.v.KroCPanPan(TFPoint { 101, 0, 0 }, nullptr);
    const QPoint arcEnd = s.screenOf(102, 0) + QPoint(1, 0);
    s.v.GetDrawingCoords(arcEnd.x(), arcEnd.y(), units);
    s.v.IterateEntityPoints();
    ASSERT_EQ(seen.size(), 3u);
    // Each row is x, y and the point type. The half circle from 100 to 102 has its middle at (101,
    // -1); that point arrives with type 5, the arc's end with 6 and the start with 0.
    const double expected[3][3] = { { 100, 0, 0 }, { 101, -1, 5 }, { 102, 0, 6 } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(seen[i].p.X, expected[i][0], 1e-12);
        EXPECT_NEAR(seen[i].p.Y, expected[i][1], 1e-12);
        EXPECT_EQ(seen[i].type, int(expected[i][2]));
    }

    // A hidden layer gives no points.
    seen.clear();
    // The entity is still picked, but the points are withheld because its layer is no longer
    // visible.
    s.v.setLayerVisible(0, false);
    s.v.IterateEntityPoints();
    EXPECT_TRUE(seen.empty());
}

TEST(CadViewerSnap, IterateEntitiesWithTheOwnersChoiceInAnyOrder)
{
    QTemporaryDir dir;
    Shown s(loadSmallDxf(dir));
    s.v.setLayerVisible(2, false); // layer B
    std::vector<const CadEntity*> offered;
    std::vector<std::pair<const CadEntity*, int>> after;
    int points = 0;
    // The flag arrives holding the viewer's own choice and is read back after the call, so the
    // owner can refuse an entity or take one. Combining it with the old value keeps refused
    // entities refused.
    s.v.OnImportEntity = [&](const CadEntity* e, bool& use, TSender) {
        if (use)
            offered.push_back(e);
        use = use && e->kind == CadEntityKind::Line;
    };
    s.v.OnAfterImportEntity = [&](const CadEntity* e, int index, TSender) { after.emplace_back(e, index); };
    s.v.OnIteratePoint = [&](const TFPoint&, bool, bool, int, TSender) { ++points; };
    const int counted = s.v.EntitiesCount();
    s.v.IterateEntities();
    // Layer B's three entities are refused from the start; of the rest, the six lines are taken.
    EXPECT_EQ(offered.size(), 9u);
    // Of the seven lines one lies on the hidden layer B, which leaves six, and two points from
    // each give the twelve counted below.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[0].second, -1);
    EXPECT_EQ(points, 12);
    // Counting and walking leave nothing behind that changes the other.
    EXPECT_EQ(s.v.EntitiesCount(), counted);
    offered.clear();
    // The second walk must offer the same nine, so no refusal may be remembered from the first.
    s.v.IterateEntities();
    EXPECT_EQ(offered.size(), 9u);
}

TEST(CadViewerSnap, FrozenEntitiesAreOfferedRefusedAndTheOwnerMayTakeThem)
{
    // Layers 0, A (1) and B (2); an insert on B holds a line on A.
    auto doc = drawing({ line(0, 0, 10, 0, 0), line(0, 5, 10, 5, 2) });
    CadBlock block;
    block.name = QStringLiteral("MARK");
    block.entities = { line(0, 0, 3, 0, 1) };
    doc->blocks.push_back(block);
    CadEntity insert;
    insert.kind = CadEntityKind::Insert;
    insert.layer = 2;
    insert.block = 2;
    insert.points = { { 20, 20, 0 } };
    doc->blocks[0].entities.push_back(insert);
    // Added after the insert on purpose: it shows that the walk returns to model space, and to an
    // unfrozen layer, once the insert's block is done.
    doc->blocks[0].entities.push_back(line(0, 9, 10, 9, 1));
    Shown s(doc);
    // The reference and the pointers below are taken after the last push_back, because a growing
    // vector may move its entities. The viewer shares this document, so the addresses match those
    // it offers.
    const std::vector<CadEntity>& model = doc->blocks[0].entities;
    const CadEntity* inBlock = &doc->blocks[2].entities[0];
    const CadEntity* frozenLine = &model[1];

    std::vector<std::pair<const CadEntity*, bool>> offered;
    std::vector<const CadEntity*> after;
    int points = 0;
    s.v.OnImportEntity = [&](const CadEntity* e, bool& use, TSender) {
        // The viewer's proposal is recorded before the owner changes it, so the expected lists
        // show the viewer's choice alone.
        offered.emplace_back(e, use);
        if (e == frozenLine)
            use = true; // the owner takes it all the same
    };
    s.v.OnAfterImportEntity = [&](const CadEntity* e, int index, TSender) {
        EXPECT_EQ(index, -1);
        after.push_back(e);
    };
    s.v.OnIteratePoint = [&](const TFPoint&, bool, bool, int, TSender) { ++points; };

    s.v.FreezeLayer(2, true);
    s.v.IterateEntities();
    // The line inside the block lies on layer A, which is not frozen, yet it is refused because
    // the insert holding it is on frozen layer B.
    const std::vector<std::pair<const CadEntity*, bool>> frozen
        = { { &model[0], true }, { frozenLine, false }, { &model[2], false }, { inBlock, false }, { &model[3], true } };
    EXPECT_EQ(offered, frozen);
    EXPECT_EQ(after, (std::vector<const CadEntity*> { &model[0], frozenLine, &model[3] }));
    // A frozen layer's entity reports no points even when taken.
    EXPECT_EQ(points, 4);

    offered.clear();
    s.v.FreezeLayer(2, false);
    s.v.IterateEntities();
    // Thawed, the insert is still proposed as refused, because the line inside it is offered in
    // its own right. Everything else is now proposed for use.
    const std::vector<std::pair<const CadEntity*, bool>> thawed
        = { { &model[0], true }, { frozenLine, true }, { &model[2], false }, { inBlock, true }, { &model[3], true } };
    EXPECT_EQ(offered, thawed);
}
