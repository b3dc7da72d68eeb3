// The takeoff window's work per mouse event, through its mode machine, beside the same arithmetic
// in plain code:
// - 100,000 cursor moves on a continuous line with a 45-degree snap: the snapped point, the rubber
//   band's three screen points and the "Current:" length text; the peer snaps, converts and formats
//   the same values inline.
// - the 10,000th click of an area: the machine records the point and shows the running length
//   and count; the peer calls the engine's AddPoint and LineLength alone.
#include "platform/core/number_text.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/os_takeoff_machine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace zorvex;

namespace {

// Drives a takeoff machine with synthetic cursor moves and clicks, and times it against code that
// does the same work without it. Setup joins an engine, a stub window and the machine, with screen
// and drawing coordinates equal one to one, so the plain side can use cursor pixels directly as
// drawing points. The move benchmarks time batches of 100,000 moves from a fixed anchor. The click
// benchmarks time a single added point and take it out again with the clock stopped, so that every
// iteration meets a list of the same length.
constexpr int MoveCount = 100000;
constexpr int AreaPoints = 10000;

// A window that answers what the machine asks and keeps the band as the overlay does.
class BenchWindow : public TKroDigCtrlHost, public TKroOSTakeoffHost, public TKroBandCanvas {
public:
    int ShowMessage(const QString&, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn) override
    {
        return mrOk;
    }
    int ModalResult() const override { return 0; }
    void SetModalResult(int) override { }
    int ShowTakeoffModal() override { return 0; }
    void PostFinishEntry() override { }
    // One pixel is one drawing unit, which lets the plain side skip this conversion.
    TKroRealPoint ScreenToDrawing(QPoint P) override { return { double(P.x()), double(P.y()) }; }
    TKroDistanceAnswer AskKnownDistance(int) override { return {}; }
    int AskSaveChanges(bool&, bool&) override { return mrNo; }
    bool HasDrawing() override { return true; }
    // The shape is only stored, so no painting is timed.
    void DrawBand(const TKroBandShape& Band) override { band = Band; }
    void EraseBand(const TKroBandShape&) override { }

    TKroBandShape band;
};

struct Setup {
    TKroAdvDrawListN engine;
    BenchWindow window;
    // Declared last because it is constructed from the two members above. The window is passed
    // twice, once for each host interface it implements.
    TKroOSTakeoffMachine machine { engine, window, window };

    explicit Setup(TTabletAction mode)
    {
        GKernel::SetGeomTolerance(1e-12);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        engine.SetUnits(1);
        engine.SetFactor(48);
        engine.XRes = 200;
        engine.YRes = 200;
        engine.SetAdjFactor(4);
        engine.SetTabletAction(mode);
        machine.Rubberband().SetCanvas(&window);
        // Rounds to the nearest pixel without scaling, just as the plain side does for its band.
        machine.Rubberband().OnGetScaledPoint
            = [](double X, double Y, QPoint& P, TSender) { P = QPoint(int(std::lround(X)), int(std::lround(Y))); };
        machine.SetTabletAction(mode);
        machine.ResetPointEntry();
        machine.SetMouseAction(osm_Draw);
    }
};

// Steps through x from 300 to 1199 and y from 200 to 899, repeating after 6,300 moves. With the
// anchor at 250, 250 the cursor is at least 50 to its right, so the band never has zero length.
QPoint cursorAt(int i)
{
    return QPoint(300 + (i * 37) % 900, 200 + (i * 53) % 700);
}

void BM_CursorMoves_Machine(benchmark::State& state)
{
    Setup s(taContLine);
    s.machine.AddTakeoffPoint(false, 250, 250);
    s.machine.SetRubberBandAnchor({ 250, 250 });
    // Choice 2 is the 45-degree snap, which the plain side writes as 4500 hundredths of a degree.
    s.machine.SnapAngleChanged(2);
    for (auto _ : state) {
        for (int i = 0; i < MoveCount; ++i) {
            const QPoint p = cursorAt(i);
            s.machine.ProcessViewerMouse(ba_NoButton, Qt::NoModifier, p.x(), p.y());
        }
        benchmark::DoNotOptimize(s.machine.Display().CurrentText.size());
    }
    state.SetItemsProcessed(state.iterations() * MoveCount);
}

void BM_CursorMoves_Plain(benchmark::State& state)
{
    Setup s(taContLine);
    const double ax = 250, ay = 250;
    // Scale values are read once here, so the loop below makes no engine calls.
    const double xres = s.engine.XRes, yres = s.engine.YRes;
    const double adjX = s.engine.AdjFactor(), adjY = s.engine.AdjFactorY();
    const double slopeX = s.engine.SlopeX(), slopeY = s.engine.SlopeY();
    QString current;
    QPoint band[3];
    for (auto _ : state) {
        for (int i = 0; i < MoveCount; ++i) {
            const QPoint p = cursorAt(i);
            const double dx = p.x() - ax;
            const double dy = p.y() - ay;
            // The angle from the anchor in whole hundredths of a degree; the factor is 100 times
            // 180 / pi.
            const int d = roundHalfEvenInt(std::atan2(dy, dx) * 5729.5779513082320875);
            // Rounds to the nearest multiple of 45 degrees. Integer division truncates toward
            // zero, so the half step takes the sign of d: 3000 gives 1 and -3000 gives -1.
            const int n = d > 0 ? (d + 2250) / 4500 : (d - 2250) / 4500;
            // Projects the cursor onto the snapped direction instead of keeping its full distance.
            // A cursor at 350, 310 lies about 31 degrees from the anchor, snaps to 45 and lands at
            // about 330, 330.
            const double r = std::sqrt(dx * dx + dy * dy) * std::cos((d - n * 4500) / 100.0 * 0.017453292519943295);
            const double a = n * 4500 / 100.0 * 0.017453292519943295;
            const double qx = ax + r * std::cos(a);
            const double qy = ay + r * std::sin(a);
            band[0] = QPoint(int(std::lround(ax)), int(std::lround(ay)));
            band[1] = QPoint(int(std::lround(qx)), int(std::lround(qy)));
            band[2] = QPoint(0, 0);
            // The length on the drawing's axes, as the engine measures it.
            const double p1x = ax / xres, p1y = ay / yres, p2x = qx / xres, p2y = qy / yres;
            // Finds where the line through the first point with slopeX meets the line through the
            // second with slopeY. The two slopes must differ, or this divides by zero.
            const double fx = (p2y - p1y - slopeY * p2x + slopeX * p1x) / (slopeX - slopeY);
            const double fy = (fx - p1x) * slopeX + p1y;
            // Each leg is scaled by the factor of its own axis before the two are combined as
            // sides of a right angle.
            const double d1 = std::hypot(fx - p1x, fy - p1y) * adjX;
            const double d2 = std::hypot(p2x - fx, p2y - fy) * adjY;
            current = formatFixedPrecision(std::sqrt(d1 * d1 + d2 * d2), 16, 2);
        }
        benchmark::DoNotOptimize(current.size());
        benchmark::DoNotOptimize(band);
    }
    state.SetItemsProcessed(state.iterations() * MoveCount);
}

// An open area of AreaPoints - 1 points.
void fill(Setup& s, bool machine)
{
    // Stops one short of AreaPoints, so the timed click is the 10,000th point.
    for (int i = 0; i < AreaPoints - 1; ++i) {
        // Rows of 100 points, 20 apart, with y shifted by 0 to 2: point 250 lies at 1100, 141.
        const double x = 100 + (i % 100) * 20;
        const double y = 100 + (i / 100) * 20 + (i % 3);
        // The machine is given no draw action, while the engine has to be told to move first and
        // then draw lines.
        if (machine)
            s.machine.AddTakeoffPoint(false, x, y);
        else
            s.engine.AddPoint(x, y, i == 0 ? daMove : daLine);
    }
}

void BM_AreaClick_Machine(benchmark::State& state)
{
    Setup s(taArea);
    fill(s, true);
    TKroPointList* list = s.engine.CurrentList();
    for (auto _ : state) {
        s.machine.AddTakeoffPoint(false, 2500, 2500);
        state.PauseTiming();
        // Removes the point just added; otherwise the list would grow with the iterations.
        list->Delete(list->Count() - 1);
        // Deleting works on the list alone, so the engine's last action is set back by hand to a
        // line before the next click.
        s.engine.LastDrawAction = daLine;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AreaClick_EngineAlone(benchmark::State& state)
{
    Setup s(taArea);
    fill(s, false);
    TKroPointList* list = s.engine.CurrentList();
    for (auto _ : state) {
        s.engine.AddPoint(2500, 2500, daLine);
        // Measures up to the point just added; the length is discarded, as only its cost counts.
        s.engine.LineLength(list->Count() - 1, false);
        state.PauseTiming();
        list->Delete(list->Count() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// A move benchmark's time covers a whole batch: 100 ms means 1 microsecond per move. The click
// benchmarks show the time of one click.
BENCHMARK(BM_CursorMoves_Machine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorMoves_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaClick_Machine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaClick_EngineAlone)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
