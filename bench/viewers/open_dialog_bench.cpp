// The drawing open dialog: listing a folder of 10,000 files with a type's masks beside
// QDir::entryInfoList with the same masks, with the longest stall of the event loop while the
// dialog lists (seen by a 10 ms timer); previews of a corpus TIFF, PDF and DXF beside their
// loaders alone; fifty quick selections beside one.
#include "bench/command_line.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/lead_image.h"
#include "viewers/pdf_library.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using namespace zorvex;

const QString kMasks = QStringLiteral("*.tif;*.tiff;*.lnk");

QString corpus(const char* relative)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/") + QString::fromLatin1(relative);
}

// 10,000 empty files of five types, 2,000 of them TIFF.
const QTemporaryDir& bigFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        const char* extensions[] = { ".tif", ".pdf", ".dxf", ".txt", ".doc" };
        for (int i = 0; i < 10000; ++i) {
            QFile file(QDir(dir.path())
                           .filePath(QStringLiteral("sheet%1%2")
                                         .arg(i, 5, 10, QLatin1Char('0'))
                                         .arg(QLatin1String(extensions[i % 5]))));
            file.open(QIODevice::WriteOnly);
        }
        made = true;
    }
    return dir;
}

void BM_DialogListsFolder(benchmark::State& state)
{
    const QString folder = bigFolder().path();
    TKroShellListModel model;
    model.SetMasks(kMasks);
    qint64 longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(
            &ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        ticker.start();
        sinceTick.start();
        model.SetFolder(folder);
        while (model.Listing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longestStall = std::max(longestStall, sinceTick.elapsed());
        if (model.Count() != 2000)
            state.SkipWithError("wrong count");
    }
    state.counters["longest_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_DialogListsFolder)->Unit(benchmark::kMillisecond);

// The peer: the same masks and order in one call.
void BM_QDirEntryInfoList(benchmark::State& state)
{
    const QDir dir(bigFolder().path());
    const QStringList masks = kMasks.split(QLatin1Char(';'));
    for (auto _ : state) {
        const QFileInfoList list = dir.entryInfoList(
            masks, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst | QDir::IgnoreCase);
        if (list.size() != 2000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(list.constData());
    }
}
BENCHMARK(BM_QDirEntryInfoList)->Unit(benchmark::kMillisecond);

// A dialog over a folder holding two copies of a drawing, previewed in turn so that each
// preview reads its file.
class PreviewRig {
public:
    explicit PreviewRig(const char* drawing)
    {
        const QString ext = QFileInfo(corpus(drawing)).suffix();
        for (const char* name : { "a", "b" }) {
            files_ << QDir(dir_.path()).filePath(QString::fromLatin1(name) + QLatin1Char('.') + ext);
            QFile::copy(corpus(drawing), files_.last());
        }
        dialog_.SetFilter(QStringLiteral("All |*.*|"));
        dialog_.SetInitialPath(dir_.path());
        dialog_.show();
        while (dialog_.JamShellList1->Model()->Listing() || dialog_.JamShellList1->Model()->Count() < 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool preview()
    {
        next_ = 1 - next_;
        dialog_.JamShellList1->SelectPath(files_[next_]);
        dialog_.PreviewSelection();
        return dialog_.lblLoadError->isHidden();
    }
    TdlgShellOpenAdv& dialog() { return dialog_; }
    const QStringList& files() const { return files_; }

private:
    QTemporaryDir dir_;
    QStringList files_;
    TdlgShellOpenAdv dialog_;
    int next_ = 0;
};

void BM_PreviewTiff(benchmark::State& state)
{
    PreviewRig rig("raster/pillow_pport_g4_scan_2548x3296.tif");
    for (auto _ : state)
        if (!rig.preview())
            state.SkipWithError("no preview");
}
BENCHMARK(BM_PreviewTiff)->Unit(benchmark::kMillisecond);

// The loader alone: file information and page 1 into the raster image control.
void BM_LoadTiff(benchmark::State& state)
{
    TKroLEADImage image;
    const QString file = corpus("raster/pillow_pport_g4_scan_2548x3296.tif");
    for (auto _ : state) {
        if (!image.GetFileInfo(file, 0) || !image.Load(file, image.InfoBits(), 0, 1))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.BitmapHdl().image().constBits());
    }
}
BENCHMARK(BM_LoadTiff)->Unit(benchmark::kMillisecond);

void BM_PreviewPdf(benchmark::State& state)
{
    PreviewRig rig("pdf/qcad_flange_A3.pdf");
    for (auto _ : state)
        if (!rig.preview())
            state.SkipWithError("no preview");
}
BENCHMARK(BM_PreviewPdf)->Unit(benchmark::kMillisecond)->Apply(zorvex::bench::Iterations<4>);

// The loader alone: the PDF page image reading the document and drawing page 1 at its own
// resolution, through the same library, which then lets the document go.
void BM_LoadPdf(benchmark::State& state)
{
    TKroPDFLibrary library;
    TKroVectorImage image;
    image.SetQuickPDF(&library);
    image.SetUsingPDFLibrary(true);
    image.SetDoNotParse(true);
    const QString file = corpus("pdf/qcad_flange_A3.pdf");
    for (auto _ : state) {
        image.UpdateDPI(-1, -1);
        if (!image.LoadPDFFile(file, 1, -1))
            state.SkipWithError("load failed");
        image.SetPage(-1);
        image.SetPage(1);
        if (image.QuickPDFError())
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(image.BitmapHdl().image().constBits());
        library.RemoveDocument(image.PDFDocument());
    }
}
BENCHMARK(BM_LoadPdf)->Unit(benchmark::kMillisecond)->Apply(zorvex::bench::Iterations<4>);

void BM_PreviewDxf(benchmark::State& state)
{
    PreviewRig rig("dxf/us_house-floorplan_ac2004.dxf");
    for (auto _ : state)
        if (!rig.preview())
            state.SkipWithError("no preview");
}
BENCHMARK(BM_PreviewDxf)->Unit(benchmark::kMillisecond);

// The loader alone: the CAD panel reading the drawing and fitting it.
void BM_LoadDxf(benchmark::State& state)
{
    TKrosgImage panel;
    panel.resize(217, 163);
    const QString file = corpus("dxf/us_house-floorplan_ac2004.dxf");
    for (auto _ : state) {
        panel.LoadFromFile(file, true);
        benchmark::DoNotOptimize(panel.Image().get());
    }
}
BENCHMARK(BM_LoadDxf)->Unit(benchmark::kMillisecond);

// Fifty selections before the event loop runs: one preview, of the last.
void BM_FiftyQuickSelections(benchmark::State& state)
{
    PreviewRig rig("raster/pillow_pport_g4_scan_2548x3296.tif");
    int previews = 0;
    rig.dialog().OnTestAlreadyOpened = [&](TSender, const QString&, int, bool&) { ++previews; };
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            rig.dialog().JamShellList1->SelectPath(rig.files()[(i + round) % 2]);
            rig.dialog().PostPreview();
        }
        QCoreApplication::processEvents();
        ++round;
    }
    state.counters["previews_per_round"] = double(previews) / double(state.iterations());
}
BENCHMARK(BM_FiftyQuickSelections)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
