#pragma once

#include <QString>

namespace zorvex {

// Theme numbers (what setup shows and "Theme" stores, 0 to 23) and the style ordinals of the
// themes (ThemeManager's numbers).

// The theme a host version starts with: -1 → 20, 0..14 → 18, 15 → 14, 16 → 19, else 23.
int DefaultThemeForExcelVersion(int Version);
// The style ordinal of a theme; any number outside 0..23 is Windows 10 (20).
int ThemeStyle(int Theme);
// The style's name as messages give it; ordinals 7, 8 and 12 have none.
QString ThemeName(int Style);

enum class TZorvexRetiredGroup { None, Light, Dark, Windows };
TZorvexRetiredGroup RetiredGroup(int Style);
// The theme that replaces a retired style under the host version; -1 when the style is not retired.
int ReplacementTheme(int Style, int ExcelVersion);
// What setup treats as retired when a theme is chosen there: 0 to 12 (Windows 8, 16, is retired
// too but applied at once and replaced on the spot).
bool IsSetupRetiredTheme(int Theme);

} // namespace zorvex
