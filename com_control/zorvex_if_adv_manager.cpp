// The control form's bridge to the drawing manager, Cancel restoring the project.
#include "com_control/zorvex_if_adv.h"

#include "drawing_manager/dwg_mgr_os.h"
#include "drawing_manager/dwg_mgr_viewer.h"

#include <QFileInfo>

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// The drawing manager

namespace {

// What Cancel in the drawing manager gives back.
struct TProjectSnapshot {
    QString pathData;
    // Runs parallel to searchPaths: position i in both lists belongs to the drawing that had
    // number i when the snapshot was taken.
    QStringList entries;
    QStringList searchPaths;
    int drawingIndex = -1;
};

} // namespace

// Builds the manager, wires its events to this form, copies the project into it and runs it
// modally. The result is true only for mrOk, which writes the manager's values back; any other
// result restores the project from the snapshot taken before the run.
bool TZorvex_IF_Adv::digitize_ManageDrawings(bool NewCell)
{
    TZorvexDigitizer& d = *digitizer_;
    // The viewer outlives the manager that shows it.
    const std::unique_ptr<TKroDwgMgrViewerSeam> viewer = d.MakeManagerViewer();
    auto manager = std::make_unique<TdlgAdvDwgMgr_OS>(this);
    // Cleared on every way out, so the manager properties never reach a freed window.
    struct Reset {
        // A reference to the member itself, so the destructor clears dlgDwgMgr_. Being declared
        // after manager, this guard is destroyed first, while the window still exists.
        TdlgAdvDwgMgr_OS*& held;
        ~Reset() { held = nullptr; }
    } reset{dlgDwgMgr_};
    // Has to be set before InitManagerDialog and the handlers run, since they reach the window
    // through openManager, which throws while this is null.
    dlgDwgMgr_ = manager.get();
    TdlgAdvDwgMgr_OS& m = *manager;
    m.SetINIFile(settingsFile_);
    m.SetINISection(QStringLiteral("Drawing Manager"));
    m.SetUseINI(true);
    m.setFont(font_);
    m.SetHelpFile(helpFile_);
    m.SetHelpContextProject(5900);
    m.SetHelpContextDrawing(5910);
    m.MessageFunction = [this](const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                            int Help, TMsgDlgBtn Default) { return Message(Caption, Text, Type, Buttons, Help, Default); };
    // The handlers run inside the manager's event loop: an error is shown there, never thrown through it.
    const auto guarded = [this](const std::function<void()>& Handler) {
        try {
            Handler();
        } catch (const Exception& e) {
            reportException(e.message());
        }
    };
    m.OnGetDefaults = [guarded, this](TSender) { guarded([this] { GetManagerDefaults(); }); };
    m.OnScaleDrawing = [guarded, this](int Units, TSender) { guarded([this, Units] { ManagerScaleDrawing(Units); }); };
    // Both index conversions work in place on the project's drawing list, not on the manager's
    // working copy.
    m.OnAbsoluteToVisible = [this](int& Index, TSender) { Index = digitizer_->DrawingList().AbsoluteToVisible(Index); };
    m.OnVisibleToAbsolute = [this](int& Index, TSender) { Index = digitizer_->DrawingList().VisibleToAbsolute(Index); };
    m.OnBrowseDrawingFile = [guarded, this](QString& File, int& Page, int& Result, bool Single, bool FromManager,
                                TSender) {
        // Set before the guarded call: if locating the file throws, the error is shown and the
        // manager still gets a defined 0 back.
        Result = 0;
        guarded([&] { LocateDrawingFile(File, Page, Result, Single, FromManager); });
    };
    m.OnOpenDrawing = [guarded, this](TSender) { guarded([this] { ManagerOpenDrawing(); }); };
    m.OnResizeTif = [guarded, this](double& Multiplier, TSender) { guarded([&] { ManagerResizeTif(Multiplier); }); };
    m.OnRotateDrawing = [guarded, this](TSender) { guarded([this] { ManagerRotateDrawing(); }); };
    m.OnGetShortcut = [guarded, this](const QString& Name, int& Shortcut, TSender) {
        guarded([&] { ManagerGetShortcut(Name, Shortcut); });
    };
    m.SetViewerSeam(viewer.get());
    if (OnManagerCreated)
        OnManagerCreated(m);
    // The tab is stored by ApplyManagerSettings, so a tab chosen in a cancelled run is not carried
    // over to the next one.
    m.SetVisibleTab(dwgMgrVisibleTab_);
    d.PurgeCache();

    // Cancel gives the project back as it was, but for drawings opened through the manager.
    TProjectSnapshot before;
    // Comes before the snapshot, so that the count, the entries and the index recorded below all
    // describe the list as the purge leaves it.
    d.PurgePhantoms();
    before.pathData = d.PathData();
    before.drawingIndex = d.DrawingIndex();
    for (int i = 0; i < d.DrawingCount(); ++i) {
        before.entries << d.getDrawingInfo(i);
        before.searchPaths << d.getXRefSearchPaths(i);
    }

    InitManagerDialog(NewCell);
    m.SetDialogCaption(QStringLiteral("Zorvex Project/Drawing Manager"));
    m.setFont(font_);
    const bool ok = (RunManager ? RunManager(m) : m.exec()) == mrOk;
    if (ok) {
        ApplyManagerSettings(NewCell);
    } else {
        const int count = int(before.entries.size());
        // With more drawings than before, the path data stays as it is, because it now serves the
        // added ones too. Example: 3 drawings before and 4 after opening one through the manager:
        // the path data is kept, entries 0 to 2 are restored, and entry 3 stays as opened.
        if (d.DrawingCount() <= count)
            d.SetPathData(before.pathData);
        // Bounded by both counts, so neither a grown nor a shrunken project is indexed past its
        // end.
        for (int i = 0; i < count && i < d.DrawingCount(); ++i) {
            d.setDrawingInfo(i, before.entries[i]);
            d.setXRefSearchPaths(i, before.searchPaths[i]);
        }
        if (d.DrawingList().validDrawing(before.drawingIndex))
            d.SetDrawingIndex(before.drawingIndex);
        // Nothing of the cancelled session is read by the next one: neither the scratch cell the
        // manager's scale worked on nor the engine's own copies of that scale.
        d.PurgePhantoms();
        d.Engine().TakeScaleFromDrawingList();
    }
    return ok;
}

void TZorvex_IF_Adv::InitManagerDialog(bool NewCell)
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("InitManagerDialog");
    m.SetJob(d.Job());
    m.SetLocation(d.Location());
    m.SetMeasurement(d.Measurement());
    m.SetPrintCaption1(printCaption1_);
    m.SetPrintCaption2(printCaption2_);
    m.SetPrintCaption3(printCaption3_);
    m.SetShowReportTitleDialog(showPrintTitleDialog_);
    m.SetDefaultUnits(projectUnits_);
    m.SetDualScale(dualScale_);
    m.SetDefaultLengthRounding(projectLengthRounding_);
    m.SetDefaultRoundUp(projectRoundUp_);
    m.SetUseDualScaleDefault(useDualScaleProject_);
    m.SetDualScaleDefault(dualScaleProject_);
    m.SetUseINI(true);
    m.SetStyle(CurrentStyle());
    m.SetEmptyCell(NewCell);

    // Remembered because SyncFromManager moves the digitizer's index while the manager is open.
    // ApplyManagerSettings goes back to this drawing when the cell is not a new one.
    oldDrawingIndex_ = d.DrawingIndex();
    m.SetUseAcrobat(d.UseAcrobat);
    m.SetUseVector(d.UseVector);
    m.SetShowScrollBars(d.EnableScrollbars);
    m.SetHideEmptyLayers(d.HideEmptyLayers);
    m.SetPathData(d.PathData());
    m.SetAlwaysSaveChanges(d.AlwaysSaveChanges);
    m.SetShowClosePrompt(d.ShowClosePrompt);
    m.SetDefaultCADColor(projectCADColor_);
    m.SetDefaultCADBonW(projectCADBonW_);
    m.SetDefaultCADThickLines(projectCADThickLines_);
    m.SetSelectionColor(d.SelectionColor);
    d.PurgePhantoms();
    m.ClearDrawingList();
    // Refills the list that was just cleared, under the project's own absolute numbers, so drawing
    // n means the same drawing on both sides when entries are copied back.
    for (int n = 0; n < d.DrawingCount(); ++n) {
        m.setDrawingInfo(n, d.getDrawingInfo(n));
        m.setXRefSearchPaths(n, d.getXRefSearchPaths(n));
        m.SetCellCount(n, d.getCellCount(n));
    }
    // Selected last, once the list is filled. It is the current cell's drawing, which can differ
    // from the digitizer's index kept in oldDrawingIndex_.
    m.SetDrawingIndex(currentCell_->DrawingIndex);
}

// The OK path: takes the edited values back into the form and the digitizer, then settles which
// drawing is current. It needs the manager still open and oldDrawingIndex_ as set by
// InitManagerDialog.
void TZorvex_IF_Adv::ApplyManagerSettings(bool NewCell)
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("ApplyManagerSettings");
    dualScale_ = m.DualScale();
    d.SetJob(m.Job());
    d.SetLocation(m.Location());
    d.SetMeasurement(m.Measurement());
    printCaption1_ = m.PrintCaption1();
    printCaption2_ = m.PrintCaption2();
    printCaption3_ = m.PrintCaption3();
    showPrintTitleDialog_ = m.ShowReportTitleDialog();
    projectUnits_ = m.DefaultUnits();
    projectLengthRounding_ = m.DefaultLengthRounding();
    projectRoundUp_ = m.DefaultRoundUp();
    useDualScaleProject_ = m.UseDualScaleDefault();
    dualScaleProject_ = m.DualScaleDefault();

    d.AlwaysSaveChanges = m.AlwaysSaveChanges();
    d.ShowClosePrompt = m.ShowClosePrompt();
    d.SetPathData(m.PathData());
    // The limit is the digitizer's count, read after its path data was replaced and again on each
    // pass, not the count of the manager's list.
    for (int n = 0; n < d.DrawingCount(); ++n) {
        d.setDrawingInfo(n, m.getDrawingInfo(n));
        d.setXRefSearchPaths(n, m.getXRefSearchPaths(n));
    }
    // Only a new cell follows the manager's selection. Example: with drawing 2 current before and
    // 4 selected in the manager, a new cell goes to 4 and an existing one stays on 2.
    const int index = NewCell ? m.DrawingIndex() : oldDrawingIndex_;
    if (d.DrawingList().validDrawing(index)) {
        d.SetDrawingIndex(index);
        // A hidden drawing has no visible index of its own: the cell is not moved onto another one.
        if (!d.getHidden(index))
            SetVisibleDrawingIndex(d.DrawingList().AbsoluteToVisible(index));
    }
    // Runs after the entries and the index are written back, so it works on the project as the
    // manager left it.
    InitCellFromDrawingDefaults(*currentCell_);
    projectCADColor_ = m.DefaultCADColor();
    projectCADBonW_ = m.DefaultCADBonW();
    projectCADThickLines_ = m.DefaultCADThickLines();
    dwgMgrVisibleTab_ = m.VisibleTab();
}

// Fills only the manager's fields from the digitizer's defaults. The form's own project values
// change when OK runs ApplyManagerSettings, so Cancel drops what was loaded here.
void TZorvex_IF_Adv::GetManagerDefaults()
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("GetManagerDefaults");
    m.SetPrintCaption1(d.ReportTitle1);
    m.SetPrintCaption2(d.ReportTitle2);
    m.SetPrintCaption3(d.ReportTitle3);
    // The two flags have opposite senses: OnlyShowTitleNew true gives ShowReportTitleDialog false.
    m.SetShowReportTitleDialog(!d.OnlyShowTitleNew);
    m.SetDefaultUnits(d.DefaultUnits);
    m.SetDefaultLengthRounding(d.DefaultLengthRounding);
    m.SetDefaultRoundUp(d.DefaultRoundUp);
    m.SetUseDualScaleDefault(d.UseDualScaleDefault);
    m.SetDualScaleDefault(d.DualScaleDefault);
    m.SetDefaultCADColor(d.DefaultCADColor);
    m.SetDefaultCADBonW(d.DefaultCADBonW);
    m.SetDefaultCADThickLines(d.DefaultCADThickLines);
}

// Pushes the manager's working copy into the digitizer, so that an operation started from the
// manager sees the edits made there so far. Cancel undoes this from the snapshot. The manager's
// index is returned even when it is not a valid drawing; only the digitizer's index is guarded.
int TZorvex_IF_Adv::SyncFromManager()
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("SyncFromManager");
    const int a = m.DrawingIndex();
    d.SetPathData(m.PathData());
    for (int n = 0; n < d.DrawingCount(); ++n) {
        d.setDrawingInfo(n, m.getDrawingInfo(n));
        d.setXRefSearchPaths(n, m.getXRefSearchPaths(n));
    }
    if (d.DrawingList().validDrawing(a))
        d.SetDrawingIndex(a);
    return a;
}

void TZorvex_IF_Adv::ManagerScaleDrawing(int Units)
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerScaleDrawing");
    const int a = SyncFromManager();
    // Without a file or a page there is nothing to scale, but the manager's edits have already
    // been synced at this point.
    if (m.DrawingFileName().isEmpty() || m.DrawingPage() == -1)
        return;
    const int kept = projectUnits_;
    // SetDrawingScale has no units parameter, so the requested units are lent to it through
    // projectUnits_. The project's own value is put back on both the normal and the throwing path.
    projectUnits_ = Units;
    try {
        const int r = SetDrawingScale(false, m.DrawingDualScale(), true);
        // Only these two results copy the entry back; after any other the manager keeps the one it
        // had.
        if (r == 1 || r == 4) {
            digitizer_->PurgePhantoms();
            m.setDrawingInfo(a, digitizer_->getDrawingInfo(a));
        }
    } catch (...) {
        // The units are restored before rethrowing; the guarded wrapper in digitize_ManageDrawings
        // then shows the error.
        projectUnits_ = kept;
        throw;
    }
    projectUnits_ = kept;
}

// Syncs first, so the opening starts from the manager's current state. On success the whole list
// is copied back, not just one entry, which also brings in added drawings; on failure the
// manager's copy is left alone.
void TZorvex_IF_Adv::ManagerOpenDrawing()
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerOpenDrawing");
    SyncFromManager();
    openDialogHelp_ = 6120;
    if (OpenDrawing(false, true)) {
        TZorvexDigitizer& d = *digitizer_;
        m.SetPathData(d.PathData());
        for (int n = 0; n < d.DrawingCount(); ++n) {
            m.setDrawingInfo(n, d.getDrawingInfo(n));
            m.setXRefSearchPaths(n, d.getXRefSearchPaths(n));
        }
    }
}

void TZorvex_IF_Adv::LocateDrawingFile(
    QString& FileName, int& Page, int& Result, bool SingleDrawing, bool DrawingManager)
{
    // Built before browsing, because FileName and Page are passed on by reference and may come
    // back changed. Example: "plans/A1.tif" with page 2 gives "Locate Drawing: A1.tif, Page 2".
    openDialogCaption_ = QStringLiteral("Locate Drawing: ") + QFileInfo(FileName).fileName()
        + QStringLiteral(", Page ") + QString::number(Page);
    // BrowseDrawingFile takes the two flags in the reverse order of this method's parameters.
    Result = digitizer_->BrowseDrawingFile(FileName, Page, DrawingManager, SingleDrawing);
}

void TZorvex_IF_Adv::ManagerRotateDrawing()
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerRotateDrawing");
    const QString file = m.DrawingFileName();
    const int page = m.DrawingPage();
    if (file.isEmpty() || page == -1)
        return;
    // Unlike scaling, the sync follows the check for a file and page, so a drawing without them
    // leaves the project untouched.
    const int a = SyncFromManager();
    TZorvexDigitizer& d = *digitizer_;
    d.SetSRC(QStringLiteral("**"));
    if (d.Digitize_RotateDrawingFile(file, page)) {
        d.PurgePhantoms();
        m.SetPathData(d.PathData());
        m.setDrawingInfo(a, d.getDrawingInfo(a));
    }
}

void TZorvex_IF_Adv::ManagerResizeTif(double& Multiplier)
{
    digitizer_->ResizeTIF(Multiplier);
}

void TZorvex_IF_Adv::ManagerGetShortcut(const QString& Name, int& Shortcut)
{
    Shortcut = digitizer_->GetShortCut(Name);
}

// The single gate to the manager for handlers and host properties alike. Member only names the
// caller in the error text. The reference must not be kept, since the window is freed when
// digitize_ManageDrawings returns.
TdlgAdvDwgMgr_OS& TZorvex_IF_Adv::openManager(const char* Member) const
{
    if (!dlgDwgMgr_)
        throw Exception(QLatin1String(Member)
            + QStringLiteral(" needs the drawing manager, which is open only while digitize_ManageDrawings runs."));
    return *dlgDwgMgr_;
}

// An invalid number gives an empty string, but a closed manager throws, since that is checked
// first.
QString TZorvex_IF_Adv::getManagerDrawingInfo(int DrawingNo)
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerDrawingInfo");
    return m.DrawingList().validDrawing(DrawingNo) ? m.getDrawingInfo(DrawingNo) : QString();
}

// Changes only the manager's working copy; the project gets the value at the next SyncFromManager
// or on OK.
void TZorvex_IF_Adv::setManagerDrawingInfo(int DrawingNo, const QString& Value)
{
    openManager("ManagerDrawingInfo").setDrawingInfo(DrawingNo, Value);
}

// Does not go through openManager, so it also answers while the manager is closed.
int TZorvex_IF_Adv::ManagerDrawingCount()
{
    // The project's count, not the manager's working copy: hosts read it so.
    return DrawingCount();
}

QString TZorvex_IF_Adv::managerPathData()
{
    return openManager("ManagerPathData").PathData();
}

void TZorvex_IF_Adv::SetmanagerPathData(const QString& Value)
{
    openManager("ManagerPathData").SetPathData(Value);
}

} // namespace zorvex
