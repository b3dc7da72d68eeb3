/*
 * Converts between colours and hue, saturation and value in whole numbers, and paints the hue
 * wheel and grey ramp from them. Hue runs from 0 to 360, saturation and value from 0 to 255. The
 * wheel calls HSVToRGBTriple for each pixel inside its circle.
 */
#include "foundation/hsv_library.h"

#include "platform/core/number_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorvex::HSVLibrary {

TRGBTriple ColorToRGBTriple(TColor Color)
{
    return MakeRGBTriple(GetRValue(Color), GetGValue(Color), GetBValue(Color));
}

// Values outside 0 to 255 wrap round: 256 becomes 0.
TRGBTriple MakeRGBTriple(int R, int G, int B)
{
    TRGBTriple t;
    t.rgbtRed = std::uint8_t(R);
    t.rgbtGreen = std::uint8_t(G);
    t.rgbtBlue = std::uint8_t(B);
    return t;
}

TColor RGBTripleToColor(const TRGBTriple& Triple)
{
    return RGB(Triple.rgbtRed, Triple.rgbtGreen, Triple.rgbtBlue);
}

TRGBTriple HSVToRGBTriple(int H, int S, int V)
{
    if (S == 0)
        return MakeRGBTriple(V, V, V);
    if (H == 360)
        H = 0;
    // 15300 is 255 * 60, the full range of S times f. H = 30, S = 255, V = 200 gives f = 30, p = 0
    // and t = 100, hence (200, 100, 0). A hue above 360 ends in the default branch as black.
    const int f = H % 60;
    const int p = V - S * V / 255;
    const int q = V - S * V * f / 15300;
    const int t = V - S * V * (60 - f) / 15300;
    switch (H / 60) {
    case 0:
        return MakeRGBTriple(V, t, p);
    case 1:
        return MakeRGBTriple(q, V, p);
    case 2:
        return MakeRGBTriple(p, V, t);
    case 3:
        return MakeRGBTriple(p, q, V);
    case 4:
        return MakeRGBTriple(t, p, V);
    case 5:
        return MakeRGBTriple(V, p, q);
    default:
        return MakeRGBTriple(0, 0, 0);
    }
}

// Expects red in the high byte, the reverse of a TColor; ColorToHSV swaps the order.
void RGBToHSV(std::uint32_t RGB, int& H, int& S, int& V)
{
    const int r = int((RGB >> 16) & 0xFF);
    const int g = int((RGB >> 8) & 0xFF);
    const int b = int(RGB & 0xFF);
    const int maxc = std::max({ r, g, b });
    const int minc = std::min({ r, g, b });
    const int delta = maxc - minc;
    V = maxc;
    S = maxc == 0 ? 0 : mulDiv(delta, 255, maxc);
    // Greys have no hue, and returning here keeps delta from being 0 in the divisions below.
    if (S == 0) {
        H = 0;
        return;
    }
    if (r == maxc)
        H = mulDiv(g - b, 60, delta);
    else if (g == maxc)
        H = mulDiv(b - r, 60, delta) + 120;
    else
        H = mulDiv(r - g, 60, delta) + 240;
    // Red as the maximum with more blue than green gives a negative hue: (255, 0, 128) yields -30,
    // stored as 330.
    if (H < 0)
        H += 360;
}

void ColorToHSV(TColor Color, int& H, int& S, int& V)
{
    RGBToHSV(
        (std::uint32_t(GetRValue(Color)) << 16) | (std::uint32_t(GetGValue(Color)) << 8) | GetBValue(Color), H, S, V);
}

QImage CreateHueSatWheel(int Size, int V, TColor Background)
{
    QImage image(qMax(Size, 1), qMax(Size, 1), QImage::Format_RGB888);
    image.fill(QColor(GetRValue(Background), GetGValue(Background), GetBValue(Background)));
    const int c = Size / 2;
    // Sizes 0 and 1 have no radius to divide by.
    if (c == 0)
        return image;
    const int r2 = c * c;
    for (int y = 0; y < Size; ++y) {
        uchar* line = image.scanLine(y);
        const int dy = y - c;
        for (int x = 0; x < Size; ++x) {
            const int dx = x - c;
            if (dx * dx + dy * dy > r2)
                continue;
            const int s = roundHalfEvenInt(std::sqrt(double(dx * dx + dy * dy)) * 255 / c);
            // The angle counts from straight down. Right of the centre a is 270 and h 360, which
            // is red; straight up a is 360 and h wraps to 90.
            const int a = roundHalfEvenInt((std::atan2(double(dx), double(dy)) / std::numbers::pi + 1) * 180);
            int h = a + 90;
            if (h > 360)
                h = a - 270;
            const TRGBTriple t = HSVToRGBTriple(h, s, V);
            line[3 * x] = t.rgbtRed;
            line[3 * x + 1] = t.rgbtGreen;
            line[3 * x + 2] = t.rgbtBlue;
        }
    }
    return image;
}

QImage CreateValueGradient(int Width, int Height)
{
    QImage image(qMax(Width, 1), qMax(Height, 1), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int i = 0; i < image.width(); ++i) {
            // Dividing by Width keeps the last column just under white: at 256 wide it is 254.
            const auto grey = uchar(std::trunc(255.0 / Width * i));
            line[3 * i] = line[3 * i + 1] = line[3 * i + 2] = grey;
        }
    }
    return image;
}

} // namespace zorvex::HSVLibrary
