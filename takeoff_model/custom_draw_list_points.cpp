// The measuring engine's points: adding, deleting, selecting and hit-testing them.
#include "takeoff_model/custom_draw_list.h"
#include "takeoff_model/custom_draw_list_internal.h"

#include "platform/core/number_text.h"
#include "takeoff_model/stored_fields.h"

#include <algorithm>
#include <cmath>

namespace zorvex {

// Edits the current cell's point list and finds points in it by position. The hit tests write
// SelectedPoint as a line index, and deleting, moving or reading a selected point goes by that
// index, so a hit test or another selection has to come first. LastDrawAction tells what the next
// point continues from, which is why adding and the single-point deletions set it again before
// raising OnChangeLastPoint. The list is looked up afresh in the methods that use the current
// cell, and its absence is handled there.
void TKroCustomDrawList::AddPoint(double X, double Y, TDrawAction theAction)
{
    TKroPointList* list = CurrentList();
    if (!list)
        return;
    // Cleared first, so that a true value at the test below can only come from the calls in
    // between, such as an extent hook asking for a full repaint.
    Redraw = false;
    list->Add(TKroPointList::MakePointLine(theAction, { X, Y }));
    list->SetIndex(list->Count() - 1);
    if (theAction != daCircle3) {
        UpdateExtentX(roundHalfEvenInt(X));
        UpdateExtentY(roundHalfEvenInt(Y));
    }
    LastDrawAction = theAction;
    // No pending window events are handled here: a click or close handled in the middle of an
    // update could re-enter the engine or free the drawing list under it.
    if (Redraw)
        Draw();
    else
        DrawNewPoint(X, Y, theAction);
    raise(OnChangeLastPoint, this);
    setEdit();
}

TDrawAction TKroCustomDrawList::GetAction(int iLine) const
{
    const TKroPointList* list = CurrentList();
    if (!list || iLine < 0 || iLine >= list->Count())
        return daNone;
    return list->ActionAt(iLine);
}

// The results are zeroed along with the points, even when there is no current list, so no earlier
// quantity stays on show.
void TKroCustomDrawList::DeleteAll()
{
    if (TKroPointList* list = CurrentList())
        list->Clear();
    area_ = 0;
    count_ = 0;
    length_ = 0;
    subTotal_ = 0;
    areaString_.clear();
    countString_.clear();
    lengthString_.clear();
    subTotalString_.clear();
    segmentString_.clear();
    raise(OnChangeLastPoint, this);
    Draw();
}

// A refused deletion returns early: no event, no repaint, and LastDrawAction stays as it was.
void TKroCustomDrawList::DeleteLast()
{
    TKroPointList* list = CurrentList();
    if (list && list->Count() > 0) {
        const TDrawAction last = list->ActionAt(list->Count() - 1);
        // The range test relies on the order of the TDrawAction values; daAnnotateFont is tested
        // by itself because the range does not cover it.
        if ((last >= daAnnotateStart && last <= daHighlightEnd) || last == daAnnotateFont) {
            warn(QStringLiteral("Annotation"),
                QStringLiteral("You can not delete an annotation or highlight using delete last point. Select the "
                               "annotation or highlight and use Delete Object."));
            return;
        }
        list->Delete(list->Count() - 1);
    }
    LastDrawAction = list && list->Count() > 0 ? list->ActionAt(list->Count() - 1) : daNone;
    raise(OnChangeLastPoint, this);
    Draw();
}

// Does not call Draw itself; the event is raised even when nothing was selected.
void TKroCustomDrawList::DeleteSelectedPoint()
{
    TKroPointList* list = CurrentList();
    if (SelectedPoint != -1 && list && list->Count() > 0) {
        if (SelectedPoint >= 0 && SelectedPoint < list->Count())
            list->DeletePoint(SelectedPoint);
        const TTabletAction kind = TabletAction();
        // These two kinds report daClose while points remain, whatever the last line holds;
        // DeletePoint replaces this with the real last action.
        if ((kind == taContLine || kind == taArea) && list->Count() > 0)
            LastDrawAction = daClose;
        else
            LastDrawAction = list->Count() > 0 ? list->ActionAt(list->Count() - 1) : daNone;
        SelectedPoint = -1;
    }
    raise(OnChangeLastPoint, this);
}

// When a point is hit, OnChangeLastPoint is raised twice, first by DeleteSelectedPoint and then
// here.
void TKroCustomDrawList::DeletePoint(double X, double Y)
{
    TestPoint(X, Y);
    if (SelectedPoint != -1)
        DeleteSelectedPoint();
    const TKroPointList* list = CurrentList();
    LastDrawAction = list && list->Count() > 0 ? list->ActionAt(list->Count() - 1) : daNone;
    SelectedPoint = -1;
    SetShowPoints(false);
    raise(OnChangeLastPoint, this);
}

// StartPoint is the annotation's first line. Neither an event nor a repaint follows, so that is
// left to the caller.
void TKroCustomDrawList::DeleteAnnotation(int StartPoint)
{
    TKroPointList* list = CurrentList();
    if (!list || StartPoint < 0)
        return;
    while (StartPoint < list->Count()) {
        const TDrawAction a = list->ActionAt(StartPoint);
        if (a != daAnnotateStart && a != daAnnotateLine && a != daAnnotateEnd && a != daAnnotateFont)
            break;
        list->Delete(StartPoint);
        if (a == daAnnotateEnd)
            break;
    }
}

// The last line of the list gives an empty text, since a line must follow it.
QString TKroCustomDrawList::GetAnnotateLine(int iLine, bool& bReturn) const
{
    const TKroPointList* list = CurrentList();
    if (!list || iLine < 0 || iLine + 1 >= list->Count()) {
        bReturn = false;
        return QString();
    }
    // Three fields are skipped and the rest is taken whole, so the text may itself contain the
    // field separator.
    stored::FieldReader fields(list->Strings(iLine));
    fields.next();
    fields.next();
    fields.next();
    bReturn = list->ActionAt(iLine + 1) == daAnnotateLine;
    return fields.rest().toString();
}

void TKroCustomDrawList::ChangeSelectedPointXY(const TKroRealPoint& Value)
{
    TKroPointList* list = CurrentList();
    if (!list || SelectedPoint < 0 || SelectedPoint >= list->Count())
        return;
    // SetRealPoint writes at the list's cursor, so the cursor is moved to the selected line and
    // put back afterwards.
    const int cursor = list->Index();
    list->SetIndex(SelectedPoint);
    list->SetRealPoint(Value);
    list->SetIndex(cursor);
}

TDrawAction TKroCustomDrawList::SelectedPointType() const
{
    const TKroPointList* list = CurrentList();
    if (!list || SelectedPoint < 0 || SelectedPoint >= list->Count())
        return daNone;
    return list->ActionAt(SelectedPoint);
}

TKroRealPoint TKroCustomDrawList::SelectedPointXY() const
{
    const TKroPointList* list = CurrentList();
    if (!list || SelectedPoint < 0 || SelectedPoint >= list->Count())
        return {};
    return list->ParsedLines()[static_cast<std::size_t>(SelectedPoint)].Point;
}

TKroRealPoint TKroCustomDrawList::LastPoint() const
{
    const TKroPointList* list = CurrentList();
    if (!list || list->Count() == 0)
        return {};
    return list->ParsedLines().back().Point;
}

// The reach is a square, not a circle: with SelectRad 5 around (10, 10), (14, 14) is hit but (15,
// 10) is not. The scan runs to the end, so of several hits the latest line wins, not the closest.
int TKroCustomDrawList::nearestLine(const TKroPointList& List, double X, double Y) const
{
    int candidate = -1;
    const std::vector<TKroPointLine>& parsed = List.ParsedLines();
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const TKroRealPoint& point = parsed[i].Point;
        if (std::fabs(point.X - X) < SelectRad && std::fabs(point.Y - Y) < SelectRad)
            candidate = static_cast<int>(i);
    }
    return candidate;
}

// The index stored refers to EditPointList, not to the current cell's list, and the shape range is
// left alone.
void TKroCustomDrawList::TestEditPoint(double X, double Y)
{
    SelectedPoint = EditPointList ? nearestLine(*EditPointList, X, Y) : -1;
}

void TKroCustomDrawList::TestPoint(double X, double Y)
{
    TKroPointList* list = CurrentList();
    if (!list) {
        SelectedPoint = -1;
        return;
    }
    const int candidate = nearestLine(*list, X, Y);
    // A miss or a second hit on the same point keeps the stored range; only SelectedPoint follows
    // the miss to -1.
    if (candidate != SelectedPoint && candidate >= 0) {
        const int last = list->Count() - 1;
        int first = SelectedPolyStart;
        int end = SelectedPolyEnd;
        bool known = true;
        switch (list->ActionAt(candidate)) {
        case daNone:
        case daPoint:
        case daAnnotateStart:
            first = end = candidate;
            break;
        case daMove:
        case daLine:
        case daClose:
        case daNegMove:
        case daArc2:
        case daArc3:
        case daHighlightStart:
        case daHighlightLine:
        case daHighlightEnd:
            first = list->FindFirst(candidate);
            end = list->FindLast(candidate);
            break;
        case daCircle1:
        case daRect1:
        case daNegCircle1:
        case daNegRect1:
            first = candidate;
            end = candidate + 2;
            break;
        case daCircle2:
        case daRect2:
            first = candidate - 1;
            end = candidate + 1;
            break;
        case daCircle3:
        case daRect3:
            first = candidate - 2;
            end = candidate;
            break;
        default:
            known = false;
            break;
        }
        if (known) {
            // Clamped because a shape may still be unfinished: a daRect1 on the last line, 7,
            // would end at 9 and is cut to 7.
            SelectedPolyStart = std::max(0, first);
            SelectedPolyEnd = std::min(last, end);
        }
    }
    SelectedPoint = candidate;
}

} // namespace zorvex
