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

} // namespace zorvex
