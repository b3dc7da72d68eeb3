#pragma once

#include "viewers/dlg_shell_open_adv.h"

namespace zorvex {

// The drawing open dialog narrowed to choosing one source file, or one target folder
// (BrowseFolder). In CPC mode a selected .cpc or .cpi file is accepted even though the dialog
// cannot preview it.
class TdlgShellOpen_R : public TdlgShellOpenAdv {
    Q_OBJECT
public:
    explicit TdlgShellOpen_R(QWidget* parent = nullptr);

    bool BrowseFolder() const { return browseFolder_; }
    void SetBrowseFolder(bool value);
    const QString& CaptionSource() const { return captionSource_; }
    void SetCaptionSource(const QString& value) { captionSource_ = value; }
    const QString& CaptionTarget() const { return captionTarget_; }
    void SetCaptionTarget(const QString& value) { captionTarget_ = value; }
    bool CPCConversion() const { return cpcConversion_; }
    void SetCPCConversion(bool value) { cpcConversion_ = value; }
    // The folder chosen in folder mode.
    const QString& SelectedPath() const { return selectedPath_; }

    // Whether a name is a CPC file by its extension (.cpc or .cpi, any case).
    static bool IsCPCFile(const QString& fileName);

    // The OK button.
    void OKClick();

private:
    bool browseFolder_ = false;
    QString captionSource_;
    QString captionTarget_;
    bool cpcConversion_ = false;
    QString selectedPath_;
};

} // namespace zorvex
