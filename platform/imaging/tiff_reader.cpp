/*
 * Decodes one page of an in-memory TIFF into a RasterBitmap, or reports its page count and
 * properties without decoding pixels. Loading and reading properties both select the page first,
 * then collect its tags into a PageTags and check them before computing sizes. Loading then takes
 * one of two paths: single-sample pages are unpacked here to 1 or 8 bits, and other layouts go
 * through libtiff's RGBA conversion. Both give rows in stored order, and the orientation is
 * applied once at the end. The libtiff handle carries the selected page and the last error through
 * all these steps, so their order matters.
 */
#include "platform/imaging/tiff_reader.h"

#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_io.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zorvex {

namespace {

// The initial values stand for tags the file lacks; a missing width or height stays 0 and is
// refused by checkTags.
struct PageTags {
    uint32_t width = 0, height = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    int xRes = 0, yRes = 0;
};

// Answers whole dots per inch, or 0 for unknown: 118 per centimetre gives 299.72, so 300. The
// negated comparison also catches NaN, and the upper bound keeps the conversion to int in range.
int roundResolution(float value, uint16_t unit)
{
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    const double dpi = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
    return dpi > 1e6 ? 0 : int(std::nearbyint(dpi));
}

PageTags readTags(TIFF* tif)
{
    PageTags t;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.planar);
    // Without a photometric tag the meaning is inferred from the layout: three or more samples are
    // RGB, one-bit data has 0 as white, and anything else has 0 as black.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric))
        t.photometric = t.spp >= 3 ? PHOTOMETRIC_RGB : t.bps == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &t.orientation);
    // Later code relies on 1..8, so a value outside that range is taken as stored upright.
    if (t.orientation < 1 || t.orientation > 8)
        t.orientation = ORIENTATION_TOPLEFT;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    float xr = 0, yr = 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr))
        t.xRes = roundResolution(xr, unit);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr))
        t.yRes = roundResolution(yr, unit);
    // A resolution known for one axis only is used for both; 0 remains only when neither is
    // usable.
    if (t.xRes == 0 && t.yRes > 0)
        t.xRes = t.yRes;
    if (t.yRes == 0 && t.xRes > 0)
        t.yRes = t.xRes;
    return t;
}

bool isTwoLevel(const PageTags& t)
{
    return t.bps == 1 && t.spp == 1
        && (t.photometric == PHOTOMETRIC_MINISWHITE || t.photometric == PHOTOMETRIC_MINISBLACK
            || t.photometric == PHOTOMETRIC_PALETTE);
}

// Every two-level page passes this test too, so code that treats packed pages differently has to
// ask isTwoLevel as well.
bool isSingleSample(const PageTags& t)
{
    return t.spp == 1 && (t.bps == 1 || t.bps == 2 || t.bps == 4 || t.bps == 8)
        && (t.photometric == PHOTOMETRIC_MINISWHITE || t.photometric == PHOTOMETRIC_MINISBLACK
            || t.photometric == PHOTOMETRIC_PALETTE);
}

void fillInfo(const PageTags& t, int page, int total, RasterFileInfo& info)
{
    // Orientations 5 to 8 swap the axes, so size and resolution are reported as shown: a page
    // stored as 200 x 100 with orientation 6 is reported as 100 x 200.
    const bool transposed = t.orientation >= 5;
    info.Format = RasterFormat::TIF;
    info.Width = int(transposed ? t.height : t.width);
    info.Height = int(transposed ? t.width : t.height);
    info.BitsPerPixel = t.bps * t.spp;
    // Rows are padded to whole 32-bit words: 100 pixels of 1 bit need 4 words, 16 bytes. The depth
    // is the file's own, so a 2-bit page is reported as 2 although loading unpacks it to 8.
    const qint64 rowBytes = ((qint64(info.Width) * info.BitsPerPixel + 31) / 32) * 4;
    info.SizeMem = rowBytes * info.Height;
    info.ViewPerspective = t.orientation;
    info.PageNumber = page;
    info.TotalPages = total;
    info.XResolution = transposed ? t.yRes : t.xRes;
    info.YResolution = transposed ? t.xRes : t.yRes;
}

// Opens the file and selects the page; total receives the page count.
int openPage(const QByteArray& bytes, int page, qint64 maxAlloc, std::unique_ptr<TiffMemoryFile>& file, int& total,
    int& pageUsed)
{
    // A classic TIFF header alone takes 8 bytes.
    if (bytes.size() < 8)
        return RasterStatus::FileFormatError;
    file = TiffMemoryFile::openForReading(bytes, maxAlloc);
    if (!file)
        return RasterStatus::FileFormatError;
    total = int(TIFFNumberOfDirectories(file->tiff()));
    if (total <= 0)
        return RasterStatus::FileFormatError;
    if (page < 0)
        return RasterStatus::PageNotFound;
    // Pages count from 1 and page 0 also means the first; libtiff's directories count from 0,
    // hence the subtraction below.
    pageUsed = std::max(page, 1);
    if (pageUsed > total)
        return RasterStatus::PageNotFound;
    if (TIFFSetDirectory(file->tiff(), tdir_t(pageUsed - 1)) != 1)
        return RasterStatus::FileFormatError;
    return RasterStatus::Success;
}

// Tags no real page has: refused before any size is computed from them.
int checkTags(const PageTags& t)
{
    // The upper bound keeps later int arithmetic in range: the bit position x * bps in
    // decodeSingleSample stays below 2^30 at 8 bits per sample.
    if (t.width == 0 || t.height == 0 || t.width > 0x7FFFFFF || t.height > 0x7FFFFFF)
        return RasterStatus::InvalidImageDimensions;
    if (t.bps == 0 || t.bps > 64 || t.spp == 0 || t.spp > 32)
        return RasterStatus::FileFormatError;
    return RasterStatus::Success;
}

int checkPage(const PageTags& t)
{
    const int status = checkTags(t);
    if (status != RasterStatus::Success)
        return status;
    // Asked only when pixels are wanted, so readTiffInfo can still describe a page whose
    // compression has no decoder.
    if (!TIFFIsCODECConfigured(t.compression))
        return RasterStatus::UnknownCompression;
    return RasterStatus::Success;
}

// Hands every stored row, top to bottom, to `row`; strips are read line by line, tiles a band of
// tile rows at a time, so no more than one band is held besides the target image.
int forEachRow(TIFF* tif, const PageTags& t, const std::function<void(int, const uchar*)>& row, uchar* directTarget,
    qsizetype directStride)
{
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0)
        return RasterStatus::FileFormatError;
    if (!TIFFIsTiled(tif)) {
        std::vector<uchar> buffer;
        if (!directTarget)
            buffer.resize(size_t(lineSize));
        for (uint32_t y = 0; y < t.height; ++y) {
            // With a direct target each line is decoded straight into the image and `row` is not
            // called, so it may be empty. Tiled pages ignore the direct target and need a callable
            // `row`.
            uchar* target = directTarget ? directTarget + qsizetype(y) * directStride : buffer.data();
            if (TIFFReadScanline(tif, target, y, 0) < 0)
                return RasterStatus::FileFormatError;
            if (!directTarget)
                row(int(y), target);
        }
        return RasterStatus::Success;
    }
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const tmsize_t tileSize = TIFFTileSize(tif);
    const tmsize_t tileRow = TIFFTileRowSize(tif);
    // A tile's width must fill whole bytes, because tiles are joined by byte copies; otherwise the
    // next tile would start in the middle of a byte.
    if (tw == 0 || th == 0 || tileSize <= 0 || tileRow <= 0 || (qint64(tw) * t.bps * t.spp) % 8 != 0)
        return RasterStatus::FileFormatError;
    std::vector<uchar> tile(static_cast<size_t>(tileSize));
    std::vector<uchar> band(size_t(lineSize) * th);
    const qint64 pixelBits = qint64(t.bps) * t.spp;
    for (uint32_t y0 = 0; y0 < t.height; y0 += th) {
        // The last band may be shorter than a tile: height 100 with tiles of 64 leaves 36 rows.
        const uint32_t rows = std::min(th, t.height - y0);
        for (uint32_t x0 = 0; x0 < t.width; x0 += tw) {
            if (TIFFReadTile(tif, tile.data(), x0, y0, 0, 0) < 0)
                return RasterStatus::FileFormatError;
            const qint64 offset = x0 * pixelBits / 8;
            // Tiles at the right edge reach past the picture, so their surplus is cut off. At 1
            // bit, width 100 and tile width 64, a line has 13 bytes; the second tile starts at
            // byte 8 and gives 5 of its 8.
            const qint64 copy = std::min<qint64>(tileRow, lineSize - offset);
            for (uint32_t r = 0; r < rows; ++r)
                std::copy_n(tile.data() + size_t(r) * size_t(tileRow), copy,
                    band.data() + size_t(r) * size_t(lineSize) + size_t(offset));
        }
        for (uint32_t r = 0; r < rows; ++r)
            row(int(y0 + r), band.data() + size_t(r) * size_t(lineSize));
    }
    return RasterStatus::Success;
}

QVector<QRgb> paletteOf(TIFF* tif, int bps)
{
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    const int n = 1 << bps;
    QVector<QRgb> table;
    // Without a usable colour map the indexes become an even grey ramp; for 2 bits that is 0, 85,
    // 170, 255.
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) {
        for (int i = 0; i < n; ++i) {
            const int v = i * 255 / (n - 1);
            table.push_back(qRgb(v, v, v));
        }
        return table;
    }
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eightBit = true;
    for (int i = 0; i < n && eightBit; ++i)
        eightBit = r[i] < 256 && g[i] < 256 && b[i] < 256;
    // One entry of 256 or more in any channel shows a true 16-bit map, and the high byte of each
    // value is then used.
    const int shift = eightBit ? 0 : 8;
    for (int i = 0; i < n; ++i)
        table.push_back(qRgb(r[i] >> shift, g[i] >> shift, b[i] >> shift));
    return table;
}

int decodeSingleSample(TIFF* tif, const PageTags& t, QImage& out)
{
    if (isTwoLevel(t)) {
        out = QImage(int(t.width), int(t.height), QImage::Format_Mono);
        if (out.isNull())
            return RasterStatus::NoMemory;
        // The packed bits are kept as stored; the colour table alone decides which bit value is
        // white.
        if (t.photometric == PHOTOMETRIC_PALETTE)
            out.setColorTable(paletteOf(tif, 1));
        else if (t.photometric == PHOTOMETRIC_MINISWHITE)
            out.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        else
            out.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
        const qsizetype lineBytes = (qsizetype(t.width) + 7) / 8;
        // Strips can be decoded directly into the image, with its stride covering the row padding;
        // tiles have to be assembled first and copied row by row.
        if (TIFFIsTiled(tif))
            return forEachRow(
                tif, t, [&](int y, const uchar* data) { std::copy_n(data, lineBytes, out.scanLine(y)); }, nullptr, 0);
        return forEachRow(tif, t, {}, out.bits(), out.bytesPerLine());
    }
    const bool palette = t.photometric == PHOTOMETRIC_PALETTE;
    out = QImage(int(t.width), int(t.height), palette ? QImage::Format_Indexed8 : QImage::Format_Grayscale8);
    if (out.isNull())
        return RasterStatus::NoMemory;
    if (palette)
        out.setColorTable(paletteOf(tif, t.bps));
    const int bps = t.bps;
    const int maxValue = (1 << bps) - 1;
    const bool invert = t.photometric == PHOTOMETRIC_MINISWHITE;
    // Maps each stored value to its output byte once, so the pixel loop only looks it up. A 4-bit
    // grey 5 becomes 5 * 255 / 15 = 85, or 170 when 0 means white; palette indexes pass unchanged.
    std::array<uchar, 256> levels {};
    for (int v = 0; v <= maxValue; ++v) {
        const int level = palette ? v : v * 255 / maxValue;
        levels[size_t(v)] = uchar(invert ? 255 - level : level);
    }
    const int width = int(t.width);
    return forEachRow(
        tif, t,
        [&](int y, const uchar* data) {
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // Samples are packed from the high bit down. With 2 bits and x = 5, bit is 10, so
                // the sample is in byte 1, shifted right by 4 and masked with 3.
                const int bit = x * bps;
                const int v = (data[bit >> 3] >> (8 - bps - (bit & 7))) & maxValue;
                dst[x] = levels[size_t(v)];
            }
        },
        nullptr, 0);
}

int decodeRgba(TIFF* tif, const PageTags& t, QImage& out, bool& alpha)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
        return RasterStatus::FeatureNotSupported;
    TIFFRGBAImage img {};
    // The 0 tells libtiff to go on after read errors, so a successful result may still have
    // damaged areas; loadTiff finds those through the handle's last error.
    if (!TIFFRGBAImageBegin(&img, tif, 0, message))
        return RasterStatus::FileFormatError;
    alpha = img.alpha != 0;
    // Rows as stored; the orientation is applied afterwards like for every other page.
    img.req_orientation = img.orientation;
    out = QImage(int(t.width), int(t.height), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull()) {
        TIFFRGBAImageEnd(&img);
        return RasterStatus::NoMemory;
    }
    // libtiff writes the pixels as one block without row padding, so the image's rows must be
    // exactly width * 4 bytes apart.
    if (out.bytesPerLine() != qsizetype(t.width) * 4) {
        TIFFRGBAImageEnd(&img);
        return RasterStatus::NoMemory;
    }
    const int ok = TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t*>(out.bits()), t.width, t.height);
    TIFFRGBAImageEnd(&img);
    if (!ok)
        return RasterStatus::FileFormatError;
    // libtiff packs red in the lowest byte while QRgb has blue there, so each pixel is repacked in
    // place.
    for (int y = 0; y < out.height(); ++y) {
        uint32_t* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const uint32_t p = line[x];
            line[x] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), alpha ? int(TIFFGetA(p)) : 255);
        }
    }
    // libtiff delivers colours already multiplied by alpha, so the image starts as premultiplied
    // and is converted to plain ARGB here.
    if (alpha)
        out = out.convertToFormat(QImage::Format_ARGB32);
    return RasterStatus::Success;
}

} // namespace

// Answers 0 when the bytes cannot be opened as a TIFF.
int tiffPageCount(const QByteArray& bytes)
{
    auto file = TiffMemoryFile::openForReading(bytes, 0);
    return file ? int(TIFFNumberOfDirectories(file->tiff())) : 0;
}

// Writes info only on success; the page used is reported, so a request for page 0 comes back as 1.
int readTiffInfo(const QByteArray& bytes, int page, RasterFileInfo& info)
{
    std::unique_ptr<TiffMemoryFile> file;
    int total = 0, used = 0;
    const int status = openPage(bytes, page, 0, file, total, used);
    if (status != RasterStatus::Success)
        return status;
    const PageTags t = readTags(file->tiff());
    const int tagStatus = checkTags(t);
    if (tagStatus != RasterStatus::Success)
        return tagStatus;
    fillInfo(t, used, total, info);
    return RasterStatus::Success;
}

// Both bitmap and info are assigned only after every step has succeeded, so a failure leaves the
// caller's values as they were.
int loadTiff(
    const QByteArray& bytes, int page, RasterBitmap& bitmap, RasterFileInfo* info, const RasterLoadLimits& limits)
{
    std::unique_ptr<TiffMemoryFile> file;
    int total = 0, used = 0;
    // libtiff's own buffers (directories, coded strips) get some room even under a tight limit.
    int status = openPage(bytes, page, std::max<qint64>(limits.maxBytes, qint64(32) << 20), file, total, used);
    if (status != RasterStatus::Success)
        return status;
    TIFF* tif = file->tiff();
    const PageTags t = readTags(tif);
    status = checkPage(t);
    if (status != RasterStatus::Success)
        return status;
    RasterFileInfo fileInfo;
    fillInfo(t, used, total, fileInfo);

    const bool single = isSingleSample(t);
    // The limit is checked against the decoded size before the image is allocated. A page of 10000
    // x 10000 takes about 12.5 MB when two-level but 400 MB as RGBA, so the depth must match the
    // decoder chosen below.
    const int heldDepth = isTwoLevel(t) ? 1 : single ? 8 : 32;
    const qint64 heldBytes = ((qint64(t.width) * heldDepth + 31) / 32) * 4 * qint64(t.height);
    if (heldBytes > limits.maxBytes)
        return RasterStatus::NoMemory;

    QImage image;
    bool alpha = false;
    // Complaints about the directory that libtiff got past do not make the page unreadable.
    file->clearError();
    status = single ? decodeSingleSample(tif, t, image) : decodeRgba(tif, t, image, alpha);
    if (status != RasterStatus::Success)
        return status;
    // Decoders go on past damaged coded data after reporting it; a page with holes is no page.
    if (!file->lastError().isEmpty())
        return RasterStatus::FileFormatError;
    image = orientImage(image, t.orientation);
    if (image.isNull())
        return RasterStatus::NoMemory;
    // Colour without alpha is declared as 24 bits although the decoded image uses 32 per pixel.
    const int bits = isTwoLevel(t) ? 1 : single ? 8 : alpha ? 32 : 24;
    // The resolutions come from fileInfo, where they are already swapped to match the turned
    // image.
    bitmap = RasterBitmap(image, bits, fileInfo.XResolution, fileInfo.YResolution);
    if (info)
        *info = fileInfo;
    return RasterStatus::Success;
}

} // namespace zorvex
