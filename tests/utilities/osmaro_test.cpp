/*
 * Checks the system report from its text helpers up to the finished program. Fixture lays out a
 * small file tree, TSystemCollector reads the tree into a TSystemFacts, and ReportText turns the
 * facts into the text that the window shows and posts. The window tests replace the message box
 * with OnMessage and the report server with a scripted one on the local machine, so each can give
 * the answers and count the requests. State outside the objects, meaning the data home, the
 * machine-wide folder and the settings file, is set before the collector or form that reads it is
 * made. The last test runs two real programs in turn, one registering the control and one
 * reporting it.
 */
#include "platform/core/ini_file.h"
#include "platform/registry/registry_store.h"
#include "platform/system/version_record.h"
#include "tests/foundation/http_test_server.h"
#include "tests/test_support.h"
#include "utilities/osmaro/frm_win_ver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace zorvex {
namespace {

using namespace osmaro;

// A /proc, /sys, /etc and udev tree in a temporary folder.
class Fixture {
public:
    // The path must be relative: filePath() hands back an absolute path unchanged, and the file
    // would then land outside the temporary folder. Missing parent folders are made first, so
    // tests can name deep paths directly.
    void write(const QString& path, const QByteArray& bytes)
    {
        const QString full = QDir(dir_.path()).filePath(path);
        QDir().mkpath(QFileInfo(full).absolutePath());
        test::writeFile(full, bytes);
    }
    // Lays out one block device as the kernel and udev describe it. dev is the "major:minor" pair
    // and also names the udev record, so "8:0" gives run/udev/data/b8:0. An empty udev argument
    // means a device without a record, not one with an empty record.
    void disk(const QString& name, const QByteArray& dev, const QByteArray& removable, const QByteArray& udev)
    {
        const QString base = QStringLiteral("sys/block/") + name;
        write(base + QStringLiteral("/dev"), dev + "\n");
        write(base + QStringLiteral("/removable"), removable + "\n");
        // The same for each disk: 1000215216 sectors of 512 bytes, with 4096 / 512 = 8 sectors to
        // a physical block, give 1000215216 / 8 = 125026902, the cluster count expected in the
        // report.
        write(base + QStringLiteral("/size"), "1000215216\n");
        write(base + QStringLiteral("/queue/logical_block_size"), "512\n");
        write(base + QStringLiteral("/queue/physical_block_size"), "4096\n");
        if (!udev.isEmpty())
            write(QStringLiteral("run/udev/data/b") + QString::fromLatin1(dev), udev);
    }
    QString root() const { return dir_.path(); }

private:
    // Deletes the tree when the fixture goes out of scope, so a collector reading root() must be
    // done by then.
    QTemporaryDir dir_;
};

TEST(Osmaro, MemoryAndSpeedTexts)
{
    // 17179869184 is 16 * 2^30. The two lines after it are both halfway cases, and 2.5 is the
    // telling one: rounding halves up would give 3 GB.
    EXPECT_EQ(TotalMemoryText(17179869184LL), QStringLiteral("16 GB"));
    EXPECT_EQ(TotalMemoryText(qint64(1.5 * (1LL << 30))), QStringLiteral("2 GB")); // halves to even
    EXPECT_EQ(TotalMemoryText(qint64(2.5 * (1LL << 30))), QStringLiteral("2 GB"));
    // 1610612736 is exactly 1536 * 1048576. The next line adds 1048575, one byte short of 1537 MB,
    // and still expects 1536: available memory is cut off, while total memory is rounded.
    EXPECT_EQ(AvailableMemoryText(1610612736LL), QStringLiteral("1536 MB"));
    EXPECT_EQ(AvailableMemoryText(1610612736LL + 1048575), QStringLiteral("1536 MB"));
    // The speed goes in as MHz and comes out as GHz with three decimals, zero included.
    EXPECT_EQ(CpuSpeedText(2904), QStringLiteral("2.904 GHz"));
    EXPECT_EQ(CpuSpeedText(0), QStringLiteral("0.000 GHz"));
}

TEST(Osmaro, ThemeNames)
{
    // One lookup: the build chooses the list of names, theme is the number looked up in it, and
    // excel is the number that decides when theme is -1.
    struct Case {
        const char* build;
        int theme;
        int excel;
        const char* name;
    };
    const Case cases[] = {
        { "9.1.6.0", 21, 0, "Office 2019 Black" },
        { "9.1.6.0", 23, 0, "Office 2019 White" },
        { "8.4.0.0", 21, 0, "Unknown" },
        { "10.2", 21, 0, "unknown" },
        { "", 20, 0, "unknown" },
        { "9.0", 3, 0, "Office 2010 Blue" },
        { "8.0", 3, 0, "Office 2013 Gray" },
        { "9.0", 14, 0, "Office 2013 LightGray" },
        { "9.0", 99, 0, "Unknown" },
        { "9.0", -1, -1, "Windows 10" },
        { "9.0", -1, 17, "Office 2019 White" },
        { "9.0", -1, 12, "Office 2010 Blue" },
        { "8.0", -1, 12, "Office 2007 Silver" },
        { "8.0", -1, 0, "Office 2007 Luna" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemeName(QString::fromLatin1(c.build), c.theme, c.excel), QString::fromLatin1(c.name))
            << c.build << " " << c.theme;
}

// The machine-wide folder pointed at a fresh one for one test.
class ScopedCommonDir {
public:
    // dir_ is a member, so the folder exists before this body runs, and the destructor unsets the
    // variable before the folder is deleted. The variable is removed afterwards, not put back to
    // an earlier value.
    ScopedCommonDir() { qputenv("ZORVEX_COMMON_DIR", dir_.path().toUtf8()); }
    ~ScopedCommonDir() { qunsetenv("ZORVEX_COMMON_DIR"); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

TEST(Osmaro, CollectsFromFixtureFiles)
{
    // Nothing of ours registered or installed on this machine.
    test::ScopedDataHome home;
    ScopedCommonDir common;
    Fixture fx;
    // 16777216 kB is 16 * 2^20 kB, so 16 GB, and 1572864 / 1024 is 1536 MB. MemFree is set to 1 kB
    // so that taking it for the available memory would show at once.
    fx.write(
        QStringLiteral("proc/meminfo"), "MemTotal:       16777216 kB\nMemFree: 1 kB\nMemAvailable:    1572864 kB\n");
    // The two processors differ only in speed. The expected 2.904 GHz comes from the first one,
    // not from the last or an average, and the count of two comes from the number of entries.
    fx.write(QStringLiteral("proc/cpuinfo"),
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU @ 2.90GHz\ncpu MHz\t\t: 2904.000\n\n"
        "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU @ 2.90GHz\ncpu MHz\t\t: 800.000\n");
    fx.write(QStringLiteral("etc/os-release"), "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // Six devices of which two belong in the report: sda and sdc, fixed disks on the ata and scsi
    // buses. sr0 shows that an ata bus alone does not get a device listed, and the last two have
    // no udev record at all.
    fx.disk(QStringLiteral("sda"), "8:0", "0", "E:ID_BUS=ata\nE:ID_SERIAL_SHORT=S1234\n");
    fx.disk(QStringLiteral("sdb"), "8:16", "0", "E:ID_BUS=usb\n");
    fx.disk(QStringLiteral("sdc"), "8:32", "0", "E:ID_BUS=scsi\nE:ID_SERIAL_SHORT=Z9\n");
    fx.disk(QStringLiteral("sr0"), "11:0", "1", "E:ID_BUS=ata\n");
    fx.disk(QStringLiteral("loop0"), "7:0", "0", "");
    fx.disk(QStringLiteral("mmcblk0"), "179:0", "1", "");
    const TSystemFacts f = TSystemCollector(fx.root()).Collect();
    EXPECT_EQ(f.WindowsName, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(f.TotalMemory, QStringLiteral("16 GB"));
    EXPECT_EQ(f.AvailableMemory, QStringLiteral("1536 MB"));
    EXPECT_EQ(f.CpuName, QStringLiteral("Test CPU @ 2.90GHz"));
    EXPECT_EQ(f.CpuVendor, QStringLiteral("GenuineIntel"));
    EXPECT_EQ(f.CpuSpeed, QStringLiteral("2.904 GHz"));
    EXPECT_EQ(f.InstalledCpus, QStringLiteral("2"));
    // The optical drive and the USB disk between them do not end the list.
    ASSERT_EQ(f.Drives.size(), 2u);
    EXPECT_EQ(f.Drives[0].Drive, QStringLiteral("sda"));
    EXPECT_EQ(f.Drives[0].Serial, QStringLiteral("S1234"));
    EXPECT_EQ(f.Drives[0].BytesPerSector, QStringLiteral("512"));
    EXPECT_EQ(f.Drives[0].SectorsPerCluster, QStringLiteral("8"));
    EXPECT_EQ(f.Drives[0].Clusters, QStringLiteral("125026902"));
    EXPECT_EQ(f.Drives[0].BusType, QStringLiteral("ATA"));
    EXPECT_EQ(f.Drives[1].Drive, QStringLiteral("sdc"));
    EXPECT_EQ(f.Drives[1].BusType, QStringLiteral("SCSI"));
    EXPECT_EQ(f.LastDrive, QStringLiteral("sdc"));

    const QString text = ReportText(f);
    // Searching for several lines as one string pins their order, the CRLF line ends and the blank
    // line between sections, which separate searches would miss.
    EXPECT_TRUE(
        text.contains(QStringLiteral("\r\nTotal Memory: 16 GB\r\nAvailable Memory: 1536 MB\r\n\r\nName of CPU: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nExcel not installled.\r\n\r\nAcrobat not installed\r\n")));
    // Both products are absent only because home and common above point to fresh folders. A drive
    // row gives serial, bytes per sector, sectors per cluster, clusters and bus, in that order.
    EXPECT_TRUE(
        text.contains(QStringLiteral("Zorvex\r\n  Not Installed\r\nGravimo/OS\r\n  Not Installed\r\n"
                                     "LEADTools 32 bit not installled.\r\n\r\nDrive Information\r\n"
                                     "sda: S1234, 512, 8, 125026902, ATA\r\nsdc: Z9, 512, 8, 125026902, SCSI\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nSent by 32bit Osmaro.\r\n")));
}

// The control counts as installed where it is registered (what registering it writes) or where
// the machine-wide settings file is; only a registered library that is there gives its build.
TEST(Osmaro, ZorvexIsInstalledWhereRegisteredOrSetUp)
{
    const QString classKey = QStringLiteral("CLSID\\{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F3057}\\InprocServer32");
    // Missing means registered with a path at which no file exists.
    enum class Library { None, Missing, Present };
    struct Case {
        Library library;
        bool machineSettings;
        bool installed;
        const char* build;
        const char* theme;
    };
    // Missing and Present differ only in whether the file exists, and that alone decides between
    // not installed and installed. The machine settings alone count as installed but give no
    // build, and without a build the theme number cannot be turned into a name either.
    const Case cases[] = {
        { Library::None, false, false, "unknown", "unknown" },
        { Library::Missing, false, false, "unknown", "unknown" },
        { Library::None, true, true, "unknown", "unknown" },
        { Library::Present, false, true, "9.1.6.0", "Office 2019 White" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.library) << " " << c.machineSettings);
        // Made anew in each round, so the library and settings files of one case are gone before
        // the next.
        test::ScopedDataHome home;
        ScopedCommonDir common;
        const QString library = QDir(home.path()).filePath(QStringLiteral("lib/libZorvex.so"));
        QDir().mkpath(QFileInfo(library).absolutePath());
        if (c.library == Library::Present) {
            test::writeFile(library, "library");
            // The version record lies beside the library under its full name plus ".version". It
            // is where the expected build comes from, as the library itself is only a dummy text.
            test::writeFile(library + QStringLiteral(".version"), "FileVersion=9.1.6.0\nProductVersion=9.1.6.0\n");
        }
        // The unnamed value of InprocServer32 holds the library's path. It is written for Missing
        // too, which leaves a registration pointing at nothing.
        if (c.library != Library::None)
            RegistryStore(RegRoot::ClassesRoot).writeString(classKey, QString(), library);
        if (c.machineSettings) {
            QDir().mkpath(QDir(common.path()).filePath(QStringLiteral("Kelvane/Zorvex")));
            // An empty file is enough: that it exists is what counts, not what it says.
            test::writeFile(QDir(common.path()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini")), "");
        }
        // The user's own settings are written in each round, also where "Not Installed" is
        // expected, which shows that they alone do not make the control count as installed. Theme
        // 23 becomes Office 2019 White only with build 9.1.6.0.
        const QString userSettings = QDir(home.path()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini"));
        QDir().mkpath(QFileInfo(userSettings).absolutePath());
        IniFile user(userSettings);
        user.writeInteger(QStringLiteral("Main"), QStringLiteral("Theme"), 23);
        user.writeBool(QStringLiteral("Main"), QStringLiteral("Use Styles"), false);

        // Collected without a fixture root, so the rest of the report depends on the machine and
        // only the Zorvex section is checked.
        const TSystemFacts f = TSystemCollector().Collect();
        EXPECT_EQ(f.Zorvex.Installed, c.installed);
        const QString text = ReportText(f);
        if (c.installed)
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nZorvex\r\n  Build: ") + QString::fromLatin1(c.build)
                + QStringLiteral("\r\n  Theme: ") + QString::fromLatin1(c.theme)
                + QStringLiteral("\r\n  Use Styles: No\r\n")))
                << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nZorvex\r\n  Not Installed\r\n"))) << text.toStdString();
    }
}

TEST(Osmaro, MissingSourcesLeaveUnknown)
{
    Fixture fx;
    // Gives the tree an etc folder with nothing useful in it. Texts that cannot be found then read
    // "Unknown", the last drive reads "None", and the drive section is left out instead of
    // standing empty.
    fx.write(QStringLiteral("etc/placeholder"), "");
    const TSystemFacts f = TSystemCollector(fx.root()).Collect();
    EXPECT_EQ(f.WindowsName, QStringLiteral("Unknown"));
    EXPECT_EQ(f.TotalMemory, QStringLiteral("Unknown"));
    EXPECT_EQ(f.LastDrive, QStringLiteral("None"));
    EXPECT_FALSE(ReportText(f).contains(QStringLiteral("Drive Information")));
}

QString decodeForm(const QByteArray& body)
{
    // Takes what follows the first '='. The '+' signs must become spaces before the percent codes
    // are decoded: the other way round, a real plus sent as %2B would end up as a space. Bytes are
    // read as Latin-1, one character each.
    const QByteArray value = body.mid(body.indexOf('=') + 1);
    return QString::fromLatin1(QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' ')));
}

TEST(Osmaro, PostBodyDecodesBackUnchanged)
{
    // Holds the characters that have a meaning in a form body, a line end, a space, and an e with
    // an acute accent. That letter must be sent as the single Latin-1 byte %E9, where UTF-8 would
    // give two bytes.
    const QString text = QStringLiteral("a&b=c+d\r\nx y%\u00e9");
    const QByteArray body = ReportPostBody(text);
    EXPECT_EQ(body, QByteArray("system_info=a%26b%3Dc%2Bd%0D%0Ax+y%25%E9"));
    EXPECT_EQ(decodeForm(body), text);
}

// Ground for the window tests: a tree that holds little but a memory size, and a way to name the
// report server. Tests call setServer() before they make the form.
class OsmaroWindow : public ::testing::Test {
protected:
    void SetUp() override { fx_.write(QStringLiteral("proc/meminfo"), "MemTotal: 1024 kB\n"); }
    void setServer(const QString& server)
    {
        // The folder for the settings may not exist yet in a fresh data home, so it is made before
        // the file is written.
        QDir().mkpath(QFileInfo(TfrmUtil_Adv::SettingsFileName()).absolutePath());
        IniFile(TfrmUtil_Adv::SettingsFileName())
            .writeString(QStringLiteral("Osmaro"), QStringLiteral("Report Server"), server);
    }
    test::ScopedDataHome home_;
    Fixture fx_;
};

TEST_F(OsmaroWindow, SendWithoutAltDoesNothing)
{
    // A working server is set up and the box would answer Yes, so silence can only come from the
    // missing Alt key, not from a post that was refused or failed.
    test::ScriptedHttpServer server([](const test::HttpExchange&) { return test::httpReply(200, "ok"); });
    setServer(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    Tfrm_WinVer form(nullptr, TSystemCollector(fx_.root()));
    int boxes = 0;
    form.OnMessage = [&](const QString&, const QString&, TMsgDlgType, TMsgDlgButtons) {
        ++boxes;
        return mrYes;
    };
    form.CollectSystemInfo();
    form.SendClick(Qt::NoModifier);
    form.SendClick(Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(OsmaroWindow, SendShowsTheReportAndPostsItWhenAgreed)
{
    // A system name full of form characters, to see that it survives encoding and decoding inside
    // a whole report.
    fx_.write(QStringLiteral("etc/os-release"), "PRETTY_NAME=\"a&b=c+d\"\n");
    test::ScriptedHttpServer server([](const test::HttpExchange&) { return test::httpReply(200, "ok"); });
    setServer(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    // No comes first because the server keeps its requests over both rounds: the list must still
    // be empty after No, and hold exactly one after Yes.
    for (int answer : { mrNo, mrYes }) {
        Tfrm_WinVer form(nullptr, TSystemCollector(fx_.root()));
        std::vector<QString> texts;
        form.OnMessage = [&](const QString&, const QString& t, TMsgDlgType, TMsgDlgButtons b) {
            texts.push_back(t);
            // A box with a Yes button is the question and gets the answer under test. Boxes that
            // only inform get OK.
            return hasButton(b, mbYes) ? answer : mrOk;
        };
        form.CollectSystemInfo();
        form.SendClick(Qt::AltModifier);
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(texts[0].contains(ReportText(form.Facts())));
        if (answer == mrNo) {
            EXPECT_EQ(texts.size(), 1u);
            EXPECT_TRUE(server.requests().isEmpty());
            continue;
        }
        EXPECT_EQ(texts.back(), QStringLiteral("Information successfully sent."));
        ASSERT_EQ(server.requests().size(), 1);
        const test::HttpExchange request = server.requests().front();
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.path, QByteArray("/registrations/system_info.php"));
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        EXPECT_EQ(request.header("User-Agent"), QByteArray("System Information"));
        EXPECT_TRUE(request.body.startsWith("system_info="));
        const QString decoded = decodeForm(request.body);
        EXPECT_EQ(decoded, ReportText(form.Facts()));
        EXPECT_TRUE(decoded.contains(QStringLiteral("Osmaro: a&b=c+d\r\n")));
    }
}

TEST_F(OsmaroWindow, FailedOrRefusedPostsSayError)
{
    test::ScriptedHttpServer server([](const test::HttpExchange&) { return test::httpReply(404, "missing"); });
    const QString servers[] = {
        QStringLiteral("http://127.0.0.1:%1").arg(server.port()), // answers 404
        QStringLiteral("http://example.invalid"), // plain HTTP to another machine is never used
        QString(), // none set
    };
    for (const QString& s : servers) {
        setServer(s);
        Tfrm_WinVer form(nullptr, TSystemCollector(fx_.root()));
        std::vector<QString> texts;
        form.OnMessage = [&](const QString&, const QString& t, TMsgDlgType, TMsgDlgButtons) {
            texts.push_back(t);
            // Agrees to each box, so the failure lies in the sending and not in a refusal by the
            // user.
            return mrYes;
        };
        form.CollectSystemInfo();
        form.SendClick(Qt::AltModifier);
        // Two boxes for each server: the question with the report, then the result. The question
        // is thus asked even where no server is set.
        ASSERT_EQ(texts.size(), 2u) << s.toStdString();
        EXPECT_EQ(texts.back(), QStringLiteral("Error sending data.")) << s.toStdString();
    }
    // Only the round with the 404 answer reached the server, and it was not tried again after the
    // failure.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(OsmaroWindow, PagesShowTheFacts)
{
    Tfrm_WinVer form(nullptr, TSystemCollector(fx_.root()));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Osmaro"));
    // The tree gives 1024 kB, which is 1 MB and rounds to 0 GB. CollectSystemInfo() is not called
    // here, so the form must have filled its fields by itself.
    EXPECT_EQ(form.FieldText(QStringLiteral("Total Memory:")), QStringLiteral("0 GB"));
    EXPECT_EQ(form.FieldText(QStringLiteral("Last Drive:")), QStringLiteral("None"));
    QStringList tabs;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        tabs << form.PageControl1->tabText(i);
    EXPECT_EQ(tabs,
        (QStringList { QStringLiteral("System"), QStringLiteral("CPU"), QStringLiteral("Excel"),
            QStringLiteral("Acrobat"), QStringLiteral("Applications"), QStringLiteral("LEAD"),
            QStringLiteral("Drives") }));
    form.close();
}

// On a machine without a display where the control was registered as the main job registers it,
// the report is printed and names the control's build.
TEST(OsmaroProgram, ReportWithoutADisplayNamesTheRegisteredControl)
{
    // Both programs get the same two folders, so the second one finds what the first one
    // registered, and nothing of the real user is read or changed.
    QTemporaryDir home, common;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("ZORVEX_COMMON_DIR"), common.path());
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));

    QProcess registering;
    registering.setProcessEnvironment(env);
    registering.start(
        QStringLiteral(ZORVEX_HOST_PROGRAM), { QStringLiteral("--register"), QStringLiteral(ZORVEX_LIBRARY) });
    ASSERT_TRUE(registering.waitForFinished(60000));
    ASSERT_EQ(registering.exitCode(), 0) << registering.readAllStandardOutput().toStdString();
    // The expected build is read from the library's own record, so a new version needs no change
    // here.
    const std::optional<VersionRecord> version = readVersionRecord(QStringLiteral(ZORVEX_LIBRARY));
    ASSERT_TRUE(version.has_value());

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OSMARO_PROGRAM), { QStringLiteral("--report") });
    ASSERT_TRUE(p.waitForFinished(60000));
    // Checked as well as the exit code, because the code means nothing after a crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("User Name: ")));
    EXPECT_TRUE(out.contains(QStringLiteral("\r\nZorvex\r\n  Build: ") + version->fileVersion + QStringLiteral("\r\n")))
        << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("Sent by 32bit Osmaro.\r\n")));
}

} // namespace
} // namespace zorvex
