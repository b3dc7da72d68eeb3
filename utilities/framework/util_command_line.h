#pragma once

#include "utilities/framework/util_adv.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace zorvex {

class TfrmUtil_Base;

// A batch program's command line: --source <file or folder>, --target <folder>, --format <name>
// (programs that offer one), --run to start the run at once and --answer yes|no, the answer given
// to every question the run asks (no by default). Without --run the window opens as usual. A
// source file stands for its folder: the run takes every file of the folder that the program
// converts.
struct TUtilBatchOptions {
    QString source;
    QString target;
    QString format;
    bool run = false;
    bool answerYes = false;
};

class TUtilCommandLine {
public:
    // The arguments as the program was given them, program first. Read before the window system
    // is reached, so that --help answers on a machine without a display.
    static QStringList Arguments(int argc, char* argv[]);
    // -h or --help is among the arguments (the program's own name aside).
    static bool AsksForHelp(const QStringList& arguments);
    // Prints the usage on standard output: the answer to --help, exit code 0.
    static int ShowUsage(const QString& usage);
    // Prints what was wrong and the usage on standard error: exit code 2.
    static int RefuseArguments(const QString& error, const QString& usage);
    // Windows can be shown: an X or Wayland display, a Qt platform named by QT_QPA_PLATFORM, or
    // Qt's own -platform option among the arguments.
    static bool HaveScreen(const QStringList& arguments);
    // Called before the application object is made, while Qt has not reached for a display yet.
    // With a screen nothing happens. Without one: arguments that did not parse are refused here
    // (argumentError, exit 2), a program working without its window (windowless: --run, --report)
    // is drawn off screen, and one that would open its window says that it needs a display and
    // which option (windowlessOption) runs without it (exit 1). -1 when the program goes on.
    static int PrepareScreen(const QStringList& arguments, bool parsed, const QString& argumentError, bool windowless,
        const QString& windowlessOption, const QString& usage);
    // The usage of a batch program: its synopsis, what it does, its own lines (--format), the
    // options all batch programs share and, under --answer, what its answers do.
    static QString BatchUsage(
        const QString& synopsis, const QString& purpose, const QString& ownOptions, const QString& answers);

    // False with a message ("Unknown option 'x'.") for an unknown option or answer.
    static bool Parse(const QStringList& arguments, bool withFormat, TUtilBatchOptions& options, QString& error);
    // Answers boxes by the policy and prints each one's text.
    static TUtilMessageHandler PolicyHandler(bool answerYes, std::FILE* out);
    // Puts the folders of the options in the window: a folder as the source, a file as the file
    // chosen in the source dialog.
    static void ApplyFolders(TfrmUtil_Base& form, const TUtilBatchOptions& options);
    // Runs the window's batch from the options: 0 when the run completed without errors, 1 after
    // errors, a cancel, or when no run took place.
    static int RunBatch(TfrmUtil_Base& form, const TUtilBatchOptions& options);
};

} // namespace zorvex
