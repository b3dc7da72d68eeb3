#include "bench/command_line.h"
#include "bench/run_medians.h"
#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"

#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStaticText>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Peer: our renderer's work done with plain Qt: the line work flattened once, stroked per
// colour, width and line type, the hatches filled in their colours, and the texts (TEXT and
// ATTRIB at their alignment, MTEXT wrapped by Qt at its reference width, aligned as its first
// paragraph says and hung at its attachment) drawn in their colours from Qt's prepared texts in
// the same font.
struct FullPeer {
    using PenKey = std::tuple<QRgb, double, int, double>; // colour, width, line type, dash scale
    std::map<PenKey, QPainterPath> strokes;
    std::map<QRgb, QPainterPath> fills; // hatches, even-odd
    std::map<QRgb, QPainterPath> solids; // solids and traces, all turning one way
    std::map<QRgb, QPolygonF> points;
    // A pattern hatch: its families' lines across its box, dashed by the pen and clipped to it.
    struct Pattern {
        QPainterPath clip;
        QPainterPath lines;
        QPen pen;
    };
    std::vector<Pattern> patterns;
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
                if (!e.solidFill && !e.patternLines.empty()) {
                    addPattern(e, m, color, width);
                    return CadDocument::VisitResult::Continue;
                }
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
            if ((e.kind == CadEntityKind::Solid || e.kind == CadEntityKind::Trace) && e.points.size() >= 4) {
                // Corners in zigzag order: 1, 2, 4, 3 run around the outline.
                QPolygonF poly;
                for (int i : { 0, 1, 3, 2 })
                    poly << m.map(QPointF(e.points[size_t(i)].x, e.points[size_t(i)].y));
                double area = 0;
                for (qsizetype i = 0; i < poly.size(); ++i)
                    area += poly[i].x() * poly[(i + 1) % 4].y() - poly[(i + 1) % 4].x() * poly[i].y();
                if (area < 0)
                    std::reverse(poly.begin(), poly.end());
                QPainterPath& fill = solids[color];
                fill.setFillRule(Qt::WindingFill);
                fill.addPolygon(poly);
                fill.closeSubpath();
                return CadDocument::VisitResult::Continue;
            }
            if (e.kind == CadEntityKind::Point && !e.points.empty()) {
                points[color] << m.map(QPointF(e.points[0].x, e.points[0].y));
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

    void addPattern(const CadEntity& e, const QTransform& m, QRgb color, double width)
    {
        QPainterPath clip;
        clip.setFillRule(Qt::OddEvenFill);
        double minX = INFINITY;
        double minY = INFINITY;
        double maxX = -INFINITY;
        double maxY = -INFINITY;
        for (const auto& loop : e.loops) {
            QPolygonF poly;
            for (const CadVertex& p : loop) {
                poly << m.map(QPointF(p.x, p.y));
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
            clip.addPolygon(poly);
            clip.closeSubpath();
        }
        if (!(minX <= maxX))
            return;
        const double scale = std::sqrt(std::fabs(m.determinant()));
        for (const CadPatternLine& line : e.patternLines) {
            const QPointF dir(std::cos(line.angle), std::sin(line.angle));
            const QPointF normal(-dir.y(), dir.x());
            const QPointF base(line.baseX, line.baseY);
            const double spacing = line.offsetX * normal.x() + line.offsetY * normal.y();
            const double shift = line.offsetX * dir.x() + line.offsetY * dir.y();
            if (!(std::fabs(spacing) * scale >= 0.5))
                continue;
            double period = 0;
            for (double d : line.dashes)
                period += std::fabs(d);
            double lo = INFINITY;
            double hi = -INFINITY;
            double along0 = INFINITY;
            double along1 = -INFINITY;
            for (QPointF c : { QPointF(minX, minY), QPointF(maxX, minY), QPointF(maxX, maxY), QPointF(minX, maxY) }) {
                const QPointF d = c - base;
                lo = std::min(lo, QPointF::dotProduct(d, normal) / spacing);
                hi = std::max(hi, QPointF::dotProduct(d, normal) / spacing);
                along0 = std::min(along0, QPointF::dotProduct(d, dir));
                along1 = std::max(along1, QPointF::dotProduct(d, dir));
            }
            if (!(hi - lo < 20000))
                continue;
            Pattern pattern;
            pattern.clip = clip;
            for (double k = std::floor(lo); k <= std::ceil(hi); ++k) {
                // Row k starts k offsets from the base, a whole number of periods back, so that
                // Qt's dashes fall where the pattern puts them.
                const QPointF rowBase = base + normal * (k * spacing) + dir * (k * shift);
                double t0 = along0 - k * shift - period;
                const double t1 = along1 - k * shift + period;
                if (period > 0)
                    t0 = std::floor(t0 / period) * period;
                pattern.lines.moveTo(m.map(rowBase + dir * t0));
                pattern.lines.lineTo(m.map(rowBase + dir * t1));
            }
            pattern.pen = QPen(QColor::fromRgba(color), width);
            pattern.pen.setCosmetic(true);
            if (line.dashes.size() >= 2) {
                QList<qreal> dashes;
                for (double d : line.dashes)
                    dashes << std::max(std::fabs(d) * scale, 1.0) / std::max(1.0, width);
                if (dashes.size() % 2 == 1)
                    dashes << 1;
                pattern.pen.setDashPattern(dashes);
            }
            patterns.push_back(std::move(pattern));
        }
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
            const int ap = std::clamp(e.vAlign, 1, 9);
            int column = (ap - 1) % 3;
            if (!e.text.isEmpty() && e.text[0].unicode() >= ParagraphLeft && e.text[0].unicode() <= ParagraphRight)
                column = e.text[0].unicode() - ParagraphLeft;
            QString plain = e.text;
            for (char16_t mark : { StackOpen, StackClose, ParagraphLeft, ParagraphCentre, ParagraphRight })
                plain.remove(QChar(mark));
            for (char16_t mark : { StackOver, StackDiagonal, StackTolerance })
                plain.replace(QChar(mark), QLatin1Char('/'));
            QStaticText text(plain);
            text.setTextFormat(Qt::PlainText);
            text.setTextOption(
                QTextOption(column == 0 ? Qt::AlignLeft : (column == 1 ? Qt::AlignHCenter : Qt::AlignRight)));
            if (e.width > 0)
                text.setTextWidth(e.width / k);
            text.prepare(t * m, font);
            // Hung as ours hangs it: by the box of its reference width (its widest line when it has
            // none) and of its lines at our spacing.
            const QSizeF size = text.size();
            const double boxWidth = e.width > 0 ? e.width / k : size.width();
            const double x = -boxWidth * ((ap - 1) % 3) / 2;
            const double lines = std::max(1.0, std::round(size.height() / QFontMetricsF(font).lineSpacing()));
            const double total = cap + 5.0 / 3.0 * cap * (e.lineSpacing > 0 ? e.lineSpacing : 1) * (lines - 1);
            const double top = -total * ((ap - 1) / 3) / 2;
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
        for (const auto& [color, path] : solids)
            p.fillPath(path, QColor::fromRgba(color));
        for (const Pattern& pattern : patterns) {
            p.save();
            p.setClipPath(pattern.clip);
            p.setPen(pattern.pen);
            p.drawPath(pattern.lines);
            p.restore();
        }
        for (const auto& [color, dots] : points) {
            QPen pen(QColor::fromRgba(color), 0);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.drawPoints(dots);
        }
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

// How alike two pictures of one drawing are: the share of the inked pixels of either that the
// other inks too, within a pixel (the renderers place glyphs and round curves their own ways, so
// they never agree to the pixel), and of the pixels both ink, the share in the same colour.
struct Likeness {
    double inkShared = 0;
    double sameColour = 0;
};

Likeness likeness(const QImage& a, const QImage& b)
{
    const int w = a.width();
    const int h = a.height();
    const QRgb white = qRgb(255, 255, 255);
    auto inked = [&](const QImage& img, int x, int y) {
        return (reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] | 0xFF000000) != white;
    };
    auto near = [&](const QImage& img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h && inked(img, x + dx, y + dy))
                    return true;
        return false;
    };
    long ink = 0;
    long shared = 0;
    long both = 0;
    long sameColour = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inkA = inked(a, x, y);
            const bool inkB = inked(b, x, y);
            ink += inkA + inkB;
            shared += (inkA && near(b, x, y)) + (inkB && near(a, x, y));
            if (inkA && inkB) {
                ++both;
                sameColour += a.pixel(x, y) == b.pixel(x, y);
            }
        }
    return Likeness { ink > 0 ? double(shared) / double(ink) : 1.0,
        both > 0 ? double(sameColour) / double(both) : 1.0 };
}

QImage ourPicture(const Scene& s)
{
    QImage ours(s.image.size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    QPainter p(&ours);
    CadRenderer(s.doc).render(p, s.view, CadRenderOptions(), s.doc.currentLayout);
    return ours;
}

QImage peerPicture(const Scene& s)
{
    QImage peer(s.image.size(), QImage::Format_RGB32);
    peer.fill(Qt::white);
    QPainter p(&peer);
    FullPeer(s).paint(p);
    return peer;
}

// Both pictures of the scene, compared before either side is timed: false (and the benchmark
// skipped) when they do not show the same drawing.
bool picturesAgree(benchmark::State& state, const Scene& s, const char* name)
{
    const QImage ours = ourPicture(s);
    const QImage peer = peerPicture(s);
    const Likeness l = likeness(ours, peer);
    state.counters["inkShared"] = l.inkShared;
    state.counters["sameColour"] = l.sameColour;
    if (const char* dir = std::getenv("ZORVEX_BENCH_IMAGES")) {
        ours.save(QString::fromLocal8Bit(dir) + QStringLiteral("/%1_ours.png").arg(QLatin1String(name)));
        peer.save(QString::fromLocal8Bit(dir) + QStringLiteral("/%1_peer.png").arg(QLatin1String(name)));
    }
    // The colours where lines cross follow the drawing order, which the peer does not keep.
    if (l.inkShared < 0.97) {
        state.SkipWithError("the two pictures differ");
        return false;
    }
    return true;
}

// The peer's repaints, prepared once outside its loop as ours is before its repaints.
void BM_RepaintPreparedPathTextsAndFills(benchmark::State& state)
{
    Scene& s = scene();
    if (!picturesAgree(state, s, "cad_repaint"))
        return;
    const FullPeer peer(s);
    for (auto _ : state) {
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        peer.paint(p);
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
    if (!picturesAgree(state, s, QFileInfo(path).completeBaseName().toLatin1().constData()))
        return;
    for (auto _ : state) {
        const FullPeer peer(s);
        s.image.fill(Qt::white);
        QPainter p(&s.image);
        peer.paint(p);
    }
}

// ----- the first load in a fresh process -------------------------------------------------------
// A person waits for the first load of a drawing in a program that has read none yet: page faults,
// first allocations and whatever is set up on first use count there, and a warm loop hides them.
// Each round starts one child process of this program for ours and one for the peer, in turns,
// and each child times its one load. Both children say what they read: the arcs, circles, ellipses
// and points of the whole file (kinds our reader never makes up from parts), which must agree
// before anything is timed.

constexpr char FirstLoadFlag[] = "--zorvex-first-load";

using KindCounts = std::array<long, 4>; // arcs, circles, ellipses, points

// Peer's handler: libdxflib's empty one, counting the entities it is handed of the kinds compared.
class CountingHandler : public DL_CreationAdapter {
public:
    KindCounts counts {};
    void addArc(const DL_ArcData&) override { ++counts[0]; }
    void addCircle(const DL_CircleData&) override { ++counts[1]; }
    void addEllipse(const DL_EllipseData&) override { ++counts[2]; }
    void addPoint(const DL_PointData&) override { ++counts[3]; }
};

// The child: one load, its time in nanoseconds and the counts on stdout.
int firstLoadChild(const char* who, const char* file)
{
    const QString path = QString::fromLocal8Bit(file);
    KindCounts counts {};
    QElapsedTimer timer;
    qint64 ns = 0;
    if (std::strcmp(who, "ours") == 0) {
        timer.start();
        CadLoadOptions options;
        options.loadXRefs = false;
        const CadDocument doc = loadCadFile(path, options);
        ns = timer.nsecsElapsed();
        for (const CadBlock& b : doc.blocks)
            for (const CadEntity& e : b.entities) {
                const int k = e.kind == CadEntityKind::Arc ? 0
                    : e.kind == CadEntityKind::Circle      ? 1
                    : e.kind == CadEntityKind::Ellipse     ? 2
                    : e.kind == CadEntityKind::Point       ? 3
                                                           : -1;
                if (k >= 0)
                    ++counts[size_t(k)];
            }
    } else {
        timer.start();
        DL_Dxf dxf;
        CountingHandler handler;
        QByteArray head;
        {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                head = f.read(64);
        }
        if (isBinaryDxf(head)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray ascii = binaryDxfToAscii(f.readAll());
            std::stringstream stream(std::string(ascii.constData(), size_t(ascii.size())));
            dxf.in(stream, &handler);
        } else {
            dxf.in(path.toStdString(), &handler);
        }
        ns = timer.nsecsElapsed();
        counts = handler.counts;
    }
    std::printf("%lld %ld %ld %ld %ld\n", static_cast<long long>(ns), counts[0], counts[1], counts[2], counts[3]);
    return 0;
}

struct ChildLoad {
    bool ok = false;
    double seconds = 0;
    KindCounts counts {};
};

ChildLoad runFirstLoad(const char* who, const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QLatin1String(FirstLoadFlag), QLatin1String(who), path });
    ChildLoad r;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return r;
    long long ns = 0;
    const QByteArray out = child.readAllStandardOutput();
    r.ok = std::sscanf(
               out.constData(), "%lld %ld %ld %ld %ld", &ns, &r.counts[0], &r.counts[1], &r.counts[2], &r.counts[3])
        == 5;
    r.seconds = double(ns) * 1e-9;
    return r;
}

// Our load's time per round; the peer's median and the ratio of the medians as counters.
void firstLoadFresh(benchmark::State& state, const QString& path)
{
    const ChildLoad ours = runFirstLoad("ours", path);
    const ChildLoad peer = runFirstLoad("peer", path);
    if (!ours.ok || !peer.ok) {
        state.SkipWithError("a child process failed");
        return;
    }
    if (ours.counts != peer.counts) {
        state.SkipWithError("the readers disagree on the arcs, circles, ellipses or points read");
        return;
    }
    std::vector<double> oursTimes;
    std::vector<double> peerTimes;
    bool oursFirst = true;
    for (auto _ : state) {
        ChildLoad a;
        ChildLoad b;
        if (oursFirst) {
            a = runFirstLoad("ours", path);
            b = runFirstLoad("peer", path);
        } else {
            b = runFirstLoad("peer", path);
            a = runFirstLoad("ours", path);
        }
        oursFirst = !oursFirst;
        if (!a.ok || !b.ok) {
            state.SkipWithError("a child process failed");
            break;
        }
        state.SetIterationTime(a.seconds);
        oursTimes.push_back(a.seconds);
        peerTimes.push_back(b.seconds);
    }
    const double oursMedian = zorvex::bench::medianOf(oursTimes);
    const double peerMedian = zorvex::bench::medianOf(peerTimes);
    state.counters["ours_median_ms"] = oursMedian * 1e3;
    state.counters["peer_median_ms"] = peerMedian * 1e3;
    state.counters["ratio"] = peerMedian > 0 ? oursMedian / peerMedian : 0;
}

void registerCorpus()
{
    const QStringList files = QDir(corpusFolder()).entryList({ QStringLiteral("*.dxf") }, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = corpusFolder() + QLatin1Char('/') + file;
        const std::string name = file.toStdString();
        benchmark::RegisterBenchmark(("BM_LoadOurLayer/" + name).c_str(), loadOurs, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<200>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_LoadDxflibEmptyHandler/" + name).c_str(), loadDxflib, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<200>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
        // Medians of five rounds, one child process each for ours and the peer.
        benchmark::RegisterBenchmark(("BM_FirstLoadFreshProcess/" + name).c_str(), firstLoadFresh, path)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("BM_FirstPaintOurRenderer/" + name).c_str(), firstPaintOurs, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<200>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_FirstPaintPreparingPeer/" + name).c_str(), firstPaintPeer, path)
            ->Unit(benchmark::kMillisecond)
            ->Apply(zorvex::bench::MinTime<200>)
            ->Apply(zorvex::bench::Repetitions<5>)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], FirstLoadFlag) == 0)
        return firstLoadChild(argv[2], argv[3]);
    registerCorpus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
