/*
 * Loads PDF documents through a PDF library object, renders a page to the inherited bitmap and has
 * its entities parsed at the same resolution. A load selects the document and leaves the page
 * number at -1, so the first SetPage sees a change and goes through QuickPDFToBitmap to
 * renderAndParse. Images can share one library object, whose selected document and page are
 * therefore shared state; fPDFDocument records which document this image means. Failures of the
 * library become status codes, which GetErrorMsg turns back into text. The layer and entity
 * queries fall back to neutral answers without a library.
 */
#include "viewers/vector_image.h"

#include "platform/core/number_text.h"
#include "platform/imaging/raster_status.h"
#include "viewers/lead_status_text.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace zorvex {

namespace {

struct ErrorText {
    int code;
    const char* text;
};

// Searched from the start by code: the order is free, but of a repeated code only the first text
// would be found.
constexpr ErrorText kPDFErrors[] = {
    { 101, "The Strength parameter passed to the Encrypt function was invalid" },
    { 102,
        "The Permissions parameter passed to the Encrypt function was invalid. Use the EncodePermissions function "
        "to construct a value for this parameter" },
    { 103, "The Encrypt function was used on a document that was already encrypted" },
    { 104, "The Encrypt function failed for an unknown reason" },
    { 201, "The SetInformation function failed because the document is encrypted" },
    { 202, "The Key parameter passed to the SetInformation function was out of range" },
    { 301, "An invalid combination of barcode and option was sent to the DrawBarcode function" },
    { 302, "Non-numeric characters were sent to DrawBarcode using EAN-13" },
    { 303, "The EAN-13 barcode has an invalid checksum character" },
    { 401, "Could not open input file" },
    { 402, "Output file already exists and could not be deleted" },
    { 403, "Could not open output file" },
    { 404, "Invalid password" },
    { 405, "Document is not encrypted" },
    { 406, "Document is already encrypted" },
    { 407, "Invalid encryption strength" },
    { 408, "Invalid permissions" },
    { 409, "Invalid file structure, file is damaged" },
    { 410, "One of the input files is encrypted" },
    { 411, "File not found" },
    { 412, "Invalid page range list" },
    { 501, "The specified FileHandle was invalid" },
};

// For example 1.2345 becomes 123.45, then 123, then 1.23.
double roundTo2Decimals(double value)
{
    return static_cast<double>(roundHalfEven(value * 100)) / 100;
}

// Two names of one file: the same file once links are resolved, compared with letter case as the
// file system keeps it; names of files that are gone compare as absolute paths.
bool samePdfFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // Qt gives an empty canonical path for a file that does not exist. If either is missing, both
    // are compared as cleaned absolute paths, so /a/b/../c.pdf still equals /a/c.pdf.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

// The code is appended in either case: 404 gives "Invalid password (404)", 999 gives "Unknown
// error (999)".
QString PDFErrorText(int Code)
{
    QString text = QStringLiteral("Unknown error");
    for (const ErrorText& entry : kPDFErrors) {
        if (entry.code == Code) {
            text = QString::fromLatin1(entry.text);
            break;
        }
    }
    return text + QStringLiteral(" (") + QString::number(Code) + QStringLiteral(")");
}

TKroVectorImage::TKroVectorImage(QWidget* Owner)
    : TKroLEADImage(Owner)
{
}

TKroVectorImage::~TKroVectorImage() = default;

// A source that is not a TKroVectorImage passes on only the base part. The source's library is
// taken over only when this image has none, and the document is selected in whichever library this
// image then holds.
void TKroVectorImage::Assign(const TKroLEADImage& Source)
{
    TKroLEADImage::Assign(Source);
    const auto* source = dynamic_cast<const TKroVectorImage*>(&Source);
    if (!source)
        return;
    FMaxZoom = source->FMaxZoom;
    if (!fQuickPDF)
        fQuickPDF = source->fQuickPDF;
    fPDFPaintInhibit = source->fPDFPaintInhibit;
    if (source->fQuickPDF) {
        fPDFDocument = source->fPDFDocument;
        if (fQuickPDF) {
            fQuickPDF->SelectDocument(fPDFDocument);
            fQuickPDF->SelectPage(source->fFileInfo.PageNumber);
        }
        fUsingPDFLibrary = source->fUsingPDFLibrary;
    }
}

QString TKroVectorImage::GetErrorMsg()
{
    if (fLastError == PDFStatusRenderFailed)
        return QStringLiteral("Error rendering image - ") + (fQuickPDF ? fQuickPDF->LastRenderError() : QString());
    if (fLastError == PDFStatusNotRaster)
        return QStringLiteral("Error converting TBitmap to Dib");
    // Undoes the coding of the load methods, which keep the base minus the library's code: for
    // code 411 the base cancels out and 411 is shown. The 64-bit type keeps the negation from
    // overflowing.
    if (fLastError <= PDFStatusLoadErrorBase)
        return QStringLiteral("PDF Error ")
            + QString::number(-static_cast<qint64>(fLastError) + PDFStatusLoadErrorBase);
    return TKroLEADImage::GetErrorMsg();
}

int TKroVectorImage::GetInfoTotalPages()
{
    if (fUsingPDFLibrary && fQuickPDF)
        return fQuickPDF->PageCount();
    return TKroLEADImage::GetInfoTotalPages();
}

// With the library in use this is its selected page, which can differ from fFileInfo.PageNumber:
// that one is -1 after a load until SetPage is called.
int TKroVectorImage::GetPage()
{
    if (fUsingPDFLibrary && fQuickPDF)
        return fQuickPDF->SelectedPage();
    return fFileInfo.PageNumber;
}

// A changed page is rendered and parsed; the same page, if not yet parsed, is only parsed and
// keeps its bitmap. A negative number with a library present is just recorded.
void TKroVectorImage::SetPage(int Value)
{
    if (fUsingPDFLibrary) {
        if (!fQuickPDF)
            return;
        if (Value >= 0) {
            const int old = fFileInfo.PageNumber;
            const bool parsed = fQuickPDF->GetPageParsed(Value);
            fFileInfo.PageNumber = Value;
            fQuickPDF->SelectPage(Value);
            if (Value != old || !parsed)
                fQuickPDFError = !QuickPDFToBitmap(Value != old);
            return;
        }
    }
    fFileInfo.PageNumber = Value;
}

// A negative ADocument reads the file; any other value names a document the library already holds,
// and the file name is not used. The old bitmap and file information are gone even when the load
// fails or throws.
bool TKroVectorImage::LoadPDFFile(const QString& AFileName, int APage, int ADocument)
{
    FreeBitmap();
    fFileInfo = RasterFileInfo();
    fPDFDocument = ADocument;
    if (!fQuickPDF)
        throw ePDFException(QStringLiteral("QuickPDF not assigned"));
    if (ADocument < 0) {
        if (fQuickPDF->LoadFromFile(AFileName, QString()) != 1) {
            KeepStatus(PDFStatusLoadErrorBase - fQuickPDF->LastErrorCode());
            return false;
        }
        fPDFDocument = fQuickPDF->SelectedDocument();
        return finishLoad(true, APage);
    }
    // The layer test below reads the selected document: it must be this one.
    if (fQuickPDF->SelectDocument(ADocument) != 1) {
        KeepStatus(PDFStatusNotRaster);
        return false;
    }
    return finishLoad(false, APage);
}

bool TKroVectorImage::LoadPDFStream(QIODevice& AStream, int iPage)
{
    FreeBitmap();
    fFileInfo = RasterFileInfo();
    // Keeps an earlier document's identifier from surviving a failed load.
    fPDFDocument = -1;
    if (!fQuickPDF)
        throw ePDFException(QStringLiteral("QuickPDF not assigned"));
    if (fQuickPDF->LoadFromStream(AStream, QString()) != 1) {
        KeepStatus(PDFStatusLoadErrorBase - fQuickPDF->LastErrorCode());
        return false;
    }
    fPDFDocument = fQuickPDF->SelectedDocument();
    return finishLoad(true, iPage);
}

// Needs the document to be selected already, because IsVector asks the library about the selected
// one. Without fUsingPDFLibrary a PDF that IsVector refuses is turned away with
// PDFStatusNotRaster.
bool TKroVectorImage::finishLoad(bool loadedHere, int APage)
{
    if (fUsingPDFLibrary || IsVector()) {
        fQuickPDF->SelectPage(APage);
        // No page counts as shown yet, so SetPage with any page from 0 up renders.
        fFileInfo.PageNumber = -1;
        return KeepStatus(RasterStatus::Success);
    }
    KeepStatus(PDFStatusNotRaster);
    // Only a document this load brought in goes again: one passed in by its identifier may be
    // shown by other images (the drawing cache's copies) and stays.
    if (loadedHere) {
        fQuickPDF->RemoveDocument(fPDFDocument);
        fPDFDocument = -1;
    }
    return false;
}

// Returns the library's identifier, not the position in its list, which counts from 1. Documents
// without a file name are passed over.
int TKroVectorImage::IsPDFLoaded(const QString& sFileName) const
{
    if (!fQuickPDF || sFileName.isEmpty())
        return -1;
    for (int i = 1; i <= fQuickPDF->DocumentCount(); ++i) {
        const int id = fQuickPDF->GetDocumentID(i);
        const QString name = fQuickPDF->GetDocumentFileName(id);
        if (!name.isEmpty() && samePdfFile(name, sFileName))
            return id;
    }
    return -1;
}

// Turns exceptions from rendering and parsing into a kept status, so callers need only test the
// result. bad_alloc must be caught before std::exception, its base, or it would lose its own
// status.
bool TKroVectorImage::QuickPDFToBitmap(bool ADraw)
{
    if (!fQuickPDF)
        return KeepStatus(PDFStatusRenderFailed);
    try {
        return renderAndParse(ADraw, fFileInfo.PageNumber);
    } catch (const std::bad_alloc&) {
        return KeepStatus(RasterStatus::NoMemory);
    } catch (const Exception& e) {
        // A document that cannot be read: the parse failed like a render would.
        fQuickPDF->SetLastRenderError(e.message());
        return KeepStatus(PDFStatusRenderFailed);
    } catch (const std::exception&) {
        return KeepStatus(RasterStatus::Exception);
    }
}

bool TKroVectorImage::renderAndParse(bool ADraw, int page)
{
    // Selected anew each time, as another image on the same library may have chosen a different
    // document or page since.
    if (fQuickPDF->SelectDocument(fPDFDocument) != 1) {
        DoMessage(
            QStringLiteral("PDF Library"), QStringLiteral("Error selecting document."), mbOK, 0, mbOKOnly, mtError);
        return false;
    }
    if (fQuickPDF->SelectPage(page) != 1) {
        DoMessage(QStringLiteral("PDF Library"), QStringLiteral("Error selecting page."), mbOK, 0, mbOKOnly, mtError);
        return false;
    }

    const double pageWidth = fQuickPDF->PageWidth();
    const double pageHeight = fQuickPDF->PageHeight();
    const int rotation = fQuickPDF->PageRotation();
    const bool turned = rotation / 90 == 1 || rotation / 90 == 3;
    // A resolution set by the caller wins; -1 asks for the automatic one. A handle that never had
    // a resolution (0) cannot render anything either, so it chooses too.
    const int requested = fhBitmap.xResolution();
    if (requested > 0) {
        FDPI = requested;
    } else {
        // Aims at about 10000 pixels on the longer side, in whole multiples of 72 DPI. A page of
        // 612 by 792 points on a 96 DPI screen gives FMaxZoom 946.97, then 909 DPI, cut to 864,
        // which makes 9504 pixels. Below 72 it stays at 72.
        const double m = std::max(pageWidth, pageHeight);
        const double z = pageWidth > 0 && pageHeight > 0 ? 10000 / m : 1.5;
        const int ppi = ScreenPixelsPerInch();
        FMaxZoom = roundTo2Decimals(72.0 / ppi * z * 100);
        int dpi = roundHalfEvenInt(ppi * FMaxZoom / 100);
        dpi = dpi / 72 * 72;
        FDPI = dpi <= 72 ? 72 : dpi;
        // Entities are in pixels at the parse DPI: a new DPI needs a new parse.
        fQuickPDF->SetPageParsed(page, false);
    }
    // Works on the bitmap held on entry. The cap of 400 applies up to 65536 pixels, where 262144 /
    // 65536 is 4; a side of 100000 gives 2.62 and so 262.
    const int longer = std::max(BitmapWidth(), BitmapHeight());
    if (BitmapWidth() > 0 && BitmapHeight() > 0)
        FMaxZoom = std::min(roundTo2Decimals(262144.0 / longer) * 100, 400.0);

    if (ADraw) {
        // Adding 0.4999 before rounding takes nearly every fraction up, so the page's edge is not
        // cut off: 595.1 points at 144 DPI are 1190.2 pixels and become 1191. A quarter turn swaps
        // the sides. The size test below is written negated so that a NaN is refused too.
        double w = pageWidth * FDPI / 72 + 0.4999;
        double h = pageHeight * FDPI / 72 + 0.4999;
        if (turned)
            std::swap(w, h);
        // Refused before anything is allocated: a caller's resolution on a huge page must not
        // take the machine's memory.
        if (!(w < 1e9 && h < 1e9) || w * h > static_cast<double>(fLoadOptions.Limits.maxBytes))
            return KeepStatus(RasterStatus::NoMemory);
        const QSize size(std::max(roundHalfEvenInt(w), 1), std::max(roundHalfEvenInt(h), 1));
        // The old images are released before the new one is made, so both are not held at once; a
        // failed render therefore leaves no picture.
        FreeBitmap();
        DrawingBitmap() = QImage();
        QImage image;
        if (fQuickPDF->RenderPageToImage(page, FDPI, size, image) != 1)
            return KeepStatus(PDFStatusRenderFailed);
        fhBitmap = RasterBitmap(std::move(image), 8, FDPI, FDPI);
        fhBitmap.setViewPerspective(1);
        UpdateDrawingBitmap();
    }

    // Runs without ADraw as well, which is how SetPage parses a page already shown. Using FDPI
    // keeps the entities on the pixels of the bitmap. A failed parse fails the whole call, even
    // after a good render.
    if (!FDoNotParse && fQuickPDF->ParsePage(page, fPDFDocument, FDPI) == kParsePageFailed)
        return KeepStatus(PDFStatusRenderFailed);
    return KeepStatus(RasterStatus::Success);
}

// Only lifting the inhibition renders; setting it leaves the present bitmap alone.
void TKroVectorImage::SetPDFPaintInhibit(bool Value)
{
    if (Value == fPDFPaintInhibit)
        return;
    fPDFPaintInhibit = Value;
    if (!Value)
        QuickPDFToBitmap(true);
}

// The identifier is recorded even without a library or when the library does not accept it.
void TKroVectorImage::SelectDocument(int Document)
{
    if (fQuickPDF)
        fQuickPDF->SelectDocument(Document);
    fPDFDocument = Document;
}

// Setting the page to -1 makes the next SetPage render, even for the page number shown before.
void TKroVectorImage::SetPDFDocument(int Value)
{
    SelectDocument(Value);
    fFileInfo.PageNumber = -1;
}

// The name must match letter for letter, unlike in IsPDFLoaded, which resolves paths. A document
// that CanDelete holds back stays loaded.
void TKroVectorImage::DeleteDrawing(const QString& AFileName, int APage)
{
    if (!fQuickPDF || FullFileName() != AFileName || !CanDelete(fPDFDocument, APage))
        return;
    fQuickPDF->RemoveDocument(fPDFDocument);
    fPDFDocument = -1;
}

// An identifier the library does not find may go, slot 0 may not, and in other slots the document
// stays once the given page is parsed.
bool TKroVectorImage::CanDelete(int ADocumentID, int APage) const
{
    if (!fQuickPDF)
        return false;
    const int slot = fQuickPDF->FindDocument(ADocumentID);
    if (slot < 0)
        return true;
    if (slot == 0)
        return false;
    return !fQuickPDF->Parsed(slot, APage);
}

bool TKroVectorImage::CanRemove(int ADocumentID) const
{
    return CanDelete(ADocumentID, -1);
}

// Without an entry in the layer list it is never a vector. A page not yet parsed is taken for one
// on that list alone, since its entities are unknown; after parsing it must have both layers and
// entities. The page counts are asked from 0, hence GetPage() - 1.
bool TKroVectorImage::IsVector()
{
    if (!fQuickPDF || fQuickPDF->DocumentCount() == 0 || fQuickPDF->GetOptionalContentConfigOrderCount(1) < 1)
        return false;
    if (!PageParsed())
        return true;
    const int page = GetPage() - 1;
    return fQuickPDF->GetPageLayerCount(page) > 0 && fQuickPDF->GetPageEntityCount(page) > 0;
}

int TKroVectorImage::LayerCount() const
{
    return fQuickPDF ? fQuickPDF->GetOptionalContentConfigOrderCount(1) : 0;
}

QString TKroVectorImage::getLayerName(int Index) const
{
    return fQuickPDF ? fQuickPDF->GetOptionalContentConfigOrderItemLabel(1, Index) : QString();
}

int TKroVectorImage::GetPDFOCGItemID(int Layer) const
{
    return fQuickPDF ? fQuickPDF->GetOptionalContentConfigOrderItemID(1, Layer) : 0;
}

// The reverse of GetPDFOCGItemID: layers count from 1, and -1 means not found. Without a library
// LayerCount is 0, so the loop never touches the null pointer.
int TKroVectorImage::GetPDFLayer(int AOCGItemID) const
{
    const int count = LayerCount();
    for (int i = 1; i <= count; ++i) {
        if (fQuickPDF->GetOptionalContentConfigOrderItemID(1, i) == AOCGItemID)
            return i;
    }
    return -1;
}

bool TKroVectorImage::getLayerVisible(int Layer) const
{
    return fQuickPDF && fQuickPDF->GetOptionalContentGroupVisible(Layer) == 1;
}

// IsVector also covers the missing library. Nothing is rendered here, so the bitmap stays as it
// was.
void TKroVectorImage::setLayerVisible(int Layer, bool Value)
{
    if (IsVector())
        fQuickPDF->SetOptionalContentGroupVisible(Layer, Value ? 1 : 0);
}

int TKroVectorImage::GetPageLayerCount(int APage) const
{
    return fQuickPDF ? fQuickPDF->GetPageLayerCount(APage) : 0;
}

int TKroVectorImage::GetPageEntityCount(int APage) const
{
    return fQuickPDF ? fQuickPDF->GetPageEntityCount(APage) : 0;
}

bool TKroVectorImage::GetPageStatesTooDeep(int APage) const
{
    return fQuickPDF && fQuickPDF->GetPageStatesTooDeep(APage);
}

bool TKroVectorImage::PageParsed()
{
    return fQuickPDF && fQuickPDF->GetPageParsed(fFileInfo.PageNumber);
}

int TKroVectorImage::EntityCount() const
{
    return fQuickPDF ? fQuickPDF->EntityCount() : 0;
}

int TKroVectorImage::DocumentIndex() const
{
    return fQuickPDF ? fQuickPDF->DocumentIndex() : 0;
}

// The handler is set on the library before each run, because images sharing it may have left their
// own there.
void TKroVectorImage::IterateEntities(int Layer)
{
    if (!fQuickPDF)
        return;
    fQuickPDF->OnEnumerateEntity = FOnEnumerateEntity;
    fQuickPDF->EnumerateEntities(Layer, GetPage(), fPDFDocument);
}

int TKroVectorImage::PageRotation() const
{
    return fUsingPDFLibrary && fQuickPDF ? fQuickPDF->PageRotation() : 0;
}

// The width in whole inches. A PDF page of 842 points is 11.69 and gives 12; a raster is measured
// by its resolution and gives 0 when it has none.
int TKroVectorImage::PageWidth() const
{
    if (fUsingPDFLibrary)
        return fQuickPDF ? roundHalfEvenInt(fQuickPDF->PageWidth() / 72) : 11;
    const int xres = fFileInfo.XResolution;
    return xres > 0 ? roundHalfEvenInt(static_cast<double>(BitmapWidth()) / xres) : 0;
}

QRect TKroVectorImage::ImageRect() const
{
    return QRect(0, 0, BitmapWidth() - 1, BitmapHeight() - 1);
}

// At least 1, because renderAndParse divides by it; 96 stands in when there is no screen.
int TKroVectorImage::ScreenPixelsPerInch() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max(1, roundHalfEvenInt(screen->logicalDotsPerInch())) : 96;
}

} // namespace zorvex
