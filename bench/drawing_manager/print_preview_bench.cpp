// The print preview with a scanned drawing and 2,000 takeoff cells (areas, lines and counts).
// Repaint: one repaint of its sheet beside a peer drawing the same layers with the engine alone on
// an image of the same size: the scan scaled once into a kept picture (as the preview keeps it),
// the cells, the title block. Export: one sheet exported to PDF beside a peer in which the engine's
// page painter paints the same page straight into QPdfWriter (the page laid out once by the report
// page's own rules for the same printer, the engine's print settings as the export sets them, the
// drawing, cells and title block painted, the file written whole), without the report page's
// machinery around it. Both sheets and both files are compared before timing.
#include "drawing_manager/frm_adv_print_prvw_osm.h"
#include "drawing_manager/frm_print_qr_a_port.h"
#include "foundation/screen_info.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/gkernel.h"

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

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

// The report page, only to read the layout it gives a printer: paper, margins, band and pixels
// per inch.
struct PageLayout : TfrmPrintQR_A_Port {
    explicit PageLayout(const TKroAdvDrawListN& engine)
    {
        if (engine.OnGetPrinterMargins) {
            double left = 0, right = 0, top = 0, bottom = 0;
            engine.OnGetPrinterMargins(left, right, top, bottom, nullptr);
            MarginLeft = left;
            MarginRight = right;
            MarginTop = top;
            MarginBottom = bottom;
        }
        printer_ = letter();
        SetupPageSize(engine.PrintLandscape);
        FitImageToPage();
    }
};

// The sheet's layers painted by the engine alone: the drawing (scaled once, as the preview keeps
// it scaled between repaints), the cells and the title block.
struct PeerSheet {
    QImage drawing;
    QFont font;
    bool legend = false;
    bool border = false;

    explicit PeerSheet(Sheet& s)
    {
        TfrmAdvPrintPrvwOSM& preview = *s.preview;
        drawing = QImage(preview.pbCAD->size(), QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        QPainter p(&drawing);
        preview.PaintDrawing(p);
        // The font the sheet paints its labels and title block with: the print font at the
        // screen's size, as a repaint leaves it on its painter.
        QImage probe(drawing.size(), QImage::Format_RGB32);
        QPainter sheetPainter(&probe);
        preview.PaintSheet(sheetPainter);
        font = sheetPainter.font();
        legend = preview.sbStyles->isEnabled() && preview.sbStyles->isChecked();
        border = preview.sbBorder->isChecked();
    }

    void paint(Sheet& s, QImage& image) const
    {
        TfrmAdvPrintPrvwOSM& preview = *s.preview;
        TKroAdvDrawListN& engine = preview.Engine();
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setFont(font);
        painter.drawImage(0, 0, drawing);
        engine.SetDrawCanvas(&painter);
        engine.NewPreview(false);
        engine.SetDrawCanvas(nullptr);
        painter.setFont(font);
        engine.Printer().PrintTitleBlock(
            painter, preview.TitleBlockRect(), ScreenInfo::current().pixelsPerInch / 24, preview.PrintScale());
        if (legend)
            engine.Printer().PrintStyles(painter, preview.StyleRect(), false);
        if (border) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
        }
    }
};

// The share of pixels on which two pictures differ clearly; 1 when their sizes differ.
double differing(const QImage& A, const QImage& B)
{
    if (A.isNull() || A.size() != B.size())
        return 1;
    const QImage a = A.convertToFormat(QImage::Format_RGB32), b = B.convertToFormat(QImage::Format_RGB32);
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differ += std::abs(qGray(ra[x]) - qGray(rb[x])) > 64;
    }
    return double(differ) / (double(a.width()) * a.height());
}

bool sheetsAgree(benchmark::State& state)
{
    static const double differ = [] {
        Sheet& s = sheet();
        QImage ours(s.preview->pbCAD->size(), QImage::Format_RGB32);
        {
            QPainter painter(&ours);
            s.preview->PaintSheet(painter);
        }
        QImage peer(ours.size(), QImage::Format_RGB32);
        PeerSheet(s).paint(s, peer);
        return differing(ours, peer);
    }();
    state.counters["differing_pixels"] = differ;
    if (differ == 0)
        return true;
    state.SkipWithError("the peer paints another sheet");
    return false;
}

void BM_PreviewRepaint(benchmark::State& state)
{
    if (!sheetsAgree(state))
        return;
    Sheet& s = sheet();
    QImage image(s.preview->pbCAD->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        s.preview->PaintSheet(painter);
    }
}

void BM_PeerEngineSheet(benchmark::State& state)
{
    if (!sheetsAgree(state))
        return;
    Sheet& s = sheet();
    QImage image(s.preview->pbCAD->size(), QImage::Format_RGB32);
    const PeerSheet peer(s);
    for (auto _ : state)
        peer.paint(s, image);
}

QString ourFile()
{
    return sheet().dir.filePath(QStringLiteral("sheet.pdf"));
}

QString peerFile()
{
    return sheet().dir.filePath(QStringLiteral("peer.pdf"));
}

void exportSheet(Sheet& s)
{
    s.preview->SetCompressPDF(true);
    s.preview->OnSavePDFName = [] { return ourFile(); };
    s.preview->sbPDFClick();
}

// The export's page from the engine's page painter straight into QPdfWriter.
struct PeerExport {
    PageLayout layout;
    int originX = 0;
    int originY = 0;

    explicit PeerExport(Sheet& s)
        : layout(s.preview->Engine())
    {
        const TFRect& source = s.preview->pbCAD->SourceRect();
        originX = int(std::lround(source.Left));
        originY = int(std::lround(source.Top));
    }

    void run(Sheet& s) const
    {
        TfrmAdvPrintPrvwOSM& preview = *s.preview;
        TKroAdvDrawListN& engine = preview.Engine();
        // The settings the preview's export gives the engine.
        engine.PrintBorders = preview.sbBorder->isChecked();
        engine.PrintDrawing = true;
        engine.PrintTakeoff = preview.sbTakeoff->isChecked();
        engine.PrintMeasure = preview.sbMeasurements->isChecked();
        engine.PrintLandscape = !preview.Portrait();
        engine.PrintMarkup = true;
        engine.FirstPage = true;
        engine.SecondPage = !preview.PrintStyle_2nd();
        engine.Printer().Font = preview.PrintFont();
        const QRect dest = preview.pbCAD->DestRect();
        const TKroPrinterDescription& printer = layout.PrinterDescription();
        const QRect band = layout.ImageRect();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(printer.ResolutionX);
            QPageLayout paper(QPageSize(QSizeF(layout.PageWidth, layout.PageLength), QPageSize::Inch),
                QPageLayout::Portrait, QMarginsF(), QPageLayout::Inch);
            paper.setMode(QPageLayout::FullPageMode);
            writer.setPageLayout(paper);
            writer.setCreator(QStringLiteral("Zorvex"));
            writer.setTitle(QFileInfo(peerFile()).completeBaseName());
            QPainter painter(&writer);
            painter.translate(int(std::lround(layout.ReportMargins.Left * printer.ResolutionX)),
                int(std::lround(layout.ReportMargins.Top * printer.ResolutionY)));
            painter.setClipRect(QRect(QPoint(0, 0), band.size()));
            engine.PrinterColors = printer.Colors;
            engine.Printer().PrintPage(painter, QRect(QPoint(0, 0), band.size()), preview.PrintFactor(),
                preview.PrintScale(), originX, originY, layout.QRepPPI(), layout.QRepPPI(), false);
        }
        QSaveFile out(peerFile());
        if (!out.open(QIODevice::WriteOnly) || out.write(buffer.data()) != buffer.size() || !out.commit())
            std::abort();
        // The view goes back as the preview puts it back after an export.
        preview.pbCAD->SetDestRect(dest);
        preview.pbCAD->SetSourceRect(preview.pbCAD->OriginalSourceRect());
        engine.SourceRect = TFRect {};
    }
};

// The pages of a PDF file at 30 dpi.
std::vector<QImage> rendered(const QString& File)
{
    std::vector<QImage> pages;
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(File);
    for (int i = 0; doc && i < doc->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        pages.push_back(page ? page->renderToImage(30, 30) : QImage());
    }
    return pages;
}

bool exportsAgree(benchmark::State& state)
{
    static const double differ = [] {
        Sheet& s = sheet();
        exportSheet(s);
        PeerExport(s).run(s);
        const std::vector<QImage> ours = rendered(ourFile()), peer = rendered(peerFile());
        if (ours.empty() || ours.size() != peer.size())
            return 1.0;
        double most = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            most = std::max(most, differing(ours[i], peer[i]));
        return most;
    }();
    state.counters["differing_pixels"] = differ;
    if (differ == 0)
        return true;
    state.SkipWithError("the peer exports another page");
    return false;
}

void BM_SheetExport(benchmark::State& state)
{
    if (!exportsAgree(state))
        return;
    Sheet& s = sheet();
    for (auto _ : state)
        exportSheet(s);
}

void BM_PeerPdfWriterPage(benchmark::State& state)
{
    if (!exportsAgree(state))
        return;
    Sheet& s = sheet();
    const PeerExport peer(s);
    for (auto _ : state)
        peer.run(s);
}

} // namespace

BENCHMARK(BM_PreviewRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerEngineSheet)->Unit(benchmark::kMillisecond)->UseRealTime();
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
