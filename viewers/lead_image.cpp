/*
 * Holds a page picture in a Qt widget, loads, converts and saves it, and paints it. Two pictures
 * are kept: fhBitmap, which loading and the image operations change, and FDrawingBitmap, which the
 * widget's own painting uses. UpdateDrawingBitmap carries the first over to the second, so call it
 * after a load or an edit and before the repaint that should show it. Operations commonly pass
 * their status through KeepStatus, which gives the caller a bool and leaves the code for
 * GetErrorMsg.
 */
#include "viewers/lead_image.h"

#include "foundation/qt_color.h"
#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"
#include "platform/imaging/raster_status.h"
#include "viewers/lead_status_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>

#include <new>

namespace zorvex {

namespace {

// Runs an imaging call, turning an allocation failure into the kit's status.
template <typename F> int guarded(F&& call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return RasterStatus::NoMemory;
    }
}

// Fills a Windows rectangle (right and bottom exclusive) when it has an area.
void fillWinRect(QPainter& p, int left, int top, int right, int bottom, const QColor& color)
{
    if (right > left && bottom > top)
        p.fillRect(QRect(left, top, right - left, bottom - top), color);
}

// Renders the part of the source that lands inside what the painter can show: a zoomed-in
// destination may be far larger than the device, and only its visible part is ever allocated.
void drawStretched(QPainter& p, const QImage& source, const QRect& src, const QRect& dest, QRgb background)
{
    QRectF area = dest;
    // The device rectangle is mapped back through the painter's transform, because dest is in
    // logical coordinates. When the transform can't be inverted, only the clip limits the area.
    if (const QPaintDevice* device = p.device()) {
        bool invertible = false;
        const QTransform toLogical = p.combinedTransform().inverted(&invertible);
        if (invertible)
            area &= toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    if (p.hasClipping())
        area &= p.clipBoundingRect();
    // The area is rounded outward to whole pixels, so a partly covered edge pixel is still drawn.
    const QRect visible = dest & area.toAlignedRect();
    if (visible.isEmpty())
        return;
    // Maps the visible pixels back to the source. A source 1000 wide drawn 4000 wide gives sx =
    // 0.25, so visible pixels 800 to 1600 need source columns 200 to 400, and an image 800 wide is
    // made instead of one of 4000.
    const double sx = double(src.width()) / dest.width(), sy = double(src.height()) / dest.height();
    const QRectF part(src.x() + (visible.x() - dest.x()) * sx, src.y() + (visible.y() - dest.y()) * sy,
        visible.width() * sx, visible.height() * sy);
    const QImage view = renderRasterView(source, part, visible.size(), background);
    if (!view.isNull())
        p.drawImage(visible.topLeft(), view);
}

QString cutTo511(const QString& value)
{
    if (value.size() <= 511)
        return value;
    // Never leave half of a surrogate pair at the end.
    const qsizetype keep = value.at(510).isHighSurrogate() ? 510 : 511;
    return value.left(keep);
}

} // namespace

TKroLEADImage::TKroLEADImage(QWidget* Owner)
    : QWidget(Owner)
{
    fDisplayMode = fUseGDIPlus ? LEADDisplayModeDefault | LEADDisplayModeGDIPlus : LEADDisplayModeDefault;
}

TKroLEADImage::~TKroLEADImage() = default;

QString TKroLEADImage::GetErrorMsg()
{
    return LEADStatusText(fLastError);
}

int TKroLEADImage::GetInfoTotalPages()
{
    return fFileInfo.TotalPages;
}

int TKroLEADImage::GetPage()
{
    return fFileInfo.PageNumber;
}

void TKroLEADImage::SetPage(int Value)
{
    fFileInfo.PageNumber = Value;
}

// The next operation that calls this overwrites the code, so read GetErrorMsg before starting
// another one.
bool TKroLEADImage::KeepStatus(int AStatus)
{
    fLastError = AStatus;
    return AStatus == RasterStatus::Success;
}

bool TKroLEADImage::Load(const QString& sFileName, int iBitsPerPixel, int /*iPages*/, int iPage)
{
    return loadPage(sFileName, iBitsPerPixel, iPage);
}

bool TKroLEADImage::LoadFile(const QString& sFileName, int iPage)
{
    // The load reads the file's information with the page, so the file is opened and its pages
    // counted once: the file's own depth is the one asked for.
    return loadPage(sFileName, FileBitsPerPixel, iPage);
}

// Loads one page and brings it to 8 bits. The old picture goes first, so a failed load leaves the
// widget with no raster rather than the earlier page.
bool TKroLEADImage::loadPage(const QString& sFileName, int iBitsPerPixel, int iPage)
{
    FreeBitmap();
    fLoadOptions.PageNumber = iPage;
    fFileInfo = RasterFileInfo();
    int status = RasterStatus::Failure;
    try {
        // The file is read into locals, and the members take them over only on success.
        RasterBitmap loaded;
        RasterFileInfo info;
        status = loadRasterFile(sFileName, iPage, loaded, &info, fLoadOptions.Limits);
        if (status == RasterStatus::Success) {
            // The page count is the loaded file's own, never one left from an earlier file.
            fhBitmap = std::move(loaded);
            fFileInfo = info;
            SetFileName(sFileName);
            // Only a request for 1 bit has an effect here: it reduces the picture to two levels
            // before the next step. Another depth, such as 24, changes nothing, since the step
            // below asks for 8 bits in any case.
            const int wanted = iBitsPerPixel == FileBitsPerPixel ? info.BitsPerPixel : iBitsPerPixel;
            if (wanted == 1 && fhBitmap.bitsPerPixel() != 1)
                status = colorResBitmap(fhBitmap, 1);
        }
        if (status == RasterStatus::Success) {
            // The loader applied the file's orientation; the raster is top-left from here on.
            fhBitmap.setViewPerspective(1);
            // A grey picture is converted by its levels, while a coloured one gets a palette
            // fitted to its colours.
            status = isGreyscaleBitmap(fhBitmap) ? greyscaleBitmap(fhBitmap, 8)
                                                 : colorResBitmap(fhBitmap, 8, ColorResFlags::OptimizedPalette);
        }
    } catch (const std::bad_alloc&) {
        status = RasterStatus::NoMemory;
    } catch (...) {
        status = RasterStatus::Exception;
    }
    // A conversion can fail after the raster was taken over, so it is emptied here and no
    // half-converted page remains.
    if (status != RasterStatus::Success)
        fhBitmap.setImage(QImage());
    return KeepStatus(status);
}

// Reads the information alone and leaves the raster as it is. The stored information is cleared
// first, so after a failure it is blank and doesn't describe the earlier file.
bool TKroLEADImage::GetFileInfo(const QString& sName, int iPage)
{
    fFileInfo = RasterFileInfo();
    RasterFileInfo info;
    const int status = guarded([&] { return readRasterFileInfo(sName, iPage, info); });
    if (status == RasterStatus::Success) {
        fFileInfo = info;
        SetFileName(sName);
    }
    return KeepStatus(status);
}

// Width and height come from the raster, so it must be in place before this call. The file
// information gets the bare name, while FFullFileName keeps the full path.
void TKroLEADImage::UpdateFileInfo(const QString& Filename, int iPage, int iPageCount)
{
    SetFileName(extractFileName(Filename));
    FFullFileName = Filename;
    fFileInfo.Width = fhBitmap.width();
    fFileInfo.Height = fhBitmap.height();
    fFileInfo.PageNumber = iPage;
    fFileInfo.TotalPages = iPageCount;
}

void TKroLEADImage::SetFileName(const QString& Value)
{
    fFileInfo.Name = cutTo511(Value);
}

// Copies the picture and the settings, but not FDrawingBitmap or the backup, which stay this
// widget's own. Call UpdateDrawingBitmap afterwards to paint the new picture.
void TKroLEADImage::Assign(const TKroLEADImage& Source)
{
    FreeBitmap();
    fhBitmap = Source.fhBitmap;
    fLastError = RasterStatus::Success;
    fAutoRepaint = Source.fAutoRepaint;
    fAutoSetRects = Source.fAutoSetRects;
    fDisplayMode = Source.fDisplayMode;
    fEnableProgressEvent = Source.fEnableProgressEvent;
    fFileInfo = Source.fFileInfo;
    FFullFileName = Source.FFullFileName;
    fFloater = Source.fFloater;
    fLoadOptions = Source.fLoadOptions;
    fPaintDither = Source.fPaintDither;
    fPaintPalette = Source.fPaintPalette;
    fPaintScaling = Source.fPaintScaling;
    fPaintSizeMode = Source.fPaintSizeMode;
    fRasterizeViewMode = Source.fRasterizeViewMode;
    fUseGDIPlus = Source.fUseGDIPlus;
    fhBitmap.setViewPerspective(Source.fhBitmap.viewPerspective());
}

// Falls back to the drawing picture, which outlives FreeBitmap, so Paint can still fit and show it
// when the raster is gone.
int TKroLEADImage::BitmapWidth() const
{
    return fhBitmap.isAllocated() ? fhBitmap.width() : FDrawingBitmap.width();
}

int TKroLEADImage::BitmapHeight() const
{
    return fhBitmap.isAllocated() ? fhBitmap.height() : FDrawingBitmap.height();
}

int TKroLEADImage::BitmapXRes() const
{
    return fhBitmap.isAllocated() ? fhBitmap.xResolution() : 0;
}

int TKroLEADImage::BitmapYRes() const
{
    return fhBitmap.isAllocated() ? fhBitmap.yResolution() : 0;
}

void TKroLEADImage::SetBitmapXRes(int Value)
{
    if (fhBitmap.isAllocated())
        fhBitmap.setResolution(Value, fhBitmap.yResolution());
}

void TKroLEADImage::SetBitmapYRes(int Value)
{
    if (fhBitmap.isAllocated())
        fhBitmap.setResolution(fhBitmap.xResolution(), Value);
}

// Has no check for a raster, unlike the two setters above, so a resolution can be set before a
// picture exists; FreeBitmap keeps it.
void TKroLEADImage::UpdateDPI(int dpix, int dpiy)
{
    fhBitmap.setResolution(dpix, dpiy);
}

int TKroLEADImage::BitmapBits() const
{
    return fhBitmap.isAllocated() ? fhBitmap.bitsPerPixel() : 8;
}

// Both a missing raster and a failed allocation give 0, and the stored status isn't touched.
int TKroLEADImage::ColorCount()
{
    if (!fhBitmap.isAllocated())
        return 0;
    int count = 0;
    const int status = guarded([&] {
        count = zorvex::colorCount(fhBitmap);
        return RasterStatus::Success;
    });
    return status == RasterStatus::Success ? count : 0;
}

bool TKroLEADImage::IsGrayScaleBitmap() const
{
    return isGreyscaleBitmap(fhBitmap);
}

void TKroLEADImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    Paint(painter, event->rect());
}

// Fits the whole picture into the widget with its proportions kept, anchored at the top left.
void TKroLEADImage::Paint(QPainter& ACanvas, const QRect& AClipRect)
{
    // The products below can pass the range of int: 50000 by 50000 is already 2.5 billion. Hence
    // the 64-bit values.
    const qint64 w = BitmapWidth(), h = BitmapHeight();
    const qint64 cw = width(), ch = height();
    // Nothing to fit: an empty picture or an empty client only shows the control's colour.
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) {
        ACanvas.fillRect(AClipRect, toQColor(FColor));
        return;
    }
    QRect dest;
    // Compares the two aspect ratios without dividing. A picture of 200 by 100 in a client of 100
    // by 100 gives 20000 > 10000, so the width is the limit and the destination is 100 by 50.
    if (w * ch > cw * h)
        dest = QRect(0, 0, int(cw), int(h * cw / w));
    else
        dest = QRect(0, 0, int(w * ch / h), int(ch));
    PaintCanvas(ACanvas, QRect(0, 0, int(w - 1), int(h - 1)), AClipRect, dest);
}

// Draws the picture first and then fills what it doesn't cover with the control's colour.
void TKroLEADImage::PaintCanvas(
    QPainter& ACanvas, const QRect& ASrcRect, const QRect& AClientRect, const QRect& ADestRect)
{
    const QColor color = toQColor(FColor);
    const int sL = ASrcRect.x(), sT = ASrcRect.y(), sW = ASrcRect.width(), sH = ASrcRect.height();
    // Edges are worked out as position plus width, because QRect::right() and bottom() give the
    // last pixel inside, one less than the exclusive edge used here.
    const int sR = sL + sW, sB = sT + sH;
    const int cL = AClientRect.x(), cT = AClientRect.y(), cW = AClientRect.width(), cH = AClientRect.height();
    const int cR = cL + cW, cB = cT + cH;
    const int dL = ADestRect.x(), dT = ADestRect.y();
    const int dR = dL + ADestRect.width(), dB = dT + ADestRect.height();
    const int bw = FDrawingBitmap.width(), bh = FDrawingBitmap.height();

    if (sW > 0 && sH > 0 && !ADestRect.isEmpty() && !FDrawingBitmap.isNull()) {
        drawStretched(ACanvas, FDrawingBitmap, ASrcRect, ADestRect, color.rgb());
    }
    // Right and bottom edges are exclusive: the margins meet the picture without a gap, or a line
    // of stale pixels would stay beside a reduced page.
    if (cL < dL)
        fillWinRect(ACanvas, 0, 0, dL, cB, color);
    if (dR < cR)
        fillWinRect(ACanvas, dR, 0, cR, cB, color);
    if (cT < dT)
        fillWinRect(ACanvas, 0, cT, cR, dT, color);
    // With a client of 100 by 100 and a destination of 100 by 50, this fills rows 50 to 99.
    if (dB < cB)
        fillWinRect(ACanvas, 0, dB, cR, cB, color);
    // The parts of the source outside the bitmap; an empty source has none to scale.
    if (sW <= 0 || sH <= 0)
        return;
    // The overhang is scaled from source to client units. With sL = -20, sW = 100 and a client 200
    // wide, the strip is 200 * 20 / 100 = 40 pixels. The cast to double comes first, so the
    // product can't overflow an int.
    if (sL < 0)
        fillWinRect(ACanvas, 0, 0, roundHalfEvenInt(double(cW) * -sL / sW), cB, color);
    if (sT < 0)
        fillWinRect(ACanvas, 0, 0, cR, roundHalfEvenInt(double(cH) * -sT / sH), color);
    // With a bitmap 80 wide, a source from 0 to 100 and a client 200 wide, the strip starts at 200
    // - 20 / 100 * 200 = 160.
    if (bw < sR)
        fillWinRect(ACanvas, roundHalfEvenInt(cW - double(sR - bw) / sW * cW), 0, cR, cB, color);
    if (bh < sB)
        fillWinRect(ACanvas, cL, roundHalfEvenInt(cH - double(sB - bh) / sH * cH), cR, cB, color);
}

// Draws from fhBitmap rather than from the drawing picture, so it shows the raster's own depth and
// needs no UpdateDrawingBitmap. Clipping follows what is set on the painter.
bool TKroLEADImage::PaintDC(
    QPainter& hDevContext, const QRect& ASrcRect, const QRect& /*AClipRect*/, const QRect& ADestRect)
{
    if (!fhBitmap.isAllocated())
        return KeepStatus(RasterStatus::NoBitmap);
    if (ASrcRect.isEmpty() || ADestRect.isEmpty())
        return KeepStatus(RasterStatus::InvalidParameter);
    const int status = guarded([&] {
        drawStretched(hDevContext, fhBitmap.image(), ASrcRect, ADestRect, toQColor(FColor).rgb());
        return RasterStatus::Success;
    });
    return KeepStatus(status);
}

QImage TKroLEADImage::Bitmap()
{
    if (!fhBitmap.isAllocated()) {
        KeepStatus(RasterStatus::NoBitmap);
        return {};
    }
    return fhBitmap.image();
}

// ABitmap is left as it was when there is no raster or the reduction fails, so a caller can't tell
// from it whether anything was copied.
void TKroLEADImage::LEADToBitmap(QImage& ABitmap)
{
    if (!fhBitmap.isAllocated())
        return;
    // Pictures of 8 bits or fewer are shared as they are (two-level pages stay packed); colour
    // pictures are reduced to a palette.
    if (fhBitmap.bitsPerPixel() <= 8) {
        ABitmap = fhBitmap.image();
        return;
    }
    // The reduction works on a copy, so fhBitmap keeps its full colour for later operations and
    // saving.
    RasterBitmap eight = fhBitmap;
    if (guarded([&] { return colorResBitmap(eight, 8); }) == RasterStatus::Success)
        ABitmap = eight.image();
}

void TKroLEADImage::UpdateDrawingBitmap()
{
    LEADToBitmap(FDrawingBitmap);
}

// update() only schedules a paint event; the drawing happens once control returns to the event
// loop.
bool TKroLEADImage::ForceRepaint()
{
    update();
    return true;
}

void TKroLEADImage::SetDisplayMode(int Value)
{
    // The GDI+ flag is set, never added twice.
    fDisplayMode = fUseGDIPlus ? Value | LEADDisplayModeGDIPlus : Value;
}

void TKroLEADImage::SetPaintDither(int Value)
{
    fPaintDither = Value;
    // Only the dither bits are replaced. The other display flags stay, and bits of Value outside
    // the dither mask are ignored.
    fDisplayMode = (fDisplayMode & ~LEADDisplayModeDither) | (Value & LEADDisplayModeDither);
}

// Runs an imaging call so that OnProgress can follow and cancel it. Without a handler, or with the
// event switched off, the callback already in place is passed on.
int TKroLEADImage::RunWithProgress(const std::function<int(const RasterProgress&)>& AOperation)
{
    if (!fEnableProgressEvent || !OnProgress)
        return guarded([&] { return AOperation(fStatusCallback); });
    // The callback that was in place comes back however the operation ends.
    struct Restore {
        RasterProgress& slot;
        RasterProgress saved;
        ~Restore() { slot = std::move(saved); }
    } restore { fStatusCallback, fStatusCallback };
    fStatusCallback = [this](int percent) {
        bool cancel = false;
        OnProgress(percent, cancel, this);
        // A handler that sets cancel makes the callback return UserAbort, which tells the imaging
        // call to stop.
        return cancel ? RasterStatus::UserAbort : RasterStatus::Success;
    };
    return guarded([&] { return AOperation(fStatusCallback); });
}

// The Resize flag lets the picture grow to hold the turned corners, and FillColor covers the areas
// that the turn uncovers.
bool TKroLEADImage::RotateBitmap(int theAngle, TColor FillColor)
{
    const QRgb fill = toQColor(FillColor).rgb();
    return KeepStatus(RunWithProgress([&](const RasterProgress& progress) {
        return rotateBitmap(fhBitmap, theAngle, fill, RotateFlags::Resize, progress);
    }));
}

bool TKroLEADImage::Size(int X, int Y, int Resample)
{
    return KeepStatus(RunWithProgress(
        [&](const RasterProgress& progress) { return resizeBitmap(fhBitmap, X, Y, Resample, progress); }));
}

bool TKroLEADImage::Sharpen(int iChange)
{
    return KeepStatus(
        RunWithProgress([&](const RasterProgress& progress) { return sharpenBitmap(fhBitmap, iChange, progress); }));
}

bool TKroLEADImage::Grayscale(int nValue)
{
    return KeepStatus(guarded([&] { return greyscaleBitmap(fhBitmap, nValue); }));
}

bool TKroLEADImage::ChangeTo8Bit()
{
    // A picture already at 8 bits is left alone, so it isn't reduced to a new palette a second
    // time.
    if (fhBitmap.isAllocated() && fhBitmap.bitsPerPixel() == 8)
        return KeepStatus(RasterStatus::Success);
    return KeepStatus(guarded([&] {
        return isGreyscaleBitmap(fhBitmap) ? greyscaleBitmap(fhBitmap, 8)
                                           : colorResBitmap(fhBitmap, 8, ColorResFlags::OptimizedPalette);
    }));
}

// The two early returns don't touch the stored status, so after them GetErrorMsg still speaks of
// an earlier operation.
bool TKroLEADImage::ColorResBitmap(int nBits)
{
    if (!fhBitmap.isAllocated())
        return false;
    if (fhBitmap.bitsPerPixel() == nBits)
        return true;
    return KeepStatus(guarded([&] { return colorResBitmap(fhBitmap, nBits, ColorResFlags::OptimizedPalette); }));
}

// Accepts the orientation values 1 to 8. An invalid value is refused and the current one stays.
bool TKroLEADImage::SetViewPerspective(int Value)
{
    if (!fhBitmap.isAllocated())
        return KeepStatus(RasterStatus::NoBitmap);
    if (Value < 1 || Value > 8)
        return KeepStatus(RasterStatus::InvalidParameter);
    if (Value != fhBitmap.viewPerspective())
        fhBitmap.setViewPerspective(Value);
    return KeepStatus(RasterStatus::Success);
}

bool TKroLEADImage::Copy(int /*iFlags*/)
{
    if (!fhBitmap.isAllocated())
        return KeepStatus(RasterStatus::NoBitmap);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return KeepStatus(RasterStatus::Failure);
    clipboard->setImage(fhBitmap.image());
    return KeepStatus(RasterStatus::Success);
}

bool TKroLEADImage::ClipboardReady() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

// The picture is freed before the clipboard is read, so a clipboard without an image leaves no
// raster and gives the NoBitmap status.
bool TKroLEADImage::CopyFromClipboard()
{
    FreeBitmap();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage image = clipboard ? clipboard->image() : QImage();
    return SetDDB(image);
}

bool TKroLEADImage::SetDDB(const QImage& theDDB)
{
    FreeBitmap();
    if (theDDB.isNull())
        return KeepStatus(RasterStatus::NoBitmap);
    const int status = guarded([&] {
        // The image is brought to a form the raster code accepts. A null result from a non-null
        // image is reported as lack of memory.
        const QImage image = normalizeRasterImage(theDDB);
        if (image.isNull())
            return RasterStatus::NoMemory;
        fhBitmap = RasterBitmap(image);
        return RasterStatus::Success;
    });
    return KeepStatus(status);
}

bool TKroLEADImage::Save(const QString& sFileName, int iFormat, int /*iFlags*/, int iQuality, int iBitsPerPixel)
{
    return KeepStatus(guarded([&] { return saveRasterFile(fhBitmap, sFileName, iFormat, iBitsPerPixel, iQuality); }));
}

bool TKroLEADImage::CreateBackupBitmap()
{
    if (!fhBitmap.isAllocated())
        return false;
    // Only the first call stores a picture. Later calls keep it, so a series of edits can be taken
    // back to the state before the first one, until ReleaseBackupBitmap clears it.
    if (!fhBackupBitmap.isAllocated())
        fhBackupBitmap = fhBitmap;
    return true;
}

bool TKroLEADImage::RestoreFromBackupBitmap()
{
    if (!fhBitmap.isAllocated() || !fhBackupBitmap.isAllocated())
        return false;
    // The backup is kept after a restore, so one original can serve several attempts: sharpen,
    // restore, then sharpen again with another value.
    fhBitmap = fhBackupBitmap;
    return true;
}

void TKroLEADImage::ReleaseBackupBitmap()
{
    fhBackupBitmap.reset();
}

void TKroLEADImage::FreeBitmap()
{
    // The resolution stays in the handle: the PDF page image reads the one asked for there.
    fhBitmap.setImage(QImage());
    fhBitmap.setViewPerspective(1);
}

void TKroLEADImage::SetUsePDFEngine(bool Value)
{
    // When the flag already has this value, the two option fields are left as they are; otherwise
    // all three are changed together.
    if (Value == UsePDFEngine())
        return;
    if (Value)
        fLoadOptions.Flags |= LEADLoadPDFEngine;
    else
        fLoadOptions.Flags &= ~LEADLoadPDFEngine;
    fLoadOptions.PDFEngineOption1 = Value ? 2 : 1;
    fLoadOptions.PDFEngineOption2 = Value ? 2 : 1;
}

void TKroLEADImage::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

// Passes the question to OnMessageEvent, whose arguments come in a different order from those
// here. A result of 0 means that there is no handler or that the handler left the result unset.
int TKroLEADImage::DoMessage(const QString& ACaption, const QString& AMessage, TMsgDlgBtn ADefaultButton,
    int AHelpContext, TMsgDlgButtons AButtonSet, TMsgDlgType AMessageType)
{
    if (!OnMessageEvent)
        return 0;
    int result = 0;
    OnMessageEvent(ACaption, AMessage, AMessageType, AButtonSet, AHelpContext, ADefaultButton, result, this);
    return result;
}

} // namespace zorvex
