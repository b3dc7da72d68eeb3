/*
 * Parses the text header into a CalsHeader, wraps the compressed data behind it as an in-memory
 * TIFF and lets the TIFF loader decode it. Both the information call and the load start with
 * parseHeader, so a header refused by one is refused by the other with the same status. The page
 * is decoded as stored and then turned by the header's orientation, and the reported width and
 * height are those after the turn. Nothing is kept between calls, and the caller's bitmap is
 * assigned only once decoding and turning have succeeded.
 */
#include "platform/imaging/cals_reader.h"

#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_reader.h"

#include <QtEndian>

#include <algorithm>

namespace zorvex {

namespace {

constexpr int HeaderSize = 2048;
constexpr int RecordSize = 128;

struct CalsHeader {
    int rtype = 0;
    int width = 0;
    int height = 0;
    int density = 0;
    int orientation = 1;
};

// Returns the trimmed text after the name in the first matching record, or an empty array when
// none matches. The name must be given in lower case, since the second comparison lowers only the
// record.
QByteArray recordValue(const QByteArray& bytes, const char* name)
{
    const QByteArray key(name);
    // Only whole records inside the header count: 300 bytes of input give 300 / 128 = 2 records,
    // and data behind byte 2048 is not searched.
    const int records = int(std::min<qsizetype>(bytes.size(), HeaderSize) / RecordSize);
    for (int i = 0; i < records; ++i) {
        const QByteArray record = bytes.mid(qsizetype(i) * RecordSize, RecordSize);
        if (record.startsWith(key) || record.toLower().startsWith(key))
            return record.mid(key.size()).trimmed();
    }
    return {};
}

// On failure value becomes 0 instead of keeping its old content, so a default has to be set again
// or guarded by the result.
bool parseInt(const QByteArray& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Pel path and line progression directions (degrees, counter-clockwise) as a TIFF orientation.
int orientationOf(int pelPath, int lineProgression)
{
    struct Row {
        int pel, line, orientation;
    };
    // Pel path 0 runs to the right and line progression 270 runs downwards, which is the ordinary
    // top-left page, orientation 1.
    static constexpr Row rows[] = { { 0, 270, 1 }, { 180, 270, 2 }, { 180, 90, 3 }, { 0, 90, 4 }, { 270, 0, 5 },
        { 270, 180, 6 }, { 90, 180, 7 }, { 90, 0, 8 } };
    for (const Row& r : rows) {
        if (r.pel == pelPath && r.line == lineProgression)
            return r.orientation;
    }
    return 1;
}

// Fills h step by step, so its fields mean something only when the result is Success.
int parseHeader(const QByteArray& bytes, CalsHeader& h)
{
    if (bytes.size() < HeaderSize || !looksLikeCals(bytes))
        return RasterStatus::FileFormatError;
    // A missing or unreadable type counts as type 1; only a number other than 1 is turned away.
    if (!parseInt(recordValue(bytes, "rtype:"), h.rtype))
        h.rtype = 1;
    if (h.rtype != 1)
        return RasterStatus::FeatureNotSupported;
    // "1728,2200" gives width 1728 and height 2200. Without both numbers the data cannot be
    // decoded, so this record is mandatory.
    const QList<QByteArray> size = recordValue(bytes, "rpelcnt:").split(',');
    if (size.size() != 2 || !parseInt(size[0], h.width) || !parseInt(size[1], h.height) || h.width <= 0
        || h.height <= 0)
        return RasterStatus::FileFormatError;
    int density = 0;
    // A density outside 1 to 99999 leaves 0, meaning unknown, and does not reject the file.
    if (parseInt(recordValue(bytes, "rdensty:"), density) && density > 0 && density < 100000)
        h.density = density;
    const QList<QByteArray> orient = recordValue(bytes, "rorient:").split(',');
    int pel = 0, line = 270;
    if (orient.size() == 2 && parseInt(orient[0], pel) && parseInt(orient[1], line))
        h.orientation = orientationOf(pel, line);
    return RasterStatus::Success;
}

void fillInfo(const CalsHeader& h, RasterFileInfo& info)
{
    // Orientations 5 to 8 exchange rows and columns: a page stored as 1728 x 2200 is reported as
    // 2200 x 1728.
    const bool transposed = h.orientation >= 5;
    info.Format = RasterFormat::CALS;
    info.Width = transposed ? h.height : h.width;
    info.Height = transposed ? h.width : h.height;
    info.BitsPerPixel = 1;
    // Rows are padded to 32 bits: a width of 1729 takes (1729 + 31) / 32 = 55 words, or 220 bytes.
    info.SizeMem = ((qint64(info.Width) + 31) / 32) * 4 * info.Height;
    info.ViewPerspective = h.orientation;
    info.PageNumber = 1;
    info.TotalPages = 1;
    info.XResolution = h.density;
    info.YResolution = h.density;
}

void put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

} // namespace

bool looksLikeCals(const QByteArray& bytes)
{
    if (bytes.size() < RecordSize)
        return false;
    const QByteArray first = bytes.left(RecordSize).toLower();
    // The last test accepts a header whose records come in another order, as long as one of them
    // states the size.
    return first.startsWith("srcdocid:") || first.startsWith("rtype:") || !recordValue(bytes, "rpelcnt:").isEmpty();
}

QByteArray wrapGroup4AsTiff(const QByteArray& g4Data, int width, int height, int xRes, int yRes)
{
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    constexpr quint16 Short = 3, Long = 4, Rational = 5;
    constexpr int entries = 12;
    // The layout is an 8-byte file header, the directory of 2 + 144 + 4 = 150 bytes, two 8-byte
    // rationals at 158, then the data at 174.
    const int ifdSize = 2 + entries * 12 + 4;
    const int rationals = 8 + ifdSize;
    const int dataAt = rationals + 16;
    // TIFF wants directory entries in ascending tag order, so a new entry must go in its numeric
    // place and the entry count must follow.
    const Entry table[entries] = {
        { 256, Long, quint32(width) }, { 257, Long, quint32(height) }, { 258, Short, 1 },
        { 259, Short, 4 }, // CCITT Group 4
        { 262, Short, 0 }, // min-is-white
        { 273, Long, quint32(dataAt) }, { 277, Short, 1 }, { 278, Long, quint32(height) },
        { 279, Long, quint32(g4Data.size()) }, { 282, Rational, quint32(rationals) },
        { 283, Rational, quint32(rationals + 8) }, { 296, Short, 2 }, // inch
    };
    QByteArray out(dataAt, '\0');
    out[0] = 'I';
    out[1] = 'I';
    put16(out, 2, 42);
    put32(out, 4, 8);
    put16(out, 8, entries);
    for (int i = 0; i < entries; ++i) {
        const int at = 10 + i * 12;
        put16(out, at, table[i].tag);
        put16(out, at + 2, table[i].type);
        put32(out, at + 4, 1);
        // A little-endian short occupies the first two bytes of the four-byte value field; the
        // other two stay zero from the initial fill.
        if (table[i].type == Short)
            put16(out, at + 8, quint16(table[i].value));
        else
            put32(out, at + 8, table[i].value);
    }
    // A zero offset to the next directory ends the chain, making this a one-page file.
    put32(out, 10 + entries * 12, 0);
    // A negative resolution would turn into a huge unsigned number, so it is written as 0 / 1.
    put32(out, rationals, quint32(std::max(xRes, 0)));
    put32(out, rationals + 4, 1);
    put32(out, rationals + 8, quint32(std::max(yRes, 0)));
    put32(out, rationals + 12, 1);
    out.append(g4Data);
    return out;
}

int readCalsInfo(const QByteArray& bytes, RasterFileInfo& info)
{
    CalsHeader h;
    const int status = parseHeader(bytes, h);
    if (status != RasterStatus::Success)
        return status;
    fillInfo(h, info);
    return RasterStatus::Success;
}

int loadCals(const QByteArray& bytes, RasterBitmap& bitmap, RasterFileInfo* info, const RasterLoadLimits& limits)
{
    CalsHeader h;
    int status = parseHeader(bytes, h);
    if (status != RasterStatus::Success)
        return status;
    const QByteArray data = bytes.mid(HeaderSize);
    if (data.isEmpty())
        return RasterStatus::FileFormatError;
    RasterBitmap page;
    // No file information is requested here, because it would describe the wrapper; fillInfo
    // supplies it from the CALS header.
    status = loadTiff(wrapGroup4AsTiff(data, h.width, h.height, h.density, h.density), 1, page, nullptr, limits);
    if (status != RasterStatus::Success)
        return status;
    QImage image = orientImage(page.image(), h.orientation);
    if (image.isNull())
        return RasterStatus::NoMemory;
    // The turned picture is a bare QImage, so the depth and resolution are given again.
    bitmap = RasterBitmap(image, 1, h.density, h.density);
    if (info)
        fillInfo(h, *info);
    return RasterStatus::Success;
}

} // namespace zorvex
