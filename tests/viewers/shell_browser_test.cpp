/*
 * Runs the folder list model, the list widget built on it and the folder tree against real files
 * in a temporary directory. Listing goes on after SetFolder or SetPath returns, so the list tests
 * fill the folder, start the listing and spin the event loop until Listing() turns false before
 * they read rows, click or select. Signal spies count what the widgets report, which separates a
 * user's choice from a change made by code. The tree test needs no such wait and reads the path
 * straight after setting it.
 */
#include "tests/test_support.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/kro_jam_shell_tree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zorvex {
namespace {

class ShellBrowser : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
    // invalid directory.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    void touch(const QString& name) { test::writeFile(path(name), "x"); }
    // Processes events rather than sleeping, because the listing moves on through the event loop.
    // After ten seconds it returns without reporting anything, and the caller's own checks then
    // run on whatever the model holds.
    static void waitListed(TKroShellListModel* model)
    {
        QElapsedTimer clock;
        clock.start();
        while (model->Listing() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    static QStringList names(const TKroShellListModel* model)
    {
        QStringList result;
        for (int row = 0; row < model->Count(); ++row)
            result << model->Item(row).Name;
        return result;
    }
    // Each test has its own fixture object and so its own directory, which is deleted with its
    // contents when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(ShellBrowser, FoldersComeFirstThenTheFilesTheMasksTakeByNameInAnyCase)
{
    for (const char* name : { "b.TIF", "A.tif", "c.tiff", "d.pdf", ".hidden.tif" })
        touch(QString::fromLatin1(name));
    QDir(folder.path()).mkdir(QStringLiteral("zeta"));
    QDir(folder.path()).mkdir(QStringLiteral("Alpha"));
    // Neither the link's name nor its target d.pdf fits a mask, so its row can only come from its
    // being a link.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("d.pdf")), path(QStringLiteral("shortcut"))));
    TKroShellListModel model;
    model.SetMasks(QStringLiteral("*.tif;*.tiff;*.lnk"));
    QSignalSpy finished(&model, &TKroShellListModel::listingFinished);
    model.SetFolder(folder.path());
    waitListed(&model);
    EXPECT_EQ(finished.count(), 1);
    // zeta stands before A.tif because folders form a group of their own. b.TIF is taken by *.tif
    // in spite of its case, while .hidden.tif stays out although its ending fits.
    EXPECT_EQ(names(&model),
        (QStringList { QStringLiteral("Alpha"), QStringLiteral("zeta"), QStringLiteral("A.tif"),
            QStringLiteral("b.TIF"), QStringLiteral("c.tiff"), QStringLiteral("shortcut") }))
        << "links are always listed, as shortcuts were";
    const int link = model.RowOfName(QStringLiteral("shortcut"));
    EXPECT_TRUE(model.Item(link).IsLink);
    EXPECT_EQ(model.ItemPath(link), path(QStringLiteral("shortcut")));
    EXPECT_EQ(model.RowOfName(QStringLiteral("a.tif")), -1) << "names are matched exactly";
}

TEST_F(ShellBrowser, AFolderOfManyFilesIsListedInSlicesAndPublishedWhole)
{
    // Multiples of 3 get the .tif ending: 0, 3, up to 2997, which makes the 1000 rows expected
    // below.
    for (int i = 0; i < 3000; ++i)
        touch(QStringLiteral("f%1.%2")
                  .arg(i, 4, 10, QLatin1Char('0'))
                  .arg(i % 3 ? QStringLiteral("txt") : QStringLiteral("tif")));
    TKroShellListModel model;
    model.SetMasks(QStringLiteral("*.tif"));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.SetFolder(folder.path());
    waitListed(&model);
    EXPECT_EQ(model.Count(), 1000);
    EXPECT_EQ(model.Item(0).Name, QStringLiteral("f0000.tif"));
    // Once emptied at the start, once filled at the end: never a half-listed folder.
    EXPECT_EQ(reset.count(), 2);
}

TEST_F(ShellBrowser, ANewListingReplacesOneStillRunning)
{
    for (int i = 0; i < 2000; ++i)
        touch(QStringLiteral("f%1.tif").arg(i));
    QTemporaryDir other;
    test::writeFile(QDir(other.path()).filePath(QStringLiteral("only.tif")), "x");
    TKroShellListModel model;
    model.SetMasks(QStringLiteral("*.*"));
    model.SetFolder(folder.path());
    // No events are processed between the two calls, so rows of the 2000 files would show up here
    // if the first listing were not dropped.
    model.SetFolder(other.path());
    waitListed(&model);
    EXPECT_EQ(names(&model), QStringList { QStringLiteral("only.tif") });
}

TEST_F(ShellBrowser, AMouseUpSelectsButTheSecondClickOfADoubleClickDoesNot)
{
    touch(QStringLiteral("a.tif"));
    TKroJamShellList list;
    list.SetFilter(QStringLiteral("*.*"));
    list.resize(400, 300);
    list.SetPath(folder.path());
    list.show();
    waitListed(list.Model());
    QSignalSpy selected(&list, &TKroJamShellList::ItemSelected);
    QSignalSpy doubled(&list, &TKroJamShellList::ItemDoubleClicked);
    QTreeView* view = list.DetailsView();
    // The row must be listed before it has a rectangle to click. visualRect answers in viewport
    // coordinates, so the mouse events go to the viewport and not to the view.
    const QPoint at = view->visualRect(list.Model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(list.SelectedPath(), path(QStringLiteral("a.tif")));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    // This release ends the second click. The selected count staying at 1 shows that it is not
    // taken for another selection.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(ShellBrowser, EnterIsTheDefaultCommandAndOpensNothing)
{
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    TKroJamShellList list;
    list.SetPath(folder.path());
    list.show();
    waitListed(list.Model());
    // A folder is selected on purpose: a list that opened it on Return would change Path(), which
    // is compared at the end.
    ASSERT_TRUE(list.SelectPath(path(QStringLiteral("sub"))));
    QSignalSpy command(&list, &TKroJamShellList::DefaultCommand);
    QTest::keyClick(list.DetailsView(), Qt::Key_Return);
    EXPECT_EQ(command.count(), 1);
    EXPECT_EQ(list.Path(), QDir::cleanPath(folder.path()));
}

TEST_F(ShellBrowser, BothViewsShareTheSelection)
{
    touch(QStringLiteral("a.tif"));
    touch(QStringLiteral("b.tif"));
    TKroJamShellList list;
    list.SetPath(folder.path());
    waitListed(list.Model());
    ASSERT_TRUE(list.SelectPath(path(QStringLiteral("b.tif"))));
    list.SetViewStyle(TKroJamShellList::vsList);
    EXPECT_EQ(list.CurrentView(), list.ListView());
    EXPECT_EQ(list.SelectedPath(), path(QStringLiteral("b.tif")));
    // 7 is not kept as given; the style reads back as vsReport.
    list.SetViewStyle(7);
    EXPECT_EQ(list.ViewStyle(), TKroJamShellList::vsReport);
}

TEST_F(ShellBrowser, TheTreeOpensTheFoldersOnTheWayToAPath)
{
    QDir(folder.path()).mkpath(QStringLiteral("a/b/c"));
    test::writeFile(path(QStringLiteral("a/file.txt")), "x");
    TKroJamShellTree tree;
    QSignalSpy changed(&tree, &TKroJamShellTree::PathChanged);
    tree.SetPath(path(QStringLiteral("a/b/c")));
    EXPECT_EQ(tree.Path(), QDir::cleanPath(path(QStringLiteral("a/b/c"))));
    EXPECT_EQ(changed.count(), 0) << "shown, not chosen";
    // Folder a holds b and file.txt, so a single row means the file was left out.
    const QModelIndex a = tree.Model()->IndexOf(path(QStringLiteral("a")));
    EXPECT_EQ(tree.Model()->rowCount(a), 1) << "folders only";
    tree.setCurrentIndex(a);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), QDir::cleanPath(path(QStringLiteral("a"))));
}

} // namespace
} // namespace zorvex
