// The drawing cache and the CAD windows, each beside a peer doing the same work in the same run.
//
// Cache: putting a drawing in the cache and back into the viewer, for the 35000 x 35000 Group 4
// page of the corpus PDF and the flange A3 sheet rendered to a raster, beside one deep copy of the
// raster (what the cache saves over a copy) and a reload of the file (what it saves over not
// caching at all).
//
// CAD frame: one repaint of the CAD viewer and of its pan and magnifier windows on the largest
// corpus drawing, beside three bare renderer paints of the same sizes.
#include "bench/command_line.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/imaging/cals_reader.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/drawing_cache.h"
#include "viewers/vector_image.h"

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace zorvex;

namespace {

QString corpusPath(const QString& name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/") + name;
}

// Created on first use and removed with its contents at program exit; it holds the converted
// drawings and the viewer's ini file.
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The huge page as a TIFF file.
const QString& hugeFile()
{
    // The lambda runs once, so a failure is remembered as an empty path, which the benchmarks
    // report as skipped.
    static const QString path = [] {
        QFile f(corpusPath(QStringLiteral("pdf/ocrmypdf_hugemono_35000px_G4.pdf")));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray pdf = f.readAll();
        // The search for the stream keyword starts at the fax filter's name, so earlier streams of
        // the PDF are passed over. Adding 7 steps over the keyword and its newline: a match at 100
        // gives data from 107.
        const qsizetype begin = pdf.indexOf("stream\n", pdf.indexOf("/CCITTFaxDecode")) + 7;
        const qsizetype end = pdf.indexOf("endstream", begin);
        const QString out = tempDir().filePath(QStringLiteral("huge.tif"));
        QFile o(out);
        if (!o.open(QIODevice::WriteOnly))
            return QString();
        // Group 4 data does not carry its own dimensions, so they are passed in for the TIFF. The
        // file is flushed and closed when o goes out of scope, before a benchmark opens it.
        o.write(wrapGroup4AsTiff(pdf.mid(begin, end - begin), 35000, 35000, 300, 300));
        return out;
    }();
    return path;
}

// The flange A3 sheet rendered at 200 dpi, as a PNG file.
const QString& flangeFile()
{
    static const QString path = [] {
        auto doc = Poppler::Document::load(corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")));
        if (!doc)
            return QString();
        auto page = doc->page(0);
        if (!page)
            return QString();
        const QImage image = page->renderToImage(200, 200);
        const QString out = tempDir().filePath(QStringLiteral("flange.png"));
        return image.save(out) ? out : QString();
    }();
    return path;
}

// The least a viewer needs to serve the cache here: it hands out its own image, reports no PDF
// document and ignores the two setters.
class Viewer : public TKroCacheVectorViewer {
public:
    TKroVectorImage image;
    TKroVectorImage* LEADImage() override { return &image; }
    int PDFDocument() const override { return 0; }
    void SetEnableResizeTimer(bool) override { }
    void SetSnapMatrixValid(bool) override { }
};

// Loads each path once and keeps the viewer for the rest of the run, so the round trip and the
// deep copy work on the same raster. Callers fetch it before their timed loop, which keeps loading
// out of the figures.
Viewer& loaded(const QString& path)
{
    static std::map<QString, std::unique_ptr<Viewer>> viewers;
    auto& v = viewers[path];
    if (!v) {
        v = std::make_unique<Viewer>();
        v->image.LoadFile(path, 1);
        v->image.UpdateDrawingBitmap();
    }
    return *v;
}

void cacheRoundTrip(benchmark::State& state, const QString& path)
{
    if (path.isEmpty())
        return state.SkipWithError("no drawing");
    Viewer& v = loaded(path);
    TKroDrawingCache cache;
    cache.SetVectorViewer(&v);
    cache.MaxCacheCount = 2;
    for (auto _ : state) {
        // The passes are chained: what entry 0 puts back into the viewer is what the next pass
        // caches again.
        cache.CacheDrawing(path, tv_Raster, 1, 0);
        cache.DeCacheDrawing(0);
        benchmark::DoNotOptimize(v.image.BitmapWidth());
    }
}

void deepCopy(benchmark::State& state, const QString& path)
{
    if (path.isEmpty())
        return state.SkipWithError("no drawing");
    Viewer& v = loaded(path);
    const QImage raster = v.image.Bitmap();
    for (auto _ : state) {
        // QImage shares its pixels on plain assignment; copy() is what forces a full duplicate.
        // Freeing it at the end of the pass is timed too.
        QImage copy = raster.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}

void reload(benchmark::State& state, const QString& path)
{
    if (path.isEmpty())
        return state.SkipWithError("no drawing");
    for (auto _ : state) {
        // A new image each time, bypassing the viewers kept by loaded(), so that every pass reads
        // the file.
        TKroVectorImage image;
        benchmark::DoNotOptimize(image.LoadFile(path, 1));
    }
}

void BM_CacheRoundTrip_HugeG4(benchmark::State& s) { cacheRoundTrip(s, hugeFile()); }
void BM_DeepCopy_HugeG4(benchmark::State& s) { deepCopy(s, hugeFile()); }
void BM_Reload_HugeG4(benchmark::State& s) { reload(s, hugeFile()); }
void BM_CacheRoundTrip_FlangeA3(benchmark::State& s) { cacheRoundTrip(s, flangeFile()); }
void BM_DeepCopy_FlangeA3(benchmark::State& s) { deepCopy(s, flangeFile()); }
void BM_Reload_FlangeA3(benchmark::State& s) { reload(s, flangeFile()); }

BENCHMARK(BM_CacheRoundTrip_HugeG4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepCopy_HugeG4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reload_HugeG4)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Iterations<1>)
    ->Apply(zorvex::bench::Repetitions<3>)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CacheRoundTrip_FlangeA3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepCopy_FlangeA3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reload_FlangeA3)->Unit(benchmark::kMillisecond);

// ----- CAD frame ------------------------------------------------------------------------------

const QString& largestDxf()
{
    static const QString path = corpusPath(QStringLiteral("dxf/qcad_dl3dl-symbole-sheet_ac2000.dxf"));
    return path;
}

// Holds the viewer with both extra windows open, and one target image per view at the same index.
// The views are plain pointers into the viewer's windows, so they are valid only as long as viewer
// is.
struct Frame {
    std::shared_ptr<cad::CadDocument> doc;
    std::unique_ptr<TKroAdvDXFViewer> viewer;
    std::vector<TKroCustomNav*> views;
    std::vector<QImage> targets;
    Frame()
    {
        doc = std::make_shared<cad::CadDocument>(cad::loadCadFile(largestDxf()));
        viewer = std::make_unique<TKroAdvDXFViewer>();
        viewer->SetININame(tempDir().filePath(QStringLiteral("bench.ini")));
        viewer->resize(1280, 800);
        viewer->show();
        // The document is already parsed and is shared with the viewer; the name given here is not
        // a file this program writes.
        viewer->SetFileNamePaged(QStringLiteral("sheet.dxf"), 0, doc);
        viewer->RestoreToFullSize();
        viewer->SetPanWindowVisible(true);
        viewer->SetMagWindowVisible(true);
        // Showing and resizing take effect through events, and handling one may post others, hence
        // several rounds. This has to come before the view sizes are read for the targets below.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        views = { viewer->KroImage()->Navigator(), viewer->KroCPan()->PanForm()->PaintBox1->Navigator(),
            viewer->KroCMag()->MagForm()->PaintBox1->Navigator() };
        for (TKroCustomNav* v : views)
            targets.emplace_back(v->size(), QImage::Format_ARGB32_Premultiplied);
    }
};

// Freed before the application goes: the viewer's windows need it.
std::unique_ptr<Frame>& heldFrame()
{
    static std::unique_ptr<Frame> f;
    return f;
}

Frame& frame()
{
    // Built on first demand, so a run filtered to the cache benchmarks never loads the drawing or
    // opens a window.
    if (!heldFrame())
        heldFrame() = std::make_unique<Frame>();
    return *heldFrame();
}

void BM_CadFrameWithBothWindows(benchmark::State& state)
{
    Frame& f = frame();
    for (auto _ : state) {
        // Each view paints into the image made at its own size, so one pass is a complete repaint
        // of all three.
        for (size_t i = 0; i < f.views.size(); ++i)
            f.views[i]->render(&f.targets[i]);
        benchmark::DoNotOptimize(f.targets[0].constBits());
    }
}

void BM_ThreeBareRendererPaints(benchmark::State& state)
{
    Frame& f = frame();
    const cad::CadDocument& doc = *f.doc;
    cad::CadRenderer renderer(doc);
    std::vector<QTransform> views;
    // The copies share pixels with the frame's targets until the first fill detaches them, so this
    // peer draws on its own memory.
    std::vector<QImage> targets = f.targets;
    for (size_t i = 0; i < f.views.size(); ++i)
        views.push_back(f.views[i]->ViewTransform());
    const cad::CadRenderOptions options;
    for (auto _ : state) {
        for (size_t i = 0; i < targets.size(); ++i) {
            // Clears what the previous pass drew. The painter lives only inside this inner loop,
            // so it has finished with the image before the pixels are read.
            targets[i].fill(Qt::white);
            QPainter p(&targets[i]);
            renderer.render(p, views[i], options, doc.currentLayout);
        }
        benchmark::DoNotOptimize(targets[0].constBits());
    }
}

BENCHMARK(BM_CadFrameWithBothWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeBareRendererPaints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. The final 0
    // keeps a value already set in the environment, so a run on a real display remains possible.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // QApplication has by now removed the Qt options it recognises from argv, leaving the rest to
    // the benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The holder is a function static and would otherwise outlive app, a local that is destroyed
    // on return. If no CAD benchmark ran it is empty and the reset does nothing.
    heldFrame().reset();
    return 0;
}
