#pragma once

#include "takeoff_windows/frm_adv_os_takeoff_base.h"
#include "takeoff_model/kro_screen_const.h"
#include "takeoff_windows/kro_adv_digif.h"

namespace zorvex {

class TKroAdvDigitizer_InterfaceOSM;
class TdlgShellOpenAdv;

// What the on-screen interface uses of the multi-drawing takeoff window beyond the on-screen window
// base. The multi-drawing window implements it and answers itself from Form().
class IKroOSMTakeoffWindow {
public:
    virtual ~IKroOSMTakeoffWindow() = default;
    virtual TfrmAdvOSTakeoff_Base& Form() = 0;
    // The window's current file and page.
    virtual QString FileName() const = 0;
    virtual int Page() const = 0;
    virtual int Rotation() const = 0;
    virtual void SetFileNamePaged(const QString& FileName, int Page) = 0;
    virtual void SetSuppressLoadMessages(bool Value) = 0;
    // The next cell of the window's print selection (its takeoff text and reference); false when
    // there is none left.
    virtual bool GetNextPrintCell(QString& Buffer, QString& Cell) = 0;
    // The current viewer's drawing rectangle, handed to the print preview.
    virtual QRect DrawingRectangle() const = 0;
    // Settings the multi-drawing window keeps.
    virtual bool UseVector() const = 0;
    virtual void SetUseVector(bool Value) = 0;
    virtual bool ShowLayerPanel() const = 0;
    virtual void SetShowLayerPanel(bool Value) = 0;
    virtual bool EnableAutoScroll() const = 0;
    virtual void SetEnableAutoScroll(bool Value) = 0;
    virtual int RubberBandWidth() const = 0;
    virtual void SetRubberBandWidth(int Value) = 0;
    virtual void SaveWindowSettings() = 0;
    // The window's drawing commands; the neutral answers stand for a window without drawings.
    virtual bool IsAlreadyOpened(const QString& /*sFileName*/, int /*iPage*/) { return false; }
    virtual bool IsSameDrawingType(int& /*OldType*/) { return false; }
    virtual int BrowseDrawingFile(QString& /*sFileName*/, int& /*iPage*/, bool /*SingleDrawing*/, bool /*DrawingManager*/)
    {
        return 0;
    }
    virtual bool ReplaceDrawing() { return false; }
    virtual int Digitize_DrawingInfo() { return 2; }
    virtual int digitize_SelectDrawing(int /*Drawing*/) { return -1; }
    virtual void PurgeCache() { }
    virtual bool SaveDialog(QString& /*sFileName*/) { return false; }
    // Above 0 when the drawing list's file entries changed.
    virtual int DrawingFileUpdateType() const { return 0; }
    virtual bool HideEmptyLayers() const { return false; }
    virtual void SetHideEmptyLayers(bool) { }
    // The drawing's scale comes from its CAD units.
    virtual bool CADScaling() const { return false; }
    // The loaded drawing's format cannot guarantee the scales it shows.
    virtual bool UseAutoScale() const { return false; }
    virtual void SetUseAutoScale(bool) { }
    // The drawing open dialog the window borrows for Browse; none when it has none.
    virtual TdlgShellOpenAdv* OpenDialog() const { return nullptr; }
    virtual void SetOpenDialog(TdlgShellOpenAdv*) { }
    // File > Print of the window runs this.
    std::function<void()> OnPrint;
};

using TKroOSMWindowFactory = std::function<std::unique_ptr<IKroOSMTakeoffWindow>(TKroAdvDigitizer_InterfaceOSM& Owner)>;
using TKroPrintPreviewFactory = std::function<std::unique_ptr<IKroPrintPreview>(TKroAdvDigitizer_InterfaceOSM& Owner)>;
using TKroSetupDialogFactory = std::function<std::unique_ptr<IKroSetupDialog>(TKroAdvDigitizer_InterfaceOSM& Owner)>;

// The factories the program registers at start for the multi-drawing window, the print preview and
// the setup dialog; an interface created without its own takes these.
struct TKroOSMFactories {
    TKroOSMWindowFactory Window;
    TKroPrintPreviewFactory Preview;
    TKroSetupDialogFactory Setup;
    static TKroOSMFactories& Defaults();
};

// The on-screen layer: drawing files, view and on-screen settings, cell texts.
class TKroAdvCustomDigitizer_InterfaceOnScreen : public TKroAdvCustomDigitizerInterfaceVB {
public:
    explicit TKroAdvCustomDigitizer_InterfaceOnScreen(QObject* Owner = nullptr);

    // The on-screen window and its multi-drawing side; none without a window.
    TfrmAdvOSTakeoff_Base* OSWindow() const;
    IKroOSMTakeoffWindow* MultiWindow() const { return multi_; }

    void SetFactor(double Value) override;
    void SetSRC(const QString& Value) override;
    TKroAdvStyleSet* StyleSetControl() const override;
    void Append(const QString& buffer, const QString& AppendCell) override;
    void LoadW(const std::u16string& buffer) override;
    QString compressDrawing() override;
    void PrintSetup() override;

    bool AlwaysSaveChanges() const;
    bool ShowClosePrompt() const;
    virtual bool CADScaling() const;
    bool DrawingLoaded() const;
    int DPI() const;
    int SnapAngle() const;
    int SnapGrid() const;
    bool ScalePrompt() const;
    QString FileName() const;
    int Page() const;
    int Rotation() const;
    double Zoom() const;
    QPoint ZoomOrigin() const;
    double OrgX() const;
    double OrgY() const;
    QString DrawingFilePath() const;
    void SetDrawingFilePath(const QString& Value);
    QString DefaultDrawingFilePath() const;
    void SetDefaultDrawingFilePath(const QString& Value);
    bool DefaultCADColor = false;
    bool DefaultCADThickLines = false;
    bool DefaultCADBonW = false;

    // Gives the window its current file and page unless the name is empty or "(None)".
    void SetFileNamePaged(const QString& sFileName, int iPage);
    bool IsNewCell(const QString& SRC) const;
    void get_CellInfo(const QString& SRC, QString& Scale, QString& DwgFileName, QString& CellType, TColor& LineColor,
        bool& NewCell, int& Drawing_Index);
    void get_ScaleInfo(const QString& SRC, QString& Scale, int& Units, double& Factor, bool& NewCell);
    QString getFileNameExt(const QString& SRC) const;
    QString getFullDrawingName(const QString& SRC) const;
    QString getDrawing_Page(int iDwg) const;
    void getFileInfo(const QString& SRC, QString& PrintFileName, int& Page, int& Rotation) const;
    bool IsAlreadyOpened(const QString& sFileName, int iPage);
    bool IsSameDrawingType(int& OldType);
    // 0 nothing chosen, 1 one file and page chosen, 2 all files of its kind in the folder opened,
    // 3 all pages of the file opened.
    int BrowseDrawingFile(QString& sFileName, int& iPage, bool SingleDrawing, bool DrawingManager);
    bool ReplaceDrawing();
    int Digitize_DrawingInfo();
    bool getDrawingListItemChange() const;
    virtual bool Digitize_OpenDrawingFile(const QString& sFileName, int iPage, bool ARotateDeskew);
    virtual int Digitize_Scale_N(int& iUnits, QString& sScale, double& nFactor, double& nSkew) = 0;
    virtual void PrintInitiate() = 0;

protected:
    void FillSetup(TKroSetupValues& Values) override;
    void StoreSetup(const TKroSetupValues& Values) override;

    IKroOSMTakeoffWindow* multi_ = nullptr;
    QString fSRC_;
};

// The multi-drawing layer: drawing index, path pool, printing of a drawing with its takeoffs.
class TKroAdvDigitizer_InterfaceOSM_Base : public TKroAdvCustomDigitizer_InterfaceOnScreen {
public:
    using TKroAdvCustomDigitizer_InterfaceOnScreen::TKroAdvCustomDigitizer_InterfaceOnScreen;

    bool MultiDrawingPrint() const override { return true; }
    int Digitize_Count(double& nCount) override;
    int Digitize_SecLength(double& nLength) override;
    int Digitize_ContLength(double& nLength) override;
    int Digitize_Area(double& nArea) override;
    int Digitize_Print(QStringList& sPrintCells) override;
    void InitDrawingData() override;
    void LoadDrawingInfo(const QString& DrawingInfo, int Ver) override;
    void LoadPathInfo(const QString& DrawingInfo);
    void PrintInitiate() override;
    bool PrintTitleDialog();

    // The absolute index of the window's current drawing; -1 without a window.
    int DrawingIndex() const override;
    int PathCount() const;
    QString PathData() const;
    void SetPathData(const QString& Value);
    QString DrawingScale() const;
    bool SuppressAutoscale = false;
    bool UseAutoScale() const;
    void SetUseAutoScale(bool Value);

protected:
    bool noDrawing() const;
};

// The interface the control form owns: it creates the multi-drawing takeoff window and keeps it for
// its own life, creates the setup dialog and the print preview on demand, and runs the scale command.
class TKroAdvDigitizer_InterfaceOSM : public TKroAdvDigitizer_InterfaceOSM_Base {
public:
    explicit TKroAdvDigitizer_InterfaceOSM(QObject* Owner = nullptr, TKroOSMFactories Factories = TKroOSMFactories::Defaults());
    ~TKroAdvDigitizer_InterfaceOSM() override;

    QString getDrawingInfo(int DrawingNo) override;
    void setDrawingInfo(int DrawingNo, const QString& Value) override;
    int Digitize_Setup() override;
    int Digitize_Scale_N(int& iUnits, QString& sScale, double& nFactor, double& nSkew) override;
    // Refused: the scale command takes units, name, factor and skew.
    [[noreturn]] void Digitize_Scale();
    void PrintInitiate() override;
    void PrintFromTakeoff();
    // The shortcut of the first action of the window's main action list named AName; 0 when none.
    std::uint16_t GetShortCut(const QString& AName) const;
    QString getDescription(const QString& newSRC) const;
    QString getDrawingDescription(int iDwg) const;
    QString getXRefSearchPaths(int ADrawingNo) const;
    void setXRefSearchPaths(int ADrawingNo, const QString& Value);
    int AbsoluteToVisible(int iDrawing) const;
    int VisibleToAbsolute(int iDrawing) const;
    int digitize_SelectDrawing(int Drawing);
    void PurgeCache();
    bool SaveDialog(QString& sFileName);
    void AddSelectedCell(const QString& sRowCol);
    TzxFileType FileType() const;
    bool UseVector() const { return multi_ ? multi_->UseVector() : false; }
    bool HideEmptyLayers() const { return multi_ ? multi_->HideEmptyLayers() : false; }
    void SetHideEmptyLayers(bool Value);
    bool EnableScrollbars() const { return OSWindow() ? OSWindow()->EnableScrollBars() : false; }
    int CreationVersion() const;
    void SetCreationVersion(int Value);
    int PathCount() const { return OSWindow() ? TKroAdvDigitizer_InterfaceOSM_Base::PathCount() : 0; }
    // Acrobat cannot exist here; reading UseAcrobat still makes the window restore its settings.
    bool UseAcrobat() const;
    bool EnableAcrobat() const { return false; }
    // The drawing open dialog lent to the window; none without a window.
    TdlgShellOpenAdv* OpenDialog() const;
    void SetOpenDialog(TdlgShellOpenAdv* Value);
    // The window's colour dialog; none without a window.
    TSelectColorDlg* SelectColorDlg() const;

private:
    TKroOSMFactories factories_;
    std::unique_ptr<IKroOSMTakeoffWindow> window_;
};

// The nearest standard scale's name for a factor of the units' table; "Nonstandard" when none lies
// within 10 %.
QString NearestScale(int Units, double Factor);

} // namespace zorvex
