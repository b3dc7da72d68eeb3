/*
 * Builds the program's own mouse cursors as vector shapes and renders them to a pixmap at one of
 * three sizes. A cursor number selects a shape with its hot spot, both in units of a 32 by 32
 * grid; kroCursor scales the two by the same factor, so the active point stays on the same spot of
 * the drawing. Without a size, it is derived from the current screen density.
 */
#include "foundation/kro_cursors.h"

#include "foundation/base_const.h"
#include "foundation/screen_info.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zorvex {

namespace {

// Every shape is drawn on a 32-unit grid and scaled; black strokes over a white halo keep it
// visible on dark and light drawings alike.
void stroke(QPainter& p, const QPainterPath& path, double width)
{
    p.setBrush(Qt::NoBrush);
    // The white pass is 2 units wider and must come first, leaving 1 unit of halo on each side of
    // the black line. A width of 1.5 is drawn as 3.5 white under 1.5 black.
    p.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// The gap is the distance from the centre (16, 16) to each arm. With 4, the upper arm ends at 12
// and the lower one starts at 20; with 0, the arms meet.
QPainterPath crosshair(double gap)
{
    QPainterPath path;
    path.moveTo(16, 1);
    path.lineTo(16, 16 - gap);
    path.moveTo(16, 16 + gap);
    path.lineTo(16, 31);
    path.moveTo(1, 16);
    path.lineTo(16 - gap, 16);
    path.moveTo(16 + gap, 16);
    path.lineTo(31, 16);
    return path;
}

// A positive sign draws a plus in the lens, a negative one a minus, and 0 leaves it empty.
QPainterPath magnifier(int sign)
{
    QPainterPath path;
    path.addEllipse(QPointF(12, 12), 8, 8);
    path.moveTo(18, 18);
    path.lineTo(29, 29);
    if (sign != 0) {
        path.moveTo(8, 12);
        path.lineTo(16, 12);
        if (sign > 0) {
            path.moveTo(12, 8);
            path.lineTo(12, 16);
        }
    }
    return path;
}

QPainterPath hand()
{
    QPainterPath path;
    // Four fingers and a thumb around an open palm.
    for (int i = 0; i < 4; ++i) {
        // The fingers stand at 9, 13.5, 18 and 22.5; the outer two end at 8, the inner two reach
        // up to 6.
        double x = 9 + i * 4.5;
        path.moveTo(x, 16);
        path.lineTo(x, 6 + (i == 0 || i == 3 ? 2 : 0));
    }
    path.moveTo(9, 16);
    path.quadTo(4, 14, 5, 19);
    path.moveTo(22.5, 14);
    path.lineTo(22.5, 22);
    path.quadTo(22, 29, 15, 29);
    path.quadTo(8, 29, 5, 19);
    return path;
}

QPainterPath selectArrow()
{
    QPainterPath path;
    path.moveTo(4, 2);
    path.lineTo(4, 24);
    path.lineTo(10, 18);
    path.lineTo(15, 28);
    path.lineTo(18, 26);
    path.lineTo(13, 17);
    path.lineTo(21, 17);
    path.closeSubpath();
    return path;
}

QPainterPath pencil()
{
    QPainterPath path;
    path.moveTo(3, 29);
    path.lineTo(6, 20);
    path.lineTo(22, 4);
    path.lineTo(28, 10);
    path.lineTo(12, 26);
    path.closeSubpath();
    path.moveTo(6, 20);
    path.lineTo(12, 26);
    return path;
}

struct Shape {
    QPainterPath path;
    QPointF hotSpot; // on the 32-unit grid
    bool dashedBox = false;
};

Shape shapeFor(int number)
{
    switch (number) {
    case crKroCursor1:
        return { crosshair(0), { 16, 16 } };
    case crKroCursor2:
        return { crosshair(4), { 16, 16 } };
    case crKroCursor3: {
        QPainterPath p = crosshair(4);
        // The square spans 13 to 19 and so fits inside the gap, which runs from 12 to 20.
        p.addRect(13, 13, 6, 6);
        return { p, { 16, 16 } };
    }
    case crKroSelect:
        // The hot spot is the arrow's tip, the first point of its path.
        return { selectArrow(), { 4, 2 } };
    case crKroZoomIn:
        return { magnifier(1), { 12, 12 } };
    case crKroZoomOut:
        return { magnifier(-1), { 12, 12 } };
    case crKroHand:
        return { hand(), { 14, 16 } };
    case crKroZoomSelect: {
        Shape s { magnifier(0), { 12, 12 }, true };
        return s;
    }
    case crKroEdit:
        // The hot spot is the pencil's point at the lower left.
        return { pencil(), { 3, 29 } };
    default:
        return {};
    }
}

} // namespace

int kroCursorSize(int pixelsPerInch)
{
    if (pixelsPerInch <= 120)
        return 32;
    if (pixelsPerInch <= 168)
        return 48;
    return 64;
}

QCursor kroCursor(int number, int size)
{
    if (number < crKroCursor1 || number > crKroEdit)
        return QCursor(Qt::ArrowCursor);
    // The limits lie midway between the sizes, and a midpoint goes up: 39 gives 32, 40 gives 48,
    // 56 gives 64.
    size = size < 40 ? 32 : (size < 56 ? 48 : 64);
    Shape shape = shapeFor(number);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double k = size / 32.0;
        p.scale(k, k);
        stroke(p, shape.path, 1.5);
        if (shape.dashedBox) {
            // The selection box sits at the lower right, clear of the lens, and has no white halo.
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawRect(QRectF(18.5, 18.5, 11, 11));
        }
    }
    const double k = size / 32.0;
    // Fractions are cut off: at size 48 the hot spot (3, 29) becomes (4.5, 43.5) and then (4, 43).
    return QCursor(pixmap, int(shape.hotSpot.x() * k), int(shape.hotSpot.y() * k));
}

QCursor kroCursor(int number)
{
    return kroCursor(number, kroCursorSize(ScreenInfo::current().pixelsPerInch));
}

} // namespace zorvex
