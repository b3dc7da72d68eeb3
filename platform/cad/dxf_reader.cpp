#include "platform/cad/dxf_reader.h"

#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/dxf_compound_entities.h"
#include "platform/cad/dxf_pairs.h"
#include "platform/cad/dxf_text_decoder.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zorvex::cad {

namespace {

constexpr char BinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
constexpr double DegToRad = M_PI / 180.0;

// Handles, versions and other values that are ASCII by definition.
QString latin(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// An entity's own scale of its line type: positive and finite, else 1.
double lineTypeScaleOf(std::string_view s)
{
    const double v = dxfReal(dxfTrimmed(s), 1);
    return v > 0 && v < 1e9 ? v : 1;
}

// ---------------------------------------------------------------------------------------------
// Pairs of the current object, kept for the parts libdxflib does not give (its code/value
// callback is never called by the library's group processing, so pairs are taken here, before
// they are handed to it).
using Pair = DxfPair;

enum class ObjectKind {
    Other,
    Section,
    // handed to libdxflib
    Header,
    Layer,
    LineType,
    Block,
    EndBlock,
    Point,
    Line,
    Arc,
    Circle,
    Ellipse,
    LwPolyline,
    Polyline,
    Vertex,
    SeqEnd,
    Spline,
    Insert,
    Attrib,
    Trace,
    Solid,
    Face3D,
    Text,
    Leader,
    // read from the pairs
    MText,
    Dimension,
    Hatch,
    Viewport,
    VPort,
    BlockRecord,
    Layout,
    // drawn from parts in anonymous blocks
    ArcDimension,
    Table,
    MLine,
    MultiLeader,
    Wipeout,
    XLine,
    Ray,
    Tolerance,
    // counted, not drawn
    Region,
    Solid3D,
    Body,
    Ole2Frame,
    // what they need
    MLineStyle,
    WipeoutVariables,
    DimStyle,
};

ObjectKind kindOf(std::string_view name, bool header)
{
    if (header && !name.empty() && name.front() == '$')
        return ObjectKind::Header;
    static const std::unordered_map<std::string_view, ObjectKind> kinds = {
        { "SECTION", ObjectKind::Section },
        { "LAYER", ObjectKind::Layer },
        { "LTYPE", ObjectKind::LineType },
        { "BLOCK", ObjectKind::Block },
        { "ENDBLK", ObjectKind::EndBlock },
        { "POINT", ObjectKind::Point },
        { "LINE", ObjectKind::Line },
        { "ARC", ObjectKind::Arc },
        { "CIRCLE", ObjectKind::Circle },
        { "ELLIPSE", ObjectKind::Ellipse },
        { "LWPOLYLINE", ObjectKind::LwPolyline },
        { "POLYLINE", ObjectKind::Polyline },
        { "VERTEX", ObjectKind::Vertex },
        { "SEQEND", ObjectKind::SeqEnd },
        { "SPLINE", ObjectKind::Spline },
        { "INSERT", ObjectKind::Insert },
        { "ATTRIB", ObjectKind::Attrib },
        { "TRACE", ObjectKind::Trace },
        { "SOLID", ObjectKind::Solid },
        { "3DFACE", ObjectKind::Face3D },
        { "TEXT", ObjectKind::Text },
        { "MTEXT", ObjectKind::MText },
        { "LEADER", ObjectKind::Leader },
        { "DIMENSION", ObjectKind::Dimension },
        { "HATCH", ObjectKind::Hatch },
        { "VIEWPORT", ObjectKind::Viewport },
        { "VPORT", ObjectKind::VPort },
        { "BLOCK_RECORD", ObjectKind::BlockRecord },
        { "LAYOUT", ObjectKind::Layout },
        { "ARC_DIMENSION", ObjectKind::ArcDimension },
        { "ACAD_TABLE", ObjectKind::Table },
        { "MLINE", ObjectKind::MLine },
        { "MULTILEADER", ObjectKind::MultiLeader },
        { "WIPEOUT", ObjectKind::Wipeout },
        { "XLINE", ObjectKind::XLine },
        { "RAY", ObjectKind::Ray },
        { "TOLERANCE", ObjectKind::Tolerance },
        { "REGION", ObjectKind::Region },
        { "3DSOLID", ObjectKind::Solid3D },
        { "BODY", ObjectKind::Body },
        { "OLE2FRAME", ObjectKind::Ole2Frame },
        { "MLINESTYLE", ObjectKind::MLineStyle },
        { "WIPEOUTVARIABLES", ObjectKind::WipeoutVariables },
        { "DIMSTYLE", ObjectKind::DimStyle },
    };
    auto it = kinds.find(name);
    return it == kinds.end() ? ObjectKind::Other : it->second;
}

bool handedToLibrary(ObjectKind k)
{
    return k >= ObjectKind::Header && k <= ObjectKind::Leader;
}

// ---------------------------------------------------------------------------------------------

class Builder : public DL_CreationAdapter {
public:
    explicit Builder(CadDocument& doc)
        : doc_(doc)
    {
        doc_.ensureLayer(QStringLiteral("0"));
        modelBlock_ = blockFor(QStringLiteral("*Model_Space"));
        paperBlock_ = blockFor(QStringLiteral("*Paper_Space"));
    }

    // Called for every pair before libdxflib sees it; true when libdxflib should see it too.
    bool raw(int code, std::string_view value, size_t remainingBytes);
    void finish();

    // libdxflib's structures
    void setVariableVector(const std::string& key, double v1, double v2, double, int) override;
    void setVariableString(const std::string& key, const std::string& value, int) override;
    void setVariableInt(const std::string& key, int value, int) override;
    void setVariableDouble(const std::string& key, double value, int) override;
    void addLayer(const DL_LayerData& d) override;
    void addLinetype(const DL_LinetypeData& d) override;
    void addLinetypeDash(double length) override;
    void addBlock(const DL_BlockData& d) override;
    void endBlock() override;
    void addPoint(const DL_PointData& d) override;
    void addLine(const DL_LineData& d) override;
    void addArc(const DL_ArcData& d) override;
    void addCircle(const DL_CircleData& d) override;
    void addEllipse(const DL_EllipseData& d) override;
    void addPolyline(const DL_PolylineData& d) override;
    void addVertex(const DL_VertexData& d) override;
    void endEntity() override { openPolyline_ = -1; }
    void addSpline(const DL_SplineData& d) override;
    void addControlPoint(const DL_ControlPointData& d) override;
    void addFitPoint(const DL_FitPointData& d) override;
    void addKnot(const DL_KnotData& d) override;
    void addInsert(const DL_InsertData& d) override;
    void addTrace(const DL_TraceData& d) override { addCorners(CadEntityKind::Trace, d.x, d.y); }
    void addSolid(const DL_SolidData& d) override { addCorners(CadEntityKind::Solid, d.x, d.y); }
    void add3dFace(const DL_3dFaceData& d) override { addCorners(CadEntityKind::Face3D, d.x, d.y); }
    void addText(const DL_TextData& d) override;
    void addAttribute(const DL_AttributeData& d) override;
    void addLeader(const DL_LeaderData& d) override;
    void addLeaderVertex(const DL_LeaderVertexData& d) override;

private:
    // A name or value as the drawing's code page and escapes say.
    QString text(std::string_view bytes) const { return decoder_.decode(bytes); }
    int blockFor(const QString& name);
    int layerFor(const std::string& name);
    // Where the entity that libdxflib just finished belongs; -1 when nowhere.
    int targetBlock(bool paperSpace) const;
    CadEntity* append(CadEntity&& e, bool paperSpace);
    CadEntity fromAttributes(CadEntityKind kind);
    void commonFromPairs(CadEntity& e, const std::vector<Pair>& pairs) const;
    // Seen from below (extrusion z < 0), object coordinates run mirrored in x.
    bool mirrored() const { return extrusion->getDirection()[2] < 0; }
    void addCorners(CadEntityKind kind, const double* x, const double* y);
    void finishSpline();
    void finishRawObject();
    void readDimension(CadEntityKind kind);
    void readTable();
    // An entity drawn from parts made once the whole file is read (styles come last).
    void readCompound(CadEntityKind kind);
    void readNotDrawn(CadEntityKind kind);
    void readDimStyle();
    int anonymousBlock();
    DxfPartsContext partsContext();
    void makeParts();
    void makeInfiniteLines();
    void readMText();
    void readHatch();
    void readViewport();
    void readVPort();
    void readLayout();

    CadDocument& doc_;
    mutable DxfTextDecoder decoder_;
    std::string_view headerVariable_;
    QHash<QString, int> blockIndex_;
    std::unordered_map<std::string, int> layerIndex_;
    int modelBlock_ = -1;
    int paperBlock_ = -1;
    int currentBlock_ = -1; // inside BLOCK … ENDBLK
    bool inBlocks_ = false;
    bool inEntities_ = false;
    bool inHeader_ = false;
    bool inTables_ = false;
    bool inObjects_ = false;
    bool sectionNameNext_ = false;
    bool sectionEnded_ = false;

    ObjectKind kind_ = ObjectKind::Other;
    std::vector<Pair> pairs_;
    // What the finished object's pairs said that libdxflib does not pass on.
    bool prevPaper_ = false;
    int prevVertexFlags_ = 0;
    std::int32_t prevTrueColor_ = -1;
    double prevLineTypeScale_ = 1;
    QString prevXRefPath_;
    QString prevBlockRecord_;
    // The texts of the finished object as stored: libdxflib strips their leading blanks and cuts
    // long ones, and decoding needs the bytes.
    std::string_view prevText_;
    std::string_view prevTag_;

    // Counts libdxflib allocates by; kept within what the rest of the file can hold.
    bool lwSeenVertex_ = false;

    int openPolyline_ = -1; // entity index in openPolylineBlock_
    int openPolylineBlock_ = -1;
    bool openPolylineMesh_ = false;
    bool openPolylineMirrored_ = false;
    int lastInsert_ = -1;
    int lastInsertBlock_ = -1;
    int lastSpline_ = -1;
    int lastSplineBlock_ = -1;
    int splineDegree_ = 3;
    std::vector<double> knots_;
    std::vector<double> weights_;
    int lastLeader_ = -1;
    int lastLeaderBlock_ = -1;
    std::vector<double> pendingDashes_;

    struct PendingRef {
        int block;
        int entity;
        QString name;
    };
    std::vector<PendingRef> refs_;
    struct Compound {
        CadEntityKind kind;
        int block;
        int entity;
        std::vector<Pair> pairs;
    };
    std::vector<Compound> compounds_;
    // Entities of kinds that are not drawn, by name in the order met; past a few dozen names the
    // rest are counted together.
    std::vector<std::pair<QString, int>> notDrawn_;
    int notDrawnOthers_ = 0;
    void countNotDrawn(const QString& name);
    int anonymousBlocks_ = 0;
    std::map<QString, DxfMLineStyle> mlineStyles_; // by handle
    std::map<QString, QString> mlineStyleNames_; // lower-case name to handle
    bool wipeoutFrames_ = true;
    struct DimStyle {
        double textHeight = 0.18;
        double scale = 1;
        double gap = 0.09;
    };
    DimStyle headerDimStyle_;
    QHash<QString, DimStyle> dimStyles_;
    struct LayoutRecord {
        QString name;
        int tabOrder;
        QString blockRecord;
    };
    std::vector<LayoutRecord> layoutRecords_;
    QHash<QString, QString> blockRecordNames_; // handle → block name
    QHash<QString, QString> blockRecordOfBlock_; // block name (lower) → record handle
};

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

int Builder::layerFor(const std::string& name)
{
    auto it = layerIndex_.find(name);
    if (it != layerIndex_.end())
        return it->second;
    // libdxflib keeps the blanks around a name that the pairs it does not see lose.
    int index = doc_.ensureLayer(text(dxfTrimmed(name)));
    layerIndex_.emplace(name, index);
    return index;
}

int Builder::targetBlock(bool paperSpace) const
{
    if (inBlocks_)
        return currentBlock_;
    if (inEntities_)
        return paperSpace ? paperBlock_ : modelBlock_;
    return -1;
}

CadEntity* Builder::append(CadEntity&& e, bool paperSpace)
{
    int b = targetBlock(paperSpace);
    if (b < 0)
        return nullptr;
    auto& list = doc_.blocks[b].entities;
    list.push_back(std::move(e));
    return &list.back();
}

CadEntity Builder::fromAttributes(CadEntityKind kind)
{
    CadEntity e;
    e.kind = kind;
    e.layer = layerFor(attributes.getLayer());
    int color = attributes.getColor();
    e.color = (color >= 0 && color <= 256) ? color : ColorByLayer;
    int c24 = attributes.getColor24();
    e.trueColor = c24 >= 0 ? c24 & 0xFFFFFF : prevTrueColor_;
    int w = attributes.getWidth();
    e.lineWeight = (w >= -3 && w <= 211) ? w : LineWeightByLayer;
    std::string lt = attributes.getLinetype();
    if (dxfEqualsNoCase(lt, "BYBLOCK"))
        e.lineType = LineTypeByBlock;
    else if (!lt.empty() && !dxfEqualsNoCase(lt, "BYLAYER"))
        e.lineType = doc_.lineTypeIndex(text(lt));
    e.lineTypeScale = prevLineTypeScale_;
    return e;
}

void Builder::commonFromPairs(CadEntity& e, const std::vector<Pair>& pairs) const
{
    for (const Pair& p : pairs) {
        switch (p.code) {
        case 8:
            e.layer = const_cast<Builder*>(this)->layerFor(std::string(dxfTrimmed(p.value)));
            break;
        case 62: {
            int c = dxfInt(p.value, ColorByLayer);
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
        default:
            break;
        }
    }
}

bool Builder::raw(int code, std::string_view value, size_t remainingBytes)
{
    if (sectionEnded_) {
        // libdxflib finished the section's last object with the ENDSEC pair; now it is over.
        sectionEnded_ = false;
        inBlocks_ = inEntities_ = inHeader_ = inTables_ = inObjects_ = false;
    }
    if (code == 0) {
        finishRawObject();
        value = dxfTrimmed(value);
        // What libdxflib is about to finish needs these from the pairs.
        prevPaper_ = false;
        prevVertexFlags_ = 0;
        prevTrueColor_ = -1;
        prevLineTypeScale_ = 1;
        prevXRefPath_.clear();
        prevText_ = {};
        prevTag_ = {};
        for (const Pair& p : pairs_) {
            if (p.code == 67)
                prevPaper_ = dxfInt(p.value) == 1;
            else if (p.code == 70 && kind_ == ObjectKind::Vertex)
                prevVertexFlags_ = dxfInt(p.value);
            else if (p.code == 420)
                prevTrueColor_ = dxfInt(p.value) & 0xFFFFFF;
            else if (p.code == 48)
                prevLineTypeScale_ = lineTypeScaleOf(p.value);
            else if (p.code == 1 && kind_ == ObjectKind::Block)
                prevXRefPath_ = text(dxfTrimmed(p.value));
            else if (p.code == 1)
                prevText_ = p.value;
            else if (p.code == 2 && kind_ == ObjectKind::Attrib)
                prevTag_ = dxfTrimmed(p.value);
        }
        pairs_.clear();
        if (dxfEqualsNoCase(value, "ENDSEC")) {
            sectionEnded_ = true;
            kind_ = ObjectKind::Other;
        } else {
            kind_ = kindOf(value, false);
            sectionNameNext_ = kind_ == ObjectKind::Section;
            // Attribute definitions in a block stand for the attributes of its inserts; anywhere
            // else they and every kind without a reader here would show.
            if (kind_ == ObjectKind::Other && !value.empty() && (inEntities_ || (inBlocks_ && value != "ATTDEF")))
                countNotDrawn(latin(value));
        }
        lwSeenVertex_ = false;
        return true;
    }
    if (sectionNameNext_ && code == 2) {
        sectionNameNext_ = false;
        std::string_view name = dxfTrimmed(value);
        inHeader_ = name == "HEADER";
        inTables_ = name == "TABLES";
        inBlocks_ = name == "BLOCKS";
        inEntities_ = name == "ENTITIES";
        inObjects_ = name == "OBJECTS";
        return true;
    }
    if (code == 9 && inHeader_) {
        // Header variables arrive as 9/name pairs, each a new object for libdxflib.
        finishRawObject();
        pairs_.clear();
        kind_ = ObjectKind::Header;
        headerVariable_ = dxfTrimmed(value);
        return true;
    }
    if (inHeader_ && kind_ == ObjectKind::Header) {
        // Every string after these depends on them.
        if (code == 1 && headerVariable_ == "$ACADVER")
            decoder_.setVersion(dxfTrimmed(value));
        else if (code == 3 && headerVariable_ == "$DWGCODEPAGE")
            decoder_.setCodePage(dxfTrimmed(value));
    }
    pairs_.push_back({ code, value });
    if (!handedToLibrary(kind_))
        return false;
    // libdxflib allocates by these counts before it sees the items, and writes a bulge before the
    // first vertex below its array: keep both within what the rest of the file can hold.
    size_t room = remainingBytes / 4 + 1;
    switch (kind_) {
    case ObjectKind::LwPolyline:
        if (code == 10)
            lwSeenVertex_ = true;
        if (code == 42 && !lwSeenVertex_)
            return false;
        if (code == 90 && size_t(std::max(0, dxfInt(value))) > room)
            return false;
        break;
    case ObjectKind::Spline:
        if ((code == 72 || code == 73 || code == 74) && size_t(std::max(0, dxfInt(value))) > room)
            return false;
        if (code == 71)
            splineDegree_ = dxfInt(value, 3);
        break;
    case ObjectKind::Leader:
        if (code == 76 && size_t(std::max(0, dxfInt(value))) > room)
            return false;
        break;
    default:
        break;
    }
    return true;
}

void Builder::finishRawObject()
{
    switch (kind_) {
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
        DxfMLineStyle style = readMLineStyle(pairs_, partsContext());
        QString handle;
        for (const Pair& p : pairs_)
            if (p.code == 5)
                handle = latin(dxfTrimmed(p.value)).toUpper();
        if (handle.isEmpty())
            handle = QStringLiteral("#") + style.name;
        mlineStyleNames_[style.name.toLower()] = handle;
        mlineStyles_[handle] = std::move(style);
        break;
    }
    case ObjectKind::WipeoutVariables:
        for (const Pair& p : pairs_)
            if (p.code == 70)
                wipeoutFrames_ = dxfInt(p.value, 1) != 0;
        break;
    case ObjectKind::DimStyle:
        readDimStyle();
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
        if (!handle.isEmpty())
            blockRecordNames_.insert(handle, name);
        break;
    }
    case ObjectKind::Layout:
        readLayout();
        break;
    case ObjectKind::Block:
        for (const Pair& p : pairs_)
            if (p.code == 330 && !pairs_.empty()) {
                prevBlockRecord_ = latin(dxfTrimmed(p.value)).toUpper();
                break;
            }
        break;
    default:
        break;
    }
    if (kind_ != ObjectKind::Block)
        prevBlockRecord_.clear();
    // A spline's points come one by one; it is complete when the next object starts.
    if (lastSpline_ >= 0 && kind_ == ObjectKind::Spline)
        finishSpline();
}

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
    e.points.push_back({ 0, 0, 0 });
    int b = targetBlock(paper);
    if (b < 0)
        return;
    doc_.blocks[b].entities.push_back(std::move(e));
    refs_.push_back({ b, int(doc_.blocks[b].entities.size()) - 1, blockName });
}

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
    e.rotation = dx != 0 || dy != 0 ? std::atan2(dy, dx) : 0;
    int b = targetBlock(paper);
    if (b < 0)
        return;
    doc_.blocks[b].entities.push_back(std::move(e));
    refs_.push_back({ b, int(doc_.blocks[b].entities.size()) - 1, blockName });
}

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
    compounds_.push_back({ kind, b, int(doc_.blocks[b].entities.size()) - 1, pairs_ });
}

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
    do
        name = QStringLiteral("*U%1").arg(++anonymousBlocks_);
    while (blockIndex_.contains(name.toLower()));
    const int index = blockFor(name);
    doc_.blocks[size_t(index)].flags = 1;
    return index;
}

DxfPartsContext Builder::partsContext()
{
    DxfPartsContext context;
    context.text = [this](std::string_view bytes) { return text(bytes); };
    context.mtext = [this](std::string_view bytes) { return mtextContent(decoder_.decodeBytes(bytes)); };
    context.lineType = [this](std::string_view name) {
        if (dxfEqualsNoCase(name, "BYBLOCK"))
            return LineTypeByBlock;
        if (name.empty() || dxfEqualsNoCase(name, "BYLAYER"))
            return LineTypeByLayer;
        return doc_.lineTypeIndex(text(name));
    };
    context.blockOfRecord = [this](std::string_view handle) {
        const QString key = latin(handle).toUpper();
        auto name = blockRecordNames_.constFind(key);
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
        for (const CadLayout& l : doc_.layouts)
            isLayout = isLayout || l.block == space;
        if (!isLayout)
            space = modelBlock;
        auto known = extentsOf.find(space);
        if (known == extentsOf.end()) {
            CadBox box = doc_.blockExtents(space);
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
    e.points = { centre, view };
    append(std::move(e), paper);
}

void Builder::readVPort()
{
    if (doc_.activeView.valid)
        return; // tiled views: the first "*ACTIVE" entry is the current one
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
        if (p.code == 100)
            layoutPart = dxfTrimmed(p.value) == "AcDbLayout";
        else if (p.code == 1 && layoutPart)
            r.name = text(dxfTrimmed(p.value));
        else if (p.code == 71 && layoutPart)
            r.tabOrder = dxfInt(p.value);
        else if (p.code == 330 && layoutPart)
            r.blockRecord = latin(dxfTrimmed(p.value)).toUpper();
    }
    if (!r.name.isEmpty())
        layoutRecords_.push_back(r);
}

// Read from the pairs: from AutoCAD 2018 on an "Embedded Object" part follows the entity's own
// groups (after code 101) and repeats their codes with other meanings, and the angle's unit
// libdxflib hands over depends on what it has read before.
void Builder::readMText()
{
    CadEntity e;
    e.kind = CadEntityKind::MText;
    const auto embedded = std::find_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.code == 101; });
    const std::vector<Pair> own(pairs_.begin(), embedded);
    commonFromPairs(e, own);
    CadVertex at;
    QPointF direction;
    double angle = 0;
    bool paper = false;
    std::string bytes;
    std::string_view last;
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
    bytes.append(last);
    e.points = { at };
    if (!(e.width > 0) || !std::isfinite(e.width))
        e.width = 0;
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
        if (type & 2) {
            bool hasBulge = false;
            int count = 0;
            for (; i < n && pairs_[i].code != 10; ++i) {
                if (pairs_[i].code == 72)
                    hasBulge = dxfInt(pairs_[i].value) != 0;
                else if (pairs_[i].code == 93)
                    count = std::max(0, dxfInt(pairs_[i].value));
            }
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
                    std::vector<CadVertex> curve = evaluateSpline(degree, knots, control, weights, 8);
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
            l.angle = M_PI - l.angle;
            l.baseX = -l.baseX;
            l.offsetX = -l.offsetX;
        }
    }
    if (!e.loops.empty())
        append(std::move(e), paper);
}

void Builder::setVariableVector(const std::string& key, double v1, double v2, double, int)
{
    if (key == "$EXTMIN" && std::fabs(v1) < 1e19 && std::fabs(v2) < 1e19)
        doc_.headerExtents.add(v1, v2);
    else if (key == "$EXTMAX" && std::fabs(v1) < 1e19 && std::fabs(v2) < 1e19)
        doc_.headerExtents.add(v1, v2);
}

void Builder::setVariableString(const std::string& key, const std::string& value, int)
{
    if (key == "$ACADVER")
        doc_.version = latin(value);
}

void Builder::setVariableDouble(const std::string& key, double value, int)
{
    if (key == "$LTSCALE" && value > 0 && value < 1e9)
        doc_.lineTypeScale = value;
    else if (key == "$DIMTXT" && value > 0 && value < 1e9)
        headerDimStyle_.textHeight = value;
    else if (key == "$DIMSCALE" && value > 0 && value < 1e9)
        headerDimStyle_.scale = value;
    else if (key == "$DIMGAP" && value > 0 && value < 1e9)
        headerDimStyle_.gap = value;
}

void Builder::setVariableInt(const std::string& key, int value, int)
{
    if (key == "$LWDEFAULT" && value > 0 && value <= 211)
        doc_.defaultLineWeight = value;
}

void Builder::addLayer(const DL_LayerData& d)
{
    int index = layerFor(d.name);
    CadLayer& l = doc_.layers[index];
    int color = attributes.getColor();
    l.on = !d.off && color >= 0;
    l.color = color == 0 || std::abs(color) > 255 ? 7 : std::abs(color);
    l.trueColor = attributes.getColor24() >= 0 ? attributes.getColor24() & 0xFFFFFF : prevTrueColor_;
    l.frozen = (d.flags & 1) != 0;
    l.locked = (d.flags & 4) != 0;
    int w = attributes.getWidth();
    l.lineWeight = w >= 0 && w <= 211 ? w : LineWeightDefault;
    std::string lt = attributes.getLinetype();
    l.lineType = doc_.lineTypeIndex(text(lt));
}

void Builder::addLinetype(const DL_LinetypeData& d)
{
    // libdxflib hands a line type's dashes over before the line type itself.
    CadLineType t;
    t.name = text(d.name);
    t.dashes = std::move(pendingDashes_);
    pendingDashes_.clear();
    doc_.lineTypes.push_back(t);
}

void Builder::addLinetypeDash(double length)
{
    if (pendingDashes_.size() < 64 && std::isfinite(length))
        pendingDashes_.push_back(length);
}

void Builder::addBlock(const DL_BlockData& d)
{
    if (!inBlocks_)
        return;
    QString name = text(d.name);
    currentBlock_ = blockFor(name);
    CadBlock& b = doc_.blocks[currentBlock_];
    b.baseX = std::isfinite(d.bpx) ? d.bpx : 0;
    b.baseY = std::isfinite(d.bpy) ? d.bpy : 0;
    b.flags = d.flags;
    b.xrefPath = prevXRefPath_;
    if (!prevBlockRecord_.isEmpty())
        blockRecordOfBlock_.insert(name.toLower(), prevBlockRecord_);
}

void Builder::endBlock()
{
    currentBlock_ = -1;
}

void Builder::addPoint(const DL_PointData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Point);
    e.points = { { d.x, d.y, 0 } };
    e.elevation = d.z;
    append(std::move(e), prevPaper_);
}

void Builder::addLine(const DL_LineData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Line);
    e.points = { { d.x1, d.y1, 0 }, { d.x2, d.y2, 0 } };
    e.elevation = d.z1;
    append(std::move(e), prevPaper_);
}

void Builder::addArc(const DL_ArcData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Arc);
    e.radius = d.radius;
    e.elevation = d.cz;
    if (mirrored()) {
        e.points = { { -d.cx, d.cy, 0 } };
        e.startAngle = M_PI - d.angle2 * DegToRad;
        e.endAngle = M_PI - d.angle1 * DegToRad;
    } else {
        e.points = { { d.cx, d.cy, 0 } };
        e.startAngle = d.angle1 * DegToRad;
        e.endAngle = d.angle2 * DegToRad;
    }
    append(std::move(e), prevPaper_);
}

void Builder::addCircle(const DL_CircleData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Circle);
    e.radius = d.radius;
    e.elevation = d.cz;
    e.points = { { mirrored() ? -d.cx : d.cx, d.cy, 0 } };
    append(std::move(e), prevPaper_);
}

void Builder::addEllipse(const DL_EllipseData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Ellipse);
    e.points = { { d.cx, d.cy, 0 } };
    e.majorX = d.mx;
    e.majorY = d.my;
    e.ratio = d.ratio;
    if (mirrored()) {
        // Seen from below the minor axis points the other way.
        e.startAngle = -d.angle2;
        e.endAngle = -d.angle1;
    } else {
        e.startAngle = d.angle1;
        e.endAngle = d.angle2;
    }
    append(std::move(e), prevPaper_);
}

void Builder::addPolyline(const DL_PolylineData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Polyline);
    e.closed = (d.flags & 1) != 0;
    e.elevation = d.elevation;
    // Closed in the n direction for meshes; polyface meshes list faces after their vertices.
    openPolylineMesh_ = (d.flags & (16 | 64)) != 0;
    e.closed = e.closed && !openPolylineMesh_;
    openPolylineMirrored_ = mirrored();
    if (append(std::move(e), prevPaper_)) {
        openPolylineBlock_ = targetBlock(prevPaper_);
        openPolyline_ = int(doc_.blocks[openPolylineBlock_].entities.size()) - 1;
    } else {
        openPolyline_ = -1;
    }
}

void Builder::addVertex(const DL_VertexData& d)
{
    if (openPolyline_ < 0)
        return;
    if (prevVertexFlags_ & 128)
        return; // a face record of a polyface mesh, not a point
    CadEntity& e = doc_.blocks[openPolylineBlock_].entities[openPolyline_];
    double bulge = std::isfinite(d.bulge) ? d.bulge : 0;
    if (openPolylineMirrored_)
        e.points.push_back({ -d.x, d.y, -bulge });
    else
        e.points.push_back({ d.x, d.y, bulge });
}

void Builder::addSpline(const DL_SplineData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Spline);
    e.closed = (d.flags & 1) != 0;
    splineDegree_ = int(d.degree);
    knots_.clear();
    weights_.clear();
    if (append(std::move(e), prevPaper_)) {
        lastSplineBlock_ = targetBlock(prevPaper_);
        lastSpline_ = int(doc_.blocks[lastSplineBlock_].entities.size()) - 1;
    }
}

void Builder::addControlPoint(const DL_ControlPointData& d)
{
    if (lastSpline_ < 0)
        return;
    CadEntity& e = doc_.blocks[lastSplineBlock_].entities[lastSpline_];
    e.points.push_back({ d.x, d.y, 0 });
    weights_.push_back(d.w);
}

void Builder::addFitPoint(const DL_FitPointData& d)
{
    if (lastSpline_ < 0)
        return;
    doc_.blocks[lastSplineBlock_].entities[lastSpline_].controlPoints.push_back({ d.x, d.y, 0 });
}

void Builder::addKnot(const DL_KnotData& d)
{
    if (lastSpline_ >= 0)
        knots_.push_back(d.k);
}

void Builder::finishSpline()
{
    CadEntity& e = doc_.blocks[lastSplineBlock_].entities[lastSpline_];
    std::vector<CadVertex> control = e.points;
    bool allOne = std::all_of(weights_.begin(), weights_.end(), [](double w) { return w == 1.0; });
    if (!control.empty()) {
        e.points = evaluateSpline(splineDegree_, knots_, control, allOne ? std::vector<double>() : weights_, 8);
        if (e.controlPoints.empty())
            e.controlPoints = std::move(control);
    } else {
        e.points = e.controlPoints; // fit points only: joined as they are
    }
    lastSpline_ = -1;
}

void Builder::addInsert(const DL_InsertData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Insert);
    e.points = { { d.ipx, d.ipy, 0 } };
    e.scaleX = d.sx == 0 || !std::isfinite(d.sx) ? 1 : d.sx;
    e.scaleY = d.sy == 0 || !std::isfinite(d.sy) ? e.scaleX : d.sy;
    e.rotation = std::isfinite(d.angle) ? d.angle * DegToRad : 0;
    e.columns = std::max(1, d.cols);
    e.rows = std::max(1, d.rows);
    e.columnSpacing = std::isfinite(d.colSp) ? d.colSp : 0;
    e.rowSpacing = std::isfinite(d.rowSp) ? d.rowSp : 0;
    if (mirrored()) {
        e.points[0].x = -e.points[0].x;
        e.rotation = -e.rotation;
        e.scaleX = -e.scaleX;
    }
    QString name = text(d.name);
    if (append(std::move(e), prevPaper_)) {
        lastInsertBlock_ = targetBlock(prevPaper_);
        lastInsert_ = int(doc_.blocks[lastInsertBlock_].entities.size()) - 1;
        refs_.push_back({ lastInsertBlock_, lastInsert_, name });
    }
}

void Builder::addCorners(CadEntityKind kind, const double* x, const double* y)
{
    CadEntity e = fromAttributes(kind);
    bool m = kind != CadEntityKind::Face3D && mirrored();
    for (int i = 0; i < 4; ++i)
        e.points.push_back({ m ? -x[i] : x[i], y[i], 0 });
    append(std::move(e), prevPaper_);
}

namespace {
void fillText(CadEntity& e, const DL_TextData& d, QString text)
{
    // A text without an alignment point of its own hangs on its insertion point.
    const bool aligned = std::isfinite(d.apx) && std::isfinite(d.apy);
    e.points = { { d.ipx, d.ipy, 0 }, { aligned ? d.apx : d.ipx, aligned ? d.apy : d.ipy, 0 } };
    e.height = d.height;
    e.widthFactor = d.xScaleFactor > 0 && std::isfinite(d.xScaleFactor) ? d.xScaleFactor : 1;
    // libdxflib turns the stored degrees of texts and attributes into radians itself.
    e.rotation = std::isfinite(d.angle) ? d.angle : 0;
    e.hAlign = std::clamp(d.hJustification, 0, 5);
    e.vAlign = std::clamp(d.vJustification, 0, 3);
    e.text = decodeDxfText(text);
}
} // namespace

void Builder::addText(const DL_TextData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Text);
    fillText(e, d, text(prevText_));
    append(std::move(e), prevPaper_);
}

void Builder::addAttribute(const DL_AttributeData& d)
{
    CadEntity e = fromAttributes(CadEntityKind::Attrib);
    fillText(e, d, text(prevText_));
    e.tag = text(prevTag_);
    int b = targetBlock(prevPaper_);
    if (b >= 0 && b == lastInsertBlock_ && lastInsert_ >= 0 && lastInsert_ < int(doc_.blocks[b].entities.size()))
        doc_.blocks[b].entities[lastInsert_].attributes.push_back(std::move(e));
}

void Builder::addLeader(const DL_LeaderData&)
{
    CadEntity e = fromAttributes(CadEntityKind::Leader);
    if (append(std::move(e), prevPaper_)) {
        lastLeaderBlock_ = targetBlock(prevPaper_);
        lastLeader_ = int(doc_.blocks[lastLeaderBlock_].entities.size()) - 1;
    }
}

void Builder::addLeaderVertex(const DL_LeaderVertexData& d)
{
    if (lastLeader_ >= 0)
        doc_.blocks[lastLeaderBlock_].entities[lastLeader_].points.push_back({ d.x, d.y, 0 });
}

void Builder::finish()
{
    finishRawObject();
    pairs_.clear();
    if (QString note = decoder_.note(); !note.isEmpty())
        doc_.loadNotes << note;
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
    for (auto it = blockRecordNames_.constBegin(); it != blockRecordNames_.constEnd(); ++it)
        if (!recordToBlock.contains(it.key()))
            recordToBlock.insert(it.key(), blockIndex_.value(it.value().toLower(), -1));
    bool paperTaken = false;
    for (const LayoutRecord& r : layoutRecords_) {
        CadLayout l;
        l.name = r.name;
        l.tabOrder = r.tabOrder;
        l.block = recordToBlock.value(r.blockRecord, -1);
        if (l.isModel())
            l.block = modelBlock_;
        else if (l.block < 0 && !paperTaken)
            l.block = paperBlock_;
        if (l.block == paperBlock_)
            paperTaken = true;
        if (doc_.layoutIndex(l.name) < 0)
            doc_.layouts.push_back(l);
    }
    if (doc_.modelLayout() < 0) {
        CadLayout model;
        model.name = QStringLiteral("Model");
        model.block = modelBlock_;
        doc_.layouts.insert(doc_.layouts.begin(), model);
    }
    if (!paperTaken && !doc_.blocks[paperBlock_].entities.empty()) {
        CadLayout sheet;
        sheet.name = QStringLiteral("Layout1");
        sheet.block = paperBlock_;
        sheet.tabOrder = 1;
        doc_.layouts.push_back(sheet);
    }
    doc_.currentLayout = doc_.modelLayout();
    makeInfiniteLines();
    QStringList notDrawn;
    for (const auto& [name, count] : notDrawn_)
        notDrawn << QStringLiteral("%1 %2").arg(count).arg(name);
    if (notDrawnOthers_ > 0)
        notDrawn << QStringLiteral("%1 of other kinds").arg(notDrawnOthers_);
    if (!notDrawn.isEmpty())
        doc_.loadNotes << QStringLiteral("Not drawn: %1 (kinds of entity that cannot be read here).")
                              .arg(notDrawn.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------------------------

// Hands libdxflib one pair at a time out of the text already in memory. Its group processing
// reads the code and value its reader left in the parser, so pairs go through that reader.
class PairBuffer : public std::streambuf {
public:
    void set(const char* begin, const char* end)
    {
        char* b = const_cast<char*>(begin);
        setg(b, b, const_cast<char*>(end));
    }
};

// Feeds the pairs of an ASCII DXF text to the builder and to libdxflib.
void parseAscii(const QByteArray& bytes, Builder& builder)
{
    DL_Dxf dxf;
    PairBuffer buffer;
    std::istream stream(&buffer);
    auto feed = [&](const char* begin, const char* end) {
        buffer.set(begin, end);
        stream.clear();
        dxf.readDxfGroups(stream, &builder);
    };
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    auto nextLine = [&](std::string_view& line) {
        if (p >= end)
            return false;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        line = std::string_view(p, size_t(stop - p));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        p = nl ? nl + 1 : end;
        return true;
    };
    std::string_view codeLine;
    std::string_view value;
    int pairs = 0;
    while (nextLine(codeLine)) {
        const char* pairStart = codeLine.data();
        if (!nextLine(value))
            break;
        int code = -1;
        std::string_view c = dxfTrimmed(codeLine);
        auto r = std::from_chars(c.data(), c.data() + c.size(), code);
        if (r.ec != std::errc() || r.ptr != c.data() + c.size()) {
            if (pairs == 0)
                throw CadLoadError(QStringLiteral("The file is not a DXF drawing."));
            break; // damaged from here on: keep what was read
        }
        ++pairs;
        if (code < 0 || code > 1071)
            continue;
        if (code != 1 && code != 3)
            value = dxfTrimmed(value);
        if (code == 0 && value == "EOF")
            break;
        if (builder.raw(code, value, size_t(end - p)) && p[-1] == '\n')
            feed(pairStart, p);
    }
    if (pairs == 0)
        throw CadLoadError(QStringLiteral("The file is not a DXF drawing."));
    // Let libdxflib finish the last object.
    static const char eof[] = "0\nEOF\n";
    if (builder.raw(0, "EOF", 0))
        feed(eof, eof + sizeof(eof) - 1);
    builder.finish();
}

enum class BinType { String, Real, Int16, Int32, Int64, Bool, Bytes };

BinType binaryType(int code)
{
    if (code >= 10 && code <= 59)
        return BinType::Real;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289)
        || (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return BinType::Int16;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) || code == 1071)
        return BinType::Int32;
    if (code >= 160 && code <= 169)
        return BinType::Int64;
    if ((code >= 110 && code <= 149) || (code >= 210 && code <= 239) || (code >= 460 && code <= 469)
        || (code >= 1010 && code <= 1059))
        return BinType::Real;
    if (code >= 290 && code <= 299)
        return BinType::Bool;
    if ((code >= 310 && code <= 319) || code == 1004)
        return BinType::Bytes;
    return BinType::String;
}

} // namespace

bool isBinaryDxf(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray(BinarySentinel, int(sizeof(BinarySentinel) - 1)));
}

QByteArray binaryDxfToAscii(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    size_t pos = sizeof(BinarySentinel); // sentinel and its NUL
    if (size < pos + 2)
        throw CadLoadError(QStringLiteral("The binary DXF file is empty."));
    // Releases before 13 wrote one-byte group codes; the first group is code 0 "SECTION".
    const bool wideCodes = data[pos] == 0 && data[pos + 1] == 0;
    QByteArray out;
    out.reserve(int(std::min<size_t>(size * 3, 1u << 30)));
    auto need = [&](size_t n) {
        if (pos + n > size)
            throw CadLoadError(QStringLiteral("The binary DXF file ends inside a group."));
    };
    auto le = [&](size_t n) {
        need(n);
        unsigned long long v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<unsigned long long>(data[pos + i]) << (8 * i);
        pos += n;
        return v;
    };
    while (pos < size) {
        int code;
        if (wideCodes) {
            code = int(le(2));
        } else {
            code = int(le(1));
            if (code == 255)
                code = int(le(2));
        }
        out += QByteArray::number(code);
        out += '\n';
        switch (binaryType(code)) {
        case BinType::String: {
            const void* nul = std::memchr(data + pos, 0, size - pos);
            if (!nul)
                throw CadLoadError(QStringLiteral("The binary DXF file ends inside a group."));
            size_t len = size_t(static_cast<const unsigned char*>(nul) - (data + pos));
            QByteArray s(reinterpret_cast<const char*>(data + pos), int(len));
            s.replace('\n', ' ');
            out += s;
            pos += len + 1;
            if (code == 0 && s == "EOF") {
                out += '\n';
                return out;
            }
            break;
        }
        case BinType::Real: {
            unsigned long long v = le(8);
            double d;
            std::memcpy(&d, &v, sizeof d);
            out += QByteArray::number(std::isfinite(d) ? d : 0.0, 'g', 17);
            break;
        }
        case BinType::Int16:
            out += QByteArray::number(int(static_cast<std::int16_t>(le(2))));
            break;
        case BinType::Int32:
            out += QByteArray::number(static_cast<std::int32_t>(le(4)));
            break;
        case BinType::Int64:
            out += QByteArray::number(static_cast<qint64>(le(8)));
            break;
        case BinType::Bool:
            out += QByteArray::number(int(le(1)));
            break;
        case BinType::Bytes: {
            size_t len = size_t(le(1));
            need(len);
            out += QByteArray(reinterpret_cast<const char*>(data + pos), int(len)).toHex().toUpper();
            pos += len;
            break;
        }
        }
        out += '\n';
    }
    return out;
}

QString decodeDxfText(const QString& text)
{
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('%') && i + 2 < text.size() && text[i + 1] == QLatin1Char('%')) {
            QChar k = text[i + 2].toLower();
            if (k == QLatin1Char('d')) {
                out += QChar(0x00B0);
                i += 2;
                continue;
            }
            if (k == QLatin1Char('c')) {
                out += QChar(0x2300);
                i += 2;
                continue;
            }
            if (k == QLatin1Char('p')) {
                out += QChar(0x00B1);
                i += 2;
                continue;
            }
            if (k == QLatin1Char('u') || k == QLatin1Char('o')) {
                i += 2;
                continue;
            }
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
        }
        if (c == QLatin1Char('\\') && readCharacterEscape(text, i, out))
            continue;
        out += c;
    }
    return out;
}

namespace {

QString mtextWithout(const QString& text, bool keepStacks)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            continue;
        }
        QChar k = text[++i];
        switch (k.unicode()) {
        case 'P':
        case 'X':
            out += QLatin1Char('\n');
            break;
        case '~':
            out += QChar(0x00A0);
            break;
        case '\\':
        case '{':
        case '}':
            out += k;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        case 'U':
        case 'M':
            // "\U+XXXX" and "\M+nXXXX"; anything else after them is a formatting code.
            --i;
            if (!readCharacterEscape(text, i, out))
                ++i;
            break;
        case 'S': {
            // Stacked text: "a/b;" over a bar, "a#b;" across a slash, "a^b;" over without a bar.
            qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            if (semi < 0)
                semi = n;
            const QString stack = text.mid(i + 1, semi - i - 1);
            i = semi;
            qsizetype split = -1;
            for (qsizetype k = 0; k < stack.size() && split < 0; ++k)
                if (stack[k] == QLatin1Char('/') || stack[k] == QLatin1Char('#') || stack[k] == QLatin1Char('^'))
                    split = k;
            if (split < 0) {
                out += stack;
                break;
            }
            if (!keepStacks) {
                out += stack.left(split) + QLatin1Char('/') + stack.mid(split + 1);
                break;
            }
            const QChar kind = stack[split];
            out += QChar(StackOpen);
            out += stack.left(split);
            out += QChar(kind == QLatin1Char('/') ? StackOver
                                                  : (kind == QLatin1Char('#') ? StackDiagonal : StackTolerance));
            out += stack.mid(split + 1);
            out += QChar(StackClose);
            break;
        }
        default: {
            // \f…; \H…; \C…; \A…; \W…; \Q…; \T…; and the like carry a value up to ';'.
            qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            i = semi < 0 ? n : semi;
            break;
        }
        }
    }
    return decodeDxfText(out);
}

} // namespace

QString plainMText(const QString& text)
{
    return mtextWithout(text, false);
}

QString mtextContent(const QString& text)
{
    return mtextWithout(text, true);
}

CadDocument readDxf(const QByteArray& bytes)
{
    CadDocument doc;
    std::unique_ptr<Builder> builder = std::make_unique<Builder>(doc);
    if (isBinaryDxf(bytes))
        parseAscii(binaryDxfToAscii(bytes), *builder);
    else
        parseAscii(bytes, *builder);
    return doc;
}

} // namespace zorvex::cad
