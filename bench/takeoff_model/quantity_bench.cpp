// Quantities of 10,000 area cells of 200 points each through the engine (each cell made current,
// then its perimeter and area), beside a peer that does the same arithmetic on plain arrays of the
// same points (segment sums and the shoelace area). Before timing, the two sums are checked to
// agree. Both report cells per second.
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/gkernel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace zorvex;

namespace {

constexpr int CellCount = 10000;
constexpr int PointsPerCell = 200;

// A closed star-shaped polygon: a move, 198 lines and a close back to the start.
std::vector<TKroRealPoint> cellPoints(int c)
{
    std::vector<TKroRealPoint> pts;
    pts.reserve(PointsPerCell);
    const double cx = 1000 + 13.0 * (c % 97);
    const double cy = 1000 + 7.0 * (c % 89);
    for (int p = 0; p < PointsPerCell - 1; ++p) {
        const double a = 2 * 3.141592653589793 * p / (PointsPerCell - 1);
        const double r = 300 + 40 * std::sin(5 * a) + (c % 11);
        pts.push_back(
            { std::round((cx + r * std::cos(a)) * 1000) / 1000, std::round((cy + r * std::sin(a)) * 1000) / 1000 });
    }
    pts.push_back(pts.front());
    return pts;
}

struct Project {
    TKroAdvDrawListOS engine;
    std::vector<std::vector<TKroRealPoint>> points;

    Project()
    {
        GKernel::SetGeomTolerance(1e-12);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        TKroCellListOS* cells = engine.DrawingListOS().celllist();
        points.reserve(CellCount);
        for (int c = 0; c < CellCount; ++c) {
            cells->newCellInfo(QStringLiteral("A%1").arg(c + 1));
            cells->SetTabletAction(taArea);
            points.push_back(cellPoints(c));
            TKroPointList* list = cells->pointlist();
            const auto& pts = points.back();
            for (std::size_t p = 0; p < pts.size(); ++p)
                list->AddPoint(p == 0 ? daMove : (p + 1 == pts.size() ? daClose : daLine), pts[p]);
        }
        engine.SetUnits(1);
        engine.XRes = 200;
        engine.YRes = 200;
        engine.SetAdjFactor(4);
    }
};

Project& project()
{
    static Project p;
    return p;
}

// Every cell made current and its perimeter and area calculated; the sum of the results.
double engineQuantities(Project& p)
{
    TKroCellListOS* cells = p.engine.DrawingListOS().celllist();
    double sum = 0;
    for (int c = 0; c < CellCount; ++c) {
        cells->SetCellIndex(c);
        p.engine.CalcContLength();
        p.engine.CalcArea(true);
        sum += p.engine.digLength() + p.engine.digArea();
    }
    return sum;
}

// The same arithmetic on the points as doubles: inches times factor, segment lengths and shoelace.
double peerQuantities(const Project& p)
{
    double sum = 0;
    for (const auto& pts : p.points) {
        double length = 0, twice = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const double x0 = pts[i - 1].X / 200, y0 = pts[i - 1].Y / 200;
            const double x1 = pts[i].X / 200, y1 = pts[i].Y / 200;
            length += std::hypot((x1 - x0) * 4, (y1 - y0) * 4);
            twice += x0 * y1 - x1 * y0;
        }
        sum += length + std::fabs(twice) / 2 * 16;
    }
    return sum;
}

// Both sides sum the same quantities (to rounding: the peer takes other paths to the same values).
bool sidesAgree()
{
    static const bool agree = [] {
        Project& p = project();
        const double ours = engineQuantities(p);
        const double peer = peerQuantities(p);
        return std::fabs(ours - peer) <= 1e-9 * std::fabs(peer);
    }();
    return agree;
}

void BM_EngineCellQuantities(benchmark::State& state)
{
    if (!sidesAgree())
        return state.SkipWithError("the peer computes other quantities");
    Project& p = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(engineQuantities(p));
    state.counters["cells/s"] = benchmark::Counter(double(state.iterations()) * CellCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineCellQuantities)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerPlainArrays(benchmark::State& state)
{
    if (!sidesAgree())
        return state.SkipWithError("the peer computes other quantities");
    const Project& p = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(peerQuantities(p));
    state.counters["cells/s"] = benchmark::Counter(double(state.iterations()) * CellCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeerPlainArrays)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
