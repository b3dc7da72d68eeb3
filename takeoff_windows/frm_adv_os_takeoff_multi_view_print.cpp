// The multi-drawing takeoff window's view and print commands: view, options, rotation, deskew,
// drawing information, saving and printing.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/kro_strings.h"
#include "platform/core/number_text.h"
#include "platform/imaging/raster_file.h"
#include "takeoff_windows/takeoff_multi_rules.h"
#include "takeoff_windows/takeoff_view_rules.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/vector_image.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>

namespace zorvex {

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
    // Named for scripts that reach the window's commands by name.
    for (auto [a, name] :
        { std::pair { actRotCCW90, "actRotCCW90" }, { actRotCW90, "actRotCW90" }, { actRotCW180, "actRotCW180" },
            { actRotOther, "actRotOther" }, { actDeskew, "actDeskew" }, { actRotReset, "actRotReset" } })
        a->setObjectName(QLatin1String(name));
    // Angles are in hundredths of a degree and positive is counterclockwise: 9000 is a quarter
    // turn to the left, -9000 one to the right. The value from the rotate dialog and the deskew
    // angle go to RotateDrawing in the same way.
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
        // RunRotateDialog, when set, takes the place of exec, so the prepared dialog can be
        // answered without being shown. Any result other than mrOk leaves the drawing as it is.
        if ((RunRotateDialog ? RunRotateDialog(dialog) : dialog.exec()) == mrOk)
            RotateDrawing(dialog.Rotation());
    });
    bindAction(actDeskew, [this] { StartDeskew(); });
    bindAction(actRotReset, [this] {
        TKroCustomViewer* v = SelectedViewer();
        if (!v || OSMachine().Busy())
            return;
        // The viewer is reset first and the engine then copies its rotation and extents, so both
        // describe the same drawing. RotateDrawing is not used, since it adds an angle and does
        // not go back to a starting state.
        v->ResetDrawing();
        TKroAdvDrawListN& e = engineOS();
        e.SetRotation(v->Rotation());
        e.SetSizeX(roundHalfEvenInt(v->DrawingExtents().X));
        e.SetSizeY(roundHalfEvenInt(v->DrawingExtents().Y));
        RepaintViewer();
    });

    // The Drawing menu of the base window gets these actions in place of its plain items.
    const QList<QAction*> items = mnuDrawing->actions();
    // The rotate submenu is recognised only by being the first item and having a menu.
    // UpdateDrawingMenu relies on the same position, so nothing may be put before it.
    if (!items.isEmpty() && items.first()->menu()) {
        QMenu* rotate = items.first()->menu();
        rotate->clear();
        for (QAction* a : { actRotCCW90, actRotCW90, actRotCW180, actRotOther })
            rotate->addAction(a);
    }
    // The loop runs over a copy of the action list, so changing the menu inside it is allowed. The
    // new action goes in before the old one is removed, because the old one marks the place.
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
    // The enabled states are worked out anew each time the menu opens, since they depend on the
    // drawing shown and on what the machine is doing.
    connect(mnuDrawing, &QMenu::aboutToShow, this, [this] { UpdateDrawingMenu(); });
    for (QAction* a : { actRotCCW90, actRotCW90, actRotCW180, actRotOther, actDeskew })
        atbDrawing->addAction(a);

    // File menu.
    const QString file = QStringLiteral("File");
    actFilePrint = makeAction(QStringLiteral("Print..."), file, QKeySequence(), 0);
    actFilePrint->setObjectName(QStringLiteral("actFilePrint"));
    actFilePrintSetup = makeAction(QStringLiteral("Print Setup..."), file, QKeySequence(), 1000);
    connect(actFilePrint, &QAction::triggered, this, [this] {
        // In help mode the click shows the help topic and nothing is printed.
        if (!ShowHelpInHelpMode(7170))
            guarded([this] { FilePrint(); });
    });
    bindAction(actFilePrintSetup, [this] {
        if (RunPrinterSetupDialog) {
            RunPrinterSetupDialog();
            return;
        }
        // The printer is created on first use and kept in the window, so a later opening of the
        // dialog starts from the page setup chosen before.
        if (!printer_)
            printer_ = std::make_unique<QPrinter>();
        QPageSetupDialog dialog(printer_.get(), this);
        dialog.exec();
    });
    bindAction(actSave, [this] { FileSave(); });
    bindAction(actSaveAs, [this] { FileSaveAs(); });
    // Each position is looked up after the previous insertion. Print goes in at index 2 and pushes
    // the old item there to 3, setup then takes 3 and pushes it to 4, and the separator lands
    // between setup and that item. In a shorter menu value() gives null and the action is
    // appended.
    apmFile->insertAction(apmFile->actions().value(2), actFilePrint);
    apmFile->insertAction(apmFile->actions().value(3), actFilePrintSetup);
    apmFile->insertSeparator(apmFile->actions().value(4));
    connect(apmFile, &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });
    // The info item belongs to the existing Help menu and is found by its exact caption. If that
    // caption changes, the command is no longer connected and actDrawingInfo is not set here.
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
        // The engine's flag decides and the check mark is made to follow it, so the two agree even
        // if they differed before the click. A hidden viewer is not repainted.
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
                    // This setChecked does not emit triggered, so the other action's handler is
                    // not started in turn. Its window has to be hidden here for that reason.
                    Other->setChecked(false);
                    if (v) {
                        if (Pan)
                            v->SetMagWindowVisible(false);
                        else
                            v->SetPanWindowVisible(false);
                    }
                }
                // Snapping stays on only if the viewer already had it on and SnapEntityPoint()
                // agrees; this line can turn it off but not on.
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
    // These captions are only placeholders: UpdateGridMenu replaces them and sets each item's tag
    // before the menu is shown.
    const char* stored[] = { "1'", "2'", "5'" };
    for (std::size_t i = 0; i < mnuViewGridSizes.size(); ++i) {
        QAction* item = mnuViewGrid->addAction(QString::fromLatin1(stored[i]));
        item->setCheckable(true);
        // The tag is read at the click and not captured here, because it changes with the
        // drawing's units and factor. An item that has no tag yet gives 0, which ChooseGrid takes
        // as no grid.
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
        // The machine is marked busy while the colour dialog is open, so commands that test
        // Busy(), such as rotation, do nothing meanwhile. The mark is removed before the result is
        // used.
        OSMachine().SetBusy(true);
        TKroAdvDrawListN& e = engineOS();
        SelectColorDlg1->SelectedColor = e.GridColor;
        SelectColorDlg1->SetFormStyler(afsTakeoff);
        const bool ok = SelectColorDlg1->Execute();
        OSMachine().SetBusy(false);
        // Cancelling or picking the present colour again causes no repaint.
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
    // The check is taken from the rubber band itself, since RestoreSettings can set a width
    // without this menu. A width outside the three choices, such as 5, is shown as 1 but is not
    // changed.
    connect(mnuRubberbandWidth, &QMenu::aboutToShow, this, [this] {
        const int w = KroRubberband().LineWidth();
        for (QAction* item : mnuRubberbandWidth->actions())
            item->setChecked(item->data().toInt() == (w == 2 || w == 3 ? w : 1));
    });
    mnuEntitySelection = mnuOptions->addMenu(QStringLiteral("Entity Selection"));
    actSelRelaxed = makeAction(QStringLiteral("Relaxed"), view, QKeySequence(), 1);
    actSelRelaxed->setCheckable(true);
    // The tag is the value stored in SelectEntity: 2 for strict and 1 for relaxed, as the menu's
    // aboutToShow handler below expects.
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
        // The type is worked out once, from the tablet action at the moment of the click, and is
        // not followed up when that action changes later.
        const int type = EntitySelectionType(true, false, TabletAction());
        LEADViewer->SelectEntity = type;
        DXFViewer->SelectEntity = type;
    });
    connect(mnuEntitySelection, &QMenu::aboutToShow, this, [this] {
        // A checked Recommended is left alone: its type may equal that of another item, so the
        // viewer's value alone could not tell them apart. A value other than 1 or 2 also leaves
        // the checks as they are.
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
        // Only the viewer now selected gets the setting; with none selected, just the check mark
        // changes, and SaveSettings stores that.
        if (SelectedViewer())
            SelectedViewer()->SetShowTakeoffWhilePanning(actShowTakeoff->isChecked());
    });
    connect(mnuPanning, &QMenu::aboutToShow, this, [this] {
        // The menu can open with no viewer selected, and then LEADViewer answers; the handlers
        // above keep both viewers on the same value.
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
    // With no viewer selected both expressions are false, so the action is disabled and unchecked.
    actAntiAliasing->setEnabled(v && v->Allow_Anti_Aliasing());
    actAntiAliasing->setChecked(v && v->Anti_Aliasing());
    const TKroViewerType type = engineOS().ViewerType();
    // PrepareTakeoffWindow reads this enabled state to decide whether snapping and entity
    // selection are available, so a change here reaches those two actions as well.
    actViewLayerList->setEnabled(v == DXFViewer || type == tv_CAD || type == tv_Vector);
    actStylePalette->setVisible(UseStyles());
    actStylePalette->setChecked(ShowStylePalette());
    actPointNumbers->setChecked(engineOS().NumberPoints);
}

void TfrmAdvOSTakeoffMulti::UpdateOptionsMenu()
{
    const bool cad = SelectedViewer() == DXFViewer;
    // LEADViewer shows both raster and vector drawings, and only a vector one has entities to
    // select, so for a raster the submenu is disabled.
    const bool vector = SelectedViewer() == LEADViewer && LEADViewer->IsVector();
    mnuEntitySelection->menuAction()->setEnabled(cad || vector);
    actAutoScroll->setChecked(enableAutoScroll_);
}

void TfrmAdvOSTakeoffMulti::UpdateDrawingMenu()
{
    TKroCustomViewer* v = SelectedViewer();
    const QImage& raster = viewerImage_->BitmapHdl().image();
    const int bits = viewerImage_->BitmapBits();
    // Depths of 1 to 8 bits give a palette size, for example 4 bits give 16 and 8 bits give 256.
    // Any other depth, including 0, counts as 16777216 colours.
    const int colors = bits > 0 && bits <= 8 ? 1 << bits : 1 << 24;
    const bool dwf
        = QFileInfo(engineOS().FullDrawingFileName()).suffix().compare(QLatin1String("dwf"), Qt::CaseInsensitive) == 0;
    // Drawing commands need an idle machine: no tablet action, no mouse action and not busy.
    // During a deskew they are therefore disabled, because StartDeskew sets both actions.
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
    // Reset is not part of the computed menu state; it needs only an idle machine and a loaded
    // drawing in whichever viewer is selected.
    actRotReset->setEnabled(enabled && v && v->DrawingLoaded());
}

void TfrmAdvOSTakeoffMulti::UpdateFileMenu()
{
    actSaveAs->setEnabled(CanSaveDrawing());
    // Save depends on the line above having run first. It also needs fileSaved_, which FileSaveAs
    // sets and PrepareTakeoffWindow clears again.
    actSave->setEnabled(actSaveAs->isEnabled() && fileSaved_);
}

void TfrmAdvOSTakeoffMulti::UpdateGridMenu()
{
    const TKroAdvDrawListN& e = engineOS();
    const int units = e.GetUnits();
    // Captions and tags are rebuilt from the current factor and units, and the check is found
    // among these same items, so the caption, the tag and the check belong together.
    const std::array<TKroGridItem, 3> items = GridMenuItems(e.GetFactor(), units);
    for (std::size_t i = 0; i < items.size(); ++i) {
        mnuViewGridSizes[i]->setText(items[i].Caption);
        mnuViewGridSizes[i]->setData(items[i].Tag);
    }
    // The result is an index into the items, with -1 for None. Any other value leaves the whole
    // group unchecked.
    const int checked = CheckedGridItem(items, e.DrawGrid(), e.GridSize(), units);
    mnuViewGridNone->setChecked(checked == -1);
    for (std::size_t i = 0; i < items.size(); ++i)
        mnuViewGridSizes[i]->setChecked(checked == int(i));
}

void TfrmAdvOSTakeoffMulti::ChooseGrid(int Tag)
{
    TKroAdvDrawListN& e = engineOS();
    // Tag 0 only switches the grid off and keeps the stored size; any other tag switches it on and
    // is converted to a size in the drawing's units.
    e.SetDrawGrid(Tag != 0);
    if (Tag != 0)
        e.SetGridSize(GridSizeOfTag(Tag, e.GetUnits()));
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::RotateDrawing(int Angle)
{
    TKroCustomViewer* v = SelectedViewer();
    // rotating_ guards against a second call while a turn is under way, on top of the busy test. A
    // zero angle returns before any state is touched.
    if (Angle == 0 || !v || OSMachine().Busy() || rotating_)
        return;
    OSMachine().SetBusy(true);
    rotating_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor undoes the busy state, the flag and the cursor on every way out, including an
    // exception from the viewer or the hook. The display is refreshed while the machine is still
    // busy, and only then are commands let in again.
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
    // The hook is skipped while a taRotateDeskew action is running. It is called before
    // followViewerRotation, so the engine's entry has not yet been updated from the viewer at that
    // point.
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
    // A CAD drawing's rectangle need not start at zero, so the grid takes its four edges as they
    // are. For the other viewer it runs from 0, 0 to the viewer's size.
    if (&View == DXFViewer) {
        const TFRect r = DXFViewer->DrawingRectangle();
        setGrid(r.Left, r.Top, r.Right, r.Bottom);
    } else {
        setGrid(0, 0, View.SizeX(), View.SizeY());
    }
}

void TfrmAdvOSTakeoffMulti::DeskewFromLine(const GKernel::RXYCoord& P1, const GKernel::RXYCoord& P2)
{
    // Points that give no angle leave the drawing alone, and so does an angle of 0, which
    // RotateDrawing ignores.
    if (const std::optional<int> angle = DeskewAngle(P1.X, P1.Y, P2.X, P2.Y))
        RotateDrawing(*angle);
}

void TfrmAdvOSTakeoffMulti::StartDeskew()
{
    // The question comes before any state changes, so answering Cancel leaves the current work as
    // it was.
    if (ShowMessage(QStringLiteral("Align Drawing"),
            QStringLiteral("Digitize two points on a horizontal line. A large distance between the points results in "
                           "the best alignment."),
            mtConfirmation, mbOKCancel, 0, mbOK)
        != mrOk)
        return;
    TKroAdvDrawListN& e = engineOS();
    e.SetSRC(QStringLiteral("**"));
    // Points left in the current list are removed, so the line to align is made only of points
    // digitized from now on.
    if (TKroPointList* points = e.CurrentList())
        points->Clear();
    TKroOSTakeoffMachine& m = OSMachine();
    m.ScaleState = 1;
    m.ShowStatusText(QStringLiteral("Digitize first point on horizontal line."));
    // The machine now expects drawing input for a deskew. The Drawing menu stays disabled until
    // the tablet action is taNone and the mouse action is osm_None again.
    m.SetTabletAction(taDeskew);
    m.SetMouseAction(osm_Draw);
    RestoreTakeoffCursor();
    OpenTabletContext();
    m.ResetPointEntry();
    DisplayChanged();
}

void TfrmAdvOSTakeoffMulti::ZoomAt(double Zoom, int X, int Y)
{
    showStoredView(Zoom, QPoint(X, Y));
}

void TfrmAdvOSTakeoffMulti::PrepareTakeoffWindow()
{
    // The base prepares the window first; the CAD labels below then replace what it may have put
    // there, and would be lost if the order were reversed.
    TfrmAdvOSTakeoff_Base::PrepareTakeoffWindow();
    TKroAdvDrawListN& e = engineOS();
    TKroTakeoffDisplay& d = OSMachine().Display();
    if (SelectedViewer() == DXFViewer) {
        // The factor label has to be set first, because the panel text on the next line is built
        // from it.
        d.FactorLabel = CadFactorLabel(e.GetUnits(), e.GetFactor(), e.DualScale(), e.FactorY());
        d.InfoScalePanel = d.ScaleLabel + QStringLiteral("  ") + d.FactorLabel;
    }
    // A newly prepared drawing has not been saved yet, so UpdateFileMenu keeps Save disabled until
    // FileSaveAs succeeds.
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
            // Each trigger flips a checkable action: the first unchecks it and the second checks
            // it again, so the handler's last run is for the checked state. A single trigger would
            // leave the mode off.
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
    // Both texts are left as the caller passed them when there is no loaded drawing.
    if (!v || !v->DrawingLoaded())
        return;
    v->UpdatePanWindow();
    ZoomPanel = ZoomStatusText(v->Scale(), QLocale().decimalPoint().front());
    // The takeoff bar's first panel is not one the machine's display fills.
    sbDigitizer->SetText(0, ZoomPanel);
    if (v->SupportsEntitySnap()) {
        const QString entity = EntityStatusText(v->EntitySnap(), v->SelectEntityEnable());
        // An empty entity text does not overwrite the panel, so the caller's own snap text
        // remains.
        if (!entity.isEmpty())
            SnapPanel = entity;
    }
}

QString TfrmAdvOSTakeoffMulti::GetDrawingInfoText()
{
    TKroCustomViewer* v = SelectedViewer();
    // The viewer is asked for its details only when this is true, which also covers a null viewer.
    // The scale values are filled in either way.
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
    // The message dialog is shared, so the wide layout is switched on for this text only and off
    // again before other messages use it.
    KroAdvMessageDlg->SetWide(true);
    ShowMessage(QStringLiteral("Drawing Information"), text, mtInformation, mbOKOnly, 0, mbOK);
    KroAdvMessageDlg->SetWide(false);
    unsetCursor();
}

bool TfrmAdvOSTakeoffMulti::CanSaveDrawing()
{
    // Saving needs an idle tablet and a loaded drawing in LEADViewer; a CAD drawing in DXFViewer
    // cannot be saved here.
    if (TabletAction() != taNone || SelectedViewer() != LEADViewer || !LEADViewer->DrawingLoaded())
        return false;
    const QFileInfo shown(LEADViewer->FullFileName());
    // The test is on the file now shown, even though Save As may write to another place: a drawing
    // whose file is missing or read-only cannot be saved.
    return shown.exists() && shown.isWritable();
}

bool TfrmAdvOSTakeoffMulti::IsDrawingResized()
{
    return SelectedViewer() == LEADViewer && engineOS().ViewerType() == tv_Raster
        && engineOS().Acrobat_Multiplier() != 1;
}

bool TfrmAdvOSTakeoffMulti::SaveChangedDrawing()
{
    // The chosen name comes back in this local copy and is dropped; the caller learns only whether
    // the file was written.
    QString name = LEADViewer->FullFileName();
    return SaveDialog(name);
}

bool TfrmAdvOSTakeoffMulti::writeDrawingPng(const QString& FileName)
{
    // The image written is the open dialog's, not the viewer's, so both callers copy viewerImage_
    // into it first and make sure that the dialog exists.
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
    // The old name and page are kept now, because the entry is looked up by them near the end,
    // after the viewer has moved to the new file.
    const QString oldName = e.FullDrawingFileName();
    const int oldPage = leadPage_;
    openDialog_->SetTheme(Theme());
    QString name = sFileName;
    // For a file with several pages the page shown becomes part of the suggested name, so saving
    // two pages does not suggest one name for both.
    if (viewerImage_->InfoTotalPages() > 1)
        name = PageFileName(name, oldPage);
    const QFileInfo info(name);
    // Only the last suffix is replaced: plan.rev2.tif is suggested as plan.rev2.png in the same
    // folder.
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
        // Override cursors are stacked. The arrow lies over the wait cursor while the dialog is
        // open, and removing it brings the wait cursor back for the writing.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
        QApplication::restoreOverrideCursor();
    }
    // On cancel neither the entry, the viewer nor the caller's name has changed.
    if (chosen.isEmpty())
        return false;
    // The image shown, turned as it is, is the one written; the open dialog holds it from here on.
    TKroVectorImage* image = openDialog_->LeadImage();
    image->Assign(*viewerImage_);
    double multiplier = e.Acrobat_Multiplier();
    // Multipliers 1 and -1 are treated alike and passed on as -1. With another value, such as 2,
    // the resize is skipped and the image is written as it was copied.
    if (multiplier == 1 || multiplier == -1) {
        multiplier = -1;
        openDialog_->ResizeTIF(multiplier, false);
    }
    if (!writeDrawingPng(chosen)) {
        // A failed write undoes a possible resize by copying the viewer's image back into the
        // dialog. The viewer and the entry have not been changed yet, so the old drawing stays in
        // use.
        image->Assign(*viewerImage_);
        return false;
    }
    // From here the file exists, and the viewer takes over the image as it was written, with its
    // resolution, so that screen and file match.
    viewerImage_->Assign(*image);
    viewerImage_->UpdateDrawingBitmap();
    LEADViewer->SetDpiX(image->BitmapXRes());
    LEADViewer->SetDpiY(image->BitmapYRes());
    sFileName = chosen;
    openDialog_->ConvertToRaster(chosen, 1);
    LEADViewer->SetRotation(0);

    workingDir_ = QFileInfo(chosen).absolutePath();
    // The stored entry is found by the old name and page and becomes page 1 of the new file. This
    // comes before the engine's current file name is changed on the next line.
    e.ReplaceDrawingFileInfo(oldName, chosen, tv_Raster, 1, oldPage);
    e.SetFullDrawingFileName(chosen, 1);
    LEADViewer->SetViewerType(tv_Raster);
    LEADViewer->SetFullFileName(chosen);
    leadPage_ = 1;
    ShowDrawingStatus(chosen, 1, tv_Raster);
    e.setDrawingFileInfo(chosen, 1, LEADViewer->DpiX(), LEADViewer->DpiY(), LEADViewer->SizeX(), LEADViewer->SizeY());
    e.SetAcrobat_Multiplier(1);
    // The pixels in the file are already turned, so a rotation kept in the entry would turn them a
    // second time.
    e.SetRotation(0);
    haveSaved_ = true;
    // FileSave compares this name with the file shown and writes without asking only while they
    // are equal.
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
        // The name is a copy used as the starting suggestion. The viewer receives the chosen path
        // inside SaveDialog, so nothing has to be done with it here.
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
    // After a failed write the rotation, the sizes and the palette mark stay as they were, so the
    // changes still count as unsaved.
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
    // A cancelled dialog and a failed write both end here, with fileSaved_ unchanged.
    if (!SaveDialog(name))
        return false;
    fileSaved_ = true;
    return true;
}

void TfrmAdvOSTakeoffMulti::FilePrint()
{
    // Printing starts again at the first step. It must be reset before the hook runs, because
    // GetNextPrintCell continues from this value and advances it at each call.
    currentPrintCell_ = 0;
    if (OnPrintFromTakeoff)
        OnPrintFromTakeoff();
    OSMachine().RubberBandOff();
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::GetNextPrintCell(QString& APrintCell, QString& ASRC)
{
    // An empty cell name tells the caller that nothing is left to print, so it is cleared before
    // any early return. ASRC is not changed in that case.
    APrintCell.clear();
    TKroAdvDrawListN& e = engineOS();
    TKroCellListOS* cells = e.DrawingListOS().celllist();
    if (!cells)
        return;
    // The current cell is remembered, because the list has to be moved to another cell for a
    // moment further down.
    const int kept = cells->CellIndex();
    TKroPrintView view = TKroPrintView::Current;
    // A selection wins over the all-cells setting, and without either only the current cell is
    // printed.
    if (e.SelectedCells)
        view = TKroPrintView::Selection;
    else if (AllCells())
        view = TKroPrintView::All;
    // Turns a reference into an index by comparing its address part with the cell names, ignoring
    // case. The first match counts, and -1 means that the list has no such cell.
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
    // The position is stored before the end test, so it is kept on the last call too.
    currentPrintCell_ = step.Next;
    if (step.Cell < 0)
        return;
    // The list is moved to the wanted cell so that the drawing and its reference are read for that
    // cell. Both must be read before the last line puts the user's cell back.
    cells->SetCellIndex(step.Cell);
    APrintCell = e.compressDrawing();
    ASRC = cells->CellRef();
    cells->SetCellIndex(kept);
}

} // namespace zorvex
