// The host's way of reading quantities: workbooks of 2,500 to 20,000 area cells of 20 points, each
// cell selected by its reference through the digitizer interface (SRC) and its quantity read back
// (Digitize_ChangeScale), beside the engine alone selecting the same cells and calculating their
// perimeters and areas. Both report the time per cell, which must not grow with the workbook, and
// must sum the same quantities.
#include "takeoff_model/cell_list.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/kro_adv_digif_osm.h"

#include "bench/growth_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace zorvex;

namespace {

// Builds one workbook per size behind a stub window and times two ways of reading it. A Project's
// factory hands the digitizer a BenchWindow and keeps a pointer to it, so both sides work on the
// same engine and the same cell list. The references built with the cells drive both loops in the
// same order. Each benchmark first compares the two sums, which also builds the project outside
// the timed loop, and main frees the projects while the application still exists.
constexpr int CellCounts[] = { 2500, 5000, 10000, 20000 };
constexpr int PointsPerCell = 20;

// Gives fixed answers to the window calls, so that no dialog or settings work enters the timing.
// The file name and page are those of the drawing that Project adds.
class BenchWindow : public TfrmAdvOSTakeoff_Base, public IKroOSMTakeoffWindow {
public:
    TfrmAdvOSTakeoff_Base& Form() override { return *this; }
    QString FileName() const override { return QStringLiteral("/jobs/plan.tif"); }
    int Page() const override { return 1; }
    int Rotation() const override { return 0; }
    void SetFileNamePaged(const QString&, int) override { }
    void SetSuppressLoadMessages(bool) override { }
    bool GetNextPrintCell(QString&, QString&) override { return false; }
    QRect DrawingRectangle() const override { return {}; }
    bool UseVector() const override { return false; }
    void SetUseVector(bool) override { }
    bool ShowLayerPanel() const override { return false; }
    void SetShowLayerPanel(bool) override { }
    bool EnableAutoScroll() const override { return false; }
    void SetEnableAutoScroll(bool) override { }
    int RubberBandWidth() const override { return 1; }
    void SetRubberBandWidth(int) override { }
    void SaveWindowSettings() override { }
};

// Turns a zero-based cell index into a one-based sheet row: index 0 gives Sheet1!$A$1, the cell
// that Project names A1.
QString cellRef(int c)
{
    return QStringLiteral("Sheet1!$A$%1").arg(c + 1);
}

struct Project {
    // Not owned here: the factory returns the owning pointer to the digitizer's side, so this is
    // only for use while the digitizer lives.
    BenchWindow* window = nullptr;
    std::unique_ptr<TKroAdvDigitizer_InterfaceOSM> digitizer;
    QStringList refs;

    explicit Project(int CellCount)
    {
        GKernel::SetGeomTolerance(1e-12);
        TKroOSMFactories factories;
        // The lambda captures this, so a Project must stay at one address; the map therefore holds
        // it through a unique_ptr.
        factories.Window = [this](TKroAdvDigitizer_InterfaceOSM&) {
            auto w = std::make_unique<BenchWindow>();
            window = w.get();
            return w;
        };
        // Construction has to run the factory, since the next line already uses window.
        digitizer = std::make_unique<TKroAdvDigitizer_InterfaceOSM>(nullptr, factories);
        TKroAdvDrawListN& engine = window->DrawListN();
        engine.DrawingListOS().AddDrawing(QStringLiteral("/jobs/plan.tif"), 1, 4, 4);
        TKroCellListOS* cells = engine.DrawingListOS().celllist();
        for (int c = 0; c < CellCount; ++c) {
            refs << cellRef(c);
            cells->newCellInfo(QStringLiteral("A%1").arg(c + 1));
            cells->SetTabletAction(taArea);
            TKroPointList* list = cells->pointlist();
            // Radii run from 100 to 196, so neighbouring cells have different quantities.
            const double r = 100 + c % 97;
            for (int p = 0; p < PointsPerCell; ++p) {
                // Dividing by 19 rather than 20 brings the last point, p = 19, round to the full
                // circle, where it closes the outline on the first point.
                const double a = 2 * 3.141592653589793 * p / (PointsPerCell - 1);
                const TKroRealPoint pt { 1000 + r * std::cos(a), 1000 + r * std::sin(a) };
                list->AddPoint(p == 0 ? daMove : (p + 1 == PointsPerCell ? daClose : daLine), pt);
            }
        }
        engine.SetUnits(1);
        engine.SetFactor(48);
        engine.XRes = 200;
        engine.YRes = 200;
        engine.SetAdjFactor(4);
    }
};

// One project per size, kept for the run and freed before the application goes.
std::map<int, std::unique_ptr<Project>>& projects()
{
    static std::map<int, std::unique_ptr<Project>> held;
    return held;
}

Project& project(int CellCount)
{
    // The reference is to the map's own entry, null on first use, so the project made below is
    // stored for later calls.
    std::unique_ptr<Project>& p = projects()[CellCount];
    if (!p)
        p = std::make_unique<Project>(CellCount);
    return *p;
}

double throughInterface(Project& p)
{
    double sum = 0;
    for (const QString& ref : p.refs) {
        // The cell must be selected first, because the quantity call takes no cell argument.
        p.digitizer->SetSRC(ref);
        sum += p.digitizer->Digitize_ChangeScale();
    }
    return sum;
}

double engineAlone(Project& p)
{
    TKroAdvDrawListN& engine = p.window->DrawListN();
    double sum = 0;
    for (const QString& ref : p.refs) {
        engine.SetSRC(ref);
        // An area cell's quantities as the engine computes them: its perimeter, then its area.
        engine.CalcContLength();
        // Only the area enters the sum; the perimeter is calculated for its cost.
        engine.CalcArea(true);
        sum += engine.digArea();
    }
    return sum;
}

bool sidesAgree(int CellCount)
{
    // The result is kept per size, so the second benchmark of a size does not repeat the check.
    static std::map<int, bool> agree;
    const auto known = agree.find(CellCount);
    if (known != agree.end())
        return known->second;
    Project& p = project(CellCount);
    const double ours = throughInterface(p);
    const double peer = engineAlone(p);
    // Two sums of zero would pass the tolerance, so a positive sum is required as well. The
    // tolerance is relative: a sum of 1,000,000 may differ by 0.001.
    return agree[CellCount] = ours > 0 && std::fabs(ours - peer) <= 1e-9 * std::fabs(peer);
}

// Seconds per cell, shown as the time one cell takes.
void countCells(benchmark::State& state, int CellCount)
{
    // The flags multiply the count by the iterations, divide by the time and invert the result:
    // 2,500 cells in 5 ms per iteration show as 2 microseconds.
    state.counters["per_cell"] = benchmark::Counter(
        CellCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InterfaceSrcAndQuantity(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    if (!sidesAgree(cells))
        return state.SkipWithError("the sides read other quantities");
    Project& p = project(cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(throughInterface(p));
    countCells(state, cells);
}

void BM_EngineAlone(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    if (!sidesAgree(cells))
        return state.SkipWithError("the sides read other quantities");
    Project& p = project(cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(engineAlone(p));
    countCells(state, cells);
}

void cellCounts(benchmark::internal::Benchmark* b)
{
    for (const int n : CellCounts)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_InterfaceSrcAndQuantity)->Apply(cellCounts);
BENCHMARK(BM_EngineAlone)->Apply(cellCounts);


} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. This must come before
    // QApplication, which picks its platform when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Takes the first and last sizes as the ends of the range, so CellCounts must stay in
    // ascending order.
    zorvex::bench::GrowthReporter reporter(CellCounts[0], CellCounts[std::size(CellCounts) - 1]);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The map is static and would otherwise be destroyed after app, which is local to main.
    projects().clear();
    return 0;
}
