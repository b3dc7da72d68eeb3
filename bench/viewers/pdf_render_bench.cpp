// Rendering corpus PDF pages through our PDF library and page image, beside poppler alone
// rendering the same page at the same resolution with the same render hints. The huge scan page
// reports the peak memory of each.
#include "platform/pdf/pdf_library.h"
#include "viewers/vector_image.h"

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QFile>
#include <QImage>

#include <fstream>
#include <memory>
#include <string>

namespace {

QString corpusPdf(const char* name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/pdf/") + QString::fromLatin1(name);
}

constexpr const char* kFlange = "qcad_flange_A3.pdf";
constexpr const char* kScan = "ocrmypdf_ccitt_scanned-page_G4.pdf";
constexpr const char* kHuge = "ocrmypdf_hugemono_35000px_G4.pdf";

// The process's peak resident memory is set back to what it holds now, so that the next peak
// read is the one of the work in between.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

void ourLibrary(benchmark::State& state, const char* name, double dpi)
{
    zorvex::PdfLibrary library;
    if (library.LoadFromFile(corpusPdf(name)) != 1) {
        state.SkipWithError("load failed");
        return;
    }
    const QSize size(qRound(library.PageWidth() * dpi / 72 + 0.4999), qRound(library.PageHeight() * dpi / 72 + 0.4999));
    for (auto _ : state) {
        QImage image;
        if (library.RenderPageToImage(1, dpi, size, image) != 1)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The page image: render, copy into the raster and (first time only) parse.
void ourPageImage(benchmark::State& state, const char* name, int dpi)
{
    zorvex::TKroPDFLibrary library;
    zorvex::TKroVectorImage image;
    image.SetQuickPDF(&library);
    image.SetUsingPDFLibrary(true);
    if (!image.LoadPDFFile(corpusPdf(name), 1, -1)) {
        state.SkipWithError("load failed");
        return;
    }
    image.UpdateDPI(dpi, dpi);
    image.SetPage(1);
    for (auto _ : state) {
        if (!image.QuickPDFToBitmap(true))
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(image.BitmapHdl().image().constBits());
    }
}

// The peer: poppler alone, into its own 32-bit picture.
void popplerAlone(benchmark::State& state, const char* name, double dpi)
{
    QFile file(corpusPdf(name));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("open failed");
        return;
    }
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(file.readAll());
    if (!document) {
        state.SkipWithError("load failed");
        return;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::ThinLineSolid);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    for (auto _ : state) {
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull())
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OurLibraryFlange150(benchmark::State& state)
{
    ourLibrary(state, kFlange, 150);
}
BENCHMARK(BM_OurLibraryFlange150)->Unit(benchmark::kMillisecond);

void BM_OurPageImageFlange150(benchmark::State& state)
{
    ourPageImage(state, kFlange, 150);
}
BENCHMARK(BM_OurPageImageFlange150)->Unit(benchmark::kMillisecond);

void BM_PopplerFlange150(benchmark::State& state)
{
    popplerAlone(state, kFlange, 150);
}
BENCHMARK(BM_PopplerFlange150)->Unit(benchmark::kMillisecond);

void BM_OurLibraryScan150(benchmark::State& state)
{
    ourLibrary(state, kScan, 150);
}
BENCHMARK(BM_OurLibraryScan150)->Unit(benchmark::kMillisecond);

void BM_PopplerScan150(benchmark::State& state)
{
    popplerAlone(state, kScan, 150);
}
BENCHMARK(BM_PopplerScan150)->Unit(benchmark::kMillisecond);

// The 35000 x 35000 scan on an 8400-point page: the page image picks 72 DPI by itself and keeps
// 8 bits per pixel, rendering in tiles; poppler alone renders the page in one 32-bit picture.
void BM_OurPageImageHugeAutoDpi(benchmark::State& state)
{
    resetPeakMemory();
    const double before = peakMegabytes();
    zorvex::TKroPDFLibrary library;
    zorvex::TKroVectorImage image;
    image.SetQuickPDF(&library);
    image.SetUsingPDFLibrary(true);
    if (!image.LoadPDFFile(corpusPdf(kHuge), 1, -1)) {
        state.SkipWithError("load failed");
        return;
    }
    image.UpdateDPI(-1, -1);
    image.SetPage(1);
    for (auto _ : state) {
        if (!image.QuickPDFToBitmap(true))
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(image.BitmapHdl().image().constBits());
    }
    state.counters["dpi"] = image.DPI();
    state.counters["raster_MB"] = double(image.BitmapHdl().image().sizeInBytes()) / (1 << 20);
    state.counters["peak_MB"] = peakMegabytes() - before;
}
BENCHMARK(BM_OurPageImageHugeAutoDpi)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PopplerHuge72(benchmark::State& state)
{
    resetPeakMemory();
    const double before = peakMegabytes();
    popplerAlone(state, kHuge, 72);
    state.counters["peak_MB"] = peakMegabytes() - before;
}
BENCHMARK(BM_PopplerHuge72)->Unit(benchmark::kMillisecond)->Iterations(1);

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
