#pragma once

#include "takeoff_windows/frm_adv_os_takeoff_base.h"
#include "takeoff_windows/kro_multi_takeoff_machine.h"
#include "takeoff_windows/takeoff_edit_rules.h"
#include "takeoff_windows/takeoff_layer_rules.h"
#include "viewers/drawing_cache.h"
#include "viewers/dxf_viewer_base.h"
#include "foundation/busy_dialog.h"

#include <QPointer>

#include <array>

#include <functional>
#include <memory>

class QPrinter;
class QSplitter;

namespace zorvex {

class TAdvBusyDialog;
class TKroAdvAnnotateDlg;
class TKroAdvDXFViewer;
class TKroAdvVectorViewer;
class TKroEditObject;
class TKroLayerPanel_II;
class TKroVectorImage;
class TdlgAdvNoFile;
class TdlgAdvRotate;
class TdlgAdvSelPageL;
class TdlgAdvUpdateDrawing;
class TdlgShellOpenAdv;
class TfrmAdvLayers_II;
class Tdlg_XRefs;
class TKroAdvLabel;

// The drawing cache's view of the raster and PDF viewer.
class TKroVectorViewerCacheAdapter : public TKroCacheVectorViewer {
public:
    explicit TKroVectorViewerCacheAdapter(TKroAdvVectorViewer& Viewer)
        : viewer_(Viewer)
    {
    }
    TKroVectorImage* LEADImage() override;
    int PDFDocument() const override;
    void SetEnableResizeTimer(bool Value) override;
    void SetSnapMatrixValid(bool Value) override;

private:
    TKroAdvVectorViewer& viewer_;
};

// The multi-drawing takeoff window: one window for every drawing of the project. It holds the
// raster/PDF viewer and the CAD viewer (one shown), the layer panel, a two-entry drawing cache and
// the measuring engine; it loads the drawing of the current cell through the borrowed open dialog,
// offers Browse or a blank sheet for a missing file, and turns clicks, entity snaps and whole
// entities into takeoff points.
class TfrmAdvOSTakeoffMulti : public TfrmAdvOSTakeoff_Base, private TKroMultiTakeoffHost {
    Q_OBJECT
public:
    explicit TfrmAdvOSTakeoffMulti(QWidget* parent = nullptr);
    ~TfrmAdvOSTakeoffMulti() override;

    TKroAdvVectorViewer* LEADViewer = nullptr;
    TKroAdvDXFViewer* DXFViewer = nullptr;
    TKroLayerPanel_II* LayerPanel = nullptr;
    QSplitter* splLayers = nullptr;
    TKroDrawingCache* DrawingCache = nullptr;
    QTimer* timScroll = nullptr;
    QTimer* timSelect = nullptr;
    TAdvBusyDialog* BusyDialog1 = nullptr;
    QToolBar* atbVector = nullptr;
    QMenu* apmViewEdit = nullptr;
    QMenu* apmCopyMove = nullptr;
    QMenu* apmSelectLayer = nullptr;
    QAction* actViewLayerList = nullptr;
    QAction* actSelectLayers = nullptr;
    QAction* actHideEmpty = nullptr;
    QAction* actShowPanWindow = nullptr;
    QAction* actShowMagWindow = nullptr;
    QAction* actDrawingComments = nullptr;
    QAction* actPointNumbers = nullptr;
    QAction* actShowTakeoff = nullptr;
    QAction* actSelRecommended = nullptr;
    QAction* actSelStrict = nullptr;
    QAction* actSnap90 = nullptr;

    TKroMultiTakeoffMachine& MultiMachine() const { return static_cast<TKroMultiTakeoffMachine&>(OSMachine()); }
    TKroEditObject* EditObject() const { return editObject_.get(); }

    // Properties.
    TdlgShellOpenAdv* OpenDialog() const { return openDialog_; }
    void SetOpenDialog(TdlgShellOpenAdv* Value) { openDialog_ = Value; }
    TzxFileType File_Type() const { return fileType_; }
    bool UseAcrobat() const;
    void SetUseAcrobat(bool Value) { useAcrobat_ = Value; }
    bool UseVector() const { return useVector_; }
    void SetUseVector(bool Value) { useVector_ = Value; }
    bool EnableAutoScroll() const { return enableAutoScroll_; }
    void SetEnableAutoScroll(bool Value) { enableAutoScroll_ = Value; }
    bool ShowLayerPanel() const;
    void SetShowLayerPanel(bool Value);
    bool HideEmptyLayers() const;
    void SetHideEmptyLayers(bool Value);
    int RubberbandWidth() const;
    void SetRubberbandWidth(int Value);
    int LastPaperSize() const { return lastPaperSize_; }
    void SetLastPaperSize(int Value) { lastPaperSize_ = Value; }
    int PageNo() const;
    QString FileName() const;
    int DPI() const;
    bool CADScaling() const;
    bool UsingBlank_or_NameChanged() const;
    int ViewBufferID() const;
    bool SnapEntityPoint() const;
    void SetSnapEntityPoint(bool Value);
    int ScrollMode() const { return scrollMode_; }
    // The base window's drawing-file update type of the last Browse (-1 none).
    int DrawingFileUpdateType() const { return drawingFileUpdateType_; }
    bool SuppressLoadMessages() const { return suppressLoadMessages_; }
    void SetSuppressLoadMessages(bool Value) { suppressLoadMessages_ = Value; }
    // The zoom comments are drawn at in the current view.
    double AnnotationZoomValue() const { return annotationZoom_; }

    // Running a takeoff.
    int StartFunction(const QString& sCaption, TTabletAction tAction) override;
    int RunScaleTakeoff() override;
    void SetSelectedViewer(TKroCustomViewer* Viewer) override;
    void SetViewerTool(int ToolCode) override;
    void SetupMeasuring() override;
    bool OpenTabletContext();
    void CheckTakeoffSize() override;
    // Answers -1: choosing a drawing by number is not offered by this window.
    int SelectDrawing(int Drawing) const;

    // Loading.
    bool DrawingLoaded() const override;
    bool LoadDrawingFile(const QString& sFileName, int iPage, bool bPreview) override;
    bool LoadTakeoffDrawing(const QString& FileName, int Page);
    // Shows a drawing from the cache or loads it.
    bool LoadDrawingAt(const QString& sFileName, int iPage);
    bool LoadDwg(const QString& sDisplayName, const QString& sLoadName, int& iLoadPage, int iDisplayPage);
    bool LoadBlank(const QString& sFileName, const QString& sBlankName, int iPage);
    bool LoadCAD(const QString& DisplayName, const QString& LoadName, bool AReload, int& Page, int DisplayPage);
    bool LoadRaster(const QString& DisplayName, const QString& LoadName, bool PDFEngine, int& Page, int DisplayPage);
    bool LoadVector(const QString& DisplayName, const QString& LoadName, int& Page, int DisplayPage);
    bool LoadVectorPDF(const QString& DisplayName, const QString& LoadName, int& Page, int DisplayPage);
    int BrowseDrawingFile(QString& sFileName, int& iPage, bool SingleDrawing, bool DrawingManager);
    // Lets the user pick another file for the current drawing: 1 when one was chosen, else 0.
    int DoReplaceDrawing();
    // Adds every file of a folder with the extension, or every page of a file, as drawings;
    // with the multiple-drawing preview on (and not from the drawing manager) each is loaded and
    // shown for acceptance through the busy dialog first.
    void OpenFiles(const QString& StartDir, const QString& FileExt, bool DrawingManager);
    void OpenPages(const QString& newFileName, int PageCount, bool DrawingManager);
    // The current entry takes the open dialog's loaded drawing: multiplier, resolution, size.
    void RecordLoadedDrawingInfo(bool Previewed);
    // The drawing index of a file and page in the project; -1 when it is not one of its drawings.
    int IsAlreadyOpened(const QString& AFileName, int APage) const;
    bool IsSameDrawingType(int& OldType) const;
    void PurgeCache();
    void SetViewerTypeForFileKind(TzxFileType Kind);
    void ShowDrawingStatus(const QString& Text, int Page, TKroViewerType ViewerType);
    void WaitForDrawing() override;
    void RestoreDrawingView() override;
    void ApplyDrawingSettings() override;
    void doRestoretoFullSize() override;
    void StoreDrawingView();

    // Engine services.
    void LoadDrawing(const QString& FileName, int Page) override;
    void ChangeCell() override;
    void ChangeDrawingFile() override;
    void ClearBitMap() override;
    void RepaintTakeoff() override;

    // The folder of the blank sheets: the help file's.
    QString BlankSheetFolder() const;
    // Writes the blank sheets into a folder (white two-level Group 4 pages at 200 dpi); false on an
    // error.
    static bool WriteBlankSheets(const QString& Folder);

    // The modal dialogs of a missing drawing, replaceable so that runs can answer them.
    std::function<int(TdlgAdvNoFile&)> RunNoFileDialog;
    std::function<int(TdlgAdvUpdateDrawing&)> RunUpdateDrawingDialog;
    // The open dialog's run: its modal result and the file and page chosen.
    std::function<int(TdlgShellOpenAdv&, QString& File, int& Page)> RunOpenDialog;
    // The page choice of a multi-page raster opened without a page.
    std::function<int(TdlgAdvSelPageL&)> RunSelectPageDialog;

    // Mouse events of the viewers.
    void ViewerMouseDownMulti(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ViewerMouseMoveMulti(Qt::KeyboardModifiers Shift, int X, int Y);
    void ViewerMouseUpMulti(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void UpdateAutoScrollZones(int X, int Y);
    void AutoScrollTick();
    // The wheel at a global position: true when the raster/PDF viewer took it.
    bool WheelAt(QPoint GlobalPos, bool Up);

protected:
    void RestoreSettings(TKroSaver* Sender) override;
    void SaveSettings(TKroSaver* Sender) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // TKroMultiTakeoffHost.
    bool EntityTakeoffActive() override;
    void TakeoffFromEntity() override;
    bool EntitySnapActive() override;
    bool EntityCursorActive() override;
    TKroRealPoint NearestEntityPoint(const TKroRealPoint& P, QString& EntityType) override;
    void MagnifierFollows(const TKroRealPoint& P) override;
    void RepaintViewer() override;
    void BeforeCloseOK() override;

    TKroAdvDrawListN& engineOS() const { return DrawListN(); }
    // The page a viewer shows: the raster/PDF viewer's is kept here, its image counts its own.
    int viewerPage(const TKroCustomViewer* V) const;
    void buildMultiParts();
    void bindViewer(TKroCustomViewer* Viewer);
    void viewChanged();
    // After the view moved under a resting mouse, the cursor's snapping is done again where it rests.
    void followRestingMouse();
    void drawTakeoff();
    void iteratePoint(const TFPoint& P, bool FirstPoint, bool LastPoint, int PointType);
    void cacheLeavingDrawing();
    void cacheShownDrawing();
    bool loadBlankForMissing(const QString& FileName, int Page);
    bool locateDrawing(QString& FileName, int& Page);
    bool loadByEntry(const QString& DisplayName, const QString& LoadName, int& Page, int DisplayPage);
    void prepareRasterImage(const QString& FileName, int Page, bool PDFEngine);
    void giveImageToViewer(TKroViewerType Type, const QString& FileName, int Page);
    void setGrid(double X0, double Y0, double X1, double Y1);
    void cacheFinishLoad(int DrawingIndex);
    // Fills the layer panel for the drawing the selected viewer shows.
    void showLayersOfShownDrawing();
    // Shows the selected viewer at a stored zoom (percent) and zoom origin, as that viewer takes
    // them; the whole drawing when they cannot be shown.
    void showStoredView(double Zoom, QPoint Origin);
    void followViewerRotation(TKroCustomViewer& View);
    void rotateLoadedDrawing(int Angle);
    void fillLayouts();
    void applyCADDisplaySettings();
    void subWindowClosed();
    void openFilesExecute();
    void openPagesExecute();
    bool acceptLoadedDrawing(bool Loaded);
    void addDrawingUnloaded(const QString& FileName, int Page, bool UnknownResolution);
    void scaleToolbars(bool Shown);
    void showMagPan();
    int showMessageBox(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons);

    TdlgShellOpenAdv* openDialog_ = nullptr;
    std::unique_ptr<TKroEditObject> editObject_;
    std::unique_ptr<TAdvBusyDialog> busyDialog_;
    std::unique_ptr<TKroVectorImage> viewerImage_;
    std::unique_ptr<TKroVectorViewerCacheAdapter> cacheAdapter_;
    TzxFileType fileType_ = zxft_Unknown;
    bool useAcrobat_ = false;
    bool useVector_ = true;
    bool firstTime_ = false;
    bool multiOpen_ = false;
    QString multiLoadFileName_;
    int multiLoadPageCount_ = 0;
    QString multiLoadStartDir_;
    QString multiLoadFileExt_;
    bool restoring_ = false;
    bool ignoreViewChanges_ = true;
    bool ignoreSizeChange_ = false;
    bool mouseBusy_ = false;
    int scrollMode_ = 0;
    bool enableAutoScroll_ = true;
    bool shiftDown_ = false;
    bool suppressAlt_ = false;
    bool snapToEntityPoint_ = false;
    bool resnapPosted_ = false;
    bool selectEntity_ = false;
    bool restoreAfterShow_ = false;
    bool settingsRead_ = false;
    // The layer panel's width as last laid out on screen, else as stored.
    int layerPanelWidth_ = 78;
    bool destroying_ = false;
    int lastPaperSize_ = 0;
    int leadPage_ = -1;
    bool suppressLoadMessages_ = false;
    double annotationZoom_ = 1;
    int drawingFileUpdateType_ = -1;
    QPointer<QMenu> savedPopup_;
    std::map<QToolBar*, int> designWidths_;

    // ---- Layers, layer selection, CAD display, layouts and external references ----
public:
    QMenu* mnuCAD = nullptr;
    QMenu* mnuCADLayouts = nullptr;
    QAction* mnuCADExternalReferences = nullptr;
    QMenu* mnuVector = nullptr;
    QAction* actCADShowHatches = nullptr;
    TKroAdvLabel* lblLayouts = nullptr;

    // Fills the layer panel from the drawing shown and stores the visibility string it hands back.
    void LoadCADLayers();
    void LoadPDFLayers(int Page);
    void UpdateLayerPanelVisibility();
    void ViewLayerListClick();
    // Runs the Layers dialog through the panel; answers its modal result.
    int LayersClick();
    void HideEmptyClick();
    // Layer selection: the mode taSelectLayer with its own popup and display list.
    void SetSelectLayers(bool On);
    bool SelectingLayers() const { return selectingLayers_; }
    const std::vector<int>& LayerList() const { return layerList_; }
    void SelectLayerPopup();
    QAction* LayerMenuAction(TKroLayerCommand Command) const;
    // A layer-menu command on the layer of the selected entity.
    void LayerCommand(TKroLayerCommand Command);
    // A layer-menu command on a given layer (CAD layer index or PDF layer number).
    void DoLayerCommand(TKroLayerCommand Command, int Layer);
    // The CAD display pairs, told apart by the tag of the action run.
    void CADDisplayClick(QAction* Sender);
    void ApplyCADDisplayFlags();
    void ShowHatchesClick();
    void SetHatchState(bool Enabled, bool Checked);
    void CADMenuPopup();
    int ExternalReferencesClick();
    void ShowCADControls(bool Visible);
    void ShowVectorControls(bool Visible);
    // Layouts.
    void FillLayouts();
    void LayoutComboChange(int Index);
    void mnuCadLayoutClick(QAction* Sender);
    void SelectLayout(int Page);
    int LayerPanelHelpContext() const { return layerPanelHelpContext_; }

    // The modal runs of the Layers and External References dialogs, replaceable so that runs can
    // answer them.
    std::function<void(TfrmAdvLayers_II&)> ConfigureLayersDialog;
    std::function<int(Tdlg_XRefs&)> RunXRefsDialog;

private:
    void buildLayerCommands();
    void bindLayerAction(QAction* Action, int HelpContext, std::function<void()> Handler);
    // After a drawing was loaded or taken from the cache.
    void afterDrawingShown();
    // The layer of the selected entity: CAD layer index or PDF layer number; -1 without one.
    int selectedEntityLayer() const;
    void storeFrozenFromViewer();

    std::vector<int> layerList_;
    bool selectingLayers_ = false;
    TTabletAction oldTabletAction_ = taNone;
    int oldSelectEntity_ = 0;
    bool oldSelectEntityEnable_ = false;
    bool oldSnapObject_ = false;
    int layerPanelHelpContext_ = 0;
    std::map<TKroLayerCommand, QAction*> layerMenuActions_;

    // ---- View, options, rotation, information, saving and printing ----------------------------
public:
    QAction* actRotCCW90 = nullptr;
    QAction* actRotCW90 = nullptr;
    QAction* actRotCW180 = nullptr;
    QAction* actRotOther = nullptr;
    QAction* actDeskew = nullptr;
    QAction* actRotReset = nullptr;
    QAction* actFilePrint = nullptr;
    QAction* actFilePrintSetup = nullptr;
    QAction* actDrawingInfo = nullptr;
    QAction* actModifyPalette = nullptr;
    QAction* actRestorePalette = nullptr;
    QAction* actAntiAliasing = nullptr;
    QAction* actStylePalette = nullptr;
    QAction* actAutoScroll = nullptr;
    QAction* actSelRelaxed = nullptr;
    QAction* actPanContinuous = nullptr;
    QAction* actPanDelayed = nullptr;
    QMenu* mnuViewGrid = nullptr;
    QAction* mnuViewGridNone = nullptr;
    std::array<QAction*, 3> mnuViewGridSizes {};
    QAction* mnuViewGridColor = nullptr;
    QMenu* mnuRubberbandWidth = nullptr;
    QMenu* mnuEntitySelection = nullptr;
    QMenu* mnuPanning = nullptr;

    // Rotates the drawing shown by Angle hundredths of a degree, counterclockwise positive; nothing
    // for 0 or while the window is busy.
    void RotateDrawing(int Angle);
    // Turns the drawing so that the line between the two deskew points becomes horizontal.
    void DeskewFromLine(const GKernel::RXYCoord& P1, const GKernel::RXYCoord& P2) override;
    // Asks for the two deskew points and starts taking them.
    void StartDeskew();
    // The selected viewer zooms to Zoom at a viewer point.
    void ZoomAt(double Zoom, int X, int Y);
    // The menus' states as they are when opened.
    void UpdateViewMenu();
    void UpdateOptionsMenu();
    void UpdateDrawingMenu();
    void UpdateFileMenu();
    void UpdateGridMenu();
    // Grid size item chosen by its tag (0: none).
    void ChooseGrid(int Tag);
    void UpdateViewStatus();
    QString GetDrawingInfoText();
    void ShowDrawingInfo();

    // Saving a rotated or resized raster drawing as PNG, which then becomes the drawing's file.
    bool CanSaveDrawing() override;
    bool IsDrawingResized() override;
    bool SaveChangedDrawing() override;
    bool SaveDialog(QString& sFileName);
    void FileSave();
    bool FileSaveAs();
    bool FileSaved() const { return fileSaved_; }
    bool PaletteModified() const { return paletteModified_; }
    const QString& WorkingDir() const { return workingDir_; }
    // The save dialog's run: the file chosen for a suggested name, empty when cancelled.
    std::function<QString(const QString& Suggested)> RunSaveDrawingDialog;
    // The rotation dialog's run: its modal result.
    std::function<int(TdlgAdvRotate&)> RunRotateDialog;
    // The printer setup dialog's run.
    std::function<void()> RunPrinterSetupDialog;

    // Printing: the owner prints the window's drawing, asking for one cell after the other.
    void FilePrint();
    // The next cell's takeoff text and reference; an empty text when there is none left.
    void GetNextPrintCell(QString& APrintCell, QString& ASRC);
    int CurrentPrintCell() const { return currentPrintCell_; }
    std::function<void()> OnPrintFromTakeoff;
    TNotifyEvent OnAfterRotate;

protected:
    void PrepareTakeoffWindow() override;

private:
    void buildViewParts();
    void ViewStatusPanels(QString& ZoomPanel, QString& SnapPanel) override;
    bool writeDrawingPng(const QString& FileName);

    bool fileSaved_ = false;
    bool haveSaved_ = false;
    QString savedFile_;
    bool paletteModified_ = false;
    bool rotating_ = false;
    int currentPrintCell_ = 0;
    QString workingDir_;
    std::unique_ptr<QPrinter> printer_;
    // ---- Object editing, comments and styles ---------------------------------------------------
public:
    QAction* actTOCopy = nullptr;
    QAction* actTOMove = nullptr;
    QAction* actTOCancelMove = nullptr;
    QAction* actTOStopCopy = nullptr;
    QAction* actTORotateCCW90 = nullptr;
    QAction* actTORotateCW90 = nullptr;
    QAction* actTORotateCW180 = nullptr;
    QAction* actTOMirrorHoriz = nullptr;
    QAction* actTOMirrorVert = nullptr;
    QAction* actTOEditDeletePoint = nullptr;
    QAction* actTOEditArc = nullptr;
    QAction* actTOEditUndo = nullptr;
    QAction* actTOEditCancel = nullptr;
    QAction* actTOEditFinish = nullptr;
    QAction* mnuStopCancel = nullptr;
    QAction* popViewSelectLayer = nullptr;
    QAction* popViewCopySelObj = nullptr;
    QAction* popViewMoveSelObj = nullptr;
    QMenu* popViewRotateSelObj = nullptr;
    QAction* popViewChangeSign = nullptr;

    // The object commands on the object selected in select-object mode.
    void EditSelectedObject();
    void CopySelectedObject();
    void MoveSelectedObject();
    // Stop Copying and Cancel Move: back to select-object mode, the takeoff recalculated.
    void EndCopyMove();
    // Rotate or flip by an action's tag (-90, 90, 180; 10 and 20 flip).
    void RotateSelectedObject(int Tag);
    void ChangeSign();
    // The vertex editor's commands while an object is edited.
    void DeleteEditPoint();
    void ChangeToArc();
    void UndoEdit();
    // Finish Edit (Keep) and Cancel Edit.
    void EndEdit(bool Keep);
    // Comment: the comment dialog, then the next click places it.
    void AddComment();
    // A style of the style set chosen (menu, palette, style combo).
    void StyleSetClicked(int StyleIndex);
    // The number of the cursor last given to the viewer for objects (1784 or 1789), 0 before any.
    int ObjectCursor() const { return objectCursor_; }
    // The comment dialog's run, replaceable so that runs can answer it; true on OK.
    std::function<bool(TKroAdvAnnotateDlg&)> RunCommentDialog;

    void ApplySelectedStyle() override;
    void SetDrawColor(TColor Value) override;
    void SetDrawLineStyle(int Value) override;
    void SetDrawPointStyle(int Value) override;
    void SetDrawFillStyle(int Value) override;
    void SetDrawLineWidth(int Value) override;
    void GetStyle() override;
    void DisplayChanged() override;

private:
    void buildObjectParts();
    void PlaceObject(TTabletAction Mode, double X, double Y) override;
    void EndObjectCommand(bool Keep) override;
    // The object command's state: mode, engine states, cursor, popup and rubber band.
    void applyObjectState(TKroObjectCommand Command, TTabletAction ObjectType);
    // Starts copy, move or rotation on the selected object; false for none or a comment.
    bool beginObjectCommand(TKroObjectCommand Command);
    void syncObjectCursor();
    void setObjectCursor(int Number);
    void objectPopupOpening();
    void editPopupOpening();
    void editMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void editMouseMove(int X, int Y);
    void editMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    TKroRealPoint snappedEditPoint(int X, int Y);
    void afterSimpleStyle();

    int objectCursor_ = 0;
    TKroObjectCommand copyMoveCommand_ = TKroObjectCommand::Copy;
};

} // namespace zorvex
