#pragma once

#include "platform/core/win_color.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// How a takeoff style is shown: a point symbol, the style's line and a filled rectangle, in the
// style's colour. Fill-pattern numbers: 0 solid, 1 none, 2..9 hatches 0..7, 10..53 hatches 9..52,
// 255 hatch 8.
namespace zorvex {

// The attributes a style sample draws.
struct TKroStyleSample {
    int LineStyle = 0;
    int PointStyle = 0;
    TColor LineColor = 0;
    int LineWidth = 1;
    int FillStyle = 0;
    QString PointText;
};

// Fills Rect white, then with the pattern FillStyle in Color.
void FillStyleRect(QPainter& Canvas, const QRect& Rect, int FillStyle, TColor Color);
// The closed outline through the four corners of Rect with the style's pen.
void DrawRectOutline(QPainter& Graphics, const QRect& Rect, TColor Color, int LineStyle, int Width);

// Half-size of a sample's point symbol: Dpi × (LineWidth + 1) / 32.
int StyleSymbolHalfSize(int Dpi, int LineWidth);
// The point symbol around Centre with half-size S; the custom symbol (12) draws the point text,
// half-width 3S/2, in Font. Other numbers draw nothing.
void PaintStylePointSymbol(QPainter& Canvas, const TKroStyleSample& Style, QPoint Centre, int S, const QFont& Font);
// The polygon of Q's corners filled with the pattern, then outlined with the style's pen.
void PaintStyleAreaShape(QPainter& Canvas, const TKroStyleSample& Style, const QRect& Q);
// The shape rectangle of a sample drawn in R: from 5/8 of the width, a quarter wide, and from a
// quarter of the height, half high.
QRect StyleAreaShapeRect(const QRect& R);
// The whole sample in R: white, the symbol a quarter across, R's outline and the area shape.
void PaintStyleSample(QPainter& Canvas, const TKroStyleSample& Style, const QRect& R, int Dpi, const QFont& Font);
// One entry of the printed style legend in Rect, after ClearRect is filled white: TOType 0 the point
// symbol (the custom symbol's text low at the left, others centred), 1 a line across, 2 the area
// shape inset by a pixel. The custom symbol's text is written in Font.
void PaintPrintStyleSample(QPainter& Canvas, const TKroStyleSample& Style, int TOType, const QRect& Rect,
    const QRect& ClearRect, const QFont& Font);

} // namespace zorvex
