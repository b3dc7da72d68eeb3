#pragma once

#include "foundation/base_const.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace zorvex {

class TAdvFormStyler;
class TFormPosSaver;
class TKroAdvAboutBox_Base;
class TKroAdvMessageDlg;
class TKroSaver;

// Answers a message box without showing it (command-line runs and tests): caption, text, type and
// buttons in, the modal result out (OK 1, Cancel 2, Yes 6, No 7).
using TUtilMessageHandler
    = std::function<int(const QString& ACaption, const QString& AMessage, TMsgDlgType AType, TMsgDlgButtons AButtons)>;

// The main window the utility programs share: File, Options (themes) and Help menus, the utility
// themes, the about box, help and the shared settings file Utilities.ini.
class TfrmUtil_Adv : public QMainWindow {
    Q_OBJECT
public:
    // section: the program's section of Utilities.ini.
    explicit TfrmUtil_Adv(const QString& section, QWidget* parent = nullptr);
    ~TfrmUtil_Adv() override;

    QWidget* pnlMain = nullptr;
    TFormPosSaver* FormPosSaver1 = nullptr;
    TKroSaver* KroSaver4 = nullptr;
    TAdvFormStyler* afsMain = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuThemes = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* actExit = nullptr;
    QAction* actContents = nullptr;
    QAction* actAbout = nullptr;
    TKroAdvAboutBox_Base* AboutBox() const { return aboutBox_.get(); }

    // <local application data>/Kelvane/Common/Utilities.ini and its seed,
    // <documents>/Kelvane/GravimoOS/GravimoOS.ini.
    static QString SettingsFileName();
    static QString SeedFileName();
    // Creates the settings file when it is missing: a copy of the seed when there is one, else
    // empty. An existing file is never replaced.
    static void SeedSettings(const QString& settings, const QString& seed);

    const QString& INIFile() const { return iniFile_; }
    const QString& Section() const { return section_; }

    const QString& HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& value) { helpFile_ = value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }

    // The utility theme number; SetTheme stores it and styles the window (retired numbers show
    // their replacement with a notice; numbers outside 0..23 leave the style).
    int Theme() const { return theme_; }
    virtual void SetTheme(int Theme);
    // The style the window's styler shows (ThemeManager numbering).
    int StylerStyle() const;
    // The current theme applied again: what every activation does.
    void ApplyTheme();
    // The window became active: the saved placement on the first time, the theme every time.
    void FormActivate();

    // Shows a message box (or hands it to OnMessage) and answers its modal result.
    int ShowMessage(const QString& ACaption, const QString& AMessage, TMsgDlgType AType, TMsgDlgButtons AButtons,
        int AHelpContext = 0);
    TUtilMessageHandler OnMessage;

    void ShowAbout();
    void ShowContents();
    // Writes the placement and the theme now (closing does this too).
    void SaveSettings();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The styler applied a style: derived windows recolour what a palette does not reach.
    virtual void StyleChanged();
    virtual void Restoring(TKroSaver* Sender);
    virtual void Saving(TKroSaver* Sender);

private:
    void buildMenus();
    void applyTheme(int theme);

    QString section_;
    QString iniFile_;
    QString helpFile_;
    int helpContext_ = 0;
    int theme_ = 20;
    int lastDPI_ = 96;
    bool activated_ = false;
    std::unique_ptr<TKroAdvAboutBox_Base> aboutBox_;
    std::unique_ptr<TKroAdvMessageDlg> messageDlg_;
};

} // namespace zorvex
