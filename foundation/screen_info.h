#pragma once

#include <QRect>

#include <optional>

namespace zorvex {

// The primary screen as the settings savers and dialogs see it: size in pixels and pixels per inch.
// Tests replace it to run "on a 144-dpi screen".
struct ScreenMetrics {
    int width = 1920;
    int height = 1080;
    int pixelsPerInch = 96;
};

class ScreenInfo {
public:
    static ScreenMetrics current();
    // The union of all monitors; the overridden screen alone while one is set.
    static QRect desktop();
    static void setOverride(std::optional<ScreenMetrics> metrics);
};

} // namespace zorvex
