// The control's digitizer over the takeoff window: its engine, its drawing look-up, the scale
// dialog it runs, the settings the form hands the window and the manager's viewer.
#include "com_control/zorvex_window_digitizer.h"

#include "com_control/zorvex_if_adv.h"
#include "drawing_manager/dwg_mgr_os.h"
#include "drawing_manager/dwg_mgr_viewer.h"

#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_windows/dlg_adv_setup_os_v4.h"
#include "takeoff_windows/frm_adv_os_takeoff_base.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "takeoff_windows/kro_adv_digif_osm.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/kro_jam_shell_list.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace zorvex;

namespace {

// Fixes what the dialogs take from the machine: the screen metrics, the default locale and the
// folder that settings are kept in. The test framework builds a new fixture for each test, so a
// settings file written by one test is not found by the next.
class WindowDigitizer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
    }
    // The override is global state of ScreenInfo, so it is cleared here or it would carry over
    // into tests that expect the real screen.
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    // Settings files are built and looked up below this folder, so a test can write Zorvex.ini
    // before it creates a control.
    test::ScopedDataHome home;
    test::ModalWatchdog watchdog { 60000 };
};

} // namespace

TEST_F(WindowDigitizer, TheEngineIsTheWindows)
{
    TZorvexWindowDigitizer d;
    ASSERT_NE(d.Interface().OSWindow(), nullptr);
    // Compares addresses, not contents: the digitizer must hand out the window's own list. The
    // cast brings the window's pointer to the engine's type first, so both sides name the same
    // base object.
    EXPECT_EQ(&d.Engine(), static_cast<TKroAdvDrawListOS*>(&d.Interface().OSWindow()->DrawListN()));
    d.SetUnits(1);
    d.SetScale(QStringLiteral("1/8\""));
    EXPECT_EQ(d.Interface().OSWindow()->DrawListN().GetScale(), QStringLiteral("1/8\""));
    // Units and a scale alone do not count as a loaded drawing.
    EXPECT_FALSE(d.DrawingLoaded());
}

TEST_F(WindowDigitizer, ADrawingIsFoundByFolderNameAndPage)
{
    TZorvexWindowDigitizer d;
    // Two files of the same name in different folders, both with page 1, so that a look-up by file
    // name alone would give the wrong index.
    d.DrawingList().AddDrawing(QStringLiteral("/jobs/plan.tif"), 1, 4, 4);
    d.DrawingList().AddDrawing(QStringLiteral("/jobs/other/plan.tif"), 1, 4, 4);
    // The result is the position in the drawing list, or -1 when nothing matches. Case is ignored,
    // so /JOBS/Plan.TIF finds drawing 0. Folder and page must both agree: page 2 of /jobs/plan.tif
    // gives -1 because only its page 1 was added.
    const struct {
        const char* file;
        int page;
        int index;
    } cases[] = {
        { "/jobs/plan.tif", 1, 0 },
        { "/JOBS/Plan.TIF", 1, 0 },
        { "/jobs/other/plan.tif", 1, 1 },
        { "/jobs/plan.tif", 2, -1 },
        { "/elsewhere/plan.tif", 1, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(d.IsAlreadyOpened(QString::fromLatin1(c.file), c.page), c.index);
    }
}

TEST_F(WindowDigitizer, TheScaleDialogAnsweredOkGivesItsScale)
{
    TZorvexWindowDigitizer d;
    TZorvexScaleRequest request;
    request.Units = 1;
    request.Scale = QStringLiteral("1/8\"");
    // Agrees with the scale: an eighth of an inch to the foot is 12 / 0.125 = 96.
    request.Factor = 96;
    // The answer is registered before the call because RunScaleDialog returns only once its dialog
    // is closed. Accepting without an edit must bring the request back as it went in.
    test::whenModal([](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); });
    EXPECT_EQ(d.RunScaleDialog(request), 1);
    EXPECT_EQ(request.Units, 1);
    EXPECT_EQ(request.Scale, QStringLiteral("1/8\""));
    EXPECT_DOUBLE_EQ(request.Factor, 96);

    test::whenModal([](QWidget* box) { qobject_cast<QDialog*>(box)->reject(); });
    // 48 does not belong to the 1/8" scale, so a cancelled dialog that still wrote back a factor
    // worked out from the scale would show up as 96.
    request.Factor = 48;
    EXPECT_NE(d.RunScaleDialog(request), 1);
    EXPECT_DOUBLE_EQ(request.Factor, 48);
}

TEST_F(WindowDigitizer, TheFormGivesTheWindowItsSettingsFileSectionAndHelpFile)
{
    auto digitizer = std::make_unique<TZorvexWindowDigitizer>();
    // Taken before the move: afterwards the unique_ptr is empty and the form owns the digitizer.
    // The reference stays good as long as the form lives.
    TZorvexWindowDigitizer& d = *digitizer;
    TZorvex_IF_Adv form(std::move(digitizer));
    EXPECT_FALSE(form.SettingsFile().isEmpty());
    EXPECT_EQ(d.Interface().INIFile(), form.SettingsFile());
    EXPECT_EQ(d.Interface().INISection(), QStringLiteral("Main"));
    EXPECT_EQ(d.Interface().HelpFile(), form.HelpFile());
    // A later help file follows.
    form.SetInstallPath(QStringLiteral("/opt/zx/"));
    // The new path reaches a window that already exists, and the file name is put straight after
    // the path's closing slash.
    EXPECT_EQ(d.Interface().HelpFile(), QStringLiteral("/opt/zx/Zorvex.chm"));
}

TEST_F(WindowDigitizer, TheOpenDialogKeepsItsSettingsInItsSectionAndMarksTheProjectsDrawings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Writes a small one-bit PNG into the temporary folder and returns its full path. The save is
    // checked with EXPECT because ASSERT returns without a value, which a lambda returning a
    // QString does not allow.
    const auto sheet = [&](const char* Name) {
        QImage page(120, 80, QImage::Format_Mono);
        page.fill(1);
        const QString file = QDir(folder.path()).filePath(QLatin1String(Name));
        EXPECT_TRUE(page.save(file, "PNG"));
        return file;
    };
    const QString plan = sheet("plan.png");
    const QString other = sheet("other.png");
    const QString invalid = sheet("a=b.png");

    auto digitizer = std::make_unique<TZorvexWindowDigitizer>();
    TZorvexWindowDigitizer& d = *digitizer;
    TZorvex_IF_Adv form(std::move(digitizer));
    QStringList messages;
    // Answers each message in place of a person and keeps its caption, so the test does not wait
    // at a message box and can later count the refusals.
    form.MessageAnswer = [&](const QString& Caption, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn,
                             int& Result, TSender) {
        messages << Caption;
        Result = mrOk;
    };
    // The host names a raster's first page 0; the dialog shows it as page 1.
    d.DrawingList().AddDrawing(plan, 0, 4, 4);
    TdlgShellOpenAdv* dialog = d.Interface().OpenDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog shares the form's settings file but has its own section, apart from the "Main"
    // section the window uses.
    EXPECT_EQ(dialog->INIFile(), form.SettingsFile());
    EXPECT_EQ(dialog->INISection(), QStringLiteral("Open Dialog"));
    EXPECT_EQ(dialog->HelpContext(), 1160);
    EXPECT_EQ(dialog->HelpFile(), form.HelpFile());
    EXPECT_EQ(dialog->CustomButtonCaption(), QStringLiteral("Drawings"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open Drawing File"));

    // The RunOpenDialog hook is reached through the multi window, so the base pointer has to be
    // cast down first.
    auto* window = dynamic_cast<TfrmAdvOSTakeoffMulti*>(d.Interface().OSWindow());
    ASSERT_NE(window, nullptr);
    // What the dialog showed for one selected file, kept because the next selection changes the
    // same label and button.
    struct Shown {
        bool alreadyOpen;
        bool ok;
    };
    std::vector<Shown> shown;
    // Takes the place of the modal run. It selects the three files in turn, presses Open on the
    // last one and hands back file, page and dialog result as the real run would.
    window->RunOpenDialog = [&](TdlgShellOpenAdv& Dialog, QString& File, int& Page) {
        Dialog.show();
        Dialog.OpenFolder(folder.path());
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::processEvents();
        // The folder is listed while events are processed, so the rows may not be there yet. The
        // wait ends after 10 seconds at the latest, and a missing row then fails at SelectPath.
        while (Dialog.JamShellList1->Model()->Listing() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The order matters: the one file that may be opened comes last, so it is still selected
        // when Open is pressed below.
        for (const QString& file : { plan, invalid, other }) {
            EXPECT_TRUE(Dialog.JamShellList1->SelectPath(file)) << qPrintable(file);
            Dialog.PreviewSelection();
            // isVisibleTo asks whether the widget would show if the dialog did, so the answer does
            // not depend on the dialog really being on screen.
            shown.push_back(
                { Dialog.agbAlreadyOpen->isVisibleTo(&Dialog) && Dialog.lblAlreadyOpened->isVisibleTo(&Dialog),
                    Dialog.btnOK->isEnabled() });
        }
        // Has to come before the three reads below, since the result is set when the dialog
        // closes.
        Dialog.OpenButtonClick(0);
        File = Dialog.FileName();
        Page = Dialog.Page();
        return Dialog.result();
    };
    QString file;
    int page = 0;
    ASSERT_EQ(d.BrowseDrawingFile(file, page, false, false), 1);
    EXPECT_EQ(file, other);
    // An assertion, because the lines below index the vector up to 2.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(dialog->lblAlreadyOpened->text(), QStringLiteral("Drawing Already Opened"));
    // The list holds page 0 and the dialog shows page 1, so the mark appears only if the two
    // numberings are brought together.
    EXPECT_TRUE(shown[0].alreadyOpen);
    EXPECT_FALSE(shown[0].ok);
    // A name with an equal sign is refused with a message.
    EXPECT_FALSE(shown[1].alreadyOpen);
    EXPECT_FALSE(shown[1].ok);
    // Exactly one message: the drawing already opened is refused by the label and the disabled
    // button alone.
    EXPECT_EQ(messages, QStringList { QStringLiteral("Invalid Filename") });
    EXPECT_FALSE(shown[2].alreadyOpen);
    EXPECT_TRUE(shown[2].ok);

    // Closed with OK, the dialog kept its settings in its own section, and a new control's dialog
    // opens in the folder last used.
    const IniFile stored(form.SettingsFile());
    // Compared as directories, so a trailing separator in the stored text makes no difference.
    EXPECT_EQ(QDir(stored.readString(QStringLiteral("Open Dialog"), QStringLiteral("Last Drawing Path"), QString())),
        QDir(folder.path()));
    EXPECT_FALSE(stored.readString(QStringLiteral("Open Dialog"), QStringLiteral("View Style"), QString()).isEmpty());
    auto again = std::make_unique<TZorvexWindowDigitizer>();
    // Fetched before its form exists, and its initial path is read only after the form has handed
    // over the settings file.
    TdlgShellOpenAdv* next = again->Interface().OpenDialog();
    TZorvex_IF_Adv second(std::move(again));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(QDir(next->InitialPath()), QDir(folder.path()));
}

TEST_F(WindowDigitizer, TheManagerGetsAViewerOverTheWindowsOpenDialog)
{
    TZorvexWindowDigitizer d;
    // The caller owns the viewer. Being declared after the digitizer, it is destroyed before it.
    const std::unique_ptr<TKroDwgMgrViewerSeam> viewer = d.MakeManagerViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_NE(dynamic_cast<TKroDwgMgrOpenDialogViewer*>(viewer.get()), nullptr);
    EXPECT_NE(viewer->Widget(), nullptr);
}

TEST_F(WindowDigitizer, ARasterFirstOpenedInTheManagerIsGivenItsMultiplier)
{
    auto digitizer = std::make_unique<TZorvexWindowDigitizer>();
    TZorvex_IF_Adv form(std::move(digitizer));
    const QFileInfo scan(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")));
    TKroDrawingListOS list;
    // The folder is stored once with its closing slash, and the drawing entry refers to it by the
    // index returned here.
    const int path = list.AddPath(scan.absolutePath() + u'/');
    list.AddDrawingEntry(scan.fileName(), 0, 200, 200, 2548, 3296, path);
    // The starting point of the test: -1 means that the drawing has no multiplier yet.
    ASSERT_EQ(list.Acrobat_Multiplier(), -1);
    const QString crlf = QStringLiteral("\r\n");
    form.SetDefaultHeader(QString());
    // Builds a project text with one path and one drawing from the list above. The counts must
    // agree with the two lines that follow them. Only the first line of each part is taken, and
    // value(0) gives an empty string instead of failing when there is none.
    form.SetDefaultData(QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nLastDrawing=0\r\n"
                                       "DrawingCount=1\r\nPathCount=1\r\n//Drawing Data Part 2//\r\n")
        + list.PathData().split(crlf, Qt::SkipEmptyParts).value(0) + crlf + list.getDrawingInfo(0).split(crlf).value(0)
        + crlf);
    form.SetSRC(QStringLiteral("Sheet1!$C$5"));
    form.Load(QString());

    // Neither -1 nor 1, so the check at the end also fails if the manager hook never ran.
    double shown = 0;
    // Stands in for the manager's modal run. The multiplier is read for the current drawing, so
    // drawing 0 is made current before it is asked for.
    form.RunManager = [&](TdlgAdvDwgMgr_OS& m) {
        m.show();
        m.pager->setCurrentIndex(1);
        m.SelectRow(0);
        m.DrawingList().SetDrawingNo(0);
        shown = m.DrawingList().Acrobat_Multiplier();
        return int(mrOk);
    };
    ASSERT_TRUE(form.digitize_ManageDrawings(true));
    // Asked with -1, the open dialog leaves an image under 10000 pixels alone and says 1.
    EXPECT_EQ(shown, 1);
}

namespace {

// A setting of section "Main" as the setup dialog shows it: its key, what it shows, and how a
// person changes it there.
struct SetupRow {
    const char* key;
    // The raw text in the file. It can differ from what the dialog shows: units "2" are shown as
    // "Metric".
    QString stored;
    QString shown;
    // The raw text handed to write, and also what the file must hold after OK.
    QString changed;
    QString changedShown;
    std::function<QString(TdlgAdvOSSetup_V4&)> read;
    // May ignore the text it is given when the dialog needs something else, or change nothing at
    // all.
    std::function<void(TdlgAdvOSSetup_V4&, const QString&)> write;
};

QString flag(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// A Boolean row: the file's 1 and 0 show as the box's state.
SetupRow box(
    const char* Key, bool Stored, bool (TdlgAdvSetup_Base::*Read)() const, void (TdlgAdvSetup_Base::*Write)(bool))
{
    // The changed value is the opposite of the stored one, so a row cannot pass by being left
    // alone.
    return { Key, flag(Stored), flag(Stored), flag(!Stored), flag(!Stored),
        [Read](TdlgAdvOSSetup_V4& d) { return flag((d.*Read)()); },
        [Write](TdlgAdvOSSetup_V4& d, const QString& v) { (d.*Write)(v == QLatin1String("1")); } };
}

// Separate from box because a pointer to a member of the derived dialog does not convert to a
// pointer to a member of its base.
SetupRow osBox(
    const char* Key, bool Stored, bool (TdlgAdvOSSetup_V4::*Read)() const, void (TdlgAdvOSSetup_V4::*Write)(bool))
{
    return { Key, flag(Stored), flag(Stored), flag(!Stored), flag(!Stored),
        [Read](TdlgAdvOSSetup_V4& d) { return flag((d.*Read)()); },
        [Write](TdlgAdvOSSetup_V4& d, const QString& v) { (d.*Write)(v == QLatin1String("1")); } };
}

} // namespace

// Every setting the setup dialog shows comes from Zorvex.ini, and what is changed there and OK'd
// is written back under its key and shown by the next dialog, also of a new control.
TEST_F(WindowDigitizer, SetupShowsTheStoredSettingsAndKeepsWhatWasChanged)
{
    const QString styles = QDir(home.path()).filePath(QStringLiteral("shared/StyleSets.ini"));
    // QFile::copy creates no folders and fails if the target exists, so the folder is made first.
    QDir().mkpath(QFileInfo(styles).absolutePath());
    ASSERT_TRUE(QFile::copy(test::sourcePath(QStringLiteral("share/StyleSets.ini")), styles));
    using B = TdlgAdvSetup_Base;
    using O = TdlgAdvOSSetup_V4;
    // Rows are read and written from top to bottom, so a setting that depends on another must
    // stand after it, as the rounding does after the units.
    const std::vector<SetupRow> rows = {
        box("Use Styles", true, &B::UseStyles, &B::SetUseStyles),
        box("Automatic Conversion", true, &B::AutomaticV5Conversion, &B::SetAutomaticV5Conversion),
        box("Fast Comment Selection", true, &B::FastMode, &B::SetFastMode),
        box("Only Show Title on New Project", true, &B::OnlyShowTitleNew, &B::SetOnlyShowTitleNew),
        osBox("Suppress Autoscale Messages", false, &O::SuppressAutoscale, &O::SetSuppressAutoscale),
        osBox("Default CAD Color", true, &O::DefaultCADColor, &O::SetDefaultCADColor),
        osBox("Default CAD Black on White", true, &O::DefaultCADBonW, &O::SetDefaultCADBonW),
        osBox("Default CAD Thick Lines", true, &O::DefaultCADThickLines, &O::SetDefaultCADThickLines),
        { "Default Units", "2", "Metric", "1", "English Architectural",
            [](O& d) { return d.rgUnits->Items().value(d.rgUnits->ItemIndex()); },
            [](O& d, const QString& v) { d.SetDefaultUnits(v.toInt()); } },
        // Read after the units: the list holds the roundings of the units shown.
        { "Default Length Rounding", "2", "50cm", "1", "1'", [](O& d) { return d.cmbRounding->currentText(); },
            [](O& d, const QString&) {
                // The units were set to 1 by the row before, so the list now holds English
                // roundings. If "1'" were missing, findText would give -1 and clear the choice,
                // and the next dialog would show the mismatch.
                d.cmbRounding->setCurrentIndex(d.cmbRounding->findText(QStringLiteral("1'")));
            } },
        box("Default Round Up", false, &B::DefaultRoundUp, &B::SetDefaultRoundUp),
        box("Default Use Dual Scale", false, &B::UseDualScaleDefault, &B::SetUseDualScaleDefault),
        box("Default Dual Scale", false, &B::DualScaleDefault, &B::SetDualScaleDefault),
        { "Report Title 1", "Job:", "Job:", "Client:", "Client:", [](O& d) { return d.ReportTitle1(); },
            [](O& d, const QString& v) { d.SetReportTitle1(v); } },
        { "Report Title 3", "Checked by:", "Checked by:", "Estimator:", "Estimator:",
            [](O& d) { return d.ReportTitle3(); }, [](O& d, const QString& v) { d.SetReportTitle3(v); } },
        { "Theme", "14", "Office 2013 Light Gray", "19", "Office 2016 White",
            [](O& d) {
                // Without a selected theme there is no current item, and the empty text then fails
                // the comparison instead of crashing.
                return d.ListBoxLoadedStyles->currentItem() ? d.ListBoxLoadedStyles->currentItem()->text() : QString();
            },
            [](O& d, const QString& v) { d.SetSetupTheme(v.toInt()); } },
        { "Style File", styles, styles, styles, styles, [](O& d) { return d.StyleFile(); }, [](O&, const QString&) {} },
    };
    const QString ini = QDir(home.path()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini"));
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QByteArray text = "[Main]\r\n";
    for (const SetupRow& r : rows)
        text += QByteArray(r.key) + '=' + r.stored.toUtf8() + "\r\n";
    // Written before a form is created, so the first dialog already has these values to show.
    test::writeFile(ini, text);

    QStringList messages;
    // Shows the dialog of a new control over the settings file; Act works on it and answers it.
    const auto setup = [&](const std::function<void(O&)>& Act) {
        // A new control for each run, gone when the lambda returns, so what the second dialog
        // shows can only have come from the file.
        TZorvex_IF_Adv form(std::make_unique<TZorvexWindowDigitizer>());
        form.MessageAnswer = [&](const QString& Caption, const QString& Text, TMsgDlgType, TMsgDlgButtons, int,
                                 TMsgDlgBtn, int& Result, TSender) {
            messages << Caption + QStringLiteral(": ") + Text;
            Result = mrOk;
        };
        form.SetExcelVersion(16);
        form.digitize_setVersion(QStringLiteral("7.0.0"), true);
        bool shown = false;
        test::whenModal([&](QWidget* box) {
            auto* d = qobject_cast<O*>(box);
            ASSERT_NE(d, nullptr);
            // Noted because the checks inside Act would be skipped without a failure if no dialog
            // came up.
            shown = true;
            Act(*d);
        });
        const int r = form.digitize_Setup();
        EXPECT_TRUE(shown);
        return r;
    };
    const auto expectShown = [&](O& d, bool Changed) {
        for (const SetupRow& r : rows)
            EXPECT_EQ(r.read(d), Changed ? r.changedShown : r.shown) << r.key;
    };

    // First run: the dialog shows the stored values, each row is changed and OK returns 1.
    EXPECT_EQ(setup([&](O& d) {
        expectShown(d, false);
        for (const SetupRow& r : rows)
            r.write(d, r.changed);
        d.btnOKClick();
    }),
        1);
    // Opened only after the first dialog has closed, so that it reads what OK wrote.
    const IniFile stored(ini);
    for (const SetupRow& r : rows)
        EXPECT_EQ(stored.readString(QStringLiteral("Main"), QLatin1String(r.key), QString()), r.changed) << r.key;

    // Second run: the changes are shown again, and leaving by cancel returns 2.
    EXPECT_EQ(setup([&](O& d) {
        expectShown(d, true);
        d.reject();
    }),
        2);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}
