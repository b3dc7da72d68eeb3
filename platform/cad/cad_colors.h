#pragma once

#include <QColor>

// The 256 colour numbers of CAD drawings.
namespace zorvex::cad {

// The colour of index 1..255 (7 is white; a renderer shows it in the foreground colour). Indices
// outside that range give white.
QColor aciColor(int index);

// The index nearest to a colour, among 1..255.
int nearestAci(const QColor& color);

} // namespace zorvex::cad
