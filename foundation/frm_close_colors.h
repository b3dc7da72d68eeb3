/*
 * Declares a dialog that is filled through its setters before it is shown and read through
 * AlternateColor and AlternateColorName afterwards. The selected colour is for display; the
 * alternate follows the chosen candidate.
 */
#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_label.h"
#include "foundation/select_color_dlg.h"

#include <vector>

class QButtonGroup;

namespace zorvex {

// "Select Alternate Color": the named colours close to the selected one, in two columns.
class Tfrm_CloseColors : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit Tfrm_CloseColors(QWidget* parent = nullptr);

    TKroAdvLabel* lblSelected = nullptr;
    TKroColorSwatch* shpSelected = nullptr;
    TKroAdvLabel* lblSelectedName = nullptr;
    TKroAdvLabel* lblAlternate = nullptr;
    TKroColorSwatch* shpAlternate = nullptr;
    TKroAdvLabel* lblAlternateName = nullptr;
    TKroAdvGroupBox* rgAlternate = nullptr;

    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor value);
    QString SelectedColorName() const { return selectedColorName_; }
    void SetSelectedColorName(const QString& value);
    // The candidates in order; the first is chosen.
    void SetCandidates(const std::vector<TCloseColor>& value);
    // The index into the candidates given to SetCandidates.
    int ItemIndex() const;
    void SetItemIndex(int value);

    // Black with an empty name until a candidate has been chosen.
    TColor AlternateColor() const { return alternateColor_; }
    QString AlternateColorName() const { return alternateColorName_; }

protected:
    void LayoutPanels() override;

private:
    // Takes over a candidate without checking its button; an index out of range changes nothing.
    void choose(int index);

    TColor selectedColor_ = clBlack;
    QString selectedColorName_;
    TColor alternateColor_ = clBlack;
    QString alternateColorName_;
    // A copy, so the caller's list need not outlive the call.
    std::vector<TCloseColor> candidates_;
    // Owned by the dialog; the radio buttons themselves belong to rgAlternate.
    QButtonGroup* group_ = nullptr;
};

} // namespace zorvex
