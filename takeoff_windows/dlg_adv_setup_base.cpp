/*
 * Builds a six-page settings dialog whose widgets are themselves the store for most settings: the
 * setters write to them before the dialog is shown and the getters read them after it closes. The
 * first showEvent opens the Options page and checks the style file. The style list belongs to the
 * editor on the Styles page, which is filled by Initialize and written back by ReloadList when the
 * page is left or OK is pressed there. The path typed in the edit box and internalStyleFile_, the
 * path in use, are separate until ChangeStyleFile copies one to the other.
 */
#include "takeoff_windows/dlg_adv_setup_base.h"

#include "foundation/adv_color_lookup.h"
#include "foundation/adv_label.h"
#include "foundation/rounding_combo.h"
#include "foundation/screen_info.h"
#include "platform/core/app_folders.h"
#include "platform/help/help_system.h"
#include "takeoff_model/frm_adv_style_set.h"
#include "takeoff_model/style_string_list.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace zorvex {

namespace {

// Name of the dynamic property that carries a widget's help number from setHelp to btnHelpClick;
// both sides have to use the same key.
constexpr const char* HelpContextProperty = "helpContext";

void setHelp(QWidget* w, int context)
{
    w->setProperty(HelpContextProperty, context);
}

// The button column answers a double click by taking the dialog to its small size.
class ButtonColumn : public TKroAdvGroupBox {
public:
    using TKroAdvGroupBox::TKroAdvGroupBox;
    // May stay unset, in which case a double click is swallowed without effect.
    std::function<void()> OnDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (OnDoubleClick)
            OnDoubleClick();
        // Accepting the event keeps it from travelling on to the parent widget.
        event->accept();
    }
};

} // namespace

// Pairs each theme's caption with the number that SetSetupTheme looks up. The numbers are not in
// sequence, so a row index must not be used as a theme number. The order matters too, because
// SetSetupTheme takes its fallback theme only from the final row.
const QList<QPair<QString, int>>& TdlgAdvSetup_Base::ThemeList()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<QPair<QString, int>> list {
        { QStringLiteral("Office 2013 Gray"), 13 },
        { QStringLiteral("Office 2013 Light Gray"), 14 },
        { QStringLiteral("Office 2013 White"), 15 },
        { QStringLiteral("Office 2016 Black"), 17 },
        { QStringLiteral("Office 2016 Gray"), 18 },
        { QStringLiteral("Office 2016 White"), 19 },
        { QStringLiteral("Office 2019 Black"), 21 },
        { QStringLiteral("Office 2019 Gray"), 22 },
        { QStringLiteral("Office 2019 White"), 23 },
        { QStringLiteral("Windows 10"), 20 },
    };
    return list;
}

// The order of construction matters: the pages and their columns come first because the build
// methods fill them, then the buttons, then the page contents, and the page-change signal is
// connected last.
TdlgAdvSetup_Base::TdlgAdvSetup_Base(QWidget* parent)
    : TdlgAdvBaseNP(parent)
    , AdvMessage(this)
{
    setObjectName(QStringLiteral("dlgAdvSetup_Base"));
    setWindowTitle(QStringLiteral("Base Setup Dialog"));
    SetHelpContext(2000);
    SetINISection(QStringLiteral("Setup Dialog"));
    PosSaver->DefaultWidth = 642;
    PosSaver->DefaultHeight = 419;
    SetBorderStyle(bsSizeable);

    aoPagerMain = new QTabWidget(pnlDlgMain);
    aoPagerMain->setObjectName(QStringLiteral("aoPagerMain"));
    // A caption's position here becomes its tab index and its index into pages_ and columns_, so
    // this order has to agree with the pg constants used in the rest of the class.
    const QStringList captions { QStringLiteral("Options"), QStringLiteral("Project"), QStringLiteral("Takeoff Window"),
        QStringLiteral("Reports"), QStringLiteral("Styles"), QStringLiteral("Themes") };
    for (int i = 0; i < captions.size(); ++i) {
        auto* page = new QWidget;
        // Spaces are dropped from the caption to form the object name: "Takeoff Window" gives
        // "pageTakeoffWindow".
        page->setObjectName(QStringLiteral("page") + QString(captions[i]).remove(u' '));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(12);
        // Every page gets two columns of equal width. The build methods here put widgets only in
        // the left one; PageColumn gives access to both.
        for (int c = 0; c < 2; ++c) {
            columns_[i][c] = new QVBoxLayout;
            columns_[i][c]->setSpacing(6);
            row->addLayout(columns_[i][c], 1);
        }
        pages_[i] = page;
        setHelp(page, 2000);
        // The page is created without a parent; the tab widget takes ownership of it here.
        aoPagerMain->addTab(page, captions[i]);
    }

    auto* column = new ButtonColumn(pnlDlgMain);
    // The handler is set through the local pointer, because the member is used as a plain group
    // box afterwards.
    column->OnDoubleClick = [this] { resize(600, 392); };
    pnlButtons = column;
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->SetBorderVisible(false);
    // OK and Cancel come from the base dialog. They move into the column so that the coordinates
    // in layoutButtons are relative to the same parent for all six buttons.
    btnOK->setParent(pnlButtons);
    btnCancel->setParent(pnlButtons);
    btnCancel->setDefault(false);
    // An auto-default button in a dialog takes over the Enter key when it gets the focus, so both
    // flags are cleared for Cancel.
    btnCancel->setAutoDefault(false);
    // OK closes only through its handler.
    btnOK->SetModalResult(0);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    btnDefault = new TKroAdvGlowButton(QStringLiteral("Default"), pnlButtons);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setToolTip(QStringLiteral("Change to default settings"));
    setHelp(btnDefault, 2600);
    connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
    btnHelp = new TKroAdvGlowButton(QStringLiteral("Help"), pnlButtons);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    setHelp(btnHelp, 2000);
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    btnBackup = new TKroAdvGlowButton(QStringLiteral("Backup"), pnlButtons);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnBackup->setToolTip(QStringLiteral("Backup style settings"));
    // Backup and Restore start hidden, and pageChanged shows them only while the Styles page is
    // current.
    btnBackup->hide();
    connect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    btnRestore = new TKroAdvGlowButton(QStringLiteral("Restore"), pnlButtons);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setToolTip(QStringLiteral("Restore style settings"));
    btnRestore->hide();
    connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    // One size for all of them, since layoutButtons takes its measurements from the Help button
    // alone.
    for (TKroAdvGlowButton* b : { btnOK, btnCancel, btnDefault, btnHelp, btnBackup, btnRestore })
        b->resize(ScaleToScreen(72), ScaleToScreen(33));
    setTabOrder(btnOK, btnCancel);

    buildOptions();
    buildProject();
    buildTakeoffWindow();
    buildReports();
    buildStyles();
    buildThemes();
    // The style editor takes the whole Styles page.
    for (int page = 0; page < 6; ++page)
        for (QVBoxLayout* c : columns_[page])
            if (page != pgStyles)
                c->addStretch(1);

    // Connected only now because adding the first tab already emits currentChanged, and
    // pageChanged uses the style editor and the Backup and Restore buttons, which did not exist at
    // that point.
    connect(aoPagerMain, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    resize(ScaleToScreen(642), ScaleToScreen(419));
    LayoutPanels();
}

TdlgAdvSetup_Base::~TdlgAdvSetup_Base() = default;

// The widgets made here without a parent are adopted by the page when they are added to its column
// layout at the end.
void TdlgAdvSetup_Base::buildOptions()
{
    QVBoxLayout* c = columns_[pgOptions][0];
    cbAutoV5 = new TKroAdvOfficeCheckBox(QStringLiteral("Automatic V5 Conversion"));
    cbAutoV5->setObjectName(QStringLiteral("cbAutoV5"));
    cbAutoV5->setChecked(true);
    setHelp(cbAutoV5, 2180);
    cbFastMode = new TKroAdvOfficeCheckBox(QStringLiteral("Fast Comment Scanning"));
    cbFastMode->setObjectName(QStringLiteral("cbFastMode"));
    cbFastMode->setToolTip(QStringLiteral("Enable faster comment scanning. Turn off if getting run-time error 1004."));
    setHelp(cbFastMode, 2170);
    // The clicked signal comes from the user and not from setChecked, so loading the setting
    // through SetFastMode does not bring up the message.
    connect(cbFastMode, &QCheckBox::clicked, this, [this] { fastModeClicked(); });
    cbStyles = new TKroAdvOfficeCheckBox(QStringLiteral("Use Styles"));
    cbStyles->setObjectName(QStringLiteral("cbStyles"));
    setHelp(cbStyles, 2200);
    // Since clicked does not fire for setChecked, code that changes this box has to call
    // ApplyStyleRule itself, as SetUseStyles and btnDefaultClick do.
    connect(cbStyles, &QCheckBox::clicked, this, [this] { ApplyStyleRule(); });
    // Holds the two sharing boxes in one panel, so ApplyStyleRule can hide them together when
    // styles are off.
    pnlStyleInfo = new TKroAdvGroupBox;
    pnlStyleInfo->setObjectName(QStringLiteral("pnlStyleInfo"));
    pnlStyleInfo->SetBorderVisible(false);
    auto* info = new QHBoxLayout(pnlStyleInfo);
    info->setContentsMargins(16, 0, 0, 0);
    cbShareStyles = new TKroAdvOfficeCheckBox(QStringLiteral("Share Styles"), pnlStyleInfo);
    cbShareStyles->setObjectName(QStringLiteral("cbShareStyles"));
    setHelp(cbShareStyles, 2210);
    connect(cbShareStyles, &QCheckBox::clicked, this, [this] { shareStylesClicked(); });
    cbAllowWriting = new TKroAdvOfficeCheckBox(QStringLiteral("Allow Writing"), pnlStyleInfo);
    cbAllowWriting->setObjectName(QStringLiteral("cbAllowWriting"));
    setHelp(cbAllowWriting, 2220);
    connect(cbAllowWriting, &QCheckBox::clicked, this, [this] { ApplyStyleRule(); });
    info->addWidget(cbShareStyles);
    info->addWidget(cbAllowWriting);
    info->addStretch(1);

    gbStyleFile = new TKroAdvGroupBox;
    gbStyleFile->setObjectName(QStringLiteral("gbStyleFile"));
    gbStyleFile->SetCaption(QStringLiteral("Style File"));
    setHelp(gbStyleFile, 2230);
    auto* row = new QHBoxLayout(gbStyleFile);
    edtStyleFile = new TKroAdvEdit(gbStyleFile);
    edtStyleFile->setObjectName(QStringLiteral("edtStyleFile"));
    sbStyleFile = new TKroAdvGlowButton(QStringLiteral("..."), gbStyleFile);
    sbStyleFile->setObjectName(QStringLiteral("sbStyleFile"));
    sbStyleFile->setFixedWidth(ScaleToScreen(28));
    connect(sbStyleFile, &QPushButton::clicked, this, [this] { sbStyleFileClick(); });
    sbStyleFileDefault = new TKroAdvGlowButton(QStringLiteral("Default"), gbStyleFile);
    sbStyleFileDefault->setObjectName(QStringLiteral("sbStyleFileDefault"));
    connect(sbStyleFileDefault, &QPushButton::clicked, this, [this] { sbStyleFileDefaultClick(); });
    row->addWidget(edtStyleFile, 1);
    row->addWidget(sbStyleFile);
    row->addWidget(sbStyleFileDefault);

    c->addWidget(cbAutoV5);
    c->addWidget(cbFastMode);
    c->addWidget(cbStyles);
    c->addWidget(pnlStyleInfo);
    c->addWidget(gbStyleFile);
}

void TdlgAdvSetup_Base::buildProject()
{
    QVBoxLayout* c = columns_[pgProject][0];
    cbDualScales = new TKroAdvOfficeCheckBox(QStringLiteral("Use Dual Scales"));
    cbDualScales->setObjectName(QStringLiteral("cbDualScales"));
    // Uses toggled and not clicked, so a change made in code also enables or disables the radio
    // group. The lambda reads rgDualScales when it runs, which is why the group can be created
    // after this line.
    connect(cbDualScales, &QCheckBox::toggled, this, [this](bool on) { rgDualScales->setEnabled(on); });
    rgDualScales = new TKroAdvOfficeRadioGroup;
    rgDualScales->setObjectName(QStringLiteral("rgDualScales"));
    rgDualScales->SetCaption(QStringLiteral("Dual Scales"));
    rgDualScales->SetItems({ QStringLiteral("On"), QStringLiteral("Off") });
    rgDualScales->SetColumns(2);
    rgDualScales->SetItemIndex(0);
    rgDualScales->setEnabled(false);

    gbRounding = new TKroAdvGroupBox;
    gbRounding->setObjectName(QStringLiteral("gbRounding"));
    gbRounding->SetCaption(QStringLiteral("Rounding"));
    auto* grid = new QGridLayout(gbRounding);
    auto* label = new TKroAdvLabel(QStringLiteral("Length Rounding:"), gbRounding);
    cmbRounding = new TKroAdvRoundingCombo(gbRounding);
    cmbRounding->setObjectName(QStringLiteral("cmbRounding"));
    cmbRounding->setToolTip(QStringLiteral("Select Length Rounding"));
    // Loads the list for units index 0, the item selected in rgUnits further down. DefaultUnits()
    // cannot be asked yet because rgUnits has not been created.
    cmbRounding->LoadList(UnitsIndexToUnits(0));
    cbRoundUp = new TKroAdvOfficeCheckBox(QStringLiteral("Round Up"), gbRounding);
    cbRoundUp->setObjectName(QStringLiteral("cbRoundUp"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(cmbRounding, 0, 1);
    grid->addWidget(cbRoundUp, 1, 1);

    rgUnits = new TKroAdvOfficeRadioGroup;
    rgUnits->setObjectName(QStringLiteral("rgUnits"));
    rgUnits->SetCaption(QStringLiteral("Default Units"));
    rgUnits->SetItems(
        { QStringLiteral("English Architectural"), QStringLiteral("English Engineering"), QStringLiteral("Metric") });
    rgUnits->SetColumns(3);
    rgUnits->SetItemIndex(0);
    setHelp(rgUnits, 2190);
    // A change of units replaces the list of roundings, so the choice in cmbRounding goes back to
    // the first entry.
    rgUnits->OnClick = [this](TSender) { unitsChanged(); };

    c->addWidget(rgUnits);
    c->addWidget(cbDualScales);
    c->addWidget(rgDualScales);
    c->addWidget(gbRounding);
}

void TdlgAdvSetup_Base::buildTakeoffWindow()
{
    QVBoxLayout* c = columns_[pgTakeoffWindow][0];
    cbShowStylePanel = new TKroAdvOfficeCheckBox(QStringLiteral("Show Style Palette"));
    cbShowStylePanel->setObjectName(QStringLiteral("cbShowStylePanel"));
    cbShowStylePanel->setChecked(true);
    setHelp(cbShowStylePanel, 2280);
    cbAutoHideStyle = new TKroAdvOfficeCheckBox(QStringLiteral("Auto Hide Style Palette"));
    cbAutoHideStyle->setObjectName(QStringLiteral("cbAutoHideStyle"));
    cbAutoHideStyle->setChecked(true);
    setHelp(cbAutoHideStyle, 2290);
    gbToolbars = new TKroAdvGroupBox;
    gbToolbars->setObjectName(QStringLiteral("gbToolbars"));
    gbToolbars->SetCaption(QStringLiteral("Toolbars"));
    auto* bars = new QVBoxLayout(gbToolbars);
    cbRoundingToolbar = new TKroAdvOfficeCheckBox(QStringLiteral("Show Rounding Toolbar"), gbToolbars);
    cbRoundingToolbar->setObjectName(QStringLiteral("cbRoundingToolbar"));
    cbRoundingToolbar->setChecked(true);
    cbSnapToolbar = new TKroAdvOfficeCheckBox(QStringLiteral("Show Snap Toolbar"), gbToolbars);
    cbSnapToolbar->setObjectName(QStringLiteral("cbSnapToolbar"));
    cbSnapToolbar->setChecked(true);
    setHelp(gbToolbars, 2280);
    bars->addWidget(cbRoundingToolbar);
    bars->addWidget(cbSnapToolbar);
    rgTakeoff = new TKroAdvOfficeRadioGroup;
    rgTakeoff->setObjectName(QStringLiteral("rgTakeoff"));
    rgTakeoff->SetCaption(QStringLiteral("Takeoff"));
    // With two items, one of them is the opposite of the other. A list of three makes
    // SetTakeoffCurrent and SetShowAll follow a different path for False.
    setTakeoffItems({ QStringLiteral("Show Current Cell"), QStringLiteral("Show All Cells") });
    rgTakeoff->SetItemIndex(0);
    setHelp(rgTakeoff, 2390);
    btnEditShortcuts = new TKroAdvGlowButton(QStringLiteral("Edit Shortcuts"));
    btnEditShortcuts->setObjectName(QStringLiteral("btnEditShortcuts"));
    btnEditShortcuts->setToolTip(QStringLiteral("dit Keyboard Shortcuts"));
    setHelp(btnEditShortcuts, 2395);
    connect(btnEditShortcuts, &QPushButton::clicked, this, [this] {
        // The shortcut editor is supplied from outside; with no handler set the button does
        // nothing.
        if (OnEditMenuShortcuts)
            OnEditMenuShortcuts(this);
    });
    gbSelectionColor = new TKroAdvGroupBox;
    gbSelectionColor->setObjectName(QStringLiteral("gbSelectionColor"));
    gbSelectionColor->SetCaption(QStringLiteral("Selection Color"));
    auto* sel = new QVBoxLayout(gbSelectionColor);
    clSelectionColor = new TKroAdvColorLookup(gbSelectionColor);
    clSelectionColor->setObjectName(QStringLiteral("clSelectionColor"));
    // Keeps selectionColor_ in step with the user's pick. SetSelectionColor covers the other
    // direction by writing both the field and the control.
    clSelectionColor->OnChange = [this](TSender) { selectionColor_ = clSelectionColor->SelectedColor(); };
    sel->addWidget(clSelectionColor);

    c->addWidget(cbShowStylePanel);
    c->addWidget(cbAutoHideStyle);
    c->addWidget(gbToolbars);
    c->addWidget(rgTakeoff);
    c->addWidget(gbSelectionColor);
    c->addWidget(btnEditShortcuts, 0, Qt::AlignLeft);
}

void TdlgAdvSetup_Base::buildReports()
{
    QVBoxLayout* c = columns_[pgReports][0];
    gbReportTitle = new TKroAdvGroupBox;
    gbReportTitle->setObjectName(QStringLiteral("gbReportTitle"));
    gbReportTitle->SetCaption(QStringLiteral("Report Title Block"));
    auto* grid = new QGridLayout(gbReportTitle);
    const QStringList texts { QStringLiteral("Project:"), QStringLiteral("Location:"), QStringLiteral("Measurement:") };
    TKroAdvEdit** edits[] = { &edtRptTitle1, &edtRptTitle2, &edtRptTitle3 };
    for (int i = 0; i < 3; ++i) {
        auto* label = new TKroAdvLabel(QStringLiteral("Line %1 Caption:").arg(i + 1), gbReportTitle);
        *edits[i] = new TKroAdvEdit(gbReportTitle);
        (*edits[i])->setObjectName(QStringLiteral("edtRptTitle%1").arg(i + 1));
        (*edits[i])->setText(texts[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(*edits[i], i, 1);
    }
    cbOnlyShowNew = new TKroAdvOfficeCheckBox(QStringLiteral("Only Show Title Dialog for New Projects"));
    cbOnlyShowNew->setObjectName(QStringLiteral("cbOnlyShowNew"));
    cbStyle_2nd = new TKroAdvOfficeCheckBox(QStringLiteral("Print Style Legend on 2nd Page"));
    cbStyle_2nd->setObjectName(QStringLiteral("cbStyle_2nd"));
    cbCompressPDF = new TKroAdvOfficeCheckBox(QStringLiteral("Compress PDF files"));
    cbCompressPDF->setObjectName(QStringLiteral("cbCompressPDF"));
    cbPrintMetaFiles = new TKroAdvOfficeCheckBox(QStringLiteral("Print Using Metafiles"));
    cbPrintMetaFiles->setObjectName(QStringLiteral("cbPrintMetaFiles"));
    // Not offered to the user, yet the box still holds the value written by SetPrintMetaFiles and
    // is cleared by btnDefaultClick.
    cbPrintMetaFiles->hide();
    for (QWidget* w : std::initializer_list<QWidget*> { cbOnlyShowNew, cbStyle_2nd, cbCompressPDF, cbPrintMetaFiles })
        setHelp(w, 2140);
    c->addWidget(gbReportTitle);
    c->addWidget(cbOnlyShowNew);
    c->addWidget(cbStyle_2nd);
    c->addWidget(cbCompressPDF);
    c->addWidget(cbPrintMetaFiles);
}

// Relies on the constructor having given each page a QHBoxLayout with two columns; the cast below
// is not checked at run time.
void TdlgAdvSetup_Base::buildStyles()
{
    // The editor takes the whole page.
    auto* row = static_cast<QHBoxLayout*>(pages_[pgStyles]->layout());
    frmStyleSet1 = new TfrmAdvStyleSet(pages_[pgStyles]);
    frmStyleSet1->setObjectName(QStringLiteral("frmStyleSet1"));
    row->insertWidget(0, frmStyleSet1, 1);
    // Inserting the editor at position 0 moved the two empty columns to 1 and 2. Their stretch of
    // 1 is cleared so that they do not share the width with the editor.
    row->setStretch(1, 0);
    row->setStretch(2, 0);
}

void TdlgAdvSetup_Base::buildThemes()
{
    gbThemes = new TKroAdvGroupBox;
    gbThemes->setObjectName(QStringLiteral("gbThemes"));
    gbThemes->SetCaption(QStringLiteral("Themes"));
    auto* box = new QVBoxLayout(gbThemes);
    ListBoxLoadedStyles = new QListWidget(gbThemes);
    ListBoxLoadedStyles->setObjectName(QStringLiteral("ListBoxLoadedStyles"));
    for (const auto& [name, number] : ThemeList()) {
        auto* item = new QListWidgetItem(name, ListBoxLoadedStyles);
        // The theme number travels with the row, so neither the click handler nor SetSetupTheme
        // depends on the caption.
        item->setData(Qt::UserRole, number);
    }
    // Selecting a row from code does not emit itemClicked. A fallback row chosen by SetSetupTheme
    // therefore leaves the stored theme number alone.
    connect(ListBoxLoadedStyles, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { setupTheme_ = item->data(Qt::UserRole).toInt(); });
    box->addWidget(ListBoxLoadedStyles);
    columns_[pgThemes][0]->addWidget(gbThemes, 1);
    // Marks the row for the number already in setupTheme_, which can be done only after the list
    // is filled.
    SetSetupTheme(setupTheme_);
}

void TdlgAdvSetup_Base::setTakeoffItems(const QStringList& Items)
{
    rgTakeoff->SetItems(Items);
    // As many columns as items puts the choices side by side in a single row.
    rgTakeoff->SetColumns(int(Items.size()));
}

// Page runs from 0 to 5 and Column is 0 or 1; neither is checked. Except on the Styles page, the
// constructor ends each column with a stretch, so a widget appended after construction lands below
// it, at the bottom of the page.
QVBoxLayout* TdlgAdvSetup_Base::PageColumn(int Page, int Column) const
{
    return columns_[Page][Column];
}

// ---------------------------------------------------------------------------------------------
// Properties

bool TdlgAdvSetup_Base::AutomaticV5Conversion() const { return cbAutoV5->isChecked(); }
void TdlgAdvSetup_Base::SetAutomaticV5Conversion(bool Value) { cbAutoV5->setChecked(Value); }
bool TdlgAdvSetup_Base::FastMode() const { return cbFastMode->isChecked(); }
void TdlgAdvSetup_Base::SetFastMode(bool Value) { cbFastMode->setChecked(Value); }
bool TdlgAdvSetup_Base::UseStyles() const { return cbStyles->isChecked(); }
void TdlgAdvSetup_Base::SetUseStyles(bool Value)
{
    cbStyles->setChecked(Value);
    // setChecked does not emit clicked, so the dependent panels and the Styles tab are updated by
    // hand.
    ApplyStyleRule();
}
bool TdlgAdvSetup_Base::ShareStyles() const { return cbShareStyles->isChecked(); }
void TdlgAdvSetup_Base::SetShareStyles(bool Value)
{
    cbShareStyles->setChecked(Value);
    // Unlike a click on the box, this leaves Allow Writing as it is, so both settings can be
    // loaded independently.
    ApplyStyleRule();
}
bool TdlgAdvSetup_Base::AllowWriting() const { return cbAllowWriting->isChecked(); }
// Does not refresh the Styles tab by itself. The new value takes effect at the next
// ApplyStyleRule, at the latest in the first showEvent.
void TdlgAdvSetup_Base::SetAllowWriting(bool Value) { cbAllowWriting->setChecked(Value); }
QString TdlgAdvSetup_Base::StyleFile() const { return edtStyleFile->text(); }
// Changes only the visible path. internalStyleFile_ and the loaded list follow when
// ChangeStyleFile runs.
void TdlgAdvSetup_Base::SetStyleFile(const QString& Value) { edtStyleFile->setText(Value); }
bool TdlgAdvSetup_Base::UseDualScaleDefault() const { return cbDualScales->isChecked(); }
void TdlgAdvSetup_Base::SetUseDualScaleDefault(bool Value)
{
    cbDualScales->setChecked(Value);
    // toggled fires only when the state really changes, so the group is also set directly to match
    // Value in every case.
    rgDualScales->setEnabled(Value);
}
bool TdlgAdvSetup_Base::DualScaleDefault() const { return rgDualScales->ItemIndex() == 0; }
// Item 0 is "On" and item 1 is "Off", hence the reversed-looking mapping.
void TdlgAdvSetup_Base::SetDualScaleDefault(bool Value) { rgDualScales->SetItemIndex(Value ? 0 : 1); }
int TdlgAdvSetup_Base::DefaultLengthRounding() const { return cmbRounding->GetRounding(); }
// Has to come after SetDefaultUnits, which reloads the list and selects its first entry.
void TdlgAdvSetup_Base::SetDefaultLengthRounding(int Value) { cmbRounding->SetRounding(Value); }
bool TdlgAdvSetup_Base::DefaultRoundUp() const { return cbRoundUp->isChecked(); }
void TdlgAdvSetup_Base::SetDefaultRoundUp(bool Value) { cbRoundUp->setChecked(Value); }
// An index below zero, meaning no selected item, is treated as index 0 before the conversion.
int TdlgAdvSetup_Base::DefaultUnits() const { return UnitsIndexToUnits(std::max(0, rgUnits->ItemIndex())); }
void TdlgAdvSetup_Base::SetDefaultUnits(int Value)
{
    rgUnits->SetItemIndex(UnitsToUnitsIndex(Value));
    // Brings the rounding list into line with the new units, and in doing so drops the rounding
    // selected before.
    unitsChanged();
}
bool TdlgAdvSetup_Base::ShowStylePanel() const { return cbShowStylePanel->isChecked(); }
void TdlgAdvSetup_Base::SetShowStylePanel(bool Value) { cbShowStylePanel->setChecked(Value); }
bool TdlgAdvSetup_Base::AutoHideStylePanel() const { return cbAutoHideStyle->isChecked(); }
void TdlgAdvSetup_Base::SetAutoHideStylePanel(bool Value) { cbAutoHideStyle->setChecked(Value); }
bool TdlgAdvSetup_Base::ShowRoundingToolbar() const { return cbRoundingToolbar->isChecked(); }
void TdlgAdvSetup_Base::SetShowRoundingToolbar(bool Value) { cbRoundingToolbar->setChecked(Value); }
bool TdlgAdvSetup_Base::ShowSnapToolbar() const { return cbSnapToolbar->isChecked(); }
void TdlgAdvSetup_Base::SetShowSnapToolbar(bool Value) { cbSnapToolbar->setChecked(Value); }

bool TdlgAdvSetup_Base::TakeoffCurrent() const { return rgTakeoff->ItemIndex() == 0; }
// True selects the first item. With three items, False moves away from the first one only: 0
// becomes 2, while 1 and 2 stay.
void TdlgAdvSetup_Base::SetTakeoffCurrent(bool Value)
{
    if (Value)
        rgTakeoff->SetItemIndex(0);
    else if (rgTakeoff->Items().size() > 2)
        // The caller writes TakeoffCurrent, then ShowAll: both False must end on the third item.
        rgTakeoff->SetItemIndex(rgTakeoff->ItemIndex() == 0 ? 2 : rgTakeoff->ItemIndex());
    else
        rgTakeoff->SetItemIndex(1);
}
bool TdlgAdvSetup_Base::ShowAll() const { return rgTakeoff->ItemIndex() == 1; }
// The counterpart of SetTakeoffCurrent for the second item. With three items and the second one
// selected, TakeoffCurrent = False leaves index 1 and ShowAll = False then moves it to 2. Starting
// from index 0, the first call already gives 2 and this one keeps it.
void TdlgAdvSetup_Base::SetShowAll(bool Value)
{
    if (Value)
        rgTakeoff->SetItemIndex(1);
    else if (rgTakeoff->Items().size() > 2)
        rgTakeoff->SetItemIndex(rgTakeoff->ItemIndex() == 1 ? 2 : rgTakeoff->ItemIndex());
    else
        rgTakeoff->SetItemIndex(0);
}

void TdlgAdvSetup_Base::SetSelectionColor(TColor Value)
{
    selectionColor_ = Value;
    clSelectionColor->SetSelectedColor(Value);
}

QString TdlgAdvSetup_Base::ReportTitle1() const { return edtRptTitle1->text(); }
void TdlgAdvSetup_Base::SetReportTitle1(const QString& Value) { edtRptTitle1->setText(Value); }
QString TdlgAdvSetup_Base::ReportTitle2() const { return edtRptTitle2->text(); }
void TdlgAdvSetup_Base::SetReportTitle2(const QString& Value) { edtRptTitle2->setText(Value); }
QString TdlgAdvSetup_Base::ReportTitle3() const { return edtRptTitle3->text(); }
void TdlgAdvSetup_Base::SetReportTitle3(const QString& Value) { edtRptTitle3->setText(Value); }
bool TdlgAdvSetup_Base::OnlyShowTitleNew() const { return cbOnlyShowNew->isChecked(); }
void TdlgAdvSetup_Base::SetOnlyShowTitleNew(bool Value) { cbOnlyShowNew->setChecked(Value); }
bool TdlgAdvSetup_Base::PrintStyle_2nd() const { return cbStyle_2nd->isChecked(); }
void TdlgAdvSetup_Base::SetPrintStyle_2nd(bool Value) { cbStyle_2nd->setChecked(Value); }
bool TdlgAdvSetup_Base::CompressPDF() const { return cbCompressPDF->isChecked(); }
void TdlgAdvSetup_Base::SetCompressPDF(bool Value) { cbCompressPDF->setChecked(Value); }
void TdlgAdvSetup_Base::SetPrintMetaFiles(bool Value) { cbPrintMetaFiles->setChecked(Value); }
TStyleStringList* TdlgAdvSetup_Base::SetList() const { return frmStyleSet1->SetList; }
// Only hands over the pointer. The editor shows the list after Initialize, which showEvent and
// pageChanged call when a list is set.
void TdlgAdvSetup_Base::SetSetList(TStyleStringList* Value) { frmStyleSet1->SetList = Value; }
TSelectColorDlg* TdlgAdvSetup_Base::SelectColorDialog() const { return frmStyleSet1->SelectColorDialog(); }
// The style editor and the selection colour control work with the same colour dialog object.
void TdlgAdvSetup_Base::SetSelectColorDialog(TSelectColorDlg* Value)
{
    frmStyleSet1->SetSelectColorDialog(Value);
    clSelectionColor->SetSelectColorDialog(Value);
}
const QList<QPixmap>* TdlgAdvSetup_Base::Images() const { return frmStyleSet1->Images; }
void TdlgAdvSetup_Base::SetImages(const QList<QPixmap>* Value) { frmStyleSet1->Images = Value; }
const QList<QPixmap>* TdlgAdvSetup_Base::StyleImages() const { return frmStyleSet1->StyleImages; }
void TdlgAdvSetup_Base::SetStyleImages(const QList<QPixmap>* Value) { frmStyleSet1->StyleImages = Value; }
bool TdlgAdvSetup_Base::StylesChanged() const { return frmStyleSet1->Changed(); }

// Stores the number as given, even if no row has it, and then looks for a row to select. For 18
// the match is row 4, "Office 2016 Gray".
void TdlgAdvSetup_Base::SetSetupTheme(int Value)
{
    setupTheme_ = Value;
    int row = -1;
    for (int i = 0; i < ListBoxLoadedStyles->count(); ++i) {
        const int number = ListBoxLoadedStyles->item(i)->data(Qt::UserRole).toInt();
        if (number == Value)
            row = i;
        // Runs after the test for an exact match, so the fallback is taken only if the loop has
        // reached the final row without finding the number.
        if (row < 0 && number == ThemeManager::Windows10 && i == ListBoxLoadedStyles->count() - 1)
            row = i;
    }
    // If neither a match nor the fallback was found, row is still -1, which clears the current
    // row.
    ListBoxLoadedStyles->setCurrentRow(row);
}

// ---------------------------------------------------------------------------------------------
// Behaviour

int TdlgAdvSetup_Base::Message(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    // A handler replaces the message box completely, so the dialog can run without opening one.
    // The result stays 0 unless the handler sets it.
    if (OnMessageEvent) {
        int result = 0;
        OnMessageEvent(Caption, Text, Type, Buttons, 0, mbOK, result, this);
        return result;
    }
    AdvMessage.SetFormStyler(afsDialog);
    return AdvMessage.KroMessageDlg(Caption, Text, Type, Buttons, 0);
}

bool TdlgAdvSetup_Base::StylesTabVisible() const
{
    return aoPagerMain->isTabVisible(pgStyles);
}

// Decides what the style settings make visible. The Styles tab needs styles to be on and, if they
// are shared, writing to be allowed: shared with writing off hides the tab, while not shared shows
// it whatever the writing box says.
void TdlgAdvSetup_Base::ApplyStyleRule(bool CheckFile)
{
    const bool use = cbStyles->isChecked();
    aoPagerMain->setTabVisible(pgStyles, use && !(cbShareStyles->isChecked() && !cbAllowWriting->isChecked()));
    pnlStyleInfo->setVisible(use);
    gbStyleFile->setVisible(use);
    cbShowStylePanel->setVisible(use);
    cbAutoHideStyle->setVisible(use);
    // Permission to write matters only for shared styles, so the box is hidden otherwise, though
    // it keeps its state.
    cbAllowWriting->setVisible(use && cbShareStyles->isChecked());
    // Tests the path in use, not the text in the edit box. An empty path, a missing file and a
    // folder all count as invalid. The user is only warned here; btnOKClick is what refuses to
    // close.
    if (CheckFile && use && (internalStyleFile_.isEmpty() || !QFileInfo(internalStyleFile_).isFile()))
        Message(QStringLiteral("Style File"),
            QStringLiteral("Style file location is invalid. Please find the correct location for style file."),
            mtWarning, mbOKOnly);
}

void TdlgAdvSetup_Base::shareStylesClicked()
{
    // Turning sharing on starts without write permission, so the Styles tab disappears until Allow
    // Writing is ticked. This must come before ApplyStyleRule, which reads both boxes.
    if (cbShareStyles->isChecked())
        cbAllowWriting->setChecked(false);
    ApplyStyleRule();
}

void TdlgAdvSetup_Base::fastModeClicked()
{
    // The explanation is meant for a user who has just switched the option off, so a checked box
    // or a dialog that is not on screen ends here.
    if (cbFastMode->isChecked() || !isVisible())
        return;
    const QString lf2 = QStringLiteral("\n\n");
    Message(QStringLiteral("Fast Comment Scanning"),
        QStringLiteral("When checked, ") + appName_ + QStringLiteral(" uses a faster ")
            + QStringLiteral("comment selection method. This enhances performance with large worksheets. ") + lf2
            + QStringLiteral("However, using this method may cause Run-time Error 1004 in Excel.") + lf2
            + QStringLiteral("Kelvane recommends this option be enabled (checked)."),
        mtInformation, mbOKOnly);
}

// The entries of the old and new lists need not correspond, so the old position is not carried
// over.
void TdlgAdvSetup_Base::unitsChanged()
{
    cmbRounding->LoadList(DefaultUnits());
    cmbRounding->setCurrentIndex(0);
}

// Makes the typed path the one in use and lets the handler load the list for it.
void TdlgAdvSetup_Base::ChangeStyleFile()
{
    internalStyleFile_ = edtStyleFile->text();
    if (!OnChangeStyleFile)
        return;
    // The current list goes in through a local variable, and whatever the variable holds after the
    // call becomes the editor's list. If that is null, the editor is not initialised.
    TStyleStringList* list = frmStyleSet1->SetList;
    OnChangeStyleFile(internalStyleFile_, list, this);
    frmStyleSet1->SetList = list;
    if (list)
        frmStyleSet1->Initialize();
}

// Only the folder of the chosen file counts, because the file name is fixed. Picking other.ini in
// a folder checks for StyleSets.ini in that same folder. If it is not there, the user is told and
// the path in use is returned, so the caller can put the result straight into the edit box.
QString TdlgAdvSetup_Base::ValidateStyleFile(const QString& ChosenFile)
{
    const QString candidate = QDir(QFileInfo(ChosenFile).absolutePath()).filePath(QStringLiteral("StyleSets.ini"));
    if (QFileInfo(candidate).isFile())
        return candidate;
    Message(QStringLiteral("Invalid Style File"),
        QStringLiteral("The selected style file (") + candidate
            + QStringLiteral(") does not exist. Reverting to previous file."),
        mtWarning, mbOKOnly);
    return internalStyleFile_;
}

void TdlgAdvSetup_Base::sbStyleFileClick()
{
    const QString start
        = QDir(QFileInfo(edtStyleFile->text()).absolutePath()).filePath(QStringLiteral("StyleSets.ini"));
    QString chosen;
    // A handler takes the place of the file dialog and returns the chosen path, or an empty string
    // for no choice.
    if (OnBrowseStyleFile) {
        chosen = OnBrowseStyleFile(start);
    } else {
        QFileDialog dialog(this, QString(), start, QStringLiteral("INI files (*.ini *.INI)"));
        dialog.setDefaultSuffix(QStringLiteral("ini"));
        dialog.selectFile(start);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // Cancelling changes neither the edit box nor the loaded list.
    if (chosen.isEmpty())
        return;
    edtStyleFile->setText(ValidateStyleFile(chosen));
    // Picking the current file again, or falling back to it after a failed check, does not reload
    // the list, so edits in the editor are kept.
    if (edtStyleFile->text() != internalStyleFile_)
        ChangeStyleFile();
}

void TdlgAdvSetup_Base::sbStyleFileDefaultClick()
{
    ChangeStyleFile();
}

// One fixed location under the local application data folder, shared by Backup and Restore. Each
// backup therefore goes to the same path.
QString TdlgAdvSetup_Base::BackupStyleFile()
{
    return QDir(localAppDataFolder()).filePath(QStringLiteral("Kelvane/Zorvex/StyleSets.ini"));
}

// Problems are raised as exceptions inside the try block, so a missing list and a failed save both
// end in the same error message and the dialog stays open.
void TdlgAdvSetup_Base::btnBackupClick()
{
    const QString path = BackupStyleFile();
    try {
        if (!frmStyleSet1->SetList)
            throw Exception(QStringLiteral("There are no styles to back up."));
        // Creates any missing folders on the way, as on a first backup. It does no harm when the
        // folder already exists.
        QDir().mkpath(QFileInfo(path).absolutePath());
        frmStyleSet1->SetList->SaveToFile(path);
        Message(QStringLiteral("Backup Styles"), QStringLiteral("Styles are backed up in ") + path + u'.',
            mtInformation, mbOKOnly);
    } catch (const std::exception& e) {
        Message(QStringLiteral("Backup Styles"), QString::fromUtf8(e.what()), mtError, mbOKOnly);
    }
}

void TdlgAdvSetup_Base::btnRestoreClick()
{
    const QString path = BackupStyleFile();
    try {
        // A backup that was never made is an ordinary situation, so it is reported as information
        // and the current styles are left untouched.
        if (!QFileInfo(path).isFile()) {
            Message(QStringLiteral("Restore Styles"), QStringLiteral("Backup file ") + path + QStringLiteral(" does not exist."),
                mtInformation, mbOKOnly);
            return;
        }
        if (!frmStyleSet1->SetList)
            throw Exception(QStringLiteral("There are no styles to restore."));
        frmStyleSet1->SetList->RestoreFromFile(internalStyleFile_, path);
        // The list has changed underneath the editor, which has to be filled again to show the
        // restored styles.
        frmStyleSet1->Initialize();
        Message(QStringLiteral("Restore Styles"), QStringLiteral("Styles have been restored from ") + path + u'.',
            mtInformation, mbOKOnly);
    } catch (const std::exception& e) {
        Message(QStringLiteral("Restore Styles"), QString::fromUtf8(e.what()), mtError, mbOKOnly);
    }
}

// With styles on, the file named in the edit box must exist, or the dialog reports an error and
// stays open. With styles off the path is not checked.
void TdlgAdvSetup_Base::btnOKClick()
{
    if (cbStyles->isChecked() && !QFileInfo(edtStyleFile->text()).isFile()) {
        Message(QStringLiteral("Style File Error"),
            QStringLiteral("Style file does not exist. Please correct before leaving Setup."), mtError, mbOKOnly);
        return;
    }
    // Leaving the Styles page already writes the editor back through pageChanged. If OK is pressed
    // while that page is still open no page change happens, so it is done here.
    if (aoPagerMain->currentIndex() == pgStyles && frmStyleSet1->SetList)
        frmStyleSet1->ReloadList();
    done(mrOk);
}

void TdlgAdvSetup_Base::btnHelpClick()
{
    QWidget* page = aoPagerMain->currentWidget();
    // The help topic follows the open page. The dialog's own number is used only when there is no
    // current page.
    const int context = page ? page->property(HelpContextProperty).toInt() : HelpContext();
    HelpSystem::showContext(HelpFile(), context);
}

// Puts default values into the widgets only; the dialog stays open, so the user can still adjust
// them or cancel.
void TdlgAdvSetup_Base::btnDefaultClick()
{
    cbAutoV5->setChecked(true);
    cbFastMode->setChecked(true);
    cbStyles->setChecked(true);
    cbShareStyles->setChecked(false);
    cbAllowWriting->setChecked(true);
    // The boxes above were set from code without emitting clicked, so the visibility rule is
    // applied once after all three have their final state.
    ApplyStyleRule();
    const int screenWidth = ScreenInfo::current().width;
    // The toolbars are switched on only where the screen is wide enough: at 1280 both are shown,
    // at 1200 only the rounding toolbar, at 1024 neither.
    cbRoundingToolbar->setChecked(screenWidth > 1155);
    cbSnapToolbar->setChecked(screenWidth > 1272);
    cbShowStylePanel->setChecked(false);
    cbAutoHideStyle->setChecked(true);
    rgTakeoff->SetItemIndex(1);
    edtRptTitle1->setText(QStringLiteral("Project:"));
    edtRptTitle2->setText(QStringLiteral("Location:"));
    edtRptTitle3->setText(QStringLiteral("Estimator:"));
    cbPrintMetaFiles->setChecked(false);
    cbOnlyShowNew->setChecked(false);
    cbStyle_2nd->setChecked(false);
    rgUnits->SetItemIndex(0);
    cbDualScales->setChecked(false);
    // Item 1 is "Off".
    rgDualScales->SetItemIndex(1);
    rgDualScales->setEnabled(false);
    // Called directly, after the units are reset, so the rounding list matches them and its first
    // entry is selected.
    unitsChanged();
    cbRoundUp->setChecked(false);
    SetSetupTheme(defaultTheme_);
}

// Moving to a different page emits currentChanged, so pageChanged runs just as it does for a click
// on a tab.
void TdlgAdvSetup_Base::SetActivePage(int Index)
{
    aoPagerMain->setCurrentIndex(Index);
}

void TdlgAdvSetup_Base::pageChanged(int Index)
{
    // The Styles page writes its tree back before it is left.
    if (lastPage_ == pgStyles && Index != pgStyles && frmStyleSet1->SetList)
        frmStyleSet1->ReloadList();
    // The signal reports only the new page, so the index is remembered here to recognise the next
    // departure from the Styles page.
    lastPage_ = Index;
    const bool styles = Index == pgStyles;
    btnBackup->setVisible(styles);
    btnRestore->setVisible(styles);
    // Fills the editor on each arrival, so it reflects the list as it stands at that moment.
    if (styles && frmStyleSet1->SetList) {
        frmStyleSet1->Initialize();
        // Editing is refused only for shared styles without write permission, the same combination
        // for which ApplyStyleRule hides the tab.
        frmStyleSet1->AllowEdit = !cbShareStyles->isChecked() || cbAllowWriting->isChecked();
    }
}

void TdlgAdvSetup_Base::showEvent(QShowEvent* event)
{
    // Set before Initialize, so the editor already has the ini file name when it is filled.
    frmStyleSet1->FillDialogIniFile = INIFile();
    if (frmStyleSet1->SetList) {
        try {
            frmStyleSet1->Initialize();
        } catch (const std::exception&) {
            // A list the editor cannot show leaves the page empty; the file check below says why.
        }
    }
    TdlgAdvBaseNP::showEvent(event);
    // Only the first show resets the page and checks the style file; later ones, such as after the
    // window was minimised, keep the user's place. The flag is set before the check because its
    // warning can open another window while this handler is still running.
    if (!activated_) {
        activated_ = true;
        SetActivePage(pgOptions);
        ApplyStyleRule(true);
    }
}

// Runs the base class's handling of a style change first and then adjusts the theme list's text
// colour on top of it.
void TdlgAdvSetup_Base::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBaseNP::afsDialogChange(Sender);
    const int style = Sender->Style();
    // The dark themes need the list's text in the window-text colour.
    if (style == 17 || style == 18 || style == 21 || style == 22) {
        // Works on a copy of the list's palette and changes only the text role, so its other
        // colours remain as they are.
        QPalette p = ListBoxLoadedStyles->palette();
        p.setColor(QPalette::Text, palette().color(QPalette::WindowText));
        ListBoxLoadedStyles->setPalette(p);
    }
}

void TdlgAdvSetup_Base::LayoutPanels()
{
    TdlgAdvBaseNP::LayoutPanels();
    // The base class can ask for a layout before the pages exist, so only its own part is done
    // then.
    if (!aoPagerMain)
        return;
    const QRect main = pnlDlgMain->rect();
    const int column = ScaleToScreen(88);
    pnlButtons->setGeometry(main.width() - column, 0, column, main.height());
    // The pager takes what the button column leaves. At normal scale with a main panel 600 wide,
    // the column starts at 512 and the pager runs from 4 over a width of 508, so the two meet
    // without overlapping.
    aoPagerMain->setGeometry(ScaleToScreen(4), ScaleToScreen(4), main.width() - column - ScaleToScreen(4),
        main.height() - ScaleToScreen(8));
    layoutButtons();
}

void TdlgAdvSetup_Base::layoutButtons()
{
    // OK sits where Help's left margin says; each button below keeps the same margin.
    const int h = btnHelp->height();
    // Centres the buttons and serves as the vertical gap too. With a column of 88 and buttons of
    // 72 by 33, m is 8, which puts OK at 8 and Cancel at 2 * 8 + 33 = 49.
    const int m = (pnlButtons->width() - btnHelp->width()) / 2;
    // Help is measured from the bottom edge, so it moves with the height of the dialog while the
    // others stay at the top.
    btnHelp->move(m, pnlButtons->height() - h - m);
    btnOK->setGeometry(m, m, btnHelp->width(), h);
    btnCancel->setGeometry(m, 2 * m + h, btnHelp->width(), h);
    // Leaves one button position empty to set Default apart from Cancel: with m = 8 and h = 33 the
    // next position would be 90, but Default goes to 131, followed by Backup at 172 and Restore at
    // 213.
    btnDefault->setGeometry(m, 4 * m + 3 * h, btnHelp->width(), h);
    btnBackup->setGeometry(m, 5 * m + 4 * h, btnHelp->width(), h);
    btnRestore->setGeometry(m, 6 * m + 5 * h, btnHelp->width(), h);
}

} // namespace zorvex
