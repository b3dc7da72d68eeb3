#pragma once

#include "platform/pdf/pdf_document.h"
#include "viewers/pdf_entity.h"

#include <string>
#include <vector>

namespace zorvex {

// What a page parse needs of the PDF library object that asks for it: the selected document and
// page, and the optional-content configuration it keeps per document slot.
class TPDFParseLibrary {
public:
    virtual ~TPDFParseLibrary() = default;
    virtual const PdfDocument* SelectedPdfDocument() const = 0;
    virtual int PageCount() const = 0;
    virtual int SelectedPage() const = 0;
    virtual int SelectPage(int page) = 0;
    virtual PdfObject GetConfigDictionary(int docIdx) const = 0;
    virtual void SetConfigDictionary(int docIdx, const PdfObject& value) = 0;
};

// Results of ParsePage.
constexpr int kParsePageDone = 1;
constexpr int kParsePageAlreadyParsed = 2;
// The content could not be interpreted to its end: LastRenderError says why, the page stays
// unparsed so that a later request tries again, and the entities found before the failure stay.
constexpr int kParsePageFailed = -1;

// Holds the parse results the viewer snaps to: the entities of the last parsed page, and per
// document slot the layer table, the page layer lists and the parsed flags. Slot 0 is a
// placeholder; documents start at slot 1.
class TQuickPDFParser {
public:
    TQuickPDFParser();

    const std::string& LastRenderError() const { return FLastRenderError; }
    TPDFParseLibrary* QuickPDF() const { return FQuickPDF; }
    int RenderCropType() const { return FRenderCropType; }
    void SetRenderCropType(int value) { FRenderCropType = value; }
    TKroPDFEntityArrayByLayer& Entities() { return FEntities; }
    const TKroPDFEntityArrayByLayer& Entities() const { return FEntities; }
    const std::string& OperandString() const { return FOperandString; }
    TDocLayerOCGArray& DocLayerOCGArray() { return FDocLayerOCGArray; }
    const TDocPageLayerArray& DocPageLayerArray() const { return FDocPageLayerArray; }
    TDocPageParsedArray& DocPageParsedArray() { return FDocPageParsedArray; }
    int Document() const { return FDocument; }
    void SetDocument(int Value);
    const std::string& PageString() const { return FPageString; }
    void SetPageString(std::string value) { FPageString = std::move(value); }
    const std::vector<PdfOrderItem>& OrderItems() const { return FOrderItems; }
    // The page the last ParsePage parsed: the requested page brought into 1..page count.
    int ParsedPage() const { return FParsedPage; }

    void SetArrayLengths(int ADoc, int APageCount);
    void RemoveDocument(int ADoc);
    bool GetDocPageParsed(int ADoc, int APage) const;
    void SetDocPageParsed(int ADoc, int APage, bool Value);
    // Whether any page of the slot other than APage is parsed (APage -1: any page).
    bool Parsed(int ADoc, int APage) const;

    bool GetEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity) const;
    bool NextEntity(int Layer, int Ent_No, TKroPDFEntity& theEntity) const;
    QString GetLayerName(int ALayer) const;
    int GetLayerOCG(int ALayer) const;
    int GetPageLayerCount(int APage) const;
    // The page's content nested graphics states too deep, and only what came before was parsed.
    bool GetPageStatesTooDeep(int APage) const;
    int GetPageLayerLayer(int APage, int ALayer) const;
    QString GetPageLayerName(int APage, int ALayer) const;
    int GetPageLayerOCG(int APage, int ALayer) const;
    void AddLayer();
    void AddEntity(int ALayer, const TKroPDFEntity& AEntity);

    // Parses the page of the library's selected document, with PageString as its content, into
    // Entities at the given DPI. Answers kParsePageDone, kParsePageAlreadyParsed or
    // kParsePageFailed; a document that cannot be read throws PdfError.
    int ParsePage(int Page, TPDFParseLibrary& QuickPDF, double DPI);

private:
    bool validSlot(int ADoc) const { return ADoc >= 0 && ADoc < static_cast<int>(FDocPageParsedArray.size()); }
    const TLayerArray* pageLayers(int APage) const;
    bool runPageParse(int Page, TPDFParseLibrary& QuickPDF, double DPI);

    std::string FLastRenderError;
    TPDFParseLibrary* FQuickPDF = nullptr;
    int FRenderCropType = 2;
    TKroPDFEntityArrayByLayer FEntities;
    std::string FOperandString;
    TDocLayerOCGArray FDocLayerOCGArray;
    TDocPageLayerArray FDocPageLayerArray;
    TDocPageParsedArray FDocPageParsedArray;
    int FDocument = 0;
    std::string FPageString;
    std::vector<PdfOrderItem> FOrderItems;
    int FParsedPage = 0;
};

} // namespace zorvex
