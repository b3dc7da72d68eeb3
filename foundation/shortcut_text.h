#pragma once

#include <QKeySequence>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace zorvex {

// A keyboard shortcut as owners keep it in their settings: the Windows virtual-key code in the low
// byte plus Shift 0x2000, Ctrl 0x4000 and Alt 0x8000; 0 means none.
using TShortCut = std::uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scKeyMask = 0x00FF;
constexpr TShortCut scModifierMask = scShift | scCtrl | scAlt;

using TShortCutArray = std::array<TShortCut, 256>;

// Virtual-key codes of the modifier keys themselves, which are never a shortcut's key.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

// One key a shortcut can name: its virtual-key code, the Qt key (on the keypad when Keypad is
// set) and the name its text uses.
struct TVirtualKey {
    std::uint8_t Code;
    int QtKey;
    bool Keypad;
    const char* Name;
};

// Every key a shortcut can name, in code order; codes and names are unique.
std::span<const TVirtualKey> VirtualKeys();
// The row of a virtual-key code; nullptr when no key of the table has it.
const TVirtualKey* FindVirtualKey(int Code);

// The virtual-key code of a Qt key (Keypad: pressed on the keypad); Shift, Ctrl and Alt give their
// own codes 16, 17 and 18; 0 for a key without one.
int VirtualKeyFromQtKey(int QtKey, bool Keypad = false);
// As VirtualKeyFromQtKey, but a symbol typed with Shift on a US layout ("!", "?", ...) also gives
// the code of the key it is on: what a person pressed rather than what it typed.
int VirtualKeyFromPressedKey(int QtKey, bool Keypad);
// The Qt key of a virtual-key code, with the keypad modifier for keypad keys; an empty
// combination for a code without a key.
QKeyCombination QtKeyFromVirtualKey(int Code);

// The shortcut of a key with modifiers; 0 for a code that names no key.
TShortCut ShortCut(int Code, bool Shift, bool Ctrl, bool Alt);
// 0, or a known key with no bits beyond the three modifiers.
bool IsValidShortCut(int Value);

// "Ctrl+S", "Shift+F5", "Alt+Del", "Ctrl+Shift+Alt+Num 5"; empty for 0 and for a value that is not
// a valid shortcut.
QString ShortCutToText(TShortCut Value);
// The reverse, without regard to case and to the order of the modifiers; 0 for any other text.
TShortCut TextToShortCut(const QString& Text);

// The key sequence of a shortcut for a QAction; empty for 0 and for invalid values.
QKeySequence ShortCutToKeySequence(TShortCut Value);
// The first key of a sequence as a shortcut; 0 when the sequence has more than one key or a key
// or modifier (Meta) that a shortcut cannot hold.
TShortCut KeySequenceToShortCut(const QKeySequence& Sequence);

// A shortcut read back from settings: the stored value when it is a valid shortcut, else Default.
TShortCut RestoreShortCut(long long Stored, TShortCut Default);

} // namespace zorvex
