#pragma once

#include <QImage>
#include <QVector>

#include <array>
#include <cstdint>

// Pixel reads and writes for the formats a RasterBitmap holds (Mono, Indexed8, Grayscale8,
// RGB32, ARGB32). Raw values are what a pixel stores: a bit, a palette index, a grey level or
// a 32-bit colour.
namespace zorvex::pixels {

inline std::uint32_t rawAt(const uchar* line, int depth, int x)
{
    switch (depth) {
    case 1:
        return (line[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
        return line[x];
    default:
        return reinterpret_cast<const std::uint32_t*>(line)[x];
    }
}

inline void setRaw(uchar* line, int depth, int x, std::uint32_t v)
{
    switch (depth) {
    case 1: {
        const uchar mask = uchar(0x80u >> (x & 7));
        if (v)
            line[x >> 3] |= mask;
        else
            line[x >> 3] &= uchar(~mask);
        break;
    }
    case 8:
        line[x] = uchar(v);
        break;
    default:
        reinterpret_cast<std::uint32_t*>(line)[x] = v;
        break;
    }
}

// Colours of raw values, with a full 256-entry table so a bad palette index reads black.
class ColorReader {
public:
    explicit ColorReader(const QImage& image)
        : format_(image.format())
        , depth_(image.depth())
    {
        table_.fill(qRgb(0, 0, 0));
        const QVector<QRgb> t = image.colorTable();
        for (int i = 0; i < t.size() && i < 256; ++i)
            table_[size_t(i)] = t[i] | 0xFF000000u;
    }

    QRgb colorOfRaw(std::uint32_t raw) const
    {
        switch (format_) {
        case QImage::Format_Mono:
        case QImage::Format_Indexed8:
            return table_[raw & 0xFFu];
        case QImage::Format_Grayscale8:
            return qRgb(int(raw), int(raw), int(raw));
        case QImage::Format_RGB32:
            return raw | 0xFF000000u;
        default:
            return raw;
        }
    }

    QRgb at(const uchar* line, int x) const { return colorOfRaw(rawAt(line, depth_, x)); }
    int depth() const { return depth_; }
    const std::array<QRgb, 256>& table() const { return table_; }

private:
    QImage::Format format_;
    int depth_;
    std::array<QRgb, 256> table_;
};

} // namespace zorvex::pixels
