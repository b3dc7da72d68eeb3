/*
 * Drives a rubber band with points in drawing units and looks at what reaches its canvas in screen
 * pixels. The fixture installs a recording canvas and a scaling callback, and the tests then
 * compare the recorded draws and erases by count, order and shape. The rule under test is pairing:
 * a band comes off with the shape it was drawn with, even after the points, the pen or the view
 * have changed.
 */
#include "takeoff_windows/kro_rubberband.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace zorvex;

namespace {

// Records what the band puts on and takes off.
class RecordingCanvas : public TKroBandCanvas {
public:
    // The flag tells a draw (true) from an erase (false). The shape is stored by value, so later
    // changes to the band cannot alter what was recorded.
    struct Call {
        bool draw;
        TKroBandShape band;
    };
    std::vector<Call> calls;
    void DrawBand(const TKroBandShape& Band) override { calls.push_back({ true, Band }); }
    void EraseBand(const TKroBandShape& Band) override { calls.push_back({ false, Band }); }
};

class Rubberband : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The canvas has to be set before the first band, or the recorder would miss it. The int
        // conversion cuts fractions off, and the sample points are even, so halving them is exact:
        // 100,40 becomes 50,20.
        band.SetCanvas(&canvas);
        // Drawing units are half a screen pixel.
        band.OnGetScaledPoint = [](double X, double Y, QPoint& P, TSender) { P = QPoint(int(X / 2), int(Y / 2)); };
    }
    TKroRubberband band;
    RecordingCanvas canvas;
    const TKroRealPoint a { 10, 10 };
    const TKroRealPoint b { 100, 40 };
    const TKroRealPoint c { 20, 200 };
};

TEST_F(Rubberband, StartsEnabledBlackOneWideAndOff)
{
    // Uses its own band because the fixture's already has a canvas and a scaling callback. With no
    // callback, 7,9 scales to 0,0.
    TKroRubberband fresh;
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_EQ(fresh.LineColor(), 0u);
    EXPECT_EQ(fresh.LineWidth(), 1);
    EXPECT_FALSE(fresh.RubberBandOn());
    EXPECT_EQ(fresh.Point1(), TKroRealPoint());
    EXPECT_EQ(fresh.OffsetScalePoint(7, 9), QPoint(0, 0));
}

TEST_F(Rubberband, TheSamePointsTwiceLeaveOneBand)
{
    band.Rubberband(a, b, c, true, false, 1);
    band.Rubberband(a, b, c, true, false, 1);
    // The second call carries equal arguments and must cause neither an erase nor another draw, so
    // the only entry is the first draw.
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_TRUE(canvas.calls[0].draw);
    EXPECT_EQ(canvas.calls[0].band.A, QPoint(5, 5));
    EXPECT_EQ(canvas.calls[0].band.B, QPoint(50, 20));
    EXPECT_EQ(canvas.calls[0].band.Count, 1);
    EXPECT_TRUE(band.RubberBandOn());
}

TEST_F(Rubberband, AMovedCursorTakesTheOldBandOffBeforeTheNewOneGoesOn)
{
    band.Rubberband(a, b, c, true, false, 2);
    band.Rubberband(a, { 120, 60 }, c, true, true, 2);
    // The order is draw, erase, draw. The erase must equal the first shape in full, as an erase at
    // the new place would leave the old band standing. The new end 120,60 halves to 60,30.
    ASSERT_EQ(canvas.calls.size(), 3u);
    EXPECT_FALSE(canvas.calls[1].draw);
    EXPECT_EQ(canvas.calls[1].band, canvas.calls[0].band);
    EXPECT_TRUE(canvas.calls[2].draw);
    EXPECT_EQ(canvas.calls[2].band.B, QPoint(60, 30));
    EXPECT_TRUE(canvas.calls[2].band.Snap);
    EXPECT_EQ(band.Point2(), (TKroRealPoint { 120, 60 }));
}

TEST_F(Rubberband, DisabledItOnlyTakesTheBandOff)
{
    band.Rubberband(a, b, c, true, false, 1);
    band.SetEnabled(false);
    band.Rubberband(a, { 1, 1 }, c, true, false, 1);
    // One draw and one erase are expected over the three steps. The count does not tell whether
    // disabling or the later call does the erasing, only that 1,1 is not drawn and the stored
    // points return to their defaults.
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_FALSE(canvas.calls[1].draw);
    EXPECT_FALSE(band.RubberBandOn());
    EXPECT_EQ(band.Point1(), TKroRealPoint());
}

TEST_F(Rubberband, CountZeroStillCountsAsOn)
{
    // Being on is a state of its own and cannot be read from Count. A band with Count 0 still gets
    // its erase, which carries the same 0.
    band.Rubberband(a, b, c, true, false, 0);
    EXPECT_TRUE(band.RubberBandOn());
    band.BandOff();
    EXPECT_FALSE(band.RubberBandOn());
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[1].band.Count, 0);
}

TEST_F(Rubberband, ANewPenTakesTheBandOffWithTheOldOne)
{
    band.Rubberband(a, b, c, true, true, 1);
    band.SetLineColor(255);
    // Changing the colour erases at once with the old colour 0 and draws nothing until the next
    // Rubberband call. The snap flag outlives the erase.
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_FALSE(canvas.calls[1].draw);
    EXPECT_EQ(canvas.calls[1].band.Color, 0u);
    EXPECT_TRUE(band.Snap());
    band.Rubberband(a, b, c, true, false, 1);
    EXPECT_EQ(canvas.calls.back().band.Color, 255u);
    band.SetLineWidth(3);
    band.Rubberband(a, b, c, true, false, 1);
    EXPECT_EQ(canvas.calls.back().band.Width, 3);
}

TEST_F(Rubberband, ACallFromInsideADrawIsIgnored)
{
    class Reentering : public TKroBandCanvas {
    public:
        TKroRubberband* band = nullptr;
        int draws = 0;
        void DrawBand(const TKroBandShape&) override
        {
            // The nested call uses other points, so the check for repeated points would not stop
            // it. Without a guard it would draw again and replace the stored points; one draw and
            // an unchanged Point2 show that it was dropped.
            ++draws;
            band->Rubberband({ 1, 1 }, { 2, 2 }, {}, true, false, 1);
        }
        void EraseBand(const TKroBandShape&) override { }
    } reentering;
    reentering.band = &band;
    band.SetCanvas(&reentering);
    band.Rubberband(a, b, c, true, false, 1);
    EXPECT_EQ(reentering.draws, 1);
    EXPECT_EQ(band.Point2(), b);
}

} // namespace

TEST_F(Rubberband, ARefreshMovesTheBandWithTheViewAndOnlyThen)
{
    band.Rubberband(a, b, c, true, false, 2);
    // A repaint with the view unchanged leaves the band as it is.
    band.Refresh();
    ASSERT_EQ(canvas.calls.size(), 1u);

    // The view zoomed: one drawing unit is now a whole pixel.
    band.OnGetScaledPoint = [](double X, double Y, QPoint& P, TSender) { P = QPoint(int(X), int(Y)); };
    // Replacing the callback does not touch the canvas; Refresh has to scale the stored points
    // again. End b goes from 50,20 to 100,40, so the old shape is erased and the new one drawn,
    // while Point2 stays in drawing units.
    band.Refresh();
    ASSERT_EQ(canvas.calls.size(), 3u);
    EXPECT_FALSE(canvas.calls[1].draw);
    EXPECT_EQ(canvas.calls[1].band, canvas.calls[0].band);
    EXPECT_TRUE(canvas.calls[2].draw);
    EXPECT_EQ(canvas.calls[2].band.A, QPoint(10, 10));
    EXPECT_EQ(canvas.calls[2].band.B, QPoint(100, 40));
    EXPECT_EQ(canvas.calls[2].band.C, QPoint(20, 200));
    EXPECT_TRUE(band.RubberBandOn());
    EXPECT_EQ(band.Point2(), b);

    // The moved band comes off as it went on; a band that is off stays off.
    band.BandOff();
    ASSERT_EQ(canvas.calls.size(), 4u);
    EXPECT_EQ(canvas.calls[3].band, canvas.calls[2].band);
    band.Refresh();
    EXPECT_EQ(canvas.calls.size(), 4u);
    EXPECT_FALSE(band.RubberBandOn());
}
