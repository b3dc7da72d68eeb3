#pragma once

#include "foundation/pos_saver.h"
#include "platform/core/exception.h"
#include "viewers/custom_viewer.h"
#include "viewers/lead_image.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;

namespace zorvex {

class TBusyDialog;

class eLEADViewerException : public Exception {
public:
    using Exception::Exception;
};

// Rectangles of the raster viewers are Windows rectangles (TRect); where one crosses into a QRect
// (PictureRect and the image's painting) x and y are Left and Top, width and height are
// Right - Left and Bottom - Top.
inline QRect toQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
inline TRect toTRect(const QRect& r)
{
    return TRect { r.x(), r.y(), r.x() + r.width(), r.y() + r.height() };
}

// Where the mouse pointer is and moving it, in the viewer's client pixels. Offscreen and Wayland
// sessions cannot move the pointer, so the viewer asks through this and tests watch it.
class TViewerPointer {
public:
    virtual ~TViewerPointer() = default;
    virtual QPoint position(const QWidget& viewer) const;
    virtual void moveTo(QWidget& viewer, QPoint client);
};

class TKroLEADViewer;

// The surface a raster viewer paints on; mouse and paint go to its viewer.
class TKroViewerPaintBox : public QWidget {
public:
    explicit TKroViewerPaintBox(TKroLEADViewer* viewer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TKroLEADViewer* viewer_;
};

using TResetDrawingEvent = std::function<void(bool& Result, TSender Sender)>;

// Colour tracing on the raster shown: a UI-free tracer plugs in here. It answers the boundary
// point FindTracePoint asks for (image pixels; (-1,-1) when none) and traces an outline.
class TKroRasterTracer {
public:
    virtual ~TKroRasterTracer() = default;
    virtual QPoint FindTracePoint(const QImage& raster, double x, double y, TColor BackColor, double MaxColorVar) = 0;
    // Follows a line from near AStart towards ADir until near AEnd; the path in image pixels.
    // Result codes: 0 end reached, 1 no line near the start, 2 none near the end, 3 path ran into
    // itself, 4 too long or no raster.
    virtual int AutoTrace(const QImage& raster, const TKroRealPoint& AStart, const TKroRealPoint& ADir,
        const TKroRealPoint& AEnd, int ATraceRes, TColor BackColor, double MaxColorVar, std::vector<QPoint>& APoints)
        = 0;
};

// The viewer of raster drawings and the base of the PDF viewer: a lent raster image painted into a
// paint box through two rectangles (the part of the image shown, PictureRect, and where it lands,
// DestRect) and a zoom, with its own scroll bars, click, band and hand tools in four modifier
// slots, rotation and the drawing-information text. Drawing units are image pixels, y down.
// Pan and band zoom primitives come from the PDF viewer below it.
class TKroLEADViewer : public TKroCustomViewer {
    Q_OBJECT
    friend class TKroViewerPaintBox;

public:
    explicit TKroLEADViewer(QWidget* parent = nullptr);
    ~TKroLEADViewer() override;

    // Capabilities.
    int PaletteSize() const override { return 8; }
    int ViewBufferID() const override { return 1000; }
    bool SupportsTrace() const override { return true; }
    bool Allow_Anti_Aliasing() const override { return true; }
    bool Allow_Dithering() const override { return true; }
    bool Allow_Deskew() const override { return true; }
    bool Allow_Rotation() const override { return true; }
    bool Allow_Save() const override { return true; }
    bool Anti_Aliasing() const override { return true; }
    bool Dithering() const override { return true; }
    void SetAnti_Aliasing(bool value) override;
    void SetDithering(bool value) override;
    void SetZoomRectangle(bool value) override;
    bool Enable_ScrollBars() const override { return true; }

    // The image shown: lent by the owner, never freed here.
    TKroLEADImage* LEADImage() const { return fLEADImage_; }
    virtual void SetLEADImage(TKroLEADImage* value);

    int Rotation() const override { return rotation_; }
    void SetRotation(int value) override { rotation_ = value; }
    QPoint ViewerSize() const override;
    bool ShowTakeoffWhilePanning() const override { return showTakeoffWhilePanning_; }
    void SetShowTakeoffWhilePanning(bool value) override { showTakeoffWhilePanning_ = value; }
    TFRect DrawingRectangle() const override;
    QPainter* DrawCanvas() const override { return canvas_; }
    int DpiX() const override;
    void SetDpiX(int value) override;
    int DpiY() const override;
    void SetDpiY(int value) override;
    QString DrawingInfo() override;
    bool DrawingLoadError() const override { return false; }
    QString FileName() const override;
    void SetFileName(const QString& value) override;
    QString FullFileName() const override;
    void SetFullFileName(const QString& value) override;
    int LogicalHeight() const override;
    int LogicalWidth() const override;
    int OriginX() const override { return pictureRect_.Left; }
    int OriginY() const override { return pictureRect_.Top; }
    int Pages() const override;
    void SetPages(int value) override;
    int PageNo() const override;
    void SetPageNo(int value) override;
    double Scale() const override { return zoom_ * 100; }
    void SetScale(double value) override;
    int SizeX() const override;
    int SizeY() const override;
    bool ViewScrollBars() const override { return viewScrollBars_; }
    void SetViewScrollBars(bool value) override;
    QMenu* ViewPopupMenu() const override;
    void SetViewPopupMenu(QMenu* value) override;
    QCursor TakeoffCursor() const override;
    void SetTakeoffCursor(const QCursor& value) override { takeoffCursor_ = value; }
    void InvalidateControl() override;
    QPoint ZoomOrigin() const override { return QPoint(pictureRect_.Left, pictureRect_.Top); }
    TKroRealPoint DrawingExtents() const override;
    TKroRealPoint DrawingOrigin() const override;
    // x, y: Left, Top; width, height: Right - Left, Bottom - Top.
    QRect PictureRect() const override { return toQRect(pictureRect_); }
    void SetPictureRect(const QRect& value) override { pictureRect_ = toTRect(value); }
    QPoint PictureRectCenter() const override;
    int ImageHeight() const override;
    int ImageWidth() const override;
    bool Error(QString& ErrorMess) override;
    void ResetDrawing() override;
    void RestoreToFullSize() override;
    void ChangeTakeoffCursor(const QCursor& Value) override;
    QPoint FindTracePoint(double x, double y, TColor BackColor) override;
    QPoint GetPoint(const TFPoint& P) const override;
    QPoint PointDrawingToScreen(const TKroRealPoint& inPoint) const override;
    TKroRealPoint PointScreenToDrawing(QPoint InPoint) const override;
    void ReloadDrawing() override;
    void doRotate(int newRotation, TColor Color) override;
    void setAllTools(TTool newTool, TTool newToolShift, TTool newToolControl, TTool newToolControlShift) override;
    void setFileNamePaged(const QString& newFileName, int newPage) override;
    void UpdateMagWindow(const TKroRealPoint&) override { }
    void UpdatePanWindow() override { }

    // Geometry.
    const TRect& DestRect() const { return destRect_; }
    void SetDestRect(const TRect& value) { destRect_ = value; }
    double Zoom() const { return zoom_; }
    // (0, 0, width - 1, height - 1) of the image.
    TRect DrawingRect() const;
    // The drawing point under the middle of the paint box, rounded.
    QPoint Center() const;
    // The visible drawing area: the rounded drawing points under the paint box's corner pixels.
    TRect PanRect() const;
    int BitsPerPixel() const;
    double MaxColorVar() const { return maxColorVar_; }
    void SetMaxColorVar(double value) { maxColorVar_ = value; }
    bool MouseRect() const { return mouseRect_; }
    void SetMouseRect(bool value) { mouseRect_ = value; }
    bool Panning() const { return panning_; }
    bool RectZooming() const { return rectZooming_; }
    // The rubber band of a band zoom (anchor and moving corner) while one is drawn.
    bool BandDrawn() const { return rectDrawn_; }
    QRect Band() const;
    // The cursor number the paint box shows: 1785, 1787, 1788, or 0 for the takeoff cursor.
    int ToolCursor() const { return cursorNumber_; }

    // Fit: the whole image in the paint box with its aspect kept.
    void InitializeDrawingRects();
    void UpdateDrawingBitmap();
    bool CopyToClipboard();
    void LoadFromBitmap(const QImage& theBitmap, int XRes, int YRes);
    void SaveToBMP(const QString& FileName);
    void ResetScrollBars();
    void UpdateScrollBars();
    QScrollBar* ScrollBarH() const { return scrollBarH_; }
    QScrollBar* ScrollBarV() const { return scrollBarV_; }
    QWidget* PaintBox() const { return paintBox_; }
    void SetViewerType(TKroViewerType value) { setViewerType(value); }

    // Colour tracing: none until a tracer is plugged in (SupportsTrace stays true, as the takeoff
    // windows offer tracing on every raster); the viewer keeps it, not owning it.
    TKroRasterTracer* Tracer() const { return tracer_; }
    // 4 (no raster to trace on) until a tracer is plugged in.
    int AutoTrace(const TKroRealPoint& AStart, const TKroRealPoint& ADir, const TKroRealPoint& AEnd, int ATraceRes,
        TColor BackColor, std::vector<QPoint>& APoints);
    // The pixel colour under a paint-box point; white when the raster cannot be read there.
    TColor GetColor(QPoint thePoint) const;
    void SetTracer(TKroRasterTracer* value) { tracer_ = value; }

    // Moving the mouse pointer; the viewer keeps it, not owning it (none: the screen's).
    void SetPointer(TViewerPointer* value) { pointer_ = value; }
    TViewerPointer& Pointer() const;

    TResetDrawingEvent OnResetDrawing;
    TOnUpdateCursorEvent OnUpdateCursor;

    // Pan and band-zoom primitives.
    virtual void DragPan(int X, int Y, int FromX, int FromY) = 0;
    virtual void PaintView(QPainter& painter);
    virtual void ScrollBy(int DX, int DY, bool ResetBars) = 0;
    virtual void ZoomToBand() = 0;

protected:
    void UpdateCursor(Qt::KeyboardModifiers Shift) override;
    void UpdateToolCursor(Qt::KeyboardModifiers Shift);
    void resizeEvent(QResizeEvent* event) override;
    // Runs the busy box of a rotation by an angle that is not a right one.
    virtual bool ExecuteBusyDialog(TBusyDialog& Dialog);
    void EndBand();
    int PaintBoxWidth() const;
    int PaintBoxHeight() const;
    // Repaints the paint box at once (the pictures the primitives change).
    void RepaintView();
    // Moves the picture as a scroll bar going from one position to another does.
    void scrollMove(bool horizontal, int from, int to);

    void paintBoxMouseDown(QMouseEvent* event);
    void paintBoxMouseMove(QMouseEvent* event);
    void paintBoxMouseUp(QMouseEvent* event);
    void paintBoxPaint();
    void imagePanelResize();

    TRect pictureRect_;
    TRect destRect_;
    double zoom_ = 0;
    bool panInProgress_ = false;
    int panX_ = 0;
    int panY_ = 0;
    bool rectZooming_ = false;
    bool rectDrawn_ = false;
    int zoomX0_ = 0;
    int zoomY0_ = 0;
    int zoomX1_ = 0;
    int zoomY1_ = 0;
    bool panning_ = false;

private:
    void layoutChildren();
    void scrollBarAction(QScrollBar* bar, bool horizontal, int action);
    void scrollBarTrack(QScrollBar* bar, bool horizontal, int value);
    void scrollBarRelease(QScrollBar* bar, bool horizontal);
    void scrollStep(bool horizontal, int n, bool back);
    void updateBar(QScrollBar* bar, bool horizontal);
    TTool toolForSlot(Qt::KeyboardModifiers Shift) const;
    void showCursorNumber(int number);

    bool viewScrollBars_ = true;
    TKroLEADImage* fLEADImage_ = nullptr;
    int rotation_ = 0;
    bool mousing_ = false;
    TTool tool_ = 0;
    TTool toolShift_ = 0;
    TTool toolControl_ = 0;
    TTool toolControlShift_ = 0;
    QCursor takeoffCursor_;
    bool mouseRect_ = false;
    bool middleDown_ = false;
    int lastX_ = -1;
    int lastY_ = -1;
    double maxColorVar_ = 0;
    int hTrackPos_ = -1;
    int vTrackPos_ = -1;
    int hTag_ = 0;
    int vTag_ = 0;
    bool showTakeoffWhilePanning_ = false;
    int cursorNumber_ = 0;
    bool cursorShown_ = false;
    QPointer<QMenu> popupMenu_;
    TKroViewerPaintBox* paintBox_ = nullptr;
    QScrollBar* scrollBarH_ = nullptr;
    QScrollBar* scrollBarV_ = nullptr;
    QPainter* canvas_ = nullptr;
    TKroRasterTracer* tracer_ = nullptr;
    TViewerPointer* pointer_ = nullptr;
};

} // namespace zorvex
