#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"

#include <QColor>
#include <QObject>
#include <QPalette>

#include <functional>
#include <initializer_list>

class QWidget;

namespace zorvex {

// The plain event of a control or dialog: the object that raised it.

// A control that takes a theme: the form styler calls SetComponentStyle with the theme number for
// every such control of its form, after the form has the theme's palette and style sheet.
class IKroStyledComponent {
public:
    virtual ~IKroStyledComponent() = default;
    virtual void SetComponentStyle(int AStyle) = 0;
};

struct RoleColor {
    QPalette::ColorRole role;
    QColor color;
};
// Makes these the widget's own colours (its children inherit them); every other role follows the
// parent again. An empty list drops all own colours.
void setWidgetColors(QWidget* widget, std::initializer_list<RoleColor> colors);

// Applies a theme to a form: its palette and style sheet, then each styled control's own colours.
class TAdvFormStyler : public QObject {
    Q_OBJECT
public:
    explicit TAdvFormStyler(QWidget* form);

    int Style() const { return style_; }
    // Applies the theme when it differs or has never been applied, then raises OnChange.
    void SetStyle(int AStyle);
    TColor AppColor() const { return appColor_; }
    void SetAppColor(TColor value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }

    // Applies the current theme again, for controls added since.
    void ApplyStyle();

    std::function<void(TAdvFormStyler* Sender)> OnChange;

private:
    QWidget* form() const;

    int style_ = 20;
    TColor appColor_ = clNone;
    bool enabled_ = true;
    bool applied_ = false;
};

// Colours of a panel for one theme; the style combo box paints its items with them.
class TAdvPanelStyler : public QObject {
    Q_OBJECT
public:
    explicit TAdvPanelStyler(QObject* owner = nullptr);

    int Style() const { return style_; }
    void SetStyle(int AStyle);
    QColor Color;
    QColor FontColor;

private:
    int style_ = 20;
};

} // namespace zorvex
