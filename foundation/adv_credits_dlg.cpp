/*
 * Shows credit lines in a read-only, wrapping text box above a centred OK button. Execute creates
 * the form, hands it to the base runner for the modal run and destroys it afterwards; InitDialog
 * passes Credits into it. Colours are applied at construction, after a theme change and on each
 * show, and the layout overrides first let the base place its panels and buttons.
 */
#include "foundation/adv_credits_dlg.h"

#include "foundation/qt_color.h"

#include <QPlainTextEdit>

namespace zorvex {

Tdlg_AdvCredits::Tdlg_AdvCredits(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlg_AdvCredits"));
    setWindowTitle(QStringLiteral("Credits"));
    SetBorderStyle(bsSizeable);
    SetButtonPanelAlign(alBottom, 49);
    PosSaver->DefaultWidth = 500;
    PosSaver->DefaultHeight = 400;
    // With Cancel hidden, the default role moves to OK so that Enter presses the visible button.
    btnCancel->hide();
    btnCancel->setDefault(false);
    btnOK->setDefault(true);

    pnlMemo = new TKroAdvGroupBox(pnlDlgMain);
    pnlMemo->setObjectName(QStringLiteral("pnlMemo"));
    memCredits = new QPlainTextEdit(pnlMemo);
    memCredits->setObjectName(QStringLiteral("memCredits"));
    memCredits->setReadOnly(true);
    memCredits->setFrameShape(QFrame::NoFrame);
    memCredits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCredits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memCredits->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    applyColors();

    resize(ScaleToScreen(500), ScaleToScreen(400));
    // A hidden widget gets its resize event only when shown, so the layout is done here by hand.
    LayoutPanels();
}

void Tdlg_AdvCredits::SetCredits(const QStringList& lines)
{
    memCredits->setPlainText(lines.join(u'\n'));
}

void Tdlg_AdvCredits::applyColors()
{
    pnlMemo->SetBorderColor(StyleBorderColor(std::uint8_t(Theme())));
    setWidgetColors(memCredits, { { QPalette::Text, palette().color(QPalette::WindowText) } });
}

void Tdlg_AdvCredits::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBasePanelNP::afsDialogChange(Sender);
    // The null test covers a theme change that arrives before the constructor has created the
    // panel.
    if (pnlMemo)
        applyColors();
}

void Tdlg_AdvCredits::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    applyColors();
    // Equal to the initial size, so the user can enlarge the box but not shrink it below that; Qt
    // grows a smaller window to fit.
    setMinimumSize(ScaleToScreen(500), ScaleToScreen(400));
    btnOK->setFocus();
}

void Tdlg_AdvCredits::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    if (!pnlMemo)
        return;
    const int m = ScaleToScreen(8);
    pnlMemo->setGeometry(pnlDlgMain->rect().adjusted(m, m, -m, 0));
    memCredits->setGeometry(pnlMemo->contentsRect());
}

void Tdlg_AdvCredits::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    // The base sets the row position first; this replaces x alone. A panel 500 wide and a button
    // 80 wide give 210.
    btnOK->move((pnlButtons->width() - btnOK->width()) / 2, btnOK->y());
}

// ---------------------------------------------------------------------------------------------

TKroAdvCreditsDlg::TKroAdvCreditsDlg(QWidget* owner)
    : TKroAdvBasePanelDlgNP(owner)
{
    Caption = QStringLiteral("Credits");
}

void TKroAdvCreditsDlg::InitDialog()
{
    TKroAdvBasePanelDlgNP::InitDialog();
    // The cast in Dialog() is valid because Execute installs a Tdlg_AdvCredits.
    if (Tdlg_AdvCredits* form = Dialog())
        form->SetCredits(Credits);
}

bool TKroAdvCreditsDlg::Execute()
{
    SetForm(std::make_unique<Tdlg_AdvCredits>(Owner()));
    // The destructor drops the released pointer and so deletes the form, even when Execute_Int
    // throws.
    struct Free {
        TKroAdvCreditsDlg* dlg;
        ~Free() { dlg->ReleaseForm(); }
    } free { this };
    Execute_Int();
    return false;
}

} // namespace zorvex
