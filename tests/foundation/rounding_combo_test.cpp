/*
 * Checks that a rounding list turns stored codes into the right entry and back, for each kind of
 * units. LoadList picks the entries and remembers the units in the tag, so SetRounding and
 * GetRounding mean something only after a load. Unknown codes read back as 0 in both systems,
 * though the selection differs.
 */
#include "foundation/rounding_combo.h"

#include <gtest/gtest.h>

using namespace zorvex;

TEST(RoundingCombo, ImperialPositionsAndCodes)
{
    TKroAdvRoundingCombo combo;
    EXPECT_EQ(combo.Tag(), 0);
    combo.LoadList(1);
    EXPECT_EQ(combo.count(), 8);
    EXPECT_EQ(combo.currentText(), QStringLiteral("None"));
    struct Case {
        int code;
        const char* item;
    };
    // The codes do not follow the size: 2' is 7, 1' is 1 and 8" is 5. Stored codes must therefore
    // be translated, not used as an index.
    for (const Case& c : { Case { 0, "None" }, Case { 7, "2'" }, Case { 1, "1'" }, Case { 5, "8\"" }, Case { 2, "6\"" },
             Case { 3, "4\"" }, Case { 4, "3\"" }, Case { 6, "1\"" } }) {
        combo.SetRounding(c.code);
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(c.item)) << c.code;
        EXPECT_EQ(combo.GetRounding(), c.code);
    }
    // Here an unknown code selects None, whereas the metric list is left with no selection.
    for (int unknown : { 9, 8, -1 }) {
        combo.SetRounding(unknown);
        EXPECT_EQ(combo.currentText(), QStringLiteral("None")) << unknown;
        EXPECT_EQ(combo.GetRounding(), 0);
    }
}

TEST(RoundingCombo, MetricCodesAreThePositions)
{
    TKroAdvRoundingCombo combo;
    combo.LoadList(2);
    EXPECT_EQ(combo.count(), 5);
    combo.SetRounding(3);
    EXPECT_EQ(combo.currentText(), QStringLiteral("10cm"));
    EXPECT_EQ(combo.GetRounding(), 3);

    // A code beyond the list selects nothing, and nothing reads back as no rounding, never -1.
    combo.SetRounding(9);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.GetRounding(), 0);
    combo.SetRounding(-2);
    EXPECT_EQ(combo.GetRounding(), 0);

    combo.LoadList(7);
    EXPECT_EQ(combo.count(), 1) << "unknown units list None alone";
    combo.SetRounding(1);
    EXPECT_EQ(combo.GetRounding(), 0);
}

TEST(RoundingCombo, LoadingFollowsTheTag)
{
    TKroAdvRoundingCombo combo;
    combo.LoadList(1);
    combo.SetRounding(5);
    // Tag and units are both 1, so nothing is reloaded; a reload would put the selection back to
    // None.
    combo.LoadList(1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("8\"")) << "the same units keep the selection";

    // Units 3 also give eight entries, so the count alone would not show that a reload took place.
    combo.LoadList(3);
    EXPECT_EQ(combo.Tag(), 3);
    EXPECT_EQ(combo.count(), 8);
    EXPECT_EQ(combo.currentText(), QStringLiteral("None")) << "other units reload";

    combo.LoadListByTag(2);
    combo.SetRounding(4);
    EXPECT_EQ(combo.currentText(), QStringLiteral("1cm"));
    EXPECT_EQ(combo.GetRounding(), 4);
}
