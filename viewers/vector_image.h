#pragma once

#include "platform/core/exception.h"
#include "viewers/lead_image.h"
#include "viewers/pdf_library.h"

#include <QRect>
#include <QString>

class QIODevice;

namespace zorvex {

class ePDFException : public Exception {
public:
    using Exception::Exception;
};

// The text of a PDF library error code, with the code: "File not found (411)".
QString PDFErrorText(int Code);

// The raster image control showing one page of a PDF document: the page is rendered through the
// PDF library into an 8-bit raster, which the raster viewer paints, zooms and measures like a
// scan, and parsed into vector entities in the same pixel coordinates.
//
// Statuses added to the raster ones (see lead_status_text.h): PDFStatusRenderFailed,
// PDFStatusNotRaster and PDFStatusLoadErrorBase - k for library error k.
class TKroVectorImage : public TKroLEADImage {
public:
    explicit TKroVectorImage(QWidget* Owner = nullptr);
    ~TKroVectorImage() override;

    void Assign(const TKroLEADImage& Source) override;
    QString GetErrorMsg() override;
    int GetInfoTotalPages() override;
    int GetPage() override;
    void SetPage(int Value) override;

    // Loads the file into the library (ADocument below 0) or takes the loaded document ADocument.
    // Throws ePDFException without a library.
    bool LoadPDFFile(const QString& AFileName, int APage, int ADocument);
    bool LoadPDFStream(QIODevice& AStream, int iPage);
    // The identifier of the loaded document read from sFileName (the same file, letter case as
    // the file system has it), -1 when none.
    int IsPDFLoaded(const QString& sFileName) const;

    // Renders (when ADraw) and parses the current page.
    bool QuickPDFToBitmap(bool ADraw);
    void SelectDocument(int Document);
    void DeleteDrawing(const QString& AFileName, int APage);
    bool CanDelete(int ADocumentID, int APage) const;
    bool CanRemove(int ADocumentID) const;

    bool IsVector();
    int LayerCount() const;
    QString getLayerName(int Index) const;
    int GetPDFOCGItemID(int Layer) const;
    int GetPDFLayer(int AOCGItemID) const;
    bool getLayerVisible(int Layer) const;
    void setLayerVisible(int Layer, bool Value);
    int GetPageLayerCount(int APage) const;
    int GetPageEntityCount(int APage) const;
    // APage counts from 0: the page's content was parsed, and drawn, only up to where its
    // graphics states nest too deep.
    bool GetPageStatesTooDeep(int APage) const;
    bool PageParsed();
    int EntityCount() const;
    int DocumentIndex() const;
    void IterateEntities(int Layer);
    int PageRotation() const;
    // Inches, rounded to whole ones.
    int PageWidth() const;
    // A Windows rectangle (right and bottom inclusive of the last pixel) in a QRect.
    QRect ImageRect() const;

    TKroPDFLibrary* QuickPDF() const { return fQuickPDF; }
    void SetQuickPDF(TKroPDFLibrary* Value) { fQuickPDF = Value; }
    int PDFDocument() const { return fPDFDocument; }
    void SetPDFDocument(int Value);
    bool PDFPaintInhibit() const { return fPDFPaintInhibit; }
    void SetPDFPaintInhibit(bool Value);
    bool UsingPDFLibrary() const { return fUsingPDFLibrary; }
    void SetUsingPDFLibrary(bool Value) { fUsingPDFLibrary = Value; }
    bool QuickPDFError() const { return fQuickPDFError; }
    // Set: pages are rendered but not parsed.
    bool DoNotParse() const { return FDoNotParse; }
    void SetDoNotParse(bool Value) { FDoNotParse = Value; }
    int DPI() const { return FDPI; }
    double MaxZoom() const { return FMaxZoom; }
    void SetMaxZoom(double Value) { FMaxZoom = Value; }
    const TKroEnumerateEntityEvent& OnEnumerateEntity() const { return FOnEnumerateEntity; }
    void SetOnEnumerateEntity(TKroEnumerateEntityEvent Value) { FOnEnumerateEntity = std::move(Value); }

protected:
    // The screen's pixels per inch, which the automatic resolution is computed for.
    virtual int ScreenPixelsPerInch() const;

private:
    bool finishLoad(bool loadedHere, int APage);
    bool renderAndParse(bool ADraw, int page);

    TKroPDFLibrary* fQuickPDF = nullptr;
    int fPDFDocument = -1;
    bool fPDFPaintInhibit = false;
    TKroEnumerateEntityEvent FOnEnumerateEntity;
    bool fUsingPDFLibrary = false;
    bool fQuickPDFError = false;
    bool FDoNotParse = false;
    int FDPI = 0;
    double FMaxZoom = 0;
};

} // namespace zorvex
