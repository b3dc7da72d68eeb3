// The multi-drawing takeoff window's loading: drawings through the cache and the open dialog,
// blank sheets for missing files, rotation, layouts and layers of a loaded drawing, replacing
// a drawing's file and opening many.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/busy_dialog.h"
#include "foundation/screen_info.h"
#include "platform/cad/cad_document.h"
#include "platform/core/exception.h"
#include "platform/core/file_paths.h"
#include "takeoff_windows/blank_sheets.h"
#include "takeoff_windows/takeoff_multi_rules.h"
#include "takeoff_windows/takeoff_view_rules.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/cad_preview_model.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/open_file_types.h"
#include "viewers/vector_image.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace zorvex {

namespace {
// Holds a flag set for a scope.
struct FlagScope {
    // Refers to the caller's flag itself, which must outlive the scope.
    bool& flag;
    // The earlier value is restored, not simply false. An inner scope on a flag that is already
    // true therefore leaves it true for the outer one.
    bool old;
    explicit FlagScope(bool& f, bool v = true)
        : flag(f)
        , old(f)
    {
        f = v;
    }
    ~FlagScope() { flag = old; }
};

// Painting of a widget suspended for a scope.
struct NoUpdates {
    QWidget* w;
    // Remembers whether painting was on, so a scope inside an already suspended widget does not
    // switch it on too early.
    bool was;
    explicit NoUpdates(QWidget* widget)
        : w(widget)
        , was(widget->updatesEnabled())
    {
        w->setUpdatesEnabled(false);
    }
    ~NoUpdates() { w->setUpdatesEnabled(was); }
};

// Compares the file names without their folders and without regard to case: "a/Plan.pdf" and
// "b/PLAN.PDF" count as the same. Callers use it to recognise a drawing that has only moved.
bool samePart(const QString& A, const QString& B)
{
    return QFileInfo(A).fileName().compare(QFileInfo(B).fileName(), Qt::CaseInsensitive) == 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Loading

bool TfrmAdvOSTakeoffMulti::DrawingLoaded() const
{
    const TKroCustomViewer* v = SelectedViewer();
    const TKroAdvDrawListOS& e = DrawListN();
    if (!v || e.FullDrawingFileName().isEmpty() || !v->DrawingLoaded())
        return false;
    // With a blank sheet or a changed name the viewer's file may differ from the entry's, so a
    // loaded viewer is enough here.
    if (e.UsingBlank_or_NameChanged)
        return true;
    return v->FullFileName() == e.FullDrawingFileName() && viewerPage(v) == e.FullDrawingPage();
}

// Loads a file as a new drawing. While firstTime_ is set, LoadDwg picks the loader by file kind
// and not by a stored entry. The third argument is not used.
bool TfrmAdvOSTakeoffMulti::LoadDrawingFile(const QString& sFileName, int iPage, bool)
{
    FlagScope first(firstTime_);
    return LoadTakeoffDrawing(sFileName, iPage);
}

// Loads a drawing with the tablet action switched off. LoadTakeoffDrawing thus sees taNone and
// does not set the engine's file name again. The action comes back only after success; after a
// failed load it stays taNone.
void TfrmAdvOSTakeoffMulti::LoadDrawing(const QString& FileName, int Page)
{
    const TTabletAction kept = engineOS().TabletAction();
    engineOS().SetTabletAction(taNone);
    const bool ok = LoadTakeoffDrawing(FileName, Page);
    if (ok)
        engineOS().SetTabletAction(kept);
}

// Puts the shown picture in the cache when the engine has already moved on to another entry. Only
// the raster and PDF viewer is cached.
void TfrmAdvOSTakeoffMulti::cacheLeavingDrawing()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || v != LEADViewer || !v->DrawingLoaded())
        return;
    TKroAdvDrawListOS& e = engineOS();
    const int current = e.DrawingIndex();
    // Equal indexes mean the shown drawing is still the current one. A negative index belongs to a
    // drawing without an entry.
    if (v->DrawingIndex == current || v->DrawingIndex < 0)
        return;
    cacheShownDrawing();
}

// Caches the shown picture under its own entry, even though the engine may stand on another. The
// engine is moved to that entry to read its data and then moved back.
void TfrmAdvOSTakeoffMulti::cacheShownDrawing()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || v != LEADViewer || !v->DrawingLoaded() || v->DrawingIndex < 0)
        return;
    TKroAdvDrawListOS& e = engineOS();
    const int current = e.DrawingIndex();
    if (current < 0)
        return;
    const bool wasBlank = e.UsingBlank_or_NameChanged;
    e.SetDrawingIndex(v->DrawingIndex);
    // The entry must still describe what is on screen. Otherwise the picture would be cached under
    // a drawing it does not belong to.
    if (samePart(v->FullFileName(), e.FileName()) && viewerPage(v) == e.Page())
        DrawingCache->CacheDrawing(v->FullFileName(), e.ViewerType(), v->DrawingIndex, viewerPage(v));
    e.SetDrawingIndex(current);
    // Put back after the index, so that nothing done to the flag during the two moves remains.
    e.UsingBlank_or_NameChanged = wasBlank;
}

// Main way to show a drawing. A drawing already on screen is kept; otherwise the one being left is
// cached, a missing file is located or replaced by a blank sheet, and LoadDrawingAt does the rest.
// Returns false when the user gives up or loading fails.
bool TfrmAdvOSTakeoffMulti::LoadTakeoffDrawing(const QString& FileName, int Page)
{
    RestoreSettingsOnce();
    // -1 means this load has not changed a stored path. locateDrawing sets another value when it
    // does.
    drawingFileUpdateType_ = -1;
    TKroAdvDrawListOS& e = engineOS();
    const TzxFileType kind = FileKindFromExtension(FileName);
    TKroCustomViewer* target = kind == zxft_CAD || kind == zxft_CAD2 ? static_cast<TKroCustomViewer*>(DXFViewer)
                                                                     : static_cast<TKroCustomViewer*>(LEADViewer);
    if (target == SelectedViewer()) {
        // Index, file and page must all agree, so two entries for the same page are not mistaken
        // for each other.
        if (target->DrawingLoaded() && target->DrawingIndex == e.DrawingIndex() && e.DrawingIndex() >= 0
            && target->FullFileName() == FileName && viewerPage(target) == Page) {
            // The picture can stay, but the panel may list other layers and is filled again.
            if (target == LEADViewer)
                LoadPDFLayers(Page);
            return true;
        }
        // Needed only when the new drawing goes into the viewer now in use, as the other viewer
        // keeps its picture.
        cacheLeavingDrawing();
    }
    const TTabletAction kept = e.TabletAction();
    e.SetTabletAction(taNone);
    QString file = FileName;
    int page = Page;
    if (!QFileInfo::exists(file)) {
        // The action is given back before the dialog opens, so it is right if the user cancels.
        e.SetTabletAction(kept);
        TdlgAdvNoFile dlg(this);
        dlg.SetINIFile(INIFile());
        dlg.SetFileName(MissingFileText(FileName, Page));
        dlg.SetShowBlank(true);
        const int answer = RunNoFileDialog ? RunNoFileDialog(dlg) : dlg.exec();
        // Answer 1 means find the file, 5 means use a blank sheet, and anything else gives up.
        if (answer == 1) {
            if (!locateDrawing(file, page))
                return false;
            if (openDialog_)
                openDialog_->SetLoadedPage(-1);
            // Switched off again for the load, now that the file has been found.
            e.SetTabletAction(taNone);
        } else if (answer == 5) {
            return loadBlankForMissing(FileName, Page);
        } else {
            return false;
        }
    }
    // Skipped when the caller had already switched the action off, as LoadDrawing does.
    if (kept != taNone)
        e.SetFullDrawingFileName(file, page);
    if (!LoadDrawingAt(file, page)) {
        e.SetTabletAction(kept);
        return false;
    }
    e.SetTabletAction(kept);
    return true;
}

// Lets the user find a missing drawing and updates the stored paths. FileName and Page change only
// on success, so after a false result the caller still has the missing name.
bool TfrmAdvOSTakeoffMulti::locateDrawing(QString& FileName, int& Page)
{
    if (!openDialog_)
        return false;
    openDialog_->setWindowTitle(LocateDrawingCaption(FileName, Page));
    QString chosen = FileName;
    int chosenPage = Page;
    // Only 1 stands for a single chosen file. 0 is a cancel, and the results for many files do not
    // count here.
    if (BrowseDrawingFile(chosen, chosenPage, true, false) != 1)
        return false;
    TKroAdvDrawListOS& e = engineOS();
    // Another name or page concerns this drawing alone and is stored with update type 0 without a
    // question. The same name and page in another folder may concern more drawings, so the user is
    // asked how far the change goes.
    if (!samePart(chosen, FileName) || chosenPage != Page) {
        drawingFileUpdateType_ = 0;
        e.UpdateDrawingPaths(chosen, chosenPage, 0);
    } else {
        TdlgAdvUpdateDrawing dlg(this);
        dlg.SetINIFile(INIFile());
        dlg.SetAllDrawings(e.DrawingListOS().PathCount() == 1);
        const int answer = RunUpdateDrawingDialog ? RunUpdateDrawingDialog(dlg) : dlg.exec();
        if (answer != 1)
            return false;
        drawingFileUpdateType_ = dlg.updateType();
        e.UpdateDrawingPaths(chosen, chosenPage, drawingFileUpdateType_);
    }
    // From here on DrawingLoaded accepts the viewer's drawing without comparing names.
    e.UsingBlank_or_NameChanged = true;
    // The located file is the one loaded, not the missing name.
    FileName = chosen;
    Page = chosenPage;
    return true;
}

// Blank sheets lie beside the help file. Without a help file the folder is empty.
QString TfrmAdvOSTakeoffMulti::BlankSheetFolder() const
{
    return HelpFile().isEmpty() ? QString() : QFileInfo(HelpFile()).absolutePath();
}

bool TfrmAdvOSTakeoffMulti::WriteBlankSheets(const QString& Folder)
{
    return WriteBlankSheetFiles(Folder);
}

// Shows a blank sheet in place of a missing file. Resolution, factor and scale are read first and
// written back afterwards, because loading the sheet overwrites the entry's values and the
// takeoff's measurements depend on them.
bool TfrmAdvOSTakeoffMulti::loadBlankForMissing(const QString& FileName, int Page)
{
    TKroAdvDrawListOS& e = engineOS();
    const int dpiX = e.DpiX();
    const int dpiY = e.DpiY();
    const double factor = e.GetFactor();
    const QString scale = e.GetScale();
    const TTabletAction kept = e.TabletAction();
    // The sheet is chosen by the entry's resolution and size, so that it covers the same area as
    // the missing drawing.
    const QString blank = QDir(BlankSheetFolder()).filePath(BlankSheetName(dpiX, dpiY, e.SizeX(), e.SizeY()));
    e.UsingBlank_or_NameChanged = true;
    if (!LoadBlank(FileName, blank, Page))
        return false;
    e.SetDpiX(dpiX);
    e.SetDpiY(dpiY);
    e.SetFactor(factor);
    e.SetScale(scale);
    // The viewer took its resolution from the sheet and must agree with the entry again.
    LEADViewer->SetDpiX(dpiX);
    LEADViewer->SetDpiY(dpiY);
    e.SetTabletAction(kept);
    return true;
}

// Loads the sheet itself as page 0, while the status goes on showing the missing drawing's name
// and page.
bool TfrmAdvOSTakeoffMulti::LoadBlank(const QString& sFileName, const QString& sBlankName, int iPage)
{
    int page = 0;
    return LoadDwg(sFileName, sBlankName, page, iPage);
}

// Shows a page from the cache if it is there, or else loads it through LoadDwg. Only the first way
// skips reading the file.
bool TfrmAdvOSTakeoffMulti::LoadDrawingAt(const QString& sFileName, int iPage)
{
    const int cached = DrawingCache->IsInCache(sFileName, iPage);
    if (cached >= 0) {
        NoUpdates paint(pnlTakeoff);
        // Bringing back a cached picture changes the view several times. Those steps must not be
        // stored as the user's view.
        FlagScope ignore(ignoreViewChanges_);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        engineOS().setFileInfo(sFileName, iPage, false);
        DrawingCache->DeCacheDrawing(cached);
        // The viewer takes the name and the window takes the page, as giveImageToViewer does for a
        // fresh load. Later comparisons need both.
        LEADViewer->SetFullFileName(sFileName);
        leadPage_ = iPage;
        ShowDrawingStatus(sFileName, iPage, engineOS().ViewerType());
        afterDrawingShown();
        return true;
    }
    NoUpdates paint(pnlTakeoff);
    int page = iPage;
    // The dialog's vector load has rendered and parsed the page already.
    if (!LoadDwg(sFileName, sFileName, page, iPage))
        return false;
    if (engineOS().ViewerType() == tv_Vector)
        LoadPDFLayers(page);
    else if (engineOS().ViewerType() == tv_CAD)
        LoadCADLayers();
    return true;
}

// Reads sLoadName and shows it under sDisplayName; the two differ only for a blank sheet.
// iLoadPage is changed to the page actually loaded. After the loader come layer states, rotation,
// view and controls, in that order, since each step works on the result of the one before.
bool TfrmAdvOSTakeoffMulti::LoadDwg(const QString& sDisplayName, const QString& sLoadName, int& iLoadPage,
    int iDisplayPage)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TKroAdvDrawListOS& e = engineOS();
    // Kept in the window because loadByEntry, fillLayouts and the methods for opening many files
    // use it later.
    fileType_ = FileKindFromExtension(sLoadName);
    // Raster is the kind of every extension the CAD and PDF lists do not hold; only drawing
    // extensions are raster files.
    if (fileType_ == zxft_LEAD
        && !IsDrawingFileName(sLoadName, FilterExtensions(ParseOpenFilter(QString::fromLatin1(ControlOpenFilter))))) {
        if (!suppressLoadMessages_)
            showMessageBox(QStringLiteral("Open Drawing"),
                FileTypeUnusableMessage(QLatin1Char('.') + QFileInfo(sLoadName).suffix()), mtError, msgButtons({ mbOK }));
        return false;
    }
    // A drawing opened among many becomes an entry only once the user accepts it.
    if (multiOpen_)
        e.SetDrawingIndex(-1);
    e.setFileInfo(sLoadName, iLoadPage, multiOpen_);
    // False only for a first load without a current entry or with an empty list. With firstTime_
    // off it is always true, so stored entries go to loadByEntry and files opened as new go to the
    // loader for their kind.
    const bool inProject = !(firstTime_ && e.DrawingIndex() < 0) && !(firstTime_ && e.DrawingListOS().DrawingCount() == 0);
    FlagScope ignore(ignoreViewChanges_);
    bool ok = false;
    if (inProject && !firstTime_) {
        // An entry that has no viewer type yet gets one from the file kind before the loader is
        // chosen.
        if (e.ViewerType() == tv_Default) {
            const TKroViewerType t = ViewerTypeForDefaultEntry(fileType_, useVector_, UseAcrobat());
            if (t != tv_Default)
                e.SetViewerType(t);
        }
        ok = loadByEntry(sDisplayName, sLoadName, iLoadPage, iDisplayPage);
    } else {
        switch (LoaderForNewFile(fileType_, useVector_, UseAcrobat())) {
        case TKroLoader::RasterPDFEngine:
            ok = LoadRaster(sDisplayName, sLoadName, true, iLoadPage, iDisplayPage);
            break;
        case TKroLoader::CAD:
            ok = LoadCAD(sDisplayName, sLoadName, false, iLoadPage, iDisplayPage);
            break;
        case TKroLoader::Vector:
        case TKroLoader::AcrobatNew:
            ok = LoadVector(sDisplayName, sLoadName, iLoadPage, iDisplayPage);
            break;
        default:
            if (!suppressLoadMessages_)
                showMessageBox(QStringLiteral("Open Drawing"),
                    FileTypeUnusableMessage(QLatin1Char('.') + QFileInfo(sLoadName).suffix()), mtError, msgButtons({ mbOK }));
            return false;
        }
    }
    if (!ok)
        return false;
    TKroCustomViewer* v = SelectedViewer();
    // A drawing the dialog did not read again keeps the sizes its viewer shows; a fresh read set
    // them in its loader.
    if (v && openDialog_ && !openDialog_->Reloaded()) {
        e.SetDpiX(v->DpiX());
        e.SetDpiY(v->DpiY());
        e.SetSizeX(v->SizeX());
        e.SetSizeY(v->SizeY());
    }
    // A drawing opened for the first time brings its frozen layers from the file into the list.
    // Later loads go the other way and apply the stored string to the viewer.
    if (e.ViewerType() == tv_CAD) {
        if (firstTime_)
            e.DrawingListOS().SetLayersFrozen(DXFViewer->CreateFrozenLayerString());
        else
            DXFViewer->FreezeLayers(e.DrawingListOS().LayersFrozen());
    }
    // The raster loaders hand the viewer the page unturned: a stored rotation turns it anew. The
    // CAD viewer turns its view only.
    if (v == LEADViewer && e.Rotation() != 0)
        rotateLoadedDrawing(e.Rotation());
    else if (v)
        v->SetRotation(e.Rotation());
    OSMachine().RubberBandOff();
    if (v)
        v->ChangeBuffer();
    if (FitOnLoad(e.GetZoom(), e.CreationVersion, e.ViewerVersion())) {
        // While restoring_ is set, StoreDrawingView records -1, meaning the whole drawing, and not
        // the scale of the moment.
        FlagScope fitting(restoring_);
        if (v)
            v->RestoreToFullSize();
        e.SetViewerVersion(4);
    } else {
        RestoreDrawingView();
    }
    // Ties the picture to its entry. The cache methods compare this index, and a negative one, as
    // for a drawing not yet accepted, keeps the picture out of the cache.
    if (v)
        v->DrawingIndex = e.DrawingIndex();
    // Last, because layouts, hatches and layers are read from the viewer as it now stands.
    afterDrawingShown();
    return true;
}

// Picks the loader from the entry's stored viewer type together with the file kind, so a drawing
// opens again in the way it was first opened.
bool TfrmAdvOSTakeoffMulti::loadByEntry(const QString& DisplayName, const QString& LoadName, int& Page, int DisplayPage)
{
    TKroAdvDrawListOS& e = engineOS();
    switch (LoaderForEntry(e.ViewerType(), fileType_)) {
    case TKroLoader::Raster:
        return LoadRaster(DisplayName, LoadName, false, Page, DisplayPage);
    case TKroLoader::RasterPDFEngine:
        return LoadRaster(DisplayName, LoadName, true, Page, DisplayPage);
    case TKroLoader::CADReload:
        return LoadCAD(DisplayName, LoadName, true, Page, DisplayPage);
    case TKroLoader::Vector:
        return LoadVector(DisplayName, LoadName, Page, DisplayPage);
    case TKroLoader::VectorPDF:
        return LoadVectorPDF(DisplayName, LoadName, Page, DisplayPage);
    case TKroLoader::Acrobat: {
        // No Acrobat here: the drawing opens as a vector PDF, without a question when Acrobat use is
        // off, and keeps that type.
        bool vector = true;
        if (UseAcrobat())
            vector = showMessageBox(QStringLiteral("Open Drawing"), AcrobatQuestionText(LoadName), mtConfirmation,
                         msgButtons({ mbYes, mbNo }))
                == mrYes;
        (void)vector;
        // The window and the dialog both change to vector, so drawings loaded later do not take
        // the Acrobat way.
        useVector_ = true;
        useAcrobat_ = false;
        if (openDialog_)
            openDialog_->SetEnableAcrobat(false);
        if (!LoadVectorPDF(DisplayName, LoadName, Page, DisplayPage))
            return false;
        e.SetViewerType(tv_Vector);
        LEADViewer->RestoreToFullSize();
        return true;
    }
    default:
        showMessageBox(QStringLiteral("Open Drawing"), UnexpectedViewerTypeMessage(LoadName), mtError, msgButtons({ mbOK }));
        return false;
    }
}

// Passes the window's picture to the raster and PDF viewer and resets what belonged to the
// previous drawing. Callers must have filled viewerImage_ first.
void TfrmAdvOSTakeoffMulti::giveImageToViewer(TKroViewerType Type, const QString& FileName, int Page)
{
    // A copied image shares the pixels; its screen bitmap is made afresh.
    viewerImage_->UpdateDrawingBitmap();
    // The viewer gets a plain pointer. The window goes on owning the picture and reuses the same
    // object for each load.
    LEADViewer->SetLEADImage(viewerImage_.get());
    LEADViewer->Resized = false;
    LEADViewer->SetViewerType(Type);
    // The page arrives unturned. LoadDwg applies the stored rotation later.
    LEADViewer->SetRotation(0);
    LEADViewer->SetDrawingLoaded(true);
    LEADViewer->SetFullFileName(FileName);
    leadPage_ = Page;
    // The zoom limit depends on the bitmap, so it is worked out for each picture.
    viewerImage_->SetMaxZoom(MaxZoomForBitmap(viewerImage_->BitmapWidth(), viewerImage_->BitmapHeight()));
}

// Records the drawing's extent in the engine: 0 to the pixel size for raster and PDF, the drawing
// rectangle for CAD.
void TfrmAdvOSTakeoffMulti::setGrid(double X0, double Y0, double X1, double Y1)
{
    engineOS().GridStart = TKroRealPoint { X0, Y0 };
    engineOS().GridEnd = TKroRealPoint { X1, Y1 };
}

// Reads a page into the dialog's image and resizes it where the rules ask for it. The caller must
// have checked that the dialog exists.
void TfrmAdvOSTakeoffMulti::prepareRasterImage(const QString& FileName, int Page, bool PDFEngine)
{
    TKroAdvDrawListOS& e = engineOS();
    openDialog_->SetUsePDFEngine(PDFEngine);
    openDialog_->LoadLead(FileName, Page);
    const bool pdf = FileKindFromExtension(FileName) == zxft_PDF;
    // The entry is asked whether this is its first opening only if there is a current entry.
    // Otherwise the page counts as opened for the first time.
    const TKroRasterResize r = RasterResizeFor(firstTime_, e.DrawingListOS().DrawingCount() > 0 && e.DrawingIndex() >= 0
            ? e.DrawingListOS().FirstOpen()
            : true,
        e.Acrobat_Multiplier(), pdf, e.DpiX(), openDialog_->LEADImage1->InfoXRes());
    double m = r.Multiplier;
    if (r.How == TKroRasterResize::Keep)
        return;
    openDialog_->ResizeTIF(m, false);
    // The multiplier is stored after the resize. It is kept with the entry so that the next load
    // can give the page the same size.
    if (r.How == TKroRasterResize::Auto)
        e.SetAcrobat_Multiplier(m);
}

// Loads a raster page, or a PDF page drawn as raster, by way of the dialog's image. Page receives
// the loaded page only on success. The entry's sizes are taken from the viewer, so they are set
// after the picture has been handed over.
bool TfrmAdvOSTakeoffMulti::LoadRaster(const QString& DisplayName, const QString& LoadName, bool PDFEngine, int& Page,
    int DisplayPage)
{
    if (!openDialog_)
        return false;
    TKroAdvDrawListOS& e = engineOS();
    int page = LoaderStartPage(Page);
    prepareRasterImage(LoadName, page, PDFEngine);
    // A Page of -1 means that no page was chosen. If the file has more than one, the user is asked
    // and the chosen page is read.
    if (Page == -1 && openDialog_->LoadedFileLEAD() == LoadName && openDialog_->LEADImage1->InfoTotalPages() > 1) {
        TdlgAdvSelPageL dlg(this);
        dlg.FileName = LoadName;
        dlg.SetHelpFile(HelpFile());
        dlg.SetNumPages(openDialog_->LEADImage1->InfoTotalPages());
        const int answer = RunSelectPageDialog ? RunSelectPageDialog(dlg) : dlg.exec();
        if (answer == mrOk)
            openDialog_->LEADImage1->GetFileInfo(LoadName, dlg.PageNo());
        page = dlg.PageNo();
        prepareRasterImage(LoadName, page, PDFEngine);
    }
    // A page that did not load is a failure, whatever was shown before.
    if (openDialog_->LoadedFileLEAD() != LoadName || openDialog_->LoadedPageLEAD() != page)
        return false;
    Page = page;
    // The PDF engine type applies to PDF files only. Another file read through the same engine is
    // still plain raster.
    const TKroViewerType t = FileKindFromExtension(LoadName) == zxft_PDF && PDFEngine ? tv_RasterPDF_L : tv_Raster;
    e.SetViewerType(t);
    // Copied, so the dialog can go on to load other pages into its own image while this one stays
    // on screen.
    viewerImage_->Assign(*openDialog_->LEADImage1);
    giveImageToViewer(t, LoadName, page);
    SetSelectedViewer(LEADViewer);
    e.SetSizeX(LEADViewer->SizeX());
    e.SetSizeY(LEADViewer->SizeY());
    e.SetDpiX(LEADViewer->DpiX());
    e.SetDpiY(LEADViewer->DpiY());
    if (e.DrawingIndex() >= 0)
        e.DrawingListOS().SetFirstOpen(false);
    setGrid(0, 0, e.SizeX(), e.SizeY());
    ShowDrawingStatus(DisplayName, DisplayPage, t);
    return true;
}

// Loads a PDF page as vector by way of the dialog and hands a copy to the viewer. Any failure, an
// exception included, returns false and leaves the viewer and Page untouched.
bool TfrmAdvOSTakeoffMulti::LoadVector(const QString& DisplayName, const QString& LoadName, int& Page, int DisplayPage)
{
    if (!openDialog_)
        return false;
    TKroAdvDrawListOS& e = engineOS();
    openDialog_->SetEnableVector(true);
    // The first time, the dialog chooses the resolution, asked for by -1. Later the stored one is
    // used, so a page first read at 200 is read at 200 again and points already taken off stay in
    // place.
    const bool first = firstTime_ || (e.DrawingIndex() >= 0 && e.DrawingListOS().FirstOpen());
    int dpi = -1;
    if (first)
        openDialog_->SetAcrobatMultiplier(-1);
    else
        dpi = e.DpiX();
    const int page = Page < 1 ? 1 : Page;
    // The viewer snaps to and selects the page's entities: the page must be parsed, also when a
    // preview in the dialog read it without parsing.
    openDialog_->SetDoNotParse(false);
    try {
        if (openDialog_->LoadVector(LoadName, page, dpi) == -1)
            return false;
        // The dialog may have had the page at hand from a preview, in which case it still has to
        // be parsed.
        if (!openDialog_->LEADImage1->PageParsed())
            openDialog_->LEADImage1->SetPage(page);
    } catch (const std::exception&) {
        return false;
    }
    Page = page;
    viewerImage_->Assign(*openDialog_->LEADImage1);
    // While many files are being opened, the drawing is only a preview without an entry.
    // RecordLoadedDrawingInfo writes these values once it is accepted.
    if (!multiOpen_) {
        e.SetAcrobat_Multiplier(openDialog_->AcrobatMultiplier());
        e.SetSizeX(viewerImage_->BitmapWidth());
        e.SetSizeY(viewerImage_->BitmapHeight());
        e.SetDpiX(openDialog_->DPI());
        e.SetDpiY(openDialog_->DPI());
        e.SetViewerType(tv_Vector);
        if (e.DrawingIndex() >= 0)
            e.DrawingListOS().SetFirstOpen(false);
    }
    // The timer stays off while picture, grid and viewer are changed, so no resize runs on a
    // half-changed state.
    LEADViewer->SetEnableResizeTimer(false);
    LEADViewer->SetSnapMatrixValid(false);
    giveImageToViewer(tv_Vector, LoadName, page);
    setGrid(0, 0, e.SizeX(), e.SizeY());
    SetSelectedViewer(LEADViewer);
    ShowDrawingStatus(DisplayName, DisplayPage, tv_Vector);
    LEADViewer->SetEnableResizeTimer(true);
    return true;
}

bool TfrmAdvOSTakeoffMulti::LoadVectorPDF(const QString& DisplayName, const QString& LoadName, int& Page,
    int DisplayPage)
{
    const bool ok = LoadVector(DisplayName, LoadName, Page, DisplayPage);
    // -1 stands for no stored zoom, so RestoreDrawingView shows the whole page. It is set whether
    // or not the load succeeded.
    engineOS().SetZoom(-1);
    return ok;
}

// Loads a CAD drawing through the dialog and shares its document with the CAD viewer. It then
// selects the layout for the page, stores the reference search paths and records the extent.
bool TfrmAdvOSTakeoffMulti::LoadCAD(const QString& DisplayName, const QString& LoadName, bool AReload, int& Page,
    int DisplayPage)
{
    if (!openDialog_)
        return false;
    TKroAdvDrawListOS& e = engineOS();
    e.SetViewerType(tv_CAD);
    SetSelectedViewer(DXFViewer);
    // StoreDrawingView returns at once while this is set, so the size changes during loading do
    // not overwrite the stored view.
    FlagScope ignore(ignoreSizeChange_);
    try {
        // Only a stored entry that is opened again has search paths to pass on. A new drawing
        // starts with none.
        openDialog_->SetXRefSearchPath(AReload && e.DrawingIndex() >= 0
                ? e.DrawingListOS().getXRefSearchPaths(e.DrawingIndex())
                : QString());
        if (!openDialog_->LoadCAD(LoadName, Page, AReload)) {
            // DWG, DWF and unreadable files: the CAD layer's message, the entry left as stored.
            if (!suppressLoadMessages_ && openDialog_->lblLoadError
                && !openDialog_->lblLoadError->text().isEmpty())
                showMessageBox(QStringLiteral("Open Drawing"), openDialog_->lblLoadError->text(), mtError, msgButtons({ mbOK }));
            return false;
        }
        // Skipped when the viewer already shows this file and page, so the document is not set a
        // second time.
        if (!(DXFViewer->FullFileName() == LoadName && DXFViewer->PageNo() == Page && DXFViewer->DrawingLoaded()))
            DXFViewer->SetFileNamePaged(LoadName, Page, openDialog_->CADGraphic());
    } catch (const std::exception&) {
        return false;
    }
    DXFViewer->SetRotation(0);
    DXFViewer->Resized = false;
    // Must come before SelectLayout, which chooses from the combo's items.
    fillLayouts();
    SelectLayout(Page);
    DXFViewer->SetFullFileName(LoadName);
    if (e.DrawingIndex() >= 0)
        e.DrawingListOS().SetFirstOpen(false);
    ShowDrawingStatus(DisplayName, DisplayPage, tv_CAD);
    // The paths that were used are kept as one comma-separated string, "a,b" for two folders, and
    // go back to the dialog on the next load.
    if (e.DrawingIndex() >= 0)
        e.DrawingListOS().setXRefSearchPaths(e.DrawingIndex(), openDialog_->XRefSearchPath().join(QLatin1Char(',')));
    const TFRect r = DXFViewer->DrawingRectangle();
    setGrid(r.Left, r.Top, r.Right, r.Bottom);
    return true;
}

// Runs the open dialog. Returns 0 for a cancel or an error, 1 for a single drawing, 2 when all
// files of a folder were opened and 3 for all pages of a file. sFileName and iPage are set only
// for 1.
int TfrmAdvOSTakeoffMulti::BrowseDrawingFile(QString& sFileName, int& iPage, bool SingleDrawing, bool DrawingManager)
{
    if (!openDialog_)
        return 0;
    RestoreSettingsOnce();
    cacheShownDrawing();
    TdlgShellOpenAdv& d = *openDialog_;
    // Previews need no parsed entities. LoadVector switches parsing on again before it loads a
    // page for the takeoff.
    d.SetDoNotParse(true);
    d.SetSingleFileMode(SingleDrawing);
    const QString folder = QFileInfo(sFileName).absolutePath();
    // Starts in the given file's folder if that still exists, then in the folder used last, and
    // finally in the default one.
    d.SetInitialPath(!sFileName.isEmpty() && QDir(folder).exists() ? folder
            : !DrawingFilePath().isEmpty()                       ? DrawingFilePath()
                                                                 : DefaultDrawingFilePath());
    d.SetEnableVector(useVector_);
    d.SetPreviewEnabled(true);
    int answer = 0;
    QString chosen;
    int chosenPage = 0;
    try {
        // The hook, when set, takes the dialog's place and supplies the answer, file and page.
        if (RunOpenDialog) {
            answer = RunOpenDialog(d, chosen, chosenPage);
        } else {
            answer = d.exec();
            chosen = d.FileName();
            chosenPage = d.Page();
        }
    } catch (const std::exception&) {
        showMessageBox(QStringLiteral("Load Drawing"),
            QStringLiteral("A file open error occurred in the BrowseDrawingFile method of Zorvex:")
                + QStringLiteral("\n\nFile: ") + sFileName,
            mtError, msgButtons({ mbOK }));
        d.setWindowTitle(QStringLiteral("Open Drawing File"));
        return 0;
    }
    // The user can change the vector choice in the dialog. It is taken over even after a cancel,
    // with Acrobat as its opposite.
    useVector_ = d.EnableVector();
    useAcrobat_ = !useVector_;
    // locateDrawing puts its own caption on this shared dialog, so the usual one is restored.
    d.setWindowTitle(QStringLiteral("Open Drawing File"));
    if (answer != QDialog::Accepted)
        return 0;
    SetDrawingFilePath(QFileInfo(chosen).absolutePath());
    if (!d.CustomButtonPath().isEmpty())
        SetDefaultDrawingFilePath(d.CustomButtonPath());
    if (d.LoadAllFiles()) {
        OpenFiles(QFileInfo(chosen).absolutePath(), QLatin1Char('.') + QFileInfo(chosen).suffix(), DrawingManager);
        return 2;
    }
    if (d.LoadAllPages()) {
        OpenPages(chosen, d.PageCount(), DrawingManager);
        return 3;
    }
    sFileName = chosen;
    iPage = chosenPage;
    return 1;
}

// Checks whether a series of drawings are all of one kind. Start with OldType at -1: the first
// call stores its kind there and returns true, and later calls compare with it.
bool TfrmAdvOSTakeoffMulti::IsSameDrawingType(int& OldType) const
{
    // The high bit is left out of the comparison, so 0x82 and 0x02 would both give 0x02 and count
    // as the same kind.
    const int kind = FileKindFromExtension(DrawListN().FullDrawingFileName()) & 0x7F;
    if (OldType == -1) {
        OldType = kind;
        return true;
    }
    return OldType == kind;
}

void TfrmAdvOSTakeoffMulti::PurgeCache()
{
    DrawingCache->Clear();
}

// Sets the engine's viewer type from the file kind. Acrobat counts only when the dialog exists and
// has it both available and switched on.
void TfrmAdvOSTakeoffMulti::SetViewerTypeForFileKind(TzxFileType Kind)
{
    const bool acrobat = openDialog_ && openDialog_->AcrobatEnabled() && openDialog_->EnableAcrobat();
    const TKroViewerType t = ViewerTypeForFileKind(Kind, acrobat);
    engineOS().SetViewerType(t);
    // A CAD type is not for this viewer, so its type is left alone.
    if (t != tv_CAD)
        LEADViewer->SetViewerType(t);
}

// Completes a drawing whose picture is already in the viewer: grid, index, loaded flag and stored
// view.
void TfrmAdvOSTakeoffMulti::cacheFinishLoad(int DrawingIndex)
{
    TKroAdvDrawListOS& e = engineOS();
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    if (v == DXFViewer) {
        const TFRect r = DXFViewer->DrawingRectangle();
        setGrid(r.Left, r.Top, r.Right, r.Bottom);
    } else {
        setGrid(0, 0, e.SizeX(), e.SizeY());
    }
    v->DrawingIndex = DrawingIndex;
    v->SetDrawingLoaded(true);
    // Read before the fit below, which can replace the stored zoom with the one for the whole
    // drawing.
    const double zoom = e.GetZoom();
    const QPoint origin = e.GetZoomOrigin();
    if (v == DXFViewer) {
        DXFViewer->Resized = false;
    } else {
        // The raster viewer's rectangles still hold the drawing shown before, its part and its
        // zoom: the stored view is taken from this drawing's whole view, as a fresh load takes it.
        FlagScope fitting(restoring_);
        v->RestoreToFullSize();
    }
    showStoredView(zoom, origin);
}

// Shows a stored zoom and position and falls back to the whole drawing when the zoom is unusable,
// zooming fails or the drawing would end up out of sight. The user is thus not left with an empty
// window.
void TfrmAdvOSTakeoffMulti::showStoredView(double Zoom, QPoint Origin)
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    const auto fit = [this, v] {
        // Marks the fit as a restore, so it is stored as -1 and not as a fixed scale.
        FlagScope fitting(restoring_);
        v->RestoreToFullSize();
    };
    if (!StoredZoomShowable(Zoom)) {
        fit();
        return;
    }
    try {
        // The CAD viewer keeps its view as the drawing's centre on screen and zooms about that;
        // the raster/PDF viewer zooms about a screen point.
        if (v == DXFViewer)
            DXFViewer->ZoomAt(Origin.x(), Origin.y(), Zoom);
        else
            v->ZoomAtScreen(Origin.x(), Origin.y(), Zoom);
    } catch (const Exception&) {
        fit();
        return;
    }
    const TFRect r = v->DrawingRectangle();
    const QRect onScreen(v->PointDrawingToScreen(TKroRealPoint { r.Left, r.Top }),
        v->PointDrawingToScreen(TKroRealPoint { r.Right, r.Bottom }));
    // In CAD the top edge may map below the bottom one or the other way round. normalized puts the
    // corners in order, so top 500 and bottom 100 still give a proper rectangle to test against
    // the window.
    if (!ViewShowsDrawing(onScreen.normalized(), QSize(v->ImageWidth(), v->ImageHeight())))
        fit();
}

// Waits for nothing, whatever the name says: it shows the Drawing menu exactly when the raster and
// PDF viewer is visible.
void TfrmAdvOSTakeoffMulti::WaitForDrawing()
{
    mnuDrawing->menuAction()->setVisible(LEADViewer->isVisible());
}

// Returns to the entry's stored view. The whole drawing is shown first, as the starting point for
// the zoom, and remains if the stored zoom is -1.
void TfrmAdvOSTakeoffMulti::RestoreDrawingView()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    // Taken before the fit, whose view change the engine records as a whole view.
    const TKroAdvDrawListOS& e = engineOS();
    const double zoom = e.GetZoom();
    const QPoint origin = e.GetZoomOrigin();
    {
        // The scope ends before showStoredView, so a stored zoom is recorded as a real scale
        // again.
        FlagScope fitting(restoring_);
        v->RestoreToFullSize();
    }
    if (zoom != -1)
        showStoredView(zoom, origin);
}

void TfrmAdvOSTakeoffMulti::ApplyDrawingSettings()
{
    TKroAdvDrawListOS& e = engineOS();
    // Only a PDF entry without a type of its own is changed here. A viewer version of 1 rules out
    // Acrobat even when its use is on.
    if (FileKindFromExtension(e.FullDrawingFileName()) == zxft_PDF && e.ViewerType() == tv_Default)
        e.SetViewerType(e.ViewerVersion() != 1 && UseAcrobat() ? tv_Acrobat : tv_Raster);
    if (SelectedViewer() == LEADViewer && e.ViewerType() != tv_CAD)
        LEADViewer->SetViewerType(e.ViewerType());
}

// Shows the whole drawing. While the window is hidden its size is not final, so the wish is only
// noted in restoreAfterShow_.
void TfrmAdvOSTakeoffMulti::doRestoretoFullSize()
{
    if (!isVisible()) {
        restoreAfterShow_ = true;
        return;
    }
    restoreAfterShow_ = false;
    FlagScope fitting(restoring_);
    if (SelectedViewer())
        SelectedViewer()->RestoreToFullSize();
}

// Writes the viewer's view to the engine. During a restore the zoom is stored as -1, so the
// drawing is fitted again next time, whatever the window's size is then.
void TfrmAdvOSTakeoffMulti::StoreDrawingView()
{
    TKroCustomViewer* v = SelectedViewer();
    if (ignoreSizeChange_ || !v)
        return;
    TKroAdvDrawListOS& e = engineOS();
    e.SetZoom(restoring_ ? -1 : v->Scale());
    // For example, a scale of 50 gives a DrawScale of 2. The test prevents a division by zero.
    if (v->Scale() != 0)
        e.DrawScale = 100 / v->Scale();
    e.SetOrgX(v->OriginX());
    e.SetOrgY(v->OriginY());
    e.SetZoomOrigin(v->ZoomOrigin());
}

// Follows each change of view: band, stored view, status, selection radius and annotation zoom. It
// does nothing while a load has set ignoreViewChanges_, so steps in between are not stored.
void TfrmAdvOSTakeoffMulti::viewChanged()
{
    if (destroying_ || ignoreViewChanges_)
        return;
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    // The band follows the view to where its points now show.
    KroRubberband().Refresh();
    StoreDrawingView();
    OSMachine().UpdateViewStatus();
    TKroAdvDrawListN& e = engineOS();
    // Eight screen pixels measured in drawing units. Taking the difference of two points cancels
    // the scroll position: where a pixel covers half a unit, the radius is 4.
    e.SelectRadius = v->PointScreenToDrawing(QPoint(8, 0)).X - v->PointScreenToDrawing(QPoint(0, 0)).X;
    annotationZoom_ = AnnotationZoom(v->DpiX(), ScreenInfo::current().pixelsPerInch, v->Scale(), v == DXFViewer);
    followRestingMouse();
}

// ---------------------------------------------------------------------------------------------
// Loading: rotation, layouts, layers

void TfrmAdvOSTakeoffMulti::rotateLoadedDrawing(int Angle)
{
    TKroCustomViewer* v = SelectedViewer();
    // An angle of 0 needs no work, and the picture stays as it was loaded.
    if (!v || Angle == 0)
        return;
    {
        // Turning also changes the view. With restoring_ set that is recorded as a whole view, and
        // the window follows the new rotation only after the scope has ended.
        FlagScope fitting(restoring_);
        v->doRotate(Angle, 0xFFFFFF);
    }
    followViewerRotation(*v);
}

// Fills only the combo, from the loaded document, so that LoadCAD can select a layout. When the
// drawing is shown, FillLayouts fills combo and submenu again from the viewer.
void TfrmAdvOSTakeoffMulti::fillLayouts()
{
    const QSignalBlocker block(cmbLayouts);
    cmbLayouts->clear();
    const std::shared_ptr<cad::CadDocument> graphic = DXFViewer->CADGraphic();
    if (!graphic)
        return;
    // An item's data is the layout number in the document and can differ from its position: if the
    // sheets were 1 and 2, position 0 would carry 1. SelectLayout therefore goes by the data.
    const TKroCadDocumentPreviewModel model(graphic);
    for (const int layout : SheetLayouts(model))
        cmbLayouts->addItem(model.LayoutName(layout), layout);
    cmbLayouts->setVisible(fileType_ != zxft_CAD2);
}

// Applies the current entry's display flags to the viewer and the marks. It does so only when the
// viewer shows exactly that entry's file and page, so one drawing's flags never reach another.
void TfrmAdvOSTakeoffMulti::applyCADDisplaySettings()
{
    const TKroAdvDrawListOS& e = engineOS();
    if (SelectedViewer() != DXFViewer || e.DrawingIndex() < 0 || !DXFViewer->DrawingLoaded()
        || DXFViewer->FullFileName() != e.FullDrawingFileName() || DXFViewer->PageNo() != e.FullDrawingPage())
        return;
    const TKroDrawingListOS& list = e.DrawingListOS();
    const bool colors = list.ShowColors();
    const bool thick = list.ShowThickLines();
    const bool white = list.WhiteBackground();
    DXFViewer->SetDisplayColor(colors);
    DXFViewer->SetDisplayWeighted(thick);
    DXFViewer->SetDisplayWhiteBackground(white);
    // Repeated here so that the marks take effect even if these actions have not been made
    // checkable before.
    for (QAction* a : { actCADColor, actCADMono, ACTCADThickLines, actCADThinLines, actCADBonW, actCADWonB })
        a->setCheckable(true);
    actCADColor->setChecked(colors);
    actCADMono->setChecked(!colors);
    ACTCADThickLines->setChecked(thick);
    actCADThinLines->setChecked(!thick);
    actCADBonW->setChecked(white);
    actCADWonB->setChecked(!white);
    // The layout follows the page the dialog loaded last.
    if (openDialog_)
        SelectLayout(openDialog_->LoadedPageCAD());
}

// ---------------------------------------------------------------------------------------------
// Replacing a drawing's file and opening many

int TfrmAdvOSTakeoffMulti::DoReplaceDrawing()
{
    if (openDialog_)
        openDialog_->setWindowTitle(QStringLiteral("Open Drawing File"));
    // File and page are read before browsing, because the comparison below needs the old values.
    TKroAdvDrawListOS& e = engineOS();
    const QString old = e.FullDrawingFileName();
    const int oldPage = e.FullDrawingPage();
    QString chosen = old;
    int chosenPage = oldPage;
    // Anything but a single chosen file ends here with 0 and leaves the stored path as it was.
    if (BrowseDrawingFile(chosen, chosenPage, true, false) != 1)
        return 0;
    // Same choice as in locateDrawing: another name or page is stored at once, while a mere change
    // of folder asks how far it applies.
    if (!samePart(chosen, old) || chosenPage != oldPage) {
        drawingFileUpdateType_ = 0;
        e.UpdateDrawingPaths(chosen, chosenPage, 0);
    } else {
        TdlgAdvUpdateDrawing dlg(this);
        dlg.SetINIFile(INIFile());
        dlg.SetAllDrawings(e.DrawingListOS().PathCount() == 1);
        const int answer = RunUpdateDrawingDialog ? RunUpdateDrawingDialog(dlg) : dlg.exec();
        if (answer == 1) {
            drawingFileUpdateType_ = dlg.updateType();
            e.UpdateDrawingPaths(chosen, chosenPage, drawingFileUpdateType_);
            e.UsingBlank_or_NameChanged = true;
        }
    }
    // Tells that a file was chosen, even if the question about the update was declined.
    return 1;
}

// Returns the entry's index for a file and page, or -1. The folder is looked up first, so the same
// name in another folder is a different drawing.
int TfrmAdvOSTakeoffMulti::IsAlreadyOpened(const QString& AFileName, int APage) const
{
    const TKroDrawingListOS& list = DrawListN().DrawingListOS();
    const int path = list.FindPath(extractFilePath(AFileName), -1);
    if (path < 0)
        return -1;
    return list.IndexOf(extractFileName(AFileName), APage, path);
}

// Adds an entry without reading the file. Zoom -1 and the first-open mark make the first real load
// choose resolution and view. The caller must have set fileType_, from which the viewer type is
// taken.
void TfrmAdvOSTakeoffMulti::addDrawingUnloaded(const QString& FileName, int Page, bool UnknownResolution)
{
    TKroAdvDrawListOS& e = engineOS();
    TKroDrawingListOS& list = e.DrawingListOS();
    list.AddDrawing(FileName, Page, 4, 4);
    list.SetZoom(-1);
    if (UnknownResolution) {
        // -1 marks the resolution as not yet known.
        list.SetDpiX(-1);
        list.SetDpiY(-1);
    }
    SetViewerTypeForFileKind(fileType_);
    list.SetFirstOpen(true);
}

// Adds all files with the given extension in a folder. Without a preview they become entries at
// once, unread; with one, the busy dialog runs openFilesExecute, which loads each and asks the
// user.
void TfrmAdvOSTakeoffMulti::OpenFiles(const QString& StartDir, const QString& FileExt, bool DrawingManager)
{
    multiLoadStartDir_ = StartDir;
    multiLoadFileExt_ = FileExt;
    const QDir dir(StartDir);
    const QFileInfoList files = dir.entryInfoList(
        { QLatin1Char('*') + FileExt }, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return;
    fileType_ = FileKindFromExtension(files.front().fileName());
    if (DrawingManager || !OSSettings().MultiPreview) {
        // The folder must be known before the entries are looked up and added.
        engineOS().DrawingListOS().AddPath(extractFilePath(files.front().absoluteFilePath()));
        for (const QFileInfo& f : files) {
            if (IsAlreadyOpened(f.absoluteFilePath(), 1) < 0)
                addDrawingUnloaded(f.absoluteFilePath(), 1, false);
        }
        return;
    }
    // Stays set until Execute returns, so the loaders treat each drawing as not yet accepted.
    FlagScope multi(multiOpen_);
    TAdvBusyDialog& busy = *BusyDialog1;
    busy.OnExecute = [this](TSender) { openFilesExecute(); };
    busy.Tag = DrawingManager ? 1 : 0;
    busy.Caption = OpenFilesCaption(FileExt);
    // Two steps for each file, one for loading and one for finishing: 5 files give 10, and
    // openFilesExecute gets the count back as 10 / 2.
    busy.SetProgressMax(2 * int(files.size()));
    busy.SetCancelVisible(true);
    busy.SetProgressVisible(true);
    busy.SetProgress(0);
    busy.UseTimer = true;
    busy.Execute();
}

// Decides whether a loaded drawing becomes an entry. Without a preview the load result is the
// answer. With one, the whole drawing is shown and the user must confirm with OK.
bool TfrmAdvOSTakeoffMulti::acceptLoadedDrawing(bool Loaded)
{
    if (!Loaded || !OSSettings().MultiPreview || BusyDialog1->Tag != 0)
        return Loaded;
    doRestoretoFullSize();
    return StartFunction(QStringLiteral("(Open Drawing)"), taNone) == mrOk;
}

// Body of the busy dialog for a folder. For each file it loads, asks, adds the entry and releases
// the buffers, and it can be cancelled between steps.
void TfrmAdvOSTakeoffMulti::openFilesExecute()
{
    TAdvBusyDialog& busy = *BusyDialog1;
    // Closes the busy dialog on every way out, the cancel returns included.
    struct Close {
        TAdvBusyDialog& busy;
        ~Close() { busy.CloseDialog(); }
    } close { busy };
    TKroAdvDrawListOS& e = engineOS();
    const QFileInfoList files = QDir(multiLoadStartDir_)
                                    .entryInfoList({ QLatin1Char('*') + multiLoadFileExt_ },
                                        QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return;
    e.DrawingListOS().AddPath(extractFilePath(files.front().absoluteFilePath()));
    const int count = busy.GetProgressMax() / 2;
    int n = 0;
    for (const QFileInfo& f : files) {
        ++n;
        const QString file = f.absoluteFilePath();
        busy.FocusOnDialog();
        // Lets the window handle its events, a click on Cancel among them, before the next file is
        // read.
        QCoreApplication::processEvents();
        busy.SetStatusMessage(OpenFilesStatus(f.fileName(), n, count));
        // Files that already have an entry are passed over but still move the progress bar.
        if (IsAlreadyOpened(file, 1) < 0) {
            if (openDialog_)
                openDialog_->SetAcrobatMultiplier(-1);
            const bool accepted = acceptLoadedDrawing(LoadDrawingFile(file, 1, true));
            busy.SetProgress(busy.GetProgress() + 1);
            // A cancel during the load or the question drops this file before it is added.
            if (busy.GetCancelled())
                return;
            // Looked up again because an entry may have been made while the user was answering.
            // This prevents a second one.
            if (accepted && IsAlreadyOpened(file, 1) < 0) {
                e.DrawingListOS().AddDrawing(file, 1, 4, 4);
                // The entry must exist before its data is recorded, as RecordLoadedDrawingInfo
                // writes to the current entry and returns if there is none.
                e.setFileInfo(file, 1, true);
                RecordLoadedDrawingInfo(OSSettings().MultiPreview);
                if (SelectedViewer())
                    SelectedViewer()->DrawingIndex = e.DrawingIndex();
            }
            if (openDialog_)
                openDialog_->ReleaseBuffers(fileType_);
        }
        // Sets an absolute value, so skipped files count as well: after the third of 5 files the
        // bar stands at 6 of 10.
        busy.SetProgress(2 * n);
        if (busy.GetCancelled())
            return;
    }
}

// Does for the pages of one file what OpenFiles does for a folder. A count of 0 or less adds
// nothing.
void TfrmAdvOSTakeoffMulti::OpenPages(const QString& newFileName, int PageCount, bool DrawingManager)
{
    multiLoadFileName_ = newFileName;
    multiLoadPageCount_ = PageCount;
    fileType_ = FileKindFromExtension(newFileName);
    if (PageCount <= 0)
        return;
    if (DrawingManager || !OSSettings().MultiPreview) {
        for (int page = 1; page <= PageCount; ++page) {
            // Pages added unread are marked as having no known resolution.
            if (IsAlreadyOpened(newFileName, page) < 0)
                addDrawingUnloaded(newFileName, page, true);
        }
        return;
    }
    FlagScope multi(multiOpen_);
    TAdvBusyDialog& busy = *BusyDialog1;
    busy.OnExecute = [this](TSender) { openPagesExecute(); };
    busy.Tag = DrawingManager ? 1 : 0;
    busy.Caption = OpenPagesCaption(newFileName);
    busy.SetProgressMax(2 * PageCount);
    busy.SetCancelVisible(true);
    busy.SetProgressVisible(true);
    busy.SetProgress(0);
    busy.UseTimer = true;
    busy.Execute();
}

// Body of the busy dialog for the pages of one file. The tablet action is switched off for the
// whole run and put back at the end, even after a cancel.
void TfrmAdvOSTakeoffMulti::openPagesExecute()
{
    TAdvBusyDialog& busy = *BusyDialog1;
    TKroAdvDrawListOS& e = engineOS();
    const TTabletAction kept = e.TabletAction();
    struct Close {
        TAdvBusyDialog& busy;
        TKroAdvDrawListOS& e;
        TTabletAction kept;
        ~Close()
        {
            // The action is restored before the dialog closes, so whatever runs after the close
            // finds it in place.
            e.SetTabletAction(kept);
            busy.CloseDialog();
        }
    } close { busy, e, kept };
    e.SetTabletAction(taNone);
    for (int n = 1; n <= multiLoadPageCount_; ++n) {
        busy.SetStatusMessage(OpenPagesStatus(n, multiLoadPageCount_));
        if (busy.GetCancelled())
            return;
        if (IsAlreadyOpened(multiLoadFileName_, n) < 0) {
            if (openDialog_)
                openDialog_->SetAcrobatMultiplier(-1);
            const bool loaded = LoadDrawingFile(multiLoadFileName_, n, true);
            // Counted after loading and before the question. If answering it added an entry, the
            // count differs and the page is not added twice.
            const int countBefore = e.DrawingListOS().DrawingCount();
            busy.SetProgress(2 * n - 1);
            const bool accepted = acceptLoadedDrawing(loaded);
            if (accepted && e.DrawingListOS().DrawingCount() == countBefore
                && IsAlreadyOpened(multiLoadFileName_, n) < 0) {
                e.DrawingListOS().AddDrawing(multiLoadFileName_, n, 4, 4);
                e.setFileInfo(multiLoadFileName_, n, true);
                RecordLoadedDrawingInfo(OSSettings().MultiPreview);
                if (SelectedViewer())
                    SelectedViewer()->DrawingIndex = e.DrawingIndex();
            }
        }
        busy.SetProgress(2 * n);
    }
    // Released once at the end, since all pages come from the same file.
    if (openDialog_)
        openDialog_->ReleaseBuffers(fileType_);
}

// Writes the values of the picture just loaded to the entry just added. During the preview the
// loader left them out, so this has to follow AddDrawing while the dialog still holds that
// picture.
void TfrmAdvOSTakeoffMulti::RecordLoadedDrawingInfo(bool Previewed)
{
    if (!openDialog_)
        return;
    TKroAdvDrawListOS& e = engineOS();
    TKroDrawingListOS& list = e.DrawingListOS();
    if (e.DrawingIndex() < 0)
        return;
    list.SetAcrobat_Multiplier(openDialog_->AcrobatMultiplier());
    TKroVectorImage& image = *openDialog_->LEADImage1;
    list.SetDpiX(image.BitmapXRes());
    list.SetDpiY(image.BitmapYRes());
    list.SetSizeX(image.BitmapWidth());
    list.SetSizeY(image.BitmapHeight());
    // The user may have turned the drawing in the preview, and that angle is kept. Without a
    // preview it starts at 0.
    list.SetRotation(Previewed && SelectedViewer() ? SelectedViewer()->Rotation() : 0);
    list.SetZoom(-1);
    SetViewerTypeForFileKind(fileType_);
    // The resolution is now known, so the next load uses it and does not choose a new one.
    list.SetFirstOpen(false);
}

} // namespace zorvex
