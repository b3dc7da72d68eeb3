#pragma once

// Helpers shared by the open dialog's sources.

#include "platform/core/app_folders.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QString>

namespace zorvex {

inline constexpr int PageChangeMilliseconds = 100;

// The hourglass for the length of a step, put back however the step ends.
class HourglassCursor {
public:
    HourglassCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QGuiApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

inline int randomNagCount()
{
    return int(QRandomGenerator::global()->bounded(5, 11));
}

inline QString docsFolder()
{
    return documentsFolder();
}

inline QString unixPath(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

} // namespace zorvex
