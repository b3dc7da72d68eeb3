/*
 * Exercises the PDF library object from loading a document to querying the entities of its parsed
 * pages. A document loaded from a stream gets an id; its first parse gives it a slot in the
 * document table and stores a copy of the parser's entities there. Queries without a document
 * argument answer for the current selection, so the order of loading, parsing and selecting
 * matters in these tests. Document ids, table slots, pages and layers are separate numberings, and
 * several methods count pages from 0 where others count from 1.
 */
#include "viewers/pdf_library.h"

#include "tests/pdf_library_fixtures.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// Layers Walls (1), Doors (2) and Empty (3): two red then one blue line in Walls, one green
// line in Doors, nothing in Empty.
std::string plan()
{
    // Entities are numbered across layers in content order: 0, 1 and 2 fall in Walls and 3 in
    // Doors. Later tests ask for these numbers, counts and colours, so a change to the content has
    // to be carried over to them.
    OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 612 792]";
    pdf.layerNames = { "Walls", "Doors", "Empty" };
    pdf.content = "/OC /L1 BDC 1 0 0 RG 0 0 m 10 10 l S 0 0 m 20 5 l S 0 0 1 RG 5 5 m 20 20 l S EMC "
                  "/OC /L2 BDC 0 1 0 RG 30 30 m 40 40 l S EMC";
    return pdf.build();
}

// One layer, Plumbing, with one line.
std::string plumbing()
{
    OnePagePdf pdf;
    pdf.layerNames = { "Plumbing" };
    pdf.content = "/OC /L1 BDC 0 0 m 1 1 l S EMC";
    return pdf.build();
}

// Relies on a successful load selecting the new document, whose id is then returned. EXPECT is
// used because a fatal ASSERT cannot stand in a function that returns a value.
int load(TKroPDFLibrary& library, const std::string& bytes)
{
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    EXPECT_EQ(library.LoadFromStream(buffer), 1);
    return library.SelectedDocument();
}

int parse(TKroPDFLibrary& library, int page, int doc)
{
    return library.ParsePage(page, doc, 72);
}

int countOf(const TKroPDFEntityArrayByLayer& layers)
{
    // Adds up every array, including the one at index 0, so an entity stored under the wrong layer
    // would still be counted.
    int n = 0;
    for (const TKroPDFEntityArray& layer : layers)
        n += layer.size();
    return n;
}

} // namespace

TEST(PdfLibraryObject, LayerNamesAreTheLibrarysTextStrings)
{
    // An ArcMap export's NUL-terminated name and a UTF-16 name behind its byte-order mark.
    OnePagePdf pdf;
    // The doubled backslashes put PDF octal escapes into the file: \376\377 is the byte-order mark
    // FE FF, and \000\344 is U+00E4 in big-endian order. Both names end in a NUL that must not
    // appear in the result.
    pdf.layerNames = { "Layers\\000", "\\376\\377\\000W\\000\\344\\000n\\000d\\000e\\000\\000" };
    pdf.content = "/OC /L1 BDC 0 0 m 1 1 l S EMC /OC /L2 BDC 0 0 m 2 2 l S EMC";
    TKroPDFLibrary library;
    const int doc = load(library, pdf.build());
    ASSERT_EQ(parse(library, 1, doc), kParsePageDone);
    const QString walls = QString::fromUtf16(u"W\u00E4nde");
    EXPECT_EQ(library.GetLayerName(1), "Layers");
    EXPECT_EQ(library.GetLayerName(2), walls);
    // The page and the position within the page count from 0 here, whereas the layer numbers asked
    // for above count from 1.
    ASSERT_EQ(library.GetPageLayerCount(0), 2);
    EXPECT_EQ(library.GetPageLayerName(0, 0), "Layers");
    EXPECT_EQ(library.GetPageLayerName(0, 1), walls);
    EXPECT_EQ(library.GetOptionalContentConfigOrderItemLabel(1, 2), walls);
}

// A page rendered without its parse (an open dialog's preview) and parsed later, after other
// pages were shown, is parsed from its own content.
TEST(PdfLibraryObject, AParseReadsThePagesOwnContent)
{
    TKroPDFLibrary library;
    const int doc = load(library, plan());
    // Leaves foreign content with a single line in the parser. A parse that used it would store
    // one entity; the page's own content gives four.
    library.PDFParser()->SetPageString("0 0 m 1 1 l S");
    ASSERT_EQ(library.ParsePage(1, doc, 72), kParsePageDone);
    EXPECT_EQ(countOf(library.GetEntities()), 4);
    EXPECT_EQ(library.SelectedPage(), 1);
}

TEST(PdfLibraryObject, ASecondParseOfAPageKeepsWhatWasStored)
{
    TKroPDFLibrary library;
    const int doc = load(library, plan());
    ASSERT_EQ(parse(library, 1, doc), kParsePageDone);
    ASSERT_EQ(countOf(library.GetEntities()), 4);
    EXPECT_EQ(library.EntityCount(), 4);

    // The parser's own entities change; the stored copy does not, and a parse of a parsed page
    // leaves it alone.
    TKroPDFEntity extra;
    extra.FEntityNumber = 99;
    // Goes into the parser's layer 1 and raises its count from 4 to 5, while the table still holds
    // the 4 entities copied by the parse.
    library.AddEntity(1, extra);
    EXPECT_EQ(library.EntityCount(), 5);
    EXPECT_EQ(parse(library, 1, doc), kParsePageAlreadyParsed);
    EXPECT_EQ(countOf(library.GetEntities()), 4);
    // Pages are brought into range, and stored where they were parsed.
    EXPECT_EQ(parse(library, 9, doc), kParsePageAlreadyParsed);
}

TEST(PdfLibraryObject, DocumentsTakeSlotsInTheOrderOfTheirFirstParse)
{
    TKroPDFLibrary library;
    const int a = load(library, plan());
    const int b = load(library, plumbing());
    // Loading alone gives no slot, so the lookup answers -1. Slot 0 is taken from the start by an
    // entry with id -1, which is why real documents begin at slot 1.
    EXPECT_EQ(library.FindDocument(a), -1);
    EXPECT_EQ(library.FindDocument(-1), 0);
    // b is parsed first although it was loaded second, so it gets slot 1 and a gets slot 2.
    ASSERT_EQ(parse(library, 1, b), kParsePageDone);
    ASSERT_EQ(parse(library, 1, a), kParsePageDone);
    EXPECT_EQ(library.FindDocument(b), 1);
    EXPECT_EQ(library.FindDocument(a), 2);
    EXPECT_EQ(library.DocumentIndex(), 2);
    ASSERT_EQ(library.DocumentTable().size(), 3u);
    EXPECT_EQ(library.DocumentTable()[0].DocID, -1);
    // Two entries for a one-page document, so that the page number, counted from 1, can serve as
    // the index.
    EXPECT_EQ(library.DocumentTable()[2].ParseResults.size(), 2u);
    EXPECT_FALSE(library.GetConfigDictionary(2).isNull());

    // A document the library does not hold parses nothing and takes no slot.
    EXPECT_EQ(parse(library, 1, 999), kParsePageFailed);
    EXPECT_EQ(library.LastRenderError(), "Error selecting document.");
    EXPECT_EQ(library.DocumentTable().size(), 3u);
}

TEST(PdfLibraryObject, RemovingADocumentLeavesTheOthersAnsweringForThemselves)
{
    TKroPDFLibrary library;
    const int a = load(library, plumbing());
    const int b = load(library, plan());
    const int c = load(library, plumbing());
    for (int doc : { a, b, c })
        ASSERT_EQ(parse(library, 1, doc), kParsePageDone);
    // The loop ended with c as the current document, so b has to be selected again, together with
    // its page, before the snapshot is taken.
    ASSERT_EQ(library.SelectDocument(b), 1);
    ASSERT_EQ(library.SelectPage(1), 1);
    // Collects the answers as text so that the state before and after the removal compares in one
    // step. Some questions go past the data on purpose: the page has two layers but three are
    // asked for, and layer 3 holds no entities.
    auto snapshot = [&] {
        std::vector<QString> answers;
        answers.push_back(QString::number(countOf(library.GetEntities())));
        answers.push_back(QString::number(library.GetPageEntityCount(0)));
        answers.push_back(QString::number(library.GetPageLayerCount(0)));
        for (int i = 0; i < 3; ++i)
            answers.push_back(library.GetPageLayerName(0, i) + "/" + QString::number(library.GetPageLayerOCG(0, i)));
        for (int layer = 0; layer <= 3; ++layer)
            answers.push_back(library.GetLayerName(layer) + "/" + QString::number(library.GetLayerOCG(layer)));
        answers.push_back(QString::number(library.getLayerColor(1)));
        answers.push_back(QString::number(library.GetPageParsed(1)));
        TKroPDFEntity entity;
        answers.push_back(library.GetEntity(2, 3, entity) ? QString::number(entity.fPath.size()) : "none");
        return answers;
    };
    const auto before = snapshot();
    // Guards against comparing two equally wrong snapshots: the page of b has 4 entities, that of
    // the other two documents 1.
    EXPECT_EQ(before[1], "4");

    // b stays selected while a, in the slot before it, goes: b moves to slot 1 and every query
    // about the selection still answers for b.
    ASSERT_EQ(library.RemoveDocument(a), 1);
    EXPECT_EQ(library.FindDocument(b), 1);
    EXPECT_EQ(library.FindDocument(c), 2);
    EXPECT_EQ(library.DocumentIndex(), 1);
    EXPECT_EQ(library.PDFParser()->Document(), 1);
    EXPECT_EQ(snapshot(), before);
    // Layer 2, page 1, slot 1: the plan is the one document here with a second layer, so the
    // answer shows that its entities moved down together with its id.
    EXPECT_TRUE(library.HasEntities(2, 1, 1));
    EXPECT_TRUE(library.Parsed(2, -1));

    // Removing the selected document selects another; the slot follows that one.
    ASSERT_EQ(library.RemoveDocument(b), 1);
    EXPECT_EQ(library.SelectedDocument(), c);
    // c has moved from slot 2 to slot 1, and the table is left with c and the entry in slot 0.
    EXPECT_EQ(library.DocumentIndex(), 1);
    EXPECT_EQ(library.GetPageLayerName(0, 0), "Plumbing");
    EXPECT_EQ(library.DocumentTable().size(), 2u);
}

TEST(PdfLibraryObject, EntityQueriesCountPagesAndLayersFromTheirOwnBases)
{
    TKroPDFLibrary library;
    const int doc = load(library, plan());
    ASSERT_EQ(parse(library, 1, doc), kParsePageDone);
    const int slot = library.FindDocument(doc);

    // The arguments are layer, page and slot. Layer 3 exists but is empty, and layer 4 is past the
    // last; both answer false, as do page 0, a slot past the table and slot 0.
    EXPECT_FALSE(library.HasEntities(0, 1, slot));
    EXPECT_TRUE(library.HasEntities(1, 1, slot));
    EXPECT_TRUE(library.HasEntities(2, 1, slot));
    EXPECT_FALSE(library.HasEntities(3, 1, slot));
    EXPECT_FALSE(library.HasEntities(4, 1, slot));
    EXPECT_FALSE(library.HasEntities(1, 0, slot));
    EXPECT_FALSE(library.HasEntities(1, 1, slot + 1));
    EXPECT_FALSE(library.HasEntities(1, 1, 0));

    // GetPageEntityCount counts pages from 0 and PageHasEntities counts them from 1, so the same
    // page is 0 in one call and 1 in the other.
    EXPECT_EQ(library.GetPageEntityCount(0), 4);
    EXPECT_EQ(library.GetPageEntityCount(1), 0);
    EXPECT_EQ(library.GetPageEntityCount(-1), 0);
    EXPECT_TRUE(library.PageHasEntities(1));
    EXPECT_FALSE(library.PageHasEntities(0));

    EXPECT_EQ(library.GetPageLayerCount(0), 2);
    EXPECT_EQ(library.GetPageLayerLayer(0, 1), 2);
    // The page has layers at positions 0 and 1, so position 2 answers -1 instead of a layer
    // number.
    EXPECT_EQ(library.GetPageLayerLayer(0, 2), -1);
    EXPECT_EQ(library.GetPageLayerCount(1), 0);

    // The layer colour is the first entity's stroke colour; 0 for a layer without entities.
    EXPECT_EQ(library.getLayerColor(1), TColor(0x0000FF));
    // Red sits in the lowest byte: 1 0 0 RG in Walls reads as 0x0000FF, and 0 1 0 RG in Doors as
    // 0x00FF00. The blue line in Walls has no say because it comes third.
    EXPECT_EQ(library.getLayerColor(2), TColor(0x00FF00));
    EXPECT_EQ(library.getLayerColor(3), TColor(0));
    EXPECT_EQ(library.getLayerColor(9), TColor(0));

    // Once the page is no longer parsed, the counts of the current slot say so.
    library.SetPageParsed(1, false);
    EXPECT_EQ(library.GetPageEntityCount(0), 0);
    EXPECT_FALSE(library.PageHasEntities(1));
}

TEST(PdfLibraryObject, EntitiesAreFoundByNumberAndEnumeratedByLayer)
{
    TKroPDFLibrary library;
    const int doc = load(library, plan());
    ASSERT_EQ(parse(library, 1, doc), kParsePageDone);
    TKroPDFEntity entity;
    ASSERT_TRUE(library.GetEntity(1, 1, entity));
    EXPECT_EQ(entity.FEntityNumber, 1);
    EXPECT_EQ(entity.FLayer, 1);
    // The arguments are a layer and the number to go on from: after 1 comes 2. From 2 there is
    // nothing left in Walls, and the search does not run on to number 3 in Doors.
    ASSERT_TRUE(library.NextEntity(1, 1, entity));
    EXPECT_EQ(entity.FEntityNumber, 2);
    EXPECT_FALSE(library.NextEntity(1, 2, entity));
    EXPECT_FALSE(library.GetEntity(1, 3, entity));
    EXPECT_TRUE(library.GetEntity(2, 3, entity));
    EXPECT_FALSE(library.GetEntity(7, 0, entity));

    std::vector<int> seen;
    TSender sender = nullptr;
    library.EnumerateEntities(1, 1, doc); // no event: nothing
    library.OnEnumerateEntity = [&](const TKroPDFEntity& e, TSender s) {
        seen.push_back(e.FEntityNumber);
        sender = s;
    };
    library.EnumerateEntities(1, 1, doc);
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(sender, static_cast<TSender>(&library));
    // Each tuple has one bad argument: layer 0, a layer past the last, a page the document lacks,
    // and an unknown document. None may reach the event, so the count stays at 3.
    for (const auto& [layer, page, document] :
        { std::tuple { 0, 1, doc }, { 4, 1, doc }, { 1, 2, doc }, { 1, 1, 999 } })
        library.EnumerateEntities(layer, page, document);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PdfLibraryObject, CopyPageReportsWhenThereIsNowhereToCopyTo)
{
    TKroPDFLibrary library;
    const int parsed = load(library, plan());
    const int unparsed = load(library, plumbing());
    ASSERT_EQ(parse(library, 1, parsed), kParsePageDone);
    // Three ways to have no destination: an unknown document, a page past the end, and a document
    // that is loaded but has no slot because it was not parsed.
    EXPECT_FALSE(library.CopyPage(1, 999));
    EXPECT_FALSE(library.CopyPage(2, parsed));
    EXPECT_FALSE(library.CopyPage(1, unparsed));

    TKroPDFEntity extra;
    extra.FEntityNumber = 99;
    // Lands in the parser's entities first. CopyPage then brings it into the table, where a
    // repeated ParsePage would have left the stored 4 alone.
    library.AddEntity(2, extra);
    EXPECT_TRUE(library.CopyPage(1, parsed));
    EXPECT_EQ(countOf(library.GetEntities()), 5);
}

TEST(PdfLibraryObject, EachObjectOwnsItsDocumentTable)
{
    TKroPDFLibrary first;
    const int doc = load(first, plan());
    ASSERT_EQ(parse(first, 1, doc), kParsePageDone);
    {
        // Lives in its own scope, so that its parse and its destruction both happen before the
        // first object's table is checked.
        TKroPDFLibrary second;
        EXPECT_EQ(second.DocumentTable().size(), 1u);
        const int other = load(second, plumbing());
        ASSERT_EQ(parse(second, 1, other), kParsePageDone);
    }
    EXPECT_EQ(first.DocumentTable().size(), 2u);
    EXPECT_EQ(countOf(first.GetEntities()), 4);
}
