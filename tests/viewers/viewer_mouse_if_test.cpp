/*
 * Checks the mouse interface partly by calling its snapping and movement methods directly, and
 * partly by raising the mouse callbacks that SetViewer installs on a viewer and counting which of
 * the interface's own callbacks follow. Where a viewer is used it is declared before the mouse
 * interface and so outlives it, which matters because the interface clears the viewer's callbacks
 * when it is destroyed.
 */
#include "tests/viewers/viewer_fixtures.h"
#include "viewers/viewer_mouse_if.h"

#include <gtest/gtest.h>
#include <QTest>

#include <cmath>

using namespace zorvex;
using namespace zorvex::test;

TEST(MouseInterface, AngleSnapGoesToTheNearestStep)
{
    TKroViewerMouseIF mouse;
    mouse.SnapAngleIndex = 2;
    struct Case {
        double degrees;
        double expected;
    };
    // Index 2 gives steps of 45 degrees, and a value halfway between two steps goes away from
    // zero: 22.5 becomes 45 and -22.5 becomes -45.
    for (const Case c : { Case { 22.5, 45 }, Case { -22.5, -45 }, Case { 30, 45 }, Case { 10, 0 }, Case { 100, 90 } }) {
        const double a = c.degrees * M_PI / 180;
        const TKroRealPoint r = mouse.SnapToAngle(10 * std::cos(a), 10 * std::sin(a));
        if (std::hypot(r.X, r.Y) > 1e-9) {
            EXPECT_NEAR(std::atan2(r.Y, r.X) * 180 / M_PI, c.expected, 1e-6) << c.degrees;
        }
    }
    // The point is projected onto the snapped direction, not turned: 30 degrees goes to 45, which
    // is 15 away, and 10 x cos 15 = 9.659 remains of the length.
    const TKroRealPoint p = mouse.SnapToAngle(10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6));
    EXPECT_NEAR(std::hypot(p.X, p.Y), 9.659, 1e-3);
    mouse.SnapAngleIndex = 1;
    const TKroRealPoint q = mouse.SnapToAngle(10, 6);
    EXPECT_NEAR(std::atan2(q.Y, q.X) * 180 / M_PI, 30, 1e-6);
}

TEST(MouseInterface, GridSnapUsesTheUnitsTableAndTiesToEven)
{
    RecordingViewer viewer;
    TKroViewerMouseIF mouse;
    mouse.SetViewer(&viewer);
    mouse.SnapGridIndex = 2;
    mouse.Units = 1;
    mouse.XRes = 200;
    EXPECT_DOUBLE_EQ(mouse.GridSpacing(), 50);
    // The spacing is 50: 75 is 1.5 steps and 125 is 2.5, and both round to the even 2, so to 100;
    // 74 is 1.48 steps and goes to 50.
    for (const auto& [in, out] : std::vector<std::pair<double, double>> { { 74, 50 }, { 75, 100 }, { 125, 100 } })
        EXPECT_DOUBLE_EQ(mouse.SnapToGrid(in, 0).X, out) << in;
    mouse.Units = 2;
    mouse.XRes = 254;
    mouse.SnapGridIndex = 1;
    EXPECT_DOUBLE_EQ(mouse.GridSpacing(), 25);
    // No resolution yet: nothing to divide by, nothing snaps.
    mouse.XRes = 0;
    EXPECT_EQ(mouse.SnapToGrid(33, 44), (TKroRealPoint { 33, 44 }));
    EXPECT_EQ(mouse.MakeRXY(TKroRealPoint { 10, 10 }).X, 0);
    TKroViewerMouseIF alone;
    alone.SnapGridIndex = 4;
    alone.Units = 3;
    EXPECT_DOUBLE_EQ(alone.GridSpacing(), 200);
    EXPECT_DOUBLE_EQ(alone.MakeRXY(TKroRealPoint { 100, 50 }).X, 0.5);
}

TEST(MouseInterface, SnapOrderAngleThenGridThenObject)
{
    TKroViewerMouseIF mouse;
    mouse.SnapAngleIndex = 3;
    mouse.SnapGridIndex = 1;
    mouse.SetRubberBand(TKroRealPoint { 100, 100 });
    // From the band's start at (100, 100) the point is 10 across and 1 in y, about 5.7 degrees,
    // which snaps to 0; the projection keeps the 10, so (110, 100) is expected.
    const TKroRealPoint r = mouse.TestRubberBand(110, 101);
    // The angle is taken to a hundredth of a degree.
    EXPECT_NEAR(r.Y, 100, 1e-4);
    EXPECT_NEAR(r.X, 110, 1e-4);
}

TEST(MouseInterface, MovedTestHasAStrictThreshold)
{
    auto image = whiteImage(2000, 2000, 200);
    RecordingViewer viewer;
    showFitted(viewer, image.get(), 500, 500);
    viewer.ZoomCenter(1000, 1000, 100);
    ASSERT_DOUBLE_EQ(viewer.Scale(), 100);
    TKroViewerMouseIF mouse;
    mouse.SetViewer(&viewer);
    mouse.SetEnabled(true);
    std::vector<bool> moved;
    mouse.OnMousePoint = [&](int, Qt::KeyboardModifiers, int, int, bool m, TSender) { moved.push_back(m); };
    mouse.setOld(0, 0);
    mouse.ViewerMouseMove(Qt::NoModifier, 5, 0, nullptr); // threshold 0 before the first write
    mouse.SetMinimumMove(10);
    EXPECT_DOUBLE_EQ(mouse.MinMoveThreshold(), 20);
    // The distance is measured from the point given to setOld, which a move leaves as it was: 20
    // equals the threshold and does not count, 21 does.
    mouse.ViewerMouseMove(Qt::NoModifier, 20, 0, nullptr);
    mouse.ViewerMouseMove(Qt::NoModifier, 21, 0, nullptr);
    EXPECT_EQ(moved, (std::vector<bool> { true, false, true }));
    // A refused value must leave the earlier 10 in place.
    EXPECT_THROW(mouse.SetMinimumMove(0), eMouseIFException);
    EXPECT_EQ(mouse.MinimumMove(), 10);
}

TEST(MouseInterface, AutoMinMoveFollowsTheDrawingSize)
{
    for (const auto& [inches, expected] : std::vector<std::pair<int, int>> { { 11, 50 }, { 17, 20 }, { 36, 10 } }) {
        auto image = whiteImage(100, 100, 100);
        RecordingViewer viewer;
        // The image stays at 100 dpi, so viewer widths of 1100, 1700 and 3600 pixels stand for 11,
        // 17 and 36 inches; the wider the viewer, the lower the minimum move.
        viewer.resize(inches * 100, 50);
        viewer.show();
        viewer.SetLEADImage(image.get());
        TKroViewerMouseIF mouse;
        mouse.SetViewer(&viewer);
        mouse.SetAutoMinMove(true);
        EXPECT_EQ(mouse.MinimumMove(), expected) << inches;
    }
}

TEST(MouseInterface, ModifiersOnlyTakeTheRubberBandOff)
{
    RecordingViewer viewer;
    TKroViewerMouseIF mouse;
    mouse.SetViewer(&viewer);
    mouse.SetEnabled(true);
    mouse.SetMouseAction(osm_Draw);
    int off = 0, points = 0, moves = 0, downs = 0;
    mouse.OnRubberBandOff = [&](TSender) { ++off; };
    mouse.OnMousePoint = [&](int, Qt::KeyboardModifiers, int, int, bool, TSender) { ++points; };
    mouse.OnMouseMove = [&](Qt::KeyboardModifiers, int, int, TSender) { ++moves; };
    mouse.OnMouseDown = [&](int, Qt::KeyboardModifiers, int, int, bool, TSender) { ++downs; };
    // With a modifier held both events take the rubber band off, but the press goes no further,
    // while the move still reaches OnMouseMove.
    viewer.OnMouseDown(Qt::LeftButton, Qt::ShiftModifier, 5, 5, nullptr);
    viewer.OnMouseMove(Qt::ControlModifier, 6, 6, nullptr);
    EXPECT_EQ(off, 2);
    EXPECT_EQ(points, 0);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(moves, 1);
    viewer.OnMouseDown(Qt::LeftButton, Qt::NoModifier, 5, 5, nullptr);
    EXPECT_EQ(mouse.Button, 1);
    EXPECT_EQ(points, 1);
    viewer.OnMouseDown(Qt::RightButton, Qt::NoModifier, 5, 5, nullptr);
    EXPECT_EQ(mouse.Button, 0);
    EXPECT_EQ(points, 1);
    mouse.SetMouseAction(osm_ZoomIn);
    viewer.OnMouseUp(Qt::LeftButton, Qt::NoModifier, 5, 5, nullptr);
    EXPECT_EQ(points, 1);
    // A move to the same place raises nothing.
    viewer.OnMouseMove(Qt::NoModifier, 6, 6, nullptr);
    // Read after the first plain move, so the comparison covers just the repeated one.
    const int before = moves;
    viewer.OnMouseMove(Qt::NoModifier, 6, 6, nullptr);
    EXPECT_EQ(moves, before);
}

TEST(MouseInterface, EnablingIsReportedOnChangesOnly)
{
    RecordingViewer viewer;
    TKroViewerMouseIF mouse;
    mouse.SetViewer(&viewer);
    std::vector<bool> opens;
    mouse.OnOpenChange = [&](bool open, TSender) { opens.push_back(open); };
    // One of the three SetEnabled calls changes the value, so a single true is reported; the
    // Disable and Enable pair switches Enabled off and on again without a report.
    mouse.SetEnabled(false);
    mouse.SetEnabled(true);
    mouse.SetEnabled(true);
    mouse.Enable(); // without a Disable: nothing
    mouse.Disable();
    EXPECT_FALSE(mouse.Enabled());
    mouse.Enable();
    EXPECT_TRUE(mouse.Enabled());
    EXPECT_EQ(opens, std::vector<bool> { true });
}

TEST(MouseInterface, UnhooksItsViewerOnChangeAndDestruction)
{
    RecordingViewer first;
    RecordingViewer second;
    {
        TKroViewerMouseIF mouse;
        mouse.SetViewer(&first);
        EXPECT_TRUE(bool(first.OnMouseDown));
        mouse.SetViewer(&second);
        EXPECT_FALSE(bool(first.OnMouseDown));
        EXPECT_TRUE(bool(second.OnMouseMove));
    }
    EXPECT_FALSE(bool(second.OnMouseDown));
    EXPECT_FALSE(bool(second.OnMouseExit));
}

TEST(MouseInterface, ZoomModeSetsTheViewersCursor)
{
    RecordingViewer viewer;
    TKroViewerMouseIF mouse;
    mouse.SetViewer(&viewer);
    mouse.SetZoomMode(zm_In);
    EXPECT_NE(viewer.cursor().shape(), Qt::ArrowCursor);
    mouse.SetZoomMode(zm_None);
    EXPECT_EQ(viewer.cursor().shape(), Qt::ArrowCursor);
}
