/*
 * Turns mouse events on a drawing into takeoff points and carries a run from StartFunction to its
 * modal result. ProcessViewerMouse converts the pixel to a drawing point and, depending on button
 * and mode, adds it through AddTakeoffPoint or snaps the cursor and moves the rubber band.
 * FinishTakeoff then branches by mode; scale and deskew read their line from the first two entries
 * of the point list. Snapping and the band both start from the shared anchor, so the band is taken
 * off before points are added or deleted.
 */
#include "takeoff_windows/os_takeoff_machine.h"

#include "foundation/rounding_combo.h"
#include "platform/core/number_text.h"
#include "platform/sound/sound_player.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/point_list.h"

#include <QLocale>

namespace zorvex {

TKroOSTakeoffMachine::TKroOSTakeoffMachine(TKroAdvDrawListOS& Engine, TKroDigCtrlHost& Host, TKroOSTakeoffHost& OSHost)
    : TKroDigCtrlMachine(Engine, Host)
    , engineOS_(Engine)
    , osHost_(OSHost)
{
    // The locale gives a string, of which the first character is kept; an empty one falls back to
    // a period.
    const QString point = QLocale().decimalPoint();
    decimalPoint_ = point.isEmpty() ? QChar(u'.') : point.front();
}

void TKroOSTakeoffMachine::ResetMouseAction()
{
    const TTabletAction mode = TabletAction();
    mouseAction_ = mode == taNone || (mode == taScale && ScaleState != 1) ? osm_None : osm_Draw;
}

void TKroOSTakeoffMachine::SetViewTool(bool Checked, TOSMouseAction MouseAction)
{
    if (Checked)
        mouseAction_ = MouseAction;
    else
        ResetMouseAction();
}

void TKroOSTakeoffMachine::SetTabletAction(TTabletAction Value)
{
    Batch batch(*this);
    // Stored first, because UpdateActionStates reads the mode back through TabletAction.
    storeTabletAction(Value);
    UpdateActionStates();
    if (Value == taPrint)
        engineOS_.Preview();
}

bool TKroOSTakeoffMachine::OpenTabletContext()
{
    osHost_.SetupMeasuring();
    // FinishTakeoff answers mrCancel while this flag is off, so it has to be on before a run can
    // end with a result.
    SetTabletOpen(true);
    return true;
}

int TKroOSTakeoffMachine::ResetPointEntry()
{
    SetTabletOpen(true);
    // With ba_NoButton as the last action, the next press counts as a new click in the modes that
    // take one point per press. The point list is not emptied here; the scale entry does that
    // itself before calling.
    lastButtonAction_ = ba_NoButton;
    button_ = ba_NoButton;
    clickFilter_.Forget();
    SetFirstPoint(true);
    return 0;
}

void TKroOSTakeoffMachine::ShowStatusText(const QString& Text)
{
    // While highlighting, whatever text a caller passes is replaced by the fixed one.
    TKroDigCtrlMachine::ShowStatusText(TabletAction() == taHighlight ? QStringLiteral("Highlighting") : Text);
}

void TKroOSTakeoffMachine::UpdateActionStates()
{
    Batch batch(*this);
    TKroDigCtrlMachine::UpdateActionStates();
    const TTabletAction mode = TabletAction();
    // This is a range test on the enum values, so a mode inserted between taCount and taArea would
    // get the snap toolbar too.
    setToolbar(TKroTakeoffToolbar::Snap, mode >= taCount && mode <= taArea);
}

void TKroOSTakeoffMachine::MoveSelectedPoint(const TKroRealPoint& P)
{
    Batch batch(*this);
    engineOS_.ChangeSelectedPointXY(P);
    // Moving a point is a single step: the mode goes back to the saved one as soon as the point
    // has its new place.
    SetTabletAction(SavedTabletAction());
    Host().RepaintTakeoff();
}

void TKroOSTakeoffMachine::PlayTakeoffSound()
{
    playTakeoffSound(SoundAction, SoundFile);
}

void TKroOSTakeoffMachine::AddTakeoffPoint(bool Closing, double X, double Y)
{
    Batch batch(*this);
    const TTabletAction mode = TabletAction();
    // A click that selects a layer adds no point and makes no sound.
    if (mode == taSelectLayer)
        return;
    PlayTakeoffSound();
    // Deskew bypasses the base class's point entry. The second point makes the host finish the
    // entry; the prompt is set again on that click too, and FinishDeskew clears it.
    if (mode == taDeskew) {
        AddMovePoint(X, Y);
        ShowStatusText(QStringLiteral("Digitize second point on horizontal line."));
        if (pointCount() > 1)
            Host().PostFinishEntry();
        SetFirstPoint(false);
        return;
    }
    TKroDigCtrlMachine::AddTakeoffPoint(Closing, X, Y);
    UpdateActionStates();
}

TKroRealPoint TKroOSTakeoffMachine::SnapToAngle(const TKroRealPoint& P) const
{
    // The namespace prefix is needed: inside the class the member of the same name hides the free
    // function, and the three-argument call would not compile.
    return zorvex::SnapToAngle(P, anchor_, snapAngleIndex_);
}

TKroRealPoint TKroOSTakeoffMachine::SnapToGrid(const TKroRealPoint& P) const
{
    // The spacing is worked out on each call, so a change of units, grid item or resolution takes
    // effect at the next cursor move.
    return zorvex::SnapToGrid(P, anchor_, SnapGridSpacing(engineOS_.GetUnits(), snapGridIndex_, engineOS_.XRes));
}

TKroRealPoint TKroOSTakeoffMachine::SnapCursorPoint(const TKroRealPoint& P)
{
    TKroRealPoint q = P;
    const TTabletAction mode = TabletAction();
    const bool pastFirst = !IsFirstPoint();
    // Snapping is relative to the anchor, so it needs a first point. If both indexes are above 0,
    // the angle is used and the grid is not tried.
    if ((mode == taContLine || mode == taSecLine || mode == taArea || mode == taHighlight) && pastFirst) {
        if (snapAngleIndex_ > 0 && snapEnabled_)
            q = SnapToAngle(P);
        else if (snapGridIndex_ > 0 && snapEnabled_)
            q = SnapToGrid(P);
    }
    // Scale and deskew show a band as well, but they are not in the snapping condition above, so
    // theirs ends at the unsnapped cursor.
    if ((mode == taScale || mode == taContLine || mode == taSecLine || mode == taArea || mode == taDeskew
            || mode == taHighlight)
        && pastFirst)
        UpdateRubberBand(q, false);
    return q;
}

void TKroOSTakeoffMachine::UpdateRubberBand(const TKroRealPoint& Q, bool bSnap)
{
    TKroPointList* l = list();
    const int count = l ? l->Count() : 0;
    const TTabletAction mode = TabletAction();
    const bool area = mode == taArea || mode == taHighlight;
    const int shape = area && l ? l->GetCurrentPointCount() : 0;
    const TKroBandPlan plan = RubberBandPlan(mode, count, IsFirstPoint(), shape);
    // A plan without a band leaves the one on the screen alone; taking it off is the job of
    // RubberBandOff.
    if (!plan.Draw)
        return;
    // Modes without a closing edge pass (0, 0) as the third point. It has to stay the same between
    // calls, since the band compares all three points to detect a repeated request.
    const TKroRealPoint third = plan.ToAreaStart ? engineOS_.StartPoint : TKroRealPoint();
    rubberband_.Rubberband(anchor_, Q, third, true, bSnap, plan.Count);
}

void TKroOSTakeoffMachine::ProcessViewerMouse(TButtonAction ButtonCode, Qt::KeyboardModifiers, int X, int Y)
{
    Batch batch(*this);
    const TKroRealPoint p = osHost_.ScreenToDrawing(QPoint(X, Y));
    if (mouseAction_ == osm_Draw) {
        // Read before it is overwritten: the single-point modes below need the previous event to
        // tell a new press from a drag.
        const TButtonAction prev = GetLastButtonAction();
        SetLastButtonAction(ButtonCode);
        osHost_.SetTabletCursor(-1, -1);
        const TTabletAction mode = TabletAction();
        // While the points are shown, presses and moves test for a point under the cursor instead
        // of adding one. Another button code ends this and brings back the popup menu and the
        // takeoff cursor. A point being moved is exempt, as its click must reach the branch below.
        if (engineOS_.ShowPoints() && mode != taMovePoint) {
            if (ButtonCode == ba_NoAction || ButtonCode == ba_Point || ButtonCode == ba_NoButton) {
                engineOS_.TestPoint(p.X, p.Y);
            } else {
                osHost_.ShowViewPopup();
                engineOS_.SetShowPoints(false);
                osHost_.RestoreTakeoffCursor();
            }
        } else if (ButtonCode == ba_Point) {
            RubberBandOff();
            Display().CurrentText = QStringLiteral("0.0");
            changed();
            if (mode == taMovePoint) {
                MoveSelectedPoint(p);
                engineOS_.SetShowPoints(false);
                UpdateActionStates();
                return;
            }
            const bool single = mode == taScale || mode == taCount || mode == taSecLine || mode == taDeskew
                || mode == taCopyObject || mode == taMoveObject;
            if (single) {
                // A press and two moves with the button held arrive as three ba_Point events. Just
                // the first follows ba_NoButton or ba_NoAction, so one point is added.
                if (prev == ba_NoAction || prev == ba_NoButton)
                    AddTakeoffPoint(false, p.X, p.Y);
            } else if (clickFilter_.Accept(p, moveDelta_)) {
                AddTakeoffPoint(false, p.X, p.Y);
            }
        } else if (ButtonCode == ba_NoButton) {
            // This call also moves the rubber band, so it is made in each mode, not just in those
            // that show a length below.
            const TKroRealPoint q = SnapCursorPoint(p);
            clickFilter_.Forget();
            if ((mode == taContLine || mode == taSecLine || mode == taArea) && !IsFirstPoint()) {
                // The length runs from the last point entered to the snapped cursor, so the figure
                // matches the end of the band.
                const double d
                    = engineOS_.DualDistance(engineOS_.PointRXY(engineOS_.LastPoint()), engineOS_.PointRXY(q));
                QString text = formatFixedPrecision(d, 16, engineOS_.NumDecimals);
                // The replacement looks for a period in the formatted text: under a comma locale
                // 12.5 is shown as 12,5.
                if (decimalPoint_ != u'.')
                    text.replace(u'.', decimalPoint_);
                Display().CurrentText = std::move(text);
                changed();
            }
        }
    }
    osHost_.SetTabletCursor(p.X, p.Y);
}

void TKroOSTakeoffMachine::SnapAngleChanged(int Index)
{
    Batch batch(*this);
    snapAngleIndex_ = Index;
    storedSnapAngle_ = Index;
    // Choosing an angle turns the active grid off, while index 0 leaves the grid as it was. With
    // grid 2 active, angle 1 gives angle 1 and grid 0; the stored grid index is not touched.
    if (Index > 0)
        snapGridIndex_ = 0;
    UpdateViewStatus();
}

void TKroOSTakeoffMachine::SnapGridChanged(int Index)
{
    Batch batch(*this);
    snapGridIndex_ = Index;
    storedSnapGrid_ = Index;
    if (Index > 0)
        snapAngleIndex_ = 0;
    UpdateViewStatus();
}

void TKroOSTakeoffMachine::SelectSnapItems(int AngleIndex, int GridIndex)
{
    snapAngleIndex_ = AngleIndex >= 0 && AngleIndex <= 3 ? AngleIndex : 0;
    // The number of grid items depends on the units, so an index kept from other units may not
    // fit. With five items, index 5 falls back to 0, as a negative one does.
    snapGridIndex_ = GridIndex >= 0 && GridIndex < GridItems().size() ? GridIndex : 0;
    changed();
}

QStringList TKroOSTakeoffMachine::GridItems() const
{
    return SnapGridItems(engineOS_.GetUnits());
}

void TKroOSTakeoffMachine::UpdateViewStatus()
{
    Batch batch(*this);
    TKroTakeoffDisplay& d = Display();
    if (!osHost_.HasDrawing()) {
        d.StatusPanels[1].clear();
        d.StatusPanels[2].clear();
        d.StatusPanels[3].clear();
        changed();
        return;
    }
    d.StatusPanels[1] = QStringLiteral("Snap: None");
    if (snapAngleIndex_ > 0)
        d.StatusPanels[1] = QStringLiteral("Snap: ") + SnapAngleItems().value(snapAngleIndex_);
    if (snapGridIndex_ > 0)
        d.StatusPanels[1] = QStringLiteral("Snap: ") + GridItems().value(snapGridIndex_);
    const int units = engineOS_.GetUnits();
    const int code = engineOS_.GetRounding();
    const int index = roundingIndexOf(units, code);
    // An index of 0 or less reads as None even when the code is not 0. The caret added below marks
    // rounding up.
    if (code == 0 || index <= 0) {
        d.StatusPanels[2] = QStringLiteral("Round: None");
    } else {
        d.StatusPanels[2] = QStringLiteral("Round: ") + roundingItems(units).value(index);
        if (engineOS_.GetRoundUp())
            d.StatusPanels[2] += QStringLiteral(" ^");
    }
    changed();
}

void TKroOSTakeoffMachine::FinishTakeoff()
{
    Batch batch(*this);
    if (!GetTabletOpen()) {
        Host().SetModalResult(mrCancel);
    } else {
        // Closed before the mode is finished, so a second call without a new entry ends in
        // mrCancel. A scale line of no length opens it again through startScaleEntry.
        SetTabletOpen(false);
        Display().EditMenuEnabled = false;
        changed();
        switch (TabletAction()) {
        case taScale:
            ScaleByKnownDistance();
            break;
        case taCount:
            Host().SetModalResult(mrOk);
            break;
        case taContLine:
        case taSecLine:
            // One point makes no line and cancels the run; an empty list still answers mrOk.
            Host().SetModalResult(pointCount() == 1 ? mrCancel : mrOk);
            break;
        case taArea:
            // An area left open is closed by adding its first point again, which has to happen
            // before the area is calculated. The calculation's return value becomes the modal
            // result.
            if (!IsFirstPoint())
                AddTakeoffPoint(true, FirstPointXY().X, FirstPointXY().Y);
            Host().SetModalResult(CalcAreaAndShow(true));
            break;
        case taDeskew:
            FinishDeskew();
            break;
        default:
            break;
        }
    }
    button_ = ba_NoButton;
}

void TKroOSTakeoffMachine::startScaleEntry()
{
    ScaleState = 1;
    // ScaleByKnownDistance has already set the mode to taNone, so scale mode must be entered
    // again. The old points must go as well: entries 0 and 1 are the ones measured, and new clicks
    // would come after them.
    SetTabletAction(taScale);
    if (TKroPointList* l = list())
        l->Clear();
    ResetPointEntry();
    OpenTabletContext();
    button_ = ba_NoButton;
    mouseAction_ = osm_Draw;
}

void TKroOSTakeoffMachine::ScaleByKnownDistance()
{
    Batch batch(*this);
    RubberBandOff();
    SetTabletAction(taNone);
    osHost_.ApplyEntitySnap();

    TKroPointList* l = list();
    TKroKnownDistanceLine line;
    if (l && l->Count() >= 2)
        line = KnownDistanceLine(engineOS_.MakeRXY(l->Strings(0)), engineOS_.MakeRXY(l->Strings(1)));
    Skew = line.Skew;
    // Written as a negated comparison so that a length that is not a number is caught together
    // with zero.
    if (!(line.Length > 0)) {
        // Two clicks on one spot give no scale: the user digitizes the line again.
        message(QStringLiteral("Scale"), QString::fromLatin1(KnownDistanceZeroLine), mtWarning, mbOKOnly);
        startScaleEntry();
        return;
    }
    double distance = 0;
    // Asks until the distance is a number above zero; a cancelled dialog ends the run before the
    // factor is touched.
    for (;;) {
        const TKroOSTakeoffHost::TKroDistanceAnswer answer = osHost_.AskKnownDistance(engineOS_.GetUnits());
        if (!answer.Accepted) {
            Host().SetModalResult(mrCancel);
            return;
        }
        if (!answer.Valid) {
            message(
                Display().Caption, QStringLiteral("Number can only contain digits and decimal."), mtWarning, mbOKOnly);
            continue;
        }
        if (!(answer.Distance > 0)) {
            message(Display().Caption, QString::fromLatin1(KnownDistanceNotPositive), mtWarning, mbOKOnly);
            continue;
        }
        distance = answer.Distance;
        break;
    }
    const double factor = KnownDistanceFactor(distance, line.Length, engineOS_.GetUnits());
    engineOS_.SetFactor(factor);
    // The two points served as the scale line and are dropped once the factor is set, so they do
    // not count as takeoff points.
    if (TKroPointList* points = list())
        points->Clear();
    Host().SetModalResult(mrOk);
}

void TKroOSTakeoffMachine::FinishDeskew()
{
    Batch batch(*this);
    SetTabletAction(taNone);
    mouseAction_ = osm_None;
    osHost_.ApplyEntitySnap();
    TKroPointList* l = list();
    // With fewer than two points nothing is deskewed, yet the engine is cleared all the same. The
    // clearing comes last because the line is read from the list. No modal result is set, so this
    // step does not end the run.
    if (l && l->Count() > 1) {
        osHost_.DeskewFromLine(engineOS_.MakeRXY(l->Strings(0)), engineOS_.MakeRXY(l->Strings(1)));
        ShowStatusText(QString());
    }
    engineOS_.Clear();
}

void TKroOSTakeoffMachine::CloseAreaEndLine()
{
    Batch batch(*this);
    // Ignored before the first point, while the engine's last draw action counts as a shape in
    // progress, and while the mouse belongs to a view tool.
    if (IsFirstPoint() || IsShapeInProgress(engineOS_.LastDrawAction) || mouseAction_ != osm_Draw)
        return;
    RubberBandOff();
    TKroDigCtrlMachine::CloseAreaEndLine();
    // From the menu or the keyboard no mouse over the drawing brings a repaint: the closing edge
    // and the fill are shown at once.
    Host().RepaintTakeoff();
}

// As with closing, the points taken away disappear without waiting for the mouse; the band,
// anchored at a point that may be gone, is taken off first.
void TKroOSTakeoffMachine::DeleteLast()
{
    Batch batch(*this);
    RubberBandOff();
    TKroDigCtrlMachine::DeleteLast();
    Host().RepaintTakeoff();
}

void TKroOSTakeoffMachine::DeleteAll()
{
    Batch batch(*this);
    RubberBandOff();
    TKroDigCtrlMachine::DeleteAll();
    Host().RepaintTakeoff();
}

void TKroOSTakeoffMachine::DeleteSelectedObject()
{
    Batch batch(*this);
    RubberBandOff();
    TKroDigCtrlMachine::DeleteSelectedObject();
    Host().RepaintTakeoff();
}

void TKroOSTakeoffMachine::CloseOK()
{
    Batch batch(*this);
    RubberBandOff();
    engineOS_.UsingBlank_or_NameChanged = false;
    // The drawing is saved from here just when no takeoff mode is active; a rotation or a resize
    // is what makes it changed.
    const bool decide = TabletAction() == taNone && osHost_.CanSaveDrawing()
        && (osHost_.DrawingRotation() != 0 || osHost_.IsDrawingResized());
    if (decide) {
        if (ShowClosePrompt) {
            bool showAgain = ShowClosePrompt;
            bool alwaysSave = AlwaysSaveChanges;
            const int answer = osHost_.AskSaveChanges(showAgain, alwaysSave);
            if (answer == mrYes) {
                // A failed save keeps the window open, and so does an answer other than Yes or No.
                // In both cases the two check boxes are not taken over.
                if (!osHost_.SaveChangedDrawing())
                    return;
            } else if (answer != mrNo) {
                return;
            }
            ShowClosePrompt = showAgain;
            // With the prompt off, the drawing is saved without asking, or its changes are passed
            // over if saving is not set either.
            AlwaysSaveChanges = alwaysSave;
        } else if (AlwaysSaveChanges) {
            if (!osHost_.SaveChangedDrawing())
                return;
        }
    }
    TKroDigCtrlMachine::CloseOK();
}

bool TKroOSTakeoffMachine::CloseBox()
{
    if (!TakeoffChanged())
        return true;
    // This preset is the answer when the prompt is off; otherwise the user's choice replaces it.
    int answer = AlwaysSaveChanges ? mrYes : mrNo;
    if (ShowClosePrompt)
        answer = message(QStringLiteral("Close Takeoff Window"),
            QStringLiteral("You have changed this takeoff. Would you like to keep the changes? Press Yes to keep "
                           "them, No to discard them, Cancel to go on with the takeoff."),
            mtConfirmation, mbYesNoCancel, mbYes);
    if (answer == mrYes) {
        // Closes the window unless the takeoff is incomplete, which keeps it open with its complaint.
        CloseOK();
        return false;
    }
    // True lets the caller close the window and drop the points, which is the answer No. Cancel
    // gives false and the takeoff goes on.
    return answer == mrNo;
}

void TKroOSTakeoffMachine::ExitCancel()
{
    RubberBandOff();
    engineOS_.UsingBlank_or_NameChanged = false;
    TKroDigCtrlMachine::ExitCancel();
}

void TKroOSTakeoffMachine::ToggleSelectObject()
{
    Batch batch(*this);
    // Drops a zoom or pan tool first, so that the mouse belongs to the takeoff again before the
    // selection is switched.
    SetViewTool(false, osm_None);
    TKroDigCtrlMachine::ToggleSelectObject();
}

void TKroOSTakeoffMachine::PrepareTakeoffWindow()
{
    Batch batch(*this);
    TKroDigCtrlMachine::PrepareTakeoffWindow();
    const QString point = QLocale().decimalPoint();
    decimalPoint_ = point.isEmpty() ? QChar(u'.') : point.front();
    MouseBusy = false;
    // Comes after the base class's preparation because it derives the mouse action from the mode
    // and ScaleState.
    ResetMouseAction();
    osHost_.RestoreTakeoffCursor();
    if (TabletAction() == taScale)
        osHost_.PostScalePrompt();
}

int TKroOSTakeoffMachine::RunScaleTakeoff()
{
    Batch batch(*this);
    Display().CountText.clear();
    Display().LengthText.clear();
    Display().AreaText.clear();
    changed();
    ScaleState = 1;
    SetTabletAction(taScale);
    // Points from an earlier run would otherwise be taken as the ends of the scale line.
    if (TKroPointList* l = list())
        l->Clear();
    ResetPointEntry();
    OpenTabletContext();
    button_ = ba_NoButton;
    return 1;
}

void TKroOSTakeoffMachine::ScalePromptArrived()
{
    Batch batch(*this);
    const int answer = message(QStringLiteral("Scale"), QStringLiteral("Digitize 2 points a known distance apart."),
        mtConfirmation, mbOKCancel);
    // OK opens the entry afresh and gives the mouse to drawing; another answer cancels the run
    // before a point is taken.
    if (answer == mrOk) {
        ScaleState = 1;
        osHost_.ShowSelectedViewer();
        ResetPointEntry();
        OpenTabletContext();
        mouseAction_ = osm_Draw;
    } else {
        Host().SetModalResult(mrCancel);
    }
}

int TKroOSTakeoffMachine::StartFunction(const QString& sCaption, TTabletAction tAction)
{
    {
        // The inner block ends this batch before the base class's StartFunction is called at the
        // bottom.
        Batch batch(*this);
        Display().InfoScalePanel.clear();
        changed();
        // A mode that takes points needs a drawing: if none is loaded and reloading fails, the run
        // stops before the window is prepared. Mode taNone goes on without one.
        if (tAction != taNone && !osHost_.HasDrawing() && !osHost_.ReloadDrawing())
            return mrAbort;
        osHost_.PrepareRun(tAction);
        snapEnabled_ = tAction != taNone;
        if (tAction == taScale || tAction == taDeskew)
            rubberband_.SetLineColor(clRed);
        if (tAction == taScale) {
            Display().Caption = sCaption;
            // Scale mode returns here with 1 and does not pass through the base class's
            // StartFunction, so the caption is set just above.
            return RunScaleTakeoff();
        }
        if (tAction != taNone) {
            engineOS_.ChangeSRC(engineOS_.SRC());
            OpenTabletContext();
        }
    }
    return TKroDigCtrlMachine::StartFunction(sCaption, tAction);
}

} // namespace zorvex
