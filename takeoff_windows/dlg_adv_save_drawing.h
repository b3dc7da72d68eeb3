#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"

#include <QLabel>

namespace zorvex {

// "Save Drawing Changes": whether a rotated or resized raster drawing is saved so that it opens
// faster next time. Yes answers 6, No 7; closing it otherwise answers neither.
class Tdlg_AdvSaveDrawing : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit Tdlg_AdvSaveDrawing(QWidget* parent = nullptr);

    QLabel* imgInfo = nullptr;
    TKroAdvLabel* lblMessage = nullptr;
    TKroAdvOfficeCheckBox* CheckBox1 = nullptr;
    TKroAdvOfficeCheckBox* CheckBox2 = nullptr;
    TKroAdvGlowButton* btnHelp = nullptr;

    // True unless "Do not show this dialog again." is checked.
    bool ShowAgain() const { return !CheckBox1->isChecked(); }
    void SetShowAgain(bool Value);
    bool AlwaysSave() const { return CheckBox2->isChecked(); }
    void SetAlwaysSave(bool Value) { CheckBox2->setChecked(Value); }

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;
    void pnlButtonsResize(TSender Sender) override;

private:
    void followFirstBox() { CheckBox2->setEnabled(CheckBox1->isChecked()); }
};

} // namespace zorvex
