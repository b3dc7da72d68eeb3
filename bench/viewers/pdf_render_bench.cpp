// Rendering every corpus PDF page through our page image (and two through the PDF library alone),
// beside poppler alone rendering the same page at the same resolution with the same render hints
// into its own 32-bit picture; a small layered page shows what the page image adds to a page that
// costs poppler little. Runs are repeated, in a random order across benchmarks, for a median. Each
// run on the huge scan reports the peak memory it took beyond what the process held before it;
// the summary gives each pair's ratio of medians.
#include "platform/pdf/pdf_library.h"
#include "viewers/vector_image.h"

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

QString corpusPdf(const char* name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/pdf/") + QString::fromLatin1(name);
}

constexpr const char* kFlange = "qcad_flange_A3.pdf";
constexpr const char* kScan = "ocrmypdf_ccitt_scanned-page_G4.pdf";
// 35000 x 35000 pixels of CCITT G4 on an 8400-point page.
constexpr const char* kHuge = "ocrmypdf_hugemono_35000px_G4.pdf";

constexpr int kRepetitions = 7;
constexpr int kHugeRepetitions = 3;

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

void ourLibrary(benchmark::State& state, const QString& path, double dpi)
{
    zorvex::PdfLibrary library;
    if (library.LoadFromFile(path) != 1) {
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
void ourPageImage(benchmark::State& state, const QString& path, int dpi)
{
    const PeakMemory peak;
    zorvex::TKroPDFLibrary library;
    zorvex::TKroVectorImage image;
    image.SetQuickPDF(&library);
    image.SetUsingPDFLibrary(true);
    if (!image.LoadPDFFile(path, 1, -1)) {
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
void popplerAlone(benchmark::State& state, const QString& path, double dpi)
{
    const PeakMemory peak;
    QFile file(path);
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

// Every corpus page through the page image beside poppler alone, at 150 DPI; the huge scan also
// at 72 DPI (the page image's automatic resolution for it), one render a run.
struct Corpus {
    const char* label;
    const char* file;
};

// A small Letter page of two layers, lines and a fill, some in colour: a page whose drawing
// costs little, so that what the page image adds to poppler shows.
QString writeLayeredPage(const QTemporaryDir& dir)
{
    const std::string content = "/OC /L1 BDC 0 G 2 w 100 100 m 500 100 l S 100 120 m 500 620 l S EMC "
                                "/OC /L2 BDC 1 0 0 RG 2 w 100 300 m 500 300 l S 0 0 1 rg 200 400 50 50 re f EMC";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] /D << /Order [4 0 R 5 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << /Properties << /L1 4 "
        "0 R /L2 5 0 R >> >> >>",
        "<< /Type /OCG /Name (Walls) >>",
        "<< /Type /OCG /Name (Doors) >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.5\n";
    std::string xref = "xref\n0 7\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        xref += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t start = pdf.size();
    pdf += xref + "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
    const QString path = dir.filePath(QStringLiteral("layered.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf.data(), qint64(pdf.size())) != qint64(pdf.size()))
        return {};
    return path;
}
constexpr Corpus kCorpus[] = {
    { "Flange", kFlange },
    { "Adapterplatte", "edocr2_Adapterplatte_solidworks2018_A3.pdf" },
    { "Aufspannung", "edocr2_Aufspannung_Ecke_solidworks2019_A4.pdf" },
    { "Scan", kScan },
};

std::vector<std::pair<std::string, std::string>> registerBenchmarks(const QString& layeredPage)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    auto add = [&](const std::string& ours, const std::string& theirs) { pairs.emplace_back(ours, theirs); };
    // The library alone, without the page image around it.
    for (const Corpus& c : { kCorpus[0], kCorpus[3] }) {
        const std::string ours = std::string("BM_OurLibrary") + c.label + "150";
        benchmark::RegisterBenchmark(ours.c_str(), ourLibrary, corpusPdf(c.file), 150.0)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
        add(ours, std::string("BM_Poppler") + c.label + "150");
    }
    auto addPair = [&](const std::string& label, const QString& path) {
        const std::string ours = "BM_OurPageImage" + label + "150";
        const std::string theirs = "BM_Poppler" + label + "150";
        benchmark::RegisterBenchmark(ours.c_str(), ourPageImage, path, 150)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(theirs.c_str(), popplerAlone, path, 150.0)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
        add(ours, theirs);
    };
    for (const Corpus& c : kCorpus)
        addPair(c.label, corpusPdf(c.file));
    addPair("Layered", layeredPage);
    for (const int dpi : { 72, 150 }) {
        const std::string ours = "BM_OurPageImageHuge" + std::to_string(dpi);
        const std::string theirs = "BM_PopplerHuge" + std::to_string(dpi);
        benchmark::RegisterBenchmark(ours.c_str(), ourPageImage, corpusPdf(kHuge), dpi)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kHugeRepetitions);
        benchmark::RegisterBenchmark(theirs.c_str(), popplerAlone, corpusPdf(kHuge), double(dpi))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kHugeRepetitions);
        add(ours, theirs);
    }
    return pairs;
}

// Prints the usual table, then each pair's ratio of median times and the peak memory of each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            Median& m = medians_[run.run_name.function_name];
            m.milliseconds = run.GetAdjustedRealTime();
            const auto peak = run.counters.find("peak_MB");
            if (peak != run.counters.end())
                m.peakMegabytes = peak->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [ours, theirs] : pairs_) {
            const auto a = medians_.find(ours);
            const auto b = medians_.find(theirs);
            if (a == medians_.end() || b == medians_.end() || b->second.milliseconds <= 0)
                continue;
            std::printf("%-30s %10.1f ms  %-24s %10.1f ms  ratio %5.2f", ours.c_str(), a->second.milliseconds,
                theirs.c_str(), b->second.milliseconds, a->second.milliseconds / b->second.milliseconds);
            // Small pages take no memory beyond what the process held already.
            if (a->second.peakMegabytes > 0 && b->second.peakMegabytes > 0)
                std::printf("  peak %7.1f MB vs %7.1f MB", a->second.peakMegabytes, b->second.peakMegabytes);
            std::printf("\n");
        }
    }

private:
    struct Median {
        double milliseconds = 0;
        double peakMegabytes = -1;
    };
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, Median> medians_;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Repetitions of every benchmark in a random order, so that a change of the machine's load
    // during the run weighs on both sides of a pair alike (unless the caller chooses otherwise).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(),
            [](const char* a) { return std::strncmp(a, "--benchmark_enable_random_interleaving", 38) == 0; }))
        args.push_back(interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    const QTemporaryDir dir;
    RatioReporter reporter(registerBenchmarks(writeLayeredPage(dir)));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
