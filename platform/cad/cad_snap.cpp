/*
 * Turns a layout's entities into points, segments and arcs in drawing coordinates, and answers
 * which of them the cursor should snap to. build() walks the document, appends each entity's
 * pieces with the number of their source, and hands one box per piece to a tree. A query then runs
 * through an evaluator: pieces near the cursor are fed to it one by one, it keeps the best
 * candidate so far, and a final step adds crossings and the parallel snap. The evaluator needs
 * that order, because crossings are sought among the line work gathered before. Pieces, boxes and
 * sources refer to each other by index, so their order must not change between builds.
 */
#include "platform/cad/cad_snap.h"

#include "platform/cad/cad_geometry.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zorvex::cad {

namespace {

// Ellipses and arcs that a stretching insert turns into ellipses become this many segments a turn.
constexpr int SegmentsPerTurn = 128;
// Beyond this many pieces the rest of a (hostile) layout is left out.
constexpr size_t MaxPieces = 4'000'000;
// Parameters this close to a piece's end count as the end.
constexpr double EndTolerance = 1e-9;

// Guards the places where coordinates enter, since one NaN or infinity would spoil boxes and make
// distance comparisons meaningless.
bool finite(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// The z part of the cross product: zero for parallel vectors, positive when b lies
// counter-clockwise of a. With (1,0) and (0,1) it gives 1.
double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// A transform that keeps circles circles: equal, perpendicular column lengths.
bool isSimilarity(const QTransform& m, double& scale, bool& mirrored)
{
    // A perspective transform can bend a circle into another conic, so it is refused before the
    // columns are looked at.
    if (m.type() >= QTransform::TxProject)
        return false;
    const double lx = std::hypot(m.m11(), m.m12());
    const double ly = std::hypot(m.m21(), m.m22());
    // Written as a negated comparison so that a NaN length fails too. A zero ly needs no test
    // here, as the equal-length test below refuses it.
    if (!(lx > 0) || !std::isfinite(lx) || !std::isfinite(ly))
        return false;
    // Both tests are relative to the lengths, so a drawing scaled by 0.001 is judged as strictly
    // as one scaled by 1000. The outputs are set only after they pass.
    if (std::fabs(lx - ly) > 1e-9 * lx || std::fabs(m.m11() * m.m21() + m.m12() * m.m22()) > 1e-9 * lx * ly)
        return false;
    scale = lx;
    // A negative determinant means the turning sense flips. Scaling by (2, -2) gives lengths 2 and
    // 2 and determinant -4: still a similarity, scale 2, mirrored.
    mirrored = m.m11() * m.m22() - m.m12() * m.m21() < 0;
    return true;
}

// Angle in [0, 2π) measured from `start`.
double angleFrom(double angle, double start)
{
    // fmod keeps the sign of its first argument, hence the correction below. For angle π/2 and
    // start 3π/2 it yields -π, which becomes π.
    double rel = std::fmod(angle - start, TwoPi);
    if (rel < 0)
        rel += TwoPi;
    return rel;
}

// Measures the angle from the arc's start, so arcs that run across the zero angle need no special
// case. A whole turn holds any angle and skips the test.
bool onArc(const SnapPiece& p, double angle)
{
    return p.sweep >= TwoPi || angleFrom(angle, p.start) <= p.sweep + EndTolerance;
}

// Tells whether the angle falls on either end of an open arc. The last comparison catches an angle
// a hair before the start, which wraps round to nearly 2π instead of giving a small negative
// number.
bool atArcEnd(const SnapPiece& p, double angle)
{
    if (p.sweep >= TwoPi)
        return false;
    const double rel = angleFrom(angle, p.start);
    return rel <= EndTolerance || std::fabs(rel - p.sweep) <= EndTolerance || rel >= TwoPi - EndTolerance;
}

QPointF arcPoint(const SnapPiece& p, double angle)
{
    return QPointF(p.ax + p.radius * std::cos(angle), p.ay + p.radius * std::sin(angle));
}

// The box must enclose the whole piece, because the search drops pieces by box distance alone and
// pairs crossings only where boxes meet.
CadBox boxOf(const SnapPiece& p)
{
    CadBox b;
    switch (p.shape) {
    case SnapPiece::Shape::Point:
        b.add(p.ax, p.ay);
        break;
    case SnapPiece::Shape::Segment:
        b.add(p.ax, p.ay);
        b.add(p.bx, p.by);
        break;
    case SnapPiece::Shape::Arc: {
        const QPointF s = arcPoint(p, p.start);
        const QPointF e = arcPoint(p, p.start + p.sweep);
        b.add(s.x(), s.y());
        b.add(e.x(), e.y());
        // The quadrant points the arc passes.
        for (int q = 0; q < 4; ++q) {
            // Beside its ends, an arc can reach its extremes only at multiples of 90 degrees. A
            // unit arc from 45 to 135 degrees has both ends at y = 0.707 but passes 90 degrees, so
            // its box must reach y = 1.
            const double a = q * M_PI / 2;
            if (onArc(p, a)) {
                const QPointF qp = arcPoint(p, a);
                b.add(qp.x(), qp.y());
            }
        }
        break;
    }
    }
    return b;
}

// Appends checked pieces to a list it does not own, stamping each with the same source number. The
// list must outlive the maker, which here lasts for one entity.
class PieceMaker {
public:
    PieceMaker(std::vector<SnapPiece>& pieces, int source)
        : pieces_(pieces)
        , source_(source)
    {
    }

    void point(const QPointF& p, SnapKind kind)
    {
        if (!finite(p.x(), p.y()))
            return;
        SnapPiece piece;
        piece.shape = SnapPiece::Shape::Point;
        piece.pointKind = kind;
        piece.ax = p.x();
        piece.ay = p.y();
        piece.source = source_;
        pieces_.push_back(piece);
    }

    void segment(const QPointF& a, const QPointF& b, std::uint8_t offers)
    {
        if (!finite(a.x(), a.y()) || !finite(b.x(), b.y()))
            return;
        // A segment of no length has no direction to offer, but its place is still worth an end
        // snap. It becomes one point if either end counted as an end, and is dropped otherwise, as
        // for an inner step of a flattened curve.
        if (a == b) {
            if (offers & (SnapPiece::StartIsEnd | SnapPiece::FinishIsEnd))
                point(a, SnapKind::End);
            return;
        }
        SnapPiece piece;
        piece.shape = SnapPiece::Shape::Segment;
        piece.offers = offers;
        piece.ax = a.x();
        piece.ay = a.y();
        piece.bx = b.x();
        piece.by = b.y();
        piece.source = source_;
        pieces_.push_back(piece);
    }

    // A circular arc in entity coordinates, counter-clockwise from a0 through `sweep` (2π: a
    // circle), mapped by m: an arc still when m keeps circles, else segments.
    void arc(const QTransform& m, double cx, double cy, double r, double a0, double sweep, std::uint8_t offers)
    {
        // The negated comparisons refuse NaN as well as zero and negative values, so later code
        // can rely on a positive radius and sweep.
        if (!finite(cx, cy) || !(r > 0) || !std::isfinite(r) || !std::isfinite(a0) || !(sweep > 0))
            return;
        const bool full = sweep >= TwoPi;
        // A circle has neither ends nor a middle, so whatever the caller asked for is cleared.
        if (full)
            offers = 0;
        double scale = 1;
        bool mirrored = false;
        if (isSimilarity(m, scale, mirrored)) {
            const QPointF c = m.map(QPointF(cx, cy));
            SnapPiece piece;
            piece.shape = SnapPiece::Shape::Arc;
            piece.offers = offers;
            piece.ax = c.x();
            piece.ay = c.y();
            piece.radius = r * scale;
            piece.sweep = full ? TwoPi : sweep;
            // Pieces are stored counter-clockwise with a positive sweep, even after a mirror. Take
            // the arc from 0 to 90 degrees flipped in y: the entity's finish (0,1) maps to (0,-1),
            // so the piece starts at -90 degrees and its 90 degree sweep ends at 0, where the
            // entity's start lies.
            if (!full) {
                // A mirror turns the arc about: it then starts where it used to end.
                const double from = mirrored ? a0 + sweep : a0;
                const QPointF s = m.map(QPointF(cx + r * std::cos(from), cy + r * std::sin(from)));
                // Taking the angle from mapped points brings in the rotation of m without having
                // to work it out separately.
                piece.start = std::atan2(s.y() - c.y(), s.x() - c.x());
            }
            piece.source = source_;
            if (finite(piece.ax, piece.ay) && std::isfinite(piece.radius) && std::isfinite(piece.start))
                pieces_.push_back(piece);
            return;
        }
        // A quarter turn gets 32 segments. The floor of two keeps even a tiny arc from shrinking
        // to its chord.
        const int n = std::max(2, int(std::ceil(SegmentsPerTurn * sweep / TwoPi)));
        QPointF prev = m.map(QPointF(cx + r * std::cos(a0), cy + r * std::sin(a0)));
        for (int i = 1; i <= n; ++i) {
            const double a = a0 + sweep * i / n;
            const QPointF next = m.map(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
            // Only the outermost segments carry an end flag. The joints between are made by the
            // flattening, and offering them would snap to corners the curve does not have.
            std::uint8_t o = 0;
            if (i == 1 && (offers & SnapPiece::StartIsEnd))
                o |= SnapPiece::StartIsEnd;
            if (i == n && (offers & SnapPiece::FinishIsEnd))
                o |= SnapPiece::FinishIsEnd;
            segment(prev, next, o);
            prev = next;
        }
        // No segment is given the middle flag, since its own midpoint is not the curve's. The
        // halfway point is computed on the arc itself and added as a separate point piece.
        if (offers & SnapPiece::HasMiddle) {
            const double a = a0 + sweep / 2;
            point(m.map(QPointF(cx + r * std::cos(a), cy + r * std::sin(a))), SnapKind::Middle);
        }
    }

    // Vertices with bulges; a closed run also joins the last to the first.
    void polyline(const QTransform& m, const std::vector<CadVertex>& vertices, bool closed)
    {
        const size_t n = vertices.size();
        if (n == 0)
            return;
        if (n == 1) {
            point(m.map(QPointF(vertices[0].x, vertices[0].y)), SnapKind::End);
            return;
        }
        // The modulo below brings the last segment of a closed run back to vertex 0. Two closed
        // vertices give two segments, there and back, which is how a pair of bulges of 1 makes a
        // full circle. The bulge used is that of the vertex where the segment begins.
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const CadVertex& a = vertices[i];
            const CadVertex& b = vertices[(i + 1) % n];
            bulgeSegment(m, QPointF(a.x, a.y), QPointF(b.x, b.y), a.bulge);
        }
    }

    void bulgeSegment(const QTransform& m, const QPointF& a, const QPointF& b, double bulge)
    {
        const std::uint8_t all = SnapPiece::StartIsEnd | SnapPiece::FinishIsEnd | SnapPiece::HasMiddle;
        const double chord = std::hypot(b.x() - a.x(), b.y() - a.y());
        // Straight segments, unusable bulges and coinciding vertices all go to segment(), which
        // sorts out the degenerate cases. Past this point the division by chord is sound.
        if (bulge == 0 || !std::isfinite(bulge) || !(chord > 0)) {
            segment(m.map(a), m.map(b), all);
            return;
        }
        // The bulge is the tangent of a quarter of the included angle, with its sign giving the
        // direction. For (0,0) to (2,0) with bulge 0.5, theta is about 106.3 degrees, radius 2 /
        // (2 * 0.8) = 1.25, h = 0.75 and the centre (1, 0.75).
        const double theta = 4 * std::atan(bulge);
        const double radius = chord / (2 * std::sin(std::fabs(theta) / 2));
        // For a bulge beyond 1 in size the arc is more than a half circle. The cosine then turns
        // negative and moves the centre to the other side of the chord by itself.
        const double h = radius * std::cos(theta / 2);
        const QPointF mid = (a + b) / 2;
        const QPointF normal(-(b.y() - a.y()) / chord, (b.x() - a.x()) / chord);
        const QPointF c = mid + normal * (bulge > 0 ? h : -h);
        // Clockwise arcs are the counter-clockwise arc from b back to a.
        const QPointF from = bulge > 0 ? a : b;
        const double a0 = std::atan2(from.y() - c.y(), from.x() - c.x());
        arc(m, c.x(), c.y(), radius, a0, std::fabs(theta), all);
    }

private:
    std::vector<SnapPiece>& pieces_;
    int source_;
};

// The pieces of one entity, in drawing coordinates through m.
void addEntity(std::vector<SnapPiece>& pieces, int source, const CadEntity& e, const QTransform& m)
{
    PieceMaker make(pieces, source);
    const std::uint8_t all = SnapPiece::StartIsEnd | SnapPiece::FinishIsEnd | SnapPiece::HasMiddle;
    auto at = [&](size_t i) { return QPointF(e.points[i].x, e.points[i].y); };
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // kind that is not handled here.
    switch (e.kind) {
    case CadEntityKind::Line:
        if (e.points.size() >= 2)
            make.segment(m.map(at(0)), m.map(at(1)), all);
        return;
    case CadEntityKind::Polyline:
        make.polyline(m, e.points, e.closed);
        return;
    case CadEntityKind::Leader:
        make.polyline(m, e.points, false);
        return;
    case CadEntityKind::Spline: {
        // The flattened curve: its ends are ends, its inner points no corners.
        const size_t n = e.points.size();
        // A curve of one point has no segment for the loop below to make, so the point alone
        // stands for its end.
        if (n == 1)
            make.point(m.map(at(0)), SnapKind::End);
        for (size_t i = 0; i + 1 < n; ++i) {
            std::uint8_t o = 0;
            if (i == 0 && !e.closed)
                o |= SnapPiece::StartIsEnd;
            // With n points the last segment starts at n - 2. A curve of two points has a single
            // segment, which gets both flags.
            if (i + 2 == n && !e.closed)
                o |= SnapPiece::FinishIsEnd;
            make.segment(m.map(at(i)), m.map(at(i + 1)), o);
        }
        // Two points are excluded because the closing segment would run back over the only one
        // there is.
        if (e.closed && n > 2)
            make.segment(m.map(at(n - 1)), m.map(at(0)), 0);
        return;
    }
    case CadEntityKind::Arc:
    case CadEntityKind::Circle: {
        if (e.points.empty())
            return;
        double a0 = 0;
        double sweep = TwoPi;
        if (e.kind == CadEntityKind::Arc) {
            a0 = e.startAngle;
            // Brings the sweep into one counter-clockwise turn. From 350 to 10 degrees the
            // difference is -340, which the correction below makes 20.
            sweep = std::fmod(e.endAngle - e.startAngle, TwoPi);
            if (!std::isfinite(sweep))
                return;
            if (sweep <= 1e-12)
                sweep += TwoPi;
            // An arc of a whole turn still has its two ends where it starts.
            sweep = std::min(sweep, TwoPi * (1 - 1e-12));
        }
        make.arc(m, e.points[0].x, e.points[0].y, e.radius, a0, sweep, all);
        // The centre is a piece of its own, so it can be found when the cursor is at the centre,
        // far from the curve.
        make.point(m.map(at(0)), SnapKind::Center);
        return;
    }
    case CadEntityKind::Ellipse: {
        if (e.points.empty())
            return;
        std::vector<QPointF> pts;
        const double major = std::hypot(e.majorX, e.majorY);
        // The sweep serves only to tell a full ellipse from an open one. A full one has no ends,
        // so its first and last segments get no end flags.
        double sweep = std::fmod(e.endAngle - e.startAngle, TwoPi);
        if (!std::isfinite(sweep) || !(major > 0))
            return;
        if (sweep <= 1e-12)
            sweep += TwoPi;
        const bool full = sweep >= TwoPi - 1e-9;
        // The tolerance is the greatest gap between a circle of the major radius and one of its
        // 128 chords, about 0.0003 of the radius. It grows with the ellipse, so the fineness does
        // not depend on drawing units.
        appendEllipse(pts, e.points[0].x, e.points[0].y, e.majorX, e.majorY, e.ratio, e.startAngle, e.endAngle,
            major * (1 - std::cos(M_PI / SegmentsPerTurn)));
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            std::uint8_t o = 0;
            if (i == 0 && !full)
                o |= SnapPiece::StartIsEnd;
            if (i + 2 == pts.size() && !full)
                o |= SnapPiece::FinishIsEnd;
            make.segment(m.map(pts[i]), m.map(pts[i + 1]), o);
        }
        make.point(m.map(at(0)), SnapKind::Center);
        return;
    }
    case CadEntityKind::Point:
        if (!e.points.empty())
            make.point(m.map(at(0)), SnapKind::Node);
        return;
    case CadEntityKind::Solid:
    case CadEntityKind::Trace:
    case CadEntityKind::Face3D: {
        const size_t n = e.points.size();
        // The modulo closes the outline. The n > 1 test leaves out a lone point, which would
        // otherwise become a segment to itself.
        for (size_t i = 0; i < n && n > 1; ++i)
            make.segment(m.map(at(i)), m.map(at((i + 1) % n)), all);
        return;
    }
    case CadEntityKind::Text:
    case CadEntityKind::Attrib:
        if (!e.points.empty()) {
            // With an alignment set, the second point is the one the text is placed by. A
            // right-aligned text with two points snaps at points[1], a plain left one at
            // points[0], and so does an aligned one that lacks the second point.
            const bool aligned = (e.hAlign != 0 || e.vAlign != 0) && e.points.size() > 1;
            make.point(m.map(at(aligned ? 1 : 0)), SnapKind::Insertion);
        }
        return;
    case CadEntityKind::MText:
    case CadEntityKind::Insert:
    case CadEntityKind::Table:
        if (!e.points.empty())
            make.point(m.map(at(0)), SnapKind::Insertion);
        return;
    case CadEntityKind::Hatch:
        // Hatch boundaries are closed areas, so each loop is joined up whether or not its last
        // vertex repeats the first. A repeated vertex only adds an end point where one is already.
        for (const std::vector<CadVertex>& loop : e.loops)
            make.polyline(m, loop, true);
        return;
    // Their parts lie in their own blocks, which the walk opens like an insert's.
    case CadEntityKind::Dimension:
    case CadEntityKind::ArcDimension:
    case CadEntityKind::MLine:
    case CadEntityKind::MultiLeader:
    case CadEntityKind::Wipeout:
    case CadEntityKind::XLine:
    case CadEntityKind::Ray:
    case CadEntityKind::Tolerance:
    case CadEntityKind::Viewport:
    // Solid models and embedded objects carry nothing we can draw.
    case CadEntityKind::Region:
    case CadEntityKind::Solid3D:
    case CadEntityKind::Body:
    case CadEntityKind::Ole2Frame:
        // No piece is added for these kinds, so build() records no source for them.
        return;
    }
}

// The candidate order: point snaps first, then nearest, then parallel; nearer first; then the
// kind listed first; then the earlier pieces.
struct Candidate {
    bool found = false;
    // 0 for point snaps and crossings, 1 for nearest, 2 for parallel. Without it, nearest would
    // nearly always win, because the closest point of a line is at least as near as its end.
    int tier = 0;
    double distance = 0;
    SnapKind kind = SnapKind::Nearest;
    // The pieces the point comes from: the same number twice for a snap on one piece, the lower
    // number first for a crossing, and -1 for parallel, which lies on no piece.
    int a = -1;
    int b = -1;
    double x = 0;
    double y = 0;
    double dirX = 0;
    double dirY = 0;

    // Compares exactly, without tolerance, so the order stays consistent and the winner does not
    // depend on which candidate came first. Of two equal candidates neither is before the other.
    bool before(const Candidate& o) const
    {
        if (tier != o.tier)
            return tier < o.tier;
        if (distance != o.distance)
            return distance < o.distance;
        if (kind != o.kind)
            return kind < o.kind;
        if (a != o.a)
            return a < o.a;
        return b < o.b;
    }
};

// Collects the best candidate for one query. Call consider() for the pieces near the cursor, then
// finish() once. It keeps references to the query, pieces and boxes, which must outlive it.
class Evaluator {
public:
    Evaluator(const SnapQuery& q, const std::vector<SnapPiece>& pieces, const std::vector<CadBox>& boxes)
        : q_(q)
        , pieces_(pieces)
        , boxes_(boxes)
    {
    }

    // How far from the cursor a piece still matters: a point on a piece is no nearer than the
    // piece's box, so once a point snap is found, farther boxes cannot give a better one.
    double reach() const { return best_.found && best_.tier == 0 ? best_.distance : q_.aperture; }

    // One piece near the cursor and the distance of its box. The answer does not depend on the
    // order the pieces come in: a piece beyond the reach at its turn gives nothing that could win.
    void consider(int i, double boxDistance)
    {
        if (!(boxDistance <= reach()))
            return;
        const SnapPiece& p = pieces_[size_t(i)];
        switch (p.shape) {
        case SnapPiece::Shape::Point:
            if (wants(p.pointKind))
                offer(0, p.pointKind, i, i, p.ax, p.ay);
            break;
        case SnapPiece::Shape::Segment:
            segmentSnaps(i, p, lines_);
            break;
        case SnapPiece::Shape::Arc:
            arcSnaps(i, p, lines_);
            break;
        }
    }

    // Crossings and the parallel snap, once every near piece was considered.
    Candidate finish()
    {
        // Crossings wait until now because they need the full list of near line work, and because
        // the point snaps already found shorten their search.
        if (wants(SnapKind::Intersection))
            intersections(lines_);
        if (wants(SnapKind::Parallel) && q_.hasReference && q_.hasDirection) {
            const double len = std::hypot(q_.dirX, q_.dirY);
            if (len > 0 && std::isfinite(len)) {
                const double ux = q_.dirX / len;
                const double uy = q_.dirY / len;
                // Projects the cursor onto the line through the reference point. With reference
                // (0,0), direction (0,2) and cursor (0.3,5), the unit direction is (0,1), t is 5,
                // and (0,5) is offered at distance 0.3.
                const double t = (q_.x - q_.refX) * ux + (q_.y - q_.refY) * uy;
                offer(2, SnapKind::Parallel, -1, -1, q_.refX + t * ux, q_.refY + t * uy, ux, uy);
            }
        }
        return best_;
    }

private:
    bool wants(SnapKind k) const { return (q_.mask & snapBit(k)) != 0; }

    double distanceTo(double x, double y) const { return planeDistance(x - q_.x, y - q_.y); }

    // Every candidate passes through here, so this is the one place that enforces the aperture and
    // the candidate order. Points that are not finite are dropped, as is a NaN distance.
    void offer(int tier, SnapKind kind, int a, int b, double x, double y, double dirX = 0, double dirY = 0)
    {
        if (!finite(x, y))
            return;
        Candidate c;
        c.found = true;
        c.tier = tier;
        c.distance = distanceTo(x, y);
        if (!(c.distance <= q_.aperture))
            return;
        c.kind = kind;
        c.a = a;
        c.b = b;
        c.x = x;
        c.y = y;
        c.dirX = dirX;
        c.dirY = dirY;
        if (!best_.found || c.before(best_))
            best_ = c;
    }

    void segmentSnaps(int i, const SnapPiece& p, std::vector<std::pair<double, int>>& lines)
    {
        const double rx = p.bx - p.ax;
        const double ry = p.by - p.ay;
        const double len = std::hypot(rx, ry);
        const double ux = len > 0 ? rx / len : 0;
        const double uy = len > 0 ? ry / len : 0;
        if (wants(SnapKind::End)) {
            if (p.offers & SnapPiece::StartIsEnd)
                offer(0, SnapKind::End, i, i, p.ax, p.ay, ux, uy);
            if (p.offers & SnapPiece::FinishIsEnd)
                offer(0, SnapKind::End, i, i, p.bx, p.by, ux, uy);
        }
        // Halving before adding keeps the sum from overflowing for very large coordinates.
        if (wants(SnapKind::Middle) && (p.offers & SnapPiece::HasMiddle))
            offer(0, SnapKind::Middle, i, i, p.ax / 2 + p.bx / 2, p.ay / 2 + p.by / 2, ux, uy);
        const double rr = rx * rx + ry * ry;
        // A length too small or too large to square cannot be divided by. The end and middle snaps
        // above do not need it and have been offered by then.
        if (!(rr > 0) || !std::isfinite(rr))
            return;
        if (wants(SnapKind::Normal) && q_.hasReference) {
            const double t = ((q_.refX - p.ax) * rx + (q_.refY - p.ay) * ry) / rr;
            // The foot must lie on the segment itself, not on its extension. For (0,0) to (10,0)
            // and reference (3,4), t is 30 / 100 = 0.3 and the foot (3,0).
            if (t >= 0 && t <= 1)
                offer(0, SnapKind::Normal, i, i, p.ax + t * rx, p.ay + t * ry, ux, uy);
        }
        // Unlike the perpendicular foot, the nearest point is clamped: a cursor at (12,1) beside
        // the segment (0,0) to (10,0) gives t = 1.2, held at 1, so the end (10,0).
        const double t = std::clamp(((q_.x - p.ax) * rx + (q_.y - p.ay) * ry) / rr, 0.0, 1.0);
        const double nx = p.ax + t * rx;
        const double ny = p.ay + t * ry;
        const double d = distanceTo(nx, ny);
        if (!(d <= q_.aperture))
            return;
        if (wants(SnapKind::Nearest))
            offer(1, SnapKind::Nearest, i, i, nx, ny, ux, uy);
        // Kept even when nearest snaps are not wanted, since intersections() works from this list.
        lines.emplace_back(d, i);
    }

    void arcSnaps(int i, const SnapPiece& p, std::vector<std::pair<double, int>>& lines)
    {
        if (p.sweep < TwoPi) {
            if (wants(SnapKind::End) && (p.offers & SnapPiece::StartIsEnd)) {
                const QPointF s = arcPoint(p, p.start);
                offer(0, SnapKind::End, i, i, s.x(), s.y());
            }
            if (wants(SnapKind::End) && (p.offers & SnapPiece::FinishIsEnd)) {
                const QPointF e = arcPoint(p, p.start + p.sweep);
                offer(0, SnapKind::End, i, i, e.x(), e.y());
            }
            if (wants(SnapKind::Middle) && (p.offers & SnapPiece::HasMiddle)) {
                const QPointF m = arcPoint(p, p.start + p.sweep / 2);
                offer(0, SnapKind::Middle, i, i, m.x(), m.y());
            }
        }
        if (wants(SnapKind::Normal) && q_.hasReference) {
            const double toRef = std::atan2(q_.refY - p.ay, q_.refX - p.ax);
            // From the centre itself every radius meets the circle squarely, so there is no
            // particular foot to offer.
            if (q_.refX != p.ax || q_.refY != p.ay) {
                // The line from the reference through the centre meets the circle squarely on both
                // sides. For radius 5 about the origin and reference (10,0), the feet are (5,0)
                // and (-5,0); the one nearer the cursor wins.
                for (double a : { toRef, toRef + M_PI }) {
                    if (onArc(p, a)) {
                        const QPointF f = arcPoint(p, a);
                        offer(0, SnapKind::Normal, i, i, f.x(), f.y());
                    }
                }
            }
        }
        QPointF n;
        // At the centre all points of the arc are equally near and the angle is undefined, so the
        // start is taken as a fixed choice.
        if (q_.x == p.ax && q_.y == p.ay) {
            n = arcPoint(p, p.start);
        } else {
            const double a = std::atan2(q_.y - p.ay, q_.x - p.ax);
            if (onArc(p, a)) {
                n = arcPoint(p, a);
            } else {
                // The cursor's direction misses the arc, so the nearest point is one of its ends.
                // On a tie the start is taken.
                const QPointF s = arcPoint(p, p.start);
                const QPointF e = arcPoint(p, p.start + p.sweep);
                n = distanceTo(s.x(), s.y()) <= distanceTo(e.x(), e.y()) ? s : e;
            }
        }
        const double d = distanceTo(n.x(), n.y());
        if (!(d <= q_.aperture))
            return;
        if (wants(SnapKind::Nearest))
            offer(1, SnapKind::Nearest, i, i, n.x(), n.y());
        lines.emplace_back(d, i);
    }

    // Crossings of the line work within reach. Every crossing lies on both pieces, so it is no
    // nearer to the cursor than either: pieces are taken nearest first and the search stops at the
    // first piece farther than the best point found. A grid over where the pieces lie pairs only
    // pieces whose boxes meet (boxes that meet share a cell however the cells are cut).
    void intersections(std::vector<std::pair<double, int>>& lines)
    {
        const size_t k = lines.size();
        if (k < 2)
            return;
        // Sorts by distance, then by piece number. From here on a position in this list is also a
        // rank in nearness, which the cell lists and both early stops below rely on.
        std::sort(lines.begin(), lines.end());
        // The boxes cut to the reach, and the area they cover.
        const double left = q_.x - q_.aperture;
        const double right = q_.x + q_.aperture;
        const double bottom = q_.y - q_.aperture;
        const double top = q_.y + q_.aperture;
        // Long lines would stretch the grid far beyond the cursor, so only the part of each box
        // inside the aperture's square counts. Listed pieces have a point within the aperture, so
        // that part is not empty.
        std::vector<CadBox> cut(k);
        CadBox area;
        for (size_t s = 0; s < k; ++s) {
            const CadBox& b = boxes_[size_t(lines[s].second)];
            CadBox& c = cut[s];
            c.minX = std::max(b.minX, left);
            c.maxX = std::min(b.maxX, right);
            c.minY = std::max(b.minY, bottom);
            c.maxY = std::min(b.maxY, top);
            c.valid = true;
            area.add(c);
        }
        struct Range {
            int x0, x1, y0, y1;
        };
        std::vector<Range> ranges(k);
        // Cells about as many as pieces, fewer when long pieces would fill too many of them.
        int g = k <= 16 ? 1 : std::min(64, int(std::ceil(std::sqrt(double(k)))));
        size_t entries = 0;
        for (;;) {
            const double cellW = area.width() / g;
            const double cellH = area.height() / g;
            // An area without width or height, as when all pieces lie on one level line, goes to
            // cell 0 instead of dividing by zero. The far edge is held in the last cell: for 0 to
            // 10 in 5 cells, 10 would give 5 and becomes 4.
            auto cellOf = [g](double v, double origin, double size) {
                if (!(size > 0))
                    return 0;
                const double c = std::floor((v - origin) / size);
                return c < 0 ? 0 : (c >= g ? g - 1 : int(c));
            };
            entries = 0;
            for (size_t s = 0; s < k; ++s) {
                const CadBox& c = cut[s];
                const Range r { cellOf(c.minX, area.minX, cellW), cellOf(c.maxX, area.minX, cellW),
                    cellOf(c.minY, area.minY, cellH), cellOf(c.maxY, area.minY, cellH) };
                ranges[s] = r;
                entries += size_t(r.x1 - r.x0 + 1) * size_t(r.y1 - r.y0 + 1);
            }
            // Take 100 pieces that each span the area. With g = 10 they fill 10000 entries against
            // a limit of 800, with 5 they fill 2500, with 2 only 400, and the loop stops. One cell
            // is accepted whatever the count.
            if (g == 1 || entries <= 8 * k)
                break;
            g /= 2;
        }
        // Cell lists in one array, each list in nearness order.
        std::vector<int> start(size_t(g) * size_t(g) + 1, 0);
        for (size_t s = 0; s < k; ++s)
            for (int cy = ranges[s].y0; cy <= ranges[s].y1; ++cy)
                for (int cx = ranges[s].x0; cx <= ranges[s].x1; ++cx)
                    ++start[size_t(cy) * size_t(g) + size_t(cx) + 1];
        for (size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        std::vector<int> members(entries);
        // The next free place in each cell. Pieces are entered by rising rank, so each cell's list
        // is sorted by nearness without further work.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t s = 0; s < k; ++s)
            for (int cy = ranges[s].y0; cy <= ranges[s].y1; ++cy)
                for (int cx = ranges[s].x0; cx <= ranges[s].x1; ++cx)
                    members[size_t(fill[size_t(cy) * size_t(g) + size_t(cx)]++)] = int(s);
        // Holds the last j each piece was paired with, as two pieces may share several cells. The
        // starting value equals no valid j.
        std::vector<size_t> seen(k, size_t(-1));
        for (size_t j = 0; j < k; ++j) {
            // Worked out anew for each piece, because a crossing found a moment ago may have
            // shortened it. The list is sorted, so the first piece beyond the limit ends the
            // search.
            const double limit = best_.found && best_.tier == 0 ? best_.distance : q_.aperture;
            if (lines[j].first > limit)
                break;
            const Range& r = ranges[j];
            for (int cy = r.y0; cy <= r.y1; ++cy)
                for (int cx = r.x0; cx <= r.x1; ++cx) {
                    const size_t cell = size_t(cy) * size_t(g) + size_t(cx);
                    for (int m = start[cell]; m < start[cell + 1]; ++m) {
                        const size_t s = size_t(members[size_t(m)]);
                        // Pairs j only with nearer pieces, so a pair comes up once, at its farther
                        // member. The rest of the cell's list has higher ranks still.
                        if (s >= j)
                            break;
                        if (seen[s] == j)
                            continue;
                        seen[s] = j;
                        crossPieces(lines[s].second, lines[j].second);
                    }
                }
        }
    }

    void crossPieces(int i, int j)
    {
        // A fixed order makes both the arithmetic and the tie-break come out the same whichever of
        // the two was nearer the cursor.
        const int a = std::min(i, j);
        const int b = std::max(i, j);
        // Only pieces whose boxes meet are paired, however the grid fell: the same pairs whichever
        // pieces were near.
        const CadBox& ba = boxes_[size_t(a)];
        const CadBox& bb = boxes_[size_t(b)];
        if (ba.minX > bb.maxX || bb.minX > ba.maxX || ba.minY > bb.maxY || bb.minY > ba.maxY)
            return;
        const SnapPiece& p = pieces_[size_t(a)];
        const SnapPiece& r = pieces_[size_t(b)];
        using S = SnapPiece::Shape;
        if (p.shape == S::Segment && r.shape == S::Segment)
            segmentSegment(a, b, p, r);
        else if (p.shape == S::Segment && r.shape == S::Arc)
            segmentArc(a, b, p, r);
        else if (p.shape == S::Arc && r.shape == S::Segment)
            segmentArc(a, b, r, p);
        else if (p.shape == S::Arc && r.shape == S::Arc)
            arcArc(a, b, p, r);
    }

    static bool atSegmentEnd(double t) { return std::fabs(t) <= EndTolerance || std::fabs(t - 1) <= EndTolerance; }

    void segmentSegment(int a, int b, const SnapPiece& p, const SnapPiece& r)
    {
        const double rx = p.bx - p.ax;
        const double ry = p.by - p.ay;
        const double sx = r.bx - r.ax;
        const double sy = r.by - r.ay;
        const double denom = cross(rx, ry, sx, sy);
        // The threshold scales with both lengths, so it is in effect a limit on the sine of the
        // angle between the segments, whatever the drawing's units.
        if (!(std::fabs(denom) > 1e-12 * std::hypot(rx, ry) * std::hypot(sx, sy)))
            return; // parallel or overlapping: no single crossing
        const double qx = r.ax - p.ax;
        const double qy = r.ay - p.ay;
        // t runs along p and u along r, each from 0 to 1. For (0,0) to (10,0) and (4,-2) to (4,2),
        // denom is 40, t is 16 / 40 = 0.4 and u is 20 / 40 = 0.5, so they cross at (4,0).
        const double t = cross(qx, qy, sx, sy) / denom;
        const double u = cross(qx, qy, rx, ry) / denom;
        if (t < -EndTolerance || t > 1 + EndTolerance || u < -EndTolerance || u > 1 + EndTolerance)
            return;
        // Both must be at an end for the pair to be skipped. Where one segment ends on the inside
        // of another, the crossing is still offered.
        if (atSegmentEnd(t) && atSegmentEnd(u))
            return; // pieces that only touch end to end: their ends are the snap there
        offer(0, SnapKind::Intersection, a, b, p.ax + t * rx, p.ay + t * ry);
    }

    void segmentArc(int a, int b, const SnapPiece& s, const SnapPiece& arc)
    {
        const double rx = s.bx - s.ax;
        const double ry = s.by - s.ay;
        const double fx = s.ax - arc.ax;
        const double fy = s.ay - arc.ay;
        // Putting the segment's point at t into the circle's equation gives A t² + B t + C = 0.
        // For (-10,0) to (10,0) and radius 5 about the origin, A is 400, B is -400 and C is 75, so
        // t is 0.25 and 0.75, at x = -5 and 5.
        const double A = rx * rx + ry * ry;
        const double B = 2 * (rx * fx + ry * fy);
        const double C = fx * fx + fy * fy - arc.radius * arc.radius;
        if (!(A > 0))
            return;
        double disc = B * B - 4 * A * C;
        if (disc < 0) {
            // A tangent line misses by rounding only.
            if (disc < -1e-12 * B * B)
                return;
            disc = 0;
        }
        const double root = std::sqrt(disc);
        for (double t : { (-B - root) / (2 * A), (-B + root) / (2 * A) }) {
            if (t < -EndTolerance || t > 1 + EndTolerance)
                continue;
            const double x = s.ax + t * rx;
            const double y = s.ay + t * ry;
            const double angle = std::atan2(y - arc.ay, x - arc.ax);
            if (!onArc(arc, angle))
                continue;
            if (atSegmentEnd(t) && atArcEnd(arc, angle))
                continue;
            offer(0, SnapKind::Intersection, a, b, x, y);
            // A tangent line gives the same root twice, so the second pass would only repeat the
            // offer.
            if (root == 0)
                break;
        }
    }

    void arcArc(int a, int b, const SnapPiece& p, const SnapPiece& r)
    {
        const double dx = r.ax - p.ax;
        const double dy = r.ay - p.ay;
        const double d = std::hypot(dx, dy);
        // Circles that share a centre, lie apart, or lie one inside the other have no crossing
        // points to compute.
        if (!(d > 0) || d > p.radius + r.radius || d < std::fabs(p.radius - r.radius))
            return;
        // The distance from p's centre to the line through both crossings, which lie h to either
        // side. With radii 5 and 5 and centres (0,0) and (6,0), along is 3 and h is 4, giving
        // (3,-4) and (3,4).
        const double along = (p.radius * p.radius - r.radius * r.radius + d * d) / (2 * d);
        // For circles that just touch, rounding can push the difference slightly below zero, and
        // the square root would then be NaN.
        const double h = std::sqrt(std::max(0.0, p.radius * p.radius - along * along));
        const double mx = p.ax + along * dx / d;
        const double my = p.ay + along * dy / d;
        for (double side : { -1.0, 1.0 }) {
            const double x = mx - side * h * dy / d;
            const double y = my + side * h * dx / d;
            const double ap = std::atan2(y - p.ay, x - p.ax);
            const double ar = std::atan2(y - r.ay, x - r.ax);
            if (!onArc(p, ap) || !onArc(r, ar))
                continue;
            if (atArcEnd(p, ap) && atArcEnd(r, ar))
                continue;
            offer(0, SnapKind::Intersection, a, b, x, y);
            if (h == 0)
                break;
        }
    }

    const SnapQuery& q_;
    const std::vector<SnapPiece>& pieces_;
    const std::vector<CadBox>& boxes_;
    Candidate best_;
    std::vector<std::pair<double, int>> lines_; // line work within reach: distance, piece
};

} // namespace

// Looks the name up by the kind's number, so the list must stay in the order of the enum. The
// strings are static and need no freeing.
const char* snapKindName(SnapKind kind)
{
    static constexpr const char* names[SnapKindCount]
        = { "insertion", "end", "centre", "node", "middle", "perpendicular", "nearest", "intersection", "parallel" };
    return names[int(kind)];
}

void CadSnapIndex::clear()
{
    // With no document set, isCurrent() answers false for any document until the next build.
    doc_ = nullptr;
    layout_ = -1;
    blockCount_ = 0;
    layerState_.clear();
    sources_.clear();
    pieces_.clear();
    tree_.clear();
}

namespace {
// One byte per layer, in layer order: 1 for on, 2 for frozen, so a layer both on and frozen gives
// 3. A layer added or removed changes the length and so shows up in the comparison too.
std::vector<std::uint8_t> layerStateOf(const CadDocument& doc)
{
    std::vector<std::uint8_t> state;
    state.reserve(doc.layers.size());
    for (const CadLayer& l : doc.layers)
        state.push_back(std::uint8_t((l.on ? 1 : 0) | (l.frozen ? 2 : 0)));
    return state;
}
} // namespace

// Rebuilds the index from nothing in two walks, the first only to estimate sizes. The index keeps
// the addresses of the document and its entities, so these must stay in place for as long as
// sources are used.
void CadSnapIndex::build(const CadDocument& doc, int layoutIndex)
{
    clear();
    doc_ = &doc;
    layout_ = layoutIndex;
    blockCount_ = doc.blocks.size();
    // Recorded before the layout is looked up, so a missing layout leaves an empty index that
    // still counts as current and is not rebuilt again and again.
    layerState_ = layerStateOf(doc);
    const CadLayout* layout = doc.layout(layoutIndex);
    if (!layout)
        return;
    // Room for the pieces at once: growing would copy them, and fresh memory is dear.
    size_t estimate = 0;
    size_t visits = 0;
    doc.forEachEntity(layout->block, [&](const CadDocument::Visit& v) {
        const CadLayer* layer
            = v.layer >= 0 && v.layer < int(doc.layers.size()) ? &doc.layers[size_t(v.layer)] : nullptr;
        if (layer && layer->frozen)
            return CadDocument::VisitResult::SkipChildren;
        ++visits;
        estimate += 2 + v.entity.points.size();
        for (const auto& loop : v.entity.loops)
            estimate += loop.size();
        if (v.entity.kind == CadEntityKind::Ellipse)
            estimate += SegmentsPerTurn;
        // Once the limit is passed the exact figure no longer matters, as the reservation is
        // capped there anyway.
        return estimate > MaxPieces ? CadDocument::VisitResult::Stop : CadDocument::VisitResult::Continue;
    });
    pieces_.reserve(std::min(estimate, MaxPieces));
    sources_.reserve(std::min(visits, MaxPieces));
    doc.forEachEntity(layout->block, [&](const CadDocument::Visit& v) {
        const CadLayer* layer
            = v.layer >= 0 && v.layer < int(doc.layers.size()) ? &doc.layers[size_t(v.layer)] : nullptr;
        // As drawn: a frozen layer hides what an insert on it holds, a layer switched off only its
        // own entities.
        if (layer && layer->frozen)
            return CadDocument::VisitResult::SkipChildren;
        if (layer && !layer->on)
            return CadDocument::VisitResult::Continue;
        // Tested between entities, so one that starts below the limit is added whole.
        if (pieces_.size() >= MaxPieces)
            return CadDocument::VisitResult::Stop;
        const size_t before = pieces_.size();
        // The source number is the place the entity will take in sources_ if it yields pieces. If
        // it yields none, nothing is pushed and the next entity uses the same number.
        addEntity(pieces_, int(sources_.size()), v.entity, v.toDrawing);
        if (pieces_.size() > before)
            sources_.push_back(SnapSource { &v.entity, v.toDrawing, v.layer });
        return CadDocument::VisitResult::Continue;
    });
    // Box i belongs to piece i. The evaluator looks boxes up by piece number, so no piece may be
    // skipped here.
    std::vector<CadBox> boxes;
    boxes.reserve(pieces_.size());
    for (const SnapPiece& p : pieces_)
        boxes.push_back(boxOf(p));
    tree_.build(std::move(boxes));
}

// Tells whether the last build still fits: same document object, layout, number of blocks and
// layer switches. It works out the layer state afresh on each call for the comparison.
bool CadSnapIndex::isCurrent(const CadDocument& doc, int layoutIndex) const
{
    return doc_ == &doc && layout_ == layoutIndex && blockCount_ == doc.blocks.size()
        && layerState_ == layerStateOf(doc);
}

// Null when nothing was found and for the parallel snap, whose source is -1. The pointer leads
// into sources_, so it holds only until the next build() or clear().
const SnapSource* CadSnapIndex::sourceOf(const SnapResult& result) const
{
    return result.found && result.source >= 0 && result.source < int(sources_.size()) ? &sources_[size_t(result.source)]
                                                                                      : nullptr;
}

namespace {

// An aperture of zero is allowed and accepts exact hits only. The reference point is checked only
// when the query says it has one; the direction is checked where finish() uses it.
bool usable(const SnapQuery& q)
{
    return finite(q.x, q.y) && q.aperture >= 0 && std::isfinite(q.aperture)
        && (!q.hasReference || finite(q.refX, q.refY));
}

SnapResult resultOf(const Candidate& c, const std::vector<SnapPiece>& pieces)
{
    SnapResult r;
    if (!c.found)
        return r;
    r.found = true;
    r.kind = c.kind;
    r.x = c.x;
    r.y = c.y;
    r.distance = c.distance;
    // For a crossing this is the lower-numbered of the two pieces, and the source below is that
    // piece's entity.
    r.piece = c.a;
    r.source = c.a >= 0 ? pieces[size_t(c.a)].source : -1;
    r.dirX = c.dirX;
    r.dirY = c.dirY;
    return r;
}

} // namespace

SnapResult CadSnapIndex::snap(const SnapQuery& query) const
{
    if (!usable(query))
        return SnapResult();
    Evaluator evaluator(query, pieces_, tree_.boxes());
    // The tree asks for the reach as it goes, so each better point snap can narrow the rest of the
    // walk. The evaluator is captured by reference and must stay in place until the walk is done.
    tree_.visitNear(
        query.x, query.y, query.aperture, [&] { return evaluator.reach(); },
        [&](int i, double d) { evaluator.consider(i, d); });
    return resultOf(evaluator.finish(), pieces_);
}

// Answers the same question as snap() by testing every box in turn, with the same evaluator and
// without the tree's walk. That makes it slower on large layouts, but useful as a reference to
// compare the tree search with.
SnapResult CadSnapIndex::snapByScan(const SnapQuery& query) const
{
    if (!usable(query))
        return SnapResult();
    const std::vector<CadBox>& boxes = tree_.boxes();
    Evaluator evaluator(query, pieces_, boxes);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxNear(boxes[i], query.x, query.y, query.aperture))
            evaluator.consider(int(i), boxDistance(boxes[i], query.x, query.y));
    return resultOf(evaluator.finish(), pieces_);
}

} // namespace zorvex::cad
