/*
 * Turns the CPC files of one folder into TIFF files by running an outside converter once per file
 * and waiting for it to end. DoIt makes the folders absolute, works out which extensions to take
 * and fills fileList_; ConvertFiles then loops over that list between BeginRun and FinishRun, and
 * convertFile takes one file from the replace question to the finished TIFF. Cancelling works
 * through cancel_, which can change while convertFile lets events run, so it is tested after each
 * such pause. A result that replaces an older TIFF is written under a fresh name and renamed at
 * the end.
 */
#include "utilities/convert/frm_convert.h"

#include "foundation/adv_about_box.h"
#include "platform/core/ini_file.h"
#include "utilities/framework/dlg_shell_open_r.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <cstdio>

namespace zorvex {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// The command-length rule of the converter's command line.
constexpr int CommandLimit = 165;
// Added to the lengths of the converter path and the output folder, so those two together may
// reach 129 characters at most: 129 + 35 = 164 passes, 130 + 35 = 165 is refused.
constexpr int CommandAllowance = 35;

QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// A TIFF name for the converter's output that nothing in the folder holds yet.
QString freeTiffName(const QString& folder, const QString& sourceName)
{
    // The complete base name drops only the last extension, so "part.a.cpc" gives candidates such
    // as "part.a.k3x9qz.tif". A taken name just leads to another draw.
    const QString base = QFileInfo(sourceName).completeBaseName();
    static const QLatin1StringView letters("abcdefghijklmnopqrstuvwxyz0123456789");
    for (;;) {
        QString tag;
        for (int i = 0; i < 6; ++i)
            tag += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
        const QString candidate = base + QLatin1Char('.') + tag + QStringLiteral(".tif");
        if (!TfrmUtil_Base::PathTaken(QDir(folder).filePath(candidate)))
            return candidate;
    }
}

QString canonicalFolder(const QString& folder)
{
    // Resolving symbolic links lets a link to the source folder count as the source folder itself.
    // Qt returns an empty path for a folder that does not exist, hence the fallback to the plain
    // absolute path.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? absoluteFolder(folder) : canonical;
}
} // namespace

TfrmConvert::TfrmConvert(QWidget* parent)
    : TfrmUtil_Base(QStringLiteral("CPC Conversion"), parent)
{
    SetHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../utilities.chm")));
    setWindowTitle(QStringLiteral("CPC File Conversion Utility"));
    setMinimumSize(545, 265);
    btnConvert->setText(QStringLiteral("Convert"));
    AboutBox()->Caption = QStringLiteral("About CPC Conversion Utility");

    TdlgShellOpen_R* dialog = frmBrowseSource();
    dialog->SetINISection(QStringLiteral("Convert Open Dialog"));
    dialog->SetFilter(QStringLiteral("Cartesian Products (*.cpc;*.cpi)|*.cpc;*.cpi|"));
    dialog->SetFilterIndex(0);
    dialog->SetCPCConversion(true);
    dialog->SetEnableAcrobat(false);
    dialog->SetAppName(QStringLiteral("Kelvane CPC Conversion Utility"));
    dialog->SetCaptionSource(QStringLiteral("Select File for Conversion"));
    dialog->SetCaptionTarget(QStringLiteral("Select Folder for Output"));
    dialog->SetShowPreviewButton(false);
}

TfrmConvert::~TfrmConvert() = default;

QString TfrmConvert::ConverterCommand() const
{
    // Read from the settings file at each call, so an edited command takes effect with the next
    // file converted.
    return IniFile(INIFile()).readString(
        QStringLiteral("CPC Conversion"), QStringLiteral("Converter Command"), QString());
}

std::unique_ptr<ConverterRunner> TfrmConvert::makeRunner() const
{
    // A replaced factory wins outright. convertFile asks for a new runner per file and owns it, so
    // no process state carries over from one file to the next.
    if (RunnerFactory)
        return RunnerFactory();
    return std::make_unique<ProcessConverterRunner>(
        ConverterCommand(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CPCTool.exe")));
}

QString TfrmConvert::OutputFolderText() const
{
    // Folders are compared as the file system names them: case counts on Linux.
    if (canonicalFolder(edtSource->text()) == canonicalFolder(edtTarget->text()))
        return QString();
    // This text ends up inside the converter's arguments and counts towards the command-length
    // rule, so the empty result for equal folders also shortens the command.
    return withSeparator(edtTarget->text());
}

QStringList TfrmConvert::ConverterArguments(const QString& outputFolder, const QString& sourceName)
{
    // For "part.cpc" and output folder "/out/" this gives -O, /out/part.tif, part.cpc. The source
    // is a bare name because the converter starts in the source folder. convertFile relies on the
    // output path being at index 1.
    const QString tifName = QFileInfo(sourceName).completeBaseName() + QStringLiteral(".tif");
    return { QStringLiteral("-O"), outputFolder + tifName, sourceName };
}

void TfrmConvert::SourceFileChosen(const QString& /*FileName*/) { }

void TfrmConvert::DoIt()
{
    // convertFile processes events while it waits, so another request to convert can arrive in the
    // middle of a run; it is dropped here.
    if (running_ || btnBusy_)
        return;
    // Cleared before the checks, so that a run refused by one of them does not keep the success of
    // the run before.
    lastRunSucceeded_ = false;
    if (edtSource->text().isEmpty()) {
        ShowMessage(windowTitle(), QStringLiteral("Please select a source file."), mtError, mbOKOnly);
        return;
    }
    // The converter runs in the source folder, where folders given relative to this program's
    // own working folder would name something else.
    edtSource->setText(absoluteFolder(edtSource->text()));
    // An empty target is left empty instead of being turned into a path.
    if (!edtTarget->text().isEmpty())
        edtTarget->setText(absoluteFolder(edtTarget->text()));
    if (!CheckSourceFolder() || !CheckSourceFile())
        return;
    // A file chosen gives the type; a folder alone is converted for both CPC types.
    const QString suffix = QFileInfo(fileName_).suffix().toLower();
    // Choosing "Part.CPC" gives ".cpc" and so selects the files of that type in the folder, not
    // just the chosen one. A name without an extension leaves fileType_ empty and selects both
    // types.
    fileType_ = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QStringList types = fileType_.isEmpty() ? QStringList { QStringLiteral(".cpc"), QStringLiteral(".cpi") }
                                                  : QStringList { fileType_ };
    fileList_ = listFiles(types);
    if (fileList_.isEmpty()) {
        ShowMessage(windowTitle(),
            QStringLiteral("No files of selected type (") + types.join(QStringLiteral(" or "))
                + QStringLiteral(") found in folder ") + edtSource->text() + QLatin1Char('.'),
            mtError, mbOKOnly);
        return;
    }
    ConvertFiles();
}

void TfrmConvert::ConvertFiles()
{
    BeginRun(false);
    const QString outputFolder = OutputFolderText();
    bool cancelled = false;
    // A file the user chose to skip also returns true, so the loop goes on to the next one; false
    // comes from a failure or a cancel.
    for (int i = 0; i < fileList_.size() && !cancel_; ++i) {
        if (!convertFile(i, outputFolder, cancelled))
            break;
    }
    // Catches a cancel that came too late for convertFile to notice, for example during the last
    // file's final steps, where it still returned true.
    if (cancel_)
        cancelled = true;
    FinishRun(cancelled, QStringLiteral("Conversion"), 0);
}

bool TfrmConvert::convertFile(int i, const QString& outputFolder, bool& cancelled)
{
    const QString name = fileList_.value(i);
    // Built from the target field and not from outputFolder, which is empty when both folders are
    // the same. "part.cpc" and "part.cpi" both map to "part.tif", so the second of them meets the
    // replace question.
    const QString target
        = withSeparator(edtTarget->text()) + QFileInfo(name).completeBaseName() + QStringLiteral(".tif");
    edtTargetFile->setText(fitText(edtTargetFile, target));
    QString source, unused;
    PrepareFile(i, source, unused);
    // Every failure below goes through here: the message is shown, the run is marked cancelled and
    // the false result stops the remaining files.
    auto fail = [&](const QString& text) {
        ShowMessage(windowTitle(), text, mtError, mbOKOnly);
        cancelled = true;
        return false;
    };

    // Nothing but regular files is read or replaced: a pipe would hold the converter for ever.
    if (const QString refused = NotRegularFileText(source); !refused.isEmpty())
        return fail(refused);
    bool replacing = false;
    if (PathTaken(target)) {
        if (const QString refused = NotRegularFileText(target); !refused.isEmpty())
            return fail(refused);
        const int answer = ShowMessage(windowTitle(),
            QStringLiteral("File ") + target + QStringLiteral(" already exists. ")
                + QStringLiteral("Do you want to replace it?") + QLatin1Char('\n')
                + QStringLiteral("Press Yes to replace it, Press No to skip this file."),
            mtConfirmation, mbYesNo);
        // Any answer other than Yes keeps the existing TIFF and moves on to the next file.
        if (answer != mrYes)
            return true;
        replacing = true;
    }

    // Linux has no 8.3 names: the long name stands in for the short one. A file being replaced
    // stays until its successor is whole: the converter writes a new name beside it.
    QStringList arguments = ConverterArguments(outputFolder, name);
    if (replacing)
        arguments[1] = outputFolder + freeTiffName(QFileInfo(target).absolutePath(), name);
    // Cutting off the folder leaves the bare file name, from which the full output path is built
    // below. With an empty outputFolder the argument is relative to the converter's working
    // folder, not to this program's.
    const QString tifName = arguments.at(1).mid(outputFolder.size());
    // Last look before a process exists: nothing has been written yet, so there is nothing to
    // remove.
    if (cancel_) {
        cancelled = true;
        return false;
    }

    std::unique_ptr<ConverterRunner> runner = makeRunner();
    // Converting within the source folder makes outputFolder empty, so only the converter path and
    // the allowance count; that is why the message advises it.
    if (runner->ConverterPath().size() + outputFolder.size() + CommandAllowance >= CommandLimit)
        return fail(QStringLiteral("The paths selected cause the command string to be too long. Copy source files to "
                                   "target folder and convert there."));
    int errorNumber = 0;
    if (!runner->Start(edtSource->text(), arguments, errorNumber))
        return fail(QStringLiteral("Error opening CPC batch conversion utility.") + kCrLf
            + QStringLiteral("Error Number ") + QString::number(errorNumber));

    const QString output = withSeparator(QFileInfo(target).absolutePath()) + tifName;
    // Short waits alternate with event processing, which keeps the window responsive and lets a
    // cancel reach cancel_ while the converter works.
    while (!runner->WaitForEnd(10)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (cancel_) {
            // The converter is stopped and what it had begun to write goes with it.
            runner->Kill();
            QFile::remove(output);
            cancelled = true;
            return false;
        }
    }

    // A converter that failed may still have written something: that is no conversion.
    if (const int exitCode = runner->ExitCode(); exitCode != 0) {
        // This cannot hit an older TIFF: when one is being replaced, output is the fresh name
        // beside it, and otherwise the target did not exist.
        QFile::remove(output);
        return fail(QStringLiteral("Error converting file: ") + source + kCrLf + QStringLiteral("Exit Code ")
            + QString::number(exitCode));
    }
    // An exit code of 0 alone is not taken as proof; the file has to be there as well.
    if (!QFileInfo::exists(output))
        return fail(QStringLiteral("Error creating output file: ") + output);
    // The paths differ only when an existing TIFF is being replaced; otherwise the converter wrote
    // straight to the target. If the rename fails, the new file stays under its own name and the
    // message gives both.
    if (QFileInfo(output).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        // One step from the old file to the new one.
        if (std::rename(QFile::encodeName(output).constData(), QFile::encodeName(target).constData()) != 0)
            return fail(
                QStringLiteral("Unable to rename ") + output + QStringLiteral(" to ") + target + QLatin1Char('.'));
    }
    return true;
}

} // namespace zorvex
