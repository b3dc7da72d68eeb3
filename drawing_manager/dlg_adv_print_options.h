/*
 * Declares a dialog whose inline accessors read and write the controls directly, so there is no
 * separate copy of the options to keep in step. The accessors that need range handling are defined
 * in the source file.
 */
#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"

namespace zorvex {

// "Print Options": the number format of printed quantities, the style legend's corner and sheet,
// and PDF compression.
class TdlgAdvPrintOptions : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvPrintOptions(QWidget* parent = nullptr);

    // These stay null until the constructor body creates them, which lets LayoutPanels tell
    // whether the form is complete.
    TKroAdvOfficeCheckBox* cbCompressPDF = nullptr;
    TKroAdvSpinEdit* edtDecimalPlaces = nullptr;
    TKroAdvComboBox* cmbDecimalSep = nullptr;
    TKroAdvOfficeCheckBox* cbStyle_2nd = nullptr;
    TKroAdvOfficeRadioGroup* rgStyleLegend = nullptr;

    bool CompressPDF() const { return cbCompressPDF->isChecked(); }
    void SetCompressPDF(bool Value) { cbCompressPDF->setChecked(Value); }
    // Clamped to 1..4 however it was typed.
    int DecimalPlaces() const;
    void SetDecimalPlaces(int Value);
    // The position in the combo box list, not the separator character itself.
    int DecimalSeparator() const;
    void SetDecimalSeparator(int Value);
    bool PrintMetaFiles() const { return false; }
    void SetPrintMetaFiles(bool) { }
    bool PrintStyle_2nd() const { return cbStyle_2nd->isChecked(); }
    void SetPrintStyle_2nd(bool Value) { cbStyle_2nd->setChecked(Value); }
    // The position in the radio group: 0 upper left, 1 lower left, 2 upper right, 3 lower right.
    int StyleLegendLocation() const { return rgStyleLegend->ItemIndex(); }
    void SetStyleLegendLocation(int Value) { rgStyleLegend->SetItemIndex(Value); }

protected:
    void LayoutPanels() override;
};

} // namespace zorvex
