/*
 * Starts the CPC conversion either as a window or as a batch run without questions to the user.
 * The arguments are parsed twice: once before QApplication exists, because the screen has to be
 * prepared first, and once more from the list Qt leaves after removing its own options. With --run
 * the form is handed to RunBatch with a message handler in place; otherwise the window is shown
 * and the given folders are applied to it.
 */
#include "utilities/convert/frm_convert.h"
#include "utilities/framework/util_command_line.h"

#include <QApplication>

namespace {

QString convertUsage()
{
    return zorvex::TUtilCommandLine::BatchUsage(
        QStringLiteral("convert [--source PATH] [--target FOLDER] [--run [--answer yes|no]]"),
        QStringLiteral("Converts the CPC files of a folder to TIFF files, one run of the converter command per file.\n"
                       "The command is set in Utilities.ini, section \"CPC Conversion\", key \"Converter Command\".\n"
                       "A source file converts every file of its type in its folder; a source folder, every .cpc\n"
                       "and .cpi file in it. Relative paths are taken from the folder convert is started in.\n"
                       "A converter that ends with an exit code other than 0 has failed: what it wrote is removed\n"
                       "and the run ends there with that error."),
        QString(),
        QStringLiteral("                    no keeps a TIFF file that already exists and skips its CPC file;\n"
                       "                    yes replaces it\n"));
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace zorvex;
    // Taken from argc and argv directly, since help has to be answered before any QApplication is
    // constructed.
    const QStringList arguments = TUtilCommandLine::Arguments(argc, argv);
    if (TUtilCommandLine::AsksForHelp(arguments))
        return TUtilCommandLine::ShowUsage(convertUsage());
    {
        // Read again below, once Qt has taken out its own options.
        TUtilBatchOptions early;
        QString error;
        // A failed parse does not end the program here: the result and the error text go to
        // PrepareScreen, and early.run counts only when parsing succeeded.
        const bool parsed = TUtilCommandLine::Parse(arguments, false, early, error);
        const int exitCode = TUtilCommandLine::PrepareScreen(
            arguments, parsed, error, parsed && early.run, QStringLiteral("--run"), convertUsage());
        // A negative value means carry on; zero or above is the program's exit code.
        if (exitCode >= 0)
            return exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CPC Conversion Utility"));
    TUtilBatchOptions options;
    QString error;
    if (!TUtilCommandLine::Parse(QApplication::arguments(), false, options, error))
        return TUtilCommandLine::RefuseArguments(error, convertUsage());
    TfrmConvert form;
    if (options.run) {
        // Set before the run starts, so the form's messages go to this handler instead of opening
        // a dialog. convertFile replaces an existing TIFF only if the handler answers Yes.
        form.OnMessage = TUtilCommandLine::PolicyHandler(options.answerYes, stdout);
        return TUtilCommandLine::RunBatch(form, options);
    }
    // After the window has restored its last file, so that the folders given are the ones used.
    form.show();
    TUtilCommandLine::ApplyFolders(form, options);
    return QApplication::exec();
}
