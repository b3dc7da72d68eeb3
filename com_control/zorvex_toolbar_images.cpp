/*
 * Paints the toolbar's icons in code instead of loading them from image files. ZorvexToolbarImages
 * prepares a clear image and a fresh painter for each index and passes both to draw, whose switch
 * picks the shape, so a case number is also the image's position in the returned list. Because no
 * painter is reused, the pen, brush and font one icon sets cannot reach the next. The help and
 * about icons draw text, for which Qt needs a running QGuiApplication.
 */
#include "com_control/zorvex_toolbar_images.h"

#include <QPainter>
#include <QPainterPath>

namespace zorvex {

namespace {

const QColor ink(0x20, 0x30, 0x60);
const QColor accent(0xD0, 0x40, 0x20);
const QColor paper(0xF4, 0xF1, 0xE6);

// Two strokes of 4 by 4 around the centre, in whatever pen the caller has set.
void cross(QPainter& p, QPointF c)
{
    p.drawLine(c + QPointF(-2, -2), c + QPointF(2, 2));
    p.drawLine(c + QPointF(-2, 2), c + QPointF(2, -2));
}

// Leaves the ink pen and the paper brush set, so callers choose their own pen afterwards. The half
// coordinates centre a one-unit outline on whole pixels, which keeps it sharp under antialiasing.
void sheet(QPainter& p)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
}

void draw(QPainter& p, int index)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen line(accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (index) {
    case 0: // count
        p.setPen(line);
        cross(p, {4.5, 4.5});
        cross(p, {11.5, 5.5});
        cross(p, {7.5, 11.5});
        break;
    case 1: // continuous length
        p.setPen(line);
        p.drawPolyline(QPolygonF({{2, 13}, {6, 5}, {10, 10}, {14, 3}}));
        break;
    case 2: // section length
        p.setPen(line);
        p.drawLine(QPointF(2, 12), QPointF(7, 4));
        p.drawLine(QPointF(9, 12), QPointF(14, 4));
        break;
    case 3: // area
        p.setPen(QPen(accent, 1.2));
        // The alpha of 90 leaves the fill translucent, so the toolbar shows through it inside the
        // solid outline.
        p.setBrush(QColor(0xD0, 0x40, 0x20, 90));
        p.drawPolygon(QPolygonF({{2, 12}, {5, 3}, {13, 4}, {14, 13}}));
        break;
    case 4: // scale: a rule
        p.setPen(QPen(ink, 1));
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 5.5, 13, 5));
        // Ticks stand at 3.5, 5.5 and so on to 13.5. Those from x = 3, 7 and 11 leave remainder 3
        // and reach down to 9; the ones between stop at 7.5.
        for (int x = 3; x < 15; x += 2)
            p.drawLine(QPointF(x + 0.5, 5.5), QPointF(x + 0.5, x % 4 == 3 ? 9 : 7.5));
        break;
    case 5: // setup: a gear
        p.setPen(QPen(ink, 1.4));
        p.setBrush(paper);
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
        // Each tooth is the same upward stroke turned about the centre: i = 2 turns it by 90
        // degrees, so it runs from (12.5, 8) to (15, 8). Save and restore keep the shifts and
        // turns from adding up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -4.5), QPointF(0, -7));
            p.restore();
        }
        break;
    case 6: // open drawing: a folder
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xE8, 0xC0, 0x50));
        p.drawPolygon(QPolygonF({{1.5, 4.5}, {6, 4.5}, {7.5, 6}, {14.5, 6}, {14.5, 13.5}, {1.5, 13.5}}));
        break;
    case 7: // manage drawings: stacked sheets
        p.setPen(QPen(ink, 1));
        p.setBrush(paper);
        // Drawn from back to front: the opaque paper of each later sheet covers part of the one
        // before, so the order makes the stack.
        p.drawRect(QRectF(5.5, 1.5, 9, 10));
        p.drawRect(QRectF(3.5, 3.5, 9, 10));
        p.drawRect(QRectF(1.5, 5.5, 9, 9));
        break;
    case 8: // print
    case 9: // print setup
        p.setPen(QPen(ink, 1));
        p.setBrush(paper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xA0, 0xA8, 0xB8));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(paper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        // Print setup is the same printer with one accent stroke added on its body.
        if (index == 9) {
            p.setPen(line);
            p.drawLine(QPointF(11, 9), QPointF(14, 9));
        }
        break;
    case 10: // help
    case 11: // about
        p.setPen(QPen(ink, 1));
        p.setBrush(index == 10 ? QColor(0x40, 0x80, 0xD0) : QColor(0x40, 0xA0, 0x60));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(Qt::white, 1.8));
        // The size is in points, so the glyph's height in pixels follows the image's resolution.
        p.setFont(QFont(QStringLiteral("Sans"), 7, QFont::Bold));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, index == 10 ? QStringLiteral("?") : QStringLiteral("i"));
        break;
    case 12: // change scale
        sheet(p);
        p.setPen(line);
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
        p.drawLine(QPointF(12, 4), QPointF(8.5, 4.5));
        p.drawLine(QPointF(12, 4), QPointF(11.5, 7.5));
        break;
    case 13: // change style
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(i == 0 ? accent : i == 1 ? ink : QColor(0x40, 0xA0, 0x60), 2.2));
            p.drawLine(QPointF(2, 4 + i * 4), QPointF(14, 4 + i * 4));
        }
        break;
    case 14: // select drawing
        sheet(p);
        p.setPen(QPen(accent, 1.4));
        p.drawLine(QPointF(5, 8), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(11, 5));
        break;
    case 15: // browse: a globe
    case 18: // web
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0x80, 0xB8, 0xE8));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 3, 6.5);
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case 16: // new project
        sheet(p);
        p.setPen(QPen(accent, 1.6));
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    case 17: // replace drawing
        sheet(p);
        p.setPen(line);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one
        // runs from 30 to 310 degrees and leaves a gap of 80 on the right.
        p.drawArc(QRectF(4.5, 4.5, 7, 7), 30 * 16, 280 * 16);
        break;
    // ZorvexToolbarImages passes 0 to 19, so from there only 19 arrives here.
    default: // test
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0x40, 0xA0, 0x60));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    }
}

} // namespace

std::vector<QImage> ZorvexToolbarImages()
{
    std::vector<QImage> images;
    // A further icon needs its own case in draw as well as a higher limit here; otherwise it gets
    // the default square.
    for (int i = 0; i < 20; ++i) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A QImage made from a size and format starts with undefined pixels, so it must be cleared
        // before painting.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter, i);
        // Ended before the image is copied into the list, so that the copy is taken from a
        // finished drawing.
        painter.end();
        images.push_back(image);
    }
    return images;
}

} // namespace zorvex
