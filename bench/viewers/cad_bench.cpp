#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"

#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <cstdlib>

using namespace zorvex::cad;

namespace {

// The largest drawing of the corpus.
const QString& largest()
{
    static const QString path = QStringLiteral(ZORVEX_SOURCE_DIR)
        + QStringLiteral("/../shared/corpus/dxf/qcad_dl3dl-symbole-sheet_ac2000.dxf");
    return path;
}

void BM_LoadOurLayer(benchmark::State& state)
{
    for (auto _ : state) {
        CadDocument doc = loadCadFile(largest());
        benchmark::DoNotOptimize(doc.blocks.size());
    }
}
BENCHMARK(BM_LoadOurLayer)->Unit(benchmark::kMillisecond);

// Peer: libdxflib parsing the same file into a handler that keeps nothing.
void BM_LoadDxflibEmptyHandler(benchmark::State& state)
{
    for (auto _ : state) {
        DL_Dxf dxf;
        DL_CreationAdapter empty;
        benchmark::DoNotOptimize(dxf.in(largest().toStdString(), &empty));
    }
}
BENCHMARK(BM_LoadDxflibEmptyHandler)->Unit(benchmark::kMillisecond);

struct Scene {
    CadDocument doc = loadCadFile(largest());
    QTransform view = CadRenderer::fitTransform(doc.extents(doc.currentLayout), QRectF(0, 0, 1920, 1080));
    QImage image { 1920, 1080, QImage::Format_RGB32 };
};

Scene& scene()
{
    static Scene s;
    return s;
}

// Repaints after the first, which prepared the drawing: texts, hatches and colours included.
void BM_RepaintOurRenderer(benchmark::State& state)
{
    Scene& s = scene();
    CadRenderer renderer(s.doc);
    CadRenderOptions options;
    for (auto _ : state) {
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        renderer.render(p, s.view, options, s.doc.currentLayout);
    }
}
BENCHMARK(BM_RepaintOurRenderer)->Unit(benchmark::kMillisecond);

// The first paint of a drawing: preparing it, then painting.
void BM_FirstPaintOurRenderer(benchmark::State& state)
{
    Scene& s = scene();
    CadRenderOptions options;
    for (auto _ : state) {
        CadRenderer renderer(s.doc);
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        renderer.render(p, s.view, options, s.doc.currentLayout);
    }
}
BENCHMARK(BM_FirstPaintOurRenderer)->Unit(benchmark::kMillisecond);

// The line work's segments flattened once into one path in device pixels.
QPainterPath preparedSegments(const Scene& s)
{
    QPainterPath path;
    s.doc.forEachEntity(s.doc.currentBlock(), [&](const CadDocument::Visit& v) {
        const CadEntity& e = v.entity;
        QTransform m = v.toDrawing * s.view;
        std::vector<QPointF> pts;
        switch (e.kind) {
        case CadEntityKind::Line:
        case CadEntityKind::Spline:
        case CadEntityKind::Polyline:
            pts = flattenPolyline(e.points, e.closed, 0.35 / s.view.m11());
            break;
        case CadEntityKind::Arc:
        case CadEntityKind::Circle:
            if (!e.points.empty())
                appendArc(pts, e.points[0].x, e.points[0].y, e.radius, e.kind == CadEntityKind::Arc ? e.startAngle : 0,
                    e.kind == CadEntityKind::Arc ? e.endAngle : 2 * M_PI, 0.35 / s.view.m11());
            break;
        case CadEntityKind::Ellipse:
            if (!e.points.empty())
                appendEllipse(pts, e.points[0].x, e.points[0].y, e.majorX, e.majorY, e.ratio, e.startAngle, e.endAngle,
                    0.35 / s.view.m11());
            break;
        default:
            break;
        }
        for (size_t i = 0; i < pts.size(); ++i) {
            QPointF q = m.map(pts[i]);
            if (i == 0)
                path.moveTo(q);
            else
                path.lineTo(q);
        }
        return CadDocument::VisitResult::Continue;
    });
    return path;
}

// Peer: the drawing's line work flattened once into one path, then only stroked.
void BM_RepaintPreparedPath(benchmark::State& state)
{
    Scene& s = scene();
    const QPainterPath path = preparedSegments(s);
    QPen pen(Qt::black, 0);
    pen.setCosmetic(true);
    for (auto _ : state) {
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        p.setPen(pen);
        p.drawPath(path);
    }
}
BENCHMARK(BM_RepaintPreparedPath)->Unit(benchmark::kMillisecond);

// Peer doing the rest of the work too: the same segments, then the hatch boundaries filled
// from one prepared path, then the texts at their insertion points from Qt's prepared texts.
void BM_RepaintPreparedPathTextsAndFills(benchmark::State& state)
{
    Scene& s = scene();
    const QPainterPath path = preparedSegments(s);
    QPainterPath fills;
    std::vector<std::pair<QTransform, QStaticText>> texts;
    QFont font(QStringLiteral("Liberation Sans Narrow"));
    font.setPixelSize(100);
    const double cap = QFontMetricsF(font).capHeight();
    s.doc.forEachEntity(s.doc.currentBlock(), [&](const CadDocument::Visit& v) {
        const CadEntity& e = v.entity;
        const QTransform m = v.toDrawing * s.view;
        if (e.kind == CadEntityKind::Hatch) {
            for (const auto& loop : e.loops) {
                QPolygonF poly;
                for (const CadVertex& p : loop)
                    poly << m.map(QPointF(p.x, p.y));
                fills.addPolygon(poly);
                fills.closeSubpath();
            }
        } else if ((e.kind == CadEntityKind::Text || e.kind == CadEntityKind::Attrib) && !e.points.empty()
            && e.height > 0) {
            const double k = e.height / cap;
            QTransform t;
            t.translate(e.points[0].x, e.points[0].y);
            t.rotateRadians(e.rotation);
            t.scale(k * e.widthFactor, -k);
            QStaticText text(e.text);
            text.setTextFormat(Qt::PlainText);
            text.prepare(t * m, font);
            texts.emplace_back(t * m, text);
        }
        return CadDocument::VisitResult::Continue;
    });
    QPen pen(Qt::black, 0);
    pen.setCosmetic(true);
    for (auto _ : state) {
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        p.setPen(pen);
        p.drawPath(path);
        p.fillPath(fills, Qt::black);
        p.setFont(font);
        for (const auto& [t, text] : texts) {
            p.setTransform(t);
            p.drawStaticText(QPointF(0, -QFontMetricsF(font).ascent()), text);
        }
    }
}
BENCHMARK(BM_RepaintPreparedPathTextsAndFills)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
