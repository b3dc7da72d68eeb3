// The DXF builder's pairs: each one routed as it comes, and the objects read from their own pairs
// (dimensions, tables, entities drawn from parts, kinds not drawn, dimension styles, viewports, layouts,
// mtexts and hatches).
#include "platform/cad/dxf_reader_internal.h"

#include "platform/cad/cad_geometry.h"
#include "platform/cad/dxf_compound_entities.h"
#include "platform/cad/dxf_pairs.h"
#include "platform/cad/dxf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zorvex::cad::dxf_reading {

namespace {

// By name, in the order of their names: looked up without building anything first.
constexpr std::pair<std::string_view, ObjectKind> Kinds[] = {
    { "3DFACE", ObjectKind::Face3D },
    { "3DSOLID", ObjectKind::Solid3D },
    { "ACAD_TABLE", ObjectKind::Table },
    { "ARC", ObjectKind::Arc },
    { "ARC_DIMENSION", ObjectKind::ArcDimension },
    { "ATTRIB", ObjectKind::Attrib },
    { "BLOCK", ObjectKind::Block },
    { "BLOCK_RECORD", ObjectKind::BlockRecord },
    { "BODY", ObjectKind::Body },
    { "CIRCLE", ObjectKind::Circle },
    { "DIMENSION", ObjectKind::Dimension },
    { "DIMSTYLE", ObjectKind::DimStyle },
    { "ELLIPSE", ObjectKind::Ellipse },
    { "ENDBLK", ObjectKind::EndBlock },
    { "HATCH", ObjectKind::Hatch },
    { "INSERT", ObjectKind::Insert },
    { "LAYER", ObjectKind::Layer },
    { "LAYOUT", ObjectKind::Layout },
    { "LEADER", ObjectKind::Leader },
    { "LINE", ObjectKind::Line },
    { "LTYPE", ObjectKind::LineType },
    { "LWPOLYLINE", ObjectKind::LwPolyline },
    { "MLINE", ObjectKind::MLine },
    { "MLINESTYLE", ObjectKind::MLineStyle },
    { "MTEXT", ObjectKind::MText },
    { "MULTILEADER", ObjectKind::MultiLeader },
    { "OLE2FRAME", ObjectKind::Ole2Frame },
    { "POINT", ObjectKind::Point },
    { "POLYLINE", ObjectKind::Polyline },
    { "RAY", ObjectKind::Ray },
    { "REGION", ObjectKind::Region },
    { "SECTION", ObjectKind::Section },
    { "SEQEND", ObjectKind::SeqEnd },
    { "SOLID", ObjectKind::Solid },
    { "SPLINE", ObjectKind::Spline },
    { "TEXT", ObjectKind::Text },
    { "TOLERANCE", ObjectKind::Tolerance },
    { "TRACE", ObjectKind::Trace },
    { "VERTEX", ObjectKind::Vertex },
    { "VIEWPORT", ObjectKind::Viewport },
    { "VPORT", ObjectKind::VPort },
    { "WIPEOUT", ObjectKind::Wipeout },
    { "WIPEOUTVARIABLES", ObjectKind::WipeoutVariables },
    { "XLINE", ObjectKind::XLine },
};

// kindOf finds names by binary search, which works only while the table is in byte order: digits
// before capitals, capitals before the underscore. An entry added in the wrong place stops the
// build here instead of making some names impossible to find.
static_assert(
    std::is_sorted(std::begin(Kinds), std::end(Kinds), [](const auto& a, const auto& b) { return a.first < b.first; }));

// The match is exact and case-sensitive. The search stops at the first entry not less than the
// name, so that entry still has to be compared: ARCX stops at ARC_DIMENSION, because X sorts
// before the underscore, and comes back as Other. A name past the last entry stops at the end,
// which must not be read.
ObjectKind kindOf(std::string_view name)
{
    const auto* end = std::end(Kinds);
    const auto* it = std::lower_bound(
        std::begin(Kinds), end, name, [](const auto& kind, std::string_view n) { return kind.first < n; });
    return it != end && it->first == name ? it->second : ObjectKind::Other;
}

} // namespace

// Routes one pair. Code 0 ends the object being read and starts another, code 9 does the same
// between header variables, and the remaining pairs are collected for the object that is open. An
// object is therefore read only when its successor arrives, with the section flags still as they
// were while its pairs came in.
void Builder::raw(int code, std::string_view value)
{
    if (sectionEnded_) {
        // The section's last object was read at the ENDSEC pair; now it is over.
        sectionEnded_ = false;
        inBlocks_ = inEntities_ = inHeader_ = inTables_ = inObjects_ = false;
    }
    if (code == 0) {
        // This has to come before kind_ and pairs_ change, since the readers work from both. The
        // kind is replaced right after it on either branch, so no object is read twice.
        finishRawObject();
        value = dxfTrimmed(value);
        // Kept because kind_ is about to be overwritten, and the check for the end of a polyline
        // needs the kind before and the kind after.
        const ObjectKind finished = kind_;
        pairs_.clear();
        if (dxfEqualsNoCase(value, "ENDSEC")) {
            sectionEnded_ = true;
            kind_ = ObjectKind::Other;
        } else {
            kind_ = kindOf(value);
            // Set for SECTION and cleared for other kinds, so that a code 2 belonging to an
            // ordinary object is never taken for the name of a section.
            sectionNameNext_ = kind_ == ObjectKind::Section;
            // Attribute definitions in a block stand for the attributes of its inserts; anywhere
            // else they and every kind without a reader here would show.
            if (kind_ == ObjectKind::Other && !value.empty() && (inEntities_ || (inBlocks_ && value != "ATTDEF")))
                countNotDrawn(latin(value));
        }
        // A polyline's vertices end where something else starts.
        if (finished == ObjectKind::Vertex && kind_ != ObjectKind::Vertex)
            openPolyline_ = -1;
        return;
    }
    if (sectionNameNext_ && code == 2) {
        sectionNameNext_ = false;
        std::string_view name = dxfTrimmed(value);
        // All five flags are assigned together, so at most one is true. A section with another
        // name leaves them all false, and unknown kinds inside it are not counted as not drawn.
        inHeader_ = name == "HEADER";
        inTables_ = name == "TABLES";
        inBlocks_ = name == "BLOCKS";
        inEntities_ = name == "ENTITIES";
        inObjects_ = name == "OBJECTS";
        return;
    }
    // The pair that names a variable also ends the variable before it. With 9/$LTSCALE, 40/2.5,
    // 9/$DIMSCALE, the second 9 has readHeaderVariable see the single pair 40/2.5 while
    // headerVariable_ still says $LTSCALE, so the name may change only after that call. The last
    // variable is ended by the code 0 pair that follows it.
    if (code == 9 && inHeader_) {
        // Header variables arrive as 9/name pairs, each an object of its own.
        finishRawObject();
        pairs_.clear();
        kind_ = ObjectKind::Header;
        // A view into the caller's text, not a copy, so that text must stay in place at least
        // until this variable is finished.
        headerVariable_ = dxfTrimmed(value);
        return;
    }
    if (inHeader_ && kind_ == ObjectKind::Header) {
        // Every string after these depends on them.
        if (code == 1 && headerVariable_ == "$ACADVER")
            decoder_.setVersion(dxfTrimmed(value));
        else if (code == 3 && headerVariable_ == "$DWGCODEPAGE")
            decoder_.setCodePage(dxfTrimmed(value));
    }
    // The stored values are views too. The text behind them has to outlive the object, and
    // whatever is needed after the reading must be copied, as readCompound does.
    if (keepsPairs())
        pairs_.push_back({ code, value });
}

// Hands the collected pairs to the reader for kind_. It neither clears the pairs nor resets the
// kind; raw does both after the call. SeqEnd, Section and Other fall through to the default:
// SEQEND has nothing to read, and its arrival alone closes an open polyline in raw.
void Builder::finishRawObject()
{
    switch (kind_) {
    case ObjectKind::Header:
        readHeaderVariable();
        break;
    case ObjectKind::Layer:
        readLayer();
        break;
    case ObjectKind::LineType:
        readLineType();
        break;
    case ObjectKind::Block:
        readBlock();
        break;
    case ObjectKind::EndBlock:
        // Reached when the pair after ENDBLK's own pairs arrives, so what follows no longer
        // belongs to the block.
        currentBlock_ = -1;
        break;
    case ObjectKind::Dimension:
        readDimension(CadEntityKind::Dimension);
        break;
    case ObjectKind::ArcDimension:
        readDimension(CadEntityKind::ArcDimension);
        break;
    case ObjectKind::Table:
        readTable();
        break;
    case ObjectKind::MLine:
        readCompound(CadEntityKind::MLine);
        break;
    case ObjectKind::MultiLeader:
        readCompound(CadEntityKind::MultiLeader);
        break;
    case ObjectKind::Wipeout:
        readCompound(CadEntityKind::Wipeout);
        break;
    case ObjectKind::XLine:
        readCompound(CadEntityKind::XLine);
        break;
    case ObjectKind::Ray:
        readCompound(CadEntityKind::Ray);
        break;
    case ObjectKind::Tolerance:
        readCompound(CadEntityKind::Tolerance);
        break;
    case ObjectKind::Region:
        readNotDrawn(CadEntityKind::Region);
        break;
    case ObjectKind::Solid3D:
        readNotDrawn(CadEntityKind::Solid3D);
        break;
    case ObjectKind::Body:
        readNotDrawn(CadEntityKind::Body);
        break;
    case ObjectKind::Ole2Frame:
        readNotDrawn(CadEntityKind::Ole2Frame);
        break;
    case ObjectKind::MLineStyle: {
        // Styles are stored under their handle, with a second map leading from the lower-case name
        // to that handle, because a multiline may refer to its style in either way. Handles are
        // put in upper case here and again at the lookup, so that 1a and 1A meet.
        DxfMLineStyle style = readMLineStyle(pairs_, partsContext());
        QString handle;
        for (const Pair& p : pairs_)
            if (p.code == 5)
                handle = latin(dxfTrimmed(p.value)).toUpper();
        // A style without a handle gets a key made from its name. The leading # cannot occur in a
        // hexadecimal handle, so the key never collides with a real one, and the style is still
        // found by name.
        if (handle.isEmpty())
            handle = QStringLiteral("#") + style.name;
        // The name entry is written first, since the next statement moves the style and its name
        // away. Writing both maps together is what lets makeParts follow a name to a style that
        // exists.
        mlineStyleNames_[style.name.toLower()] = handle;
        mlineStyles_[handle] = std::move(style);
        break;
    }
    case ObjectKind::WipeoutVariables:
        // Only the flag is remembered here. makeParts applies it to all wipeouts at the end, so it
        // also holds for those read before this object.
        for (const Pair& p : pairs_)
            if (p.code == 70)
                wipeoutFrames_ = dxfInt(p.value, 1) != 0;
        break;
    case ObjectKind::DimStyle:
        readDimStyle();
        break;
    case ObjectKind::Point:
        readPoint();
        break;
    case ObjectKind::Line:
        readLine();
        break;
    case ObjectKind::Arc:
        readArc();
        break;
    case ObjectKind::Circle:
        readCircle();
        break;
    case ObjectKind::Ellipse:
        readEllipse();
        break;
    case ObjectKind::LwPolyline:
        readLwPolyline();
        break;
    case ObjectKind::Polyline:
        readPolyline();
        break;
    case ObjectKind::Vertex:
        readVertex();
        break;
    case ObjectKind::Insert:
        readInsert();
        break;
    case ObjectKind::Attrib:
        readText(CadEntityKind::Attrib);
        break;
    case ObjectKind::Text:
        readText(CadEntityKind::Text);
        break;
    case ObjectKind::Trace:
        readCorners(CadEntityKind::Trace);
        break;
    case ObjectKind::Solid:
        readCorners(CadEntityKind::Solid);
        break;
    case ObjectKind::Face3D:
        readCorners(CadEntityKind::Face3D);
        break;
    case ObjectKind::Leader:
        readLeader();
        break;
    case ObjectKind::Spline:
        readSpline();
        break;
    case ObjectKind::MText:
        readMText();
        break;
    case ObjectKind::Hatch:
        readHatch();
        break;
    case ObjectKind::Viewport:
        readViewport();
        break;
    case ObjectKind::VPort:
        readVPort();
        break;
    case ObjectKind::BlockRecord: {
        QString handle;
        QString name;
        for (const Pair& p : pairs_) {
            if (p.code == 5)
                handle = latin(dxfTrimmed(p.value)).toUpper();
            else if (p.code == 2)
                name = text(dxfTrimmed(p.value));
        }
        // Keeps the first half of the way from a record's handle to a block: partsContext turns
        // the handle into this name and the name into an index. A record without a handle could
        // not be referred to, so it is left out.
        if (!handle.isEmpty())
            blockRecordNames_.insert(handle, name);
        break;
    }
    case ObjectKind::Layout:
        readLayout();
        break;
    default:
        break;
    }
}

// A dimension is drawn from the block that code 2 names. The entity itself only marks the place in
// the list and carries the common properties.
void Builder::readDimension(CadEntityKind kind)
{
    CadEntity e;
    e.kind = kind;
    commonFromPairs(e, pairs_);
    QString blockName;
    bool paper = false;
    for (const Pair& p : pairs_) {
        if (p.code == 2)
            blockName = text(dxfTrimmed(p.value));
        else if (p.code == 67)
            paper = dxfInt(p.value) == 1;
    }
    // The block's contents already lie where the dimension belongs in the drawing, so it is placed
    // at the origin and shifts nothing.
    e.points.push_back({ 0, 0, 0 });
    int b = targetBlock(paper);
    if (b < 0)
        return;
    doc_.blocks[b].entities.push_back(std::move(e));
    // The name is noted instead of looked up, because a dimension inside one block may name a
    // block that comes later in the file. The entity is remembered by block and position, which
    // stays right when the list grows and moves, as a pointer would not.
    refs_.push_back({ b, int(doc_.blocks[b].entities.size()) - 1, blockName });
}

// Places a table's block at its insertion point, turned to the table's horizontal direction. The
// three have flags freeze the first value of each group, so that repeated codes from the cells
// cannot overwrite the table's own.
void Builder::readTable()
{
    CadEntity e;
    e.kind = CadEntityKind::Table;
    commonFromPairs(e, pairs_);
    QString blockName;
    bool paper = false;
    CadVertex at;
    double dx = 1;
    double dy = 0;
    bool haveName = false;
    bool haveAt = false;
    bool haveDirection = false;
    for (const Pair& p : pairs_) {
        // Its block reference part comes first; later groups of the same codes are the cells'.
        if (p.code == 2 && !haveName) {
            blockName = text(dxfTrimmed(p.value));
            haveName = true;
        } else if (p.code == 10 && !haveAt) {
            at.x = dxfReal(p.value);
        } else if (p.code == 20 && !haveAt) {
            at.y = dxfReal(p.value);
            // The point counts as complete at its y, not at its x; setting the flag at code 10
            // would shut out the code 20 that belongs to it. The direction below works in the same
            // way.
            haveAt = true;
        } else if (p.code == 11 && !haveDirection) {
            dx = dxfReal(p.value, 1);
        } else if (p.code == 21 && !haveDirection) {
            dy = dxfReal(p.value);
            haveDirection = true;
        } else if (p.code == 67) {
            paper = dxfInt(p.value) == 1;
        }
    }
    e.points = { at };
    // The direction vector becomes an angle in radians: (0, 1) gives a quarter turn, and a table
    // without a direction keeps (1, 0), which gives 0.
    e.rotation = dx != 0 || dy != 0 ? std::atan2(dy, dx) : 0;
    int b = targetBlock(paper);
    if (b < 0)
        return;
    doc_.blocks[b].entities.push_back(std::move(e));
    refs_.push_back({ b, int(doc_.blocks[b].entities.size()) - 1, blockName });
}

// Puts the entity in its place at once, so that the drawing order is kept, and saves its pairs for
// makeParts or makeInfiniteLines, which give it a block later. Its position in the list is the
// only link between the two, so nothing may be inserted or removed before it until then.
void Builder::readCompound(CadEntityKind kind)
{
    CadEntity e;
    e.kind = kind;
    commonFromPairs(e, pairs_);
    bool paper = false;
    for (const Pair& p : pairs_)
        if (p.code == 67)
            paper = dxfInt(p.value) == 1;
    int b = targetBlock(paper);
    if (b < 0)
        return;
    doc_.blocks[b].entities.push_back(std::move(e));
    // The values are packed end to end into one buffer, measured first so that it never has to
    // grow under the views. With values of 4 and 2 bytes the buffer has 6, and the second view
    // starts at byte 4.
    size_t size = 0;
    for (const Pair& p : pairs_)
        size += p.value.size();
    Compound c { kind, b, int(doc_.blocks[b].entities.size()) - 1, std::make_unique<char[]>(size), {} };
    c.pairs.reserve(pairs_.size());
    char* to = c.bytes.get();
    for (const Pair& p : pairs_) {
        std::memcpy(to, p.value.data(), p.value.size());
        c.pairs.push_back({ p.code, std::string_view(to, p.value.size()) });
        to += p.value.size();
    }
    // Moving the record hands over the buffer without relocating its bytes, so the views in its
    // pairs remain valid, also when the vector of compounds grows. Keeping the bytes in a short
    // std::string would not give that guarantee.
    compounds_.push_back(std::move(c));
}

// The entity is stored with its common properties although nothing will be drawn for it. It is
// counted only once it has found a block, so an object that belongs nowhere does not show up in
// the count.
void Builder::readNotDrawn(CadEntityKind kind)
{
    CadEntity e;
    e.kind = kind;
    commonFromPairs(e, pairs_);
    bool paper = false;
    for (const Pair& p : pairs_)
        if (p.code == 67)
            paper = dxfInt(p.value) == 1;
    int b = targetBlock(paper);
    if (b < 0)
        return;
    doc_.blocks[b].entities.push_back(std::move(e));
    countNotDrawn(QLatin1String(entityKindName(kind)));
}

// At most 24 different names are listed, which also keeps the linear search short. A 25th name
// goes into the common count, while names already listed go on being counted on their own.
void Builder::countNotDrawn(const QString& name)
{
    auto known = std::find_if(notDrawn_.begin(), notDrawn_.end(), [&](const auto& n) { return n.first == name; });
    if (known != notDrawn_.end())
        ++known->second;
    else if (notDrawn_.size() < 24)
        notDrawn_.emplace_back(name, 1);
    else
        ++notDrawnOthers_;
}

// Starts from the struct's defaults, so a style that leaves a value out keeps the default for it.
// The name is stored in lower case because makeParts looks it up that way, and a second style of
// the same name replaces the first.
void Builder::readDimStyle()
{
    DimStyle style;
    QString name;
    for (const Pair& p : pairs_) {
        if (p.code == 2)
            name = text(dxfTrimmed(p.value)).toLower();
        else if (p.code == 140)
            style.textHeight = dxfReal(p.value, style.textHeight);
        else if (p.code == 40)
            style.scale = dxfReal(p.value, style.scale);
        else if (p.code == 147)
            style.gap = dxfReal(p.value, style.gap);
    }
    dimStyles_.insert(name, style);
}

int Builder::anonymousBlock()
{
    QString name;
    // Numbers go on from the last one used, and names the drawing already has are passed over:
    // with *U1 and *U2 in the file, the first block made here is *U3. The index is keyed by
    // lower-case names, hence the conversion before the test.
    do
        name = QStringLiteral("*U%1").arg(++anonymousBlocks_);
    while (blockIndex_.contains(name.toLower()));
    const int index = blockFor(name);
    doc_.blocks[size_t(index)].flags = 1;
    return index;
}

// Lends the part makers the builder's decoder and lookup tables without showing them the builder.
// The functions capture this and look things up when they are called, so a context must not
// outlive the builder and sees just what has been read by then.
DxfPartsContext Builder::partsContext()
{
    DxfPartsContext context;
    context.text = [this](std::string_view bytes) { return text(bytes); };
    context.mtext = [this](std::string_view bytes) { return mtextContent(decoder_.decodeBytes(bytes)); };
    context.lineType = [this](std::string_view name) {
        // The two reserved names are tested before the table, since they stand for a rule and not
        // for a line type. An empty name counts as by layer.
        if (dxfEqualsNoCase(name, "BYBLOCK"))
            return LineTypeByBlock;
        if (name.empty() || dxfEqualsNoCase(name, "BYLAYER"))
            return LineTypeByLayer;
        return doc_.lineTypeIndex(text(name));
    };
    context.blockOfRecord = [this](std::string_view handle) {
        const QString key = latin(handle).toUpper();
        auto name = blockRecordNames_.constFind(key);
        // An unknown handle and a name without a block both give -1. The lookup never creates a
        // block, unlike what a plain index operator on the table could do.
        return name == blockRecordNames_.constEnd() ? -1 : blockIndex_.value(name.value().toLower(), -1);
    };
    return context;
}

// Multilines, multileaders, tolerances and wipeouts: their parts go into a block of their own.
void Builder::makeParts()
{
    const DxfPartsContext context = partsContext();
    for (const Compound& c : compounds_) {
        std::vector<CadEntity> parts;
        switch (c.kind) {
        case CadEntityKind::MLine: {
            // A style found by handle wins over one found by name: code 2 is looked at only while
            // there is no style, and a later code 340 replaces what it found. If neither leads to
            // a style, the pointer stays null and mlineParts gets it like that. The map's nodes do
            // not move, so the pointer stays good.
            const DxfMLineStyle* style = nullptr;
            for (const Pair& p : c.pairs) {
                if (p.code == 340) {
                    auto it = mlineStyles_.find(latin(dxfTrimmed(p.value)).toUpper());
                    if (it != mlineStyles_.end())
                        style = &it->second;
                } else if (p.code == 2 && !style) {
                    auto it = mlineStyleNames_.find(text(dxfTrimmed(p.value)).toLower());
                    if (it != mlineStyleNames_.end())
                        style = &mlineStyles_[it->second];
                }
            }
            parts = mlineParts(c.pairs, style);
            break;
        }
        case CadEntityKind::MultiLeader:
            parts = multiLeaderParts(c.pairs, context);
            break;
        case CadEntityKind::Tolerance: {
            // A tolerance without a style, or with an unknown one, takes the header's values. Text
            // height and gap are both multiplied by the overall scale: the defaults 0.18 and 0.09
            // with a scale of 50 become 9 and 4.5. A scale of 0 or less counts as 1, as it would
            // otherwise shrink the frame to nothing or turn it over.
            DimStyle style = headerDimStyle_;
            for (const Pair& p : c.pairs)
                if (p.code == 3)
                    style = dimStyles_.value(text(dxfTrimmed(p.value)).toLower(), headerDimStyle_);
            const double scale = style.scale > 0 ? style.scale : 1;
            parts = toleranceParts(c.pairs, style.textHeight * scale, style.gap * scale, context);
            break;
        }
        case CadEntityKind::Wipeout:
            parts = wipeoutParts(c.pairs, wipeoutFrames_);
            break;
        default:
            continue; // construction lines wait for the extents
        }
        // The new block is made before any element of doc_.blocks is touched, and elements are
        // reached by index afterwards, because adding a block can move the whole vector and leave
        // references dangling.
        const int block = anonymousBlock();
        doc_.blocks[size_t(block)].entities = std::move(parts);
        doc_.blocks[size_t(c.block)].entities[size_t(c.entity)].block = block;
    }
}

// Construction lines and rays end at the extents of what the drawing holds besides them.
void Builder::makeInfiniteLines()
{
    std::unordered_map<int, CadBox> extentsOf;
    const int model = doc_.modelLayout();
    const int modelBlock = model >= 0 ? doc_.layouts[size_t(model)].block : modelBlock_;
    for (const Compound& c : compounds_) {
        if (c.kind != CadEntityKind::XLine && c.kind != CadEntityKind::Ray)
            continue;
        // Lines in a sheet end at the sheet's extents; lines in blocks at the model's.
        int space = c.block;
        bool isLayout = false;
        // A block that no layout shows is an ordinary block, whose own contents say little about
        // how long the line should be, so it uses the box of model space.
        for (const CadLayout& l : doc_.layouts)
            isLayout = isLayout || l.block == space;
        if (!isLayout)
            space = modelBlock;
        // The box of each space is worked out once and kept. This saves the repeated measuring,
        // and it also keeps the lines independent of each other: a line already cut cannot enlarge
        // the box for the next one in the same space.
        auto known = extentsOf.find(space);
        if (known == extentsOf.end()) {
            CadBox box = doc_.blockExtents(space);
            // Model space with nothing measurable in it falls back on the extents from the header.
            // A sheet has no such substitute and passes its invalid box on.
            if (!box.valid && space == modelBlock)
                box = doc_.headerExtents;
            known = extentsOf.emplace(space, box).first;
        }
        const int block = anonymousBlock();
        doc_.blocks[size_t(block)].entities = infiniteLineParts(c.pairs, c.kind == CadEntityKind::Ray, known->second);
        doc_.blocks[size_t(c.block)].entities[size_t(c.entity)].block = block;
    }
}

void Builder::readViewport()
{
    CadEntity e;
    e.kind = CadEntityKind::Viewport;
    commonFromPairs(e, pairs_);
    CadVertex centre;
    CadVertex view;
    bool paper = false;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 10:
            centre.x = dxfReal(p.value);
            break;
        case 20:
            centre.y = dxfReal(p.value);
            break;
        case 12:
            view.x = dxfReal(p.value);
            break;
        case 22:
            view.y = dxfReal(p.value);
            break;
        case 40:
            e.width = dxfReal(p.value);
            break;
        case 41:
            e.height = dxfReal(p.value);
            break;
        case 45:
            e.viewHeight = dxfReal(p.value);
            break;
        case 68:
            e.viewportOn = dxfInt(p.value, 1) != 0;
            break;
        case 69:
            e.viewportId = dxfInt(p.value);
            break;
        case 67:
            paper = dxfInt(p.value) == 1;
            break;
        default:
            break;
        }
    }
    // The order matters to whoever reads the entity: first the centre on the sheet, then the
    // centre of what is seen through it.
    e.points = { centre, view };
    append(std::move(e), paper);
}

void Builder::readVPort()
{
    if (doc_.activeView.valid)
        return; // tiled views: the first "*ACTIVE" entry is the current one
    // The name may stand anywhere among the pairs, so the view is collected in full and stored
    // only if the entry proves to be the active one. Marking it valid is what makes later entries
    // return at once.
    bool active = false;
    CadActiveView v;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 2:
            active = dxfEqualsNoCase(dxfTrimmed(p.value), "*ACTIVE");
            break;
        case 12:
            v.centerX = dxfReal(p.value);
            break;
        case 22:
            v.centerY = dxfReal(p.value);
            break;
        case 40:
            v.height = dxfReal(p.value);
            break;
        case 41:
            v.aspect = dxfReal(p.value, 1);
            break;
        default:
            break;
        }
    }
    if (active) {
        v.valid = true;
        doc_.activeView = v;
    }
}

void Builder::readLayout()
{
    LayoutRecord r { QString(), 0, QString() };
    bool layoutPart = false;
    for (const Pair& p : pairs_) {
        // A layout object consists of several parts that reuse each other's codes, and a code 100
        // marker opens each. Codes 1, 71 and 330 count only inside the AcDbLayout part; a 330
        // before it, such as the owner's handle, must not be taken for the block record.
        if (p.code == 100)
            layoutPart = dxfTrimmed(p.value) == "AcDbLayout";
        else if (p.code == 1 && layoutPart)
            r.name = text(dxfTrimmed(p.value));
        else if (p.code == 71 && layoutPart)
            r.tabOrder = dxfInt(p.value);
        else if (p.code == 330 && layoutPart)
            r.blockRecord = latin(dxfTrimmed(p.value)).toUpper();
    }
    // A layout without a name is dropped. The others are only noted here, with the record's handle
    // in upper case like the keys of blockRecordNames_.
    if (!r.name.isEmpty())
        layoutRecords_.push_back(r);
}

// Read from the pairs, so that the spline is whole when its last pair is read, whatever comes next.
void Builder::readSpline()
{
    CadEntity e;
    e.kind = CadEntityKind::Spline;
    commonFromPairs(e, pairs_);
    bool paper = false;
    int degree = 3;
    std::vector<CadVertex> control;
    std::vector<CadVertex> fit;
    std::vector<double> knots;
    std::vector<double> weights;
    QPointF startTangent;
    QPointF endTangent;
    for (const Pair& p : pairs_) {
        switch (p.code) {
        case 67:
            paper = dxfInt(p.value) == 1;
            break;
        case 70:
            e.closed = (dxfInt(p.value) & 1) != 0;
            break;
        case 71:
            degree = dxfInt(p.value, 3);
            break;
        case 40:
            knots.push_back(dxfReal(p.value));
            break;
        case 41:
            weights.push_back(dxfReal(p.value, 1));
            break;
        case 10:
            control.push_back({ dxfReal(p.value), 0, 0 });
            break;
        // A y belongs to the point opened by the last x. A y that arrives before any x has no
        // point to go to and is ignored, and the same holds for the fit points.
        case 20:
            if (!control.empty())
                control.back().y = dxfReal(p.value);
            break;
        case 11:
            fit.push_back({ dxfReal(p.value), 0, 0 });
            break;
        case 21:
            if (!fit.empty())
                fit.back().y = dxfReal(p.value);
            break;
        case 12:
            startTangent.setX(dxfReal(p.value));
            break;
        case 22:
            startTangent.setY(dxfReal(p.value));
            break;
        case 13:
            endTangent.setX(dxfReal(p.value));
            break;
        case 23:
            endTangent.setY(dxfReal(p.value));
            break;
        default:
            break;
        }
    }
    // Control points define the curve exactly, so they are used whenever there are any; fit points
    // are interpolated only without them. Weights that are all 1 do not change the curve and are
    // dropped, which leaves the evaluation without weights.
    if (!control.empty()) {
        if (std::all_of(weights.begin(), weights.end(), [](double w) { return w == 1.0; }))
            weights.clear();
        e.points = evaluateSpline(degree, knots, control, weights);
    } else {
        e.points = interpolateSpline(fit, startTangent, endTangent);
    }
    // Fit points are kept in preference to control points, even when the curve was evaluated from
    // the latter. This has to follow the evaluation, because the chosen list is moved away here.
    e.controlPoints = fit.empty() ? std::move(control) : std::move(fit);
    append(std::move(e), paper);
}

// From AutoCAD 2018 on an "Embedded Object" part follows the entity's own groups (after code 101)
// and repeats their codes with other meanings.
void Builder::readMText()
{
    CadEntity e;
    e.kind = CadEntityKind::MText;
    const auto embedded = std::find_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.code == 101; });
    // Only the groups before the embedded part are copied. Without a code 101 the search gives the
    // end, and the copy holds all pairs.
    const std::vector<Pair> own(pairs_.begin(), embedded);
    commonFromPairs(e, own);
    CadVertex at;
    QPointF direction;
    double angle = 0;
    bool paper = false;
    std::string bytes;
    std::string_view last;
    // These are the values for a text that gives no height or attachment of its own. They are set
    // before the loop so that the pairs can override them.
    e.height = 2.5;
    e.vAlign = 1;
    for (const Pair& p : own) {
        switch (p.code) {
        case 10:
            at.x = dxfReal(p.value);
            break;
        case 20:
            at.y = dxfReal(p.value);
            break;
        case 11:
            direction.setX(dxfReal(p.value));
            break;
        case 21:
            direction.setY(dxfReal(p.value));
            break;
        case 40:
            e.height = dxfReal(p.value, e.height);
            break;
        case 41:
            e.width = dxfReal(p.value);
            break;
        case 44:
            e.lineSpacing = std::clamp(dxfReal(p.value, 1), 0.25, 4.0);
            break;
        case 50:
            angle = dxfReal(p.value) * DegToRad;
            break;
        case 71:
            e.vAlign = std::clamp(dxfInt(p.value, 1), 1, 9);
            break;
        case 67:
            paper = dxfInt(p.value) == 1;
            break;
        case 3:
            bytes.append(p.value); // the leading chunks of a long text
            break;
        case 1:
            last = p.value;
            break;
        default:
            break;
        }
    }
    // The chunks are joined as raw bytes and decoded once below, because a character of several
    // bytes or an escape may be split between two of them. The code 1 value is held back until
    // here, so it ends the text wherever it stood among the pairs.
    bytes.append(last);
    e.points = { at };
    // Written as a negated comparison so that NaN is caught along with zero and negative widths;
    // all of them become 0.
    if (!(e.width > 0) || !std::isfinite(e.width))
        e.width = 0;
    // Clamping does not remove NaN, since each comparison with it is false and the value passes
    // through, so it needs this check of its own.
    if (!std::isfinite(e.lineSpacing))
        e.lineSpacing = 1;
    // The direction wins over the angle when both are given.
    e.rotation = !direction.isNull() ? std::atan2(direction.y(), direction.x()) : (std::isfinite(angle) ? angle : 0);
    e.text = mtextContent(decoder_.decodeBytes(bytes));
    append(std::move(e), paper);
}

// A hatch boundary edge list or polyline, closed into vertices with bulges.
void Builder::readHatch()
{
    CadEntity e;
    e.kind = CadEntityKind::Hatch;
    commonFromPairs(e, pairs_);
    bool paper = false;
    bool fromBelow = false;
    double patternAngle = 0;
    double patternScale = 1;
    // One cursor runs through the header, the boundary and the pattern, because the meaning of a
    // code depends on the part it stands in. It moves forward from part to part, and every read is
    // checked against n, so a count larger than the data ends the loops early.
    size_t i = 0;
    const size_t n = pairs_.size();
    auto real = [&](size_t k) { return k < n ? dxfReal(pairs_[k].value) : 0.0; };
    // Header part up to the boundary count.
    int paths = 0;
    for (; i < n; ++i) {
        const Pair& p = pairs_[i];
        if (p.code == 2)
            e.patternName = text(dxfTrimmed(p.value));
        else if (p.code == 70)
            e.solidFill = dxfInt(p.value) == 1;
        else if (p.code == 67)
            paper = dxfInt(p.value) == 1;
        else if (p.code == 230 && dxfReal(p.value) < 0)
            fromBelow = true;
        else if (p.code == 91) {
            // The header ends at the path count: past it, codes such as 72 or 10 describe
            // boundaries. A hatch that never gives the count uses up its pairs here, has no loops
            // and is not added.
            paths = std::max(0, dxfInt(p.value));
            ++i;
            break;
        }
    }
    const double tolerance = 1e-3;
    for (int path = 0; path < paths && i < n; ++path) {
        // Find this path's type.
        while (i < n && pairs_[i].code != 92)
            ++i;
        if (i >= n)
            break;
        int type = dxfInt(pairs_[i].value);
        ++i;
        std::vector<CadVertex> loop;
        // This bit marks a boundary given as a polyline; otherwise it is a list of edges. The two
        // need separate branches because code 72 says whether there are bulges in the one and
        // names the type of an edge in the other.
        if (type & 2) {
            bool hasBulge = false;
            int count = 0;
            for (; i < n && pairs_[i].code != 10; ++i) {
                if (pairs_[i].code == 72)
                    hasBulge = dxfInt(pairs_[i].value) != 0;
                else if (pairs_[i].code == 93)
                    count = std::max(0, dxfInt(pairs_[i].value));
            }
            // Each vertex is x, then y, then a bulge if the path has them. The cursor steps past a
            // value only when its code is the expected one, so a missing value leaves the next
            // vertex aligned, and any other code ends the list even if the count promised more.
            for (int v = 0; v < count && i < n; ++v) {
                CadVertex vx;
                if (pairs_[i].code != 10)
                    break;
                vx.x = real(i++);
                if (i < n && pairs_[i].code == 20)
                    vx.y = real(i++);
                if (hasBulge && i < n && pairs_[i].code == 42)
                    vx.bulge = real(i++);
                loop.push_back(vx);
            }
            // Arcs between the vertices become short straight pieces within the tolerance,
            // including the piece from the last vertex back to the first. From here on both kinds
            // of path are plain point lists.
            std::vector<QPointF> pts = flattenPolyline(loop, true, tolerance);
            loop.clear();
            for (const QPointF& q : pts)
                loop.push_back({ q.x(), q.y(), 0 });
        } else {
            int edges = 0;
            if (i < n && pairs_[i].code == 93)
                edges = std::max(0, dxfInt(pairs_[i++].value));
            std::vector<QPointF> pts;
            for (int ed = 0; ed < edges && i < n; ++ed) {
                while (i < n && pairs_[i].code != 72)
                    ++i;
                if (i >= n)
                    break;
                int edgeType = dxfInt(pairs_[i++].value);
                // Collect this edge's values up to the next edge or path part.
                std::unordered_map<int, double> v;
                std::vector<CadVertex> control;
                std::vector<double> knots;
                std::vector<double> weights;
                int degree = 3;
                for (; i < n; ++i) {
                    int c = pairs_[i].code;
                    if (c == 72 || c == 92 || c == 97 || c == 75)
                        break;
                    if (edgeType == 4) {
                        if (c == 94)
                            degree = dxfInt(pairs_[i].value, 3);
                        else if (c == 40 && knots.size() < 100000)
                            knots.push_back(real(i));
                        else if (c == 10 && control.size() < 100000)
                            control.push_back({ real(i), 0, 0 });
                        else if (c == 20 && !control.empty())
                            control.back().y = real(i);
                        else if (c == 42 && weights.size() < 100000)
                            weights.push_back(real(i));
                        continue;
                    }
                    v[c] = real(i);
                }
                switch (edgeType) {
                case 1:
                    // The start of an edge normally equals the end of the edge before, so it
                    // replaces that point instead of following it. Edges (0,0) to (4,0) and (4,0)
                    // to (4,3) thus give three points, not four. If the two differ, the new start
                    // wins.
                    if (pts.empty())
                        pts.emplace_back(v[10], v[20]);
                    else
                        pts.back() = QPointF(v[10], v[20]);
                    pts.emplace_back(v[11], v[21]);
                    break;
                case 2: {
                    double a0 = v[50] * DegToRad;
                    double a1 = v[51] * DegToRad;
                    std::vector<QPointF> arc;
                    if (v[73] != 0)
                        appendArc(arc, v[10], v[20], v[40], a0, a1, tolerance);
                    else {
                        // Clockwise: the angles count clockwise from the x axis.
                        appendArc(arc, v[10], v[20], v[40], -a1, -a0, tolerance);
                        std::reverse(arc.begin(), arc.end());
                        for (QPointF& q : arc)
                            q.setY(2 * v[20] - q.y());
                    }
                    pts.insert(pts.end(), arc.begin(), arc.end());
                    break;
                }
                case 3: {
                    double a0 = v[50] * DegToRad;
                    double a1 = v[51] * DegToRad;
                    std::vector<QPointF> arc;
                    if (v[73] != 0)
                        appendEllipse(arc, v[10], v[20], v[11], v[21], v[40], a0, a1, tolerance);
                    else {
                        appendEllipse(arc, v[10], v[20], v[11], -v[21], v[40], -a1, -a0, tolerance);
                        std::reverse(arc.begin(), arc.end());
                        for (QPointF& q : arc)
                            q.setY(2 * v[20] - q.y());
                    }
                    pts.insert(pts.end(), arc.begin(), arc.end());
                    break;
                }
                case 4: {
                    std::vector<CadVertex> curve = evaluateSpline(degree, knots, control, weights);
                    for (const CadVertex& c : curve)
                        pts.emplace_back(c.x, c.y);
                    break;
                }
                default:
                    break;
                }
            }
            for (const QPointF& q : pts)
                loop.push_back({ q.x(), q.y(), 0 });
        }
        // A loop of fewer than two points encloses nothing and is left out, for instance when all
        // its edges were of unknown types.
        if (loop.size() >= 2)
            e.loops.push_back(std::move(loop));
    }
    // Pattern part.
    for (; i < n; ++i) {
        const Pair& p = pairs_[i];
        if (p.code == 52)
            patternAngle = dxfReal(p.value);
        else if (p.code == 41)
            patternScale = dxfReal(p.value, 1);
        else if (p.code == 78) {
            // The count is followed by one group per pattern line, each opened by its angle in
            // code 53. The angle is converted to radians, and the rest of the group is taken until
            // the next 53 or a code that belongs to what comes after the pattern.
            int lines = std::max(0, dxfInt(p.value));
            ++i;
            for (int l = 0; l < lines && i < n; ++l) {
                if (pairs_[i].code != 53)
                    break;
                CadPatternLine line;
                line.angle = real(i++) * DegToRad;
                for (; i < n; ++i) {
                    int c = pairs_[i].code;
                    if (c == 53 || c == 47 || c == 98 || c == 1001 || c == 450)
                        break;
                    double val = real(i);
                    if (c == 43)
                        line.baseX = val;
                    else if (c == 44)
                        line.baseY = val;
                    else if (c == 45)
                        line.offsetX = val;
                    else if (c == 46)
                        line.offsetY = val;
                    else if (c == 49 && line.dashes.size() < 64)
                        line.dashes.push_back(val);
                }
                e.patternLines.push_back(std::move(line));
            }
            // The cursor already stands on the first pair after the pattern lines, and the
            // surrounding loop will advance it once more. Stepping back keeps that pair from being
            // skipped, and with a count of 0 it merely returns to the count itself.
            --i;
        }
    }
    (void)patternAngle;
    (void)patternScale;
    if (fromBelow) {
        // Boundaries of a hatch seen from below are in mirrored coordinates.
        for (auto& loop : e.loops)
            for (CadVertex& v : loop)
                v.x = -v.x;
        for (CadPatternLine& l : e.patternLines) {
            // Mirroring in x turns an angle a into half a turn minus a and negates the x parts,
            // while y stays: 30 degrees become 150, and a base of (2, 1) becomes (-2, 1). The
            // boundary points need only their x negated, as their arcs were flattened before.
            l.angle = M_PI - l.angle;
            l.baseX = -l.baseX;
            l.offsetX = -l.offsetX;
        }
    }
    if (!e.loops.empty())
        append(std::move(e), paper);
}

} // namespace zorvex::cad::dxf_reading
