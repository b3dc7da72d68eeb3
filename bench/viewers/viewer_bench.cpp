// The raster and PDF viewer beside plain Qt doing the same work in the same run.
//
// Frames: the viewer painting a 1920 x 1080 view (fit, 100 %, and one pan step) of the corpus's
// 35000 x 35000 Group 4 page (wrapped as a TIFF, as bench_raster_load does) and of the flange A3
// sheet, beside QPainter drawing the same region of the same cached picture.
//
// Snapping: on a generated layered page of 120,000 entities shown at 3840 x 2160, one snap query
// beside a linear scan over every projected point giving the same answer, and the rebuild of the
// snap index after a view change; the index's memory is reported.
#include "platform/imaging/cals_reader.h"
#include "tests/pdf_text_builder.h"
#include "viewers/adv_vector_viewer.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <random>

namespace {

using namespace zorvex;

QString corpusPath(const QString& name)
{
    return QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/") + name;
}

struct Shown {
    TKroPDFLibrary library;
    TKroVectorImage image;
    TKroAdvVectorViewer viewer;
    QImage target { 1920, 1080, QImage::Format_RGB32 };
    bool ok = false;
};

void showIn(Shown& s, int w, int h)
{
    s.viewer.SetViewScrollBars(false);
    s.viewer.resize(w, h);
    s.viewer.show();
    s.viewer.SetLEADImage(&s.image);
    s.viewer.RestoreToFullSize();
    s.ok = s.image.BitmapWidth() > 0;
}

Shown& hugeScan()
{
    static Shown* s = [] {
        auto* made = new Shown;
        QFile f(corpusPath(QStringLiteral("pdf/ocrmypdf_hugemono_35000px_G4.pdf")));
        if (!f.open(QIODevice::ReadOnly))
            return made;
        const QByteArray pdf = f.readAll();
        const qsizetype begin = pdf.indexOf("stream\n", pdf.indexOf("/CCITTFaxDecode")) + 7;
        const qsizetype end = pdf.indexOf("endstream", begin);
        static QTemporaryDir dir;
        const QString path = dir.filePath("huge.tif");
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return made;
        out.write(wrapGroup4AsTiff(pdf.mid(begin, end - begin), 35000, 35000, 300, 300));
        out.close();
        if (!made->image.Load(path, 0, 0, 1))
            return made;
        made->image.UpdateDrawingBitmap();
        made->image.SetMaxZoom(400);
        showIn(*made, 1920, 1080);
        return made;
    }();
    return *s;
}

Shown& flange()
{
    static Shown* s = [] {
        auto* made = new Shown;
        made->image.SetQuickPDF(&made->library);
        made->image.SetUsingPDFLibrary(true);
        if (!made->image.LoadPDFFile(corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf")), 1, -1))
            return made;
        made->image.UpdateDPI(-1, -1);
        made->image.SetPage(1);
        showIn(*made, 1920, 1080);
        return made;
    }();
    return *s;
}

enum View { Fit, Full, PanStep };

// Share of dark pixels in a frame: both sides must show the same drawing.
double ink(const QImage& frame)
{
    qint64 dark = 0;
    for (int y = 0; y < frame.height(); y += 4) {
        const QRgb* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); x += 4)
            dark += qGray(row[x]) < 128;
    }
    return double(dark) * 16 / (double(frame.width()) * frame.height());
}

void setView(Shown& s, View view)
{
    s.viewer.RestoreToFullSize();
    if (view != Fit)
        s.viewer.ZoomCenter(s.image.BitmapWidth() / 2.0, s.image.BitmapHeight() / 2.0, 100);
}

void BM_ViewerFrame(benchmark::State& state, Shown& (*drawing)(), View view)
{
    Shown& s = drawing();
    if (!s.ok)
        return state.SkipWithError("drawing not loaded");
    setView(s, view);
    int step = 0;
    for (auto _ : state) {
        if (view == PanStep)
            s.viewer.ScrollBy((step++ % 2) ? 40 : -40, 0, false);
        QPainter painter(&s.target);
        s.viewer.PaintView(painter);
    }
    state.counters["ink"] = ink(s.target);
}

void BM_QPainterFrame(benchmark::State& state, Shown& (*drawing)(), View view)
{
    Shown& s = drawing();
    if (!s.ok)
        return state.SkipWithError("drawing not loaded");
    setView(s, view);
    const QImage& cached = s.image.DrawingBitmap();
    int step = 0;
    for (auto _ : state) {
        TRect dest = s.viewer.DestRect();
        if (view == PanStep) {
            const int dx = (step++ % 2) ? 40 : -40;
            dest.Left += dx;
            dest.Right += dx;
        }
        QPainter painter(&s.target);
        painter.fillRect(s.target.rect(), Qt::lightGray);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(toQRect(dest), cached, s.viewer.PictureRect());
    }
    state.counters["ink"] = ink(s.target);
}

BENCHMARK_CAPTURE(BM_ViewerFrame, huge_fit, hugeScan, Fit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QPainterFrame, huge_fit, hugeScan, Fit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFrame, huge_100, hugeScan, Full)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QPainterFrame, huge_100, hugeScan, Full)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFrame, huge_pan, hugeScan, PanStep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QPainterFrame, huge_pan, hugeScan, PanStep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFrame, flange_fit, flange, Fit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QPainterFrame, flange_fit, flange, Fit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFrame, flange_100, flange, Full)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QPainterFrame, flange_100, flange, Full)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewerFrame, flange_pan, flange, PanStep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QPainterFrame, flange_pan, flange, PanStep)->Unit(benchmark::kMillisecond);

// ----- snapping ------------------------------------------------------------------------------

constexpr int kEntities = 120000;

struct Layered {
    TKroPDFLibrary library;
    TKroVectorImage image;
    TKroAdvVectorViewer viewer;
    std::vector<TKroSnapMatrixEntry> points; // every projected point, in enumeration order
    std::vector<QPoint> pixels;
    bool ok = false;
};

// Short strokes scattered over a 40 x 24 inch sheet in four layers.
Layered& layered()
{
    static Layered* s = [] {
        auto* made = new Layered;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(10, 2870), y(10, 1718), d(-6, 6);
        std::string content;
        content.reserve(kEntities * 40);
        for (int layer = 1; layer <= 4; ++layer) {
            content += "/OC /L" + std::to_string(layer) + " BDC 0 G 0.5 w\n";
            for (int i = 0; i < kEntities / 4; ++i) {
                const double x0 = x(random), y0 = y(random);
                char line[96];
                std::snprintf(line, sizeof line, "%.2f %.2f m %.2f %.2f l S\n", x0, y0, x0 + d(random), y0 + d(random));
                content += line;
            }
            content += "EMC\n";
        }
        test::OnePagePdf pdf;
        pdf.pageEntries = "/MediaBox [0 0 2880 1728]";
        pdf.layerNames = { "A", "B", "C", "D" };
        pdf.content = content;
        QByteArray bytes = QByteArray::fromStdString(pdf.build());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        made->image.SetQuickPDF(&made->library);
        made->image.SetUsingPDFLibrary(true);
        if (!made->image.LoadPDFStream(buffer, 1))
            return made;
        made->image.UpdateDPI(72, 72);
        made->image.SetPage(1);
        made->image.SetMaxZoom(800);
        made->viewer.SetViewScrollBars(false);
        made->viewer.resize(3840, 2160);
        made->viewer.show();
        made->viewer.SetLEADImage(&made->image);
        made->viewer.RestoreToFullSize();
        made->viewer.SnapMatrix().SetFindRadius(48);
        made->viewer.RebuildSnapMatrix();
        // The plain scan's input: every projected point as the grid took it.
        made->image.SetOnEnumerateEntity([made](const TKroPDFEntity& e, TSender) {
            for (const TKroEntityPoint& p : e.fPath) {
                const QPoint s = made->viewer.PointDrawingToScreen(p.Point);
                if (s.x() >= 0 && s.y() >= 0 && s.x() < 3839 && s.y() < 2159) {
                    made->points.push_back(TKroSnapMatrixEntry { e.FLayer, e.FEntityNumber, p.Point });
                    made->pixels.push_back(s);
                }
            }
        });
        for (int layer = 1; layer <= 4; ++layer)
            made->image.IterateEntities(layer);
        made->image.SetOnEnumerateEntity(nullptr);
        made->ok = made->image.GetPageEntityCount(0) >= 100000 && !made->points.empty();
        return made;
    }();
    return *s;
}

// The same answer by looking at every point: the last point of a pixel wins, then the nearest
// within the radius, left column and top row first.
TKroSnapMatrixEntry linearScan(const Layered& s, int col, int row, int radius)
{
    const long long limit = static_cast<long long>(radius + 1) * (radius + 1);
    long long best = limit;
    int found = -1;
    for (std::size_t i = 0; i < s.pixels.size(); ++i) {
        const QPoint p = s.pixels[i];
        const int dx = p.x() - col, dy = p.y() - row;
        if (std::abs(dx) > radius || std::abs(dy) > radius)
            continue;
        const long long d = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
        const QPoint f = found >= 0 ? s.pixels[std::size_t(found)] : QPoint();
        if (d < best || (d == best && found >= 0 && (p.x() < f.x() || (p.x() == f.x() && p.y() <= f.y())))) {
            best = d;
            found = int(i);
        }
    }
    return found >= 0 ? s.points[std::size_t(found)] : TKroSnapMatrixEntry {};
}

std::vector<QPoint> queries()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(0, 3838), y(0, 2158);
    std::vector<QPoint> q(4096);
    for (QPoint& p : q)
        p = QPoint(x(random), y(random));
    return q;
}

void BM_SnapQueryIndex(benchmark::State& state)
{
    Layered& s = layered();
    if (!s.ok)
        return state.SkipWithError("page not built");
    const std::vector<QPoint> q = queries();
    // The index and the scan agree.
    for (std::size_t i = 0; i < 200; ++i) {
        const TKroSnapMatrixEntry a = s.viewer.SnapMatrix().FindClosest(q[i].x(), q[i].y());
        const TKroSnapMatrixEntry b = linearScan(s, q[i].x(), q[i].y(), 48);
        if (a.Layer != b.Layer || (a.Layer != -1 && a.EntityNo != b.EntityNo))
            return state.SkipWithError("index and scan disagree");
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const QPoint p = q[i++ % q.size()];
        benchmark::DoNotOptimize(s.viewer.SnapMatrix().FindClosest(p.x(), p.y()));
    }
    state.counters["entities"] = s.image.GetPageEntityCount(0);
    state.counters["points"] = double(s.points.size());
    state.counters["index_MB"] = double(s.viewer.SnapMatrix().MemoryBytes()) / 1e6;
    state.counters["grid_MB_per_pixel_grid"] = 3839.0 * 2159 * 24 / 1e6;
}
BENCHMARK(BM_SnapQueryIndex)->Unit(benchmark::kMicrosecond);

void BM_SnapQueryLinearScan(benchmark::State& state)
{
    Layered& s = layered();
    if (!s.ok)
        return state.SkipWithError("page not built");
    const std::vector<QPoint> q = queries();
    std::size_t i = 0;
    for (auto _ : state) {
        const QPoint p = q[i++ % q.size()];
        benchmark::DoNotOptimize(linearScan(s, p.x(), p.y(), 48));
    }
}
BENCHMARK(BM_SnapQueryLinearScan)->Unit(benchmark::kMicrosecond);

void BM_SnapRebuild(benchmark::State& state)
{
    Layered& s = layered();
    if (!s.ok)
        return state.SkipWithError("page not built");
    for (auto _ : state) {
        s.viewer.SetSnapMatrixValid(false);
        s.viewer.RebuildSnapMatrix();
        benchmark::DoNotOptimize(s.viewer.SnapMatrix().FindClosest(100, 100));
    }
    state.counters["index_MB"] = double(s.viewer.SnapMatrix().MemoryBytes()) / 1e6;
}
BENCHMARK(BM_SnapRebuild)->Unit(benchmark::kMillisecond);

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
