// The host's way of reading quantities: 10,000 area cells of 20 points, each selected by its cell
// reference through the digitizer interface (SRC) and its quantity read back (Digitize_ChangeScale),
// beside the engine alone selecting the same cells and calculating their perimeters and areas. Both
// report cells per second and must sum the same quantities.
#include "takeoff_model/cell_list.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/kro_adv_digif_osm.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdlib>

using namespace zorvex;

namespace {

constexpr int CellCount = 10000;
constexpr int PointsPerCell = 20;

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

QString cellRef(int c)
{
    return QStringLiteral("Sheet1!$A$%1").arg(c + 1);
}

struct Project {
    BenchWindow* window = nullptr;
    std::unique_ptr<TKroAdvDigitizer_InterfaceOSM> digitizer;
    QStringList refs;

    Project()
    {
        GKernel::SetGeomTolerance(1e-12);
        TKroOSMFactories factories;
        factories.Window = [this](TKroAdvDigitizer_InterfaceOSM&) {
            auto w = std::make_unique<BenchWindow>();
            window = w.get();
            return w;
        };
        digitizer = std::make_unique<TKroAdvDigitizer_InterfaceOSM>(nullptr, factories);
        TKroAdvDrawListN& engine = window->DrawListN();
        engine.DrawingListOS().AddDrawing(QStringLiteral("/jobs/plan.tif"), 1, 4, 4);
        TKroCellListOS* cells = engine.DrawingListOS().celllist();
        for (int c = 0; c < CellCount; ++c) {
            refs << cellRef(c);
            cells->newCellInfo(QStringLiteral("A%1").arg(c + 1));
            cells->SetTabletAction(taArea);
            TKroPointList* list = cells->pointlist();
            const double r = 100 + c % 97;
            for (int p = 0; p < PointsPerCell; ++p) {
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

Project& project()
{
    static Project p;
    return p;
}

double throughInterface(Project& p)
{
    double sum = 0;
    for (const QString& ref : p.refs) {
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
        engine.CalcArea(true);
        sum += engine.digArea();
    }
    return sum;
}

bool sidesAgree()
{
    static const bool agree = [] {
        Project& p = project();
        const double ours = throughInterface(p);
        const double peer = engineAlone(p);
        return ours > 0 && std::fabs(ours - peer) <= 1e-9 * std::fabs(peer);
    }();
    return agree;
}

void BM_InterfaceSrcAndQuantity(benchmark::State& state)
{
    if (!sidesAgree())
        return state.SkipWithError("the sides read other quantities");
    Project& p = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(throughInterface(p));
    state.counters["cells/s"] = benchmark::Counter(double(state.iterations()) * CellCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterfaceSrcAndQuantity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineAlone(benchmark::State& state)
{
    if (!sidesAgree())
        return state.SkipWithError("the sides read other quantities");
    Project& p = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(engineAlone(p));
    state.counters["cells/s"] = benchmark::Counter(double(state.iterations()) * CellCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    project().digitizer.reset();
    return 0;
}
