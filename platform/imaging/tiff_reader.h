#pragma once

#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_file.h"

#include <QByteArray>

namespace zorvex {

// TIFF files on libtiff. Pages count from 1 (0 is the first page). The page count is the number
// of image directories, whatever the pages' own page-number tags say. Two-level pages are read
// straight into a packed one-bit image; the file's orientation is applied.
int readTiffInfo(const QByteArray& bytes, int page, RasterFileInfo& info);
int loadTiff(
    const QByteArray& bytes, int page, RasterBitmap& bitmap, RasterFileInfo* info, const RasterLoadLimits& limits);

// The page count alone; 0 when the bytes are no readable TIFF.
int tiffPageCount(const QByteArray& bytes);

} // namespace zorvex
