// The open dialog: its controls, file types, properties, preview panel, layout and help.
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/dlg_shell_open_adv_internal.h"

#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/aero_wizard_button.h"
#include "foundation/base_const.h"
#include "foundation/busy_dialog.h"
#include "foundation/dlg_resolve.h"
#include "foundation/kro_jam_shell_combo.h"
#include "foundation/kro_registry.h"
#include "foundation/mru_file_list.h"
#include "platform/core/number_text.h"
#include "platform/help/help_system.h"
#include "platform/imaging/raster_ops.h"
#include "platform/pdf/acrobat_bridge.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/kro_jam_shell_tree.h"
#include "viewers/open_file_types.h"
#include "viewers/pdf_library.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace zorvex {

namespace {

// The glyphs of the top bar's buttons, drawn for the screen's resolution.
QIcon barGlyph(const QString& kind)
{
    const int size = ScaleToScreen(16);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The glyphs are drawn on a grid of 16 units, and s is the pixels per unit. At 24 pixels s is
    // 1.5, so the folder's right edge at 14.5 units falls on pixel 21.75.
    const double s = size / 16.0;
    const QColor ink(0x33, 0x4E, 0x7A);
    const QColor folder(0xE8, 0xB6, 0x4C);
    p.setPen(QPen(ink, 1.3 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Shared by "up" and "new". It fills with the folder colour and then takes the brush away
    // again; the caller sets its own heavier pen for the sign on top.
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
                // Columns are 7.5 units apart and rows 4.5, so the second column starts at 9 and
                // its line ends at 15, still inside the 16 unit grid.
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
        // A size in pixels keeps the question mark in proportion to the circle, whatever the font
        // resolution of the screen.
        font.setPixelSize(int(11 * s));
        p.setFont(font);
        p.drawText(QRectF(1 * s, 1 * s, 14 * s, 14 * s), Qt::AlignCenter, QStringLiteral("?"));
    }
    // A kind that matches no branch gives a fully transparent icon.
    return QIcon(pixmap);
}

} // namespace

// ---- creation ---------------------------------------------------------------------------------

TdlgShellOpenAdv::TdlgShellOpenAdv(QWidget* parent, std::unique_ptr<AcrobatBridge> acrobat)
    : TdlgAdvBasePanelNP(parent)
    , acrobat_(acrobat ? std::move(acrobat) : std::make_unique<AcrobatBridge>())
    , busyDialog_(std::make_unique<TAdvBusyDialog>(this))
    , messageDlg_(std::make_unique<TKroAdvMessageDlg>(this))
{
    // The order of the steps matters: buildControls makes the controls that the later calls use,
    // SetFilter fills TypeCb and filters the list, and Initialize hands a PDF library to
    // LEADImage1. When the caller passes no bridge the dialog makes its own, so the later steps
    // can use acrobat_ without a test.
    setObjectName(QStringLiteral("dlgShellOpenAdv"));
    setWindowTitle(QStringLiteral("Open Drawing File"));
    SetBorderStyle(bsSizeable);
    busyDialog_->StaysOnTop = true;
    busyDialog_->ScreenCenter = true;
    acrobatNagCount_ = randomNagCount();
    buildControls();
    SetButtonPanelAlign(alBottom, 82);
    resize(ScaleToScreen(formBaseWidth_ + previewWidth_), ScaleToScreen(480));
    // PreviewBtn starts checked, so the first minimum includes the preview's width. PreviewToggled
    // lowers it when the panel is switched off.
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
    // The page is released before the document is closed, in the same order as in Initialize.
    if (acrobat_) {
        acrobat_->ReleasePage();
        acrobat_->Close();
    }
}

void TdlgShellOpenAdv::buildControls()
{
    // Top bar.
    Panel1 = new TKroAdvGroupBox(pnlDlgMain);
    // The controls are made here without final positions; LayoutPanels, LayoutTopBar,
    // LayoutButtonRow and placePreviewChildren place them. Those methods test some of the pointers
    // set here to tell whether the controls exist yet, so the order of creation matters to them.
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetBorderVisible(false);
    AeroWizardButton1 = new TAeroWizardButton(Panel1);
    AeroWizardButton1->setObjectName(QStringLiteral("AeroWizardButton1"));
    popFolder = new QMenu(this);
    popFolder->setObjectName(QStringLiteral("popFolder"));
    AeroWizardButton1->SetDropDownMenu(popFolder);
    // The menu is filled each time it drops down, not once in advance.
    AeroWizardButton1->OnDropDown = [this](TSender) { fillFolderMenu(); };
    // Any button other than wbBack counts as forward.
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
        // Without this Qt could let Enter press a bar button while it has the focus.
        button->setAutoDefault(false);
        return button;
    };
    MoveUpBtn = barButton(QStringLiteral("MoveUpBtn"), QStringLiteral("Move Up"), QStringLiteral("up"));
    NewFolderBtn = barButton(QStringLiteral("NewFolderBtn"), QStringLiteral("New Folder"), QStringLiteral("new"));
    // LayoutTopBar leaves no room for a hidden button, so the bar closes up over this one.
    NewFolderBtn->hide();
    ListBtn = barButton(QStringLiteral("ListBtn"), QStringLiteral("List View"), QStringLiteral("list"));
    DetailsBtn = barButton(QStringLiteral("DetailsBtn"), QStringLiteral("Detail View"), QStringLiteral("details"));
    PreviewBtn = barButton(QStringLiteral("PreviewBtn"), QStringLiteral("Show Preview"), QStringLiteral("preview"));
    HelpBtn = barButton(QStringLiteral("HelpBtn"), QStringLiteral("Help"), QStringLiteral("help"));
    for (TKroAdvGlowButton* button : { ListBtn, DetailsBtn, PreviewBtn })
        button->setCheckable(true);
    // Auto-exclusive buttons under the same parent release each other, which makes List and
    // Details a pair. PreviewBtn is checkable but not exclusive, so it toggles on its own.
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
        // The modifier keys are read at the moment of the click and passed on with the button.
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
    // A pane cannot be dragged down to nothing, so the preview goes away through its button and
    // not through the splitter.
    Splitter->setChildrenCollapsible(false);
    // A widget made with the splitter as parent becomes its next pane. The order here gives tree
    // 0, list 1 and preview 2, and the stretch factors and applySplitterSizes rely on it.
    JamShellTree1 = new TKroJamShellTree(Splitter);
    JamShellTree1->setObjectName(QStringLiteral("JamShellTree1"));
    JamShellList1 = new TKroJamShellList(Splitter);
    JamShellList1->setObjectName(QStringLiteral("JamShellList1"));
    pnlPreview = new TKroAdvGroupBox(Splitter);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->SetBorderVisible(false);
    pnlPreview->resize(ScaleToScreen(previewWidth_), ScaleToScreen(PreviewHeightFor(previewWidth_)));
    // Only the list takes up extra width when the dialog grows; tree and preview keep theirs.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setStretchFactor(2, 0);
    // Dragging a handle can change the width of the preview, and both the picture and the page
    // panel in the button row are laid out from that width.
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
    // The preview shows the drawing fitted to the box, so it has neither scroll bars nor wheel
    // zoom. The event filter set below fits it again when the box changes size.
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
    // The buddy gives the "&" in the caption its effect: Alt+N moves the focus to the edit. The
    // type label does the same with Alt+T.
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
    // PageCount reads this maximum as the number of pages, so it reports 99 until another maximum
    // is set.
    sePage->SetMaxValue(99);
    sePage->SetValue(1);
    // The layouts take the place of the page number for drawings that have them; LayoutButtonRow
    // gives both the same left edge and row.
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
    // The number tells OpenButtonClick what was asked for: 0 from OK and from the list's default
    // command, 1 from Pages and 2 from Files.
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
    // Each start of the timer gives a single call of pageTimer.
    timPageChange->setSingleShot(true);
    timPageChange->setInterval(PageChangeMilliseconds);
    connect(timPageChange, &QTimer::timeout, this, [this] { pageTimer(); });

    // Wiring.
    connect(JamShellList1, &TKroJamShellList::ItemSelected, this, &TdlgShellOpenAdv::PostPreview);
    connect(JamShellList1, &TKroJamShellList::ItemDoubleClicked, this, &TdlgShellOpenAdv::ListDoubleClick);
    connect(JamShellList1, &TKroJamShellList::DefaultCommand, this, [this] { OpenButtonClick(0); });
    // The list leads: when its folder changes, the tree and the combo are set to follow. Changes
    // made in the tree or the combo go through OpenFolder.
    connect(JamShellList1, &TKroJamShellList::PathChanged, this, [this](const QString& path) {
        JamShellTree1->SetPath(path);
        JamShellCombo1->SetPath(path);
    });
    connect(JamShellTree1, &TKroJamShellTree::PathChanged, this, &TdlgShellOpenAdv::OpenFolder);
    connect(JamShellCombo1, &TKroJamShellCombo::pathChanged, this, [this](const QString& path) {
        // The list's own change sets the combo, which may report it back. The comparison stops
        // that echo from opening the same folder again.
        if (path != JamShellList1->Path())
            OpenFolder(path);
    });
    connect(TypeCb, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    // textEdited comes only from typing, so code can put a name into the edit without running
    // fileNameEdited.
    connect(FilenameEd, &QLineEdit::textEdited, this, &TdlgShellOpenAdv::fileNameEdited);
    // Unlike textEdited, valueChanged also comes when code sets the value; SetPage raises
    // ignorePageChange_ for that reason.
    connect(sePage, &QSpinBox::valueChanged, this, [this] { pageChanged(); });
    connect(cmbLayouts, &QComboBox::activated, this, [this](int index) { layoutChosen(index); });
    MoveUpBtn->OnClick = [this](TSender) {
        QDir dir(JamShellList1->Path());
        // cdUp fails at a root folder, and then the button does nothing.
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
    // True marks a click by the user, which makes the form wider or narrower by the panel.
    // SetPreviewEnabled passes false and leaves the width alone.
    PreviewBtn->OnClick = [this](TSender) { PreviewToggled(true); };
    HelpBtn->OnClick = [this](TSender) {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    };

    // This comes last because registerHelp hooks only those child widgets that exist when it is
    // called.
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
    // Context 0 means that the control has no topic of its own. It still gets the event filter, so
    // a click on it in help mode is caught, and ControlHelpContext then looks to its parents.
    for (QWidget* control : std::initializer_list<QWidget*> { JamShellCombo1, NewFolderBtn, ListBtn, DetailsBtn,
             HelpBtn, sbMyComp, sbMyDocs, sbDesktop, sbCustom, pnlPreview })
        registerHelp(control, 0);
}

void TdlgShellOpenAdv::registerHelp(QWidget* control, int context)
{
    helpContexts_.append({ control, context });
    // A mouse press goes to the innermost widget, such as the edit inside a combo, so the children
    // are watched as well. Panel1's buttons come through here twice, but Qt keeps an object only
    // once in a widget's filter list.
    control->installEventFilter(this);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TdlgShellOpenAdv::detectAcrobat()
{
    // The answer is no until the last test has passed, and an exception from the registry or the
    // bridge also ends in no.
    acrobatEnabled_ = false;
    try {
        TKroRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        // Reads the unnamed default value of a key. A key that cannot be opened gives an empty
        // string, and the key is closed in both cases.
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
        // CreateTest runs only when the registry entries look usable, because && stops at the
        // first false.
        acrobatEnabled_ = acrobatRegistrationUsable(curVer, command, command7) && acrobat_->CreateTest();
    } catch (...) {
        acrobatEnabled_ = false;
    }
}

void TdlgShellOpenAdv::Initialize()
{
    // Brings the dialog back to the state where nothing is loaded. Each kind of preview remembers
    // its last file and page; an empty name with page -1 stands for none.
    loadedFileLEAD_.clear();
    loadedPageLEAD_ = -1;
    loadedFileAcrobat_.clear();
    loadedPageAcrobat_ = -1;
    loadedFileVector_.clear();
    loadedPageVector_ = -1;
    loadedFileCAD_.clear();
    loadedPageCAD_ = -1;
    // A page change still waiting on the timer would otherwise run against the cleared state.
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
    // The image has to let go of the library before reset destroys it, and it gets the new one
    // only after that has been made.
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
    // After SetFilter with an empty string this returns the design-time entries, not an empty
    // string.
    return filterEntries_.join(QLatin1Char('|'));
}

void TdlgShellOpenAdv::SetFilter(const QString& value)
{
    filterEntries_ = value.isEmpty() ? DesignTimeOpenFilterEntries() : ParseOpenFilter(value);
    // IsDrawingFile tests names against these extensions, so they are derived again whenever the
    // entries change.
    offeredExtensions_ = FilterExtensions(filterEntries_);
    // Clearing and filling the combo would run typeChanged on half-filled contents. The signals
    // are held back, and typeChanged is called once by hand at the end.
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
    // An index out of range is ignored and the current type stays.
    if (value < 0 || value >= TypeCb->count())
        return;
    // The combo reports the new index to typeChanged, which filters the list. Setting the index it
    // already has changes nothing.
    TypeCb->setCurrentIndex(value);
}

void TdlgShellOpenAdv::typeChanged()
{
    applyListFilter();
}

void TdlgShellOpenAdv::applyListFilter()
{
    // The filter comes from the text of the chosen entry and not from its index, so the entry
    // itself must contain the patterns.
    JamShellList1->SetFilter(ListFilterOfEntry(TypeCb->currentText()));
}

bool TdlgShellOpenAdv::IsDrawingFile(const QString& fileName) const
{
    return IsDrawingFileName(fileName, offeredExtensions_);
}

// ---- simple properties ----------------------------------------------------------------------------

QString TdlgShellOpenAdv::FileName() const
{
    // This is the file selected in the list, not the text typed into FilenameEd.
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
    // With the two buttons hidden, LayoutButtonRow moves OK and Cancel right, up to the page
    // panel.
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
    // The check mark and the panel are set separately; the call below brings the panel in line
    // without resizing the form.
    PreviewBtn->setChecked(value);
    PreviewToggled(false);
}

void TdlgShellOpenAdv::SetShowPreviewButton(bool value)
{
    showPreviewButton_ = value;
    // The bar is laid out again so that the help button closes the gap or makes room.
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
    // Where the page comes from depends on the file type. For zxft_CAD2 the layouts count from 0
    // and pages from 1, so the third layout, index 2, is page 3, and no chosen layout gives 0.
    if (fileType_ == zxft_CAD)
        return DefaultLayout();
    if (fileType_ == zxft_CAD2)
        return cmbLayouts->currentIndex() + 1;
    return sePage->value();
}

void TdlgShellOpenAdv::SetPage(int value)
{
    // The reverse of Page: page 3 selects index 2. While the layout combo is hidden the value goes
    // to the spin edit instead.
    if (fileType_ == zxft_CAD2 && !cmbLayouts->isHidden()) {
        cmbLayouts->setCurrentIndex(value - 1);
        return;
    }
    // setValue emits valueChanged, which runs pageChanged; the flag is up just for that time, so
    // the change can be told from one by the user. The spin edit limits the value to its own
    // range.
    ignorePageChange_ = true;
    sePage->setValue(value);
    ignorePageChange_ = false;
}

int TdlgShellOpenAdv::PageCount() const
{
    // With the layouts showing, their number is the page count. Otherwise the upper limit of the
    // spin edit serves as the count.
    if (fileType_ == zxft_CAD2 && !cmbLayouts->isHidden())
        return cmbLayouts->count();
    return sePage->maximum();
}

int TdlgShellOpenAdv::PreviewHeightFor(int width)
{
    // This equals (width - 4) * 17 / 22, a sheet in the proportion 22 to 17. A width of 268 gives
    // 4488 / 22 = 204. Widths of 4 or less give zero or less, which placePreviewChildren raises to
    // 1.
    return roundHalfEvenInt((width * 17.0 - 68) / 22);
}

// ---- preview panel, layout and help ---------------------------------------------------------------

void TdlgShellOpenAdv::PreviewToggled(bool ByUser)
{
    // Reads the new state from the button, so the button must be set before the call. The minimum
    // width and the form width are settled first, and then the panel is shown or hidden.
    const bool down = PreviewBtn->isChecked();
    const int add = ScaleToScreen(previewWidth_);
    const int base = ScaleToScreen(formBaseWidth_);
    if (ByUser) {
        // The new width first: a larger minimum would already widen the form by itself.
        const int target = down ? width() + add : width() - add;
        // When the panel goes, the minimum has to drop first or it would stop the form from
        // shrinking. A form 1100 wide with a panel of 300 goes to 800, and back to 1100 when the
        // panel returns.
        setMinimumWidth(down ? base + add : base);
        resize(target, height());
    } else {
        // A call from code must not widen the form, and a larger minimum would do so. The minimum
        // therefore includes the preview only when the form is already wide enough for it.
        setMinimumWidth(down && width() >= base + add ? base + add : base);
    }
    setPreviewShowing(down);
}

void TdlgShellOpenAdv::setPreviewShowing(bool showing)
{
    // isHidden reads the panel's own flag and so gives the right answer before the dialog is
    // shown.
    const bool wasShowing = !pnlPreview->isHidden();
    pnlPreview->setVisible(showing);
    // Only a change from hidden to shown brings back the stored preview width. A repeated call
    // leaves the widths the user has dragged.
    if (showing && !wasShowing)
        applySplitterSizes(JamShellTree1->width(), storedPreviewWidth_);
    placePreviewChildren();
    LayoutTopBar();
    LayoutButtonRow();
}

void TdlgShellOpenAdv::applySplitterSizes(int tree, int preview)
{
    const bool previewShows = !pnlPreview->isHidden();
    // A hidden pane takes its handle with it, so there is one handle without the preview and two
    // with it.
    const int handles = Splitter->handleWidth() * (previewShows ? 2 : 1);
    const int total = Splitter->width() - handles;
    const int least = ScaleToScreen(50);
    const int previewWidth = previewShows ? std::max(preview, least) : 0;
    // The inner max keeps the upper bound from falling under the lower one, for which std::clamp
    // has no defined result. In a splitter too narrow for everything the tree gets the least
    // width.
    const int treeWidth = std::clamp(tree, least, std::max(total - previewWidth - least, least));
    // The list gets what is left. With a total of 990, a tree of 200 and a preview of 300 it gets
    // 490, and its names then take 245. When the least widths add up to more than the room,
    // QSplitter shares out the difference itself.
    Splitter->setSizes({ treeWidth, std::max(total - treeWidth - previewWidth, least), previewWidth });
    // While the preview shows, names take half of the list.
    if (previewShows)
        JamShellList1->SetDefaultColumnWidth(std::max(total - treeWidth - previewWidth, least) / 2);
    // The same two steps that follow when the user drags a handle.
    placePreviewChildren();
    LayoutButtonRow();
}

void TdlgShellOpenAdv::placePreviewChildren()
{
    // pnlPreview is null until buildControls has made it, and a resize can come before that.
    if (!pnlPreview)
        return;
    const int margin = ScaleToScreen(4);
    const int width = std::max(pnlPreview->width() - 2 * margin, 1);
    // The height follows from the width in the sheet's proportion but never exceeds the panel. A
    // panel 276 wide with margins of 4 gives a box of 268 by 204 if there is height enough.
    const int height = std::min(PreviewHeightFor(width), std::max(pnlPreview->height() - 2 * margin, 1));
    const QRect box(margin, margin, width, std::max(height, 1));
    pnlPicture->setGeometry(box);
    // One pixel in on each side, so that the frame stays visible around the page.
    const QRect picture = box.adjusted(1, 1, -1, -1);
    // The page keeps its proportions, centred in the box.
    QRect page = picture;
    // 64 bits, because a large scan's side times the box's side can pass the range of int. Without
    // a bitmap the page fills the whole box.
    const qint64 bw = LEADImage1->BitmapWidth(), bh = LEADImage1->BitmapHeight();
    if (bw > 0 && bh > 0 && picture.width() > 0 && picture.height() > 0) {
        // Compares the two proportions by cross-multiplying, without rounding. For a 2200 by 1700
        // bitmap in a box of 266 by 202, 444400 is not above 452200, so the height stays 202 and
        // the width becomes 444400 / 1700 = 261.
        if (bw * picture.height() > bh * picture.width())
            page.setHeight(std::max(int(bh * picture.width() / bw), 1));
        else
            page.setWidth(std::max(int(bw * picture.height() / bh), 1));
        page.moveCenter(picture.center());
    }
    LEADImage1->setGeometry(page);
    // paintBox_ can point to a box with another parent; only one that lies in this panel is placed
    // here.
    if (paintBox_ && paintBox_->parentWidget() == pnlPreview)
        paintBox_->setGeometry(picture);
    lblLoadError->setGeometry(picture);
    const int labelHeight = lblAlreadyOpened->sizeHint().height();
    const int strip = labelHeight + ScaleToScreen(8);
    // The notice lies in a strip under the picture, as high as its label plus 8, with the label
    // centred across it.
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
        // Returning false lets the box handle the resize itself as well.
        return false;
    }
    // In help mode a click asks about a control instead of using it, so the mouse events are kept
    // from the control. The press shows the topic and ends the mode. isAncestorOf holds only for
    // widgets inside this window, so other windows still get their clicks.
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
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Leaving
    // when nothing changes keeps the two in balance.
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
    // The nearest widget on the way up with a context other than 0 wins. ListBtn has 0 and so gets
    // 5280 from Panel1; sbMyComp finds nothing above it and gets the dialog's own context.
    for (const QWidget* w = control; w && w != this; w = w->parentWidget())
        for (const auto& entry : helpContexts_)
            if (entry.first == w && entry.second != 0)
                return entry.second;
    return HelpContext();
}

void TdlgShellOpenAdv::FitPlacesFont()
{
    QFont font = sbMyDocs->font();
    // A font set in pixels reports no point size, so the size actually in use is taken as the
    // start for the steps below.
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(QFontInfo(font).pointSizeF());
    // The floor keeps the captions readable and ends the loop for buttons too narrow for anything.
    constexpr double floorPoints = 6;
    while (QFontMetrics(font).horizontalAdvance(QStringLiteral("Documents")) > sbMyDocs->width() - 2
        && font.pointSizeF() - 1 >= floorPoints)
        font.setPointSizeF(font.pointSizeF() - 1);
    // The buttons share one size, measured on "Documents" alone; a longer custom caption does not
    // make the font smaller.
    for (QToolButton* button : { sbMyComp, sbMyDocs, sbDesktop, sbCustom, sbTemp })
        button->setFont(font);
}

void TdlgShellOpenAdv::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // A call before buildControls has made the panels ends here.
    if (!Panel1 || !Panel5)
        return;
    const QRect main = pnlDlgMain->rect();
    const int top = ScaleToScreen(40);
    const int places = ScaleToScreen(84);
    // The top bar runs across the full width, the places bar stands below it on the left, and
    // Panel5 takes the rest. Unscaled, an area of 800 by 398 leaves Panel5 716 by 358 at (84, 40).
    Panel1->setGeometry(0, 0, main.width(), top);
    Panel7->setGeometry(0, top, places, std::max(main.height() - top, 0));
    Panel5->setGeometry(places, top, std::max(main.width() - places, 0), std::max(main.height() - top, 0));
    const int gap = ScaleToScreen(4);
    Splitter->setGeometry(0, 0, Panel5->width() - gap, std::max(Panel5->height() - gap, 0));
    const int buttonHeight = ScaleToScreen(66);
    int y = ScaleToScreen(4);
    // Unscaled, the buttons are 66 high with 2 between them, so their tops are at 4, 72, 140, 208
    // and 276.
    for (QToolButton* button : { sbMyComp, sbMyDocs, sbDesktop, sbCustom, sbTemp }) {
        button->setGeometry(ScaleToScreen(4), y, places - ScaleToScreen(8), buttonHeight);
        y += buttonHeight + ScaleToScreen(2);
    }
    // The bottom row is not laid out here; it follows from pnlButtonsResize.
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
    // HelpBtn is the last control made for the bar, so once it exists the others do too.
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
    // With room enough the combo is 400 wide and the buttons follow it from left to right. In a
    // narrower bar the buttons are packed against the right edge and the combo takes what is left.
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
        // From the right, the gap that belongs before a button can be used only when the next one
        // to its left is placed, so it is kept in gapAfter. In a bar 600 wide with buttons of 26,
        // HelpBtn stands at 566 and PreviewBtn, 24 further left, at 516.
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            if (it->first->isHidden())
                continue;
            x -= ScaleToScreen(gapAfter) + it->first->width();
            it->first->move(x, buttonTop);
            gapAfter = it->second;
        }
        const int right = x - ScaleToScreen(8);
        // The combo keeps at least 40 pixels, even if it then runs under the buttons.
        JamShellCombo1->setGeometry(comboLeft, middle - comboHeight / 2, std::max(right - comboLeft, 40), comboHeight);
    }
}

void TdlgShellOpenAdv::pnlButtonsResize(TSender Sender)
{
    // The base goes first, so the positions set by LayoutButtonRow are the ones that stay.
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    LayoutButtonRow();
}

void TdlgShellOpenAdv::LayoutButtonRow()
{
    // Both are made in buildControls, OpenFilesBtn after pnlPage; until then there is no row to
    // lay out.
    if (!pnlPage || !OpenFilesBtn)
        return;
    const int width = pnlButtons->width();
    const int gap = ScaleToScreen(8);
    const int rowGap = ScaleToScreen(4);
    const int rowHeight = btnOK->height();
    // The two rows are centred as a block. In a panel 82 high with buttons of 26 and a gap of 4
    // they start at 13 and 43.
    const int row1 = std::max((pnlButtons->height() - 2 * rowHeight - rowGap) / 2, 0);
    const int row2 = row1 + rowHeight + rowGap;
    const bool previewShows = !pnlPreview->isHidden();
    // The page panel is as wide as the preview above it, so its fields stand under the picture.
    // Without the preview it has a fixed width.
    const int pageWidth = previewShows ? pnlPreview->width() : ScaleToScreen(276);
    pnlPage->setGeometry(width - pageWidth, 0, pageWidth, pnlButtons->height());
    int okX;
    // The row is built from the right: page panel, then Pages over Files, then OK over Cancel. The
    // name and type fields get what remains on the left.
    if (!OpenPagesBtn->isHidden()) {
        OpenPagesBtn->move(pnlPage->x() - gap - OpenPagesBtn->width(), row1);
        OpenFilesBtn->move(OpenPagesBtn->x(), row2);
        okX = OpenPagesBtn->x() - ScaleToScreen(1) - btnOK->width();
    } else {
        okX = pnlPage->x() - gap - btnOK->width();
    }
    btnOK->move(okX, row1);
    btnCancel->move(okX, row2);
    // Both labels get the width of the longer one, so the edit and the type combo start at the
    // same place.
    const int labelWidth = std::max(lblFileName->sizeHint().width(), lblFileType->sizeHint().width());
    const int editLeft = gap + labelWidth + gap;
    const int editRight = okX - gap;
    const int editHeight = FilenameEd->sizeHint().height();
    const int comboHeight = TypeCb->sizeHint().height();
    lblFileName->setGeometry(gap, row1, labelWidth, rowHeight);
    lblFileType->setGeometry(gap, row2, labelWidth, rowHeight);
    // The width is held at 20 or more, because in a narrow dialog the right end can fall left of
    // the start.
    FilenameEd->setGeometry(
        editLeft, row1 + (rowHeight - editHeight) / 2, std::max(editRight - editLeft, 20), editHeight);
    TypeCb->setGeometry(
        editLeft, row2 + (rowHeight - comboHeight) / 2, std::max(editRight - editLeft, 20), comboHeight);
    // Inside the page panel: the caption, then the page number or the layouts.
    const int pageRow = (pnlPage->height() - sePage->sizeHint().height()) / 2;
    lblPage->adjustSize();
    lblPage->move(gap, pageRow + (sePage->sizeHint().height() - lblPage->height()) / 2);
    const int fieldLeft = lblPage->x() + lblPage->width() + gap;
    // The page number has a fixed width, while the layout combo below stretches to the panel's
    // right margin because layout names can be long.
    sePage->setGeometry(fieldLeft, pageRow, ScaleToScreen(64), sePage->sizeHint().height());
    cmbLayouts->setGeometry(
        fieldLeft, pageRow, std::max(pageWidth - ScaleToScreen(16) - fieldLeft, 40), cmbLayouts->sizeHint().height());
}

} // namespace zorvex
