/*
 * Keeps one rubber band shape and paints it on a transparent child widget laid over a viewer.
 * DrawBand and EraseBand change the stored shape and request a repaint around it; the drawing
 * itself happens later in paintEvent, band first and then the OnPaintOverlay callback. Attach
 * moves the overlay to another viewer, where an event filter keeps it at the viewer's size and
 * above its siblings.
 */
#include "takeoff_windows/kro_band_overlay.h"

#include "foundation/qt_color.h"

#include <QEvent>
#include <QPainter>

namespace zorvex {

TKroBandOverlay::TKroBandOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BandOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TKroBandOverlay::Attach(QWidget* Viewer)
{
    // This must come before setParent, because afterwards parentWidget() no longer gives the old
    // viewer.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(Viewer);
    if (Viewer) {
        Viewer->installEventFilter(this);
        setGeometry(Viewer->rect());
        // Qt hides a widget when its parent changes, so it has to be shown again.
        show();
        raise();
    }
}

bool TKroBandOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A child the viewer gains later (the CAD image of a newly loaded drawing) goes on top of
        // its siblings: the overlay goes back over it.
        if (type == QEvent::Resize || type == QEvent::ChildAdded || type == QEvent::ChildPolished)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

QRect TKroBandOverlay::bounds(const TKroBandShape& Band)
{
    QRect r = QRect(Band.A, Band.B).normalized();
    if (Band.Count > 1)
        r = r.united(QRect(Band.B, Band.C).normalized());
    // Leaves room for the snap square, whose half side is 5 times the width, plus 2 pixels. Width
    // 3 gives 17; width 0 counts as 1 and gives 7.
    const int m = 5 * std::max(1, Band.Width) + 2;
    return r.adjusted(-m, -m, m, m);
}

void TKroBandOverlay::DrawBand(const TKroBandShape& Band)
{
    band_ = Band;
    update(bounds(Band));
}

void TKroBandOverlay::EraseBand(const TKroBandShape& Band)
{
    // Erasing a shape other than the stored one only repaints its area, so the current band stays.
    if (band_ && *band_ == Band)
        band_.reset();
    update(bounds(Band));
}

void TKroBandOverlay::PaintBand(QPainter& Painter, const TKroBandShape& Band)
{
    QPen pen(toQColor(Band.Color));
    pen.setWidth(std::max(1, Band.Width));
    Painter.setPen(pen);
    Painter.setBrush(Qt::NoBrush);
    if (Band.Snap) {
        const int h = 5 * std::max(1, Band.Width);
        const QPoint b = Band.B;
        // The first corner is repeated because a polyline does not close itself.
        const QPoint corners[]
            = { b + QPoint(-h, -h), b + QPoint(h, -h), b + QPoint(h, h), b + QPoint(-h, h), b + QPoint(-h, -h) };
        Painter.drawPolyline(corners, 5);
    }
    if (Band.Count > 0)
        Painter.drawLine(Band.A, Band.B);
    if (Band.Count > 1)
        Painter.drawLine(Band.B, Band.C);
}

void TKroBandOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (band_)
        PaintBand(painter, *band_);
    if (OnPaintOverlay)
        OnPaintOverlay(painter);
}

} // namespace zorvex
