/*
 * Runs small hand-written page contents through the PDF page parser and checks the entities,
 * layers, graphics state and page geometry that come out. Most tests go through parseContent or
 * parsePdf, which put the content into a one-page document and parse it by way of TQuickPDFParser
 * and a stand-alone library object. Others drive TPDFParser directly and have to set the document
 * and page dictionary, plus the content where it matters, before Parse. Expected points are in
 * bitmap coordinates, with y running downwards. Layer tests depend on the order of the
 * optional-content groups, since that order gives the layer numbers.
 */
#include "viewers/pdf_parser.h"

#include "tests/test_support.h"
#include "tests/viewers/parse_helpers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <QDir>
#include <string>

using namespace zorvex;
using namespace zorvex::test;

namespace {

void expectPath(const TKroObjPointArray& path, const std::vector<TKroEntityPoint>& expected)
{
    // On a size mismatch this returns from the helper before the loop can index past the shorter
    // list; the calling test carries on.
    ASSERT_EQ(path.size(), expected.size());
    for (size_t i = 0; i < path.size(); ++i) {
        // Coordinates have passed through matrix arithmetic, so they are compared with a
        // tolerance; point types have to be equal.
        EXPECT_NEAR(path[i].Point.X, expected[i].Point.X, 1e-9) << "point " << i;
        EXPECT_NEAR(path[i].Point.Y, expected[i].Point.Y, 1e-9) << "point " << i;
        EXPECT_EQ(path[i].PointType, expected[i].PointType) << "point " << i;
    }
}

// The parser on its own, for page geometry: no document, a page dictionary from a real file.
struct Geometry {
    int maxX;
    int maxY;
    TPDFXForm matrix;
};

Geometry geometryOf(const std::string& pageEntries, double dpi = 72, int cropType = 2)
{
    // No page string is set, because size and start matrix come from the page dictionary alone.
    // The parser is handed a plain pointer to the document, so doc has to stay alive until Parse
    // is done; the results are returned by value.
    OnePagePdf pdf;
    pdf.pageEntries = pageEntries;
    auto doc = PdfDocument::openMemory(pdf.build());
    TPDFParser parser;
    parser.SetPdfDocument(doc.get());
    parser.SetPageDict(doc->page(1));
    parser.SetDPI(dpi);
    parser.SetCropType(cropType);
    EXPECT_TRUE(parser.Parse());
    return { parser.MaxX(), parser.MaxY(), parser.StartMatrix() };
}

} // namespace

TEST(PdfPaths, FilledRectangleIsAPolyLineAndClosedStrokeAPolygonWithTheSamePoints)
{
    // The re operator closes its own rectangle with a fifth point, so the s that follows has no
    // line to add and both paths have five points. In y, 20 becomes 792 - 20 = 772 and the top
    // edge at 60 becomes 732.
    const auto page = parseContent("10 20 30 40 re f\n10 20 30 40 re s");
    ASSERT_EQ(page.result, kParsePageDone);
    const auto entities = page.entities();
    ASSERT_EQ(entities.size(), 2u);
    // User (x, y) lands at (x, 792 - y) on a 612 × 792 page at 72 DPI.
    const auto rect = pts({ { 10, 772, ept_Move }, { 40, 772, ept_Line }, { 40, 732, ept_Line }, { 10, 732, ept_Line },
        { 10, 772, ept_Line } });
    EXPECT_EQ(entities[0].FEntityType, pde_PolyLine);
    EXPECT_EQ(entities[0].FFillMode, 1);
    expectPath(entities[0].fPath, rect);
    EXPECT_EQ(entities[1].FEntityType, pde_Polygon);
    expectPath(entities[1].fPath, rect);
}

TEST(PdfPaths, PaintingOperatorsGiveTheirKindAndFillMode)
{
    // Fill mode 0 means no fill, 1 the nonzero rule and 2 the even-odd rule. The kind depends on
    // closing and not on filling: s, b and b* give polygons, the rest polylines. B and its
    // variants both fill and stroke, yet still give a single entity.
    const struct {
        const char* op;
        TKroPDFEntityType kind;
        int fillMode;
        size_t points; // the closing operators add the line back to the start
    } cases[] = {
        { "S", pde_PolyLine, 0, 3 },
        { "s", pde_Polygon, 0, 4 },
        { "f", pde_PolyLine, 1, 3 },
        { "F", pde_PolyLine, 1, 3 },
        { "f*", pde_PolyLine, 2, 3 },
        { "B", pde_PolyLine, 1, 3 },
        { "B*", pde_PolyLine, 2, 3 },
        { "b", pde_Polygon, 1, 4 },
        { "b*", pde_Polygon, 2, 4 },
    };
    for (const auto& c : cases) {
        const auto page = parseContent(std::string("0 0 m 10 0 l 10 10 l ") + c.op);
        const auto entities = page.entities();
        ASSERT_EQ(entities.size(), 1u) << c.op;
        EXPECT_EQ(entities[0].FEntityType, c.kind) << c.op;
        EXPECT_EQ(entities[0].FFillMode, c.fillMode) << c.op;
        EXPECT_EQ(entities[0].fPath.size(), c.points) << c.op;
    }
}

TEST(PdfPaths, TwoSubpathsPaintedOnceAreOneEntityWithTwoMoves)
{
    // The painting operator ends an entity, not the second m, so the gap between the subpaths
    // survives as a move in the middle of the path.
    const auto entities = parseContent("0 0 m 10 0 l 20 20 m 30 20 l S").entities();
    ASSERT_EQ(entities.size(), 1u);
    expectPath(entities[0].fPath,
        pts({ { 0, 792, ept_Move }, { 10, 792, ept_Line }, { 20, 772, ept_Move }, { 30, 772, ept_Line } }));
}

TEST(PdfPaths, ALineToTheCurrentPointIsShiftedByAHundredthOfTheLineWidth)
{
    // A line without length is kept visible by moving its end: the width of 2 gives a shift of
    // 0.02, so (10, 782) becomes (9.98, 781.98).
    const auto entities = parseContent("2 w 10 10 m 10 10 l S").entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].FEntityType, pde_PolyLine);
    EXPECT_EQ(entities[0].FLayer, 1);
    EXPECT_DOUBLE_EQ(entities[0].FLineWidth, 2);
    expectPath(entities[0].fPath, pts({ { 10, 782, ept_Move }, { 9.98, 781.98, ept_Line } }));
}

TEST(PdfPaths, LineWidthOperandsOfZeroAndAbove1000AreReplaced)
{
    // A width of 0 is stored as 72 / DPI, which is one pixel: 1 at 72 DPI and 0.5 at 144. The
    // limit itself, 1000, is still accepted, and a width between 0 and 1 is kept as written.
    const struct {
        const char* width;
        double dpi;
        double stored;
    } cases[] = {
        { "0", 72, 1.0 },
        { "0", 144, 0.5 },
        { "2000", 72, 1.0 },
        { "1000", 72, 1000 },
        { "0.25", 72, 0.25 },
    };
    for (const auto& c : cases) {
        const auto entities = parseContent(std::string(c.width) + " w 0 0 m 1 1 l S", {}, c.dpi).entities();
        ASSERT_EQ(entities.size(), 1u);
        EXPECT_DOUBLE_EQ(entities[0].FLineWidth, c.stored) << c.width << " at " << c.dpi;
    }
}

TEST(PdfPaths, CurvesKeepTheirControlPoints)
{
    // Every curve is stored as three points. With v the current point doubles as the first control
    // point, hence (5, 786) twice; with y the end point doubles as the second, hence (13, 778)
    // twice.
    const auto entities = parseContent("0 0 m 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y S").entities();
    ASSERT_EQ(entities.size(), 1u);
    expectPath(entities[0].fPath,
        pts({ { 0, 792, ept_Move }, { 1, 790, ept_Curve2 }, { 3, 788, ept_Curve3 }, { 5, 786, ept_Curve4 },
            { 5, 786, ept_Curve2 }, { 7, 784, ept_Curve3 }, { 9, 782, ept_Curve4 }, { 11, 780, ept_Curve2 },
            { 13, 778, ept_Curve3 }, { 13, 778, ept_Curve4 } }));
}

TEST(PdfPaths, ClosePathAddsTheLineBackOnlyWhenNeeded)
{
    // Both paths end with three points: in the first, h adds the line back to the start; in the
    // second, the path has already returned there, and another line would have no length.
    const auto entities = parseContent("0 0 m 10 0 l h S 0 0 m 10 0 l 0 0 l h S").entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].fPath.size(), 3u);
    EXPECT_EQ(entities[1].fPath.size(), 3u);
}

TEST(PdfPaths, EndingAPathWithoutPaintingEmitsNothing)
{
    // The path that n drops must not use up an entity number either, so the line painted after it
    // is number 0.
    const auto entities = parseContent("0 0 m 10 0 l W n 5 5 m 6 6 l S").entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].fPath.size(), 2u);
    EXPECT_EQ(entities[0].FEntityNumber, 0);
}

TEST(PdfPaths, TransformsFollowCmAndAreRestoredByQ)
{
    // The cm matrix doubles and then shifts by 100, so x = 10 lands at 2 * 10 + 100 = 120 and y =
    // 0 at 792 - 100 = 692. After Q the same operands give the untransformed line.
    const auto entities = parseContent("q 2 0 0 2 100 100 cm 0 0 m 10 0 l S Q 0 0 m 10 0 l S").entities();
    ASSERT_EQ(entities.size(), 2u);
    expectPath(entities[0].fPath, pts({ { 100, 692, ept_Move }, { 120, 692, ept_Line } }));
    expectPath(entities[1].fPath, pts({ { 0, 792, ept_Move }, { 10, 792, ept_Line } }));
}

TEST(PdfPaths, StateSavedByQKeepsLineWidthAndColours)
{
    // The first entity shows the values set inside q, the second those set before it, so Q has to
    // bring back width and colour together.
    const auto entities = parseContent("5 w 1 0 0 RG q 2 w 0 0 1 RG 0 0 m 1 1 l S Q 0 0 m 1 1 l S").entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_DOUBLE_EQ(entities[0].FLineWidth, 2);
    EXPECT_EQ(entities[0].FStrokeColor, RGB(0, 0, 255));
    EXPECT_DOUBLE_EQ(entities[1].FLineWidth, 5);
    EXPECT_EQ(entities[1].FStrokeColor, RGB(255, 0, 0));
}

TEST(PdfPaths, UnbalancedRestoreOnlyResetsTheMatrix)
{
    // Nothing was saved, so there is no state to go back to; the width of 3 set before the two Q
    // operators must survive them.
    const auto entities = parseContent("3 w Q Q 0 0 m 1 1 l S").entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_DOUBLE_EQ(entities[0].FLineWidth, 3);
}

TEST(PdfPaths, InlineImagesGiveAnImageMarkAndTheirDataIsSkipped)
{
    // The image data holds bytes that read as operators; they must not run.
    const std::string content = "BI /W 4 /H 2 /BPC 8 /CS /G ID x EI 0 S\nEI 0 0 m 10 10 l S "
                                "BI /W 2 /H 2 /F /AHx ID 0 0 m 1 1 l S> EI 1 1 m 2 2 l S";
    // The first image is 4 by 2 samples of 8 bits in gray, so its data is the 8 bytes "x EI 0 S",
    // and the EI inside them does not end it. The second is hex text that runs to its closing >.
    const auto entities = parseContent(content).entities();
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0].FEntityType, pde_Image);
    EXPECT_TRUE(entities[0].fPath.empty());
    EXPECT_EQ(entities[1].FEntityType, pde_PolyLine);
    EXPECT_EQ(entities[1].fPath.size(), 2u);
    EXPECT_EQ(entities[2].FEntityType, pde_Image);
    EXPECT_EQ(entities[3].FEntityType, pde_PolyLine);
    EXPECT_NEAR(entities[3].fPath[1].Point.X, 2, 1e-9);
}

TEST(PdfPaths, XObjectsAreNotEnteredAndShadingsPaintNothing)
{
    // The sh operator emits no entity but does change the fill state: the later f reports the
    // shading's name as its colour space, with white as the colour. Do leaves no trace at all.
    const auto entities = parseContent("/Fm1 Do /Sh1 sh 0 0 m 1 1 l f").entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].FFillColor, clWhite);
    EXPECT_EQ(entities[0].FFillColorSpace, "Pattern:/Sh1");
}

TEST(PdfTokens, OperatorsThatAreNotInterpretedDoNotDisturbLaterOnes)
{
    // Operators such as d0, i and the unknown zzz come with operands. Those have to be dropped
    // with their operator, or the following m would read leftovers instead of 10 10.
    const auto entities = parseContent("BT ET BX /Foo 1 2 d0 EX /Tag MP /Tag <<>> DP 0.5 i 1 2 zzz "
                                       "10 10 m 20 20 l S")
                              .entities();
    ASSERT_EQ(entities.size(), 1u);
    expectPath(entities[0].fPath, pts({ { 10, 782, ept_Move }, { 20, 772, ept_Line } }));
}

TEST(PdfTokens, CommentsAreSkipped)
{
    // A comment ends at a line feed or at a carriage return, and its % also ends the token before
    // it, so "m%comment" still runs m.
    const auto entities = parseContent("% 0 0 m 5 5 l S\n10 10 m%comment S\r20 20 l S").entities();
    ASSERT_EQ(entities.size(), 1u);
    expectPath(entities[0].fPath, pts({ { 10, 782, ept_Move }, { 20, 772, ept_Line } }));
}

TEST(PdfTokens, DictionaryOperandsNestAndMayHoldDelimitersInStrings)
{
    // The >> inside the string (>> ) must not close the dictionary, nor may the single brackets of
    // the hex string <41> be taken for dictionary marks. A wrong end would run dictionary parts as
    // operators.
    const auto entities = parseContent("/Span << /A << /B 1 >> /C (>> ) /D <41> >> BDC 0 0 m 3 3 l S EMC").entities();
    ASSERT_EQ(entities.size(), 1u);
    expectPath(entities[0].fPath, pts({ { 0, 792, ept_Move }, { 3, 789, ept_Line } }));
}

TEST(PdfTokens, NumbersReadAsWritten)
{
    // Malformed text still gives a number. Reading stops at a second point or at the first
    // character that does not belong, so 1.2.3 gives 1.2 and 7e3 gives 7; without digits the value
    // is 0. A second sign does not cancel the first: --5 stays -5.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        { "5", 5 },
        { "+5", 5 },
        { "-5", -5 },
        { "--5", -5 },
        { "-+5", -5 },
        { ".5", 0.5 },
        { "-.5", -0.5 },
        { "12.25", 12.25 },
        { "3.", 3 },
        { "1.2.3", 1.2 },
        { "abc", 0 },
        { "", 0 },
        { "7e3", 7 },
        { "  8", 8 },
        { "0.1", 0.1 },
        { "123456789012345678901234", 123456789012345678901234.0 },
        { "0.000000000000000000001", 1e-21 },
        { "0.000001", 0.000001 },
        { "+12", 12 },
        { "1190.07", 1190.07 },
        { "3.14159265358979323846", 3.14159265358979323846 },
        { "00000000000000000000012.5", 12.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TPDFParser::ReadNumber(c.text), c.value) << c.text;
    // Well-formed numbers read as the nearest double, as the C library reads them.
    for (const char* text : { "0.1", "0.000001", "1190.07", "-345.67", "3.14159265358979323846", "123456.789" })
        EXPECT_EQ(TPDFParser::ReadNumber(text), std::strtod(text, nullptr)) << text;
}

namespace {

// The graphics state after parsing Content on a one-page document.
TKroPDFGraphicsState stateAfter(const std::string& content)
{
    // The parser has no entity arrays here, because just the state is of interest. It is returned
    // by value, so it outlives both the parser and the document.
    OnePagePdf pdf;
    pdf.content = content;
    auto doc = PdfDocument::openMemory(pdf.build());
    TPDFParser parser;
    parser.SetPdfDocument(doc.get());
    parser.SetPageDict(doc->page(1));
    parser.SetPageString(pdf.content);
    EXPECT_TRUE(parser.Parse()) << content;
    return parser.GraphicsState();
}

} // namespace

TEST(PdfTokens, OperandsReadExactlyAsTheirText)
{
    // Each text as an operand of M (the miter limit takes the number as it is read) must give,
    // to the last bit, what ReadNumber gives for the same text: near the end of the content
    // (where fewer than eight bytes are left) and in its middle.
    const char* texts[] = { "-.5", "3.", "+12", "0.000001", "12.25", "345.67", "1190.00", ".5", ".", "-", "+-7",
        "--0", "0", "-0", "1.2.3", "7e3", "12a", "1234567", "12345678", "123456789.25", "0.1234567",
        "0.12345678", "9007199254740993", "123456789012345678901234", "0.000000000000000000001",
        "00000000000000000000012.5", "3.14159265358979323846", "99999999999999999999.9", "1.7976931348623157e308" };
    for (const char* text : texts) {
        for (const std::string& tail : { std::string(), std::string(" 0 0 m 1 1 l S") }) {
            const std::string content = std::string(text) + " M" + tail;
            // M with its operand as the first thing in the content; the empty tail leaves the
            // number close to the end, the other one puts more content behind it.
            const double read = stateAfter(content).MiterLimit;
            const double expected = TPDFParser::ReadNumber(text);
            // Compares bytes because == would take -0 for 0, and the sign of "-0" has to come out
            // the same on both ways of reading.
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << content << ": " << read << " " << expected;
        }
    }
    // Every number of a dash array is read the same way.
    const TKroPDFGraphicsState dashed = stateAfter("[.5 -3. 0.000001 12a 1.2.3] +2 d");
    // Malformed numbers inside the array follow the same rules: 12a gives 12 and 1.2.3 gives 1.2.
    // The phase shows that a leading plus is accepted.
    EXPECT_EQ(dashed.DashArray, (std::vector<double> { 0.5, -3, 0.000001, 12, 1.2 }));
    EXPECT_EQ(dashed.DashPhase, 2);
}

TEST(PdfTokens, StringsDecode)
{
    // Escaped parentheses lose their backslash, the balanced inner pair stays, and \101 is octal
    // for A. In the next case a backslash before a line break removes both, joining the lines.
    EXPECT_EQ(TPDFParser::DecodeLiteralString("(a\\(b\\)c\\101\\n\\\\(x))"), std::string("a(b)cA\n\\(x)"));
    EXPECT_EQ(TPDFParser::DecodeLiteralString("(line\\\nfeed)"), "linefeed");
    EXPECT_EQ(TPDFParser::DecodeLiteralString("(unterminated"), "unterminated");
    // Blanks between digits are skipped and upper and lower case mix. The lone last digit 6 is
    // completed with a 0, giving the byte 0x60.
    EXPECT_EQ(TPDFParser::DecodeHexString("<48 65 6c6C 6>"), std::string("Hell\x60", 5));
    EXPECT_EQ(TPDFParser::DecodeHexString("<>"), "");
}

TEST(PdfTokens, ArraysFeedTheDashOperator)
{
    OnePagePdf pdf;
    pdf.content = "[3 2 1] 0.5 d";
    auto doc = PdfDocument::openMemory(pdf.build());
    TPDFParser parser;
    parser.SetPdfDocument(doc.get());
    parser.SetPageDict(doc->page(1));
    parser.SetPageString(pdf.content);
    ASSERT_TRUE(parser.Parse());
    EXPECT_EQ(parser.GraphicsState().DashArray, (std::vector<double> { 3, 2, 1 }));
    EXPECT_DOUBLE_EQ(parser.GraphicsState().DashPhase, 0.5);
    // The array's numbers and the phase have all been used up by d, so nothing is left over for a
    // following operator.
    EXPECT_EQ(parser.OperandCount(), 0u);
}

TEST(PdfGeometry, PageBoxesGiveTheBitmapSize)
{
    // Crop type 1 takes the media box, 2 the crop box and 4 the trim box. Corners may come in
    // either order. Sizes are rounded up, so both 100.4 and 100.6 give 101, and a side of no
    // length counts as 1, as with [5 5 5 300], which gives 1 by 295.
    const struct {
        const char* entries;
        int cropType;
        int maxX;
        int maxY;
    } cases[] = {
        { "", 2, 612, 792 },
        { "/MediaBox [0 0 200 100]", 2, 200, 100 },
        { "/MediaBox [200 100 0 0]", 2, 200, 100 },
        { "/MediaBox [0 0 200 100] /CropBox [10 10 110 60]", 2, 100, 50 },
        { "/MediaBox [0 0 200 100] /CropBox [10 10 110 60]", 1, 200, 100 },
        // A crop box larger than the media box is clipped to it.
        { "/MediaBox [0 0 200 100] /CropBox [-50 -50 500 500]", 2, 200, 100 },
        // Missing boxes fall back to the crop box, then the media box.
        { "/MediaBox [0 0 200 100] /CropBox [0 0 50 50]", 3, 50, 50 },
        { "/MediaBox [0 0 200 100] /TrimBox [0 0 20 30]", 4, 20, 30 },
        { "/MediaBox [0 0 200 100]", 5, 200, 100 },
        // A box that is not four numbers is not used.
        { "/MediaBox [0 0 200 100] /CropBox [0 0 (x) 5]", 2, 200, 100 },
        // Nothing left of a box counts as one point.
        { "/MediaBox [0 0 0 0]", 2, 1, 1 },
        { "/MediaBox [5 5 5 300]", 2, 1, 295 },
        { "/MediaBox [0 0 100.4 100.6]", 2, 101, 101 },
    };
    for (const auto& c : cases) {
        const Geometry g = geometryOf(c.entries, 72, c.cropType);
        EXPECT_EQ(g.maxX, c.maxX) << c.entries << " crop type " << c.cropType;
        EXPECT_EQ(g.maxY, c.maxY) << c.entries << " crop type " << c.cropType;
    }
    // 100 points at 300 DPI are 100 * 300 / 72 pixels.
    EXPECT_EQ(geometryOf("/MediaBox [0 0 100 50]", 300).maxX, 417); // 416.67 up
    EXPECT_EQ(geometryOf("", 0).maxX, 9); // a DPI of 0 counts as 1: 8.5 up
}

TEST(PdfGeometry, BoxesAreInheritedFromThePageTree)
{
    PdfTextBuilder b;
    // Object numbers are handed out in order, so the catalog is 1, the page tree 2 and the page 3;
    // the references written into the text below count on that.
    const int catalog = b.reserve();
    const int pages = b.reserve();
    const int page = b.add("<< /Type /Page /Parent 2 0 R >>");
    b.set(pages, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 200] /Rotate 90 >>");
    b.set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
    (void)page;
    auto doc = PdfDocument::openMemory(b.build(catalog));
    TPDFParser parser;
    parser.SetPdfDocument(doc.get());
    parser.SetPageDict(doc->page(1));
    ASSERT_TRUE(parser.Parse());
    // Both the box and the rotation come from the parent: 300 by 200, turned by 90 degrees, is 200
    // wide and 300 high.
    EXPECT_EQ(parser.MaxX(), 200);
    EXPECT_EQ(parser.MaxY(), 300);
}

TEST(PdfGeometry, RotatedPagesMapCornersOntoTheRotatedBitmap)
{
    const Geometry g = geometryOf("/Rotate 90");
    EXPECT_EQ(g.maxX, 792);
    EXPECT_EQ(g.maxY, 612);
    const struct {
        // At 90 degrees and 72 DPI a user point (x, y) lands at (y, x): the lower right corner
        // (612, 0) goes to (0, 612), the lower left of the bitmap.
        double x, y, px, py;
    } corners[] = { { 0, 0, 0, 0 }, { 612, 0, 0, 612 }, { 0, 792, 792, 0 }, { 612, 792, 792, 612 } };
    for (const auto& c : corners) {
        const TKroRealPoint p = transformPoint(g.matrix, c.x, c.y);
        EXPECT_NEAR(p.X, c.px, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(p.Y, c.py, 1e-9) << c.x << "," << c.y;
    }
    // The crop box is 512 by 692 and its origin is taken off first. Turned by 180 degrees, its
    // lower left corner (100, 100) ends up at the upper right of the bitmap, (512, 0).
    const Geometry g180 = geometryOf("/Rotate 180 /CropBox [100 100 612 792]");
    const TKroRealPoint p = transformPoint(g180.matrix, 100, 100);
    EXPECT_NEAR(p.X, 512, 1e-9);
    EXPECT_NEAR(p.Y, 0, 1e-9);
    // 144 DPI doubles both sides, giving 1584 by 1224 after the turn, and the page origin lands at
    // the far corner.
    const Geometry g270 = geometryOf("/Rotate 270", 144);
    EXPECT_EQ(g270.maxX, 1584);
    const TKroRealPoint q = transformPoint(g270.matrix, 0, 0);
    EXPECT_NEAR(q.X, 1584, 1e-9);
    EXPECT_NEAR(q.Y, 1224, 1e-9);
}

TEST(PdfGeometry, RotationIsNormalisedToQuarterTurns)
{
    // A width of 792 tells that the page lies on its side. 45 is no quarter turn and a string is
    // no number, so both leave the page upright. Negative angles and whole extra turns are
    // reduced: 450 acts as 90, and so does 3600000090, which does not fit in 32 bits.
    const struct {
        const char* rotate;
        int maxX;
    } cases[] = { { "45", 612 }, { "-90", 792 }, { "450", 792 }, { "180", 612 }, { "-270", 792 }, { "(90)", 612 },
        { "90.0", 792 }, { "3600000090", 792 } };
    for (const auto& c : cases)
        EXPECT_EQ(geometryOf(std::string("/Rotate ") + c.rotate).maxX, c.maxX) << c.rotate;
}

TEST(PdfLayers, ADocumentWithoutOrderItemsYieldsNoEntities)
{
    OnePagePdf pdf;
    pdf.content = "0 0 m 10 10 l S 0 0 10 10 re f";
    const auto page = parsePdf(pdf);
    EXPECT_EQ(page.result, kParsePageDone);
    // The single array is the one at index 0, which stands for no layer. Content would go to layer
    // 1, which does not exist here, so the entities are dropped although the parse succeeds.
    ASSERT_EQ(page.parser->Entities().size(), 1u);
    EXPECT_TRUE(page.entities().empty());
    EXPECT_EQ(page.parser->GetPageLayerCount(0), 0);
}

TEST(PdfLayers, ContentGoesToTheLayerItsGroupHasInTheOrder)
{
    OnePagePdf pdf;
    pdf.layerNames = { "Walls", "Doors", "Text" };
    pdf.content = "0 0 m 1 1 l S /OC /L3 BDC 0 0 m 2 2 l S /OC /L2 BDC 0 0 m 3 3 l S EMC 0 0 m 4 4 l S EMC "
                  "0 0 m 5 5 l S";
    const auto page = parsePdf(pdf);
    ASSERT_EQ(page.result, kParsePageDone);
    const auto entities = page.entities();
    ASSERT_EQ(entities.size(), 5u);
    // The loose line goes to layer 1, L3 and the nested L2 set 3 and 2, the first EMC returns to
    // 3, and the second to 1.
    const int layers[] = { 1, 3, 2, 3, 1 };
    for (size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(entities[i].FLayer, layers[i]) << i;
        EXPECT_EQ(entities[i].FEntityNumber, static_cast<int>(i));
    }
    // The page lists the layers its content names, in layer order, not layer 1 of the loose content.
    const TQuickPDFParser& parser = *page.parser;
    ASSERT_EQ(parser.GetPageLayerCount(0), 2);
    EXPECT_EQ(parser.GetPageLayerLayer(0, 0), 2);
    EXPECT_EQ(parser.GetPageLayerName(0, 0), "Doors");
    EXPECT_EQ(parser.GetPageLayerLayer(0, 1), 3);
    EXPECT_EQ(parser.GetPageLayerName(0, 1), "Text");
    EXPECT_EQ(parser.GetPageLayerOCG(0, 1), 3);
    EXPECT_EQ(parser.GetLayerName(1), "Walls");
    EXPECT_EQ(parser.GetLayerOCG(2), 2);
}

TEST(PdfLayers, NestedOrderArraysCountGroupsDepthFirstSkippingLabels)
{
    OnePagePdf pdf;
    pdf.layerNames = { "A", "B", "C", "D", "E" };
    // Groups in /OCGs order A..E; Order lists them nested, with labels, in another order.
    pdf.orderText = "[@4 [(Floor 1) @2 [@5] @1] (Loose label) [[@3]]]";
    pdf.content = "/OC /L1 BDC 0 0 m 1 1 l S EMC /OC /L3 BDC 0 0 m 1 1 l S EMC /OC /L5 BDC 0 0 m 1 1 l S EMC";
    const auto page = parsePdf(pdf);
    ASSERT_EQ(page.result, kParsePageDone);
    const TQuickPDFParser& parser = *page.parser;
    // Reading the order depth first and passing over the labels gives groups 4, 2, 5, 1 and 3,
    // which become layers 1 to 5: D, B, E, A and C. Index 0 is a filler, so that a layer number
    // indexes the list directly.
    const char* expected[] = { "", "D", "B", "E", "A", "C" };
    ASSERT_EQ(parser.Entities().size(), 6u);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(parser.GetLayerName(i), expected[i]) << i;
    const auto entities = page.entities();
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[0].FLayer, 4); // A
    EXPECT_EQ(entities[1].FLayer, 5); // C
    EXPECT_EQ(entities[2].FLayer, 3); // E
    ASSERT_EQ(parser.GetPageLayerCount(0), 3);
    EXPECT_EQ(parser.GetPageLayerLayer(0, 0), 3);
    EXPECT_EQ(parser.GetPageLayerLayer(0, 2), 5);
}

TEST(PdfLayers, UnknownGroupsAndUnbalancedEndsFallBackToLayerOne)
{
    // Stray is a real group that the document's order does not list, Direct is a dictionary
    // instead of a reference, and Missing is not in the resources. The content also has more EMC
    // than BDC, which must not take the layer below 1.
    OnePagePdf pdf;
    pdf.layerNames = { "Walls", "Doors" };
    pdf.extraObjects = { "<< /Type /OCG /Name (Not listed) >>" };
    pdf.propertiesExtra = "/Stray @@1 /Direct << /Type /OCG /Name (direct) >>";
    pdf.content = "/OC /L2 BDC /OC /Stray BDC 0 0 m 1 1 l S EMC EMC EMC EMC /OC /L2 BDC /OC /Missing BDC "
                  "0 0 m 2 2 l S EMC 0 0 m 3 3 l S EMC EMC /OC /Direct BDC 0 0 m 4 4 l S";
    const auto page = parsePdf(pdf);
    ASSERT_EQ(page.result, kParsePageDone);
    const auto entities = page.entities();
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0].FLayer, 1); // a group missing from the table
    EXPECT_EQ(entities[1].FLayer, 2); // a name the resources lack changes nothing
    EXPECT_EQ(entities[2].FLayer, 2);
    EXPECT_EQ(entities[3].FLayer, 1); // after more EMC than BDC
    TPDFParser parser; // the layer string as the content names layers
    auto doc = PdfDocument::openMemory(pdf.build());
    // Three elements for two layers, because the layer number is the index and 0 stays unused. The
    // table links a layer to the object number of its group.
    TKroPDFEntityArrayByLayer arrays(3);
    TLayerOCGArray table(3);
    table[1].ObjectNumber = doc->ocgById(1).objectNumber();
    table[2].ObjectNumber = doc->ocgById(2).objectNumber();
    parser.SetPdfDocument(doc.get());
    parser.SetPageDict(doc->page(1));
    parser.SetPageString(pdf.content);
    parser.SetEntities(&arrays);
    parser.SetLayerTable(&table);
    parser.SetOCGStateList(&doc->ocgStates());
    ASSERT_TRUE(parser.Parse());
    // L2 writes 2, Stray falls back to 1 and the second L2 writes 2 again; Missing and Direct add
    // nothing. The page's layer list counts the repeated 2 once, which makes two layers.
    EXPECT_EQ(parser.LayerString(), ",2,1,2,");
    EXPECT_EQ(page.parser->GetPageLayerCount(0), 2);
}

TEST(PdfLayers, MarkedContentThatIsNotOptionalContentKeepsTheLayer)
{
    OnePagePdf pdf;
    pdf.layerNames = { "Walls", "Doors" };
    // L#32 is the name L2 with its last character written as a hex code. The BMC and the Span BDC
    // open levels too, so the first two EMC close those and the second line is still inside layer
    // 2.
    pdf.content = "/OC /L#32 BDC /Artifact BMC /Span <</MCID 3>> BDC 0 0 m 1 1 l S EMC EMC 0 0 m 2 2 l S EMC";
    const auto entities = parsePdf(pdf).entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].FLayer, 2);
    EXPECT_EQ(entities[1].FLayer, 2);
}

TEST(PdfParsePage, PagesAreParsedOnceAndTheRequestedPageIsClamped)
{
    auto page = parseContent("0 0 m 1 1 l S");
    TQuickPDFParser& parser = *page.parser;
    ASSERT_EQ(page.result, kParsePageDone);
    EXPECT_TRUE(parser.GetDocPageParsed(1, 1));
    EXPECT_EQ(page.library->SelectedPage(), 0); // the earlier selection comes back
    EXPECT_EQ(page.library->parse(parser, 1, 72), kParsePageAlreadyParsed);
    // Page 7 is brought back to the last page, which is page 1 and already parsed.
    EXPECT_EQ(parser.ParsePage(7, *page.library, 72), kParsePageAlreadyParsed);
    EXPECT_EQ(parser.ParsedPage(), 1);
    // Clearing the mark is what allows a second parse. ParsePage is called directly from here on,
    // so it works with the content that the library helper handed over in its last call.
    parser.SetDocPageParsed(1, 1, false);
    EXPECT_EQ(parser.ParsePage(-3, *page.library, 72), kParsePageDone);
    EXPECT_EQ(parser.ParsedPage(), 1);
    // The parser still holds the page's content, unchanged by the parses.
    EXPECT_EQ(parser.OperandString(), "0 0 m 1 1 l S");
}

TEST(PdfParsePage, AFailureInTheContentIsReportedAndThePageStaysUnparsed)
{
    OnePagePdf pdf;
    pdf.layerNames = { "Walls" };
    // An indexed colour space whose lookup stream cannot be decoded.
    pdf.extraObjects = { "<< /Filter /FlateDecode /Length 9 >>\nstream\nnot flate\nendstream" };
    pdf.resources = "/ColorSpace << /Idx [/Indexed /DeviceRGB 1 @@1] >>";
    // The first line is painted before the bad colour space is selected, so it can show what is
    // kept; the second line comes after the failure.
    pdf.content = "0 0 m 1 1 l S /Idx cs 0 0 m 2 2 l S";
    auto page = parsePdf(pdf);
    TQuickPDFParser& parser = *page.parser;
    EXPECT_EQ(page.result, kParsePageFailed);
    EXPECT_FALSE(parser.GetDocPageParsed(1, 1));
    // Searching backwards from position 0 finds the text at the very start or not at all, which
    // makes this a test for the prefix.
    EXPECT_EQ(parser.LastRenderError().rfind("Rendering exception: ", 0), 0u) << parser.LastRenderError();
    // Counted from 0, cs occupies positions 19 and 20 and is followed by a blank, so 22 is where
    // the next token starts: the failure is reported just past the operator that caused it.
    EXPECT_NE(parser.LastRenderError().find("\r\nToken position 22"), std::string::npos) << parser.LastRenderError();
    EXPECT_EQ(page.entities().size(), 1u); // what came before the failure stays
    EXPECT_EQ(page.library->SelectedPage(), 0);
    // Asked again, the page is tried again rather than reported as parsed.
    EXPECT_EQ(page.library->parse(parser, 1, 72), kParsePageFailed);
}

TEST(PdfParsePage, ContentPastTheDeepestGraphicsStateIsLeftOutAndSaidSo)
{
    // A line, the nesting with a line inside it, and a line after it. Every level saved costs a
    // copy of the state: a megabyte of q would keep hundreds of megabytes.
    for (const std::size_t depth : { MaxGraphicsStateDepth, MaxGraphicsStateDepth + 1 }) {
        // Names the depth in failure messages, since both rounds run the same checks.
        SCOPED_TRACE(depth);
        std::string content = "0 0 m 1 1 l S ";
        for (std::size_t i = 0; i < depth; ++i)
            content += "q ";
        content += "0 0 m 2 2 l S ";
        for (std::size_t i = 0; i < depth; ++i)
            content += "Q ";
        content += "0 0 m 3 3 l S";
        const auto page = parseContent(content);
        // One round nests exactly to the limit, where nothing may be lost, and the other goes one
        // level deeper.
        const bool whole = depth <= MaxGraphicsStateDepth;
        // Drawn up to there: the page is parsed, not failed.
        ASSERT_EQ(page.result, kParsePageDone);
        EXPECT_EQ(page.parser->LastRenderError(), "");
        EXPECT_EQ(page.parser->GetPageStatesTooDeep(0), !whole);
        // One level too many ends the content at that q: the line after the matching Q operators
        // is lost along with the inner one, which leaves the first.
        EXPECT_EQ(page.entities().size(), whole ? 3u : 1u);
    }
}

TEST(PdfParsePage, ADocumentThatCannotBeReadThrows)
{
    EXPECT_THROW(PdfDocument::openMemory("not a pdf at all"), PdfError);
}

TEST(PdfCorpus, DrawingsParseWithoutError)
{
    const QDir dir(corpusPath(QStringLiteral("pdf")));
    const QStringList files = dir.entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    // With no files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        SingleDocumentLibrary library(PdfDocument::openFile(dir.filePath(file).toStdString()));
        TQuickPDFParser parser;
        parser.SetDocument(1);
        // Documents without layers yield no entities this way, so this pass checks the result and
        // the error text; the points are checked in a second pass.
        EXPECT_EQ(library.parse(parser, 1, 72), kParsePageDone);
        EXPECT_EQ(parser.LastRenderError(), "");

        // The same content with one layer, so that its entities are kept: they lie on the page.
        TPDFParser content;
        // Indexes 0 and 1: with no layer table set, content falls to layer 1, and this gives it an
        // array to land in.
        TKroPDFEntityArrayByLayer arrays(2);
        // Kept in a variable that lives as long as the parser using it.
        const std::string text = library.document().page(1).contents();
        content.SetPdfDocument(&library.document());
        content.SetPageDict(library.document().page(1));
        content.SetPageString(text);
        content.SetEntities(&arrays);
        ASSERT_TRUE(content.Parse()) << content.ErrorDesc();
        for (int i = 0; i < arrays[1].size(); ++i) {
            for (const TKroRealPoint& p : arrays[1].points(i)) {
                // Allows one pixel beyond the bitmap on each side. The checks are fatal, so a
                // misplaced drawing stops at its first bad point instead of reporting thousands.
                ASSERT_GE(p.X, -1);
                ASSERT_LE(p.X, content.MaxX() + 1);
                ASSERT_GE(p.Y, -1);
                ASSERT_LE(p.Y, content.MaxY() + 1);
            }
        }
    }
}
