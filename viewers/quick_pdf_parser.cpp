/*
 * Keeps, per document slot, a layer table, per-page layer lists and parsed flags, and fills them
 * by running a page's content through TPDFParser. SetDocument chooses the slot and makes room for
 * it, SetPageString hands over the content, and ParsePage then does the work; the layer and
 * page-layer getters read the slot chosen last. The entities are not kept per slot: a parse that
 * runs replaces those of the page before it. The three per-slot arrays are grown and shortened
 * together, because validSlot measures just one of them and its answer is used to index all three.
 */
#include "viewers/quick_pdf_parser.h"

#include "viewers/pdf_parser.h"

#include <algorithm>

namespace zorvex {

TQuickPDFParser::TQuickPDFParser()
    : FDocLayerOCGArray(1)
    , FDocPageLayerArray(1)
    , FDocPageParsedArray(1)
{
}

void TQuickPDFParser::SetDocument(int Value)
{
    // The number is stored even when it is zero or negative. A negative one fails validSlot, so
    // the layer getters then give empty answers and ParsePage throws.
    FDocument = Value;
    // Grown even when the slot is current already: a removal may have shortened the arrays.
    if (Value > 0) {
        // Slots are indexed directly, so slot 3 needs four entries. The arrays only grow here,
        // which keeps the results of higher slots.
        const auto needed = static_cast<std::size_t>(Value) + 1;
        if (FDocLayerOCGArray.size() < needed)
            FDocLayerOCGArray.resize(needed);
        if (FDocPageLayerArray.size() < needed)
            FDocPageLayerArray.resize(needed);
        if (FDocPageParsedArray.size() < needed)
            FDocPageParsedArray.resize(needed);
    }
}

void TQuickPDFParser::SetArrayLengths(int ADoc, int APageCount)
{
    if (!validSlot(ADoc) || APageCount < 0)
        return;
    const auto slot = static_cast<std::size_t>(ADoc);
    const auto count = static_cast<std::size_t>(APageCount);
    // Resizing keeps the entries and flags below the new count and drops those above it. The layer
    // table gets this length only until the next parse, which sizes it by layers instead.
    FDocPageLayerArray[slot].resize(count);
    FDocLayerOCGArray[slot].resize(count);
    FDocPageParsedArray[slot].resize(count);
}

void TQuickPDFParser::RemoveDocument(int ADoc)
{
    if (!validSlot(ADoc))
        return;
    // Erasing moves the higher slots down by one: after slot 2 is removed, the former slot 3
    // answers as slot 2. FDocument keeps its number, so the caller has to renumber its documents
    // and call SetDocument to match.
    FDocLayerOCGArray.erase(FDocLayerOCGArray.begin() + ADoc);
    FDocPageLayerArray.erase(FDocPageLayerArray.begin() + ADoc);
    FDocPageParsedArray.erase(FDocPageParsedArray.begin() + ADoc);
}

bool TQuickPDFParser::GetDocPageParsed(int ADoc, int APage) const
{
    if (!validSlot(ADoc))
        return false;
    const TPageParsedArray& flags = FDocPageParsedArray[static_cast<std::size_t>(ADoc)];
    // Page numbers start at 1 here, so page 1 is flag 0. A page outside the array counts as not
    // parsed.
    return APage >= 1 && APage <= static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(APage - 1)];
}

void TQuickPDFParser::SetDocPageParsed(int ADoc, int APage, bool Value)
{
    if (!validSlot(ADoc))
        return;
    TPageParsedArray& flags = FDocPageParsedArray[static_cast<std::size_t>(ADoc)];
    if (APage >= 1 && APage <= static_cast<int>(flags.size()))
        flags[static_cast<std::size_t>(APage - 1)] = Value;
}

bool TQuickPDFParser::Parsed(int ADoc, int APage) const
{
    if (!validSlot(ADoc))
        return false;
    const TPageParsedArray& flags = FDocPageParsedArray[static_cast<std::size_t>(ADoc)];
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // With flags { false, true }, APage 2 gives false because page 2 is the one left out,
        // while APage 1 gives true.
        if (flags[i] && static_cast<int>(i) + 1 != APage)
            return true;
    }
    return false;
}

bool TQuickPDFParser::GetEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity) const
{
    if (Layer < 0 || Layer >= static_cast<int>(FEntities.size()))
        return false;
    const TKroPDFEntityArray& array = FEntities[static_cast<std::size_t>(Layer)];
    // Ent_No is the entity's own number, not its position, hence the lookup. On a false return
    // theEntity keeps what the caller had in it.
    const int index = array.indexOfNumber(Ent_No);
    if (index < 0)
        return false;
    theEntity = array.at(index);
    return true;
}

bool TQuickPDFParser::NextEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity) const
{
    if (Layer < 0 || Layer >= static_cast<int>(FEntities.size()))
        return false;
    const TKroPDFEntityArray& array = FEntities[static_cast<std::size_t>(Layer)];
    const int index = array.indexOfNumber(Ent_No);
    // The successor is the neighbour in array order, whatever its number is. The last entity has
    // none, so a caller stepping through a layer ends on false.
    if (index < 0 || index + 1 >= array.size())
        return false;
    theEntity = array.at(index + 1);
    return true;
}

QString TQuickPDFParser::GetLayerName(int ALayer) const
{
    if (!validSlot(FDocument))
        return {};
    const TLayerOCGArray& table = FDocLayerOCGArray[static_cast<std::size_t>(FDocument)];
    if (ALayer < 0 || ALayer >= static_cast<int>(table.size()))
        return {};
    return table[static_cast<std::size_t>(ALayer)].Name;
}

// Answers -1 when there is no such slot or layer, which differs from the 0 that runPageParse
// stores for an Order item that is not a group.
int TQuickPDFParser::GetLayerOCG(int ALayer) const
{
    if (!validSlot(FDocument))
        return -1;
    const TLayerOCGArray& table = FDocLayerOCGArray[static_cast<std::size_t>(FDocument)];
    if (ALayer < 0 || ALayer >= static_cast<int>(table.size()))
        return -1;
    return table[static_cast<std::size_t>(ALayer)].OCG;
}

// APage counts from 0 here, unlike in ParsePage and the parsed flags: the list stored for page 1
// is found with APage 0. The pointer leads into the slot's own arrays, so it must not be kept
// across SetDocument, SetArrayLengths, RemoveDocument or a parse, which can move or drop them.
const TLayerArray* TQuickPDFParser::pageLayers(int APage) const
{
    if (!validSlot(FDocument))
        return nullptr;
    const TPageLayerArray& pages = FDocPageLayerArray[static_cast<std::size_t>(FDocument)];
    if (APage < 0 || APage >= static_cast<int>(pages.size()))
        return nullptr;
    return &pages[static_cast<std::size_t>(APage)].Layers;
}

int TQuickPDFParser::GetPageLayerCount(int APage) const
{
    const TLayerArray* layers = pageLayers(APage);
    return layers ? static_cast<int>(layers->size()) : 0;
}

bool TQuickPDFParser::GetPageStatesTooDeep(int APage) const
{
    if (!validSlot(FDocument))
        return false;
    const TPageLayerArray& pages = FDocPageLayerArray[static_cast<std::size_t>(FDocument)];
    return APage >= 0 && APage < static_cast<int>(pages.size()) && pages[static_cast<std::size_t>(APage)].StatesTooDeep;
}

int TQuickPDFParser::GetPageLayerLayer(int APage, int ALayer) const
{
    const TLayerArray* layers = pageLayers(APage);
    if (!layers || ALayer < 0 || ALayer >= static_cast<int>(layers->size()))
        return -1;
    return (*layers)[static_cast<std::size_t>(ALayer)].LayerNo;
}

QString TQuickPDFParser::GetPageLayerName(int APage, int ALayer) const
{
    const TLayerArray* layers = pageLayers(APage);
    if (!layers || ALayer < 0 || ALayer >= static_cast<int>(layers->size()))
        return {};
    return (*layers)[static_cast<std::size_t>(ALayer)].Name;
}

int TQuickPDFParser::GetPageLayerOCG(int APage, int ALayer) const
{
    const TLayerArray* layers = pageLayers(APage);
    if (!layers || ALayer < 0 || ALayer >= static_cast<int>(layers->size()))
        return -1;
    return (*layers)[static_cast<std::size_t>(ALayer)].OCG;
}

void TQuickPDFParser::AddLayer()
{
    FEntities.emplace_back();
    // The new array is told its own index, which is the size after the append less one: the first
    // layer added to an empty list becomes layer 0.
    FEntities.back().SetLayer(static_cast<int>(FEntities.size()) - 1);
}

void TQuickPDFParser::AddEntity(int ALayer, const TKroPDFEntity& AEntity)
{
    if (ALayer < 0 || ALayer >= static_cast<int>(FEntities.size()))
        return;
    FEntities[static_cast<std::size_t>(ALayer)].append(AEntity);
}

int TQuickPDFParser::ParsePage(int Page, TPDFParseLibrary& QuickPDF, double DPI)
{
    FLastRenderError.clear();
    // Only the address is kept, so the library object must outlive any use of QuickPDF().
    FQuickPDF = &QuickPDF;
    if (!validSlot(FDocument))
        throw PdfError("No document slot " + std::to_string(FDocument));
    const int previous = QuickPDF.SelectedPage();
    const int count = QuickPDF.PageCount();
    if (count < 1)
        throw PdfError("The document has no pages");
    // One page number, brought into range, for parsing, flags and (through ParsedPage) storing.
    Page = std::clamp(Page, 1, count);
    // Set before the parsed flag is looked at, so ParsedPage is also right when the answer is
    // kParsePageAlreadyParsed. Asking for page 12 of 10 gives 10.
    FParsedPage = Page;
    QuickPDF.SelectPage(Page);

    TPageParsedArray& flags = FDocPageParsedArray[static_cast<std::size_t>(FDocument)];
    if (static_cast<int>(flags.size()) < Page)
        flags.resize(static_cast<std::size_t>(Page));
    if (flags[static_cast<std::size_t>(Page - 1)])
        return kParsePageAlreadyParsed;

    // Puts the caller's page selection back when the scope is left, also when the parse throws.
    struct Reselect {
        TPDFParseLibrary& library;
        int page;
        ~Reselect() { library.SelectPage(page); }
    } reselect { QuickPDF, previous };

    const bool ok = runPageParse(Page, QuickPDF, DPI);
    if (!ok)
        return kParsePageFailed;
    // Set only after a complete parse. A failure or an exception leaves the flag false, so the
    // page can be asked for again.
    FDocPageParsedArray[static_cast<std::size_t>(FDocument)][static_cast<std::size_t>(Page - 1)] = true;
    return kParsePageDone;
}

// Rebuilds the layer table and the entity lists for the selected document, runs the parser into
// them, then records which layers the page used. Returns what the parser returned; the lists are
// stored in either case.
bool TQuickPDFParser::runPageParse(int Page, TPDFParseLibrary& QuickPDF, double DPI)
{
    const PdfDocument* doc = QuickPDF.SelectedPdfDocument();
    if (!doc)
        throw PdfError("No document is selected");
    const auto slot = static_cast<std::size_t>(FDocument);

    PdfObject config = QuickPDF.GetConfigDictionary(FDocument);
    // A configuration already kept for the slot takes precedence. The document's own is fetched
    // once and stored, so later pages of the slot are numbered from the same Order list.
    if (config.isNull()) {
        config = doc->optionalContentConfig();
        QuickPDF.SetConfigDictionary(FDocument, config);
    }
    // Layer i (1..N) is item i - 1 of the flattened Order list: optional-content groups counted
    // depth-first in document order, labels and nested arrays not counted (orderItems()). Stored
    // layer-visibility strings hold one character per layer number.
    FOrderItems = doc->orderItems(config);
    const std::size_t layers = FOrderItems.size();

    // One entry more than there are Order items, because their layers start at 1; three items give
    // indexes 0 to 3. The entity lists and the table must have equal length, as a layer number
    // indexes both.
    FEntities.assign(layers + 1, TKroPDFEntityArray());
    TLayerOCGArray& table = FDocLayerOCGArray[slot];
    table.assign(layers + 1, TLayerOCGArrayEntry());
    for (std::size_t i = 1; i <= layers; ++i) {
        const PdfOrderItem& item = FOrderItems[i - 1];
        TLayerOCGArrayEntry& entry = table[i];
        // Items of another type than 1 still take up a layer number, but get group 0 and object
        // number -1.
        entry.OCG = item.type == 1 ? doc->ocgId(item.ocg) : 0;
        entry.ObjectNumber = entry.OCG > 0 ? doc->ocgById(entry.OCG).objectNumber() : -1;
        entry.Name = QString::fromStdString(item.label);
    }

    TPDFParser parser;
    parser.SetDocument(FDocument);
    parser.SetPdfDocument(doc);
    parser.SetPageDict(doc->page(Page));
    parser.SetPageString(FPageString);
    parser.SetOCGStateList(&doc->ocgStates());
    parser.SetDPI(DPI);
    parser.SetCropType(FRenderCropType);
    // The parser is given addresses of this object's members, so neither the entity lists nor the
    // slot's table may be resized by anyone else until Parse returns.
    parser.SetEntities(&FEntities);
    parser.SetLayerTable(&table);
    const bool ok = parser.Parse();

    TPageLayerArray& pages = FDocPageLayerArray[slot];
    // SetArrayLengths may not have been called for this slot, so the list is made here for the
    // whole document, then lengthened if the page still lies beyond it.
    if (pages.empty())
        pages.resize(static_cast<std::size_t>(QuickPDF.PageCount()));
    if (static_cast<int>(pages.size()) < Page)
        pages.resize(static_cast<std::size_t>(Page));
    pages[static_cast<std::size_t>(Page - 1)].StatesTooDeep = parser.StatesTooDeep();
    TLayerArray& pageLayerList = pages[static_cast<std::size_t>(Page - 1)].Layers;
    pageLayerList.clear();
    // Layer numbers from the parser index the table directly. Group and name are copied, so the
    // page's list stays valid when the next parse rebuilds the table.
    for (int j : parser.UsedLayers())
        pageLayerList.push_back({ j, table[static_cast<std::size_t>(j)].OCG, table[static_cast<std::size_t>(j)].Name });

    FOperandString = FPageString;
    FLastRenderError = parser.ErrorDesc();
    return ok;
}

} // namespace zorvex
