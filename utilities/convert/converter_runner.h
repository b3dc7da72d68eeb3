#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace zorvex {

// Runs the outside CPC converter for one file. The converter is a Windows program, so what runs
// it is a setting: a command (for example "wine /opt/cpc/CPCTool.exe") whose words come first,
// followed by the converter's own arguments. The command never passes through a shell: file names
// reach the converter exactly as they are.
class ConverterRunner {
public:
    virtual ~ConverterRunner() = default;
    // The text the command-length rule counts.
    virtual QString ConverterPath() const = 0;
    // Starts the converter in a folder; false with the system's error number when it cannot start.
    virtual bool Start(const QString& workingFolder, const QStringList& arguments, int& errorNumber) = 0;
    // Waits up to a few milliseconds; true once the converter has ended (whatever its exit code).
    virtual bool WaitForEnd(int milliseconds) = 0;
    // The exit code of a converter that has ended: 0 when it succeeded.
    virtual int ExitCode() const = 0;
    // Ends a converter that is still running.
    virtual void Kill() = 0;
};

class ProcessConverterRunner : public ConverterRunner {
public:
    // command: the configured converter command; empty when none is set.
    ProcessConverterRunner(QString command, QString defaultPath);
    ~ProcessConverterRunner() override;

    QString ConverterPath() const override;
    bool Start(const QString& workingFolder, const QStringList& arguments, int& errorNumber) override;
    bool WaitForEnd(int milliseconds) override;
    int ExitCode() const override;
    void Kill() override;

private:
    QString command_;
    QString defaultPath_;
    std::unique_ptr<QProcess> process_;
};

} // namespace zorvex
