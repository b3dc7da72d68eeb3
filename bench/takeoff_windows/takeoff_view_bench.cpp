// Rotating the corpus G4 scan a quarter turn through the multi-drawing takeoff window (RotateDrawing:
// the viewer turns its image, fits it, and the engine and the drawing entry take the new
// rotation, size and grid) beside the imaging layer turning the same scan, held as the viewer holds
// it (8-bit grey), alone, in one run.
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "viewers/dlg_shell_open_adv.h"

#include <benchmark/benchmark.h>
#include <QApplication>

namespace {

using namespace zorvex;

QString scanPath()
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/raster/pillow_pport_g4_scan_2548x3296.tif");
}

void BM_WindowRotateScan(benchmark::State& state)
{
    TdlgShellOpenAdv dialog;
    TfrmAdvOSTakeoffMulti window;
    window.SetOpenDialog(&dialog);
    window.resize(1400, 900);
    window.DrawListN().SetSRC(QStringLiteral("Sheet1!$A$1"));
    window.DrawListN().SetUnits(1);
    if (!window.LoadDrawingFile(scanPath(), 1, false))
        return state.SkipWithError("not loaded");
    for (auto _ : state) {
        window.RotateDrawing(-9000);
        benchmark::DoNotOptimize(window.DrawListN().Rotation());
    }
    window.SetOpenDialog(nullptr);
}
BENCHMARK(BM_WindowRotateScan)->Unit(benchmark::kMillisecond);

void BM_ImagingRotateScanAlone(benchmark::State& state)
{
    RasterBitmap bitmap;
    if (loadRasterFile(scanPath(), 1, bitmap) != RasterStatus::Success)
        return state.SkipWithError("not loaded");
    // The viewer holds the two-level scan as 8-bit grey; the peer turns the same pixels.
    if (greyscaleBitmap(bitmap, 8) != RasterStatus::Success)
        return state.SkipWithError("not converted");
    for (auto _ : state) {
        rotateBitmap(bitmap, 9000, qRgb(255, 255, 255), RotateFlags::Resize);
        benchmark::DoNotOptimize(bitmap.image().constBits());
    }
}
BENCHMARK(BM_ImagingRotateScanAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
