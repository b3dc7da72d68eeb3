#pragma once

#include "foundation/adv_combo_box.h"

#include <QStringList>

namespace zorvex {

// Rounding steps a length can be rounded to in a units code's list: imperial (1, 3) "None", "2'",
// "1'", "8\"", "6\"", "4\"", "3\"", "1\"", metric (2) "None", "1m", "50cm", "10cm", "1cm"; any
// other units "None" alone.
QStringList roundingItems(int units);
// The rounding code of a list position, 0 for a position the list does not have.
int roundingCodeAt(int units, int index);
// The list position of a rounding code: imperial codes the list lacks give "None" (0); for other
// units the code is the position, and one beyond the list gives -1 (nothing).
int roundingIndexOf(int units, int code);

// The "Length Rounding:" list: positions and rounding codes for the units last loaded.
class TKroAdvRoundingCombo : public TKroAdvComboBox {
    Q_OBJECT
public:
    explicit TKroAdvRoundingCombo(QWidget* parent = nullptr);

    // The units whose list is loaded; 0 until the first load.
    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }
    int Units() const { return units_; }

    // Fills the list for the units and selects "None"; nothing happens when they are loaded already.
    void LoadList(int AUnits);
    void LoadListByTag(int AUnits) { LoadList(AUnits); }

    // The selected item's rounding code; 0 when nothing is selected.
    int GetRounding() const;
    void SetRounding(int Value);

private:
    int units_ = 1;
    int tag_ = 0;
};

} // namespace zorvex
