/*
 * Shows a selected colour beside an alternate that the user picks from a list of radio buttons.
 * SetCandidates rebuilds the buttons and chooses the first; clicks and SetItemIndex both end in
 * choose, which copies the candidate's colour and name and updates the swatch and label. Button
 * ids are indices into candidates_, and both choose and the layout rely on that.
 */
#include "foundation/frm_close_colors.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace zorvex {

Tfrm_CloseColors::Tfrm_CloseColors(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("frm_CloseColors"));
    setWindowTitle(QStringLiteral("Select Alternate Color"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetBorderStyle(bsSizeable);
    SetButtonPanelAlign(alBottom, 48);
    lblSelected = new TKroAdvLabel(QStringLiteral("Selected Color:"), pnlDlgMain);
    shpSelected = new TKroColorSwatch(pnlDlgMain);
    lblSelectedName = new TKroAdvLabel(pnlDlgMain);
    lblAlternate = new TKroAdvLabel(QStringLiteral("Alternate Color:"), pnlDlgMain);
    shpAlternate = new TKroColorSwatch(pnlDlgMain);
    lblAlternateName = new TKroAdvLabel(pnlDlgMain);
    rgAlternate = new TKroAdvGroupBox(pnlDlgMain);
    rgAlternate->SetCaption(QStringLiteral("Alternate Colors"));
    group_ = new QButtonGroup(this);
    // idClicked is raised by user clicks, not by setChecked, which is why SetItemIndex calls
    // choose itself.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { choose(id); });
    resize(ScaleToScreen(261), ScaleToScreen(255));
    setMinimumSize(ScaleToScreen(261), ScaleToScreen(255));
    setMaximumSize(ScaleToScreen(400), ScaleToScreen(300));
    PosSaver->DefaultWidth = 261;
    PosSaver->DefaultHeight = 255;
    LayoutPanels();
}

void Tfrm_CloseColors::SetSelectedColor(TColor value)
{
    selectedColor_ = value;
    shpSelected->SetColor(value);
}

void Tfrm_CloseColors::SetSelectedColorName(const QString& value)
{
    selectedColorName_ = value;
    lblSelectedName->setText(value);
}

void Tfrm_CloseColors::SetCandidates(const std::vector<TCloseColor>& value)
{
    // buttons() returns a list of its own, so buttons can be removed and deleted inside the loop.
    for (QAbstractButton* button : group_->buttons()) {
        group_->removeButton(button);
        delete button;
    }
    candidates_ = value;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        auto* button = new QRadioButton(candidates_[i].ColorName, rgAlternate);
        group_->addButton(button, int(i));
        // A child added to a parent already on screen stays hidden until it is shown.
        button->show();
    }
    // With no candidates the alternate colour and name stay as they were.
    if (!candidates_.empty())
        SetItemIndex(0);
    LayoutPanels();
}

// -1 when no button is checked, as with an empty list.
int Tfrm_CloseColors::ItemIndex() const
{
    return group_->checkedId();
}

void Tfrm_CloseColors::SetItemIndex(int value)
{
    // An index without a button is ignored and the current choice stays.
    if (QAbstractButton* button = group_->button(value)) {
        button->setChecked(true);
        choose(value);
    }
}

void Tfrm_CloseColors::choose(int index)
{
    if (index < 0 || index >= int(candidates_.size()))
        return;
    alternateColor_ = candidates_[std::size_t(index)].Color;
    alternateColorName_ = candidates_[std::size_t(index)].ColorName;
    shpAlternate->SetColor(alternateColor_);
    lblAlternateName->setText(alternateColorName_);
}

void Tfrm_CloseColors::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // A layout run before the controls exist stops here. rgAlternate is the last of them to be
    // made, so once it is set the labels and swatches can be used.
    if (!rgAlternate)
        return;
    const int m = ScaleToScreen(8);
    const int line = ScaleToScreen(24);
    // The wider caption sets the width for both rows, so the two swatches stand under each other.
    const int labelWidth = qMax(lblSelected->sizeHint().width(), lblAlternate->sizeHint().width()) + m / 2;
    const int swatch = ScaleToScreen(20);
    const QRect main = pnlDlgMain->contentsRect();
    lblSelected->setGeometry(m, m, labelWidth, line);
    shpSelected->setGeometry(m + labelWidth, m + (line - swatch) / 2, swatch, swatch);
    // The three margins are the left edge, the gap after the swatch and the right edge.
    lblSelectedName->setGeometry(m + labelWidth + swatch + m, m, main.width() - labelWidth - swatch - 3 * m, line);
    lblAlternate->setGeometry(m, m + line, labelWidth, line);
    shpAlternate->setGeometry(m + labelWidth, m + line + (line - swatch) / 2, swatch, swatch);
    lblAlternateName->setGeometry(
        m + labelWidth + swatch + m, m + line, main.width() - labelWidth - swatch - 3 * m, line);
    const int top = m + 2 * line + m;
    rgAlternate->setGeometry(m, top, main.width() - 2 * m, main.height() - top - m);
    const QRect inner = rgAlternate->contentsRect();
    const int columnWidth = inner.width() / 2;
    const QList<QAbstractButton*> buttons = group_->buttons();
    for (QAbstractButton* button : buttons) {
        const int i = group_->id(button);
        // Ids fill the columns row by row: id 3 lands in the right column (3 % 2 = 1) of the
        // second row (3 / 2 = 1).
        button->setGeometry(
            inner.left() + (i % 2) * columnWidth + m / 2, inner.top() + (i / 2) * line, columnWidth - m, line);
    }
}

} // namespace zorvex
