#include "viewers/dlg_shell_open_adv.h"

#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/aero_wizard_button.h"
#include "foundation/base_const.h"
#include "foundation/busy_dialog.h"
#include "foundation/dlg_resolve.h"
#include "foundation/kro_drive_mapper.h"
#include "foundation/kro_jam_shell_combo.h"
#include "foundation/kro_registry.h"
#include "foundation/mru_file_list.h"
#include "foundation/qt_color.h"
#include "foundation/screen_cursor.h"
#include "foundation/theme_manager.h"
#include "platform/cad/cad_loader.h"
#include "platform/core/app_folders.h"
#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"
#include "platform/help/help_system.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/raster_status.h"
#include "platform/pdf/acrobat_bridge.h"
#include "platform/system/mount_table.h"
#include "viewers/cad_preview_model.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/kro_jam_shell_tree.h"
#include "viewers/lead_status_text.h"
#include "viewers/open_file_types.h"
#include "viewers/pdf_library.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zorvex {

namespace {

// The posted message that previews the selection once the list has finished its own handling.
const QEvent::Type PreviewEvent = QEvent::Type(QEvent::User + 64);

constexpr int PageChangeMilliseconds = 100;
constexpr int ResizeLimit = 10000;

// The hourglass for the length of a step, put back however the step ends.
class HourglassCursor {
public:
    HourglassCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QGuiApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

int randomNagCount()
{
    return int(QRandomGenerator::global()->bounded(5, 11));
}

QString docsFolder()
{
    return documentsFolder();
}

// File systems of network shares, whose folders a shortcut may lead to.
bool isNetworkDrive(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    const QByteArray type = storage.fileSystemType().toLower();
    return type == "cifs" || type == "smb3" || type == "smbfs" || type == "nfs" || type == "nfs4"
        || type.startsWith("fuse.gvfs") || type == "fuse.sshfs" || type == "afs";
}

// The glyphs of the top bar's buttons, drawn for the screen's resolution.
QIcon barGlyph(const QString& kind)
{
    const int size = ScaleToScreen(16);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 16.0;
    const QColor ink(0x33, 0x4E, 0x7A);
    const QColor folder(0xE8, 0xB6, 0x4C);
    p.setPen(QPen(ink, 1.3 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    auto folderShape = [&] {
        QPainterPath path;
        path.moveTo(1.5 * s, 4 * s);
        path.lineTo(6 * s, 4 * s);
        path.lineTo(7.5 * s, 5.5 * s);
        path.lineTo(14.5 * s, 5.5 * s);
        path.lineTo(14.5 * s, 13.5 * s);
        path.lineTo(1.5 * s, 13.5 * s);
        path.closeSubpath();
        p.setBrush(folder);
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
    };
    if (kind == QLatin1String("up")) {
        folderShape();
        p.setPen(QPen(ink, 1.8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8 * s, 12 * s), QPointF(8 * s, 7 * s));
        p.drawLine(QPointF(5.5 * s, 9.5 * s), QPointF(8 * s, 7 * s));
        p.drawLine(QPointF(10.5 * s, 9.5 * s), QPointF(8 * s, 7 * s));
    } else if (kind == QLatin1String("new")) {
        folderShape();
        p.setPen(QPen(ink, 1.8 * s, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8 * s, 7.5 * s), QPointF(8 * s, 12 * s));
        p.drawLine(QPointF(5.75 * s, 9.75 * s), QPointF(10.25 * s, 9.75 * s));
    } else if (kind == QLatin1String("list")) {
        for (int col = 0; col < 2; ++col)
            for (int row = 0; row < 3; ++row) {
                const double x = (1.5 + col * 7.5) * s, y = (3 + row * 4.5) * s;
                p.fillRect(QRectF(x, y, 2 * s, 2 * s), ink);
                p.drawLine(QPointF(x + 3 * s, y + 1 * s), QPointF(x + 6 * s, y + 1 * s));
            }
    } else if (kind == QLatin1String("details")) {
        for (int row = 0; row < 4; ++row) {
            const double y = (2.5 + row * 3.5) * s;
            p.fillRect(QRectF(1.5 * s, y, 2 * s, 2 * s), ink);
            p.drawLine(QPointF(5 * s, y + 1 * s), QPointF(9.5 * s, y + 1 * s));
            p.drawLine(QPointF(11 * s, y + 1 * s), QPointF(14.5 * s, y + 1 * s));
        }
    } else if (kind == QLatin1String("preview")) {
        p.drawRect(QRectF(1.5 * s, 2.5 * s, 13 * s, 11 * s));
        p.drawLine(QPointF(9.5 * s, 2.5 * s), QPointF(9.5 * s, 13.5 * s));
        p.fillRect(QRectF(10.5 * s, 4 * s, 3 * s, 3 * s), folder);
        p.drawLine(QPointF(3 * s, 5 * s), QPointF(8 * s, 5 * s));
        p.drawLine(QPointF(3 * s, 8 * s), QPointF(8 * s, 8 * s));
        p.drawLine(QPointF(3 * s, 11 * s), QPointF(8 * s, 11 * s));
    } else if (kind == QLatin1String("help")) {
        p.setBrush(QColor(0x3C, 0x78, 0xD8));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1 * s, 1 * s, 14 * s, 14 * s));
        p.setPen(Qt::white);
        QFont font(QStringLiteral("Sans"));
        font.setBold(true);
        font.setPixelSize(int(11 * s));
        p.setFont(font);
        p.drawText(QRectF(1 * s, 1 * s, 14 * s, 14 * s), Qt::AlignCenter, QStringLiteral("?"));
    }
    return QIcon(pixmap);
}

QString unixPath(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

} // namespace

// ---- creation ---------------------------------------------------------------------------------

TdlgShellOpenAdv::TdlgShellOpenAdv(QWidget* parent, std::unique_ptr<AcrobatBridge> acrobat)
    : TdlgAdvBasePanelNP(parent)
    , acrobat_(acrobat ? std::move(acrobat) : std::make_unique<AcrobatBridge>())
    , busyDialog_(std::make_unique<TAdvBusyDialog>(this))
    , messageDlg_(std::make_unique<TKroAdvMessageDlg>(this))
{
    setObjectName(QStringLiteral("dlgShellOpenAdv"));
    setWindowTitle(QStringLiteral("Open Drawing File"));
    SetBorderStyle(bsSizeable);
    busyDialog_->StaysOnTop = true;
    busyDialog_->ScreenCenter = true;
    acrobatNagCount_ = randomNagCount();
    buildControls();
    SetButtonPanelAlign(alBottom, 82);
    resize(ScaleToScreen(formBaseWidth_ + previewWidth_), ScaleToScreen(480));
    setMinimumWidth(ScaleToScreen(formBaseWidth_ + previewWidth_));
    PosSaver->DefaultWidth = formBaseWidth_ + previewWidth_;
    PosSaver->DefaultHeight = 480;
    detectAcrobat();
    SetFilter(QString());
    Initialize();
    LayoutPanels();
}

TdlgShellOpenAdv::~TdlgShellOpenAdv()
{
    if (mruFolder)
        mruFolder->RemoveAllItems();
    // The image must not keep the library it is about to lose.
    if (LEADImage1)
        LEADImage1->SetQuickPDF(nullptr);
    if (acrobat_) {
        acrobat_->ReleasePage();
        acrobat_->Close();
    }
}

void TdlgShellOpenAdv::buildControls()
{
    // Top bar.
    Panel1 = new TKroAdvGroupBox(pnlDlgMain);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetBorderVisible(false);
    AeroWizardButton1 = new TAeroWizardButton(Panel1);
    AeroWizardButton1->setObjectName(QStringLiteral("AeroWizardButton1"));
    popFolder = new QMenu(this);
    popFolder->setObjectName(QStringLiteral("popFolder"));
    AeroWizardButton1->SetDropDownMenu(popFolder);
    AeroWizardButton1->OnDropDown = [this](TSender) { fillFolderMenu(); };
    AeroWizardButton1->OnClick = [this](TSender, TWizButton button) {
        if (button == wbBack)
            GoBack();
        else
            GoForward();
    };
    JamShellCombo1 = new TKroJamShellCombo(Panel1);
    JamShellCombo1->setObjectName(QStringLiteral("JamShellCombo1"));
    auto barButton = [this](const QString& name, const QString& hint, const QString& glyph) {
        auto* button = new TKroAdvGlowButton(Panel1);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setIcon(barGlyph(glyph));
        button->resize(ScaleToScreen(26), ScaleToScreen(26));
        button->setAutoDefault(false);
        return button;
    };
    MoveUpBtn = barButton(QStringLiteral("MoveUpBtn"), QStringLiteral("Move Up"), QStringLiteral("up"));
    NewFolderBtn = barButton(QStringLiteral("NewFolderBtn"), QStringLiteral("New Folder"), QStringLiteral("new"));
    NewFolderBtn->hide();
    ListBtn = barButton(QStringLiteral("ListBtn"), QStringLiteral("List View"), QStringLiteral("list"));
    DetailsBtn = barButton(QStringLiteral("DetailsBtn"), QStringLiteral("Detail View"), QStringLiteral("details"));
    PreviewBtn = barButton(QStringLiteral("PreviewBtn"), QStringLiteral("Show Preview"), QStringLiteral("preview"));
    HelpBtn = barButton(QStringLiteral("HelpBtn"), QStringLiteral("Help"), QStringLiteral("help"));
    for (TKroAdvGlowButton* button : { ListBtn, DetailsBtn, PreviewBtn })
        button->setCheckable(true);
    ListBtn->setAutoExclusive(true);
    DetailsBtn->setAutoExclusive(true);
    DetailsBtn->setChecked(true);
    PreviewBtn->setChecked(true);

    // Places bar.
    Panel7 = new TKroAdvGroupBox(pnlDlgMain);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->SetBorderVisible(false);
    auto place = [this](const QString& name, const QString& caption, const QIcon& icon) {
        auto* button = new QToolButton(Panel7);
        button->setObjectName(name);
        button->setText(caption);
        button->setIcon(icon);
        button->setIconSize(QSize(ScaleToScreen(32), ScaleToScreen(32)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this,
            [this, button] { PlaceClicked(button, QGuiApplication::keyboardModifiers()); });
        return button;
    };
    QStyle* style = QApplication::style();
    sbMyComp
        = place(QStringLiteral("sbMyComp"), QStringLiteral("Computer"), style->standardIcon(QStyle::SP_ComputerIcon));
    sbMyDocs
        = place(QStringLiteral("sbMyDocs"), QStringLiteral("Documents"), style->standardIcon(QStyle::SP_DirHomeIcon));
    sbDesktop
        = place(QStringLiteral("sbDesktop"), QStringLiteral("Desktop"), style->standardIcon(QStyle::SP_DesktopIcon));
    sbCustom = place(QStringLiteral("sbCustom"), QStringLiteral("Drawings"), style->standardIcon(QStyle::SP_DirIcon));
    sbTemp = place(QStringLiteral("sbTemp"), QStringLiteral("Temp"), style->standardIcon(QStyle::SP_DriveHDIcon));

    // Client: tree, list and preview.
    Panel5 = new QWidget(pnlDlgMain);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Splitter = new QSplitter(Qt::Horizontal, Panel5);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    JamShellTree1 = new TKroJamShellTree(Splitter);
    JamShellTree1->setObjectName(QStringLiteral("JamShellTree1"));
    JamShellList1 = new TKroJamShellList(Splitter);
    JamShellList1->setObjectName(QStringLiteral("JamShellList1"));
    pnlPreview = new TKroAdvGroupBox(Splitter);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->SetBorderVisible(false);
    pnlPreview->resize(ScaleToScreen(previewWidth_), ScaleToScreen(PreviewHeightFor(previewWidth_)));
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setStretchFactor(2, 0);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        placePreviewChildren();
        LayoutButtonRow();
    });

    pnlPicture = new QFrame(pnlPreview);
    pnlPicture->setObjectName(QStringLiteral("pnlPicture"));
    pnlPicture->setFrameShape(QFrame::Box);
    {
        // The sheet lies on a grey ground, so that its shape shows even when it is nearly blank.
        pnlPicture->setAutoFillBackground(true);
        QPalette palette = pnlPicture->palette();
        palette.setColor(QPalette::Window, QColor(0xE4, 0xE4, 0xE4));
        palette.setColor(QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
        pnlPicture->setPalette(palette);
    }
    LEADImage1 = new TKroVectorImage(pnlPreview);
    LEADImage1->setObjectName(QStringLiteral("LEADImage1"));
    LEADImage1->SetDoNotParse(true);
    LEADImage1->hide();
    LEADImage1->OnMessageEvent = messageDlg_->MessageEventHandler();
    ownPaintBox_ = new TKrosgImage(pnlPreview);
    ownPaintBox_->setObjectName(QStringLiteral("FsgPaintBox"));
    ownPaintBox_->SetShowScrollBars(false);
    ownPaintBox_->SetAllowWheelZoom(false);
    ownPaintBox_->hide();
    ownPaintBox_->installEventFilter(this);
    paintBox_ = ownPaintBox_;
    lblLoadError = new QLabel(QStringLiteral("Unable to Load Drawing"), pnlPreview);
    lblLoadError->setObjectName(QStringLiteral("lblLoadError"));
    lblLoadError->setAlignment(Qt::AlignCenter);
    lblLoadError->setWordWrap(true);
    lblLoadError->hide();
    agbAlreadyOpen = new QWidget(pnlPreview);
    agbAlreadyOpen->setObjectName(QStringLiteral("agbAlreadyOpen"));
    lblAlreadyOpened = new QLabel(QStringLiteral("Drawing Already Opened"), agbAlreadyOpen);
    lblAlreadyOpened->setObjectName(QStringLiteral("lblAlreadyOpened"));
    {
        QFont font = lblAlreadyOpened->font();
        font.setPointSizeF(font.pointSizeF() + 2);
        font.setBold(true);
        lblAlreadyOpened->setFont(font);
        QPalette palette = lblAlreadyOpened->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        lblAlreadyOpened->setPalette(palette);
        lblAlreadyOpened->adjustSize();
    }
    agbAlreadyOpen->hide();

    // The bottom rows.
    lblFileName = new QLabel(QStringLiteral("File &name:"), pnlButtons);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    FilenameEd = new TKroAdvEdit(pnlButtons);
    FilenameEd->setObjectName(QStringLiteral("FilenameEd"));
    lblFileName->setBuddy(FilenameEd);
    lblFileType = new QLabel(QStringLiteral("Files of &type:"), pnlButtons);
    lblFileType->setObjectName(QStringLiteral("lblFileType"));
    TypeCb = new TKroAdvComboBox(pnlButtons);
    TypeCb->setObjectName(QStringLiteral("TypeCb"));
    lblFileType->setBuddy(TypeCb);
    pnlPage = new TKroAdvGroupBox(pnlButtons);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    pnlPage->SetBorderVisible(false);
    lblPage = new QLabel(QStringLiteral("Page:"), pnlPage);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    sePage = new TKroAdvSpinEdit(pnlPage);
    sePage->setObjectName(QStringLiteral("sePage"));
    sePage->SetMinValue(1);
    sePage->SetMaxValue(99);
    sePage->SetValue(1);
    cmbLayouts = new TKroAdvComboBox(pnlPage);
    cmbLayouts->setObjectName(QStringLiteral("cmbLayouts"));
    cmbLayouts->hide();
    pnlPage->hide();
    OpenPagesBtn = new TKroAdvGlowButton(QStringLiteral("Pages"), pnlButtons);
    OpenPagesBtn->setObjectName(QStringLiteral("OpenPagesBtn"));
    OpenPagesBtn->setToolTip(QStringLiteral("Open all pages of the selected file."));
    OpenFilesBtn = new TKroAdvGlowButton(QStringLiteral("Files"), pnlButtons);
    OpenFilesBtn->setObjectName(QStringLiteral("OpenFilesBtn"));
    OpenFilesBtn->setToolTip(QStringLiteral("Open all files in the folder of the same type as the selected file."));
    for (TKroAdvGlowButton* button : { OpenPagesBtn, OpenFilesBtn })
        button->resize(btnOK->size());
    // OK decides itself whether the dialog closes; Enter never presses a button by default.
    btnOK->SetModalResult(mrNone);
    btnOK->OnClick = [this](TSender) { OpenButtonClick(0); };
    OpenPagesBtn->OnClick = [this](TSender) { OpenButtonClick(1); };
    OpenFilesBtn->OnClick = [this](TSender) { OpenButtonClick(2); };
    for (TKroAdvGlowButton* button : { btnOK, btnCancel, OpenPagesBtn, OpenFilesBtn }) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    btnOK->setEnabled(false);
    OpenPagesBtn->setEnabled(false);
    OpenFilesBtn->setEnabled(false);

    mruFolder = new TMRUFileList(this);
    mruFolder->SetMaximum(100);
    mruFolder->SetAutoSave(false);
    mruFolder->SetRemoveOnClick(false);
    timPageChange = new QTimer(this);
    timPageChange->setSingleShot(true);
    timPageChange->setInterval(PageChangeMilliseconds);
    connect(timPageChange, &QTimer::timeout, this, [this] { pageTimer(); });

    // Wiring.
    connect(JamShellList1, &TKroJamShellList::ItemSelected, this, &TdlgShellOpenAdv::PostPreview);
    connect(JamShellList1, &TKroJamShellList::ItemDoubleClicked, this, &TdlgShellOpenAdv::ListDoubleClick);
    connect(JamShellList1, &TKroJamShellList::DefaultCommand, this, [this] { OpenButtonClick(0); });
    connect(JamShellList1, &TKroJamShellList::PathChanged, this, [this](const QString& path) {
        JamShellTree1->SetPath(path);
        JamShellCombo1->SetPath(path);
    });
    connect(JamShellTree1, &TKroJamShellTree::PathChanged, this, &TdlgShellOpenAdv::OpenFolder);
    connect(JamShellCombo1, &TKroJamShellCombo::pathChanged, this, [this](const QString& path) {
        if (path != JamShellList1->Path())
            OpenFolder(path);
    });
    connect(TypeCb, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    connect(FilenameEd, &QLineEdit::textEdited, this, &TdlgShellOpenAdv::fileNameEdited);
    connect(sePage, &QSpinBox::valueChanged, this, [this] { pageChanged(); });
    connect(cmbLayouts, &QComboBox::activated, this, [this](int index) { layoutChosen(index); });
    MoveUpBtn->OnClick = [this](TSender) {
        QDir dir(JamShellList1->Path());
        if (dir.cdUp())
            OpenFolder(dir.absolutePath());
    };
    NewFolderBtn->OnClick = [this](TSender) { JamShellList1->CreateNewFolder(); };
    ListBtn->OnClick = [this](TSender) {
        JamShellList1->SetViewStyle(TKroJamShellList::vsList);
        JamShellList1->DetailsView()->header()->show();
        JamShellList1->FitColumns(ScaleToScreen(50), ScaleToScreen(750));
    };
    DetailsBtn->OnClick = [this](TSender) { JamShellList1->SetViewStyle(TKroJamShellList::vsReport); };
    PreviewBtn->OnClick = [this](TSender) { PreviewToggled(true); };
    HelpBtn->OnClick = [this](TSender) {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    };

    registerHelp(btnOK, 1170);
    registerHelp(OpenFilesBtn, 1180);
    registerHelp(OpenPagesBtn, 1190);
    registerHelp(MoveUpBtn, 5210);
    registerHelp(PreviewBtn, 5230);
    registerHelp(sbTemp, 5240);
    registerHelp(JamShellList1, 5250);
    registerHelp(TypeCb, 5260);
    registerHelp(lblFileType, 5260);
    registerHelp(pnlPage, 5270);
    registerHelp(Panel1, 5280);
    registerHelp(btnCancel, 5290);
    registerHelp(lblFileName, 5300);
    registerHelp(FilenameEd, 5300);
    registerHelp(AeroWizardButton1, 5850);
    registerHelp(JamShellTree1, 5860);
    for (QWidget* control : std::initializer_list<QWidget*> { JamShellCombo1, NewFolderBtn, ListBtn, DetailsBtn,
             HelpBtn, sbMyComp, sbMyDocs, sbDesktop, sbCustom, pnlPreview })
        registerHelp(control, 0);
}

void TdlgShellOpenAdv::registerHelp(QWidget* control, int context)
{
    helpContexts_.append({ control, context });
    control->installEventFilter(this);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TdlgShellOpenAdv::detectAcrobat()
{
    acrobatEnabled_ = false;
    try {
        TKroRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        auto defaultValue = [&registry](const QString& key) {
            QString value;
            if (registry.OpenKeyReadOnly(key))
                value = registry.ReadString(QString());
            registry.CloseKey();
            return value;
        };
        const QString curVer = defaultValue(QStringLiteral("AcroExch.Document\\CurVer"));
        const QString command = defaultValue(QStringLiteral("AcroExch.Document\\shell\\open\\command"));
        const QString command7 = defaultValue(QStringLiteral("AcroExch.Document.7\\shell\\open\\command"));
        acrobatEnabled_ = acrobatRegistrationUsable(curVer, command, command7) && acrobat_->CreateTest();
    } catch (...) {
        acrobatEnabled_ = false;
    }
}

void TdlgShellOpenAdv::Initialize()
{
    loadedFileLEAD_.clear();
    loadedPageLEAD_ = -1;
    loadedFileAcrobat_.clear();
    loadedPageAcrobat_ = -1;
    loadedFileVector_.clear();
    loadedPageVector_ = -1;
    loadedFileCAD_.clear();
    loadedPageCAD_ = -1;
    timPageChange->stop();
    lastOpen_ = fo_None;
    leadBufferContents_ = fo_None;
    selItemPath_.clear();
    initialPath_.clear();
    loadAllPages_ = false;
    loadAllFiles_ = false;
    xrefSearchPath_.clear();
    rasterPageHeld_ = -1;
    loadedDocVector_ = -1;
    LEADImage1->SetQuickPDF(nullptr);
    quickPDF_.reset();
    acrobat_->ReleasePage();
    acrobat_->Close();
    quickPDF_ = std::make_unique<TKroPDFLibrary>();
    LEADImage1->SetQuickPDF(quickPDF_.get());
}

// ---- file types ---------------------------------------------------------------------------------

QString TdlgShellOpenAdv::Filter() const
{
    return filterEntries_.join(QLatin1Char('|'));
}

void TdlgShellOpenAdv::SetFilter(const QString& value)
{
    filterEntries_ = value.isEmpty() ? DesignTimeOpenFilterEntries() : ParseOpenFilter(value);
    offeredExtensions_ = FilterExtensions(filterEntries_);
    const QSignalBlocker block(TypeCb);
    TypeCb->clear();
    TypeCb->addItems(filterEntries_);
    TypeCb->setCurrentIndex(filterEntries_.isEmpty() ? -1 : 0);
    typeChanged();
}

int TdlgShellOpenAdv::FilterIndex() const
{
    return TypeCb->currentIndex();
}

void TdlgShellOpenAdv::SetFilterIndex(int value)
{
    if (value < 0 || value >= TypeCb->count())
        return;
    TypeCb->setCurrentIndex(value);
}

void TdlgShellOpenAdv::typeChanged()
{
    applyListFilter();
}

void TdlgShellOpenAdv::applyListFilter()
{
    JamShellList1->SetFilter(ListFilterOfEntry(TypeCb->currentText()));
}

bool TdlgShellOpenAdv::IsDrawingFile(const QString& fileName) const
{
    return IsDrawingFileName(fileName, offeredExtensions_);
}

// ---- simple properties ----------------------------------------------------------------------------

QString TdlgShellOpenAdv::FileName() const
{
    return JamShellList1->SelectedPath();
}

QString TdlgShellOpenAdv::CustomButtonCaption() const
{
    return sbCustom->text();
}

void TdlgShellOpenAdv::SetCustomButtonCaption(const QString& value)
{
    sbCustom->setText(value);
}

void TdlgShellOpenAdv::SetSingleFileMode(bool value)
{
    singleFileMode_ = value;
    OpenPagesBtn->setVisible(!value);
    OpenFilesBtn->setVisible(!value);
    LayoutButtonRow();
}

bool TdlgShellOpenAdv::PreviewEnabled() const
{
    return PreviewBtn->isChecked();
}

void TdlgShellOpenAdv::SetPreviewEnabled(bool value)
{
    PreviewBtn->setChecked(value);
    PreviewToggled(false);
}

void TdlgShellOpenAdv::SetShowPreviewButton(bool value)
{
    showPreviewButton_ = value;
    PreviewBtn->setVisible(value);
    LayoutTopBar();
}

bool TdlgShellOpenAdv::ShowListHint() const
{
    return JamShellList1->ShowHint();
}

void TdlgShellOpenAdv::SetShowListHint(bool value)
{
    JamShellList1->SetShowHint(value);
}

void TdlgShellOpenAdv::SetIsLookup(bool value)
{
    isLookup_ = value;
    btnOK->setEnabled(!value);
}

void TdlgShellOpenAdv::SetLocateName(const QString& value)
{
    locateName_ = value;
    setWindowTitle(
        value.isEmpty() ? QStringLiteral("Open Drawing File") : QStringLiteral("Locate Drawing File: ") + value);
}

int TdlgShellOpenAdv::Page() const
{
    if (fileType_ == zxft_CAD)
        return DefaultLayout();
    if (fileType_ == zxft_CAD2)
        return cmbLayouts->currentIndex() + 1;
    return sePage->value();
}

void TdlgShellOpenAdv::SetPage(int value)
{
    if (fileType_ == zxft_CAD2 && !cmbLayouts->isHidden()) {
        cmbLayouts->setCurrentIndex(value - 1);
        return;
    }
    ignorePageChange_ = true;
    sePage->setValue(value);
    ignorePageChange_ = false;
}

int TdlgShellOpenAdv::PageCount() const
{
    if (fileType_ == zxft_CAD2 && !cmbLayouts->isHidden())
        return cmbLayouts->count();
    return sePage->maximum();
}

int TdlgShellOpenAdv::PreviewHeightFor(int width)
{
    return roundHalfEvenInt((width * 17.0 - 68) / 22);
}

// ---- selection ----------------------------------------------------------------------------------

void TdlgShellOpenAdv::PostPreview()
{
    if (previewPosted_)
        return;
    previewPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(PreviewEvent));
}

bool TdlgShellOpenAdv::event(QEvent* e)
{
    if (e->type() == PreviewEvent) {
        previewPosted_ = false;
        PreviewSelection();
        return true;
    }
    return TdlgAdvBasePanelNP::event(e);
}

bool TdlgShellOpenAdv::okAllowedFor(const QString& path) const
{
    return !isLookup_ || extractFileName(path).compare(lookupFile_, Qt::CaseInsensitive) == 0;
}

void TdlgShellOpenAdv::PreviewSelection()
{
    if (!isLookup_)
        btnOK->setEnabled(true);
    if (busy_) {
        // The newest selection is previewed once the running preview has finished.
        QTimer::singleShot(0, this, [this] { PostPreview(); });
        return;
    }
    const int row = JamShellList1->SelectedRow();
    if (row < 0)
        return;
    const TKroShellItem& item = JamShellList1->Model()->Item(row);
    const QString path = JamShellList1->Model()->ItemPath(row);
    const QString caption = item.Name;
    if (item.IsFolder || item.IsLink || IsNeverPreviewedFileName(path) || path == selItemPath_ || !IsDrawingFile(path))
        return;

    struct BusyGuard {
        bool& flag;
        ~BusyGuard() { flag = false; }
    } guard { busy_ };
    busy_ = true;
    agbAlreadyOpen->hide();
    if (loadedDocVector_ >= 0 && LEADImage1->CanRemove(loadedDocVector_)) {
        quickPDF_->RemoveDocument(loadedDocVector_);
        // The vector buffer no longer has its document: the next load must read the file again.
        if (LEADImage1->PDFDocument() == loadedDocVector_)
            loadedFileVector_.clear();
        loadedDocVector_ = -1;
    }
    selItemPath_ = path;
    fileType_ = FileKindFromExtension(path);
    hidePreviews();
    if (!QFileInfo::exists(path))
        return;
    if (lookForInvalid_ && caption.contains(QLatin1Char('='))) {
        btnOK->setEnabled(false);
        OpenFilesBtn->setEnabled(false);
        message(QStringLiteral("Invalid Filename"),
            QStringLiteral("The selected filename (") + caption + QStringLiteral(") contains an equal sign (=). ")
                + appName_ + QStringLiteral(" can not process filenames containing an ")
                + QStringLiteral("equal sign. Please change the file name."),
            mtError);
        return;
    }
    btnOK->setEnabled(okAllowedFor(path));
    OpenFilesBtn->setEnabled(false);
    editing_ = true;
    FilenameEd->setText(path);
    editing_ = false;
    HourglassCursor hourglass;
    pnlPage->hide();

    switch (fileType_) {
    case zxft_CAD:
        previewCAD(path, 1);
        break;
    case zxft_CAD2:
        previewCAD(path, path == loadedFileCAD_ && loadedPageCAD_ >= 0 ? loadedPageCAD_ + 1 : 1);
        break;
    case zxft_PDF:
        if (enableAcrobat_) {
            if (path == loadedFileAcrobat_) {
                previewAcrobat(path, loadedPageAcrobat_);
            } else if (!AskAcrobatRecommendation()) {
                acrobatMultiplier_ = -1;
                previewAcrobat(path, 1);
            }
        }
        if (enableVector_)
            previewVector(path, path == loadedFileVector_ && loadedPageVector_ > 0 ? loadedPageVector_ : 1);
        break;
    default:
        previewRaster(path, path == loadedFileLEAD_ && loadedPageLEAD_ > 0 ? loadedPageLEAD_ : 1);
        break;
    }

    updateAlreadyOpen(path, sePage->value());
    const bool ok = lblLoadError->isHidden() && agbAlreadyOpen->isHidden() && okAllowedFor(path);
    btnOK->setEnabled(ok);
    OpenPagesBtn->setEnabled(ok && !pnlPage->isHidden());
    OpenFilesBtn->setEnabled(ok && extractFileExt(path).compare(QLatin1String(".dwg"), Qt::CaseInsensitive) != 0);
}

void TdlgShellOpenAdv::updateAlreadyOpen(const QString& path, int page)
{
    bool alreadyOpen = false;
    if (OnTestAlreadyOpened)
        OnTestAlreadyOpened(this, path, page, alreadyOpen);
    agbAlreadyOpen->setVisible(alreadyOpen);
    placePreviewChildren();
}

void TdlgShellOpenAdv::hidePreviews()
{
    LEADImage1->hide();
    if (paintBox_)
        paintBox_->hide();
    lblLoadError->hide();
}

void TdlgShellOpenAdv::showPageCount(int count, int page)
{
    const int pages = std::max(count, 1);
    ignorePageChange_ = true;
    sePage->SetMaxValue(pages);
    sePage->SetValue(page >= 1 && page <= pages ? page : 1);
    ignorePageChange_ = false;
    sePage->show();
    cmbLayouts->hide();
    pnlPage->setVisible(pages > 1);
    LayoutButtonRow();
    placePreviewChildren();
}

void TdlgShellOpenAdv::pageChanged()
{
    if (!ignorePageChange_)
        timPageChange->start(PageChangeMilliseconds);
}

void TdlgShellOpenAdv::pageTimer()
{
    timPageChange->stop();
    const int page = std::min(sePage->value(), sePage->maximum());
    if (page <= 0)
        return;
    ignorePageChange_ = true;
    sePage->setValue(page);
    ignorePageChange_ = false;
    HourglassCursor hourglass;
    acrobatMultiplier_ = -1;
    QString file;
    int loadedPage = page;
    if (fileType_ == zxft_PDF && enableAcrobat_) {
        file = loadedFileAcrobat_;
        LoadPDF(file, page);
    } else if (fileType_ == zxft_PDF && defaultPDFOpen_ == fo_Vector) {
        file = loadedFileVector_;
        if (leadBufferContents_ == fo_LEAD)
            rasterPageStep(page);
        else
            vectorPageStep(page, -1);
    } else {
        file = loadedFileLEAD_;
        LoadLead(file, page);
    }
    updateAlreadyOpen(file, loadedPage);
    const bool ok = agbAlreadyOpen->isHidden();
    btnOK->setEnabled(ok && okAllowedFor(file));
    OpenPagesBtn->setEnabled(!pnlPage->isHidden() && btnOK->isEnabled());
    OpenFilesBtn->setEnabled(btnOK->isEnabled());
}

void TdlgShellOpenAdv::layoutChosen(int index)
{
    if (index < 0 || fileType_ != zxft_CAD2)
        return;
    cadPageStep(cmbLayouts->itemData(index).toInt());
}

void TdlgShellOpenAdv::OpenButtonClick(int tag)
{
    if (helpMode_) {
        const QWidget* button = tag == 1 ? OpenPagesBtn : tag == 2 ? OpenFilesBtn : btnOK;
        HelpSystem::showContext(HelpFile(), ControlHelpContext(button));
        SetHelpMode(false);
        return;
    }
    const QString text = FilenameEd->text().trimmed();
    const int row = JamShellList1->SelectedRow();
    const QString selected = JamShellList1->SelectedPath();
    // The selection counts while the name field shows it (or nothing else).
    if (row >= 0 && (text.isEmpty() || text == selected || text == extractFileName(selected))) {
        const TKroShellItem& item = JamShellList1->Model()->Item(row);
        if (item.IsFolder || item.IsLink) {
            ListDoubleClick();
            return;
        }
        loadAllPages_ = tag == 1;
        loadAllFiles_ = tag == 2;
        if (IsDrawingFile(selected) && QFileInfo(selected).isFile()) {
            if (!btnOK->isEnabled() && tag == 0)
                return;
            if (enableAcrobat_ && extractFileExt(selected).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0)
                AskAcrobatRecommendation();
            initialPath_ = QFileInfo(selected).absolutePath();
            done(mrOk);
        }
        return;
    }
    if (text.isEmpty())
        return;
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) {
        JamShellList1->SetFilter(text);
        return;
    }
    const QString typed = unixPath(text);
    const QString listPath = JamShellList1->Path();
    const QString candidate
        = QDir::isAbsolutePath(typed) ? typed : QDir::cleanPath(listPath + QLatin1Char('/') + typed);
    if (QFileInfo(candidate).isDir()) {
        OpenFolder(candidate);
        FilenameEd->selectAll();
        return;
    }
    if (QFileInfo(candidate).isFile() && JamShellList1->SelectPath(candidate))
        PostPreview();
}

void TdlgShellOpenAdv::ListDoubleClick()
{
    if (busy_)
        return;
    const int row = JamShellList1->SelectedRow();
    if (row < 0)
        return;
    const TKroShellItem& item = JamShellList1->Model()->Item(row);
    const QString path = JamShellList1->Model()->ItemPath(row);
    if (item.IsLink) {
        // The link as written: a share's path ("//server/share/...") is kept apart from a local one.
        std::error_code error;
        const QString stored
            = QString::fromStdString(std::filesystem::read_symlink(path.toStdString(), error).string());
        QString local = QFileInfo(path).symLinkTarget();
        // A link to a share's path is followed only through a share that is mounted here.
        if (!uncPathParts(stored).isEmpty() && !isNetworkDrive(local)) {
            TKroDriveMapper mapper;
            mapper.SetSuppressErrors(true);
            local = mapper.MapDrive(stored);
        }
        if (local.isEmpty())
            return;
        const QFileInfo info(local);
        if (info.isDir()) {
            OpenFolder(info.absoluteFilePath());
        } else if (info.isFile()) {
            OpenFolder(info.absolutePath());
            const QString file = info.absoluteFilePath();
            auto select = [this, file] {
                if (JamShellList1->SelectPath(file))
                    PostPreview();
            };
            if (JamShellList1->Model()->Listing())
                connect(JamShellList1, &TKroJamShellList::ListingFinished, this, select, Qt::SingleShotConnection);
            else
                select();
        }
        return;
    }
    if (item.IsFolder) {
        OpenFolder(path);
        return;
    }
    if (IsDrawingFile(path) && btnOK->isEnabled())
        OpenButtonClick(0);
}

void TdlgShellOpenAdv::fileNameEdited(const QString& text)
{
    if (editing_ || busy_ || !FilenameEd->hasFocus())
        return;
    struct BusyGuard {
        bool& flag;
        ~BusyGuard() { flag = false; }
    } guard { busy_ };
    busy_ = true;
    const QString typed = unixPath(text.trimmed());
    if (typed.isEmpty())
        return;
    const QString listPath = JamShellList1->Path();
    const QString whole = QDir::isAbsolutePath(typed) ? typed : QDir::cleanPath(listPath + QLatin1Char('/') + typed);
    const QFileInfo info(whole);
    if (QDir::cleanPath(info.absolutePath()) != listPath && info.isDir()) {
        OpenFolder(whole);
        return;
    }
    // The file system decides: a name that differs in letter case is another file here.
    if (info.isFile() && JamShellList1->SelectPath(whole))
        QTimer::singleShot(0, this, [this] { PostPreview(); });
}

void TdlgShellOpenAdv::OpenFolder(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    JamShellList1->SetPath(path);
    JamShellTree1->SetPath(path);
    JamShellCombo1->SetPath(path);
}

void TdlgShellOpenAdv::message(const QString& caption, const QString& text, TMsgDlgType type)
{
    ShowDialogMessage(caption, text, type, mbOKOnly, 0, mbOK);
}

void TdlgShellOpenAdv::showImagingError(const QString& file)
{
    ScreenCursorGuard arrow;
    message(QStringLiteral("Error Opening Drawing"),
        QStringLiteral("Error ") + QString::number(LEADImage1->LastError()) + QStringLiteral(" occurred ")
            + QStringLiteral("opening the drawing file ") + QLatin1Char('\n') + file + QStringLiteral("\n\n")
            + LEADImage1->ErrorMsg(),
        mtError);
}

// ---- raster buffer ----------------------------------------------------------------------------

bool TdlgShellOpenAdv::rasterFileStep(const QString& file)
{
    if (file == loadedFileLEAD_ && leadBufferContents_ == fo_LEAD) {
        lastOpen_ = fo_LEAD;
        leadBufferContents_ = fo_LEAD;
        return true;
    }
    reloaded_ = true;
    loadedFileLEAD_.clear();
    rasterPageHeld_ = -1;
    if (!LEADImage1->GetFileInfo(file, 0)) {
        showImagingError(file);
        return false;
    }
    const int xres = LEADImage1->InfoXRes(), yres = LEADImage1->InfoYRes();
    if (xres != yres) {
        LEADImage1->DoMessage(QStringLiteral("Error Opening Drawing"),
            QStringLiteral("This drawing has a horizontal resolution of ") + QString::number(xres)
                + QStringLiteral(" dpi and a vertical resolution of ") + QString::number(yres)
                + QStringLiteral(" dpi. ") + appName_
                + QStringLiteral(" does  not support drawings with different horizontal and ")
                + QStringLiteral("vertical resolutions."),
            mbOK, 0, mbOKOnly, mtError);
        return false;
    }
    const int bits = LEADImage1->InfoBits();
    if (!LEADImage1->Load(file, bits, 0, 1)) {
        showImagingError(file);
        return false;
    }
    // Page 1 is in the bitmap now; the page step need not read it a second time.
    rasterPageHeld_ = 1;
    loadedFileLEAD_ = file;
    loadedPageLEAD_ = -1;
    acrobatMultiplier_ = -1;
    leadBufferContents_ = fo_LEAD;
    lastOpen_ = fo_LEAD;
    return true;
}

bool TdlgShellOpenAdv::rasterPageStep(int page)
{
    if (page == loadedPageLEAD_ && leadBufferContents_ == fo_LEAD) {
        LEADImage1->show();
        LEADImage1->ForceRepaint();
        return true;
    }
    reloaded_ = true;
    resizeMult_ = 1;
    if (rasterPageHeld_ != page || leadBufferContents_ != fo_LEAD) {
        const int bits = LEADImage1->InfoBits();
        LEADImage1->FreeBitmap();
        if (!LEADImage1->Load(loadedFileLEAD_, bits, 0, page)) {
            rasterPageHeld_ = -1;
            showImagingError(loadedFileLEAD_);
            return false;
        }
    }
    rasterPageHeld_ = -1;
    loadedPageLEAD_ = page;
    LEADImage1->QueryNewPalette();
    LEADImage1->SetDisplayMode(LEADDisplayModeDefault);
    LEADImage1->ChangeTo8Bit();
    LEADImage1->UpdateDrawingBitmap();
    const int pages = LEADImage1->InfoTotalPages();
    LEADImage1->show();
    LEADImage1->UpdateFileInfo(loadedFileLEAD_, page, pages);
    LEADImage1->ForceRepaint();
    leadBufferContents_ = fo_LEAD;
    lastOpen_ = fo_LEAD;
    return true;
}

bool TdlgShellOpenAdv::LoadLead(const QString& NewFileName, int NewPage)
{
    reloaded_ = false;
    LEADImage1->SetUsingPDFLibrary(false);
    if (!rasterFileStep(NewFileName) || !rasterPageStep(NewPage))
        return false;
    LEADImage1->QueryNewPalette();
    lastOpen_ = fo_LEAD;
    leadBufferContents_ = fo_LEAD;
    return true;
}

void TdlgShellOpenAdv::previewRaster(const QString& file, int page)
{
    LEADImage1->SetUsingPDFLibrary(false);
    if (!rasterFileStep(file) || !rasterPageStep(page)) {
        lblLoadError->show();
        return;
    }
    showPageCount(LEADImage1->InfoTotalPages(), page);
    lastOpen_ = fo_LEAD;
}

void TdlgShellOpenAdv::SetLoadedFileLEAD(const QString& value)
{
    if (value.isEmpty()) {
        loadedFileLEAD_.clear();
        return;
    }
    if (value != loadedFileLEAD_)
        rasterFileStep(value);
}

bool TdlgShellOpenAdv::GetLEADInfo(int& ADPI, int& AWidth, int& AHeight, const QString& AFileName, int APage)
{
    TKroLEADImage image;
    if (!image.GetFileInfo(AFileName, APage))
        return false;
    ADPI = image.InfoXRes();
    AWidth = image.InfoWidth();
    AHeight = image.InfoHeight();
    return true;
}

void TdlgShellOpenAdv::ConvertToRaster(const QString& AFileName, int APage)
{
    switch (lastOpen_) {
    case fo_Acrobat:
        loadedFileAcrobat_.clear();
        break;
    case fo_CAD:
        loadedFileCAD_.clear();
        break;
    case fo_Vector:
        loadedFileVector_.clear();
        break;
    default:
        break;
    }
    loadedFileLEAD_ = AFileName;
    loadedPageLEAD_ = APage;
    rasterPageHeld_ = -1;
    lastOpen_ = fo_LEAD;
    leadBufferContents_ = fo_LEAD;
    acrobatMultiplier_ = 1;
}

// ---- resize -------------------------------------------------------------------------------------

TKroResizeTarget TdlgShellOpenAdv::ResizeTarget(int width, int height, double multiplier)
{
    TKroResizeTarget target;
    double factor = multiplier;
    if (factor == -1) {
        factor = 0;
        for (double f : { 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3 }) {
            if (roundHalfEvenInt(width * f) <= ResizeLimit && roundHalfEvenInt(height * f) <= ResizeLimit) {
                factor = f;
                break;
            }
        }
        if (factor == 0) {
            factor = 1;
            int w = width, h = height;
            while (w > ResizeLimit || h > ResizeLimit) {
                w /= 2;
                h /= 2;
                factor /= 2;
            }
        }
    }
    target.Factor = factor;
    target.Width = roundHalfEvenInt(width * factor);
    target.Height = roundHalfEvenInt(height * factor);
    return target;
}

bool TdlgShellOpenAdv::ResizeTIF(double& Multiplier, bool ShowBusy)
{
    resizeCancelled_ = false;
    if (Multiplier == 1 || Multiplier == resizeMult_)
        return true;
    const int width = LEADImage1->BitmapWidth(), height = LEADImage1->BitmapHeight();
    if (width < ResizeLimit && height < ResizeLimit && Multiplier == -1) {
        Multiplier = 1;
        return true;
    }
    TKroResizeTarget target;
    bool ok = true;
    auto work = [&](bool progress) {
        target = ResizeTarget(width, height, Multiplier);
        if (progress) {
            busyDialog_->SetStatusMessage(QStringLiteral("Resizing image from ") + QString::number(width)
                + QStringLiteral(" X ") + QString::number(height) + QStringLiteral("\n to ")
                + QString::number(target.Width) + QStringLiteral(" X ") + QString::number(target.Height)
                + QLatin1Char('.'));
            QCoreApplication::processEvents();
        }
        if (target.Width == width && target.Height == height)
            return;
        const int xres = LEADImage1->BitmapXRes(), yres = LEADImage1->BitmapYRes();
        const bool wasReporting = LEADImage1->EnableProgressEvent();
        const TKroLEADProgressEvent oldProgress = LEADImage1->OnProgress;
        if (progress) {
            LEADImage1->SetEnableProgressEvent(true);
            LEADImage1->OnProgress = [this](int percent, bool& cancel, TSender) {
                busyDialog_->SetProgress(percent);
                QCoreApplication::processEvents();
                if (showResizeCancel_ && busyDialog_->GetCancelled()) {
                    cancel = true;
                    resizeCancelled_ = true;
                }
            };
        }
        ok = LEADImage1->Size(target.Width, target.Height, SizeFlags::Resample);
        LEADImage1->SetEnableProgressEvent(wasReporting);
        LEADImage1->OnProgress = oldProgress;
        if (ok)
            LEADImage1->UpdateDPI(roundHalfEvenInt(xres * target.Factor), roundHalfEvenInt(yres * target.Factor));
    };
    if (ShowBusy) {
        busyDialog_->Caption = QStringLiteral("Resizing Image");
        busyDialog_->SetProgressMax(100);
        busyDialog_->SetProgress(0);
        busyDialog_->SetProgressVisible(true);
        busyDialog_->SetCancelVisible(showResizeCancel_);
        busyDialog_->OnExecute = [&](TSender) {
            work(true);
            busyDialog_->CloseDialog();
        };
        busyDialog_->Execute();
        busyDialog_->OnExecute = nullptr;
    } else {
        work(false);
    }
    // A cancelled or failed resize keeps the bitmap, its resolutions and the factor as they were.
    if (resizeCancelled_ || !ok)
        return false;
    Multiplier = target.Factor;
    resizeMult_ = target.Factor;
    LEADImage1->UpdateDrawingBitmap();
    LEADImage1->ForceRepaint();
    return true;
}

// ---- Acrobat buffer -------------------------------------------------------------------------------

TKroAcrobatRender TdlgShellOpenAdv::AcrobatRender(double pageWidth, double pageHeight, double factor)
{
    TKroAcrobatRender render;
    render.Factor = factor == -1 ? CalcAcrobatMultiplier(roundHalfEvenInt(pageWidth * pageHeight)) : factor;
    render.Zoom = roundHalfEvenInt(100 * render.Factor);
    render.DPI = roundHalfEvenInt(72 * render.Factor);
    const int whole = roundHalfEvenInt(render.Factor);
    render.Sharpen = whole == 1 ? 750 : whole == 2 ? 500 : 250;
    return render;
}

QPointF TdlgShellOpenAdv::PDFSize() const
{
    if (!acrobat_->HasPage())
        return QPointF(-1, -1);
    const QSizeF size = acrobat_->PageSize();
    return QPointF(size.width(), size.height());
}

bool TdlgShellOpenAdv::acrobatRender()
{
    if (!acrobat_->HasPage())
        return false;
    const QSizeF size = acrobat_->PageSize();
    const double w = size.width(), h = size.height();
    if (pdfReload_ && w > 0)
        acrobatMultiplier_ = pdfSize_.x() / w;
    const TKroAcrobatRender render = AcrobatRender(w, h, acrobatMultiplier_);
    acrobatMultiplier_ = render.Factor;
    const QRect rect(0, 0, roundHalfEvenInt(w * render.Factor), roundHalfEvenInt(h * render.Factor));
    QImage image;
    const bool copied = acrobat_->CopyPage(rect, render.Zoom, image);
    if (copied && !image.isNull()) {
        const bool ok = LEADImage1->SetDDB(image) && (LEADImage1->UpdateDPI(render.DPI, render.DPI), true)
            && LEADImage1->SetViewPerspective(1) && LEADImage1->ChangeTo8Bit() && LEADImage1->Sharpen(render.Sharpen);
        if (!ok)
            showImagingError(loadedFileAcrobat_);
        return ok;
    }
    message(QStringLiteral("Error Opening Drawing"),
        QStringLiteral("An Error occurred opening the drawing ") + loadedFileAcrobat_ + QStringLiteral(".\n\n")
            + QStringLiteral("Acrobat copy to clipboard failed."),
        mtError);
    return false;
}

bool TdlgShellOpenAdv::acrobatFileStep(const QString& file)
{
    if (file == loadedFileAcrobat_ && leadBufferContents_ == fo_Acrobat) {
        LEADImage1->show();
        LEADImage1->ForceRepaint();
        return true;
    }
    reloaded_ = true;
    if (!loadedFileAcrobat_.isEmpty())
        ReleaseBuffers(zxft_PDF);
    if (!acrobat_->Open(file)) {
        message(QStringLiteral("File Open Error"), QStringLiteral("Error opening document ") + file + QLatin1Char('.'),
            mtError);
        return false;
    }
    loadedPageAcrobat_ = -1;
    lastOpen_ = fo_Acrobat;
    loadedFileAcrobat_ = file;
    return true;
}

bool TdlgShellOpenAdv::acrobatPageStep(int page)
{
    if (page == loadedPageAcrobat_ && leadBufferContents_ == fo_Acrobat) {
        if (acrobatMultiplier_ == -1 && page != -1)
            acrobatRender();
        LEADImage1->UpdateDrawingBitmap();
        return true;
    }
    reloaded_ = true;
    if (page == -1)
        return true;
    const int index = std::max(page - 1, 0);
    if (!acrobat_->AcquirePage(index)) {
        message(QStringLiteral("File Open Error"),
            QStringLiteral("Error opening page ") + QString::number(index) + QStringLiteral(" of ") + loadedFileAcrobat_
                + QLatin1Char('.'),
            mtError);
        return false;
    }
    if (!acrobatRender())
        return false;
    loadedPageAcrobat_ = page;
    LEADImage1->UpdateDrawingBitmap();
    LEADImage1->UpdateFileInfo(loadedFileAcrobat_, page, acrobat_->PageCount());
    LEADImage1->ForceRepaint();
    leadBufferContents_ = fo_Acrobat;
    return true;
}

bool TdlgShellOpenAdv::LoadPDF(const QString& NewFileName, int NewPage)
{
    reloaded_ = false;
    LEADImage1->SetUsingPDFLibrary(false);
    if (!acrobatFileStep(NewFileName) || !acrobatPageStep(NewPage))
        return false;
    lastOpen_ = fo_Acrobat;
    leadBufferContents_ = fo_Acrobat;
    return true;
}

void TdlgShellOpenAdv::previewAcrobat(const QString& file, int page)
{
    LEADImage1->SetUsingPDFLibrary(false);
    if (!acrobatFileStep(file) || !acrobatPageStep(page)) {
        lblLoadError->show();
        return;
    }
    leadBufferContents_ = fo_Acrobat;
    LEADImage1->QueryNewPalette();
    LEADImage1->UpdateDrawingBitmap();
    LEADImage1->show();
    LEADImage1->ForceRepaint();
    showPageCount(acrobat_->PageCount(), page);
    lastOpen_ = fo_Acrobat;
}

void TdlgShellOpenAdv::ReleaseBuffers(TzxFileType FileType)
{
    if (FileType != zxft_PDF || loadedFileAcrobat_.isEmpty())
        return;
    acrobat_->ReleasePage();
    acrobat_->Close();
    loadedFileAcrobat_.clear();
    loadedPageAcrobat_ = -1;
}

void TdlgShellOpenAdv::SetLoadedFilePDF(const QString& value)
{
    if (value.isEmpty()) {
        ReleaseBuffers(zxft_PDF);
        return;
    }
    if (value != loadedFileAcrobat_)
        acrobatFileStep(value);
}

bool TdlgShellOpenAdv::AskAcrobatRecommendation()
{
    if (acrobatNagShown_ || !OnChangeToVector)
        return false;
    --acrobatNagCount_;
    if (acrobatNagCount_ >= 1)
        return false;
    const int answer = messageDlg_->KroMessageDlg(QStringLiteral("Open Drawing"),
        QStringLiteral("You have selected a PDF to be opened with Adobe Acrobat. Opening drawings with Acrobat does "
                       "not provide vector capablities. Kelvane recommends opening all PDF's with vector "
                       "capabilities.")
            + QLatin1Char('\n') + QStringLiteral("Press Yes to open PDF's with vector capabilities.")
            + QLatin1Char('\n') + QStringLiteral("Press No to continue to use Acrobat to open PDF's."),
        mtConfirmation, mbYesNo, 0, mbYes);
    const bool yes = answer == mrYes;
    if (yes)
        OnChangeToVector(this);
    acrobatNagCount_ = randomNagCount();
    acrobatNagShown_ = true;
    return yes;
}

// ---- PDF library buffer -------------------------------------------------------------------------

void TdlgShellOpenAdv::SetDefaultPDFOpen(TKroOpenType value)
{
    defaultPDFOpen_ = value;
    LEADImage1->SetUsingPDFLibrary(value == fo_Vector);
}

bool TdlgShellOpenAdv::UsePDFEngine() const
{
    return LEADImage1->UsePDFEngine();
}

void TdlgShellOpenAdv::SetUsePDFEngine(bool value)
{
    LEADImage1->SetUsePDFEngine(value);
}

bool TdlgShellOpenAdv::DoNotParse() const
{
    return LEADImage1->DoNotParse();
}

void TdlgShellOpenAdv::SetDoNotParse(bool value)
{
    LEADImage1->SetDoNotParse(value);
}

void TdlgShellOpenAdv::SetAntiAlias(bool)
{
    LEADImage1->SetAntiAliasing(true);
}

int TdlgShellOpenAdv::DPI() const
{
    return LEADImage1->BitmapXRes();
}

bool TdlgShellOpenAdv::vectorFileStep(const QString& file, int dpi)
{
    const int document = LEADImage1->IsPDFLoaded(file);
    if (document >= 0)
        LEADImage1->SelectDocument(document);
    if (file == loadedFileVector_ && leadBufferContents_ == fo_Vector && dpi == LEADImage1->BitmapXRes())
        return true;
    LEADImage1->SetDisplayMode(LEADDisplayModeDefault);
    reloaded_ = true;
    loadedFileVector_.clear();
    bool ok = false;
    try {
        ok = LEADImage1->LoadPDFFile(file, 1, document);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        const int code = LEADImage1->LastError() - 100003;
        if (defaultPDFOpen_ != fo_Vector && LEADImage1->LastError() == -PDFStatusNotRaster) {
            // No vector content: the file goes the raster way, through the kit's PDF engine.
            LEADImage1->SetUsePDFEngine(true);
            return rasterFileStep(file);
        }
        if (code >= 101 && code <= 998)
            message(QStringLiteral("PDF Error"), PDFErrorText(code), mtError);
        else
            showImagingError(file);
        return false;
    }
    LEADImage1->SetPage(-1);
    loadedFileVector_ = file;
    loadedPageVector_ = -1;
    acrobatMultiplier_ = -1;
    leadBufferContents_ = fo_Vector;
    lastOpen_ = fo_Vector;
    return true;
}

bool TdlgShellOpenAdv::vectorPageStep(int page, int dpi)
{
    if (page == loadedPageVector_ && leadBufferContents_ == fo_Vector)
        return true;
    LEADImage1->UpdateDPI(dpi, dpi);
    reloaded_ = true;
    LEADImage1->SetPage(page);
    if (LEADImage1->QuickPDFError()) {
        message(QStringLiteral("PDF Library"), LEADImage1->ErrorMsg(), mtError);
        return false;
    }
    LEADImage1->update();
    loadedPageVector_ = page;
    leadBufferContents_ = fo_Vector;
    lastOpen_ = fo_Vector;
    LEADImage1->UpdateFileInfo(loadedFileVector_, page, LEADImage1->InfoTotalPages());
    LEADImage1->show();
    LEADImage1->ForceRepaint();
    return true;
}

int TdlgShellOpenAdv::LoadVector(const QString& NewFileName, int NewPage, int ADPI)
{
    LEADImage1->SetUsingPDFLibrary(true);
    SetDefaultPDFOpen(fo_Vector);
    reloaded_ = false;
    if (!vectorFileStep(NewFileName, ADPI))
        return -1;
    if (NewPage == -1)
        return -1;
    if (leadBufferContents_ == fo_Vector)
        return vectorPageStep(NewPage, ADPI) ? 1 : -1;
    loadedPageLEAD_ = -1;
    return rasterPageStep(NewPage) ? 0 : -1;
}

bool TdlgShellOpenAdv::LoadVectorStream(QIODevice& AStream, int NewPage, int ADPI)
{
    const bool reloaded = reloaded_;
    LEADImage1->SetUsingPDFLibrary(true);
    SetDefaultPDFOpen(fo_Vector);
    LEADImage1->SetDisplayMode(LEADDisplayModeDefault);
    LEADImage1->UpdateDPI(ADPI, ADPI);
    bool ok = false;
    try {
        ok = LEADImage1->LoadPDFStream(AStream, 1);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        showImagingError(QStringLiteral("Stream"));
        reloaded_ = reloaded;
        return false;
    }
    LEADImage1->SetPage(-1);
    loadedFileVector_ = QStringLiteral("Stream");
    loadedPageVector_ = -1;
    acrobatMultiplier_ = -1;
    leadBufferContents_ = fo_Vector;
    lastOpen_ = fo_Vector;
    if (NewPage != -1)
        ok = vectorPageStep(NewPage, ADPI);
    reloaded_ = reloaded;
    return ok;
}

void TdlgShellOpenAdv::previewVector(const QString& file, int page)
{
    LEADImage1->SetUsingPDFLibrary(true);
    SetDefaultPDFOpen(fo_Vector);
    loadedFileVector_.clear();
    bool ok = vectorFileStep(file, -1);
    if (ok) {
        if (leadBufferContents_ == fo_LEAD) {
            loadedPageLEAD_ = -1;
            ok = rasterPageStep(page);
        } else {
            ok = vectorPageStep(page, -1);
        }
    }
    if (!ok) {
        lblLoadError->show();
        return;
    }
    loadedDocVector_ = LEADImage1->PDFDocument();
    LEADImage1->show();
    showPageCount(LEADImage1->InfoTotalPages(), page);
}

void TdlgShellOpenAdv::SetLoadedFileVector(const QString& value)
{
    if (value.isEmpty()) {
        loadedFileVector_.clear();
        return;
    }
    if (value != loadedFileVector_)
        vectorFileStep(value, LEADImage1->BitmapXRes());
}

bool TdlgShellOpenAdv::MultiplePage() const
{
    switch (lastOpen_) {
    case fo_LEAD:
    case fo_Vector:
        return LEADImage1->InfoTotalPages() > 1;
    case fo_Acrobat:
        return acrobat_->PageCount() > 1;
    case fo_CAD:
        return cmbLayouts->count() > 1;
    default:
        return false;
    }
}

QString TdlgShellOpenAdv::LoadedDrawing() const
{
    switch (lastOpen_) {
    case fo_LEAD:
        return loadedFileLEAD_;
    case fo_Acrobat:
        return loadedFileAcrobat_;
    case fo_CAD:
        return loadedFileCAD_;
    case fo_Vector:
        return loadedFileVector_;
    default:
        return {};
    }
}

int TdlgShellOpenAdv::LoadedPage() const
{
    switch (lastOpen_) {
    case fo_LEAD:
        return loadedPageLEAD_;
    case fo_Acrobat:
        return loadedPageAcrobat_;
    case fo_CAD:
        return loadedPageCAD_;
    case fo_Vector:
        return loadedPageVector_;
    default:
        return 0;
    }
}

void TdlgShellOpenAdv::SetLoadedPage(int value)
{
    switch (lastOpen_) {
    case fo_LEAD:
        loadedPageLEAD_ = value;
        break;
    case fo_Acrobat:
        loadedPageAcrobat_ = value;
        break;
    case fo_CAD:
        loadedPageCAD_ = value;
        break;
    case fo_Vector:
        loadedPageVector_ = value;
        break;
    default:
        break;
    }
}

// ---- CAD buffer ---------------------------------------------------------------------------------

std::shared_ptr<cad::CadDocument> TdlgShellOpenAdv::CADGraphic() const
{
    return paintBox_ ? paintBox_->Image() : nullptr;
}

TKrosgImage* TdlgShellOpenAdv::CADPaintBox() const
{
    return paintBox_;
}

void TdlgShellOpenAdv::SetCADPaintBox(TKrosgImage* value)
{
    if (paintBox_ == value)
        return;
    if (paintBox_)
        paintBox_->removeEventFilter(this);
    paintBox_ = value;
    if (paintBox_ && paintBox_ == ownPaintBox_)
        paintBox_->installEventFilter(this);
}

void TdlgShellOpenAdv::SetLoadedFileCAD(const QString& value)
{
    if (value != loadedFileCAD_)
        loadedFileCAD_ = value;
}

TzxFileType TdlgShellOpenAdv::loadedCADKind() const
{
    return FileKindFromExtension(loadedFileCAD_);
}

int TdlgShellOpenAdv::DefaultLayout() const
{
    const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
    if (!graphic || loadedCADKind() == zxft_CAD2)
        return 0;
    return DefaultCADLayout(TKroCadDocumentPreviewModel(graphic));
}

void TdlgShellOpenAdv::SetXRefSearchPath(const QString& Value)
{
    xrefSearchPath_ = Value.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
}

bool TdlgShellOpenAdv::cadFileStep(const QString& file)
{
    if (!paintBox_)
        return false;
    if (file == loadedFileCAD_ && CADGraphic())
        return true;
    HourglassCursor hourglass;
    reloaded_ = true;
    loadedFileCAD_.clear();
    editing_ = true;
    FilenameEd->setText(file);
    editing_ = false;
    paintBox_->SetPicture(nullptr);
    const QString ext = extractFileExt(file).toLower();
    // Drawings that can refer to other files get the search folders and the resolver.
    const bool references = ext == QLatin1String(".dwg") || ext == QLatin1String(".dxf");
    paintBox_->XRefSearchPath = references ? &xrefSearchPath_ : nullptr;
    if (references)
        paintBox_->OnResolveXRef
            = [this](const QString& stored, QStringList& searchPaths) { return ResolveXRef(stored, searchPaths); };
    try {
        paintBox_->LoadFromFile(file, !references);
    } catch (const std::exception&) {
        paintBox_->SetPicture(nullptr);
    }
    paintBox_->XRefSearchPath = nullptr;
    paintBox_->OnResolveXRef = nullptr;
    const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
    if (!graphic)
        return false;
    if (references) {
        TKroCadDocumentPreviewModel model(graphic);
        ResolveImages(model, file);
    }
    lastOpen_ = fo_CAD;
    loadedFileCAD_ = file;
    loadedPageCAD_ = -1;
    return true;
}

bool TdlgShellOpenAdv::cadPageStep(int page)
{
    if (page == loadedPageCAD_)
        return true;
    HourglassCursor hourglass;
    try {
        const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
        if (graphic) {
            TKroCadDocumentPreviewModel model(graphic);
            if (loadedCADKind() == zxft_CAD) {
                ConvertCADProxies(model);
            } else if (loadedCADKind() == zxft_CAD2) {
                model.SetCurrentLayout(page);
                paintBox_->SetPicture(graphic);
                paintBox_->FitToSize();
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    loadedPageCAD_ = page;
    reloaded_ = true;
    return true;
}

bool TdlgShellOpenAdv::LoadCAD(const QString& NewFileName, int NewPage, bool AReload)
{
    reloaded_ = false;
    xrefIgnoreAll_ = AReload;
    shxIgnoreAll_ = AReload;
    if (!cadFileStep(NewFileName) || !cadPageStep(NewPage))
        return false;
    lastOpen_ = fo_CAD;
    return true;
}

void TdlgShellOpenAdv::previewCAD(const QString& file, int page)
{
    HourglassCursor hourglass;
    pnlPage->hide();
    xrefIgnoreAll_ = isLookup_;
    shxIgnoreAll_ = isLookup_;
    xrefSearchPath_.clear();
    if (!cadFileStep(file) || !CADGraphic()) {
        lblLoadError->show();
        return;
    }
    const std::shared_ptr<cad::CadDocument> graphic = CADGraphic();
    cad::CadRenderOptions& options = paintBox_->Navigator()->RenderOptions();
    options.lineWeights = true;
    options.blackBackground = false;
    options.monochrome = false;
    // Showing the panel must not open the drawing a second time through its resize handling.
    paintBox_->removeEventFilter(this);
    placePreviewChildren();
    paintBox_->show();
    if (paintBox_ == ownPaintBox_)
        paintBox_->installEventFilter(this);
    TKroCadDocumentPreviewModel model(graphic);
    if (FileKindFromExtension(file) != zxft_CAD2) {
        const int layout = DefaultCADLayout(model);
        if (layout != model.CurrentLayout()) {
            model.SetCurrentLayout(layout);
            paintBox_->SetPicture(graphic);
        }
        paintBox_->FitToSize();
    } else {
        cmbLayouts->clear();
        for (int index : SheetLayouts(model))
            cmbLayouts->addItem(model.LayoutName(index), index);
        const int entry = SheetLayoutEntry(cmbLayouts->count(), page);
        if (entry >= 0) {
            cmbLayouts->setCurrentIndex(entry);
            cadPageStep(cmbLayouts->itemData(entry).toInt());
        }
        cmbLayouts->show();
        sePage->hide();
        pnlPage->setVisible(cmbLayouts->count() > 1);
        LayoutButtonRow();
    }
    lastOpen_ = fo_CAD;
}

QString TdlgShellOpenAdv::ResolveXRef(const QString& StoredPath, QStringList& SearchPaths)
{
    if (xrefIgnoreAll_)
        return {};
    if (extractFileExt(StoredPath).compare(QLatin1String(".dgn"), Qt::CaseInsensitive) == 0) {
        message(QStringLiteral("Unsupported Reference Type"), QStringLiteral("Zorvex does not support DGN files."),
            mtInformation);
        return {};
    }
    QString name = StoredPath;
    if (!AskForMissingFile(name))
        return {};
    // Later references in the same folder are found without asking.
    const QString folder = QFileInfo(AbsoluteReferencePath(name, FilenameEd->text())).absolutePath();
    if (!xrefSearchPath_.contains(folder))
        xrefSearchPath_ << folder;
    if (!SearchPaths.contains(folder))
        SearchPaths << folder;
    return name;
}

void TdlgShellOpenAdv::ResolveImages(TKroCADPreviewModel& Model, const QString& DrawingPath)
{
    ResolveCADImages(
        Model, DrawingPath, xrefSearchPath_, xrefIgnoreAll_, [this](QString& name) { return AskForMissingFile(name); },
        LookupInFolder);
}

bool TdlgShellOpenAdv::AskForMissingFile(QString& Name)
{
    std::unique_ptr<TdlgResolve> resolver = ResolverFactory ? ResolverFactory() : std::make_unique<TdlgResolve>(this);
    resolver->SetUseINI(true);
    resolver->SetINIFile(INIFile());
    resolver->SetAppColor(AppColor());
    resolver->SetTheme(Theme());
    resolver->BasePath = includeTrailingSeparator(extractFilePath(FilenameEd->text()));
    resolver->FileName = Name;
    resolver->XRef = true;
    resolver->SetHelpFile(HelpFile());
    resolver->SetHelpContext(7120);
    if (!resolver->OnBrowse)
        resolver->OnBrowse = [](const TResolveBrowseRequest& request) {
            TdlgShellOpenAdv locate(request.Owner);
            locate.SetAppColor(request.AppColor);
            locate.SetTheme(request.Theme);
            locate.SetSingleFileMode(true);
            locate.SetUseINI(true);
            locate.SetINIFile(request.INIFile);
            locate.SetINISection(request.INISection);
            locate.SetHelpFile(request.HelpFile);
            locate.SetHelpContext(request.HelpContext);
            locate.SetFilter(request.Filter);
            locate.SetFilterIndex(request.FilterIndex);
            locate.SetInitialPath(unixPath(request.InitialPath));
            locate.SetIsLookup(true);
            locate.SetLookupFile(request.LookupFile);
            locate.SetDialogCaption(request.Caption);
            ScreenCursorGuard arrow;
            return locate.exec() == mrOk ? locate.FileName() : QString();
        };
    int result = mrCancel;
    {
        ScreenCursorGuard arrow;
        result = resolver->exec();
    }
    raise();
    activateWindow();
    if (result == mrOk) {
        Name = resolver->FileName;
        return true;
    }
    xrefIgnoreAll_ = resolver->IgnoreAll;
    return false;
}

// ---- places and recent folders --------------------------------------------------------------------

QString TdlgShellOpenAdv::PlaceFolder(const QToolButton* button) const
{
    if (button == sbMyComp)
        return QDir::rootPath();
    if (button == sbMyDocs)
        return docsFolder();
    if (button == sbDesktop)
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (button == sbCustom)
        return customButtonPath_.isEmpty() ? docsFolder() : unixPath(customButtonPath_);
    if (button == sbTemp) {
        const QString temp = qEnvironmentVariable("TEMP");
        return temp.isEmpty() ? QDir::tempPath() : temp;
    }
    return {};
}

void TdlgShellOpenAdv::PlaceClicked(QToolButton* button, Qt::KeyboardModifiers modifiers)
{
    if (helpMode_) {
        HelpSystem::showContext(HelpFile(), ControlHelpContext(button));
        SetHelpMode(false);
        return;
    }
    if (button == sbCustom && (modifiers & Qt::ShiftModifier)) {
        const int row = JamShellList1->SelectedRow();
        if (row < 0)
            return;
        const TKroShellItem& item = JamShellList1->Model()->Item(row);
        const QString path = JamShellList1->Model()->ItemPath(row);
        const QString folder = item.IsFolder && !item.IsLink ? path : QFileInfo(path).absolutePath();
        const auto answer = QMessageBox::question(this, QStringLiteral("Change Folder"),
            QStringLiteral("Press Yes to change the folder for the ") + button->text() + QStringLiteral("button to ")
                + QLatin1Char('\n') + folder + QStringLiteral(".\n\nOtherwise Press No."),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            customButtonPath_ = folder;
        return;
    }
    const QString folder = PlaceFolder(button);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    OpenFolder(folder);
    if (button != sbMyComp)
        addRecentFolder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

void TdlgShellOpenAdv::addRecentFolder(const QString& path)
{
    mruFolder->AddItem(path);
}

void TdlgShellOpenAdv::updateNavigation()
{
    const int count = int(mruFolder->Items().size());
    folderListIndex_ = std::clamp(folderListIndex_, 0, std::max(count - 1, 0));
    AeroWizardButton1->SetBackEnabled(folderListIndex_ < count - 1);
    AeroWizardButton1->SetForwardEnabled(folderListIndex_ > 0);
}

void TdlgShellOpenAdv::GoBack()
{
    const int count = int(mruFolder->Items().size());
    if (count == 0)
        return;
    folderListIndex_ = std::min(folderListIndex_ + 1, count - 1);
    OpenFolder(mruFolder->Items().at(folderListIndex_));
    updateNavigation();
}

void TdlgShellOpenAdv::GoForward()
{
    const int count = int(mruFolder->Items().size());
    if (count == 0)
        return;
    folderListIndex_ = std::clamp(folderListIndex_ - 1, 0, count - 1);
    OpenFolder(mruFolder->Items().at(folderListIndex_));
    updateNavigation();
}

void TdlgShellOpenAdv::ChooseRecentFolder(const QString& path)
{
    mruFolder->AddItem(path);
    OpenFolder(path);
    updateNavigation();
}

void TdlgShellOpenAdv::fillFolderMenu()
{
    popFolder->clear();
    for (const QString& folder : mruFolder->Items()) {
        QAction* action = popFolder->addAction(folder);
        connect(action, &QAction::triggered, this, [this, folder] { ChooseRecentFolder(folder); });
    }
}

// ---- preview panel, layout and help ---------------------------------------------------------------

void TdlgShellOpenAdv::PreviewToggled(bool ByUser)
{
    const bool down = PreviewBtn->isChecked();
    const int add = ScaleToScreen(previewWidth_);
    const int base = ScaleToScreen(formBaseWidth_);
    if (ByUser) {
        // The new width first: a larger minimum would already widen the form by itself.
        const int target = down ? width() + add : width() - add;
        setMinimumWidth(down ? base + add : base);
        resize(target, height());
    } else {
        setMinimumWidth(down && width() >= base + add ? base + add : base);
    }
    setPreviewShowing(down);
}

void TdlgShellOpenAdv::setPreviewShowing(bool showing)
{
    const bool wasShowing = !pnlPreview->isHidden();
    pnlPreview->setVisible(showing);
    if (showing && !wasShowing)
        applySplitterSizes(JamShellTree1->width(), storedPreviewWidth_);
    placePreviewChildren();
    LayoutTopBar();
    LayoutButtonRow();
}

void TdlgShellOpenAdv::applySplitterSizes(int tree, int preview)
{
    const bool previewShows = !pnlPreview->isHidden();
    const int handles = Splitter->handleWidth() * (previewShows ? 2 : 1);
    const int total = Splitter->width() - handles;
    const int least = ScaleToScreen(50);
    const int previewWidth = previewShows ? std::max(preview, least) : 0;
    const int treeWidth = std::clamp(tree, least, std::max(total - previewWidth - least, least));
    Splitter->setSizes({ treeWidth, std::max(total - treeWidth - previewWidth, least), previewWidth });
    // While the preview shows, names take half of the list.
    if (previewShows)
        JamShellList1->SetDefaultColumnWidth(std::max(total - treeWidth - previewWidth, least) / 2);
    placePreviewChildren();
    LayoutButtonRow();
}

void TdlgShellOpenAdv::placePreviewChildren()
{
    if (!pnlPreview)
        return;
    const int margin = ScaleToScreen(4);
    const int width = std::max(pnlPreview->width() - 2 * margin, 1);
    const int height = std::min(PreviewHeightFor(width), std::max(pnlPreview->height() - 2 * margin, 1));
    const QRect box(margin, margin, width, std::max(height, 1));
    pnlPicture->setGeometry(box);
    const QRect picture = box.adjusted(1, 1, -1, -1);
    // The page keeps its proportions, centred in the box.
    QRect page = picture;
    const qint64 bw = LEADImage1->BitmapWidth(), bh = LEADImage1->BitmapHeight();
    if (bw > 0 && bh > 0 && picture.width() > 0 && picture.height() > 0) {
        if (bw * picture.height() > bh * picture.width())
            page.setHeight(std::max(int(bh * picture.width() / bw), 1));
        else
            page.setWidth(std::max(int(bw * picture.height() / bh), 1));
        page.moveCenter(picture.center());
    }
    LEADImage1->setGeometry(page);
    if (paintBox_ && paintBox_->parentWidget() == pnlPreview)
        paintBox_->setGeometry(picture);
    lblLoadError->setGeometry(picture);
    const int labelHeight = lblAlreadyOpened->sizeHint().height();
    const int strip = labelHeight + ScaleToScreen(8);
    agbAlreadyOpen->setGeometry(margin, picture.bottom() + 1 + margin, width, strip);
    lblAlreadyOpened->adjustSize();
    lblAlreadyOpened->move((width - lblAlreadyOpened->width()) / 2, ScaleToScreen(4));
}

bool TdlgShellOpenAdv::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ownPaintBox_ && e->type() == QEvent::Resize) {
        // The CAD preview follows the panel's size.
        if (ownPaintBox_->isVisible() && ownPaintBox_->Image()) {
            HourglassCursor hourglass;
            ownPaintBox_->FitToSize();
        }
        return false;
    }
    if (helpMode_
        && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease
            || e->type() == QEvent::MouseButtonDblClick)) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && isAncestorOf(widget)) {
            if (e->type() == QEvent::MouseButtonPress) {
                HelpSystem::showContext(HelpFile(), ControlHelpContext(widget));
                SetHelpMode(false);
            }
            return true;
        }
    }
    return TdlgAdvBasePanelNP::eventFilter(watched, e);
}

void TdlgShellOpenAdv::SetHelpMode(bool value)
{
    if (value == helpMode_)
        return;
    helpMode_ = value;
    if (value)
        QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

int TdlgShellOpenAdv::ControlHelpContext(const QWidget* control) const
{
    for (const QWidget* w = control; w && w != this; w = w->parentWidget())
        for (const auto& entry : helpContexts_)
            if (entry.first == w && entry.second != 0)
                return entry.second;
    return HelpContext();
}

void TdlgShellOpenAdv::FitPlacesFont()
{
    QFont font = sbMyDocs->font();
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(QFontInfo(font).pointSizeF());
    // The floor keeps the captions readable and ends the loop for buttons too narrow for anything.
    constexpr double floorPoints = 6;
    while (QFontMetrics(font).horizontalAdvance(QStringLiteral("Documents")) > sbMyDocs->width() - 2
        && font.pointSizeF() - 1 >= floorPoints)
        font.setPointSizeF(font.pointSizeF() - 1);
    for (QToolButton* button : { sbMyComp, sbMyDocs, sbDesktop, sbCustom, sbTemp })
        button->setFont(font);
}

void TdlgShellOpenAdv::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    if (!Panel1 || !Panel5)
        return;
    const QRect main = pnlDlgMain->rect();
    const int top = ScaleToScreen(40);
    const int places = ScaleToScreen(84);
    Panel1->setGeometry(0, 0, main.width(), top);
    Panel7->setGeometry(0, top, places, std::max(main.height() - top, 0));
    Panel5->setGeometry(places, top, std::max(main.width() - places, 0), std::max(main.height() - top, 0));
    const int gap = ScaleToScreen(4);
    Splitter->setGeometry(0, 0, Panel5->width() - gap, std::max(Panel5->height() - gap, 0));
    const int buttonHeight = ScaleToScreen(66);
    int y = ScaleToScreen(4);
    for (QToolButton* button : { sbMyComp, sbMyDocs, sbDesktop, sbCustom, sbTemp }) {
        button->setGeometry(ScaleToScreen(4), y, places - ScaleToScreen(8), buttonHeight);
        y += buttonHeight + ScaleToScreen(2);
    }
    LayoutTopBar();
    placePreviewChildren();
}

void TdlgShellOpenAdv::resizeEvent(QResizeEvent* e)
{
    TdlgAdvBasePanelNP::resizeEvent(e);
    placePreviewChildren();
}

void TdlgShellOpenAdv::LayoutTopBar()
{
    if (!Panel1 || !HelpBtn)
        return;
    const int barWidth = Panel1->width();
    const int bw = MoveUpBtn->width();
    const int middle = Panel1->height() / 2;
    AeroWizardButton1->move(ScaleToScreen(8), middle - AeroWizardButton1->height() / 2);
    const int comboLeft = AeroWizardButton1->x() + AeroWizardButton1->width() + ScaleToScreen(8);
    const int buttonTop = middle - bw / 2;
    // Each button with the gap before it, left to right; hidden ones take no room.
    const QList<QPair<QWidget*, int>> chain { { MoveUpBtn, 8 }, { NewFolderBtn, 8 }, { ListBtn, 8 }, { DetailsBtn, 1 },
        { PreviewBtn, 8 }, { HelpBtn, 24 } };
    const int comboHeight = JamShellCombo1->sizeHint().height();
    if (barWidth - comboLeft - 5 * bw - ScaleToScreen(33) > ScaleToScreen(400)) {
        JamShellCombo1->setGeometry(comboLeft, middle - comboHeight / 2, ScaleToScreen(400), comboHeight);
        int x = comboLeft + ScaleToScreen(400);
        for (const auto& [button, gap] : chain) {
            if (button->isHidden())
                continue;
            x += ScaleToScreen(gap);
            button->move(x, buttonTop);
            x += button->width();
        }
    } else {
        int x = barWidth - ScaleToScreen(8);
        int gapAfter = 0;
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            if (it->first->isHidden())
                continue;
            x -= ScaleToScreen(gapAfter) + it->first->width();
            it->first->move(x, buttonTop);
            gapAfter = it->second;
        }
        const int right = x - ScaleToScreen(8);
        JamShellCombo1->setGeometry(comboLeft, middle - comboHeight / 2, std::max(right - comboLeft, 40), comboHeight);
    }
}

void TdlgShellOpenAdv::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    LayoutButtonRow();
}

void TdlgShellOpenAdv::LayoutButtonRow()
{
    if (!pnlPage || !OpenFilesBtn)
        return;
    const int width = pnlButtons->width();
    const int gap = ScaleToScreen(8);
    const int rowGap = ScaleToScreen(4);
    const int rowHeight = btnOK->height();
    const int row1 = std::max((pnlButtons->height() - 2 * rowHeight - rowGap) / 2, 0);
    const int row2 = row1 + rowHeight + rowGap;
    const bool previewShows = !pnlPreview->isHidden();
    const int pageWidth = previewShows ? pnlPreview->width() : ScaleToScreen(276);
    pnlPage->setGeometry(width - pageWidth, 0, pageWidth, pnlButtons->height());
    int okX;
    if (!OpenPagesBtn->isHidden()) {
        OpenPagesBtn->move(pnlPage->x() - gap - OpenPagesBtn->width(), row1);
        OpenFilesBtn->move(OpenPagesBtn->x(), row2);
        okX = OpenPagesBtn->x() - ScaleToScreen(1) - btnOK->width();
    } else {
        okX = pnlPage->x() - gap - btnOK->width();
    }
    btnOK->move(okX, row1);
    btnCancel->move(okX, row2);
    const int labelWidth = std::max(lblFileName->sizeHint().width(), lblFileType->sizeHint().width());
    const int editLeft = gap + labelWidth + gap;
    const int editRight = okX - gap;
    const int editHeight = FilenameEd->sizeHint().height();
    const int comboHeight = TypeCb->sizeHint().height();
    lblFileName->setGeometry(gap, row1, labelWidth, rowHeight);
    lblFileType->setGeometry(gap, row2, labelWidth, rowHeight);
    FilenameEd->setGeometry(
        editLeft, row1 + (rowHeight - editHeight) / 2, std::max(editRight - editLeft, 20), editHeight);
    TypeCb->setGeometry(
        editLeft, row2 + (rowHeight - comboHeight) / 2, std::max(editRight - editLeft, 20), comboHeight);
    // Inside the page panel: the caption, then the page number or the layouts.
    const int pageRow = (pnlPage->height() - sePage->sizeHint().height()) / 2;
    lblPage->adjustSize();
    lblPage->move(gap, pageRow + (sePage->sizeHint().height() - lblPage->height()) / 2);
    const int fieldLeft = lblPage->x() + lblPage->width() + gap;
    sePage->setGeometry(fieldLeft, pageRow, ScaleToScreen(64), sePage->sizeHint().height());
    cmbLayouts->setGeometry(
        fieldLeft, pageRow, std::max(pageWidth - ScaleToScreen(16) - fieldLeft, 40), cmbLayouts->sizeHint().height());
}

// ---- showing, closing and settings ------------------------------------------------------------

void TdlgShellOpenAdv::showEvent(QShowEvent* e)
{
    TdlgAdvBasePanelNP::showEvent(e);
    if (e->spontaneous())
        return;
    acrobatNagShown_ = false;
    if (JamShellList1->Path() != QDir::cleanPath(unixPath(initialPath_)) || JamShellList1->Path().isEmpty()) {
        const QString initial = unixPath(initialPath_);
        OpenFolder(!initial.isEmpty() && QFileInfo(initial).isDir() ? initial : docsFolder());
        if (JamShellList1->Path().isEmpty())
            OpenFolder(QDir::homePath());
    }
    JamShellList1->ClearSelection();
    applyListFilter();
    loadedDocVector_ = -1;
    selItemPath_.clear();
    editing_ = true;
    FilenameEd->clear();
    editing_ = false;
    hidePreviews();
    pnlPage->hide();
    agbAlreadyOpen->hide();
    PreviewToggled(false);
    applySplitterSizes(treeWidth_, storedPreviewWidth_);
    updateNavigation();
    FitPlacesFont();
    JamShellList1->CurrentView()->setFocus();
}

void TdlgShellOpenAdv::done(int result)
{
    if (result == mrOk) {
        TdlgAdvBasePanelNP::done(result);
        return;
    }
    // Settings, placement and recent folders are kept only when the dialog closes with OK.
    const bool enabled = PosSaver->Enabled();
    PosSaver->SetEnabled(false);
    TdlgAdvBasePanelNP::done(result);
    PosSaver->SetEnabled(enabled);
}

void TdlgShellOpenAdv::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        OpenButtonClick(0);
        return;
    }
    TdlgAdvBasePanelNP::keyPressEvent(e);
}

void TdlgShellOpenAdv::SetINIFile(const QString& value)
{
    const bool changed = value != INIFile();
    TdlgAdvBasePanelNP::SetINIFile(value);
    busyDialog_->SetINIFile(value);
    if (!changed || value.isEmpty() || INISection().isEmpty())
        return;
    bool preview = true;
    QString lastPath;
    try {
        const bool opened = PosSaver->OpenFiles();
        preview = PosSaver->restoreBool(QStringLiteral("Show Preview Panel"), true);
        lastPath = PosSaver->restoreString(QStringLiteral("Last Drawing Path"), QString());
        if (opened)
            PosSaver->closeFiles(true);
    } catch (const std::exception&) {
        return;
    }
    initialPath_ = lastPath;
    if (!preview && PreviewBtn->isChecked()) {
        PreviewBtn->setChecked(false);
        pnlPreview->hide();
        setMinimumWidth(ScaleToScreen(formBaseWidth_));
        resize(width() - ScaleToScreen(previewWidth_), height());
    }
}

void TdlgShellOpenAdv::SetINISection(const QString& value)
{
    TdlgAdvBasePanelNP::SetINISection(value);
    busyDialog_->SetINISection(value + QStringLiteral(" - Busy Dialog"));
}

void TdlgShellOpenAdv::PosSaverRestoring(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverRestoring(Sender);
    for (int i = 10; i >= 1; --i) {
        const QString folder
            = Sender->restoreString(QStringLiteral("Folder List Item ") + QString::number(i), QString());
        if (!folder.isEmpty())
            mruFolder->AddItem(folder);
    }
    folderListIndex_ = 0;
    treeWidth_ = Sender->restoreInteger(QStringLiteral("Tree Width"), 200);
    const bool preview = showPreviewButton_ ? Sender->restoreBool(QStringLiteral("Show Preview Panel"), true) : false;
    PreviewBtn->setChecked(preview);
    if (preview)
        storedPreviewWidth_ = Sender->restoreInteger(QStringLiteral("Preview Width"), 225);
    if (initialPath_.isEmpty())
        initialPath_ = Sender->restoreString(QStringLiteral("Last Drawing Path"), QDir::homePath());
    const int view = Sender->restoreInteger(QStringLiteral("View Style"), TKroJamShellList::vsReport);
    JamShellList1->SetViewStyle(view);
    ListBtn->setChecked(JamShellList1->ViewStyle() == TKroJamShellList::vsList);
    DetailsBtn->setChecked(JamShellList1->ViewStyle() == TKroJamShellList::vsReport);
    acrobatNagCount_ = Sender->restoreInteger(QStringLiteral("Acrobat Nag Count"), randomNagCount());
}

void TdlgShellOpenAdv::PosSaverSaving(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverSaving(Sender);
    const QStringList& folders = mruFolder->Items();
    for (int i = 0; i < 10; ++i) {
        const QString key = QStringLiteral("Folder List Item ") + QString::number(i + 1);
        if (i < folders.size())
            Sender->saveString(key, folders[i]);
        else
            Sender->eraseValue(key);
    }
    const QList<int> sizes = Splitter->sizes();
    Sender->saveInteger(QStringLiteral("Tree Width"), sizes.value(0, treeWidth_));
    Sender->saveBool(QStringLiteral("Show Preview Panel"), PreviewBtn->isChecked());
    if (!pnlPreview->isHidden())
        Sender->saveInteger(QStringLiteral("Preview Width"), sizes.value(2, storedPreviewWidth_));
    Sender->saveString(QStringLiteral("Last Drawing Path"), initialPath_);
    Sender->saveInteger(QStringLiteral("View Style"), JamShellList1->ViewStyle());
    Sender->saveBool(QStringLiteral("Height Adjusted"), false);
    Sender->saveInteger(QStringLiteral("Acrobat Nag Count"), acrobatNagCount_);
}

void TdlgShellOpenAdv::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBasePanelNP::afsDialogChange(Sender);
    if (!TypeCb)
        return;
    const QColor panel = pnlDlgMain->palette().color(QPalette::Window);
    LEADImage1->SetColor(fromQColor(panel));
    for (TKrosgImage* box : { paintBox_.data(), ownPaintBox_.data() })
        if (box) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Window, panel);
            box->setPalette(palette);
        }
    TypeCb->SetBorderColor(StyleBorderColor(std::uint8_t(Theme())));
    TypeCb->update();
    JamShellCombo1->update();
}

} // namespace zorvex
