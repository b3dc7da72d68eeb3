/*
 * Turns a style number into colours, a full Qt palette and a style sheet for push buttons. Each
 * public function reduces the number with normalize, directly or through isCustom, and then either
 * reads a row of kThemes or falls back to the application's palette. Both palette and styleSheet
 * take their colours from colors, so a change to a row reaches both. Nothing is cached: a later
 * change of the application palette shows up in the next call, not in palettes already handed out.
 */
#include "foundation/theme_manager.h"

#include "foundation/qt_color.h"

#include <QApplication>

#include <array>

namespace zorvex {

namespace {

// The row's position in kThemes is its style number, so rows cannot be reordered or inserted
// without changing what stored numbers mean.
struct ThemeRow {
    const char* name;
    // window, window text, base, text, button, button text, highlight, highlight text, border
    std::array<unsigned, 9> rgb;
};

// The application palette stands in for Custom (row 8), so its colours are never read.
constexpr std::array<ThemeRow, ThemeManager::ThemeCount> kThemes = { {
    { "Office 2003 Blue",
        { 0xC3DAF9, 0x000000, 0xFFFFFF, 0x000000, 0xDDECFE, 0x000000, 0xFFD58D, 0x000000, 0x7F9DB9 } },
    { "Office 2003 Silver",
        { 0xE8E8ED, 0x000000, 0xFFFFFF, 0x000000, 0xDADAE4, 0x000000, 0xFFD58D, 0x000000, 0x7C7C94 } },
    { "Office 2003 Olive",
        { 0xF3F2E7, 0x000000, 0xFFFFFF, 0x000000, 0xE4E6D0, 0x000000, 0xFFD58D, 0x000000, 0x778C5B } },
    { "Office 2003 Classic",
        { 0xD4D0C8, 0x000000, 0xFFFFFF, 0x000000, 0xD4D0C8, 0x000000, 0x0A246A, 0xFFFFFF, 0x808080 } },
    { "Office 2007 Luna",
        { 0xBFDBFF, 0x000000, 0xFFFFFF, 0x000000, 0xD7E6F9, 0x000000, 0xFFDB75, 0x000000, 0x6593CF } },
    { "Office 2007 Obsidian",
        { 0xC9C9C9, 0x000000, 0xFFFFFF, 0x000000, 0x6D6E6E, 0xFFFFFF, 0xFFBD69, 0x000000, 0x4C535C } },
    { "Windows XP", { 0xECE9D8, 0x000000, 0xFFFFFF, 0x000000, 0xF5F4EA, 0x000000, 0x316AC5, 0xFFFFFF, 0x7F9DB9 } },
    { "Whidbey", { 0xF0EFE8, 0x000000, 0xFFFFFF, 0x000000, 0xE3E1D4, 0x000000, 0xC1D2EE, 0x000000, 0xA5A495 } },
    { "Custom", { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Office 2007 Silver",
        { 0xDDE1E6, 0x000000, 0xFFFFFF, 0x000000, 0xD5DCE7, 0x000000, 0xFFDB75, 0x000000, 0xA4ABB4 } },
    { "Windows Vista", { 0xF0F0F0, 0x000000, 0xFFFFFF, 0x000000, 0xF1F8FD, 0x000000, 0x3399FF, 0xFFFFFF, 0xADB2B5 } },
    { "Windows 7", { 0xF0F0F0, 0x000000, 0xFFFFFF, 0x000000, 0xDCEBFC, 0x000000, 0x3399FF, 0xFFFFFF, 0xABADB3 } },
    { "Terminal", { 0xC0C0C0, 0x000000, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0x000080, 0xFFFFFF, 0x808080 } },
    { "Office 2010 Blue",
        { 0xCFDDEE, 0x000000, 0xFFFFFF, 0x000000, 0xC7DAF0, 0x000000, 0xFDE68B, 0x000000, 0x8BA0BC } },
    { "Office 2010 Silver",
        { 0xE9EDF1, 0x000000, 0xFFFFFF, 0x000000, 0xE0E5ED, 0x000000, 0xFDE68B, 0x000000, 0xA5ACB5 } },
    { "Office 2010 Black",
        { 0xA3A3A3, 0x000000, 0xFFFFFF, 0x000000, 0x919191, 0x000000, 0xFDE68B, 0x000000, 0x5E5E5E } },
    { "Windows 8", { 0xF5F6F7, 0x000000, 0xFFFFFF, 0x000000, 0xF5F6F7, 0x000000, 0x26A0DA, 0xFFFFFF, 0xABABAB } },
    { "Office 2013 White",
        { 0xFFFFFF, 0x262626, 0xFFFFFF, 0x262626, 0xFFFFFF, 0x262626, 0xCDE6F7, 0x262626, 0xABABAB } },
    { "Office 2013 Light Gray",
        { 0xF3F3F3, 0x262626, 0xFFFFFF, 0x262626, 0xF6F6F6, 0x262626, 0xCDE6F7, 0x262626, 0xC6C6C6 } },
    { "Office 2013 Gray",
        { 0xE6E6E6, 0x262626, 0xFFFFFF, 0x262626, 0xE5E5E5, 0x262626, 0xCDE6F7, 0x262626, 0xABABAB } },
    { "Windows 10", { 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xE1E1E1, 0x000000, 0x0078D7, 0xFFFFFF, 0xADADAD } },
    { "Office 2016 White",
        { 0xFFFFFF, 0x262626, 0xFFFFFF, 0x262626, 0xFFFFFF, 0x262626, 0xD5E1F2, 0x262626, 0xABABAB } },
    { "Office 2016 Gray",
        { 0xC6C6C6, 0x262626, 0xF0F0F0, 0x262626, 0xE5E5E5, 0x262626, 0xA9C1E0, 0x000000, 0x8A8A8A } },
    { "Office 2016 Black",
        { 0x363636, 0xF0F0F0, 0x262626, 0xF0F0F0, 0x444444, 0xF0F0F0, 0x4A6FA5, 0xFFFFFF, 0x6A6A6A } },
    { "Office 2019 White",
        { 0xFFFFFF, 0x252423, 0xFFFFFF, 0x252423, 0xFFFFFF, 0x252423, 0xDEECF9, 0x252423, 0xC8C6C4 } },
    { "Office 2019 Gray",
        { 0xE6E6E6, 0x252423, 0xFFFFFF, 0x252423, 0xF3F2F1, 0x252423, 0xC8C6C4, 0x252423, 0xA19F9D } },
    { "Office 2019 Black",
        { 0x323130, 0xF3F2F1, 0x201F1E, 0xF3F2F1, 0x3B3A39, 0xF3F2F1, 0x605E5C, 0xFFFFFF, 0x605E5C } },
} };

// Table values are 0xRRGGBB; the top byte is filled with opaque alpha to make a complete QRgb, so
// 0xC3DAF9 becomes 0xFFC3DAF9.
QColor rgb(unsigned value)
{
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

QString css(const QColor& c)
{
    // Gives "#rrggbb", the form style sheets accept; alpha is dropped.
    return c.name(QColor::HexRgb);
}

} // namespace

bool ThemeManager::isCustom(int style)
{
    // The mask leaves 0 to 127, never a negative number. 148 becomes 20, a table row, while -1
    // becomes 127 and counts as custom.
    const int s = normalize(style);
    return s == Custom || s >= ThemeCount;
}

QString ThemeManager::themeName(int style)
{
    const int s = normalize(style);
    // Numbers 27 to 127 have no row and share the name of row 8.
    return s < ThemeCount ? QString::fromLatin1(kThemes[s].name) : QStringLiteral("Custom");
}

ThemeColors ThemeManager::colors(int style)
{
    if (isCustom(style)) {
        // Read at the time of the call. The palette has no border role, so Mid fills that place.
        const QPalette p = QApplication::palette();
        return ThemeColors { p.color(QPalette::Window), p.color(QPalette::WindowText), p.color(QPalette::Base),
            p.color(QPalette::Text), p.color(QPalette::Button), p.color(QPalette::ButtonText),
            p.color(QPalette::Highlight), p.color(QPalette::HighlightedText), p.color(QPalette::Mid) };
    }
    // isCustom has already taken every number past the table, so the index fits. The values are
    // passed by position and have to keep the order of the ThemeColors fields.
    const auto& c = kThemes[normalize(style)].rgb;
    return ThemeColors { rgb(c[0]), rgb(c[1]), rgb(c[2]), rgb(c[3]), rgb(c[4]), rgb(c[5]), rgb(c[6]), rgb(c[7]),
        rgb(c[8]) };
}

QPalette ThemeManager::palette(int style, TColor appColor)
{
    const ThemeColors c = colors(style);
    // Starting from the application's palette keeps its colours for the roles not set below, such
    // as links.
    QPalette p(QApplication::palette());
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.windowText);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.window);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.buttonText);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightText);
    p.setColor(QPalette::ToolTipBase, c.base);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::PlaceholderText, c.border);
    // Alpha 110 of 255 lets the background show through, which dims the text on light and dark
    // themes alike. These calls have to follow the ones above, because setColor without a group
    // also writes the Disabled group.
    QColor disabled = c.windowText;
    disabled.setAlpha(110);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    // Black and clNone both mean that no accent was chosen, and system colours are left out as
    // well. The accent comes last so that it replaces the theme's highlight; the highlighted text
    // colour stays the theme's.
    if (appColor != clNone && appColor != clBlack && !isSystemColor(appColor))
        p.setColor(QPalette::Highlight, toQColor(appColor));
    return p;
}

QString ThemeManager::styleSheet(int style)
{
    if (isCustom(style))
        return {};
    const ThemeColors c = colors(style);
    // Lightness runs from 0 to 255. Office 2016 Black has window 0x363636, lightness 54, so its
    // buttons get lighter under the mouse where light themes get darker.
    const bool dark = c.window.lightness() < 128;
    const QColor hover = dark ? c.button.lighter(130) : c.button.darker(108);
    const QColor pressed = dark ? c.button.lighter(160) : c.button.darker(120);
    // A pale highlight would hardly show as a frame. 0xCDE6F7 has lightness 226, so the darkened
    // border is used instead; 0x0078D7, at about 107, is used as it is.
    const QColor defaultFrame = c.highlight.lightness() > 200 ? c.border.darker(130) : c.highlight;
    // A pressed button is usually hovered too, and of equally specific rules the later one wins,
    // so the pressed rule has to stay below the hover rule.
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 2px; padding: 2px 6px; }\n"
                          "QPushButton:hover { background-color: %4; }\n"
                          "QPushButton:pressed { background-color: %5; }\n"
                          "QPushButton:default { border: 2px solid %6; }\n"
                          "QPushButton:disabled { color: %7; }\n")
        .arg(css(c.button), css(c.buttonText), css(c.border), css(hover), css(pressed), css(defaultFrame),
            css(c.border));
}

} // namespace zorvex
