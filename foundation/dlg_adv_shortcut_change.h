#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_label.h"
#include "foundation/kro_shortcut_editor.h"

#include <QPointer>

namespace zorvex {

// "Change Shortcut": the key field, "Clear" and the Ctrl, Shift and Alt toggles. Its placement is
// kept in section "Change Shortcut Dialog".
class TdlgAdvShortcutChange : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvShortcutChange(QWidget* parent = nullptr);

    TKroAdvGroupBox* gbChange = nullptr;
    TKroShortcutEditor* edShortcut = nullptr;
    TKroAdvGlowButton* btnClear = nullptr;
    TKroAdvLabel* lblModifiers = nullptr;
    TKroAdvGlowButton* btnCtrl = nullptr;
    TKroAdvGlowButton* btnShift = nullptr;
    TKroAdvGlowButton* btnAlt = nullptr;

    TShortCut Shortcut() const { return edShortcut->ShortCut(); }
    void SetShortcut(TShortCut value) { edShortcut->SetShortCut(value); }
    int Style() const { return Theme(); }
    void SetStyle(int value) { SetTheme(value); }
    // The window the box is centred over when shown; none: where the base puts it.
    void SetCenterOver(QWidget* window) { centerOver_ = window; }

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;

private:
    void togglesFromShortcut(TShortCut value);
    void forceFromToggles();

    QPointer<QWidget> centerOver_;
};

} // namespace zorvex
