/*
 * Checks how Windows style network paths are turned into local folders. parseMountInfo picks the
 * SMB mounts out of a kernel mount table, resolveUncPath looks up a path in the resulting list,
 * and MountTable::read joins that list with the shares found as folders under a gvfs directory. A
 * shared table text feeds the tests, so the expected counts and paths depend on its lines.
 */
#include "platform/system/mount_table.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace zorvex;

namespace {

const char kMountInfo[] = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                          "40 22 0:35 / /mnt/p rw,relatime shared:5 master:2 - cifs //srv/share rw,vers=3.0\n"
                          "41 22 0:36 / /mnt/plans\\040office rw - smb3 //NAS/Plans\\040Office rw\n"
                          "42 22 0:37 /jobs /mnt/jobs rw - cifs //srv/data rw\n"
                          "43 22 0:38 / /mnt/nfs rw - nfs4 srv:/export rw\n"
                          "44 22 0:39 / /mnt/short rw cifs //srv/nodash\n"
                          "45 22 0:40 / /mnt/sub rw - cifs \\\\\\\\srv\\\\deep\\\\below rw\n"
                          "garbage\n";

} // namespace

TEST(MountTable, ReadsSmbMountsOfTheKernelTable)
{
    const QList<NetworkMount> mounts = parseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 4);
    EXPECT_EQ(mounts[0].uncParts, (QStringList { QStringLiteral("srv"), QStringLiteral("share") }));
    EXPECT_EQ(mounts[0].mountPoint, QStringLiteral("/mnt/p"));
    EXPECT_EQ(mounts[1].uncParts, (QStringList { QStringLiteral("NAS"), QStringLiteral("Plans Office") }));
    EXPECT_EQ(mounts[1].mountPoint, QStringLiteral("/mnt/plans office"));
    EXPECT_EQ(
        mounts[2].uncParts, (QStringList { QStringLiteral("srv"), QStringLiteral("data"), QStringLiteral("jobs") }))
        << "a bind mount of a folder of the share starts at that folder";
    // The source here is written with doubled backslashes, which must not produce empty parts.
    EXPECT_EQ(
        mounts[3].uncParts, (QStringList { QStringLiteral("srv"), QStringLiteral("deep"), QStringLiteral("below") }));
}

TEST(MountTable, ResolvesUncPathsThroughTheMountThatServesThem)
{
    const QList<NetworkMount> mounts = parseMountInfo(kMountInfo);
    // An empty local stands for a path that no mount serves.
    struct Case {
        const char* unc;
        const char* local;
    };
    // Matching ignores case, but the rest of the path keeps the caller's spelling, and results end
    // in a slash. Names are compared as whole parts, so share2 does not match share, and
    // data\other misses because only the jobs folder of data is mounted. Dot parts are resolved
    // first: a\.\b\..\c becomes a/c, while a .. that would climb out of the share gives no result.
    for (const Case& c : {
             Case { "\\\\srv\\share\\plans\\", "/mnt/p/plans/" },
             Case { "\\\\SRV\\Share\\Plans\\Level 2", "/mnt/p/Plans/Level 2/" },
             Case { "//srv/share", "/mnt/p/" },
             Case { "\\\\srv\\share\\a\\.\\b\\..\\c", "/mnt/p/a/c/" },
             Case { "\\\\nas\\plans office\\x", "/mnt/plans office/x/" },
             Case { "\\\\srv\\data\\jobs\\2024", "/mnt/jobs/2024/" },
             Case { "\\\\srv\\data\\other", "" },
             Case { "\\\\srv\\share2\\x", "" },
             Case { "\\\\srv\\share\\..\\data\\jobs", "" },
             Case { "\\\\srv", "" },
             Case { "C:\\Jobs", "" },
             Case { "/mnt/p", "" },
         })
        EXPECT_EQ(resolveUncPath(mounts, QString::fromLatin1(c.unc)), QString::fromLatin1(c.local)) << c.unc;
}

TEST(MountTable, FindsGvfsSharesAndReadsBothTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    // Server and share come from the folder name, as key=value pairs after "smb-share:".
    ASSERT_TRUE(root.mkpath(QStringLiteral("gvfs/smb-share:server=files,share=drawings")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("gvfs/smb-share:domain=WG,server=files2,share=my%20docs,user=bob")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("gvfs/sftp:host=files")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("gvfs/smb-share:server=files3")));
    test::writeFile(root.filePath(QStringLiteral("mountinfo")), kMountInfo);

    MountTable table;
    table.setMountInfoFile(root.filePath(QStringLiteral("mountinfo")));
    table.setGvfsFolder(root.filePath(QStringLiteral("gvfs")));
    const QList<NetworkMount> mounts = table.read();
    // Four mounts from the table plus two gvfs folders; the sftp folder and the one without a
    // share are skipped.
    ASSERT_EQ(mounts.size(), 6);
    const QString gvfs = root.filePath(QStringLiteral("gvfs"));
    EXPECT_EQ(resolveUncPath(mounts, QStringLiteral("\\\\FILES\\Drawings\\A1")),
        gvfs + QStringLiteral("/smb-share:server=files,share=drawings/A1/"));
    // The %20 is decoded to match "My Docs", yet the returned path must keep the folder name as it
    // is on disk.
    EXPECT_EQ(resolveUncPath(mounts, QStringLiteral("\\\\files2\\My Docs")),
        gvfs + QStringLiteral("/smb-share:domain=WG,server=files2,share=my%20docs,user=bob/"));

    // Sources that do not exist count as having no mounts and are not an error.
    table.setMountInfoFile(root.filePath(QStringLiteral("missing")));
    table.setGvfsFolder(root.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(table.read().isEmpty());
}
