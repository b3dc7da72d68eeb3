#pragma once

#include "drawing_manager/dwg_mgr_annotation_rules.h"
#include "drawing_manager/dwg_mgr_base.h"
#include "drawing_manager/dwg_mgr_viewer.h"
#include "takeoff_model/annotation.h"

#include <QList>
#include <QPixmap>

class QComboBox;
class QSplitter;
class QStackedWidget;

namespace zorvex {

class TKroAdvAnnotateDlg;
class TKroLayerPanel_II;
class TfrmAdvLayers_II;
class TKroImageListBox;

using TBrowseDrawingFileEvent = std::function<void(QString& sFileName, int& iPage, int& iResult,
    bool SingleDrawing, bool DrawingManager, TSender Sender)>;

// The drawing manager that is created: the drawing list and its property panel, the viewer panel
// and the annotations drawn over the shown drawing.
class TdlgAdvDwgMgr_OS : public TdlgAdvDwgMgr_Base {
    Q_OBJECT
public:
    explicit TdlgAdvDwgMgr_OS(QWidget* parent = nullptr);
    ~TdlgAdvDwgMgr_OS() override;

    QSplitter* splDrawings = nullptr;
    QWidget* pnlList = nullptr;
    TKroImageListBox* lbDrawings = nullptr;
    QLineEdit* edPath = nullptr;
    QLineEdit* edDescription = nullptr;
    QCheckBox* cbHidden = nullptr;
    QLabel* lblScale = nullptr;
    QLabel* lblFactor = nullptr;
    QCheckBox* cbDualScale = nullptr;
    TKroAdvRoundingCombo* cmbRounding_Dwg = nullptr;
    QCheckBox* cbRoundUp_Dwg = nullptr;
    QGroupBox* rgUnits_Dwg = nullptr;
    QButtonGroup* bgUnits_Dwg = nullptr;
    QGroupBox* gbCAD_Dwg = nullptr;
    QCheckBox* cbColor_Dwg = nullptr;
    QCheckBox* cbThickLines_Dwg = nullptr;
    QCheckBox* cbBonW_Dwg = nullptr;
    QGroupBox* gbCAD = nullptr;
    QCheckBox* cbCADColor = nullptr;
    QCheckBox* cbCADThickLines = nullptr;
    QCheckBox* cbCADBonW = nullptr;
    QSplitter* splViewer = nullptr;
    TKroLayerPanel_II* LayerPanel = nullptr;
    QStackedWidget* pnlViewer = nullptr;
    QLabel* pnlNoFile = nullptr;
    QToolBar* atbZoom = nullptr;
    QToolBar* atbAnnotate = nullptr;
    QToolBar* atbCAD = nullptr;
    QToolBar* atbVectorPDF = nullptr;
    QMenu* popDrawing = nullptr;
    QLabel* lblLayouts = nullptr;
    QComboBox* cmbLayouts = nullptr;

    TAnnotation Annotation1;
    std::unique_ptr<TKroAdvAnnotateDlg> AnnotateDlg;
    TKroDwgMgrAnnotator& Annotator() { return annotator_; }

    // Events
    TNotifyEvent OnOpenDrawing;
    TNotifyEvent OnRotateDrawing;
    std::function<void(double& Multiplier, TSender Sender)> OnResizeTif;

    // The viewer the manager shows drawings in; none until one is given.
    void SetViewerSeam(TKroDwgMgrViewerSeam* Seam);
    TKroDwgMgrViewerSeam* ViewerSeam() const { return seam_; }

    // The PNG save dialog: answers the chosen name, empty on Cancel. Tests give the name.
    std::function<QString(const QString& Suggested)> PngSaveName;
    // The "Save Drawing Changes" prompt: answers the modal result and updates the two boxes.
    std::function<int(bool& ShowAgain, bool& AlwaysSave)> AskSaveChanges;
    // The arrow and highlight style dialog (Kind at_Arrow for arrows, the highlight kind for a new
    // highlight, at_None when a highlight is edited): false on Cancel. Unassigned,
    // new arrows and highlights take the last line settings. By default the line-style dialog.
    std::function<bool(TAnnotationType Kind, TColor& Color, int& Width, int& Style)> EditLineStyle;
    // The comment dialog: false on Cancel; fills the comment's text, font, style and width.
    // Unassigned, "Comment Properties" runs.
    std::function<bool(TCommentInfo& Comment)> EditComment;

    // A drawing's file is missing: the "File Does Not Exist" question (true: OK, look for it).
    // By default the "File Does Not Exist" dialog; unassigned, the no-file panel says the file
    // does not exist.
    std::function<bool(const QString& FileName)> AskMissingFile;
    // The located file has the drawing's name and page in another folder: the "Update Drawing
    // Location" question; answers the update type (0 this drawing, 1 its folder, 2 every drawing,
    // offered only with AllowAll) or -1 on Cancel. By default the "Update Drawing Location" dialog.
    std::function<int(bool AllowAll)> AskUpdateLocation;
    TBrowseDrawingFileEvent OnBrowseDrawingFile;
    // Runs with the "Layers..." dialog before it shows (tests answer it here).
    std::function<void(TfrmAdvLayers_II& Dialog)> ConfigureLayersDialog;
    // The layer panel follows the shown drawing's kind and "Show Layers".
    void UpdateLayerPanel();
    void ShowCADLayers();
    void ShowPDFLayers(int Page);
    // Asks the caller for the missing file of the current drawing and re-points it; true when it
    // did.
    bool LocateMissingDrawing(int Drawing);

    // The zoom annotations and the comment dialog use.
    double AnnotationZoom() const;
    // The zoom and pan tools: with Action ticked the mouse action and all four tools of the viewer
    // become MouseAction and Tool; otherwise ResetMouseAction and the tools 0, 1, 3, 1.
    virtual void SetZoomTool(QAction* Action, TOSMouseAction MouseAction, int Tool);
    virtual void ResetMouseAction();
    TOSMouseAction MouseAction() const { return mouseAction_; }

    // Runs the save test for the drawing being left; true when it saved it.
    bool CheckSaveChangedDrawing(int Drawing);
    bool SaveDrawingAsRaster(int Drawing);

    // Properties
    bool DefaultCADColor() const;
    void SetDefaultCADColor(bool Value);
    bool DefaultCADBonW() const;
    void SetDefaultCADBonW(bool Value);
    bool DefaultCADThickLines() const;
    void SetDefaultCADThickLines(bool Value);
    QString DrawingFileName() const;
    int DrawingPage() const;
    QString PathData() const;
    void SetPathData(const QString& Value);
    QString getXRefSearchPaths(int ADrawingNo) const;
    void setXRefSearchPaths(int ADrawingNo, const QString& Value);
    bool HideEmptyLayers() const;
    void SetHideEmptyLayers(bool Value);
    bool ShowScrollBars() const;
    void SetShowScrollBars(bool Value);
    bool AlwaysSaveChanges() const { return alwaysSaveChanges_; }
    void SetAlwaysSaveChanges(bool Value) { alwaysSaveChanges_ = Value; }
    bool ShowClosePrompt() const { return showClosePrompt_; }
    void SetShowClosePrompt(bool Value) { showClosePrompt_ = Value; }
    // Acrobat does not exist here: a stored Acrobat drawing opens as a vector PDF.
    bool UseAcrobat() const { return false; }
    void SetUseAcrobat(bool) { }
    bool UseVector() const { return useVector_; }
    void SetUseVector(bool Value) { useVector_ = Value; }
    void SetSelectionColor(TColor Value) override;
    void SetINIFile(const QString& Value) override;
    void SetINISection(const QString& Value) override;

    QString getDrawingInfo(int DrawingNo) const override;
    void setDrawingInfo(int DrawingNo, const QString& Value) override;
    void Clear() override;
    void ClearDrawingList();
    void SetDrawingIndex(int Value) override;
    void FillDrawingList() override;
    void ShowSelectedDrawing(bool Reload) override;
    void ShowDrawingProperties(bool Enabled);
    void DisplayScaleandFactor();
    void SetToTakeoffWindow() override;
    void ArrangeDrawingToolbars() override;
    void done(int r) override;

    // The rows selected in the list, current row first.
    std::vector<int> SelectedRows() const;
    int CurrentRow() const;
    void SelectRow(int Row);

    // List operations
    void HideOrShowAll(bool Hide);
    void ToggleShowHidden();
    void LoadDrawings();
    void ScaleDrawing();
    void RotateDrawing();
    void ShowDrawingInfo();

protected:
    void RestoreSettings(TKroSaver* Sender) override;
    void SaveSettings(TKroSaver* Sender) override;
    void PageChanged(int Index) override;
    void StoreShownDrawing() override;
    void OnFormShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildListPanel();
    void buildViewerPanel();
    void buildAnnotationActions();
    void connectPropertyControls();
    // Stores into the selected rows' drawings; false when help mode or a rebuild stopped it.
    bool editRows(QCheckBox* Box, int HelpContext, const std::function<void()>& Store);
    void descriptionEdited(const QString& Text);
    void hiddenChanged();
    void applyAnnotationActions();
    void endAnnotationMode();
    void showNoFile(const QString& Text);
    void viewerPress(const QPoint& P, Qt::MouseButton Button);
    void viewerMove(const QPoint& P);
    void viewerDraw(QPainter& Canvas);
    void addComment();
    void startArrowOrHighlight(TAnnotationType Kind);
    void fillLayouts();
    void zoomTool(QAction* Action);
    void editObject();
    void enableScaleAndRotate(int Drawing, bool Shown);
    // Counts the selected rows and enables the tools that work on one drawing only for one.
    void countSelectedRows();
    // The CAD and vector PDF tools stay in place and are enabled only for such a drawing shown
    // alone.
    void enableLayerTools();
    TKroDwgMgrDefaults projectDefaults() const;
    bool runLineStyleDialog(TAnnotationType Kind, TColor& Color, int& Width, int& Style);
    bool runNoFileDialog(const QString& FileName);
    int runUpdateDrawingDialog(bool AllowAll);

    TKroDwgMgrAnnotator annotator_{ Annotation1 };
    TKroDwgMgrViewerSeam* seam_ = nullptr;
    QList<QPixmap> rowImages_;
    bool alwaysSaveChanges_ = false;
    bool showClosePrompt_ = true;
    bool useVector_ = true;
    bool ignoreSaveTest_ = false;
    bool drawingLoaded_ = false;
    bool cadShown_ = false;
    bool vectorPdfShown_ = false;
    int selectedCount_ = 1;
    int drawingItemIndex_ = 0;
    int listPanelSize_ = 330;
    int layerPanelWidth_ = 78;
    QPoint mouse_{ -1, -1 };
    int handledRow_ = -2;
    TOSMouseAction mouseAction_ = osm_None;
    std::vector<int> handledRows_;
};

} // namespace zorvex
