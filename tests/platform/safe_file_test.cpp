/*
 * Checks that an atomic write either replaces the whole file or leaves the old one untouched, with
 * no extra file left in the folder. The failing write is provoked by lowering the process's file
 * size limit for the length of a block.
 */
#include "platform/core/safe_file.h"

#include "platform/core/exception.h"
#include "tests/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace zorvex;

namespace {

// Makes every write past `bytes` fail with EFBIG, as a full disk would, even when run as root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process; with the signal ignored, the write
        // returns an error instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Lowering just the soft limit lets the destructor raise it again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

TEST(SafeFile, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    test::writeFile(path, "old contents that are longer");
    writeFileAtomically(path, "new");
    EXPECT_EQ(test::readFile(path), "new");
    // One entry means no temporary file stayed beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SafeFile, AFailureMidwayLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    test::writeFile(path, "[Main]\r\nKeep=1\r\n");
    {
        // 4096 bytes cannot fit under 64, and the limit is lifted before the checks below.
        FileSizeLimit limit(64);
        EXPECT_THROW(writeFileAtomically(path, QByteArray(4096, 'x')), Exception);
    }
    EXPECT_EQ(test::readFile(path), "[Main]\r\nKeep=1\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.ini")});
}

TEST(SafeFile, AMissingFolderIsAClearError)
{
    try {
        writeFileAtomically(QStringLiteral("/nonexistent-folder/x.ini"), "x");
        FAIL() << "expected an exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent-folder/x.ini")));
    }
}
