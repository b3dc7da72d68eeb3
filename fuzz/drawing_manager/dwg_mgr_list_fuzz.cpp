// Arbitrary entry lines, hidden flags, takeoff counts, caller conversions and selections fed to the
// drawing manager's list rules: nothing crashes, every row names an existing drawing, the rows are
// the listed drawings in order, and the current drawing is always one of them.
#include "drawing_manager/dwg_mgr_list_rules.h"
#include "takeoff_model/drawing_entry.h"
#include "takeoff_model/model_exceptions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zorvex;

namespace {

// Calls abort rather than assert, so a broken rule still stops the run in a build with NDEBUG set.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The string may come out shorter than maxLength or empty, and bytes that are not valid UTF-8 turn
// into replacement characters.
QString textFrom(FuzzedDataProvider& input, std::size_t maxLength)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Half the draws stay near the ends of a list of at most 24 drawings, with -2 and -1 below it; the
// other half can be any int.
int indexFrom(FuzzedDataProvider& input)
{
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 20) : input.ConsumeIntegral<int>();
}

// Walks the rows with the lowest drawing number still allowed. Rows for drawings 0, 2, 5 raise it
// to 1, 3, 6; a repeated 2 would fail, since 2 is below 3.
void checkRows(const TKroDwgMgrListRules& rules, int row)
{
    const TKroDrawingListOS& list = rules.List();
    int expected = 0;
    for (int r = 0; r < rules.RowCount(); ++r) {
        const int d = rules.RowDrawing(r);
        // Must come before the getHidden calls, which use d as an index.
        require(list.validDrawing(d));
        require(rules.ShowHidden() || !list.getHidden(d));
        require(d >= expected);
        expected = d + 1;
        require(rules.RowImage(r) == (list.getHidden(d) ? 1 : 0));
    }
    // An empty list still needs a row of 0 or more; the upper bound applies only once there are
    // rows.
    require(row >= 0);
    require(rules.RowCount() == 0 || row < rules.RowCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Once the bytes run out, ranged draws give their minimum and ConsumeBool gives false, so the
    // setup below always finishes.
    FuzzedDataProvider input(data, size);
    TKroDrawingListOS list;
    TKroDwgMgrListRules rules(list);
    list.SetPathData(QStringLiteral("/jobs/\r\n"));
    const int count = input.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < count; ++i) {
        try {
            if (input.ConsumeBool()) {
                list.setDrawingInfo(i, textFrom(input, 200));
            } else {
                // Arbitrary text seldom forms a full entry, so this branch builds a well-formed
                // line with odd values in it.
                TKroDrawingEntry e;
                e.FileName = QStringLiteral("d%1.%2").arg(i).arg(input.ConsumeBool() ? "dxf" : "tif");
                e.Page = 1;
                e.Hide = input.ConsumeBool();
                e.Factor = input.ConsumeFloatingPoint<double>();
                e.Units = input.ConsumeIntegralInRange(0, 4);
                list.setDrawingInfo(i, MakeDrawingEntryLine(e, i));
            }
        } catch (const Exception&) {
        }
        if (input.ConsumeBool())
            rules.SetCellCount(indexFrom(input), input.ConsumeIntegral<int>());
    }
    // A caller's conversions may be missing or answer anything.
    const int mode = input.ConsumeIntegralInRange(0, 2);
    // Drawn in every mode, though only mode 2 uses it; mode 0 leaves both conversions unset.
    const int bias = indexFrom(input);
    if (mode == 1) {
        rules.OnVisibleToAbsolute = [&list](int& index, TSender) { index = list.VisibleToAbsolute(index); };
        rules.OnAbsoluteToVisible = [&list](int& index, TSender) { index = list.AbsoluteToVisible(index); };
    } else if (mode == 2) {
        rules.OnVisibleToAbsolute = [bias](int& index, TSender) { index += bias; };
        rules.OnAbsoluteToVisible = [bias](int& index, TSender) { index -= bias; };
    }
    rules.SetShowHidden(input.ConsumeBool());

    int row = rules.Fill(indexFrom(input));
    checkRows(rules, row);
    for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step) {
        // May hold duplicates and indexes outside the rows.
        std::vector<int> selected;
        const int n = input.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < n; ++i)
            selected.push_back(indexFrom(input));
        switch (input.ConsumeIntegralInRange(0, 6)) {
        case 0:
            rules.HideOrShowAll(input.ConsumeBool());
            // HideOrShowAll hands back no row, so the rows are filled again around the current
            // drawing before the check.
            row = rules.Fill(list.DrawingNo());
            break;
        case 1: {
            const bool value = input.ConsumeBool();
            rules.EditRows(row, selected, [&] { list.SetRoundUp(value); });
            // After the edit, the current drawing must be the one on the caller's row again,
            // unless that row has none.
            require(list.DrawingNo() == rules.RowDrawing(row) || rules.RowDrawing(row) < 0);
            break;
        }
        case 2:
            row = rules.ToggleShowHidden(row);
            break;
        case 3:
            rules.CopyScaleToRows(row, selected);
            break;
        case 4: {
            TKroDwgMgrDefaults defaults;
            defaults.Units = input.ConsumeIntegralInRange(0, 3);
            row = rules.ApplyLoadDefaults(indexFrom(input), defaults);
            break;
        }
        case 5:
            row = rules.Fill(indexFrom(input));
            break;
        default:
            (void)rules.ScaleText();
            (void)rules.FactorText();
            break;
        }
        // Runs after every action, including those that leave row as it was.
        checkRows(rules, row);
        if (rules.RowCount() > 0)
            require(list.validDrawing(list.DrawingNo()));
    }
    return 0;
}
