#pragma once

#include "foundation/real_point.h"
#include "takeoff_model/annotation.h"

#include <vector>

namespace zorvex {

// The enabled state of the manager's actions that annotation modes change.
struct TKroDwgMgrAnnotationActions {
    bool AddComment = false;
    bool AddArrow = false;
    bool AddHighlight = false;
    bool HighlightKinds = false;
    bool SelectObject = false;
    bool Close = false;
    bool Cancel = false;
    bool Load = true;
    bool Rotate = false;
    bool Scale = false;
    bool MouseEnabled = false;
    bool MouseDraw = false;
    bool ShowPoints = false;
};

// What a press did.
enum class TKroAnnotationPress { Ignored, PointAdded, CommentAdded, Closed, Moved };

// The manager's annotation modes, apart from any widget: what the next press places, the points
// placed so far, closing by count, moving a comment or an arrow point, the rubber band's ends and
// the enabled state of the annotation actions. Points are drawing coordinates.
class TKroDwgMgrAnnotator {
public:
    explicit TKroDwgMgrAnnotator(TAnnotation& Annotation);

    TAnnotation& Annotation() const { return annotation_; }
    TKroDwgMgrAnnotationActions Actions;

    TAnnotationType AnnotationType() const { return type_; }
    const std::vector<TKroRealPoint>& Points() const { return points_; }
    bool Moving() const { return moving_; }
    int MoveIndex() const { return moveIndex_; }
    int MovePoint() const { return movePoint_; }
    int MoveCount() const { return moveCount_; }

    // Last chosen line settings, shared by comments, arrows and highlights.
    TColor LastLineColor = 255;
    int LastLineWidth = 2;
    int LastLineStyle = 0;

    bool AssociatedArrow = false;
    int AssociatedComment = -1;
    int AssociatedLocation = 0;

    // The rubber band: from BandStart through the mouse to BandEnd.
    TKroRealPoint BandStart;
    TKroRealPoint BandEnd;
    // Segments of the band at a mouse move; 0 draws none.
    int BandSegments() const;

    // The comment a press places (its text, font, style and width from the comment dialog).
    TCommentInfo PendingComment;

    void EnableAnnotationActions(bool Enable, int SelectedCount);
    void EnterAnnotationMode();
    // Leaves every mode; ViewerSelected, CanRotate and EmptyCell decide "Rotate..." and "Scale...".
    void EndAnnotationMode(bool ViewerSelected, int SelectedCount, bool CanRotate, bool EmptyCell);

    void StartComment(const TCommentInfo& Comment);
    // AttachedStart: the first point on the comment box when the arrow is attached.
    void StartArrow(const TKroRealPoint* AttachedStart);
    void StartHighlight(TAnnotationType Kind);
    void StartSelect();
    void StartMoveComment(int Index);
    // False for the first point of an attached arrow, which stays on its comment box.
    bool StartMoveArrowPoint(int Index, int Point);

    TKroAnnotationPress Press(const TKroRealPoint& P);
    // "End Arrow/Close Highlight": adds what was placed. False when too few points are placed.
    bool Close();

    // The zoom annotations are drawn at: viewer DpiX / screen DPI, times the raster viewer's
    // Scale / 100 x 2 or the CAD viewer's Scale x 0.5.
    static double AnnotationZoom(int ViewerDpiX, double ScreenDpi, bool RasterViewer, double ViewerScale);

private:
    TAnnotation& annotation_;
    TAnnotationType type_ = at_None;
    std::vector<TKroRealPoint> points_;
    bool moving_ = false;
    int moveIndex_ = -1;
    int movePoint_ = -1;
    int moveCount_ = 1;
};

} // namespace zorvex
