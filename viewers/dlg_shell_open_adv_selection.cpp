// The open dialog's selection: previewing it, its pages and layouts, opening it.
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/dlg_shell_open_adv_internal.h"

#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/base_const.h"
#include "foundation/busy_dialog.h"
#include "foundation/kro_drive_mapper.h"
#include "foundation/kro_jam_shell_combo.h"
#include "foundation/screen_cursor.h"
#include "platform/core/file_paths.h"
#include "platform/help/help_system.h"
#include "platform/system/mount_table.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/kro_jam_shell_tree.h"
#include "viewers/open_file_types.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace zorvex {

namespace {

// The posted message that previews the selection once the list has finished its own handling.
const QEvent::Type PreviewEvent = QEvent::Type(QEvent::User + 64);

// File systems of network shares, whose folders a shortcut may lead to.
bool isNetworkDrive(const QString& path)
{
    // The question goes to the file system that holds the path, so the same folder name can give a
    // different answer once something else is mounted there. A path with no usable volume counts
    // as local.
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    const QByteArray type = storage.fileSystemType().toLower();
    return type == "cifs" || type == "smb3" || type == "smbfs" || type == "nfs" || type == "nfs4"
        || type.startsWith("fuse.gvfs") || type == "fuse.sshfs" || type == "afs";
}

} // namespace

void TdlgShellOpenAdv::PostPreview()
{
    // Several selection changes before the event loop runs lead to one preview, because the flag
    // stays set until event() takes the posted message.
    if (previewPosted_)
        return;
    previewPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(PreviewEvent));
}

bool TdlgShellOpenAdv::event(QEvent* e)
{
    if (e->type() == PreviewEvent) {
        // Cleared before the preview starts, so that a selection made while it runs can post again
        // instead of being lost.
        previewPosted_ = false;
        PreviewSelection();
        return true;
    }
    return TdlgAdvBasePanelNP::event(e);
}

bool TdlgShellOpenAdv::okAllowedFor(const QString& path) const
{
    // In lookup mode the folder does not count and letter case is ignored: with lookupFile_
    // "Plan.dwg", the path "/a/PLAN.DWG" is allowed and "/a/Plan2.dwg" is not.
    return !isLookup_ || extractFileName(path).compare(lookupFile_, Qt::CaseInsensitive) == 0;
}

void TdlgShellOpenAdv::PreviewSelection()
{
    // OK must work for folders and links too, which leave this method early. In lookup mode it
    // keeps its state until a drawing file has been checked.
    if (!isLookup_)
        btnOK->setEnabled(true);
    // The retry passes through a timer and a posted event, so the event loop keeps turning, and it
    // repeats until busy_ is cleared.
    if (busy_) {
        // The newest selection is previewed once the running preview has finished.
        QTimer::singleShot(0, this, [this] { PostPreview(); });
        return;
    }
    const int row = JamShellList1->SelectedRow();
    if (row < 0)
        return;
    const TKroShellItem& item = JamShellList1->Model()->Item(row);
    const QString path = JamShellList1->Model()->ItemPath(row);
    const QString caption = item.Name;
    // Leaving here keeps the preview on show and selItemPath_ as they are. Selecting the same file
    // again therefore does not load it a second time.
    if (item.IsFolder || item.IsLink || IsNeverPreviewedFileName(path) || path == selItemPath_ || !IsDrawingFile(path))
        return;

    // The destructor clears busy_ on each of the returns below and on an exception. A flag left
    // set would make PreviewSelection postpone itself forever and block double clicks and typing.
    struct BusyGuard {
        bool& flag;
        ~BusyGuard() { flag = false; }
    } guard { busy_ };
    busy_ = true;
    agbAlreadyOpen->hide();
    // The former document is given up before the next file loads, unless the image still needs it;
    // then its number stays in loadedDocVector_.
    if (loadedDocVector_ >= 0 && LEADImage1->CanRemove(loadedDocVector_)) {
        quickPDF_->RemoveDocument(loadedDocVector_);
        // The vector buffer no longer has its document: the next load must read the file again.
        if (LEADImage1->PDFDocument() == loadedDocVector_)
            loadedFileVector_.clear();
        loadedDocVector_ = -1;
    }
    // Stored before loading, so a file that fails to load is not tried again while it stays the
    // current one.
    selItemPath_ = path;
    fileType_ = FileKindFromExtension(path);
    hidePreviews();
    if (!QFileInfo::exists(path))
        return;
    if (lookForInvalid_ && caption.contains(QLatin1Char('='))) {
        btnOK->setEnabled(false);
        OpenFilesBtn->setEnabled(false);
        message(QStringLiteral("Invalid Filename"),
            QStringLiteral("The selected filename (") + caption + QStringLiteral(") contains an equal sign (=). ")
                + appName_ + QStringLiteral(" can not process filenames containing an ")
                + QStringLiteral("equal sign. Please change the file name."),
            mtError);
        return;
    }
    // This state holds just while the file loads; the lines after the switch decide it again from
    // the result.
    btnOK->setEnabled(okAllowedFor(path));
    OpenFilesBtn->setEnabled(false);
    // editing_ marks the text change as the dialog's own, one of the conditions on which
    // fileNameEdited leaves at once.
    editing_ = true;
    FilenameEd->setText(path);
    editing_ = false;
    HourglassCursor hourglass;
    pnlPage->hide();

    switch (fileType_) {
    case zxft_CAD:
        previewCAD(path, 1);
        break;
    case zxft_CAD2:
        // loadedPageCAD_ counts from 0 and the page passed on counts from 1: a file last shown at
        // 2 comes back as page 3, while another file starts at page 1.
        previewCAD(path, path == loadedFileCAD_ && loadedPageCAD_ >= 0 ? loadedPageCAD_ + 1 : 1);
        break;
    case zxft_PDF:
        // Both PDF previews may run, this one first. A file already loaded here returns to its
        // page without the question; for another file, a true answer from AskAcrobatRecommendation
        // skips this preview.
        if (enableAcrobat_) {
            if (path == loadedFileAcrobat_) {
                previewAcrobat(path, loadedPageAcrobat_);
            } else if (!AskAcrobatRecommendation()) {
                acrobatMultiplier_ = -1;
                previewAcrobat(path, 1);
            }
        }
        if (enableVector_)
            previewVector(path, path == loadedFileVector_ && loadedPageVector_ > 0 ? loadedPageVector_ : 1);
        break;
    default:
        previewRaster(path, path == loadedFileLEAD_ && loadedPageLEAD_ > 0 ? loadedPageLEAD_ : 1);
        break;
    }

    updateAlreadyOpen(path, sePage->value());
    // OK needs all three: no load error, a drawing that is not open already, and a name the lookup
    // accepts. isHidden() is used because it tells whether the widget itself was hidden, even
    // while its parent is not on screen.
    const bool ok = lblLoadError->isHidden() && agbAlreadyOpen->isHidden() && okAllowedFor(path);
    btnOK->setEnabled(ok);
    OpenPagesBtn->setEnabled(ok && !pnlPage->isHidden());
    // A .dwg file never offers opening all files from here, in whatever letter case its extension
    // is written.
    OpenFilesBtn->setEnabled(ok && extractFileExt(path).compare(QLatin1String(".dwg"), Qt::CaseInsensitive) != 0);
}

void TdlgShellOpenAdv::updateAlreadyOpen(const QString& path, int page)
{
    // Without a handler the drawing counts as not open. The answer is for one page, so another
    // page of the same file may differ.
    bool alreadyOpen = false;
    if (OnTestAlreadyOpened)
        OnTestAlreadyOpened(this, path, page, alreadyOpen);
    agbAlreadyOpen->setVisible(alreadyOpen);
    placePreviewChildren();
}

void TdlgShellOpenAdv::hidePreviews()
{
    LEADImage1->hide();
    if (paintBox_)
        paintBox_->hide();
    lblLoadError->hide();
}

void TdlgShellOpenAdv::showPageCount(int count, int page)
{
    // A count of 0 is shown as one page, and a page out of range falls back to 1: with 5 pages,
    // page 7 becomes 1 and not 5.
    const int pages = std::max(count, 1);
    // Setting the maximum and the value can both report a change; the flag keeps pageChanged from
    // starting the timer for them.
    ignorePageChange_ = true;
    sePage->SetMaxValue(pages);
    sePage->SetValue(page >= 1 && page <= pages ? page : 1);
    ignorePageChange_ = false;
    sePage->show();
    cmbLayouts->hide();
    pnlPage->setVisible(pages > 1);
    LayoutButtonRow();
    placePreviewChildren();
}

void TdlgShellOpenAdv::pageChanged()
{
    // Starting the timer again restarts its wait, so stepping quickly through pages loads the last
    // one and not those between.
    if (!ignorePageChange_)
        timPageChange->start(PageChangeMilliseconds);
}

void TdlgShellOpenAdv::pageTimer()
{
    timPageChange->stop();
    const int page = std::min(sePage->value(), sePage->maximum());
    if (page <= 0)
        return;
    // The value is written back to show the page really used, and the flag keeps that from
    // starting another load.
    ignorePageChange_ = true;
    sePage->setValue(page);
    ignorePageChange_ = false;
    HourglassCursor hourglass;
    acrobatMultiplier_ = -1;
    QString file;
    int loadedPage = page;
    // The loader follows the file kind first and then the PDF setting. For a vector PDF,
    // leadBufferContents_ tells whether the page is stepped as raster or as vector.
    if (fileType_ == zxft_PDF && enableAcrobat_) {
        file = loadedFileAcrobat_;
        LoadPDF(file, page);
    } else if (fileType_ == zxft_PDF && defaultPDFOpen_ == fo_Vector) {
        file = loadedFileVector_;
        if (leadBufferContents_ == fo_LEAD)
            rasterPageStep(page);
        else
            vectorPageStep(page, -1);
    } else {
        file = loadedFileLEAD_;
        LoadLead(file, page);
    }
    updateAlreadyOpen(file, loadedPage);
    const bool ok = agbAlreadyOpen->isHidden();
    btnOK->setEnabled(ok && okAllowedFor(file));
    OpenPagesBtn->setEnabled(!pnlPage->isHidden() && btnOK->isEnabled());
    OpenFilesBtn->setEnabled(btnOK->isEnabled());
}

void TdlgShellOpenAdv::layoutChosen(int index)
{
    // The index is negative when the list has no current entry. The page comes from the entry's
    // data, so it need not equal the row.
    if (index < 0 || fileType_ != zxft_CAD2)
        return;
    cadPageStep(cmbLayouts->itemData(index).toInt());
}

void TdlgShellOpenAdv::OpenButtonClick(int tag)
{
    // In help mode a click explains the button and ends the mode; nothing is opened.
    if (helpMode_) {
        const QWidget* button = tag == 1 ? OpenPagesBtn : tag == 2 ? OpenFilesBtn : btnOK;
        HelpSystem::showContext(HelpFile(), ControlHelpContext(button));
        SetHelpMode(false);
        return;
    }
    const QString text = FilenameEd->text().trimmed();
    const int row = JamShellList1->SelectedRow();
    const QString selected = JamShellList1->SelectedPath();
    // The selection counts while the name field shows it (or nothing else).
    if (row >= 0 && (text.isEmpty() || text == selected || text == extractFileName(selected))) {
        const TKroShellItem& item = JamShellList1->Model()->Item(row);
        // Folders and links go to ListDoubleClick, which calls back here for plain drawing files
        // alone, so the two methods cannot call each other endlessly.
        if (item.IsFolder || item.IsLink) {
            ListDoubleClick();
            return;
        }
        loadAllPages_ = tag == 1;
        loadAllFiles_ = tag == 2;
        if (IsDrawingFile(selected) && QFileInfo(selected).isFile()) {
            // The Enter key arrives here without going through the button, so the disabled state
            // has to be checked again.
            if (!btnOK->isEnabled() && tag == 0)
                return;
            if (enableAcrobat_ && extractFileExt(selected).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0)
                AskAcrobatRecommendation();
            // Set before done(), because saving the settings writes initialPath_ as the last
            // drawing path.
            initialPath_ = QFileInfo(selected).absolutePath();
            done(mrOk);
        }
        return;
    }
    if (text.isEmpty())
        return;
    // A name with wildcards filters the list and leaves the dialog open.
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) {
        JamShellList1->SetFilter(text);
        return;
    }
    const QString typed = unixPath(text);
    const QString listPath = JamShellList1->Path();
    // A relative name counts from the folder in the list: in "/home/a", typing "../b" gives
    // "/home/b".
    const QString candidate
        = QDir::isAbsolutePath(typed) ? typed : QDir::cleanPath(listPath + QLatin1Char('/') + typed);
    if (QFileInfo(candidate).isDir()) {
        OpenFolder(candidate);
        FilenameEd->selectAll();
        return;
    }
    // A typed file is selected and previewed first. Once the field shows its path, the next press
    // opens it through the selection branch above.
    if (QFileInfo(candidate).isFile() && JamShellList1->SelectPath(candidate))
        PostPreview();
}

void TdlgShellOpenAdv::ListDoubleClick()
{
    if (busy_)
        return;
    const int row = JamShellList1->SelectedRow();
    if (row < 0)
        return;
    const TKroShellItem& item = JamShellList1->Model()->Item(row);
    const QString path = JamShellList1->Model()->ItemPath(row);
    if (item.IsLink) {
        // The link as written: a share's path ("//server/share/...") is kept apart from a local one.
        std::error_code error;
        // With the error argument a failed read gives an empty path instead of an exception, and
        // the link is then treated as a local one.
        const QString stored
            = QString::fromStdString(std::filesystem::read_symlink(path.toStdString(), error).string());
        QString local = QFileInfo(path).symLinkTarget();
        // A link to a share's path is followed only through a share that is mounted here.
        if (!uncPathParts(stored).isEmpty() && !isNetworkDrive(local)) {
            TKroDriveMapper mapper;
            // A share that cannot be mapped gives no message here; an empty result leaves the list
            // where it was.
            mapper.SetSuppressErrors(true);
            local = mapper.MapDrive(stored);
        }
        if (local.isEmpty())
            return;
        const QFileInfo info(local);
        if (info.isDir()) {
            OpenFolder(info.absoluteFilePath());
        } else if (info.isFile()) {
            OpenFolder(info.absolutePath());
            const QString file = info.absoluteFilePath();
            // The path is captured by value because the lambda may run after this method has
            // returned.
            auto select = [this, file] {
                if (JamShellList1->SelectPath(file))
                    PostPreview();
            };
            // A folder still being listed may not contain the file yet, so selecting waits for the
            // end of the listing. The single-shot connection keeps later listings from selecting
            // it again.
            if (JamShellList1->Model()->Listing())
                connect(JamShellList1, &TKroJamShellList::ListingFinished, this, select, Qt::SingleShotConnection);
            else
                select();
        }
        return;
    }
    if (item.IsFolder) {
        OpenFolder(path);
        return;
    }
    if (IsDrawingFile(path) && btnOK->isEnabled())
        OpenButtonClick(0);
}

void TdlgShellOpenAdv::fileNameEdited(const QString& text)
{
    // Only text typed by the user counts: not the dialog's own changes, not changes during a
    // preview, and not those made without the focus.
    if (editing_ || busy_ || !FilenameEd->hasFocus())
        return;
    struct BusyGuard {
        bool& flag;
        ~BusyGuard() { flag = false; }
    } guard { busy_ };
    busy_ = true;
    const QString typed = unixPath(text.trimmed());
    if (typed.isEmpty())
        return;
    const QString listPath = JamShellList1->Path();
    const QString whole = QDir::isAbsolutePath(typed) ? typed : QDir::cleanPath(listPath + QLatin1Char('/') + typed);
    const QFileInfo info(whole);
    // A folder directly inside the current one is not entered while typing, since its name may be
    // the start of a longer one. In "/home/a", typing "b" stays, while "b/c" opens "/home/a/b/c"
    // if it is a folder.
    if (QDir::cleanPath(info.absolutePath()) != listPath && info.isDir()) {
        OpenFolder(whole);
        return;
    }
    // The file system decides: a name that differs in letter case is another file here.
    if (info.isFile() && JamShellList1->SelectPath(whole))
        QTimer::singleShot(0, this, [this] { PostPreview(); });
}

void TdlgShellOpenAdv::OpenFolder(const QString& path)
{
    // A path that is not a folder changes none of the three controls, which keeps list, tree and
    // combo box on the same folder.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    JamShellList1->SetPath(path);
    JamShellTree1->SetPath(path);
    JamShellCombo1->SetPath(path);
}

void TdlgShellOpenAdv::message(const QString& caption, const QString& text, TMsgDlgType type)
{
    ShowDialogMessage(caption, text, type, mbOKOnly, 0, mbOK);
}

void TdlgShellOpenAdv::showImagingError(const QString& file)
{
    ScreenCursorGuard arrow;
    message(QStringLiteral("Error Opening Drawing"),
        QStringLiteral("Error ") + QString::number(LEADImage1->LastError()) + QStringLiteral(" occurred ")
            + QStringLiteral("opening the drawing file ") + QLatin1Char('\n') + file + QStringLiteral("\n\n")
            + LEADImage1->ErrorMsg(),
        mtError);
}

} // namespace zorvex
