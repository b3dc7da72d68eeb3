#pragma once

#include <QString>

namespace zorvex {

// Maximum zoom of a shown raster: 262144 over its larger side, to 2 decimals, times 100.
int DwgMgrMaxZoom(int Width, int Height);

// The turn (hundredths of a degree) that brings a viewer at ViewerRotation to the drawing's
// StoredRotation.
int DwgMgrRotationDelta(int StoredRotation, int ViewerRotation);

// A raster file has changed when rotated or resized; any other file when rotated.
bool DwgMgrDrawingChanged(bool Raster, int Rotation, double Multiplier);

// The name a changed raster is offered to be saved under: the file with the extension ".png".
QString DwgMgrPngName(const QString& FileName);

// The text of the question for a PDF drawing last opened with Acrobat.
QString DwgMgrAcrobatQuestion(const QString& FileName);

} // namespace zorvex
