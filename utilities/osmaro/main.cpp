/*
 * Chooses between printing the machine's report as text and opening the window. The arguments are
 * parsed twice: first in raw form, before a QApplication exists, so that help and errors can end
 * the program early, and again after Qt has removed its own options. The report path collects and
 * prints without creating the form, while the window path leaves collecting to the form's show
 * event.
 */
#include "utilities/framework/util_command_line.h"
#include "utilities/osmaro/frm_win_ver.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

QString osmaroUsage()
{
    return QStringLiteral(
        "Usage: Osmaro [--report]\n"
        "\n"
        "Shows the facts of this machine (system, processor, memory, drives, programs) in a window,\n"
        "from which the report can be sent to the \"Report Server\" of Utilities.ini, section \"Osmaro\",\n"
        "after it has been shown.\n"
        "\n"
        "  --report     prints the report and exits, without the window (no display needed)\n"
        "  -h, --help   shows this text\n");
}

// The command line: --report or nothing. False with the error for anything else.
bool parseArguments(const QStringList& arguments, bool& report, QString& error)
{
    QCommandLineParser parser;
    const QCommandLineOption reportOption(QStringLiteral("report"), QStringLiteral("Print the report and exit."));
    parser.addOption(reportOption);
    // parse() reports a failure to the caller, whereas process() would end the program itself.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return false;
    }
    report = parser.isSet(reportOption);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace zorvex;
    const QStringList arguments = TUtilCommandLine::Arguments(argc, argv);
    if (TUtilCommandLine::AsksForHelp(arguments))
        return TUtilCommandLine::ShowUsage(osmaroUsage());
    {
        // Read again below, once Qt has taken out its own options.
        bool report = false;
        QString error;
        const bool parsed = parseArguments(arguments, report, error);
        const int exitCode = TUtilCommandLine::PrepareScreen(
            arguments, parsed, error, parsed && report, QStringLiteral("--report"), osmaroUsage());
        // A negative value means carry on; zero or more is the exit code.
        if (exitCode >= 0)
            return exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Osmaro"));
    bool report = false;
    QString error;
    if (!parseArguments(QApplication::arguments(), report, error))
        return TUtilCommandLine::RefuseArguments(error, osmaroUsage());
    if (report) {
        const QString text = osmaro::ReportText(osmaro::TSystemCollector().Collect());
        // ReportText already ends with a line break and fputs adds none.
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    // Declared after app, so the form is destroyed before the application object.
    Tfrm_WinVer form;
    form.show();
    return QApplication::exec();
}
