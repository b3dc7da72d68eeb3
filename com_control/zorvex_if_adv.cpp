// The control form: its base, life cycle, settings, project defaults and themes.
#include "com_control/zorvex_if_adv.h"
#include "com_control/zorvex_if_adv_internal.h"

#include "com_control/zorvex_interface.h"
#include "com_control/zorvex_themes.h"
#include "com_control/zorvex_toolbar_images.h"
#include "foundation/adv_about_box.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/form_styler.h"
#include "foundation/kro_cursors.h"
#include "foundation/kro_drive_mapper.h"
#include "foundation/kro_get_version_info.h"
#include "foundation/pos_saver.h"
#include "platform/com/com_guid.h"
#include "platform/core/app_folders.h"
#include "platform/core/ini_file.h"
#include "platform/core/safe_file.h"
#include "platform/registry/registry_store.h"
#include "takeoff_model/gkernel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace zorvex {

eDwgTooLargeException::eDwgTooLargeException()
    : Exception(QStringLiteral("Drawing data is larger than allowed. Try breaking the measurement into several parts"))
{
}

// ---------------------------------------------------------------------------------------------
// TQuor_IF_Adv

TQuor_IF_Adv::TQuor_IF_Adv(std::unique_ptr<TZorvexDigitizer> Digitizer, QWidget* parent)
    : QWidget(parent)
    , digitizer_(Digitizer ? std::move(Digitizer) : std::make_unique<TZorvexDigitizer>())
{
    // With this attribute set, a later show() does not bring the widget up on the desktop.
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
    GKernel::SetGeomTolerance(1e-12);
    // -1 means that no Excel version has been set yet; SetExcelVersion tests for it to recognise
    // its first call.
    excelVersion_ = -1;
    font_ = QApplication::font();
    messageDlg_ = std::make_unique<TKroAdvMessageDlg>(this);
    afsMain_ = new TAdvFormStyler(this);
    messageDlg_->SetFormStyler(afsMain_);
    messageDlg_->SetFont(&font_);
    driveMapper_ = new TKroDriveMapper(this);
    // Messages from the drive mapper, the engine and the digitizer are all routed into Message, so
    // one place decides between a dialog and a programmed answer.
    driveMapper_->OnMessageEvent = [this](const QString& Caption, const QString& Text, TMsgDlgType Type,
                                      TMsgDlgButtons Buttons, int Help, TMsgDlgBtn Default, int& Result, TSender) {
        messageDlg_->SetWide(false);
        Result = Message(Caption, Text, Type, Buttons, Help, Default);
    };
    saver_ = new TKroSaver(this);
    // Settings go to the "Main" section of an ini file. The file name is not known here;
    // RestoreSettings and SaveSettings set it before each use.
    saver_->SetUseRegistry(false);
    saver_->SetIniSection(QStringLiteral("Main"));
    saver_->Restoring = [this](TKroSaver* Saver) { restoring(*Saver); };
    saver_->Saving = [this](TKroSaver* Saver) { saving(*Saver); };
    digitizer_->Engine().OnMessageEvent = [this](const QString& Caption, const QString& Text, TMsgDlgType Type,
                                               TMsgDlgButtons Buttons, int Help, TMsgDlgBtn Default, int& Result,
                                               TSender) { Result = Message(Caption, Text, Type, Buttons, Help, Default); };
    digitizer_->SetMessageHandler([this](const QString& Caption, const QString& Text, TMsgDlgType Type,
                                      TMsgDlgButtons Buttons, int Help, TMsgDlgBtn Default, int& Result,
                                      TSender) { Result = Message(Caption, Text, Type, Buttons, Help, Default); });
    toolbarImages_ = ZorvexToolbarImages();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the cursors are built for 96 dots per inch.
    LoadDpiCursors(screen ? int(screen->logicalDotsPerInch()) : 96);
}

// Fills the cursor table so that number 1781 sits at index 0 and 1789 at index 8. ScreenCursor
// depends on that offset, so the range here and its bounds there must change together. Clearing
// first allows a second call with another resolution.
void TQuor_IF_Adv::LoadDpiCursors(int PixelsPerInch)
{
    cursorSize_ = kroCursorSize(PixelsPerInch);
    cursors_.clear();
    for (int number = 1781; number <= 1789; ++number)
        cursors_.push_back(kroCursor(number, cursorSize_));
}

QCursor TQuor_IF_Adv::ScreenCursor(int Number) const
{
    if (Number < 1781 || Number > 1789 || cursors_.empty())
        return QCursor(Qt::ArrowCursor);
    // Number 1785, for example, takes index 4; numbers outside the range have already returned the
    // arrow.
    return cursors_[std::size_t(Number - 1781)];
}

TQuor_IF_Adv::~TQuor_IF_Adv() = default;

// Shows a message or has it answered in code: when MessageAnswer is set, no dialog appears and its
// result is returned. A handler that leaves the result alone yields 0.
int TQuor_IF_Adv::Message(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
    int HelpContext, TMsgDlgBtn Default)
{
    if (MessageAnswer) {
        int result = 0;
        MessageAnswer(Caption, Text, Type, Buttons, HelpContext, Default, result, this);
        return result;
    }
    return messageDlg_->KroMessageDlg(Caption, Text, Type, Buttons, HelpContext, Default);
}

void TQuor_IF_Adv::reportException(const QString& Text, int HelpContext)
{
    Message(QString(), Text, mtError, mbOKOnly, HelpContext);
}

void TQuor_IF_Adv::SetAppFile(const QString& Value)
{
    appFile_ = Value;
}

void TQuor_IF_Adv::SetHelpFile(const QString& Value)
{
    helpFile_ = Value;
    // The message dialog holds a help file setting of its own, which has to follow this one.
    messageDlg_->HelpFile = Value;
}

void TQuor_IF_Adv::SetInstallPath(const QString& Value)
{
    installPath_ = Value;
}

// The first call also sets the default theme for that version, in the control, the digitizer and
// the setup choice. It has to come before RestoreSettings: a first call afterwards would replace
// the theme just read from the settings. Later calls change only the version.
void TQuor_IF_Adv::SetExcelVersion(int Value)
{
    if (excelVersion_ == -1) {
        theme_ = DefaultThemeForExcelVersion(Value);
        digitizer_->DefaultTheme = theme_;
        setupTheme_ = theme_;
    }
    excelVersion_ = Value;
}

// Needs currentCell_ to exist, as does CellScale. The base constructor does not create it;
// TZorvex_IF_Adv's does.
QString TQuor_IF_Adv::CellType() const
{
    return TKroAdvDrawListOS::CellTypeText(currentCell_->TabletAction);
}

QString TQuor_IF_Adv::CellScale() const
{
    // With a dual scale both scales are joined by a hyphen, so "100" and "50" give "100-50".
    if (currentCell_->DualScale)
        return currentCell_->Scale + u'-' + currentCell_->ScaleY;
    return currentCell_->Scale;
}

void TQuor_IF_Adv::CopyImage(int ImageIndex)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (ImageIndex >= 0 && ImageIndex < int(toolbarImages_.size()))
        clipboard->setImage(toolbarImages_[std::size_t(ImageIndex)]);
    else
        clipboard->setImage(QImage());
}

void TQuor_IF_Adv::digitize_HelpAbout()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TVokAdvAboutBox about(this);
    about.ExeName = appFile_;
    about.XLAName = addInFile_;
    about.XLAVersion = addInVersion_;
    about.Caption = QStringLiteral("About Zorvex");
    // The wait cursor covers only the setup of the box. It is taken off before Execute so that it
    // does not stay over the open dialog.
    QApplication::restoreOverrideCursor();
    about.Execute();
}

// Turns a network path into one on a mapped drive. A path that does not start with two
// backslashes, an empty one included, comes back unchanged with true. On failure the user gets a
// message, Mapped is emptied and the result is false.
bool TQuor_IF_Adv::MapUncPath(const QString& Path, QString& Mapped)
{
    if (!Path.startsWith(QLatin1String("\\\\"))) {
        Mapped = Path;
        return true;
    }
    // The cut falls after the last backslash: "\\srv\share\a.ini" splits into the folder
    // "\\srv\share\" and "a.ini". If the mapper answers "Z:", the result is "Z:/a.ini".
    const qsizetype at = Path.lastIndexOf(u'\\');
    const QString folder = Path.left(at + 1);
    const QString rest = Path.mid(at + 1, 1024);
    const QString drive = driveMapper_->MapDrive(folder);
    if (drive.isEmpty()) {
        Message(QStringLiteral("Map Drive"), QStringLiteral("Unable to map folder ") + folder, mtError, mbOKOnly);
        hide();
        Mapped.clear();
        return false;
    }
    Mapped = drive;
    if (!Mapped.endsWith(u'/') && !Mapped.endsWith(u'\\'))
        Mapped += u'/';
    Mapped += rest;
    return true;
}

int TQuor_IF_Adv::CurrentStyle() const
{
    return afsMain_->Style();
}

void TQuor_IF_Adv::RestoreSettings()
{
    saver_->SetIniName(settingsFile_);
    saver_->Restore();
}

void TQuor_IF_Adv::SaveSettings()
{
    // Settings never read are not written: that would put the defaults over the user's own.
    if (settingsFile_.isEmpty() || !saver1Restored_)
        return;
    saver_->SetIniName(settingsFile_);
    saver_->Save();
}

// Runs from the saver during Restore and copies each stored setting, or its default, into the
// digitizer and the control. The key names must stay the same as in saving, or a saved value would
// not be found again.
void TQuor_IF_Adv::restoring(TKroSaver& Saver)
{
    TZorvexDigitizer& d = *digitizer_;
    d.UseStyles = Saver.restoreBool(QStringLiteral("Use Styles"), true);
    d.ReportTitle1 = Saver.restoreString(QStringLiteral("Report Title 1"), QStringLiteral("Project:"));
    d.ReportTitle2 = Saver.restoreString(QStringLiteral("Report Title 2"), QStringLiteral("Location:"));
    d.ReportTitle3 = Saver.restoreString(QStringLiteral("Report Title 3"), QStringLiteral("Estimator:"));
    d.AutoConvert = Saver.restoreBool(QStringLiteral("Automatic Conversion"), true);
    // styleFile_ keeps the path as stored and internalStyleFile_ its mapped form. Only the first
    // is saved, so a drive letter mapped for this session does not get into the settings file.
    styleFile_ = Saver.restoreString(QStringLiteral("Style File"), defaultStyleFile_);
    if (!MapUncPath(styleFile_, internalStyleFile_))
        internalStyleFile_.clear();
    d.FastMode = Saver.restoreBool(QStringLiteral("Fast Comment Selection"), true);
    d.OnlyShowTitleNew = Saver.restoreBool(QStringLiteral("Only Show Title on New Project"), false);
    d.DefaultUnits = Saver.restoreInteger(QStringLiteral("Default Units"), 1);
    d.DefaultLengthRounding = Saver.restoreInteger(QStringLiteral("Default Length Rounding"), 0);
    d.DefaultRoundUp = Saver.restoreBool(QStringLiteral("Default Round Up"), false);
    d.DualScaleDefault = Saver.restoreBool(QStringLiteral("Default Dual Scale"), false);
    d.UseDualScaleDefault = Saver.restoreBool(QStringLiteral("Default Use Dual Scale"), false);
    theme_ = Saver.restoreInteger(QStringLiteral("Theme"), DefaultThemeForExcelVersion(excelVersion_));
    setupTheme_ = theme_;
    // The mapped style is compared, not the theme number: the two numberings differ.
    if (ThemeStyle(theme_) != afsMain_->Style() || ReplacementTheme(ThemeStyle(theme_), excelVersion_) >= 0)
        ApplyTheme();
    // Set last, so that an exception while reading leaves it false and SaveSettings does not write
    // half-read settings.
    saver1Restored_ = true;
}

void TQuor_IF_Adv::saving(TKroSaver& Saver)
{
    const TZorvexDigitizer& d = *digitizer_;
    Saver.saveBool(QStringLiteral("Use Styles"), d.UseStyles);
    Saver.saveString(QStringLiteral("Report Title 1"), d.ReportTitle1);
    Saver.saveString(QStringLiteral("Report Title 2"), d.ReportTitle2);
    Saver.saveString(QStringLiteral("Report Title 3"), d.ReportTitle3);
    Saver.saveBool(QStringLiteral("Automatic Conversion"), d.AutoConvert);
    Saver.saveString(QStringLiteral("Style File"), styleFile_);
    Saver.saveBool(QStringLiteral("Fast Comment Selection"), d.FastMode);
    Saver.saveBool(QStringLiteral("Only Show Title on New Project"), d.OnlyShowTitleNew);
    Saver.saveInteger(QStringLiteral("Default Units"), d.DefaultUnits);
    Saver.saveInteger(QStringLiteral("Default Length Rounding"), d.DefaultLengthRounding);
    Saver.saveBool(QStringLiteral("Default Round Up"), d.DefaultRoundUp);
    Saver.saveBool(QStringLiteral("Default Dual Scale"), d.DualScaleDefault);
    Saver.saveBool(QStringLiteral("Default Use Dual Scale"), d.UseDualScaleDefault);
    // The setup choice is written, not the active theme. The two differ while a theme change waits
    // for the next start, and that start must find the chosen one.
    Saver.saveInteger(QStringLiteral("Theme"), setupTheme_);
}

// Sets the style that belongs to theme_ on the form styler and the digitizer. If that style has a
// replacement for this Excel version, the replacement is used and stored as the setup choice too,
// so the next save keeps it.
void TQuor_IF_Adv::ApplyTheme()
{
    int s = ThemeStyle(theme_);
    const int r = ReplacementTheme(s, excelVersion_);
    // A negative number means that the style needs no replacement.
    if (r >= 0) {
        const int rs = ThemeStyle(r);
        // The notice appears only when the style really changes, so applying the theme again with
        // the replacement already active stays silent.
        if (rs != afsMain_->Style()) {
            afsMain_->SetStyle(rs);
            Message(QStringLiteral("Unsupported Theme"),
                ThemeName(s) + QStringLiteral(" is no longer supported. Changing to ") + ThemeName(rs), mtInformation,
                mbOKOnly);
        }
        theme_ = r;
        setupTheme_ = theme_;
        s = rs;
    }
    afsMain_->SetStyle(s);
    digitizer_->Style = s;
}

void TQuor_IF_Adv::ApplySetupTheme()
{
    // Setup's defaults are for projects started from now on (NewProject, a workbook without a
    // project): the open project keeps its own units, captions, rounding and dual scales.
    if (theme_ != setupTheme_) {
        // The change waits only if the chosen theme is a retired one and the running theme lies
        // between 13 and 23. theme_ then keeps its old value while setupTheme_ holds the new one.
        if (IsSetupRetiredTheme(setupTheme_) && theme_ >= 13 && theme_ <= 23) {
            Message(QStringLiteral("Change Theme"),
                QStringLiteral("The selected theme change will be applied the next time Excel is started."),
                mtInformation, mbOKOnly);
        } else {
            theme_ = setupTheme_;
            ApplyTheme();
        }
    }
    // Saved on every path, since other setup values may have changed while the theme did not.
    SaveSettings();
}

// Copies the digitizer's defaults into the project's own fields. A later change to the defaults
// reaches the project fields only when this runs again.
void TQuor_IF_Adv::LoadProjectDefaults()
{
    const TZorvexDigitizer& d = *digitizer_;
    projectUnits_ = d.DefaultUnits;
    printCaption1_ = d.ReportTitle1;
    printCaption2_ = d.ReportTitle2;
    printCaption3_ = d.ReportTitle3;
    projectLengthRounding_ = d.DefaultLengthRounding;
    projectRoundUp_ = d.DefaultRoundUp;
    useDualScaleProject_ = d.UseDualScaleDefault;
    dualScaleProject_ = d.DualScaleDefault;
}

// ---------------------------------------------------------------------------------------------
// TZorvex_IF_Adv: life cycle

TZorvex_IF_Adv::TZorvex_IF_Adv(std::unique_ptr<TZorvexDigitizer> Digitizer, QWidget* parent)
    : TQuor_IF_Adv(std::move(Digitizer), parent)
{
    lastUnits_ = -1;
    lastScale_.clear();
    lastFactor_ = 0;
    lastScaleType_ = ls_Unknown;
    showPrintTitleDialog_ = true;
    setObjectName(QStringLiteral("Zorvex_IF"));

    // The settings path must be set before SetInstallPath below, which passes it to the digitizer
    // by way of SetHelpFile.
    settingsFile_ = QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini"));
    if (!QFileInfo::exists(settingsFile_)) {
        QDir().mkpath(QFileInfo(settingsFile_).absolutePath());
        QString seed;
        // On a first start the settings are copied from the user's documents folder, which may be
        // a network path and is therefore mapped first. If nothing can be copied, an empty file is
        // created.
        const bool mapped = MapUncPath(
            QDir(documentsFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini")), seed);
        if (!(mapped && !seed.isEmpty() && QFileInfo::exists(seed) && QFile::copy(seed, settingsFile_))
            && !QFileInfo::exists(settingsFile_))
            writeFileAtomically(settingsFile_, QByteArray());
    }

    // The install folder is taken from the control's own server registration; if none can be read,
    // the server path is empty.
    const RegistryStore classes(RegRoot::ClassesRoot);
    const QString server = classes
                               .readString(QStringLiteral("CLSID\\") + com::guidToString(CLSID_IZorvex_IF)
                                       + QStringLiteral("\\InprocServer32"),
                                   QString())
                               .value_or(QString());
    SetInstallPath(folderPart(server));
    // Reads installPath_, so it has to follow SetInstallPath.
    SeedStyleFile();

    digitizer_->Engine().AppProgram = QStringLiteral("Created with Zorvex from Kelvane, Inc.");
    digitizer_->HelpFile = helpFile_;
    digitizer_->SetWindowSettings(settingsFile_, QStringLiteral("Main"), helpFile_);
    digitizer_->SetTitleDialogHandler([this](int& Result) { ExecuteTitleDialog(Result); });
    // The settings file has not been read yet at this point, so DefaultUnits is still the
    // digitizer's initial value. StartUp does the reading.
    currentCell_ = std::make_unique<TKroCellInfoOS>(digitizer_->DefaultUnits);
    Clear(false);
}

TZorvex_IF_Adv::~TZorvex_IF_Adv()
{
    // An exception leaving a destructor would end the host process, so a failed save is swallowed
    // here.
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // A settings file that cannot be written must not stop the control from closing.
    }
    digitizer_->StyleFile.clear();
    // Drives mapped through MapUncPath last as long as the control and are released here.
    driveMapper_->UnMapAll();
}

void TZorvex_IF_Adv::SeedStyleFile() const
{
    // The style set installed beside the control stands in for the shared one on a first start;
    // a shared style file already there is never written over.
    if (installPath_.isEmpty())
        return;
    const QString installed = installPath_ + QStringLiteral("StyleSets.ini");
    const QString shared = QDir(publicDocumentsFolder()).filePath(QStringLiteral("Kelvane/Zorvex/StyleSets.ini"));
    if (!QFileInfo::exists(installed) || QFileInfo::exists(shared))
        return;
    // QFile::copy does not create missing folders, so the target folder is made first.
    QDir().mkpath(QFileInfo(shared).absolutePath());
    QFile::copy(installed, shared);
}

void TZorvex_IF_Adv::SetHelpFile(const QString& Value)
{
    TQuor_IF_Adv::SetHelpFile(Value);
    digitizer_->HelpFile = Value;
    // The help file is one of the window settings, so they are passed again in full whenever it
    // changes.
    digitizer_->SetWindowSettings(settingsFile_, QStringLiteral("Main"), Value);
}

// Value must end with a path separator, because file names are appended to it directly here, in
// SeedStyleFile and in digitize_setVersion. The application and help file names follow from it,
// replacing any set earlier.
void TZorvex_IF_Adv::SetInstallPath(const QString& Value)
{
    TQuor_IF_Adv::SetInstallPath(Value);
    SetAppFile(Value + QStringLiteral("Zorvex.ocx"));
    SetHelpFile(Value + QStringLiteral("Zorvex.chm"));
}

// Records the add-in's version and file, then starts the control. The install path must already be
// set, as the file name is built on it.
void TZorvex_IF_Adv::digitize_setVersion(const QString& Version, bool Use_XLAM)
{
    addInVersion_ = Version;
    addInFile_ = installPath_ + (Use_XLAM ? QStringLiteral("Zorvex_7.xlam") : QStringLiteral("Zorvex.xla"));
    StartUp();
}

void TZorvex_IF_Adv::StartUp()
{
    dualScale_ = false;
    // The settings are read once; a further StartUp keeps the values in memory and only applies
    // them again.
    if (!saver1Restored_)
        RestoreSettings();
    LoadDefaultDrawingFolder();
    // If styles are in use but the file is missing, the start ends with a warning before
    // ApplySettings. With styles switched off, the path is not checked.
    if (digitizer_->UseStyles && (styleFile_.isEmpty() || !QFileInfo::exists(styleFile_))) {
        Message(QStringLiteral("Style File"),
            QStringLiteral("Style file location is invalid. Please use Setup to find correct location for style file."),
            mtWarning, mbOKOnly);
        return;
    }
    digitizer_->StyleFile = styleFile_;
    digitizer_->InternalStyleFile = internalStyleFile_;
    try {
        digitizer_->ApplySettings();
    } catch (const Exception& e) {
        // A style file that cannot be read is reported; the control starts without its styles.
        reportException(e.message());
    }
}

void TZorvex_IF_Adv::LoadDefaultDrawingFolder()
{
    const IniFile common(QDir(commonAppDataFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini")));
    // The drawing folder comes from the ini file in the common application data folder, not from
    // the user's settings, with a folder under the public documents as the default. If it cannot
    // be mapped, the digitizer keeps its present path.
    const QString folder = common.readString(QStringLiteral("Folders"), QStringLiteral("Drawings"),
        QDir(publicDocumentsFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Drawings/")));
    QString mapped;
    if (MapUncPath(folder, mapped))
        digitizer_->DefaultDrawingFilePath = mapped;
}

void TZorvex_IF_Adv::restoring(TKroSaver& Saver)
{
    QString mapped;
    // Must be set before the base class restores, which uses it as the default for a missing
    // "Style File" entry. It is empty when the public documents folder cannot be mapped.
    defaultStyleFile_ = MapUncPath(QDir(publicDocumentsFolder()).filePath(QStringLiteral("Kelvane/Zorvex/StyleSets.ini")),
                            mapped)
        ? mapped
        : QString();
    TQuor_IF_Adv::restoring(Saver);
    TZorvexDigitizer& d = *digitizer_;
    d.SuppressAutoscale = Saver.restoreBool(QStringLiteral("Suppress Autoscale Messages"), false);
    d.DefaultCADColor = Saver.restoreBool(QStringLiteral("Default CAD Color"), true);
    d.DefaultCADBonW = Saver.restoreBool(QStringLiteral("Default CAD Black on White"), true);
    d.DefaultCADThickLines = Saver.restoreBool(QStringLiteral("Default CAD Thick Lines"), true);
    // Runs last because it copies the defaults just read into the project's fields.
    LoadProjectCADDefaults();
}

void TZorvex_IF_Adv::saving(TKroSaver& Saver)
{
    TQuor_IF_Adv::saving(Saver);
    const TZorvexDigitizer& d = *digitizer_;
    Saver.saveBool(QStringLiteral("Suppress Autoscale Messages"), d.SuppressAutoscale);
    Saver.saveBool(QStringLiteral("Default CAD Color"), d.DefaultCADColor);
    Saver.saveBool(QStringLiteral("Default CAD Black on White"), d.DefaultCADBonW);
    Saver.saveBool(QStringLiteral("Default CAD Thick Lines"), d.DefaultCADThickLines);
}

// Extends LoadProjectDefaults with the three CAD display settings, so both sets start from the
// same state of the digitizer.
void TZorvex_IF_Adv::LoadProjectCADDefaults()
{
    LoadProjectDefaults();
    projectCADColor_ = digitizer_->DefaultCADColor;
    projectCADBonW_ = digitizer_->DefaultCADBonW;
    projectCADThickLines_ = digitizer_->DefaultCADThickLines;
}

QString TZorvex_IF_Adv::fileVersionText() const
{
    return TKroGetVersionInfo().InstanceVerNum();
}

} // namespace zorvex
