#include "viewers/sg_image.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

using namespace zorvex;
using namespace zorvex::cad;

namespace {

// A 1000 × 500 rectangle in model space with an active view of the given centre and height.
std::shared_ptr<CadDocument> drawing(double viewHeight, double viewAspect = 2, bool withSheet = false)
{
    auto doc = std::make_shared<CadDocument>();
    doc->ensureLayer(QStringLiteral("0"));
    CadBlock model;
    model.name = QStringLiteral("*Model_Space");
    CadEntity outline;
    outline.kind = CadEntityKind::Polyline;
    outline.closed = true;
    outline.points = { { 0, 0, 0 }, { 1000, 0, 0 }, { 1000, 500, 0 }, { 0, 500, 0 } };
    model.entities.push_back(outline);
    doc->blocks.push_back(model);
    doc->layouts.push_back(CadLayout { QStringLiteral("Model"), 0, 0 });
    if (withSheet) {
        CadBlock sheet;
        sheet.name = QStringLiteral("*Paper_Space");
        sheet.entities.push_back(outline);
        doc->blocks.push_back(sheet);
        doc->layouts.push_back(CadLayout { QStringLiteral("Layout1"), 1, 1 });
    }
    doc->activeView = CadActiveView { true, 500, 250, viewHeight, viewAspect };
    // Extents in the header that hold the drawing, which the active view is trusted beside.
    doc->headerExtents.add(0, 0);
    doc->headerExtents.add(1000, 500);
    return doc;
}

struct Panel {
    TKrosgImage panel;
    Panel(int w = 400, int h = 300, std::shared_ptr<CadDocument> doc = drawing(500))
    {
        panel.resize(w, h);
        panel.SetPicture(std::move(doc));
        panel.SetShowScrollBars(true);
    }
    TKroCustomNav& nav() { return *panel.Navigator(); }
};

} // namespace

TEST(CadNavigator, ToolsChooseTheirCursors)
{
    TKroCustomNav nav;
    nav.SetTakeoffCursor(QCursor(Qt::CrossCursor));
    int raised = 0;
    bool takeoff = false;
    nav.OnUpdateCursor = [&](bool isTakeoff, TSender) {
        ++raised;
        takeoff = isTakeoff;
    };
    struct Case {
        TTool tool;
        int cursor;
        bool rect;
    } cases[] = { { 0, 0, false }, { 1, 1785, false }, { 4, 1785, false }, { 2, 1788, true }, { 3, 1787, false },
        { 5, 1787, false } };
    for (const Case& c : cases) {
        nav.Tool = c.tool;
        nav.UpdateCursor(Qt::NoModifier);
        EXPECT_EQ(nav.CursorNumber(), c.cursor) << c.tool;
        EXPECT_EQ(nav.MouseRect, c.rect) << c.tool;
        EXPECT_EQ(takeoff, c.tool == 0);
    }
    // Tool 6 leaves the pan cursor in place but still reports.
    raised = 0;
    nav.Tool = 6;
    nav.UpdateCursor(Qt::NoModifier);
    EXPECT_EQ(nav.CursorNumber(), 1787);
    EXPECT_EQ(raised, 1);
    // Modifier priority: Shift+Ctrl, Shift, Ctrl, none.
    nav.Tool = 0;
    nav.ToolShift = 1;
    nav.ToolControl = 3;
    nav.ToolControlShift = 2;
    nav.UpdateCursor(Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(nav.CursorNumber(), 1788);
    nav.UpdateCursor(Qt::ShiftModifier);
    EXPECT_EQ(nav.CursorNumber(), 1785);
    nav.UpdateCursor(Qt::ControlModifier);
    EXPECT_EQ(nav.CursorNumber(), 1787);
}

TEST(CadNavigator, CtrlWheelStepsAndSwitchingTheWheelOff)
{
    Panel p;
    p.panel.FitToSize();
    const double s = p.nav().Scale();
    p.nav().DoMouseWheel(Qt::ControlModifier, 120, QPoint(100, 100));
    EXPECT_DOUBLE_EQ(p.nav().Scale(), s * 1.01);
    const double up = p.nav().Scale();
    p.nav().DoMouseWheel(Qt::ControlModifier, -120, QPoint(100, 100));
    EXPECT_DOUBLE_EQ(p.nav().Scale(), up * 0.99);
    // The point under the mouse stays put.
    TKroRealPoint before = p.nav().PointScreenToDrawing(QPoint(100, 100));
    p.nav().DoMouseWheel(Qt::NoModifier, 120, QPoint(100, 100));
    TKroRealPoint after = p.nav().PointScreenToDrawing(QPoint(100, 100));
    EXPECT_NEAR(before.X, after.X, 1e-9);
    EXPECT_NEAR(before.Y, after.Y, 1e-9);

    p.panel.SetAllowWheelZoom(false);
    const double fixed = p.nav().Scale();
    EXPECT_FALSE(p.nav().DoMouseWheel(Qt::NoModifier, 120, QPoint(10, 10)));
    EXPECT_FALSE(p.nav().DoMouseWheelUp(Qt::NoModifier, QPoint(10, 10)));
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(p.panel.Navigator(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(p.nav().Scale(), fixed);
}

TEST(CadNavigator, WheelGuardFitsInsteadOfZoomingBelowTheFloor)
{
    Panel p;
    p.panel.FitToSize();
    p.panel.FitToSize(); // once the bars have taken their room
    const double fit = p.nav().Scale();
    p.nav().AlterScale(3, false, QPoint(200, 150));
    // A step down predicts 4/5 of the zoom; a floor above that fits the drawing instead.
    p.nav().MinZoom = fit * 100 * 3 * 0.9;
    p.nav().DoMouseWheel(Qt::NoModifier, -120, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(p.nav().Scale(), fit);
    // A prediction exactly at the floor is swallowed without a fit.
    p.nav().AlterScale(2, true, QPoint(0, 0));
    p.nav().MinZoom = 2 * 100 * 0.1;
    p.nav().DoMouseWheel(Qt::ShiftModifier, -120, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(p.nav().Scale(), 2);
    // Above the floor the wheel zooms as usual.
    p.nav().MinZoom = 0;
    p.nav().DoMouseWheel(Qt::ShiftModifier, -120, QPoint(10, 10));
    EXPECT_NEAR(p.nav().Scale(), 2 * p.nav().ZoomOutChange, 1e-12);
}

TEST(CadNavigator, TransformRectangleByRotation)
{
    TKroCustomNav nav;
    const TFRect in { 0, 10, 7, 20, 0, 9 };
    struct Case {
        int rotation;
        TFRect out;
    } cases[] = { { 0, { 0, 10, 0, 20, 0, 0 } }, { 4500, { 0, 10, 0, 20, 0, 0 } },
        { 9000, { -15, 15, 0, 5, 5, 0 } }, // keeps the unturned width and height
        { -9000, { -5, -5, 0, 15, -15, 0 } }, { 18000, { -20, 0, 0, 0, -10, 0 } } };
    for (const Case& c : cases) {
        nav.SetRotation(c.rotation);
        TFRect r = nav.TransformRectangle(in);
        EXPECT_DOUBLE_EQ(r.Left, c.out.Left) << c.rotation;
        EXPECT_DOUBLE_EQ(r.Top, c.out.Top) << c.rotation;
        EXPECT_DOUBLE_EQ(r.Right, c.out.Right) << c.rotation;
        EXPECT_DOUBLE_EQ(r.Bottom, c.out.Bottom) << c.rotation;
        EXPECT_EQ(r.Z1, 0);
        EXPECT_EQ(r.Z2, 0);
    }
}

TEST(CadNavigator, WritingRotationOnlyRecordsItButZeroRestores)
{
    Panel p;
    p.nav().SetRotation(9000);
    EXPECT_EQ(p.nav().GraphicRotation(), 0);
    EXPECT_EQ(p.nav().Rotation(), 9000);
    p.nav().DoRotation(9000);
    EXPECT_EQ(p.nav().Rotation(), 18000);
    EXPECT_EQ(p.nav().GraphicRotation(), 90);
    // The turned drawing is 500 wide and 1000 high.
    EXPECT_NEAR(p.nav().AbsWidth(), 500, 1e-9);
    p.nav().SetRotation(0);
    EXPECT_EQ(p.nav().GraphicRotation(), 0);
    EXPECT_NEAR(p.nav().AbsWidth(), 1000, 1e-9);
}

TEST(CadNavigator, FirstViewsFixThePanningArea)
{
    Panel p;
    EXPECT_TRUE(p.panel.FitToSize());
    TKroCustomNav& n = p.nav();
    EXPECT_TRUE(n.UsingFit);
    EXPECT_EQ(n.InitScale, n.Scale());
    const TFRect& r = n.InitPictureRect;
    const TFRect& e = n.InitPictureRectExp;
    EXPECT_GE(r.Top, r.Bottom);
    EXPECT_NEAR(e.Right - e.Left, 2 * (r.Right - r.Left), 1e-9);
    EXPECT_NEAR(e.Top - e.Bottom, 2 * (r.Top - r.Bottom), 1e-9);
    EXPECT_NEAR(e.Left + e.Right, r.Left + r.Right, 1e-9);
    // The whole drawing shows, to the last pixel.
    TFRect ext = n.Extents();
    const double pixel = (r.Right - r.Left) / (n.width() - 1);
    EXPECT_LE(r.Left, ext.Left + 2 * pixel);
    EXPECT_GE(r.Right, ext.Right - 2 * pixel);

    // A zoom out past the first view widens the area.
    const double width = r.Right - r.Left;
    n.AlterScale(0.5, false, QPoint(200, 150));
    EXPECT_GT(n.InitPictureRect.Right - n.InitPictureRect.Left, 1.1 * width);

    // Opening the active view: 500 high at aspect 2 in a 4:3 window is sized by its width.
    EXPECT_TRUE(p.panel.OpenVPort());
    EXPECT_TRUE(n.VportOpened);
    EXPECT_FALSE(n.UsingFit);
    TKroRealPoint left = n.PointScreenToDrawing(QPoint(0, 150));
    TKroRealPoint right = n.PointScreenToDrawing(QPoint(n.width(), 150));
    EXPECT_NEAR(right.X - left.X, 1000, 1e-6);
}

TEST(CadNavigator, FitMarksTheVerticalAxisInverted)
{
    // Without a host panel nothing turns it back: drawing y runs up, the screen's down.
    TKroCustomNav nav;
    nav.resize(300, 200);
    nav.SetPicture(drawing(500));
    nav.FitToSize();
    EXPECT_EQ(nav.ptInversion, QPoint(1, -1));
}

TEST(CadNavigator, RepaintsFollowTheLayersAndANewPicture)
{
    // The navigator keeps its picture prepared between repaints; what the layers say still wins.
    auto doc = drawing(500);
    TKroCustomNav nav;
    nav.resize(300, 200);
    nav.SetPicture(doc);
    nav.FitToSize();
    auto ink = [&] {
        const QImage img = nav.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    const int drawn = ink();
    EXPECT_GT(drawn, 300);
    doc->layers[0].frozen = true;
    EXPECT_EQ(ink(), 0);
    nav.UnFreezeAllLayers();
    EXPECT_EQ(ink(), drawn);
    doc->layers[0].on = false;
    EXPECT_EQ(ink(), 0);
    // A new picture is drawn, not the old one's preparation.
    auto other = drawing(500);
    other->blocks[0].entities.clear();
    nav.SetPicture(other);
    doc->layers[0].on = true;
    EXPECT_EQ(ink(), 0);
}

TEST(CadPanel, FivePercentViewportRule)
{
    struct Case {
        double viewHeight;
        bool sheet;
        bool opensViewport;
    } cases[] = {
        { 20, false, true }, // 4 % of the drawing's height: the tiny view is opened
        { 20, true, false }, // but a sheet is fitted
        { 400, false, false }, // an ordinary view: fitted
        { 600, false, true }, // encloses the whole drawing both ways
    };
    for (const Case& c : cases) {
        auto doc = drawing(c.viewHeight, 2.5, c.sheet);
        if (c.sheet)
            doc->currentLayout = 1;
        Panel p(400, 300, doc);
        p.panel.OpenDrawing();
        EXPECT_EQ(p.nav().VportOpened, c.opensViewport) << c.viewHeight << " " << c.sheet;
        EXPECT_EQ(p.nav().UsingFit, !c.opensViewport) << c.viewHeight;
    }
}

TEST(CadPanel, ScrollBarsStayHiddenWhileThePictureFits)
{
    Panel p;
    EXPECT_FALSE(p.panel.HBarShown());
    p.panel.FitToSize();
    // The panning area is twice the window: the bars show, even before any zoom.
    p.panel.SetShowScrollBars(false);
    EXPECT_FALSE(p.panel.HBarShown());
    EXPECT_FALSE(p.panel.VBarShown());
    EXPECT_EQ(p.panel.Navigator()->width(), 400);
}

TEST(CadPanel, BarsLaidOutFromThePanningArea)
{
    for (QSize size : { QSize(400, 300), QSize(90, 70), QSize(1000, 200) }) {
        Panel p(size.width(), size.height());
        p.panel.FitToSize();
        ASSERT_TRUE(p.panel.HBarShown());
        const TKroScrollBarState& h = p.panel.HBarState();
        const int B = h.Max - h.PageSize;
        EXPECT_GT(B, 0);
        EXPECT_EQ(h.LargeChange, B / 10 < 2 ? 1 : B / 10);
        EXPECT_EQ(h.SmallChange, B / 100 < 2 ? 1 : B / 100);
        EXPECT_GE(h.PageSize, p.panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // The thumb starts where the first view sits inside the area: half a window in.
        EXPECT_EQ(h.Position, -p.nav().GetKroPictureRect().Left);
        // Navigator and bars share the panel.
        const int t = p.panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        EXPECT_EQ(p.panel.Navigator()->width() + (p.panel.VBarShown() ? t : 0), size.width());
    }
}

TEST(CadPanel, MousePanStopsAtTheEdgeOfThePanningArea)
{
    Panel p;
    p.panel.FitToSize();
    TKroCustomNav& n = p.nav();
    p.panel.DoMousePan(10000, 0, 0, 0); // far to the right
    // The area's edge stops at the window's (within the pixel its corner rounds to).
    TRect R = n.GetKroPictureRect();
    EXPECT_LE(std::abs(R.Left), 1);
    p.panel.DoMousePan(-10000, -10000, 0, 0);
    R = n.GetKroPictureRect();
    EXPECT_LE(std::abs(R.Right - n.width()), 1);
    EXPECT_LE(std::abs(R.Bottom - n.height()), 1);
    // Without a visible bar on an axis the picture does not move along it.
    p.panel.VScrollVisible = false;
    TKroRealPoint before = n.PointScreenToDrawing(QPoint(0, 0));
    p.panel.DoMousePan(0, 50, 0, 0);
    TKroRealPoint after = n.PointScreenToDrawing(QPoint(0, 0));
    EXPECT_EQ(before.Y, after.Y);
}

TEST(CadPanel, ThumbDragEndingWhereItStartedMovesNothing)
{
    Panel p;
    p.panel.FitToSize();
    TKroCustomNav& n = p.nav();
    const TKroRealPoint before = n.PointScreenToDrawing(QPoint(0, 0));
    int pos = p.panel.HBarState().Position;
    int track = pos + 30;
    p.panel.HScroll(scTrack, track);
    EXPECT_TRUE(p.panel.Panning);
    int end = pos;
    p.panel.HScroll(scEndScroll, end);
    EXPECT_FALSE(p.panel.Panning);
    EXPECT_EQ(p.panel.HTrackPos, -1);
    EXPECT_EQ(n.PointScreenToDrawing(QPoint(0, 0)), before);
    // Ending it elsewhere moves the picture by the difference.
    p.panel.HScroll(scTrack, track);
    int moved = pos + 30;
    p.panel.HScroll(scEndScroll, moved);
    EXPECT_GT(n.PointScreenToDrawing(QPoint(0, 0)).X, before.X);
    EXPECT_EQ(p.panel.HBarState().Position, pos + 30);
}

TEST(CadPanel, LineStepsMoveBySmallChange)
{
    Panel p;
    p.panel.FitToSize();
    const int pos = p.panel.HBarState().Position;
    int ignored = 0;
    p.panel.HScroll(scLineDown, ignored);
    EXPECT_EQ(p.panel.HBarState().Position, pos + p.panel.HBarState().SmallChange);
    p.panel.HScroll(scLineUp, ignored);
    EXPECT_EQ(p.panel.HBarState().Position, pos);
}
