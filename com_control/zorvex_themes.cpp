/*
 * Translates between theme numbers, host versions and style ordinals, and picks the successor of a
 * retired style. A theme goes through ThemeStyle to an ordinal, which ThemeName and RetiredGroup
 * take. ReplacementTheme takes an ordinal but returns a theme, so its result needs ThemeStyle
 * again before it can serve as a style. The functions hold no state.
 */
#include "com_control/zorvex_themes.h"

#include <array>

namespace zorvex {

namespace {

// Indexed by theme, holding style ordinals: theme 7 gives 3 and theme 14 gives 18. Themes 0 to 12
// hold exactly the retired styles other than 16, which IsSetupRetiredTheme relies on.
constexpr std::array<int, 24> themeStyles = {4, 5, 0, 2, 1, 6, 9, 3, 10, 11, 13, 14, 15, 19, 18, 17, 16, 23, 22, 21, 20,
    26, 25, 24};

const char* const styleNames[] = {"Office 2003 Blue", "Office 2003 Silver", "Office 2003 Olive", "Office 2003 Classic",
    "Office 2007 Luna", "Office 2007 Obsidian", "Windows XP", "", "", "Office 2007 Silver", "Windows Vista",
    "Windows 7", "", "Office 2010 Blue", "Office 2010 Silver", "Office 2010 Black", "Windows 8", "Office 2013 White",
    "Office 2013 Light Gray", "Office 2013 Gray", "Windows 10", "Office 2016 White", "Office 2016 Gray",
    "Office 2016 Black", "Office 2019 White", "Office 2019 Gray", "Office 2019 Black"};

} // namespace

int DefaultThemeForExcelVersion(int Version)
{
    if (Version == -1)
        return 20;
    if (Version >= 0 && Version <= 14)
        return 18;
    if (Version == 15)
        return 14;
    if (Version == 16)
        return 19;
    // Versions above 16 end here, and so do those below -1.
    return 23;
}

int ThemeStyle(int Theme)
{
    if (Theme < 0 || Theme >= int(themeStyles.size()))
        return 20;
    return themeStyles[Theme];
}

QString ThemeName(int Style)
{
    if (Style < 0 || Style >= int(std::size(styleNames)))
        return QString();
    return QString::fromLatin1(styleNames[Style]);
}

TZorvexRetiredGroup RetiredGroup(int Style)
{
    switch (Style) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 13:
    case 14:
        return TZorvexRetiredGroup::Light;
    case 5:
    case 15:
        return TZorvexRetiredGroup::Dark;
    case 6:
    case 10:
    case 11:
    case 16:
        return TZorvexRetiredGroup::Windows;
    default:
        return TZorvexRetiredGroup::None;
    }
}

int ReplacementTheme(int Style, int ExcelVersion)
{
    const int v = ExcelVersion;
    switch (RetiredGroup(Style)) {
    // The same numbers as in DefaultThemeForExcelVersion, so the two must be changed together.
    case TZorvexRetiredGroup::Light:
        if (v == -1)
            return 20;
        if (v >= 0 && v <= 14)
            return 18;
        if (v == 15)
            return 14;
        if (v == 16)
            return 19;
        return 23;
    // Style 5 under version 16 gives theme 17, which ThemeStyle turns into 23, Office 2016 Black.
    case TZorvexRetiredGroup::Dark:
        if (v == -1)
            return 20;
        if (v >= 0 && v <= 14)
            return 18;
        if (v == 15)
            return 13;
        if (v == 16)
            return 17;
        return 21;
    case TZorvexRetiredGroup::Windows:
        return 20;
    case TZorvexRetiredGroup::None:
        break;
    }
    return -1;
}

bool IsSetupRetiredTheme(int Theme)
{
    return Theme >= 0 && Theme <= 12;
}

} // namespace zorvex
