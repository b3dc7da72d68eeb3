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

std::vector<CadVertex> evaluateSpline(int degree, const std::vector<double>& knots,
    const std::vector<CadVertex>& control, const std::vector<double>& weights, int segmentsPerSpan)
{
    const int n = int(control.size());
    const int p = degree;
    if (n < 2 || p < 1 || p >= n || int(knots.size()) != n + p + 1 || segmentsPerSpan < 1 || segmentsPerSpan > 64)
        return control;
    for (size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1]))
            return control;
    const bool rational = int(weights.size()) == n;
    double t0 = knots[p];
    double t1 = knots[n];
    if (!(t1 > t0))
        return control;
    std::vector<CadVertex> out;
    std::vector<double> dx(p + 1), dy(p + 1), dw(p + 1);
    int steps = (n - p) * segmentsPerSpan;
    out.reserve(steps + 1);
    for (int s = 0; s <= steps; ++s) {
        double t = t0 + (t1 - t0) * s / steps;
        int k = p;
        while (k < n - 1 && t >= knots[k + 1])
            ++k;
        for (int j = 0; j <= p; ++j) {
            const CadVertex& c = control[j + k - p];
            double w = rational ? weights[j + k - p] : 1.0;
            dx[j] = c.x * w;
            dy[j] = c.y * w;
            dw[j] = w;
        }
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                double den = knots[j + 1 + k - r] - knots[j + k - p];
                double alpha = den == 0 ? 0 : (t - knots[j + k - p]) / den;
                dx[j] = (1 - alpha) * dx[j - 1] + alpha * dx[j];
                dy[j] = (1 - alpha) * dy[j - 1] + alpha * dy[j];
                dw[j] = (1 - alpha) * dw[j - 1] + alpha * dw[j];
            }
        double w = dw[p] == 0 ? 1 : dw[p];
        out.push_back({ dx[p] / w, dy[p] / w, 0 });
    }
    return out;
}

} // namespace zorvex::cad
