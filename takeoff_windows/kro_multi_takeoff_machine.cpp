/*
 * Extends the on-screen takeoff machine with entity snapping, takeoff from an entity, object copy
 * and move, and comments. A click enters at AddTakeoffPoint, which hands it to the host or snaps
 * it and passes it to the base class; cursor moves take a similar path through SnapCursorPoint.
 * IteratePoint instead feeds in points without snapping. The host pointer may be null, so calls to
 * it are guarded. Methods that change several display values open a Batch first.
 */
#include "takeoff_windows/kro_multi_takeoff_machine.h"

#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_windows/takeoff_multi_rules.h"

namespace zorvex {

TKroMultiTakeoffMachine::TKroMultiTakeoffMachine(
    TKroAdvDrawListOS& Engine, TKroDigCtrlHost& Host, TKroOSTakeoffHost& OSHost, TKroMultiTakeoffHost* MultiHost)
    : TKroOSTakeoffMachine(Engine, Host, OSHost)
    , multiHost_(MultiHost)
{
}

// Depends on the enum order: the measuring modes must stay together between taCount and taArea.
static bool isMeasuringMode(TTabletAction Mode)
{
    return Mode >= taCount && Mode <= taArea;
}

// Picks at most one kind of snap: entity first, then angle, then grid. A closing point comes back
// unchanged.
TKroRealPoint TKroMultiTakeoffMachine::SnapTakeoffPoint(bool Closing, TTabletAction Mode, double X, double Y)
{
    TKroRealPoint p { X, Y };
    if (Closing)
        return p;
    if (multiHost_ && multiHost_->EntitySnapActive() && Mode >= taScale && Mode <= taArea) {
        QString type;
        return multiHost_->NearestEntityPoint(p, type);
    }
    // Angle and grid snapping apply from a line's second point on; with both indexes above 0, the
    // grid is ignored.
    if ((Mode == taContLine || Mode == taSecLine || Mode == taArea) && !IsFirstPoint() && SnapEnabled()) {
        if (SnapAngleIndex() > 0)
            p = SnapToAngle(p);
        else if (SnapGridIndex() > 0)
            p = SnapToGrid(p);
    }
    return p;
}

void TKroMultiTakeoffMachine::AddTakeoffPoint(bool Closing, double X, double Y)
{
    const TTabletAction mode = TabletAction();
    if (mode == taDeskew) {
        TKroOSTakeoffMachine::AddTakeoffPoint(Closing, X, Y);
        return;
    }
    // These modes end here even without a host, so a copy or move click never becomes a takeoff
    // point.
    if (mode == taCopyObject || mode == taMoveObject) {
        if (multiHost_)
            multiHost_->PlaceObject(mode, X, Y);
        return;
    }
    // The host takes the whole entity, so the clicked position is not passed on and no single
    // point is added. This has to be decided before snapping.
    if (isMeasuringMode(mode) && multiHost_ && multiHost_->EntityTakeoffActive()) {
        multiHost_->TakeoffFromEntity();
        return;
    }
    const TKroRealPoint p = SnapTakeoffPoint(Closing, mode, X, Y);
    TKroOSTakeoffMachine::AddTakeoffPoint(Closing, p.X, p.Y);
    if (!multiHost_)
        return;
    if (mode == taCount && EngineOS().NumberPoints)
        multiHost_->RepaintViewer();
    if (mode == taCount || mode == taSecLine)
        multiHost_->CheckTakeoffSize();
}

// The magnifier receives the same snapped point that is returned, on both paths. An active entity
// cursor bypasses the base class, so the status text and rubber band are updated here.
TKroRealPoint TKroMultiTakeoffMachine::SnapCursorPoint(const TKroRealPoint& P)
{
    if (multiHost_ && Rubberband().Enabled() && multiHost_->EntityCursorActive()) {
        QString type;
        const TKroRealPoint q = multiHost_->NearestEntityPoint(P, type);
        ShowStatusText(type);
        if (!IsFirstPoint())
            UpdateRubberBand(q, true);
        multiHost_->MagnifierFollows(q);
        return q;
    }
    const TKroRealPoint q = TKroOSTakeoffMachine::SnapCursorPoint(P);
    if (multiHost_)
        multiHost_->MagnifierFollows(q);
    return q;
}

// The calls name TKroDigCtrlMachine explicitly to bypass the override in this class, which would
// snap the point again or start an entity takeoff. Modes without a case ignore the point.
void TKroMultiTakeoffMachine::IteratePoint(double X, double Y, bool FirstPoint, bool LastPoint, int PointType)
{
    switch (TabletAction()) {
    case taCount:
        TKroDigCtrlMachine::AddTakeoffPoint(false, X, Y);
        break;
    case taContLine:
    case taArea:
        iterateLinePoint(X, Y, FirstPoint, LastPoint, PointType);
        break;
    case taSecLine:
        // An inner point ends one section and starts the next.
        for (int i = SectionPointRepeats(FirstPoint, LastPoint); i > 0; --i)
            TKroDigCtrlMachine::AddTakeoffPoint(false, X, Y);
        break;
    default:
        break;
    }
}

void TKroMultiTakeoffMachine::iterateLinePoint(double X, double Y, bool FirstPoint, bool LastPoint, int PointType)
{
    Batch batch(*this);
    TKroAdvDrawListOS& engine = EngineOS();
    const TTabletAction mode = TabletAction();
    const TDrawAction a = IterateLineAction(PointType, FirstPoint, LastPoint, engine.Negative);
    engine.AddPoint(X, Y, a);
    const int n = pointCount();
    if (n <= 1) {
        engine.SetdigLength(0);
    } else if (!FirstPoint) {
        // Areas show their side lengths as positive even while the engine is in negative mode.
        const bool negative = mode == taArea ? false : engine.Negative;
        ShowLineLength(n - 1, negative);
    }
    Display().CountText = engine.digCountString();
    SetLastDrawAction(a);
    // After a last point the next one starts a new line or area.
    SetFirstPoint(LastPoint);
    if (mode == taArea && LastPoint)
        CalcAreaAndShow(true);
}

void TKroMultiTakeoffMachine::UpdateViewStatus()
{
    Batch batch(*this);
    // The base class runs first so that the host has the last word on panels 0 and 1. Without a
    // host or a drawing the base result stands.
    TKroOSTakeoffMachine::UpdateViewStatus();
    if (!multiHost_ || !OSHost().HasDrawing())
        return;
    TKroTakeoffDisplay& d = Display();
    multiHost_->ViewStatusPanels(d.StatusPanels[0], d.StatusPanels[1]);
    changed();
}

// ---------------------------------------------------------------------------------------------
// Object editing and comments

void TKroMultiTakeoffMachine::UpdateActionStates()
{
    Batch batch(*this);
    // While an object is edited the base class is skipped, so actions and toolbars not named below
    // keep their earlier state. Call this again once editing ends, to let the base class set them.
    if (!EngineOS().EditObject()) {
        TKroOSTakeoffMachine::UpdateActionStates();
        return;
    }
    TKroActionState& select = action(TKroTakeoffAction::SelectObject);
    select.Enabled = false;
    select.Checked = false;
    for (TKroTakeoffAction a : { TKroTakeoffAction::CloseArea_EndLine, TKroTakeoffAction::DeleteLast,
             TKroTakeoffAction::Arc, TKroTakeoffAction::Circle, TKroTakeoffAction::Rectangle,
             TKroTakeoffAction::Negative, TKroTakeoffAction::Annotate })
        action(a).Enabled = false;
    // The action is disabled above, yet its check mark still follows the engine's sign.
    action(TKroTakeoffAction::Negative).Checked = EngineOS().Negative;
    for (TKroTakeoffToolbar t : { TKroTakeoffToolbar::Measurement, TKroTakeoffToolbar::Scale,
             TKroTakeoffToolbar::Style, TKroTakeoffToolbar::StyleSimple, TKroTakeoffToolbar::Rounding,
             TKroTakeoffToolbar::Snap })
        setToolbar(t, false);
}

void TKroMultiTakeoffMachine::CloseOK()
{
    if (multiHost_) {
        // The object command ends as accepted before the base class closes; ExitCancel and Closing
        // end it with false.
        multiHost_->EndObjectCommand(true);
        multiHost_->BeforeCloseOK();
    }
    TKroOSTakeoffMachine::CloseOK();
}

void TKroMultiTakeoffMachine::ExitCancel()
{
    if (multiHost_)
        multiHost_->EndObjectCommand(false);
    TKroOSTakeoffMachine::ExitCancel();
}

void TKroMultiTakeoffMachine::Closing(int ModalResult)
{
    // Passes false whatever ModalResult says.
    if (multiHost_)
        multiHost_->EndObjectCommand(false);
    TKroOSTakeoffMachine::Closing(ModalResult);
}

void TKroMultiTakeoffMachine::AddAnnotation(double X, double Y)
{
    Batch batch(*this);
    SetLastButtonAction(ba_NoButton);
    TKroOSTakeoffMachine::AddAnnotation(X, Y);
    // Set after the base call, so the annotation cursor is off whatever that call did.
    EngineOS().DrawAnnotateCursor = false;
}

void TKroMultiTakeoffMachine::BeginComment(bool Accepted)
{
    Batch batch(*this);
    if (Accepted) {
        // Saving is skipped when annotation is already active; otherwise taAnnotate would
        // overwrite the mode saved earlier.
        if (TabletAction() != taAnnotate)
            setSavedTabletAction(TabletAction());
        SetTabletAction(taAnnotate);
    }
    // Taken from the current mode rather than from Accepted: a refused comment leaves both flags
    // matching the mode still in force.
    EngineOS().DrawAnnotateCursor = TabletAction() == taAnnotate;
    action(TKroTakeoffAction::Annotate).Checked = TabletAction() == taAnnotate;
}

} // namespace zorvex
