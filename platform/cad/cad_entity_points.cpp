/*
 * Turns a drawing entity into the points a takeoff follows and says how many it has. Arcs and
 * circles go through curvePoints, which cuts them into chords of at most 5 degrees. Polyline
 * bulges stay true arcs, passed on as a middle from bulgeArcMiddle and an end. Points are computed
 * in the entity's own coordinates and mapped last, so the chord count does not depend on the
 * transform's scale.
 */
#include "platform/cad/cad_entity_points.h"
#include "platform/cad/cad_geometry.h"

#include <algorithm>
#include <cmath>

namespace zorvex::cad {

std::vector<QPointF> curvePoints(const CadEntity& e)
{
    std::vector<QPointF> out;
    if ((e.kind != CadEntityKind::Arc && e.kind != CadEntityKind::Circle) || e.points.empty())
        return out;
    const double cx = e.points[0].x;
    const double cy = e.points[0].y;
    const double r = e.radius;
    double a0 = 0;
    double sweep = TwoPi;
    if (e.kind == CadEntityKind::Arc) {
        a0 = e.startAngle;
        sweep = std::fmod(e.endAngle - e.startAngle, TwoPi);
        if (!std::isfinite(sweep) || !std::isfinite(a0))
            return out;
        // fmod keeps the sign, so an arc across zero comes out negative: 350° to 10° gives -340°,
        // then 20°. Equal ends become a whole turn.
        if (sweep <= 1e-12)
            sweep += TwoPi;
    }
    // The small subtraction keeps rounding from adding a chord: a quarter turn gives 18 chords and
    // 19 points.
    const int n = std::max(2, int(std::ceil(CurvePointsPerTurn * sweep / TwoPi - 1e-9)));
    out.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    // Rounding in cos and sin would leave the last point slightly off the first.
    if (e.kind == CadEntityKind::Circle)
        out.back() = out.front();
    return out;
}

// Turns the half chord by a right angle and scales it by the bulge: (0,0) to (2,0) with bulge 1
// gives (1,-1), right of the direction of travel.
QPointF bulgeArcMiddle(const QPointF& a, const QPointF& b, double bulge)
{
    const QPointF m = (a + b) / 2;
    return QPointF(m.x() - bulge * (a.y() - m.y()), m.y() + bulge * (a.x() - m.x()));
}

std::vector<CadTracePoint> entityTracePoints(const CadEntity& e, const QTransform& m)
{
    std::vector<CadTracePoint> out;
    // The transform is flat, so the elevation passes through unscaled.
    const double z = std::isfinite(e.elevation) ? e.elevation : 0;
    auto emit = [&](const QPointF& p, int type) {
        const QPointF q = m.map(p);
        out.push_back(CadTracePoint { q.x(), q.y(), z, type });
    };
    auto vertex = [](const CadVertex& v) { return QPointF(v.x, v.y); };
    switch (e.kind) {
    case CadEntityKind::Point:
        if (!e.points.empty())
            emit(vertex(e.points[0]), TracePointPlain);
        break;
    case CadEntityKind::Line:
        for (size_t i = 0; i < std::min<size_t>(2, e.points.size()); ++i)
            emit(vertex(e.points[i]), TracePointPlain);
        break;
    case CadEntityKind::Solid:
    case CadEntityKind::Trace:
    case CadEntityKind::Face3D:
        for (const CadVertex& v : e.points)
            emit(vertex(v), TracePointPlain);
        break;
    case CadEntityKind::Arc:
    case CadEntityKind::Circle:
        for (const QPointF& p : curvePoints(e))
            emit(p, TracePointPlain);
        break;
    case CadEntityKind::Spline:
        // Its curve, as drawn; a closed one back to where it started.
        for (const CadVertex& v : e.points)
            emit(vertex(v), TracePointPlain);
        if (e.closed && e.points.size() > 2
            && (e.points.back().x != e.points.front().x || e.points.back().y != e.points.front().y))
            emit(vertex(e.points.front()), TracePointPlain);
        break;
    case CadEntityKind::Polyline: {
        const size_t n = e.points.size();
        bool skip = false; // the vertex was given already as the end of the arc before it
        for (size_t i = 0; i < n; ++i) {
            const CadVertex& v = e.points[i];
            if (!skip)
                emit(vertex(v), TracePointPlain);
            skip = false;
            // The last vertex of an open polyline has no next one, so its bulge is ignored.
            const bool hasSegment = i + 1 < n || e.closed;
            if (!hasSegment || v.bulge == 0 || !std::isfinite(v.bulge))
                continue;
            const CadVertex& next = e.points[(i + 1) % n];
            if (next.x != v.x || next.y != v.y) {
                emit(bulgeArcMiddle(vertex(v), vertex(next), v.bulge), TracePointArcMiddle);
                emit(vertex(next), TracePointArcEnd);
            }
            // Also set when both vertices coincide, so the place is not given twice. Still set
            // after the loop, it means a closing arc has already returned to the first vertex.
            skip = true;
        }
        if (e.closed && n > 0 && !skip)
            emit(vertex(e.points[0]), TracePointPlain);
        break;
    }
    default:
        break;
    }
    return out;
}

// Counts stored vertices, without arc middles or the closing repeat: a closed square is 4 here but
// 5 points in entityTracePoints.
int entityPointCount(const CadEntity& e)
{
    switch (e.kind) {
    case CadEntityKind::Point:
        return 1;
    case CadEntityKind::Line:
        return 2;
    case CadEntityKind::Solid:
    case CadEntityKind::Trace:
    case CadEntityKind::Face3D:
        return 4;
    case CadEntityKind::Polyline:
    case CadEntityKind::Spline:
        return int(e.points.size());
    case CadEntityKind::Arc:
    case CadEntityKind::Circle:
        return int(curvePoints(e).size());
    default:
        return 0;
    }
}

} // namespace zorvex::cad
