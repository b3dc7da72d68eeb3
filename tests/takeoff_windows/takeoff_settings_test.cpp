/*
 * Checks how takeoff settings and shortcuts pass between their structs and the [Main] section of
 * an ini file. A test puts raw text in the file or saves filled structs to it, then reads it back
 * through a saver and compares fields, file text or both. The structs touch the file only inside a
 * saver's callback, so the fixture wraps each pass in a helper that takes the work as a lambda.
 * Together the tests pin what a missing, unusable or valid stored value turns into.
 */
#include "takeoff_windows/takeoff_settings.h"

#include "foundation/pos_saver.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QObject>

using namespace zorvex;

namespace {

class TakeoffSettings : public ::testing::Test {
protected:
    void write(const QByteArray& text) { test::writeFile(iniName, text); }
    // Runs f inside the saver's Restoring callback. The callback holds f by reference and the
    // saver dies on return, so this works because Restore calls back before it returns; the tests
    // read their structs straight afterwards.
    template <typename F> void restore(F f)
    {
        TKroSaver saver(&owner);
        saver.SetIniName(iniName);
        saver.SetIniSection(QStringLiteral("Main"));
        saver.Restoring = [&](TKroSaver* s) { f(*s); };
        saver.Restore();
    }
    // The writing counterpart of restore. Each call builds a new saver, so a save followed by a
    // restore shares nothing but the file and the owner object.
    template <typename F> void save(F f)
    {
        TKroSaver saver(&owner);
        saver.SetIniName(iniName);
        saver.SetIniSection(QStringLiteral("Main"));
        saver.Saving = [&](TKroSaver* s) { f(*s); };
        saver.Save();
    }

    test::ScopedDataHome home;
    // Built from home, so it must stay declared after it: members are initialised in declaration
    // order.
    QString iniName = QDir(home.path()).filePath(QStringLiteral("Zorvex.ini"));
    QObject owner;
};

TEST_F(TakeoffSettings, MissingKeysGiveTheDefaults)
{
    // The section exists but holds none of the keys asked for, so each lookup has to fall back.
    write("[Main]\nSome Other Key=1\n");
    TKroDigCtrlSettings generic;
    // These start away from the expected results, so a Restore that left a missing key's field
    // alone would fail the checks below.
    generic.SelectionColor = 1;
    generic.ShowAllTakeoffs = false;
    generic.AutoHideStylePalette = false;
    TKroOSTakeoffSettings onScreen;
    onScreen.Cursor3 = false;
    onScreen.Cursor1 = true;
    restore([&](TKroSaver& s) {
        generic.Restore(s, 120);
        onScreen.Restore(s, QStringLiteral("/home/u/Drawings"), false);
    });
    EXPECT_EQ(generic.SelectionColor, 16776960u);
    EXPECT_TRUE(generic.AutoHideStylePalette);
    EXPECT_TRUE(generic.ShowAllTakeoffs);
    EXPECT_TRUE(generic.AllowWriting);
    EXPECT_EQ(generic.LastScreenPixelsPerInch, 120);
    EXPECT_EQ(onScreen.CheckedCursor(), 3);
    // The style is the checked cursor counted from zero: cursor 3 gives 2 here, and cursor 2 gives
    // 1 in the next test.
    EXPECT_EQ(onScreen.CursorStyle(), 2);
    EXPECT_TRUE(onScreen.ScrollBars);
    EXPECT_TRUE(onScreen.ShowClosePrompt);
    EXPECT_FALSE(onScreen.AlwaysSaveChanges);
    EXPECT_FALSE(onScreen.ShowViewToolbar);
    EXPECT_EQ(onScreen.DrawingFilePath, QStringLiteral("/home/u/Drawings"));
}

TEST_F(TakeoffSettings, StoredValuesOutOfRangeReadAsDefaults)
{
    write("[Main]\nSelection Color=-16777201\nSnap Angle=7\nSnap Grid=-1\nTakeoff Point Sound=9\n"
          "Last Screen Pixels per Inch=0\nShare Styles=1\nCursor 1=1\nCursor 2=1\nCursor 3=0\n");
    TKroDigCtrlSettings generic;
    TKroOSTakeoffSettings onScreen;
    restore([&](TKroSaver& s) {
        generic.Restore(s, 96);
        onScreen.Restore(s, QString(), true);
    });
    EXPECT_EQ(generic.SelectionColor, 16776960u);
    // A stored 0 is not usable as a resolution, so the 96 passed to Restore takes its place.
    EXPECT_EQ(generic.LastScreenPixelsPerInch, 96);
    // The stored key has the opposite sense to the field: Share Styles=1 turns AllowWriting off.
    EXPECT_FALSE(generic.AllowWriting);
    EXPECT_EQ(onScreen.SnapAngle, 0);
    EXPECT_EQ(onScreen.SnapGrid, 0);
    EXPECT_EQ(onScreen.TakeoffPointSound, 0);
    // The last cursor key set wins, as when checking one unchecks the others.
    EXPECT_EQ(onScreen.CheckedCursor(), 2);
    EXPECT_EQ(onScreen.CursorStyle(), 1);
}

TEST_F(TakeoffSettings, SavedValuesReadBack)
{
    TKroDigCtrlSettings generic;
    generic.SelectionColor = 255;
    generic.ShowAllTakeoffs = false;
    generic.PrintStyle_2nd = true;
    TKroOSTakeoffSettings onScreen;
    onScreen.SnapAngle = 2;
    onScreen.SnapGrid = 4;
    onScreen.Cursor1 = true;
    onScreen.Cursor3 = false;
    // The backslashes must come back unchanged; a reader that treated them as escapes would turn
    // the \t of \tick into a tab.
    onScreen.TakeoffSoundFile = QStringLiteral("C:\\Sounds\\tick.wav");
    onScreen.MultiPreview = true;
    save([&](TKroSaver& s) {
        generic.Save(s, 144);
        onScreen.Save(s);
    });
    const QByteArray text = test::readFile(iniName);
    // Looking at the raw text pins the key names and the 1/0 form of booleans, which a round trip
    // alone would miss if Save and Restore changed together.
    EXPECT_TRUE(text.contains("Multiiple Drawing Preview=1"));
    EXPECT_TRUE(text.contains("Last Screen Pixels per Inch=144"));
    EXPECT_TRUE(text.contains("Cursor 1=1"));
    EXPECT_TRUE(text.contains("Cursor 3=0"));
    TKroDigCtrlSettings g2;
    TKroOSTakeoffSettings o2;
    restore([&](TKroSaver& s) {
        g2.Restore(s, 96);
        o2.Restore(s, QString(), true);
    });
    EXPECT_EQ(g2.SelectionColor, 255u);
    EXPECT_FALSE(g2.ShowAllTakeoffs);
    EXPECT_TRUE(g2.PrintStyle_2nd);
    EXPECT_EQ(o2.SnapAngle, 2);
    EXPECT_EQ(o2.SnapGrid, 4);
    EXPECT_EQ(o2.CheckedCursor(), 1);
    EXPECT_EQ(o2.TakeoffSoundFile, QStringLiteral("C:\\Sounds\\tick.wav"));
}

TEST_F(TakeoffSettings, ShortcutsKeepTheDesignWhereNothingUsableIsStored)
{
    // One entry per case: negative, valid, too large for 16 bits, zero, and a value for the entry
    // marked -1. Rectangle has no key at all.
    write("[Main]\n&Delete Last Point Shortcut=-1\n&Close Area/End Line Shortcut=16449\n"
          "Arc Shortcut=999999\nCircle Shortcut=0\nE&xit (Cancel) Shortcut=65\n");
    std::vector<TKroShortcutSetting> shortcuts = {
        { QStringLiteral("&Delete Last Point"), 0, true, ShortCut(0x08, false, false, false) },
        { QStringLiteral("&Close Area/End Line"), 0, true, ShortCut(0x0D, false, false, false) },
        { QStringLiteral("Arc"), 0, true, ShortCut('A', false, false, true) },
        { QStringLiteral("Circle"), 0, true, ShortCut('C', false, false, true) },
        { QStringLiteral("E&xit (Cancel)"), -1, true, ShortCut(0x73, false, false, true) },
        { QStringLiteral("Rectangle"), 0, true, ShortCut('R', false, false, true) },
    };
    restore([&](TKroSaver& s) { RestoreShortcuts(s, shortcuts); });
    EXPECT_EQ(shortcuts[0].ShortCut, ShortCut(0x08, false, false, false));
    EXPECT_EQ(shortcuts[1].ShortCut, ShortCut('A', false, true, false)); // 16449 = Ctrl+A
    EXPECT_EQ(shortcuts[2].ShortCut, ShortCut('A', false, false, true));
    // Zero counts as a stored value, so it removes the designed shortcut, unlike -1 or 999999,
    // which leave it in place.
    EXPECT_EQ(shortcuts[3].ShortCut, 0);
    EXPECT_EQ(shortcuts[4].ShortCut, ShortCut(0x73, false, false, true));
    EXPECT_EQ(shortcuts[5].ShortCut, ShortCut('R', false, false, true));

    save([&](TKroSaver& s) { SaveShortcuts(s, shortcuts); });
    const QByteArray text = test::readFile(iniName);
    EXPECT_TRUE(text.contains("&Delete Last Point Shortcut=8"));
    // 32850 is 32768 for Alt plus 82, the code of 'R'.
    EXPECT_TRUE(text.contains("Rectangle Shortcut=32850"));
    EXPECT_TRUE(text.contains("E&xit (Cancel) Shortcut=65\n")); // written by nobody, kept as it was
}

} // namespace
