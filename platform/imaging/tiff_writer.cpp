/*
 * Encodes bitmaps as TIFF pages through libtiff into a byte array. The single-page function wraps
 * a page writer built for one page, so both routes share the same encoding code. Each page sets
 * its tags first, picks photometric and compression from the image format, then sends its rows
 * from top to bottom and closes the directory. Pages must be added in order and the file finished
 * once all of them are in. A failure is remembered, so neither further pages nor finishing can
 * succeed after it.
 */
#include "platform/imaging/tiff_writer.h"

#include "platform/imaging/pixel_access.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_io.h"

#include <QVector>

#include <vector>

namespace zorvex {

namespace {

// Compares the colour channels and ignores alpha; an empty table counts as grey.
bool greyTable(const QVector<QRgb>& table)
{
    for (QRgb c : table) {
        if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
            return false;
    }
    return true;
}

// libtiff reads 1 << BITSPERSAMPLE values from each array, so that tag must be set first and
// entries must match it: 2 for one bit, 256 for eight. It copies the arrays, which may therefore
// be local.
void setPalette(TIFF* tif, const QVector<QRgb>& table, int entries)
{
    const auto n = static_cast<size_t>(entries);
    std::vector<uint16_t> r(n), g(n), b(n);
    for (int i = 0; i < entries; ++i) {
        // Entries missing from a short table become black, so the arrays are always filled.
        const QRgb c = table.value(i, qRgb(0, 0, 0));
        // Multiplying by 257 stretches 8 bits to 16 exactly: 255 * 257 = 65535, and 0 stays 0.
        r[size_t(i)] = uint16_t(qRed(c) * 257);
        g[size_t(i)] = uint16_t(qGreen(c) * 257);
        b[size_t(i)] = uint16_t(qBlue(c) * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
}

// One page as the current directory of tif. page counts from 0; pageCount 1 writes no page marks.
bool writePage(TIFF* tif, const RasterBitmap& bitmap, int page, int pageCount)
{
    const QImage& img = bitmap.image();
    const int w = img.width(), h = img.height();
    if (pageCount > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // Both values must be positive; otherwise the three resolution tags are left out together.
    if (bitmap.xResolution() > 0 && bitmap.yResolution() > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(bitmap.xResolution()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(bitmap.yResolution()));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }

    enum class Layout { Bilevel, Grey, Palette, Rgb, Rgba } layout;
    const QVector<QRgb> table = img.colorTable();
    switch (img.format()) {
    case QImage::Format_Mono:
        layout = Layout::Bilevel;
        break;
    case QImage::Format_Grayscale8:
        layout = Layout::Grey;
        break;
    case QImage::Format_Indexed8:
        layout = Layout::Palette;
        break;
    case QImage::Format_ARGB32:
        layout = Layout::Rgba;
        break;
    // The row loop reads these pixels as 32-bit QRgb, so a format that lands here must store them
    // that way.
    default:
        layout = Layout::Rgb;
        break;
    }

    std::vector<uchar> row;
    const pixels::ColorReader reader(img);
    switch (layout) {
    case Layout::Bilevel: {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        if (greyTable(table)) {
            // Bit 1 is the darker of the two entries in a min-is-white file.
            const bool oneIsDark = greyOf(table.value(1)) <= greyOf(table.value(0));
            TIFFSetField(
                tif, TIFFTAG_PHOTOMETRIC, uint16_t(oneIsDark ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK));
            TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX4));
            // The whole page is one strip, so the Group 4 coding, which describes each row by the
            // one above, runs through without a restart.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
            TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_PACKBITS));
            // The default strip size is worked out from the row size and the codec, so width,
            // bits, samples and compression have to be set before this call.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
            setPalette(tif, table, 2);
        }
        // Rounded up to whole bytes: a width of 10 gives 17 / 8 = 2. QImage pads its scan lines
        // further, and that padding is not written.
        row.resize(size_t(w + 7) / 8);
        break;
    }
    case Layout::Grey:
    case Layout::Palette:
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(
            tif, TIFFTAG_PHOTOMETRIC, uint16_t(layout == Layout::Grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
        // The predictor tag belongs to the codec, so libtiff knows it only after the compression
        // has been set.
        TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_NONE));
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        if (layout == Layout::Palette)
            setPalette(tif, table, 256);
        row.resize(size_t(w));
        break;
    case Layout::Rgb:
    case Layout::Rgba: {
        const int spp = layout == Layout::Rgba ? 4 : 3;
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        if (spp == 4) {
            // Format_ARGB32 holds colours not multiplied by alpha, which is what unassociated
            // alpha declares to a reader.
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
        }
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        row.resize(size_t(w) * size_t(spp));
        break;
    }
    }

    // Rows go out in ascending order, as compressed strips require and as the top-left orientation
    // states.
    for (int y = 0; y < h; ++y) {
        const uchar* src = img.constScanLine(y);
        void* data = row.data();
        switch (layout) {
        case Layout::Bilevel:
            // libtiff may scribble on the buffer it is given; the shared pixels must stay intact.
            std::copy_n(src, row.size(), row.data());
            break;
        case Layout::Grey:
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = uchar(qRed(reader.at(src, x)));
            break;
        case Layout::Palette:
            std::copy_n(src, w, row.data());
            break;
        case Layout::Rgb:
        case Layout::Rgba: {
            const int spp = layout == Layout::Rgba ? 4 : 3;
            const QRgb* line = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < w; ++x) {
                uchar* d = row.data() + size_t(x) * size_t(spp);
                d[0] = uchar(qRed(line[x]));
                d[1] = uchar(qGreen(line[x]));
                d[2] = uchar(qBlue(line[x]));
                if (spp == 4)
                    d[3] = uchar(qAlpha(line[x]));
            }
            break;
        }
        }
        if (TIFFWriteScanline(tif, data, uint32_t(y), 0) < 0)
            return false;
    }
    // Writing the directory also leaves libtiff with a fresh one, so the next page starts without
    // this page's tags.
    return TIFFWriteDirectory(tif) == 1;
}

} // namespace

// An unallocated bitmap is answered before a writer is opened on out. If adding the page fails,
// that status is returned and the file is not finished.
int writeTiff(const RasterBitmap& bitmap, QByteArray& out)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    TiffPageWriter writer(out, 1);
    const int status = writer.addPage(bitmap);
    return status == RasterStatus::Success ? writer.finish() : status;
}

TiffPageWriter::TiffPageWriter(QByteArray& out, int pageCount)
    : file_(TiffMemoryFile::openForWriting(out))
    , pageCount_(pageCount)
{
}

// Defined here because the header only forward-declares TiffMemoryFile, and unique_ptr needs the
// complete type to delete it.
TiffPageWriter::~TiffPageWriter() = default;

// written_ doubles as the zero-based number of the page being added and goes up only after the
// page is completely written. With pageCount 3 the pages are numbered 0, 1 and 2, and a fourth
// call fails.
int TiffPageWriter::addPage(const RasterBitmap& bitmap)
{
    if (!bitmap.isAllocated()) {
        failed_ = true;
        return RasterStatus::NoBitmap;
    }
    // The page number tag holds 16 bits.
    if (failed_ || !file_ || written_ >= pageCount_ || pageCount_ > 0xFFFF) {
        failed_ = true;
        return RasterStatus::FileWriteError;
    }
    // The results of setting tags are not looked at one by one; the file's error text is checked
    // too, so a page can fail even when its rows and directory were reported as written.
    if (!writePage(file_->tiff(), bitmap, written_, pageCount_) || !file_->lastError().isEmpty()) {
        failed_ = true;
        return RasterStatus::FileWriteError;
    }
    ++written_;
    return RasterStatus::Success;
}

// Works once: file_ is released afterwards, so a later call here or to addPage answers
// FileWriteError.
int TiffPageWriter::finish()
{
    if (failed_ || !file_ || written_ != pageCount_)
        return RasterStatus::FileWriteError;
    const bool ok = file_->finish();
    file_.reset();
    return ok ? RasterStatus::Success : RasterStatus::FileWriteError;
}

} // namespace zorvex
