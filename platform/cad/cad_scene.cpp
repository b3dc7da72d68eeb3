#include "platform/cad/cad_scene.h"

#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/cad_text_layout.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace zorvex::cad {

namespace {

// Line work is cut into pieces of about this many points, curves into pieces of this many curves,
// and texts into pieces of this many glyphs: small enough to leave out what is off the device,
// large enough to keep calls few.
constexpr int PiecePoints = 256;
constexpr int PieceCurves = 32;
constexpr int PieceGlyphs = 512;
// Glyph positions end in 26.6 fixed point inside Qt: a text piece keeps them well inside that.
constexpr double MaxGlyphOffset = 1e6;
// Lines of one hatch pattern family, their crossings with the boundary's edges to work out, and
// dashes over all of them, beyond which the family is not drawn line by line.
constexpr long MaxPatternLines = 4000;
constexpr double MaxPatternCrossings = 1 << 24;
constexpr long MaxPatternDashes = 1L << 18;
// Points of the pattern lines of all hatches of one drawing (some 200 MB), beyond which a family
// is not drawn line by line either: a hatch placed a million times by block references would
// otherwise keep its lines a million times.
constexpr long MaxScenePatternPoints = 1L << 23;

double scaleOf(const QTransform& m)
{
    return std::sqrt(std::fabs(m.determinant()));
}

// An axis-aligned box; unlike QRectF's, a box without width or height still meets others.
struct Box {
    double minX = INFINITY;
    double minY = INFINITY;
    double maxX = -INFINITY;
    double maxY = -INFINITY;

    bool valid() const { return minX <= maxX && minY <= maxY; }
    bool finite() const
    {
        return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    }
    void add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            // Spoils the box for good: neither valid nor finite any more.
            minX = minY = maxX = maxY = NAN;
            return;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void add(const QPointF& p) { add(p.x(), p.y()); }
    void add(const Box& b)
    {
        if (b.valid()) {
            add(b.minX, b.minY);
            add(b.maxX, b.maxY);
        }
    }
    bool meets(const Box& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
    static Box of(const QRectF& r)
    {
        Box b;
        b.add(r.topLeft());
        b.add(r.bottomRight());
        return b;
    }
    static Box of(const CadBox& c)
    {
        Box b;
        if (c.valid) {
            b.add(c.minX, c.minY);
            b.add(c.maxX, c.maxY);
        }
        return b;
    }
};

struct Pen {
    QRgb color = 0;
    double width = 0;
    int dash = -1; // index of the dash pattern, -1 for a continuous line
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct PenHash {
    size_t operator()(const Pen& p) const
    {
        return (std::hash<QRgb>()(p.color) * 31 + std::hash<double>()(p.width)) * 31 + std::hash<int>()(p.dash);
    }
};

// A line type's dashes in block units, as Qt wants them: drawn and left out in turn, drawn
// first, started `offset` into the pattern.
struct DashPattern {
    std::vector<double> lengths;
    std::vector<bool> dots; // drawn parts of no length
    double offset = 0;
};

QPen makePen(const Pen& p, const std::vector<DashPattern>& patterns, double scale)
{
    QPen pen(QColor::fromRgba(p.color), p.width);
    pen.setCosmetic(true);
    // Thick lines end and join round; at two or three pixels a square looks the same and strokes
    // several times faster.
    if (p.width >= 4) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        pen.setCapStyle(p.width > 1.5 ? Qt::SquareCap : Qt::FlatCap);
        pen.setJoinStyle(p.width > 1.5 ? Qt::MiterJoin : Qt::RoundJoin);
    }
    if (p.dash >= 0 && p.dash < int(patterns.size())) {
        const DashPattern& d = patterns[size_t(p.dash)];
        // Qt measures dashes in pen widths; a dot is one pixel long.
        const double unit = std::max(1.0, p.width);
        double period = 0;
        for (double len : d.lengths)
            period += len * scale;
        // Dashes finer than the eye can follow draw as a plain line.
        if (period >= 3 && std::isfinite(period)) {
            QList<qreal> lengths;
            for (size_t i = 0; i < d.lengths.size(); ++i)
                lengths << std::max(d.lengths[i] * scale, d.dots[i] ? 1.0 : 1e-3) / unit;
            pen.setDashPattern(lengths);
            pen.setDashOffset(d.offset * scale / unit);
        }
    }
    return pen;
}

QPen thinPen(QRgb color)
{
    QPen pen(QColor::fromRgba(color), 0);
    pen.setCosmetic(true);
    return pen;
}

void addPolyline(QPainterPath& path, const std::vector<QPointF>& pts)
{
    if (pts.size() < 2)
        return;
    path.moveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
}

// A curve kept as it is stored, so that it can be flattened again for finer zooms.
struct Curve {
    QTransform toBlock;
    double scale = 1; // of toBlock
    CadEntityKind kind = CadEntityKind::Arc;
    bool closed = false;
    double cx = 0;
    double cy = 0;
    double radius = 0;
    double a0 = 0;
    double a1 = 0;
    double majorX = 0;
    double majorY = 0;
    double ratio = 1;
    std::vector<CadVertex> vertices; // polyline with bulges

    // Adds the curve's chords, no further than `tolerance` block units from it.
    void flatten(QPainterPath& path, double tolerance) const
    {
        const double tol = scale > 0 ? tolerance / scale : tolerance;
        std::vector<QPointF> pts;
        switch (kind) {
        case CadEntityKind::Arc:
            appendArc(pts, cx, cy, radius, a0, a1, tol);
            break;
        case CadEntityKind::Circle:
            appendArc(pts, cx, cy, radius, 0, 2 * M_PI, tol);
            break;
        case CadEntityKind::Ellipse:
            appendEllipse(pts, cx, cy, majorX, majorY, ratio, a0, a1, tol);
            break;
        default:
            pts = flattenPolyline(vertices, closed, tol);
            break;
        }
        if (!toBlock.isIdentity())
            for (QPointF& q : pts)
                q = toBlock.map(q);
        addPolyline(path, pts);
    }
};

struct TextItem {
    QTransform toBlock; // glyph space (y down, font pixels) to block coordinates
    std::vector<CadTextGlyphs::Run> runs;
    QPainterPath bars; // of stacked text, in glyph space
    QRgb color = 0;
    double height = 0; // in block units
    Box box;
};

// Texts of one colour, font and size that face one way, merged into one run of glyphs placed
// from `toBlock`'s origin; or the bars of their stacked parts, merged into one path.
struct TextPiece {
    QTransform toBlock;
    QGlyphRun glyphs;
    QPainterPath bars;
    QRgb color = 0;
    double height = 0; // in block units
    Box box;
};

struct PatternFamily {
    double spacing = 0; // between the lines, in block units
    bool prepared = false; // false: too many lines to draw, shown as a light fill
    QPainterPath lines;
    std::vector<QPointF> dots;
};

struct FillItem {
    enum class Type : std::uint8_t { Solids, Hatch, DiagonalHatch, Pattern, Viewport };
    Type type = Type::Solids;
    QRgb color = 0;
    Box box;
    QPainterPath path; // solids; hatch boundary
    std::vector<PatternFamily> families;
    QPolygonF frame; // viewport, on the sheet
    QTransform modelToBlock;
    int modelBlock = -1;
};

struct Piece {
    Box box;
    QPainterPath path;
};

struct CurvePiece {
    Box box;
    std::vector<Curve> curves;
    mutable QPainterPath path;
    mutable double tolerance = 0; // the chord tolerance `path` was made for, in block units; 0 before
};

struct StrokeBatch {
    Pen pen;
    std::vector<Piece> pieces;
    std::vector<CurvePiece> curves;
    std::vector<QPointF> points;
    Box pointBox;
};

// Entities that may be painted in any order: no two of them of different colours overlap.
// Drawing order lives in the order of the bands, so that whatever an entity covers in the file
// it covers on screen, while a band still strokes all its lines of one pen at once.
struct Band {
    std::vector<StrokeBatch> strokes;
    std::vector<TextPiece> texts; // by colour
    std::vector<FillItem> fills;
};

struct Prepared {
    std::vector<Band> bands;
    std::vector<DashPattern> dashes;
    double widestPen = 0;
};

class SceneBuilder {
public:
    SceneBuilder(const CadDocument& doc, const CadRenderer& renderer, const CadRenderOptions& options)
        : doc_(doc)
        , renderer_(renderer)
        , o_(options)
    {
    }

    void walk(int blockIndex)
    {
        doc_.forEachEntity(blockIndex, [&](const CadDocument::Visit& v) {
            const CadLayer* layer
                = v.layer >= 0 && v.layer < int(doc_.layers.size()) ? &doc_.layers[size_t(v.layer)] : nullptr;
            if (layer && layer->frozen)
                return CadDocument::VisitResult::SkipChildren;
            const CadEntity& e = v.entity;
            if (e.kind == CadEntityKind::Insert || e.kind == CadEntityKind::Dimension || e.block >= 0)
                return CadDocument::VisitResult::Continue;
            if (layer && !layer->on)
                return CadDocument::VisitResult::Continue;
            add(v);
            return CadDocument::VisitResult::Continue;
        });
    }

    void finish(Prepared& out)
    {
        std::vector<std::vector<size_t>> members(static_cast<size_t>(assignBands()));
        for (size_t i = 0; i < entries_.size(); ++i)
            members[size_t(entries_[i].band)].push_back(i);
        for (const std::vector<size_t>& band : members)
            out.bands.push_back(makeBand(band));
        for (const Band& band : out.bands)
            for (const StrokeBatch& batch : band.strokes)
                out.widestPen = std::max(out.widestPen, batch.pen.width);
        out.dashes = std::move(dashes_);
    }

private:
    enum class Kind : std::uint8_t { Polyline, Curve, Point, Text, Fill };
    struct Entry {
        Kind kind;
        Pen pen;
        Box box;
        int index;
        int band = 0;
        // Entities of one colour may swap places unseen; a viewport paints anything.
        std::uint64_t look = 0;
    };

    void push(Kind kind, const Pen& pen, const Box& box, int index)
    {
        entries_.push_back(Entry { kind, pen, box, index, 0, pen.color });
        extents_.add(box);
    }

    void add(const CadDocument::Visit& v)
    {
        const CadEntity& e = v.entity;
        const QTransform& m = v.toDrawing;
        Pen pen { renderer_.entityColor(v.layer, v.color, v.trueColor, o_).rgba(),
            renderer_.penWidth(v.layer, v.lineWeight, o_) };
        if (e.kind == CadEntityKind::Line || e.kind == CadEntityKind::Polyline || e.kind == CadEntityKind::Arc
            || e.kind == CadEntityKind::Circle)
            pen.dash = dashFor(v);
        std::vector<QPointF> pts;
        switch (e.kind) {
        case CadEntityKind::Line:
        case CadEntityKind::Leader:
        case CadEntityKind::Spline:
            for (const CadVertex& p : e.points)
                pts.emplace_back(p.x, p.y);
            if (e.kind == CadEntityKind::Spline && e.closed && !pts.empty())
                pts.push_back(pts.front());
            addPolyline(pen, pts, m);
            return;
        case CadEntityKind::Polyline:
            if (hasBulge(e)) {
                addCurve(pen, e, m);
                return;
            }
            for (const CadVertex& p : e.points)
                pts.emplace_back(p.x, p.y);
            if (e.closed && !pts.empty())
                pts.push_back(pts.front());
            addPolyline(pen, pts, m);
            return;
        case CadEntityKind::Arc:
        case CadEntityKind::Circle:
        case CadEntityKind::Ellipse:
            if (!e.points.empty())
                addCurve(pen, e, m);
            return;
        case CadEntityKind::Face3D:
            for (const CadVertex& p : e.points)
                pts.emplace_back(p.x, p.y);
            if (!pts.empty())
                pts.push_back(pts.front());
            addPolyline(pen, pts, m);
            return;
        case CadEntityKind::Point:
            if (!e.points.empty()) {
                const QPointF q = m.map(QPointF(e.points[0].x, e.points[0].y));
                Box box;
                box.add(q);
                if (box.finite()) {
                    push(Kind::Point, pen, box, int(points_.size()));
                    points_.push_back(q);
                }
            }
            return;
        case CadEntityKind::Solid:
        case CadEntityKind::Trace:
            addSolid(pen.color, e, m);
            return;
        case CadEntityKind::Text:
        case CadEntityKind::Attrib:
        case CadEntityKind::MText:
            addText(pen.color, e, m);
            return;
        case CadEntityKind::Hatch:
            if (e.backgroundFill)
                pen.color = CadRenderer::backgroundColor(o_).rgba();
            addHatch(pen, e, m);
            return;
        case CadEntityKind::Viewport:
            addViewport(pen.color, e, m);
            return;
        default:
            return;
        }
    }

    // The dash pattern of the entity's line type at its scale, -1 for a continuous line.
    int dashFor(const CadDocument::Visit& v)
    {
        int type = v.lineType;
        if (type == LineTypeByLayer)
            type = v.layer >= 0 && v.layer < int(doc_.layers.size()) ? doc_.layers[size_t(v.layer)].lineType : -1;
        if (type < 0 || type >= int(doc_.lineTypes.size()))
            return -1;
        const double k = doc_.lineTypeScale * v.entity.lineTypeScale * scaleOf(v.toDrawing);
        if (!(k > 0) || !std::isfinite(k))
            return -1;
        const auto key = std::make_pair(type, k);
        auto known = dashIndex_.find(key);
        if (known != dashIndex_.end())
            return known->second;
        // Runs of drawn and left-out lengths; a pattern goes round, so first and last may join.
        std::vector<std::pair<bool, double>> runs;
        for (double d : doc_.lineTypes[size_t(type)].dashes) {
            const bool drawn = d >= 0;
            const double len = std::fabs(d) * k;
            if (!std::isfinite(len))
                return dashIndex_[key] = -1;
            if (!runs.empty() && runs.back().first == drawn) {
                runs.back().second += len;
            } else {
                runs.emplace_back(drawn, len);
            }
        }
        double offset = 0;
        if (runs.size() > 1 && runs.front().first == runs.back().first) {
            runs.front().second += runs.back().second;
            offset = runs.back().second;
            runs.pop_back();
        }
        if (runs.size() < 2)
            return dashIndex_[key] = -1; // all drawn, all left out, or nothing: a plain line
        if (!runs.front().first) {
            double period = 0;
            for (const auto& r : runs)
                period += r.second;
            offset -= runs.front().second;
            if (offset < 0)
                offset += period;
            std::rotate(runs.begin(), runs.begin() + 1, runs.end());
        }
        DashPattern pattern;
        pattern.offset = offset;
        for (const auto& [drawn, len] : runs) {
            pattern.lengths.push_back(len);
            pattern.dots.push_back(drawn && len == 0);
        }
        dashes_.push_back(std::move(pattern));
        return dashIndex_[key] = int(dashes_.size()) - 1;
    }

    static bool hasBulge(const CadEntity& e)
    {
        const size_t n = e.points.size();
        const size_t segments = e.closed ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < segments; ++i)
            if (e.points[i].bulge != 0)
                return true;
        return false;
    }

    void addPolyline(const Pen& pen, std::vector<QPointF>& pts, const QTransform& m)
    {
        if (pts.size() < 2)
            return;
        Box box;
        const bool identity = m.isIdentity();
        for (QPointF& q : pts) {
            if (!identity)
                q = m.map(q);
            box.add(q);
        }
        if (!box.finite())
            return;
        push(Kind::Polyline, pen, box, int(polylines_.size()));
        polylines_.emplace_back(int(polyPoints_.size()), int(pts.size()));
        polyPoints_.insert(polyPoints_.end(), pts.begin(), pts.end());
    }

    void addCurve(const Pen& pen, const CadEntity& e, const QTransform& m)
    {
        Box box = Box::of((e.kind == CadEntityKind::Polyline ? bulgedPolylineBound(e) : entityBox(e)).mapped(m));
        if (!box.valid() || !box.finite())
            return;
        Curve c;
        c.toBlock = m;
        c.scale = scaleOf(m);
        c.kind = e.kind;
        c.closed = e.closed;
        if (e.kind == CadEntityKind::Polyline) {
            c.vertices = e.points;
        } else {
            c.cx = e.points[0].x;
            c.cy = e.points[0].y;
            c.radius = e.radius;
            c.a0 = e.startAngle;
            c.a1 = e.endAngle;
            c.majorX = e.majorX;
            c.majorY = e.majorY;
            c.ratio = e.ratio;
        }
        push(Kind::Curve, pen, box, int(curves_.size()));
        curves_.push_back(std::move(c));
    }

    // A box around a polyline with bulges, found without trigonometry: no arc strays further from
    // its chord's box than its sagitta, bulge × chord / 2, and |dx| + |dy| is never shorter than
    // the chord. Culling needs no more, and the drawing is flattened soon after anyway.
    static CadBox bulgedPolylineBound(const CadEntity& e)
    {
        CadBox box;
        const size_t n = e.points.size();
        if (n == 0)
            return box;
        const size_t segments = e.closed ? n : n - 1;
        box.add(e.points[0].x, e.points[0].y);
        for (size_t i = 0; i < segments; ++i) {
            const CadVertex& a = e.points[i];
            const CadVertex& b = e.points[(i + 1) % n];
            box.add(b.x, b.y);
            if (a.bulge == 0 || !std::isfinite(a.bulge))
                continue;
            const double reach = std::fabs(a.bulge) * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) / 2;
            box.add(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach);
            box.add(std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
        }
        return box;
    }

    void addSolid(QRgb color, const CadEntity& e, const QTransform& m)
    {
        if (e.points.size() < 4)
            return;
        // The corners are stored in zigzag order: 1, 2, 4, 3 runs around the outline.
        QPolygonF poly;
        Box box;
        for (int i : { 0, 1, 3, 2 }) {
            poly << m.map(QPointF(e.points[size_t(i)].x, e.points[size_t(i)].y));
            box.add(poly.back());
        }
        if (!box.finite())
            return;
        // One turning sense for all, so that solids merged into one path fill their union.
        double area = 0;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF& a = poly[i];
            const QPointF& b = poly[(i + 1) % poly.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        if (area < 0)
            std::reverse(poly.begin(), poly.end());
        FillItem f;
        f.type = FillItem::Type::Solids;
        f.color = color;
        f.box = box;
        f.path.setFillRule(Qt::WindingFill);
        f.path.addPolygon(poly);
        f.path.closeSubpath();
        pushFill(std::move(f));
    }

    void pushFill(FillItem&& f)
    {
        push(Kind::Fill, Pen { f.color, 0 }, f.box, int(fills_.size()));
        if (f.type == FillItem::Type::Viewport)
            entries_.back().look = (std::uint64_t(1) << 32) + fills_.size();
        fills_.push_back(std::move(f));
    }

    void addText(QRgb color, const CadEntity& e, const QTransform& m)
    {
        CadTextGlyphs glyphs;
        if (!textLayout_.layOut(e, glyphs) || !glyphs.box.isValid())
            return;
        TextItem t;
        t.color = color;
        t.height = e.height * scaleOf(m);
        t.toBlock = glyphs.toEntity * m;
        t.runs = std::move(glyphs.runs);
        t.bars = std::move(glyphs.bars);
        const QRectF& local = glyphs.box;
        for (QPointF c : { local.topLeft(), local.topRight(), local.bottomRight(), local.bottomLeft() })
            t.box.add(t.toBlock.map(c));
        if (!t.box.finite() || !std::isfinite(t.height))
            return;
        push(Kind::Text, Pen { color, 0 }, t.box, int(texts_.size()));
        texts_.push_back(std::move(t));
    }

    void addHatch(const Pen& pen, const CadEntity& e, const QTransform& m)
    {
        if (!o_.hatches && !e.backgroundFill) {
            // Only the boundaries, drawn like lines; a wipeout still hides what it covers.
            for (const auto& loop : e.loops) {
                std::vector<QPointF> pts;
                for (const CadVertex& v : loop)
                    pts.emplace_back(v.x, v.y);
                if (!pts.empty())
                    pts.push_back(pts.front());
                addPolyline(pen, pts, m);
            }
            return;
        }
        FillItem f;
        f.color = pen.color;
        f.path.setFillRule(Qt::OddEvenFill);
        Box local;
        for (const auto& loop : e.loops) {
            QPolygonF poly;
            poly.reserve(qsizetype(loop.size()));
            for (const CadVertex& v : loop) {
                poly << m.map(QPointF(v.x, v.y));
                f.box.add(poly.back());
                local.add(v.x, v.y);
            }
            f.path.addPolygon(poly);
            f.path.closeSubpath();
        }
        if (!f.box.valid() || !f.box.finite())
            return;
        if (e.solidFill || e.patternLines.empty()) {
            f.type = e.solidFill ? FillItem::Type::Hatch : FillItem::Type::DiagonalHatch;
        } else {
            f.type = FillItem::Type::Pattern;
            const double scale = scaleOf(m);
            for (const CadPatternLine& line : e.patternLines)
                f.families.push_back(patternFamily(e, line, local, m, scale, patternPoints_));
        }
        pushFill(std::move(f));
    }

    // The lines of one pattern family clipped to the hatch's boundary (even-odd) and cut into
    // their dashes, all in block coordinates.
    // `spent`: the points of the families prepared before, which this one's are added to.
    static PatternFamily patternFamily(const CadEntity& e, const CadPatternLine& line, const Box& local,
        const QTransform& m, double scale, long& spent)
    {
        PatternFamily family;
        const QPointF dir(std::cos(line.angle), std::sin(line.angle));
        const QPointF normal(-dir.y(), dir.x());
        const QPointF base(line.baseX, line.baseY);
        const QPointF offset(line.offsetX, line.offsetY);
        const double spacing = offset.x() * normal.x() + offset.y() * normal.y();
        family.spacing = std::fabs(spacing) * scale;
        if (!(std::fabs(spacing) > 0) || !std::isfinite(spacing))
            return family;
        // The boundary's corners measured across the lines give the rows that can meet it.
        double lo = INFINITY;
        double hi = -INFINITY;
        for (QPointF c : { QPointF(local.minX, local.minY), QPointF(local.maxX, local.minY),
                 QPointF(local.maxX, local.maxY), QPointF(local.minX, local.maxY) }) {
            const QPointF d = c - base;
            const double across = d.x() * normal.x() + d.y() * normal.y();
            lo = std::min(lo, across);
            hi = std::max(hi, across);
        }
        const double k0 = std::floor(std::min(lo / spacing, hi / spacing));
        const double k1 = std::ceil(std::max(lo / spacing, hi / spacing));
        double edges = 0;
        for (const auto& loop : e.loops)
            edges += double(loop.size());
        if (!(k1 - k0 <= MaxPatternLines) || !(std::fabs(k0) < 1e15 && std::fabs(k1) < 1e15)
            || !((k1 - k0 + 1) * edges <= MaxPatternCrossings) || spent >= MaxScenePatternPoints)
            return family;
        family.prepared = true;
        double period = 0;
        for (double d : line.dashes)
            period += std::fabs(d);
        std::vector<std::pair<QPointF, std::vector<double>>> rows;
        long dashes = 0;
        std::vector<double> cuts;
        for (long k = long(k0); k <= long(k1); ++k) {
            // Each row is one offset further; the offset's part along the line staggers the rows.
            const QPointF origin = base + offset * double(k);
            cuts.clear();
            for (const auto& loop : e.loops) {
                const size_t n = loop.size();
                for (size_t i = 0; i < n; ++i) {
                    const QPointF a(loop[i].x, loop[i].y);
                    const QPointF b(loop[(i + 1) % n].x, loop[(i + 1) % n].y);
                    const double da = (a - origin).x() * normal.x() + (a - origin).y() * normal.y();
                    const double db = (b - origin).x() * normal.x() + (b - origin).y() * normal.y();
                    if ((da > 0) == (db > 0))
                        continue;
                    const QPointF q = a + (b - a) * (da / (da - db));
                    cuts.push_back((q - origin).x() * dir.x() + (q - origin).y() * dir.y());
                }
            }
            if (cuts.size() < 2)
                continue;
            std::sort(cuts.begin(), cuts.end());
            if (period > 0)
                for (size_t i = 0; i + 1 < cuts.size(); i += 2)
                    dashes += long(std::min(1e9, (cuts[i + 1] - cuts[i]) / period + 1)) * long(line.dashes.size());
            rows.emplace_back(origin, cuts);
        }
        // Dashes too fine to count are drawn as whole lines.
        const bool dashed = period > 0 && dashes <= MaxPatternDashes;
        const size_t nd = line.dashes.size();
        for (const auto& row : rows) {
            const QPointF origin = row.first;
            const std::vector<double>& spans = row.second;
            auto at = [&](double t) { return m.map(origin + dir * t); };
            for (size_t i = 0; i + 1 < spans.size(); i += 2) {
                const double s = spans[i];
                const double end = spans[i + 1];
                if (!dashed) {
                    family.lines.moveTo(at(s));
                    family.lines.lineTo(at(end));
                    continue;
                }
                // Dashes start on whole periods from the row's origin, so that rows stay in step.
                double pos = std::floor(s / period) * period;
                for (size_t j = 0; pos <= end; j = (j + 1) % nd) {
                    const double d = line.dashes[j];
                    const double len = std::fabs(d);
                    if (d > 0 && pos + len > s) {
                        family.lines.moveTo(at(std::max(pos, s)));
                        family.lines.lineTo(at(std::min(pos + len, end)));
                    } else if (d == 0 && pos >= s) {
                        family.dots.push_back(at(pos));
                    }
                    pos += len;
                }
            }
        }
        spent += long(family.lines.elementCount()) + long(family.dots.size());
        return family;
    }

    void addViewport(QRgb color, const CadEntity& e, const QTransform& m)
    {
        if (e.viewportId == 1 || !e.viewportOn || e.points.size() < 2 || !(e.viewHeight > 0) || !(e.height > 0))
            return;
        const int model = doc_.modelLayout();
        if (model < 0)
            return;
        const CadVertex& c = e.points[0];
        const CadVertex& view = e.points[1];
        FillItem f;
        f.type = FillItem::Type::Viewport;
        f.color = color;
        f.modelBlock = doc_.layouts[size_t(model)].block;
        f.frame << m.map(QPointF(c.x - e.width / 2, c.y - e.height / 2))
                << m.map(QPointF(c.x + e.width / 2, c.y - e.height / 2))
                << m.map(QPointF(c.x + e.width / 2, c.y + e.height / 2))
                << m.map(QPointF(c.x - e.width / 2, c.y + e.height / 2));
        for (const QPointF& q : f.frame)
            f.box.add(q);
        if (!f.box.finite())
            return;
        const double k = e.height / e.viewHeight;
        QTransform modelToSheet;
        modelToSheet.translate(c.x, c.y);
        modelToSheet.scale(k, k);
        modelToSheet.translate(-view.x, -view.y);
        f.modelToBlock = modelToSheet * m;
        pushFill(std::move(f));
    }

    // Numbers the bands and returns their count. An entity goes one band above the highest band
    // holding an earlier entity of another look that it overlaps. Overlap is judged on a grid over
    // the drawing; each cell keeps the highest bands of its two highest looks, which is all that
    // question needs. Coarse cells only err towards more bands.
    int assignBands()
    {
        constexpr int Grid = 128;
        struct Cell {
            int band1 = -1;
            int band2 = -1;
            std::uint64_t look1 = 0;
            std::uint64_t look2 = 0;
        };
        std::vector<Cell> cells(size_t(Grid * Grid));
        const double w = extents_.valid() && extents_.maxX > extents_.minX ? extents_.maxX - extents_.minX : 1;
        const double h = extents_.valid() && extents_.maxY > extents_.minY ? extents_.maxY - extents_.minY : 1;
        auto index = [&](double v, double origin, double size) {
            const double c = std::floor((v - origin) / size * Grid);
            return c >= 0 ? (c < Grid ? int(c) : Grid - 1) : 0; // NaN lands on 0
        };
        int bands = 0;
        for (Entry& e : entries_) {
            const int x0 = index(e.box.minX, extents_.minX, w);
            const int x1 = index(e.box.maxX, extents_.minX, w);
            const int y0 = index(e.box.minY, extents_.minY, h);
            const int y1 = index(e.box.maxY, extents_.minY, h);
            int band = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const Cell& c = cells[size_t(y * Grid + x)];
                    band = std::max(band, (c.look1 != e.look || c.band1 < 0 ? c.band1 : c.band2) + 1);
                }
            e.band = band;
            bands = std::max(bands, band + 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    Cell& c = cells[size_t(y * Grid + x)];
                    if (c.band1 >= 0 && c.look1 == e.look) {
                        c.band1 = std::max(c.band1, band);
                    } else if (c.band2 >= 0 && c.look2 == e.look) {
                        c.band2 = std::max(c.band2, band);
                        if (c.band2 > c.band1) {
                            std::swap(c.band1, c.band2);
                            std::swap(c.look1, c.look2);
                        }
                    } else if (band > c.band1) {
                        c.band2 = c.band1;
                        c.look2 = c.look1;
                        c.band1 = band;
                        c.look1 = e.look;
                    } else if (band > c.band2) {
                        c.band2 = band;
                        c.look2 = e.look;
                    }
                }
        }
        return bands;
    }

    // A key that keeps near things near when sorted: the box centre's bits interleaved.
    std::uint32_t mortonOf(const Box& b) const
    {
        auto scaled = [](double v, double lo, double hi) -> std::uint32_t {
            const double t = hi > lo ? (v - lo) / (hi - lo) : 0;
            return t > 0 ? (t < 1 ? std::uint32_t(t * 65535) : 65535u) : 0u;
        };
        std::uint32_t x = scaled((b.minX + b.maxX) / 2, extents_.minX, extents_.maxX);
        std::uint32_t y = scaled((b.minY + b.maxY) / 2, extents_.minY, extents_.maxY);
        auto spread = [](std::uint32_t v) {
            v = (v | (v << 8)) & 0x00FF00FFu;
            v = (v | (v << 4)) & 0x0F0F0F0Fu;
            v = (v | (v << 2)) & 0x33333333u;
            v = (v | (v << 1)) & 0x55555555u;
            return v;
        };
        return spread(x) | (spread(y) << 1);
    }

    void sortByPlace(std::vector<size_t>& items) const
    {
        std::vector<std::pair<std::uint32_t, size_t>> keyed;
        keyed.reserve(items.size());
        for (size_t i : items)
            keyed.emplace_back(mortonOf(entries_[i].box), i);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = keyed[i].second;
    }

    Band makeBand(const std::vector<size_t>& members)
    {
        Band band;
        struct Pending {
            std::vector<size_t> polylines;
            std::vector<size_t> curves;
            std::vector<size_t> points;
        };
        std::unordered_map<Pen, size_t, PenHash> batchOf;
        std::vector<Pending> pending;
        std::vector<size_t> texts;
        for (size_t i : members) {
            const Entry& e = entries_[i];
            if (e.kind == Kind::Text) {
                texts.push_back(i);
                continue;
            }
            if (e.kind == Kind::Fill) {
                FillItem& f = fills_[size_t(e.index)];
                FillItem* last = band.fills.empty() ? nullptr : &band.fills.back();
                if (f.type == FillItem::Type::Solids && last && last->type == FillItem::Type::Solids
                    && last->color == f.color) {
                    last->path.addPath(f.path);
                    last->box.add(f.box);
                } else {
                    band.fills.push_back(std::move(f));
                }
                continue;
            }
            auto [it, added] = batchOf.try_emplace(e.pen, band.strokes.size());
            if (added) {
                band.strokes.push_back(StrokeBatch { e.pen, {}, {}, {}, {} });
                pending.emplace_back();
            }
            Pending& p = pending[it->second];
            (e.kind == Kind::Polyline ? p.polylines : (e.kind == Kind::Curve ? p.curves : p.points)).push_back(i);
        }
        for (size_t b = 0; b < band.strokes.size(); ++b)
            fillBatch(band.strokes[b], pending[b].polylines, pending[b].curves, pending[b].points);
        mergeTexts(band.texts, texts);
        return band;
    }

    // Glyph runs of texts that differ only in where they stand, merged piece by piece.
    void mergeTexts(std::vector<TextPiece>& out, std::vector<size_t>& members)
    {
        // Colour, the transform's linear part and the font; -1 for the bars of stacked text.
        using Key = std::tuple<QRgb, double, double, double, double, int>;
        std::map<Key, std::vector<std::pair<size_t, int>>> groups; // text entry, run (-1 its bars)
        sortByPlace(members);
        for (size_t i : members) {
            const TextItem& t = texts_[size_t(entries_[i].index)];
            if (!t.bars.isEmpty())
                groups[Key { t.color, t.toBlock.m11(), t.toBlock.m12(), t.toBlock.m21(), t.toBlock.m22(), -1 }]
                    .emplace_back(i, -1);
            for (int r = 0; r < int(t.runs.size()); ++r) {
                const QRawFont font = t.runs[size_t(r)].glyphs.rawFont();
                auto f = std::find(fonts_.begin(), fonts_.end(), font);
                if (f == fonts_.end())
                    f = fonts_.insert(fonts_.end(), font);
                groups[Key { t.color, t.toBlock.m11(), t.toBlock.m12(), t.toBlock.m21(), t.toBlock.m22(),
                           int(f - fonts_.begin()) }]
                    .emplace_back(i, r);
            }
        }
        for (const auto& [key, runs] : groups) {
            const auto [color, m11, m12, m21, m22, font] = key;
            const QTransform linear(m11, m12, m21, m22, 0, 0);
            const QTransform back = linear.inverted();
            QList<quint32> indexes;
            QList<QPointF> positions;
            int bars = 0;
            const bool ofGlyphs = font >= 0; // else of bars
            TextPiece* piece = nullptr;
            auto close = [&] {
                if (piece && ofGlyphs) {
                    piece->glyphs.setGlyphIndexes(indexes);
                    piece->glyphs.setPositions(positions);
                }
                indexes.clear();
                positions.clear();
                bars = 0;
                piece = nullptr;
            };
            for (const auto& [entry, r] : runs) {
                const TextItem& t = texts_[size_t(entries_[entry].index)];
                const QGlyphRun* run = r >= 0 ? &t.runs[size_t(r)].glyphs : nullptr;
                const QList<quint32> glyphs = run ? run->glyphIndexes() : QList<quint32>();
                const QList<QPointF> at = run ? run->positions() : QList<QPointF>();
                QPointF offset;
                if (piece) {
                    offset = back.map(
                        QPointF(t.toBlock.dx(), t.toBlock.dy()) - QPointF(piece->toBlock.dx(), piece->toBlock.dy()));
                    if (indexes.size() + glyphs.size() + bars > PieceGlyphs || !(std::fabs(offset.x()) < MaxGlyphOffset)
                        || !(std::fabs(offset.y()) < MaxGlyphOffset))
                        close();
                }
                if (!piece) {
                    out.push_back(TextPiece { t.toBlock, QGlyphRun(), QPainterPath(), t.color, t.height, Box() });
                    piece = &out.back();
                    if (ofGlyphs)
                        piece->glyphs.setRawFont(fonts_[size_t(font)]);
                    offset = QPointF();
                }
                piece->box.add(t.box);
                if (!run) {
                    piece->bars.addPath(t.bars.translated(offset));
                    ++bars;
                    continue;
                }
                const QPointF runAt = t.runs[size_t(r)].at;
                for (qsizetype k = 0; k < glyphs.size() && k < at.size(); ++k) {
                    indexes.push_back(glyphs[k]);
                    positions.push_back(at[k] + runAt + offset);
                }
            }
            close();
        }
    }

    void fillBatch(StrokeBatch& batch, std::vector<size_t>& polylines, std::vector<size_t>& curves,
        const std::vector<size_t>& points)
    {
        sortByPlace(polylines);
        int count = 0;
        for (size_t i : polylines) {
            const Entry& e = entries_[i];
            const auto [start, n] = polylines_[size_t(e.index)];
            if (batch.pieces.empty() || count + n > PiecePoints) {
                batch.pieces.emplace_back();
                count = 0;
            }
            Piece& piece = batch.pieces.back();
            piece.box.add(e.box);
            piece.path.moveTo(polyPoints_[size_t(start)]);
            for (int k = 1; k < n; ++k)
                piece.path.lineTo(polyPoints_[size_t(start + k)]);
            count += n;
        }
        sortByPlace(curves);
        for (size_t i : curves) {
            const Entry& e = entries_[i];
            if (batch.curves.empty() || batch.curves.back().curves.size() >= size_t(PieceCurves))
                batch.curves.emplace_back();
            CurvePiece& piece = batch.curves.back();
            piece.box.add(e.box);
            piece.curves.push_back(std::move(curves_[size_t(e.index)]));
        }
        for (size_t i : points) {
            batch.points.push_back(points_[size_t(entries_[i].index)]);
            batch.pointBox.add(entries_[i].box);
        }
    }

    const CadDocument& doc_;
    const CadRenderer& renderer_;
    const CadRenderOptions& o_;
    CadTextLayout textLayout_;
    long patternPoints_ = 0; // of the pattern families prepared

    std::vector<Entry> entries_;
    Box extents_;
    std::vector<QPointF> polyPoints_;
    std::vector<std::pair<int, int>> polylines_; // start in polyPoints_, count
    std::vector<Curve> curves_;
    std::vector<QPointF> points_;
    std::vector<TextItem> texts_;
    std::vector<QRawFont> fonts_;
    std::map<std::pair<int, double>, int> dashIndex_; // line type and scale to pattern
    std::vector<DashPattern> dashes_;
    std::vector<FillItem> fills_;
};

} // namespace

struct CadScene::Data : Prepared { };

CadScene::CadScene(const CadDocument& doc, const CadRenderer& renderer, int blockIndex, const CadRenderOptions& options)
    : d_(std::make_unique<Data>())
{
    SceneBuilder builder(doc, renderer, options);
    builder.walk(blockIndex);
    builder.finish(*d_);
}

CadScene::~CadScene() = default;

void CadScene::paint(QPainter& p, const QTransform& toPainter, const QTransform& base, const QRectF& area,
    const CadRenderOptions& o, int depth, const PaintBlock& paintBlock) const
{
    const double scale = scaleOf(toPainter);
    bool invertible = false;
    const QTransform fromPainter = toPainter.inverted(&invertible);
    if (!invertible || !(scale > 0) || !std::isfinite(scale))
        return;
    const double margin = d_->widestPen / 2 + 2;
    const Box visible = Box::of(fromPainter.mapRect(area.adjusted(-margin, -margin, margin, margin)));
    const double pixels = o.tolerance > 0 ? o.tolerance : CadRenderOptions().tolerance;
    const double tolerance = pixels / scale;
    const QTransform world = toPainter * base;
    p.setTransform(world);
    p.setBrush(Qt::NoBrush);
    for (const Band& band : d_->bands) {
        for (const StrokeBatch& batch : band.strokes) {
            bool penSet = false;
            auto usePen = [&] {
                if (!penSet)
                    p.setPen(makePen(batch.pen, d_->dashes, scale));
                penSet = true;
            };
            for (const Piece& piece : batch.pieces)
                if (piece.box.meets(visible)) {
                    usePen();
                    p.drawPath(piece.path);
                }
            for (const CurvePiece& piece : batch.curves) {
                if (!piece.box.meets(visible))
                    continue;
                // Flattened again when the zoom needs finer chords, then with room to zoom in
                // further, or when far coarser ones will do.
                if (!(piece.tolerance > 0) || piece.tolerance > tolerance || piece.tolerance < tolerance / 8) {
                    const bool zoomingIn = piece.tolerance > tolerance;
                    piece.tolerance = zoomingIn ? tolerance / 2 : tolerance;
                    piece.path = QPainterPath();
                    for (const Curve& c : piece.curves)
                        c.flatten(piece.path, piece.tolerance);
                }
                usePen();
                p.drawPath(piece.path);
            }
            if (!batch.points.empty() && batch.pointBox.meets(visible)) {
                usePen();
                p.drawPoints(batch.points.data(), int(batch.points.size()));
            }
        }
        bool moved = false;
        bool havePen = false;
        QRgb penColor = 0;
        for (const TextPiece& t : band.texts) {
            const double height = t.height * scale;
            if (height < o.minTextHeight || height > 20000 || !t.box.meets(visible))
                continue;
            if (!havePen || t.color != penColor) {
                p.setPen(QColor::fromRgba(t.color));
                penColor = t.color;
                havePen = true;
            }
            p.setTransform(t.toBlock * world);
            moved = true;
            if (!t.bars.isEmpty())
                p.fillPath(t.bars, QColor::fromRgba(t.color));
            else
                p.drawGlyphRun(QPointF(), t.glyphs);
        }
        if (moved)
            p.setTransform(world);
        for (const FillItem& f : band.fills) {
            if (!f.box.meets(visible))
                continue;
            const QColor color = QColor::fromRgba(f.color);
            switch (f.type) {
            case FillItem::Type::Solids:
                p.setPen(QPen(color, 0));
                p.setBrush(color);
                p.drawPath(f.path);
                p.setBrush(Qt::NoBrush);
                break;
            case FillItem::Type::Hatch:
                p.fillPath(f.path, color);
                break;
            case FillItem::Type::DiagonalHatch:
                // The pattern keeps its size on the device whatever the zoom.
                p.setTransform(base);
                p.fillPath(toPainter.map(f.path), QBrush(color, Qt::BDiagPattern));
                p.setTransform(world);
                break;
            case FillItem::Type::Pattern: {
                bool clipped = false;
                for (const PatternFamily& family : f.families) {
                    if (!(family.spacing * scale >= 1.5) || !family.prepared) {
                        // Too dense to tell apart on screen, or to draw line by line: a light
                        // fill says the same.
                        QColor light = color;
                        light.setAlphaF(0.3f);
                        p.fillPath(f.path, light);
                        continue;
                    }
                    if (family.lines.isEmpty() && family.dots.empty())
                        continue;
                    if (!clipped) {
                        // The lines end on the boundary; the clip keeps their last pixels inside.
                        p.save();
                        p.setClipPath(f.path, Qt::IntersectClip);
                        clipped = true;
                    }
                    p.setPen(thinPen(f.color));
                    p.drawPath(family.lines);
                    if (!family.dots.empty())
                        p.drawPoints(family.dots.data(), int(family.dots.size()));
                }
                if (clipped)
                    p.restore();
                break;
            }
            case FillItem::Type::Viewport: {
                const QRectF frameArea = toPainter.map(f.frame).boundingRect();
                p.save();
                QPainterPath clip;
                clip.addPolygon(f.frame);
                clip.closeSubpath();
                p.setClipPath(clip, Qt::IntersectClip);
                paintBlock(f.modelBlock, f.modelToBlock * toPainter, area.intersected(frameArea), depth - 1);
                p.restore();
                p.setPen(thinPen(f.color));
                QPolygonF closed = f.frame;
                closed << f.frame.front();
                p.drawPolyline(closed);
                break;
            }
            }
        }
    }
}

} // namespace zorvex::cad
