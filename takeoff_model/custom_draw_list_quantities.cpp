// The measuring engine's quantities: points in real units, rounding, counts, lengths and areas.
#include "takeoff_model/custom_draw_list.h"
#include "takeoff_model/custom_draw_list_internal.h"

#include "platform/core/number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvex {

using GKernel::CircleEq;
using GKernel::RXYCoord;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoDegrees = 2 * Pi / 180;
// Most points a polygon of an area may hold.
constexpr int MaxAreaPoints = 10000;
// Arc samples are never closer than a tenth of a degree: finer steps change no quantity, and a
// huge radius (CAD units at screen resolution) would otherwise ask for millions of points.
constexpr double MinArcStep = Pi / 1800;
constexpr double LabelBoxEmpty = 1e37;

// Angle brought into [0, 2π).
double wrapAngle(double a)
{
    a = std::fmod(a, 2 * Pi);
    if (a < 0)
        a += 2 * Pi;
    return a >= 2 * Pi ? 0 : a;
}

// How an axis measured in one unit reaches the drawing's real unit: 0 as it is, -1 centimetres to
// inches, 1 inches to centimetres.
int unitChange(int units, int axisUnits)
{
    if ((units == 1 || units == 3) && axisUnits == 2)
        return -1;
    if (units == 2 && axisUnits == 1)
        return 1;
    return 0;
}

inline double toRealUnits(double value, double resolution, int change)
{
    double r = value / resolution;
    if (change < 0)
        r /= 2.54;
    else if (change > 0)
        r *= 2.54;
    return r;
}

// Whether the square root of x² gives |x| back exactly: true in binary floating point while x² stays
// a normal number.
inline bool rootOfSquareIsExact(double x)
{
    constexpr double Low = 0x1p-500;
    constexpr double High = 0x1p500;
    const double a = std::fabs(x);
    return a == 0 || (a >= Low && a <= High);
}

// DualDistance: Q is where the line through P1 along the X axis meets the line through P2 along
// the Y axis; |P1 Q| is measured with the horizontal factor and |P2 Q| with the vertical one. Inlined
// into the length loops, which measure every segment of every cell with it.
[[gnu::always_inline]] inline double axesDistance(
    const RXYCoord& P1, const RXYCoord& P2, double slopeX, double slopeY, double adj, double adjY)
{
    RXYCoord q;
    q.X = (P2.Y - P1.Y - slopeY * P2.X + slopeX * P1.X) / (slopeX - slopeY);
    double d1;
    if (slopeX == 0 && rootOfSquareIsExact(q.X - P1.X)) {
        // Unskewed axes: Q lies level with P1, so |P1 Q| is the horizontal distance, bit for bit
        // what the square root gives, without taking it.
        q.Y = P1.Y;
        d1 = std::fabs(q.X - P1.X) * adj;
    } else {
        q.Y = (q.X - P1.X) * slopeX + P1.Y;
        d1 = GKernel::PointDistance(P1, q) * adj;
    }
    // Always the square root: with Q on the vertical through P2 (as it nearly always is) it gives
    // the vertical distance bit for bit, and a branch on whether the division put Q there exactly
    // would be mispredicted at random.
    const double d2 = GKernel::PointDistance(P2, q) * adjY;
    return std::sqrt(d1 * d1 + d2 * d2);
}

// The end of the run of Action that starts at First: the first later index holding another
// action, or the size. Sixteen actions are compared at a time: most runs are a whole polygon.
int endOfRun(const std::vector<TDrawAction>& Actions, int First, TDrawAction Action)
{
    static_assert(sizeof(TDrawAction) == 1);
    const int n = static_cast<int>(Actions.size());
    int i = First;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(Action));
    const auto* bytes = reinterpret_cast<const char*>(Actions.data());
    for (; n - i >= 16; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))) & 0xFFFFu;
        if (other != 0)
            return i + std::countr_zero(other);
    }
#endif
    while (i < n && Actions[static_cast<std::size_t>(i)] == Action)
        ++i;
    return i;
}

// The length of every segment of a run of points, entry i for the segment that ends at point i
// (entry 0 unused). Where the axes are unskewed two segments are worked out at once in packed
// operations: the same operations as axesDistance lane by lane, so each length is bit for bit
// what it gives, while the division and the square roots that dominate take the divider half as
// often.
void segmentLengths(
    const std::vector<RXYCoord>& reals, double slopeX, double slopeY, double adj, double adjY, std::vector<double>& out)
{
    const std::size_t n = reals.size();
    out.resize(n);
    std::size_t i = 1;
#if defined(__SSE2__)
    if (slopeX == 0 && n > 2) {
        const __m128d sx = _mm_set1_pd(slopeX), sy = _mm_set1_pd(slopeY), denominator = _mm_set1_pd(slopeX - slopeY);
        const __m128d sign = _mm_set1_pd(-0.0), low = _mm_set1_pd(0x1p-500), high = _mm_set1_pd(0x1p500);
        const __m128d zero = _mm_setzero_pd(), adjX2 = _mm_set1_pd(adj), adjY2 = _mm_set1_pd(adjY);
        const double* xy = &reals[0].X;
        for (; i + 1 < n; i += 2) {
            // Points i - 1, i and i + 1: the first lane measures i - 1 to i, the second i to i + 1.
            const __m128d a = _mm_loadu_pd(xy + 2 * (i - 1)), b = _mm_loadu_pd(xy + 2 * i),
                          c = _mm_loadu_pd(xy + 2 * (i + 1));
            const __m128d p1x = _mm_unpacklo_pd(a, b), p1y = _mm_unpackhi_pd(a, b);
            const __m128d p2x = _mm_unpacklo_pd(b, c), p2y = _mm_unpackhi_pd(b, c);
            const __m128d qx = _mm_div_pd(
                _mm_add_pd(_mm_sub_pd(_mm_sub_pd(p2y, p1y), _mm_mul_pd(sy, p2x)), _mm_mul_pd(sx, p1x)), denominator);
            const __m128d across = _mm_andnot_pd(sign, _mm_sub_pd(qx, p1x));
            const __m128d exact = _mm_or_pd(
                _mm_cmpeq_pd(across, zero), _mm_and_pd(_mm_cmpge_pd(across, low), _mm_cmple_pd(across, high)));
            if (_mm_movemask_pd(exact) != 3) {
                out[i] = axesDistance(reals[i - 1], reals[i], slopeX, slopeY, adj, adjY);
                out[i + 1] = axesDistance(reals[i], reals[i + 1], slopeX, slopeY, adj, adjY);
                continue;
            }
            const __m128d d1 = _mm_mul_pd(across, adjX2);
            const __m128d dx = _mm_sub_pd(qx, p2x), dy = _mm_sub_pd(p1y, p2y);
            const __m128d d2 = _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy))), adjY2);
            _mm_storeu_pd(&out[i], _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(d1, d1), _mm_mul_pd(d2, d2))));
        }
    }
#endif
    for (; i < n; ++i)
        out[i] = axesDistance(reals[i - 1], reals[i], slopeX, slopeY, adj, adjY);
}

RXYCoord onCircle(const CircleEq& c, double angle)
{
    return { c.CP.X + c.Rad * std::cos(angle), c.CP.Y + c.Rad * std::sin(angle) };
}

// The box around the points that a partial result is labelled in.
struct LabelBox {
    double minX = LabelBoxEmpty;
    double minY = LabelBoxEmpty;
    double maxX = -LabelBoxEmpty;
    double maxY = -LabelBoxEmpty;

    void reset() { *this = LabelBox(); }
    void widen(const TKroRealPoint& p)
    {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    TKroRealPoint centre() const { return { (minX + maxX) / 2, (minY + maxY) / 2 }; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Real units

GKernel::RXYCoord TKroCustomDrawList::PointRXY(const TKroRealPoint& thePoint) const
{
    return realPoint(thePoint, GetUnits());
}

GKernel::RXYCoord TKroCustomDrawList::realPoint(const TKroRealPoint& thePoint, int units) const
{
    return { toRealUnits(thePoint.X, XRes, unitChange(units, axisX_.axUnits)),
        toRealUnits(thePoint.Y, YRes, unitChange(units, axisY_.axUnits)) };
}

GKernel::RXYCoord TKroCustomDrawList::LongPointRXY(const QPoint& thePoint) const
{
    return PointRXY({ static_cast<double>(thePoint.x()), static_cast<double>(thePoint.y()) });
}

GKernel::RXYCoord TKroCustomDrawList::MakeRXY(const QString& sLine) const
{
    TDrawAction action;
    TKroRealPoint point;
    TKroPointList::ParsePointLine(sLine, action, point);
    return PointRXY(point);
}

void TKroCustomDrawList::unRXY(double rX, double rY, double& dX, double& dY) const
{
    const int units = GetUnits();
    if (units == 1 || units == 3) {
        if (axisX_.axUnits == 2)
            rX *= 2.54;
        if (axisY_.axUnits == 2)
            rY *= 2.54;
    } else if (units == 2) {
        if (axisX_.axUnits == 1)
            rX /= 2.54;
        if (axisY_.axUnits == 1)
            rY /= 2.54;
    }
    dX = rX * XRes;
    dY = rY * YRes;
}

double TKroCustomDrawList::DualDistance(const RXYCoord& P1, const RXYCoord& P2) const
{
    return axesDistance(P1, P2, slopeX_, slopeY_, adjFactor_, adjFactorY_);
}

double RoundToStep(double value, int Units, int Code, bool RoundUp)
{
    if (Code == 0)
        return value;
    static constexpr double FeetSteps[] = { 1, 2, 3, 4, 1.5, 12, 0.5 };
    static constexpr double MetreSteps[] = { 1, 2, 10, 100 };
    double m = 0;
    if ((Units == 1 || Units == 3) && Code >= 1 && Code <= 7)
        m = FeetSteps[Code - 1];
    else if (Units == 2 && Code >= 1 && Code <= 4)
        m = MetreSteps[Code - 1];
    if (m == 0)
        return value;
    const double x = value * m;
    int n;
    if (RoundUp) {
        // The next step up; a value on a step stays there, also when floating-point noise puts it a
        // hair above.
        n = roundHalfEvenInt(std::ceil(x - 1e-9 * std::max(1.0, std::fabs(x))));
    } else {
        n = roundHalfEvenInt(x);
    }
    return n / m;
}

double TKroCustomDrawList::RoundQuantity(double value) const
{
    return RoundToStep(value, GetUnits(), GetRounding(), GetRoundUp());
}

// ---------------------------------------------------------------------------------------------
// Quantities

TKroCustomDrawList::CellPoints::CellPoints(const TKroCustomDrawList& Engine)
    : engine_(Engine)
    , actions_(std::move(Engine.actionBuffer_))
    , reals_(std::move(Engine.realBuffer_))
    , points_(std::move(Engine.drawingPointBuffer_))
{
    const PointsSource kept = Engine.pointSource_;
    Engine.actionBuffer_.clear();
    Engine.realBuffer_.clear();
    Engine.drawingPointBuffer_.clear();
    Engine.pointSource_ = {};
    const TKroPointList* list = Engine.CurrentList();
    if (!list) {
        actions_.clear();
        reals_.clear();
        points_.clear();
        return;
    }
    const int units = Engine.GetUnits();
    source_ = { list, list->Revision(), Engine.XRes, Engine.YRes, unitChange(units, Engine.axisX_.axUnits),
        unitChange(units, Engine.axisY_.axUnits), Engine.PrintMeasure };
    if (source_ == kept)
        return;
    // Sized, not cleared and refilled: the buffers come back from the previous cell, most often
    // already of this size, and are written through plain pointers.
    const std::vector<TKroPointLine>& parsed = list->ParsedLines();
    const std::size_t n = parsed.size();
    actions_.resize(n);
    reals_.resize(n);
    const TKroPointLine* from = parsed.data();
    TDrawAction* action = actions_.data();
    RXYCoord* real = reals_.data();
    // Both coordinates divided at once: the same quotients, half the divisions.
    using Pair = double __attribute__((vector_size(16)));
    const Pair resolution = { source_.xRes, source_.yRes };
    if (source_.changeX == 0 && source_.changeY == 0) {
        for (std::size_t i = 0; i < n; ++i) {
            action[i] = from[i].Action;
            const Pair r = Pair { from[i].Point.X, from[i].Point.Y } / resolution;
            real[i].X = r[0];
            real[i].Y = r[1];
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            action[i] = from[i].Action;
            real[i] = { toRealUnits(from[i].Point.X, source_.xRes, source_.changeX),
                toRealUnits(from[i].Point.Y, source_.yRes, source_.changeY) };
        }
    }
    points_.clear();
    if (source_.drawingPoints) {
        points_.reserve(n);
        for (const TKroPointLine& p : parsed)
            points_.push_back(p.Point);
    }
}

TKroCustomDrawList::CellPoints::~CellPoints()
{
    engine_.actionBuffer_ = std::move(actions_);
    engine_.realBuffer_ = std::move(reals_);
    engine_.drawingPointBuffer_ = std::move(points_);
    engine_.pointSource_ = source_;
}

void TKroCustomDrawList::requireResolution() const
{
    if (XRes * YRes == 0)
        throw eKroCalcEngineException(QStringLiteral("XRes and/or YRes is 0."));
}

void TKroCustomDrawList::subCalculation(double Value, const TKroRealPoint& At)
{
    subTotalString_.setNumber(Value, NumDecimals, decimalChar_);
    aveCoord_ = At;
    raise(OnSubCalculation, this);
}

// Inlined into the length loops.
[[gnu::always_inline]] inline double TKroCustomDrawList::segmentLength(
    const CellPoints& Points, int i, bool bNegative) const
{
    const std::vector<RXYCoord>& reals = Points.reals();
    if (reals.size() < 2 || i < 1 || i >= static_cast<int>(reals.size()))
        return 0;
    const double d = axesDistance(reals[static_cast<std::size_t>(i) - 1], reals[static_cast<std::size_t>(i)], slopeX_,
        slopeY_, adjFactor_, adjFactorY_);
    return bNegative ? -d : d;
}

double TKroCustomDrawList::LineLength(int iIndex, bool bNegative)
{
    const CellPoints cellPoints(*this);
    const double segment = segmentLength(cellPoints, iIndex, bNegative);
    segmentString_.setNumber(RoundQuantity(segment), NumDecimals, localePoint());
    length_ += segment;
    lengthString_.setNumber(RoundQuantity(length_), NumDecimals, decimalChar_);
    return length_;
}

int TKroCustomDrawList::CalcCount()
{
    int n = 0;
    const CellPoints cellPoints(*this);
    for (const TDrawAction action : cellPoints.actions()) {
        if (action == daPoint || action == daNegPoint)
            ++n;
    }
    count_ = n;
    countString_.setInteger(n);
    return 1;
}

int TKroCustomDrawList::CalcSecLength()
{
    requireResolution();
    const CellPoints cellPoints(*this);
    const int n = cellPoints.count();
    length_ = 0;
    segmentString_.clear();
    bool negative = false;
    int result = n == 1 ? 2 : 1;
    int counter = 0;
    int start = 0;
    for (int i = 0; i < n && n > 1; ++i) {
        switch (cellPoints.action(i)) {
        case daMove:
        case daNegMove:
            start = i;
            negative = cellPoints.action(i) == daNegMove;
            result = 2;
            ++counter;
            break;
        case daLine: {
            const double segment = segmentLength(cellPoints, i, negative);
            segmentString_.setNumber(RoundQuantity(segment), NumDecimals, localePoint());
            length_ += segment;
            if (cellPoints.hasDrawingPoints()) {
                const TKroRealPoint& a = cellPoints.drawingPoint(start);
                const TKroRealPoint& b = cellPoints.drawingPoint(i);
                subTotal_ = RoundQuantity(segment);
                subTotalString_ = segmentString_;
                aveCoord_ = { (a.X + b.X) / 2, (a.Y + b.Y) / 2 };
                raise(OnSubCalculation, this);
            }
            ++counter;
            break;
        }
        default:
            break;
        }
    }
    // Rounded once, on the total: rounding each segment would lose or add a step per segment.
    length_ = RoundQuantity(length_);
    count_ = counter;
    countString_.setInteger(counter);
    lengthString_.setNumber(length_, NumDecimals, decimalChar_);
    return result;
}

void TKroCustomDrawList::finishRun(double SubTotal, const CellPoints& Points, int a)
{
    length_ += SubTotal;
    if (Points.hasDrawingPoints() && a >= 0 && a < Points.count()) {
        LabelBox box;
        if (a >= 1)
            box.widen(Points.drawingPoint(a - 1));
        box.widen(Points.drawingPoint(a));
        subTotal_ = RoundQuantity(SubTotal);
        subCalculation(subTotal_, box.centre());
    }
}

double TKroCustomDrawList::circlePerimeter(const CircleEq& Circle) const
{
    if (!DualScale())
        return adjFactor_ * 2 * Pi * Circle.Rad;
    double sum = 0;
    RXYCoord previous = onCircle(Circle, 0);
    for (int k = 1; k <= 180; ++k) {
        const RXYCoord next = onCircle(Circle, wrapAngle(k * TwoDegrees));
        sum += DualDistance(previous, next);
        previous = next;
    }
    return sum;
}

double TKroCustomDrawList::arcLength(const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3) const
{
    CircleEq c;
    GKernel::CircleEquation(1, P1, P2, P3, c);
    if (GKernel::GetGeomError() != GKernel::geNone)
        // Points on one line are drawn as the straight line from start to end.
        return DualDistance(P1, P3);
    const double a1 = GKernel::LineAngle(2, c.CP, P1);
    const double a2 = GKernel::LineAngle(2, c.CP, P2);
    const double a3 = GKernel::LineAngle(2, c.CP, P3);
    double sweep;
    bool counterClockwise;
    if (a1 < a3) {
        counterClockwise = a1 <= a2 && a2 <= a3;
        sweep = counterClockwise ? a3 - a1 : a1 - a3 + 2 * Pi;
    } else {
        counterClockwise = !(a3 <= a2 && a2 <= a1);
        sweep = counterClockwise ? a3 - a1 + 2 * Pi : a1 - a3;
    }
    if (!DualScale())
        return adjFactor_ * sweep * c.Rad;
    const int steps = static_cast<int>(sweep / TwoDegrees);
    const double direction = counterClockwise ? 1 : -1;
    double sum = 0;
    RXYCoord previous = onCircle(c, a1);
    for (int k = 1; k <= steps; ++k) {
        const RXYCoord next = onCircle(c, wrapAngle(a1 + direction * k * TwoDegrees));
        sum += DualDistance(previous, next);
        previous = next;
    }
    return sum + DualDistance(previous, P3);
}

int TKroCustomDrawList::CalcContLength()
{
    requireResolution();
    const CellPoints cellPoints(*this);
    const int n = cellPoints.count();
    const bool areaCell = TabletAction() == taArea;
    length_ = 0;
    subTotal_ = 0;
    count_ = n;
    // The running subtotal, run and counter stay in locals: the loop adds to them at every line.
    double subTotal = 0;
    int run = 0;
    int counter = 0;
    // Ends the current run: its subtotal joins the length.
    auto finish = [&](int a) {
        finishRun(subTotal, cellPoints, a);
        subTotal = 0;
        run = 0;
    };
    bool negative = false;
    int result = 1;
    if (n > 0) {
        result = 2;
        run = 1;
    }
    auto real = [&](int j) { return cellPoints.real(j); };
    segmentLengths(cellPoints.reals(), slopeX_, slopeY_, adjFactor_, adjFactorY_, segmentBuffer_);
    const std::vector<double>& lengths = segmentBuffer_;
    // As segmentLength gives it.
    auto segment = [&](int j, bool neg) {
        const double d = j >= 1 && j < n ? lengths[static_cast<std::size_t>(j)] : 0;
        return neg ? -d : d;
    };
    for (int i = 0; i < n; ++i) {
        switch (cellPoints.action(i)) {
        case daMove:
        case daNegMove:
            if (run >= 2) {
                finish(i - 1);
                run = 1;
            }
            ++counter;
            negative = cellPoints.action(i) == daNegMove && !areaCell;
            break;
        case daLine: {
            // The lines that follow one another, summed in a register of their own: the other
            // cases call out, which keeps the running subtotal in memory between them.
            const int end = endOfRun(cellPoints.actions(), i, daLine);
            double sum = subTotal;
            for (int j = i; j < end; ++j)
                sum += segment(j, negative);
            subTotal = sum;
            run += end - i;
            counter += end - i;
            i = end - 1;
            break;
        }
        case daClose:
            subTotal += segment(i, negative);
            if (run > 1)
                finish(i - 1);
            ++counter;
            break;
        case daArc3:
            if (i >= 2) {
                const double arc = arcLength(real(i - 2), real(i - 1), real(i));
                subTotal += negative && !areaCell ? -arc : arc;
                run += 3;
                segmentString_.clear();
            }
            break;
        case daCircle1:
        case daRect1:
            if (run > 1)
                finish(i - 1);
            negative = false;
            break;
        case daNegCircle1:
        case daNegRect1:
            if (run > 1)
                finish(i - 1);
            negative = !areaCell;
            break;
        case daCircle3:
            if (i >= 2) {
                CircleEq c;
                GKernel::CircleEquation(1, real(i - 2), real(i - 1), real(i), c);
                // Points on one line have no circle and no perimeter.
                const double p = GKernel::GetGeomError() == GKernel::geNone ? circlePerimeter(c) : 0;
                subTotal += negative && !areaCell ? -p : p;
                finish(i);
                counter += 3;
                segmentString_.clear();
            }
            break;
        case daRect3:
            if (i >= 2) {
                const bool neg = negative && !areaCell;
                subTotal += 2 * segment(i, neg) + 2 * segment(i - 1, neg);
                finish(i);
                counter += 3;
            }
            break;
        default:
            break;
        }
    }
    if (run > 0 && subTotal != 0)
        finish(n - 1);
    length_ = RoundQuantity(length_);
    count_ = counter;
    countString_.setInteger(counter);
    lengthString_.setNumber(length_, 2, localePoint());
    return result;
}

GKernel::CircleEq TKroCustomDrawList::ArcSetupCountPoint(int& iCount, double& Angle_P1, double& Angle_P3,
    double& Angle_Delta, const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3) const
{
    CircleEq c;
    GKernel::CircleEquation(1, P1, P2, P3, c);
    if (GKernel::GetGeomError() == GKernel::geNoCircle) {
        // Points on one line: only the end point is taken.
        c = CircleEq();
        c.Rad = -1;
        iCount = 1;
        Angle_P1 = 0;
        Angle_P3 = 0;
        Angle_Delta = 0;
        return c;
    }
    Angle_P1 = GKernel::LineAngle(2, c.CP, P1);
    const double a2 = GKernel::LineAngle(2, c.CP, P2);
    Angle_P3 = GKernel::LineAngle(2, c.CP, P3);
    if (Angle_P1 < Angle_P3)
        Angle_Delta = Angle_P1 <= a2 && a2 <= Angle_P3 ? Angle_P3 - Angle_P1 : Angle_P3 - Angle_P1 - 2 * Pi;
    else
        Angle_Delta = Angle_P3 <= a2 && a2 <= Angle_P1 ? Angle_P3 - Angle_P1 : Angle_P3 - Angle_P1 + 2 * Pi;
    const double k = GetUnits() == 2 ? 20 : 50;
    const double wanted = std::fabs(c.Rad * Angle_Delta * k);
    const double bound = std::ceil(std::fabs(Angle_Delta) / MinArcStep) + 1;
    iCount = std::max(3, roundHalfEvenInt(std::min(wanted, bound)));
    return c;
}

GKernel::CircleEq TKroCustomDrawList::ArcSetupPoint(int& iCount, double& Angle_P1, double& Angle_Delta,
    const RXYCoord& P1, const RXYCoord& P2, const RXYCoord& P3) const
{
    double angleP3;
    const CircleEq c = ArcSetupCountPoint(iCount, Angle_P1, angleP3, Angle_Delta, P1, P2, P3);
    if (iCount > 1)
        Angle_Delta /= iCount - 1;
    return c;
}

struct TKroCustomDrawList::AreaState {
    // Partial areas are labelled only while printing measurements; the label box is kept only then.
    bool labels = false;
    LabelBox box;
    bool ok = true;

    void widen(const CellPoints& Points, int i)
    {
        if (labels)
            box.widen(Points.drawingPoint(i));
    }
};

double TKroCustomDrawList::polygonArea(
    AreaState& s, const CellPoints& Points, int First, int Last, int Run, bool ShowErrors)
{
    const std::vector<TDrawAction>& actions = Points.actions();
    const std::vector<RXYCoord>& reals = Points.reals();
    if (Run > MaxAreaPoints) {
        warn(QStringLiteral("Area Elevation"),
            QStringLiteral("Too many points to calculate area. Break area into several sub areas."));
        s.ok = false;
        return 0;
    }
    const bool arcs
        = std::find(actions.begin() + First, actions.begin() + Last + 1, daArc2) != actions.begin() + Last + 1;
    // Without arcs the vertices are the lines' own real points, summed where they are.
    const RXYCoord* polygon = reals.data() + First;
    int count = Last - First + 1;
    // The engine's spare vector: nothing below raises an event until the vertices are summed.
    std::vector<RXYCoord>& vertices = vertexBuffer_;
    vertices.clear();
    RXYCoord middle;
    bool haveMiddle = false;
    for (int i = First; arcs && i <= Last; ++i) {
        const TDrawAction action = actions[static_cast<std::size_t>(i)];
        const RXYCoord p = reals[static_cast<std::size_t>(i)];
        if (action == daArc2) {
            middle = p;
            haveMiddle = true;
            continue;
        }
        if (action == daArc3 && haveMiddle && !vertices.empty()) {
            int arcCount;
            double a1, delta;
            const RXYCoord start = vertices.back();
            const CircleEq c = ArcSetupPoint(arcCount, a1, delta, start, middle, p);
            if (c.Rad != -1) {
                for (int k = 1; k <= arcCount - 2; ++k) {
                    const RXYCoord q = onCircle(c, a1 + k * delta);
                    const RXYCoord& prev = vertices.back();
                    if (std::fabs(q.X - prev.X) > 0.001 || std::fabs(q.Y - prev.Y) > 0.001)
                        vertices.push_back(q);
                }
            }
            vertices.push_back(p);
            haveMiddle = false;
            continue;
        }
        vertices.push_back(p);
    }
    if (arcs) {
        polygon = vertices.data();
        count = static_cast<int>(vertices.size());
    }
    double a = GKernel::AreaPoly(polygon, count);
    const int error = GKernel::GetGeomError();
    if (error != GKernel::geNone) {
        s.ok = false;
        if (ShowErrors) {
            QString text;
            if (error == GKernel::geTooFewPoints)
                text = QStringLiteral("Not enough points to calculate area.");
            else if (error == GKernel::gePolygonNotClosed)
                text = QStringLiteral("Polygon not closed - can't calculate area.");
            else
                text = QStringLiteral("Unknown error - ") + QString::number(error) + u'.';
            warn(QStringLiteral("Polygon Error"), text);
        }
        return 0;
    }
    if (actions[static_cast<std::size_t>(First)] == daNegMove)
        a = -a;
    if (s.labels) {
        subTotal_ = adjFactor_ * adjFactorY_ * a;
        subCalculation(subTotal_, s.box.centre());
    }
    s.box.reset();
    return a;
}

double TKroCustomDrawList::circleArea(AreaState& s, const CellPoints& Points, int a)
{
    CircleEq c;
    GKernel::CircleEquation(1, Points.real(a), Points.real(a + 1), Points.real(a + 2), c);
    if (GKernel::GetGeomError() != GKernel::geNone) {
        warn(QStringLiteral("Circle Error"),
            QStringLiteral("The three circle points lie on one line - can't calculate area."));
        s.ok = false;
        return 0;
    }
    double area = Pi * c.Rad * c.Rad;
    if (Points.action(a) != daCircle1)
        area = -area;
    s.box.reset();
    s.widen(Points, a);
    s.widen(Points, a + 1);
    s.widen(Points, a + 2);
    if (s.labels) {
        subTotal_ = adjFactor_ * adjFactorY_ * area;
        subCalculation(subTotal_, s.box.centre());
        s.box.reset();
    }
    return area;
}

double TKroCustomDrawList::rectangleArea(AreaState& s, const CellPoints& Points, int a)
{
    const RXYCoord& p1 = Points.real(a);
    const RXYCoord corners[4] = { p1, Points.real(a + 1), Points.real(a + 2), p1 };
    double area = GKernel::AreaPoly(corners, 4) * 2;
    if (GKernel::GetGeomError() != GKernel::geNone) {
        s.ok = false;
        return 0;
    }
    if (Points.action(a) != daRect1)
        area = -area;
    s.box.reset();
    s.widen(Points, a);
    s.widen(Points, a + 2);
    if (s.labels) {
        subTotal_ = adjFactor_ * adjFactorY_ * area;
        subCalculation(subTotal_, s.box.centre());
        s.box.reset();
    }
    return area;
}

int TKroCustomDrawList::CalcArea(bool ShowErrors)
{
    requireResolution();
    const CellPoints cellPoints(*this);
    const int n = cellPoints.count();
    AreaState s;
    s.labels = cellPoints.hasDrawingPoints();
    if (n < 3) {
        // One or two points make no area; the previous cell's area must not show through.
        area_ = 0;
        areaString_.setNumber(area_, NumDecimals, decimalChar_);
        return n == 0 ? 1 : 2;
    }
    double area = 0;
    int run = 0;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const TDrawAction action = cellPoints.action(i);
        switch (action) {
        case daMove:
        case daNegMove:
            if (run > 0)
                area += polygonArea(s, cellPoints, start, i - 1, run, ShowErrors);
            start = i;
            run = 0;
            s.widen(cellPoints, i);
            break;
        case daClose:
            if (run > 0) {
                area += polygonArea(s, cellPoints, start, i, run, ShowErrors);
                run = 0;
                start = i + 1;
            }
            break;
        case daArc3:
            if (i >= 2) {
                int count;
                double a1, delta;
                const std::vector<RXYCoord>& reals = cellPoints.reals();
                ArcSetupPoint(count, a1, delta, reals[static_cast<std::size_t>(i) - 2],
                    reals[static_cast<std::size_t>(i) - 1], reals[static_cast<std::size_t>(i)]);
                run += count;
                s.widen(cellPoints, i);
            }
            break;
        case daCircle3:
            if (run == 2) {
                area += circleArea(s, cellPoints, start);
                run = 0;
                start = i + 1;
            } else {
                warn(QStringLiteral("Circle Error"),
                    QStringLiteral("Trying to calculate circle area with ") + QString::number(run)
                        + QStringLiteral(" points."));
                s.ok = false;
            }
            break;
        case daRect3:
            if (run == 2) {
                area += rectangleArea(s, cellPoints, start);
                run = 0;
                start = i + 1;
            } else {
                warn(QStringLiteral("Rectangle Error"),
                    QStringLiteral("Trying to calculate rectangle area with ") + QString::number(run)
                        + QStringLiteral(" points."));
                s.ok = false;
            }
            break;
        case daLine: {
            // The lines that follow one another in one step: each only counts, and widens the
            // label box while measurements are labelled.
            const int end = endOfRun(cellPoints.actions(), i, daLine);
            run += end - i;
            for (int j = i; s.labels && j < end; ++j)
                s.widen(cellPoints, j);
            i = end - 1;
            break;
        }
        default:
            if (IsAnnotationAction(action)) {
                run = 0;
                start = i + 1;
            } else {
                ++run;
                s.widen(cellPoints, i);
            }
            break;
        }
    }
    if (run > 2)
        area += polygonArea(s, cellPoints, start, n - 1, run, ShowErrors);
    area_ = adjFactor_ * adjFactorY_ * area;
    areaString_.setNumber(area_, NumDecimals, decimalChar_);
    // A shape that could not be computed makes the area incomplete: not done.
    return s.ok ? 1 : 2;
}

} // namespace zorvex
