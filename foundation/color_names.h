#pragma once

#include "platform/core/win_color.h"

#include <QString>

// Colours by name, over the named-colour table of the shared constants.
namespace zorvex {

// The name of the first row with exactly that colour, else "RGB: r, g, b".
QString ColorToName(TColor Color);
// The colour of the first row whose name matches ignoring case, else clNone.
TColor NameToColor(const QString& Name);

} // namespace zorvex
