#pragma once

#include "platform/cad/cad_document.h"

#include <QPointF>

#include <cmath>
#include <vector>

// Curves of the CAD model turned into points, shared by extents, rendering and the viewers.
namespace zorvex::cad {

inline constexpr double TwoPi = 2 * M_PI;

// Segments for a full circle of the given radius so that no chord strays more than `tolerance`
// from the curve; between 8 and 720.
int circleSegments(double radius, double tolerance);

// Points of an arc from angle a0 counter-clockwise to a1 (radians), both ends included.
void appendArc(std::vector<QPointF>& out, double cx, double cy, double r, double a0, double a1, double tolerance);

// Points of an elliptical arc between parameters p0 and p1 (radians), both ends included.
void appendEllipse(std::vector<QPointF>& out, double cx, double cy, double majorX, double majorY, double ratio,
    double p0, double p1, double tolerance);

// The segment from a to b with the given bulge: b alone when straight, else the arc's points
// after a up to and including b.
void appendBulge(std::vector<QPointF>& out, const QPointF& a, const QPointF& b, double bulge, double tolerance);

// A polyline's vertices with its bulges opened; a closed one ends on its first vertex again.
std::vector<QPointF> flattenPolyline(const std::vector<CadVertex>& vertices, bool closed, double tolerance);

// A B-spline (clamped or not) of the given degree through de Boor's evaluation, in steps of at
// most 5° of turning. A degree the control points cannot carry, or above 25, is lowered to what
// they can; knots that do not fit give way to clamped uniform ones. Weights may be empty (all 1).
std::vector<CadVertex> evaluateSpline(int degree, const std::vector<double>& knots,
    const std::vector<CadVertex>& control, const std::vector<double>& weights);

// The cubic spline through fit points that a drawing stores without control points: its pieces
// parametrised by their chords, leaving the ends along the tangents given (null: none, and the
// curve does not bend at that end), in steps of at most 5° of turning. The points themselves when
// fewer than two differ.
std::vector<CadVertex> interpolateSpline(
    const std::vector<CadVertex>& fitPoints, const QPointF& startTangent, const QPointF& endTangent);

// The exact boxes of curves, from their ends and the points where they turn back in x or y.
// An arc from angle a0 counter-clockwise to a1 (radians), as `appendArc` draws it:
void addArcBox(CadBox& box, double cx, double cy, double r, double a0, double a1);
// an elliptical arc between parameters p0 and p1, as `appendEllipse` draws it:
void addEllipseBox(
    CadBox& box, double cx, double cy, double majorX, double majorY, double ratio, double p0, double p1);
// a polyline with its bulges, as `flattenPolyline` draws it.
void addPolylineBox(CadBox& box, const std::vector<CadVertex>& vertices, bool closed);

// The middle point of the arc a segment with this bulge draws.
QPointF bulgeMiddle(const QPointF& a, const QPointF& b, double bulge);

} // namespace zorvex::cad
