// The print preview with a scanned drawing and 2,000 takeoff cells (areas, lines and counts):
// one repaint of its sheet beside the engine painting the same cells alone on an image of the same
// size, and one sheet exported to PDF beside QPdfWriter painting the same page through the
// engine's page painter alone (no report page, no preview).
#include "drawing_manager/frm_adv_print_prvw_osm.h"
#include "drawing_manager/frm_print_qr_a_port.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/gkernel.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace zorvex;

namespace {

constexpr int Cells = 2000;

TKroPrinterDescription letter()
{
    TKroPrinterDescription d;
    d.ResolutionX = d.ResolutionY = 600;
    d.PhysicalWidth = 5100;
    d.PhysicalHeight = 6600;
    return d;
}

// The preview, shown, with the corpus scan under 2,000 cells spread over it.
struct Sheet {
    std::unique_ptr<TfrmAdvPrintPrvwOSM> preview = std::make_unique<TfrmAdvPrintPrvwOSM>();
    QTemporaryDir dir;

    Sheet()
    {
        GKernel::SetGeomTolerance(1e-12);
        TKroAdvDrawListN& engine = preview->Engine();
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetUnits(1);
        engine.SetFactor(48);
        TKroCellListOS* list = engine.DrawingListOS().celllist();
        for (int c = 0; c < Cells; ++c) {
            list->newCellInfo(QStringLiteral("A%1").arg(c + 1));
            const int kind = c % 3;
            list->SetTabletAction(kind == 0 ? taArea : kind == 1 ? taContLine : taCount);
            list->SetLineColor(static_cast<TColor>((c * 2654435761u) & 0xFFFFFF));
            list->SetLineWidth(2);
            list->SetFillStyle(2 + c % 52);
            list->SetFactor(48);
            TKroPointList* points = list->pointlist();
            const double cx = 60 + (c % 50) * 50.0;
            const double cy = 60 + (c / 50) * 80.0;
            const int n = kind == 2 ? 6 : 16;
            for (int p = 0; p < n; ++p) {
                const double a = 2 * 3.141592653589793 * p / n;
                const TDrawAction action = kind == 2 ? daPoint : p == 0 ? daMove : daLine;
                points->AddPoint(
                    action, TKroRealPoint { std::round(cx + 20 * std::cos(a)), std::round(cy + 30 * std::sin(a)) });
            }
            if (kind == 0)
                points->AddPoint(daClose, TKroRealPoint { cx + 20, cy });
        }
        preview->PrinterOverride = letter();
        preview->SetPrintUnits(1);
        preview->SetPrintFactor(48);
        preview->SetFileType(zxft_LEAD);
        const QString scan
            = QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/raster/pillow_pport_g4_scan_2548x3296.tif");
        if (!preview->LoadDrawingFile(scan, 1, 0))
            std::abort();
        preview->show();
        QApplication::processEvents();
    }
};

// Freed before the application goes: the preview's widgets need it.
std::unique_ptr<Sheet>& heldSheet()
{
    static std::unique_ptr<Sheet> s;
    return s;
}

Sheet& sheet()
{
    if (!heldSheet())
        heldSheet() = std::make_unique<Sheet>();
    return *heldSheet();
}

void BM_PreviewRepaint(benchmark::State& state)
{
    Sheet& s = sheet();
    QImage image(s.preview->pbCAD->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        s.preview->PaintSheet(painter);
    }
}

void BM_PeerEngineCellsAlone(benchmark::State& state)
{
    Sheet& s = sheet();
    QImage image(s.preview->pbCAD->size(), QImage::Format_RGB32);
    TKroAdvDrawListN& engine = s.preview->Engine();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        engine.SetDrawCanvas(&painter);
        engine.NewPreview(false);
        engine.SetDrawCanvas(nullptr);
    }
}

void BM_SheetExport(benchmark::State& state)
{
    Sheet& s = sheet();
    s.preview->SetCompressPDF(true);
    const QString file = s.dir.filePath(QStringLiteral("sheet.pdf"));
    s.preview->OnSavePDFName = [file] { return file; };
    for (auto _ : state)
        s.preview->sbPDFClick();
}

void BM_PeerPdfWriterPage(benchmark::State& state)
{
    Sheet& s = sheet();
    TKroAdvDrawListN& engine = s.preview->Engine();
    const QString file = s.dir.filePath(QStringLiteral("peer.pdf"));
    const TFRect source = s.preview->pbCAD->SourceRect();
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        engine.Printer().PrintPage(painter, QRect(0, 0, 4500, 6000), s.preview->PrintFactor(), s.preview->PrintScale(),
            int(source.Left), int(source.Top), 600, 600, false);
        painter.end();
    }
}

} // namespace

BENCHMARK(BM_PreviewRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerEngineCellsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerPdfWriterPage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    heldSheet().reset();
    return 0;
}
