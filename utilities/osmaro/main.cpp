#include "utilities/osmaro/frm_win_ver.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Osmaro"));
    QCommandLineParser parser;
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Print the report and exit."));
    parser.addOption(report);
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(parser.errorText()));
        return 2;
    }
    using namespace zorvex;
    if (parser.isSet(report)) {
        const QString text = osmaro::ReportText(osmaro::TSystemCollector().Collect());
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    Tfrm_WinVer form;
    form.show();
    return QApplication::exec();
}
