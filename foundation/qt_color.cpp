/*
 * Translates between stored Windows colour values and QColor. toQColor tests for clNone first,
 * then for a system colour reference, and reads what is left as red, green and blue bytes.
 */
#include "foundation/qt_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace zorvex {

namespace {

QColor systemColor(int index)
{
    // Fetched anew for each call, so a changed application palette shows at the next conversion.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: // window
        return palette.color(QPalette::Base);
    case 8: // window text
    case 18: // button text
        return palette.color(QPalette::Text);
    case 13: // highlight
        return palette.color(QPalette::Highlight);
    case 14: // highlight text
        return palette.color(QPalette::HighlightedText);
    case 15: // button face
        return palette.color(QPalette::Button);
    case 16: // button shadow
        return palette.color(QPalette::Mid);
    // There is no palette role for grey text, so Text in its disabled group serves.
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 20: // button highlight
        return palette.color(QPalette::Light);
    case 21: // dark shadow
        return palette.color(QPalette::Dark);
    case 24: // info background
        return palette.color(QPalette::ToolTipBase);
    case 23: // info text
        return palette.color(QPalette::ToolTipText);
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

QColor toQColor(TColor color)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    // The low byte is the index: a reference ending in 05 gives 5, the Base role.
    if (isSystemColor(color))
        return systemColor(static_cast<int>(color & 0xFF));
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// clNone does not survive the way there and back: transparent has zero channels and returns as
// black.
TColor fromQColor(const QColor& color)
{
    return RGB(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
               static_cast<std::uint8_t>(color.blue()));
}

} // namespace zorvex
