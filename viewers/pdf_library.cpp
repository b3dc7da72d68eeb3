/*
 * Keeps parse results per document and page on top of the PDF library, and answers queries from
 * them. ParsePage() selects the document, gives it a slot on its first parse, feeds the page
 * content to the parser and copies the resulting entities into the table; the queries then reach
 * them through storedPage(). The slot number is shared with the parser, so each insertion or
 * removal has to be made on both sides. fDocIdx caches the slot of the selected document and is -1
 * while that document has none.
 */
#include "viewers/pdf_library.h"

#include <algorithm>

namespace zorvex {

TKroPDFLibrary::TKroPDFLibrary()
    : fDocuments(1)
{
    // Starts the library with the parser's page box; SetRenderCropType() keeps the two equal
    // later.
    SetPageBoxType(fPDFParser.RenderCropType());
}

TKroPDFLibrary::~TKroPDFLibrary() = default;

// A document that has not been parsed yet has no slot, so -1 goes to the parser as well until
// ParsePage() creates one. The selection is recorded whatever the result, so callers have to test
// for 1.
int TKroPDFLibrary::SelectDocument(int DocumentID)
{
    const int result = PdfLibrary::SelectDocument(DocumentID);
    fSelectedDoc = DocumentID;
    fDocIdx = FindDocument(DocumentID);
    fPDFParser.SetDocument(fDocIdx);
    return result;
}

int TKroPDFLibrary::SelectPage(int PageNumber)
{
    const int result = PdfLibrary::SelectPage(PageNumber);
    fPage = PageNumber;
    return result;
}

int TKroPDFLibrary::RemoveDocument(int DocumentID)
{
    const int slot = FindDocument(DocumentID);
    // The test also protects slot 0, the placeholder, from being erased.
    if (slot >= 1) {
        fPDFParser.RemoveDocument(slot);
        fDocuments.erase(fDocuments.begin() + slot);
    }
    const int result = PdfLibrary::RemoveDocument(DocumentID);
    // Later slots moved down: the selection's slot, and the parser's, are found again by
    // identifier so that they keep pointing at the same document.
    if (fSelectedDoc == DocumentID)
        fSelectedDoc = PdfLibrary::SelectedDocument();
    // With documents in slots 1, 2 and 3 and the third selected, removing the first moves the
    // selection from slot 3 to slot 2.
    fDocIdx = FindDocument(fSelectedDoc);
    fPDFParser.SetDocument(fDocIdx);
    return result;
}

int TKroPDFLibrary::FindDocument(int Document) const
{
    // The scan includes slot 0, so an identifier of -1 finds the placeholder; callers that need a
    // real document test for a slot of at least 1.
    for (int slot = static_cast<int>(fDocuments.size()) - 1; slot >= 0; --slot) {
        if (fDocuments[static_cast<std::size_t>(slot)].DocID == Document)
            return slot;
    }
    return -1;
}

int TKroPDFLibrary::ParsePage(int Page, int DocumentID, double DPI)
{
    // A document the library does not hold has nothing to parse; the previous selection's
    // document must not be parsed in its place.
    if (SelectDocument(DocumentID) != 1) {
        SetLastRenderError(QStringLiteral("Error selecting document."));
        return kParsePageFailed;
    }
    SelectPage(Page);
    int slot = FindDocument(DocumentID);
    if (slot < 1) {
        TParseDocument entry;
        entry.DocID = DocumentID;
        // One entry more than there are pages, so that a page number is its own index: 5 pages
        // give entries 0 to 5.
        entry.ParseResults.resize(static_cast<std::size_t>(PageCount()) + 1);
        fDocuments.push_back(std::move(entry));
        slot = static_cast<int>(fDocuments.size()) - 1;
        fDocIdx = slot;
        fPDFParser.SetDocument(slot);
        // The parser's arrays for the slot need their size before the parsed flag is asked for
        // below.
        fPDFParser.SetArrayLengths(slot, PageCount());
    }
    // The page's content is read here, for the parse that needs it: a page only rendered (an
    // open dialog's preview, a first render before the parse) never decodes it.
    const int pageToParse = std::clamp(Page, 1, std::max(PageCount(), 1));
    if (!fPDFParser.GetDocPageParsed(fPDFParser.Document(), pageToParse)) {
        // The content is read from the selected page, so the selection moves to the page to parse
        // and then back.
        const int selected = SelectedPage();
        SelectPage(pageToParse);
        fPDFParser.SetPageString(GetPageContentToString());
        SelectPage(selected);
    }
    const int result = fPDFParser.ParsePage(Page, *this, DPI);
    // A page parsed before falls through both branches, which leaves its stored results as they
    // are.
    if (result == kParsePageDone) {
        // The parser brought the page into range; the results go where it parsed.
        const auto page = static_cast<std::size_t>(fPDFParser.ParsedPage());
        auto& pages = fDocuments[static_cast<std::size_t>(slot)].ParseResults;
        // The list was sized at the first parse; it grows here if the parsed page lies beyond
        // that.
        if (pages.size() <= page)
            pages.resize(page + 1);
        pages[page] = fPDFParser.Entities();
    } else if (result == kParsePageFailed) {
        SetLastRenderError(QString::fromStdString(fPDFParser.LastRenderError()));
    }
    return result;
}

bool TKroPDFLibrary::GetPageParsed(int APage)
{
    // Looks the slot up only while none is known; SelectDocument(), RemoveDocument() and
    // ParsePage() update it otherwise.
    if (fDocIdx == -1)
        fDocIdx = FindDocument(fSelectedDoc);
    if (fDocIdx < 0)
        return false;
    return fPDFParser.GetDocPageParsed(fDocIdx, APage);
}

void TKroPDFLibrary::SetPageParsed(int APage, bool Value)
{
    if (fDocIdx == -1)
        fDocIdx = FindDocument(fSelectedDoc);
    if (fDocIdx < 0)
        return;
    fPDFParser.SetDocPageParsed(fDocIdx, APage, Value);
}

bool TKroPDFLibrary::Parsed(int ADoc, int APage) const
{
    return fPDFParser.Parsed(ADoc, APage);
}

// The range check admits slot 0, unlike validSlot(). An index outside the table, such as -1 for a
// document without a slot, gives a default PdfObject.
PdfObject TKroPDFLibrary::GetConfigDictionary(int ADocIdx) const
{
    if (ADocIdx < 0 || ADocIdx >= static_cast<int>(fDocuments.size()))
        return {};
    return fDocuments[static_cast<std::size_t>(ADocIdx)].ConfigDict;
}

void TKroPDFLibrary::SetConfigDictionary(int ADocIdx, const PdfObject& Value)
{
    if (ADocIdx >= 0 && ADocIdx < static_cast<int>(fDocuments.size()))
        fDocuments[static_cast<std::size_t>(ADocIdx)].ConfigDict = Value;
}

// Null means no such slot or page number; a page in range that was not parsed gives an empty layer
// list instead. The pointer leads into the table, so it must not be kept across a parse or a
// RemoveDocument().
const TKroPDFEntityArrayByLayer* TKroPDFLibrary::storedPage(int ASlot, int APage) const
{
    if (!validSlot(ASlot))
        return nullptr;
    const auto& pages = fDocuments[static_cast<std::size_t>(ASlot)].ParseResults;
    if (APage < 1 || APage >= static_cast<int>(pages.size()))
        return nullptr;
    return &pages[static_cast<std::size_t>(APage)];
}

// Ent_No is the entity's number on the page, not its index in the layer. theEntity is left
// untouched when the result is false.
bool TKroPDFLibrary::GetEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity)
{
    fDocIdx = FindDocument(fSelectedDoc);
    const TKroPDFEntityArrayByLayer* layers = storedPage(fDocIdx, fPage);
    if (!layers || Layer < 0 || Layer >= static_cast<int>(layers->size()))
        return false;
    const TKroPDFEntityArray& array = (*layers)[static_cast<std::size_t>(Layer)];
    const int index = array.indexOfNumber(Ent_No);
    if (index < 0)
        return false;
    theEntity = array.at(index);
    return true;
}

bool TKroPDFLibrary::NextEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity)
{
    fDocIdx = FindDocument(fSelectedDoc);
    const TKroPDFEntityArrayByLayer* layers = storedPage(fDocIdx, fPage);
    if (!layers || Layer < 0 || Layer >= static_cast<int>(layers->size()))
        return false;
    const TKroPDFEntityArray& array = (*layers)[static_cast<std::size_t>(Layer)];
    const int index = array.indexOfNumber(Ent_No);
    // The successor is the next one in this layer, whatever its number. In a layer holding 2, 5
    // and 9, asking after 5 gives 9, while asking after 9 or after the absent 4 gives false.
    if (index < 0 || index + 1 >= array.size())
        return false;
    theEntity = array.at(index + 1);
    return true;
}

// The stroke colour of the layer's first entity stands for the whole layer. A result of 0 can also
// mean that the layer is empty or does not exist.
TColor TKroPDFLibrary::getLayerColor(int Layer)
{
    fDocIdx = FindDocument(fSelectedDoc);
    const TKroPDFEntityArrayByLayer* layers = storedPage(fDocIdx, fPage);
    if (!layers || Layer < 0 || Layer >= static_cast<int>(layers->size()))
        return 0;
    const TKroPDFEntityArray& array = (*layers)[static_cast<std::size_t>(Layer)];
    return array.empty() ? 0 : array.strokeColor(0);
}

bool TKroPDFLibrary::HasEntities(int ALayer, int APage, int ADocIndex) const
{
    const TKroPDFEntityArrayByLayer* layers = storedPage(ADocIndex, APage);
    if (!layers || ALayer < 1 || ALayer >= static_cast<int>(layers->size()))
        return false;
    return !(*layers)[static_cast<std::size_t>(ALayer)].empty();
}

int TKroPDFLibrary::GetPageEntityCount(int APage) const
{
    // The parsed flag is tested before the stored results: a page whose flag is off counts as 0
    // even if layers are still stored for it. APage + 1 turns the index from 0 into the page
    // number.
    if (!fPDFParser.GetDocPageParsed(fDocIdx, APage + 1))
        return 0;
    const TKroPDFEntityArrayByLayer* layers = storedPage(fDocIdx, APage + 1);
    int count = 0;
    if (layers) {
        for (const TKroPDFEntityArray& array : *layers)
            count += array.size();
    }
    return count;
}

bool TKroPDFLibrary::PageHasEntities(int APage) const
{
    if (!fPDFParser.GetDocPageParsed(fDocIdx, APage))
        return false;
    const TKroPDFEntityArrayByLayer* layers = storedPage(fDocIdx, APage);
    if (!layers)
        return false;
    for (const TKroPDFEntityArray& array : *layers) {
        if (!array.empty())
            return true;
    }
    return false;
}

int TKroPDFLibrary::GetPageLayerCount(int APage) const
{
    return fPDFParser.GetPageLayerCount(APage);
}

bool TKroPDFLibrary::GetPageStatesTooDeep(int APage) const
{
    return fPDFParser.GetPageStatesTooDeep(APage);
}

int TKroPDFLibrary::GetPageLayerLayer(int APage, int ALayer) const
{
    return fPDFParser.GetPageLayerLayer(APage, ALayer);
}

QString TKroPDFLibrary::GetPageLayerName(int APage, int ALayer) const
{
    return fPDFParser.GetPageLayerName(APage, ALayer);
}

int TKroPDFLibrary::GetPageLayerOCG(int APage, int ALayer) const
{
    return fPDFParser.GetPageLayerOCG(APage, ALayer);
}

int TKroPDFLibrary::GetLayerOCG(int ALayer) const
{
    return fPDFParser.GetLayerOCG(ALayer);
}

QString TKroPDFLibrary::GetLayerName(int ALayer) const
{
    return fPDFParser.GetLayerName(ALayer);
}

// Works on the document given, without changing the selection. The handler receives a temporary
// copy that ends with the call, and it must not parse or remove this document, since the loop
// still reads the stored array.
void TKroPDFLibrary::EnumerateEntities(int Layer, int Page, int Document)
{
    const TKroPDFEntityArrayByLayer* layers = storedPage(FindDocument(Document), Page);
    if (!layers || Layer < 1 || Layer >= static_cast<int>(layers->size()) || !OnEnumerateEntity)
        return;
    const TKroPDFEntityArray& array = (*layers)[static_cast<std::size_t>(Layer)];
    for (int i = 0; i < array.size(); ++i)
        OnEnumerateEntity(array.at(i), this);
}

const TKroPDFEntityArrayByLayer& TKroPDFLibrary::GetEntities() const
{
    // A shared empty result, so that a reference can be returned when nothing is stored.
    static const TKroPDFEntityArrayByLayer none;
    const TKroPDFEntityArrayByLayer* layers = storedPage(FindDocument(fSelectedDoc), fPage);
    return layers ? *layers : none;
}

void TKroPDFLibrary::AddLayer()
{
    fPDFParser.AddLayer();
}

// Changes the parser's current entities, not the stored page; CopyPage() is what carries them into
// the table.
void TKroPDFLibrary::AddEntity(int ALayer, const TKroPDFEntity& AEntity)
{
    fPDFParser.AddEntity(ALayer, AEntity);
}

// Needs a slot, hence an earlier ParsePage() of the document. It replaces whatever was stored for
// the page with the parser's current entities, whichever page they came from.
bool TKroPDFLibrary::CopyPage(int Page, int DocumentID)
{
    if (SelectDocument(DocumentID) != 1 || SelectPage(Page) != 1)
        return false;
    const int slot = FindDocument(DocumentID);
    if (slot < 1)
        return false;
    auto& pages = fDocuments[static_cast<std::size_t>(slot)].ParseResults;
    if (pages.size() <= static_cast<std::size_t>(Page))
        pages.resize(static_cast<std::size_t>(Page) + 1);
    pages[static_cast<std::size_t>(Page)] = fPDFParser.Entities();
    return true;
}

// Parser and library each hold the box type, so both must be set together.
void TKroPDFLibrary::SetRenderCropType(int Value)
{
    fPDFParser.SetRenderCropType(Value);
    SetPageBoxType(Value);
}

// Counts the parser's working set, so selecting another page does not by itself switch the count
// to that page's stored results.
int TKroPDFLibrary::EntityCount() const
{
    int count = 0;
    for (const TKroPDFEntityArray& array : fPDFParser.Entities())
        count += array.size();
    return count;
}

} // namespace zorvex
