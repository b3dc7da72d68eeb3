/*
 * Runs the annotation modes as a small state machine that needs no widget. A Start method sets the
 * type and the action states, Press then places or moves something at each click, and Close turns
 * the collected points into an arrow or highlight in the annotation object. Neither Press nor
 * Close leaves the mode: the caller ends it with EndAnnotationMode, which also drops the points
 * and the moving flag.
 */
#include "drawing_manager/dwg_mgr_annotation_rules.h"

namespace zorvex {

namespace {

// Highlights the manager adds are outlines: fill code 1 draws no fill.
constexpr int NoFill = 1;

} // namespace

TKroDwgMgrAnnotator::TKroDwgMgrAnnotator(TAnnotation& Annotation)
    : annotation_(Annotation)
{
}

// An arrow point being moved has one segment per neighbour, and a moved comment has none. While
// placing, nothing is drawn before the first point; a polygon returns its point count, so one
// point gives 1 and two give 2.
int TKroDwgMgrAnnotator::BandSegments() const
{
    if (moving_)
        return type_ == at_Arrow ? moveCount_ : 0;
    switch (type_) {
    case at_Arrow:
    case at_HighlightCtrRad:
    case at_HighlightCirc3Pt:
    case at_HighlightRect:
        return points_.empty() ? 0 : 1;
    case at_HighlightPoly:
        return static_cast<int>(points_.size());
    default:
        return 0;
    }
}

void TKroDwgMgrAnnotator::EnableAnnotationActions(bool Enable, int SelectedCount)
{
    // Adding needs exactly one selected drawing; none or several switch these actions off.
    const bool on = Enable && SelectedCount == 1;
    Actions.AddArrow = on;
    Actions.AddComment = on;
    Actions.AddHighlight = on;
    Actions.HighlightKinds = on;
    Actions.SelectObject = on && annotation_.Count() > 0;
}

void TKroDwgMgrAnnotator::EnterAnnotationMode()
{
    Actions.Cancel = true;
    Actions.AddComment = false;
    Actions.Load = false;
    Actions.Rotate = false;
    Actions.Scale = false;
    Actions.AddHighlight = false;
    Actions.AddArrow = false;
    Actions.MouseEnabled = true;
    Actions.MouseDraw = true;
}

// The methods that start placing do not reset the moving flag, so a move has to be ended here
// before something new is placed. Otherwise Press would still take the click as a move.
void TKroDwgMgrAnnotator::EndAnnotationMode(bool ViewerSelected, int SelectedCount, bool CanRotate, bool EmptyCell)
{
    annotation_.ClearSelection();
    type_ = at_None;
    Actions.Cancel = false;
    Actions.Close = false;
    EnableAnnotationActions(ViewerSelected, SelectedCount);
    Actions.Load = true;
    Actions.Rotate = ViewerSelected && CanRotate;
    Actions.Scale = ViewerSelected && EmptyCell;
    Actions.MouseDraw = false;
    Actions.MouseEnabled = false;
    Actions.ShowPoints = false;
    moving_ = false;
    // Finished points are not drawn again as a stray polyline.
    points_.clear();
}

void TKroDwgMgrAnnotator::StartComment(const TCommentInfo& Comment)
{
    PendingComment = Comment;
    type_ = at_Comment;
    Actions.ShowPoints = false;
    EnterAnnotationMode();
}

void TKroDwgMgrAnnotator::StartArrow(const TKroRealPoint* AttachedStart)
{
    type_ = at_Arrow;
    EnterAnnotationMode();
    points_.clear();
    // An attached arrow already holds its first point, so a single press makes two and enables
    // Close.
    if (AttachedStart) {
        points_.push_back(*AttachedStart);
        BandStart = *AttachedStart;
    }
}

void TKroDwgMgrAnnotator::StartHighlight(TAnnotationType Kind)
{
    AssociatedComment = -1;
    AssociatedLocation = 0;
    type_ = Kind;
    EnterAnnotationMode();
    points_.clear();
}

void TKroDwgMgrAnnotator::StartSelect()
{
    type_ = at_None;
    Actions.Cancel = false;
    Actions.Close = false;
    // With false the selected count has no effect: the add and select actions all go off.
    EnableAnnotationActions(false, 1);
    Actions.Load = false;
    Actions.Rotate = false;
    Actions.Scale = false;
    Actions.MouseEnabled = true;
    Actions.ShowPoints = true;
}

void TKroDwgMgrAnnotator::StartMoveComment(int Index)
{
    // The index is stored unchecked; Press tests it against the comment count before using it.
    moving_ = true;
    moveIndex_ = Index;
    type_ = at_Comment;
    Actions.ShowPoints = false;
    EnterAnnotationMode();
}

bool TKroDwgMgrAnnotator::StartMoveArrowPoint(int Index, int Point)
{
    if (Index < 0 || Index >= annotation_.ArrowCount())
        return false;
    const TArrowInfo& arrow = annotation_.getArrowInfo(Index);
    const int count = static_cast<int>(arrow.PointList.size());
    // Besides bad indexes, this refuses point 0 of an arrow whose Associated is not -1.
    if (Point < 0 || Point >= count || (Point == 0 && arrow.Associated != -1))
        return false;
    moving_ = true;
    moveIndex_ = Index;
    movePoint_ = Point;
    const auto at = [&](int i) { return arrow.PointList[static_cast<std::size_t>(i)]; };
    // The band is tied to the neighbours of the moved point. In an arrow of four points, moving
    // point 2 runs it from point 1 through the mouse to point 3, two segments; moving point 3
    // leaves one segment from point 2.
    if (count == 1) {
        BandStart = BandEnd = at(0);
        moveCount_ = 1;
    } else if (Point == 0) {
        BandStart = BandEnd = at(1);
        moveCount_ = 1;
    } else if (Point == count - 1) {
        BandStart = BandEnd = at(Point - 1);
        moveCount_ = 1;
    } else {
        BandStart = at(Point - 1);
        BandEnd = at(Point + 1);
        moveCount_ = 2;
    }
    type_ = at_Arrow;
    Actions.ShowPoints = false;
    EnterAnnotationMode();
    return true;
}

TKroAnnotationPress TKroDwgMgrAnnotator::Press(const TKroRealPoint& P)
{
    // A move goes before placing. The item is copied, changed and written back through its setter,
    // and Moved is returned even when an index no longer fits and nothing was changed.
    if (moving_) {
        if (type_ == at_Comment && moveIndex_ >= 0 && moveIndex_ < annotation_.CommentCount()) {
            TCommentInfo c = annotation_.getCommentInfo(moveIndex_);
            c.X = P.X;
            c.Y = P.Y;
            annotation_.setCommentInfo(moveIndex_, c);
        } else if (type_ == at_Arrow && moveIndex_ >= 0 && moveIndex_ < annotation_.ArrowCount()) {
            TArrowInfo a = annotation_.getArrowInfo(moveIndex_);
            if (movePoint_ >= 0 && movePoint_ < static_cast<int>(a.PointList.size())) {
                a.PointList[static_cast<std::size_t>(movePoint_)] = P;
                annotation_.setArrowInfo(moveIndex_, a);
            }
        }
        return TKroAnnotationPress::Moved;
    }
    switch (type_) {
    case at_Comment: {
        // The pending comment is copied and kept, so each further press in this mode adds another
        // one.
        TCommentInfo c = PendingComment;
        c.Action = daAnnotateStart;
        c.X = P.X;
        c.Y = P.Y;
        annotation_.AddComment(c);
        return TKroAnnotationPress::CommentAdded;
    }
    case at_Arrow:
        points_.push_back(P);
        BandStart = P;
        Actions.Close = points_.size() >= 2;
        return TKroAnnotationPress::PointAdded;
    case at_HighlightPoly:
        points_.push_back(P);
        BandStart = P;
        // The first vertex stays the far end of the band while BandStart follows the latest one,
        // so the band shows the closing edge.
        if (points_.size() == 1)
            BandEnd = P;
        Actions.Close = points_.size() >= 3;
        return TKroAnnotationPress::PointAdded;
    case at_HighlightCtrRad:
    case at_HighlightCirc3Pt:
    case at_HighlightRect: {
        points_.push_back(P);
        // A circle by centre and radius is complete at its second point, the other two kinds at
        // their third.
        const std::size_t closing = type_ == at_HighlightCtrRad ? 2 : 3;
        if (points_.size() >= closing) {
            Close();
            return TKroAnnotationPress::Closed;
        }
        BandStart = P;
        if (points_.size() == 1)
            BandEnd = P;
        return TKroAnnotationPress::PointAdded;
    }
    default:
        return TKroAnnotationPress::Ignored;
    }
}

bool TKroDwgMgrAnnotator::Close()
{
    if (type_ == at_Arrow) {
        if (points_.size() < 2)
            return false;
        TArrowInfo a;
        a.Action = daArrowStart;
        a.PointList = points_;
        a.Width = LastLineWidth;
        a.Style = LastLineStyle;
        a.Color = LastLineColor;
        a.Associated = AssociatedArrow ? AssociatedComment : -1;
        a.AssociatedPosition = AssociatedArrow ? AssociatedLocation : 0;
        annotation_.AddArrow(a);
        return true;
    }
    // The starting values are the polygon's; the other kinds replace the action, and only centre
    // and radius lowers the least count to 2.
    TDrawAction action = daHighlightStart;
    std::size_t least = 3;
    switch (type_) {
    case at_HighlightPoly:
        break;
    case at_HighlightCtrRad:
        action = daCircleCtr;
        least = 2;
        break;
    case at_HighlightCirc3Pt:
        action = daCircle1;
        break;
    case at_HighlightRect:
        action = daRect1;
        break;
    default:
        return false;
    }
    if (points_.size() < least)
        return false;
    THighlightInfo h;
    h.Action = action;
    h.PointList = points_;
    h.Color = LastLineColor;
    h.Style = LastLineStyle;
    h.Width = LastLineWidth;
    h.FillStyle = NoFill;
    annotation_.AddHighlight(h);
    return true;
}

double TKroDwgMgrAnnotator::AnnotationZoom(int ViewerDpiX, double ScreenDpi, bool RasterViewer, double ViewerScale)
{
    // Without a usable screen resolution the zoom is 1, which also avoids a division by zero.
    if (ScreenDpi <= 0)
        return 1.0;
    // With a viewer at 192 and a screen at 96 the ratio is 2. A raster scale of 50 gives a factor
    // of 1, so zoom 2; a CAD scale of 3 gives 1.5, so zoom 3.
    const double s = RasterViewer ? ViewerScale / 100.0 * 2.0 : ViewerScale * 0.5;
    return ViewerDpiX / ScreenDpi * s;
}

} // namespace zorvex
