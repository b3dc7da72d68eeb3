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
        "  --report     prints the report and exits, without the window\n"
        "  -h, --help   shows this text\n");
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace zorvex;
    if (TUtilCommandLine::AsksForHelp(TUtilCommandLine::Arguments(argc, argv)))
        return TUtilCommandLine::ShowUsage(osmaroUsage());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Osmaro"));
    QCommandLineParser parser;
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Print the report and exit."));
    parser.addOption(report);
    if (!parser.parse(QApplication::arguments()))
        return TUtilCommandLine::RefuseArguments(parser.errorText(), osmaroUsage());
    if (!parser.positionalArguments().isEmpty())
        return TUtilCommandLine::RefuseArguments(
            QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first(), osmaroUsage());
    if (parser.isSet(report)) {
        const QString text = osmaro::ReportText(osmaro::TSystemCollector().Collect());
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    Tfrm_WinVer form;
    form.show();
    return QApplication::exec();
}
