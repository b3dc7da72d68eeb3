/*
 * Turns stored colours, line styles and fill numbers into Qt pens and brushes, paints point
 * markers and the text symbol, and enlarges image lists. Cross, X, triangle and diamond set the
 * painter up with useMarkerPen before drawing strokes, while box and circle take the pen as given
 * because they have no open ends. DrawPointStyleMarker combines these by number. Pen and brush
 * colours pass through argbColor, which holds both the White override and the resolving of system
 * colours. The last hatch brush is kept per thread between calls.
 */
#include "foundation/draw_primitives.h"

#include "foundation/hatch_patterns.h"
#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "platform/core/number_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRectF>

namespace zorvex {

namespace {

// The empty brush keeps the inside of boxes and circles unfilled, whatever brush the painter had
// before.
void usePen(QPainter& Graphics, const QPen& Pen)
{
    Graphics.setPen(Pen);
    Graphics.setBrush(Qt::NoBrush);
}

// Thin pens go through Qt's cosmetic stroker, which orders a line's ends before leaving one bare, so
// the pixel a flat cap skips depends on the direction. Markers must cover the same pixels whichever
// way a stroke runs: thin strokes are drawn between their first and last covered pixel with a cap
// that covers both; thicker ones are plain geometry and keep their flat ends.
bool isThin(const QPen& Pen)
{
    // A width of 0 counts as thin too: Qt draws such a pen one pixel wide.
    return Pen.widthF() <= 1;
}

// Goes together with stroke(), which must get the same Pen: the square cap here and the shortened
// end there both hang on isThin, and one without the other would make a stroke a pixel too long or
// too short.
void useMarkerPen(QPainter& Graphics, const QPen& Pen)
{
    if (isThin(Pen) && Pen.capStyle() != Qt::SquareCap) {
        QPen thin = Pen;
        thin.setCapStyle(Qt::SquareCap);
        usePen(Graphics, thin);
    } else {
        usePen(Graphics, Pen);
    }
}

// A stroke from From to To, To itself left bare; Step is the pixel To lies beyond the last covered one.
void stroke(QPainter& Graphics, const QPen& Pen, QPoint From, QPoint To, QPoint Step)
{
    // With P.x = 10 and W = 3 the level stroke of a cross comes in as 7 to 14 with Step 1. A thin
    // pen draws 7 to 13 and covers both ends, so the arms are equal; a thicker one draws the line
    // up to 14 with its flat end.
    if (isThin(Pen))
        Graphics.drawLine(From, To - Step);
    else
        Graphics.drawLine(From, To);
}

// Closed outlines as strokes from corner to corner; with the covering cap of thin pens every corner
// is covered whichever way its strokes run.
void outline(QPainter& Graphics, const QPoint* Corners, int Count)
{
    // The modulo leads the last corner back to the first, which closes the shape.
    for (int k = 0; k < Count; ++k)
        Graphics.drawLine(Corners[k], Corners[(k + 1) % Count]);
}

// White wins before Color is looked at. Otherwise the colour comes out opaque, since ColorToARGB
// sets full alpha.
QColor argbColor(TColor Color, bool White)
{
    return White ? QColor(Qt::white) : QColor::fromRgba(ColorToARGB(Color));
}

} // namespace

void DrawCrossMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen)
{
    useMarkerPen(Graphics, Pen);
    stroke(Graphics, Pen, QPoint(P.x() - W, P.y()), QPoint(P.x() + W + 1, P.y()), QPoint(1, 0));
    stroke(Graphics, Pen, QPoint(P.x(), P.y() - H), QPoint(P.x(), P.y() + H + 1), QPoint(0, 1));
}

void DrawXMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen)
{
    useMarkerPen(Graphics, Pen);
    stroke(Graphics, Pen, QPoint(P.x() - W, P.y() - H), QPoint(P.x() + W + 1, P.y() + H + 1), QPoint(1, 1));
    // This stroke runs to the left and down, so its Step is negative in x. For P = (10, 10) and W
    // = H = 3 it goes from (13, 7) towards (6, 14), and a thin pen ends at (7, 13), the mirror of
    // the other stroke's end.
    stroke(Graphics, Pen, QPoint(P.x() + W, P.y() - H), QPoint(P.x() - W - 1, P.y() + H + 1), QPoint(-1, 1));
}

void DrawBoxMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen)
{
    usePen(Graphics, Pen);
    // Qt's outline of a rectangle reaches one pixel beyond its width. With P.x = 10 and W = 3 the
    // thin box covers columns 7 to 13, the same span as the cross, so the two line up in the
    // combined symbols.
    Graphics.drawRect(P.x() - W, P.y() - H, 2 * W, 2 * H);
}

void DrawCircleMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen)
{
    usePen(Graphics, Pen);
    Graphics.drawEllipse(P.x() - W, P.y() - H, 2 * W, 2 * H);
}

void DrawTriangleMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen)
{
    useMarkerPen(Graphics, Pen);
    const QPoint corners[3] = { QPoint(P.x(), P.y() - H), QPoint(P.x() + W, P.y() + H), QPoint(P.x() - W, P.y() + H) };
    outline(Graphics, corners, 3);
}

void DrawDiamondMarker(QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen)
{
    useMarkerPen(Graphics, Pen);
    const QPoint corners[4]
        = { QPoint(P.x(), P.y() + H), QPoint(P.x() + W, P.y()), QPoint(P.x(), P.y() - H), QPoint(P.x() - W, P.y()) };
    outline(Graphics, corners, 4);
}

bool DrawPointStyleMarker(int PointStyle, QPoint P, int W, int H, QPainter& Graphics, const QPen& Pen)
{
    switch (PointStyle) {
    case vokpsCross:
        DrawCrossMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsX:
        DrawXMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsBox:
        DrawBoxMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsCircle:
        DrawCircleMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsTriangle:
        DrawTriangleMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsDiamond:
        DrawDiamondMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsBoxCross:
        // Each marker sets its own pen, so the second one does not depend on what the first left
        // in the painter.
        DrawBoxMarker(P, W, H, Graphics, Pen);
        DrawCrossMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsBoxX:
        DrawBoxMarker(P, W, H, Graphics, Pen);
        DrawXMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsCircleCross:
        DrawCircleMarker(P, W, H, Graphics, Pen);
        DrawCrossMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsCircleX:
        DrawCircleMarker(P, W, H, Graphics, Pen);
        DrawXMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsDiamondCross:
        DrawDiamondMarker(P, W, H, Graphics, Pen);
        DrawCrossMarker(P, W, H, Graphics, Pen);
        return true;
    case vokpsDiamondX:
        DrawDiamondMarker(P, W, H, Graphics, Pen);
        DrawXMarker(P, W, H, Graphics, Pen);
        return true;
    default:
        return false;
    }
}

QString GPFontFamily(const QString& Name)
{
    if (!Name.isEmpty() && QFontDatabase::hasFamily(Name))
        return Name;
    return QStringLiteral("Arial");
}

void DrawTextMarker(QPoint P, int /*W*/, int /*H*/, QPainter& Graphics, const QString& Text, const QFont& Font,
    TColor Color, bool DrawCross)
{
    if (Text.isEmpty())
        return;
    // The size in points is used as a size in pixels, so the symbol does not grow with the screen.
    const int size = Font.pointSize() > 0 ? Font.pointSize() : Font.pixelSize();
    // A QFont answers -1 for the unit it was not set in, so the pixel size steps in when there is
    // no point size. Nothing can be drawn when neither is positive.
    if (size <= 0)
        return;
    // Only the family and size are carried over; italic, underline and the like of Font are
    // dropped.
    QFont font(GPFontFamily(Font.family()));
    font.setPixelSize(size);
    font.setBold(true);

    QPointF origin(P);
    QRectF box = QFontMetricsF(font).boundingRect(QRectF(origin, QSizeF(0, 0)), Qt::AlignLeft | Qt::AlignTop, Text);
    // The measured box is pinned to P and then lifted by its own height, so its bottom edge lies
    // at P. With P.y = 40 and a text 12 high it spans 28 to 40.
    box.moveTopLeft(origin);
    origin.ry() -= box.height();
    box.moveTop(box.top() - box.height());

    const QColor color = argbColor(Color, false);
    Graphics.save();
    Graphics.fillRect(box, Qt::white);
    Graphics.setFont(font);
    Graphics.setPen(color);
    Graphics.drawText(box, Qt::AlignLeft | Qt::AlignTop, Text);
    // The cross comes after the white box because its upper arm reaches into it: the arms are half
    // the box height long and centred on P, which lies on the box's bottom edge.
    if (DrawCross) {
        QPen pen(color, 1);
        pen.setCapStyle(Qt::FlatCap);
        Graphics.setPen(pen);
        const qreal half = box.height() / 2;
        const QPointF at(P);
        Graphics.drawLine(QPointF(at.x() - half, at.y()), QPointF(at.x() + half, at.y()));
        Graphics.drawLine(QPointF(at.x(), at.y() - half), QPointF(at.x(), at.y() + half));
    }
    Graphics.restore();
}

QRgb ColorToARGB(TColor Color)
{
    if (isSystemColor(Color))
        return toQColor(Color).rgb();
    return qRgb(GetRValue(Color), GetGValue(Color), GetBValue(Color));
}

// Entries alternate dash and gap, and Qt needs an even number of them. At pen width 3 the dot
// style gives 6 pixels on and 6 off.
QList<qreal> StyleDashPattern(int LineStyle)
{
    switch (LineStyle) {
    case 1:
        return { 6, 2, 6, 2 };
    case 2:
        return { 2, 2, 2, 2 };
    case 3:
        return { 6, 2, 2, 2 };
    case 4:
        return { 6, 2, 2, 2, 2, 2 };
    default:
        return {};
    }
}

QPen CreateStylePen(TColor Color, int Width, int LineStyle)
{
    return CreateStylePenEx(Color, Width, LineStyle, false);
}

QPen CreateStylePenEx(TColor Color, int Width, int LineStyle, bool White)
{
    QPen pen(argbColor(Color, White), Width);
    // Flat caps keep the dash lengths true. A square cap would add half a pen width at each end of
    // a dash and shrink a gap of 2 to 1.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QList<qreal> dashes = StyleDashPattern(LineStyle);
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return pen;
}

int GPHatchStyleOfFill(int FillStyle)
{
    int style;
    // The order of the tests matters. 9 gives 7 and 10 gives 9, so style 8 is reached through 255
    // alone, which has to be caught before the last branch would turn it into 254. 53 gives 52,
    // the last style; 54 gives 53 and so -1.
    if (FillStyle < 2)
        style = 0;
    else if (FillStyle <= 9)
        style = FillStyle - 2;
    else if (FillStyle == 255)
        style = HatchStyle20Percent;
    else
        style = FillStyle - 1;
    return style < HatchStyleCount ? style : -1;
}

QBrush CreateGPHatchBrush(TColor Color, int FillStyle, bool White)
{
    const int style = GPHatchStyleOfFill(FillStyle);
    if (style < 0)
        return CreateGPSolidBrush(Color, White);
    // Takeoffs fill shape after shape with the same pattern: the last brush is reused rather than a
    // texture built for each.
    thread_local int lastStyle = -1;
    // Thread-local, so painters on different threads do not share a brush or need a lock. The
    // starting style of -1 matches no valid style, which makes the first call build its brush.
    thread_local QRgb lastFore = 0;
    thread_local QBrush lastBrush;
    // The key is the colour after the White override, so white hatches of one style share a brush
    // whatever Color was passed.
    const QRgb fore = argbColor(Color, White).rgba();
    if (style != lastStyle || fore != lastFore) {
        // Brushes handed out earlier are implicitly shared copies and keep their own texture when
        // the cached one is replaced.
        lastBrush = QBrush();
        lastBrush.setTextureImage(HatchPatternImage(style, fore));
        lastStyle = style;
        lastFore = fore;
    }
    return lastBrush;
}

QBrush CreateGPSolidBrush(TColor Color, bool White)
{
    return QBrush(argbColor(Color, White));
}

QPointF MakeGPPointF(int X, int Y)
{
    return QPointF(X, Y);
}

// The frame is worked out from the first image and used for the whole list, so the images are
// expected to be of one size.
void ScaleImageListToDPI(
    QList<QPixmap>& List, int InDPI, int OutDPI, bool ShowInfo, const TKroMessageDialogEvent& OnMessage)
{
    if (OutDPI == -1)
        OutDPI = ScreenInfo::current().pixelsPerInch;
    const int width = List.isEmpty() ? 0 : List.first().width();
    const int height = List.isEmpty() ? 0 : List.first().height();
    if (ShowInfo && OnMessage) {
        const QString text = QStringLiteral("Input ImageSize: %1 X %2\nInputDPI: %3\nOutputDPI: %4")
                                 .arg(height)
                                 .arg(width)
                                 .arg(InDPI)
                                 .arg(OutDPI);
        int result = mrNone;
        OnMessage(QString(), text, mtInformation, mbOKOnly, 0, mbOK, result, nullptr);
    }
    if (InDPI == OutDPI || List.isEmpty())
        return;
    const int newHeight = mulDiv(height, OutDPI, InDPI);
    // The height alone decides whether anything is enlarged; a ratio too small to add a row leaves
    // the list alone.
    if (newHeight <= height)
        return;
    const int newWidth = mulDiv(width, OutDPI, InDPI);
    // From 96 to 115 the ratio is about 1.198, so a 16 pixel image is centred in a frame of 19
    // with an offset of 1, its pixels unchanged. From 96 to 144 it is 1.5 and the image is
    // stretched for a frame of 24.
    const bool centre = static_cast<double>(OutDPI) / InDPI <= 1.2;
    for (QPixmap& image : List) {
        QImage target(newWidth, newHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, which would show in the border around a centred
        // image.
        target.fill(Qt::transparent);
        {
            // The inner block ends the painter before target is turned into a pixmap.
            QPainter painter(&target);
            if (centre) {
                painter.drawPixmap((newWidth - width) / 2, (newHeight - height) / 2, image);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawPixmap(QRect(0, 0, newWidth - 1, newHeight - 1), image);
            }
        }
        image = QPixmap::fromImage(target);
    }
}

} // namespace zorvex
