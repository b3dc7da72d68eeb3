#include "utilities/convert/frm_convert.h"
#include "utilities/framework/util_command_line.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CPC Conversion Utility"));
    using namespace zorvex;
    TUtilBatchOptions options;
    QString error;
    if (!TUtilCommandLine::Parse(QApplication::arguments(), false, options, error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 2;
    }
    TfrmConvert form;
    if (options.run) {
        form.OnMessage = TUtilCommandLine::PolicyHandler(options.answerYes, stdout);
        return TUtilCommandLine::RunBatch(form, options);
    }
    if (!options.source.isEmpty())
        form.ChooseSourceFile(options.source);
    if (!options.target.isEmpty())
        form.edtTarget->setText(options.target);
    form.show();
    return QApplication::exec();
}
