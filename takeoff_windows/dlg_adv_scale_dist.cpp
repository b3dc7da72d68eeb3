/*
 * Asks for the real length of a measured line and hands it back through Distance(). The units and
 * the millimetre option have to be set before the dialog is shown, because showEvent picks the
 * instruction text and the helper panel from them. In feet, edits to the fraction boxes flow
 * through fractionChanged into numDistance, the box that Distance() reads.
 */
#include "takeoff_windows/dlg_adv_scale_dist.h"

#include <cmath>

namespace zorvex {

TdlgAdvScaleDist::TdlgAdvScaleDist(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvScaleDist"));
    setWindowTitle(QStringLiteral("Scale Distance"));
    SetINISection(QStringLiteral("Scale Distance Dialog"));
    PosSaver->DefaultWidth = 372;
    PosSaver->DefaultHeight = 266;
    btnCancel->setDefault(false);
    btnOK->setDefault(true);

    Panel3 = new TKroAdvGroupBox(pnlDlgMain);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    lblInstruction = new TKroAdvLabel(Panel3);
    lblInstruction->setObjectName(QStringLiteral("lblInstruction"));
    lblInstruction->setWordWrap(true);
    numDistance = new TKroAdvNumberBox(4, pnlDlgMain);
    numDistance->setObjectName(QStringLiteral("numDistance"));
    numDistance->SetValue(0);

    rgUnits = new TKroAdvOfficeRadioGroup(pnlDlgMain);
    rgUnits->setObjectName(QStringLiteral("rgUnits"));
    rgUnits->SetCaption(QStringLiteral("Units"));
    rgUnits->SetItems({ QStringLiteral("meters"), QStringLiteral("millimeters") });
    rgUnits->SetItemIndex(0);
    rgUnits->hide();

    pnlFraction = new TKroAdvGroupBox(pnlDlgMain);
    pnlFraction->setObjectName(QStringLiteral("pnlFraction"));
    pnlFraction->SetCaption(QStringLiteral("Fraction Calculator"));
    numNumerator = new TKroAdvNumberBox(0, pnlFraction);
    numNumerator->setObjectName(QStringLiteral("numNumerator"));
    numNumerator->Shortest = true;
    numNumerator->SetValue(0);
    lblSlash = new TKroAdvLabel(QStringLiteral("/"), pnlFraction);
    numDenominator = new TKroAdvNumberBox(0, pnlFraction);
    numDenominator->setObjectName(QStringLiteral("numDenominator"));
    numDenominator->Shortest = true;
    // Starting with 12 lets a numerator be typed as inches: 6 becomes 6 / 12 = 0.5 feet.
    numDenominator->SetValue(12);
    pnlFraction->hide();

    // Connected after the starting values are in place, so building the dialog does not run
    // fractionChanged.
    connect(numNumerator, &QLineEdit::textChanged, this, [this] { fractionChanged(); });
    connect(numDenominator, &QLineEdit::textChanged, this, [this] { fractionChanged(); });

    setTabOrder(numDistance, numNumerator);
    setTabOrder(numNumerator, numDenominator);
    setTabOrder(numDenominator, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(372), ScaleToScreen(266));
    LayoutPanels();
}

double TdlgAdvScaleDist::Distance() const
{
    const double d = numDistance->Value();
    // All three conditions must hold before the number is divided: 2500 with the second item
    // chosen returns 2.5.
    if (units_ == 2 && allowMillimeters_ && rgUnits->ItemIndex() == 1)
        return d / 1000;
    return d;
}

// Replaces the fractional part and keeps the whole feet. With 7.25 in the box, 6 over 12 gives 7 +
// 0.5 = 7.5; changing the 6 to 9 truncates to 7 again and gives 7.75.
void TdlgAdvScaleDist::fractionChanged()
{
    const double denominator = numDenominator->Value();
    // A zero denominator leaves the distance as it was.
    if (denominator != 0)
        numDistance->SetValue(std::trunc(numDistance->Value()) + numNumerator->Value() / denominator);
}

// Units other than 1, 2 and 3 hide both helper panels and keep the instruction text already set.
void TdlgAdvScaleDist::showEvent(QShowEvent* event)
{
    const bool feet = units_ == 1 || units_ == 3;
    pnlFraction->setVisible(feet);
    if (feet) {
        SetInstruction(QStringLiteral("Enter the distance in feet."));
        rgUnits->hide();
    } else if (units_ == 2) {
        rgUnits->setVisible(allowMillimeters_);
        SetInstruction(allowMillimeters_ ? QStringLiteral("Enter the distance in meters or millimeters.")
                                         : QStringLiteral("Enter the distance in meters."));
    } else {
        rgUnits->hide();
    }
    TdlgAdvBasePanelNP::showEvent(event);
    LayoutPanels();
    numDistance->setFocus();
    numDistance->selectAll();
}

void TdlgAdvScaleDist::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // A layout request that arrives before the panels exist stops after the base layout.
    if (!pnlFraction)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    const int width = main.width() - s(16);
    Panel3->setGeometry(s(8), s(8), width, s(44));
    lblInstruction->setGeometry(s(8), s(4), width - s(16), s(36));
    numDistance->setGeometry(s(8), s(62), std::min(width, s(150)), s(23));
    // The radio group and the fraction panel share this position, since showEvent shows at most
    // one of them.
    const int below = s(96);
    rgUnits->setGeometry(s(8), below, width, s(50));
    pnlFraction->setGeometry(s(8), below, width, s(58));
    numNumerator->setGeometry(s(12), s(24), s(60), s(23));
    lblSlash->setGeometry(s(80), s(24), s(12), s(23));
    numDenominator->setGeometry(s(96), s(24), s(60), s(23));
}

} // namespace zorvex
