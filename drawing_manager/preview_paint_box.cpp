/*
 * Builds the transform from a drawing region to a rectangle of the widget, and leaves painting to
 * a handler. The region and the target rectangle must be set before a point is mapped.
 */
#include "drawing_manager/preview_paint_box.h"

#include "platform/core/number_text.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace zorvex {

TKroPreviewPaintBox::TKroPreviewPaintBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pbCAD"));
    // Qt then skips erasing the background, so the handler has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TKroPreviewPaintBox::SetSourceRect(const TFRect& Value)
{
    sourceRect_ = Value;
    originalSourceRect_ = Value;
}

QTransform TKroPreviewPaintBox::DrawingToDevice() const
{
    const TFRect& s = sourceRect_;
    const double sw = s.Right - s.Left;
    const double sh = RasterMode ? s.Bottom - s.Top : s.Top - s.Bottom;
    // An empty or non-finite region gives the identity transform, which avoids a division by zero.
    if (sw == 0 || sh == 0 || !std::isfinite(sw) || !std::isfinite(sh))
        return QTransform();
    const double kx = DestRect.width() / sw;
    const double ky = DestRect.height() / sh;
    QTransform t;
    if (RasterMode) {
        t.translate(DestRect.left(), DestRect.top());
        t.scale(kx, ky);
        t.translate(-s.Left, -s.Top);
    } else {
        t.translate(DestRect.left(), DestRect.top());
        // The minus sign flips Y: with Top 10, Bottom 0 and a target 500 high, Y 4 lands at -50 *
        // (4 - 10) = 300 below the target's top.
        t.scale(kx, -ky);
        t.translate(-s.Left, -s.Top);
    }
    return t;
}

QPoint TKroPreviewPaintBox::PrintDrawingToScreen(double X, double Y) const
{
    const QPointF p = DrawingToDevice().map(QPointF(X, Y));
    return QPoint(roundHalfEvenInt(p.x()), roundHalfEvenInt(p.y()));
}

void TKroPreviewPaintBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (OnPaint)
        OnPaint(canvas);
    else
        canvas.fillRect(rect(), Qt::white);
}

} // namespace zorvex
