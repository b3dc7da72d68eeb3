#include "platform/cad/cad_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zorvex::cad {

int circleSegments(double radius, double tolerance)
{
    if (!(radius > 0) || !(tolerance > 0) || !std::isfinite(radius))
        return 8;
    double ratio = std::clamp(1.0 - tolerance / radius, -1.0, 1.0);
    double step = 2 * std::acos(ratio);
    if (!(step > 0))
        return 720;
    return std::clamp(int(std::ceil(TwoPi / step)), 8, 720);
}

void appendArc(std::vector<QPointF>& out, double cx, double cy, double r, double a0, double a1, double tolerance)
{
    double sweep = a1 - a0;
    if (!std::isfinite(sweep))
        return;
    sweep = std::fmod(sweep, TwoPi);
    if (sweep <= 1e-12)
        sweep += TwoPi;
    int n = std::max(1, int(std::ceil(circleSegments(r, tolerance) * sweep / TwoPi)));
    for (int i = 0; i <= n; ++i) {
        double a = a0 + sweep * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

void appendEllipse(std::vector<QPointF>& out, double cx, double cy, double majorX, double majorY, double ratio,
    double p0, double p1, double tolerance)
{
    double sweep = p1 - p0;
    if (!std::isfinite(sweep))
        return;
    sweep = std::fmod(sweep, TwoPi);
    if (sweep <= 1e-12)
        sweep += TwoPi;
    double major = std::hypot(majorX, majorY);
    double minorX = -majorY * ratio;
    double minorY = majorX * ratio;
    int n = std::max(2, int(std::ceil(circleSegments(major, tolerance) * sweep / TwoPi)));
    for (int i = 0; i <= n; ++i) {
        double t = p0 + sweep * i / n;
        double c = std::cos(t);
        double s = std::sin(t);
        out.emplace_back(cx + majorX * c + minorX * s, cy + majorY * c + minorY * s);
    }
}

QPointF bulgeMiddle(const QPointF& a, const QPointF& b, double bulge)
{
    // The sagitta is bulge × half chord, measured from the chord's middle to the right of a→b
    // for a positive bulge turned counter-clockwise: so to the left of b→a.
    QPointF m = (a + b) / 2;
    QPointF d = b - a;
    return QPointF(m.x() + bulge * d.y() / 2, m.y() - bulge * d.x() / 2);
}

void appendBulge(std::vector<QPointF>& out, const QPointF& a, const QPointF& b, double bulge, double tolerance)
{
    double chord = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (bulge == 0 || !std::isfinite(bulge) || chord <= 0) {
        out.push_back(b);
        return;
    }
    // Included angle 4·atan(bulge); the centre lies on the chord's perpendicular bisector.
    double theta = 4 * std::atan(bulge);
    double radius = chord / (2 * std::sin(std::fabs(theta) / 2));
    double h = radius * std::cos(theta / 2); // signed distance from the chord's middle to the centre
    QPointF m = (a + b) / 2;
    QPointF n(-(b.y() - a.y()) / chord, (b.x() - a.x()) / chord); // left normal of a→b
    // Counter-clockwise arcs turn about a centre on the left of a→b, clockwise ones on the right.
    QPointF c = m + n * (bulge > 0 ? h : -h);
    double a0 = std::atan2(a.y() - c.y(), a.x() - c.x());
    int n_ = std::max(2, int(std::ceil(circleSegments(radius, tolerance) * std::fabs(theta) / TwoPi)));
    for (int i = 1; i <= n_; ++i) {
        double t = a0 + theta * i / n_;
        out.emplace_back(c.x() + radius * std::cos(t), c.y() + radius * std::sin(t));
    }
    out.back() = b;
}

std::vector<QPointF> flattenPolyline(const std::vector<CadVertex>& vertices, bool closed, double tolerance)
{
    std::vector<QPointF> out;
    if (vertices.empty())
        return out;
    out.reserve(vertices.size() + 1);
    out.emplace_back(vertices[0].x, vertices[0].y);
    size_t n = vertices.size();
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const CadVertex& a = vertices[i];
        const CadVertex& b = vertices[(i + 1) % n];
        appendBulge(out, QPointF(a.x, a.y), QPointF(b.x, b.y), a.bulge, tolerance);
    }
    return out;
}

namespace {

// The sweep `appendArc` and `appendEllipse` draw from a0 to a1: one turn at most, a whole one
// when the ends meet; NaN when either is not finite.
double sweepOf(double a0, double a1)
{
    double sweep = a1 - a0;
    if (!std::isfinite(sweep))
        return NAN;
    sweep = std::fmod(sweep, TwoPi);
    if (sweep <= 1e-12)
        sweep += TwoPi;
    return sweep;
}

// Whether angle `a` lies on the counter-clockwise sweep from `start`.
bool onSweep(double a, double start, double sweep)
{
    double d = std::fmod(a - start, TwoPi);
    if (d < 0)
        d += TwoPi;
    return d <= sweep;
}

// Points c + u·cos t + v·sin t for t from t0 over `sweep`: its ends and where x or y turns back.
void addCurveBox(CadBox& box, double cx, double cy, double ux, double uy, double vx, double vy, double t0, double sweep)
{
    auto at = [&](double t) {
        const double c = std::cos(t);
        const double s = std::sin(t);
        box.add(cx + ux * c + vx * s, cy + uy * c + vy * s);
    };
    at(t0);
    at(t0 + sweep);
    for (double turn : { std::atan2(vx, ux), std::atan2(vy, uy) })
        for (double t : { turn, turn + M_PI })
            if (onSweep(t, t0, sweep))
                at(t);
}

} // namespace

void addArcBox(CadBox& box, double cx, double cy, double r, double a0, double a1)
{
    const double sweep = sweepOf(a0, a1);
    if (std::isfinite(sweep))
        addCurveBox(box, cx, cy, r, 0, 0, r, a0, sweep);
}

void addEllipseBox(
    CadBox& box, double cx, double cy, double majorX, double majorY, double ratio, double p0, double p1)
{
    const double sweep = sweepOf(p0, p1);
    if (std::isfinite(sweep))
        addCurveBox(box, cx, cy, majorX, majorY, -majorY * ratio, majorX * ratio, p0, sweep);
}

void addPolylineBox(CadBox& box, const std::vector<CadVertex>& vertices, bool closed)
{
    const size_t n = vertices.size();
    if (n == 0)
        return;
    box.add(vertices[0].x, vertices[0].y);
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const CadVertex& a = vertices[i];
        const CadVertex& b = vertices[(i + 1) % n];
        box.add(b.x, b.y);
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (a.bulge == 0 || !std::isfinite(a.bulge) || !(chord > 0))
            continue;
        // The arc is the part of its circle on the side of the chord where its middle lies: of
        // the circle's leftmost, rightmost, lowest and highest points, those on that side.
        const double k = a.bulge;
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double mx = (a.x + b.x) / 2 + k * dy / 2; // the arc's middle, as `bulgeMiddle` finds it
        const double my = (a.y + b.y) / 2 - k * dx / 2;
        const double radius = chord * (1 + k * k) / (4 * std::fabs(k));
        // From the middle towards the chord, one radius on: the centre.
        const double sagitta = std::fabs(k) * chord / 2;
        const double cx = mx + ((a.x + b.x) / 2 - mx) / sagitta * radius;
        const double cy = my + ((a.y + b.y) / 2 - my) / sagitta * radius;
        const double middleSide = dx * (my - a.y) - dy * (mx - a.x);
        for (const auto& [px, py] : { std::pair(cx - radius, cy), std::pair(cx + radius, cy), std::pair(cx, cy - radius),
                 std::pair(cx, cy + radius) }) {
            // An arc of half a turn or less lies within the circle over its chord (Thales): that
            // keeps a nearly straight one's far-off centre from misleading the side test.
            if (std::fabs(k) <= 1 && std::hypot(px - (a.x + b.x) / 2, py - (a.y + b.y) / 2) > chord / 2 * (1 + 1e-9))
                continue;
            const double side = dx * (py - a.y) - dy * (px - a.x);
            if (side * middleSide > 0 && std::isfinite(px) && std::isfinite(py))
                box.add(px, py);
        }
    }
}

namespace {

// Knots a spline of n control points and degree p can be evaluated on: n + p + 1 finite values,
// never falling, with room between the first and the last span.
bool knotsFit(const std::vector<double>& knots, int n, int p)
{
    if (int(knots.size()) != n + p + 1)
        return false;
    for (size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    return knots[size_t(n)] > knots[size_t(p)];
}

double angleBetween(double ax, double ay, double bx, double by)
{
    const double a = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    return std::isfinite(a) ? std::fabs(a) : 0;
}

// Steps for a piece of curve that turns through `turning` radians: one per 5°, as arcs have, and
// fewer for each of very many pieces, so that a hostile file cannot make millions of points.
int stepsFor(double turning, size_t pieces)
{
    const int most = int(std::clamp<size_t>(4'000'000 / std::max<size_t>(pieces, 1), 4, 64));
    return std::clamp(int(std::ceil(turning / (TwoPi / 72) - 1e-9)), 1, most);
}

} // namespace

std::vector<CadVertex> evaluateSpline(int degree, const std::vector<double>& storedKnots,
    const std::vector<CadVertex>& control, const std::vector<double>& weights)
{
    const int n = int(control.size());
    if (n < 2)
        return control;
    // Drawing programs stop at degree 10 or so; a far higher one only costs time (each point takes
    // the square of the degree).
    const int p = std::clamp(degree, 1, std::min(n - 1, 25));
    std::vector<double> clamped;
    if (!knotsFit(storedKnots, n, p)) {
        // Clamped and uniform: the curve starts and ends on its end control points.
        clamped.reserve(size_t(n + p + 1));
        for (int i = 0; i <= n + p; ++i)
            clamped.push_back(double(std::clamp(i - p, 0, n - p)));
    }
    const std::vector<double>& knots = clamped.empty() ? storedKnots : clamped;
    const bool rational = int(weights.size()) == n
        && std::all_of(weights.begin(), weights.end(), [](double w) { return w > 0 && std::isfinite(w); });
    std::vector<CadVertex> out;
    std::vector<double> dx(size_t(p) + 1), dy(size_t(p) + 1), dw(size_t(p) + 1);
    // de Boor's evaluation at t in the span [knots[k], knots[k + 1]).
    auto point = [&](int k, double t) {
        for (int j = 0; j <= p; ++j) {
            const CadVertex& c = control[size_t(j + k - p)];
            const double w = rational ? weights[size_t(j + k - p)] : 1.0;
            dx[size_t(j)] = c.x * w;
            dy[size_t(j)] = c.y * w;
            dw[size_t(j)] = w;
        }
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double den = knots[size_t(j + 1 + k - r)] - knots[size_t(j + k - p)];
                const double alpha = den == 0 ? 0 : (t - knots[size_t(j + k - p)]) / den;
                dx[size_t(j)] = (1 - alpha) * dx[size_t(j - 1)] + alpha * dx[size_t(j)];
                dy[size_t(j)] = (1 - alpha) * dy[size_t(j - 1)] + alpha * dy[size_t(j)];
                dw[size_t(j)] = (1 - alpha) * dw[size_t(j - 1)] + alpha * dw[size_t(j)];
            }
        const double w = dw[size_t(p)] == 0 ? 1 : dw[size_t(p)];
        out.push_back({ dx[size_t(p)] / w, dy[size_t(p)] / w, 0 });
    };
    // Each span on its own, so that the joints between spans are points of the result. A span
    // turns no further than the control points it hangs on (a B-spline wiggles less than its
    // control polygon), which sets its steps.
    for (int k = p; k < n; ++k) {
        const double a = knots[size_t(k)];
        const double b = knots[size_t(k) + 1];
        if (!(b > a))
            continue;
        double turning = 0;
        double lx = 0;
        double ly = 0;
        for (int j = k - p; j < k; ++j) {
            const double x = control[size_t(j) + 1].x - control[size_t(j)].x;
            const double y = control[size_t(j) + 1].y - control[size_t(j)].y;
            if (x == 0 && y == 0)
                continue;
            if (lx != 0 || ly != 0)
                turning += angleBetween(lx, ly, x, y);
            lx = x;
            ly = y;
        }
        const int steps = stepsFor(turning, size_t(n - p));
        for (int s = out.empty() ? 0 : 1; s <= steps; ++s)
            point(k, s == steps ? b : a + (b - a) * s / steps);
    }
    return out;
}

std::vector<CadVertex> interpolateSpline(
    const std::vector<CadVertex>& fitPoints, const QPointF& startTangent, const QPointF& endTangent)
{
    std::vector<QPointF> q;
    for (const CadVertex& v : fitPoints)
        if (std::isfinite(v.x) && std::isfinite(v.y) && (q.empty() || q.back() != QPointF(v.x, v.y)))
            q.emplace_back(v.x, v.y);
    const size_t m = q.size();
    if (m < 2)
        return fitPoints;
    // A cubic through the points, each piece as long in its parameter as its chord, with the ends'
    // second derivatives 0 where no tangent is given. The second derivatives at the points come out
    // of a tridiagonal system.
    std::vector<double> h(m - 1);
    for (size_t i = 0; i + 1 < m; ++i)
        h[i] = std::hypot(q[i + 1].x() - q[i].x(), q[i + 1].y() - q[i].y());
    auto unit = [](const QPointF& t) {
        const double len = std::hypot(t.x(), t.y());
        return len > 0 && std::isfinite(len) ? t / len : QPointF();
    };
    const QPointF d0 = unit(startTangent);
    const QPointF d1 = unit(endTangent);
    std::vector<double> lower(m, 0), diag(m, 1), upper(m, 0);
    std::vector<QPointF> rhs(m);
    if (!d0.isNull()) {
        diag[0] = 2 * h[0];
        upper[0] = h[0];
        rhs[0] = 6 * ((q[1] - q[0]) / h[0] - d0);
    }
    for (size_t i = 1; i + 1 < m; ++i) {
        lower[i] = h[i - 1];
        diag[i] = 2 * (h[i - 1] + h[i]);
        upper[i] = h[i];
        rhs[i] = 6 * ((q[i + 1] - q[i]) / h[i] - (q[i] - q[i - 1]) / h[i - 1]);
    }
    if (!d1.isNull()) {
        lower[m - 1] = h[m - 2];
        diag[m - 1] = 2 * h[m - 2];
        rhs[m - 1] = 6 * (d1 - (q[m - 1] - q[m - 2]) / h[m - 2]);
    }
    // The system is diagonally dominant: elimination without pivoting is stable.
    for (size_t i = 1; i < m; ++i) {
        const double f = lower[i] / diag[i - 1];
        diag[i] -= f * upper[i - 1];
        rhs[i] -= f * rhs[i - 1];
    }
    std::vector<QPointF> second(m);
    second[m - 1] = rhs[m - 1] / diag[m - 1];
    for (size_t i = m - 1; i-- > 0;)
        second[i] = (rhs[i] - upper[i] * second[i + 1]) / diag[i];
    std::vector<CadVertex> out;
    out.push_back({ q[0].x(), q[0].y(), 0 });
    for (size_t i = 0; i + 1 < m; ++i) {
        const double len = h[i];
        const QPointF chord = (q[i + 1] - q[i]) / len;
        // A cubic piece turns no further than from its start direction to its chord and on to its
        // end direction.
        const QPointF start = chord - second[i] * (len / 3) - second[i + 1] * (len / 6);
        const QPointF end = chord + second[i] * (len / 6) + second[i + 1] * (len / 3);
        const int steps = stepsFor(angleBetween(start.x(), start.y(), chord.x(), chord.y())
                + angleBetween(chord.x(), chord.y(), end.x(), end.y()),
            m - 1);
        for (int s = 1; s < steps; ++s) {
            const double t = len * s / steps;
            const double u = len - t;
            const QPointF c = second[i] * (u * u * u / (6 * len)) + second[i + 1] * (t * t * t / (6 * len))
                + (q[i] / len - second[i] * (len / 6)) * u + (q[i + 1] / len - second[i + 1] * (len / 6)) * t;
            out.push_back({ c.x(), c.y(), 0 });
        }
        out.push_back({ q[i + 1].x(), q[i + 1].y(), 0 });
    }
    return out;
}

} // namespace zorvex::cad
