/*
 * Runs the base dialog forms and the runner that shows them under a simulated screen, and checks
 * placement, results, messages and help. A runner copies its properties into the form it owns,
 * shows it modally and turns the closing button into a result. Execute blocks, so a test registers
 * its action with whenModal first and the action then works on the open box. Sizes and positions
 * are kept in 96 dpi units in the settings file and scaled when the form is shown, which is why
 * many expected numbers are 1.25 times the stored ones.
 */
#include "foundation/adv_base_dialog.h"

#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "platform/help/help_system.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zorvex;

namespace {

// The smallest runner that can be executed: it adds nothing but the form.
class TestDialog : public TKroAdvBaseDlgNP {
public:
    explicit TestDialog(QWidget* owner = nullptr)
        : TKroAdvBaseDlgNP(owner)
    {
        // The form moves into the runner, which owns it from here on; tests reach it through
        // Form().
        SetForm(std::make_unique<TdlgAdvBaseNP>());
    }
};

class BaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override is global state. At 96 dpi the scale is 1, and a test that needs another
        // resolution replaces it before it builds a form.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        iniPath = dir.filePath(QStringLiteral("Zorvex.ini"));
        // Records the address instead of opening a browser; returning true reports the page as
        // opened.
        HelpSystem::setOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        // Both hooks outlive the test object, and the opener captures this, so they have to be
        // taken back here.
        ScreenInfo::setOverride(std::nullopt);
        HelpSystem::setOpener(nullptr);
    }

    int readKey(const char* key, int def = -999) const
    {
        // Reads the file anew on each call, so it sees what a dialog has just written. The default
        // of -999 tells a missing key from a stored 0.
        return IniFile(iniPath).readInteger(QStringLiteral("Test Dialog"), QString::fromLatin1(key), def);
    }

    QTemporaryDir dir;
    QString iniPath;
    std::vector<QUrl> opened;
    test::ModalWatchdog watchdog;
};

} // namespace

TEST_F(BaseDialogTest, DesignSizesFollowTheScreenResolution)
{
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 120 });
    // 400 x 120 / 96 = 500. For the form, 265 x 1.25 = 331.25 gives 331 and 218 x 1.25 = 272.5
    // gives the even 272.
    EXPECT_EQ(ScaleToScreen(400), 500);
    EXPECT_EQ(ScaleToScreen(72), 90);
    TdlgAdvBaseNP form;
    EXPECT_EQ(form.size(), QSize(331, 272)) << "265 x 218 at 120 dpi, halves to even";
    EXPECT_EQ(form.btnOK->size(), QSize(90, 41));
}

TEST_F(BaseDialogTest, FixedDialogsReopenAtTheirScaledDefaultSizeOnTheDesktop)
{
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 120 });
    struct Case {
        const char* stored;
        TFormBorderStyle border;
        QRect expected;
    };
    // At 1.25 a stored Top of 100 becomes 125 and a Left of 50 becomes 62.5, rounded to 62. In the
    // second case Left 1200 becomes 1500, and 1500 + 500 would pass 1920, so it moves to 1420. In
    // the third, Top 700 becomes 875 and is pulled up to 1080 - 375 = 705.
    const Case cases[] = {
        // A stored width other than 400 x 1.25 gives way to the scaled default size.
        { "Top=100\nLeft=50\nWidth=380\nHeight=290\n", bsDialog, QRect(62, 125, 500, 375) },
        // ... moved back onto the desktop at the right and at the bottom.
        { "Top=100\nLeft=1200\nWidth=300\nHeight=200\n", bsDialog, QRect(1420, 125, 500, 375) },
        { "Top=700\nLeft=50\nWidth=380\nHeight=100\n", bsDialog, QRect(62, 705, 500, 375) },
        // The stored width is the scaled default: the stored placement stands.
        { "Top=100\nLeft=50\nWidth=400\nHeight=100\n", bsDialog, QRect(62, 125, 500, 125) },
        // A resizable dialog keeps any stored size.
        { "Top=100\nLeft=50\nWidth=380\nHeight=290\n", bsSizeable, QRect(62, 125, 475, 362) },
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that nothing stored when the previous form closed carries
        // over.
        test::writeFile(iniPath, QByteArray("[Test Dialog]\n") + c.stored + "WindowState=0\n");
        TdlgAdvBaseNP form;
        form.SetBorderStyle(c.border);
        form.SetINIFile(iniPath);
        form.SetINISection(QStringLiteral("Test Dialog"));
        // The defaults are 96 dpi units, like the stored values, and are set before show because
        // the placement is applied there.
        form.PosSaver->DefaultWidth = 400;
        form.PosSaver->DefaultHeight = 300;
        form.show();
        EXPECT_EQ(form.geometry(), c.expected) << c.stored;
        form.close();
    }
}

TEST_F(BaseDialogTest, ClosingSavesThePlacementWithTheScreenResolution)
{
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 120 });
    TestDialog dialog;
    dialog.SetINIFile(iniPath);
    dialog.SetINISection(QStringLiteral("Test Dialog"));
    dialog.Form()->PosSaver->DefaultWidth = 400;
    dialog.Form()->PosSaver->DefaultHeight = 300;
    // Has to be registered before Execute, which does not return until the box has closed.
    test::whenModal([](QWidget* box) {
        EXPECT_EQ(box->size(), QSize(500, 375)) << "first run: the default size scaled";
        box->setGeometry(250, 125, 500, 375);
        static_cast<TdlgAdvBaseNP*>(box)->btnOK->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(readKey("Height Adjusted"), 1);
    EXPECT_EQ(readKey("Last Screen Pixels per Inch"), 120);
    // The placement is divided by 1.25 on the way out: 250 gives 200, 125 gives 100, and 500 x 375
    // gives 400 x 300. The resolution is stored beside it.
    EXPECT_EQ(readKey("Left"), 200);
    EXPECT_EQ(readKey("Top"), 100);
    EXPECT_EQ(readKey("Width"), 400);
    EXPECT_EQ(readKey("Height"), 300);
}

TEST_F(BaseDialogTest, ExecuteIsTrueForOkOnly)
{
    struct Case {
        const char* what;
        std::function<void(TdlgAdvBaseNP*)> act;
        int result;
    };
    const Case cases[] = {
        { "OK", [](TdlgAdvBaseNP* f) { QTest::mouseClick(f->btnOK, Qt::LeftButton); }, mrOk },
        { "Cancel", [](TdlgAdvBaseNP* f) { QTest::mouseClick(f->btnCancel, Qt::LeftButton); }, mrCancel },
        { "Enter chooses the default Cancel", [](TdlgAdvBaseNP* f) { QTest::keyClick(f, Qt::Key_Return); }, mrCancel },
        { "Escape", [](TdlgAdvBaseNP* f) { QTest::keyClick(f, Qt::Key_Escape); }, mrCancel },
        { "close box", [](TdlgAdvBaseNP* f) { f->close(); }, mrCancel },
    };
    for (const Case& c : cases) {
        TestDialog dialog;
        dialog.SetINIFile(iniPath);
        // The same runner is run twice per case, once for the exact code and once for the yes or
        // no, which also shows that it can be reused.
        test::whenModal([&](QWidget* box) { c.act(static_cast<TdlgAdvBaseNP*>(box)); });
        EXPECT_EQ(dialog.Execute_Int(), c.result) << c.what;
        test::whenModal([&](QWidget* box) { c.act(static_cast<TdlgAdvBaseNP*>(box)); });
        EXPECT_EQ(dialog.Execute(), c.result == mrOk) << c.what;
    }
}

TEST_F(BaseDialogTest, TheScreenCursorComesBackAlsoWhenTheDialogFails)
{
    // Stands for a caller that is busy. The dialog has to show an arrow over it and bring this
    // cursor back afterwards.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    {
        TestDialog dialog;
        dialog.SetINIFile(iniPath);
        test::whenModal([](QWidget* box) {
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            static_cast<TdlgAdvBaseNP*>(box)->btnOK->click();
        });
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    {
        // A settings file that cannot be made fails the run, after the box has closed.
        test::writeFile(dir.filePath(QStringLiteral("plain")), "x");
        TestDialog dialog;
        // The path leads through plain, which is a file, so the folder sub cannot be created under
        // it.
        dialog.SetINIFile(dir.filePath(QStringLiteral("plain/sub/Zorvex.ini")));
        EXPECT_THROW(dialog.Execute(), ePosSaverException);
        EXPECT_FALSE(dialog.Form()->isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Removes the test's own cursor; override cursors are a stack shared by the whole application.
    QGuiApplication::restoreOverrideCursor();
}

TEST_F(BaseDialogTest, WithoutASettingsFileTheDialogStillOpens)
{
    TestDialog dialog;
    bool shown = false;
    test::whenModal([&](QWidget* box) {
        shown = box->isVisible();
        static_cast<TdlgAdvBaseNP*>(box)->btnOK->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(shown);
    // Without a file name the placement is not written anywhere, not even under a default name in
    // the test's folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing is kept";
}

TEST_F(BaseDialogTest, MessagesOfTheFormReachTheOwnerThroughTheRunner)
{
    TestDialog dialog;
    // InitDialog is called directly, without showing the form, to connect it with the runner.
    dialog.InitDialog();
    TdlgAdvBaseNP* form = dialog.Form();
    EXPECT_EQ(
        form->ShowDialogMessage(QStringLiteral("Scale"), QStringLiteral("Replace?"), mtConfirmation, mbYesNo, 0, mbNo),
        0)
        << "no handler: the answer is 0";

    QString caption;
    // Starts with a value other than the expected one, so the later check proves that the handler
    // received mbNo.
    TMsgDlgBtn defaultButton = mbClose;
    TSender sender = nullptr;
    dialog.OnMessageEvent = [&](const QString& c, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn d,
                                int& result, TSender s) {
        caption = c;
        defaultButton = d;
        sender = s;
        result = mrYes;
    };
    // Called again after the handler was assigned, so the form is set up with it. The answer
    // travels back through the result reference, and the sender is the runner, not the form.
    dialog.InitDialog();
    EXPECT_EQ(
        form->ShowDialogMessage(QStringLiteral("Scale"), QStringLiteral("Replace?"), mtConfirmation, mbYesNo, 0, mbNo),
        mrYes);
    EXPECT_EQ(caption, QStringLiteral("Scale"));
    EXPECT_EQ(defaultButton, mbNo);
    EXPECT_EQ(sender, &dialog);
}

TEST_F(BaseDialogTest, InitDialogCopiesThePropertiesIntoTheForm)
{
    QWidget owner;
    TAdvFormStyler styler(&owner);
    styler.SetStyle(25);
    QFont font(QStringLiteral("DejaVu Sans"), 11);
    TestDialog dialog(&owner);
    dialog.Caption = QStringLiteral("Rotation");
    dialog.SetFormStyler(&styler);
    dialog.SetFont(&font);
    dialog.HelpContext = 42;
    dialog.HelpFile = QStringLiteral("/help/zorvex");
    dialog.SetINISection(QStringLiteral("Rotation Dialog"));
    dialog.InitDialog();
    TdlgAdvBaseNP* form = dialog.Form();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rotation"));
    EXPECT_EQ(form->Theme(), 25);
    EXPECT_EQ(form->font(), font);
    EXPECT_EQ(form->HelpContext(), 42);
    EXPECT_EQ(form->INISection(), QStringLiteral("Rotation Dialog"));
    EXPECT_TRUE(form->UseINI());
    // The form's flag is the opposite of this property; it changes with the next InitDialog, on
    // the same form.
    dialog.SetUseRegistry(true);
    dialog.InitDialog();
    EXPECT_FALSE(form->UseINI());
}

TEST_F(BaseDialogTest, PanelButtonsInAColumnOrARow)
{
    TdlgAdvBasePanelNP form;
    // The column is 8 + 72 + 8 = 88 wide, and Cancel starts below OK at 8 + 33 + 8 = 49.
    EXPECT_EQ(form.pnlButtons->width(), 88);
    EXPECT_EQ(form.btnOK->pos(), QPoint(8, 8));
    EXPECT_EQ(form.btnCancel->pos(), QPoint(8, 49));

    // At the bottom the second argument is the height of the panel. The row is set from the right
    // edge: Cancel at 320, then OK at 240.
    form.SetButtonPanelAlign(alBottom, 49);
    form.resize(400, 200);
    form.show();
    EXPECT_EQ(form.pnlButtons->geometry(), QRect(0, 151, 400, 49));
    EXPECT_EQ(form.btnCancel->pos(), QPoint(400 - 72 - 8, 8));
    EXPECT_EQ(form.btnOK->pos(), QPoint(400 - 72 - 8 - 72 - 8, 8));
}

TEST_F(BaseDialogTest, HelpOpensTheContextPageOrIsDeclined)
{
    test::writeFile(dir.filePath(QStringLiteral("help/index.html")), "<html/>");
    test::writeFile(dir.filePath(QStringLiteral("help/42.html")), "<html/>");
    TdlgAdvBaseNP form;
    bool callHelp = true;
    // No help file is set yet, so the call is declined and callHelp is cleared. Nothing is opened,
    // which the count of two below confirms.
    EXPECT_FALSE(form.FormHelp(42, callHelp));
    EXPECT_FALSE(callHelp);
    form.SetHelpFile(dir.filePath(QStringLiteral("help")));
    form.SetHelpContext(42);
    QTest::keyClick(&form, Qt::Key_F1);
    // Context 0 opens the index page, while F1 above used the form's own context, 42.
    EXPECT_TRUE(form.FormHelp(0, callHelp));
    EXPECT_FALSE(callHelp);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("help/42.html"))));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(dir.filePath(QStringLiteral("help/index.html"))));
}

TEST_F(BaseDialogTest, AResolutionChangeScalesTheSizeLimits)
{
    TdlgAdvBaseNP form;
    form.SetBorderStyle(bsSizeable);
    form.setMinimumSize(100, 81);
    form.setMaximumSize(600, 400);
    // 144 / 96 = 1.5, so the limits grow from 100 x 81 to 150 x 122 (121.5 rounded) and from 600 x
    // 400 to 900 x 600. The rectangle is already in new pixels and is taken as given.
    form.DpiChanged(144, QRect(10, 20, 300, 200));
    EXPECT_EQ(form.minimumSize(), QSize(150, 122));
    EXPECT_EQ(form.maximumSize(), QSize(900, 600));
    EXPECT_EQ(form.geometry(), QRect(10, 20, 300, 200));
}
