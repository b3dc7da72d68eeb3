// The takeoff window base's styles: the simple style controls, named styles and the style palette.
#include "takeoff_windows/frm_adv_dig_ctrl_vb.h"
#include "takeoff_windows/frm_adv_dig_ctrl_vb_internal.h"

#include "foundation/color_names.h"
#include "takeoff_model/adv_fill_style.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/frm_adv_style_set.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QStyle>

namespace zorvex {

namespace {

// Every node of a tree model, depth first.
void forEachNode(QStandardItem* item, const std::function<bool(QStandardItem*)>& f)
{
    // A model may have empty cells, for which child() returns null.
    if (!item)
        return;
    // Returning false skips this item's children but not its siblings, as nothing is passed back
    // up the recursion. A callback that wants to end the walk must keep returning false.
    if (!f(item))
        return;
    for (int r = 0; r < item->rowCount(); ++r)
        forEachNode(item->child(r), f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Simple style controls

void TfrmAdvDigCtrl_VB::LoadStyleControls()
{
    // The earlier state is put back at the end instead of plain false, so a caller that already
    // inhibits changes stays protected after this call.
    const bool inhibit = machine_->InhibitChanges();
    // Filling the controls could otherwise run their change handlers, and the SetDraw methods
    // would write half-loaded values back to the drawing list. They return at once while this is
    // on.
    machine_->SetInhibitChanges(true);
    const TColor color = drawList_->GetLineColor();
    ColorBox1->SetSelection(color, ColorToName(color));
    // The blockers last until the method returns, so these widgets send no change signals while
    // being filled.
    const QSignalBlocker b1(seWidth);
    seWidth->setValue(drawList_->GetLineWidth());
    const QSignalBlocker b2(cmbLineStyle);
    cmbLineStyle->setCurrentIndex(drawList_->GetLineStyle());
    const QSignalBlocker b3(cmbPointStyle);
    cmbPointStyle->setCurrentIndex(drawList_->GetPointStyle());
    FillStyleDisplay1->SetSelection(drawList_->GetFillStyle());
    FillStyleDisplay1->SetFillColor(color);
    RefreshUnitsAndRounding();
    // An early return added above would skip this and leave the style controls without effect.
    machine_->SetInhibitChanges(inhibit);
}

// Has no inhibit or busy check, unlike SetDrawColor, and updates the colour box itself.
void TfrmAdvDigCtrl_VB::SetLineColorAndShow(TColor AColor)
{
    drawList_->SetLineColor(AColor);
    ColorBox1->SetSelection(AColor, ColorToName(AColor));
}

// The SetDraw methods share one gate: a change is dropped while controls are being loaded or
// another change is running. Busy is held during the update so that a handler it sets off cannot
// re-enter.
void TfrmAdvDigCtrl_VB::SetDrawColor(TColor Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetLineColor(Value);
    FillStyleDisplay1->SetFillColor(Value);
    // Plain false is right here because the check at the top let the call through only when busy
    // was off.
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawLineStyle(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetLineStyle(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawPointStyle(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetPointStyle(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawFillStyle(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetFillStyle(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawLineWidth(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetLineWidth(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::chooseColor()
{
    if (machine_->Busy())
        return;
    // Held while the dialog is open, so the SetDraw methods ignore whatever arrives meanwhile.
    machine_->SetBusy(true);
    SelectColorDlg1->SelectedColor = drawList_->GetLineColor();
    SelectColorDlg1->SetFormStyler(afsTakeoff);
    const bool ok = SelectColorDlg1->Execute();
    // Must be cleared before SetDrawColor, which would otherwise drop the chosen colour.
    machine_->SetBusy(false);
    if (ok) {
        SetDrawColor(SelectColorDlg1->SelectedColor);
        LoadStyleControls();
    }
}

// The button path changes the fill box first and applies what it shows. The other path applies the
// dialog's pattern to the drawing list and then reloads the controls from there, and a Cancel
// changes nothing.
void TfrmAdvDigCtrl_VB::chooseFill(bool FromButton)
{
    if (FromButton && ShowHelpInHelpMode(TakeoffHelpContext))
        return;
    TdlgAdvFillStyle dialog(this);
    dialog.SetINIFile(INIFile());
    // The dialog asks the question the other way round: INI storage is on exactly when the
    // registry is off.
    dialog.SetUseINI(!UseRegistry());
    dialog.SetINISection(QStringLiteral("Fill Style Dialog"));
    dialog.SetHelpContext(5830);
    dialog.SetHelpFile(helpFile_);
    dialog.SetTheme(Theme());
    dialog.SetLineColor(FillStyleDisplay1->FillColor());
    dialog.SetFillPattern(FillStyleDisplay1->SelectedFill());
    const bool ok = dialog.exec() == mrOk;
    if (FromButton) {
        if (ok)
            FillStyleDisplay1->SetSelection(dialog.FillPattern());
        // Applied whatever the answer: Cancel gives back the pattern the box already had.
        SetDrawFillStyle(FillStyleDisplay1->SelectedFill());
    } else if (ok) {
        SetDrawFillStyle(dialog.FillPattern());
        LoadStyleControls();
    }
}

void TfrmAdvDigCtrl_VB::ApplyStyleControls()
{
    // Named styles take precedence: the simple controls are not read while styles are in use.
    if (UseStyles()) {
        ApplySelectedStyle();
        return;
    }
    SetDrawPointStyle(cmbPointStyle->currentIndex());
    SetDrawLineStyle(cmbLineStyle->currentIndex());
    SetDrawFillStyle(FillStyleDisplay1->SelectedFill());
    roundingComboChanged();
    SetDrawColor(ColorBox1->SelectedColor());
}

// ---------------------------------------------------------------------------------------------
// Named styles

void TfrmAdvDigCtrl_VB::SetUseStyles(bool Value)
{
    drawList_->UseStyles = Value;
    atbStyle_Simple->setVisible(!Value);
    atbStyle->setVisible(Value);
    // Styles kept private can be edited whatever AllowWriting says; shared ones need it as well.
    // Shared with writing off therefore disables the action, even with styles in use.
    actChangeStyles->setEnabled(Value && (!ShareStyles() || AllowWriting()));
}

void TfrmAdvDigCtrl_VB::SetShareStyles(bool Value)
{
    KroStyleSet1->ShareStyles = Value;
    // Passes the present value back in, just to work out again whether actChangeStyles is enabled.
    SetUseStyles(UseStyles());
}

void TfrmAdvDigCtrl_VB::SetAllowWriting(bool Value)
{
    KroStyleSet1->AllowWriting = Value;
    SetUseStyles(UseStyles());
}

void TfrmAdvDigCtrl_VB::SetInternalStyleFile(const QString& Value)
{
    internalStyleFile_ = Value;
    // The sets are read again only for a different file, but the menu, tree and palette are
    // rebuilt in either case. Loading has to come first, since they are built from the loaded
    // sets.
    if (Value != KroStyleSet1->StyleFile) {
        KroStyleSet1->StyleFile = Value;
        KroStyleSet1->LoadStyleSets();
    }
    ReloadStyles();
}

void TfrmAdvDigCtrl_VB::ReloadStyles()
{
    KroStyleSet1->CreateMenu(mnuStyle);
    KroStyleSet1->CreateListTree(cmbStyle);
    KroStyleSet1->CreatePalette(StylePalette);
}

// The name comes from the style set, not from the selected node, so ApplySelectedStyle has to run
// first to move the style index. An empty name clears the panel.
void TfrmAdvDigCtrl_VB::ShowStyleName()
{
    QString name;
    if (UseStyles() && cmbStyle->SelectedItem().isValid())
        name = KroStyleSet1->StyleName.trimmed();
    sbInfo->SetText(1, name);
}

void TfrmAdvDigCtrl_VB::ApplySelectedStyle()
{
    const QModelIndex node = cmbStyle->SelectedItem();
    const TStyleNodeFields fields
        = node.isValid() ? node.data(Qt::UserRole).value<TStyleNodeFields>() : TStyleNodeFields();
    // A group node is a heading, not a style: selecting one hides the example and leaves the style
    // set's index as it was.
    const bool style = node.isValid() && !fields.IsGroup;
    KroStyleExample1->setVisible(style);
    if (!style)
        return;
    KroStyleSet1->SetStyleIndex(fields.StyleIndex);
    TKroStyleSample sample;
    sample.FillStyle = fields.FillStyle;
    sample.LineColor = fields.LineColor;
    sample.LineStyle = fields.LineStyle;
    sample.LineWidth = fields.LineWidth;
    sample.PointStyle = fields.PointStyle;
    sample.PointText = fields.PointText;
    KroStyleExample1->SetSample(sample);
    KroStyleExample1->update();
}

// Selects the style in the combo and the palette but does not apply it; the caller follows with
// ApplySelectedStyle. Returns false, with the selection untouched, when no style has that index.
bool TfrmAdvDigCtrl_VB::SelectStyleById(int Value)
{
    QStandardItem* found = nullptr;
    forEachNode(cmbStyle->Tree()->invisibleRootItem(), [&](QStandardItem* item) {
        const QVariant v = item->data(Qt::UserRole);
        if (v.isValid() && !found) {
            const TStyleNodeFields f = v.value<TStyleNodeFields>();
            // Groups carry a StyleIndex field too, so they are ruled out before the numbers are
            // compared.
            if (!f.IsGroup && f.StyleIndex == Value) {
                found = item;
                return false;
            }
        }
        // Once a match is found, the remaining siblings are still visited but their children are
        // skipped.
        return !found;
    });
    if (!found)
        return false;
    if (cmbStyle->SelectedItem() != found->index())
        cmbStyle->SelectItem(found->index());
    StylePalette->SetSelectedStyle(Value);
    return true;
}

void TfrmAdvDigCtrl_VB::styleComboClosed()
{
    if (ShowHelpInHelpMode(TakeoffHelpContext))
        return;
    // Comes before ShowStyleName, which reads the name of the style chosen here.
    ApplySelectedStyle();
    KroStyleExample1->update();
    ShowStyleName();
    StyleLegendDlg->StyleLegendRefresh(currentCellList());
}

void TfrmAdvDigCtrl_VB::editStyles()
{
    const QModelIndex node = cmbStyle->SelectedItem();
    // Taken as a number before the dialog runs, because ReloadStyles rebuilds the tree and the old
    // node may not survive.
    const int remembered = node.isValid() ? node.data(Qt::UserRole).value<TStyleNodeFields>().StyleIndex : 0;
    KroStyleSet1->HelpFile = helpFile_;
    KroStyleSet1->SetFormStyler(afsTakeoff);
    if (KroStyleSet1->Execute()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ReloadStyles();
        // Tries the style chosen in the dialog, then the one selected before, then index 0. If
        // style 7 was picked and 3 was selected before, a missing 7 falls back to 3.
        if (!SelectStyleById(KroStyleSet1->StyleIndex()) && !SelectStyleById(remembered))
            SelectStyleById(0);
        QApplication::restoreOverrideCursor();
    }
    // Runs after Cancel too, and is what applies the selection made by SelectStyleById.
    ApplySelectedStyle();
}

// Null when there is no drawing list, and the legend calls pass that on unchanged.
TKroCustomCellList* TfrmAdvDigCtrl_VB::currentCellList() const
{
    TKroCustomDrawingList* list = drawList_->DrawingList();
    return list ? list->celllist() : nullptr;
}

void TfrmAdvDigCtrl_VB::SetShowStyleLegend(bool Value)
{
    settings_.ShowStyleLegend = Value;
    if (Value)
        StyleLegendDlg->StyleLegendOpen(currentCellList(), pnlMain);
    else
        StyleLegendDlg->StyleLegendClose();
}

// ---------------------------------------------------------------------------------------------
// Style palette

void TfrmAdvDigCtrl_VB::SetShowStylePalette(bool Value)
{
    settings_.ShowStylePalette = Value;
    UpdateStylePaletteVisibility();
}

void TfrmAdvDigCtrl_VB::UpdateStylePaletteVisibility()
{
    const TTabletAction kind = drawList_->TabletAction();
    // The range test relies on the enum order: a new action between taCount and taArea would get
    // the palette as well.
    const bool dock = settings_.ShowStylePalette && UseStyles() && kind >= taCount && kind <= taArea;
    pnlStylePaletteDock->setVisible(dock);
    // With auto-hide on, the dock stays visible while the palette itself starts hidden.
    if (!dock || settings_.AutoHideStylePalette)
        HidePalette();
    else
        ShowPalette();
}

bool TfrmAdvDigCtrl_VB::PaletteShown() const
{
    // isHidden() looks at the panel's own state, so the answer holds even while the window around
    // it is not visible.
    return !pnlStylePalette->isHidden();
}

void TfrmAdvDigCtrl_VB::placePalette()
{
    // Room for the palette plus a scroll bar, but at least 120 scaled units: at a scale of 1, 17 +
    // 90 = 107 is raised to 120.
    const int width = qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + KroStyleSet1->StylePaletteWidth;
    // Uses the dock's own coordinates, so the panel covers the dock only if both have the same
    // parent.
    pnlStylePalette->setGeometry(pnlStylePaletteDock->x(), pnlStylePaletteDock->y(),
        std::max(width, ScaleToScreen(120)), pnlStylePaletteDock->height());
}

void TfrmAdvDigCtrl_VB::ShowPalette()
{
    // A pending auto-hide tick would otherwise start narrowing the palette just shown.
    // placePalette then undoes any width lost to earlier ticks.
    timAutoHide->stop();
    pnlStylePaletteDock->show();
    placePalette();
    pnlStylePalette->show();
    pnlStylePalette->raise();
}

void TfrmAdvDigCtrl_VB::HidePalette()
{
    dockTag_ = 1;
    timAutoHide->stop();
    pnlStylePalette->hide();
}

void TfrmAdvDigCtrl_VB::StartPaletteAutoHide()
{
    if (!PaletteShown())
        return;
    // A sixteenth of the distance to the button's width: 180 wide with a 20 wide button gives
    // steps of 10.
    paletteStep_ = (StylePalette->width() - btnHidePalette->width()) / 16;
    // Two seconds of rest come before the first step; autoHideTick then goes on at 30 ms
    // intervals.
    timAutoHide->start(2000);
}

void TfrmAdvDigCtrl_VB::autoHideTick()
{
    timAutoHide->stop();
    // At least one pixel per tick, since the division gives 0 for distances under 16 and the
    // palette would never close.
    const int width = pnlStylePalette->width() - std::max(1, paletteStep_);
    // With panel 180, button 20 and step 10, fifteen ticks shrink it to 30; the sixteenth would
    // make it 20, below 21, so it is hidden instead.
    if (width < btnHidePalette->width() + 1) {
        HidePalette();
        return;
    }
    pnlStylePalette->resize(width, pnlStylePalette->height());
    timAutoHide->start(30);
}

} // namespace zorvex
