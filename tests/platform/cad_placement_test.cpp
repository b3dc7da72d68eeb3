// Blocks placed through block references: a few kilobytes of nested blocks that fan out would
// place billions of entities. What a drawing places again is drawn, snapped to and counted up to
// a budget, the drawing information says that the rest was left out, and real drawings stay whole.
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/cad_snap.h"
#include "tests/platform/cad_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

using namespace zorvex;
using namespace zorvex::cad;
using namespace zorvex::test;

namespace {

// Blocks B0 .. B<levels - 1>: B0 holds the leaf's pairs, every further block `fan` inserts of the
// one below it side by side; the model places the top block `fan` times, then holds `after`.
QByteArray fanningBlocks(int levels, int fan, const Dxf& leaf, double leafWidth, const Dxf& after = {})
{
    QByteArray out;
    auto insert = [&](int level, double x, double y) {
        Dxf d;
        d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(2, QStringLiteral("B%1").arg(level))(10, x)(20, y);
        out += d.pairs();
    };
    auto add = [&](const Dxf& d) { out += d.pairs(); };
    add(Dxf()(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS")));
    double width = leafWidth;
    for (int level = 0; level < levels; ++level) {
        add(Dxf()(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("B%1").arg(level))(
            70, QStringLiteral("0"))(10, 0.0)(20, 0.0));
        if (level == 0) {
            add(leaf);
        } else {
            for (int i = 0; i < fan; ++i)
                insert(level - 1, i * width, 0);
            width *= fan;
        }
        add(Dxf()(0, QStringLiteral("ENDBLK")));
    }
    add(Dxf()(0, QStringLiteral("ENDSEC"))(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES")));
    for (int i = 0; i < fan; ++i)
        insert(levels - 1, 0, i * 10.0);
    add(after);
    add(Dxf()(0, QStringLiteral("ENDSEC")));
    return out + "0\nEOF\n";
}

CadDocument openWritten(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("placed.dxf"));
    writeFile(path, bytes);
    return loadCadFile(path);
}

struct Walked {
    long long own = 0; // entities of the layout's own block
    long long placed = 0; // entities met inside placed blocks
    bool leftOut = false;
};

Walked walkLayout(const CadDocument& doc, int layout)
{
    Walked w;
    w.leftOut = doc.forEachEntity(doc.layouts[size_t(layout)].block, [&](const CadDocument::Visit& v) {
        ++(v.depth == 0 ? w.own : w.placed);
        return CadDocument::VisitResult::Continue;
    });
    return w;
}

bool saysPlacementsWereLeftOut(const CadDocument& doc)
{
    return std::any_of(doc.loadNotes.begin(), doc.loadNotes.end(), [](const QString& note) {
        return note.startsWith(QStringLiteral("Not drawn: part of what block references place in Model "));
    });
}

} // namespace

TEST(CadPlacements, BlocksThatFanOutPlaceNoMoreThanTheBudgetAndTheRestOfTheDrawingStays)
{
    // Ten lines fanned out ten times over seven levels: a hundred million lines from 4 kB. A line
    // of the model's own follows the references.
    constexpr int levels = 7;
    constexpr int fan = 10;
    Dxf leaf;
    for (int i = 0; i < 10; ++i)
        leaf.line(i, 0, i, 1);
    Dxf own;
    own.line(-50, -50, -20, -20);
    QTemporaryDir dir;
    const QByteArray bytes = fanningBlocks(levels, fan, leaf, 10, own);
    ASSERT_LT(bytes.size(), 8 * 1024);
    const CadDocument doc = openWritten(dir, bytes);
    const int model = doc.modelLayout();
    ASSERT_GE(model, 0);

    EXPECT_TRUE(saysPlacementsWereLeftOut(doc)) << doc.loadNotes.join(QLatin1Char('\n')).toStdString();
    // Each block's first placement is whole; every further one counts, up to the budget.
    const Walked w = walkLayout(doc, model);
    EXPECT_TRUE(w.leftOut);
    EXPECT_EQ(w.own, fan + 1);
    EXPECT_EQ(w.placed, CadDocument::MaxPlacedEntities + (levels - 1) * fan + 10);

    // The model's own line is drawn, snapped to and counted in the extents.
    const CadBox box = doc.extents(model);
    ASSERT_TRUE(box.valid);
    EXPECT_EQ(box.minX, -50);
    EXPECT_EQ(box.minY, -50);
    CadSnapIndex index;
    index.build(doc, model);
    EXPECT_LE(index.sources().size(), size_t(w.own + w.placed));
    SnapQuery q;
    q.x = -20.1;
    q.y = -20.1;
    q.aperture = 1;
    const SnapResult end = index.snap(q);
    ASSERT_TRUE(end.found);
    EXPECT_EQ(end.kind, SnapKind::End);
    EXPECT_EQ(end.x, -20);
    CadBox corner;
    corner.add(-60, -60);
    corner.add(-10, -10);
    const QImage image = renderDoc(doc, CadRenderer::fitTransform(corner, QRectF(0, 0, 100, 100)), QSize(100, 100));
    EXPECT_GT(inkInside(image, QRect(20, 20, 60, 60)), 30);
}

TEST(CadPlacements, ThePointsOfPlacedEntitiesCountToo)
{
    // One heavy entity placed a million times: each placement counts its points, a text its
    // characters, until the points would pass the budget.
    Dxf polyline;
    polyline(0, QStringLiteral("LWPOLYLINE"))(8, QStringLiteral("0"))(90, QStringLiteral("1000"))(
        70, QStringLiteral("0"));
    for (int i = 0; i < 1000; ++i)
        polyline(10, double(i % 50))(20, double(i / 50));
    Dxf text;
    text(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0)(
        1, QString(5000, QLatin1Char('W')));
    Dxf hatch;
    hatch(0, QStringLiteral("HATCH"))(8, QStringLiteral("0"))(2, QStringLiteral("SOLID"))(70, QStringLiteral("1"))(
        71, QStringLiteral("0"))(91, QStringLiteral("1"))(92, QStringLiteral("2"))(72, QStringLiteral("0"))(
        73, QStringLiteral("1"))(93, QStringLiteral("700"));
    for (int i = 0; i < 700; ++i)
        hatch(10, double(i % 2 == 0 ? i : 700 - i) / 10)(20, double(i % 2));
    hatch(97, QStringLiteral("0"))(75, QStringLiteral("0"))(76, QStringLiteral("1"))(98, QStringLiteral("0"));
    const struct {
        const char* name;
        const Dxf& leaf;
        CadEntityKind kind;
    } cases[] = {
        { "a polyline of 1,000 vertices", polyline, CadEntityKind::Polyline },
        { "a text of 5,000 characters", text, CadEntityKind::Text },
        { "a hatch bounded by 700 vertices", hatch, CadEntityKind::Hatch },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const CadDocument doc = openWritten(dir, fanningBlocks(6, 10, c.leaf, 60));
        const int model = doc.modelLayout();
        const int leafBlock = doc.blockIndex(QStringLiteral("B0"));
        ASSERT_TRUE(model >= 0 && leafBlock >= 0);
        ASSERT_EQ(doc.blocks[size_t(leafBlock)].entities.size(), 1u);
        const CadEntity& e = doc.blocks[size_t(leafBlock)].entities[0];
        ASSERT_EQ(e.kind, c.kind);
        const long long points = CadDocument::placedPoints(e);
        ASSERT_GE(points, 700);

        EXPECT_TRUE(saysPlacementsWereLeftOut(doc));
        long long leaves = 0;
        EXPECT_TRUE(doc.forEachEntity(doc.layouts[size_t(model)].block, [&](const CadDocument::Visit& v) {
            leaves += v.entity.kind == c.kind;
            return CadDocument::VisitResult::Continue;
        }));
        // The first placement is free. Every further one counts the leaf's points, and a point for
        // the insert that placed it and some for those above.
        EXPECT_LE(leaves - 1, CadDocument::MaxPlacedPoints / points);
        EXPECT_GE(leaves - 1, (CadDocument::MaxPlacedPoints - points) / (points + 2));
    }
}

TEST(CadPlacements, BlocksNestedDeeperThanTheLimitAreLeftOutAndSaidSo)
{
    for (const int levels : { CadDocument::MaxInsertDepth, CadDocument::MaxInsertDepth + 4 }) {
        SCOPED_TRACE(levels);
        // C0 .. C<levels - 1>, each holding a line and an insert of the next; the model inserts C0.
        Dxf d;
        d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
        for (int level = 0; level < levels; ++level) {
            d(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("C%1").arg(level))(
                70, QStringLiteral("0"))(10, 0.0)(20, 0.0);
            d.line(0, level, 5, level);
            if (level + 1 < levels)
                d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(2, QStringLiteral("C%1").arg(level + 1))(
                    10, 0.0)(20, 0.0);
            d(0, QStringLiteral("ENDBLK"));
        }
        d(0, QStringLiteral("ENDSEC"))(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
        d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(2, QStringLiteral("C0"))(10, 0.0)(20, 0.0);
        d(0, QStringLiteral("ENDSEC"));
        QTemporaryDir dir;
        const CadDocument doc = openWritten(dir, d.bytes());
        const bool tooDeep = levels > CadDocument::MaxInsertDepth;
        int lines = 0;
        EXPECT_EQ(doc.forEachEntity(doc.currentBlock(),
                      [&](const CadDocument::Visit& v) {
                          lines += v.entity.kind == CadEntityKind::Line;
                          return CadDocument::VisitResult::Continue;
                      }),
            tooDeep);
        EXPECT_EQ(lines, CadDocument::MaxInsertDepth);
        EXPECT_EQ(saysPlacementsWereLeftOut(doc), tooDeep) << doc.loadNotes.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(CadPlacements, EveryCorpusDrawingPlacesAllItsBlocks)
{
    // Entities met on the walks of the drawings that place the most, as before the budget.
    const struct {
        const char* file;
        long long own;
        long long placed;
    } known[] = {
        { "ceco_architecture-tm53_ac2000.dxf", 711, 6828 },
        { "us_house-floorplan_ac2004.dxf", 967, 898 },
        { "libredwg_example_r12.dxf", 64, 1596 },
    };
    const QDir folder(corpusPath(QStringLiteral("dxf")));
    const QStringList files = folder.entryList({ QStringLiteral("*.dxf") }, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const CadDocument doc = loadCadFile(folder.filePath(file));
        EXPECT_FALSE(saysPlacementsWereLeftOut(doc));
        for (int layout = 0; layout < int(doc.layouts.size()); ++layout) {
            const Walked w = walkLayout(doc, layout);
            EXPECT_FALSE(w.leftOut) << layout;
            if (layout != doc.modelLayout())
                continue;
            for (const auto& k : known)
                if (file == QLatin1String(k.file)) {
                    EXPECT_EQ(w.own, k.own);
                    EXPECT_EQ(w.placed, k.placed);
                }
        }
    }
}
