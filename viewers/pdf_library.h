#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"
#include "platform/pdf/pdf_library.h"
#include "viewers/pdf_entity.h"
#include "viewers/quick_pdf_parser.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace zorvex {

using TKroEnumerateEntityEvent = std::function<void(const TKroPDFEntity& theEntity, TSender Sender)>;

// One document of the table: its library identifier, its optional-content configuration and the
// stored parse results of its pages (index = page number; entry 0 is never used).
struct TParseDocument {
    int DocID = -1;
    PdfObject ConfigDict;
    std::vector<TKroPDFEntityArrayByLayer> ParseResults;
};
using TParseDocumentArray = std::vector<TParseDocument>;

// The PDF library with the parse results of the content parser: for every document that had a
// page parsed it keeps the entities of each parsed page and answers the entity and layer queries
// for the selected document and page.
//
// The document table belongs to the object. Slot 0 is a placeholder (DocID -1); documents take
// slots 1 and up in the order of their first parse, and the parser's per-document arrays use the
// same slot numbers, so the two always move together.
class TKroPDFLibrary : public PdfLibrary, public TPDFParseLibrary {
public:
    TKroPDFLibrary();
    ~TKroPDFLibrary() override;

    // Selection. SelectDocument also makes the document's slot (or -1) the parser's current one.
    int SelectDocument(int DocumentID) override;
    int SelectPage(int PageNumber) override;
    // Drops the document's slot, its stored results and its parser arrays together with the
    // document; the selection's slot is looked up again afterwards.
    int RemoveDocument(int DocumentID) override;
    // The last slot whose DocID is Document; -1 when none.
    int FindDocument(int Document) const;

    // Parses the page and keeps a copy of its entities: 1 parsed now, 2 parsed before (stored
    // results kept), kParsePageFailed when the document cannot be selected or the content could
    // not be read to its end (LastRenderError says why). A document qpdf cannot read throws PdfError.
    int ParsePage(int Page, int DocumentID, double DPI);
    bool GetPageParsed(int APage);
    void SetPageParsed(int APage, bool Value);
    bool Parsed(int ADoc, int APage) const;
    PdfObject GetConfigDictionary(int ADocIdx) const override;
    void SetConfigDictionary(int ADocIdx, const PdfObject& Value) override;

    // Queries on the stored results of the selected document and page.
    bool GetEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity);
    bool NextEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity);
    TColor getLayerColor(int Layer);
    // ADocIndex is a slot; APage a page number. Layer 0 never has entities.
    bool HasEntities(int ALayer, int APage, int ADocIndex) const;
    // APage counts from 0.
    int GetPageEntityCount(int APage) const;
    // APage counts from 1.
    bool PageHasEntities(int APage) const;
    // The parser's answers for its current document; APage counts from 0.
    int GetPageLayerCount(int APage) const;
    bool GetPageStatesTooDeep(int APage) const;
    int GetPageLayerLayer(int APage, int ALayer) const;
    QString GetPageLayerName(int APage, int ALayer) const;
    int GetPageLayerOCG(int APage, int ALayer) const;
    int GetLayerOCG(int ALayer) const;
    // The layer-table name of the parser's current document.
    QString GetLayerName(int ALayer) const;
    // Raises OnEnumerateEntity, Sender this object, for each stored entity of the layer.
    void EnumerateEntities(int Layer, int Page, int Document);
    // The stored layers of the selected page (shared); empty without a slot.
    const TKroPDFEntityArrayByLayer& GetEntities() const;
    const TKroPDFEntityArrayByLayer& Entities() const { return GetEntities(); }
    void AddLayer();
    void AddEntity(int ALayer, const TKroPDFEntity& AEntity);
    // Stores the parser's current entities as the page's results; false when the document has no
    // slot or the page does not exist.
    bool CopyPage(int Page, int DocumentID);

    int DocumentIndex() const { return fDocIdx; }
    TQuickPDFParser* PDFParser() { return &fPDFParser; }
    const TQuickPDFParser* PDFParser() const { return &fPDFParser; }
    int RenderCropType() const { return fPDFParser.RenderCropType(); }
    void SetRenderCropType(int Value);
    const std::string& OperandString() const { return fPDFParser.OperandString(); }
    // Entities of the parser's last parse, all layers.
    int EntityCount() const;
    const TParseDocumentArray& DocumentTable() const { return fDocuments; }

    // What the content parser asks of its library.
    const PdfDocument* SelectedPdfDocument() const override { return PdfLibrary::SelectedPdfDocument(); }
    int PageCount() const override { return PdfLibrary::PageCount(); }
    int SelectedPage() const override { return PdfLibrary::SelectedPage(); }

    TKroEnumerateEntityEvent OnEnumerateEntity;

private:
    bool validSlot(int ASlot) const { return ASlot >= 1 && ASlot < static_cast<int>(fDocuments.size()); }
    const TKroPDFEntityArrayByLayer* storedPage(int ASlot, int APage) const;

    TQuickPDFParser fPDFParser;
    int fSelectedDoc = 0;
    int fDocIdx = -1;
    int fPage = 0;
    TParseDocumentArray fDocuments;
};

} // namespace zorvex
