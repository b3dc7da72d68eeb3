#pragma once

#include "foundation/adv_edit.h"
#include "foundation/shortcut_text.h"

#include <functional>

namespace zorvex {

using TShortCutChangeEvent = std::function<void(TShortCut NewShortCut, TSender Sender)>;

// A read-only field that takes the key pressed in it as a shortcut and shows its text. Keys are
// swallowed, except plain Tab, Enter and Escape, which the dialog keeps; Shift, Ctrl and Alt alone
// change nothing. The modifiers are the
// Force flags, which the owner's toggle buttons set, together with those held down with the key.
class TKroShortcutEditor : public TKroAdvEdit {
    Q_OBJECT
public:
    explicit TKroShortcutEditor(QWidget* parent = nullptr);

    TShortCut ShortCut() const { return shortCut_; }
    // Stores the value and shows its text.
    void SetShortCut(TShortCut value);
    bool ForceAlt() const { return forceAlt_; }
    void SetForceAlt(bool value) { forceAlt_ = value; }
    bool ForceCtrl() const { return forceCtrl_; }
    void SetForceCtrl(bool value) { forceCtrl_ = value; }
    bool ForceShift() const { return forceShift_; }
    void SetForceShift(bool value) { forceShift_ = value; }
    // The current key with the Force flags as modifiers; no shortcut while no key is set.
    void ApplyForcedModifiers();

    TShortCutChangeEvent OnShortCutChange;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void changeTo(TShortCut value);

    TShortCut shortCut_ = 0;
    bool forceAlt_ = false;
    bool forceCtrl_ = false;
    bool forceShift_ = false;
};

} // namespace zorvex
