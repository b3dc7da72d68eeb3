#pragma once

#include "foundation/adv_base_dialog.h"
#include "takeoff_model/frm_adv_style_set.h"

namespace zorvex {

// "Style Sets": the style-set editor frame with Backup and Restore.
class TdlgAdvStyleSet : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvStyleSet(QWidget* parent = nullptr);

    TfrmAdvStyleSet* frmStyleSet1 = nullptr;
    TKroAdvGlowButton* btnHelp = nullptr;
    TKroAdvGlowButton* btnBackup = nullptr;
    TKroAdvGlowButton* btnRestore = nullptr;

    TStyleStringList* SetList() const { return frmStyleSet1->SetList; }
    void SetSetList(TStyleStringList* value) { frmStyleSet1->SetList = value; }
    int StyleIndex() const { return frmStyleSet1->StyleIndex(); }
    void SetStyleIndex(int value) { frmStyleSet1->SetStyleIndex(value); }
    bool StylesChanged() const { return frmStyleSet1->Changed() || restored_; }
    TfrmAdvStyleSet* StyleFrame() const { return frmStyleSet1; }

    void Initialize() { frmStyleSet1->Initialize(); }

    TNotifyEvent OnBackup;
    // Answers whether SetList was restored; the tree then shows the restored set.
    std::function<bool(TSender Sender)> OnRestore;

    // OK writes the tree into SetList first.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;
    void pnlButtonsResize(TSender Sender) override;

private:
    bool restored_ = false;
};

} // namespace zorvex
