// Full repaints of takeoffs onto a 4000 × 3000 image through the engine windows create: one
// continuous-length cell of 10,000 points, and a page of 2,000 cells (hatched areas, lines and
// counts, every cell painted), also with the colours read from a style set (UseStyles). Beside
// each, a peer paints the same geometry with plain QPainter calls from prepared arrays of screen
// points, pens and brushes, stroking lengths segment by segment as the engine does (a length's
// segments are not joined). Both pictures are compared pixel for pixel before timing. Both report
// milliseconds per repaint.
#include "foundation/draw_primitives.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/custom_style_set.h"
#include "takeoff_model/gkernel.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace zorvex;

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;
// Drawing units per screen pixel.
constexpr double Units = 2;
constexpr int LongCellPoints = 10000;
constexpr int PageCells = 2000;
constexpr int ShapePoints = 24;
constexpr int CountPoints = 8;

QPoint toScreen(double x, double y)
{
    return QPoint(static_cast<int>(std::nearbyint(x / Units)), static_cast<int>(std::nearbyint(y / Units)));
}

enum class Kind { Area, Line, Count };

struct PreparedCell {
    Kind kind;
    TColor color;
    int fillStyle;
    std::vector<TKroRealPoint> points;
};

std::vector<TKroRealPoint> longCell()
{
    std::vector<TKroRealPoint> pts;
    for (int i = 0; i < LongCellPoints; ++i) {
        const double x = 200 + std::fmod(i * 7.9, 7600);
        const double y = 3000 + 2700 * std::sin(i * 0.0131) * std::cos(i * 0.0007);
        pts.push_back({ std::round(x * 1000) / 1000, std::round(y * 1000) / 1000 });
    }
    return pts;
}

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

TDrawAction actionOf(Kind kind, std::size_t p, std::size_t n)
{
    if (kind == Kind::Count)
        return daPoint;
    if (p == 0)
        return daMove;
    return kind == Kind::Area && p + 1 == n ? daClose : daLine;
}

// An engine holding the cells, painting with drawing units halved onto the screen.
struct Takeoff {
    TKroAdvDrawListN engine;

    explicit Takeoff(const std::vector<PreparedCell>& cells)
    {
        GKernel::SetGeomTolerance(1e-12);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetUnits(1);
        engine.XRes = 200;
        engine.YRes = 200;
        engine.OnGetScaledPoint = [](double x, double y, bool, QPoint& p, TSender) { p = toScreen(x, y); };
        TKroCellListOS* list = engine.DrawingListOS().celllist();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const PreparedCell& cell = cells[c];
            list->newCellInfo(QStringLiteral("A%1").arg(c + 1));
            list->SetTabletAction(cell.kind == Kind::Area ? taArea : cell.kind == Kind::Line ? taContLine : taCount);
            list->SetLineColor(cell.color);
            list->SetLineWidth(2);
            list->SetFillStyle(cell.fillStyle);
            list->SetPointStyle(vokpsCross);
            TKroPointList* points = list->pointlist();
            for (std::size_t p = 0; p < cell.points.size(); ++p)
                points->AddPoint(actionOf(cell.kind, p, cell.points.size()), cell.points[p]);
        }
        engine.AllCells = true;
    }

    void repaint(QImage& image)
    {
        QPainter painter(&image);
        engine.SetDrawCanvas(&painter);
        engine.Draw();
        engine.SetDrawCanvas(nullptr);
    }
};

// The same cells as screen points, pens and brushes made beforehand.
struct Peer {
    struct Cell {
        Kind kind;
        QPen pen;
        QBrush brush;
        std::vector<QPoint> points;
    };
    std::vector<Cell> cells;
    int half = 0;

    explicit Peer(const std::vector<PreparedCell>& source)
    {
        for (const PreparedCell& c : source) {
            Cell cell { c.kind, CreateStylePen(c.color, 2, 0), CreateGPHatchBrush(c.color, c.fillStyle, false), {} };
            for (const TKroRealPoint& p : c.points)
                cell.points.push_back(toScreen(p.X, p.Y));
            cells.push_back(std::move(cell));
        }
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&probe);
        half = static_cast<int>(std::nearbyint(1.5 * painter.fontMetrics().horizontalAdvance(u'G')));
    }

    void repaint(QImage& image) const
    {
        QPainter painter(&image);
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
                // Segment by segment, as the engine strokes a length: no joins between them.
                for (std::size_t i = 1; i < c.points.size(); ++i)
                    painter.drawLine(c.points[i - 1], c.points[i]);
                break;
            case Kind::Count:
                // Each arm reaches a pixel beyond the half size, as the engine's crosses do.
                for (const QPoint& p : c.points) {
                    painter.drawLine(p.x() - half, p.y(), p.x() + half + 1, p.y());
                    painter.drawLine(p.x(), p.y() - half, p.x(), p.y() + half + 1);
                }
                break;
            }
        }
    }
};

const std::vector<PreparedCell>& longGeometry()
{
    static const std::vector<PreparedCell> cells { { Kind::Line, 0xFF0000, 4, longCell() } };
    return cells;
}

const std::vector<PreparedCell>& pageGeometry()
{
    static const std::vector<PreparedCell> cells = pageCells();
    return cells;
}

// The style set the styled page is painted with: every cell takes its chosen style's colour.
struct Styles {
    TKroCustomStyleSet set;

    Styles()
    {
        set.SetList.Lines = { QStringLiteral("[Default]=0"), QStringLiteral("  Default=0,0,0,1,2,1"),
            QStringLiteral("[Walls]=2"), QStringLiteral("  Wall=255,0,0,2,9,3,4,") };
        set.SetStyleIndex(3);
    }
};

// The page as the style set colours it.
const std::vector<PreparedCell>& styledPageGeometry()
{
    static const std::vector<PreparedCell> cells = [] {
        Styles styles;
        std::vector<PreparedCell> styled = pageCells();
        for (PreparedCell& c : styled)
            c.color = styles.set.LineColor();
        return styled;
    }();
    return cells;
}

QImage& canvas()
{
    static QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// A repaint on a white canvas.
template <typename Painter> QImage paintedOnWhite(Painter& painter)
{
    QImage& image = canvas();
    image.fill(Qt::white);
    painter.repaint(image);
    return image.copy();
}

// Pixels a repaint inks.
double inked(const QImage& image)
{
    double n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += line[x] != 0xFFFFFFFFu ? 1 : 0;
    }
    return n;
}

// The share of the pixels either repaint inks on which the two differ.
double differing(const QImage& a, const QImage& b)
{
    double differ = 0, ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            ink += la[x] != 0xFFFFFFFFu || lb[x] != 0xFFFFFFFFu ? 1 : 0;
            differ += la[x] != lb[x] ? 1 : 0;
        }
    }
    return ink > 0 ? differ / ink : 1;
}

// Both sides paint the same picture before either is timed.
template <typename Engine> bool sidesAgree(benchmark::State& state, Engine& engine, const Peer& peer)
{
    const QImage ours = paintedOnWhite(engine);
    const double differ = differing(ours, paintedOnWhite(peer));
    state.counters["inked"] = inked(ours);
    state.counters["differing"] = differ;
    if (differ == 0)
        return true;
    state.SkipWithError("the peer paints another picture");
    return false;
}

template <typename Painter> void run(benchmark::State& state, Painter& painter)
{
    QImage& image = canvas();
    image.fill(Qt::white);
    for (auto _ : state) {
        painter.repaint(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_EngineLongCell(benchmark::State& state)
{
    Takeoff takeoff(longGeometry());
    if (sidesAgree(state, takeoff, Peer(longGeometry())))
        run(state, takeoff);
}

void BM_PeerLongCell(benchmark::State& state)
{
    Takeoff takeoff(longGeometry());
    const Peer peer(longGeometry());
    if (sidesAgree(state, takeoff, peer))
        run(state, peer);
}

void BM_EnginePage(benchmark::State& state)
{
    Takeoff takeoff(pageGeometry());
    if (sidesAgree(state, takeoff, Peer(pageGeometry())))
        run(state, takeoff);
}

// The same page with UseStyles on: every cell's colour comes from the style set.
struct StyledTakeoff : Takeoff {
    Styles styles;

    StyledTakeoff()
        : Takeoff(pageGeometry())
    {
        engine.SetStyleControl(&styles.set);
        engine.UseStyles = true;
    }
};

void BM_EnginePageUseStyles(benchmark::State& state)
{
    StyledTakeoff takeoff;
    if (sidesAgree(state, takeoff, Peer(styledPageGeometry())))
        run(state, takeoff);
}

void BM_PeerPage(benchmark::State& state)
{
    Takeoff takeoff(pageGeometry());
    const Peer peer(pageGeometry());
    if (sidesAgree(state, takeoff, peer))
        run(state, peer);
}

void BM_PeerPageUseStyles(benchmark::State& state)
{
    StyledTakeoff takeoff;
    const Peer peer(styledPageGeometry());
    if (sidesAgree(state, takeoff, peer))
        run(state, peer);
}

} // namespace

BENCHMARK(BM_EngineLongCell)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerLongCell)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnginePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnginePageUseStyles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerPageUseStyles)->Unit(benchmark::kMillisecond)->UseRealTime();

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
