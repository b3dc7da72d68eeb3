#pragma once

#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_file.h"

#include <QByteArray>

namespace zorvex {

// PNG, JPEG, BMP and the other formats of Qt's image readers (one page each). The resolution comes
// from the file's own header (PNG pHYs, JPEG JFIF, BMP pixels per metre), 0 when it states none;
// a JPEG's EXIF orientation is applied.
bool qtCanRead(const QByteArray& bytes);
int readQtImageInfo(const QByteArray& bytes, RasterFileInfo& info);
int loadQtImage(const QByteArray& bytes, RasterBitmap& bitmap, RasterFileInfo* info, const RasterLoadLimits& limits);

// format is a Qt writer name ("png", "jpeg", "bmp"); qualityFactor follows the kit's JPEG scale
// (2 best .. 255 smallest, 0 or below the writer's default).
int writeQtImage(const RasterBitmap& bitmap, const char* format, int qualityFactor, QByteArray& out);

// Resolution a PNG, JPEG or BMP header states, in pixels per inch; false when it states none.
bool headerResolution(const QByteArray& bytes, int& xRes, int& yRes);

} // namespace zorvex
