#include "platform/pdf/pdf_page_palette.h"

#include <QColor>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

using namespace zorvex;

namespace {

QRgb mapped(PdfPagePalette& palette, QRgb colour)
{
    return palette.colours().at(palette.indexOf(colour)) & 0xFFFFFFu;
}

} // namespace

TEST(PdfPagePalette, KeepsThePageColoursExactly)
{
    const QRgb tint = qRgb(241, 243, 245);
    const QRgb blue = qRgb(72, 108, 192);
    // Red and the grey are in the fixed part already; the repeated tint takes one entry.
    PdfPagePalette palette({ tint, qRgb(255, 0, 0), blue, tint, qRgb(128, 128, 128) });
    EXPECT_EQ(palette.colours().size(), PdfPagePalette::kFixedColours + 2);
    for (const QRgb c : { tint, blue, qRgb(255, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(0, 0, 0) })
        EXPECT_EQ(mapped(palette, c), c & 0xFFFFFFu) << std::hex << c;
}

TEST(PdfPagePalette, TakesAsManyPageColoursAsFitAndMapsTheRestNearby)
{
    std::vector<QRgb> colours;
    for (int i = 0; i < PdfPagePalette::kMaxPageColours + 20; ++i)
        colours.push_back(qRgb(10 + i, 200 - i / 2, 30));
    PdfPagePalette palette(colours);
    ASSERT_EQ(palette.colours().size(), 256);
    EXPECT_EQ(mapped(palette, colours.front()), colours.front() & 0xFFFFFFu);
    const QRgb late = colours.back();
    const QRgb near = mapped(palette, late);
    EXPECT_LE(std::abs(qRed(near) - qRed(late)) + std::abs(qGreen(near) - qGreen(late)), 40) << std::hex << near;
}

TEST(PdfPagePalette, GreysAndPaleTintsStayWithinAFewLevels)
{
    // Whatever the page paints: greys of antialiased black lines, pale paper tints that come
    // with an image.
    PdfPagePalette palette({ qRgb(200, 30, 30) });
    for (int v = 0; v < 256; ++v) {
        const QRgb grey = mapped(palette, qRgb(v, v, v));
        EXPECT_TRUE(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey)) << v;
        EXPECT_LE(std::abs(qRed(grey) - v), 2) << v;
    }
    for (int v = 180; v + 4 < 256; ++v) {
        for (const QRgb tint : { qRgb(v, v + 2, v + 4), qRgb(v + 4, v + 3, v), qRgb(v, v + 4, v + 1) })
            EXPECT_LE(std::abs(qGray(mapped(palette, tint)) - qGray(tint)), 4) << std::hex << tint;
    }
}

TEST(PdfPagePalette, RowsBlendWhatIsPaintedOntoWhitePaper)
{
    const QRgb tint = qRgb(241, 243, 245);
    PdfPagePalette palette({ tint });
    // Runs of 16 pixels and a tail: paper, a fully painted pixel, a half painted one, paper
    // under colour that was never painted.
    constexpr int kCount = 40;
    std::vector<quint32> pixels(kCount, 0xFF000000u);
    std::vector<std::uint8_t> coverage(kCount, 0);
    pixels[3] = 0xFF000000u | tint;
    coverage[3] = 255;
    pixels[20] = 0xFF000000u; // black, half covered: grey 127 over the paper
    coverage[20] = 128;
    pixels[37] = 0xFF000000u | tint;
    coverage[37] = 255;
    std::vector<std::uint8_t> indices(kCount, 0);
    palette.mapRow(pixels.data(), coverage.data(), indices.data(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const QRgb got = palette.colours().at(indices[static_cast<std::size_t>(i)]) & 0xFFFFFFu;
        if (i == 3 || i == 37)
            EXPECT_EQ(got, tint & 0xFFFFFFu) << i;
        else if (i == 20)
            EXPECT_LE(std::abs(qGray(got) - 127), 2) << i;
        else
            EXPECT_EQ(got, 0xFFFFFFu) << i;
    }

    // Without coverage every pixel is shown as it is; alpha bytes do not matter.
    const std::vector<quint32> opaque = { 0x00FFFFFFu, 0xFF000000u | tint, 0x12000000u | tint, 0xFF000000u };
    std::vector<std::uint8_t> plain(opaque.size(), 0);
    palette.mapRow(opaque.data(), nullptr, plain.data(), static_cast<int>(opaque.size()));
    EXPECT_EQ(palette.colours().at(plain[0]) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(plain[1], plain[2]);
    EXPECT_EQ(palette.colours().at(plain[2]) & 0xFFFFFFu, tint & 0xFFFFFFu);
    EXPECT_EQ(palette.colours().at(plain[3]) & 0xFFFFFFu, 0u);
}
