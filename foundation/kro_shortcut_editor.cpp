#include "foundation/kro_shortcut_editor.h"

#include <QKeyEvent>

namespace zorvex {

TKroShortcutEditor::TKroShortcutEditor(QWidget* parent)
    : TKroAdvEdit(parent)
{
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TKroShortcutEditor::SetShortCut(TShortCut value)
{
    shortCut_ = value;
    setText(ShortCutToText(value));
}

void TKroShortcutEditor::ApplyForcedModifiers()
{
    const int code = shortCut_ & scKeyMask;
    if (code == 0)
        return;
    changeTo(zorvex::ShortCut(code, forceShift_, forceCtrl_, forceAlt_));
}

void TKroShortcutEditor::changeTo(TShortCut value)
{
    SetShortCut(value);
    if (OnShortCutChange)
        OnShortCutChange(value, this);
}

bool TKroShortcutEditor::event(QEvent* event)
{
    // The field has the first say over every key, so that no command's shortcut fires while a
    // new one is pressed.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return TKroAdvEdit::event(event);
}

void TKroShortcutEditor::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    // Plain Enter and Escape still answer the dialog; with a modifier held they are shortcuts.
    const int key = event->key();
    if ((held & ~Qt::KeypadModifier) == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->ignore();
        return;
    }
    event->accept();
    const int code = VirtualKeyFromPressedKey(key, held.testFlag(Qt::KeypadModifier));
    if (code == 0 || code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU)
        return;
    changeTo(zorvex::ShortCut(code, forceShift_ || held.testFlag(Qt::ShiftModifier),
        forceCtrl_ || held.testFlag(Qt::ControlModifier), forceAlt_ || held.testFlag(Qt::AltModifier)));
}

void TKroShortcutEditor::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

} // namespace zorvex
