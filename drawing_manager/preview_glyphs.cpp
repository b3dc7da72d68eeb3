/*
 * Paints tool-bar icons with QPainter instead of loading image files. Coordinates are written on a
 * 20 by 20 grid and multiplied by a scale factor just before drawing, so one set of numbers serves
 * different icon sizes. A chain of comparisons on the kind picks the picture, and small helpers
 * draw the recurring parts. Pen and brush persist from one call to the next, so the order of
 * drawing steps decides both colours and what covers what.
 */
#include "drawing_manager/preview_glyphs.h"

#include "foundation/adv_base_dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zorvex {

namespace {

// A sheet of paper with a folded corner, the base of several images.
void sheet(QPainter& p, double s, const QRectF& r)
{
    // The rectangle is in grid units, and the top right corner is cut by 3 units: for (3.5, 1.5,
    // 13, 17) the cut runs from (13.5, 1.5) to (16.5, 4.5).
    QPainterPath path;
    path.moveTo(r.left() * s, r.top() * s);
    path.lineTo((r.right() - 3) * s, r.top() * s);
    path.lineTo(r.right() * s, (r.top() + 3) * s);
    path.lineTo(r.right() * s, r.bottom() * s);
    path.lineTo(r.left() * s, r.bottom() * s);
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(path);
    // Clears the brush so that outlines the caller draws next stay unfilled.
    p.setBrush(Qt::NoBrush);
}

// Unlike sheet, this takes points already multiplied by the scale. Filling with the pen's colour
// makes the head match the line it ends.
void arrowHead(QPainter& p, QPointF tip, QPointF back1, QPointF back2)
{
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back1);
    path.lineTo(back2);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

} // namespace

QIcon PreviewGlyph(const QString& Kind)
{
    const int size = ScaleToScreen(20);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With a size of 30 pixels s is 1.5, and the 1.4-unit pen becomes 2.1 pixels wide.
    const double s = size / 20.0;
    const QColor ink(0x33, 0x4E, 0x7A);
    const QColor red(0xC8, 0x32, 0x2D);
    const QColor accent(0x3C, 0x78, 0xD8);
    const QPen pen(ink, 1.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QPointF(x1 * s, y1 * s), QPointF(x2 * s, y2 * s));
    };
    const auto text = [&](const QRectF& r, const QString& t, const QColor& c, double px, bool bold = true) {
        QFont font(QStringLiteral("Sans"));
        font.setBold(bold);
        // QFont accepts only pixel sizes above zero, hence the floor of 1.
        font.setPixelSize(std::max(1, int(px * s)));
        p.setFont(font);
        p.setPen(c);
        p.drawText(QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s), Qt::AlignCenter, t);
        // Puts back the ink pen, not the pen set before the call, so a branch wanting another
        // colour sets it after the text.
        p.setPen(pen);
    };
    const QString k = Kind;
    if (k == QLatin1String("sbPrint")) {
        p.drawRect(QRectF(5 * s, 2.5 * s, 10 * s, 5 * s));
        p.setBrush(QColor(0xD8, 0xDE, 0xE8));
        p.drawRoundedRect(QRectF(2 * s, 7.5 * s, 16 * s, 7 * s), 1.5 * s, 1.5 * s);
        // Painted after the body, the white sheet hides it from 12 to 14.5 and hangs out below.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5 * s, 12 * s, 10 * s, 6 * s));
        line(7, 14.5, 13, 14.5);
    } else if (k == QLatin1String("sbPDF")) {
        sheet(p, s, QRectF(3.5, 1.5, 13, 17));
        p.fillRect(QRectF(1.5 * s, 9 * s, 17 * s, 7 * s), red);
        text(QRectF(1.5, 9, 17, 7), QStringLiteral("PDF"), Qt::white, 6.5);
    } else if (k == QLatin1String("sbPrintSetup")) {
        p.setBrush(QColor(0xD8, 0xDE, 0xE8));
        p.drawRoundedRect(QRectF(2 * s, 6 * s, 13 * s, 7 * s), 1.5 * s, 1.5 * s);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4.5 * s, 2.5 * s, 8 * s, 3.5 * s));
        p.setPen(QPen(accent, 2 * s, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(14.5 * s, 14.5 * s), 3 * s, 3 * s);
        p.drawPoint(QPointF(14.5 * s, 14.5 * s));
    } else if (k == QLatin1String("sbOptions")) {
        for (int row = 0; row < 3; ++row) {
            const double y = 4.5 + row * 5.5;
            line(2.5, y, 17.5, y);
            // The white fill hides the slider line behind the knob.
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF((row == 1 ? 12.5 : 7) * s, y * s), 2 * s, 2 * s);
            p.setBrush(Qt::NoBrush);
        }
    } else if (k == QLatin1String("sbMargins")) {
        sheet(p, s, QRectF(3, 1.5, 14, 17));
        p.setPen(QPen(accent, 1 * s, Qt::DashLine));
        p.drawRect(QRectF(5.5 * s, 5 * s, 9 * s, 11 * s));
    } else if (k == QLatin1String("sbPort_Land")) {
        sheet(p, s, QRectF(2, 2, 9, 12));
        p.setBrush(QColor(0xE8, 0xEE, 0xF8));
        p.drawRect(QRectF(6 * s, 10 * s, 12 * s, 8 * s));
        p.setBrush(Qt::NoBrush);
    } else if (k == QLatin1String("sbFont")) {
        text(QRectF(1, 1, 18, 18), QStringLiteral("A"), ink, 15);
        p.setPen(QPen(red, 1.6 * s));
        line(4, 17.5, 16, 17.5);
    } else if (k == QLatin1String("sbRotCCW") || k == QLatin1String("sbRotCW")) {
        const bool ccw = k == QLatin1String("sbRotCCW");
        const QRectF arc(4 * s, 4 * s, 12 * s, 12 * s);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 0 and turning 270, or at 180 and turning -270, both arcs stop at the bottom.
        p.drawArc(arc, ccw ? 0 : 180 * 16, ccw ? 270 * 16 : -270 * 16);
        // The head sits where the arc ends, at the bottom, pointing the way it turns.
        if (ccw)
            arrowHead(p, QPointF(13 * s, 16 * s), QPointF(9.5 * s, 13.3 * s), QPointF(9.5 * s, 18.7 * s));
        else
            arrowHead(p, QPointF(7 * s, 16 * s), QPointF(10.5 * s, 13.3 * s), QPointF(10.5 * s, 18.7 * s));
    } else if (k == QLatin1String("sbBorder")) {
        p.setPen(QPen(ink, 2 * s));
        p.drawRect(QRectF(3 * s, 3 * s, 14 * s, 14 * s));
        p.setPen(QPen(ink, 0.8 * s, Qt::DotLine));
        line(10, 5, 10, 15);
        line(5, 10, 15, 10);
    } else if (k == QLatin1String("sbMeasurements")) {
        p.setBrush(QColor(0xF4, 0xD7, 0x6B));
        p.drawRect(QRectF(1.5 * s, 7 * s, 17 * s, 6 * s));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 7; ++i) {
            const double x = 3.5 + i * 2.2;
            // Ticks with even i reach down to 10.5, the odd ones to 9, like the long and short
            // marks of a ruler.
            line(x, 7, x, i % 2 ? 9 : 10.5);
        }
    } else if (k == QLatin1String("sbStyles")) {
        const QColor swatches[] = { red, QColor(0x3C, 0xA0, 0x50), accent };
        for (int row = 0; row < 3; ++row) {
            const double y = 3 + row * 5;
            p.fillRect(QRectF(2.5 * s, y * s, 4 * s, 3.5 * s), swatches[row]);
            // Half the swatch height of 3.5 centres the line on its swatch.
            line(8.5, y + 1.75, 17.5, y + 1.75);
        }
    } else if (k == QLatin1String("sbDrawing")) {
        sheet(p, s, QRectF(2.5, 1.5, 15, 17));
        p.setPen(QPen(ink, 1 * s));
        p.drawEllipse(QPointF(8 * s, 8 * s), 3 * s, 3 * s);
        line(5, 15, 15, 15);
        line(15, 15, 15, 6);
    } else if (k == QLatin1String("sbTakeoff")) {
        QPainterPath area;
        area.moveTo(3 * s, 16 * s);
        area.lineTo(4 * s, 4 * s);
        area.lineTo(12 * s, 3 * s);
        area.lineTo(17 * s, 10 * s);
        area.lineTo(13 * s, 17 * s);
        area.closeSubpath();
        QColor fill = red;
        // An alpha of 70 out of 255 leaves the fill about 27 % opaque.
        fill.setAlpha(70);
        p.setPen(QPen(red, 1.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(area);
    } else if (k == QLatin1String("sbHelp")) {
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1.5 * s, 1.5 * s, 17 * s, 17 * s));
        text(QRectF(1.5, 1.5, 17, 17), QStringLiteral("?"), Qt::white, 13);
    } else if (k == QLatin1String("sbClose")) {
        p.setPen(QPen(red, 2.4 * s, Qt::SolidLine, Qt::RoundCap));
        line(5, 5, 15, 15);
        line(15, 5, 5, 15);
    } else {
        return QIcon();
    }
    // Ends painting before the icon takes the pixmap, so the picture is finished when it is handed
    // over.
    p.end();
    return QIcon(pixmap);
}

} // namespace zorvex
