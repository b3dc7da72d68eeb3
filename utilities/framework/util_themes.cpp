/*
 * Translates stored theme numbers into ThemeManager style numbers by table lookup. Numbers 0 to 9
 * go through kRetired and 10 to 23 through kUtility, each entry's position standing for its
 * number. The menu tags are numbers of the same kind, so menuItems, kUtility and utilityStyle must
 * be changed together.
 */
#include "utilities/framework/util_themes.h"

#include <array>

namespace zorvex::utility_themes {

namespace {

// ThemeManager style numbers.
constexpr int Office2010Blue = 13;
constexpr int Office2010Silver = 14;
constexpr int Office2010Black = 15;
constexpr int Windows8 = 16;
constexpr int Office2013White = 17;
constexpr int Office2013LightGray = 18;
constexpr int Office2013Gray = 19;
constexpr int Windows10 = 20;
constexpr int Office2016White = 21;
constexpr int Office2016Gray = 22;
constexpr int Office2016Black = 23;
constexpr int Office2019White = 24;
constexpr int Office2019Gray = 25;
constexpr int Office2019Black = 26;

// Utility numbers 10..23.
constexpr std::array<int, 14> kUtility = { Office2010Blue, Office2010Silver, Office2010Black, Office2013Gray,
    Office2013LightGray, Office2013White, Windows8, Office2016Black, Office2016Gray, Office2016White, Windows10,
    Office2019White, Office2019Gray, Office2019Black };

// Pairs a retired theme's old name with its replacement, given both as a style for drawing and as
// a name for the message.
struct Retired {
    const char* oldName;
    int style;
    const char* newName;
};
// The index is the stored theme number, so the order must not change: 5 is "Office XP" and gives
// Office2013Gray.
constexpr std::array<Retired, 10> kRetired = { {
    { "Office 2007 Luna", Office2010Blue, "Office 2010 Blue" },
    { "Office 2007 Obsidian", Office2010Black, "Office 2010 Black" },
    { "Office 2007 Blue", Office2010Blue, "Office 2010 Blue" },
    { "Office 2003 Olive", Office2013Gray, "Office 2013 Gray" },
    { "Office 2003 Silver", Office2010Silver, "Office 2010 Silver" },
    { "Office XP", Office2013Gray, "Office 2013 Gray" },
    { "Office 2007 Silver", Office2010Silver, "Office 2010 Silver" },
    { "Office 2003 Classic", Office2013Gray, "Office 2013 Gray" },
    { "Windows XP", Windows10, "Windows 10" },
    { "Windows 7", Windows10, "Windows 10" },
} };

} // namespace

// Menu order differs from number order, so a choice must be read from the tag and not from its
// row: the first row carries 12. The list is built once, and the reference stays valid until the
// program ends.
const std::vector<ThemeItem>& menuItems()
{
    static const std::vector<ThemeItem> items = {
        { "Office 20010 Black", 12 },
        { "Office 20010 Blue", 10 },
        { "Office 20010 Silver", 11 },
        { "Office 2013 Gray", 13 },
        { "Office 2013 Light Gray", 14 },
        { "Office 2013 White", 15 },
        { "Office 2016 Black", 17 },
        { "Office 2016 Gray", 18 },
        { "Office 2016 White", 19 },
        { "Office 2019 Black", 23 },
        { "Office 2019 Gray", 22 },
        { "Office 2019 White", 21 },
        { "Windows 8", 16 },
        { "Windows 10", 20 },
    };
    return items;
}

int utilityStyle(int theme)
{
    if (theme >= 0 && theme <= 9)
        return kRetired[size_t(theme)].style;
    // The table starts at number 10, so 13 reads entry 3, Office2013Gray (19).
    if (theme >= 10 && theme <= 23)
        return kUtility[size_t(theme - 10)];
    return -1;
}

// Handles the two swapped numbers before the shared table: 21 gives 26 here, where utilityStyle
// gives 24. Retired numbers are not accepted and give -1.
int productStyle(int theme)
{
    if (theme == 21)
        return Office2019Black;
    if (theme == 23)
        return Office2019White;
    if (theme >= 10 && theme <= 23)
        return kUtility[size_t(theme - 10)];
    return -1;
}

// On false both names are left untouched, so the caller must test the result before using them.
bool retiredTheme(int theme, QString& oldName, QString& newName)
{
    if (theme < 0 || theme > 9)
        return false;
    oldName = QString::fromLatin1(kRetired[size_t(theme)].oldName);
    newName = QString::fromLatin1(kRetired[size_t(theme)].newName);
    return true;
}

QString unsupportedThemeText(const QString& oldName, const QString& newName)
{
    return oldName + QStringLiteral(" is no longer supported. ") + QStringLiteral("Changing to ") + newName
        + QLatin1Char('.');
}

// Takes a style number, not a theme number. Office2010Black is not counted, despite its name.
bool isBlackStyle(int style)
{
    return style == Office2016Black || style == Office2019Black;
}

} // namespace zorvex::utility_themes
