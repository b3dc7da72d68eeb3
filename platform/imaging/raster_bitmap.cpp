/*
 * Keeps a page's pixels together with a logical depth and resolution that can differ from what the
 * QImage itself says.
 */
#include "platform/imaging/raster_bitmap.h"

namespace zorvex {

RasterBitmap::RasterBitmap(QImage image, int bitsPerPixel, int xRes, int yRes)
    : xRes_(xRes)
    , yRes_(yRes)
{
    setImage(std::move(image), bitsPerPixel);
}

void RasterBitmap::reset()
{
    *this = RasterBitmap();
}

void RasterBitmap::setImage(QImage image, int bitsPerPixel)
{
    image_ = std::move(image);
    // Reads the format of the image just moved in, so the assignment above has to come first.
    bits_ = bitsPerPixel > 0 ? bitsPerPixel : naturalBits(image_.format());
}

void RasterBitmap::setResolution(int xRes, int yRes)
{
    xRes_ = xRes;
    yRes_ = yRes;
}

qint64 RasterBitmap::logicalSize() const
{
    if (!isAllocated())
        return 0;
    // A row of 101 pixels at 4 bits has 404 bits, which fill 13 words or 52 bytes.
    const qint64 rowBytes = ((qint64(width()) * bits_ + 31) / 32) * 4;
    return rowBytes * height();
}

int RasterBitmap::naturalBits(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    // RGB32 stores four bytes per pixel but only three carry colour, so it counts as 24.
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 24;
    default:
        return 32;
    }
}

} // namespace zorvex
