#include "drawing_manager/dwg_mgr_os.h"

#include "drawing_manager/dwg_mgr_list_rules.h"
#include "drawing_manager/dwg_mgr_viewer_rules.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/qt_color.h"
#include "takeoff_windows/dlg_adv_save_drawing.h"
#include "viewers/dlg_adv_line_style.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_adv_layers.h"
#include "viewers/kro_layer_panel.h"
#include "foundation/image_list_box.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "foundation/pos_saver.h"
#include "foundation/rounding_combo.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/kro_screen_const.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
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
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zorvex {

namespace {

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

TdlgAdvDwgMgr_OS::TdlgAdvDwgMgr_OS(QWidget* parent)
    : TdlgAdvDwgMgr_Base(parent)
{
    setMinimumSize(1031, 677);
    rowImages_ = { rowImage(false), rowImage(true) };
    AnnotateDlg = std::make_unique<TKroAdvAnnotateDlg>(this);
    AnnotateDlg->Caption = QStringLiteral("Comment Properties");
    AnnotateDlg->HelpContext = 6460;
    AnnotateDlg->SetFormStyler(FormStyler);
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
        b->setChecked(true);
        cad->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this, b] { helpClick(b, 6530); });
    }
    static_cast<QVBoxLayout*>(gbInitial->layout())->insertWidget(4, gbCAD);

    splDrawings = new QSplitter(Qt::Horizontal, tsDrawings);
    splDrawings->setObjectName(QStringLiteral("splDrawings"));
    splDrawings->setChildrenCollapsible(false);
    static_cast<QVBoxLayout*>(tsDrawings->layout())->addWidget(splDrawings, 1);
    buildListPanel();
    buildViewerPanel();
    buildAnnotationActions();
    connectPropertyControls();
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
        const bool on = actCADShowHatches->isChecked();
        drawingList_->SetEnableHatches(on);
        if (seam_)
            seam_->SetHatches(on);
    });
    bindAction(actShowLayers, [this] {
        actLayers->setEnabled(actShowLayers->isEnabled() && !actShowLayers->isChecked());
        UpdateLayerPanel();
    });
    bindAction(actLayers, [this] {
        LayerPanel->INIFile = INIFile();
        LayerPanel->INISection = QStringLiteral("Layers Dialog");
        LayerPanel->UseINI = UseINI();
        LayerPanel->SetHelpMode(false);
        LayerPanel->ShowDialog(ConfigureLayersDialog);
        if (seam_)
            seam_->LayersChanged();
    });
    bindAction(actHideEmpty, [this] {
        LayerPanel->SetHideEmptyLayers(!LayerPanel->HideEmptyLayers());
        actHideEmpty->setChecked(LayerPanel->HideEmptyLayers());
    });
    // The action's handler does the toggling.
    actShowHidden->setChecked(true);
    rules_->SetShowHidden(true);
    endAnnotationMode();
}

TdlgAdvDwgMgr_OS::~TdlgAdvDwgMgr_OS()
{
    if (seam_) {
        seam_->OnPress = nullptr;
        seam_->OnMove = nullptr;
        seam_->OnDraw = nullptr;
    }
}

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
    grid->addWidget(lblScale, 3, 0, 1, 2);
    grid->addWidget(lblFactor, 4, 0, 1, 2);

    auto* rounding = new QGroupBox(QStringLiteral("Rounding"), props);
    auto* roundingLayout = new QHBoxLayout(rounding);
    roundingLayout->addWidget(new QLabel(QStringLiteral("Length Rounding:"), rounding));
    cmbRounding_Dwg = new TKroAdvRoundingCombo(rounding);
    cmbRounding_Dwg->setObjectName(QStringLiteral("cmbRounding_Dwg"));
    cmbRounding_Dwg->setToolTip(QStringLiteral("Select Length Rounding"));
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
    gbCAD_Dwg->setVisible(false);
    grid->addWidget(gbCAD_Dwg, 7, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(props);
    splDrawings->addWidget(pnlList);
}

void TdlgAdvDwgMgr_OS::buildViewerPanel()
{
    splViewer = new QSplitter(Qt::Horizontal, splDrawings);
    splViewer->setObjectName(QStringLiteral("splViewer"));
    splViewer->setChildrenCollapsible(false);
    LayerPanel = new TKroLayerPanel_II(splViewer);
    LayerPanel->setObjectName(QStringLiteral("LayerPanel"));
    LayerPanel->setMinimumWidth(120);
    LayerPanel->setVisible(false);
    LayerPanel->OnGetLayerVisibility = [this](QString& Value, QObject*) { Value = drawingList_->LayersVisible(); };
    LayerPanel->OnUpdateLayerVisibility = [this](const QString& Value, QObject*) { drawingList_->SetLayersVisible(Value); };
    LayerPanel->OnGetLayerFreeze = [this](QString& Value, QObject*) { Value = drawingList_->LayersFrozen(); };
    LayerPanel->OnUpdateLayerFreeze = [this](const QString& Value, QObject*) { drawingList_->SetLayersFrozen(Value); };
    const auto changed = [this](QObject*) {
        if (seam_)
            seam_->LayersChanged();
    };
    LayerPanel->OnInvalidateSnapMatrix = changed;
    LayerPanel->OnShowAllClick = changed;
    LayerPanel->OnShowNoneClick = changed;
    LayerPanel->OnLayerClick = [changed](int, bool, QObject* Sender) { changed(Sender); };
    LayerPanel->OnCloseClick = [this](QObject*) {
        actShowLayers->setChecked(false);
        actLayers->setEnabled(actShowLayers->isEnabled());
        UpdateLayerPanel();
    };
    LayerPanel->OnHelpClick = [this](QObject*) { ShowContextHelp(LayerPanel->IsCAD() ? 3650 : 2970); };
    pnlViewer = new QStackedWidget(splViewer);
    pnlViewer->setObjectName(QStringLiteral("pnlViewer"));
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
    cmbLayouts->setMinimumContentsLength(12);
    atbCAD->addWidget(cmbLayouts);
    for (QAction* a : { actShowLayers, actHideEmpty, actCADShowHatches })
        atbCAD->addAction(a);
    connect(cmbLayouts, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        if (ShowContextHelp(4860) || !seam_ || ignoreLBChange_)
            return;
        const int number = cmbLayouts->itemData(row).toInt();
        seam_->ShowLayout(number);
        drawingList_->SetLayoutIndex(number);
    });
    atbCAD->setVisible(false);
    atbVectorPDF = makeOsBar(pnlDrawingToolbars, QStringLiteral("Vector PDF"), "atbVectorPDF");
    atbVectorPDF->addAction(actLayers);
    atbVectorPDF->addAction(actShowLayers);
    atbVectorPDF->setVisible(false);
}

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
    bindAction(actAddHighlightPolygon, [start] { start(at_HighlightPoly); });
    bindAction(actAddHighlightCircleCR, [start] { start(at_HighlightCtrRad); });
    bindAction(actAddHighlightCircle3Pt, [start] { start(at_HighlightCirc3Pt); });
    bindAction(actAddHighlightRectangle, [start] { start(at_HighlightRect); });
    bindAction(actAddArrow, [start] { start(at_Arrow); });
    bindAction(actAddComment, [this] { addComment(); });
    bindAction(actClose, [this] {
        if (annotator_.Close())
            endAnnotationMode();
        if (seam_)
            seam_->Widget()->update();
    });
    bindAction(actCancelAnnotation, [this] {
        endAnnotationMode();
        if (seam_)
            seam_->Widget()->update();
    });
    bindAction(actSelectObject, [this] {
        annotator_.StartSelect();
        applyAnnotationActions();
    });
    bindAction(actDeleteObject, [this] {
        Annotation1.DeleteSelected();
        endAnnotationMode();
    });
    bindAction(actEditObject, [this] { editObject(); });
    bindAction(actMoveObject, [this] {
        if (Annotation1.Selected() == ats_Comment)
            annotator_.StartMoveComment(Annotation1.SelectedIndex());
        else if (Annotation1.Selected() == ats_Arrow)
            annotator_.StartMoveArrowPoint(Annotation1.SelectedIndex(), Annotation1.SelectedPoint());
        applyAnnotationActions();
    });
    connect(popDrawing, &QMenu::aboutToShow, this, [this] {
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
            actMoveObject->setEnabled(Annotation1.SelectedPoint() > 0 || arrow.Associated == -1);
        }
        if (selecting) {
            actSelectObject->setEnabled(false);
            actCancelAnnotation->setEnabled(true);
        }
    });
    connect(popDrawing, &QMenu::aboutToHide, this, [this] { actMoveObject->setText(QStringLiteral("Move Point/Object")); });
}

void TdlgAdvDwgMgr_OS::applyAnnotationActions()
{
    const TKroDwgMgrAnnotationActions& a = annotator_.Actions;
    actAddComment->setEnabled(a.AddComment);
    actAddArrow->setEnabled(a.AddArrow);
    actAddHighlight->setEnabled(a.AddHighlight);
    if (!annotator_.Actions.Cancel || !a.MouseDraw) {
        for (QAction* k : { actAddHighlightPolygon, actAddHighlightCircleCR, actAddHighlightCircle3Pt, actAddHighlightRectangle })
            k->setEnabled(a.HighlightKinds);
        actSelectObject->setEnabled(a.SelectObject);
    }
    actClose->setEnabled(a.Close && (annotator_.AnnotationType() == at_Arrow || annotator_.AnnotationType() == at_HighlightPoly));
    actCancelAnnotation->setEnabled(a.Cancel);
    actOpenDrawing->setEnabled(a.Load);
    actRotateDrawing->setEnabled(a.Rotate);
    actScaleDrawing->setEnabled(a.Scale);
}

void TdlgAdvDwgMgr_OS::endAnnotationMode()
{
    const bool viewer = seam_ != nullptr && lastDrawing_ >= 0;
    const int d = drawingList_->DrawingNo();
    annotator_.EndAnnotationMode(viewer, selectedCount_, drawingList_->DrawingCount() > 0 && d != -1 && rules_->CellsOf(d) == 0,
        EmptyCell());
    applyAnnotationActions();
    if (viewer)
        ShowDrawingProperties(true);
}

void TdlgAdvDwgMgr_OS::connectPropertyControls()
{
    // A move reports both a new selection and a new current row; the row is shown once, so a
    // drawing that failed to load is not asked about twice.
    const auto rowChanged = [this] {
        if (ignoreLBChange_)
            return;
        const int row = CurrentRow();
        const int count = static_cast<int>(lbDrawings->selectedItems().size());
        if (row == handledRow_ && count == handledCount_)
            return;
        handledRow_ = row;
        handledCount_ = count;
        if (ShowContextHelp(6040)) {
            ignoreLBChange_ = true;
            SelectRow(drawingItemIndex_);
            ignoreLBChange_ = false;
            return;
        }
        ShowSelectedDrawing(false);
    };
    connect(lbDrawings, &QListWidget::itemSelectionChanged, this, rowChanged);
    connect(lbDrawings, &QListWidget::currentRowChanged, this, rowChanged);
    lbDrawings->installEventFilter(this);
    edDescription->installEventFilter(this);
    connect(cbDualScale, &QCheckBox::toggled, this, [this](bool on) {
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
        const int code = cmbRounding_Dwg->GetRounding();
        editRows(nullptr, 6560, [this, code] { drawingList_->SetRounding(code); });
    });
    connect(bgUnits_Dwg, &QButtonGroup::idClicked, this, [this](int id) {
        if (ShowContextHelp(6550)) {
            bgUnits_Dwg->button(units_DwgIndex_)->setChecked(true);
            return;
        }
        if (ignoreLBChange_)
            return;
        units_DwgIndex_ = id;
        const int units = UnitsIndexToUnits(id);
        {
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
    connect(edDescription, &QLineEdit::textEdited, this, [this](const QString& text) { descriptionEdited(text); });
}

bool TdlgAdvDwgMgr_OS::editRows(QCheckBox* Box, int HelpContext, const std::function<void()>& Store)
{
    if (Box && helpClick(Box, HelpContext))
        return false;
    if (!Box && ShowContextHelp(HelpContext))
        return false;
    if (ignoreLBChange_)
        return false;
    ignoreSaveTest_ = true;
    rules_->EditRows(CurrentRow(), SelectedRows(), Store);
    ignoreSaveTest_ = false;
    lbDrawings->viewport()->update();
    return true;
}

void TdlgAdvDwgMgr_OS::hiddenChanged()
{
    if (ignoreLBChange_ || actShowHidden->isChecked())
        return;
    const int row = CurrentRow();
    ignoreLBChange_ = true;
    FillDrawingList();
    const int rows = lbDrawings->count();
    SelectRow(row < rows ? row : rows - 1);
    ignoreLBChange_ = false;
    ShowSelectedDrawing(false);
}

bool TdlgAdvDwgMgr_OS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edDescription && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->text() == QLatin1String(",")) {
        ShowMessage(QStringLiteral("Description"), QStringLiteral("Commas are not allowed in the description."),
            mtWarning, mbOKOnly, 0, mbOK);
        return true;
    }
    if (watched == lbDrawings && event->type() == QEvent::FocusIn)
        drawingItemIndex_ = CurrentRow();
    return TdlgAdvDwgMgr_Base::eventFilter(watched, event);
}

void TdlgAdvDwgMgr_OS::descriptionEdited(const QString& Text)
{
    if (ignoreLBChange_ || lastDrawing_ < 0)
        return;
    const QString clean = TKroDwgMgrListRules::StripCommas(Text);
    if (clean != Text) {
        const int cursor = edDescription->cursorPosition();
        edDescription->setText(clean);
        edDescription->setCursorPosition(std::max(0, cursor - int(Text.size() - clean.size())));
    }
    drawingList_->SetDescription(clean);
    drawingList_->setDescription(lastDrawing_, clean);
}

// ---------------------------------------------------------------------------------------------
// The list

std::vector<int> TdlgAdvDwgMgr_OS::SelectedRows() const
{
    std::vector<int> rows;
    const int current = CurrentRow();
    if (current >= 0)
        rows.push_back(current);
    for (int r = 0; r < lbDrawings->count(); ++r) {
        if (r != current && lbDrawings->Selected(r))
            rows.push_back(r);
    }
    return rows;
}

int TdlgAdvDwgMgr_OS::CurrentRow() const
{
    return lbDrawings->ItemIndex();
}

void TdlgAdvDwgMgr_OS::SelectRow(int Row)
{
    if (Row < 0 || Row >= lbDrawings->count())
        Row = lbDrawings->count() > 0 ? 0 : -1;
    lbDrawings->setCurrentRow(Row, QItemSelectionModel::ClearAndSelect);
}

void TdlgAdvDwgMgr_OS::FillDrawingList()
{
    handledRow_ = -2;
    handledCount_ = -1;
    const bool was = ignoreLBChange_;
    ignoreLBChange_ = true;
    rules_->SetShowHidden(actShowHidden->isChecked());
    const int row = rules_->Fill(drawingIndex_);
    lbDrawings->clear();
    for (const TKroDwgMgrRow& r : rules_->Rows())
        lbDrawings->AddItem(r.Text, r.Drawing);
    const bool rows = lbDrawings->count() > 0;
    actDeleteAll->setEnabled(rows && actShowHidden->isChecked());
    actDrawingInfo->setEnabled(rows);
    actUndeleteAll->setEnabled(rows);
    SelectRow(row);
    ignoreLBChange_ = was;
}

void TdlgAdvDwgMgr_OS::SetDrawingIndex(int Value)
{
    drawingIndex_ = Value;
    FillDrawingList();
    const int row = rules_->RowOfDrawing(Value);
    if (row >= 0) {
        ignoreLBChange_ = true;
        SelectRow(row);
        ignoreLBChange_ = false;
    }
    ShowSelectedDrawing(false);
}

void TdlgAdvDwgMgr_OS::HideOrShowAll(bool Hide)
{
    const QString caption = Hide ? QStringLiteral("Hide All") : QStringLiteral("Show All");
    const QString text = Hide
        ? QStringLiteral("This action will check (hide) all shown drawings. Do you want to hide all drawings?")
        : QStringLiteral("This action will uncheck (show) all hidden drawings. Do you want to show all drawings?");
    if (ShowMessage(caption, text, mtConfirmation, mbYesNo, 0, mbYes) != mrYes)
        return;
    ignoreSaveTest_ = true;
    ignoreLBChange_ = true;
    rules_->HideOrShowAll(Hide);
    drawingIndex_ = drawingList_->DrawingNo();
    FillDrawingList();
    ignoreLBChange_ = false;
    ShowSelectedDrawing(false);
}

void TdlgAdvDwgMgr_OS::ToggleShowHidden()
{
    // The action has already toggled: the rules still hold the old state.
    const int row = rules_->ToggleShowHidden(CurrentRow());
    drawingIndex_ = rules_->RowDrawing(row);
    ignoreLBChange_ = true;
    FillDrawingList();
    SelectRow(row);
    ignoreLBChange_ = false;
    ShowSelectedDrawing(false);
    actDeleteAll->setEnabled(actShowHidden->isChecked() && lbDrawings->count() > 0);
}

TKroDwgMgrDefaults TdlgAdvDwgMgr_OS::projectDefaults() const
{
    TKroDwgMgrDefaults d;
    d.DualScale = UseDualScaleDefault() && DualScaleDefault();
    d.Units = DefaultUnits();
    d.Rounding = DefaultLengthRounding();
    d.RoundUp = DefaultRoundUp();
    d.ShowColors = DefaultCADColor();
    d.ShowThickLines = DefaultCADThickLines();
    d.WhiteBackground = DefaultCADBonW();
    return d;
}

void TdlgAdvDwgMgr_OS::LoadDrawings()
{
    if (lastDrawing_ != -1) {
        StoreShownDrawing();
        CheckSaveChangedDrawing(lastDrawing_);
    }
    const int n = drawingList_->DrawingCount();
    if (OnOpenDrawing)
        OnOpenDrawing(this);
    if (drawingList_->DrawingCount() <= n)
        return;
    ignoreLBChange_ = true;
    const int row = rules_->ApplyLoadDefaults(n, projectDefaults());
    drawingIndex_ = n;
    FillDrawingList();
    SelectRow(row);
    ignoreLBChange_ = false;
    ignoreSaveTest_ = true;
    ShowSelectedDrawing(false);
}

void TdlgAdvDwgMgr_OS::ScaleDrawing()
{
    ignoreSaveTest_ = true;
    const int row = CurrentRow();
    const std::vector<int> selected = SelectedRows();
    if (OnScaleDrawing)
        OnScaleDrawing(UnitsIndexToUnits(bgUnits_Dwg->checkedId()), this);
    rules_->CopyScaleToRows(row, selected);
    ignoreLBChange_ = true;
    FillDrawingList();
    SelectRow(row);
    ignoreLBChange_ = false;
    ShowSelectedDrawing(false);
}

void TdlgAdvDwgMgr_OS::RotateDrawing()
{
    const int row = CurrentRow();
    if (OnRotateDrawing)
        OnRotateDrawing(this);
    drawingList_->PurgePhantoms();
    ignoreLBChange_ = true;
    FillDrawingList();
    SelectRow(row);
    ignoreLBChange_ = false;
    ignoreSaveTest_ = true;
    ShowSelectedDrawing(true);
}

void TdlgAdvDwgMgr_OS::ShowDrawingInfo()
{
    const QString text = seam_ && lastDrawing_ >= 0 ? seam_->DrawingInfo() : QStringLiteral("No drawing loaded.");
    MessageDlg->SetWide(true);
    ShowMessage(QStringLiteral("Drawing Information"), text, mtInformation, mbOKOnly, 0, mbOK);
    MessageDlg->SetWide(false);
}

void TdlgAdvDwgMgr_OS::DisplayScaleandFactor()
{
    lblScale->setText(rules_->ScaleText());
    lblFactor->setText(rules_->FactorText());
}

void TdlgAdvDwgMgr_OS::ShowDrawingProperties(bool Enabled)
{
    const bool single = Enabled && SelectedRows().size() == 1;
    for (QAction* a : { actDrawingInfo, actFitInWindow, actPan, actZoomInOut, actZoomSel, actScrollBars })
        a->setEnabled(single);
    const int d = drawingList_->DrawingNo();
    const QString folder = QFileInfo(drawingList_->getDrawingAndPath(d)).path();
    edPath->setToolTip(folder);
    edPath->setText(QFontMetrics(edPath->font()).elidedText(folder, Qt::ElideMiddle, std::max(0, edPath->width() - 4)));
    const bool was = ignoreLBChange_;
    ignoreLBChange_ = true;
    edDescription->setText(drawingList_->Description());
    lbDrawings->setToolTip(drawingList_->getDrawing_Page(d));
    cbHidden->setChecked(drawingList_->GetHide());
    actRotateDrawing->setEnabled(Enabled);
    actScaleDrawing->setEnabled(Enabled);
    cbHidden->setEnabled(Enabled);
    const int units = drawingList_->GetUnits();
    units_DwgIndex_ = UnitsToUnitsIndex(units);
    bgUnits_Dwg->button(units_DwgIndex_)->setChecked(true);
    {
        const QSignalBlocker block(cmbRounding_Dwg);
        cmbRounding_Dwg->LoadList(units);
        cmbRounding_Dwg->SetRounding(drawingList_->GetRounding());
    }
    cbRoundUp_Dwg->setChecked(drawingList_->GetRoundUp());
    cbColor_Dwg->setChecked(drawingList_->ShowColors_Dwg());
    cbThickLines_Dwg->setChecked(drawingList_->ShowThickLines_Dwg());
    cbBonW_Dwg->setChecked(drawingList_->WhiteBackground_Dwg());
    cbDualScale->setChecked(drawingList_->DualScale());
    ignoreLBChange_ = was;
    DisplayScaleandFactor();
}

// ---------------------------------------------------------------------------------------------
// Showing a drawing

void TdlgAdvDwgMgr_OS::SetViewerSeam(TKroDwgMgrViewerSeam* Seam)
{
    seam_ = Seam;
    if (!seam_)
        return;
    if (pnlViewer->indexOf(seam_->Widget()) < 0)
        pnlViewer->addWidget(seam_->Widget());
    seam_->Widget()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(seam_->Widget(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (selectedCount_ < 2 && seam_)
            popDrawing->popup(seam_->Widget()->mapToGlobal(p));
    });
    seam_->OnPress = [this](const QPoint& P, Qt::MouseButton Button) { viewerPress(P, Button); };
    seam_->OnMove = [this](const QPoint& P) { viewerMove(P); };
    seam_->OnHelpPress = [this](int Topic) { return ShowContextHelp(Topic); };
    seam_->OnDraw = [this](QPainter& Canvas) { viewerDraw(Canvas); };
    seam_->OnResizeTif = [this](double& Multiplier) {
        if (OnResizeTif)
            OnResizeTif(Multiplier, this);
    };
}

double TdlgAdvDwgMgr_OS::AnnotationZoom() const
{
    if (!seam_)
        return 1.0;
    return TKroDwgMgrAnnotator::AnnotationZoom(seam_->DpiX(), logicalDpiX(), seam_->ShowsRaster(), seam_->Scale());
}

void TdlgAdvDwgMgr_OS::viewerPress(const QPoint& P, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !seam_ || lastDrawing_ < 0 || !annotator_.Actions.MouseDraw)
        return;
    switch (annotator_.Press(seam_->ScreenToDrawing(P))) {
    case TKroAnnotationPress::CommentAdded:
    case TKroAnnotationPress::Closed:
    case TKroAnnotationPress::Moved:
        endAnnotationMode();
        break;
    case TKroAnnotationPress::PointAdded:
        applyAnnotationActions();
        break;
    case TKroAnnotationPress::Ignored:
        break;
    }
    seam_->Widget()->update();
}

void TdlgAdvDwgMgr_OS::viewerMove(const QPoint& P)
{
    if (!seam_ || lastDrawing_ < 0 || !annotator_.Actions.MouseEnabled)
        return;
    mouse_ = P;
    if (annotator_.Actions.ShowPoints) {
        const TKroRealPoint a = seam_->ScreenToDrawing(P);
        const TKroRealPoint b = seam_->ScreenToDrawing(P + QPoint(8, 0));
        Annotation1.SelectionRadius = std::abs(b.X - a.X);
        Annotation1.TestSelection(a, a);
    }
    seam_->Widget()->update();
}

void TdlgAdvDwgMgr_OS::viewerDraw(QPainter& Canvas)
{
    if (!seam_ || lbDrawings->count() == 0 || lastDrawing_ < 0)
        return;
    Annotation1.Canvas = &Canvas;
    Annotation1.Scale = seam_->Scale();
    Annotation1.DpiX = drawingList_->DpiX();
    Annotation1.Zoom = AnnotationZoom();
    Annotation1.OffsetScalePointEvent = [this](double X, double Y, QPoint& Point, TSender) {
        Point = seam_->DrawingToScreen({ X, Y });
    };
    Annotation1.Draw();
    Annotation1.Canvas = nullptr;
    if (!annotator_.Actions.MouseEnabled)
        return;
    QPen pen(toQColor(annotator_.LastLineColor), annotator_.LastLineWidth);
    Canvas.setPen(pen);
    const std::vector<TKroRealPoint>& points = annotator_.Points();
    for (std::size_t i = 1; i < points.size(); ++i)
        Canvas.drawLine(seam_->DrawingToScreen(points[i - 1]), seam_->DrawingToScreen(points[i]));
    const int segments = annotator_.BandSegments();
    if (segments > 0 && mouse_.x() >= 0) {
        // The rubber band: from its start to the mouse, and on to its end with two segments.
        QPen band(Qt::black, 1, Qt::DashLine);
        Canvas.setPen(band);
        Canvas.drawLine(seam_->DrawingToScreen(annotator_.BandStart), mouse_);
        if (segments > 1)
            Canvas.drawLine(mouse_, seam_->DrawingToScreen(annotator_.BandEnd));
    }
}

void TdlgAdvDwgMgr_OS::zoomTool(QAction* Action)
{
    // The three tools exclude each other; the others are reset first, then this one applies.
    for (QAction* a : { actPan, actZoomInOut, actZoomSel }) {
        if (a != Action)
            a->setChecked(false);
    }
    const auto apply = [this](QAction* a) {
        if (a == actPan)
            SetZoomTool(a, osm_Pan, 3);
        else if (a == actZoomInOut)
            SetZoomTool(a, osm_ZoomOut, 1);
        else
            SetZoomTool(a, osm_ZoomSel, 2);
    };
    if (Action == actZoomSel) {
        apply(actPan);
        apply(actZoomInOut);
    } else {
        apply(actZoomSel);
    }
    apply(Action);
    if (seam_)
        seam_->SetZoomRectangle(actZoomSel->isChecked());
}

void TdlgAdvDwgMgr_OS::SetZoomTool(QAction* Action, TOSMouseAction MouseAction, int Tool)
{
    if (Action->isChecked()) {
        mouseAction_ = MouseAction;
        if (seam_)
            seam_->SetMouseTools(Tool, Tool, Tool, Tool);
        return;
    }
    ResetMouseAction();
    if (seam_)
        seam_->SetMouseTools(0, 1, 3, 1);
}

void TdlgAdvDwgMgr_OS::ResetMouseAction()
{
    mouseAction_ = annotator_.Actions.MouseDraw ? osm_Draw : osm_None;
}

void TdlgAdvDwgMgr_OS::fillLayouts()
{
    const QSignalBlocker block(cmbLayouts);
    cmbLayouts->clear();
    const QStringList names = seam_->LayoutNames();
    const std::vector<int> numbers = seam_->LayoutNumbers();
    for (int i = 0; i < names.size() && i < static_cast<int>(numbers.size()); ++i)
        cmbLayouts->addItem(names[i], numbers[static_cast<std::size_t>(i)]);
    cmbLayouts->setCurrentIndex(cmbLayouts->findData(drawingList_->LayoutIndex()));
    {
        const QSignalBlocker hatches(actCADShowHatches);
        actCADShowHatches->setChecked(drawingList_->EnableHatches());
    }
}

void TdlgAdvDwgMgr_OS::editObject()
{
    const int index = Annotation1.SelectedIndex();
    switch (Annotation1.Selected()) {
    case ats_Comment: {
        TCommentInfo c = Annotation1.getCommentInfo(index);
        bool ok = false;
        if (EditComment) {
            ok = EditComment(c);
        } else {
            AnnotateDlg->TakeoffCell = false;
            AnnotateDlg->Clear();
            AnnotateDlg->AnnotationFont = c.Font;
            AnnotateDlg->Lines = c.Comment;
            AnnotateDlg->LineColor = c.Font.Color;
            AnnotateDlg->LineWidth = c.Width;
            AnnotateDlg->LineStyle = c.Style;
            AnnotateDlg->Zoom = AnnotationZoom();
            ok = AnnotateDlg->Execute();
            if (ok) {
                c.Comment = AnnotateDlg->Lines;
                c.Font = AnnotateDlg->AnnotationFont;
                c.Font.Color = AnnotateDlg->LineColor;
                c.Width = AnnotateDlg->LineWidth;
                c.Style = AnnotateDlg->LineStyle;
            }
        }
        if (ok)
            Annotation1.setCommentInfo(index, c);
        break;
    }
    case ats_Arrow: {
        TArrowInfo a = Annotation1.getArrowInfo(index);
        if (EditLineStyle && EditLineStyle(at_Arrow, a.Color, a.Width, a.Style))
            Annotation1.setArrowInfo(index, a);
        break;
    }
    case ats_Highlight: {
        THighlightInfo h = Annotation1.getHighlightInfo(index);
        if (EditLineStyle && EditLineStyle(at_None, h.Color, h.Width, h.Style))
            Annotation1.setHighlightInfo(index, h);
        break;
    }
    case ats_None:
        break;
    }
    endAnnotationMode();
    if (seam_)
        seam_->Widget()->update();
}

// The manager's own dialogs share its settings file, help file, font and theme.
static void dressDialog(TdlgAdvBaseNP& Dialog, const TdlgAdvDwgMgr_OS& Manager, const QString& Section)
{
    Dialog.setFont(Manager.font());
    Dialog.SetUseINI(Manager.UseINI());
    if (!Section.isEmpty())
        Dialog.SetINISection(Section);
    Dialog.SetINIFile(Manager.INIFile());
    Dialog.SetHelpFile(Manager.HelpFile());
}

bool TdlgAdvDwgMgr_OS::runLineStyleDialog(TAnnotationType Kind, TColor& Color, int& Width, int& Style)
{
    TdlgAdvLineStyle dlg(this);
    const bool arrow = Kind == at_Arrow;
    dressDialog(dlg, *this, arrow ? QStringLiteral("Arrow Properties Dialog") : QStringLiteral("Highlight Properties Dialog"));
    dlg.SetShowArrow(arrow);
    if (arrow) {
        dlg.SetCommentLines(Annotation1.CommentLines());
        dlg.SetAssociatedComment(annotator_.AssociatedComment);
        dlg.SetAssociatedLocation(annotator_.AssociatedLocation);
        dlg.SetAssociatedArrow(annotator_.AssociatedComment != -1);
    } else {
        switch (Kind) {
        case at_HighlightPoly:
            dlg.setWindowTitle(QStringLiteral("Polygon Highlight Style"));
            break;
        case at_HighlightCtrRad:
            dlg.setWindowTitle(QStringLiteral("Circle (Ctr && Rad) Highlight Style"));
            break;
        case at_HighlightCirc3Pt:
            dlg.setWindowTitle(QStringLiteral("Circle (3 pt) Highlight Style"));
            break;
        case at_HighlightRect:
            dlg.setWindowTitle(QStringLiteral("Rectangle Highlight Style"));
            break;
        default:
            dlg.setWindowTitle(QStringLiteral("Change Highlight Style"));
            break;
        }
    }
    dlg.SetLineColor(Color);
    dlg.SetLineStyle(Style);
    dlg.SetLineWidth(Width);
    if (dlg.exec() != 1)
        return false;
    Color = dlg.LineColor();
    Style = dlg.LineStyle();
    Width = dlg.LineWidth();
    if (arrow) {
        annotator_.AssociatedArrow = dlg.AssociatedArrow();
        annotator_.AssociatedComment = dlg.AssociatedArrow() ? dlg.AssociatedComment() : -1;
        annotator_.AssociatedLocation = dlg.AssociatedLocation();
    }
    return true;
}

bool TdlgAdvDwgMgr_OS::runNoFileDialog(const QString& FileName)
{
    TdlgAdvNoFile dlg(this);
    dressDialog(dlg, *this, {});
    dlg.SetFileName(FileName);
    dlg.SetShowBlank(false);
    return dlg.exec() == 1;
}

int TdlgAdvDwgMgr_OS::runUpdateDrawingDialog(bool AllowAll)
{
    TdlgAdvUpdateDrawing dlg(this);
    dressDialog(dlg, *this, {});
    dlg.SetAllDrawings(AllowAll);
    if (dlg.exec() != 1)
        return -1;
    return dlg.updateType();
}

void TdlgAdvDwgMgr_OS::addComment()
{
    TCommentInfo comment;
    comment.Style = annotator_.LastLineStyle;
    comment.Width = annotator_.LastLineWidth;
    comment.Font.Color = annotator_.LastLineColor;
    if (EditComment) {
        if (!EditComment(comment))
            return;
    } else {
        AnnotateDlg->TakeoffCell = false;
        AnnotateDlg->Clear();
        AnnotateDlg->Zoom = AnnotationZoom();
        AnnotateDlg->LineColor = annotator_.LastLineColor;
        AnnotateDlg->LineWidth = annotator_.LastLineWidth;
        AnnotateDlg->LineStyle = annotator_.LastLineStyle;
        AnnotateDlg->HelpFile = HelpFile();
        if (!AnnotateDlg->Execute())
            return;
        comment.Comment = AnnotateDlg->Lines;
        comment.Font = AnnotateDlg->AnnotationFont;
        comment.Font.Color = AnnotateDlg->LineColor;
        comment.Style = AnnotateDlg->LineStyle;
        comment.Width = AnnotateDlg->LineWidth;
    }
    annotator_.LastLineColor = comment.Font.Color;
    annotator_.LastLineStyle = comment.Style;
    annotator_.LastLineWidth = comment.Width;
    annotator_.StartComment(comment);
    applyAnnotationActions();
}

void TdlgAdvDwgMgr_OS::startArrowOrHighlight(TAnnotationType Kind)
{
    TColor color = annotator_.LastLineColor;
    int width = annotator_.LastLineWidth;
    int style = annotator_.LastLineStyle;
    if (EditLineStyle && !EditLineStyle(Kind, color, width, style))
        return;
    annotator_.LastLineColor = color;
    annotator_.LastLineWidth = width;
    annotator_.LastLineStyle = style;
    if (Kind == at_Arrow) {
        annotator_.AssociatedArrow = annotator_.AssociatedComment != -1;
        TKroRealPoint start;
        const bool attached = annotator_.AssociatedArrow && seam_
            && annotator_.AssociatedComment < Annotation1.CommentCount();
        if (attached)
            start = seam_->ScreenToDrawing(
                Annotation1.getArrowStart(annotator_.AssociatedComment, annotator_.AssociatedLocation));
        annotator_.StartArrow(attached ? &start : nullptr);
    } else {
        annotator_.StartHighlight(Kind);
    }
    applyAnnotationActions();
}

void TdlgAdvDwgMgr_OS::showNoFile(const QString& Text)
{
    pnlNoFile->setText(Text);
    pnlViewer->setCurrentWidget(pnlNoFile);
}

void TdlgAdvDwgMgr_OS::StoreShownDrawing()
{
    if (lastDrawing_ < 0)
        return;
    drawingList_->setDrawingComments(lastDrawing_, Annotation1.Text());
}

void TdlgAdvDwgMgr_OS::done(int r)
{
    if (r == 1 && lastDrawing_ >= 0) {
        StoreShownDrawing();
        CheckSaveChangedDrawing(lastDrawing_);
    }
    TdlgAdvDwgMgr_Base::done(r);
}

bool TdlgAdvDwgMgr_OS::LocateMissingDrawing(int Drawing)
{
    if (!OnBrowseDrawingFile)
        return false;
    QString file = drawingList_->getDrawingAndPath(Drawing);
    int page = drawingList_->getPage(Drawing);
    int result = 0;
    OnBrowseDrawingFile(file, page, result, true, true, this);
    if (result == 0 || file.isEmpty())
        return false;
    drawingList_->SetDrawingNo(Drawing);
    const bool sameName = QFileInfo(file).fileName().toLower() == drawingList_->getDrawingFileName(Drawing).toLower();
    if (!sameName || page != drawingList_->getPage(Drawing)) {
        drawingList_->UpdateDrawingPaths(file, page, 0);
    } else {
        if (!AskUpdateLocation)
            return false;
        const int type = AskUpdateLocation(drawingList_->PathCount() == 1);
        if (type < 0 || (type == 2 && drawingList_->PathCount() != 1))
            return false;
        drawingList_->UpdateDrawingPaths(file, page, type);
    }
    const int row = rules_->RowOfDrawing(Drawing);
    if (row >= 0 && row < lbDrawings->count())
        lbDrawings->item(row)->setText(drawingList_->getDrawing_Page(Drawing));
    return true;
}

bool TdlgAdvDwgMgr_OS::CheckSaveChangedDrawing(int Drawing)
{
    if (!seam_ || !seam_->ShowsRaster() || !actRotateDrawing->isEnabled() || drawingList_->DrawingNo() != Drawing)
        return false;
    const bool raster = FileKindFromExtension(drawingList_->getDrawingFileName(Drawing)) == zxft_LEAD;
    if (!DwgMgrDrawingChanged(raster, drawingList_->Rotation(), drawingList_->Acrobat_Multiplier()))
        return false;
    if (showClosePrompt_) {
        bool showAgain = showClosePrompt_;
        bool always = alwaysSaveChanges_;
        int result = 0;
        if (AskSaveChanges) {
            result = AskSaveChanges(showAgain, always);
        } else {
            Tdlg_AdvSaveDrawing dialog(this);
            dialog.SetINIFile(INIFile());
            dialog.SetUseINI(UseINI());
            dialog.SetHelpFile(HelpFile());
            dialog.setFont(font());
            dialog.SetAlwaysSave(always);
            dialog.SetShowAgain(showAgain);
            result = dialog.exec();
            showAgain = dialog.ShowAgain();
            always = dialog.AlwaysSave();
        }
        bool saved = false;
        if (result == mrYes)
            saved = SaveDrawingAsRaster(Drawing);
        showClosePrompt_ = showAgain;
        alwaysSaveChanges_ = always;
        return saved;
    }
    if (alwaysSaveChanges_)
        return SaveDrawingAsRaster(Drawing);
    return false;
}

bool TdlgAdvDwgMgr_OS::SaveDrawingAsRaster(int Drawing)
{
    const QString file = drawingList_->getDrawingAndPath(Drawing);
    QString suggested = seam_->PageFileName(file, drawingList_->getPage(Drawing));
    suggested = DwgMgrPngName(suggested.isEmpty() ? file : suggested);
    QString name;
    if (PngSaveName) {
        name = PngSaveName(suggested);
    } else {
        QFileDialog dialog(this, QString(), QFileInfo(suggested).path());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("png"));
        dialog.setNameFilter(QStringLiteral("Portable Network Graphics (*.png)"));
        dialog.selectFile(QFileInfo(suggested).fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            name = dialog.selectedFiles().constFirst();
    }
    if (name.isEmpty())
        return true;
    int width = 0;
    int height = 0;
    int xRes = 0;
    int yRes = 0;
    if (!seam_->SaveRasterAsPng(name, width, height, xRes, yRes))
        return false;
    drawingList_->SetDrawingNo(Drawing);
    drawingList_->ReplaceDrawingFileInfo(name, 1, tv_Raster);
    drawingList_->UpdateAfterSave(width, height, xRes, yRes, tv_Raster, 1, 0);
    const int row = rules_->RowOfDrawing(Drawing);
    if (row >= 0 && row < lbDrawings->count())
        lbDrawings->item(row)->setText(drawingList_->getDrawing_Page(Drawing));
    return true;
}

void TdlgAdvDwgMgr_OS::ShowSelectedDrawing(bool Reload)
{
    selectedCount_ = std::max<int>(1, static_cast<int>(lbDrawings->selectedItems().size()));
    const bool single = selectedCount_ == 1;
    atbAnnotate->setEnabled(single);
    atbCAD->setEnabled(single);
    atbVectorPDF->setEnabled(single);
    if (seam_)
        seam_->SetPopupMenu(single ? popDrawing : nullptr);
    drawingLoaded_ = true;
    if (lastDrawing_ != -1) {
        StoreShownDrawing();
        if (!ignoreSaveTest_)
            CheckSaveChangedDrawing(lastDrawing_);
    }
    ignoreSaveTest_ = false;
    if (ignoreLBChange_ || drawingList_->DrawingCount() == 0)
        return;
    const int row = CurrentRow();
    const int p = rules_->RowDrawing(row);
    if (p < 0)
        return;
    ignoreLBChange_ = true;
    drawingIndex_ = p;
    drawingList_->SetDrawingNo(p);
    annotator_.EnableAnnotationActions(false, selectedCount_);
    applyAnnotationActions();
    ShowDrawingProperties(false);
    const auto finish = [this] { ignoreLBChange_ = false; };
    if (p == lastDrawing_ && !Reload) {
        annotator_.EnableAnnotationActions(seam_ != nullptr, selectedCount_);
        applyAnnotationActions();
        ShowDrawingProperties(true);
        enableScaleAndRotate(p, true);
        finish();
        return;
    }
    // Until a load succeeds no drawing is shown, so no annotations can be stored into the wrong one.
    lastDrawing_ = -1;
    Annotation1.Clear();
    const QString file = drawingList_->getDrawingAndPath(p);
    const QString suffix = QFileInfo(file).suffix().toLower();
    bool loaded = false;
    // Found again under another name or folder: load what the entry names now.
    const auto current = [this, p] { return drawingList_->getDrawingAndPath(p); };
    if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dwf"))
        showNoFile(QStringLiteral("This drawing format (%1) is not supported.").arg(suffix.toUpper()));
    else if (!QFileInfo::exists(file) && !(AskMissingFile && AskMissingFile(file) && LocateMissingDrawing(p)))
        showNoFile(QStringLiteral("File Does Not Exist\n%1").arg(file));
    else if (!seam_)
        showNoFile(QStringLiteral("No drawing loaded."));
    else if (!seam_->Load(*drawingList_, p, Reload))
        showNoFile(QStringLiteral("The drawing could not be loaded.\n%1").arg(current()));
    else
        loaded = true;
    gbCAD_Dwg->setVisible(loaded && !seam_->ShowsRaster());
    atbCAD->setVisible(loaded && !seam_->ShowsRaster());
    atbVectorPDF->setVisible(loaded && seam_->ShowsRaster() && drawingList_->ViewerType() == tv_Vector);
    actShowLayers->setEnabled(!atbCAD->isHidden() || !atbVectorPDF->isHidden());
    actLayers->setEnabled(actShowLayers->isEnabled() && !actShowLayers->isChecked());
    if (loaded && !atbCAD->isHidden()) {
        fillLayouts();
        ShowCADLayers();
    } else if (loaded && !atbVectorPDF->isHidden()) {
        ShowPDFLayers(drawingList_->getPage(p));
    }
    if (loaded) {
        pnlViewer->setCurrentWidget(seam_->Widget());
        lastDrawing_ = p;
        drawingList_->SetDrawingNo(p);
        Annotation1.SetText(drawingList_->getDrawingComments(p));
        drawingList_->SetFirstOpen(false);
    }
    annotator_.EnableAnnotationActions(loaded, selectedCount_);
    applyAnnotationActions();
    ShowDrawingProperties(loaded);
    enableScaleAndRotate(p, loaded);
    cbHidden->setEnabled(true);
    UpdateLayerPanel();
    finish();
}

void TdlgAdvDwgMgr_OS::UpdateLayerPanel()
{
    bool show = false;
    if (lastDrawing_ >= 0 && seam_ && actShowLayers->isChecked()) {
        if (drawingList_->ViewerType() == tv_CAD || !seam_->ShowsRaster())
            show = seam_->LayerCADViewer() != nullptr;
        else if (drawingList_->ViewerType() == tv_Vector)
            show = seam_->LayerPDFViewer() != nullptr;
    }
    if (show && LayerPanel->isHidden()) {
        LayerPanel->setVisible(true);
        const int total = splViewer->width();
        splViewer->setSizes({ layerPanelWidth_, std::max(1, total - layerPanelWidth_) });
    } else if (!show && !LayerPanel->isHidden()) {
        layerPanelWidth_ = LayerPanel->width();
        LayerPanel->setVisible(false);
    }
}

void TdlgAdvDwgMgr_OS::ShowCADLayers()
{
    TKroDXFViewer_Base* cad = seam_ ? seam_->LayerCADViewer() : nullptr;
    if (!cad)
        return;
    LayerPanel->SetViewer(cad);
    LayerPanel->Page = drawingList_->getPage(lastDrawing_ >= 0 ? lastDrawing_ : drawingList_->DrawingNo());
    QString visibility = drawingList_->LayersVisible();
    LayerPanel->HandleCADLayers(cad, visibility, false, false);
    drawingList_->SetLayersVisible(visibility);
    seam_->LayersChanged();
}

void TdlgAdvDwgMgr_OS::ShowPDFLayers(int Page)
{
    TKroPdfLayerViewer* pdf = seam_ ? seam_->LayerPDFViewer() : nullptr;
    if (!pdf)
        return;
    LayerPanel->SetViewer(seam_->ShownViewer());
    LayerPanel->Page = Page;
    QString visibility = drawingList_->LayersVisible();
    LayerPanel->HandlePDFLayers(pdf, visibility, false, false);
    drawingList_->SetLayersVisible(visibility);
}

void TdlgAdvDwgMgr_OS::enableScaleAndRotate(int Drawing, bool Shown)
{
    const bool scale = Shown && rules_->CellsOf(Drawing) == 0;
    const TzxFileType kind = FileKindFromExtension(drawingList_->getDrawingFileName(Drawing));
    actScaleDrawing->setEnabled(scale);
    actRotateDrawing->setEnabled(scale && kind != zxft_CAD2 && selectedCount_ == 1);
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
    const bool was = ignoreLBChange_;
    ignoreLBChange_ = true;
    lbDrawings->clear();
    ignoreLBChange_ = was;
}

bool TdlgAdvDwgMgr_OS::DefaultCADColor() const { return cbCADColor->isChecked(); }
void TdlgAdvDwgMgr_OS::SetDefaultCADColor(bool Value) { const QSignalBlocker b(cbCADColor); cbCADColor->setChecked(Value); }
bool TdlgAdvDwgMgr_OS::DefaultCADBonW() const { return cbCADBonW->isChecked(); }
void TdlgAdvDwgMgr_OS::SetDefaultCADBonW(bool Value) { const QSignalBlocker b(cbCADBonW); cbCADBonW->setChecked(Value); }
bool TdlgAdvDwgMgr_OS::DefaultCADThickLines() const { return cbCADThickLines->isChecked(); }
void TdlgAdvDwgMgr_OS::SetDefaultCADThickLines(bool Value) { const QSignalBlocker b(cbCADThickLines); cbCADThickLines->setChecked(Value); }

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
        int value = 0;
        OnGetShortcut(QString::fromLatin1(name), value, this);
        AssignShortcut(action, static_cast<TShortCut>(value));
    }
}

void TdlgAdvDwgMgr_OS::ArrangeDrawingToolbars()
{
    // Two rows: the list and view tools with the finish buttons, then the markup and layer tools.
    int at = 0;
    for (QToolBar* bar : { atbHidden, atbDrawing, atbZoom })
        drawingBars1_->insertWidget(at++, bar);
    at = 0;
    for (QToolBar* bar : { atbAnnotate, atbCAD, atbVectorPDF, atbSetup, atbFinish })
        drawingBars2_->insertWidget(at++, bar);
}

void TdlgAdvDwgMgr_OS::PageChanged(int Index)
{
    TdlgAdvDwgMgr_Base::PageChanged(Index);
    if (Index != 1 || loading_)
        return;
    cbDualScale->setEnabled(cbUseDualScales->isChecked());
    if (lbDrawings->count() == 0)
        return;
    lbDrawings->setFocus();
    if (!drawingLoaded_)
        ShowSelectedDrawing(false);
}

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
    listPanelSize_ = std::max(120, Sender->restoreInteger(QStringLiteral("List Panel Size"), 330));
    splDrawings->setSizes({ listPanelSize_, std::max(200, width() - listPanelSize_) });
    const bool all = Sender->restoreBool(QStringLiteral("Show All Drawings"), true);
    actShowHidden->setChecked(!all);
    rules_->SetShowHidden(!all);
    actShowHidden->trigger();
    actShowLayers->setChecked(Sender->restoreBool(QStringLiteral("Show Layer Panel"), true));
    layerPanelWidth_ = Sender->restoreInteger(QStringLiteral("Layer Panel Width"), 78);
    UpdateLayerPanel();
}

void TdlgAdvDwgMgr_OS::SaveSettings(TKroSaver* Sender)
{
    TdlgAdvDwgMgr_Base::SaveSettings(Sender);
    Sender->saveInteger(QStringLiteral("List Panel Size"), pnlList->width());
    Sender->saveBool(QStringLiteral("Show All Drawings"), actShowHidden->isChecked());
    Sender->saveBool(QStringLiteral("Show Layer Panel"), actShowLayers->isChecked());
    Sender->saveInteger(QStringLiteral("Layer Panel Width"), LayerPanel->isHidden() ? layerPanelWidth_ : LayerPanel->width());
}

} // namespace zorvex
