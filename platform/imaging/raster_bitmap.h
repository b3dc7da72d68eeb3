#pragma once

#include <QImage>
#include <QtGlobal>

namespace zorvex {

// One raster page in memory, always held top-left (row 0 is the top of the picture).
//
// The pixels live in a QImage of one of these formats:
// - Format_Mono: two-level pictures (scans, faxes). They stay packed at one bit per pixel
//   whatever their logical depth: a two-level page counts as 8 bits per pixel once converted
//   (its two colour-table entries are its only colours), so a 35000 x 35000 scan keeps 153 MB
//   instead of 1.2 GB.
// - Format_Grayscale8, Format_Indexed8: 8-bit grey and palette pictures (a 4-bit palette is
//   held as Indexed8 with at most 16 colours).
// - Format_RGB32, Format_ARGB32: 24- and 32-bit colour.
// Copies share the pixels until one of them is changed (QImage's implicit sharing).
class RasterBitmap {
public:
    RasterBitmap() = default;
    // bitsPerPixel 0 takes the natural depth of the image's format.
    explicit RasterBitmap(QImage image, int bitsPerPixel = 0, int xRes = 0, int yRes = 0);

    bool isAllocated() const { return !image_.isNull(); }
    void reset();

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    // The logical depth callers see (1, 4, 8, 24 or 32).
    int bitsPerPixel() const { return isAllocated() ? bits_ : 0; }
    void setBitsPerPixel(int bits) { bits_ = bits; }
    // A two-level picture held packed while counting as 8 bits per pixel.
    bool isPackedEightBit() const { return image_.format() == QImage::Format_Mono && bits_ == 8; }

    const QImage& image() const { return image_; }
    // Replaces the pixels; bitsPerPixel 0 takes the format's natural depth.
    void setImage(QImage image, int bitsPerPixel = 0);

    int xResolution() const { return xRes_; }
    int yResolution() const { return yRes_; }
    void setResolution(int xRes, int yRes);

    // The view perspective recorded for the raster (1 top-left); pixels stay top-left.
    int viewPerspective() const { return viewPerspective_; }
    void setViewPerspective(int value) { viewPerspective_ = value; }

    // Bytes the pixels take at their logical depth, rows padded to four bytes.
    qint64 logicalSize() const;

    static int naturalBits(QImage::Format format);

private:
    QImage image_;
    int bits_ = 0;
    int xRes_ = 0;
    int yRes_ = 0;
    int viewPerspective_ = 1;
};

} // namespace zorvex
