// Hiding a layer of the largest corpus DXF through the takeoff window's layer command (viewer,
// layer panel, the entry's layer string) and repainting the CAD viewer, beside the CAD renderer
// alone rebuilding for the changed layer and painting the same drawing with the viewer's view,
// size and display options (colours, line weights, hatches).
#include "bench/command_line.h"
#include "foundation/screen_info.h"
#include "platform/cad/cad_document.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/custom_nav.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/sg_image.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

using namespace zorvex;

const QString& largest()
{
    static const QString path = QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/dxf/qcad_dl3dl-symbole-sheet_ac2000.dxf");
    return path;
}

const QSize kViewSize(1386, 752);

struct LayeredWindow {
    TdlgShellOpenAdv dialog;
    TfrmAdvOSTakeoffMulti window;
    int layer = -1;
    bool ok = false;
    LayeredWindow()
    {
        window.SetOpenDialog(&dialog);
        window.resize(1400, 900);
        window.DrawListN().SetSRC(QStringLiteral("Sheet1!$A$1"));
        window.DrawListN().SetUnits(1);
        ok = window.LoadDrawingFile(largest(), 1, false);
        if (!ok)
            return;
        window.show();
        window.DXFViewer->resize(kViewSize);
        window.DXFViewer->RestoreToFullSize();
        // The layer with the most entities.
        const std::vector<int>& counts = window.DXFViewer->EntitiesByLayer();
        layer = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    }
};

LayeredWindow& layered()
{
    static LayeredWindow* w = new LayeredWindow;
    return *w;
}

void BM_WindowHideLayerAndRepaint(benchmark::State& state)
{
    LayeredWindow& w = layered();
    if (!w.ok || w.layer < 0)
        return state.SkipWithError("not loaded");
    TKroAdvDXFViewer* v = w.window.DXFViewer;
    // The drawing surface is what a layer change repaints; the viewer's frame and scroll bars stay.
    TKroCustomNav* nav = v->KroImage()->Navigator();
    QImage image(nav->size(), QImage::Format_RGB32);
    const QString shown = w.window.DrawListN().DrawingListOS().LayersVisible();
    for (auto _ : state) {
        w.window.DoLayerCommand(TKroLayerCommand::HideLayer, w.layer);
        nav->render(&image);
        // The layer shown again and painted, so that the next hide meets a changed drawing.
        state.PauseTiming();
        v->setLayerVisible(w.layer, true);
        w.window.DrawListN().DrawingListOS().SetLayersVisible(shown);
        nav->render(&image);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowHideLayerAndRepaint)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

void BM_RendererRebuildAndPaintAlone(benchmark::State& state)
{
    LayeredWindow& w = layered();
    if (!w.ok || w.layer < 0)
        return state.SkipWithError("not loaded");
    cad::CadDocument doc = cad::loadCadFile(largest());
    if (w.layer >= int(doc.layers.size()))
        return state.SkipWithError("layers differ");
    TKroCustomNav* nav = w.window.DXFViewer->KroImage()->Navigator();
    const QTransform view = nav->ViewTransform();
    const cad::CadRenderOptions options = nav->RenderOptions();
    const QColor background = cad::CadRenderer::backgroundColor(options);
    QImage image(nav->size(), QImage::Format_RGB32);
    cad::CadRenderer renderer(doc);
    for (auto _ : state) {
        doc.layers[size_t(w.layer)].on = false;
        image.fill(background);
        QPainter p(&image);
        renderer.render(p, view, options, doc.currentLayout);
        p.end();
        state.PauseTiming();
        doc.layers[size_t(w.layer)].on = true;
        image.fill(background);
        QPainter shownAgain(&image);
        renderer.render(shownAgain, view, options, doc.currentLayout);
        shownAgain.end();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RendererRebuildAndPaintAlone)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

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
