/*
 * Lets a batch program be driven from the command line, with or without a display. Arguments and
 * the help and screen checks work on plain strings and so can run before the application object
 * exists, while Parse turns the same strings into options. RunBatch then puts those options into
 * the window, calls its DoIt and turns the outcome into an exit code. PolicyHandler supplies the
 * answers that a user would otherwise click.
 */
#include "utilities/framework/util_command_line.h"

#include "utilities/framework/util_base.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLineEdit>

namespace zorvex {

// Decodes with the locale's 8-bit encoding, so file names with accented letters arrive intact.
QStringList TUtilCommandLine::Arguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Has to come before Parse, which defines no help option and would report --help as unknown. The
// search stops at "--", after which words are no longer options.
bool TUtilCommandLine::AsksForHelp(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            break;
        if (arguments[i] == QLatin1String("-h") || arguments[i] == QLatin1String("--help"))
            return true;
    }
    return false;
}

int TUtilCommandLine::ShowUsage(const QString& usage)
{
    std::fputs(usage.toUtf8().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

// Standard output stays free of the error text, and code 2 keeps a wrong call apart from a run
// that failed with 1.
int TUtilCommandLine::RefuseArguments(const QString& error, const QString& usage)
{
    std::fprintf(stderr, "%s\n\n%s", qUtf8Printable(error), qUtf8Printable(usage));
    std::fflush(stderr);
    return 2;
}

// Checks only that a variable is set and not empty; it does not try to connect, so a stale DISPLAY
// still counts as a screen.
bool TUtilCommandLine::HaveScreen(const QStringList& arguments)
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            break;
        if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
            return true;
    }
    return false;
}

// The order of the tests matters: bad arguments are reported before windowless is looked at, since
// that flag means little if parsing failed. A result of 0 or more is an exit code, and -1 means
// carry on.
int TUtilCommandLine::PrepareScreen(const QStringList& arguments, bool parsed, const QString& argumentError,
    bool windowless, const QString& windowlessOption, const QString& usage)
{
    if (HaveScreen(arguments))
        return -1;
    if (!parsed)
        return RefuseArguments(argumentError, usage);
    if (windowless) {
        // Qt reads this variable when the application object is created, so setting it later would
        // have no effect.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return -1;
    }
    // With windowlessOption "--run" the bracket reads "(run it on a desktop, or give --run to work
    // without the window)"; with an empty one it closes after "desktop".
    QString text = QFileInfo(arguments.value(0)).fileName()
        + QStringLiteral(": the window needs a display (run it on a desktop");
    if (!windowlessOption.isEmpty())
        text += QStringLiteral(", or give ") + windowlessOption + QStringLiteral(" to work without the window");
    std::fprintf(stderr, "%s).\n", qUtf8Printable(text));
    std::fflush(stderr);
    return 1;
}

// ownOptions and answers are inserted as they are, so non-empty text must bring its own
// indentation and end with a line break, or the next option would join its last line.
QString TUtilCommandLine::BatchUsage(
    const QString& synopsis, const QString& purpose, const QString& ownOptions, const QString& answers)
{
    return QStringLiteral("Usage: ") + synopsis + QStringLiteral("\n\n") + purpose + QStringLiteral("\n\n")
        + QStringLiteral("  --source PATH     the source folder, or a file in it: a file stands for its whole\n"
                         "                    folder\n"
                         "  --target FOLDER   where the new files go (default: the source folder)\n")
        + ownOptions
        + QStringLiteral("  --run             runs at once without the window (no display needed); exit\n"
                         "                    code 0 when every file went well, 1 otherwise\n"
                         "  --answer yes|no   the answer to every question of the run (default no):\n")
        + answers
        + QStringLiteral("  -h, --help        shows this text\n"
                         "\n"
                         "Without --run the window opens with the folders given (a display is needed).\n");
}

// Writes options only after every check has passed, so a failed parse leaves them as they were and
// fills error instead. Without withFormat, --format is not registered and is refused as unknown.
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
    // parse() reports a failure to the caller, whereas process() would print the message and end
    // the program by itself.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return false;
    }
    // A missing --answer yields the default "no", which passes the test below. Case does not
    // matter: "YES" is accepted as yes.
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

// Yes is looked for before Cancel, so a box with Yes, No and Cancel gets No under a "no" policy
// and the run goes on. A box with OK and Cancel gets Cancel, and one with neither Yes nor Cancel
// is just acknowledged. The handler keeps the out pointer, so that stream must stay open as long
// as the handler is in use.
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

void TUtilCommandLine::ApplyFolders(TfrmUtil_Base& form, const TUtilBatchOptions& options)
{
    // The target goes in first: both source calls copy the source folder into an empty target box,
    // and must find a given target already there.
    if (!options.target.isEmpty())
        form.edtTarget->setText(options.target);
    if (options.source.isEmpty())
        return;
    // A source that is not there is kept as the folder, so that the run names it as missing
    // instead of working on the folder above it.
    if (QFileInfo(options.source).isDir() || !QFileInfo::exists(options.source))
        form.ChooseSourceFolder(options.source);
    else
        form.ChooseSourceFile(QFileInfo(options.source).absoluteFilePath());
}

// The result is read as soon as DoIt returns, so DoIt has to finish the run before returning. On a
// fresh form the success flag is false, so a run refused by its checks gives 1.
int TUtilCommandLine::RunBatch(TfrmUtil_Base& form, const TUtilBatchOptions& options)
{
    ApplyFolders(form, options);
    form.DoIt();
    return form.LastRunSucceeded() ? 0 : 1;
}

} // namespace zorvex
