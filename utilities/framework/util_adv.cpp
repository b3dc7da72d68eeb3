/*
 * Provides the main window that utility programs build on, with its menus, themes, messages, help
 * and saved settings. The constructor makes sure the settings file exists, then restores the
 * theme, builds the menus and loads the window placement, in that order. Two savers share the one
 * ini file: FormPosSaver1 for the placement, in the program's own section, and KroSaver4 for the
 * theme, in a common section. theme_ is the number in force, and applyTheme turns it into a style
 * when it is set or when the visible window becomes active. Messages pass through ShowMessage,
 * where OnMessage can answer them without a dialog.
 */
#include "utilities/framework/util_adv.h"

#include "foundation/adv_about_box.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/form_styler.h"
#include "foundation/pos_saver.h"
#include "foundation/screen_info.h"
#include "platform/core/app_folders.h"
#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"
#include "platform/core/safe_file.h"
#include "platform/help/help_system.h"
#include "utilities/framework/util_themes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace zorvex {

namespace {
const QString kThemes = QStringLiteral("Themes");
const QString kThemeName = QStringLiteral("Theme Name");
const QString kLastDpi = QStringLiteral("Last Screen Pixels per Inch");
} // namespace

QString TfrmUtil_Adv::SettingsFileName()
{
    return QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Common/Utilities.ini"));
}

QString TfrmUtil_Adv::SeedFileName()
{
    return QDir(documentsFolder()).filePath(QStringLiteral("Kelvane/GravimoOS/GravimoOS.ini"));
}

void TfrmUtil_Adv::SeedSettings(const QString& settings, const QString& seed)
{
    if (QFileInfo::exists(settings))
        return;
    // The folder may be missing on a first start, and the file could not be written without it.
    QDir().mkpath(QFileInfo(settings).absolutePath());
    QByteArray contents;
    QFile seedFile(seed);
    // A seed that is missing or cannot be read leaves contents empty, and an empty settings file
    // is written.
    if (seedFile.open(QIODevice::ReadOnly))
        contents = seedFile.readAll();
    try {
        // The rename can still lose a race with another program creating the file; the check
        // again keeps its copy.
        if (!QFileInfo::exists(settings))
            writeFileAtomically(settings, contents);
    } catch (const std::exception&) {
        // A settings file that cannot be made leaves the defaults in use.
    }
}

TfrmUtil_Adv::TfrmUtil_Adv(const QString& section, QWidget* parent)
    : QMainWindow(parent)
    , section_(section)
{
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setAutoFillBackground(true);
    setCentralWidget(pnlMain);

    iniFile_ = SettingsFileName();
    // Has to come before KroSaver4 restores below, so that a first start already finds the theme
    // number from the seed.
    SeedSettings(iniFile_, SeedFileName());

    afsMain = new TAdvFormStyler(this);
    afsMain->OnChange = [this](TAdvFormStyler*) { StyleChanged(); };

    FormPosSaver1 = new TFormPosSaver(this);
    FormPosSaver1->SetIniName(iniFile_);
    FormPosSaver1->SetIniSection(section_);
    FormPosSaver1->DefaultWidth = 631;
    FormPosSaver1->DefaultHeight = 375;
    FormPosSaver1->SetDefaultCenter(true);
    // The lambda calls a virtual method: while this constructor runs, that reaches this class's
    // version, and an override in a derived window takes part only afterwards.
    FormPosSaver1->Restoring = [this](TKroSaver* s) { Restoring(s); };
    FormPosSaver1->Saving = [this](TKroSaver* s) { Saving(s); };

    KroSaver4 = new TKroSaver(this);
    KroSaver4->SetIniName(iniFile_);
    KroSaver4->SetIniSection(kThemes);
    // The theme section does not depend on section_, so programs using the same ini file share one
    // theme. A missing entry gives 20.
    KroSaver4->Restoring = [this](TKroSaver* s) { theme_ = s->restoreInteger(kThemeName, 20); };
    KroSaver4->Saving = [this](TKroSaver* s) { s->saveInteger(kThemeName, theme_); };
    try {
        KroSaver4->Restore();
    } catch (const std::exception&) {
        // Settings that cannot be read must not stop the window from opening, so the default theme
        // is used.
        theme_ = 20;
    }

    aboutBox_ = std::make_unique<TKroAdvAboutBox_Base>(this);
    aboutBox_->SetINIFile(iniFile_);
    aboutBox_->SetINISection(QStringLiteral("About Dialog"));
    aboutBox_->SetUseINI(true);
    aboutBox_->SetFormStyler(afsMain);
    aboutBox_->ExeName = QCoreApplication::applicationFilePath();
    messageDlg_ = std::make_unique<TKroAdvMessageDlg>(this);
    messageDlg_->SetFormStyler(afsMain);
    // Routes the about box's own messages through ShowMessage, so an OnMessage handler answers
    // those too.
    aboutBox_->OnMessageEvent = [this](const QString& c, const QString& m, TMsgDlgType t, TMsgDlgButtons b, int h,
                                    TMsgDlgBtn, int& result, TSender) { result = ShowMessage(c, m, t, b, h); };

    buildMenus();
    resize(631, 375);
    FormPosSaver1->Loaded();
    HelpSystem::initialize(helpFile_);
}

TfrmUtil_Adv::~TfrmUtil_Adv()
{
    // The savers outlive the derived parts of the window: hiding it on destruction saves nothing.
    FormPosSaver1->SetEnabled(false);
    FormPosSaver1->Restoring = nullptr;
    FormPosSaver1->Saving = nullptr;
}

void TfrmUtil_Adv::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    actExit = mnuFile->addAction(QStringLiteral("E&xit"));
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    mnuOptions = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuThemes = mnuOptions->addMenu(QStringLiteral("Themes"));
    for (const utility_themes::ThemeItem& item : utility_themes::menuItems()) {
        QAction* action = mnuThemes->addAction(QString::fromLatin1(item.caption));
        action->setCheckable(true);
        action->setData(item.tag);
        // The tag is captured by value, because item is gone by the time the action is triggered.
        connect(action, &QAction::triggered, this, [this, tag = item.tag] { SetTheme(tag); });
    }
    // Marks are set each time the menu opens, not when the theme changes. Qt toggles a checkable
    // action on every click, so picking the current theme again would clear its mark although
    // SetTheme does nothing; this puts it back.
    connect(mnuThemes, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : mnuThemes->actions())
            action->setChecked(action->data().toInt() == theme_);
    });
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    actContents = mnuHelp->addAction(QStringLiteral("&Contents..."));
    connect(actContents, &QAction::triggered, this, [this] { ShowContents(); });
    actAbout = mnuHelp->addAction(QStringLiteral("&About..."));
    connect(actAbout, &QAction::triggered, this, [this] { ShowAbout(); });
}

void TfrmUtil_Adv::SetTheme(int Theme)
{
    // Choosing the theme already in force neither restyles the window nor repeats the notice for a
    // retired one.
    if (Theme == theme_)
        return;
    theme_ = Theme;
    applyTheme(Theme);
}

void TfrmUtil_Adv::ApplyTheme()
{
    applyTheme(theme_);
}

void TfrmUtil_Adv::applyTheme(int theme)
{
    // A negative style means the number has no style: the window keeps its look, while theme_
    // still holds the number and is saved with it.
    const int style = utility_themes::utilityStyle(theme);
    if (style < 0)
        return;
    afsMain->SetStyle(style);
    QString oldName, newName;
    if (utility_themes::retiredTheme(theme, oldName, newName))
        ShowMessage(QStringLiteral("Unsupported Theme"), utility_themes::unsupportedThemeText(oldName, newName),
            mtInformation, mbOKOnly);
    update();
}

int TfrmUtil_Adv::StylerStyle() const
{
    return afsMain->Style();
}

void TfrmUtil_Adv::FormActivate()
{
    activated_ = true;
    // A hidden window is not styled, so a notice for a retired theme cannot appear before there is
    // a window.
    if (isVisible())
        ApplyTheme();
}

void TfrmUtil_Adv::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event both on gaining and on losing activation; the second test keeps only the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmUtil_Adv::closeEvent(QCloseEvent* event)
{
    HelpSystem::uninitialize();
    // Only the theme is written here, and the event is accepted whether or not that works.
    try {
        KroSaver4->Save();
    } catch (const std::exception&) {
        // Settings that cannot be written are not worth keeping the window open for.
    }
    event->accept();
}

void TfrmUtil_Adv::SaveSettings()
{
    // Unlike closeEvent, nothing is caught here: an exception from either saver reaches the
    // caller.
    FormPosSaver1->Save();
    KroSaver4->Save();
}

void TfrmUtil_Adv::StyleChanged() { }

void TfrmUtil_Adv::Restoring(TKroSaver* Sender)
{
    // With no stored value the current resolution is used, so the placement is not scaled.
    lastDPI_ = Sender->restoreInteger(kLastDpi, ScreenInfo::current().pixelsPerInch);
    const int dpi = ScreenInfo::current().pixelsPerInch;
    // Scales a placement saved at another resolution; the test for a positive value also prevents
    // a division by zero. From 96 to 144 the factor is 1.5: left 100, top 50, width 600 and height
    // 400 become 150, 75, 900 and 600, so the right edge is 1050 and the bottom 675. Scaling width
    // and height themselves keeps the size independent of how the position rounds.
    if (lastDPI_ != dpi && lastDPI_ > 0) {
        TRect& r = FormPosSaver1->WindowPlacement.rcNormalPosition;
        const double f = double(dpi) / lastDPI_;
        const int left = roundHalfEvenInt(r.Left * f), top = roundHalfEvenInt(r.Top * f);
        const int width = roundHalfEvenInt(r.width() * f), height = roundHalfEvenInt(r.height() * f);
        r = TRect { left, top, left + width, top + height };
    }
}

void TfrmUtil_Adv::Saving(TKroSaver* Sender)
{
    // Stored together with the placement, because Restoring needs the resolution those coordinates
    // were measured at.
    Sender->saveInteger(kLastDpi, ScreenInfo::current().pixelsPerInch);
    KroSaver4->Save();
}

int TfrmUtil_Adv::ShowMessage(
    const QString& ACaption, const QString& AMessage, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext)
{
    // The handler's answer is returned as if a user had given it; the help context is not passed
    // on to it.
    if (OnMessage)
        return OnMessage(ACaption, AMessage, AType, AButtons);
    // Copied at each call, since SetHelpFile can change the file after the dialog was constructed.
    messageDlg_->HelpFile = helpFile_;
    return messageDlg_->KroMessageDlg(ACaption, AMessage, AType, AButtons, AHelpContext);
}

void TfrmUtil_Adv::ShowAbout()
{
    aboutBox_->ExeName = QCoreApplication::applicationFilePath();
    aboutBox_->Execute();
}

void TfrmUtil_Adv::ShowContents()
{
    HelpSystem::showContents(helpFile_);
}

} // namespace zorvex
