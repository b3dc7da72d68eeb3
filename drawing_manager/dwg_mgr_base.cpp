/*
 * Builds the two-page manager window in code and runs its actions, menus, settings and messages.
 * Actions are made first, because the menus and toolbars hold pointers to them. Handlers bound
 * with bindAction pass through one wrapper that answers a click with help in help mode and
 * otherwise runs the command and shows its errors. The first show restores the settings, fits the
 * saved rectangle to the screen and picks a page; done saves them again. The setup and finish
 * toolbars exist once and move to whichever page is shown.
 */
#include "drawing_manager/dwg_mgr_base.h"

#include "drawing_manager/dwg_mgr_list_rules.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/dlg_adv_shortcut_editor.h"
#include "foundation/form_styler.h"
#include "foundation/pos_saver.h"
#include "foundation/rounding_combo.h"
#include "foundation/screen_info.h"
#include "foundation/theme_manager.h"
#include "platform/core/exception.h"
#include "platform/help/help_system.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_windows/takeoff_settings.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zorvex {

namespace {

// Holds each action's help number as a dynamic property, set by makeAction and read back by
// ActionHelp.
constexpr char kHelpProperty[] = "helpContext";

QKeySequence keys(QKeyCombination k)
{
    return QKeySequence(k);
}

// The fixed size policy keeps a bar at its own width, so the stretch in the row takes the spare
// space.
QToolBar* makeBar(QWidget* parent, const QString& title, const char* name)
{
    auto* bar = new QToolBar(title, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return bar;
}

} // namespace

// The rules object is built on the drawing list, so the list has to exist before it. The body then
// follows a fixed order: actions, menus, pages, shortcut editor and finally the page signal.
TdlgAdvDwgMgr_Base::TdlgAdvDwgMgr_Base(QWidget* parent)
    : QDialog(parent)
    , drawingList_(std::make_unique<TKroDrawingListOS>())
    , rules_(std::make_unique<TKroDwgMgrListRules>(*drawingList_))
{
    setWindowTitle(QStringLiteral("Project/Drawing Manager"));
    setSizeGripEnabled(true);
    setMinimumSize(700, 648);
    currentDPI_ = ScreenInfo::current().pixelsPerInch;
    lastDPI_ = currentDPI_;
    rules_->Sender = this;
    // The caller's conversions when it gives them; the list's own otherwise.
    rules_->OnVisibleToAbsolute = [this](int& Index, TSender Sender) {
        // The handler is looked up at each call, so a caller may assign or replace it after the
        // dialog is built.
        if (OnVisibleToAbsolute)
            OnVisibleToAbsolute(Index, Sender);
        else
            Index = drawingList_->VisibleToAbsolute(Index);
    };
    rules_->OnAbsoluteToVisible = [this](int& Index, TSender Sender) {
        if (OnAbsoluteToVisible)
            OnAbsoluteToVisible(Index, Sender);
        else
            Index = drawingList_->AbsoluteToVisible(Index);
    };

    FormStyler = new TAdvFormStyler(this);
    MessageDlg = std::make_unique<TKroAdvMessageDlg>(this);
    MessageDlg->SetFormStyler(FormStyler);

    FormPosSaver1 = new TFormPosSaver(this);
    // Restoring and saving are called explicitly from showEvent and done, so the saver's own show
    // and close hook is off.
    FormPosSaver1->SetHookShowClose(false);
    FormPosSaver1->SetIniSection(QStringLiteral("Drawing Manager"));
    FormPosSaver1->SetUseRegistry(false);
    FormPosSaver1->DefaultWidth = 1031;
    FormPosSaver1->DefaultHeight = 677;
    FormPosSaver1->SetDefaultCenter(true);
    // The saver calls back into this class, so the settings travel with the window position in the
    // same Restore and Save calls.
    FormPosSaver1->Restoring = [this](TKroSaver* s) { RestoreSettings(s); };
    FormPosSaver1->Saving = [this](TKroSaver* s) { SaveSettings(s); };

    // This has to come before the menus and pages, which add the actions to themselves.
    buildActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("pager"));
    layout->addWidget(pager);
    tsProject = new QWidget;
    tsProject->setObjectName(QStringLiteral("tsProject"));
    tsDrawings = new QWidget;
    tsDrawings->setObjectName(QStringLiteral("tsDrawings"));
    pager->addTab(tsProject, QStringLiteral("PROJECT"));
    pager->addTab(tsDrawings, QStringLiteral("DRAWINGS"));

    mnuFile = new QMenu(this);
    mnuFile->addAction(actOK);
    mnuFile->addAction(actCancel);
    btnFile = new QToolButton(pager);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("FILE"));
    btnFile->setPopupMode(QToolButton::InstantPopup);
    btnFile->setMenu(mnuFile);
    btnFile->setStyleSheet(QStringLiteral("QToolButton { background: rgb(0,114,198); color: white; padding: 3px 14px; "
                                          "border: none; } QToolButton::menu-indicator { image: none; }"));
    pager->setCornerWidget(btnFile, Qt::TopLeftCorner);

    // The setup menu comes before the project page, because that page hangs it on its Setup
    // button.
    buildSetupMenu();
    buildProjectPage();
    buildDrawingsShell();

    ShortcutEditor = std::make_unique<TAdvShortcutEditorDlg>(this);
    ShortcutEditor->Caption = QStringLiteral("Edit Keyboard Shortcuts");
    ShortcutEditor->SetINISection(QStringLiteral("Manager Shortcut Editor"));
    // The list is handed over only after buildActions has filled it.
    ShortcutEditor->SetActionList(actions_);
    // Keys registered with the editor as used. The second flag is Ctrl and the third is Alt. The
    // loop limit and UsedShortCutsSize below must both match the number of entries, now 8.
    const TShortCut reserved[] = {
        ShortCut(0x70, false, false, false), // F1
        ShortCut('F', false, false, true), ShortCut(0x73, false, false, true), // Alt+F, Alt+F4
        ShortCut('C', false, true, false), ShortCut('S', false, true, false), ShortCut('V', false, true, false),
        ShortCut('X', false, true, false), ShortCut(0x60, false, true, false), // Ctrl+Num 0
    };
    for (int i = 0; i < 8; ++i)
        ShortcutEditor->setUsedShortCuts(i, reserved[i]);
    ShortcutEditor->UsedShortCutsSize = 8;

    // Connected last, because adding the first tab already changes the current page and
    // PageChanged needs toolbars and edits that did not exist then.
    connect(pager, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
}

// Deleting the objects held by unique_ptr needs their full types, which this source includes.
TdlgAdvDwgMgr_Base::~TdlgAdvDwgMgr_Base() = default;

// Creates an action, stores its category, tag and help number as properties and enters it in the
// list used by the shortcut editor and the settings. An empty shortcut or hint is simply not set.
QAction* TdlgAdvDwgMgr_Base::makeAction(const char* Name, const QString& Caption, const QString& Category,
    const QKeySequence& Shortcut, const QString& Hint, int Help, int Tag, bool Enabled)
{
    auto* a = new QAction(Caption, this);
    a->setObjectName(QString::fromLatin1(Name));
    a->setProperty(kActionCategoryProperty, Category);
    a->setProperty(kActionTagProperty, Tag);
    a->setProperty(kHelpProperty, Help);
    if (!Shortcut.isEmpty())
        a->setShortcut(Shortcut);
    // Recorded even when the shortcut is empty, so each action has an entry with its design key.
    designShortcuts_.emplace_back(a, Shortcut);
    if (!Hint.isEmpty()) {
        a->setToolTip(Hint);
        a->setStatusTip(Hint);
    }
    a->setEnabled(Enabled);
    a->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the dialog lets its shortcut work anywhere in the window, even when the
    // action sits in no toolbar or menu.
    addAction(a);
    actions_ << a;
    return a;
}

int TdlgAdvDwgMgr_Base::ActionHelp(const QAction* Action)
{
    return Action ? Action->property(kHelpProperty).toInt() : 0;
}

int TdlgAdvDwgMgr_Base::ActionTag(const QAction* Action)
{
    // A null action gives -1, a tag that SetToTakeoffWindow skips.
    return Action ? Action->property(kActionTagProperty).toInt() : -1;
}

// The number before the enabled flag is the tag. Tags 0 to 999 let SetToTakeoffWindow ask for a
// key; -1 and 1000 keep an action out of that. The number before the tag is the help context, with
// 0 where none is given. A doubled ampersand in a caption shows as one.
void TdlgAdvDwgMgr_Base::buildActions()
{
    const QString list = QStringLiteral("Drawing List");
    const QString file = QStringLiteral("File");
    const QString drawing = QStringLiteral("Drawing");
    const QString zoom = QStringLiteral("Zoom");
    const QString annotate = QStringLiteral("Annotate/Highlight");
    const QString select = QStringLiteral("Annotation Select");
    const QString cad = QStringLiteral("CAD/PDF");
    actDeleteAll = makeAction("actDeleteAll", QStringLiteral("Hide All"), list, {}, QStringLiteral("Hide all drawings w/o takeoffs"), 6090, 0, false);
    actUndeleteAll = makeAction("actUndeleteAll", QStringLiteral("Show All"), list, {}, QStringLiteral("Show all drawings"), 6080, 0, false);
    actOK = makeAction("actOK", QStringLiteral("E&xit (OK)"), file, {}, QStringLiteral("Close Window, Accepting Changes"), 6790, -1, true);
    actCancel = makeAction("actCancel", QStringLiteral("Close (Cancel)"), file, keys(Qt::ALT | Qt::Key_F4), QStringLiteral("Close Window, Dsicarding Changes"), 6800, -1, true);
    actScaleDrawing = makeAction("actScaleDrawing", QStringLiteral("Scale..."), drawing, keys(Qt::ALT | Qt::Key_S), QStringLiteral("Scale Selected Drawing"), 6140, 0, false);
    actHelp = makeAction("actHelp", QStringLiteral("Help"), file, {}, QStringLiteral("Open Zorvex Help"), 1520, 1000, true);
    actDefault = makeAction("actDefault", QStringLiteral("Default"), QStringLiteral("Project"), {}, QStringLiteral("Restore Default Settings"), 6540, 0, true);
    actFitInWindow = makeAction("actFitInWindow", QStringLiteral("Fit in Window"), zoom, keys(Qt::ALT | Qt::Key_F), QStringLiteral("Fit Dawing in Window"), 6360, 0, false);
    actAddComment = makeAction("actAddComment", QStringLiteral("Add Comment"), annotate, keys(Qt::CTRL | Qt::ALT | Qt::Key_C), QStringLiteral("Add a Comment"), 6310, 0, false);
    actOpenDrawing = makeAction("actOpenDrawing", QStringLiteral("Load..."), drawing, keys(Qt::ALT | Qt::Key_O), QStringLiteral("Open a Drawing"), 6120, 0, true);
    actEditObject = makeAction("actEditObject", QStringLiteral("Edit Object"), select, {}, QStringLiteral("Edit Selected Object"), 0, 0, false);
    actDeleteObject = makeAction("actDeleteObject", QStringLiteral("Delete Object"), select, {}, QStringLiteral("Delete Selected Object"), 0, 0, false);
    actSelectObject = makeAction("actSelectObject", QStringLiteral("Select Object"), annotate, {}, QStringLiteral("Select Object for Editing or Deletion"), 6380, 0, false);
    actClose = makeAction("actClose", QStringLiteral("End Arrow/Close Highlight"), select, keys(QKeyCombination(Qt::Key_Return)), {}, 0, 0, false);
    actCancelAnnotation = makeAction("actCancelAnnotation", QStringLiteral("Cancel"), select, {}, {}, 0, 0, false);
    actAddHighlight = makeAction("actAddHighlight", QStringLiteral("Add Highlight"), annotate, keys(Qt::CTRL | Qt::ALT | Qt::Key_H), QStringLiteral("Add a Highlight"), 0, -1, false);
    actAddArrow = makeAction("actAddArrow", QStringLiteral("Add Arrow"), annotate, keys(Qt::CTRL | Qt::ALT | Qt::Key_A), QStringLiteral("Add an Arrow"), 6300, 0, false);
    actAddHighlightPolygon = makeAction("actAddHighlightPolygon", QStringLiteral("Polygon"), annotate, keys(Qt::CTRL | Qt::ALT | Qt::Key_P), QStringLiteral("Add a Highlight Polygon"), 6340, 0, false);
    actAddHighlightCircleCR = makeAction("actAddHighlightCircleCR", QStringLiteral("Circle - Center && Radius"), annotate, keys(Qt::CTRL | Qt::ALT | Qt::Key_E), QStringLiteral("Add a Highlight Circle - Center && Radius"), 6320, 0, false);
    actAddHighlightCircle3Pt = makeAction("actAddHighlightCircle3Pt", QStringLiteral("Circle - 3 Points"), annotate, keys(Qt::ALT | Qt::Key_C), QStringLiteral("Add a Highlight Circle - 3 Points"), 6330, 0, false);
    actAddHighlightRectangle = makeAction("actAddHighlightRectangle", QStringLiteral("Rectangle"), annotate, keys(Qt::ALT | Qt::Key_R), QStringLiteral("Add a Highlight Rectangle - 3 Pts"), 6350, 0, false);
    actDrawingInfo = makeAction("actDrawingInfo", QStringLiteral("Info..."), drawing, {}, QStringLiteral("Show Information About the Drawing"), 6370, 0, true);
    actRotateDrawing = makeAction("actRotateDrawing", QStringLiteral("Rotate..."), drawing, keys(Qt::ALT | Qt::Key_R), QStringLiteral("Rotate/Deskew Selected Drawing"), 6130, 0, false);
    actMoveObject = makeAction("actMoveObject", QStringLiteral("Move Point/Object"), select, {}, {}, 0, 0, false);
    actShowLayers = makeAction("actShowLayers", QStringLiteral("Show Layers"), cad, {}, QStringLiteral("Show Layer List"), 6870, 1000, true);
    actShowLayers->setCheckable(true);
    actShowLayers->setChecked(true);
    actLayers = makeAction("actLayers", QStringLiteral("Layers..."), cad, {}, QStringLiteral("Display Layer Selection Dialog"), 4870, 1000, true);
    actZoomSel = makeAction("actZoomSel", QStringLiteral("Zoom to Selection"), zoom, keys(Qt::ALT | Qt::Key_S), QStringLiteral("Zoom to Selection"), 4430, 0, false);
    actZoomInOut = makeAction("actZoomInOut", QStringLiteral("Zoom In/Out"), zoom, {}, QStringLiteral("Zoom In and Out"), 4420, 0, false);
    actPan = makeAction("actPan", QStringLiteral("Pan"), zoom, {}, QStringLiteral("Pan"), 4410, 0, false);
    actScrollBars = makeAction("actScrollBars", QStringLiteral("Scroll Bars"), zoom, {}, {}, 4490, 0, false);
    actHideEmpty = makeAction("actHideEmpty", QStringLiteral("Hide Empty"), cad, {}, {}, 0, 1000, true);
    actShowHidden = makeAction("actShowHidden", QStringLiteral("Show Hidden"), list, {}, {}, 6860, 1000, true);
    actCADShowHatches = makeAction("actCADShowHatches", QStringLiteral("Show Hatches"), cad, {}, QStringLiteral("Enable/Disable Hatches"), 0, 0, true);
    for (QAction* a : { actZoomSel, actZoomInOut, actPan, actScrollBars, actHideEmpty, actShowHidden, actCADShowHatches })
        a->setCheckable(true);
    actCADShowHatches->setChecked(true);

    // Closing with 1 accepts and makes done store the shown drawing; 2 closes without that step.
    bindAction(actOK, [this] { done(1); });
    bindAction(actCancel, [this] { done(2); });
    bindAction(actHelp, [this] {
        // The topic follows the page on show, so the same Help button opens different help on each
        // page.
        HelpSystem::showContext(helpFile_, pager->currentWidget() == tsDrawings ? helpContextDrawing_ : helpContextProject_);
    });
    bindAction(actDefault, [this] {
        if (OnGetDefaults)
            OnGetDefaults(this);
    });
}

// Wraps a command so that each bound action treats help mode and errors alike. The handler is
// moved into the connection and lives as long as it does.
void TdlgAdvDwgMgr_Base::bindAction(QAction* Action, std::function<void()> Handler)
{
    connect(Action, &QAction::triggered, this, [this, Action, Handler = std::move(Handler)] {
        // ShowContextHelp also ends help mode, so the next trigger runs the command again.
        if (helpMode_) {
            ShowContextHelp(ActionHelp(Action));
            return;
        }
        // Nothing may leave through Qt: an error is shown as the manager's commands show theirs,
        // and the manager stays open.
        try {
            Handler();
        } catch (const Exception& e) {
            ShowMessage(QString(), e.message(), mtError, mbOKOnly, 0, mbOK);
        } catch (const std::exception& e) {
            ShowMessage(QString(), QString::fromUtf8(e.what()), mtError, mbOKOnly, 0, mbOK);
        }
    });
}

void TdlgAdvDwgMgr_Base::buildSetupMenu()
{
    mnuSetup = new QMenu(QStringLiteral("Setup"), this);
    mnuSetup->setObjectName(QStringLiteral("mnuSetup"));
    mnuReset = mnuSetup->addAction(QStringLiteral("Reset to Default Values"));
    // The items of this menu are connected directly, not through bindAction, so each handler asks
    // for help mode itself before it acts.
    connect(mnuReset, &QAction::triggered, this, [this] {
        if (ShowContextHelp(4000))
            return;
        if (OnGetDefaults)
            OnGetDefaults(this);
    });
    QMenu* keysMenu = mnuSetup->addMenu(QStringLiteral("Keyboard Shortcuts"));
    mnuSetToTakeoff = keysMenu->addAction(QStringLiteral("Set to Takeoff Window"));
    connect(mnuSetToTakeoff, &QAction::triggered, this, [this] {
        if (!ShowContextHelp(4000))
            SetToTakeoffWindow();
    });
    mnuEditShortcuts = keysMenu->addAction(QStringLiteral("Edit..."));
    connect(mnuEditShortcuts, &QAction::triggered, this, [this] {
        if (ShowContextHelp(4000))
            return;
        // The help file is passed on at each opening, so a later change of it still reaches the
        // editor.
        ShortcutEditor->HelpFile = helpFile_;
        ShortcutEditor->Execute();
    });
    mnuTabDisplay = mnuSetup->addMenu(QStringLiteral("Tab Display"));
    // The action group makes the three tab choices exclusive.
    auto* group = new QActionGroup(this);
    const QString names[] = { QStringLiteral("Default"), QStringLiteral("Project"), QStringLiteral("Drawings") };
    for (int tag = 0; tag < 3; ++tag) {
        QAction* item = mnuTabDisplay->addAction(names[tag]);
        item->setCheckable(true);
        item->setData(tag);
        group->addAction(item);
        mnuTabItems.push_back(item);
        // Choosing an item only records the number; the shown page does not change. The value is
        // saved with the settings and read when a dialog is first shown.
        connect(item, &QAction::triggered, this, [this, tag] { defaultTab_ = tag; });
    }
    mnuTabItems[0]->setChecked(true);
    // Restoring the settings changes defaultTab_ without touching the menu, so the check marks are
    // brought up to date each time it opens.
    connect(mnuTabDisplay, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : mnuTabItems)
            item->setChecked(item->data().toInt() == defaultTab_);
    });
}

void TdlgAdvDwgMgr_Base::buildProjectPage()
{
    auto* page = new QVBoxLayout(tsProject);
    page->setContentsMargins(4, 4, 4, 4);
    pnlProjectToolbars = new QWidget(tsProject);
    pnlProjectToolbars->setObjectName(QStringLiteral("pnlProjectToolbars"));
    pnlProjectToolbars->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bars = new QHBoxLayout(pnlProjectToolbars);
    bars->setContentsMargins(1, 1, 1, 1);
    bars->setSpacing(1);
    atbSetup = makeBar(pnlProjectToolbars, QStringLiteral("Setup"), "atbSetup");
    auto* setupButton = new QToolButton(atbSetup);
    setupButton->setObjectName(QStringLiteral("btnSetup"));
    setupButton->setText(QStringLiteral("Setup"));
    setupButton->setMenu(mnuSetup);
    setupButton->setPopupMode(QToolButton::InstantPopup);
    atbSetup->addWidget(setupButton);
    atbFinish = makeBar(pnlProjectToolbars, QString(), "atbFinish");
    atbFinish->addAction(actOK);
    atbFinish->addAction(actCancel);
    atbFinish->addAction(actHelp);
    bars->addWidget(atbSetup);
    bars->addWidget(atbFinish);
    bars->addStretch();
    page->addWidget(pnlProjectToolbars);

    auto* groups = new QHBoxLayout;
    page->addLayout(groups, 1);

    gbReports = new QGroupBox(QStringLiteral("Reports"), tsProject);
    auto* grid = new QGridLayout(gbReports);
    const QString values[] = { QStringLiteral("Project:"), QStringLiteral("Location:"), QStringLiteral("Estimator:") };
    // Addresses of the member pointers, so one loop can create the widgets and fill the members.
    // Edit1 to Edit3 hold the report values, Edit4 to Edit6 the captions.
    QLabel** labels[] = { &Label1, &Label2, &Label3 };
    QLineEdit** valueEdits[] = { &Edit1, &Edit2, &Edit3 };
    QLineEdit** captionEdits[] = { &Edit4, &Edit5, &Edit6 };
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(values[i], gbReports);
        (*labels[i])->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        *valueEdits[i] = new QLineEdit(gbReports);
        (*valueEdits[i])->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        grid->addWidget(*labels[i], i, 0);
        grid->addWidget(*valueEdits[i], i, 1);
    }
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(QStringLiteral("Report Line %1 Caption:").arg(i + 1), gbReports);
        *captionEdits[i] = new QLineEdit(values[i], gbReports);
        (*captionEdits[i])->setObjectName(QStringLiteral("Edit%1").arg(i + 4));
        grid->addWidget(caption, 3 + i, 0);
        grid->addWidget(*captionEdits[i], 3 + i, 1);
        // Each caption edit drives the label beside its value: typing in Edit4 rewrites Label1 at
        // once.
        QLabel* label = *labels[i];
        connect(*captionEdits[i], &QLineEdit::textChanged, label, &QLabel::setText);
    }
    cbShowReportTitle = new QCheckBox(QStringLiteral("Show Report Title Dialog"), gbReports);
    cbShowReportTitle->setChecked(true);
    grid->addWidget(cbShowReportTitle, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    groups->addWidget(gbReports, 1);

    gbInitial = new QGroupBox(QStringLiteral("Initial Drawing Settings"), tsProject);
    gbInitial->setObjectName(QStringLiteral("gbInitial"));
    auto* initial = new QVBoxLayout(gbInitial);
    rgUnits = new QGroupBox(QStringLiteral("Scale Units"), gbInitial);
    bgUnits = new QButtonGroup(this);
    auto* unitsLayout = new QVBoxLayout(rgUnits);
    const QString units[] = { QStringLiteral("English Architectural"), QStringLiteral("English Engineering"), QStringLiteral("Metric") };
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(units[i], rgUnits);
        // The button id is the units index, which UnitsIndexToUnits turns into the units value.
        bgUnits->addButton(b, i);
        unitsLayout->addWidget(b);
    }
    bgUnits->button(0)->setChecked(true);
    initial->addWidget(rgUnits);
    cbUseDualScales = new QCheckBox(QStringLiteral("Use Dual Scales"), gbInitial);
    cbUseDualScales->setChecked(true);
    initial->addWidget(cbUseDualScales);
    rgDualScales = new QGroupBox(QStringLiteral("Dual Scales"), gbInitial);
    bgDualScales = new QButtonGroup(this);
    auto* dualLayout = new QHBoxLayout(rgDualScales);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(i == 0 ? QStringLiteral("On") : QStringLiteral("Off"), rgDualScales);
        bgDualScales->addButton(b, i);
        dualLayout->addWidget(b);
    }
    bgDualScales->button(0)->setChecked(true);
    initial->addWidget(rgDualScales);
    gbRounding = new QGroupBox(QStringLiteral("Rounding"), gbInitial);
    auto* rounding = new QHBoxLayout(gbRounding);
    rounding->addWidget(new QLabel(QStringLiteral("Length Rounding:"), gbRounding));
    cmbRounding = new TKroAdvRoundingCombo(gbRounding);
    cmbRounding->setObjectName(QStringLiteral("cmbRounding"));
    // A starting list only; choosing or setting the units loads another one through
    // reloadProjectRounding.
    cmbRounding->LoadList(1);
    rounding->addWidget(cmbRounding, 1);
    cbRoundUp = new QCheckBox(QStringLiteral("Round Up"), gbRounding);
    cbRoundUp->setObjectName(QStringLiteral("cbRoundUp"));
    rounding->addWidget(cbRoundUp);
    initial->addWidget(gbRounding);
    initial->addStretch();
    groups->addWidget(gbInitial, 1);

    connect(cbUseDualScales, &QCheckBox::toggled, this, [this](bool on) {
        // When the click was meant for help, helpClick has put the box back, so the group must
        // keep its state too.
        if (helpClick(cbUseDualScales, 6030))
            return;
        rgDualScales->setEnabled(on);
    });
    connect(bgUnits, &QButtonGroup::idClicked, this, [this](int id) {
        // The radio button has already changed when this runs. In help mode the last accepted
        // button, kept in unitsIndex_, is checked again; setChecked does not emit idClicked, so
        // this handler does not run twice.
        if (ShowContextHelp(6500)) {
            bgUnits->button(unitsIndex_)->setChecked(true);
            return;
        }
        unitsIndex_ = id;
        reloadProjectRounding(UnitsIndexToUnits(id));
    });
    connect(bgDualScales, &QButtonGroup::idClicked, this, [this](int id) {
        // The same undo as for the units, with dualScaleIndex_ as the last accepted choice.
        if (ShowContextHelp(6520)) {
            bgDualScales->button(dualScaleIndex_)->setChecked(true);
            return;
        }
        dualScaleIndex_ = id;
    });
    // These two boxes need no action of their own when toggled; the connections exist only to
    // answer and undo a click in help mode.
    connect(cbRoundUp, &QCheckBox::toggled, this, [this] { helpClick(cbRoundUp, 6510); });
    connect(cbShowReportTitle, &QCheckBox::toggled, this, [this] { helpClick(cbShowReportTitle, 6020); });
}

// Returns true when the click was used for help. The toggle has already happened by then, so a box
// that was checked and got cleared is checked again.
bool TdlgAdvDwgMgr_Base::helpClick(QCheckBox* Box, int HelpContext)
{
    if (!ShowContextHelp(HelpContext))
        return false;
    // ShowContextHelp has already ended help mode, so without the block the second toggle would
    // count as a real change by the user.
    const QSignalBlocker block(Box);
    Box->setChecked(!Box->isChecked());
    return true;
}

void TdlgAdvDwgMgr_Base::buildDrawingsShell()
{
    auto* page = new QVBoxLayout(tsDrawings);
    page->setContentsMargins(4, 4, 4, 4);
    pnlDrawingToolbars = new QWidget(tsDrawings);
    pnlDrawingToolbars->setObjectName(QStringLiteral("pnlDrawingToolbars"));
    pnlDrawingToolbars->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(pnlDrawingToolbars);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(1);
    drawingBars1_ = new QHBoxLayout;
    drawingBars2_ = new QHBoxLayout;
    drawingBars3_ = new QHBoxLayout;
    // Each row ends with a stretch that pushes its bars to the left. New bars therefore go in
    // front of the last item.
    for (QHBoxLayout* row : { drawingBars1_, drawingBars2_, drawingBars3_ }) {
        row->setSpacing(1);
        row->addStretch();
        rows->addLayout(row);
    }
    auto* bars = drawingBars1_;
    atbHidden = makeBar(pnlDrawingToolbars, QStringLiteral("Hidden"), "atbHidden");
    atbHidden->addAction(actUndeleteAll);
    atbHidden->addAction(actDeleteAll);
    atbHidden->addAction(actShowHidden);
    atbDrawing = makeBar(pnlDrawingToolbars, QStringLiteral("Drawing"), "atbDrawing");
    atbDrawing->addAction(actDrawingInfo);
    atbDrawing->addAction(actOpenDrawing);
    atbDrawing->addAction(actScaleDrawing);
    atbDrawing->addAction(actRotateDrawing);
    bars->insertWidget(0, atbHidden);
    bars->insertWidget(1, atbDrawing);
    page->addWidget(pnlDrawingToolbars);
}

void TdlgAdvDwgMgr_Base::reloadProjectRounding(int Units)
{
    // Refilling the combo box is not a choice by the user, so its signals are held back.
    const QSignalBlocker block(cmbRounding);
    cmbRounding->LoadList(Units);
}

// Shows a message and returns the button chosen. When MessageFunction is set it replaces the
// dialog completely and its result is passed on.
int TdlgAdvDwgMgr_Base::ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type,
    TMsgDlgButtons Buttons, int HelpContext, TMsgDlgBtn DefaultButton)
{
    if (MessageFunction)
        return MessageFunction(Caption, Text, Type, Buttons, HelpContext, DefaultButton);
    MessageDlg->HelpFile = helpFile_;
    return MessageDlg->KroMessageDlg(Caption, Text, Type, Buttons, HelpContext, DefaultButton);
}

// ---------------------------------------------------------------------------------------------
// Settings

QString TdlgAdvDwgMgr_Base::INIFile() const
{
    return FormPosSaver1->IniName();
}

void TdlgAdvDwgMgr_Base::SetINIFile(const QString& Value)
{
    FormPosSaver1->SetIniName(Value);
    // The shortcut editor uses the same file but keeps the section given to it in the constructor.
    ShortcutEditor->SetINIFile(Value);
}

QString TdlgAdvDwgMgr_Base::INISection() const
{
    return FormPosSaver1->IniSection();
}

void TdlgAdvDwgMgr_Base::SetINISection(const QString& Value)
{
    FormPosSaver1->SetIniSection(Value);
}

QString TdlgAdvDwgMgr_Base::RegKey() const
{
    return FormPosSaver1->RegKey();
}

void TdlgAdvDwgMgr_Base::SetRegKey(const QString& Value)
{
    FormPosSaver1->SetRegKey(Value);
}

bool TdlgAdvDwgMgr_Base::UseINI() const
{
    // The saver stores the opposite flag, so the value is inverted both here and in the setter.
    return !FormPosSaver1->UseRegistry();
}

void TdlgAdvDwgMgr_Base::SetUseINI(bool Value)
{
    FormPosSaver1->SetUseRegistry(!Value);
    // The editor is switched together with the window settings so that both use the same kind of
    // storage.
    ShortcutEditor->SetUseRegistry(!Value);
}

// Called by the position saver during Restore. Values outside their range fall back to a usable
// one instead of reaching the window code.
void TdlgAdvDwgMgr_Base::RestoreSettings(TKroSaver* Sender)
{
    const int dpi = Sender->restoreInteger(QStringLiteral("Last Screen Pixels per Inch"), currentDPI_);
    // Accepts 1 to 10000. Other values become the current resolution, which makes showEvent skip
    // the rescaling.
    lastDPI_ = dpi > 0 && dpi <= 10000 ? dpi : currentDPI_;
    const int tab = Sender->restoreInteger(QStringLiteral("Default Tab"), 0);
    defaultTab_ = tab >= 0 && tab <= 2 ? tab : 0;
    std::vector<TKroShortcutSetting> shortcuts;
    std::vector<QAction*> owners;
    // The two lists are filled in the same order, so entry i of one belongs to entry i of the
    // other after the restore.
    for (QAction* a : actions_) {
        shortcuts.push_back({ a->text(), ActionTag(a), a->isVisible(), KeySequenceToShortCut(a->shortcut()) });
        owners.push_back(a);
    }
    RestoreShortcuts(*Sender, shortcuts);
    for (std::size_t i = 0; i < owners.size(); ++i) {
        // An entry that is not Stored leaves its action's present key alone.
        if (shortcuts[i].Stored())
            owners[i]->setShortcut(ShortCutToKeySequence(shortcuts[i].ShortCut));
    }
}

void TdlgAdvDwgMgr_Base::SaveSettings(TKroSaver* Sender)
{
    // Written so that the next restore can tell which resolution the saved rectangle belongs to.
    Sender->saveInteger(QStringLiteral("Last Screen Pixels per Inch"), currentDPI_);
    Sender->saveInteger(QStringLiteral("Default Tab"), defaultTab_);
    std::vector<TKroShortcutSetting> shortcuts;
    for (QAction* a : actions_)
        shortcuts.push_back({ a->text(), ActionTag(a), a->isVisible(), KeySequenceToShortCut(a->shortcut()) });
    SaveShortcuts(*Sender, shortcuts);
}

// The restore, the placement and the choice of page happen at the first show only; later shows
// keep the window as the user left it.
void TdlgAdvDwgMgr_Base::showEvent(QShowEvent* event)
{
    if (!shownOnce_) {
        shownOnce_ = true;
        // Read again because the resolution found in the constructor may be out of date by the
        // time the window appears.
        currentDPI_ = ScreenInfo::current().pixelsPerInch;
        // The saved rectangle is in the pixels of the screen it was saved on.
        FormPosSaver1->PixelsPerInch = currentDPI_;
        // Without a file name nothing is restored here, and done saves nothing either.
        if (!FormPosSaver1->IniName().isEmpty())
            FormPosSaver1->Restore();
        TRect& r = FormPosSaver1->WindowPlacement.rcNormalPosition;
        // Rescales only a rectangle that was really restored and comes from another resolution.
        // From 96 to 144 the factor is 1.5: left 100 and width 1000 become 150 and 1500, so right
        // is 1650.
        if (lastDPI_ != currentDPI_ && lastDPI_ > 0 && !FormPosSaver1->FirstRestore) {
            const double k = static_cast<double>(currentDPI_) / lastDPI_;
            // Width and height are worked out before Left and Top change, because they are
            // measured from them.
            const int width = static_cast<int>(std::lround(r.width() * k));
            const int height = static_cast<int>(std::lround(r.height() * k));
            r.Left = static_cast<int>(std::lround(r.Left * k));
            r.Top = static_cast<int>(std::lround(r.Top * k));
            r.Right = r.Left + width;
            r.Bottom = r.Top + height;
        }
        // An empty rectangle is not applied, since it would give the window no size.
        if (!FormPosSaver1->IniName().isEmpty() && r.width() > 0 && r.height() > 0)
            FormPosSaver1->ApplyPlacement(this);
        // Choices 1 and 2 name a page directly. The remaining choice, 0, goes back to the last
        // tab, with anything other than 1 leading to the project page.
        int page = 0;
        if (defaultTab_ == 1)
            page = 0;
        else if (defaultTab_ == 2)
            page = 1;
        else
            page = lastTab_ == 1 ? 1 : 0;
        loading_ = false;
        // Setting the index the pager already has emits no signal, so PageChanged is called
        // directly in that case. Otherwise the toolbars would not be arranged at first show.
        if (pager->currentIndex() == page)
            PageChanged(page);
        else
            pager->setCurrentIndex(page);
        // Called once, after the settings are restored and the page is set up.
        OnFormShown();
    }
    QDialog::showEvent(event);
}

// QDialog's accept and reject also end here, so each of these ways of closing saves the settings.
// Only result 1 stores the shown drawing, and that comes before lastDrawing_ is reset.
void TdlgAdvDwgMgr_Base::done(int r)
{
    if (r == 1)
        StoreShownDrawing();
    lastDrawing_ = -1;
    // A dialog that was never shown has not restored anything, and saving it would overwrite the
    // stored settings with starting values.
    if (shownOnce_ && !FormPosSaver1->IniName().isEmpty()) {
        FormPosSaver1->PixelsPerInch = currentDPI_;
        FormPosSaver1->Save();
    }
    QDialog::done(r);
}

void TdlgAdvDwgMgr_Base::PageChanged(int Index)
{
    if (Index == 0) {
        ArrangeProjectToolbars();
        // The project page opens with the cursor in the first caption edit.
        Edit4->setFocus();
    } else {
        ArrangeDrawingToolbars();
    }
}

void TdlgAdvDwgMgr_Base::ArrangeProjectToolbars()
{
    // Inserting a widget into a layout takes it out of the one it was in, so these calls bring the
    // two shared bars back from the drawings page.
    auto* bars = static_cast<QHBoxLayout*>(pnlProjectToolbars->layout());
    bars->insertWidget(0, atbSetup);
    bars->insertWidget(1, atbFinish);
}

// Expects the two bars to come from the project page, as they do when the user switches. With only
// the hidden and drawing bars in the row the count is 3, so setup goes to 2, finish to 3, and the
// stretch stays last.
void TdlgAdvDwgMgr_Base::ArrangeDrawingToolbars()
{
    const int at = drawingBars1_->count() - 1; // before the stretch
    drawingBars1_->insertWidget(at, atbSetup);
    drawingBars1_->insertWidget(at + 1, atbFinish);
}

void TdlgAdvDwgMgr_Base::EnableDrawingControls(bool Enabled)
{
    // True keeps the action's present state, so this call can switch scaling off but does not
    // switch it on.
    actScaleDrawing->setEnabled(Enabled && actScaleDrawing->isEnabled());
}

// Callers put this first and stop when it returns true. It serves one click: the topic is shown
// and help mode ends, while outside help mode it does nothing and returns false.
bool TdlgAdvDwgMgr_Base::ShowContextHelp(int HelpContext)
{
    if (!helpMode_)
        return false;
    HelpSystem::showContext(helpFile_, HelpContext);
    SetHelpMode(false);
    return true;
}

void TdlgAdvDwgMgr_Base::SetHelpMode(bool Value)
{
    helpMode_ = Value;
    // The cursor is the visible sign of the mode, so the flag and the cursor are changed together
    // here.
    if (Value)
        setCursor(Qt::WhatsThisCursor);
    else
        unsetCursor();
}

void TdlgAdvDwgMgr_Base::AssignShortcut(QAction* Action, TShortCut Value)
{
    // Zero stands for no shortcut and leaves the action's present key as it is.
    if (Value == 0)
        return;
    const QKeySequence keys = ShortCutToKeySequence(Value);
    // A key is taken away from the other actions first, because Qt treats a key shared by two
    // enabled actions as ambiguous and triggers neither. The last assignment therefore wins.
    for (QAction* a : actions_) {
        if (a != Action && a->shortcut() == keys)
            a->setShortcut(QKeySequence());
    }
    Action->setShortcut(keys);
}

// Asks the caller for a key by object name for each visible action with a tag from 0 to 999.
// Without a handler nothing changes.
void TdlgAdvDwgMgr_Base::SetToTakeoffWindow()
{
    if (!OnGetShortcut)
        return;
    for (QAction* a : actions_) {
        const int tag = ActionTag(a);
        if (tag < 0 || tag > 999 || !a->isVisible())
            continue;
        // Starts at 0 for each action, so one the handler does not answer keeps its shortcut.
        int value = 0;
        OnGetShortcut(a->objectName(), value, this);
        AssignShortcut(a, static_cast<TShortCut>(value));
    }
}

// ---------------------------------------------------------------------------------------------
// Project page properties

QString TdlgAdvDwgMgr_Base::Job() const { return Edit1->text(); }
void TdlgAdvDwgMgr_Base::SetJob(const QString& Value) { Edit1->setText(Value); }
QString TdlgAdvDwgMgr_Base::Location() const { return Edit2->text(); }
void TdlgAdvDwgMgr_Base::SetLocation(const QString& Value) { Edit2->setText(Value); }
QString TdlgAdvDwgMgr_Base::Measurement() const { return Edit3->text(); }
void TdlgAdvDwgMgr_Base::SetMeasurement(const QString& Value) { Edit3->setText(Value); }
QString TdlgAdvDwgMgr_Base::PrintCaption1() const { return Edit4->text(); }
// The label is set as well, because QLineEdit emits textChanged only when the text really differs.
void TdlgAdvDwgMgr_Base::SetPrintCaption1(const QString& Value) { Edit4->setText(Value); Label1->setText(Value); }
QString TdlgAdvDwgMgr_Base::PrintCaption2() const { return Edit5->text(); }
void TdlgAdvDwgMgr_Base::SetPrintCaption2(const QString& Value) { Edit5->setText(Value); Label2->setText(Value); }
QString TdlgAdvDwgMgr_Base::PrintCaption3() const { return Edit6->text(); }
void TdlgAdvDwgMgr_Base::SetPrintCaption3(const QString& Value) { Edit6->setText(Value); Label3->setText(Value); }
bool TdlgAdvDwgMgr_Base::ShowReportTitleDialog() const { return cbShowReportTitle->isChecked(); }

void TdlgAdvDwgMgr_Base::SetShowReportTitleDialog(bool Value)
{
    // With signals on, a value set by code during help mode would be taken for a click and undone.
    const QSignalBlocker block(cbShowReportTitle);
    cbShowReportTitle->setChecked(Value);
}

int TdlgAdvDwgMgr_Base::DefaultUnits() const
{
    return UnitsIndexToUnits(bgUnits->checkedId());
}

void TdlgAdvDwgMgr_Base::SetDefaultUnits(int Value)
{
    // setChecked does not run the idClicked handler, so the remembered index and the rounding list
    // are brought up to date here.
    unitsIndex_ = UnitsToUnitsIndex(Value);
    bgUnits->button(unitsIndex_)->setChecked(true);
    reloadProjectRounding(Value);
}

int TdlgAdvDwgMgr_Base::DefaultLengthRounding() const { return cmbRounding->GetRounding(); }

void TdlgAdvDwgMgr_Base::SetDefaultLengthRounding(int Value)
{
    const QSignalBlocker block(cmbRounding);
    cmbRounding->SetRounding(Value);
}

bool TdlgAdvDwgMgr_Base::DefaultRoundUp() const { return cbRoundUp->isChecked(); }

void TdlgAdvDwgMgr_Base::SetDefaultRoundUp(bool Value)
{
    const QSignalBlocker block(cbRoundUp);
    cbRoundUp->setChecked(Value);
}

bool TdlgAdvDwgMgr_Base::DualScale() const { return cbUseDualScales->isChecked(); }

void TdlgAdvDwgMgr_Base::SetDualScale(bool Value)
{
    // The blocked signal also skips the handler that enables the dual scale group, so this setter
    // leaves the group as it was.
    const QSignalBlocker block(cbUseDualScales);
    cbUseDualScales->setChecked(Value);
}

// Reads the same check box as DualScale, so the two properties share one value.
bool TdlgAdvDwgMgr_Base::UseDualScaleDefault() const { return cbUseDualScales->isChecked(); }

void TdlgAdvDwgMgr_Base::SetUseDualScaleDefault(bool Value)
{
    SetDualScale(Value);
    // Does what the blocked toggle handler would have done: the On and Off buttons are usable only
    // while dual scales are in use.
    rgDualScales->setEnabled(Value);
}

// Id 0 is the On button, so true means On.
bool TdlgAdvDwgMgr_Base::DualScaleDefault() const { return bgDualScales->checkedId() == 0; }

void TdlgAdvDwgMgr_Base::SetDualScaleDefault(bool Value)
{
    // The index is remembered so that a help click on these buttons can return to the value set
    // here.
    dualScaleIndex_ = Value ? 0 : 1;
    bgDualScales->button(dualScaleIndex_)->setChecked(true);
}

int TdlgAdvDwgMgr_Base::VisibleTab() const { return pager->currentIndex(); }

bool TdlgAdvDwgMgr_Base::DrawingDualScale() const { return drawingList_->DualScale(); }

int TdlgAdvDwgMgr_Base::GetCellCount(int DrawingNo) const { return rules_->GetCellCount(DrawingNo); }

void TdlgAdvDwgMgr_Base::SetCellCount(int DrawingNo, int Value) { rules_->SetCellCount(DrawingNo, Value); }

int TdlgAdvDwgMgr_Base::Style() const { return FormStyler->Style(); }

void TdlgAdvDwgMgr_Base::SetStyle(int Value)
{
    // The styler is called only for a real change, but the colours and captions below are applied
    // each time.
    if (FormStyler->Style() != Value)
        FormStyler->SetStyle(Value);
    ApplyStyleLook(Value);
}

namespace {

// Toolbar caption colours by style: caption, text (none: the styler's own).
struct BarColors {
    int style;
    QColor caption;
    QColor text;
};

// Looked up by style number, so the order of the rows does not matter. A style without a row, such
// as 18, leaves the toolbars without a style sheet of their own.
const BarColors kBarColors[] = {
    { 13, QColor(220, 233, 246), QColor(30, 57, 91) }, { 14, QColor(237, 239, 242), QColor(88, 95, 103) },
    { 15, QColor(167, 167, 167), QColor(36, 36, 36) }, { 16, QColor(245, 246, 247), QColor(0, 0, 0) },
    { 20, QColor(245, 246, 247), QColor(0, 0, 0) }, { 17, QColor(243, 243, 243), QColor(72, 70, 68) },
    { 19, QColor(250, 250, 250), QColor(0, 0, 0) }, { 21, QColor(178, 178, 178), QColor(0, 0, 0) },
    { 22, QColor(54, 54, 54), QColor(255, 255, 255) }, { 23, QColor(255, 255, 255), QColor(0, 0, 0) },
    { 24, QColor(255, 255, 255), QColor(72, 70, 68) }, { 25, QColor(190, 187, 184), QColor(37, 36, 35) },
    { 26, QColor(59, 59, 59), QColor(255, 255, 255) },
};

} // namespace

// Derives three things from the style number: capital or mixed-case captions, the File button's
// colour and the toolbar colours. Styles 13 to 15 show Project where the others show PROJECT, and
// 17 to 19 give a green button instead of a blue one.
void TdlgAdvDwgMgr_Base::ApplyStyleLook(int AStyle)
{
    const bool office2010 = AStyle >= 13 && AStyle <= 15;
    btnFile->setText(office2010 ? QStringLiteral("File") : QStringLiteral("FILE"));
    pager->setTabText(0, office2010 ? QStringLiteral("Project") : QStringLiteral("PROJECT"));
    pager->setTabText(1, office2010 ? QStringLiteral("Drawings") : QStringLiteral("DRAWINGS"));
    const bool office2013 = AStyle >= 17 && AStyle <= 19;
    fileColor_ = office2013 ? QColor(33, 115, 70) : QColor(0, 114, 198);
    // The colour name is written as a number sign and six hexadecimal digits, which the style
    // sheet accepts directly.
    btnFile->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; padding: 3px 14px; "
                                          "border: none; } QToolButton::menu-indicator { image: none; }")
                               .arg(fileColor_.name()));
    // Stays empty when no row matches, and setting an empty style sheet removes the colours of an
    // earlier style.
    QString bars;
    for (const BarColors& c : kBarColors) {
        if (c.style == AStyle)
            bars = QStringLiteral("QToolBar { background: %1; border: none; } QToolBar QToolButton { color: %2; }")
                       .arg(c.caption.name(), c.text.name());
    }
    // The search goes through all levels below the dialog, so the bars of both pages are coloured,
    // including the two that move between them.
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setStyleSheet(bars);
}

} // namespace zorvex
