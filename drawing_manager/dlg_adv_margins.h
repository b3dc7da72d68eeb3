#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_edit.h"

#include <array>

namespace zorvex {

// "Page Margins": three fixed sizes for the left, top and right-and-bottom edges; the sizes the
// printer cannot print (its unprintable band at that edge) are withheld when the dialog shows.
class TdlgAdvMargins : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvMargins(QWidget* parent = nullptr);

    enum Group { grLeft, grTop, grOther };

    std::array<TKroAdvGroupBox*, 3> Groups {};
    // Per group: the 1/4-inch, 1/2-inch and 1-inch buttons.
    std::array<std::array<TKroAdvOfficeRadioButton*, 3>, 3> Buttons {};
    TKroAdvOfficeRadioButton* rbLeft_1 = nullptr;
    TKroAdvOfficeRadioButton* rbLeft_2 = nullptr;
    TKroAdvOfficeRadioButton* rbLeft_4 = nullptr;
    TKroAdvOfficeRadioButton* rbTop_1 = nullptr;
    TKroAdvOfficeRadioButton* rbTop_2 = nullptr;
    TKroAdvOfficeRadioButton* rbTop_4 = nullptr;
    TKroAdvOfficeRadioButton* rbOther_1 = nullptr;
    TKroAdvOfficeRadioButton* rbOther_2 = nullptr;
    TKroAdvOfficeRadioButton* rbOther_4 = nullptr;

    double Margin_L() const { return margin(grLeft); }
    void SetMargin_L(double Value) { setMargin(grLeft, Value); }
    double Margin_T() const { return margin(grTop); }
    void SetMargin_T(double Value) { setMargin(grTop, Value); }
    double Margin_R() const { return margin(grOther); }
    void SetMargin_R(double Value) { setMargin(grOther, Value); }
    // One group serves right and bottom.
    double Margin_B() const { return margin(grOther); }
    void SetMargin_B(double Value) { setMargin(grOther, Value); }

    int Offset_L = 25;
    int OffSet_T = 25;
    int Offset_R = 25;
    int OffSet_B = 25;
    int PPIX = 200;
    int PPIY = 200;

    // The check of a group (0, 1, 2; -1 none).
    int CheckedSize(int Group) const;
    // The sizes the printer allows; false when the resolution is 0 and the dialog closes unchanged.
    bool WithholdSizes();

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;

private:
    double margin(int Group) const;
    void setMargin(int Group, double Value);
};

} // namespace zorvex
