#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"
#include "takeoff_model/draw_action.h"

#include <QString>

namespace zorvex {

// The decisions of the takeoff window's object commands (edit, copy, move, rotate, flip, change
// sign), of comment placement and of the style hooks, apart from any widget.

// Comment lines are edited as text; they are never copied, moved, rotated or flipped.
bool IsCommentAction(TDrawAction Action);

// Change Sign swaps the first action of a figure between its positive and deduction forms; other
// actions stay as they are.
TDrawAction ChangedSign(TDrawAction Action);
// Whether Change Sign applies to a figure of which a point with this action is selected.
bool ChangeSignAllowed(TDrawAction Selected);

// What the view popup offers in select-object mode.
struct TKroObjectMenuInput {
    bool ShowPoints = false;
    bool PointSelected = false;
    TDrawAction SelectedAction = daNone;
    // The CAD viewer, or a vector PDF in the raster/PDF viewer, has an entity selected.
    bool EntitySelected = false;
};
struct TKroObjectMenuState {
    bool Delete = false;
    bool Edit = false;
    bool Copy = false;
    bool Move = false;
    bool Rotate = false;
    bool ChangeSign = false;
    bool SelectLayers = false;
};
TKroObjectMenuState ObjectMenuState(const TKroObjectMenuInput& In);

// The object commands and the states they put the window and the engine in.
enum class TKroObjectCommand { Select, Edit, Copy, Move };
enum class TKroObjectPopup { View, Edit, CopyMove };
struct TKroObjectCommandState {
    // The window's mode; for Select the object's own mode (ObjectType) comes back.
    TTabletAction Mode = taNone;
    bool ShowPoints = false;
    bool EditObject = false;
    bool CopyObject = false;
    int Cursor = crKroSelect;
    TKroObjectPopup Popup = TKroObjectPopup::View;
    // The rubber band may be drawn (only while a vertex is dragged, and then switched on there).
    bool BandEnabled = false;
};
TKroObjectCommandState ObjectCommandState(TKroObjectCommand Command, TTabletAction ObjectType);
// The caption of the one item of the copy/move popup.
QString StopCommandCaption(TKroObjectCommand Command);

// The viewer's cursor: the selection cursor while objects are selectable, the edit cursor while
// one is edited, copied or moved, else the last takeoff cursor.
int ObjectCursorNumber(bool ShowPoints, TTabletAction Mode, int LastCursor);

// Rotate and flip by an action's tag: 10 flips one way, 20 the other, anything else turns by the
// tag in degrees.
struct TKroObjectTurn {
    double Radians = 0;
    bool MirrorHoriz = false;
    bool MirrorVert = false;
};
TKroObjectTurn ObjectTurnForTag(int Tag);
// Circles stay as they are, but only those whose first action is a plain circle's.
bool TurnsObject(TDrawAction FirstAction);

// The mouse while an object is edited.
// A click off the vertices inserts one into a line, an area or a highlight that allows it.
bool CanInsertVertex(bool AllowInsert, TTabletAction ObjectType);
// The band while a vertex is dragged: Count segments from vertex Anchor through the cursor to
// vertex Third (working-list indexes); Count 0 draws none.
struct TKroDragBand {
    int Count = 0;
    int Anchor = -1;
    int Third = -1;
};
TKroDragBand DragBandPlan(TTabletAction ObjectType, int Dragged, int PointCount);
// The status text for the vertex under the cursor; empty without one.
QString EditPointStatus(int Index, TDrawAction Action);
// The refusal of Change to Arc on a vertex; empty when the segment may become an arc.
QString ArcRefusal(int SelectedIndex);
inline constexpr char kArcRefusalCaption[] = "Draw Arc";

// Styles.
// The Style menu is usable while measuring and in the comment and object modes.
bool StyleMenuEnabled(TTabletAction Mode);
// The rubber band is red while a scale or deskew line is drawn, else in the takeoff's colour.
TColor RubberBandColorFor(TTabletAction Mode, TColor LineColor);

} // namespace zorvex
