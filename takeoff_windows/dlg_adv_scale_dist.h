#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"
#include "takeoff_windows/dlg_adv_number_box.h"

namespace zorvex {

// "Scale Distance": the real length of the line just measured for a scale by known distance, in
// feet (with a fraction helper that adds inches to whole feet) or in metres (or millimetres when
// allowed).
class TdlgAdvScaleDist : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvScaleDist(QWidget* parent = nullptr);

    TKroAdvNumberBox* numDistance = nullptr;
    TKroAdvGroupBox* Panel3 = nullptr;
    TKroAdvLabel* lblInstruction = nullptr;
    TKroAdvOfficeRadioGroup* rgUnits = nullptr;
    TKroAdvGroupBox* pnlFraction = nullptr;
    TKroAdvNumberBox* numNumerator = nullptr;
    TKroAdvLabel* lblSlash = nullptr;
    TKroAdvNumberBox* numDenominator = nullptr;

    bool AllowMillimeters() const { return allowMillimeters_; }
    void SetAllowMillimeters(bool Value) { allowMillimeters_ = Value; }
    int Units() const { return units_; }
    void SetUnits(int Value) { units_ = Value; }
    QString Instruction() const { return lblInstruction->text(); }
    void SetInstruction(const QString& Value) { lblInstruction->setText(Value); }
    // Feet (units 1 and 3) or metres (units 2): the box's number, over 1000 for millimetres.
    double Distance() const;
    // The box holds a number.
    bool DistanceValid() const { return numDistance->HasNumber(); }

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;

private:
    void fractionChanged();

    int units_ = 1;
    bool allowMillimeters_ = false;
};

} // namespace zorvex
