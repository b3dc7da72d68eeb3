#include "utilities/framework/util_command_line.h"
#include "utilities/updaro/frm_update.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    using namespace zorvex;
    if (TUtilCommandLine::AsksForHelp(TUtilCommandLine::Arguments(argc, argv)))
        return TUtilCommandLine::ShowUsage(TUpdateArguments::Usage());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updaro"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const QString option = TUpdateArguments::UnknownOption(arguments);
    if (!option.isEmpty())
        return TUtilCommandLine::RefuseArguments(
            QStringLiteral("Unknown option '") + option + QStringLiteral("'."), TUpdateArguments::Usage());
    TForm1 form(arguments);
    form.show();
    return QApplication::exec();
}
