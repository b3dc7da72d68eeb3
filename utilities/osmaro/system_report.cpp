/*
 * Gathers the facts of a Linux machine into one TSystemFacts record and turns that record into the
 * report text and its form-encoded post body. Collect drives the work: it reads system files
 * through read(), which places them under root_, and passes the bytes to small parsers that depend
 * on nothing but their input. User, group, kernel and PATH values come from the running system
 * whatever root_ is. A system file that cannot be opened reads as empty bytes, which the parsers
 * turn into an empty, zero or -1 result. Units and most "Unknown" texts are settled here, so the
 * window and the report show the same wording.
 */
#include "utilities/osmaro/system_report.h"

#include "foundation/kro_get_version_info.h"
#include "foundation/kro_registry.h"
#include "platform/core/app_folders.h"
#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>

namespace zorvex::osmaro {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kZorvexClsid = QStringLiteral("CLSID\\{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F3057}\\InprocServer32");

// Adds the slash only when it is missing, so a folder name can be appended directly without
// doubling it.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Picks the theme used when none is stored. Versions outside -1 to 16 are settled first, then the
// ones whose answer does not depend on nine. For the rest nine decides: version 12 gives "Office
// 2010 Blue" with it and "Office 2007 Silver" without.
QString excelDefaultTheme(int excelVersion, bool nine)
{
    if (excelVersion > 16 || excelVersion < -1)
        return QStringLiteral("Office 2019 White");
    switch (excelVersion) {
    case -1:
        return QStringLiteral("Windows 10");
    case 15:
        return QStringLiteral("Office 2013 White");
    case 16:
        return QStringLiteral("Office 2016 White");
    case 14:
        return QStringLiteral("Office 2010 Blue");
    default:
        break;
    }
    if (nine)
        return QStringLiteral("Office 2010 Blue");
    switch (excelVersion) {
    case 11:
        return QStringLiteral("Office 2003 Blue");
    case 12:
        return QStringLiteral("Office 2007 Silver");
    case 13:
        return QStringLiteral("Office 2010 Blue");
    default:
        return QStringLiteral("Office 2007 Luna");
    }
}

// A failure and an empty version number both become "unknown". ThemeName finds no major version 8
// or 9 in that text, so the theme then reads "unknown" as well.
QString versionOf(const QString& file)
{
    try {
        TKroGetVersionInfo info;
        info.SetFileName(file);
        info.Execute();
        return info.FileVerNum().isEmpty() ? QStringLiteral("unknown") : info.FileVerNum();
    } catch (const std::exception&) {
        return QStringLiteral("unknown");
    }
}

// A missing key, an empty value and an exception all come back as an empty string, so callers need
// only test for that.
QString registryDefault(const QString& key)
{
    try {
        TKroRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        if (!registry.OpenKeyReadOnly(key))
            return QString();
        const QString value = registry.ReadString(QString());
        registry.CloseKey();
        return value;
    } catch (const std::exception&) {
        return QString();
    }
}

// Tells whether this process belongs to the named group. A group that does not exist on the
// machine counts as not a member.
bool inGroup(const char* name)
{
    const group* g = getgrnam(name);
    if (!g)
        return false;
    // Copied out at once, because getgrnam returns static storage that a later lookup may
    // overwrite.
    const gid_t gid = g->gr_gid;
    // With size 0 getgroups only returns the count. Zero or an error leaves just the primary group
    // to compare.
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return getgid() == gid;
    std::vector<gid_t> groups(size_t(n) + 1);
    // On failure this is -1, the loop does not run and the primary group decides.
    const int got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid)
            return true;
    // The primary group need not be in the supplementary list, so it is compared separately.
    return getgid() == gid;
}

} // namespace

// Rounds to whole units of 2^30 bytes. The kernel's total leaves out memory it has reserved, so
// 16384000 kB, which is 15.625 units, still reads "16 GB".
QString TotalMemoryText(qint64 bytes)
{
    return QString::number(roundHalfEven(double(bytes) / double(qint64(1) << 30))) + QStringLiteral(" GB");
}

// Integer division drops the fraction: 1610612735 bytes, one short of 1536 MB, gives "1535 MB".
QString AvailableMemoryText(qint64 bytes)
{
    return QString::number(bytes / (qint64(1) << 20)) + QStringLiteral(" MB");
}

// The decimal sign follows the default locale, so 2400 gives "2.400 GHz" or "2,400 GHz". An
// unknown speed of 0 still prints as a number with three decimals.
QString CpuSpeedText(int mhz)
{
    return QLocale().toString(mhz / 1000.0, 'f', 3) + QStringLiteral(" GHz");
}

// 0 and 127 both read "Unknown", while a number without a case gives an empty string.
QString BusName(int busType)
{
    switch (busType) {
    case 0:
    case 127:
        return QStringLiteral("Unknown");
    case 1:
        return QStringLiteral("SCSI");
    case 2:
        return QStringLiteral("ATAPI");
    case 3:
        return QStringLiteral("ATA");
    case 4:
        return QStringLiteral("1394");
    case 5:
        return QStringLiteral("SSA");
    case 6:
        return QStringLiteral("Fibre");
    case 7:
        return QStringLiteral("USB");
    case 8:
        return QStringLiteral("RAID");
    case 9:
        return QStringLiteral("ISCSI");
    case 10:
        return QStringLiteral("SAS");
    case 11:
        return QStringLiteral("SATA");
    default:
        return QString();
    }
}

// Maps udev's ID_BUS text to the numbers BusName uses. No text gives 0 and an unrecognised one
// 127. Drives also relies on 4 and 7 to leave disks out, so those two must stay in step with its
// check.
int BusTypeOfUdev(const QString& idBus)
{
    const QString bus = idBus.toLower();
    if (bus == QLatin1String("scsi"))
        return 1;
    if (bus == QLatin1String("ata"))
        return 3;
    if (bus == QLatin1String("ieee1394"))
        return 4;
    if (bus == QLatin1String("usb"))
        return 7;
    if (bus == QLatin1String("nvme"))
        return 17;
    if (bus.isEmpty())
        return 0;
    return 127;
}

// Only the part of build before the first dot counts, so "9.2.1" is treated as 9. Any major
// version but 8 or 9 gives lower-case "unknown"; an unlisted theme number under 8 or 9 gives
// "Unknown". The same number can differ by version: theme 3 is "Office 2013 Gray" for 8 and
// "Office 2010 Blue" for 9.
QString ThemeName(const QString& build, int theme, int excelVersion)
{
    const QString major = build.section(QLatin1Char('.'), 0, 0);
    const bool eight = major == QLatin1String("8");
    const bool nine = major == QLatin1String("9");
    if (!eight && !nine)
        return QStringLiteral("unknown");
    switch (theme) {
    case 0:
    case 2:
    case 7:
    case 10:
        return QStringLiteral("Office 2010 Blue");
    case 1:
    case 12:
        return QStringLiteral("Office 2010 Black");
    case 3:
        return eight ? QStringLiteral("Office 2013 Gray") : QStringLiteral("Office 2010 Blue");
    case 4:
    case 6:
    case 11:
        return QStringLiteral("Office 2010 Silver");
    case 5:
    case 8:
    case 9:
    case 20:
        return QStringLiteral("Windows 10");
    case 13:
        return QStringLiteral("Office 2013 Gray");
    case 14:
        return QStringLiteral("Office 2013 LightGray");
    case 15:
        return QStringLiteral("Office 2013 White");
    case 16:
        return QStringLiteral("Windows 8");
    case 17:
        return QStringLiteral("Office 2016 Black");
    case 18:
        return QStringLiteral("Office 2016 Gray");
    case 19:
        return QStringLiteral("Office 2016 White");
    case 21:
        return eight ? QStringLiteral("Unknown") : QStringLiteral("Office 2019 Black");
    case 22:
        return eight ? QStringLiteral("Unknown") : QStringLiteral("Office 2019 Gray");
    case 23:
        return eight ? QStringLiteral("Unknown") : QStringLiteral("Office 2019 White");
    // Collect passes -1 when the settings hold no theme number, so the Excel version decides.
    case -1:
        return excelDefaultTheme(excelVersion, nine);
    default:
        return QStringLiteral("Unknown");
    }
}

// Returns the value of one meminfo line in bytes, or -1 when the key is missing or its value is
// not a number. For example "MemTotal:   2048 kB" gives 2097152.
qint64 MemInfoBytes(const QByteArray& meminfo, const QByteArray& key)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        // The colon is part of the match, so the key "Active" does not stop at the line
        // "Active(anon):".
        if (!line.startsWith(key + ':'))
            continue;
        // simplified() collapses the padding, which puts the number at index 0 and the unit at
        // index 1.
        const QList<QByteArray> words = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = words.value(0).toLongLong(&ok);
        if (!ok)
            return -1;
        // value(1) is empty when the line has no unit, and the number is then returned unscaled.
        const QByteArray unit = words.value(1).toLower();
        return unit == "kb" ? value * 1024 : value;
    }
    return -1;
}

QString OsReleaseName(const QByteArray& osRelease)
{
    for (const QByteArray& line : osRelease.split('\n')) {
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        // 12 is the length of "PRETTY_NAME=".
        QByteArray value = line.mid(12).trimmed();
        // Quotes are removed only as a matching pair. The size test keeps a lone quote from
        // counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return QString();
}

// cpuinfo repeats a block for each logical processor. The "processor" lines are counted, while
// name, vendor and speed keep the first usable value.
TCpuInfo ParseCpuInfo(const QByteArray& cpuinfo)
{
    TCpuInfo info;
    for (const QByteArray& line : cpuinfo.split('\n')) {
        // Splits at the first colon, so a value may contain more of them. The blank lines between
        // blocks have none and are skipped.
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        if (key == "processor")
            ++info.Count;
        else if (key == "model name" && info.Name.isEmpty())
            info.Name = value;
        else if (key == "vendor_id" && info.Vendor.isEmpty())
            info.Vendor = value;
        else if (key == "cpu MHz" && info.Mhz == 0)
            info.Mhz = int(std::lround(value.toDouble()));
    }
    return info;
}

TSystemCollector::TSystemCollector(QString root)
    : root_(std::move(root))
{
}

// The leading slash is cut because QDir::filePath returns an absolute path unchanged, which would
// bypass root_. With root "/tmp/x", "/proc/meminfo" becomes "/tmp/x/proc/meminfo". Callers must
// therefore pass paths that start with a slash.
QString TSystemCollector::file(const QString& path) const
{
    return QDir(root_).filePath(path.mid(1));
}

// Returns at most 1048576 bytes. A file that cannot be opened looks the same as an empty one.
QByteArray TSystemCollector::read(const QString& path) const
{
    QFile f(file(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(1 << 20);
}

// Makes one row per fixed disk from sysfs and the udev database. Loop, memory, optical, floppy,
// device-mapper and md devices are skipped, as are removable disks and those on USB or 1394.
std::vector<TDriveRow> TSystemCollector::Drives() const
{
    std::vector<TDriveRow> rows;
    const QDir block(file(QStringLiteral("/sys/block")));
    // Sorted by name, so the last row is well defined; Collect takes LastDrive from it.
    const QStringList names = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String("loop")) || name.startsWith(QLatin1String("ram"))
            || name.startsWith(QLatin1String("zram")) || name.startsWith(QLatin1String("sr"))
            || name.startsWith(QLatin1String("fd")) || name.startsWith(QLatin1String("dm-"))
            || name.startsWith(QLatin1String("md")))
            continue;
        const QString dir = QStringLiteral("/sys/block/") + name;
        if (read(dir + QStringLiteral("/removable")).trimmed() == "1")
            continue;
        // dev holds "major:minor". A disk with "8:0" has its udev record in /run/udev/data/b8:0.
        const QByteArray dev = read(dir + QStringLiteral("/dev")).trimmed();
        QString idBus, serial;
        const QByteArray udev = read(QStringLiteral("/run/udev/data/b") + QString::fromLatin1(dev));
        for (const QByteArray& line : udev.split('\n')) {
            // 9 and 18 below are the lengths of the two prefixes, so mid() starts right after the
            // equals sign.
            if (line.startsWith("E:ID_BUS="))
                idBus = QString::fromUtf8(line.mid(9).trimmed());
            else if (line.startsWith("E:ID_SERIAL_SHORT="))
                serial = QString::fromUtf8(line.mid(18).trimmed());
        }
        const int bus = BusTypeOfUdev(idBus);
        // An external hard disk can report removable as 0, so the bus is checked as well.
        if (bus == 4 || bus == 7)
            continue;
        // Falls back to the device's own sysfs entry when udev recorded no serial number.
        if (serial.isEmpty())
            serial = QString::fromUtf8(read(dir + QStringLiteral("/device/serial")).trimmed());
        // A missing file converts to 0 here, which is why the divisions below test their divisor
        // first.
        const qint64 logical = read(dir + QStringLiteral("/queue/logical_block_size")).trimmed().toLongLong();
        const qint64 physical = read(dir + QStringLiteral("/queue/physical_block_size")).trimmed().toLongLong();
        const qint64 sectors512 = read(dir + QStringLiteral("/size")).trimmed().toLongLong();
        TDriveRow row;
        row.Drive = name;
        row.Serial = serial;
        row.BytesPerSector = QString::number(logical);
        row.SectorsPerCluster = QString::number(logical > 0 && physical >= logical ? physical / logical : 1);
        // The kernel gives size in 512-byte units whatever the sector size. With logical 512,
        // physical 4096 and size 1000215216, the row shows 8 sectors per cluster and 125026902
        // clusters.
        row.Clusters = QString::number(physical > 0 ? sectors512 * 512 / physical : sectors512);
        row.BusType = BusName(bus);
        rows.push_back(row);
    }
    return rows;
}

// Builds a new record at each call and keeps nothing in the collector. Fields that no step sets
// keep the defaults of TSystemFacts.
TSystemFacts TSystemCollector::Collect() const
{
    TSystemFacts f;
    f.WindowsName = OsReleaseName(read(QStringLiteral("/etc/os-release")));
    if (f.WindowsName.isEmpty())
        f.WindowsName = QStringLiteral("Unknown");
    // This is the pointer size of the running program, so a 32-bit build reads "32 bit" on a
    // 64-bit kernel too.
    f.Is64Bit = sizeof(void*) == 8;

    if (const passwd* pw = getpwuid(geteuid()))
        f.UserName = QString::fromLocal8Bit(pw->pw_name);
    else
        f.UserName = QStringLiteral("Unknown");
    // Root or membership in either group is enough. PowerUser is set independently, so both flags
    // can be true and readers must test Administrator first.
    f.Administrator = geteuid() == 0 || inGroup("sudo") || inGroup("wheel");
    f.PowerUser = inGroup("adm");

    utsname u {};
    if (uname(&u) == 0) {
        f.Platform = QString::fromLocal8Bit(u.sysname);
        // Split at the dots: "6.1.0-9-amd64" gives major "6", minor "1" and build "0-9-amd64", the
        // last taking everything that remains.
        const QString release = QString::fromLocal8Bit(u.release);
        f.MajorVersion = release.section(QLatin1Char('.'), 0, 0);
        f.MinorVersion = release.section(QLatin1Char('.'), 1, 1);
        f.BuildNumber = release.section(QLatin1Char('.'), 2);
        f.CSDVersion = QString::fromLocal8Bit(u.version);
        f.ComputerName = QString::fromLocal8Bit(u.nodename);
    }

    const QByteArray meminfo = read(QStringLiteral("/proc/meminfo"));
    const qint64 total = MemInfoBytes(meminfo, "MemTotal");
    const qint64 available = MemInfoBytes(meminfo, "MemAvailable");
    // Only a negative result means the value was not found; zero would be shown as a number.
    f.TotalMemory = total >= 0 ? TotalMemoryText(total) : QStringLiteral("Unknown");
    f.AvailableMemory = available >= 0 ? AvailableMemoryText(available) : QStringLiteral("Unknown");

    const TCpuInfo cpu = ParseCpuInfo(read(QStringLiteral("/proc/cpuinfo")));
    f.CpuName = cpu.Name;
    f.CpuVendor = cpu.Vendor;
    f.CpuSpeed = CpuSpeedText(cpu.Mhz);
    // Some cpuinfo layouts have no "processor" lines; the count then comes from the processors
    // online.
    f.InstalledCpus = QString::number(cpu.Count > 0 ? cpu.Count : int(sysconf(_SC_NPROCESSORS_ONLN)));

    f.Drives = Drives();
    if (!f.Drives.empty())
        f.LastDrive = f.Drives.back().Drive;
    // Empty entries are dropped, so "/usr/bin::/bin" gives two directories.
    f.Path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);

    f.PublicIniPath = withSeparator(publicDocumentsFolder()) + QStringLiteral("Kelvane");
    f.UserIniPath = withSeparator(documentsFolder()) + QStringLiteral("Kelvane");
    f.PublicAppDataPath = withSeparator(commonAppDataFolder()) + QStringLiteral("Kelvane");
    f.UserAppDataPath = withSeparator(localAppDataFolder()) + QStringLiteral("Kelvane");

    // Registering the control (zorvex-host --register) writes only its class registration, and
    // no installer puts the machine-wide settings file here: either shows the control installed.
    const QString control = registryDefault(kZorvexClsid);
    // A registration counts only while the file it names still exists.
    const bool registered = !control.isEmpty() && QFileInfo::exists(control);
    if (registered || QFileInfo::exists(f.PublicAppDataPath + QStringLiteral("/Zorvex/Zorvex.ini"))) {
        f.Zorvex.Installed = true;
        // The public settings file only proves the installation; the values are read from the
        // user's own file. Without them, styles count as on and the theme is -1.
        const IniFile ini(f.UserAppDataPath + QStringLiteral("/Zorvex/Zorvex.ini"));
        f.Zorvex.UseStyles = ini.readBool(QStringLiteral("Main"), QStringLiteral("Use Styles"), true);
        const int theme = ini.readInteger(QStringLiteral("Main"), QStringLiteral("Theme"), -1);
        // The version is read from the control's file, so an installation known only by its
        // settings file gets no build or theme here.
        if (registered) {
            f.Zorvex.Build = versionOf(control);
            f.Zorvex.Theme = ThemeName(f.Zorvex.Build, theme, f.ExcelVersion);
        }
    }
    if (QFileInfo::exists(f.PublicAppDataPath + QStringLiteral("/GravimoOS/GravimoOS.ini"))) {
        f.Gravimo.Installed = true;
        const IniFile ini(f.UserAppDataPath + QStringLiteral("/GravimoOS/GravimoOS.ini"));
        const int theme = ini.readInteger(QStringLiteral("Main Form"), QStringLiteral("Theme No"), -1);
        const QString command = registryDefault(QStringLiteral("GravimoOSData\\shell\\open\\command"));
        // The command is expected to start with a quoted program path. From "/opt/g/app" "%1",
        // mid(1) drops the first quote and section() stops at the next, leaving /opt/g/app.
        const QString program = command.mid(1).section(QLatin1Char('"'), 0, 0);
        if (!program.isEmpty() && QFileInfo::exists(program)) {
            f.Gravimo.Build = versionOf(program);
            f.Gravimo.Theme = ThemeName(f.Gravimo.Build, theme, f.ExcelVersion);
        }
    }
    return f;
}

// Works from the record alone, so the question in the window, the posted body and the --report
// output carry the same lines for the same facts. Empty entries in the list become blank lines.
QString ReportText(const TSystemFacts& f)
{
    QStringList l;
    l << QStringLiteral("User Name: ") + f.UserName
            + (f.Administrator    ? QStringLiteral(" (Administrator)")
                    : f.PowerUser ? QStringLiteral(" (Power User)")
                                  : QStringLiteral(" (Normal User)"));
    l << QStringLiteral("Osmaro: ") + f.WindowsName;
    l << (f.Is64Bit ? QStringLiteral("64 bit") : QStringLiteral("32 bit"));
    l << QStringLiteral("Win32Platform ") + f.Platform << QStringLiteral("Win32MajorVersion ") + f.MajorVersion
      << QStringLiteral("Win32BuildNumber ") + f.BuildNumber << QStringLiteral("Win32MinorVersion ") + f.MinorVersion
      << QStringLiteral("Win32CSDVersion ") + f.CSDVersion << QStringLiteral("Computer Name: ") + f.ComputerName
      << QStringLiteral("Registered Organization: ") + f.Organization
      << QStringLiteral("Total Memory: ") + f.TotalMemory << QStringLiteral("Available Memory: ") + f.AvailableMemory
      << QString();
    l << QStringLiteral("Name of CPU: ") + f.CpuName << QStringLiteral("Name of CPU vendor: ") + f.CpuVendor
      << QStringLiteral("Installed CPUs: ") + f.InstalledCpus << QStringLiteral("CPU Speed: ") + f.CpuSpeed
      << QStringLiteral("Computer Name: ") + f.ComputerName
      << QStringLiteral("Registered Organization: ") + f.Organization << QStringLiteral("Last Drive: ") + f.LastDrive
      << QString();
    // No spreadsheet program of that kind exists here.
    l << QStringLiteral("Excel not installled.") << QString();
    l << QStringLiteral("Acrobat not installed") << QStringLiteral("AcroExch.Document\\CurVer: ") + f.AcrobatCurVer
      << QStringLiteral("AcroExch.Document\\shell\\open\\command: ") + f.AcrobatCommand
      << QStringLiteral("AcroExch.Document.7\\shell\\open\\command: ") + f.AcrobatCommand7
      << QStringLiteral("Acrobat did not load") << QString();
    l << QStringLiteral("Public Document Folder: ") + f.PublicIniPath
      << QStringLiteral("Personal Document Folder: ") + f.UserIniPath
      << QStringLiteral("Public AppData Folder: ") + f.PublicAppDataPath
      << QStringLiteral("Personal AppData Folder: ") + f.UserAppDataPath << QString();
    l << QStringLiteral("Zorvex");
    if (f.Zorvex.Installed)
        l << QStringLiteral("  Build: ") + f.Zorvex.Build << QStringLiteral("  Theme: ") + f.Zorvex.Theme
          << (f.Zorvex.UseStyles ? QStringLiteral("  Use Styles: Yes") : QStringLiteral("  Use Styles: No"))
          << QString();
    else
        l << QStringLiteral("  Not Installed");
    l << QStringLiteral("Gravimo/OS");
    if (f.Gravimo.Installed)
        l << QStringLiteral("  Build: ") + f.Gravimo.Build << QStringLiteral("  Theme: ") + f.Gravimo.Theme;
    else
        l << QStringLiteral("  Not Installed");
    l << QStringLiteral("LEADTools 32 bit not installled.");
    // The drive section is left out when LastDrive is "None". A row reads like "sda: S1, 512, 8,
    // 125026902, ATA".
    if (f.LastDrive != QLatin1String("None")) {
        l << QString() << QStringLiteral("Drive Information");
        for (const TDriveRow& d : f.Drives)
            l << d.Drive + QStringLiteral(": ") + d.Serial + QStringLiteral(", ") + d.BytesPerSector
                    + QStringLiteral(", ") + d.SectorsPerCluster + QStringLiteral(", ") + d.Clusters
                    + QStringLiteral(", ") + d.BusType;
    }
    l << QString() << QStringLiteral("Sent by 32bit Osmaro.");
    // join() puts a line break only between entries, so the last line gets its own.
    return l.join(kCrLf) + kCrLf;
}

// Sends the text as a single form field in Latin-1, one byte per character, so "é" becomes "%E9".
QByteArray ReportPostBody(const QString& text)
{
    // The form encoding: every reserved byte escaped, a space as "+".
    QByteArray encoded = text.toLatin1().toPercentEncoding(QByteArray(" "));
    // Spaces were exempted above so they can be replaced here. A plus sign in the text is already
    // "%2B" by now, so the two stay distinct: "a b+c" becomes "a+b%2Bc".
    encoded.replace(' ', '+');
    return QByteArrayLiteral("system_info=") + encoded;
}

} // namespace zorvex::osmaro
