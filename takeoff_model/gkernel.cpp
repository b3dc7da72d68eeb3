/*
 * Does plane geometry on points, lines, circles and closed polygons, using comparisons that allow
 * for a tolerance. The tolerance, the last error and two switches sit in one shared state object,
 * so a setting made by one caller changes the results of later calls. A routine that can fail
 * clears the error on entry and sets it on failure, so the error must be read before the next such
 * call. Larger routines build on smaller ones: a line angle passes through a quadrant and a
 * pseudo-angle before it becomes degrees or radians.
 */
#include "takeoff_model/gkernel.h"

#include <algorithm>
#include <cmath>

namespace zorvex::GKernel {

namespace {

struct GeomState {
    double Eps = 0;
    // Derived from Eps by SetGeomTolerance; the two must change together, or the one- and
    // two-argument tests would work to different tolerances.
    double TwoEps = 0;
    int GeomError = 0;
    bool AbsDistances = false;
    bool NormaliseLines = false;
};

GeomState state;

// Stored with these values; quantities and angles already in workbooks depend on them.
constexpr double RadToDegreeFactor = 57.29257795131;
constexpr double QuarterTurn = 1.5707961;
constexpr double HalfTurn = 3.1415922;
constexpr double ThreeQuarterTurn = 4.7123883;

// Sets the radian limits in Quadrant only; PseudoAngleToAngle adds the stored turn constants above
// instead.
constexpr double Pi = 3.14159265358979323846;

double finalDistance(double d)
{
    return state.AbsDistances ? std::fabs(d) : d;
}

// Reduces a large angle before the subtracting loop so that a huge value cannot spin it forever.
double reduceTurns(double x, double turn)
{
    if (x > turn * 1e6)
        x = std::fmod(x, turn);
    while (TolGE(turn, x))
        x -= turn;
    return x;
}

} // namespace

void SetGeomTolerance(double Eps)
{
    state.Eps = Eps;
    state.TwoEps = Eps + Eps;
}

double GeomTolerance()
{
    return state.Eps;
}

int GetGeomError()
{
    return state.GeomError;
}

void SetGeomError(std::uint8_t Code)
{
    state.GeomError = Code;
}

void AbsDistancesOn()
{
    state.AbsDistances = true;
}

// There is no call that switches this off by itself; it stays set until ResetGeomState, which also
// clears the tolerance, the error and AbsDistances.
void NormaliseLinesOn()
{
    state.NormaliseLines = true;
}

bool AbsDistances()
{
    return state.AbsDistances;
}

bool NormaliseLines()
{
    return state.NormaliseLines;
}

void ResetGeomState()
{
    state = GeomState();
}

bool TolZero(double x)
{
    return std::fabs(x) <= state.Eps;
}

bool TolNotZero(double x)
{
    return std::fabs(x) > state.Eps;
}

bool TolNonNeg(double x)
{
    return x >= -state.Eps;
}

bool TolPositive(double x)
{
    return x > state.Eps;
}

bool TolNonPos(double x)
{
    return x <= state.Eps;
}

bool TolNegative(double x)
{
    return x < -state.Eps;
}

// The allowance is relative to a: with Eps 0.001, TolEqual(100, 100.15) holds because up to 0.2 is
// allowed. With a equal to 0 nothing is allowed, so comparisons against zero belong to TolZero and
// its one-argument companions, which use Eps as an absolute limit.
bool TolEqual(double a, double b)
{
    return std::fabs(b - a) <= std::fabs(a) * state.TwoEps;
}

// The reference comes first, so this asks whether b is at least a, not the reverse; TolGT, TolLE
// and TolLT read the same way.
bool TolGE(double a, double b)
{
    return b >= a - std::fabs(a) * state.TwoEps;
}

bool TolGT(double a, double b)
{
    return b > a + std::fabs(a) * state.TwoEps;
}

bool TolLE(double a, double b)
{
    return b <= a + std::fabs(a) * state.TwoEps;
}

bool TolLT(double a, double b)
{
    return b < a - std::fabs(a) * state.TwoEps;
}

// Gives 0 instead of dividing by a value within tolerance of zero, so callers must rule out the
// degenerate case themselves if 0 is not a usable result.
double SafeInverse(double x)
{
    return TolZero(x) ? 0 : 1 / x;
}

bool SamePoint(const RXYCoord& P1, const RXYCoord& P2)
{
    return TolZero(P1.X - P2.X) && TolZero(P1.Y - P2.Y);
}

double RadToDegree(double r)
{
    return r * RadToDegreeFactor;
}

RXYCoord MidPoint(const RXYCoord& P1, const RXYCoord& P2)
{
    double hx = std::fabs(P2.X - P1.X) / 2;
    double hy = std::fabs(P2.Y - P1.Y) / 2;
    // A half-distance within tolerance is dropped, so the result then takes the coordinate of P1
    // exactly.
    if (TolZero(hx))
        hx = 0;
    if (TolZero(hy))
        hy = 0;
    RXYCoord m;
    m.X = P2.X >= P1.X ? P1.X + hx : P1.X - hx;
    m.Y = P2.Y >= P1.Y ? P1.Y + hy : P1.Y - hy;
    return m;
}

// Expands (x - CP.X)² + (y - CP.Y)² = Rad², so CP and Rad must be set first. Centre (1, 1) with
// radius 1 gives D = -2, E = -2, F = 1.
void CompleteCircleEq(CircleEq& C)
{
    C.D = -2 * C.CP.X;
    C.E = -2 * C.CP.Y;
    C.F = C.CP.X * C.CP.X + C.CP.Y * C.CP.Y - C.Rad * C.Rad;
}

// Turns the tangent of an angle into the tangent of half that angle: t = 1 (45 degrees) gives
// 0.4142. At t = 0 the formula would be 0/0, so the limit 0 is returned.
double HalfAngleTan(double t)
{
    if (TolZero(t))
        return 0;
    return (std::sqrt(t * t + 1) - 1) / t;
}

double LineAngle(std::uint8_t Kind, const RXYCoord& P1, const RXYCoord& P2)
{
    state.GeomError = geNone;
    const double dx = P2.X - P1.X;
    const double dy = P2.Y - P1.Y;
    if (TolZero(dx) && TolZero(dy)) {
        state.GeomError = geSamePoints;
        return 0;
    }
    double v = 0;
    // The pseudo-angle is the number of whole quadrants passed plus the tangent of half the angle
    // inside the current one. For dx = -1, dy = 1 the quadrant is 2 and -dx/dy is 1, so v = 0.4142
    // + 1 = 1.4142. Each branch checks its divisor first and uses the axis value when the divisor
    // is within tolerance of zero.
    switch (Quadrant(0, RXYCoord { dx, dy }, 0)) {
    case 1:
        v = TolPositive(dx) ? HalfAngleTan(dy / dx) : 1;
        break;
    case 2:
        v = TolPositive(dy) ? HalfAngleTan(-dx / dy) + 1 : 2;
        break;
    case 3:
        v = TolNegative(dx) ? HalfAngleTan(dy / dx) + 2 : 3;
        break;
    default:
        v = TolNegative(dy) ? HalfAngleTan(-dx / dy) + 3 : 0;
        break;
    }
    switch (Kind) {
    case 0:
        return v;
    case 1:
        return PseudoAngleToAngle(0, v);
    case 2:
        return PseudoAngleToAngle(1, v);
    default:
        state.GeomError = geBadKind;
        return 0;
    }
}

double PseudoAngleToAngle(std::uint8_t Unit, double x)
{
    state.GeomError = geNone;
    // Values within tolerance of zero count as angle 0; the error is set only for those clearly
    // below it.
    if (TolNonPos(x)) {
        if (!TolZero(x))
            state.GeomError = geNegativeAngle;
        return 0;
    }
    // Undoes HalfAngleTan: the fraction is the tangent of half the angle within the quadrant, and
    // the whole part picks the offset below. For 1.4142 the fraction gives 45 degrees and the
    // offset 90, in total 135.
    double r = 2 * std::atan(x - std::trunc(x));
    double offsets[3];
    if (Unit == 0) {
        r = RadToDegree(r);
        offsets[0] = 90;
        offsets[1] = 180;
        offsets[2] = 270;
    } else if (Unit == 1) {
        offsets[0] = QuarterTurn;
        offsets[1] = HalfTurn;
        offsets[2] = ThreeQuarterTurn;
    } else {
        state.GeomError = geBadKind;
        return 0;
    }
    if (TolLT(1, x))
        return r;
    if (TolGE(1, x) && TolLT(2, x))
        return r + offsets[0];
    if (TolGE(2, x) && TolLT(3, x))
        return r + offsets[1];
    if (TolGE(3, x) && TolLT(4, x))
        return r + offsets[2];
    state.GeomError = gePseudoAngleTooLarge;
    return 0;
}

int Quadrant(std::uint8_t Kind, const RXYCoord& V, double x)
{
    state.GeomError = geNone;
    switch (Kind) {
    case 0:
        // Components within tolerance of zero count as non-negative, so the zero vector and the +X
        // and +Y axes fall in quadrant 1.
        if (TolNonNeg(V.X) && TolNonNeg(V.Y))
            return 1;
        if (TolNegative(V.X) && TolNonNeg(V.Y))
            return 2;
        if (TolNegative(V.X) && TolNegative(V.Y))
            return 3;
        return 4;
    case 1: {
        const double i = std::trunc(x);
        if (TolZero(i))
            return 1;
        if (TolEqual(1, i))
            return 2;
        if (TolEqual(2, i))
            return 3;
        if (TolEqual(3, i))
            return 4;
        state.GeomError = gePseudoAngleTooLarge;
        return 0;
    }
    case 2:
    case 3: {
        if (TolNegative(x)) {
            state.GeomError = geNegativeAngle;
            return 0;
        }
        const double quarter = Kind == 2 ? 90 : Pi / 2;
        const double half = Kind == 2 ? 180 : Pi;
        const double threeQuarters = Kind == 2 ? 270 : Pi / 2 + Pi;
        x = reduceTurns(x, Kind == 2 ? 360 : 2 * Pi);
        // Upper limits belong to the lower quadrant here: 90 degrees gives 1, whereas pseudo-angle
        // 1 gives 2 in kind 1. The slightly negative value that reduceTurns can leave just before
        // a full turn may fail all three tests and correctly ends as quadrant 4.
        if (TolNonNeg(x) && TolLE(quarter, x))
            return 1;
        if (TolGT(quarter, x) && TolLE(half, x))
            return 2;
        if (TolGT(half, x) && TolLE(threeQuarters, x))
            return 3;
        return 4;
    }
    default:
        state.GeomError = geBadKind;
        return 0;
    }
}

void LineEquation(std::uint8_t Kind, const RXYCoord& P1, const RXYCoord& P2, LineEq& Eq, ParamLineEq& Par)
{
    state.GeomError = geNone;
    const double dx = P1.X - P2.X;
    const double dy = P1.Y - P2.Y;
    if (TolZero(dx) && TolZero(dy)) {
        state.GeomError = geSamePoints;
        return;
    }
    // Dividing by the length makes A·x + B·y + C a true distance. For P1 (4, 1) and P2 (0, 1) the
    // plain coefficients are 0, 4, -4 and give 8 at (1, 3); with k = 1/4 they give 2.
    const double k = state.NormaliseLines ? 1 / std::sqrt(dx * dx + dy * dy) : 1;
    switch (Kind) {
    case 0:
        Eq.A = -dy * k;
        Eq.B = dx * k;
        Eq.C = (P2.X * P1.Y - P1.X * P2.Y) * k;
        break;
    case 1:
        Par.X0 = P1.X;
        Par.Y0 = P1.Y;
        Par.DX = dx * k;
        Par.DY = dy * k;
        break;
    default:
        state.GeomError = geBadKind;
        break;
    }
}

double DistPntLine(std::uint8_t Kind, const RXYCoord& P, const RXYCoord& L1, const RXYCoord& L2, const LineEq& Eq,
    const ParamLineEq& Par)
{
    state.GeomError = geNone;
    // Stays the result on every failing path, so only the error code tells a failure from a real
    // distance of 1.
    double result = 1;
    switch (Kind) {
    case 0:
        // Equals the distance only if Eq was normalised; the sign tells the side of the line.
        result = Eq.A * P.X + Eq.B * P.Y + Eq.C;
        break;
    case 1: {
        const double h = Par.DX * Par.DX + Par.DY * Par.DY;
        if (TolZero(h)) {
            state.GeomError = geZeroDirection;
            break;
        }
        const double m = P.X - Par.X0;
        const double l = P.Y - Par.Y0;
        const double t = Par.DX * Par.DY;
        const double u = Par.DY * Par.DY * m - t * l;
        const double v = Par.DX * Par.DX * l - t * m;
        const double inv = 1 / h;
        // The sum of squares equals h times the squared cross product of direction and offset, so
        // dividing by h² leaves a distance that does not depend on the length of the direction.
        // Direction (4, 0) and offset (1, 3) give u = 0, v = 48, h = 16 and so 3.
        result = std::sqrt((u * u + v * v) * (inv * inv));
        break;
    }
    case 2: {
        if (TolZero(L2.X - L1.X) && TolZero(L2.Y - L1.Y)) {
            state.GeomError = geSamePoints;
            break;
        }
        LineEq line;
        ParamLineEq unused;
        LineEquation(0, L1, L2, line, unused);
        if (state.GeomError == geNone)
            result = line.A * P.X + line.B * P.Y + line.C;
        break;
    }
    default:
        state.GeomError = geBadKind;
        break;
    }
    return finalDistance(result);
}

void IntBisectTriangle(const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3, RXYCoord& Centre)
{
    state.GeomError = geNone;
    const double a = PointDistance(P2, P3);
    const double b = PointDistance(P3, P1);
    const double c = PointDistance(P1, P2);
    if (!(TolNotZero(a) && TolNotZero(b) && TolNotZero(c))) {
        state.GeomError = geDegenerateTriangle;
        return;
    }
    const double k = SafeInverse(a + b + c);
    // The centre is the average of the corners, each weighted by the length of the opposite side.
    // Corners (0, 0), (4, 0), (0, 3) have a = 5, b = 3, c = 4, so k = 1/12 and the centre is (1,
    // 1).
    Centre.X = (a * P1.X + b * P2.X + c * P3.X) * k;
    Centre.Y = (a * P1.Y + b * P2.Y + c * P3.Y) * k;
}

void CircleEquation(std::uint8_t Kind, const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3, CircleEq& Circle)
{
    state.GeomError = geNone;
    const bool savedAbs = state.AbsDistances;
    // The inscribed radius comes from a signed distance and must not be negative, whichever way
    // round the corners are given.
    state.AbsDistances = true;
    CircleEq c;
    bool ok = false;
    switch (Kind) {
    case 0: {
        const double dx = P1.X - P2.X;
        const double dy = P1.Y - P2.Y;
        if (TolZero(dx) && TolZero(dy)) {
            state.GeomError = geNoCircle;
            break;
        }
        c.Rad = std::sqrt(dx * dx + dy * dy) * 0.5;
        c.CP = MidPoint(P1, P2);
        ok = true;
        break;
    }
    case 1: {
        const double d = P2.X - P1.X;
        const double e = P2.Y - P1.Y;
        const double f = P3.X - P1.X;
        const double g = P3.Y - P1.Y;
        // Twice the signed area of the triangle; zero means the points lie on one line and no
        // circle passes through them.
        const double den = g * d - f * e;
        if (TolZero(den)) {
            state.GeomError = geNoCircle;
            break;
        }
        const double k = SafeInverse(2 * den);
        const double s2 = d * d + e * e;
        const double s3 = f * f + g * g;
        // The centre is worked out relative to P1, which is added back below. Points (0, 0), (2,
        // 0), (0, 2) give den = 4, k = 1/8, and cx = cy = 8/8 = 1.
        const double cx = (g * s2 - e * s3) * k;
        const double cy = (d * s3 - f * s2) * k;
        c.Rad = std::sqrt(cx * cx + cy * cy);
        c.CP = RXYCoord { P1.X + cx, P1.Y + cy };
        ok = true;
        break;
    }
    case 2: {
        RXYCoord centre;
        IntBisectTriangle(P1, P2, P3, centre);
        if (state.GeomError != geNone)
            break;
        // Without normalising, the distance to the side P1-P2 would come out multiplied by the
        // length of that side, and so would the radius.
        NormaliseLinesOn();
        c.CP = centre;
        c.Rad = DistPntLine(2, centre, P1, P2, LineEq(), ParamLineEq());
        ok = state.GeomError == geNone;
        break;
    }
    case 3: {
        const double dx = P1.X - P2.X;
        const double dy = P1.Y - P2.Y;
        if (TolZero(dx) && TolZero(dy)) {
            state.GeomError = geNoCircle;
            break;
        }
        if (TolNotZero(dx - dy)) {
            state.GeomError = geNotSquare;
            break;
        }
        c.CP = RXYCoord { P1.X + std::fabs(dx / 2), P1.Y + std::fabs(dy / 2) };
        c.Rad = std::fabs(dx / 2);
        ok = true;
        break;
    }
    default:
        state.GeomError = geBadKind;
        break;
    }
    if (ok) {
        CompleteCircleEq(c);
        Circle = c;
    }
    // Reached on success and failure alike because the cases leave by break; an early return would
    // leave absolute distances switched on for later callers.
    state.AbsDistances = savedAbs;
}

double AreaPoly(const RXYCoord* Points, int Count)
{
    state.GeomError = geNone;
    // Must come first, since the closing test reads Points[Count - 1].
    if (Count < 1 || !Points) {
        state.GeomError = geTooFewPoints;
        return 0;
    }
    if (!SamePoint(Points[0], Points[Count - 1]))
        state.GeomError = gePolygonNotClosed;
    // Overrides the not-closed error, so a list that is both too short and open reports too few
    // points.
    if (Count < 3)
        state.GeomError = geTooFewPoints;
    if (state.GeomError != geNone)
        return 0;
    // Measuring from the lowest corner keeps the products small when the polygon lies far from the
    // origin, which saves precision.
    double minX = Points[0].X;
    double minY = Points[0].Y;
    for (int i = 1; i < Count; ++i) {
        minX = std::min(minX, Points[i].X);
        minY = std::min(minY, Points[i].Y);
    }
    double sum = 0;
    for (int i = 0; i < Count; ++i) {
        const int j = i + 1 < Count ? i + 1 : 0;
        // Each edge adds twice its signed trapezoid area, hence the halving, and fabs removes the
        // effect of the drawing direction. The closed square (0, 0), (2, 0), (2, 2), (0, 2) sums
        // to -8 and gives 4.
        sum += ((Points[i].X - minX) + (Points[j].X - minX)) * ((Points[i].Y - minY) - (Points[j].Y - minY));
    }
    return std::fabs(sum) / 2;
}

double AreaPoly(const std::vector<RXYCoord>& Points)
{
    return AreaPoly(Points.data(), static_cast<int>(Points.size()));
}

} // namespace zorvex::GKernel
