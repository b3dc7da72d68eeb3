// zorvex-host: the spreadsheet add-in's part. --register LIB, --script FILE, --demo DRAWING, --help.
#include "com_control/host/host_demo.h"
#include "com_control/host/host_script.h"

#include "platform/core/app_folders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

using namespace zorvex;
using namespace zorvex::host;

namespace {

// Printed as it stands by both usage() and help(), so a change to a mode's arguments is made here
// once.
const char* const Usage = "usage: zorvex-host --register LIBRARY\n"
                          "       zorvex-host --script FILE\n"
                          "       zorvex-host --demo DRAWING [WORKBOOK]\n"
                          "       zorvex-host --help\n";

// Goes to stderr with exit code 2, so that a calling script can tell a wrong command line from a
// command that ran and failed, which ends with 1.
int usage()
{
    std::fputs(Usage, stderr);
    return 2;
}

// The usage and every script command with its arguments, on stdout.
int help()
{
    std::fputs(Usage, stdout);
    std::fputs("\n--register LIBRARY  registers the control (needs no display)\n"
               "--script FILE       runs a host script; without a display its windows are drawn off screen\n"
               "--demo DRAWING [WORKBOOK]\n"
               "                    the demo window on the workbook (default\n"
               "                    $XDG_DATA_HOME/Kelvane/Zorvex/Demo.zxwb); needs a display\n"
               "\nScript commands:\n",
        stdout);
    std::fputs(qPrintable(scriptHelp()), stdout);
    std::fflush(stdout);
    return 0;
}

// Flushed at each line, because stdout is held back in blocks when it goes to a pipe or a file;
// the lines said so far are then out even if the process dies later.
void say(const QString& Text)
{
    std::fputs(qPrintable(Text + u'\n'), stdout);
    std::fflush(stdout);
}

// A screen to show windows on: an X or Wayland display, or a Qt platform chosen by the caller.
bool haveScreen()
{
    // A variable that is set but empty counts as not set.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

int registerControl(const QString& Library)
{
    QString error;
    // The path is made absolute first, so a library named relative to the current folder is
    // registered by its full path.
    if (!TZorvexHostControl::registerLibrary(QFileInfo(Library).absoluteFilePath(), error)) {
        say(QStringLiteral("register failed: ") + error);
        return 1;
    }
    say(QStringLiteral("registered ") + TZorvexHostControl::registeredLibrary());
    return 0;
}

int runScriptFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        say(QStringLiteral("cannot read ") + FileName);
        return 1;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    TZorvexHostControl control;
    TZorvexModalDriver driver;
    TZorvexHostScript script(control, driver);
    QString error;
    const bool ok = script.run(lines, error);
    // The script's output is printed whether or not it passed, so a failed run still shows the
    // lines that led up to the error.
    for (const QString& line : script.Output)
        say(line);
    // Released by hand while the script and the driver still exist; left to the destructors, those
    // two would go before the control.
    control.release();
    if (!ok) {
        say(QStringLiteral("script failed: ") + error);
        return 1;
    }
    say(QStringLiteral("script passed"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before the count below, since --help alone gives argc 2 and would otherwise end as a
    // wrong command line.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return help();
    if (argc < 3)
        return usage();
    const char* mode = argv[1];

    // Registering shows no window: it needs no screen at all.
    if (std::strcmp(mode, "--register") == 0) {
        QCoreApplication app(argc, argv);
        return registerControl(QCoreApplication::arguments().at(2));
    }
    // This test and the platform setting below must come before the QApplication, which picks its
    // platform when constructed and ends the process when it can't connect to a display.
    if (std::strcmp(mode, "--demo") == 0 && !haveScreen()) {
        std::fputs("zorvex-host: the demo window needs a display (run it on a desktop, or under xvfb-run).\n", stderr);
        return 1;
    }
    // A script answers the control's windows itself: without a display they are drawn off screen.
    if (std::strcmp(mode, "--script") == 0 && !haveScreen())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (std::strcmp(mode, "--script") == 0)
        return runScriptFile(args[2]);
    if (std::strcmp(mode, "--demo") == 0) {
        // Without a third argument the demo opens its own workbook under the user's data folder.
        const QString book = args.size() > 3
            ? args[3]
            : QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Demo.zxwb"));
        return runDemo(QFileInfo(args[2]).absoluteFilePath(), QFileInfo(book).absoluteFilePath());
    }
    // Reached by an unknown mode that came with at least one argument.
    return usage();
}
