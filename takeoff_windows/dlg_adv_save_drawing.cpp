/*
 * Puts a yes or no question with two check boxes and reports the answer as the modal result,
 * leaving the caller to read the boxes through ShowAgain and AlwaysSave. The second box can be
 * used only while the first is checked; followFirstBox keeps that rule on user clicks and again at
 * each show. Nothing is saved here, neither the drawing nor the choices.
 */
#include "takeoff_windows/dlg_adv_save_drawing.h"

#include <QApplication>
#include <QShowEvent>
#include <QStyle>

namespace zorvex {

Tdlg_AdvSaveDrawing::Tdlg_AdvSaveDrawing(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlg_AdvSaveDrawing"));
    setWindowTitle(QStringLiteral("Save Drawing Changes"));
    SetINISection(QStringLiteral("Save Changed Drawing Dialog"));
    SetButtonPanelAlign(alBottom, 49);
    PosSaver->DefaultWidth = 430;
    PosSaver->DefaultHeight = 240;

    btnOK->setText(QStringLiteral("&Yes"));
    btnOK->SetModalResult(mrYes);
    btnCancel->setText(QStringLiteral("&No"));
    btnCancel->SetModalResult(mrNo);
    btnCancel->setDefault(false);
    btnOK->setDefault(true);
    btnHelp = new TKroAdvGlowButton(QStringLiteral("Help"), pnlButtons);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Without this, a focused Help button would become the dialog's default and take the Enter key
    // from Yes.
    btnHelp->setAutoDefault(false);
    btnHelp->resize(btnOK->size());
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });

    imgInfo = new QLabel(pnlDlgMain);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    const int icon = ScaleToScreen(32);
    imgInfo->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(icon, icon));
    lblMessage = new TKroAdvLabel(QStringLiteral("You have rotated or resized the drawing. Would you like to save "
                                                 "the changes? Saving the changes  makes opening the file faster. "
                                                 "Press Yes to save the file, No to skip saving the file."),
        pnlDlgMain);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CheckBox1 = new TKroAdvOfficeCheckBox(QStringLiteral("Do not show this dialog again."), pnlDlgMain);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new TKroAdvOfficeCheckBox(QStringLiteral("Always save changed drawings."), pnlDlgMain);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // clicked is sent for the user's action but not for setChecked, so values set by code are
    // caught up with in showEvent.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { followFirstBox(); });

    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);
    setTabOrder(btnHelp, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    resize(ScaleToScreen(430), ScaleToScreen(240));
    LayoutPanels();
}

// The box states the opposite of Value, hence the negation. CheckBox2 is not enabled or disabled
// until the dialog is shown.
void Tdlg_AdvSaveDrawing::SetShowAgain(bool Value)
{
    CheckBox1->setChecked(!Value);
}

void Tdlg_AdvSaveDrawing::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    // Brings CheckBox2 in line with whatever SetShowAgain chose before the dialog opened.
    // Disabling it leaves its check mark as it was.
    followFirstBox();
    btnOK->setFocus();
}

void Tdlg_AdvSaveDrawing::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    const int top = ScaleToScreen(8);
    // The base class has just set the horizontal positions; only the height is changed here, so
    // its call must come first.
    btnOK->move(btnOK->x(), top);
    btnCancel->move(btnCancel->x(), top);
    // A resize can arrive before the constructor has made the Help button.
    if (btnHelp)
        btnHelp->move(ScaleToScreen(8), top);
}

void Tdlg_AdvSaveDrawing::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // CheckBox2 is the last of the controls placed below to be created, so once it exists the
    // others do too.
    if (!CheckBox2)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    imgInfo->setGeometry(s(16), s(16), s(32), s(32));
    const int left = s(64);
    // Two rows of 21, set 26 apart, take 47 of these 58, which leaves 11 below them. The message
    // ends 8 above the first row, unless its minimum height of 20 applies.
    const int checksTop = main.height() - s(58);
    lblMessage->setGeometry(
        left, s(16), std::max(s(40), main.width() - left - s(8)), std::max(s(20), checksTop - s(24)));
    CheckBox1->setGeometry(s(16), checksTop, main.width() - s(32), s(21));
    CheckBox2->setGeometry(s(16), checksTop + s(26), main.width() - s(32), s(21));
}

} // namespace zorvex
