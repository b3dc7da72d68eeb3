#pragma once

#include <QString>

#include <vector>

// The theme numbers the utility programs store and the control's own (product) numbering, mapped
// onto the styled controls' style numbers of ThemeManager. The utilities number Office 2019 White
// 21 and Office 2019 Black 23; the product numbering has them the other way round.
namespace zorvex::utility_themes {

struct ThemeItem {
    const char* caption; // the Options > Themes menu caption, as stored
    int tag; // the utility theme number it selects
};

// The menu's theme items in menu order.
const std::vector<ThemeItem>& menuItems();

// The ThemeManager style of a utility theme number (retired numbers 0..9 give their replacement);
// -1 outside 0..23.
int utilityStyle(int theme);
// The ThemeManager style of a product theme number 10..23; -1 for any other.
int productStyle(int theme);

// A retired utility number (0..9): its old name and the name of the theme that replaces it.
bool retiredTheme(int theme, QString& oldName, QString& newName);

// "<old> is no longer supported. Changing to <new>."
QString unsupportedThemeText(const QString& oldName, const QString& newName);

// The two black styles draw some labels in a light colour.
bool isBlackStyle(int style);

} // namespace zorvex::utility_themes
