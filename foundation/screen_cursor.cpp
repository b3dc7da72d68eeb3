/*
 * Swaps the application's override cursor for the life of a guard object; Qt stacks these cursors,
 * so a guard pops in its destructor just what it pushed.
 */
#include "foundation/screen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zorvex {

ScreenCursorGuard::ScreenCursorGuard()
{
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        pushed_ = true;
    }
}

ScreenCursorGuard::~ScreenCursorGuard()
{
    if (pushed_)
        QGuiApplication::restoreOverrideCursor();
}

WaitCursorGuard::WaitCursorGuard()
{
    // Without a GUI application there is no cursor to set, and the guard does nothing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        pushed_ = true;
    }
}

WaitCursorGuard::~WaitCursorGuard()
{
    if (pushed_)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace zorvex
