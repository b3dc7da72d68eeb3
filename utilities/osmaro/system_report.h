#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// What Osmaro reports about the machine, gathered from Linux sources, and the report text it posts.
// The collector reads below a root folder (normally "/"), so tests give it fixture files.
namespace zorvex::osmaro {

struct TDriveRow {
    QString Drive;
    QString Serial;
    QString BytesPerSector;
    QString SectorsPerCluster;
    QString Clusters;
    QString BusType;
};

struct TProductInfo {
    bool Installed = false;
    QString Build = QStringLiteral("unknown");
    QString Theme = QStringLiteral("unknown");
    bool UseStyles = true;
};

struct TSystemFacts {
    QString WindowsName; // the system's name
    bool Is64Bit = false;
    QString UserName;
    bool Administrator = false;
    bool PowerUser = false;
    QString Platform;
    QString MajorVersion;
    QString MinorVersion;
    QString BuildNumber;
    QString CSDVersion;
    QString ComputerName;
    QString Organization;
    QString TotalMemory;
    QString AvailableMemory;
    QString CpuName;
    QString CpuVendor;
    QString CpuSpeed;
    QString InstalledCpus;
    QString LastDrive = QStringLiteral("None");
    QStringList Path;
    int ExcelVersion = 0;
    QString AcrobatCurVer;
    QString AcrobatCommand;
    QString AcrobatCommand7;
    QString PublicIniPath;
    QString UserIniPath;
    QString PublicAppDataPath;
    QString UserAppDataPath;
    TProductInfo Zorvex;
    TProductInfo Gravimo;
    std::vector<TDriveRow> Drives;
};

// Memory and speed texts.
QString TotalMemoryText(qint64 bytes); // nearest GB
QString AvailableMemoryText(qint64 bytes); // whole MB
QString CpuSpeedText(int mhz); // "x.xxx GHz"

// Bus names by the storage bus numbers.
QString BusName(int busType);
// The bus number of a udev ID_BUS value.
int BusTypeOfUdev(const QString& idBus);

// The product theme name of a theme number for a build ("9.1.6.0"); excelVersion picks the
// default for -1.
QString ThemeName(const QString& build, int theme, int excelVersion);

// Parsers of the /proc and /etc files.
qint64 MemInfoBytes(const QByteArray& meminfo, const QByteArray& key);
QString OsReleaseName(const QByteArray& osRelease);
struct TCpuInfo {
    QString Name;
    QString Vendor;
    int Mhz = 0;
    int Count = 0;
};
TCpuInfo ParseCpuInfo(const QByteArray& cpuinfo);

class TSystemCollector {
public:
    explicit TSystemCollector(QString root = QStringLiteral("/"));

    // The facts; a source that fails leaves its text empty, "Unknown" or "unknown".
    TSystemFacts Collect() const;
    // Fixed disks of /sys/block with their udev bus names; optical, removable, USB and FireWire
    // devices and virtual ones are left out, and every fixed disk is listed.
    std::vector<TDriveRow> Drives() const;

private:
    QString file(const QString& path) const;
    QByteArray read(const QString& path) const;
    QString root_;
};

// The report text, CR LF after every line.
QString ReportText(const TSystemFacts& facts);
// "system_info=" and the text in the form encoding, as Latin-1 bytes.
QByteArray ReportPostBody(const QString& text);

} // namespace zorvex::osmaro
