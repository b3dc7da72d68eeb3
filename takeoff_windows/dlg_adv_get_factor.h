#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_label.h"
#include "takeoff_windows/dlg_adv_number_box.h"

namespace zorvex {

// "Enter Scale Factor" for architectural scales: the factor typed, or worked out from so many
// inches on paper to so many feet (centimetres to metres for metric units), with a fraction
// calculator for the inches.
class TdlgAdvGetFactor : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TdlgAdvGetFactor(QWidget* parent = nullptr);

    TKroAdvGroupBox* gbFactor = nullptr;
    TKroAdvLabel* lblFactor = nullptr;
    TKroAdvNumberBox* numFactor = nullptr;
    TKroAdvGroupBox* gbScale = nullptr;
    TKroAdvLabel* lblScale = nullptr;
    TKroAdvNumberBox* numInches = nullptr;
    TKroAdvLabel* lblInches = nullptr;
    TKroAdvLabel* lblEquals = nullptr;
    TKroAdvNumberBox* numFeet = nullptr;
    TKroAdvLabel* lblFeet = nullptr;
    TKroAdvLabel* lblFraction = nullptr;
    TKroAdvNumberBox* numNumerator = nullptr;
    TKroAdvLabel* lblSlash = nullptr;
    TKroAdvNumberBox* numDenominator = nullptr;

    int Units() const { return units_; }
    // "cm" and "m" for metric units (2), else "in" and "ft"; the factor box starts at 100 or 12.
    void SetUnits(int Value);
    double Factor() const { return numFactor->Value(); }

    void afsDialogChange(TAdvFormStyler* Sender) override;

protected:
    void LayoutPanels() override;
    void showEvent(QShowEvent* event) override;

private:
    void scaleChanged();
    void fractionChanged();

    int units_ = 1;
};

} // namespace zorvex
