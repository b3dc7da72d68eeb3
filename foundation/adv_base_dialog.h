#pragma once

#include "foundation/adv_glow_button.h"
#include "foundation/adv_group_box.h"
#include "foundation/base_const.h"
#include "foundation/form_styler.h"
#include "foundation/pos_saver.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <exception>
#include <memory>

namespace zorvex {

// A length of the 96-pixels-per-inch designs on the current screen, rounded half to even.
int ScaleToScreen(int designPixels);

enum TFormBorderStyle { bsDialog, bsSizeable };
enum TPanelAlign { alRight, alBottom };

// The base of the system's dialogs: OK and Cancel (Cancel the default button, so that Enter
// cancels), a theme, a placement kept in the ini file through PosSaver, help by context number
// and the message event. Closing the box by its title bar or Escape gives Cancel (2).
class TdlgAdvBaseNP : public QDialog {
    Q_OBJECT
public:
    explicit TdlgAdvBaseNP(QWidget* parent = nullptr);
    ~TdlgAdvBaseNP() override;

    QWidget* pnlDialog;
    TKroAdvGroupBox* pnlDlgMain;
    TKroAdvGlowButton* btnOK;
    TKroAdvGlowButton* btnCancel;
    TAdvFormStyler* afsDialog;
    TFormPosSaver* PosSaver;
    // Glyphs of OK (0) and Cancel (1).
    QList<QPixmap> ilBase;

    TColor AppColor() const { return afsDialog->AppColor(); }
    void SetAppColor(TColor value);
    TAdvFormStyler* DialogFormStyler() const { return afsDialog; }
    int Theme() const { return afsDialog->Style(); }
    void SetTheme(int style) { afsDialog->SetStyle(style); }

    QString INIFile() const { return PosSaver->IniName(); }
    virtual void SetINIFile(const QString& value);
    QString RegKey() const { return PosSaver->RegKey(); }
    virtual void SetRegKey(const QString& value);
    bool UseINI() const { return useIni_; }
    virtual void SetUseINI(bool value);
    QString INISection() const { return PosSaver->IniSection(); }
    virtual void SetINISection(const QString& value);

    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& value) { helpFile_ = value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }
    bool ShowHints() const { return showHints_; }
    void SetShowHints(bool value) { showHints_ = value; }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);

    // The theme the form had when it was last shown; Custom (8) before that.
    int CurrentStyle() const { return currentStyle_; }
    bool Windows8Style() const { return windows8Style_; }
    bool HeightAdjusted() const { return heightAdjusted_; }

    void SetDialogCaption(const QString& Caption) { setWindowTitle(Caption); }
    int ShowModal() { return exec(); }
    // Asks the owner through OnMessageEvent with the form as Sender; 0 without a handler.
    int ShowDialogMessage(const QString& Caption, const QString& Message, TMsgDlgType DialogType,
        TMsgDlgButtons Buttons, int HelpContext, TMsgDlgBtn DefaultButton);
    TKroMessageDialogEvent OnMessageEvent;

    // A help request for context Data (0: the contents). False without a help file. A context is
    // left to the help system (CallHelp true); the contents are opened here.
    bool FormHelp(int Data, bool& CallHelp);
    // The per-monitor resolution change: size limits follow the new resolution.
    void DpiChanged(int NewDpi, const QRect& Suggested);

    // After a theme change; descendants recolour their own controls after calling it.
    virtual void afsDialogChange(TAdvFormStyler* Sender);
    // The saver's events; descendants read and write their own keys after calling these.
    virtual void PosSaverRestoring(TKroSaver* Sender);
    virtual void PosSaverSaving(TKroSaver* Sender);

    // An error of the settings file met while the form showed or closed, handed to the runner.
    std::exception_ptr TakePendingError();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Places the panels in the form and the buttons in their panel.
    virtual void LayoutPanels();
    bool SettingsUsable() const;

private:
    void restorePlacement();
    void savePlacement();

    bool useIni_ = true;
    QString helpFile_;
    int helpContext_ = 0;
    bool showHints_ = false;
    TFormBorderStyle borderStyle_ = bsDialog;
    bool activated_ = false;
    bool restored_ = false;
    int currentStyle_ = 8;
    bool windows8Style_ = false;
    bool heightAdjusted_ = false;
    std::exception_ptr pendingError_;
};

// A base dialog with its buttons in a panel of their own, a column at the right (88 wide) or a
// row at the bottom.
class TdlgAdvBasePanelNP : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TdlgAdvBasePanelNP(QWidget* parent = nullptr);

    TKroAdvGroupBox* pnlButtons;

    TPanelAlign ButtonPanelAlign() const { return align_; }
    // Width of a column or height of a row in design pixels.
    void SetButtonPanelAlign(TPanelAlign align, int designSize);
    virtual void pnlButtonsResize(TSender Sender);

protected:
    void LayoutPanels() override;

private:
    TPanelAlign align_ = alRight;
    int panelSize_ = 88;
};

// Runs a dialog form: the owner sets the properties and calls Execute; each run copies them into
// the form (InitDialog), shows it modally with the default cursor and reads the result.
class TKroAdvBaseDlgNP {
public:
    explicit TKroAdvBaseDlgNP(QWidget* owner = nullptr);
    virtual ~TKroAdvBaseDlgNP();
    TKroAdvBaseDlgNP(const TKroAdvBaseDlgNP&) = delete;
    TKroAdvBaseDlgNP& operator=(const TKroAdvBaseDlgNP&) = delete;

    QWidget* Owner() const { return owner_; }

    QString Caption;
    TColor AppColor = clBlack;
    QString HelpFile;
    bool ShowHints = false;
    int HelpContext = 0;
    // The dialog's messages arrive here with this runner as Sender.
    TKroMessageDialogEvent OnMessageEvent;

    TAdvFormStyler* FormStyler() const { return formStyler_; }
    void SetFormStyler(TAdvFormStyler* value) { formStyler_ = value; }
    // A font the form takes at each run; the owner keeps it alive.
    const QFont* Font() const { return font_; }
    void SetFont(const QFont* value) { font_ = value; }

    virtual QString GetINIFile() const { return iniFile_; }
    virtual void SetINIFile(const QString& value) { iniFile_ = value; }
    virtual QString GetINISection() const { return iniSection_; }
    virtual void SetINISection(const QString& value) { iniSection_ = value; }
    virtual QString GetRegKey() const { return regKey_; }
    virtual void SetRegKey(const QString& value) { regKey_ = value; }
    virtual bool GetUseRegistry() const { return useRegistry_; }
    virtual void SetUseRegistry(bool value) { useRegistry_ = value; }
    bool GetUseINI() const { return !GetUseRegistry(); }
    void SetUseINI(bool value) { SetUseRegistry(!value); }

    // The form while it exists (between runs only for dialogs that keep theirs).
    TdlgAdvBaseNP* Form() const { return form_.get(); }

    virtual void InitDialog();
    // The form's modal result; Cancel (2) without a form.
    virtual int Execute_Int();
    // True for OK only.
    virtual bool Execute();

protected:
    void SetForm(std::unique_ptr<TdlgAdvBaseNP> form);
    std::unique_ptr<TdlgAdvBaseNP> ReleaseForm() { return std::move(form_); }

private:
    QPointer<QWidget> owner_;
    QPointer<TAdvFormStyler> formStyler_;
    const QFont* font_ = nullptr;
    QString iniFile_;
    QString iniSection_;
    QString regKey_;
    bool useRegistry_ = false;
    std::unique_ptr<TdlgAdvBaseNP> form_;
};

class TKroAdvBasePanelDlgNP : public TKroAdvBaseDlgNP {
public:
    using TKroAdvBaseDlgNP::TKroAdvBaseDlgNP;
};

} // namespace zorvex
