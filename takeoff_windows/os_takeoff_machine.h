#pragma once

#include "takeoff_model/gkernel.h"
#include "takeoff_windows/dig_ctrl_machine.h"
#include "takeoff_windows/kro_rubberband.h"
#include "takeoff_windows/takeoff_arithmetic.h"

#include <QPoint>

namespace zorvex {

class TKroAdvDrawListOS;

// What the on-screen machine asks of the window beyond the generic host: the viewer's coordinates,
// the tablet cursor mark, the known-distance and save prompts and the drawing's state.
class TKroOSTakeoffHost {
public:
    virtual ~TKroOSTakeoffHost() = default;
    // The drawing point under a viewer pixel.
    virtual TKroRealPoint ScreenToDrawing(QPoint P) = 0;
    // The engine's tablet cursor mark at a drawing point; (-1, -1) hides it.
    virtual void SetTabletCursor(double /*X*/, double /*Y*/) { }
    // Gives the engine the selected viewer's resolution before points are taken.
    virtual void SetupMeasuring() { }
    // The answer of the scale-distance dialog.
    struct TKroDistanceAnswer {
        bool Accepted = false;
        // False when the box held no number.
        bool Valid = true;
        // Feet (units 1 and 3) or metres (units 2).
        double Distance = 0;
    };
    virtual TKroDistanceAnswer AskKnownDistance(int Units) = 0;
    // Runs the save-changes prompt with these check boxes; the result (6 Yes, 7 No, anything else
    // for closing it otherwise) and the boxes as the user left them.
    virtual int AskSaveChanges(bool& ShowAgain, bool& AlwaysSave) = 0;
    virtual bool CanSaveDrawing() { return false; }
    virtual bool IsDrawingResized() { return false; }
    virtual int DrawingRotation() { return 0; }
    // Saves a rotated or resized drawing; true on success or when nothing is to be done.
    virtual bool SaveChangedDrawing() { return true; }
    virtual void DeskewFromLine(const GKernel::RXYCoord& /*P1*/, const GKernel::RXYCoord& /*P2*/) { }
    virtual void ApplyEntitySnap() { }
    virtual bool HasDrawing() { return false; }
    // Gives the viewer the view popup menu and the takeoff cursor again.
    virtual void ShowViewPopup() { }
    virtual void RestoreTakeoffCursor() { }
    // Shows the scale prompt once the window has appeared.
    virtual void PostScalePrompt() { }
    virtual void ShowSelectedViewer() { }
    // Loads the drawing of the current cell again when none is loaded; false when that fails.
    virtual bool ReloadDrawing() { return true; }
    // The window's own work at the start of a run: the toolbars, menus and boxes of the mode, and
    // the drawing's settings once it has loaded.
    virtual void PrepareRun(TTabletAction /*Mode*/) { }
};

// The on-screen part of the mode machine: the mouse on a viewer becomes takeoff points, the cursor
// snaps to an angle or a grid, the rubber band follows it, the scale is found from a line of known
// length or the drawing is deskewed from one, and closing may save a rotated or resized drawing.
class TKroOSTakeoffMachine : public TKroDigCtrlMachine {
public:
    TKroOSTakeoffMachine(TKroAdvDrawListOS& Engine, TKroDigCtrlHost& Host, TKroOSTakeoffHost& OSHost);

    TKroAdvDrawListOS& EngineOS() const { return engineOS_; }
    TKroOSTakeoffHost& OSHost() const { return osHost_; }
    TKroRubberband& Rubberband() { return rubberband_; }

    // Mouse.
    TOSMouseAction MouseAction() const { return mouseAction_; }
    virtual void SetMouseAction(TOSMouseAction Value) { mouseAction_ = Value; }
    // osm_Draw unless the mode is taNone, or taScale before the scale prompt was accepted.
    virtual void ResetMouseAction();
    // A zoom or pan tool switched: its mouse action while checked, else the takeoff again.
    virtual void SetViewTool(bool Checked, TOSMouseAction MouseAction);
    TButtonAction Button() const { return button_; }
    void SetButton(TButtonAction Value) { button_ = Value; }
    TButtonAction GetLastButtonAction() const override { return lastButtonAction_; }
    void SetLastButtonAction(TButtonAction Value) override { lastButtonAction_ = Value; }
    // The smallest move between two points taken while the button is held.
    double MoveDelta() const { return moveDelta_; }
    void SetMoveDelta(double Value) { moveDelta_ = Value; }
    const TKroClickFilter& ClickFilter() const { return clickFilter_; }
    // A mouse event on the viewer: ba_Point for a press and a move with the button held,
    // ba_NoButton for a release or a plain move.
    virtual void ProcessViewerMouse(TButtonAction ButtonCode, Qt::KeyboardModifiers Shift, int X, int Y);

    // Snapping and the rubber band; the anchor is the last point entered.
    const TKroRealPoint& RubberBandAnchor() const { return anchor_; }
    void SetRubberBandAnchor(const TKroRealPoint& P) { anchor_ = P; }
    virtual TKroRealPoint SnapCursorPoint(const TKroRealPoint& P);
    TKroRealPoint SnapToAngle(const TKroRealPoint& P) const;
    TKroRealPoint SnapToGrid(const TKroRealPoint& P) const;
    virtual void UpdateRubberBand(const TKroRealPoint& Q, bool bSnap);
    virtual void RubberBandOff() { rubberband_.BandOff(); }
    // The snap combos: their item indexes, whether they are enabled, and the indexes kept in the
    // settings.
    int SnapAngleIndex() const { return snapAngleIndex_; }
    int SnapGridIndex() const { return snapGridIndex_; }
    bool SnapEnabled() const { return snapEnabled_; }
    void SetSnapEnabled(bool Value) { snapEnabled_ = Value; }
    int StoredSnapAngle() const { return storedSnapAngle_; }
    void SetStoredSnapAngle(int Value) { storedSnapAngle_ = Value; }
    int StoredSnapGrid() const { return storedSnapGrid_; }
    void SetStoredSnapGrid(int Value) { storedSnapGrid_ = Value; }
    // A snap angle chosen: stored, and the grid goes to "None"; the reverse for a grid.
    virtual void SnapAngleChanged(int Index);
    virtual void SnapGridChanged(int Index);
    // Selects the items without the change handling.
    void SelectSnapItems(int AngleIndex, int GridIndex);
    QStringList GridItems() const;

    // Point entry.
    void AddTakeoffPoint(bool Closing, double X, double Y) override;
    void SetTabletAction(TTabletAction Value) override;
    bool OpenTabletContext() override;
    int ResetPointEntry() override;
    void FinishTakeoff() override;
    void MoveSelectedPoint(const TKroRealPoint& P) override;
    void ShowStatusText(const QString& Text) override;
    void UpdateActionStates() override;
    void CloseAreaEndLine() override;
    void DeleteLast() override;
    void DeleteAll() override;
    void DeleteSelectedObject() override;
    void CloseOK() override;
    void ExitCancel() override;
    // Points placed in the run are not dropped by the close box unasked: as a changed drawing is
    // on Close (OK), they are asked about ("Show Close Save Prompt"), else kept as Close (OK)
    // keeps them ("Always Save Changes") or dropped.
    bool CloseBox() override;
    void PrepareTakeoffWindow() override;
    void ToggleSelectObject() override;
    int StartFunction(const QString& sCaption, TTabletAction tAction) override;
    // Enters scale mode; 1. The window is then run modally by its owner.
    virtual int RunScaleTakeoff();
    // The scale prompt: OK lets the user digitize the two points, Cancel ends the run.
    void ScalePromptArrived();
    void ScaleByKnownDistance();
    void FinishDeskew();
    void PlayTakeoffSound();

    // The status panels of snap and rounding.
    virtual void UpdateViewStatus();

    int SoundAction = 0;
    QString SoundFile;
    bool ShowClosePrompt = true;
    bool AlwaysSaveChanges = false;
    double Skew = 0;
    int ScaleState = 0;
    bool MouseBusy = false;

private:
    void startScaleEntry();

    TKroAdvDrawListOS& engineOS_;
    TKroOSTakeoffHost& osHost_;
    TKroRubberband rubberband_;
    TOSMouseAction mouseAction_ = osm_None;
    TButtonAction button_ = ba_NoButton;
    TButtonAction lastButtonAction_ = ba_NoAction;
    TKroClickFilter clickFilter_;
    TKroRealPoint anchor_;
    // The locale's decimal point for the "Current:" box, read when a run is prepared.
    QChar decimalPoint_ = u'.';
    double moveDelta_ = 10.0;
    int snapAngleIndex_ = 0;
    int snapGridIndex_ = 0;
    bool snapEnabled_ = true;
    int storedSnapAngle_ = 0;
    int storedSnapGrid_ = 0;
};

} // namespace zorvex
