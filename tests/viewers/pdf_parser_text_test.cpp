/*
 * Feeds short content streams to the PDF parser and checks what comes out: text and path entities
 * on one side, the final graphics state on the other. Each test wraps its operators in a one-page
 * document built in memory, so no sample files are needed. The entity checks go through parseWith,
 * while the state checks use runState or set up a parser by hand. Entity coordinates count down
 * from the top of a page 792 units high, so a content-stream y of 200 is expected as 592.
 */
#include "viewers/pdf_parser.h"

#include "tests/viewers/parse_helpers.h"

#include <gtest/gtest.h>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// Entries for the inside of a resource dictionary, without its outer brackets, so a test can
// append further categories to the string. /V selects vertical writing through Identity-V, and /T3
// brings its own glyph scale in FontMatrix.
const char* const kFonts = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                           "/T3 << /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 1 1] "
                           "/CharProcs << >> /Encoding << >> /FirstChar 0 /LastChar 0 /Widths [0] >> "
                           "/V << /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-V >> >>";

// A failed parse is recorded with the parser's error text but does not stop the test, because the
// fatal gtest macros need a function returning void. Callers therefore assert the entity count
// before they index the result.
std::vector<TKroPDFEntity> parseWith(
    const std::string& content, const std::string& resources = kFonts, std::vector<std::string> extraObjects = {})
{
    OnePagePdf pdf;
    pdf.content = content;
    pdf.resources = resources;
    pdf.layerNames = { "Walls" };
    pdf.extraObjects = std::move(extraObjects);
    const auto page = parsePdf(pdf);
    EXPECT_EQ(page.result, kParsePageDone) << page.parser->LastRenderError();
    return page.entities();
}

// The parser on its own over one page, to look at the graphics state it ends with.
struct StateRun {
    // Members are destroyed in reverse order, so the parser goes first, before the document it was
    // given by raw pointer. Keep the parser last.
    std::unique_ptr<PdfDocument> doc;
    std::string content;
    TPDFParser parser;
};

// The document, page dictionary and content are all set before Parse runs. With the default empty
// resources no font name resolves, so text operators here affect the state without showing
// anything. A parse failure is reported, yet the run is still returned.
std::unique_ptr<StateRun> runState(const std::string& content, const std::string& resources = {})
{
    auto run = std::make_unique<StateRun>();
    OnePagePdf pdf;
    pdf.content = content;
    pdf.resources = resources;
    run->doc = PdfDocument::openMemory(pdf.build());
    run->content = content;
    run->parser.SetPdfDocument(run->doc.get());
    run->parser.SetPageDict(run->doc->page(1));
    run->parser.SetPageString(run->content);
    EXPECT_TRUE(run->parser.Parse()) << run->parser.ErrorDesc();
    return run;
}

TKroRealPoint anchor(const TKroPDFEntity& e)
{
    EXPECT_EQ(e.fPath.size(), 1u);
    EXPECT_EQ(e.fPath.empty() ? ept_Line : e.fPath[0].PointType, ept_Move);
    return e.fPath.empty() ? TKroRealPoint {} : e.fPath[0].Point;
}

} // namespace

TEST(PdfText, KernedArraysShareOneAnchorAndMoveTheTextAfterwards)
{
    // Each string in the array becomes its own entity, so three are expected: A, B and C. The -250
    // is applied only after the whole array, which is why B still sits at 100. Glyph widths add
    // nothing: C is offset by the adjustment alone, 0.25 · 10 · 0.5 · 0.5 = 0.625.
    const auto e = parseWith("BT /F1 10 Tf 50 Tz 100 200 Td [(A) -250 (B)] TJ (C) Tj ET");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].FEntityType, pde_Text);
    EXPECT_EQ(e[0].FText, "A");
    EXPECT_EQ(e[1].FText, "B");
    EXPECT_EQ(anchor(e[0]), (TKroRealPoint { 100, 592 }));
    EXPECT_EQ(anchor(e[1]), (TKroRealPoint { 100, 592 }));
    // 0.25 · size · Tz/100 · |Tz|/100 text-space units to the right.
    EXPECT_NEAR(anchor(e[2]).X, 100.625, 1e-9);
    EXPECT_NEAR(anchor(e[2]).Y, 592, 1e-9);
    EXPECT_EQ(e[2].FTextFont, "/F1");
    EXPECT_DOUBLE_EQ(e[2].FTextSize, 10);
    EXPECT_DOUBLE_EQ(e[2].FTextScaling, 50);
    EXPECT_EQ(e[2].FFillMode, 0);
    EXPECT_EQ(e[2].FLayer, 1);
}

TEST(PdfText, StringsDecodeWithoutFontEncodings)
{
    // The cases cover UTF-16 in both byte orders, a surrogate pair, UTF-8 behind its mark, and
    // plain bytes. A mark with nothing after it is kept as two ordinary characters, trailing NULs
    // are dropped after decoding, and an empty string still yields an entity with empty text.
    const struct {
        const char* operand;
        QString text;
    } cases[] = {
        { "<FEFF0041>", "A" },
        { "<FEFF00E9>", QString(QChar(0xE9)) },
        { "<feff d83d de00>", QString::fromUtf16(u"\U0001F600") },
        { "<414243>", "ABC" },
        { "<FEFF>", QString::fromLatin1("\xFE\xFF") },
        // Behind a byte-order mark, literal or hex, a string is text, decoded as the library
        // decodes text strings; without one its bytes are the font's codes.
        { "(\\376\\377\\000A\\000\\000)", "A" },
        { "<EFBBBF C3A9>", QString(QChar(0xE9)) },
        { "<FFFE 4100>", "A" },
        { "<80>", QString(QChar(0x80)) },
        { "(a\\)b)", "a)b" },
        { "(\\351t\\351)", QString::fromLatin1("\xE9t\xE9") },
        { "()", "" },
    };
    for (const auto& c : cases) {
        const auto e = parseWith(std::string("BT /F1 10 Tf ") + c.operand + " Tj ET");
        ASSERT_EQ(e.size(), 1u) << c.operand;
        EXPECT_EQ(e[0].FText, c.text) << c.operand;
    }
}

TEST(PdfText, NothingIsShownWithoutAFontOrAtSizeZero)
{
    // In each stream only the final y has both a usable font and a non-zero size. The -1000 would
    // shift it by 10 units at size 10 if the skipped array still counted, so the anchor has to
    // stay at the page origin, which is y 792 once flipped.
    const char* const cases[] = {
        "BT [(x) -1000] TJ (x) Tj /F1 10 Tf (y) Tj ET",
        "BT /F1 0 Tf [(x) -1000] TJ /F1 10 Tf (y) Tj ET",
        "BT /Nope 10 Tf [(x) -1000] TJ /F1 10 Tf (y) Tj ET",
    };
    for (const char* content : cases) {
        const auto e = parseWith(content);
        ASSERT_EQ(e.size(), 1u) << content;
        EXPECT_EQ(e[0].FText, "y");
        // The skipped array moved nothing.
        EXPECT_EQ(anchor(e[0]), (TKroRealPoint { 0, 792 })) << content;
    }
}

TEST(PdfText, RotationFollowsTheTextMatrix)
{
    // The angle comes from the direction of the matrix's first two numbers, rounded to whole
    // degrees. For -1 0.001 it is about 179.94 and gives 180, while -1 -0.001 gives -180, so the
    // sign survives at the half turn.
    const struct {
        const char* matrix;
        int degrees;
    } cases[] = { { "1 0 0 1", 0 }, { "0 1 -1 0", 90 }, { "-1 0.001 -0.001 -1", 180 }, { "-1 -0.001 0.001 -1", -180 },
        { "0 -1 1 0", -90 }, { "1 1 -1 1", 45 } };
    for (const auto& c : cases) {
        const auto e = parseWith(std::string("BT /F1 10 Tf ") + c.matrix + " 300 400 Tm (R) Tj ET");
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].FTextRotation, c.degrees) << c.matrix;
        EXPECT_EQ(anchor(e[0]), (TKroRealPoint { 300, 392 })) << c.matrix;
    }
}

TEST(PdfText, Type3AndVerticalFontsMoveByTheirOwnUnits)
{
    const auto type3 = parseWith("BT /T3 10 Tf [(a) -100 (b)] TJ (c) Tj ET");
    ASSERT_EQ(type3.size(), 3u);
    EXPECT_NEAR(anchor(type3[2]).X, 100, 1e-9);
    // In vertical writing the adjustment acts on y and leaves x alone. -1000 at size 10 moves 10
    // units up the page, so 792 becomes 782.
    const auto vertical = parseWith("BT /V 10 Tf [(a) -1000 (b)] TJ (c) Tj ET");
    ASSERT_EQ(vertical.size(), 3u);
    EXPECT_NEAR(anchor(vertical[2]).X, 0, 1e-9);
    EXPECT_NEAR(anchor(vertical[2]).Y, 782, 1e-9);
}

TEST(PdfText, LineOperatorsMoveToTheNextLine)
{
    // Both quote operators step down by the leading before they show their string: 50 - 12 = 38
    // gives 754, then 26 gives 766. TD moves to 6 and T* to -14, which lies below the page edge
    // and is still reported, as 806.
    const auto e = parseWith("BT /F1 10 Tf 12 TL 5 50 Td (p) ' 1 2 (q) \" 3 Tr 0 -20 TD (r) Tj T* (s) Tj ET");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(anchor(e[0]), (TKroRealPoint { 5, 754 }));
    EXPECT_EQ(anchor(e[1]), (TKroRealPoint { 5, 766 }));
    EXPECT_EQ(e[1].FText, "q");
    EXPECT_EQ(e[2].FTextMode, 3);
    EXPECT_EQ(anchor(e[2]), (TKroRealPoint { 5, 786 }));
    EXPECT_EQ(anchor(e[3]), (TKroRealPoint { 5, 806 })); // TD set the leading to 20
    // The double-quote operator stores its first two operands as word and character spacing, and
    // they persist after the string. Later Tw and Tc must override them; the second run shows the
    // values they replaced.
    const auto run = runState("1 2 (q) \" 9 Tw 3 Tc");
    EXPECT_DOUBLE_EQ(run->parser.GraphicsState().WordSpacing, 9);
    EXPECT_DOUBLE_EQ(run->parser.GraphicsState().CharSpacing, 3);
    const auto quoted = runState("1 2 (q) \"");
    EXPECT_DOUBLE_EQ(quoted->parser.GraphicsState().WordSpacing, 1);
    EXPECT_DOUBLE_EQ(quoted->parser.GraphicsState().CharSpacing, 2);
}

TEST(PdfColours, DeviceColoursReachEntitiesAndTheirCommands)
{
    // Components are scaled by 255 and rounded with ties to the even value: 0.1 gives 25.5 and
    // becomes 26, 0.3 gives 76.5 and becomes 76. The colour is clamped, but the command text keeps
    // the raw operand, so 1.5 stays 1.5, and it prints at most three decimals here. A pattern has
    // no colour of its own and counts as white.
    const struct {
        const char* ops;
        bool fill;
        TColor color;
        const char* space;
        const char* command;
    } cases[] = {
        { "0.5 g", true, RGB(128, 128, 128), "DeviceGray", "0.5 setgray" },
        { "0.2 G", false, RGB(51, 51, 51), "DeviceGray", "0.2 setgray" },
        { "1 0 0 rg", true, RGB(255, 0, 0), "DeviceRGB", "1 0 0 setrgbcolor" },
        { "0 0.5 1 RG", false, RGB(0, 128, 255), "DeviceRGB", "0 0.5 1 setrgbcolor" },
        { "0 1 0 0 k", true, RGB(255, 0, 255), "DeviceCMYK", "0 1 0 0 setcmykcolor" },
        { "0 0 0 1 K", false, RGB(0, 0, 0), "DeviceCMYK", "0 0 0 1 setcmykcolor" },
        { "/DeviceRGB cs 0 0 1 sc", true, RGB(0, 0, 255), "DeviceRGB", "0 0 1 setrgbcolor" },
        { "/DeviceGray CS 0.123456 SC", false, RGB(31, 31, 31), "DeviceGray", "0.123 setgray" },
        { "/Pattern cs /P1 scn", true, clWhite, "Pattern:/P1", "1 1 1 setrgbcolor" },
        { "/Missing cs 0.1 0.2 0.3 sc", true, RGB(26, 51, 76), "DeviceRGB", "0.1 0.2 0.3 setrgbcolor" },
        { "1.5 g", true, RGB(255, 255, 255), "DeviceGray", "1.5 setgray" },
    };
    for (const auto& c : cases) {
        // B fills and strokes the path in one entity, so the same drawing operators serve the fill
        // and the stroke cases.
        const auto e = parseWith(std::string(c.ops) + " 0 0 m 1 1 l B");
        ASSERT_EQ(e.size(), 1u) << c.ops;
        EXPECT_EQ(c.fill ? e[0].FFillColor : e[0].FStrokeColor, c.color) << c.ops;
        EXPECT_EQ(c.fill ? e[0].FFillColorSpace : e[0].FStrokeColorSpace, c.space) << c.ops;
        const auto run = runState(c.ops);
        const auto& gs = run->parser.GraphicsState();
        EXPECT_EQ(run->parser.ColorCommandText(c.fill ? gs.FillColorEPS : gs.StrokeColorEPS), c.command) << c.ops;
    }
}

TEST(PdfColours, AMissingColourSpaceTakesThreeComponents)
{
    // An unknown name falls back to three RGB components, so sc takes exactly three operands. The
    // leading 9 must be left on the stack; a wrong component count would change what remains.
    const auto run = runState("9 /Missing cs 0.1 0.2 0.3 sc");
    EXPECT_EQ(run->parser.GraphicsState().FillColor, RGB(26, 51, 76));
    EXPECT_EQ(run->parser.OperandCount(), 1u);
}

TEST(PdfColours, AfterD1ColourOperatorsChangeNothing)
{
    // d1 marks a glyph description whose colour comes from outside, so the red fill and blue
    // stroke set before it must survive the operators that follow.
    const auto e = parseWith("1 0 0 rg 0 0 1 RG 0 0 0 0 0 0 d1 0 1 0 rg 0.5 G /DeviceGray cs 0 sc 0 0 m 1 1 l B");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].FFillColor, RGB(255, 0, 0));
    EXPECT_EQ(e[0].FStrokeColor, RGB(0, 0, 255));
    EXPECT_EQ(e[0].FFillColorSpace, "DeviceRGB");
}

TEST(PdfColours, ShadingLeavesAWhitePatternFill)
{
    // The name /Sh7 is not in the resources and is recorded all the same. A path that is only
    // stroked still carries the current fill colour and space, which is how the effect of sh
    // becomes visible.
    const auto e = parseWith("1 0 0 rg /Sh7 sh 0 0 m 1 1 l S");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].FFillColor, clWhite);
    EXPECT_EQ(e[0].FFillColorSpace, "Pattern:/Sh7");
    EXPECT_EQ(e[0].FFillMode, 1);
}

TEST(PdfColours, ResourceColourSpacesResolveAndEvaluate)
{
    // @@1, @@2 and @@3 refer to the entries of the objects list below by position, so reordering
    // that list changes which space gets which function or profile.
    const std::string resources
        = "/ColorSpace << "
          "/Sep [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] "
          "/Idx [/Indexed /DeviceRGB 1 <FF000000FF00>] "
          "/DN [/DeviceN [/A /B] /DeviceRGB @@1] "
          "/L [/Lab << /WhitePoint [0.9505 1 1.089] >>] "
          "/ICC1 [/ICCBased @@2] /ICCA [/ICCBased @@3] /Cal [/CalGray << /WhitePoint [1 1 1] >>] "
          "/PatB [/Pattern /DeviceRGB] /Name /DeviceCMYK /Odd [/Unknown] >>";
    // The first object drops its second input and copies the first three times: 0.2 0.9 becomes
    // 0.2 0.2 0.2, or 51 per channel. Its Length must match the 15 bytes of the program. The two
    // profiles are empty, so their dictionaries have to supply the device space.
    const std::vector<std::string> objects = {
        "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 15 >>\nstream\n{ pop dup dup }\nendstream",
        "<< /N 1 /Length 0 >>\nstream\n\nendstream",
        "<< /N 4 /Alternate /DeviceCMYK /Length 0 >>\nstream\n\nendstream",
    };
    // Every case is a fresh parse, so the first space object gets the same number each time. Half
    // a tint of /Sep gives magenta 0.5 and thus green 128. Index 7 is clamped to the highest
    // entry, 1. A space that resolves to a device space is reported under the plain device name,
    // without a number, and an unknown family falls back to RGB.
    const struct {
        const char* ops;
        TColor color;
        const char* space;
    } cases[] = {
        { "/Sep cs 0.5 sc", RGB(255, 128, 255), "Separation1476395008" },
        { "/Idx cs 1 sc", RGB(0, 255, 0), "Indexed1476395008" },
        { "/Idx cs 7 sc", RGB(0, 255, 0), "Indexed1476395008" },
        { "/DN cs 0.2 0.9 sc", RGB(51, 51, 51), "DeviceN1476395008" },
        { "/L cs 100 0 0 sc", RGB(255, 255, 255), "Lab1476395008" },
        { "/L cs 0 0 0 sc", RGB(0, 0, 0), "Lab1476395008" },
        { "/ICC1 cs 0.5 sc", RGB(128, 128, 128), "DeviceGray" },
        { "/ICCA cs 0 0 0 1 sc", RGB(0, 0, 0), "DeviceCMYK" },
        { "/Cal cs 1 sc", RGB(255, 255, 255), "DeviceGray" },
        { "/PatB cs /P2 scn", clWhite, "Pattern[DeviceRGB]:/P2" },
        { "/Name cs 0 0 0 0 sc", clWhite, "DeviceCMYK" },
        { "/Odd cs 1 1 0 sc", RGB(255, 255, 0), "DeviceRGB" },
    };
    for (const auto& c : cases) {
        const auto e = parseWith(std::string(c.ops) + " 0 0 m 1 1 l f", resources, objects);
        ASSERT_EQ(e.size(), 1u) << c.ops;
        EXPECT_EQ(e[0].FFillColor, c.color) << c.ops;
        EXPECT_EQ(e[0].FFillColorSpace, c.space) << c.ops;
    }
    // One object per resource name: using a space again gives the same handle.
    const auto again
        = parseWith("/Sep cs 0 0 m 1 1 l f /Idx cs 0 0 m 1 1 l f /Sep cs 1 sc 0 0 m 1 1 l f", resources, objects);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1].FFillColorSpace, "Indexed1476395009");
    EXPECT_EQ(again[2].FFillColorSpace, "Separation1476395008");
    EXPECT_EQ(again[2].FFillColor, RGB(255, 0, 255));
    // A Separation's command is its colorant, with its alternate space.
    OnePagePdf pdf;
    pdf.resources = resources;
    pdf.extraObjects = objects;
    pdf.content = "/Sep cs 1 sc";
    auto doc = PdfDocument::openMemory(pdf.build());
    TPDFParser parser;
    parser.SetPdfDocument(doc.get());
    parser.SetPageDict(doc->page(1));
    parser.SetPageString(pdf.content);
    ASSERT_TRUE(parser.Parse());
    const auto& gs = parser.GraphicsState();
    EXPECT_EQ(parser.ColorCommandText(gs.FillColorEPS), "Spot");
    EXPECT_EQ(parser.NameText(gs.AlternateFillCS), "DeviceCMYK");
    // At full tint the function returns C1 unchanged, and these are the components in the
    // alternate space.
    EXPECT_EQ(gs.FillColorCMYK, (std::array<double, 4> { 0, 1, 0, 0 }));
}

TEST(PdfGraphicsState, ExtGStateSetsWidthFontAndBlendMode)
{
    const std::string resources = std::string(kFonts)
        + " /ExtGState << /GS1 << /Type /ExtGState /LW 4 /Font [@@1 9] /BM /Multiply /CA 0.5 /D [[2 1] 3] >> "
          "/GS2 << /Type /Other /LW 7 >> /GS3 << /LW 6 /BM [/Bogus /Screen] >> >>";
    const std::vector<std::string> objects = { "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>" };
    // No Tf is needed before the text, because the Font entry of GS1 supplies both font and size.
    // GS2 has a Type other than ExtGState and is ignored, so the last line keeps width 4 instead
    // of 7.
    const auto e = parseWith("/GS1 gs 0 0 m 1 1 l S BT (x) Tj ET /GS2 gs 0 0 m 1 1 l S", resources, objects);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_DOUBLE_EQ(e[0].FLineWidth, 4);
    EXPECT_EQ(e[1].FText, "x");
    // A font set this way has no resource name, so it is identified by its object reference. Only
    // the ending is compared, which keeps the test independent of object numbering.
    EXPECT_TRUE(e[1].FTextFont.endsWith(" 0 R")) << e[1].FTextFont.toStdString();
    EXPECT_DOUBLE_EQ(e[1].FTextSize, 9);
    EXPECT_DOUBLE_EQ(e[2].FLineWidth, 4);

    // runState has no parameter for extra objects, so the parser is set up by hand. The document
    // is declared before it and therefore outlives it.
    OnePagePdf pdf;
    pdf.resources = resources;
    pdf.extraObjects = objects;
    pdf.content = "/GS1 gs";
    auto doc = PdfDocument::openMemory(pdf.build());
    TPDFParser parser;
    parser.SetPdfDocument(doc.get());
    parser.SetPageDict(doc->page(1));
    parser.SetPageString(pdf.content);
    ASSERT_TRUE(parser.Parse());
    EXPECT_EQ(parser.GraphicsState().BlendMode, 1);
    EXPECT_DOUBLE_EQ(parser.GraphicsState().StrokeAlpha, 0.5);
    EXPECT_EQ(parser.GraphicsState().DashArray, (std::vector<double> { 2, 1 }));
    EXPECT_DOUBLE_EQ(parser.GraphicsState().DashPhase, 3);
}

TEST(PdfGraphicsState, LineAndTextParametersAreKept)
{
    // Fractional operands for integer settings are rounded to the nearest value: 1.6 becomes 2,
    // where truncation would give 1, and 2.4 also becomes 2.
    const auto run = runState("2 J 1.6 j 4.5 M /Perceptual ri 3 Ts 0.5 Tc 80 Tz 2.4 Tr");
    const auto& gs = run->parser.GraphicsState();
    EXPECT_EQ(gs.LineCap, 2);
    EXPECT_EQ(gs.LineJoin, 2);
    EXPECT_DOUBLE_EQ(gs.MiterLimit, 4.5);
    EXPECT_DOUBLE_EQ(gs.TextRise, 3);
    EXPECT_DOUBLE_EQ(gs.CharSpacing, 0.5);
    EXPECT_DOUBLE_EQ(gs.TextScaling, 80);
    EXPECT_EQ(gs.TextRenderingMode, 2);
    // An empty stack shows that each operator consumed its operand, including ri, whose result is
    // not checked otherwise.
    EXPECT_EQ(run->parser.OperandCount(), 0u);
}
