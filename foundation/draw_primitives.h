#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <QString>

class QPainter;

// The small painting helpers every painter of takeoffs shares: point markers and symbols, the text
// symbol, stored colours as painted colours, styled pens and fill brushes. They keep no state; the
// markers set the painter's pen (and an empty brush) and leave it so.
namespace zorvex {

// Markers around the centre P with half-width W and half-height H, on integer pixels. Strokes of the
// cross and the X run one pixel past their far end: the pens below leave a stroke's end pixel bare.
void DrawCrossMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen);
void DrawXMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen);
void DrawBoxMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen);
void DrawCircleMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen);
// Apex at the top.
void DrawTriangleMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen);
void DrawDiamondMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen);

// The point symbols vokpsCross .. vokpsDiamondX, the combined ones as two markers over each other.
// The custom symbol needs its text (DrawTextMarker); it and unknown numbers draw nothing and give
// false.
bool DrawPointStyleMarker(int PointStyle, QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen);

// The custom point symbol: Text in bold, in a white box that sits just above P, in Font's family
// with its point size taken as pixels (Arial when the family is unknown); with DrawCross a small
// cross at P itself. W and H are not used. An empty text draws nothing. The painter is left as found.
void DrawTextMarker(
    QPoint P, int W, int H, QPainter& Graphics, const QString& Text, const QFont& Font, TColor Color, bool DrawCross);

// The family text is drawn in: Name when the font database knows it, else "Arial".
QString GPFontFamily(const QString& Name);

// A stored colour as opaque ARGB. System colour references are resolved first (their low bytes are
// an index, not a colour).
QRgb ColorToARGB(TColor Color);

// Dash pattern of a line style in multiples of the pen width: 1 dash, 2 dot, 3 dash dot,
// 4 dash dot dot; anything else is solid (empty).
QList<qreal> StyleDashPattern(int LineStyle);

// A pen of Color and Width with the dash pattern of LineStyle; flat ends and mitred joins.
QPen CreateStylePen(TColor Color, int Width, int LineStyle);
// The same; White makes it opaque white whatever Color is (takeoffs drawn on black).
QPen CreateStylePenEx(TColor Color, int Width, int LineStyle, bool White);

// Hatch style of a fill-pattern number: below 2 gives 0, 2..9 give 0..7, 255 gives 8, others the
// number less one. -1 for the numbers no hatch style answers (54..254 and beyond 255), which fill
// solid instead.
int GPHatchStyleOfFill(int FillStyle);
// The hatch of FillStyle in Color (white with White) over a transparent background.
QBrush CreateGPHatchBrush(TColor Color, int FillStyle, bool White);
QBrush CreateGPSolidBrush(TColor Color, bool White);

QPointF MakeGPPointF(int X, int Y);

// Enlarges images designed for InDPI to OutDPI (-1: the primary screen's). Ratios up to 1.2 centre
// the old image in the larger frame, larger ones stretch it; equal or smaller OutDPI leaves the list
// as it is. Transparency and colours are kept. ShowInfo reports the sizes through OnMessage.
void ScaleImageListToDPI(
    QList<QPixmap>& List, int InDPI, int OutDPI, bool ShowInfo, const TKroMessageDialogEvent& OnMessage = {});

} // namespace zorvex
