/*
 * Decides what the takeoff window's object commands may do and which state they lead to, returning
 * plain values for the caller to apply. ObjectMenuState works out the popup items from the
 * selection, and ObjectCommandState gives the mode, flags, cursor and popup for the chosen
 * command. DragBandPlan then tells which neighbours a dragged vertex is joined to. No state is
 * kept here, but some tests compare enum values by order and so depend on how TDrawAction and
 * TTabletAction are arranged.
 */
#include "takeoff_windows/takeoff_edit_rules.h"

#include <numbers>

namespace zorvex {

bool IsCommentAction(TDrawAction Action)
{
    return Action == daAnnotateStart || Action == daAnnotateLine || Action == daAnnotateEnd
        || Action == daAnnotateFont;
}

// The swap is its own inverse, so applying it twice gives back the first action.
TDrawAction ChangedSign(TDrawAction Action)
{
    switch (Action) {
    case daMove:
        return daNegMove;
    case daNegMove:
        return daMove;
    case daCircle1:
        return daNegCircle1;
    case daNegCircle1:
        return daCircle1;
    case daRect1:
        return daNegRect1;
    case daNegRect1:
        return daRect1;
    default:
        return Action;
    }
}

bool ChangeSignAllowed(TDrawAction Selected)
{
    if (Selected == daPoint || Selected == daAnnotateFont)
        return false;
    // A range test on the enum order: actions from daAnnotateStart through daHighlightEnd are
    // refused. An action inserted between those two in TDrawAction would be refused as well.
    return Selected < daAnnotateStart || Selected > daHighlightEnd;
}

TKroObjectMenuState ObjectMenuState(const TKroObjectMenuInput& In)
{
    TKroObjectMenuState s;
    // Worked out first because the other point commands build on it. SelectLayers needs ShowPoints
    // off, so it is not offered together with them.
    s.Delete = In.ShowPoints && In.PointSelected;
    s.Edit = s.Delete;
    s.Copy = s.Delete && !IsCommentAction(In.SelectedAction);
    s.Move = s.Delete;
    s.Rotate = s.Delete;
    s.ChangeSign = s.Delete && ChangeSignAllowed(In.SelectedAction);
    s.SelectLayers = In.EntitySelected && !In.ShowPoints;
    return s;
}

TKroObjectCommandState ObjectCommandState(TKroObjectCommand Command, TTabletAction ObjectType)
{
    TKroObjectCommandState s;
    switch (Command) {
    case TKroObjectCommand::Select:
        // Select hands back the object's own mode, whereas the other commands replace it with an
        // editing mode.
        s.Mode = ObjectType;
        s.ShowPoints = true;
        s.Cursor = crKroSelect;
        s.Popup = TKroObjectPopup::View;
        break;
    case TKroObjectCommand::Edit:
        s.Mode = taEditObject;
        s.EditObject = true;
        s.Cursor = crKroEdit;
        s.Popup = TKroObjectPopup::Edit;
        break;
    case TKroObjectCommand::Copy:
    case TKroObjectCommand::Move:
        // Copy and Move share the CopyObject flag, cursor and popup; Mode is what tells them
        // apart.
        s.Mode = Command == TKroObjectCommand::Copy ? taCopyObject : taMoveObject;
        s.CopyObject = true;
        s.Cursor = crKroEdit;
        s.Popup = TKroObjectPopup::CopyMove;
        break;
    }
    return s;
}

QString StopCommandCaption(TKroObjectCommand Command)
{
    return Command == TKroObjectCommand::Copy ? QStringLiteral("Stop Copying") : QStringLiteral("Cancel Move");
}

int ObjectCursorNumber(bool ShowPoints, TTabletAction Mode, int LastCursor)
{
    // Tested before the mode, so the selection cursor wins even if an edit mode is still set.
    if (ShowPoints)
        return crKroSelect;
    if (Mode == taEditObject || Mode == taCopyObject || Mode == taMoveObject)
        return crKroEdit;
    return LastCursor;
}

TKroObjectTurn ObjectTurnForTag(int Tag)
{
    TKroObjectTurn t;
    // Tags 10 and 20 are taken by the flips and cannot mean turns of 10 or 20 degrees. Other tags
    // are converted to radians: 90 gives pi / 2, and 0 gives no turn.
    if (Tag == 10)
        t.MirrorHoriz = true;
    else if (Tag == 20)
        t.MirrorVert = true;
    else
        t.Radians = Tag * 2 * std::numbers::pi / 360;
    return t;
}

bool TurnsObject(TDrawAction FirstAction)
{
    return FirstAction != daCircle1 && FirstAction != daCircle2 && FirstAction != daCircle3;
}

bool CanInsertVertex(bool AllowInsert, TTabletAction ObjectType)
{
    return AllowInsert && (ObjectType == taContLine || ObjectType == taArea || ObjectType == taHighlight);
}

TKroDragBand DragBandPlan(TTabletAction ObjectType, int Dragged, int PointCount)
{
    TKroDragBand b;
    // An index outside the list leaves Count at 0, so no band is drawn.
    if (Dragged < 0 || Dragged >= PointCount)
        return b;
    const auto inside = [PointCount](int i) { return i >= 0 && i < PointCount; };
    switch (ObjectType) {
    case taArea:
    case taHighlight:
        // Closed figures: the first and last vertices are neighbours.
        if (PointCount < 2)
            return b;
        b.Count = 2;
        // The neighbours wrap around the figure. With 4 points, dragging vertex 0 gives Anchor 3
        // and Third 1, and dragging vertex 3 gives 2 and 0. With 2 points both are the same
        // vertex.
        b.Anchor = Dragged == 0 ? PointCount - 1 : Dragged - 1;
        b.Third = Dragged == PointCount - 1 ? 0 : Dragged + 1;
        return b;
    case taContLine: {
        // An open line's end vertices have one neighbour.
        const int prev = Dragged - 1;
        const int next = Dragged + 1;
        if (inside(prev) && inside(next)) {
            b = { 2, prev, next };
        } else if (inside(prev) || inside(next)) {
            b.Count = 1;
            // Dragging vertex 4 of 5 has no next vertex, so the single segment runs from vertex 3.
            b.Anchor = inside(prev) ? prev : next;
        }
        return b;
    }
    case taSecLine: {
        // Sections are vertex pairs: 0-1, 2-3, ...
        const int paired = Dragged % 2 == 1 ? Dragged - 1 : Dragged + 1;
        // Vertex 3 pairs with 2. Vertex 4 of 5 would pair with 5, which does not exist yet, so an
        // unfinished section gets no band.
        if (inside(paired)) {
            b.Count = 1;
            b.Anchor = paired;
        }
        return b;
    }
    default:
        return b;
    }
}

QString EditPointStatus(int Index, TDrawAction Action)
{
    if (Index < 0)
        return QString();
    // Index counts from 0 and the text from 1. No space is put between the number and the caption.
    return QStringLiteral("Point Number: ") + QString::number(Index + 1) + DrawActionCaption(Action);
}

QString ArcRefusal(int SelectedIndex)
{
    // An empty string means consent; index 0 and negative indexes get the refusal.
    if (SelectedIndex > 0)
        return QString();
    return QStringLiteral("The first point of a takeoff cannot be the middle point of an arc.");
}

bool StyleMenuEnabled(TTabletAction Mode)
{
    // Both tests rely on the order of TTabletAction: the modes from taCount through taArea pass
    // here, and those from taAnnotate on pass below, except taRotateDeskew.
    if (Mode >= taCount && Mode <= taArea)
        return true;
    return Mode >= taAnnotate && Mode != taRotateDeskew;
}

TColor RubberBandColorFor(TTabletAction Mode, TColor LineColor)
{
    // TColor holds red in its lowest byte, so 255 is pure red.
    return Mode == taScale || Mode == taDeskew ? TColor(255) : LineColor;
}

} // namespace zorvex
