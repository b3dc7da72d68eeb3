// Hiding a layer of the largest corpus DXF through the takeoff window's layer command (viewer,
// layer panel, the entry's layer string) and repainting the CAD viewer, beside the CAD renderer
// alone rebuilding for the changed layer and painting the same drawing at the same size.
#include "foundation/screen_info.h"
#include "platform/cad/cad_document.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/dlg_shell_open_adv.h"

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
    QImage image(v->size(), QImage::Format_RGB32);
    const QString shown = w.window.DrawListN().DrawingListOS().LayersVisible();
    for (auto _ : state) {
        w.window.DoLayerCommand(TKroLayerCommand::HideLayer, w.layer);
        v->render(&image);
        state.PauseTiming();
        v->setLayerVisible(w.layer, true);
        w.window.DrawListN().DrawingListOS().SetLayersVisible(shown);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowHideLayerAndRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RendererRebuildAndPaintAlone(benchmark::State& state)
{
    LayeredWindow& w = layered();
    if (!w.ok || w.layer < 0)
        return state.SkipWithError("not loaded");
    cad::CadDocument doc = cad::loadCadFile(largest());
    if (w.layer >= int(doc.layers.size()))
        return state.SkipWithError("layers differ");
    const QTransform view
        = cad::CadRenderer::fitTransform(doc.extents(doc.currentLayout), QRectF(QPointF(0, 0), QSizeF(w.window.DXFViewer->size())));
    QImage image(w.window.DXFViewer->size(), QImage::Format_RGB32);
    cad::CadRenderer renderer(doc);
    cad::CadRenderOptions options;
    for (auto _ : state) {
        doc.layers[size_t(w.layer)].on = false;
        image.fill(Qt::white);
        QPainter p(&image);
        renderer.render(p, view, options, doc.currentLayout);
        p.end();
        state.PauseTiming();
        doc.layers[size_t(w.layer)].on = true;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RendererRebuildAndPaintAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
