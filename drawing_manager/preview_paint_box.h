#pragma once

#include "foundation/real_point.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

namespace zorvex {

// The preview's paint box: maps a region of a drawing (SourceRect, in drawing units) onto a
// rectangle of its own (DestRect) and back. CAD drawings have Y pointing up; raster and PDF pages
// (RasterMode) have Y pointing down. It paints nothing itself: its owner paints in OnPaint.
// Stands where the CAD paint box will serve the print preview.
class TKroPreviewPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TKroPreviewPaintBox(QWidget* parent = nullptr);

    bool RasterMode = true;
    bool Rotated = false;
    double Scale = 0;
    TFRect DrawingRect;
    QRect DestRect;
    const TFRect& SourceRect() const { return sourceRect_; }
    // Also becomes OriginalSourceRect.
    void SetSourceRect(const TFRect& Value);
    void SetSourceRectOnly(const TFRect& Value) { sourceRect_ = Value; }
    const TFRect& OriginalSourceRect() const { return originalSourceRect_; }

    // The paint-box point of a drawing point.
    QPoint PrintDrawingToScreen(double X, double Y) const;
    // The drawing-to-device transform of the mapping (for drawing the picture itself).
    QTransform DrawingToDevice() const;

    std::function<void(QPainter& Canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFRect sourceRect_;
    TFRect originalSourceRect_;
};

} // namespace zorvex
