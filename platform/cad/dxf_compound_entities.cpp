/*
 * Breaks compound DXF entities (multilines, multileaders, tolerance frames, wipeouts, infinite
 * lines and rays) into simple parts such as polylines, lines, hatches, solids, texts and block
 * inserts. Each builder scans its entity's group code pairs in file order, collects them in local
 * variables, then builds the parts, so nothing is kept from one call to the next. Order matters in
 * the scan: a code often belongs to the vertex, element or section opened before it. A multiline
 * also takes the style that readMLineStyle made, while names, text and block handles are resolved
 * through the context passed in. Helpers shared by the builders make parts, normalise directions
 * and move finished parts into place.
 */
#include "platform/cad/dxf_compound_entities.h"

#include "platform/cad/dxf_reader.h"

#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace zorvex::cad {

namespace {

// A part that follows its entity: layer "0", colour, line type and weight by block.
CadEntity part(CadEntityKind kind)
{
    CadEntity e;
    e.kind = kind;
    e.layer = 0;
    e.color = ColorByBlock;
    e.lineType = LineTypeByBlock;
    e.lineWeight = LineWeightByBlock;
    return e;
}

CadEntity polylineOf(const std::vector<QPointF>& points, bool closed)
{
    CadEntity e = part(CadEntityKind::Polyline);
    e.closed = closed;
    for (const QPointF& p : points)
        e.points.push_back({ p.x(), p.y(), 0 });
    return e;
}

CadEntity lineOf(const QPointF& a, const QPointF& b)
{
    CadEntity e = part(CadEntityKind::Line);
    e.points = { { a.x(), a.y(), 0 }, { b.x(), b.y(), 0 } };
    return e;
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// Gives a zero vector when the length is zero or not finite, so callers test isNull() to find out
// that there is no usable direction.
QPointF unit(const QPointF& v)
{
    const double l = length(v);
    return l > 0 && std::isfinite(l) ? v / l : QPointF();
}

// The colour a stored colour number gives; by layer when it is none.
int colorNumber(std::string_view value)
{
    // Only 0 to 256 pass. A value such as -3 or 300 falls back to by layer rather than reaching
    // the entity as an index out of range.
    const int c = dxfInt(value, ColorByLayer);
    return c >= 0 && c <= 256 ? c : ColorByLayer;
}

// Newer entities store colours with their method in the top byte: by layer, by block, a true
// colour or a colour index.
void applyStoredColor(CadEntity& e, std::string_view value)
{
    // The number is stored signed, so it is made unsigned before the shift; otherwise a set top
    // bit would be carried down and no case would match. For example -1023410175 is 0xC3000001:
    // method 0xC3, colour index 1.
    const auto v = static_cast<std::uint32_t>(dxfInt(value));
    switch (v >> 24) {
    case 0xC0:
        e.color = ColorByLayer;
        e.trueColor = -1;
        break;
    // The low three bytes are the colour itself, so 0xC20000FF gives trueColor 0x0000FF. In the
    // other cases trueColor is -1, meaning that the indexed colour counts.
    case 0xC2:
        e.color = ColorByLayer;
        e.trueColor = std::int32_t(v & 0xFFFFFF);
        break;
    case 0xC3:
        // Index 0 stands for by block, so it is mapped explicitly instead of being passed on as a
        // number.
        e.color = (v & 0xFF) == 0 ? ColorByBlock : int(v & 0xFF);
        e.trueColor = -1;
        break;
    default:
        e.color = ColorByBlock;
        e.trueColor = -1;
        break;
    }
}

// Every part moved by `m`; bulges turn the other way when it mirrors.
void transformParts(std::vector<CadEntity>& parts, const QTransform& m)
{
    // A negative determinant means the transform flips orientation, which turns counter-clockwise
    // arcs into clockwise ones. The sign of the bulge has to follow, or arcs would swell to the
    // wrong side.
    const bool mirrors = m.determinant() < 0;
    auto move = [&](std::vector<CadVertex>& points) {
        for (CadVertex& v : points) {
            const QPointF q = m.map(QPointF(v.x, v.y));
            v.x = q.x();
            v.y = q.y();
            if (mirrors)
                v.bulge = -v.bulge;
        }
    };
    // The angle of the transformed x axis: QTransform maps (1, 0) to (m11, m12) before
    // translation. It is added to the rotation each part already has.
    const double turn = std::atan2(m.m12(), m.m11());
    for (CadEntity& e : parts) {
        move(e.points);
        for (auto& loop : e.loops)
            move(loop);
        e.rotation += turn;
    }
}

// A half circle from a to b bulging towards `outward`.
CadEntity roundCap(const QPointF& a, const QPointF& b, const QPointF& outward)
{
    CadEntity e = polylineOf({ a, b }, false);
    // A positive bulge runs counter-clockwise: its arc lies right of the way from a to b.
    const QPointF right(b.y() - a.y(), a.x() - b.x());
    // The sign of the dot product tells whether outward lies on the right. From (0, 1) to (0, 0),
    // right is (-1, 0); with outward (-1, 0) the product is 1, so the bulge is 1 and the arc
    // passes through (-0.5, 0.5). A bulge of 1 or -1 is exactly a half circle.
    e.points[0].bulge = right.x() * outward.x() + right.y() * outward.y() > 0 ? 1 : -1;
    return e;
}

} // namespace

// Codes 62 and 420 mean the fill colour before code 71 and the colour of the latest element after
// it, so the pairs must come in file order. The flag `elements` records which side of code 71 the
// scan is on.
DxfMLineStyle readMLineStyle(const std::vector<DxfPair>& pairs, const DxfPartsContext& context)
{
    DxfMLineStyle style;
    bool elements = false;
    for (const DxfPair& p : pairs) {
        switch (p.code) {
        case 2:
            style.name = context.text(dxfTrimmed(p.value));
            break;
        case 70:
            style.flags = dxfInt(p.value);
            break;
        case 71:
            elements = true;
            break;
        case 49:
            // Opens a new element with by-layer defaults; the 62, 420 and 6 pairs that follow fill
            // in this last one. The limit of 64 keeps a damaged file from growing the list without
            // bound, and matches the limit on offsets in mlineParts.
            if (elements && style.elements.size() < 64)
                style.elements.push_back(
                    DxfMLineStyle::Element { dxfReal(p.value), ColorByLayer, -1, LineTypeByLayer });
            break;
        case 62:
            if (!elements)
                style.fillColor = colorNumber(p.value);
            else if (!style.elements.empty())
                style.elements.back().color = colorNumber(p.value);
            break;
        case 420:
            if (!elements)
                style.fillTrueColor = dxfInt(p.value) & 0xFFFFFF;
            else if (!style.elements.empty())
                style.elements.back().trueColor = dxfInt(p.value) & 0xFFFFFF;
            break;
        case 6:
            if (elements && !style.elements.empty())
                style.elements.back().lineType = context.lineType(dxfTrimmed(p.value));
            break;
        default:
            break;
        }
    }
    return style;
}

// Works in two passes: first collect each vertex with its miter and one offset per element, then
// draw each element as the path through `at + miter * offset`. `style` may be null; the elements
// are then drawn by layer, without fill, joints or caps.
std::vector<CadEntity> mlineParts(const std::vector<DxfPair>& pairs, const DxfMLineStyle* style)
{
    struct Vertex {
        QPointF at;
        QPointF miter;
        std::vector<double> offsets; // along the miter, per element; NaN when not given
    };
    std::vector<Vertex> vertices;
    int flags = 0;
    bool fromBelow = false;
    bool firstParameter = false;
    // NaN marks an element that has no position at a vertex. It is told apart from a real offset
    // of 0 by the isfinite test in pointOf.
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const DxfPair& p : pairs) {
        switch (p.code) {
        case 71:
            flags = dxfInt(p.value);
            break;
        case 230:
            fromBelow = dxfReal(p.value, 1) < 0;
            break;
        // Code 11 opens a vertex, and the codes after it fill in the latest one. Those that arrive
        // before any vertex are ignored.
        case 11:
            vertices.emplace_back();
            vertices.back().at.setX(dxfReal(p.value));
            break;
        case 21:
            if (!vertices.empty())
                vertices.back().at.setY(dxfReal(p.value));
            break;
        case 13:
            if (!vertices.empty())
                vertices.back().miter.setX(dxfReal(p.value));
            break;
        case 23:
            if (!vertices.empty())
                vertices.back().miter.setY(dxfReal(p.value));
            break;
        case 74:
            // Code 74 opens the next element's parameter list at this vertex. The slot is reserved
            // as NaN at once, so an element with an empty list still keeps its index and later
            // elements don't shift down.
            if (!vertices.empty() && vertices.back().offsets.size() < 64) {
                vertices.back().offsets.push_back(none);
                firstParameter = true;
            }
            break;
        case 41:
            // The first parameter places the element on the miter; the rest are breaks.
            if (firstParameter && !vertices.empty() && !vertices.back().offsets.empty()) {
                vertices.back().offsets.back() = dxfReal(p.value, none);
                firstParameter = false;
            }
            break;
        default:
            break;
        }
    }
    if (vertices.size() < 2)
        return {};
    // Vertices may carry different numbers of offsets, so the longest list sets the element count
    // and pointOf reports the gaps.
    size_t elements = 0;
    for (const Vertex& v : vertices)
        elements = std::max(elements, v.offsets.size());
    if (elements == 0)
        return {};
    const bool closed = (flags & 2) != 0;
    auto pointOf = [&](size_t vertex, size_t element) -> std::optional<QPointF> {
        const Vertex& v = vertices[vertex];
        if (element >= v.offsets.size() || !std::isfinite(v.offsets[element]))
            return std::nullopt;
        // The miter already leans along the corner, so scaling it gives the element's corner point
        // directly. With the vertex at (0, 0), miter (0, 1) and offset 0.5 the point is (0, 0.5).
        return v.at + v.miter * v.offsets[element];
    };
    auto pathOf = [&](size_t element) {
        std::vector<QPointF> points;
        // A vertex where the element has no offset is skipped, so the path runs straight from the
        // point before it to the point after it.
        for (size_t i = 0; i < vertices.size(); ++i)
            if (std::optional<QPointF> q = pointOf(i, element))
                points.push_back(*q);
        return points;
    };
    // The outermost elements, by the offsets the first vertex gives them.
    std::vector<size_t> order(elements);
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts element indices from the largest offset to the smallest, so front() and back() are the
    // two outer edges. Offsets 0.5, -0.5, 0 give the order 0, 2, 1. Missing offsets count as 0,
    // because comparing NaN would break the strict ordering that the sort needs.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto& o = vertices.front().offsets;
        const double va = a < o.size() && std::isfinite(o[a]) ? o[a] : 0;
        const double vb = b < o.size() && std::isfinite(o[b]) ? o[b] : 0;
        return va > vb;
    });
    // Without a style the flags are 0, which is what allows the fill below to use `style` without
    // a null check of its own.
    const int styleFlags = style ? style->flags : 0;

    std::vector<CadEntity> parts;
    // The fill is added before the elements, so it comes first in the returned list, ahead of the
    // lines that run over it.
    if ((styleFlags & DxfMLineStyle::Fill) && elements >= 2) {
        std::vector<QPointF> outer = pathOf(order.front());
        std::vector<QPointF> inner = pathOf(order.back());
        CadEntity fill = part(CadEntityKind::Hatch);
        fill.solidFill = true;
        fill.color = style->fillColor;
        fill.trueColor = style->fillTrueColor;
        std::vector<CadVertex> loop;
        for (const QPointF& q : outer)
            loop.push_back({ q.x(), q.y(), 0 });
        // Walks the inner edge backwards so that the two edges join into one ring. Appending it
        // forwards would make the outline of a straight band cross itself like a bow tie.
        for (auto it = inner.rbegin(); it != inner.rend(); ++it)
            loop.push_back({ it->x(), it->y(), 0 });
        if (loop.size() >= 3) {
            fill.loops.push_back(std::move(loop));
            parts.push_back(std::move(fill));
        }
    }
    // Goes by file index, not by the sorted `order`, because the style's elements are matched to
    // the offsets by their index.
    for (size_t j = 0; j < elements; ++j) {
        const std::vector<QPointF> points = pathOf(j);
        if (points.size() < 2)
            continue;
        CadEntity element = polylineOf(points, closed);
        if (style && j < style->elements.size()) {
            element.color = style->elements[j].color;
            element.trueColor = style->elements[j].trueColor;
            element.lineType = style->elements[j].lineType;
        } else {
            element.color = ColorByLayer;
            element.lineType = LineTypeByLayer;
        }
        parts.push_back(std::move(element));
    }
    // The segment between the two outermost elements at a vertex, used for both joints and caps.
    // It is empty when either end is missing or there is only one element, as there is then no
    // width to span.
    auto across = [&](size_t vertex) -> std::optional<std::pair<QPointF, QPointF>> {
        std::optional<QPointF> a = pointOf(vertex, order.front());
        std::optional<QPointF> b = pointOf(vertex, order.back());
        if (!a || !b || elements < 2)
            return std::nullopt;
        return std::make_pair(*a, *b);
    };
    if (styleFlags & DxfMLineStyle::Joints) {
        // A closed multiline has a joint at every vertex; an open one only at its inner vertices,
        // since its ends belong to the caps. With four vertices that is 0 to 3 when closed and 1
        // to 2 when open.
        for (size_t i = closed ? 0 : 1; i + (closed ? 0 : 1) < vertices.size(); ++i)
            if (auto ends = across(i))
                parts.push_back(lineOf(ends->first, ends->second));
    }
    // Draws one end's caps. The style bits for that end are passed in, so the same code serves
    // start and end; `outward` points away from the multiline and decides which way the arcs
    // swell.
    auto caps = [&](size_t vertex, const QPointF& outward, int square, int round, int innerArcs) {
        if (auto ends = across(vertex)) {
            if (styleFlags & square)
                parts.push_back(lineOf(ends->first, ends->second));
            if (styleFlags & round)
                parts.push_back(roundCap(ends->first, ends->second, outward));
        }
        if (styleFlags & innerArcs)
            for (size_t k = 1; k + 1 < elements - k; ++k) {
                std::optional<QPointF> a = pointOf(vertex, order[k]);
                std::optional<QPointF> b = pointOf(vertex, order[elements - 1 - k]);
                if (a && b)
                    parts.push_back(roundCap(*a, *b, outward));
            }
    };
    if (!closed) {
        const size_t last = vertices.size() - 1;
        // Bit 4 of the entity's flags suppresses the start caps and bit 8 the end caps, whatever
        // the style asks for. The direction runs from the neighbouring vertex to the end, so it
        // points out of the line.
        if (!(flags & 4))
            caps(0, unit(vertices[0].at - vertices[1].at), DxfMLineStyle::StartSquare, DxfMLineStyle::StartRound,
                DxfMLineStyle::StartInnerArcs);
        if (!(flags & 8))
            caps(last, unit(vertices[last].at - vertices[last - 1].at), DxfMLineStyle::EndSquare,
                DxfMLineStyle::EndRound, DxfMLineStyle::EndInnerArcs);
    }
    // Done last so that one mirroring in x covers fill, elements, joints and caps alike.
    // transformParts also flips the bulges of the round caps.
    if (fromBelow)
        transformParts(parts, QTransform(-1, 0, 0, 1, 0, 0));
    return parts;
}

// Reads the nested sections with a small state machine, because the same code has different
// meanings in them: 304 is the text inside the context but opens a line inside a leader, and 171
// is a line weight on the entity but a vertical alignment in the context. Only after the scan are
// the parts built: lines with arrowheads, doglegs, then the text and the block.
std::vector<CadEntity> multiLeaderParts(const std::vector<DxfPair>& pairs, const DxfPartsContext& context)
{
    enum class Section { Entity, Context, Leader, Line };
    // One leader: its lines, and the point `last` where they all end and where the dogleg begins.
    struct Leader {
        QPointF last;
        bool hasLast = false;
        QPointF dogleg;
        double doglegLength = 0;
        std::vector<std::vector<QPointF>> lines;
    };
    std::vector<Leader> leaders;
    Section at = Section::Entity;
    int contextFlags = 0; // the context's first 290 says "text", its second "block"
    bool hasText = false;
    bool hasBlock = false;
    std::string_view text;
    CadEntity mtext = part(CadEntityKind::MText);
    mtext.vAlign = 1;
    QPointF textDirection(1, 0);
    CadEntity insert = part(CadEntityKind::Insert);
    insert.points = { { 0, 0, 0 } };
    std::string_view blockHandle;
    double contextArrowSize = 0;
    double arrowSize = 0;
    double scale = 1;
    int leaderType = 1;
    bool dogleg = true;
    std::string_view arrowHandle;
    CadEntity lineLook = part(CadEntityKind::Polyline);
    for (const DxfPair& p : pairs) {
        const int c = p.code;
        // Parsed only for codes in these two ranges, which cover the real values used below; the
        // others read their value themselves as an integer, handle or text.
        const double real = (c >= 10 && c <= 59) || (c >= 140 && c <= 149) ? dxfReal(p.value) : 0;
        switch (at) {
        case Section::Entity:
            if (c == 300) {
                at = Section::Context;
            } else if (c == 170) {
                leaderType = dxfInt(p.value, 1);
            } else if (c == 91) {
                applyStoredColor(lineLook, p.value);
            } else if (c == 171) {
                const int w = dxfInt(p.value, LineWeightByBlock);
                // Weights outside -3 to 211 are replaced by by block, so a damaged value doesn't
                // reach the parts.
                lineLook.lineWeight = w >= -3 && w <= 211 ? w : LineWeightByBlock;
            } else if (c == 291) {
                dogleg = dxfInt(p.value, 1) != 0;
            } else if (c == 342) {
                arrowHandle = dxfTrimmed(p.value);
            } else if (c == 42) {
                arrowSize = real;
            } else if (c == 45) {
                // A zero or negative scale would lose or flip the arrowheads, so it counts as 1.
                scale = real > 0 ? real : 1;
            }
            break;
        case Section::Context:
            switch (c) {
            case 301:
                at = Section::Entity;
                break;
            case 302:
                at = Section::Leader;
                if (leaders.size() < 4096)
                    leaders.emplace_back();
                break;
            case 41:
                mtext.height = real;
                break;
            case 140:
                contextArrowSize = real;
                break;
            case 290:
                (contextFlags++ == 0 ? hasText : hasBlock) = dxfInt(p.value) != 0;
                break;
            case 304:
                text = p.value;
                break;
            case 12:
                mtext.points = { { real, 0, 0 } };
                break;
            case 22:
                if (!mtext.points.empty())
                    mtext.points[0].y = real;
                break;
            case 13:
                textDirection.setX(real);
                break;
            case 23:
                textDirection.setY(real);
                break;
            case 43:
                mtext.width = real;
                break;
            case 90:
                applyStoredColor(mtext, p.value);
                break;
            case 171:
                mtext.vAlign = std::clamp(dxfInt(p.value, 1), 1, 3);
                break;
            case 341:
                blockHandle = dxfTrimmed(p.value);
                break;
            case 15:
                insert.points[0].x = real;
                break;
            case 25:
                insert.points[0].y = real;
                break;
            case 16:
                // A scale of 0 would collapse the block to nothing, so it becomes 1. Negative
                // scales are kept, since they mirror the block.
                insert.scaleX = real != 0 ? real : 1;
                break;
            case 26:
                insert.scaleY = real != 0 ? real : 1;
                break;
            case 46:
                insert.rotation = real;
                break;
            case 93:
                applyStoredColor(insert, p.value);
                break;
            default:
                break;
            }
            break;
        case Section::Leader:
            if (c == 303) {
                at = Section::Context;
            } else if (c == 304) {
                at = Section::Line;
                if (!leaders.empty() && leaders.back().lines.size() < 4096)
                    leaders.back().lines.emplace_back();
            } else if (!leaders.empty()) {
                Leader& l = leaders.back();
                if (c == 10) {
                    l.last.setX(real);
                    l.hasLast = true;
                } else if (c == 20) {
                    l.last.setY(real);
                } else if (c == 11) {
                    l.dogleg.setX(real);
                } else if (c == 21) {
                    l.dogleg.setY(real);
                } else if (c == 40) {
                    l.doglegLength = real;
                }
            }
            break;
        case Section::Line:
            if (c == 305) {
                at = Section::Leader;
            } else if (!leaders.empty() && !leaders.back().lines.empty()) {
                std::vector<QPointF>& line = leaders.back().lines.back();
                if (c == 10)
                    line.emplace_back(real, 0);
                else if (c == 20 && !line.empty())
                    line.back().setY(real);
            }
            break;
        }
    }

    std::vector<CadEntity> parts;
    // The context's own arrow size is used as it is; only the entity's size is multiplied by the
    // scale. With no context size, 2.5 at scale 2 gives 5.
    const double size = contextArrowSize > 0 ? contextArrowSize : arrowSize * scale;
    const int arrowBlock = arrowHandle.empty() ? -1 : context.blockOfRecord(arrowHandle);
    // Gives a part the colour and weight of the leader lines. Text and block have their own
    // colours from the context and don't go through here.
    auto styled = [&](CadEntity e) {
        e.color = lineLook.color;
        e.trueColor = lineLook.trueColor;
        e.lineWeight = lineLook.lineWeight;
        return e;
    };
    for (const Leader& leader : leaders) {
        for (const std::vector<QPointF>& line : leader.lines) {
            std::vector<QPointF> points = line;
            // The stored line stops short of the leader's common end point, so that point is
            // appended. A line with a single stored point becomes drawable this way.
            if (leader.hasLast)
                points.push_back(leader.last);
            // Type 0 means no leader lines: neither line, arrowhead nor dogleg is added, while
            // text and block still are.
            if (leaderType == 0 || points.size() < 2)
                continue;
            parts.push_back(styled(polylineOf(points, false)));
            // The arrowhead sits on the first point and points away from the second.
            const QPointF tip = points[0];
            const QPointF back = unit(points[1] - tip);
            // The negated test also rejects a NaN size. A null `back` means the first two points
            // coincide, so the arrowhead would have no direction; the line itself is already
            // added.
            if (!(size > 0) || back.isNull())
                continue;
            if (arrowBlock >= 0) {
                CadEntity arrow = styled(part(CadEntityKind::Insert));
                arrow.block = arrowBlock;
                arrow.points = { { tip.x(), tip.y(), 0 } };
                // The block is scaled by the full arrow size, so its definition is taken to be one
                // unit long.
                arrow.scaleX = arrow.scaleY = size;
                arrow.rotation = std::atan2(-back.y(), -back.x());
                parts.push_back(std::move(arrow));
            } else {
                // A closed filled arrow: as long as its size, a third of it wide.
                const QPointF base = tip + back * size;
                // The side vector is `back` turned by a quarter and a sixth of the size long, so
                // both sides together make the third. For size 3 the base lies 3 behind the tip
                // and reaches 0.5 to each side.
                const QPointF side(-back.y() * size / 6, back.x() * size / 6);
                CadEntity arrow = styled(part(CadEntityKind::Solid));
                // A solid takes four corners; repeating the last one makes it a triangle.
                for (const QPointF& q : { tip, base + side, base - side, base - side })
                    arrow.points.push_back({ q.x(), q.y(), 0 });
                parts.push_back(std::move(arrow));
            }
        }
        // The dogleg's stored vector gives only the direction. Its length comes separately, so the
        // vector is normalised before it is scaled.
        if (dogleg && leaderType != 0 && leader.hasLast && leader.doglegLength > 0 && !unit(leader.dogleg).isNull())
            parts.push_back(
                styled(CadEntity(lineOf(leader.last, leader.last + unit(leader.dogleg) * leader.doglegLength))));
    }
    // Needs the flag, a stored text and a position. The text is checked again after conversion,
    // since it may come out empty.
    if (hasText && !text.empty() && !mtext.points.empty()) {
        mtext.text = context.mtext(text);
        mtext.rotation = std::atan2(textDirection.y(), textDirection.x());
        if (!mtext.text.isEmpty())
            parts.push_back(std::move(mtext));
    }
    if (hasBlock && !blockHandle.empty()) {
        insert.block = context.blockOfRecord(blockHandle);
        // A negative index means the handle gave no block, and the insert is dropped.
        if (insert.block >= 0)
            parts.push_back(std::move(insert));
    }
    return parts;
}

// Replaces letters set in the "gdt" font by Unicode symbols and leaves the other formatting codes
// in place for plainMText to remove at the end. For example "{\Fgdt;j}" becomes the position
// symbol, U+2316.
QString toleranceText(const QString& stored)
{
    // The letters of the "gdt" shape font and the symbols they draw.
    auto symbol = [](QChar c) -> QChar {
        switch (c.toLower().unicode()) {
        case 'a':
            return QChar(0x2220); // angularity
        case 'b':
            return QChar(0x22A5); // perpendicularity
        case 'c':
            return QChar(0x23E5); // flatness
        case 'd':
            return QChar(0x2313); // profile of a surface
        case 'e':
            return QChar(0x25CB); // circularity
        case 'f':
            return QChar(0x2225); // parallelism
        case 'g':
            return QChar(0x232D); // cylindricity
        case 'h':
            return QChar(0x2197); // circular run-out
        case 'i':
            return QChar(0x232F); // symmetry
        case 'j':
            return QChar(0x2316); // position
        case 'k':
            return QChar(0x2312); // profile of a line
        case 'l':
            return QChar(0x24C1); // least material condition
        case 'm':
            return QChar(0x24C2); // maximum material condition
        case 'n':
            return QChar(0x2300); // diameter
        case 'p':
            return QChar(0x24C5); // projected tolerance zone
        case 'r':
            return QChar(0x25CE); // concentricity
        case 's':
            return QChar(0x24C8); // regardless of feature size
        case 't':
            return QChar(0x2330); // total run-out
        case 'u':
            return QChar(0x23E4); // straightness
        default:
            return c;
        }
    };
    QString out;
    // A stack of the font state outside each open brace, because a font change lasts only until
    // its group closes. A closing brace without a partner is dropped and leaves the state alone.
    std::vector<bool> outer;
    bool gdt = false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('{')) {
            outer.push_back(gdt);
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (!outer.empty()) {
                gdt = outer.back();
                outer.pop_back();
            }
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar k = stored[i + 1];
            if (k == QLatin1Char('F') || k == QLatin1Char('f')) {
                qsizetype semi = stored.indexOf(QLatin1Char(';'), i + 2);
                // With no semicolon the rest of the string counts as the font name, and setting i
                // to the end finishes the loop.
                if (semi < 0)
                    semi = stored.size();
                // Only the part before the first '|' is the font's name; what follows are its
                // options. So "gdt|b0" still counts as gdt, in either case.
                gdt = stored.mid(i + 2, semi - i - 2)
                          .section(QLatin1Char('|'), 0, 0)
                          .compare(QLatin1String("gdt"), Qt::CaseInsensitive)
                    == 0;
                i = semi;
                continue;
            }
            // Other escapes are copied as a pair. This keeps an escape's letter from being turned
            // into a symbol while gdt is on, and keeps an escaped brace from opening or closing a
            // group.
            out += c;
            out += k;
            ++i;
            continue;
        }
        out += gdt && c.isLetter() ? symbol(c) : c;
    }
    return plainMText(out);
}

// Builds the frame in its own coordinates, starting at the origin and running along x, then turns
// and moves all parts together. "^J" separates rows and "%%v" compartments; each compartment
// becomes a closed box with a centred text.
std::vector<CadEntity> toleranceParts(
    const std::vector<DxfPair>& pairs, double textHeight, double gap, const DxfPartsContext& context)
{
    QPointF insertion;
    QPointF direction(1, 0);
    std::string_view stored;
    for (const DxfPair& p : pairs) {
        switch (p.code) {
        case 1:
            stored = p.value;
            break;
        case 10:
            insertion.setX(dxfReal(p.value));
            break;
        case 20:
            insertion.setY(dxfReal(p.value));
            break;
        case 11:
            direction.setX(dxfReal(p.value));
            break;
        case 21:
            direction.setY(dxfReal(p.value));
            break;
        default:
            break;
        }
    }
    // Unusable heights fall back to 1 and unusable gaps to half the height, so the boxes keep a
    // positive size. With both defaults a row is 1 + 2 * 0.5 = 2 high.
    const double h = textHeight > 0 && std::isfinite(textHeight) ? textHeight : 1;
    const double g = gap > 0 && std::isfinite(gap) ? gap : h / 2;
    const double rowHeight = h + 2 * g;
    const QString text = context.text(stored);
    std::vector<CadEntity> parts;
    const QStringList rows = text.split(QStringLiteral("^J"));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The insertion point is the middle of the first row's left side; rows follow below.
        const double middle = -double(r) * rowHeight;
        double x = 0;
        for (const QString& compartment :
            rows[r].split(QStringLiteral("%%v"), Qt::KeepEmptyParts, Qt::CaseInsensitive)) {
            const QString shown = toleranceText(compartment).trimmed();
            // An empty compartment takes no width, so the next one closes up to the box before it.
            if (shown.isEmpty())
                continue;
            // Narrow digits and letters, symbols about as wide as they are high.
            double width = 2 * g;
            for (QChar c : shown)
                width += (c.unicode() >= 0x2000 ? 1.0 : 0.75) * h;
            const double top = middle + rowHeight / 2;
            const double bottom = middle - rowHeight / 2;
            parts.push_back(polylineOf(
                { QPointF(x, bottom), QPointF(x + width, bottom), QPointF(x + width, top), QPointF(x, top) }, true));
            CadEntity label = part(CadEntityKind::Text);
            label.text = shown;
            label.height = h;
            label.hAlign = 4; // middle: centred both ways on the alignment point
            label.points = { { x + width / 2, middle, 0 }, { x + width / 2, middle, 0 } };
            parts.push_back(std::move(label));
            x += width;
        }
    }
    QTransform place;
    // QTransform applies the operation added last to the points first, so the frame is turned
    // about its own origin and then moved. Swapping the two calls would swing the insertion point
    // around the drawing's origin.
    place.translate(insertion.x(), insertion.y());
    place.rotateRadians(direction.isNull() ? 0 : std::atan2(direction.y(), direction.x()));
    transformParts(parts, place);
    return parts;
}

// Covers what lies beneath with a hatch in the background colour, shaped by the clip boundary. u
// and v are the sides of one pixel in drawing units, and `size` is the image's size in pixels.
std::vector<CadEntity> wipeoutParts(const std::vector<DxfPair>& pairs, bool frame)
{
    QPointF origin;
    QPointF u;
    QPointF v;
    QPointF size(1, 1);
    std::vector<QPointF> clip;
    for (const DxfPair& p : pairs) {
        const double real = dxfReal(p.value);
        switch (p.code) {
        case 10:
            origin.setX(real);
            break;
        case 20:
            origin.setY(real);
            break;
        case 11:
            u.setX(real);
            break;
        case 21:
            u.setY(real);
            break;
        case 12:
            v.setX(real);
            break;
        case 22:
            v.setY(real);
            break;
        case 13:
            size.setX(real);
            break;
        case 23:
            size.setY(real);
            break;
        case 14:
            clip.emplace_back(real, 0);
            break;
        case 24:
            if (!clip.empty())
                clip.back().setY(real);
            break;
        default:
            break;
        }
    }
    // Clip points count pixels from the image's top-left corner, whose centre is (0, 0); the
    // insertion point is the bottom-left corner and v runs up.
    const double w = size.x();
    const double h = size.y();
    // Two clip points are opposite corners of a rectangle, so the other two corners are filled in,
    // in order around it.
    if (clip.size() == 2) {
        const QPointF a = clip[0];
        const QPointF b = clip[1];
        clip = { a, QPointF(b.x(), a.y()), b, QPointF(a.x(), b.y()) };
    } else if (clip.size() < 3) {
        // With no usable clip the whole image is covered. Pixel centres lie on whole numbers, so
        // its edges are half a pixel out: from -0.5 to w - 0.5.
        clip = { QPointF(-0.5, -0.5), QPointF(w - 0.5, -0.5), QPointF(w - 0.5, h - 0.5), QPointF(-0.5, h - 0.5) };
    }
    // Drops a repeated closing point, since the loop and the frame close by themselves. The size
    // test leaves at least three points.
    if (clip.size() > 3 && clip.front() == clip.back())
        clip.pop_back();
    std::vector<QPointF> boundary;
    // Moves from pixel centres to edges by adding a half and turns y over, as rows count down
    // while v runs up. The clip point (-0.5, -0.5) lands on origin + v * h, the top left; (w -
    // 0.5, h - 0.5) lands on origin + u * w, the bottom right.
    for (const QPointF& q : clip)
        boundary.push_back(origin + u * (q.x() + 0.5) + v * (h - 0.5 - q.y()));
    std::vector<CadEntity> parts;
    CadEntity fill = part(CadEntityKind::Hatch);
    fill.solidFill = true;
    fill.backgroundFill = true;
    std::vector<CadVertex> loop;
    for (const QPointF& q : boundary)
        loop.push_back({ q.x(), q.y(), 0 });
    fill.loops.push_back(std::move(loop));
    parts.push_back(std::move(fill));
    if (frame)
        parts.push_back(polylineOf(boundary, true));
    return parts;
}

// Cuts a line or ray to the drawing's extents so that it can be drawn as a plain segment.
// `extents` is passed by value, so growing it here doesn't change the caller's box.
std::vector<CadEntity> infiniteLineParts(const std::vector<DxfPair>& pairs, bool ray, CadBox extents)
{
    QPointF base;
    QPointF direction;
    for (const DxfPair& p : pairs) {
        const double real = dxfReal(p.value);
        if (p.code == 10)
            base.setX(real);
        else if (p.code == 20)
            base.setY(real);
        else if (p.code == 11)
            direction.setX(real);
        else if (p.code == 21)
            direction.setY(real);
    }
    const QPointF d = unit(direction);
    if (d.isNull())
        return {};
    // Taking the base point into the box makes sure the line meets it, even when it lies far from
    // the rest of the drawing.
    extents.add(base.x(), base.y());
    if (!extents.valid)
        return {};
    // A box with no size in either direction would cut the line down to a point, so it is given a
    // unit of room on each side. A horizontal line through (0, 0) alone then runs from (-1, 0) to
    // (1, 0), and a ray to the right from (0, 0) to (1, 0).
    if (!(extents.width() > 0) && !(extents.height() > 0)) {
        extents.add(base.x() - 1, base.y() - 1);
        extents.add(base.x() + 1, base.y() + 1);
    }
    // t measures distance along the unit direction from the base point. A ray starts at 0, so
    // nothing is drawn behind it; a line is open at both ends until the slabs narrow it.
    double t0 = ray ? 0 : -std::numeric_limits<double>::infinity();
    double t1 = std::numeric_limits<double>::infinity();
    // Narrows t to the stretch between two parallel sides of the box. Taking min and max handles
    // directions that run from hi to lo. When the line runs parallel to the sides there is nothing
    // to divide by, and no limit is needed because the base point lies between them.
    auto slab = [&](double from, double step, double lo, double hi) {
        if (std::fabs(step) < 1e-15)
            return;
        const double a = (lo - from) / step;
        const double b = (hi - from) / step;
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    };
    slab(base.x(), d.x(), extents.minX, extents.maxX);
    slab(base.y(), d.y(), extents.minY, extents.maxY);
    // Written as a negated comparison so that a NaN also ends here, along with a stretch that is
    // empty or still unbounded.
    if (!(t1 >= t0) || !std::isfinite(t0) || !std::isfinite(t1))
        return {};
    return { lineOf(base + d * t0, base + d * t1) };
}

} // namespace zorvex::cad
