#pragma once

#include "platform/core/win_color.h"

#include <QColor>

namespace zorvex {

// A stored Windows colour as Qt paints it; system colour references are resolved through the
// application palette, and clNone becomes a transparent colour.
QColor toQColor(TColor color);

// The Windows colour value of a Qt colour (alpha dropped).
TColor fromQColor(const QColor& color);

} // namespace zorvex
