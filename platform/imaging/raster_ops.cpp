/*
 * Turns, resizes, sharpens and recolours a bitmap held in memory, counts its colours, and draws a
 * scaled view of a picture. The editing functions that compute new pixels build them in a separate
 * picture and hand it to the bitmap last, so a stop asked for by the progress callback or a failed
 * allocation leaves the old picture in place. The code expects the formats that
 * normalizeRasterImage lets through: 1, 8 or 32 bits per pixel. The filters work on plain channel
 * levels, which toPlanes takes out and fromPlanes writes back. renderRasterView works apart from
 * these: it assigns source pixels to target pixels, then averages bands of rows on several
 * threads.
 */
#include "platform/imaging/raster_ops.h"

#include "platform/imaging/pixel_access.h"
#include "platform/imaging/raster_status.h"

#include <QHash>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace zorvex {

using pixels::ColorReader;
using pixels::rawAt;
using pixels::setRaw;

namespace {

// Reports progress about once per percent; remembers the first refusal.
class ProgressTicker {
public:
    // Holds the callback by reference, so it has to outlive the ticker. The total is raised to at
    // least 1 so that step() never divides by zero.
    ProgressTicker(const RasterProgress& progress, qint64 total)
        : progress_(progress)
        , total_(std::max<qint64>(total, 1))
    {
    }

    // False once the callback asked to stop.
    bool step(qint64 done)
    {
        if (!progress_)
            return true;
        // The 64-bit product keeps done * 100 from overflowing. Steps that give the same percent
        // are dropped, so loops can call this for each row: with 400 rows, one row in four
        // reports. last_ starts at -1 so that 0 percent is reported too.
        const int percent = int(done * 100 / total_);
        if (percent == last_)
            return true;
        last_ = percent;
        const int answer = progress_(percent);
        // The callback's own answer is kept, and callers return it through status() as their
        // result.
        if (answer != RasterStatus::Success) {
            status_ = answer;
            return false;
        }
        return true;
    }

    int status() const { return status_; }

private:
    const RasterProgress& progress_;
    qint64 total_;
    int last_ = -1;
    int status_ = RasterStatus::Success;
};

// Gives an image of the same format and palette, so raw pixel values can be copied from the source
// without converting colours. The pixels are not initialised: the caller has to write each one.
// The result is null when memory runs out.
QImage newLike(const QImage& source, int width, int height)
{
    QImage out(width, height, source.format());
    if (out.isNull())
        return out;
    if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_Indexed8)
        out.setColorTable(source.colorTable());
    return out;
}

// Alpha is left out. The largest distance is 3 * 255 * 255 = 195075, which fits an int and stays
// below the INT32_MAX that nearestIndex starts from.
int distance2(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// Of several equally near entries the lowest index wins. An empty table answers 0.
int nearestIndex(const QVector<QRgb>& table, QRgb color)
{
    int best = 0;
    int bestDist = INT32_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int d = distance2(table[i], color);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

bool tableIsGrey(const QVector<QRgb>& table)
{
    return std::all_of(
        table.begin(), table.end(), [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

// Maps colours to the nearest entry of a fixed palette through a 15-bit lookup, exact colours of
// the palette always mapping to themselves.
class PaletteMapper {
public:
    // lut_ has one slot per cell of 5 bits per channel, and -1 marks a slot not worked out yet. If
    // a colour stands in the palette twice, its last index wins, because later inserts replace
    // earlier ones. Look-ups change the mapper, so threads cannot share one without locking.
    explicit PaletteMapper(QVector<QRgb> palette)
        : palette_(std::move(palette))
        , lut_(32768, -1)
    {
        for (int i = 0; i < palette_.size(); ++i)
            exact_.insert(palette_[i] & 0xFFFFFFu, i);
    }

    int indexOf(QRgb color)
    {
        // Alpha is dropped so that pixels and palette entries match on colour alone. lastColor_
        // starts out equal to black, which is why the shortcut also asks for a valid lastIndex_: a
        // black first pixel must still be looked up.
        const QRgb rgb = color & 0xFFFFFFu;
        // Drawings run long stretches of one colour.
        if (rgb == lastColor_ && lastIndex_ >= 0)
            return lastIndex_;
        lastColor_ = rgb;
        lastIndex_ = lookUp(rgb);
        return lastIndex_;
    }

    const QVector<QRgb>& palette() const { return palette_; }

private:
    int lookUp(QRgb rgb)
    {
        const QRgb color = rgb;
        const auto it = exact_.constFind(rgb);
        if (it != exact_.constEnd())
            return it.value();
        // Five bits per channel form the key: (200, 100, 50) gives 25, 12 and 6, so the key is 25
        // * 1024 + 12 * 32 + 6 = 25990.
        const int key = ((qRed(color) >> 3) << 10) | ((qGreen(color) >> 3) << 5) | (qBlue(color) >> 3);
        int& slot = lut_[size_t(key)];
        // The slot is filled from the centre of its cell, here (204, 100, 52), and not from the
        // colour that happened to ask first, so the result does not depend on the order of the
        // pixels.
        if (slot < 0)
            slot = nearestIndex(
                palette_, qRgb(((key >> 10) << 3) | 4, (((key >> 5) & 31) << 3) | 4, ((key & 31) << 3) | 4));
        return slot;
    }

    QVector<QRgb> palette_;
    QRgb lastColor_ = 0;
    int lastIndex_ = -1;
    std::vector<int> lut_;
    QHash<QRgb, int> exact_;
};

// Median cut over a 15-bit colour histogram; a picture with few enough colours keeps them exactly.
QVector<QRgb> makePalette(const QImage& image, int maxColors)
{
    const ColorReader reader(image);
    QSet<QRgb> exact;
    bool tooMany = false;
    struct Bin {
        qint64 count = 0, r = 0, g = 0, b = 0;
    };
    // Each bin keeps 8-bit channel sums besides its count, so the palette averages at the end are
    // finer than the 5-bit keys that group the colours.
    std::vector<Bin> bins(32768);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = reader.at(line, x) & 0xFFFFFFu;
            // The set stops growing one colour past the limit, which bounds its memory. The bins
            // are filled from the first pixel on, because only the end of the scan tells whether
            // they are needed.
            if (!tooMany) {
                exact.insert(c);
                tooMany = exact.size() > maxColors;
            }
            Bin& bin = bins[size_t(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3))];
            ++bin.count;
            bin.r += qRed(c);
            bin.g += qGreen(c);
            bin.b += qBlue(c);
        }
    }
    if (!tooMany) {
        QVector<QRgb> palette;
        for (QRgb c : exact)
            palette.push_back(c | 0xFF000000u);
        // A QSet has no fixed order; sorting gives the same picture the same palette each time.
        std::sort(palette.begin(), palette.end());
        return palette;
    }

    std::vector<int> used;
    for (int i = 0; i < 32768; ++i) {
        if (bins[size_t(i)].count)
            used.push_back(i);
    }
    auto channel = [](int key, int ch) { return ch == 0 ? key >> 10 : ch == 1 ? (key >> 5) & 31 : key & 31; };
    struct Box {
        int begin, end; // range in `used`
    };
    // Boxes are half-open ranges that together cover `used`. A split reorders only the entries
    // within its own box, so the ranges of the other boxes stay valid.
    std::vector<Box> boxes { { 0, int(used.size()) } };
    while (int(boxes.size()) < maxColors) {
        // Split the box with the widest channel range (weighted by pixels) at its pixel median.
        int pick = -1, pickCh = 0;
        qint64 pickScore = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const Box& bx = boxes[size_t(i)];
            // A box with a single bin cannot be split. Two different bins differ in at least one
            // channel, so a larger box always scores above 0.
            if (bx.end - bx.begin < 2)
                continue;
            qint64 pixelsIn = 0;
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 31, hi = 0;
                for (int k = bx.begin; k < bx.end; ++k) {
                    lo = std::min(lo, channel(used[size_t(k)], ch));
                    hi = std::max(hi, channel(used[size_t(k)], ch));
                }
                if (ch == 0) {
                    for (int k = bx.begin; k < bx.end; ++k)
                        pixelsIn += bins[size_t(used[size_t(k)])].count;
                }
                // The square root keeps large even areas from taking all the splits: a range of 10
                // over 10000 pixels scores 10 * 101 = 1010, a range of 30 over 100 pixels 30 * 11
                // = 330.
                const qint64 score = qint64(hi - lo) * (1 + qint64(std::sqrt(double(pixelsIn))));
                if (score > pickScore) {
                    pickScore = score;
                    pick = i;
                    pickCh = ch;
                }
            }
        }
        // Every box is down to one bin, so the palette ends with fewer than maxColors entries.
        // This happens when many exact colours share few bins.
        if (pick < 0)
            break;
        Box bx = boxes[size_t(pick)];
        std::sort(used.begin() + bx.begin, used.begin() + bx.end,
            [&](int a, int b) { return channel(a, pickCh) < channel(b, pickCh); });
        qint64 total = 0;
        for (int k = bx.begin; k < bx.end; ++k)
            total += bins[size_t(used[size_t(k)])].count;
        qint64 acc = 0;
        int mid = bx.begin + 1;
        // The loop stops before the last bin so that both halves keep at least one. With counts 5,
        // 1, 1, 1 the first bin already holds half of the 8 pixels, so mid becomes begin + 1.
        for (int k = bx.begin; k < bx.end - 1; ++k) {
            acc += bins[size_t(used[size_t(k)])].count;
            mid = k + 1;
            if (acc * 2 >= total)
                break;
        }
        boxes[size_t(pick)] = { bx.begin, mid };
        boxes.push_back({ mid, bx.end });
    }
    QVector<QRgb> palette;
    for (const Box& bx : boxes) {
        Bin sum;
        for (int k = bx.begin; k < bx.end; ++k) {
            const Bin& b = bins[size_t(used[size_t(k)])];
            sum.count += b.count;
            sum.r += b.r;
            sum.g += b.g;
            sum.b += b.b;
        }
        if (sum.count)
            palette.push_back(qRgb(int((sum.r + sum.count / 2) / sum.count), int((sum.g + sum.count / 2) / sum.count),
                int((sum.b + sum.count / 2) / sum.count)));
    }
    return palette;
}

// Indices are stored in one byte, so the mapper's palette may hold at most 256 entries.
QImage toIndexed(const QImage& image, PaletteMapper& mapper)
{
    QImage out(image.width(), image.height(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    out.setColorTable(mapper.palette());
    const ColorReader reader(image);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* src = image.constScanLine(y);
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            dst[x] = uchar(mapper.indexOf(reader.at(src, x)));
    }
    return out;
}

QImage toGrey8(const QImage& image)
{
    QImage out(image.width(), image.height(), QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const ColorReader reader(image);
    std::array<uchar, 256> tableGrey {};
    // The weighting is done once per table entry, so palette and two-level pixels need only a
    // look-up in the loop below.
    for (int i = 0; i < 256; ++i)
        tableGrey[size_t(i)] = uchar(greyOf(reader.table()[size_t(i)]));
    const bool indexed = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* src = image.constScanLine(y);
        uchar* dst = out.scanLine(y);
        if (image.format() == QImage::Format_Grayscale8) {
            std::copy(src, src + image.width(), dst);
            continue;
        }
        for (int x = 0; x < image.width(); ++x) {
            dst[x] = indexed ? tableGrey[rawAt(src, reader.depth(), x) & 0xFFu] : uchar(greyOf(reader.at(src, x)));
        }
    }
    return out;
}

// Each pixel's colour as 1 (grey) or 3 channel values, for the filters that work on levels.
struct Planes {
    // Rows follow each other without padding, unlike the scan lines of a QImage, so data has to be
    // moved between the two row by row.
    int width = 0, height = 0, channels = 1;
    std::vector<uchar> data;
    uchar* row(int y) { return data.data() + size_t(y) * size_t(width) * size_t(channels); }
};

// Palette pictures are judged by their table, so a coloured entry that no pixel uses still makes
// the answer false. Formats not named in the switch are read as 32-bit pixels, which is why other
// layouts have to be normalised first.
bool isGreyImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        return true;
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
        return tableIsGrey(image.colorTable());
    default:
        break;
    }
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x]))
                return false;
        }
    }
    return true;
}

// Writes levels back in the source's own format: grey and RGB directly, palette pictures through
// their own palette, two-level pictures by a threshold halfway between their two levels.
QImage fromPlanes(const QImage& source, Planes& p)
{
    QImage out = newLike(source, p.width, p.height);
    if (out.isNull())
        return out;
    switch (source.format()) {
    case QImage::Format_Mono: {
        const QVector<QRgb> t = source.colorTable();
        const int g0 = greyOf(t.value(0)), g1 = greyOf(t.value(1));
        // Doubling the level avoids losing the half. With white as 0 and black as 1 the sum is
        // 255: level 127 gives 254 and becomes black, level 128 gives 256 and stays white. A tie
        // goes to 0.
        const int threshold2 = g0 + g1; // compare 2·level with g0 + g1
        for (int y = 0; y < p.height; ++y) {
            const uchar* src = p.row(y);
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < p.width; ++x) {
                const int v = src[size_t(x) * size_t(p.channels)];
                const bool nearer1 = g1 >= g0 ? 2 * v > threshold2 : 2 * v < threshold2;
                setRaw(dst, 1, x, nearer1 ? 1u : 0u);
            }
        }
        break;
    }
    case QImage::Format_Indexed8: {
        // Averaging produces colours the palette does not have; the mapper brings each one to an
        // existing entry, so the table stays as it was.
        PaletteMapper mapper(source.colorTable());
        for (int y = 0; y < p.height; ++y) {
            const uchar* src = p.row(y);
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < p.width; ++x) {
                const uchar* c = src + size_t(x) * size_t(p.channels);
                const QRgb rgb = p.channels == 1 ? qRgb(c[0], c[0], c[0]) : qRgb(c[0], c[1], c[2]);
                dst[x] = uchar(mapper.indexOf(rgb));
            }
        }
        break;
    }
    // isGreyImage answers true for this format, so toPlanes made one channel and a row is exactly
    // width bytes.
    case QImage::Format_Grayscale8:
        for (int y = 0; y < p.height; ++y)
            std::copy(p.row(y), p.row(y) + p.width, out.scanLine(y));
        break;
    default: {
        for (int y = 0; y < p.height; ++y) {
            const uchar* src = p.row(y);
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < p.width; ++x) {
                const uchar* c = src + size_t(x) * size_t(p.channels);
                dst[x] = p.channels == 1 ? qRgb(c[0], c[0], c[0]) : qRgb(c[0], c[1], c[2]);
            }
        }
        break;
    }
    }
    return out;
}

// Fills p from the image and answers false when its buffer cannot be allocated, which callers
// report as NoMemory. One channel is enough for a grey picture because red, green and blue are
// equal there, so red is taken as the level.
bool toPlanes(const QImage& image, Planes& p)
{
    p.width = image.width();
    p.height = image.height();
    p.channels = isGreyImage(image) ? 1 : 3;
    const size_t n = size_t(p.width) * size_t(p.height) * size_t(p.channels);
    try {
        p.data.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const ColorReader reader(image);
    for (int y = 0; y < p.height; ++y) {
        const uchar* src = image.constScanLine(y);
        uchar* dst = p.row(y);
        for (int x = 0; x < p.width; ++x) {
            const QRgb c = reader.at(src, x);
            if (p.channels == 1) {
                dst[x] = uchar(qRed(c));
            } else {
                dst[3 * x] = uchar(qRed(c));
                dst[3 * x + 1] = uchar(qGreen(c));
                dst[3 * x + 2] = uchar(qBlue(c));
            }
        }
    }
    return true;
}

// Turns the fill colour into the raw value that setRaw stores for this format. It may add an entry
// to the image's colour table, so it is called on the new picture and not on the source.
std::uint32_t fillRawFor(QImage& image, QRgb fill)
{
    switch (image.format()) {
    case QImage::Format_Mono:
        return std::uint32_t(nearestIndex(image.colorTable(), fill));
    case QImage::Format_Indexed8: {
        QVector<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size(); ++i) {
            if ((table[i] & 0xFFFFFFu) == (fill & 0xFFFFFFu))
                return std::uint32_t(i);
        }
        // The new entry goes at the end, so the indices that come from the source keep their
        // colours. A full table of 256 entries falls back to the nearest colour.
        if (table.size() < 256) {
            table.push_back(fill | 0xFF000000u);
            image.setColorTable(table);
            return std::uint32_t(table.size() - 1);
        }
        return std::uint32_t(nearestIndex(table, fill));
    }
    case QImage::Format_Grayscale8:
        return std::uint32_t(greyOf(fill));
    default:
        return fill | 0xFF000000u;
    }
}

// Takes hundredths of a degree and answers the orientation number that orientImage understands, or
// 0 when the angle is not a multiple of 90 degrees. Full turns are removed first and negative
// angles brought into range: -9000 becomes 27000 and so 8.
int exactQuarterTurn(int angle)
{
    int a = angle % 36000;
    if (a < 0)
        a += 36000;
    switch (a) {
    case 0:
        return 1;
    case 9000:
        return 6;
    case 18000:
        return 3;
    case 27000:
        return 8;
    default:
        return 0;
    }
}

} // namespace

// The weights add up to 1000 and the 500 rounds to nearest, so the result stays within 0..255:
// white gives 255500 / 1000 = 255, pure red 76745 / 1000 = 76.
int greyOf(QRgb c)
{
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000;
}

// Brings an image to one of the layouts that the raw pixel loops here can address. An invalid
// image passes through unchanged, so a null picture stays null. 16-bit grey has its own case
// because the default would turn it into a colour picture.
QImage normalizeRasterImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Mono);
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

// Numbers outside 2..8 return the image unchanged. For the others each target pixel looks up its
// source pixel, so none is left unwritten. Numbers from 5 up exchange width and height.
QImage orientImage(const QImage& image, int orientation)
{
    if (orientation <= 1 || orientation > 8 || image.isNull())
        return image;
    const int w = image.width(), h = image.height();
    const bool transpose = orientation >= 5;
    QImage out = newLike(image, transpose ? h : w, transpose ? w : h);
    if (out.isNull())
        return out;
    const int depth = image.depth();
    const int ow = out.width(), oh = out.height();
    for (int y = 0; y < oh; ++y) {
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < ow; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            // A quarter turn clockwise: for a source of height 2, target (0, 0) reads source (0,
            // 1) and target (1, 0) reads source (0, 0), so the left column becomes the top row
            // from bottom to top.
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            setRaw(dst, depth, x, rawAt(image.constScanLine(sy), depth, sx));
        }
    }
    return out;
}

// Turns clockwise by angle hundredths of a degree. Multiples of 90 degrees go through orientImage
// when the size may follow or does not change. A quarter turn of an oblong picture without Resize
// takes the general path, which keeps the size, cuts off what sticks out and fills the rest.
int rotateBitmap(RasterBitmap& bitmap, int angle, QRgb fillColor, int flags, const RasterProgress& progress)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    const QImage& src = bitmap.image();
    const int quarter = exactQuarterTurn(angle);
    if (quarter == 1)
        return RasterStatus::Success;
    ProgressTicker ticker(progress, 100);
    if (!ticker.step(0))
        return ticker.status();
    // Quarter turns keep every pixel; the size follows the turn.
    if (quarter && ((flags & RotateFlags::Resize) || quarter == 3 || src.width() == src.height())) {
        QImage out = orientImage(src, quarter);
        if (out.isNull())
            return RasterStatus::NoMemory;
        if (!ticker.step(100))
            return ticker.status();
        // A quarter turn makes the old rows into columns, so the horizontal and vertical
        // resolutions change places. A half turn keeps them.
        const int xr = bitmap.xResolution(), yr = bitmap.yResolution();
        bitmap.setImage(out, bitmap.bitsPerPixel());
        if (quarter != 3)
            bitmap.setResolution(yr, xr);
        return RasterStatus::Success;
    }
    const double rad = angle / 100.0 * M_PI / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    // In floating point cos(90 degrees) is about 6e-17 and not 0. Without this step such
    // remainders could push a sample across a pixel border or add a row or column to the new size.
    if (std::abs(c) < 1e-12)
        c = 0;
    if (std::abs(s) < 1e-12)
        s = 0;
    const int w = src.width(), h = src.height();
    int ow = w, oh = h;
    if (flags & RotateFlags::Resize) {
        // The bounding box of the turned picture, rounded up. The small subtraction keeps a
        // rounding error just above a whole number from adding a pixel. At 45 degrees a 100 x 50
        // picture needs 150 * 0.7071 = 106.07, so 107 each way.
        ow = int(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-9));
        oh = int(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-9));
    }
    if (qint64(ow) * oh > (qint64(1) << 31))
        return RasterStatus::NoMemory;
    QImage out = newLike(src, std::max(ow, 1), std::max(oh, 1));
    if (out.isNull())
        return RasterStatus::NoMemory;
    const std::uint32_t fill = fillRawFor(out, fillColor);
    const int depth = src.depth();
    // The turn is about the centres of both pictures, in coordinates where a pixel's centre lies
    // at its index plus 0.5.
    const double scx = w / 2.0, scy = h / 2.0, dcx = out.width() / 2.0, dcy = out.height() / 2.0;
    for (int y = 0; y < out.height(); ++y) {
        if (!ticker.step(qint64(y) * 100 / out.height()))
            return ticker.status();
        uchar* dst = out.scanLine(y);
        const double dy = y + 0.5 - dcy;
        for (int x = 0; x < out.width(); ++x) {
            const double dx = x + 0.5 - dcx;
            // This is the turn run backwards, from target to source, so each target pixel gets
            // exactly one value and no holes appear. floor is needed instead of a plain cast,
            // which would pull values between -1 and 0 to pixel 0 and smear the edge.
            const double fx = dx * c + dy * s + scx;
            const double fy = -dx * s + dy * c + scy;
            const int sx = int(std::floor(fx)), sy = int(std::floor(fy));
            const bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
            setRaw(dst, depth, x, inside ? rawAt(src.constScanLine(sy), depth, sx) : fill);
        }
    }
    if (!ticker.step(100))
        return ticker.status();
    bitmap.setImage(out, bitmap.bitsPerPixel());
    return RasterStatus::Success;
}

// Has three ways to work. Without a resample flag it picks pixels and keeps the format, with
// FavorBlack widening the pick for two-level pictures. With one, it averages areas when neither
// side grows and interpolates between neighbours otherwise.
int resizeBitmap(RasterBitmap& bitmap, int width, int height, int flags, const RasterProgress& progress)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    if (width <= 0 || height <= 0)
        return RasterStatus::InvalidParameter;
    if (qint64(width) * height > (qint64(1) << 31))
        return RasterStatus::NoMemory;
    const QImage& src = bitmap.image();
    const int w = src.width(), h = src.height();
    const int depth = src.depth();
    ProgressTicker ticker(progress, height);
    if (!ticker.step(0))
        return ticker.status();

    // Both flags lead to the same code below, and either one makes FavorBlack irrelevant.
    const bool resample = flags & (SizeFlags::Resample | SizeFlags::Bicubic);
    if (!resample) {
        QImage out = newLike(src, width, height);
        if (out.isNull())
            return RasterStatus::NoMemory;
        const bool favorBlack = (flags & SizeFlags::FavorBlack) && src.format() == QImage::Format_Mono;
        std::uint32_t dark = 1;
        if (favorBlack) {
            const QVector<QRgb> t = src.colorTable();
            // Which index is the dark one depends on the colour table, so it is worked out from
            // the grey values. If both are equal, 1 counts as dark.
            dark = greyOf(t.value(1)) <= greyOf(t.value(0)) ? 1u : 0u;
        }
        // Boundaries of the source columns for each target column: 10 columns brought to 4 give 0,
        // 2, 5, 7, 10. The extra last entry closes the final range.
        std::vector<int> sxs(size_t(width) + 1);
        for (int x = 0; x <= width; ++x)
            sxs[size_t(x)] = int(qint64(x) * w / width);
        for (int y = 0; y < height; ++y) {
            if (!ticker.step(y))
                return ticker.status();
            uchar* dst = out.scanLine(y);
            if (!favorBlack) {
                // Takes the source row under the centre of the target row, in whole numbers: 10
                // rows brought to 4 read rows 1, 3, 6 and 8. The result stays below h because 2 *
                // y + 1 is less than 2 * height.
                const int sy = int(((qint64(2) * y + 1) * h) / (2 * qint64(height)));
                const uchar* line = src.constScanLine(sy);
                for (int x = 0; x < width; ++x)
                    setRaw(dst, depth, x, rawAt(line, depth, int(((qint64(2) * x + 1) * w) / (2 * qint64(width)))));
                continue;
            }
            const int sy0 = int(qint64(y) * h / height);
            // In an enlargement two boundaries can coincide; the range is then widened to one row
            // so that there is a pixel to look at.
            const int sy1 = std::max(sy0 + 1, int(qint64(y + 1) * h / height));
            for (int x = 0; x < width; ++x) {
                const int sx0 = sxs[size_t(x)], sx1 = std::max(sx0 + 1, sxs[size_t(x) + 1]);
                bool anyDark = false;
                for (int sy = sy0; sy < sy1 && !anyDark; ++sy) {
                    const uchar* line = src.constScanLine(sy);
                    for (int sx = sx0; sx < sx1 && !anyDark; ++sx)
                        anyDark = rawAt(line, 1, sx) == dark;
                }
                // One dark pixel in the block makes the target pixel dark, which keeps thin lines
                // that picking single pixels could miss.
                setRaw(dst, 1, x, anyDark ? dark : 1u - dark);
            }
        }
        bitmap.setImage(out, bitmap.bitsPerPixel());
        return RasterStatus::Success;
    }

    // Resampling works on levels: grey pictures give 8-bit grey, palette pictures keep their
    // palette, colour pictures stay colour.
    const bool grey = isGreyImage(src);
    const int ch = grey ? 1 : 3;
    const ColorReader reader(src);
    Planes p;
    p.width = width;
    p.height = height;
    p.channels = ch;
    try {
        p.data.resize(size_t(width) * size_t(height) * size_t(ch));
    } catch (const std::bad_alloc&) {
        return RasterStatus::NoMemory;
    }
    auto put = [&](uchar* dst, QRgb c) {
        dst[0] = uchar(qRed(c));
        if (ch == 3) {
            dst[1] = uchar(qGreen(c));
            dst[2] = uchar(qBlue(c));
        }
    };
    // Averaging suits only a picture that grows in neither direction; if one side grows, both are
    // interpolated.
    if (width <= w && height <= h) {
        // Holds the sums of each source column over the rows of one target row. The columns are
        // added up across afterwards, so each source row is read once in memory order.
        std::vector<qint64> acc(size_t(w) * size_t(ch));
        std::vector<int> sxs(size_t(width) + 1);
        for (int x = 0; x <= width; ++x)
            sxs[size_t(x)] = int(qint64(x) * w / width);
        for (int y = 0; y < height; ++y) {
            if (!ticker.step(y))
                return ticker.status();
            const int sy0 = int(qint64(y) * h / height);
            const int sy1 = std::max(sy0 + 1, int(qint64(y + 1) * h / height));
            std::fill(acc.begin(), acc.end(), 0);
            for (int sy = sy0; sy < sy1; ++sy) {
                const uchar* line = src.constScanLine(sy);
                for (int sx = 0; sx < w; ++sx) {
                    const QRgb c = reader.at(line, sx);
                    qint64* a = &acc[size_t(sx) * size_t(ch)];
                    a[0] += qRed(c);
                    if (ch == 3) {
                        a[1] += qGreen(c);
                        a[2] += qBlue(c);
                    }
                }
            }
            uchar* dst = p.row(y);
            for (int x = 0; x < width; ++x) {
                const int sx0 = sxs[size_t(x)], sx1 = std::max(sx0 + 1, sxs[size_t(x) + 1]);
                const qint64 n = qint64(sx1 - sx0) * (sy1 - sy0);
                for (int k = 0; k < ch; ++k) {
                    qint64 sum = 0;
                    for (int sx = sx0; sx < sx1; ++sx)
                        sum += acc[size_t(sx) * size_t(ch) + size_t(k)];
                    // Adding half the count rounds to the nearest level instead of down.
                    dst[size_t(x) * size_t(ch) + size_t(k)] = uchar((sum + n / 2) / n);
                }
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            if (!ticker.step(y))
                return ticker.status();
            // Maps the centre of the target row to source rows. From 2 rows to 4 the positions are
            // -0.25, 0.25, 0.75 and 1.25; clamping turns the outer two into 0 and 1, so the edge
            // rows repeat instead of reading outside the picture.
            const double fy = std::clamp((y + 0.5) * h / height - 0.5, 0.0, double(h - 1));
            const int y0 = int(fy), y1 = std::min(y0 + 1, h - 1);
            const double ty = fy - y0;
            const uchar* l0 = src.constScanLine(y0);
            const uchar* l1 = src.constScanLine(y1);
            uchar* dst = p.row(y);
            for (int x = 0; x < width; ++x) {
                const double fx = std::clamp((x + 0.5) * w / width - 0.5, 0.0, double(w - 1));
                const int x0 = int(fx), x1 = std::min(x0 + 1, w - 1);
                const double tx = fx - x0;
                const QRgb c00 = reader.at(l0, x0), c01 = reader.at(l0, x1), c10 = reader.at(l1, x0),
                           c11 = reader.at(l1, x1);
                auto mix = [&](int (*get)(QRgb)) {
                    const double top = get(c00) * (1 - tx) + get(c01) * tx;
                    const double bottom = get(c10) * (1 - tx) + get(c11) * tx;
                    return int(std::nearbyint(top * (1 - ty) + bottom * ty));
                };
                put(dst + size_t(x) * size_t(ch), qRgb(mix(qRed), mix(qGreen), mix(qBlue)));
            }
        }
    }
    QImage out;
    // Averages of a two-level picture need levels in between, so a grey one becomes 8-bit grey, as
    // does a 32-bit picture that holds only greys. Indexed pictures go through fromPlanes and keep
    // their palette.
    if (grey && src.format() != QImage::Format_Indexed8) {
        out = QImage(width, height, QImage::Format_Grayscale8);
        if (out.isNull())
            return RasterStatus::NoMemory;
        for (int y = 0; y < height; ++y)
            std::copy(p.row(y), p.row(y) + width, out.scanLine(y));
        bitmap.setImage(out, 8);
    } else {
        out = fromPlanes(src, p);
        if (out.isNull())
            return RasterStatus::NoMemory;
        bitmap.setImage(out, bitmap.bitsPerPixel());
    }
    return RasterStatus::Success;
}

// Positive strengths sharpen and negative ones soften. The callback is asked once even for
// strength 0, which then leaves the picture untouched.
int sharpenBitmap(RasterBitmap& bitmap, int change, const RasterProgress& progress)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    if (change < -1000 || change > 1000)
        return RasterStatus::InvalidParameter;
    const QImage& src = bitmap.image();
    ProgressTicker ticker(progress, src.height());
    if (!ticker.step(0))
        return ticker.status();
    if (change == 0)
        return RasterStatus::Success;
    Planes in;
    if (!toPlanes(src, in))
        return RasterStatus::NoMemory;
    // Results go to a copy because each pixel still needs the unfiltered values of the row above
    // and the pixel to its left.
    Planes out = in;
    // Unsharp mask against the 3 x 3 mean: strength 500 adds the difference once, -1000 gives the
    // mean itself.
    const double amount = change > 0 ? change / 500.0 : change / 1000.0;
    const int w = in.width, h = in.height, ch = in.channels;
    for (int y = 0; y < h; ++y) {
        if (!ticker.step(y))
            return ticker.status();
        // At the borders the edge row and column stand in for the missing neighbours, so the sum
        // always has nine terms.
        const uchar* rows[3] = { in.row(std::max(y - 1, 0)), in.row(y), in.row(std::min(y + 1, h - 1)) };
        uchar* dst = out.row(y);
        for (int x = 0; x < w; ++x) {
            const int xs[3] = { std::max(x - 1, 0), x, std::min(x + 1, w - 1) };
            for (int k = 0; k < ch; ++k) {
                int sum = 0;
                for (const uchar* r : rows) {
                    for (int xx : xs)
                        sum += r[size_t(xx) * size_t(ch) + size_t(k)];
                }
                const double p = rows[1][size_t(x) * size_t(ch) + size_t(k)];
                // For a level of 100 and a mean of 90, strength 500 gives 110, 1000 gives 120 and
                // -1000 gives 90. Results can leave 0..255, so they are clamped before they are
                // stored.
                const double v = p + amount * (p - sum / 9.0);
                dst[size_t(x) * size_t(ch) + size_t(k)] = uchar(std::clamp(std::nearbyint(v), 0.0, 255.0));
            }
        }
    }
    QImage result = fromPlanes(src, out);
    if (result.isNull())
        return RasterStatus::NoMemory;
    if (!ticker.step(src.height()))
        return ticker.status();
    bitmap.setImage(result, bitmap.bitsPerPixel());
    return RasterStatus::Success;
}

int greyscaleBitmap(RasterBitmap& bitmap, int bits)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    if (bits != 8)
        return RasterStatus::BitsPerPixelError;
    const QImage& src = bitmap.image();
    if (src.format() == QImage::Format_Mono) {
        QVector<QRgb> table = src.colorTable();
        // Only the two table entries turn grey; the pixels stay packed at one bit although the
        // bitmap then counts as 8 bits. The resize makes sure both entries exist.
        table.resize(2);
        for (QRgb& c : table) {
            const int g = greyOf(c);
            c = qRgb(g, g, g);
        }
        // Take the pixels out first so that changing the table does not copy a page held nowhere
        // else.
        QImage out = bitmap.image();
        bitmap.setImage(QImage());
        out.setColorTable(table);
        bitmap.setImage(std::move(out), 8);
        return RasterStatus::Success;
    }
    if (src.format() == QImage::Format_Grayscale8) {
        bitmap.setBitsPerPixel(8);
        return RasterStatus::Success;
    }
    QImage out = toGrey8(src);
    if (out.isNull())
        return RasterStatus::NoMemory;
    bitmap.setImage(out, 8);
    return RasterStatus::Success;
}

// Brings the bitmap to the given depth. Where the stored pixels already serve, only the depth it
// counts as changes. Pictures of 4 bits and of 8 bits are both stored with one byte per pixel and
// differ in the size of the palette.
int colorResBitmap(RasterBitmap& bitmap, int bits, int /*paletteFlags*/)
{
    if (!bitmap.isAllocated())
        return RasterStatus::NoBitmap;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return RasterStatus::BitsPerPixelError;
    if (bitmap.bitsPerPixel() == bits)
        return RasterStatus::Success;
    const QImage& src = bitmap.image();
    QImage out;
    switch (bits) {
    case 24:
    case 32:
        out = src.convertToFormat(bits == 24 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        break;
    case 1: {
        if (src.format() == QImage::Format_Mono) {
            bitmap.setBitsPerPixel(1);
            return RasterStatus::Success;
        }
        out = QImage(src.width(), src.height(), QImage::Format_Mono);
        if (out.isNull())
            return RasterStatus::NoMemory;
        out.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        const ColorReader reader(src);
        for (int y = 0; y < src.height(); ++y) {
            const uchar* s = src.constScanLine(y);
            uchar* d = out.scanLine(y);
            // Grey values up to 127 become index 1, black, and those from 128 up index 0, white.
            for (int x = 0; x < src.width(); ++x)
                setRaw(d, 1, x, greyOf(reader.at(s, x)) < 128 ? 1u : 0u);
        }
        break;
    }
    default: {
        // Two-level pictures stay packed whatever depth they count as.
        if (src.format() == QImage::Format_Mono) {
            bitmap.setBitsPerPixel(bits);
            return RasterStatus::Success;
        }
        const int maxColors = 1 << bits;
        if (src.format() == QImage::Format_Grayscale8 && bits == 8) {
            bitmap.setBitsPerPixel(8);
            return RasterStatus::Success;
        }
        // colorCount() here is the size of the colour table, so unused entries count towards the
        // limit too.
        if (src.format() == QImage::Format_Indexed8 && src.colorCount() <= maxColors) {
            bitmap.setBitsPerPixel(bits);
            return RasterStatus::Success;
        }
        // Goes over the picture twice: first to gather its colours, then to map each pixel. With
        // at most maxColors colours each one is exact, otherwise they go to the nearest of the
        // averaged entries.
        PaletteMapper mapper(makePalette(src, maxColors));
        out = toIndexed(src, mapper);
        break;
    }
    }
    if (out.isNull())
        return RasterStatus::NoMemory;
    bitmap.setImage(out, bits);
    return RasterStatus::Success;
}

bool isGreyscaleBitmap(const RasterBitmap& bitmap)
{
    return bitmap.isAllocated() && isGreyImage(bitmap.image());
}

// Counts the colours that pixels really use, not the entries of the table. Table entries of equal
// colour count once, because the set compares colours and not indices.
int colorCount(const RasterBitmap& bitmap)
{
    if (!bitmap.isAllocated())
        return 0;
    const QImage& img = bitmap.image();
    const int w = img.width(), h = img.height();
    QSet<QRgb> colors;
    switch (img.format()) {
    case QImage::Format_Mono: {
        bool used[2] = { false, false };
        const int fullBytes = w / 8, rest = w % 8;
        // Covers the picture's pixels in the last, partly used byte: for rest = 3 it is 0xE0.
        // Without it the padding bits would be taken for pixels.
        const uchar lastMask = uchar(0xFF00u >> rest);
        for (int y = 0; y < h && !(used[0] && used[1]); ++y) {
            const uchar* line = img.constScanLine(y);
            for (int i = 0; i < fullBytes; ++i) {
                // A byte other than 0 holds at least one set pixel and one other than 0xFF at
                // least one clear pixel, so eight pixels are tested at once. The row loop ends as
                // soon as both have been seen.
                used[1] = used[1] || line[i] != 0;
                used[0] = used[0] || line[i] != 0xFF;
            }
            if (rest) {
                const uchar b = line[fullBytes] & lastMask;
                used[1] = used[1] || b != 0;
                used[0] = used[0] || b != lastMask;
            }
        }
        const QVector<QRgb> t = img.colorTable();
        for (int i = 0; i < 2; ++i) {
            if (used[i])
                colors.insert(t.value(i) & 0xFFFFFFu);
        }
        break;
    }
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: {
        std::array<bool, 256> used {};
        for (int y = 0; y < h; ++y) {
            const uchar* line = img.constScanLine(y);
            for (int x = 0; x < w; ++x)
                used[line[x]] = true;
        }
        const ColorReader reader(img);
        for (int i = 0; i < 256; ++i) {
            if (used[size_t(i)])
                colors.insert(reader.colorOfRaw(std::uint32_t(i)) & 0xFFFFFFu);
        }
        break;
    }
    default:
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            // The top byte of an RGB32 pixel carries no colour and is masked off. In the other
            // 32-bit formats alpha takes part, so two pixels that differ only in alpha count as
            // two.
            for (int x = 0; x < w; ++x)
                colors.insert(img.format() == QImage::Format_RGB32 ? line[x] & 0xFFFFFFu : line[x]);
        }
        break;
    }
    return int(colors.size());
}

namespace {

// The source pixels each target pixel of one axis averages: those whose centres fall within its
// span [origin + i * scale, origin + (i + 1) * scale), so that every pixel of the view counts once
// and a line one pixel wide darkens its screen pixel whatever its place. A target pixel narrower
// than a source pixel (an enlargement) shows the pixel under its centre. Pixel i takes
// [begin[i], end[i]); positions outside the picture read the background.
struct Spans {
    std::vector<qint64> begin, end;
};

Spans spansOf(int count, double scale, double origin)
{
    Spans s;
    s.begin.resize(size_t(count));
    s.end.resize(size_t(count));
    // Each boundary is worked out once, so neighbouring spans meet without a gap or an overlap.
    qint64 bound = qint64(std::ceil(origin - 0.5));
    for (int i = 0; i < count; ++i) {
        // With scale 2.5 and origin 0 the boundaries are 0, 2, 5 and 7, giving spans of 2, 3 and 2
        // pixels. Pixel 2 has its centre at 2.5, exactly on a boundary, and belongs to the span
        // that begins there.
        const qint64 next = qint64(std::ceil(origin + (i + 1) * scale - 0.5));
        if (next > bound) {
            s.begin[size_t(i)] = bound;
            s.end[size_t(i)] = next;
        } else {
            // No source centre lies in this span, so the pixel under the target's centre is used.
            // Each span therefore has at least one pixel, and the sample counts used as divisors
            // are never 0.
            const qint64 centre = qint64(std::floor(origin + (i + 0.5) * scale));
            s.begin[size_t(i)] = centre;
            s.end[size_t(i)] = centre + 1;
        }
        bound = next;
    }
    return s;
}

// Read by all drawing threads at once and not changed while they run. It does not own the source
// or the target, so both have to live until the threads are joined.
struct ViewSampling {
    const QImage* source = nullptr;
    // The target's rows, taken once: scanLine() on the image from several threads would race.
    uchar* outBits = nullptr;
    qsizetype outStride = 0;
    int outWidth = 0;
    Spans xs, ys;
    QRgb background = 0;
};

QRgb averageOf(quint64 r, quint64 g, quint64 b, quint64 samples)
{
    const quint64 half = samples / 2;
    return qRgb(int((r + half) / samples), int((g + half) / samples), int((b + half) / samples));
}

// A span clipped to the picture's [0, size).
struct Inside {
    qint64 begin = 0, end = 0;
};

// A span wholly outside the picture becomes empty. Its full length stays in Spans, and the
// difference is what the background fills.
Inside clipped(qint64 begin, qint64 end, qint64 size)
{
    Inside in { std::clamp<qint64>(begin, 0, size), std::clamp<qint64>(end, 0, size) };
    if (in.end < in.begin)
        in.end = in.begin;
    return in;
}

// The set bits of one row of a two-level picture, ranked: ones(a, b) counts the set pixels in
// [a, b) from per-word running counts, so that a wide span costs no more than a narrow one.
class RowRanks {
public:
    // Words [firstWord, lastWord] of the row (64 pixels each, first pixel in the top bit).
    void load(const uchar* line, qsizetype rowBytes, qint64 firstWord, qint64 lastWord)
    {
        first_ = firstWord;
        const size_t n = size_t(lastWord - firstWord + 1);
        words_.resize(n);
        counts_.resize(n + 1);
        quint64 running = 0;
        for (size_t k = 0; k < n; ++k) {
            const qint64 at = (firstWord + qint64(k)) * 8;
            uchar bytes[8] = {};
            // The last word of a row can reach past its bytes. Only the bytes that exist are
            // copied and the rest stay 0, so nothing behind the row is read.
            std::memcpy(bytes, line + at, size_t(std::clamp<qint64>(rowBytes - at, 0, 8)));
            const quint64 w = qFromBigEndian<quint64>(bytes);
            words_[k] = w;
            counts_[k] = running;
            running += quint64(std::popcount(w));
        }
        counts_[n] = running;
    }
    // Set pixels in [0, x) counted from the first loaded word.
    quint64 rank(qint64 x) const
    {
        const size_t k = size_t((x >> 6) - first_);
        const int bits = int(x & 63);
        // The running count covers the whole words before x, and the shift keeps the first bits
        // pixels of the current one. For x = 70 that is word 1 shifted right by 58. When x is a
        // multiple of 64 no word is touched, which avoids a shift by 64 and lets x stand just
        // behind the last loaded word.
        return counts_[k] + (bits ? quint64(std::popcount(words_[k] >> (64 - bits))) : 0);
    }
    quint64 ones(qint64 a, qint64 b) const { return rank(b) - rank(a); }

private:
    qint64 first_ = 0;
    std::vector<quint64> words_;
    std::vector<quint64> counts_;
};

// Two-level pictures count the set, clear and outside pixels of each span and weight the three
// colours: the same sums as adding colour by colour, without a palette look-up per pixel.
void renderMonoRows(const ViewSampling& v, int y0, int y1)
{
    const QImage& source = *v.source;
    const int dw = v.outWidth, sw = source.width(), sh = source.height();
    const QVector<QRgb> table = source.colorTable();
    const QRgb c0 = table.size() > 0 ? table[0] : qRgb(0, 0, 0), c1 = table.size() > 1 ? table[1] : qRgb(0, 0, 0);
    std::vector<Inside> cols(static_cast<size_t>(dw));
    // lo and hi enclose the source columns that the view uses, so only the words between them are
    // ranked. If no column meets the picture, hi stays at or below lo and the rows are not read.
    qint64 lo = sw, hi = 0;
    for (int x = 0; x < dw; ++x) {
        cols[size_t(x)] = clipped(v.xs.begin[size_t(x)], v.xs.end[size_t(x)], sw);
        if (cols[size_t(x)].end > cols[size_t(x)].begin) {
            lo = std::min(lo, cols[size_t(x)].begin);
            hi = std::max(hi, cols[size_t(x)].end);
        }
    }
    std::vector<quint64> ones(static_cast<size_t>(dw));
    RowRanks ranks;
    for (int y = y0; y < y1; ++y) {
        const Inside rows = clipped(v.ys.begin[size_t(y)], v.ys.end[size_t(y)], sh);
        std::fill(ones.begin(), ones.end(), 0);
        if (hi > lo) {
            for (qint64 sy = rows.begin; sy < rows.end; ++sy) {
                ranks.load(source.constScanLine(int(sy)), source.bytesPerLine(), lo >> 6, (hi - 1) >> 6);
                for (int x = 0; x < dw; ++x) {
                    const Inside& c = cols[size_t(x)];
                    if (c.end > c.begin)
                        ones[size_t(x)] += ranks.ones(c.begin, c.end);
                }
            }
        }
        const quint64 spanRows = quint64(v.ys.end[size_t(y)] - v.ys.begin[size_t(y)]);
        const quint64 rowsIn = quint64(rows.end - rows.begin);
        QRgb* dst = reinterpret_cast<QRgb*>(v.outBits + v.outStride * y);
        for (int x = 0; x < dw; ++x) {
            const Inside& c = cols[size_t(x)];
            const quint64 samples = spanRows * quint64(v.xs.end[size_t(x)] - v.xs.begin[size_t(x)]);
            const quint64 inside = rowsIn * quint64(c.end - c.begin);
            // A block of 3 x 4 samples, all inside with 3 set, in black on white, has 9 clear
            // ones: 9 * 255 = 2295, and (2295 + 6) / 12 gives the level 191.
            const quint64 set = ones[size_t(x)], clear = inside - set, outside = samples - inside;
            const quint64 r = set * qRed(c1) + clear * qRed(c0) + outside * qRed(v.background);
            const quint64 g = set * qGreen(c1) + clear * qGreen(c0) + outside * qGreen(v.background);
            const quint64 b = set * qBlue(c1) + clear * qBlue(c0) + outside * qBlue(v.background);
            dst[x] = averageOf(r, g, b, samples);
        }
    }
}

// Adds up each target pixel's block channel by channel, one source row after another, and counts
// samples outside the picture as background. `read` turns a row and a column into a colour; as a
// template argument it can be inlined into the innermost loop.
template <typename Read> void renderRowsWith(const ViewSampling& v, int y0, int y1, Read read)
{
    const QImage& source = *v.source;
    const int dw = v.outWidth, sw = source.width(), sh = source.height();
    std::vector<Inside> cols(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
        cols[size_t(x)] = clipped(v.xs.begin[size_t(x)], v.xs.end[size_t(x)], sw);
    const auto row = static_cast<size_t>(dw);
    std::vector<quint64> red(row), green(row), blue(row);
    for (int y = y0; y < y1; ++y) {
        const Inside rows = clipped(v.ys.begin[size_t(y)], v.ys.end[size_t(y)], sh);
        std::fill(red.begin(), red.end(), 0);
        std::fill(green.begin(), green.end(), 0);
        std::fill(blue.begin(), blue.end(), 0);
        for (qint64 sy = rows.begin; sy < rows.end; ++sy) {
            const uchar* line = source.constScanLine(int(sy));
            for (int x = 0; x < dw; ++x) {
                const Inside& c = cols[size_t(x)];
                quint64 r = 0, g = 0, b = 0;
                for (qint64 sx = c.begin; sx < c.end; ++sx) {
                    const QRgb p = read(line, int(sx));
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
                red[size_t(x)] += r;
                green[size_t(x)] += g;
                blue[size_t(x)] += b;
            }
        }
        const quint64 spanRows = quint64(v.ys.end[size_t(y)] - v.ys.begin[size_t(y)]);
        const quint64 rowsIn = quint64(rows.end - rows.begin);
        QRgb* dst = reinterpret_cast<QRgb*>(v.outBits + v.outStride * y);
        for (int x = 0; x < dw; ++x) {
            const Inside& c = cols[size_t(x)];
            const quint64 samples = spanRows * quint64(v.xs.end[size_t(x)] - v.xs.begin[size_t(x)]);
            const quint64 outside = samples - rowsIn * quint64(c.end - c.begin);
            dst[x] = averageOf(red[size_t(x)] + outside * qRed(v.background),
                green[size_t(x)] + outside * qGreen(v.background), blue[size_t(x)] + outside * qBlue(v.background),
                samples);
        }
    }
}

// Chooses the reading function once per band so that the format is not tested again for each
// pixel. The reader and its table are captured by reference and live until the rows are done.
void renderAnyRows(const ViewSampling& v, int y0, int y1)
{
    const ColorReader reader(*v.source);
    switch (v.source->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // Only the colour channels are summed, so the stored word is the colour.
        renderRowsWith(v, y0, y1, [](const uchar* line, int x) { return reinterpret_cast<const QRgb*>(line)[x]; });
        break;
    case QImage::Format_Indexed8: {
        const std::array<QRgb, 256>& table = reader.table();
        renderRowsWith(v, y0, y1, [&table](const uchar* line, int x) { return table[line[x]]; });
        break;
    }
    case QImage::Format_Grayscale8:
        renderRowsWith(v, y0, y1, [](const uchar* line, int x) { return qRgb(line[x], line[x], line[x]); });
        break;
    default:
        renderRowsWith(v, y0, y1, [&reader](const uchar* line, int x) { return reader.at(line, x); });
        break;
    }
}

} // namespace

QImage renderRasterView(
    const QImage& source, const QRectF& sourceRect, const QSize& destSize, QRgb background, int threads)
{
    if (destSize.isEmpty() || sourceRect.isEmpty())
        return {};
    QImage out(destSize, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const int dw = destSize.width(), dh = destSize.height();
    const double scaleX = double(sourceRect.width()) / dw, scaleY = double(sourceRect.height()) / dh;
    ViewSampling v;
    v.source = &source;
    // bits() is called once, before any thread starts, since it may detach the image; the threads
    // then work from the plain pointer and stride.
    v.outBits = out.bits();
    v.outStride = out.bytesPerLine();
    v.outWidth = dw;
    v.background = background;
    v.xs = spansOf(dw, scaleX, sourceRect.x());
    v.ys = spansOf(dh, scaleY, sourceRect.y());
    const bool mono = source.format() == QImage::Format_Mono;
    const auto rows = mono ? renderMonoRows : renderAnyRows;

    // Bands of whole rows on their own threads: each writes only its rows, so the result is the
    // same for any split. Small views are not worth a thread. A two-level row costs a step per
    // 64 pixels and one per target pixel.
    const auto read = [](const Spans& s, qint64 size) {
        qint64 n = 0;
        for (size_t i = 0; i < s.begin.size(); ++i) {
            const Inside in = clipped(s.begin[i], s.end[i], size);
            n += in.end - in.begin;
        }
        return n;
    };
    const qint64 rowsRead = read(v.ys, source.height()), colsRead = read(v.xs, source.width());
    // Estimates the pixels read and written. A 4000 x 4000 colour picture shown at 1000 x 1000
    // costs 17 million, enough for 64 bands before the processor count limits it; the same picture
    // in two levels costs about 5.2 million, or 20 bands.
    const qint64 work = rowsRead * (mono ? dw + colsRead / 64 : colsRead) + qint64(dw) * dh;
    constexpr qint64 kWorkPerBand = 1 << 18;
    const qint64 wanted
        = threads > 0 ? threads : std::min<qint64>(qint64(std::thread::hardware_concurrency()), work / kWorkPerBand);
    // At least one band is needed even when hardware_concurrency() answers 0 or the view is small,
    // and no more than one per row, so no band is empty. A thread count given by the caller is
    // held to the same range.
    const int bands = int(std::clamp<qint64>(wanted, 1, dh));
    std::vector<std::thread> workers;
    // The space is reserved before the first thread starts, so the list does not have to grow
    // while threads are running.
    workers.reserve(size_t(bands - 1));
    for (int i = 1; i < bands; ++i) {
        try {
            // Bands meet exactly because the end of one uses the formula for the start of the
            // next: 10 rows in 3 bands give 0..3, 3..6 and 6..10, each without its end row.
            workers.emplace_back(rows, std::cref(v), int(qint64(dh) * i / bands), int(qint64(dh) * (i + 1) / bands));
        } catch (const std::system_error&) {
            // No thread to spare: this thread does the band itself.
            rows(v, int(qint64(dh) * i / bands), int(qint64(dh) * (i + 1) / bands));
        }
    }
    // The calling thread draws the first band itself while the others run.
    rows(v, 0, int(dh / bands));
    // The threads refer to v and to the pixels of out, so each has to end before this function
    // returns.
    for (std::thread& t : workers)
        t.join();
    return out;
}

} // namespace zorvex
