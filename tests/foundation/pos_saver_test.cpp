/*
 * Checks how a form's position and a handler's own values go to an INI file or the registry and
 * come back. The fixture writes a section by hand, pins the screen size and resolution, and lets a
 * saver restore or save; the tests then compare the placement, the form's geometry or the stored
 * numbers. Stored positions count in 96 ppi units and are scaled to the current screen, while the
 * defaults are taken as they are. Typed values are accepted only while the store is open, which
 * Save and Restore arrange around their handlers.
 */
#include "foundation/pos_saver.h"

#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "tests/test_support.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zorvex;

namespace {

// The INI file lies in a temporary directory that goes away with the fixture, so each test starts
// without stored values unless it calls store().
class PosSaverTest : public ::testing::Test {
protected:
    // The object name matters: it is the section that savers read and write by default, and it
    // opens their error messages.
    void SetUp() override
    {
        form.setObjectName(QStringLiteral("frmTakeoff"));
        iniPath = dir.filePath(QStringLiteral("Zorvex.ini"));
    }
    // The override is static state shared by the whole program, so leaving it set would change the
    // screen seen by later tests.
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    void screen(int width, int height, int ppi) { ScreenInfo::setOverride(ScreenMetrics{width, height, ppi}); }

    void store(const QByteArray& section)
    {
        test::writeFile(iniPath, "[frmTakeoff]\r\n" + section);
    }

    // Gives a saver bound to the form and the INI file, whose defaults make the rectangle (10, 20,
    // 310, 220). A test that expects this rectangle expects the fallback.
    TFormPosSaver& makeSaver()
    {
        auto* saver = new TFormPosSaver(&form);
        saver->SetIniName(iniPath);
        saver->DefaultLeft = 10;
        saver->DefaultTop = 20;
        saver->DefaultWidth = 300;
        saver->DefaultHeight = 200;
        return *saver;
    }

    QTemporaryDir dir;
    QString iniPath;
    QWidget form;
};

TRect rect(int l, int t, int r, int b)
{
    return TRect{l, t, r, b};
}

} // namespace

TEST_F(PosSaverTest, FirstRunUsesTheUnscaledDefaults)
{
    // 144 ppi is 1.5 times 96, so scaled defaults would start at (15, 30). The expected rectangle
    // shows they stay unscaled.
    screen(1920, 1080, 144);
    TFormPosSaver& saver = makeSaver();
    saver.Restore();
    EXPECT_TRUE(saver.FirstRestore);
    EXPECT_EQ(saver.WindowPlacement.rcNormalPosition, rect(10, 20, 310, 220));
    EXPECT_EQ(saver.WindowState(), wsNormal);
}

TEST_F(PosSaverTest, ScalesStoredPlacementToTheScreenAndBack)
{
    store("Top=100\r\nLeft=50\r\nWidth=400\r\nHeight=300\r\nWindowState=0\r\n");
    screen(1920, 1080, 144);
    TFormPosSaver& saver = makeSaver();
    // With placement off, the restored rectangle is applied as the form's geometry, which the test
    // can read back directly.
    saver.SetUsePlacement(false);
    saver.Restore();
    EXPECT_FALSE(saver.FirstRestore);
    // At a factor of 1.5, left 50 becomes 75 and top 100 becomes 150. The size 400 by 300 becomes
    // 600 by 450, which puts right at 675 and bottom at 600.
    EXPECT_EQ(saver.WindowPlacement.rcNormalPosition, rect(75, 150, 675, 600));
    EXPECT_EQ(form.geometry(), QRect(75, 150, 600, 450));

    // Saving divides by the same factor, so 75 goes back to 50. Without that, a form would grow at
    // each run on a dense screen.
    saver.Save();
    const IniFile ini(iniPath);
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("Top"), 0), 100);
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("Left"), 0), 50);
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("Width"), 0), 400);
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("Height"), 0), 300);
    // The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("WindowState"), -1), 0);
}

TEST_F(PosSaverTest, OffScreenPositionsFallBackOrAreCentred)
{
    screen(1920, 1080, 96);
    // Top 5000 lies below a screen 1080 high. All four defaults then replace the stored values,
    // including the size, which would have fitted.
    store("Top=5000\r\nLeft=50\r\nWidth=400\r\nHeight=300\r\n");
    TFormPosSaver& offScreen = makeSaver();
    offScreen.Restore();
    EXPECT_EQ(offScreen.WindowPlacement.rcNormalPosition, rect(10, 20, 310, 220));

    // A width of 2500 is cut to the screen's 1920. The form is then centred, so the stored Top of
    // 100 gives way to (1080 - 300) / 2 = 390.
    store("Top=100\r\nLeft=50\r\nWidth=2500\r\nHeight=300\r\n");
    TFormPosSaver& tooWide = makeSaver();
    tooWide.Restore();
    EXPECT_EQ(tooWide.WindowPlacement.rcNormalPosition, rect(0, 390, 1920, 690));
}

TEST_F(PosSaverTest, HalfPixelsRoundToEven)
{
    store("Top=1\r\nLeft=3\r\nWidth=5\r\nHeight=7\r\n");
    screen(1920, 1080, 144); // k = 1.5: 1.5 -> 2, 4.5 -> 4, 7.5 -> 8, 10.5 -> 10
    TFormPosSaver& saver = makeSaver();
    saver.Restore();
    // Left is 4 and right 4 + 8 = 12; top is 2 and bottom 2 + 10 = 12. Rounding halves upwards
    // would give a left of 5 and a height of 11.
    EXPECT_EQ(saver.WindowPlacement.rcNormalPosition, rect(4, 2, 12, 12));
}

TEST_F(PosSaverTest, TypedValuesOnlyInsideAPass)
{
    TFormPosSaver& saver = makeSaver();
    try {
        saver.saveString(QStringLiteral("X"), QStringLiteral("1"));
        FAIL();
    } catch (const ePosSaverException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Trying to save outside Saving Event"));
    }
    try {
        saver.restoreInteger(QStringLiteral("X"), 1);
        FAIL();
    } catch (const ePosSaverException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Trying to save outside Restoring Event"));
    }

    saver.Saving = [](TKroSaver* s) {
        s->saveString(QStringLiteral("Name"), QStringLiteral("plan, A"));
        s->saveInteger(QStringLiteral("Count"), 3);
        s->saveBool(QStringLiteral("Flag"), true);
        // Text that is no number is stored as it is. Reading it back as an integer gives the
        // caller's default, 42, and raises no error.
        s->saveString(QStringLiteral("Bad"), QStringLiteral("abc"));
    };
    saver.Save();
    QString name;
    int count = 0, bad = 0;
    bool flag = false;
    saver.Restoring = [&](TKroSaver* s) {
        name = s->restoreString(QStringLiteral("Name"), {});
        count = s->restoreInteger(QStringLiteral("Count"), 0);
        flag = s->restoreBool(QStringLiteral("Flag"), false);
        bad = s->restoreInteger(QStringLiteral("Bad"), 42);
    };
    saver.Restore();
    EXPECT_EQ(name, "plan, A");
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(bad, 42);
    EXPECT_FALSE(saver.isOpen());
}

TEST_F(PosSaverTest, TheStoreClosesWhenAHandlerThrows)
{
    TFormPosSaver& saver = makeSaver();
    // The exception has to reach the caller, but only after the store is closed; otherwise typed
    // values would still be accepted after the failed pass.
    saver.Saving = [](TKroSaver*) { throw Exception(QStringLiteral("handler failed")); };
    EXPECT_THROW(saver.Save(), Exception);
    EXPECT_FALSE(saver.isOpen());
}

TEST_F(PosSaverTest, MissingConfigurationIsReported)
{
    TKroSaver saver(&form);
    try {
        saver.Save();
        FAIL();
    } catch (const ePosSaverException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("frmTakeoff - INI file not assigned."));
    }
    // The mode decides which setting is required: the same saver now asks for a registry key
    // instead of an INI file.
    saver.SetUseRegistry(true);
    try {
        saver.Restore();
        FAIL();
    } catch (const ePosSaverException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("frmTakeoff - Registry key not assigned."));
    }
}

TEST_F(PosSaverTest, SectionDefaultsToTheOwnerName)
{
    TKroSaver saver(&form);
    saver.SetIniName(iniPath);
    // The first call opens the store, and the second answers false because it is open already.
    // Typed values then work without a handler until closeFiles.
    ASSERT_TRUE(saver.OpenFiles());
    EXPECT_FALSE(saver.OpenFiles());
    saver.saveInteger(QStringLiteral("A"), 1);
    // The section may change while the store is open, and only later values follow it: A stays
    // under the form's name, B goes to "Other".
    saver.SetIniSection(QStringLiteral("Other"));
    saver.saveInteger(QStringLiteral("B"), 2);
    saver.closeFiles(true);
    const IniFile ini(iniPath);
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("A"), 0), 1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("B"), 0), 2);
}

TEST_F(PosSaverTest, RegistryModeKeepsValuesUnderTheKey)
{
    test::ScopedDataHome home;
    TKroSaver saver(&form);
    saver.SetUseRegistry(true);
    saver.SetRegRootKey(_CURRENT_USER);
    saver.SetRegKey(QStringLiteral("Software\\Kelvane\\Test"));
    saver.Saving = [](TKroSaver* s) { s->saveInteger(QStringLiteral("N"), 5); };
    saver.Save();
    int n = 0;
    QString s;
    saver.Restoring = [&](TKroSaver* sv) {
        n = sv->restoreInteger(QStringLiteral("N"), 0);
        // The value was stored as a number, so asking for it as a string gives the default, not
        // "5".
        s = sv->restoreString(QStringLiteral("N"), QStringLiteral("def"));
    };
    saver.Restore();
    EXPECT_EQ(n, 5);
    EXPECT_EQ(s, "def");
    // An unknown root is ignored and the previous one stays.
    saver.SetRegRootKey(9);
    EXPECT_EQ(saver.RegRootKey(), _CURRENT_USER);
}

TEST_F(PosSaverTest, DefaultCentreStaysOnScreen)
{
    screen(1000, 800, 96);
    TFormPosSaver& saver = makeSaver();
    saver.SetDefaultCenter(true);
    saver.DefaultWidth = 1200;
    // Centring happens here, from the default size. Left would be (1000 - 1200) / 2 = -100 and is
    // held at 0; top is (800 - 200) / 2 = 300.
    saver.Loaded();
    EXPECT_EQ(saver.DefaultLeft, 0);
    EXPECT_EQ(saver.DefaultTop, 300);
}

TEST_F(PosSaverTest, ShowRestoresAndCloseSaves)
{
    screen(1920, 1080, 96);
    store("Top=40\r\nLeft=30\r\nWidth=200\r\nHeight=100\r\n");
    TFormPosSaver& saver = makeSaver();
    saver.SetUsePlacement(false);
    // After this call the saver follows the form by itself: showing it restores and closing it
    // saves, with no direct call to either.
    saver.Loaded();
    form.show();
    EXPECT_EQ(form.geometry(), QRect(30, 40, 200, 100));
    form.setGeometry(60, 70, 220, 120);
    form.close();
    const IniFile ini(iniPath);
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("Left"), 0), 60);
    EXPECT_EQ(ini.readInteger(QStringLiteral("frmTakeoff"), QStringLiteral("Width"), 0), 220);
}
