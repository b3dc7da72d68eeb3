#pragma once

#include "platform/pdf/pdf_document.h"
#include "viewers/quick_pdf_parser.h"

#include <map>
#include <memory>
#include <string>

// The part of a PDF library object that a page parse asks for, over one open document.
namespace zorvex::test {

class SingleDocumentLibrary : public TPDFParseLibrary {
public:
    explicit SingleDocumentLibrary(std::unique_ptr<PdfDocument> doc)
        : doc_(std::move(doc))
    {
    }

    const PdfDocument* SelectedPdfDocument() const override { return doc_.get(); }
    PdfDocument& document() { return *doc_; }
    int PageCount() const override { return doc_->pageCount(); }
    int SelectedPage() const override { return selected_; }
    int SelectPage(int page) override
    {
        selected_ = page;
        return 1;
    }
    PdfObject GetConfigDictionary(int docIdx) const override
    {
        const auto it = configs_.find(docIdx);
        return it == configs_.end() ? PdfObject() : it->second;
    }
    void SetConfigDictionary(int docIdx, const PdfObject& value) override { configs_[docIdx] = value; }

    // Parses a page the way the page image does: its content first, then the parse.
    int parse(TQuickPDFParser& parser, int page, double dpi)
    {
        if (page >= 1 && page <= PageCount())
            parser.SetPageString(doc_->page(page).contents());
        return parser.ParsePage(page, *this, dpi);
    }

private:
    std::unique_ptr<PdfDocument> doc_;
    int selected_ = 0;
    std::map<int, PdfObject> configs_;
};

} // namespace zorvex::test
