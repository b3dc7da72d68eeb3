/*
 * Exercises how the dialog moves between folders, what it keeps in its settings file, and how its
 * controls are laid out. Most tests show the dialog over a folder holding a, b and c, drive it
 * through its methods or buttons, and read the result from the list's path, the recent folder list
 * or widget geometry. Settings are read when the dialog is shown and written when it closes with
 * OK, so a test that needs them names the file and section before showing. Sizes are compared
 * through ScaleToScreen(), which keeps the expectations tied to the screen's scaling.
 */
#include "tests/viewers/open_dialog_support.h"

#include "foundation/adv_glow_button.h"
#include "foundation/aero_wizard_button.h"
#include "foundation/kro_jam_shell_combo.h"
#include "foundation/mru_file_list.h"
#include "platform/core/ini_file.h"
#include "platform/help/help_system.h"
#include "tests/foundation/modal_helper.h"

#include <QMessageBox>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

namespace zorvex::test {
namespace {

class OpenDialogPlaces : public OpenDialogFixture {
protected:
    // The base SetUp() has to run first, since it creates the dialog and checks that the temporary
    // folder is valid before subfolders are made in it.
    void SetUp() override
    {
        OpenDialogFixture::SetUp();
        for (const char* name : { "a", "b", "c" })
            QDir(folder.path()).mkdir(QString::fromLatin1(name));
    }
    // Kept under the test's own data home and not in the listed folder, so the file never turns up
    // among the drawings.
    QString ini() const { return QDir(home.path()).filePath(QStringLiteral("Zorvex.ini")); }
    // Call before showDialog(), because showing is what restores the settings. A dialog that
    // should keep nothing can simply leave this out.
    void useIni()
    {
        dialog->SetINIFile(ini());
        dialog->SetINISection(QStringLiteral("Open Dialog"));
    }
    QString listPath() const { return dialog->JamShellList1->Path(); }
};

// Recent folders are held newest first, so after the three additions index 0 is c, 1 is b and 2 is
// a. Going back raises the index and going forward lowers it.
TEST_F(OpenDialogPlaces, BackAndForwardStopAtTheEndsOfTheRecentFolders)
{
    showDialog();
    for (const char* name : { "a", "b", "c" }) // c is the newest
        dialog->mruFolder->AddItem(file(QString::fromLatin1(name)));
    // Already at index 0, so the index cannot go lower, yet the list still moves to that entry, c.
    dialog->GoForward();
    EXPECT_EQ(dialog->FolderListIndex(), 0);
    EXPECT_EQ(listPath(), file(QStringLiteral("c")));
    dialog->GoBack();
    dialog->GoBack();
    EXPECT_EQ(listPath(), file(QStringLiteral("a")));
    EXPECT_FALSE(dialog->AeroWizardButton1->BackEnabled());
    EXPECT_TRUE(dialog->AeroWizardButton1->ForwardEnabled());
    // A third step back would need index 3. The index stays at 2 and the list stays on a.
    dialog->GoBack();
    EXPECT_EQ(dialog->FolderListIndex(), 2);
    EXPECT_EQ(listPath(), file(QStringLiteral("a")));
    // Choosing a folder from the menu makes it the newest and keeps the position.
    dialog->ChooseRecentFolder(file(QStringLiteral("a")));
    EXPECT_EQ(dialog->mruFolder->Items().first(), file(QStringLiteral("a")));
    // The position now differs from the folder shown: a is at index 0, while the index still reads
    // 2.
    EXPECT_EQ(dialog->FolderListIndex(), 2);
    EXPECT_EQ(listPath(), file(QStringLiteral("a")));
}

TEST_F(OpenDialogPlaces, PlacesOpenTheirFoldersAndAllButComputerAreRemembered)
{
    // sbTemp takes its folder from TEMP, so the variable is pointed at b before the button is
    // pressed.
    qputenv("TEMP", file(QStringLiteral("b")).toUtf8());
    showDialog();
    dialog->PlaceClicked(dialog->sbTemp, Qt::NoModifier);
    EXPECT_EQ(listPath(), file(QStringLiteral("b")));
    dialog->SetCustomButtonPath(file(QStringLiteral("c")));
    dialog->PlaceClicked(dialog->sbCustom, Qt::NoModifier);
    EXPECT_EQ(listPath(), file(QStringLiteral("c")));
    dialog->PlaceClicked(dialog->sbMyComp, Qt::NoModifier);
    EXPECT_EQ(listPath(), QStringLiteral("/"));
    // The visits were b, c and then the computer. Had "/" been remembered it would be first here.
    EXPECT_EQ(dialog->mruFolder->Items(), (QStringList { file(QStringLiteral("c")), file(QStringLiteral("b")) }));
    EXPECT_EQ(dialog->FolderListIndex(), 0);
    qunsetenv("TEMP");
    // With TEMP gone the button falls back to Qt's temporary folder, which shows that
    // PlaceFolder() did not hold on to b.
    EXPECT_EQ(dialog->PlaceFolder(dialog->sbTemp), QDir::tempPath());
}

TEST_F(OpenDialogPlaces, ShiftOnDrawingsTakesTheSelectedFolderOnlyWhenSomethingIsSelected)
{
    showDialog();
    // Nothing is selected yet, so no question may appear, and neither the button's folder nor the
    // listed folder may change.
    dialog->PlaceClicked(dialog->sbCustom, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialog->CustomButtonPath().isEmpty());
    EXPECT_EQ(listPath(), QDir::cleanPath(folder.path()));
    ASSERT_TRUE(dialog->JamShellList1->SelectPath(file(QStringLiteral("b"))));
    ModalWatchdog watchdog;
    QString question;
    // Set up before the click, because the question is modal and PlaceClicked() does not return
    // until it is answered.
    whenModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        // Inside a lambda this leaves only the lambda, not the test.
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->windowTitle(), QStringLiteral("Change Folder"));
        question = message->text();
        message->button(QMessageBox::Yes)->click();
    });
    dialog->PlaceClicked(dialog->sbCustom, Qt::ShiftModifier);
    EXPECT_EQ(question,
        QStringLiteral("Press Yes to change the folder for the Drawingsbutton to \n") + file(QStringLiteral("b"))
            + QStringLiteral(".\n\nOtherwise Press No."));
    EXPECT_EQ(dialog->CustomButtonPath(), file(QStringLiteral("b")));
}

TEST_F(OpenDialogPlaces, OKSavesTheTenNewestFoldersAndTheSettings)
{
    useIni();
    showDialog();
    // Twelve additions with ten kept: item 1 is /recent/12 and item 10 is /recent/3, so /recent/1
    // and /recent/2 fall off the end.
    for (int i = 1; i <= 12; ++i)
        dialog->mruFolder->AddItem(QStringLiteral("/recent/%1").arg(i));
    dialog->JamShellList1->SetViewStyle(TKroJamShellList::vsList);
    dialog->done(mrOk);
    IniFile file(ini());
    const QString section = QStringLiteral("Open Dialog");
    EXPECT_EQ(file.readString(section, QStringLiteral("Folder List Item 1"), QString()), QStringLiteral("/recent/12"));
    EXPECT_EQ(file.readString(section, QStringLiteral("Folder List Item 10"), QString()), QStringLiteral("/recent/3"));
    EXPECT_FALSE(file.valueExists(section, QStringLiteral("Folder List Item 11")));
    // The fallback values here are chosen to differ from the expected ones (0 against 2, and true
    // against false for Height Adjusted), so a key that was never written fails the check.
    EXPECT_EQ(file.readInteger(section, QStringLiteral("View Style"), 0), 2);
    EXPECT_FALSE(file.readBool(section, QStringLiteral("Height Adjusted"), true));
    EXPECT_TRUE(file.readBool(section, QStringLiteral("Show Preview Panel"), false));
    EXPECT_TRUE(file.valueExists(section, QStringLiteral("Preview Width")));
    EXPECT_TRUE(file.valueExists(section, QStringLiteral("Tree Width")));
    EXPECT_TRUE(file.valueExists(section, QStringLiteral("Acrobat Nag Count")));
    EXPECT_EQ(file.readString(section, QStringLiteral("Last Drawing Path"), QString()), dialog->InitialPath());
}

// Checks for the whole section and not for single keys, so any setting written on cancel would
// fail the test.
TEST_F(OpenDialogPlaces, CancelKeepsNothing)
{
    useIni();
    showDialog();
    dialog->mruFolder->AddItem(QStringLiteral("/recent/1"));
    dialog->reject();
    EXPECT_FALSE(IniFile(ini()).sectionExists(QStringLiteral("Open Dialog")));
}

TEST_F(OpenDialogPlaces, ShowingRestoresTheRecentFoldersNewestFirstAndTheView)
{
    {
        // The block ends this IniFile's life before the dialog opens the same path. Item 2 is left
        // out on purpose: a gap in the numbering must be skipped, neither ending the list nor
        // adding an empty entry.
        IniFile file(ini());
        file.writeString(
            QStringLiteral("Open Dialog"), QStringLiteral("Folder List Item 1"), QStringLiteral("/newest"));
        file.writeString(
            QStringLiteral("Open Dialog"), QStringLiteral("Folder List Item 3"), QStringLiteral("/oldest"));
        file.writeInteger(QStringLiteral("Open Dialog"), QStringLiteral("View Style"), 2);
        file.writeInteger(QStringLiteral("Open Dialog"), QStringLiteral("Acrobat Nag Count"), 7);
    }
    useIni();
    showDialog();
    EXPECT_EQ(dialog->mruFolder->Items(), (QStringList { QStringLiteral("/newest"), QStringLiteral("/oldest") }));
    EXPECT_EQ(dialog->FolderListIndex(), 0);
    EXPECT_EQ(dialog->JamShellList1->ViewStyle(), TKroJamShellList::vsList);
    EXPECT_TRUE(dialog->ListBtn->isChecked());
    EXPECT_EQ(dialog->AcrobatNagCount(), 7);
}

TEST_F(OpenDialogPlaces, WithoutASettingTheLastPathIsHome)
{
    // Clears the folder the fixture chose; otherwise that path would be used and the fall back to
    // the home folder would not be reached.
    dialog->SetInitialPath(QString());
    useIni();
    showDialog();
    EXPECT_EQ(dialog->InitialPath(), QDir::homePath());
    EXPECT_EQ(listPath(), QDir::cleanPath(QDir::homePath()));
}

TEST_F(OpenDialogPlaces, ShowPreviewWidensTheFormOnceAndOnlyWhenPressed)
{
    showDialog();
    // The preview adds 224 to a base of 550, which gives the minimum of 774 checked below. The
    // button starts out pressed, so the first click takes the 224 away.
    const int add = ScaleToScreen(224);
    const int width = dialog->width();
    dialog->PreviewBtn->click(); // released
    EXPECT_EQ(dialog->width(), width - add);
    EXPECT_EQ(dialog->minimumWidth(), ScaleToScreen(550));
    EXPECT_TRUE(dialog->pnlPreview->isHidden());
    dialog->PreviewBtn->click(); // pressed
    EXPECT_EQ(dialog->width(), width);
    EXPECT_EQ(dialog->minimumWidth(), ScaleToScreen(774));
    EXPECT_FALSE(dialog->pnlPreview->isHidden());
    // Showing again with the preview pressed leaves the width as it was.
    dialog->hide();
    // Neither showing again nor enabling a preview that is already on may add the 224 once more.
    // The width changes only when the pressed state does.
    dialog->show();
    EXPECT_EQ(dialog->width(), width);
    dialog->SetPreviewEnabled(true);
    EXPECT_EQ(dialog->width(), width);
}

TEST_F(OpenDialogPlaces, ThePlacesFontShrinksToFitButNotBelowSixPoints)
{
    showDialog();
    QFont big = dialog->sbMyDocs->font();
    big.setPointSize(30);
    // All five buttons start at the same oversized 30 points, so one size fitted for the group can
    // be checked on any of them.
    for (QToolButton* b : { dialog->sbMyComp, dialog->sbMyDocs, dialog->sbDesktop, dialog->sbCustom, dialog->sbTemp })
        b->setFont(big);
    dialog->FitPlacesFont();
    EXPECT_LT(dialog->sbMyDocs->font().pointSizeF(), 30);
    EXPECT_LE(QFontMetrics(dialog->sbMyDocs->font()).horizontalAdvance(QStringLiteral("Documents")),
        dialog->sbMyDocs->width() - 2);
    EXPECT_EQ(dialog->sbTemp->font().pointSizeF(), dialog->sbMyDocs->font().pointSizeF());
    // At zero width the space for the text is negative and no size can fit, so the shrinking has
    // to stop at its floor of 6 points.
    dialog->sbMyDocs->resize(0, dialog->sbMyDocs->height());
    dialog->FitPlacesFont();
    EXPECT_EQ(dialog->sbMyDocs->font().pointSizeF(), 6);
}

// In help mode a click looks up the control's topic in place of running the control, and that one
// click also ends the mode.
TEST_F(OpenDialogPlaces, HelpModeShowsTheControlsTopicAndNothingElse)
{
    const QString help = QDir(home.path()).filePath(QStringLiteral("help/index.html"));
    writeFile(help, "<html></html>");
    QList<QUrl> opened;
    // Catches the address in place of opening a browser; returning true reports it as opened.
    HelpSystem::setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    dialog->SetHelpFile(help);
    showDialog();
    const QString before = listPath();
    dialog->SetHelpMode(true);
    QTest::mouseClick(dialog->MoveUpBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog->HelpMode());
    EXPECT_EQ(listPath(), before) << "Move Up did not run";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], HelpSystem::pageUrl(help, 5210));
    // The mouse reaches the view's viewport and not the view itself, so the lookup must give the
    // list's topic for that inner widget too.
    EXPECT_EQ(dialog->ControlHelpContext(dialog->JamShellList1->DetailsView()->viewport()), 5250);
    EXPECT_EQ(dialog->ControlHelpContext(dialog->AeroWizardButton1), 5850);
    // The opener is shared by the whole program and refers to the local opened list, so it has to
    // be removed before the test ends.
    HelpSystem::setOpener(nullptr);
}

TEST_F(OpenDialogPlaces, TheTopBarGivesTheFolderComboFourHundredPixelsWhenItCan)
{
    showDialog();
    dialog->resize(ScaleToScreen(1200), dialog->height());
    // Lets pending layout work finish, since the positions read next depend on it.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->JamShellCombo1->width(), ScaleToScreen(400));
    // The two distances are scaled separately, as rounding could make ScaleToScreen(408) differ by
    // a pixel.
    EXPECT_EQ(dialog->MoveUpBtn->x(), dialog->JamShellCombo1->x() + ScaleToScreen(400) + ScaleToScreen(8));
    dialog->PreviewBtn->click(); // released: the form may be narrower
    dialog->resize(ScaleToScreen(550), dialog->height());
    QCoreApplication::processEvents();
    // In a narrow form the row is measured from the right: Help ends 8 from the panel's edge,
    // Preview ends 24 before Help, and the combo gives up width so that it ends 8 before Move Up.
    EXPECT_EQ(dialog->HelpBtn->x() + dialog->HelpBtn->width(), dialog->Panel1->width() - ScaleToScreen(8));
    EXPECT_EQ(dialog->PreviewBtn->x() + dialog->PreviewBtn->width(), dialog->HelpBtn->x() - ScaleToScreen(24));
    EXPECT_EQ(dialog->JamShellCombo1->x() + dialog->JamShellCombo1->width(), dialog->MoveUpBtn->x() - ScaleToScreen(8));
    // The bottom row: OK a pixel left of Pages, Pages eight left of the page panel, which is as wide
    // as the preview, or 276 pixels without it.
    EXPECT_EQ(dialog->btnOK->x() + dialog->btnOK->width(), dialog->OpenPagesBtn->x() - ScaleToScreen(1));
    EXPECT_EQ(dialog->OpenPagesBtn->x() + dialog->OpenPagesBtn->width(), dialog->pnlPage->x() - ScaleToScreen(8));
    EXPECT_EQ(dialog->pnlPage->width(), ScaleToScreen(276));
    EXPECT_EQ(dialog->btnCancel->x(), dialog->btnOK->x());
    EXPECT_GT(dialog->btnCancel->y(), dialog->btnOK->y());
    dialog->PreviewBtn->click();
    EXPECT_EQ(dialog->pnlPage->width(), dialog->pnlPreview->width());
}

} // namespace
} // namespace zorvex::test
