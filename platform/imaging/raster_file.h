#pragma once

#include "platform/imaging/raster_bitmap.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reading and writing raster files: TIFF (every compression libtiff has, multi-page, fill order,
// orientation) and our own CALS type 1 reader on libtiff; PNG, JPEG, BMP and the other formats of
// Qt's image readers. Every function answers a status of raster_status.h.
namespace zorvex {

// File format numbers as stored in file information and passed to saveRasterFile.
namespace RasterFormat {
constexpr int Unknown = 0;
constexpr int GIF = 2;
constexpr int TIF = 3;
constexpr int CMP = 5;
constexpr int BMP = 6;
constexpr int JPEG = 10;
constexpr int CALS = 50;
constexpr int PNG = 75;
// Any other format read through Qt's image readers.
constexpr int Other = 1000;
} // namespace RasterFormat

// What a file says about one of its pages. Width, height and resolutions are those of the picture
// as shown (after the file's orientation is applied); ViewPerspective is the orientation the file
// records (1 top-left).
struct RasterFileInfo {
    int Format = RasterFormat::Unknown;
    QString Name;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    qint64 SizeMem = 0;
    int ViewPerspective = 0;
    int PageNumber = 0;
    int TotalPages = 0;
    int XResolution = 0;
    int YResolution = 0;
};

// Guards against files that claim more than memory can hold: a page whose pixels would need more
// than maxBytes is refused with NoMemory before anything is allocated for it.
struct RasterLoadLimits {
    qint64 maxBytes = qint64(3) << 30;
};

// Pages count from 1; 0 means the first page. A page beyond the file's last is PageNotFound.
int readRasterFileInfo(const QString& path, int page, RasterFileInfo& info);
int loadRasterFile(const QString& path, int page, RasterBitmap& bitmap, RasterFileInfo* info = nullptr,
    const RasterLoadLimits& limits = {});

// The same for a file already in memory; nameHint (a file name) picks the "filter missing" status
// for formats recognised only by their extension.
int readRasterInfo(const QByteArray& bytes, int page, RasterFileInfo& info, const QString& nameHint = {});
int loadRaster(const QByteArray& bytes, int page, RasterBitmap& bitmap, RasterFileInfo* info = nullptr,
    const RasterLoadLimits& limits = {}, const QString& nameHint = {});

// Writes the bitmap safely (temporary file, then rename) as format TIF, PNG, JPEG or BMP, first
// brought to bitsPerPixel (0 keeps its depth). qualityFactor follows the kit's JPEG scale
// (2 best .. 255 smallest; 0 or below a good default). CMP answers CmpFilterMissing.
int saveRasterFile(
    const RasterBitmap& bitmap, const QString& path, int format, int bitsPerPixel = 0, int qualityFactor = 0);

} // namespace zorvex
