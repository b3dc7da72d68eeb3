/*
 * Drives the batch utility window base, its theme and settings handling, and its open dialog
 * through their public members. Most tests build a small form whose message hook records boxes
 * instead of showing them, then call the steps of a run in order: BeginRun, PrepareFile,
 * FinishRun, and compare the gauge, buttons and recorded text. Settings tests pass state through
 * ini files, written before a form is built or read back after one is closed. Tests that build a
 * window or touch files create a ScopedDataHome first and put their files under its path.
 */
#include "foundation/theme_manager.h"
#include "platform/core/ini_file.h"
#include "tests/test_support.h"
#include "utilities/framework/dlg_shell_open_r.h"
#include "utilities/framework/util_base.h"
#include "utilities/framework/util_themes.h"
#include "viewers/kro_jam_shell_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zorvex {
namespace {

// One message as it was handed to OnMessage. The number of stored boxes matters as much as their
// text, since several tests check that no box appeared.
struct Box {
    QString caption;
    QString text;
    TMsgDlgButtons buttons;
};

// The smallest batch program: the framework's run steps only.
class BatchForm : public TfrmUtil_Base {
public:
    // The name given here is also the settings section: the drawing folder test reads its values
    // back from "Test Batch".
    BatchForm()
        : TfrmUtil_Base(QStringLiteral("Test Batch"))
    {
        // Answers OK at once, so no modal box can halt a test.
        OnMessage = [this](const QString& c, const QString& t, TMsgDlgType, TMsgDlgButtons b) {
            boxes.push_back({ c, t, b });
            return mrOk;
        };
    }
    // Keeps the full path, which lets a test tell it apart from the folder that goes into
    // edtSource.
    void SourceFileChosen(const QString& FileName) override { chosen = FileName; }
    // Empty because the tests call the run steps themselves and need nothing to happen between
    // BeginRun and FinishRun.
    void DoIt() override { }
    // Replaces the list with bare names, so 3 gives f0.tif, f1.tif and f2.tif. They carry no
    // folder; PrepareFile joins them to the source folder. No such files are made on disk.
    void setFiles(int n)
    {
        fileList_.clear();
        for (int i = 0; i < n; ++i)
            fileList_.append(QStringLiteral("f%1.tif").arg(i));
    }
    std::vector<Box> boxes;
    QString chosen;
};

TEST(UtilFramework, FinishRunMessages)
{
    test::ScopedDataHome home;
    struct Case {
        bool cancelled;
        int errors;
        const char* expected; // nullptr: no box
    };
    // The cancelled rows expect silence with and without errors, so cancelling outranks the error
    // count.
    const Case cases[] = {
        { false, 2, "Resizing completed with 2 errors." },
        { false, 1, "Resizing completed with 1 errors." },
        { false, 0, "Resizing completed successfully." },
        { true, 3, nullptr },
        { true, 0, nullptr },
    };
    for (const Case& c : cases) {
        BatchForm form;
        // Differs from the name given to the constructor, so the caption check below proves that
        // the box takes the current window title.
        form.setWindowTitle(QStringLiteral("Kelvane Tiff Resize Utility"));
        form.setFiles(3);
        form.BeginRun(true);
        EXPECT_TRUE(form.Running());
        EXPECT_FALSE(form.btnConvert->isEnabled());
        form.FinishRun(c.cancelled, QStringLiteral("Resizing"), c.errors);
        // No file was prepared in this run, so FinishRun itself has to fill the gauge, for a
        // cancelled run too.
        EXPECT_EQ(form.GaugePosition(), form.GaugeMaximum());
        EXPECT_FALSE(form.Running());
        EXPECT_TRUE(form.btnConvert->isEnabled());
        if (c.expected) {
            // Must be an ASSERT: it leaves the test before boxes[0] is read from an empty vector.
            ASSERT_EQ(form.boxes.size(), 1u);
            EXPECT_EQ(form.boxes[0].text, QString::fromLatin1(c.expected));
            EXPECT_EQ(form.boxes[0].caption, QStringLiteral("Kelvane Tiff Resize Utility"));
        } else {
            EXPECT_TRUE(form.boxes.empty());
        }
        // Success needs both conditions: the row cancelled with 0 errors still counts as not
        // succeeded.
        EXPECT_EQ(form.LastRunSucceeded(), !c.cancelled && c.errors == 0);
    }
}

TEST(UtilFramework, PrepareFileShowsPlaceAndGauge)
{
    test::ScopedDataHome home;
    BatchForm form;
    form.edtSource->setText(QStringLiteral("/data/scans"));
    form.setFiles(10);
    form.BeginRun(true);
    // Ten files give a maximum of 40, four gauge steps for each file. Index 2 has two files before
    // it, so PrepareFile(2) puts the gauge at 2 * 4 = 8, while the label counts from one and says
    // 3.
    EXPECT_EQ(form.GaugeMaximum(), 40);
    QString source, target;
    form.PrepareFile(2, source, target);
    EXPECT_EQ(form.lblFiles->text(), QStringLiteral("File 3 of 10"));
    EXPECT_EQ(form.GaugePosition(), 8);
    EXPECT_EQ(source, QStringLiteral("/data/scans/f2.tif"));
    // The test entered no target folder, and the target name comes back empty.
    EXPECT_TRUE(target.isEmpty());
}

TEST(UtilFramework, CancelDuringRunOnlySetsTheFlag)
{
    test::ScopedDataHome home;
    BatchForm form;
    form.show();
    form.setFiles(1);
    form.BeginRun(false);
    // isVisibleTo asks about the button's own state relative to the form. During a run Cancel is
    // offered and Close is hidden.
    EXPECT_TRUE(form.btnCancel->isVisibleTo(&form));
    EXPECT_FALSE(form.btnClose->isVisibleTo(&form));
    form.btnCancel->click();
    // The click leaves the window open and ends nothing by itself; the run is over only when
    // FinishRun is called with cancelled set to true.
    EXPECT_TRUE(form.Cancel());
    EXPECT_TRUE(form.isVisible());
    form.FinishRun(true, QStringLiteral("Resizing"), 0);
    // click() does nothing on a disabled button, so the window closing also shows that btnClose
    // works again after the run.
    form.btnClose->click();
    EXPECT_FALSE(form.isVisible());
}

TEST(UtilFramework, ChoosingTheSourceFillsBothFolders)
{
    test::ScopedDataHome home;
    BatchForm form;
    // Neither path needs to exist: choosing a file only fills the fields and passes the name on.
    // The checks on the source are separate calls.
    form.ChooseSourceFile(QStringLiteral("/data/scans/a.tif"));
    EXPECT_EQ(form.edtSource->text(), QStringLiteral("/data/scans"));
    EXPECT_EQ(form.edtTarget->text(), QStringLiteral("/data/scans"));
    EXPECT_EQ(form.chosen, QStringLiteral("/data/scans/a.tif"));
    // A target set to something else must survive the next choice of source.
    form.edtTarget->setText(QStringLiteral("/out"));
    form.ChooseSourceFile(QStringLiteral("/data/other/b.tif"));
    EXPECT_EQ(form.edtTarget->text(), QStringLiteral("/out"));
}

// A source folder typed into the window that is missing or a file is named, and nothing runs.
TEST(UtilFramework, SourceFolderMustBeAFolder)
{
    test::ScopedDataHome home;
    const QString file = QDir(home.path()).filePath(QStringLiteral("plan.tif"));
    test::writeFile(file, "tif");
    const QString missing = QDir(home.path()).filePath(QStringLiteral("no/such/folder"));
    struct Case {
        QString source;
        QString text;
    };
    // An empty text marks the row that must pass, which also means no box. The other two rows must
    // return false and show exactly one box naming the path.
    for (const Case& c : { Case { home.path(), QString() },
             Case { missing, QStringLiteral("Source path ") + missing + QStringLiteral(" does not exist.") },
             Case { file, QStringLiteral("Source path ") + file + QStringLiteral(" is not a folder.") } }) {
        BatchForm form;
        form.edtSource->setText(c.source);
        EXPECT_EQ(form.CheckSourceFolder(), c.text.isEmpty()) << c.source.toStdString();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(form.boxes.empty());
        } else {
            ASSERT_EQ(form.boxes.size(), 1u);
            EXPECT_EQ(form.boxes[0].text, c.text);
        }
    }
}

// A run reads and writes regular files and links to them; a pipe, a device, a socket or a link
// that leads nowhere is named with what it is. Folders and missing files are left to the reader and
// the writer, which have words of their own.
TEST(UtilFramework, OnlyRegularFilesAreTakenForFiles)
{
    test::ScopedDataHome home;
    auto at = [&](const char* name) { return QDir(home.path()).filePath(QString::fromLatin1(name)); };
    test::writeFile(at("plan.tif"), "tif");
    ASSERT_TRUE(QFile::link(at("plan.tif"), at("link.tif")));
    // A symbolic link can be made without its target existing, which gives the dangling link.
    ASSERT_TRUE(QFile::link(at("nowhere"), at("gone.tif")));
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test. The answer has to come from the file's type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe.tif")).constData(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed so that the path copied below stays terminated: the strict length check leaves at
    // least one zero byte after it.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(at("socket.tif"));
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // bind() is what creates the socket's entry in the folder. The entry stays when the descriptor
    // is closed, so it can still be examined afterwards.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(listener);

    struct Case {
        QString path;
        const char* kind;
    };
    // A null kind means no objection. The order counts: the second loop picks rows 0 and 4, the
    // plain file and the pipe, by index.
    const Case cases[] = {
        { at("plan.tif"), nullptr },
        { at("link.tif"), nullptr },
        { home.path(), nullptr },
        { at("missing.tif"), nullptr },
        { at("pipe.tif"), "a named pipe" },
        { at("gone.tif"), "a link that leads nowhere" },
        { QStringLiteral("/dev/null"), "a device" },
        { at("socket.tif"), "a socket" },
    };
    for (const Case& c : cases) {
        // For the pipe this builds "File <path> is not a regular file: it is a named pipe."
        const QString expected = c.kind ? QStringLiteral("File ") + c.path
                + QStringLiteral(" is not a regular file: it is ") + QString::fromLatin1(c.kind) + QLatin1Char('.')
                                        : QString();
        EXPECT_EQ(TfrmUtil_Base::NotRegularFileText(c.path), expected) << c.path.toStdString();
    }

    // The file chosen as the source is held to the same.
    for (const Case& c : { cases[0], cases[4] }) {
        BatchForm form;
        // Choosing the pipe is accepted here without a box; the refusal comes from
        // CheckSourceFile, which shows the same text as the static function.
        form.ChooseSourceFile(c.path);
        EXPECT_EQ(form.CheckSourceFile(), c.kind == nullptr) << c.path.toStdString();
        ASSERT_EQ(form.boxes.size(), c.kind ? 1u : 0u) << c.path.toStdString();
        if (c.kind) {
            EXPECT_EQ(form.boxes[0].text, TfrmUtil_Base::NotRegularFileText(c.path));
        }
    }
}

TEST(UtilFramework, RetiredThemeIsReplacedWithANoticeOnEveryActivation)
{
    test::ScopedDataHome home;
    {
        QDir().mkpath(QFileInfo(TfrmUtil_Adv::SettingsFileName()).absolutePath());
        // Lives in its own block so that it is gone before the form loads the same file.
        IniFile ini(TfrmUtil_Adv::SettingsFileName());
        ini.writeInteger(QStringLiteral("Themes"), QStringLiteral("Theme Name"), 3);
    }
    BatchForm form;
    EXPECT_EQ(form.Theme(), 3);
    form.show();
    // Two direct calls must account for both boxes expected below, so show() may not add one.
    form.FormActivate();
    form.FormActivate();
    // Style indexes and theme numbers are separate numberings: style 19 is named Office 2013 Gray,
    // which the utilities reach through theme number 13.
    EXPECT_EQ(form.StylerStyle(), 19);
    EXPECT_EQ(ThemeManager::themeName(form.StylerStyle()), QStringLiteral("Office 2013 Gray"));
    ASSERT_EQ(form.boxes.size(), 2u);
    for (const Box& box : form.boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("Unsupported Theme"));
        EXPECT_EQ(box.text, QStringLiteral("Office 2003 Olive is no longer supported. Changing to Office 2013 Gray."));
    }
    // Only the style changes. The stored number stays at the retired 3, so the next activation
    // finds it again and repeats the notice.
    EXPECT_EQ(form.Theme(), 3);
}

TEST(UtilFramework, UnknownThemeIsSavedWithoutAStyleChange)
{
    test::ScopedDataHome home;
    {
        BatchForm form;
        form.SetTheme(23);
        EXPECT_EQ(ThemeManager::themeName(form.StylerStyle()), QStringLiteral("Office 2019 Black"));
        form.SetTheme(21);
        EXPECT_EQ(ThemeManager::themeName(form.StylerStyle()), QStringLiteral("Office 2019 White"));
        // No style belongs to 30, so the one set by 21 stays in place, yet the number itself is
        // kept and no box appears.
        form.SetTheme(30);
        EXPECT_EQ(ThemeManager::themeName(form.StylerStyle()), QStringLiteral("Office 2019 White"));
        EXPECT_EQ(form.Theme(), 30);
        EXPECT_TRUE(form.boxes.empty());
        form.show();
        form.close();
    }
    IniFile ini(TfrmUtil_Adv::SettingsFileName());
    // The default of -1 would show up if the key had not been written when the form closed.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Themes"), QStringLiteral("Theme Name"), -1), 30);
    BatchForm again;
    EXPECT_EQ(again.Theme(), 30);
}

TEST(UtilFramework, ThemeNumberings)
{
    // The utilities swap 21 and 23 against the product numbering.
    struct Case {
        int number;
        const char* utility;
        const char* product;
    };
    const Case cases[] = {
        { 10, "Office 2010 Blue", "Office 2010 Blue" },
        { 12, "Office 2010 Black", "Office 2010 Black" },
        { 13, "Office 2013 Gray", "Office 2013 Gray" },
        { 16, "Windows 8", "Windows 8" },
        { 20, "Windows 10", "Windows 10" },
        { 21, "Office 2019 White", "Office 2019 Black" },
        { 22, "Office 2019 Gray", "Office 2019 Gray" },
        { 23, "Office 2019 Black", "Office 2019 White" },
    };
    // Compares names instead of style indexes, so the table does not depend on the order of the
    // styles.
    for (const Case& c : cases) {
        EXPECT_EQ(ThemeManager::themeName(utility_themes::utilityStyle(c.number)), QString::fromLatin1(c.utility));
        EXPECT_EQ(ThemeManager::themeName(utility_themes::productStyle(c.number)), QString::fromLatin1(c.product));
    }
    // A number without a style maps to -1 in both numberings.
    EXPECT_EQ(utility_themes::utilityStyle(24), -1);
    EXPECT_EQ(utility_themes::productStyle(5), -1);
    EXPECT_EQ(QString::fromLatin1(utility_themes::menuItems().front().caption), QStringLiteral("Office 20010 Black"));
    QString oldName, newName;
    // The names are compared only after a true answer. Number 8 is retired and has a replacement,
    // while 10 is still current and gives false.
    ASSERT_TRUE(utility_themes::retiredTheme(8, oldName, newName));
    EXPECT_EQ(oldName, QStringLiteral("Windows XP"));
    EXPECT_EQ(newName, QStringLiteral("Windows 10"));
    EXPECT_FALSE(utility_themes::retiredTheme(10, oldName, newName));
}

TEST(UtilFramework, SettingsAreSeededOnceAndNeverOverwritten)
{
    test::ScopedDataHome home;
    const QString settings = QDir(home.path()).filePath(QStringLiteral("Common/Utilities.ini"));
    const QString seed = QDir(home.path()).filePath(QStringLiteral("seed/GravimoOS.ini"));
    // No seed: an empty file.
    TfrmUtil_Adv::SeedSettings(settings, seed);
    // The file's existence, not its content, is what later blocks the seed: even this empty file
    // must be left alone.
    ASSERT_TRUE(QFileInfo::exists(settings));
    EXPECT_TRUE(test::readFile(settings).isEmpty());
    // A seed that appears later is not copied over it.
    QDir().mkpath(QFileInfo(seed).absolutePath());
    test::writeFile(seed, "[Themes]\r\nTheme Name=15\r\n");
    TfrmUtil_Adv::SeedSettings(settings, seed);
    EXPECT_TRUE(test::readFile(settings).isEmpty());
    // A first run with a seed copies it.
    const QString fresh = QDir(home.path()).filePath(QStringLiteral("Fresh/Utilities.ini"));
    // The test never makes the Fresh folder, so SeedSettings has to create it along with the file.
    TfrmUtil_Adv::SeedSettings(fresh, seed);
    // Compared as bytes, so the line endings must come through the copy unchanged.
    EXPECT_EQ(test::readFile(fresh), QByteArray("[Themes]\r\nTheme Name=15\r\n"));
}

TEST(UtilFramework, WindowTakesTheSeededTheme)
{
    test::ScopedDataHome home;
    qputenv("XDG_DOCUMENTS_DIR", QDir(home.path()).filePath(QStringLiteral("docs")).toUtf8());
    const QString seed = TfrmUtil_Adv::SeedFileName();
    QDir().mkpath(QFileInfo(seed).absolutePath());
    test::writeFile(seed, "[Themes]\r\nTheme Name=15\r\n");
    {
        // No settings were written beforehand, so the constructor has to copy the seed before it
        // reads the theme.
        BatchForm form;
        EXPECT_EQ(form.Theme(), 15);
    }
    // The environment belongs to the whole process and would otherwise carry over into later
    // tests.
    qunsetenv("XDG_DOCUMENTS_DIR");
}

TEST(UtilFramework, DrawingFolderDefaultsUnderPublicDocuments)
{
    test::ScopedDataHome home;
    const QString drawings = QDir(home.path()).filePath(QStringLiteral("pub/Kelvane/Zorvex/drawings"));
    qputenv("ZORVEX_PUBLIC_DIR", QDir(home.path()).filePath(QStringLiteral("pub")).toUtf8());
    QDir().mkpath(drawings);
    {
        BatchForm form;
        form.show();
        // The path is held with a closing slash and saved in that form too.
        EXPECT_EQ(form.DrawingFilePath(), drawings + QLatin1Char('/'));
        form.close();
    }
    IniFile ini(TfrmUtil_Adv::SettingsFileName());
    EXPECT_EQ(ini.readString(QStringLiteral("Test Batch"), QStringLiteral("Drawing File Path"), QString()),
        drawings + QLatin1Char('/'));
    // Only presence is checked, because the value depends on the screen the test runs on.
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Test Batch"), QStringLiteral("Last Screen Pixels per Inch")));
}

TEST(ShellOpenR, CpcExtensionsAreAnExactSet)
{
    struct Case {
        const char* name;
        bool cpc;
    };
    // Only the last extension counts, in any letter case, so a.cpc.c fails and so does a bare
    // "cpc". The rows cp, pc and pi are pieces of the real extensions and catch a check that
    // merely searches for the text within a list.
    const Case cases[] = {
        { "a.cpc", true },
        { "a.CPI", true },
        { "a.Cpc", true },
        { "a.c", false },
        { "a.cp", false },
        { "a.pc", false },
        { "a.pi", false },
        { "a.cpc.c", false },
        { "cpc", false },
        { "a.tif", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TdlgShellOpen_R::IsCPCFile(QString::fromLatin1(c.name)), c.cpc) << c.name;
}

TEST(ShellOpenR, FolderModeWithNothingSelectedAnswersTheFolderShown)
{
    test::ScopedDataHome home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    TdlgShellOpen_R dialog;
    dialog.SetCaptionTarget(QStringLiteral("Select Folder for Output"));
    dialog.SetCaptionSource(QStringLiteral("Select File for Conversion"));
    // The mode picks one of the two captions set above: true takes the target caption and offers
    // the new folder button, false does the reverse.
    dialog.SetBrowseFolder(true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Folder for Output"));
    EXPECT_TRUE(dialog.NewFolderBtn->isVisibleTo(&dialog));
    dialog.OpenFolder(folder);
    // With no selection left, OK has to fall back to the folder being shown.
    dialog.JamShellList1->ClearSelection();
    dialog.OKClick();
    EXPECT_EQ(dialog.result(), mrOk);
    // Canonical paths make two spellings of one folder equal, for instance when the temporary
    // folder is reached through a link. The folder exists, so an empty answer cannot match.
    EXPECT_EQ(QFileInfo(dialog.SelectedPath()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    dialog.SetBrowseFolder(false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select File for Conversion"));
    EXPECT_FALSE(dialog.NewFolderBtn->isVisibleTo(&dialog));
}

TEST(ShellOpenR, CpcModeAcceptsACpcFile)
{
    test::ScopedDataHome home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("in"));
    QDir().mkpath(folder);
    // Neither file holds image data, so the extension alone has to decide between them.
    test::writeFile(QDir(folder).filePath(QStringLiteral("plan.cpc")), "not an image");
    test::writeFile(QDir(folder).filePath(QStringLiteral("plan.cp")), "not an image");
    for (const char* name : { "plan.cpc", "plan.cp" }) {
        // A new dialog for each name keeps the result of the accepted file from carrying over to
        // the refused one.
        TdlgShellOpen_R dialog;
        dialog.SetFilter(QStringLiteral("Cartesian Products (*.cpc;*.cpi)|*.cpc;*.cpi|All (*.*)|*.*|"));
        dialog.SetCPCConversion(true);
        dialog.OpenFolder(folder);
        dialog.JamShellList1->SelectPath(QDir(folder).filePath(QString::fromLatin1(name)));
        dialog.OKClick();
        const bool isCpc = QString::fromLatin1(name).endsWith(QLatin1String(".cpc"));
        EXPECT_EQ(dialog.result() == mrOk, isCpc) << name;
    }
}

} // namespace
} // namespace zorvex
