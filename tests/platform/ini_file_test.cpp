/*
 * Checks that an INI file can be edited without disturbing the text around the edit. The tests put
 * raw bytes into a temporary folder, open them through IniFile, and then compare either typed
 * reads or the exact bytes left on disk. Exact bytes matter because comments, blank lines, stray
 * lines and line endings must survive a save. Outside a beginUpdate/endUpdate pair a write or
 * delete reaches the disk at once, so several tests open a second IniFile on the same path to see
 * what was really saved.
 */
#include "platform/core/ini_file.h"

#include "platform/core/exception.h"
#include "tests/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace zorvex;

namespace {

// Holds the awkward shapes on purpose: spaces around an equals sign, a value with quotes and a
// second equals sign, a line that is no entry, and a section whose name repeats with other case.
// Several tests depend on these exact bytes, so a change here alters their expectations too.
const QByteArray kSample = "; Zorvex settings\r\n"
                           "[Main]\r\n"
                           "Last Screen Pixels per Inch=96\r\n"
                           "Height Adjusted = 1 \r\n"
                           "Caption=Takeoff, \"quoted\" = kept\r\n"
                           "\r\n"
                           "[Unknown Section]\r\n"
                           "stray line without equals\r\n"
                           "Foo=bar\r\n"
                           "[main]\r\n"
                           "Top=999\r\n";

// The folder is removed when the QTemporaryDir is destroyed, so the caller's dir has to outlive
// the use of the returned path.
QString writeSample(const QTemporaryDir& dir, const QByteArray& bytes = kSample)
{
    const QString path = dir.filePath(QStringLiteral("Zorvex.ini"));
    test::writeFile(path, bytes);
    return path;
}

} // namespace

TEST(IniFile, RoundTripsUnchanged)
{
    QTemporaryDir dir;
    IniFile ini(writeSample(dir));
    EXPECT_EQ(ini.toBytes(), kSample);
    // Saving with no change made must also reproduce the bytes, not just the in-memory form.
    ini.updateFile();
    EXPECT_EQ(test::readFile(ini.fileName()), kSample);
}

TEST(IniFile, LooksUpWithoutCaseAndFirstMatchWins)
{
    QTemporaryDir dir;
    const IniFile ini(writeSample(dir));
    EXPECT_EQ(ini.readInteger(QStringLiteral("MAIN"), QStringLiteral("last screen pixels per inch"), 0), 96);
    // The line is "Height Adjusted = 1 ", so the spaces around both key and value have to be
    // trimmed for this to match.
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Height Adjusted"), {}), "1");
    EXPECT_TRUE(ini.readBool(QStringLiteral("Main"), QStringLiteral("Height Adjusted"), false));
    // The line is split at its first equals sign only; the later one and the quotes belong to the
    // value.
    EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Caption"), {}), "Takeoff, \"quoted\" = kept");
    // The second [main] section is never read: the first section of a name is the section.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Top"), -1), -1);
    // The stray line has no equals sign, so it is not reported as a key, although it stays in the
    // file.
    EXPECT_EQ(ini.readSection(QStringLiteral("Unknown Section")), QStringList{QStringLiteral("Foo")});
    EXPECT_EQ(ini.readSections(),
              (QStringList{QStringLiteral("Main"), QStringLiteral("Unknown Section"), QStringLiteral("main")}));
}

TEST(IniFile, TypedReadsFallBackToDefaults)
{
    QTemporaryDir dir;
    IniFile ini(writeSample(dir, "[S]\nA=abc\nB=0x10\nC=\nD=2.5\nE=0\n"));
    // Text that is no number and an empty value both give the default, while 0x10 is read as
    // hexadecimal 16.
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("A"), 7), 7);
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("B"), 7), 16);
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("C"), 7), 7);
    EXPECT_EQ(ini.readFloat(QStringLiteral("S"), QStringLiteral("D"), 0), 2.5);
    // The defaults here are the opposite of a plain false, so a stored 0 is told apart from a
    // missing key.
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("E"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("Missing"), true));
}

TEST(IniFile, WritesInPlaceAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    IniFile ini(writeSample(dir));
    // The key is found without regard to case, and the file keeps its own spelling of it; only the
    // value after the equals sign changes.
    ini.writeInteger(QStringLiteral("main"), QStringLiteral("LAST SCREEN PIXELS PER INCH"), 144);
    ini.writeBool(QStringLiteral("Main"), QStringLiteral("New Key"), true);
    ini.writeString(QStringLiteral("Fresh"), QStringLiteral("Value"), QStringLiteral("x"));
    // New Key goes after the last entry of the first [Main], before the blank line that closes it.
    // The new section is added at the end after a blank line of its own, and the untouched "Height
    // Adjusted = 1 " keeps its spaces.
    const QByteArray expected = "; Zorvex settings\r\n"
                                "[Main]\r\n"
                                "Last Screen Pixels per Inch=144\r\n"
                                "Height Adjusted = 1 \r\n"
                                "Caption=Takeoff, \"quoted\" = kept\r\n"
                                "New Key=1\r\n"
                                "\r\n"
                                "[Unknown Section]\r\n"
                                "stray line without equals\r\n"
                                "Foo=bar\r\n"
                                "[main]\r\n"
                                "Top=999\r\n"
                                "\r\n"
                                "[Fresh]\r\n"
                                "Value=x\r\n";
    EXPECT_EQ(test::readFile(ini.fileName()), expected);
    EXPECT_EQ(IniFile(ini.fileName()).readInteger(QStringLiteral("Main"), QStringLiteral("Last Screen Pixels per Inch"), 0), 144);
}

TEST(IniFile, DeletesKeysAndSections)
{
    QTemporaryDir dir;
    IniFile ini(writeSample(dir));
    ini.deleteKey(QStringLiteral("Main"), QStringLiteral("Caption"));
    ini.eraseSection(QStringLiteral("unknown section"));
    // Reading through a new object shows that both deletions were saved without a call to
    // updateFile.
    const IniFile back(ini.fileName());
    EXPECT_FALSE(back.valueExists(QStringLiteral("Main"), QStringLiteral("Caption")));
    EXPECT_FALSE(back.sectionExists(QStringLiteral("Unknown Section")));
    EXPECT_TRUE(back.sectionExists(QStringLiteral("Main")));
}

TEST(IniFile, ReadsLatin1AndUtf8AndWritesUtf8)
{
    QTemporaryDir dir;
    // The byte E9 followed by a line feed is not valid UTF-8, so the text has to be taken as
    // Latin-1.
    IniFile latin(writeSample(dir, "[S]\nName=Caf\xE9\n"));
    EXPECT_EQ(latin.readString(QStringLiteral("S"), QStringLiteral("Name"), {}), QStringLiteral("Café"));
    latin.writeString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("Ünïcode"));
    // One write converts the whole file, so the old name becomes UTF-8 as well, and the added line
    // ends in a bare line feed like the rest. The literal is split before "code" because the c
    // would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(test::readFile(latin.fileName()), QByteArray("[S]\nName=Caf\xC3\xA9\nOther=\xC3\x9Cn\xC3\xAF" "code\n"));

    // The byte order mark must not hide the first section header, and it has to be written back.
    IniFile bom(writeSample(dir, "\xEF\xBB\xBF[S]\r\nK=\xC3\xA9\r\n"));
    EXPECT_EQ(bom.readString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("é"));
    EXPECT_EQ(bom.toBytes(), QByteArray("\xEF\xBB\xBF[S]\r\nK=\xC3\xA9\r\n"));
}

TEST(IniFile, BatchedUpdatesSaveOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    // Opening a path that does not exist gives an empty set of settings, and the file first
    // appears at endUpdate, with CRLF line ends.
    IniFile ini(path);
    ini.beginUpdate();
    ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(path));
    ini.endUpdate();
    EXPECT_EQ(test::readFile(path), "[A]\r\nk=1\r\n");
}

TEST(IniFile, AFailedSaveLeavesTheOldFileAndThrows)
{
    QTemporaryDir dir;
    IniFile ini(writeSample(dir));
    // Writing past the size limit raises SIGXFSZ, which would end the test process by default.
    // With the signal ignored the write fails with an error instead, which IniFile can turn into
    // an exception.
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The 5000 character value cannot fit in 32 bytes, so the save is bound to fail partway.
    small.rlim_cur = 32;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(ini.writeString(QStringLiteral("Main"), QStringLiteral("Big"), QString(5000, u'x')), Exception);
    // The limit and the signal handler apply to the whole process, so both are put back before
    // later code writes files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    EXPECT_EQ(test::readFile(ini.fileName()), kSample);
}

TEST(IniFile, ValuesWithLineBreaksStayOneEntry)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("x.ini")));
    // Written as it stands, this value would start a real [Evil] section on the next read. The
    // test leaves open how the breaks are replaced and requires only one key and no new section.
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\r\n[Evil]\r\nb"));
    const IniFile back(ini.fileName());
    EXPECT_FALSE(back.sectionExists(QStringLiteral("Evil")));
    EXPECT_EQ(back.readSection(QStringLiteral("S")).size(), 1);
}
