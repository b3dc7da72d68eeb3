// Painting the shared primitives onto a 4000×3000 image, each beside a peer drawing the same pixels
// the cheapest way plain Qt offers: point symbols against one batched drawLines/drawRects call, hatch
// fills against a Qt brush of the same 8×8 pattern made once, dashed pens against a Qt pen with the
// same dash lengths. Before timing, each pair paints once onto its own image and the two images are
// compared: a pair whose pixels differ is reported as an error instead of a time.
#include "foundation/draw_primitives.h"
#include "foundation/hatch_patterns.h"

#include <benchmark/benchmark.h>
#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPolygon>
#include <QRect>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace zorvex;

namespace {

constexpr int SymbolCount = 10000;
constexpr int PolygonCount = 2000;
constexpr int LineCount = 10000;
constexpr int Half = 6;
constexpr int Width = 4000;
constexpr int Height = 3000;

using Paint = std::function<void(QPainter&)>;

QImage& target()
{
    static QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void paintOnto(QImage& image, const Paint& paint)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
}

// Pixels in which the two paintings differ.
double differingPixels(const Paint& ours, const Paint& peer)
{
    QImage a(Width, Height, QImage::Format_ARGB32_Premultiplied);
    QImage b(Width, Height, QImage::Format_ARGB32_Premultiplied);
    paintOnto(a, ours);
    paintOnto(b, peer);
    double n = 0;
    for (int y = 0; y < Height; ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < Width; ++x)
            n += la[x] != lb[x] ? 1 : 0;
    }
    return n;
}

void run(benchmark::State& state, const Paint& paint, const Paint& other, int items)
{
    const double differ = differingPixels(paint, other);
    if (differ != 0) {
        state.SkipWithError("the pair paints different pixels");
        state.counters["px_differ"] = differ;
        return;
    }
    for (auto _ : state) {
        paintOnto(target(), paint);
        benchmark::DoNotOptimize(target().constBits());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

QPoint spot(int k)
{
    return QPoint(20 + (k * 397) % 3960, 20 + (k * 211) % 2960);
}

Paint symbols(int width)
{
    return [width](QPainter& painter) {
        const QPen pen = CreateStylePen(RGB(200, 0, 0), width, 0);
        for (int k = 0; k < SymbolCount; ++k)
            DrawPointStyleMarker(vokpsBoxCross, spot(k), Half, Half, painter, pen);
    };
}

// The box outlined with the same square corners; a one-pixel cross drawn end pixel to end pixel,
// a wider one as plain geometry one pixel past its far end.
Paint symbolsPeer(int width)
{
    std::vector<QLine> lines;
    std::vector<QRect> boxes;
    const int far = width <= 1 ? 0 : 1;
    for (int k = 0; k < SymbolCount; ++k) {
        const QPoint p = spot(k);
        boxes.emplace_back(p.x() - Half, p.y() - Half, 2 * Half, 2 * Half);
        lines.emplace_back(p.x() - Half, p.y(), p.x() + Half + far, p.y());
        lines.emplace_back(p.x(), p.y() - Half, p.x(), p.y() + Half + far);
    }
    return [width, lines, boxes](QPainter& painter) {
        QPen box(QColor(200, 0, 0), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        QPen cross = box;
        if (width <= 1)
            cross.setCapStyle(Qt::SquareCap);
        painter.setPen(box);
        painter.drawRects(boxes.data(), static_cast<int>(boxes.size()));
        painter.setPen(cross);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    };
}

void BM_PointSymbols(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    run(state, symbols(width), symbolsPeer(width), SymbolCount);
}

void BM_PointSymbolsPeer(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    run(state, symbolsPeer(width), symbols(width), SymbolCount);
}

QPolygon quad(int k)
{
    const QPoint p = spot(k);
    return QPolygon({ p, p + QPoint(60, 5), p + QPoint(55, 70), p + QPoint(-5, 60) });
}

// Fill number 4: the forward diagonal hatch.
constexpr int Hatch = 4;

void hatch(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < PolygonCount; ++k) {
        painter.setBrush(CreateGPHatchBrush(RGB(0, 0, 200), Hatch, false));
        painter.drawPolygon(quad(k));
    }
}

// Qt's stipple brush: a one-bit 8×8 pattern painted in the brush colour, made once.
Paint hatchPeer()
{
    const QImage tile = HatchPatternImage(GPHatchStyleOfFill(Hatch), qRgb(0, 0, 0));
    QImage bits(8, 8, QImage::Format_Mono);
    bits.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            bits.setPixel(x, y, qAlpha(tile.pixel(x, y)) ? 1 : 0);
    }
    const QBrush brush(QColor(0, 0, 200), QBitmap::fromImage(bits));
    return [brush](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        for (int k = 0; k < PolygonCount; ++k)
            painter.drawPolygon(quad(k));
    };
}

void BM_HatchFill(benchmark::State& state)
{
    run(state, hatch, hatchPeer(), PolygonCount);
}

void BM_HatchFillPeer(benchmark::State& state)
{
    run(state, hatchPeer(), hatch, PolygonCount);
}

// Line style 1: 6 on, 2 off.
void dashes(QPainter& painter)
{
    painter.setPen(CreateStylePen(RGB(0, 120, 0), 2, 1));
    for (int k = 0; k < LineCount; ++k)
        painter.drawLine(spot(k), spot(k + 1));
}

void dashesPeer(QPainter& painter)
{
    QPen pen(QColor(0, 120, 0), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({ 6, 2 });
    painter.setPen(pen);
    for (int k = 0; k < LineCount; ++k)
        painter.drawLine(spot(k), spot(k + 1));
}

void BM_DashedLines(benchmark::State& state)
{
    run(state, dashes, dashesPeer, LineCount);
}

void BM_DashedLinesPeer(benchmark::State& state)
{
    run(state, dashesPeer, dashes, LineCount);
}

} // namespace

BENCHMARK(BM_PointSymbols)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointSymbolsPeer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchFillPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashedLinesPeer)->Unit(benchmark::kMillisecond);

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
