/*
 * Edits one shortcut through a key field and three modifier toggles that are kept in step in both
 * directions. A click on a toggle hands the state of all three to the field as forced modifiers
 * and applies them; a change in the field comes back through OnShortCutChange and sets the toggles
 * with their signals blocked, so the two paths do not feed each other. The caller sets the
 * shortcut before the box is shown and reads it back after the box closes.
 */
#include "foundation/dlg_adv_shortcut_change.h"

#include "foundation/theme_manager.h"

#include <QShowEvent>

namespace zorvex {

namespace {

// A modifier toggle: the theme's buttons show no down state of their own, so a toggle that is
// down takes the pressed colour and a highlight frame.
class TKroModifierToggle : public TKroAdvGlowButton {
public:
    TKroModifierToggle(const QString& caption, QWidget* parent)
        : TKroAdvGlowButton(caption, parent)
    {
        setCheckable(true);
        // Without this, a toggle with the focus would become the dialog's default button and take
        // Enter.
        setAutoDefault(false);
    }

    void SetComponentStyle(int AStyle) override
    {
        TKroAdvGlowButton::SetComponentStyle(AStyle);
        if (ThemeManager::isCustom(AStyle))
            return;
        const ThemeColors c = ThemeManager::colors(AStyle);
        // Window lightness picks the direction of the contrast: on a dark theme a button value of
        // 100 rises to 170, on a light one 250 falls to 200.
        const bool dark = c.window.lightness() < 128;
        const QColor down = dark ? c.button.lighter(170) : c.button.darker(125);
        // Setting a style sheet replaces the widget's previous one, so the theme's rules are
        // repeated ahead of the checked rule.
        setStyleSheet(ThemeManager::styleSheet(AStyle)
            + QStringLiteral("QPushButton:checked { background-color: %1; border: 1px solid %2; }\n")
                  .arg(down.name(), c.highlight.name()));
    }
};

} // namespace

TdlgAdvShortcutChange::TdlgAdvShortcutChange(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvShortcutChange"));
    setWindowTitle(QStringLiteral("Change Shortcut"));
    SetHelpContext(1200);
    SetButtonPanelAlign(alBottom, 49);
    SetINISection(QStringLiteral("Change Shortcut Dialog"));
    PosSaver->DefaultWidth = 335;
    PosSaver->DefaultHeight = 200;

    gbChange = new TKroAdvGroupBox(pnlDlgMain);
    gbChange->setObjectName(QStringLiteral("gbChange"));
    gbChange->SetCaption(QStringLiteral("Change shortcut"));
    edShortcut = new TKroShortcutEditor(gbChange);
    edShortcut->setObjectName(QStringLiteral("edShortcut"));
    btnClear = new TKroAdvGlowButton(QStringLiteral("Clear"), gbChange);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    lblModifiers = new TKroAdvLabel(QStringLiteral("Modifiers:"), gbChange);
    btnCtrl = new TKroModifierToggle(QStringLiteral("Ctrl"), gbChange);
    btnCtrl->setObjectName(QStringLiteral("btnCtrl"));
    btnShift = new TKroModifierToggle(QStringLiteral("Shift"), gbChange);
    btnShift->setObjectName(QStringLiteral("btnShift"));
    btnAlt = new TKroModifierToggle(QStringLiteral("Alt"), gbChange);
    btnAlt->setObjectName(QStringLiteral("btnAlt"));
    for (TKroAdvGlowButton* toggle : { btnCtrl, btnShift, btnAlt }) {
        connect(toggle, &QPushButton::toggled, this, [this] {
            forceFromToggles();
            edShortcut->ApplyForcedModifiers();
        });
    }
    btnClear->setAutoDefault(false);
    connect(btnClear, &QPushButton::clicked, this, [this] {
        edShortcut->SetShortCut(0);
        edShortcut->setFocus();
    });
    edShortcut->OnShortCutChange = [this](TShortCut value, TSender) { togglesFromShortcut(value); };

    setTabOrder(edShortcut, btnClear);
    setTabOrder(btnClear, btnCtrl);
    setTabOrder(btnCtrl, btnShift);
    setTabOrder(btnShift, btnAlt);
    setTabOrder(btnAlt, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(335), ScaleToScreen(200));
    LayoutPanels();
}

void TdlgAdvShortcutChange::togglesFromShortcut(TShortCut value)
{
    const std::pair<TKroAdvGlowButton*, TShortCut> toggles[]
        = { { btnCtrl, scCtrl }, { btnShift, scShift }, { btnAlt, scAlt } };
    for (const auto& [button, bit] : toggles) {
        // Without the blocker setChecked would emit toggled and force modifiers onto the field
        // while the later toggles still show the old value.
        const QSignalBlocker quiet(button);
        button->setChecked((value & bit) != 0);
    }
    // The blocked signals did not update the field's forced modifiers, so they are passed on here
    // once all three toggles are right.
    forceFromToggles();
}

void TdlgAdvShortcutChange::forceFromToggles()
{
    edShortcut->SetForceCtrl(btnCtrl->isChecked());
    edShortcut->SetForceShift(btnShift->isChecked());
    edShortcut->SetForceAlt(btnAlt->isChecked());
}

void TdlgAdvShortcutChange::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    // Read at each show, so the toggles match a shortcut set beforehand even if the field did not
    // announce it.
    togglesFromShortcut(edShortcut->ShortCut());
    if (centerOver_) {
        const QRect over = centerOver_->frameGeometry();
        // Done after the base's show handling so that this position is the one that stays: a 335
        // by 200 box over a centre of (500, 400) goes to (333, 300).
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    edShortcut->setFocus();
}

void TdlgAdvShortcutChange::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // The group box is null until the constructor makes it; a layout before that has nothing to
    // place.
    if (!gbChange)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    gbChange->setGeometry(s(8), s(8), main.width() - s(16), main.height() - s(8));
    const int top = gbChange->contentsRect().top();
    edShortcut->setGeometry(s(12), top + s(14), s(194), s(23));
    btnClear->setGeometry(s(214), top + s(13), s(80), s(25));
    lblModifiers->setGeometry(s(12), top + s(52), s(120), s(17));
    btnCtrl->setGeometry(s(12), top + s(72), s(72), s(27));
    btnShift->setGeometry(s(92), top + s(72), s(72), s(27));
    btnAlt->setGeometry(s(172), top + s(72), s(72), s(27));
}

} // namespace zorvex
