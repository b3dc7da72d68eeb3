#include "platform/cad/cad_colors.h"
#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/hpgl_reader.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace zorvex;
using namespace zorvex::cad;

namespace {

// A DXF text built from pairs, the way a drawing program writes it.
class Dxf {
public:
    Dxf& operator()(int code, const QString& value) { return raw(code, value.toUtf8()); }
    Dxf& operator()(int code, double value) { return (*this)(code, QString::number(value, 'g', 17)); }
    // A value written as these bytes, whatever their encoding.
    Dxf& raw(int code, const QByteArray& value)
    {
        bytes_ += QByteArray::number(code) + '\n' + value + '\n';
        return *this;
    }
    Dxf& line(double x1, double y1, double x2, double y2, const QString& layer = QStringLiteral("0"))
    {
        return (*this)(0, QStringLiteral("LINE"))(8, layer)(10, x1)(20, y1)(30, 0.0)(11, x2)(21, y2)(31, 0.0);
    }
    // A header section stating the release and, when given, the code page.
    Dxf& header(const QString& version, const QString& codePage = QString())
    {
        (*this)(0, QStringLiteral("SECTION"))(2, QStringLiteral("HEADER"))(9, QStringLiteral("$ACADVER"))(1, version);
        if (!codePage.isEmpty())
            (*this)(9, QStringLiteral("$DWGCODEPAGE"))(3, codePage);
        return (*this)(0, QStringLiteral("ENDSEC"));
    }
    QByteArray bytes() const { return bytes_ + "0\nEOF\n"; }

private:
    QByteArray bytes_;
};

Dxf layerTable(const std::vector<std::tuple<QString, int, int>>& layers)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("TABLES"))(0, QStringLiteral("TABLE"))(
        2, QStringLiteral("LAYER"));
    for (const auto& [name, color, flags] : layers)
        d(0, QStringLiteral("LAYER"))(2, name)(70, QString::number(flags))(62, QString::number(color))(
            6, QStringLiteral("CONTINUOUS"));
    d(0, QStringLiteral("ENDTAB"))(0, QStringLiteral("ENDSEC"));
    return d;
}

int countOf(const CadDocument& doc, int layout, CadEntityKind kind)
{
    return doc.countByKind(layout)[size_t(kind)];
}

// Pixels that differ from white.
int inkInside(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

QImage renderDoc(
    const CadDocument& doc, const QTransform& t, QSize size = QSize(200, 200), CadRenderOptions options = {})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CadRenderer(doc).render(p, t, options, doc.currentLayout);
    return img;
}

// Drawing units map 1:1 to pixels with y up, origin at the image's bottom-left.
QTransform unitView(int height = 200)
{
    return QTransform(1, 0, 0, -1, 0, height);
}

} // namespace

// ----- corpus ----------------------------------------------------------------------------------

struct CorpusCase {
    const char* file;
    int layers;
    int blocks; // with one anonymous block for each multiline, wipeout and the like

    int layouts;
    std::map<CadEntityKind, int> modelCounts;
    double minX, minY, maxX, maxY; // model extents; NaN when only the header's are checked
};

class CorpusDxf : public ::testing::TestWithParam<CorpusCase> { };

TEST_P(CorpusDxf, LoadsLayersCountsAndExtents)
{
    const CorpusCase& c = GetParam();
    CadDocument doc = loadCadFile(test::corpusPath(QStringLiteral("dxf/") + QLatin1String(c.file)));
    EXPECT_EQ(int(doc.layers.size()), c.layers);
    EXPECT_EQ(int(doc.blocks.size()), c.blocks);
    EXPECT_EQ(int(doc.layouts.size()), c.layouts);
    const int model = doc.modelLayout();
    ASSERT_GE(model, 0);
    for (const auto& [kind, count] : c.modelCounts)
        EXPECT_EQ(countOf(doc, model, kind), count) << entityKindName(kind);
    CadBox box = doc.extents(model);
    ASSERT_TRUE(box.valid);
    if (!std::isnan(c.minX)) {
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
        if (!box.valid)
            continue;
        doc.currentLayout = layout;
        const QRect target(40, 40, 720, 520);
        QImage img = renderDoc(doc, CadRenderer::fitTransform(box, target), QSize(800, 600));
        img.save(
            test::artefactPath(QStringLiteral("cad/%1_%2.png").arg(QLatin1String(c.file), doc.layouts[layout].name)));
        const int all = inkInside(img, img.rect());
        if (layout == doc.modelLayout()) {
            EXPECT_GT(all, 100) << "blank model space";
        }
        // Wide pens may spill a few pixels past the extents, and the extents of texts are
        // estimated before any font is chosen: a few glyph edges may stray further.
        const int outside = all - inkInside(img, target.adjusted(-6, -6, 6, 6));
        EXPECT_LE(outside, all / 200) << doc.layouts[layout].name.toStdString();
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using K = CadEntityKind;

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
    if (isBinaryDxf(bytes))
        bytes = binaryDxfToAscii(bytes);
    const QList<QByteArray> lines = bytes.split('\n');
    std::map<QByteArray, int> counts;
    QByteArray section;
    QByteArray entity;
    bool paper = false;
    auto close = [&] {
        // Attributes, vertices and sequence ends belong to the entity before them.
        if (!entity.isEmpty() && !paper && entity != "ATTRIB" && entity != "VERTEX" && entity != "SEQEND"
            && entity != "ENDSEC")
            ++counts[entity == "POLYLINE" ? QByteArray("LWPOLYLINE") : entity];
        entity.clear();
        paper = false;
    };
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray code = lines[i].trimmed();
        const QByteArray value = lines[i + 1].trimmed();
        if (code == "0") {
            close();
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

TEST(CadCorpus, EveryKindIsCountedAsTheFileHoldsIt)
{
    const QStringList files = QDir(test::corpusPath(QStringLiteral("dxf"))).entryList({ QStringLiteral("*.dxf") });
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
        const QString notes = doc.loadNotes.join(QLatin1Char('\n'));
        EXPECT_TRUE(notes.contains(QLatin1String(c.named))) << c.file << ": " << notes.toStdString();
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
    const auto& model = binary.blocks[size_t(binary.layouts[size_t(binary.modelLayout())].block)].entities;
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].text, QStringLiteral("ezdxf"));
    EXPECT_DOUBLE_EQ(model[0].height, 2.5);
}

// ----- refusals and damaged files --------------------------------------------------------------

TEST(CadLoader, RefusesFormatsItCannotRead)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
    } cases[] = { { "a.dwg", "AC1018\0\0\0", "DWG" }, { "a.dwf", "(DWF V06.00)", "DWF" }, { "a.cgm", "BEGMF", "CGM" },
        { "renamed.dxf", QByteArray("AC1015\0\0\0\0", 10), "DWG" } };
    for (const Case& c : cases) {
        QString path = dir.filePath(QLatin1String(c.name));
        test::writeFile(path, c.bytes);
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
    for (const QByteArray& bytes : { QByteArray("hello world\nnot a drawing\n"), QByteArray(),
             QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0\0SECT", 28) }) {
        QString path = dir.filePath(QStringLiteral("bad.dxf"));
        test::writeFile(path, bytes);
        EXPECT_THROW(loadCadFile(path), CadLoadError);
    }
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
    EXPECT_GE(countOf(doc, doc.modelLayout(), K::Line), 1);
}

TEST(DxfReader, HostileCountsDoNotAllocateOrCrash)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("LWPOLYLINE"))(8, QStringLiteral("0"))(42, 1.0)(90, QStringLiteral("2000000000"))(10, 1.0)(
        20, 2.0);
    d(0, QStringLiteral("SPLINE"))(8, QStringLiteral("0"))(72, QStringLiteral("2000000000"))(73, QStringLiteral("-5"));
    d(0, QStringLiteral("LEADER"))(8, QStringLiteral("0"))(76, QStringLiteral("2147483647"))(10, 1.0);
    d(0, QStringLiteral("INSERT"))(2, QStringLiteral("SELF"))(70, QStringLiteral("30000"))(71, QStringLiteral("30000"));
    CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Insert), 1);
    (void)doc.extents(doc.modelLayout());
}

// ----- the model from small drawings -----------------------------------------------------------

TEST(DxfReader, LayersBlocksInsertsAttributesAndSpaces)
{
    Dxf d = layerTable(
        { { QStringLiteral("WALLS"), 1, 0 }, { QStringLiteral("HIDDEN"), -3, 0 }, { QStringLiteral("ICE"), 5, 1 } });
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("DOOR"))(70, QStringLiteral("2"))(10, 1.0)(
        20, 1.0)(30, 0.0);
    d.line(1, 1, 3, 1);
    d(0, QStringLiteral("ENDBLK"));
    d(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("WALLS"))(66, QStringLiteral("1"))(2, QStringLiteral("DOOR"))(
        10, 10.0)(20, 20.0)(41, 2.0)(42, 3.0)(50, 90.0);
    d(0, QStringLiteral("ATTRIB"))(8, QStringLiteral("WALLS"))(10, 10.0)(20, 20.0)(40, 1.0)(1, QStringLiteral("D1"))(
        2, QStringLiteral("TAG"));
    d(0, QStringLiteral("SEQEND"));
    d(0, QStringLiteral("LINE"))(8, QStringLiteral("0"))(67, QStringLiteral("1"))(10, 0.0)(20, 0.0)(11, 5.0)(21, 5.0);
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());

    int walls = doc.layerIndex(QStringLiteral("walls"));
    int hidden = doc.layerIndex(QStringLiteral("HIDDEN"));
    int ice = doc.layerIndex(QStringLiteral("ICE"));
    ASSERT_GE(walls, 0);
    EXPECT_EQ(doc.layers[size_t(walls)].color, 1);
    EXPECT_TRUE(doc.layers[size_t(walls)].on);
    EXPECT_FALSE(doc.layers[size_t(hidden)].on);
    EXPECT_EQ(doc.layers[size_t(hidden)].color, 3);
    EXPECT_TRUE(doc.layers[size_t(ice)].frozen);

    const CadEntity& insert = doc.blocks[size_t(doc.layouts[0].block)].entities.at(0);
    ASSERT_EQ(insert.kind, K::Insert);
    EXPECT_EQ(insert.block, doc.blockIndex(QStringLiteral("DOOR")));
    ASSERT_EQ(insert.attributes.size(), 1u);
    EXPECT_EQ(insert.attributes[0].text, QStringLiteral("D1"));
    EXPECT_EQ(insert.attributes[0].tag, QStringLiteral("TAG"));
    // Base (1,1) to (10,20), scaled 2×3, turned 90°: the block's (3,1) lands at (10,24).
    QPointF end = CadDocument::insertTransform(insert, doc.blocks[size_t(insert.block)], 0, 0).map(QPointF(3, 1));
    EXPECT_NEAR(end.x(), 10, 1e-9);
    EXPECT_NEAR(end.y(), 24, 1e-9);
    // The paper-space line went to a sheet layout.
    ASSERT_EQ(doc.layouts.size(), 2u);
    EXPECT_EQ(countOf(doc, 1, K::Line), 1);
    EXPECT_EQ(countOf(doc, 0, K::Line), 0);
}

TEST(DxfReader, DimensionHatchAndActiveView)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("TABLES"))(0, QStringLiteral("TABLE"))(
        2, QStringLiteral("VPORT"));
    d(0, QStringLiteral("VPORT"))(2, QStringLiteral("*Active"))(12, 50.0)(22, 40.0)(40, 30.0)(41, 1.5);
    d(0, QStringLiteral("ENDTAB"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK"))(2, QStringLiteral("*D1"))(70, QStringLiteral("1"))(10, 0.0)(20, 0.0);
    d.line(0, 0, 100, 0);
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("DIMENSION"))(8, QStringLiteral("0"))(2, QStringLiteral("*D1"))(10, 0.0)(20, 0.0)(
        70, QStringLiteral("0"));
    d(0, QStringLiteral("HATCH"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(2, QStringLiteral("SOLID"))(
        70, QStringLiteral("1"))(91, QStringLiteral("1"))(92, QStringLiteral("2"))(72, QStringLiteral("0"))(73,
        QStringLiteral("1"))(93, QStringLiteral("4"))(10, 0.0)(20, 0.0)(10, 10.0)(20, 0.0)(10, 10.0)(20, 10.0)(10, 0.0)(
        20, 10.0)(97, QStringLiteral("0"))(75, QStringLiteral("0"))(76, QStringLiteral("1"))(98, QStringLiteral("0"));
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());
    ASSERT_TRUE(doc.activeView.valid);
    EXPECT_DOUBLE_EQ(doc.activeView.centerX, 50);
    EXPECT_DOUBLE_EQ(doc.activeView.height, 30);
    EXPECT_DOUBLE_EQ(doc.activeView.aspect, 1.5);
    const auto& model = doc.blocks[size_t(doc.layouts[0].block)].entities;
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].block, doc.blockIndex(QStringLiteral("*D1")));
    ASSERT_EQ(model[1].kind, K::Hatch);
    EXPECT_TRUE(model[1].solidFill);
    ASSERT_EQ(model[1].loops.size(), 1u);
    // The dimension's block counts towards the extents.
    CadBox box = doc.extents(0);
    EXPECT_DOUBLE_EQ(box.maxX, 100);
}

namespace {

// The first entity of the model space.
const CadEntity& firstModelEntity(const CadDocument& doc)
{
    return doc.blocks.at(size_t(doc.layouts.at(size_t(doc.modelLayout())).block)).entities.at(0);
}

} // namespace

TEST(DxfReader, AnglesAreReadInTheUnitsTheirGroupsHold)
{
    // Each drawing states its angle as a file stores it: degrees for texts, attributes, inserts,
    // arcs, mtexts and hatch patterns and edges; radians for the parameters of an ellipse.
    struct Case {
        const char* what;
        std::function<void(Dxf&)> write;
        std::function<double(const CadDocument&)> read;
        double degrees;
    };
    auto rotation = [](const CadDocument& doc) { return firstModelEntity(doc).rotation; };
    auto text = [](double angle) {
        return [angle](Dxf& d) {
            d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 5.0)(20, 5.0)(40, 2.5)(1, QStringLiteral("A"))(
                50, angle);
        };
    };
    auto mtext = [](Dxf& d) { d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 5.0)(20, 5.0)(40, 2.5); };
    const Case cases[] = {
        { "text at 90", text(90), rotation, 90 },
        { "text at 311", text(311), rotation, 311 },
        { "text at 18", text(18), rotation, 18 },
        { "attribute at 90",
            [](Dxf& d) {
                d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(66, QStringLiteral("1"))(2, QStringLiteral("B"))(
                    10, 0.0)(20, 0.0);
                d(0, QStringLiteral("ATTRIB"))(8, QStringLiteral("0"))(10, 5.0)(20, 5.0)(40, 2.5)(
                    1, QStringLiteral("A"))(2, QStringLiteral("TAG"))(50, 90.0);
                d(0, QStringLiteral("SEQEND"));
            },
            [](const CadDocument& doc) { return firstModelEntity(doc).attributes.at(0).rotation; }, 90 },
        { "insert at 30",
            [](Dxf& d) {
                d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(2, QStringLiteral("B"))(10, 0.0)(20, 0.0)(
                    50, 30.0);
            },
            rotation, 30 },
        { "arc from 30",
            [](Dxf& d) {
                d(0, QStringLiteral("ARC"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 5.0)(50, 30.0)(51, 120.0);
            },
            [](const CadDocument& doc) { return firstModelEntity(doc).startAngle; }, 30 },
        { "arc to 120",
            [](Dxf& d) {
                d(0, QStringLiteral("ARC"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 5.0)(50, 30.0)(51, 120.0);
            },
            [](const CadDocument& doc) { return firstModelEntity(doc).endAngle; }, 120 },
        { "ellipse from 0.5 radians",
            [](Dxf& d) {
                d(0, QStringLiteral("ELLIPSE"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(11, 5.0)(21, 0.0)(40, 0.5)(
                    41, 0.5)(42, 2.0);
            },
            [](const CadDocument& doc) { return firstModelEntity(doc).startAngle; }, 0.5 * 180 / M_PI },
        { "mtext at 45", [&](Dxf& d) { mtext(d); d(1, QStringLiteral("A"))(50, 45.0); }, rotation, 45 },
        { "mtext along (0,1)", [&](Dxf& d) { mtext(d); d(1, QStringLiteral("A"))(11, 0.0)(21, 1.0); }, rotation, 90 },
        { "mtext along (1,1) rather than at 10",
            [&](Dxf& d) { mtext(d); d(1, QStringLiteral("A"))(50, 10.0)(11, 1.0)(21, 1.0); }, rotation, 45 },
        { "hatch pattern at 45",
            [](Dxf& d) {
                d(0, QStringLiteral("HATCH"))(8, QStringLiteral("0"))(2, QStringLiteral("ANSI31"))(
                    70, QStringLiteral("0"))(91, QStringLiteral("1"))(92, QStringLiteral("2"))(72, QStringLiteral("0"))(
                    73, QStringLiteral("1"))(93, QStringLiteral("3"))(10, 0.0)(20, 0.0)(10, 10.0)(20, 0.0)(10, 0.0)(
                    20, 10.0)(97, QStringLiteral("0"))(75, QStringLiteral("0"))(76, QStringLiteral("1"))(52, 45.0)(
                    41, 1.0)(77, QStringLiteral("0"))(78, QStringLiteral("1"))(53, 45.0)(43, 0.0)(44, 0.0)(45, -1.0)(
                    46, 1.0)(79, QStringLiteral("0"))(98, QStringLiteral("0"));
            },
            [](const CadDocument& doc) { return firstModelEntity(doc).patternLines.at(0).angle; }, 45 },
        { "hatch edge arc to 90",
            [](Dxf& d) {
                d(0, QStringLiteral("HATCH"))(8, QStringLiteral("0"))(2, QStringLiteral("SOLID"))(
                    70, QStringLiteral("1"))(91, QStringLiteral("1"))(92, QStringLiteral("1"))(93, QStringLiteral("2"))(
                    72, QStringLiteral("2"))(10, 0.0)(20, 0.0)(40, 10.0)(50, 0.0)(51, 90.0)(73, QStringLiteral("1"))(
                    72, QStringLiteral("1"))(10, 0.0)(20, 10.0)(11, 10.0)(21, 0.0)(97, QStringLiteral("0"))(
                    75, QStringLiteral("0"))(76, QStringLiteral("1"))(98, QStringLiteral("0"));
            },
            [](const CadDocument& doc) {
                // The widest turn of the boundary's points: where the arc ends.
                double widest = -M_PI;
                for (const CadVertex& v : firstModelEntity(doc).loops.at(0))
                    widest = std::max(widest, std::atan2(v.y, v.x));
                return widest;
            },
            90 },
        { "dimension turned 30 draws its block as it stands",
            [](Dxf& d) {
                d(0, QStringLiteral("DIMENSION"))(8, QStringLiteral("0"))(2, QStringLiteral("*D1"))(10, 0.0)(20, 0.0)(
                    50, 30.0)(70, QStringLiteral("0"));
            },
            rotation, 0 },
    };
    for (const Case& c : cases) {
        Dxf d;
        d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
        c.write(d);
        d(0, QStringLiteral("ENDSEC"));
        const CadDocument doc = readDxf(d.bytes());
        EXPECT_NEAR(c.read(doc), c.degrees * M_PI / 180, 1e-3) << c.what;
    }
}

TEST(DxfReader, AutoCad2018MTextKeepsItsOwnPlaceHeightAndDirection)
{
    // After code 101 an "Embedded Object" part repeats the entity's codes with other meanings.
    Dxf d;
    d.header(QStringLiteral("AC1032"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbMText"))(10, 40.5)(20, 115.0)(
        30, 0.0)(40, 10.0)(41, 66.0)(46, 0.0)(71, QStringLiteral("7"))(72, QStringLiteral("5"))(
        1, QStringLiteral("Splines"))(11, 0.0)(21, 1.0)(73, QStringLiteral("1"))(44, 1.5);
    d(101, QStringLiteral("Embedded Object"))(70, QStringLiteral("1"))(10, 1.0)(20, 0.0)(30, 0.0)(11, 40.5)(
        21, 115.0)(31, 0.0)(40, 66.0)(41, 0.0)(42, 44.7)(43, 12.9)(71, QStringLiteral("2"))(72, QStringLiteral("1"))(
        44, 66.0)(45, 12.5)(73, QStringLiteral("0"))(74, QStringLiteral("0"))(46, 7.2);
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const CadEntity& e = firstModelEntity(doc);
    ASSERT_EQ(e.kind, K::MText);
    ASSERT_EQ(e.points.size(), 1u);
    EXPECT_DOUBLE_EQ(e.points[0].x, 40.5);
    EXPECT_DOUBLE_EQ(e.points[0].y, 115);
    EXPECT_DOUBLE_EQ(e.height, 10);
    EXPECT_DOUBLE_EQ(e.width, 66);
    EXPECT_DOUBLE_EQ(e.rotation, M_PI / 2);
    EXPECT_EQ(e.vAlign, 7);
    EXPECT_DOUBLE_EQ(e.lineSpacing, 1.5);
    EXPECT_EQ(e.text, QStringLiteral("Splines"));
}

TEST(DxfText, SpecialCodesAndMTextFormatting)
{
    struct Case {
        QString in;
        QString out;
        bool mtext;
    } cases[] = {
        { QStringLiteral("45%%d"), QStringLiteral("45\u00b0"), false },
        { QStringLiteral("%%c50 %%p0.1"), QStringLiteral("\u230050 \u00b10.1"), false },
        { QStringLiteral("%%uUnder%%u"), QStringLiteral("Under"), false },
        { QStringLiteral("\\U+00C4rger"), QStringLiteral("\u00c4rger"), false },
        { QStringLiteral("{\\fArial|b1;Room}\\PKitchen"), QStringLiteral("Room\nKitchen"), true },
        { QStringLiteral("\\H2.5x;1\\S1^2;\""), QStringLiteral("11/2\""), true },
        { QStringLiteral("a\\\\b \\{c\\}"), QStringLiteral("a\\b {c}"), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mtext ? plainMText(c.in) : decodeDxfText(c.in), c.out) << c.in.toStdString();
    // Kept for drawing, stacked parts stand between their marks.
    auto stack = [](const QString& upper, char16_t mark, const QString& lower) {
        return QString(QChar(StackOpen)) + upper + QChar(mark) + lower + QChar(StackClose);
    };
    EXPECT_EQ(mtextContent(QStringLiteral("\\S1/2;")), stack(QStringLiteral("1"), StackOver, QStringLiteral("2")));
    EXPECT_EQ(mtextContent(QStringLiteral("B\\S^ 1;")),
        QStringLiteral("B") + stack(QString(), StackTolerance, QStringLiteral(" 1")));
    EXPECT_EQ(mtextContent(QStringLiteral("\\S3#4;\\P")),
        stack(QStringLiteral("3"), StackDiagonal, QStringLiteral("4")) + QLatin1Char('\n'));
    EXPECT_EQ(mtextContent(QStringLiteral("\\Sab;")), QStringLiteral("ab"));
}

// ----- texts in every code page ------------------------------------------------------------------

namespace {

// What a drawing made of these bytes shows as a text, a multi-line text, an attribute, a layer
// name and a block name.
struct ReadStrings {
    QString text;
    QString mtext;
    QString attrib;
    QString layer;
    QString block;
    QStringList notes;
};

ReadStrings readStrings(const QString& version, const QString& codePage, const QByteArray& bytes)
{
    Dxf d;
    if (!version.isEmpty())
        d.header(version, codePage);
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK")).raw(2, bytes)(70, QStringLiteral("0"))(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("TEXT")).raw(8, bytes)(10, 0.0)(20, 0.0)(40, 1.0).raw(1, bytes);
    d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0).raw(
        1, "{\\fArial|b0;" + bytes + "}");
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(66, QStringLiteral("1")).raw(2, bytes)(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("ATTRIB"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0).raw(1, bytes)(
        2, QStringLiteral("TAG"));
    d(0, QStringLiteral("SEQEND"))(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const auto& model = doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)].entities;
    ReadStrings r;
    if (model.size() != 3)
        return r;
    r.text = model[0].text;
    r.mtext = model[1].text;
    r.attrib = model[2].attributes.empty() ? QString() : model[2].attributes[0].text;
    r.layer = model[0].layer >= 0 ? doc.layers[size_t(model[0].layer)].name : QString();
    r.block = model[2].block >= 0 ? doc.blocks[size_t(model[2].block)].name : QString();
    r.notes = doc.loadNotes;
    return r;
}

} // namespace

TEST(DxfText, CodePagesAndEscapesInTextsAttributesLayersAndBlocks)
{
    struct Case {
        const char* version;
        const char* codePage;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        { "AC1015", "ANSI_1252", "\xB0\x80", QStringLiteral("\u00b0\u20ac") },
        { "AC1015", "ANSI_949", "\xC3\xA2\xC8\xA3", QStringLiteral("\ucc3d\ud638") }, // 창호
        { "AC1015", "ANSI_932", "\x93\xFA\x96\x7B", QStringLiteral("\u65e5\u672c") }, // 日本
        { "AC1015", "ANSI_936", "\xD6\xD0\xCE\xC4", QStringLiteral("\u4e2d\u6587") }, // 中文
        { "AC1015", "ANSI_950", "\xA4\xA4\xA4\xE5", QStringLiteral("\u4e2d\u6587") },
        { "AC1015", "ANSI_1250", "\x8A\xB9", QStringLiteral("\u0160\u0105") }, // Šą
        { "AC1015", "ANSI_1251", "\xCF\xF0", QStringLiteral("\u041f\u0440") }, // Пр
        { "AC1018", "ANSI_874", "\xA1", QStringLiteral("\u0e01") }, // ก
        { "AC1009", "DOS850", "\x82\x9C", QStringLiteral("\u00e9\u00a3") }, // é£
        { "AC1015", "ANSI_1361", "\x88\x61\xE0\x31", QStringLiteral("\uac00\u4f3d") }, // Johab 가伽
        { "AC1015", "ANSI_1252", "\\M+3C3A2\\M+3C8A3", QStringLiteral("\ucc3d\ud638") },
        { "AC1015", "ANSI_1252", "\\M+193FA\\M+2A4E5\\M+5D6D0\\M+48861", QStringLiteral("\u65e5\u6587\u4e2d\uac00") },
        { "AC1015", "ANSI_1252", "\\U+00B0C", QStringLiteral("\u00b0C") },
        // AutoCAD 2007 and later write UTF-8 whatever page they name.
        { "AC1027", "ANSI_1252", QStringLiteral("\ucc3d\ud638 \u00b0\u20ac").toUtf8(),
            QStringLiteral("\ucc3d\ud638 \u00b0\u20ac") },
        // No release stated: UTF-8 where the bytes are UTF-8, else the page (here Windows-1252).
        { "", "", QStringLiteral("Gr\u00f6\u00dfe").toUtf8(), QStringLiteral("Gr\u00f6\u00dfe") },
        { "", "",
            "Gr\xF6\xDF"
            "e",
            QStringLiteral("Gr\u00f6\u00dfe") },
        { "AC1015", "ANSI_1252",
            "Gr\xF6\xDF"
            "e",
            QStringLiteral("Gr\u00f6\u00dfe") },
    };
    for (const Case& c : cases) {
        const ReadStrings r = readStrings(QLatin1String(c.version), QLatin1String(c.codePage), c.bytes);
        const std::string what = std::string(c.codePage) + " " + c.bytes.toHex().toStdString();
        EXPECT_EQ(r.text, c.expected) << what;
        EXPECT_EQ(r.mtext, c.expected) << what;
        EXPECT_EQ(r.attrib, c.expected) << what;
        EXPECT_EQ(r.layer, c.expected) << what;
        EXPECT_EQ(r.block, c.expected) << what;
        EXPECT_TRUE(r.notes.isEmpty()) << what;
    }
}

TEST(DxfText, UnknownCodePageFallsBackToWindows1252AndSaysSo)
{
    const ReadStrings r = readStrings(QStringLiteral("AC1015"), QStringLiteral("ANSI_9999"), "\xB0\x80\x81");
    EXPECT_EQ(r.text, QStringLiteral("\u00b0\u20ac\u0081")); // no byte is lost
    EXPECT_EQ(r.layer, r.text);
    ASSERT_EQ(r.notes.size(), 1);
    EXPECT_TRUE(r.notes[0].contains(QStringLiteral("ANSI_9999"))) << r.notes[0].toStdString();
    EXPECT_TRUE(r.notes[0].contains(QStringLiteral("Windows-1252"))) << r.notes[0].toStdString();
}

TEST(DxfText, CodesBecomeCharactersInTextsAndBlanksStay)
{
    // Texts turn the codes into their characters and keep their leading blanks; names keep "%%"
    // as it stands and lose the blanks around them.
    const ReadStrings r = readStrings(QStringLiteral("AC1015"), QStringLiteral("ANSI_1252"), "  %%c25 %%d %%p1 100%%%");
    EXPECT_EQ(r.text, QStringLiteral("  \u230025 \u00b0 \u00b11 100%"));
    EXPECT_EQ(r.attrib, r.text);
    EXPECT_EQ(r.mtext, r.text);
    EXPECT_EQ(r.layer, QStringLiteral("%%c25 %%d %%p1 100%%%"));
    // Texts longer than the lines libdxflib reads are kept whole.
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0)(1, QString(3000, QLatin1Char('x')));
    d.line(0, 0, 1, 1)(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const auto& model = doc.blocks[size_t(doc.currentBlock())].entities;
    ASSERT_EQ(model.size(), 2u);
    EXPECT_EQ(model[0].text.size(), 3000);
    EXPECT_EQ(model[1].kind, K::Line);
}

// ----- entity kinds drawn from parts -------------------------------------------------------------

namespace {

// One drawn entity as a walk over the model meets it, in drawing coordinates.
struct Piece {
    CadEntityKind kind;
    std::vector<QPointF> points; // and the loops' points after them
    std::vector<double> bulges;
    QString text;
    double height = 0;
    int color = 0;
    int layer = 0;
};

std::vector<Piece> drawnPieces(const CadDocument& doc)
{
    std::vector<Piece> out;
    doc.forEachEntity(doc.currentBlock(), [&](const CadDocument::Visit& v) {
        const CadEntity& e = v.entity;
        if (e.kind == K::Insert || e.kind == K::Dimension || e.block >= 0)
            return CadDocument::VisitResult::Continue; // what they hold comes next
        Piece p { e.kind, {}, {}, e.text, e.height, v.color, v.layer };
        for (const CadVertex& q : e.points) {
            p.points.push_back(v.toDrawing.map(QPointF(q.x, q.y)));
            p.bulges.push_back(q.bulge);
        }
        for (const auto& loop : e.loops)
            for (const CadVertex& q : loop)
                p.points.push_back(v.toDrawing.map(QPointF(q.x, q.y)));
        out.push_back(p);
        return CadDocument::VisitResult::Continue;
    });
    return out;
}

bool near(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6;
}

// The pieces of that kind through exactly these points, in this order or the other.
int countPieces(const std::vector<Piece>& pieces, CadEntityKind kind, const std::vector<QPointF>& points)
{
    int n = 0;
    for (const Piece& p : pieces) {
        if (p.kind != kind || p.points.size() != points.size())
            continue;
        bool forward = true;
        bool backward = true;
        for (size_t i = 0; i < points.size(); ++i) {
            forward = forward && near(p.points[i], points[i]);
            backward = backward && near(p.points[i], points[points.size() - 1 - i]);
        }
        n += forward || backward;
    }
    return n;
}

int countKind(const std::vector<Piece>& pieces, CadEntityKind kind)
{
    return int(std::count_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.kind == kind; }));
}

// An MLINE from (x0,y) to (x1,y) of two elements at +half and -half, in style "WALL".
void addMLine(Dxf& d, double x0, double x1, double y, double half, int flags, const QString& layer)
{
    d(0, QStringLiteral("MLINE"))(8, layer)(100, QStringLiteral("AcDbMline"))(2, QStringLiteral("WALL"))(
        340, QStringLiteral("A1"))(40, 1.0)(70, QStringLiteral("0"))(71, QString::number(flags))(
        72, QStringLiteral("2"))(73, QStringLiteral("2"))(10, x0)(20, y)(30, 0.0);
    for (double x : { x0, x1 }) {
        d(11, x)(21, y)(31, 0.0)(12, 1.0)(22, 0.0)(32, 0.0)(13, 0.0)(23, 1.0)(33, 0.0);
        for (double offset : { half, -half })
            d(74, QStringLiteral("2"))(41, offset)(41, 0.0)(75, QStringLiteral("0"));
    }
}

Dxf mlineDrawing(int styleFlags, int mlineFlags)
{
    Dxf d = layerTable({ { QStringLiteral("WALLS"), 1, 0 }, { QStringLiteral("ICE"), 3, 1 } });
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    addMLine(d, 0, 10, 0, 0.5, mlineFlags, QStringLiteral("WALLS"));
    addMLine(d, 1000, 2000, 1000, 0.5, mlineFlags, QStringLiteral("ICE")); // frozen: no extents
    d(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("OBJECTS"));
    d(0, QStringLiteral("MLINESTYLE"))(5, QStringLiteral("A1"))(100, QStringLiteral("AcDbMlineStyle"))(
        2, QStringLiteral("WALL"))(70, QString::number(styleFlags))(3, QString())(62, QStringLiteral("256"))(51, 90.0)(
        52, 90.0)(71, QStringLiteral("2"))(49, 0.5)(62, QStringLiteral("256"))(6, QStringLiteral("BYLAYER"))(49, -0.5)(
        62, QStringLiteral("256"))(6, QStringLiteral("BYLAYER"));
    d(0, QStringLiteral("ENDSEC"));
    return d;
}

} // namespace

TEST(DxfKinds, MLineDrawsItsElementsAndSquareCaps)
{
    const CadDocument doc = readDxf(mlineDrawing(16 | 256, 1).bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::MLine), 2);
    const std::vector<Piece> pieces = drawnPieces(doc);
    const int walls = doc.layerIndex(QStringLiteral("WALLS"));
    EXPECT_EQ(countPieces(pieces, K::Polyline, { { 0, 0.5 }, { 10, 0.5 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Polyline, { { 0, -0.5 }, { 10, -0.5 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 0, 0.5 }, { 0, -0.5 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 10, 0.5 }, { 10, -0.5 } }), 1);
    for (const Piece& p : pieces) {
        if (p.points.front().x() < 100) {
            EXPECT_EQ(p.layer, walls) << "parts on the multiline's layer";
        }
    }
    // The frozen one is walked but adds nothing to the extents.
    const CadBox box = doc.extents(doc.modelLayout());
    EXPECT_DOUBLE_EQ(box.maxX, 10);
    EXPECT_DOUBLE_EQ(box.minY, -0.5);
    // By layer: the elements take the multiline's layer colour.
    CadDocument scaled = readDxf(mlineDrawing(16 | 256, 1).bytes());
    const QImage img = renderDoc(scaled, QTransform(18, 0, 0, -18, 10, 100));
    EXPECT_EQ(img.pixelColor(100, 91), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(100, 109), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(100, 100), QColor(Qt::white));
}

TEST(DxfKinds, MLineRoundCapsFillAndSuppressedStart)
{
    // Round caps both ends and a fill; the multiline suppresses its start caps (flag 4).
    const CadDocument doc = readDxf(mlineDrawing(1 | 64 | 1024, 1 | 4).bytes());
    const std::vector<Piece> pieces = drawnPieces(doc);
    std::vector<QPointF> middles;
    for (const Piece& p : pieces)
        if (p.kind == K::Polyline && p.points.size() == 2 && p.bulges[0] != 0)
            middles.push_back(bulgeMiddle(p.points[0], p.points[1], p.bulges[0]));
    ASSERT_EQ(middles.size(), 2u); // the end caps of both multilines
    EXPECT_TRUE(near(middles[0], QPointF(10.5, 0))) << middles[0].x() << "," << middles[0].y();
    const auto fills = std::count_if(
        pieces.begin(), pieces.end(), [](const Piece& p) { return p.kind == K::Hatch && p.points.size() == 4; });
    EXPECT_EQ(fills, 2);
}

TEST(DxfKinds, MultiLeaderDrawsItsLeaderArrowDoglegAndText)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("MULTILEADER"))(8, QStringLiteral("0"))(62, QStringLiteral("5"))(100,
        QStringLiteral("AcDbMLeader"))(300, QStringLiteral("CONTEXT_DATA{"))(40, 1.0)(10, 12.0)(20, 10.0)(30, 0.0)(41,
        2.0)(140, 4.0)(145, 0.5)(290, QStringLiteral("1"))(304, QStringLiteral("Note\\PSecond"))(11, 0.0)(21, 0.0)(31,
        1.0)(12, 12.5)(22, 11.0)(32, 0.0)(13, 1.0)(23, 0.0)(33, 0.0)(43, 0.0)(90, QStringLiteral("-1056964608"))(171,
        QStringLiteral("1"))(290, QStringLiteral("0"))(110, 0.0)(120, 0.0)(130, 0.0)(302, QStringLiteral("LEADER{"))(
        290, QStringLiteral("1"))(291, QStringLiteral("1"))(10, 10.0)(20, 10.0)(30, 0.0)(11, 1.0)(21, 0.0)(31, 0.0)(
        90, QStringLiteral("0"))(40, 2.0)(304, QStringLiteral("LEADER_LINE{"))(10, 0.0)(20, 0.0)(30, 0.0)(
        91, QStringLiteral("0"))(305, QStringLiteral("}"))(303, QStringLiteral("}"))(301, QStringLiteral("}"))(340,
        QStringLiteral("0"))(170, QStringLiteral("1"))(91, QStringLiteral("-1056964608"))(171, QStringLiteral("-2"))(
        290, QStringLiteral("1"))(291, QStringLiteral("1"))(41, 2.0)(42, 4.0)(172, QStringLiteral("2"));
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::MultiLeader), 1);
    const std::vector<Piece> pieces = drawnPieces(doc);
    EXPECT_EQ(countPieces(pieces, K::Polyline, { { 0, 0 }, { 10, 10 } }), 1) << "leader";
    EXPECT_EQ(countPieces(pieces, K::Line, { { 10, 10 }, { 12, 10 } }), 1) << "dogleg";
    // A closed arrowhead four units long with its tip on the leader's first point.
    const double k = 4 / std::sqrt(2.0);
    const double w = 4.0 / 6 / std::sqrt(2.0);
    EXPECT_EQ(countPieces(pieces, K::Solid, { { 0, 0 }, { k - w, k + w }, { k + w, k - w }, { k + w, k - w } }), 1);
    ASSERT_EQ(countKind(pieces, K::MText), 1);
    const auto text = std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.kind == K::MText; });
    EXPECT_EQ(text->text, QStringLiteral("Note\nSecond"));
    EXPECT_TRUE(near(text->points[0], QPointF(12.5, 11)));
    EXPECT_DOUBLE_EQ(text->height, 2);
    for (const Piece& p : pieces)
        EXPECT_EQ(p.color, 5) << "by block: the multileader's colour";
}

TEST(DxfKinds, WipeoutHidesWhatCameBeforeItAndNotWhatCameAfter)
{
    struct Case {
        const char* what;
        bool frameVariable; // WIPEOUTVARIABLES present with frames off
        bool hatches;
        bool blackBackground;
    } cases[] = {
        { "frames off", true, true, false },
        { "frames shown", false, true, false },
        { "hatches as outlines", true, false, false },
        { "black background", true, true, true },
    };
    for (const Case& c : cases) {
        Dxf d;
        d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
        d.line(10, 100, 190, 100);
        d(0, QStringLiteral("WIPEOUT"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbWipeout"))(
            90, QStringLiteral("0"))(10, 50.0)(20, 50.0)(30, 0.0)(11, 100.0)(21, 0.0)(31, 0.0)(12, 0.0)(22, 100.0)(
            32, 0.0)(13, 1.0)(23, 1.0)(70, QStringLiteral("7"))(71, QStringLiteral("1"))(91, QStringLiteral("2"))(
            14, -0.5)(24, -0.5)(14, 0.5)(24, 0.5);
        d.line(100, 10, 100, 190);
        d(0, QStringLiteral("ENDSEC"));
        if (c.frameVariable) {
            d(0, QStringLiteral("SECTION"))(2, QStringLiteral("OBJECTS"));
            d(0, QStringLiteral("WIPEOUTVARIABLES"))(5, QStringLiteral("9"))(70, QStringLiteral("0"));
            d(0, QStringLiteral("ENDSEC"));
        }
        const CadDocument doc = readDxf(d.bytes());
        EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Wipeout), 1);
        CadRenderOptions o;
        o.hatches = c.hatches;
        o.blackBackground = c.blackBackground;
        const QImage img = renderDoc(doc, unitView(), QSize(200, 200), o);
        const QColor background = CadRenderer::backgroundColor(o);
        const QColor foreground = CadRenderer::foregroundColor(o);
        EXPECT_EQ(img.pixelColor(30, 100), foreground) << c.what << ": the earlier line outside";
        EXPECT_EQ(img.pixelColor(70, 100), background) << c.what << ": the earlier line under the wipeout";
        EXPECT_EQ(img.pixelColor(100, 70), foreground) << c.what << ": the later line over it";
        EXPECT_EQ(img.pixelColor(50, 120) == foreground, !c.frameVariable) << c.what << ": frame";
    }
}

TEST(DxfKinds, XLineAndRayStopAtTheExtents)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d.line(0, 0, 100, 50);
    d(0, QStringLiteral("XLINE"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbXline"))(10, 50.0)(20, 25.0)(
        30, 0.0)(11, std::sqrt(0.5))(21, std::sqrt(0.5))(31, 0.0);
    d(0, QStringLiteral("RAY"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbRay"))(10, 50.0)(20, 25.0)(30, 0.0)(
        11, 1.0)(21, 0.0)(31, 0.0);
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::XLine), 1);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Ray), 1);
    const std::vector<Piece> pieces = drawnPieces(doc);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 25, 0 }, { 75, 50 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 50, 25 }, { 100, 25 } }), 1);
    EXPECT_EQ(doc.extents(doc.modelLayout()), doc.blockExtents(doc.currentBlock()));
    const CadBox box = doc.extents(doc.modelLayout());
    EXPECT_DOUBLE_EQ(box.minX, 0);
    EXPECT_DOUBLE_EQ(box.maxX, 100);
    EXPECT_DOUBLE_EQ(box.maxY, 50);
}

TEST(DxfKinds, ToleranceFrameBoxesAndSymbols)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("HEADER"))(9, QStringLiteral("$DIMTXT"))(40, 2.5)(
        9, QStringLiteral("$DIMGAP"))(40, 0.625);
    d(0, QStringLiteral("ENDSEC"))(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("TOLERANCE"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbFcf"))(
        3, QStringLiteral("Standard"))(10, 10.0)(20, 20.0)(30, 0.0)(1, QStringLiteral("{\\Fgdt;j}%%v%%c0.5%%vA%%v%%v"))(
        11, 1.0)(21, 0.0)(31, 0.0);
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Tolerance), 1);
    const std::vector<Piece> pieces = drawnPieces(doc);
    QStringList texts;
    for (const Piece& p : pieces)
        if (p.kind == K::Text) {
            texts << p.text;
            EXPECT_DOUBLE_EQ(p.height, 2.5);
            EXPECT_NEAR(p.points[1].y(), 20, 1e-9) << "centred on the row";
        }
    EXPECT_EQ(texts, QStringList({ QStringLiteral("\u2316"), QStringLiteral("\u23000.5"), QStringLiteral("A") }));
    // Three boxes side by side, one row high, the first starting at the insertion point.
    std::vector<const Piece*> boxes;
    for (const Piece& p : pieces)
        if (p.kind == K::Polyline)
            boxes.push_back(&p);
    ASSERT_EQ(boxes.size(), 3u);
    double left = 10;
    for (const Piece* b : boxes) {
        CadBox bb;
        for (const QPointF& q : b->points)
            bb.add(q.x(), q.y());
        EXPECT_NEAR(bb.minX, left, 1e-9);
        EXPECT_NEAR(bb.minY, 20 - 1.875, 1e-9);
        EXPECT_NEAR(bb.maxY, 20 + 1.875, 1e-9);
        left = bb.maxX;
    }
}

TEST(DxfKinds, TableAndArcDimensionFromTheirBlocks)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK"))(2, QStringLiteral("*T1"))(70, QStringLiteral("1"))(10, 0.0)(20, 0.0);
    d.line(0, 0, 10, 0);
    d(0, QStringLiteral("ENDBLK"));
    d(0, QStringLiteral("BLOCK"))(2, QStringLiteral("*D2"))(70, QStringLiteral("1"))(10, 0.0)(20, 0.0);
    d.line(5, 5, 15, 5);
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // Tables place their block like an insert; arc dimensions draw theirs as it stands.
    d(0, QStringLiteral("ACAD_TABLE"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbBlockReference"))(
        2, QStringLiteral("*T1"))(10, 100.0)(20, 50.0)(30, 0.0)(100, QStringLiteral("AcDbTable"))(11, 0.0)(21, 1.0)(
        31, 0.0)(1, QStringLiteral("cell"))(10, 7.0)(20, 7.0);
    d(0, QStringLiteral("ARC_DIMENSION"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbDimension"))(
        2, QStringLiteral("*D2"))(10, 0.0)(20, 0.0)(70, QStringLiteral("37"));
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Table), 1);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::ArcDimension), 1);
    const std::vector<Piece> pieces = drawnPieces(doc);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 100, 50 }, { 100, 60 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 5, 5 }, { 15, 5 } }), 1);
}

TEST(DxfKinds, SolidModelsAndEmbeddedObjectsAreCountedNotDrawn)
{
    Dxf d;
    // An attribute definition in a block stands for its inserts' attributes: nothing is missing.
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("LAMP"))(70, QStringLiteral("2"))(
        10, 0.0)(20, 0.0);
    d(0, QStringLiteral("ATTDEF"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0)(1, QStringLiteral("x"))(
        2, QStringLiteral("TAG"))(3, QStringLiteral("Tag?"));
    d(0, QStringLiteral("LIGHT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    for (const char* kind : { "REGION", "REGION", "3DSOLID", "BODY", "OLE2FRAME", "ACAD_PROXY_ENTITY", "LIGHT" })
        d(0, QLatin1String(kind))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbModelerGeometry"))(
            70, QStringLiteral("1"))(1, QStringLiteral("koo mi n o"));
    d.line(0, 0, 1, 1);
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Region), 2);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Solid3D), 1);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Body), 1);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Ole2Frame), 1);
    EXPECT_EQ(drawnPieces(doc).size(), 6u); // counted, with nothing to draw
    const CadBox box = doc.extents(doc.modelLayout());
    EXPECT_DOUBLE_EQ(box.maxX, 1);
    ASSERT_EQ(doc.loadNotes.size(), 1);
    EXPECT_EQ(doc.loadNotes[0],
        QStringLiteral("Not drawn: 2 LIGHT, 2 REGION, 1 3DSOLID, 1 BODY, 1 OLE2FRAME, 1 ACAD_PROXY_ENTITY (kinds of "
                       "entity that cannot be read here)."));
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
        EXPECT_NEAR(std::hypot(p.x() - 5, p.y()), 5, 1e-9);
        lowest = std::min(lowest, p.y());
    }
    EXPECT_NEAR(lowest, -5, 0.01);
    QPointF mid = bulgeMiddle(QPointF(0, 0), QPointF(10, 0), 1);
    EXPECT_NEAR(mid.x(), 5, 1e-12);
    EXPECT_NEAR(mid.y(), -5, 1e-12);
    // A negative bulge turns the other way; a quarter circle has bulge tan(22.5°).
    // Clockwise from (0,0) to (10,10) that is the quarter about (10,0).
    std::vector<QPointF> cw = flattenPolyline({ { 0, 0, -std::tan(M_PI / 8) }, { 10, 10, 0 } }, false, 0.01);
    for (const QPointF& p : cw)
        EXPECT_NEAR(std::hypot(p.x() - 10, p.y()), 10, 1e-9);
}

TEST(CadGeometry, CurveBoxesHoldTheirCurvesExactly)
{
    // Each box against the box of the curve drawn in the most chords there are: never smaller,
    // larger by no more than the chords cut off.
    struct Case {
        const char* what;
        std::function<void(CadBox&)> box;
        std::function<void(std::vector<QPointF>&)> points;
    };
    const double fine = 1e-7;
    const std::vector<CadVertex> bulged { { 0, 0, 1 }, { 10, 0, -std::tan(M_PI / 8) }, { 20, 10, 0.3 }, { 5, 12, 0 } };
    const std::vector<CadVertex> major { { 0, 0, -2.5 }, { 4, 1, 1e-12 }, { 9, 3, 0 } }; // most of a turn, then straight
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
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(nearestAci(aciColor(i)) == i || aciColor(nearestAci(aciColor(i))) == aciColor(i), true) << i;
}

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

// ----- HPGL -------------------------------------------------------------------------------------

TEST(HpglReader, PenMovesBecomeLines)
{
    // 400 plotter units are 10 mm.
    CadDocument doc
        = readHpgl("IN;SP1;PU0,0;PD400,0,400,400;PU;SP3;PR;PU-400,0;PD0,-400;LT2;PA;PD0,0;SP0;PD1000,1000;");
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
    EXPECT_GE(model[2].lineType, 0);

    QImage img = renderDoc(doc, QTransform(10, 0, 0, -10, 20, 180), QSize(200, 200));
    EXPECT_GT(inkInside(img, QRect(20, 178, 100, 5)), 90); // (0,0)–(10,0)
    EXPECT_EQ(img.pixelColor(70, 180), QColor(255, 0, 0));
    EXPECT_GT(inkInside(img, QRect(18, 80, 5, 100)), 90); // pen 3 down the left edge
    EXPECT_EQ(inkInside(img, QRect(125, 0, 75, 200)), 0); // the pen-0 stroke is not drawn
}

TEST(HpglReader, ReadsAPlotFileByExtension)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("plan.PLT"));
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
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("job"));
    QDir(root.path()).mkpath(QStringLiteral("lib"));
    QDir(root.path()).mkpath(QStringLiteral("elsewhere"));
    Dxf ref;
    ref(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES")).line(0, 0, 7, 0)(0, QStringLiteral("ENDSEC"));
    test::writeFile(root.filePath(QStringLiteral("lib/Grid.dxf")), ref.bytes());
    test::writeFile(root.filePath(QStringLiteral("elsewhere/secret.dxf")), ref.bytes());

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

    test::writeFile(drawing, host(QStringLiteral("C:\\Projects\\grid.DXF")));
    CadDocument found = loadCadFile(drawing, options);
    const CadBlock& xr = found.blocks[size_t(found.blockIndex(QStringLiteral("XR")))];
    EXPECT_TRUE(xr.xrefLoaded);
    EXPECT_EQ(xr.entities.size(), 1u);

    for (const QString& stored :
        { QStringLiteral("../elsewhere/secret.dxf"), root.filePath(QStringLiteral("elsewhere/secret.dxf")) }) {
        test::writeFile(drawing, host(stored));
        CadDocument doc = loadCadFile(drawing, options);
        EXPECT_FALSE(doc.blocks[size_t(doc.blockIndex(QStringLiteral("XR")))].xrefLoaded) << stored.toStdString();
    }
    EXPECT_EQ(resolveDrawingResource(QStringLiteral("..\\..\\grid.dxf"), drawing, options.xrefSearchPaths),
        QFileInfo(root.filePath(QStringLiteral("lib/Grid.dxf"))).absoluteFilePath());
    EXPECT_TRUE(resolveDrawingResource(QStringLiteral(".."), drawing, options.xrefSearchPaths).isEmpty());
}
