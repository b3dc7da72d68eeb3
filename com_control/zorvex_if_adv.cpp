#include "com_control/zorvex_if_adv.h"

#include "com_control/zorvex_host_texts.h"
#include "com_control/zorvex_interface.h"
#include "com_control/zorvex_themes.h"
#include "com_control/zorvex_toolbar_images.h"
#include "drawing_manager/dwg_mgr_os.h"
#include "drawing_manager/dwg_mgr_viewer.h"
#include "foundation/adv_about_box.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/adv_title_dlg.h"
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
#include "takeoff_model/kro_screen_const.h"
#include "takeoff_windows/dlg_adv_scale.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace zorvex {

namespace {

const QString AdvLineBreak = QStringLiteral("\r\n");

// The folder part of a path with its trailing separator ("/" or "\").
QString folderPart(const QString& Path)
{
    const qsizetype at = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return at < 0 ? QString() : Path.left(at + 1);
}

bool isCadKind(const QString& FileName)
{
    const TzxFileType kind = FileKindFromExtension(FileName);
    return kind == zxft_CAD || kind == zxft_CAD2;
}

} // namespace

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
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
    GKernel::SetGeomTolerance(1e-12);
    excelVersion_ = -1;
    font_ = QApplication::font();
    messageDlg_ = std::make_unique<TKroAdvMessageDlg>(this);
    afsMain_ = new TAdvFormStyler(this);
    messageDlg_->SetFormStyler(afsMain_);
    messageDlg_->SetFont(&font_);
    driveMapper_ = new TKroDriveMapper(this);
    driveMapper_->OnMessageEvent = [this](const QString& Caption, const QString& Text, TMsgDlgType Type,
                                      TMsgDlgButtons Buttons, int Help, TMsgDlgBtn Default, int& Result, TSender) {
        messageDlg_->SetWide(false);
        Result = Message(Caption, Text, Type, Buttons, Help, Default);
    };
    saver_ = new TKroSaver(this);
    saver_->SetUseRegistry(false);
    saver_->SetIniSection(QStringLiteral("Main"));
    saver_->Restoring = [this](TKroSaver* Saver) { restoring(*Saver); };
    saver_->Saving = [this](TKroSaver* Saver) { saving(*Saver); };
    digitizer_->Engine().OnMessageEvent = [this](const QString& Caption, const QString& Text, TMsgDlgType Type,
                                               TMsgDlgButtons Buttons, int Help, TMsgDlgBtn Default, int& Result,
                                               TSender) { Result = Message(Caption, Text, Type, Buttons, Help, Default); };
    digitizer_->SetLoadMessageHandler([this](const QString& Caption, const QString& Text, TMsgDlgType Type,
                                          TMsgDlgButtons Buttons, int Help, TMsgDlgBtn Default, int& Result,
                                          TSender) { Result = Message(Caption, Text, Type, Buttons, Help, Default); });
    toolbarImages_ = ZorvexToolbarImages();
    const QScreen* screen = QGuiApplication::primaryScreen();
    LoadDpiCursors(screen ? int(screen->logicalDotsPerInch()) : 96);
}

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
    return cursors_[std::size_t(Number - 1781)];
}

TQuor_IF_Adv::~TQuor_IF_Adv() = default;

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
    messageDlg_->HelpFile = Value;
}

void TQuor_IF_Adv::SetInstallPath(const QString& Value)
{
    installPath_ = Value;
}

void TQuor_IF_Adv::SetExcelVersion(int Value)
{
    if (excelVersion_ == -1) {
        theme_ = DefaultThemeForExcelVersion(Value);
        digitizer_->DefaultTheme = theme_;
        setupTheme_ = theme_;
    }
    excelVersion_ = Value;
}

QString TQuor_IF_Adv::CellType() const
{
    return TKroAdvDrawListOS::CellTypeText(currentCell_->TabletAction);
}

QString TQuor_IF_Adv::CellScale() const
{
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
    QApplication::restoreOverrideCursor();
    about.Execute();
}

bool TQuor_IF_Adv::MapUncPath(const QString& Path, QString& Mapped)
{
    if (!Path.startsWith(QLatin1String("\\\\"))) {
        Mapped = Path;
        return true;
    }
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

void TQuor_IF_Adv::restoring(TKroSaver& Saver)
{
    TZorvexDigitizer& d = *digitizer_;
    d.UseStyles = Saver.restoreBool(QStringLiteral("Use Styles"), true);
    d.ReportTitle1 = Saver.restoreString(QStringLiteral("Report Title 1"), QStringLiteral("Project:"));
    d.ReportTitle2 = Saver.restoreString(QStringLiteral("Report Title 2"), QStringLiteral("Location:"));
    d.ReportTitle3 = Saver.restoreString(QStringLiteral("Report Title 3"), QStringLiteral("Estimator:"));
    d.AutoConvert = Saver.restoreBool(QStringLiteral("Automatic Conversion"), true);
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
    Saver.saveInteger(QStringLiteral("Theme"), setupTheme_);
}

void TQuor_IF_Adv::ApplyTheme()
{
    int s = ThemeStyle(theme_);
    const int r = ReplacementTheme(s, excelVersion_);
    if (r >= 0) {
        const int rs = ThemeStyle(r);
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
    LoadProjectDefaults();
    if (theme_ != setupTheme_) {
        if (IsSetupRetiredTheme(setupTheme_) && theme_ >= 13 && theme_ <= 23) {
            Message(QStringLiteral("Change Theme"),
                QStringLiteral("The selected theme change will be applied the next time Excel is started."),
                mtInformation, mbOKOnly);
        } else {
            theme_ = setupTheme_;
            ApplyTheme();
        }
    }
    SaveSettings();
}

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

    settingsFile_ = QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini"));
    if (!QFileInfo::exists(settingsFile_)) {
        QDir().mkpath(QFileInfo(settingsFile_).absolutePath());
        QString seed;
        const bool mapped = MapUncPath(
            QDir(documentsFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini")), seed);
        if (!(mapped && !seed.isEmpty() && QFileInfo::exists(seed) && QFile::copy(seed, settingsFile_))
            && !QFileInfo::exists(settingsFile_))
            writeFileAtomically(settingsFile_, QByteArray());
    }

    const RegistryStore classes(RegRoot::ClassesRoot);
    const QString server = classes
                               .readString(QStringLiteral("CLSID\\") + com::guidToString(CLSID_IZorvex_IF)
                                       + QStringLiteral("\\InprocServer32"),
                                   QString())
                               .value_or(QString());
    SetInstallPath(folderPart(server));
    SeedStyleFile();

    digitizer_->Engine().AppProgram = QStringLiteral("Created with Zorvex from Kelvane, Inc.");
    digitizer_->HelpFile = helpFile_;
    digitizer_->SetWindowSettings(settingsFile_, QStringLiteral("Main"), helpFile_);
    digitizer_->SetTitleDialogHandler([this](int& Result) { ExecuteTitleDialog(Result); });
    currentCell_ = std::make_unique<TKroCellInfoOS>(digitizer_->DefaultUnits);
    Clear(false);
}

TZorvex_IF_Adv::~TZorvex_IF_Adv()
{
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // A settings file that cannot be written must not stop the control from closing.
    }
    digitizer_->StyleFile.clear();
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
    QDir().mkpath(QFileInfo(shared).absolutePath());
    QFile::copy(installed, shared);
}

void TZorvex_IF_Adv::SetHelpFile(const QString& Value)
{
    TQuor_IF_Adv::SetHelpFile(Value);
    digitizer_->HelpFile = Value;
    digitizer_->SetWindowSettings(settingsFile_, QStringLiteral("Main"), Value);
}

void TZorvex_IF_Adv::SetInstallPath(const QString& Value)
{
    TQuor_IF_Adv::SetInstallPath(Value);
    SetAppFile(Value + QStringLiteral("Zorvex.ocx"));
    SetHelpFile(Value + QStringLiteral("Zorvex.chm"));
}

void TZorvex_IF_Adv::digitize_setVersion(const QString& Version, bool Use_XLAM)
{
    addInVersion_ = Version;
    addInFile_ = installPath_ + (Use_XLAM ? QStringLiteral("Zorvex_7.xlam") : QStringLiteral("Zorvex.xla"));
    StartUp();
}

void TZorvex_IF_Adv::StartUp()
{
    dualScale_ = false;
    if (!saver1Restored_)
        RestoreSettings();
    LoadDefaultDrawingFolder();
    if (digitizer_->UseStyles && (styleFile_.isEmpty() || !QFileInfo::exists(styleFile_))) {
        Message(QStringLiteral("Style File"),
            QStringLiteral("Style file location is invalid. Please use Setup to find correct location for style file."),
            mtWarning, mbOKOnly);
        return;
    }
    digitizer_->StyleFile = styleFile_;
    digitizer_->InternalStyleFile = internalStyleFile_;
}

void TZorvex_IF_Adv::LoadDefaultDrawingFolder()
{
    const IniFile common(QDir(commonAppDataFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Zorvex.ini")));
    const QString folder = common.readString(QStringLiteral("Folders"), QStringLiteral("Drawings"),
        QDir(publicDocumentsFolder()).filePath(QStringLiteral("Kelvane/Zorvex/Drawings/")));
    QString mapped;
    if (MapUncPath(folder, mapped))
        digitizer_->DefaultDrawingFilePath = mapped;
}

void TZorvex_IF_Adv::restoring(TKroSaver& Saver)
{
    QString mapped;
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

// ---------------------------------------------------------------------------------------------
// Host texts

QString TZorvex_IF_Adv::DefaultHeader()
{
    TKroAdvDrawListOS& engine = digitizer_->Engine();
    TZorvexProjectHeader h;
    h.Job = engine.Job;
    h.Location = engine.Location;
    h.Measurement = engine.Measurement;
    h.CreatedWithVersion = creationVersion_.isEmpty() ? fileVersionText() : creationVersion_;
    h.UpdatedWithVersion = fileVersionText();
    h.LastDrawing = currentCell_->DrawingIndex;
    h.LastManagerTab = dwgMgrVisibleTab_;
    h.DualScale = dualScale_;
    h.ProjectUnits = projectUnits_;
    h.DrawingCount = digitizer_->DrawingList().DrawingCount();
    h.DefaultCADColor = projectCADColor_;
    h.CADWhiteBackground = projectCADBonW_;
    h.DefaultCADThickLines = projectCADThickLines_;
    h.DefaultLengthRounding = projectLengthRounding_;
    h.DefaultRoundUp = projectRoundUp_;
    h.DefaultUseDualScale = useDualScaleProject_;
    h.DefaultDualScale = dualScaleProject_;
    h.PrintCaption1 = printCaption1_;
    h.PrintCaption2 = printCaption2_;
    h.PrintCaption3 = printCaption3_;
    h.ShowPrintTitleDialog = showPrintTitleDialog_;
    return h.text();
}

void TZorvex_IF_Adv::SetDefaultHeader(const QString& Text)
{
    TKroAdvDrawListOS& engine = digitizer_->Engine();
    TZorvexDigitizer& d = *digitizer_;
    const qsizetype at = Text.indexOf(ZorvexDataMarker);
    if (at < 0) {
        engine.Job.clear();
        engine.Location.clear();
        engine.Measurement.clear();
        d.SetVersion(3);
        lastDrawing_ = -1;
        dualScale_ = false;
        LoadProjectCADDefaults();
        printCaption1_ = d.ReportTitle1;
        printCaption2_ = d.ReportTitle2;
        printCaption3_ = d.ReportTitle3;
        showPrintTitleDialog_ = true;
        creationVersion_ = fileVersionText();
        d.CreationVersion = int(StringToVersion(creationVersion_));
        updateVersion_ = creationVersion_;
    } else {
        const TZorvexKeyLines keys(Text.mid(at + ZorvexDataMarker.size() + 2));
        engine.Job = keys.value(QStringLiteral("Job"));
        engine.Location = keys.value(QStringLiteral("Location"));
        engine.Measurement = keys.value(QStringLiteral("Measurement"));
        d.SetVersion(keys.integer(QStringLiteral("Version"), 0));
        updateRequired_ = d.Version() < 3;
        lastDrawing_ = keys.integer(QStringLiteral("LastDrawing"), -1);
        creationVersion_ = keys.value(QStringLiteral("Created With Version"));
        if (!creationVersion_.isEmpty()) {
            d.CreationVersion = int(StringToVersion(creationVersion_));
        } else {
            creationVersion_ = QStringLiteral("Earlier than 9.0.1.14");
            d.CreationVersion = 0;
        }
        updateVersion_ = keys.value(QStringLiteral("Updated With Version"));
        dualScale_ = keys.value(QStringLiteral("DualScale")) == QLatin1String("1");
        dwgMgrVisibleTab_ = keys.integer(QStringLiteral("Last Manager Tab"), 0);
        projectUnits_ = keys.integer(QStringLiteral("ProjectUnits"), d.DefaultUnits);
        projectCADColor_ = keys.flag(QStringLiteral("DefaultCADColor"), d.DefaultCADColor);
        projectCADBonW_ = keys.flag(QStringLiteral("CADWhiteBackground"), d.DefaultCADBonW);
        projectCADThickLines_ = keys.flag(QStringLiteral("DefaultCADThickLines"), d.DefaultCADThickLines);
        projectLengthRounding_ = keys.integer(QStringLiteral("DefaultLengthRounding"), d.DefaultLengthRounding);
        projectRoundUp_ = keys.flag(QStringLiteral("DefaultRound Up"), d.DefaultRoundUp);
        useDualScaleProject_ = keys.flag(QStringLiteral("DefaultUseDualScale"), d.UseDualScaleDefault);
        dualScaleProject_ = keys.flag(QStringLiteral("DefaultDualScale"), d.DualScaleDefault);
        const auto caption = [&keys](const char* Key, const QString& Default) {
            return keys.has(QLatin1String(Key)) ? keys.value(QLatin1String(Key)) : Default;
        };
        printCaption1_ = caption("PrintCaption1", d.ReportTitle1);
        printCaption2_ = caption("PrintCaption2", d.ReportTitle2);
        printCaption3_ = caption("PrintCaption3", d.ReportTitle3);
        showPrintTitleDialog_ = keys.value(QStringLiteral("ShowPrintTitleDialog")) == QLatin1String("1");
    }
    d.InitDrawingData();
}

void TZorvex_IF_Adv::SetDefaultData(const QString& Text)
{
    const TZorvexProjectData data = TZorvexProjectData::read(Text);
    if (data.HasMarker && data.Version > 1) {
        // Every line is read on a scratch list first, so a damaged one loads nothing.
        TKroDrawingListOS scratch;
        for (const QString& line : data.PathLines)
            scratch.LoadPathInfo(line);
        for (const QString& line : data.DrawingLines) {
            if (data.Version > 2)
                scratch.LoadDrawingInfo_V3(line);
            else
                scratch.LoadDrawingInfo(line);
        }
    }
    defaultHeader_ = data.TextBeforeMarker;
    if (!data.HasMarker)
        return;
    TZorvexDigitizer& d = *digitizer_;
    d.Engine().Job = data.Job;
    d.Engine().Location = data.Location;
    d.Engine().Measurement = data.Measurement;
    d.SetVersion(data.Version);
    lastDrawing_ = data.LastDrawing;
    creationVersion_ = data.CreatedWithVersion;
    d.CreationVersion = creationVersion_.contains(QLatin1String("Earlier")) ? 0 : int(StringToVersion(creationVersion_));
    updateVersion_ = data.UpdatedWithVersion;
    d.InitDrawingData();
    updateRequired_ = d.Version() < 3;
    if (d.Version() <= 1)
        return;
    for (const QString& line : data.PathLines)
        d.LoadPathInfo(line);
    for (const QString& line : data.DrawingLines)
        d.LoadDrawingInfo(line, data.Version);
    const int m = int(data.DrawingLines.size());
    if (m > 0) {
        const int last = data.LastDrawingOfDrawings;
        d.SetDrawingIndex(last >= 0 && last < m ? last : 0);
    }
}

QString TZorvex_IF_Adv::DrawingData()
{
    return ZorvexDataMarker + AdvLineBreak + digitizer_->compressDrawing();
}


void TZorvex_IF_Adv::Load(const QString& DwgData)
{
    try {
        digitizer_->Clear();
        digitizer_->Load(StripDrawingDataHeader(DwgData), currentCell_->CellRef);
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

void TZorvex_IF_Adv::Append(const QString& SRC, const QString& DwgData)
{
    if (!IsZorvexCellInt(DwgData))
        return;
    try {
        digitizer_->Append(StripDrawingDataHeader(DwgData), CellPartOf(SRC));
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

bool TZorvex_IF_Adv::IsZorvexCellInt(const QString& DwgData)
{
    int drawingNo = 0;
    QString scale, factor, type;
    bool newCell = false;
    return IsZorvexCell(DwgData, drawingNo, scale, factor, type, newCell);
}

void TZorvex_IF_Adv::summarizeCell(
    const TKroCellInfoOS& Cell, int& DrawingNo, QString& CellScale, QString& FactorString) const
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    DrawingNo = Cell.DrawingIndex >= 0 ? list.AbsoluteToVisible(Cell.DrawingIndex) : Cell.DrawingIndex;
    double x = Cell.Factor;
    double y = Cell.FactorY;
    if (Cell.DrawingIndex >= 0 && isCadKind(digitizer_->FileName())) {
        x /= 1200;
        y /= 1200;
        if (Cell.Units == 2) {
            x /= 3.280833;
            y /= 3.280833;
        }
    }
    CellScale = Cell.Scale;
    FactorString = FactorDisplayText(x);
    if (Cell.DualScale) {
        CellScale += u'-' + Cell.ScaleY;
        FactorString += u'-' + FactorDisplayText(y);
    }
}

bool TZorvex_IF_Adv::IsZorvexCell(const QString& DwgData, int& DrawingNo, QString& CellScale,
    QString& FactorString, QString& CellType, bool& NewCell)
{
    const qsizetype at = DwgData.indexOf(ZorvexDataMarker);
    if (at < 0) {
        TKroCellInfoOS cell(projectUnits_);
        InitCellFromDrawingDefaults(cell);
        summarizeCell(cell, DrawingNo, CellScale, FactorString);
        CellType = QStringLiteral("None");
        NewCell = true;
        return true;
    }
    QStringList lines;
    for (const QString& line : SplitLines(DwgData.mid(at + ZorvexDataMarker.size() + 2))) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (lines.size() < 2 || !lines[0].startsWith(QLatin1String("1,")) || !lines[1].startsWith(QLatin1String("2,")))
        return false;
    const qsizetype eq1 = lines[0].indexOf(u'=');
    QString token;
    if (eq1 >= 0) {
        const QStringList fields = lines[0].mid(eq1 + 1).split(u',');
        if (fields.size() >= 5)
            token = fields[4];
    }
    if (token == QLatin1String("XL"))
        return false;
    if (token != QLatin1String("OS")) {
        const qsizetype eq2 = lines[1].indexOf(u'=');
        if (eq2 < 0 || QStringView(lines[1]).mid(eq2 + 1).count(u',') <= 24)
            return false;
    }
    TKroCellInfoOS cell(projectUnits_);
    cell.ExtractFromString(CellInfoStringVersion, lines[1].mid(2));
    summarizeCell(cell, DrawingNo, CellScale, FactorString);
    CellType = TKroAdvDrawListOS::CellTypeText(cell.TabletAction);
    NewCell = false;
    return true;
}

void TZorvex_IF_Adv::SetSRC(const QString& Value)
{
    const QString cell = CellPartOf(Value);
    if (cell == currentCell_->CellRef)
        return;
    try {
        TKroDrawingListOS& list = digitizer_->DrawingList();
        int d = list.FindDrawingNo(cell);
        if (d < 0)
            d = currentCell_->DrawingIndex;
        currentCell_->Initialize(currentCell_->Units);
        currentCell_->DrawingIndex = d;
        currentCell_->CellRef = cell;
        TKroCellListOS* cells = list.validDrawing(d) ? list.getCells(d) : nullptr;
        if (cells && cells->FindCellInfo(cell) >= 0) {
            currentCell_->ExtractFromString(CellInfoStringVersion, cells->CellString());
        } else {
            if (list.validDrawing(d))
                list.SetDrawingIndex(d);
            InitCellFromDrawingDefaults(*currentCell_);
            currentCell_->CellRef = cell;
            currentCell_->TabletAction = taNone;
        }
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

QString TZorvex_IF_Adv::FactorString() const
{
    int drawingNo = 0;
    QString scale, factor;
    summarizeCell(*currentCell_, drawingNo, scale, factor);
    return factor;
}

// ---------------------------------------------------------------------------------------------
// Measuring, scale, setup and drawing files

bool TZorvex_IF_Adv::EnsureDrawingLoaded()
{
    if (currentCell_->DrawingIndex >= 0)
        return true;
    if (Message(QStringLiteral("Load Drawing"), QStringLiteral("Please load a drawing before digitizing."),
            mtConfirmation, mbOKCancel)
        != mrOk)
        return false;
    if (!digitize_OpenDwgFile())
        return false;
    // An open that found the drawing already loaded, or opened several, made a drawing current
    // without giving it to the cell.
    if (currentCell_->DrawingIndex < 0)
        currentCell_->DrawingIndex = digitizer_->DrawingIndex();
    return currentCell_->DrawingIndex >= 0;
}

bool TZorvex_IF_Adv::ReadCellDrawing()
{
    // Nothing is asked about a drawing that cannot be read: its refusal comes first, and alone.
    digitizer_->SetDrawingIndex(currentCell_->DrawingIndex);
    return digitizer_->LoadCurrentDrawing();
}

bool TZorvex_IF_Adv::EnsureScaleSet()
{
    const TKroCellInfoOS& c = *currentCell_;
    if (!c.Scale.isEmpty() && c.Units >= 1 && c.Units <= 3 && c.Factor != 0)
        return true;
    if (Message(QStringLiteral("Set Scale"), QStringLiteral("Please set scale before digitizing."), mtConfirmation,
            mbOKCancel)
        != mrOk)
        return false;
    const int r = SetDrawingScale(false, currentCell_->DualScale, false);
    return r == 1 || r == 4;
}

void TZorvex_IF_Adv::PushCurrentCell()
{
    TZorvexDigitizer& d = *digitizer_;
    d.SetDrawingIndex(currentCell_->DrawingIndex);
    d.SetSRC(currentCell_->CellRef);
    d.ShowHint = showHints_;
    if (TKroCellListOS* cells = d.DrawingList().celllist())
        cells->SetCellString(currentCell_->MakeCellInfoString(CellInfoStringVersion));
    d.Engine().ApplySettings();
}

void TZorvex_IF_Adv::StoreTakeoffResult(int Result, TTabletAction Action)
{
    if (Result != 1)
        return;
    TKroDrawingListOS& list = digitizer_->DrawingList();
    if (TKroCellListOS* cells = list.celllist())
        currentCell_->ExtractFromString(CellInfoStringVersion, cells->CellString());
    currentCell_->TabletAction = Action;
    list.SetLastTakeoffCell(currentCell_->CellRef);
}

int TZorvex_IF_Adv::measure(double& Value, TTabletAction Action, int (TZorvexDigitizer::*Operation)(double&))
{
    int r = 2;
    try {
        if (!EnsureDrawingLoaded())
            return r;
        if (!ReadCellDrawing())
            return 3;
        if (EnsureScaleSet()) {
            PushCurrentCell();
            const QString before = digitizer_->compressDrawing();
            double quantity = Value;
            r = ((*digitizer_).*Operation)(quantity);
            if (r == 1) {
                // The limit is checked before anything is stored: the host, the cell and the
                // engine keep what they had.
                if (DrawingData().size() > DrawingDataLimit) {
                    digitizer_->Load(before, currentCell_->CellRef);
                    throw eDwgTooLargeException();
                }
                StoreTakeoffResult(r, Action);
                Value = quantity;
            }
        }
    } catch (const Exception& e) {
        reportException(e.message(), 376);
        r = 3;
    }
    return r;
}

int TZorvex_IF_Adv::digitize_Area(double& Area)
{
    return measure(Area, taArea, &TZorvexDigitizer::Digitize_Area);
}

int TZorvex_IF_Adv::digitize_ContLen(double& Length)
{
    return measure(Length, taContLine, &TZorvexDigitizer::Digitize_ContLength);
}

int TZorvex_IF_Adv::digitize_Count(double& Count)
{
    return measure(Count, taCount, &TZorvexDigitizer::Digitize_Count);
}

int TZorvex_IF_Adv::digitize_SecLen(double& Length)
{
    return measure(Length, taSecLine, &TZorvexDigitizer::Digitize_SecLength);
}

int TZorvex_IF_Adv::digitize_Scale()
{
    try {
        if (!EnsureDrawingLoaded() || !ReadCellDrawing())
            return 3;
        TKroAdvDrawListOS& engine = digitizer_->Engine();
        currentCell_->TabletAction = engine.TabletAction();
        PushCurrentCell();
        engine.SetTabletAction(TTabletAction(currentCell_->TabletAction));
        TKroDrawingListOS& list = digitizer_->DrawingList();
        const bool dual = list.validDrawing(currentCell_->DrawingIndex)
            && list.getDrawingDualScale(currentCell_->DrawingIndex);
        const int r = SetDrawingScale(false, dual, false);
        list.PurgePhantoms();
        return r;
    } catch (const Exception& e) {
        reportException(e.message());
        return 3;
    }
}

int TZorvex_IF_Adv::RunScaleDialog(
    bool Cad, int& Units, QString& Scale, double& Factor, bool Dual, bool Horizontal, double& Skew)
{
    const TKroLastScaleType kind = Cad ? ls_CAD : ls_NotCAD;
    if (lastScaleType_ != kind) {
        Scale.clear();
        Factor = 0;
    }
    lastScaleType_ = kind;
    TZorvexScaleRequest request;
    request.Cad = Cad;
    request.HelpContext = 121;
    request.ShowHints = showHints_;
    request.Units = Units;
    request.Scale = Scale;
    request.Factor = Factor;
    request.ScaleSkew = Skew;
    request.DualScales = Dual;
    request.XScale = Horizontal;
    request.OnDigitizeScale = [this](TSender Sender) { return ScaleDlgDigitizeScale(Sender); };
    request.OnChangeUnits = [this](TSender Sender, int NewUnits) { ScaleDlgChangeUnits(Sender, NewUnits); };
    const int r = digitizer_->RunScaleDialog(request);
    if (r == 1 || r == 4) {
        Units = request.Units;
        Scale = request.Scale;
        Factor = request.Factor;
        Skew = request.ScaleSkew;
    }
    return r;
}

int TZorvex_IF_Adv::ScaleDlgDigitizeScale(TSender Sender)
{
    auto* dialog = static_cast<TdlgAdvScale_base*>(const_cast<void*>(Sender));
    if (!dialog)
        return 3;
    try {
        TZorvexDigitizer& d = *digitizer_;
        d.SetUnits(dialog->Units());
        int units = d.Units();
        QString scale;
        double factor = 0;
        double skew = 0;
        const int r = d.Digitize_Scale_N(units, scale, factor, skew);
        if (r == 1) {
            dialog->SetUnits(units);
            dialog->SetScale(scale);
            dialog->SetAutoScaleFactor(factor);
            if (dialog->DualScales() && dialog->XScale())
                dialog->SetScaleSkew(skew);
        }
        return r;
    } catch (const Exception& e) {
        reportException(e.message());
    } catch (const std::exception& e) {
        // Called from the dialog's button: nothing may leave through the event handler.
        reportException(QString::fromUtf8(e.what()));
    }
    return 3;
}

void TZorvex_IF_Adv::ScaleDlgChangeUnits(TSender Sender, int)
{
    if (const auto* dialog = static_cast<const TdlgAdvScale_base*>(Sender))
        digitizer_->SetUnits(dialog->Units());
}

int TZorvex_IF_Adv::SetDrawingScale(bool KeepSRC, bool Dual, bool ForManager)
{
    TZorvexDigitizer& d = *digitizer_;
    const int managerDrawing = ForManager ? SyncFromManager() : -1;
    if (!KeepSRC)
        d.SetSRC(ForManager ? QStringLiteral("**") : currentCell_->CellRef);
    if (d.UseAutoScale && !d.SuppressAutoscale) {
        const int answer = Message(QStringLiteral("AutoScale"),
            QStringLiteral("This drawing format does not provide enough information to guarantee that the scales "
                           "shown on the drawing are correct.\r\n\r\nPlease use autoscaling to set the scale from a "
                           "known dimension."),
            mtInformation, mbOKCancel);
        if (answer != mrOk)
            return answer;
    }
    bool dual = Dual;
    if (Dual && !ForManager) {
        const int answer = Message(QStringLiteral("Multiple Scales"),
            QStringLiteral("This drawing is specified as using separate horizontal and vertical scales. Do you want "
                           "to set both scales?\r\nIf you only set one, it will be used for both the horizontal and "
                           "the vertical scales.\r\n\r\nPress Yes to set both scales, Press No to set a single scale."),
            mtConfirmation, mbYesNoCancel);
        if (answer == mrCancel)
            return 2;
        dual = answer == mrYes;
    }
    if (ForManager && d.DrawingList().validDrawing(managerDrawing))
        d.SetDrawingIndex(managerDrawing);
    const bool cad = FileKindFromExtension(d.FileName()) == zxft_CAD;
    int units = projectUnits_;
    QString scale;
    double factor = 0;
    if (lastUnits_ == projectUnits_) {
        scale = lastScale_;
        factor = lastFactor_;
    } else {
        scale = d.Scale();
        factor = d.Factor();
    }
    double skew = scale.isEmpty() ? 0 : d.ScaleSkew();
    int r = RunScaleDialog(cad, units, scale, factor, dual, true, skew);
    if (r != 1 && r != 4)
        return r;
    lastUnits_ = units;
    lastScale_ = scale;
    lastFactor_ = factor;
    QString scaleY = scale;
    double factorY = factor;
    if (dual) {
        units = d.Units();
        if (!d.ScaleY().isEmpty()) {
            scaleY = d.ScaleY();
            factorY = d.FactorY();
        } else {
            scaleY = d.Scale();
            factorY = d.Factor();
        }
        r = RunScaleDialog(cad, units, scaleY, factorY, dual, false, skew);
        if (r != 1 && r != 4)
            return r;
    }
    d.SetUnits(units);
    d.SetScale(scale);
    d.SetFactor(factor);
    d.SetScaleSkew(skew);
    d.SetDualScale(dual);
    d.SetScaleY(scaleY);
    d.SetFactorY(factorY);
    if (!ForManager) {
    TKroCellInfoOS& c = *currentCell_;
    c.Units = units;
    c.Scale = scale;
    c.Factor = factor;
    c.ScaleSkew = skew;
    c.DualScale = dual;
    c.ScaleY = scaleY;
    c.FactorY = factorY;
    }
    d.DrawingList().SetLastTakeoffCell(QStringLiteral("**"));
    return r;
}

double TZorvex_IF_Adv::digitize_ChangeScale(
    int iUnits, const QString& sScale, const QString& sScaleY, double fFactor, double fFactorY)
{
    try {
        if (!EnsureDrawingLoaded() || !EnsureScaleSet())
            return 2.0;
        const int action = currentCell_->TabletAction;
        PushCurrentCell();
        TZorvexDigitizer& d = *digitizer_;
        d.Engine().SetTabletAction(TTabletAction(action));
        d.SetUnits(iUnits);
        d.SetScale(sScale);
        d.SetScaleY(sScaleY);
        d.SetFactor(fFactor);
        d.SetFactorY(fFactorY);
        return d.Digitize_ChangeScale();
    } catch (const Exception& e) {
        reportException(e.message());
        return 2.0;
    }
}

void TZorvex_IF_Adv::digitize_ChangeStyle(int& Style)
{
    try {
        if (EnsureDrawingLoaded() && EnsureScaleSet())
            currentCell_->Style = Style;
        digitizer_->SetSRC(currentCell_->CellRef);
        digitizer_->DrawingList().SetStyle(currentCell_->Style);
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

int TZorvex_IF_Adv::digitize_Setup()
{
    try {
        TZorvexDigitizer& d = *digitizer_;
        d.SetupTheme = setupTheme_;
        d.InstallPath = installPath_;
        const int r = d.Digitize_Setup();
        if (r == 1) {
            setupTheme_ = d.SetupTheme;
            ApplySetupTheme();
            styleFile_ = d.StyleFile;
            if (!MapUncPath(styleFile_, internalStyleFile_))
                internalStyleFile_.clear();
            d.InternalStyleFile = internalStyleFile_;
        }
        return r;
    } catch (const Exception& e) {
        reportException(e.message());
        return 3;
    }
}

bool TZorvex_IF_Adv::digitize_OpenDwgFile()
{
    return OpenDrawing(true, false);
}

bool TZorvex_IF_Adv::OpenDrawing(bool ShowNew, bool FromManager)
{
    try {
        TZorvexDigitizer& d = *digitizer_;
        TKroDrawingListOS& list = d.DrawingList();
        list.PurgePhantoms();
        const int first = list.DrawingCount();
        const QString oldFile = d.FileName();
        const int oldPage = d.Page();
        QString file;
        int page = 0;
        const int a = d.BrowseDrawingFile(file, page, FromManager, false);
        bool result = a != 0;
        if (a == 2 || a == 3) {
            ApplyProjectDefaultsToNewDrawings(first, true);
            return result;
        }
        if (a != 1)
            return result;
        const int already = d.IsAlreadyOpened(file, page);
        if (already != -1) {
            Message(QStringLiteral("Already Loaded"),
                file + QStringLiteral(", Page ") + QString::number(page) + QStringLiteral(" is already open."),
                mtInformation, mbOKOnly);
            d.SetDrawingIndex(already);
            return true;
        }
        d.DefaultDrawingFilePath = folderPart(file);
        SetNewDrawingFile(file, page);
        if (QFileInfo(file).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0)
            list.setXRefSearchPaths(list.DrawingCount() - 1, d.ReferenceSearchPaths().join(AdvLineBreak));
        ApplyProjectDefaultsToNewDrawings(first, true);
        if (ShowNew && !FromManager) {
            result = d.Digitize_OpenDrawingFile(file, page);
            if (!result) {
                list.SetDrawingCount(list.DrawingCount() - 1);
                SetNewDrawingFile(oldFile, oldPage);
            } else if (d.ScalePrompt) {
                auto copy = std::make_unique<TKroCellInfoOS>(currentCell_->Units);
                copy->assign(*currentCell_);
                copy->CellRef = currentCell_->CellRef;
                copy->DrawingIndex = currentCell_->DrawingIndex;
                copy->TabletAction = currentCell_->TabletAction;
                currentCell_->Initialize(projectUnits_);
                currentCell_->DrawingIndex = list.DrawingCount() - 1;
                SetSRC(QStringLiteral("**"));
                PushCurrentCell();
                SetDrawingScale(true, list.DualScale(), false);
                if (copy->TabletAction != taNone)
                    currentCell_ = std::move(copy);
                else
                    currentCell_->CellRef = copy->CellRef;
            }
        }
        return result;
    } catch (const Exception& e) {
        reportException(e.message());
        return false;
    }
}

void TZorvex_IF_Adv::SetNewDrawingFile(const QString& FileName, int Page)
{
    TZorvexDigitizer& d = *digitizer_;
    d.SetFileNamePaged(FileName, Page);
    TKroDrawingListOS& list = d.DrawingList();
    if (!list.validDrawing(list.DrawingIndex()))
        return;
    const TzxFileType kind = FileKindFromExtension(FileName);
    const TZorvexOpenDialogFacts facts = d.OpenDialogFacts();
    if ((kind == zxft_Unknown || kind == zxft_LEAD || kind == zxft_PDF) && facts.Known) {
        list.SetAcrobat_Multiplier(facts.AcrobatMultiplier);
        list.SetDpiX(facts.DpiX);
        list.SetDpiY(facts.DpiY);
        list.SetSizeX(facts.SizeX);
        list.SetSizeY(facts.SizeY);
    }
    switch (kind) {
    case zxft_Unknown:
    case zxft_LEAD:
        list.SetViewerType(tv_Raster);
        break;
    case zxft_CAD:
    case zxft_CAD2:
        list.SetViewerType(tv_CAD);
        break;
    case zxft_PDF:
        list.SetViewerType(facts.AcrobatAvailable ? tv_Acrobat
                : facts.VectorLastMode               ? tv_Vector
                : facts.UsesPdfEngine                ? tv_RasterPDF
                                                     : tv_Raster);
        break;
    }
}

void TZorvex_IF_Adv::ApplyProjectDefaultsToNewDrawings(int First, bool WithCAD)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    const int count = list.DrawingCount();
    if (First >= count)
        return;
    for (int i = std::max(0, First); i < count; ++i) {
        list.SetDrawingIndex(i);
        list.SetDualScale(useDualScaleProject_ ? dualScaleProject_ : false);
        list.SetUnits(projectUnits_);
        list.SetRounding(projectLengthRounding_);
        list.SetRoundUp(projectRoundUp_);
        if (WithCAD) {
            list.SetShowColors(projectCADColor_);
            list.SetWhiteBackground(projectCADBonW_);
            list.SetShowThickLines(projectCADThickLines_);
        }
    }
    list.SetDrawingIndex(count - 1);
}

bool TZorvex_IF_Adv::digitize_BrowseDwgFile()
{
    if (QDesktopServices::openUrl(QUrl(QStringLiteral("about:blank"))))
        return true;
    Message(QStringLiteral("Browse for Drawing"), QStringLiteral("Error opening browser - could not locate browser"),
        mtError, mbOKOnly);
    return false;
}

bool TZorvex_IF_Adv::digitize_SelectDrawing(int& Drawing)
{
    try {
        const int v = digitizer_->digitize_SelectDrawing(currentCell_->DrawingIndex);
        if (v != -1) {
            currentCell_->DrawingIndex = v;
            Drawing = digitizer_->DrawingList().AbsoluteToVisible(v);
        }
        return v != -1;
    } catch (const Exception& e) {
        reportException(e.message());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Project and cells

void TZorvex_IF_Adv::Clear(bool ARestore)
{
    if (ARestore)
        RestoreSettings();
    updateRequired_ = false;
    lastDrawing_ = -1;
    showPrintTitleDialog_ = true;
    currentCell_->Initialize(currentCell_->Units);
    digitizer_->Clear();
    digitizer_->Engine().Job.clear();
    digitizer_->Engine().Location.clear();
    digitizer_->Engine().Measurement.clear();
    creationVersion_.clear();
}

void TZorvex_IF_Adv::InitCellFromDrawingDefaults(TKroCellInfoOS& Cell)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    Cell.MinX = std::numeric_limits<double>::max();
    Cell.MinY = std::numeric_limits<double>::max();
    Cell.MaxX = -std::numeric_limits<double>::max();
    Cell.MaxY = -std::numeric_limits<double>::max();
    Cell.TabletAction = taNone;
    Cell.PDFConverted = true;
    Cell.ShowColors = true;
    Cell.ShowThickLines = true;
    Cell.WhiteBackground = true;
    const bool current = list.validDrawing(list.DrawingIndex());
    Cell.LayersVisible = current ? list.LayersVisible() : QStringLiteral("1");
    Cell.LineColor = list.LineColor();
    Cell.FillStyle = list.FillStyle();
    Cell.LineStyle = list.LineStyle();
    Cell.LineWidth = list.LineWidth();
    Cell.PointStyle = list.PointStyle();
    Cell.Style = list.GetStyle();
    Cell.Units = current ? list.GetUnits() : Cell.Units;
    Cell.Scale = list.Scale_Dwg();
    Cell.Factor = list.Factor_Dwg();
    Cell.ScaleY = list.ScaleY_Dwg();
    Cell.FactorY = list.FactorY_Dwg();
    Cell.ScaleSkew = list.ScaleSkew();
    Cell.DualScale = list.DualScale_Dwg();
    Cell.Rounding = list.Rounding_Dwg();
    Cell.RoundUp = list.RoundUp_Dwg();
    Cell.DrawingIndex = list.DrawingIndex();
    if (current) {
        Cell.Zoom = list.Zoom();
        Cell.ZoomOrigin = list.ZoomOrigin();
    }
}

void TZorvex_IF_Adv::ClearCells()
{
    digitizer_->SetSRC(QStringLiteral("**"));
    currentCell_->CellRef = QStringLiteral("**");
    digitizer_->ClearCells();
    digitizer_->Engine().ListCleared = true;
}

void TZorvex_IF_Adv::CellsLoaded()
{
    digitizer_->Engine().ListCleared = false;
}

bool TZorvex_IF_Adv::NewCell() const
{
    return currentCell_->TabletAction == taNone || currentCell_->TabletAction == taDisplay;
}

// ---------------------------------------------------------------------------------------------
// Printing

void TZorvex_IF_Adv::Print_Initiate()
{
    digitizer_->ShowHint = showHints_;
    digitizer_->SetSRC(currentCell_->CellRef);
    digitizer_->PrintInitiate();
}

void TZorvex_IF_Adv::Print_Setup()
{
    digitizer_->SetSRC(currentCell_->CellRef);
    digitizer_->PrintSetup();
}

void TZorvex_IF_Adv::Print_Append(const QString& DwgData)
{
    try {
        if (IsZorvexCellInt(DwgData))
            digitizer_->PrintAppend(StripDrawingDataHeader(DwgData), currentCell_->CellRef);
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

int TZorvex_IF_Adv::digitize_Print()
{
    int r = 2;
    PushCurrentCell();
    TZorvexDigitizer& d = *digitizer_;
    d.SetSRC(currentCell_->CellRef);
    if (!d.DrawingLoaded())
        return r;
    const QString title1 = d.ReportTitle1;
    const QString title2 = d.ReportTitle2;
    const QString title3 = d.ReportTitle3;
    d.ReportTitle1 = printCaption1_;
    d.ReportTitle2 = printCaption2_;
    d.ReportTitle3 = printCaption3_;
    try {
        if (d.MultiDrawingPrint()) {
            Message(QStringLiteral("Print Error"),
                QStringLiteral("Zorvex is unable to print takeoffs from multiple drawings."), mtError, mbOKOnly);
        } else {
            int title = 1;
            ExecuteTitleDialog(title);
            if (title == 1) {
                const QString scale = d.Scale();
                const double factor = d.Factor();
                const int units = d.Units();
                d.SetSRC(currentCell_->CellRef);
                try {
                    r = d.Digitize_Print();
                } catch (...) {
                    d.SetScale(scale);
                    d.SetFactor(factor);
                    d.SetUnits(units);
                    throw;
                }
                d.SetScale(scale);
                d.SetFactor(factor);
                d.SetUnits(units);
            }
        }
    } catch (const Exception& e) {
        reportException(e.message());
        r = 3;
    }
    d.ReportTitle1 = title1;
    d.ReportTitle2 = title2;
    d.ReportTitle3 = title3;
    d.PrintTerminate();
    return r;
}

void TZorvex_IF_Adv::ExecuteTitleDialog(int& Result)
{
    TZorvexDigitizer& d = *digitizer_;
    Result = 1;
    if (!showPrintTitleDialog_)
        return;
    if (d.OnlyShowTitleNew && (!d.Job().isEmpty() || !d.Location().isEmpty() || !d.Measurement().isEmpty()))
        return;
    TAdvTitleDlg dialog(this);
    dialog.ProjectCaption = d.ReportTitle1;
    dialog.LocationCaption = d.ReportTitle2;
    dialog.MeasurementCaption = d.ReportTitle3;
    dialog.Project = d.Job();
    dialog.Location = d.Location();
    dialog.Measurement = d.Measurement();
    dialog.OnlyShowNew = d.OnlyShowTitleNew;
    dialog.SetFormStyler(afsMain_);
    dialog.SetFont(&font_);
    dialog.HelpFile = helpFile_;
    dialog.ShowHints = showHints_;
    Result = 2;
    const int answer = RunTitleDialog ? RunTitleDialog(dialog) : dialog.Execute_Int();
    if (answer == mrOk) {
        Result = 1;
        d.SetJob(dialog.Project);
        d.SetLocation(dialog.Location);
        d.SetMeasurement(dialog.Measurement);
        d.OnlyShowTitleNew = dialog.OnlyShowNew;
    }
}

// ---------------------------------------------------------------------------------------------
// The drawing manager

namespace {

// What Cancel in the drawing manager gives back.
struct TProjectSnapshot {
    QString pathData;
    QStringList entries;
    QStringList searchPaths;
    int drawingIndex = -1;
};

} // namespace

bool TZorvex_IF_Adv::digitize_ManageDrawings(bool NewCell)
{
    TZorvexDigitizer& d = *digitizer_;
    // The viewer outlives the manager that shows it.
    const std::unique_ptr<TKroDwgMgrViewerSeam> viewer = d.MakeManagerViewer();
    auto manager = std::make_unique<TdlgAdvDwgMgr_OS>(this);
    // Cleared on every way out, so the manager properties never reach a freed window.
    struct Reset {
        TdlgAdvDwgMgr_OS*& held;
        ~Reset() { held = nullptr; }
    } reset{dlgDwgMgr_};
    dlgDwgMgr_ = manager.get();
    TdlgAdvDwgMgr_OS& m = *manager;
    m.SetINIFile(settingsFile_);
    m.SetINISection(QStringLiteral("Drawing Manager"));
    m.SetUseINI(true);
    m.setFont(font_);
    m.SetHelpFile(helpFile_);
    m.SetHelpContextProject(5900);
    m.SetHelpContextDrawing(5910);
    m.MessageFunction = [this](const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                            int Help, TMsgDlgBtn Default) { return Message(Caption, Text, Type, Buttons, Help, Default); };
    // The handlers run inside the manager's event loop: an error is shown there, never thrown through it.
    const auto guarded = [this](const std::function<void()>& Handler) {
        try {
            Handler();
        } catch (const Exception& e) {
            reportException(e.message());
        }
    };
    m.OnGetDefaults = [guarded, this](TSender) { guarded([this] { GetManagerDefaults(); }); };
    m.OnScaleDrawing = [guarded, this](int Units, TSender) { guarded([this, Units] { ManagerScaleDrawing(Units); }); };
    m.OnAbsoluteToVisible = [this](int& Index, TSender) { Index = digitizer_->DrawingList().AbsoluteToVisible(Index); };
    m.OnVisibleToAbsolute = [this](int& Index, TSender) { Index = digitizer_->DrawingList().VisibleToAbsolute(Index); };
    m.OnBrowseDrawingFile = [guarded, this](QString& File, int& Page, int& Result, bool Single, bool FromManager,
                                TSender) {
        Result = 0;
        guarded([&] { LocateDrawingFile(File, Page, Result, Single, FromManager); });
    };
    m.OnOpenDrawing = [guarded, this](TSender) { guarded([this] { ManagerOpenDrawing(); }); };
    m.OnResizeTif = [guarded, this](double& Multiplier, TSender) { guarded([&] { ManagerResizeTif(Multiplier); }); };
    m.OnRotateDrawing = [guarded, this](TSender) { guarded([this] { ManagerRotateDrawing(); }); };
    m.OnGetShortcut = [guarded, this](const QString& Name, int& Shortcut, TSender) {
        guarded([&] { ManagerGetShortcut(Name, Shortcut); });
    };
    m.SetViewerSeam(viewer.get());
    if (OnManagerCreated)
        OnManagerCreated(m);
    m.SetVisibleTab(dwgMgrVisibleTab_);
    d.PurgeCache();

    // Cancel gives the project back as it was, but for drawings opened through the manager.
    TProjectSnapshot before;
    d.PurgePhantoms();
    before.pathData = d.PathData();
    before.drawingIndex = d.DrawingIndex();
    for (int i = 0; i < d.DrawingCount(); ++i) {
        before.entries << d.getDrawingInfo(i);
        before.searchPaths << d.getXRefSearchPaths(i);
    }

    InitManagerDialog(NewCell);
    m.SetDialogCaption(QStringLiteral("Zorvex Project/Drawing Manager"));
    m.setFont(font_);
    const bool ok = (RunManager ? RunManager(m) : m.exec()) == mrOk;
    if (ok) {
        ApplyManagerSettings(NewCell);
    } else {
        const int count = int(before.entries.size());
        if (d.DrawingCount() <= count)
            d.SetPathData(before.pathData);
        for (int i = 0; i < count && i < d.DrawingCount(); ++i) {
            d.setDrawingInfo(i, before.entries[i]);
            d.setXRefSearchPaths(i, before.searchPaths[i]);
        }
        if (d.DrawingList().validDrawing(before.drawingIndex))
            d.SetDrawingIndex(before.drawingIndex);
    }
    return ok;
}

void TZorvex_IF_Adv::InitManagerDialog(bool NewCell)
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("InitManagerDialog");
    m.SetJob(d.Job());
    m.SetLocation(d.Location());
    m.SetMeasurement(d.Measurement());
    m.SetPrintCaption1(printCaption1_);
    m.SetPrintCaption2(printCaption2_);
    m.SetPrintCaption3(printCaption3_);
    m.SetShowReportTitleDialog(showPrintTitleDialog_);
    m.SetDefaultUnits(projectUnits_);
    m.SetDualScale(dualScale_);
    m.SetDefaultLengthRounding(projectLengthRounding_);
    m.SetDefaultRoundUp(projectRoundUp_);
    m.SetUseDualScaleDefault(useDualScaleProject_);
    m.SetDualScaleDefault(dualScaleProject_);
    m.SetUseINI(true);
    m.SetStyle(CurrentStyle());
    m.SetEmptyCell(NewCell);

    oldDrawingIndex_ = d.DrawingIndex();
    m.SetUseAcrobat(d.UseAcrobat);
    m.SetUseVector(d.UseVector);
    m.SetShowScrollBars(d.EnableScrollbars);
    m.SetHideEmptyLayers(d.HideEmptyLayers);
    m.SetPathData(d.PathData());
    m.SetAlwaysSaveChanges(d.AlwaysSaveChanges);
    m.SetShowClosePrompt(d.ShowClosePrompt);
    m.SetDefaultCADColor(projectCADColor_);
    m.SetDefaultCADBonW(projectCADBonW_);
    m.SetDefaultCADThickLines(projectCADThickLines_);
    m.SetSelectionColor(d.SelectionColor);
    d.PurgePhantoms();
    m.ClearDrawingList();
    for (int n = 0; n < d.DrawingCount(); ++n) {
        m.setDrawingInfo(n, d.getDrawingInfo(n));
        m.setXRefSearchPaths(n, d.getXRefSearchPaths(n));
        m.SetCellCount(n, d.getCellCount(n));
    }
    m.SetDrawingIndex(currentCell_->DrawingIndex);
}

void TZorvex_IF_Adv::ApplyManagerSettings(bool NewCell)
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("ApplyManagerSettings");
    dualScale_ = m.DualScale();
    d.SetJob(m.Job());
    d.SetLocation(m.Location());
    d.SetMeasurement(m.Measurement());
    printCaption1_ = m.PrintCaption1();
    printCaption2_ = m.PrintCaption2();
    printCaption3_ = m.PrintCaption3();
    showPrintTitleDialog_ = m.ShowReportTitleDialog();
    projectUnits_ = m.DefaultUnits();
    projectLengthRounding_ = m.DefaultLengthRounding();
    projectRoundUp_ = m.DefaultRoundUp();
    useDualScaleProject_ = m.UseDualScaleDefault();
    dualScaleProject_ = m.DualScaleDefault();

    d.AlwaysSaveChanges = m.AlwaysSaveChanges();
    d.ShowClosePrompt = m.ShowClosePrompt();
    d.SetPathData(m.PathData());
    for (int n = 0; n < d.DrawingCount(); ++n) {
        d.setDrawingInfo(n, m.getDrawingInfo(n));
        d.setXRefSearchPaths(n, m.getXRefSearchPaths(n));
    }
    const int index = NewCell ? m.DrawingIndex() : oldDrawingIndex_;
    if (d.DrawingList().validDrawing(index)) {
        d.SetDrawingIndex(index);
        // A hidden drawing has no visible index of its own: the cell is not moved onto another one.
        if (!d.getHidden(index))
            SetVisibleDrawingIndex(d.DrawingList().AbsoluteToVisible(index));
    }
    InitCellFromDrawingDefaults(*currentCell_);
    projectCADColor_ = m.DefaultCADColor();
    projectCADBonW_ = m.DefaultCADBonW();
    projectCADThickLines_ = m.DefaultCADThickLines();
    dwgMgrVisibleTab_ = m.VisibleTab();
}

void TZorvex_IF_Adv::GetManagerDefaults()
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("GetManagerDefaults");
    m.SetPrintCaption1(d.ReportTitle1);
    m.SetPrintCaption2(d.ReportTitle2);
    m.SetPrintCaption3(d.ReportTitle3);
    m.SetShowReportTitleDialog(!d.OnlyShowTitleNew);
    m.SetDefaultUnits(d.DefaultUnits);
    m.SetDefaultLengthRounding(d.DefaultLengthRounding);
    m.SetDefaultRoundUp(d.DefaultRoundUp);
    m.SetUseDualScaleDefault(d.UseDualScaleDefault);
    m.SetDualScaleDefault(d.DualScaleDefault);
    m.SetDefaultCADColor(d.DefaultCADColor);
    m.SetDefaultCADBonW(d.DefaultCADBonW);
    m.SetDefaultCADThickLines(d.DefaultCADThickLines);
}

int TZorvex_IF_Adv::SyncFromManager()
{
    TZorvexDigitizer& d = *digitizer_;
    TdlgAdvDwgMgr_OS& m = openManager("SyncFromManager");
    const int a = m.DrawingIndex();
    d.SetPathData(m.PathData());
    for (int n = 0; n < d.DrawingCount(); ++n) {
        d.setDrawingInfo(n, m.getDrawingInfo(n));
        d.setXRefSearchPaths(n, m.getXRefSearchPaths(n));
    }
    if (d.DrawingList().validDrawing(a))
        d.SetDrawingIndex(a);
    return a;
}

void TZorvex_IF_Adv::ManagerScaleDrawing(int Units)
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerScaleDrawing");
    const int a = SyncFromManager();
    if (m.DrawingFileName().isEmpty() || m.DrawingPage() == -1)
        return;
    const int kept = projectUnits_;
    projectUnits_ = Units;
    try {
        const int r = SetDrawingScale(false, m.DrawingDualScale(), true);
        if (r == 1 || r == 4) {
            digitizer_->PurgePhantoms();
            m.setDrawingInfo(a, digitizer_->getDrawingInfo(a));
        }
    } catch (...) {
        projectUnits_ = kept;
        throw;
    }
    projectUnits_ = kept;
}

void TZorvex_IF_Adv::ManagerOpenDrawing()
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerOpenDrawing");
    SyncFromManager();
    openDialogHelp_ = 6120;
    if (OpenDrawing(false, true)) {
        TZorvexDigitizer& d = *digitizer_;
        m.SetPathData(d.PathData());
        for (int n = 0; n < d.DrawingCount(); ++n) {
            m.setDrawingInfo(n, d.getDrawingInfo(n));
            m.setXRefSearchPaths(n, d.getXRefSearchPaths(n));
        }
    }
}

void TZorvex_IF_Adv::LocateDrawingFile(
    QString& FileName, int& Page, int& Result, bool SingleDrawing, bool DrawingManager)
{
    openDialogCaption_ = QStringLiteral("Locate Drawing: ") + QFileInfo(FileName).fileName()
        + QStringLiteral(", Page ") + QString::number(Page);
    Result = digitizer_->BrowseDrawingFile(FileName, Page, DrawingManager, SingleDrawing);
}

void TZorvex_IF_Adv::ManagerRotateDrawing()
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerRotateDrawing");
    const QString file = m.DrawingFileName();
    const int page = m.DrawingPage();
    if (file.isEmpty() || page == -1)
        return;
    const int a = SyncFromManager();
    TZorvexDigitizer& d = *digitizer_;
    d.SetSRC(QStringLiteral("**"));
    if (d.Digitize_RotateDrawingFile(file, page)) {
        d.PurgePhantoms();
        m.SetPathData(d.PathData());
        m.setDrawingInfo(a, d.getDrawingInfo(a));
    }
}

void TZorvex_IF_Adv::ManagerResizeTif(double& Multiplier)
{
    digitizer_->ResizeTIF(Multiplier);
}

void TZorvex_IF_Adv::ManagerGetShortcut(const QString& Name, int& Shortcut)
{
    Shortcut = digitizer_->GetShortCut(Name);
}

TdlgAdvDwgMgr_OS& TZorvex_IF_Adv::openManager(const char* Member) const
{
    if (!dlgDwgMgr_)
        throw Exception(QLatin1String(Member)
            + QStringLiteral(" needs the drawing manager, which is open only while digitize_ManageDrawings runs."));
    return *dlgDwgMgr_;
}

QString TZorvex_IF_Adv::getManagerDrawingInfo(int DrawingNo)
{
    TdlgAdvDwgMgr_OS& m = openManager("ManagerDrawingInfo");
    return m.DrawingList().validDrawing(DrawingNo) ? m.getDrawingInfo(DrawingNo) : QString();
}

void TZorvex_IF_Adv::setManagerDrawingInfo(int DrawingNo, const QString& Value)
{
    openManager("ManagerDrawingInfo").setDrawingInfo(DrawingNo, Value);
}

int TZorvex_IF_Adv::ManagerDrawingCount()
{
    // The project's count, not the manager's working copy: hosts read it so.
    return DrawingCount();
}

QString TZorvex_IF_Adv::managerPathData()
{
    return openManager("ManagerPathData").PathData();
}

void TZorvex_IF_Adv::SetmanagerPathData(const QString& Value)
{
    openManager("ManagerPathData").SetPathData(Value);
}

// ---------------------------------------------------------------------------------------------
// Project, cells and drawings

bool TZorvex_IF_Adv::IsSameDrawingType(int& OldType)
{
    return digitizer_->IsSameDrawingType(OldType);
}

bool TZorvex_IF_Adv::ReplaceDrawing()
{
    return digitizer_->ReplaceDrawing();
}

int TZorvex_IF_Adv::VisibleDrawingIndex()
{
    return digitizer_->DrawingList().AbsoluteToVisible(currentCell_->DrawingIndex);
}

void TZorvex_IF_Adv::SetVisibleDrawingIndex(int Value)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    const int d = list.VisibleToAbsolute(Value);
    if (d == currentCell_->DrawingIndex)
        return;
    if (!list.validDrawing(d) || list.getHidden(d))
        throw Exception(QStringLiteral("VisibleDrawingIndex: there is no visible drawing %1.").arg(Value));
    const QString cell = currentCell_->CellRef;
    currentCell_->Initialize(currentCell_->Units);
    list.SetDrawingIndex(d);
    InitCellFromCurrentDrawing(*currentCell_);
    currentCell_->CellRef = cell;
    currentCell_->DrawingIndex = d;
    currentCell_->TabletAction = taNone;
}

void TZorvex_IF_Adv::InitCellFromCurrentDrawing(TKroCellInfoOS& Cell)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    InitCellFromDrawingDefaults(Cell);
    Cell.Scale = list.Scale();
    Cell.Factor = list.Factor();
    Cell.ScaleY = list.ScaleY();
    Cell.FactorY = list.FactorY();
    Cell.DualScale = list.DualScale();
    Cell.Rounding = list.GetRounding();
    Cell.RoundUp = list.GetRoundUp();
}

QString TZorvex_IF_Adv::PathData()
{
    return digitizer_->PathData();
}

void TZorvex_IF_Adv::SetPathData(const QString& Value)
{
    digitizer_->SetPathData(Value);
}

QString TZorvex_IF_Adv::getDrawingInfo(int DrawingNo)
{
    return digitizer_->DrawingList().validDrawing(DrawingNo) ? digitizer_->getDrawingInfo(DrawingNo) : QString();
}

void TZorvex_IF_Adv::setDrawingInfo(int DrawingNo, const QString& Value)
{
    digitizer_->setDrawingInfo(DrawingNo, Value);
}

int TZorvex_IF_Adv::DrawingCount()
{
    return digitizer_->DrawingCount();
}

void TZorvex_IF_Adv::ApplyDefaults()
{
    if (digitizer_->DrawingList().validDrawing(lastDrawing_))
        digitizer_->SetDrawingIndex(lastDrawing_);
}

int TZorvex_IF_Adv::indexArgument(int Index) const
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    return list.validDrawing(Index) ? Index : -1;
}

QString TZorvex_IF_Adv::Get_VisibleDescription(int Index)
{
    const int a = indexArgument(digitizer_->DrawingList().VisibleToAbsolute(Index));
    return a < 0 ? QString() : digitizer_->DrawingList().getDescription(a);
}

QString TZorvex_IF_Adv::Get_VisibleDrawingName(int Index)
{
    const int a = indexArgument(digitizer_->DrawingList().VisibleToAbsolute(Index));
    return a < 0 ? QString() : digitizer_->DrawingList().getDrawing_Page(a);
}

QString TZorvex_IF_Adv::Get_VisibleFullDrawingName(int Index)
{
    return Get_AbsoluteFullDrawingName(digitizer_->DrawingList().VisibleToAbsolute(Index));
}

QString TZorvex_IF_Adv::Get_AbsoluteFullDrawingName(int Index)
{
    const int a = indexArgument(Index);
    return a < 0 ? QString() : digitizer_->DrawingList().getFullDrawingFileName(a);
}

bool TZorvex_IF_Adv::Get_Hidden(int DrawingNo)
{
    return indexArgument(DrawingNo) >= 0 && digitizer_->getHidden(DrawingNo);
}

int TZorvex_IF_Adv::VisibleDrawingCount()
{
    return digitizer_->DrawingList().VisibleDrawingCount();
}

int TZorvex_IF_Adv::AbsoluteDrawingIndex()
{
    return digitizer_->DrawingIndex();
}

bool TZorvex_IF_Adv::DrawingListItemChange()
{
    return digitizer_->DrawingListItemChange();
}

void TZorvex_IF_Adv::NewProject()
{
    LoadProjectCADDefaults();
    InitCellFromDrawingDefaults(*currentCell_);
    Clear(true);
}

bool TZorvex_IF_Adv::IsSameScaleType(int& OldType)
{
    const int dual = currentCell_->DualScale ? 1 : 0;
    if (OldType == -1) {
        OldType = dual;
        return true;
    }
    return OldType == dual;
}

void TZorvex_IF_Adv::ShellToWeb(int Value)
{
    QString address;
    switch (Value) {
    case 0:
        address = QStringLiteral(ZORVEX_WEB_MEETING_URL);
        break;
    case 1:
        address = QStringLiteral(ZORVEX_PRODUCT_URL);
        break;
    case 2:
        address = QStringLiteral(ZORVEX_SUPPORT_URL);
        break;
    default:
        return;
    }
    if (address.isEmpty())
        return;
    const QUrl url(address);
    if (OpenUrl)
        OpenUrl(url);
    else
        QDesktopServices::openUrl(url);
}

QString TZorvex_IF_Adv::getXRefSearchPaths(int DrawingNo)
{
    return indexArgument(DrawingNo) < 0 ? QString() : digitizer_->getXRefSearchPaths(DrawingNo);
}

void TZorvex_IF_Adv::setXRefSearchPaths(int DrawingNo, const QString& Value)
{
    if (indexArgument(DrawingNo) < 0)
        throw Exception(QStringLiteral("XRefSearchPaths: there is no drawing %1.").arg(DrawingNo));
    digitizer_->setXRefSearchPaths(DrawingNo, Value);
}

void TZorvex_IF_Adv::ResetTabletAction()
{
    currentCell_->TabletAction = taNone;
}

void TZorvex_IF_Adv::AddSelectedCell(const QString& SRC)
{
    // The engine names its cells by address alone ("C5"), and so must its selection.
    digitizer_->AddSelectedCell(CellPartOf(SRC));
}

} // namespace zorvex
