#include "com_control/zorvex_window_digitizer.h"

#include "com_control/zorvex_drawing_pointer.h"

#include "com_control/osm_window_adapter.h"
#include "drawing_manager/dwg_mgr_viewer.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/kro_screen_const.h"
#include "takeoff_windows/dlg_adv_scale.h"
#include "takeoff_windows/dlg_adv_scale_cad.h"
#include "takeoff_windows/frm_adv_os_takeoff_base.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "takeoff_windows/kro_adv_digif_osm.h"
#include "viewers/dlg_shell_open_adv.h"

#include <QFileInfo>

#include <mutex>

namespace zorvex {

void TZorvexWindowDigitizer::RegisterFactories()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterOSMAdapters(); });
}

TZorvexWindowDigitizer::TZorvexWindowDigitizer()
{
    RegisterFactories();
    interface_ = std::make_unique<TKroAdvDigitizer_InterfaceOSM>();
    interface_->Loaded();
    if (TfrmAdvOSTakeoff_Base* window = interface_->OSWindow())
        new TZorvexDrawingPointer(*window);
    // A drawing of the project cannot be chosen again as a new one: the dialog says so.
    if (TdlgShellOpenAdv* dialog = interface_->OpenDialog())
        dialog->OnTestAlreadyOpened = [this](TSender, const QString& FileName, int Page, bool& AlreadyOpen) {
            AlreadyOpen = IsAlreadyOpened(FileName, Page) != -1;
        };
}

void TZorvexWindowDigitizer::SetWindowSettings(const QString& IniFile, const QString& Section, const QString& HelpFile)
{
    interface_->SetINIFile(IniFile);
    interface_->SetINISection(Section);
    interface_->SetHelpFile(HelpFile);
    // The open dialog keeps its own section of the same file.
    if (TdlgShellOpenAdv* dialog = interface_->OpenDialog()) {
        dialog->SetINIFile(IniFile);
        dialog->SetHelpFile(HelpFile);
    }
}

void TZorvexWindowDigitizer::SetTitleDialogHandler(std::function<void(int& Result)> Handler)
{
    interface_->OnExecuteTitleDialog = [Handler = std::move(Handler)](int& Result, TSender) {
        if (Handler)
            Handler(Result);
    };
}

void TZorvexWindowDigitizer::SetMessageHandler(TKroMessageDialogEvent Handler)
{
    interface_->OnMessageEvent = Handler;
    if (TdlgShellOpenAdv* dialog = interface_->OpenDialog())
        dialog->OnMessageEvent = std::move(Handler);
}

TZorvexWindowDigitizer::~TZorvexWindowDigitizer() = default;

TKroAdvDrawListOS& TZorvexWindowDigitizer::Engine()
{
    if (TfrmAdvOSTakeoff_Base* window = interface_->OSWindow())
        return window->DrawListN();
    return TZorvexDigitizer::Engine();
}

void TZorvexWindowDigitizer::SetUnits(int Value)
{
    interface_->SetUnits(Value);
}

void TZorvexWindowDigitizer::SetScale(const QString& Value)
{
    interface_->SetScale(Value);
}

void TZorvexWindowDigitizer::SetScaleY(const QString& Value)
{
    interface_->SetScaleY(Value);
}

void TZorvexWindowDigitizer::SetFactor(double Value)
{
    interface_->SetFactor(Value);
}

void TZorvexWindowDigitizer::SetFactorY(double Value)
{
    interface_->SetFactorY(Value);
}

void TZorvexWindowDigitizer::SetScaleSkew(double Value)
{
    interface_->SetScaleSkew(Value);
}

void TZorvexWindowDigitizer::SetDualScale(bool Value)
{
    interface_->SetDualScale(Value);
}

int TZorvexWindowDigitizer::Digitize_Count(double& Count)
{
    return interface_->Digitize_Count(Count);
}

int TZorvexWindowDigitizer::Digitize_SecLength(double& Length)
{
    return interface_->Digitize_SecLength(Length);
}

int TZorvexWindowDigitizer::Digitize_ContLength(double& Length)
{
    return interface_->Digitize_ContLength(Length);
}

int TZorvexWindowDigitizer::Digitize_Area(double& Area)
{
    return interface_->Digitize_Area(Area);
}

int TZorvexWindowDigitizer::Digitize_Scale_N(int& Units, QString& Scale, double& Factor, double& Skew)
{
    return interface_->Digitize_Scale_N(Units, Scale, Factor, Skew);
}

double TZorvexWindowDigitizer::Digitize_ChangeScale()
{
    return interface_->Digitize_ChangeScale();
}

int TZorvexWindowDigitizer::Digitize_Setup()
{
    ApplySettings();
    const int r = interface_->Digitize_Setup();
    if (r == 1)
        takeSettings();
    return r;
}

void TZorvexWindowDigitizer::ApplySettings()
{
    // The window and the setup dialog work with what the interface holds.
    TKroAdvDigitizer_InterfaceOSM& i = *interface_;
    i.SetInstallPath(InstallPath);
    i.SetDefaultTheme(DefaultTheme);
    i.SetSetupTheme(SetupTheme);
    i.SetAutoConvert(AutoConvert);
    i.SetReportTitle1(ReportTitle1);
    i.SetReportTitle2(ReportTitle2);
    i.SetReportTitle3(ReportTitle3);
    i.SetDefaultUnits(DefaultUnits);
    i.SetDefaultLengthRounding(DefaultLengthRounding);
    i.SetDefaultRoundUp(DefaultRoundUp);
    i.SetDualScaleDefault(DualScaleDefault);
    i.SetUseDualScaleDefault(UseDualScaleDefault);
    i.DefaultCADColor = DefaultCADColor;
    i.DefaultCADBonW = DefaultCADBonW;
    i.DefaultCADThickLines = DefaultCADThickLines;
    i.SuppressAutoscale = SuppressAutoscale;
    i.SetFastMode(FastMode);
    i.SetOnlyShowTitleNew(OnlyShowTitleNew);
    i.SetUseStyles(UseStyles);
    // Last, as the only one that reads a file: the window's style sets, from the mapped name.
    i.SetInternalStyleFile(InternalStyleFile);
}

void TZorvexWindowDigitizer::takeSettings()
{
    const TKroAdvDigitizer_InterfaceOSM& i = *interface_;
    SetupTheme = i.SetupTheme();
    AutoConvert = i.AutoConvert();
    ReportTitle1 = i.ReportTitle1();
    ReportTitle2 = i.ReportTitle2();
    ReportTitle3 = i.ReportTitle3();
    DefaultUnits = i.DefaultUnits();
    DefaultLengthRounding = i.DefaultLengthRounding();
    DefaultRoundUp = i.DefaultRoundUp();
    DualScaleDefault = i.DualScaleDefault();
    UseDualScaleDefault = i.UseDualScaleDefault();
    DefaultCADColor = i.DefaultCADColor;
    DefaultCADBonW = i.DefaultCADBonW;
    DefaultCADThickLines = i.DefaultCADThickLines;
    SuppressAutoscale = i.SuppressAutoscale;
    FastMode = i.FastMode();
    OnlyShowTitleNew = i.OnlyShowTitleNew();
    UseStyles = i.UseStyles();
    // The file the form names is kept as it was written (a network name stays one) unless
    // another was chosen.
    if (i.StyleFile() != InternalStyleFile)
        StyleFile = i.StyleFile();
}

bool TZorvexWindowDigitizer::Digitize_OpenDrawingFile(const QString& FileName, int Page)
{
    return interface_->Digitize_OpenDrawingFile(FileName, Page, false);
}

int TZorvexWindowDigitizer::BrowseDrawingFile(QString& FileName, int& Page, bool DrawingManager, bool SingleDrawing)
{
    return interface_->BrowseDrawingFile(FileName, Page, SingleDrawing, DrawingManager);
}

void TZorvexWindowDigitizer::SetFileNamePaged(const QString& FileName, int Page)
{
    interface_->SetFileNamePaged(FileName, Page);
}

int TZorvexWindowDigitizer::IsAlreadyOpened(const QString& FileName, int Page)
{
    // The drawing list keys a drawing by its folder, name and page. A raster file's first page is
    // page 0 in a project the host made and page 1 as the open dialog counts: one sheet either way.
    TKroDrawingListOS& list = DrawingList();
    const QString wanted = QFileInfo(FileName).absoluteFilePath();
    const bool raster = FileKindFromExtension(FileName) == zxft_LEAD;
    const auto sheet = [raster](int P) { return raster && P == 0 ? 1 : P; };
    for (int i = 0; i < list.DrawingCount(); ++i) {
        if (sheet(list.getPage(i)) != sheet(Page))
            continue;
        const QString name = list.getFullDrawingFileName(i);
        const QString file = name.left(name.lastIndexOf(QLatin1String(", Page ")));
        if (QFileInfo(file).absoluteFilePath().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TZorvexOpenDialogFacts TZorvexWindowDigitizer::OpenDialogFacts()
{
    // How the dialog read the file last decides a new PDF drawing's viewer type. Its resolution
    // and size are not taken: the window's load has put the shown drawing's own in the entry.
    TZorvexOpenDialogFacts facts;
    if (const TdlgShellOpenAdv* dialog = interface_->OpenDialog()) {
        facts.AcrobatAvailable = dialog->AcrobatEnabled() && dialog->EnableAcrobat();
        facts.VectorLastMode = dialog->EnableVector() && dialog->LastOpen() == fo_Vector;
        facts.UsesPdfEngine = dialog->UsePDFEngine();
    }
    return facts;
}

int TZorvexWindowDigitizer::digitize_SelectDrawing(int Drawing)
{
    return interface_->digitize_SelectDrawing(Drawing);
}

int TZorvexWindowDigitizer::RunScaleDialog(TZorvexScaleRequest& Request)
{
    std::unique_ptr<TKroAdvScaleDlg_base> dialog;
    if (Request.Cad)
        dialog = std::make_unique<TKroAdvScaleDlg_CAD>();
    else
        dialog = std::make_unique<TKroAdvScaleDlg_v2>();
    TKroAdvScaleDlg_base& d = *dialog;
    d.HelpContext = Request.HelpContext;
    d.ShowHints = Request.ShowHints;
    d.OnScreen = true;
    d.DualScales = Request.DualScales;
    d.XScale = Request.XScale;
    d.ScaleSkew = Request.ScaleSkew;
    d.SetUnits(Request.Units);
    // An empty proposal too: the dialog shows the units' own default (the selected CAD unit) and
    // OK applies exactly what it showed.
    d.SetScale(Request.Scale);
    d.SetFactor(Request.Factor);
    // AutoScale and a change of units are answered by the control form, which writes a measured
    // scale into the dialog's form so that OK keeps it; so are the dialog's questions.
    d.OnDigitizeScale = Request.OnDigitizeScale;
    d.OnChangeUnits = Request.OnChangeUnits;
    d.OnMessageEvent = Request.OnMessage;
    const int r = Request.XScale ? d.Execute_Int() : d.Execute_2();
    if (r == 1 || r == 4) {
        Request.Units = d.Units();
        Request.Scale = d.Scale();
        Request.Factor = d.Factor();
        Request.ScaleSkew = d.ScaleSkew;
    }
    return r;
}

bool TZorvexWindowDigitizer::IsSameDrawingType(int& OldType)
{
    return interface_->IsSameDrawingType(OldType);
}

bool TZorvexWindowDigitizer::ReplaceDrawing()
{
    return interface_->ReplaceDrawing();
}

bool TZorvexWindowDigitizer::DrawingListItemChange()
{
    return interface_->getDrawingListItemChange();
}

void TZorvexWindowDigitizer::PurgeCache()
{
    interface_->PurgeCache();
}

std::unique_ptr<TKroDwgMgrViewerSeam> TZorvexWindowDigitizer::MakeManagerViewer()
{
    // The manager shows drawings through the window's open dialog, which loads them.
    auto* window = dynamic_cast<TfrmAdvOSTakeoffMulti*>(interface_->OSWindow());
    if (!window || !window->OpenDialog())
        return nullptr;
    return std::make_unique<TKroDwgMgrOpenDialogViewer>(*window->OpenDialog());
}

void TZorvexWindowDigitizer::ResizeTIF(double& Multiplier)
{
    // The manager's viewer loads through the window's open dialog: that image is the one to size.
    auto* window = dynamic_cast<TfrmAdvOSTakeoffMulti*>(interface_->OSWindow());
    if (window && window->OpenDialog())
        window->OpenDialog()->ResizeTIF(Multiplier, false);
}

int TZorvexWindowDigitizer::GetShortCut(const QString& Name)
{
    return interface_->GetShortCut(Name);
}

bool TZorvexWindowDigitizer::Digitize_RotateDrawingFile(const QString& FileName, int Page)
{
    return interface_->Digitize_OpenDrawingFile(FileName, Page, true);
}

bool TZorvexWindowDigitizer::DrawingLoaded()
{
    return interface_->DrawingLoaded();
}

bool TZorvexWindowDigitizer::LoadCurrentDrawing()
{
    TfrmAdvOSTakeoff_Base* window = interface_->OSWindow();
    const TKroAdvDrawListOS& engine = Engine();
    const QString file = engine.FullDrawingFileName();
    if (!window || file.isEmpty() || !QFileInfo::exists(file))
        return true;
    window->LoadDrawing(file, engine.FullDrawingPage());
    return window->DrawingLoaded();
}

void TZorvexWindowDigitizer::PrintInitiate()
{
    TZorvexDigitizer::PrintInitiate();
    interface_->PrintInitiate();
}

void TZorvexWindowDigitizer::PrintSetup()
{
    interface_->PrintSetup();
}

void TZorvexWindowDigitizer::PrintAppend(const QString& Buffer, const QString& Cell)
{
    TZorvexDigitizer::PrintAppend(Buffer, Cell);
    interface_->PrintAppend(Buffer, Cell);
}

void TZorvexWindowDigitizer::PrintTerminate()
{
    interface_->PrintTerminate();
    TZorvexDigitizer::PrintTerminate();
}

int TZorvexWindowDigitizer::Digitize_Print()
{
    // The page's title block is headed by the titles the form chose for this print; the window's
    // own titles come back however the print ends.
    struct Titles {
        TKroAdvDigitizer_InterfaceOSM& d;
        QString t1 = d.ReportTitle1(), t2 = d.ReportTitle2(), t3 = d.ReportTitle3();
        ~Titles()
        {
            d.SetReportTitle1(t1);
            d.SetReportTitle2(t2);
            d.SetReportTitle3(t3);
        }
    } titles {*interface_};
    interface_->SetReportTitle1(ReportTitle1);
    interface_->SetReportTitle2(ReportTitle2);
    interface_->SetReportTitle3(ReportTitle3);
    QStringList cells = PrintCells();
    return interface_->Digitize_Print(cells);
}

} // namespace zorvex
