// The open dialog's showing and closing, and its saved settings.
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/dlg_shell_open_adv_internal.h"

#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/base_const.h"
#include "foundation/busy_dialog.h"
#include "foundation/kro_jam_shell_combo.h"
#include "foundation/mru_file_list.h"
#include "foundation/qt_color.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeView>

namespace zorvex {

void TdlgShellOpenAdv::showEvent(QShowEvent* e)
{
    TdlgAdvBasePanelNP::showEvent(e);
    // A spontaneous event comes from the window system, for example when a minimized window
    // returns. The folder, selection and preview must survive that.
    if (e->spontaneous())
        return;
    acrobatNagShown_ = false;
    // The folder is set again only if it differs from the wanted one. A missing folder falls back
    // to docsFolder(), and to the home folder if the list still has no path.
    if (JamShellList1->Path() != QDir::cleanPath(unixPath(initialPath_)) || JamShellList1->Path().isEmpty()) {
        const QString initial = unixPath(initialPath_);
        OpenFolder(!initial.isEmpty() && QFileInfo(initial).isDir() ? initial : docsFolder());
        if (JamShellList1->Path().isEmpty())
            OpenFolder(QDir::homePath());
    }
    JamShellList1->ClearSelection();
    applyListFilter();
    loadedDocVector_ = -1;
    // Without this, choosing the file previewed at the last showing would count as no change and
    // show nothing.
    selItemPath_.clear();
    editing_ = true;
    FilenameEd->clear();
    editing_ = false;
    hidePreviews();
    pnlPage->hide();
    agbAlreadyOpen->hide();
    PreviewToggled(false);
    applySplitterSizes(treeWidth_, storedPreviewWidth_);
    updateNavigation();
    FitPlacesFont();
    JamShellList1->CurrentView()->setFocus();
}

void TdlgShellOpenAdv::done(int result)
{
    if (result == mrOk) {
        TdlgAdvBasePanelNP::done(result);
        return;
    }
    // Settings, placement and recent folders are kept only when the dialog closes with OK.
    const bool enabled = PosSaver->Enabled();
    // The former state is put back afterwards, so cancelling once does not stop a later OK from
    // saving.
    PosSaver->SetEnabled(false);
    TdlgAdvBasePanelNP::done(result);
    PosSaver->SetEnabled(enabled);
}

void TdlgShellOpenAdv::keyPressEvent(QKeyEvent* e)
{
    // Enter is handled here and not passed on, so it follows the same checks as the OK button.
    // With a modifier it goes to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        OpenButtonClick(0);
        return;
    }
    TdlgAdvBasePanelNP::keyPressEvent(e);
}

void TdlgShellOpenAdv::SetINIFile(const QString& value)
{
    // Compared before the base class stores the new value; afterwards the two would be equal.
    const bool changed = value != INIFile();
    TdlgAdvBasePanelNP::SetINIFile(value);
    busyDialog_->SetINIFile(value);
    // Reading needs both file and section, so a file set before its section loads nothing here.
    if (!changed || value.isEmpty() || INISection().isEmpty())
        return;
    bool preview = true;
    QString lastPath;
    try {
        const bool opened = PosSaver->OpenFiles();
        preview = PosSaver->restoreBool(QStringLiteral("Show Preview Panel"), true);
        lastPath = PosSaver->restoreString(QStringLiteral("Last Drawing Path"), QString());
        if (opened)
            PosSaver->closeFiles(true);
    } catch (const std::exception&) {
        // If reading fails, the initial path and the preview panel stay as they were.
        return;
    }
    initialPath_ = lastPath;
    if (!preview && PreviewBtn->isChecked()) {
        PreviewBtn->setChecked(false);
        pnlPreview->hide();
        // The minimum goes down first, because a widget cannot be resized below its minimum width.
        setMinimumWidth(ScaleToScreen(formBaseWidth_));
        resize(width() - ScaleToScreen(previewWidth_), height());
    }
}

void TdlgShellOpenAdv::SetINISection(const QString& value)
{
    TdlgAdvBasePanelNP::SetINISection(value);
    // The busy dialog gets its own section in the same file: "Open" becomes "Open - Busy Dialog".
    busyDialog_->SetINISection(value + QStringLiteral(" - Busy Dialog"));
}

void TdlgShellOpenAdv::PosSaverRestoring(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverRestoring(Sender);
    // Saving writes the first folder as item 1. Adding from 10 down to 1 makes item 1 the last one
    // added.
    for (int i = 10; i >= 1; --i) {
        const QString folder
            = Sender->restoreString(QStringLiteral("Folder List Item ") + QString::number(i), QString());
        if (!folder.isEmpty())
            mruFolder->AddItem(folder);
    }
    folderListIndex_ = 0;
    treeWidth_ = Sender->restoreInteger(QStringLiteral("Tree Width"), 200);
    // Without the preview button the panel stays off, whatever was saved, since the user could not
    // switch it.
    const bool preview = showPreviewButton_ ? Sender->restoreBool(QStringLiteral("Show Preview Panel"), true) : false;
    PreviewBtn->setChecked(preview);
    if (preview)
        storedPreviewWidth_ = Sender->restoreInteger(QStringLiteral("Preview Width"), 225);
    // A path set before the settings are restored wins over the saved one.
    if (initialPath_.isEmpty())
        initialPath_ = Sender->restoreString(QStringLiteral("Last Drawing Path"), QDir::homePath());
    const int view = Sender->restoreInteger(QStringLiteral("View Style"), TKroJamShellList::vsReport);
    JamShellList1->SetViewStyle(view);
    // The buttons follow the style the list reports back, not the saved number.
    ListBtn->setChecked(JamShellList1->ViewStyle() == TKroJamShellList::vsList);
    DetailsBtn->setChecked(JamShellList1->ViewStyle() == TKroJamShellList::vsReport);
    acrobatNagCount_ = Sender->restoreInteger(QStringLiteral("Acrobat Nag Count"), randomNagCount());
}

void TdlgShellOpenAdv::PosSaverSaving(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverSaving(Sender);
    const QStringList& folders = mruFolder->Items();
    for (int i = 0; i < 10; ++i) {
        const QString key = QStringLiteral("Folder List Item ") + QString::number(i + 1);
        if (i < folders.size())
            Sender->saveString(key, folders[i]);
        else
            Sender->eraseValue(key);
    }
    // Size 0 is the tree and size 2 the preview; the known width stands in when the splitter has
    // no such entry.
    const QList<int> sizes = Splitter->sizes();
    Sender->saveInteger(QStringLiteral("Tree Width"), sizes.value(0, treeWidth_));
    Sender->saveBool(QStringLiteral("Show Preview Panel"), PreviewBtn->isChecked());
    // A hidden panel has no width in the splitter, so the width saved earlier is left alone.
    if (!pnlPreview->isHidden())
        Sender->saveInteger(QStringLiteral("Preview Width"), sizes.value(2, storedPreviewWidth_));
    Sender->saveString(QStringLiteral("Last Drawing Path"), initialPath_);
    Sender->saveInteger(QStringLiteral("View Style"), JamShellList1->ViewStyle());
    Sender->saveBool(QStringLiteral("Height Adjusted"), false);
    Sender->saveInteger(QStringLiteral("Acrobat Nag Count"), acrobatNagCount_);
}

void TdlgShellOpenAdv::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBasePanelNP::afsDialogChange(Sender);
    // The style can change while TypeCb does not exist; the controls below are then left
    // untouched.
    if (!TypeCb)
        return;
    const QColor panel = pnlDlgMain->palette().color(QPalette::Window);
    LEADImage1->SetColor(fromQColor(panel));
    // Either box may be missing. Just the window colour of its palette is replaced, and the other
    // colours stay.
    for (TKrosgImage* box : { paintBox_.data(), ownPaintBox_.data() })
        if (box) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Window, panel);
            box->setPalette(palette);
        }
    TypeCb->SetBorderColor(StyleBorderColor(std::uint8_t(Theme())));
    TypeCb->update();
    JamShellCombo1->update();
}

} // namespace zorvex
