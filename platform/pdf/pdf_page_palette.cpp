#include "platform/pdf/pdf_page_palette.h"

#include <algorithm>
#include <cstring>

namespace zorvex {

namespace {

constexpr int kCubeLevels = 5;
constexpr int kCubeLevel[kCubeLevels] = { 0, 64, 128, 191, 255 };
constexpr int kGreyStep = 5;
constexpr int kGreyLevels = 255 / kGreyStep + 1; // 0, 5, ..., 255
constexpr quint32 kNoColour = 0xFFFFFFFFu; // no pixel has it: alpha is dropped before lookups

int cubeIndex(int r, int g, int b)
{
    return r * kCubeLevels * kCubeLevels + g * kCubeLevels + b;
}

// The ramp's greys 0 and 255 are the cube's black and white.
int greyIndex(int level)
{
    if (level <= 0)
        return 0;
    if (level >= kGreyLevels - 1)
        return cubeIndex(kCubeLevels - 1, kCubeLevels - 1, kCubeLevels - 1);
    return kCubeLevels * kCubeLevels * kCubeLevels + level - 1;
}

int nearestCubeLevel(int c)
{
    return (c * (kCubeLevels - 1) + 127) / 255;
}

// Differences weighted roughly as the eye weighs them (green most, red least), so that near
// colours stay near in brightness.
int distance(int r, int g, int b, QRgb c)
{
    const int dr = r - qRed(c);
    const int dg = g - qGreen(c);
    const int db = b - qBlue(c);
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Poppler's rounding of x / 255, with which it blends a page onto its paper.
inline int div255(int x)
{
    return (x + (x >> 8) + 0x80) >> 8;
}

// A pixel covered by coverage / 255 over white paper.
inline quint32 overWhite(quint32 p, int coverage)
{
    const int paper = (255 - coverage) * 255;
    const int r = div255(paper + coverage * int((p >> 16) & 0xFF));
    const int g = div255(paper + coverage * int((p >> 8) & 0xFF));
    const int b = div255(paper + coverage * int(p & 0xFF));
    return quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

} // namespace

PdfPagePalette::PdfPagePalette(const std::vector<QRgb>& pageColours)
{
    colours_.reserve(256);
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b)
                colours_.append(qRgb(kCubeLevel[r], kCubeLevel[g], kCubeLevel[b]));
    for (int level = 1; level < kGreyLevels - 1; ++level)
        colours_.append(qRgb(level * kGreyStep, level * kGreyStep, level * kGreyStep));
    for (const QRgb colour : pageColours) {
        if (colours_.size() >= kFixedColours + kMaxPageColours)
            break;
        const QRgb opaque = colour | 0xFF000000u;
        if (!colours_.contains(opaque))
            colours_.append(opaque);
    }
    cachedColour_.fill(kNoColour);
    paperIndex_ = greyIndex(kGreyLevels - 1);
}

std::uint8_t PdfPagePalette::nearest(QRgb colour) const
{
    const int r = qRed(colour);
    const int g = qGreen(colour);
    const int b = qBlue(colour);
    // The nearest cube colour is each channel's nearest level; the nearest grey is the ramp's
    // level nearest to the weighted mean of the channels.
    int best = cubeIndex(nearestCubeLevel(r), nearestCubeLevel(g), nearestCubeLevel(b));
    int bestDistance = distance(r, g, b, colours_[best]);
    const int mean = (2 * r + 4 * g + 3 * b + 4) / 9;
    const int grey = greyIndex((mean + kGreyStep / 2) / kGreyStep);
    if (const int d = distance(r, g, b, colours_[grey]); d < bestDistance) {
        best = grey;
        bestDistance = d;
    }
    for (qsizetype i = kFixedColours; i < colours_.size() && bestDistance > 0; ++i) {
        if (const int d = distance(r, g, b, colours_[i]); d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::uint8_t PdfPagePalette::indexOf(QRgb colour)
{
    const quint32 key = colour & 0xFFFFFFu;
    const std::size_t slot = (key * 0x9E3779B1u) >> (32 - kCacheBits);
    if (cachedColour_[slot] != key) {
        cachedColour_[slot] = key;
        cachedIndex_[slot] = nearest(key);
    }
    return cachedIndex_[slot];
}

template <typename Pixel>
void PdfPagePalette::mapPixels(Pixel pixel, const std::uint8_t* coverage, std::uint8_t* indices, int count)
{
    quint32 last = kNoColour;
    std::uint8_t lastIndex = 0;
    // indices may be coverage itself: each pixel's coverage is read before its index is written.
    auto map = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int c = coverage ? coverage[i] : 255;
            const quint32 p = c == 255 ? pixel(i) & 0xFFFFFFu : c == 0 ? 0xFFFFFFu : overWhite(pixel(i), c);
            if (p != last) {
                last = p;
                lastIndex = indexOf(p);
            }
            indices[i] = lastIndex;
        }
    };
    if (!coverage) {
        map(0, count);
        return;
    }
    // Most of a page is unpainted paper, and what is drawn is scattered over the picture: the
    // pixels of a block's painted runs are asked for before any of them is read.
    constexpr int kRun = 16;
    constexpr int kBlock = 64 * kRun;
    std::array<int, kBlock / kRun> painted;
    for (int block = 0; block < count; block += kBlock) {
        const int end = std::min(count, block + kBlock);
        std::size_t runs = 0;
        int i = block;
        for (; i + kRun <= end; i += kRun) {
            std::uint64_t bits[2];
            std::memcpy(bits, coverage + i, sizeof bits);
            if ((bits[0] | bits[1]) == 0) {
                std::memset(indices + i, paperIndex_, kRun);
                continue;
            }
            pixel.prefetch(i);
            painted[runs++] = i;
        }
        for (std::size_t r = 0; r < runs; ++r)
            map(painted[r], painted[r] + kRun);
        map(i, end);
    }
}

void PdfPagePalette::mapRow(const quint32* pixels, const std::uint8_t* coverage, std::uint8_t* indices, int count)
{
    struct Pixels {
        const quint32* at;
        quint32 operator()(int i) const { return at[i]; }
        void prefetch(int i) const { __builtin_prefetch(at + i); }
    };
    mapPixels(Pixels { pixels }, coverage, indices, count);
}

void PdfPagePalette::mapRgbRow(const std::uint8_t* rgb, const std::uint8_t* coverage, std::uint8_t* indices, int count)
{
    struct Pixels {
        const std::uint8_t* at;
        quint32 operator()(int i) const
        {
            const std::uint8_t* p = at + 3 * static_cast<std::ptrdiff_t>(i);
            return quint32(p[0]) << 16 | quint32(p[1]) << 8 | quint32(p[2]);
        }
        void prefetch(int i) const { __builtin_prefetch(at + 3 * static_cast<std::ptrdiff_t>(i)); }
    };
    mapPixels(Pixels { rgb }, coverage, indices, count);
}

} // namespace zorvex
