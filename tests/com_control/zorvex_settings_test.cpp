// Section "Main" of Zorvex.ini, the theme numbers and the control form's life cycle.
#include "com_control/zorvex_themes.h"

#include "platform/core/app_folders.h"
#include "platform/core/ini_file.h"
#include "platform/registry/registry_store.h"
#include "tests/com_control/form_fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// The form has to use this same path below the data home, or the tests would read and write a file
// it never opens.
QString settingsFile(const ScopedDataHome& home)
{
    return QDir(home.path()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini"));
}

// The folder is created first, because opening a file for writing does not create missing folders.
void writeSettings(const ScopedDataHome& home, const QByteArray& text)
{
    QDir().mkpath(QDir(home.path()).filePath(QStringLiteral("Kelvane/Zorvex")));
    writeFile(settingsFile(home), text);
}

} // namespace

TEST(ZorvexThemes, HostVersionGivesTheDefaultTheme)
{
    // Only -1 gets 20. Any other negative number is not treated as unknown: -5 lands on 23
    // together with 17 and 40, while 0 to 14 share 18.
    const std::pair<int, int> cases[] = {{-1, 20}, {0, 18}, {7, 18}, {14, 18}, {15, 14}, {16, 19}, {17, 23},
        {40, 23}, {-5, 23}};
    for (const auto& [version, theme] : cases)
        EXPECT_EQ(DefaultThemeForExcelVersion(version), theme) << version;
    EXPECT_EQ(ThemeName(ThemeStyle(19)), QStringLiteral("Office 2016 White"));
    // A theme number outside the table falls back to 20, the same number that version -1 gives.
    EXPECT_EQ(ThemeStyle(99), 20);
    EXPECT_EQ(ThemeName(12), QString());
    EXPECT_FALSE(IsSetupRetiredTheme(16)); // kept: Windows 8 is replaced only once applied
}

TEST(ZorvexSettings, FirstStartTakesTheHostVersionsTheme)
{
    FormFixture f;
    f.form->SetExcelVersion(16);
    // Version 15 alone would give theme 14, so the 19 below shows that this second call leaves the
    // theme picked for 16 in place.
    f.form->SetExcelVersion(15);
    EXPECT_EQ(f.form->Theme(), 19);
    f.form->SetExcelVersion(16);
    f.form->digitize_setVersion(QStringLiteral("7.0.0"), true);
    EXPECT_EQ(f.form->Theme(), 19);
    // Theme and style numbers are separate series: theme 19 is shown with style 21.
    EXPECT_EQ(f.form->CurrentStyle(), 21);
    EXPECT_FALSE(f.captions().contains(QStringLiteral("Unsupported Theme")));
}

TEST(ZorvexSettings, RetiredThemesAreReplacedByHostVersion)
{
    struct Case {
        QByteArray stored;
        int version;
        int theme;
        QString message;
    };
    // The replacement is not simply the host's default. Version 16 defaults to 19, yet stored
    // theme 1 becomes 17, and version 12 defaults to 18, yet stored theme 8 becomes 20.
    const Case cases[] = {
        {"1", 16, 17, QStringLiteral("Office 2007 Obsidian is no longer supported. Changing to Office 2016 Black")},
        {"4", 17, 23, QStringLiteral("Office 2003 Silver is no longer supported. Changing to Office 2019 White")},
        // The form already shows Windows 10: replaced without a message.
        {"8", 12, 20, QString()},
    };
    for (const Case& c : cases) {
        FormFixture f;
        // The fixture has already built the form, so this works only because the stored theme is
        // read after construction, in the calls that follow.
        writeSettings(f.home, "[Main]\r\nTheme=" + c.stored + "\r\n");
        f.form->SetExcelVersion(c.version);
        f.form->digitize_setVersion(QStringLiteral("7.0.0"), false);
        EXPECT_EQ(f.form->Theme(), c.theme);
        // Captions and messages run in parallel, so an index found in one is used for the other.
        const qsizetype shown = f.captions().indexOf(QStringLiteral("Unsupported Theme"));
        if (c.message.isEmpty()) {
            EXPECT_EQ(shown, -1);
        } else {
            // Stops the test before a -1 is cast to an unsigned index far past the end of the
            // messages.
            ASSERT_GE(shown, 0);
            EXPECT_EQ(f.messages[std::size_t(shown)].text, c.message);
        }
        // The form is closed before the file is read, so that anything it saves on closing is
        // included. The data home belongs to the fixture and stays.
        f.form.reset();
        EXPECT_EQ(IniFile(settingsFile(f.home)).readInteger(QStringLiteral("Main"), QStringLiteral("Theme"), -1),
            c.theme);
    }
}

TEST(ZorvexSettings, SetupChoosingARetiredThemeWaitsForTheNextStart)
{
    // Plays a user who picks retired theme 5 in the setup dialog and confirms; the 1 comes back
    // through the form's digitize_Setup.
    struct SetupDigitizer : FakeDigitizer {
        int Digitize_Setup() override
        {
            SetupTheme = 5;
            return 1;
        }
    };
    FormFixture f(std::make_unique<SetupDigitizer>());
    f.form->SetExcelVersion(16);
    f.form->digitize_setVersion(QStringLiteral("7.0.0"), true);
    ASSERT_EQ(f.form->Theme(), 19);
    // Drops messages from the start, so the exact list compared below holds only what setup
    // raised.
    f.messages.clear();
    EXPECT_EQ(f.form->digitize_Setup(), 1);
    EXPECT_EQ(f.captions(), QStringList {QStringLiteral("Change Theme")});
    EXPECT_EQ(f.form->Theme(), 19);
    f.restart();
    f.form->SetExcelVersion(16);
    f.form->digitize_setVersion(QStringLiteral("7.0.0"), true);
    // The default for version 16 is 19, so 20 can only come from the stored choice of 5 being
    // replaced on this start.
    EXPECT_EQ(f.form->Theme(), 20);
}

TEST(ZorvexSettings, ChangedSettingsSurviveARestart)
{
    FormFixture f;
    f.form->digitize_setVersion(QStringLiteral("7.0.0"), true);
    EXPECT_TRUE(f.form->AutomaticConversion());
    f.form->Digitizer().AutoConvert = false;
    f.form->Digitizer().DefaultCADThickLines = false;
    f.restart();
    f.form->digitize_setVersion(QStringLiteral("7.0.0"), true);
    EXPECT_FALSE(f.form->AutomaticConversion());
    EXPECT_FALSE(f.form->Digitizer().DefaultCADThickLines);
    const IniFile ini(settingsFile(f.home));
    // The test never sets this title, so its presence shows that untouched settings are written
    // out too, not just changed ones.
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Report Title 3"), QString()),
        QStringLiteral("Estimator:"));
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Automatic Conversion"), QString()),
        QStringLiteral("0"));
}

TEST(ZorvexSettings, TheSeedNeverOverwritesTheSettings)
{
    ScopedDataHome home;
    const QString documents = QDir(home.path()).filePath(QStringLiteral("docs"));
    // The variable applies to the whole process and must be set before a form is constructed,
    // which is why this test builds its forms by hand.
    qputenv("XDG_DOCUMENTS_DIR", documents.toUtf8());
    QDir().mkpath(documents + QStringLiteral("/Kelvane/Zorvex"));
    writeFile(documents + QStringLiteral("/Kelvane/Zorvex/Zorvex.ini"), "[Main]\r\nDefault Units=2\r\n");
    {
        TZorvex_IF_Adv form;
        // The constructor alone copies the seed, byte for byte; no digitize_setVersion call is
        // needed.
        EXPECT_EQ(readFile(settingsFile(home)), QByteArray("[Main]\r\nDefault Units=2\r\n"));
    }
    // The seed now says 3 while the settings still say 2, so reading 2 below proves that the
    // existing file won.
    writeFile(documents + QStringLiteral("/Kelvane/Zorvex/Zorvex.ini"), "[Main]\r\nDefault Units=3\r\n");
    {
        TZorvex_IF_Adv form;
        // Set before digitize_setVersion so that a message raised there is answered at once.
        form.MessageAnswer = [](const QString&, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn,
                                 int& Result, TSender) { Result = mrOk; };
        form.digitize_setVersion(QString(), false);
        EXPECT_EQ(form.Digitizer().DefaultUnits, 2);
    }
    qunsetenv("XDG_DOCUMENTS_DIR");
    QFile::remove(settingsFile(home));
    {
        TZorvex_IF_Adv form;
        EXPECT_TRUE(QFileInfo::exists(settingsFile(home)));
    }
}

TEST(ZorvexForm, InstallPathNamesTheControlsFiles)
{
    FormFixture f;
    f.form->SetInstallPath(QStringLiteral("/opt/zx/"));
    EXPECT_EQ(f.form->AppFile(), QStringLiteral("/opt/zx/Zorvex.ocx"));
    EXPECT_EQ(f.form->HelpFile(), QStringLiteral("/opt/zx/Zorvex.chm"));
}

TEST(ZorvexForm, InstallPathComesFromTheRegistration)
{
    ScopedDataHome home;
    // Must be written before the form is constructed, since the path is checked with no further
    // call. The library's file name is cut off and the slash kept, so Zorvex.ocx can be appended
    // directly.
    RegistryStore(RegRoot::ClassesRoot)
        .writeString(QStringLiteral("CLSID\\{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F3057}\\InprocServer32"), QString(),
            QStringLiteral("/usr/lib/zorvex/libZorvex.so"));
    TZorvex_IF_Adv form;
    EXPECT_EQ(form.InstallPath(), QStringLiteral("/usr/lib/zorvex/"));
    EXPECT_EQ(form.AppFile(), QStringLiteral("/usr/lib/zorvex/Zorvex.ocx"));
}

TEST(ZorvexForm, ToolbarImagesGoToTheClipboard)
{
    FormFixture f;
    f.form->CopyImage(3);
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // Valid indexes run from 0 to 19. With 20 the clipboard ends up without an image instead of
    // still holding image 3.
    f.form->CopyImage(20);
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    QImage sheet(16 * 20, 16, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < 20; ++i)
        painter.drawImage(i * 16, 0, f.form->ToolbarImages()[std::size_t(i)]);
    // Painting has to end before the sheet is scaled and saved.
    painter.end();
    sheet.scaled(sheet.size() * 4).save(artefactPath(QStringLiteral("com_control/toolbar_images.png")));
}

TEST(ZorvexForm, UnmountedShareFailsInsteadOfALoneBackslash)
{
    FormFixture f;
    // Starts non-empty to show that a failed call clears the result.
    QString mapped = QStringLiteral("old");
    EXPECT_FALSE(f.form->MapUncPath(QStringLiteral("\\\\srv\\sh\\d\\f.ini"), mapped));
    EXPECT_TRUE(mapped.isEmpty());
    ASSERT_FALSE(f.messages.empty());
    EXPECT_EQ(f.messages.back().caption, QStringLiteral("Map Drive"));
    // The message names the folder with its closing backslash, without f.ini.
    EXPECT_EQ(f.messages.back().text, QStringLiteral("Unable to map folder \\\\srv\\sh\\d\\"));
    // A path that is not a network path succeeds and comes back unchanged.
    EXPECT_TRUE(f.form->MapUncPath(QStringLiteral("/home/a/f.ini"), mapped));
    EXPECT_EQ(mapped, QStringLiteral("/home/a/f.ini"));
}

TEST(ZorvexForm, CursorsFollowTheScreenDensity)
{
    FormFixture f;
    // The size is 32 scaled by dpi / 96, so 144 gives 32 * 1.5 = 48.
    const std::pair<int, int> cases[] = {{96, 32}, {144, 48}, {192, 64}};
    for (const auto& [dpi, size] : cases) {
        f.form->LoadDpiCursors(dpi);
        EXPECT_EQ(f.form->CursorSize(), size) << dpi;
        EXPECT_EQ(f.form->ScreenCursor(1781).pixmap().width(), size) << dpi;
    }
    // Number 1790 yields the plain arrow.
    EXPECT_EQ(f.form->ScreenCursor(1790).shape(), Qt::ArrowCursor);
}
