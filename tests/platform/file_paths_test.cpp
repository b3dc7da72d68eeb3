/*
 * Checks the path helpers on plain text, with backslash and slash paths mixed in one run, and then
 * checks on a real temporary folder that a stored path leads to the file on disk.
 */
#include "platform/core/file_paths.h"

#include "tests/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorvex;

TEST(FilePaths, SplitsWindowsAndUnixPaths)
{
    // Folder plus name always gives back the whole path, so the folder keeps its last separator,
    // or the colon in "C:plan.pdf". The dot in "C:\d.e\plan" belongs to the folder, so that
    // extension is empty.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\Jobs\\A\\plan.pdf", "C:\\Jobs\\A\\", "plan.pdf", ".pdf"},
        {"/home/e/plan.tif", "/home/e/", "plan.tif", ".tif"},
        {"C:\\d.e\\plan", "C:\\d.e\\", "plan", ""},
        {"plan.v2.pdf", "", "plan.v2.pdf", ".pdf"},
        {"C:plan.pdf", "C:", "plan.pdf", ".pdf"},
        {"\\\\server\\share\\x.dwg", "\\\\server\\share\\", "x.dwg", ".dwg"},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(extractFilePath(path), QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(extractFileName(path), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(extractFileExt(path), QString::fromLatin1(c.ext)) << c.path;
    }
    EXPECT_EQ(changeFileExt(QStringLiteral("C:\\d.e\\plan"), QStringLiteral(".tif")), "C:\\d.e\\plan.tif");
    // An empty extension removes the old one.
    EXPECT_EQ(changeFileExt(QStringLiteral("a/b.pdf"), QString()), "a/b");
    EXPECT_EQ(extractFileDir(QStringLiteral("C:\\Jobs\\plan.pdf")), "C:\\Jobs");
    // The added separator follows the style of the path, not of the platform.
    EXPECT_EQ(includeTrailingSeparator(QStringLiteral("C:\\Jobs")), "C:\\Jobs\\");
    EXPECT_EQ(includeTrailingSeparator(QStringLiteral("/tmp")), "/tmp/");
    EXPECT_TRUE(sameFileName(QStringLiteral("C:\\A\\Plan.PDF"), QStringLiteral("c:\\a\\plan.pdf")));
}

TEST(FilePaths, StoredPathsFindFilesWhoseCaseDiffers)
{
    QTemporaryDir dir;
    test::writeFile(dir.filePath(QStringLiteral("Jobs/Plans/Sheet A1.PDF")), "x");
    const QString stored = dir.path() + QStringLiteral("\\jobs\\PLANS\\sheet a1.pdf");
    EXPECT_EQ(resolveStoredPath(stored), dir.filePath(QStringLiteral("Jobs/Plans/Sheet A1.PDF")));
    // Without a match the stored text comes back unchanged, not half corrected to "Jobs".
    const QString missing = dir.path() + QStringLiteral("/jobs/none.pdf");
    EXPECT_EQ(resolveStoredPath(missing), missing);
}
