#pragma once

#include "foundation/base_const.h"
#include "foundation/screen_cursor.h"
#include "platform/core/exception.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_windows/frm_adv_dig_ctrl_vb.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace zorvex {

class TKroAdvStyleSet;
class TSelectColorDlg;

// Misuse of the digitizer interface (a call its state does not allow).
class eInvalidCall : public Exception {
public:
    using Exception::Exception;
};

// Events of the digitizer interface pass the sender last.
using TOnMapRedirect = std::function<void(const QString& Redirect, QString& Mapped, TSender Sender)>;
using TOnExecuteTitleDialog = std::function<void(int& Result, TSender Sender)>;

// A window's hint setting: while it is off, no tooltip of the window or of any of its controls
// (also those added later) shows. It lives as a child of the window it switches.
class TKroHintSwitch : public QObject {
    Q_OBJECT
public:
    // The window's switch, made (showing hints) on first use.
    static TKroHintSwitch& Of(QWidget& Window);
    // The window's switch; none while nobody set its hints.
    static TKroHintSwitch* Find(const QWidget& Window);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value) { showHint_ = Value; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit TKroHintSwitch(QWidget& Window);
    void watch(QObject* Object);

    bool showHint_ = true;
};

// What the setup dialog shows and answers, filled by every layer of the interface and read back
// after OK. The setup dialog adapts itself to IKroSetupDialog.
struct TKroSetupValues {
    // Common values (the generic layer).
    QString HelpFile;
    QString INIFile;
    QString INISection;
    bool UseINI = true;
    bool ShowHint = false;
    QString InstallPath;
    QString StyleFile;
    QString InternalStyleFile;
    bool UseStyles = false;
    bool TakeoffCurrent = false;
    bool ShowAll = false;
    bool ShowRoundingToolbar = false;
    bool FastMode = false;
    bool ShareStyles = false;
    bool AllowWriting = false;
    bool ShowStylePanel = false;
    bool AutoHideStylePanel = false;
    bool PrintStyle_2nd = false;
    bool CompressPDF = false;
    bool OnlyShowTitleNew = false;
    TColor SelectionColor = 0;
    QStringList SetList;
    // Borrowed from the window: its colour dialog, and the images of the style tree (groups and
    // styles) and of the point and line samples.
    TSelectColorDlg* SelectColorDialog = nullptr;
    const QList<QPixmap>* StyleTreeImages = nullptr;
    const QList<QPixmap>* StyleImages = nullptr;
    bool AutomaticV5Conversion = false;
    bool PrintMetaFiles = false;
    QString ReportTitle1;
    QString ReportTitle2;
    QString ReportTitle3;
    int DefaultTheme = 0;
    int SetupTheme = 0;
    int DefaultUnits = 1;
    int DefaultLengthRounding = 0;
    bool DefaultRoundUp = false;
    bool DualScaleDefault = false;
    bool UseDualScaleDefault = false;
    // On-screen values.
    bool AlwaysSave = false;
    bool ShowSave = false;
    int CursorStyle = 0;
    bool ScalePrompt = false;
    bool MultiPreview = false;
    bool SuppressAcrobat = false;
    bool SuppressAcceptDrawing = false;
    bool SuppressPrintScale = false;
    int SnapAngle = 0;
    int SnapGrid = 0;
    bool ShowSnapToolbar = false;
    bool DefaultCADColor = false;
    bool DefaultCADThickLines = false;
    bool DefaultCADBonW = false;
    int Theme = 0;
    // Multi-drawing values.
    bool ShowLayerPanel = false;
    bool ShowViewToolbar = false;
    bool UseAcrobat = false;
    bool UseVector = false;
    bool EnableAcrobat = false;
    bool EnableAutoScroll = false;
    int SoundAction = 0;
    QString SoundFile;
    int RubberBandWidth = 1;
    bool SuppressAutoscale = false;
};

// The setup dialog as the interface drives it.
class IKroSetupDialog {
public:
    virtual ~IKroSetupDialog() = default;
    virtual TKroSetupValues& Values() = 0;
    // 1 OK, 2 Cancel.
    virtual int ShowModal() = 0;
    // The style sets were edited in the dialog.
    virtual bool StylesChanged() const = 0;
    // Raised when the user picks another style-set file (Value; in/out the set list).
    std::function<void(const QString& Value, QStringList& SetList)> OnChangeStyleFile;
    std::function<void()> OnEditMenuShortcuts;
};

// What the print preview is given and asked while the interface prints.
struct TKroPreviewSetup {
    bool EnableAcrobat = false;
    QString INIFile;
    QString INISection;
    QString HelpFile;
    bool UseINI = true;
    bool PrintMetaFiles = false;
    bool PrintStyle_2nd = false;
    bool CompressPDF = false;
    bool ShowHint = false;
};

struct TKroPreviewScale {
    TAXIS XAxis;
    TAXIS YAxis;
    int PrintUnits = 1;
    bool PrintDualScale = false;
    QString PrintScale;
    QString PrintScaleY;
    double PrintFactor = 0;
    double PrintFactorY = 0;
    bool UseStyles = false;
};

enum class TKroPrintFileKind { Raster, CAD, PDF, DWF };

struct TKroPreviewReport {
    QString Location;
    QString Job;
    QString Measurement;
    QString AppProgram;
    QString ReportTitle1;
    QString ReportTitle2;
    QString ReportTitle3;
    QString SRC;
    double XRes = 0;
    double YRes = 0;
    int PrintUnits = 1;
    int Theme = 0;
    TKroPrintFileKind FileKind = TKroPrintFileKind::Raster;
    int Page = 0;
    int Rotation = 0;
    // The viewer the preview takes the drawing from (raster and PDF drawings), else none.
    QWidget* RasterViewer = nullptr;
};

class IKroPrintPreview {
public:
    virtual ~IKroPrintPreview() = default;
    virtual void Configure(const TKroPreviewSetup& Setup) = 0;
    virtual void Initialize() = 0;
    virtual void PrintClear() = 0;
    virtual void SetPrintScale(const TKroPreviewScale& Scale) = 0;
    virtual void PrintAppend(const QString& Buffer, const QString& AppendCell) = 0;
    // The on-screen extras of the print set-up: the drawing list and the style sets.
    virtual void CopyDrawingInfo(const TKroDrawingListOS& List) = 0;
    virtual void SetStyleControl(TKroAdvStyleSet* StyleSet) = 0;
    virtual void SetReport(const TKroPreviewReport& Report) = 0;
    // The preview engine's viewer type for a DWF drawing: 0 default, 1 raster, 2 CAD.
    virtual int DwfViewerType() const = 0;
    virtual bool LoadDrawing(const QString& FileName, int Page, int Rotation) = 0;
    virtual void SetDrawingRectangle(const QRect& Rect) = 0;
    virtual int ShowModal() = 0;
    virtual bool CompressPDF() const = 0;
    virtual bool PrintStyle_2nd() const = 0;
    // After ShowModal: there was no takeoff to print, and the preview closed without a page.
    virtual bool NothingToPrint() const = 0;
};

// The non-visual component through which everything outside drives a takeoff window: it forwards
// scale, units, rounding, project texts and settings to the window and its engine, runs the
// measuring modes modally and turns the window's answer into the command result (1, 2 or 3). Every
// property answers a neutral value while there is no window. The on-screen classes derived from it
// create the window.
class TKroAdvCustomDigitizerInterface {
public:
    explicit TKroAdvCustomDigitizerInterface(QObject* Owner = nullptr);
    virtual ~TKroAdvCustomDigitizerInterface();
    TKroAdvCustomDigitizerInterface(const TKroAdvCustomDigitizerInterface&) = delete;
    TKroAdvCustomDigitizerInterface& operator=(const TKroAdvCustomDigitizerInterface&) = delete;

    QObject* Owner() const { return owner_; }
    // After the stored properties are set: an empty caption becomes "Digitizer Control ".
    virtual void Loaded();

    TNotifyEvent OnSheetChange;
    TOnMapRedirect OnMapRedirect;
    TKroMessageDialogEvent OnMessageEvent;
    int MessageResult() const { return messageResult_; }

    TfrmAdvDigCtrl_VB* FrmDigCtrl() const { return frmDigCtrl_; }
    // The window takes the interface's hint setting from then on.
    void SetFrmDigCtrl(TfrmAdvDigCtrl_VB* Value);
    // The window's native handle; 0 without a window.
    quintptr Handle() const;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& Value) { caption_ = Value; }
    int Style() const;
    void SetStyle(int Value);
    bool ShowHint() const;
    void SetShowHint(bool Value);
    int Units() const;
    void SetUnits(int Value);
    virtual int Rounding() const;
    virtual void SetRounding(int Value);
    QString Scale() const;
    void SetScale(const QString& Value);
    QString ScaleY() const;
    void SetScaleY(const QString& Value);
    double Factor() const;
    virtual void SetFactor(double Value);
    double FactorY() const;
    void SetFactorY(double Value);
    bool DualScale() const;
    void SetDualScale(bool Value);
    double ScaleSkew() const;
    void SetScaleSkew(double Value);
    QString Job() const;
    void SetJob(const QString& Value);
    QString Location() const;
    void SetLocation(const QString& Value);
    QString Measurement() const;
    void SetMeasurement(const QString& Value);
    QString AppProgram() const;
    void SetAppProgram(const QString& Value);
    QString SheetDescription() const;
    void SetSheetDescription(const QString& Value);
    QString SRC() const;
    virtual void SetSRC(const QString& Value);
    QString Sheet() const { return QString(); }
    void SetSheet(const QString& Value);
    TColor LineColor() const;
    void SetLineColor(TColor Value);
    QString InternalStyleFile() const;
    void SetInternalStyleFile(const QString& Value);
    QString INIFile() const { return iniFile_; }
    virtual void SetINIFile(const QString& Value);
    QString INISection() const { return iniSection_; }
    virtual void SetINISection(const QString& Value);
    bool UseRegistry() const { return useRegistry_; }
    virtual void SetUseRegistry(bool Value);
    QString RegKey() const { return regKey_; }
    virtual void SetRegKey(const QString& Value) { regKey_ = Value; }
    virtual bool MultiDrawingPrint() const = 0;
    int DefaultUnits() const { return defaultUnits_; }
    void SetDefaultUnits(int Value) { defaultUnits_ = Value; }
    int DefaultTheme() const { return defaultTheme_; }
    void SetDefaultTheme(int Value) { defaultTheme_ = Value; }
    int SetupTheme() const { return setupTheme_; }
    void SetSetupTheme(int Value) { setupTheme_ = Value; }
    bool AutoConvert() const { return autoConvert_; }
    void SetAutoConvert(bool Value) { autoConvert_ = Value; }
    bool AllCells() const;
    void SetAllCells(bool Value);
    bool OnlyShowTitleNew() const;
    void SetOnlyShowTitleNew(bool Value);
    bool FastMode() const;
    void SetFastMode(bool Value);
    QString StyleFile() const;
    void SetStyleFile(const QString& Value);
    bool UseStyles() const;
    void SetUseStyles(bool Value);
    bool RoundUp() const;
    void SetRoundUp(bool Value);
    TColor SelectionColor() const;
    void SetSelectionColor(TColor Value);
    int Version() const;
    void SetVersion(int Value);
    // The drawing list's entry lines, each ended by CR LF; empty without a window.
    QString DrawingData() const;
    QString HelpFile() const;
    void SetHelpFile(const QString& Value);
    QString ButtonKey() const { return btnKey_; }
    void SetButtonKey(const QString& Value);
    // A font the window takes; the owner keeps it alive.
    const QFont* Font() const { return font_; }
    void SetFont(const QFont* Value);
    // The window's Help menu handlers; nothing without a window.
    TNotifyEvent OnHelpAbout() const;
    void SetOnHelpAbout(TNotifyEvent Value);
    TNotifyEvent OnHelpContents() const;
    void SetOnHelpContents(TNotifyEvent Value);
    TNotifyEvent OnHelpDigitizerInfo() const;
    void SetOnHelpDigitizerInfo(TNotifyEvent Value);
    TNotifyEvent OnHelpIndex() const;
    void SetOnHelpIndex(TNotifyEvent Value);
    // The window's form styler; none without a window.
    TAdvFormStyler* FormStyler() const;

    virtual bool Digitize_Test();
    virtual int Digitize_Count(double& nCount);
    virtual int Digitize_SecLength(double& nLength);
    virtual int Digitize_ContLength(double& nLength);
    virtual int Digitize_Area(double& nArea);
    virtual int Digitize_Print(QStringList& sPrintCells);
    virtual double Digitize_ChangeScale();
    void ClearCells();
    void NewDrawing();
    void Restore();

protected:
    // The takeoff window's engine; none without a window.
    TKroAdvCustomDrawListVB* engine() const;
    virtual int StartTakeoff(const QString& Suffix, TTabletAction Mode);
    void message(const QString& Caption, const QString& Text, TMsgDlgType Type);
    static double adjusted(double Factor, int Units) { return Units == 2 ? Factor / 100 : Factor / 12; }
    // Hands the hint setting to the window before it runs.
    void copyShowHint();

    QString caption_;
    bool showHint_ = false;
    int defaultUnits_ = 1;
    QString helpFile_;
    bool autoConvert_ = false;
    int setupTheme_ = 0;
    int defaultTheme_ = 0;
    QString btnKey_;
    QString btnSection_;
    QString regKey_;
    QString iniFile_;
    QString iniSection_;
    bool useRegistry_ = false;
    const QFont* font_ = nullptr;
    int messageResult_ = 0;

private:
    QObject* owner_ = nullptr;
    QPointer<TfrmAdvDigCtrl_VB> frmDigCtrl_;
};

// The digitizer interface with the drawing list, the setup dialog and the print hand-over.
class TKroAdvCustomDigitizerInterfaceVB : public TKroAdvCustomDigitizerInterface {
public:
    explicit TKroAdvCustomDigitizerInterfaceVB(QObject* Owner = nullptr);
    ~TKroAdvCustomDigitizerInterfaceVB() override;

    TOnExecuteTitleDialog OnExecuteTitleDialog;

    void SetRegKey(const QString& Value) override;
    virtual int DrawingCount() const;
    virtual void SetDrawingCount(int) { }
    virtual int DrawingIndex() const;
    void SetDrawingIndex(int Value);
    virtual TKroAdvStyleSet* StyleSetControl() const = 0;
    QString StyleSet() const { return styleSet_; }
    virtual void SetStyleSet(const QString& Value) { styleSet_ = Value; }
    virtual QString getDrawingInfo(int DrawingNo) = 0;
    virtual void setDrawingInfo(int DrawingNo, const QString& Value) = 0;
    virtual void Append(const QString& buffer, const QString& AppendCell) = 0;
    virtual void LoadW(const std::u16string& buffer) = 0;
    virtual QString compressDrawing() = 0;
    virtual void InitDrawingData();
    virtual void LoadDrawingInfo(const QString& DrawingInfo, int Ver);
    void Load(const QString& buffer) { LoadW(buffer.toStdU16String()); }
    void Clear();
    int getCellCount(int DrawingNo) const;
    bool getHidden(int iDwg) const;
    QString getDrawingNameExt(const QString& SRC) const;
    virtual int Digitize_Setup();
    virtual void PrintTerminate();
    virtual void PrintAppend(const QString& buffer, const QString& AppendCell);
    virtual void PrintSetup();
    // The style-set file picked in the setup dialog; answers the set list.
    void ChangeStyleFileHandler(const QString& Value, QStringList& SetList);

    QString InstallPath() const { return installPath_; }
    void SetInstallPath(const QString& Value) { installPath_ = Value; }
    QString ReportTitle1() const { return reportTitle1_; }
    void SetReportTitle1(const QString& Value) { reportTitle1_ = Value; }
    QString ReportTitle2() const { return reportTitle2_; }
    void SetReportTitle2(const QString& Value) { reportTitle2_ = Value; }
    QString ReportTitle3() const { return reportTitle3_; }
    void SetReportTitle3(const QString& Value) { reportTitle3_ = Value; }
    int DefaultLengthRounding() const { return defaultLengthRounding_; }
    void SetDefaultLengthRounding(int Value) { defaultLengthRounding_ = Value; }
    bool DefaultRoundUp() const { return defaultRoundUp_; }
    void SetDefaultRoundUp(bool Value) { defaultRoundUp_ = Value; }
    bool DualScaleDefault() const { return dualScaleDefault_; }
    void SetDualScaleDefault(bool Value) { dualScaleDefault_ = Value; }
    bool UseDualScaleDefault() const { return useDualScaleDefault_; }
    void SetUseDualScaleDefault(bool Value) { useDualScaleDefault_ = Value; }

    // The print preview while printing; none otherwise.
    IKroPrintPreview* Preview() const { return frmPreview_.get(); }
    // The setup dialog while Digitize_Setup runs.
    IKroSetupDialog* SetupDialog() const { return setupDialog_; }

protected:
    // The layers of the setup: filling before the dialog shows, writing back after OK.
    virtual void FillSetup(TKroSetupValues& Values);
    virtual void StoreSetup(const TKroSetupValues& Values);
    int runSetup(IKroSetupDialog& Dialog);
    // The scale the engine's current cell is measured at, as the print preview takes it.
    TKroPreviewScale previewScale() const;

    std::unique_ptr<IKroPrintPreview> frmPreview_;
    IKroSetupDialog* setupDialog_ = nullptr;
    QString styleSet_;
    QString reportTitle1_;
    QString reportTitle2_;
    QString reportTitle3_;
    QString installPath_;
    int defaultLengthRounding_ = 0;
    bool defaultRoundUp_ = false;
    bool dualScaleDefault_ = false;
    bool useDualScaleDefault_ = false;
};

} // namespace zorvex
