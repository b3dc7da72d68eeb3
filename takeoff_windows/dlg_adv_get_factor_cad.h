#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_label.h"
#include "takeoff_windows/dlg_adv_number_box.h"

namespace zorvex {

// "Enter Scale Factor" with the factor alone (engineering and metric scales, CAD drawing units).
class TdlgAdvGetFactorCAD : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TdlgAdvGetFactorCAD(QWidget* parent = nullptr);

    TKroAdvGroupBox* gbFactor = nullptr;
    TKroAdvLabel* lblFactor = nullptr;
    TKroAdvNumberBox* numFactor = nullptr;

    int Units() const { return units_; }
    void SetUnits(int Value) { units_ = Value; }
    double Factor() const { return numFactor->Value(); }

    void afsDialogChange(TAdvFormStyler* Sender) override;

protected:
    void LayoutPanels() override;
    void showEvent(QShowEvent* event) override;

private:
    int units_ = 1;
};

} // namespace zorvex
