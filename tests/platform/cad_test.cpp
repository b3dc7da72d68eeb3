// The CAD layer on the corpus drawings, refusals and damaged files, geometry, colours, HPGL and
// external references.
#include "platform/cad/cad_colors.h"
#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/hpgl_reader.h"
#include "tests/platform/cad_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace zorvex;
using namespace zorvex::cad;
using namespace zorvex::test;

// ----- corpus ----------------------------------------------------------------------------------

struct CorpusCase {
    // Name below the corpus's dxf folder. It also becomes the suffix of the test name, so two rows
    // must still differ once their punctuation is replaced.
    const char* file;
    int layers;
    int blocks; // with one anonymous block for each multiline, wipeout and the like

    int layouts;
    // Only the kinds listed here are compared. A kind left out of a row is not taken to be absent;
    // EveryKindIsCountedAsTheFileHoldsIt covers the full set.
    std::map<CadEntityKind, int> modelCounts;
    double minX, minY, maxX, maxY; // model extents; NaN when only the header's are checked
};

class CorpusDxf : public ::testing::TestWithParam<CorpusCase> { };

// Runs once for each row of the table at the end of this section and compares what was loaded with
// fixed numbers, so a changed corpus file needs its row changed too.
TEST_P(CorpusDxf, LoadsLayersCountsAndExtents)
{
    const CorpusCase& c = GetParam();
    CadDocument doc = loadCadFile(test::corpusPath(QStringLiteral("dxf/") + QLatin1String(c.file)));
    EXPECT_EQ(int(doc.layers.size()), c.layers);
    EXPECT_EQ(int(doc.blocks.size()), c.blocks);
    EXPECT_EQ(int(doc.layouts.size()), c.layouts);
    const int model = doc.modelLayout();
    // Stops here when there is no model layout, because the index is used for the counts and
    // extents below.
    ASSERT_GE(model, 0);
    for (const auto& [kind, count] : c.modelCounts)
        EXPECT_EQ(countOf(doc, model, kind), count) << entityKindName(kind);
    CadBox box = doc.extents(model);
    ASSERT_TRUE(box.valid);
    // The NaN in minX alone switches off the four comparisons, so rows without extents can leave
    // the other three values at 0.
    if (!std::isnan(c.minX)) {
        // The tolerance is a millionth of the longer side, but at least 1e-6. The sheet of 841 by
        // 594 gets 8.41e-4, the drawing 3.625 wide gets 3.625e-6.
        const double tol = 1e-6 * std::max(1.0, std::max(box.width(), box.height()));
        EXPECT_NEAR(box.minX, c.minX, tol);
        EXPECT_NEAR(box.minY, c.minY, tol);
        EXPECT_NEAR(box.maxX, c.maxX, tol);
        EXPECT_NEAR(box.maxY, c.maxY, tol);
    }
}

TEST_P(CorpusDxf, RendersInsideItsExtents)
{
    const CorpusCase& c = GetParam();
    CadDocument doc = loadCadFile(test::corpusPath(QStringLiteral("dxf/") + QLatin1String(c.file)));
    for (int layout = 0; layout < int(doc.layouts.size()); ++layout) {
        CadBox box = doc.extents(layout);
        // A layout without anything measurable has no box to fit into the picture, so it is passed
        // over, not failed.
        if (!box.valid)
            continue;
        // renderDoc takes no layout argument; the document itself carries the choice, so it must
        // be set before each rendering.
        doc.currentLayout = layout;
        // The target sits in the middle of the 800 by 600 picture and leaves 40 pixels free on
        // every side. Ink that strays past the extents therefore still lands in the picture and
        // can be counted.
        const QRect target(40, 40, 720, 520);
        QImage img = renderDoc(doc, CadRenderer::fitTransform(box, target), QSize(800, 600));
        img.save(
            test::artefactPath(QStringLiteral("cad/%1_%2.png").arg(QLatin1String(c.file), doc.layouts[layout].name)));
        const int all = inkInside(img, img.rect());
        // Only model space must show ink. A paper layout may hold next to nothing and still be
        // right.
        if (layout == doc.modelLayout()) {
            EXPECT_GT(all, 100) << "blank model space";
        }
        // Wide pens may spill a few pixels past the extents, and the extents of texts are
        // estimated before any font is chosen: a few glyph edges may stray further.
        const int outside = all - inkInside(img, target.adjusted(-6, -6, 6, 6));
        // At most half a percent of the ink may lie outside: 10000 inked pixels allow 50. The
        // division is between integers, so a picture with fewer than 200 inked pixels allows none.
        EXPECT_LE(outside, all / 200) << doc.layouts[layout].name.toStdString();
    }
}

// Marks rows whose extents are not compared. NaN is unequal even to itself, so it has to be tested
// with std::isnan and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each row feeds both CorpusDxf tests. The numbers after the layer, block and layout counts are
// the model space counts by kind and then minX, minY, maxX and maxY.
INSTANTIATE_TEST_SUITE_P(Files, CorpusDxf,
    ::testing::Values(CorpusCase { "ceco_architecture-tm53_ac2000.dxf", 13, 19, 3,
                          { { K::Line, 628 }, { K::Insert, 29 }, { K::Circle, 18 }, { K::MText, 12 }, { K::Arc, 9 },
                              { K::Dimension, 6 }, { K::Hatch, 4 }, { K::Point, 4 }, { K::Polyline, 1 } },
                          0, 0, 43.1, 32.6 },
        CorpusCase {
            "ezdxf_AC1003_LINE_Example_r2.6.dxf", 2, 2, 1, { { K::Line, 13 }, { K::Arc, 9 } }, 0, 0, 3.625, 1.625 },
        CorpusCase { "ezdxf_bin_dxf_r2000_BINARY.dxf", 2, 2, 2, { { K::Text, 1 } }, kNaN, 0, 0, 0 },
        CorpusCase { "librecad_sheet-A1H_ac2000.dxf", 1, 6, 3, { { K::Line, 4053 }, { K::Arc, 2 }, { K::Insert, 3 } },
            0, 0, 841, 594 },
        CorpusCase { "libredwg_example_2000.dxf", 5, 23, 3,
            { { K::Polyline, 13 }, { K::Insert, 10 }, { K::Dimension, 9 }, { K::Line, 8 }, { K::Spline, 2 },
                { K::Hatch, 1 } },
            kNaN, 0, 0, 0 },
        CorpusCase { "libredwg_example_2018.dxf", 5, 23, 3,
            { { K::Polyline, 13 }, { K::Insert, 10 }, { K::Dimension, 9 } }, kNaN, 0, 0, 0 },
        CorpusCase { "libredwg_example_r12.dxf", 5, 42, 2,
            { { K::Polyline, 16 }, { K::Insert, 19 }, { K::Line, 10 }, { K::Dimension, 9 }, { K::Face3D, 2 } }, kNaN, 0,
            0, 0 },
        CorpusCase { "libredwg_example_r14.dxf", 5, 23, 2, { { K::Polyline, 13 }, { K::Insert, 12 }, { K::Spline, 2 } },
            kNaN, 0, 0, 0 },
        CorpusCase { "qcad_bath-plan_ac2010.dxf", 1, 3, 3, { { K::Line, 10 }, { K::Arc, 4 }, { K::Circle, 1 } }, 1000,
            -725, 2700, 0 },
        CorpusCase { "qcad_dl3dl-symbole-sheet_ac2000.dxf", 19, 4, 3,
            { { K::Line, 4864 }, { K::Text, 1572 }, { K::Spline, 187 }, { K::Hatch, 132 }, { K::Ellipse, 44 },
                { K::Circle, 11 } },
            kNaN, 0, 0, 0 },
        CorpusCase { "qcad_flange_ac2013.dxf", 13, 6, 3,
            { { K::Line, 153 }, { K::Ellipse, 24 }, { K::Circle, 18 }, { K::Arc, 18 }, { K::Dimension, 6 },
                { K::Point, 2 }, { K::Hatch, 1 } },
            -37, -104, 112.42640687119285, 24 },
        CorpusCase { "three-dxf_demo_ac2018.dxf", 2, 5, 3,
            { { K::MText, 9 }, { K::Text, 9 }, { K::Solid, 7 }, { K::Spline, 5 }, { K::Point, 3 }, { K::Insert, 3 } },
            kNaN, 0, 0, 0 },
        CorpusCase { "us_house-floorplan_ac2004.dxf", 24, 147, 2,
            { { K::Line, 624 }, { K::Polyline, 124 }, { K::Text, 89 }, { K::Dimension, 63 }, { K::Arc, 20 },
                { K::Hatch, 13 }, { K::Insert, 10 }, { K::Circle, 9 }, { K::Leader, 6 } },
            kNaN, 0, 0, 0 }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so
        // qcad_flange_ac2013.dxf becomes qcad_flange_ac2013_dxf.
        std::string name = info.param.file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

namespace {

// Entities of each kind in a drawing's model space, counted straight from the file's pairs.
std::map<QByteArray, int> modelEntitiesInFile(QByteArray bytes)
{
    // Binary drawings are turned into the text form first, so that one walk over code and value
    // lines serves both.
    if (isBinaryDxf(bytes))
        bytes = binaryDxfToAscii(bytes);
    const QList<QByteArray> lines = bytes.split('\n');
    std::map<QByteArray, int> counts;
    QByteArray section;
    QByteArray entity;
    bool paper = false;
    // Counts the entity that has just ended. This waits for the next code 0 because the paper
    // space mark comes after the entity's type. Old POLYLINE entities are added to LWPOLYLINE,
    // since the document has a single kind for both.
    auto close = [&] {
        // Attributes, vertices and sequence ends belong to the entity before them.
        if (!entity.isEmpty() && !paper && entity != "ATTRIB" && entity != "VERTEX" && entity != "SEQEND"
            && entity != "ENDSEC")
            ++counts[entity == "POLYLINE" ? QByteArray("LWPOLYLINE") : entity];
        entity.clear();
        // Model space is what holds when code 67 is absent, so the mark must not carry over to the
        // next entity.
        paper = false;
    };
    // DXF is a run of line pairs, a group code and then its value. The bound drops an odd last
    // line that has no value.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray code = lines[i].trimmed();
        const QByteArray value = lines[i + 1].trimmed();
        if (code == "0") {
            close();
            // The section's name is the value of the pair after this one: with code 0 at line i
            // and SECTION at i + 1, the code 2 is at i + 2 and the name at i + 3.
            if (value == "SECTION" && i + 3 < lines.size())
                section = lines[i + 3].trimmed();
            else if (section == "ENTITIES")
                entity = value;
        } else if (code == "67" && value == "1") {
            paper = true;
        }
    }
    return counts;
}

} // namespace

// Checks the loader against a separate, much simpler count of the raw pairs, so an entity that is
// dropped, doubled or put in the wrong space shows up for any drawing in the folder, without a
// table row.
TEST(CadCorpus, EveryKindIsCountedAsTheFileHoldsIt)
{
    const QStringList files = QDir(test::corpusPath(QStringLiteral("dxf"))).entryList({ QStringLiteral("*.dxf") });
    // Without this an empty or misplaced corpus folder would let the loop run zero times and the
    // test pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        const QString path = test::corpusPath(QStringLiteral("dxf/") + file);
        const std::map<QByteArray, int> inFile = modelEntitiesInFile(test::readFile(path));
        const CadDocument doc = loadCadFile(path);
        const auto counts = doc.countByKind(doc.modelLayout());
        for (int k = 0; k < CadEntityKindCount; ++k) {
            if (CadEntityKind(k) == K::Attrib)
                continue; // attributes hang on their inserts
            const QByteArray name = entityKindName(CadEntityKind(k));
            const auto it = inFile.find(name);
            // A kind the file does not hold must be counted as 0, so made-up entities fail as well
            // as lost ones.
            EXPECT_EQ(counts[size_t(k)], it == inFile.end() ? 0 : it->second)
                << file.toStdString() << " " << name.data();
        }
    }
}

TEST(CadCorpus, ExtentsAgreeWithWhatTheFilesState)
{
    // Computed extents lie within the stated ones give or take text boxes, which are estimated.
    for (const char* file : { "ceco_architecture-tm53_ac2000.dxf", "us_house-floorplan_ac2004.dxf",
             "ezdxf_AC1003_LINE_Example_r2.6.dxf" }) {
        CadDocument doc = loadCadFile(test::corpusPath(QStringLiteral("dxf/") + QLatin1String(file)));
        ASSERT_TRUE(doc.headerExtents.valid) << file;
        CadBox box = doc.extents(doc.modelLayout());
        // One percent of the longer side. For stated extents 100 wide and 50 high the left, right
        // and top may overshoot by 1, while the bottom may by 2 + 15 = 17.
        const double slack = 0.01 * std::max(doc.headerExtents.width(), doc.headerExtents.height());
        EXPECT_GE(box.minX, doc.headerExtents.minX - slack) << file;
        EXPECT_LE(box.maxX, doc.headerExtents.maxX + slack) << file;
        EXPECT_GE(box.minY, doc.headerExtents.minY - 2 * slack - 0.3 * doc.headerExtents.height()) << file;
        EXPECT_LE(box.maxY, doc.headerExtents.maxY + slack) << file;
    }
}

TEST(CadCorpus, DrawingInformationNamesTheKindsNotDrawn)
{
    const struct {
        const char* file;
        const char* named;
    } cases[] = {
        { "libredwg_example_2000.dxf", "1 LIGHT" },
        { "libredwg_example_2018.dxf", "1 LIGHT" },
        { "libredwg_example_r14.dxf", "1 ACAD_PROXY_ENTITY" },
    };
    for (const auto& c : cases) {
        const CadDocument doc = loadCadFile(test::corpusPath(QStringLiteral("dxf/") + QLatin1String(c.file)));
        // The notes are joined so that the search does not depend on which of them names the kind.
        const QString notes = doc.loadNotes.join(QLatin1Char('\n'));
        EXPECT_TRUE(notes.contains(QLatin1String(c.named))) << c.file << ": " << notes.toStdString();
        // The comma and space after REGION also pin the form of the list: a count, the kind, then
        // a further entry.
        EXPECT_TRUE(notes.contains(QLatin1String("2 REGION, "))) << c.file << ": " << notes.toStdString();
    }
}

TEST(CadCorpus, ReadsLayoutsViewportsAndTheActiveView)
{
    CadDocument doc = loadCadFile(test::corpusPath(QStringLiteral("dxf/qcad_flange_ac2013.dxf")));
    EXPECT_EQ(doc.layouts[0].name, QStringLiteral("Model"));
    int sheet = doc.layoutIndex(QStringLiteral("Layout"));
    ASSERT_GE(sheet, 0);
    EXPECT_EQ(countOf(doc, sheet, K::Viewport), 4);
    ASSERT_TRUE(doc.activeView.valid);
    EXPECT_NEAR(doc.activeView.centerX, 148.5, 1e-9);
    EXPECT_NEAR(doc.activeView.centerY, 105, 1e-9);
    CadDocument binary = loadCadFile(test::corpusPath(QStringLiteral("dxf/ezdxf_bin_dxf_r2000_BINARY.dxf")));
    // A layout does not hold entities itself; it gives the index of the block that does. This is
    // the path from layout to entities.
    const auto& model = binary.blocks[size_t(binary.layouts[size_t(binary.modelLayout())].block)].entities;
    // Must stop the test on a mismatch, since model[0] is read next. The text and the height then
    // show that both a string and a double survive the binary form.
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].text, QStringLiteral("ezdxf"));
    EXPECT_DOUBLE_EQ(model[0].height, 2.5);
}

// ----- refusals and damaged files --------------------------------------------------------------

TEST(CadLoader, RefusesFormatsItCannotRead)
{
    QTemporaryDir dir;
    // A file name, its content and the format the error has to name. The file renamed.dxf holds
    // DWG bytes, so content must win over the extension. Its length is given because QByteArray
    // would otherwise end the literal at the first zero byte.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
    } cases[] = { { "a.dwg", "AC1018\0\0\0", "DWG" }, { "a.dwf", "(DWF V06.00)", "DWF" }, { "a.cgm", "BEGMF", "CGM" },
        { "renamed.dxf", QByteArray("AC1015\0\0\0\0", 10), "DWG" } };
    for (const Case& c : cases) {
        QString path = dir.filePath(QLatin1String(c.name));
        test::writeFile(path, c.bytes);
        // Caught by hand and not with EXPECT_THROW because the message is checked too. An
        // exception of another type leaves the test and fails it.
        try {
            loadCadFile(path);
            ADD_FAILURE() << c.name;
        } catch (const CadLoadError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.format) + QStringLiteral(" format not supported")))
                << e.message().toStdString();
        }
    }
}

TEST(CadLoader, ClearErrorsForBytesThatAreNoDrawing)
{
    QTemporaryDir dir;
    // Text that is not made of pairs, an empty file, and a binary drawing that breaks off in the
    // middle of its first string. The 28 is needed to keep the zero bytes: 22 for the signature, 2
    // for the group code and 4 for SECT.
    for (const QByteArray& bytes : { QByteArray("hello world\nnot a drawing\n"), QByteArray(),
             QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0\0SECT", 28) }) {
        QString path = dir.filePath(QStringLiteral("bad.dxf"));
        test::writeFile(path, bytes);
        EXPECT_THROW(loadCadFile(path), CadLoadError);
    }
    // A file that cannot be opened has to arrive as the same exception type as one that cannot be
    // understood, so callers need a single handler.
    EXPECT_THROW(loadCadFile(dir.filePath(QStringLiteral("missing.dxf"))), CadLoadError);
    test::writeFile(dir.filePath(QStringLiteral("empty.plt")), "\n\n");
    EXPECT_THROW(loadCadFile(dir.filePath(QStringLiteral("empty.plt"))), CadLoadError);
}

TEST(DxfReader, TruncatedFileKeepsWhatCameBeforeTheBreak)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES")).line(0, 0, 10, 0).line(0, 0, 0, 10);
    QByteArray bytes = d.bytes();
    bytes.truncate(bytes.indexOf("0\nEOF") - 12); // cut inside the second line's values
    CadDocument doc = readDxf(bytes);
    // Only the first line is sure to be complete. Whether the line cut in half is kept or dropped
    // is left open, hence at least 1 and not exactly 1.
    EXPECT_GE(countOf(doc, doc.modelLayout(), K::Line), 1);
}

TEST(DxfReader, HostileCountsDoNotAllocateOrCrash)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // Announces two billion vertices but gives one, and puts a bulge (42) before any vertex it
    // could belong to. Stated counts may therefore serve as hints at most, never as sizes to
    // allocate.
    d(0, QStringLiteral("LWPOLYLINE"))(8, QStringLiteral("0"))(42, 1.0)(90, QStringLiteral("2000000000"))(10, 1.0)(
        20, 2.0);
    // The knot count is huge and the control point count negative, with no knots or points
    // following.
    d(0, QStringLiteral("SPLINE"))(8, QStringLiteral("0"))(72, QStringLiteral("2000000000"))(73, QStringLiteral("-5"));
    // The largest 32-bit count, and a vertex whose x has no y after it.
    d(0, QStringLiteral("LEADER"))(8, QStringLiteral("0"))(76, QStringLiteral("2147483647"))(10, 1.0);
    // A grid of 30000 columns by 30000 rows asks for 900 million copies of a block that is not
    // defined in this file. The insert must still be kept as one entity, and asking for the
    // extents must come to an end.
    d(0, QStringLiteral("INSERT"))(2, QStringLiteral("SELF"))(70, QStringLiteral("30000"))(71, QStringLiteral("30000"));
    CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Insert), 1);
    (void)doc.extents(doc.modelLayout());
}

TEST(CadGeometry, BulgeBecomesTheRightArc)
{
    // Bulge 1 is a half circle turning counter-clockwise: from (0,0) to (10,0) it passes (5,-5).
    std::vector<CadVertex> v { { 0, 0, 1 }, { 10, 0, 0 } };
    std::vector<QPointF> pts = flattenPolyline(v, false, 0.01);
    ASSERT_GT(pts.size(), 10u);
    EXPECT_EQ(pts.front(), QPointF(0, 0));
    EXPECT_EQ(pts.back(), QPointF(10, 0));
    double lowest = 0;
    for (const QPointF& p : pts) {
        // The tolerance of 0.01 applies to the chords between points; the points themselves must
        // lie on the circle about (5,0) with radius 5.
        EXPECT_NEAR(std::hypot(p.x() - 5, p.y()), 5, 1e-9);
        lowest = std::min(lowest, p.y());
    }
    // Looser than the check above because no point need fall exactly at the bottom; the nearest
    // ones may stop short by as much as the chord tolerance.
    EXPECT_NEAR(lowest, -5, 0.01);
    // The middle lies off the chord by the bulge times half its length, here 1 * 5 = 5, to the
    // right of the direction of travel for a positive bulge.
    QPointF mid = bulgeMiddle(QPointF(0, 0), QPointF(10, 0), 1);
    EXPECT_NEAR(mid.x(), 5, 1e-12);
    EXPECT_NEAR(mid.y(), -5, 1e-12);
    // A negative bulge turns the other way; a quarter circle has bulge tan(22.5°).
    // Clockwise from (0,0) to (10,10) that is the quarter about (10,0).
    std::vector<QPointF> cw = flattenPolyline({ { 0, 0, -std::tan(M_PI / 8) }, { 10, 10, 0 } }, false, 0.01);
    // This catches a wrong turning side. Both ends are 10 from (10,0) either way, but an arc about
    // (0,10) would have its middle near (7.07,2.93), only about 4.1 from (10,0).
    for (const QPointF& p : cw)
        EXPECT_NEAR(std::hypot(p.x() - 10, p.y()), 10, 1e-9);
}

TEST(CadGeometry, CurveBoxesHoldTheirCurvesExactly)
{
    // Each box against the box of the curve drawn in the most chords there are: never smaller,
    // larger by no more than the chords cut off.
    struct Case {
        // Each case gives the same curve twice: box computes its bounds directly, points flattens
        // it into chords. The arguments of the two must stay equal, or the comparison means
        // nothing.
        const char* what;
        std::function<void(CadBox&)> box;
        std::function<void(std::vector<QPointF>&)> points;
    };
    const double fine = 1e-7;
    // Used as a closed polyline: the last vertex has bulge 0, so the closing edge from (5,12) back
    // to (0,0) is straight.
    const std::vector<CadVertex> bulged { { 0, 0, 1 }, { 10, 0, -std::tan(M_PI / 8) }, { 20, 10, 0.3 }, { 5, 12, 0 } };
    // A bulge of -2.5 turns clockwise by 4 * atan(2.5), about 273 degrees. A bulge of 1e-12 gives
    // a radius near 1.3e12, where neighbouring doubles are about 2e-4 apart, so bounds taken from
    // centre and radius would be too coarse.
    const std::vector<CadVertex> major { { 0, 0, -2.5 }, { 4, 1, 1e-12 }, { 9, 3, 0 } }; // most of a turn, then straight
    // The quarter arc passes no axis extreme, so its ends alone set the box. The next arc runs
    // from 5.5 past 2 pi to 0.8: its ends reach only x = 1.42 and 1.39, yet maxX must be the full
    // radius 2. Equal ends mean a whole turn, here 0 to 2 both ways. The whole ellipse has half
    // axes 4 upwards and 0.25 * 4 = 1 sideways about (2,-1), so x runs from 1 to 3 and y from -5
    // to 3.
    const Case cases[] = {
        { "quarter arc", [](CadBox& b) { addArcBox(b, 3, 4, 5, 0.2, 1.4); },
            [&](auto& p) { appendArc(p, 3, 4, 5, 0.2, 1.4, fine); } },
        { "arc across the x axis", [](CadBox& b) { addArcBox(b, 0, 0, 2, 5.5, 0.8); },
            [&](auto& p) { appendArc(p, 0, 0, 2, 5.5, 0.8, fine); } },
        { "whole circle from equal ends", [](CadBox& b) { addArcBox(b, 1, 1, 1, 2, 2); },
            [&](auto& p) { appendArc(p, 1, 1, 1, 2, 2, fine); } },
        { "turned ellipse arc", [](CadBox& b) { addEllipseBox(b, 0, 0, 6, 3, 0.4, 0.5, 4.0); },
            [&](auto& p) { appendEllipse(p, 0, 0, 6, 3, 0.4, 0.5, 4.0, fine); } },
        { "whole ellipse", [](CadBox& b) { addEllipseBox(b, 2, -1, 0, 4, 0.25, 0, 2 * M_PI); },
            [&](auto& p) { appendEllipse(p, 2, -1, 0, 4, 0.25, 0, 2 * M_PI, fine); } },
        { "polyline with bulges both ways", [&](CadBox& b) { addPolylineBox(b, bulged, true); },
            [&](auto& p) { p = flattenPolyline(bulged, true, fine); } },
        { "polyline with most of a turn and a nearly straight arc", [&](CadBox& b) { addPolylineBox(b, major, false); },
            [&](auto& p) { p = flattenPolyline(major, false, fine); } },
    };
    for (const Case& c : cases) {
        CadBox exact;
        c.box(exact);
        std::vector<QPointF> points;
        c.points(points);
        CadBox drawn;
        for (const QPointF& q : points)
            drawn.add(q.x(), q.y());
        ASSERT_TRUE(exact.valid) << c.what;
        // The 2e-4 leaves room for chords that stop short of the true extremes. The one-sided
        // checks further down allow only rounding, so an exact box that cuts into the curve fails.
        EXPECT_NEAR(exact.minX, drawn.minX, 2e-4) << c.what;
        EXPECT_NEAR(exact.minY, drawn.minY, 2e-4) << c.what;
        EXPECT_NEAR(exact.maxX, drawn.maxX, 2e-4) << c.what;
        EXPECT_NEAR(exact.maxY, drawn.maxY, 2e-4) << c.what;
        EXPECT_LE(exact.minX, drawn.minX + 1e-9) << c.what;
        EXPECT_LE(exact.minY, drawn.minY + 1e-9) << c.what;
        EXPECT_GE(exact.maxX, drawn.maxX - 1e-9) << c.what;
        EXPECT_GE(exact.maxY, drawn.maxY - 1e-9) << c.what;
    }
}

TEST(CadColors, IndexColours)
{
    EXPECT_EQ(aciColor(1), QColor(255, 0, 0));
    EXPECT_EQ(aciColor(5), QColor(0, 0, 255));
    EXPECT_EQ(aciColor(8), QColor(128, 128, 128));
    EXPECT_EQ(aciColor(10), QColor(255, 0, 0));
    EXPECT_EQ(aciColor(250), QColor(51, 51, 51));
    // Several indexes share a colour: 1 and 10 are both pure red, so looking up red can return
    // only one of them. Another index with the same colour is therefore accepted. Index 0 is left
    // out.
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(nearestAci(aciColor(i)) == i || aciColor(nearestAci(aciColor(i))) == aciColor(i), true) << i;
}

// ----- HPGL -------------------------------------------------------------------------------------

TEST(HpglReader, PenMovesBecomeLines)
{
    // 400 plotter units are 10 mm.
    CadDocument doc
        = readHpgl("IN;SP1;PU0,0;PD400,0,400,400;PU;SP3;PR;PU-400,0;PD0,-400;LT2;PA;PD0,0;SP0;PD1000,1000;");
    // Pen 1 draws (0,0), (400,0), (400,400) as one entity of three points, which is (0,0), (10,0),
    // (10,10) in millimetres. After PR moves are relative: PU-400,0 goes from (400,400) to
    // (0,400), and PD0,-400 draws down to (0,0) with pen 3.
    const auto& model = doc.blocks[0].entities;
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].color, 1);
    ASSERT_EQ(model[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(model[0].points[1].x, 10);
    EXPECT_DOUBLE_EQ(model[0].points[2].y, 10);
    EXPECT_EQ(model[1].color, 3);
    EXPECT_DOUBLE_EQ(model[1].points[0].x, 0);
    EXPECT_DOUBLE_EQ(model[1].points[0].y, 10);
    EXPECT_DOUBLE_EQ(model[1].points[1].y, 0);
    // LT2 comes before the third entity, so that one must carry a line type.
    EXPECT_GE(model[2].lineType, 0);

    // Ten pixels to the millimetre with y turned over, as pictures count downwards: x becomes 10x
    // + 20 and y becomes 180 - 10y. So (0,0) lands on (20,180) and (10,10) on (120,80).
    QImage img = renderDoc(doc, QTransform(10, 0, 0, -10, 20, 180), QSize(200, 200));
    EXPECT_GT(inkInside(img, QRect(20, 178, 100, 5)), 90); // (0,0)–(10,0)
    // Pixel (70,180) is the point (5,0), halfway along the first stroke, which shows pen 1 as red.
    EXPECT_EQ(img.pixelColor(70, 180), QColor(255, 0, 0));
    EXPECT_GT(inkInside(img, QRect(18, 80, 5, 100)), 90); // pen 3 down the left edge
    // The area starts just right of the stroke at x = 120. A visible line towards (1000,1000)
    // would enter it near (125,75) and leave through the top.
    EXPECT_EQ(inkInside(img, QRect(125, 0, 75, 200)), 0); // the pen-0 stroke is not drawn
}

TEST(HpglReader, ReadsAPlotFileByExtension)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("plan.PLT"));
    // Covers an extension in capitals, a printer escape sequence directly before the first
    // instruction, and a label that ends at the character 3 and not at the semicolon. With no PU
    // first, the pen starts at (0,0), and 4000 units are 100 mm.
    test::writeFile(path, "\x1b%-1BIN;SP2;PD4000,0;PU;LBHello\x03;");
    CadDocument doc = loadCadFile(path);
    ASSERT_EQ(doc.blocks[0].entities.size(), 2u);
    EXPECT_EQ(doc.blocks[0].entities[1].kind, K::Text);
    EXPECT_EQ(doc.blocks[0].entities[1].text, QStringLiteral("Hello"));
    EXPECT_DOUBLE_EQ(doc.blocks[0].entities[0].points[1].x, 100);
    EXPECT_DOUBLE_EQ(doc.extents(0).minX, 0);
    EXPECT_GT(doc.extents(0).maxX, 100); // the label runs on from the pen
}

// ----- external references ----------------------------------------------------------------------

TEST(CadLoader, ExternalReferencesOnlyFromTheDrawingsAndSearchFolders)
{
    // Three folders with different roles: job holds the drawing, lib is given as a search folder,
    // and elsewhere is neither.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("job"));
    QDir(root.path()).mkpath(QStringLiteral("lib"));
    QDir(root.path()).mkpath(QStringLiteral("elsewhere"));
    Dxf ref;
    ref(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES")).line(0, 0, 7, 0)(0, QStringLiteral("ENDSEC"));
    // The capital G differs on purpose from the grid.DXF stored in the drawing, so the lookup has
    // to ignore case.
    test::writeFile(root.filePath(QStringLiteral("lib/Grid.dxf")), ref.bytes());
    // The file exists and is a valid drawing, so only the rule about folders can keep it from
    // being loaded below.
    test::writeFile(root.filePath(QStringLiteral("elsewhere/secret.dxf")), ref.bytes());

    // Builds a drawing with one block, XR, that has no entities of its own. Flag 4 in code 70
    // marks it as an external reference, and code 1 holds the stored path.
    auto host = [](const QString& stored) {
        Dxf d;
        d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
        d(0, QStringLiteral("BLOCK"))(2, QStringLiteral("XR"))(70, QStringLiteral("4"))(10, 0.0)(20, 0.0)(1, stored);
        d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
        return d.bytes();
    };
    const QString drawing = root.filePath(QStringLiteral("job/plan.dxf"));
    CadLoadOptions options;
    options.xrefSearchPaths << root.filePath(QStringLiteral("lib"));

    // A Windows path to a folder that is not there: the directory part has to be dropped, on any
    // platform, and the bare name looked for in the drawing's and the search folders.
    test::writeFile(drawing, host(QStringLiteral("C:\\Projects\\grid.DXF")));
    CadDocument found = loadCadFile(drawing, options);
    const CadBlock& xr = found.blocks[size_t(found.blockIndex(QStringLiteral("XR")))];
    EXPECT_TRUE(xr.xrefLoaded);
    // The block itself was empty, so this one entity must be the line from Grid.dxf.
    EXPECT_EQ(xr.entities.size(), 1u);

    // Tries the same file by a relative and by an absolute path. The drawing must still load both
    // times, with its block in place but marked as not loaded.
    for (const QString& stored :
        { QStringLiteral("../elsewhere/secret.dxf"), root.filePath(QStringLiteral("elsewhere/secret.dxf")) }) {
        test::writeFile(drawing, host(stored));
        CadDocument doc = loadCadFile(drawing, options);
        EXPECT_FALSE(doc.blocks[size_t(doc.blockIndex(QStringLiteral("XR")))].xrefLoaded) << stored.toStdString();
    }
    // Leading parent steps with backslashes are dropped like any other directory part. The result
    // is an absolute path with the name spelt as on disk, Grid.dxf and not grid.dxf.
    EXPECT_EQ(resolveDrawingResource(QStringLiteral("..\\..\\grid.dxf"), drawing, options.xrefSearchPaths),
        QFileInfo(root.filePath(QStringLiteral("lib/Grid.dxf"))).absoluteFilePath());
    // Two dots leave no file name to look for. The answer must be empty and not the path of a
    // parent folder.
    EXPECT_TRUE(resolveDrawingResource(QStringLiteral(".."), drawing, options.xrefSearchPaths).isEmpty());
}
