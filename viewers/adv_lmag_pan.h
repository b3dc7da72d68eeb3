#pragma once

#include "foundation/pos_saver.h"
#include "platform/core/exception.h"
#include "viewers/adv_mag_pan_base.h"

#include <QEvent>
#include <QWidget>

#include <functional>

class QPainter;

namespace zorvex {

// The message a magnifier or pan window closed by the user posts to its owner's message handle
// (a QEvent of MagPanClosedEventType() to the handle object).
constexpr int WM_KRO_USER = 1024;
constexpr int WM_MAGPAN_CLOSED = WM_KRO_USER + 32; // 1056
QEvent::Type MagPanClosedEventType();

class eKroMissingEvent : public Exception {
public:
    using Exception::Exception;
};

// Paint the drawing part SrcRect (image pixels) into DestRect of Canvas.
using TKroMagPanPaintEvent
    = std::function<void(QPainter& Canvas, const TRect& SrcRect, const TRect& DestRect, TSender Sender)>;
// The user moved the zoom track bar.
using TZoomNotifyEvent = std::function<void(int Zoom, TSender Sender)>;
// Centre the view on this drawing point.
using TPanNotifyEvent = std::function<void(QPoint PanOrigin, TSender Sender)>;

class TfrmAdvLMagPan_Base;

// The picture of a magnifier or pan window; paint and mouse go to its form.
class TKroMagPanPaintBox : public QWidget {
public:
    explicit TKroMagPanPaintBox(TfrmAdvLMagPan_Base* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrmAdvLMagPan_Base* form_;
};

// The form shared by the raster magnifier and pan window: a picture the owner paints through
// OnPaintDrawing and a zoom track bar 1..200. fScale is window pixels per image pixel.
class TfrmAdvLMagPan_Base : public TfrmAdvMagPan_Base {
    Q_OBJECT
    friend class TKroMagPanPaintBox;

public:
    explicit TfrmAdvLMagPan_Base(QWidget* parent = nullptr);

    TKroMagPanPaintBox* PaintBox1;

    const TRect& DrawingRect() const { return drawingRect_; }
    virtual void setDrawingRect(const TRect& value);
    const TRect& PictureRect() const { return pictureRect_; }
    void SetPictureRect(const TRect& value);
    int Zoom() const;
    virtual void SetZoom(int value);
    double ScaleFactor() const { return scale_; }
    TKroMagPanPaintEvent OnPaintDrawing;
    TZoomNotifyEvent OnZoom;

    // Window x of image x and back.
    int WindowX(double x) const;
    int WindowY(double y) const;
    int ImageX(int x) const;
    int ImageY(int y) const;

protected:
    virtual void TrackBar1Change();
    virtual void PaintBox1Paint(QPainter& painter) = 0;
    virtual void PaintBox1MouseDown(QMouseEvent*) { }
    virtual void PaintBox1MouseMove(QMouseEvent*) { }
    virtual void PaintBox1MouseUp(QMouseEvent*) { }
    void LayoutPanels() override;

    TRect drawingRect_;
    TRect pictureRect_;
    double scale_ = 0;
    bool zoomChange_ = false;
};

// The pan window: the whole drawing with a blue rectangle over the part the view shows, which
// the user drags to pan; the window keeps the drawing's aspect.
class TfrmAdvLPan : public TfrmAdvLMagPan_Base {
    Q_OBJECT
public:
    explicit TfrmAdvLPan(QWidget* parent = nullptr);

    static constexpr int NoRect = -2147483648;

    const TRect& PanRect() const { return panRect_; }
    void SetPanRect(const TRect& value) { panRect_ = value; }
    // The rectangle drawn, window pixels; Left NoRect: none.
    TRect WindowRect() const { return TRect { panRectLeft_, panRectTop_, panRectRight_, panRectBottom_ }; }
    bool HasRect() const { return panRectLeft_ != NoRect; }
    void setDrawingRect(const TRect& value) override;
    void setPanRectZoom(const TRect& NewPanRect, int NewZoom);
    // Moves the rectangle's middle to (X, Y), kept inside the picture, and pans the view there.
    void MoveRectTo(int X, int Y);
    bool Panning() const { return panning_; }

    TPanNotifyEvent OnPan;
    TNotifyEvent OnStartPan;
    TNotifyEvent OnStopPan;

protected:
    void PaintBox1Paint(QPainter& painter) override;
    void PaintBox1MouseDown(QMouseEvent* event) override;
    void PaintBox1MouseMove(QMouseEvent* event) override;
    void PaintBox1MouseUp(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timResizeTimer() override;

private:
    void aspectFit();
    void forgetRect() { panRectLeft_ = NoRect; }

    bool panning_ = false;
    int mouseButtons_ = 0;
    TRect panRect_;
    int panRectLeft_ = NoRect;
    int panRectTop_ = 0;
    int panRectRight_ = 0;
    int panRectBottom_ = 0;
    bool resizing_ = false;
    int panX_ = 0;
    int panY_ = 0;
};

// The magnifier: an enlarged part of the drawing around a point with a red cross-hair, which
// moves off centre where the view meets a drawing edge. The track bar (percent) is kept as
// "Magnifier" in the window's settings section.
class TfrmAdvLMag : public TfrmAdvLMagPan_Base {
    Q_OBJECT
public:
    explicit TfrmAdvLMag(QWidget* parent = nullptr);

    void SetZoom(int value) override;
    void PanTo(double X, double Y);
    const TRect& SrcRect() const { return srcRect_; }
    const TRect& DestRect() const { return destRect_; }
    int CursorOffsetX() const { return cursorOffsetX_; }
    int CursorOffsetY() const { return cursorOffsetY_; }
    // Where the cross-hair crosses, window pixels.
    QPoint CrossHair() const;
    void CalcRects();

protected:
    void TrackBar1Change() override;
    void PaintBox1Paint(QPainter& painter) override;
    void PosSaverRestoring(TKroSaver* Sender) override;
    void PosSaverSaving(TKroSaver* Sender) override;

private:
    TRect srcRect_;
    TRect destRect_;
    double cursorX_ = 0;
    double cursorY_ = 0;
    int cursorOffsetX_ = 0;
    int cursorOffsetY_ = 0;
};

// The component behind a raster magnifier or pan window: it keeps the drawing rectangle and the
// events for the form, which exists only while the window is shown, and posts the closed message
// to the message handle when the user closes the window.
class TKroAdvLMagPan_Base : public TKroAdvMagPan_Base {
    Q_OBJECT
public:
    explicit TKroAdvLMagPan_Base(QWidget* owner = nullptr);

    void ShowWindow() override;
    void HideWindow() override;

    const TRect& DrawingRect() const { return drawingRect_; }
    virtual void SetDrawingRect(const TRect& value);
    const TRect& PictureRect() const { return pictureRect_; }
    void SetPictureRect(const TRect& value);
    const TKroMagPanPaintEvent& OnPaintDrawing() const { return onPaintDrawing_; }
    void SetOnPaintDrawing(TKroMagPanPaintEvent value);
    const TZoomNotifyEvent& OnZoom() const { return onZoom_; }
    void SetOnZoom(TZoomNotifyEvent value);
    TfrmAdvLMagPan_Base* LForm() const;

    // The size the window had when last open (its current size while open); -1 before.
    int KeptWidth() const;
    int KeptHeight() const;
    void SetKeptWidth(int value) { keptWidth_ = value; }
    void SetKeptHeight(int value) { keptHeight_ = value; }
    void InitDialog() override;

protected:
    // Makes the form when there is none; shows it.
    void openForm(std::unique_ptr<TfrmAdvLMagPan_Base> form);
    // Closes and frees the form, keeping its size.
    void closeForm();

private:
    TRect drawingRect_;
    TRect pictureRect_;
    TKroMagPanPaintEvent onPaintDrawing_;
    TZoomNotifyEvent onZoom_;
    int keptWidth_ = -1;
    int keptHeight_ = -1;
};

class TKroAdvLPan : public TKroAdvLMagPan_Base {
    Q_OBJECT
public:
    explicit TKroAdvLPan(QWidget* owner = nullptr);
    ~TKroAdvLPan() override;

    void ShowWindow() override;
    void HideWindow() override;
    TfrmAdvLPan* PanForm() const;
    TRect PanRect() const;
    void SetPanRect(const TRect& value);
    void SetPanRectZoom(const TRect& NewPanRect, int NewZoom);
    const TPanNotifyEvent& OnPan() const { return onPan_; }
    void SetOnPan(TPanNotifyEvent value);
    void SetOnStartPan(TNotifyEvent value);
    void SetOnStopPan(TNotifyEvent value);

private:
    TPanNotifyEvent onPan_;
    TRect panRect_;
    TNotifyEvent onStartPan_;
    TNotifyEvent onStopPan_;
};

class TKroAdvLMag : public TKroAdvLMagPan_Base {
    Q_OBJECT
public:
    explicit TKroAdvLMag(QWidget* owner = nullptr);
    ~TKroAdvLMag() override;

    void ShowWindow() override;
    void HideWindow() override;
    TfrmAdvLMag* MagForm() const;
    void PanTo(double X, double Y);
};

} // namespace zorvex
