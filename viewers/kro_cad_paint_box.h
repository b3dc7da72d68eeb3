#pragma once

#include "foundation/real_point.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace zorvex {

// Maps a region of a drawing (CAD units with Y up, or raster/PDF pixels with Y down) onto a
// rectangle of its own canvas, and lets the user shift the region by dragging. The owner paints
// in the paint signal, placing its points with PrintDrawingToScreen.
class TKroCADPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TKroCADPaintBox(QWidget* AOwner = nullptr);

    double CnvFactor() const { return cnvFactor_; }
    void SetCnvFactor(double Value) { cnvFactor_ = Value; }
    const TFRect& DrawingRect() const { return drawingRect_; }
    virtual void SetDrawingRect(const TFRect& Value);
    double DrawingHeight() const { return drawingHeight_; }
    double DrawingWidth() const { return drawingWidth_; }
    const TFRect& SourceRect() const { return sourceRect_; }
    void SetSourceRect(const TFRect& Value);
    const TFRect& OriginalSourceRect() const { return originalSourceRect_; }
    const QRect& DestRect() const { return destRect_; }
    // Stored as given; set it before SourceRect.
    void SetDestRect(const QRect& Value) { destRect_ = Value; }
    double Scale() const { return scale_; }
    void SetScale(double Value) { scale_ = Value; }
    bool Rotated() const { return rotated_; }
    void SetRotated(bool Value) { rotated_ = Value; }
    bool RasterMode() const { return rasterMode_; }
    void SetRasterMode(bool Value) { rasterMode_ = Value; }

    int PDFScale() const;
    int SizeX() const;
    int SizeY() const;
    QPoint RasterSourcePt() const;
    QPoint getCenter() const;

    QPoint PrintDrawingToScreen(const TKroRealPoint& InPoint, bool Rotated) const;

Q_SIGNALS:
    // The owner's painting, raised inside paintEvent with the widget's painter free to open.
    void paint(TKroCADPaintBox* Sender);
    void mousePressed(TKroCADPaintBox* Sender, QMouseEvent* Event);
    void mouseMoved(TKroCADPaintBox* Sender, QMouseEvent* Event);
    void mouseReleased(TKroCADPaintBox* Sender, QMouseEvent* Event);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    double cnvFactor_ = 0;
    TFRect drawingRect_;
    double drawingHeight_ = 0;
    double drawingWidth_ = 0;
    TFRect sourceRect_;
    TFRect originalSourceRect_;
    QRect destRect_ { 0, 0, 0, 0 };
    double scale_ = 0;
    QPoint panStart_ { -1, -1 };
    bool panning_ = false;
    bool rotated_ = false;
    bool rasterMode_ = false;
};

} // namespace zorvex
