/*
 * Lets the open dialog pick either a source file or a target folder, with browseFolder_ deciding
 * how OKClick reads the selection. The captions are only stored by their setters, so set them
 * before SetBrowseFolder, which puts the matching one in the title.
 */
#include "utilities/framework/dlg_shell_open_r.h"

#include "foundation/adv_glow_button.h"
#include "viewers/kro_jam_shell_list.h"

#include <QFileInfo>

namespace zorvex {

TdlgShellOpen_R::TdlgShellOpen_R(QWidget* parent)
    : TdlgShellOpenAdv(parent)
{
    SetSingleFileMode(true);
    btnOK->OnClick = [this](TSender) { OKClick(); };
    SetBrowseFolder(false);
}

bool TdlgShellOpen_R::IsCPCFile(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("cpc") || suffix == QLatin1String("cpi");
}

void TdlgShellOpen_R::SetBrowseFolder(bool value)
{
    browseFolder_ = value;
    NewFolderBtn->setVisible(value);
    setWindowTitle(value ? captionTarget_ : captionSource_);
    // OK needs no selected row in folder mode, as OKClick can take the listed folder.
    if (value)
        btnOK->setEnabled(true);
}

void TdlgShellOpen_R::OKClick()
{
    if (browseFolder_) {
        const int row = JamShellList1->SelectedRow();
        if (row < 0) {
            if (!JamShellList1->Path().isEmpty()) {
                selectedPath_ = JamShellList1->Path();
                done(mrOk);
            }
            return;
        }
        // A selected row that is not a folder leaves the dialog open.
        const QString path = JamShellList1->SelectedPath();
        if (QFileInfo(path).isDir()) {
            selectedPath_ = path;
            done(mrOk);
        }
        return;
    }
    // Clears an earlier result, so the test below sees only what this click did.
    setResult(0);
    OpenButtonClick(0);
    if (cpcConversion_ && result() != mrOk) {
        const QString path = JamShellList1->SelectedPath();
        if (JamShellList1->SelectedRow() >= 0 && IsCPCFile(path) && QFileInfo(path).isFile())
            done(mrOk);
    }
}

} // namespace zorvex
