#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTransform>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The CAD drawing model: layers, blocks with their entities, layouts and the active view, in the
// drawing's own units (y up). Readers fill it; the renderer and the viewers only read it.
namespace zorvex::cad {

// Axis-aligned box in drawing units; empty until a point is added.
struct CadBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool valid = false;

    void add(double x, double y);
    void add(const CadBox& other);
    double width() const { return valid ? maxX - minX : 0; }
    double height() const { return valid ? maxY - minY : 0; }
    // The box of this one's corners mapped through `m`.
    CadBox mapped(const QTransform& m) const;
    friend bool operator==(const CadBox&, const CadBox&) = default;
};

enum class CadEntityKind : std::uint8_t {
    Line,
    Polyline, // LWPOLYLINE and POLYLINE
    Arc,
    Circle,
    Ellipse,
    Spline,
    Point,
    Solid,
    Trace,
    Face3D,
    Text,
    MText,
    Insert,
    Attrib,
    Dimension,
    Leader,
    Hatch,
    Viewport,
    // Drawn from the parts in their own anonymous block (`block`), as a dimension is: lines,
    // polylines, fills, texts and inserts that every walk over the drawing meets like any other.
    MLine,
    MultiLeader,
    Table, // its block placed at its insertion point, turned by its rotation
    ArcDimension,
    Wipeout, // a fill in the background colour that hides what was drawn before it
    XLine, // cut to the drawing's extents
    Ray,
    Tolerance,
    // Solid models and embedded objects: counted, never drawn.
    Region,
    Solid3D,
    Body,
    Ole2Frame,
};
constexpr int CadEntityKindCount = int(CadEntityKind::Ole2Frame) + 1;

// The DXF name of a kind ("LINE", "LWPOLYLINE" for Polyline, ...).
const char* entityKindName(CadEntityKind kind);

// A vertex; `bulge` is the tangent of a quarter of the arc's angle to the next vertex
// (0 straight, positive counter-clockwise).
struct CadVertex {
    double x = 0;
    double y = 0;
    double bulge = 0;
};

// One line family of a hatch pattern, in drawing units after the hatch's scale and angle.
struct CadPatternLine {
    double angle = 0; // radians
    double baseX = 0;
    double baseY = 0;
    double offsetX = 0;
    double offsetY = 0;
    std::vector<double> dashes; // positive drawn, negative gap, 0 dot
};

// Colour numbers as stored: 1..255 colour index, 256 by layer, 0 by block.
constexpr int ColorByBlock = 0;
constexpr int ColorByLayer = 256;
// Line weights in hundredths of a millimetre, or one of these.
constexpr int LineWeightByLayer = -1;
constexpr int LineWeightByBlock = -2;
constexpr int LineWeightDefault = -3;
// Line types: an index into the document's line types, or one of these.
constexpr int LineTypeByLayer = -1;
constexpr int LineTypeByBlock = -2;
constexpr int LineTypeContinuous = -3;

// Stacked text of an mtext ("1/2" drawn as a fraction) in its `text`: StackOpen, the upper part,
// the mark of how the two stand, the lower part, StackClose. Unicode keeps these code points for a
// program's own use: no drawing's text holds them.
constexpr char16_t StackOpen = 0xFDD0;
constexpr char16_t StackOver = 0xFDD1; // upper over lower with a bar between ("/")
constexpr char16_t StackDiagonal = 0xFDD2; // upper raised, a slash, lower ("#")
constexpr char16_t StackTolerance = 0xFDD3; // upper over lower, no bar ("^")
constexpr char16_t StackClose = 0xFDD4;
// An mtext paragraph aligned otherwise than its attachment point says starts with one of these.
constexpr char16_t ParagraphLeft = 0xFDD5;
constexpr char16_t ParagraphCentre = 0xFDD6;
constexpr char16_t ParagraphRight = 0xFDD7;

struct CadEntity {
    CadEntityKind kind = CadEntityKind::Line;
    bool closed = false;
    bool solidFill = false; // hatch
    bool viewportOn = true; // viewport
    int layer = 0;
    int color = ColorByLayer;
    std::int32_t trueColor = -1; // 0xRRGGBB, -1 when none
    int lineWeight = LineWeightByLayer;
    int lineType = LineTypeByLayer;
    double lineTypeScale = 1; // the entity's own scale of its line type's dashes

    // Line: start, end. Polyline, leader: vertices. Solid, trace, 3D face: four corners in drawing order.
    // Point: the point. Arc, circle, ellipse: centre. Spline: the flattened curve.
    // Text, attribute: insertion point, alignment point. MText: insertion point.
    // Insert, dimension: insertion point. Viewport: centre on the sheet, then the view centre in the model.
    std::vector<CadVertex> points;
    // Spline: its fit points (or control points when it has none), as stored; `points` holds the
    // curve they make.
    std::vector<CadVertex> controlPoints;

    double radius = 0; // arc, circle
    double startAngle = 0; // radians; arc angles, ellipse parameters
    double endAngle = 0;
    double majorX = 0; // ellipse major axis end, relative to the centre
    double majorY = 0;
    double ratio = 1; // ellipse minor to major

    // Text, mtext, attribute: formatting codes removed; an mtext's paragraphs end in '\n', its
    // stacked parts are kept between the stack marks above and its paragraphs' own alignments as
    // their first characters.
    QString text;
    QString tag; // attribute tag
    double height = 0; // text height; viewport: sheet height
    double width = 0; // mtext reference width; viewport: sheet width
    double rotation = 0; // radians: text, insert
    double widthFactor = 1;
    double lineSpacing = 1; // mtext: distance between baselines, in multiples of the usual
    int hAlign = 0; // text: 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    int vAlign = 0; // text: 0 baseline, 1 bottom, 2 middle, 3 top; mtext: attachment point 1..9

    int block = -1; // insert, dimension
    double scaleX = 1;
    double scaleY = 1;
    int columns = 1;
    int rows = 1;
    double columnSpacing = 0;
    double rowSpacing = 0;
    std::vector<CadEntity> attributes; // insert

    std::vector<std::vector<CadVertex>> loops; // hatch boundaries, each closed
    std::vector<CadPatternLine> patternLines; // hatch pattern
    QString patternName;

    double viewHeight = 0; // viewport: model height shown
    int viewportId = 0;

    bool backgroundFill = false; // hatch: filled in the background colour, hiding what lies under it
    // Height of a flat entity above the XY plane: a point's or line start's Z, a polyline's
    // elevation, an arc's or circle's centre Z; 0 when the file gives none.
    double elevation = 0;
};

struct CadLayer {
    QString name;
    int color = 7; // colour index, always positive here; `on` keeps the sign's meaning
    std::int32_t trueColor = -1;
    int lineType = -1;
    int lineWeight = LineWeightDefault;
    bool on = true;
    bool frozen = false;
    bool locked = false;
};

struct CadLineType {
    QString name;
    std::vector<double> dashes; // as the drawing gives them
};

struct CadBlock {
    QString name;
    double baseX = 0;
    double baseY = 0;
    int flags = 0;
    QString xrefPath; // path of an external reference, as stored
    bool xrefLoaded = false;
    std::vector<CadEntity> entities;

    bool isXRef() const { return (flags & 4) != 0; }
};

struct CadLayout {
    QString name;
    int block = -1; // the block holding its entities
    int tabOrder = 0;
    bool isModel() const;
};

// The active view of model space (the VPORT table entry "*ACTIVE").
struct CadActiveView {
    bool valid = false;
    double centerX = 0;
    double centerY = 0;
    double height = 0;
    double aspect = 1; // width / height
};

class CadDocument {
public:
    std::vector<CadLayer> layers;
    std::vector<CadLineType> lineTypes;
    std::vector<CadBlock> blocks;
    std::vector<CadLayout> layouts;
    CadActiveView activeView;
    int currentLayout = 0;
    // Extents the file states ($EXTMIN, $EXTMAX); invalid when it states none.
    CadBox headerExtents;
    QString version; // $ACADVER
    int defaultLineWeight = 25; // $LWDEFAULT
    double lineTypeScale = 1; // $LTSCALE, for the dashes of every line type
    // Sentences the drawing's information adds about how the file was read: a code page read as
    // another, entities that carry data no reader here understands and were not drawn.
    QStringList loadNotes;

    // Index by name without regard to case; -1 when there is none.
    int layerIndex(const QString& name) const;
    int blockIndex(const QString& name) const;
    int layoutIndex(const QString& name) const;
    int lineTypeIndex(const QString& name) const;
    // The layer of that name, made when it is missing.
    int ensureLayer(const QString& name);

    int modelLayout() const; // -1 when there is none
    const CadLayout* layout(int index) const;
    // The block of the current layout; -1 when there is none.
    int currentBlock() const;

    // Entities of a layout's own block counted per kind (inserted blocks not opened).
    std::array<int, CadEntityKindCount> countByKind(int layoutIndex) const;

    // Extents of a layout with its inserts opened, computed from the geometry; invalid when empty.
    CadBox extents(int layoutIndex) const;
    CadBox blockExtents(int blockIndex) const;

    // Walks a block's entities in drawing order, opening inserts and dimensions after `visit` has
    // seen them (their attributes follow their block's entities). `toDrawing` maps the entity's
    // coordinates to the walked block's; `layer`, `color`, `trueColor`, `lineWeight` and `lineType`
    // are the ones in force after by-block inheritance (color and line type may still be by layer).
    struct Visit {
        const CadEntity& entity;
        const QTransform& toDrawing;
        int layer;
        int color;
        std::int32_t trueColor;
        int lineWeight;
        int depth;
        int lineType;
    };
    enum class VisitResult { Continue, SkipChildren, Stop };
    // True when the walk left out some of what block references place: blocks nested deeper than
    // MaxInsertDepth, or placements beyond the budget below.
    bool forEachEntity(int blockIndex, const std::function<VisitResult(const Visit&)>& visit) const;

    // Insert placement: block base to the insertion point, scaled and turned, for one array cell.
    static QTransform insertTransform(const CadEntity& insert, const CadBlock& block, int column, int row);

    // Limits that keep nested or arrayed inserts of hostile files from running away.
    static constexpr int MaxInsertDepth = 16;
    static constexpr int MaxArrayCells = 4096;
    static constexpr long long MaxVisits = 20'000'000;
    // What block references may place again in one walk. A block's first placement is free: it
    // costs no more than the file. Every further one counts its entities and their points (a
    // text's characters among them); once one of these would be passed, the walk opens no further
    // placement of a block it has placed before. A few kilobytes of nested blocks that fan out
    // would otherwise place billions. A large real drawing places a few hundred thousand entities
    // again, a handful of points each; an entity placed costs some hundred bytes drawn and as
    // much snapped to, so that a drawing stays within some hundreds of megabytes.
    static constexpr long long MaxPlacedEntities = 1'000'000;
    static constexpr long long MaxPlacedPoints = 4'000'000;
    // The points an entity counts for against MaxPlacedPoints: its own, its loops', a text's
    // characters, and for a hatch as many again as its fill keeps besides.
    static long long placedPoints(const CadEntity& e);
};

// The box of one entity's own geometry, in its block's coordinates (inserts: invalid).
CadBox entityBox(const CadEntity& e);

// Of one text, attribute or mtext no more than this many characters are laid out, drawn and
// counted in its box, an mtext's line breaks among them: real texts hold a few hundred, and
// shaping one costs more than its length. The entity keeps its whole text.
constexpr qsizetype MaxLaidOutTextChars = 8192;
// The part of a text that is laid out: all of it, or its first characters up to the limit, cut
// neither inside a character of two halves nor inside a stack.
QStringView laidOutText(const CadEntity& e);

} // namespace zorvex::cad
