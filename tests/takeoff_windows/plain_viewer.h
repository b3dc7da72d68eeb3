/*
 * Gives takeoff code a viewer with fixed, simple coordinates, so mouse positions can be worked out
 * by hand. Qt mouse events are passed on through the viewer's callbacks, and painting is a plain
 * white fill.
 */
#pragma once

#include "viewers/custom_viewer.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zorvex::test {

// A viewer without a drawing kit: one drawing unit is one pixel, and its mouse goes to the window.
class PlainViewer : public TKroCustomViewer {
public:
    using TKroCustomViewer::TKroCustomViewer;
    QPoint PointDrawingToScreen(const TKroRealPoint& p) const override
    {
        // Rounds to the nearest pixel, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
    }
    TKroRealPoint PointScreenToDrawing(QPoint p) const override { return { double(p.x()), double(p.y()) }; }
    // 200 units make one inch on both axes, so 250 px is 1.25 in.
    int DpiX() const override { return 200; }
    int DpiY() const override { return 200; }
    bool DrawingLoaded() const override { return true; }
    QCursor TakeoffCursor() const override { return cursor_; }
    void SetTakeoffCursor(const QCursor& value) override { cursor_ = value; }

protected:
    // An unset callback drops the event. Positions are in the viewer's own coordinates, and the
    // viewer passes itself as the sender.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (OnMouseDown)
            OnMouseDown(e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y(), this);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (OnMouseMove)
            OnMouseMove(e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y(), this);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (OnMouseUp)
            OnMouseUp(e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y(), this);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
    }

private:
    QCursor cursor_;
};

} // namespace zorvex::test
