/*
 * Checks the reading side of the PDF code on small documents written as text in memory.
 * PdfTextBuilder numbers objects in the order they are added, and the references inside the texts,
 * such as "5 0 R", rely on that order, so inserting an object shifts the later ones. The tests go
 * from pages, references, fonts and layers to PdfFunction, and then to PdfColorSpace, whose tint
 * transforms are such functions. Much of the input is deliberately malformed or refers to itself,
 * and loading it has to end with a refusal or a default.
 */
#include "platform/pdf/pdf_color_space.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_function.h"

#include "tests/pdf_text_builder.h"

#include <gtest/gtest.h>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// A document whose object 4 is the given object, for reading it back.
std::unique_ptr<PdfDocument> documentWith(const std::string& object, const std::vector<std::string>& more = {})
{
    // Catalog, page tree and page take numbers 1 to 3, which makes the object under test number 4
    // and the entries of more number 5 onwards.
    PdfTextBuilder b;
    b.add("<< /Type /Catalog /Pages 2 0 R >>");
    b.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.add("<< /Type /Page /Parent 2 0 R >>");
    b.add(object);
    for (const std::string& m : more)
        b.add(m);
    return PdfDocument::openMemory(b.build(1));
}

// Loads object 4 as a function and evaluates it. A failed load is recorded with EXPECT because the
// fatal ASSERT macros cannot be used in a function that returns a value; the empty result then
// also fails the size check in expectNear.
std::vector<double> eval(const std::string& function, std::vector<double> in, const std::vector<std::string>& more = {})
{
    auto doc = documentWith(function, more);
    auto f = PdfFunction::load(doc->objectById(4, 0));
    EXPECT_TRUE(f) << function;
    return f ? f->evaluate(in) : std::vector<double> {};
}

// The fatal size check leaves this helper before the loop could index past the end of the shorter
// vector.
void expectNear(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

// Length is taken from the data itself, so binary samples with zero bytes work as long as the
// string was built with an explicit size. The line break before endstream is not counted.
std::string stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

} // namespace

TEST(PdfDocument, ReadsPagesWithInheritedAttributesAndJoinedContent)
{
    PdfTextBuilder b;
    b.add("<< /Type /Catalog /Pages 2 0 R >>");
    // Rotate, Resources and MediaBox stand only on the tree node, so page 1 can get them only by
    // following its Parent.
    b.add("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /Rotate 270 /Resources << /Font << /F1 7 0 R >> >> "
          "/MediaBox [0 0 10 20] >>");
    // The content is split over two streams, and the CropBox names its corners in reverse order.
    b.add("<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R] /CropBox [8 9 1 2] >>");
    b.addStream("0 0 m", "");
    // The hex bytes 31 30 20 6C 20 53 are the "10 l S" that the content check below searches for,
    // which shows that filters are applied before joining.
    b.addStream("31 30 206C2053>", "/Filter /ASCIIHexDecode");
    b.add("<< /Type /Page /Parent 6 0 R >>"); // a page that is its own parent
    b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    auto doc = PdfDocument::openMemory(b.build(1));
    ASSERT_EQ(doc->pageCount(), 2);
    const PdfPage page = doc->page(1);
    EXPECT_EQ(page.attribute("/Rotate").integer(), 270);
    const auto crop = page.box("/CropBox");
    ASSERT_TRUE(crop);
    // Corners come back sorted, so [8 9 1 2] is read as 1, 2, 8, 9.
    EXPECT_EQ(crop->x1, 1);
    EXPECT_EQ(crop->y1, 2);
    EXPECT_EQ(crop->x2, 8);
    EXPECT_EQ(crop->y2, 9);
    EXPECT_EQ(page.box("/MediaBox")->x2, 10);
    EXPECT_FALSE(page.box("/ArtBox"));
    const std::string content = page.contents();
    EXPECT_EQ(content.substr(0, 5), "0 0 m");
    EXPECT_NE(content.find("10 l S"), std::string::npos) << content;
    EXPECT_EQ(page.resource("Font", "F1").get("BaseFont").name(), "/Helvetica");
    // A missing resource is a null object, while a page number outside 1 to pageCount throws.
    EXPECT_TRUE(page.resource("Font", "F9").isNull());
    EXPECT_THROW(doc->page(3), PdfError);
    EXPECT_THROW(doc->page(0), PdfError);
    // A page that belongs to no document answers with null too.
    EXPECT_TRUE(PdfPage().attribute("/Rotate").isNull());
}

TEST(PdfDocument, ParsesObjectReferencesWrittenAsText)
{
    auto doc = documentWith("<< /Type /Font /Subtype /Type3 /FontMatrix [0.5 0 0 0.5 1 2] >>");
    // The whole text has to be one reference. White space around and between the parts is allowed,
    // but a missing R, a negative number or anything left over gives null. Object 4 exists, so a
    // null here comes from the text and not from the lookup.
    const struct {
        const char* text;
        bool found;
    } cases[] = { { "4 0 R", true }, { " 4 0 R ", true }, { "4  0\nR", true }, { "4 0", false }, { "x 0 R", false },
        { "4 0 R x", false }, { "-4 0 R", false }, { "4 0 RR", false }, { "", false } };
    for (const auto& c : cases)
        EXPECT_EQ(!doc->parseReference(c.text).isNull(), c.found) << c.text;
    EXPECT_EQ(doc->parseReference("4 0 R").referenceText(), "4 0 R");
}

TEST(PdfDocument, TellsWhatAFontIs)
{
    auto doc = documentWith("<< /Type /Font /Subtype /Type3 /FontMatrix [0.5 0 0 0.5 1 2] >>",
        { "<< /Type /Font /Subtype /Type0 /Encoding /UniJIS-UCS2-V >>",
            "<< /Type /Font /Subtype /Type0 /Encoding "
            "/Identity-H >>",
            "<< /Subtype /Type3 /FontMatrix [1 2] >>" });
    const PdfFontInfo type3 = doc->fontInfo(doc->objectById(4, 0));
    EXPECT_TRUE(type3.valid);
    EXPECT_TRUE(type3.type3);
    EXPECT_EQ(type3.fontMatrix, (std::array<double, 6> { 0.5, 0, 0, 0.5, 1, 2 }));
    // The two Type0 fonts differ only in their encoding: the name ending in V means vertical
    // writing, the one ending in H does not.
    EXPECT_TRUE(doc->fontInfo(doc->objectById(5, 0)).vertical());
    EXPECT_FALSE(doc->fontInfo(doc->objectById(6, 0)).vertical());
    // A matrix with two numbers instead of six is not used, and the default scale of 0.001
    // applies.
    EXPECT_EQ(doc->fontInfo(doc->objectById(7, 0)).fontMatrix[0], 0.001);
    EXPECT_FALSE(doc->fontInfo(PdfObject()).valid);
}

TEST(PdfDocument, KnowsTheGroupsAndTheirViewState)
{
    PdfTextBuilder b;
    // Object 4 is listed twice in OCGs and object 9 does not exist. Order also names object 7,
    // which OCGs leaves out, and object 8, which contains itself.
    b.add("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R 6 0 R 4 0 R] "
          "/D << /BaseState /OFF /ON [5 0 R 9 0 R] /Order [6 0 R [(Label) 4 0 R 7 0 R 8 0 R] 8 0 R] >> >> >>");
    b.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.add("<< /Type /Page /Parent 2 0 R >>");
    b.add("<< /Type /OCG /Name (A) >>");
    b.add("<< /Type /OCG /Name <FEFF00C4> >>");
    b.add("<< /Type /OCG /Name (C) >>");
    b.add("<< /Type /OCG /Name (Unlisted) >>");
    b.add("[(loop) 8 0 R]"); // an Order array that holds itself
    auto doc = PdfDocument::openMemory(b.build(1));
    // The repeated entry counts once. Ids start at 1 and follow the OCGs order, so objects 4, 5
    // and 6 are groups 1, 2 and 3.
    ASSERT_EQ(doc->ocgStates().size(), 3u);
    // BaseState OFF hides the groups, and ON then shows object 5 alone, which is group 2.
    EXPECT_FALSE(doc->ocgVisible(1));
    EXPECT_TRUE(doc->ocgVisible(2));
    EXPECT_FALSE(doc->ocgVisible(3));
    doc->setOcgVisible(3, true);
    EXPECT_TRUE(doc->ocgVisible(3));
    // An id past the last group reads as not visible.
    EXPECT_FALSE(doc->ocgVisible(4));
    EXPECT_EQ(doc->ocgId(doc->objectById(5, 0)), 2);
    // 0 is the id for a group that OCGs does not list.
    EXPECT_EQ(doc->ocgId(doc->objectById(7, 0)), 0);
    EXPECT_EQ(doc->ocgById(1).objectNumber(), 4);
    // Nested arrays raise the level, so C is at 0 and A at 1. The text labels and the
    // self-containing array add no items, and the walk must still end.
    const auto items = doc->orderItems(doc->optionalContentConfig());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].label, "C");
    EXPECT_EQ(items[0].level, 0);
    EXPECT_EQ(items[1].label, "A");
    EXPECT_EQ(items[1].level, 1);
    EXPECT_EQ(items[2].label, "Unlisted");
    // A group can appear in the order list without having an id, so callers have to expect 0 here.
    EXPECT_EQ(doc->ocgId(items[2].ocg), 0);
}

TEST(PdfFunction, EvaluatesTheFourTypes)
{
    // The result is C0 + x^N * (C1 - C0). With x = 0.5 and N = 2 the factor is 0.25, which gives
    // 0.25 and 1 - 0.25 = 0.75.
    expectNear(eval("<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 2 >>", { 0.5 }), { 0.25, 0.75 });
    // With C0 and C1 left out they default to 0 and 1, so the clipped input 1 comes back as 1.
    expectNear(eval("<< /FunctionType 2 /Domain [0 1] /N 1 >>", { 2 }), { 1 }); // input clipped to the domain
    // Three samples span the domain, so 0.25 falls at position 0.5, halfway between the pairs (0,
    // 255) and (128, 128). The explicit length 6 is needed because the data starts with a zero
    // byte.
    expectNear(eval(stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [3] /BitsPerSample 8",
                        std::string("\x00\xFF\x80\x80\xFF\x00", 6)),
                   { 0.25 }),
        { 128.0 / 255 / 2, (255 + 128.0) / 255 / 2 });
    // Samples are 4 bits wide here, giving 0, 15, 15, 0. Input (1, 0) hits a 15, the largest
    // sample, which Decode maps to 10.
    expectNear(eval(stream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 10] /Size [2 2] /BitsPerSample 4 "
                           "/Decode [0 10]",
                        std::string("\x0F\xF0", 2)),
                   { 1, 0 }),
        { 10 });
    // 1.5 lies in the second part, from 1 to 2. Its Encode pair 1 0 runs backwards and maps the
    // midpoint to 0.5, so the inner function gives 5.
    expectNear(eval("<< /FunctionType 3 /Domain [0 2] /Functions [5 0 R 5 0 R] /Bounds [1] /Encode [0 1 1 0] >>",
                   { 1.5 }, { "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [10] /N 1 >>" }),
        { 5 });
    // Inputs start on the stack and the top two values are the outputs: the fourth program leaves
    // 0.1, 0.25 and 0.75, and 0.1 is dropped. Dividing by zero gives 0, and popping an empty stack
    // is tolerated, with missing outputs read as 0.
    const struct {
        const char* program;
        std::vector<double> in;
        std::vector<double> out;
    } programs[] = {
        { "{ 2 mul exch 1 add }", { 0.5, 0.25 }, { 0.5, 1 } }, // 1.5 clipped to the range
        { "{ pop dup 0.5 gt { pop 1 } { pop 0 } ifelse 0 }", { 0.7, 0 }, { 1, 0 } },
        { "{ pop dup 0.5 gt { pop 1 } { pop 0 } ifelse 0 }", { 0.2, 0 }, { 0, 0 } },
        { "{ 0.5 lt { 0.25 } if 0.75 }", { 0.1, 0 }, { 0.25, 0.75 } },
        { "{ 2 1 roll 1 index add }", { 0.1, 0.2 }, { 0.2, 0.3 } },
        { "{ 5 0 div abs sqrt 1 }", { 0, 0 }, { 0, 1 } },
        { "{ pop pop pop pop pop }", { 0, 0 }, { 0, 0 } },
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        expectNear(eval(stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1]", p.program), p.in), p.out);
    }
}

TEST(PdfFunction, RefusesWhatItCannotEvaluate)
{
    // In order: an unknown type, no Domain, C0 and C1 of different length, a cycle, no parts to
    // stitch, two bytes for four samples, a table that would need 400 MB, a sample width that is
    // not allowed, an unknown operator, an unclosed brace, and a program without braces. Each has
    // to be refused while loading, before evaluate could run.
    const char* const broken[] = {
        "<< /FunctionType 9 /Domain [0 1] >>",
        "<< /FunctionType 2 /C0 [0] >>",
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] >>",
        "<< /FunctionType 3 /Domain [0 1] /Functions [4 0 R] /Bounds [] /Encode [0 1] >>", // contains itself
        "<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>",
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] /BitsPerSample 8 /Length 2 >>\nstream\nab\nendstream",
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [100000000] /BitsPerSample 32 /Length 1 >>\nstream\na\n"
        "endstream",
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 7 /Length 2 >>\nstream\nab\nendstream",
        "<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 11 >>\nstream\n{ 1 frob }\nendstream",
        "<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 9 >>\nstream\n{ { 1 } \nendstream",
        "<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 5 >>\nstream\n1 2 3\nendstream",
    };
    for (const char* f : broken) {
        auto doc = documentWith(f);
        EXPECT_FALSE(PdfFunction::load(doc->objectById(4, 0))) << f;
    }
}

TEST(PdfColorSpace, LoadsTheKindsThatNeedEvaluation)
{
    // This is object 4 and the list continues from 5: the profile stream, DeviceN, its function,
    // Separation, Lab, a Separation without a function, and an Indexed space with a short table.
    auto doc = documentWith("[/Indexed [/ICCBased 5 0 R] 2 <000000 FFFFFF 808080>]",
        { stream("/N 3", ""), "[/DeviceN [/A /B] /DeviceGray 7 0 R]",
            "<< /FunctionType 2 /Domain [0 1 0 1] /C0 [0] /C1 [1] /N 1 >>",
            "[/Separation /Gold /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0.8 0] /N 1 >>]",
            "[/Lab << /WhitePoint [0.95 1 1.09] /Range [-10 10 -10 10] >>]", "[/Separation /X /DeviceRGB 0]",
            "[/Indexed /DeviceRGB 300 <FF0000>]" });
    auto indexed = PdfColorSpace::load(doc->objectById(4, 0));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->kind(), PdfColorSpace::Kind::Indexed);
    // The base is a profile with three components and no usable data, so DeviceRGB stands in for
    // it.
    EXPECT_EQ(indexed->alternateName(), "DeviceRGB");
    const double two = 2;
    // Index 2 selects the third entry, 808080, and hex 80 is 128 of 255.
    EXPECT_NEAR(indexed->evaluate(&two).g, 128.0 / 255, 1e-9);
    const double past = 40;
    // An index above the highest allowed one, here 2, is clamped, so 40 gives the same entry.
    EXPECT_NEAR(indexed->evaluate(&past).r, 128.0 / 255, 1e-9);
    // DeviceN with a function of the wrong arity is refused; with the right one it evaluates.
    EXPECT_FALSE(PdfColorSpace::load(doc->objectById(6, 0)));
    auto separation = PdfColorSpace::load(doc->objectById(8, 0));
    ASSERT_TRUE(separation);
    EXPECT_EQ(separation->colorantName(), "Gold");
    const double full = 1;
    // Full tint returns C1, which is 1, 0.8, 0. The alternate space is RGB, so there are no CMYK
    // values to pass on.
    const PdfColorValue gold = separation->evaluate(&full);
    EXPECT_NEAR(gold.g, 0.8, 1e-9);
    EXPECT_FALSE(gold.hasCmyk);
    auto lab = PdfColorSpace::load(doc->objectById(9, 0));
    ASSERT_TRUE(lab);
    // L is 50 with a and b at zero, a neutral mid grey. The bounds are wide because only balance
    // and rough brightness matter here, not an exact conversion.
    const double grey[3] = { 50, 0, 0 };
    const PdfColorValue mid = lab->evaluate(grey);
    EXPECT_NEAR(mid.r, mid.g, 0.02);
    EXPECT_GT(mid.r, 0.3);
    EXPECT_LT(mid.r, 0.6);
    // The tint function is the number 0, which cannot be loaded, so the whole colour space is
    // refused.
    EXPECT_FALSE(PdfColorSpace::load(doc->objectById(10, 0)));
    // A table with one colour for a claimed 301 still loads, unlike a sampled function with too
    // little data.
    auto shortTable = PdfColorSpace::load(doc->objectById(11, 0));
    ASSERT_TRUE(shortTable);
    const double beyond = 255;
    EXPECT_EQ(shortTable->evaluate(&beyond).r, 0); // entries past the table read as 0
    EXPECT_FALSE(PdfColorSpace::load(PdfObject()));
}
