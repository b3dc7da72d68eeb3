/*
 * Edits one takeoff object through a working copy of its lines, cut out of a larger point list.
 * Initialize must come first: it copies the lines and notes where they sat. The point operations
 * then change just that copy and push entries that Undo pops in reverse order, while whole-object
 * move, copy and rotation write to the point list at once and record no undo step. FinishEdit
 * writes the copy back or drops it, and then releases the copy, so a new edit needs Initialize
 * again.
 */
#include "viewers/kro_object_edit.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zorvex {

namespace {

using Adjustments = std::vector<std::pair<int, TDrawAction>>;

// What deleting point S with action A does to its neighbours.
Adjustments deleteAdjustments(TDrawAction A, int S)
{
    switch (A) {
    case daMove:
        return { { S + 1, daMove } };
    case daNegMove:
        return { { S + 1, daNegMove } };
    // An arc or curve can't survive the loss of one of its points, so its remaining points fall
    // back to straight lines. Deleting the daArc2 at index 3 turns index 4 into a daLine.
    case daArc2:
        return { { S + 1, daLine } };
    case daArc3:
        return { { S - 1, daLine } };
    // When the first point goes, the next one must start the object, so it becomes a daMove
    // instead of a daLine.
    case daArc0:
        if (S == 0)
            return { { 1, daMove }, { S + 2, daLine } };
        return { { S + 1, daLine }, { S + 2, daLine } };
    case daCloseArea:
        return { { S - 1, daClose } };
    case daHighlightStart:
        return { { S + 1, daHighlightStart } };
    case daHighlightEnd:
        return { { S - 1, daHighlightEnd } };
    case daArrowStart:
        return { { S + 1, daArrowStart } };
    case daArrowEnd:
        return { { S - 1, daArrowEnd } };
    // A curve's points lie side by side, and the offsets differ by which of them is deleted. With
    // S = 1 the curve starts at point 0, which stays the object's daMove, while points 2 and 3
    // become lines.
    case daBez2:
        if (S == 1)
            return { { 0, daMove }, { S + 1, daLine }, { S + 2, daLine } };
        return { { S - 1, daLine }, { S + 1, daLine }, { S + 2, daLine } };
    case daBez3:
        return { { S - 2, S == 2 ? daMove : daLine }, { S - 1, daLine }, { S + 1, daLine } };
    case daBez4:
        return { { S - 3, S == 3 ? daMove : daLine }, { S - 2, daLine }, { S - 1, daLine } };
    default:
        return {};
    }
}

} // namespace

// Gives the working copy to the methods that can't run without one; it throws before Initialize
// and after FinishEdit.
TKroEditPointList& TKroEditObject::work() const
{
    if (!workingPointList_)
        throw std::logic_error("The vertex editor has no object being edited");
    return *workingPointList_;
}

void TKroEditObject::Initialize(TKroPointList* APointList, int AIndex, TTabletAction AObjectType, bool AEditing)
{
    if (!APointList)
        throw std::invalid_argument("The vertex editor needs a point list");
    pointList_ = APointList;
    workingPointList_ = std::make_unique<TKroEditPointList>();
    // Any line of the object will do as AIndex, because the search widens it to the whole object.
    // Both ends are inclusive.
    startIndex_ = pointList_->FindFirst(AIndex);
    endIndex_ = pointList_->FindLast(AIndex);
    objectType_ = AObjectType;
    selectedPoint_ = -1;
    dragging_ = false;
    busy_ = false;
    undoStack_.clear();

    const auto& parsed = pointList_->ParsedLines();
    for (int i = startIndex_; i <= endIndex_; ++i)
        workingPointList_->AddPoint(parsed[i].Action, parsed[i].Point);

    auto& w = *workingPointList_;
    // The lines themselves overrule the type passed in: an object that opens with a highlight
    // action is edited as a highlight.
    if (w.Count() > 0) {
        const TDrawAction first = w.getPointAction(0);
        if (first == daHighlightStart || first == daHighlightLine || first == daHighlightEnd)
            objectType_ = taHighlight;
    }
    // A closed shape may repeat its first point at the end. That copy is dropped while editing, or
    // one corner would be two separate points to drag; FinishEdit writes the closing line again.
    // The match is exact, and the count test keeps a single point from being compared with itself.
    if (AEditing && (objectType_ == taArea || objectType_ == taHighlight) && w.Count() > 1) {
        const TKroRealPoint a = w.getPoint(0);
        const TKroRealPoint b = w.getPoint(w.Count() - 1);
        if (a.X == b.X && a.Y == b.Y)
            w.Delete(w.Count() - 1);
    }
    // Circles and rectangles are told by their first action and keep their number of points.
    // AllowInsert reads this same flag, so inserting is barred for them too.
    allowDelete_ = false;
    if (objectType_ == taContLine || objectType_ == taArea || objectType_ == taHighlight) {
        const TDrawAction first = w.Count() > 0 ? w.getPointAction(0) : daNone;
        allowDelete_ = first != daCircle1 && first != daRect1 && first != daNegCircle1 && first != daNegRect1;
    }
}

// Takes a snapshot of the point's action and of its two neighbours at the moment of selection. An
// index outside the copy is stored, but the earlier snapshot stays.
void TKroEditObject::SetSelectedPoint(int Value)
{
    // Selecting the same index again refreshes nothing, which is why NewPoint sets selectedPoint_
    // to -1 first.
    if (Value == selectedPoint_)
        return;
    selectedPoint_ = Value;
    if (!workingPointList_ || Value < 0 || Value >= workingPointList_->Count())
        return;
    const auto& w = *workingPointList_;
    const int last = w.Count() - 1;
    // Neighbours wrap around the ends, as in a ring: with five points, point 0 has point 4 before
    // it and point 1 after it.
    const int prev = Value == 0 ? last : Value - 1;
    const int next = Value == last ? 0 : Value + 1;
    selectedPointPrev_ = w.getPoint(prev);
    selectedActionPrev_ = w.getPointAction(prev);
    selectedPointNext_ = w.getPoint(next);
    selectedActionNext_ = w.getPointAction(next);
    selectedAction_ = w.getPointAction(Value);
}

TKroRealPoint TKroEditObject::SelectedPointReal() const
{
    if (!workingPointList_ || selectedPoint_ < 0 || selectedPoint_ >= workingPointList_->Count())
        return {};
    return workingPointList_->getPoint(selectedPoint_);
}

bool TKroEditObject::AllowDelete() const
{
    if (selectedPoint_ < 0 || !allowDelete_ || !workingPointList_)
        return false;
    // The minimum leaves a usable shape after the deletion: a line keeps at least two points, an
    // area or highlight at least three.
    const int n = workingPointList_->Count();
    if (objectType_ == taContLine)
        return n >= 3;
    if (objectType_ == taArea || objectType_ == taHighlight)
        return n >= 4;
    return false;
}

bool TKroEditObject::AllowArc() const
{
    if (!workingPointList_)
        return false;
    const auto& w = *workingPointList_;
    const int n = w.Count();
    const int s = selectedPoint_;
    // Point 0 is excluded because a segment needs a point before it, and only a straight segment
    // can become an arc.
    if (s < 1 || s >= n || w.getPointAction(s) != daLine)
        return false;
    // An arc takes two segments. In an area the last point may still start one, since the ring
    // closes on point 0 and ChangeToArc adds the missing end; an open line has nothing after its
    // last point.
    const bool last = s == n - 1;
    if (objectType_ == taArea)
        return last || w.getPointAction(s + 1) == daLine;
    if (objectType_ == taContLine)
        return !last && w.getPointAction(s + 1) == daLine;
    return false;
}

void TKroEditObject::UpdateSelectedPoint(const TKroRealPoint& Value)
{
    auto& w = work();
    if (selectedPoint_ < 0 || selectedPoint_ >= w.Count())
        return;
    // The old position must be saved before setPoint overwrites it. Each call pushes its own
    // entry, so a drag that calls this repeatedly takes as many undo steps.
    TKroUndoEntry e;
    e.UAction = uaMovePoint;
    e.UIndex = selectedPoint_;
    e.ULastAction = w.getPointAction(selectedPoint_);
    e.UPoint = w.getPoint(selectedPoint_);
    undoStack_.push_back(std::move(e));
    w.setPoint(selectedPoint_, Value);
}

void TKroEditObject::AddPoint(TDrawAction AAction, const TKroRealPoint& APoint)
{
    AddPoint(AAction, APoint, selectedPoint_);
}

// Inserts before AIndex, or appends when AIndex equals the count. The selection isn't shifted, so
// a caller that inserts at or before it must select again.
void TKroEditObject::AddPoint(TDrawAction AAction, const TKroRealPoint& APoint, int AIndex)
{
    auto& w = work();
    if (AIndex < 0 || AIndex > w.Count())
        throw std::out_of_range("Invalid Point List index");
    TKroUndoEntry e;
    e.UAction = uaAddPoint;
    e.UIndex = AIndex;
    e.ULastAction = AAction;
    e.UPoint = APoint;
    undoStack_.push_back(std::move(e));
    if (AIndex == w.Count())
        w.AddPoint(AAction, APoint);
    else
        w.InsertPoint(AAction, APoint, AIndex);
}

void TKroEditObject::NewPoint(const TKroRealPoint& APoint)
{
    auto& w = work();
    int s = -1;
    int e = -1;
    // The search reports the segment nearest to APoint; its end index e is where the new point
    // goes, and a negative e means no segment was found.
    w.ClosestLineDistance(APoint, s, e, objectType_);
    if (e < 0)
        return;
    const TDrawAction lineAction = objectType_ == taHighlight ? daHighlightLine : daLine;
    if (e >= 1) {
        AddPoint(lineAction, APoint, e);
    } else {
        // Inserting before point 0 makes the new point the start of the object, so it takes over
        // the opening action and the old first point becomes an ordinary line point.
        const TDrawAction firstAction = w.getPointAction(0);
        w.setPointAction(0, lineAction);
        AddPoint(firstAction, APoint, 0);
        // After the undo removes the new point, the old first point is point 0 again.
        undoStack_.back().UNeighbours.push_back({ 0, firstAction });
    }
    selectedPoint_ = -1;
    SetSelectedPoint(e);
}

bool TKroEditObject::DeleteSelectedPoint()
{
    auto& w = work();
    const int s = selectedPoint_;
    if (s < 0 || s >= w.Count())
        return false;
    const TDrawAction action = w.getPointAction(s);
    // Every neighbour is checked before anything is recorded or changed, so a refusal leaves no
    // stray entry on the undo stack.
    const Adjustments adjust = deleteAdjustments(action, s);
    for (const auto& [i, a] : adjust) {
        if (i < 0 || i >= w.Count() || i == s)
            return false;
    }
    TKroUndoEntry e;
    e.UAction = uaDeletePoint;
    e.UIndex = s;
    e.ULastAction = action;
    e.UPoint = w.getPoint(s);
    // The old actions are read before the next loop overwrites them, and both loops run before the
    // deletion, while the indexes still fit.
    for (const auto& [i, a] : adjust)
        e.UNeighbours.push_back({ i, w.getPointAction(i) });
    undoStack_.push_back(std::move(e));
    for (const auto& [i, a] : adjust)
        w.setPointAction(i, a);
    selectedPoint_ = -1;
    w.Delete(s);
    return true;
}

void TKroEditObject::ChangeToArc(int AIndex)
{
    auto& w = work();
    const int n = w.Count();
    if (AIndex < 0 || AIndex >= n)
        throw std::out_of_range("Invalid Point List index");
    TKroUndoEntry e;
    e.UAction = uaChangeToArc;
    e.UIndex = AIndex;
    e.ULastAction = w.getPointAction(AIndex);
    // With a following point, that point becomes the arc's end. For the last point the arc ends on
    // the start of the object, so a daArc3 is added there; daNone in ULastActionNext tells Undo to
    // delete this extra point rather than restore it.
    if (AIndex < n - 1) {
        e.ULastActionNext = w.getPointAction(AIndex + 1);
        undoStack_.push_back(std::move(e));
        w.setPointAction(AIndex, daArc2);
        w.setPointAction(AIndex + 1, daArc3);
    } else {
        e.ULastActionNext = daNone;
        undoStack_.push_back(std::move(e));
        w.setPointAction(AIndex, daArc2);
        w.AddPoint(daArc3, w.getPoint(0));
    }
}

void TKroEditObject::Undo()
{
    if (undoStack_.empty() || !workingPointList_)
        return;
    auto& w = *workingPointList_;
    // The entry is copied because pop_back destroys the one on the stack.
    const TKroUndoEntry e = undoStack_.back();
    undoStack_.pop_back();
    switch (e.UAction) {
    case uaAddPoint:
        w.Delete(e.UIndex);
        break;
    case uaMovePoint:
        if (!(w.getPoint(e.UIndex) == e.UPoint))
            w.setPoint(e.UIndex, e.UPoint);
        break;
    case uaChangeToArc:
        if (e.ULastActionNext != daNone)
            w.setPointAction(e.UIndex + 1, e.ULastActionNext);
        else
            w.Delete(e.UIndex + 1);
        // With four points and an arc made at index 3, the extra point at index 4 is deleted first
        // and then point 3 gets its old action back.
        w.setPointAction(e.UIndex, e.ULastAction);
        break;
    case uaDeletePoint:
        // Removing the last of five points leaves a count of 4 and a UIndex of 4, so that point is
        // appended again.
        if (e.UIndex == w.Count())
            w.AddPoint(e.ULastAction, e.UPoint);
        else
            w.InsertPoint(e.ULastAction, e.UPoint, e.UIndex);
        break;
    }
    // The neighbours get back the actions they had, whatever the deleted or added point was.
    for (const auto& [i, a] : e.UNeighbours)
        w.setPointAction(i, a);
    // An undo can shorten the list, and a selection past its end is cleared.
    if (selectedPoint_ >= w.Count())
        selectedPoint_ = -1;
}

// Shifts the whole object so that its first point lands on the target. The original lines stay,
// which makes this a copy.
void TKroEditObject::appendTranslated(double AX, double AY)
{
    const auto& w = work();
    if (w.Count() == 0)
        return;
    const TKroRealPoint first = w.getPoint(0);
    const double dx = AX - first.X;
    const double dy = AY - first.Y;
    for (const auto& line : w.ParsedLines())
        pointList_->AddPoint(line.Action, { line.Point.X + dx, line.Point.Y + dy });
}

void TKroEditObject::MoveObject(double AX, double AY)
{
    // Called for its exception alone: without a working copy it throws before any line is deleted.
    work();
    const TKroRealPoint first = workingPointList_->Count() ? workingPointList_->getPoint(0) : TKroRealPoint {};
    // Deleting from the end down keeps the lower indexes valid. The shifted lines are then
    // appended, so the object moves to the end of the list; the working copy keeps its old
    // coordinates.
    for (int i = endIndex_; i >= startIndex_; --i)
        pointList_->Delete(i);
    const double dx = AX - first.X;
    const double dy = AY - first.Y;
    for (const auto& line : workingPointList_->ParsedLines())
        pointList_->AddPoint(line.Action, { line.Point.X + dx, line.Point.Y + dy });
}

void TKroEditObject::CopyObject(double AX, double AY)
{
    appendTranslated(AX, AY);
}

void TKroEditObject::replaceObjectAtEnd()
{
    for (int i = endIndex_; i >= startIndex_; --i)
        pointList_->Delete(i);
    for (const auto& line : workingPointList_->ParsedLines())
        pointList_->AddPoint(line.Action, line.Point);
}

void TKroEditObject::RotateObject(double AAngle, bool AMirrorHoriz, bool AMirrorVert)
{
    auto& w = work();
    const int n = w.Count();
    if (n == 0)
        return;
    // The centre is the plain average of the points, not the centre of the enclosed area, so a
    // repeated closing point counts twice.
    double cx = 0;
    double cy = 0;
    for (const auto& line : w.ParsedLines()) {
        cx += line.Point.X;
        cy += line.Point.Y;
    }
    cx /= n;
    cy /= n;
    constexpr double pi = std::numbers::pi;
    for (int i = 0; i < n; ++i) {
        TKroRealPoint p = w.getPoint(i);
        // Mirroring wins over the angle, and the horizontal flag over the vertical one. With cy =
        // 10, a point at Y = 13 goes to Y = 7.
        if (AMirrorHoriz) {
            p.Y = 2 * cy - p.Y;
        } else if (AMirrorVert) {
            p.X = 2 * cx - p.X;
        } else {
            // Rotation keeps the distance from the centre and adds AAngle, in radians, to the
            // direction: around (0, 0), the point (1, 0) turned by pi/2 lands on (0, 1).
            const double r = std::hypot(p.X - cx, p.Y - cy);
            double a = std::atan2(p.Y - cy, p.X - cx) + AAngle;
            if (std::isfinite(a)) {
                a = std::remainder(a, 2 * pi);
            }
            p.X = cx + r * std::cos(a);
            p.Y = cy + r * std::sin(a);
        }
        // Unlike a move, a rotation changes the working copy too, so the next one builds on this
        // result.
        w.setPoint(i, p);
    }
    replaceObjectAtEnd();
}

void TKroEditObject::FinishEdit(bool SaveChanges)
{
    if (SaveChanges && workingPointList_ && pointList_) {
        auto& w = *workingPointList_;
        for (int i = endIndex_; i >= startIndex_; --i)
            pointList_->Delete(i);
        // The edited lines go back to where the object started, so it keeps its place among the
        // others even if its number of points has changed.
        int at = startIndex_;
        for (const QString& line : w.Lines())
            pointList_->Insert(at++, line);
        if (w.Count() > 0 && (objectType_ == taArea || objectType_ == taHighlight)) {
            // A highlight ends with its own end action: its reader and painter close it on that.
            const TDrawAction close = objectType_ == taArea ? daClose : daHighlightEnd;
            // This closing line stands in for the repeated point that Initialize removed, and
            // takes its position from the current first point, which may have been moved.
            pointList_->Insert(at, TKroPointList::MakePointLine(close, w.getPoint(0)));
        }
    }
    workingPointList_.reset();
    pointList_ = nullptr;
    undoStack_.clear();
    selectedPoint_ = -1;
}

} // namespace zorvex
