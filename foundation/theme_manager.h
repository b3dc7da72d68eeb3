#pragma once

#include "platform/core/win_color.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace zorvex {

// The colours of one theme. Border is the frame of buttons and panels; the styled edit and group
// controls take their border from StyleBorderColor instead.
struct ThemeColors {
    QColor window;
    QColor windowText;
    QColor base;
    QColor text;
    QColor button;
    QColor buttonText;
    QColor highlight;
    QColor highlightText;
    QColor border;
};

// Theme numbers are the styled-control pack's style numbers: 0 Office 2003 Blue, 1 Office 2003
// Silver, 2 Office 2003 Olive, 3 Office 2003 Classic, 4 Office 2007 Luna, 5 Office 2007 Obsidian,
// 6 Windows XP, 7 Whidbey, 8 Custom, 9 Office 2007 Silver, 10 Windows Vista, 11 Windows 7,
// 12 Terminal, 13 to 15 Office 2010 Blue, Silver, Black, 16 Windows 8, 17 to 19 Office 2013 White,
// Light Gray, Gray, 20 Windows 10, 21 to 23 Office 2016 White, Gray, Black, 24 to 26 Office 2019
// White, Gray, Black. Only the low seven bits count. Custom and unknown numbers keep the
// application's own palette and add no style sheet.
class ThemeManager {
public:
    static constexpr int ThemeCount = 27;
    static constexpr int Custom = 8;
    static constexpr int Windows10 = 20;

    static int normalize(int style) { return style & 0x7F; }
    static bool isCustom(int style);
    static QString themeName(int style);
    static ThemeColors colors(int style);
    // The theme's palette; an accent colour other than black or clNone becomes the highlight.
    static QPalette palette(int style, TColor appColor = clNone);
    // The push buttons' look, which a palette alone does not give. It goes on each button, not
    // on the form: a style sheet on a widget stops its palette from reaching its children.
    static QString styleSheet(int style);
};

} // namespace zorvex
