// The setup dialogs as the digitizer interface fills, shows and reads them.
#include "takeoff_windows/dlg_adv_setup_os_v4.h"

#include "foundation/adv_combo_box.h"
#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "platform/sound/sound_player.h"
#include "takeoff_model/frm_adv_style_set.h"
#include "takeoff_model/style_string_list.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

using namespace zorvex;

namespace {

// Collects event ids and file names in one list instead of making a sound, so a test can count
// what would have been played.
class RecordingPlayer : public SoundPlayer {
public:
    QStringList played;
    void playEvent(const QString& eventId) override { played << eventId; }
    void playFile(const QString& fileName) override { played << fileName; }
};

// Kept as exact bytes with CRLF line ends, because the copy and restore tests compare whole files
// with it. Its four lines load as four list entries.
const QByteArray StyleFile = "[Default]=0\r\n  Default=0,0,0,1,1,1,4,\r\n[Trades]=2\r\n  Slab edge=255,0,0,2,4,3,4,\r\n";

// Keeps message boxes out of these tests: the dialog's messages land in messages, and answer is
// returned for each of them.
class SetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default-button test expects its toolbar settings for this screen width, so changing
        // 1200 can change that result.
        ScreenInfo::setOverride(ScreenMetrics { 1200, 1000, 96 });
        // answer is read when a message arrives, not when the handler is set, so a test may change
        // it at any time before the click.
        dialog.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                    TMsgDlgBtn, int& result, TSender) {
            // Caption and text are joined with a bar, so one string comparison checks both.
            messages << caption + u'|' + text;
            result = answer;
        };
    }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    // Writes the fixture under the one file name the dialog looks for in a folder, creates the
    // folder if needed and returns the full path.
    QString writeStyles(const QString& folder)
    {
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("StyleSets.ini"));
        test::writeFile(file, StyleFile);
        return file;
    }

    // Declared ahead of dialog, so the data folder is in place before the dialog is built and
    // outlasts it.
    test::ScopedDataHome home;
    test::ModalWatchdog watchdog;
    TdlgAdvOSSetup_V4 dialog;
    QStringList messages;
    int answer = mrOk;
};

} // namespace

// An unknown theme number is shown as Windows 10 but not replaced: 20 still reads back as 20, so a
// round trip through the dialog does not lose it.
TEST_F(SetupDialog, ThemeNumbersSelectTheirEntryAndUnknownOnesShowWindows10)
{
    struct Case {
        int theme;
        QString shown;
    };
    for (const Case& c : { Case { 14, QStringLiteral("Office 2013 Light Gray") }, Case { 16, QStringLiteral("Windows 10") },
             Case { 23, QStringLiteral("Office 2019 White") }, Case { 20, QStringLiteral("Windows 10") } }) {
        dialog.SetSetupTheme(c.theme);
        ASSERT_NE(dialog.ListBoxLoadedStyles->currentItem(), nullptr);
        EXPECT_EQ(dialog.ListBoxLoadedStyles->currentItem()->text(), c.shown);
        EXPECT_EQ(dialog.SetupTheme(), c.theme);
    }
    // A click takes the entry's number.
    QListWidgetItem* gray = dialog.ListBoxLoadedStyles->item(4);
    // The entry in row 4 carries theme number 18, so the number comes from the entry and not from
    // its position.
    Q_EMIT dialog.ListBoxLoadedStyles->itemClicked(gray);
    EXPECT_EQ(dialog.SetupTheme(), 18);
}

// Only the folder of the browsed file counts. Picking other.ini makes the dialog look for
// StyleSets.ini beside it, and the change is taken only if that file exists.
TEST_F(SetupDialog, BrowsingTakesStyleSetsOfTheChosenFolderOrKeepsThePreviousFile)
{
    const QString x = home.path() + QStringLiteral("/x");
    const QString current = writeStyles(home.path() + QStringLiteral("/current"));
    dialog.SetInternalStyleFile(current);
    dialog.SetStyleFile(current);
    QStringList changes;
    dialog.OnChangeStyleFile = [&](const QString& file, TStyleStringList*&, TSender) { changes << file; };
    // Stands in for the file picker; the folder x does not exist yet at the first click.
    dialog.OnBrowseStyleFile = [&](const QString&) { return x + QStringLiteral("/other.ini"); };

    // No StyleSets.ini there: the warning names the candidate and the old file stays.
    dialog.sbStyleFileClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
        QStringLiteral("Invalid Style File|The selected style file (") + x
            + QStringLiteral("/StyleSets.ini) does not exist. Reverting to previous file."));
    EXPECT_EQ(dialog.StyleFile(), current);
    EXPECT_TRUE(changes.isEmpty());

    // The same pick succeeds once the folder holds a style file, and the change is reported once
    // with the path actually used.
    writeStyles(x);
    dialog.sbStyleFileClick();
    EXPECT_EQ(dialog.StyleFile(), x + QStringLiteral("/StyleSets.ini"));
    EXPECT_EQ(dialog.InternalStyleFile(), x + QStringLiteral("/StyleSets.ini"));
    EXPECT_EQ(changes, QStringList { x + QStringLiteral("/StyleSets.ini") });
}

// The tab needs styles in use, and with sharing on it also needs permission to write. Turning
// styles off hides it whatever the other two say.
TEST_F(SetupDialog, SharedStylesWithoutWritingHideTheStylesTab)
{
    dialog.SetUseStyles(true);
    dialog.SetAllowWriting(true);
    dialog.SetShareStyles(false);
    EXPECT_TRUE(dialog.StylesTabVisible());
    // Clicking Share Styles on clears Allow Writing, which hides the tab.
    dialog.cbShareStyles->click();
    EXPECT_TRUE(dialog.ShareStyles());
    EXPECT_FALSE(dialog.AllowWriting());
    EXPECT_FALSE(dialog.StylesTabVisible());
    // Sharing remains on; writing permission alone brings the tab back.
    dialog.cbAllowWriting->click();
    EXPECT_TRUE(dialog.StylesTabVisible());
    dialog.SetUseStyles(false);
    EXPECT_FALSE(dialog.StylesTabVisible());
    // isHidden is used because the dialog is never shown here: isVisible would be false for every
    // child, hidden or not.
    EXPECT_TRUE(dialog.gbStyleFile->isHidden());
}

// The values set first are the opposite of the expected ones, so each check proves that Default
// really wrote the setting.
TEST_F(SetupDialog, BaseDefaultFollowsTheScreenWidthAndTheEstimatorTitle)
{
    TdlgAdvSetup_Base base;
    base.SetDefaultTheme(15);
    base.SetShowRoundingToolbar(false);
    base.SetShowSnapToolbar(true);
    base.SetReportTitle3(QStringLiteral("Measurement:"));
    base.btnDefaultClick();
    EXPECT_TRUE(base.ShowRoundingToolbar());
    EXPECT_FALSE(base.ShowSnapToolbar());
    EXPECT_EQ(base.ReportTitle1(), QStringLiteral("Project:"));
    EXPECT_EQ(base.ReportTitle2(), QStringLiteral("Location:"));
    EXPECT_EQ(base.ReportTitle3(), QStringLiteral("Estimator:"));
    EXPECT_TRUE(base.ShowAll());
    EXPECT_FALSE(base.UseDualScaleDefault());
    EXPECT_FALSE(base.DualScaleDefault());
    // With no default for dual scales in use, the choice between them is disabled.
    EXPECT_FALSE(base.rgDualScales->isEnabled());
    EXPECT_EQ(base.SetupTheme(), 15);
    // The stored design's third title differs from Default's.
    TdlgAdvSetup_Base fresh;
    EXPECT_EQ(fresh.ReportTitle3(), QStringLiteral("Measurement:"));
}

TEST_F(SetupDialog, OKWithStylesAndNoStyleFileStaysOpen)
{
    dialog.SetUseStyles(true);
    dialog.SetStyleFile(home.path() + QStringLiteral("/missing/StyleSets.ini"));
    dialog.show();
    // Showing the dialog can itself add a style file warning, which must not be mixed with the
    // message from OK.
    messages.clear();
    dialog.btnOK->click();
    EXPECT_EQ(messages,
        QStringList { QStringLiteral("Style File Error|Style file does not exist. Please correct before leaving Setup.") });
    EXPECT_TRUE(dialog.isVisible());
    // Still 0, because OK was refused and the dialog never finished.
    EXPECT_EQ(dialog.result(), 0);
    // The missing path is still set; it stops OK only while styles are in use.
    dialog.SetUseStyles(false);
    dialog.btnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrOk);
}

// The second show must stay silent, so the list still holds a single message after both.
TEST_F(SetupDialog, FirstShowWarnsOnceAboutAMissingStyleFile)
{
    dialog.SetUseStyles(true);
    dialog.SetInternalStyleFile(QString());
    dialog.show();
    dialog.hide();
    dialog.show();
    EXPECT_EQ(messages,
        QStringList { QStringLiteral(
            "Style File|Style file location is invalid. Please find the correct location for style file.") });
    dialog.hide();
}

// Setters here share controls or refuse values, so what is read back may depend on the order of
// the writes.
TEST_F(SetupDialog, PropertyWritesKeepTheirRules)
{
    dialog.SetRubberbandWidth(2);
    // 5 and 0 are ignored and not clamped, so the last accepted width, 2, stays.
    dialog.SetRubberbandWidth(5);
    EXPECT_EQ(dialog.RubberbandWidth(), 2);
    dialog.SetRubberbandWidth(0);
    EXPECT_EQ(dialog.RubberbandWidth(), 2);

    dialog.SetShowSave(true);
    // Both settings live in one radio group. Clearing AlwaysSave while it is not the selected item
    // must leave ShowSave alone; clearing it while selected moves the group to item 2.
    dialog.SetAlwaysSave(false);
    EXPECT_TRUE(dialog.ShowSave());
    dialog.SetAlwaysSave(true);
    dialog.SetAlwaysSave(false);
    EXPECT_EQ(dialog.rgChangedDrawings->ItemIndex(), 2);

    dialog.SetSuppressAcceptDrawing(true);
    // The check box holds the opposite of the property, so suppressing means unchecked.
    EXPECT_FALSE(dialog.cbAcceptSingle->isChecked());
    EXPECT_TRUE(dialog.SuppressAcceptDrawing());

    dialog.SetSoundFile(QStringLiteral("/a/b.wav"));
    // Action 8 is the one that uses a wave file. Setting it from code keeps the path but does not
    // enable the edit; SoundActionChosen, the step for a user's choice, does.
    dialog.SetSoundAction(8);
    EXPECT_EQ(dialog.edtSoundFile->text(), QStringLiteral("/a/b.wav"));
    EXPECT_FALSE(dialog.edtSoundFile->isEnabled());
    EXPECT_EQ(dialog.SoundFile(), QStringLiteral("/a/b.wav"));
    dialog.SoundActionChosen();
    EXPECT_TRUE(dialog.edtSoundFile->isEnabled());
    dialog.SetSoundAction(3);
    // Any path belongs to action 8, so moving to action 3 empties both the property and the edit.
    EXPECT_EQ(dialog.SoundFile(), QString());
    EXPECT_EQ(dialog.edtSoundFile->text(), QString());
}

TEST_F(SetupDialog, TheThreeTakeoffViewsSurviveFillingAndReadingBack)
{
    // The caller writes TakeoffCurrent, then ShowAll, and reads both back.
    struct Case {
        bool current;
        bool all;
        int item;
    };
    // Two flags share three radio items: current gives item 0, all gives item 1, neither gives
    // item 2. In the first case the later SetShowAll(false) must not undo the current view already
    // chosen.
    for (const Case& c : { Case { true, false, 0 }, Case { false, true, 1 }, Case { false, false, 2 } }) {
        TdlgAdvOSSetup_V4 filled;
        filled.SetTakeoffCurrent(c.current);
        filled.SetShowAll(c.all);
        EXPECT_EQ(filled.rgTakeoff->ItemIndex(), c.item);
        EXPECT_EQ(filled.TakeoffCurrent(), c.current);
        EXPECT_EQ(filled.ShowAll(), c.all);
    }
}

// Action 8 without a file and action 0 both play nothing; action 1 plays exactly one sound.
TEST_F(SetupDialog, TestPlaysTheChosenSoundAndNothingForAnEmptyWaveFile)
{
    auto player = std::make_shared<RecordingPlayer>();
    // The player is shared by the whole program, so it is reset at the end. The checks between are
    // EXPECTs, which let the body run on to that reset after a failure.
    SoundSystem::setPlayer(player);
    dialog.SetSoundAction(8);
    dialog.SetSoundFile(QString());
    dialog.btnTestSound->click();
    EXPECT_TRUE(player->played.isEmpty());
    dialog.SetSoundAction(0);
    dialog.btnTestSound->click();
    EXPECT_TRUE(player->played.isEmpty());
    dialog.SetSoundAction(1);
    dialog.btnTestSound->click();
    EXPECT_EQ(player->played.size(), 1);
    SoundSystem::setPlayer(nullptr);
}

TEST_F(SetupDialog, DecimalPlacesAreWrittenToPrintPreviewOnlyOnOK)
{
    const QString ini = home.path() + QStringLiteral("/Zorvex.ini");
    test::writeFile(ini, "[Print Preview]\r\nDecimal Places=2\r\n");
    // Builds a new dialog per run, so the value typed in the cancelled run cannot leak into the
    // second one and the file is the only link between them.
    const auto run = [&](bool ok) {
        TdlgAdvOSSetup_V4 d;
        d.OnMessageEvent = dialog.OnMessageEvent;
        d.SetINIFile(ini);
        d.SetINISection(QStringLiteral("Setup"));
        // With styles on, a missing style file would keep OK from closing the dialog and exec
        // would not return.
        d.SetUseStyles(false);
        test::whenModal([&d, ok](QWidget*) {
            d.seDecimalPlaces->setValue(3);
            d.cmbDecimalSep->setCurrentIndex(2);
            if (ok)
                d.btnOK->click();
            else
                d.btnCancel->click();
        });
        // Blocks until the callback armed above clicks a button, then returns that button's
        // result.
        return d.exec();
    };
    EXPECT_EQ(run(false), mrCancel);
    // Cancel must leave the 2 from the prepared file, although the spin box was already at 3.
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Print Preview"), QStringLiteral("Decimal Places"), QString()),
        QStringLiteral("2"));
    EXPECT_EQ(run(true), mrOk);
    IniFile stored(ini);
    EXPECT_EQ(stored.readString(QStringLiteral("Print Preview"), QStringLiteral("Decimal Places"), QString()),
        QStringLiteral("3"));
    // Row 2 of cmbDecimalSep is stored as "2" under exactly this key spelling; a reader using
    // another spelling would not find it.
    EXPECT_EQ(stored.readString(QStringLiteral("Print Preview"), QStringLiteral("Thousands Seperator"), QString()),
        QStringLiteral("2"));
}

// Alt widens Default from the active page to all pages. The styles are the exception that needs a
// confirmation, and answering No does not stop the other pages from being reset.
TEST_F(SetupDialog, AltDefaultOnReportsResetsEveryPageAndAsksAboutTheStyles)
{
    dialog.SetDefaultTheme(13);
    dialog.SetSetupTheme(22);
    dialog.SetReportTitle3(QStringLiteral("Trade:"));
    dialog.SetShowLayerPanel(false);
    dialog.SetActivePage(TdlgAdvSetup_Base::pgReports);
    // Supplies the modifier keys directly, so the test does not depend on the real keyboard.
    dialog.OnQueryModifiers = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
    answer = mrNo;
    dialog.btnDefault->click();
    EXPECT_EQ(messages,
        QStringList { QStringLiteral("Zorvex|Are you sure you want to restore the styles to the installed values?") });
    EXPECT_EQ(dialog.SetupTheme(), 13);
    EXPECT_EQ(dialog.ReportTitle3(), QStringLiteral("Estimator:"));
    EXPECT_TRUE(dialog.ShowLayerPanel());

    // Without Alt only the active page.
    messages.clear();
    dialog.SetSetupTheme(22);
    dialog.OnQueryModifiers = [] { return Qt::KeyboardModifiers(); };
    dialog.btnDefault->click();
    EXPECT_TRUE(messages.isEmpty());
    // The theme is not part of the Reports page, so 22 survives a Default without Alt.
    EXPECT_EQ(dialog.SetupTheme(), 22);
}

// Yes to the question copies StyleSets.ini from the install folder to the public location and
// moves both path properties there.
TEST_F(SetupDialog, InstalledStylesAreCopiedOverThePublicFileOrReportedAsFailed)
{
    const QString install = home.path() + QStringLiteral("/install");
    writeStyles(install);
    dialog.SetInstallPath(install);
    QStringList changes;
    dialog.OnChangeStyleFile = [&](const QString& file, TStyleStringList*&, TSender) { changes << file; };
    answer = mrYes;
    dialog.DefaultPage(TdlgAdvSetup_Base::pgStyles);
    const QString target = TdlgAdvOSSetup_V4::PublicStyleFile();
    EXPECT_EQ(test::readFile(target), StyleFile);
    EXPECT_EQ(dialog.StyleFile(), target);
    EXPECT_EQ(dialog.InternalStyleFile(), target);
    EXPECT_EQ(changes, QStringList { target });

    messages.clear();
    dialog.SetInstallPath(home.path() + QStringLiteral("/nowhere"));
    // A path different from the public file, so that a failed copy which still moved the property
    // would be noticed.
    dialog.SetStyleFile(QStringLiteral("/kept/StyleSets.ini"));
    dialog.DefaultPage(TdlgAdvSetup_Base::pgStyles);
    // last() is used because the confirmation question is recorded ahead of the failure message.
    EXPECT_EQ(messages.last(), QStringLiteral("Zorvex|Restoring the styles failed."));
    EXPECT_EQ(dialog.StyleFile(), QStringLiteral("/kept/StyleSets.ini"));
}

TEST_F(SetupDialog, BackupThenRestoreRoundTripsTheStyleFile)
{
    const QString live = writeStyles(home.path() + QStringLiteral("/live"));
    TStyleStringList list;
    list.LoadFromFile(live);
    dialog.SetSetList(&list);
    dialog.SetInternalStyleFile(live);

    // Restore without a backup only says so.
    dialog.btnRestoreClick();
    EXPECT_EQ(messages.last(),
        QStringLiteral("Restore Styles|Backup file ") + TdlgAdvSetup_Base::BackupStyleFile()
            + QStringLiteral(" does not exist."));

    dialog.btnBackupClick();
    EXPECT_EQ(messages.last(),
        QStringLiteral("Backup Styles|Styles are backed up in ") + TdlgAdvSetup_Base::BackupStyleFile() + u'.');
    // The backup must land in the test's own data folder and not in the user's.
    EXPECT_TRUE(TdlgAdvSetup_Base::BackupStyleFile().startsWith(home.path()));

    // Damages the file and reloads the list from it, so the checks below can pass only if the
    // restore rewrites the file and refreshes the list in memory.
    test::writeFile(live, "[Default]=0\r\n");
    list.LoadFromFile(live);
    dialog.btnRestoreClick();
    EXPECT_EQ(messages.last(),
        QStringLiteral("Restore Styles|Styles have been restored from ") + TdlgAdvSetup_Base::BackupStyleFile() + u'.');
    EXPECT_EQ(test::readFile(live), StyleFile);
    // The shortened file has one line; 4 entries mean that the list was loaded again from the
    // restored file.
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(SetupDialog, StyleFileDefaultPointsAtThePublicCopy)
{
    QString asked;
    // mapped arrives holding the old internal path and is left as it is, yet both properties end
    // at the public copy.
    dialog.OnMapRedirect = [&](const QString& path, QString& mapped, TSender) {
        asked = path;
        EXPECT_EQ(mapped, QStringLiteral("/old/StyleSets.ini"));
    };
    dialog.SetInternalStyleFile(QStringLiteral("/old/StyleSets.ini"));
    dialog.sbStyleFileDefault->click();
    EXPECT_EQ(asked, TdlgAdvOSSetup_V4::PublicStyleFile());
    EXPECT_EQ(dialog.StyleFile(), TdlgAdvOSSetup_V4::PublicStyleFile());
    EXPECT_EQ(dialog.InternalStyleFile(), TdlgAdvOSSetup_V4::PublicStyleFile());
    EXPECT_TRUE(dialog.StyleFile().endsWith(QStringLiteral("/Kelvane/Zorvex/StyleSets.ini")));
}

// Walks all pages of the pager by index, so a newly added page is pictured without a change here.
TEST_F(SetupDialog, EveryPageIsLeftForAPersonToLookAt)
{
    const QString live = writeStyles(home.path() + QStringLiteral("/live"));
    TStyleStringList list;
    list.LoadFromFile(live);
    dialog.SetSetList(&list);
    dialog.SetInternalStyleFile(live);
    dialog.SetStyleFile(live);
    dialog.SetUseStyles(true);
    dialog.show();
    for (int page = 0; page < dialog.aoPagerMain->count(); ++page) {
        dialog.SetActivePage(page);
        // Index 3 relies on the four entries loaded from StyleFile above.
        if (page == TdlgAdvSetup_Base::pgStyles)
            dialog.frmStyleSet1->SetStyleIndex(3);
        QApplication::processEvents();
        const QImage shot = dialog.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // The result of save is not checked, so a picture that cannot be written does not fail the
        // test; only an empty grab does.
        shot.save(test::artefactPath(QStringLiteral("setup/page_%1.png").arg(page)));
    }
    dialog.hide();
}
