/*
 * Looks up the parts of a CAD drawing by name, walks its nested blocks and works out the boxes
 * around what they hold. The walk goes depth-first from one block: it passes each entity to a
 * callback with its placement and resolved properties, then goes down into the block the entity
 * refers to. Limits on depth, visits and repeated placements bound the work when blocks are nested
 * in blocks. Extents are built on that walk: each entity gives a box in its own coordinates, which
 * is mapped to the drawing and joined to the others.
 */
#include "platform/cad/cad_document.h"

#include "platform/cad/cad_geometry.h"

#include <algorithm>
#include <cmath>

namespace zorvex::cad {

void CadBox::add(double x, double y)
{
    // A point with a NaN or infinite coordinate is dropped whole, so that one bad vertex cannot
    // spoil the box of the others.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (!valid) {
        minX = maxX = x;
        minY = maxY = y;
        valid = true;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

void CadBox::add(const CadBox& other)
{
    if (!other.valid)
        return;
    add(other.minX, other.minY);
    add(other.maxX, other.maxY);
}

// Maps all four corners, because after a rotation any of them can be the outermost. The result is
// parallel to the axes again and can be larger than the turned contents: a unit square turned by
// 45° gives a box about 1.41 wide.
CadBox CadBox::mapped(const QTransform& m) const
{
    CadBox out;
    if (!valid)
        return out;
    for (QPointF p : { QPointF(minX, minY), QPointF(maxX, minY), QPointF(maxX, maxY), QPointF(minX, maxY) }) {
        QPointF q = m.map(p);
        out.add(q.x(), q.y());
    }
    return out;
}

// The names are found by position, so their order must follow CadEntityKind. A kind that is
// counted but has no name here would give a null pointer.
const char* entityKindName(CadEntityKind kind)
{
    static constexpr const char* names[CadEntityKindCount] = { "LINE", "LWPOLYLINE", "ARC", "CIRCLE", "ELLIPSE",
        "SPLINE", "POINT", "SOLID", "TRACE", "3DFACE", "TEXT", "MTEXT", "INSERT", "ATTRIB", "DIMENSION", "LEADER",
        "HATCH", "VIEWPORT", "MLINE", "MULTILEADER", "ACAD_TABLE", "ARC_DIMENSION", "WIPEOUT", "XLINE", "RAY",
        "TOLERANCE", "REGION", "3DSOLID", "BODY", "OLE2FRAME" };
    return names[int(kind)];
}

bool CadLayout::isModel() const
{
    return name.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0;
}

namespace {
// Compares without regard to case and returns the first match, so a later item with the same name
// is not found. -1 means no match.
template <typename T> int indexByName(const std::vector<T>& items, const QString& name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}
} // namespace

int CadDocument::layerIndex(const QString& name) const
{
    return indexByName(layers, name);
}

int CadDocument::blockIndex(const QString& name) const
{
    return indexByName(blocks, name);
}

int CadDocument::layoutIndex(const QString& name) const
{
    return indexByName(layouts, name);
}

int CadDocument::lineTypeIndex(const QString& name) const
{
    return indexByName(lineTypes, name);
}

// A missing layer is appended, so indexes handed out earlier stay valid, but pointers and
// references into layers may not.
int CadDocument::ensureLayer(const QString& name)
{
    int i = layerIndex(name);
    if (i >= 0)
        return i;
    CadLayer layer;
    layer.name = name;
    layers.push_back(layer);
    return int(layers.size()) - 1;
}

int CadDocument::modelLayout() const
{
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].isModel())
            return int(i);
    return -1;
}

const CadLayout* CadDocument::layout(int index) const
{
    return index >= 0 && index < int(layouts.size()) ? &layouts[index] : nullptr;
}

int CadDocument::currentBlock() const
{
    const CadLayout* l = layout(currentLayout);
    return l ? l->block : -1;
}

// Counts only what stands directly in the layout's block: an insert counts as one, whatever its
// block holds. An unknown layout or block gives all zeros.
std::array<int, CadEntityKindCount> CadDocument::countByKind(int layoutIndex) const
{
    std::array<int, CadEntityKindCount> counts {};
    const CadLayout* l = layout(layoutIndex);
    if (!l || l->block < 0 || l->block >= int(blocks.size()))
        return counts;
    for (const CadEntity& e : blocks[l->block].entities)
        ++counts[int(e.kind)];
    return counts;
}

// QTransform applies the step added last first: a point is moved by the block's base, scaled,
// shifted to its array cell, rotated and moved to the insert point. With base (1, 0), scale 2,
// column 1 at spacing 10, a quarter turn and insert point (100, 0), the block point (3, 0) goes
// through (2, 0), (4, 0), (14, 0) and (0, 14) to (100, 14). Spacing is thus rotated but not
// scaled.
QTransform CadDocument::insertTransform(const CadEntity& insert, const CadBlock& block, int column, int row)
{
    QTransform t;
    QPointF at = insert.points.empty() ? QPointF() : QPointF(insert.points[0].x, insert.points[0].y);
    t.translate(at.x(), at.y());
    t.rotateRadians(insert.rotation);
    t.translate(column * insert.columnSpacing, row * insert.rowSpacing);
    t.scale(insert.scaleX, insert.scaleY);
    t.translate(-block.baseX, -block.baseY);
    return t;
}

namespace {

// State of one walk, shared by all its levels of recursion. It holds references to the document
// and the callback, so it must not outlive the call that made it.
struct Walker {
    const CadDocument& doc;
    const std::function<CadDocument::VisitResult(const CadDocument::Visit&)>& visit;
    int layerZero;
    long long visits = 0;
    bool stopped = false;
    // The blocks this walk has placed: placing one again counts against the budget.
    std::vector<bool> placed = std::vector<bool>(doc.blocks.size());
    long long placedEntities = 0;
    long long placedPoints = 0;
    bool budgetSpent = false;
    bool leftOut = false;

    // Counts one entity of a placement against the budget; false when it does not fit.
    bool fits(const CadEntity& e)
    {
        if (!budgetSpent) {
            const long long points = CadDocument::placedPoints(e);
            // Subtracting from the limit avoids a sum that could overflow; placedPoints never
            // passes the limit, so the difference is not negative. Once spent, the budget stays
            // spent, even for a smaller entity that would still fit.
            budgetSpent = placedEntities >= CadDocument::MaxPlacedEntities
                || points > CadDocument::MaxPlacedPoints - placedPoints;
            if (!budgetSpent) {
                ++placedEntities;
                placedPoints += points;
            }
        }
        leftOut = leftOut || budgetSpent;
        return !budgetSpent;
    }

    // The in... values are the already resolved properties of the entity that placed this block,
    // and m maps the block's coordinates to those of the block where the walk began.
    void walk(int blockIndex, const QTransform& m, int inLayer, int inColor, std::int32_t inTrue, int inWeight,
        int inLineType, int depth)
    {
        if (blockIndex < 0 || blockIndex >= int(doc.blocks.size()))
            return;
        const CadBlock& block = doc.blocks[blockIndex];
        // This also ends a block that inserts itself. An empty block beyond the limit loses
        // nothing, so it does not count as left out.
        if (depth > CadDocument::MaxInsertDepth) {
            leftOut = leftOut || !block.entities.empty();
            return;
        }
        // Anonymous blocks of dimensions and the like, and most external references, are placed once.
        const bool counted = depth > 0 && placed[size_t(blockIndex)];
        // Set after `counted` is read, or the first placement would count against the budget, and
        // before the entities are walked, so that a block nested in itself is counted from its
        // second level on.
        if (depth > 0)
            placed[size_t(blockIndex)] = true;
        for (const CadEntity& e : block.entities) {
            if (stopped)
                return;
            // The count runs over the whole walk, not per block, and passing the limit ends every
            // level.
            if (++visits > CadDocument::MaxVisits) {
                stopped = true;
                return;
            }
            if (counted && !fits(e))
                return;
            // Inside a block, layer "0" and the by-block properties take the insert's.
            int layer = (depth > 0 && e.layer == layerZero) ? inLayer : e.layer;
            int color = e.color;
            std::int32_t trueColor = e.trueColor;
            // Number and true colour change together, so that the entity does not mix its own true
            // colour with the insert's number.
            if (e.color == ColorByBlock) {
                color = depth > 0 ? inColor : 7;
                trueColor = depth > 0 ? inTrue : -1;
            }
            int weight = e.lineWeight == LineWeightByBlock ? (depth > 0 ? inWeight : LineWeightDefault) : e.lineWeight;
            // By block outside any block is a continuous line.
            int lineType = e.lineType == LineTypeByBlock ? (depth > 0 ? inLineType : LineTypeContinuous) : e.lineType;
            auto result = visit(CadDocument::Visit { e, m, layer, color, trueColor, weight, depth, lineType });
            if (result == CadDocument::VisitResult::Stop) {
                stopped = true;
                return;
            }
            // For an insert this passes over its attributes as well as its block.
            if (result == CadDocument::VisitResult::SkipChildren)
                continue;
            if (e.kind == CadEntityKind::Table && e.block >= 0 && e.block < int(doc.blocks.size())) {
                // In a QTransform product the left factor applies first: block to entity, then
                // entity to drawing.
                walk(e.block, CadDocument::insertTransform(e, doc.blocks[e.block], 0, 0) * m, layer, color, trueColor,
                    weight, lineType, depth + 1);
            } else if (e.kind != CadEntityKind::Insert && e.block >= 0) {
                // The block holds the parts in the entity's own coordinates.
                walk(e.block, m, layer, color, trueColor, weight, lineType, depth + 1);
            } else if (e.kind == CadEntityKind::Insert && e.block >= 0 && e.block < int(doc.blocks.size())) {
                const CadBlock& inserted = doc.blocks[e.block];
                int columns = std::clamp(e.columns, 1, CadDocument::MaxArrayCells);
                // Counts below 1 become 1. As columns is at most MaxArrayCells, the quotient is at
                // least 1, which keeps the clamp's bounds in order, and rows times columns stays
                // within MaxArrayCells.
                int rows = std::clamp(e.rows, 1, CadDocument::MaxArrayCells / columns);
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < columns; ++c)
                        walk(e.block, CadDocument::insertTransform(e, inserted, c, r) * m, layer, color, trueColor,
                            weight, lineType, depth + 1);
                // Attributes are visited once for the insert, not once per array cell, and with m
                // alone: their coordinates are those of the block that holds the insert.
                for (const CadEntity& a : e.attributes) {
                    if (stopped || (counted && !fits(a)))
                        return;
                    int aLayer = (depth > 0 && a.layer == layerZero) ? inLayer : a.layer;
                    int aColor = a.color == ColorByBlock ? color : a.color;
                    int aLineType = a.lineType == LineTypeByBlock ? lineType : a.lineType;
                    auto ar = visit(
                        CadDocument::Visit { a, m, aLayer, aColor, a.trueColor, a.lineWeight, depth, aLineType });
                    if (ar == CadDocument::VisitResult::Stop) {
                        stopped = true;
                        return;
                    }
                }
            }
        }
    }
};

} // namespace

bool CadDocument::forEachEntity(int blockIndex, const std::function<VisitResult(const Visit&)>& visit) const
{
    Walker w { *this, visit, layerIndex(QStringLiteral("0")) };
    w.walk(blockIndex, QTransform(), 0, 7, -1, LineWeightDefault, LineTypeByLayer, 0);
    return w.leftOut;
}

// The cost of an entity in the placement budget. A text with one point and 20 characters costs 21;
// a hatch with one loop of 4 vertices and no points costs 36. The least is 1, so that empty
// entities are not free.
long long CadDocument::placedPoints(const CadEntity& e)
{
    long long points = static_cast<long long>(e.points.size());
    for (const auto& loop : e.loops)
        points += static_cast<long long>(loop.size());
    if (e.kind == CadEntityKind::Text || e.kind == CadEntityKind::Attrib || e.kind == CadEntityKind::MText)
        points += laidOutText(e).size();
    // A hatch is drawn as a fill of its own, which keeps about as much as a line of this many points.
    if (e.kind == CadEntityKind::Hatch)
        points += 32;
    return std::max(points, 1LL);
}

namespace {

void addTextBox(CadBox& box, const CadEntity& e)
{
    if (e.points.empty())
        return;
    // The second point is the anchor only when an alignment is set and that point exists;
    // otherwise the first one is.
    const bool aligned = (e.hAlign != 0 || e.vAlign != 0) && e.points.size() > 1;
    QPointF anchor = aligned ? QPointF(e.points[1].x, e.points[1].y) : QPointF(e.points[0].x, e.points[0].y);
    double h = std::fabs(e.height);
    // An estimate without font metrics: height 10, factor 1 and 5 characters give 10 * 0.9 * 5 =
    // 45. Empty text counts as one character.
    double w = h * std::max(0.1, std::fabs(e.widthFactor)) * 0.9 * std::max<qsizetype>(1, laidOutText(e).size());
    double x0 = 0;
    if (e.hAlign == 1 || e.hAlign == 4)
        x0 = -w / 2;
    else if (e.hAlign == 2)
        x0 = -w;
    double y0 = 0;
    if (e.vAlign == 2 || e.hAlign == 4)
        y0 = -h / 2;
    else if (e.vAlign == 3)
        y0 = -h;
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    t.rotateRadians(e.rotation);
    CadBox local;
    local.add(x0, y0);
    local.add(x0 + w, y0 + h);
    box.add(local.mapped(t));
}

// Widths in glyphs of the height: a stacked part counts at its smaller size.
double estimatedGlyphs(QStringView word)
{
    double glyphs = 0;
    double upper = 0;
    double lower = 0;
    int part = 0; // 0 outside a stack, 1 its upper, 2 its lower part
    char16_t mark = 0;
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if (u == StackOpen) {
            part = 1;
            upper = lower = 0;
        } else if (part == 1 && (u == StackOver || u == StackDiagonal || u == StackTolerance)) {
            part = 2;
            mark = u;
        } else if (u == StackClose && part > 0) {
            // One glyph over one glyph adds 0.7 * 1 + 0.5 = 1.2 here; side by side on a diagonal
            // they add 0.7 * 2 + 0.5 = 1.9.
            glyphs += 0.7 * (mark == StackDiagonal ? upper + lower : std::max(upper, lower)) + 0.5;
            part = 0;
        } else if (u >= ParagraphLeft && u <= ParagraphRight) {
            continue;
        } else {
            (part == 0 ? glyphs : (part == 1 ? upper : lower)) += 1;
        }
    }
    return glyphs + 0.7 * std::max(upper, lower);
}

void addMTextBox(CadBox& box, const CadEntity& e)
{
    if (e.points.empty())
        return;
    // Wrapped as the text is drawn, with every glyph as wide as the face's widest capitals: the
    // box may come out larger than the ink, not smaller.
    const double h = std::fabs(e.height);
    const double glyph = 0.9 * h;
    const double space = 0.5 * h;
    const QStringView text = laidOutText(e);
    qsizetype lines = 0;
    double widest = 0;
    for (QStringView paragraph : text.split(QLatin1Char('\n'))) {
        ++lines;
        double line = 0;
        for (QStringView word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const double w = estimatedGlyphs(word) * glyph;
            // With height 10, a glyph is 9 and a space 5. In width 50, words of 3 and 2 glyphs
            // make 27 + 5 + 18 = 50 and stay together; two words of 3 make 59 and wrap. A word too
            // wide for the line is not broken, and widens the box instead.
            if (line > 0 && e.width > 0 && line + space + w > e.width) {
                ++lines;
                line = w;
            } else {
                line += (line > 0 ? space : 0) + w;
            }
            widest = std::max(widest, line);
        }
    }
    double w = std::max(widest, glyph);
    // Paragraphs aligned on their own may stand anywhere in the text's width.
    if (e.width > 0 && std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() >= ParagraphLeft && c.unicode() <= ParagraphRight;
        }))
        w = std::max(w, e.width);
    // Height 10 at spacing 1 gives a step of about 16.67, so three lines are 10 + 33.33 = 43.33
    // tall.
    const double step = 5.0 / 3.0 * h * (e.lineSpacing > 0 ? e.lineSpacing : 1);
    const double tall = h + step * double(lines - 1);
    int ap = std::clamp(e.vAlign, 1, 9);
    // The nine anchors run row by row from the top left: 5 gives x0 = -w / 2 and yTop = tall / 2,
    // and 9 gives -w and tall.
    double x0 = -w * ((ap - 1) % 3) / 2.0;
    double yTop = tall * ((ap - 1) / 3) / 2.0; // top row 0, middle half, bottom all
    QTransform t;
    t.translate(e.points[0].x, e.points[0].y);
    t.rotateRadians(e.rotation);
    CadBox local;
    local.add(x0, yTop);
    local.add(x0 + w, yTop - tall);
    box.add(local.mapped(t));
}

} // namespace

// Returns a view into the entity's own text, valid only while that text lives unchanged. Budget
// and boxes both measure this view, so they agree on long texts.
QStringView laidOutText(const CadEntity& e)
{
    QStringView text(e.text);
    if (text.size() <= MaxLaidOutTextChars)
        return text;
    text.truncate(MaxLaidOutTextChars);
    // The cut may fall inside a surrogate pair, and half a pair is no character.
    if (text.back().isHighSurrogate())
        text.chop(1);
    // An mtext's stacks are laid out whole or not at all: one cut short would show its marks.
    if (e.kind == CadEntityKind::MText)
        if (const qsizetype open = text.lastIndexOf(QChar(StackOpen));
            open >= 0 && text.indexOf(QChar(StackClose), open) < 0)
            text.truncate(open);
    return text;
}

CadBox entityBox(const CadEntity& e)
{
    CadBox box;
    // The box stays invalid, which adds nothing to a sum of boxes; the walk visits the block's
    // parts one by one.
    if (e.kind == CadEntityKind::Insert || e.kind == CadEntityKind::Dimension || e.block >= 0)
        return box; // what the block holds
    switch (e.kind) {
    case CadEntityKind::Circle:
        if (!e.points.empty()) {
            // Adding both corners works for a negative radius too, since add sorts out the smaller
            // and the larger side.
            box.add(e.points[0].x - e.radius, e.points[0].y - e.radius);
            box.add(e.points[0].x + e.radius, e.points[0].y + e.radius);
        }
        return box;
    case CadEntityKind::Arc:
        if (!e.points.empty())
            addArcBox(box, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle);
        return box;
    case CadEntityKind::Ellipse:
        if (!e.points.empty())
            addEllipseBox(box, e.points[0].x, e.points[0].y, e.majorX, e.majorY, e.ratio, e.startAngle, e.endAngle);
        return box;
    case CadEntityKind::Polyline:
        addPolylineBox(box, e.points, e.closed);
        return box;
    case CadEntityKind::Text:
    case CadEntityKind::Attrib:
        addTextBox(box, e);
        return box;
    case CadEntityKind::MText:
        addMTextBox(box, e);
        return box;
    case CadEntityKind::Hatch:
        for (const auto& loop : e.loops)
            for (const CadVertex& v : loop)
                box.add(v.x, v.y);
        return box;
    case CadEntityKind::Viewport:
        if (!e.points.empty()) {
            box.add(e.points[0].x - e.width / 2, e.points[0].y - e.height / 2);
            box.add(e.points[0].x + e.width / 2, e.points[0].y + e.height / 2);
        }
        return box;
    default:
        for (const CadVertex& v : e.points)
            box.add(v.x, v.y);
        return box;
    }
}

namespace {
CadBox walkExtents(const CadDocument& doc, int block)
{
    CadBox box;
    doc.forEachEntity(block, [&](const CadDocument::Visit& v) {
        // The sheet's own viewport (id 1) is the paper, not part of the drawing.
        if (v.entity.kind == CadEntityKind::Viewport && v.entity.viewportId == 1)
            return CadDocument::VisitResult::Continue;
        // The layer is already resolved by the walk. Skipping the children leaves out all that a
        // frozen insert places, whatever layers its parts are on.
        if (v.layer >= 0 && v.layer < int(doc.layers.size()) && doc.layers[v.layer].frozen)
            return CadDocument::VisitResult::SkipChildren;
        CadBox b = entityBox(v.entity);
        // At depth 0 the transform is the identity, so mapping is saved. Deeper down the entity's
        // box is mapped, not its shape, so a rotated insert can give a larger box than its ink.
        box.add(v.depth == 0 ? b : b.mapped(v.toDrawing));
        return CadDocument::VisitResult::Continue;
    });
    return box;
}
} // namespace

CadBox CadDocument::blockExtents(int index) const
{
    return walkExtents(*this, index);
}

// An unknown layout gives an invalid box, as does one whose block index is out of range, because
// the walk then visits nothing.
CadBox CadDocument::extents(int layoutIndex) const
{
    const CadLayout* l = layout(layoutIndex);
    return l ? walkExtents(*this, l->block) : CadBox();
}

} // namespace zorvex::cad
