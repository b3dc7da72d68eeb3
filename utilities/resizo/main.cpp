/*
 * Starts the resize window, or with --run works through a folder without showing it from here. The
 * arguments are parsed twice: first before QApplication exists, so that help and mistakes can be
 * answered without it, then from the list Qt has left. Only the second result sets up the form,
 * and both passes use readFormat, so they agree on the formats.
 */
#include "utilities/framework/util_command_line.h"
#include "utilities/resizo/frm_resize.h"

#include <QApplication>

namespace {

QString resizoUsage()
{
    // These texts describe what frm_resize.cpp does with page names, existing targets and errors;
    // a change there has to be repeated here.
    return zorvex::TUtilCommandLine::BatchUsage(
        QStringLiteral("Resizo [--source PATH] [--target FOLDER] [--format png|tiff|cmp] [--run [--answer yes|no]]"),
        QStringLiteral("Shrinks the TIFF files of a folder (pages of 10000 pixels or more), brings them to 8 bits\n"
                       "per pixel and saves them in the target folder. A source file resizes every TIFF file in\n"
                       "its folder, not that file alone. Every page of a file is kept, resized alike: a TIFF\n"
                       "target holds them all; a PNG target holds one page, so a file of several pages gives\n"
                       "one PNG file per page, \"<name> - Page <n>.png\", numbered so that the pages sort in\n"
                       "order (\"Page 01\" to \"Page 12\" for twelve pages)."),
        QStringLiteral("  --format NAME     png (the default) or tiff; cmp (LEAD) cannot be written here and is\n"
                       "                    refused file by file\n"),
        QStringLiteral("                    an existing target file is overwritten without a question; no\n"
                       "                    skips a file whose target would be the file itself (a TIFF target\n"
                       "                    in the source folder), counting it as an error, and ends the run\n"
                       "                    at an error; yes replaces that file and goes on after an error\n"));
}

// The --format given, checked; png when none is given.
bool readFormat(const QString& name, zorvex::TfrmResize::TargetFormat& format, QString& error)
{
    using zorvex::TfrmResize;
    // The comparison is exact, so "PNG" in capitals is refused. On a refusal format keeps the
    // value it had and error gets the text.
    if (name.isEmpty() || name == QLatin1String("png"))
        format = TfrmResize::tfPNG;
    else if (name == QLatin1String("tiff") || name == QLatin1String("tif"))
        format = TfrmResize::tfTIFF;
    else if (name == QLatin1String("cmp"))
        format = TfrmResize::tfCMP;
    else {
        error = QStringLiteral("--format takes png, tiff or cmp.");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace zorvex;
    const QStringList arguments = TUtilCommandLine::Arguments(argc, argv);
    if (TUtilCommandLine::AsksForHelp(arguments))
        return TUtilCommandLine::ShowUsage(resizoUsage());
    {
        // Read again below, once Qt has taken out its own options.
        TUtilBatchOptions early;
        QString error;
        TfrmResize::TargetFormat format = TfrmResize::tfPNG;
        // The format is looked at only after a successful parse, so a parse error is not
        // overwritten by a second one.
        const bool parsed
            = TUtilCommandLine::Parse(arguments, true, early, error) && readFormat(early.format, format, error);
        const int exitCode = TUtilCommandLine::PrepareScreen(
            arguments, parsed, error, parsed && early.run, QStringLiteral("--run"), resizoUsage());
        // A negative value means go on; zero or more is the exit code to end with.
        if (exitCode >= 0)
            return exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane Tiff Resize Utility"));
    TUtilBatchOptions options;
    QString error;
    if (!TUtilCommandLine::Parse(QApplication::arguments(), true, options, error))
        return TUtilCommandLine::RefuseArguments(error, resizoUsage());
    TfrmResize::TargetFormat format = TfrmResize::tfPNG;
    if (!readFormat(options.format, format, error))
        return TUtilCommandLine::RefuseArguments(error, resizoUsage());
    // Built after the QApplication, which Qt requires before any widget.
    TfrmResize form;
    form.SetFormat(format);
    if (options.run) {
        // Set before the batch starts, so that its questions are answered from --answer.
        form.OnMessage = TUtilCommandLine::PolicyHandler(options.answerYes, stdout);
        return TUtilCommandLine::RunBatch(form, options);
    }
    // After the window has restored its last file, so that the folders given are the ones used.
    form.show();
    TUtilCommandLine::ApplyFolders(form, options);
    return QApplication::exec();
}
