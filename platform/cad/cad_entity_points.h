#pragma once

#include "platform/cad/cad_document.h"

#include <QPointF>
#include <QTransform>

#include <vector>

// The points a takeoff follows along one entity: its vertices, the arcs between them marked as
// such, and the computed points of arcs and circles.
namespace zorvex::cad {

// How a point joins the one before it: straight, or as the middle and the end of an arc through
// three points.
constexpr int TracePointPlain = 0;
constexpr int TracePointArcMiddle = 5;
constexpr int TracePointArcEnd = 6;

struct CadTracePoint {
    double x = 0;
    double y = 0;
    double z = 0;
    int type = TracePointPlain;
};

// Chords of a whole turn in the computed points of arcs and circles.
constexpr int CurvePointsPerTurn = 72;

// The computed points of an arc (both ends included) or a circle (closing on its first point), in
// the entity's own coordinates; empty for other kinds.
std::vector<QPointF> curvePoints(const CadEntity& e);

// The middle point of the arc a bulge draws from a to b.
QPointF bulgeArcMiddle(const QPointF& a, const QPointF& b, double bulge);

// The points of a point, line, solid, arc, circle, polyline or spline mapped through `m`, at the
// entity's elevation; nothing for other kinds. A closed polyline ends on its first vertex again. A
// vertex with a bulge towards a different vertex is followed by the arc's middle and end; the end
// is not repeated as the next vertex, and a bulge towards the same place gives its vertex once.
std::vector<CadTracePoint> entityTracePoints(const CadEntity& e, const QTransform& m);

// How many points an entity has for a takeoff: a point 1, a line 2, a solid 4, a polyline its
// vertices, a spline the points of its curve, an arc or circle its computed points, anything else 0.
int entityPointCount(const CadEntity& e);

} // namespace zorvex::cad
