#pragma once

#include "platform/cad/cad_box_tree.h"
#include "platform/cad/cad_document.h"

#include <QTransform>

#include <cstdint>
#include <vector>

// Object snap: the points of a layout's line work a cursor locks to. The layout is walked once with
// its inserts opened, every visible entity becomes pieces (segments, arcs and snap points) in
// drawing coordinates, and a box tree over the pieces answers each query from the few near it.
namespace zorvex::cad {

enum class SnapKind : std::uint8_t {
    Insertion, // of an insert or a text
    End, // of a line, arc or polyline segment
    Center, // of an arc, circle or ellipse
    Node, // a point entity
    Middle, // of a line, arc or polyline segment
    Normal, // foot of the perpendicular from the reference point
    Nearest, // the nearest point on any line work
    Intersection, // where two pieces cross
    Parallel, // on the line through the reference point along the acquired direction
};
constexpr int SnapKindCount = int(SnapKind::Parallel) + 1;

using SnapMask = std::uint16_t;
constexpr SnapMask snapBit(SnapKind kind)
{
    return SnapMask(1u << unsigned(kind));
}
constexpr SnapMask SnapNone = 0;
constexpr SnapMask SnapAll = SnapMask((1u << SnapKindCount) - 1);

const char* snapKindName(SnapKind kind);

// An entity met on the walk: where its coordinates are mapped from and the layer it is drawn on
// (layer "0" inside a block takes the insert's). Points into the document it was built from.
struct SnapSource {
    const CadEntity* entity = nullptr;
    QTransform toDrawing;
    int layer = -1;
};

// One piece in drawing coordinates. A segment runs from a to b; an arc turns counter-clockwise
// about centre a from angle `start` through `sweep` radians (2π: a full circle); a point piece is
// one snap point of kind `pointKind` at a.
struct SnapPiece {
    enum class Shape : std::uint8_t { Segment, Arc, Point };
    enum Offers : std::uint8_t { StartIsEnd = 1, FinishIsEnd = 2, HasMiddle = 4 };
    Shape shape = Shape::Point;
    std::uint8_t offers = 0;
    SnapKind pointKind = SnapKind::Node;
    double ax = 0;
    double ay = 0;
    double bx = 0;
    double by = 0;
    double radius = 0;
    double start = 0;
    double sweep = 0;
    int source = -1;
};

struct SnapQuery {
    double x = 0; // the cursor, drawing units
    double y = 0;
    double aperture = 0; // how far from the cursor a snap may lie, drawing units
    SnapMask mask = SnapAll;
    // The last point taken: perpendicular and parallel snaps start from it.
    bool hasReference = false;
    double refX = 0;
    double refY = 0;
    // The direction parallel snaps follow, acquired from a line the cursor touched before.
    bool hasDirection = false;
    double dirX = 0;
    double dirY = 0;
};

struct SnapResult {
    bool found = false;
    SnapKind kind = SnapKind::Nearest;
    double x = 0;
    double y = 0;
    double distance = 0; // from the cursor
    int source = -1; // -1 for a parallel snap, which belongs to no entity
    int piece = -1;
    // Direction of the segment the point lies on (0, 0 on arcs and points): what a parallel snap
    // may acquire.
    double dirX = 0;
    double dirY = 0;
};

class CadSnapIndex {
public:
    // Pieces of a layout's entities on layers that are on and not frozen, inserts opened.
    void build(const CadDocument& doc, int layoutIndex);
    void clear();
    // Built from this document's layout with its layers shown and frozen as they are now.
    bool isCurrent(const CadDocument& doc, int layoutIndex) const;

    // The best snap: the nearest of the point snaps (insertion, end, centre, node, middle,
    // perpendicular, intersection), else the nearest point on the line work, else a parallel one;
    // ties go to the kind listed first, then to the earlier piece.
    SnapResult snap(const SnapQuery& query) const;
    // The same answer from a plain scan of every piece: the peer that the tree is measured and
    // checked against.
    SnapResult snapByScan(const SnapQuery& query) const;

    const std::vector<SnapSource>& sources() const { return sources_; }
    const std::vector<SnapPiece>& pieces() const { return pieces_; }
    const SnapSource* sourceOf(const SnapResult& result) const;
    int layout() const { return layout_; }

private:
    const CadDocument* doc_ = nullptr;
    int layout_ = -1;
    size_t blockCount_ = 0;
    std::vector<std::uint8_t> layerState_;
    std::vector<SnapSource> sources_;
    std::vector<SnapPiece> pieces_;
    CadBoxTree tree_;
};

} // namespace zorvex::cad
