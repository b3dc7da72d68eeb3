/*
 * Paints the markup on Canvas and measures comment text, using OffsetScalePointEvent to turn
 * drawing points into screen points. Draw works in a fixed order: the comment pass stores each
 * comment's screen box, and the arrow pass reads those boxes through getArrowStart to place
 * attached starts. Selection and cell colours are chosen per item and not written back. Highlights
 * are filled first and outlined second, so the outline stays on top of the fill.
 */
#include "takeoff_model/annotation.h"

#include "foundation/draw_primitives.h"
#include "platform/core/number_text.h"
#include "takeoff_model/gkernel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace zorvex {

namespace {

// Huge stored font sizes would make the font engine render glyphs of absurd size; nothing readable
// is that large on any screen or page.
constexpr int MaxCommentPixels = 2000;

// The style is compared as a whole value, not bit by bit: 8 sets strike-out alone, 4 underline
// alone, and any other value takes bold and italic from the stored style. The lower limit of 1 is
// there because Qt needs a pixel size above zero.
QFont commentFont(const TKroFont& Font, int PixelSize)
{
    QFont font(GPFontFamily(Font.Name));
    font.setPixelSize(std::clamp(PixelSize, 1, MaxCommentPixels));
    switch (FontStylesToGdiPlusStyle(Font.Style)) {
    case 8:
        font.setStrikeOut(true);
        break;
    case 4:
        font.setUnderline(true);
        break;
    default:
        font.setBold(Font.Style.Bold);
        font.setItalic(Font.Style.Italic);
        break;
    }
    return font;
}

// Shared by measuring and drawing, so the text is laid out the same way in both.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop;

// The rectangle passed in has no size; Qt returns the space the text needs, line breaks included.
// Moving the result puts its top-left corner exactly on At.
QRectF measureText(const QFont& Font, const QString& Text, QPointF At)
{
    QRectF box = QFontMetricsF(Font).boundingRect(QRectF(At, QSizeF(0, 0)), TextFlags, Text);
    box.moveTopLeft(At);
    return box;
}

QColor paintColor(TColor Color)
{
    // fromRgba keeps the alpha part, which the QColor constructor taking a QRgb would ignore.
    return QColor::fromRgba(ColorToARGB(Color));
}

TRect roundedBox(const QRectF& Box)
{
    // The size is rounded on its own and added to the rounded corner, so it does not vary with the
    // position. Left 10.4 and width 20.4 give 10 and 30, where rounding the right edge of 30.8
    // would give 31.
    TRect r;
    r.Left = roundHalfEvenInt(Box.left());
    r.Top = roundHalfEvenInt(Box.top());
    r.Right = r.Left + roundHalfEvenInt(Box.width());
    r.Bottom = r.Top + roundHalfEvenInt(Box.height());
    return r;
}

// 0 solid, 1 none, anything else a hatch.
QBrush fillBrush(TColor Color, int FillStyle)
{
    if (FillStyle == 0)
        return CreateGPSolidBrush(Color, false);
    if (FillStyle == 1)
        return QBrush();
    return CreateGPHatchBrush(Color, FillStyle, false);
}

} // namespace

TRect TAnnotation::CommentBox(const TCommentInfo& theComment) const
{
    if (!OffsetScalePointEvent)
        return TRect();
    QPoint at;
    OffsetScalePointEvent(theComment.X, theComment.Y, at, this);
    const QFont font = commentFont(theComment.Font, theComment.Font.Size);
    return roundedBox(measureText(font, theComment.Comment.join(u'\n'), at));
}

void TAnnotation::Draw()
{
    if (!OffsetScalePointEvent || !Canvas)
        return;
    QPainter& g = *Canvas;
    // Paired with restore at the end, so the caller's pen, brush and font come back. The early
    // return stands before it to keep the pair balanced.
    g.save();
    const auto toScreen = [this](double X, double Y) {
        QPoint p;
        OffsetScalePointEvent(X, Y, p, this);
        return p;
    };

    for (std::size_t i = 0; i < comments_.size(); ++i) {
        TCommentInfo& c = comments_[i];
        // The colour is chosen per item without touching the comment's font or LineColor: painting
        // must not change what GetText writes.
        TColor color = c.Font.Color;
        // Selection is tested first, so a selected comment shows SelectionColor even in a cell
        // annotation.
        if (selected_ == ats_Comment && selectedIndex_ == static_cast<int>(i))
            color = SelectionColor;
        else if (CellAnnotation)
            color = LineColor;
        CADCanvas = false;

        const QPointF origin = toScreen(c.X, c.Y);
        const int zs = truncToInt(c.Font.Size * Zoom);
        const QString text = c.Comment.join(u'\n');
        const bool showText = zs >= 6;
        QFont font;
        QRectF textBox;
        QRectF box;
        if (showText) {
            font = commentFont(c.Font, zs);
            textBox = measureText(font, text, origin);
            // Only the border moves outwards; the text keeps its place. A pen width of 2 adds 4 on
            // each side, so text of 100 by 20 gets a box of 108 by 28.
            const qreal grow = c.Width + 2;
            box = textBox.adjusted(-grow, -grow, grow, grow);
        } else {
            // Too small to read: the box keeps its zoomed size and lines stand in for the text.
            const QRectF unzoomed = measureText(commentFont(c.Font, c.Font.Size), text, origin);
            box = QRectF(origin, QSizeF(unzoomed.width() * Zoom, unzoomed.height() * Zoom));
        }
        const QPen pen = CreateStylePen(color, c.Width, c.Style);
        g.fillRect(box, Qt::white);
        if (showText) {
            g.setFont(font);
            g.setPen(paintColor(color));
            g.drawText(textBox, TextFlags, text);
        } else {
            const int lines = static_cast<int>(c.Comment.size());
            // Dividing by lines + 1 also covers a comment without lines. A height of 20 with three
            // lines gives a spacing of 5. A box too low for one pixel per step gives 0 and gets no
            // lines.
            const int spacing = truncToInt(box.height() / (lines + 1));
            if (spacing > 0) {
                g.setPen(pen);
                for (int k = 1; k <= lines + 1; ++k) {
                    const qreal y = origin.y() + k * spacing;
                    g.drawLine(QPointF(origin.x() + 4, y), QPointF(origin.x() + box.width() - 6, y));
                }
            }
        }
        g.setPen(pen);
        g.setBrush(Qt::NoBrush);
        g.drawRect(box);
        // The arrow pass below needs this box for attached starts, so it must be stored before any
        // arrow is drawn.
        c.Box = roundedBox(box);
    }

    const double headSize = ArrowHeadSize();
    for (std::size_t i = 0; i < arrows_.size(); ++i) {
        const TArrowInfo& a = arrows_[i];
        const std::size_t n = a.PointList.size();
        // Keeps n - 2 below from wrapping round and leaves no arrow without a direction to work
        // from.
        if (n < 2)
            continue;
        const bool selected = selected_ == ats_Arrow && selectedIndex_ == static_cast<int>(i);
        QPolygon points(static_cast<int>(n));
        // Testing both ranges here keeps getArrowStart from throwing on a missing comment in the
        // middle of painting. An arrow that fails the test starts at its own first point.
        const bool attached = a.Associated >= 0 && a.Associated < CommentCount() && a.AssociatedPosition >= 0
            && a.AssociatedPosition <= 7;
        points[0] = attached ? getArrowStart(a.Associated, a.AssociatedPosition)
                             : toScreen(a.PointList[0].X, a.PointList[0].Y);
        for (std::size_t k = 1; k < n; ++k)
            points[static_cast<int>(k)] = toScreen(a.PointList[k].X, a.PointList[k].Y);
        g.setPen(CreateStylePen(selected ? SelectionColor : a.Color, a.Width, a.Style));
        g.setBrush(Qt::NoBrush);
        g.drawPolyline(points);

        const QPointF tip = points[static_cast<int>(n - 1)];
        // Taken from the screen points, so a two-point attached arrow points away from the
        // comment's box, not from its stored start.
        const QPointF before = points[static_cast<int>(n - 2)];
        const double dx = tip.x() - before.x();
        const double dy = tip.y() - before.y();
        const double d = std::hypot(dx, dy);
        // Two equal screen points give no direction and would divide by zero; the line is already
        // drawn, only the head is left out.
        if (d == 0)
            continue;
        const double ux = dx / d;
        const double uy = dy / d;
        // Steps back from the tip along the unit vector, then half a head to each side at right
        // angles. From (0, 0) to (100, 0) with size 10, the base is (90, 0) and the wings are (90,
        // -5) and (90, 5).
        const double baseX = tip.x() - headSize * ux;
        const double baseY = tip.y() - headSize * uy;
        const double half = headSize / 2;
        const QPoint wing1(roundHalfEvenInt(baseX + half * uy), roundHalfEvenInt(baseY - half * ux));
        const QPoint wing2(roundHalfEvenInt(baseX - half * uy), roundHalfEvenInt(baseY + half * ux));
        const QPoint head[3] = { tip.toPoint(), wing1, wing2 };
        // The head keeps the arrow's own colour even when the arrow is selected.
        g.setPen(Qt::NoPen);
        g.setBrush(CreateGPSolidBrush(a.Color, false));
        g.drawPolygon(head, 3);
    }

    for (std::size_t i = 0; i < highlights_.size(); ++i) {
        const THighlightInfo& h = highlights_[i];
        const auto& p = h.PointList;
        // Outline and fill are kept apart because selection recolours the outline alone, while a
        // cell annotation recolours both.
        TColor penColor = h.Color;
        TColor fillColor = h.Color;
        if (selected_ == ats_Highlight && selectedIndex_ == static_cast<int>(i)) {
            penColor = SelectionColor;
        } else if (CellAnnotation) {
            penColor = LineColor;
            fillColor = LineColor;
        }
        const QPen pen = CreateStylePen(penColor, h.Width, h.Style);

        const auto drawCircle = [&](double cx, double cy, double r) {
            const QPoint a = toScreen(roundHalfEven(cx - r), roundHalfEven(cy - r));
            const QPoint b = toScreen(roundHalfEven(cx + r), roundHalfEven(cy + r));
            // The conversion may flip an axis, so the corners are put in order first. QRect counts
            // both edge pixels: corners (10, 10) and (30, 30) give a width of 21, and taking off 1
            // makes the ellipse 20 wide.
            const QRect square = QRect(a, b).normalized();
            const QRect ellipse(square.topLeft(), QSize(square.width() - 1, square.height() - 1));
            g.setPen(Qt::NoPen);
            g.setBrush(CreateGPHatchBrush(fillColor, 255, false));
            g.drawEllipse(ellipse);
            g.setPen(pen);
            g.setBrush(Qt::NoBrush);
            g.drawEllipse(ellipse);
        };

        switch (h.Action) {
        case daCircle1: {
            if (p.size() < 3)
                break;
            GKernel::CircleEq circle;
            // A start value of -1 fails the test below if the call leaves the radius unset.
            circle.Rad = -1;
            GKernel::CircleEquation(1, { p[0].X, p[0].Y }, { p[1].X, p[1].Y }, { p[2].X, p[2].Y }, circle);
            // Points in a line have no circle: the shape is skipped.
            if (circle.Rad > 0 && std::isfinite(circle.Rad))
                drawCircle(circle.CP.X, circle.CP.Y, circle.Rad);
            break;
        }
        case daCircleCtr:
            if (p.size() >= 2)
                drawCircle(p[0].X, p[0].Y, RealPointDistance(p[0], p[1]));
            break;
        case daRect1: {
            if (p.size() < 3)
                break;
            const QPoint s0 = toScreen(p[0].X, p[0].Y);
            const QPoint s1 = toScreen(p[1].X, p[1].Y);
            const QPoint s2 = toScreen(p[2].X, p[2].Y);
            // The fourth corner completes a parallelogram: (0, 0), (10, 0) and (10, 5) give (0,
            // 5). The fifth repeats the first to close the polyline; the fill uses only four.
            const QPoint corners[5] = { s0, s1, s2, s2 - (s1 - s0), s0 };
            g.setPen(Qt::NoPen);
            g.setBrush(fillBrush(fillColor, h.FillStyle));
            g.drawPolygon(corners, 4);
            g.setPen(pen);
            g.setBrush(Qt::NoBrush);
            g.drawPolyline(corners, 5);
            break;
        }
        default: {
            QPolygon polygon;
            polygon.reserve(static_cast<int>(p.size()));
            for (const TKroRealPoint& point : p)
                polygon << toScreen(point.X, point.Y);
            g.setPen(Qt::NoPen);
            g.setBrush(CreateGPHatchBrush(fillColor, 255, false));
            g.drawPolygon(polygon);
            g.setPen(pen);
            g.setBrush(Qt::NoBrush);
            g.drawPolygon(polygon);
            break;
        }
        }
    }
    g.restore();
}

} // namespace zorvex
