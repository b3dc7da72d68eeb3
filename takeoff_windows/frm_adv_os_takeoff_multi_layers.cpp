// The multi-drawing takeoff window's layer commands: layers, layer selection, CAD display,
// layouts and external references.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/adv_label.h"
#include "platform/cad/cad_document.h"
#include "platform/core/win_color.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_adv_layers.h"
#include "viewers/kro_layer_panel.h"
#include "viewers/vector_image.h"

#include <QActionGroup>
#include <QApplication>
#include <QSignalBlocker>

namespace zorvex {

namespace {
// The first eight go to bindLayerAction, which shows the help page in place of running the command
// while help mode is on. The layers and external references dialogs get their number again as
// their own help context. The two panel numbers end up in layerPanelHelpContext_.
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
// Dynamic property that holds an action's group number. describe leaves it unset for group 0, so
// reading it there gives an invalid QVariant.
const char* const kActionGroupProperty = "zorvexActionGroup";

// Gives an action its texts and numbers. An empty Hint leaves tool tip and status tip as they
// were, and Group 0 means the action belongs to no group.
void describe(QAction* Action, const QString& Caption, const QString& Hint, int Tag, int Group)
{
    Action->setText(Caption);
    if (!Hint.isEmpty()) {
        Action->setToolTip(Hint);
        Action->setStatusTip(Hint);
    }
    Action->setProperty(kActionTagProperty, Tag);
    // The tag is stored a second time as the action's data because CADDisplayClick reads it from
    // there. The two actions of a display pair therefore need different tags, such as 1001 for
    // colour and 1000 for monochrome.
    Action->setData(Tag);
    if (Group != 0)
        Action->setProperty(kActionGroupProperty, Group);
}

// CAD painting held back for a scope.
struct CADUpdate {
    // Not owned: the viewer must outlive the scope.
    TKroDXFViewer_Base* v;
    explicit CADUpdate(TKroDXFViewer_Base* viewer)
        : v(viewer)
    {
        v->BeginUpdate();
    }
    // Runs on every way out of the scope, an exception included, so each BeginUpdate gets its
    // EndUpdate.
    ~CADUpdate() { v->EndUpdate(); }
};
} // namespace

// Connects an action so that help mode shows its help page and leaves the handler alone, while
// normal mode runs the handler under guarded. Qt has already flipped a checkable action when
// triggered arrives, so handlers read the new state from isChecked().
void TfrmAdvOSTakeoffMulti::bindLayerAction(QAction* Action, int HelpContext, std::function<void()> Handler)
{
    // The window is the connection's context object, so Qt drops the connection when the window
    // goes. The handler is moved into the lambda and lives as long as the connection.
    connect(Action, &QAction::triggered, this, [this, HelpContext, Handler = std::move(Handler)] {
        if (ContextHelpMode()) {
            ShowHelpInHelpMode(HelpContext);
            DisplayChanged();
            return;
        }
        // DisplayChanged sits inside the guarded call, so a handler that throws skips it.
        guarded([&] {
            Handler();
            DisplayChanged();
        });
    });
}

// Sets up actions, menus, toolbar and layer panel callbacks in one pass. It is meant to run once:
// a second call would add the menus and the connections again. Apart from the hatch action and the
// menus made here, the actions, the toolbar and the combo must exist before the call.
void TfrmAdvOSTakeoffMulti::buildLayerCommands()
{
    const QString cadCategory = QStringLiteral("CAD");
    // The last two arguments are tag and group. In each display pair the first action has tag 1001
    // and the second 1000, and both share a group: 71 for colour, 72 for lines, 73 for background.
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
    // setChecked emits toggled but not triggered, so these defaults run no handler.
    // ApplyCADDisplayFlags replaces them with the engine's flags when a CAD drawing is shown.
    actCADColor->setChecked(true);
    ACTCADThickLines->setChecked(true);
    actCADBonW->setChecked(true);

    // The panel's own handler of the list action is replaced by the one below.
    disconnect(actViewLayerList, &QAction::triggered, this, nullptr);
    // Has to follow the disconnect above, which removes every connection from this signal to the
    // window and would take this one with it.
    bindLayerAction(actViewLayerList, 0, [this] { ViewLayerListClick(); });
    bindLayerAction(actLayers, kLayersHelp, [this] { LayersClick(); });
    bindLayerAction(actHideEmpty, kHideEmptyHelp, [this] { HideEmptyClick(); });
    bindLayerAction(actSelectLayers, kSelectLayersHelp, [this] { SetSelectLayers(actSelectLayers->isChecked()); });
    // Each lambda captures its own action, which lets one CADDisplayClick serve all three pairs
    // and tell the sender apart.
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
    // Stays empty here. FillLayouts fills it for each CAD drawing shown.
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
    // The marks are set just before the submenu opens, because the layout can also change through
    // the combo. An action's data is its combo position, so it compares directly with
    // currentIndex.
    connect(mnuCADLayouts, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : mnuCADLayouts->actions())
            a->setChecked(a->data().toInt() == cmbLayouts->currentIndex());
    });
    // Connected to the menu and not to its actions, since FillLayouts deletes and recreates those
    // for each drawing.
    connect(mnuCADLayouts, &QMenu::triggered, this, [this](QAction* a) { guarded([&] { mnuCadLayoutClick(a); }); });

    mnuVector = new QMenu(QStringLiteral("Vector PDF"), this);
    mnuVector->setObjectName(QStringLiteral("mnuVector"));
    // These are the same action objects as in the CAD menu, so a change of enabled or checked
    // state shows in both.
    mnuVector->addAction(actSnapEntityPoint);
    mnuVector->addAction(actSelectEntity);
    mnuVector->addSeparator();
    for (QAction* a : { actLayers, actViewLayerList, actSelectLayers })
        mnuVector->addAction(a);
    // Beside the window's other menus, before Help.
    QAction* help = mnuHelp ? mnuHelp->menuAction() : nullptr;
    // Without a Help menu the null position makes Qt append the menu at the end.
    apmMain->insertMenu(help, mnuCAD);
    apmMain->insertMenu(help, mnuVector);
    // Both menus start hidden. ShowCADControls and ShowVectorControls show the one that suits the
    // drawing.
    mnuCAD->menuAction()->setVisible(false);
    mnuVector->menuAction()->setVisible(false);

    // The CAD toolbar: the layout combo and the CAD actions.
    lblLayouts = atbCAD->findChild<TKroAdvLabel*>();
    // The toolbar may hold no label, so the pointer can stay null. ShowCADControls tests it for
    // the same reason.
    if (lblLayouts)
        lblLayouts->setText(QStringLiteral("Layout:"));
    for (QAction* a : { actCADBonW, actCADWonB, actViewLayerList, actSelectLayers, actHideEmpty, actSelectEntity,
             actSnapEntityPoint, actCADShowHatches })
        atbCAD->addAction(a);
    // activated comes only from a choice by the user. Setting the index in code does not emit it,
    // which is why mnuCadLayoutClick calls LayoutComboChange itself.
    connect(cmbLayouts, qOverload<int>(&QComboBox::activated), this,
        [this](int Index) { guarded([&] { LayoutComboChange(Index); }); });

    // The layer-selection menu.
    apmSelectLayer->clear();
    for (const TKroLayerMenuEntry& entry : LayerMenuEntries()) {
        if (entry.SeparatorBefore)
            apmSelectLayer->addSeparator();
        QAction* a = apmSelectLayer->addAction(QString::fromLatin1(entry.Caption));
        const TKroLayerCommand command = entry.Command;
        // The map lets SelectLayerPopup set each item's state by its command and LayerMenuAction
        // find an item.
        layerMenuActions_[command] = a;
        connect(a, &QAction::triggered, this, [this, command] { guarded([&] { LayerCommand(command); }); });
    }
    connect(apmSelectLayer, &QMenu::aboutToShow, this, [this] { SelectLayerPopup(); });

    // The panel lends and takes back the current drawing's layer strings.
    LayerPanel->INISection = QStringLiteral("Layers Dialog");
    LayerPanel->UseINI = true;
    // The callbacks ask the engine for its list at each call, so the panel works on the drawing
    // that is current then and not on the one that was current at set-up.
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
    // Snap matrix and repaint requests from the panel are passed on here for the raster and PDF
    // viewer only. With the CAD viewer selected these callbacks do nothing.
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
        // Clearing the mark in code does not emit triggered, so the steps of ViewLayerListClick
        // are repeated here with the list taken as closed.
        actViewLayerList->setChecked(false);
        actLayers->setEnabled(LayersDialogEnabled(actViewLayerList->isEnabled(), false, LayerPanel->ButtonCount()));
        UpdateLayerPanelVisibility();
    };
    LayerPanel->OnHelpClick = [this](QObject*) {
        // Read at the click, so the page follows whichever of LoadCADLayers and LoadPDFLayers ran
        // last.
        ShowHelpContext(layerPanelHelpContext_);
        unsetCursor();
    };
}

// Brings menus, toolbars and layer panel in line with the drawing just shown. LoadDwg and the
// cached path of LoadDrawingAt both end with it. Exactly one branch runs: CAD, vector PDF, or a
// raster picture without layers.
void TfrmAdvOSTakeoffMulti::afterDrawingShown()
{
    const bool cad = SelectedViewer() == DXFViewer;
    const bool vector = !cad && LEADViewer->ViewerType() == tv_Vector && LEADViewer->IsVector();
    ShowCADControls(cad);
    ShowVectorControls(vector);
    if (cad) {
        // The combo must be filled before SelectLayout, which chooses among its items by position
        // and count.
        FillLayouts();
        SelectLayout(engineOS().FullDrawingPage());
        ApplyCADDisplayFlags();
        SetHatchState(IsDwgFileName(engineOS().FullDrawingFileName()), engineOS().EnableHatches());
        LoadCADLayers();
    } else if (vector) {
        LoadPDFLayers(leadPage_);
    } else {
        // A raster page has no layers, so the list left by the previous drawing is removed.
        LayerPanel->Clear();
        UpdateLayerPanelVisibility();
    }
}

// Fills the panel from the CAD viewer and the current entry's visibility string. The string passes
// through the panel, is matched to the viewer's layer count and goes back to the entry, so later
// commands find flags that fit this drawing.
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
    // The mark is read back from the panel, so the action shows the choice the panel really holds.
    actHideEmpty->setChecked(LayerPanel->HideEmptyLayers());
    UpdateLayerPanelVisibility();
    DXFViewer->InvalidateControl();
}

void TfrmAdvOSTakeoffMulti::showLayersOfShownDrawing()
{
    // Whatever showed a drawing last, the panel may still list the other viewer's layers, or a
    // page without usable ones: it is filled for the drawing on screen. Only for the engine's own
    // drawing, whose entry holds the strings the panel reads and writes.
    const TKroAdvDrawListOS& e = engineOS();
    // The CAD viewer knows its own page. For the raster and PDF viewer the window keeps the page
    // in leadPage_, set when a picture is handed over or taken from the cache.
    if (SelectedViewer() == DXFViewer) {
        if (DXFViewer->DrawingLoaded() && DXFViewer->FullFileName() == e.FullDrawingFileName()
            && DXFViewer->PageNo() == e.FullDrawingPage())
            LoadCADLayers();
    } else if (SelectedViewer() == LEADViewer && LEADViewer->ViewerType() == tv_Vector && LEADViewer->IsVector()
        && LEADViewer->DrawingLoaded() && LEADViewer->FullFileName() == e.FullDrawingFileName()
        && leadPage_ == e.FullDrawingPage()) {
        LoadPDFLayers(leadPage_);
    }
}

// Fills the panel for a vector PDF page, parsing the page first if that has not been done. Does
// nothing when the viewer holds no vector picture.
void TfrmAdvOSTakeoffMulti::LoadPDFLayers(int Page)
{
    if (!LEADViewer->IsVector())
        return;
    // The page's layers and entities come from parsing it, which the open dialog leaves out.
    TKroVectorImage* image = LEADViewer->VectorImage();
    if (image && image->QuickPDF() && !image->PageParsed()) {
        // At the resolution the page was rendered at, so that entities lie on the pixels.
        const int dpi = image->BitmapXRes() > 0 ? image->BitmapXRes() : image->DPI();
        // Pages count from 1 here, so a Page of 0 or -1 is parsed as page 1.
        image->QuickPDF()->ParsePage(std::max(1, Page), image->PDFDocument(), dpi);
        // Parsing brings in the page's entities, so a snap matrix built before it no longer fits.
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

// Decides from the drawing on screen, the tablet action and the list action's mark. For CAD a
// drawing must be loaded; for vector both the viewer's type and its content must be vector.
void TfrmAdvOSTakeoffMulti::UpdateLayerPanelVisibility()
{
    const bool cad = SelectedViewer() == DXFViewer && DXFViewer->DrawingLoaded();
    const bool vector = SelectedViewer() == LEADViewer && LEADViewer->ViewerType() == tv_Vector && LEADViewer->IsVector();
    LayerPanel->setVisible(LayerPanelShown(TabletAction(), cad, vector, actViewLayerList->isChecked()));
}

// Qt has already flipped the mark, so this only lets the dialog command and the panel follow it.
void TfrmAdvOSTakeoffMulti::ViewLayerListClick()
{
    actLayers->setEnabled(
        LayersDialogEnabled(actViewLayerList->isEnabled(), actViewLayerList->isChecked(), LayerPanel->ButtonCount()));
    UpdateLayerPanelVisibility();
}

// Runs the panel's layers in a dialog and returns the dialog's result. Colour, theme and INI file
// are handed over at each call, as they can change between calls.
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
        // Optional hook that sees the dialog last, after the help settings, and so can override
        // them.
        if (ConfigureLayersDialog)
            ConfigureLayersDialog(Dialog);
    });
    // Done whatever the result, so the view shows the layers as the dialog left them.
    RepaintViewer();
    return result;
}

void TfrmAdvOSTakeoffMulti::HideEmptyClick()
{
    // The panel's own setting is inverted, not the action's mark, and the mark is then copied from
    // the panel. That keeps the two equal whatever Qt did to the mark on the click.
    LayerPanel->SetHideEmptyLayers(!LayerPanel->HideEmptyLayers());
    actHideEmpty->setChecked(LayerPanel->HideEmptyLayers());
}

// Switches layer selection on or off. Switching on saves the tablet action, selection type and
// snap state and puts the layer menu on the viewer; switching off puts them back. The saved values
// are valid only while selectingLayers_ is true.
void TfrmAdvOSTakeoffMulti::SetSelectLayers(bool On)
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || On == selectingLayers_) {
        // Nothing to switch, but a click may already have flipped the mark, so it is set back to
        // the real state. A second On therefore cannot overwrite the saved values.
        actSelectLayers->setChecked(selectingLayers_);
        return;
    }
    if (On) {
        // Saved before anything below is triggered, because those actions change the selection
        // state themselves.
        oldTabletAction_ = TabletAction();
        oldSelectEntity_ = v->SelectEntity;
        oldSelectEntityEnable_ = actSelectEntity->isChecked();
        oldSnapObject_ = actSnapEntityPoint->isChecked();
        if (DrawListN().ShowPoints())
            Machine().ToggleSelectObject();
        actZoomPanOff->trigger();
        KroRubberband().SetLineColor(clRed);
        // trigger flips the state, so it is used only when selection is off; otherwise it would
        // switch selection off.
        if (!v->SelectEntityEnable())
            actSelectEntity->trigger();
        // Set after the trigger above, which chooses a selection type of its own.
        v->SelectEntity = 3;
        v->SetViewPopupMenu(apmSelectLayer);
        selectingLayers_ = true;
        Machine().SetTabletAction(taSelectLayer);
        // Each selection session starts with an empty display list.
        layerList_.clear();
        OSMachine().ResetPointEntry();
    } else {
        OSMachine().RubberBandOff();
        KroRubberband().SetLineColor(clBlack);
        v->SetViewPopupMenu(popView);
        selectingLayers_ = false;
        Machine().SetTabletAction(oldTabletAction_);
        // Selection and snap can only be flipped by their actions. The saved states decide which
        // flips are needed to get back to where the user was.
        const TKroLayerSelectionEnd end = LayerSelectionEnd(oldSelectEntityEnable_, oldSnapObject_);
        if (end.ToggleSelection)
            actSelectEntity->trigger();
        if (end.ToggleSnap)
            actSnapEntityPoint->trigger();
        // Last: switching snap or selection on chooses a selection type of its own.
        v->SelectEntity = oldSelectEntity_;
        RepaintViewer();
    }
    // Set from the flag because the mode can also end through the menu's Cancel command, without a
    // click on this action.
    actSelectLayers->setChecked(selectingLayers_);
}

// Returns null for a command that has no menu item.
QAction* TfrmAdvOSTakeoffMulti::LayerMenuAction(TKroLayerCommand Command) const
{
    const auto it = layerMenuActions_.find(Command);
    return it == layerMenuActions_.end() ? nullptr : it->second;
}

// Collects the state of the viewer and the display list just before the menu opens, then sets each
// item from it.
void TfrmAdvOSTakeoffMulti::SelectLayerPopup()
{
    TKroLayerMenuInput in;
    in.CADSelected = SelectedViewer() == DXFViewer;
    in.CADHasEntity = in.CADSelected && DXFViewer->SelectedEntity() != nullptr;
    // -1 stands for no PDF entity and is also passed when the CAD viewer is selected.
    in.PDFEntityNumber = !in.CADSelected && LEADViewer->IsVector() ? LEADViewer->SelectedEntity().FEntityNumber : -1;
    in.DisplayListEmpty = layerList_.empty();
    for (const auto& [command, action] : layerMenuActions_) {
        const TKroMenuItemState s = LayerMenuItemState(command, in);
        action->setEnabled(s.Enabled);
        action->setVisible(s.Visible);
    }
}

// Returns the layer of the selected entity, or -1 when there is none. For CAD the layer comes from
// the closest point, which counts only while an entity is selected.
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
    // The selected layer is looked up here, so DoLayerCommand can also be called with a layer of
    // the caller's choice.
    DoLayerCommand(Command, selectedEntityLayer());
}

// Copies the viewer's actual frozen state, layer by layer, into the current entry's frozen string.
void TfrmAdvOSTakeoffMulti::storeFrozenFromViewer()
{
    // A negative count is raised to 0 first. Cast directly, -1 would become a huge size.
    std::vector<bool> frozen(static_cast<size_t>(std::max(0, DXFViewer->LayerCount())));
    for (int i = 0; i < DXFViewer->LayerCount(); ++i)
        frozen[static_cast<size_t>(i)] = DXFViewer->getIsFrozen(i);
    QString f = engineOS().DrawingListOS().LayersFrozen();
    StoreFrozenFlags(f, frozen);
    engineOS().DrawingListOS().SetLayersFrozen(f);
}

// Carries out a layer menu command. Commands for the mode and the display list return early; the
// others change layers through the panel and then store the changed string with the current entry.
// The wait cursor covers only that second part.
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
    // Stops the -1 from selectedEntityLayer, and for CAD also an index past the end: with 5 layers
    // only 0 to 4 pass.
    if (needsLayer && (Layer < 0 || (cad && Layer >= DXFViewer->LayerCount())))
        return;
    if (Command == C::AddToDisplayList) {
        // The list takes the layer as it comes, so choosing the same layer twice enters it twice.
        layerList_.push_back(Layer);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A local object, so that the early return in the PDF part below also gives back the cursor.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TKroDrawingListOS& list = engineOS().DrawingListOS();
    // The commands work on these copies. Nothing reaches the entry until the matching string is
    // stored further down.
    QString visible = list.LayersVisible();
    QString frozen = list.LayersFrozen();
    if (cad) {
        // The selected entity may lie on a layer that is about to disappear, so selection and band
        // are dropped first.
        OSMachine().RubberBandOff();
        DXFViewer->ResetSelectedEntity(false);
        {
            // The inner block ends the update before the strings are stored and the layout is
            // refreshed.
            CADUpdate update(DXFViewer);
            switch (Command) {
            case C::HideLayer: {
                // The previous value is put back instead of false, so an inhibit set by a caller
                // survives.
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
                // ShowClick, like FreezeClick below, is given no string, so the local copy still
                // holds the value read at the start.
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
            // The order matters: storeFrozenFromViewer reads the string back from the entry and
            // then fills in the flags the viewer really has.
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
    // Painting is held back while layers change one by one, and is released before the repaint at
    // the end.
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
    // The set of visible entities has changed, so snapping must be worked out anew.
    LEADViewer->SetSnapMatrixValid(false);
    LEADViewer->SetPDFPaintInhibit(false);
    layers.RepaintViewer();
    LEADViewer->InvalidateControl();
}

// Applies one action of the colour, line or background pair to the viewer and the engine. Both
// marks are set by hand: a click on the action already in force makes Qt uncheck it, and without
// this neither would be checked.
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
        // Painting stays off while the background switches, then returns to its earlier state, so
        // the change shows in the one repaint below.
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

// Works the other way round from CADDisplayClick: the engine's flags go to the viewer, and the
// marks are then read from the viewer so that they show what it uses.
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

// Sets action, viewer and engine together. HatchState turns the two flags into what is shown, the
// caption and the picture number.
void TfrmAdvOSTakeoffMulti::SetHatchState(bool Enabled, bool Checked)
{
    actCADShowHatches->setEnabled(Enabled);
    actCADShowHatches->setChecked(Checked);
    const TKroHatchState s = HatchState(Enabled, Checked);
    DXFViewer->SetEnableHatches(s.Shown);
    // The engine is told what the viewer reports after the call, not what was asked for.
    engineOS().SetEnableHatches(DXFViewer->EnableHatches());
    actCADShowHatches->setText(s.Caption);
    actCADShowHatches->setToolTip(s.Caption);
    actCADShowHatches->setStatusTip(s.Caption);
    actCADShowHatches->setProperty("zorvexImageIndex", s.ImageIndex);
}

// Brings the menu up to date as it opens, since the drawing may have changed since the last time.
// References and hatches are offered for DWG files only.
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
    // The dialog works on the viewer's own collection through a pointer, so the viewer's drawing
    // must stay loaded while the dialog is open.
    dlg.XRefCollection = &DXFViewer->ExternalReferences();
    // The hook, when set, runs in place of the modal dialog and supplies its result.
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

// Fills combo and submenu from the viewer in the same order, so a layout's number is its position
// in both. mnuCadLayoutClick and the marks in the submenu rely on that.
void TfrmAdvOSTakeoffMulti::FillLayouts()
{
    const QSignalBlocker block(cmbLayouts);
    cmbLayouts->clear();
    mnuCADLayouts->clear();
    // QMenu::clear removes the actions but not the group, which is a child of the menu. Without
    // this a group would be left behind for each drawing.
    for (QActionGroup* old : mnuCADLayouts->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* group = new QActionGroup(mnuCADLayouts);
    for (int i = 0; i < DXFViewer->LayoutCount(); ++i) {
        const cad::CadLayout* layout = DXFViewer->getLayouts(i);
        // A missing layout still gets an item, with an empty name, so that later positions do not
        // shift.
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

// Shows the chosen layout. The item's data is the viewer's layout number, while the engine
// remembers the position in the combo.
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
    // This does not emit activated, so the change is carried out by the call below.
    cmbLayouts->setCurrentIndex(index);
    LayoutComboChange(index);
}

// Chooses the layout for a drawing just loaded. LayoutIndexToSelect picks the position from the
// page, the stored index and the default; a negative result leaves everything as it is.
void TfrmAdvOSTakeoffMulti::SelectLayout(int Page)
{
    TKroAdvDrawListOS& e = engineOS();
    const bool hidden = cmbLayouts->isHidden();
    // Taken before the index changes, for the comparison at the end.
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
    // With the combo hidden and another index chosen, the rotation goes to 0 and back to the
    // stored angle, so the layout now shown is turned as well.
    if (hidden && index != before) {
        DXFViewer->SetRotation(0);
        DXFViewer->SetRotation(e.Rotation());
    }
}

} // namespace zorvex
