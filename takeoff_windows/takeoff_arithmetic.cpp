/*
 * Turns cursor positions, resolutions and digitized points into snapped points, scales, band
 * shapes and panel widths. An item chosen in a snap list travels as its index: SnapGridSpacing
 * turns it into the spacing that SnapToGrid takes, while SnapToAngle looks up its step itself.
 * KnownDistanceLine measures a line whose Length is what KnownDistanceFactor divides by, and the
 * latter throws on input it cannot use. The free functions keep no state between calls;
 * TKroClickFilter remembers the last point it accepted.
 */
#include "takeoff_windows/takeoff_arithmetic.h"

#include "platform/core/number_text.h"
#include "takeoff_model/custom_draw_list.h"

#include <cmath>

namespace zorvex {

namespace {

// Hundredths of a degree per radian, and radians per degree, as the window computes them.
constexpr double HundredthsPerRadian = 5729.5779513082320875;
constexpr double RadiansPerDegree = 0.017453292519943295769;

} // namespace

const char* const KnownDistanceZeroLine
    = "The two points of the known distance lie on the same spot. Digitize 2 points a known distance apart.";
const char* const KnownDistanceNotPositive = "The distance must be greater than zero.";

double RoundLength(double Value, int Units, int Code, bool RoundUp)
{
    return RoundToStep(Value, Units, Code, RoundUp);
}

QStringList SnapAngleItems()
{
    return { QStringLiteral("None"), QStringLiteral("30 deg"), QStringLiteral("45 deg"), QStringLiteral("90 deg") };
}

int SnapAngleStep(int AngleIndex)
{
    switch (AngleIndex) {
    case 1:
        return 3000;
    case 2:
        return 4500;
    // Index 0, "None", lands here too, so a caller that wants no angle snapping has to skip
    // SnapToAngle.
    default:
        return 9000;
    }
}

TKroRealPoint SnapToAngle(const TKroRealPoint& P, const TKroRealPoint& Anchor, int AngleIndex)
{
    const int s = SnapAngleStep(AngleIndex);
    const double dx = P.X - Anchor.X;
    const double dy = P.Y - Anchor.Y;
    // Whole hundredths of a degree, from -18000 to 18000, let the nearest step be found in
    // integers. An offset of (100, 40) gives 2180; with a step of 3000, (2180 + 1500) / 3000 is 1,
    // so the direction becomes 30 degrees.
    const int d = roundHalfEvenInt(std::atan2(dy, dx) * HundredthsPerRadian);
    // Integer division truncates toward zero, so halves of a step go away from zero.
    const int n = d > 0 ? (d + s / 2) / s : (d - s / 2) / s;
    const int snapped = n * s;
    // Projecting shortens the offset by the cosine of the angle turned: 107.70 becomes 106.60 in
    // that example, and the result lies at about (92.32, 53.30) from Anchor.
    const double r = std::sqrt(dx * dx + dy * dy) * std::cos((d - snapped) / 100.0 * RadiansPerDegree);
    const double a = snapped / 100.0 * RadiansPerDegree;
    return { Anchor.X + r * std::cos(a), Anchor.Y + r * std::sin(a) };
}

QStringList SnapGridItems(int Units)
{
    switch (Units) {
    case 1:
    case 3:
        return { QStringLiteral("None"), QStringLiteral("1/8\""), QStringLiteral("1/4\""), QStringLiteral("1/2\""),
            QStringLiteral("1\"") };
    case 2:
        return { QStringLiteral("None"), QStringLiteral("0.25cm"), QStringLiteral("0.5cm"), QStringLiteral("1cm"),
            QStringLiteral("2cm") };
    default:
        return { QStringLiteral("None") };
    }
}

double SnapGridSpacing(int Units, int GridIndex, double XRes)
{
    static constexpr double Inches[] = { 0, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1 };
    static constexpr double Centimetres[] = { 0, 0.25, 0.5, 1, 2 };
    // Keeps the index inside both tables, whose order must match the labels of SnapGridItems. The
    // 0 returned here makes SnapToGrid leave the cursor alone.
    if (GridIndex < 1 || GridIndex > 4)
        return 0;
    if (Units == 1 || Units == 3)
        return XRes * Inches[GridIndex];
    if (Units == 2)
        return XRes * Centimetres[GridIndex];
    return 0;
}

TKroRealPoint SnapToGrid(const TKroRealPoint& P, const TKroRealPoint& Anchor, double Spacing)
{
    // Written as a negation so that NaN is refused along with zero and negative spacings, before
    // the divisions below.
    if (!(Spacing > 0) || !std::isfinite(Spacing))
        return P;
    // With Anchor.X 5 and Spacing 10, an X of 20 is 1.5 steps and goes to 2, giving 25; an X of 30
    // is 2.5 steps and also goes to 2.
    return { Anchor.X + static_cast<double>(roundHalfEven((P.X - Anchor.X) / Spacing)) * Spacing,
        Anchor.Y + static_cast<double>(roundHalfEven((P.Y - Anchor.Y) / Spacing)) * Spacing };
}

TKroKnownDistanceLine KnownDistanceLine(const GKernel::RXYCoord& P0, const GKernel::RXYCoord& P1)
{
    GKernel::RXYCoord a = P0;
    GKernel::RXYCoord b = P1;
    // Ordering by X keeps the skew between -pi/2 and pi/2 whichever end was digitized first. A
    // vertical line is not swapped, so the sign of its skew follows the order of the points.
    if (a.X > b.X)
        std::swap(a, b);
    TKroKnownDistanceLine line;
    line.Length = std::hypot(b.X - a.X, b.Y - a.Y);
    line.Skew = a.Y == b.Y ? 0.0 : std::atan2(b.Y - a.Y, b.X - a.X);
    return line;
}

double KnownDistanceFactor(double Distance, double Length, int Units)
{
    double perUnit = 0;
    if (Units == 1 || Units == 3)
        perUnit = 12;
    else if (Units == 2)
        perUnit = 100;
    else
        throw eKnownDistanceException(QStringLiteral("Units not set"));
    if (!(Length > 0) || !std::isfinite(Length))
        throw eKnownDistanceException(QString::fromLatin1(KnownDistanceZeroLine));
    if (!(Distance > 0) || !std::isfinite(Distance))
        throw eKnownDistanceException(QString::fromLatin1(KnownDistanceNotPositive));
    // 20 feet over a line of 5 inches gives 20 / 5 * 12 = 48; 10 metres over 5 centimetres gives
    // 200.
    return Distance / Length * perUnit;
}

TKroBandPlan RubberBandPlan(TTabletAction Mode, int ListCount, bool FirstPoint, int ShapePoints)
{
    TKroBandPlan plan;
    switch (Mode) {
    case taScale:
    case taDeskew:
        plan.Draw = true;
        // Points come in pairs here: an odd count means a first point is waiting for its second,
        // so the band has a segment to show.
        plan.Count = ListCount % 2 == 1 ? 1 : 0;
        break;
    case taCount:
    case taSelectLayer:
        plan.Draw = true;
        break;
    case taContLine:
    case taSecLine:
        plan.Draw = true;
        plan.Count = FirstPoint ? 0 : 1;
        break;
    case taArea:
    case taHighlight:
        plan.Draw = true;
        plan.Count = ShapePoints;
        plan.ToAreaStart = true;
        break;
    default:
        break;
    }
    return plan;
}

bool TKroClickFilter::Accept(const TKroRealPoint& P, double MoveDelta)
{
    // The step is measured from the last accepted point, so small moves add up until one passes.
    // With MoveDelta 5 and a last point of (10, 10), (15, 10) is refused and (16, 10) is taken.
    if (hasLast_ && !(std::fabs(last_.X - P.X) > MoveDelta || std::fabs(last_.Y - P.Y) > MoveDelta))
        return false;
    hasLast_ = true;
    last_ = P;
    return true;
}

std::array<int, 4> InfoPanelWidths(int BarWidth)
{
    // The remainder of the division is left over: a width of 1005 gives 300, 200, 200 and 300,
    // which is 5 short.
    const int tenth = BarWidth / 10;
    return { 3 * tenth, 2 * tenth, 2 * tenth, 3 * tenth };
}

std::array<int, 4> TakeoffPanelWidths(int ClientWidth)
{
    const int w = ClientWidth / (4 + 2);
    return { w, w, w, 3 * w };
}

} // namespace zorvex
