#pragma once

#include <QIcon>
#include <QString>

namespace zorvex {

// The print preview's tool-bar images, drawn for the screen's resolution. Kind is the button's
// name ("sbPrint", "sbPDF", ...); an unknown kind gives an empty icon.
QIcon PreviewGlyph(const QString& Kind);

} // namespace zorvex
