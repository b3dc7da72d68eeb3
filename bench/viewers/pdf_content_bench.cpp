// The content parser on real and generated pages, beside qpdf's own content tokenizer
// (parseContentStream with a callback that only counts) on the same decoded bytes. Throughput is
// in decoded content bytes; the summary gives the ratio and the memory the entities take.
#include "bench/command_line.h"
#include "bench/run_medians.h"
#include "tests/pdf_text_builder.h"
#include "viewers/pdf_parser.h"

#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

using namespace zorvex;

// Holds what both parsers read: the open document, page 1's content bytes and the layer table. The
// parser is handed pointers into the document and the table, so a BenchPage has to outlive the
// benchmarks that use it.
struct BenchPage {
    std::unique_ptr<PdfDocument> doc;
    std::string content;
    TLayerOCGArray table;
};

// The page with its layer table; a document without layers gets one, so that entities are kept.
BenchPage loadPage(std::unique_ptr<PdfDocument> doc)
{
    BenchPage p;
    p.content = doc->page(1).contents();
    const auto items = doc->orderItems(doc->optionalContentConfig());
    // Slot 0 is left at its default and layer i goes to slot i + 1: 200 layers make 201 slots,
    // while a document without layers still gets two, slot 1 being the added layer.
    p.table.resize(std::max<size_t>(items.size(), 1) + 1);
    for (size_t i = 0; i < items.size(); ++i) {
        p.table[i + 1].OCG = doc->ocgId(items[i].ocg);
        p.table[i + 1].ObjectNumber = items[i].ocg.objectNumber();
    }
    // Moved last, since the content, the layers and their ids are all read through doc above.
    p.doc = std::move(doc);
    return p;
}

BenchPage flangePage()
{
    return loadPage(PdfDocument::openFile(std::string(ZORVEX_SOURCE_DIR) + "/../shared/corpus/pdf/qcad_flange_A3.pdf"));
}

// 500,000 path operators (m, l, c, re, h) of CAD-like lines, arcs and hatches in 200 layers.
BenchPage generatedPage()
{
    // The seed is fixed, so every run of the same build parses the same page.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(0, 1190);
    auto num = [&] {
        char b[16];
        std::snprintf(b, sizeof b, "%.2f", coord(rng));
        return std::string(b);
    };
    const int layers = 200;
    test::OnePagePdf pdf;
    for (int i = 0; i < layers; ++i)
        pdf.layerNames.push_back("Layer " + std::to_string(i + 1));
    pdf.pageEntries = "/MediaBox [0 0 1191 842]";
    std::string& c = pdf.content;
    c.reserve(12 << 20);
    int ops = 0;
    int section = 0;
    // A full section of 500 shapes adds 950 counted operators: 450 lines and curves at two each
    // and 50 rectangles at one. The target is thus reached in section 527, and as a two-operator
    // shape can straddle it, the count ends at 500,001.
    while (ops < 500000) {
        // The section number wraps, so section 200 draws in L1 again and layers recur in separate
        // stretches of the content.
        c += "/OC /L" + std::to_string(section % layers + 1) + " BDC\nq 0.35 w 0 0 0 RG\n";
        for (int k = 0; k < 500 && ops < 500000; ++k) {
            switch (k % 10) {
            case 7:
                c += num() + " " + num() + " m " + num() + " " + num() + " " + num() + " " + num() + " " + num() + " "
                    + num() + " c S\n";
                // Only path construction counts (here m and c); painting, state and marked-content
                // operators come on top.
                ops += 2;
                break;
            case 9:
                c += num() + " " + num() + " 20.5 10.25 re f\n";
                ops += 1;
                break;
            default:
                c += num() + " " + num() + " m " + num() + " " + num() + " l S\n";
                ops += 2;
            }
        }
        // Closes the q and BDC opened above, also when the inner loop stops early, so the content
        // stays balanced.
        c += "Q\nEMC\n";
        ++section;
    }
    return loadPage(PdfDocument::openMemory(pdf.build()));
}

// Filled by parseOurs and read by RatioReporter::Finalize, under the full benchmark name; a
// repetition overwrites the value of the one before.
std::map<std::string, double> memoryPerPoint;

void parseOurs(benchmark::State& state, const BenchPage& page, const std::string& name)
{
    TKroPDFEntityArrayByLayer arrays;
    for (auto _ : state) {
        // One entity array for each layer table slot. Being inside the timed loop, this also
        // charges each iteration with releasing the entities of the previous one; those of the
        // last iteration remain for the counters below.
        arrays.assign(page.table.size(), TKroPDFEntityArray());
        TPDFParser parser;
        parser.SetPdfDocument(page.doc.get());
        parser.SetPageDict(page.doc->page(1));
        parser.SetPageString(page.content);
        parser.SetOCGStateList(&page.doc->ocgStates());
        parser.SetEntities(&arrays);
        parser.SetLayerTable(&page.table);
        parser.SetDPI(150);
        if (!parser.Parse())
            state.SkipWithError(parser.ErrorDesc().c_str());
        benchmark::DoNotOptimize(arrays.data());
    }
    size_t bytes = 0;
    size_t points = 0;
    size_t entities = 0;
    for (const TKroPDFEntityArray& a : arrays) {
        bytes += a.memoryBytes();
        points += static_cast<size_t>(a.pointCount());
        entities += static_cast<size_t>(a.size());
    }
    // The library turns this total into bytes_per_second, the counter that the summary compares.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.content.size()));
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["points"] = static_cast<double>(points);
    // Takes off 16 bytes a point for x and y: 2,000 bytes for 100 points leave 4 bytes a point.
    // Without points the result is 0 rather than a division by zero.
    const double beyond = points ? (static_cast<double>(bytes) - 16.0 * points) / points : 0;
    state.counters["bytes_per_point_beyond_xy"] = beyond;
    memoryPerPoint[name] = beyond;
}

// qpdf's tokenizer and operand parser over the same bytes, counting what it finds.
class CountingCallbacks : public QPDFObjectHandle::ParserCallbacks {
public:
    // Operands and operators arrive here alike, so the count is of objects, not of operators.
    void handleObject(QPDFObjectHandle, size_t, size_t) override { ++objects; }
    void handleEOF() override { }
    size_t objects = 0;
};

void parseQpdf(benchmark::State& state, const BenchPage& page)
{
    QPDF qpdf;
    qpdf.emptyPDF();
    // The stream is built from bytes already decoded, so the loop times tokenizing and no
    // decompression. The empty document above serves as its owner.
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&qpdf, page.content);
    for (auto _ : state) {
        CountingCallbacks counter;
        QPDFObjectHandle::parseContentStream(stream, &counter);
        benchmark::DoNotOptimize(counter.objects);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.content.size()));
}

// Prints the usual table, then each page's speed against qpdf's (medians of the repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        runs_.add(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // These labels must match those in main, as the benchmark names are put together from them
        // in both places.
        for (const char* page : { "Flange", "Generated500k" }) {
            const std::string name = "BM_Parser_" + std::string(page);
            const double ours = runs_.medianCounter(name, "bytes_per_second");
            const double theirs = runs_.medianCounter("BM_Qpdf_" + std::string(page), "bytes_per_second");
            // A page is left out unless both sides have a positive speed, which also keeps the
            // division valid. A ratio above 1 means our parser is faster: 200 against 10 MB/s
            // prints 20.0x.
            if (ours > 0 && theirs > 0)
                std::printf("%-14s parser %8.1f MB/s   qpdf %6.1f MB/s   ratio %5.1fx   %.1f bytes per point beyond "
                            "its coordinates\n",
                    page, ours / 1e6, theirs / 1e6, ours / theirs, memoryPerPoint[name]);
        }
    }

private:
    zorvex::bench::RunMedians runs_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The pages belong to main, so that their qpdf documents are gone before the exit handlers
    // take down what qpdf relies on.
    const BenchPage flange = flangePage();
    const BenchPage generated = generatedPage();
    const std::pair<const char*, const BenchPage*> pages[] = { { "Flange", &flange }, { "Generated500k", &generated } };
    for (const auto& [name, page] : pages) {
        const std::string ours = std::string("BM_Parser_") + name;
        // The lambda copies the page pointer and the name, because the loop variables are gone by
        // the time the benchmarks run; the pages themselves stay alive in main.
        benchmark::RegisterBenchmark(
            ours.c_str(), [page = page, ours](benchmark::State& state) { parseOurs(state, *page, ours); })
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::Repetitions<3>);
        benchmark::RegisterBenchmark((std::string("BM_Qpdf_") + name).c_str(),
            [page = page](benchmark::State& state) { parseQpdf(state, *page); })
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::Repetitions<3>);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
