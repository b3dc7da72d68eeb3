/*
 * Converts keyboard shortcuts between the 16-bit value kept in settings, menu text, Qt key
 * sequences and single Qt key presses. The kKeys table is the one source for these conversions:
 * byCode indexes it by virtual-key code, byName by lowercased name, and exactCode scans it by Qt
 * key and keypad flag. A value is split into its key byte and modifier bits on the way out, and
 * joined again on the way in once the key is found in the table. The two indexes are built on
 * first use and then only read, so the functions can be called in any order.
 */
#include "foundation/shortcut_text.h"

#include <QHash>

#include <algorithm>

namespace zorvex {

namespace {

// Names follow the short forms menus have always shown ("BkSp", "PgUp", "Ins", "Del"); keypad keys
// carry "Num " so that no two keys share a text.
constexpr TVirtualKey kKeys[] = {
    { 0x08, Qt::Key_Backspace, false, "BkSp" },
    { 0x09, Qt::Key_Tab, false, "Tab" },
    { 0x0C, Qt::Key_Clear, false, "Clear" },
    { 0x0D, Qt::Key_Return, false, "Enter" },
    { 0x13, Qt::Key_Pause, false, "Pause" },
    { 0x14, Qt::Key_CapsLock, false, "Caps Lock" },
    { 0x1B, Qt::Key_Escape, false, "Esc" },
    { 0x20, Qt::Key_Space, false, "Space" },
    { 0x21, Qt::Key_PageUp, false, "PgUp" },
    { 0x22, Qt::Key_PageDown, false, "PgDn" },
    { 0x23, Qt::Key_End, false, "End" },
    { 0x24, Qt::Key_Home, false, "Home" },
    { 0x25, Qt::Key_Left, false, "Left" },
    { 0x26, Qt::Key_Up, false, "Up" },
    { 0x27, Qt::Key_Right, false, "Right" },
    { 0x28, Qt::Key_Down, false, "Down" },
    { 0x29, Qt::Key_Select, false, "Select" },
    { 0x2B, Qt::Key_Execute, false, "Execute" },
    { 0x2C, Qt::Key_Print, false, "Print Screen" },
    { 0x2D, Qt::Key_Insert, false, "Ins" },
    { 0x2E, Qt::Key_Delete, false, "Del" },
    { 0x2F, Qt::Key_Help, false, "Help" },
    { 0x30, Qt::Key_0, false, "0" },
    { 0x31, Qt::Key_1, false, "1" },
    { 0x32, Qt::Key_2, false, "2" },
    { 0x33, Qt::Key_3, false, "3" },
    { 0x34, Qt::Key_4, false, "4" },
    { 0x35, Qt::Key_5, false, "5" },
    { 0x36, Qt::Key_6, false, "6" },
    { 0x37, Qt::Key_7, false, "7" },
    { 0x38, Qt::Key_8, false, "8" },
    { 0x39, Qt::Key_9, false, "9" },
    { 0x41, Qt::Key_A, false, "A" },
    { 0x42, Qt::Key_B, false, "B" },
    { 0x43, Qt::Key_C, false, "C" },
    { 0x44, Qt::Key_D, false, "D" },
    { 0x45, Qt::Key_E, false, "E" },
    { 0x46, Qt::Key_F, false, "F" },
    { 0x47, Qt::Key_G, false, "G" },
    { 0x48, Qt::Key_H, false, "H" },
    { 0x49, Qt::Key_I, false, "I" },
    { 0x4A, Qt::Key_J, false, "J" },
    { 0x4B, Qt::Key_K, false, "K" },
    { 0x4C, Qt::Key_L, false, "L" },
    { 0x4D, Qt::Key_M, false, "M" },
    { 0x4E, Qt::Key_N, false, "N" },
    { 0x4F, Qt::Key_O, false, "O" },
    { 0x50, Qt::Key_P, false, "P" },
    { 0x51, Qt::Key_Q, false, "Q" },
    { 0x52, Qt::Key_R, false, "R" },
    { 0x53, Qt::Key_S, false, "S" },
    { 0x54, Qt::Key_T, false, "T" },
    { 0x55, Qt::Key_U, false, "U" },
    { 0x56, Qt::Key_V, false, "V" },
    { 0x57, Qt::Key_W, false, "W" },
    { 0x58, Qt::Key_X, false, "X" },
    { 0x59, Qt::Key_Y, false, "Y" },
    { 0x5A, Qt::Key_Z, false, "Z" },
    { 0x5D, Qt::Key_Menu, false, "Menu" },
    { 0x5F, Qt::Key_Sleep, false, "Sleep" },
    { 0x60, Qt::Key_0, true, "Num 0" },
    { 0x61, Qt::Key_1, true, "Num 1" },
    { 0x62, Qt::Key_2, true, "Num 2" },
    { 0x63, Qt::Key_3, true, "Num 3" },
    { 0x64, Qt::Key_4, true, "Num 4" },
    { 0x65, Qt::Key_5, true, "Num 5" },
    { 0x66, Qt::Key_6, true, "Num 6" },
    { 0x67, Qt::Key_7, true, "Num 7" },
    { 0x68, Qt::Key_8, true, "Num 8" },
    { 0x69, Qt::Key_9, true, "Num 9" },
    { 0x6A, Qt::Key_Asterisk, true, "Num *" },
    { 0x6B, Qt::Key_Plus, true, "Num +" },
    { 0x6C, Qt::Key_Comma, true, "Num ," },
    { 0x6D, Qt::Key_Minus, true, "Num -" },
    { 0x6E, Qt::Key_Period, true, "Num ." },
    { 0x6F, Qt::Key_Slash, true, "Num /" },
    { 0x70, Qt::Key_F1, false, "F1" },
    { 0x71, Qt::Key_F2, false, "F2" },
    { 0x72, Qt::Key_F3, false, "F3" },
    { 0x73, Qt::Key_F4, false, "F4" },
    { 0x74, Qt::Key_F5, false, "F5" },
    { 0x75, Qt::Key_F6, false, "F6" },
    { 0x76, Qt::Key_F7, false, "F7" },
    { 0x77, Qt::Key_F8, false, "F8" },
    { 0x78, Qt::Key_F9, false, "F9" },
    { 0x79, Qt::Key_F10, false, "F10" },
    { 0x7A, Qt::Key_F11, false, "F11" },
    { 0x7B, Qt::Key_F12, false, "F12" },
    { 0x7C, Qt::Key_F13, false, "F13" },
    { 0x7D, Qt::Key_F14, false, "F14" },
    { 0x7E, Qt::Key_F15, false, "F15" },
    { 0x7F, Qt::Key_F16, false, "F16" },
    { 0x80, Qt::Key_F17, false, "F17" },
    { 0x81, Qt::Key_F18, false, "F18" },
    { 0x82, Qt::Key_F19, false, "F19" },
    { 0x83, Qt::Key_F20, false, "F20" },
    { 0x84, Qt::Key_F21, false, "F21" },
    { 0x85, Qt::Key_F22, false, "F22" },
    { 0x86, Qt::Key_F23, false, "F23" },
    { 0x87, Qt::Key_F24, false, "F24" },
    { 0x90, Qt::Key_NumLock, false, "Num Lock" },
    { 0x91, Qt::Key_ScrollLock, false, "Scroll Lock" },
    { 0xA6, Qt::Key_Back, false, "Browser Back" },
    { 0xA7, Qt::Key_Forward, false, "Browser Forward" },
    { 0xA8, Qt::Key_Refresh, false, "Browser Refresh" },
    { 0xA9, Qt::Key_Stop, false, "Browser Stop" },
    { 0xAA, Qt::Key_Search, false, "Browser Search" },
    { 0xAB, Qt::Key_Favorites, false, "Browser Favorites" },
    { 0xAC, Qt::Key_HomePage, false, "Browser Home" },
    { 0xAD, Qt::Key_VolumeMute, false, "Volume Mute" },
    { 0xAE, Qt::Key_VolumeDown, false, "Volume Down" },
    { 0xAF, Qt::Key_VolumeUp, false, "Volume Up" },
    { 0xB0, Qt::Key_MediaNext, false, "Next Track" },
    { 0xB1, Qt::Key_MediaPrevious, false, "Previous Track" },
    { 0xB2, Qt::Key_MediaStop, false, "Stop Media" },
    { 0xB3, Qt::Key_MediaTogglePlayPause, false, "Play/Pause" },
    { 0xB4, Qt::Key_LaunchMail, false, "Start Mail" },
    { 0xB5, Qt::Key_LaunchMedia, false, "Select Media" },
    { 0xB6, Qt::Key_Launch0, false, "Start App 1" },
    { 0xB7, Qt::Key_Launch1, false, "Start App 2" },
    { 0xBA, Qt::Key_Semicolon, false, ";" },
    { 0xBB, Qt::Key_Equal, false, "=" },
    { 0xBC, Qt::Key_Comma, false, "," },
    { 0xBD, Qt::Key_Minus, false, "-" },
    { 0xBE, Qt::Key_Period, false, "." },
    { 0xBF, Qt::Key_Slash, false, "/" },
    { 0xC0, Qt::Key_QuoteLeft, false, "`" },
    { 0xDB, Qt::Key_BracketLeft, false, "[" },
    { 0xDC, Qt::Key_Backslash, false, "\\" },
    { 0xDD, Qt::Key_BracketRight, false, "]" },
    { 0xDE, Qt::Key_Apostrophe, false, "'" },
};

// Qt keys that stand for a key of the table under another name.
struct KeyAlias {
    int qtKey;
    // Has to be the Code of a kKeys row. ShortCut answers scNone for a code without a row, so an
    // alias to one would yield no shortcut.
    int code;
};
// Consulted only after exactCode has failed. Enter on the keypad matches neither a keypad row nor
// an ordinary one, and so ends here as 0x0D, the same key as Return.
constexpr KeyAlias kSameKey[] = {
    { Qt::Key_Enter, 0x0D },
    { Qt::Key_Backtab, 0x09 },
};
// What Shift types on a US layout, back to the key it is on.
constexpr KeyAlias kShiftedSymbols[] = {
    { Qt::Key_Exclam, 0x31 },
    { Qt::Key_At, 0x32 },
    { Qt::Key_NumberSign, 0x33 },
    { Qt::Key_Dollar, 0x34 },
    { Qt::Key_Percent, 0x35 },
    { Qt::Key_AsciiCircum, 0x36 },
    { Qt::Key_Ampersand, 0x37 },
    { Qt::Key_Asterisk, 0x38 },
    { Qt::Key_ParenLeft, 0x39 },
    { Qt::Key_ParenRight, 0x30 },
    { Qt::Key_Colon, 0xBA },
    { Qt::Key_Plus, 0xBB },
    { Qt::Key_Less, 0xBC },
    { Qt::Key_Underscore, 0xBD },
    { Qt::Key_Greater, 0xBE },
    { Qt::Key_Question, 0xBF },
    { Qt::Key_AsciiTilde, 0xC0 },
    { Qt::Key_BraceLeft, 0xDB },
    { Qt::Key_Bar, 0xDC },
    { Qt::Key_BraceRight, 0xDD },
    { Qt::Key_QuoteDbl, 0xDE },
};

const TVirtualKey* byCode(int code)
{
    // Built once, on the first call. The pointers stay valid for the whole run because kKeys has
    // static storage.
    static const auto table = [] {
        // The empty braces set every slot to null, which is how a code without a row, such as
        // 0x0A, is told apart. Code is a single byte, so it cannot index past the 256 slots.
        std::array<const TVirtualKey*, 256> t {};
        for (const TVirtualKey& k : kKeys)
            t[k.Code] = &k;
        return t;
    }();
    // The range is tested before the cast, since a negative code would turn into a huge index.
    return code >= 0 && code < 256 ? table[std::size_t(code)] : nullptr;
}

const QHash<QString, int>& byName()
{
    // Names are stored in lower case, and TextToShortCut lowers its text before searching; both
    // sides have to do the same or nothing matches. A repeated name would replace the earlier
    // row's code without notice.
    static const QHash<QString, int> names = [] {
        QHash<QString, int> h;
        for (const TVirtualKey& k : kKeys)
            h.insert(QString::fromLatin1(k.Name).toLower(), k.Code);
        return h;
    }();
    return names;
}

// The keypad flag is part of the match because digits share their Qt key: Key_5 gives 0x35 without
// the flag and 0x65 with it. Returning 0 for a miss is unambiguous, as no row has code 0.
int exactCode(int qtKey, bool keypad)
{
    for (const TVirtualKey& k : kKeys)
        if (k.QtKey == qtKey && k.Keypad == keypad)
            return k.Code;
    return 0;
}

int aliasCode(std::span<const KeyAlias> aliases, int qtKey)
{
    for (const KeyAlias& a : aliases)
        if (a.qtKey == qtKey)
            return a.code;
    return 0;
}

// Cuts the prefix off rest when it matches and leaves rest untouched when it does not, so the
// caller can try one name after another on the same view.
bool startsWithModifier(QStringView& rest, QLatin1StringView name)
{
    if (!rest.startsWith(name, Qt::CaseInsensitive))
        return false;
    rest = rest.mid(name.size());
    return true;
}

} // namespace

std::span<const TVirtualKey> VirtualKeys()
{
    return kKeys;
}

const TVirtualKey* FindVirtualKey(int Code)
{
    return byCode(Code);
}

int VirtualKeyFromQtKey(int QtKey, bool Keypad)
{
    // The modifier keys have no row in kKeys, so they are answered before the table is searched.
    switch (QtKey) {
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        break;
    }
    if (const int code = exactCode(QtKey, Keypad))
        return code;
    // Keypad keys without a keypad code of their own (Home, arrows, Enter with Num Lock off) are
    // the ordinary keys.
    if (Keypad)
        if (const int code = exactCode(QtKey, false))
            return code;
    return aliasCode(kSameKey, QtKey);
}

int VirtualKeyFromPressedKey(int QtKey, bool Keypad)
{
    // The plain lookup goes first, so a symbol with its own row keeps it: the keypad asterisk
    // gives 0x6A, while the one typed on the main block finds no row and becomes 0x38, the 8 key.
    if (const int code = VirtualKeyFromQtKey(QtKey, Keypad))
        return code;
    // The symbol list describes the main block only, so a keypad key that is still unknown gives
    // 0.
    return Keypad ? 0 : aliasCode(kShiftedSymbols, QtKey);
}

QKeyCombination QtKeyFromVirtualKey(int Code)
{
    const TVirtualKey* k = byCode(Code);
    if (!k)
        return QKeyCombination();
    // Code 0x65 gives Key_5 with KeypadModifier, 0x35 gives Key_5 alone.
    return QKeyCombination(k->Keypad ? Qt::KeypadModifier : Qt::NoModifier, Qt::Key(k->QtKey));
}

TShortCut ShortCut(int Code, bool Shift, bool Ctrl, bool Alt)
{
    // Besides refusing unknown keys, this keeps the code within one byte, so it cannot spill into
    // the modifier bits. The 0 that the Qt key lookups return for an unknown key ends here as
    // scNone.
    if (!byCode(Code))
        return scNone;
    // Key S with Shift and Ctrl gives 0x53 + 0x2000 + 0x4000 = 0x6053.
    TShortCut value = TShortCut(Code);
    if (Shift)
        value |= scShift;
    if (Ctrl)
        value |= scCtrl;
    if (Alt)
        value |= scAlt;
    return value;
}

bool IsValidShortCut(int Value)
{
    // No row has code 0, so "none" needs its own answer before the table is asked.
    if (Value == 0)
        return true;
    // The allowed bits are 0xE0FF. A value such as 0x1053 is refused for its stray 0x1000 bit
    // although its low byte names S.
    if (Value < 0 || Value > 0xFFFF || (Value & ~int(scKeyMask | scModifierMask)) != 0)
        return false;
    // Modifiers without a key fail here: 0x4000 has key byte 0, which has no row.
    return byCode(Value & scKeyMask) != nullptr;
}

QString ShortCutToText(TShortCut Value)
{
    // Zero counts as valid, so it is tested separately; without that, the last line would read the
    // name through a null row.
    if (Value == 0 || !IsValidShortCut(Value))
        return QString();
    QString text;
    // The order of these tests fixes the order in the text: 0xE065 becomes "Ctrl+Shift+Alt+Num 5".
    if (Value & scCtrl)
        text += QLatin1String("Ctrl+");
    if (Value & scShift)
        text += QLatin1String("Shift+");
    if (Value & scAlt)
        text += QLatin1String("Alt+");
    return text + QLatin1String(byCode(Value & scKeyMask)->Name);
}

TShortCut TextToShortCut(const QString& Text)
{
    QStringView rest(Text);
    TShortCut modifiers = 0;
    // Each round strips one modifier, and the loop ends with the first round that strips none, so
    // order and repetition do not matter. Only these prefixes are cut, not every plus sign, so
    // "Ctrl+Num +" leaves "Num +" intact.
    for (bool more = true; more;) {
        more = false;
        if (startsWithModifier(rest, QLatin1StringView("Ctrl+"))) {
            modifiers |= scCtrl;
            more = true;
        } else if (startsWithModifier(rest, QLatin1StringView("Shift+"))) {
            modifiers |= scShift;
            more = true;
        } else if (startsWithModifier(rest, QLatin1StringView("Alt+"))) {
            modifiers |= scAlt;
            more = true;
        }
    }
    // The whole remainder has to be a key name. "shift+ctrl+DEL" leaves "del" and gives 0x602E,
    // while "Ctrl+" leaves nothing and gives scNone.
    const auto found = byName().constFind(rest.toString().toLower());
    if (found == byName().constEnd())
        return scNone;
    return TShortCut(found.value() | modifiers);
}

QKeySequence ShortCutToKeySequence(TShortCut Value)
{
    if (Value == 0 || !IsValidShortCut(Value))
        return QKeySequence();
    QKeyCombination key = QtKeyFromVirtualKey(Value & scKeyMask);
    // Starting from the key's own modifiers keeps the keypad flag, without which Num 5 would
    // become the ordinary 5.
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    if (Value & scShift)
        modifiers |= Qt::ShiftModifier;
    if (Value & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (Value & scAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, key.key()));
}

TShortCut KeySequenceToShortCut(const QKeySequence& Sequence)
{
    // An empty sequence has count 0 and is turned away here too.
    if (Sequence.count() != 1)
        return scNone;
    const QKeyCombination key = Sequence[0];
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier))
        return scNone;
    const int code = VirtualKeyFromQtKey(key.key(), modifiers.testFlag(Qt::KeypadModifier));
    // Shift, Ctrl and Alt do have codes, but they can only accompany a key.
    if (code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU)
        return scNone;
    // Shift with Key_Backtab arrives with code 0x09 and gives 0x2009, Shift+Tab. A key without a
    // code arrives as 0 and gives scNone.
    return ShortCut(code, modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::AltModifier));
}

TShortCut RestoreShortCut(long long Stored, TShortCut Default)
{
    // The range is checked on the wide value, because narrowing first could turn an oversized
    // number into a valid one: 0x100000053 would shrink to 0x53. A stored 0 is valid, so a
    // shortcut set to none stays none and does not fall back to Default.
    if (Stored < 0 || Stored > 0xFFFF || !IsValidShortCut(int(Stored)))
        return Default;
    return TShortCut(Stored);
}

} // namespace zorvex
