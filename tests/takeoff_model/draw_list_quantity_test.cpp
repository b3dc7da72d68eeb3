/*
 * Checks the quantities that a draw list engine derives from drawn points: section and continuous
 * lengths, areas, counts, rounding and result texts. A typical case sets kind and scale, fills the
 * current point list with actions in dot coordinates, runs a calculation and then reads the stored
 * result, so the setup has to come first. Tests driven by a table reuse one engine for their rows,
 * so a row has to overwrite or clear what the row before it left. Expected values follow from dots
 * / resolution * factor: 200 dots at 200 per inch with factor 4 make 4 ft. The last tests change
 * points, scale, cell or text format between calculation and reading.
 */
#include "takeoff_model/custom_draw_list.h"

#include "engine_test_support.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zorvex;
using zorvex::test::Pt;

namespace {

constexpr double Pi = std::numbers::pi;

class Quantity : public test::EngineTest { };

// How a case measures: units, axis units, resolution and both factors, dual scale and skew.
struct Measure {
    // The case names show the values in use: 1 is imperial, 2 metric and 3 engineering. Lengths
    // come out in feet for 1 and 3 and in metres for 2.
    int units = 1;
    // The paper unit in which res counts dots: 1 for inches, 2 for centimetres. It is independent
    // of units, so a metric length can come from axes in inches: 200 dots at 200 per inch are 1 in
    // = 2.54 cm, which is 2.54 m at factor 1.
    int axisUnits = 1;
    double res = 200;
    // Real length per unit of paper: feet per inch for units 1 and 3, metres per centimetre for
    // units 2. A quarter inch to the foot is therefore 4, and 1:100 is 1.
    double adj = 4;
    double adjY = 0; // dual scale when above 0
    // Angle in radians by which both axes are turned. A positive angle turns the horizontal axis
    // towards +y and the vertical one towards -x.
    double skew = 0;
};

// Writes every setting, including the ones a case leaves at their defaults. Without that, a dual
// scale or skew from one row would still be in force for the next row on the same engine.
void apply(TKroAdvDrawListOS& engine, const Measure& s)
{
    engine.SetUnits(s.units);
    engine.XAxis()->axUnits = static_cast<std::uint16_t>(s.axisUnits);
    engine.YAxis()->axUnits = static_cast<std::uint16_t>(s.axisUnits);
    engine.XRes = s.res;
    engine.YRes = s.res;
    engine.SetDualScale(s.adjY > 0);
    engine.SetAdjFactor(s.adj);
    engine.SetAdjFactorY(s.adjY);
    engine.SetScaleSkew(s.skew);
}

// Sine and cosine of the Pi / 6 skew. They place end points exactly 200 dots along a turned axis,
// so that the expected length depends on one factor alone.
const double Sin30 = 0.5;
const double Cos30 = std::sqrt(3.0) / 2;

} // namespace

TEST_F(Quantity, SectionLengthsInEveryUnitSystemAndScale)
{
    struct Case {
        const char* name;
        Measure setup;
        std::vector<Pt> pts;
        double length;
        int count;
    };
    // The diagonal on dual scale is 1 in along both axes, so 4 ft across and 8 ft up, and sqrt(16
    // + 64) = sqrt(80). In the skewed cases the end point lies on a turned axis: the horizontal
    // one must give 4 and the vertical one 8, which would fail if the factors were applied to the
    // unturned x and y. The deduction is 100 dots, or 2 ft, leaving 4 - 2 = 2.
    const std::vector<Case> cases = {
        { "quarter inch to the foot", {}, { { daMove, 0, 0 }, { daLine, 200, 0 } }, 4, 2 },
        { "metric 1:100 in centimetres", { 2, 2, 200 / 2.54, 1 }, { { daMove, 0, 0 }, { daLine, 200, 0 } }, 2.54, 2 },
        { "metric with the axes in inches", { 2, 1, 200, 1 }, { { daMove, 0, 0 }, { daLine, 200, 0 } }, 2.54, 2 },
        { "engineering 1\"=20'", { 3, 1, 200, 20 }, { { daMove, 0, 0 }, { daLine, 0, 200 } }, 20, 2 },
        { "imperial with the axes in centimetres", { 1, 2, 200 / 2.54, 4 }, { { daMove, 0, 0 }, { daLine, 200, 0 } }, 4,
            2 },
        { "dual scale, vertical", { 1, 1, 200, 4, 8 }, { { daMove, 0, 0 }, { daLine, 0, 200 } }, 8, 2 },
        { "dual scale, diagonal", { 1, 1, 200, 4, 8 }, { { daMove, 0, 0 }, { daLine, 200, 200 } }, std::sqrt(80.0), 2 },
        { "skewed horizontal axis", { 1, 1, 200, 4, 8, Pi / 6 },
            { { daMove, 0, 0 }, { daLine, 200 * Cos30, 200 * Sin30 } }, 4, 2 },
        { "skewed vertical axis", { 1, 1, 200, 4, 8, Pi / 6 },
            { { daMove, 0, 0 }, { daLine, -200 * Sin30, 200 * Cos30 } }, 8, 2 },
        { "a deduction section subtracts", {},
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daNegMove, 0, 100 }, { daLine, 100, 100 } }, 2, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kind(taSecLine);
        apply(engine, c.setup);
        // AddPoint appends, so the points of the previous row have to go first.
        points({});
        TKroPointList* list = engine.CurrentList();
        for (const Pt& p : c.pts)
            list->AddPoint(p.action, { p.x, p.y });
        EXPECT_EQ(engine.CalcSecLength(), 2);
        // Points are stored to a thousandth of a dot.
        EXPECT_NEAR(engine.digLength(), c.length, 1e-5);
        // The count includes moves as well as line ends, and deduction points add to it although
        // their length is subtracted: the last row has length 2 but count 4.
        EXPECT_EQ(engine.CountValue(), c.count);
    }
}

// A continuous length measures its segments two at a time; it comes out bit for bit as the same
// points measured as sections, one segment at a time, whatever the scale, with an odd or even
// number of segments and with a segment of no length.
TEST_F(Quantity, ContinuousLengthIsExactlyItsSegmentsOneByOne)
{
    // Plain imperial, metric, dual scale, and dual scale with skew, so that the comparison covers
    // different conversions from dots to lengths.
    const Measure setups[] = { {}, { 2, 2, 200 / 2.54, 1 }, { 1, 1, 200, 4, 8 }, { 1, 1, 200, 4, 8, Pi / 6 } };
    std::vector<Pt> pts;
    // Dividing by 7 and 3 gives coordinates that are not round numbers, so a different order of
    // floating-point operations would be likely to show in the last bits.
    for (int i = 0; i < 40; ++i)
        pts.push_back({ i == 0 ? daMove : daLine, std::round(100000 * std::sin(i * 0.7)) / 7,
            std::round(100000 * std::cos(i * 1.3)) / 3 });
    // Repeats the last point to form the segment of no length. The list now holds 41 points.
    pts.push_back(pts.back());
    pts.back().action = daLine;
    for (const Measure& setup : setups) {
        // 40 points make 39 segments, an odd number that leaves one without a partner; 41 points
        // make 40 segments, the last of them with no length.
        for (const std::size_t n : { pts.size() - 1, pts.size() }) {
            SCOPED_TRACE(testing::Message() << setup.adjY << " " << setup.skew << " " << n);
            double measured[2] = {};
            for (const bool sections : { false, true }) {
                kind(sections ? taSecLine : taContLine);
                apply(engine, setup);
                points({});
                for (std::size_t i = 0; i < n; ++i)
                    engine.CurrentList()->AddPoint(pts[i].action, { pts[i].x, pts[i].y });
                EXPECT_NE(sections ? engine.CalcSecLength() : engine.CalcContLength(), 0);
                // The bool serves as index: false stores the continuous length in measured[0],
                // true the section length in measured[1].
                measured[sections] = engine.digLength();
            }
            // Two zero results would also compare equal, so this makes sure that something was
            // measured.
            EXPECT_GT(measured[0], 0);
            // Deliberately an exact comparison, not EXPECT_NEAR: a change in the order of
            // summation that shifts the last bit must fail here.
            EXPECT_EQ(measured[0], measured[1]);
        }
    }
}

// The return value tells an empty list (1, with length 0) from a list that holds points (2). A
// lone move already gives 2, although it has no segment to measure.
TEST_F(Quantity, SectionLengthResultsTextsAndEmptyLists)
{
    imperial();
    kind(taSecLine);
    points({ { daMove, 0, 0 }, { daLine, 200, 0 } });
    engine.SetDecimalSeparator(1);
    EXPECT_EQ(engine.CalcSecLength(), 2);
    EXPECT_EQ(engine.digLengthString(), "4.00");
    EXPECT_EQ(engine.CountString(), "2");
    points({});
    EXPECT_EQ(engine.CalcSecLength(), 1);
    EXPECT_EQ(engine.digLength(), 0);
    points({ { daMove, 0, 0 } });
    EXPECT_EQ(engine.CalcSecLength(), 2);
}

// The sign of a deduction depends on the kind. For taContLine the negative run is subtracted, 8 -
// 2 = 6 ft. For taArea the same kind of run is part of the perimeter and is added: 4 ft out and 4
// ft back for both outlines give 16.
TEST_F(Quantity, ContinuousLengthsOfLinesShapesAndArcs)
{
    struct Case {
        const char* name;
        TTabletAction kind;
        Measure setup;
        std::vector<Pt> pts;
        double length;
        double tolerance;
    };
    const double r = 0.5 * 4; // a radius of 100 dots at 200 dpi, in feet
    // On a single scale a circle is measured by formula, 2 * Pi * 2 ft. Dual scale switches to
    // chords of 2 degrees, even when both factors are 4: a full circle is 180 chords of 2 * r *
    // sin(1 degree), about 12.5657 instead of 12.5664, and a half circle is 90 of them. The
    // three-quarter arc starts at 0 degrees, passes 90 and ends at 270 around (100, 100), so the
    // middle point decides which way round it goes. With three points on a line, an arc falls back
    // to its chord but a circle measures 0.
    const std::vector<Case> cases = {
        { "polyline", taContLine, {}, { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 100 } }, 6, 1e-9 },
        { "two runs", taContLine, {}, { { daMove, 0, 0 }, { daLine, 200, 0 }, { daMove, 0, 100 }, { daLine, 0, 300 } },
            8, 1e-9 },
        { "deduction run outside an area", taContLine, {},
            { { daMove, 0, 0 }, { daLine, 400, 0 }, { daNegMove, 0, 100 }, { daLine, 100, 100 } }, 6, 1e-9 },
        { "closed square", taArea, {},
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 }, { daClose, 0, 0 } }, 16,
            1e-9 },
        { "deduction perimeter inside an area adds", taArea, {},
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daClose, 0, 0 }, { daNegMove, 0, 0 }, { daLine, 200, 0 },
                { daClose, 0, 0 } },
            16, 1e-9 },
        { "rectangle", taArea, {}, { { daRect1, 0, 0 }, { daRect2, 200, 0 }, { daRect3, 200, 100 } }, 12, 1e-9 },
        { "three-point circle", taArea, {}, { { daCircle1, 0, 100 }, { daCircle2, 100, 0 }, { daCircle3, 200, 100 } },
            2 * Pi * r, 1e-9 },
        { "three-point circle on dual axes", taArea, { 1, 1, 200, 4, 4 },
            { { daCircle1, 0, 100 }, { daCircle2, 100, 0 }, { daCircle3, 200, 100 } }, 180 * 2 * r * std::sin(Pi / 180),
            1e-9 },
        { "counter-clockwise half circle", taContLine, {},
            { { daMove, 200, 0 }, { daArc2, 100, 100 }, { daArc3, 0, 0 } }, Pi * r, 1e-5 },
        { "clockwise half circle", taContLine, {}, { { daMove, 0, 0 }, { daArc2, 100, 100 }, { daArc3, 200, 0 } },
            Pi * r, 1e-5 },
        { "three-quarter arc", taContLine, {}, { { daMove, 200, 100 }, { daArc2, 100, 200 }, { daArc3, 100, 0 } },
            1.5 * Pi * r, 1e-5 },
        { "half circle on dual axes", taContLine, { 1, 1, 200, 4, 4 },
            { { daMove, 200, 0 }, { daArc2, 100, 100 }, { daArc3, 0, 0 } }, 90 * 2 * r * std::sin(Pi / 180), 1e-5 },
        { "arc through three points on a line is its chord", taContLine, {},
            { { daMove, 0, 0 }, { daArc2, 100, 0 }, { daArc3, 200, 0 } }, 4, 1e-9 },
        { "circle through three points on a line has no length", taArea, {},
            { { daCircle1, 0, 0 }, { daCircle2, 100, 0 }, { daCircle3, 200, 0 } }, 0, 1e-9 },
        { "metric square", taArea, { 2, 2, 200 / 2.54, 1 },
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 }, { daClose, 0, 0 } },
            4 * 2.54, 1e-9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kind(c.kind);
        apply(engine, c.setup);
        points({});
        TKroPointList* list = engine.CurrentList();
        for (const Pt& p : c.pts)
            list->AddPoint(p.action, { p.x, p.y });
        EXPECT_EQ(engine.CalcContLength(), 2);
        EXPECT_NEAR(engine.digLength(), c.length, c.tolerance);
    }
}

// Rounding applies to the finished sum and not to its parts, for sections and continuous runs
// alike. 20 dots are 0.4 ft, so ten pieces reach 4 ft before the whole-foot step is applied.
TEST_F(Quantity, LengthsAreRoundedOnceOnTheTotal)
{
    imperial();
    rounding(1, false);
    // Ten sections of 0.4 ft: rounding each would give 0 ft.
    TKroPointList* list = engine.CurrentList();
    for (int i = 0; i < 10; ++i) {
        list->AddPoint(daMove, { 0, 10.0 * i });
        list->AddPoint(daLine, { 20, 10.0 * i });
    }
    kind(taSecLine);
    engine.CalcSecLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 4);
    // The same ten pieces as one continuous run.
    points({});
    // The pointer was taken before points({}) and is used again here, so the test relies on that
    // call emptying the current list rather than replacing it.
    list->AddPoint(daMove, { 0, 0 });
    for (int i = 1; i <= 10; ++i)
        list->AddPoint(daLine, { 20.0 * i, 0 });
    kind(taContLine);
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 4);
    // Round Up: 3.1 ft goes to the next foot, 3 ft stays.
    rounding(1, true);
    // 155 dots / 200 * 4 = 3.1 ft, and the 150 dots further down are exactly 3 ft.
    points({ { daMove, 0, 0 }, { daLine, 155, 0 } });
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 4);
    points({ { daMove, 0, 0 }, { daLine, 150, 0 } });
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 3);
}

TEST_F(Quantity, RoundQuantityForEveryCode)
{
    struct Case {
        int units;
        int code;
        bool up;
        double value;
        double expected;
    };
    // A code selects a step, and its meaning depends on units: code 3 is a third of a foot for
    // units 1 but a tenth for units 2. Imperial code 5 has steps of 1 / 1.5: 3.3 * 1.5 = 4.95,
    // rounded to 5, and 5 / 1.5 = 3.33. Code 7 has steps of 2, so 3.3 becomes 4. Codes 0 and 8
    // leave the value alone. Ties go to the even step, 2.5 to 2 and 3.5 to 4. Rounding up means
    // towards plus infinity, so -3.1 becomes -3.
    const Case cases[] = {
        { 1, 0, false, 3.3, 3.3 },
        { 1, 1, false, 3.3, 3 },
        { 1, 1, false, 2.5, 2 },
        { 1, 1, false, 3.5, 4 },
        { 1, 2, false, 3.3, 3.5 },
        { 1, 3, false, 3.3, 10.0 / 3 },
        { 1, 4, false, 3.3, 3.25 },
        { 1, 5, false, 3.3, 5 / 1.5 },
        { 1, 6, false, 3.3, 40.0 / 12 },
        { 1, 7, false, 3.3, 4 },
        { 3, 2, false, 3.3, 3.5 },
        { 1, 8, false, 3.3, 3.3 },
        { 2, 1, false, 3.3, 3 },
        { 2, 2, false, 3.3, 3.5 },
        { 2, 3, false, 3.33, 3.3 },
        { 2, 4, false, 3.333, 3.33 },
        { 2, 5, false, 3.333, 3.333 },
        { 1, 1, true, 3.1, 4 },
        { 1, 1, true, 3.0, 3 },
        { 1, 1, true, 2.0, 2 },
        { 1, 7, true, 2.0, 2 },
        { 1, 7, true, 2.1, 4 },
        { 1, 6, true, 1.0, 1 },
        { 2, 3, true, 1.21, 1.3 },
        // 0.1 + 0.2 lies a hair above 0.3: still on the 10 cm step.
        { 2, 3, true, 0.1 + 0.2, 0.3 },
        { 1, 1, true, -3.1, -3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "units " << c.units << " code " << c.code << " up " << c.up << " value " << c.value);
        // The units have to be set as well as the code, since the table mixes units that read the
        // same code differently.
        engine.SetUnits(c.units);
        rounding(c.code, c.up);
        EXPECT_NEAR(engine.RoundQuantity(c.value), c.expected, 1e-12);
    }
}

TEST_F(Quantity, AreasOfPolygonsShapesAndDeductions)
{
    struct Case {
        const char* name;
        Measure setup;
        std::vector<Pt> pts;
        double area;
        double tolerance;
    };
    const std::vector<Pt> square
        = { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 }, { daClose, 0, 0 } };
    // Takes its first list by value, so square itself stays unchanged for the rows that follow.
    auto with = [](std::vector<Pt> a, const std::vector<Pt>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const double r2 = 0.25 * 16; // (100 dots at 200 dpi)² in square feet
    // A square inch at factor 4 is 16 square feet, and dual scale multiplies both factors, 4 * 8 =
    // 32. Negative outlines subtract whatever their shape: a quarter of the square is 4, which
    // leaves 12. A polygon counts as closed by daClose or by a last point equal to its first, as
    // in the triangle of 16 / 2 = 8. The half disc has a wider tolerance because its arc is
    // sampled into chords, which lie inside the true curve. Circle highlights, comments and arrows
    // add nothing.
    const std::vector<Case> cases = {
        { "square", {}, square, 16, 1e-9 },
        { "square minus the same square", {},
            with(square,
                { { daNegMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 },
                    { daClose, 0, 0 } }),
            0, 1e-9 },
        { "square with a quarter cut out", {},
            with(square,
                { { daNegMove, 0, 0 }, { daLine, 100, 0 }, { daLine, 100, 100 }, { daLine, 0, 100 },
                    { daClose, 0, 0 } }),
            12, 1e-9 },
        { "polygon closed by its last point", {},
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 0 } }, 8, 1e-9 },
        { "rectangle", {}, { { daRect1, 0, 0 }, { daRect2, 200, 0 }, { daRect3, 200, 100 } }, 8, 1e-9 },
        { "square minus a rectangle", {},
            with(square, { { daNegRect1, 0, 0 }, { daRect2, 200, 0 }, { daRect3, 200, 100 } }), 8, 1e-9 },
        { "three-point circle", {}, { { daCircle1, 0, 100 }, { daCircle2, 100, 0 }, { daCircle3, 200, 100 } }, Pi * r2,
            1e-9 },
        { "square minus a circle", {},
            with(square, { { daNegCircle1, 0, 100 }, { daCircle2, 100, 0 }, { daCircle3, 200, 100 } }), 16 - Pi * r2,
            1e-9 },
        { "half disc bounded by an arc", {},
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daArc2, 100, 100 }, { daArc3, 0, 0 }, { daClose, 0, 0 } },
            Pi * r2 / 2, 5e-3 },
        { "centre-and-radius highlight is markup", {},
            with(square,
                { {
                      daCircleCtr,
                      100,
                      100,
                  },
                    { daCircleRad, 150, 100 } }),
            16, 1e-9 },
        { "comment and arrow lines are markup", {},
            with(square,
                { { daAnnotateStart, 10, 10 }, { daAnnotateFont, 0, 0 }, { daAnnotateLine, 0, 0 },
                    { daAnnotateEnd, 0, 0 }, { daArrowStart, 5, 5 }, { daArrowPoint, 50, 5 }, { daArrowEnd, 0, 0 } }),
            16, 1e-9 },
        { "metric square of 2.54 m", { 2, 2, 200 / 2.54, 1 }, square, 2.54 * 2.54, 1e-9 },
        { "dual scale", { 1, 1, 200, 4, 8 }, square, 32, 1e-9 },
        { "engineering 1\"=10'", { 3, 1, 200, 10 }, square, 100, 1e-9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kind(taArea);
        apply(engine, c.setup);
        points({});
        TKroPointList* list = engine.CurrentList();
        for (const Pt& p : c.pts)
            list->AddPoint(p.action, { p.x, p.y });
        // The list of messages is cleared for each row, so the check below sees only what this
        // calculation reported.
        messages.clear();
        EXPECT_EQ(engine.CalcArea(true), 1);
        EXPECT_NEAR(engine.digArea(), c.area, c.tolerance);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(Quantity, AreasThatCannotBeComputedReportFailure)
{
    struct Case {
        const char* name;
        // Decides whether the unclosed polygon is reported. The result code is 2 either way.
        bool showErrors;
        std::vector<Pt> pts;
        double area;
        const char* caption; // nullptr: no message
        const char* text;
    };
    // Shapes finished before the failure stay in the area: a closed triangle of 8 square feet
    // followed by an unclosed polygon still reads 8. A circle or rectangle fails when earlier
    // points are still waiting to be closed. The circle message names 5 points: the four of the
    // open polygon and daCircle1.
    const std::vector<Case> cases = {
        { "unclosed polygon", true, { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 } },
            0, "Polygon Error", "Polygon not closed - can't calculate area." },
        { "unclosed polygon, errors not shown", false,
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 } }, 0, nullptr, nullptr },
        { "closed square, then an unclosed one", true,
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daClose, 0, 0 }, { daMove, 0, 0 },
                { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 } },
            8, "Polygon Error", "Polygon not closed - can't calculate area." },
        { "circle after an unclosed polygon", true,
            { { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 300 }, { daCircle1, 0, 100 },
                { daCircle2, 100, 0 }, { daCircle3, 200, 100 } },
            0, "Circle Error", "Trying to calculate circle area with 5 points." },
        { "rectangle after a point", true,
            { { daPoint, 0, 0 }, { daRect1, 0, 0 }, { daRect2, 200, 0 }, { daRect3, 200, 100 } }, 0, "Rectangle Error",
            "Trying to calculate rectangle area with 3 points." },
        { "circle through three points on a line", true,
            { { daRect1, 0, 0 }, { daRect2, 200, 0 }, { daRect3, 200, 100 }, { daCircle1, 0, 0 }, { daCircle2, 100, 0 },
                { daCircle3, 200, 0 } },
            8, "Circle Error", "The three circle points lie on one line - can't calculate area." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imperial();
        kind(taArea);
        points({});
        TKroPointList* list = engine.CurrentList();
        for (const Pt& p : c.pts)
            list->AddPoint(p.action, { p.x, p.y });
        messages.clear();
        EXPECT_EQ(engine.CalcArea(c.showErrors), 2);
        EXPECT_NEAR(engine.digArea(), c.area, 1e-9);
        if (c.caption) {
            // This one asserts and ends the test, because calling front() on an empty container is
            // undefined.
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.front().caption, c.caption);
            EXPECT_EQ(messages.front().text, c.text);
            EXPECT_EQ(messages.front().type, mtWarning);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

// A failed calculation has to reset the area: two points return 2 and give 0, not the 16 left by
// the square before. An empty list also gives 0 but counts as success, with result 1.
TEST_F(Quantity, OneOrTwoPointsGiveNoAreaAndNoPreviousOne)
{
    imperial();
    kind(taArea);
    points({ { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 }, { daClose, 0, 0 } });
    EXPECT_EQ(engine.CalcArea(true), 1);
    EXPECT_DOUBLE_EQ(engine.digArea(), 16);
    points({ { daMove, 0, 0 }, { daLine, 200, 0 } });
    EXPECT_EQ(engine.CalcArea(true), 2);
    EXPECT_EQ(engine.digArea(), 0);
    points({});
    EXPECT_EQ(engine.CalcArea(true), 1);
    EXPECT_EQ(engine.digArea(), 0);
}

TEST_F(Quantity, TooManyPointsAreRefusedEvenWithErrorsOff)
{
    imperial();
    kind(taArea);
    TKroPointList* list = engine.CurrentList();
    list->AddPoint(daMove, { 0, 0 });
    // With the move and the close this makes 10003 points. The y value alternates between 1 and 0,
    // so the points do not all lie on one line.
    for (int i = 1; i <= 10001; ++i)
        list->AddPoint(daLine, { static_cast<double>(i), static_cast<double>(i % 2) });
    list->AddPoint(daClose, { 0, 0 });
    // Passing false silences the unclosed polygon message but not this one.
    EXPECT_EQ(engine.CalcArea(false), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Area Elevation");
    EXPECT_EQ(messages[0].text, "Too many points to calculate area. Break area into several sub areas.");
    EXPECT_EQ(engine.digArea(), 0);
}

TEST_F(Quantity, HugeArcsAreSampledWithinBounds)
{
    // A CAD drawing at screen resolution: a half disc of radius 10^6 units.
    engine.SetUnits(1);
    engine.XRes = 96;
    engine.YRes = 96;
    engine.SetAdjFactor(1);
    kind(taArea);
    const double r = 1e6;
    points({ { daMove, -r, 0 }, { daLine, r, 0 }, { daArc2, 0, r }, { daArc3, -r, 0 }, { daClose, -r, 0 } });
    EXPECT_EQ(engine.CalcArea(true), 1);
    const double rInches = r / 96;
    // A chord polygon is slightly smaller than the true half disc. Steps of about a tenth of a
    // degree lose less than a millionth of the area, well inside this tolerance.
    EXPECT_NEAR(engine.digArea(), Pi * rInches * rInches / 2, Pi * rInches * rInches * 1e-5);
    EXPECT_TRUE(messages.empty());

    int count;
    double a1, a3, delta;
    // Radius 10000 at 50 points per unit of length would need about 1.57 million points for the
    // half turn. The expected 1800 to 1802 are about one per tenth of a degree, so the angle
    // limits the count here and not the length.
    const GKernel::CircleEq c
        = engine.ArcSetupCountPoint(count, a1, a3, delta, { 10000, 0 }, { 0, 10000 }, { -10000, 0 });
    EXPECT_NEAR(c.Rad, 10000, 1e-6);
    EXPECT_NEAR(delta, Pi, 1e-6);
    EXPECT_LE(count, 1802);
    EXPECT_GE(count, 1800);
    // A small arc keeps one point per 1/50 inch.
    engine.ArcSetupCountPoint(count, a1, a3, delta, { 1, 0 }, { 0, 1 }, { -1, 0 });
    // The half turn of radius 1 is 3.1416 long, and 3.1416 * 50 = 157.08.
    EXPECT_EQ(count, 157);
    engine.SetUnits(2);
    engine.ArcSetupCountPoint(count, a1, a3, delta, { 1, 0 }, { 0, 1 }, { -1, 0 });
    // Metric sampling is coarser per unit of length: 3.1416 * 20 = 62.8, so 63 points.
    EXPECT_EQ(count, 63);
}

TEST_F(Quantity, ArcThroughPointsOnALineHasNoCircle)
{
    // The start values are ones the call should not return, so the checks below prove that count
    // and delta are written even when there is no circle.
    int count = -7;
    double a1 = 9, delta = 9;
    const GKernel::CircleEq c = engine.ArcSetupPoint(count, a1, delta, { 0, 0 }, { 1, 0 }, { 2, 0 });
    // A radius of -1 marks the absence of a circle. The count of 1 lets a caller still take one
    // point, the end of the arc.
    EXPECT_EQ(c.Rad, -1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(delta, 0);
    // Inside an area the straight "arc" is just its end point.
    imperial();
    kind(taArea);
    // The arc points (200, 0), (200, 100) and (200, 200) lie on the right side of the square, so
    // going straight to the end point keeps the full 16 square feet.
    points({ { daMove, 0, 0 }, { daLine, 200, 0 }, { daArc2, 200, 100 }, { daArc3, 200, 200 }, { daLine, 0, 200 },
        { daClose, 0, 0 } });
    EXPECT_EQ(engine.CalcArea(true), 1);
    EXPECT_DOUBLE_EQ(engine.digArea(), 16);
}

// CalcCount counts negative points as ordinary ones, so two points and one negative make 3 and not
// 1.
TEST_F(Quantity, CountsCountPointsAndTheHostCountLeavesMarkupOut)
{
    kind(taCount);
    points({ { daPoint, 1, 1 }, { daNegPoint, 2, 2 }, { daPoint, 3, 3 } });
    EXPECT_EQ(engine.CalcCount(), 1);
    EXPECT_EQ(engine.CountValue(), 3);
    EXPECT_EQ(engine.CountString(), "3");

    struct Case {
        std::vector<TDrawAction> actions;
        double count;
    };
    const Case cases[] = {
        { { daPoint, daPoint, daAnnotateStart, daAnnotateLine, daAnnotateEnd, daPoint }, 3 },
        { { daPoint, daHighlightStart, daHighlightLine, daHighlightEnd, daAnnotateFont }, 1 },
        { { daPoint, daArrowStart, daArrowPoint, daArrowEnd, daPoint }, 2 },
        { { daPoint, daCircleCtr, daCircleRad }, 1 },
        { { daPoint, daNegPoint, daLine }, 3 },
        { {}, 0 },
    };
    for (const Case& c : cases) {
        TKroPointList* list = engine.CurrentList();
        list->Clear();
        for (TDrawAction a : c.actions)
            list->AddPoint(a, { 1, 1 });
        // There is no CalcCount before this read: digCount follows the current list directly.
        // Comment, highlight, arrow and centre-and-radius actions are left out, while daNegPoint
        // and daLine count.
        EXPECT_EQ(engine.digCount(), c.count);
        EXPECT_EQ(engine.digCountString(), QString::number(static_cast<int>(c.count)));
    }
}

TEST_F(Quantity, ZeroResolutionRaisesBeforeTouchingResults)
{
    imperial();
    kind(taArea);
    points({ { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daClose, 0, 0 } });
    engine.CalcArea(true);
    const double area = engine.digArea();
    engine.XRes = 0;
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a common one.
    for (auto calc : { +[](TKroCustomDrawList& e) { e.CalcSecLength(); },
             +[](TKroCustomDrawList& e) { e.CalcContLength(); }, +[](TKroCustomDrawList& e) { e.CalcArea(true); } }) {
        try {
            calc(engine);
            ADD_FAILURE() << "no exception";
        } catch (const eKroCalcEngineException& e) {
            EXPECT_EQ(e.message(), "XRes and/or YRes is 0.");
        }
    }
    // The exception comes before the stored area is reset, so the earlier value survives.
    // CalcCount needs no resolution and still works with XRes at 0.
    EXPECT_EQ(engine.digArea(), area);
    EXPECT_EQ(engine.CalcCount(), 1);
}

TEST_F(Quantity, ResultTextsFollowTheDecimalSeparatorChoice)
{
    imperial();
    kind(taArea);
    engine.SetAdjFactor(1);
    // 1234.5 square feet: 1234.5 square inches of drawing at factor 1.
    points({ { daRect1, 0, 0 }, { daRect2, 200 * 1234.5, 0 }, { daRect3, 200 * 1234.5, 200 } });
    test::ScopedCommaLocale comma;
    struct Case {
        int separator;
        int decimals;
        const char* text;
    };
    // Separator 2 writes a comma and 1 a dot even under the comma locale, while 0 gives that
    // locale's comma. With no decimals 1234.5 is written as 1235, so the text does not use the
    // ties-to-even rule of RoundQuantity.
    const Case cases[] = { { 2, 2, "1234,50" }, { 1, 2, "1234.50" }, { 1, 0, "1235" }, { 0, 3, "1234,500" } };
    for (const Case& c : cases) {
        engine.SetDecimalSeparator(c.separator);
        engine.NumDecimals = c.decimals;
        // Recalculates for every row, because a text keeps the format that was in force when its
        // result was calculated.
        engine.CalcArea(true);
        EXPECT_EQ(engine.digAreaString(), c.text);
    }
    // The continuous length text is the locale's, always with two decimals.
    engine.SetDecimalSeparator(1);
    engine.NumDecimals = 4;
    kind(taContLine);
    points({ { daMove, 0, 0 }, { daLine, 300, 0 } });
    engine.CalcContLength();
    EXPECT_EQ(engine.digLengthString(), "1,50");
}

TEST_F(Quantity, PartialResultsAreReportedWhilePrintMeasureIsOn)
{
    imperial();
    kind(taArea);
    std::vector<double> partials;
    // Called once per finished shape. digSubTotal holds that shape's own area at this moment, not
    // the running total.
    engine.OnSubCalculation = [&](TSender) { partials.push_back(engine.digSubTotal()); };
    engine.PrintMeasure = true;
    points({ { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daLine, 0, 200 }, { daClose, 0, 0 },
        { daRect1, 400, 0 }, { daRect2, 600, 0 }, { daRect3, 600, 100 } });
    EXPECT_EQ(engine.CalcArea(true), 1);
    ASSERT_EQ(partials.size(), 2u);
    EXPECT_DOUBLE_EQ(partials[0], 16);
    EXPECT_DOUBLE_EQ(partials[1], 8);
    EXPECT_DOUBLE_EQ(engine.digArea(), 24);
    // The average coordinate belongs to the last shape and is in dots: the rectangle from 400 to
    // 600 and from 0 to 100 has its centre at (500, 50).
    EXPECT_DOUBLE_EQ(engine.digAveCoord().X, 500);
    EXPECT_DOUBLE_EQ(engine.digAveCoord().Y, 50);
}

// Each calculation has to see the current points and scale, whatever an earlier one worked out.
// The steps change one thing at a time, so a stale result shows as the previous length.
TEST_F(Quantity, ResultsFollowEveryChangeOfThePointsAndOfTheConversion)
{
    imperial();
    kind(taContLine);
    points({ { daMove, 0, 0 }, { daLine, 200, 0 } });
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 4);
    engine.CurrentList()->AddPoint(daLine, { 200, 200 });
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 8);
    engine.CurrentList()->Delete(2);
    // The text is read as action, x, y, here a line to (0, 400). The path is now (0, 0), (0, 400),
    // (200, 0): 400 dots are 8 ft and the slanted side is 4 * sqrt(5) ft.
    engine.CurrentList()->Insert(1, QStringLiteral("3,0,400"));
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 8 + 4 * std::sqrt(5.0));
    engine.XRes = engine.YRes = 400;
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 4 + 2 * std::sqrt(5.0));
    // The 400 dots now span a centimetre instead of an inch, so lengths shrink by 2.54.
    engine.XAxis()->axUnits = engine.YAxis()->axUnits = 2;
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), (4 + 2 * std::sqrt(5.0)) / 2.54);

    // Another cell's points, then this cell's again.
    imperial();
    TKroCellListOS* cells = engine.DrawingListOS().celllist();
    cells->newCellInfo(QStringLiteral("B2"));
    points({ { daMove, 0, 0 }, { daLine, 0, 600 } });
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 12);
    // Returns to the first cell, whose three points are unchanged. The 12 ft of the other cell
    // must not show up here.
    cells->SetCellIndex(0);
    engine.CalcContLength();
    EXPECT_DOUBLE_EQ(engine.digLength(), 8 + 4 * std::sqrt(5.0));
}

TEST_F(Quantity, AHandlerThatCalculatesMeanwhileLeavesTheRunningResultAlone)
{
    imperial();
    kind(taArea);
    points({ { daMove, 0, 0 }, { daLine, 200, 0 }, { daLine, 200, 200 }, { daClose, 0, 0 }, { daMove, 400, 0 },
        { daLine, 600, 0 }, { daLine, 600, 200 }, { daLine, 400, 200 }, { daClose, 400, 0 } });
    std::vector<double> perimeters;
    bool inside = false;
    // The handler runs in the middle of CalcArea and starts a second calculation on the same
    // engine. The flag stops recursion in case the nested one raises the event too.
    engine.OnSubCalculation = [&](TSender) {
        if (inside)
            return;
        // Another conversion of the same points, in the middle of the area's.
        inside = true;
        engine.XRes = engine.YRes = 100;
        engine.CalcContLength();
        perimeters.push_back(engine.digLength());
        // The resolution is put back before returning, since the area calculation goes on with the
        // next shape.
        engine.XRes = engine.YRes = 200;
        inside = false;
    };
    engine.PrintMeasure = true;
    EXPECT_EQ(engine.CalcArea(true), 1);
    EXPECT_DOUBLE_EQ(engine.digArea(), 8 + 16);
    ASSERT_EQ(perimeters.size(), 2u);
    // Halving the resolution doubles the lengths. The triangle has a perimeter of 8 + 4 * sqrt(2)
    // ft and the square 16 ft, and the nested call measures both shapes each time.
    for (const double p : perimeters)
        EXPECT_DOUBLE_EQ(p, 2 * (8 + 4 * std::sqrt(2.0) + 16));
}

TEST_F(Quantity, ResultTextsKeepTheFormatOfTheirCalculation)
{
    // Texts are written out when read: what they show is still the format in force when the
    // result was calculated.
    imperial();
    kind(taArea);
    engine.SetAdjFactor(1);
    points({ { daRect1, 0, 0 }, { daRect2, 200 * 1234.5, 0 }, { daRect3, 200 * 1234.5, 200 } });
    engine.SetDecimalSeparator(2);
    engine.NumDecimals = 2;
    engine.CalcArea(true);
    engine.SetDecimalSeparator(1);
    engine.NumDecimals = 0;
    EXPECT_EQ(engine.digAreaString(), "1234,50");

    kind(taContLine);
    points({ { daMove, 0, 0 }, { daLine, 300, 0 }, { daLine, 300, 100 } });
    {
        // The comma locale is in force for the calculation only and ends before the text is read,
        // yet the text must still have its comma. 400 dots at factor 1 give 2.
        test::ScopedCommaLocale comma;
        engine.CalcContLength();
    }
    EXPECT_EQ(engine.digLengthString(), "2,00");
    EXPECT_EQ(engine.CountString(), "3");
    // A text set by hand replaces the calculated 3.
    engine.SetdigCountString(QStringLiteral("7"));
    EXPECT_EQ(engine.CountString(), "7");
}
