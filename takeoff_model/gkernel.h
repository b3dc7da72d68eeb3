#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Plane geometry on real coordinates. Failures never raise: a failing function returns 0
// (DistPntLine 1), a failing procedure leaves its output untouched, and GetGeomError names the cause.
namespace zorvex::GKernel {

struct RXYCoord {
    double X = 0;
    double Y = 0;
};

// x² + y² + D·x + E·y + F = 0 with centre CP and radius Rad.
struct CircleEq {
    RXYCoord CP;
    double Rad = 0;
    double D = 0;
    double E = 0;
    double F = 0;
};

// A·x + B·y + C = 0.
struct LineEq {
    double A = 0;
    double B = 0;
    double C = 0;
};

// A point and a direction.
struct ParamLineEq {
    double X0 = 0;
    double Y0 = 0;
    double DX = 0;
    double DY = 0;
};

// Error codes left in GetGeomError.
constexpr int geNone = 0;
constexpr int geBadKind = 1;
constexpr int geSamePoints = 2;
constexpr int geZeroDirection = 4;
constexpr int geNoCircle = 5;
constexpr int geDegenerateTriangle = 9;
constexpr int geNotSquare = 10;
constexpr int gePseudoAngleTooLarge = 19;
constexpr int geNegativeAngle = 20;
constexpr int geTooFewPoints = 41;
constexpr int gePolygonNotClosed = 62;

// Module state: one per process, all zero or off until changed. Tests may reset it.
void SetGeomTolerance(double Eps);
double GeomTolerance();
int GetGeomError();
void SetGeomError(std::uint8_t Code);
void AbsDistancesOn();
void NormaliseLinesOn();
bool AbsDistances();
bool NormaliseLines();
void ResetGeomState();

// Tolerant tests; in the two-argument forms `a` is the reference that scales the tolerance.
bool TolZero(double x);
bool TolNotZero(double x);
bool TolNonNeg(double x);
bool TolPositive(double x);
bool TolNonPos(double x);
bool TolNegative(double x);
bool TolEqual(double a, double b);
bool TolGE(double a, double b);
bool TolGT(double a, double b);
bool TolLE(double a, double b);
bool TolLT(double a, double b);

// Inline: quantities measure every segment of every cell with them.
inline double SumSquares(double a, double b)
{
    return a * a + b * b;
}
inline double PointDistance(const RXYCoord& P1, const RXYCoord& P2)
{
    return std::sqrt(SumSquares(P2.X - P1.X, P2.Y - P1.Y));
}
double SafeInverse(double x);
bool SamePoint(const RXYCoord& P1, const RXYCoord& P2);
// Uses the factor 57.29257795131 rather than 180/π: quantities already stored were computed with it.
double RadToDegree(double r);
RXYCoord MidPoint(const RXYCoord& P1, const RXYCoord& P2);
void CompleteCircleEq(CircleEq& C);
double HalfAngleTan(double t);

// Kind 0 pseudo-angle in [0, 4), 1 degrees, 2 radians; counter-clockwise from +X, Y up.
double LineAngle(std::uint8_t Kind, const RXYCoord& P1, const RXYCoord& P2);
// Unit 0 degrees, 1 radians.
double PseudoAngleToAngle(std::uint8_t Unit, double x);
// Kind 0 of the vector V, 1 of the pseudo-angle x, 2 of x in degrees, 3 of x in radians; 1..4, 0 on error.
int Quadrant(std::uint8_t Kind, const RXYCoord& V, double x);
// Kind 0 fills Eq, kind 1 fills Par (direction from P2 to P1).
void LineEquation(std::uint8_t Kind, const RXYCoord& P1, const RXYCoord& P2, LineEq& Eq, ParamLineEq& Par);
// Distance of P from the line Eq (kind 0, signed), Par (kind 1) or through L1 and L2 (kind 2).
double DistPntLine(std::uint8_t Kind, const RXYCoord& P, const RXYCoord& L1, const RXYCoord& L2, const LineEq& Eq,
    const ParamLineEq& Par);
void IntBisectTriangle(const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3, RXYCoord& Centre);
// Kind 0 on the diameter P1-P2, 1 through P1, P2, P3, 2 inscribed in the triangle, 3 inscribed in the
// square with diagonal P1-P2. Circle is written only on success.
void CircleEquation(std::uint8_t Kind, const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3, CircleEq& Circle);
// Shoelace area of a closed polygon; Count includes the repeated first point.
double AreaPoly(const RXYCoord* Points, int Count);
double AreaPoly(const std::vector<RXYCoord>& Points);

} // namespace zorvex::GKernel
