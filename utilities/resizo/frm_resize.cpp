/*
 * Takes the TIFF files of one folder through loading, shrinking, reduction to 8 bits and saving,
 * one file after another on the GUI thread. DoIt checks the choices and lists the folder,
 * ResizeFiles opens and closes the run, and resizeFile does one file page by page. The steps of a
 * page share the raster control of the source dialog, so each works on what the step before left
 * there and their order is fixed. Errors are counted in one integer handed down by reference; a
 * false answer travels back up and ends the run.
 */
#include "utilities/resizo/frm_resize.h"

#include "foundation/adv_about_box.h"
#include "platform/core/exception.h"
#include "platform/core/safe_file.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_writer.h"
#include "utilities/framework/dlg_shell_open_r.h"
#include "viewers/lead_status_text.h"
#include "viewers/vector_image.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace zorvex {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// The base class supplies the panels and the source dialog; only the format group, the operation
// row and the dialog's texts are added here.
TfrmResize::TfrmResize(QWidget* parent)
    : TfrmUtil_Base(QStringLiteral("Tiff Resize"), parent)
{
    setWindowTitle(QStringLiteral("Kelvane Tiff Resize Utility"));
    SetHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("utilities.chm")));
    SetHelpContext(100);
    setMinimumWidth(524);
    btnConvert->setText(QStringLiteral("Resize"));
    // The about box may be missing, so its caption is set only when there is one.
    if (AboutBox())
        AboutBox()->Caption = QStringLiteral("About Tiff Resize Utility");

    rgTarget = new QGroupBox(QStringLiteral("Target Format"), pnlSetup);
    rgTarget->setObjectName(QStringLiteral("rgTarget"));
    auto* grid = new QGridLayout(rgTarget);
    rbCMP = new QRadioButton(QStringLiteral("Lead Compression (CMP)"), rgTarget);
    rbPNG = new QRadioButton(QStringLiteral("Portable Network Graphics (PNG)"), rgTarget);
    rbTIFF = new QRadioButton(QStringLiteral("Tagged Image Format (TIFF)"), rgTarget);
    grid->addWidget(rbCMP, 0, 0);
    grid->addWidget(rbPNG, 0, 1);
    grid->addWidget(rbTIFF, 1, 0);
    // CMP stays offered but cannot be written here: a first run with the defaults must work.
    rbPNG->setChecked(true);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(rgTarget);
    centre->addStretch(1);
    // The cast is unchecked: it relies on the base class giving pnlSetup a grid layout. Row 4
    // across two columns must stay free there, or the group lands on top of other controls.
    static_cast<QGridLayout*>(pnlSetup->layout())->addLayout(centre, 4, 0, 1, 2);

    pnlOperation = new QWidget(pnlStatus);
    auto* op = new QHBoxLayout(pnlOperation);
    op->setContentsMargins(0, 0, 0, 0);
    op->addWidget(new QLabel(QStringLiteral("Operation:"), pnlOperation));
    edtOperation = new QLineEdit(pnlOperation);
    edtOperation->setObjectName(QStringLiteral("edtOperation"));
    edtOperation->setReadOnly(true);
    op->addWidget(edtOperation, 1);
    // Position 2 counts the rows the base class has already put in pnlStatus, which must have a
    // vertical box layout; reordering them there moves this row too.
    static_cast<QVBoxLayout*>(pnlStatus->layout())->insertWidget(2, pnlOperation);

    // The run uses this same dialog for its raster control and for ResizeTIF, so it is more than a
    // file picker.
    TdlgShellOpen_R* dialog = frmBrowseSource();
    dialog->SetINISection(QStringLiteral("Resize Open Dialog"));
    dialog->SetFilter(QStringLiteral("Tagged Image File (TIFF) |*.tif;*.tiff|"));
    dialog->SetFilterIndex(0);
    dialog->SetAppName(QStringLiteral("Kelvane Resize Utility"));
    dialog->SetCaptionSource(QStringLiteral("Select File for Resizing"));
    dialog->SetCaptionTarget(QStringLiteral("Select Folder for Output"));
    dialog->SetShowResizeCancel(true);
    dialog->SetEnableVector(false);
}

QString TfrmResize::ContinuePrompt()
{
    return QStringLiteral("\"OK\" to continue with next file. Press \"Cancel\" to abort resizing.");
}

TfrmResize::TargetFormat TfrmResize::Format() const
{
    // The radio buttons are the only store of the format. Whatever is neither PNG nor TIFF reads
    // as CMP, so a button added later needs its own branch here, in SetFormat and in
    // TargetExtension.
    return rbPNG->isChecked() ? tfPNG : rbTIFF->isChecked() ? tfTIFF : tfCMP;
}

void TfrmResize::SetFormat(TargetFormat value)
{
    (value == tfPNG ? rbPNG : value == tfTIFF ? rbTIFF : rbCMP)->setChecked(true);
}

// The dot is included because PrepareFile puts the text straight after the base name.
QString TfrmResize::TargetExtension() const
{
    switch (Format()) {
    case tfPNG:
        return QStringLiteral(".png");
    case tfTIFF:
        return QStringLiteral(".tif");
    default:
        return QStringLiteral(".cmp");
    }
}

// Nothing is taken from the chosen file at this point: DoIt lists the whole folder when the run
// starts.
void TfrmResize::SourceFileChosen(const QString& /*FileName*/) { }

void TfrmResize::setOperation(const QString& text)
{
    edtOperation->setText(text);
    // The run holds the GUI thread, so events are let in here to paint the text and to let a click
    // on Cancel arrive. That is why resizeFile asks stop() again between its steps.
    QCoreApplication::processEvents();
}

void TfrmResize::BeginRun(bool ShowOperation)
{
    TfrmUtil_Base::BeginRun(ShowOperation);
    pnlOperation->setVisible(ShowOperation);
}

// The base class fills in the source path; the target is then replaced by one with the chosen
// extension. Only the last suffix is dropped: "plan.v2.tif" becomes "plan.v2.png".
void TfrmResize::PrepareFile(int Index, QString& SourcePath, QString& TargetPath)
{
    TfrmUtil_Base::PrepareFile(Index, SourcePath, TargetPath);
    TargetPath
        = withSeparator(edtTarget->text()) + QFileInfo(fileList_.value(Index)).completeBaseName() + TargetExtension();
    // Only the text shown is shortened to fit; TargetPath keeps the full path for the writing.
    edtTargetFile->setText(fitText(edtTargetFile, TargetPath));
}

void TfrmResize::DoIt()
{
    // Clicks can arrive while a run lets events in, so a second start is turned away before any
    // state is touched.
    if (running_ || btnBusy_)
        return;
    // Cleared before the checks, so that each early return below leaves the run marked as not
    // successful.
    lastRunSucceeded_ = false;
    fileType_ = QLatin1Char('.') + QFileInfo(fileName_).suffix().toLower();
    if (edtSource->text().isEmpty()) {
        ShowMessage(windowTitle(), QStringLiteral("Please select a source file."), mtError, mbOKOnly);
        return;
    }
    if (!CheckSourceFolder() || !CheckSourceFile())
        return;
    // Both spellings are listed whatever the suffix of the chosen file is, so choosing a ".tif"
    // also resizes the ".tiff" files beside it.
    fileList_ = listFiles({ QStringLiteral(".tif"), QStringLiteral(".tiff") });
    if (fileList_.isEmpty()) {
        ShowMessage(windowTitle(),
            QStringLiteral("No files of selected type (tif or tiff) found in folder ") + edtSource->text()
                + QLatin1Char('.'),
            mtError, mbOKOnly);
        return;
    }
    ResizeFiles();
}

bool TfrmResize::errorPrompt(const QString& text, int& errors)
{
    // Counted before the question, so a file at which the user aborts is in the total as well. Any
    // answer other than Cancel goes on.
    ++errors;
    return ShowMessage(windowTitle(), text, mtError, mbOKCancel) != mrCancel;
}

QString TfrmResize::PageTargetPath(const QString& TargetPath, int Page, int PageCount)
{
    // "plan - Page 1.png", padded to the width of the page count so that the pages sort in order.
    const QFileInfo target(TargetPath);
    // Twelve pages give a width of 2, so page 3 of "plan.png" becomes "plan - Page 03.png"; nine
    // pages give 1 and "plan - Page 3.png".
    const int width = int(QString::number(PageCount).size());
    // The number is formatted in a literal of its own, so a "%1" inside a file name is left as it
    // is.
    return withSeparator(target.path()) + target.completeBaseName() + QStringLiteral(" - Page ")
        + QStringLiteral("%1").arg(Page, width, 10, QLatin1Char('0')) + QLatin1Char('.') + target.suffix();
}

void TfrmResize::ResizeFiles()
{
    int errors = 0;
    bool cancelled = false;
    // Override cursors form a stack. Each prompt below takes the wait cursor off and puts it back,
    // so that exactly one is left for the restore after the loop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BeginRun(true);
    for (int i = 0; i < fileList_.size(); ++i) {
        bool goOn = true;
        try {
            goOn = resizeFile(i, errors, cancelled);
        } catch (const std::exception& e) {
            // A step that throws is an error of this file, never a success.
            QApplication::restoreOverrideCursor();
            goOn = errorPrompt(QStringLiteral("Unable to process file.") + kCrLf + withSeparator(edtSource->text())
                    + fileList_.value(i) + kCrLf + kCrLf + QString::fromUtf8(e.what()) + kCrLf + kCrLf
                    + QStringLiteral("Press ") + ContinuePrompt(),
                errors);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        if (!goOn)
            break;
    }
    QApplication::restoreOverrideCursor();
    // Cancelling at an error prompt ends the loop with cancelled still false but at least one
    // error counted; only a cancel of the work itself sets cancelled.
    FinishRun(cancelled, QStringLiteral("Resizing"), errors);
}

bool TfrmResize::resizeFile(int i, int& errors, bool& cancelled)
{
    TKroVectorImage* raster = frmBrowseSource()->LeadImage();
    QString source, target;
    PrepareFile(i, source, target);
    // Shows the arrow cursor while the prompt is open. Its answer is returned at once by the
    // callers, which gives up the rest of this file and lets the loop go on or end.
    auto fileError = [&](const QString& text) {
        QApplication::restoreOverrideCursor();
        const bool goOn = errorPrompt(text, errors);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return goOn;
    };
    // Copies the cancel flag into the caller's cancelled, so the run ends as cancelled and not as
    // failed.
    auto stop = [&] {
        if (cancel_)
            cancelled = true;
        return cancel_;
    };

    // Nothing but regular files is read or written: a pipe would hold the run for ever, and a
    // device would be replaced.
    if (const QString text = NotRegularFileText(source); !text.isEmpty())
        return fileError(QStringLiteral("Unable to process file.") + kCrLf + text + kCrLf + kCrLf
            + QStringLiteral("Press ") + ContinuePrompt());
    auto targetRefused = [&](const QString& file) {
        return QStringLiteral("Unable to process file.") + kCrLf + source + kCrLf + kCrLf + NotRegularFileText(file)
            + kCrLf + kCrLf + QStringLiteral("Press ") + ContinuePrompt();
    };

    // A target that is the source itself is written only when the user says so.
    if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        // Canonical paths resolve links, so the same file reached by another path is recognised. A
        // TIFF target in the source folder meets this: "plan.tif" maps to itself, while
        // "plan.tiff" maps to "plan.tif".
        QApplication::restoreOverrideCursor();
        const int answer = ShowMessage(windowTitle(),
            QStringLiteral("File ") + target + QStringLiteral(" is the source file. ")
                + QStringLiteral("Do you want to replace it?") + QLatin1Char('\n')
                + QStringLiteral("Press Yes to replace it, Press No to skip this file."),
            mtConfirmation, mbYesNo);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (answer != mrYes) {
            // A file skipped was not resized: the run does not end as a success.
            ++errors;
            return !stop();
        }
    }

    setOperation(QStringLiteral("Getting file info"));
    if (!raster->GetFileInfo(source, 1)) {
        QApplication::restoreOverrideCursor();
        ShowMessage(windowTitle(),
            QStringLiteral("A file info error occurred caused by:") + QLatin1Char('\n') + raster->ErrorMsg(), mtError,
            mbOKOnly);
        // Put back before fileError, which takes one wait cursor off itself; without this the
        // stack would run out of step.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return fileError(QStringLiteral("Unable to process file.") + kCrLf + source + kCrLf + kCrLf
            + QStringLiteral("Press ") + ContinuePrompt());
    }

    // Every page is resized alike. A TIFF target keeps them all in one file, written once the
    // last page is done; a PNG target holds one page, so each page gets a file of its own.
    const int pages = std::max(1, raster->InfoTotalPages());
    // A twelve-page file saved as PNG gives twelve files, a one-page file just the plain target.
    // CMP takes the same path as PNG.
    const bool filePerPage = Format() != tfTIFF && pages > 1;
    // A single target is checked before any page is worked on; page files are checked one by one
    // when their names are formed.
    if (!filePerPage && !NotRegularFileText(target).isEmpty())
        return fileError(targetRefused(target));
    // The writer fills this buffer, so it is declared first and outlives it. Until all pages are
    // in, nothing reaches the disk, and a page that fails leaves an existing target untouched.
    QByteArray tiffBytes;
    std::unique_ptr<TiffPageWriter> tiffPages;
    if (Format() == tfTIFF)
        tiffPages = std::make_unique<TiffPageWriter>(tiffBytes, pages);
    auto saveError = [&](const QString& file, int status, const QString& where) {
        return fileError(QStringLiteral("Error ") + QString::number(-status) + QStringLiteral(" saving file ") + file
            + QStringLiteral(" - ") + LEADStatusText(status) + QLatin1Char('.') + kCrLf + kCrLf + where + kCrLf + kCrLf
            + QStringLiteral("Press ") + ContinuePrompt());
    };

    for (int page = 1; page <= pages; ++page) {
        // The page is named wherever a file of several pages fails.
        const QString pageNote = pages > 1 ? QStringLiteral(" (page %1 of %2)").arg(page).arg(pages) : QString();
        const QString where = source + pageNote;
        auto tail = [&] { return kCrLf + kCrLf + where + kCrLf + kCrLf + QStringLiteral("Press ") + ContinuePrompt(); };

        if (stop())
            return false;
        // Each file owns four steps of the bar: for the third file (i = 2) the values are 9, 10
        // and 11. Further pages of a file run through the same three values again.
        gFiles->setValue(4 * i + 1);
        setOperation(QStringLiteral("Opening file") + pageNote);
        if (!raster->LoadFile(source, page))
            return fileError(QStringLiteral("Error ") + QString::number(raster->LastError())
                + QStringLiteral(" opening file - ") + raster->ErrorMsg() + QLatin1Char('.') + tail());

        if (stop())
            return false;
        gFiles->setValue(4 * i + 2);
        setOperation(QStringLiteral("Resizing image") + pageNote);
        double multiplier = -1;
        if (!frmBrowseSource()->ResizeTIF(multiplier, isVisible())) {
            // A cancel during the resizing is no error: it is neither counted nor followed by a
            // prompt.
            if (frmBrowseSource()->ResizeCancelled()) {
                cancelled = true;
                return false;
            }
            return fileError(QStringLiteral("Error ") + QString::number(raster->LastError())
                + QStringLiteral(" resizing image - ") + raster->ErrorMsg() + QLatin1Char('.') + tail());
        }
        gFiles->setValue(4 * i + 3);

        bool reduced = raster->ChangeTo8Bit();
        if (reduced && raster->BitmapHdl().isPackedEightBit()) {
            // A two-level page counts as 8 bits while held packed; the target gets real 8-bit grey.
            const int xres = raster->BitmapXRes(), yres = raster->BitmapYRes();
            // The resolution was read before the image is swapped and is set again afterwards. A
            // failed swap lands in reduced and is reported as a depth error below.
            reduced = raster->SetDDB(raster->BitmapHdl().image().convertToFormat(QImage::Format_Grayscale8));
            raster->UpdateDPI(xres, yres);
        }
        if (!reduced)
            return fileError(QStringLiteral("Error ") + QString::number(raster->LastError())
                + QStringLiteral(" reducing color depth - ") + raster->ErrorMsg() + QLatin1Char('.') + tail());

        setOperation(QStringLiteral("Saving to output file") + pageNote);
        // A writer exists only for a TIFF target; its pages are collected here and the saving
        // below is left to the other formats.
        if (tiffPages) {
            const int status = tiffPages->addPage(raster->BitmapHdl());
            if (status != RasterStatus::Success)
                return saveError(target, status, where);
            continue;
        }
        // Page files already written stay in the target folder when a later page fails.
        const QString file = filePerPage ? PageTargetPath(target, page, pages) : target;
        edtTargetFile->setText(fitText(edtTargetFile, file));
        if (filePerPage && !NotRegularFileText(file).isEmpty())
            return fileError(targetRefused(file));
        const int format = Format() == tfPNG ? RasterFormat::PNG : RasterFormat::CMP;
        if (!raster->Save(file, format, 0, Format() == tfPNG ? 0 : -4, 8)) {
            const QString reason
                = format == RasterFormat::CMP ? QStringLiteral("format not supported") : raster->ErrorMsg();
            // The file that could not be written is named beside the source it came from.
            return fileError(QStringLiteral("Error ") + QString::number(raster->LastError())
                + QStringLiteral(" saving file ") + file + QStringLiteral(" - ") + reason + QLatin1Char('.') + tail());
        }
    }

    if (tiffPages) {
        // The buffer is complete only after finish(), so the file is written after it and only
        // when it succeeded.
        int status = tiffPages->finish();
        if (status == RasterStatus::Success) {
            try {
                writeFileAtomically(target, tiffBytes);
            } catch (const Exception&) {
                // Turned into a status so that a failed write gives the same message as a failed
                // page.
                status = RasterStatus::FileWriteError;
            }
        }
        if (status != RasterStatus::Success)
            return saveError(target, status, source);
    }
    // Catches a cancel that came during the last save: this file is complete, but the run stops
    // before the next.
    return !stop();
}

void TfrmResize::StyleChanged()
{
    TfrmUtil_Base::StyleChanged();
    // Queued, so the repaint comes once control is back in the event loop; it is dropped if the
    // window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

} // namespace zorvex
