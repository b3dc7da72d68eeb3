/*
 * Checks how a help file and a context number become a page address, and that showing a page
 * passes this address to the opener. The fixture builds two kinds of help in a temporary folder
 * and records each address in a list, so no browser starts.
 */
#include "platform/help/help_system.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace zorvex;

namespace {

class HelpSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "book" is a folder with an index page, while "single" has a named contents page with
        // numbered pages beside it.
        for (const char* name : { "book/index.html", "book/42.html", "single/manual.html", "single/5.html" })
            test::writeFile(dir.filePath(QString::fromLatin1(name)), "<html></html>");
        // The opener captures this fixture, so it must not outlive the test; TearDown clears it.
        HelpSystem::setOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { HelpSystem::setOpener(nullptr); }

    QString path(const char* relative) const { return dir.filePath(QString::fromLatin1(relative)); }
    QUrl file(const char* relative) const { return QUrl::fromLocalFile(path(relative)); }

    QTemporaryDir dir;
    std::vector<QUrl> opened;
};

} // namespace

TEST_F(HelpSystemTest, ContextNumbersFindTheirPagesAndFallBackToTheContents)
{
    struct Case {
        const char* helpFile;
        int context;
        const char* page;
    };
    // Context 0 and numbers without a page, such as 7, give the contents page.
    const Case cases[] = {
        { "book", 42, "book/42.html" },
        { "book", 0, "book/index.html" },
        { "book", 7, "book/index.html" },
        { "single/manual.html", 5, "single/5.html" },
        { "single/manual.html", 0, "single/manual.html" },
        { "single/manual.html", 9, "single/manual.html" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpSystem::pageUrl(path(c.helpFile), c.context), file(c.page)) << c.helpFile << " " << c.context;
}

TEST_F(HelpSystemTest, ShowingOpensThePageThroughTheOpener)
{
    EXPECT_TRUE(HelpSystem::showContext(path("book"), 42));
    EXPECT_TRUE(HelpSystem::showContents(path("single/manual.html")));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], file("book/42.html"));
    EXPECT_EQ(opened[1], file("single/manual.html"));
}

TEST_F(HelpSystemTest, WithoutAHelpFileNothingIsOpened)
{
    EXPECT_FALSE(HelpSystem::showContext(QString(), 3));
    EXPECT_FALSE(HelpSystem::showContents(path("missing.html")));
    EXPECT_TRUE(HelpSystem::pageUrl(QString(), 0).isEmpty());
    // The opener was not called for either failed request.
    EXPECT_TRUE(opened.empty());
}
