// Vertex editing of a 10,000-point area on the corpus scan in the multi-drawing takeoff window,
// each beside a peer doing the same work in the same run.
//
// Hover: a mouse move over the area being edited, through the window's viewer mouse handler, looks
// for the vertex under the cursor among all 10,000 (the cursor stays just off the outline, so each
// move scans them all, finds none and repaints nothing), beside the engine's hit test of the same
// point alone.
//
// Drag: a mouse move while a vertex is dragged puts the band from the vertex's two neighbours
// through the cursor (snapping is off); it does not look at the other vertices, so its peer is not
// the hit test but plain code working out the same band on the screen from the edited point list.
// The window is not shown: neither side paints.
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

// Cursor positions a little off the edited vertex, taken in turn.
QPoint near(QPoint Vertex, int Step)
{
    return Vertex + QPoint(10 + Step % 7, 5 + Step % 5);
}

struct Editing {
    TdlgShellOpenAdv dialog;
    TfrmAdvOSTakeoffMulti window;
    bool ok = false;
    QPoint at;

    // Editing the area, its middle vertex dragged when Drag is set.
    explicit Editing(bool Drag)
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
        if (!Drag) {
            // Off the outline at every position: nothing is found, nothing changes.
            for (int i = 0; i < 35; ++i) {
                const QPoint p = near(at, i);
                window.ViewerMouseMoveMulti(Qt::NoModifier, p.x(), p.y());
                if (e.SelectedPoint != -1)
                    return;
            }
            ok = true;
            return;
        }
        window.ViewerMouseMoveMulti(Qt::NoModifier, at.x(), at.y());
        window.ViewerMouseDownMulti(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
        if (!window.EditObject()->Dragging())
            return;
        // A move while dragging shows the band from the neighbours through the cursor.
        const QPoint to = near(at, 0);
        window.ViewerMouseMoveMulti(Qt::NoModifier, to.x(), to.y());
        const TKroRealPoint d = window.ScreenToDrawing(to);
        const TKroRubberband& band = window.KroRubberband();
        const TKroEditPointList& w = *window.EditObject()->WorkingPointList();
        ok = band.RubberBandOn() && band.Point2() == d && band.BandCount() == 2
            && band.Point1() == w.getPoint(kVertices / 2 - 1) && band.Point3() == w.getPoint(kVertices / 2 + 1);
    }
};

Editing& hovering()
{
    static Editing* s = new Editing(false);
    return *s;
}

Editing& dragging()
{
    static Editing* s = new Editing(true);
    return *s;
}

void BM_WindowVertexHover(benchmark::State& state)
{
    Editing& s = hovering();
    if (!s.ok)
        return state.SkipWithError("not editing");
    int i = 0;
    for (auto _ : state) {
        const QPoint p = near(s.at, i++);
        s.window.ViewerMouseMoveMulti(Qt::NoModifier, p.x(), p.y());
    }
    if (s.window.DrawListN().SelectedPoint != -1)
        state.SkipWithError("a vertex was found");
}
BENCHMARK(BM_WindowVertexHover)->Unit(benchmark::kMicrosecond);

void BM_EngineEditHitTestAlone(benchmark::State& state)
{
    Editing& s = hovering();
    if (!s.ok)
        return state.SkipWithError("not editing");
    TKroAdvDrawListN& e = s.window.DrawListN();
    int i = 0;
    for (auto _ : state) {
        const TKroRealPoint d = s.window.ScreenToDrawing(near(s.at, i++));
        e.SelectRad = e.SelectRadius;
        e.TestEditPoint(d.X, d.Y);
        benchmark::DoNotOptimize(e.SelectedPoint);
    }
}
BENCHMARK(BM_EngineEditHitTestAlone)->Unit(benchmark::kMicrosecond);

void BM_WindowVertexDragMove(benchmark::State& state)
{
    Editing& s = dragging();
    if (!s.ok)
        return state.SkipWithError("not dragging");
    int i = 0;
    for (auto _ : state) {
        const QPoint p = near(s.at, i++);
        s.window.ViewerMouseMoveMulti(Qt::NoModifier, p.x(), p.y());
    }
}
BENCHMARK(BM_WindowVertexDragMove)->Unit(benchmark::kMicrosecond);

// The band a drag move shows, on the screen: the dragged vertex's neighbours and the cursor's
// drawing point, each converted back to the screen.
void BM_PlainDragBand(benchmark::State& state)
{
    Editing& s = dragging();
    if (!s.ok)
        return state.SkipWithError("not dragging");
    const TKroEditPointList& w = *s.window.EditObject()->WorkingPointList();
    const int dragged = s.window.EditObject()->SelectedPoint();
    int i = 0;
    for (auto _ : state) {
        const TKroRealPoint d = s.window.ScreenToDrawing(near(s.at, i++));
        const TKroRealPoint a = w.getPoint(dragged - 1);
        const TKroRealPoint c = w.getPoint(dragged + 1);
        QPoint band[3] = { s.window.GetScaledPoint(a.X, a.Y), s.window.GetScaledPoint(d.X, d.Y),
            s.window.GetScaledPoint(c.X, c.Y) };
        benchmark::DoNotOptimize(band);
    }
}
BENCHMARK(BM_PlainDragBand)->Unit(benchmark::kMicrosecond);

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
