// The open dialog's previews: raster, Acrobat, PDF library and CAD buffers, resizing large rasters.
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/dlg_shell_open_adv_internal.h"

#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/base_const.h"
#include "foundation/busy_dialog.h"
#include "foundation/dlg_resolve.h"
#include "foundation/screen_cursor.h"
#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"
#include "platform/imaging/raster_ops.h"
#include "viewers/cad_preview_model.h"
#include "viewers/lead_status_text.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>

#include <algorithm>

namespace zorvex {

namespace {

// Largest width or height in pixels that the automatic choice in ResizeTarget accepts. ResizeTIF
// leaves an automatic request alone when both sides are below it.
constexpr int ResizeLimit = 10000;

} // namespace

// ---- raster buffer ----------------------------------------------------------------------------

bool TdlgShellOpenAdv::rasterFileStep(const QString& file)
{
    // The name alone is not enough: another format may have replaced the bitmap since, so the
    // buffer type must match as well.
    if (file == loadedFileLEAD_ && leadBufferContents_ == fo_LEAD) {
        lastOpen_ = fo_LEAD;
        leadBufferContents_ = fo_LEAD;
        return true;
    }
    // reloaded_ records that something was really read. LoadLead, LoadPDF, LoadVector and LoadCAD
    // clear it first, so after them it tells a fresh load from a reuse.
    reloaded_ = true;
    // The old name is dropped before anything can fail, so a failed open is not mistaken for a
    // loaded file on the next call.
    loadedFileLEAD_.clear();
    rasterPageHeld_ = -1;
    if (!LEADImage1->GetFileInfo(file, 0)) {
        showImagingError(file);
        return false;
    }
    const int xres = LEADImage1->InfoXRes(), yres = LEADImage1->InfoYRes();
    // Both directions must share one resolution: a drawing of 200 by 100 dpi is refused here,
    // before its bitmap is read.
    if (xres != yres) {
        LEADImage1->DoMessage(QStringLiteral("Error Opening Drawing"),
            QStringLiteral("This drawing has a horizontal resolution of ") + QString::number(xres)
                + QStringLiteral(" dpi and a vertical resolution of ") + QString::number(yres)
                + QStringLiteral(" dpi. ") + appName_
                + QStringLiteral(" does  not support drawings with different horizontal and ")
                + QStringLiteral("vertical resolutions."),
            mbOK, 0, mbOKOnly, mtError);
        return false;
    }
    const int bits = LEADImage1->InfoBits();
    if (!LEADImage1->Load(file, bits, 0, 1)) {
        showImagingError(file);
        return false;
    }
    // Page 1 is in the bitmap now; the page step need not read it a second time.
    rasterPageHeld_ = 1;
    loadedFileLEAD_ = file;
    // No page counts as shown yet, so rasterPageStep does its display work even for page 1.
    loadedPageLEAD_ = -1;
    acrobatMultiplier_ = -1;
    leadBufferContents_ = fo_LEAD;
    lastOpen_ = fo_LEAD;
    return true;
}

// Shows one page of the file that rasterFileStep opened. For page 3 of a new file, the file step
// reads page 1, then this step frees it and reads page 3; page 1 is read only once.
bool TdlgShellOpenAdv::rasterPageStep(int page)
{
    if (page == loadedPageLEAD_ && leadBufferContents_ == fo_LEAD) {
        LEADImage1->show();
        LEADImage1->ForceRepaint();
        return true;
    }
    reloaded_ = true;
    // A newly shown page has its full size, so the factor that ResizeTIF compares against starts
    // again at 1.
    resizeMult_ = 1;
    if (rasterPageHeld_ != page || leadBufferContents_ != fo_LEAD) {
        const int bits = LEADImage1->InfoBits();
        LEADImage1->FreeBitmap();
        if (!LEADImage1->Load(loadedFileLEAD_, bits, 0, page)) {
            rasterPageHeld_ = -1;
            showImagingError(loadedFileLEAD_);
            return false;
        }
    }
    // The held page is used up: the steps below change the bitmap to 8 bits, and from here
    // loadedPageLEAD_ says which page is shown.
    rasterPageHeld_ = -1;
    loadedPageLEAD_ = page;
    LEADImage1->QueryNewPalette();
    LEADImage1->SetDisplayMode(LEADDisplayModeDefault);
    LEADImage1->ChangeTo8Bit();
    LEADImage1->UpdateDrawingBitmap();
    const int pages = LEADImage1->InfoTotalPages();
    LEADImage1->show();
    LEADImage1->UpdateFileInfo(loadedFileLEAD_, page, pages);
    LEADImage1->ForceRepaint();
    leadBufferContents_ = fo_LEAD;
    lastOpen_ = fo_LEAD;
    return true;
}

// The file step has to run first, because the page step reads from loadedFileLEAD_. Either failure
// stops the load, and reloaded_ stays false if both steps were answered from the buffer.
bool TdlgShellOpenAdv::LoadLead(const QString& NewFileName, int NewPage)
{
    reloaded_ = false;
    LEADImage1->SetUsingPDFLibrary(false);
    if (!rasterFileStep(NewFileName) || !rasterPageStep(NewPage))
        return false;
    LEADImage1->QueryNewPalette();
    lastOpen_ = fo_LEAD;
    leadBufferContents_ = fo_LEAD;
    return true;
}

// Takes the same two steps as LoadLead, but reports failure through the error label and does not
// reset reloaded_.
void TdlgShellOpenAdv::previewRaster(const QString& file, int page)
{
    LEADImage1->SetUsingPDFLibrary(false);
    if (!rasterFileStep(file) || !rasterPageStep(page)) {
        lblLoadError->show();
        return;
    }
    showPageCount(LEADImage1->InfoTotalPages(), page);
    lastOpen_ = fo_LEAD;
}

// An empty value only forgets the name and leaves the bitmap alone, which makes the next
// rasterFileStep read its file again. A new value runs the file step only, so displaying a page is
// left to rasterPageStep.
void TdlgShellOpenAdv::SetLoadedFileLEAD(const QString& value)
{
    if (value.isEmpty()) {
        loadedFileLEAD_.clear();
        return;
    }
    if (value != loadedFileLEAD_)
        rasterFileStep(value);
}

// Asks a temporary image for the details, so the dialog's own bitmap and buffer records stay as
// they are. The outputs are written only on success, and ADPI is the horizontal resolution.
bool TdlgShellOpenAdv::GetLEADInfo(int& ADPI, int& AWidth, int& AHeight, const QString& AFileName, int APage)
{
    TKroLEADImage image;
    if (!image.GetFileInfo(AFileName, APage))
        return false;
    ADPI = image.InfoXRes();
    AWidth = image.InfoWidth();
    AHeight = image.InfoHeight();
    return true;
}

// Loads nothing: it relabels the bitmap already in LEADImage1 as the given raster page. The former
// format's file name is cleared so that its file step cannot later take the shortcut for a buffer
// it no longer owns.
void TdlgShellOpenAdv::ConvertToRaster(const QString& AFileName, int APage)
{
    switch (lastOpen_) {
    case fo_Acrobat:
        loadedFileAcrobat_.clear();
        break;
    case fo_CAD:
        loadedFileCAD_.clear();
        break;
    case fo_Vector:
        loadedFileVector_.clear();
        break;
    default:
        break;
    }
    loadedFileLEAD_ = AFileName;
    loadedPageLEAD_ = APage;
    rasterPageHeld_ = -1;
    lastOpen_ = fo_LEAD;
    leadBufferContents_ = fo_LEAD;
    acrobatMultiplier_ = 1;
}

// ---- resize -------------------------------------------------------------------------------------

TKroResizeTarget TdlgShellOpenAdv::ResizeTarget(int width, int height, double multiplier)
{
    TKroResizeTarget target;
    double factor = multiplier;
    // -1 asks for an automatic factor: the largest tenth from 0.9 down to 0.3 that brings both
    // sides within ResizeLimit. For 12000 X 9000, 0.9 still gives 10800, while 0.8 gives 9600 X
    // 7200 and is taken.
    if (factor == -1) {
        factor = 0;
        for (double f : { 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3 }) {
            if (roundHalfEvenInt(width * f) <= ResizeLimit && roundHalfEvenInt(height * f) <= ResizeLimit) {
                factor = f;
                break;
            }
        }
        if (factor == 0) {
            // Even 0.3 was too large, so the size is halved until it fits. For 40000 X 30000, two
            // halvings give 10000 X 7500 and a factor of 0.25.
            factor = 1;
            int w = width, h = height;
            while (w > ResizeLimit || h > ResizeLimit) {
                w /= 2;
                h /= 2;
                factor /= 2;
            }
        }
    }
    target.Factor = factor;
    // The size is worked out afresh from the original sides, so whole-number losses in the halving
    // loop do not reach the result.
    target.Width = roundHalfEvenInt(width * factor);
    target.Height = roundHalfEvenInt(height * factor);
    return target;
}

// Resizes the bitmap and hands the factor really used back through Multiplier, which replaces a
// -1. A factor of 1, or the one already applied, returns true at once.
bool TdlgShellOpenAdv::ResizeTIF(double& Multiplier, bool ShowBusy)
{
    resizeCancelled_ = false;
    if (Multiplier == 1 || Multiplier == resizeMult_)
        return true;
    const int width = LEADImage1->BitmapWidth(), height = LEADImage1->BitmapHeight();
    if (width < ResizeLimit && height < ResizeLimit && Multiplier == -1) {
        Multiplier = 1;
        return true;
    }
    TKroResizeTarget target;
    bool ok = true;
    // The same work serves the busy dialog and the silent path; only the former touches
    // busyDialog_ and processes events.
    auto work = [&](bool progress) {
        target = ResizeTarget(width, height, Multiplier);
        if (progress) {
            busyDialog_->SetStatusMessage(QStringLiteral("Resizing image from ") + QString::number(width)
                + QStringLiteral(" X ") + QString::number(height) + QStringLiteral("\n to ")
                + QString::number(target.Width) + QStringLiteral(" X ") + QString::number(target.Height)
                + QLatin1Char('.'));
            QCoreApplication::processEvents();
        }
        // A factor very near 1 can round to the same size. The resample is then skipped, but the
        // factor is still recorded below.
        if (target.Width == width && target.Height == height)
            return;
        const int xres = LEADImage1->BitmapXRes(), yres = LEADImage1->BitmapYRes();
        // The image's own progress settings are saved and put back after Size, because the handler
        // set below belongs to this one resize.
        const bool wasReporting = LEADImage1->EnableProgressEvent();
        const TKroLEADProgressEvent oldProgress = LEADImage1->OnProgress;
        if (progress) {
            LEADImage1->SetEnableProgressEvent(true);
            LEADImage1->OnProgress = [this](int percent, bool& cancel, TSender) {
                busyDialog_->SetProgress(percent);
                QCoreApplication::processEvents();
                // Cancel counts only when its button was offered. It goes both to the imaging call
                // and to resizeCancelled_, which tells a cancel from a failure.
                if (showResizeCancel_ && busyDialog_->GetCancelled()) {
                    cancel = true;
                    resizeCancelled_ = true;
                }
            };
        }
        ok = LEADImage1->Size(target.Width, target.Height, SizeFlags::Resample);
        LEADImage1->SetEnableProgressEvent(wasReporting);
        LEADImage1->OnProgress = oldProgress;
        // The resolution is scaled with the pixels so that the drawing keeps its physical size:
        // 300 dpi at a factor of 0.8 becomes 240.
        if (ok)
            LEADImage1->UpdateDPI(roundHalfEvenInt(xres * target.Factor), roundHalfEvenInt(yres * target.Factor));
    };
    if (ShowBusy) {
        busyDialog_->Caption = QStringLiteral("Resizing Image");
        busyDialog_->SetProgressMax(100);
        busyDialog_->SetProgress(0);
        busyDialog_->SetProgressVisible(true);
        busyDialog_->SetCancelVisible(showResizeCancel_);
        busyDialog_->OnExecute = [&](TSender) {
            work(true);
            busyDialog_->CloseDialog();
        };
        busyDialog_->Execute();
        // The handler refers to locals of this call, so it must not outlive it.
        busyDialog_->OnExecute = nullptr;
    } else {
        work(false);
    }
    // A cancelled or failed resize keeps the bitmap, its resolutions and the factor as they were.
    if (resizeCancelled_ || !ok)
        return false;
    Multiplier = target.Factor;
    // Remembered so that asking for the same factor again does not shrink an already shrunk
    // bitmap.
    resizeMult_ = target.Factor;
    LEADImage1->UpdateDrawingBitmap();
    LEADImage1->ForceRepaint();
    return true;
}

// ---- Acrobat buffer -------------------------------------------------------------------------------

TKroAcrobatRender TdlgShellOpenAdv::AcrobatRender(double pageWidth, double pageHeight, double factor)
{
    TKroAcrobatRender render;
    // -1 lets CalcAcrobatMultiplier choose from the page area. A factor of 2 gives zoom 200, 144
    // dpi (PDF units are 72 to the inch) and a sharpening of 500.
    render.Factor = factor == -1 ? CalcAcrobatMultiplier(roundHalfEvenInt(pageWidth * pageHeight)) : factor;
    render.Zoom = roundHalfEvenInt(100 * render.Factor);
    render.DPI = roundHalfEvenInt(72 * render.Factor);
    const int whole = roundHalfEvenInt(render.Factor);
    render.Sharpen = whole == 1 ? 750 : whole == 2 ? 500 : 250;
    return render;
}

// (-1, -1) marks that no page is held; otherwise this is the page size before any factor is
// applied.
QPointF TdlgShellOpenAdv::PDFSize() const
{
    if (!acrobat_->HasPage())
        return QPointF(-1, -1);
    const QSizeF size = acrobat_->PageSize();
    return QPointF(size.width(), size.height());
}

bool TdlgShellOpenAdv::acrobatRender()
{
    if (!acrobat_->HasPage())
        return false;
    const QSizeF size = acrobat_->PageSize();
    const double w = size.width(), h = size.height();
    // On a reload the factor comes from the width kept in pdfSize_: 1224 over a page width of 612
    // gives 2. The check on w avoids a division by zero.
    if (pdfReload_ && w > 0)
        acrobatMultiplier_ = pdfSize_.x() / w;
    const TKroAcrobatRender render = AcrobatRender(w, h, acrobatMultiplier_);
    // The chosen factor replaces a -1, so pages rendered later use the same factor until it is
    // changed.
    acrobatMultiplier_ = render.Factor;
    const QRect rect(0, 0, roundHalfEvenInt(w * render.Factor), roundHalfEvenInt(h * render.Factor));
    QImage image;
    const bool copied = acrobat_->CopyPage(rect, render.Zoom, image);
    if (copied && !image.isNull()) {
        // The chain stops at the first imaging step that fails. UpdateDPI sits in a comma
        // expression that yields true, so its own result does not affect the outcome.
        const bool ok = LEADImage1->SetDDB(image) && (LEADImage1->UpdateDPI(render.DPI, render.DPI), true)
            && LEADImage1->SetViewPerspective(1) && LEADImage1->ChangeTo8Bit() && LEADImage1->Sharpen(render.Sharpen);
        if (!ok)
            showImagingError(loadedFileAcrobat_);
        return ok;
    }
    message(QStringLiteral("Error Opening Drawing"),
        QStringLiteral("An Error occurred opening the drawing ") + loadedFileAcrobat_ + QStringLiteral(".\n\n")
            + QStringLiteral("Acrobat copy to clipboard failed."),
        mtError);
    return false;
}

bool TdlgShellOpenAdv::acrobatFileStep(const QString& file)
{
    if (file == loadedFileAcrobat_ && leadBufferContents_ == fo_Acrobat) {
        LEADImage1->show();
        LEADImage1->ForceRepaint();
        return true;
    }
    reloaded_ = true;
    // The former document is closed before another is opened, and ReleaseBuffers clears its name,
    // so a failed open leaves no document recorded.
    if (!loadedFileAcrobat_.isEmpty())
        ReleaseBuffers(zxft_PDF);
    if (!acrobat_->Open(file)) {
        message(QStringLiteral("File Open Error"), QStringLiteral("Error opening document ") + file + QLatin1Char('.'),
            mtError);
        return false;
    }
    loadedPageAcrobat_ = -1;
    // leadBufferContents_ is not touched here: the bitmap shows the new document only once
    // acrobatPageStep has rendered a page.
    lastOpen_ = fo_Acrobat;
    loadedFileAcrobat_ = file;
    return true;
}

// Acquires and renders one page of the open document. The page number and the buffer type are
// recorded only after the render succeeds.
bool TdlgShellOpenAdv::acrobatPageStep(int page)
{
    if (page == loadedPageAcrobat_ && leadBufferContents_ == fo_Acrobat) {
        // A factor of -1 asks for a new automatic size, so even the current page is rendered
        // again.
        if (acrobatMultiplier_ == -1 && page != -1)
            acrobatRender();
        LEADImage1->UpdateDrawingBitmap();
        return true;
    }
    reloaded_ = true;
    // -1 opens the document without rendering a page.
    if (page == -1)
        return true;
    // Callers count pages from 1 and AcquirePage from 0, so page 3 becomes index 2; 0 is treated
    // like page 1.
    const int index = std::max(page - 1, 0);
    if (!acrobat_->AcquirePage(index)) {
        message(QStringLiteral("File Open Error"),
            QStringLiteral("Error opening page ") + QString::number(index) + QStringLiteral(" of ") + loadedFileAcrobat_
                + QLatin1Char('.'),
            mtError);
        return false;
    }
    if (!acrobatRender())
        return false;
    loadedPageAcrobat_ = page;
    LEADImage1->UpdateDrawingBitmap();
    LEADImage1->UpdateFileInfo(loadedFileAcrobat_, page, acrobat_->PageCount());
    LEADImage1->ForceRepaint();
    leadBufferContents_ = fo_Acrobat;
    return true;
}

bool TdlgShellOpenAdv::LoadPDF(const QString& NewFileName, int NewPage)
{
    reloaded_ = false;
    LEADImage1->SetUsingPDFLibrary(false);
    if (!acrobatFileStep(NewFileName) || !acrobatPageStep(NewPage))
        return false;
    lastOpen_ = fo_Acrobat;
    leadBufferContents_ = fo_Acrobat;
    return true;
}

void TdlgShellOpenAdv::previewAcrobat(const QString& file, int page)
{
    LEADImage1->SetUsingPDFLibrary(false);
    if (!acrobatFileStep(file) || !acrobatPageStep(page)) {
        lblLoadError->show();
        return;
    }
    leadBufferContents_ = fo_Acrobat;
    LEADImage1->QueryNewPalette();
    LEADImage1->UpdateDrawingBitmap();
    LEADImage1->show();
    LEADImage1->ForceRepaint();
    showPageCount(acrobat_->PageCount(), page);
    lastOpen_ = fo_Acrobat;
}

// Acts only for zxft_PDF and only while a document is recorded, so a repeated call does nothing.
// The page is released before its document is closed, and the bitmap in LEADImage1 is left alone.
void TdlgShellOpenAdv::ReleaseBuffers(TzxFileType FileType)
{
    if (FileType != zxft_PDF || loadedFileAcrobat_.isEmpty())
        return;
    acrobat_->ReleasePage();
    acrobat_->Close();
    loadedFileAcrobat_.clear();
    loadedPageAcrobat_ = -1;
}

// An empty value closes the document, unlike the raster setter, which only forgets the name.
void TdlgShellOpenAdv::SetLoadedFilePDF(const QString& value)
{
    if (value.isEmpty()) {
        ReleaseBuffers(zxft_PDF);
        return;
    }
    if (value != loadedFileAcrobat_)
        acrobatFileStep(value);
}

// Offers the switch to vector opening once the countdown runs out, and returns true only if the
// user accepts. Nothing is asked without an OnChangeToVector handler or after the question has
// been shown. From a count of 3, two calls count down and the third asks.
bool TdlgShellOpenAdv::AskAcrobatRecommendation()
{
    if (acrobatNagShown_ || !OnChangeToVector)
        return false;
    --acrobatNagCount_;
    if (acrobatNagCount_ >= 1)
        return false;
    const int answer = messageDlg_->KroMessageDlg(QStringLiteral("Open Drawing"),
        QStringLiteral("You have selected a PDF to be opened with Adobe Acrobat. Opening drawings with Acrobat does "
                       "not provide vector capablities. Kelvane recommends opening all PDF's with vector "
                       "capabilities.")
            + QLatin1Char('\n') + QStringLiteral("Press Yes to open PDF's with vector capabilities.")
            + QLatin1Char('\n') + QStringLiteral("Press No to continue to use Acrobat to open PDF's."),
        mtConfirmation, mbYesNo, 0, mbYes);
    const bool yes = answer == mrYes;
    if (yes)
        OnChangeToVector(this);
    // The new count lies between 5 and 10, because bounded leaves out its upper end.
    acrobatNagCount_ = randomNagCount();
    acrobatNagShown_ = true;
    return yes;
}

// ---- PDF library buffer -------------------------------------------------------------------------

void TdlgShellOpenAdv::SetDefaultPDFOpen(TKroOpenType value)
{
    // The default and the mode of LEADImage1 change together, so loads that follow use the PDF
    // library exactly when vector opening is the default.
    defaultPDFOpen_ = value;
    LEADImage1->SetUsingPDFLibrary(value == fo_Vector);
}

bool TdlgShellOpenAdv::UsePDFEngine() const
{
    return LEADImage1->UsePDFEngine();
}

void TdlgShellOpenAdv::SetUsePDFEngine(bool value)
{
    LEADImage1->SetUsePDFEngine(value);
}

bool TdlgShellOpenAdv::DoNotParse() const
{
    return LEADImage1->DoNotParse();
}

void TdlgShellOpenAdv::SetDoNotParse(bool value)
{
    LEADImage1->SetDoNotParse(value);
}

void TdlgShellOpenAdv::SetAntiAlias(bool)
{
    LEADImage1->SetAntiAliasing(true);
}

// The horizontal value stands for both directions: the raster step refuses unequal ones and the
// vector step sets both alike.
int TdlgShellOpenAdv::DPI() const
{
    return LEADImage1->BitmapXRes();
}

// Opens a PDF for its vector content without showing a page. True does not say which buffer was
// filled: the raster route below leaves leadBufferContents_ at fo_LEAD, so callers check it.
bool TdlgShellOpenAdv::vectorFileStep(const QString& file, int dpi)
{
    const int document = LEADImage1->IsPDFLoaded(file);
    if (document >= 0)
        LEADImage1->SelectDocument(document);
    // The resolution is part of this test because vectorPageStep does not compare it. A new dpi
    // has to come through here, where the reload resets the page to -1.
    if (file == loadedFileVector_ && leadBufferContents_ == fo_Vector && dpi == LEADImage1->BitmapXRes())
        return true;
    LEADImage1->SetDisplayMode(LEADDisplayModeDefault);
    reloaded_ = true;
    loadedFileVector_.clear();
    bool ok = false;
    try {
        ok = LEADImage1->LoadPDFFile(file, 1, document);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        const int code = LEADImage1->LastError() - 100003;
        // The raster route is open only while vector opening is not the default.
        if (defaultPDFOpen_ != fo_Vector && LEADImage1->LastError() == -PDFStatusNotRaster) {
            // No vector content: the file goes the raster way, through the kit's PDF engine.
            LEADImage1->SetUsePDFEngine(true);
            return rasterFileStep(file);
        }
        if (code >= 101 && code <= 998)
            message(QStringLiteral("PDF Error"), PDFErrorText(code), mtError);
        else
            showImagingError(file);
        return false;
    }
    // No page is selected yet. loadedPageVector_ is set to match, so the first real page request
    // is carried out.
    LEADImage1->SetPage(-1);
    loadedFileVector_ = file;
    loadedPageVector_ = -1;
    acrobatMultiplier_ = -1;
    leadBufferContents_ = fo_Vector;
    lastOpen_ = fo_Vector;
    return true;
}

bool TdlgShellOpenAdv::vectorPageStep(int page, int dpi)
{
    if (page == loadedPageVector_ && leadBufferContents_ == fo_Vector)
        return true;
    LEADImage1->UpdateDPI(dpi, dpi);
    reloaded_ = true;
    LEADImage1->SetPage(page);
    // The page is recorded only when the library reports no error, so a failed request is tried
    // again next time.
    if (LEADImage1->QuickPDFError()) {
        message(QStringLiteral("PDF Library"), LEADImage1->ErrorMsg(), mtError);
        return false;
    }
    LEADImage1->update();
    loadedPageVector_ = page;
    leadBufferContents_ = fo_Vector;
    lastOpen_ = fo_Vector;
    LEADImage1->UpdateFileInfo(loadedFileVector_, page, LEADImage1->InfoTotalPages());
    LEADImage1->show();
    LEADImage1->ForceRepaint();
    return true;
}

// Returns 1 for a vector page, 0 for a page shown through the raster steps and -1 otherwise. -1 is
// also the answer when NewPage is -1, although the document has then been opened, so it does not
// always mean failure.
int TdlgShellOpenAdv::LoadVector(const QString& NewFileName, int NewPage, int ADPI)
{
    LEADImage1->SetUsingPDFLibrary(true);
    SetDefaultPDFOpen(fo_Vector);
    reloaded_ = false;
    if (!vectorFileStep(NewFileName, ADPI))
        return -1;
    if (NewPage == -1)
        return -1;
    if (leadBufferContents_ == fo_Vector)
        return vectorPageStep(NewPage, ADPI) ? 1 : -1;
    loadedPageLEAD_ = -1;
    return rasterPageStep(NewPage) ? 0 : -1;
}

// Loads a PDF from a device under the fixed name Stream, which LoadedDrawing then returns.
// reloaded_ is saved and put back because vectorPageStep sets it.
bool TdlgShellOpenAdv::LoadVectorStream(QIODevice& AStream, int NewPage, int ADPI)
{
    const bool reloaded = reloaded_;
    LEADImage1->SetUsingPDFLibrary(true);
    SetDefaultPDFOpen(fo_Vector);
    LEADImage1->SetDisplayMode(LEADDisplayModeDefault);
    LEADImage1->UpdateDPI(ADPI, ADPI);
    bool ok = false;
    try {
        ok = LEADImage1->LoadPDFStream(AStream, 1);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        showImagingError(QStringLiteral("Stream"));
        reloaded_ = reloaded;
        return false;
    }
    LEADImage1->SetPage(-1);
    loadedFileVector_ = QStringLiteral("Stream");
    loadedPageVector_ = -1;
    acrobatMultiplier_ = -1;
    leadBufferContents_ = fo_Vector;
    lastOpen_ = fo_Vector;
    if (NewPage != -1)
        ok = vectorPageStep(NewPage, ADPI);
    reloaded_ = reloaded;
    return ok;
}

void TdlgShellOpenAdv::previewVector(const QString& file, int page)
{
    LEADImage1->SetUsingPDFLibrary(true);
    SetDefaultPDFOpen(fo_Vector);
    // Forgetting the name forces a full load, so the shortcut in vectorFileStep, with its test on
    // the resolution, does not apply.
    loadedFileVector_.clear();
    bool ok = vectorFileStep(file, -1);
    if (ok) {
        // The buffer type tells which page step fits what was loaded. Clearing the raster page
        // number keeps rasterPageStep from taking the page for one already shown.
        if (leadBufferContents_ == fo_LEAD) {
            loadedPageLEAD_ = -1;
            ok = rasterPageStep(page);
        } else {
            ok = vectorPageStep(page, -1);
        }
    }
    if (!ok) {
        lblLoadError->show();
        return;
    }
    loadedDocVector_ = LEADImage1->PDFDocument();
    LEADImage1->show();
    showPageCount(LEADImage1->InfoTotalPages(), page);
}

void TdlgShellOpenAdv::SetLoadedFileVector(const QString& value)
{
    if (value.isEmpty()) {
        loadedFileVector_.clear();
        return;
    }
    if (value != loadedFileVector_)
        vectorFileStep(value, LEADImage1->BitmapXRes());
}

// lastOpen_ selects whose count is asked; for CAD the layouts listed in the combo box stand for
// pages.
bool TdlgShellOpenAdv::MultiplePage() const
{
    switch (lastOpen_) {
    case fo_LEAD:
    case fo_Vector:
        return LEADImage1->InfoTotalPages() > 1;
    case fo_Acrobat:
        return acrobat_->PageCount() > 1;
    case fo_CAD:
        return cmbLayouts->count() > 1;
    default:
        return false;
    }
}

// Each format keeps its own file name and page, so values from an earlier format can survive;
// lastOpen_ picks the current one.
QString TdlgShellOpenAdv::LoadedDrawing() const
{
    switch (lastOpen_) {
    case fo_LEAD:
        return loadedFileLEAD_;
    case fo_Acrobat:
        return loadedFileAcrobat_;
    case fo_CAD:
        return loadedFileCAD_;
    case fo_Vector:
        return loadedFileVector_;
    default:
        return {};
    }
}

int TdlgShellOpenAdv::LoadedPage() const
{
    switch (lastOpen_) {
    case fo_LEAD:
        return loadedPageLEAD_;
    case fo_Acrobat:
        return loadedPageAcrobat_;
    case fo_CAD:
        return loadedPageCAD_;
    case fo_Vector:
        return loadedPageVector_;
    default:
        return 0;
    }
}

// Changes the record only and shows nothing. A page step asked for the recorded number may return
// at once, so a stored -1 makes the next real request do its work.
void TdlgShellOpenAdv::SetLoadedPage(int value)
{
    switch (lastOpen_) {
    case fo_LEAD:
        loadedPageLEAD_ = value;
        break;
    case fo_Acrobat:
        loadedPageAcrobat_ = value;
        break;
    case fo_CAD:
        loadedPageCAD_ = value;
        break;
    case fo_Vector:
        loadedPageVector_ = value;
        break;
    default:
        break;
    }
}

// ---- CAD buffer ---------------------------------------------------------------------------------

std::shared_ptr<cad::CadDocument> TdlgShellOpenAdv::CADGraphic() const
{
    // Ownership is shared, so the returned pointer keeps the document alive even after the paint
    // box takes another picture.
    return paintBox_ ? paintBox_->Image() : nullptr;
}

TKrosgImage* TdlgShellOpenAdv::CADPaintBox() const
{
    return paintBox_;
}

// Only the dialog's own paint box is watched for events; one supplied from outside gets no filter.
// The former box loses its filter first, and null is accepted.
void TdlgShellOpenAdv::SetCADPaintBox(TKrosgImage* value)
{
    if (paintBox_ == value)
        return;
    if (paintBox_)
        paintBox_->removeEventFilter(this);
    paintBox_ = value;
    if (paintBox_ && paintBox_ == ownPaintBox_)
        paintBox_->installEventFilter(this);
}

// Stores the name without loading. Clearing it makes the next cadFileStep read its drawing again.
void TdlgShellOpenAdv::SetLoadedFileCAD(const QString& value)
{
    if (value != loadedFileCAD_)
        loadedFileCAD_ = value;
}

// Judged by the extension of the recorded name, not by the content, so loadedFileCAD_ has to be
// set before this is asked.
TzxFileType TdlgShellOpenAdv::loadedCADKind() const
{
    return FileKindFromExtension(loadedFileCAD_);
}

// 0 covers both no drawing and the zxft_CAD2 kind, for which previewCAD lists the layouts instead.
int TdlgShellOpenAdv::DefaultLayout() const
{
    const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
    if (!graphic || loadedCADKind() == zxft_CAD2)
        return 0;
    return DefaultCADLayout(TKroCadDocumentPreviewModel(graphic));
}

// Takes one folder per line with any of three line endings and drops blank lines: /a, a blank line
// and /b give two folders.
void TdlgShellOpenAdv::SetXRefSearchPath(const QString& Value)
{
    xrefSearchPath_ = Value.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
}

// Loads a drawing into the paint box and lets missing references be resolved on the way. False
// means that there is no paint box or that the load produced no document.
bool TdlgShellOpenAdv::cadFileStep(const QString& file)
{
    if (!paintBox_)
        return false;
    if (file == loadedFileCAD_ && CADGraphic())
        return true;
    HourglassCursor hourglass;
    reloaded_ = true;
    loadedFileCAD_.clear();
    editing_ = true;
    // ResolveXRef and AskForMissingFile take the drawing's folder from this text, so it has to be
    // set before the load starts. editing_ is raised only for this change.
    FilenameEd->setText(file);
    editing_ = false;
    // The old picture goes first, so a document found after the load can only be the new one.
    paintBox_->SetPicture(nullptr);
    const QString ext = extractFileExt(file).toLower();
    // Drawings that can refer to other files get the search folders and the resolver.
    const bool references = ext == QLatin1String(".dwg") || ext == QLatin1String(".dxf");
    paintBox_->XRefSearchPath = references ? &xrefSearchPath_ : nullptr;
    if (references)
        paintBox_->OnResolveXRef
            = [this](const QString& stored, QStringList& searchPaths) { return ResolveXRef(stored, searchPaths); };
    try {
        paintBox_->LoadFromFile(file, !references);
    } catch (const std::exception&) {
        paintBox_->SetPicture(nullptr);
    }
    // The search list and the resolver serve this load only. Both lead back to this dialog, while
    // the paint box may have been supplied from outside.
    paintBox_->XRefSearchPath = nullptr;
    paintBox_->OnResolveXRef = nullptr;
    const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
    if (!graphic)
        return false;
    if (references) {
        TKroCadDocumentPreviewModel model(graphic);
        ResolveImages(model, file);
    }
    lastOpen_ = fo_CAD;
    loadedFileCAD_ = file;
    // -1 makes the next cadPageStep act on whichever layout is asked for.
    loadedPageCAD_ = -1;
    return true;
}

bool TdlgShellOpenAdv::cadPageStep(int page)
{
    if (page == loadedPageCAD_)
        return true;
    HourglassCursor hourglass;
    try {
        const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
        if (graphic) {
            TKroCadDocumentPreviewModel model(graphic);
            // For zxft_CAD the page number selects nothing and the step converts proxies. For
            // zxft_CAD2 it is the layout index, and the same document is set again after the
            // layout has changed.
            if (loadedCADKind() == zxft_CAD) {
                ConvertCADProxies(model);
            } else if (loadedCADKind() == zxft_CAD2) {
                model.SetCurrentLayout(page);
                paintBox_->SetPicture(graphic);
                paintBox_->FitToSize();
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    loadedPageCAD_ = page;
    reloaded_ = true;
    return true;
}

bool TdlgShellOpenAdv::LoadCAD(const QString& NewFileName, int NewPage, bool AReload)
{
    reloaded_ = false;
    // With AReload set, ResolveXRef gives up without asking. The flag is assigned on each load, so
    // an ignore-all answer given for an earlier drawing does not carry over.
    xrefIgnoreAll_ = AReload;
    shxIgnoreAll_ = AReload;
    if (!cadFileStep(NewFileName) || !cadPageStep(NewPage))
        return false;
    lastOpen_ = fo_CAD;
    return true;
}

void TdlgShellOpenAdv::previewCAD(const QString& file, int page)
{
    // Override cursors stack in Qt, so this one and those in the steps called below each undo only
    // themselves.
    HourglassCursor hourglass;
    pnlPage->hide();
    // In lookup mode ResolveXRef asks nothing, so a reference met in a preview does not bring up
    // another dialog from there.
    xrefIgnoreAll_ = isLookup_;
    shxIgnoreAll_ = isLookup_;
    // Folders gathered for an earlier drawing must not decide where this one's references are
    // found.
    xrefSearchPath_.clear();
    if (!cadFileStep(file) || !CADGraphic()) {
        lblLoadError->show();
        return;
    }
    const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
    cad::CadRenderOptions& options = paintBox_->Navigator()->RenderOptions();
    options.lineWeights = true;
    options.blackBackground = false;
    options.monochrome = false;
    // Showing the panel must not open the drawing a second time through its resize handling.
    paintBox_->removeEventFilter(this);
    placePreviewChildren();
    paintBox_->show();
    if (paintBox_ == ownPaintBox_)
        paintBox_->installEventFilter(this);
    TKroCadDocumentPreviewModel model(graphic);
    if (FileKindFromExtension(file) != zxft_CAD2) {
        const int layout = DefaultCADLayout(model);
        // The layout is changed, and the document set again, only when the default differs from
        // the current one.
        if (layout != model.CurrentLayout()) {
            model.SetCurrentLayout(layout);
            paintBox_->SetPicture(graphic);
        }
        paintBox_->FitToSize();
    } else {
        cmbLayouts->clear();
        // Only the layouts that SheetLayouts returns are listed, so an entry's position can differ
        // from its layout index. The index is kept as item data: with layouts 1 and 3 listed, the
        // second entry carries 3, and that is what cadPageStep needs.
        for (int index : SheetLayouts(model))
            cmbLayouts->addItem(model.LayoutName(index), index);
        const int entry = SheetLayoutEntry(cmbLayouts->count(), page);
        if (entry >= 0) {
            cmbLayouts->setCurrentIndex(entry);
            cadPageStep(cmbLayouts->itemData(entry).toInt());
        }
        cmbLayouts->show();
        sePage->hide();
        // A single layout leaves nothing to choose, so the panel stays hidden.
        pnlPage->setVisible(cmbLayouts->count() > 1);
        LayoutButtonRow();
    }
    lastOpen_ = fo_CAD;
}

// An empty result gives the reference up: ignore-all is set, the type is refused or the user named
// no file. Otherwise the path comes from AskForMissingFile.
QString TdlgShellOpenAdv::ResolveXRef(const QString& StoredPath, QStringList& SearchPaths)
{
    if (xrefIgnoreAll_)
        return {};
    if (extractFileExt(StoredPath).compare(QLatin1String(".dgn"), Qt::CaseInsensitive) == 0) {
        message(QStringLiteral("Unsupported Reference Type"), QStringLiteral("Zorvex does not support DGN files."),
            mtInformation);
        return {};
    }
    QString name = StoredPath;
    if (!AskForMissingFile(name))
        return {};
    // Later references in the same folder are found without asking.
    const QString folder = QFileInfo(AbsoluteReferencePath(name, FilenameEd->text())).absolutePath();
    // Both lists are extended and each is checked just before, so the folder is not added twice
    // even if they are the same list.
    if (!xrefSearchPath_.contains(folder))
        xrefSearchPath_ << folder;
    if (!SearchPaths.contains(folder))
        SearchPaths << folder;
    return name;
}

// Images use the same search folders and the same question as references, so a folder found while
// the drawing was loading serves its images too.
void TdlgShellOpenAdv::ResolveImages(TKroCADPreviewModel& Model, const QString& DrawingPath)
{
    ResolveCADImages(
        Model, DrawingPath, xrefSearchPath_, xrefIgnoreAll_, [this](QString& name) { return AskForMissingFile(name); },
        LookupInFolder);
}

// Name is the path to look for and, after OK only, the path found. Any other end leaves it alone
// and takes over the dialog's ignore-all choice, which keeps ResolveXRef from asking about later
// references in this load.
bool TdlgShellOpenAdv::AskForMissingFile(QString& Name)
{
    // ResolverFactory can supply another resolver; without it the standard one is made with this
    // window as its parent.
    std::unique_ptr<TdlgResolve> resolver = ResolverFactory ? ResolverFactory() : std::make_unique<TdlgResolve>(this);
    resolver->SetUseINI(true);
    resolver->SetINIFile(INIFile());
    resolver->SetAppColor(AppColor());
    resolver->SetTheme(Theme());
    resolver->BasePath = includeTrailingSeparator(extractFilePath(FilenameEd->text()));
    resolver->FileName = Name;
    resolver->XRef = true;
    resolver->SetHelpFile(HelpFile());
    resolver->SetHelpContext(7120);
    // A browse handler that came with the resolver is kept. Otherwise browsing opens a second
    // dialog of this class as a single-file lookup, set up entirely from the request, and a cancel
    // gives an empty path.
    if (!resolver->OnBrowse)
        resolver->OnBrowse = [](const TResolveBrowseRequest& request) {
            TdlgShellOpenAdv locate(request.Owner);
            locate.SetAppColor(request.AppColor);
            locate.SetTheme(request.Theme);
            locate.SetSingleFileMode(true);
            locate.SetUseINI(true);
            locate.SetINIFile(request.INIFile);
            locate.SetINISection(request.INISection);
            locate.SetHelpFile(request.HelpFile);
            locate.SetHelpContext(request.HelpContext);
            locate.SetFilter(request.Filter);
            locate.SetFilterIndex(request.FilterIndex);
            locate.SetInitialPath(unixPath(request.InitialPath));
            locate.SetIsLookup(true);
            locate.SetLookupFile(request.LookupFile);
            locate.SetDialogCaption(request.Caption);
            ScreenCursorGuard arrow;
            return locate.exec() == mrOk ? locate.FileName() : QString();
        };
    int result = mrCancel;
    {
        // cadFileStep still has its hourglass up while a reference is resolved. The inner block
        // keeps the guard to the modal call and ends it before the window is raised.
        ScreenCursorGuard arrow;
        result = resolver->exec();
    }
    raise();
    activateWindow();
    if (result == mrOk) {
        Name = resolver->FileName;
        return true;
    }
    xrefIgnoreAll_ = resolver->IgnoreAll;
    return false;
}

} // namespace zorvex
