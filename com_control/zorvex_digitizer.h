#pragma once

#include "drawing_manager/dwg_mgr_viewer.h"
#include "foundation/base_const.h"
#include "platform/core/exception.h"
#include "takeoff_model/adv_draw_list_os.h"

#include <QString>

#include <functional>
#include <memory>

namespace zorvex {

// Raised by the takeoff window's commands while the control has no takeoff window.
class eNoTakeoffWindow : public Exception {
public:
    explicit eNoTakeoffWindow(const QString& Command);
};

// What a scale dialog is given and gives back (units, scale text, factor and skew are in/out).
struct TZorvexScaleRequest {
    bool Cad = false;
    int HelpContext = 121;
    bool ShowHints = false;
    int Units = 1;
    QString Scale;
    double Factor = 0;
    double ScaleSkew = 0;
    bool DualScales = false;
    bool XScale = true;
    // The dialog's AutoScale and change of units; the sender is the dialog's form.
    std::function<int(TSender Sender)> OnDigitizeScale;
    std::function<void(TSender Sender, int NewUnits)> OnChangeUnits;
    // The dialog's questions (the CAD dialog's drawing unit), answered by the control's message box.
    TKroMessageDialogEvent OnMessage;
};

// What the open dialog knew of the file last chosen, for a new raster or PDF drawing entry.
struct TZorvexOpenDialogFacts {
    bool Known = false;
    double AcrobatMultiplier = 1;
    int DpiX = 200;
    int DpiY = 200;
    int SizeX = 17000;
    int SizeY = 22000;
    bool AcrobatAvailable = false;
    bool VectorLastMode = false;
    bool UsesPdfEngine = false;
};

// The takeoff side that the control form drives, under the on-screen digitizer interface's names:
// the engine with its drawing list, the settings the form hands it, and the takeoff window's
// commands. This base holds the engine and answers everything that needs no window; the
// window's commands raise eNoTakeoffWindow until a window-backed digitizer overrides them.
class TZorvexDigitizer {
public:
    TZorvexDigitizer();
    virtual ~TZorvexDigitizer();
    TZorvexDigitizer(const TZorvexDigitizer&) = delete;
    TZorvexDigitizer& operator=(const TZorvexDigitizer&) = delete;

    virtual TKroAdvDrawListOS& Engine() { return *engine_; }
    TKroDrawingListOS& DrawingList() { return Engine().DrawingListOS(); }

    // Kept for the setup dialog, new drawings and the host.
    int DefaultUnits = 1;
    bool AutoConvert = true;
    QString ReportTitle1;
    QString ReportTitle2;
    QString ReportTitle3;
    int DefaultLengthRounding = 0;
    bool DefaultRoundUp = false;
    bool DualScaleDefault = false;
    bool UseDualScaleDefault = false;
    bool DefaultCADColor = true;
    bool DefaultCADBonW = true;
    bool DefaultCADThickLines = true;
    int DefaultTheme = 20;
    int SetupTheme = 20;
    int CreationVersion = 0;
    QString InstallPath;
    QString HelpFile;
    QString DefaultDrawingFilePath;
    bool ShowHint = false;
    // The takeoff window's flags, held here while there is none.
    bool UseStyles = true;
    bool FastMode = true;
    bool OnlyShowTitleNew = false;
    bool SuppressAutoscale = false;
    bool UseAutoScale = false;
    bool ScalePrompt = false;
    QString StyleFile;
    QString InternalStyleFile;
    int Style = 8;

    // Through the engine. A window-backed digitizer sets the scale through the digitizer
    // interface, which also gives the window its adjusted factors.
    int Units() { return Engine().GetUnits(); }
    virtual void SetUnits(int Value) { Engine().SetUnits(Value); }
    QString Scale() { return Engine().GetScale(); }
    virtual void SetScale(const QString& Value) { Engine().SetScale(Value); }
    QString ScaleY() { return Engine().YScale(); }
    virtual void SetScaleY(const QString& Value) { Engine().SetYScale(Value); }
    double Factor() { return Engine().GetFactor(); }
    virtual void SetFactor(double Value) { Engine().SetFactor(Value); }
    double FactorY() { return Engine().FactorY(); }
    virtual void SetFactorY(double Value) { Engine().SetFactorY(Value); }
    double ScaleSkew() { return Engine().ScaleSkew(); }
    virtual void SetScaleSkew(double Value) { Engine().SetScaleSkew(Value); }
    bool DualScale() { return Engine().DualScale(); }
    virtual void SetDualScale(bool Value) { Engine().SetDualScale(Value); }
    int Version() { return Engine().Version; }
    void SetVersion(int Value) { Engine().Version = Value; }
    QString SRC() { return Engine().SRC(); }
    void SetSRC(const QString& Value) { Engine().SetSRC(Value); }
    int DrawingIndex() { return Engine().DrawingIndex(); }
    void SetDrawingIndex(int Value) { Engine().SetDrawingIndex(Value); }
    QString FileName() { return Engine().FileName(); }
    int Page() { return Engine().Page(); }

    // Texts.
    // Drops the loaded takeoff. The engine's own Empty would empty the project's drawing list too,
    // so only the layers under it are reset.
    void Clear() { Engine().TKroAdvCustomDrawListVB::Empty(); }
    // Reads a cell takeoff text as the takeoff of Cell and makes that cell current. The engine's
    // own Load would empty the project's drawing list first, so the text is appended instead. An
    // empty text leaves Cell without takeoff.
    void Load(const QString& Text, const QString& Cell);
    void Append(const QString& Text, const QString& Cell) { Engine().Append(Text, Cell); }
    QString compressDrawing() { return Engine().compressDrawing(); }
    void ClearCells() { Engine().ClearCellLists(); }
    // The settings file and section the takeoff window keeps its settings in, and its help file.
    virtual void SetWindowSettings(const QString&, const QString&, const QString&) { }
    // The title dialog the takeoff window's own File > Print asks for (result 1: go on printing).
    virtual void SetTitleDialogHandler(std::function<void(int& Result)>) { }
    // Where the takeoff side's messages go: the digitizer interface's own (printing) and those of
    // loading a drawing (the open dialog's, which reads the files).
    virtual void SetMessageHandler(TKroMessageDialogEvent) { }
    // Hands the settings held here (restored from the settings file, or given by the form) to
    // the takeoff window and its setup.
    virtual void ApplySettings() { }
    // Empties the drawing list before a project's drawings are read.
    virtual void InitDrawingData();
    void LoadPathInfo(const QString& Line) { DrawingList().LoadPathInfo(Line); }
    void LoadDrawingInfo(const QString& Line, int Version);

    // The takeoff window's commands.
    virtual int Digitize_Count(double& Count);
    virtual int Digitize_SecLength(double& Length);
    virtual int Digitize_ContLength(double& Length);
    virtual int Digitize_Area(double& Area);
    virtual int Digitize_Scale_N(int& Units, QString& Scale, double& Factor, double& Skew);
    virtual double Digitize_ChangeScale();
    virtual int Digitize_Setup();
    virtual bool Digitize_Test() { return false; }
    virtual bool Digitize_OpenDrawingFile(const QString& FileName, int Page);
    // 0 cancelled, 1 one file and page chosen, 2 all files of a folder, 3 all pages.
    virtual int BrowseDrawingFile(QString& FileName, int& Page, bool DrawingManager, bool SingleDrawing);
    virtual void SetFileNamePaged(const QString& FileName, int Page);
    // The drawing of that file and page, -1 none.
    virtual int IsAlreadyOpened(const QString& FileName, int Page);
    virtual int digitize_SelectDrawing(int Drawing);
    // The raster or CAD scale dialog, run modally.
    virtual int RunScaleDialog(TZorvexScaleRequest& Request);
    virtual TZorvexOpenDialogFacts OpenDialogFacts() { return {}; }
    virtual QStringList ReferenceSearchPaths() { return {}; }

    // Drawings of the project.
    QString getDrawingInfo(int DrawingNo) { return DrawingList().getDrawingInfo(DrawingNo); }
    void setDrawingInfo(int DrawingNo, const QString& Value) { DrawingList().setDrawingInfo(DrawingNo, Value); }
    QString getXRefSearchPaths(int DrawingNo) { return DrawingList().getXRefSearchPaths(DrawingNo); }
    void setXRefSearchPaths(int DrawingNo, const QString& Value) { DrawingList().setXRefSearchPaths(DrawingNo, Value); }
    QString PathData() { return DrawingList().PathData(); }
    void SetPathData(const QString& Value) { DrawingList().SetPathData(Value); }
    int DrawingCount() { return DrawingList().DrawingCount(); }
    int getCellCount(int DrawingNo) { return DrawingList().getCellCount(DrawingNo); }
    bool getHidden(int DrawingNo) { return DrawingList().getHidden(DrawingNo); }
    void PurgePhantoms() { DrawingList().PurgePhantoms(); }
    void AddSelectedCell(const QString& RowCol) { Engine().AddSelectedCell(RowCol); }
    QString Job() { return Engine().Job; }
    void SetJob(const QString& Value) { Engine().Job = Value; }
    QString Location() { return Engine().Location; }
    void SetLocation(const QString& Value) { Engine().Location = Value; }
    QString Measurement() { return Engine().Measurement; }
    void SetMeasurement(const QString& Value) { Engine().Measurement = Value; }
    // OldType -1 receives the current drawing's file kind (true); otherwise true when the kinds match.
    virtual bool IsSameDrawingType(int& OldType);
    // The user picks a new file for the current drawing; true when replaced.
    virtual bool ReplaceDrawing();
    // The last replacement moved files of the drawing list.
    virtual bool DrawingListItemChange() { return false; }
    // The window's drawing cache is emptied before the manager opens.
    virtual void PurgeCache() { }
    // The viewer the drawing manager shows drawings in; none without a takeoff window.
    virtual std::unique_ptr<TKroDwgMgrViewerSeam> MakeManagerViewer() { return nullptr; }
    // The shortcut of the takeoff window's action of that name; 0 when none.
    virtual int GetShortCut(const QString&) { return 0; }
    // The window's settings the drawing manager shows.
    bool UseAcrobat = false;
    bool UseVector = true;
    bool EnableScrollbars = true;
    bool HideEmptyLayers = false;
    bool AlwaysSaveChanges = false;
    bool ShowClosePrompt = true;
    TColor SelectionColor = 0x0000FF;
    // Rotates or deskews a drawing in the window; true when accepted.
    virtual bool Digitize_RotateDrawingFile(const QString& FileName, int Page);
    // The open dialog's resize of a raster file.
    virtual void ResizeTIF(double&) { }

    // The print hand-over: the preview is made by PrintInitiate, fed by PrintAppend and freed by
    // PrintTerminate; Digitize_Print shows it (1 printed, 2 not, 3 failed).
    virtual bool DrawingLoaded() { return false; }
    // Reads the current drawing into the takeoff window, before anything is asked about it; false
    // when its file is there but cannot be read, the reason shown. A missing file is left to the
    // window, which offers to find it.
    virtual bool LoadCurrentDrawing() { return true; }
    virtual void PrintInitiate();
    virtual void PrintSetup();
    virtual void PrintAppend(const QString& Buffer, const QString& Cell);
    virtual void PrintTerminate();
    // The preview holds takeoffs of more than one drawing.
    virtual bool MultiDrawingPrint();
    virtual int Digitize_Print();
    // The cells the preview holds, in the order given.
    const QStringList& PrintCells() const { return printCells_; }
    bool PrintJob() const { return printJob_; }

private:
    std::unique_ptr<TKroAdvDrawListOS> engine_;
    bool printJob_ = false;
    QStringList printCells_;
    QStringList printTexts_;
};

} // namespace zorvex
