#pragma once

#include "foundation/adv_glow_button.h"
#include "foundation/adv_group_box.h"
#include "foundation/base_const.h"
#include "foundation/form_styler.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <memory>

class QLabel;

namespace zorvex {

// The system's message box: an icon by message type, a word-wrapped message of at least four
// lines and a button for every member of the button set. It answers with the pressed button's
// modal result (OK 1, Cancel 2, Yes 6, No 7, ...); its close box answers Cancel (2). A host that
// only loads the control reads the text by the property's name.
class TdlgAdvMessage : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString message READ Message)
public:
    explicit TdlgAdvMessage(QWidget* parent = nullptr);

    QWidget* pnlDialog;
    TKroAdvGroupBox* pnlDlgMain;
    TKroAdvGroupBox* pnlButtons;
    QLabel* Image1;
    QLabel* Label1;
    TKroAdvGlowButton* btnYes;
    TKroAdvGlowButton* btnNo;
    TKroAdvGlowButton* btnOK;
    TKroAdvGlowButton* btnCancel;
    TAdvFormStyler* afsDialog;

    // The button of a set member.
    TKroAdvGlowButton* Button(TMsgDlgBtn which) const { return buttons_[std::size_t(which)]; }

    TColor AppColor() const { return afsDialog->AppColor(); }
    void SetAppColor(TColor value);
    int Theme() const { return afsDialog->Style(); }
    void SetTheme(int style) { afsDialog->SetStyle(style); }
    TAdvFormStyler* DialogFormStyler() const { return afsDialog; }
    int CurrentStyle() const { return currentStyle_; }

    TMsgDlgButtons ButtonSet() const { return buttonSet_; }
    void SetButtonSet(TMsgDlgButtons value);
    // mbClose, or a member not in the set, leaves no button default.
    TMsgDlgBtn DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(TMsgDlgBtn value);
    TMsgDlgType DialogType() const { return dialogType_; }
    void SetDialogType(TMsgDlgType value);
    QString Message() const { return message_; }
    void SetMessage(const QString& value);
    bool Wide() const { return wide_; }
    void SetWide(bool value);
    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& value) { helpFile_ = value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    void SetShowHints(bool value) { showHints_ = value; }

    // 0 error, 1 information, 2 any other type.
    int IconIndex() const;
    // Lines the message was laid out for (at least 4).
    int MessageLines() const { return lines_; }

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeButtons();
    int buttonsWidth() const;

    std::array<TKroAdvGlowButton*, 12> buttons_ {};
    TMsgDlgButtons buttonSet_ = 0;
    TMsgDlgBtn defaultButton_ = mbClose;
    TMsgDlgType dialogType_ = mtWarning;
    QString message_;
    bool wide_ = false;
    QString helpFile_;
    int helpContext_ = 0;
    bool showHints_ = false;
    int currentStyle_ = 8;
    int lines_ = 0;
};

// Shows the message box for a window. A window answers its components' message events through
// MessageEventHandler.
class TKroAdvMessageDlg {
public:
    explicit TKroAdvMessageDlg(QWidget* owner = nullptr);
    virtual ~TKroAdvMessageDlg();
    TKroAdvMessageDlg(const TKroAdvMessageDlg&) = delete;
    TKroAdvMessageDlg& operator=(const TKroAdvMessageDlg&) = delete;

    QString Caption;
    TColor AppColor = clBlack;
    TMsgDlgButtons ButtonSet = 0;
    TMsgDlgBtn DefaultButton = mbClose;
    TMsgDlgType DialogType = mtWarning;
    int HelpContext = 0;
    QString HelpFile;
    QString Message;
    bool Wide = false;
    void SetWide(bool value) { Wide = value; }

    TAdvFormStyler* FormStyler() const { return formStyler_; }
    void SetFormStyler(TAdvFormStyler* value) { formStyler_ = value; }
    const QFont* Font() const { return font_; }
    void SetFont(const QFont* value) { font_ = value; }

    // Shows a box and answers its modal result.
    int KroMessageDlg(const QString& ACaption, const QString& AMessage, TMsgDlgType ADialogType,
        TMsgDlgButtons AButtonSet, int AHelpContext, TMsgDlgBtn ADefaultButton);
    // The same without a default button.
    int KroMessageDlg(const QString& ACaption, const QString& AMessage, TMsgDlgType ADialogType,
        TMsgDlgButtons AButtonSet, int AHelpContext);

    // The box of the running call, for those who must act on it.
    TdlgAdvMessage* Form() const { return form_; }

    // Answers a component's message event with this box.
    TKroMessageDialogEvent MessageEventHandler();

    virtual void InitDialog();

private:
    QPointer<QWidget> owner_;
    QPointer<TAdvFormStyler> formStyler_;
    const QFont* font_ = nullptr;
    TdlgAdvMessage* form_ = nullptr;
};

} // namespace zorvex
