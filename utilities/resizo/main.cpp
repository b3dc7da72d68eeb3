#include "utilities/framework/util_command_line.h"
#include "utilities/resizo/frm_resize.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane Tiff Resize Utility"));
    using namespace zorvex;
    TUtilBatchOptions options;
    QString error;
    if (!TUtilCommandLine::Parse(QApplication::arguments(), true, options, error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 2;
    }
    TfrmResize form;
    if (options.format == QLatin1String("png"))
        form.SetFormat(TfrmResize::tfPNG);
    else if (options.format == QLatin1String("tiff") || options.format == QLatin1String("tif"))
        form.SetFormat(TfrmResize::tfTIFF);
    else if (options.format == QLatin1String("cmp") || options.format.isEmpty())
        form.SetFormat(TfrmResize::tfCMP);
    else {
        std::fprintf(stderr, "--format takes cmp, png or tiff.\n");
        return 2;
    }
    if (options.run) {
        form.OnMessage = TUtilCommandLine::PolicyHandler(options.answerYes, stdout);
        return TUtilCommandLine::RunBatch(form, options);
    }
    if (!options.source.isEmpty() || !options.target.isEmpty()) {
        form.edtSource->setText(options.source);
        form.edtTarget->setText(options.target);
    }
    form.show();
    return QApplication::exec();
}
