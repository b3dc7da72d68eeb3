// Splines: their curves from knots, control points and weights, or through their fit points,
// whatever follows them in the file; the curve is what is drawn, bounded, snapped to and followed.
#include "platform/cad/cad_entity_points.h"
#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_snap.h"
#include "platform/cad/dxf_reader.h"
#include "tests/platform/cad_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace zorvex;
using namespace zorvex::cad;
using namespace zorvex::test;

namespace {

// The curve of a B-spline as the sum of its basis functions (the Cox–de Boor recursion), sampled
// densely: a second way to the points the reader computes by de Boor's scheme.
double basis(const std::vector<double>& u, size_t i, int p, double t)
{
    if (p == 0)
        return u[i] <= t && t < u[i + 1] ? 1 : 0;
    double left = 0;
    double right = 0;
    if (u[i + size_t(p)] > u[i])
        left = (t - u[i]) / (u[i + size_t(p)] - u[i]) * basis(u, i, p - 1, t);
    if (u[i + size_t(p) + 1] > u[i + 1])
        right = (u[i + size_t(p) + 1] - t) / (u[i + size_t(p) + 1] - u[i + 1]) * basis(u, i + 1, p - 1, t);
    return left + right;
}

// `perSpan` points along each knot span.
std::vector<QPointF> denseCurve(int p, const std::vector<double>& u, const std::vector<QPointF>& control,
    const std::vector<double>& weights = {}, int perSpan = 64)
{
    const size_t n = control.size();
    std::vector<QPointF> out;
    for (size_t k = size_t(p); k < n; ++k) {
        if (!(u[k + 1] > u[k]))
            continue;
        for (int s = 0; s <= perSpan; ++s) {
            // The basis is 0 at the very end of a half-open span: stop a hair short of it.
            const double t
                = s == perSpan ? u[k + 1] - (u[k + 1] - u[k]) * 1e-12 : u[k] + (u[k + 1] - u[k]) * s / perSpan;
            QPointF sum;
            double weight = 0;
            // Only the p + 1 functions over this span are not 0 on it.
            for (size_t i = k - size_t(p); i <= k; ++i) {
                const double b = basis(u, i, p, t) * (weights.empty() ? 1 : weights[i]);
                sum += control[i] * b;
                weight += b;
            }
            out.push_back(sum / weight);
        }
    }
    return out;
}

std::vector<QPointF> pointsOf(const std::vector<CadVertex>& v)
{
    std::vector<QPointF> out;
    for (const CadVertex& c : v)
        out.emplace_back(c.x, c.y);
    return out;
}

double distanceToSegment(const QPointF& q, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(q - a, d) / len2, 0.0, 1.0) : 0;
    const QPointF f = a + d * t;
    return std::hypot(q.x() - f.x(), q.y() - f.y());
}

double distanceToPolyline(const QPointF& q, const std::vector<QPointF>& line)
{
    double best = line.size() == 1 ? std::hypot(q.x() - line[0].x(), q.y() - line[0].y())
                                   : std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, distanceToSegment(q, line[i], line[i + 1]));
    return best;
}

// Points of either list further than `tolerance` from the other's line. Both run along the same
// curve, so the search for each point starts where the one before it matched.
int pointsAstray(const std::vector<QPointF>& a, const std::vector<QPointF>& b, double tolerance)
{
    auto oneWay = [tolerance](const std::vector<QPointF>& from, const std::vector<QPointF>& to) {
        int astray = 0;
        size_t hint = 0;
        const size_t segments = to.size() < 2 ? 0 : to.size() - 1;
        for (const QPointF& q : from) {
            bool found = segments == 0 && !to.empty() && std::hypot(q.x() - to[0].x(), q.y() - to[0].y()) <= tolerance;
            for (size_t step = 0; step < segments && !found; ++step) {
                const size_t i = (hint + step) % segments;
                if (distanceToSegment(q, to[i], to[i + 1]) <= tolerance) {
                    found = true;
                    hint = i;
                }
            }
            astray += found ? 0 : 1;
        }
        return astray;
    };
    return oneWay(a, b) + oneWay(b, a);
}

// The clamped cubic over the square's sides: (0,0) (0,100) (100,100) (100,0), knots 0 0 0 0 1 1 1 1.
Dxf& archSpline(Dxf& d)
{
    d(0, QStringLiteral("SPLINE"))(5, QStringLiteral("2A"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbSpline"))(
        210, 0.0)(220, 0.0)(230, 1.0)(70, QStringLiteral("8"))(71, QStringLiteral("3"))(72, QStringLiteral("8"))(
        73, QStringLiteral("4"))(74, QStringLiteral("0"))(42, 1e-10)(43, 1e-10);
    for (double k : { 0, 0, 0, 0, 1, 1, 1, 1 })
        d(40, k);
    for (const QPointF& c : { QPointF(0, 0), QPointF(0, 100), QPointF(100, 100), QPointF(100, 0) })
        d(10, c.x())(20, c.y())(30, 0.0);
    return d;
}

const std::vector<QPointF>& archCurve()
{
    static const std::vector<QPointF> curve = denseCurve(3, { 0, 0, 0, 0, 1, 1, 1, 1 },
        { QPointF(0, 0), QPointF(0, 100), QPointF(100, 100), QPointF(100, 0) }, {}, 1000);
    return curve;
}

const CadEntity* firstSpline(const CadBlock& block)
{
    for (const CadEntity& e : block.entities)
        if (e.kind == K::Spline)
            return &e;
    return nullptr;
}

void expectArch(const CadEntity* e)
{
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->points.size(), 2u);
    const std::vector<QPointF> pts = pointsOf(e->points);
    EXPECT_EQ(pointsAstray(pts, archCurve(), 0.1), 0);
    EXPECT_TRUE(near(pts.front(), QPointF(0, 0)));
    EXPECT_TRUE(near(pts.back(), QPointF(100, 0)));
    // The apex, at the middle of the parameter: 3/8 of each inner control point's 100.
    const auto top = std::max_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.y() < b.y(); });
    EXPECT_NEAR(top->y(), 75, 1e-9);
    EXPECT_NEAR(top->x(), 50, 1e-9);
    EXPECT_EQ(e->controlPoints.size(), 4u);
}

} // namespace

// ----- whatever follows -------------------------------------------------------------------------

struct Follower {
    const char* name;
    std::function<void(Dxf&)> add;
};

TEST(DxfSpline, ArchIsWholeWhateverFollowsIt)
{
    auto entity = [](const char* kind) {
        return [kind](Dxf& d) {
            d(0, QLatin1String(kind))(8, QStringLiteral("0"))(10, 5.0)(20, 5.0)(30, 0.0)(11, 6.0)(21, 6.0)(31, 0.0)(
                40, 1.0);
        };
    };
    const std::vector<Follower> followers = {
        { "end of the section", [](Dxf& d) { d(0, QStringLiteral("ENDSEC")); } },
        { "end of the file", [](Dxf&) {} },
        { "POINT", entity("POINT") },
        { "LINE", [](Dxf& d) { d.line(0, 0, 1, 1); } },
        { "ARC", entity("ARC") },
        { "CIRCLE", entity("CIRCLE") },
        { "ELLIPSE", entity("ELLIPSE") },
        { "LWPOLYLINE",
            [](Dxf& d) {
                d(0, QStringLiteral("LWPOLYLINE"))(8, QStringLiteral("0"))(90, QStringLiteral("2"))(10, 0.0)(20, 0.0)(
                    10, 1.0)(20, 1.0);
            } },
        { "POLYLINE",
            [](Dxf& d) {
                d(0, QStringLiteral("POLYLINE"))(8, QStringLiteral("0"))(66, QStringLiteral("1"));
                d(0, QStringLiteral("VERTEX"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0);
                d(0, QStringLiteral("VERTEX"))(8, QStringLiteral("0"))(10, 1.0)(20, 1.0);
                d(0, QStringLiteral("SEQEND"));
            } },
        { "SPLINE", [](Dxf& d) { archSpline(d); } },
        { "INSERT",
            [](Dxf& d) {
                d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(2, QStringLiteral("B"))(10, 0.0)(20, 0.0);
            } },
        { "TEXT",
            [entity](Dxf& d) {
                entity("TEXT")(d);
                d(1, QStringLiteral("t"));
            } },
        { "MTEXT",
            [entity](Dxf& d) {
                entity("MTEXT")(d);
                d(1, QStringLiteral("m"));
            } },
        { "DIMENSION",
            [entity](Dxf& d) {
                entity("DIMENSION")(d);
                d(2, QStringLiteral("*D1"));
            } },
        { "LEADER",
            [](Dxf& d) {
                d(0, QStringLiteral("LEADER"))(8, QStringLiteral("0"))(76, QStringLiteral("2"))(10, 0.0)(20, 0.0)(
                    10, 1.0)(20, 1.0);
            } },
        { "HATCH",
            [](Dxf& d) {
                d(0, QStringLiteral("HATCH"))(8, QStringLiteral("0"))(2, QStringLiteral("SOLID"))(70,
                    QStringLiteral("1"))(91, QStringLiteral("1"))(92, QStringLiteral("2"))(72, QStringLiteral("0"))(73,
                    QStringLiteral("1"))(93, QStringLiteral("3"))(10, 0.0)(20, 0.0)(10, 1.0)(20, 0.0)(10, 1.0)(20, 1.0);
            } },
        { "SOLID", entity("SOLID") },
        { "TRACE", entity("TRACE") },
        { "3DFACE", entity("3DFACE") },
        { "VIEWPORT", entity("VIEWPORT") },
        { "MLINE", entity("MLINE") },
        { "WIPEOUT", entity("WIPEOUT") },
        { "XLINE", entity("XLINE") },
        { "RAY", entity("RAY") },
        { "TOLERANCE", entity("TOLERANCE") },
        { "ACAD_TABLE", entity("ACAD_TABLE") },
        { "MULTILEADER", entity("MULTILEADER") },
        { "ARC_DIMENSION", entity("ARC_DIMENSION") },
        { "REGION", entity("REGION") },
        { "3DSOLID", entity("3DSOLID") },
        { "OLE2FRAME", entity("OLE2FRAME") },
        { "a kind without a reader", entity("LIGHT") },
    };
    for (const Follower& f : followers) {
        SCOPED_TRACE(f.name);
        Dxf d;
        d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
        archSpline(d);
        f.add(d);
        CadDocument doc = readDxf(d.bytes());
        const CadBlock& model = doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)];
        expectArch(firstSpline(model));
        int splines = 0;
        for (const CadEntity& e : model.entities)
            if (e.kind == K::Spline) {
                expectArch(&e);
                ++splines;
            }
        EXPECT_EQ(splines, f.name == std::string("SPLINE") ? 2 : 1);
    }

    // The last entity of a block, and of a block ending the file.
    for (bool endSection : { true, false }) {
        Dxf d;
        d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
        d(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("ARCH"))(70, QStringLiteral("0"))(
            10, 0.0)(20, 0.0);
        archSpline(d);
        d(0, QStringLiteral("ENDBLK"));
        if (endSection)
            d(0, QStringLiteral("ENDSEC"));
        CadDocument doc = readDxf(d.bytes());
        const int block = doc.blockIndex(QStringLiteral("ARCH"));
        ASSERT_GE(block, 0);
        expectArch(firstSpline(doc.blocks[size_t(block)]));
    }
}

// ----- drawn, bounded, snapped to and followed --------------------------------------------------

TEST(DxfSpline, ArchIsDrawnBoundedSnappedAndFollowed)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    archSpline(d)(0, QStringLiteral("POINT"))(8, QStringLiteral("0"))(10, 200.0)(20, 0.0);
    CadDocument doc = readDxf(d.bytes());
    const int model = doc.modelLayout();
    const CadEntity* spline = firstSpline(doc.blocks[size_t(doc.layouts[size_t(model)].block)]);
    ASSERT_NE(spline, nullptr);

    // Ink 3 high for 4 wide: the arch, not the square's three sides.
    QImage img = renderDoc(doc, QTransform(2, 0, 0, -2, 50, 250), QSize(300, 300));
    img.save(test::artefactPath(QStringLiteral("cad/spline_arch.png")));
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 260; ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(double(ink.height()) / ink.width(), 0.75, 0.03);
    // Nothing along the square's sides away from the curve.
    EXPECT_EQ(inkInside(img, QRect(QPoint(46, 50), QPoint(54, 120))), 0);

    const CadBox box = doc.extents(model);
    ASSERT_TRUE(box.valid);
    EXPECT_NEAR(box.maxY, 75, 1e-6);
    EXPECT_NEAR(box.minX, 0, 1e-6);

    // The nearest point on the line work is on the curve; the curve's ends are ends.
    CadSnapIndex index;
    index.build(doc, model);
    SnapQuery q;
    q.x = 50;
    q.y = 90;
    q.aperture = 20;
    q.mask = snapBit(SnapKind::Nearest);
    SnapResult nearest = index.snap(q);
    ASSERT_TRUE(nearest.found);
    EXPECT_LT(distanceToPolyline(QPointF(nearest.x, nearest.y), archCurve()), 0.05);
    EXPECT_NEAR(nearest.y, 75, 0.05);
    q.x = 1;
    q.y = 95;
    q.aperture = 10;
    q.mask = snapBit(SnapKind::End);
    EXPECT_FALSE(index.snap(q).found) << "a control point is no end";

    // A takeoff along the entity follows the curve from end to end.
    std::vector<CadTracePoint> trace = entityTracePoints(*spline, QTransform());
    ASSERT_GT(trace.size(), 8u);
    EXPECT_EQ(int(trace.size()), entityPointCount(*spline));
    std::vector<QPointF> traced;
    for (const CadTracePoint& p : trace)
        traced.emplace_back(p.x, p.y);
    EXPECT_EQ(pointsAstray(traced, archCurve(), 0.1), 0);
}

// ----- weights, odd knots and fit points --------------------------------------------------------

TEST(CadSpline, RationalWeightsAndKnotsThatDoNotFit)
{
    // A quarter circle as a rational quadratic: weights 1, √½, 1.
    const double w = std::sqrt(0.5);
    std::vector<CadVertex> pts
        = evaluateSpline(2, { 0, 0, 0, 1, 1, 1 }, { { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } }, { 1, w, 1 });
    ASSERT_GT(pts.size(), 8u);
    for (const CadVertex& v : pts)
        EXPECT_NEAR(std::hypot(v.x, v.y), 1, 1e-12);

    // Knots of the wrong count, or falling: clamped uniform ones in their place.
    const std::vector<QPointF> arch = archCurve();
    for (const std::vector<double>& knots : { std::vector<double> {}, std::vector<double> { 0, 0, 1, 1 },
             std::vector<double> { 0, 0, 0, 0, 1, 1, 1, 0.5 } }) {
        std::vector<CadVertex> v
            = evaluateSpline(3, knots, { { 0, 0, 0 }, { 0, 100, 0 }, { 100, 100, 0 }, { 100, 0, 0 } }, {});
        EXPECT_EQ(pointsAstray(pointsOf(v), arch, 0.1), 0);
    }
    // A degree the points cannot carry: as high as they can.
    std::vector<CadVertex> quad = evaluateSpline(5, {}, { { 0, 0, 0 }, { 50, 100, 0 }, { 100, 0, 0 } }, {});
    const std::vector<QPointF> parabola = denseCurve(2, { 0, 0, 0, 1, 1, 1 }, { { 0, 0 }, { 50, 100 }, { 100, 0 } });
    EXPECT_EQ(pointsAstray(pointsOf(quad), parabola, 0.1), 0);
}

TEST(DxfSpline, FitPointsOnlyGiveTheCurveThroughThem)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("SPLINE"))(8, QStringLiteral("0"))(70, QStringLiteral("8"))(71, QStringLiteral("3"))(
        74, QStringLiteral("3"));
    for (const QPointF& f : { QPointF(0, 0), QPointF(50, 50), QPointF(100, 0) })
        d(11, f.x())(21, f.y())(31, 0.0);
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());
    const CadEntity* e = firstSpline(doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)]);
    ASSERT_NE(e, nullptr);
    const std::vector<QPointF> pts = pointsOf(e->points);
    for (const QPointF& f : { QPointF(0, 0), QPointF(50, 50), QPointF(100, 0) })
        EXPECT_LT(distanceToPolyline(f, pts), 1e-9);
    EXPECT_TRUE(near(pts.front(), QPointF(0, 0)));
    EXPECT_TRUE(near(pts.back(), QPointF(100, 0)));
    // Worked out by hand: with both chords h = 50√2 and no bend at the ends, the second derivative
    // at the middle point is 6 (P2 - 2 P1 + P0) / (4 h²) = (0, -0.03), which lifts the middle of
    // the first piece from the chord's (25, 25) by 0.03 h² / 16 to (25, 34.375).
    EXPECT_LT(distanceToPolyline(QPointF(25, 34.375), pts), 0.05);
    EXPECT_EQ(e->controlPoints.size(), 3u);

    // Tangents given: the curve leaves along the start tangent and arrives along the end one.
    std::vector<CadVertex> tangent = interpolateSpline({ { 0, 0, 0 }, { 100, 0, 0 } }, QPointF(0, 1), QPointF(0, -1));
    ASSERT_GT(tangent.size(), 4u);
    EXPECT_NEAR(tangent[1].x, 0, 0.1 * tangent[1].y);
    EXPECT_GT(tangent[1].y, 0);
    EXPECT_NEAR(tangent[tangent.size() - 2].x, 100, 0.1 * tangent[tangent.size() - 2].y);
    // Repeated points count once; a single point stays as it is.
    EXPECT_EQ(interpolateSpline({ { 3, 4, 0 }, { 3, 4, 0 } }, QPointF(), QPointF()).size(), 2u);
    EXPECT_EQ(interpolateSpline({ { 3, 4, 0 } }, QPointF(), QPointF()).size(), 1u);
}

// ----- the corpus ---------------------------------------------------------------------------------

namespace {

struct FileSpline {
    int degree = 3;
    std::vector<double> knots;
    std::vector<QPointF> control;
    std::vector<double> weights;
    QString handle;
};

// The model-space splines of a DXF file in the order it holds them, read straight from its pairs.
std::vector<FileSpline> modelSplinesInFile(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    std::vector<FileSpline> out;
    bool entities = false;
    bool inSpline = false;
    bool paper = false;
    FileSpline s;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1].trimmed();
        if (code == 0) {
            if (inSpline && !paper)
                out.push_back(s);
            inSpline = entities && value == "SPLINE";
            paper = false;
            s = FileSpline();
            if (value == "ENDSEC")
                entities = false;
            continue;
        }
        if (code == 2 && value == "ENTITIES")
            entities = true;
        if (!inSpline)
            continue;
        switch (code) {
        case 5:
            s.handle = QString::fromLatin1(value);
            break;
        case 67:
            paper = value.toInt() == 1;
            break;
        case 71:
            s.degree = value.toInt();
            break;
        case 40:
            s.knots.push_back(value.toDouble());
            break;
        case 41:
            s.weights.push_back(value.toDouble());
            break;
        case 10:
            s.control.emplace_back(value.toDouble(), 0);
            break;
        case 20:
            s.control.back().setY(value.toDouble());
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace

TEST(DxfSplineCorpus, SplinesFollowTheirTrueCurves)
{
    for (const char* file : { "three-dxf_demo_ac2018.dxf", "qcad_dl3dl-symbole-sheet_ac2000.dxf" }) {
        SCOPED_TRACE(file);
        const QString path = test::corpusPath(QStringLiteral("dxf/") + QLatin1String(file));
        const std::vector<FileSpline> inFile = modelSplinesInFile(test::readFile(path));
        CadDocument doc = loadCadFile(path);
        std::vector<const CadEntity*> loaded;
        for (const CadEntity& e : doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)].entities)
            if (e.kind == K::Spline)
                loaded.push_back(&e);
        ASSERT_EQ(loaded.size(), inFile.size());
        ASSERT_FALSE(loaded.empty());
        for (size_t i = 0; i < loaded.size(); ++i) {
            const FileSpline& s = inFile[i];
            SCOPED_TRACE(s.handle.toStdString());
            ASSERT_EQ(s.knots.size(), s.control.size() + size_t(s.degree) + 1);
            const std::vector<QPointF> truth = denseCurve(s.degree, s.knots, s.control, s.weights);
            double size = 0;
            for (const QPointF& c : s.control)
                size = std::max(size, std::hypot(c.x() - s.control[0].x(), c.y() - s.control[0].y()));
            // Within a two-hundredth of the spline's own size, both ways: on the curve, all of it.
            EXPECT_EQ(pointsAstray(pointsOf(loaded[i]->points), truth, size / 200), 0);
            EXPECT_EQ(loaded[i]->controlPoints.size(), s.control.size());
        }
    }
}

TEST(DxfSplineCorpus, TheDemoSplinesArchesAreRound)
{
    // Handles 2FE and 30C of the demo drawing: one span each, cubic and quadratic, drawn as sharp
    // peaks at their middle control points when taken for polylines. Their Bézier forms' highest
    // points, found by a fine search of the parameter outside this program: 2FE (control y 67.671,
    // 78.964, 100.740, 79.692) 88.513 at t = 0.697; 30C (control y 78.224, 99.9996, 78.952)
    // 89.297 at t = 0.509.
    CadDocument doc = loadCadFile(test::corpusPath(QStringLiteral("dxf/three-dxf_demo_ac2018.dxf")));
    std::vector<const CadEntity*> splines;
    for (const CadEntity& e : doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)].entities)
        if (e.kind == K::Spline)
            splines.push_back(&e);
    ASSERT_EQ(splines.size(), 5u);
    auto highest = [](const CadEntity* e) {
        double top = -std::numeric_limits<double>::infinity();
        for (const CadVertex& v : e->points)
            top = std::max(top, v.y);
        return top;
    };
    EXPECT_NEAR(highest(splines[3]), 88.513, 0.05);
    EXPECT_NEAR(highest(splines[4]), 89.297, 0.05);
}
