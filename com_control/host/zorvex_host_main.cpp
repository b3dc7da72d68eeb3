// zorvex-host: the spreadsheet add-in's part. --register LIB, --script FILE, --demo DRAWING.
#include "com_control/host/host_demo.h"
#include "com_control/host/host_script.h"

#include "platform/core/app_folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace zorvex;
using namespace zorvex::host;

namespace {

int usage()
{
    std::fputs("usage: zorvex-host --register LIBRARY\n"
               "       zorvex-host --script FILE\n"
               "       zorvex-host --demo DRAWING [WORKBOOK]\n",
        stderr);
    return 2;
}

void say(const QString& Text)
{
    std::fputs(qPrintable(Text + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3)
        return usage();
    const QString mode = args[1];
    QString error;

    if (mode == QLatin1String("--register")) {
        if (!TZorvexHostControl::registerLibrary(QFileInfo(args[2]).absoluteFilePath(), error)) {
            say(QStringLiteral("register failed: ") + error);
            return 1;
        }
        say(QStringLiteral("registered ") + TZorvexHostControl::registeredLibrary());
        return 0;
    }

    TZorvexHostControl control;
    if (mode == QLatin1String("--script")) {
        QFile file(args[2]);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            say(QStringLiteral("cannot read ") + args[2]);
            return 1;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        TZorvexModalDriver driver;
        TZorvexHostScript script(control, driver);
        const bool ok = script.run(lines, error);
        for (const QString& line : script.Output)
            say(line);
        control.release();
        if (!ok) {
            say(QStringLiteral("script failed: ") + error);
            return 1;
        }
        say(QStringLiteral("script passed"));
        return 0;
    }

    if (mode == QLatin1String("--demo")) {
        if (!control.create(error)) {
            say(error);
            return 1;
        }
        const QString book = args.size() > 3
            ? args[3]
            : QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Demo.zxwb"));
        QDir().mkpath(QFileInfo(book).absolutePath());
        std::vector<com::VARIANT> version {com::variantI4(16)};
        control.put(QStringLiteral("ExcelVersion"), version, error);
        std::vector<com::VARIANT> setVersion {com::variantBstr(QStringLiteral("7.0.0")), com::variantBool(true)};
        com::VARIANT result;
        control.call(QStringLiteral("digitize_setVersion"), setVersion, result, error);
        com::VariantClear(&setVersion[0]);
        const int code = runDemo(control, QFileInfo(args[2]).absoluteFilePath(), book);
        control.release();
        return code;
    }
    return usage();
}
