/*
 * Holds a style sample and draws it either in a widget's paint event or on a canvas the caller
 * supplies. Each setter stores its value and schedules a repaint, which runs through OnPaint,
 * PaintStyle and showExample. Point and area samples go through virtual methods, so the print
 * variant replaces the drawing and keeps the rest.
 */
#include "takeoff_model/style_example.h"

#include "foundation/base_const.h"
#include "foundation/draw_primitives.h"
#include "foundation/screen_info.h"

#include <QPainter>

namespace zorvex {

TKroStyleExample::TKroStyleExample(QWidget* parent)
    : QWidget(parent)
{
    if (parent)
        setFont(parent->font());
    // PaintStyle is virtual and looked up at each paint, so an override in a derived class takes
    // effect; assigning another OnPaint replaces this drawing entirely.
    OnPaint = [this](QObject* sender) { PaintStyle(sender); };
}

void TKroStyleExample::SetLineStyle(int value)
{
    style_.LineStyle = value;
    update();
}

void TKroStyleExample::SetPointStyle(int value)
{
    style_.PointStyle = value;
    update();
}

void TKroStyleExample::SetLineColor(TColor value)
{
    style_.LineColor = value;
    update();
}

void TKroStyleExample::SetLineWidth(int value)
{
    style_.LineWidth = value;
    update();
}

void TKroStyleExample::SetFillStyle(int value)
{
    style_.FillStyle = value;
    update();
}

void TKroStyleExample::SetPointText(const QString& value)
{
    style_.PointText = value;
    update();
}

void TKroStyleExample::SetSample(const TKroStyleSample& value)
{
    style_ = value;
    update();
}

void TKroStyleExample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter_ = &painter;
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (OnPaint)
        OnPaint(this);
    // The painter is local to this call, so the pointer must not outlive it; showExample draws
    // nothing while it is null.
    painter_ = nullptr;
}

void TKroStyleExample::PaintStyle(QObject*)
{
    showExample();
}

void TKroStyleExample::showExample()
{
    if (!painter_)
        return;
    QPainter& canvas = *painter_;
    const QRect r(0, 0, width() - 1, height() - 1);
    canvas.fillRect(rect(), Qt::white);
    const QFont keep = canvas.font();
    QFont larger = font();
    // Width 1 keeps the font size and width 3 adds 4 points. A font sized in pixels reports -1, so
    // the lower bound keeps the size valid.
    larger.setPointSize(qMax(1, larger.pointSize() + 2 * style_.LineWidth - 2));
    canvas.setFont(larger);
    PaintPointSample(canvas, r);
    canvas.setFont(keep);
    PaintAreaSample(canvas, r);
}

// Doesn't use painter_, so it also works outside a paint event.
void TKroStyleExample::PaintExample(QPainter& Canvas, const QRect& Rect)
{
    Canvas.fillRect(Rect, Qt::white);
    PaintPointSample(Canvas, Rect);
    PaintAreaSample(Canvas, Rect);
}

void TKroStyleExample::PaintPointSample(QPainter& Canvas, const QRect& R)
{
    const int s = StyleSymbolHalfSize(ScreenInfo::current().pixelsPerInch, style_.LineWidth);
    // Centred a quarter of the way across: a 200 by 100 rectangle at the origin gives (50, 49).
    PaintPointSymbol(Canvas, QPoint(R.left() + R.width() / 4, (R.top() + R.bottom()) / 2), s);
}

void TKroStyleExample::PaintAreaSample(QPainter& Canvas, const QRect& R)
{
    DrawRectOutline(Canvas, R, style_.LineColor, style_.LineStyle, style_.LineWidth);
    PaintAreaShape(Canvas, StyleAreaShapeRect(R));
}

void TKroStyleExample::PaintAreaShape(QPainter& Canvas, const QRect& Q)
{
    PaintStyleAreaShape(Canvas, style_, Q);
}

void TKroStyleExample::PaintPointSymbol(QPainter& Canvas, QPoint Centre, int S)
{
    PaintStylePointSymbol(Canvas, style_, Centre, S, Canvas.font());
}

// Hides the two-argument base version rather than overriding it; a call through the base class
// still draws both samples.
void TKroPrintStyleExample::PaintExample(QPainter& Canvas, const QRect& Rect, const QRect& ClearRect)
{
    PaintPrintStyleSample(Canvas, style_, TOType, Rect, ClearRect, Canvas.font());
}

void TKroPrintStyleExample::PaintPointSample(QPainter& Canvas, const QRect& R)
{
    // An area type (2) falls back to the point sample here, since PaintAreaSample draws the area.
    PaintPrintStyleSample(Canvas, style_, TOType == 1 ? 1 : 0, R, QRect(), Canvas.font());
}

void TKroPrintStyleExample::PaintAreaSample(QPainter& Canvas, const QRect& R)
{
    PaintPrintStyleSample(Canvas, style_, 2, R, QRect(), Canvas.font());
}

} // namespace zorvex
