// The drawing manager's list: selecting, hiding and loading drawings, their scale, rotation and properties.
#include "drawing_manager/dwg_mgr_os.h"

#include "drawing_manager/dwg_mgr_list_rules.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/image_list_box.h"
#include "foundation/rounding_combo.h"
#include "takeoff_model/drawing_list.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace zorvex {

// The current row comes first and the other selected rows follow in ascending order, so a caller
// can take the first entry as the leading one. With row 3 current and rows 1, 3 and 5 selected the
// result is 3, 1, 5. The current row is included even if it is not selected, and the result is
// empty when there is neither.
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

// A row outside the list falls back to the first row, or to -1 when the list is empty, so callers
// may pass a row number taken before a refill. ClearAndSelect also drops any multiple selection.
void TdlgAdvDwgMgr_OS::SelectRow(int Row)
{
    if (Row < 0 || Row >= lbDrawings->count())
        Row = lbDrawings->count() > 0 ? 0 : -1;
    lbDrawings->setCurrentRow(Row, QItemSelectionModel::ClearAndSelect);
}

void TdlgAdvDwgMgr_OS::FillDrawingList()
{
    // -2 is neither a row nor the -1 that stands for no selection, so rows handled before the
    // refill cannot be mistaken for rows of the new list.
    handledRow_ = -2;
    handledRows_.clear();
    // The old value is put back at the end instead of false, because callers such as ScaleDrawing
    // raise the flag first and still have a row to select afterwards.
    const bool was = ignoreLBChange_;
    ignoreLBChange_ = true;
    // The rules need the check state before Fill, which builds the rows copied below and returns
    // the row to select.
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
    // A negative row means the drawing is not listed, for which the row chosen by FillDrawingList
    // stays selected.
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
    // Any answer but Yes leaves before the rules or the list are touched.
    if (ShowMessage(caption, text, mtConfirmation, mbYesNo, 0, mbYes) != mrYes)
        return;
    ignoreSaveTest_ = true;
    ignoreLBChange_ = true;
    rules_->HideOrShowAll(Hide);
    // The number is read back after the rules have run, so the refill starts from the drawing
    // list's own current drawing.
    drawingIndex_ = drawingList_->DrawingNo();
    FillDrawingList();
    ignoreLBChange_ = false;
    ShowSelectedDrawing(false);
}

void TdlgAdvDwgMgr_OS::ToggleShowHidden()
{
    // The action has already toggled: the rules still hold the old state.
    const int row = rules_->ToggleShowHidden(CurrentRow());
    // This has to precede the refill, which picks its row from drawingIndex_.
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
    // Both settings must be on for a new drawing to start with dual scale.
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
    // -1 means no drawing has been shown yet. Otherwise its edits are stored and the save check is
    // run before the open handler can change the list.
    if (lastDrawing_ != -1) {
        StoreShownDrawing();
        CheckSaveChangedDrawing(lastDrawing_);
    }
    const int n = drawingList_->DrawingCount();
    if (OnOpenDrawing)
        OnOpenDrawing(this);
    // The count tells whether anything was opened. If it goes from 5 to 8, n is 5, which becomes
    // the current drawing and the start for the defaults; if it stays at 5, nothing more happens.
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
    // The rows are taken before the handler and the refill, since refilling leaves just one row
    // selected. The scale set for the current row is then copied to these rows.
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
    // Purging comes before the refill so that the rows are built from the purged list.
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
    // The message dialog is shared, so the width is reset after the call or later messages would
    // be wide too.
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
    // The view actions need exactly one selected row, while rotate, scale and hide below follow
    // Enabled alone.
    const bool single = Enabled && SelectedRows().size() == 1;
    for (QAction* a : { actDrawingInfo, actFitInWindow, actPan, actZoomInOut, actZoomSel, actScrollBars })
        a->setEnabled(single);
    const int d = drawingList_->DrawingNo();
    const QString folder = QFileInfo(drawingList_->getDrawingAndPath(d)).path();
    edPath->setToolTip(folder);
    // The middle of a long path is cut out to fit: a field 200 pixels wide leaves 196 for text.
    // The lower bound of 0 covers fields narrower than 4 pixels, and the tooltip keeps the full
    // folder.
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
    // The index must be an id in the button group, because button() returns null for an unknown
    // one.
    bgUnits_Dwg->button(units_DwgIndex_)->setChecked(true);
    {
        // Signals stay blocked until the closing brace, so neither loading the entries nor picking
        // one counts as a user's change. The entries depend on the units and are loaded before the
        // rounding is picked.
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

} // namespace zorvex
