#pragma once

#include "platform/imaging/raster_bitmap.h"

#include <QByteArray>

#include <memory>

namespace zorvex {

class TiffMemoryFile;

// Writes one page as a TIFF file image in memory:
// - two-level pictures (whatever depth they count as; the two levels are the whole picture):
//   one bit per pixel, CCITT Group 4 for black and white or grey pairs, PackBits for a colour pair;
// - grey, palette and colour pictures: LZW-compressed 8-bit grey, 8-bit palette or RGB(A).
// The resolution is written in pixels per inch. Answers a status of raster_status.h.
int writeTiff(const RasterBitmap& bitmap, QByteArray& out);

// Writes a file of several pages into memory, one page after another, each as writeTiff writes
// one; every page of a file of more than one is marked as a page with its number and the count.
// Pages are encoded as they come, so that only one picture needs to be held at a time.
class TiffPageWriter {
public:
    // pageCount: how many pages the file is to have.
    TiffPageWriter(QByteArray& out, int pageCount);
    ~TiffPageWriter();
    TiffPageWriter(const TiffPageWriter&) = delete;
    TiffPageWriter& operator=(const TiffPageWriter&) = delete;

    // Appends the next page; a status of raster_status.h. After a failure no page is taken.
    int addPage(const RasterBitmap& bitmap);
    // Completes the file: Success only when all pageCount pages went in.
    int finish();
    int pagesWritten() const { return written_; }

private:
    std::unique_ptr<TiffMemoryFile> file_;
    int pageCount_ = 0;
    int written_ = 0;
    bool failed_ = false;
};

} // namespace zorvex
