// The open dialog's places bar, recent folders and back and forward.
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/dlg_shell_open_adv_internal.h"

#include "foundation/aero_wizard_button.h"
#include "foundation/mru_file_list.h"
#include "platform/help/help_system.h"
#include "viewers/kro_jam_shell_list.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>

namespace zorvex {

// Maps a places button to the folder it opens. An empty string means the button is not one of the
// five, and PlaceClicked then does nothing.
QString TdlgShellOpenAdv::PlaceFolder(const QToolButton* button) const
{
    if (button == sbMyComp)
        return QDir::rootPath();
    if (button == sbMyDocs)
        return docsFolder();
    if (button == sbDesktop)
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The documents folder stands in until a custom folder is chosen. A stored path may carry
    // backslashes, so C:\Jobs becomes C:/Jobs.
    if (button == sbCustom)
        return customButtonPath_.isEmpty() ? docsFolder() : unixPath(customButtonPath_);
    if (button == sbTemp) {
        const QString temp = qEnvironmentVariable("TEMP");
        return temp.isEmpty() ? QDir::tempPath() : temp;
    }
    return {};
}

void TdlgShellOpenAdv::PlaceClicked(QToolButton* button, Qt::KeyboardModifiers modifiers)
{
    // In help mode the click is spent on showing help and ends the mode, so no folder opens.
    if (helpMode_) {
        HelpSystem::showContext(HelpFile(), ControlHelpContext(button));
        SetHelpMode(false);
        return;
    }
    // Shift-click reassigns the custom button from the selected row and opens nothing.
    if (button == sbCustom && (modifiers & Qt::ShiftModifier)) {
        const int row = JamShellList1->SelectedRow();
        if (row < 0)
            return;
        const TKroShellItem& item = JamShellList1->Model()->Item(row);
        const QString path = JamShellList1->Model()->ItemPath(row);
        // Only a real folder is taken as itself; a file or a link gives the folder that holds it.
        const QString folder = item.IsFolder && !item.IsLink ? path : QFileInfo(path).absolutePath();
        const auto answer = QMessageBox::question(this, QStringLiteral("Change Folder"),
            QStringLiteral("Press Yes to change the folder for the ") + button->text() + QStringLiteral("button to ")
                + QLatin1Char('\n') + folder + QStringLiteral(".\n\nOtherwise Press No."),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            customButtonPath_ = folder;
        return;
    }
    const QString folder = PlaceFolder(button);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    OpenFolder(folder);
    // The file system root stays out of the recent list. Cleaning the path gives one spelling, so
    // /a/../b is stored as /b.
    if (button != sbMyComp)
        addRecentFolder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

void TdlgShellOpenAdv::addRecentFolder(const QString& path)
{
    mruFolder->AddItem(path);
}

// Index 0 is the front of the recent list and going back raises it. With three folders, index 0
// allows only back, 1 both and 2 only forward.
void TdlgShellOpenAdv::updateNavigation()
{
    const int count = int(mruFolder->Items().size());
    // std::clamp needs an upper bound not below the lower one, so an empty list uses 0.
    folderListIndex_ = std::clamp(folderListIndex_, 0, std::max(count - 1, 0));
    AeroWizardButton1->SetBackEnabled(folderListIndex_ < count - 1);
    AeroWizardButton1->SetForwardEnabled(folderListIndex_ > 0);
}

void TdlgShellOpenAdv::GoBack()
{
    const int count = int(mruFolder->Items().size());
    if (count == 0)
        return;
    folderListIndex_ = std::min(folderListIndex_ + 1, count - 1);
    OpenFolder(mruFolder->Items().at(folderListIndex_));
    updateNavigation();
}

void TdlgShellOpenAdv::GoForward()
{
    const int count = int(mruFolder->Items().size());
    if (count == 0)
        return;
    folderListIndex_ = std::clamp(folderListIndex_ - 1, 0, count - 1);
    OpenFolder(mruFolder->Items().at(folderListIndex_));
    updateNavigation();
}

void TdlgShellOpenAdv::ChooseRecentFolder(const QString& path)
{
    mruFolder->AddItem(path);
    OpenFolder(path);
    updateNavigation();
}

void TdlgShellOpenAdv::fillFolderMenu()
{
    popFolder->clear();
    for (const QString& folder : mruFolder->Items()) {
        QAction* action = popFolder->addAction(folder);
        // The folder is captured by value because the action fires after the loop has ended.
        connect(action, &QAction::triggered, this, [this, folder] { ChooseRecentFolder(folder); });
    }
}

} // namespace zorvex
