/*
 * Connects the digitizer interface's abstract setup dialog and print preview to the real windows.
 * Each adapter owns its window and creates it in the constructor, so the window keeps its state
 * between calls. The setup side works from a struct of values, which is copied into the dialog,
 * shown, and copied back on OK. The preview side is filled by a series of calls that pass settings
 * to the form or to the engine inside it, is then shown, and is asked afterwards what the user
 * left set. The registration function at the end puts both into the default factories.
 */
#include "com_control/digif_osm_adapters.h"

#include "drawing_manager/frm_adv_print_prvw_osm.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_windows/dlg_adv_setup_os_v4.h"
#include "viewers/adv_vector_viewer.h"

namespace zorvex {

// Creates the dialog and relays its two events to the adapter's own handlers. The handlers are
// looked up when an event fires, so they may be assigned after construction or left empty.
TKroOSSetupDialogAdapter::TKroOSSetupDialogAdapter(QWidget* Parent)
    : dialog_(std::make_unique<TdlgAdvOSSetup_V4>(Parent))
{
    // The dialog wants a pointer to a style list, while the adapter's handler works on plain
    // lines, so the lines are copied out, offered to the handler and stored back. With no handler
    // the list keeps its contents. The pointer handed out is to the member setList_, so it stays
    // valid for as long as the adapter lives.
    dialog_->OnChangeStyleFile = [this](const QString& NewStyleFile, TStyleStringList*& NewSetList, TSender) {
        QStringList lines = setList_.Lines;
        if (OnChangeStyleFile)
            OnChangeStyleFile(NewStyleFile, lines);
        setList_.Lines = lines;
        NewSetList = &setList_;
    };
    dialog_->OnEditMenuShortcuts = [this](TSender) {
        if (OnEditMenuShortcuts)
            OnEditMenuShortcuts();
    };
}

// Defined here because the header only forward-declares the dialog, and unique_ptr needs the
// complete type to delete it. The dialog is declared after setList_ and so is destroyed before the
// list it points to.
TKroOSSetupDialogAdapter::~TKroOSSetupDialogAdapter() = default;

// Asks the dialog itself, not values_, so the answer does not depend on readDialog having run.
bool TKroOSSetupDialogAdapter::StylesChanged() const
{
    return dialog_->StylesChanged();
}

// Copies every setting from values_ into the dialog. A setting the user can edit needs a line here
// and one in readDialog, or the edit is lost on OK.
void TKroOSSetupDialogAdapter::fillDialog()
{
    const TKroSetupValues& v = values_;
    TdlgAdvOSSetup_V4& d = *dialog_;
    d.SetHelpFile(v.HelpFile);
    d.SetShowHints(v.ShowHint);
    // The hint setting goes to two places: the dialog's own property and the hint switch that
    // belongs to the dialog.
    TKroHintSwitch::Of(d).SetShowHint(v.ShowHint);
    d.SetSelectColorDialog(v.SelectColorDialog);
    d.SetImages(v.StyleTreeImages);
    d.SetStyleImages(v.StyleImages);
    d.SetINIFile(v.INIFile);
    d.SetINISection(v.INISection);
    d.SetUseINI(v.UseINI);
    d.SetInstallPath(v.InstallPath);
    d.SetInternalStyleFile(v.InternalStyleFile);
    // The lines are stored before the address is passed, so the dialog finds the current list
    // behind the pointer from the start.
    setList_.Lines = v.SetList;
    d.SetSetList(&setList_);
    d.SetStyleFile(v.StyleFile);
    d.SetUseStyles(v.UseStyles);
    d.SetShareStyles(v.ShareStyles);
    d.SetAllowWriting(v.AllowWriting);
    d.SetTakeoffCurrent(v.TakeoffCurrent);
    d.SetShowAll(v.ShowAll);
    d.SetShowRoundingToolbar(v.ShowRoundingToolbar);
    d.SetFastMode(v.FastMode);
    d.SetShowStylePanel(v.ShowStylePanel);
    d.SetAutoHideStylePanel(v.AutoHideStylePanel);
    d.SetPrintStyle_2nd(v.PrintStyle_2nd);
    d.SetCompressPDF(v.CompressPDF);
    d.SetOnlyShowTitleNew(v.OnlyShowTitleNew);
    d.SetSelectionColor(v.SelectionColor);
    d.SetAutomaticV5Conversion(v.AutomaticV5Conversion);
    d.SetPrintMetaFiles(v.PrintMetaFiles);
    d.SetReportTitle1(v.ReportTitle1);
    d.SetReportTitle2(v.ReportTitle2);
    d.SetReportTitle3(v.ReportTitle3);
    d.SetDefaultTheme(v.DefaultTheme);
    d.SetSetupTheme(v.SetupTheme);
    d.SetDefaultUnits(v.DefaultUnits);
    d.SetDefaultLengthRounding(v.DefaultLengthRounding);
    d.SetDefaultRoundUp(v.DefaultRoundUp);
    d.SetUseDualScaleDefault(v.UseDualScaleDefault);
    d.SetDualScaleDefault(v.DualScaleDefault);
    d.SetAlwaysSave(v.AlwaysSave);
    d.SetShowSave(v.ShowSave);
    d.SetCursorStyle(v.CursorStyle);
    d.SetScalePrompt(v.ScalePrompt);
    d.SetMultiPreview(v.MultiPreview);
    d.SetSuppressAcrobat(v.SuppressAcrobat);
    d.SetSuppressAcceptDrawing(v.SuppressAcceptDrawing);
    d.SetSuppressPrintScale(v.SuppressPrintScale);
    d.SetSnapAngle(v.SnapAngle);
    d.SetSnapGrid(v.SnapGrid);
    d.SetShowSnapToolbar(v.ShowSnapToolbar);
    d.SetDefaultCADColor(v.DefaultCADColor);
    d.SetDefaultCADThickLines(v.DefaultCADThickLines);
    d.SetDefaultCADBonW(v.DefaultCADBonW);
    d.SetTheme(v.Theme);
    d.SetShowLayerPanel(v.ShowLayerPanel);
    d.SetShowViewToolbar(v.ShowViewToolbar);
    d.SetUseAcrobat(v.UseAcrobat);
    d.SetUseVector(v.UseVector);
    d.SetEnableAcrobat(v.EnableAcrobat);
    d.SetEnableAutoScroll(v.EnableAutoScroll);
    d.SetSoundAction(v.SoundAction);
    d.SetSoundFile(v.SoundFile);
    d.SetRubberbandWidth(v.RubberBandWidth);
    d.SetSuppressAutoscale(v.SuppressAutoscale);
}

// Copies back what the user may have changed. The help file, hint setting, colour dialog, images,
// INI settings and install path are not read back, so they keep the values the caller gave.
void TKroOSSetupDialogAdapter::readDialog()
{
    TKroSetupValues& v = values_;
    const TdlgAdvOSSetup_V4& d = *dialog_;
    v.StyleFile = d.StyleFile();
    v.InternalStyleFile = d.InternalStyleFile();
    // Taken from setList_ because that is the object the dialog was given and the one the style
    // file event rewrites.
    v.SetList = setList_.Lines;
    v.UseStyles = d.UseStyles();
    v.ShareStyles = d.ShareStyles();
    v.AllowWriting = d.AllowWriting();
    v.TakeoffCurrent = d.TakeoffCurrent();
    v.ShowAll = d.ShowAll();
    v.ShowRoundingToolbar = d.ShowRoundingToolbar();
    v.FastMode = d.FastMode();
    v.ShowStylePanel = d.ShowStylePanel();
    v.AutoHideStylePanel = d.AutoHideStylePanel();
    v.PrintStyle_2nd = d.PrintStyle_2nd();
    v.CompressPDF = d.CompressPDF();
    v.OnlyShowTitleNew = d.OnlyShowTitleNew();
    v.SelectionColor = d.SelectionColor();
    v.AutomaticV5Conversion = d.AutomaticV5Conversion();
    v.PrintMetaFiles = d.PrintMetaFiles();
    v.ReportTitle1 = d.ReportTitle1();
    v.ReportTitle2 = d.ReportTitle2();
    v.ReportTitle3 = d.ReportTitle3();
    v.DefaultTheme = d.DefaultTheme();
    v.SetupTheme = d.SetupTheme();
    v.DefaultUnits = d.DefaultUnits();
    v.DefaultLengthRounding = d.DefaultLengthRounding();
    v.DefaultRoundUp = d.DefaultRoundUp();
    v.UseDualScaleDefault = d.UseDualScaleDefault();
    v.DualScaleDefault = d.DualScaleDefault();
    v.AlwaysSave = d.AlwaysSave();
    v.ShowSave = d.ShowSave();
    v.CursorStyle = d.CursorStyle();
    v.ScalePrompt = d.ScalePrompt();
    v.MultiPreview = d.MultiPreview();
    v.SuppressAcrobat = d.SuppressAcrobat();
    v.SuppressAcceptDrawing = d.SuppressAcceptDrawing();
    v.SuppressPrintScale = d.SuppressPrintScale();
    v.SnapAngle = d.SnapAngle();
    v.SnapGrid = d.SnapGrid();
    v.ShowSnapToolbar = d.ShowSnapToolbar();
    v.DefaultCADColor = d.DefaultCADColor();
    v.DefaultCADThickLines = d.DefaultCADThickLines();
    v.DefaultCADBonW = d.DefaultCADBonW();
    v.Theme = d.Theme();
    v.ShowLayerPanel = d.ShowLayerPanel();
    v.ShowViewToolbar = d.ShowViewToolbar();
    v.UseAcrobat = d.UseAcrobat();
    v.UseVector = d.UseVector();
    v.EnableAcrobat = d.EnableAcrobat();
    v.EnableAutoScroll = d.EnableAutoScroll();
    v.SoundAction = d.SoundAction();
    v.SoundFile = d.SoundFile();
    v.RubberBandWidth = d.RubberbandWidth();
    v.SuppressAutoscale = d.SuppressAutoscale();
}

// Refills the dialog on each call, so edits dropped by an earlier Cancel do not reappear. Without
// OK, values_ stays as the caller set it.
int TKroOSSetupDialogAdapter::ShowModal()
{
    fillDialog();
    const int result = dialog_->exec();
    if (result == mrOk)
        readDialog();
    // Callers see two outcomes only: a result other than mrOk is reported as mrCancel.
    return result == mrOk ? mrOk : mrCancel;
}

// ---------------------------------------------------------------------------------------------

std::function<void(TfrmAdvPrintPrvwOSM&)>& TKroOSMPrintPreviewAdapter::OnCreated()
{
    // One hook shared by all previews, created empty on the first call. It is returned by
    // reference so that a caller can assign to it.
    static std::function<void(TfrmAdvPrintPrvwOSM&)> hook;
    return hook;
}

TKroOSMPrintPreviewAdapter::TKroOSMPrintPreviewAdapter(QWidget* Parent)
    : form_(std::make_unique<TfrmAdvPrintPrvwOSM>(Parent))
{
    // Runs on the finished form before Configure or another adapter method can reach it. The test
    // is needed because calling an empty std::function throws.
    if (OnCreated())
        OnCreated()(*form_);
}

TKroOSMPrintPreviewAdapter::~TKroOSMPrintPreviewAdapter() = default;

void TKroOSMPrintPreviewAdapter::Configure(const TKroPreviewSetup& Setup)
{
    TfrmAdvPrintPrvwOSM& f = *form_;
    f.EnableAcrobat = Setup.EnableAcrobat;
    f.SetINIFile(Setup.INIFile);
    f.SetINISection(Setup.INISection);
    f.HelpFile = Setup.HelpFile;
    f.SetUseINI(Setup.UseINI);
    f.SetPrintMetaFiles(Setup.PrintMetaFiles);
    f.SetPrintStyle_2nd(Setup.PrintStyle_2nd);
    f.SetCompressPDF(Setup.CompressPDF);
    // The hint setting goes only to the form's hint switch here, not to a property of the form as
    // well.
    TKroHintSwitch::Of(f).SetShowHint(Setup.ShowHint);
}

void TKroOSMPrintPreviewAdapter::Initialize()
{
    form_->Initialize();
}

void TKroOSMPrintPreviewAdapter::PrintClear()
{
    form_->PrintClear();
}

// Copies the scale into the preview. The axes are assigned through the engine's pointers, so its
// axis objects stay in place and just their contents change.
void TKroOSMPrintPreviewAdapter::SetPrintScale(const TKroPreviewScale& Scale)
{
    TfrmAdvPrintPrvwOSM& f = *form_;
    *f.Engine().XAxis() = Scale.XAxis;
    *f.Engine().YAxis() = Scale.YAxis;
    f.SetPrintUnits(Scale.PrintUnits);
    f.PrintDualScale = Scale.PrintDualScale;
    f.SetPrintScale(Scale.PrintScale);
    f.PrintScaleY = Scale.PrintScaleY;
    f.SetPrintFactor(Scale.PrintFactor);
    f.SetPrintFactorY(Scale.PrintFactorY);
    f.SetUseStyles(Scale.UseStyles);
}

void TKroOSMPrintPreviewAdapter::PrintAppend(const QString& Buffer, const QString& AppendCell)
{
    form_->PrintAppend(Buffer, AppendCell);
}

// Copies the path data and then each drawing's entry to the same index, so a list of three fills
// entries 0, 1 and 2. An empty list passes on its path data alone.
void TKroOSMPrintPreviewAdapter::CopyDrawingInfo(const TKroDrawingListOS& List)
{
    TKroDrawingListOS& own = form_->Engine().DrawingListOS();
    own.SetPathData(List.PathData());
    for (int i = 0; i < List.DrawingCount(); ++i)
        own.setDrawingInfo(i, List.getDrawingInfo(i));
}

// Passes the pointer straight to the engine; the adapter neither keeps it nor takes ownership.
void TKroOSMPrintPreviewAdapter::SetStyleControl(TKroAdvStyleSet* StyleSet)
{
    form_->Engine().SetStyleControl(StyleSet);
}

// Splits the report between the form, which takes the titles, location and job, and its engine,
// which takes SRC and the resolution. The print units are also set by SetPrintScale, so the later
// of the two calls decides them.
void TKroOSMPrintPreviewAdapter::SetReport(const TKroPreviewReport& Report)
{
    TfrmAdvPrintPrvwOSM& f = *form_;
    TKroAdvDrawListN& e = f.Engine();
    f.SetLocation(Report.Location);
    f.SetJob(Report.Job);
    f.SetMeasurement(Report.Measurement);
    f.SetAppProgram(Report.AppProgram);
    f.SetReportTitles(Report.ReportTitle1, Report.ReportTitle2, Report.ReportTitle3);
    e.SetSRC(Report.SRC);
    e.XRes = Report.XRes;
    e.YRes = Report.YRes;
    f.SetPrintUnits(Report.PrintUnits);
    f.Theme = Report.Theme;
    // There is no default branch: a kind not listed leaves the form's file type as it was.
    switch (Report.FileKind) {
    case TKroPrintFileKind::Raster:
        f.SetFileType(zxft_LEAD);
        break;
    case TKroPrintFileKind::CAD:
        f.SetFileType(zxft_CAD);
        break;
    case TKroPrintFileKind::PDF:
        f.SetFileType(zxft_PDF);
        break;
    case TKroPrintFileKind::DWF:
        f.SetFileType(zxft_CAD2);
        break;
    }
    // A qobject_cast gives null for an object of another class. One viewer can therefore be
    // accepted as the selected viewer and still leave the LEAD viewer null.
    f.SelectedViewer = qobject_cast<TKroCustomViewer*>(Report.RasterViewer);
    f.SetLEADViewer(qobject_cast<TKroAdvVectorViewer*>(Report.RasterViewer));
}

// Turns the engine's viewer type into the interface's number: 1 for raster, 2 for CAD, 0 for the
// rest.
int TKroOSMPrintPreviewAdapter::DwfViewerType() const
{
    switch (form_->Engine().ViewerType()) {
    case tv_Raster:
        return 1;
    case tv_CAD:
        return 2;
    default:
        return 0;
    }
}

bool TKroOSMPrintPreviewAdapter::LoadDrawing(const QString& FileName, int Page, int Rotation)
{
    return form_->LoadDrawingFile(FileName, Page, Rotation);
}

void TKroOSMPrintPreviewAdapter::SetDrawingRectangle(const QRect& Rect)
{
    // The far edges are computed as start plus size because QRect::right() and bottom() are one
    // less. A rectangle at left 10 with width 100 ends at 110, not 109.
    form_->SetDrawingRect(TFRect { double(Rect.left()), double(Rect.top()), 0, double(Rect.left() + Rect.width()),
        double(Rect.top() + Rect.height()), 0 });
}

int TKroOSMPrintPreviewAdapter::ShowModal()
{
    // The form's result is passed on unchanged, unlike in the setup adapter.
    return form_->exec();
}

// Reads the form rather than the setup given to Configure, so a change made while the preview was
// open is seen.
bool TKroOSMPrintPreviewAdapter::CompressPDF() const
{
    return form_->CompressPDF();
}

bool TKroOSMPrintPreviewAdapter::PrintStyle_2nd() const
{
    return form_->PrintStyle_2nd();
}

bool TKroOSMPrintPreviewAdapter::NothingToPrint() const
{
    return form_->NothingToPrint();
}

void RegisterOSMDialogAdapters()
{
    TKroOSMFactories& defaults = TKroOSMFactories::Defaults();
    // Each call builds a new adapter without a parent widget and makes no use of the interface it
    // is given.
    defaults.Setup = [](TKroAdvDigitizer_InterfaceOSM&) { return std::make_unique<TKroOSSetupDialogAdapter>(); };
    defaults.Preview = [](TKroAdvDigitizer_InterfaceOSM&) { return std::make_unique<TKroOSMPrintPreviewAdapter>(); };
}

} // namespace zorvex
