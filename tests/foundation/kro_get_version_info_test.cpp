/*
 * Checks the packing of version texts into 32 bits and back, and the reading of version records
 * from files. One TKroGetVersionInfo is run against several files in turn, because what it keeps
 * from the file before is part of what is tested.
 */
#include "foundation/kro_get_version_info.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>

using namespace zorvex;

TEST(GetVersionInfo, PacksFourPartsOneByteEach)
{
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    for (const Case& c : {
             Case { "1.2.3.4", 16909060u },
             Case { "1,2,3,4", 16909060u },
             Case { "7.1", 117506048u },
             Case { "1.2.3.300", 16909356u },
             Case { "", 0u },
             Case { "a.2.x.4", 0x00020004u },
             Case { "1.2.3.4.5", 16909060u },
             Case { "1,2.5,3", 0x01000300u },
             Case { "255.255.255.255", 0xFFFFFFFFu },
             Case { "300.0.0.0", 0x2C000000u },
         })
        EXPECT_EQ(TKroGetVersionInfo::StringToVersion(QString::fromLatin1(c.text)), c.value) << c.text;

    EXPECT_EQ(VersionAsString(16909060u), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(VersionAsString(0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(VersionAsString(0xFFFFFFFFu), QStringLiteral("255.255.255.255"));
}

TEST(GetVersionInfo, ExecuteReadsRecordsAndKeepsOldTextsForFilesWithout)
{
    QTemporaryDir dir;
    TKroGetVersionInfo info;
    const QString missing = dir.filePath(QStringLiteral("missing.so"));
    info.SetFileName(missing);
    try {
        info.Execute();
        ADD_FAILURE() << "no exception for a missing file";
    } catch (const eGetVerException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File does not exist: ") + missing);
    }

    // Our own programs carry the build's version.
    info.SetFileName(QCoreApplication::applicationFilePath());
    info.Execute();
    EXPECT_FALSE(info.InstanceVerNum().isEmpty());
    // For the running program's own file, the file and product versions equal the instance's.
    EXPECT_EQ(info.FileVerNum(), info.InstanceVerNum());
    EXPECT_EQ(info.ProdVerNum(), info.InstanceVerNum());
    EXPECT_EQ(info.InstanceVerNum().split(u'.').size(), 4);

    const QString plain = dir.filePath(QStringLiteral("plain.dat"));
    test::writeFile(plain, "no record here");
    info.SetFileName(plain);
    info.Execute();
    EXPECT_EQ(info.FileVerNum(), info.InstanceVerNum()) << "a file without a record keeps the previous texts";

    // A text file beside the data file, named with ".version" added, serves as its record.
    test::writeFile(plain + QStringLiteral(".version"), "FileVersion=3.2.1.0\n");
    info.Execute();
    EXPECT_EQ(info.FileVerNum(), QStringLiteral("3.2.1.0"));
    // A record that was found replaces all the texts, so the product version it lacks becomes
    // empty instead of staying as it was.
    EXPECT_EQ(info.ProdVerNum(), QString());
}

TEST(GetVersionInfo, RevisionNumberAsksTheOwnerWhenBound)
{
    TKroGetVersionInfo info;
    info.SetFileName(QStringLiteral("/opt/zorvex/libZorvex.so"));
    info.SetRevisionNumber(QStringLiteral("r1"));
    EXPECT_EQ(info.RevisionNumber(), QStringLiteral("r1"));
    info.OnGetRevisionNumber = [&](const QString& file, QString& revision, TSender sender) {
        EXPECT_EQ(file, QStringLiteral("/opt/zorvex/libZorvex.so"));
        EXPECT_EQ(sender, &info);
        revision = QStringLiteral("r2");
    };
    // The handler's answer wins over the text set before.
    EXPECT_EQ(info.RevisionNumber(), QStringLiteral("r2"));
}
