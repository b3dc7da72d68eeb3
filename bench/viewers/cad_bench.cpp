#include "bench/command_line.h"
#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"

#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

using namespace zorvex::cad;

namespace {

QString corpusFolder()
{
    return QStringLiteral(ZORVEX_SOURCE_DIR) + QStringLiteral("/../shared/corpus/dxf");
}

// The largest drawing of the corpus.
const QString& largest()
{
    static const QString path = corpusFolder() + QStringLiteral("/qcad_dl3dl-symbole-sheet_ac2000.dxf");
    return path;
}

void loadOurs(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        CadLoadOptions options;
        options.loadXRefs = false;
        CadDocument doc = loadCadFile(path, options);
        benchmark::DoNotOptimize(doc.blocks.size());
    }
}

// Peer: libdxflib parsing the same file into a handler that keeps nothing. It reads only ASCII
// files, so a binary one is handed to it converted, as our reader converts it too.
void loadDxflib(benchmark::State& state, const QString& path)
{
    QByteArray bytes;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.read(64);
    }
    const bool binary = isBinaryDxf(bytes);
    for (auto _ : state) {
        DL_Dxf dxf;
        DL_CreationAdapter empty;
        if (binary) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                state.SkipWithError("cannot read the drawing");
            const QByteArray ascii = binaryDxfToAscii(f.readAll());
            std::stringstream stream(std::string(ascii.constData(), size_t(ascii.size())));
            benchmark::DoNotOptimize(dxf.in(stream, &empty));
        } else {
            benchmark::DoNotOptimize(dxf.in(path.toStdString(), &empty));
        }
    }
}

struct Scene {
    explicit Scene(const QString& path)
        : doc(loadCadFile(path))
    {
    }
    CadDocument doc;
    QTransform view = CadRenderer::fitTransform(doc.extents(doc.currentLayout), QRectF(0, 0, 1920, 1080));
    QImage image { 1920, 1080, QImage::Format_RGB32 };
};

Scene& scene()
{
    static Scene s(largest());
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
BENCHMARK(BM_RepaintOurRenderer)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

// Points of an entity's line work in drawing units, flattened for the view's scale.
std::vector<QPointF> lineWork(const CadEntity& e, double tolerance)
{
    std::vector<QPointF> pts;
    switch (e.kind) {
    case CadEntityKind::Line:
    case CadEntityKind::Spline:
    case CadEntityKind::Polyline:
    case CadEntityKind::Leader:
        pts = flattenPolyline(e.points, e.closed, tolerance);
        break;
    case CadEntityKind::Arc:
    case CadEntityKind::Circle:
        if (!e.points.empty())
            appendArc(pts, e.points[0].x, e.points[0].y, e.radius, e.kind == CadEntityKind::Arc ? e.startAngle : 0,
                e.kind == CadEntityKind::Arc ? e.endAngle : 2 * M_PI, tolerance);
        break;
    case CadEntityKind::Ellipse:
        if (!e.points.empty())
            appendEllipse(
                pts, e.points[0].x, e.points[0].y, e.majorX, e.majorY, e.ratio, e.startAngle, e.endAngle, tolerance);
        break;
    default:
        break;
    }
    return pts;
}

// The line work's segments flattened once into one path in device pixels.
QPainterPath preparedSegments(const Scene& s)
{
    QPainterPath path;
    s.doc.forEachEntity(s.doc.currentBlock(), [&](const CadDocument::Visit& v) {
        const QTransform m = v.toDrawing * s.view;
        const std::vector<QPointF> pts = lineWork(v.entity, 0.35 / s.view.m11());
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
BENCHMARK(BM_RepaintPreparedPath)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

// Peer doing the rest of our renderer's work too: the same segments stroked per colour, width
// and line type, the hatches filled in their colours, and the texts (TEXT and ATTRIB at their
// alignment, MTEXT wrapped by Qt at its reference width and hung at its attachment) drawn in
// their colours from Qt's prepared texts in the same font.
struct FullPeer {
    using PenKey = std::tuple<QRgb, double, int, double>; // colour, width, line type, dash scale
    std::map<PenKey, QPainterPath> strokes;
    std::map<QRgb, QPainterPath> fills;
    struct Text {
        QTransform at;
        QStaticText text;
        QRgb color;
        QPointF offset;
    };
    std::vector<Text> texts;
    QFont font = cadTextFont();
    double cap = QFontMetricsF(font).capHeight();
    double ascent = QFontMetricsF(font).ascent();
    double descent = QFontMetricsF(font).descent();

    FullPeer(const Scene& s)
    {
        CadRenderer renderer(s.doc);
        const CadRenderOptions options;
        const double tolerance = 0.35 / s.view.m11();
        s.doc.forEachEntity(s.doc.currentBlock(), [&](const CadDocument::Visit& v) {
            const CadEntity& e = v.entity;
            const CadLayer* layer
                = v.layer >= 0 && v.layer < int(s.doc.layers.size()) ? &s.doc.layers[size_t(v.layer)] : nullptr;
            if (layer && layer->frozen)
                return CadDocument::VisitResult::SkipChildren;
            if (layer && !layer->on)
                return CadDocument::VisitResult::Continue;
            const QTransform m = v.toDrawing * s.view;
            const QRgb color = renderer.entityColor(v.layer, v.color, v.trueColor, options).rgba();
            const double width = renderer.penWidth(v.layer, v.lineWeight, options);
            if (e.kind == CadEntityKind::Hatch) {
                QPainterPath& fill = fills[color];
                for (const auto& loop : e.loops) {
                    QPolygonF poly;
                    for (const CadVertex& p : loop)
                        poly << m.map(QPointF(p.x, p.y));
                    fill.addPolygon(poly);
                    fill.closeSubpath();
                }
                return CadDocument::VisitResult::Continue;
            }
            if (e.kind == CadEntityKind::Text || e.kind == CadEntityKind::Attrib || e.kind == CadEntityKind::MText) {
                addText(e, m, color);
                return CadDocument::VisitResult::Continue;
            }
            const std::vector<QPointF> pts = lineWork(e, tolerance);
            if (pts.size() < 2)
                return CadDocument::VisitResult::Continue;
            int type = v.lineType == LineTypeByLayer && layer ? layer->lineType : v.lineType;
            const double dashScale = s.doc.lineTypeScale * e.lineTypeScale * s.view.m11();
            QPainterPath& path = strokes[PenKey { color, width, type, dashScale }];
            path.moveTo(m.map(pts[0]));
            for (size_t i = 1; i < pts.size(); ++i)
                path.lineTo(m.map(pts[i]));
            return CadDocument::VisitResult::Continue;
        });
        makePens(s);
    }

    void addText(const CadEntity& e, const QTransform& m, QRgb color)
    {
        if (e.points.empty() || !(e.height > 0) || e.text.isEmpty())
            return;
        // As ours: texts under a pixel and a half high are left out, aligned ones hang on their
        // alignment point.
        if (e.height * std::sqrt(std::fabs(m.determinant())) < CadRenderOptions().minTextHeight)
            return;
        const bool mtext = e.kind == CadEntityKind::MText;
        const bool aligned
            = !mtext && (e.hAlign != 0 || e.vAlign != 0) && e.points.size() > 1 && e.hAlign != 3 && e.hAlign != 5;
        const CadVertex& anchor = aligned ? e.points[1] : e.points[0];
        const double k = e.height / cap;
        QTransform t;
        t.translate(anchor.x, anchor.y);
        t.rotateRadians(e.rotation);
        t.scale(k * (mtext ? 1 : e.widthFactor), -k);
        if (mtext) {
            // Qt wraps the paragraphs at the reference width; stacked parts stand side by side.
            QString plain = e.text;
            plain.remove(QChar(StackOpen)).remove(QChar(StackClose));
            for (char16_t mark : { StackOver, StackDiagonal, StackTolerance })
                plain.replace(QChar(mark), QLatin1Char('/'));
            QStaticText text(plain);
            text.setTextFormat(Qt::PlainText);
            if (e.width > 0)
                text.setTextWidth(e.width / k);
            text.prepare(t * m, font);
            const QSizeF size = text.size();
            const int ap = std::clamp(e.vAlign, 1, 9);
            const double x = (ap - 1) % 3 == 0 ? 0 : ((ap - 1) % 3 == 1 ? -size.width() / 2 : -size.width());
            const double top = (ap - 1) / 3 == 0 ? 0 : ((ap - 1) / 3 == 1 ? -size.height() / 2 : -size.height());
            texts.push_back(Text { t * m, text, color, QPointF(x, top + cap - ascent) });
            return;
        }
        QStaticText text(e.text);
        text.setTextFormat(Qt::PlainText);
        text.prepare(t * m, font);
        const double w = text.size().width();
        double x = 0;
        double baseline = 0;
        if (e.hAlign == 1 || e.hAlign == 4)
            x = -w / 2;
        else if (e.hAlign == 2)
            x = -w;
        if (e.vAlign == 1)
            baseline = -descent;
        else if (e.vAlign == 2 || e.hAlign == 4)
            baseline = cap / 2;
        else if (e.vAlign == 3)
            baseline = cap;
        texts.push_back(Text { t * m, text, color, QPointF(x, baseline - ascent) });
    }

    // The pens of every line type, made once.
    std::map<PenKey, QPen> pens;
    void makePens(const Scene& s)
    {
        for (const auto& [key, path] : strokes) {
            const auto [color, width, type, scale] = key;
            QPen pen(QColor::fromRgba(color), width);
            pen.setCosmetic(true);
            if (type >= 0 && type < int(s.doc.lineTypes.size())) {
                QList<qreal> dashes;
                double period = 0;
                for (double d : s.doc.lineTypes[size_t(type)].dashes) {
                    dashes << std::max(std::fabs(d) * scale, 1.0) / std::max(1.0, width);
                    period += std::fabs(d) * scale;
                }
                if (dashes.size() % 2 == 1)
                    dashes << 1;
                if (dashes.size() >= 2 && period >= 3)
                    pen.setDashPattern(dashes);
            }
            pens.emplace(key, pen);
        }
    }

    void paint(QPainter& p) const
    {
        for (const auto& [key, path] : strokes) {
            p.setPen(pens.at(key));
            p.drawPath(path);
        }
        for (const auto& [color, path] : fills)
            p.fillPath(path, QColor::fromRgba(color));
        p.setFont(font);
        QRgb penColor = 0;
        bool havePen = false;
        for (const Text& t : texts) {
            if (!havePen || t.color != penColor) {
                p.setPen(QColor::fromRgba(t.color));
                penColor = t.color;
                havePen = true;
            }
            p.setTransform(t.at);
            p.drawStaticText(t.offset, t.text);
        }
    }
};

// The peer's repaints, prepared once outside its loop as ours is before its repaints.
void BM_RepaintPreparedPathTextsAndFills(benchmark::State& state)
{
    Scene& s = scene();
    const FullPeer peer(s);
    for (auto _ : state) {
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        peer.paint(p);
    }
    // The two pictures side by side: the share of pixels that both leave blank or both ink, and
    // of those both ink, the share in the same colour.
    QImage ours(s.image.size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        QPainter p(&ours);
        CadRenderer(s.doc).render(p, s.view, CadRenderOptions(), s.doc.currentLayout);
    }
    long same = 0;
    long inked = 0;
    long sameColour = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = s.image.pixel(x, y);
            const bool inkA = a != qRgb(255, 255, 255);
            const bool inkB = b != qRgb(255, 255, 255);
            same += inkA == inkB;
            inked += inkA && inkB;
            sameColour += inkA && inkB && a == b;
        }
    state.counters["agree"] = double(same) / double(ours.width() * ours.height());
    state.counters["sameColour"] = inked > 0 ? double(sameColour) / double(inked) : 1.0;
    if (const char* dir = std::getenv("ZORVEX_BENCH_IMAGES")) {
        ours.save(QString::fromLocal8Bit(dir) + QStringLiteral("/cad_ours.png"));
        s.image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/cad_peer.png"));
    }
}
BENCHMARK(BM_RepaintPreparedPathTextsAndFills)
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

// The first paint of a drawing as a viewer shows it, fitted to a full HD window. Ours prepares its
// scene (line work cut by pen, texts laid out, bands kept in drawing order) and paints it; the
// peer flattens the same line work, fills and texts straight into paths and prepared texts and
// paints them. Both prepare inside the loop: the pair compares the whole first paint.
void firstPaintOurs(benchmark::State& state, const QString& path)
{
    Scene s(path);
    const CadRenderOptions options;
    for (auto _ : state) {
        CadRenderer renderer(s.doc);
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        renderer.render(p, s.view, options, s.doc.currentLayout);
    }
}

void firstPaintPeer(benchmark::State& state, const QString& path)
{
    Scene s(path);
    for (auto _ : state) {
        const FullPeer peer(s);
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        peer.paint(p);
    }
}

void registerCorpus()
{
    const QStringList files = QDir(corpusFolder()).entryList({ QStringLiteral("*.dxf") }, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = corpusFolder() + QLatin1Char('/') + file;
        const std::string name = file.toStdString();
        benchmark::RegisterBenchmark(("BM_LoadOurLayer/" + name).c_str(), loadOurs, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<0.2>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_LoadDxflibEmptyHandler/" + name).c_str(), loadDxflib, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<0.2>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_FirstPaintOurRenderer/" + name).c_str(), firstPaintOurs, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<0.2>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_FirstPaintPreparingPeer/" + name).c_str(), firstPaintPeer, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<0.2>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    registerCorpus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
