#pragma once

#include <QCursor>

// The system's own screen cursors 1781..1789 (crKroCursor1 … crKroEdit), drawn at the size the
// screen's pixel density asks for.
namespace zorvex {

// Cursor size in pixels for a screen density: 32 up to 120 dpi, 48 up to 168, else 64.
int kroCursorSize(int pixelsPerInch);

// The cursor of a number 1781..1789 at the given size (32, 48 or 64; other sizes are drawn as the
// nearest of them); other numbers give the arrow cursor.
QCursor kroCursor(int number, int size);
// The same at the size of the primary screen.
QCursor kroCursor(int number);

} // namespace zorvex
