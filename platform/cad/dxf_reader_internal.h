#pragma once

// The builder the DXF reader's sources share: it is handed every pair of the file and makes the
// document from the pairs of each object when the object ends.

#include "platform/cad/cad_document.h"
#include "platform/cad/dxf_compound_entities.h"
#include "platform/cad/dxf_pairs.h"
#include "platform/cad/dxf_text_decoder.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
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
// The pairs of the object being read.
using Pair = DxfPair;

enum class ObjectKind {
    Other,
    Section,
    // the header, the tables and the blocks
    Header,
    Layer,
    LineType,
    Block,
    EndBlock,
    // entities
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
    Spline,
    MText,
    Dimension,
    Hatch,
    Viewport,
    // objects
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

class Builder {
public:
    // `textBytes`: the size of the file's text, which bounds how many entities it holds.
    Builder(CadDocument& doc, size_t textBytes)
        : doc_(doc)
    {
        doc_.ensureLayer(QStringLiteral("0"));
        modelBlock_ = blockFor(QStringLiteral("*Model_Space"));
        paperBlock_ = blockFor(QStringLiteral("*Paper_Space"));
        // Room for as many entities as the text could hold, so that the list of model space is
        // never moved while it grows: room never filled costs address space, not memory.
        doc_.blocks[size_t(modelBlock_)].entities.reserve(std::clamp<size_t>(textBytes / 64, 16, size_t(1) << 20));
    }

    // Called for every pair of the file, in order.
    void raw(int code, std::string_view value);
    // Whether the pairs of the object being read are looked at again when it ends (those of
    // objects read from their first pair alone are not).
    bool keepsPairs() const { return kind_ != ObjectKind::Other && kind_ != ObjectKind::Section; }
    void finish();

private:
    // A name or value as the drawing's code page and escapes say.
    QString text(std::string_view bytes) const { return decoder_.decode(bytes); }
    int blockFor(const QString& name);
    // A layer by its name as stored, without the blanks around it.
    int layerFor(std::string_view name);
    // Where an entity just read belongs; -1 when nowhere.
    int targetBlock(bool paperSpace) const;
    CadEntity* append(CadEntity&& e, bool paperSpace);
    // Where an entity's pairs put it: in paper space, and seen from below (extrusion z < 0), where
    // its object coordinates run mirrored in x.
    struct Placement {
        bool paper = false;
        bool mirrored = false;
    };
    Placement commonFromPairs(CadEntity& e, const std::vector<Pair>& pairs) const;
    void readHeaderVariable();
    void readLayer();
    void readLineType();
    void readBlock();
    void readPoint();
    void readLine();
    void readArc();
    void readCircle();
    void readEllipse();
    void readLwPolyline();
    void readPolyline();
    void readVertex();
    void readInsert();
    void readCorners(CadEntityKind kind);
    void readText(CadEntityKind kind);
    void readLeader();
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
    // The layer of the entity before, looked up by its name as stored.
    std::string lastLayerName_;
    int lastLayer_ = -1;

    int openPolyline_ = -1; // entity index in openPolylineBlock_
    int openPolylineBlock_ = -1;
    bool openPolylineMesh_ = false;
    bool openPolylineMirrored_ = false;
    int lastInsert_ = -1;
    int lastInsertBlock_ = -1;

    struct PendingRef {
        int block;
        int entity;
        QString name;
    };
    std::vector<PendingRef> refs_;
    // An entity whose parts are made at the end: its pairs outlive the file's text, so they look
    // into bytes of their own.
    struct Compound {
        CadEntityKind kind;
        int block;
        int entity;
        std::unique_ptr<char[]> bytes;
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
