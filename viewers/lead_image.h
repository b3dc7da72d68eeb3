#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_ops.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace zorvex {

// OnProgress: Percent done; setting Cancel stops the operation with status UserAbort.
using TKroLEADProgressEvent = std::function<void(int Percent, bool& Cancel, TSender Sender)>;

// Display-mode flags kept for painting.
constexpr int LEADDisplayModeDefault = 1096;
constexpr int LEADDisplayModeGDIPlus = 4096;
constexpr int LEADDisplayModeDither = 8;
// The load-option flag that routes PDF files through the kit's own PDF engine.
constexpr int LEADLoadPDFEngine = 0x1000;

struct TKroLEADLoadOptions {
    int PageNumber = 1;
    int Flags = 0;
    // The two PDF engine option values: 2 with the engine on, 1 with it off.
    int PDFEngineOption1 = 1;
    int PDFEngineOption2 = 1;
    RasterLoadLimits Limits;
};

// The control that holds one raster page and paints it.
//
// Statuses: every operation keeps its status (1 success, 0 or negative failure) in fLastError;
// `LastError` reads it negated (failures positive) and `ErrorMsg` gives its text. The full sign
// rule is in platform/imaging/raster_status.h.
//
// The raster is converted to 8 bits per pixel on loading; two-level pages stay packed at one bit
// per pixel in memory while counting as 8 bits (see RasterBitmap). The drawing bitmap the viewers
// paint from shares the raster's pixels instead of holding a second copy, and painting converts
// only the part shown at the size shown.
//
// Rectangles passed to the painting functions are Windows rectangles carried in a QRect: left and
// top are x() and y(), and right and bottom (exclusive) are x() + width() and y() + height().
class TKroLEADImage : public QWidget {
public:
    explicit TKroLEADImage(QWidget* Owner = nullptr);
    ~TKroLEADImage() override;

    virtual QString GetErrorMsg();
    virtual int GetInfoTotalPages();
    virtual int GetPage();
    virtual void SetPage(int Value);
    // Loads page iPage (1 first; 0 too) of a raster file, converted to 8 bits per pixel.
    // iBitsPerPixel 1 loads a two-level picture; other depths load as the file has them.
    // iPages is not used.
    virtual bool Load(const QString& sFileName, int iBitsPerPixel, int iPages, int iPage);
    virtual bool LoadFile(const QString& sFileName, int iPage);
    // Copies the source's raster and settings.
    virtual void Assign(const TKroLEADImage& Source);

    // File information.
    bool GetFileInfo(const QString& sName, int iPage);
    void UpdateFileInfo(const QString& Filename, int iPage, int iPageCount);
    const RasterFileInfo& FileInfo() const { return fFileInfo; }
    QString FileName() const { return fFileInfo.Name; }
    // Stored cut to 511 characters.
    void SetFileName(const QString& Value);
    const QString& FullFileName() const { return FFullFileName; }
    void SetFullFileName(const QString& Value) { FFullFileName = Value; }
    int Page() { return GetPage(); }
    int InfoTotalPages() { return GetInfoTotalPages(); }
    int InfoBits() const { return fFileInfo.BitsPerPixel; }
    int InfoFormat() const { return fFileInfo.Format; }
    int InfoWidth() const { return fFileInfo.Width; }
    int InfoHeight() const { return fFileInfo.Height; }
    qint64 InfoSizeMem() const { return fFileInfo.SizeMem; }
    int InfoXRes() const { return fFileInfo.XResolution; }
    int InfoYRes() const { return fFileInfo.YResolution; }
    const TKroLEADLoadOptions& LoadOptions() const { return fLoadOptions; }
    void SetLoadLimits(const RasterLoadLimits& Limits) { fLoadOptions.Limits = Limits; }

    // The raster.
    const RasterBitmap& BitmapHdl() const { return fhBitmap; }
    const RasterBitmap& BackupBitmapHdl() const { return fhBackupBitmap; }
    int BitmapWidth() const;
    int BitmapHeight() const;
    int BitmapXRes() const;
    int BitmapYRes() const;
    void SetBitmapXRes(int Value);
    void SetBitmapYRes(int Value);
    // Writes both resolutions into the raster handle, with or without pixels.
    void UpdateDPI(int dpix, int dpiy);
    int BitmapBits() const;
    int ColorCount();
    bool IsGrayScaleBitmap() const;
    int LastError() const { return -fLastError; }
    QString ErrorMsg() { return GetErrorMsg(); }

    // Painting.
    void PaintCanvas(QPainter& ACanvas, const QRect& ASrcRect, const QRect& AClientRect, const QRect& ADestRect);
    // AClipRect is not used.
    bool PaintDC(QPainter& hDevContext, const QRect& ASrcRect, const QRect& AClipRect, const QRect& ADestRect);
    // The raster as a picture (sharing its pixels); a null image, status NoBitmap, without one.
    QImage Bitmap();
    void LEADToBitmap(QImage& ABitmap);
    void UpdateDrawingBitmap();
    QImage& DrawingBitmap() { return FDrawingBitmap; }
    const QImage& DrawingBitmap() const { return FDrawingBitmap; }
    // Qt has no palettes to realise: nothing changes.
    bool QueryNewPalette() { return false; }
    bool ForceRepaint();

    int DisplayMode() const { return fDisplayMode; }
    void SetDisplayMode(int Value);
    int PaintDither() const { return fPaintDither; }
    void SetPaintDither(int Value);

    // Image operations: each keeps its status and answers true on success.
    bool RotateBitmap(int theAngle, TColor FillColor);
    bool Size(int X, int Y, int Resample);
    bool Sharpen(int iChange);
    bool Grayscale(int nValue);
    bool ChangeTo8Bit();
    bool ColorResBitmap(int nBits);
    int ViewPerspective() const { return fhBitmap.viewPerspective(); }
    bool SetViewPerspective(int Value);
    bool Copy(int iFlags);
    bool ClipboardReady() const;
    bool CopyFromClipboard();
    // Makes the raster from a picture (the device-dependent bitmap of other systems).
    bool SetDDB(const QImage& theDDB);
    // iFormat is a RasterFormat number; iFlags is not used.
    bool Save(const QString& sFileName, int iFormat, int iFlags, int iQuality, int iBitsPerPixel);
    bool CreateBackupBitmap();
    bool RestoreFromBackupBitmap();
    void ReleaseBackupBitmap();
    void FreeBitmap();

    bool UsePDFEngine() const { return (fLoadOptions.Flags & LEADLoadPDFEngine) != 0; }
    void SetUsePDFEngine(bool Value);

    int DoMessage(const QString& ACaption, const QString& AMessage, TMsgDlgBtn ADefaultButton, int AHelpContext,
        TMsgDlgButtons AButtonSet, TMsgDlgType AMessageType);

    // The kit's status callback for this control's long operations; progress reporting puts its
    // own in place for the length of one operation.
    const RasterProgress& StatusCallback() const { return fStatusCallback; }
    void SetStatusCallback(RasterProgress Value) { fStatusCallback = std::move(Value); }

    // Stored options.
    bool AutoSetRects() const { return fAutoSetRects; }
    void SetAutoSetRects(bool Value) { fAutoSetRects = Value; }
    bool AutoRepaint() const { return fAutoRepaint; }
    void SetAutoRepaint(bool Value) { fAutoRepaint = Value; }
    bool PaintScaling() const { return fPaintScaling; }
    void SetPaintScaling(bool Value) { fPaintScaling = Value; }
    int PaintPalette() const { return fPaintPalette; }
    void SetPaintPalette(int Value) { fPaintPalette = Value; }
    int PaintSizeMode() const { return fPaintSizeMode; }
    void SetPaintSizeMode(int Value) { fPaintSizeMode = Value; }
    int RasterizeViewMode() const { return fRasterizeViewMode; }
    void SetRasterizeViewMode(int Value) { fRasterizeViewMode = Value; }
    bool Floater() const { return fFloater; }
    void SetFloater(bool Value) { fFloater = Value; }
    bool EnableProgressEvent() const { return fEnableProgressEvent; }
    void SetEnableProgressEvent(bool Value) { fEnableProgressEvent = Value; }
    bool Dithering() const { return fDithering; }
    void SetDithering(bool Value) { fDithering = Value; }
    bool AntiAliasing() const { return fAntiAliasing; }
    void SetAntiAliasing(bool Value) { fAntiAliasing = Value; }
    bool UseGDIPlus() const { return fUseGDIPlus; }
    void SetUseGDIPlus(bool Value) { fUseGDIPlus = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    TKroMessageDialogEvent OnMessageEvent;
    TKroLEADProgressEvent OnProgress;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the whole picture fitted into the client with its aspect kept.
    void Paint(QPainter& ACanvas, const QRect& AClipRect);
    // Runs a long operation with the progress callback in place when progress is reported.
    int RunWithProgress(const std::function<int(const RasterProgress&)>& AOperation);
    // Load's work; FileBitsPerPixel asks for the depth the loaded file gives.
    static constexpr int FileBitsPerPixel = -1;
    bool loadPage(const QString& sFileName, int iBitsPerPixel, int iPage);
    // Keeps the status of an operation and answers whether it succeeded.
    bool KeepStatus(int AStatus);

    int fLastError = 1;
    RasterBitmap fhBitmap;
    RasterBitmap fhBackupBitmap;
    RasterFileInfo fFileInfo;
    TKroLEADLoadOptions fLoadOptions;

private:
    bool fAutoSetRects = false;
    bool fAutoRepaint = false;
    bool fPaintScaling = false;
    int fPaintDither = 0;
    int fPaintPalette = 0;
    int fPaintSizeMode = 0;
    int fRasterizeViewMode = 0;
    bool fFloater = false;
    bool fEnableProgressEvent = false;
    RasterProgress fStatusCallback;
    bool fDithering = true;
    bool fAntiAliasing = true;
    bool fUseGDIPlus = true;
    QString FFullFileName;
    int fDisplayMode = LEADDisplayModeDefault;
    TColor FColor = clBtnFace;
    QImage FDrawingBitmap;
};

} // namespace zorvex
