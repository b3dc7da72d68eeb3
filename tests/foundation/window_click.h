#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zorvex::test {

// A click as the window system delivers it: to the window under the mouse, which hands it to an
// open drop-down or popup menu, at a point of Target.
inline void clickThroughWindow(QWidget* Target, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
{
    QWidget* w = Target->window();
    QTest::mouseClick(w->windowHandle(), Button, Qt::NoModifier, Target->mapTo(w, At));
}

} // namespace zorvex::test
