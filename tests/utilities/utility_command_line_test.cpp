/*
 * Starts the four utility programs as real processes and checks their exit code, standard output
 * and standard error. Each test walks a table, hands one command line at a time to runProgram and
 * compares the ProgramOutput that comes back. Together the tests pin the exit codes: 0 for help, 1
 * when a window is needed but there is no display, 2 for an unknown option.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace zorvex {
namespace {

struct ProgramOutput {
    // Outside the codes the tests expect (0, 1 and 2). runProgram gives the same -1 for a crash,
    // so a crashed program cannot pass for one that exited by itself.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program on a machine without a display (no display variable, no Qt platform chosen)
// unless it is given the offscreen one.
ProgramOutput runProgram(const QString& program, const QStringList& arguments, bool display)
{
    QProcess p;
    // Starts from the inherited environment so that settings such as library search paths survive,
    // and drops just the variables that would tie the result to the machine's own display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // EXPECT, not ASSERT: ASSERT leaves with a plain return, which does not compile in a function
    // that returns a value.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError()) };
}

struct Program {
    const char* path;
    const char* name;
};

// The names are compared with the usage text case by case, so "convert" has to stay in lower case.
const Program kPrograms[] = {
    { CONVERT_PROGRAM, "convert" },
    { RESIZO_PROGRAM, "Resizo" },
    { OSMARO_PROGRAM, "Osmaro" },
    { UPDARO_PROGRAM, "Updaro" },
};

TEST(UtilityCommandLine, HelpPrintsTheUsageWithoutADisplay)
{
    for (const Program& p : kPrograms) {
        for (const char* option : { "--help", "-h" }) {
            const ProgramOutput run = runProgram(QString::fromLatin1(p.path), { QString::fromLatin1(option) }, false);
            const std::string label = std::string(p.name) + " " + option;
            EXPECT_EQ(run.exitCode, 0) << label << run.err.toStdString();
            // The space after the name makes the whole name match: "Usage: converter" would not
            // pass for "convert".
            EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: ") + QString::fromLatin1(p.name) + QLatin1Char(' ')))
                << label << run.out.toStdString();
            EXPECT_TRUE(run.out.contains(QStringLiteral("-h, --help"))) << label;
        }
    }
}

TEST(UtilityCommandLine, UnknownOptionIsNamedWithTheUsage)
{
    for (const bool display : { true, false }) {
        for (const Program& p : kPrograms) {
            const std::string label = std::string(p.name) + (display ? " with" : " without") + " a display";
            const ProgramOutput run = runProgram(QString::fromLatin1(p.path), { QStringLiteral("--bogus") }, display);
            EXPECT_EQ(run.exitCode, 2) << label;
            // The message names the option without its dashes: --bogus is reported as 'bogus'.
            EXPECT_TRUE(run.err.contains(QStringLiteral("Unknown option 'bogus'.\n")))
                << label << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: ") + QString::fromLatin1(p.name))) << label;
            EXPECT_TRUE(run.out.isEmpty()) << label << run.out.toStdString();
        }
    }
}

// Without a display a window cannot open: the program says so, and names the option that works
// without the window.
TEST(UtilityCommandLine, WindowWithoutADisplayIsRefusedPlainly)
{
    struct Case {
        const char* path;
        QStringList arguments;
        const char* text;
    };
    const Case cases[] = {
        { CONVERT_PROGRAM, {}, "convert: the window needs a display (run it on a desktop, or give --run" },
        { RESIZO_PROGRAM, { QStringLiteral("--format"), QStringLiteral("tiff") },
            "Resizo: the window needs a display (run it on a desktop, or give --run" },
        { OSMARO_PROGRAM, {}, "Osmaro: the window needs a display (run it on a desktop, or give --report" },
        { UPDARO_PROGRAM,
            { QStringLiteral("u"), QStringLiteral("f"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("h"),
                QStringLiteral("p"), QStringLiteral("x") },
            "Updaro: the window needs a display (run it on a desktop)." },
    };
    for (const Case& c : cases) {
        const ProgramOutput run = runProgram(QString::fromLatin1(c.path), c.arguments, false);
        EXPECT_EQ(run.exitCode, 1) << c.text << run.err.toStdString();
        // startsWith also proves that nothing, such as a Qt platform plugin message, is printed
        // before the program's own text.
        EXPECT_TRUE(run.err.startsWith(QString::fromLatin1(c.text))) << run.err.toStdString();
    }
}

} // namespace
} // namespace zorvex
