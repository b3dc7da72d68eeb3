#pragma once

#include "platform/cad/cad_document.h"

#include <QByteArray>

// HPGL plot files (PLT) read into the CAD model.
namespace zorvex::cad {

// One plotter unit in millimetres; documents read from plot files are in millimetres.
constexpr double HpglUnitMm = 0.025;

// The strokes of a plot file as polylines in model space, coloured by their pen (pen n is colour
// index n), and its labels as texts. Unknown instructions are skipped; bytes that hold no
// instruction at all throw `CadLoadError`.
CadDocument readHpgl(const QByteArray& bytes);

} // namespace zorvex::cad
