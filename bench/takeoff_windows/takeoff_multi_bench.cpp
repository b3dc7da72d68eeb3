// The multi-drawing takeoff window beside its viewers doing the same work alone, in one run.
//
// First load: each kind of corpus drawing (scan, vector PDF, DXF) opened through the window
// (LoadDrawingFile: entry, loader choice, viewer, status, fit) beside the open dialog reading it
// and the viewer showing it fitted. Two copies under different names alternate, so every
// iteration reads a file.
// Cache switch: going back to a drawing of another cell (the cache puts it back) beside a fresh
// load of the same drawing.
// Cursor: a mouse move with entity snap on the largest corpus DXF through the window's machine,
// beside the CAD viewer's nearest-entity query alone.
#include "foundation/screen_info.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/vector_image.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace zorvex;

QString corpusPath(const char* name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/") + QString::fromLatin1(name);
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Two copies of a corpus drawing under names of their own.
std::pair<QString, QString> copies(const char* corpus, const char* ext)
{
    QString names[2];
    for (int i = 0; i < 2; ++i) {
        names[i] = QDir(folder().path()).filePath(QStringLiteral("%1_%2.%3").arg(QString::fromLatin1(ext)).arg(i).arg(QString::fromLatin1(ext)));
        if (!QFile::exists(names[i]))
            QFile::copy(corpusPath(corpus), names[i]);
    }
    return { names[0], names[1] };
}

struct Window {
    TdlgShellOpenAdv dialog;
    TfrmAdvOSTakeoffMulti window;
    Window()
    {
        window.SetOpenDialog(&dialog);
        window.resize(1400, 900);
        window.DrawListN().SetSRC(QStringLiteral("Sheet1!$A$1"));
        window.DrawListN().SetUnits(1);
    }
};

const char* const kinds[][2] = {
    { "raster/pillow_pport_g4_scan_2548x3296.tif", "tif" },
    { "pdf/qcad_flange_A3.pdf", "pdf" },
    { "dxf/qcad_flange_ac2013.dxf", "dxf" },
};

void BM_WindowFirstLoad(benchmark::State& state)
{
    const auto [a, b] = copies(kinds[state.range(0)][0], kinds[state.range(0)][1]);
    Window w;
    bool flip = false;
    for (auto _ : state) {
        w.window.PurgeCache();
        if (!w.window.LoadDrawingFile(flip ? a : b, 1, false))
            return state.SkipWithError("not loaded");
        flip = !flip;
    }
    state.SetLabel(kinds[state.range(0)][1]);
}
BENCHMARK(BM_WindowFirstLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ViewerLoadAlone(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto [a, b] = copies(kinds[kind][0], kinds[kind][1]);
    TdlgShellOpenAdv dialog;
    // A vector page is parsed, as the window has it parsed for entity snapping.
    dialog.SetDoNotParse(false);
    TKroVectorImage image;
    TKroAdvVectorViewer viewer;
    TKroAdvDXFViewer cad;
    viewer.resize(1386, 752);
    cad.resize(1386, 752);
    bool flip = false;
    for (auto _ : state) {
        const QString file = flip ? a : b;
        flip = !flip;
        if (kind == 2) {
            if (!dialog.LoadCAD(file, 1, false))
                return state.SkipWithError("not loaded");
            cad.SetFileNamePaged(file, 1, dialog.CADGraphic());
            cad.RestoreToFullSize();
            continue;
        }
        const bool ok = kind == 0 ? dialog.LoadLead(file, 1) : dialog.LoadVector(file, 1, -1) != -1;
        if (!ok)
            return state.SkipWithError("not loaded");
        image.Assign(*dialog.LEADImage1);
        image.UpdateDrawingBitmap();
        viewer.SetLEADImage(&image);
        viewer.SetDrawingLoaded(true);
        viewer.RestoreToFullSize();
    }
    viewer.SetLEADImage(nullptr);
    state.SetLabel(kinds[kind][1]);
}
BENCHMARK(BM_ViewerLoadAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_CacheSwitch(benchmark::State& state)
{
    const auto [scan, scan2] = copies(kinds[0][0], kinds[0][1]);
    const auto [pdf, pdf2] = copies(kinds[1][0], kinds[1][1]);
    (void)scan2;
    (void)pdf2;
    Window w;
    TKroAdvDrawListN& e = w.window.DrawListN();
    if (!w.window.LoadDrawingFile(scan, 1, false))
        return state.SkipWithError("not loaded");
    const int scanIndex = e.DrawingIndex();
    w.window.RunOpenDialog = [&](TdlgShellOpenAdv&, QString& File, int& Page) {
        File = pdf;
        Page = 1;
        return int(QDialog::Accepted);
    };
    QString chosen = scan;
    int page = 1;
    w.window.BrowseDrawingFile(chosen, page, true, false);
    if (!w.window.LoadDrawingFile(pdf, 1, false))
        return state.SkipWithError("not loaded");
    const int pdfIndex = e.DrawingIndex();
    bool toScan = true;
    for (auto _ : state) {
        e.SetDrawingIndex(toScan ? scanIndex : pdfIndex);
        if (!w.window.LoadTakeoffDrawing(toScan ? scan : pdf, 1))
            return state.SkipWithError("not loaded");
        toScan = !toScan;
    }
}
BENCHMARK(BM_CacheSwitch)->Unit(benchmark::kMillisecond);

void BM_FreshLoadOfTheSameDrawings(benchmark::State& state)
{
    const auto [scan, scan2] = copies(kinds[0][0], kinds[0][1]);
    const auto [pdf, pdf2] = copies(kinds[1][0], kinds[1][1]);
    Window w;
    int i = 0;
    const QString files[] = { scan, pdf, scan2, pdf2 };
    for (auto _ : state) {
        w.window.PurgeCache();
        if (!w.window.LoadDrawingFile(files[i % 4], 1, false))
            return state.SkipWithError("not loaded");
        ++i;
    }
}
BENCHMARK(BM_FreshLoadOfTheSameDrawings)->Unit(benchmark::kMillisecond);

struct CadSnap {
    Window w;
    bool ok = false;
    CadSnap()
    {
        ok = w.window.LoadDrawingFile(corpusPath("dxf/qcad_dl3dl-symbole-sheet_ac2000.dxf"), 1, false);
        w.window.show();
        w.window.DXFViewer->resize(1386, 752);
        w.window.DXFViewer->RestoreToFullSize();
        w.window.DXFViewer->SetEntitySnap(true);
        w.window.KroRubberband().SetEnabled(true);
    }
};

CadSnap& cadSnap()
{
    static CadSnap* s = new CadSnap;
    return *s;
}

void BM_WindowCursorEntitySnap(benchmark::State& state)
{
    CadSnap& s = cadSnap();
    if (!s.ok)
        return state.SkipWithError("not loaded");
    int i = 0;
    for (auto _ : state) {
        const QPoint p(100 + (i * 37) % 1100, 80 + (i * 53) % 600);
        benchmark::DoNotOptimize(s.w.window.MultiMachine().SnapCursorPoint(s.w.window.ScreenToDrawing(p)));
        ++i;
    }
}
BENCHMARK(BM_WindowCursorEntitySnap)->Unit(benchmark::kMicrosecond);

void BM_ViewerNearestEntityAlone(benchmark::State& state)
{
    CadSnap& s = cadSnap();
    if (!s.ok)
        return state.SkipWithError("not loaded");
    int i = 0;
    QString units;
    for (auto _ : state) {
        const QPoint p(100 + (i * 37) % 1100, 80 + (i * 53) % 600);
        benchmark::DoNotOptimize(s.w.window.DXFViewer->GetDrawingCoords(p.x(), p.y(), units));
        ++i;
    }
}
BENCHMARK(BM_ViewerNearestEntityAlone)->Unit(benchmark::kMicrosecond);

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
