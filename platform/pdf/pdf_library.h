#pragma once

#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_renderer.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QIODevice;

// The PDF library the viewers work through: it loads documents, keeps their selection and page
// selection, answers page sizes and content, renders pages and switches optional content.
//
// Each document is read once into memory and opened twice over that one buffer: by qpdf for the
// objects and content the parser reads, and by poppler for rendering. Both agree on what a page
// is: its size comes from the same box logic as the parsed entities (PdfPage::visibleBox), and
// the visibility of every optional-content group is kept equal in the two.
//
// Results follow the library's convention: 1 success, 0 failure; after a failed load
// LastErrorCode() tells why (PdfLibraryError).
namespace zorvex {

namespace PdfLibraryError {
constexpr int CannotOpen = 401;
constexpr int InvalidPassword = 404;
constexpr int Damaged = 409;
constexpr int FileNotFound = 411;
} // namespace PdfLibraryError

class PdfLibrary {
public:
    PdfLibrary();
    virtual ~PdfLibrary();
    PdfLibrary(const PdfLibrary&) = delete;
    PdfLibrary& operator=(const PdfLibrary&) = delete;

    // A loaded document becomes the selected one, with page 1 selected.
    int LoadFromFile(const QString& FileName, const QString& Password = {});
    int LoadFromStream(QIODevice& Stream, const QString& Password = {});
    int LastErrorCode() const { return lastErrorCode_; }

    int DocumentCount() const { return static_cast<int>(documents_.size()); }
    // Identifier of the loaded document at Index (1 first), 0 when there is none.
    int GetDocumentID(int Index) const;
    // The selected document's identifier, 0 when none is selected.
    int SelectedDocument() const { return selected_; }
    // The file name the document was loaded from, as given; empty for a stream or an unknown id.
    QString GetDocumentFileName(int DocumentID) const;
    virtual int SelectDocument(int DocumentID);
    // Removing the selected document selects the last one loaded of those that remain.
    virtual int RemoveDocument(int DocumentID);

    // Pages of the selected document, 1 first. Each document keeps its own selected page.
    virtual int SelectPage(int PageNumber);
    int SelectedPage() const;
    int PageCount() const;
    // The selected page's size in points, unrotated, and its rotation in degrees (0, 90, 180, 270).
    double PageWidth() const;
    double PageHeight() const;
    int PageRotation() const;
    // Which page box bounds a page (1 MediaBox .. 5 ArtBox, PdfPage::visibleBox).
    int PageBoxType() const { return pageBoxType_; }
    void SetPageBoxType(int Value) { pageBoxType_ = Value; }
    // The selected page's content streams, decoded and joined; empty when they cannot be read.
    std::string GetPageContentToString() const;

    // Renders page Page of the selected document at DPI into an 8-bit picture of Size pixels (see
    // PdfRenderer::renderPage). 1 on success; 0 with LastRenderError() on failure.
    int RenderPageToImage(int Page, double DPI, const QSize& Size, QImage& Image);
    const QString& LastRenderError() const { return lastRenderError_; }
    // Failures of the steps around a render (reading the page for the parse) report here too.
    void SetLastRenderError(const QString& Value) { lastRenderError_ = Value; }
    qint64 RenderTilePixels() const { return renderTilePixels_; }
    void SetRenderTilePixels(qint64 Value) { renderTilePixels_ = Value; }

    // Optional content of the selected document. Only configuration 1, the default one, exists.
    // Order items count from 1; groups are known by their identifier (PdfDocument::ocgId).
    int GetOptionalContentConfigOrderCount(int OptionalContentConfigID) const;
    int GetOptionalContentConfigOrderItemID(int OptionalContentConfigID, int ItemIndex) const;
    QString GetOptionalContentConfigOrderItemLabel(int OptionalContentConfigID, int ItemIndex) const;
    // 1 when the group is shown, 0 when hidden or unknown.
    int GetOptionalContentGroupVisible(int OptionalContentGroupID) const;
    // Shows or hides the one group, for the next render and the next parse alike.
    int SetOptionalContentGroupVisible(int OptionalContentGroupID, int Visible);

    // The selected document as the content parser reads it; null when none is selected.
    const PdfDocument* SelectedPdfDocument() const;

private:
    struct Document;
    Document* selectedDocument() const;
    Document* findById(int DocumentID) const;
    int loadBytes(std::shared_ptr<const std::string> Bytes, const QString& FileName, const QString& Password);
    void syncVisibility(Document& doc);

    std::vector<std::unique_ptr<Document>> documents_;
    int selected_ = 0;
    int nextId_ = 1;
    int lastErrorCode_ = 0;
    int pageBoxType_ = 2;
    QString lastRenderError_;
    qint64 renderTilePixels_ = PdfRenderer::kDefaultTilePixels;
};

} // namespace zorvex
