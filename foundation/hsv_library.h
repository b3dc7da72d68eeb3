#pragma once

#include "platform/core/win_color.h"

#include <QImage>

#include <cstdint>

// Integer colour-model routines: HSV and RGB, the hue/saturation wheel and the grey gradient of the
// colour dialog. Hue runs 0..359 degrees (360 reads as 0), saturation and value 0..255.
namespace zorvex {

// A 24-bit bitmap pixel: blue, green, red.
struct TRGBTriple {
    std::uint8_t rgbtBlue = 0;
    std::uint8_t rgbtGreen = 0;
    std::uint8_t rgbtRed = 0;
    friend bool operator==(const TRGBTriple&, const TRGBTriple&) = default;
};

namespace HSVLibrary {

TRGBTriple ColorToRGBTriple(TColor Color);
TRGBTriple MakeRGBTriple(int R, int G, int B);
TColor RGBTripleToColor(const TRGBTriple& Triple);
TRGBTriple HSVToRGBTriple(int H, int S, int V);
// RGB holds red in bits 16..23, green in 8..15 and blue in 0..7 (the reverse of a colour value).
void RGBToHSV(std::uint32_t RGB, int& H, int& S, int& V);
// The HSV of a colour value.
void ColorToHSV(TColor Color, int& H, int& S, int& V);

// Size × Size: hue 0 to the right of the centre, 90 at the top; saturation grows from the centre
// to the rim; Background outside the circle.
QImage CreateHueSatWheel(int Size, int V, TColor Background);
// Column i is the grey 255 / Width × i, truncated.
QImage CreateValueGradient(int Width, int Height);

} // namespace HSVLibrary

} // namespace zorvex
