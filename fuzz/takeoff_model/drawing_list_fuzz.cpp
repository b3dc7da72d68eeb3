// Arbitrary host texts fed to a drawing list through its loaders and setters: nothing crashes or
// grows without bound, drawings keep their positions, and every drawing text and the path data
// read back to the same bytes in a fresh list.
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/model_exceptions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zorvex;

namespace {

// Takes at most maxLength bytes, not characters. ConsumeRandomLengthString may stop earlier, so an
// empty text is possible. The explicit size keeps embedded NUL characters, and fromUtf8 turns
// malformed sequences into replacement characters, so what reaches the list is always a
// well-formed QString.
QString textFrom(FuzzedDataProvider& input, std::size_t maxLength)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A file name as a dialog gives it: one line.
QString fileNameFrom(FuzzedDataProvider& input)
{
    QString name = textFrom(input, 64);
    name.remove(u'\r');
    name.remove(u'\n');
    return name;
}

// Mostly small positions, sometimes anything at all.
int positionFrom(FuzzedDataProvider& input)
{
    // The range from -2 to 12 reaches just below zero and the first few drawings, so several steps
    // can hit the same entry. The other branch can give extremes such as the smallest int.
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 12) : input.ConsumeIntegral<int>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    TKroDrawingListOS list;
    list.SetPathData(textFrom(input, 256));
    // An exhausted provider returns the low end of each range, so without the remaining_bytes test
    // the left-over steps would only repeat case 0 with an empty text.
    for (int step = 0; step < 48 && input.remaining_bytes() > 0; ++step) {
        const int before = list.DrawingCount();
        // Only case 7 sets this. Delete in case 4 does not, so a deletion has to keep the number
        // of drawings: with 5 drawings, Delete(2) must still leave 5, or the positions after it
        // would move.
        bool mayShrink = false;
        try {
            switch (input.ConsumeIntegralInRange(0, 13)) {
            case 0:
                list.setDrawingInfo(positionFrom(input), textFrom(input, 512));
                break;
            case 1:
                list.LoadDrawingInfo_V3(textFrom(input, 512));
                break;
            case 2:
                list.LoadDrawingInfo(textFrom(input, 512));
                break;
            case 3:
                list.AddDrawingString(textFrom(input, 512));
                break;
            case 4:
                list.Delete(positionFrom(input));
                break;
            case 5:
                list.SetDrawingIndex(positionFrom(input));
                break;
            case 6:
                list.UpdateDrawingPaths(fileNameFrom(input), positionFrom(input), input.ConsumeIntegralInRange(0, 3));
                break;
            case 7:
                mayShrink = true;
                list.SetDrawingCount(positionFrom(input));
                break;
            case 8:
                list.setDescription(positionFrom(input), textFrom(input, 64));
                break;
            case 9:
                list.VisibleToAbsolute(input.ConsumeIntegral<int>());
                list.AbsoluteToVisible(input.ConsumeIntegral<int>());
                list.VisibleDrawingCount();
                break;
            case 10:
                list.SetScale(textFrom(input, 32));
                list.SetZoom(input.ConsumeFloatingPoint<double>());
                list.setLayerVisible(input.ConsumeIntegralInRange(-1, 70), input.ConsumeBool());
                list.SetLayersFrozen(textFrom(input, 32));
                break;
            case 11:
                if (TKroCellListOS* cells = list.celllist()) {
                    cells->AddLine(textFrom(input, 256));
                    // Selects the last cell, so the scale set next is meant for the end of the
                    // list, where AddLine has just been tried.
                    cells->SetCellIndex(cells->Count() - 1);
                    cells->SetScale(textFrom(input, 16));
                }
                list.FindDrawingNo(textFrom(input, 8));
                list.MultipleScales();
                break;
            case 12:
                list.AddDrawing(fileNameFrom(input), positionFrom(input), 4, 4);
                break;
            default:
                list.ReplaceDrawingFileInfo(fileNameFrom(input), positionFrom(input), positionFrom(input));
                list.SetPathCount(input.ConsumeIntegralInRange(0, 20));
                break;
            }
        } catch (const eDrawingListException&) {
            // A refused call must leave the count exactly as it was. This holds for
            // SetDrawingCount too, since mayShrink is not consulted here.
            if (list.DrawingCount() != before)
                std::abort();
        } catch (const eCellRefException&) {
        }
        // Runs after completed steps and after both kinds of refusal. Growing is allowed up to
        // MaxDrawingCount, which is checked next.
        if (!mayShrink && list.DrawingCount() < before)
            std::abort();
        if (list.DrawingCount() > TKroCustomDrawingList::MaxDrawingCount)
            std::abort();
    }

    // The copy gets the path data first and then the drawing texts in ascending order. No call
    // adds drawings to it beforehand, so the loop relies on setDrawingInfo accepting the next
    // index.
    TKroDrawingListOS copy;
    copy.SetPathData(list.PathData());
    if (copy.PathData() != list.PathData())
        std::abort();
    for (int i = 0; i < list.DrawingCount(); ++i) {
        copy.setDrawingInfo(i, list.getDrawingInfo(i));
        // Compares what the two lists write, not the text that was fed in, so input that a loader
        // normalises is fine as long as the normalised form is stable.
        if (copy.getDrawingInfo(i) != list.getDrawingInfo(i))
            std::abort();
    }
    return 0;
}
