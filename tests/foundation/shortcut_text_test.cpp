/*
 * Checks the conversions between shortcut values, menu texts, Qt key sequences and stored
 * settings, which all rest on one table of virtual keys. A value holds the key code in its low
 * byte and a bit each for Shift (0x2000), Ctrl (0x4000) and Alt (0x8000). One test takes the whole
 * table through the conversions and back; the others pin down literal values and the input to be
 * refused. Zero means no shortcut and is also the answer to text or sequences that cannot be
 * converted.
 */
#include "foundation/shortcut_text.h"

#include <gtest/gtest.h>

#include <set>

using namespace zorvex;

TEST(ShortcutText, EveryKeyOfTheTableRoundTripsWithEveryModifierSet)
{
    std::set<int> codes;
    std::set<QString> names;
    for (const TVirtualKey& key : VirtualKeys()) {
        EXPECT_TRUE(codes.insert(key.Code).second) << "code listed twice: " << int(key.Code);
        // Names are compared in lower case because texts are parsed without regard to case, so
        // names differing only in case would be ambiguous.
        EXPECT_TRUE(names.insert(QString::fromLatin1(key.Name).toLower()).second) << key.Name;
        EXPECT_EQ(FindVirtualKey(key.Code), &key);

        const QKeyCombination qt = QtKeyFromVirtualKey(key.Code);
        EXPECT_EQ(qt.key(), Qt::Key(key.QtKey)) << key.Name;
        // The keypad flag has to travel with the key: Qt reports Key_5 for both digit keys, while
        // their codes are 0x35 and 0x65.
        EXPECT_EQ(VirtualKeyFromQtKey(qt.key(), qt.keyboardModifiers().testFlag(Qt::KeypadModifier)), key.Code)
            << key.Name;

        for (int mods = 0; mods < 8; ++mods) {
            const TShortCut value = ShortCut(key.Code, mods & 1, mods & 2, mods & 4);
            ASSERT_EQ(value & scKeyMask, key.Code);
            const QString text = ShortCutToText(value);
            EXPECT_FALSE(text.isEmpty()) << key.Name;
            EXPECT_EQ(TextToShortCut(text), value) << text.toStdString();
            EXPECT_EQ(TextToShortCut(text.toUpper()), value) << text.toStdString();
            EXPECT_EQ(KeySequenceToShortCut(ShortCutToKeySequence(value)), value) << text.toStdString();
            // Apart from 0x4041 itself, getting the value back shows that it was accepted and not
            // replaced by the default.
            EXPECT_EQ(RestoreShortCut(value, 0x4041), value) << text.toStdString();
        }
    }
    // The modifier keys name no shortcut themselves.
    for (int code : { VK_SHIFT, VK_CONTROL, VK_MENU })
        EXPECT_EQ(FindVirtualKey(code), nullptr);
}

TEST(ShortcutText, TextsInTheMenuStyle)
{
    struct Case {
        TShortCut value;
        const char* text;
    };
    // Modifiers are written in the order Ctrl, Shift, Alt: 0xE041 is 0x4000 + 0x2000 + 0x8000 +
    // 0x41. In "Ctrl+Num +" the last plus belongs to the key name, so a parser that split at each
    // plus would lose the key.
    for (const Case& c : {
             Case { 0x4053, "Ctrl+S" },
             Case { 0x2074, "Shift+F5" },
             Case { 0x802E, "Alt+Del" },
             Case { 0x6070, "Ctrl+Shift+F1" },
             Case { 0xE041, "Ctrl+Shift+Alt+A" },
             Case { 0x0065, "Num 5" },
             Case { 0x4035, "Ctrl+5" },
             Case { 0x406B, "Ctrl+Num +" },
             Case { 0x40BD, "Ctrl+-" },
             Case { 0x0021, "PgUp" },
             Case { 0x0008, "BkSp" },
             Case { 0x001B, "Esc" },
             Case { 0x0087, "F24" },
             Case { 0, "" },
         }) {
        EXPECT_EQ(ShortCutToText(c.value), QLatin1String(c.text)) << c.text;
        EXPECT_EQ(TextToShortCut(QLatin1String(c.text)), c.value) << c.text;
    }

    // Modifiers in any order and case.
    EXPECT_EQ(TextToShortCut(QStringLiteral("alt+SHIFT+ctrl+a")), 0xE041);
    EXPECT_EQ(TextToShortCut(QStringLiteral("Shift+Ctrl+F1")), 0x6070);
    // One bad part spoils the whole text; the parts that could be read are not returned.
    for (const char* text : { "Ctrl+", "Ctrl+Foo", "S+Ctrl", " Ctrl+S", "Ctrl-S", "Shift", "Ctrl+Ctrl", "+" })
        EXPECT_EQ(TextToShortCut(QLatin1String(text)), 0) << text;
}

TEST(ShortcutText, StoredValuesThatNameNoKeyKeepTheDefault)
{
    struct Case {
        long long stored;
        TShortCut expected;
        const char* why;
    };
    const TShortCut def = 0x4053;
    for (const Case& c : {
             Case { 0x4046, 0x4046, "Ctrl+F" },
             Case { 0, 0, "no shortcut, as the user cleared it" },
             Case { 0x4000, def, "Ctrl without a key" },
             Case { 0x4110, def, "Shift key itself, and bit 8" },
             Case { 0x1053, def, "undefined bit 12" },
             Case { 0x0153, def, "undefined bit 8" },
             Case { 0x00FF, def, "code of no key" },
             Case { 0x0011, def, "the Ctrl key alone" },
             Case { -1, def, "negative" },
             Case { 0x14053, def, "beyond 16 bits" },
         }) {
        EXPECT_EQ(RestoreShortCut(c.stored, def), c.expected) << c.why;
        // Values outside 16 bits are left out here because the cast would change them: the low 16
        // bits of 0x14053 are 0x4053, a valid Ctrl+S.
        if (c.expected == def && c.stored >= 0 && c.stored <= 0xFFFF) {
            EXPECT_FALSE(IsValidShortCut(int(c.stored))) << c.why;
            EXPECT_EQ(ShortCutToText(TShortCut(c.stored)), QString()) << c.why;
            EXPECT_TRUE(ShortCutToKeySequence(TShortCut(c.stored)).isEmpty()) << c.why;
        }
    }
}

TEST(ShortcutText, KeySequencesAShortcutCannotHoldGiveNone)
{
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(QStringLiteral("Ctrl+S"))), 0x4053);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::KeypadModifier | Qt::Key_7)), 0x0067);
    // A value has no bit for Meta and room for one key press only, so such sequences give 0
    // instead of a shortened shortcut.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::META | Qt::Key_X)), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+C"))), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::CTRL | Qt::Key_Question)), 0);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    EXPECT_EQ(ShortCutToKeySequence(0x4053), QKeySequence(QStringLiteral("Ctrl+S")));
}

TEST(ShortcutText, PressedKeysFindTheKeyTheyAreOn)
{
    struct Case {
        int qtKey;
        bool keypad;
        int code;
    };
    // Shifted symbols lead back to their key: the exclamation mark gives 0x31, the code of the
    // digit 1. With the keypad flag, Home keeps 0x24 but 5 becomes 0x65.
    for (const Case& c : {
             Case { Qt::Key_Exclam, false, 0x31 },
             Case { Qt::Key_Question, false, 0xBF },
             Case { Qt::Key_Underscore, false, 0xBD },
             Case { Qt::Key_Enter, true, 0x0D },
             Case { Qt::Key_Home, true, 0x24 },
             Case { Qt::Key_5, true, 0x65 },
             Case { Qt::Key_Shift, false, VK_SHIFT },
             Case { Qt::Key_Control, false, VK_CONTROL },
             Case { Qt::Key_Alt, false, VK_MENU },
             Case { Qt::Key_Meta, false, 0 },
             Case { Qt::Key_unknown, false, 0 },
         })
        EXPECT_EQ(VirtualKeyFromPressedKey(c.qtKey, c.keypad), c.code) << c.qtKey;
    // A typed symbol is not the key it is on when read from a stored sequence.
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Exclam), 0);
}
