/*
 * Lets the user pick the left, top and shared right and bottom page margins from three fixed sizes
 * each. The constructor builds a three by three grid of radio buttons, which margin and setMargin
 * translate to and from values. Each time the dialog is shown, WithholdSizes limits the choices by
 * the printer offsets, so the resolution and offset fields must be set before showing. Without a
 * resolution the dialog cancels itself.
 */
#include "drawing_manager/dlg_adv_margins.h"

#include "drawing_manager/print_preview_layout.h"

#include <QButtonGroup>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace zorvex {

TdlgAdvMargins::TdlgAdvMargins(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvMargins"));
    setWindowTitle(QStringLiteral("Page Margins"));
    SetINISection(QStringLiteral("Print Margin Dialog"));
    setMinimumSize(ScaleToScreen(402), ScaleToScreen(225));
    PosSaver->DefaultWidth = 402;
    PosSaver->DefaultHeight = 225;
    SetButtonPanelAlign(alBottom, 48);

    const QStringList captions { QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right and Bottom") };
    const QStringList sizes { QStringLiteral("1/4\" (6.3mm)"), QStringLiteral("1/2\" (12.7mm)"), QStringLiteral("1\" (25mm)") };
    const QStringList names { QStringLiteral("rbLeft_"), QStringLiteral("rbTop_"), QStringLiteral("rbOther_") };
    // Counts of quarter inches, matching the sizes above: the half-inch button on the left becomes
    // rbLeft_2.
    const int suffix[] = { 1, 2, 4 };
    for (int g = 0; g < 3; ++g) {
        auto* box = new TKroAdvGroupBox(pnlDlgMain);
        box->SetCaption(captions[g]);
        box->setObjectName(QStringLiteral("gb") + QString(captions[g]).remove(u' '));
        // The group clears the old choice when another button is checked; setMargin and
        // WithholdSizes rely on this and never uncheck a button themselves.
        auto* exclusive = new QButtonGroup(box);
        for (int i = 0; i < 3; ++i) {
            auto* button = new TKroAdvOfficeRadioButton(sizes[i], box);
            button->setObjectName(names[g] + QString::number(suffix[i]));
            exclusive->addButton(button, i);
            Buttons[g][i] = button;
        }
        Buttons[g][1]->setChecked(true);
        Groups[g] = box;
    }
    // Second names for the same buttons, so the gr constants must follow the order in which the
    // loop built the groups.
    rbLeft_1 = Buttons[grLeft][0];
    rbLeft_2 = Buttons[grLeft][1];
    rbLeft_4 = Buttons[grLeft][2];
    rbTop_1 = Buttons[grTop][0];
    rbTop_2 = Buttons[grTop][1];
    rbTop_4 = Buttons[grTop][2];
    rbOther_1 = Buttons[grOther][0];
    rbOther_2 = Buttons[grOther][1];
    rbOther_4 = Buttons[grOther][2];
    resize(ScaleToScreen(402), ScaleToScreen(225));
    LayoutPanels();
}

int TdlgAdvMargins::CheckedSize(int Group) const
{
    for (int i = 0; i < 3; ++i)
        if (Buttons[Group][i]->isChecked())
            return i;
    return -1;
}

double TdlgAdvMargins::margin(int Group) const
{
    const int checked = CheckedSize(Group);
    // With nothing checked, index 1 is used, the same half inch the constructor preselects.
    return MarginOfSize(checked < 0 ? 1 : checked);
}

void TdlgAdvMargins::setMargin(int Group, double Value)
{
    // The index is used unchecked, so MarginSizeIndex must return 0 to 2.
    Buttons[Group][MarginSizeIndex(Value)]->setChecked(true);
}

bool TdlgAdvMargins::WithholdSizes()
{
    // Zero if either resolution is zero, which would make the divisions below meaningless. The
    // 64-bit product cannot overflow.
    if (qint64(PPIX) * PPIY == 0)
        return false;
    // The right edge is horizontal: its offset is in PPIX dots, the bottom's in PPIY dots.
    const double offsets[] = { double(Offset_L) / PPIX, double(OffSet_T) / PPIY,
        std::max(double(Offset_R) / PPIX, double(OffSet_B) / PPIY) };
    // Offsets are now in inches. With 75 dots at 300 on the right and 100 at 200 on the bottom,
    // the shared group gets 0.5, the larger of 0.25 and 0.5, as one choice serves both edges.
    for (int g = 0; g < 3; ++g) {
        const TKroMarginChoice c = WithholdMarginSizes(offsets[g], CheckedSize(g));
        // Sets every button both ways, so a size withheld at one showing can come back at the
        // next.
        for (int i = 0; i < 3; ++i)
            Buttons[g][i]->setEnabled(c.Enabled[i]);
        if (c.Checked >= 0 && c.Checked != CheckedSize(g))
            Buttons[g][c.Checked]->setChecked(true);
    }
    return true;
}

void TdlgAdvMargins::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    // The zero timer closes the dialog only after this event has returned to the event loop, and
    // having the dialog as its context drops the call if it is destroyed first.
    if (!WithholdSizes())
        QTimer::singleShot(0, this, [this] { done(mrCancel); });
}

void TdlgAdvMargins::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // A layout can be asked for before the groups exist; the constructor lays out again once they
    // do.
    if (!Groups[0])
        return;
    const QRect client = pnlDlgMain->rect();
    // The 24 is 8 at each side and two gaps of 4: a width of 402 gives columns of 126 at 8, 138
    // and 268, ending at 394.
    const int w = (client.width() - 24) / 3;
    const int h = client.height() - 12;
    const int lefts[] = { 8, 8 + w + 4, 8 + 2 * w + 8 };
    for (int g = 0; g < 3; ++g) {
        Groups[g]->setGeometry(lefts[g], 8, w, h - 8);
        const int inner = Groups[g]->contentsRect().width() - 20;
        // The lower limit of 10 keeps the width positive when the group is very narrow.
        for (int i = 0; i < 3; ++i)
            Buttons[g][i]->setGeometry(10, ScaleToScreen(24) + i * ScaleToScreen(28), std::max(10, inner), ScaleToScreen(24));
    }
}

} // namespace zorvex
