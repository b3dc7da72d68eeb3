/*
 * Fills a combo box with rounding steps for a units code and converts between list position and
 * rounding code. Imperial lists go through a code table, while in other lists position and code
 * are the same number.
 */
#include "foundation/rounding_combo.h"

#include <array>

namespace zorvex {

namespace {

bool imperial(int units)
{
    return units == 1 || units == 3;
}

// Rounding code of each imperial list position: None, 2', 1', 8", 6", 4", 3", 1".
constexpr std::array<int, 8> kImperialCodes = { 0, 7, 1, 5, 2, 3, 4, 6 };

} // namespace

// The imperial texts have to stay in the order of kImperialCodes, which is indexed by the same
// position.
QStringList roundingItems(int units)
{
    if (imperial(units))
        return { QStringLiteral("None"), QStringLiteral("2'"), QStringLiteral("1'"), QStringLiteral("8\""),
            QStringLiteral("6\""), QStringLiteral("4\""), QStringLiteral("3\""), QStringLiteral("1\"") };
    if (units == 2)
        return { QStringLiteral("None"), QStringLiteral("1m"), QStringLiteral("50cm"), QStringLiteral("10cm"),
            QStringLiteral("1cm") };
    return { QStringLiteral("None") };
}

int roundingCodeAt(int units, int index)
{
    if (index < 0 || index >= roundingItems(units).size())
        return 0;
    // Position 3 is code 5 in an imperial list and code 3 in the metric one.
    return imperial(units) ? kImperialCodes[std::size_t(index)] : index;
}

int roundingIndexOf(int units, int code)
{
    if (imperial(units)) {
        // Starts at 1, since position 0 is also the answer for an unknown code.
        for (std::size_t i = 1; i < kImperialCodes.size(); ++i) {
            if (kImperialCodes[i] == code)
                return int(i);
        }
        return 0;
    }
    return code >= 0 && code < roundingItems(units).size() ? code : -1;
}

TKroAdvRoundingCombo::TKroAdvRoundingCombo(QWidget* parent)
    : TKroAdvComboBox(parent)
{
}

void TKroAdvRoundingCombo::LoadList(int AUnits)
{
    if (AUnits == tag_)
        return;
    tag_ = AUnits;
    units_ = AUnits;
    clear();
    addItems(roundingItems(AUnits));
    setCurrentIndex(0);
}

int TKroAdvRoundingCombo::GetRounding() const
{
    // An empty selection stores as no rounding, never as -1.
    return roundingCodeAt(units_, currentIndex());
}

void TKroAdvRoundingCombo::SetRounding(int Value)
{
    const int index = roundingIndexOf(units_, Value);
    // Before the first load units_ is 1 but the box is empty, so a valid index can still lie past
    // count and then selects nothing.
    setCurrentIndex(index < count() ? index : -1);
}

} // namespace zorvex
