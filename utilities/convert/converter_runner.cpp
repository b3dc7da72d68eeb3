/*
 * Runs an external converter as a child process and reports how it ended. Start launches it,
 * WaitForEnd tells whether it has finished, and ExitCode is meaningful once it has; Kill, which
 * the destructor also calls, ends one still running. With no process held, WaitForEnd returns true
 * and ExitCode -1.
 */
#include "utilities/convert/converter_runner.h"

#include <cerrno>

namespace zorvex {

namespace {
// The Windows error number for a program that cannot be found.
constexpr int ErrorFileNotFound = 2;
} // namespace

ProcessConverterRunner::ProcessConverterRunner(QString command, QString defaultPath)
    : command_(std::move(command))
    , defaultPath_(std::move(defaultPath))
{
}

ProcessConverterRunner::~ProcessConverterRunner()
{
    Kill();
}

QString ProcessConverterRunner::ConverterPath() const
{
    return command_.isEmpty() ? defaultPath_ : command_;
}

bool ProcessConverterRunner::Start(const QString& workingFolder, const QStringList& arguments, int& errorNumber)
{
    errorNumber = 0;
    // Quoted parts stay together, and words after the program go before the caller's arguments:
    // conv -q with a.tif runs conv with -q a.tif. An empty command counts as not found.
    QStringList words = QProcess::splitCommand(command_);
    if (words.isEmpty()) {
        errorNumber = ErrorFileNotFound;
        return false;
    }
    const QString program = words.takeFirst();
    process_ = std::make_unique<QProcess>();
    process_->setWorkingDirectory(workingFolder);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Output and input use the null device, so the converter cannot block on a full pipe or wait
    // for input.
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->start(program, words + arguments);
    if (!process_->waitForStarted(30000)) {
        errorNumber = process_->error() == QProcess::FailedToStart ? ErrorFileNotFound : EIO;
        process_.reset();
        return false;
    }
    return true;
}

bool ProcessConverterRunner::WaitForEnd(int milliseconds)
{
    if (!process_)
        return true;
    if (process_->state() == QProcess::NotRunning)
        return true;
    process_->waitForFinished(milliseconds);
    // The state decides, because waitForFinished also returns false for a process that has already
    // ended.
    return process_->state() == QProcess::NotRunning;
}

int ProcessConverterRunner::ExitCode() const
{
    if (!process_)
        return -1;
    // A converter ended by a signal reports it as a shell does: 128 + the signal's number.
    if (process_->exitStatus() == QProcess::CrashExit)
        return 128 + process_->exitCode();
    return process_->exitCode();
}

void ProcessConverterRunner::Kill()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

} // namespace zorvex
