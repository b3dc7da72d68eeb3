// Painting the shared primitives onto a 4000×3000 image, each beside a peer drawing the same pixels
// the cheapest way plain Qt offers: point symbols against one batched drawLines/drawRects call, hatch
// fills against Qt's own pattern brush, dashed pens against Qt's own dash style.
#include "foundation/draw_primitives.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPolygon>
#include <QRect>

#include <cstdlib>
#include <vector>

using namespace zorvex;

namespace {

constexpr int SymbolCount = 10000;
constexpr int PolygonCount = 2000;
constexpr int LineCount = 10000;
constexpr int Half = 6;

QImage& target()
{
    static QImage image(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    return image;
}

QPoint spot(int k)
{
    return QPoint(20 + (k * 397) % 3960, 20 + (k * 211) % 2960);
}

void BM_PointSymbols(benchmark::State& state)
{
    const QPen pen = CreateStylePen(RGB(200, 0, 0), static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        for (int k = 0; k < SymbolCount; ++k)
            DrawPointStyleMarker(vokpsBoxCross, spot(k), Half, Half, painter, pen);
    }
    state.SetItemsProcessed(state.iterations() * SymbolCount);
}

void BM_PointSymbolsPeer(benchmark::State& state)
{
    QPen pen(QColor(200, 0, 0), static_cast<qreal>(state.range(0)));
    std::vector<QLine> lines;
    std::vector<QRect> boxes;
    for (int k = 0; k < SymbolCount; ++k) {
        const QPoint p = spot(k);
        boxes.emplace_back(p.x() - Half, p.y() - Half, 2 * Half, 2 * Half);
        lines.emplace_back(p.x() - Half, p.y(), p.x() + Half, p.y());
        lines.emplace_back(p.x(), p.y() - Half, p.x(), p.y() + Half);
    }
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        painter.setPen(pen);
        painter.drawRects(boxes.data(), static_cast<int>(boxes.size()));
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    state.SetItemsProcessed(state.iterations() * SymbolCount);
}

QPolygon quad(int k)
{
    const QPoint p = spot(k);
    return QPolygon({ p, p + QPoint(60, 5), p + QPoint(55, 70), p + QPoint(-5, 60) });
}

void BM_HatchFill(benchmark::State& state)
{
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        painter.setPen(Qt::NoPen);
        for (int k = 0; k < PolygonCount; ++k) {
            painter.setBrush(CreateGPHatchBrush(RGB(0, 0, 200), 4, false));
            painter.drawPolygon(quad(k));
        }
    }
    state.SetItemsProcessed(state.iterations() * PolygonCount);
}

void BM_HatchFillPeer(benchmark::State& state)
{
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        painter.setPen(Qt::NoPen);
        for (int k = 0; k < PolygonCount; ++k) {
            painter.setBrush(QBrush(QColor(0, 0, 200), Qt::FDiagPattern));
            painter.drawPolygon(quad(k));
        }
    }
    state.SetItemsProcessed(state.iterations() * PolygonCount);
}

void BM_DashedLines(benchmark::State& state)
{
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        painter.setPen(CreateStylePen(RGB(0, 120, 0), 2, 1));
        for (int k = 0; k < LineCount; ++k)
            painter.drawLine(spot(k), spot(k + 1));
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
}

void BM_DashedLinesPeer(benchmark::State& state)
{
    for (auto _ : state) {
        target().fill(Qt::white);
        QPainter painter(&target());
        painter.setPen(QPen(QColor(0, 120, 0), 2, Qt::DashLine));
        for (int k = 0; k < LineCount; ++k)
            painter.drawLine(spot(k), spot(k + 1));
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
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
