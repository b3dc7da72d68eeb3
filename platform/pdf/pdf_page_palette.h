#pragma once

#include <QList>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

// The palette of a colour page's 8-bit picture, and the mapping of rendered pixels onto it.
//
// A drawing paints few colours: its lines, fills, texts and paper tint. Those are kept exactly.
// What is mixed from them (antialiased edges, transparency) or comes with images and shadings
// takes the nearest of a fixed colour cube, a fine grey ramp and the page's own colours.
namespace zorvex {

class PdfPagePalette {
public:
    // A 5 x 5 x 5 colour cube (levels 0, 64, 128, 191, 255; index 25 r + 5 g + b), then the greys
    // 5, 10, ..., 250 between the cube's greys.
    static constexpr int kFixedColours = 175;
    static constexpr int kMaxPageColours = 256 - kFixedColours;

    // The fixed entries, then the page's colours that are not among them, in their order and as
    // many as fit; later ones take their nearest entry.
    explicit PdfPagePalette(const std::vector<QRgb>& pageColours = {});

    const QList<QRgb>& colours() const { return colours_; }

    // The index of the entry nearest to colour (its alpha ignored).
    std::uint8_t indexOf(QRgb colour);

    // Maps count rendered pixels (0xAARRGGBB, alpha ignored) to indices. coverage, when given,
    // holds how much of each pixel was painted (0 to 255): the rest is the white paper beneath,
    // blended in as poppler blends a page onto its paper.
    void mapRow(const quint32* pixels, const std::uint8_t* coverage, std::uint8_t* indices, int count);
    // The same for pixels of three bytes each: red, green, blue. indices may be coverage itself.
    void mapRgbRow(const std::uint8_t* rgb, const std::uint8_t* coverage, std::uint8_t* indices, int count);

private:
    std::uint8_t nearest(QRgb colour) const;
    template <typename Pixel>
    void mapPixels(Pixel pixel, const std::uint8_t* coverage, std::uint8_t* indices, int count);

    QList<QRgb> colours_;
    // Colours mapped so far, by a hash of the colour: a page has a few hundred.
    static constexpr int kCacheBits = 12;
    std::array<quint32, std::size_t(1) << kCacheBits> cachedColour_ {};
    std::array<std::uint8_t, std::size_t(1) << kCacheBits> cachedIndex_ {};
    std::uint8_t paperIndex_ = 0;
};

} // namespace zorvex
