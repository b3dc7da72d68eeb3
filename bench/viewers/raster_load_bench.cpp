// Loading the corpus Group 4 scan through the imaging layer and the raster image control, beside
// libtiff decoding the same strips into a plain buffer.
#include "platform/imaging/cals_reader.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/tiff_io.h"
#include "viewers/lead_image.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <tiffio.h>

#include <sys/resource.h>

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

// The 35000 x 35000 Group 4 page of the corpus PDF, wrapped as a TIFF in memory.
QByteArray hugePage()
{
    QFile f(QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/pdf/ocrmypdf_hugemono_35000px_G4.pdf"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = f.readAll();
    const qsizetype begin = pdf.indexOf("stream\n", pdf.indexOf("/CCITTFaxDecode")) + 7;
    const qsizetype end = pdf.indexOf("endstream", begin);
    return zorvex::wrapGroup4AsTiff(pdf.mid(begin, end - begin), 35000, 35000, 300, 300);
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Runs before anything larger, so the process's peak memory is this load's: the raster stays at
// one bit per pixel, so the peak stays near its 153 MB plus the program itself.
void BM_ImagingLayerLoadHugeG4(benchmark::State& state)
{
    const QByteArray tiff = hugePage();
    for (auto _ : state) {
        zorvex::RasterBitmap bitmap;
        if (zorvex::loadRaster(tiff, 1, bitmap) != 1 || zorvex::greyscaleBitmap(bitmap, 8) != 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(bitmap.image().constBits());
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ImagingLayerLoadHugeG4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibtiffStripDecodeHugeG4(benchmark::State& state)
{
    const QByteArray tiff = hugePage();
    for (auto _ : state) {
        auto file = zorvex::TiffMemoryFile::openForReading(tiff, 0);
        TIFF* tif = file->tiff();
        const tmsize_t stripSize = TIFFStripSize(tif);
        std::vector<unsigned char> buffer(static_cast<size_t>(stripSize));
        TIFFReadEncodedStrip(tif, 0, buffer.data(), stripSize);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_LibtiffStripDecodeHugeG4)->Unit(benchmark::kMillisecond)->Iterations(3);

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
