#pragma once

// The builder the DXF reader's sources share: it sees every pair before libdxflib does and makes the
// document from both.

#include "platform/cad/cad_document.h"
#include "platform/cad/dxf_compound_entities.h"
#include "platform/cad/dxf_pairs.h"
#include "platform/cad/dxf_text_decoder.h"

#include <dl_creationadapter.h>

#include <QHash>
#include <QString>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorvex::cad::dxf_reading {

inline constexpr double DegToRad = M_PI / 180.0;

// Handles, versions and other values that are ASCII by definition.
inline QString latin(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// An entity's own scale of its line type: positive and finite, else 1.
inline double lineTypeScaleOf(std::string_view s)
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
    Insert,
    Attrib,
    Trace,
    Solid,
    Face3D,
    Text,
    Leader,
    // read from the pairs
    Spline,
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
    void readSpline();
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

} // namespace zorvex::cad::dxf_reading
