/*
 * Covers the path from choosing a file to handing it back: filtering the list, previewing the
 * selection, enabling the buttons, and closing with OK. A selection posts its preview, which runs
 * only when events are processed, so the tests either use the fixture's select() or pump events
 * themselves. The OnTestAlreadyOpened callback doubles as a probe, because the dialog calls it
 * with the path and page it is about to preview. Several tests compare the button states with the
 * error label and the loaded file name, since a file can be refused, unreadable, or merely without
 * a preview, and these must not be confused.
 */
#include "tests/viewers/open_dialog_support.h"

#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/qt_color.h"
#include "viewers/kro_jam_shell_tree.h"
#include "viewers/vector_image.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

namespace zorvex::test {
namespace {

// A valid drawing of one page. Tests rely on it both to preview without an error and to keep the
// page panel hidden.
const char* const kScan = "raster/pillow_pport_g4_scan_2548x3296.tif";
const char* const kThreePages = "raster/pillow_g4-multi_3pages_3307x4677.tiff";

class OpenDialog : public OpenDialogFixture { };

// These are the values before the dialog is shown or a settings file is named. The base width of
// 550 and the preview's 224 together make the form's full width.
TEST_F(OpenDialog, ThePreviewIsALandscapeSheetBesideTheFormsBaseWidth)
{
    EXPECT_EQ(dialog->PreviewWidth(), 224);
    EXPECT_EQ(dialog->FormBaseWidth(), 550);
    EXPECT_EQ(TdlgShellOpenAdv::PreviewHeightFor(224), 170);
    EXPECT_EQ(dialog->pnlPreview->size(), QSize(ScaleToScreen(224), ScaleToScreen(170)));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open Drawing File"));
    dialog->SetLocateName(QStringLiteral("plan.tif"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Locate Drawing File: plan.tif"));
    EXPECT_EQ(dialog->AppName(), QStringLiteral("Zorvex"));
    EXPECT_EQ(dialog->DefaultPDFOpen(), fo_Vector);
    EXPECT_EQ(dialog->AcrobatMultiplier(), -1);
    EXPECT_FALSE(dialog->AcrobatEnabled());
}

TEST_F(OpenDialog, TheTypeListFollowsTheFilterAndIgnoresIndexesOutOfRange)
{
    EXPECT_EQ(dialog->TypeCb->count(), 14);
    // The index counts from 0, so 13 is the last of the 14 types.
    EXPECT_EQ(dialog->FilterIndex(), 13);
    EXPECT_EQ(dialog->JamShellList1->Filter(), QStringLiteral("*.*;*.lnk"));
    dialog->SetFilterIndex(10);
    EXPECT_EQ(dialog->JamShellList1->Filter(), QStringLiteral("*.tif;*.tiff;*.lnk"));
    // 14 is one past the end and -1 is below the start. Both are ignored, and the earlier choice
    // of 10 stands.
    dialog->SetFilterIndex(14);
    dialog->SetFilterIndex(-1);
    EXPECT_EQ(dialog->FilterIndex(), 10);
    // The last part has a name but no mask. It is kept as a type with an empty mask, B(), and not
    // dropped.
    dialog->SetFilter(QStringLiteral("A|*.a|B"));
    EXPECT_EQ(dialog->Filter(), QStringLiteral("A(*.a)|B()"));
}

// The file is a copy of a good drawing, so only its name can cause the refusal. The refusal comes
// before reading: no file is recorded as loaded and the preview stays hidden.
TEST_F(OpenDialog, ANameWithAnEqualSignIsRefusedWhenAskedTo)
{
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("a=b.tif"));
    dialog->SetLookForInvalid(true);
    showDialog();
    select(file(QStringLiteral("a=b.tif")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Invalid Filename"));
    EXPECT_EQ(messages[0].text,
        QStringLiteral("The selected filename (a=b.tif) contains an equal sign (=). Zorvex can not process filenames "
                       "containing an equal sign. Please change the file name."));
    EXPECT_EQ(messages[0].type, mtError);
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    EXPECT_FALSE(dialog->OpenFilesBtn->isEnabled());
    EXPECT_TRUE(dialog->LoadedFileLEAD().isEmpty());
    EXPECT_TRUE(dialog->LEADImage1->isHidden());
}

TEST_F(OpenDialog, ADrawingThatCannotBeReadSaysSoAndKeepsOKAndFilesOff)
{
    // The bytes begin as a DWG file does but no drawing follows, so the failure has to be found
    // while reading.
    touch(QStringLiteral("site.dwg"), "AC1015 not really");
    showDialog();
    select(file(QStringLiteral("site.dwg")));
    EXPECT_FALSE(dialog->lblLoadError->isHidden());
    EXPECT_EQ(dialog->lblLoadError->text(), QStringLiteral("Unable to Load Drawing"));
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    EXPECT_FALSE(dialog->OpenFilesBtn->isEnabled());
    // Loading directly reports the same failure through its return value, without going through
    // the list.
    EXPECT_FALSE(dialog->LoadCAD(file(QStringLiteral("site.dwg")), 0, false));
}

// The single-page file goes first, so the second selection has to bring back a panel that was
// hidden and enable a button that was off.
TEST_F(OpenDialog, ASinglePageFileHidesThePagePanelAndAMultiPageOneOffersPages)
{
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("one.tif"));
    copyCorpus(QString::fromLatin1(kThreePages), QStringLiteral("three.tif"));
    showDialog();
    select(file(QStringLiteral("one.tif")));
    EXPECT_TRUE(dialog->pnlPage->isHidden());
    EXPECT_FALSE(dialog->OpenPagesBtn->isEnabled());
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_TRUE(dialog->OpenFilesBtn->isEnabled());
    select(file(QStringLiteral("three.tif")));
    EXPECT_FALSE(dialog->pnlPage->isHidden());
    EXPECT_TRUE(dialog->OpenPagesBtn->isEnabled());
    EXPECT_EQ(dialog->PageCount(), 3);
    // Raster pages count from 1, and a fresh selection starts on the first.
    EXPECT_EQ(dialog->Page(), 1);
    EXPECT_EQ(dialog->LoadedFileLEAD(), file(QStringLiteral("three.tif")));
}

// Both files are copies of the same good drawing, so only the name decides whether OK is enabled.
// Unlike typed paths, the name looked for matches in any case: SITE.TIF accepts site.tif.
TEST_F(OpenDialog, LookupModeTakesOnlyTheFileLookedForInAnyCase)
{
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("site.tif"));
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("other.tif"));
    dialog->SetIsLookup(true);
    // Lookup mode alone is enough to switch OK off, before a name is given or a file selected.
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    dialog->SetLookupFile(QStringLiteral("SITE.TIF"));
    showDialog();
    select(file(QStringLiteral("other.tif")));
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    select(file(QStringLiteral("site.tif")));
    EXPECT_TRUE(dialog->btnOK->isEnabled());
}

TEST_F(OpenDialog, AMaskTypedAndOKFilterTheListAndTheDialogStays)
{
    touch(QStringLiteral("a.tif"));
    touch(QStringLiteral("b.pdf"));
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    showDialog();
    dialog->FilenameEd->setText(QStringLiteral("*.tif"));
    // A mask in the name box makes OK act as a filter, so the dialog must not close or treat the
    // text as a file.
    dialog->OpenButtonClick(0);
    // The new mask lists the folder afresh, and the rows can only be counted once that has
    // finished.
    waitListed();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->JamShellList1->Filter(), QStringLiteral("*.tif"));
    const TKroShellListModel* model = dialog->JamShellList1->Model();
    // The two rows are a.tif and the folder sub: masks apply to files, while folders stay listed.
    EXPECT_EQ(model->Count(), 2);
    EXPECT_EQ(model->RowOfName(QStringLiteral("b.pdf")), -1);
    // A folder's name typed opens it, its text selected.
    dialog->FilenameEd->setText(QStringLiteral("sub"));
    dialog->OpenButtonClick(0);
    EXPECT_EQ(dialog->JamShellList1->Path(), QDir::cleanPath(file(QStringLiteral("sub"))));
    EXPECT_EQ(dialog->FilenameEd->selectedText(), QStringLiteral("sub"));
}

// The name on disk has a capital P. Typing plan.tif must find nothing, while Plan.tif is picked up
// as it is typed, without Enter.
TEST_F(OpenDialog, TypedPathsMatchTheFileSystemExactly)
{
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("Plan.tif"));
    showDialog();
    // A widget gets keyboard focus only in an active window, so the window is activated before the
    // name box is focused.
    dialog->activateWindow();
    dialog->FilenameEd->setFocus();
    QTest::keyClicks(dialog->FilenameEd, file(QStringLiteral("plan.tif")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->FileName().isEmpty()) << "plan.tif is another file here";
    dialog->FilenameEd->clear();
    QTest::keyClicks(dialog->FilenameEd, file(QStringLiteral("Plan.tif")));
    QCoreApplication::processEvents();
    // The second pass runs work that was posted during the first, such as the preview of the file
    // just recognised.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->FileName(), file(QStringLiteral("Plan.tif")));
    EXPECT_EQ(dialog->LoadedFileLEAD(), file(QStringLiteral("Plan.tif")));
}

// Previews are posted, not run at once, so that moving quickly down a list does not read every
// file on the way.
TEST_F(OpenDialog, FiftyQuickSelectionsPreviewOnlyTheLast)
{
    const QString source = copyCorpus(QString::fromLatin1(kScan), QStringLiteral("f00.tif"));
    // Numbers are padded to two digits, f01 to f49, to match f00.
    for (int i = 1; i < 50; ++i)
        QFile::copy(source, file(QStringLiteral("f%1.tif").arg(i, 2, 10, QLatin1Char('0'))));
    QStringList previewed;
    dialog->OnTestAlreadyOpened = [&](TSender sender, const QString& path, int page, bool& open) {
        EXPECT_EQ(sender, dialog.get());
        EXPECT_EQ(page, 1);
        previewed << path;
        open = false;
    };
    showDialog();
    for (int i = 0; i < 50; ++i) {
        // Uses SelectPath() and PostPreview() directly, because the fixture's select() also
        // processes events and would let each file preview in turn.
        ASSERT_TRUE(dialog->JamShellList1->SelectPath(file(QStringLiteral("f%1.tif").arg(i, 2, 10, QLatin1Char('0')))));
        dialog->PostPreview();
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Fifty requests were queued before any event ran, and exactly one preview, for the last file,
    // may come of them.
    EXPECT_EQ(previewed, QStringList { file(QStringLiteral("f49.tif")) });
    EXPECT_EQ(dialog->LoadedFileLEAD(), file(QStringLiteral("f49.tif")));
}

TEST_F(OpenDialog, ADrawingAlreadyInTheProjectIsMarkedAndCannotBeChosenAgain)
{
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("plan.tif"));
    // The answer goes back through the last argument. True means the project already holds this
    // file and page.
    dialog->OnTestAlreadyOpened = [](TSender, const QString&, int, bool& open) { open = true; };
    showDialog();
    select(file(QStringLiteral("plan.tif")));
    EXPECT_FALSE(dialog->agbAlreadyOpen->isHidden());
    EXPECT_EQ(dialog->lblAlreadyOpened->text(), QStringLiteral("Drawing Already Opened"));
    EXPECT_TRUE(dialog->lblAlreadyOpened->font().bold());
    EXPECT_FALSE(dialog->btnOK->isEnabled());
}

// The file has three pages so that opening all pages is on offer. Closing also makes the folder
// the initial path for the next time.
TEST_F(OpenDialog, OKHandsBackTheFileAndPageAndRemembersTheFolder)
{
    copyCorpus(QString::fromLatin1(kThreePages), QStringLiteral("three.tif"));
    showDialog();
    select(file(QStringLiteral("three.tif")));
    // The argument selects what is opened: with 1 the dialog reports that all pages are wanted,
    // but not all files.
    dialog->OpenButtonClick(1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), mrOk);
    EXPECT_TRUE(dialog->LoadAllPages());
    EXPECT_FALSE(dialog->LoadAllFiles());
    EXPECT_EQ(dialog->FileName(), file(QStringLiteral("three.tif")));
    EXPECT_EQ(dialog->InitialPath(), QDir::cleanPath(folder.path()));
    EXPECT_EQ(dialog->LastOpen(), fo_LEAD);
    EXPECT_EQ(dialog->LoadedDrawing(), file(QStringLiteral("three.tif")));
}

TEST_F(OpenDialog, EnterInTheListIsOK)
{
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("plan.tif"));
    showDialog();
    select(file(QStringLiteral("plan.tif")));
    // The key goes to the list's own view, where focus is while browsing, and not to the OK
    // button.
    QTest::keyClick(dialog->JamShellList1->DetailsView(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), mrOk);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OpenDialog, ADoubleClickedFolderOrLinkOpensAndLinksAreNeverPreviewed)
{
    QDir(folder.path()).mkpath(QStringLiteral("target/inner"));
    // The first argument is what the link points to and the second is the link itself.
    ASSERT_TRUE(QFile::link(file(QStringLiteral("target")), file(QStringLiteral("shortcut"))));
    showDialog();
    select(file(QStringLiteral("shortcut")));
    EXPECT_TRUE(dialog->FilenameEd->text().isEmpty()) << "a link is not previewed";
    dialog->ListDoubleClick();
    // The list shows the folder the link leads to, not the path of the link.
    EXPECT_EQ(dialog->JamShellList1->Path(), QDir::cleanPath(file(QStringLiteral("target"))));
    // Opening the link starts a new listing, and inner can be selected only once it is in the
    // list.
    waitListed();
    ASSERT_TRUE(dialog->JamShellList1->SelectPath(file(QStringLiteral("target/inner"))));
    dialog->ListDoubleClick();
    EXPECT_EQ(dialog->JamShellList1->Path(), QDir::cleanPath(file(QStringLiteral("target/inner"))));
    // The folder tree must follow the list when a folder is opened by double click.
    EXPECT_EQ(dialog->JamShellTree1->Path(), QDir::cleanPath(file(QStringLiteral("target/inner"))));
}

TEST_F(OpenDialog, ALinkToAShareThatIsNotMountedHereOpensNothing)
{
    // ::symlink() stores the target text as given and does not need it to exist, so the link can
    // point to a server that is absent.
    ASSERT_EQ(::symlink("//nosuchserver/share/plans", file(QStringLiteral("share")).toLocal8Bit().constData()), 0);
    showDialog();
    ASSERT_TRUE(dialog->JamShellList1->SelectPath(file(QStringLiteral("share"))));
    dialog->ListDoubleClick();
    // The list stays where it was, and no message is raised either.
    EXPECT_EQ(dialog->JamShellList1->Path(), QDir::cleanPath(folder.path()));
    EXPECT_TRUE(messages.empty());
}

// The callback runs once per preview, so its count shows whether the second selection read the
// file again.
TEST_F(OpenDialog, TheSameFileSelectedAgainIsNotReadAgain)
{
    copyCorpus(QString::fromLatin1(kScan), QStringLiteral("plan.tif"));
    int previews = 0;
    dialog->OnTestAlreadyOpened = [&](TSender, const QString&, int, bool&) { ++previews; };
    showDialog();
    select(file(QStringLiteral("plan.tif")));
    select(file(QStringLiteral("plan.tif")));
    EXPECT_EQ(previews, 1);
}

// Acrobat is off by default, so switching vector off leaves no way to draw the PDF. That is not an
// error: the label stays hidden and OK stays enabled, unlike for a file that cannot be read.
TEST_F(OpenDialog, APdfWithNeitherAcrobatNorVectorIsSelectableWithoutAPreview)
{
    copyCorpus(QStringLiteral("pdf/qcad_flange_A3.pdf"), QStringLiteral("flange.pdf"));
    dialog->SetEnableVector(false);
    showDialog();
    select(file(QStringLiteral("flange.pdf")));
    EXPECT_TRUE(dialog->LEADImage1->isHidden());
    EXPECT_TRUE(dialog->lblLoadError->isHidden());
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_TRUE(dialog->LoadedFileVector().isEmpty());
}

TEST_F(OpenDialog, SheetSetsAndDwgFilesCannotBeReadHere)
{
    touch(QStringLiteral("sheets.dwf"), "(DWF V06.00)");
    showDialog();
    select(file(QStringLiteral("sheets.dwf")));
    EXPECT_FALSE(dialog->lblLoadError->isHidden());
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    // CAD layouts count from 0, so this is the resting value and not a first page.
    EXPECT_EQ(dialog->Page(), 0) << "no layout listed";
}

TEST_F(OpenDialog, AThemeChangeRecoloursThePreviewAndTheTypeListsBorder)
{
    dialog->SetTheme(17);
    EXPECT_EQ(dialog->TypeCb->BorderColor(), StyleBorderColor(17));
    // The expected colour is taken from the panel's palette and not written as a fixed value, so
    // the check holds whatever colours the theme sets.
    EXPECT_EQ(dialog->LEADImage1->Color(), fromQColor(dialog->pnlDlgMain->palette().color(QPalette::Window)));
}

TEST_F(OpenDialog, PageChangesCloseTogetherLoadOnePage)
{
    copyCorpus(QString::fromLatin1(kThreePages), QStringLiteral("three.tif"));
    QList<int> pages;
    dialog->OnTestAlreadyOpened = [&](TSender, const QString&, int page, bool&) { pages << page; };
    showDialog();
    select(file(QStringLiteral("three.tif")));
    // Drops the entry for page 1 that the selection itself caused, leaving only the page changes
    // to be counted.
    pages.clear();
    dialog->sePage->setValue(2);
    dialog->sePage->setValue(3);
    // The page load waits a short time after a change, and a newer change replaces the one before
    // it. If each change loaded its page, the list would hold 2 and 3.
    QTest::qWait(250);
    EXPECT_EQ(pages, QList<int> { 3 });
    EXPECT_EQ(dialog->LoadedPageLEAD(), 3);
    EXPECT_EQ(dialog->LEADImage1->Page(), 3);
}

} // namespace
} // namespace zorvex::test
