/*
 * Wraps the style-set editor frame in a dialog that adds Help, Backup and Restore to the buttons
 * it gets from its base. Backup and Restore do their work through the owner's callbacks, and
 * nothing happens while a callback is unset. A successful restore makes the frame read its list
 * again and is remembered, so the dialog still reports a change afterwards. OK has the frame write
 * back to the list before the base closes.
 */
#include "takeoff_model/dlg_adv_style_set.h"

#include <QApplication>

namespace zorvex {

TdlgAdvStyleSet::TdlgAdvStyleSet(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvStyleSet"));
    setWindowTitle(QStringLiteral("Style Sets"));
    SetBorderStyle(bsSizeable);
    SetButtonPanelAlign(alBottom, 48);
    SetHelpContext(3050);
    SetINISection(QStringLiteral("Style Set Dialog"));
    PosSaver->DefaultWidth = 560;
    PosSaver->DefaultHeight = 430;
    frmStyleSet1 = new TfrmAdvStyleSet(pnlDlgMain);
    btnHelp = new TKroAdvGlowButton(QStringLiteral("Help"), pnlButtons);
    btnBackup = new TKroAdvGlowButton(QStringLiteral("Backup"), pnlButtons);
    btnRestore = new TKroAdvGlowButton(QStringLiteral("Restore"), pnlButtons);
    btnRestore->setToolTip(QStringLiteral("Change to default settings"));
    for (TKroAdvGlowButton* b : { btnHelp, btnBackup, btnRestore }) {
        b->resize(btnOK->size());
        // Without auto-default, Enter goes to the dialog's default button even after one of these
        // had the focus.
        b->setAutoDefault(false);
    }
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
    connect(btnBackup, &QPushButton::clicked, this, [this] {
        if (OnBackup)
            OnBackup(this);
    });
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        // The tree shows the restored set, so that OK does not write the old one back.
        if (OnRestore && OnRestore(this)) {
            restored_ = true;
            frmStyleSet1->Initialize();
        }
    });
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(560), ScaleToScreen(430));
    LayoutPanels();
}

void TdlgAdvStyleSet::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    setMinimumSize(ScaleToScreen(521), ScaleToScreen(406));
    frmStyleSet1->tvStyles->setFocus();
}

void TdlgAdvStyleSet::done(int r)
{
    if (r == mrOk) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        frmStyleSet1->ReloadList();
        QApplication::restoreOverrideCursor();
    }
    TdlgAdvBasePanelNP::done(r);
}

void TdlgAdvStyleSet::LayoutPanels()
{
    // The null test here, like the one in pnlButtonsResize, allows a layout call before the
    // constructor has made the children.
    TdlgAdvBasePanelNP::LayoutPanels();
    if (frmStyleSet1)
        frmStyleSet1->setGeometry(pnlDlgMain->contentsRect());
}

void TdlgAdvStyleSet::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    if (!btnBackup)
        return;
    const int m = ScaleToScreen(8);
    const int y = btnOK->y();
    btnHelp->move(m, y);
    // Backup and Restore share an 8-pixel gap centred on the panel: unscaled, width 560 and
    // 80-pixel buttons put them at 196 and 284.
    const int middle = pnlButtons->width() / 2;
    btnBackup->move(middle - ScaleToScreen(4) - btnBackup->width(), y);
    btnRestore->move(btnBackup->x() + btnBackup->width() + ScaleToScreen(8), y);
}

} // namespace zorvex
