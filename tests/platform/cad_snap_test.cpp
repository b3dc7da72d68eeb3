/*
 * These tests check which point a cursor locks to in a drawing and which points a takeoff collects
 * along an entity. Small helpers build entities and a two-block document. An index is built from
 * one layout of it and queried with a position, an aperture and a mask. Most queries run twice,
 * through the tree and through a plain scan of the same index, and the two answers must agree. The
 * index reflects the document as it was at build time, so a test that changes layers or layouts
 * builds again before the next query.
 */
#include "platform/cad/cad_entity_points.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_snap.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>

#include <cmath>
#include <limits>
#include <random>

using namespace zorvex;
using namespace zorvex::cad;

namespace {

// The layer is an index into the document's layers. document() creates "0" first and "Hidden"
// second, so 1 puts the line on "Hidden".
CadEntity line(double x1, double y1, double x2, double y2, int layer = 0)
{
    CadEntity e;
    e.kind = CadEntityKind::Line;
    e.layer = layer;
    e.points = { { x1, y1, 0 }, { x2, y2, 0 } };
    return e;
}

CadEntity circle(double cx, double cy, double r)
{
    CadEntity e;
    e.kind = CadEntityKind::Circle;
    e.points = { { cx, cy, 0 } };
    e.radius = r;
    return e;
}

// Angles are in radians and run counterclockwise: from 0 to pi the arc is the upper half, with its
// middle at the top.
CadEntity arc(double cx, double cy, double r, double a0, double a1)
{
    CadEntity e = circle(cx, cy, r);
    e.kind = CadEntityKind::Arc;
    e.startAngle = a0;
    e.endAngle = a1;
    return e;
}

// The third number of each vertex is the bulge of the segment that leaves it, 0 for a straight one
// and 1 for a half circle. A positive bulge turns counterclockwise, so going from (0, 40) to (10,
// 40) with bulge 1 dips to (5, 35). The last vertex's bulge counts only when the polyline is
// closed.
CadEntity polyline(std::vector<CadVertex> v, bool closed)
{
    CadEntity e;
    e.kind = CadEntityKind::Polyline;
    e.points = std::move(v);
    e.closed = closed;
    return e;
}

// Model space of the given entities, on layers "0" and "Hidden", plus a block "B" of one line
// (0, 0)-(1, 0) based at (0, 0).
CadDocument document(std::vector<CadEntity> model)
{
    CadDocument doc;
    doc.ensureLayer(QStringLiteral("0"));
    doc.ensureLayer(QStringLiteral("Hidden"));
    CadBlock space;
    space.name = QStringLiteral("*Model_Space");
    space.entities = std::move(model);
    // The order of the blocks matters: model space must be block 0 and "B" block 1, because the
    // layout below and the inserts in the tests refer to them by index.
    doc.blocks.push_back(space);
    CadBlock b;
    b.name = QStringLiteral("B");
    b.entities.push_back(line(0, 0, 1, 0));
    doc.blocks.push_back(b);
    doc.layouts.push_back(CadLayout { QStringLiteral("Model"), 0, 0 });
    return doc;
}

// No reference point or direction is set here; tests of perpendicular and parallel snaps add them
// to the returned query.
SnapQuery at(double x, double y, double aperture = 1, SnapMask mask = SnapAll)
{
    SnapQuery q;
    q.x = x;
    q.y = y;
    q.aperture = aperture;
    q.mask = mask;
    return q;
}

// Coordinates are compared exactly, not within a tolerance: tree and scan should pick the same
// candidate and compute it the same way. The tree's answer is returned, so callers check its
// values only once.
SnapResult snapBoth(const CadSnapIndex& index, const SnapQuery& q)
{
    SnapResult a = index.snap(q);
    SnapResult b = index.snapByScan(q);
    EXPECT_EQ(a.found, b.found);
    if (a.found && b.found) {
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
    return a;
}

} // namespace

TEST(CadSnap, PointsTheCursorLocksTo)
{
    CadEntity insert;
    insert.kind = CadEntityKind::Insert;
    insert.block = 1;
    insert.points = { { 100, 100, 0 } };
    // A quarter turn and a scale of ten take the block's point (1, 0) to (10, 0), then (0, 10),
    // and the insertion point moves it to (100, 110).
    insert.rotation = M_PI / 2;
    insert.scaleX = insert.scaleY = 10;
    CadEntity point;
    point.kind = CadEntityKind::Point;
    point.points = { { 60, 60, 0 } };
    CadEntity text;
    text.kind = CadEntityKind::Text;
    text.points = { { 70, 70, 0 } };
    text.text = QStringLiteral("A");
    // The second and third lines follow y = x - 25 and y = 27 - x, which meet at (26, 1). Their
    // middles, (25, 0) and (27, 0), lie outside the aperture of the crossing query.
    CadDocument doc = document({ line(0, 0, 10, 0), line(20, -5, 30, 5), line(22, 5, 32, -5), circle(50, 0, 5),
        arc(80, 0, 5, 0, M_PI), point, text, insert, polyline({ { 0, 40, 1 }, { 10, 40, 0 }, { 10, 50, 0 } }, false) });
    CadSnapIndex index;
    index.build(doc, 0);

    // Nearest gives way to the other kinds even when it is closer. At (9.6, 0.3) the foot on the
    // line is 0.3 away and the end 0.5, yet the end is expected; the last row masks ends out and
    // gets the foot instead.
    struct Case {
        const char* what;
        SnapQuery query;
        SnapKind kind;
        double x, y;
    } cases[] = {
        { "end of a line", at(9.6, 0.3), SnapKind::End, 10, 0 },
        { "middle of a line", at(5.2, -0.4), SnapKind::Middle, 5, 0 },
        { "crossing lines", at(26.2, 1.1), SnapKind::Intersection, 26, 1 },
        { "centre of a circle", at(50.4, 0.3), SnapKind::Center, 50, 0 },
        { "nearest on a circle", at(55.5, 0.2, 1, SnapAll & ~snapBit(SnapKind::Center)), SnapKind::Nearest,
            5 * std::cos(std::atan2(0.2, 5.5)) + 50, 5 * std::sin(std::atan2(0.2, 5.5)) },
        { "middle of an arc", at(80.2, 5.3), SnapKind::Middle, 80, 5 },
        { "end of an arc", at(74.8, 0.3), SnapKind::End, 75, 0 },
        { "node", at(60.5, 59.6), SnapKind::Node, 60, 60 },
        { "text insertion", at(70.1, 70.1), SnapKind::Insertion, 70, 70 },
        { "insert's base point", at(100.3, 100.2), SnapKind::Insertion, 100, 100 },
        // The block's line (0, 0)-(1, 0) turned a quarter and scaled ten times ends at (100, 110).
        { "end inside a turned insert", at(100.2, 109.5), SnapKind::End, 100, 110 },
        { "nearest on a line", at(3, 0.5), SnapKind::Nearest, 3, 0 },
        { "nothing near", at(3, 5), SnapKind::Nearest, NAN, NAN },
        { "bulge arc middle below the chord", at(5.2, 35.3), SnapKind::Middle, 5, 35 },
        { "end of the mask is ignored", at(9.6, 0.3, 1, SnapAll & ~snapBit(SnapKind::End)), SnapKind::Nearest, 9.6, 0 },
    };
    for (const Case& c : cases) {
        SnapResult r = snapBoth(index, c.query);
        // NaN marks a row that expects no snap, so its kind is not looked at. It needs isnan
        // because NaN compares unequal even to itself.
        if (std::isnan(c.x)) {
            EXPECT_FALSE(r.found) << c.what;
            continue;
        }
        ASSERT_TRUE(r.found) << c.what;
        EXPECT_EQ(r.kind, c.kind) << c.what << ": " << snapKindName(r.kind);
        EXPECT_NEAR(r.x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(r.y, c.y, 1e-9) << c.what;
    }

    // The entity snapped and where it came from.
    SnapResult r = index.snap(at(100.2, 109.5));
    const SnapSource* s = index.sourceOf(r);
    ASSERT_NE(s, nullptr);
    // The address is compared, not the contents: the source points into the document's own entity
    // list, so it is valid only while the document lives and that list is not reallocated.
    EXPECT_EQ(s->entity, &doc.blocks[1].entities[0]);
    QPointF mapped = s->toDrawing.map(QPointF(1, 0));
    EXPECT_NEAR(mapped.x(), 100, 1e-9);
    EXPECT_NEAR(mapped.y(), 110, 1e-9);
}

TEST(CadSnap, PerpendicularAndParallelFromTheLastPoint)
{
    CadDocument doc = document({ line(0, 0, 10, 0), circle(30, 0, 5) });
    CadSnapIndex index;
    index.build(doc, 0);

    // The foot of the perpendicular from (4, 8) is (4, 0), about 0.45 from the cursor. The middle
    // (5, 0) is also in reach at about 0.89 and loses by distance, while the nearest point (4.2,
    // 0) is closer still but ranks lower.
    SnapQuery q = at(4.2, 0.4);
    q.hasReference = true;
    q.refX = 4;
    q.refY = 8;
    SnapResult r = snapBoth(index, q);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.kind, SnapKind::Normal);
    EXPECT_NEAR(r.x, 4, 1e-12);
    EXPECT_NEAR(r.y, 0, 1e-12);
    // The line it lies on is what a parallel snap may acquire.
    EXPECT_NEAR(std::fabs(r.dirX), 1, 1e-12);

    // Perpendicular to a circle: on the line from its centre through the reference point.
    q = at(30.2, 5.3);
    // The line through the centre (30, 0) and (30, 20) meets the circle at (30, 5) and (30, -5);
    // only the first is within the aperture.
    q.hasReference = true;
    q.refX = 30;
    q.refY = 20;
    r = snapBoth(index, q);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.kind, SnapKind::Normal);
    EXPECT_NEAR(r.x, 30, 1e-12);
    EXPECT_NEAR(r.y, 5, 1e-12);

    // Away from all line work, along the acquired direction through the reference point.
    q = at(50.3, 20.4);
    q.hasReference = true;
    q.refX = 0;
    q.refY = 20;
    // The direction has length 2 on purpose of scale: the cursor's projection on the line y = 20
    // must still be (50.3, 20), whatever the vector's length.
    q.hasDirection = true;
    q.dirX = 2;
    q.dirY = 0;
    r = snapBoth(index, q);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.kind, SnapKind::Parallel);
    EXPECT_NEAR(r.x, 50.3, 1e-12);
    EXPECT_NEAR(r.y, 20, 1e-12);
    // A parallel snap lies on no entity, so it carries -1 as its source and sourceOf answers null
    // for it.
    EXPECT_EQ(r.source, -1);
    EXPECT_EQ(index.sourceOf(r), nullptr);
}

TEST(CadSnap, NearestPointSnapWinsAndTouchingEndsAreNoCrossing)
{
    // A closed square: its corners are ends of two segments, never reported as crossings.
    CadDocument doc = document({ polyline({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } }, true) });
    CadSnapIndex index;
    index.build(doc, 0);
    SnapResult r = snapBoth(index, at(10.1, 9.8));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.kind, SnapKind::End);
    // An end nearer than a middle wins although both are in reach.
    r = snapBoth(index, at(2, 0.1, 5));
    // From (2, 0.1) the end (0, 0) is about 2.0 away and the middle (5, 0) about 3.0. From (4,
    // 0.1) below, the middle is about 1.0 away and the end 4.0, so the answer flips.
    EXPECT_EQ(r.kind, SnapKind::End);
    EXPECT_EQ(r.x, 0);
    r = snapBoth(index, at(4, 0.1, 5));
    EXPECT_EQ(r.kind, SnapKind::Middle);
}

TEST(CadSnap, HiddenAndFrozenLayersAndRebuilding)
{
    CadEntity insert;
    insert.kind = CadEntityKind::Insert;
    // Placed at (50, 0) on layer 1, the insert adds the block's line as (50, 0)-(51, 0). That line
    // is on layer "0", so it follows the insert's layer.
    insert.block = 1;
    insert.layer = 1;
    insert.points = { { 50, 0, 0 } };
    CadDocument doc = document({ line(0, 0, 10, 0, 1), insert });
    CadSnapIndex index;
    index.build(doc, 0);
    EXPECT_TRUE(snapBoth(index, at(10, 0)).found);
    EXPECT_TRUE(index.isCurrent(doc, 0));
    EXPECT_FALSE(index.isCurrent(doc, 1));

    // Off: the layer's own entities go, the insert's layer-0 contents take its layer and go too.
    doc.layers[1].on = false;
    // Switching a layer makes the index stale without changing it; it has to be built again before
    // queries see the change.
    EXPECT_FALSE(index.isCurrent(doc, 0));
    index.build(doc, 0);
    EXPECT_FALSE(snapBoth(index, at(10, 0)).found);
    EXPECT_FALSE(snapBoth(index, at(51, 0)).found);

    // Frozen on an insert's layer hides all it holds, whatever their own layer.
    doc.layers[1].on = true;
    // On a visible layer of its own the block's line no longer follows the insert's layer, so only
    // the freeze can hide it. The thaw at the end shows that it was the freeze.
    doc.blocks[1].entities[0].layer = doc.ensureLayer(QStringLiteral("Shown"));
    doc.layers[1].frozen = true;
    index.build(doc, 0);
    EXPECT_FALSE(snapBoth(index, at(51, 0)).found);
    doc.layers[1].frozen = false;
    index.build(doc, 0);
    EXPECT_TRUE(snapBoth(index, at(51, 0)).found);
}

TEST(CadSnap, HostileGeometryNeitherCrashesNorSnapsToNonsense)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CadEntity bad = circle(nan, 0, 5);
    // Coordinates of 1e150 square to about 1e300, which a double still holds. Those of 1e300 in
    // the next line square to infinity.
    CadEntity huge = line(-1e150, -1e150, 1e150, 1e150);
    CadEntity overflowing = line(-1e300, -1e300, 1e300, 1e300);
    CadEntity infinite = line(0, 0, inf, 0);
    CadEntity zeroRadius = arc(0, 0, 0, 0, 1);
    CadEntity onePoint = polyline({ { 3, 3, 0 } }, true);
    CadEntity empty = polyline({}, false);
    CadEntity self;
    self.kind = CadEntityKind::Insert; // an insert of its own layout's block
    // The insert places the block that contains it, so build must bound the nesting by itself or
    // it would not return.
    self.block = 0;
    CadDocument doc = document({ bad, huge, overflowing, infinite, zeroRadius, onePoint, empty, self });
    CadSnapIndex index;
    index.build(doc, 0);
    // Whatever the input, a piece with a NaN or infinite end must not enter the index.
    for (const SnapPiece& p : index.pieces()) {
        EXPECT_TRUE(std::isfinite(p.ax) && std::isfinite(p.ay) && std::isfinite(p.bx) && std::isfinite(p.by));
    }
    // The huge diagonal passes here too, with its foot at (3.05, 3.05). Getting exactly 3 shows
    // that the single vertex at (3, 3) won.
    SnapResult r = snapBoth(index, at(3.1, 3, 0.5));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.x, 3);
    // Far out on the huge diagonal; the copies of the runaway insert lie on each other and do not
    // cross.
    r = snapBoth(index, at(1e149, 1e149 + 1e147, 1e148));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.kind, SnapKind::Nearest);
    // The foot on y = x is the mean of the two coordinates, 1.005e149. Dividing by 1e149 turns the
    // tolerance into a relative one.
    EXPECT_NEAR(r.x / 1e149, 1.005, 1e-9);
    // Here squared distances overflow, so finding nothing is as acceptable as a finite point; only
    // a non-finite answer fails.
    r = snapBoth(index, at(1e299, 1e299, 1e297));
    EXPECT_TRUE(!r.found || (std::isfinite(r.x) && std::isfinite(r.y)));
    EXPECT_FALSE(index.snap(at(nan, 0)).found);
    EXPECT_FALSE(index.snap(at(0, 0, inf)).found);

    // Layouts without a block, or none at all.
    doc.layouts.push_back(CadLayout { QStringLiteral("Layout1"), 7, 1 });
    // Layout 1 names block 7 of a document with two, and layout 5 below does not exist. The former
    // pieces included a diagonal through (0, 0), so finding nothing there also shows that build
    // drops what it held before.
    index.build(doc, 1);
    EXPECT_FALSE(index.snap(at(0, 0)).found);
    index.build(doc, 5);
    EXPECT_FALSE(index.snapByScan(at(0, 0)).found);
}

// Every corpus drawing: the tree answers exactly what the plain scan answers.
TEST(CadSnapCorpus, TreeAnswersWhatTheScanAnswers)
{
    const QDir dir(test::corpusPath(QStringLiteral("dxf")));
    const QStringList files = dir.entryList({ QStringLiteral("*.dxf") }, QDir::Files, QDir::Name);
    // Without this, a missing or empty corpus folder would let the test pass with nothing checked.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        CadDocument doc = loadCadFile(dir.filePath(file));
        for (int layout = 0; layout < int(doc.layouts.size()); ++layout) {
            CadSnapIndex index;
            index.build(doc, layout);
            CadBox box = doc.extents(layout);
            // The piece count must not be 0 below: size() - 1 would wrap around to the largest
            // size_t and pick would index past the end.
            if (!box.valid || index.pieces().empty())
                continue;
            const double size = std::max(box.width(), box.height());
            // A fixed seed for each layout repeats the same queries on each run, so the query
            // number in a failure message is enough to find it again.
            std::mt19937_64 rng(12345 + layout);
            std::uniform_real_distribution<double> ux(box.minX, box.maxX);
            std::uniform_real_distribution<double> uy(box.minY, box.maxY);
            std::uniform_real_distribution<double> unit(0, 1);
            std::uniform_int_distribution<size_t> pick(0, index.pieces().size() - 1);
            int hits = 0;
            const int queries = layout == doc.currentLayout ? 1000 : 100;
            for (int i = 0; i < queries; ++i) {
                SnapQuery q;
                if (i % 2 == 0) {
                    // Beside a piece, where snaps are found.
                    const SnapPiece& p = index.pieces()[pick(rng)];
                    q.x = p.ax + (unit(rng) - 0.5) * size * 0.01;
                    q.y = p.ay + (unit(rng) - 0.5) * size * 0.01;
                } else {
                    q.x = ux(rng);
                    q.y = uy(rng);
                }
                // Between 0.1 and 3.1 percent of the drawing's larger side, so the queries suit
                // drawings of any unit.
                q.aperture = size * (0.001 + 0.03 * unit(rng));
                // Every third query has a reference point and every sixth a direction as well, so
                // perpendicular and parallel candidates compete with the ordinary ones.
                if (i % 3 == 0) {
                    q.hasReference = true;
                    q.refX = ux(rng);
                    q.refY = uy(rng);
                    q.hasDirection = i % 6 == 0;
                    q.dirX = unit(rng) - 0.5;
                    q.dirY = unit(rng) - 0.5;
                }
                const SnapResult a = index.snap(q);
                const SnapResult b = index.snapByScan(q);
                ASSERT_EQ(a.found, b.found) << file.toStdString() << " query " << i;
                if (!a.found)
                    continue;
                ++hits;
                ASSERT_EQ(a.kind, b.kind) << file.toStdString() << " query " << i;
                // The tolerance grows with the drawing, as rounding does with the size of the
                // coordinates.
                ASSERT_NEAR(a.x, b.x, 1e-9 * size) << file.toStdString() << " query " << i;
                ASSERT_NEAR(a.y, b.y, 1e-9 * size) << file.toStdString() << " query " << i;
                ASSERT_LE(a.distance, q.aperture);
            }
            if (layout == doc.currentLayout) {
                // Two searches that find nothing also agree, so enough queries must hit: more than
                // 250 of the 1000. Half of them start beside a piece.
                EXPECT_GT(hits, queries / 4) << file.toStdString();
            }
        }
    }
}

// ----- points a takeoff follows --------------------------------------------------------------

TEST(CadTracePoints, PolylinesClosedAndWithBulges)
{
    // In the expected points the fourth number is the type: 0 for a plain vertex, 5 for an arc's
    // middle and 6 for its end. A bulge of 1 from (0, 0) to (2, 0) gives a half circle of radius 1
    // with its middle at (1, -1). The closing arc runs the other way, from (2, 0) to (0, 0), so
    // its middle is at (1, 1).
    struct Case {
        const char* what;
        CadEntity entity;
        std::vector<CadTracePoint> expected;
    } cases[] = {
        { "closed square repeats its first vertex",
            polyline({ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } }, true),
            { { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 1, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 } } },
        { "bulge gives the arc's middle and end", polyline({ { 0, 0, 1 }, { 2, 0, 0 } }, false),
            { { 0, 0, 0, 0 }, { 1, -1, 0, 5 }, { 2, 0, 0, 6 } } },
        { "the arc's end is not repeated as the next vertex",
            polyline({ { 0, 0, 1 }, { 2, 0, 0 }, { 2, 5, 0 } }, false),
            { { 0, 0, 0, 0 }, { 1, -1, 0, 5 }, { 2, 0, 0, 6 }, { 2, 5, 0, 0 } } },
        { "a bulge towards the same place gives the vertex once, no corner dropped",
            polyline({ { 0, 0, 0 }, { 3, 0, 0.5 }, { 3, 0, 0 }, { 3, 4, 0 } }, false),
            { { 0, 0, 0, 0 }, { 3, 0, 0, 0 }, { 3, 4, 0, 0 } } },
        { "closing arc ends on the first vertex once", polyline({ { 0, 0, 0 }, { 2, 0, 1 } }, true),
            { { 0, 0, 0, 0 }, { 2, 0, 0, 0 }, { 1, 1, 0, 5 }, { 0, 0, 0, 6 } } },
        { "the last vertex of an open polyline keeps no bulge", polyline({ { 0, 0, 0 }, { 2, 0, 1 } }, false),
            { { 0, 0, 0, 0 }, { 2, 0, 0, 0 } } },
    };
    for (const Case& c : cases) {
        std::vector<CadTracePoint> got = entityTracePoints(c.entity, QTransform());
        // The sizes must match before the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-12) << c.what << " #" << i;
            EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-12) << c.what << " #" << i;
            EXPECT_EQ(got[i].type, c.expected[i].type) << c.what << " #" << i;
        }
    }
}

TEST(CadTracePoints, KindsCountsElevationAndTransform)
{
    CadEntity l = line(1, 2, 3, 4);
    l.elevation = 12.5;
    // The transform moves x and y only: x = 1 becomes 11, while z is the entity's elevation, 12.5.
    QTransform shift = QTransform::fromTranslate(10, 0);
    std::vector<CadTracePoint> pts = entityTracePoints(l, shift);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].x, 11);
    EXPECT_EQ(pts[1].y, 4);
    EXPECT_EQ(pts[1].z, 12.5);
    EXPECT_EQ(entityPointCount(l), 2);

    // A circle's computed points lie on it and close on the first.
    CadEntity c = circle(5, 5, 2);
    pts = entityTracePoints(c, QTransform());
    ASSERT_GT(pts.size(), 8u);
    // entityPointCount has to agree with the length of the traced list, also for curves whose
    // points are computed.
    EXPECT_EQ(int(pts.size()), entityPointCount(c));
    for (const CadTracePoint& p : pts)
        EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 2, 1e-12);
    // Compared exactly: the path must close on the very same coordinates, without a gap the size
    // of a rounding error.
    EXPECT_EQ(pts.front().x, pts.back().x);
    EXPECT_EQ(pts.front().y, pts.back().y);

    // A quarter arc from its start to its end angle.
    CadEntity a = arc(0, 0, 1, 0, M_PI / 2);
    pts = entityTracePoints(a, QTransform());
    EXPECT_NEAR(pts.front().x, 1, 1e-12);
    EXPECT_NEAR(pts.back().y, 1, 1e-12);

    // Kinds a takeoff does not follow.
    CadEntity e;
    e.kind = CadEntityKind::Ellipse;
    e.points = { { 0, 0, 0 } };
    e.majorX = 2;
    // A kind that is not followed gives an empty list, and its count is 0 to match.
    EXPECT_TRUE(entityTracePoints(e, QTransform()).empty());
    EXPECT_EQ(entityPointCount(e), 0);
    CadEntity solid;
    solid.kind = CadEntityKind::Solid;
    solid.points = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
    // Four corners give four points: unlike a closed polyline, a solid does not repeat its first
    // one.
    EXPECT_EQ(entityTracePoints(solid, QTransform()).size(), 4u);
    EXPECT_EQ(entityPointCount(solid), 4);
}
