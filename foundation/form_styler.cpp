/*
 * Spreads a theme number over a form: the form gets the palette, its push buttons get the style
 * sheet and controls with IKroStyledComponent are told the number. SetStyle and SetAppColor store
 * their value and go through ApplyStyle. The panel styler only looks up two colours.
 */
#include "foundation/form_styler.h"

#include "foundation/theme_manager.h"

#include <QPushButton>
#include <QWidget>

namespace zorvex {

void setWidgetColors(QWidget* widget, std::initializer_list<RoleColor> colors)
{
    // A new palette has no roles of its own, so just the ones set here override the parent.
    QPalette own;
    for (const RoleColor& c : colors)
        own.setColor(c.role, c.color);
    widget->setPalette(own);
}

TAdvFormStyler::TAdvFormStyler(QWidget* form)
    : QObject(form)
{
}

QWidget* TAdvFormStyler::form() const
{
    return qobject_cast<QWidget*>(parent());
}

void TAdvFormStyler::SetStyle(int AStyle)
{
    // applied_ lets the first call through even when it asks for the starting style.
    if (AStyle == style_ && applied_)
        return;
    style_ = AStyle;
    ApplyStyle();
    if (OnChange)
        OnChange(this);
}

void TAdvFormStyler::SetAppColor(TColor value)
{
    if (value == appColor_)
        return;
    appColor_ = value;
    // Before the first SetStyle or ApplyStyle the colour is merely stored.
    if (applied_)
        ApplyStyle();
}

void TAdvFormStyler::ApplyStyle()
{
    QWidget* owner = form();
    if (!owner || !enabled_)
        return;
    applied_ = true;
    owner->setPalette(ThemeManager::palette(style_, appColor_));
    if (auto* self = dynamic_cast<IKroStyledComponent*>(owner))
        self->SetComponentStyle(style_);
    // A style sheet stops palettes from passing to children, so the buttons get theirs one by one
    // and the form keeps none.
    const QString buttonSheet = ThemeManager::styleSheet(style_);
    const QList<QWidget*> children = owner->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (qobject_cast<QPushButton*>(child))
            child->setStyleSheet(buttonSheet);
        if (auto* styled = dynamic_cast<IKroStyledComponent*>(child))
            styled->SetComponentStyle(style_);
    }
}

TAdvPanelStyler::TAdvPanelStyler(QObject* owner)
    : QObject(owner)
{
    SetStyle(style_);
}

void TAdvPanelStyler::SetStyle(int AStyle)
{
    style_ = AStyle;
    const ThemeColors c = ThemeManager::colors(AStyle);
    Color = c.window;
    FontColor = c.windowText;
}

} // namespace zorvex
