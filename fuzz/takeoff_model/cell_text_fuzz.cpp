// Arbitrary cell takeoff texts appended to and loaded into an engine with a small project: nothing
// crashes or hangs, a refused text changes nothing, and whatever is read writes back a text that
// reads again, and the quantities of the current cell compute.
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/model_exceptions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zorvex;

namespace {

QString textFrom(FuzzedDataProvider& input, std::size_t maxLength)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString snapshot(TKroAdvDrawListOS& engine)
{
    TKroDrawingListOS& list = engine.DrawingListOS();
    QString s = list.PathData();
    for (int d = 0; d < list.DrawingCount(); ++d) {
        s += list.getDrawingInfo(d);
        if (const TKroCellListOS* cells = list.getCells(d)) {
            for (int c = 0; c < cells->Count(); ++c)
                s += cells->Strings(c) + cells->PointListAt(c)->Text();
        }
    }
    return s;
}

void measure(TKroAdvDrawListOS& engine)
{
    engine.XRes = 200;
    engine.YRes = 200;
    engine.SetAdjFactor(4);
    engine.CalcCount();
    engine.CalcSecLength();
    engine.CalcContLength();
    engine.CalcArea(true);
    engine.digCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GKernel::SetGeomTolerance(1e-12);
    FuzzedDataProvider input(data, size);
    TKroAdvDrawListOS engine;
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
    engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\site.pdf"), 2, 4, 4);
    for (int step = 0; step < 6 && input.remaining_bytes() > 0; ++step) {
        const QString cell = input.ConsumeBool() ? QStringLiteral("Sheet1!$C$5") : textFrom(input, 16);
        engine.ListCleared = input.ConsumeBool();
        const QString text = textFrom(input, 4096);
        const QString before = snapshot(engine);
        try {
            if (input.ConsumeBool())
                engine.Append(text, cell);
            else
                engine.Load(text);
        } catch (const eDrawListException&) {
            if (snapshot(engine) != before)
                std::abort();
            continue;
        } catch (const eDrawingListException&) {
            continue;
        }
        measure(engine);
        // What is written for the current cell reads back into a fresh engine.
        const QString written = engine.compressDrawing();
        TKroAdvDrawListOS copy;
        copy.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        try {
            copy.Append(written, QStringLiteral("C5"));
        } catch (const eDrawListException&) {
            std::abort();
        } catch (const eDrawingListException&) {
        }
    }
    return 0;
}
