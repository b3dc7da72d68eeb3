// Loading the corpus Group 4 scan through the imaging layer and the raster image control, beside
// libtiff decoding the same strips into a plain buffer.
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_ops.h"
#include "viewers/lead_image.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdlib>
#include <vector>

namespace {

QString scanPath()
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/raster/pillow_pport_g4_scan_2548x3296.tif");
}

QString colourPath()
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/raster/edocr2_example_dwg_3308x2339.png");
}

void BM_ImagingLayerLoadG4(benchmark::State& state)
{
    for (auto _ : state) {
        zorvex::RasterBitmap bitmap;
        if (zorvex::loadRasterFile(scanPath(), 1, bitmap) != 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(bitmap.image().constBits());
    }
}
BENCHMARK(BM_ImagingLayerLoadG4)->Unit(benchmark::kMillisecond);

void BM_LEADImageLoadFileG4(benchmark::State& state)
{
    zorvex::TKroLEADImage image;
    for (auto _ : state) {
        if (!image.LoadFile(scanPath(), 1))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.BitmapHdl().image().constBits());
    }
}
BENCHMARK(BM_LEADImageLoadFileG4)->Unit(benchmark::kMillisecond);

// The peer: libtiff opening the file and decoding every strip into one buffer.
void BM_LibtiffStripDecodeG4(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(scanPath());
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.constData(), "r");
        if (!tif) {
            state.SkipWithError("open failed");
            break;
        }
        const tstrip_t strips = TIFFNumberOfStrips(tif);
        const tmsize_t stripSize = TIFFStripSize(tif);
        std::vector<unsigned char> buffer(size_t(stripSize) * strips);
        for (tstrip_t s = 0; s < strips; ++s)
            TIFFReadEncodedStrip(tif, s, buffer.data() + size_t(s) * size_t(stripSize), stripSize);
        benchmark::DoNotOptimize(buffer.data());
        TIFFClose(tif);
    }
}
BENCHMARK(BM_LibtiffStripDecodeG4)->Unit(benchmark::kMillisecond);

// Colour drawing to an 8-bit palette raster, beside Qt's own palette conversion of the same picture.
void BM_LEADImageLoadFileColourPng(benchmark::State& state)
{
    zorvex::TKroLEADImage image;
    for (auto _ : state) {
        if (!image.LoadFile(colourPath(), 1))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.BitmapHdl().image().constBits());
    }
}
BENCHMARK(BM_LEADImageLoadFileColourPng)->Unit(benchmark::kMillisecond);

void BM_QtLoadAndIndexColourPng(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image(colourPath());
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtLoadAndIndexColourPng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
