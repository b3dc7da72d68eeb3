#pragma once

#include "platform/imaging/raster_bitmap.h"

#include <QByteArray>

namespace zorvex {

// Writes one page as a TIFF file image in memory:
// - two-level pictures (whatever depth they count as; the two levels are the whole picture):
//   one bit per pixel, CCITT Group 4 for black and white or grey pairs, PackBits for a colour pair;
// - grey, palette and colour pictures: LZW-compressed 8-bit grey, 8-bit palette or RGB(A).
// The resolution is written in pixels per inch. Answers a status of raster_status.h.
int writeTiff(const RasterBitmap& bitmap, QByteArray& out);

} // namespace zorvex
