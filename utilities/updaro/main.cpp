/*
 * Runs the updater from command line to exit code. Help and unknown options are answered before a
 * QApplication exists; after that the window does the work inside the event loop. The exit code
 * comes from the loop first, then from whether the update was started.
 */
#include "utilities/framework/util_command_line.h"
#include "utilities/updaro/frm_update.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>

int main(int argc, char* argv[])
{
    using namespace zorvex;
    const QStringList given = TUtilCommandLine::Arguments(argc, argv);
    if (TUtilCommandLine::AsksForHelp(given))
        return TUtilCommandLine::ShowUsage(TUpdateArguments::Usage());
    {
        const QString option = TUpdateArguments::UnknownOption(given.mid(1));
        const int exitCode = TUtilCommandLine::PrepareScreen(given, option.isEmpty(),
            QStringLiteral("Unknown option '") + option + QStringLiteral("'."), false, QString(),
            TUpdateArguments::Usage());
        if (exitCode >= 0)
            return exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updaro"));
    // Read again because QApplication takes out the options Qt itself understands.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const QString option = TUpdateArguments::UnknownOption(arguments);
    if (!option.isEmpty())
        return TUtilCommandLine::RefuseArguments(
            QStringLiteral("Unknown option '") + option + QStringLiteral("'."), TUpdateArguments::Usage());
    TForm1 form(arguments);
    // Queued, so a Finished emitted before exec() starts still ends the loop; a direct quit() at
    // that point would be lost.
    QObject::connect(&form, &TForm1::Finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    const int exitCode = QApplication::exec();
    // Arguments of the wrong count end the updater silently, as nothing was asked of it.
    if (form.CloseIt() || exitCode != 0)
        return exitCode;
    return form.UpdateStarted() ? 0 : 1;
}
