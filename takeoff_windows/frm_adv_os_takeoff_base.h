#pragma once

#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_windows/frm_adv_dig_ctrl_vb.h"
#include "takeoff_windows/kro_band_overlay.h"
#include "takeoff_windows/os_takeoff_machine.h"
#include "takeoff_windows/takeoff_window_services.h"
#include "viewers/custom_viewer.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace zorvex {

// The on-screen takeoff window base: the generic takeoff window with points entered by the mouse on
// a drawing viewer. It adds the "Current:" length, angle and grid snapping, the rubber band, the
// scale by known distance and deskew finishes, zoom and pan tools, takeoff cursors, the point sound,
// the save prompt for a rotated or resized drawing, and its settings. The viewers themselves and the
// loading of drawings belong to the window derived from it, which overrides the virtual operations
// below and routes its viewers' mouse events to ViewerMouseDown, ViewerMouseMove and ViewerMouseUp.
class TfrmAdvOSTakeoff_Base : public TfrmAdvDigCtrl_VB, public TKroOSTakeoffHost, public TKroTakeoffWindowServices {
    Q_OBJECT
public:
    explicit TfrmAdvOSTakeoff_Base(QWidget* parent = nullptr);
    ~TfrmAdvOSTakeoff_Base() override;

    QToolBar* atbZoom = nullptr;
    QToolBar* atbCAD = nullptr;
    QToolBar* atbSnap = nullptr;
    QToolBar* atbDrawing = nullptr;
    TKroAdvLabel* lblCurrent = nullptr;
    TKroAdvEdit* Edit4 = nullptr;
    TKroAdvComboBox* cmbAngle = nullptr;
    TKroAdvComboBox* cmbGrid = nullptr;
    TKroAdvComboBox* cmbLayouts = nullptr;
    TKroBandOverlay* BandOverlay = nullptr;
    QTimer* timDraw = nullptr;

    QAction* actCursorCrossBox = nullptr;
    QAction* actCursorShadowCross = nullptr;
    QAction* actCursorThinCross = nullptr;
    QAction* actScrollBars = nullptr;
    QAction* actZoomPanOff = nullptr;
    QAction* actZoom = nullptr;
    QAction* actZoomSelection = nullptr;
    QAction* actZoomMax = nullptr;
    QAction* actPan = nullptr;
    QAction* actSnapEntityPoint = nullptr;
    QAction* actLayers = nullptr;
    QAction* actSelectEntity = nullptr;
    QAction* actCADColor = nullptr;
    QAction* actCADMono = nullptr;
    QAction* ACTCADThickLines = nullptr;
    QAction* actCADThinLines = nullptr;
    QAction* actCADBonW = nullptr;
    QAction* actCADWonB = nullptr;
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actViewTakeoffSelection = nullptr;
    QMenu* mnuZoom = nullptr;
    QMenu* mnuSnapAngle = nullptr;
    QMenu* mnuSnapGrid = nullptr;
    QMenu* mnuCursor = nullptr;
    QMenu* mnuDrawing = nullptr;
    QAction* mnuScrollBars = nullptr;

    TKroOSTakeoffMachine& OSMachine() const { return *osMachine_; }
    TKroAdvDrawListN& DrawListN() const { return *engineN_; }
    TKroRubberband& KroRubberband() const { return osMachine_->Rubberband(); }

    int StartFunction(const QString& sCaption, TTabletAction tAction) override;
    // Enters scale mode; 1. The window derived from this one then runs it modally.
    virtual int RunScaleTakeoff();

    // Settings and properties.
    const TKroOSTakeoffSettings& OSSettings() const { return osSettings_; }
    TKroOSTakeoffSettings& OSSettings() { return osSettings_; }
    bool AlwaysSaveChanges() const { return osMachine_->AlwaysSaveChanges; }
    void SetAlwaysSaveChanges(bool Value) { osMachine_->AlwaysSaveChanges = Value; }
    bool ShowClosePrompt() const { return osMachine_->ShowClosePrompt; }
    void SetShowClosePrompt(bool Value) { osMachine_->ShowClosePrompt = Value; }
    bool ScalePrompt() const { return osSettings_.PromptForScale; }
    void SetScalePrompt(bool Value) { osSettings_.PromptForScale = Value; }
    int SoundAction() const { return osMachine_->SoundAction; }
    void SetSoundAction(int Value) { osMachine_->SoundAction = Value; }
    QString SoundFile() const { return osMachine_->SoundFile; }
    void SetSoundFile(const QString& Value) { osMachine_->SoundFile = Value; }
    double Skew() const { return osMachine_->Skew; }
    void SetSkew(double Value) { osMachine_->Skew = Value; }
    QString DrawingFilePath() const { return osSettings_.DrawingFilePath; }
    void SetDrawingFilePath(const QString& Value) { osSettings_.DrawingFilePath = Value; }
    QString DefaultDrawingFilePath() const { return defaultDrawingFilePath_; }
    void SetDefaultDrawingFilePath(const QString& Value) { defaultDrawingFilePath_ = Value; }
    bool ShowSnapToolbar() const { return osSettings_.ShowSnapToolbar; }
    void SetShowSnapToolbar(bool Value) { osSettings_.ShowSnapToolbar = Value; }
    bool ShowViewToolbar() const { return osSettings_.ShowViewToolbar; }
    void SetShowViewToolbar(bool Value) { osSettings_.ShowViewToolbar = Value; }
    // The combos' indexes; writing stores the index kept in the settings only.
    int SnapAngle() const { return cmbAngle->currentIndex(); }
    void SetSnapAngle(int Value) { osMachine_->SetStoredSnapAngle(Value); }
    int SnapGrid() const { return cmbGrid->currentIndex(); }
    void SetSnapGrid(int Value) { osMachine_->SetStoredSnapGrid(Value); }
    // 1 Shadow Cross, 2 Thin Cross, 0 Cross/Box.
    int CursorStyle() const;
    void SetCursorStyle(int Value);
    bool EnableScrollBars() const { return actScrollBars->isChecked(); }
    int LastCursor() const { return lastCursor_; }

    // The viewer that shows the current drawing; the band and the marks are shown over it.
    TKroCustomViewer* SelectedViewer() const { return selectedViewer_; }
    virtual void SetSelectedViewer(TKroCustomViewer* Viewer);

    // Mouse events of the selected viewer, as the derived window routes them.
    void ViewerMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ViewerMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void ViewerMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // TKroOSTakeoffHost and the drawing operations the derived window supplies.
    TKroRealPoint ScreenToDrawing(QPoint P) override;
    void SetTabletCursor(double X, double Y) override;
    void SetupMeasuring() override;
    TKroDistanceAnswer AskKnownDistance(int Units) override;
    int AskSaveChanges(bool& ShowAgain, bool& AlwaysSave) override;
    bool CanSaveDrawing() override { return false; }
    bool IsDrawingResized() override { return false; }
    int DrawingRotation() override { return engineN_->Rotation(); }
    bool SaveChangedDrawing() override { return true; }
    void DeskewFromLine(const GKernel::RXYCoord& P1, const GKernel::RXYCoord& P2) override;
    void ApplyEntitySnap() override { }
    bool HasDrawing() override;
    void ShowViewPopup() override;
    void RestoreTakeoffCursor() override;
    void PostScalePrompt() override;
    void ShowSelectedViewer() override;
    bool ReloadDrawing() override;
    void PrepareRun(TTabletAction Mode) override;
    virtual bool LoadDrawingFile(const QString& sFileName, int iPage, bool bPreview);
    virtual void WaitForDrawing() { }
    virtual void ApplyDrawingSettings() { }
    virtual void RestoreDrawingView() { }
    virtual void doRestoretoFullSize();
    // A zoom or pan tool code for the viewer (0 takeoff, 1 zoom, 2 zoom to selection, 3 pan).
    virtual void SetViewerTool(int /*ToolCode*/) { }

    // TKroTakeoffWindowServices: what the engine asks of the window.
    QPoint GetScaledPoint(double X, double Y) override;
    void LoadDrawing(const QString& FileName, int Page) override;
    bool DrawingLoaded() const override;
    void ClearBitMap() override;
    void ChangeCell() override { }
    void GetStyle() override { }
    void ChangeDrawingFile() override { }
    void ChangeLastPoint(const TKroRealPoint& LastPoint) override;
    QString PointText(int StyleIndex) override;
    int ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
        int HelpContext, TMsgDlgBtn DefaultButton) override;

    void DisplayChanged() override;
    void RepaintTakeoff() override;
    void LoadStyleControls() override;
    void SetUnits(int Value) override;
    void RefreshUnitsAndRounding() override;
    void SetINIFile(const QString& Value) override;
    void SetUseRegistry(bool Value) override;

protected:
    // A derived window that refines the point entry hands in its own machine.
    using TMachineFactory = std::function<std::unique_ptr<TKroOSTakeoffMachine>(
        TKroAdvDrawListN& Engine, TKroDigCtrlHost& Host, TKroOSTakeoffHost& OSHost)>;
    TfrmAdvOSTakeoff_Base(QWidget* parent, const TMachineFactory& MakeMachine);
    void PrepareTakeoffWindow() override;
    void RestoreSettings(TKroSaver* Sender) override;
    void SaveSettings(TKroSaver* Sender) override;
    void layoutTakeoffBar() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildOnScreenParts();
    void zoomTool(QAction* Action);
    void zoomPanOff();
    void cursorChosen(QAction* Action);
    void snapMenuOpened(QMenu* Menu, int Index);
    void optionsOpened();

    TKroAdvDrawListN* engineN_ = nullptr;
    TKroOSTakeoffMachine* osMachine_ = nullptr;
    TKroOSTakeoffSettings osSettings_;
    QString defaultDrawingFilePath_;
    QPointer<TKroCustomViewer> selectedViewer_;
    int lastCursor_ = crKroCursor2;
    bool scrolling_ = false;
    bool ignoreViewChanges_ = true;
};

} // namespace zorvex
