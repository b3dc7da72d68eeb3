// The CAD renderer on small drawings: layers, inserts, options, line types, prepared repaints,
// hatches and texts.
#include "platform/cad/cad_colors.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"
#include "tests/platform/cad_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace zorvex;
using namespace zorvex::cad;
using namespace zorvex::test;

// ----- renderer on small drawings ---------------------------------------------------------------

TEST(CadRenderer, HiddenAndFrozenLayersAreNotDrawn)
{
    Dxf d = layerTable(
        { { QStringLiteral("SHOWN"), 1, 0 }, { QStringLiteral("OFF"), -1, 0 }, { QStringLiteral("FROZEN"), 1, 1 } });
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d.line(10, 50, 190, 50, QStringLiteral("SHOWN"));
    d.line(10, 100, 190, 100, QStringLiteral("OFF"));
    d.line(10, 150, 190, 150, QStringLiteral("FROZEN"));
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());
    QImage img = renderDoc(doc, unitView());
    EXPECT_GT(inkInside(img, QRect(0, 148, 200, 5)), 100);
    EXPECT_EQ(inkInside(img, QRect(0, 98, 200, 5)), 0);
    EXPECT_EQ(inkInside(img, QRect(0, 48, 200, 5)), 0);
    EXPECT_EQ(img.pixelColor(100, 150), QColor(255, 0, 0));
    // Turning the layer on from the model shows it.
    doc.layers[size_t(doc.layerIndex(QStringLiteral("OFF")))].on = true;
    EXPECT_GT(inkInside(renderDoc(doc, unitView()), QRect(0, 98, 200, 5)), 100);
}

TEST(CadRenderer, InsertIsPlacedScaledAndTurned)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK"))(2, QStringLiteral("BAR"))(70, QStringLiteral("0"))(10, 5.0)(20, 5.0);
    d.line(5, 5, 25, 5)(62, QStringLiteral("0"));
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(62, QStringLiteral("5"))(2, QStringLiteral("BAR"))(
        10, 100.0)(20, 50.0)(41, 3.0)(42, 3.0)(50, 90.0);
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());
    QImage img = renderDoc(doc, unitView());
    // A 20-unit bar from the base, three times as long and turned upright: (100,50) to (100,110).
    EXPECT_GT(inkInside(img, QRect(98, 200 - 108, 5, 55)), 40);
    EXPECT_EQ(inkInside(img, QRect(0, 0, 95, 200)), 0);
    EXPECT_EQ(inkInside(img, QRect(0, 200 - 45, 200, 45)), 0);
    EXPECT_EQ(inkInside(img, QRect(0, 0, 200, 200 - 115)), 0);
    // Colour by block: the block's line takes the insert's blue.
    EXPECT_EQ(img.pixelColor(100, 120), QColor(0, 0, 255)) << "block colour";
}

TEST(CadRenderer, BulgedPolylineDrawsItsArc)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("LWPOLYLINE"))(8, QStringLiteral("0"))(90, QStringLiteral("2"))(70, QStringLiteral("0"))(
        10, 50.0)(20, 100.0)(42, 1.0)(10, 150.0)(20, 100.0);
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());
    QImage img = renderDoc(doc, unitView());
    // Centre (100,100), radius 50, the half below: ink at (100,50) on the drawing, none above.
    EXPECT_GT(inkInside(img, QRect(97, 200 - 52, 7, 5)), 0);
    EXPECT_EQ(inkInside(img, QRect(0, 0, 200, 200 - 103)), 0);
    EXPECT_GT(inkInside(img, QRect(100 - 37, 200 - 66, 5, 5)), 0); // 45° down-left
}

TEST(CadRenderer, OptionsColourWeightAndBackground)
{
    Dxf d = layerTable({ { QStringLiteral("RED"), 1, 0 } });
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("LINE"))(8, QStringLiteral("RED"))(370, QStringLiteral("100"))(10, 10.0)(20, 100.0)(11, 190.0)(
        21, 100.0);
    d(0, QStringLiteral("LINE"))(8, QStringLiteral("RED"))(420, QStringLiteral("65280"))(10, 10.0)(20, 30.0)(11, 190.0)(
        21, 30.0);
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());
    CadRenderOptions o;
    QImage heavy = renderDoc(doc, unitView(), QSize(200, 200), o);
    EXPECT_GE(inkInside(heavy, QRect(100, 90, 1, 20)), 3); // 1 mm is about 4 pixels
    EXPECT_EQ(heavy.pixelColor(100, 170), QColor(0, 255, 0)); // true colour wins over the layer's
    o.lineWeights = false;
    EXPECT_EQ(inkInside(renderDoc(doc, unitView(), QSize(200, 200), o), QRect(100, 90, 1, 20)), 1);
    o.monochrome = true;
    EXPECT_EQ(renderDoc(doc, unitView(), QSize(200, 200), o).pixelColor(100, 100), QColor(Qt::black));
    o.blackBackground = true;
    EXPECT_EQ(CadRenderer(doc).entityColor(0, 7, -1, o), QColor(Qt::white));
}

TEST(CadRenderer, LinesFollowTheirLineTypesDashes)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("HEADER"))(9, QStringLiteral("$LTSCALE"))(40, 2.0);
    d(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("TABLES"));
    d(0, QStringLiteral("TABLE"))(2, QStringLiteral("LTYPE"));
    d(0, QStringLiteral("LTYPE"))(2, QStringLiteral("CONTINUOUS"))(70, QStringLiteral("0"))(72, QStringLiteral("65"))(
        73, QStringLiteral("0"))(40, 0.0);
    d(0, QStringLiteral("LTYPE"))(2, QStringLiteral("DASHED"))(70, QStringLiteral("0"))(72, QStringLiteral("65"))(
        73, QStringLiteral("2"))(40, 20.0)(49, 10.0)(49, -10.0);
    d(0, QStringLiteral("ENDTAB"));
    d(0, QStringLiteral("TABLE"))(2, QStringLiteral("LAYER"));
    d(0, QStringLiteral("LAYER"))(2, QStringLiteral("0"))(70, QStringLiteral("0"))(62, QStringLiteral("7"))(
        6, QStringLiteral("CONTINUOUS"));
    d(0, QStringLiteral("LAYER"))(2, QStringLiteral("D"))(70, QStringLiteral("0"))(62, QStringLiteral("7"))(
        6, QStringLiteral("DASHED"));
    d(0, QStringLiteral("ENDTAB"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("B"))(70, QStringLiteral("0"))(10, 0.0)(
        20, 0.0);
    d.line(0, 0, 200, 0)(6, QStringLiteral("BYBLOCK"));
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d.line(0, 180, 200, 180, QStringLiteral("D")); // by layer: dashes of 20 at LTSCALE 2
    d.line(0, 150, 200, 150)(6, QStringLiteral("DASHED"))(48, 0.5); // its own half scale: dashes of 10
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(6, QStringLiteral("DASHED"))(2, QStringLiteral("B"))(
        10, 0.0)(20, 120.0); // by block, from the insert
    d.line(0, 90, 200, 90, QStringLiteral("D"))(6, QStringLiteral("BYBLOCK")); // by block outside a block
    d.line(0, 60, 200, 60, QStringLiteral("D"))(6, QStringLiteral("CONTINUOUS"));
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());
    ASSERT_EQ(doc.lineTypes.size(), 2u);
    EXPECT_TRUE(doc.lineTypes[0].dashes.empty()) << "each line type keeps its own dashes";
    EXPECT_EQ(doc.lineTypes[1].dashes, (std::vector<double> { 10, -10 }));
    EXPECT_DOUBLE_EQ(doc.lineTypeScale, 2);
    QImage img = renderDoc(doc, unitView());
    img.save(test::artefactPath(QStringLiteral("cad/line_types.png")));
    struct Row {
        int y;
        int dash; // 0 for a continuous line
    } rows[] = { { 180, 20 }, { 150, 10 }, { 120, 20 }, { 90, 0 }, { 60, 0 } };
    for (const Row& r : rows) {
        const int row = 200 - r.y;
        for (int x = 2; x < 198; ++x) {
            const bool inDash = r.dash == 0 || (x / r.dash) % 2 == 0;
            const int fromEdge = r.dash == 0 ? r.dash : std::min(x % r.dash, r.dash - x % r.dash);
            if (r.dash != 0 && fromEdge < 2)
                continue; // dash ends may round either way
            EXPECT_EQ(img.pixel(x, row) != qRgb(255, 255, 255), inDash) << "line at " << r.y << ", x " << x;
        }
    }
}

// ----- renderer: prepared repaints --------------------------------------------------------------

namespace {

// A model space holding `entities`, with layer "0" (colour 7) and the given further layers.
CadDocument modelOf(std::vector<CadEntity> entities, const std::vector<CadLayer>& layers = {})
{
    CadDocument doc;
    doc.ensureLayer(QStringLiteral("0"));
    doc.layers.insert(doc.layers.end(), layers.begin(), layers.end());
    CadBlock model;
    model.name = QStringLiteral("*Model_Space");
    model.entities = std::move(entities);
    doc.blocks.push_back(std::move(model));
    doc.layouts.push_back(CadLayout { QStringLiteral("Model"), 0, 0 });
    return doc;
}

CadEntity lineOf(double x1, double y1, double x2, double y2, int color = ColorByLayer, int layer = 0)
{
    CadEntity e;
    e.kind = CadEntityKind::Line;
    e.points = { { x1, y1, 0 }, { x2, y2, 0 } };
    e.color = color;
    e.layer = layer;
    return e;
}

// A square solid from (x0,y0) to (x1,y1); solids store their corners in zigzag order.
CadEntity solidOf(double x0, double y0, double x1, double y1, int color)
{
    CadEntity e;
    e.kind = CadEntityKind::Solid;
    e.points = { { x0, y0, 0 }, { x1, y0, 0 }, { x0, y1, 0 }, { x1, y1, 0 } };
    e.color = color;
    return e;
}

QImage paintWith(const CadRenderer& renderer, const CadDocument& doc, const QTransform& t, QSize size = QSize(200, 200),
    const CadRenderOptions& options = {})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    renderer.render(p, t, options, doc.currentLayout);
    return img;
}

} // namespace

TEST(CadRenderer, OneRendererFollowsLayerOptionAndDocumentChanges)
{
    CadLayer red;
    red.name = QStringLiteral("RED");
    red.color = 1;
    CadDocument doc = modelOf({ lineOf(10, 100, 190, 100, ColorByLayer, 1) }, { red });
    CadRenderer renderer(doc);
    CadRenderOptions options;
    const QPoint at(100, 100);
    struct Step {
        const char* what;
        std::function<void()> change;
        QColor expected; // invalid: nothing drawn
    } steps[] = {
        { "as loaded", [] {}, QColor(255, 0, 0) },
        { "layer off", [&] { doc.layers[1].on = false; }, QColor() },
        { "layer on again", [&] { doc.layers[1].on = true; }, QColor(255, 0, 0) },
        { "layer colour", [&] { doc.layers[1].color = 5; }, QColor(0, 0, 255) },
        { "monochrome", [&] { options.monochrome = true; }, QColor(Qt::black) },
        { "black background", [&] { options.blackBackground = true; }, QColor(Qt::white) },
        { "colours again", [&] { options = CadRenderOptions(); }, QColor(0, 0, 255) },
        { "layer frozen", [&] { doc.layers[1].frozen = true; }, QColor() },
        { "layer thawed", [&] { doc.layers[1].frozen = false; }, QColor(0, 0, 255) },
        { "entity added", [&] { doc.blocks[0].entities.push_back(lineOf(100, 10, 100, 190, 3)); }, QColor(0, 255, 0) },
        { "entity moved, then invalidated",
            [&] {
                doc.blocks[0].entities[1].points = { { 10, 150, 0 }, { 190, 150, 0 } };
                renderer.invalidate();
            },
            QColor(0, 0, 255) },
    };
    for (const Step& s : steps) {
        s.change();
        QImage img = paintWith(renderer, doc, unitView(), QSize(200, 200), options);
        const QColor background = CadRenderer::backgroundColor(options);
        if (s.expected.isValid())
            EXPECT_EQ(img.pixelColor(at), s.expected) << s.what;
        else
            EXPECT_EQ(img.pixelColor(at), background) << s.what;
    }
    // The moved line shows where it went.
    EXPECT_EQ(paintWith(renderer, doc, unitView()).pixelColor(100, 50), QColor(0, 255, 0));
}

TEST(CadRenderer, CurvesStaySmoothWhenZoomedInAfterAWideView)
{
    CadEntity circle;
    circle.kind = CadEntityKind::Circle;
    circle.points = { { 0, 0, 0 } };
    circle.radius = 50;
    CadEntity arc = circle;
    arc.kind = CadEntityKind::Arc;
    arc.radius = 30;
    arc.startAngle = 0;
    arc.endAngle = M_PI / 2;
    CadEntity bulged;
    bulged.kind = CadEntityKind::Polyline;
    bulged.points = { { 0, -20, 1 }, { 0, 20, 0 } }; // half circle of radius 20 to the right
    CadDocument doc = modelOf({ circle, arc, bulged });
    CadRenderer renderer(doc);
    // A wide view first: a few pixels across, so the chords made for it are coarse.
    paintWith(renderer, doc, QTransform(0.05, 0, 0, -0.05, 100, 100));
    // Then 40 pixels a unit: every curve must still lie on its true circle within a pixel or so.
    const double k = 40;
    struct Curve {
        double radius;
        double from;
        double to;
    } curves[]
        = { { 50, -M_PI / 2, M_PI / 2 }, { 30, 0.05, M_PI / 2 - 0.05 }, { 20, -M_PI / 2 + 0.05, M_PI / 2 - 0.05 } };
    for (const Curve& c : curves) {
        for (double a = c.from; a <= c.to; a += 0.31) {
            // A view of 200 pixels centred on this point of the curve.
            const QPointF on(c.radius * std::cos(a), c.radius * std::sin(a));
            QImage img = paintWith(renderer, doc, QTransform(k, 0, 0, -k, 100 - k * on.x(), 100 + k * on.y()));
            ASSERT_GT(inkInside(img, QRect(98, 98, 5, 5)), 0) << c.radius << " at " << a;
            // Three pixels inside the curve, along its radius, there is nothing.
            const QPointF in = QPointF(100, 100) - QPointF(std::cos(a), -std::sin(a)) * 4;
            ASSERT_EQ(inkInside(img, QRect(in.toPoint(), QSize(1, 1))), 0) << c.radius << " at " << a;
        }
    }
}

TEST(CadRenderer, LaterEntitiesCoverEarlierOnes)
{
    // Red line, then a blue solid over its middle, then a green line across the solid, then a
    // black line across the red one, then a red line across the black one.
    CadDocument doc
        = modelOf({ lineOf(10, 100, 190, 100, 1), solidOf(80, 80, 120, 120, 5), lineOf(100, 20, 100, 180, 3),
            lineOf(40, 20, 40, 180, 250), lineOf(20, 60, 180, 60, 1), lineOf(150, 20, 150, 180, 250) });
    CadRenderer renderer(doc);
    for (int pass = 0; pass < 2; ++pass) {
        QImage img = paintWith(renderer, doc, unitView());
        EXPECT_EQ(img.pixelColor(60, 100), QColor(255, 0, 0)) << "red line alone";
        EXPECT_EQ(img.pixelColor(90, 100), QColor(0, 0, 255)) << "solid over the red line";
        EXPECT_EQ(img.pixelColor(100, 90), QColor(0, 255, 0)) << "green line over the solid";
        EXPECT_EQ(img.pixelColor(40, 100), aciColor(250)) << "dark line over the red line";
        EXPECT_EQ(img.pixelColor(40, 140), QColor(255, 0, 0)) << "red line over the dark line";
        EXPECT_EQ(img.pixelColor(150, 140), aciColor(250)) << "dark line over the second red line";
    }
}

TEST(CadRenderer, ZoomedAndPannedViewsMissNothingOnScreen)
{
    // A grid of short upright and level strokes in a few colours.
    std::vector<CadEntity> strokes;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const int color = 1 + (i + j) % 6;
            strokes.push_back(lineOf(10 * i + 5, 10 * j + 2, 10 * i + 5, 10 * j + 8, color));
            strokes.push_back(lineOf(10 * i + 2, 10 * j + 5, 10 * i + 8, 10 * j + 5, color));
        }
    // Long lines alone in their colours: their boxes have no width or no height.
    strokes.push_back(lineOf(203, -50, 203, 450, 30));
    strokes.push_back(lineOf(-50, 197, 450, 197, 40));
    CadDocument doc = modelOf(std::move(strokes));
    CadRenderer renderer(doc);
    paintWith(renderer, doc, QTransform(0.5, 0, 0, -0.5, 0, 200));
    // Four pixels a unit, looking at a few places, one turned a quarter.
    struct View {
        double cx;
        double cy;
        double degrees;
    } views[] = { { 200, 200, 0 }, { 37, 371, 0 }, { 395, 5, 0 }, { 123, 277, 90 } };
    for (const View& v : views) {
        QTransform t;
        t.translate(100, 100);
        t.rotate(v.degrees);
        t.scale(4, -4);
        t.translate(-v.cx, -v.cy);
        QImage img = paintWith(renderer, doc, t);
        int seen = 0;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j) {
                for (QPointF mid : { QPointF(10 * i + 5, 10 * j + 4), QPointF(10 * i + 4, 10 * j + 5) }) {
                    const QPoint q = t.map(mid).toPoint();
                    if (!QRect(1, 1, 198, 198).contains(q))
                        continue;
                    ++seen;
                    EXPECT_GT(inkInside(img, QRect(q - QPoint(1, 1), QSize(3, 3))), 0)
                        << "stroke " << i << "," << j << " in view " << v.cx << "," << v.cy;
                }
            }
        EXPECT_GT(seen, 10);
        for (QPointF on : { QPointF(203, v.cy + 3), QPointF(v.cx + 3, 197) }) {
            const QPoint q = t.map(on).toPoint();
            if (!QRect(1, 1, 198, 198).contains(q))
                continue;
            EXPECT_GT(inkInside(img, QRect(q - QPoint(1, 1), QSize(3, 3))), 0) << "long line in view " << v.cx;
        }
    }
}

TEST(CadRenderer, PatternHatchFillsItsBoundaryAndLeavesItsHole)
{
    CadEntity hatch;
    hatch.kind = CadEntityKind::Hatch;
    hatch.color = 5;
    hatch.loops = { { { 20, 20, 0 }, { 180, 20, 0 }, { 180, 180, 0 }, { 20, 180, 0 } },
        { { 80, 80, 0 }, { 120, 80, 0 }, { 120, 120, 0 }, { 80, 120, 0 } } };
    CadPatternLine rows;
    rows.angle = 0;
    rows.baseX = 20;
    rows.baseY = 20;
    rows.offsetY = -4; // rows step downwards from the base: they must still cover the whole boundary
    hatch.patternLines = { rows };
    CadDocument doc = modelOf({ hatch });
    QImage solid = paintWith(CadRenderer(doc), doc, unitView());
    solid.save(test::artefactPath(QStringLiteral("cad/pattern_hatch_rows.png")));
    auto column = [](const QImage& img, int x, int y0, int y1) { return inkInside(img, QRect(x, y0, 1, y1 - y0 + 1)); };
    // Rows 4 units apart: about a quarter of a column inside is drawn, near the bottom and the top.
    EXPECT_GE(column(solid, 50, 200 - 179, 200 - 150), 6);
    EXPECT_GE(column(solid, 50, 200 - 50, 200 - 21), 6);
    EXPECT_EQ(inkInside(solid, QRect(84, 84, 33, 33)), 0) << "hole";
    EXPECT_EQ(inkInside(solid, QRect(0, 0, 200, 19)), 0) << "above";
    EXPECT_EQ(inkInside(solid, QRect(0, 182, 200, 18)), 0) << "below";
    EXPECT_EQ(inkInside(solid, QRect(0, 0, 19, 200)), 0) << "left";
    EXPECT_EQ(solid.pixelColor(50, 200 - 40), QColor(0, 0, 255));
    // Dashes of 6 with gaps of 4 along each row, in step from the base point.
    doc.blocks[0].entities[0].patternLines[0].dashes = { 6, -4 };
    QImage dashed = paintWith(CadRenderer(doc), doc, unitView());
    EXPECT_GT(inkInside(dashed, QRect(21, 200 - 40, 6, 1)), 3);
    EXPECT_EQ(inkInside(dashed, QRect(27, 200 - 40, 3, 1)), 0);
    EXPECT_GT(inkInside(dashed, QRect(31, 200 - 40, 5, 1)), 3);
    EXPECT_LT(inkInside(dashed, QRect(21, 0, 50, 200)), inkInside(solid, QRect(21, 0, 50, 200)));
    // Rows too many to draw one by one, seen close enough to tell apart, show as a light fill.
    doc.blocks[0].entities[0].patternLines[0].dashes.clear();
    doc.blocks[0].entities[0].patternLines[0].offsetY = -0.02;
    QImage many = paintWith(CadRenderer(doc), doc, QTransform(100, 0, 0, -100, 100 - 100 * 50, 100 + 100 * 50));
    const QColor light = many.pixelColor(100, 100);
    EXPECT_NE(light, QColor(Qt::white));
    EXPECT_NE(light, QColor(0, 0, 255));
    EXPECT_EQ(many.pixelColor(100, 100), many.pixelColor(150, 30));
}

TEST(CadRenderer, PatternLinesBeyondWhatOneDrawingKeepsShowAsALightFill)
{
    // A hatch with rows 4 apart over the view, drawn line by line: rows and gaps.
    CadEntity rows;
    rows.kind = CadEntityKind::Hatch;
    rows.color = 5;
    rows.loops = { { { 20, 20, 0 }, { 180, 20, 0 }, { 180, 180, 0 }, { 20, 180, 0 } } };
    CadPatternLine row;
    row.baseX = 20;
    row.baseY = 20;
    row.offsetY = 4;
    rows.patternLines = { row };
    const QRect inside(30, 30, 40, 40);
    CadDocument alone = modelOf({ rows });
    EXPECT_LT(
        inkInside(paintWith(CadRenderer(alone), alone, unitView()), inside), inside.width() * inside.height() / 2);

    // Before it, out of view, a hatch of 64 families of dashed rows, each of which may be drawn:
    // together more pattern lines than a drawing keeps (as a hatch placed a million times would
    // be). What comes after them is shown as a light fill.
    CadEntity heavy = rows;
    heavy.loops = { { { 1000, 1000, 0 }, { 1256, 1000, 0 }, { 1256, 1256, 0 }, { 1000, 1256, 0 } } };
    row.baseX = 1000;
    row.baseY = 1000;
    row.offsetY = 1;
    row.dashes = { 0.5, -0.5 };
    heavy.patternLines.assign(64, row);
    CadDocument both = modelOf({ heavy, rows });
    EXPECT_EQ(inkInside(paintWith(CadRenderer(both), both, unitView()), inside), inside.width() * inside.height());
}

TEST(CadRenderer, TextsDrawAtTheirAlignmentPointAndAboveTheSmallestHeight)
{
    CadEntity centred;
    centred.kind = CadEntityKind::Text;
    centred.text = QStringLiteral("HH");
    centred.height = 20;
    centred.hAlign = 1;
    centred.points = { { -5000, -5000, 0 }, { 100, 100, 0 } }; // a stale first point far away
    CadEntity tiny = centred;
    tiny.height = 1;
    tiny.points = { { 30, 30, 0 }, { 30, 30, 0 } };
    tiny.hAlign = 0;
    CadDocument doc = modelOf({ centred, tiny });
    CadRenderer renderer(doc);
    QImage img = paintWith(renderer, doc, unitView());
    EXPECT_GT(inkInside(img, QRect(85, 80, 30, 21)), 40);
    EXPECT_EQ(inkInside(img, QRect(0, 0, 200, 75)), 0);
    EXPECT_EQ(inkInside(img, QRect(0, 102, 200, 98)), 0) << "one pixel high: below the smallest drawn";
    // Three times closer the small text is drawn.
    QImage closer = paintWith(renderer, doc, QTransform(3, 0, 0, -3, 0, 200));
    EXPECT_GT(inkInside(closer, QRect(85, 200 - 95, 15, 10)), 0);
}

namespace {

// The box around every pixel that is not white; invalid when there is none.
QRect inkBounds(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(CadRenderer, HangulTextDrawsTheGlyphsOfTheKoreanFace)
{
    // "창호" in the drawing's code page, 60 units high.
    Dxf d;
    d.header(QStringLiteral("AC1015"), QStringLiteral("ANSI_949"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 20.0)(20, 60.0)(40, 60.0).raw(1, "\xC3\xA2\xC8\xA3");
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const QImage img = renderDoc(doc, unitView(), QSize(300, 200));
    img.save(test::artefactPath(QStringLiteral("cad/hangul.png")));
    const QRect ink = inkBounds(img);
    ASSERT_TRUE(ink.isValid());

    // The same two glyphs outlined in the Korean face, stretched over the ink's box.
    QFont face(QStringLiteral("NanumGothic"));
    face.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(face);
    ASSERT_TRUE(raw.isValid() && raw.supportsCharacter(QChar(0xCC3D))) << "the Korean face is not installed";
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("\ucc3d\ud638"));
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    QPainterPath outline;
    double x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        outline.addPath(raw.pathForGlyph(glyphs[i]).translated(x, 0));
        x += advances[i].x();
    }
    const QRectF from = outline.boundingRect();
    QImage expected(img.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(ink.left(), ink.top());
        p.scale((ink.width()) / from.width(), (ink.height()) / from.height());
        p.translate(-from.left(), -from.top());
        p.fillPath(outline, Qt::black);
    }
    // Where the glyphs have ink the drawing has ink, and nowhere else; empty boxes would share
    // little more than their frames with the strokes.
    int both = 0;
    int either = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int xx = 0; xx < img.width(); ++xx) {
            const bool a = img.pixel(xx, y) != qRgb(255, 255, 255);
            const bool b = expected.pixel(xx, y) != qRgb(255, 255, 255);
            both += a && b;
            either += a || b;
        }
    EXPECT_GT(double(both) / either, 0.8) << both << " of " << either;
}

TEST(CadRenderer, LatinTextKeepsTheNarrowFacesWidth)
{
    QFont narrow(QStringLiteral("Liberation Sans Narrow"));
    narrow.setPixelSize(100);
    const QFontMetricsF metrics(narrow);
    ASSERT_EQ(QFontInfo(narrow).family(), QStringLiteral("Liberation Sans Narrow"));
    auto render = [](const QString& text) {
        CadEntity e;
        e.kind = CadEntityKind::Text;
        e.text = text;
        e.height = 20;
        e.points = { { 10, 50, 0 } };
        return renderDoc(modelOf({ e }), unitView(), QSize(400, 200));
    };
    const QImage latin = render(QStringLiteral("MMMMMMMM"));
    const QRect ink = inkBounds(latin);
    const double expected = metrics.horizontalAdvance(QStringLiteral("MMMMMMMM")) * 20 / metrics.capHeight();
    EXPECT_NEAR(ink.right() - 10, expected, 3) << "the narrow face's advance, give or take its side bearings";
    // With a Korean glyph after them the same letters stand in the same pixels.
    const QImage mixed = render(QStringLiteral("MMMMMMMM\ucc3d"));
    EXPECT_EQ(mixed.copy(0, 0, ink.right() + 1, 200), latin.copy(0, 0, ink.right() + 1, 200));
    EXPECT_GT(inkInside(mixed, QRect(ink.right() + 1, 0, 400, 200)), 50);
}

namespace {

// The way, in degrees counter-clockwise with y up, in which the ink of a long line of text runs
// from `origin`: the main axis of the inked pixels, pointed towards their middle.
double inkDirection(const QImage& img, QPointF origin)
{
    double n = 0;
    double sx = 0;
    double sy = 0;
    double sxx = 0;
    double syy = 0;
    double sxy = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
            }
    if (n == 0)
        return NAN;
    const double mx = sx / n;
    const double my = sy / n;
    const double axis = 0.5 * std::atan2(2 * (sxy / n - mx * my), (sxx / n - mx * mx) - (syy / n - my * my));
    QPointF way(std::cos(axis), std::sin(axis));
    if (way.x() * (mx - origin.x()) + way.y() * (my - origin.y()) < 0)
        way = -way;
    const double degrees = std::atan2(-way.y(), way.x()) * 180 / M_PI;
    return degrees < 0 ? degrees + 360 : degrees;
}

// The ink of an image rendered from a drawing whose entities the DXF pairs of `write` give.
QImage renderEntities(const std::function<void(Dxf&)>& write, QSize size = QSize(300, 300), bool blocks = false)
{
    Dxf d;
    if (blocks) {
        d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
        d(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("TAGGED"))(70, QStringLiteral("2"))(
            10, 0.0)(20, 0.0);
        d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    }
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    write(d);
    d(0, QStringLiteral("ENDSEC"));
    return renderDoc(readDxf(d.bytes()), unitView(size.height()), size);
}

} // namespace

TEST(CadRenderer, TextsAndAttributesDrawAtTheirAngles)
{
    const QString line = QStringLiteral("HHHHHHHHHHHHHHHHHHHH");
    for (double angle : { 90.0, 311.0, 18.0 }) {
        const QImage img = renderEntities([&](Dxf& d) {
            d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 150.0)(20, 150.0)(40, 8.0)(1, line)(50, angle);
        });
        img.save(test::artefactPath(QStringLiteral("cad/text_at_%1.png").arg(angle)));
        const double drawn = inkDirection(img, QPointF(150, 150));
        EXPECT_NEAR(std::remainder(drawn - angle, 360.0), 0, 2) << "text at " << angle << " drawn at " << drawn;
    }
    const QImage attribute = renderEntities(
        [&](Dxf& d) {
            d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(66, QStringLiteral("1"))(
                2, QStringLiteral("TAGGED"))(10, 0.0)(20, 0.0);
            d(0, QStringLiteral("ATTRIB"))(8, QStringLiteral("0"))(10, 150.0)(20, 150.0)(40, 8.0)(1, line)(
                2, QStringLiteral("TAG"))(50, 90.0);
            d(0, QStringLiteral("SEQEND"));
        },
        QSize(300, 300), true);
    const double drawn = inkDirection(attribute, QPointF(150, 150));
    EXPECT_NEAR(std::remainder(drawn - 90, 360.0), 0, 2) << "attribute drawn at " << drawn;
}

TEST(CadRenderer, MTextWrapsAtItsReferenceWidthWithinTheStatedExtents)
{
    // Eight words 5 units high in a box 50 wide, hung from its top left corner at (20,180).
    auto note = [](double width, double spacing) {
        return [=](Dxf& d) {
            d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 20.0)(20, 180.0)(40, 5.0)(41, width)(
                71, QStringLiteral("1"))(1, QStringLiteral("one two three four five six seven eight"))(44, spacing);
        };
    };
    const QImage wrapped = renderEntities(note(50, 1), QSize(200, 200));
    wrapped.save(test::artefactPath(QStringLiteral("cad/mtext_wrapped.png")));
    const QRect ink = inkBounds(wrapped);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.left(), 19);
    EXPECT_LE(ink.right(), 20 + 50 + 1) << "wider than its reference width";
    EXPECT_GE(ink.top(), 200 - 181);
    const double step = 5.0 * 5 / 3;
    EXPECT_GE(ink.height(), 5 + 2 * step) << "fewer than three lines";
    // Without a width it stays on one line; twice the spacing puts the lines twice as far apart.
    const QRect oneLine = inkBounds(renderEntities(note(0, 1), QSize(200, 200)));
    EXPECT_LT(oneLine.height(), 5 + step);
    EXPECT_GT(oneLine.width(), 60);
    const QRect spaced = inkBounds(renderEntities(note(50, 2), QSize(200, 200)));
    EXPECT_NEAR(spaced.height() - ink.height(), (ink.height() - 5) * 1.0, step / 2)
        << "each step between the lines twice as long";

    // The drawing's extents hold the wrapped note and stay within those the file states.
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("HEADER"))(9, QStringLiteral("$EXTMIN"))(10, 15.0)(20, 120.0)(
        9, QStringLiteral("$EXTMAX"))(10, 75.0)(20, 185.0)(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    note(50, 1)(d);
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const CadBox box = doc.extents(doc.modelLayout());
    ASSERT_TRUE(box.valid);
    EXPECT_GE(box.minX, doc.headerExtents.minX);
    EXPECT_LE(box.maxX, doc.headerExtents.maxX);
    EXPECT_GE(box.minY, doc.headerExtents.minY);
    EXPECT_LE(box.maxY, doc.headerExtents.maxY);
    EXPECT_LE(box.minY, 200 - ink.bottom()) << "the ink's lowest line lies outside the extents";
}

TEST(CadRenderer, MTextParagraphsBreakWhereTheyEnd)
{
    auto note = [](const QString& text) {
        return [=](Dxf& d) {
            d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 20.0)(20, 180.0)(40, 6.0)(71, QStringLiteral("1"))(
                1, text);
        };
    };
    const QRect two = inkBounds(renderEntities(note(QStringLiteral("ABC\\PDEF")), QSize(200, 200)));
    const QRect one = inkBounds(renderEntities(note(QStringLiteral("ABC DEF")), QSize(200, 200)));
    EXPECT_NEAR(two.height(), 6 + 6 * 5.0 / 3, 2);
    EXPECT_LT(two.width(), one.width() * 0.6);
}

TEST(CadRenderer, MTextParagraphsAlignWithinTheTextsWidth)
{
    // "ABC" 10 high in a text 200 wide, hung from (x, 250) by its top left, centre or right.
    auto inkOf = [](const QString& text, int attachment, double x) {
        const QImage img = renderEntities(
            [&](Dxf& d) {
                d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, x)(20, 250.0)(40, 10.0)(41, 200.0)(
                    71, QString::number(attachment))(1, text);
            },
            QSize(300, 300));
        return inkBounds(img);
    };
    const QRect plain = inkOf(QStringLiteral("ABC"), 1, 50);
    ASSERT_TRUE(plain.isValid());
    EXPECT_NEAR(plain.left(), 50, 3);
    struct Case {
        const char* text;
        int attachment;
        double x;
        double centre; // where the line's ink centres
    } cases[] = {
        { "\\pxqc;ABC", 1, 50, 150 },
        { "\\pqc;ABC", 1, 50, 150 },
        { "{\\pxqr;ABC}", 1, 50, 250 - plain.width() / 2.0 },
        { "\\pxql;ABC", 2, 150, 50 + plain.width() / 2.0 },
        { "\\pxqc;ABC", 3, 250, 150 },
        { "\\pi-2,l2,qr;ABC", 1, 50, 250 - plain.width() / 2.0 },
    };
    for (const Case& c : cases) {
        const QRect ink = inkOf(QLatin1String(c.text), c.attachment, c.x);
        ASSERT_TRUE(ink.isValid()) << c.text;
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, c.centre, 3) << c.text;
        EXPECT_NEAR(ink.width(), plain.width(), 2) << c.text;
    }
    // Each paragraph keeps its own: the centred title (rows 50 to 60) over the body that starts at
    // the left (a line spacing of 16.7 lower).
    const QImage two = renderEntities(
        [](Dxf& d) {
            d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 50.0)(20, 250.0)(40, 10.0)(41, 200.0)(
                71, QStringLiteral("1"))(1, QStringLiteral("\\pxqc;ABC\\P\\pxql;ABC"));
        },
        QSize(300, 300));
    const QRect title = inkBounds(two.copy(0, 0, 300, 63));
    const QRect body = inkBounds(two.copy(0, 63, 300, 237));
    EXPECT_NEAR((title.left() + title.right() + 1) / 2.0, 150, 3);
    EXPECT_NEAR(body.left(), 50, 3);
}

TEST(CadRenderer, StackedTextDrawsOneOverTheOther)
{
    auto draw = [](const QString& text) {
        const QImage img = renderEntities(
            [&](Dxf& d) {
                d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 50.0)(20, 150.0)(40, 40.0)(
                    71, QStringLiteral("1"))(1, text);
            },
            QSize(300, 300));
        return img;
    };
    // Runs of rows with ink, from top to bottom: parts over each other, and a bar between them.
    auto rowRuns = [](const QImage& img) {
        int runs = 0;
        bool inked = false;
        for (int y = 0; y < img.height(); ++y) {
            const bool row = inkInside(img, QRect(0, y, img.width(), 1)) > 0;
            runs += row && !inked;
            inked = row;
        }
        return runs;
    };
    const QImage flat = draw(QStringLiteral("1/2"));
    const QImage fraction = draw(QStringLiteral("\\S1/2;"));
    const QImage tolerance = draw(QStringLiteral("\\S1^2;"));
    fraction.save(test::artefactPath(QStringLiteral("cad/stacked_fraction.png")));
    tolerance.save(test::artefactPath(QStringLiteral("cad/stacked_tolerance.png")));
    const QRect flatInk = inkBounds(flat);
    for (const QImage* stacked : { &fraction, &tolerance }) {
        const QRect ink = inkBounds(*stacked);
        ASSERT_TRUE(ink.isValid());
        EXPECT_GT(ink.height(), flatInk.height() * 1.4) << "not one over the other";
        EXPECT_LT(ink.width(), flatInk.width() * 0.7) << "side by side";
    }
    EXPECT_EQ(rowRuns(flat), 1);
    EXPECT_EQ(rowRuns(fraction), 3) << "upper part, bar, lower part";
    EXPECT_EQ(rowRuns(tolerance), 2) << "upper and lower part without a bar";
}
