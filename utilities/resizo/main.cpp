#include "utilities/framework/util_command_line.h"
#include "utilities/resizo/frm_resize.h"

#include <QApplication>

namespace {

QString resizoUsage()
{
    return zorvex::TUtilCommandLine::BatchUsage(
        QStringLiteral("Resizo [--source PATH] [--target FOLDER] [--format png|tiff|cmp] [--run [--answer yes|no]]"),
        QStringLiteral("Shrinks the TIFF files of a folder (pages of 10000 pixels or more), brings them to 8 bits\n"
                       "per pixel and saves them in the target folder. A source file resizes every TIFF file in\n"
                       "its folder, not that file alone."),
        QStringLiteral("  --format NAME     png (the default) or tiff; cmp (LEAD) cannot be written here and is\n"
                       "                    refused file by file\n"));
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace zorvex;
    if (TUtilCommandLine::AsksForHelp(TUtilCommandLine::Arguments(argc, argv)))
        return TUtilCommandLine::ShowUsage(resizoUsage());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane Tiff Resize Utility"));
    TUtilBatchOptions options;
    QString error;
    if (!TUtilCommandLine::Parse(QApplication::arguments(), true, options, error))
        return TUtilCommandLine::RefuseArguments(error, resizoUsage());
    TfrmResize form;
    if (options.format == QLatin1String("png"))
        form.SetFormat(TfrmResize::tfPNG);
    else if (options.format == QLatin1String("tiff") || options.format == QLatin1String("tif"))
        form.SetFormat(TfrmResize::tfTIFF);
    else if (options.format == QLatin1String("cmp"))
        form.SetFormat(TfrmResize::tfCMP);
    else if (!options.format.isEmpty())
        return TUtilCommandLine::RefuseArguments(QStringLiteral("--format takes png, tiff or cmp."), resizoUsage());
    if (options.run) {
        form.OnMessage = TUtilCommandLine::PolicyHandler(options.answerYes, stdout);
        return TUtilCommandLine::RunBatch(form, options);
    }
    // After the window has restored its last file, so that the folders given are the ones used.
    form.show();
    TUtilCommandLine::ApplyFolders(form, options);
    return QApplication::exec();
}
