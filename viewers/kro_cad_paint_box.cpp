/*
 * Keeps a source region, a destination rectangle and one factor between them, and uses these to
 * place drawing points on the canvas and to turn a drag into a shift of the region. The factor is
 * worked out when a region is set, so the destination rectangle and raster mode must be set before
 * that.
 */
#include "viewers/kro_cad_paint_box.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zorvex {

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int nearest(double Value)
{
    return static_cast<int>(std::nearbyint(Value));
}

// QRect's right and bottom are one short of the Windows rectangle's.
int destRight(const QRect& R)
{
    return R.left() + R.width();
}

int destBottom(const QRect& R)
{
    return R.top() + R.height();
}

} // namespace

TKroCADPaintBox::TKroCADPaintBox(QWidget* AOwner)
    : QWidget(AOwner)
{
    resize(105, 105);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// The sizes are absolute because Top lies above Bottom in CAD units and below it in raster pixels.
// The view is then reset to the whole drawing.
void TKroCADPaintBox::SetDrawingRect(const TFRect& Value)
{
    drawingRect_ = Value;
    drawingWidth_ = std::fabs(Value.Right - Value.Left);
    drawingHeight_ = std::fabs(Value.Bottom - Value.Top);
    SetSourceRect(Value);
}

void TKroCADPaintBox::SetSourceRect(const TFRect& Value)
{
    // With no destination width, or a region of almost no area, the previous region and factor
    // stay in force.
    if (destRect_.width() == 0)
        return;
    if (std::fabs((Value.Right - Value.Left) * (Value.Bottom - Value.Top)) < 1e-10)
        return;
    sourceRect_ = Value;
    originalSourceRect_ = Value;
    const double w = Value.Right - Value.Left;
    const double h = Value.Top - Value.Bottom;
    if (w == 0 || h == 0 || drawingWidth_ == 0)
        return;
    const double fx = std::fabs((destRight(destRect_) - destRect_.left()) / w);
    if (rasterMode_) {
        cnvFactor_ = fx;
        return;
    }
    const double fy = std::fabs((destBottom(destRect_) - destRect_.top()) / h);
    // The larger factor wins, so the other axis may run past the rectangle: a 100 by 100 region on
    // 200 by 100 gives 2 and 1, and 2 is used.
    cnvFactor_ = std::max(fx, fy);
}

int TKroCADPaintBox::PDFScale() const
{
    return nearest(cnvFactor_ * 100);
}

int TKroCADPaintBox::SizeX() const
{
    return nearest(drawingWidth_);
}

int TKroCADPaintBox::SizeY() const
{
    return nearest(drawingHeight_);
}

QPoint TKroCADPaintBox::RasterSourcePt() const
{
    return { nearest(destRect_.left() + sourceRect_.Left * cnvFactor_),
        nearest(destRect_.top() + sourceRect_.Top * cnvFactor_) };
}

QPoint TKroCADPaintBox::getCenter() const
{
    return { nearest((sourceRect_.Left + sourceRect_.Right) / 2), nearest((sourceRect_.Top + sourceRect_.Bottom) / 2) };
}

// CAD Y is measured down from the region's top. With factor 2, region Left 10 and Top 50 and
// destination corner (5, 5), the unrotated CAD point (20, 40) lands at (25, 25). Rotated swaps the
// axes; it is the argument that counts, not the rotated_ field.
QPoint TKroCADPaintBox::PrintDrawingToScreen(const TKroRealPoint& P, bool Rotated) const
{
    const double f = cnvFactor_;
    const TFRect& S = sourceRect_;
    const QRect& D = destRect_;
    if (rasterMode_) {
        if (!Rotated)
            return { nearest((P.X - S.Left) * f) + D.left(), nearest((P.Y - S.Top) * f) + D.top() };
        return { nearest((P.Y - S.Left) * f) + D.left(), nearest((drawingHeight_ - P.X - S.Top) * f) + D.top() };
    }
    if (!Rotated)
        return { nearest((P.X - S.Left) * f) + D.left(), nearest((S.Top - P.Y) * f) + D.top() };
    // Every other row is placed at the destination's corner; this one was not.
    return { nearest((-S.Left - P.Y) * f) + D.left(), nearest((S.Top - P.X) * f) + D.top() };
}

void TKroCADPaintBox::paintEvent(QPaintEvent* Event)
{
    QWidget::paintEvent(Event);
    Q_EMIT paint(this);
}

void TKroCADPaintBox::mousePressEvent(QMouseEvent* Event)
{
    panStart_ = Event->position().toPoint();
    panning_ = true;
    Q_EMIT mousePressed(this, Event);
}

void TKroCADPaintBox::mouseMoveEvent(QMouseEvent* Event)
{
    Q_EMIT mouseMoved(this, Event);
}

void TKroCADPaintBox::mouseReleaseEvent(QMouseEvent* Event)
{
    // No drag without a press here, nor before a region gives the factor.
    if (panning_ && cnvFactor_ != 0) {
        const QPoint p = Event->position().toPoint();
        // Pixels become drawing units: at factor 2, a drag of 30 right and 10 down gives 15 and 5.
        // The region moves against the drag so the drawing follows the pointer, which in CAD mode
        // means raising Top and Bottom.
        const double dx = (p.x() - panStart_.x()) / cnvFactor_;
        const double dy = (p.y() - panStart_.y()) / cnvFactor_;
        sourceRect_.Left -= dx;
        sourceRect_.Right -= dx;
        if (rasterMode_) {
            sourceRect_.Top -= dy;
            sourceRect_.Bottom -= dy;
        } else {
            sourceRect_.Top += dy;
            sourceRect_.Bottom += dy;
        }
        originalSourceRect_ = sourceRect_;
        update();
    }
    panning_ = false;
    panStart_ = { -1, -1 };
    // Raised last, so a handler reading SourceRect() gets the shifted region.
    Q_EMIT mouseReleased(this, Event);
}

} // namespace zorvex
