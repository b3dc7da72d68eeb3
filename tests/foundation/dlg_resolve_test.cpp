/*
 * Checks how a missing drawing reference is resolved: first the pure functions that shorten a path
 * and choose a browse filter, then the dialog with its three buttons. The fixture answers each
 * browse request from a string and records the request, so no file dialog opens and no file has to
 * exist. Tests set the names and the answer, run the dialog with a callback that presses buttons,
 * and then read the result, FileName and IgnoreAll from the same object.
 */
#include "foundation/dlg_resolve.h"
#include "tests/foundation/modal_helper.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zorvex {
namespace {

TEST(DlgResolve, ALocatedFileIsStoredRelativeToTheDrawingWhenThatIsShorter)
{
    // The drawing's folder with its closing separator, the file that was picked, and the text
    // expected to be stored.
    struct Case {
        const char* base;
        const char* chosen;
        const char* stored;
    };
    // Going up a folder still pays off for A and B: ".\..\B\Site.dwg" has 15 characters against 18
    // for the full path. At the root, "./Site.dwg" has 10 against 9, so the full path stays. Paths
    // with a drive letter compare without regard to case, while slash paths must match exactly.
    const Case cases[] = {
        { "C:\\Jobs\\", "C:\\Jobs\\Xref\\Site.dwg", ".\\Xref\\Site.dwg" },
        { "C:\\Jobs\\A\\", "D:\\Other\\Site.dwg", "D:\\Other\\Site.dwg" },
        { "c:\\jobs\\", "C:\\Jobs\\Site.dwg", ".\\Site.dwg" },
        { "C:\\Jobs\\A\\", "C:\\Jobs\\B\\Site.dwg", ".\\..\\B\\Site.dwg" },
        { "/jobs/", "/jobs/Xref/Site.dwg", "./Xref/Site.dwg" },
        { "/jobs/a/", "/Jobs/a/Site.dwg", "/Jobs/a/Site.dwg" }, // another folder here
        { "/", "/Site.dwg", "/Site.dwg" }, // not shorter
        { "", "/jobs/Site.dwg", "/jobs/Site.dwg" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TdlgResolve::ReferenceName(QString::fromLatin1(c.base), QString::fromLatin1(c.chosen)),
            QString::fromLatin1(c.stored))
            << c.base << " + " << c.chosen;
}

TEST(DlgResolve, TheFilterFollowsTheMissingFilesExtensionAsWritten)
{
    // An image extension enters the filter as it was typed, but DWG gives a lower-case filter.
    EXPECT_EQ(TdlgResolve::BrowseFilter(QStringLiteral("C:\\Jobs\\x.TIF")), QStringLiteral("Image file|*.TIF|"));
    EXPECT_EQ(TdlgResolve::BrowseFilter(QStringLiteral("Site.DWG")), QStringLiteral("AutoCAD DWG|*.dwg|"));
    EXPECT_EQ(TdlgResolve::BrowseFilter(QStringLiteral("Site.dwf")), QStringLiteral("AutoCAD DWF|*.dwf|"));
    EXPECT_EQ(
        TdlgResolve::BrowseFilter(QStringLiteral("Spec.pdf")), QStringLiteral("Acrobat Portable Document|*.pdf|"));
}

// A dialog asking for C:\Old\Xref\Site.dwg on behalf of a drawing in C:\Jobs. Tests may replace
// these values before calling run.
class Resolver : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.FileName = QStringLiteral("C:\\Old\\Xref\\Site.dwg");
        dialog.BasePath = QStringLiteral("C:\\Jobs\\");
        dialog.SetINIFile(QStringLiteral("/nowhere/Zorvex.ini"));
        dialog.SetUseINI(false);
        // The answer is read through this at the time of the call, so a test can change it between
        // two clicks in one run.
        dialog.OnBrowse = [this](const TResolveBrowseRequest& request) {
            requests.push_back(request);
            return answer;
        };
    }
    int run(const std::function<void(TdlgResolve&)>& act)
    {
        test::ModalWatchdog watchdog;
        // Has to come before exec, which blocks until act presses a button that closes the dialog.
        test::whenModal([&](QWidget*) { act(dialog); });
        return dialog.exec();
    }
    TdlgResolve dialog;
    // Left empty, it stands for a search that the user cancelled.
    QString answer;
    std::vector<TResolveBrowseRequest> requests;
};

TEST_F(Resolver, ItNamesTheMissingFile)
{
    run([](TdlgResolve& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Missing External Reference - Site.dwg"));
        EXPECT_EQ(d.lblMessage->text(),
            QStringLiteral("The referenced file Site.dwg cannot be located.\n\n  Press Browse to locate the file.\n  "
                           "Press Ignore to skip the file.\n  Press Ignore All to skip all references."));
        EXPECT_EQ(d.Path(), QStringLiteral("C:\\Old\\Xref\\"));
        const int gap = ScaleToScreen(8);
        const int total = d.btnOK->width() + d.btnCancel->width() + d.btnIgnoreAll->width() + 2 * gap;
        // The three buttons and the two gaps between them are centred as one group within the
        // panel.
        EXPECT_EQ(d.btnOK->x(), (d.pnlButtons->width() - total) / 2);
        EXPECT_EQ(d.btnIgnoreAll->x(), d.btnCancel->x() + d.btnCancel->width() + gap);
        EXPECT_EQ(d.btnIgnoreAll->y(), d.btnOK->y());
        d.btnCancel->click();
    });
    EXPECT_GE(dialog.width(), ScaleToScreen(380));
    EXPECT_GE(dialog.height(), ScaleToScreen(209));
}

TEST_F(Resolver, BrowsingToTheSameNameInAnyCaseResolvesRelativeToTheDrawing)
{
    // The name differs from Site.dwg only in case and is accepted. The stored reference takes the
    // spelling of the file that was found.
    answer = QStringLiteral("C:\\Jobs\\Xref\\SITE.DWG");
    const int result = run([](TdlgResolve& d) { d.btnOK->click(); });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog.FileName, QStringLiteral(".\\Xref\\SITE.DWG"));
    EXPECT_FALSE(dialog.IgnoreAll);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Caption, QStringLiteral("Locate Site.dwg"));
    EXPECT_EQ(requests[0].Filter, QStringLiteral("AutoCAD DWG|*.dwg|"));
    EXPECT_EQ(requests[0].FilterIndex, 0);
    // The search starts in the drawing's folder and not in the old folder of the missing file.
    EXPECT_EQ(requests[0].InitialPath, QStringLiteral("C:\\Jobs\\"));
    EXPECT_EQ(requests[0].LookupFile, QStringLiteral("Site.dwg"));
    EXPECT_EQ(requests[0].INISection, QStringLiteral("DWG Resolve Open Dialog"));
    EXPECT_EQ(requests[0].INIFile, QStringLiteral("/nowhere/Zorvex.ini"));
}

TEST_F(Resolver, AnotherNameOrACancelledSearchKeepsTheQuestionOpen)
{
    const int result = run([this](TdlgResolve& d) {
        // A file with another name is refused: the dialog stays open and FileName keeps its old
        // value, so the user can try again.
        answer = QStringLiteral("C:\\Jobs\\Xref\\Other.dwg");
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.FileName, QStringLiteral("C:\\Old\\Xref\\Site.dwg"));
        answer.clear();
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
        d.btnCancel->click();
    });
    EXPECT_EQ(result, mrCancel);
    // Both presses really asked for a file, so neither was skipped.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_FALSE(dialog.IgnoreAll);
}

TEST_F(Resolver, IgnoreAllCancelsAndSaysSo)
{
    const int result = run([](TdlgResolve& d) { d.btnIgnoreAll->click(); });
    // Ignore and Ignore All both return mrCancel. A caller can tell them apart only by the flag.
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(dialog.IgnoreAll);
}

TEST_F(Resolver, PosixPathsWork)
{
    dialog.FileName = QStringLiteral("/old/refs/pic.TIF");
    dialog.BasePath = QStringLiteral("/jobs/site/");
    answer = QStringLiteral("/jobs/site/images/pic.tif");
    EXPECT_EQ(run([](TdlgResolve& d) { d.btnOK->click(); }), mrOk);
    EXPECT_EQ(dialog.FileName, QStringLiteral("./images/pic.tif"));
    // The filter comes from the missing file's "TIF", although the file found ends in "tif".
    EXPECT_EQ(requests[0].Filter, QStringLiteral("Image file|*.TIF|"));
}

} // namespace
} // namespace zorvex
