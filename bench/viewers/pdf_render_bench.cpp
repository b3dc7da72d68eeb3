// Rendering every corpus PDF page through our page image (and two through the PDF library alone),
// beside poppler alone rendering the same page at the same resolution with the same render hints
// into its own 32-bit picture; a small layered page shows what the page image adds to a page that
// costs poppler little. Runs are repeated, in a random order across benchmarks, for a median. Each
// run on the huge scan reports the peak memory it took beyond what the process held before it.
// Before timing, one picture of each side is compared (the darkness of their 8 x 8 pixel blocks).
//
// The first open: what a person waits for on opening a page in a fresh process, the file loaded
// and its first page rendered at 150 DPI (the huge scan at 72). Each round starts a child process
// of this program for each side, one after the other, which reports the seconds its load and
// render took (the process's own start-up, the same for both, is not counted).
// The page image is loaded without the parse for snapping that the viewer runs after showing a
// page: poppler has nothing like it (bench_pdf_content times it beside qpdf's tokenizer). The
// children's pictures are those the same code makes in this process, compared before timing.
//
// The summary gives each pair's ratio of medians.
#include "bench/command_line.h"
#include "bench/run_medians.h"
#include "platform/pdf/pdf_library.h"
#include "viewers/vector_image.h"

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// ----- comparing pictures ---------------------------------------------------------------------

// A picture as the darkness of its 8 x 8 pixel blocks (0 white; the last partial blocks dropped):
// small enough to keep for every page, and alike for two renderings of the same page that differ
// only in how their edges are smoothed.
struct Digest {
    int width = 0; // in blocks
    int height = 0;
    std::vector<quint32> blocks;
};

Digest digestOf(const QImage& image)
{
    constexpr int Block = 8;
    Digest d;
    d.width = image.width() / Block;
    d.height = image.height() / Block;
    d.blocks.assign(std::size_t(d.width) * std::size_t(d.height), 0);
    const QVector<QRgb> table = image.colorTable();
    std::array<int, 256> greyOf {};
    for (int i = 0; i < 256; ++i)
        greyOf[std::size_t(i)] = i < table.size() ? qGray(table[i]) : i;
    for (int y = 0; y < d.height * Block; ++y) {
        const uchar* line = image.constScanLine(y);
        quint32* row = d.blocks.data() + std::size_t(y / Block) * std::size_t(d.width);
        for (int x = 0; x < d.width * Block; ++x) {
            int grey = 0;
            switch (image.format()) {
            case QImage::Format_Indexed8:
                grey = greyOf[line[x]];
                break;
            case QImage::Format_Grayscale8:
                grey = line[x];
                break;
            default:
                grey = qGray(reinterpret_cast<const QRgb*>(line)[x]);
                break;
            }
            row[x / Block] += quint32(255 - grey);
        }
    }
    return d;
}

// How far apart two pictures are: their blocks' darkness compared, as a share of their darkness
// (0 the same picture, 1 nothing in common or other sizes).
double apart(const Digest& a, const Digest& b)
{
    if (a.width != b.width || a.height != b.height || a.blocks.empty())
        return 1;
    double diff = 0, total = 0;
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        diff += std::abs(double(a.blocks[i]) - double(b.blocks[i]));
        total += double(a.blocks[i]) + double(b.blocks[i]);
    }
    return total > 0 ? diff / total : 0;
}

// The most two renderings of a page may differ: poppler's own picture and ours come from the same
// drawing calls, ours kept in 8 bits.
constexpr double kMostApart = 0.05;

// ----- the two sides ---------------------------------------------------------------------------

// The page image on a page: loaded, and its first page rendered at Dpi into its 8-bit raster.
struct OurPage {
    zorvex::TKroPDFLibrary library;
    zorvex::TKroVectorImage image;

    bool open(const QString& path, int dpi, bool parse = true)
    {
        image.SetQuickPDF(&library);
        image.SetUsingPDFLibrary(true);
        image.SetDoNotParse(!parse);
        if (!image.LoadPDFFile(path, 1, -1))
            return false;
        image.UpdateDPI(dpi, dpi);
        return true;
    }
    bool render()
    {
        image.SetPage(1);
        return image.DPI() > 0 && !image.BitmapHdl().image().isNull();
    }
    const QImage& picture() const { return image.BitmapHdl().image(); }
};

// Poppler alone on the same page with the same render hints.
struct PopplerPage {
    std::unique_ptr<Poppler::Document> document;
    std::unique_ptr<Poppler::Page> page;
    QImage picture;

    bool open(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        document = Poppler::Document::loadFromData(file.readAll());
        if (!document)
            return false;
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        document->setRenderHint(Poppler::Document::ThinLineSolid);
        page = document->page(0);
        return page != nullptr;
    }
    bool render(double dpi)
    {
        picture = page->renderToImage(dpi, dpi);
        return !picture.isNull();
    }
};

// One picture of each side at Dpi compared, once per page and resolution. The huge scan is
// compared at 72 DPI only: the same drawing calls at 150 DPI make pictures of 306 MB and 1.2 GB
// that take the better part of a minute a pair, for the same answer.
bool picturesAgree(benchmark::State& state, const QString& path, int dpi)
{
    static std::map<std::pair<QString, int>, double> known;
    if (path == corpusPdf(kHuge))
        dpi = 72;
    const auto key = std::make_pair(path, dpi);
    if (!known.count(key)) {
        Digest ours, theirs;
        {
            OurPage page;
            if (page.open(path, dpi) && page.render())
                ours = digestOf(page.picture());
        }
        {
            PopplerPage page;
            if (page.open(path) && page.render(dpi))
                theirs = digestOf(page.picture);
        }
        known[key] = apart(ours, theirs);
    }
    state.counters["apart"] = known[key];
    if (known[key] <= kMostApart)
        return true;
    state.SkipWithError("the pictures differ");
    return false;
}

void ourLibrary(benchmark::State& state, const QString& path, double dpi)
{
    if (!picturesAgree(state, path, int(dpi)))
        return;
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
    if (!picturesAgree(state, path, dpi))
        return;
    const PeakMemory peak;
    OurPage page;
    if (!page.open(path, dpi) || !page.render()) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        if (!page.image.QuickPDFToBitmap(true))
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(page.picture().constBits());
    }
    if (page.image.DPI() != dpi)
        state.SkipWithError("rendered at another resolution");
    state.counters["peak_MB"] = peak.megabytes();
    state.counters["raster_MB"] = double(page.picture().sizeInBytes()) / (1 << 20);
}

// The peer: poppler alone, into its own 32-bit picture.
void popplerAlone(benchmark::State& state, const QString& path, double dpi)
{
    if (!picturesAgree(state, path, int(dpi)))
        return;
    const PeakMemory peak;
    PopplerPage page;
    if (!page.open(path)) {
        state.SkipWithError("load failed");
        return;
    }
    QSize size;
    for (auto _ : state) {
        if (!page.render(dpi))
            state.SkipWithError("render failed");
        size = page.picture.size();
        benchmark::DoNotOptimize(page.picture.constBits());
    }
    state.counters["peak_MB"] = peak.megabytes();
    state.counters["raster_MB"] = double(size.width()) * size.height() * 4 / (1 << 20);
}

// ----- the first open, in a fresh process --------------------------------------------------------

constexpr const char* kChildFlag = "--first-open";

// The child: opens Path and renders its first page at Dpi through one side, and prints the
// seconds the load and the render took.
int firstOpenChild(const QString& side, int dpi, const QString& path)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    Clock::time_point start, loaded, done;
    if (side == QLatin1String("ours")) {
        // The page image belongs to the viewer, made with its window before any file is opened.
        OurPage page;
        start = Clock::now();
        if (!page.open(path, dpi, false))
            return 2;
        loaded = Clock::now();
        if (!page.render())
            return 3;
        done = Clock::now();
    } else {
        PopplerPage page;
        start = Clock::now();
        if (!page.open(path))
            return 2;
        loaded = Clock::now();
        if (!page.render(dpi))
            return 3;
        done = Clock::now();
    }
    std::printf("%.9f %.9f\n", seconds(loaded - start), seconds(done - loaded));
    return 0;
}

// One first open in a child process; false when the child failed.
bool runChild(const QString& side, int dpi, const QString& path, double& load, double& render)
{
    QProcess child;
    child.start(
        QCoreApplication::applicationFilePath(), { QString::fromLatin1(kChildFlag), side, QString::number(dpi), path });
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 2)
        return false;
    bool okLoad = false, okRender = false;
    load = words[0].toDouble(&okLoad);
    render = words[1].toDouble(&okRender);
    return okLoad && okRender;
}

// A round is two children, one a side, one after the other, the side that goes first turning
// from round to round: both sides meet the machine as it is at that moment. The round's time is
// our child's load and render; poppler's is reported beside it ("poppler_ms"). The pictures the
// children make are those the same code makes here, compared once before timing.
void firstOpen(benchmark::State& state, const QString& path, int dpi)
{
    if (!picturesAgree(state, path, dpi))
        return;
    const QString sides[] = { QStringLiteral("ours"), QStringLiteral("poppler") };
    double load[2] = {}, render[2] = {};
    int round = 0;
    for (auto _ : state) {
        double seconds[2] = {};
        for (int k = 0; k < 2; ++k) {
            const int side = (round + k) % 2;
            double l = 0, r = 0;
            if (!runChild(sides[side], dpi, path, l, r)) {
                state.SkipWithError("the child failed");
                return;
            }
            load[side] += l;
            render[side] += r;
            seconds[side] = l + r;
        }
        ++round;
        state.SetIterationTime(seconds[0]);
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["load_ms"] = load[0] * 1000 / n;
        state.counters["render_ms"] = render[0] * 1000 / n;
        state.counters["poppler_load_ms"] = load[1] * 1000 / n;
        state.counters["poppler_render_ms"] = render[1] * 1000 / n;
        state.counters["poppler_ms"] = (load[1] + render[1]) * 1000 / n;
    }
}

// ----- registration --------------------------------------------------------------------------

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
        zorvex::bench::DefaultRepetitions(
            benchmark::RegisterBenchmark(ours.c_str(), ourLibrary, corpusPdf(c.file), 150.0)
                ->Unit(benchmark::kMillisecond),
            7);
        add(ours, std::string("BM_Poppler") + c.label + "150");
    }
    auto addPair = [&](const std::string& label, const QString& path) {
        const std::string ours = "BM_OurPageImage" + label + "150";
        const std::string theirs = "BM_Poppler" + label + "150";
        zorvex::bench::DefaultRepetitions(
            benchmark::RegisterBenchmark(ours.c_str(), ourPageImage, path, 150)->Unit(benchmark::kMillisecond), 7);
        zorvex::bench::DefaultRepetitions(
            benchmark::RegisterBenchmark(theirs.c_str(), popplerAlone, path, 150.0)->Unit(benchmark::kMillisecond), 7);
        add(ours, theirs);
    };
    for (const Corpus& c : kCorpus)
        addPair(c.label, corpusPdf(c.file));
    addPair("Layered", layeredPage);
    for (const int dpi : { 72, 150 }) {
        const std::string ours = "BM_OurPageImageHuge" + std::to_string(dpi);
        const std::string theirs = "BM_PopplerHuge" + std::to_string(dpi);
        for (auto* b : { benchmark::RegisterBenchmark(ours.c_str(), ourPageImage, corpusPdf(kHuge), dpi),
                 benchmark::RegisterBenchmark(theirs.c_str(), popplerAlone, corpusPdf(kHuge), double(dpi)) }) {
            b->Unit(benchmark::kMillisecond);
            zorvex::bench::DefaultIterations(b, 1);
            zorvex::bench::DefaultRepetitions(b, 3);
        }
        add(ours, theirs);
    }
    // The first open of every corpus page in a fresh process, one child a round; the huge scan at
    // the page image's automatic resolution for it (72 DPI), as the viewer opens it: at 150 DPI
    // poppler's picture of it alone takes 1.2 GB and the better part of a minute a round.
    std::vector<std::pair<Corpus, int>> first;
    for (const Corpus& c : kCorpus)
        first.emplace_back(c, 150);
    first.emplace_back(Corpus { "Huge", kHuge }, 72);
    for (const auto& [c, dpi] : first) {
        const std::string name = std::string("BM_FirstOpen") + c.label + std::to_string(dpi);
        auto* b = benchmark::RegisterBenchmark(name.c_str(), firstOpen, corpusPdf(c.file), dpi)
                      ->Unit(benchmark::kMillisecond)
                      ->UseManualTime();
        zorvex::bench::DefaultIterations(b, 1);
        // A first open of a small page is a matter of a tenth of a second, where one slow round
        // in five moves a median: nine rounds. The huge scan's rounds take seconds each.
        zorvex::bench::DefaultRepetitions(b, std::string_view(c.file) == kHuge ? 5 : 9);
        // Poppler's side is the counter of the same benchmark.
        add(name, std::string());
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
        runs_.add(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [ours, theirs] : pairs_) {
            const double a = runs_.medianSeconds(ours) * 1000;
            const double b
                = theirs.empty() ? runs_.medianCounter(ours, "poppler_ms") : runs_.medianSeconds(theirs) * 1000;
            if (!(a > 0) || !(b > 0))
                continue;
            const std::string peer = theirs.empty() ? "poppler" : theirs;
            std::printf("%-30s %10.1f ms  %-28s %10.1f ms  ratio %5.2f", ours.c_str(), a, peer.c_str(), b, a / b);
            // Small pages take no memory beyond what the process held already.
            const double peakA = runs_.medianCounter(ours, "peak_MB"), peakB = runs_.medianCounter(theirs, "peak_MB");
            if (peakA > 0 && peakB > 0)
                std::printf("  peak %7.1f MB vs %7.1f MB", peakA, peakB);
            std::printf("\n");
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    zorvex::bench::RunMedians runs_;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0)
        return firstOpenChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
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
