/*
 * Loads the document afresh on each call and returns one page's text; a document that still needs
 * a password counts as unreadable.
 */
#include "platform/pdf/pdf_page_text.h"

#include "platform/pdf/pdf_object.h"

#include <poppler-qt6.h>

#include <memory>
#include <string>

namespace zorvex {

QString PdfPageText(const QByteArray& Bytes, int PageNumber)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(Bytes);
    if (!document || document->isLocked())
        throw PdfError("The document cannot be read");
    if (PageNumber < 1 || PageNumber > document->numPages())
        throw PdfError("Page " + std::to_string(PageNumber) + " does not exist");
    // Poppler counts pages from 0, so page 1 is index 0.
    const std::unique_ptr<Poppler::Page> page = document->page(PageNumber - 1);
    if (!page)
        throw PdfError("Page " + std::to_string(PageNumber) + " cannot be read");
    // A null rectangle selects the whole page.
    return page->text(QRectF());
}

} // namespace zorvex
