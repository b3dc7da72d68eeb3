/*
 * Shows a window of the styles used by a list of cells, one row per distinct style number. A
 * refresh walks the cells, moves the style set to each new style, builds a row from that selection
 * and records the number in Shown, so Shown and the layout rows grow and empty together. The
 * second class creates the window on first open, passes it the settings, and holds it through a
 * guarded pointer that is tested before use. The style set must be assigned before a refresh, or
 * nothing is added.
 */
#include "takeoff_model/adv_style_legend_dlg.h"

#include "foundation/adv_label.h"
#include "foundation/base_const.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/style_example.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zorvex {

TdlgAdvStyleLegend::TdlgAdvStyleLegend(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvStyleLegend"));
    setWindowTitle(QStringLiteral("Style Legend"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    SetBorderStyle(bsSizeable);
    SetButtonPanelAlign(alBottom, 48);
    SetINISection(QStringLiteral("Style Legend"));
    PosSaver->DefaultWidth = 300;
    PosSaver->DefaultHeight = 160;
    btnOK->hide();
    btnCancel->hide();
    btnClose = new TKroAdvGlowButton(QStringLiteral("Close"), pnlButtons);
    btnClose->resize(btnCancel->size());
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (OnCloseDialog)
            OnCloseDialog(this);
        else
            close();
    });
    sbStyles = new QScrollArea(pnlDlgMain);
    sbStyles->setWidgetResizable(true);
    entries_ = new QWidget;
    layout_ = new QVBoxLayout(entries_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(5);
    // The stretch stays the last layout item. It keeps the rows at the top, and both the row count
    // and the insert position are taken as count() - 1 because of it.
    layout_->addStretch(1);
    sbStyles->setWidget(entries_);
    setMinimumSize(ScaleToScreen(300), ScaleToScreen(160));
    resize(ScaleToScreen(300), ScaleToScreen(160));
    LayoutPanels();
}

void TdlgAdvStyleLegend::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // The scroll area is created late in the constructor, so a layout that runs earlier finds a
    // null pointer here.
    if (sbStyles)
        sbStyles->setGeometry(pnlDlgMain->contentsRect());
}

void TdlgAdvStyleLegend::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    if (btnClose)
        btnClose->move((pnlButtons->width() - btnClose->width()) / 2, (pnlButtons->height() - btnClose->height()) / 2);
}

void TdlgAdvStyleLegend::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBasePanelNP::afsDialogChange(Sender);
    const TColor border = StyleBorderColor(std::uint8_t(Sender->Style()));
    // TColor keeps red in the low byte while a style sheet wants RRGGBB, so red and blue are
    // swapped. Red 12, green 34, blue 56 (hex) is stored as 563412 and comes out as 123456.
    // Without the padding a colour with no red would give fewer than six digits.
    sbStyles->setStyleSheet(QStringLiteral("QScrollArea { border: 1px solid #%1; }")
                                .arg(QString::number(RGB(GetBValue(border), GetGValue(border), GetRValue(border)), 16)
                                         .rightJustified(6, u'0')));
}

void TdlgAdvStyleLegend::addEntry()
{
    auto* entry = new QFrame(entries_);
    entry->setFrameShape(QFrame::NoFrame);
    entry->setFixedHeight(ScaleToScreen(74));
    entry->setProperty("tag", Styleset->StyleIndex());
    auto* row = new QHBoxLayout(entry);
    const int border = ScaleToScreen(4);
    row->setContentsMargins(border, border, border, border);
    row->setSpacing(border);
    auto* sample = new TKroStyleExample(entry);
    sample->setFixedWidth(ScaleToScreen(112));
    TKroStyleSample s;
    s.LineColor = Styleset->LineColor();
    s.LineStyle = Styleset->LineStyle();
    s.LineWidth = Styleset->LineWidth();
    s.PointStyle = Styleset->PointStyle();
    s.FillStyle = Styleset->FillStyle();
    s.PointText = Styleset->PointText();
    sample->SetSample(s);
    auto* name = new QLabel(Styleset->StyleName.trimmed(), entry);
    name->setObjectName(QStringLiteral("lblName"));
    name->setWordWrap(true);
    row->addWidget(sample);
    row->addWidget(name, 1);
    // Inserts ahead of the stretch: with three rows count() is 4, so the new one goes to index 3.
    layout_->insertWidget(layout_->count() - 1, entry);
}

void TdlgAdvStyleLegend::RefreshStyles(TKroCustomCellList* CellList)
{
    if (!CellList || !Styleset)
        return;
    // Both positions are read when this object is initialised, before the loop moves them. The
    // style set is held weakly, but the cell list by plain pointer, so the list must outlive the
    // call.
    struct Restore {
        TKroCustomCellList* cells;
        QPointer<TKroCustomStyleSet> styles;
        int cell;
        int style;
        ~Restore()
        {
            if (styles)
                styles->SetStyleIndex(style);
            if (cell < cells->Count())
                cells->SetCellIndex(cell);
        }
    } restore { CellList, Styleset, CellList->CellIndex(), Styleset->StyleIndex() };
    for (int i = 0; i < CellList->Count(); ++i) {
        CellList->SetCellIndex(i);
        const int style = CellList->Style();
        // Cells with styles 3, 5, 3 give the rows 3 and 5; a later refresh with 5 and 7 adds only
        // 7.
        if (std::find(Shown.begin(), Shown.end(), style) != Shown.end())
            continue;
        // addEntry takes no argument and reads the style set's current selection, so the index has
        // to be set first.
        Styleset->SetStyleIndex(style);
        addEntry();
        // Recorded after the row exists, so a style whose row could not be built is tried again at
        // the next refresh.
        Shown.push_back(style);
    }
    sbStyles->update();
}

void TdlgAdvStyleLegend::Clear()
{
    while (layout_->count() > 1) {
        QLayoutItem* item = layout_->takeAt(0);
        // A layout item does not own its widget, so both are deleted. The label and the sample go
        // with the row, their parent.
        delete item->widget();
        delete item;
    }
    Shown.clear();
}

int TdlgAdvStyleLegend::EntryCount() const
{
    return layout_->count() - 1;
}

QString TdlgAdvStyleLegend::EntryName(int Entry) const
{
    QWidget* entry = layout_->itemAt(Entry)->widget();
    const auto* name = entry ? entry->findChild<QLabel*>(QStringLiteral("lblName")) : nullptr;
    return name ? name->text() : QString();
}

// ---------------------------------------------------------------------------------------------

TAdvStyleLegendDlg::TAdvStyleLegendDlg(QWidget* owner)
    : TKroAdvBasePanelDlgNP(owner)
{
    SetINISection(QStringLiteral("Style Legend"));
}

TAdvStyleLegendDlg::~TAdvStyleLegendDlg()
{
    // The window's parent may have destroyed it already; the pointer is then null and the delete
    // does nothing.
    delete legend_.data();
}

void TAdvStyleLegendDlg::StyleLegendOpen(TKroCustomCellList* CellList, QWidget* AOwner)
{
    // An existing window is reused, so AOwner and the settings below count only when it is
    // created.
    if (!legend_) {
        legend_ = new TdlgAdvStyleLegend(AOwner ? AOwner : Owner());
        legend_->setAttribute(Qt::WA_DeleteOnClose, false);
        legend_->SetHelpContext(HelpContext);
        legend_->SetHelpFile(HelpFile);
        legend_->SetINIFile(GetINIFile());
        legend_->SetINISection(GetINISection());
        legend_->SetUseINI(GetUseINI());
        legend_->SetAppColor(AppColor);
        if (Font())
            legend_->setFont(*Font());
        if (FormStyler())
            legend_->SetTheme(FormStyler()->Style());
        // Runs inside the button's click, so it closes through StyleLegendClose, which defers the
        // deletion. OnDialogClose then already finds LegendVisible() false.
        legend_->OnCloseDialog = [this](TSender) {
            StyleLegendClose();
            if (OnDialogClose)
                OnDialogClose(this);
        };
    }
    legend_->Styleset = styleset_.data();
    legend_->RefreshStyles(CellList);
    legend_->show();
}

void TAdvStyleLegendDlg::StyleLegendRefresh(TKroCustomCellList* CellList)
{
    if (legend_)
        legend_->RefreshStyles(CellList);
}

void TAdvStyleLegendDlg::StyleLegendClear()
{
    if (legend_)
        legend_->Clear();
}

void TAdvStyleLegendDlg::StyleLegendHide()
{
    if (!legend_)
        return;
    legend_->close();
    // Deletes at once, so this must not be called from one of the window's own signals. The
    // guarded pointer becomes null by itself.
    delete legend_.data();
}

void TAdvStyleLegendDlg::StyleLegendClose()
{
    if (!legend_)
        return;
    TdlgAdvStyleLegend* legend = legend_;
    // Forgotten before close(), so code reached while closing sees no legend.
    legend_ = nullptr;
    legend->close();
    legend->deleteLater();
}

void TAdvStyleLegendDlg::StyleLegendRestore()
{
    if (legend_)
        legend_->setWindowState(legend_->windowState() & ~Qt::WindowMinimized);
}

} // namespace zorvex
