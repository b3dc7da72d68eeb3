#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace zorvex {
namespace {

struct ProgramOutput {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program on a machine without a display unless it is given the offscreen one: help must
// answer before the window system is reached.
ProgramOutput runProgram(const QString& program, const QStringList& arguments, bool display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), display ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError()) };
}

struct Program {
    const char* path;
    const char* name;
};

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
            EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: ") + QString::fromLatin1(p.name) + QLatin1Char(' ')))
                << label << run.out.toStdString();
            EXPECT_TRUE(run.out.contains(QStringLiteral("-h, --help"))) << label;
        }
    }
}

TEST(UtilityCommandLine, UnknownOptionIsNamedWithTheUsage)
{
    for (const Program& p : kPrograms) {
        const ProgramOutput run = runProgram(QString::fromLatin1(p.path), { QStringLiteral("--bogus") }, true);
        EXPECT_EQ(run.exitCode, 2) << p.name;
        EXPECT_TRUE(run.err.contains(QStringLiteral("Unknown option 'bogus'.\n"))) << p.name << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: ") + QString::fromLatin1(p.name))) << p.name;
        EXPECT_TRUE(run.out.isEmpty()) << p.name << run.out.toStdString();
    }
}

} // namespace
} // namespace zorvex
