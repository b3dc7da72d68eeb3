/*
 * Reports the size and resolution of the primary screen and the area of the monitors together.
 * Both queries look first at one override that the whole process shares.
 */
#include "foundation/screen_info.h"

#include "platform/core/number_text.h"

#include <QGuiApplication>
#include <QScreen>

namespace zorvex {

namespace {
std::optional<ScreenMetrics>& overrideMetrics()
{
    static std::optional<ScreenMetrics> metrics;
    return metrics;
}
} // namespace

ScreenMetrics ScreenInfo::current()
{
    if (overrideMetrics())
        return *overrideMetrics();
    // Keeps the defaults of the struct when there is no primary screen.
    ScreenMetrics m;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m.width = screen->geometry().width();
        m.height = screen->geometry().height();
        m.pixelsPerInch = roundHalfEvenInt(screen->logicalDotsPerInch());
        // TFormPosSaver::Save divides by this value, so zero must not get through.
        if (m.pixelsPerInch <= 0)
            m.pixelsPerInch = 96;
    }
    return m;
}

QRect ScreenInfo::desktop()
{
    if (overrideMetrics())
        return QRect(0, 0, overrideMetrics()->width, overrideMetrics()->height);
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    // With no screens the union stays empty, and the size from current stands in.
    if (all.isEmpty()) {
        const ScreenMetrics m = current();
        all = QRect(0, 0, m.width, m.height);
    }
    return all;
}

// An empty optional ends the override.
void ScreenInfo::setOverride(std::optional<ScreenMetrics> metrics)
{
    overrideMetrics() = metrics;
}

} // namespace zorvex
