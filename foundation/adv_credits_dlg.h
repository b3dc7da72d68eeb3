#pragma once

#include "foundation/adv_base_dialog.h"

#include <QStringList>

class QPlainTextEdit;

namespace zorvex {

// "Credits": the credit lines in a framed, read-only text with a vertical scroll bar, and a
// centred OK.
class Tdlg_AdvCredits : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit Tdlg_AdvCredits(QWidget* parent = nullptr);

    TKroAdvGroupBox* pnlMemo = nullptr;
    QPlainTextEdit* memCredits = nullptr;

    void SetCredits(const QStringList& lines);
    void afsDialogChange(TAdvFormStyler* Sender) override;

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;
    void pnlButtonsResize(TSender Sender) override;

private:
    void applyColors();
};

// Runs the credits box with the owner's credit lines.
class TKroAdvCreditsDlg : public TKroAdvBasePanelDlgNP {
public:
    explicit TKroAdvCreditsDlg(QWidget* owner = nullptr);

    // One credit per line.
    QStringList Credits;

    Tdlg_AdvCredits* Dialog() const { return static_cast<Tdlg_AdvCredits*>(Form()); }

    void InitDialog() override;
    // Shows the box; always false, as nothing is chosen in it.
    bool Execute() override;
};

} // namespace zorvex
