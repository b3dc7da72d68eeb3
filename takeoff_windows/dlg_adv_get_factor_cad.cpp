/*
 * Asks for a scale factor in a single number box and hands it back unchanged through Factor(). The
 * constructor builds the box and sets Enter to press OK, showEvent puts the cursor there, and the
 * layout centres the group. The units are merely stored for the caller and alter neither the text
 * nor the number.
 */
#include "takeoff_windows/dlg_adv_get_factor_cad.h"

namespace zorvex {

TdlgAdvGetFactorCAD::TdlgAdvGetFactorCAD(QWidget* parent)
    : TdlgAdvBaseNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvGetFactorCAD"));
    setWindowTitle(QStringLiteral("Enter Scale Factor"));
    SetINISection(QStringLiteral("CAD Scale Factor Dialog"));
    PosSaver->DefaultWidth = 327;
    PosSaver->DefaultHeight = 171;

    gbFactor = new TKroAdvGroupBox(pnlDlgMain);
    gbFactor->setObjectName(QStringLiteral("gbFactor"));
    lblFactor = new TKroAdvLabel(QStringLiteral("Factor:"), gbFactor);
    // Factors below one (a CAD drawing drawn in feet, say) are typed as well as whole ones.
    numFactor = new TKroAdvNumberBox(4, gbFactor);
    numFactor->setObjectName(QStringLiteral("numFactor"));
    numFactor->SetValue(0);
    // The factor typed and Enter pressed is the answer: OK, not Cancel, is the default button.
    numFactor->DefaultHandling = true;
    btnCancel->setDefault(false);
    btnOK->setDefault(true);
    lblFactor->setBuddy(numFactor);
    setTabOrder(numFactor, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(327), ScaleToScreen(171));
    LayoutPanels();
}

void TdlgAdvGetFactorCAD::showEvent(QShowEvent* event)
{
    TdlgAdvBaseNP::showEvent(event);
    numFactor->setFocus();
    // Selecting the text lets the first key typed replace the 0 set by the constructor.
    numFactor->selectAll();
}

void TdlgAdvGetFactorCAD::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBaseNP::afsDialogChange(Sender);
    const TColor border = StyleBorderColor(std::uint8_t(Sender->Style()));
    gbFactor->SetBorderColor(border);
    numFactor->SetBorderColor(border);
    gbFactor->update();
}

void TdlgAdvGetFactorCAD::LayoutPanels()
{
    TdlgAdvBaseNP::LayoutPanels();
    // The group does not exist until the constructor has made it; an earlier layout call stops
    // after the base class's part.
    if (!gbFactor)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    // The group is at most 240 wide and keeps 8 free on each side of a narrow panel. At normal
    // scaling a panel 300 wide gives a left edge of (300 - 240) / 2 = 30.
    const int width = std::min(main.width() - s(16), s(240));
    gbFactor->setGeometry((main.width() - width) / 2, s(16), width, s(56));
    lblFactor->setGeometry(s(16), s(16), s(50), s(23));
    numFactor->setGeometry(s(70), s(16), width - s(86), s(23));
}

} // namespace zorvex
