// The raster and PDF viewer beside plain Qt doing the same work in the same run.
//
// Frames: the viewer painting a 1920 x 1080 view (fit, 100 %, and one pan step) of the corpus's
// 35000 x 35000 Group 4 page (wrapped as a TIFF, as bench_raster_load does) and of the flange A3
// sheet, beside plain Qt painting the same region of the same cached picture. At 100 % that is
// one drawImage on either side. At fit the viewer averages all the pixels each screen pixel covers
// (so thin lines stay); so does the peer, with Qt's own tools: row bands of the picture converted
// and scaled smoothly, on as many threads as the viewer uses. The 100 % views look at drawn parts
// of the pages. One frame of each side is compared before timing ("apart": their 8 x 8 pixel
// blocks' darkness, a frame moved by a few pixels is far apart; and their ink, the mean darkness,
// within 1 %).
//
// Snapping: on a generated layered page of 120,000 entities shown at 3840 x 2160, one snap query
// beside a linear scan over every projected point giving the same answer, and the rebuild of the
// snap index after a view change; the index's memory is reported.
#include "foundation/qt_color.h"
#include "platform/imaging/cals_reader.h"
#include "tests/pdf_text_builder.h"
#include "viewers/adv_vector_viewer.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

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
    // Where the 100 % views look, as shares of the page's width and height: on drawn parts.
    QPointF focus;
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
        made->focus = { 0.143, 0.132 }; // the page's line of text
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
        made->focus = { 0.29, 0.30 }; // the flange's front view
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

// The ink of a frame: its mean darkness (0 white, 1 black). A reduction that averages every pixel
// it covers keeps the page's ink; one that samples a few pixels loses thin lines.
double ink(const QImage& frame)
{
    qint64 dark = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            dark += 255 - qGray(row[x]);
    }
    return double(dark) / 255 / (double(frame.width()) * frame.height());
}

void setView(Shown& s, View view)
{
    s.viewer.RestoreToFullSize();
    if (view != Fit)
        s.viewer.ZoomCenter(s.image.BitmapWidth() * s.focus.x(), s.image.BitmapHeight() * s.focus.y(), 100);
}

// One frame of the viewer, at pan step Step.
void viewerPaint(Shown& s, View view, int Step)
{
    if (view == PanStep)
        s.viewer.ScrollBy((Step % 2) ? 40 : -40, 0, false);
    QPainter painter(&s.target);
    s.viewer.PaintView(painter);
}

// A reduction as plain Qt makes it: row bands of the picture turned to 32 bits and scaled smoothly
// (Qt averages all the pixels each target pixel covers), the bands shared out over as many threads
// as the viewer's reduction uses, then drawn in order.
void reduceInBands(QPainter& Painter, const QImage& Picture, const QRect& Source, const QRect& Dest)
{
    constexpr int BandRows = 4;
    const double rowsPerRow = double(Source.height()) / Dest.height();
    const int count = (Dest.height() + BandRows - 1) / BandRows;
    std::vector<QImage> bands(static_cast<std::size_t>(count));
    std::atomic<int> next { 0 };
    const auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            const int y = i * BandRows;
            const int rows = std::min(BandRows, Dest.height() - y);
            const int top = Source.top() + int(std::lround(y * rowsPerRow));
            const int bottom = Source.top() + int(std::lround((y + rows) * rowsPerRow));
            bands[static_cast<std::size_t>(i)]
                = Picture.copy(Source.left(), top, Source.width(), bottom - top)
                      .convertToFormat(QImage::Format_RGB32)
                      .scaled(Dest.width(), rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < std::thread::hardware_concurrency(); ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < count; ++i)
        Painter.drawImage(Dest.left(), Dest.top() + i * BandRows, bands[static_cast<std::size_t>(i)]);
}

// The same frame drawn by QPainter from the same cached picture: a reduction averaged in bands,
// anything else scaled by drawImage.
void peerPaint(Shown& s, View view, int Step)
{
    TRect dest = s.viewer.DestRect();
    if (view == PanStep) {
        const int dx = (Step % 2) ? 40 : -40;
        dest.Left += dx;
        dest.Right += dx;
    }
    QPainter painter(&s.target);
    painter.fillRect(s.target.rect(), toQColor(s.image.Color()));
    if (view == Fit) {
        reduceInBands(painter, s.image.DrawingBitmap(), s.viewer.PictureRect(), toQRect(dest));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(toQRect(dest), s.image.DrawingBitmap(), s.viewer.PictureRect());
}

// How far apart two frames are: the darkness of their 8 x 8 pixel blocks compared, as a share
// of their darkness (0 the same picture, 1 nothing in common). Compared by blocks, two reductions
// made in other steps agree where they show the same lines.
double apart(const QImage& A, const QImage& B)
{
    constexpr int Block = 8;
    double diff = 0, total = 0;
    for (int by = 0; by + Block <= A.height(); by += Block) {
        for (int bx = 0; bx + Block <= A.width(); bx += Block) {
            int a = 0, b = 0;
            for (int y = by; y < by + Block; ++y) {
                const QRgb* ra = reinterpret_cast<const QRgb*>(A.constScanLine(y));
                const QRgb* rb = reinterpret_cast<const QRgb*>(B.constScanLine(y));
                for (int x = bx; x < bx + Block; ++x) {
                    a += 255 - qGray(ra[x]);
                    b += 255 - qGray(rb[x]);
                }
            }
            // Blocks alike in both (the page's white, the background around it) say nothing.
            if (a != b) {
                diff += std::abs(a - b);
                total += a + b;
            }
        }
    }
    return total > 0 ? diff / total : 0;
}

struct Agreement {
    double apart = 1; // how far apart the frames are
    double inkShare = 0; // our frame's ink over the peer's
};

// One frame of each side compared; both apart when either shows none of the drawing. Each starts
// on a frame of the background: the viewer leaves a pixel's width beside a reduced page as it was.
Agreement compareFrames(Shown& s, View view)
{
    const QColor background = toQColor(s.image.Color());
    setView(s, view);
    s.target.fill(background);
    viewerPaint(s, view, 1);
    const QImage ours = s.target.copy();
    setView(s, view);
    s.target.fill(background);
    peerPaint(s, view, 1);
    const double inkOurs = ink(ours), inkPeer = ink(s.target);
    if (inkOurs == 0 || inkPeer == 0)
        return {};
    return { apart(ours, s.target), inkOurs / inkPeer };
}

// Both sides show the same part of the drawing at the same place with the same ink (worked out
// once for each view).
bool framesAgree(benchmark::State& state, Shown& s, View view)
{
    static std::map<std::pair<Shown*, View>, Agreement> known;
    const auto key = std::make_pair(&s, view);
    if (!known.count(key))
        known[key] = compareFrames(s, view);
    const Agreement a = known[key];
    state.counters["apart"] = a.apart;
    state.counters["ink_vs_peer"] = a.inkShare;
    if (a.apart > 0.3)
        state.SkipWithError("the frames differ");
    else if (std::abs(a.inkShare - 1) > 0.01)
        state.SkipWithError("the frames show different ink");
    else
        return true;
    return false;
}

void BM_ViewerFrame(benchmark::State& state, Shown& (*drawing)(), View view)
{
    Shown& s = drawing();
    if (!s.ok)
        return state.SkipWithError("drawing not loaded");
    if (!framesAgree(state, s, view))
        return;
    setView(s, view);
    int step = 0;
    for (auto _ : state)
        viewerPaint(s, view, step++);
    state.counters["ink"] = ink(s.target);
}

void BM_QPainterFrame(benchmark::State& state, Shown& (*drawing)(), View view)
{
    Shown& s = drawing();
    if (!s.ok)
        return state.SkipWithError("drawing not loaded");
    if (!framesAgree(state, s, view))
        return;
    setView(s, view);
    int step = 0;
    for (auto _ : state)
        peerPaint(s, view, step++);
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
