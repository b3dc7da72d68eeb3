// The DXF builder's blocks, layers and entity attributes, what libdxflib hands it (header
// variables, layers, line types, blocks and entities) and the finished document.
#include "platform/cad/dxf_reader_internal.h"

#include "platform/cad/cad_geometry.h"
#include "platform/cad/dxf_pairs.h"
#include "platform/cad/dxf_reader.h"

#include <dl_creationadapter.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace zorvex::cad::dxf_reading {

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

} // namespace zorvex::cad::dxf_reading
