/*
 * Builds the print options form in code and turns its controls into plain values and back. The
 * constructor creates the controls with their starting choices and ends by placing them;
 * LayoutPanels works the positions out again from the panel's current width. The widgets
 * themselves hold the state, so a caller fills the dialog through the setters and reads the same
 * controls back afterwards.
 */
#include "drawing_manager/dlg_adv_print_options.h"

#include "foundation/adv_label.h"

#include <algorithm>

namespace zorvex {

TdlgAdvPrintOptions::TdlgAdvPrintOptions(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvPrintOptions"));
    setWindowTitle(QStringLiteral("Print Options"));
    SetINISection(QStringLiteral("Print Options"));
    SetHelpContext(5780);
    setMinimumSize(ScaleToScreen(338), ScaleToScreen(234));
    // The position saver takes the plain design size, while the minimum size and the resize call
    // below pass the same two numbers through ScaleToScreen.
    PosSaver->DefaultWidth = 338;
    PosSaver->DefaultHeight = 234;
    SetButtonPanelAlign(alBottom, 48);

    auto* places = new TKroAdvLabel(QStringLiteral("Decimal Places:"), pnlDlgMain);
    places->setObjectName(QStringLiteral("lblDecimalPlaces"));
    edtDecimalPlaces = new TKroAdvSpinEdit(pnlDlgMain);
    edtDecimalPlaces->setObjectName(QStringLiteral("edtDecimalPlaces"));
    edtDecimalPlaces->setRange(1, 4);
    edtDecimalPlaces->setValue(1);
    auto* separator = new TKroAdvLabel(QStringLiteral("Decimal Separator:"), pnlDlgMain);
    separator->setObjectName(QStringLiteral("lblDecimalSep"));
    cmbDecimalSep = new TKroAdvComboBox(pnlDlgMain);
    cmbDecimalSep->setObjectName(QStringLiteral("cmbDecimalSep"));
    // The item order is the value the dialog exchanges: 0 Default, 1 point, 2 comma. Reordering
    // the items changes what a stored number means.
    cmbDecimalSep->addItems({ QStringLiteral("Default"), QStringLiteral("."), QStringLiteral(",") });
    cmbDecimalSep->setToolTip(QStringLiteral("Select Length Rounding"));
    rgStyleLegend = new TKroAdvOfficeRadioGroup(pnlDlgMain);
    rgStyleLegend->setObjectName(QStringLiteral("rgStyleLegend"));
    rgStyleLegend->SetCaption(QStringLiteral("Style Legend Location"));
    // The order gives the location number: 0 upper left, 1 lower left, 2 upper right, 3 lower
    // right. The dialog starts at 1.
    rgStyleLegend->SetItems({ QStringLiteral("Upper Left"), QStringLiteral("Lower Left"), QStringLiteral("Upper Right"),
        QStringLiteral("Lower Right") });
    rgStyleLegend->SetColumns(2);
    rgStyleLegend->SetItemIndex(1);
    cbStyle_2nd = new TKroAdvOfficeCheckBox(QStringLiteral("Print Style Legend on 2nd Page"), pnlDlgMain);
    cbStyle_2nd->setObjectName(QStringLiteral("cbStyle_2nd"));
    cbCompressPDF = new TKroAdvOfficeCheckBox(QStringLiteral("Compress PDF Files"), pnlDlgMain);
    cbCompressPDF->setObjectName(QStringLiteral("cbCompressPDF"));
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(338), ScaleToScreen(234));
    LayoutPanels();
}

int TdlgAdvPrintOptions::DecimalPlaces() const
{
    // The spin box keeps to its range whatever is typed.
    return std::clamp(edtDecimalPlaces->value(), 1, 4);
}

void TdlgAdvPrintOptions::SetDecimalPlaces(int Value)
{
    // A value outside the range moves to the nearer end, so 0 becomes 1 and 9 becomes 4.
    edtDecimalPlaces->setValue(std::clamp(Value, 1, 4));
}

int TdlgAdvPrintOptions::DecimalSeparator() const
{
    return cmbDecimalSep->currentIndex();
}

void TdlgAdvPrintOptions::SetDecimalSeparator(int Value)
{
    // An index outside the list, such as -1 or 3, selects item 0, Default.
    cmbDecimalSep->setCurrentIndex(Value >= 0 && Value < cmbDecimalSep->count() ? Value : 0);
}

void TdlgAdvPrintOptions::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // This check box is the last control the constructor makes, so once it is set the others exist
    // too. A layout pass before that does only the base class's work.
    if (!cbCompressPDF)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const int left = s(8);
    // One margin is taken off each side. With unscaled numbers, a panel 338 wide leaves 322, half
    // is 161 and the right column starts at 169.
    const int width = pnlDlgMain->width() - 2 * left;
    const int half = width / 2;
    const auto labels = pnlDlgMain->findChildren<TKroAdvLabel*>(Qt::FindDirectChildrenOnly);
    // The two labels have no member pointers, so they are found by object name. Every direct label
    // other than lblDecimalPlaces gets the right-hand position; a third label would need its own
    // branch.
    for (TKroAdvLabel* label : labels) {
        if (label->objectName() == QStringLiteral("lblDecimalPlaces"))
            label->setGeometry(left, s(6), half - s(4), s(18));
        else
            label->setGeometry(left + half, s(6), half, s(18));
    }
    edtDecimalPlaces->setGeometry(left, s(24), s(60), s(23));
    cmbDecimalSep->setGeometry(left + half, s(24), std::max(s(60), half - s(8)), s(23));
    rgStyleLegend->setGeometry(left, s(54), width, s(70));
    cbStyle_2nd->setGeometry(left, s(128), width, s(20));
    cbCompressPDF->setGeometry(left, s(150), width, s(20));
}

} // namespace zorvex
