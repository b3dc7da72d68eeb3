// The DXF builder's blocks, layers and entity attributes, the header variables, tables, blocks and
// entities read from their pairs, and the finished document.
#include "platform/cad/dxf_reader_internal.h"

#include "platform/cad/cad_geometry.h"
#include "platform/cad/dxf_pairs.h"
#include "platform/cad/dxf_reader.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace zorvex::cad::dxf_reading {

// Finds a block by its lower-cased name or adds an empty one, so "Door" and "DOOR" share one index
// and the spelling met first stays as the name. The new block goes at the end, so indices handed
// out earlier keep their meaning.
int Builder::blockFor(const QString& name)
{
    QString key = name.toLower();
    auto it = blockIndex_.constFind(key);
    if (it != blockIndex_.constEnd())
        return it.value();
    CadBlock b;
    b.name = name;
    doc_.blocks.push_back(std::move(b));
    int index = int(doc_.blocks.size()) - 1;
    blockIndex_.insert(key, index);
    return index;
}

// Gives a layer's index through two caches: the name asked for last, then a map keyed by the
// name's stored bytes. Only a spelling not met before is decoded and passed to the document, which
// may add a layer.
int Builder::layerFor(std::string_view name)
{
    // Entities come in runs on one layer.
    if (lastLayer_ >= 0 && name == lastLayerName_)
        return lastLayer_;
    // The name is copied because the view points into the reader's memory, which is reused once
    // the object has been read.
    lastLayerName_.assign(name);
    auto it = layerIndex_.find(lastLayerName_);
    if (it == layerIndex_.end())
        it = layerIndex_.emplace(lastLayerName_, doc_.ensureLayer(text(name))).first;
    lastLayer_ = it->second;
    return lastLayer_;
}

// Chooses the block an entity is stored in. Within the blocks section that is the block being read
// and the paper space flag has no say; within the entities section the flag decides; elsewhere -1
// makes append() drop the entity.
int Builder::targetBlock(bool paperSpace) const
{
    if (inBlocks_)
        return currentBlock_;
    if (inEntities_)
        return paperSpace ? paperBlock_ : modelBlock_;
    return -1;
}

// Moves the entity to the end of its block's list, or drops it and returns null when no block
// takes it. The pointer is for immediate use, since a later append may move the entities; callers
// that come back to one keep its block and position instead.
CadEntity* Builder::append(CadEntity&& e, bool paperSpace)
{
    int b = targetBlock(paperSpace);
    if (b < 0)
        return nullptr;
    auto& list = doc_.blocks[b].entities;
    list.push_back(std::move(e));
    return &list.back();
}

// Reads the properties entities share and returns what decides their placement. Each reader calls
// this first and then goes through the same pairs again for its own codes. Though const, it can
// add a layer to the document through layerFor(), hence the cast.
Builder::Placement Builder::commonFromPairs(CadEntity& e, const std::vector<Pair>& pairs) const
{
    Placement placement;
    for (const Pair& p : pairs) {
        switch (p.code) {
        case 8:
            e.layer = const_cast<Builder*>(this)->layerFor(dxfTrimmed(p.value));
            break;
        case 62: {
            int c = dxfInt(p.value, ColorByLayer);
            // Values outside 0 to 256 fall back to the layer's colour, so -3 on an entity does not
            // become colour 3 as it does on a layer.
            e.color = (c >= 0 && c <= 256) ? c : ColorByLayer;
            break;
        }
        case 420:
            e.trueColor = dxfInt(p.value) & 0xFFFFFF;
            break;
        case 48:
            e.lineTypeScale = lineTypeScaleOf(p.value);
            break;
        case 6: {
            const std::string_view name = dxfTrimmed(p.value);
            // The two by-rule names are matched in any case before the line type is looked up as a
            // named one. An empty name leaves the entity's line type as it was.
            if (dxfEqualsNoCase(name, "BYBLOCK"))
                e.lineType = LineTypeByBlock;
            else if (dxfEqualsNoCase(name, "BYLAYER"))
                e.lineType = LineTypeByLayer;
            else if (!name.empty())
                e.lineType = doc_.lineTypeIndex(text(name));
            break;
        }
        case 370: {
            int w = dxfInt(p.value, LineWeightByLayer);
            e.lineWeight = (w >= -3 && w <= 211) ? w : LineWeightByLayer;
            break;
        }
        case 67:
            placement.paper = dxfInt(p.value) == 1;
            break;
        case 230:
            // This is the z part of the extrusion direction, of which only the sign is used. When
            // it is negative the entity's own x axis runs the other way, so the readers of
            // entities stored in those coordinates negate x. An unreadable value counts as 1, not
            // mirrored.
            placement.mirrored = dxfReal(p.value, 1) < 0;
            break;
        default:
            break;
        }
    }
    return placement;
}

// ----- the header, the tables and the blocks ------------------------------------------------------

void Builder::readHeaderVariable()
{
    // The values are gathered by group code first and given a meaning by the variable's name
    // afterwards, so the loop is the same for points, texts and numbers.
    const std::string_view key = headerVariable_;
    bool hasX = false;
    double x = 0;
    double y = 0;
    std::string_view text;
    // Optional, so that a variable without the expected group leaves the document's default alone
    // instead of setting it to zero.
    std::optional<double> real;
    std::optional<int> integer;
    for (const Pair& p : pairs_) {
        if (p.code == 10) {
            x = dxfReal(p.value);
            hasX = true;
        } else if (p.code == 20) {
            y = dxfReal(p.value);
        } else if (p.code == 1) {
            text = dxfTrimmed(p.value);
        } else if (p.code == 40) {
            real = dxfReal(p.value);
        } else if (p.code == 70) {
            integer = dxfInt(p.value);
        }
    }
    // Both corners go into one box, in whichever order they come. A coordinate of 1e19 or more in
    // size is not taken as a real corner, since it would stretch the extents beyond use.
    if ((key == "$EXTMIN" || key == "$EXTMAX") && hasX && std::fabs(x) < 1e19 && std::fabs(y) < 1e19)
        doc_.headerExtents.add(x, y);
    else if (key == "$ACADVER" && !text.empty())
        doc_.version = latin(text);
    else if (key == "$LWDEFAULT" && integer && *integer > 0 && *integer <= 211)
        doc_.defaultLineWeight = *integer;
    else if (real && *real > 0 && *real < 1e9) {
        // The range test above holds for all of these: a text height, gap or scale that is zero,
        // negative or 1e9 and over leaves the default in place.
        if (key == "$LTSCALE")
            doc_.lineTypeScale = *real;
        else if (key == "$DIMTXT")
            headerDimStyle_.textHeight = *real;
        else if (key == "$DIMSCALE")
            headerDimStyle_.scale = *real;
        else if (key == "$DIMGAP")
            headerDimStyle_.gap = *real;
    }
}

// Fills in a layer from its table entry. The layer is found by name, so one already made for an
// entity is completed rather than doubled, and of two entries with the same name the later one
// counts.
void Builder::readLayer()
{
    std::string_view name;
    int flags = 0;
    int color = ColorByLayer;
    std::int32_t trueColor = -1;
    int width = -1;
    std::string_view lineType = "BYLAYER";
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 2:
            name = dxfTrimmed(p.value);
            break;
        case 70:
            flags = dxfInt(p.value);
            break;
        case 62:
            color = dxfInt(p.value, ColorByLayer);
            break;
        case 420:
            // The mask keeps 24 bits and makes the result non-negative, so that a stored value
            // cannot be confused with the -1 that means no true colour.
            trueColor = dxfInt(p.value) & 0xFFFFFF;
            break;
        case 370:
            width = dxfInt(p.value, -1);
            break;
        case 6:
            lineType = dxfTrimmed(p.value);
            break;
        default:
            break;
        }
    }
    if (name.empty())
        return;
    CadLayer& l = doc_.layers[size_t(layerFor(name))];
    // A negative colour is the layer's colour with the layer off.
    l.on = color >= 0;
    // A layer needs a colour of its own, so 0 and numbers above 255 become 7. A stored -3 gives
    // colour 3 with the layer off, and 256 gives colour 7 with the layer on.
    l.color = color == 0 || std::abs(color) > 255 ? 7 : std::abs(color);
    l.trueColor = trueColor;
    l.frozen = (flags & 1) != 0;
    l.locked = (flags & 4) != 0;
    l.lineWeight = width >= 0 && width <= 211 ? width : LineWeightDefault;
    l.lineType = doc_.lineTypeIndex(text(lineType));
}

// Collects a line type's dash lengths in the order they are listed, with their signs as stored. No
// more than 64 are kept, which bounds the pattern a damaged file can ask for.
void Builder::readLineType()
{
    std::string_view name;
    CadLineType t;
    for (const Pair& p : pairs_) {
        if (p.code == 2) {
            name = dxfTrimmed(p.value);
        } else if (p.code == 49 && t.dashes.size() < 64) {
            // NAN as the default tells an unreadable length from a stored 0, which is a valid
            // element of a pattern; the unreadable one is skipped.
            const double length = dxfReal(p.value, NAN);
            if (std::isfinite(length))
                t.dashes.push_back(length);
        }
    }
    // The by-layer and by-block entries stand for no pattern of their own.
    if (name.empty() || name == "By Layer" || name == "By Block" || name == "BYLAYER" || name == "BYBLOCK")
        return;
    t.name = text(name);
    doc_.lineTypes.push_back(std::move(t));
}

// Reads a block's header and makes that block the target of the entities that follow, through
// currentBlock_ and targetBlock().
void Builder::readBlock()
{
    std::string_view name;
    std::string_view xrefPath;
    std::string_view record;
    int flags = 0;
    double x = 0;
    double y = 0;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 2:
            name = dxfTrimmed(p.value);
            break;
        case 70:
            flags = dxfInt(p.value);
            break;
        case 10:
            x = dxfReal(p.value);
            break;
        case 20:
            y = dxfReal(p.value);
            break;
        case 1:
            xrefPath = dxfTrimmed(p.value);
            break;
        case 330:
            // The first handle given is the one kept; later groups with this code do not replace
            // it.
            if (record.empty())
                record = dxfTrimmed(p.value);
            break;
        default:
            break;
        }
    }
    if (!inBlocks_ || name.empty())
        return;
    const QString blockName = text(name);
    // The block may exist already under this name; its base point, flags and path are then
    // overwritten while its entities stay.
    currentBlock_ = blockFor(blockName);
    CadBlock& b = doc_.blocks[size_t(currentBlock_)];
    b.baseX = x;
    b.baseY = y;
    b.flags = flags;
    b.xrefPath = text(xrefPath);
    // The key is lower-cased like those of blockIndex_, because finish() uses it there to get from
    // a record's handle to the block's index.
    if (!record.empty())
        blockRecordOfBlock_.insert(blockName.toLower(), latin(record).toUpper());
}

// ----- entities read from their pairs ---------------------------------------------------------
// A value a pair gives twice counts as given last; what no pair gives takes the value drawing
// programs assume.

void Builder::readPoint()
{
    CadEntity e;
    e.kind = CadEntityKind::Point;
    const Placement at = commonFromPairs(e, pairs_);
    CadVertex p;
    for (const Pair& pair : pairs_) {
        if (pair.code == 10)
            p.x = dxfReal(pair.value);
        else if (pair.code == 20)
            p.y = dxfReal(pair.value);
        else if (pair.code == 30)
            e.elevation = dxfReal(pair.value);
    }
    e.points = { p };
    append(std::move(e), at.paper);
}

void Builder::readLine()
{
    CadEntity e;
    e.kind = CadEntityKind::Line;
    const Placement at = commonFromPairs(e, pairs_);
    CadVertex a;
    CadVertex b;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 10:
            a.x = dxfReal(p.value);
            break;
        case 20:
            a.y = dxfReal(p.value);
            break;
        case 30:
            e.elevation = dxfReal(p.value);
            break;
        case 11:
            b.x = dxfReal(p.value);
            break;
        case 21:
            b.y = dxfReal(p.value);
            break;
        default:
            break;
        }
    }
    // A line's ends are stored in world coordinates whatever its extrusion, so they are not
    // mirrored as an arc's centre is.
    e.points = { a, b };
    append(std::move(e), at.paper);
}

void Builder::readArc()
{
    CadEntity e;
    e.kind = CadEntityKind::Arc;
    const Placement at = commonFromPairs(e, pairs_);
    CadVertex c;
    double a0 = 0;
    double a1 = 0;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 10:
            c.x = dxfReal(p.value);
            break;
        case 20:
            c.y = dxfReal(p.value);
            break;
        case 30:
            e.elevation = dxfReal(p.value);
            break;
        case 40:
            e.radius = dxfReal(p.value);
            break;
        case 50:
            a0 = dxfReal(p.value);
            break;
        case 51:
            a1 = dxfReal(p.value);
            break;
        default:
            break;
        }
    }
    // Mirroring in x takes an angle a to 180 - a and reverses the sense of the arc, so start and
    // end also change places to keep it running counter-clockwise. An arc from 0 to 90 degrees
    // about x = 5 becomes one from 90 to 180 about x = -5.
    if (at.mirrored) {
        c.x = -c.x;
        e.startAngle = M_PI - a1 * DegToRad;
        e.endAngle = M_PI - a0 * DegToRad;
    } else {
        e.startAngle = a0 * DegToRad;
        e.endAngle = a1 * DegToRad;
    }
    e.points = { c };
    append(std::move(e), at.paper);
}

void Builder::readCircle()
{
    CadEntity e;
    e.kind = CadEntityKind::Circle;
    const Placement at = commonFromPairs(e, pairs_);
    CadVertex c;
    for (const Pair& p : pairs_) {
        if (p.code == 10)
            c.x = dxfReal(p.value);
        else if (p.code == 20)
            c.y = dxfReal(p.value);
        else if (p.code == 30)
            e.elevation = dxfReal(p.value);
        else if (p.code == 40)
            e.radius = dxfReal(p.value);
    }
    // A circle has no start or end, so moving its centre is all that mirroring takes.
    if (at.mirrored)
        c.x = -c.x;
    e.points = { c };
    append(std::move(e), at.paper);
}

void Builder::readEllipse()
{
    CadEntity e;
    e.kind = CadEntityKind::Ellipse;
    const Placement at = commonFromPairs(e, pairs_);
    CadVertex c;
    double p0 = 0;
    // Without parameters the ellipse is a full one. They are stored in radians, unlike an arc's
    // angles, and so are not converted.
    double p1 = 2 * M_PI;
    e.ratio = 1;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 10:
            c.x = dxfReal(p.value);
            break;
        case 20:
            c.y = dxfReal(p.value);
            break;
        case 11:
            e.majorX = dxfReal(p.value);
            break;
        case 21:
            e.majorY = dxfReal(p.value);
            break;
        case 40:
            e.ratio = dxfReal(p.value, 1);
            break;
        case 41:
            p0 = dxfReal(p.value);
            break;
        case 42:
            p1 = dxfReal(p.value, 2 * M_PI);
            break;
        default:
            break;
        }
    }
    e.points = { c };
    // Centre and major axis are world coordinates and stay as they are. Only the parameters change
    // sign, and they change places so that the range still rises: 0 to pi/2 becomes -pi/2 to 0.
    if (at.mirrored) {
        // Seen from below the minor axis points the other way.
        e.startAngle = -p1;
        e.endAngle = -p0;
    } else {
        e.startAngle = p0;
        e.endAngle = p1;
    }
    append(std::move(e), at.paper);
}

void Builder::readLwPolyline()
{
    CadEntity e;
    e.kind = CadEntityKind::Polyline;
    const Placement at = commonFromPairs(e, pairs_);
    // Its vertices as listed: a bulge belongs to the vertex before it.
    size_t vertices = 0;
    // The vertices are counted first so that the list is allocated once at its full size.
    for (const Pair& p : pairs_)
        vertices += p.code == 10;
    e.points.reserve(vertices);
    const double mirror = at.mirrored ? -1 : 1;
    int flags = 0;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 70:
            flags = dxfInt(p.value);
            break;
        case 38:
            e.elevation = dxfReal(p.value);
            break;
        case 10:
            // An x value opens a new vertex, and the y and bulge after it go to the newest one.
            // Those that come before any x have no vertex and are ignored. The bulge is mirrored
            // along with x, since its sign tells to which side the arc bends.
            e.points.push_back({ mirror * dxfReal(p.value), 0, 0 });
            break;
        case 20:
            if (!e.points.empty())
                e.points.back().y = dxfReal(p.value);
            break;
        case 42:
            if (!e.points.empty())
                e.points.back().bulge = mirror * dxfReal(p.value);
            break;
        default:
            break;
        }
    }
    e.closed = (flags & 1) != 0 && (flags & (16 | 64)) == 0;
    append(std::move(e), at.paper);
    // This polyline carries its own vertices, so vertex records that follow must not be added to
    // an older polyline still open.
    openPolyline_ = -1;
}

// Appends the polyline without points, as its vertices come as objects of their own. The block,
// position, and mirroring remembered here are what readVertex() needs to add them.
void Builder::readPolyline()
{
    CadEntity e;
    e.kind = CadEntityKind::Polyline;
    const Placement at = commonFromPairs(e, pairs_);
    int flags = 0;
    for (const Pair& p : pairs_) {
        if (p.code == 70)
            flags = dxfInt(p.value);
        else if (p.code == 38)
            e.elevation = dxfReal(p.value);
    }
    // Closed in the n direction for meshes; polyface meshes list faces after their vertices.
    openPolylineMesh_ = (flags & (16 | 64)) != 0;
    e.closed = (flags & 1) != 0 && !openPolylineMesh_;
    openPolylineMirrored_ = at.mirrored;
    if (append(std::move(e), at.paper)) {
        openPolylineBlock_ = targetBlock(at.paper);
        openPolyline_ = int(doc_.blocks[openPolylineBlock_].entities.size()) - 1;
    } else {
        // The polyline was dropped, so its vertices must be dropped too and not end up in the one
        // before.
        openPolyline_ = -1;
    }
}

void Builder::readVertex()
{
    if (openPolyline_ < 0)
        return;
    CadVertex v;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 70:
            if (dxfInt(p.value) & 128)
                return; // a face record of a polyface mesh, not a point
            break;
        case 10:
            v.x = dxfReal(p.value);
            break;
        case 20:
            v.y = dxfReal(p.value);
            break;
        case 42:
            v.bulge = dxfReal(p.value);
            break;
        default:
            break;
        }
    }
    // The mirroring is that of the polyline, kept from its own record; an extrusion given on the
    // vertex is not looked at.
    if (openPolylineMirrored_) {
        v.x = -v.x;
        v.bulge = -v.bulge;
    }
    doc_.blocks[openPolylineBlock_].entities[openPolyline_].points.push_back(v);
}

void Builder::readInsert()
{
    CadEntity e;
    e.kind = CadEntityKind::Insert;
    const Placement at = commonFromPairs(e, pairs_);
    std::string_view name;
    CadVertex ip;
    double angle = 0;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 2:
            name = dxfTrimmed(p.value);
            break;
        case 10:
            ip.x = dxfReal(p.value);
            break;
        case 20:
            ip.y = dxfReal(p.value);
            break;
        case 41:
            e.scaleX = dxfReal(p.value, 1);
            break;
        case 42:
            e.scaleY = dxfReal(p.value, 1);
            break;
        case 50:
            angle = dxfReal(p.value);
            break;
        case 70:
            // Counts of zero or less become 1, so an insert is drawn at least once in each
            // direction.
            e.columns = std::max(1, dxfInt(p.value, 1));
            break;
        case 71:
            e.rows = std::max(1, dxfInt(p.value, 1));
            break;
        case 44:
            e.columnSpacing = dxfReal(p.value);
            break;
        case 45:
            e.rowSpacing = dxfReal(p.value);
            break;
        default:
            break;
        }
    }
    // An insert of no block is no insert: the attributes after it stay with the one before.
    if (name.empty())
        return;
    // A zero scale would flatten the block to nothing. With 2 and 0 stored, both scales become 2.
    // This has to come before the mirroring below, or the y scale would take over the negated x
    // scale.
    if (e.scaleX == 0)
        e.scaleX = 1;
    if (e.scaleY == 0)
        e.scaleY = e.scaleX;
    e.rotation = angle * DegToRad;
    e.points = { ip };
    // Mirroring after a rotation equals the opposite rotation after mirroring, so both the angle
    // and the x scale change sign: 30 degrees at scale 2 becomes -30 degrees at scale -2.
    if (at.mirrored) {
        e.points[0].x = -e.points[0].x;
        e.rotation = -e.rotation;
        e.scaleX = -e.scaleX;
    }
    QString blockName = text(name);
    // The insert is remembered for the attributes that follow it, and its block name is queued,
    // because the block may be defined later; finish() turns the name into an index.
    if (append(std::move(e), at.paper)) {
        lastInsertBlock_ = targetBlock(at.paper);
        lastInsert_ = int(doc_.blocks[lastInsertBlock_].entities.size()) - 1;
        refs_.push_back({ lastInsertBlock_, lastInsert_, std::move(blockName) });
    }
}

void Builder::readCorners(CadEntityKind kind)
{
    CadEntity e;
    e.kind = kind;
    const Placement at = commonFromPairs(e, pairs_);
    // The corners of a 3D face are world coordinates, so they stay unmirrored even under a
    // negative extrusion.
    const bool m = kind != CadEntityKind::Face3D && at.mirrored;
    e.points.resize(4);
    for (const Pair& p : pairs_) {
        // The last digit of the code is the corner: 12 and 22 hold x and y of the third one, at
        // index 2.
        if (p.code >= 10 && p.code <= 13)
            e.points[size_t(p.code - 10)].x = m ? -dxfReal(p.value) : dxfReal(p.value);
        else if (p.code >= 20 && p.code <= 23)
            e.points[size_t(p.code - 20)].y = dxfReal(p.value);
    }
    append(std::move(e), at.paper);
}

// Texts and attributes: the text as stored (its leading blanks count), hung on its insertion point
// or, when it has one, its alignment point. An attribute's alignment point is the origin when
// none is given.
void Builder::readText(CadEntityKind kind)
{
    const bool attribute = kind == CadEntityKind::Attrib;
    CadEntity e;
    e.kind = kind;
    const Placement at = commonFromPairs(e, pairs_);
    CadVertex ip;
    CadVertex ap;
    bool hasX = attribute;
    bool hasY = attribute;
    std::string_view stored;
    std::string_view tag;
    double angle = 0;
    e.height = 2.5;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 10:
            ip.x = dxfReal(p.value);
            break;
        case 20:
            ip.y = dxfReal(p.value);
            break;
        case 11:
            // NAN as the default makes an unreadable coordinate count as missing, so the text
            // falls back to its insertion point.
            ap.x = dxfReal(p.value, NAN);
            hasX = std::isfinite(ap.x);
            break;
        case 21:
            ap.y = dxfReal(p.value, NAN);
            hasY = std::isfinite(ap.y);
            break;
        case 40:
            e.height = dxfReal(p.value, 2.5);
            break;
        case 41:
            e.widthFactor = dxfReal(p.value, 1);
            break;
        case 50:
            angle = dxfReal(p.value);
            break;
        case 72:
            e.hAlign = std::clamp(dxfInt(p.value), 0, 5);
            break;
        case 73:
            // Texts keep their vertical alignment in group 73 and attributes in group 74; the
            // other code is ignored for each, as it does not mean alignment there.
            if (!attribute)
                e.vAlign = std::clamp(dxfInt(p.value), 0, 3);
            break;
        case 74:
            if (attribute)
                e.vAlign = std::clamp(dxfInt(p.value), 0, 3);
            break;
        case 1:
            stored = p.value;
            break;
        case 2:
            tag = dxfTrimmed(p.value);
            break;
        default:
            break;
        }
    }
    const bool aligned = hasX && hasY;
    // There are two points in every case, the second repeating the insertion point when no full
    // alignment point was given, so users of the entity can read both without checking.
    e.points = { ip, aligned ? ap : ip };
    if (!(e.widthFactor > 0))
        e.widthFactor = 1;
    e.rotation = angle * DegToRad;
    e.text = decodeDxfText(text(stored));
    if (!attribute) {
        append(std::move(e), at.paper);
        return;
    }
    e.tag = text(tag);
    int b = targetBlock(at.paper);
    // An attribute belongs to the insert read last and is stored in it, not in the block's list.
    // It is dropped when that insert lies in another block, such as model space against paper
    // space.
    if (b >= 0 && b == lastInsertBlock_ && lastInsert_ >= 0 && lastInsert_ < int(doc_.blocks[b].entities.size()))
        doc_.blocks[b].entities[lastInsert_].attributes.push_back(std::move(e));
}

void Builder::readLeader()
{
    CadEntity e;
    e.kind = CadEntityKind::Leader;
    const Placement at = commonFromPairs(e, pairs_);
    for (const Pair& p : pairs_) {
        if (p.code == 10)
            e.points.push_back({ dxfReal(p.value), 0, 0 });
        else if (p.code == 20 && !e.points.empty())
            e.points.back().y = dxfReal(p.value);
    }
    append(std::move(e), at.paper);
}

// Completes the document after the last pair. The order matters: the pending object is finished
// first, as it may still add an insert or a layout, then block names are resolved, layouts are
// built from the records, and the notes on what was left out come last.
void Builder::finish()
{
    finishRawObject();
    pairs_.clear();
    if (QString note = decoder_.note(); !note.isEmpty())
        doc_.loadNotes << note;
    // By now the blocks that will be defined are known. An insert whose name matches none keeps
    // the block value it was created with.
    for (const PendingRef& r : refs_) {
        auto it = blockIndex_.constFind(r.name.toLower());
        if (it != blockIndex_.constEnd() && r.block < int(doc_.blocks.size())
            && r.entity < int(doc_.blocks[r.block].entities.size()))
            doc_.blocks[r.block].entities[r.entity].block = it.value();
    }
    makeParts();
    // Layouts: from the layout objects when there are any, else model space and one sheet.
    std::sort(layoutRecords_.begin(), layoutRecords_.end(),
        [](const LayoutRecord& a, const LayoutRecord& b) { return a.tabOrder < b.tabOrder; });
    QHash<QString, int> recordToBlock;
    for (auto it = blockRecordOfBlock_.constBegin(); it != blockRecordOfBlock_.constEnd(); ++it)
        recordToBlock.insert(it.value(), blockIndex_.value(it.key(), -1));
    // The handle given in a block's own header comes first; the names from the block records only
    // fill in handles not listed yet. A name without a block maps to -1.
    for (auto it = blockRecordNames_.constBegin(); it != blockRecordNames_.constEnd(); ++it)
        if (!recordToBlock.contains(it.key()))
            recordToBlock.insert(it.key(), blockIndex_.value(it.value().toLower(), -1));
    bool paperTaken = false;
    for (const LayoutRecord& r : layoutRecords_) {
        CadLayout l;
        l.name = r.name;
        l.tabOrder = r.tabOrder;
        l.block = recordToBlock.value(r.blockRecord, -1);
        // The model layout is tied to model space whatever its record says. Of the others, one
        // whose record leads to no block may take the paper space block, but only while no earlier
        // layout has it; further ones keep -1.
        if (l.isModel())
            l.block = modelBlock_;
        else if (l.block < 0 && !paperTaken)
            l.block = paperBlock_;
        if (l.block == paperBlock_)
            paperTaken = true;
        // Names stay unique: of two layouts with the same name, the one first in tab order is
        // kept.
        if (doc_.layoutIndex(l.name) < 0)
            doc_.layouts.push_back(l);
    }
    if (doc_.modelLayout() < 0) {
        CadLayout model;
        model.name = QStringLiteral("Model");
        model.block = modelBlock_;
        doc_.layouts.insert(doc_.layouts.begin(), model);
    }
    // Paper space that no layout shows gets a sheet only when it holds something, so a drawing
    // made in model space alone does not gain an empty one.
    if (!paperTaken && !doc_.blocks[paperBlock_].entities.empty()) {
        CadLayout sheet;
        sheet.name = QStringLiteral("Layout1");
        sheet.block = paperBlock_;
        sheet.tabOrder = 1;
        doc_.layouts.push_back(sheet);
    }
    // Looked up only now, since putting the model layout in at the front shifts the positions of
    // the others.
    doc_.currentLayout = doc_.modelLayout();
    makeInfiniteLines();
    QStringList notDrawn;
    // Each kind is listed with its count in front, and the kinds not counted by name are summed up
    // in one last item.
    for (const auto& [name, count] : notDrawn_)
        notDrawn << QStringLiteral("%1 %2").arg(count).arg(name);
    if (notDrawnOthers_ > 0)
        notDrawn << QStringLiteral("%1 of other kinds").arg(notDrawnOthers_);
    if (!notDrawn.isEmpty())
        doc_.loadNotes << QStringLiteral("Not drawn: %1 (kinds of entity that cannot be read here).")
                              .arg(notDrawn.join(QStringLiteral(", ")));
}

} // namespace zorvex::cad::dxf_reading
