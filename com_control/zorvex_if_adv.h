#pragma once

#include "com_control/zorvex_digitizer.h"
#include "foundation/base_const.h"
#include "takeoff_model/cell_info.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zorvex {

class TAdvFormStyler;
class TAdvTitleDlg;
class TdlgAdvDwgMgr_OS;
class TKroAdvMessageDlg;
class TKroDriveMapper;
class TKroSaver;

// Raised after a measuring command when the cell's drawing data would pass the host's limit.
class eDwgTooLargeException : public Exception {
public:
    eDwgTooLargeException();
};

// Which scale dialog ran last.
enum TKroLastScaleType { ls_Unknown, ls_CAD, ls_NotCAD };

// The hidden form behind the control: product-neutral part. It keeps the host's files, the
// current cell, the project defaults, the settings of section "Main" and the theme, and shows
// every message of the control.
class TQuor_IF_Adv : public QWidget {
    Q_OBJECT
public:
    // The digitizer is the takeoff side the form drives; without one the form makes the
    // window-less base.
    explicit TQuor_IF_Adv(std::unique_ptr<TZorvexDigitizer> Digitizer, QWidget* parent = nullptr);
    ~TQuor_IF_Adv() override;

    // Answers the control's message boxes instead of showing them, when set.
    TKroMessageDialogEvent MessageAnswer;
    int Message(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
        int HelpContext = 0, TMsgDlgBtn Default = mbOK);

    TZorvexDigitizer& Digitizer() { return *digitizer_; }
    TKroCellInfoOS& CurrentCell() { return *currentCell_; }

    QString AppFile() const { return appFile_; }
    void SetAppFile(const QString& Value);
    QString HelpFile() const { return helpFile_; }
    virtual void SetHelpFile(const QString& Value);
    QString InstallPath() const { return installPath_; }
    virtual void SetInstallPath(const QString& Value);

    int ExcelVersion() const { return excelVersion_; }
    void SetExcelVersion(int Value);
    bool AutomaticConversion() { return digitizer_->AutoConvert; }
    bool UpdateRequired() const { return updateRequired_; }

    // Current cell.
    QString CellType() const;
    QString CellScale() const;
    double Factor() const { return currentCell_->Factor; }
    double FactorY() const { return currentCell_->FactorY; }
    QString Scale() const { return currentCell_->Scale; }
    QString ScaleY() const { return currentCell_->ScaleY; }
    int Units() const { return currentCell_->Units; }
    TColor LineColor() const { return currentCell_->LineColor; }
    int Get_CurrentCellStyle() const { return currentCell_->Style; }
    QString SRC() const { return currentCell_->CellRef; }
    bool ShowHints() const { return showHints_; }
    void SetShowHints(bool Value) { showHints_ = Value; }

    void CopyImage(int ImageIndex);
    void digitize_HelpAbout();
    // A UNC path on a mounted share; false (after the "Map Drive" message) when the share is not
    // mounted here. Any other path passes unchanged.
    bool MapUncPath(const QString& Path, QString& Mapped);

    // Settings and themes.
    const QString& SettingsFile() const { return settingsFile_; }
    int Theme() const { return theme_; }
    int SetupThemeNumber() const { return setupTheme_; }
    int CurrentStyle() const;
    void RestoreSettings();
    void SaveSettings();
    void ApplyTheme();
    void ApplySetupTheme();
    void LoadProjectDefaults();
    const QString& StyleFile() const { return styleFile_; }
    const QString& InternalStyleFile() const { return internalStyleFile_; }

    // The nine screen cursors 1781 to 1789 at the size the screen's density asks for (32, 48 or
    // 64 pixels); an unknown number gives the arrow.
    void LoadDpiCursors(int PixelsPerInch);
    int CursorSize() const { return cursorSize_; }
    QCursor ScreenCursor(int Number) const;

    // The images the host draws its toolbar with.
    const std::vector<QImage>& ToolbarImages() const { return toolbarImages_; }

protected:
    virtual void restoring(TKroSaver& Saver);
    virtual void saving(TKroSaver& Saver);
    void reportException(const QString& Text, int HelpContext = 0);

    std::unique_ptr<TZorvexDigitizer> digitizer_;
    std::unique_ptr<TKroCellInfoOS> currentCell_;
    std::unique_ptr<TKroAdvMessageDlg> messageDlg_;
    TAdvFormStyler* afsMain_ = nullptr;
    TKroSaver* saver_ = nullptr;
    TKroDriveMapper* driveMapper_ = nullptr;
    QFont font_;

    QString helpFile_;
    QString appFile_;
    QString installPath_;
    QString settingsFile_;
    int excelVersion_ = -1;
    bool updateRequired_ = false;
    bool showHints_ = false;
    int lastDrawing_ = -1;
    bool dualScale_ = false;
    QString creationVersion_;
    QString updateVersion_;
    bool showPrintTitleDialog_ = true;
    QString printCaption1_;
    QString printCaption2_;
    QString printCaption3_;
    int projectUnits_ = 1;
    int projectLengthRounding_ = 0;
    bool projectRoundUp_ = false;
    bool dualScaleProject_ = false;
    bool useDualScaleProject_ = false;
    QString defaultHeader_;
    QString styleFile_;
    QString internalStyleFile_;
    QString defaultStyleFile_;
    int theme_ = 20;
    int setupTheme_ = 20;
    bool saver1Restored_ = false;
    int lastUnits_ = -1;
    QString lastScale_;
    double lastFactor_ = 0;
    std::vector<QImage> toolbarImages_;
    std::vector<QCursor> cursors_;
    int cursorSize_ = 32;
    QString addInVersion_;
    QString addInFile_;
};

// The product's control form: host texts, measuring, scale, setup and drawing-file commands.
class TZorvex_IF_Adv : public TQuor_IF_Adv {
    Q_OBJECT
public:
    explicit TZorvex_IF_Adv(std::unique_ptr<TZorvexDigitizer> Digitizer = nullptr, QWidget* parent = nullptr);
    ~TZorvex_IF_Adv() override;

    static constexpr int DrawingDataLimit = 32760;

    void SetHelpFile(const QString& Value) override;
    void SetInstallPath(const QString& Value) override;

    void digitize_setVersion(const QString& Version, bool Use_XLAM);
    void StartUp();
    const QString& AddInFile() const { return addInFile_; }
    const QString& AddInVersion() const { return addInVersion_; }

    // Host texts.
    QString DefaultHeader();
    void SetDefaultHeader(const QString& Text);
    QString DefaultData() const { return defaultHeader_; }
    void SetDefaultData(const QString& Text);
    QString DrawingData();
    void SetDrawingData(const QString& Text) { Load(Text); }
    void Load(const QString& DwgData);
    void Append(const QString& SRC, const QString& DwgData);
    bool IsZorvexCell(const QString& DwgData, int& DrawingNo, QString& CellScale, QString& FactorString,
        QString& CellType, bool& NewCell);
    bool IsZorvexCellInt(const QString& DwgData);
    void SetSRC(const QString& Value);
    QString FactorString() const;
    const QString& CreationVersionText() const { return creationVersion_; }

    // Measuring, scale, setup and drawing files.
    int digitize_Area(double& Area);
    int digitize_ContLen(double& Length);
    int digitize_Count(double& Count);
    int digitize_SecLen(double& Length);
    int digitize_Scale();
    double digitize_ChangeScale(int iUnits, const QString& sScale, const QString& sScaleY, double fFactor,
        double fFactorY);
    void digitize_ChangeStyle(int& Style);
    int digitize_Setup();
    bool digitize_Test() { return digitizer_->Digitize_Test(); }
    bool digitize_OpenDwgFile();
    bool digitize_BrowseDwgFile();
    bool digitize_OpenRefFile() { return true; }
    bool digitize_BrowseRefFile() { return true; }
    bool digitize_SelectDrawing(int& Drawing);
    int SetDrawingScale(bool KeepSRC, bool Dual, bool ForManager);
    // The scale dialog's AutoScale: a known distance measured in the takeoff window becomes the
    // dialog's units, scale and factor (Sender is the dialog's form). 1 measured, 2 cancelled, 3 error.
    int ScaleDlgDigitizeScale(TSender Sender);
    // The scale dialog's change of units reaches the takeoff side.
    void ScaleDlgChangeUnits(TSender Sender, int NewUnits);
    bool OpenDrawing(bool ShowNew, bool FromManager);

    // Project, cells and drawings.
    void Clear(bool ARestore);
    void InitCellFromDrawingDefaults(TKroCellInfoOS& Cell);
    void ClearCells();
    void CellsLoaded();
    bool NewCell() const;
    bool FastMode() { return digitizer_->FastMode; }
    QString LastTakeoffInfo() const { return QString(); }
    void SetLastTakeoffInfo(const QString&) { }
    void Manager_Initiate() { }
    void Manager_Terminate() { }

    // Printing.
    int digitize_Print();
    void Print_Append(const QString& DwgData);
    void Print_Initiate();
    void Print_Setup();
    // The digitizer interface's title-dialog event: 1 go on, 2 cancelled.
    void ExecuteTitleDialog(int& Result);
    // Runs the title-block dialog on the form's values; the test answers it when set.
    std::function<int(TAdvTitleDlg& Dialog)> RunTitleDialog;

    // The drawing manager.
    bool digitize_ManageDrawings(bool NewCell);
    // The manager while digitize_ManageDrawings runs; none otherwise.
    TdlgAdvDwgMgr_OS* DrawingManager() const { return dlgDwgMgr_; }
    // Runs the created manager modally; tests drive it instead.
    std::function<int(TdlgAdvDwgMgr_OS& Manager)> RunManager;
    // Gives the created manager its viewer.
    std::function<void(TdlgAdvDwgMgr_OS& Manager)> OnManagerCreated;

    // Project, cells and drawings.
    bool IsSameDrawingType(int& OldType);
    bool ReplaceDrawing();
    int VisibleDrawingIndex();
    void SetVisibleDrawingIndex(int Value);
    QString PathData();
    void SetPathData(const QString& Value);
    QString getDrawingInfo(int DrawingNo);
    void setDrawingInfo(int DrawingNo, const QString& Value);
    int DrawingCount();
    QString getManagerDrawingInfo(int DrawingNo);
    void setManagerDrawingInfo(int DrawingNo, const QString& Value);
    int ManagerDrawingCount();
    QString managerPathData();
    void SetmanagerPathData(const QString& Value);
    void ApplyDefaults();
    QString Get_VisibleDescription(int Index);
    QString Get_VisibleDrawingName(int Index);
    QString Get_VisibleFullDrawingName(int Index);
    bool Get_Hidden(int DrawingNo);
    int VisibleDrawingCount();
    int AbsoluteDrawingIndex();
    bool DrawingListItemChange();
    void NewProject();
    QString Get_AbsoluteFullDrawingName(int Index);
    bool IsSameScaleType(int& OldType);
    void ShellToWeb(int Value);
    // Opens a web address; tests put their own in its place.
    std::function<bool(const QUrl& Address)> OpenUrl;
    QString getXRefSearchPaths(int DrawingNo);
    void setXRefSearchPaths(int DrawingNo, const QString& Value);
    void ResetTabletAction();
    void AddSelectedCell(const QString& SRC);
    void InitCellFromCurrentDrawing(TKroCellInfoOS& Cell);

protected:
    void restoring(TKroSaver& Saver) override;
    void saving(TKroSaver& Saver) override;

private:
    int measure(double& Value, TTabletAction Action, int (TZorvexDigitizer::*Operation)(double&));
    bool EnsureDrawingLoaded();
    // The cell's drawing read into the takeoff window; false when it cannot be read (reason shown).
    bool ReadCellDrawing();
    bool EnsureScaleSet();
    void PushCurrentCell();
    // The current cell becomes Cell on Drawing with the cell-info string stored for it, or
    // without takeoff, with its drawing's defaults.
    void takeStoredCell(const QString& Cell, int Drawing, const QString& CellString);
    void startNewCell(const QString& Cell, int Drawing);
    void StoreTakeoffResult(int Result, TTabletAction Action);
    int RunScaleDialog(bool Cad, int& Units, QString& Scale, double& Factor, bool Dual, bool Horizontal,
        double& Skew);
    void giveCurrentCellScale(
        int Units, const QString& Scale, double Factor, double Skew, bool Dual, const QString& ScaleY, double FactorY);
    void SetNewDrawingFile(const QString& FileName, int Page);
    void ApplyProjectDefaultsToNewDrawings(int First, bool WithCAD);
    void LoadProjectCADDefaults();
    void LoadDefaultDrawingFolder();
    // The installed StyleSets.ini copied to the shared style file when that does not exist yet.
    void SeedStyleFile() const;
    void summarizeCell(const TKroCellInfoOS& Cell, int& DrawingNo, QString& CellScale, QString& FactorString) const;
    QString fileVersionText() const;
    // Manager handlers.
    virtual void InitManagerDialog(bool NewCell);
    virtual void ApplyManagerSettings(bool NewCell);
    virtual void GetManagerDefaults();
    int SyncFromManager();
    void ManagerScaleDrawing(int Units);
    void ManagerOpenDrawing();
    void LocateDrawingFile(QString& FileName, int& Page, int& Result, bool SingleDrawing, bool DrawingManager);
    void ManagerRotateDrawing();
    void ManagerResizeTif(double& Multiplier);
    void ManagerGetShortcut(const QString& Name, int& Shortcut);
    TdlgAdvDwgMgr_OS& openManager(const char* Member) const;
    int indexArgument(int Index) const;

    bool projectCADColor_ = true;
    bool projectCADBonW_ = true;
    bool projectCADThickLines_ = true;
    TKroLastScaleType lastScaleType_ = ls_Unknown;
    int oldDrawingIndex_ = -1;
    int dwgMgrVisibleTab_ = 0;
    TdlgAdvDwgMgr_OS* dlgDwgMgr_ = nullptr;
    QString openDialogCaption_;
    int openDialogHelp_ = 0;
};

} // namespace zorvex
