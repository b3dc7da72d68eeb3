/*
 * Connects a takeoff host to the on-screen drawing window. Calls go through multi_ or, for the
 * window's form and its draw list, through OSWindow(), and fall back to a neutral value or do
 * nothing when that is null. The last class builds the window from a factory, owns it and hooks
 * its print event; its base classes forward queries, move setup values and run printing. A print
 * runs in a fixed order: PrintInitiate readies the preview, PrintSetup copies drawing data into
 * it, cells are appended, and Digitize_Print consumes it, so each print needs a fresh
 * PrintInitiate.
 */
#include "takeoff_windows/kro_adv_digif_osm.h"

#include "foundation/screen_cursor.h"
#include "foundation/shortcut_text.h"
#include "platform/core/number_text.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_model/kro_screen_const.h"

#include <QFileInfo>

namespace zorvex {

namespace {

// Takes a menu item's shortcut away for a run and gives it back however the run ends.
class ShortcutHold {
public:
    // Both steps are skipped for a null action, so a caller can pass a menu item that may not
    // exist.
    explicit ShortcutHold(QAction* action)
        : action_(action)
    {
        if (action_) {
            saved_ = action_->shortcut();
            action_->setShortcut(QKeySequence());
        }
    }
    ~ShortcutHold()
    {
        // The QPointer turns null if the action is deleted during the run, so a window that drops
        // its menu meanwhile leaves nothing to restore.
        if (action_)
            action_->setShortcut(saved_);
    }
    // A copy would restore the same shortcut a second time when it went out of scope, perhaps over
    // a later change.
    ShortcutHold(const ShortcutHold&) = delete;
    ShortcutHold& operator=(const ShortcutHold&) = delete;

private:
    QPointer<QAction> action_;
    QKeySequence saved_;
};

// Sorts a file by its name alone; the file is not opened.
TKroPrintFileKind printFileKind(const QString& FileName)
{
    // The suffix is the text after the last dot, in lower case, so "plan.rev2.DWFX" gives "dwfx"
    // and is taken as DWF. This test comes before FileKindFromExtension, so for these two suffixes
    // the switch below has no say.
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    if (suffix == QLatin1String("dwf") || suffix == QLatin1String("dwfx"))
        return TKroPrintFileKind::DWF;
    switch (FileKindFromExtension(FileName)) {
    case zxft_CAD:
    case zxft_CAD2:
        return TKroPrintFileKind::CAD;
    case zxft_PDF:
        return TKroPrintFileKind::PDF;
    // Every other kind, an unknown extension or an empty name included, is printed as a raster
    // image.
    default:
        return TKroPrintFileKind::Raster;
    }
}

} // namespace

// Returns the name alone; the index that NearestScaleName also reports is dropped. The name
// depends on the units as well as the factor, so pass the pair that belongs together.
QString NearestScale(int Units, double Factor)
{
    QString name;
    int index = -1;
    NearestScaleName(Units, Factor, name, index);
    return name;
}

// One set for the whole process, built on first use and returned by reference so that factories
// can be registered in it. A digitizer takes its factories by value when it is constructed, so a
// later change here reaches new digitizers but not those already built.
TKroOSMFactories& TKroOSMFactories::Defaults()
{
    static TKroOSMFactories factories;
    return factories;
}

// ---------------------------------------------------------------------------------------------

TKroAdvCustomDigitizer_InterfaceOnScreen::TKroAdvCustomDigitizer_InterfaceOnScreen(QObject* Owner)
    : TKroAdvCustomDigitizerInterfaceVB(Owner)
{
}

// Gives the form only while both multi_ and FrmDigCtrl() are set. A non-null result therefore also
// proves multi_ is non-null, which Digitize_Print and Digitize_Scale_N rely on when they use
// multi_ without a test of its own. The pointer is borrowed; do not delete it or keep it past the
// window's life.
TfrmAdvOSTakeoff_Base* TKroAdvCustomDigitizer_InterfaceOnScreen::OSWindow() const
{
    return multi_ && FrmDigCtrl() ? &multi_->Form() : nullptr;
}

// Stores the raw factor, shows it with two decimals, then stores the adjusted one. The label is
// for display; calculations keep the full value.
void TKroAdvCustomDigitizer_InterfaceOnScreen::SetFactor(double Value)
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!window)
        return;
    TKroAdvCustomDrawListVB& e = window->DrawList();
    e.SetFactor(Value);
    window->Label3->setText(formatFixed(Value, 2));
    // The adjustment uses the units the draw list holds at this moment, so set the units before
    // the factor or the adjusted factor is worked out for the old ones.
    e.SetAdjFactor(adjusted(Value, e.GetUnits()));
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::SetSRC(const QString& Value)
{
    // Load messages are switched back on before the inherited call, so that they are no longer
    // held back while it selects the new cell.
    if (multi_)
        multi_->SetSuppressLoadMessages(false);
    fSRC_ = Value;
    TKroAdvCustomDigitizerInterfaceVB::SetSRC(Value);
}

// The window keeps ownership of the style set.
TKroAdvStyleSet* TKroAdvCustomDigitizer_InterfaceOnScreen::StyleSetControl() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->KroStyleSet1.get() : nullptr;
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::Append(const QString& buffer, const QString& AppendCell)
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->DrawListN().Append(buffer, AppendCell);
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::LoadW(const std::u16string& buffer)
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->DrawListN().LoadW(buffer);
}

QString TKroAdvCustomDigitizer_InterfaceOnScreen::compressDrawing()
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().compressDrawing() : QString();
}

// The inherited setup runs first; then the preview receives the window's drawing list and style
// set. PrintInitiate must have made frmPreview_ before this is called.
void TKroAdvCustomDigitizer_InterfaceOnScreen::PrintSetup()
{
    TKroAdvCustomDigitizerInterfaceVB::PrintSetup();
    if (TfrmAdvOSTakeoff_Base* window = OSWindow()) {
        frmPreview_->CopyDrawingInfo(window->DrawListN().DrawingListOS());
        frmPreview_->SetStyleControl(window->KroStyleSet1.get());
    }
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::AlwaysSaveChanges() const
{
    return OSWindow() ? OSWindow()->AlwaysSaveChanges() : false;
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::ShowClosePrompt() const
{
    return OSWindow() ? OSWindow()->ShowClosePrompt() : false;
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::CADScaling() const
{
    return multi_ ? multi_->CADScaling() : false;
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::DrawingLoaded() const
{
    return OSWindow() ? OSWindow()->DrawingLoaded() : false;
}

// Without a window the answer is 200 rather than 0, so a caller that divides by it still gets a
// usable number.
int TKroAdvCustomDigitizer_InterfaceOnScreen::DPI() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().DpiX() : 200;
}

int TKroAdvCustomDigitizer_InterfaceOnScreen::SnapAngle() const
{
    return OSWindow() ? OSWindow()->SnapAngle() : 0;
}

int TKroAdvCustomDigitizer_InterfaceOnScreen::SnapGrid() const
{
    return OSWindow() ? OSWindow()->SnapGrid() : 0;
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::ScalePrompt() const
{
    return OSWindow() ? OSWindow()->ScalePrompt() : false;
}

// Needs multi_ alone, as do Page and Rotation, so these three do not depend on FrmDigCtrl() being
// set.
QString TKroAdvCustomDigitizer_InterfaceOnScreen::FileName() const
{
    return multi_ ? multi_->FileName() : QString();
}

int TKroAdvCustomDigitizer_InterfaceOnScreen::Page() const
{
    return multi_ ? multi_->Page() : 0;
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::SetFileNamePaged(const QString& sFileName, int iPage)
{
    // An empty name and the literal "(None)" both leave the current drawing as it is; this call
    // cannot be used to clear it.
    if (multi_ && !sFileName.isEmpty() && sFileName != QLatin1String("(None)"))
        multi_->SetFileNamePaged(sFileName, iPage);
}

int TKroAdvCustomDigitizer_InterfaceOnScreen::Rotation() const
{
    return multi_ ? multi_->Rotation() : 0;
}

// Returns 0 without a window, so test for it before dividing by the zoom.
double TKroAdvCustomDigitizer_InterfaceOnScreen::Zoom() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().Zoom() : 0;
}

QPoint TKroAdvCustomDigitizer_InterfaceOnScreen::ZoomOrigin() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().ZoomOrigin() : QPoint();
}

double TKroAdvCustomDigitizer_InterfaceOnScreen::OrgX() const
{
    return OSWindow() ? OSWindow()->DrawListN().OrgX : 0;
}

double TKroAdvCustomDigitizer_InterfaceOnScreen::OrgY() const
{
    return OSWindow() ? OSWindow()->DrawListN().OrgY : 0;
}

QString TKroAdvCustomDigitizer_InterfaceOnScreen::DrawingFilePath() const
{
    return OSWindow() ? OSWindow()->DrawingFilePath() : QString();
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::SetDrawingFilePath(const QString& Value)
{
    if (OSWindow())
        OSWindow()->SetDrawingFilePath(Value);
}

QString TKroAdvCustomDigitizer_InterfaceOnScreen::DefaultDrawingFilePath() const
{
    return OSWindow() ? OSWindow()->DefaultDrawingFilePath() : QString();
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::SetDefaultDrawingFilePath(const QString& Value)
{
    if (OSWindow())
        OSWindow()->SetDefaultDrawingFilePath(Value);
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::IsNewCell(const QString& SRC) const
{
    return OSWindow() ? OSWindow()->DrawListN().IsNewCell(SRC) : false;
}

// Without a window every output argument keeps the value the caller gave it, so initialise them
// before the call.
void TKroAdvCustomDigitizer_InterfaceOnScreen::get_CellInfo(const QString& SRC, QString& Scale, QString& DwgFileName,
    QString& CellType, TColor& LineColor, bool& NewCell, int& Drawing_Index)
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!window)
        return;
    const TKroCellInfoSummary info = window->DrawListN().get_CellInfo(SRC);
    Scale = info.Scale;
    DwgFileName = info.DwgFileName;
    CellType = info.CellType;
    LineColor = info.LineColor;
    NewCell = info.NewCell;
    Drawing_Index = info.Drawing_Index;
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::get_ScaleInfo(
    const QString& SRC, QString& Scale, int& Units, double& Factor, bool& NewCell)
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    // The lookup fills a local summary, and the caller's arguments are written only after it
    // succeeds. A cell that is not found leaves all of them unchanged.
    TKroScaleInfoSummary info;
    if (!window || !window->DrawListN().get_ScaleInfo(SRC, info))
        return;
    Scale = info.Scale;
    Units = info.Units;
    Factor = info.Factor;
    NewCell = info.NewCell;
}

QString TKroAdvCustomDigitizer_InterfaceOnScreen::getFileNameExt(const QString& SRC) const
{
    return OSWindow() ? OSWindow()->DrawListN().ExtFileName(SRC) : QString();
}

QString TKroAdvCustomDigitizer_InterfaceOnScreen::getFullDrawingName(const QString& SRC) const
{
    return OSWindow() ? OSWindow()->DrawListN().getFullDrawingName(SRC) : QString();
}

QString TKroAdvCustomDigitizer_InterfaceOnScreen::getDrawing_Page(int iDwg) const
{
    return OSWindow() ? OSWindow()->DrawListN().Drawing_Page(iDwg) : QString();
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::getFileInfo(
    const QString& SRC, QString& PrintFileName, int& Page, int& Rotation) const
{
    if (OSWindow())
        OSWindow()->DrawListN().getFileInfo(SRC, PrintFileName, Rotation, Page);
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::IsAlreadyOpened(const QString& sFileName, int iPage)
{
    return multi_ ? multi_->IsAlreadyOpened(sFileName, iPage) : false;
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::IsSameDrawingType(int& OldType)
{
    return multi_ ? multi_->IsSameDrawingType(OldType) : false;
}

int TKroAdvCustomDigitizer_InterfaceOnScreen::BrowseDrawingFile(
    QString& sFileName, int& iPage, bool SingleDrawing, bool DrawingManager)
{
    return multi_ ? multi_->BrowseDrawingFile(sFileName, iPage, SingleDrawing, DrawingManager) : 0;
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::ReplaceDrawing()
{
    return multi_ ? multi_->ReplaceDrawing() : false;
}

// The 3 returned without multi_ is the code that Digitize_Print, Digitize_Scale_N and
// Digitize_Setup also use when the job could not be run.
int TKroAdvCustomDigitizer_InterfaceOnScreen::Digitize_DrawingInfo()
{
    return multi_ ? multi_->Digitize_DrawingInfo() : 3;
}

bool TKroAdvCustomDigitizer_InterfaceOnScreen::getDrawingListItemChange() const
{
    return multi_ && multi_->DrawingFileUpdateType() > 0;
}

// Loads the page, resets the view to full size and then, unless the settings suppress it, asks the
// user to accept the drawing. True means loaded and accepted; a failed load returns before the
// view is touched.
bool TKroAdvCustomDigitizer_InterfaceOnScreen::Digitize_OpenDrawingFile(
    const QString& sFileName, int iPage, bool ARotateDeskew)
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!window)
        return false;
    if (!window->LoadDrawingFile(sFileName, iPage, true))
        return false;
    window->doRestoretoFullSize();
    // With this setting on, a successful load counts as accepted and no run is started, whatever
    // ARotateDeskew says.
    if (window->OSSettings().SuppressAcceptDrawing)
        return true;
    const int result = ARotateDeskew
        ? window->StartFunction(caption_ + QStringLiteral(" (Rotate/Deskew Drawing)"), taRotateDeskew)
        : window->StartFunction(caption_ + QStringLiteral(" (Open Drawing)"), taNone);
    // Leaving the run with anything other than mrOk returns false, although the drawing has been
    // loaded by then.
    return result == mrOk;
}

// Copies current settings into the dialog's values; StoreSetup is the way back. A new option has
// to be added to both, or the user's choice is shown but not kept. Without a window the window's
// fields keep what v already held, while the CAD defaults are still filled.
void TKroAdvCustomDigitizer_InterfaceOnScreen::FillSetup(TKroSetupValues& v)
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow()) {
        const TKroOSTakeoffSettings& s = window->OSSettings();
        v.AlwaysSave = window->AlwaysSaveChanges();
        v.ShowSave = window->ShowClosePrompt();
        v.CursorStyle = window->CursorStyle();
        v.ScalePrompt = window->ScalePrompt();
        v.MultiPreview = s.MultiPreview;
        v.SuppressAcrobat = s.SuppressAcrobat;
        v.SuppressAcceptDrawing = s.SuppressAcceptDrawing;
        // The same setting has two names: SuppressPrintScale in the setup values is
        // SuppressScaleMessage in the window's settings. StoreSetup maps it back.
        v.SuppressPrintScale = s.SuppressScaleMessage;
        v.SnapAngle = window->SnapAngle();
        v.SnapGrid = window->SnapGrid();
        v.ShowSnapToolbar = window->ShowSnapToolbar();
        v.Theme = window->Theme();
    }
    v.DefaultCADColor = DefaultCADColor;
    v.DefaultCADThickLines = DefaultCADThickLines;
    v.DefaultCADBonW = DefaultCADBonW;
    // The inherited part runs last here but first in StoreSetup, so for a field that both levels
    // touch, the base has the final word when filling and this class when storing.
    TKroAdvCustomDigitizerInterfaceVB::FillSetup(v);
}

void TKroAdvCustomDigitizer_InterfaceOnScreen::StoreSetup(const TKroSetupValues& v)
{
    TKroAdvCustomDigitizerInterfaceVB::StoreSetup(v);
    if (TfrmAdvOSTakeoff_Base* window = OSWindow()) {
        TKroOSTakeoffSettings& s = window->OSSettings();
        window->SetAlwaysSaveChanges(v.AlwaysSave);
        window->SetShowClosePrompt(v.ShowSave);
        window->SetCursorStyle(v.CursorStyle);
        window->SetShowSnapToolbar(v.ShowSnapToolbar);
        window->SetScalePrompt(v.ScalePrompt);
        s.MultiPreview = v.MultiPreview;
        s.SuppressScaleMessage = v.SuppressPrintScale;
        s.SuppressAcrobat = v.SuppressAcrobat;
        s.SuppressAcceptDrawing = v.SuppressAcceptDrawing;
        window->SetSnapAngle(v.SnapAngle);
        window->SetSnapGrid(v.SnapGrid);
    }
    // These defaults belong to the digitizer, not the window, so they are stored even when there
    // is no window.
    DefaultCADColor = v.DefaultCADColor;
    DefaultCADThickLines = v.DefaultCADThickLines;
    DefaultCADBonW = v.DefaultCADBonW;
    dualScaleDefault_ = v.DualScaleDefault;
}

// ---------------------------------------------------------------------------------------------

bool TKroAdvDigitizer_InterfaceOSM_Base::noDrawing() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window && !window->HasDrawing();
}

// Returns 2 without starting a run when the window has no drawing, and nCount is then left
// unchanged. The length and area calls below follow the same rule.
int TKroAdvDigitizer_InterfaceOSM_Base::Digitize_Count(double& nCount)
{
    return noDrawing() ? 2 : TKroAdvCustomDigitizer_InterfaceOnScreen::Digitize_Count(nCount);
}

int TKroAdvDigitizer_InterfaceOSM_Base::Digitize_SecLength(double& nLength)
{
    return noDrawing() ? 2 : TKroAdvCustomDigitizer_InterfaceOnScreen::Digitize_SecLength(nLength);
}

int TKroAdvDigitizer_InterfaceOSM_Base::Digitize_ContLength(double& nLength)
{
    return noDrawing() ? 2 : TKroAdvCustomDigitizer_InterfaceOnScreen::Digitize_ContLength(nLength);
}

int TKroAdvDigitizer_InterfaceOSM_Base::Digitize_Area(double& nArea)
{
    return noDrawing() ? 2 : TKroAdvCustomDigitizer_InterfaceOnScreen::Digitize_Area(nArea);
}

void TKroAdvDigitizer_InterfaceOSM_Base::InitDrawingData()
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->DrawListN().DrawingListOS().Empty();
}

void TKroAdvDigitizer_InterfaceOSM_Base::LoadDrawingInfo(const QString& DrawingInfo, int Ver)
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!window)
        return;
    TKroDrawingListOS& list = window->DrawListN().DrawingListOS();
    // Picks the parser by format version: 3 and above use the V3 one, while 2 and below use the
    // older one. Passing the wrong Ver sends the text to the wrong parser.
    if (Ver > 2)
        list.LoadDrawingInfo_V3(DrawingInfo);
    else
        list.LoadDrawingInfo(DrawingInfo);
}

void TKroAdvDigitizer_InterfaceOSM_Base::LoadPathInfo(const QString& DrawingInfo)
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->DrawListN().DrawingListOS().LoadPathInfo(DrawingInfo);
}

// Drawing index and path count use -1 for "no window", which keeps that case apart from a real 0.
int TKroAdvDigitizer_InterfaceOSM_Base::DrawingIndex() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().DrawingIndex() : -1;
}

int TKroAdvDigitizer_InterfaceOSM_Base::PathCount() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().PathCount() : -1;
}

QString TKroAdvDigitizer_InterfaceOSM_Base::PathData() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().PathData() : QString();
}

void TKroAdvDigitizer_InterfaceOSM_Base::SetPathData(const QString& Value)
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->DrawListN().DrawingListOS().SetPathData(Value);
}

QString TKroAdvDigitizer_InterfaceOSM_Base::DrawingScale() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().Scale() : QString();
}

bool TKroAdvDigitizer_InterfaceOSM_Base::UseAutoScale() const
{
    return multi_ ? multi_->UseAutoScale() : false;
}

void TKroAdvDigitizer_InterfaceOSM_Base::SetUseAutoScale(bool Value)
{
    if (multi_)
        multi_->SetUseAutoScale(Value);
}

// Hands the preview its options and initialises it. The preview must exist already: the derived
// PrintInitiate creates it before calling this, and if there is none this returns without a
// message.
void TKroAdvDigitizer_InterfaceOSM_Base::PrintInitiate()
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!frmPreview_)
        return;
    TKroPreviewSetup setup;
    setup.EnableAcrobat = false;
    setup.INIFile = iniFile_;
    setup.INISection = QStringLiteral("Print Preview");
    setup.HelpFile = HelpFile();
    // The preview follows the window's choice of registry or INI file; with no window it uses the
    // INI file.
    setup.UseINI = window ? !window->UseRegistry() : true;
    setup.PrintMetaFiles = false;
    // The print style and PDF compression make a round trip: they start from the window's settings
    // here, and Digitize_Print writes the user's choices back after the preview closes.
    if (window) {
        setup.PrintStyle_2nd = window->Settings().PrintStyle_2nd;
        setup.CompressPDF = window->Settings().CompressPDF;
    }
    setup.ShowHint = ShowHint();
    // The options are set before Initialize so that it can already see them.
    frmPreview_->Configure(setup);
    frmPreview_->Initialize();
}

bool TKroAdvDigitizer_InterfaceOSM_Base::PrintTitleDialog()
{
    // The result starts at 0 and only 1 counts as acceptance, so with no handler connected the
    // answer is false and PrintFromTakeoff does not go on to print.
    int result = 0;
    if (OnExecuteTitleDialog)
        OnExecuteTitleDialog(result, this);
    return result == 1;
}

// Shows the preview for the current cell and drawing. The result is 2 when there was nothing to
// print and 3 when the preview is missing or the drawing cannot be loaded; in each of these cases
// the user has had a message. The string list is not used.
int TKroAdvDigitizer_InterfaceOSM_Base::Digitize_Print(QStringList&)
{
    // A failure the user was told of is not a print: the caller must not take it for one.
    if (!frmPreview_) {
        message(QStringLiteral("Internal Error"), QStringLiteral("Preview form not created."), mtError);
        return 3;
    }
    // The preview goes however printing ends; an exception then reaches the caller.
    std::unique_ptr<IKroPrintPreview> preview = std::move(frmPreview_);
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!window)
        return 1;
    TKroAdvDrawListN& e = window->DrawListN();
    TKroPreviewReport report;
    report.Location = e.Location;
    report.Job = e.Job;
    report.Measurement = e.Measurement;
    report.AppProgram = e.AppProgram;
    report.ReportTitle1 = reportTitle1_;
    report.ReportTitle2 = reportTitle2_;
    report.ReportTitle3 = reportTitle3_;
    e.SetSRC(e.SRC());
    // The sheet is drawn at the printed cell's own scale: the one taken at PrintSetup is that of
    // whichever cell was current then, perhaps on another drawing at another factor.
    preview->SetPrintScale(previewScale());
    report.SRC = e.SRC();
    report.XRes = e.XRes;
    report.YRes = e.YRes;
    report.PrintUnits = e.GetUnits();
    report.Theme = window->Theme();
    const QString fileName = multi_->FileName();
    report.FileKind = printFileKind(fileName);
    report.Page = multi_->Page();
    report.Rotation = multi_->Rotation();
    QWidget* viewer = window->SelectedViewer();
    switch (report.FileKind) {
    case TKroPrintFileKind::Raster:
    case TKroPrintFileKind::PDF:
        report.RasterViewer = viewer;
        break;
    case TKroPrintFileKind::CAD:
        break;
    case TKroPrintFileKind::DWF: {
        // The viewer is handed over for type 1, and for type 0 when the viewer version is 2 or
        // lower. So type 0 with version 2 passes it, while type 0 with version 3, or any type
        // other than 0 and 1, leaves RasterViewer unset.
        const int type = preview->DwfViewerType();
        if (type == 1 || (type == 0 && e.DrawingListOS().ViewerVersion() <= 2))
            report.RasterViewer = viewer;
        break;
    }
    }
    // The report goes in before LoadDrawing, and the drawing rectangle is set only once the load
    // has succeeded.
    preview->SetReport(report);
    if (preview->LoadDrawing(fileName, report.Page, report.Rotation)) {
        preview->SetDrawingRectangle(multi_->DrawingRectangle());
        preview->ShowModal();
        // The choices are read back once the modal preview has closed and are saved before the
        // check for an empty page, so they are kept even when nothing was printed.
        window->Settings().CompressPDF = preview->CompressPDF();
        window->Settings().PrintStyle_2nd = preview->PrintStyle_2nd();
        e.PrintMetaFiles = false;
        window->SavePrintSettings();
        // The preview closes by itself when there is nothing on the page; the caller must not take
        // that for a print.
        if (preview->NothingToPrint()) {
            message(QStringLiteral("Print Error"), QStringLiteral("Nothing to print."), mtWarning);
            return 2;
        }
    } else {
        message(QStringLiteral("Print"), QStringLiteral("Unable to load drawing file - ") + fileName + QStringLiteral("."),
            mtError);
        return 3;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------

TKroAdvDigitizer_InterfaceOSM::TKroAdvDigitizer_InterfaceOSM(QObject* Owner, TKroOSMFactories Factories)
    : TKroAdvDigitizer_InterfaceOSM_Base(Owner)
    , factories_(std::move(Factories))
{
    // The factory receives this object while it is still being constructed, before multi_ and the
    // form are attached, so it must not call methods that need the window. With no factory, or a
    // null result, the digitizer stays without a window and its methods use their fallbacks.
    if (factories_.Window)
        window_ = factories_.Window(*this);
    if (window_) {
        multi_ = window_.get();
        SetFrmDigCtrl(&window_->Form());
        // The handler captures this; the destructor resets window_, so the handler is meant to go
        // before the digitizer does.
        window_->OnPrint = [this] { PrintFromTakeoff(); };
    }
}

TKroAdvDigitizer_InterfaceOSM::~TKroAdvDigitizer_InterfaceOSM()
{
    // The order matters. The preview goes first, while the window whose drawing data and style set
    // it was given still exists. Then multi_ and the form pointer are cleared, so that OSWindow()
    // returns null to any call made back into this object while window_ is being destroyed.
    frmPreview_.reset();
    multi_ = nullptr;
    SetFrmDigCtrl(nullptr);
    window_.reset();
}

QString TKroAdvDigitizer_InterfaceOSM::getDrawingInfo(int DrawingNo)
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().DrawingListOS().getDrawingInfo(DrawingNo) : QString();
}

void TKroAdvDigitizer_InterfaceOSM::setDrawingInfo(int DrawingNo, const QString& Value)
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->DrawListN().DrawingListOS().setDrawingInfo(DrawingNo, Value);
}

QString TKroAdvDigitizer_InterfaceOSM::getDescription(const QString& newSRC) const
{
    return OSWindow() ? OSWindow()->DrawListN().ExtDescription(newSRC) : QString();
}

QString TKroAdvDigitizer_InterfaceOSM::getDrawingDescription(int iDwg) const
{
    return OSWindow() ? OSWindow()->DrawListN().DrawingListOS().getDescription(iDwg) : QString();
}

QString TKroAdvDigitizer_InterfaceOSM::getXRefSearchPaths(int ADrawingNo) const
{
    return OSWindow() ? OSWindow()->DrawListN().DrawingListOS().getXRefSearchPaths(ADrawingNo) : QString();
}

void TKroAdvDigitizer_InterfaceOSM::setXRefSearchPaths(int ADrawingNo, const QString& Value)
{
    if (OSWindow())
        OSWindow()->DrawListN().DrawingListOS().setXRefSearchPaths(ADrawingNo, Value);
}

// Returns -1 without a window, since 0 could be taken for a drawing number; VisibleToAbsolute and
// digitize_SelectDrawing do the same.
int TKroAdvDigitizer_InterfaceOSM::AbsoluteToVisible(int iDrawing) const
{
    return OSWindow() ? OSWindow()->DrawListN().DrawingListOS().AbsoluteToVisible(iDrawing) : -1;
}

int TKroAdvDigitizer_InterfaceOSM::VisibleToAbsolute(int iDrawing) const
{
    return OSWindow() ? OSWindow()->DrawListN().DrawingListOS().VisibleToAbsolute(iDrawing) : -1;
}

int TKroAdvDigitizer_InterfaceOSM::digitize_SelectDrawing(int Drawing)
{
    return multi_ ? multi_->digitize_SelectDrawing(Drawing) : -1;
}

void TKroAdvDigitizer_InterfaceOSM::PurgeCache()
{
    if (multi_)
        multi_->PurgeCache();
}

bool TKroAdvDigitizer_InterfaceOSM::SaveDialog(QString& sFileName)
{
    return multi_ ? multi_->SaveDialog(sFileName) : false;
}

void TKroAdvDigitizer_InterfaceOSM::AddSelectedCell(const QString& sRowCol)
{
    if (OSWindow())
        OSWindow()->DrawListN().AddSelectedCell(sRowCol);
}

// Judged from the name of the current file, not its content.
TzxFileType TKroAdvDigitizer_InterfaceOSM::FileType() const
{
    return multi_ ? FileKindFromExtension(multi_->FileName()) : zxft_Unknown;
}

void TKroAdvDigitizer_InterfaceOSM::SetHideEmptyLayers(bool Value)
{
    if (multi_)
        multi_->SetHideEmptyLayers(Value);
}

// The answer is false in every case, but the call has a side effect: it makes the window restore
// its settings.
bool TKroAdvDigitizer_InterfaceOSM::UseAcrobat() const
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->RestoreSettingsOnce();
    return false;
}

TdlgShellOpenAdv* TKroAdvDigitizer_InterfaceOSM::OpenDialog() const
{
    return multi_ ? multi_->OpenDialog() : nullptr;
}

void TKroAdvDigitizer_InterfaceOSM::SetOpenDialog(TdlgShellOpenAdv* Value)
{
    if (multi_)
        multi_->SetOpenDialog(Value);
}

TSelectColorDlg* TKroAdvDigitizer_InterfaceOSM::SelectColorDlg() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->SelectColorDlg1.get() : nullptr;
}

int TKroAdvDigitizer_InterfaceOSM::CreationVersion() const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    return window ? window->DrawListN().CreationVersion : 0;
}

void TKroAdvDigitizer_InterfaceOSM::SetCreationVersion(int Value)
{
    if (TfrmAdvOSTakeoff_Base* window = OSWindow())
        window->DrawListN().CreationVersion = Value;
}

// Throws on every call, so code still using this entry fails at once; Digitize_Scale_N takes its
// place.
void TKroAdvDigitizer_InterfaceOSM::Digitize_Scale()
{
    throw eInvalidCall(QStringLiteral("Entry Digitize_Scale has been replaced by Digitize_Scale_N"));
}

// Runs the scale function in the window. iUnits goes in as the starting unit and comes back as the
// one in use at the end. The four arguments are written only on mrOk; a cancelled run, or the 3
// returned without a window, leaves them as they were.
int TKroAdvDigitizer_InterfaceOSM::Digitize_Scale_N(int& iUnits, QString& sScale, double& nFactor, double& nSkew)
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!window)
        return 3;
    // File and page are read before SetSRC switches to another cell and are set again after it, so
    // the scale is taken on the drawing the user was looking at.
    const QString fileName = multi_->FileName();
    const int page = multi_->Page();
    SetSRC(QStringLiteral("**"));
    TKroAdvDrawListN& e = window->DrawListN();
    TKroDrawingListOS& list = e.DrawingListOS();
    // The view is copied from the drawing list after SetSRC, so the run starts with the zoom,
    // colours, line thickness and background now in use.
    e.Zoom = list.Zoom();
    e.SetShowColors(list.ShowColors());
    e.SetShowThickLines(list.ShowThickLines());
    e.SetWhiteBackground(list.WhiteBackground());
    e.SetUnits(iUnits);
    SetFileNamePaged(fileName, page);
    copyShowHint();
    // Both shortcuts are given back however the run ends.
    ShortcutHold deleteLast(window->actDeleteLast);
    ShortcutHold closeArea(window->actCloseArea_EndLine);
    const int result = window->StartFunction(caption_ + QStringLiteral("(Scale)"), taScale);
    if (result == mrOk) {
        nFactor = Factor();
        nSkew = window->Skew();
        // The units must be updated before the name is looked up: the user may have changed them
        // during the run, and the new factor belongs to the new units.
        iUnits = window->Units();
        sScale = NearestScale(iUnits, nFactor);
    }
    return result;
}

// Fills the dialog, runs it and applies the values on mrOk; any other result leaves the settings
// set here unchanged. A missing factory, a null dialog or a standard exception gives 3, and the
// exception goes no further.
int TKroAdvDigitizer_InterfaceOSM::Digitize_Setup()
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    try {
        // Stored settings are restored first, so the dialog shows them and not the start-up
        // defaults.
        if (window)
            window->RestoreSettingsOnce();
        if (!factories_.Setup)
            return 3;
        std::unique_ptr<IKroSetupDialog> dialog = factories_.Setup(*this);
        if (!dialog)
            return 3;
        // A reference into the dialog, so what the user edits is read back through v; it is valid
        // only while the dialog exists.
        TKroSetupValues& v = dialog->Values();
        if (multi_) {
            v.ShowLayerPanel = multi_->ShowLayerPanel();
            v.ShowViewToolbar = window->ShowViewToolbar();
            v.UseVector = multi_->UseVector();
            v.EnableAutoScroll = multi_->EnableAutoScroll();
            v.RubberBandWidth = multi_->RubberBandWidth();
            v.SoundAction = window->SoundAction();
            v.SoundFile = window->SoundFile();
        }
        if (window)
            v.SelectColorDialog = window->SelectColorDlg1.get();
        v.UseAcrobat = false;
        v.EnableAcrobat = false;
        v.SuppressAutoscale = SuppressAutoscale;
        const int result = runSetup(*dialog);
        if (result == mrOk) {
            // Keeps the wait cursor up until the end of this block, also when one of the calls
            // throws.
            WaitCursorGuard hourglass;
            SuppressAutoscale = v.SuppressAutoscale;
            if (multi_) {
                multi_->SetUseVector(v.UseVector);
                multi_->SetShowLayerPanel(v.ShowLayerPanel);
                window->SetShowViewToolbar(v.ShowViewToolbar);
                multi_->SetEnableAutoScroll(v.EnableAutoScroll);
                window->SetSoundAction(v.SoundAction);
                window->SetSoundFile(v.SoundFile);
                multi_->SaveWindowSettings();
                multi_->SetRubberBandWidth(v.RubberBandWidth);
                multi_->SaveWindowSettings();
            }
        }
        return result;
    } catch (const std::exception&) {
        return 3;
    }
}

void TKroAdvDigitizer_InterfaceOSM::PrintInitiate()
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (window)
        window->RestoreSettingsOnce();
    // A preview left over from a print that was called off at the title dialog is used again, not
    // replaced; the base method then configures it anew.
    if (!frmPreview_ && factories_.Preview)
        frmPreview_ = factories_.Preview(*this);
    TKroAdvDigitizer_InterfaceOSM_Base::PrintInitiate();
}

// Runs a whole print from the window's print event: preview, drawing data, cells, titles, then the
// sheet itself. If the title dialog is refused, the preview stays in frmPreview_ for the next
// PrintInitiate.
void TKroAdvDigitizer_InterfaceOSM::PrintFromTakeoff()
{
    PrintInitiate();
    PrintSetup();
    // The title dialog may change the titles for this print only.
    struct Titles {
        TKroAdvDigitizer_InterfaceOSM& self;
        QString t1, t2, t3;
        // The titles go back in a destructor so that they are restored after a refusal or an
        // exception too. Digitize_Print runs while this object is alive and so still sees the
        // changed titles.
        ~Titles()
        {
            self.SetReportTitle1(t1);
            self.SetReportTitle2(t2);
            self.SetReportTitle3(t3);
        }
    } titles { *this, ReportTitle1(), ReportTitle2(), ReportTitle3() };
    if (multi_) {
        QString buffer, cell;
        // Each call delivers one cell's data and reference; false ends the list. The cells are
        // added before the title dialog opens.
        while (multi_->GetNextPrintCell(buffer, cell))
            PrintAppend(buffer, cell);
    }
    if (PrintTitleDialog()) {
        QStringList none;
        Digitize_Print(none);
    }
}

// Looks an action up by object name, with exact case, and returns its shortcut as a number. The
// first match wins; 0 stands for no window or no such action. While Digitize_Scale_N runs, its two
// held actions have an empty shortcut, and that is what is read here.
std::uint16_t TKroAdvDigitizer_InterfaceOSM::GetShortCut(const QString& AName) const
{
    TfrmAdvOSTakeoff_Base* window = OSWindow();
    if (!window)
        return 0;
    for (const QAction* action : window->alMain) {
        if (action->objectName() == AName)
            return KeySequenceToShortCut(action->shortcut());
    }
    return 0;
}

} // namespace zorvex
