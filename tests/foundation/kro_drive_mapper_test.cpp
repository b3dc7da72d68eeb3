/*
 * Checks how network paths of the form \\server\share\folder become local folders of shares that
 * are already mounted. The mapper is pointed at a mount table and a GVfs folder inside a temporary
 * directory, so the real mounts of the machine play no part. Its messages go into a list instead
 * of a dialog, and tests rewrite the table between calls to play mounting and unmounting.
 */
#include "foundation/kro_drive_mapper.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace zorvex;

namespace {

// The arguments of one OnMessageEvent call, kept so that a test can check them afterwards.
struct MapperMessage {
    QString caption;
    QString text;
    TMsgDlgType type = mtWarning;
    TMsgDlgButtons buttons = 0;
    int helpContext = -1;
    TMsgDlgBtn defaultButton = mbOK;
    TSender sender = nullptr;
};

// A mapper reading a mount table and a GVfs folder of fixture files.
class DriveMapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // GVfs puts the server and share into the folder's name, so an empty folder with such a
        // name is enough to stand for a mounted share.
        QDir(dir_.path()).mkpath(QStringLiteral("gvfs/smb-share:server=files,share=drawings"));
        // In a mount table line the fifth field is the mount point; after the lone dash come the
        // file system type and the source. Both cifs and smb3 have to be recognised, and the
        // optional field "shared:5" may be there or not.
        setMounts("40 22 0:35 / /mnt/p rw,relatime shared:5 - cifs //srv/share rw\n"
                  "41 22 0:36 / /mnt/q rw - smb3 //srv/other rw\n");
        mapper_.Mounts().setMountInfoFile(dir_.filePath(QStringLiteral("mountinfo")));
        mapper_.Mounts().setGvfsFolder(dir_.filePath(QStringLiteral("gvfs")));
        mapper_.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type,
                                     TMsgDlgButtons buttons, int help, TMsgDlgBtn def, int&, TSender sender) {
            messages_.push_back(MapperMessage { caption, text, type, buttons, help, def, sender });
        };
    }

    // Replaces the whole table; shares not in the new text count as unmounted from the next call
    // on.
    void setMounts(const QByteArray& table) { test::writeFile(dir_.filePath(QStringLiteral("mountinfo")), table); }

    QTemporaryDir dir_;
    TKroDriveMapper mapper_;
    std::vector<MapperMessage> messages_;
};

} // namespace

TEST_F(DriveMapperTest, MountedShareGivesItsFolderAndOneMappingPerFolder)
{
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans\\")), QStringLiteral("/mnt/p/plans/"));
    // Server and share are matched without regard to case, and the folder gets a closing slash
    // even when the path had none.
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\SRV\\Share\\Plans")), QStringLiteral("/mnt/p/Plans/"))
        << "the rest of the path keeps its own case";
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans\\")), QStringLiteral("/mnt/p/plans/"));
    // The call spelled "Plans" adds no second entry either.
    ASSERT_EQ(mapper_.Mappings().size(), 1) << "the same folder twice is one mapping";
    EXPECT_EQ(mapper_.Mappings()[0].Drive, QStringLiteral("/mnt/p/plans/"));
    EXPECT_EQ(mapper_.Mappings()[0].Path, QStringLiteral("\\\\srv\\share\\plans\\"));

    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\files\\drawings\\A")),
        dir_.filePath(QStringLiteral("gvfs/smb-share:server=files,share=drawings/A/")));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(DriveMapperTest, UnmountedShareIsReportedAndNothingIsConnected)
{
    // Error 53 answers a well-formed network path whose share is not mounted; further down, a
    // drive letter path gets error 67.
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\nothing\\x")), QString());
    ASSERT_EQ(messages_.size(), 1u);
    const MapperMessage& m = messages_[0];
    EXPECT_EQ(m.caption, QStringLiteral("Map Drive Error"));
    EXPECT_EQ(m.text, QStringLiteral("Error 53 mapping drive to \"\\\\srv\\nothing\\x\""));
    EXPECT_EQ(m.type, mtError);
    EXPECT_EQ(m.buttons, msgButtons({ mbOK }));
    EXPECT_EQ(m.helpContext, 0);
    EXPECT_EQ(m.defaultButton, mbRetry);
    EXPECT_EQ(m.sender, &mapper_);
    EXPECT_TRUE(mapper_.Mappings().isEmpty());

    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("C:\\Jobs")), QString());
    EXPECT_EQ(messages_.back().text, QStringLiteral("Error 67 mapping drive to \"C:\\Jobs\""));

    // An empty table and a missing GVfs folder must lead to the ordinary report as well.
    setMounts(QByteArray());
    QDir(dir_.filePath(QStringLiteral("gvfs"))).removeRecursively();
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans")), QString());
    EXPECT_EQ(messages_.size(), 3u);

    // Suppressing silences the message only: the result is still empty and the count stays at 3.
    mapper_.SetSuppressErrors(true);
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans")), QString());
    EXPECT_EQ(messages_.size(), 3u);
}

TEST_F(DriveMapperTest, MappingOfAShareUnmountedSinceIsNotGivenAgain)
{
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans")), QStringLiteral("/mnt/p/plans/"));
    setMounts("41 22 0:36 / /mnt/q rw - smb3 //srv/other rw\n");
    // The remembered mapping must not be handed out without a fresh look at the table; it is
    // dropped and the failure is reported.
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans")), QString());
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(mapper_.Mappings().isEmpty());

    // Mounted again elsewhere: the new folder is the answer.
    setMounts("50 22 0:40 / /media/share rw - cifs //srv/share rw\n");
    EXPECT_EQ(mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans")), QStringLiteral("/media/share/plans/"));
}

TEST_F(DriveMapperTest, UnMapDriveForgetsOnlyItsOwnMappings)
{
    mapper_.MapDrive(QStringLiteral("\\\\srv\\share\\plans"));
    mapper_.MapDrive(QStringLiteral("\\\\srv\\other\\specs"));
    // Neither this path nor the mount point /mnt/p lies inside a mapped folder, so both mappings
    // survive.
    mapper_.UnMapDrive(QStringLiteral("/mnt/elsewhere/x"));
    mapper_.UnMapDrive(QStringLiteral("/mnt/p"));
    EXPECT_EQ(mapper_.Mappings().size(), 2);
    // A file below /mnt/p/plans/ is enough to find that mapping and forget it.
    mapper_.UnMapDrive(QStringLiteral("/mnt/p/plans/A1.pdf"));
    ASSERT_EQ(mapper_.Mappings().size(), 1);
    EXPECT_EQ(mapper_.Mappings()[0].Drive, QStringLiteral("/mnt/q/specs/"));
    mapper_.UnMapAll();
    EXPECT_TRUE(mapper_.Mappings().isEmpty());
    // Forgetting mappings touches nothing on disk.
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("gvfs/smb-share:server=files,share=drawings"))));
}
