#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/adv_label.h"
#include "foundation/busy_dialog.h"
#include "foundation/dlg_adv_shortcut_editor.h"
#include "foundation/kro_cursors.h"
#include "foundation/screen_info.h"
#include "platform/core/file_paths.h"
#include "takeoff_windows/blank_sheets.h"
#include "platform/cad/cad_document.h"
#include "platform/core/safe_file.h"
#include "platform/core/win_color.h"
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_writer.h"
#include "takeoff_windows/takeoff_multi_rules.h"
#include "takeoff_windows/takeoff_view_rules.h"
#include "foundation/kro_strings.h"
#include "platform/core/number_text.h"
#include "platform/imaging/raster_file.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/cad_preview_model.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_adv_layers.h"
#include "viewers/kro_layer_panel.h"
#include "viewers/open_file_types.h"
#include "viewers/kro_object_edit.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_model/adv_style_palette.h"
#include "takeoff_model/frm_adv_style_set.h"
#include "foundation/adv_color_lookup.h"
#include "viewers/vector_image.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSplitter>
#include <QWheelEvent>

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Cache adapter

TKroVectorImage* TKroVectorViewerCacheAdapter::LEADImage()
{
    return viewer_.VectorImage();
}

int TKroVectorViewerCacheAdapter::PDFDocument() const
{
    return viewer_.PDFDocument();
}

void TKroVectorViewerCacheAdapter::SetEnableResizeTimer(bool Value)
{
    viewer_.SetEnableResizeTimer(Value);
}

void TKroVectorViewerCacheAdapter::SetSnapMatrixValid(bool Value)
{
    viewer_.SetSnapMatrixValid(Value);
}

// ---------------------------------------------------------------------------------------------
// Creation

namespace {
// Holds a flag set for a scope.
struct FlagScope {
    bool& flag;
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
    bool was;
    explicit NoUpdates(QWidget* widget)
        : w(widget)
        , was(widget->updatesEnabled())
    {
        w->setUpdatesEnabled(false);
    }
    ~NoUpdates() { w->setUpdatesEnabled(was); }
};

bool samePart(const QString& A, const QString& B)
{
    return QFileInfo(A).fileName().compare(QFileInfo(B).fileName(), Qt::CaseInsensitive) == 0;
}
} // namespace

TfrmAdvOSTakeoffMulti::TfrmAdvOSTakeoffMulti(QWidget* parent)
    : TfrmAdvOSTakeoff_Base(parent,
          [](TKroAdvDrawListN& Engine, TKroDigCtrlHost& Host, TKroOSTakeoffHost& OSHost) {
              return std::make_unique<TKroMultiTakeoffMachine>(Engine, Host, OSHost, nullptr);
          })
{
    setObjectName(QStringLiteral("frmAdvOSTakeoffMulti"));
    MultiMachine().SetMultiHost(this);
    editObject_ = std::make_unique<TKroEditObject>();
    viewerImage_ = std::make_unique<TKroVectorImage>();
    buildMultiParts();
    buildObjectParts();
    OSMachine().SetMouseAction(osm_None);
    KroRubberband().SetEnabled(false);
    buildViewParts();
}

TfrmAdvOSTakeoffMulti::~TfrmAdvOSTakeoffMulti()
{
    destroying_ = true;
    // The CAD viewer holds the document of its cache entry; the entry goes first.
    if (DrawingCache && DXFViewer)
        DrawingCache->RemoveEntry(DXFViewer->FullFileName(), DXFViewer->PageNo());
    if (DrawingCache)
        DrawingCache->Clear();
    openDialog_ = nullptr;
    if (LEADViewer)
        LEADViewer->SetLEADImage(nullptr);
    MultiMachine().SetMultiHost(nullptr);
}

namespace {
// Reports a widget's width each time it is laid out on screen; a hidden widget keeps whatever
// width it was made with, which says nothing about the user's choice.
class LayerPanelWidthWatch : public QObject {
public:
    LayerPanelWidthWatch(QWidget* Watched, std::function<void(int)> Laid)
        : QObject(Watched)
        , laid_(std::move(Laid))
    {
        Watched->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize) {
            const auto* w = static_cast<QWidget*>(Watched);
            if (w->isVisible())
                laid_(w->width());
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(int)> laid_;
};
} // namespace

void TfrmAdvOSTakeoffMulti::buildMultiParts()
{
    LEADViewer = new TKroAdvVectorViewer();
    DXFViewer = new TKroAdvDXFViewer();
    LayerPanel = new TKroLayerPanel_II();
    splLayers = new QSplitter(Qt::Horizontal, pnlTakeoff);
    auto* viewers = new QWidget(splLayers);
    auto* viewerLayout = new QHBoxLayout(viewers);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->setSpacing(0);
    viewerLayout->addWidget(LEADViewer);
    viewerLayout->addWidget(DXFViewer);
    // The layer panel sits at the left edge, the viewers take the rest.
    splLayers->addWidget(LayerPanel);
    splLayers->addWidget(viewers);
    splLayers->setStretchFactor(0, 0);
    splLayers->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(pnlTakeoff);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splLayers);
    LayerPanel->resize(78, LayerPanel->height());
    new LayerPanelWidthWatch(LayerPanel, [this](int Width) { layerPanelWidth_ = Width; });

    for (TKroCustomViewer* v : { static_cast<TKroCustomViewer*>(LEADViewer), static_cast<TKroCustomViewer*>(DXFViewer) }) {
        v->SetTakeoffCursor(kroCursor(crKroCursor1));
        v->HelpFile = HelpFile();
        v->SetSubWindowCaption(QStringLiteral("Zorvex"));
        v->setMouseTracking(true);
        v->Initialize();
        bindViewer(v);
    }
    DXFViewer->ShowElevation = false;
    LEADViewer->SetLEADImage(viewerImage_.get());
    // The first resize after a load, with the window up, shows the stored view or the whole sheet.
    LEADViewer->OnResize = [this](TSender) {
        if (isVisible() && LEADViewer->DrawingLoaded())
            RestoreDrawingView();
    };
    LEADViewer->OnResetDrawing = [this](bool& Result, TSender) {
        int page = engineOS().FullDrawingPage();
        Result = openDialog_ && openDialog_->LoadVector(engineOS().FullDrawingFileName(), page, openDialog_->DPI()) == 1;
    };
    DXFViewer->hide();
    // A magnifier or pan window the user closed unchecks its View item once the close is done.
    const auto closed = [this] { QMetaObject::invokeMethod(this, [this] { subWindowClosed(); }, Qt::QueuedConnection); };
    connect(DXFViewer, &TKroAdvDXFViewer::subWindowClosedByUser, this, closed);
    if (LEADViewer->MagWindow())
        connect(LEADViewer->MagWindow(), &TKroAdvMagPan_Base::UserClosed, this, closed);
    if (LEADViewer->PanWindow())
        connect(LEADViewer->PanWindow(), &TKroAdvMagPan_Base::UserClosed, this, closed);

    cacheAdapter_ = std::make_unique<TKroVectorViewerCacheAdapter>(*LEADViewer);
    DrawingCache = new TKroDrawingCache(this);
    DrawingCache->MaxCacheCount = 2;
    DrawingCache->SetCADViewer(DXFViewer);
    DrawingCache->SetVectorViewer(cacheAdapter_.get());
    DrawingCache->OnChangeViewer = [this](QObject*, TKroViewerType Type) {
        if (Type == tv_CAD) {
            SetSelectedViewer(DXFViewer);
        } else {
            SetSelectedViewer(LEADViewer);
            LEADViewer->SetViewerType(Type);
            giveImageToViewer(Type, LEADViewer->FullFileName(), leadPage_);
        }
    };
    DrawingCache->OnHandleCADToolbar = [this](QObject*, TKroViewerType) {
        atbCAD->setVisible(true);
        atbVector->setVisible(false);
        LoadCADLayers();
    };
    DrawingCache->OnHandlePDFToolbar = [this](QObject*, TKroViewerType) {
        atbCAD->setVisible(false);
        atbVector->setVisible(LEADViewer->IsVector());
        LoadPDFLayers(engineOS().Page());
    };
    DrawingCache->OnFinishLoad = [this](QObject*, int Index) { cacheFinishLoad(Index); };

    timScroll = new QTimer(this);
    timScroll->setObjectName(QStringLiteral("timScroll"));
    connect(timScroll, &QTimer::timeout, this, [this] { guarded([this] { AutoScrollTick(); }); });
    timSelect = new QTimer(this);
    timSelect->setInterval(100);
    connect(timSelect, &QTimer::timeout, timSelect, &QTimer::stop);

    busyDialog_ = std::make_unique<TAdvBusyDialog>(this);
    BusyDialog1 = busyDialog_.get();

    atbVector = new QToolBar(QStringLiteral("Vector PDF"), frmMain);
    atbVector->setObjectName(QStringLiteral("atbVector"));
    frmMain->addToolBar(atbVector);
    atbVector->hide();
    const QString view = QStringLiteral("View");
    actViewLayerList = makeAction(QStringLiteral("Layer Panel"), view, QKeySequence(), 0);
    actViewLayerList->setCheckable(true);
    actViewLayerList->setChecked(true);
    actLayers = actLayers ? actLayers : makeAction(QStringLiteral("Layers..."), view, QKeySequence(), 0);
    actSelectLayers = makeAction(QStringLiteral("Select Layers"), view, QKeySequence(), 0);
    actSelectLayers->setCheckable(true);
    actHideEmpty = makeAction(QStringLiteral("Hide Empty Layers"), view, QKeySequence(), 0);
    actHideEmpty->setCheckable(true);
    actShowPanWindow = makeAction(QStringLiteral("Pan Window"), view, QKeySequence(), 0);
    actShowPanWindow->setCheckable(true);
    actShowMagWindow = makeAction(QStringLiteral("Magnifier Window"), view, QKeySequence(), 0);
    actShowMagWindow->setCheckable(true);
    actDrawingComments = makeAction(QStringLiteral("Drawing Comments"), view, QKeySequence(), 0);
    actDrawingComments->setCheckable(true);
    actPointNumbers = makeAction(QStringLiteral("Point Numbers"), view, QKeySequence(), 0);
    actPointNumbers->setCheckable(true);
    actShowTakeoff = makeAction(QStringLiteral("Show Takeoff While Panning"), view, QKeySequence(), 0);
    actShowTakeoff->setCheckable(true);
    actSelRecommended = makeAction(QStringLiteral("Recommended"), view, QKeySequence(), 0);
    actSelRecommended->setCheckable(true);
    actSelStrict = makeAction(QStringLiteral("Strict"), view, QKeySequence(), 0);
    actSelStrict->setCheckable(true);
    actSnap90 = makeAction(QStringLiteral("90 Degree Snap"), view, QKeySequence(Qt::ALT | Qt::Key_9), 0);
    bindAction(actSnap90, [this] { cmbAngle->setCurrentIndex(cmbAngle->currentIndex() == 3 ? 0 : 3); });
    for (QAction* a : { actLayers, actViewLayerList, actSelectLayers, actSelectEntity, actSnapEntityPoint })
        atbVector->addAction(a);
    mnuView->addAction(actViewLayerList);
    mnuView->addAction(actShowPanWindow);
    mnuView->addAction(actShowMagWindow);
    bindAction(actViewLayerList, [this] { LayerPanel->setVisible(actViewLayerList->isChecked() && actViewLayerList->isEnabled()); });
    bindAction(actShowPanWindow, [this] {
        if (SelectedViewer())
            SelectedViewer()->SetPanWindowVisible(actShowPanWindow->isChecked());
    });
    bindAction(actShowMagWindow, [this] {
        if (SelectedViewer())
            SelectedViewer()->SetMagWindowVisible(actShowMagWindow->isChecked());
    });
    // Entity snap and entity selection exclude each other; angle and grid snap rest meanwhile.
    bindAction(actSnapEntityPoint, [this] {
        TKroCustomViewer* v = SelectedViewer();
        if (!v)
            return;
        OSMachine().RubberBandOff();
        v->SetEntitySnap(!v->EntitySnap());
        actSnapEntityPoint->setChecked(v->EntitySnap());
        if (v->EntitySnap()) {
            v->SelectEntity = EntitySelectionType(actSelRecommended->isChecked(), actSelStrict->isChecked(), TabletAction());
            v->SetSelectEntityEnable(false);
            actSelectEntity->setChecked(false);
        }
        cmbAngle->setEnabled(!v->EntitySnap());
        cmbGrid->setEnabled(!v->EntitySnap());
    });
    bindAction(actSelectEntity, [this] {
        TKroCustomViewer* v = SelectedViewer();
        if (!v)
            return;
        OSMachine().RubberBandOff();
        v->SetSelectEntityEnable(!v->SelectEntityEnable());
        actSelectEntity->setChecked(v->SelectEntityEnable());
        if (v->SelectEntityEnable()) {
            v->SelectEntity = EntitySelectionType(actSelRecommended->isChecked(), actSelStrict->isChecked(), TabletAction());
            v->SetEntitySnap(false);
            actSnapEntityPoint->setChecked(false);
        }
        cmbAngle->setEnabled(!v->SelectEntityEnable());
        cmbGrid->setEnabled(!v->SelectEntityEnable());
    });
    actSelectEntity->setCheckable(true);
    actSnapEntityPoint->setCheckable(true);

    apmViewEdit = new QMenu(this);
    for (const char* caption : { "Delete Point", "Change to Arc", "-", "Undo", "-", "Cancel Edit", "Finish Edit" }) {
        if (QLatin1String(caption) == QLatin1String("-"))
            apmViewEdit->addSeparator();
        else
            apmViewEdit->addAction(QString::fromLatin1(caption));
    }
    apmCopyMove = new QMenu(this);
    apmCopyMove->addAction(QStringLiteral("Cancel Move"));
    apmSelectLayer = new QMenu(this);

    SetSelectedViewer(LEADViewer);
    sbInfo->OnResize = [this, previous = sbInfo->OnResize](TKroStatusPanels* Sender) {
        if (previous)
            previous(Sender);
        if (TKroCustomViewer* v = SelectedViewer(); v && v->DrawingLoaded())
            ShowDrawingStatus(v->FullFileName(), viewerPage(v), v == DXFViewer ? tv_CAD : LEADViewer->ViewerType());
    };
    buildLayerCommands();
}

void TfrmAdvOSTakeoffMulti::bindViewer(TKroCustomViewer* Viewer)
{
    Viewer->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y, TSender) {
        guarded([&] { ViewerMouseDownMulti(b, m, x, y); });
    };
    Viewer->OnMouseMove = [this](Qt::KeyboardModifiers m, int x, int y, TSender) {
        guarded([&] { ViewerMouseMoveMulti(m, x, y); });
    };
    Viewer->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y, TSender) {
        guarded([&] { ViewerMouseUpMulti(b, m, x, y); });
    };
    Viewer->OnMouseEnter = [this, Viewer](TSender) {
        if (Viewer->focusPolicy() != Qt::NoFocus && Viewer->isVisible())
            Viewer->setFocus();
        suppressAlt_ = true;
    };
    const auto leave = [this](TSender) {
        suppressAlt_ = false;
        timScroll->stop();
        OSMachine().RubberBandOff();
    };
    Viewer->OnMouseExit = leave;
    Viewer->OnMouseLeave = leave;
    Viewer->OnDraw = [this](TSender) { guarded([this] { drawTakeoff(); }); };
    Viewer->OnSizeChange = [this](TSender) { viewChanged(); };
    Viewer->OnStatusChange = [this](TSender) { viewChanged(); };
    Viewer->OnIteratePoint = [this](const TFPoint& P, bool First, bool Last, int Type, TSender) {
        guarded([&] { iteratePoint(P, First, Last, Type); });
    };
    Viewer->OnDrawSelectedLine = [this](const TFPoint& P0, const TFPoint& P1, TSender) {
        TKroCustomViewer* v = SelectedViewer();
        if (v)
            engineOS().DrawSelectedLine(v->GetPoint(P0), v->GetPoint(P1));
    };
    Viewer->OnDrawSelectedCurve = [this](const TFPoint& P0, const TFPoint& P1, const TFPoint& A0, const TFPoint& A1,
                                      TSender) {
        TKroCustomViewer* v = SelectedViewer();
        if (!v)
            return;
        if (v == DXFViewer) {
            engineOS().DrawSelectedArc(v->GetPoint(P0), v->GetPoint(P1), v->GetPoint(A0));
        } else {
            const QPoint pts[] = { v->GetPoint(P0), v->GetPoint(A0), v->GetPoint(A1), v->GetPoint(P1) };
            engineOS().DrawSelectedCurve(pts, 4);
        }
    };
}

// ---------------------------------------------------------------------------------------------
// Properties

bool TfrmAdvOSTakeoffMulti::UseAcrobat() const
{
    return useAcrobat_ && openDialog_ && openDialog_->AcrobatEnabled();
}

bool TfrmAdvOSTakeoffMulti::ShowLayerPanel() const
{
    return actViewLayerList->isChecked();
}

void TfrmAdvOSTakeoffMulti::SetShowLayerPanel(bool Value)
{
    actViewLayerList->setChecked(Value);
}

bool TfrmAdvOSTakeoffMulti::HideEmptyLayers() const
{
    return actHideEmpty->isChecked();
}

void TfrmAdvOSTakeoffMulti::SetHideEmptyLayers(bool Value)
{
    actHideEmpty->setChecked(Value);
    LayerPanel->SetHideEmptyLayers(Value);
}

int TfrmAdvOSTakeoffMulti::RubberbandWidth() const
{
    return KroRubberband().LineWidth();
}

void TfrmAdvOSTakeoffMulti::SetRubberbandWidth(int Value)
{
    KroRubberband().SetLineWidth(Value);
}

int TfrmAdvOSTakeoffMulti::PageNo() const
{
    return DrawListN().Page();
}

QString TfrmAdvOSTakeoffMulti::FileName() const
{
    return DrawListN().FileName();
}

int TfrmAdvOSTakeoffMulti::DPI() const
{
    return SelectedViewer() ? SelectedViewer()->DpiX() : 0;
}

bool TfrmAdvOSTakeoffMulti::CADScaling() const
{
    return SelectedViewer() == DXFViewer;
}

bool TfrmAdvOSTakeoffMulti::UsingBlank_or_NameChanged() const
{
    return DrawListN().UsingBlank_or_NameChanged;
}

int TfrmAdvOSTakeoffMulti::ViewBufferID() const
{
    return LEADViewer->ViewBufferID();
}

bool TfrmAdvOSTakeoffMulti::SnapEntityPoint() const
{
    return actSnapEntityPoint->isChecked() && actSnapEntityPoint->isEnabled();
}

void TfrmAdvOSTakeoffMulti::SetSnapEntityPoint(bool Value)
{
    actSnapEntityPoint->setChecked(Value);
    if (SelectedViewer())
        SelectedViewer()->SetEntitySnap(Value);
}

int TfrmAdvOSTakeoffMulti::viewerPage(const TKroCustomViewer* V) const
{
    return V == static_cast<const TKroCustomViewer*>(LEADViewer) ? leadPage_ : V->PageNo();
}

int TfrmAdvOSTakeoffMulti::SelectDrawing(int) const
{
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

int TfrmAdvOSTakeoffMulti::StartFunction(const QString& sCaption, TTabletAction tAction)
{
    if (SelectedViewer())
        SetSelectedViewer(SelectedViewer());
    // Shown as set for the drawing (the window itself is hidden between runs).
    atbVector->setVisible(!atbVector->isHidden() && tAction != taNone);
    LayerPanel->setVisible(actViewLayerList->isChecked() && actViewLayerList->isEnabled() && tAction != taNone);
    if (tAction == taNone) {
        for (QAction* a : { actSelectLayers, actLayers, actViewLayerList })
            a->setEnabled(false);
    }
    if (tAction == taScale || tAction == taDeskew || tAction == taRotateDeskew) {
        if (TKroCustomViewer* v = SelectedViewer()) {
            snapToEntityPoint_ = v->EntitySnap();
            selectEntity_ = v->SelectEntityEnable();
            v->SetSelectEntityEnable(false);
            v->SetEntitySnap(true);
            actSelectEntity->setChecked(false);
            actSnapEntityPoint->setChecked(v->SupportsEntitySnap());
        }
    }
    CheckTakeoffSize();
    int result = TfrmAdvOSTakeoff_Base::StartFunction(sCaption, tAction);
    // The base enters scale mode; the run itself is this window's modal show, which prepares the
    // window (preparing twice would ask for the known distance twice).
    if (tAction == taScale && result == 1)
        result = ShowTakeoffModal();
    if (tAction == taScale || tAction == taDeskew || tAction == taRotateDeskew) {
        // The remembered entity modes come back after the run.
        if (TKroCustomViewer* v = SelectedViewer()) {
            v->SetEntitySnap(snapToEntityPoint_);
            v->SetSelectEntityEnable(selectEntity_);
            actSnapEntityPoint->setChecked(v->SupportsEntitySnap() && snapToEntityPoint_);
            actSelectEntity->setChecked(v->SupportsEntitySnap() && selectEntity_);
        }
    }
    return result;
}

int TfrmAdvOSTakeoffMulti::RunScaleTakeoff()
{
    if (SelectedViewer())
        SelectedViewer()->show();
    TfrmAdvOSTakeoff_Base::RunScaleTakeoff();
    return ShowTakeoffModal();
}

void TfrmAdvOSTakeoffMulti::scaleToolbars(bool Shown)
{
    const double ppi = ScreenInfo::current().pixelsPerInch;
    for (QToolBar* bar : frmMain->findChildren<QToolBar*>()) {
        const int design = ToolbarDesignWidth(bar->objectName());
        if (design <= 0)
            continue;
        const int w = Shown ? ScaledToolbarWidth(design, ppi) : design;
        // A floor, not a cap: Qt's toolbars size to their own controls.
        bar->setMinimumWidth(w);
    }
}

void TfrmAdvOSTakeoffMulti::showEvent(QShowEvent* event)
{
    scaleToolbars(true);
    if (restoreAfterShow_)
        doRestoretoFullSize();
    restoreAfterShow_ = false;
    scrollMode_ = 0;
    const TTabletAction mode = TabletAction();
    KroRubberband().SetEnabled(mode == taScale || mode == taCount || mode == taContLine || mode == taSecLine
        || mode == taArea || mode == taDeskew || mode == taHighlight);
    ignoreViewChanges_ = false;
    TfrmAdvOSTakeoff_Base::showEvent(event);
    // Posted: the sub-windows and the viewer's takeoff mode once the window is up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (SelectedViewer() == LEADViewer && LEADViewer->isVisible() && !LEADViewer->Resized
                && LEADViewer->DrawingLoaded()) {
                LEADViewer->Resized = true;
                RestoreDrawingView();
            }
            showMagPan();
            if (SelectedViewer())
                SelectedViewer()->SetTakeoffMode(TViewerTakeoffMode(ViewerTakeoffModeFor(TabletAction())));
        },
        Qt::QueuedConnection);
}

void TfrmAdvOSTakeoffMulti::showMagPan()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || !isVisible())
        return;
    if (actShowPanWindow->isChecked() && actShowPanWindow->isEnabled())
        v->SetPanWindowVisible(true);
    if (actShowMagWindow->isChecked() && actShowMagWindow->isEnabled())
        v->SetMagWindowVisible(true);
}

void TfrmAdvOSTakeoffMulti::hideEvent(QHideEvent* event)
{
    if (selectingLayers_)
        SetSelectLayers(false);
    OSMachine().RubberBandOff();
    timScroll->stop();
    TfrmAdvOSTakeoff_Base::hideEvent(event);
    if (SelectedViewer())
        SelectedViewer()->HideWindows();
    scaleToolbars(false);
}

void TfrmAdvOSTakeoffMulti::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        if (TKroCustomViewer* v = SelectedViewer()) {
            if (windowState() & Qt::WindowMinimized) {
                v->HideWindows();
            } else if (TabletAction() >= taScale && TabletAction() <= taArea) {
                if (actShowPanWindow->isChecked())
                    v->SetPanWindowVisible(true);
                if (actShowMagWindow->isChecked())
                    v->SetMagWindowVisible(true);
            }
        }
    }
    TfrmAdvOSTakeoff_Base::changeEvent(event);
    // Back from minimised: the sub-windows come back once the window is restored.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, [this] { showMagPan(); }, Qt::QueuedConnection);
}

void TfrmAdvOSTakeoffMulti::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && !shiftDown_) {
        shiftDown_ = true;
        if (TKroCustomViewer* v = SelectedViewer()) {
            savedPopup_ = v->ViewPopupMenu();
            v->SetViewPopupMenu(nullptr);
        }
    }
    TfrmAdvOSTakeoff_Base::keyPressEvent(event);
    if (TKroCustomViewer* v = SelectedViewer())
        v->KeyPressed(event->modifiers());
}

void TfrmAdvOSTakeoffMulti::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && shiftDown_) {
        shiftDown_ = false;
        if (TKroCustomViewer* v = SelectedViewer())
            v->SetViewPopupMenu(savedPopup_ ? savedPopup_.data() : popView);
    }
    if (TKroCustomViewer* v = SelectedViewer())
        v->KeyPressed(event->modifiers());
    TfrmAdvOSTakeoff_Base::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TfrmAdvOSTakeoffMulti::RestoreSettings(TKroSaver* Sender)
{
    TfrmAdvOSTakeoff_Base::RestoreSettings(Sender);
    TKroSaver& s = *Sender;
    const bool cont = s.restoreBool(QStringLiteral("Continuous Panning"), true);
    LEADViewer->SetPanContDisplay(cont);
    DXFViewer->SetPanContDisplay(cont);
    actShowPanWindow->setChecked(s.restoreBool(QStringLiteral("Show Pan Window"), false));
    actShowMagWindow->setChecked(s.restoreBool(QStringLiteral("Show Magnifier Window"), false));
    actViewLayerList->setChecked(s.restoreBool(QStringLiteral("Show Layer Panel"), true));
    const int panel = s.restoreInteger(QStringLiteral("Layer Panel Width"), 78);
    // The splitter applies it at its next layout; until the panel is laid out the stored width
    // stands.
    layerPanelWidth_ = panel;
    splLayers->setSizes({ panel, std::max(1, splLayers->width() - panel) });
    DXFViewer->SetEntitySnap(s.restoreBool(QStringLiteral("CAD Snap Entity Point"), true));
    DXFViewer->SelectEntity = s.restoreInteger(QStringLiteral("CAD Entity Selection Type"), 2);
    DXFViewer->SetSelectEntityEnable(s.restoreBool(QStringLiteral("CAD Entity Selection"), false));
    LEADViewer->SetEntitySnap(s.restoreBool(QStringLiteral("PDF Snap Entity Point"), true));
    LEADViewer->SelectEntity = s.restoreInteger(QStringLiteral("PDF Entity Selection Type"), 2);
    LEADViewer->SetSelectEntityEnable(s.restoreBool(QStringLiteral("PDF Entity Selection"), false));
    useAcrobat_ = s.restoreBool(QStringLiteral("Use Acrobat"), false);
    useVector_ = s.restoreBool(QStringLiteral("Use Vector PDF"), true);
    if (!useAcrobat_ && !useVector_)
        useVector_ = true;
    if (useVector_)
        useAcrobat_ = false;
    if (openDialog_)
        openDialog_->SetEnableAcrobat(openDialog_->AcrobatEnabled() && useAcrobat_);
    actDrawingComments->setChecked(s.restoreBool(QStringLiteral("Show Drawing Comments"), true));
    enableAutoScroll_ = s.restoreBool(QStringLiteral("Enable Auto Scroll"), true);
    SetHideEmptyLayers(s.restoreBool(QStringLiteral("Hide Empty Layers"), true));
    engineOS().GridColor = TColor(s.restoreInteger(QStringLiteral("Grid Color"), 12639424));
    const bool numbers = s.restoreBool(QStringLiteral("Show Point Numbers"), true);
    engineOS().NumberPoints = numbers;
    actPointNumbers->setChecked(numbers);
    KroRubberband().SetLineWidth(s.restoreInteger(QStringLiteral("Rubberband Width"), 1));
    actShowTakeoff->setChecked(s.restoreBool(QStringLiteral("Show Takeoff While Panning"), true));
    TKroDrawingListOS& list = engineOS().DrawingListOS();
    if (UseStyles()) {
        // Only missing keys give the list its defaults; present ones leave it as it is.
        if (s.restoreInteger(QStringLiteral("Last Line Color"), -1) == -1)
            list.SetDefaultLineColor(TKroDrawingListOS::NewDrawingLineColor);
        if (s.restoreInteger(QStringLiteral("Last Line Width"), -1) == -1)
            list.SetDefaultLineWidth(TKroDrawingListOS::NewDrawingLineWidth);
        if (s.restoreInteger(QStringLiteral("Last Line Style"), -1) == -1)
            list.SetDefaultLineStyle(TKroDrawingListOS::NewDrawingLineStyle);
        if (s.restoreInteger(QStringLiteral("Last Fill Pattern"), -1) == -1)
            list.SetDefaultFillStyle(TKroDrawingListOS::NewDrawingFillStyle);
        if (s.restoreInteger(QStringLiteral("Last Point Style"), -1) == -1)
            list.SetDefaultPointStyle(TKroDrawingListOS::NewDrawingPointStyle);
    } else {
        list.SetDefaultLineColor(
            TColor(s.restoreInteger(QStringLiteral("Last Line Color"), int(TKroDrawingListOS::NewDrawingLineColor))));
        list.SetDefaultLineWidth(
            s.restoreInteger(QStringLiteral("Last Line Width"), TKroDrawingListOS::NewDrawingLineWidth));
        list.SetDefaultLineStyle(
            s.restoreInteger(QStringLiteral("Last Line Style"), TKroDrawingListOS::NewDrawingLineStyle));
        list.SetDefaultFillStyle(
            s.restoreInteger(QStringLiteral("Last Fill Pattern"), TKroDrawingListOS::NewDrawingFillStyle));
        list.SetDefaultPointStyle(
            s.restoreInteger(QStringLiteral("Last Point Style"), TKroDrawingListOS::NewDrawingPointStyle));
    }
    LEADViewer->SetAnti_Aliasing(true);
    settingsRead_ = true;
}

void TfrmAdvOSTakeoffMulti::SaveSettings(TKroSaver* Sender)
{
    TfrmAdvOSTakeoff_Base::SaveSettings(Sender);
    if (!settingsRead_)
        return;
    TKroSaver& s = *Sender;
    s.saveBool(QStringLiteral("Continuous Panning"), LEADViewer->PanContDisplay());
    s.saveBool(QStringLiteral("Show Pan Window"), actShowPanWindow->isChecked());
    s.saveBool(QStringLiteral("Show Magnifier Window"), actShowMagWindow->isChecked());
    s.saveBool(QStringLiteral("Show Layer Panel"), actViewLayerList->isChecked());
    s.saveInteger(QStringLiteral("Layer Panel Width"), layerPanelWidth_);
    s.saveBool(QStringLiteral("CAD Snap Entity Point"), DXFViewer->EntitySnap());
    s.saveInteger(QStringLiteral("CAD Entity Selection Type"), DXFViewer->SelectEntity);
    s.saveBool(QStringLiteral("CAD Entity Selection"), DXFViewer->SelectEntityEnable());
    s.saveBool(QStringLiteral("PDF Snap Entity Point"), LEADViewer->EntitySnap());
    s.saveInteger(QStringLiteral("PDF Entity Selection Type"), LEADViewer->SelectEntity);
    s.saveBool(QStringLiteral("PDF Entity Selection"), LEADViewer->SelectEntityEnable());
    s.saveBool(QStringLiteral("Use Acrobat"), useAcrobat_);
    s.saveBool(QStringLiteral("Use Vector PDF"), useVector_);
    s.saveBool(QStringLiteral("Show Drawing Comments"), actDrawingComments->isChecked());
    s.saveBool(QStringLiteral("Enable Auto Scroll"), enableAutoScroll_);
    s.saveBool(QStringLiteral("Hide Empty Layers"), actHideEmpty->isChecked());
    s.saveInteger(QStringLiteral("Grid Color"), int(engineOS().GridColor));
    s.saveBool(QStringLiteral("Show Point Numbers"), actPointNumbers->isChecked());
    s.saveInteger(QStringLiteral("Rubberband Width"), KroRubberband().LineWidth());
    s.saveBool(QStringLiteral("Show Takeoff While Panning"), actShowTakeoff->isChecked());
    if (!UseStyles()) {
        const TKroDrawingListOS& list = engineOS().DrawingListOS();
        s.saveInteger(QStringLiteral("Last Line Color"), int(list.DefaultLineColor()));
        s.saveInteger(QStringLiteral("Last Line Width"), list.DefaultLineWidth());
        s.saveInteger(QStringLiteral("Last Line Style"), list.DefaultLineStyle());
        s.saveInteger(QStringLiteral("Last Fill Pattern"), list.DefaultFillStyle());
        s.saveInteger(QStringLiteral("Last Point Style"), list.DefaultPointStyle());
    }
    // Written for other readers; this window does not read them back.
    s.saveBool(QStringLiteral("Antialiasing"), LEADViewer->Anti_Aliasing());
    s.saveBool(QStringLiteral("Snap to Object"), actSnapEntityPoint->isChecked());
}

// ---------------------------------------------------------------------------------------------
// Viewer choice and status

void TfrmAdvOSTakeoffMulti::SetSelectedViewer(TKroCustomViewer* Viewer)
{
    if (!Viewer)
        return;
    const bool cad = Viewer == DXFViewer;
    LEADViewer->setVisible(!cad);
    DXFViewer->setVisible(cad);
    atbCAD->setVisible(cad);
    const bool vector = engineOS().ViewerType() == tv_Vector && LEADViewer->IsVector();
    atbVector->setVisible(!cad && vector);
    actViewLayerList->setEnabled(cad || vector);
    actSelectLayers->setEnabled(actViewLayerList->isEnabled());
    actLayers->setEnabled(actViewLayerList->isEnabled() && !actViewLayerList->isChecked());
    if (LayerPanel->Viewer() != Viewer && cad)
        LayerPanel->SetViewer(Viewer);
    LayerPanel->setVisible(actViewLayerList->isEnabled() && actViewLayerList->isChecked());
    actSelectEntity->setEnabled(actLayers->isEnabled() || actViewLayerList->isEnabled());
    actSnapEntityPoint->setEnabled(actSelectEntity->isEnabled());
    TfrmAdvOSTakeoff_Base::SetSelectedViewer(Viewer);
    Viewer->SetShowTakeoffWhilePanning(actShowTakeoff->isChecked());
    actSelectEntity->setChecked(Viewer->SelectEntityEnable());
    actSnapEntityPoint->setChecked(Viewer->EntitySnap());
    if (!Viewer->SupportsEntitySnap()) {
        Viewer->SetEntitySnap(false);
        Viewer->SetSelectEntityEnable(false);
        actSnapEntityPoint->setChecked(false);
        actSelectEntity->setChecked(false);
    }
    Viewer->raise();
    Viewer->SetDithering(false);
    Viewer->setAllTools(TTool(0), TTool(1), TTool(3), TTool(0));
    Viewer->SetViewScrollBars(actScrollBars->isChecked());
    Viewer->SetPanWindowHeight(engineOS().DrawingListOS().DrawingCount() > 0 ? Viewer->PanWindowHeight() : 200);
    engineOS().IsCAD = cad;
    OSMachine().SetMoveDelta(cad ? 0.01 : 10);
    Viewer->SetViewPopupMenu(popView);
    actScrollBars->setEnabled(Viewer->Enable_ScrollBars());
}

void TfrmAdvOSTakeoffMulti::ShowDrawingStatus(const QString& Text, int Page, TKroViewerType ViewerType)
{
    const bool multiPage = SelectedViewer() && SelectedViewer()->Pages() > 1;
    const QFontMetrics fm(sbInfo->Panel(0)->font());
    const QString prefix = QStringLiteral("Dwg: ");
    const int room = sbInfo->Width(0)
        - fm.horizontalAdvance(multiPage ? QStringLiteral("Dwg: , Page XX") : prefix);
    QString shown = fm.elidedText(Text, Qt::ElideMiddle, std::max(0, room));
    QString panel = prefix + shown;
    if (shown.isEmpty() && !Text.isEmpty()) {
        // Too narrow even for the shortened path: its end, after "...".
        QString rest = Text;
        while (!rest.isEmpty() && fm.horizontalAdvance(QStringLiteral(" ... ") + rest) > room)
            rest.remove(0, 1);
        panel = QStringLiteral("Dwg: ...") + rest;
    }
    if (multiPage)
        panel += QStringLiteral(", Page ") + QString::number(Page);
    sbInfo->SetText(0, panel);
    sbInfo->setToolTip(Text + QStringLiteral(", Page ") + QString::number(Page));
    if (sbInfo->Count() > 2)
        sbInfo->SetText(2, ViewerTypeCaption(ViewerType, LEADViewer->IsVector()));
}

// ---------------------------------------------------------------------------------------------
// Loading

bool TfrmAdvOSTakeoffMulti::DrawingLoaded() const
{
    const TKroCustomViewer* v = SelectedViewer();
    const TKroAdvDrawListOS& e = DrawListN();
    if (!v || e.FullDrawingFileName().isEmpty() || !v->DrawingLoaded())
        return false;
    if (e.UsingBlank_or_NameChanged)
        return true;
    return v->FullFileName() == e.FullDrawingFileName() && viewerPage(v) == e.FullDrawingPage();
}

bool TfrmAdvOSTakeoffMulti::LoadDrawingFile(const QString& sFileName, int iPage, bool)
{
    FlagScope first(firstTime_);
    return LoadTakeoffDrawing(sFileName, iPage);
}

void TfrmAdvOSTakeoffMulti::LoadDrawing(const QString& FileName, int Page)
{
    const TTabletAction kept = engineOS().TabletAction();
    engineOS().SetTabletAction(taNone);
    const bool ok = LoadTakeoffDrawing(FileName, Page);
    if (ok)
        engineOS().SetTabletAction(kept);
}

void TfrmAdvOSTakeoffMulti::cacheLeavingDrawing()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || v != LEADViewer || !v->DrawingLoaded())
        return;
    TKroAdvDrawListOS& e = engineOS();
    const int current = e.DrawingIndex();
    if (v->DrawingIndex == current || v->DrawingIndex < 0)
        return;
    cacheShownDrawing();
}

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
    if (samePart(v->FullFileName(), e.FileName()) && viewerPage(v) == e.Page())
        DrawingCache->CacheDrawing(v->FullFileName(), e.ViewerType(), v->DrawingIndex, viewerPage(v));
    e.SetDrawingIndex(current);
    e.UsingBlank_or_NameChanged = wasBlank;
}

bool TfrmAdvOSTakeoffMulti::LoadTakeoffDrawing(const QString& FileName, int Page)
{
    RestoreSettingsOnce();
    drawingFileUpdateType_ = -1;
    TKroAdvDrawListOS& e = engineOS();
    const TzxFileType kind = FileKindFromExtension(FileName);
    TKroCustomViewer* target = kind == zxft_CAD || kind == zxft_CAD2 ? static_cast<TKroCustomViewer*>(DXFViewer)
                                                                     : static_cast<TKroCustomViewer*>(LEADViewer);
    if (target == SelectedViewer()) {
        if (target->DrawingLoaded() && target->DrawingIndex == e.DrawingIndex() && e.DrawingIndex() >= 0
            && target->FullFileName() == FileName && viewerPage(target) == Page) {
            if (target == LEADViewer)
                LoadPDFLayers(Page);
            return true;
        }
        cacheLeavingDrawing();
    }
    const TTabletAction kept = e.TabletAction();
    e.SetTabletAction(taNone);
    QString file = FileName;
    int page = Page;
    if (!QFileInfo::exists(file)) {
        e.SetTabletAction(kept);
        TdlgAdvNoFile dlg(this);
        dlg.SetINIFile(INIFile());
        dlg.SetFileName(MissingFileText(FileName, Page));
        dlg.SetShowBlank(true);
        const int answer = RunNoFileDialog ? RunNoFileDialog(dlg) : dlg.exec();
        if (answer == 1) {
            if (!locateDrawing(file, page))
                return false;
            if (openDialog_)
                openDialog_->SetLoadedPage(-1);
            e.SetTabletAction(taNone);
        } else if (answer == 5) {
            return loadBlankForMissing(FileName, Page);
        } else {
            return false;
        }
    }
    if (kept != taNone)
        e.SetFullDrawingFileName(file, page);
    if (!LoadDrawingAt(file, page)) {
        e.SetTabletAction(kept);
        return false;
    }
    e.SetTabletAction(kept);
    return true;
}

bool TfrmAdvOSTakeoffMulti::locateDrawing(QString& FileName, int& Page)
{
    if (!openDialog_)
        return false;
    openDialog_->setWindowTitle(LocateDrawingCaption(FileName, Page));
    QString chosen = FileName;
    int chosenPage = Page;
    if (BrowseDrawingFile(chosen, chosenPage, true, false) != 1)
        return false;
    TKroAdvDrawListOS& e = engineOS();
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
    e.UsingBlank_or_NameChanged = true;
    // The located file is the one loaded, not the missing name.
    FileName = chosen;
    Page = chosenPage;
    return true;
}

QString TfrmAdvOSTakeoffMulti::BlankSheetFolder() const
{
    return HelpFile().isEmpty() ? QString() : QFileInfo(HelpFile()).absolutePath();
}

bool TfrmAdvOSTakeoffMulti::WriteBlankSheets(const QString& Folder)
{
    return WriteBlankSheetFiles(Folder);
}

bool TfrmAdvOSTakeoffMulti::loadBlankForMissing(const QString& FileName, int Page)
{
    TKroAdvDrawListOS& e = engineOS();
    const int dpiX = e.DpiX();
    const int dpiY = e.DpiY();
    const double factor = e.GetFactor();
    const QString scale = e.GetScale();
    const TTabletAction kept = e.TabletAction();
    const QString blank = QDir(BlankSheetFolder()).filePath(BlankSheetName(dpiX, dpiY, e.SizeX(), e.SizeY()));
    e.UsingBlank_or_NameChanged = true;
    if (!LoadBlank(FileName, blank, Page))
        return false;
    e.SetDpiX(dpiX);
    e.SetDpiY(dpiY);
    e.SetFactor(factor);
    e.SetScale(scale);
    LEADViewer->SetDpiX(dpiX);
    LEADViewer->SetDpiY(dpiY);
    e.SetTabletAction(kept);
    return true;
}

bool TfrmAdvOSTakeoffMulti::LoadBlank(const QString& sFileName, const QString& sBlankName, int iPage)
{
    int page = 0;
    return LoadDwg(sFileName, sBlankName, page, iPage);
}

bool TfrmAdvOSTakeoffMulti::LoadDrawingAt(const QString& sFileName, int iPage)
{
    const int cached = DrawingCache->IsInCache(sFileName, iPage);
    if (cached >= 0) {
        NoUpdates paint(pnlTakeoff);
        FlagScope ignore(ignoreViewChanges_);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        engineOS().setFileInfo(sFileName, iPage, false);
        DrawingCache->DeCacheDrawing(cached);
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

bool TfrmAdvOSTakeoffMulti::LoadDwg(const QString& sDisplayName, const QString& sLoadName, int& iLoadPage,
    int iDisplayPage)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TKroAdvDrawListOS& e = engineOS();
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
    const bool inProject = !(firstTime_ && e.DrawingIndex() < 0) && !(firstTime_ && e.DrawingListOS().DrawingCount() == 0);
    FlagScope ignore(ignoreViewChanges_);
    bool ok = false;
    if (inProject && !firstTime_) {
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
        FlagScope fitting(restoring_);
        if (v)
            v->RestoreToFullSize();
        e.SetViewerVersion(4);
    } else {
        RestoreDrawingView();
    }
    if (v)
        v->DrawingIndex = e.DrawingIndex();
    afterDrawingShown();
    return true;
}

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

void TfrmAdvOSTakeoffMulti::giveImageToViewer(TKroViewerType Type, const QString& FileName, int Page)
{
    // A copied image shares the pixels; its screen bitmap is made afresh.
    viewerImage_->UpdateDrawingBitmap();
    LEADViewer->SetLEADImage(viewerImage_.get());
    LEADViewer->Resized = false;
    LEADViewer->SetViewerType(Type);
    LEADViewer->SetRotation(0);
    LEADViewer->SetDrawingLoaded(true);
    LEADViewer->SetFullFileName(FileName);
    leadPage_ = Page;
    viewerImage_->SetMaxZoom(MaxZoomForBitmap(viewerImage_->BitmapWidth(), viewerImage_->BitmapHeight()));
}

void TfrmAdvOSTakeoffMulti::setGrid(double X0, double Y0, double X1, double Y1)
{
    engineOS().GridStart = TKroRealPoint { X0, Y0 };
    engineOS().GridEnd = TKroRealPoint { X1, Y1 };
}

void TfrmAdvOSTakeoffMulti::prepareRasterImage(const QString& FileName, int Page, bool PDFEngine)
{
    TKroAdvDrawListOS& e = engineOS();
    openDialog_->SetUsePDFEngine(PDFEngine);
    openDialog_->LoadLead(FileName, Page);
    const bool pdf = FileKindFromExtension(FileName) == zxft_PDF;
    const TKroRasterResize r = RasterResizeFor(firstTime_, e.DrawingListOS().DrawingCount() > 0 && e.DrawingIndex() >= 0
            ? e.DrawingListOS().FirstOpen()
            : true,
        e.Acrobat_Multiplier(), pdf, e.DpiX(), openDialog_->LEADImage1->InfoXRes());
    double m = r.Multiplier;
    if (r.How == TKroRasterResize::Keep)
        return;
    openDialog_->ResizeTIF(m, false);
    if (r.How == TKroRasterResize::Auto)
        e.SetAcrobat_Multiplier(m);
}

bool TfrmAdvOSTakeoffMulti::LoadRaster(const QString& DisplayName, const QString& LoadName, bool PDFEngine, int& Page,
    int DisplayPage)
{
    if (!openDialog_)
        return false;
    TKroAdvDrawListOS& e = engineOS();
    int page = LoaderStartPage(Page);
    prepareRasterImage(LoadName, page, PDFEngine);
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
    const TKroViewerType t = FileKindFromExtension(LoadName) == zxft_PDF && PDFEngine ? tv_RasterPDF_L : tv_Raster;
    e.SetViewerType(t);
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

bool TfrmAdvOSTakeoffMulti::LoadVector(const QString& DisplayName, const QString& LoadName, int& Page, int DisplayPage)
{
    if (!openDialog_)
        return false;
    TKroAdvDrawListOS& e = engineOS();
    openDialog_->SetEnableVector(true);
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
        if (!openDialog_->LEADImage1->PageParsed())
            openDialog_->LEADImage1->SetPage(page);
    } catch (const std::exception&) {
        return false;
    }
    Page = page;
    viewerImage_->Assign(*openDialog_->LEADImage1);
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
    engineOS().SetZoom(-1);
    return ok;
}

bool TfrmAdvOSTakeoffMulti::LoadCAD(const QString& DisplayName, const QString& LoadName, bool AReload, int& Page,
    int DisplayPage)
{
    if (!openDialog_)
        return false;
    TKroAdvDrawListOS& e = engineOS();
    e.SetViewerType(tv_CAD);
    SetSelectedViewer(DXFViewer);
    FlagScope ignore(ignoreSizeChange_);
    try {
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
        if (!(DXFViewer->FullFileName() == LoadName && DXFViewer->PageNo() == Page && DXFViewer->DrawingLoaded()))
            DXFViewer->SetFileNamePaged(LoadName, Page, openDialog_->CADGraphic());
    } catch (const std::exception&) {
        return false;
    }
    DXFViewer->SetRotation(0);
    fillLayouts();
    SelectLayout(Page);
    DXFViewer->SetFullFileName(LoadName);
    if (e.DrawingIndex() >= 0)
        e.DrawingListOS().SetFirstOpen(false);
    ShowDrawingStatus(DisplayName, DisplayPage, tv_CAD);
    if (e.DrawingIndex() >= 0)
        e.DrawingListOS().setXRefSearchPaths(e.DrawingIndex(), openDialog_->XRefSearchPath().join(QLatin1Char(',')));
    const TFRect r = DXFViewer->DrawingRectangle();
    setGrid(r.Left, r.Top, r.Right, r.Bottom);
    return true;
}

int TfrmAdvOSTakeoffMulti::BrowseDrawingFile(QString& sFileName, int& iPage, bool SingleDrawing, bool DrawingManager)
{
    if (!openDialog_)
        return 0;
    RestoreSettingsOnce();
    cacheShownDrawing();
    TdlgShellOpenAdv& d = *openDialog_;
    d.SetDoNotParse(true);
    d.SetSingleFileMode(SingleDrawing);
    const QString folder = QFileInfo(sFileName).absolutePath();
    d.SetInitialPath(!sFileName.isEmpty() && QDir(folder).exists() ? folder
            : !DrawingFilePath().isEmpty()                       ? DrawingFilePath()
                                                                 : DefaultDrawingFilePath());
    d.SetEnableVector(useVector_);
    d.SetPreviewEnabled(true);
    int answer = 0;
    QString chosen;
    int chosenPage = 0;
    try {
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
    useVector_ = d.EnableVector();
    useAcrobat_ = !useVector_;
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

bool TfrmAdvOSTakeoffMulti::IsSameDrawingType(int& OldType) const
{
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

void TfrmAdvOSTakeoffMulti::SetViewerTypeForFileKind(TzxFileType Kind)
{
    const bool acrobat = openDialog_ && openDialog_->AcrobatEnabled() && openDialog_->EnableAcrobat();
    const TKroViewerType t = ViewerTypeForFileKind(Kind, acrobat);
    engineOS().SetViewerType(t);
    if (t != tv_CAD)
        LEADViewer->SetViewerType(t);
}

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
    if (e.GetZoom() == -1) {
        FlagScope fitting(restoring_);
        v->RestoreToFullSize();
    } else {
        const QPoint o = e.GetZoomOrigin();
        v->ZoomAtScreen(o.x(), o.y(), e.GetZoom());
    }
}

void TfrmAdvOSTakeoffMulti::WaitForDrawing()
{
    mnuDrawing->menuAction()->setVisible(LEADViewer->isVisible());
}

void TfrmAdvOSTakeoffMulti::RestoreDrawingView()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    {
        FlagScope fitting(restoring_);
        v->RestoreToFullSize();
    }
    const TKroAdvDrawListOS& e = engineOS();
    if (e.GetZoom() != -1) {
        const QPoint o = e.GetZoomOrigin();
        v->ZoomAtScreen(o.x(), o.y(), e.GetZoom());
    }
}

void TfrmAdvOSTakeoffMulti::ApplyDrawingSettings()
{
    TKroAdvDrawListOS& e = engineOS();
    if (FileKindFromExtension(e.FullDrawingFileName()) == zxft_PDF && e.ViewerType() == tv_Default)
        e.SetViewerType(e.ViewerVersion() != 1 && UseAcrobat() ? tv_Acrobat : tv_Raster);
    if (SelectedViewer() == LEADViewer && e.ViewerType() != tv_CAD)
        LEADViewer->SetViewerType(e.ViewerType());
}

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

void TfrmAdvOSTakeoffMulti::StoreDrawingView()
{
    TKroCustomViewer* v = SelectedViewer();
    if (ignoreSizeChange_ || !v)
        return;
    TKroAdvDrawListOS& e = engineOS();
    e.SetZoom(restoring_ ? -1 : v->Scale());
    if (v->Scale() != 0)
        e.DrawScale = 100 / v->Scale();
    e.SetOrgX(v->OriginX());
    e.SetOrgY(v->OriginY());
    e.SetZoomOrigin(v->ZoomOrigin());
}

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
    e.SelectRadius = v->PointScreenToDrawing(QPoint(8, 0)).X - v->PointScreenToDrawing(QPoint(0, 0)).X;
    annotationZoom_ = AnnotationZoom(v->DpiX(), ScreenInfo::current().pixelsPerInch, v->Scale(), v == DXFViewer);
}

// ---------------------------------------------------------------------------------------------
// Engine services

void TfrmAdvOSTakeoffMulti::ChangeCell()
{
    LoadStyleControls();
    applyCADDisplaySettings();
    OpenTabletContext();
    if (SelectedViewer() == DXFViewer)
        ApplyCADDisplayFlags();
}

void TfrmAdvOSTakeoffMulti::ChangeDrawingFile()
{
    // Reloads when the selected viewer shows another file or page than the engine's.
    const TKroAdvDrawListOS& e = engineOS();
    const TKroCustomViewer* v = SelectedViewer();
    if (e.FullDrawingFileName().isEmpty() || !v)
        return;
    if (v->FullFileName() != e.FullDrawingFileName() || viewerPage(v) != e.FullDrawingPage())
        LoadTakeoffDrawing(e.FullDrawingFileName(), e.FullDrawingPage());
}

void TfrmAdvOSTakeoffMulti::ClearBitMap()
{
    OSMachine().RubberBandOff();
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::RepaintTakeoff()
{
    OSMachine().RubberBandOff();
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::RepaintViewer()
{
    if (TKroCustomViewer* v = SelectedViewer())
        v->InvalidateControl();
}

void TfrmAdvOSTakeoffMulti::drawTakeoff()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    TKroAdvDrawListOS& e = engineOS();
    e.Zoom = restoring_ ? -1 : v->Scale();
    const TTabletAction mode = TabletAction();
    const bool paints = (mode >= taCount && mode <= taPrint) || mode == taAnnotate || mode == taHighlight
        || (mode >= taSelectLayer && mode <= taMoveObject) || e.EditObject();
    if (paints && v->DrawCanvas()) {
        // The band lies over the drawing, not in it: a repaint keeps it (taking it off here
        // would take it off at every repaint its own move causes), only in step with the view.
        KroRubberband().Refresh();
        e.SetDrawCanvas(v->DrawCanvas());
        e.Draw();
        e.SetDrawCanvas(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Input

void TfrmAdvOSTakeoffMulti::SetupMeasuring()
{
    OpenTabletContext();
}

bool TfrmAdvOSTakeoffMulti::OpenTabletContext()
{
    TKroAdvDrawListOS& e = engineOS();
    const TKroCustomViewer* v = SelectedViewer();
    const int dpiX = v ? v->DpiX() : 0;
    const int dpiY = v ? v->DpiY() : 0;
    const double ppi = ScreenInfo::current().pixelsPerInch;
    TfrmAdvOSTakeoff_Base::SetupMeasuring();
    if (dpiX == 0 || dpiY == 0) {
        e.XAxis()->axUnits = 1;
        e.XRes = ppi;
        e.YRes = ppi;
    } else if (e.GetUnits() == 2) {
        e.XAxis()->axUnits = 2;
        e.XRes = dpiX / 2.54;
        e.YRes = dpiY / 2.54;
    } else {
        e.XAxis()->axUnits = 1;
        e.XRes = dpiX;
        e.YRes = dpiY;
    }
    e.YAxis()->axUnits = e.XAxis()->axUnits;
    return true;
}

void TfrmAdvOSTakeoffMulti::CheckTakeoffSize()
{
    bool strong = false;
    const QString text = TakeoffSizeWarning(engineOS().compressDrawing().size(), &strong);
    if (!text.isEmpty())
        showMessageBox(QStringLiteral("Takeoff Size"), text, mtWarning, msgButtons({ mbOK }));
}

int TfrmAdvOSTakeoffMulti::showMessageBox(
    const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    return ShowMessage(Caption, Text, Type, Buttons, 0, (Buttons & msgButtons({ mbYes })) ? mbYes : mbOK);
}

void TfrmAdvOSTakeoffMulti::ViewerMouseDownMulti(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (engineOS().EditObject())
        return editMouseDown(Button, Shift, X, Y);
    timScroll->stop();
    if (enableAutoScroll_) {
        timScroll->setInterval(2000);
        timScroll->start();
    }
    ViewerMouseDown(Button, Shift, X, Y);
}

void TfrmAdvOSTakeoffMulti::ViewerMouseMoveMulti(Qt::KeyboardModifiers Shift, int X, int Y)
{
    const Qt::CursorShape shape = cursor().shape();
    if (shape == Qt::SizeHorCursor || shape == Qt::SizeVerCursor || shape == Qt::SizeFDiagCursor
        || shape == Qt::SizeBDiagCursor)
        return;
    UpdateAutoScrollZones(X, Y);
    if (engineOS().EditObject())
        return editMouseMove(X, Y);
    ViewerMouseMove(Shift, X, Y);
}

void TfrmAdvOSTakeoffMulti::ViewerMouseUpMulti(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (engineOS().EditObject())
        return editMouseUp(Button, Shift, X, Y);
    ViewerMouseUp(Button, Shift, X, Y);
}

void TfrmAdvOSTakeoffMulti::UpdateAutoScrollZones(int X, int Y)
{
    const TButtonAction b = OSMachine().Button();
    if (!enableAutoScroll_ && b != ba_NoButton && b != ba_NoAction)
        return;
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    const int lastCursor = LastCursor();
    const bool takeoffCursor = lastCursor == crKroCursor1 || lastCursor == crKroCursor2 || lastCursor == crKroCursor3;
    if (!takeoffCursor || actZoomSelection->isChecked() || actZoom->isChecked() || actPan->isChecked())
        return;
    scrollMode_ = AutoScrollMode(X, Y, v->ImageWidth(), v->ImageHeight());
    if (scrollMode_ == 0) {
        timScroll->stop();
    } else if (!timScroll->isActive()) {
        timScroll->setInterval(2000);
        timScroll->start();
    }
}

void TfrmAdvOSTakeoffMulti::AutoScrollTick()
{
    timScroll->stop();
    if (scrollMode_ == 0 || !enableAutoScroll_)
        return;
    OSMachine().RubberBandOff();
    if (SelectedViewer())
        SelectedViewer()->DoAutoScroll(TKroScrollMode(scrollMode_));
    timScroll->setInterval(150);
    timScroll->start();
}

bool TfrmAdvOSTakeoffMulti::WheelAt(QPoint GlobalPos, bool Up)
{
    if (SelectedViewer() != LEADViewer || !LEADViewer->isVisible())
        return false;
    const QPoint local = LEADViewer->mapFromGlobal(GlobalPos);
    if (!LEADViewer->rect().contains(local))
        return false;
    OSMachine().RubberBandOff();
    if (Up)
        LEADViewer->WheelUp(local);
    else
        LEADViewer->WheelDown(local);
    return true;
}

void TfrmAdvOSTakeoffMulti::wheelEvent(QWheelEvent* event)
{
    if (WheelAt(event->globalPosition().toPoint(), event->angleDelta().y() > 0))
        event->accept();
    else
        TfrmAdvOSTakeoff_Base::wheelEvent(event);
}

bool TfrmAdvOSTakeoffMulti::EntityTakeoffActive()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return false;
    const bool kind = v == DXFViewer || engineOS().ViewerType() == tv_Vector;
    return kind && v->SelectEntityEnable() && v->SupportsEntitySnap() && !engineOS().ShowPoints();
}

bool TfrmAdvOSTakeoffMulti::EntitySnapActive()
{
    TKroCustomViewer* v = SelectedViewer();
    return v && SnapEntityPoint() && v->EntitySnap() && v->SupportsEntitySnap();
}

bool TfrmAdvOSTakeoffMulti::EntityCursorActive()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || !v->SupportsEntitySnap())
        return false;
    if (v == DXFViewer && DXFViewer->PaintInhibit())
        return false;
    return v->EntitySnap() || v->SelectEntityEnable();
}

TKroRealPoint TfrmAdvOSTakeoffMulti::NearestEntityPoint(const TKroRealPoint& P, QString& EntityType)
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return P;
    const QPoint s = v->PointDrawingToScreen(P);
    QString units;
    const TFPoint q = v->GetDrawingCoords(s.x(), s.y(), units);
    EntityType = v->EntityType();
    return TKroRealPoint { q.X, q.Y };
}

void TfrmAdvOSTakeoffMulti::MagnifierFollows(const TKroRealPoint& P)
{
    if (TKroCustomViewer* v = SelectedViewer(); v && v->MagWindowVisible())
        v->UpdateMagWindow(P);
}

void TfrmAdvOSTakeoffMulti::TakeoffFromEntity()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    const TTabletAction mode = TabletAction();
    const QString refusal = EntityRuleText(mode, v->EntityCount(), v->EntityType());
    if (!refusal.isEmpty()) {
        showMessageBox(QStringLiteral("Select Entity"), refusal, mtError, msgButtons({ mbOK }));
        OSMachine().SetButton(ba_NoButton);
        OSMachine().RubberBandOff();
        return;
    }
    v->SetPaintInhibit(true);
    OSMachine().PlayTakeoffSound();
    // The viewers forget the picked entity when their takeoff mode is set: only a change is made
    // (the mode was set when the window came up).
    const auto viewerMode = TViewerTakeoffMode(ViewerTakeoffModeFor(mode));
    if (v->TakeoffMode() != viewerMode)
        v->SetTakeoffMode(viewerMode);
    if (v == LEADViewer)
        LEADViewer->SetWorkingEntity();
    v->IterateEntityPoints();
    v->SetPaintInhibit(false);
    RepaintViewer();
    if (mode == taCount || mode == taSecLine)
        CheckTakeoffSize();
}

void TfrmAdvOSTakeoffMulti::iteratePoint(const TFPoint& P, bool FirstPoint, bool LastPoint, int PointType)
{
    MultiMachine().IteratePoint(P.X, P.Y, FirstPoint, LastPoint, PointType);
    DisplayChanged();
}

// ---------------------------------------------------------------------------------------------
// View, options, rotation, information, saving and printing

void TfrmAdvOSTakeoffMulti::buildViewParts()
{
    const QString drawing = QStringLiteral("Drawing");
    const auto drawingAction = [this, &drawing](const char* caption, const char* hint) {
        return makeAction(QString::fromLatin1(caption), drawing, QKeySequence(), 1000, QString::fromLatin1(hint));
    };
    actRotCCW90 = drawingAction("Counterclockwise 90", "Rotate Drawing Counterclockwise 90 Degrees");
    actRotCW90 = drawingAction("Clockwise 90", "Rotate Drawing Clockwise 90 Degrees");
    actRotCW180 = drawingAction("Clockwise 180", "Rotate Drawing Clockwise 180 Degrees");
    actRotOther = drawingAction("Other...", "Rotate by specified angle");
    actDeskew = drawingAction("Deskew...", "Deskew Drawing");
    actRotReset = drawingAction("Reset", "Reset All Rotations");
    bindAction(actRotCCW90, [this] { RotateDrawing(9000); });
    bindAction(actRotCW90, [this] { RotateDrawing(-9000); });
    bindAction(actRotCW180, [this] { RotateDrawing(18000); });
    bindAction(actRotOther, [this] {
        if (OSMachine().Busy())
            return;
        TdlgAdvRotate dialog(this);
        dialog.SetINIFile(INIFile());
        dialog.SetUseINI(!UseRegistry());
        dialog.SetHelpFile(HelpFile());
        dialog.SetHelpContext(5660);
        dialog.SetTheme(Theme());
        dialog.setFont(font());
        if ((RunRotateDialog ? RunRotateDialog(dialog) : dialog.exec()) == mrOk)
            RotateDrawing(dialog.Rotation());
    });
    bindAction(actDeskew, [this] { StartDeskew(); });
    bindAction(actRotReset, [this] {
        TKroCustomViewer* v = SelectedViewer();
        if (!v || OSMachine().Busy())
            return;
        v->ResetDrawing();
        TKroAdvDrawListN& e = engineOS();
        e.SetRotation(v->Rotation());
        e.SetSizeX(roundHalfEvenInt(v->DrawingExtents().X));
        e.SetSizeY(roundHalfEvenInt(v->DrawingExtents().Y));
        RepaintViewer();
    });

    // The Drawing menu of the base window gets these actions in place of its plain items.
    const QList<QAction*> items = mnuDrawing->actions();
    if (!items.isEmpty() && items.first()->menu()) {
        QMenu* rotate = items.first()->menu();
        rotate->clear();
        for (QAction* a : { actRotCCW90, actRotCW90, actRotCW180, actRotOther })
            rotate->addAction(a);
    }
    for (QAction* a : items) {
        if (a->text() == QLatin1String("&Deskew...")) {
            mnuDrawing->insertAction(a, actDeskew);
            mnuDrawing->removeAction(a);
        }
    }
    actDeskew->setText(QStringLiteral("&Deskew..."));
    mnuDrawing->addAction(actRotReset);
    mnuDrawing->addSeparator();
    actModifyPalette = mnuDrawing->addAction(QStringLiteral("Modify Palette..."));
    actRestorePalette = mnuDrawing->addAction(QStringLiteral("Restore Palette"));
    connect(mnuDrawing, &QMenu::aboutToShow, this, [this] { UpdateDrawingMenu(); });
    for (QAction* a : { actRotCCW90, actRotCW90, actRotCW180, actRotOther, actDeskew })
        atbDrawing->addAction(a);

    // File menu.
    const QString file = QStringLiteral("File");
    actFilePrint = makeAction(QStringLiteral("Print..."), file, QKeySequence(), 0);
    actFilePrint->setObjectName(QStringLiteral("actFilePrint"));
    actFilePrintSetup = makeAction(QStringLiteral("Print Setup..."), file, QKeySequence(), 1000);
    connect(actFilePrint, &QAction::triggered, this, [this] {
        if (!ShowHelpInHelpMode(7170))
            guarded([this] { FilePrint(); });
    });
    bindAction(actFilePrintSetup, [this] {
        if (RunPrinterSetupDialog) {
            RunPrinterSetupDialog();
            return;
        }
        if (!printer_)
            printer_ = std::make_unique<QPrinter>();
        QPageSetupDialog dialog(printer_.get(), this);
        dialog.exec();
    });
    bindAction(actSave, [this] { FileSave(); });
    bindAction(actSaveAs, [this] { FileSaveAs(); });
    apmFile->insertAction(apmFile->actions().value(2), actFilePrint);
    apmFile->insertAction(apmFile->actions().value(3), actFilePrintSetup);
    apmFile->insertSeparator(apmFile->actions().value(4));
    connect(apmFile, &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });
    for (QAction* a : mnuHelp->actions()) {
        if (a->text() == QLatin1String("&Drawing Info...")) {
            actDrawingInfo = a;
            connect(a, &QAction::triggered, this, [this] { guarded([this] { ShowDrawingInfo(); }); });
        }
    }

    // View menu.
    const QString view = QStringLiteral("View");
    actStylePalette = makeAction(QStringLiteral("Style Palette"), view, QKeySequence(), 0);
    actStylePalette->setCheckable(true);
    bindAction(actStylePalette, [this] {
        SetShowStylePalette(!ShowStylePalette());
        UpdateStylePaletteVisibility();
    });
    bindAction(actDrawingComments, [this] { RepaintViewer(); });
    bindAction(actPointNumbers, [this] {
        engineOS().NumberPoints = !engineOS().NumberPoints;
        actPointNumbers->setChecked(engineOS().NumberPoints);
        if (SelectedViewer() && SelectedViewer()->isVisible())
            RepaintViewer();
    });
    actAntiAliasing = makeAction(QStringLiteral("&Anti-Aliasing"), view, QKeySequence(), 0);
    actAntiAliasing->setCheckable(true);
    bindAction(actAntiAliasing, [this] { LEADViewer->SetAnti_Aliasing(actAntiAliasing->isChecked()); });
    // Only one of the magnifier and pan windows is shown at a time.
    const auto onlyOne = [this](QAction* Chosen, QAction* Other, bool Pan) {
        connect(Chosen, &QAction::triggered, this, [this, Chosen, Other, Pan] {
            guarded([&] {
                TKroCustomViewer* v = SelectedViewer();
                if (Chosen->isChecked()) {
                    Other->setChecked(false);
                    if (v) {
                        if (Pan)
                            v->SetMagWindowVisible(false);
                        else
                            v->SetPanWindowVisible(false);
                    }
                }
                if (v)
                    v->SetEntitySnap(v->EntitySnap() && SnapEntityPoint());
            });
        });
    };
    onlyOne(actShowPanWindow, actShowMagWindow, true);
    onlyOne(actShowMagWindow, actShowPanWindow, false);
    mnuView->addSeparator();
    mnuView->addAction(actStylePalette);
    mnuView->addAction(actDrawingComments);
    mnuView->addAction(actPointNumbers);
    mnuView->addSeparator();
    mnuViewGrid = mnuView->addMenu(QStringLiteral("Grid"));
    mnuViewGridNone = mnuViewGrid->addAction(QStringLiteral("None"));
    mnuViewGridNone->setCheckable(true);
    connect(mnuViewGridNone, &QAction::triggered, this, [this] { ChooseGrid(0); });
    const char* stored[] = { "1'", "2'", "5'" };
    for (std::size_t i = 0; i < mnuViewGridSizes.size(); ++i) {
        QAction* item = mnuViewGrid->addAction(QString::fromLatin1(stored[i]));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { ChooseGrid(item->data().toInt()); });
        mnuViewGridSizes[i] = item;
    }
    mnuViewGrid->addSeparator();
    mnuViewGridColor = mnuViewGrid->addAction(QStringLiteral("Color"));
    mnuViewGridColor->setToolTip(QStringLiteral("Select the grid color"));
    mnuViewGridColor->setStatusTip(QStringLiteral("Select the grid color"));
    connect(mnuViewGridColor, &QAction::triggered, this, [this] {
        if (OSMachine().Busy())
            return;
        OSMachine().SetBusy(true);
        TKroAdvDrawListN& e = engineOS();
        SelectColorDlg1->SelectedColor = e.GridColor;
        SelectColorDlg1->SetFormStyler(afsTakeoff);
        const bool ok = SelectColorDlg1->Execute();
        OSMachine().SetBusy(false);
        if (ok && SelectColorDlg1->SelectedColor != e.GridColor) {
            e.GridColor = SelectColorDlg1->SelectedColor;
            RepaintViewer();
        }
    });
    connect(mnuViewGrid, &QMenu::aboutToShow, this, [this] { UpdateGridMenu(); });
    // Hidden as designed, together with the separator before it.
    mnuView->addSeparator()->setVisible(false);
    mnuView->addAction(actAntiAliasing);
    actAntiAliasing->setVisible(false);
    connect(mnuView, &QMenu::aboutToShow, this, [this] { UpdateViewMenu(); });

    // Options menu.
    mnuRubberbandWidth = mnuOptions->addMenu(QStringLiteral("Rubberband Width"));
    auto* widths = new QActionGroup(this);
    for (int w = 1; w <= 3; ++w) {
        QAction* item = mnuRubberbandWidth->addAction(QString::number(w));
        item->setCheckable(true);
        item->setData(w);
        widths->addAction(item);
        connect(item, &QAction::triggered, this, [this, w] { SetRubberbandWidth(w); });
    }
    connect(mnuRubberbandWidth, &QMenu::aboutToShow, this, [this] {
        const int w = KroRubberband().LineWidth();
        for (QAction* item : mnuRubberbandWidth->actions())
            item->setChecked(item->data().toInt() == (w == 2 || w == 3 ? w : 1));
    });
    mnuEntitySelection = mnuOptions->addMenu(QStringLiteral("Entity Selection"));
    actSelRelaxed = makeAction(QStringLiteral("Relaxed"), view, QKeySequence(), 1);
    actSelRelaxed->setCheckable(true);
    actSelStrict->setProperty(kActionTagProperty, 2);
    auto* selection = new QActionGroup(this);
    for (QAction* a : { actSelRelaxed, actSelStrict, actSelRecommended }) {
        selection->addAction(a);
        mnuEntitySelection->addAction(a);
    }
    for (QAction* a : { actSelRelaxed, actSelStrict }) {
        bindAction(a, [this, a] {
            const int type = a->property(kActionTagProperty).toInt();
            LEADViewer->SelectEntity = type;
            DXFViewer->SelectEntity = type;
        });
    }
    bindAction(actSelRecommended, [this] {
        const int type = EntitySelectionType(true, false, TabletAction());
        LEADViewer->SelectEntity = type;
        DXFViewer->SelectEntity = type;
    });
    connect(mnuEntitySelection, &QMenu::aboutToShow, this, [this] {
        if (actSelRecommended->isChecked() || !SelectedViewer())
            return;
        if (SelectedViewer()->SelectEntity == 2)
            actSelStrict->setChecked(true);
        else if (SelectedViewer()->SelectEntity == 1)
            actSelRelaxed->setChecked(true);
    });
    mnuOptions->addSeparator();
    mnuPanning = mnuOptions->addMenu(QStringLiteral("Panning"));
    actPanContinuous = mnuPanning->addAction(QStringLiteral("Continuous"));
    actPanDelayed = mnuPanning->addAction(QStringLiteral("Delayed"));
    auto* panning = new QActionGroup(this);
    for (QAction* a : { actPanContinuous, actPanDelayed }) {
        a->setCheckable(true);
        panning->addAction(a);
        const bool continuous = a == actPanContinuous;
        connect(a, &QAction::triggered, this, [this, continuous] {
            LEADViewer->SetPanContDisplay(continuous);
            DXFViewer->SetPanContDisplay(continuous);
        });
    }
    mnuPanning->addSeparator();
    mnuPanning->addAction(actShowTakeoff);
    actShowTakeoff->setText(QStringLiteral("Show Takeoff"));
    bindAction(actShowTakeoff, [this] {
        if (SelectedViewer())
            SelectedViewer()->SetShowTakeoffWhilePanning(actShowTakeoff->isChecked());
    });
    connect(mnuPanning, &QMenu::aboutToShow, this, [this] {
        const bool continuous = SelectedViewer() ? SelectedViewer()->PanContDisplay() : LEADViewer->PanContDisplay();
        (continuous ? actPanContinuous : actPanDelayed)->setChecked(true);
    });
    actAutoScroll = makeAction(QStringLiteral("AutoScroll"), view, QKeySequence(), 0);
    actAutoScroll->setCheckable(true);
    bindAction(actAutoScroll, [this] { enableAutoScroll_ = actAutoScroll->isChecked(); });
    mnuOptions->addAction(actAutoScroll);
    connect(mnuOptions, &QMenu::aboutToShow, this, [this] { UpdateOptionsMenu(); });
}

void TfrmAdvOSTakeoffMulti::UpdateViewMenu()
{
    TKroCustomViewer* v = SelectedViewer();
    actAntiAliasing->setEnabled(v && v->Allow_Anti_Aliasing());
    actAntiAliasing->setChecked(v && v->Anti_Aliasing());
    const TKroViewerType type = engineOS().ViewerType();
    actViewLayerList->setEnabled(v == DXFViewer || type == tv_CAD || type == tv_Vector);
    actStylePalette->setVisible(UseStyles());
    actStylePalette->setChecked(ShowStylePalette());
    actPointNumbers->setChecked(engineOS().NumberPoints);
}

void TfrmAdvOSTakeoffMulti::UpdateOptionsMenu()
{
    const bool cad = SelectedViewer() == DXFViewer;
    const bool vector = SelectedViewer() == LEADViewer && LEADViewer->IsVector();
    mnuEntitySelection->menuAction()->setEnabled(cad || vector);
    actAutoScroll->setChecked(enableAutoScroll_);
}

void TfrmAdvOSTakeoffMulti::UpdateDrawingMenu()
{
    TKroCustomViewer* v = SelectedViewer();
    const QImage& raster = viewerImage_->BitmapHdl().image();
    const int bits = viewerImage_->BitmapBits();
    const int colors = bits > 0 && bits <= 8 ? 1 << bits : 1 << 24;
    const bool dwf
        = QFileInfo(engineOS().FullDrawingFileName()).suffix().compare(QLatin1String("dwf"), Qt::CaseInsensitive) == 0;
    const bool enabled = TabletAction() == taNone && OSMachine().MouseAction() == osm_None && !OSMachine().Busy();
    const TKroDrawingMenuState s = DrawingMenuState(enabled, dwf, v == LEADViewer, LEADViewer->IsVector(),
        v && v->DrawingLoaded(), colors, raster.colorCount(), paletteModified_);
    if (QAction* rotate = mnuDrawing->actions().value(0))
        rotate->setEnabled(s.Rotate);
    for (QAction* a : { actRotCCW90, actRotCW90, actRotCW180 })
        a->setEnabled(s.Rotate);
    actRotOther->setEnabled(s.Other);
    actModifyPalette->setEnabled(s.ModifyPalette);
    actRestorePalette->setEnabled(s.RestorePalette);
    actDeskew->setEnabled(s.Deskew);
    actRotReset->setEnabled(enabled && v && v->DrawingLoaded());
}

void TfrmAdvOSTakeoffMulti::UpdateFileMenu()
{
    actSaveAs->setEnabled(CanSaveDrawing());
    actSave->setEnabled(actSaveAs->isEnabled() && fileSaved_);
}

void TfrmAdvOSTakeoffMulti::UpdateGridMenu()
{
    const TKroAdvDrawListN& e = engineOS();
    const int units = e.GetUnits();
    const std::array<TKroGridItem, 3> items = GridMenuItems(e.GetFactor(), units);
    for (std::size_t i = 0; i < items.size(); ++i) {
        mnuViewGridSizes[i]->setText(items[i].Caption);
        mnuViewGridSizes[i]->setData(items[i].Tag);
    }
    const int checked = CheckedGridItem(items, e.DrawGrid(), e.GridSize(), units);
    mnuViewGridNone->setChecked(checked == -1);
    for (std::size_t i = 0; i < items.size(); ++i)
        mnuViewGridSizes[i]->setChecked(checked == int(i));
}

void TfrmAdvOSTakeoffMulti::ChooseGrid(int Tag)
{
    TKroAdvDrawListN& e = engineOS();
    e.SetDrawGrid(Tag != 0);
    if (Tag != 0)
        e.SetGridSize(GridSizeOfTag(Tag, e.GetUnits()));
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::RotateDrawing(int Angle)
{
    TKroCustomViewer* v = SelectedViewer();
    if (Angle == 0 || !v || OSMachine().Busy() || rotating_)
        return;
    OSMachine().SetBusy(true);
    rotating_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Finish {
        TfrmAdvOSTakeoffMulti& w;
        ~Finish()
        {
            w.OSMachine().ShowStatusText(QString());
            w.DisplayChanged();
            w.OSMachine().SetBusy(false);
            w.rotating_ = false;
            QApplication::restoreOverrideCursor();
        }
    } finish { *this };
    OSMachine().ShowStatusText(QStringLiteral("Rotating Image"));
    DisplayChanged();
    v->doRotate(Angle, 0xFFFFFF);
    v->RestoreToFullSize();
    RepaintViewer();
    if (OnAfterRotate && TabletAction() != taRotateDeskew)
        OnAfterRotate(this);
    followViewerRotation(*v);
}

void TfrmAdvOSTakeoffMulti::followViewerRotation(TKroCustomViewer& View)
{
    // The entry's rotation and sizes, and the grid, follow the turned drawing.
    TKroAdvDrawListN& e = engineOS();
    e.SetRotation(View.Rotation());
    const TKroRealPoint extents = View.DrawingExtents();
    e.SetSizeX(roundHalfEvenInt(extents.X));
    e.SetSizeY(roundHalfEvenInt(extents.Y));
    if (&View == DXFViewer) {
        const TFRect r = DXFViewer->DrawingRectangle();
        setGrid(r.Left, r.Top, r.Right, r.Bottom);
    } else {
        setGrid(0, 0, View.SizeX(), View.SizeY());
    }
}

void TfrmAdvOSTakeoffMulti::DeskewFromLine(const GKernel::RXYCoord& P1, const GKernel::RXYCoord& P2)
{
    if (const std::optional<int> angle = DeskewAngle(P1.X, P1.Y, P2.X, P2.Y))
        RotateDrawing(*angle);
}

void TfrmAdvOSTakeoffMulti::StartDeskew()
{
    if (ShowMessage(QStringLiteral("Align Drawing"),
            QStringLiteral("Digitize two points on a horizontal line. A large distance between the points results in "
                           "the best alignment."),
            mtConfirmation, mbOKCancel, 0, mbOK)
        != mrOk)
        return;
    TKroAdvDrawListN& e = engineOS();
    e.SetSRC(QStringLiteral("**"));
    if (TKroPointList* points = e.CurrentList())
        points->Clear();
    TKroOSTakeoffMachine& m = OSMachine();
    m.ScaleState = 1;
    m.ShowStatusText(QStringLiteral("Digitize first point on horizontal line."));
    m.SetTabletAction(taDeskew);
    m.SetMouseAction(osm_Draw);
    RestoreTakeoffCursor();
    OpenTabletContext();
    m.ResetPointEntry();
    DisplayChanged();
}

void TfrmAdvOSTakeoffMulti::ZoomAt(double Zoom, int X, int Y)
{
    if (TKroCustomViewer* v = SelectedViewer())
        v->ZoomAtScreen(X, Y, Zoom);
}

void TfrmAdvOSTakeoffMulti::PrepareTakeoffWindow()
{
    TfrmAdvOSTakeoff_Base::PrepareTakeoffWindow();
    TKroAdvDrawListN& e = engineOS();
    TKroTakeoffDisplay& d = OSMachine().Display();
    if (SelectedViewer() == DXFViewer) {
        d.FactorLabel = CadFactorLabel(e.GetUnits(), e.GetFactor(), e.DualScale(), e.FactorY());
        d.InfoScalePanel = d.ScaleLabel + QStringLiteral("  ") + d.FactorLabel;
    }
    fileSaved_ = false;
    const bool running = TabletAction() != taNone;
    actShowPanWindow->setEnabled(running);
    actShowMagWindow->setEnabled(running);
    const bool entities = running && actViewLayerList->isEnabled();
    actSnapEntityPoint->setEnabled(entities);
    actSelectEntity->setEnabled(entities);
    // A checked mode is applied again to the viewer now shown: twice through its handler.
    for (QAction* a : { actSnapEntityPoint, actSelectEntity }) {
        if (a->isChecked() && a->isEnabled()) {
            a->trigger();
            a->trigger();
        }
    }
    if (TKroCustomViewer* v = SelectedViewer()) {
        v->SetPanWindowVisible(false);
        v->SetMagWindowVisible(false);
    }
    ignoreViewChanges_ = false;
    OSMachine().RubberBandOff();
    DisplayChanged();
}

void TfrmAdvOSTakeoffMulti::UpdateViewStatus()
{
    if (SelectedViewer())
        OSMachine().UpdateViewStatus();
}

void TfrmAdvOSTakeoffMulti::ViewStatusPanels(QString& ZoomPanel, QString& SnapPanel)
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || !v->DrawingLoaded())
        return;
    v->UpdatePanWindow();
    ZoomPanel = ZoomStatusText(v->Scale(), QLocale().decimalPoint().front());
    // The takeoff bar's first panel is not one the machine's display fills.
    sbDigitizer->SetText(0, ZoomPanel);
    if (v->SupportsEntitySnap()) {
        const QString entity = EntityStatusText(v->EntitySnap(), v->SelectEntityEnable());
        if (!entity.isEmpty())
            SnapPanel = entity;
    }
}

QString TfrmAdvOSTakeoffMulti::GetDrawingInfoText()
{
    TKroCustomViewer* v = SelectedViewer();
    const bool loaded = v && DrawingLoaded();
    const TKroAdvDrawListN& e = engineOS();
    TKroDrawingScaleInfo scale;
    scale.Units = e.GetUnits();
    scale.Scale = e.GetScale();
    scale.Factor = e.GetFactor();
    scale.AdjFactor = e.AdjFactor();
    scale.ScaleY = e.YScale();
    scale.FactorY = e.FactorY();
    scale.AdjFactorY = e.AdjFactorY();
    return DrawingInfoText(loaded, loaded ? v->DrawingInfo() : QString(), scale, QLocale().decimalPoint().front());
}

void TfrmAdvOSTakeoffMulti::ShowDrawingInfo()
{
    const QString text = GetDrawingInfoText();
    KroAdvMessageDlg->SetWide(true);
    ShowMessage(QStringLiteral("Drawing Information"), text, mtInformation, mbOKOnly, 0, mbOK);
    KroAdvMessageDlg->SetWide(false);
    unsetCursor();
}

bool TfrmAdvOSTakeoffMulti::CanSaveDrawing()
{
    if (TabletAction() != taNone || SelectedViewer() != LEADViewer || !LEADViewer->DrawingLoaded())
        return false;
    const QFileInfo shown(LEADViewer->FullFileName());
    return shown.exists() && shown.isWritable();
}

bool TfrmAdvOSTakeoffMulti::IsDrawingResized()
{
    return SelectedViewer() == LEADViewer && engineOS().ViewerType() == tv_Raster
        && engineOS().Acrobat_Multiplier() != 1;
}

bool TfrmAdvOSTakeoffMulti::SaveChangedDrawing()
{
    QString name = LEADViewer->FullFileName();
    return SaveDialog(name);
}

bool TfrmAdvOSTakeoffMulti::writeDrawingPng(const QString& FileName)
{
    TKroVectorImage* image = openDialog_->LeadImage();
    if (!image)
        return false;
    // The raster is held at 8 bits or more; a two-level or 16-colour file is written at its own depth.
    const int bits = image->InfoBits();
    return image->Save(FileName, RasterFormat::PNG, 0, 0, bits == 1 || bits == 4 ? bits : 0);
}

bool TfrmAdvOSTakeoffMulti::SaveDialog(QString& sFileName)
{
    if (!openDialog_ || !LEADViewer->DrawingLoaded())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    TKroAdvDrawListN& e = engineOS();
    const QString oldName = e.FullDrawingFileName();
    const int oldPage = leadPage_;
    openDialog_->SetTheme(Theme());
    QString name = sFileName;
    if (viewerImage_->InfoTotalPages() > 1)
        name = PageFileName(name, oldPage);
    const QFileInfo info(name);
    const QString suggested = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".png"));
    QString chosen;
    if (RunSaveDrawingDialog) {
        chosen = RunSaveDrawingDialog(suggested);
    } else {
        QFileDialog dialog(this, QString(), info.path());
        dialog.setObjectName(QStringLiteral("dlgSaveDrawing"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("png"));
        dialog.setNameFilter(QStringLiteral("Portable Network Graphics (*.png)"));
        dialog.selectFile(QFileInfo(suggested).fileName());
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
        QApplication::restoreOverrideCursor();
    }
    if (chosen.isEmpty())
        return false;
    // The image shown, turned as it is, is the one written; the open dialog holds it from here on.
    TKroVectorImage* image = openDialog_->LeadImage();
    image->Assign(*viewerImage_);
    double multiplier = e.Acrobat_Multiplier();
    if (multiplier == 1 || multiplier == -1) {
        multiplier = -1;
        openDialog_->ResizeTIF(multiplier, false);
    }
    if (!writeDrawingPng(chosen)) {
        image->Assign(*viewerImage_);
        return false;
    }
    viewerImage_->Assign(*image);
    viewerImage_->UpdateDrawingBitmap();
    LEADViewer->SetDpiX(image->BitmapXRes());
    LEADViewer->SetDpiY(image->BitmapYRes());
    sFileName = chosen;
    openDialog_->ConvertToRaster(chosen, 1);
    LEADViewer->SetRotation(0);

    workingDir_ = QFileInfo(chosen).absolutePath();
    e.ReplaceDrawingFileInfo(oldName, chosen, tv_Raster, 1, oldPage);
    e.SetFullDrawingFileName(chosen, 1);
    LEADViewer->SetViewerType(tv_Raster);
    LEADViewer->SetFullFileName(chosen);
    leadPage_ = 1;
    ShowDrawingStatus(chosen, 1, tv_Raster);
    e.setDrawingFileInfo(chosen, 1, LEADViewer->DpiX(), LEADViewer->DpiY(), LEADViewer->SizeX(), LEADViewer->SizeY());
    e.SetAcrobat_Multiplier(1);
    e.SetRotation(0);
    haveSaved_ = true;
    savedFile_ = chosen;
    paletteModified_ = false;
    actSave->setEnabled(true);
    return true;
}

void TfrmAdvOSTakeoffMulti::FileSave()
{
    if (!openDialog_ || !LEADViewer->DrawingLoaded())
        return;
    // A save goes to the PNG of the last Save As only while that file is still the one shown.
    if (!haveSaved_ || LEADViewer->FullFileName() != savedFile_) {
        QString name = LEADViewer->FullFileName();
        SaveDialog(name);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    TKroVectorImage* image = openDialog_->LeadImage();
    image->Assign(*viewerImage_);
    if (!writeDrawingPng(savedFile_))
        return;
    openDialog_->ConvertToRaster(savedFile_, 1);
    LEADViewer->SetRotation(0);
    // The file now holds the turned image: the entry must not turn it again when it is opened.
    TKroAdvDrawListN& e = engineOS();
    e.SetRotation(0);
    e.SetSizeX(LEADViewer->SizeX());
    e.SetSizeY(LEADViewer->SizeY());
    paletteModified_ = false;
}

bool TfrmAdvOSTakeoffMulti::FileSaveAs()
{
    QString name = LEADViewer->FullFileName();
    if (!SaveDialog(name))
        return false;
    fileSaved_ = true;
    return true;
}

void TfrmAdvOSTakeoffMulti::FilePrint()
{
    currentPrintCell_ = 0;
    if (OnPrintFromTakeoff)
        OnPrintFromTakeoff();
    OSMachine().RubberBandOff();
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::GetNextPrintCell(QString& APrintCell, QString& ASRC)
{
    APrintCell.clear();
    TKroAdvDrawListN& e = engineOS();
    TKroCellListOS* cells = e.DrawingListOS().celllist();
    if (!cells)
        return;
    const int kept = cells->CellIndex();
    TKroPrintView view = TKroPrintView::Current;
    if (e.SelectedCells)
        view = TKroPrintView::Selection;
    else if (AllCells())
        view = TKroPrintView::All;
    const auto indexOf = [cells](const QString& Reference) {
        QString sheet, address;
        TKroCustomDrawList::ParseCellRef(Reference, sheet, address);
        for (int i = 0; i < cells->Count(); ++i) {
            if (cells->Names(i).compare(address, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const TKroPrintStep step = NextPrintCell(view, currentPrintCell_, cells->Count(), e.CellSelection, indexOf, kept);
    currentPrintCell_ = step.Next;
    if (step.Cell < 0)
        return;
    cells->SetCellIndex(step.Cell);
    APrintCell = e.compressDrawing();
    ASRC = cells->CellRef();
    cells->SetCellIndex(kept);
}

// ---------------------------------------------------------------------------------------------
// Object editing, comments and styles

namespace {
// The style example and, lacking its own, the style palette answer help mode with this topic.
constexpr int kStyleHelpContext = 3050;
// The takeoff window's own topic.
constexpr int kTakeoffHelpContext = 182;

// Lets a press on a widget serve help mode only.
class HelpModePress : public QObject {
public:
    HelpModePress(QWidget* Watched, std::function<bool()> Handler)
        : QObject(Watched)
        , handler_(std::move(Handler))
    {
        Watched->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonPress && handler_())
            return true;
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<bool()> handler_;
};
} // namespace

void TfrmAdvOSTakeoffMulti::buildObjectParts()
{
    const QString select = QStringLiteral("Takeoff Select");
    const QString edit = QStringLiteral("Takeoff Edit");
    actTOCopy = makeAction(QStringLiteral("Copy Selected Object"), select, QKeySequence(), 0);
    actTOMove = makeAction(QStringLiteral("Move Selected Object"), select, QKeySequence(), 0);
    actTOCancelMove = makeAction(QStringLiteral("Cancel Move"), select, QKeySequence(), 0);
    actTOStopCopy = makeAction(QStringLiteral("Stop Copying"), select, QKeySequence(), 0);
    actTORotateCCW90 = makeAction(QStringLiteral("Rotate CCW 90"), select, QKeySequence(), -90);
    actTORotateCW90 = makeAction(QStringLiteral("Rotate CW 90"), select, QKeySequence(), 90);
    actTORotateCW180 = makeAction(QStringLiteral("Rotate CW 180"), select, QKeySequence(), 180);
    // The flip names are crossed: the horizontal mirror flips vertically.
    actTOMirrorHoriz = makeAction(QStringLiteral("Flip Vertically"), select, QKeySequence(), 10);
    actTOMirrorVert = makeAction(QStringLiteral("Flip Horizontally"), select, QKeySequence(), 20);
    actTOEditDeletePoint = makeAction(QStringLiteral("Delete Point"), edit, QKeySequence(), -1);
    actTOEditArc = makeAction(QStringLiteral("Change to Arc"), edit, QKeySequence(), -1);
    actTOEditUndo = makeAction(QStringLiteral("Undo"), edit, QKeySequence(Qt::CTRL | Qt::Key_Z), 0);
    actTOEditCancel = makeAction(QStringLiteral("Cancel Edit"), edit, QKeySequence(), 1);
    actTOEditFinish = makeAction(QStringLiteral("Finish Edit"), edit, QKeySequence(), 0);
    // The hosts ask for an action's shortcut by its name.
    const std::pair<QAction*, const char*> names[] = { { actTOCopy, "actTOCopy" }, { actTOMove, "actTOMove" },
        { actTOCancelMove, "actTOCancelMove" }, { actTOStopCopy, "actTOStopCopy" },
        { actTORotateCCW90, "actTORotateCCW90" }, { actTORotateCW90, "actTORotateCW90" },
        { actTORotateCW180, "actTORotateCW180" }, { actTOMirrorHoriz, "actTOMirrorHoriz" },
        { actTOMirrorVert, "actTOMirrorVert" }, { actTOEditDeletePoint, "actTOEditDeletePoint" },
        { actTOEditArc, "actTOEditArc" }, { actTOEditUndo, "actTOEditUndo" }, { actTOEditCancel, "actTOEditCancel" },
        { actTOEditFinish, "actTOEditFinish" } };
    for (const auto& [a, name] : names)
        a->setObjectName(QString::fromLatin1(name));
    actTOEditDeletePoint->setEnabled(false);

    bindAction(actTOCopy, [this] { CopySelectedObject(); });
    bindAction(actTOMove, [this] { MoveSelectedObject(); });
    bindAction(actTOCancelMove, [this] { EndCopyMove(); });
    bindAction(actTOStopCopy, [this] { EndCopyMove(); });
    for (QAction* a : { actTORotateCCW90, actTORotateCW90, actTORotateCW180, actTOMirrorHoriz, actTOMirrorVert })
        bindAction(a, [this, a] { RotateSelectedObject(a->property(kActionTagProperty).toInt()); });
    bindAction(actTOEditDeletePoint, [this] { DeleteEditPoint(); });
    bindAction(actTOEditArc, [this] { ChangeToArc(); });
    bindAction(actTOEditUndo, [this] { UndoEdit(); });
    bindAction(actTOEditCancel, [this] { EndEdit(false); });
    bindAction(actTOEditFinish, [this] { EndEdit(true); });

    // Edit Selected Object edits vertices here; a comment still opens the comment editor.
    actTOEdit->setText(QStringLiteral("Edit Selected Object"));
    disconnect(actTOEdit, &QAction::triggered, this, nullptr);
    bindAction(actTOEdit, [this] { EditSelectedObject(); });
    bindAction(actAnnotate, [this] { AddComment(); });
    bindAction(actSelectObject, [this] {
        syncObjectCursor();
        OSMachine().RubberBandOff();
        RepaintViewer();
        // Stores the view and sizes the selection radius to it: a drawing shown as loaded has not
        // changed its view yet.
        viewChanged();
    });
    connect(popCancel, &QAction::triggered, this, [this] { syncObjectCursor(); });
    popCancel->setText(QStringLiteral("Cancel Select Object"));

    apmViewEdit->clear();
    apmViewEdit->addAction(actTOEditDeletePoint);
    apmViewEdit->addAction(actTOEditArc);
    apmViewEdit->addSeparator();
    apmViewEdit->addAction(actTOEditUndo);
    apmViewEdit->addSeparator();
    apmViewEdit->addAction(actTOEditCancel);
    apmViewEdit->addAction(actTOEditFinish);
    apmCopyMove->clear();
    mnuStopCancel = apmCopyMove->addAction(StopCommandCaption(TKroObjectCommand::Move));
    mnuStopCancel->setObjectName(QStringLiteral("mnuStopCancel"));
    connect(mnuStopCancel, &QAction::triggered, this,
        [this] { (copyMoveCommand_ == TKroObjectCommand::Copy ? actTOStopCopy : actTOCancelMove)->trigger(); });
    connect(apmViewEdit, &QMenu::aboutToShow, this, [this] { editPopupOpening(); });
    connect(apmCopyMove, &QMenu::aboutToShow, this, [this] { editPopupOpening(); });

    // The view popup's object items go before its Cancel item.
    QList<QAction*> items = popView->actions();
    const int cancelAt = int(items.indexOf(popCancel));
    QAction* before = cancelAt > 0 && items[cancelAt - 1]->isSeparator() ? items[cancelAt - 1] : popCancel;
    popViewSelectLayer = new QAction(actSelectLayers->text(), popView);
    popViewSelectLayer->setObjectName(QStringLiteral("popViewSelectLayer"));
    connect(popViewSelectLayer, &QAction::triggered, actSelectLayers, &QAction::trigger);
    popView->insertAction(before, popViewSelectLayer);
    popView->insertSeparator(before);
    popViewCopySelObj = new QAction(actTOCopy->text(), popView);
    popViewCopySelObj->setObjectName(QStringLiteral("popViewCopySelObj"));
    connect(popViewCopySelObj, &QAction::triggered, actTOCopy, &QAction::trigger);
    popView->insertAction(before, popViewCopySelObj);
    popViewMoveSelObj = new QAction(actTOMove->text(), popView);
    popViewMoveSelObj->setObjectName(QStringLiteral("popViewMoveSelObj"));
    connect(popViewMoveSelObj, &QAction::triggered, actTOMove, &QAction::trigger);
    popView->insertAction(before, popViewMoveSelObj);
    popViewRotateSelObj = new QMenu(QStringLiteral("Rotate Selected Object"), popView);
    popViewRotateSelObj->setObjectName(QStringLiteral("popViewRotateSelObj"));
    for (QAction* a : { actTORotateCCW90, actTORotateCW90, actTORotateCW180, actTOMirrorHoriz, actTOMirrorVert })
        popViewRotateSelObj->addAction(a);
    popView->insertMenu(before, popViewRotateSelObj);
    popViewChangeSign = new QAction(QStringLiteral("Change Sign"), popView);
    popViewChangeSign->setObjectName(QStringLiteral("popViewChangeSign"));
    connect(popViewChangeSign, &QAction::triggered, this, [this] {
        if (!ShowHelpInHelpMode(kTakeoffHelpContext))
            ChangeSign();
        DisplayChanged();
    });
    popView->insertAction(before, popViewChangeSign);
    // After the generic handling, which is connected first.
    connect(popView, &QMenu::aboutToShow, this, [this] { objectPopupOpening(); });

    // Styles: the menu, the palette and the combo all end in the style-set click.
    KroStyleSet1->OnStyleMenuClick = [this, generic = KroStyleSet1->OnStyleMenuClick](int Index, TSender Sender) {
        if (generic)
            generic(Index, Sender);
        StyleSetClicked(KroStyleSet1->StyleIndex());
    };
    StylePalette->OnStyleSelect = [this](int StyleIndex, const void*) {
        if (ShowHelpInHelpMode(kStyleHelpContext))
            return;
        KroStyleSet1->SetStyleIndex(StyleIndex);
        SelectStyleById(StyleIndex);
        ApplySelectedStyle();
    };
    StylePalette->OnGroupSelect = [this, generic = StylePalette->OnGroupSelect](const void* Sender) {
        if (ShowHelpInHelpMode(kStyleHelpContext))
            return;
        if (generic)
            generic(Sender);
    };
    new HelpModePress(KroStyleExample1, [this] { return ShowHelpInHelpMode(kStyleHelpContext); });
    ColorBox1->OnExit = [this, generic = ColorBox1->OnExit](TSender Sender) {
        if (generic)
            generic(Sender);
        OSMachine().RubberBandOff();
        RepaintViewer();
    };
}

void TfrmAdvOSTakeoffMulti::setObjectCursor(int Number)
{
    objectCursor_ = Number;
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    const QCursor c = kroCursor(Number);
    v->SetTakeoffCursor(c);
    // The raster/PDF viewer only keeps the cursor; it shows it at once when changed.
    if (v == LEADViewer)
        LEADViewer->ChangeTakeoffCursor(c);
}

void TfrmAdvOSTakeoffMulti::syncObjectCursor()
{
    const int number = ObjectCursorNumber(engineOS().ShowPoints(), TabletAction(), LastCursor());
    if (number == crKroSelect || number == crKroEdit)
        setObjectCursor(number);
    else
        RestoreTakeoffCursor();
}

void TfrmAdvOSTakeoffMulti::applyObjectState(TKroObjectCommand Command, TTabletAction ObjectType)
{
    TKroAdvDrawListN& e = engineOS();
    const TKroObjectCommandState s = ObjectCommandState(Command, ObjectType);
    // The edit state goes first: the mode's action states depend on it.
    e.SetEditObject(s.EditObject);
    e.Painter().SetCopyObject(s.CopyObject);
    OSMachine().SetTabletAction(s.Mode);
    e.SelectedPoint = -1;
    e.SetShowPoints(s.ShowPoints);
    setObjectCursor(s.Cursor);
    KroRubberband().BandOff();
    KroRubberband().SetEnabled(s.BandEnabled);
    if (TKroCustomViewer* v = SelectedViewer()) {
        QMenu* popup = s.Popup == TKroObjectPopup::Edit ? apmViewEdit
            : s.Popup == TKroObjectPopup::CopyMove      ? apmCopyMove
                                                        : popView;
        v->SetViewPopupMenu(popup);
    }
    OSMachine().UpdateActionStates();
}

void TfrmAdvOSTakeoffMulti::EditSelectedObject()
{
    TKroAdvDrawListN& e = engineOS();
    TKroPointList* list = e.CurrentList();
    if (!list || !e.PointSelected() || e.SelectedPoint >= list->Count())
        return;
    if (IsCommentAction(e.SelectedPointType())) {
        Machine().EditAnnotation();
        syncObjectCursor();
        RepaintViewer();
        return;
    }
    e.SetShowPoints(false);
    editObject_->Initialize(list, e.SelectedPoint, e.TabletAction(), true);
    e.EditPointList = editObject_->WorkingPointList();
    applyObjectState(TKroObjectCommand::Edit, editObject_->ObjectType());
    actTOEditDeletePoint->setEnabled(editObject_->AllowDelete());
    RepaintViewer();
}

bool TfrmAdvOSTakeoffMulti::beginObjectCommand(TKroObjectCommand Command)
{
    TKroAdvDrawListN& e = engineOS();
    TKroPointList* list = e.CurrentList();
    if (!list || !e.PointSelected() || e.SelectedPoint >= list->Count() || IsCommentAction(e.SelectedPointType()))
        return false;
    e.SetShowPoints(false);
    e.SetEditObject(false);
    editObject_->Initialize(list, e.SelectedPoint, e.TabletAction(), false);
    e.EditPointList = editObject_->WorkingPointList();
    if (Command == TKroObjectCommand::Select)
        return true;
    applyObjectState(Command, editObject_->ObjectType());
    actTOEditDeletePoint->setEnabled(false);
    // The copy outline follows the cursor, relative to the object's first point.
    TKroDrawListOSPainter& painter = e.Painter();
    painter.InitCopyCursor();
    const auto& points = editObject_->WorkingPointList()->ParsedLines();
    for (std::size_t i = 0; i < points.size(); ++i)
        painter.AddCopyPoint(int(i), GetScaledPoint(points[i].Point.X, points[i].Point.Y));
    painter.FinalizeCopyCursor();
    RepaintViewer();
    painter.ResetCursor();
    copyMoveCommand_ = Command;
    mnuStopCancel->setText(StopCommandCaption(Command));
    return true;
}

void TfrmAdvOSTakeoffMulti::CopySelectedObject()
{
    beginObjectCommand(TKroObjectCommand::Copy);
}

void TfrmAdvOSTakeoffMulti::MoveSelectedObject()
{
    beginObjectCommand(TKroObjectCommand::Move);
}

void TfrmAdvOSTakeoffMulti::PlaceObject(TTabletAction Mode, double X, double Y)
{
    if (!editObject_->PointList())
        return;
    if (Mode == taCopyObject) {
        editObject_->CopyObject(X, Y);
        RepaintViewer();
    } else if (Mode == taMoveObject) {
        editObject_->MoveObject(X, Y);
        EndCopyMove();
    }
}

void TfrmAdvOSTakeoffMulti::EndCopyMove()
{
    TKroAdvDrawListN& e = engineOS();
    const TTabletAction mode = TabletAction();
    if (mode != taCopyObject && mode != taMoveObject && !editObject_->PointList())
        return;
    e.Painter().SetCopyObject(false);
    e.Painter().SetCursor(-1, -1);
    e.EditPointList = nullptr;
    // Copies, moves and turns are written already; the working copy is let go.
    editObject_->FinishEdit(false);
    applyObjectState(TKroObjectCommand::Select, editObject_->ObjectType());
    actTOEditDeletePoint->setEnabled(false);
    OSMachine().SetLastButtonAction(ba_NoButton);
    OSMachine().ReCalculate(TabletAction());
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::RotateSelectedObject(int Tag)
{
    if (!beginObjectCommand(TKroObjectCommand::Select))
        return;
    TKroEditPointList* work = editObject_->WorkingPointList();
    if (work->Count() > 0 && TurnsObject(work->getPointAction(0))) {
        const TKroObjectTurn t = ObjectTurnForTag(Tag);
        editObject_->RotateObject(t.Radians, t.MirrorHoriz, t.MirrorVert);
    }
    EndCopyMove();
}

void TfrmAdvOSTakeoffMulti::ChangeSign()
{
    TKroAdvDrawListN& e = engineOS();
    TKroPointList* list = e.CurrentList();
    if (!list || !e.PointSelected() || e.SelectedPoint >= list->Count()
        || !ChangeSignAllowed(e.SelectedPointType()))
        return;
    const int cursor = list->Index();
    list->SetIndex(list->FindFirst(e.SelectedPoint));
    list->SetAction(ChangedSign(list->Action()));
    list->SetIndex(cursor);
    OSMachine().ReCalculate(TabletAction());
    e.SelectedPoint = -1;
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::DeleteEditPoint()
{
    if (!engineOS().EditObject() || !editObject_->WorkingPointList())
        return;
    editObject_->SetBusy(true);
    editObject_->DeleteSelectedPoint();
    editObject_->SetBusy(false);
    engineOS().SelectedPoint = -1;
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::ChangeToArc()
{
    if (!engineOS().EditObject() || !editObject_->WorkingPointList())
        return;
    const int index = editObject_->SelectedPoint();
    const QString refusal = ArcRefusal(index);
    if (!refusal.isEmpty()) {
        showMessageBox(QString::fromLatin1(kArcRefusalCaption), refusal, mtError, msgButtons({ mbOK }));
        return;
    }
    if (!editObject_->AllowArc())
        return;
    editObject_->SetBusy(true);
    editObject_->ChangeToArc(index);
    editObject_->SetBusy(false);
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::UndoEdit()
{
    if (!engineOS().EditObject() || !editObject_->WorkingPointList())
        return;
    editObject_->SetBusy(true);
    editObject_->Undo();
    editObject_->SetBusy(false);
    engineOS().SelectedPoint = -1;
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::EndEdit(bool Keep)
{
    TKroAdvDrawListN& e = engineOS();
    if (!e.EditObject() || !editObject_->WorkingPointList())
        return;
    editObject_->SetBusy(true);
    editObject_->FinishEdit(Keep);
    editObject_->SetBusy(false);
    e.EditPointList = nullptr;
    applyObjectState(TKroObjectCommand::Select, editObject_->ObjectType());
    OSMachine().SetLastButtonAction(ba_NoButton);
    OSMachine().ReCalculate(TabletAction());
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::EndObjectCommand(bool Keep)
{
    const TTabletAction mode = TabletAction();
    if (engineOS().EditObject())
        EndEdit(Keep);
    else if (mode == taCopyObject || mode == taMoveObject)
        EndCopyMove();
}

void TfrmAdvOSTakeoffMulti::objectPopupOpening()
{
    const TKroAdvDrawListN& e = engineOS();
    TKroObjectMenuInput in;
    in.ShowPoints = e.ShowPoints();
    in.PointSelected = e.PointSelected();
    in.SelectedAction = e.SelectedPointType();
    if (TKroCustomViewer* v = SelectedViewer()) {
        const bool cadEntity = v == DXFViewer && DXFViewer->SelectedEntity();
        const bool pdfEntity
            = v == LEADViewer && LEADViewer->IsVector() && LEADViewer->SelectedEntity().FEntityNumber >= 0;
        in.EntitySelected = cadEntity || pdfEntity;
    }
    const TKroObjectMenuState s = ObjectMenuState(in);
    actToDelSelObj->setEnabled(s.Delete);
    actTOEdit->setEnabled(s.Edit);
    actTOCopy->setEnabled(s.Copy);
    actTOMove->setEnabled(s.Move);
    for (QAction* a : { actTORotateCCW90, actTORotateCW90, actTORotateCW180, actTOMirrorHoriz, actTOMirrorVert })
        a->setEnabled(s.Rotate);
    popViewCopySelObj->setEnabled(s.Copy);
    popViewMoveSelObj->setEnabled(s.Move);
    popViewRotateSelObj->menuAction()->setEnabled(s.Rotate);
    popViewChangeSign->setEnabled(s.ChangeSign);
    popViewSelectLayer->setEnabled(s.SelectLayers && actSelectLayers->isEnabled());
    // The layer item belongs with the takeoff items, the object items with the selection items.
    const bool tail = TabletAction() == taMovePoint || TabletAction() == taEditObject;
    popViewSelectLayer->setVisible(!tail && !in.ShowPoints);
    for (QAction* a : { popViewCopySelObj, popViewMoveSelObj, popViewRotateSelObj->menuAction(), popViewChangeSign })
        a->setVisible(!tail && in.ShowPoints);
    viewChanged();
}

void TfrmAdvOSTakeoffMulti::editPopupOpening()
{
    const TKroEditObject& ed = *editObject_;
    const bool editing = engineOS().EditObject() && ed.WorkingPointList();
    actTOEditDeletePoint->setEnabled(editing && ed.AllowDelete());
    actTOEditArc->setEnabled(editing && ed.AllowArc());
    actTOEditUndo->setEnabled(editing && ed.AllowUndo());
}

TKroRealPoint TfrmAdvOSTakeoffMulti::snappedEditPoint(int X, int Y)
{
    const TKroRealPoint p = ScreenToDrawing(QPoint(X, Y));
    return MultiMachine().SnapTakeoffPoint(false, editObject_->ObjectType(), p.X, p.Y);
}

void TfrmAdvOSTakeoffMulti::editMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if ((Shift & Qt::AltModifier) || Button != Qt::LeftButton || !editObject_->WorkingPointList())
        return;
    TKroEditObject& ed = *editObject_;
    const TKroAdvDrawListN& e = engineOS();
    if (e.SelectedPoint >= 0 && e.SelectedPoint < ed.PointCount()) {
        ed.SetSelectedPoint(e.SelectedPoint);
        ed.SetDragging(true);
        KroRubberband().SetEnabled(ed.ObjectType() != taCount);
    } else if (CanInsertVertex(ed.AllowInsert(), ed.ObjectType())) {
        ed.NewPoint(ScreenToDrawing(QPoint(X, Y)));
        if (ed.SelectedPoint() < 0)
            return;
        ed.SetDragging(true);
        KroRubberband().SetEnabled(true);
        RepaintViewer();
    }
}

void TfrmAdvOSTakeoffMulti::editMouseMove(int X, int Y)
{
    TKroEditObject& ed = *editObject_;
    if (ed.Busy() || !ed.WorkingPointList())
        return;
    const TKroRealPoint p = ScreenToDrawing(QPoint(X, Y));
    MagnifierFollows(p);
    if (ed.Dragging()) {
        const TKroRealPoint q = MultiMachine().SnapTakeoffPoint(false, ed.ObjectType(), p.X, p.Y);
        const TKroDragBand band = DragBandPlan(ed.ObjectType(), ed.SelectedPoint(), ed.PointCount());
        if (band.Count > 0) {
            const TKroEditPointList& w = *ed.WorkingPointList();
            const TKroRealPoint third = band.Third >= 0 ? w.getPoint(band.Third) : TKroRealPoint();
            KroRubberband().Rubberband(w.getPoint(band.Anchor), q, third, true, EntitySnapActive(), band.Count);
        }
        return;
    }
    TKroAdvDrawListN& e = engineOS();
    const int before = e.SelectedPoint;
    // The radius follows the view, as it does when objects are selected.
    e.SelectRad = e.SelectRadius;
    e.TestEditPoint(p.X, p.Y);
    const int found = e.SelectedPoint;
    if (found == before)
        return;
    ed.SetSelectedPoint(found);
    const TDrawAction action = found >= 0 ? ed.WorkingPointList()->getPointAction(found) : daNone;
    OSMachine().ShowStatusText(EditPointStatus(found, action));
    DisplayChanged();
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::editMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (Button != Qt::LeftButton || !editObject_->WorkingPointList())
        return;
    TKroEditObject& ed = *editObject_;
    if ((Shift & Qt::AltModifier) && ed.SelectedPoint() >= 0 && ed.AllowDelete()) {
        ed.SetDragging(false);
        DeleteEditPoint();
        KroRubberband().BandOff();
        KroRubberband().SetEnabled(false);
        RepaintViewer();
        return;
    }
    if (!ed.Dragging())
        return;
    ed.UpdateSelectedPoint(snappedEditPoint(X, Y));
    ed.SetDragging(false);
    KroRubberband().BandOff();
    KroRubberband().SetEnabled(false);
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::AddComment()
{
    TKroAdvDrawListN& e = engineOS();
    e.Painter().SetCursor(-1, -1);
    OSMachine().CloseAreaEndLine();
    RepaintViewer();
    actAnnotate->setChecked(true);
    TKroAdvAnnotateDlg& d = *AnnotateDlg;
    d.Clear();
    d.LineColor = e.GetLineColor();
    d.TakeoffCell = true;
    if (TKroCustomViewer* v = SelectedViewer())
        d.Zoom = AnnotationZoom(v->DpiX(), ScreenInfo::current().pixelsPerInch, v->Scale(), v == DXFViewer);
    const bool ok = RunCommentDialog ? RunCommentDialog(d) : d.Execute();
    const bool accepted = ok && !d.Lines.isEmpty();
    if (accepted)
        e.AnnotateCursor = d.AnnotateRect();
    MultiMachine().BeginComment(accepted);
    DisplayChanged();
}

void TfrmAdvOSTakeoffMulti::StyleSetClicked(int StyleIndex)
{
    TKroAdvDrawListN& e = engineOS();
    const TKroAdvStyleSet& set = *KroStyleSet1;
    {
        // The engine takes the style whole; the controls follow without acting on it again.
        const bool inhibit = OSMachine().InhibitChanges();
        OSMachine().SetInhibitChanges(true);
        e.SetFillStyle(set.FillStyle());
        e.SetLineColor(set.LineColor());
        e.SetLineStyle(set.LineStyle());
        e.SetLineWidth(set.LineWidth());
        e.SetPointStyle(set.PointStyle());
        e.SetStyle(set.StyleIndex());
        OSMachine().SetInhibitChanges(inhibit);
    }
    StylePalette->SetSelectedStyle(StyleIndex);
    ShowStyleName();
    OSMachine().RubberBandOff();
    const TTabletAction mode = TabletAction();
    KroRubberband().SetLineColor(RubberBandColorFor(mode, e.GetLineColor()));
    if (mode != taNone)
        RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::ApplySelectedStyle()
{
    TfrmAdvOSTakeoff_Base::ApplySelectedStyle();
    // Loading the style controls only shows the cell's style.
    const QModelIndex node = cmbStyle->SelectedItem();
    if (OSMachine().InhibitChanges() || !node.isValid() || node.data(Qt::UserRole).value<TStyleNodeFields>().IsGroup)
        return;
    StyleSetClicked(KroStyleSet1->StyleIndex());
}

void TfrmAdvOSTakeoffMulti::afterSimpleStyle()
{
    TKroAdvDrawListN& e = engineOS();
    TKroDrawingListOS& list = e.DrawingListOS();
    // New drawings start with the last choice.
    list.SetDefaultLineColor(e.GetLineColor());
    list.SetDefaultLineWidth(e.GetLineWidth());
    list.SetDefaultLineStyle(e.GetLineStyle());
    list.SetDefaultPointStyle(e.GetPointStyle());
    list.SetDefaultFillStyle(e.GetFillStyle());
    if (TabletAction() != taNone)
        RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::SetDrawColor(TColor Value)
{
    if (OSMachine().Busy() || OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawColor(Value);
    KroRubberband().SetLineColor(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::SetDrawLineStyle(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawLineStyle(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::SetDrawPointStyle(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawPointStyle(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::SetDrawFillStyle(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawFillStyle(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::SetDrawLineWidth(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawLineWidth(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::GetStyle()
{
    LoadStyleControls();
}

void TfrmAdvOSTakeoffMulti::DisplayChanged()
{
    TfrmAdvOSTakeoff_Base::DisplayChanged();
    if (!mnuStyle)
        return;
    const bool styles = StyleMenuEnabled(TabletAction());
    mnuStyle->menuAction()->setEnabled(styles);
    if (mnuStyleSimple)
        mnuStyleSimple->menuAction()->setEnabled(styles);
}

// ---------------------------------------------------------------------------------------------
// Loading: rotation, layouts, layers

void TfrmAdvOSTakeoffMulti::rotateLoadedDrawing(int Angle)
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || Angle == 0)
        return;
    {
        FlagScope fitting(restoring_);
        v->doRotate(Angle, 0xFFFFFF);
    }
    followViewerRotation(*v);
}

void TfrmAdvOSTakeoffMulti::fillLayouts()
{
    const QSignalBlocker block(cmbLayouts);
    cmbLayouts->clear();
    const std::shared_ptr<cad::CadDocument> graphic = DXFViewer->CADGraphic();
    if (!graphic)
        return;
    const TKroCadDocumentPreviewModel model(graphic);
    for (const int layout : SheetLayouts(model))
        cmbLayouts->addItem(model.LayoutName(layout), layout);
    cmbLayouts->setVisible(fileType_ != zxft_CAD2);
}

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
    for (QAction* a : { actCADColor, actCADMono, ACTCADThickLines, actCADThinLines, actCADBonW, actCADWonB })
        a->setCheckable(true);
    actCADColor->setChecked(colors);
    actCADMono->setChecked(!colors);
    ACTCADThickLines->setChecked(thick);
    actCADThinLines->setChecked(!thick);
    actCADBonW->setChecked(white);
    actCADWonB->setChecked(!white);
    if (openDialog_)
        SelectLayout(openDialog_->LoadedPageCAD());
}

// ---------------------------------------------------------------------------------------------
// Replacing a drawing's file and opening many

int TfrmAdvOSTakeoffMulti::DoReplaceDrawing()
{
    if (openDialog_)
        openDialog_->setWindowTitle(QStringLiteral("Open Drawing File"));
    TKroAdvDrawListOS& e = engineOS();
    const QString old = e.FullDrawingFileName();
    const int oldPage = e.FullDrawingPage();
    QString chosen = old;
    int chosenPage = oldPage;
    if (BrowseDrawingFile(chosen, chosenPage, true, false) != 1)
        return 0;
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
    return 1;
}

int TfrmAdvOSTakeoffMulti::IsAlreadyOpened(const QString& AFileName, int APage) const
{
    const TKroDrawingListOS& list = DrawListN().DrawingListOS();
    const int path = list.FindPath(extractFilePath(AFileName), -1);
    if (path < 0)
        return -1;
    return list.IndexOf(extractFileName(AFileName), APage, path);
}

void TfrmAdvOSTakeoffMulti::addDrawingUnloaded(const QString& FileName, int Page, bool UnknownResolution)
{
    TKroAdvDrawListOS& e = engineOS();
    TKroDrawingListOS& list = e.DrawingListOS();
    list.AddDrawing(FileName, Page, 4, 4);
    list.SetZoom(-1);
    if (UnknownResolution) {
        list.SetDpiX(-1);
        list.SetDpiY(-1);
    }
    SetViewerTypeForFileKind(fileType_);
    list.SetFirstOpen(true);
}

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
        engineOS().DrawingListOS().AddPath(extractFilePath(files.front().absoluteFilePath()));
        for (const QFileInfo& f : files) {
            if (IsAlreadyOpened(f.absoluteFilePath(), 1) < 0)
                addDrawingUnloaded(f.absoluteFilePath(), 1, false);
        }
        return;
    }
    FlagScope multi(multiOpen_);
    TAdvBusyDialog& busy = *BusyDialog1;
    busy.OnExecute = [this](TSender) { openFilesExecute(); };
    busy.Tag = DrawingManager ? 1 : 0;
    busy.Caption = OpenFilesCaption(FileExt);
    busy.SetProgressMax(2 * int(files.size()));
    busy.SetCancelVisible(true);
    busy.SetProgressVisible(true);
    busy.SetProgress(0);
    busy.UseTimer = true;
    busy.Execute();
}

bool TfrmAdvOSTakeoffMulti::acceptLoadedDrawing(bool Loaded)
{
    if (!Loaded || !OSSettings().MultiPreview || BusyDialog1->Tag != 0)
        return Loaded;
    doRestoretoFullSize();
    return StartFunction(QStringLiteral("(Open Drawing)"), taNone) == mrOk;
}

void TfrmAdvOSTakeoffMulti::openFilesExecute()
{
    TAdvBusyDialog& busy = *BusyDialog1;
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
        QCoreApplication::processEvents();
        busy.SetStatusMessage(OpenFilesStatus(f.fileName(), n, count));
        if (IsAlreadyOpened(file, 1) < 0) {
            if (openDialog_)
                openDialog_->SetAcrobatMultiplier(-1);
            const bool accepted = acceptLoadedDrawing(LoadDrawingFile(file, 1, true));
            busy.SetProgress(busy.GetProgress() + 1);
            if (busy.GetCancelled())
                return;
            if (accepted && IsAlreadyOpened(file, 1) < 0) {
                e.DrawingListOS().AddDrawing(file, 1, 4, 4);
                e.setFileInfo(file, 1, true);
                RecordLoadedDrawingInfo(OSSettings().MultiPreview);
                if (SelectedViewer())
                    SelectedViewer()->DrawingIndex = e.DrawingIndex();
            }
            if (openDialog_)
                openDialog_->ReleaseBuffers(fileType_);
        }
        busy.SetProgress(2 * n);
        if (busy.GetCancelled())
            return;
    }
}

void TfrmAdvOSTakeoffMulti::OpenPages(const QString& newFileName, int PageCount, bool DrawingManager)
{
    multiLoadFileName_ = newFileName;
    multiLoadPageCount_ = PageCount;
    fileType_ = FileKindFromExtension(newFileName);
    if (PageCount <= 0)
        return;
    if (DrawingManager || !OSSettings().MultiPreview) {
        for (int page = 1; page <= PageCount; ++page) {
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
    if (openDialog_)
        openDialog_->ReleaseBuffers(fileType_);
}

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
    list.SetRotation(Previewed && SelectedViewer() ? SelectedViewer()->Rotation() : 0);
    list.SetZoom(-1);
    SetViewerTypeForFileKind(fileType_);
    list.SetFirstOpen(false);
}

// ---------------------------------------------------------------------------------------------
// OK and the sub-windows

void TfrmAdvOSTakeoffMulti::BeforeCloseOK()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    TKroAdvDrawListOS& e = engineOS();
    e.SetRotation(v->Rotation());
    if (e.DrawingIndex() >= 0) {
        e.DrawingListOS().SetPanWindowHeight(v->PanWindowHeight());
        e.DrawingListOS().SetPanWindowWidth(v->PanWindowWidth());
    }
    // The viewer's raster is turned and resized in place, so its display bitmap and the raster a
    // later save writes are the same picture; the bitmap is only brought up to date.
    if (v == LEADViewer && TabletAction() == taNone && CanSaveDrawing() && (v->Rotation() != 0 || IsDrawingResized()))
        viewerImage_->UpdateDrawingBitmap();
}

void TfrmAdvOSTakeoffMulti::subWindowClosed()
{
    if (actShowPanWindow->isChecked())
        actShowPanWindow->trigger();
    else if (actShowMagWindow->isChecked())
        actShowMagWindow->trigger();
}

} // namespace zorvex

// =============================================================================================
// Layers, layer selection, CAD display, layouts and external references

namespace zorvex {

namespace {
constexpr int kLayersHelp = 4870;
constexpr int kCADColorHelp = 4880;
constexpr int kCADLinesHelp = 4890;
constexpr int kCADBackgroundHelp = 4900;
constexpr int kSelectLayersHelp = 7000;
constexpr int kXRefsHelp = 7130;
constexpr int kHideEmptyHelp = 7160;
constexpr int kHatchesHelp = 7280;
constexpr int kCADLayerPanelHelp = 3650;
constexpr int kPDFLayerPanelHelp = 2970;
const char* const kActionGroupProperty = "zorvexActionGroup";

void describe(QAction* Action, const QString& Caption, const QString& Hint, int Tag, int Group)
{
    Action->setText(Caption);
    if (!Hint.isEmpty()) {
        Action->setToolTip(Hint);
        Action->setStatusTip(Hint);
    }
    Action->setProperty(kActionTagProperty, Tag);
    Action->setData(Tag);
    if (Group != 0)
        Action->setProperty(kActionGroupProperty, Group);
}

// CAD painting held back for a scope.
struct CADUpdate {
    TKroDXFViewer_Base* v;
    explicit CADUpdate(TKroDXFViewer_Base* viewer)
        : v(viewer)
    {
        v->BeginUpdate();
    }
    ~CADUpdate() { v->EndUpdate(); }
};
} // namespace

void TfrmAdvOSTakeoffMulti::bindLayerAction(QAction* Action, int HelpContext, std::function<void()> Handler)
{
    connect(Action, &QAction::triggered, this, [this, HelpContext, Handler = std::move(Handler)] {
        if (ContextHelpMode()) {
            ShowHelpInHelpMode(HelpContext);
            DisplayChanged();
            return;
        }
        guarded([&] {
            Handler();
            DisplayChanged();
        });
    });
}

void TfrmAdvOSTakeoffMulti::buildLayerCommands()
{
    const QString cadCategory = QStringLiteral("CAD");
    describe(actViewLayerList, QStringLiteral("Layer List"), QStringLiteral("Show Layer List"), 1000, 99);
    describe(actLayers, QStringLiteral("Layers..."), QStringLiteral("Display Layer Selection Dialog"), 1000, 0);
    describe(actSelectLayers, QStringLiteral("Select Layers"), QString(), 0, 75);
    describe(actHideEmpty, QStringLiteral("Hide Empty"), QStringLiteral("Hide Empty Layers"), 1000, 0);
    describe(actCADColor, QStringLiteral("Color"), QStringLiteral("Show drawing in color"), 1001, 71);
    describe(actCADMono, QStringLiteral("Monochrome"), QStringLiteral("Show drawing in black and white."), 1000, 71);
    describe(ACTCADThickLines, QStringLiteral("Thick Lines"), QStringLiteral("Show drawing with designed line widths."), 1001, 72);
    describe(actCADThinLines, QStringLiteral("Thin Lines"), QStringLiteral("Show drawing with thin lines"), 1000, 72);
    describe(actCADBonW, QStringLiteral("Black on White"), QStringLiteral("Change background to white"), 1001, 73);
    describe(actCADWonB, QStringLiteral("White on Black"), QStringLiteral("Change background to black"), 1000, 73);
    actCADShowHatches = makeAction(QStringLiteral("Show Hatches"), cadCategory, QKeySequence(), 0, QStringLiteral("Enable/Disable Hatches"));
    actCADShowHatches->setProperty(kActionGroupProperty, 78);
    actCADShowHatches->setCheckable(true);
    actCADShowHatches->setChecked(true);
    for (QAction* a : { actCADColor, actCADMono, ACTCADThickLines, actCADThinLines, actCADBonW, actCADWonB })
        a->setCheckable(true);
    actCADColor->setChecked(true);
    ACTCADThickLines->setChecked(true);
    actCADBonW->setChecked(true);

    // The panel's own handler of the list action is replaced by the one below.
    disconnect(actViewLayerList, &QAction::triggered, this, nullptr);
    bindLayerAction(actViewLayerList, 0, [this] { ViewLayerListClick(); });
    bindLayerAction(actLayers, kLayersHelp, [this] { LayersClick(); });
    bindLayerAction(actHideEmpty, kHideEmptyHelp, [this] { HideEmptyClick(); });
    bindLayerAction(actSelectLayers, kSelectLayersHelp, [this] { SetSelectLayers(actSelectLayers->isChecked()); });
    for (QAction* a : { actCADColor, actCADMono })
        bindLayerAction(a, kCADColorHelp, [this, a] { CADDisplayClick(a); });
    for (QAction* a : { ACTCADThickLines, actCADThinLines })
        bindLayerAction(a, kCADLinesHelp, [this, a] { CADDisplayClick(a); });
    for (QAction* a : { actCADBonW, actCADWonB })
        bindLayerAction(a, kCADBackgroundHelp, [this, a] { CADDisplayClick(a); });
    bindLayerAction(actCADShowHatches, kHatchesHelp, [this] { ShowHatchesClick(); });

    // The CAD and Vector PDF menus.
    mnuCAD = new QMenu(QStringLiteral("CAD"), this);
    mnuCAD->setObjectName(QStringLiteral("mnuCAD"));
    mnuCADLayouts = mnuCAD->addMenu(QStringLiteral("Select layout"));
    mnuCADLayouts->setObjectName(QStringLiteral("mnuCADLayouts"));
    mnuCAD->addSeparator();
    mnuCAD->addAction(actSnapEntityPoint);
    mnuCAD->addAction(actSelectEntity);
    mnuCAD->addSeparator();
    for (QAction* a : { actLayers, actViewLayerList, actSelectLayers, actHideEmpty })
        mnuCAD->addAction(a);
    mnuCAD->addSeparator();
    mnuCAD->addAction(actCADColor);
    mnuCAD->addAction(actCADMono);
    mnuCAD->addSeparator();
    mnuCAD->addAction(ACTCADThickLines);
    mnuCAD->addAction(actCADThinLines);
    mnuCAD->addSeparator();
    mnuCAD->addAction(actCADBonW);
    mnuCAD->addAction(actCADWonB);
    mnuCAD->addSeparator();
    mnuCADExternalReferences = mnuCAD->addAction(QStringLiteral("External References..."));
    mnuCADExternalReferences->setObjectName(QStringLiteral("mnuCADExternalReferences"));
    bindLayerAction(mnuCADExternalReferences, kXRefsHelp, [this] { ExternalReferencesClick(); });
    mnuCAD->addAction(actCADShowHatches);
    connect(mnuCAD, &QMenu::aboutToShow, this, [this] { CADMenuPopup(); });
    connect(mnuCADLayouts, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : mnuCADLayouts->actions())
            a->setChecked(a->data().toInt() == cmbLayouts->currentIndex());
    });
    connect(mnuCADLayouts, &QMenu::triggered, this, [this](QAction* a) { guarded([&] { mnuCadLayoutClick(a); }); });

    mnuVector = new QMenu(QStringLiteral("Vector PDF"), this);
    mnuVector->setObjectName(QStringLiteral("mnuVector"));
    mnuVector->addAction(actSnapEntityPoint);
    mnuVector->addAction(actSelectEntity);
    mnuVector->addSeparator();
    for (QAction* a : { actLayers, actViewLayerList, actSelectLayers })
        mnuVector->addAction(a);
    // Beside the window's other menus, before Help.
    QAction* help = mnuHelp ? mnuHelp->menuAction() : nullptr;
    apmMain->insertMenu(help, mnuCAD);
    apmMain->insertMenu(help, mnuVector);
    mnuCAD->menuAction()->setVisible(false);
    mnuVector->menuAction()->setVisible(false);

    // The CAD toolbar: the layout combo and the CAD actions.
    lblLayouts = atbCAD->findChild<TKroAdvLabel*>();
    if (lblLayouts)
        lblLayouts->setText(QStringLiteral("Layout:"));
    for (QAction* a : { actCADBonW, actCADWonB, actViewLayerList, actSelectLayers, actHideEmpty, actSelectEntity,
             actSnapEntityPoint, actCADShowHatches })
        atbCAD->addAction(a);
    connect(cmbLayouts, qOverload<int>(&QComboBox::activated), this,
        [this](int Index) { guarded([&] { LayoutComboChange(Index); }); });

    // The layer-selection menu.
    apmSelectLayer->clear();
    for (const TKroLayerMenuEntry& entry : LayerMenuEntries()) {
        if (entry.SeparatorBefore)
            apmSelectLayer->addSeparator();
        QAction* a = apmSelectLayer->addAction(QString::fromLatin1(entry.Caption));
        const TKroLayerCommand command = entry.Command;
        layerMenuActions_[command] = a;
        connect(a, &QAction::triggered, this, [this, command] { guarded([&] { LayerCommand(command); }); });
    }
    connect(apmSelectLayer, &QMenu::aboutToShow, this, [this] { SelectLayerPopup(); });

    // The panel lends and takes back the current drawing's layer strings.
    LayerPanel->INISection = QStringLiteral("Layers Dialog");
    LayerPanel->UseINI = true;
    LayerPanel->OnGetLayerVisibility = [this](QString& Value, QObject*) {
        Value = engineOS().DrawingListOS().LayersVisible();
    };
    LayerPanel->OnGetLayerFreeze = [this](QString& Value, QObject*) { Value = engineOS().DrawingListOS().LayersFrozen(); };
    LayerPanel->OnUpdateLayerVisibility = [this](const QString& Value, QObject*) {
        engineOS().DrawingListOS().SetLayersVisible(Value);
    };
    LayerPanel->OnUpdateLayerFreeze = [this](const QString& Value, QObject*) {
        engineOS().DrawingListOS().SetLayersFrozen(Value);
    };
    LayerPanel->OnInvalidateSnapMatrix = [this](QObject*) {
        if (SelectedViewer() == LEADViewer)
            LEADViewer->SetSnapMatrixValid(false);
    };
    const auto repaintPdf = [this](QObject*) {
        if (SelectedViewer() == LEADViewer)
            LEADViewer->InvalidateControl();
    };
    LayerPanel->OnLayerClick = [repaintPdf](int, bool, QObject* Sender) { repaintPdf(Sender); };
    LayerPanel->OnShowAllClick = repaintPdf;
    LayerPanel->OnShowNoneClick = repaintPdf;
    LayerPanel->OnCloseClick = [this](QObject*) {
        actViewLayerList->setChecked(false);
        actLayers->setEnabled(LayersDialogEnabled(actViewLayerList->isEnabled(), false, LayerPanel->ButtonCount()));
        UpdateLayerPanelVisibility();
    };
    LayerPanel->OnHelpClick = [this](QObject*) {
        ShowHelpContext(layerPanelHelpContext_);
        unsetCursor();
    };
}

void TfrmAdvOSTakeoffMulti::afterDrawingShown()
{
    const bool cad = SelectedViewer() == DXFViewer;
    const bool vector = !cad && LEADViewer->ViewerType() == tv_Vector && LEADViewer->IsVector();
    ShowCADControls(cad);
    ShowVectorControls(vector);
    if (cad) {
        FillLayouts();
        SelectLayout(engineOS().FullDrawingPage());
        ApplyCADDisplayFlags();
        SetHatchState(IsDwgFileName(engineOS().FullDrawingFileName()), engineOS().EnableHatches());
        LoadCADLayers();
    } else if (vector) {
        LoadPDFLayers(leadPage_);
    } else {
        LayerPanel->Clear();
        UpdateLayerPanelVisibility();
    }
}

void TfrmAdvOSTakeoffMulti::LoadCADLayers()
{
    layerPanelHelpContext_ = kCADLayerPanelHelp;
    LayerPanel->SetViewer(DXFViewer);
    // The stored choice reaches the panel only once a viewer is attached.
    LayerPanel->SetHideEmptyLayers(actHideEmpty->isChecked());
    TKroDrawingListOS& list = engineOS().DrawingListOS();
    QString visible = list.LayersVisible();
    LayerPanel->HandleCADLayers(DXFViewer, visible, false, false);
    NormalizeLayerFlags(visible, DXFViewer->LayerCount());
    list.SetLayersVisible(visible);
    actLayers->setEnabled(
        LayersDialogEnabled(actViewLayerList->isEnabled(), actViewLayerList->isChecked(), LayerPanel->ButtonCount()));
    actSelectLayers->setEnabled(LayerPanel->ButtonCount() > 0);
    actHideEmpty->setChecked(LayerPanel->HideEmptyLayers());
    UpdateLayerPanelVisibility();
    DXFViewer->InvalidateControl();
}

void TfrmAdvOSTakeoffMulti::LoadPDFLayers(int Page)
{
    if (!LEADViewer->IsVector())
        return;
    // The page's layers and entities come from parsing it, which the open dialog leaves out.
    TKroVectorImage* image = LEADViewer->VectorImage();
    if (image && image->QuickPDF() && !image->PageParsed()) {
        // At the resolution the page was rendered at, so that entities lie on the pixels.
        const int dpi = image->BitmapXRes() > 0 ? image->BitmapXRes() : image->DPI();
        image->QuickPDF()->ParsePage(std::max(1, Page), image->PDFDocument(), dpi);
        LEADViewer->SetSnapMatrixValid(false);
    }
    LayerPanel->Page = Page;
    layerPanelHelpContext_ = kPDFLayerPanelHelp;
    TKroDrawingListOS& list = engineOS().DrawingListOS();
    QString visible = list.LayersVisible();
    LayerPanel->HandlePDFLayers(&LEADViewer->PdfLayerViewer(), visible, false, false);
    list.SetLayersVisible(visible);
    actLayers->setEnabled(
        LayersDialogEnabled(actViewLayerList->isEnabled(), actViewLayerList->isChecked(), LayerPanel->ButtonCount()));
    actSelectLayers->setEnabled(LayerPanel->ButtonCount() > 0);
    UpdateLayerPanelVisibility();
}

void TfrmAdvOSTakeoffMulti::UpdateLayerPanelVisibility()
{
    const bool cad = SelectedViewer() == DXFViewer && DXFViewer->DrawingLoaded();
    const bool vector = SelectedViewer() == LEADViewer && LEADViewer->ViewerType() == tv_Vector && LEADViewer->IsVector();
    LayerPanel->setVisible(LayerPanelShown(TabletAction(), cad, vector, actViewLayerList->isChecked()));
}

void TfrmAdvOSTakeoffMulti::ViewLayerListClick()
{
    actLayers->setEnabled(
        LayersDialogEnabled(actViewLayerList->isEnabled(), actViewLayerList->isChecked(), LayerPanel->ButtonCount()));
    UpdateLayerPanelVisibility();
}

int TfrmAdvOSTakeoffMulti::LayersClick()
{
    LayerPanel->INIFile = INIFile();
    LayerPanel->INISection = QStringLiteral("Layers Dialog");
    LayerPanel->UseINI = true;
    LayerPanel->AppColor = afsTakeoff->AppColor();
    LayerPanel->Theme = Theme();
    const int result = LayerPanel->ShowDialog([this](TfrmAdvLayers_II& Dialog) {
        Dialog.SetHelpContext(kLayersHelp);
        Dialog.SetHelpFile(HelpFile());
        if (ConfigureLayersDialog)
            ConfigureLayersDialog(Dialog);
    });
    RepaintViewer();
    return result;
}

void TfrmAdvOSTakeoffMulti::HideEmptyClick()
{
    LayerPanel->SetHideEmptyLayers(!LayerPanel->HideEmptyLayers());
    actHideEmpty->setChecked(LayerPanel->HideEmptyLayers());
}

void TfrmAdvOSTakeoffMulti::SetSelectLayers(bool On)
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || On == selectingLayers_) {
        actSelectLayers->setChecked(selectingLayers_);
        return;
    }
    if (On) {
        oldTabletAction_ = TabletAction();
        oldSelectEntity_ = v->SelectEntity;
        oldSelectEntityEnable_ = actSelectEntity->isChecked();
        oldSnapObject_ = actSnapEntityPoint->isChecked();
        if (DrawListN().ShowPoints())
            Machine().ToggleSelectObject();
        actZoomPanOff->trigger();
        KroRubberband().SetLineColor(clRed);
        if (!v->SelectEntityEnable())
            actSelectEntity->trigger();
        v->SelectEntity = 3;
        v->SetViewPopupMenu(apmSelectLayer);
        selectingLayers_ = true;
        Machine().SetTabletAction(taSelectLayer);
        layerList_.clear();
        OSMachine().ResetPointEntry();
    } else {
        OSMachine().RubberBandOff();
        KroRubberband().SetLineColor(clBlack);
        v->SetViewPopupMenu(popView);
        selectingLayers_ = false;
        Machine().SetTabletAction(oldTabletAction_);
        const TKroLayerSelectionEnd end = LayerSelectionEnd(oldSelectEntityEnable_, oldSnapObject_);
        if (end.ToggleSelection)
            actSelectEntity->trigger();
        if (end.ToggleSnap)
            actSnapEntityPoint->trigger();
        // Last: switching snap or selection on chooses a selection type of its own.
        v->SelectEntity = oldSelectEntity_;
        RepaintViewer();
    }
    actSelectLayers->setChecked(selectingLayers_);
}

QAction* TfrmAdvOSTakeoffMulti::LayerMenuAction(TKroLayerCommand Command) const
{
    const auto it = layerMenuActions_.find(Command);
    return it == layerMenuActions_.end() ? nullptr : it->second;
}

void TfrmAdvOSTakeoffMulti::SelectLayerPopup()
{
    TKroLayerMenuInput in;
    in.CADSelected = SelectedViewer() == DXFViewer;
    in.CADHasEntity = in.CADSelected && DXFViewer->SelectedEntity() != nullptr;
    in.PDFEntityNumber = !in.CADSelected && LEADViewer->IsVector() ? LEADViewer->SelectedEntity().FEntityNumber : -1;
    in.DisplayListEmpty = layerList_.empty();
    for (const auto& [command, action] : layerMenuActions_) {
        const TKroMenuItemState s = LayerMenuItemState(command, in);
        action->setEnabled(s.Enabled);
        action->setVisible(s.Visible);
    }
}

int TfrmAdvOSTakeoffMulti::selectedEntityLayer() const
{
    if (SelectedViewer() == DXFViewer)
        return DXFViewer->SelectedEntity() ? DXFViewer->ClosestPoint().Layer : -1;
    if (SelectedViewer() == LEADViewer && LEADViewer->IsVector()) {
        const TKroPDFEntity e = LEADViewer->SelectedEntity();
        return PdfEntityForLayerMenu(e.FEntityNumber) ? e.FLayer : -1;
    }
    return -1;
}

void TfrmAdvOSTakeoffMulti::LayerCommand(TKroLayerCommand Command)
{
    DoLayerCommand(Command, selectedEntityLayer());
}

void TfrmAdvOSTakeoffMulti::storeFrozenFromViewer()
{
    std::vector<bool> frozen(static_cast<size_t>(std::max(0, DXFViewer->LayerCount())));
    for (int i = 0; i < DXFViewer->LayerCount(); ++i)
        frozen[static_cast<size_t>(i)] = DXFViewer->getIsFrozen(i);
    QString f = engineOS().DrawingListOS().LayersFrozen();
    StoreFrozenFlags(f, frozen);
    engineOS().DrawingListOS().SetLayersFrozen(f);
}

void TfrmAdvOSTakeoffMulti::DoLayerCommand(TKroLayerCommand Command, int Layer)
{
    using C = TKroLayerCommand;
    if (Command == C::Cancel) {
        SetSelectLayers(false);
        return;
    }
    if (Command == C::ClearDisplayList) {
        layerList_.clear();
        return;
    }
    const bool cad = SelectedViewer() == DXFViewer;
    const bool pdf = !cad && SelectedViewer() == LEADViewer && LEADViewer->IsVector();
    if (!cad && !pdf)
        return;
    if (!cad && LayerCommandIsCADOnly(Command))
        return;
    const bool needsLayer = Command == C::HideLayer || Command == C::HideOtherLayers || Command == C::FreezeLayer
        || Command == C::FreezeOtherLayers || Command == C::AddToDisplayList;
    if (needsLayer && (Layer < 0 || (cad && Layer >= DXFViewer->LayerCount())))
        return;
    if (Command == C::AddToDisplayList) {
        layerList_.push_back(Layer);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TKroDrawingListOS& list = engineOS().DrawingListOS();
    QString visible = list.LayersVisible();
    QString frozen = list.LayersFrozen();
    if (cad) {
        OSMachine().RubberBandOff();
        DXFViewer->ResetSelectedEntity(false);
        {
            CADUpdate update(DXFViewer);
            switch (Command) {
            case C::HideLayer: {
                const bool inhibited = DXFViewer->LayerChangeInhibit();
                DXFViewer->SetLayerChangeInhibit(true);
                LayerPanel->HideLayerCAD(DXFViewer, Layer, visible);
                DXFViewer->SetLayerChangeInhibit(inhibited);
                break;
            }
            case C::HideOtherLayers:
                LayerPanel->HideOtherLayersCAD(DXFViewer, Layer, visible);
                break;
            case C::ShowAll:
                LayerPanel->ShowClick(true);
                break;
            case C::FreezeLayer:
                LayerPanel->FreezeLayerCAD(DXFViewer, Layer, frozen);
                break;
            case C::FreezeOtherLayers:
                LayerPanel->FreezeOtherLayersCAD(DXFViewer, Layer, frozen);
                break;
            case C::ThawAllLayers:
                LayerPanel->FreezeClick(false);
                break;
            case C::ShowDisplayList:
                LayerPanel->ShowLayerListCAD(DXFViewer, layerList_, visible);
                break;
            case C::HideDisplayList:
                LayerPanel->HideLayerListCAD(DXFViewer, layerList_, visible);
                break;
            case C::FreezeDisplayList:
                LayerPanel->FreezeLayerListCAD(DXFViewer, layerList_, frozen);
                break;
            case C::ThawDisplayList:
                LayerPanel->ThawLayerListCAD(DXFViewer, layerList_, frozen);
                break;
            default:
                break;
            }
        }
        switch (LayerCommandString(Command)) {
        case TKroLayerString::Visible:
            list.SetLayersVisible(visible);
            break;
        case TKroLayerString::Frozen:
            list.SetLayersFrozen(frozen);
            storeFrozenFromViewer();
            break;
        default:
            break;
        }
        DXFViewer->UpdateLayout();
        DXFViewer->InvalidateControl();
        return;
    }
    // Vector PDF: only visibility; the page's layers must exist for a single layer.
    TKroPdfLayerViewer& layers = LEADViewer->PdfLayerViewer();
    if (needsLayer && !LEADViewer->HasLayers())
        return;
    LEADViewer->SetPDFPaintInhibit(true);
    switch (Command) {
    case C::HideLayer:
        LayerPanel->HideLayerPDF(&layers, Layer, visible);
        break;
    case C::HideOtherLayers:
        LayerPanel->HideOtherLayersPDF(&layers, Layer, visible);
        break;
    case C::ShowAll:
        LayerPanel->ShowClick(true);
        break;
    case C::ShowDisplayList:
        LayerPanel->ShowLayerListPDF(&layers, layerList_, visible);
        break;
    case C::HideDisplayList:
        LayerPanel->HideLayerListPDF(&layers, layerList_, visible);
        break;
    default:
        break;
    }
    if (LayerCommandString(Command) == TKroLayerString::Visible)
        list.SetLayersVisible(visible);
    LEADViewer->SetSnapMatrixValid(false);
    LEADViewer->SetPDFPaintInhibit(false);
    layers.RepaintViewer();
    LEADViewer->InvalidateControl();
}

void TfrmAdvOSTakeoffMulti::CADDisplayClick(QAction* Sender)
{
    OSMachine().RubberBandOff();
    const bool first = CADPairFirstChecked(Sender->data().toInt());
    TKroAdvDrawListOS& e = engineOS();
    if (Sender == actCADColor || Sender == actCADMono) {
        actCADColor->setChecked(first);
        actCADMono->setChecked(!first);
        DXFViewer->SetDisplayColor(first);
        e.SetShowColors(first);
    } else if (Sender == ACTCADThickLines || Sender == actCADThinLines) {
        ACTCADThickLines->setChecked(first);
        actCADThinLines->setChecked(!first);
        DXFViewer->SetDisplayWeighted(first);
        e.SetShowThickLines(first);
    } else if (Sender == actCADBonW || Sender == actCADWonB) {
        const bool inhibited = DXFViewer->PaintInhibit();
        DXFViewer->SetPaintInhibit(true);
        actCADBonW->setChecked(first);
        actCADWonB->setChecked(!first);
        DXFViewer->SetDisplayWhiteBackground(first);
        e.SetWhiteBackground(first);
        DXFViewer->SetPaintInhibit(inhibited);
    }
    DXFViewer->InvalidateControl();
}

void TfrmAdvOSTakeoffMulti::ApplyCADDisplayFlags()
{
    const TKroAdvDrawListOS& e = engineOS();
    DXFViewer->SetDisplayColor(e.ShowColors());
    DXFViewer->SetDisplayWeighted(e.ShowThickLines());
    DXFViewer->SetDisplayWhiteBackground(e.WhiteBackground());
    actCADColor->setChecked(DXFViewer->DisplayColor());
    actCADMono->setChecked(!DXFViewer->DisplayColor());
    ACTCADThickLines->setChecked(DXFViewer->DisplayWeighted());
    actCADThinLines->setChecked(!DXFViewer->DisplayWeighted());
    actCADBonW->setChecked(DXFViewer->DisplayWhiteBackground());
    actCADWonB->setChecked(!DXFViewer->DisplayWhiteBackground());
}

void TfrmAdvOSTakeoffMulti::ShowHatchesClick()
{
    SetHatchState(actCADShowHatches->isEnabled(), actCADShowHatches->isChecked());
}

void TfrmAdvOSTakeoffMulti::SetHatchState(bool Enabled, bool Checked)
{
    actCADShowHatches->setEnabled(Enabled);
    actCADShowHatches->setChecked(Checked);
    const TKroHatchState s = HatchState(Enabled, Checked);
    DXFViewer->SetEnableHatches(s.Shown);
    engineOS().SetEnableHatches(DXFViewer->EnableHatches());
    actCADShowHatches->setText(s.Caption);
    actCADShowHatches->setToolTip(s.Caption);
    actCADShowHatches->setStatusTip(s.Caption);
    actCADShowHatches->setProperty("zorvexImageIndex", s.ImageIndex);
}

void TfrmAdvOSTakeoffMulti::CADMenuPopup()
{
    const QString file = engineOS().FullDrawingFileName();
    mnuCADLayouts->menuAction()->setVisible(FileKindFromExtension(file) != zxft_CAD2);
    const bool dwg = IsDwgFileName(file);
    mnuCADExternalReferences->setEnabled(dwg);
    actCADShowHatches->setEnabled(dwg);
}

int TfrmAdvOSTakeoffMulti::ExternalReferencesClick()
{
    Tdlg_XRefs dlg(this);
    dlg.SetAppColor(afsTakeoff->AppColor());
    dlg.SetTheme(Theme());
    dlg.setWindowTitle(QStringLiteral("External References"));
    dlg.SetUseINI(true);
    dlg.SetINIFile(INIFile());
    dlg.SetHelpFile(HelpFile());
    dlg.SetHelpContext(kXRefsHelp);
    dlg.XRefCollection = &DXFViewer->ExternalReferences();
    return RunXRefsDialog ? RunXRefsDialog(dlg) : dlg.exec();
}

void TfrmAdvOSTakeoffMulti::ShowCADControls(bool Visible)
{
    atbCAD->setVisible(Visible);
    mnuCAD->menuAction()->setVisible(Visible);
    for (QAction* a : { actCADColor, actCADMono, ACTCADThickLines, actCADThinLines })
        a->setEnabled(Visible);
    if (lblLayouts)
        lblLayouts->setEnabled(Visible);
}

void TfrmAdvOSTakeoffMulti::ShowVectorControls(bool Visible)
{
    atbVector->setVisible(Visible);
    mnuVector->menuAction()->setVisible(Visible);
}

void TfrmAdvOSTakeoffMulti::FillLayouts()
{
    const QSignalBlocker block(cmbLayouts);
    cmbLayouts->clear();
    mnuCADLayouts->clear();
    for (QActionGroup* old : mnuCADLayouts->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* group = new QActionGroup(mnuCADLayouts);
    for (int i = 0; i < DXFViewer->LayoutCount(); ++i) {
        const cad::CadLayout* layout = DXFViewer->getLayouts(i);
        const QString name = layout ? layout->name : QString();
        cmbLayouts->addItem(name, i);
        QAction* a = mnuCADLayouts->addAction(name);
        a->setData(i);
        a->setCheckable(true);
        group->addAction(a);
    }
    // A DWF drawing's pages are its layouts.
    cmbLayouts->setVisible(FileKindFromExtension(engineOS().FullDrawingFileName()) != zxft_CAD2);
}

void TfrmAdvOSTakeoffMulti::LayoutComboChange(int Index)
{
    if (Index < 0 || Index >= cmbLayouts->count() || !cmbLayouts->itemData(Index).isValid())
        return;
    const cad::CadLayout* layout = DXFViewer->getLayouts(cmbLayouts->itemData(Index).toInt());
    if (!layout)
        return;
    OSMachine().RubberBandOff();
    DXFViewer->ChangeLayout(layout);
    engineOS().SetLayoutIndex(Index);
    DXFViewer->InvalidateControl();
}

void TfrmAdvOSTakeoffMulti::mnuCadLayoutClick(QAction* Sender)
{
    const int index = Sender ? Sender->data().toInt() : -1;
    if (index < 0 || index >= cmbLayouts->count())
        return;
    cmbLayouts->setCurrentIndex(index);
    LayoutComboChange(index);
}

void TfrmAdvOSTakeoffMulti::SelectLayout(int Page)
{
    TKroAdvDrawListOS& e = engineOS();
    const bool hidden = cmbLayouts->isHidden();
    const int before = cmbLayouts->currentIndex();
    const int index = LayoutIndexToSelect(hidden, Page, e.LayoutIndex(), DXFViewer->DefaultLayoutIndex(), cmbLayouts->count());
    if (index < 0)
        return;
    {
        const QSignalBlocker block(cmbLayouts);
        cmbLayouts->setCurrentIndex(index);
    }
    if (const cad::CadLayout* layout = DXFViewer->getLayouts(cmbLayouts->itemData(index).toInt()))
        DXFViewer->ChangeLayout(layout);
    e.SetLayoutIndex(index);
    if (hidden && index != before) {
        DXFViewer->SetRotation(0);
        DXFViewer->SetRotation(e.Rotation());
    }
}

} // namespace zorvex
