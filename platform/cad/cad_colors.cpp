/*
 * Turns CAD colour numbers into RGB colours and back, both by way of one table of 256 entries that
 * is worked out on first use and then kept.
 */
#include "platform/cad/cad_colors.h"

#include <array>
#include <cmath>

namespace zorvex::cad {

namespace {

// Indices 10..249 run through 24 hues in 15° steps; each hue has five shades, each in a full and
// in a half-saturated form. 1..9 are the basic colours and 250..255 a grey ramp.
std::array<QRgb, 256> buildPalette()
{
    std::array<QRgb, 256> p {};
    const QRgb basic[10] = { qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(0, 255, 255),
        qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(192, 192, 192) };
    for (int i = 0; i < 10; ++i)
        p[i] = basic[i];
    const int shades[5] = { 255, 204, 153, 127, 76 };
    for (int hue = 0; hue < 24; ++hue) {
        for (int shade = 0; shade < 5; ++shade) {
            for (int half = 0; half < 2; ++half) {
                QColor c = QColor::fromHsv(hue * 15 % 360, half ? 127 : 255, shades[shade]);
                // Hue 0, shade 0, half 1 lands on index 11; the last round, hue 23, shade 4, half
                // 1, lands on 10 + 230 + 8 + 1 = 249, just below the greys.
                p[10 + hue * 10 + shade * 2 + half] = c.rgb();
            }
        }
    }
    const int greys[6] = { 51, 80, 105, 130, 190, 255 };
    for (int i = 0; i < 6; ++i)
        p[250 + i] = qRgb(greys[i], greys[i], greys[i]);
    return p;
}

const std::array<QRgb, 256>& palette()
{
    static const std::array<QRgb, 256> p = buildPalette();
    return p;
}

} // namespace

QColor aciColor(int index)
{
    // Index 0 has a black entry in the table, but is answered with white like the numbers out of
    // range.
    if (index < 1 || index > 255)
        return QColor(Qt::white);
    return QColor(palette()[size_t(index)]);
}

int nearestAci(const QColor& color)
{
    int best = 7;
    long bestDistance = -1;
    for (int i = 1; i < 256; ++i) {
        QColor c(palette()[size_t(i)]);
        long dr = c.red() - color.red();
        long dg = c.green() - color.green();
        long db = c.blue() - color.blue();
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equals: pure red stands at both 1 and
        // 10 and gives 1.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace zorvex::cad
