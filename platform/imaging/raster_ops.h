#pragma once

#include "platform/imaging/raster_bitmap.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QtGlobal>

#include <functional>

// Image operations on a RasterBitmap. Each answers a status of raster_status.h and leaves the
// bitmap as it was when it fails or is stopped.
namespace zorvex {

// Progress of a long operation, called with 0..100. It answers 1 to go on; any other value
// (UserAbort) stops the operation, which then answers that value.
using RasterProgress = std::function<int(int percent)>;

namespace RotateFlags {
// Enlarge the bitmap so that the whole turned picture fits; without it the size stays.
constexpr int Resize = 1;
} // namespace RotateFlags

namespace SizeFlags {
constexpr int Normal = 0; // nearest pixel
constexpr int FavorBlack = 1; // two-level pictures: a target pixel is dark when any pixel it covers is
constexpr int Resample = 2; // area average when shrinking, bilinear when enlarging
constexpr int Bicubic = 4; // treated as Resample
} // namespace SizeFlags

namespace ColorResFlags {
// A palette made for the picture's own colours (its exact colours when there are few enough).
constexpr int OptimizedPalette = 2;
} // namespace ColorResFlags

// Brings any QImage to one of the formats a RasterBitmap holds.
QImage normalizeRasterImage(const QImage& image);

// The picture as shown for a stored orientation (TIFF orientation values 1..8, 1 = as stored).
QImage orientImage(const QImage& image, int orientation);

// Turns the picture by angle hundredths of a degree, clockwise as seen on screen for positive
// angles; new area takes fillColor (nearest palette entry for palette pictures).
int rotateBitmap(RasterBitmap& bitmap, int angle, QRgb fillColor, int flags, const RasterProgress& progress = {});

int resizeBitmap(RasterBitmap& bitmap, int width, int height, int flags, const RasterProgress& progress = {});

// Sharpens by change (1..1000; negative values down to -1000 soften). Two-level pictures stay
// two-level.
int sharpenBitmap(RasterBitmap& bitmap, int change, const RasterProgress& progress = {});

// Grey-scale conversion to 8 bits per pixel; a two-level picture stays packed.
int greyscaleBitmap(RasterBitmap& bitmap, int bits);

// Colour-resolution change to 1, 4, 8, 24 or 32 bits per pixel.
int colorResBitmap(RasterBitmap& bitmap, int bits, int paletteFlags = ColorResFlags::OptimizedPalette);

bool isGreyscaleBitmap(const RasterBitmap& bitmap);

// The number of distinct colours the pixels use; 0 without pixels.
int colorCount(const RasterBitmap& bitmap);

// Grey value of a colour as the grey-scale conversion computes it.
int greyOf(QRgb color);

// A view of sourceRect (which may reach outside the picture; that part shows background) scaled
// to destSize, averaging all the pixels each target pixel covers, so that a line one pixel wide
// darkens the screen pixel it falls in. Only the target is allocated, so a huge two-level page is
// never expanded. Large views are split into bands of rows worked on by up to `threads` threads
// (0: as many as the machine has); the result does not depend on it.
QImage renderRasterView(
    const QImage& source, const QRectF& sourceRect, const QSize& destSize, QRgb background, int threads = 0);

} // namespace zorvex
