// The DXF reader on small drawings: the model, texts in every code page and the entity kinds drawn
// from parts.
#include "platform/cad/cad_geometry.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/cad/dxf_reader.h"
#include "tests/platform/cad_fixtures.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace zorvex;
using namespace zorvex::cad;
using namespace zorvex::test;

// ----- the model from small drawings -----------------------------------------------------------

TEST(DxfReader, LayersBlocksInsertsAttributesAndSpaces)
{
    // Each row gives a name, a colour and the flags. A negative colour switches the layer off and
    // its absolute value stays the colour, so -3 reads as colour 3 and off; flag 1 freezes the
    // layer.
    Dxf d = layerTable(
        { { QStringLiteral("WALLS"), 1, 0 }, { QStringLiteral("HIDDEN"), -3, 0 }, { QStringLiteral("ICE"), 5, 1 } });
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    // The base point (1,1) is what an insert places at its own insertion point, so it is
    // subtracted before scaling and turning. A base at the origin would not show whether that step
    // happens.
    d(0, QStringLiteral("BLOCK"))(8, QStringLiteral("0"))(2, QStringLiteral("DOOR"))(70, QStringLiteral("2"))(10, 1.0)(
        20, 1.0)(30, 0.0);
    d.line(1, 1, 3, 1);
    d(0, QStringLiteral("ENDBLK"));
    d(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // Group 66 announces attributes, which follow as records of their own until SEQEND. Groups 41
    // and 42 scale x and y, and 50 turns the block in degrees.
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("WALLS"))(66, QStringLiteral("1"))(2, QStringLiteral("DOOR"))(
        10, 10.0)(20, 20.0)(41, 2.0)(42, 3.0)(50, 90.0);
    d(0, QStringLiteral("ATTRIB"))(8, QStringLiteral("WALLS"))(10, 10.0)(20, 20.0)(40, 1.0)(1, QStringLiteral("D1"))(
        2, QStringLiteral("TAG"));
    d(0, QStringLiteral("SEQEND"));
    // Group 67 set to 1 moves this line from model space to paper space; nothing else in the
    // record says so.
    d(0, QStringLiteral("LINE"))(8, QStringLiteral("0"))(67, QStringLiteral("1"))(10, 0.0)(20, 0.0)(11, 5.0)(21, 5.0);
    d(0, QStringLiteral("ENDSEC"));
    CadDocument doc = readDxf(d.bytes());

    // Looked up in lower case although the table spells it in capitals: layer names match without
    // regard to case.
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
    // Traced: (3,1) less the base is (2,0), scaled (4,0), turned (0,4), and moved by (10,20) it is
    // (10,24). The y factor 3 plays no part because the offset in y is zero.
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
    // Only the viewport named *Active sets the opening view: 12 and 22 are its centre, 40 its
    // height and 41 width over height, so this view is 30 high and 45 wide.
    d(0, QStringLiteral("VPORT"))(2, QStringLiteral("*Active"))(12, 50.0)(22, 40.0)(40, 30.0)(41, 1.5);
    d(0, QStringLiteral("ENDTAB"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK"))(2, QStringLiteral("*D1"))(70, QStringLiteral("1"))(10, 0.0)(20, 0.0);
    d.line(0, 0, 100, 0);
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("DIMENSION"))(8, QStringLiteral("0"))(2, QStringLiteral("*D1"))(10, 0.0)(20, 0.0)(
        70, QStringLiteral("0"));
    // A hatch is read by position, as its codes repeat. The first 10/20 pair is the elevation
    // point, while the pairs after 93 are the four corners. Flag 2 in group 92 makes the loop a
    // polyline, where 72 tells whether bulges follow and 73 whether it is closed. Moving a pair
    // changes its meaning.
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
    // The hatch reaches only x = 10, so 100 can come from nothing but the line inside *D1.
    EXPECT_DOUBLE_EQ(box.maxX, 100);
}

namespace {

// The first entity of the model space.
const CadEntity& firstModelEntity(const CadDocument& doc)
{
    // Every step uses at(), so a drawing that lost its entity throws and fails the test instead of
    // reading past a vector. The reference points into doc and lives no longer than it.
    return doc.blocks.at(size_t(doc.layouts.at(size_t(doc.modelLayout())).block)).entities.at(0);
}

} // namespace

TEST(DxfReader, AnglesAreReadInTheUnitsTheirGroupsHold)
{
    // Each drawing states its angle as a file stores it: degrees for texts, attributes, inserts,
    // arcs, mtexts and hatch patterns and edges; radians for the parameters of an ellipse.
    struct Case {
        const char* what;
        // write adds only the entity's own pairs, because the loop below opens and closes the
        // section around them. read picks one angle in radians out of the finished document, and
        // degrees is converted just before the comparison.
        std::function<void(Dxf&)> write;
        std::function<double(const CadDocument&)> read;
        double degrees;
    };
    auto rotation = [](const CadDocument& doc) { return firstModelEntity(doc).rotation; };
    // Gives back a writer for one angle. The inner lambda captures the angle by value, since the
    // parameter is gone by the time the loop calls it.
    auto text = [](double angle) {
        return [angle](Dxf& d) {
            d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 5.0)(20, 5.0)(40, 2.5)(1, QStringLiteral("A"))(
                50, angle);
        };
    };
    // Leaves out the text and the direction so that a case can add them. Group 50 alone turns by
    // its degrees; a direction in 11 and 21 wins over it, so 50 = 10 followed by (1,1) gives
    // atan2(1,1), which is 45 degrees.
    auto mtext = [](Dxf& d) { d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 5.0)(20, 5.0)(40, 2.5); };
    const Case cases[] = {
        { "text at 90", text(90), rotation, 90 },
        { "text at 311", text(311), rotation, 311 },
        { "text at 18", text(18), rotation, 18 },
        { "attribute at 90",
            [](Dxf& d) {
                // No block B is defined in this drawing. The insert is kept all the same, because
                // it names a block, and so its attribute can be read.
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
                // Groups 11 and 21 are the end of the major axis relative to the centre, 40 is the
                // axis ratio, and 41 and 42 are the parameters in radians. The expected 0.5 is
                // stated as about 28.65 degrees only because the loop turns every expectation back
                // into radians.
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
                // The pattern's angle (52) and its line's angle (53) are both 45 and the line must
                // come out at 45, not 90: the angle stored for the line already includes the
                // pattern's and must not be added to it again.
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
                // Group 92 without flag 2 means a loop of separate edges, and 72 now names the
                // kind of edge: 2 is an arc with centre, radius and two angles, 1 a line. The arc
                // runs from (10,0) to (0,10) and the line closes the loop.
                d(0, QStringLiteral("HATCH"))(8, QStringLiteral("0"))(2, QStringLiteral("SOLID"))(
                    70, QStringLiteral("1"))(91, QStringLiteral("1"))(92, QStringLiteral("1"))(93, QStringLiteral("2"))(
                    72, QStringLiteral("2"))(10, 0.0)(20, 0.0)(40, 10.0)(50, 0.0)(51, 90.0)(73, QStringLiteral("1"))(
                    72, QStringLiteral("1"))(10, 0.0)(20, 10.0)(11, 10.0)(21, 0.0)(97, QStringLiteral("0"))(
                    75, QStringLiteral("0"))(76, QStringLiteral("1"))(98, QStringLiteral("0"));
            },
            [](const CadDocument& doc) {
                // The widest turn of the boundary's points: where the arc ends.
                double widest = -M_PI;
                // The arc is centred on the origin, so atan2 of a point is its turn directly. The
                // end (0,10) gives a quarter turn; angles read as radians would leave the points
                // somewhere else on the circle. Starting at minus pi lets any point replace the
                // first value.
                for (const CadVertex& v : firstModelEntity(doc).loops.at(0))
                    widest = std::max(widest, std::atan2(v.y, v.x));
                return widest;
            },
            90 },
        { "dimension turned 30 draws its block as it stands",
            [](Dxf& d) {
                // Group 50 of a dimension is the direction of its dimension line, and the block
                // was already drawn that way. Taking it as a rotation would turn the picture
                // twice, hence the expected 0.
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
        // A mix-up of units cannot slip through this tolerance: 30 degrees is 0.5236 radians,
        // while an unconverted value would stay 30.
        EXPECT_NEAR(c.read(doc), c.degrees * M_PI / 180, 1e-3) << c.what;
    }
}

TEST(DxfReader, EntitiesFromTheirPairs)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // A comma for the decimal point; a thickness that is no line weight.
    d(0, QStringLiteral("LINE"))(8, QStringLiteral("0"))(39, QStringLiteral("5"))(10, QStringLiteral("1,5"))(
        20, QStringLiteral("2"))(11, QStringLiteral("3.25"))(21, QStringLiteral("-4,5"));
    // Seen from below: x runs the other way, arcs turn the other way round, bulges change sign.
    d(0, QStringLiteral("ARC"))(8, QStringLiteral("0"))(10, 10.0)(20, 0.0)(40, 2.0)(50, 0.0)(51, 90.0)(210, 0.0)(
        220, 0.0)(230, -1.0);
    // Groups 10, 20 and 42 repeat for each vertex, and a new 10 starts the next one, so the bulge
    // 0.5 belongs to the first vertex alone. Group 90 states two vertices, 70 closes the outline
    // and 38 is its elevation.
    d(0, QStringLiteral("LWPOLYLINE"))(8, QStringLiteral("0"))(90, QStringLiteral("2"))(70, QStringLiteral("1"))(
        38, 7.0)(10, 1.0)(20, 1.0)(42, 0.5)(10, 3.0)(20, 1.0)(230, -1.0);
    // Face records are no vertices, and a polyline's vertices end where it ends.
    d(0, QStringLiteral("POLYLINE"))(8, QStringLiteral("0"))(66, QStringLiteral("1"))(70, QStringLiteral("0"));
    d(0, QStringLiteral("VERTEX"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("VERTEX"))(8, QStringLiteral("0"))(10, 5.0)(20, 0.0);
    // Flag 128 without 64 marks a face record, whose 71 and 72 are vertex numbers. Read as a point
    // it would add a third vertex at the origin.
    d(0, QStringLiteral("VERTEX"))(8, QStringLiteral("0"))(70, QStringLiteral("128"))(71, QStringLiteral("1"))(
        72, QStringLiteral("2"));
    d(0, QStringLiteral("SEQEND"));
    // SEQEND has already closed the polyline, so this vertex belongs to nothing and must be
    // neither appended to it nor kept as an entity.
    d(0, QStringLiteral("VERTEX"))(8, QStringLiteral("0"))(10, 9.0)(20, 9.0);
    // A text hangs on its insertion point unless it has an alignment point.
    d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 1.0)(20, 2.0)(72, QStringLiteral("1"))(
        1, QStringLiteral("  A"));
    // An insert of no block is none: the attribute after it joins the insert before.
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(2, QStringLiteral("B"))(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0);
    // An attribute holds its vertical alignment in group 74, where a text uses 73; group 72 is the
    // horizontal one in both.
    d(0, QStringLiteral("ATTRIB"))(8, QStringLiteral("0"))(10, 1.0)(20, 1.0)(1, QStringLiteral("V"))(
        2, QStringLiteral(" TAG "))(72, QStringLiteral("1"))(74, QStringLiteral("3"));
    d(0, QStringLiteral("SEQEND"))(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const auto& model = doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)].entities;
    // Line, arc, two polylines, text and one insert. The vertices, the attribute and the insert
    // without a block leave no entities of their own.
    ASSERT_EQ(model.size(), 6u);

    const CadEntity& line = model[0];
    EXPECT_EQ(line.points[0].x, 1.5);
    EXPECT_EQ(line.points[1].y, -4.5);
    // Group 39 held 5, which is a thickness. Taken for a line weight it would replace the by-layer
    // value expected here.
    EXPECT_EQ(line.lineWeight, LineWeightByLayer);

    const CadEntity& arc = model[1];
    // With the normal pointing down, x changes sign and an angle a becomes 180 - a. The arc from 0
    // to 90 would thus run from 180 back to 90, so its ends are swapped to keep it
    // counter-clockwise: 90 to 180, around x = -10.
    EXPECT_EQ(arc.points[0].x, -10);
    EXPECT_NEAR(arc.startAngle, M_PI / 2, 1e-12);
    EXPECT_NEAR(arc.endAngle, M_PI, 1e-12);

    const CadEntity& lw = model[2];
    ASSERT_EQ(lw.points.size(), 2u);
    EXPECT_TRUE(lw.closed);
    EXPECT_EQ(lw.elevation, 7);
    EXPECT_EQ(lw.points[0].x, -1);
    // Mirroring reverses the side to which an arc segment bends, so the bulge has to change sign
    // together with x.
    EXPECT_EQ(lw.points[0].bulge, -0.5);
    EXPECT_EQ(lw.points[1].x, -3);

    const CadEntity& polyline = model[3];
    ASSERT_EQ(polyline.points.size(), 2u);
    EXPECT_EQ(polyline.points[1].x, 5);

    const CadEntity& text = model[4];
    EXPECT_EQ(text.text, QStringLiteral("  A"));
    EXPECT_EQ(text.hAlign, 1);
    // The alignment point falls back to the insertion point (1,2), because groups 11 and 21 are
    // absent. Group 72 alone does not supply one.
    EXPECT_EQ(text.points[1].x, 1);
    EXPECT_EQ(text.points[1].y, 2);

    const CadEntity& insert = model[5];
    EXPECT_EQ(insert.kind, K::Insert);
    ASSERT_EQ(insert.attributes.size(), 1u);
    const CadEntity& attribute = insert.attributes[0];
    // The blanks around a tag are dropped, although those at the start of the text above are kept.
    EXPECT_EQ(attribute.tag, QStringLiteral("TAG"));
    EXPECT_EQ(attribute.vAlign, 3);
    // Without an alignment point of its own an attribute hangs on the origin, as drawing programs
    // read it.
    EXPECT_EQ(attribute.points[1].x, 0);
    EXPECT_EQ(attribute.points[1].y, 0);
}

TEST(DxfReader, TablesAndTheEndOfAnUnclosedSection)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("TABLES"))(0, QStringLiteral("TABLE"))(
        2, QStringLiteral("LTYPE"));
    // A complex line type: a dash, a gap holding the letter E, another gap. The element's text
    // comes with a group 9 of its own, and the last gap still belongs to the pattern.
    d(0, QStringLiteral("LTYPE"))(2, QStringLiteral("ELECTRIC"))(70, QStringLiteral("0"))(73, QStringLiteral("3"))(
        40, 20.32)(49, 12.7)(74, QStringLiteral("0"))(49, -3.81)(74, QStringLiteral("2"))(75, QStringLiteral("0"))(
        46, 2.54)(9, QStringLiteral("E"))(49, -3.81)(74, QStringLiteral("0"));
    // BYLAYER is a reference and not a pattern, so it must not enter the list; the size of 1
    // checked below depends on this.
    d(0, QStringLiteral("LTYPE"))(2, QStringLiteral("BYLAYER"))(70, QStringLiteral("0"));
    d(0, QStringLiteral("ENDTAB"))(0, QStringLiteral("TABLE"))(2, QStringLiteral("LAYER"));
    // Flags 5 are 1 for frozen plus 4 for locked, and the colour -3 means colour 3 and switched
    // off. The true colour 16711680 is 0xFF0000. The name has blanks around it that have to go
    // before anything can look it up.
    d(0, QStringLiteral("LAYER"))(2, QStringLiteral(" Walls "))(70, QStringLiteral("5"))(62, QStringLiteral("-3"))(
        6, QStringLiteral("ELECTRIC"))(370, QStringLiteral("50"))(420, QStringLiteral("16711680"));
    d(0, QStringLiteral("ENDTAB"))(0, QStringLiteral("ENDSEC"));
    // The file ends inside its entities.
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d.line(0, 0, 1, 1, QStringLiteral("Walls"));
    const CadDocument doc = readDxf(d.bytes());

    ASSERT_EQ(doc.lineTypes.size(), 1u);
    // Dashes are positive and gaps negative. The lengths add up to 12.7 + 3.81 + 3.81 = 20.32, the
    // total stated in group 40, so a lost last gap would shorten the pattern.
    EXPECT_EQ(doc.lineTypes[0].dashes, std::vector<double>({ 12.7, -3.81, -3.81 }));
    const int walls = doc.layerIndex(QStringLiteral("Walls"));
    ASSERT_GE(walls, 0);
    const CadLayer& layer = doc.layers[size_t(walls)];
    EXPECT_FALSE(layer.on);
    EXPECT_EQ(layer.color, 3);
    EXPECT_TRUE(layer.frozen);
    EXPECT_TRUE(layer.locked);
    // Index 0 is ELECTRIC, the single stored line type: the layer's group 6 holds a name, which is
    // resolved to a position in the list.
    EXPECT_EQ(layer.lineType, 0);
    EXPECT_EQ(layer.lineWeight, 50);
    EXPECT_EQ(layer.trueColor, 0xFF0000);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Line), 1);
    // The line names its layer without blanks, so it must find the trimmed table entry rather than
    // create a second layer.
    EXPECT_EQ(doc.blocks[size_t(doc.currentBlock())].entities.at(0).layer, walls);
    // A section without its end is accepted quietly: the line is kept and no note is left for the
    // user.
    EXPECT_TRUE(doc.loadNotes.isEmpty()) << doc.loadNotes.join(QLatin1Char(' ')).toStdString();
}

TEST(DxfReader, AFileReadInPiecesGivesWhatItsBytesGive)
{
    // Enough pairs for many pieces of the file, a text longer than two pieces, a polyline whose
    // vertices run over several, line ends of both kinds, and a last value without one.
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    for (int i = 0; i < 2000; ++i)
        d.line(i, 0, i, 1);
    d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0)(
        1, QString(40000, QLatin1Char('y')));
    d(0, QStringLiteral("LWPOLYLINE"))(8, QStringLiteral("0"))(90, QStringLiteral("5000"));
    // y repeats every seven vertices, so a vertex lost or doubled at the edge of a piece changes
    // the count or the last point. The last one is (4999, 1), as 4999 = 7 * 714 + 1.
    for (int i = 0; i < 5000; ++i)
        d(10, double(i))(20, double(i % 7));
    d(0, QStringLiteral("ENDSEC"));
    QByteArray bytes = d.bytes();
    // This also matches the end of LWPOLYLINE. Other lines keep the bare line feed, so one file
    // mixes both endings and the reader cannot settle on one from the first line.
    bytes.replace("LINE\n", "LINE\r\n");
    bytes.chop(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pieces.dxf"));
    test::writeFile(path, bytes);
    // The same bytes are read once from disk and once from memory, and both documents go through
    // the same checks. A failure in the first one only points at the reading in pieces.
    const CadDocument fromFile = loadCadFile(path);
    const CadDocument fromBytes = readDxf(bytes);
    for (const CadDocument* doc : { &fromFile, &fromBytes }) {
        const auto& model = doc->blocks[size_t(doc->currentBlock())].entities;
        // 2000 lines, one text and one polyline. The text sits at index 2000 and the polyline at
        // 2001, which the checks below rely on.
        ASSERT_EQ(model.size(), 2002u);
        EXPECT_EQ(model[1999].points[1].x, 1999);
        EXPECT_EQ(model[2000].text.size(), 40000);
        ASSERT_EQ(model[2001].points.size(), 5000u);
        EXPECT_EQ(model[2001].points.back().x, 4999);
        EXPECT_EQ(model[2001].points.back().y, 4999 % 7);
    }
}

TEST(DxfReader, AutoCad2018MTextKeepsItsOwnPlaceHeightAndDirection)
{
    // After code 101 an "Embedded Object" part repeats the entity's codes with other meanings.
    Dxf d;
    d.header(QStringLiteral("AC1032"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // These are the values that count: place (40.5,115), height 10, width 66, attachment 7,
    // direction (0,1) and line spacing 1.5. The direction turns the text by 90 degrees.
    d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbMText"))(10, 40.5)(20, 115.0)(
        30, 0.0)(40, 10.0)(41, 66.0)(46, 0.0)(71, QStringLiteral("7"))(72, QStringLiteral("5"))(
        1, QStringLiteral("Splines"))(11, 0.0)(21, 1.0)(73, QStringLiteral("1"))(44, 1.5);
    // If reading went on past 101, later values would win: the place would become (1,0), the
    // height 66 and the attachment 2. The reader therefore has to ignore these pairs until the
    // next group 0.
    d(101, QStringLiteral("Embedded Object"))(70, QStringLiteral("1"))(10, 1.0)(20, 0.0)(30, 0.0)(11, 40.5)(
        21, 115.0)(31, 0.0)(40, 66.0)(41, 0.0)(42, 44.7)(43, 12.9)(71, QStringLiteral("2"))(72, QStringLiteral("1"))(
        44, 66.0)(45, 12.5)(73, QStringLiteral("0"))(74, QStringLiteral("0"))(46, 7.2);
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const CadEntity& e = firstModelEntity(doc);
    ASSERT_EQ(e.kind, K::MText);
    // The second 10/20 pair would show up as another point or as a moved one, so both the number
    // and the position are checked.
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
        // Picks the function: plainMText also understands braces, formatting codes, paragraphs and
        // stacks, while decodeDxfText is for single-line texts. In plain form a stack is written
        // with a slash, so a 1 followed by the stack 1^2 reads "11/2".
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
        // Builds the form kept for drawing: an opening mark, the upper part, a mark for the kind
        // of stack, the lower part and a closing mark. Either part may be empty, but the kind mark
        // is still there.
        return QString(QChar(StackOpen)) + upper + QChar(mark) + lower + QChar(StackClose);
    };
    // The separator picks the kind: a slash stacks with a bar, a caret as a tolerance and a hash
    // as a diagonal fraction.
    EXPECT_EQ(mtextContent(QStringLiteral("\\S1/2;")), stack(QStringLiteral("1"), StackOver, QStringLiteral("2")));
    // With nothing before the caret the upper part is empty. The blank after it belongs to the
    // lower part and is kept.
    EXPECT_EQ(mtextContent(QStringLiteral("B\\S^ 1;")),
        QStringLiteral("B") + stack(QString(), StackTolerance, QStringLiteral(" 1")));
    EXPECT_EQ(mtextContent(QStringLiteral("\\S3#4;\\P")),
        stack(QStringLiteral("3"), StackDiagonal, QStringLiteral("4")) + QLatin1Char('\n'));
    // Without any separator there is nothing to stack, so the characters pass through with no
    // marks.
    EXPECT_EQ(mtextContent(QStringLiteral("\\Sab;")), QStringLiteral("ab"));

    // A paragraph aligned on its own starts with its mark; the alignment holds for the paragraphs
    // after it, within the braces it stands in.
    const QChar left(ParagraphLeft);
    const QChar centre(ParagraphCentre);
    const QChar right(ParagraphRight);
    struct Aligned {
        // What the cases fix: justified and distributed paragraphs (qj, qd) count as left, "q*"
        // goes back to no mark, and a code with indents alone adds none. An empty paragraph still
        // carries its mark, and a closing brace restores the alignment from before it.
        QString in;
        QString out;
    } aligned[] = {
        { QStringLiteral("\\pxqc;Title\\PBody"), centre + QStringLiteral("Title\n") + centre + QStringLiteral("Body") },
        { QStringLiteral("\\pxqc;Title\\P\\pxql;Body"),
            centre + QStringLiteral("Title\n") + left + QStringLiteral("Body") },
        { QStringLiteral("{\\pxqr;Title}\\PBody"), right + QStringLiteral("Title\nBody") },
        { QStringLiteral("\\pqc;A"), centre + QStringLiteral("A") },
        { QStringLiteral("\\pi-2,l2,qr;A"), right + QStringLiteral("A") },
        { QStringLiteral("\\pxqj;A\\P\\pxqd;B"), left + QStringLiteral("A\n") + left + QStringLiteral("B") },
        { QStringLiteral("\\pxi-2,l2;A"), QStringLiteral("A") },
        { QStringLiteral("\\pxqc;\\P\\pxq*;B"), centre + QStringLiteral("\nB") },
    };
    for (const Aligned& c : aligned)
        EXPECT_EQ(mtextContent(c.in), c.out) << c.in.toStdString();
    // The plain form drops the alignment marks, so searching or copying a text never meets them.
    EXPECT_EQ(plainMText(QStringLiteral("\\pxqc;Title\\PBody")), QStringLiteral("Title\nBody"));
}

// ----- texts in every code page ------------------------------------------------------------------

namespace {

// What a drawing made of these bytes shows as a text, a multi-line text, an attribute, a layer
// name and a block name.
struct ReadStrings {
    // These stay empty when the drawing did not yield the expected entities, so comparing them
    // with a non-empty expectation fails.
    QString text;
    QString mtext;
    QString attrib;
    QString layer;
    QString block;
    QStringList notes;
};

// Puts the same raw bytes into five places of one drawing and returns what each of them became.
// raw() is used so that the bytes reach the reader as given, in whatever page the case names.
ReadStrings readStrings(const QString& version, const QString& codePage, const QByteArray& bytes)
{
    Dxf d;
    // An empty version leaves the header out entirely, which is how the cases without a stated
    // release are made.
    if (!version.isEmpty())
        d.header(version, codePage);
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("BLOCKS"));
    d(0, QStringLiteral("BLOCK")).raw(2, bytes)(70, QStringLiteral("0"))(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("TEXT")).raw(8, bytes)(10, 0.0)(20, 0.0)(40, 1.0).raw(1, bytes);
    // The font group wrapped around the bytes must vanish, and its bar and semicolon must not
    // disturb multi-byte characters next to it.
    d(0, QStringLiteral("MTEXT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0).raw(
        1, "{\\fArial|b0;" + bytes + "}");
    // The insert names its block by the same bytes, so the block is found only if both names were
    // decoded alike.
    d(0, QStringLiteral("INSERT"))(8, QStringLiteral("0"))(66, QStringLiteral("1")).raw(2, bytes)(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("ATTRIB"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0).raw(1, bytes)(
        2, QStringLiteral("TAG"));
    d(0, QStringLiteral("SEQEND"))(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    const auto& model = doc.blocks[size_t(doc.layouts[size_t(doc.modelLayout())].block)].entities;
    ReadStrings r;
    // Stops before indexing if an entity was dropped or an extra one appeared; the caller then
    // sees empty strings.
    if (model.size() != 3)
        return r;
    r.text = model[0].text;
    r.mtext = model[1].text;
    r.attrib = model[2].attributes.empty() ? QString() : model[2].attributes[0].text;
    // A negative index means that no layer was found, which becomes an empty name and not a read
    // outside the list.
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
        // An escape \M+nXXXX carries its own page: 1 is 932, 2 is 950, 3 is 949, 4 is 1361 and 5
        // is 936. So \M+3C3A2 stands for the bytes C3 A2 in page 949 and gives U+CC3D, the same
        // character as the plain bytes do in the ANSI_949 case, even though the drawing names
        // ANSI_1252.
        QByteArray bytes;
        // One expectation serves all five places. Some byte literals are split before an 'e'
        // because a hexadecimal escape takes every hex digit after it, and \xDFe would be a single
        // number.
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
        // The bytes are shown in hexadecimal, as many of them are not printable in the encoding of
        // the test log.
        const std::string what = std::string(c.codePage) + " " + c.bytes.toHex().toStdString();
        EXPECT_EQ(r.text, c.expected) << what;
        EXPECT_EQ(r.mtext, c.expected) << what;
        EXPECT_EQ(r.attrib, c.expected) << what;
        EXPECT_EQ(r.layer, c.expected) << what;
        EXPECT_EQ(r.block, c.expected) << what;
        // A page that is known, or not stated at all, gives no reason for a note.
        EXPECT_TRUE(r.notes.isEmpty()) << what;
    }
}

TEST(DxfText, UnknownCodePageFallsBackToWindows1252AndSaysSo)
{
    const ReadStrings r = readStrings(QStringLiteral("AC1015"), QStringLiteral("ANSI_9999"), "\xB0\x80\x81");
    // Byte 81 has no character in Windows-1252. It is kept as U+0081, so the text stays three
    // characters long.
    EXPECT_EQ(r.text, QStringLiteral("\u00b0\u20ac\u0081")); // no byte is lost
    EXPECT_EQ(r.layer, r.text);
    // One note for the whole drawing, although five strings were decoded with the fallback page.
    ASSERT_EQ(r.notes.size(), 1);
    EXPECT_TRUE(r.notes[0].contains(QStringLiteral("ANSI_9999"))) << r.notes[0].toStdString();
    EXPECT_TRUE(r.notes[0].contains(QStringLiteral("Windows-1252"))) << r.notes[0].toStdString();
}

TEST(DxfText, CodesBecomeCharactersInTextsAndBlanksStay)
{
    // Texts turn the codes into their characters and keep their leading blanks; names keep "%%"
    // as it stands and lose the blanks around them.
    const ReadStrings r = readStrings(QStringLiteral("AC1015"), QStringLiteral("ANSI_1252"), "  %%c25 %%d %%p1 100%%%");
    // Traced: %%c becomes the diameter sign, %%d the degree sign and %%p plus-minus. In "100%%%"
    // the three signs together make one percent sign. Both leading blanks remain.
    EXPECT_EQ(r.text, QStringLiteral("  \u230025 \u00b0 \u00b11 100%"));
    EXPECT_EQ(r.attrib, r.text);
    EXPECT_EQ(r.mtext, r.text);
    // The name lost its two leading blanks but none of its percent signs: decoding the codes here
    // would break the match between a layer and the entities that name it.
    EXPECT_EQ(r.layer, QStringLiteral("%%c25 %%d %%p1 100%%%"));
    // Texts of thousands of characters are kept whole.
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d(0, QStringLiteral("TEXT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0)(40, 1.0)(1, QString(3000, QLatin1Char('x')));
    // The line after the long text shows that the reader is still in step with the pairs: a value
    // cut into two would shift every code after it.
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
    // One bulge for each of the entity's own points. Loop points come later in the points list and
    // have none here, so an index past this vector's end belongs to a loop.
    std::vector<double> bulges;
    QString text;
    double height = 0;
    int color = 0;
    int layer = 0;
};

// Flattens the current block into simple pieces so that a test can compare coordinates, whatever
// nesting or composite entity they came from. Points are mapped to drawing coordinates, and colour
// and layer are taken from the visit, where by-block and by-layer values are already resolved.
std::vector<Piece> drawnPieces(const CadDocument& doc)
{
    std::vector<Piece> out;
    doc.forEachEntity(doc.currentBlock(), [&](const CadDocument::Visit& v) {
        const CadEntity& e = v.entity;
        // Containers are left out of the list, but Continue makes the walk go on into their
        // blocks. Composite kinds such as a multiline or a multileader are recognised by the block
        // that holds their parts.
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

// The pieces of that kind through exactly these points, in this order or the other.
int countPieces(const std::vector<Piece>& pieces, CadEntityKind kind, const std::vector<QPointF>& points)
{
    // Counts instead of searching, so that a part drawn twice fails a test that expects 1.
    int n = 0;
    for (const Piece& p : pieces) {
        if (p.kind != kind || p.points.size() != points.size())
            continue;
        // Both directions are followed in a single pass, since the order in which a line or cap
        // was built is of no interest here. For two points, "backward" compares the first with the
        // last and the last with the first.
        bool forward = true;
        bool backward = true;
        for (size_t i = 0; i < points.size(); ++i) {
            forward = forward && near(p.points[i], points[i]);
            backward = backward && near(p.points[i], points[points.size() - 1 - i]);
        }
        // The two flags are joined before adding, so a piece that matches both ways counts once.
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
    // Group 340 refers to the style by its handle A1, the same handle that mlineDrawing writes in
    // group 5 of the style. Groups 72 and 73 announce two vertices and two elements, which must
    // agree with the loops below.
    d(0, QStringLiteral("MLINE"))(8, layer)(100, QStringLiteral("AcDbMline"))(2, QStringLiteral("WALL"))(
        340, QStringLiteral("A1"))(40, 1.0)(70, QStringLiteral("0"))(71, QString::number(flags))(
        72, QStringLiteral("2"))(73, QStringLiteral("2"))(10, x0)(20, y)(30, 0.0);
    for (double x : { x0, x1 }) {
        // Each vertex has a position, a direction along x and a mitre along y. The element offsets
        // are measured along the mitre, which is why 0.5 and -0.5 become lines at y + 0.5 and y -
        // 0.5.
        d(11, x)(21, y)(31, 0.0)(12, 1.0)(22, 0.0)(32, 0.0)(13, 0.0)(23, 1.0)(33, 0.0);
        // Every vertex repeats the parameters for both elements, in the order of the style. The
        // first 41 is the offset, the second the start of the line, and 75 says that no fill
        // parameters follow.
        for (double offset : { half, -half })
            d(74, QStringLiteral("2"))(41, offset)(41, 0.0)(75, QStringLiteral("0"));
    }
}

Dxf mlineDrawing(int styleFlags, int mlineFlags)
{
    Dxf d = layerTable({ { QStringLiteral("WALLS"), 1, 0 }, { QStringLiteral("ICE"), 3, 1 } });
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    addMLine(d, 0, 10, 0, 0.5, mlineFlags, QStringLiteral("WALLS"));
    // Far away from the first one, so its parts are easy to tell apart by x and would show at once
    // if they counted towards the extents.
    addMLine(d, 1000, 2000, 1000, 0.5, mlineFlags, QStringLiteral("ICE")); // frozen: no extents
    d(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("OBJECTS"));
    // The style follows the entities, as OBJECTS is a later section. The reader cannot build the
    // parts while it reads an MLINE; it has to wait until the styles are known.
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
    // Style flags 16 and 256 ask for square caps at the start and at the end; flag 1 of the
    // multiline itself only says that it has vertices.
    const CadDocument doc = readDxf(mlineDrawing(16 | 256, 1).bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::MLine), 2);
    const std::vector<Piece> pieces = drawnPieces(doc);
    const int walls = doc.layerIndex(QStringLiteral("WALLS"));
    EXPECT_EQ(countPieces(pieces, K::Polyline, { { 0, 0.5 }, { 10, 0.5 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Polyline, { { 0, -0.5 }, { 10, -0.5 } }), 1);
    // A square cap is a plain line joining the outer elements, here from 0.5 to -0.5 at x = 0 and
    // again at x = 10.
    EXPECT_EQ(countPieces(pieces, K::Line, { { 0, 0.5 }, { 0, -0.5 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 10, 0.5 }, { 10, -0.5 } }), 1);
    for (const Piece& p : pieces) {
        // Leaves out the frozen multiline, which starts at x = 1000 and is on another layer.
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
    // A point (x,y) lands on the pixel (18x + 10, 100 - 18y). Pixel column 100 is thus x = 5, the
    // middle of the multiline; rows 91 and 109 are its elements at 0.5 and -0.5, and row 100 is
    // the empty space between them.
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
    // A round cap is a polyline of two points with a bulge. The elements have two points as well,
    // but their bulge is zero, so the bulge is what tells them apart.
    for (const Piece& p : pieces)
        if (p.kind == K::Polyline && p.points.size() == 2 && p.bulges[0] != 0)
            middles.push_back(bulgeMiddle(p.points[0], p.points[1], p.bulges[0]));
    ASSERT_EQ(middles.size(), 2u); // the end caps of both multilines
    // The cap joins (10,0.5) and (10,-0.5) as a half circle of radius 0.5, so its middle is at
    // (10.5,0). A bulge of the wrong sign would put it inside, at 9.5.
    EXPECT_TRUE(near(middles[0], QPointF(10.5, 0))) << middles[0].x() << "," << middles[0].y();
    // The fill of one multiline is a hatch whose boundary has the four corners of its single
    // segment. Both multilines are counted, the frozen one too, as the walk visits it.
    const auto fills = std::count_if(
        pieces.begin(), pieces.end(), [](const Piece& p) { return p.kind == K::Hatch && p.points.size() == 4; });
    EXPECT_EQ(fills, 2);
}

TEST(DxfKinds, MultiLeaderDrawsItsLeaderArrowDoglegAndText)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // The codes change meaning with the nesting: 304 is the text inside CONTEXT_DATA but opens
    // LEADER_LINE inside LEADER, and 40 is the scale in the first and the dogleg's length in the
    // second. The closing 305, 303 and 301 lead back out, so both the markers and their order
    // matter.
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
    // The leader lands at (10,10), and its direction (1,0) times the length 2 gives the dogleg's
    // end (12,10).
    EXPECT_EQ(countPieces(pieces, K::Line, { { 10, 10 }, { 12, 10 } }), 1) << "dogleg";
    // A closed arrowhead four units long with its tip on the leader's first point.
    const double k = 4 / std::sqrt(2.0);
    // The leader rises at 45 degrees, so lengths along and across it are divided by the root of
    // two. The base centre is at k = 2.83 on both axes and the half width 4/6 shifts the corners
    // by w = 0.47, to about (2.36,3.30) and (3.30,2.36).
    const double w = 4.0 / 6 / std::sqrt(2.0);
    // A solid has four corners, so the triangle names its last one twice.
    EXPECT_EQ(countPieces(pieces, K::Solid, { { 0, 0 }, { k - w, k + w }, { k + w, k - w }, { k + w, k - w } }), 1);
    ASSERT_EQ(countKind(pieces, K::MText), 1);
    const auto text = std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.kind == K::MText; });
    EXPECT_EQ(text->text, QStringLiteral("Note\nSecond"));
    EXPECT_TRUE(near(text->points[0], QPointF(12.5, 11)));
    EXPECT_DOUBLE_EQ(text->height, 2);
    // The group 62 of the multileader reaches all of its parts, the text included, through the
    // visit's resolved colour.
    for (const Piece& p : pieces)
        EXPECT_EQ(p.color, 5) << "by block: the multileader's colour";
}

TEST(DxfKinds, WipeoutHidesWhatCameBeforeItAndNotWhatCameAfter)
{
    struct Case {
        const char* what;
        bool frameVariable; // WIPEOUTVARIABLES present with frames off
        // The wipeout has to hide what is below it even when hatches are not filled, so it cannot
        // depend on this option.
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
        // Entities are drawn in file order: this line comes before the wipeout and the one at x =
        // 100 after it. Swapping them would reverse what the pixel checks expect.
        d.line(10, 100, 190, 100);
        // An image of one pixel with its corner at (50,50) and sides of 100. The boundary is given
        // in pixels around the pixel's centre, so -0.5 to 0.5 covers all of it and the hidden
        // square runs from 50 to 150 on both axes.
        d(0, QStringLiteral("WIPEOUT"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbWipeout"))(
            90, QStringLiteral("0"))(10, 50.0)(20, 50.0)(30, 0.0)(11, 100.0)(21, 0.0)(31, 0.0)(12, 0.0)(22, 100.0)(
            32, 0.0)(13, 1.0)(23, 1.0)(70, QStringLiteral("7"))(71, QStringLiteral("1"))(91, QStringLiteral("2"))(
            14, -0.5)(24, -0.5)(14, 0.5)(24, 0.5);
        d.line(100, 10, 100, 190);
        d(0, QStringLiteral("ENDSEC"));
        // Without this object the frame is drawn; with it, a 0 in group 70 turns frames off for
        // the whole drawing.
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
        // The four samples are a point on the first line left of the square, one on that line
        // inside it, one on the later line inside it, and one on the square's left edge away from
        // both lines.
        EXPECT_EQ(img.pixelColor(30, 100), foreground) << c.what << ": the earlier line outside";
        EXPECT_EQ(img.pixelColor(70, 100), background) << c.what << ": the earlier line under the wipeout";
        EXPECT_EQ(img.pixelColor(100, 70), foreground) << c.what << ": the later line over it";
        // Comparing two truths checks both ways: the edge has the foreground colour exactly when
        // the variable is absent.
        EXPECT_EQ(img.pixelColor(50, 120) == foreground, !c.frameVariable) << c.what << ": frame";
    }
}

TEST(DxfKinds, XLineAndRayStopAtTheExtents)
{
    Dxf d;
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    d.line(0, 0, 100, 50);
    // Endless lines are cut at the box of the other entities, here 100 by 50. Through (50,25) at
    // 45 degrees the line meets y = 0 at x = 25 and y = 50 at x = 75, so the upper and lower edges
    // stop it before the sides do.
    d(0, QStringLiteral("XLINE"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbXline"))(10, 50.0)(20, 25.0)(
        30, 0.0)(11, std::sqrt(0.5))(21, std::sqrt(0.5))(31, 0.0);
    // A ray runs one way only: it starts at its own point and ends at x = 100, with nothing to the
    // left of 50.
    d(0, QStringLiteral("RAY"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbRay"))(10, 50.0)(20, 25.0)(30, 0.0)(
        11, 1.0)(21, 0.0)(31, 0.0);
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::XLine), 1);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Ray), 1);
    const std::vector<Piece> pieces = drawnPieces(doc);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 25, 0 }, { 75, 50 } }), 1);
    EXPECT_EQ(countPieces(pieces, K::Line, { { 50, 25 }, { 100, 25 } }), 1);
    // The cut lines must not push the extents outward, since the extents are what they were cut
    // to. The box stays that of the ordinary line.
    EXPECT_EQ(doc.extents(doc.modelLayout()), doc.blockExtents(doc.currentBlock()));
    const CadBox box = doc.extents(doc.modelLayout());
    EXPECT_DOUBLE_EQ(box.minX, 0);
    EXPECT_DOUBLE_EQ(box.maxX, 100);
    EXPECT_DOUBLE_EQ(box.maxY, 50);
}

TEST(DxfKinds, ToleranceFrameBoxesAndSymbols)
{
    Dxf d;
    // The frame takes its size from these variables. One row is the text height plus a gap above
    // and below, 2.5 + 2 * 0.625 = 3.75, so it reaches 1.875 to either side of y = 20.
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("HEADER"))(9, QStringLiteral("$DIMTXT"))(40, 2.5)(
        9, QStringLiteral("$DIMGAP"))(40, 0.625);
    d(0, QStringLiteral("ENDSEC"))(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // "%%v" separates the cells. A letter in the gdt font is a symbol, and j becomes the position
    // sign. The two separators at the end leave empty cells, which get neither a box nor a text.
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
            // points[1] is the alignment point. The text is aligned by its middle, so this lies on
            // the row's centre line and not on the baseline.
            EXPECT_NEAR(p.points[1].y(), 20, 1e-9) << "centred on the row";
        }
    EXPECT_EQ(texts, QStringList({ QStringLiteral("\u2316"), QStringLiteral("\u23000.5"), QStringLiteral("A") }));
    // Three boxes side by side, one row high, the first starting at the insertion point.
    std::vector<const Piece*> boxes;
    for (const Piece& p : pieces)
        if (p.kind == K::Polyline)
            boxes.push_back(&p);
    ASSERT_EQ(boxes.size(), 3u);
    // Follows the right edge from box to box: each must start where the one before it ended,
    // whatever width its text gave it. The exact widths depend on the font and are not checked.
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
    // The 10/20 pair of a dimension is a definition point and no insertion point, so nothing is
    // taken from it to move the block.
    d(0, QStringLiteral("ARC_DIMENSION"))(8, QStringLiteral("0"))(100, QStringLiteral("AcDbDimension"))(
        2, QStringLiteral("*D2"))(10, 0.0)(20, 0.0)(70, QStringLiteral("37"));
    d(0, QStringLiteral("ENDSEC"));
    const CadDocument doc = readDxf(d.bytes());
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::Table), 1);
    EXPECT_EQ(countOf(doc, doc.modelLayout(), K::ArcDimension), 1);
    const std::vector<Piece> pieces = drawnPieces(doc);
    // The table's direction (0,1) turns its block by 90 degrees: the line to (10,0) goes to
    // (0,10), and moved by (100,50) it ends at (100,60). The pair (7,7) after the cell's text must
    // not replace the insertion point.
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
    // A light inside a block counts as well, so together with the one in the model the note says 2
    // LIGHT.
    d(0, QStringLiteral("LIGHT"))(8, QStringLiteral("0"))(10, 0.0)(20, 0.0);
    d(0, QStringLiteral("ENDBLK"))(0, QStringLiteral("ENDSEC"));
    d(0, QStringLiteral("SECTION"))(2, QStringLiteral("ENTITIES"));
    // All of these get the same made-up body. Its group 1 is data of the solid and not a text to
    // show, and none of its pairs may leave geometry behind.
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
    // Two regions, one each of 3DSOLID, BODY and OLE2FRAME, and the line. LIGHT and
    // ACAD_PROXY_ENTITY have no kind of their own in the model and are found only in the note.
    EXPECT_EQ(drawnPieces(doc).size(), 6u); // counted, with nothing to draw
    const CadBox box = doc.extents(doc.modelLayout());
    // Only the line adds to the box. An undrawn kind that contributed a default point or size
    // would move this edge.
    EXPECT_DOUBLE_EQ(box.maxX, 1);
    ASSERT_EQ(doc.loadNotes.size(), 1);
    // The kinds are listed by falling count, and equal counts in the order in which they were
    // first met: LIGHT comes before REGION because the block section is read first. ATTDEF is not
    // in the list.
    EXPECT_EQ(doc.loadNotes[0],
        QStringLiteral("Not drawn: 2 LIGHT, 2 REGION, 1 3DSOLID, 1 BODY, 1 OLE2FRAME, 1 ACAD_PROXY_ENTITY (kinds of "
                       "entity that cannot be read here)."));
}
