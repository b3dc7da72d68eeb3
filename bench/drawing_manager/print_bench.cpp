// A page of 2,000 takeoff cells (hatched areas, lines and counts) exported to PDF at 600 dpi on
// 11 × 17 paper in landscape, through the engine and the report page as a user's export runs,
// beside a peer writing the same vector page with QPdfWriter and plain QPainter calls from
// prepared page points, pens and brushes (the cells and the title block, turned onto the paper as
// the export turns it, the file written whole and renamed into place). Both pages are rendered
// and compared before timing. The export without compression (rewritten through qpdf) is timed
// beside the compressed one. Each reports milliseconds per page, the peak memory one page adds
// (resident set, "peak_MB") and the file's size.
#include "drawing_manager/frm_print_qr_a_port.h"
#include "foundation/draw_primitives.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/draw_list_painter.h"
#include "takeoff_model/draw_list_printer.h"
#include "takeoff_model/gkernel.h"

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zorvex;

namespace {

constexpr int PageCells = 2000;
constexpr int ShapePoints = 24;
constexpr int CountPoints = 8;
constexpr int Dpi = 600;
// Paper 11 × 17 in, margins a quarter inch, the content 16.5 × 10.5 in turned onto it.
constexpr double Margin = 0.25;
// Drawing units at 200 dpi with factor 48, printed at scale 160: 0.9 page pixels per unit.
constexpr double Factor = 48;
constexpr double PrintScale = 160;
const QString PrintScaleText = QStringLiteral("1/40\" = 1'");
constexpr double Resolution = 200;
constexpr double PixelsPerUnit = Factor * Dpi / (PrintScale * Resolution);

enum class Kind { Area, Line, Count };

struct PreparedCell {
    Kind kind;
    TColor color;
    int fillStyle;
    std::vector<TKroRealPoint> points;
};

std::vector<PreparedCell> pageCells()
{
    std::vector<PreparedCell> cells;
    for (int c = 0; c < PageCells; ++c) {
        PreparedCell cell;
        cell.kind = static_cast<Kind>(c % 3);
        cell.color = static_cast<TColor>((c * 2654435761u) & 0xFFFFFF);
        cell.fillStyle = 2 + c % 52;
        const double cx = 80 + (c % 50) * 157.0;
        const double cy = 80 + (c / 50) * 147.0;
        const int n = cell.kind == Kind::Count ? CountPoints : ShapePoints;
        for (int p = 0; p < n; ++p) {
            const double a = 2 * 3.141592653589793 * p / n;
            const double r = 55 + 12 * std::sin(3 * a + c);
            cell.points.push_back({ std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a)) });
        }
        if (cell.kind == Kind::Area)
            cell.points.push_back(cell.points.front());
        cells.push_back(std::move(cell));
    }
    return cells;
}

const std::vector<PreparedCell>& geometry()
{
    static const std::vector<PreparedCell> cells = pageCells();
    return cells;
}

TDrawAction actionOf(Kind kind, std::size_t p, std::size_t n)
{
    if (kind == Kind::Count)
        return daPoint;
    if (p == 0)
        return daMove;
    return kind == Kind::Area && p + 1 == n ? daClose : daLine;
}

TKroPrinterDescription tabloid()
{
    TKroPrinterDescription d;
    d.ResolutionX = Dpi;
    d.ResolutionY = Dpi;
    d.PhysicalWidth = 11 * Dpi;
    d.PhysicalHeight = 17 * Dpi;
    return d;
}

// The resident set's peak while Work runs, over what was resident before, in megabytes. The peak
// is reset first where the system allows it.
double peakMegabytes(const std::function<void()>& Work)
{
    const auto status = [](const char* key) {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(key, 0) == 0)
                return std::atof(line.c_str() + std::string(key).size()) / 1024;
        }
        return 0.0;
    };
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const double before = status("VmRSS:");
    Work();
    return status("VmHWM:") - before;
}

// The engine with the cells, its painter and printer, exporting through the Qt report page.
struct Export {
    TKroAdvDrawListOS engine;
    TKroDrawListOSPainter painter { engine };
    TKroDrawListPrinter printer { engine, painter };
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("page.pdf"));

    explicit Export(bool compress)
    {
        GKernel::SetGeomTolerance(1e-12);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetUnits(1);
        engine.SetFactor(Factor);
        engine.XRes = Resolution;
        engine.YRes = Resolution;
        TKroCellListOS* list = engine.DrawingListOS().celllist();
        const std::vector<PreparedCell>& cells = geometry();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const PreparedCell& cell = cells[c];
            list->newCellInfo(QStringLiteral("A%1").arg(c + 1));
            list->SetTabletAction(cell.kind == Kind::Area ? taArea : cell.kind == Kind::Line ? taContLine : taCount);
            list->SetLineColor(cell.color);
            list->SetLineWidth(2);
            list->SetFillStyle(cell.fillStyle);
            list->SetPointStyle(vokpsCross);
            list->SetFactor(Factor);
            TKroPointList* points = list->pointlist();
            for (std::size_t p = 0; p < cell.points.size(); ++p)
                points->AddPoint(actionOf(cell.kind, p, cell.points.size()), cell.points[p]);
        }
        engine.PrintLandscape = true;
        engine.CompressPDF = compress;
        engine.OnGetPrinterMargins
            = [](double& l, double& r, double& t, double& b, TSender) { l = r = t = b = Margin; };
        engine.ReportPageFactory
            = TfrmPrintQR_A_Port::Factory([](TfrmPrintQR_A_Port& page) { page.PrinterOverride = tabloid(); });
    }

    void run() { engine.NewPrint(false, 0, 0, PrintScaleText, PrintScale, true, file, -1); }
};

// The same page from cells prepared as page points, pens and brushes, and the title block's texts.
struct Peer {
    struct Cell {
        Kind kind;
        QPen pen;
        QBrush brush;
        std::vector<QPoint> points;
    };
    std::vector<Cell> cells;
    int half = (2 + 1) * Dpi / 32;
    QFont font;
    QFont small;
    QStringList texts;
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("peer.pdf"));

    explicit Peer(const Export& Job)
    {
        for (const PreparedCell& c : geometry()) {
            Cell cell { c.kind, CreateStylePen(c.color, 2, 0), CreateGPHatchBrush(c.color, c.fillStyle, false), {} };
            for (const TKroRealPoint& p : c.points)
                cell.points.push_back(
                    QPoint(static_cast<int>(p.X * PixelsPerUnit), static_cast<int>(p.Y * PixelsPerUnit)));
            cells.push_back(std::move(cell));
        }
        font = Job.printer.Font;
        if (font.pixelSize() <= 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * Dpi / 72))));
        small = font;
        small.setPixelSize(8 * Dpi / 72);
        const TKroAdvDrawListOS& e = Job.engine;
        texts = { e.ReportTitle1 + u' ' + e.Job, e.ReportTitle2 + u' ' + e.Location,
            e.ReportTitle3 + u' ' + e.Measurement, QStringLiteral("Print Scale: ") + PrintScaleText, e.AppProgram,
            QStringLiteral("Date: ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) };
    }

    void paintCells(QPainter& painter) const
    {
        for (const Cell& c : cells) {
            painter.setPen(c.pen);
            switch (c.kind) {
            case Kind::Area:
                painter.setPen(Qt::NoPen);
                painter.setBrush(c.brush);
                painter.drawPolygon(c.points.data(), static_cast<int>(c.points.size()), Qt::OddEvenFill);
                painter.setPen(c.pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPolygon(c.points.data(), static_cast<int>(c.points.size()), Qt::OddEvenFill);
                break;
            case Kind::Line:
                painter.drawPolyline(c.points.data(), static_cast<int>(c.points.size()));
                break;
            case Kind::Count:
                for (const QPoint& p : c.points) {
                    painter.drawLine(p.x() - half, p.y(), p.x() + half, p.y());
                    painter.drawLine(p.x(), p.y() - half, p.x(), p.y() + half);
                }
                break;
            }
        }
    }

    // Four ruled rows over the last inch of the content's right 7.5 inches, the last row in three.
    void paintTitleBlock(QPainter& painter, int Width, int Height) const
    {
        const QRect block(QPoint(Width - 15 * Dpi / 2, Height - Dpi), QPoint(Width - 1, Height - 1));
        painter.fillRect(block, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        const int row = Dpi / 4;
        const int space = Dpi / 8;
        const int x1 = block.left() + block.width() / 4;
        const int x2 = block.right() + 1 - block.width() / 4;
        for (int r = 0; r < 4; ++r)
            painter.drawRect(block.left(), block.top() + r * row, block.width() - 1, row - 1);
        painter.drawLine(x1, block.top() + 3 * row, x1, block.bottom());
        painter.drawLine(x2, block.top() + 3 * row, x2, block.bottom());
        const auto write = [&](int Left, int Top, int Right, const QString& Text) {
            painter.save();
            painter.setClipRect(QRect(QPoint(Left + space, Top + 1), QPoint(Right - space - 1, Top + row - 2)));
            painter.drawText(QRect(Left + space, Top, block.width(), row), Qt::AlignLeft | Qt::AlignVCenter, Text);
            painter.restore();
        };
        painter.setFont(font);
        for (int r = 0; r < 3; ++r)
            write(block.left(), block.top() + r * row, block.right() + 1, texts[r]);
        write(block.left(), block.top() + 3 * row, x1, texts[3]);
        write(x2, block.top() + 3 * row, block.right() + 1, texts[5]);
        painter.setFont(small);
        write(x1, block.top() + 3 * row, x2, texts[4]);
    }

    void run() const
    {
        const int margin = static_cast<int>(Margin * Dpi);
        const int width = static_cast<int>((17 - 2 * Margin) * Dpi);
        const int height = static_cast<int>((11 - 2 * Margin) * Dpi);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(Dpi);
            QPageLayout paper(QPageSize(QSizeF(11, 17), QPageSize::Inch), QPageLayout::Portrait, QMarginsF());
            paper.setMode(QPageLayout::FullPageMode);
            writer.setPageLayout(paper);
            QPainter painter(&writer);
            // The landscape content turned a quarter anticlockwise onto the portrait paper.
            painter.translate(margin, margin + width);
            painter.rotate(-90);
            painter.setClipRect(QRect(0, 0, width, height));
            paintCells(painter);
            paintTitleBlock(painter, width, height);
        }
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(buffer.data()) != buffer.size() || !out.commit())
            std::abort();
    }
};

// The first page of a PDF file at 30 dpi.
QImage rendered(const QString& File)
{
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(File);
    if (!doc || doc->numPages() < 1)
        return {};
    const std::unique_ptr<Poppler::Page> page = doc->page(0);
    return page ? page->renderToImage(30, 30).convertToFormat(QImage::Format_RGB32) : QImage();
}

// The share of pixels on which two renderings differ clearly; 1 when their sizes differ.
double differing(const QImage& A, const QImage& B)
{
    if (A.isNull() || A.size() != B.size())
        return 1;
    qint64 differ = 0;
    for (int y = 0; y < A.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(A.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(B.constScanLine(y));
        for (int x = 0; x < A.width(); ++x)
            differ += std::abs(qGray(a[x]) - qGray(b[x])) > 64;
    }
    return double(differ) / (double(A.width()) * A.height());
}

template <typename Job> void measure(benchmark::State& state, Job& job)
{
    state.counters["peak_MB"] = peakMegabytes([&] { job.run(); });
    for (auto _ : state)
        job.run();
}

void BM_ExportPage(benchmark::State& state)
{
    Export job(true);
    job.run();
    const Peer peer(job);
    peer.run();
    const double differ = differing(rendered(job.file), rendered(peer.file));
    state.counters["differing_pixels"] = differ;
    // A page without its title block differs on about 0.8 % of the pixels.
    if (differ > 0.002)
        return state.SkipWithError("the peer's page differs from the export's");
    measure(state, job);
    state.counters["file_KB"] = static_cast<double>(QFile(job.file).size()) / 1024;
}

void BM_PeerPdfWriterPage(benchmark::State& state)
{
    const Export job(true);
    const Peer peer(job);
    measure(state, peer);
    state.counters["file_KB"] = static_cast<double>(QFile(peer.file).size()) / 1024;
}

void BM_ExportPageUncompressed(benchmark::State& state)
{
    Export job(false);
    measure(state, job);
    state.counters["file_KB"] = static_cast<double>(QFile(job.file).size()) / 1024;
}

} // namespace

BENCHMARK(BM_ExportPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerPdfWriterPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportPageUncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
