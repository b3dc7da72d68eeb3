/*
 * Checks the parser's bookkeeping: which pages of which document slot are parsed, which layers
 * belong to them, and how entities are looked up. SetDocument picks the current slot, and the
 * layer queries answer for that slot without naming it, so the tests call it before they ask.
 * Removing a document shifts the later slots down, and their flags, names and page layers have to
 * move together. Queries outside the arrays give an empty answer instead of failing.
 */
#include "viewers/quick_pdf_parser.h"

#include "tests/viewers/parse_helpers.h"

#include <gtest/gtest.h>

using namespace zorvex;
using namespace zorvex::test;

namespace {

TKroPDFEntity numbered(int number)
{
    // The layer is left unset here, so a test can see that the parser fills it in.
    TKroPDFEntity e;
    e.FEntityNumber = number;
    e.fPath = pts({ { double(number), 0, ept_Move } });
    return e;
}

} // namespace

TEST(QuickPdfParser, ParsedAsksAboutOtherPages)
{
    TQuickPDFParser parser;
    parser.SetDocument(2);
    parser.SetArrayLengths(2, 3);
    // Parsed() asks whether a page other than the given one is parsed, and -1 leaves none out.
    // With page 2 alone parsed, leaving out page 1 gives true and leaving out page 2 gives false.
    EXPECT_FALSE(parser.Parsed(2, -1));
    parser.SetDocPageParsed(2, 2, true);
    EXPECT_TRUE(parser.Parsed(2, -1));
    EXPECT_TRUE(parser.Parsed(2, 1));
    EXPECT_FALSE(parser.Parsed(2, 2));
    EXPECT_TRUE(parser.GetDocPageParsed(2, 2));
    // Out of range: false and no effect.
    EXPECT_FALSE(parser.GetDocPageParsed(2, 4));
    // Pages count from 1 here, so 0 is as far out of range as 4 in a slot of three pages.
    EXPECT_FALSE(parser.GetDocPageParsed(2, 0));
    EXPECT_FALSE(parser.GetDocPageParsed(7, 1));
    EXPECT_FALSE(parser.Parsed(7, -1));
    parser.SetDocPageParsed(2, 9, true);
    parser.SetDocPageParsed(-1, 1, true);
    // Page 2 is still the only one marked: the two writes outside the range did not land on
    // another page.
    EXPECT_FALSE(parser.Parsed(2, 2));
}

TEST(QuickPdfParser, RemovingADocumentMovesTheLaterSlotsDown)
{
    TQuickPDFParser parser;
    parser.SetDocument(3);
    for (int slot = 1; slot <= 3; ++slot) {
        // Slot n gets n pages, with page n parsed and a layer named after the slot, so each slot
        // can be recognised after it moves.
        parser.SetArrayLengths(slot, slot);
        parser.DocLayerOCGArray()[static_cast<size_t>(slot)].resize(2);
        parser.DocLayerOCGArray()[static_cast<size_t>(slot)][1].Name = QString("slot %1").arg(slot);
        parser.SetDocPageParsed(slot, slot, true);
    }
    parser.RemoveDocument(1);
    // The size includes index 0, so 3 means that slots 1 and 2 remain. They hold what were slots 2
    // and 3.
    EXPECT_EQ(parser.DocPageParsedArray().size(), 3u);
    EXPECT_TRUE(parser.GetDocPageParsed(1, 2));
    EXPECT_TRUE(parser.GetDocPageParsed(2, 3));
    parser.SetDocument(1);
    EXPECT_EQ(parser.GetLayerName(1), "slot 2");
    EXPECT_EQ(parser.DocPageLayerArray()[1].size(), 2u);
    parser.RemoveDocument(5); // nothing there
    EXPECT_EQ(parser.DocPageParsedArray().size(), 3u);
    parser.SetDocument(2);
    parser.RemoveDocument(2);
    parser.SetDocument(2); // current already, but its slot is gone: it comes back empty
    EXPECT_EQ(parser.DocPageParsedArray().size(), 3u);
    // The slot removed had page 3 parsed; the new one must not inherit that flag.
    EXPECT_FALSE(parser.Parsed(2, -1));
}

TEST(QuickPdfParser, PageLayersMoveWithTheirDocument)
{
    OnePagePdf pdf;
    pdf.layerNames = { "Walls", "Doors" };
    pdf.content = "/OC /L2 BDC 0 0 m 1 1 l S EMC";
    SingleDocumentLibrary first(PdfDocument::openMemory(pdf.build()));
    // The first document was built from the earlier settings, so the same object can be changed
    // for the second one.
    pdf.layerNames = { "Plumbing" };
    pdf.content = "/OC /L1 BDC 0 0 m 1 1 l S EMC";
    SingleDocumentLibrary second(PdfDocument::openMemory(pdf.build()));
    TQuickPDFParser parser;
    parser.SetDocument(1);
    ASSERT_EQ(first.parse(parser, 1, 72), kParsePageDone);
    parser.SetDocument(2);
    ASSERT_EQ(second.parse(parser, 1, 72), kParsePageDone);
    parser.RemoveDocument(1);
    parser.SetDocument(1);
    // The page layer queries count pages and layers from 0, while GetDocPageParsed counts pages
    // from 1.
    EXPECT_EQ(parser.GetPageLayerCount(0), 1);
    EXPECT_EQ(parser.GetPageLayerName(0, 0), "Plumbing");
    EXPECT_EQ(parser.GetLayerName(1), "Plumbing");
    EXPECT_TRUE(parser.GetDocPageParsed(1, 1));
}

TEST(QuickPdfParser, AQueryOutsideItsArraysAnswersEmpty)
{
    TQuickPDFParser parser;
    parser.SetDocument(1);
    // Empty answers depend on the type: "" for names, -1 for OCG and layer numbers, 0 for counts
    // and false for entities.
    EXPECT_EQ(parser.GetLayerName(0), "");
    EXPECT_EQ(parser.GetLayerName(-1), "");
    EXPECT_EQ(parser.GetLayerOCG(3), -1);
    EXPECT_EQ(parser.GetPageLayerCount(0), 0);
    EXPECT_EQ(parser.GetPageLayerLayer(0, 0), -1);
    EXPECT_EQ(parser.GetPageLayerName(-1, 0), "");
    EXPECT_EQ(parser.GetPageLayerOCG(5, 5), -1);
    TKroPDFEntity e;
    EXPECT_FALSE(parser.GetEntity(0, 0, e));
    EXPECT_FALSE(parser.GetEntity(-1, 0, e));
    EXPECT_FALSE(parser.NextEntity(3, 0, e));
    parser.SetDocument(-4);
    EXPECT_EQ(parser.GetLayerName(0), "");
    EXPECT_EQ(parser.GetPageLayerCount(0), 0);
}

TEST(QuickPdfParser, EntitiesAreFoundByLayerAndNumber)
{
    TQuickPDFParser parser;
    // Three calls make layers 0, 1 and 2, which is why layer 3 does not exist below.
    parser.AddLayer();
    parser.AddLayer();
    parser.AddLayer();
    for (int n : { 1, 4, 6 })
        parser.AddEntity(2, numbered(n));
    parser.AddEntity(1, numbered(0));
    parser.AddEntity(3, numbered(8)); // no such layer: ignored
    parser.AddEntity(-1, numbered(8));
    TKroPDFEntity e;
    ASSERT_TRUE(parser.GetEntity(2, 4, e));
    EXPECT_EQ(e.FEntityNumber, 4);
    EXPECT_EQ(e.FLayer, 2);
    EXPECT_FALSE(parser.GetEntity(1, 4, e));
    // The next entity is the next one stored in the layer, not number + 1: after 4 comes 6. The
    // number passed in must itself be present, so asking from 5 fails.
    ASSERT_TRUE(parser.NextEntity(2, 4, e));
    EXPECT_EQ(e.FEntityNumber, 6);
    EXPECT_FALSE(parser.NextEntity(2, 6, e)); // the layer's last
    EXPECT_FALSE(parser.NextEntity(2, 5, e)); // not in the layer
    EXPECT_FALSE(parser.GetEntity(3, 8, e));
    EXPECT_EQ(parser.Entities()[1].size(), 1);
}
