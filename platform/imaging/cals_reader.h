#pragma once

#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_file.h"

#include <QByteArray>

namespace zorvex {

// CALS type 1 raster files: a 2048-byte header of sixteen 128-byte "name: value" records
// (rtype, rorient, rpelcnt, rdensty, ...) followed by CCITT Group 4 data, decoded by libtiff
// through a TIFF wrapper built in memory. Tiled (type 2) files answer FeatureNotSupported.
bool looksLikeCals(const QByteArray& bytes);
int readCalsInfo(const QByteArray& bytes, RasterFileInfo& info);
int loadCals(const QByteArray& bytes, RasterBitmap& bitmap, RasterFileInfo* info, const RasterLoadLimits& limits);

// A one-page TIFF file image around raw CCITT Group 4 data (min-is-white, one strip).
QByteArray wrapGroup4AsTiff(const QByteArray& g4Data, int width, int height, int xRes, int yRes);

} // namespace zorvex
