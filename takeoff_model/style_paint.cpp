/*
 * Draws takeoff style samples with QPainter, both for a sample in a rectangle and for an entry of
 * the printed legend. The two sample painters work out positions and sizes, then hand the point
 * symbol and the filled area shape to shared helpers, so both outputs draw a style the same way.
 * Nothing is kept between calls, and pen and brush changes sit between save and restore, so the
 * caller's painter settings come back unchanged.
 */
#include "takeoff_model/style_paint.h"

#include "foundation/base_const.h"
#include "foundation/draw_primitives.h"

#include <QPainter>
#include <QPolygon>

namespace zorvex {

void FillStyleRect(QPainter& Canvas, const QRect& Rect, int FillStyle, TColor Color)
{
    // For FillStyle 1, which has no pattern, this white is the whole result.
    Canvas.fillRect(Rect, Qt::white);
    if (FillStyle == 1)
        return;
    Canvas.fillRect(
        Rect, FillStyle == 0 ? CreateGPSolidBrush(Color, false) : CreateGPHatchBrush(Color, FillStyle, false));
}

void DrawRectOutline(QPainter& Graphics, const QRect& Rect, TColor Color, int LineStyle, int Width)
{
    // QRect's right and bottom are the last pixels inside it, so a 10 by 10 rectangle at 0,0 has
    // its corners at 0 and 9.
    const QPolygon corners(
        { Rect.topLeft(), QPoint(Rect.right(), Rect.top()), Rect.bottomRight(), QPoint(Rect.left(), Rect.bottom()) });
    Graphics.save();
    Graphics.setPen(CreateStylePen(Color, Width, LineStyle));
    Graphics.setBrush(Qt::NoBrush);
    Graphics.drawPolygon(corners);
    Graphics.restore();
}

int StyleSymbolHalfSize(int Dpi, int LineWidth)
{
    // The division comes last to keep integer precision: 96 dpi and width 1 give 96 * 2 / 32 = 6.
    return Dpi * (LineWidth + 1) / 32;
}

void PaintStylePointSymbol(QPainter& Canvas, const TKroStyleSample& Style, QPoint Centre, int S, const QFont& Font)
{
    Canvas.save();
    if (Style.PointStyle == vokpsCustom)
        DrawTextMarker(Centre, 3 * S / 2, S, Canvas, Style.PointText, Font, Style.LineColor, true);
    else
        DrawPointStyleMarker(
            Style.PointStyle, Centre, S, S, Canvas, CreateStylePen(Style.LineColor, Style.LineWidth, 0));
    Canvas.restore();
}

void PaintStyleAreaShape(QPainter& Canvas, const TKroStyleSample& Style, const QRect& Q)
{
    const QPolygon corners({ Q.topLeft(), QPoint(Q.right(), Q.top()), Q.bottomRight(), QPoint(Q.left(), Q.bottom()) });
    Canvas.save();
    // The fill has no pen of its own, and the outline follows it so that the border lies over the
    // fill's edge.
    if (Style.FillStyle != 1) {
        Canvas.setPen(Qt::NoPen);
        Canvas.setBrush(Style.FillStyle == 0 ? CreateGPSolidBrush(Style.LineColor, false)
                                             : CreateGPHatchBrush(Style.LineColor, Style.FillStyle, false));
        Canvas.drawPolygon(corners);
    }
    Canvas.restore();
    DrawRectOutline(Canvas, Q, Style.LineColor, Style.LineStyle, Style.LineWidth);
}

QRect StyleAreaShapeRect(const QRect& R)
{
    // An 80 by 40 rectangle at 0,0 gives left 50 and top 10, and the far corner at 70,30.
    const int w = R.width();
    const int h = R.height();
    const int left = R.left() + 5 * w / 8;
    const int top = R.top() + h / 4;
    return QRect(QPoint(left, top), QPoint(left + w / 4, top + h / 2));
}

void PaintStyleSample(QPainter& Canvas, const TKroStyleSample& Style, const QRect& R, int Dpi, const QFont& Font)
{
    Canvas.fillRect(R, Qt::white);
    const QPoint centre(R.left() + R.width() / 4, (R.top() + R.bottom()) / 2);
    PaintStylePointSymbol(Canvas, Style, centre, StyleSymbolHalfSize(Dpi, Style.LineWidth), Font);
    DrawRectOutline(Canvas, R, Style.LineColor, Style.LineStyle, Style.LineWidth);
    PaintStyleAreaShape(Canvas, Style, StyleAreaShapeRect(R));
}

void PaintPrintStyleSample(QPainter& Canvas, const TKroStyleSample& Style, int TOType, const QRect& Rect,
    const QRect& ClearRect, const QFont& Font)
{
    Canvas.fillRect(ClearRect, Qt::white);
    // Types other than 1 and 2 fall through to the point symbol below.
    if (TOType == 2) {
        PaintStyleAreaShape(Canvas, Style, Rect.adjusted(1, 1, -1, -1));
        return;
    }
    if (TOType == 1) {
        const int y = (Rect.top() + Rect.bottom()) / 2;
        Canvas.save();
        Canvas.setPen(CreateStylePen(Style.LineColor, Style.LineWidth, Style.LineStyle));
        Canvas.drawLine(Rect.left() + 1, y, Rect.right() - 1, y);
        Canvas.restore();
        return;
    }
    // A height of 20 gives s = 9, one pixel less than half, which keeps the symbol off the entry's
    // edge.
    const int s = Rect.height() / 2 - 1;
    const QPoint centre = Style.PointStyle == vokpsCustom
        ? QPoint(Rect.left() + Rect.width() / 6, Rect.bottom() - Rect.height() / 3)
        : QPoint(Rect.left() + Rect.width() / 2, (Rect.top() + Rect.bottom()) / 2);
    PaintStylePointSymbol(Canvas, Style, centre, s, Font);
}

} // namespace zorvex
