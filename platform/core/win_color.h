#pragma once

#include <cstdint>

// Colours as Windows stored them: 0x00BBGGRR, red in the low byte. Stored texts keep this form;
// it becomes a QColor only when painted.
namespace zorvex {

using TColor = std::uint32_t;

// "No colour".
constexpr TColor clNone = 0x1FFFFFFF;
// System colour references carry the high byte 0xFF and the system colour index in the low byte.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clAqua = 0xFFFF00;

constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
// From the #RRGGBB notation people write colours in.
constexpr TColor fromHtmlRgb(std::uint32_t rrggbb)
{
    return RGB(std::uint8_t(rrggbb >> 16), std::uint8_t(rrggbb >> 8), std::uint8_t(rrggbb));
}
constexpr std::uint8_t GetRValue(TColor c) { return std::uint8_t(c); }
constexpr std::uint8_t GetGValue(TColor c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return std::uint8_t(c >> 16); }
constexpr bool isSystemColor(TColor c) { return (c & 0xFF000000) == clSystemColor; }

} // namespace zorvex
