#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "takeoff_model/draw_action.h"
#include "takeoff_model/point_list.h"

#include <memory>
#include <utility>
#include <vector>

namespace zorvex {

enum TKroUndoAction { uaAddPoint, uaMovePoint, uaDeletePoint, uaChangeToArc };

// One step of the vertex editor's undo stack. UNeighbours holds the neighbours' actions before
// the step touched them (working-copy indexes as they were then), so an undo gives back exactly
// what was there.
struct TKroUndoEntry {
    TKroUndoAction UAction = uaAddPoint;
    int UIndex = -1;
    TDrawAction ULastAction = daNone;
    TKroRealPoint UPoint;
    TDrawAction ULastActionNext = daNone;
    std::vector<std::pair<int, TDrawAction>> UNeighbours;
};

using TKroUndoArray = std::vector<TKroUndoEntry>;

// Edits one takeoff object of a cell's point list through a working copy: point selection, move,
// insert, delete, arcs and undo, then writes back or discards. Whole-object move, copy and
// rotation write straight into the cell's list.
class TKroEditObject {
public:
    TKroEditObject() = default;

    void Initialize(TKroPointList* APointList, int AIndex, TTabletAction AObjectType, bool AEditing);

    TKroPointList* PointList() const { return pointList_; }
    TKroEditPointList* WorkingPointList() const { return workingPointList_.get(); }
    int StartIndex() const { return startIndex_; }
    int EndIndex() const { return endIndex_; }
    TTabletAction ObjectType() const { return objectType_; }
    bool AllowInsert() const { return allowDelete_; }
    bool Dragging() const { return dragging_; }
    void SetDragging(bool Value) { dragging_ = Value; }
    bool Busy() const { return busy_; }
    void SetBusy(bool Value) { busy_ = Value; }

    int SelectedPoint() const { return selectedPoint_; }
    void SetSelectedPoint(int Value);
    const TKroRealPoint& SelectedPoint_Previous() const { return selectedPointPrev_; }
    const TKroRealPoint& SelectedPoint_Next() const { return selectedPointNext_; }
    TDrawAction SelectedAction_Previous() const { return selectedActionPrev_; }
    TDrawAction SelectedAction() const { return selectedAction_; }
    TDrawAction SelectedAction_Next() const { return selectedActionNext_; }
    TKroRealPoint SelectedPointReal() const;

    bool AllowArc() const;
    bool AllowDelete() const;
    bool AllowUndo() const { return !undoStack_.empty(); }
    int PointCount() const { return workingPointList_ ? workingPointList_->Count() : 0; }
    const TKroUndoArray& UndoStack() const { return undoStack_; }

    void UpdateSelectedPoint(const TKroRealPoint& Value);
    void AddPoint(TDrawAction AAction, const TKroRealPoint& APoint);
    void AddPoint(TDrawAction AAction, const TKroRealPoint& APoint, int AIndex);
    void NewPoint(const TKroRealPoint& APoint);
    // False, with nothing changed, when no point is selected or the neighbours the deletion would
    // adjust lie outside the working copy.
    bool DeleteSelectedPoint();
    void ChangeToArc(int AIndex);
    void Undo();

    void MoveObject(double AX, double AY);
    void CopyObject(double AX, double AY);
    void RotateObject(double AAngle, bool AMirrorHoriz, bool AMirrorVert);

    void FinishEdit(bool SaveChanges);

private:
    TKroEditPointList& work() const;
    void appendTranslated(double AX, double AY);
    void replaceObjectAtEnd();

    TKroPointList* pointList_ = nullptr;
    std::unique_ptr<TKroEditPointList> workingPointList_;
    int startIndex_ = -1;
    int endIndex_ = -1;
    TTabletAction objectType_ = taNone;
    bool allowDelete_ = false;
    bool dragging_ = false;
    bool busy_ = false;
    int selectedPoint_ = -1;
    TKroRealPoint selectedPointPrev_;
    TKroRealPoint selectedPointNext_;
    TDrawAction selectedActionPrev_ = daNone;
    TDrawAction selectedAction_ = daNone;
    TDrawAction selectedActionNext_ = daNone;
    TKroUndoArray undoStack_;
};

} // namespace zorvex
