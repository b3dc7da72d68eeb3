/*
 * Builds and runs the drawing page of a manager dialog: a multi-select list with property fields,
 * a layer panel, a viewer area and toolbars. The property controls are created first and connected
 * afterwards, so their initial values trigger no edits. A row change leads to ShowSelectedDrawing;
 * a property change goes through editRows, which has rules_ store it in the drawings of the
 * selected rows. Code that refills or reselects the list sets ignoreLBChange_, which makes the
 * handlers return early. The viewer is reached through seam_, which may be null and is tested
 * before use.
 */
#include "drawing_manager/dwg_mgr_os.h"

#include "drawing_manager/dwg_mgr_list_rules.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/image_list_box.h"
#include "foundation/pos_saver.h"
#include "foundation/rounding_combo.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "viewers/dlg_adv_line_style.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_layer_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zorvex {

namespace {

// Draws a small page: blue with text lines for a listed drawing, grey with a red diagonal for a
// hidden one. The half-pixel coordinates place the thin strokes on pixel centres.
QPixmap rowImage(bool Hidden)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Hidden ? QColor(150, 150, 150) : QColor(0, 114, 198), 1.5));
    g.setBrush(Hidden ? QColor(225, 225, 225) : QColor(255, 255, 255));
    g.drawRect(QRectF(3.5, 1.5, 9, 13));
    if (Hidden) {
        g.setPen(QPen(QColor(200, 40, 40), 2));
        g.drawLine(QPointF(2, 14), QPointF(14, 2));
    } else {
        g.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
        g.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        g.drawLine(QPointF(5.5, 11), QPointF(9, 11));
    }
    return p;
}

// The bars are fixed in size and cannot be dragged, so their place is decided by the layout rows
// that ArrangeDrawingToolbars fills.
QToolBar* makeOsBar(QWidget* parent, const QString& title, const char* name)
{
    auto* bar = new QToolBar(title, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return bar;
}

} // namespace

// The order of the build calls matters: the list panel has to enter the splitter before the viewer
// panel, and connectPropertyControls uses widgets that buildListPanel creates.
TdlgAdvDwgMgr_OS::TdlgAdvDwgMgr_OS(QWidget* parent)
    : TdlgAdvDwgMgr_Base(parent)
{
    setMinimumSize(1031, 677);
    // The order is fixed by RowImage, which answers 0 for a visible drawing and 1 for a hidden
    // one.
    rowImages_ = { rowImage(false), rowImage(true) };
    AnnotateDlg = std::make_unique<TKroAdvAnnotateDlg>(this);
    AnnotateDlg->Caption = QStringLiteral("Comment Properties");
    AnnotateDlg->HelpContext = 6460;
    AnnotateDlg->SetFormStyler(FormStyler);
    // The section name is derived from the dialog's own, with the same suffix that SetINISection
    // appends when the section changes later.
    AnnotateDlg->SetINISection(INISection() + QStringLiteral(" Annotation Dialog"));
    EditLineStyle = [this](TAnnotationType Kind, TColor& Color, int& Width, int& Style) {
        return runLineStyleDialog(Kind, Color, Width, Style);
    };
    AskMissingFile = [this](const QString& FileName) { return runNoFileDialog(FileName); };
    AskUpdateLocation = [this](bool AllowAll) { return runUpdateDrawingDialog(AllowAll); };

    gbCAD = new QGroupBox(QStringLiteral("CAD"), gbInitial);
    auto* cad = new QHBoxLayout(gbCAD);
    cbCADColor = new QCheckBox(QStringLiteral("Color"), gbCAD);
    cbCADThickLines = new QCheckBox(QStringLiteral("Thick Lines"), gbCAD);
    cbCADBonW = new QCheckBox(QStringLiteral("Black on White"), gbCAD);
    for (QCheckBox* b : { cbCADColor, cbCADThickLines, cbCADBonW }) {
        // Checked before the connection below is made, so the initial state does not reach
        // helpClick.
        b->setChecked(true);
        cad->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this, b] { helpClick(b, 6530); });
    }
    // The cast requires gbInitial to have a vertical box layout. Index 4 counts from zero, so the
    // group becomes the fifth item.
    static_cast<QVBoxLayout*>(gbInitial->layout())->insertWidget(4, gbCAD);

    splDrawings = new QSplitter(Qt::Horizontal, tsDrawings);
    splDrawings->setObjectName(QStringLiteral("splDrawings"));
    splDrawings->setChildrenCollapsible(false);
    static_cast<QVBoxLayout*>(tsDrawings->layout())->addWidget(splDrawings, 1);
    buildListPanel();
    buildViewerPanel();
    buildAnnotationActions();
    connectPropertyControls();
    // Needs both panes in the splitter: the first size is for the list panel, the second for the
    // viewer side.
    splDrawings->setSizes({ listPanelSize_, 700 });

    bindAction(actUndeleteAll, [this] { HideOrShowAll(false); });
    bindAction(actDeleteAll, [this] { HideOrShowAll(true); });
    bindAction(actShowHidden, [this] { ToggleShowHidden(); });
    bindAction(actOpenDrawing, [this] { LoadDrawings(); });
    bindAction(actScaleDrawing, [this] { ScaleDrawing(); });
    bindAction(actRotateDrawing, [this] { RotateDrawing(); });
    bindAction(actDrawingInfo, [this] { ShowDrawingInfo(); });
    bindAction(actPan, [this] { zoomTool(actPan); });
    bindAction(actZoomInOut, [this] { zoomTool(actZoomInOut); });
    bindAction(actZoomSel, [this] { zoomTool(actZoomSel); });
    bindAction(actFitInWindow, [this] {
        // Triggering a checked tool switches it off through its own handler, so no pan or zoom
        // tool is still active when the view is fitted.
        for (QAction* a : { actPan, actZoomInOut, actZoomSel }) {
            if (a->isChecked())
                a->trigger();
        }
        if (seam_)
            seam_->FitToWindow();
    });
    bindAction(actScrollBars, [this] {
        if (seam_)
            seam_->SetScrollBars(actScrollBars->isChecked());
    });
    bindAction(actCADShowHatches, [this] {
        // The choice is stored in the current drawing even when no viewer is attached; the viewer
        // is told only when there is one.
        const bool on = actCADShowHatches->isChecked();
        drawingList_->SetEnableHatches(on);
        if (seam_)
            seam_->SetHatches(on);
    });
    bindAction(actShowLayers, [this] {
        // The layer dialog is offered only while the panel is not shown, so the two ways of
        // editing layers are not open side by side.
        actLayers->setEnabled(actShowLayers->isEnabled() && !actShowLayers->isChecked());
        UpdateLayerPanel();
    });
    bindAction(actLayers, [this] {
        // The panel doubles as the layer dialog, so its settings source and help mode are set each
        // time before it opens. The viewer is told afterwards whatever way the dialog was closed.
        LayerPanel->INIFile = INIFile();
        LayerPanel->INISection = QStringLiteral("Layers Dialog");
        LayerPanel->UseINI = UseINI();
        LayerPanel->SetHelpMode(false);
        LayerPanel->ShowDialog(ConfigureLayersDialog);
        if (seam_)
            seam_->LayersChanged();
    });
    bindAction(actHideEmpty, [this] {
        // The panel holds the state and the action's check mark is copied back from it, so both
        // agree after the toggle.
        LayerPanel->SetHideEmptyLayers(!LayerPanel->HideEmptyLayers());
        actHideEmpty->setChecked(LayerPanel->HideEmptyLayers());
    });
    // The action's handler does the toggling.
    actShowHidden->setChecked(true);
    rules_->SetShowHidden(true);
    // Gives the annotation actions their starting state. It comes last because it reads the
    // drawing list, the rules and the actions set up above.
    endAnnotationMode();
}

// Clears the viewer's callbacks first, so that a press, move or repaint arriving during teardown
// calls no handler while the dialog's members are being destroyed.
TdlgAdvDwgMgr_OS::~TdlgAdvDwgMgr_OS()
{
    if (seam_) {
        seam_->OnPress = nullptr;
        seam_->OnMove = nullptr;
        seam_->OnDraw = nullptr;
    }
}

// Creates the list and the property fields below it without connecting their change signals;
// connectPropertyControls does that later. Setting a default here therefore stores nothing in a
// drawing.
void TdlgAdvDwgMgr_OS::buildListPanel()
{
    pnlList = new QWidget(splDrawings);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    auto* layout = new QVBoxLayout(pnlList);
    layout->setContentsMargins(0, 0, 0, 0);
    lbDrawings = new TKroImageListBox(pnlList);
    lbDrawings->setObjectName(QStringLiteral("lbDrawings"));
    lbDrawings->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbDrawings->SetImageList(&rowImages_);
    // The box asks by row, and the rules turn the row into a drawing and then into an index into
    // rowImages_. After a hidden flag changes, a repaint is enough to change the picture.
    lbDrawings->OnGetImageIndex = [this](int Index, int& ImageIndex, QObject*) { ImageIndex = rules_->RowImage(Index); };
    layout->addWidget(lbDrawings, 1);

    auto* props = new QWidget(pnlList);
    props->setObjectName(QStringLiteral("pnlProperties"));
    auto* grid = new QGridLayout(props);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->addWidget(new QLabel(QStringLiteral("Path:"), props), 0, 0);
    edPath = new QLineEdit(props);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    edPath->setToolTip(QStringLiteral("Path to the drawing."));
    grid->addWidget(edPath, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Description:"), props), 1, 0);
    edDescription = new QLineEdit(props);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setToolTip(
        QStringLiteral("Enter description of drawing for use in drawing list. Note: Commas are not allowed."));
    grid->addWidget(edDescription, 1, 1, 1, 2);
    cbHidden = new QCheckBox(QStringLiteral("  Hidden"), props);
    cbHidden->setObjectName(QStringLiteral("cbHidden"));
    cbHidden->setToolTip(QStringLiteral("Check to hide drawing"));
    grid->addWidget(cbHidden, 2, 0);
    cbDualScale = new QCheckBox(QStringLiteral("  Dual Scale"), props);
    cbDualScale->setObjectName(QStringLiteral("cbDualScale"));
    grid->addWidget(cbDualScale, 2, 1);
    lblScale = new QLabel(QStringLiteral("Scale:"), props);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    lblFactor = new QLabel(QStringLiteral("Factor:"), props);
    lblFactor->setObjectName(QStringLiteral("lblFactor"));
    // Across the whole panel, so that a long scale widens no column of the fields above.
    grid->addWidget(lblScale, 3, 0, 1, 3);
    grid->addWidget(lblFactor, 4, 0, 1, 3);

    auto* rounding = new QGroupBox(QStringLiteral("Rounding"), props);
    auto* roundingLayout = new QHBoxLayout(rounding);
    roundingLayout->addWidget(new QLabel(QStringLiteral("Length Rounding:"), rounding));
    cmbRounding_Dwg = new TKroAdvRoundingCombo(rounding);
    cmbRounding_Dwg->setObjectName(QStringLiteral("cmbRounding_Dwg"));
    cmbRounding_Dwg->setToolTip(QStringLiteral("Select Length Rounding"));
    // The argument is a units number, as in the handler of the units buttons, which loads the list
    // again when the units change.
    cmbRounding_Dwg->LoadList(1);
    roundingLayout->addWidget(cmbRounding_Dwg, 1);
    cbRoundUp_Dwg = new QCheckBox(QStringLiteral("Round Up"), rounding);
    cbRoundUp_Dwg->setObjectName(QStringLiteral("cbRoundUp_Dwg"));
    roundingLayout->addWidget(cbRoundUp_Dwg);
    grid->addWidget(rounding, 5, 0, 1, 3);

    rgUnits_Dwg = new QGroupBox(QStringLiteral("Scale Units"), props);
    bgUnits_Dwg = new QButtonGroup(this);
    auto* units = new QHBoxLayout(rgUnits_Dwg);
    const QString names[] = { QStringLiteral("English Arch."), QStringLiteral("English Eng."), QStringLiteral("Metric") };
    // The button ids are positions 0 to 2, not units numbers. UnitsIndexToUnits converts them, so
    // reordering the names also changes which units a button stands for.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(names[i], rgUnits_Dwg);
        bgUnits_Dwg->addButton(b, i);
        units->addWidget(b);
    }
    bgUnits_Dwg->button(0)->setChecked(true);
    grid->addWidget(rgUnits_Dwg, 6, 0, 1, 3);

    gbCAD_Dwg = new QGroupBox(QStringLiteral("CAD"), props);
    auto* cad = new QHBoxLayout(gbCAD_Dwg);
    cbColor_Dwg = new QCheckBox(QStringLiteral("Color"), gbCAD_Dwg);
    cbThickLines_Dwg = new QCheckBox(QStringLiteral("Thick Lines"), gbCAD_Dwg);
    cbBonW_Dwg = new QCheckBox(QStringLiteral("Black on White"), gbCAD_Dwg);
    for (QCheckBox* b : { cbColor_Dwg, cbThickLines_Dwg, cbBonW_Dwg }) {
        b->setChecked(true);
        cad->addWidget(b);
    }
    gbCAD_Dwg->setEnabled(false);
    grid->addWidget(gbCAD_Dwg, 7, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(props);
    splDrawings->addWidget(pnlList);
}

// Builds the layer panel, the stacked viewer area and the toolbars that belong to them. The layer
// panel is added to the inner splitter first and so stands left of the viewer.
void TdlgAdvDwgMgr_OS::buildViewerPanel()
{
    splViewer = new QSplitter(Qt::Horizontal, splDrawings);
    splViewer->setObjectName(QStringLiteral("splViewer"));
    splViewer->setChildrenCollapsible(false);
    LayerPanel = new TKroLayerPanel_II(splViewer);
    LayerPanel->setObjectName(QStringLiteral("LayerPanel"));
    LayerPanel->setMinimumWidth(120);
    LayerPanel->setVisible(false);
    // The four layer callbacks go through drawingList_ when they are called, so after a switch of
    // drawing they read and write the new current one without being assigned again.
    LayerPanel->OnGetLayerVisibility = [this](QString& Value, QObject*) { Value = drawingList_->LayersVisible(); };
    LayerPanel->OnUpdateLayerVisibility = [this](const QString& Value, QObject*) { drawingList_->SetLayersVisible(Value); };
    LayerPanel->OnGetLayerFreeze = [this](QString& Value, QObject*) { Value = drawingList_->LayersFrozen(); };
    LayerPanel->OnUpdateLayerFreeze = [this](const QString& Value, QObject*) { drawingList_->SetLayersFrozen(Value); };
    // Tests seam_ at the time of the call, so the callbacks may be assigned before a viewer exists
    // and keep working after one is attached.
    const auto changed = [this](QObject*) {
        if (seam_)
            seam_->LayersChanged();
    };
    LayerPanel->OnInvalidateSnapMatrix = changed;
    LayerPanel->OnShowAllClick = changed;
    LayerPanel->OnShowNoneClick = changed;
    LayerPanel->OnLayerClick = [changed](int, bool, QObject* Sender) { changed(Sender); };
    // Repeats the steps of the actShowLayers handler with the check mark cleared, so the layer
    // dialog becomes available again as soon as the panel is closed.
    LayerPanel->OnCloseClick = [this](QObject*) {
        actShowLayers->setChecked(false);
        actLayers->setEnabled(actShowLayers->isEnabled());
        UpdateLayerPanel();
    };
    LayerPanel->OnHelpClick = [this](QObject*) { ShowContextHelp(LayerPanel->IsCAD() ? 3650 : 2970); };
    pnlViewer = new QStackedWidget(splViewer);
    pnlViewer->setObjectName(QStringLiteral("pnlViewer"));
    // The message label is the first page of the stack and is therefore what shows until another
    // page is chosen.
    pnlNoFile = new QLabel(pnlViewer);
    pnlNoFile->setObjectName(QStringLiteral("pnlNoFile"));
    pnlNoFile->setAlignment(Qt::AlignCenter);
    pnlNoFile->setWordWrap(true);
    pnlNoFile->setText(QStringLiteral("No drawing loaded."));
    pnlNoFile->setStyleSheet(QStringLiteral("QLabel { background: rgb(240,240,240); color: rgb(90,90,90); }"));
    pnlViewer->addWidget(pnlNoFile);
    splViewer->addWidget(LayerPanel);
    splViewer->addWidget(pnlViewer);
    splViewer->setStretchFactor(1, 1);
    splDrawings->addWidget(splViewer);
    splDrawings->setStretchFactor(1, 1);

    // The bars share action objects: actLayers and actShowLayers sit on both the CAD and the
    // vector PDF bar, so enabling or checking one of them shows on both.
    atbZoom = makeOsBar(pnlDrawingToolbars, QStringLiteral("Zoom"), "atbZoom");
    for (QAction* a : { actZoomInOut, actPan, actScrollBars, actZoomSel, actFitInWindow })
        atbZoom->addAction(a);
    atbCAD = makeOsBar(pnlDrawingToolbars, QStringLiteral("CAD"), "atbCAD");
    atbCAD->addAction(actLayers);
    lblLayouts = new QLabel(QStringLiteral(" Layouts: "), atbCAD);
    atbCAD->addWidget(lblLayouts);
    cmbLayouts = new QComboBox(atbCAD);
    cmbLayouts->setObjectName(QStringLiteral("cmbLayouts"));
    cmbLayouts->setToolTip(QStringLiteral("Select layout"));
    // Its width follows no layout name, or the buttons right of it would move.
    cmbLayouts->setMinimumContentsLength(12);
    cmbLayouts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    atbCAD->addWidget(cmbLayouts);
    for (QAction* a : { actShowLayers, actHideEmpty, actCADShowHatches })
        atbCAD->addAction(a);
    // The activated signal is sent for a user's choice and not when code fills the box or sets its
    // index, so loading the layout names does not switch the layout.
    connect(cmbLayouts, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        if (ShowContextHelp(4860) || !seam_ || ignoreLBChange_)
            return;
        // The row is not the layout number; that number is kept as the item's data and goes to
        // both the viewer and the drawing.
        const int number = cmbLayouts->itemData(row).toInt();
        seam_->ShowLayout(number);
        drawingList_->SetLayoutIndex(number);
    });
    atbCAD->setEnabled(false);
    atbVectorPDF = makeOsBar(pnlDrawingToolbars, QStringLiteral("Vector PDF"), "atbVectorPDF");
    atbVectorPDF->addAction(actLayers);
    atbVectorPDF->addAction(actShowLayers);
    atbVectorPDF->setEnabled(false);
}

// Fills the annotation bar and the context menu from the same actions, then binds their handlers.
// Most handlers change annotator_ first and then refresh the actions, so the enabled tools follow
// the annotator's state.
void TdlgAdvDwgMgr_OS::buildAnnotationActions()
{
    atbAnnotate = makeOsBar(pnlDrawingToolbars, QStringLiteral("Annotate/Highlight"), "atbAnnotate");
    for (QAction* a : { actAddComment, actAddArrow, actAddHighlightCircle3Pt, actAddHighlightCircleCR,
             actAddHighlightPolygon, actAddHighlightRectangle, actSelectObject })
        atbAnnotate->addAction(a);

    popDrawing = new QMenu(this);
    popDrawing->setObjectName(QStringLiteral("popDrawing"));
    popDrawing->addAction(actAddArrow);
    popDrawing->addAction(actAddComment);
    QMenu* highlight = popDrawing->addMenu(QStringLiteral("Add Highlight"));
    highlight->menuAction()->setObjectName(QStringLiteral("mnuAddHighlight"));
    for (QAction* a : { actAddHighlightCircleCR, actAddHighlightCircle3Pt, actAddHighlightPolygon, actAddHighlightRectangle })
        highlight->addAction(a);
    popDrawing->addSeparator();
    popDrawing->addAction(actClose);
    popDrawing->addAction(actCancelAnnotation);
    popDrawing->addSeparator();
    for (QAction* a : { actSelectObject, actEditObject, actDeleteObject, actMoveObject })
        popDrawing->addAction(a);
    popDrawing->addSeparator();
    popDrawing->addAction(actFitInWindow);
    popDrawing->addAction(actZoomSel);
    popDrawing->addSeparator();
    popDrawing->addAction(actShowLayers);

    // Every new arrow or highlight starts free of the last arrow's comment and position.
    const auto start = [this](TAnnotationType Kind) {
        annotator_.AssociatedComment = -1;
        annotator_.AssociatedLocation = 0;
        startArrowOrHighlight(Kind);
    };
    // The helper is captured by value, because it is a local variable and the handlers run long
    // after this method has returned.
    bindAction(actAddHighlightPolygon, [start] { start(at_HighlightPoly); });
    bindAction(actAddHighlightCircleCR, [start] { start(at_HighlightCtrRad); });
    bindAction(actAddHighlightCircle3Pt, [start] { start(at_HighlightCirc3Pt); });
    bindAction(actAddHighlightRectangle, [start] { start(at_HighlightRect); });
    bindAction(actAddArrow, [start] { start(at_Arrow); });
    bindAction(actAddComment, [this] { addComment(); });
    bindAction(actClose, [this] {
        // The mode ends only when the annotator accepts the close; otherwise the drawing in
        // progress and its tools stay as they are.
        if (annotator_.Close())
            endAnnotationMode();
    });
    bindAction(actCancelAnnotation, [this] { endAnnotationMode(); });
    bindAction(actSelectObject, [this] {
        annotator_.StartSelect();
        applyAnnotationActions();
        if (seam_)
            seam_->Repaint();
    });
    bindAction(actDeleteObject, [this] {
        // The selection is deleted before the mode ends, since DeleteSelected depends on what is
        // still selected.
        Annotation1.DeleteSelected();
        endAnnotationMode();
    });
    bindAction(actEditObject, [this] { editObject(); });
    bindAction(actMoveObject, [this] {
        // A comment is moved as a whole by its index, an arrow by one of its points. With any
        // other selection no move starts and the actions are merely refreshed.
        if (Annotation1.Selected() == ats_Comment)
            annotator_.StartMoveComment(Annotation1.SelectedIndex());
        else if (Annotation1.Selected() == ats_Arrow)
            annotator_.StartMoveArrowPoint(Annotation1.SelectedIndex(), Annotation1.SelectedPoint());
        applyAnnotationActions();
    });
    connect(popDrawing, &QMenu::aboutToShow, this, [this] {
        // A selection counts only while points are shown. Outside that mode sel is ats_None, so
        // deleting, editing and moving are disabled even if Annotation1 still remembers an object.
        const bool selecting = annotator_.Actions.ShowPoints;
        const TAnnotationSelection sel = selecting ? Annotation1.Selected() : ats_None;
        actDeleteObject->setEnabled(sel != ats_None);
        actEditObject->setEnabled(sel != ats_None);
        actMoveObject->setText(QStringLiteral("Move Point/Object"));
        actMoveObject->setEnabled(false);
        if (sel == ats_Comment) {
            actMoveObject->setText(QStringLiteral("Move Object"));
            actMoveObject->setEnabled(true);
        } else if (sel == ats_Arrow) {
            actMoveObject->setText(QStringLiteral("Move Point"));
            const TArrowInfo& arrow = Annotation1.getArrowInfo(Annotation1.SelectedIndex());
            // Point 0 of an arrow can be moved only when the arrow has no associated comment. With
            // Associated at 2, point 0 is refused while point 1 is still allowed; with Associated
            // at -1 both can be moved.
            actMoveObject->setEnabled(Annotation1.SelectedPoint() > 0 || arrow.Associated == -1);
        }
        if (selecting) {
            actSelectObject->setEnabled(false);
            actCancelAnnotation->setEnabled(true);
        }
    });
    connect(popDrawing, &QMenu::aboutToHide, this, [this] { actMoveObject->setText(QStringLiteral("Move Point/Object")); });
}

// Copies the annotator's action flags to the real actions. It has to be called after each change
// of annotator_.Actions, because nothing here watches those flags.
void TdlgAdvDwgMgr_OS::applyAnnotationActions()
{
    const TKroDwgMgrAnnotationActions& a = annotator_.Actions;
    actAddComment->setEnabled(a.AddComment);
    actAddArrow->setEnabled(a.AddArrow);
    actAddHighlight->setEnabled(a.AddHighlight);
    // While a mouse drawing that can be cancelled is under way, the highlight kinds and the select
    // tool keep their present state instead of taking the annotator's flags.
    if (!annotator_.Actions.Cancel || !a.MouseDraw) {
        for (QAction* k : { actAddHighlightPolygon, actAddHighlightCircleCR, actAddHighlightCircle3Pt, actAddHighlightRectangle })
            k->setEnabled(a.HighlightKinds);
        actSelectObject->setEnabled(a.SelectObject);
    }
    // Closing is offered for arrows and polygon highlights and stays off for other kinds, even
    // when the annotator's flag is set.
    actClose->setEnabled(a.Close && (annotator_.AnnotationType() == at_Arrow || annotator_.AnnotationType() == at_HighlightPoly));
    actCancelAnnotation->setEnabled(a.Cancel);
    actOpenDrawing->setEnabled(a.Load);
    actRotateDrawing->setEnabled(a.Rotate);
    actScaleDrawing->setEnabled(a.Scale);
}

// Puts the annotator back to rest, then refreshes in dependency order: first the actions, which
// read the annotator's new flags, then the properties if a drawing is loaded, and last the
// picture.
void TdlgAdvDwgMgr_OS::endAnnotationMode()
{
    const bool viewer = seam_ != nullptr && lastDrawing_ >= 0;
    const int d = drawingList_->DrawingNo();
    // The third argument is true only when there is a current drawing and it has no takeoff cells.
    // A drawing without a stored count passes too, since CellsOf gives 0 for it.
    annotator_.EndAnnotationMode(viewer, selectedCount_, drawingList_->DrawingCount() > 0 && d != -1 && rules_->CellsOf(d) == 0,
        EmptyCell());
    applyAnnotationActions();
    if (viewer)
        ShowDrawingProperties(true);
    if (seam_)
        seam_->Repaint();
}

void TdlgAdvDwgMgr_OS::connectPropertyControls()
{
    // A move reports both a new selection and a new current row, in either order: a click reports
    // the row while the old one is still selected. The row is loaded once, so a drawing that
    // failed to load is not asked about twice; a shown one takes the final selection's tools.
    const auto rowChanged = [this] {
        if (ignoreLBChange_)
            return;
        const int row = CurrentRow();
        std::vector<int> rows = SelectedRows();
        // Take a click from row 2 to row 5. The first signal may bring row 5 with rows {2}, which
        // loads the drawing; the second brings row 5 with rows {5}. If row 5's drawing is now
        // lastDrawing_, the code goes on and shows it again for the new selection. If it failed to
        // load, the selected rows are just counted and the method returns.
        if (row == handledRow_ && (rows == handledRows_ || rules_->RowDrawing(row) != lastDrawing_)) {
            if (rows != handledRows_)
                countSelectedRows();
            handledRows_ = std::move(rows);
            return;
        }
        handledRow_ = row;
        handledRows_ = std::move(rows);
        if (ShowContextHelp(6040)) {
            // The click was a request for help, so the row noted when the list got the focus is
            // selected again. The flag keeps that selection from entering this handler a second
            // time.
            ignoreLBChange_ = true;
            SelectRow(drawingItemIndex_);
            ignoreLBChange_ = false;
            return;
        }
        ShowSelectedDrawing(false);
    };
    connect(lbDrawings, &QListWidget::itemSelectionChanged, this, rowChanged);
    connect(lbDrawings, &QListWidget::currentRowChanged, this, rowChanged);
    // Both filters end in eventFilter: the list's for noting the row on focus, the description's
    // for refusing typed commas.
    lbDrawings->installEventFilter(this);
    edDescription->installEventFilter(this);
    connect(cbDualScale, &QCheckBox::toggled, this, [this](bool on) {
        // The texts are refreshed only when something was stored; after a help click or during a
        // programmed change editRows returns false.
        if (editRows(cbDualScale, 6100, [this, on] { drawingList_->SetDualScale(on); }))
            DisplayScaleandFactor();
    });
    connect(cbRoundUp_Dwg, &QCheckBox::toggled, this,
        [this](bool on) { editRows(cbRoundUp_Dwg, 6560, [this, on] { drawingList_->SetRoundUp(on); }); });
    connect(cbColor_Dwg, &QCheckBox::toggled, this,
        [this](bool on) { editRows(cbColor_Dwg, 6570, [this, on] { drawingList_->SetShowColors(on); }); });
    connect(cbThickLines_Dwg, &QCheckBox::toggled, this,
        [this](bool on) { editRows(cbThickLines_Dwg, 6570, [this, on] { drawingList_->SetShowThickLines(on); }); });
    connect(cbBonW_Dwg, &QCheckBox::toggled, this,
        [this](bool on) { editRows(cbBonW_Dwg, 6570, [this, on] { drawingList_->SetWhiteBackground(on); }); });
    connect(cmbRounding_Dwg, QOverload<int>::of(&QComboBox::activated), this, [this] {
        // Read once before the edit, so all selected drawings get the same code even if switching
        // drawings were to change the box.
        const int code = cmbRounding_Dwg->GetRounding();
        editRows(nullptr, 6560, [this, code] { drawingList_->SetRounding(code); });
    });
    connect(bgUnits_Dwg, &QButtonGroup::idClicked, this, [this](int id) {
        if (ShowContextHelp(6550)) {
            // The click has already moved the mark, so the last accepted button is checked again.
            // Checking a button from code sends no idClicked, so this handler is not called again.
            bgUnits_Dwg->button(units_DwgIndex_)->setChecked(true);
            return;
        }
        if (ignoreLBChange_)
            return;
        units_DwgIndex_ = id;
        const int units = UnitsIndexToUnits(id);
        {
            // The rounding choices depend on the units, so the box is refilled with its signals
            // blocked before the units are stored.
            const QSignalBlocker block(cmbRounding_Dwg);
            cmbRounding_Dwg->LoadList(units);
        }
        editRows(nullptr, 6550, [this, units] { drawingList_->SetUnits(units); });
        DisplayScaleandFactor();
    });
    connect(cbHidden, &QCheckBox::toggled, this, [this](bool on) {
        if (editRows(cbHidden, 6070, [this, on] { drawingList_->SetHide(on); }))
            hiddenChanged();
    });
    // The textEdited signal comes from typing or pasting, not from setText, so loading a drawing's
    // description into the field does not write it back.
    connect(edDescription, &QLineEdit::textEdited, this, [this](const QString& text) { descriptionEdited(text); });
}

// The common path of the property edits. It returns false without storing when the click asked for
// help or when code is changing the controls. Store is run with each affected drawing made current
// in turn, so it should write through the list's current-drawing setters.
bool TdlgAdvDwgMgr_OS::editRows(QCheckBox* Box, int HelpContext, const std::function<void()>& Store)
{
    if (Box && helpClick(Box, HelpContext))
        return false;
    if (!Box && ShowContextHelp(HelpContext))
        return false;
    if (ignoreLBChange_)
        return false;
    // Set while the rules switch the current drawing back and forth, and cleared once the original
    // drawing is current again.
    ignoreSaveTest_ = true;
    rules_->EditRows(CurrentRow(), SelectedRows(), Store);
    ignoreSaveTest_ = false;
    // Repaints the row images, as the stored value may have been the hidden flag.
    lbDrawings->viewport()->update();
    return true;
}

// With hidden drawings listed, the row stays and a repaint is enough. Otherwise the hidden row
// drops out and the list has to be filled again.
void TdlgAdvDwgMgr_OS::hiddenChanged()
{
    if (ignoreLBChange_ || actShowHidden->isChecked())
        return;
    const int row = CurrentRow();
    // Filling and selecting would each report row changes; with the flag set they are ignored, and
    // the drawing is shown once at the end.
    ignoreLBChange_ = true;
    FillDrawingList();
    const int rows = lbDrawings->count();
    // The same row number now holds the following drawing. Hiding row 1 of 5 keeps row 1; hiding
    // row 4 leaves 4 rows and selects row 3; hiding the last remaining drawing gives -1.
    SelectRow(row < rows ? row : rows - 1);
    ignoreLBChange_ = false;
    ShowSelectedDrawing(false);
}

// Returning true swallows a typed comma before the field sees it. Pasted commas do not come as
// such a key press and are removed in descriptionEdited.
bool TdlgAdvDwgMgr_OS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edDescription && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->text() == QLatin1String(",")) {
        ShowMessage(QStringLiteral("Description"), QStringLiteral("Commas are not allowed in the description."),
            mtWarning, mbOKOnly, 0, mbOK);
        return true;
    }
    // Notes the row so that rowChanged can go back to it after a help click. The event is still
    // passed on, as the list needs it.
    if (watched == lbDrawings && event->type() == QEvent::FocusIn)
        drawingItemIndex_ = CurrentRow();
    return TdlgAdvDwgMgr_Base::eventFilter(watched, event);
}

// Writes to the shown drawing alone, unlike the properties that go through editRows and reach all
// selected rows.
void TdlgAdvDwgMgr_OS::descriptionEdited(const QString& Text)
{
    if (ignoreLBChange_ || lastDrawing_ < 0)
        return;
    const QString clean = TKroDwgMgrListRules::StripCommas(Text);
    if (clean != Text) {
        const int cursor = edDescription->cursorPosition();
        edDescription->setText(clean);
        // Setting the text moves the cursor to the end, so it is put back less the commas removed:
        // a cursor at 6 in a text that lost 2 commas goes to 4.
        edDescription->setCursorPosition(std::max(0, cursor - int(Text.size() - clean.size())));
    }
    // The two calls differ in more than the case of a letter: the first takes no drawing number,
    // the second names lastDrawing_ explicitly.
    drawingList_->SetDescription(clean);
    drawingList_->setDescription(lastDrawing_, clean);
}

// ---------------------------------------------------------------------------------------------
// Caller's contract

QString TdlgAdvDwgMgr_OS::getDrawingInfo(int DrawingNo) const
{
    return drawingList_->getDrawingInfo(DrawingNo);
}

void TdlgAdvDwgMgr_OS::setDrawingInfo(int DrawingNo, const QString& Value)
{
    drawingList_->setDrawingInfo(DrawingNo, Value);
}

void TdlgAdvDwgMgr_OS::Clear()
{
    ClearDrawingList();
    showNoFile(QStringLiteral("No drawing loaded."));
}

void TdlgAdvDwgMgr_OS::ClearDrawingList()
{
    // The caller gives the folder table before it clears and fills the drawings.
    const QString paths = drawingList_->PathData();
    drawingList_->Empty();
    drawingList_->SetPathData(paths);
    // The earlier value is kept and put back, so a call made while the flag is already set does
    // not end the outer caller's protection.
    const bool was = ignoreLBChange_;
    ignoreLBChange_ = true;
    lbDrawings->clear();
    ignoreLBChange_ = was;
}

bool TdlgAdvDwgMgr_OS::DefaultCADColor() const { return cbCADColor->isChecked(); }
// Signals are blocked here and in the two setters below, so a value set by the caller does not run
// the helpClick connection of the box.
void TdlgAdvDwgMgr_OS::SetDefaultCADColor(bool Value) { const QSignalBlocker b(cbCADColor); cbCADColor->setChecked(Value); }
bool TdlgAdvDwgMgr_OS::DefaultCADBonW() const { return cbCADBonW->isChecked(); }
void TdlgAdvDwgMgr_OS::SetDefaultCADBonW(bool Value) { const QSignalBlocker b(cbCADBonW); cbCADBonW->setChecked(Value); }
bool TdlgAdvDwgMgr_OS::DefaultCADThickLines() const { return cbCADThickLines->isChecked(); }
void TdlgAdvDwgMgr_OS::SetDefaultCADThickLines(bool Value) { const QSignalBlocker b(cbCADThickLines); cbCADThickLines->setChecked(Value); }

// The list row is converted by the rules, since it differs from the drawing number when hidden
// drawings are left out. Without a current row the number passed on is -1.
QString TdlgAdvDwgMgr_OS::DrawingFileName() const
{
    return drawingList_->getDrawingAndPath(rules_->RowDrawing(CurrentRow()));
}

int TdlgAdvDwgMgr_OS::DrawingPage() const
{
    return drawingList_->getPage(rules_->RowDrawing(CurrentRow()));
}

QString TdlgAdvDwgMgr_OS::PathData() const { return drawingList_->PathData(); }
void TdlgAdvDwgMgr_OS::SetPathData(const QString& Value) { drawingList_->SetPathData(Value); }
QString TdlgAdvDwgMgr_OS::getXRefSearchPaths(int ADrawingNo) const { return drawingList_->getXRefSearchPaths(ADrawingNo); }
void TdlgAdvDwgMgr_OS::setXRefSearchPaths(int ADrawingNo, const QString& Value) { drawingList_->setXRefSearchPaths(ADrawingNo, Value); }
bool TdlgAdvDwgMgr_OS::HideEmptyLayers() const { return actHideEmpty->isChecked(); }
void TdlgAdvDwgMgr_OS::SetHideEmptyLayers(bool Value) { actHideEmpty->setChecked(Value); }
bool TdlgAdvDwgMgr_OS::ShowScrollBars() const { return actScrollBars->isChecked(); }
void TdlgAdvDwgMgr_OS::SetShowScrollBars(bool Value) { actScrollBars->setChecked(Value); }

void TdlgAdvDwgMgr_OS::SetINIFile(const QString& Value)
{
    TdlgAdvDwgMgr_Base::SetINIFile(Value);
    AnnotateDlg->SetINIFile(Value);
}

// The annotation dialog gets a section of its own under the new name, so its settings do not mix
// with this dialog's.
void TdlgAdvDwgMgr_OS::SetINISection(const QString& Value)
{
    TdlgAdvDwgMgr_Base::SetINISection(Value);
    AnnotateDlg->SetINISection(Value + QStringLiteral(" Annotation Dialog"));
}

void TdlgAdvDwgMgr_OS::SetSelectionColor(TColor Value)
{
    TdlgAdvDwgMgr_Base::SetSelectionColor(Value);
    Annotation1.SelectionColor = Value;
}

// Takes over the shortcuts of the caller's window, asked for by the caller's action names, which
// can differ from the names here: actOK takes the shortcut of "actClose".
void TdlgAdvDwgMgr_OS::SetToTakeoffWindow()
{
    if (!OnGetShortcut)
        return;
    const std::pair<QAction*, const char*> pairs[] = {
        { actFitInWindow, "actZoomMax" }, { actZoomSel, "actZoomSel" }, { actAddComment, "actAnnotate" },
        { actSelectObject, "actSelectObject" }, { actAddHighlightPolygon, "actHighlight" }, { actOK, "actClose" },
        { actCancel, "actCancel" },
    };
    for (const auto& [action, name] : pairs) {
        // Reset for each action, so a name the caller does not answer gives 0 rather than the
        // previous action's shortcut.
        int value = 0;
        OnGetShortcut(QString::fromLatin1(name), value, this);
        AssignShortcut(action, static_cast<TShortCut>(value));
    }
}

void TdlgAdvDwgMgr_OS::ArrangeDrawingToolbars()
{
    // Every toolbar keeps its place whatever drawing is shown (what does not apply is disabled,
    // not hidden), so the rows hold all of them in the narrowest window: the list and view tools
    // with "Setup", the markup tools, then the layer tools with the finish buttons.
    int at = 0;
    // Inserting from index 0 upwards keeps this order and puts the bars ahead of anything the row
    // already holds.
    for (QToolBar* bar : { atbHidden, atbDrawing, atbZoom, atbSetup })
        drawingBars1_->insertWidget(at++, bar);
    drawingBars2_->insertWidget(0, atbAnnotate);
    at = 0;
    for (QToolBar* bar : { atbCAD, atbVectorPDF, atbFinish })
        drawingBars3_->insertWidget(at++, bar);
}

// Page 1 holds the drawings. Its first drawing is loaded when the page is opened and not before,
// and drawingLoaded_ prevents a second load on a later visit.
void TdlgAdvDwgMgr_OS::PageChanged(int Index)
{
    TdlgAdvDwgMgr_Base::PageChanged(Index);
    if (Index != 1 || loading_)
        return;
    // Updated on each entry, because cbUseDualScales may have been changed since the page was last
    // shown.
    cbDualScale->setEnabled(cbUseDualScales->isChecked());
    if (lbDrawings->count() == 0)
        return;
    lbDrawings->setFocus();
    if (!drawingLoaded_)
        ShowSelectedDrawing(false);
}

// Covers the case where the dialog opens directly on the drawing page; on another page the loading
// is left to PageChanged.
void TdlgAdvDwgMgr_OS::OnFormShown()
{
    if (pager->currentIndex() != 1 || lbDrawings->count() == 0)
        return;
    lbDrawings->setFocus();
    ignoreSaveTest_ = true;
    ShowSelectedDrawing(false);
}

void TdlgAdvDwgMgr_OS::RestoreSettings(TKroSaver* Sender)
{
    TdlgAdvDwgMgr_Base::RestoreSettings(Sender);
    // A stored width below 120 is raised to 120. With a dialog 1031 wide and 330 stored, the
    // viewer side gets 701; it is never given less than 200.
    listPanelSize_ = std::max(120, Sender->restoreInteger(QStringLiteral("List Panel Size"), 330));
    splDrawings->setSizes({ listPanelSize_, std::max(200, width() - listPanelSize_) });
    const bool all = Sender->restoreBool(QStringLiteral("Show All Drawings"), true);
    // The handler toggles, so the action and the rules are first set to the opposite of the stored
    // value. For a stored true both start at false, and the trigger turns both to true and refills
    // the list on the way.
    actShowHidden->setChecked(!all);
    rules_->SetShowHidden(!all);
    actShowHidden->trigger();
    actShowLayers->setChecked(Sender->restoreBool(QStringLiteral("Show Layer Panel"), true));
    // Read before UpdateLayerPanel is called, so that the stored width is already known when the
    // panel is updated.
    layerPanelWidth_ = Sender->restoreInteger(QStringLiteral("Layer Panel Width"), 78);
    UpdateLayerPanel();
}

void TdlgAdvDwgMgr_OS::SaveSettings(TKroSaver* Sender)
{
    TdlgAdvDwgMgr_Base::SaveSettings(Sender);
    Sender->saveInteger(QStringLiteral("List Panel Size"), pnlList->width());
    Sender->saveBool(QStringLiteral("Show All Drawings"), actShowHidden->isChecked());
    Sender->saveBool(QStringLiteral("Show Layer Panel"), actShowLayers->isChecked());
    // A hidden panel has no useful width, so the remembered one is saved. isHidden tells whether
    // the panel itself was hidden, and stays false when merely the dialog around it is closed.
    Sender->saveInteger(QStringLiteral("Layer Panel Width"), LayerPanel->isHidden() ? layerPanelWidth_ : LayerPanel->width());
}

} // namespace zorvex
