// The multi-drawing takeoff window: its viewers and parts, properties, life cycle, viewer choice,
// the engine's services and closing.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/busy_dialog.h"
#include "foundation/kro_cursors.h"
#include "foundation/screen_info.h"
#include "takeoff_windows/takeoff_multi_rules.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/kro_layer_panel.h"
#include "viewers/kro_object_edit.h"
#include "viewers/vector_image.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QSplitter>

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Cache adapter

TKroVectorImage* TKroVectorViewerCacheAdapter::LEADImage()
{
    // The adapter does no work of its own. Calls go straight to the viewer it was built on, which
    // lets the cache drive the vector viewer through a narrow interface.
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

TfrmAdvOSTakeoffMulti::TfrmAdvOSTakeoffMulti(QWidget* parent)
    : TfrmAdvOSTakeoff_Base(parent,
          [](TKroAdvDrawListN& Engine, TKroDigCtrlHost& Host, TKroOSTakeoffHost& OSHost) {
              // The base takes a factory instead of a finished machine, because the engine and the
              // two hosts the machine needs are handed over by the base while it constructs
              // itself.
              return std::make_unique<TKroMultiTakeoffMachine>(Engine, Host, OSHost, nullptr);
          })
{
    setObjectName(QStringLiteral("frmAdvOSTakeoffMulti"));
    // The machine holds a plain pointer to this window from here on; the destructor sets it back
    // to null.
    MultiMachine().SetMultiHost(this);
    editObject_ = std::make_unique<TKroEditObject>();
    // Must exist before buildMultiParts, which passes its address to the vector viewer.
    viewerImage_ = std::make_unique<TKroVectorImage>();
    buildMultiParts();
    buildObjectParts();
    // The window starts idle: no mouse action and no rubber band. showEvent turns the band on
    // again for the modes that draw with it.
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
    // Clear comes after the CAD entry has been removed by file name and page, since those two
    // values are read from the CAD viewer while it still has its document.
    if (DrawingCache)
        DrawingCache->Clear();
    // From here on OnResetDrawing finds no dialog and answers false instead of starting a load
    // while the window is going down.
    openDialog_ = nullptr;
    // viewerImage_ is a member and is destroyed as soon as this body ends, while the viewer is a
    // child widget that QWidget's destructor deletes later. Without this line the viewer would
    // hold a dangling image pointer in between.
    if (LEADViewer)
        LEADViewer->SetLEADImage(nullptr);
    MultiMachine().SetMultiHost(nullptr);
}

namespace {
// Reports a widget's width each time it is laid out on screen; a hidden widget keeps whatever
// width it was made with, which says nothing about the user's choice.
class LayerPanelWidthWatch : public QObject {
public:
    // The watched widget is also the parent, so the filter is deleted together with it and the
    // creator need not keep the pointer.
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
        // The event is passed on, not consumed, so the panel still handles its own resize.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(int)> laid_;
};
} // namespace

// Runs once, from the constructor. The order matters: viewers first, then the cache that refers to
// them, then the actions, and the first SetSelectedViewer near the end, because that call reads
// the actions and toolbars made here.
void TfrmAdvOSTakeoffMulti::buildMultiParts()
{
    // The viewers and the panel are created without a parent; adding them to the layout and the
    // splitter below makes them children, and so owned.
    LEADViewer = new TKroAdvVectorViewer();
    DXFViewer = new TKroAdvDXFViewer();
    LayerPanel = new TKroLayerPanel_II();
    splLayers = new QSplitter(Qt::Horizontal, pnlTakeoff);
    auto* viewers = new QWidget(splLayers);
    auto* viewerLayout = new QHBoxLayout(viewers);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->setSpacing(0);
    viewerLayout->addWidget(LEADViewer);
    // Both viewers share one layout, and SetSelectedViewer shows one and hides the other, so the
    // visible one fills the whole area.
    viewerLayout->addWidget(DXFViewer);
    // The layer panel sits at the left edge, the viewers take the rest.
    splLayers->addWidget(LayerPanel);
    splLayers->addWidget(viewers);
    // Stretch 0 against 1 gives extra window width to the viewers and leaves the layer panel at
    // its own width.
    splLayers->setStretchFactor(0, 0);
    splLayers->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(pnlTakeoff);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splLayers);
    LayerPanel->resize(78, LayerPanel->height());
    // However narrow the stored width, the layer names stay readable beside their pictures.
    LayerPanel->SetNamesShown(6);
    // Not a leak: the watch belongs to the panel. layerPanelWidth_ therefore keeps the last width
    // the panel had on screen, even after it is hidden.
    new LayerPanelWidthWatch(LayerPanel, [this](int Width) { layerPanelWidth_ = Width; });

    // The casts give the braced list a single element type; the two viewer classes differ and
    // could not be deduced together.
    for (TKroCustomViewer* v : { static_cast<TKroCustomViewer*>(LEADViewer), static_cast<TKroCustomViewer*>(DXFViewer) }) {
        v->SetTakeoffCursor(kroCursor(crKroCursor1));
        v->HelpFile = HelpFile();
        v->SetSubWindowCaption(QStringLiteral("Zorvex"));
        v->setMouseTracking(true);
        v->Initialize();
        bindViewer(v);
    }
    DXFViewer->ShowElevation = false;
    // The viewer borrows this image; viewerImage_ keeps ownership, which is why the destructor
    // detaches it.
    LEADViewer->SetLEADImage(viewerImage_.get());
    // The first resize after a load, with the window up, shows the stored view or the whole sheet.
    LEADViewer->OnResize = [this](TSender) {
        if (isVisible() && LEADViewer->DrawingLoaded())
            RestoreDrawingView();
    };
    // A CAD view still showing the whole drawing stays so while the window settles its layout
    // (the layer panel appearing, the window taking its stored size); a view the user chose stays.
    DXFViewer->OnResize = [this](TSender) {
        if (isVisible() && !ignoreSizeChange_ && SelectedViewer() == DXFViewer && DXFViewer->DrawingLoaded()
            && engineOS().GetZoom() == -1) {
            // While this is set, drawTakeoff reports a zoom of -1 to the engine instead of the
            // viewer's scale. A repaint during the refit thus leaves the view marked as
            // whole-drawing, and the next resize still passes the -1 test above. The rollback
            // restores the flag on every way out of the block.
            const QScopedValueRollback<bool> fitting(restoring_, true);
            DXFViewer->RestoreToFullSize();
        }
    };
    // Reloads the engine's current vector drawing through the open dialog. Result is true just
    // when LoadVector returns 1; with no dialog set, nothing is loaded and the viewer is told
    // false.
    LEADViewer->OnResetDrawing = [this](bool& Result, TSender) {
        int page = engineOS().FullDrawingPage();
        Result = openDialog_ && openDialog_->LoadVector(engineOS().FullDrawingFileName(), page, openDialog_->DPI()) == 1;
    };
    DXFViewer->hide();
    // A magnifier or pan window the user closed unchecks its View item once the close is done.
    const auto closed = [this] { QMetaObject::invokeMethod(this, [this] { subWindowClosed(); }, Qt::QueuedConnection); };
    // The window is the context both of the connection and of the posted call, so Qt drops a call
    // still waiting when the window is destroyed.
    connect(DXFViewer, &TKroAdvDXFViewer::subWindowClosedByUser, this, closed);
    if (LEADViewer->MagWindow())
        connect(LEADViewer->MagWindow(), &TKroAdvMagPan_Base::UserClosed, this, closed);
    if (LEADViewer->PanWindow())
        connect(LEADViewer->PanWindow(), &TKroAdvMagPan_Base::UserClosed, this, closed);

    // Made before the cache, which is given a bare pointer to it; the window keeps ownership.
    cacheAdapter_ = std::make_unique<TKroVectorViewerCacheAdapter>(*LEADViewer);
    DrawingCache = new TKroDrawingCache(this);
    DrawingCache->MaxCacheCount = 2;
    DrawingCache->SetCADViewer(DXFViewer);
    DrawingCache->SetVectorViewer(cacheAdapter_.get());
    // The cache decides which viewer a drawing needs, and the window follows. CAD needs the switch
    // alone; for other types the vector viewer is also told the type and given its image, after
    // the switch so that it is already the selected viewer.
    DrawingCache->OnChangeViewer = [this](QObject*, TKroViewerType Type) {
        if (Type == tv_CAD) {
            SetSelectedViewer(DXFViewer);
        } else {
            SetSelectedViewer(LEADViewer);
            LEADViewer->SetViewerType(Type);
            giveImageToViewer(Type, LEADViewer->FullFileName(), leadPage_);
        }
    };
    // The two toolbar handlers are opposites: a CAD drawing brings up the CAD bar and its layers,
    // a PDF hides that bar and shows the vector bar if the viewer really holds vector content.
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
    // The timer stops itself at its first timeout, so it acts as a 100 ms window: active after a
    // start, inactive once that time has passed.
    connect(timSelect, &QTimer::timeout, timSelect, &QTimer::stop);

    busyDialog_ = std::make_unique<TAdvBusyDialog>(this);
    // A plain alias for existing users of the name; busyDialog_ owns the dialog.
    BusyDialog1 = busyDialog_.get();

    atbVector = new QToolBar(QStringLiteral("Vector PDF"), frmMain);
    atbVector->setObjectName(QStringLiteral("atbVector"));
    frmMain->addToolBar(atbVector);
    atbVector->hide();
    const QString view = QStringLiteral("View");
    actViewLayerList = makeAction(QStringLiteral("Layer Panel"), view, QKeySequence(), 0);
    actViewLayerList->setCheckable(true);
    actViewLayerList->setChecked(true);
    // An action that already exists is kept, so menus or handlers attached to it stay valid; one
    // is made just when there is none.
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
    // Toggles between entries 3 and 0 of the angle list. With entry 1 chosen, the first use goes
    // to 3 and the second to 0, so the earlier choice of 1 is not brought back.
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
        // The viewer holds the real state. It is flipped and then read back, so the check mark
        // shows what the viewer took, not what the click asked for.
        v->SetEntitySnap(!v->EntitySnap());
        actSnapEntityPoint->setChecked(v->EntitySnap());
        if (v->EntitySnap()) {
            // The selection type is worked out afresh at each switch-on, because it depends on the
            // Recommended and Strict marks and on the current takeoff mode.
            v->SelectEntity = EntitySelectionType(actSelRecommended->isChecked(), actSelStrict->isChecked(), TabletAction());
            v->SetSelectEntityEnable(false);
            actSelectEntity->setChecked(false);
        }
        // Read back from the viewer too: if the snap did not go on, the angle and grid lists stay
        // usable.
        cmbAngle->setEnabled(!v->EntitySnap());
        cmbGrid->setEnabled(!v->EntitySnap());
    });
    bindAction(actSelectEntity, [this] {
        TKroCustomViewer* v = SelectedViewer();
        if (!v)
            return;
        OSMachine().RubberBandOff();
        // Mirror image of the entity snap handler above. A change to one, such as a further
        // control to disable, normally belongs in the other as well.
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

    // Has to follow the creation of the actions and toolbars, whose state the call reads and sets.
    SetSelectedViewer(LEADViewer);
    // The handler already installed is captured by value and called first, so the base's own
    // resize work is kept. The status text is then rebuilt, since ShowDrawingStatus shortens the
    // path to the panel's current width.
    sbInfo->OnResize = [this, previous = sbInfo->OnResize](TKroStatusPanels* Sender) {
        if (previous)
            previous(Sender);
        if (TKroCustomViewer* v = SelectedViewer(); v && v->DrawingLoaded())
            ShowDrawingStatus(v->FullFileName(), viewerPage(v), v == DXFViewer ? tv_CAD : LEADViewer->ViewerType());
    };
    buildLayerCommands();
}

// Both viewers get the same handlers. Most of these act on SelectedViewer() or on the window, not
// on the viewer that raised the event, so they count on the hidden viewer staying quiet.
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
    // Focus moves to the viewer under the mouse, so that key presses reach it without a click; a
    // hidden viewer, or one that takes no focus, is left alone.
    Viewer->OnMouseEnter = [this, Viewer](TSender) {
        if (Viewer->focusPolicy() != Qt::NoFocus && Viewer->isVisible())
            Viewer->setFocus();
        suppressAlt_ = true;
    };
    // Exit and leave share one handler, which is harmless to run twice: it ends auto-scrolling and
    // takes the band off, as neither has a mouse position to follow any more.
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
        // The two viewers describe a curve differently. For CAD it is an arc given by its ends and
        // A0, and A1 is not used. Otherwise it is a four-point curve, and the points are reordered
        // so that A0 and A1 lie between the ends: P0, A0, A1, P1.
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
    // The stored wish counts only while there is an open dialog and that dialog has Acrobat
    // enabled, so the getter can be false although the option is set.
    return useAcrobat_ && openDialog_ && openDialog_->AcrobatEnabled();
}

bool TfrmAdvOSTakeoffMulti::ShowLayerPanel() const
{
    return actViewLayerList->isChecked();
}

// The action's check mark is the stored value. SetSelectedViewer and StartFunction read it when
// they decide whether the panel is shown.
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
    // The mark and the panel's own setting are kept equal here, because the getter reads the mark
    // alone.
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

// Returns 0 when no viewer is selected, so a caller must test the value before dividing by it.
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
    // A mark left on a disabled action counts as off, as happens when the shown drawing has no
    // entities to snap to.
    return actSnapEntityPoint->isChecked() && actSnapEntityPoint->isEnabled();
}

void TfrmAdvOSTakeoffMulti::SetSnapEntityPoint(bool Value)
{
    actSnapEntityPoint->setChecked(Value);
    if (SelectedViewer())
        SelectedViewer()->SetEntitySnap(Value);
}

// The vector viewer's page is tracked in leadPage_, not asked of the viewer. Comparisons with the
// engine's page must go through this function, or they would use a different number for that
// viewer.
int TfrmAdvOSTakeoffMulti::viewerPage(const TKroCustomViewer* V) const
{
    return V == static_cast<const TKroCustomViewer*>(LEADViewer) ? leadPage_ : V->PageNo();
}

// The argument is ignored and the answer is -1 in every case.
int TfrmAdvOSTakeoffMulti::SelectDrawing(int) const
{
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

int TfrmAdvOSTakeoffMulti::StartFunction(const QString& sCaption, TTabletAction tAction)
{
    // Selecting the current viewer again looks idle but is needed: it recomputes which layer
    // actions are enabled, undoing what an earlier taNone run switched off below.
    if (SelectedViewer())
        SetSelectedViewer(SelectedViewer());
    showLayersOfShownDrawing();
    // Shown as set for the drawing (the window itself is hidden between runs).
    atbVector->setVisible(!atbVector->isHidden() && tAction != taNone);
    LayerPanel->setVisible(actViewLayerList->isChecked() && actViewLayerList->isEnabled() && tAction != taNone);
    // Without a takeoff mode there is nothing to choose layers for. The actions stay disabled
    // until SetSelectedViewer runs again.
    if (tAction == taNone) {
        for (QAction* a : { actSelectLayers, actLayers, actViewLayerList })
            a->setEnabled(false);
    }
    // Scaling and deskewing work from picked points, so entity snap is forced on and entity
    // selection off. The user's two settings are saved first and put back after the run.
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
    // Tests the same three modes as the block before the run, so the saved values are used just
    // when they were set. The marks also require that the viewer supports entity snap, which keeps
    // a remembered setting from showing on one that does not.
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
    // The viewer is made visible before the base prepares the run, and the modal show comes last;
    // its result is what the caller gets.
    if (SelectedViewer())
        SelectedViewer()->show();
    TfrmAdvOSTakeoff_Base::RunScaleTakeoff();
    return ShowTakeoffModal();
}

// showEvent calls this with true and hideEvent with false. Widths are worked out from the design
// width each time, not from the current one, so repeated shows do not make the bars grow step by
// step.
void TfrmAdvOSTakeoffMulti::scaleToolbars(bool Shown)
{
    const double ppi = ScreenInfo::current().pixelsPerInch;
    for (QToolBar* bar : frmMain->findChildren<QToolBar*>()) {
        // A bar without a known design width gives 0 or less and keeps its own size.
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
    // A full-size fit asked for while the window was hidden is done now; the flag is cleared
    // afterwards so that it happens once per request.
    if (restoreAfterShow_)
        doRestoretoFullSize();
    restoreAfterShow_ = false;
    scrollMode_ = 0;
    // The modes listed are those that draw with the band; in the others it stays disabled.
    const TTabletAction mode = TabletAction();
    KroRubberband().SetEnabled(mode == taScale || mode == taCount || mode == taContLine || mode == taSecLine
        || mode == taArea || mode == taDeskew || mode == taHighlight);
    // Cleared before the base handles the event, so view changes from here on are taken into
    // account again.
    ignoreViewChanges_ = false;
    TfrmAdvOSTakeoff_Base::showEvent(event);
    // Posted: the sub-windows and the viewer's takeoff mode once the window is up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A drawing loaded while the window was hidden was fitted to a viewer that had no
            // size yet: once shown, the view is made again at the viewer's own size.
            TKroCustomViewer* shown = SelectedViewer();
            // The Resized flag marks that the fit has been made. It is set before the restore, so
            // showing the window again does not throw away a view the user has chosen since.
            if (shown && shown->isVisible() && !shown->Resized && shown->DrawingLoaded()) {
                shown->Resized = true;
                RestoreDrawingView();
            }
            showMagPan();
            // The mode is read when the posted call runs, not when it was queued, so a change made
            // in between is respected.
            if (SelectedViewer())
                SelectedViewer()->SetTakeoffMode(TViewerTakeoffMode(ViewerTakeoffModeFor(TabletAction())));
        },
        Qt::QueuedConnection);
}

// Brings the sub-windows up but does not hide them; HideWindows does that. As it is called from
// posted calls, it checks again that the window is still visible, since it may have been closed
// meanwhile.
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
    // Layer selection is ended first, while the viewer and window are still in their working
    // state.
    if (selectingLayers_)
        SetSelectLayers(false);
    OSMachine().RubberBandOff();
    timScroll->stop();
    TfrmAdvOSTakeoff_Base::hideEvent(event);
    // The sub-windows are hidden but their actions keep their check marks, and from those
    // showMagPan brings them back at the next show.
    if (SelectedViewer())
        SelectedViewer()->HideWindows();
    scaleToolbars(false);
}

void TfrmAdvOSTakeoffMulti::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        if (TKroCustomViewer* v = SelectedViewer()) {
            if (windowState() & Qt::WindowMinimized) {
                // The pan and magnifier windows would otherwise stay on screen with nothing behind
                // them. The range test below relies on the order of the TTabletAction values from
                // taScale to taArea.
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
    // The shiftDown_ test matters because a held key repeats. A second pass would save the menu
    // after it had been set to null, and the real one would be lost.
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
        // Puts back the menu saved at the press. If there was none, or it has been deleted since,
        // popView is used instead.
        if (TKroCustomViewer* v = SelectedViewer())
            v->SetViewPopupMenu(savedPopup_ ? savedPopup_.data() : popView);
    }
    if (TKroCustomViewer* v = SelectedViewer())
        v->KeyPressed(event->modifiers());
    TfrmAdvOSTakeoff_Base::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Viewer choice and status

void TfrmAdvOSTakeoffMulti::SetSelectedViewer(TKroCustomViewer* Viewer)
{
    // A null viewer is ignored, so a selection once made can be replaced but not cleared through
    // this method.
    if (!Viewer)
        return;
    const bool cad = Viewer == DXFViewer;
    LEADViewer->setVisible(!cad);
    DXFViewer->setVisible(cad);
    atbCAD->setVisible(cad);
    // Both must agree: the engine's drawing is of vector type and the viewer really holds vector
    // content. A scanned page therefore gets neither the vector bar nor the layer actions.
    const bool vector = engineOS().ViewerType() == tv_Vector && LEADViewer->IsVector();
    atbVector->setVisible(!cad && vector);
    actViewLayerList->setEnabled(cad || vector);
    actSelectLayers->setEnabled(actViewLayerList->isEnabled());
    // The separate Layers command is offered when the panel is switched off, as the panel serves
    // the same purpose when it is on.
    actLayers->setEnabled(actViewLayerList->isEnabled() && !actViewLayerList->isChecked());
    // Just the CAD viewer is attached here, and not a second time if the panel already has it.
    if (LayerPanel->Viewer() != Viewer && cad)
        LayerPanel->SetViewer(Viewer);
    LayerPanel->setVisible(actViewLayerList->isEnabled() && actViewLayerList->isChecked());
    actSelectEntity->setEnabled(actLayers->isEnabled() || actViewLayerList->isEnabled());
    actSnapEntityPoint->setEnabled(actSelectEntity->isEnabled());
    TfrmAdvOSTakeoff_Base::SetSelectedViewer(Viewer);
    Viewer->SetShowTakeoffWhilePanning(actShowTakeoff->isChecked());
    // Each viewer keeps its own entity modes, so after a switch the marks are taken from the
    // viewer, not carried over from the one before.
    actSelectEntity->setChecked(Viewer->SelectEntityEnable());
    actSnapEntityPoint->setChecked(Viewer->EntitySnap());
    // A viewer that cannot snap may still carry the modes from an earlier drawing; they are
    // cleared along with the marks so that the two agree.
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
    // The pan window opens at the size kept with the drawing, which OK stores back.
    const TKroDrawingListOS& list = engineOS().DrawingListOS();
    const bool drawings = list.DrawingCount() > 0;
    // With no drawings in the list there is no stored size, and 200 by 200 is used.
    Viewer->SetPanWindowHeight(drawings ? list.PanWindowHeight() : 200);
    Viewer->SetPanWindowWidth(drawings ? list.PanWindowWidth() : 200);
    // The engine's CAD flag and the machine's move step depend on the viewer, so they must be set
    // at each switch: 0.01 for CAD, 10 otherwise.
    engineOS().IsCAD = cad;
    OSMachine().SetMoveDelta(cad ? 0.01 : 10);
    Viewer->SetViewPopupMenu(popView);
    actScrollBars->setEnabled(Viewer->Enable_ScrollBars());
}

void TfrmAdvOSTakeoffMulti::SetViewerTool(int ToolCode)
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    // A chosen zoom or pan tool acts whatever key or button goes with the mouse; without one the
    // left button takes off, Shift zooms and Ctrl (or the middle button) pans.
    if (ToolCode != 0)
        v->setAllTools(TTool(ToolCode), TTool(ToolCode), TTool(ToolCode), TTool(ToolCode));
    else
        v->setAllTools(TTool(0), TTool(1), TTool(3), TTool(1));
}

void TfrmAdvOSTakeoffMulti::ShowDrawingStatus(const QString& Text, int Page, TKroViewerType ViewerType)
{
    // The page is shown in the panel just for drawings with more than one page, and the room for
    // it is set aside before the path is shortened.
    const bool multiPage = SelectedViewer() && SelectedViewer()->Pages() > 1;
    const QFontMetrics fm(sbInfo->Panel(0)->font());
    const QString prefix = QStringLiteral("Dwg: ");
    // Width left for the path once the fixed text is taken off. With a panel 200 wide and fixed
    // text 90 wide, 110 remain. "XX" reserves two digits for the page. In a very narrow panel the
    // result is negative, hence the std::max below.
    const int room = sbInfo->Width(0)
        - fm.horizontalAdvance(multiPage ? QStringLiteral("Dwg: , Page XX") : prefix);
    QString shown = fm.elidedText(Text, Qt::ElideMiddle, std::max(0, room));
    QString panel = prefix + shown;
    if (shown.isEmpty() && !Text.isEmpty()) {
        // Too narrow even for the shortened path: its end, after "...".
        QString rest = Text;
        // Characters are dropped from the front, so the file name survives longest: "jobs/a.pdf"
        // becomes "obs/a.pdf", then "bs/a.pdf", until it fits. The loop also ends when nothing is
        // left, and the panel then reads "Dwg: ...".
        while (!rest.isEmpty() && fm.horizontalAdvance(QStringLiteral(" ... ") + rest) > room)
            rest.remove(0, 1);
        panel = QStringLiteral("Dwg: ...") + rest;
    }
    if (multiPage)
        panel += QStringLiteral(", Page ") + QString::number(Page);
    sbInfo->SetText(0, panel);
    // The tooltip carries the unshortened path, and the page even for a single-page drawing.
    sbInfo->setToolTip(Text + QStringLiteral(", Page ") + QString::number(Page));
    // The viewer type goes in the third panel, which a status bar with fewer panels does not have.
    if (sbInfo->Count() > 2)
        sbInfo->SetText(2, ViewerTypeCaption(ViewerType, LEADViewer->IsVector()));
}

// ---------------------------------------------------------------------------------------------
// Engine services

void TfrmAdvOSTakeoffMulti::ChangeCell()
{
    LoadStyleControls();
    applyCADDisplaySettings();
    OpenTabletContext();
    // These flags concern the CAD viewer, so they are applied just while it is the one shown.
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
    // Either difference is enough: the same file with the engine on page 3 and the viewer on page
    // 2 loads again. When both agree nothing happens, so the call can be repeated without cost.
    if (v->FullFileName() != e.FullDrawingFileName() || viewerPage(v) != e.FullDrawingPage())
        LoadTakeoffDrawing(e.FullDrawingFileName(), e.FullDrawingPage());
}

// No bitmap is touched here. The takeoff is painted afresh by drawTakeoff at each repaint, so
// taking the band off and invalidating the viewer is enough to clear it.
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

// Runs from the viewer's OnDraw, so a canvas may be present just for the length of that paint.
void TfrmAdvOSTakeoffMulti::drawTakeoff()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    TKroAdvDrawListOS& e = engineOS();
    // -1 stands for the whole drawing rather than a scale; the DXF resize handler tests for it to
    // decide whether to refit.
    e.Zoom = restoring_ ? -1 : v->Scale();
    const TTabletAction mode = TabletAction();
    // The range tests rely on the order of the TTabletAction values, so a mode inserted between
    // the named ends becomes a painting mode too. An object being edited is painted in whatever
    // mode the window is in.
    const bool paints = (mode >= taCount && mode <= taPrint) || mode == taAnnotate || mode == taHighlight
        || (mode >= taSelectLayer && mode <= taMoveObject) || e.EditObject();
    if (paints && v->DrawCanvas()) {
        // The band lies over the drawing, not in it: a repaint keeps it (taking it off here
        // would take it off at every repaint its own move causes), only in step with the view.
        KroRubberband().Refresh();
        // The canvas is lent to the engine for this one Draw and set back to null, because it
        // belongs to the current paint and must not be used after it.
        e.SetDrawCanvas(v->DrawCanvas());
        e.Draw();
        e.SetDrawCanvas(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// OK and the sub-windows

void TfrmAdvOSTakeoffMulti::BeforeCloseOK()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    TKroAdvDrawListOS& e = engineOS();
    // The viewer knows the turn the user made; it is copied to the engine before the window
    // closes.
    e.SetRotation(v->Rotation());
    // The sizes belong to the current drawing, so they are stored just when one is selected.
    // SetSelectedViewer reads them back for the pan window.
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
