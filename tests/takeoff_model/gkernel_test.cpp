/*
 * Checks plane geometry routines against values worked out by hand. The routines share global
 * state: a tolerance, the last error code and two switches for line equations and signed
 * distances. Failures are reported through GetGeomError() while the call returns a fixed number or
 * leaves its output alone, so tests read the code straight after the call. Many routines take a
 * kind number that selects the input or the unit, and an unknown kind gives geBadKind.
 */
#include "takeoff_model/gkernel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zorvex::GKernel;

namespace {

// Gives each test the same starting state. It is reset on both sides because a setting left on,
// such as NormaliseLines after an inscribed circle, would change the distances other tests expect.
class GKernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGeomState();
        SetGeomTolerance(1e-12);
    }
    void TearDown() override { ResetGeomState(); }
};

} // namespace

TEST(GKernelTolerance, IsExactUntilSetAndScalesWithTheReference)
{
    // This test does not use the fixture, so it resets the state itself before and after; the
    // first two checks need the tolerance still unset.
    ResetGeomState();
    EXPECT_FALSE(TolZero(1e-13));
    EXPECT_FALSE(TolEqual(1, 1 + 1e-12));
    SetGeomTolerance(1e-12);
    // TolZero compares with the tolerance itself, so 1e-13 passes and 2e-12 does not. TolEqual
    // scales it by the first argument.
    EXPECT_TRUE(TolZero(1e-13));
    EXPECT_FALSE(TolZero(2e-12));
    EXPECT_TRUE(TolEqual(1, 1 + 1e-12));
    EXPECT_FALSE(TolEqual(1, 1 + 1e-11));
    // A reference of 0 makes the comparison exact.
    EXPECT_FALSE(TolEqual(0, 1e-300));
    EXPECT_TRUE(TolGE(1, 1 - 1e-12));
    EXPECT_FALSE(TolGT(1, 1 + 1e-12));
    ResetGeomState();
}

TEST_F(GKernelTest, LineAngleUsesTheStoredDegreeFactor)
{
    // Kind 0 gives a pseudo-angle that grows by 1 per quarter turn, kind 1 degrees and kind 2
    // radians. Directions along the axes give exact degrees, but (1, 1) goes through the stored
    // factor and gives 44.9974855, and (-1, -1) adds 180 to that.
    const struct {
        int kind;
        RXYCoord to;
        double angle;
    } cases[] = {
        { 1, { 0, 5 }, 90 },
        { 1, { -5, 0 }, 180 },
        { 1, { 0, -5 }, 270 },
        { 1, { 5, 0 }, 0 },
        { 1, { 1, 1 }, 44.9974855 },
        { 0, { 0, 1 }, 1 },
        { 0, { -1, 0 }, 2 },
        { 2, { -1, 0 }, 3.1415922 },
        { 2, { 0, -1 }, 4.7123883 },
        { 1, { -1, -1 }, 224.9974855 },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(LineAngle(static_cast<std::uint8_t>(c.kind), { 0, 0 }, c.to), c.angle, 1e-7)
            << c.kind << " " << c.to.X << "," << c.to.Y;
        EXPECT_EQ(GetGeomError(), geNone);
    }
    // 45 degrees through the stored factor, not 180/pi.
    EXPECT_NEAR(RadToDegree(std::atan(1.0)), 0.7853981633974483 * 57.29257795131, 1e-12);
    // An angle of 0 is also a valid answer, so only the error code shows that the two points
    // coincide.
    EXPECT_EQ(LineAngle(2, { 3, 4 }, { 3, 4 }), 0);
    EXPECT_EQ(GetGeomError(), geSamePoints);
    EXPECT_EQ(LineAngle(3, { 0, 0 }, { 1, 0 }), 0);
    EXPECT_EQ(GetGeomError(), geBadKind);
}

TEST_F(GKernelTest, PseudoAngleErrorsGiveZero)
{
    // A pseudo-angle must be at least 0 and below 4, a full turn. The later call with 0 also
    // returns 0 but sets geNone, which shows that a good call clears the earlier error.
    EXPECT_EQ(PseudoAngleToAngle(0, 4), 0);
    EXPECT_EQ(GetGeomError(), gePseudoAngleTooLarge);
    EXPECT_EQ(PseudoAngleToAngle(0, -1), 0);
    EXPECT_EQ(GetGeomError(), geNegativeAngle);
    EXPECT_EQ(PseudoAngleToAngle(0, 0), 0);
    EXPECT_EQ(GetGeomError(), geNone);
    EXPECT_DOUBLE_EQ(PseudoAngleToAngle(1, 2), 3.1415922);
    EXPECT_EQ(PseudoAngleToAngle(5, 1), 0);
    EXPECT_EQ(GetGeomError(), geBadKind);
}

TEST_F(GKernelTest, QuadrantOfVectorsPseudoAnglesAndAngles)
{
    // Kind 0 reads the vector, and kinds 1 to 3 read x as a pseudo-angle, degrees or radians. An
    // angle on a boundary belongs to the quadrant below it: 450 is reduced to 90 and gives 1,
    // while 90.0000001 gives 2. Quadrant 0 marks an error.
    const struct {
        int kind;
        RXYCoord v;
        double x;
        int quadrant;
        int error;
    } cases[] = {
        { 0, { 1, 0 }, 0, 1, geNone },
        { 0, { 0, 1 }, 0, 1, geNone },
        { 0, { -1, 0 }, 0, 2, geNone },
        { 0, { -1, -1 }, 0, 3, geNone },
        { 0, { 0, -1 }, 0, 4, geNone },
        { 1, {}, 3.5, 4, geNone },
        { 1, {}, 4, 0, gePseudoAngleTooLarge },
        { 2, {}, 450, 1, geNone },
        { 2, {}, 90, 1, geNone },
        { 2, {}, 90.0000001, 2, geNone },
        { 2, {}, 359, 4, geNone },
        { 2, {}, -1, 0, geNegativeAngle },
        { 3, {}, 3.14159265358979, 2, geNone },
        { 4, {}, 0, 0, geBadKind },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quadrant(static_cast<std::uint8_t>(c.kind), c.v, c.x), c.quadrant) << c.kind << " " << c.x;
        EXPECT_EQ(GetGeomError(), c.error) << c.kind << " " << c.x;
    }
    // A huge angle is reduced rather than counted down one turn at a time.
    EXPECT_GE(Quadrant(2, {}, 1e300), 1);
    EXPECT_GE(Quadrant(2, {}, INFINITY), 1);
}

TEST_F(GKernelTest, CircleThroughThreePoints)
{
    CircleEq c;
    // Kind 1 puts the circle through three points. D, E and F belong to x² + y² + Dx + Ey + F = 0,
    // so centre (1, 1) and squared radius 2 give -2, -2 and 1 + 1 - 2 = 0.
    CircleEquation(1, { 0, 0 }, { 2, 0 }, { 0, 2 }, c);
    EXPECT_EQ(GetGeomError(), geNone);
    EXPECT_DOUBLE_EQ(c.CP.X, 1);
    EXPECT_DOUBLE_EQ(c.CP.Y, 1);
    EXPECT_DOUBLE_EQ(c.Rad, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(c.D, -2);
    EXPECT_DOUBLE_EQ(c.E, -2);
    EXPECT_NEAR(c.F, 0, 1e-12);

    CircleEq untouched;
    // The value 77 is a marker: it must survive the failing calls below, because a failed call may
    // not write to its output.
    untouched.Rad = 77;
    CircleEquation(1, { 0, 0 }, { 1, 1 }, { 2, 2 }, untouched);
    EXPECT_EQ(GetGeomError(), geNoCircle);
    EXPECT_EQ(untouched.Rad, 77);

    // Kind 3 takes opposite corners of a square. These span 2 by 3, so no square fits.
    CircleEquation(3, { 0, 0 }, { 2, 3 }, {}, untouched);
    EXPECT_EQ(GetGeomError(), geNotSquare);
    EXPECT_EQ(untouched.Rad, 77);
    CircleEquation(0, { 1, 1 }, { 1, 1 }, {}, untouched);
    EXPECT_EQ(GetGeomError(), geNoCircle);
    CircleEquation(9, { 0, 0 }, { 1, 1 }, {}, untouched);
    EXPECT_EQ(GetGeomError(), geBadKind);
    EXPECT_EQ(untouched.Rad, 77);
}

TEST_F(GKernelTest, OtherCircleKinds)
{
    CircleEq c;
    // Kind 0 takes the two ends of a diameter, so (0, 0) and (4, 0) give centre (2, 0) and radius
    // 2.
    CircleEquation(0, { 0, 0 }, { 4, 0 }, {}, c);
    EXPECT_DOUBLE_EQ(c.CP.X, 2);
    EXPECT_DOUBLE_EQ(c.Rad, 2);
    EXPECT_DOUBLE_EQ(c.F, 0);

    CircleEquation(3, { 0, 0 }, { 2, 2 }, {}, c);
    EXPECT_DOUBLE_EQ(c.CP.X, 1);
    EXPECT_DOUBLE_EQ(c.CP.Y, 1);
    EXPECT_DOUBLE_EQ(c.Rad, 1);

    // The 3-4-5 triangle has its incircle of radius 1 at (1, 1); the inscribed kind leaves
    // NormaliseLines on for good, and AbsDistances as it was.
    EXPECT_FALSE(NormaliseLines());
    // The radius follows from the sides: (3 + 4 - 5) / 2 = 1.
    CircleEquation(2, { 0, 0 }, { 4, 0 }, { 0, 3 }, c);
    EXPECT_EQ(GetGeomError(), geNone);
    EXPECT_NEAR(c.CP.X, 1, 1e-12);
    EXPECT_NEAR(c.CP.Y, 1, 1e-12);
    EXPECT_NEAR(c.Rad, 1, 1e-12);
    EXPECT_TRUE(NormaliseLines());
    EXPECT_FALSE(AbsDistances());
}

TEST_F(GKernelTest, DistancesFromLines)
{
    LineEq eq;
    ParamLineEq par;
    LineEquation(1, { 0, 0 }, { 2, 0 }, eq, par);
    // Kind 1 measures from the parametric line, kind 2 from a line through the two points given.
    EXPECT_DOUBLE_EQ(DistPntLine(1, { 1, 3 }, {}, {}, eq, par), 3);
    // Not normalised: the implicit form is only proportional to the distance, and signed.
    EXPECT_DOUBLE_EQ(DistPntLine(2, { 0, 1 }, { 0, 0 }, { 2, 0 }, eq, par), -2);
    // This global switch drops the sign but not the scale: the point is 1 away and the line's
    // points are 2 apart, so the result goes from -2 to 2.
    AbsDistancesOn();
    EXPECT_DOUBLE_EQ(DistPntLine(2, { 0, 1 }, { 0, 0 }, { 2, 0 }, eq, par), 2);

    // A failed distance returns 1, not 0, so the error code must be read to tell it from a real
    // distance.
    EXPECT_EQ(DistPntLine(1, { 1, 1 }, {}, {}, eq, ParamLineEq()), 1);
    EXPECT_EQ(GetGeomError(), geZeroDirection);
    EXPECT_EQ(DistPntLine(2, { 1, 1 }, { 5, 5 }, { 5, 5 }, eq, par), 1);
    EXPECT_EQ(GetGeomError(), geSamePoints);
    EXPECT_EQ(DistPntLine(7, { 1, 1 }, {}, {}, eq, par), 1);
    EXPECT_EQ(GetGeomError(), geBadKind);

    LineEq kept { 1, 2, 3 };
    LineEquation(0, { 1, 1 }, { 1, 1 }, kept, par);
    EXPECT_EQ(GetGeomError(), geSamePoints);
    EXPECT_EQ(kept.C, 3);

    RXYCoord centre { 9, 9 };
    IntBisectTriangle({ 0, 0 }, { 0, 0 }, { 1, 0 }, centre);
    EXPECT_EQ(GetGeomError(), geDegenerateTriangle);
    EXPECT_EQ(centre.X, 9);
}

TEST_F(GKernelTest, AreaOfClosedPolygons)
{
    const std::vector<RXYCoord> square { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } };
    EXPECT_DOUBLE_EQ(AreaPoly(square), 1);
    EXPECT_EQ(GetGeomError(), geNone);

    // Passing four of the five points leaves out the repeated first point, and the polygon no
    // longer counts as closed.
    EXPECT_EQ(AreaPoly(square.data(), 4), 0);
    EXPECT_EQ(GetGeomError(), gePolygonNotClosed);

    const std::vector<RXYCoord> closedPair { { 3, 3 }, { 3, 3 } };
    EXPECT_EQ(AreaPoly(closedPair), 0);
    EXPECT_EQ(GetGeomError(), geTooFewPoints);
    // Both faults: too few points wins.
    const std::vector<RXYCoord> openPair { { 0, 0 }, { 1, 1 } };
    EXPECT_EQ(AreaPoly(openPair), 0);
    EXPECT_EQ(GetGeomError(), geTooFewPoints);

    // Legs of 4 and 3 give 4 * 3 / 2 = 6; the offset of 1000 must not affect the area.
    const std::vector<RXYCoord> farTriangle { { 1000, 1000 }, { 1004, 1000 }, { 1000, 1003 }, { 1000, 1000 } };
    EXPECT_DOUBLE_EQ(AreaPoly(farTriangle), 6);
}

TEST_F(GKernelTest, SmallRoutines)
{
    const RXYCoord m = MidPoint({ 4, 1 }, { 0, 5 });
    EXPECT_DOUBLE_EQ(m.X, 2);
    EXPECT_DOUBLE_EQ(m.Y, 3);
    // An input within the tolerance of 1e-12 counts as zero and gives 0 instead of a huge inverse.
    EXPECT_EQ(SafeInverse(1e-13), 0);
    EXPECT_DOUBLE_EQ(SafeInverse(4), 0.25);
    EXPECT_EQ(HalfAngleTan(0), 0);
    // Takes the tangent of an angle and returns that of half the angle: 1 belongs to 45 degrees,
    // and the tangent of 22.5 degrees is the square root of 2, less 1.
    EXPECT_DOUBLE_EQ(HalfAngleTan(1), std::sqrt(2.0) - 1);
    EXPECT_TRUE(SamePoint({ 1, 1 }, { 1 + 1e-13, 1 }));
    EXPECT_DOUBLE_EQ(PointDistance({ 0, 0 }, { 3, 4 }), 5);
}
