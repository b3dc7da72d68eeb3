// Rendering corpus PDF pages through our PDF library and page image, beside poppler alone
// rendering the same page at the same resolution with the same render hints into its own 32-bit
// picture. Runs of one iteration are repeated for a median. Each run on the huge scan reports
// the peak memory it took beyond what the process held before it; the summary gives each pair's
// ratio of medians.
#include "platform/pdf/pdf_library.h"
#include "viewers/vector_image.h"

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

QString corpusPdf(const char* name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/pdf/") + QString::fromLatin1(name);
}

constexpr const char* kFlange = "qcad_flange_A3.pdf";
constexpr const char* kScan = "ocrmypdf_ccitt_scanned-page_G4.pdf";
// 35000 x 35000 pixels of CCITT G4 on an 8400-point page.
constexpr const char* kHuge = "ocrmypdf_hugemono_35000px_G4.pdf";

constexpr int kRepetitions = 3;

double statusMegabytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024;
    }
    return 0;
}

// The peak resident memory of the work between construction and megabytes(), beyond what the
// process held at construction: the kernel's peak is set back to the memory held now.
class PeakMemory {
public:
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        before_ = statusMegabytes("VmRSS");
    }
    double megabytes() const { return statusMegabytes("VmHWM") - before_; }

private:
    double before_ = 0;
};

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

// The page image: render into its 8-bit raster (the page's content is parsed once, when the page
// is set, outside the timed loop).
void ourPageImage(benchmark::State& state, const char* name, int dpi)
{
    const PeakMemory peak;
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
    if (image.DPI() != dpi)
        state.SkipWithError("rendered at another resolution");
    state.counters["peak_MB"] = peak.megabytes();
    state.counters["raster_MB"] = double(image.BitmapHdl().image().sizeInBytes()) / (1 << 20);
}

// The peer: poppler alone, into its own 32-bit picture.
void popplerAlone(benchmark::State& state, const char* name, double dpi)
{
    const PeakMemory peak;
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
    QSize size;
    for (auto _ : state) {
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull())
            state.SkipWithError("render failed");
        size = image.size();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["peak_MB"] = peak.megabytes();
    state.counters["raster_MB"] = double(size.width()) * size.height() * 4 / (1 << 20);
}

void BM_OurLibraryFlange150(benchmark::State& state)
{
    ourLibrary(state, kFlange, 150);
}
void BM_OurPageImageFlange150(benchmark::State& state)
{
    ourPageImage(state, kFlange, 150);
}
void BM_PopplerFlange150(benchmark::State& state)
{
    popplerAlone(state, kFlange, 150);
}
void BM_OurLibraryScan150(benchmark::State& state)
{
    ourLibrary(state, kScan, 150);
}
void BM_PopplerScan150(benchmark::State& state)
{
    popplerAlone(state, kScan, 150);
}
BENCHMARK(BM_OurLibraryFlange150)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_OurPageImageFlange150)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PopplerFlange150)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_OurLibraryScan150)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PopplerScan150)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The huge scan at 72 DPI (the page image's automatic resolution for it) and at 150 DPI.
void BM_OurPageImageHuge72(benchmark::State& state)
{
    ourPageImage(state, kHuge, 72);
}
void BM_PopplerHuge72(benchmark::State& state)
{
    popplerAlone(state, kHuge, 72);
}
void BM_OurPageImageHuge150(benchmark::State& state)
{
    ourPageImage(state, kHuge, 150);
}
void BM_PopplerHuge150(benchmark::State& state)
{
    popplerAlone(state, kHuge, 150);
}
BENCHMARK(BM_OurPageImageHuge72)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_PopplerHuge72)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_OurPageImageHuge150)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_PopplerHuge150)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);

// Prints the usual table, then each pair's ratio of median times and the peak memory of each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            Median& m = medians_[run.run_name.function_name];
            m.seconds = run.GetAdjustedRealTime();
            const auto peak = run.counters.find("peak_MB");
            if (peak != run.counters.end())
                m.peakMegabytes = peak->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> pairs[] = {
            { "BM_OurLibraryFlange150", "BM_PopplerFlange150" },
            { "BM_OurPageImageFlange150", "BM_PopplerFlange150" },
            { "BM_OurLibraryScan150", "BM_PopplerScan150" },
            { "BM_OurPageImageHuge72", "BM_PopplerHuge72" },
            { "BM_OurPageImageHuge150", "BM_PopplerHuge150" },
        };
        for (const auto& [ours, theirs] : pairs) {
            const auto a = medians_.find(ours);
            const auto b = medians_.find(theirs);
            if (a == medians_.end() || b == medians_.end() || b->second.seconds <= 0)
                continue;
            std::printf("%-26s %10.1f ms  %-20s %10.1f ms  ratio %5.2f", ours, a->second.seconds, theirs,
                b->second.seconds, a->second.seconds / b->second.seconds);
            // Small pages take no memory beyond what the process held already.
            if (a->second.peakMegabytes > 0 && b->second.peakMegabytes > 0)
                std::printf("  peak %7.1f MB vs %7.1f MB", a->second.peakMegabytes, b->second.peakMegabytes);
            std::printf("\n");
        }
    }

private:
    struct Median {
        double seconds = 0;
        double peakMegabytes = -1;
    };
    std::map<std::string, Median> medians_;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
