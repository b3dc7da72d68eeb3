/*
 * Tests a file conversion program from outside, with a shell script in place of the real
 * converter. setConverter writes the script and the settings that name it, run starts the program
 * as a child process, and the tests then compare its exit code, its printed text, the files left
 * behind and the log in which the script noted its folder and arguments. Because the settings are
 * read from the test's own data folder, setConverter has to come before run. The last two tests
 * use the program's form directly in this process.
 */
#include "platform/core/ini_file.h"
#include "tests/test_support.h"
#include "utilities/convert/frm_convert.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

namespace zorvex {
namespace {

// What the stand-in converter does after logging its folder and arguments.
enum class Mode { Write, WriteAndFail, WriteAndCrash, Nothing, Slow, CannotStart };

class ConvertProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = dir_.path();
        source_ = path(QStringLiteral("in"));
        target_ = path(QStringLiteral("out"));
        home_ = path(QStringLiteral("home"));
        log_ = path(QStringLiteral("converter.log"));
        QDir().mkpath(source_);
        QDir().mkpath(target_);
        // The script copies this TIFF as its output, so a test can tell a new output from an old
        // one by comparing bytes with it.
        fixture_ = test::corpusPath(QStringLiteral("raster/pillow_g4-fillorder-test.tif"));
    }
    QString path(const QString& name) const { return QDir(root_).filePath(name); }

    // Writes the script and the setting that names it, so a later call switches the behaviour for
    // the next run. The log is left as it is.
    void setConverter(Mode mode)
    {
        QString action;
        switch (mode) {
        case Mode::Write:
            // The converter is called with -O first and the output name second, so $2 is where the
            // output goes. The double quotes keep a name with blanks in one piece.
            action = QStringLiteral("cp '%1' \"$2\"\n").arg(fixture_);
            break;
        case Mode::WriteAndFail:
            action = QStringLiteral("cp '%1' \"$2\"\nexit 3\n").arg(fixture_);
            break;
        case Mode::WriteAndCrash:
            // The copy is finished before the shell kills itself, so a complete file is left by a
            // converter that did not end normally.
            action = QStringLiteral("cp '%1' \"$2\"\nkill -KILL $$\n").arg(fixture_);
            break;
        case Mode::Nothing:
            action = QStringLiteral("exit 0\n");
            break;
        case Mode::Slow:
            // Leaves a partial file and then stays busy for 30 seconds. exec puts sleep in the
            // shell's own process, so ending that one process ends the sleep too.
            action = QStringLiteral("printf partial > \"$2\"\nexec sleep 30\n");
            break;
        case Mode::CannotStart:
            break;
        }
        const QString script = path(QStringLiteral("standin.sh"));
        // printf repeats its format for each argument, so the log gets the working folder and then
        // every argument, one a line. The lines are appended, so those of several runs pile up
        // until a test removes the log.
        test::writeFile(script,
            (QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" >> '") + log_ + QStringLiteral("'\n") + action)
                .toUtf8());
        QDir().mkpath(QDir(home_).filePath(QStringLiteral("Kelvane/Common")));
        IniFile ini(QDir(home_).filePath(QStringLiteral("Kelvane/Common/Utilities.ini")));
        // The script is an argument of /bin/sh and so needs no execute permission. For CannotStart
        // the setting names a program that does not exist, and the script is written but not used.
        ini.writeString(QStringLiteral("CPC Conversion"), QStringLiteral("Converter Command"),
            mode == Mode::CannotStart ? path(QStringLiteral("no-such-converter"))
                                      : QStringLiteral("/bin/sh ") + script);
    }

    struct Result {
        int exitCode = -1;
        QString out;
    };
    Result run(const QStringList& args, const QString& workingFolder = QString())
    {
        QProcess p;
        // With an empty name the child starts in the folder this test itself runs in.
        p.setWorkingDirectory(workingFolder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program looks for Kelvane/Common/Utilities.ini under this folder, which keeps the
        // settings of the person running the tests out of it.
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_);
        // As on a machine without a display: a run needs none.
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CONVERT_PROGRAM), args + QStringList { QStringLiteral("--run") });
        EXPECT_TRUE(p.waitForFinished(60000));
        // Only standard output is handed back, so a message has to be printed there for a test to
        // find it.
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()) };
    }
    // Reading throws when there is no log, so tests that expect no converter to start look for the
    // file instead of calling this. An empty argument would not show, as empty lines are skipped.
    QStringList logLines() const
    {
        return QString::fromUtf8(test::readFile(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir_;
    QString root_, source_, target_, home_, log_, fixture_;
};

TEST_F(ConvertProgram, SameFolderWritesBesideTheSource)
{
    setConverter(Mode::Write);
    test::writeFile(QDir(source_).filePath(QStringLiteral("plan.cpc")), "cpc");
    test::writeFile(QDir(source_).filePath(QStringLiteral("other.cpi")), "cpi");
    // The target is the source folder spelled another way. It still counts as the same folder, so
    // the converter gets a bare output name.
    const Result r = run({ QStringLiteral("--source"), QDir(source_).filePath(QStringLiteral("plan.cpc")),
        QStringLiteral("--target"), source_ + QStringLiteral("/./") });
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Conversion completed successfully.")));
    // The first line is the converter's working folder. It is compared with the canonical path,
    // since the temporary folder may be reached through a link.
    EXPECT_EQ(logLines(),
        (QStringList { QFileInfo(source_).canonicalFilePath(), QStringLiteral("-O"), QStringLiteral("plan.tif"),
            QStringLiteral("plan.cpc") }));
    EXPECT_TRUE(QFileInfo::exists(QDir(source_).filePath(QStringLiteral("plan.tif"))));
    // A file given as the source stands for the files of its type in that folder, so the .cpi file
    // beside it is left alone.
    EXPECT_FALSE(QFileInfo::exists(QDir(source_).filePath(QStringLiteral("other.tif"))));
}

TEST_F(ConvertProgram, FolderSourceTakesBothCpcTypes)
{
    setConverter(Mode::Write);
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    // The extension is matched without regard to case, and the output still gets a lower case
    // .tif.
    test::writeFile(QDir(source_).filePath(QStringLiteral("b.CPI")), "cpi");
    test::writeFile(QDir(source_).filePath(QStringLiteral("c.txt")), "text");
    const Result r = run({ QStringLiteral("--source"), source_, QStringLiteral("--target"), target_ });
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(target_).filePath(QStringLiteral("a.tif"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(target_).filePath(QStringLiteral("b.tif"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(target_).filePath(QStringLiteral("c.tif"))));
}

// The message names the type looked for.
TEST_F(ConvertProgram, NoFilesOfTheTypeNamesTheType)
{
    setConverter(Mode::Write);
    const QString empty = path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    test::writeFile(QDir(empty).filePath(QStringLiteral("notes.txt")), "text");
    const Result r = run({ QStringLiteral("--source"), empty });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("No files of selected type (.cpc or .cpi) found in folder ") + empty + QLatin1Char('.')))
        << r.out.toStdString();
    // The script logs before it does anything else, so no log means that no converter was started.
    EXPECT_FALSE(QFileInfo::exists(log_));
}

// A source that is not there is named, never taken for a file in the folder above it.
TEST_F(ConvertProgram, MissingSourceIsNamed)
{
    setConverter(Mode::Write);
    // This file is here to be picked up by mistake: a run that fell back to the folder of gone.cpi
    // would convert it.
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    for (const QString& missing :
        { path(QStringLiteral("no/such/folder")), QDir(source_).filePath(QStringLiteral("gone.cpi")) }) {
        const Result r = run({ QStringLiteral("--source"), missing, QStringLiteral("--target"), target_ });
        EXPECT_EQ(r.exitCode, 1) << missing.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Source path ") + missing + QStringLiteral(" does not exist.")))
            << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("No files of selected type"))) << r.out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(log_));
    EXPECT_TRUE(QDir(target_).isEmpty());
}

// A converter that ends with an exit code other than 0 has failed, whatever it wrote: its output
// goes, the file is named with the code and the run ends there.
TEST_F(ConvertProgram, AConverterThatFailsIsAnErrorOfItsFile)
{
    struct Case {
        Mode mode;
        const char* code;
    };
    // The second converter is ended by signal 9, which is reported as 128 + 9 = 137.
    for (const Case c : { Case { Mode::WriteAndFail, "3" }, Case { Mode::WriteAndCrash, "137" } }) {
        setConverter(c.mode);
        // The script appends, so the lines of the first case would otherwise be taken for those of
        // the second.
        QFile::remove(log_);
        test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
        // Of the same type and next in order, so it would be converted too if the run went on
        // after a.cpc failed.
        test::writeFile(QDir(source_).filePath(QStringLiteral("b.CPC")), "cpc");
        const Result r = run({ QStringLiteral("--source"), QDir(source_).filePath(QStringLiteral("a.cpc")),
            QStringLiteral("--target"), target_ });
        EXPECT_EQ(r.exitCode, 1) << c.code << r.out.toStdString();
        // The newline after the code is part of the comparison, so 3 cannot match a longer number
        // that begins with it.
        EXPECT_TRUE(
            r.out.contains(QStringLiteral("Error converting file: ") + QDir(source_).filePath(QStringLiteral("a.cpc"))
                + QStringLiteral("\r\nExit Code ") + QString::fromLatin1(c.code) + QLatin1Char('\n')))
            << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("completed"))) << r.out.toStdString();
        EXPECT_TRUE(logLines().contains(QDir(target_).filePath(QStringLiteral("a.tif")))) << c.code;
        EXPECT_FALSE(logLines().contains(QStringLiteral("b.CPC"))) << c.code;
        EXPECT_TRUE(QDir(target_).isEmpty()) << c.code;
    }
}

// Folders given relative to where convert starts name the same folders for the converter, which
// runs in the source folder.
TEST_F(ConvertProgram, RelativeFoldersAreTakenFromWhereConvertStarts)
{
    setConverter(Mode::Write);
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    struct Case {
        QStringList args;
        QString written;
    };
    const Case cases[] = {
        { { QStringLiteral("--source"), QStringLiteral("in"), QStringLiteral("--target"), QStringLiteral("out") },
            QDir(target_).filePath(QStringLiteral("a.tif")) },
        { { QStringLiteral("--source"), QStringLiteral("./in/a.cpc"), QStringLiteral("--target"),
              QStringLiteral("in/../out/") },
            QDir(target_).filePath(QStringLiteral("a.tif")) },
        { { QStringLiteral("--source"), QStringLiteral("in/a.cpc") }, QDir(source_).filePath(QStringLiteral("a.tif")) },
    };
    for (const Case& c : cases) {
        const std::string label = c.args.join(QLatin1Char(' ')).toStdString();
        // Removed so that an output of the case before cannot pass for this one's, and so that no
        // question about replacing it comes up.
        QFile::remove(c.written);
        // Started in the folder that holds both in and out. Handed on as written, out would mean
        // in/out to a converter working in the source folder.
        const Result r = run(c.args, root_);
        EXPECT_EQ(r.exitCode, 0) << label << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Conversion completed successfully."))) << label;
        EXPECT_EQ(test::readFile(c.written), test::readFile(fixture_)) << label;
    }
    EXPECT_TRUE(logLines().contains(QDir(target_).filePath(QStringLiteral("a.tif"))));
}

TEST_F(ConvertProgram, NoOutputIsAnErrorThatEndsTheRun)
{
    setConverter(Mode::Nothing);
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    const Result r = run({ QStringLiteral("--source"), QDir(source_).filePath(QStringLiteral("a.cpc")),
        QStringLiteral("--target"), target_ });
    EXPECT_EQ(r.exitCode, 1);
    // The converter ended with 0, so the failure can only be noticed by looking for the file it
    // should have made.
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("Error creating output file: ") + QDir(target_).filePath(QStringLiteral("a.tif"))))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("completed")));
}

TEST_F(ConvertProgram, ExistingTargetAnsweredNoIsSkipped)
{
    setConverter(Mode::Write);
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    test::writeFile(QDir(source_).filePath(QStringLiteral("b.cpc")), "cpc");
    test::writeFile(QDir(target_).filePath(QStringLiteral("a.tif")), "keep me");
    const Result r = run({ QStringLiteral("--source"), QDir(source_).filePath(QStringLiteral("a.cpc")),
        QStringLiteral("--target"), target_, QStringLiteral("--answer"), QStringLiteral("no") });
    // A skipped file is no error: the run goes on to b.cpc, which the source a.cpc takes in by its
    // type, and ends as a success.
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("File ") + QDir(target_).filePath(QStringLiteral("a.tif"))
        + QStringLiteral(
            " already exists. Do you want to replace it?\nPress Yes to replace it, Press No to skip this file.")));
    EXPECT_EQ(test::readFile(QDir(target_).filePath(QStringLiteral("a.tif"))), QByteArray("keep me"));
    EXPECT_FALSE(logLines().contains(QStringLiteral("a.cpc")));
    EXPECT_TRUE(logLines().contains(QStringLiteral("b.cpc")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Conversion completed successfully.")));
}

// A TIFF answered Yes stays as it was until its successor is made and judged a success; then the
// new one takes its place and nothing else is left in the folder.
TEST_F(ConvertProgram, AReplacedTiffStaysUntilTheNewOneIsMade)
{
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    struct Case {
        const char* label;
        Mode mode;
        bool replaced;
    };
    const Case cases[] = {
        { "converter exits with 3", Mode::WriteAndFail, false },
        { "converter cannot start", Mode::CannotStart, false },
        { "converter writes nothing", Mode::Nothing, false },
        { "converter succeeds", Mode::Write, true },
    };
    // Into another folder, and beside the source, where the converter is given a name of the folder.
    for (const QString& folder : { target_, source_ }) {
        for (const Case& c : cases) {
            const std::string label = c.label + std::string(" in ") + folder.toStdString();
            setConverter(c.mode);
            const QString old = QDir(folder).filePath(QStringLiteral("a.tif"));
            // Written anew for each case, so every run meets an existing file and has to ask about
            // it.
            test::writeFile(old, "the old TIFF");
            // Hidden files are listed too, so a temporary file left behind under a dotted name
            // would show up as a difference.
            const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            const Result r = run({ QStringLiteral("--source"), QDir(source_).filePath(QStringLiteral("a.cpc")),
                QStringLiteral("--target"), folder, QStringLiteral("--answer"), QStringLiteral("yes") });
            EXPECT_EQ(r.exitCode, c.replaced ? 0 : 1) << label << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QStringLiteral("File ") + old + QStringLiteral(" already exists."))) << label;
            // Stops here with the case's label, since reading a missing file on the next line
            // would throw.
            ASSERT_TRUE(QFileInfo::exists(old)) << label;
            EXPECT_EQ(test::readFile(old), c.replaced ? test::readFile(fixture_) : QByteArray("the old TIFF")) << label;
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before) << label;
        }
    }
}

// Nothing but a regular file is read or replaced: a pipe in the folder, a pipe or a device given as
// the source, a pipe standing where the TIFF goes: each is named as an error and ends the run, as
// every error does.
TEST_F(ConvertProgram, OnlyRegularFilesAreReadOrReplaced)
{
    setConverter(Mode::Write);
    // The pipe sorts between a.cpc and c.cpc, so a run over the folder converts the first, ends at
    // the pipe and does not reach the last. Opening a pipe that nobody writes to would normally
    // block.
    const QString pipe = QDir(source_).filePath(QStringLiteral("b.cpc"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    test::writeFile(QDir(source_).filePath(QStringLiteral("c.cpc")), "cpc");
    // The case about the target needs a source folder without a pipe in it, or the run would end
    // at b.cpc before it came to c.tif.
    const QString alone = path(QStringLiteral("alone"));
    QDir().mkpath(alone);
    test::writeFile(QDir(alone).filePath(QStringLiteral("c.cpc")), "cpc");
    const QString pipeTarget = QDir(target_).filePath(QStringLiteral("c.tif"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeTarget).constData(), 0600), 0);
    struct Case {
        const char* label;
        QStringList args;
        QString refused;
        QStringList converted;
    };
    const QString target = QStringLiteral("--target");
    const Case cases[] = {
        { "a pipe in the folder", { QStringLiteral("--source"), source_, target, target_ },
            pipe + QStringLiteral(" is not a regular file: it is a named pipe."), { QStringLiteral("a.cpc") } },
        { "a pipe given as the source", { QStringLiteral("--source"), pipe, target, target_ },
            pipe + QStringLiteral(" is not a regular file: it is a named pipe."), {} },
        { "a device given as the source", { QStringLiteral("--source"), QStringLiteral("/dev/null"), target, target_ },
            QStringLiteral("/dev/null is not a regular file: it is a device."), {} },
        { "a pipe where the TIFF goes",
            { QStringLiteral("--source"), QDir(alone).filePath(QStringLiteral("c.cpc")), target, target_,
                QStringLiteral("--answer"), QStringLiteral("yes") },
            pipeTarget + QStringLiteral(" is not a regular file: it is a named pipe."), {} },
    };
    for (const Case& c : cases) {
        QFile::remove(log_);
        // The first case leaves this output behind. With it gone, no later run can stop at a
        // question about it.
        QFile::remove(QDir(target_).filePath(QStringLiteral("a.tif")));
        const Result r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.label << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("File ") + c.refused)) << c.label << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("completed"))) << c.label << r.out.toStdString();
        // The log also holds the folder and the output name; the filter keeps the source names.
        // With no converter started there is no log to read.
        const QStringList converted
            = QFileInfo::exists(log_) ? logLines().filter(QStringLiteral(".cpc")) : QStringList();
        EXPECT_EQ(converted, c.converted) << c.label;
    }
    // The answer to replacing was yes, yet the pipe has to be there still, neither removed nor
    // turned into a file.
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(pipeTarget).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ConvertProgram, LongTargetIsRefusedBeforeAnyStart)
{
    setConverter(Mode::Write);
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    // A single name of 140 letters is one that common file systems accept, and the folder is
    // created, so what is refused is the length of the command and not a missing target.
    const QString deep = path(QStringLiteral("out/") + QString(140, QLatin1Char('d')));
    QDir().mkpath(deep);
    const Result r = run({ QStringLiteral("--source"), QDir(source_).filePath(QStringLiteral("a.cpc")),
        QStringLiteral("--target"), deep });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("The paths selected cause the command string to be too long. Copy source "
                                              "files to target folder and convert there.")));
    EXPECT_FALSE(QFileInfo::exists(log_));
}

TEST_F(ConvertProgram, NamesReachTheConverterLiterally)
{
    setConverter(Mode::Write);
    // Each name means something to a shell: quotes, a command substitution, a second command.
    // Pasted into a command line, they would break it or run touch.
    const QStringList names = { QStringLiteral("it's \"q\".cpc"), QStringLiteral("$(touch pwned).cpc"),
        QStringLiteral("a; touch pwned2.cpc") };
    for (const QString& name : names)
        test::writeFile(QDir(source_).filePath(name), "cpc");
    // One run covers all three names, because the other two share the type of the first.
    const Result r
        = run({ QStringLiteral("--source"), QDir(source_).filePath(names[0]), QStringLiteral("--target"), target_ });
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QStringList lines = logLines();
    for (const QString& name : names) {
        // Whole lines are compared, so each name must have arrived unchanged and as a single
        // argument.
        EXPECT_TRUE(lines.contains(name)) << name.toStdString();
        EXPECT_TRUE(
            QFileInfo::exists(QDir(target_).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".tif"))));
    }
    // The converter works in the source folder, so this is where a touch would have left its file.
    EXPECT_FALSE(QFileInfo::exists(QDir(source_).filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(source_).filePath(QStringLiteral("pwned2.cpc"))));
}

TEST_F(ConvertProgram, NoConverterSet)
{
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    // setConverter was not called, so there is no settings file and no command to start.
    const Result r = run({ QStringLiteral("--source"), QDir(source_).filePath(QStringLiteral("a.cpc")),
        QStringLiteral("--target"), target_ });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Error opening CPC batch conversion utility.\r\nError Number 2")))
        << r.out.toStdString();
}

TEST_F(ConvertProgram, CancelEndsTheConverterAndRemovesItsOutput)
{
    setConverter(Mode::Slow);
    // The form runs in this process and not in a child, so the variable is set here, after
    // setConverter has written the settings and before the form is made.
    qputenv("XDG_DATA_HOME", home_.toUtf8());
    test::writeFile(QDir(source_).filePath(QStringLiteral("a.cpc")), "cpc");
    TfrmConvert form;
    std::vector<QString> texts;
    // Takes the place of the message boxes and notes their texts. The list must stay empty, as a
    // run ended by Cancel reports nothing.
    form.OnMessage = [&](const QString&, const QString& t, TMsgDlgType, TMsgDlgButtons) {
        texts.push_back(t);
        return mrOk;
    };
    form.ChooseSourceFile(QDir(source_).filePath(QStringLiteral("a.cpc")));
    form.edtTarget->setText(target_);
    QElapsedTimer timer;
    timer.start();
    // Cancel once the converter has begun to write.
    QTimer poll;
    // The timer can fire only because DoIt lets events through while the converter is running.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo::exists(QDir(target_).filePath(QStringLiteral("a.tif"))))
            form.btnCancel->click();
    });
    poll.start(20);
    form.DoIt();
    // The script would sleep for 30 seconds, so a return within 20 shows that it was ended and not
    // waited for.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_TRUE(form.Cancel());
    EXPECT_FALSE(form.LastRunSucceeded());
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(QFileInfo::exists(QDir(target_).filePath(QStringLiteral("a.tif"))));
    qunsetenv("XDG_DATA_HOME");
}

TEST(Convert, FoldersCompareByCanonicalPathWithCase)
{
    test::ScopedDataHome home;
    const QString in = QDir(home.path()).filePath(QStringLiteral("scans"));
    // Differs from the other folder only in case, so the test needs a file system that keeps the
    // two apart.
    const QString upper = QDir(home.path()).filePath(QStringLiteral("SCANS"));
    QDir().mkpath(in);
    QDir().mkpath(upper);
    QFile::link(in, QDir(home.path()).filePath(QStringLiteral("link")));
    TfrmConvert form;
    form.edtSource->setText(in);
    struct Case {
        QString target;
        QString expected;
    };
    // An empty result means that the target is the source folder itself: by the same path, with a
    // slash added, or through the link. The upper case folder is a different one and comes back
    // with a closing slash.
    const Case cases[] = {
        { in, QString() },
        { in + QStringLiteral("/"), QString() },
        { QDir(home.path()).filePath(QStringLiteral("link")), QString() },
        { upper, upper + QStringLiteral("/") },
    };
    for (const Case& c : cases) {
        form.edtTarget->setText(c.target);
        EXPECT_EQ(form.OutputFolderText(), c.expected) << c.target.toStdString();
    }
    // With no folder given, the output is a bare name: the extension changes to .tif and the rest,
    // with its ~1, stays as it was.
    EXPECT_EQ(TfrmConvert::ConverterArguments(QString(), QStringLiteral("DRAWIN~1.CPC")),
        (QStringList { QStringLiteral("-O"), QStringLiteral("DRAWIN~1.tif"), QStringLiteral("DRAWIN~1.CPC") }));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("CPC File Conversion Utility"));
    EXPECT_EQ(form.btnConvert->text(), QStringLiteral("Convert"));
}

} // namespace
} // namespace zorvex
