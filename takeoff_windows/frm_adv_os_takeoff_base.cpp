/*
 * Drives takeoff by mouse on a drawing viewer. A viewer's mouse events go to the machine, which
 * interprets them as points; the engine holds the takeoff data and paints the marks, and
 * DisplayChanged copies the machine's state back into the controls. The base window owns both
 * engine and machine, while this class keeps plain pointers to them, so neither may be replaced
 * without updating those pointers. Viewer access is guarded because a viewer may not be selected
 * yet or may already be gone. Settings travel from the saver into osSettings_, the machine and the
 * controls on restore, and back the same way on save.
 */
#include "takeoff_windows/frm_adv_os_takeoff_base.h"

#include "foundation/kro_cursors.h"
#include "foundation/screen_info.h"
#include "platform/core/number_text.h"
#include "takeoff_windows/dlg_adv_save_drawing.h"
#include "takeoff_windows/dlg_adv_scale_dist.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>

namespace zorvex {

// Delegates with an empty factory, which makes the other constructor create the standard machine.
TfrmAdvOSTakeoff_Base::TfrmAdvOSTakeoff_Base(QWidget* parent)
    : TfrmAdvOSTakeoff_Base(parent, TMachineFactory())
{
}

// The order matters: engine, machine, window binding, rubber band, then the controls. The machine
// needs the engine by reference, and the controls built in buildOnScreenParts call the machine
// from their handlers.
TfrmAdvOSTakeoff_Base::TfrmAdvOSTakeoff_Base(QWidget* parent, const TMachineFactory& MakeMachine)
    : TfrmAdvDigCtrl_VB(std::make_unique<TKroAdvDrawListN>(), parent)
{
    setObjectName(QStringLiteral("frmAdvOSTakeoff_Base"));
    setWindowTitle(QStringLiteral("Zorvex Takeoff Window"));
    // A typed view of the engine handed to the base in the initializer list, not a second owner.
    // The cast relies on DrawList() returning that same object.
    engineN_ = static_cast<TKroAdvDrawListN*>(&DrawList());
    std::unique_ptr<TKroOSTakeoffMachine> machine = MakeMachine
        ? MakeMachine(*engineN_, *this, *this)
        : std::make_unique<TKroOSTakeoffMachine>(*engineN_, *this, *this);
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. From
    // then on the base holds the machine.
    osMachine_ = machine.get();
    SetMachine(std::move(machine));
    BindTakeoffWindow(*engineN_, *this);
    // A status change in the engine first updates the action states in the machine, then shows
    // them; the other order would display the old states.
    engineN_->OnStatusChange = [this](TSender) {
        OSMachine().UpdateActionStates();
        DisplayChanged();
    };

    // The band is drawn on its own widget over the takeoff panel, so moving it needs an update of
    // the overlay and not of the drawing. It stays hidden until a viewer is attached in
    // SetSelectedViewer.
    BandOverlay = new TKroBandOverlay(pnlTakeoff);
    BandOverlay->hide();
    osMachine_->Rubberband().SetCanvas(BandOverlay);
    // The band works in drawing coordinates and asks here for pixels, so it follows the zoom and
    // scroll of whichever viewer is selected at that moment.
    osMachine_->Rubberband().OnGetScaledPoint
        = [this](double X, double Y, QPoint& P, TSender) { P = GetScaledPoint(X, Y); };
    // These two callbacks form a loop between engine and overlay: the painter reports a change,
    // the overlay schedules a paint, and that paint calls back into the painter.
    BandOverlay->OnPaintOverlay = [this](QPainter& painter) { engineN_->Painter().PaintOverlay(painter); };
    engineN_->Painter().OnOverlayChange = [this](TSender) { BandOverlay->update(); };

    actResumeDrawing->setVisible(false);
    buildOnScreenParts();
    timDraw = new QTimer(this);
    timDraw->setInterval(200);
    connect(timDraw, &QTimer::timeout, this, [this] {
        timDraw->stop();
        if (scrolling_) {
            scrolling_ = false;
            guarded([this] { RepaintTakeoff(); });
        }
    });
    for (int i = 0; i < 4; ++i) {
        static const char* captions[] = { "Zoom:", "Snap", "Round:", "Status:" };
        sbDigitizer->SetText(i, QString::fromLatin1(captions[i]));
    }
    // A default by screen width for the time before settings are read. RestoreSettings passes the
    // same test as the default for a stored value.
    osSettings_.ShowViewToolbar = ScreenInfo::current().width >= ViewToolbarScreenWidth;
    DisplayChanged();
}

// Cuts the links to the overlay and to this object before the base class is destroyed, since
// engine and machine outlive this destructor body and could otherwise call back into a
// half-destroyed window.
TfrmAdvOSTakeoff_Base::~TfrmAdvOSTakeoff_Base()
{
    osMachine_->Rubberband().SetCanvas(nullptr);
    engineN_->Painter().OnOverlayChange = nullptr;
}

// Creates the actions first, then the toolbars and menus that share them, so one checked or
// enabled state serves every place an action appears. It relies on the base having built its own
// menus, toolbars and view actions already.
void TfrmAdvOSTakeoff_Base::buildOnScreenParts()
{
    const auto action = [this](const QString& caption, const QString& category, const QKeySequence& key, int tag) {
        QAction* a = makeAction(caption, category, key, tag);
        return a;
    };
    const QString view = QStringLiteral("View");
    // The last argument is the cursor number, stored as the action's tag. PrepareTakeoffWindow,
    // cursorChosen and SetCursorStyle read it back through kActionTagProperty to set lastCursor_.
    actCursorCrossBox = action(QStringLiteral("Cross/Box"), view, QKeySequence(), crKroCursor3);
    actCursorShadowCross = action(QStringLiteral("Shadow Cross"), view, QKeySequence(), crKroCursor1);
    actCursorThinCross = action(QStringLiteral("Thin Cross"), view, QKeySequence(), crKroCursor2);
    // A QActionGroup is exclusive by default, so checking one cursor unchecks the other two.
    auto* cursors = new QActionGroup(this);
    for (QAction* a : { actCursorCrossBox, actCursorShadowCross, actCursorThinCross }) {
        a->setCheckable(true);
        cursors->addAction(a);
        bindAction(a, [this, a] { cursorChosen(a); });
    }
    // Matches the initial value of lastCursor_, which is crKroCursor2, the tag of this action.
    actCursorThinCross->setChecked(true);
    actScrollBars = action(QStringLiteral("Scroll Bars"), view, QKeySequence(), 0);
    actScrollBars->setCheckable(true);
    actScrollBars->setChecked(true);
    bindAction(actScrollBars, [this] {
        if (selectedViewer_)
            selectedViewer_->SetViewScrollBars(actScrollBars->isChecked());
    });
    actZoomPanOff = action(QStringLiteral("Zoom and Pan Off"), view, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z), 0);
    actZoom = action(QStringLiteral("Zoom"), view, QKeySequence(), 0);
    actZoom->setToolTip(QStringLiteral("Zoom In/Out"));
    actZoomSelection = action(QStringLiteral("Zoom to Selection"), view, QKeySequence(Qt::ALT | Qt::Key_S), 0);
    actZoomMax = action(QStringLiteral("Restore to Full Size"), view, QKeySequence(Qt::ALT | Qt::Key_F), 0);
    actPan = action(QStringLiteral("Pan"), view, QKeySequence(), 0);
    // These three are toggles kept exclusive by hand in zoomTool. Unlike the members of an
    // exclusive group, a checked one can be clicked again to turn it off.
    for (QAction* a : { actZoom, actZoomSelection, actPan }) {
        a->setCheckable(true);
        bindAction(a, [this, a] { zoomTool(a); });
    }
    bindAction(actZoomPanOff, [this] { zoomPanOff(); });
    bindAction(actZoomMax, [this] { doRestoretoFullSize(); });

    // Declared here; the window derived from this one handles them.
    const QString cad = QStringLiteral("CAD");
    actSnapEntityPoint = action(QStringLiteral("Snap to Entity Pt."), cad, QKeySequence(), 0);
    actLayers = action(QStringLiteral("Layers"), cad, QKeySequence(), 0);
    actSelectEntity = action(QStringLiteral("Select Entity"), cad, QKeySequence(), 0);
    actCADColor = action(QStringLiteral("Color"), cad, QKeySequence(), 0);
    actCADMono = action(QStringLiteral("Monochrome"), cad, QKeySequence(), 0);
    ACTCADThickLines = action(QStringLiteral("Thick Lines"), cad, QKeySequence(), 0);
    actCADThinLines = action(QStringLiteral("Thin Lines"), cad, QKeySequence(), 0);
    actCADBonW = action(QStringLiteral("Black on White"), cad, QKeySequence(), 0);
    actCADWonB = action(QStringLiteral("White on Black"), cad, QKeySequence(), 0);
    const QString file = QStringLiteral("File");
    actSave = action(QStringLiteral("Save..."), file, QKeySequence(Qt::CTRL | Qt::Key_S), 0);
    actSaveAs = action(QStringLiteral("Save As..."), file, QKeySequence(), 0);
    actSave->setObjectName(QStringLiteral("actSave"));
    actSaveAs->setObjectName(QStringLiteral("actSaveAs"));
    actViewTakeoffSelection = action(QStringLiteral("Selection"), view, QKeySequence(), 0);
    actViewTakeoffSelection->setObjectName(QStringLiteral("actViewTakeoffSelection"));
    actViewTakeoffSelection->setCheckable(true);
    // Joins the existing group of the All action, so that action must already belong to a group
    // here; otherwise actionGroup() would be null.
    actViewTakeoffAll->actionGroup()->addAction(actViewTakeoffSelection);
    bindAction(actViewTakeoffAll, [this] { engineN_->SelectedCells = false; });
    bindAction(actViewTakeoffCurrent, [this] { engineN_->SelectedCells = false; });
    // Selection is a third state held in two engine flags: SelectedCells on and AllCells off. The
    // handlers for All and Current above clear SelectedCells, so the selection filter does not
    // linger after switching away.
    bindAction(actViewTakeoffSelection, [this] {
        engineN_->SelectedCells = true;
        engineN_->AllCells = false;
        RepaintTakeoff();
    });
    // The End key finishes like Close (OK).
    bindAction(actStopTakeoff, [this] { OSMachine().CloseOK(); });

    // Toolbars go into frmMain, the inner main window, and not into this window itself. The object
    // name identifies each bar independently of its caption.
    const auto bar = [this](const QString& caption, const char* name) {
        auto* b = new QToolBar(caption, frmMain);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        frmMain->addToolBar(Qt::TopToolBarArea, b);
        return b;
    };
    atbZoom = bar(QStringLiteral("Zoom"), "atbZoom");
    for (QAction* a : { actZoom, actPan, actZoomSelection, actZoomMax, actScrollBars })
        atbZoom->addAction(a);
    atbCAD = bar(QStringLiteral("CAD"), "atbCAD");
    atbCAD->addWidget(new TKroAdvLabel(QStringLiteral("Layouts:"), atbCAD));
    cmbLayouts = new TKroAdvComboBox(atbCAD);
    cmbLayouts->setObjectName(QStringLiteral("cmbLayouts"));
    cmbLayouts->setToolTip(QStringLiteral("Select layout"));
    atbCAD->addWidget(cmbLayouts);
    for (QAction* a : { actCADColor, actCADMono, ACTCADThickLines, actCADThinLines, actLayers })
        atbCAD->addAction(a);
    atbCAD->hide();

    atbSnap = bar(QStringLiteral("Snap"), "atbSnap");
    atbSnap->addWidget(new TKroAdvLabel(QStringLiteral("Angle:"), atbSnap));
    cmbAngle = new TKroAdvComboBox(atbSnap);
    cmbAngle->setObjectName(QStringLiteral("cmbAngle"));
    cmbAngle->setToolTip(QStringLiteral("Select Snap Angle"));
    // The angle menu below uses the same indexes as this list, so the two must keep the same order
    // and length.
    cmbAngle->addItems(SnapAngleItems());
    atbSnap->addWidget(cmbAngle);
    atbSnap->addWidget(new TKroAdvLabel(QStringLiteral("Grid:"), atbSnap));
    cmbGrid = new TKroAdvComboBox(atbSnap);
    cmbGrid->setObjectName(QStringLiteral("cmbGrid"));
    cmbGrid->setToolTip(QStringLiteral("Select Snap Grid Size"));
    cmbGrid->addItems(SnapGridItems(1));
    atbSnap->addWidget(cmbGrid);
    atbSnap->hide();
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex. DisplayChanged
    // can therefore set the index without sending it back to the machine as a new choice. In help
    // mode the choice stops here.
    connect(cmbAngle, &QComboBox::activated, this, [this](int i) {
        if (ShowHelpInHelpMode(1300))
            return;
        OSMachine().SnapAngleChanged(i);
        DisplayChanged();
    });
    connect(cmbGrid, &QComboBox::activated, this, [this](int i) {
        if (ShowHelpInHelpMode(1300))
            return;
        OSMachine().SnapGridChanged(i);
        DisplayChanged();
    });

    atbDrawing = bar(QStringLiteral("Drawing"), "atbDrawing");
    for (QAction* a : { actArc, actCircle, actRectangle, actDeleteLast, actSelectObject })
        atbDrawing->addAction(a);
    atbDrawing->hide();

    lblCurrent = new TKroAdvLabel(QStringLiteral("Current:"), atbMeasurement);
    Edit4 = new TKroAdvEdit(atbMeasurement);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setReadOnly(true);
    Edit4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit4->setFixedWidth(ScaleToScreen(90));
    Edit4->setText(QStringLiteral("0.0"));
    addToolbarWidget(atbMeasurement, lblCurrent);
    addToolbarWidget(atbMeasurement, Edit4);
    atbView->addAction(actViewTakeoffSelection);

    mnuZoom = apmMain->addMenu(QStringLiteral("Zoom"));
    for (QAction* a : { actZoom, actZoomSelection, actZoomMax, actPan, actZoomPanOff })
        mnuZoom->addAction(a);
    mnuView->addAction(actScrollBars);
    mnuOptions->addSeparator();
    mnuSnapAngle = mnuOptions->addMenu(QStringLiteral("&Snap Angle"));
    const char* angles[] = { "None", "30", "45", "90" };
    for (int i = 0; i < 4; ++i) {
        QAction* item = mnuSnapAngle->addAction(QString::fromLatin1(angles[i]));
        item->setCheckable(true);
        item->setData(i);
        // Setting the combo from code does not emit activated, so the machine has to be told
        // separately. The item's position i doubles as the snap index.
        connect(item, &QAction::triggered, this, [this, i] {
            cmbAngle->setCurrentIndex(i);
            OSMachine().SnapAngleChanged(i);
            DisplayChanged();
        });
    }
    mnuSnapGrid = mnuOptions->addMenu(QStringLiteral("Snap &Grid"));
    // Creates five fixed entries. SetUnits later renames them and hides those beyond the current
    // list; value(i) gives an empty text instead of failing if the list is shorter.
    for (int i = 0; i < 5; ++i) {
        QAction* item = mnuSnapGrid->addAction(SnapGridItems(1).value(i));
        item->setCheckable(true);
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] {
            cmbGrid->setCurrentIndex(i);
            OSMachine().SnapGridChanged(i);
            DisplayChanged();
        });
    }
    // Check marks and enabled states are worked out each time a menu opens, so code that changes
    // the snap or the mode need not update the menus.
    connect(
        mnuSnapAngle, &QMenu::aboutToShow, this, [this] { snapMenuOpened(mnuSnapAngle, cmbAngle->currentIndex()); });
    connect(mnuSnapGrid, &QMenu::aboutToShow, this, [this] { snapMenuOpened(mnuSnapGrid, cmbGrid->currentIndex()); });
    connect(mnuOptions, &QMenu::aboutToShow, this, [this] { optionsOpened(); });
    mnuCursor = mnuOptions->addMenu(QStringLiteral("Cursor"));
    for (QAction* a : { actCursorCrossBox, actCursorShadowCross, actCursorThinCross })
        mnuCursor->addAction(a);
    mnuDrawing = apmMain->addMenu(QStringLiteral("Drawing"));
    QMenu* rotate = mnuDrawing->addMenu(QStringLiteral("&Rotate"));
    for (const char* caption : { "Counterclockwise 90", "Clockwise 90", "Clockwise 180", "Other..." })
        rotate->addAction(QString::fromLatin1(caption));
    mnuDrawing->addAction(QStringLiteral("&Deskew..."));
    mnuHelp->addAction(QStringLiteral("&Drawing Info..."));
    // Save goes before the first item and becomes item 0. The former first item is then at index
    // 1, so inserting before it puts Save As second. Swapping the two lines would change the
    // result.
    apmFile->insertAction(apmFile->actions().value(0), actSave);
    apmFile->insertAction(apmFile->actions().value(1), actSaveAs);
    // Each insertion goes to the very top, so the list is written backwards. The menu ends up as
    // Zoom, Zoom to Selection, Restore to Full Size, Pan, Zoom and Pan Off, then this separator
    // and the older items.
    popView->insertSeparator(popView->actions().value(0));
    for (QAction* a : { actZoomPanOff, actPan, actZoomMax, actZoomSelection, actZoom })
        popView->insertAction(popView->actions().value(0), newPopViewItem(a, true));
}

// Checks the one item at Index and unchecks the rest. An index outside the menu, such as -1 from a
// combo without a selection, falls back to item 0.
void TfrmAdvOSTakeoff_Base::snapMenuOpened(QMenu* Menu, int Index)
{
    const QList<QAction*> items = Menu->actions();
    const int checked = Index >= 0 && Index < items.size() ? Index : 0;
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == checked);
}

// Snap menus and drawing commands exclude each other: snapping needs a running tablet or mouse
// action, while the Drawing items need both to be none.
void TfrmAdvOSTakeoff_Base::optionsOpened()
{
    const bool enable
        = cmbAngle->isEnabled() && (OSMachine().TabletAction() != taNone || OSMachine().MouseAction() != osm_None);
    mnuSnapAngle->menuAction()->setEnabled(enable);
    mnuSnapGrid->menuAction()->setEnabled(enable);
    mnuSnapAngle->menuAction()->setCheckable(true);
    // The check mark on the submenu itself shows that snapping is on. Angle index 0 is None, so
    // index 2 (45) gives a mark and index 0 does not.
    mnuSnapAngle->menuAction()->setChecked(cmbAngle->currentIndex() > 0);
    mnuSnapGrid->menuAction()->setCheckable(true);
    mnuSnapGrid->menuAction()->setChecked(cmbGrid->currentIndex() > 0);
    const bool drawing = OSMachine().TabletAction() == taNone && OSMachine().MouseAction() == osm_None;
    for (QAction* a : mnuDrawing->actions())
        a->setEnabled(drawing);
}

// ---------------------------------------------------------------------------------------------

int TfrmAdvOSTakeoff_Base::StartFunction(const QString& sCaption, TTabletAction tAction)
{
    // Clears the fourth panel before the machine starts, so a text left by the previous function
    // is not shown during the new one.
    sbInfo->SetText(3, QString());
    return OSMachine().StartFunction(sCaption, tAction);
}

int TfrmAdvOSTakeoff_Base::RunScaleTakeoff()
{
    const int r = OSMachine().RunScaleTakeoff();
    DisplayChanged();
    return r;
}

// Sets up the window for one mode. Scaling shows the scale bar but no measuring bars; taNone and
// taRotateDeskew show the drawing bar instead; the other modes show the measuring bars, with the
// style, rounding, snap and view bars depending on their settings too.
void TfrmAdvOSTakeoff_Base::PrepareRun(TTabletAction Mode)
{
    // Counting has no length or area, so those boxes are hidden for taCount although the
    // measurement bar itself stays visible.
    const bool lengths = Mode != taCount;
    for (QWidget* w : std::initializer_list<QWidget*> { lblLength, Edit2, lblArea, Edit3, lblCurrent, Edit4 })
        setToolbarWidgetVisible(w, lengths);
    // A hook that does nothing here. It comes before ApplyDrawingSettings so that a derived window
    // can finish loading before settings are applied to the drawing.
    WaitForDrawing();
    mnuDrawing->menuAction()->setVisible(Mode == taNone);
    mnuOptions->setEnabled(Mode != taNone);
    ApplyDrawingSettings();
    ignoreViewChanges_ = false;
    for (QWidget* w : { static_cast<QWidget*>(cmbAngle), static_cast<QWidget*>(cmbGrid) })
        w->setEnabled(Mode != taNone);
    const bool measuring = Mode != taNone && Mode != taScale && Mode != taRotateDeskew;
    atbMeasurement->setVisible(measuring);
    atbTakeoff->setVisible(measuring);
    atbDrawing->setVisible(Mode == taNone || Mode == taRotateDeskew);
    atbScale->setVisible(Mode != taNone && Mode != taRotateDeskew);
    // At most one of the two style bars is visible, chosen by UseStyles(); outside measuring both
    // are hidden.
    atbStyle->setVisible(measuring && UseStyles());
    atbStyle_Simple->setVisible(measuring && !UseStyles());
    atbRounding->setVisible(measuring && ShowRoundingToolbar());
    atbSnap->setVisible(measuring && osSettings_.ShowSnapToolbar);
    atbView->setVisible(measuring && osSettings_.ShowViewToolbar);
}

void TfrmAdvOSTakeoff_Base::PrepareTakeoffWindow()
{
    const TTabletAction mode = OSMachine().TabletAction();
    actSave->setEnabled(mode == taNone);
    actSaveAs->setEnabled(mode == taNone);
    // Leaves any zoom or pan tool left on, so the first click of the takeoff enters a point
    // instead of moving the view.
    zoomPanOff();
    for (QAction* a : { actCursorCrossBox, actCursorShadowCross, actCursorThinCross }) {
        if (a->isChecked())
            lastCursor_ = a->property(kActionTagProperty).toInt();
    }
    TfrmAdvDigCtrl_VB::PrepareTakeoffWindow();
    layoutTakeoffBar();
}

// Loads the current file and page again while keeping the view. Zoom and origin are read first
// because loading may change them, and RestoreDrawingView comes last so it sees the restored
// values. If loading fails, the engine's view values are not written back.
bool TfrmAdvOSTakeoff_Base::ReloadDrawing()
{
    const QPoint origin = engineN_->GetZoomOrigin();
    const double zoom = engineN_->GetZoom();
    if (!LoadDrawingFile(engineN_->FullDrawingFileName(), engineN_->FullDrawingPage(), false))
        return false;
    engineN_->SetZoomOrigin(origin);
    engineN_->SetZoom(zoom);
    RestoreDrawingView();
    return true;
}

// Reports failure because this class cannot load drawings. Without an override, ReloadDrawing also
// returns false and LoadDrawing does nothing.
bool TfrmAdvOSTakeoff_Base::LoadDrawingFile(const QString&, int, bool)
{
    return false;
}

void TfrmAdvOSTakeoff_Base::doRestoretoFullSize()
{
    if (selectedViewer_)
        selectedViewer_->RestoreToFullSize();
}

// ---------------------------------------------------------------------------------------------
// Viewer and mouse

void TfrmAdvOSTakeoff_Base::SetSelectedViewer(TKroCustomViewer* Viewer)
{
    // Held in a QPointer, which turns null when the viewer is destroyed, so no one has to reset
    // it. The window does not own the viewer through it.
    selectedViewer_ = Viewer;
    BandOverlay->Attach(Viewer);
    if (!Viewer)
        BandOverlay->hide();
}

// Turns a left press in draw mode into a point. With Shift or Ctrl held the press is not a point
// entry: the band is taken away and the machine is not called further.
void TfrmAdvOSTakeoff_Base::ViewerMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (Shift & (Qt::ShiftModifier | Qt::ControlModifier)) {
        OSMachine().RubberBandOff();
        return;
    }
    TKroOSTakeoffMachine& m = OSMachine();
    // Processing a point can run a nested event loop, for example in a dialog, and that loop may
    // deliver more mouse events. MouseBusy drops them so that one point is not entered inside
    // another.
    if (m.MouseBusy)
        return;
    m.MouseBusy = true;
    // Clears MouseBusy on leaving the function by whatever path, including an exception. A flag
    // left set would block further presses and moves. It is still set while DisplayChanged runs
    // below.
    struct Free {
        TKroOSTakeoffMachine& m;
        ~Free() { m.MouseBusy = false; }
    } free { m };
    if (m.MouseAction() == osm_Draw && Button == Qt::LeftButton) {
        // The button state stays ba_Point until ViewerMouseUp resets it, so the moves in between
        // are passed on as moves with the button held.
        m.SetButton(ba_Point);
        m.ProcessViewerMouse(ba_Point, Shift, X, Y);
    }
    DisplayChanged();
}

void TfrmAdvOSTakeoff_Base::ViewerMouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    TKroOSTakeoffMachine& m = OSMachine();
    if (Shift & (Qt::ShiftModifier | Qt::ControlModifier)) {
        m.RubberBandOff();
        return;
    }
    if (m.MouseBusy)
        return;
    m.MouseBusy = true;
    struct Free {
        TKroOSTakeoffMachine& m;
        ~Free() { m.MouseBusy = false; }
    } free { m };
    // Passes the button stored by the last press or release, since a move event brings none of its
    // own here.
    m.ProcessViewerMouse(m.Button(), Shift, X, Y);
    DisplayChanged();
}

// Has no check for modifier keys, so a release still resets the button state when Shift or Ctrl
// was pressed after the mouse button went down.
void TfrmAdvOSTakeoff_Base::ViewerMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    TKroOSTakeoffMachine& m = OSMachine();
    if (m.MouseAction() == osm_Draw && Button == Qt::LeftButton) {
        m.SetButton(ba_NoButton);
        m.ProcessViewerMouse(ba_NoButton, Shift, X, Y);
    }
    DisplayChanged();
}

// The inverse of GetScaledPoint. Without a viewer, pixels and drawing units are treated as equal,
// so a point (120, 45) comes back as 120.0, 45.0.
TKroRealPoint TfrmAdvOSTakeoff_Base::ScreenToDrawing(QPoint P)
{
    return selectedViewer_ ? selectedViewer_->PointScreenToDrawing(P) : TKroRealPoint { double(P.x()), double(P.y()) };
}

QPoint TfrmAdvOSTakeoff_Base::GetScaledPoint(double X, double Y)
{
    if (selectedViewer_)
        return selectedViewer_->PointDrawingToScreen({ X, Y });
    return QPoint(roundHalfEvenInt(X), roundHalfEvenInt(Y));
}

void TfrmAdvOSTakeoff_Base::SetTabletCursor(double X, double Y)
{
    engineN_->Painter().SetCursor(X, Y);
}

void TfrmAdvOSTakeoff_Base::SetupMeasuring()
{
    // A resolution of 0 stands for no viewer. The call below needs its namespace, because inside
    // the class the plain name finds this member function and not the free one.
    const double dpi = selectedViewer_ ? selectedViewer_->DpiX() : 0;
    zorvex::SetupMeasuring(*engineN_, dpi, ScreenInfo::current().pixelsPerInch);
}

bool TfrmAdvOSTakeoff_Base::HasDrawing()
{
    // The machine and the engine ask the same question through different interfaces; both get
    // their answer from DrawingLoaded.
    return DrawingLoaded();
}

bool TfrmAdvOSTakeoff_Base::DrawingLoaded() const
{
    return selectedViewer_ && selectedViewer_->DrawingLoaded();
}

void TfrmAdvOSTakeoff_Base::LoadDrawing(const QString& FileName, int Page)
{
    LoadDrawingFile(FileName, Page, false);
}

// Removes the band before repainting, so it is not left over a view that has been cleared.
void TfrmAdvOSTakeoff_Base::ClearBitMap()
{
    OSMachine().RubberBandOff();
    RepaintTakeoff();
}

// Called when the last point changes outside the mouse path. The band must start from the new
// point, and the available actions may differ once a point is added or gone.
void TfrmAdvOSTakeoff_Base::ChangeLastPoint(const TKroRealPoint& LastPoint)
{
    OSMachine().SetRubberBandAnchor(LastPoint);
    OSMachine().UpdateActionStates();
}

QString TfrmAdvOSTakeoff_Base::PointText(int StyleIndex)
{
    return KroStyleSet1->GetPointText(StyleIndex);
}

int TfrmAdvOSTakeoff_Base::ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type,
    TMsgDlgButtons Buttons, int HelpContext, TMsgDlgBtn DefaultButton)
{
    // The class name is required: an unqualified call would find this override again and recurse
    // without end.
    return TfrmAdvDigCtrl_VB::ShowMessage(Caption, Text, Type, Buttons, HelpContext, DefaultButton);
}

void TfrmAdvOSTakeoff_Base::RepaintTakeoff()
{
    if (selectedViewer_)
        selectedViewer_->update();
}

void TfrmAdvOSTakeoff_Base::ShowViewPopup()
{
    if (selectedViewer_)
        selectedViewer_->SetViewPopupMenu(popView);
}

// Applies the cursor remembered in lastCursor_. Code that changes the number alone, such as
// SetCursorStyle, has no visible effect until this runs.
void TfrmAdvOSTakeoff_Base::RestoreTakeoffCursor()
{
    if (selectedViewer_)
        selectedViewer_->SetTakeoffCursor(kroCursor(lastCursor_));
}

// Queues the prompt so it runs after the current event is finished, not inside the caller. Qt
// drops the call if the window is destroyed first, and the visibility test covers a window closed
// but still alive.
void TfrmAdvOSTakeoff_Base::PostScalePrompt()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible())
                return;
            OSMachine().ScalePromptArrived();
            DisplayChanged();
        },
        Qt::QueuedConnection);
}

void TfrmAdvOSTakeoff_Base::ShowSelectedViewer()
{
    if (selectedViewer_)
        selectedViewer_->show();
}

// Does nothing here; a derived window that can rotate its drawing overrides it.
void TfrmAdvOSTakeoff_Base::DeskewFromLine(const GKernel::RXYCoord&, const GKernel::RXYCoord&) { }

// Asks for the real length of a line on the drawing. The number box starts empty, so no earlier
// value can be confirmed by accident. Valid and Distance are filled in even after a cancel, so the
// caller has to test Accepted as well.
TKroOSTakeoffHost::TKroDistanceAnswer TfrmAdvOSTakeoff_Base::AskKnownDistance(int Units)
{
    TdlgAdvScaleDist dialog(this);
    dialog.SetINIFile(INIFile());
    dialog.SetUseINI(!UseRegistry());
    dialog.SetHelpFile(HelpFile());
    dialog.SetUnits(Units);
    dialog.SetAllowMillimeters(true);
    dialog.SetTheme(Theme());
    dialog.setFont(font());
    dialog.numDistance->clear();
    dialog.OnMessageEvent = messageHandler();
    TKroDistanceAnswer answer;
    answer.Accepted = dialog.exec() == mrOk;
    answer.Valid = dialog.DistanceValid();
    answer.Distance = dialog.Distance();
    return answer;
}

// Both flags go in and out: they preset the dialog's boxes and are written back whatever button
// closed it, so a caller that ignores a cancelled choice has to keep its own copies.
int TfrmAdvOSTakeoff_Base::AskSaveChanges(bool& ShowAgain, bool& AlwaysSave)
{
    Tdlg_AdvSaveDrawing dialog(this);
    dialog.SetINIFile(INIFile());
    dialog.SetUseINI(!UseRegistry());
    dialog.SetHelpFile(HelpFile());
    dialog.SetTheme(Theme());
    dialog.setFont(font());
    dialog.SetAlwaysSave(AlwaysSave);
    dialog.SetShowAgain(ShowAgain);
    const int result = dialog.exec();
    ShowAgain = dialog.ShowAgain();
    AlwaysSave = dialog.AlwaysSave();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Tools and displays

void TfrmAdvOSTakeoff_Base::zoomTool(QAction* Action)
{
    // Runs after the clicked action has toggled, so isChecked() is the new state. Clicking Pan
    // while Zoom is on unchecks Zoom, passes false for osm_ZoomOut, then true for osm_Pan, and
    // gives the viewer code 3. Clicking Pan again gives code 0, back to takeoff.
    TKroOSTakeoffMachine& m = OSMachine();
    for (QAction* other : { actZoom, actPan, actZoomSelection }) {
        if (other != Action)
            other->setChecked(false);
    }
    if (Action == actZoomSelection) {
        m.SetViewTool(actZoom->isChecked(), osm_ZoomOut);
        m.SetViewTool(actZoomSelection->isChecked(), osm_ZoomSel);
        SetViewerTool(actZoomSelection->isChecked() ? 2 : 0);
    } else {
        m.SetViewTool(actZoomSelection->isChecked(), osm_ZoomOut);
        if (Action == actZoom) {
            m.SetViewTool(actZoom->isChecked(), osm_ZoomOut);
            SetViewerTool(actZoom->isChecked() ? 1 : 0);
        } else {
            m.SetViewTool(actPan->isChecked(), osm_Pan);
            SetViewerTool(actPan->isChecked() ? 3 : 0);
        }
    }
    // After the viewer's tools, which give the CAD viewer a rectangle zoom of their own.
    if (selectedViewer_ && selectedViewer_->SupportsZoomRectangle())
        selectedViewer_->SetZoomRectangle(Action == actZoomSelection && Action->isChecked());
}

void TfrmAdvOSTakeoff_Base::zoomPanOff()
{
    for (QAction* a : { actZoom, actPan, actZoomSelection })
        a->setChecked(false);
    if (selectedViewer_ && selectedViewer_->SupportsZoomRectangle())
        selectedViewer_->SetZoomRectangle(false);
    // The zoom action was unchecked above, so this passes false: it switches the machine's view
    // tool off and does not select one.
    OSMachine().SetViewTool(actZoom->isChecked(), osm_ZoomSel);
    SetViewerTool(0);
}

// The number is remembered even without a viewer, and RestoreTakeoffCursor applies it once there
// is one.
void TfrmAdvOSTakeoff_Base::cursorChosen(QAction* Action)
{
    if (!Action->isChecked())
        return;
    lastCursor_ = Action->property(kActionTagProperty).toInt();
    RestoreTakeoffCursor();
}

int TfrmAdvOSTakeoff_Base::CursorStyle() const
{
    if (actCursorShadowCross->isChecked())
        return 1;
    if (actCursorThinCross->isChecked())
        return 2;
    return 0;
}

// Any value other than 1 or 2 selects Cross/Box, which is also what CursorStyle reports as 0.
void TfrmAdvOSTakeoff_Base::SetCursorStyle(int Value)
{
    QAction* a = Value == 1 ? actCursorShadowCross : Value == 2 ? actCursorThinCross : actCursorCrossBox;
    a->setChecked(true);
    lastCursor_ = a->property(kActionTagProperty).toInt();
}

void TfrmAdvOSTakeoff_Base::DisplayChanged()
{
    TfrmAdvDigCtrl_VB::DisplayChanged();
    // The engine's status callback is connected before the controls exist, so a refresh can arrive
    // while the window is still being built.
    if (!osMachine_ || !Edit4)
        return;
    const TKroTakeoffDisplay& d = OSMachine().Display();
    Edit4->setText(d.CurrentText);
    // The machine's index is the one that counts, and the combo follows it. Setting it only on a
    // difference avoids needless change signals.
    if (cmbAngle->currentIndex() != OSMachine().SnapAngleIndex())
        cmbAngle->setCurrentIndex(OSMachine().SnapAngleIndex());
    if (cmbGrid->currentIndex() != OSMachine().SnapGridIndex())
        cmbGrid->setCurrentIndex(OSMachine().SnapGridIndex());
    // The snap controls need both the toolbar state of the current mode and snapping enabled in
    // the machine.
    setToolbarControlsEnabled(atbSnap, d.Toolbar(TKroTakeoffToolbar::Snap) && OSMachine().SnapEnabled());
}

void TfrmAdvOSTakeoff_Base::LoadStyleControls()
{
    // Stores the previous state and puts it back at the end, instead of simply clearing it, so a
    // caller that already inhibits changes keeps its protection after this returns.
    const bool inhibit = OSMachine().InhibitChanges();
    OSMachine().SetInhibitChanges(true);
    const TTabletAction mode = OSMachine().TabletAction();
    // The band is red while a scale or deskew line is drawn, since such a line is not part of the
    // takeoff and has no style color.
    KroRubberband().SetLineColor(mode == taScale || mode == taDeskew ? clRed : engineN_->GetLineColor());
    // Falls back to style 0 when the engine's style cannot be selected, for example because it is
    // no longer in the list.
    if (!SelectStyleById(engineN_->Style()))
        SelectStyleById(0);
    if (UseStyles() && cmbStyle->Tree()->rowCount() > 0)
        ApplySelectedStyle();
    TfrmAdvDigCtrl_VB::LoadStyleControls();
    OSMachine().SetInhibitChanges(inhibit);
}

// Refills the grid choices for the new units. The position in the list is kept, not the size it
// stands for; with index 4 and a new list of three entries the choice falls back to 0.
void TfrmAdvOSTakeoff_Base::SetUnits(int Value)
{
    TfrmAdvDigCtrl_VB::SetUnits(Value);
    const int selected = std::max(0, cmbGrid->currentIndex());
    const QStringList items = SnapGridItems(Value);
    // Clearing and refilling would otherwise announce passing indexes, including -1 for the empty
    // list.
    const QSignalBlocker block(cmbGrid);
    cmbGrid->clear();
    cmbGrid->addItems(items);
    cmbGrid->setCurrentIndex(selected < items.size() ? selected : 0);
    const QList<QAction*> menuItems = mnuSnapGrid->actions();
    for (int i = 0; i < menuItems.size(); ++i) {
        // The menu keeps its five items, hiding those the new list has no text for, because their
        // handlers are bound to fixed positions.
        menuItems[i]->setVisible(i < items.size());
        if (i < items.size())
            menuItems[i]->setText(items[i]);
    }
    // The signals were blocked, so the machine has to be told the index, which may have fallen
    // back to 0.
    OSMachine().SelectSnapItems(OSMachine().SnapAngleIndex(), cmbGrid->currentIndex());
}

void TfrmAdvOSTakeoff_Base::RefreshUnitsAndRounding()
{
    TfrmAdvDigCtrl_VB::RefreshUnitsAndRounding();
    cbRoundUp->setChecked(engineN_->GetRoundUp());
    OSMachine().UpdateViewStatus();
}

void TfrmAdvOSTakeoff_Base::SetINIFile(const QString& Value)
{
    TfrmAdvDigCtrl_VB::SetINIFile(Value);
    // This window keeps its settings through a saver of its own, which must point to the same
    // place as the base's. SetUseRegistry does likewise.
    KroSaver3->SetIniName(Value);
}

void TfrmAdvOSTakeoff_Base::SetUseRegistry(bool Value)
{
    TfrmAdvDigCtrl_VB::SetUseRegistry(Value);
    KroSaver3->SetUseRegistry(Value);
}

// Loads osSettings_ first and then hands its values to the machine and the controls;
// DisplayChanged comes last to show the result.
void TfrmAdvOSTakeoff_Base::RestoreSettings(TKroSaver* Sender)
{
    TfrmAdvDigCtrl_VB::RestoreSettings(Sender);
    osSettings_.Restore(*Sender, defaultDrawingFilePath_, ScreenInfo::current().width >= ViewToolbarScreenWidth);
    TKroOSTakeoffMachine& m = OSMachine();
    // The stored indexes are kept as read, separately from the indexes in use, and SaveSettings
    // writes them back from there. Choosing a snap for this session and keeping one for later are
    // thus two different calls.
    m.SetStoredSnapAngle(osSettings_.SnapAngle);
    m.SetStoredSnapGrid(osSettings_.SnapGrid);
    // A stored index is used if it lies above 0 and inside the combo. With four angles, 2 selects
    // the third entry, while 0 or 7 leaves the current angle as it is.
    m.SelectSnapItems(osSettings_.SnapAngle > 0 && osSettings_.SnapAngle < cmbAngle->count() ? osSettings_.SnapAngle
                                                                                             : m.SnapAngleIndex(),
        osSettings_.SnapGrid > 0 && osSettings_.SnapGrid < cmbGrid->count() ? osSettings_.SnapGrid : m.SnapGridIndex());
    actScrollBars->setChecked(osSettings_.ScrollBars);
    SetCursorStyle(osSettings_.CursorStyle());
    m.ShowClosePrompt = osSettings_.ShowClosePrompt;
    m.AlwaysSaveChanges = osSettings_.AlwaysSaveChanges;
    m.SoundAction = osSettings_.TakeoffPointSound;
    m.SoundFile = osSettings_.TakeoffSoundFile;
    if (osSettings_.TakeoffViewSelection) {
        actViewTakeoffSelection->setChecked(true);
        engineN_->SelectedCells = true;
        // Clears the other two view marks in the machine's display state as well, so they do not
        // stay marked there next to Selection when DisplayChanged runs.
        m.Display()[TKroTakeoffAction::ViewTakeoffAll].Checked = false;
        m.Display()[TKroTakeoffAction::ViewTakeoffCurrent].Checked = false;
    }
    DisplayChanged();
}

// Collects the values that live in widgets or in the machine before writing. Values kept directly
// in osSettings_, such as the toolbar switches and the drawing path, need no copying.
void TfrmAdvOSTakeoff_Base::SaveSettings(TKroSaver* Sender)
{
    TfrmAdvDigCtrl_VB::SaveSettings(Sender);
    TKroOSTakeoffMachine& m = OSMachine();
    osSettings_.ScrollBars = actScrollBars->isChecked();
    // The numbers in the setting names are not the cursor numbers: style 0 is stored as Cursor1
    // but its action carries crKroCursor3, and style 1 is stored as Cursor2 but carries
    // crKroCursor1. Changing one scheme to match the other would misread saved settings.
    const int style = CursorStyle();
    osSettings_.Cursor1 = style == 0;
    osSettings_.Cursor2 = style == 1;
    osSettings_.Cursor3 = style == 2;
    osSettings_.SnapAngle = m.StoredSnapAngle();
    osSettings_.SnapGrid = m.StoredSnapGrid();
    osSettings_.ShowClosePrompt = m.ShowClosePrompt;
    osSettings_.AlwaysSaveChanges = m.AlwaysSaveChanges;
    osSettings_.TakeoffViewSelection = actViewTakeoffSelection->isChecked();
    osSettings_.TakeoffPointSound = m.SoundAction;
    osSettings_.TakeoffSoundFile = m.SoundFile;
    osSettings_.Save(*Sender);
}

void TfrmAdvOSTakeoff_Base::layoutTakeoffBar()
{
    // Four widths are computed from the bar's full width, but only the first three are set; the
    // last panel's width is left to the bar.
    const std::array<int, 4> w = TakeoffPanelWidths(sbDigitizer->width());
    for (int i = 0; i < 3; ++i)
        sbDigitizer->SetWidth(i, w[std::size_t(i)]);
}

void TfrmAdvOSTakeoff_Base::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    // Tested before Alt+F4, so F4 with both Ctrl and Alt held finishes with OK and does not
    // cancel.
    if (event->key() == Qt::Key_End || (event->key() == Qt::Key_F4 && m.testFlag(Qt::ControlModifier))) {
        OSMachine().CloseOK();
        event->accept();
        return;
    }
    // Goes through the machine's cancel path, so leaving by this key is handled as an exit without
    // OK. Accepting the event keeps it from being passed on to a parent widget.
    if (event->key() == Qt::Key_F4 && m.testFlag(Qt::AltModifier)) {
        OSMachine().ExitCancel();
        event->accept();
        return;
    }
    TfrmAdvDigCtrl_VB::keyPressEvent(event);
}

} // namespace zorvex
