/*
 * Checks the arithmetic behind drawing a takeoff against tables of inputs and expected results,
 * with no window involved. The functions under test round lengths, move a point onto an angle or a
 * grid, turn a known distance into a scale factor, plan the rubber band and divide the status
 * bars. They depend on their arguments alone. The click filter is the exception: it remembers the
 * last point it took, so the order of its calls matters.
 */
#include "takeoff_windows/takeoff_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zorvex;

namespace {

TEST(RoundLength, RoundsToTheStepOfTheRoundingCode)
{
    const struct {
        double value;
        int units;
        // The step follows from units and code together: code 7 takes 7.2 to 8.0 in units 1 but
        // leaves 10.3 alone in units 2. Code 0 and units 4 also give the value back unrounded.
        int code;
        // When set, a value between two steps goes to the higher one, 10.51 to 11.0 at a step of
        // 0.5, and a value on a step stays. Otherwise the nearest step wins.
        bool up;
        double rounded;
    } cases[] = {
        { 10.3, 1, 2, false, 10.5 },
        { 10.25, 1, 2, false, 10.0 }, // halves to the even step
        { 10.75, 1, 2, false, 11.0 },
        { 7.2, 1, 7, false, 8.0 },
        { 12.34, 2, 3, true, 12.4 },
        { 12.3, 2, 3, true, 12.3 }, // already on a step, whatever the floating-point noise
        { 10.5, 1, 2, true, 10.5 },
        { 10.51, 1, 2, true, 11.0 },
        { 3.04, 3, 6, false, 3.0 },
        { 10.3, 1, 0, true, 10.3 },
        { 10.3, 4, 2, false, 10.3 },
        { 10.3, 2, 7, false, 10.3 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundLength(c.value, c.units, c.code, c.up), c.rounded)
            << c.value << " units " << c.units << " code " << c.code;
}

TEST(SnapToAngle, SnapsToTheNearestStepAtTheCursorsProjection)
{
    // Points lie 100 from the origin, so a result is 100 times the cosine of the angle to the
    // chosen ray, laid along that ray. For 20° and index 1 the ray is 30°: 100 × cos 10° = 98.481,
    // which gives x = 85.287 and y = 49.240.
    const auto at = [](double degrees) {
        const double r = degrees * M_PI / 180;
        return TKroRealPoint { 100 * std::cos(r), 100 * std::sin(r) };
    };
    const struct {
        double degrees;
        int index;
        double x;
        double y;
    } cases[] = {
        { 44.99, 3, 70.723, 0 },
        { 45.01, 3, 0, 70.723 },
        { 135, 3, -70.711, 0 },
        { 20, 1, 85.287, 49.240 },
        { -44.99, 3, 70.723, 0 },
        { 50, 2, 70.442, 70.442 }, // 100 × cos 5° along 45°
        { 0, 3, 100, 0 },
    };
    for (const auto& c : cases) {
        const TKroRealPoint q = SnapToAngle(at(c.degrees), { 0, 0 }, c.index);
        EXPECT_NEAR(q.X, c.x, 1e-3) << c.degrees;
        EXPECT_NEAR(q.Y, c.y, 1e-3) << c.degrees;
    }
    // The angle is measured from the anchor: the offset (100, 5) is about 3° off horizontal, so y
    // falls back to the anchor's 10 and x stays 10 + 100.
    const TKroRealPoint moved = SnapToAngle({ 110, 15 }, { 10, 10 }, 3);
    EXPECT_NEAR(moved.X, 110, 1e-2);
    EXPECT_NEAR(moved.Y, 10, 1e-9);
}

TEST(SnapToGrid, StepsOfTheGridFromTheAnchor)
{
    // Spacing is the length listed at the index times the third argument: 1/4 × 200 = 50 for
    // inches, 0.25 × 78.74 = 19.685 for centimetres. Units 3 shares the inch fractions.
    EXPECT_DOUBLE_EQ(SnapGridSpacing(1, 2, 200), 50);
    EXPECT_DOUBLE_EQ(SnapGridSpacing(3, 1, 200), 25);
    EXPECT_DOUBLE_EQ(SnapGridSpacing(1, 4, 200), 200);
    EXPECT_DOUBLE_EQ(SnapGridSpacing(2, 1, 78.74), 19.685);
    EXPECT_DOUBLE_EQ(SnapGridSpacing(2, 4, 78.74), 157.48);
    // Zero means no grid, either because "None" is chosen or because the units have no list.
    // SnapToGrid then returns the point untouched.
    EXPECT_EQ(SnapGridSpacing(1, 0, 200), 0);
    EXPECT_EQ(SnapGridSpacing(4, 2, 200), 0);

    // Whole steps are counted from the anchor: 127 / 50 rounds to 3, giving 10 + 150, and -40 / 50
    // rounds to -1, giving 10 - 50.
    const TKroRealPoint q = SnapToGrid({ 137, -30 }, { 10, 10 }, 50);
    EXPECT_DOUBLE_EQ(q.X, 160);
    EXPECT_DOUBLE_EQ(q.Y, -40);
    const TKroRealPoint m = SnapToGrid({ 30, 0 }, { 0, 0 }, 19.685);
    EXPECT_DOUBLE_EQ(m.X, 39.37);
    const TKroRealPoint none = SnapToGrid({ 33, 44 }, { 0, 0 }, 0);
    EXPECT_EQ(none, (TKroRealPoint { 33, 44 }));

    // The order of these texts has to match the index SnapGridSpacing takes.
    EXPECT_EQ(SnapGridItems(1), (QStringList { "None", "1/8\"", "1/4\"", "1/2\"", "1\"" }));
    EXPECT_EQ(SnapGridItems(2), (QStringList { "None", "0.25cm", "0.5cm", "1cm", "2cm" }));
    EXPECT_EQ(SnapGridItems(0), QStringList { "None" });
}

TEST(KnownDistance, FactorFromTheDistanceOverTheLine)
{
    // The ratio 10 / 1.25 = 8 is multiplied by 12 for units 1 and 3; units 2 multiply by 100.
    EXPECT_DOUBLE_EQ(KnownDistanceFactor(10, 1.25, 1), 96);
    EXPECT_DOUBLE_EQ(KnownDistanceFactor(10, 1.25, 3), 96);
    EXPECT_DOUBLE_EQ(KnownDistanceFactor(5, 5, 2), 100);
    const struct {
        // NaN must be refused too, and a plain test for distance <= 0 would let it through,
        // because that comparison is false for NaN.
        double distance;
        double length;
        int units;
        const char* message;
    } refused[] = {
        { 10, 1.25, 4, "Units not set" },
        { 10, 1.25, 0, "Units not set" },
        { 10, 0, 1, KnownDistanceZeroLine },
        { 0, 1.25, 1, KnownDistanceNotPositive },
        { -3, 1.25, 2, KnownDistanceNotPositive },
        { NAN, 1.25, 2, KnownDistanceNotPositive },
    };
    for (const auto& r : refused) {
        try {
            KnownDistanceFactor(r.distance, r.length, r.units);
            // Reached only when nothing was thrown; without it an accepted bad input would pass
            // unnoticed.
            ADD_FAILURE() << r.message;
        } catch (const eKnownDistanceException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(r.message));
        }
    }
}

TEST(KnownDistance, TheSkewIsTakenFromTheLeftEnd)
{
    const TKroKnownDistanceLine forward = KnownDistanceLine({ 1, 1 }, { 4, 5 });
    const TKroKnownDistanceLine backward = KnownDistanceLine({ 4, 5 }, { 1, 1 });
    EXPECT_DOUBLE_EQ(forward.Length, 5);
    EXPECT_DOUBLE_EQ(backward.Length, 5);
    EXPECT_DOUBLE_EQ(forward.Skew, backward.Skew);
    EXPECT_DOUBLE_EQ(forward.Skew, std::atan2(4, 3));
    // Drawn from right to left, the raw angle would be π rather than 0.
    EXPECT_EQ(KnownDistanceLine({ 9, 2 }, { 1, 2 }).Skew, 0);
}

TEST(RubberBandPlan, SegmentsByTakeoffMode)
{
    const struct {
        TTabletAction mode;
        int listCount;
        bool firstPoint;
        int shape;
        // Whether to draw and how many segments to draw are separate answers: taCount expects
        // drawing with no segments, taAnnotate no drawing.
        bool draw;
        int count;
        bool toStart;
    } cases[] = {
        { taScale, 1, false, 0, true, 1, false },
        { taScale, 2, false, 0, true, 0, false },
        { taDeskew, 3, false, 0, true, 1, false },
        { taCount, 5, false, 0, true, 0, false },
        { taSelectLayer, 0, true, 0, true, 0, false },
        { taContLine, 4, false, 0, true, 1, false },
        { taSecLine, 2, true, 0, true, 0, false },
        { taArea, 6, false, 3, true, 3, true },
        { taHighlight, 1, false, 1, true, 1, true },
        { taNone, 0, true, 0, false, 0, false },
        { taAnnotate, 2, false, 0, false, 0, false },
    };
    for (const auto& c : cases) {
        const TKroBandPlan p = RubberBandPlan(c.mode, c.listCount, c.firstPoint, c.shape);
        EXPECT_EQ(p.Draw, c.draw) << c.mode;
        EXPECT_EQ(p.Count, c.count) << c.mode;
        EXPECT_EQ(p.ToAreaStart, c.toStart) << c.mode;
    }
}

TEST(ClickFilter, TakesAPointBeyondTheStepOnEitherAxis)
{
    TKroClickFilter f;
    EXPECT_TRUE(f.Accept({ 0.5, 0.5 }, 10));
    // Exactly 10 away on both axes is not beyond the step. The refused point is not remembered
    // either: measured from it, the next click would be refused as well.
    EXPECT_FALSE(f.Accept({ 10.5, 10.5 }, 10));
    EXPECT_TRUE(f.Accept({ 10.6, 0.5 }, 10));
    EXPECT_FALSE(f.Accept({ 0.7, 10.5 }, 10));
    EXPECT_TRUE(f.Accept({ 10.6, -9.6 }, 10));
    // With the last point forgotten, the very same position is taken again.
    f.Forget();
    EXPECT_TRUE(f.Accept({ 10.6, -9.6 }, 10));
}

TEST(StatusPanels, WidthsOfTheTwoStatusBars)
{
    EXPECT_EQ(InfoPanelWidths(1005), (std::array<int, 4> { 300, 200, 200, 300 }));
    // The division by ten comes before the multiplication, so 9 gives zeros and the 5 left over
    // from 1005 goes to no panel.
    EXPECT_EQ(InfoPanelWidths(9), (std::array<int, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ(TakeoffPanelWidths(600), (std::array<int, 4> { 100, 100, 100, 300 }));
}

} // namespace
