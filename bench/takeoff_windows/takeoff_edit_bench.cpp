// Vertex editing in the multi-drawing takeoff window beside the engine alone, in one run.
//
// Drag move: one mouse move while a vertex of a 10,000-point area on the corpus scan is dragged,
// through the window's viewer mouse handler (cursor point, snap, the two-segment band), beside
// the engine's hit test of the same point against the edited object's vertices alone.
#include "foundation/screen_info.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/kro_object_edit.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <cmath>
#include <numbers>

namespace {

using namespace zorvex;

QString corpusPath(const char* name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/") + QString::fromLatin1(name);
}

constexpr int kVertices = 10000;

struct Editing {
    TdlgShellOpenAdv dialog;
    TfrmAdvOSTakeoffMulti window;
    bool ok = false;
    QPoint at;

    Editing()
    {
        window.SetOpenDialog(&dialog);
        window.resize(1400, 900);
        TKroAdvDrawListN& e = window.DrawListN();
        if (!window.LoadDrawingFile(corpusPath("raster/pillow_pport_g4_scan_2548x3296.tif"), 1, false))
            return;
        e.SetSRC(QStringLiteral("Sheet1!$A$1"));
        e.SetUnits(1);
        e.SetTabletAction(taArea);
        window.OSMachine().SetTabletAction(taArea);
        // A round area of 10,000 vertices over the sheet.
        TKroPointList* list = e.CurrentList();
        for (int i = 0; i < kVertices; ++i) {
            const double a = 2 * std::numbers::pi * i / kVertices;
            list->AddPoint(i == 0 ? daMove : daLine, { 1200 + 1000 * std::cos(a), 1600 + 1000 * std::sin(a) });
        }
        list->AddPoint(daClose, { 2200, 1600 });
        e.SelectRadius = 4;
        e.SetShowPoints(true);
        e.SelectedPoint = kVertices / 2;
        window.EditSelectedObject();
        if (!e.EditObject())
            return;
        const TKroRealPoint v = window.EditObject()->WorkingPointList()->getPoint(kVertices / 2);
        at = window.GetScaledPoint(v.X, v.Y);
        window.ViewerMouseMoveMulti(Qt::NoModifier, at.x(), at.y());
        window.ViewerMouseDownMulti(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
        if (!window.EditObject()->Dragging())
            return;
        // A move while dragging shows the band from the neighbours through the cursor.
        const QPoint to = at + QPoint(10, 5);
        window.ViewerMouseMoveMulti(Qt::NoModifier, to.x(), to.y());
        const TKroRealPoint d = window.ScreenToDrawing(to);
        const TKroRubberband& band = window.KroRubberband();
        ok = band.RubberBandOn() && band.Point2().X == d.X && band.Point2().Y == d.Y;
    }
};

Editing& editing()
{
    static Editing* s = new Editing;
    return *s;
}

void BM_WindowVertexDragMove(benchmark::State& state)
{
    Editing& s = editing();
    if (!s.ok)
        return state.SkipWithError("not editing");
    int i = 0;
    for (auto _ : state) {
        const QPoint p = s.at + QPoint(10 + i % 7, 5 + i % 5);
        s.window.ViewerMouseMoveMulti(Qt::NoModifier, p.x(), p.y());
        ++i;
    }
}
BENCHMARK(BM_WindowVertexDragMove)->Unit(benchmark::kMicrosecond);

void BM_EngineEditHitTestAlone(benchmark::State& state)
{
    Editing& s = editing();
    if (!s.ok)
        return state.SkipWithError("not editing");
    TKroAdvDrawListN& e = s.window.DrawListN();
    int i = 0;
    for (auto _ : state) {
        const QPoint p = s.at + QPoint(10 + i % 7, 5 + i % 5);
        const TKroRealPoint d = s.window.ScreenToDrawing(p);
        e.SelectRad = e.SelectRadius;
        e.TestEditPoint(d.X, d.Y);
        benchmark::DoNotOptimize(e.SelectedPoint);
        ++i;
    }
}
BENCHMARK(BM_EngineEditHitTestAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
