#include "utilities/framework/util_command_line.h"

#include "utilities/framework/util_base.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLineEdit>

namespace zorvex {

bool TUtilCommandLine::Parse(const QStringList& arguments, bool withFormat, TUtilBatchOptions& options, QString& error)
{
    QCommandLineParser parser;
    const QCommandLineOption source(
        QStringLiteral("source"), QStringLiteral("Source file or folder."), QStringLiteral("path"));
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("Target folder."), QStringLiteral("path"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("Target format."), QStringLiteral("name"));
    const QCommandLineOption run(QStringLiteral("run"), QStringLiteral("Start the run at once."));
    const QCommandLineOption answer(QStringLiteral("answer"), QStringLiteral("Answer to every question: yes or no."),
        QStringLiteral("yes|no"), QStringLiteral("no"));
    parser.addOptions({ source, target, run, answer });
    if (withFormat)
        parser.addOption(format);
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return false;
    }
    const QString a = parser.value(answer).toLower();
    if (a != QLatin1String("yes") && a != QLatin1String("no")) {
        error = QStringLiteral("--answer takes yes or no.");
        return false;
    }
    options.source = parser.value(source);
    options.target = parser.value(target);
    options.format = withFormat ? parser.value(format).toLower() : QString();
    options.run = parser.isSet(run);
    options.answerYes = a == QLatin1String("yes");
    return true;
}

TUtilMessageHandler TUtilCommandLine::PolicyHandler(bool answerYes, std::FILE* out)
{
    return [answerYes, out](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons buttons) {
        std::fprintf(out, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
        std::fflush(out);
        if (hasButton(buttons, mbYes))
            return answerYes ? mrYes : mrNo;
        if (hasButton(buttons, mbCancel))
            return answerYes ? mrOk : mrCancel;
        return mrOk;
    };
}

int TUtilCommandLine::RunBatch(TfrmUtil_Base& form, const TUtilBatchOptions& options)
{
    if (!options.target.isEmpty())
        form.edtTarget->setText(options.target);
    if (!options.source.isEmpty()) {
        if (QFileInfo(options.source).isDir()) {
            form.edtSource->setText(options.source);
            if (form.edtTarget->text().isEmpty())
                form.edtTarget->setText(options.source);
        } else {
            form.ChooseSourceFile(QFileInfo(options.source).absoluteFilePath());
        }
    }
    form.DoIt();
    return form.LastRunSucceeded() ? 0 : 1;
}

} // namespace zorvex
