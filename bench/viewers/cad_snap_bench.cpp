/*
 * Times snap queries on one DXF drawing, then the index build and the file load behind them. The
 * drawing, its index and its extents are made once, on first use, and shared by the query and
 * build benchmarks, which reach them before their timed loops start. Tree search and full scan get
 * the same query list, because it is generated again from a fixed seed for each benchmark, so
 * their figures can be compared directly at either zoom.
 */
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_snap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

using namespace zorvex::cad;

namespace {

// The largest drawing of the corpus.
const QString& largest()
{
    static const QString path = QStringLiteral(ZORVEX_SOURCE_DIR)
        + QStringLiteral("/../shared/corpus/dxf/qcad_dl3dl-symbole-sheet_ac2000.dxf");
    return path;
}

struct Drawing {
    CadDocument doc = loadCadFile(largest());
    CadSnapIndex index;
    CadBox box;
    Drawing()
    {
        index.build(doc, doc.currentLayout);
        box = doc.extents(doc.currentLayout);
    }
};

Drawing& drawing()
{
    static Drawing d;
    return d;
}

// A thousand cursor positions over the drawing, half of them beside its line work, with the
// aperture of 48 pixels in a 1920 × 1080 window showing the whole drawing, or zoomed in `zoom`
// times.
std::vector<SnapQuery> queries(double zoom)
{
    Drawing& d = drawing();
    // The smaller ratio makes the whole box fit the window. For a box of 1920 by 1080 units at
    // zoom 1 this is 1 pixel per unit and the aperture is 48 units; at zoom 8 it is 6 units, while
    // the random positions still span the whole drawing.
    const double pixelsPerUnit = std::min(1920 / d.box.width(), 1080 / d.box.height()) * zoom;
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> ux(d.box.minX, d.box.maxX);
    std::uniform_real_distribution<double> uy(d.box.minY, d.box.maxY);
    // At most 30 pixels on each axis is about 42 pixels along the diagonal, so the piece's start
    // point stays nearer than the 48 pixel aperture.
    std::uniform_real_distribution<double> jitter(-30 / pixelsPerUnit, 30 / pixelsPerUnit);
    // Both ends of this distribution are included, hence the minus one; the index must hold at
    // least one piece.
    std::uniform_int_distribution<size_t> pick(0, d.index.pieces().size() - 1);
    std::vector<SnapQuery> out;
    for (int i = 0; i < 1000; ++i) {
        SnapQuery q;
        if (i % 2 == 0) {
            const SnapPiece& p = d.index.pieces()[pick(rng)];
            q.x = p.ax + jitter(rng);
            q.y = p.ay + jitter(rng);
        } else {
            q.x = ux(rng);
            q.y = uy(rng);
        }
        q.aperture = 48 / pixelsPerUnit;
        out.push_back(q);
    }
    return out;
}

template <typename Snap> void runQueries(benchmark::State& state, double zoom, Snap snap)
{
    const std::vector<SnapQuery> qs = queries(zoom);
    std::vector<double> micros;
    micros.reserve(qs.size());
    long found = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the percentiles describe the last pass only, whereas found adds
        // up over all of them and is divided by the iterations below.
        micros.clear();
        for (const SnapQuery& q : qs) {
            const auto t0 = std::chrono::steady_clock::now();
            const SnapResult r = snap(q);
            const auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(r);
            found += r.found;
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    // With 1000 sorted times these are elements 500 and 900.
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["found_pct"] = 100.0 * double(found) / double(state.iterations() * qs.size());
    state.SetItemsProcessed(state.iterations() * int64_t(qs.size()));
}

void BM_SnapTreeAtFit(benchmark::State& state)
{
    runQueries(state, 1, [](const SnapQuery& q) { return drawing().index.snap(q); });
}
BENCHMARK(BM_SnapTreeAtFit)->Unit(benchmark::kMillisecond);

// Peer: the same pieces, every one looked at for each query.
void BM_SnapScanAtFit(benchmark::State& state)
{
    runQueries(state, 1, [](const SnapQuery& q) { return drawing().index.snapByScan(q); });
}
BENCHMARK(BM_SnapScanAtFit)->Unit(benchmark::kMillisecond);

void BM_SnapTreeZoomed8(benchmark::State& state)
{
    runQueries(state, 8, [](const SnapQuery& q) { return drawing().index.snap(q); });
}
BENCHMARK(BM_SnapTreeZoomed8)->Unit(benchmark::kMillisecond);

void BM_SnapScanZoomed8(benchmark::State& state)
{
    runQueries(state, 8, [](const SnapQuery& q) { return drawing().index.snapByScan(q); });
}
BENCHMARK(BM_SnapScanZoomed8)->Unit(benchmark::kMillisecond);

// Building the index once a layout is shown, against reading the file it comes from.
void BM_SnapIndexBuild(benchmark::State& state)
{
    Drawing& d = drawing();
    for (auto _ : state) {
        // A fresh index per pass, so its destruction is timed along with the build.
        CadSnapIndex index;
        index.build(d.doc, d.doc.currentLayout);
        benchmark::DoNotOptimize(index.pieces().size());
    }
    state.counters["pieces"] = double(d.index.pieces().size());
}
BENCHMARK(BM_SnapIndexBuild)->Unit(benchmark::kMillisecond);

void BM_LoadLargestDrawing(benchmark::State& state)
{
    for (auto _ : state) {
        CadDocument doc = loadCadFile(largest());
        benchmark::DoNotOptimize(doc.blocks.size());
    }
}
BENCHMARK(BM_LoadLargestDrawing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
