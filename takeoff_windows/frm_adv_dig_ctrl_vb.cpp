#include "takeoff_windows/frm_adv_dig_ctrl_vb.h"
#include "platform/core/exception.h"

#include "foundation/color_names.h"
#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "foundation/shortcut_text.h"
#include "foundation/theme_manager.h"
#include "platform/help/help_system.h"
#include "takeoff_model/adv_fill_style.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/frm_adv_style_set.h"
#include "takeoff_windows/takeoff_arithmetic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace zorvex {

namespace {

constexpr int TakeoffHelpContext = 182;

// Every node of a tree model, depth first.
void forEachNode(QStandardItem* item, const std::function<bool(QStandardItem*)>& f)
{
    if (!item)
        return;
    if (!f(item))
        return;
    for (int r = 0; r < item->rowCount(); ++r)
        forEachNode(item->child(r), f);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TKroStatusPanels::TKroStatusPanels(int Count, QWidget* parent)
    : QWidget(parent)
{
    for (int i = 0; i < Count; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(3);
        panels_.push_back(panel);
        widths_.push_back(0);
    }
    setFixedHeight(fontMetrics().height() + 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TKroStatusPanels::SetWidth(int Index, int Width)
{
    widths_[std::size_t(Index)] = std::max(0, Width);
    relayout();
}

int TKroStatusPanels::Width(int Index) const
{
    return Panel(Index)->width();
}

void TKroStatusPanels::relayout()
{
    // Panels side by side with a gap of two pixels; the last one takes what is left.
    int x = 2;
    const int h = height() - 2;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        const int w = last ? std::max(0, width() - x - 2) : widths_[i];
        panels_[i]->setGeometry(x, 1, w, h);
        panels_[i]->setVisible(w > 0);
        x += w + (w > 0 ? 2 : 0);
    }
}

void TKroStatusPanels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize(this);
    relayout();
}

// ---------------------------------------------------------------------------------------------

TfrmAdvDigCtrl_VB::TfrmAdvDigCtrl_VB(std::unique_ptr<TKroAdvCustomDrawListVB> Engine, QWidget* parent)
    : QDialog(parent)
    , drawList_(std::move(Engine))
{
    setObjectName(QStringLiteral("frmAdvDigCtrl_VB"));
    setWindowTitle(QStringLiteral("Digitizer Control"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    afsTakeoff = new TAdvFormStyler(this);

    KroStyleSet1 = std::make_unique<TKroAdvStyleSet>(this);
    KroStyleSet1->Caption = QStringLiteral("Style Sets");
    KroStyleSet1->SetINISection(QStringLiteral("Styles"));
    StyleLegendDlg = std::make_unique<TAdvStyleLegendDlg>(this);
    StyleLegendDlg->Caption = QStringLiteral("Style Legend");
    StyleLegendDlg->SetINISection(QStringLiteral("Style Legend"));
    StyleLegendDlg->SetStyleset(KroStyleSet1.get());
    ShortcutEditorDlg1 = std::make_unique<TAdvShortcutEditorDlg>(this);
    ShortcutEditorDlg1->Caption = QStringLiteral("Edit Keyboard Shortcuts");
    ShortcutEditorDlg1->SetINISection(QStringLiteral("Shortcut Editor"));
    SelectColorDlg1 = std::make_unique<TSelectColorDlg>(this);
    SelectColorDlg1->Caption = QStringLiteral("Select Color");
    SelectColorDlg1->SetINISection(QStringLiteral("Color Lookup"));
    AnnotateDlg = std::make_unique<TKroAdvAnnotateDlg>(this);
    AnnotateDlg->SelectColorDlg = SelectColorDlg1.get();
    KroAdvMessageDlg = std::make_unique<TKroAdvMessageDlg>(this);
    KroAdvMessageDlg->SetFormStyler(afsTakeoff);
    KroStyleSet1->SelectColorDialog = SelectColorDlg1.get();
    const TKroMessageDialogEvent messages = messageHandler();
    KroStyleSet1->OnMessage = messages;
    StyleLegendDlg->OnMessageEvent = messages;
    ShortcutEditorDlg1->OnMessageEvent = messages;
    SelectColorDlg1->OnMessageEvent = messages;
    AnnotateDlg->OnMessageEvent = messages;
    drawList_->OnMessageEvent = messages;
    drawList_->SetStyleControl(KroStyleSet1.get());

    buildActions();
    buildMenus();
    buildPanels();
    buildToolbars();
    connectControls();

    ShortcutEditorDlg1->SetActionList(alMain);
    const TShortCut reserved[] = {
        ShortCut(0x70, false, false, false), // F1
        ShortCut('F', false, false, true), ShortCut(0x73, false, false, true), // Alt+F4
        ShortCut('C', false, true, false), ShortCut('S', false, true, false), ShortCut('V', false, true, false),
        ShortCut('X', false, true, false), ShortCut(0x60, false, true, false), // Ctrl+Num 0
    };
    for (int i = 0; i < 8; ++i)
        ShortcutEditorDlg1->setUsedShortCuts(i, reserved[i]);
    ShortcutEditorDlg1->UsedShortCutsSize = 8;

    FormPosSaver1 = new TFormPosSaver(this);
    FormPosSaver1->SetHookShowClose(false);
    FormPosSaver1->SetDefaultCenter(false);
    FormPosSaver1->DefaultLeft = 25;
    FormPosSaver1->DefaultTop = 100;
    FormPosSaver1->DefaultWidth = 590;
    FormPosSaver1->DefaultHeight = 411;
    FormPosSaver1->Restoring = [this](TKroSaver* s) { RestoreSettings(s); };
    FormPosSaver1->Saving = [this](TKroSaver* s) { SaveSettings(s); };
    KroSaver3 = new TKroSaver(this);
    KroSaver3->SetIniSection(QStringLiteral("Keyboard Shortcuts"));

    timAutoHide = new QTimer(this);
    timAutoHide->setSingleShot(true);
    connect(timAutoHide, &QTimer::timeout, this, [this] { autoHideTick(); });

    Edit1->setText(QStringLiteral("0"));
    Edit2->setText(QStringLiteral("0.0"));
    Edit3->setText(QStringLiteral("0.0"));
    SetSelectionColor(TKroDigCtrlSettings::DefaultSelectionColor);
    afsTakeoff->SetStyle(ThemeManager::Windows10);
    resize(ScaleToScreen(590), ScaleToScreen(411));
}

TfrmAdvDigCtrl_VB::~TfrmAdvDigCtrl_VB()
{
    destroying_ = true;
    timAutoHide->stop();
    if (StyleLegendDlg)
        StyleLegendDlg->StyleLegendClose();
    // The machine holds the engine and the window; it goes first.
    machine_.reset();
}

void TfrmAdvDigCtrl_VB::SetMachine(std::unique_ptr<TKroDigCtrlMachine> Machine)
{
    machine_ = std::move(Machine);
    DisplayChanged();
}

TKroMessageDialogEvent TfrmAdvDigCtrl_VB::messageHandler()
{
    return [this](const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
               int HelpContext, TMsgDlgBtn DefaultButton, int& Result,
               TSender) { Result = ShowMessage(Caption, Text, Type, Buttons, HelpContext, DefaultButton); };
}

QAction* TfrmAdvDigCtrl_VB::makeAction(
    const QString& Caption, const QString& Category, const QKeySequence& Shortcut, int Tag, const QString& Hint)
{
    auto* a = new QAction(Caption, this);
    a->setProperty(kActionCategoryProperty, Category);
    a->setProperty(kActionTagProperty, Tag);
    if (!Shortcut.isEmpty())
        a->setShortcut(Shortcut);
    designShortcuts_[a] = Shortcut;
    if (!Hint.isEmpty()) {
        a->setToolTip(Hint);
        a->setStatusTip(Hint);
    }
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    alMain << a;
    return a;
}

void TfrmAdvDigCtrl_VB::bindAction(QAction* Action, std::function<void()> Handler)
{
    connect(Action, &QAction::triggered, this, [this, Action, Handler = std::move(Handler)] {
        if (contextHelp_) {
            const auto it = helpContexts_.find(Action);
            ShowHelpInHelpMode(it == helpContexts_.end() ? TakeoffHelpContext : it->second);
            DisplayChanged();
            return;
        }
        if (!machine_)
            return;
        guarded([&] {
            Handler();
            DisplayChanged();
        });
    });
}

void TfrmAdvDigCtrl_VB::guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& e) {
        if (!isVisible()) {
            const auto* error = dynamic_cast<const Exception*>(&e);
            ShowMessage(QString(), error ? error->message() : QString::fromUtf8(e.what()), mtError, mbOKOnly, 0, mbOK);
            return;
        }
        if (!pendingError_)
            pendingError_ = std::current_exception();
        // Closed once the handler's caller, which may be painting, is done with the window.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible())
                    done(mrCancel);
            },
            Qt::QueuedConnection);
    }
}

void TfrmAdvDigCtrl_VB::buildActions()
{
    const QString takeoff = QStringLiteral("Takeoff");
    const QString file = QStringLiteral("File");
    const QString styles = QStringLiteral("Styles");
    const QString view = QStringLiteral("View");
    actCloseArea_EndLine = makeAction(QStringLiteral("&Close Area/End Line"), takeoff, QKeySequence(Qt::Key_Return), 0);
    actDeleteLast = makeAction(QStringLiteral("&Delete Last Point"), takeoff, QKeySequence(Qt::Key_Backspace), 0,
        QStringLiteral("Delete last point"));
    actDeleteAll = makeAction(QStringLiteral("Delete &All Points"), takeoff, QKeySequence(), 0);
    actResumeDrawing = makeAction(QStringLiteral("&ResumeDrawing"), takeoff, QKeySequence(), 0);
    actResumeDrawing->setVisible(false);
    actArc = makeAction(
        QStringLiteral("Arc"), takeoff, QKeySequence(Qt::ALT | Qt::Key_A), 0, QStringLiteral("Draw an arc"));
    actNegative = makeAction(QStringLiteral("Negative area or line"), takeoff,
        QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), 0, QStringLiteral("Negative area or line "));
    actPositive = makeAction(QStringLiteral("Positive area or line"), takeoff,
        QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), 0, QStringLiteral("Positive area or line "));
    actCircle = makeAction(
        QStringLiteral("Circle"), takeoff, QKeySequence(Qt::ALT | Qt::Key_C), 0, QStringLiteral("Draw a circle"));
    actRectangle = makeAction(
        QStringLiteral("Rectangle"), takeoff, QKeySequence(Qt::ALT | Qt::Key_R), 0, QStringLiteral("Draw a rectangle"));
    actClose = makeAction(QStringLiteral("&Close (OK)"), file, QKeySequence(Qt::CTRL | Qt::Key_F4), -1,
        QStringLiteral("Close window and accept changes"));
    actCancel = makeAction(QStringLiteral("E&xit (Cancel)"), file, QKeySequence(Qt::ALT | Qt::Key_F4), -1,
        QStringLiteral("Close window and cancel changes"));
    actAnnotate = makeAction(QStringLiteral("Comment"), takeoff, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), 0,
        QStringLiteral("Add a comment to the takeoff"));
    actHighlight = makeAction(
        QStringLiteral("Highlight"), takeoff, QKeySequence(), 0, QStringLiteral("Highlight area on drawing"));
    actChangeStyles = makeAction(
        QStringLiteral("Edit Styles"), styles, QKeySequence(), 0, QStringLiteral("Add/Edit/Delete Styles"));
    actStyleShowPalette = makeAction(QStringLiteral("Show Style Palette"), styles, QKeySequence(), 0);
    actStyleHidePalette = makeAction(QStringLiteral("Hide Style Palette"), styles, QKeySequence(), 0);
    actStyleAutohidePalette = makeAction(QStringLiteral("Autohide Style Palette"), styles, QKeySequence(), 0);
    actStopTakeoff = makeAction(QStringLiteral("Stop Takeoff"), takeoff, QKeySequence(Qt::Key_End), 0);
    actSelectObject
        = makeAction(QStringLiteral("Select Object"), takeoff, QKeySequence(), 0, QStringLiteral("Select Object"));
    actTOHelp = makeAction(QStringLiteral("Help on Takeoff Window..."), QString(), QKeySequence(), 0);
    actTOHelp->setIconText(QStringLiteral("Help"));
    actNegative->setIconText(QStringLiteral("Negative"));
    actPositive->setIconText(QStringLiteral("Positive"));
    actDeleteLast->setIconText(QStringLiteral("Delete Last"));
    actSelectObject->setIconText(QStringLiteral("Select"));
    actViewTakeoffAll = makeAction(QStringLiteral("All"), view, QKeySequence(), 0);
    actViewTakeoffCurrent = makeAction(QStringLiteral("Current"), view, QKeySequence(), 0);
    actTOEdit = makeAction(QStringLiteral("Edit Annotation..."), QString(), QKeySequence(), 0);
    actToDelSelObj = makeAction(QStringLiteral("Delete Selected Object"), takeoff, QKeySequence(), 0);
    // The hosts ask for an action's shortcut by its name.
#define ZORVEX_NAME_ACTION(a) a->setObjectName(QStringLiteral(#a))
    ZORVEX_NAME_ACTION(actCloseArea_EndLine);
    ZORVEX_NAME_ACTION(actDeleteLast);
    ZORVEX_NAME_ACTION(actDeleteAll);
    ZORVEX_NAME_ACTION(actResumeDrawing);
    ZORVEX_NAME_ACTION(actArc);
    ZORVEX_NAME_ACTION(actNegative);
    ZORVEX_NAME_ACTION(actPositive);
    ZORVEX_NAME_ACTION(actCircle);
    ZORVEX_NAME_ACTION(actRectangle);
    ZORVEX_NAME_ACTION(actClose);
    ZORVEX_NAME_ACTION(actCancel);
    ZORVEX_NAME_ACTION(actAnnotate);
    ZORVEX_NAME_ACTION(actHighlight);
    ZORVEX_NAME_ACTION(actChangeStyles);
    ZORVEX_NAME_ACTION(actStyleShowPalette);
    ZORVEX_NAME_ACTION(actStyleHidePalette);
    ZORVEX_NAME_ACTION(actStyleAutohidePalette);
    ZORVEX_NAME_ACTION(actStopTakeoff);
    ZORVEX_NAME_ACTION(actSelectObject);
    ZORVEX_NAME_ACTION(actTOHelp);
    ZORVEX_NAME_ACTION(actViewTakeoffAll);
    ZORVEX_NAME_ACTION(actViewTakeoffCurrent);
    ZORVEX_NAME_ACTION(actTOEdit);
    ZORVEX_NAME_ACTION(actToDelSelObj);
#undef ZORVEX_NAME_ACTION
    helpContexts_[actNegative] = 1450;
    helpContexts_[actPositive] = 1450;
    helpContexts_[actTOHelp] = TakeoffHelpContext;

    for (QAction* a : { actArc, actCircle, actRectangle, actAnnotate, actHighlight, actSelectObject, actViewTakeoffAll,
             actViewTakeoffCurrent })
        a->setCheckable(true);
    auto group = [this](std::initializer_list<QAction*> actions, bool optional) {
        auto* g = new QActionGroup(this);
        g->setExclusionPolicy(
            optional ? QActionGroup::ExclusionPolicy::ExclusiveOptional : QActionGroup::ExclusionPolicy::Exclusive);
        for (QAction* a : actions)
            g->addAction(a);
    };
    group({ actArc, actCircle, actRectangle }, true); // 42
    group({ actAnnotate, actHighlight }, true); // 43
    group({ actSelectObject }, true); // 41
    group({ actViewTakeoffAll, actViewTakeoffCurrent }, false); // 33
    actViewTakeoffAll->setChecked(true);

    bindAction(actCloseArea_EndLine, [this] { machine_->CloseAreaEndLine(); });
    bindAction(actDeleteLast, [this] { machine_->DeleteLast(); });
    bindAction(actDeleteAll, [this] { machine_->DeleteAll(); });
    bindAction(actResumeDrawing, [this] { machine_->EnableTablet(true); });
    bindAction(actArc, [this] { machine_->AnnounceArc(); });
    bindAction(actCircle, [this] { machine_->AnnounceCircle(); });
    bindAction(actRectangle, [this] { machine_->AnnounceRectangle(); });
    bindAction(actNegative, [this] { machine_->SetNegative(true); });
    bindAction(actPositive, [this] { machine_->SetNegative(false); });
    bindAction(actClose, [this] { machine_->CloseOK(); });
    bindAction(actCancel, [this] { machine_->ExitCancel(); });
    bindAction(actAnnotate, [] {});
    bindAction(actHighlight, [this] { machine_->Highlight(); });
    bindAction(actChangeStyles, [this] { editStyles(); });
    bindAction(actStyleShowPalette, [this] { SetShowStylePalette(true); });
    bindAction(actStyleHidePalette, [this] { SetShowStylePalette(false); });
    bindAction(actSelectObject, [this] { machine_->ToggleSelectObject(); });
    bindAction(actTOHelp, [this] { ShowHelpContext(TakeoffHelpContext); });
    bindAction(actViewTakeoffAll, [this] { SetAllCells(true); });
    bindAction(actViewTakeoffCurrent, [this] { SetAllCells(false); });
    bindAction(actTOEdit, [this] { machine_->EditAnnotation(); });
    bindAction(actToDelSelObj, [this] { machine_->DeleteSelectedObject(); });
}

void TfrmAdvDigCtrl_VB::buildMenus()
{
    apmMain = new QMenu(this);
    apmMain->setObjectName(QStringLiteral("apmMain"));
    apmFile = new QMenu(this);
    apmFile->setObjectName(QStringLiteral("apmFile"));
    apmFile->addAction(actClose);
    apmFile->addAction(actCancel);

    mnuEdit = apmMain->addMenu(QStringLiteral("Edit"));
    for (QAction* a : { actCloseArea_EndLine, actStopTakeoff, (QAction*)nullptr, actNegative, (QAction*)nullptr, actArc,
             actCircle, actRectangle, actAnnotate, actHighlight, (QAction*)nullptr, actDeleteLast, actDeleteAll,
             (QAction*)nullptr, actSelectObject, actResumeDrawing }) {
        if (a)
            mnuEdit->addAction(a);
        else
            mnuEdit->addSeparator();
    }
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] {
        if (machine_)
            machine_->UpdateActionStates();
        DisplayChanged();
    });

    mnuView = apmMain->addMenu(QStringLiteral("View"));
    mnuViewTakeoff = mnuView->addMenu(QStringLiteral("Takeoff"));
    mnuViewTakeoff->addAction(actViewTakeoffAll);
    mnuViewTakeoff->addAction(actViewTakeoffCurrent);

    mnuOptions = apmMain->addMenu(QStringLiteral("Options"));
    mnuLengthRounding = mnuOptions->addMenu(QStringLiteral("Length &Rounding"));
    const char* designItems[] = { "None", "2'", "1'", "8\"", "6\"", "4\"", "3\"", "1\"" };
    for (int i = 0; i < 8; ++i) {
        QAction* item = mnuLengthRounding->addAction(QString::fromLatin1(designItems[i]));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] { roundingItemChosen(i); });
        mnuRoundingItems << item;
    }
    mnuLengthRounding->addSeparator();
    mnuRoundUp = mnuLengthRounding->addAction(QStringLiteral("&Round Up"));
    mnuRoundUp->setCheckable(true);
    connect(mnuRoundUp, &QAction::triggered, this, [this] {
        cbRoundUp->setChecked(!cbRoundUp->isChecked());
        roundUpClicked();
    });
    connect(mnuLengthRounding, &QMenu::aboutToShow, this, [this] { roundingMenuOpened(); });
    mnuOptions->addSeparator();
    mnuEditShortcuts = mnuOptions->addAction(QStringLiteral("Edit Keyboard Shortcuts..."));
    connect(mnuEditShortcuts, &QAction::triggered, this, [this] { editShortcuts(); });
    mnuOptions->addSeparator();
    mnuSelectionColor = mnuOptions->addAction(QStringLiteral("Selection Color..."));
    connect(mnuSelectionColor, &QAction::triggered, this, [this] { chooseSelectionColor(); });
    connect(mnuOptions, &QMenu::aboutToShow, this, [this] { optionsAboutToShow(); });

    mnuStyle = apmMain->addMenu(QStringLiteral("Style"));
    mnuStyle->setObjectName(QStringLiteral("mnuStyle"));
    mnuStyle->addAction(actChangeStyles);
    mnuStyle->addSeparator();
    mnuStyleLegend = mnuStyle->addAction(QStringLiteral("Style &Legend"));
    mnuStyleLegend->setCheckable(true);
    connect(mnuStyleLegend, &QAction::triggered, this, [this] { SetShowStyleLegend(!settings_.ShowStyleLegend); });
    connect(mnuStyle, &QMenu::aboutToShow, this, [this] { mnuStyleLegend->setChecked(settings_.ShowStyleLegend); });
    KroStyleSet1->SetChangeStylesAction(actChangeStyles);

    mnuStyleSimple = apmMain->addMenu(QStringLiteral("Style"));
    mnuStyleSimple->setObjectName(QStringLiteral("mnuStyleSimple"));
    QAction* color = mnuStyleSimple->addAction(QStringLiteral("&Color ..."));
    connect(color, &QAction::triggered, this, [this] { chooseColor(); });
    QAction* fill = mnuStyleSimple->addAction(QStringLiteral("&Fill Style ..."));
    fill->setObjectName(QStringLiteral("mnuFillStyle"));
    connect(fill, &QAction::triggered, this, [this] { chooseFill(false); });
    QMenu* lineStyle = mnuStyleSimple->addMenu(QStringLiteral("&Line Style"));
    lineStyle->setObjectName(QStringLiteral("mnuLineStyle"));
    const std::pair<const char*, int> lines[]
        = { { "&Dash", 1 }, { "Da&sh Dot", 3 }, { "Das&h Dot Dot", 4 }, { "D&ot", 2 }, { "&Solid", 0 } };
    for (const auto& [caption, tag] : lines) {
        QAction* item = lineStyle->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        item->setData(tag);
        const int style = tag;
        connect(item, &QAction::triggered, this, [this, style] {
            SetDrawLineStyle(style);
            LoadStyleControls();
        });
    }
    connect(lineStyle, &QMenu::aboutToShow, this, [this, lineStyle] {
        for (QAction* item : lineStyle->actions())
            item->setChecked(item->data().toInt() == drawList_->GetLineStyle());
    });
    QMenu* pointStyle = mnuStyleSimple->addMenu(QStringLiteral("&Point Style"));
    pointStyle->setObjectName(QStringLiteral("mnuPointStyle"));
    const std::pair<const char*, int> points[]
        = { { "&Cross", 0 }, { "C&ircle", 3 }, { "&Diamond", 5 }, { "&Square", 2 }, { "&Triangle", 4 }, { "&X", 1 } };
    for (const auto& [caption, tag] : points) {
        QAction* item = pointStyle->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        item->setData(tag);
        // Kept as designed: choosing here changes nothing; the toolbar sets the point style.
        connect(item, &QAction::triggered, this, [this] { DisplayChanged(); });
    }
    connect(pointStyle, &QMenu::aboutToShow, this, [this, pointStyle] {
        for (QAction* item : pointStyle->actions())
            item->setChecked(item->data().toInt() == drawList_->GetPointStyle());
    });
    QMenu* width = mnuStyleSimple->addMenu(QStringLiteral("Line &Width"));
    for (const char* caption : { "&1", "&2", "&3", "&4" })
        width->addAction(QString::fromLatin1(caption));
    width->addSeparator();
    width->addAction(QStringLiteral("&Increase"));
    width->addAction(QStringLiteral("&Decrease"));

    mnuHelp = apmMain->addMenu(QStringLiteral("Help"));
    const auto helpItem = [this](const char* caption, TNotifyEvent TfrmAdvDigCtrl_VB::*event) {
        QAction* item = mnuHelp->addAction(QString::fromLatin1(caption));
        connect(item, &QAction::triggered, this, [this, event] {
            if (this->*event)
                (this->*event)(this);
        });
    };
    helpItem("&Contents...", &TfrmAdvDigCtrl_VB::OnHelpContents);
    helpItem("&Index...", &TfrmAdvDigCtrl_VB::OnHelpIndex);
    mnuHelp->addSeparator();
    helpItem("&Digitizer Info...", &TfrmAdvDigCtrl_VB::OnHelpDigitizerInfo);
    mnuHelp->addAction(actTOHelp);
    mnuHelp->addSeparator();
    helpItem("&About...", &TfrmAdvDigCtrl_VB::OnHelpAbout);
    mnu1200x900 = mnuHelp->addAction(QStringLiteral("1200 X 900"));
    mnu1200x900->setVisible(false);
    connect(mnu1200x900, &QAction::triggered, this, [this] { resize(1200, 900); });
    connect(mnuHelp, &QMenu::aboutToShow, this,
        [this] { mnu1200x900->setVisible(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });

    popView = new QMenu(this);
    popView->setObjectName(QStringLiteral("popView"));
    const auto proxy = [this](QAction* a) {
        QAction* item = popView->addAction(a->text());
        item->setCheckable(a->isCheckable());
        item->setData(QVariant::fromValue(static_cast<void*>(a)));
        connect(item, &QAction::triggered, a, &QAction::trigger);
        return item;
    };
    for (QAction* a : { actCloseArea_EndLine, actStopTakeoff, (QAction*)nullptr, actNegative, (QAction*)nullptr, actArc,
             actCircle, actRectangle, (QAction*)nullptr, actAnnotate, actHighlight, (QAction*)nullptr, actDeleteLast,
             actDeleteAll, (QAction*)nullptr, actSelectObject, actTOEdit }) {
        if (a)
            proxy(a);
        else
            popView->addSeparator();
    }
    popView->actions()[8]->setVisible(false);
    popMove = popView->addAction(QStringLiteral("Move"));
    connect(popMove, &QAction::triggered, this, [this] {
        if (machine_)
            machine_->PopupMove();
        DisplayChanged();
    });
    proxy(actToDelSelObj);
    popView->addSeparator();
    popCancel = popView->addAction(QStringLiteral("Cancel"));
    connect(popCancel, &QAction::triggered, this, [this] {
        if (machine_)
            machine_->PopupCancel();
        DisplayChanged();
    });
    connect(popView, &QMenu::aboutToShow, this, [this] { popupAboutToShow(); });
}

void TfrmAdvDigCtrl_VB::popupAboutToShow()
{
    if (!machine_)
        return;
    const TKroDigCtrlMachine::TKroPopupState s = machine_->PopupState();
    DisplayChanged();
    const QList<QAction*> items = popView->actions();
    const int selectIndex = int(items.indexOf(popView->actions()[15]));
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        if (i == 8)
            continue;
        if (auto* source = static_cast<QAction*>(item->data().value<void*>())) {
            item->setEnabled(source->isEnabled());
            item->setChecked(source->isChecked());
            item->setText(source->text());
        }
        bool visible;
        if (s.CancelOnly)
            visible = item == popCancel;
        else if (i <= selectIndex)
            visible = s.TakeoffItemsVisible;
        else
            visible = s.SelectionItemsVisible;
        item->setVisible(visible);
    }
    items[3]->setEnabled(s.NegativeAreaEnabled && actNegative->isEnabled());
    items[16]->setEnabled(s.EditEnabled);
    popMove->setEnabled(s.MoveEnabled);
    items[items.indexOf(popMove) + 1]->setEnabled(s.DeleteSelectedEnabled);
}

void TfrmAdvDigCtrl_VB::buildPanels()
{
    frmMain = new QMainWindow(this);
    // A main window is always made a window of its own; here it is the dialog's body.
    frmMain->setWindowFlags(Qt::Widget);
    frmMain->setObjectName(QStringLiteral("frmMain"));
    pnlMain = new QWidget(frmMain);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* main = new QHBoxLayout(pnlMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    pnlStylePaletteDock = new QToolButton(pnlMain);
    pnlStylePaletteDock->setObjectName(QStringLiteral("pnlStylePaletteDock"));
    pnlStylePaletteDock->setText(QStringLiteral("S\nt\ny\nl\ne\ns"));
    pnlStylePaletteDock->setToolTip(QStringLiteral("Style Palette"));
    pnlStylePaletteDock->setFixedWidth(ScaleToScreen(20));
    pnlStylePaletteDock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pnlStylePaletteDock->setAutoRaise(true);
    pnlStylePaletteDock->hide();
    pnlStylePaletteDock->installEventFilter(this);
    connect(pnlStylePaletteDock, &QToolButton::clicked, this, [this] { ShowPalette(); });
    main->addWidget(pnlStylePaletteDock);
    pnlTakeoff = new QWidget(pnlMain);
    pnlTakeoff->setObjectName(QStringLiteral("pnlTakeoff"));
    pnlTakeoff->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    main->addWidget(pnlTakeoff, 1);
    frmMain->setCentralWidget(pnlMain);

    pnlStylePalette = new QFrame(pnlMain);
    pnlStylePalette->setObjectName(QStringLiteral("pnlStylePalette"));
    pnlStylePalette->setToolTip(QStringLiteral("Style Palette"));
    static_cast<QFrame*>(pnlStylePalette)->setFrameShape(QFrame::StyledPanel);
    pnlStylePalette->setAutoFillBackground(true);
    auto* palette = new QVBoxLayout(pnlStylePalette);
    palette->setContentsMargins(1, 1, 1, 1);
    palette->setSpacing(0);
    auto* bar = new QWidget(pnlStylePalette);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 1, 1, 1);
    barLayout->addWidget(new QLabel(QStringLiteral("Styles"), bar), 1);
    btnHidePalette = new QToolButton(bar);
    btnHidePalette->setObjectName(QStringLiteral("btnHidePalette"));
    btnHidePalette->setText(QStringLiteral("\u00AB"));
    btnHidePalette->setAutoRaise(true);
    btnHidePalette->setToolTip(QStringLiteral("Hide Style Palette"));
    connect(btnHidePalette, &QToolButton::clicked, this, [this] { HidePalette(); });
    barLayout->addWidget(btnHidePalette);
    palette->addWidget(bar);
    StylePalette = new TKroADVStylePalette(pnlStylePalette);
    StylePalette->setObjectName(QStringLiteral("StylePalette"));
    palette->addWidget(StylePalette, 1);
    pnlStylePalette->hide();
    StylePalette->OnStyleSelect = [this](int StyleIndex, const void*) {
        SelectStyleById(StyleIndex);
        ApplySelectedStyle();
    };
    StylePalette->OnGroupSelect = [this](const void*) { placePalette(); };

    sbInfo = new TKroStatusPanels(4, this);
    sbInfo->setObjectName(QStringLiteral("sbInfo"));
    sbInfo->OnResize = [this](TKroStatusPanels*) { layoutInfoBar(); };
    sbDigitizer = new TKroStatusPanels(4, this);
    sbDigitizer->setObjectName(QStringLiteral("sbDigitizer"));
    sbDigitizer->OnResize = [this](TKroStatusPanels*) { layoutTakeoffBar(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frmMain, 1);
    layout->addWidget(sbInfo);
    layout->addWidget(sbDigitizer);
}

void TfrmAdvDigCtrl_VB::buildToolbars()
{
    const auto bar = [this](const QString& caption, const char* name) {
        auto* b = new QToolBar(caption, frmMain);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setIconSize(QSize(ScaleToScreen(20), ScaleToScreen(20)));
        frmMain->addToolBar(Qt::TopToolBarArea, b);
        return b;
    };
    const auto box = [](QWidget* parent, int width) {
        auto* e = new TKroAdvEdit(parent);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFixedWidth(ScaleToScreen(width));
        return e;
    };

    atbMenu = bar(QStringLiteral("Menu"), "atbMenu");
    btnFile = new QToolButton(atbMenu);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("File"));
    btnFile->setMenu(apmFile);
    btnFile->setPopupMode(QToolButton::InstantPopup);
    atbMenu->addWidget(btnFile);
    auto* menu = new QToolButton(atbMenu);
    menu->setObjectName(QStringLiteral("btnMenu"));
    menu->setText(QStringLiteral("Menu"));
    menu->setMenu(apmMain);
    menu->setPopupMode(QToolButton::InstantPopup);
    atbMenu->addWidget(menu);
    // The pager's help button: the next action, toolbar or list chosen opens its help topic.
    auto* helpMode = new QToolButton(atbMenu);
    helpMode->setObjectName(QStringLiteral("btnHelpMode"));
    helpMode->setText(QStringLiteral("?"));
    helpMode->setToolTip(QStringLiteral("Context help"));
    connect(helpMode, &QToolButton::clicked, this, [this] { SetContextHelpMode(!contextHelp_); });
    atbMenu->addWidget(helpMode);

    atbFinish = bar(QString(), "atbFinish");
    atbFinish->addAction(actClose);
    atbFinish->addAction(actCancel);
    atbFinish->addAction(actTOHelp);

    atbTakeoff = bar(QStringLiteral("Takeoff"), "atbTakeoff");
    atbTakeoff->addAction(actAnnotate);
    atbTakeoff->addAction(actHighlight);
    auto* negative = new QToolButton(atbTakeoff);
    negative->setObjectName(QStringLiteral("btnNegative"));
    negative->setDefaultAction(actNegative);
    negative->setText(QStringLiteral("Negative"));
    atbTakeoff->addWidget(negative);
    atbTakeoff->addAction(actResumeDrawing);
    atbTakeoff->addAction(actArc);
    atbTakeoff->addAction(actCircle);
    atbTakeoff->addAction(actRectangle);
    atbTakeoff->addAction(actDeleteLast);
    atbTakeoff->addAction(actSelectObject);

    frmMain->addToolBarBreak();
    atbMeasurement = bar(QStringLiteral("Measurement"), "atbMeasurement");
    lblCount = new TKroAdvLabel(QStringLiteral("Count:"), atbMeasurement);
    Edit1 = box(atbMeasurement, 60);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    lblLength = new TKroAdvNegLabel(atbMeasurement);
    lblLength->setText(QStringLiteral("Length:"));
    Edit2 = box(atbMeasurement, 90);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    lblArea = new TKroAdvNegLabel(atbMeasurement);
    lblArea->setText(QStringLiteral("Area:"));
    Edit3 = box(atbMeasurement, 90);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    for (QWidget* w : std::initializer_list<QWidget*> { lblCount, Edit1, lblLength, Edit2, lblArea, Edit3 }) {
        addToolbarWidget(atbMeasurement, w);
        w->installEventFilter(this);
    }

    atbScale = bar(QStringLiteral("Scale"), "atbScale");
    Label4 = new TKroAdvLabel(QStringLiteral("Scale:"), atbScale);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label3 = new TKroAdvLabel(QStringLiteral("Factor:"), atbScale);
    Label3->setObjectName(QStringLiteral("Label3"));
    atbScale->addWidget(Label4);
    atbScale->addSeparator();
    atbScale->addWidget(Label3);
    Label4->clear();
    Label3->clear();

    frmMain->addToolBarBreak();
    atbStyle = bar(QStringLiteral("Style"), "atbStyle");
    atbStyle->addAction(actChangeStyles);
    KroStyleExample1 = new TKroStyleExample(atbStyle);
    KroStyleExample1->setObjectName(QStringLiteral("KroStyleExample1"));
    KroStyleExample1->setFixedSize(ScaleToScreen(60), ScaleToScreen(24));
    atbStyle->addWidget(KroStyleExample1);
    cmbStyle = new TKroAdvTreeCombo(atbStyle);
    cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
    cmbStyle->setMinimumWidth(ScaleToScreen(160));
    atbStyle->addWidget(cmbStyle);

    atbStyle_Simple = bar(QStringLiteral("Style"), "atbStyle_Simple");
    atbStyle_Simple->addWidget(new TKroAdvLabel(QStringLiteral("Color:"), atbStyle_Simple));
    ColorBox1 = new TKroAdvColorLookup(atbStyle_Simple);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    ColorBox1->setFixedWidth(ScaleToScreen(110));
    ColorBox1->SetSelectColorDialog(SelectColorDlg1.get());
    atbStyle_Simple->addWidget(ColorBox1);
    atbStyle_Simple->addWidget(new TKroAdvLabel(QStringLiteral("Width:"), atbStyle_Simple));
    seWidth = new TKroAdvSpinEdit(atbStyle_Simple);
    seWidth->setObjectName(QStringLiteral("seWidth"));
    seWidth->setRange(1, 20);
    atbStyle_Simple->addWidget(seWidth);
    atbStyle_Simple->addWidget(new TKroAdvLabel(QStringLiteral("Line:"), atbStyle_Simple));
    cmbLineStyle = new TKroAdvComboBox(atbStyle_Simple);
    cmbLineStyle->setObjectName(QStringLiteral("cmbLineStyle"));
    cmbLineStyle->setToolTip(QStringLiteral("Select Line Style"));
    cmbLineStyle->addItems({ QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
        QStringLiteral("Dash Dot"), QStringLiteral("Dash Dot Dot") });
    atbStyle_Simple->addWidget(cmbLineStyle);
    atbStyle_Simple->addWidget(new TKroAdvLabel(QStringLiteral("Point:"), atbStyle_Simple));
    cmbPointStyle = new TKroAdvComboBox(atbStyle_Simple);
    cmbPointStyle->setObjectName(QStringLiteral("cmbPointStyle"));
    cmbPointStyle->setToolTip(QStringLiteral("Select Point Style"));
    cmbPointStyle->addItems({ QStringLiteral("Cross"), QStringLiteral("X"), QStringLiteral("Box"),
        QStringLiteral("Circle"), QStringLiteral("Triangle"), QStringLiteral("Diamond"), QStringLiteral("Box Cross"),
        QStringLiteral("Box X"), QStringLiteral("Circle Cross"), QStringLiteral("Circle X"),
        QStringLiteral("Diamond Cross"), QStringLiteral("Diamond X") });
    atbStyle_Simple->addWidget(cmbPointStyle);
    atbStyle_Simple->addWidget(new TKroAdvLabel(QStringLiteral("Fill:"), atbStyle_Simple));
    FillStyleDisplay1 = new TKroAdvFillStyleLookup(atbStyle_Simple);
    FillStyleDisplay1->setObjectName(QStringLiteral("FillStyleDisplay1"));
    FillStyleDisplay1->setFixedWidth(ScaleToScreen(70));
    atbStyle_Simple->addWidget(FillStyleDisplay1);

    atbRounding = bar(QStringLiteral("Rounding"), "atbRounding");
    atbRounding->addWidget(new TKroAdvLabel(QStringLiteral("Length Rounding:"), atbRounding));
    cmbRounding = new TKroAdvRoundingCombo(atbRounding);
    cmbRounding->setObjectName(QStringLiteral("cmbRounding"));
    cmbRounding->setToolTip(QStringLiteral("Select Length Rounding"));
    cmbRounding->LoadList(1);
    atbRounding->addWidget(cmbRounding);
    cbRoundUp = new TKroAdvOfficeCheckBox(QStringLiteral("Round Up"), atbRounding);
    cbRoundUp->setObjectName(QStringLiteral("cbRoundUp"));
    atbRounding->addWidget(cbRoundUp);
    atbRounding->hide();

    atbView = bar(QStringLiteral("View"), "atbView");
    atbView->addWidget(new TKroAdvLabel(QStringLiteral("Takeoff:"), atbView));
    atbView->addAction(actViewTakeoffAll);
    atbView->addAction(actViewTakeoffCurrent);
}

QAction* TfrmAdvDigCtrl_VB::addToolbarWidget(QToolBar* Bar, QWidget* Widget)
{
    QAction* a = Bar->addWidget(Widget);
    widgetActions_[Widget] = a;
    return a;
}

void TfrmAdvDigCtrl_VB::setToolbarWidgetVisible(QWidget* Widget, bool Visible)
{
    const auto it = widgetActions_.find(Widget);
    if (it != widgetActions_.end())
        it->second->setVisible(Visible);
    else
        Widget->setVisible(Visible);
}

void TfrmAdvDigCtrl_VB::connectControls()
{
    connect(cmbRounding, &QComboBox::currentIndexChanged, this, [this] { roundingComboChanged(); });
    connect(cbRoundUp, &QCheckBox::clicked, this, [this] { roundUpClicked(); });
    ColorBox1->OnChange = [this](TSender) {
        if (!destroying_)
            SetDrawColor(ColorBox1->SelectedColor());
    };
    connect(cmbPointStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!destroying_)
            SetDrawPointStyle(i);
    });
    connect(cmbLineStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!destroying_)
            SetDrawLineStyle(i);
    });
    connect(seWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (!destroying_)
            SetDrawLineWidth(v);
    });
    FillStyleDisplay1->OnChange = [this](TSender) {
        if (!destroying_)
            SetDrawFillStyle(FillStyleDisplay1->SelectedFill());
    };
    FillStyleDisplay1->OnButtonClick = [this](TSender) { chooseFill(true); };
    cmbStyle->OnChange = [this](TSender) { styleComboClosed(); };
    KroStyleSet1->OnStyleMenuClick = [this](int, TSender) {
        SelectStyleById(KroStyleSet1->StyleIndex());
        ShowStyleName();
        StyleLegendDlg->StyleLegendRefresh(currentCellList());
    };
    StyleLegendDlg->OnDialogClose = [this](TSender) { settings_.ShowStyleLegend = false; };
    drawList_->OnGetPointText
        = [this](int StyleIndex, QString& Text, TSender) { Text = KroStyleSet1->GetPointText(StyleIndex); };
}

// ---------------------------------------------------------------------------------------------
// The machine's host

void TfrmAdvDigCtrl_VB::DisplayChanged()
{
    if (!machine_ || syncing_ || destroying_)
        return;
    syncing_ = true;
    const TKroTakeoffDisplay& d = machine_->Display();
    Edit1->setText(d.CountText);
    Edit2->setText(d.LengthText);
    Edit3->setText(d.AreaText);
    lblArea->setText(d.AreaLabel);
    lblLength->SetColor(d.LengthNegative ? TColor(255) : clNone);
    lblArea->SetColor(d.AreaNegative ? TColor(255) : clNone);
    Label4->setText(d.ScaleLabel);
    Label3->setText(d.FactorLabel);
    sbInfo->SetText(3, d.InfoScalePanel);
    for (int i = 1; i < 4; ++i)
        sbDigitizer->SetText(i, d.StatusPanels[std::size_t(i)]);
    if (!d.Caption.isEmpty() && windowTitle() != d.Caption)
        setWindowTitle(d.Caption);
    mnuEdit->setEnabled(d.EditMenuEnabled);

    const std::pair<TKroTakeoffAction, QAction*> actions[] = {
        { TKroTakeoffAction::CloseArea_EndLine, actCloseArea_EndLine },
        { TKroTakeoffAction::DeleteLast, actDeleteLast },
        { TKroTakeoffAction::ResumeDrawing, actResumeDrawing },
        { TKroTakeoffAction::Arc, actArc },
        { TKroTakeoffAction::Negative, actNegative },
        { TKroTakeoffAction::Circle, actCircle },
        { TKroTakeoffAction::Rectangle, actRectangle },
        { TKroTakeoffAction::Annotate, actAnnotate },
        { TKroTakeoffAction::Highlight, actHighlight },
        { TKroTakeoffAction::SelectObject, actSelectObject },
        { TKroTakeoffAction::ViewTakeoffAll, actViewTakeoffAll },
        { TKroTakeoffAction::ViewTakeoffCurrent, actViewTakeoffCurrent },
    };
    for (const auto& [id, a] : actions) {
        const TKroActionState& s = d[id];
        a->setEnabled(s.Enabled);
        if (a->isCheckable())
            a->setChecked(s.Checked);
    }
    actPositive->setEnabled(d[TKroTakeoffAction::Negative].Enabled);
    if (auto* negative = atbTakeoff->findChild<QToolButton*>(QStringLiteral("btnNegative"))) {
        QAction* bound = d.NegativeOn ? actPositive : actNegative;
        if (negative->defaultAction() != bound) {
            negative->setDefaultAction(bound);
            negative->setText(d.NegativeOn ? QStringLiteral("Positive") : QStringLiteral("Negative"));
        }
        negative->setCheckable(true);
        negative->setChecked(d.NegativeOn);
    }
    setToolbarControlsEnabled(atbMeasurement, d.Toolbar(TKroTakeoffToolbar::Measurement));
    setToolbarControlsEnabled(atbScale, d.Toolbar(TKroTakeoffToolbar::Scale));
    setToolbarControlsEnabled(atbStyle, d.Toolbar(TKroTakeoffToolbar::Style));
    setToolbarControlsEnabled(atbStyle_Simple, d.Toolbar(TKroTakeoffToolbar::StyleSimple));
    setToolbarControlsEnabled(atbRounding, d.Toolbar(TKroTakeoffToolbar::Rounding));
    syncing_ = false;
}

void TfrmAdvDigCtrl_VB::setToolbarControlsEnabled(QToolBar* Bar, bool Enabled)
{
    for (QWidget* w : Bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(w) && Bar == atbMeasurement)
            continue;
        if (w->metaObject()->className() == QByteArrayLiteral("QToolBarExtension")
            || w->metaObject()->className() == QByteArrayLiteral("QToolBarSeparator"))
            continue;
        w->setEnabled(Enabled);
    }
}

int TfrmAdvDigCtrl_VB::ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type,
    TMsgDlgButtons Buttons, int HelpContext, TMsgDlgBtn DefaultButton)
{
    KroAdvMessageDlg->HelpFile = helpFile_;
    return KroAdvMessageDlg->KroMessageDlg(Caption, Text, Type, Buttons, HelpContext, DefaultButton);
}

int TfrmAdvDigCtrl_VB::ModalResult() const
{
    return closing_ ? pendingResult_ : result();
}

void TfrmAdvDigCtrl_VB::SetModalResult(int Value)
{
    if (closing_) {
        pendingResult_ = Value;
        return;
    }
    setResult(Value);
    if (Value != 0 && isVisible())
        done(Value);
}

int TfrmAdvDigCtrl_VB::ShowTakeoffModal()
{
    PrepareTakeoffWindow();
    pendingError_ = nullptr;
    setResult(0);
    const int r = exec();
    if (pendingError_)
        std::rethrow_exception(std::exchange(pendingError_, nullptr));
    return r;
}

void TfrmAdvDigCtrl_VB::PostFinishEntry()
{
    if (finishPosted_)
        return;
    finishPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { finishEntryPosted(); }, Qt::QueuedConnection);
}

void TfrmAdvDigCtrl_VB::finishEntryPosted()
{
    finishPosted_ = false;
    if (!machine_)
        return;
    guarded([this] { machine_->FinishTakeoff(); });
    DisplayChanged();
}

QString TfrmAdvDigCtrl_VB::AnnotationFontText()
{
    return AnnotateDlg->FontInfo();
}

QStringList TfrmAdvDigCtrl_VB::AnnotationLines()
{
    return AnnotateDlg->Lines;
}

bool TfrmAdvDigCtrl_VB::EditComment(const QString& FontText, const QStringList& Lines)
{
    AnnotateDlg->Clear();
    if (!FontText.isEmpty())
        AnnotateDlg->SetFontInfo(FontText);
    for (const QString& line : Lines)
        AnnotateDlg->Append(line);
    AnnotateDlg->HelpFile = helpFile_;
    AnnotateDlg->SetFormStyler(afsTakeoff);
    return AnnotateDlg->Execute();
}

void TfrmAdvDigCtrl_VB::CloseStyleLegend()
{
    StyleLegendDlg->StyleLegendClose();
}

// ---------------------------------------------------------------------------------------------
// Running and closing

int TfrmAdvDigCtrl_VB::StartFunction(const QString& sCaption, TTabletAction tAction)
{
    return machine_->StartFunction(sCaption, tAction);
}

void TfrmAdvDigCtrl_VB::PrepareTakeoffWindow()
{
    machine_->PrepareTakeoffWindow();
    const TTabletAction mode = machine_->TabletAction();
    const bool styleMode = mode > taScale && mode != taRotateDeskew;
    mnuStyle->menuAction()->setVisible(UseStyles() && styleMode);
    mnuStyleSimple->menuAction()->setVisible(!UseStyles() && styleMode);
    ShortcutEditorDlg1->HelpFile = helpFile_;
    KroStyleSet1->HelpFile = helpFile_;
    AnnotateDlg->HelpFile = helpFile_;
    AnnotateDlg->SetFormStyler(afsTakeoff);
    UpdateStylePaletteVisibility();
    if (settings_.ShowStyleLegend && mode >= taCount && mode <= taArea) {
        StyleLegendDlg->StyleLegendClear();
        StyleLegendDlg->StyleLegendOpen(currentCellList(), pnlMain);
    }
    DisplayChanged();
}

void TfrmAdvDigCtrl_VB::done(int r)
{
    if (closing_) {
        pendingResult_ = r;
        return;
    }
    closing_ = true;
    pendingResult_ = r;
    try {
        machine_->Closing(r);
    } catch (...) {
        if (!pendingError_)
            pendingError_ = std::current_exception();
        pendingResult_ = mrCancel;
    }
    closing_ = false;
    if (haveRestored_ && !INIFile().isEmpty()) {
        try {
            FormPosSaver1->Save();
            // The shortcuts' section once the window's own store is written and closed, so that
            // neither store writes over the other.
            KroSaver3->Saving = [this](TKroSaver* s) { SaveShortcuts(*s, shortcutSettings()); };
            KroSaver3->Save();
        } catch (...) {
            if (!pendingError_)
                pendingError_ = std::current_exception();
        }
    }
    DisplayChanged();
    QDialog::done(pendingResult_);
}

void TfrmAdvDigCtrl_VB::reject()
{
    // Only the close box gets here (Escape is swallowed): no result, which closing makes Cancel.
    done(mrNone);
}

void TfrmAdvDigCtrl_VB::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAdvDigCtrl_VB::closeEvent(QCloseEvent* event)
{
    if (isVisible() && machine_)
        done(mrNone);
    event->accept();
}

void TfrmAdvDigCtrl_VB::hideEvent(QHideEvent* event)
{
    if (StyleLegendDlg->LegendVisible())
        StyleLegendDlg->Legend()->hide();
    QDialog::hideEvent(event);
}

void TfrmAdvDigCtrl_VB::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && !destroying_) {
        if (windowState().testFlag(Qt::WindowMinimized)) {
            if (StyleLegendDlg->LegendVisible())
                StyleLegendDlg->Legend()->hide();
        } else if (settings_.ShowStyleLegend && StyleLegendDlg->LegendVisible()) {
            StyleLegendDlg->Legend()->show();
        }
    }
    QDialog::changeEvent(event);
}

bool TfrmAdvDigCtrl_VB::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlStylePaletteDock && event->type() == QEvent::Enter) {
        if (dockTag_ == 0 && settings_.AutoHideStylePalette && !pnlStylePalette->isVisible())
            ShowPalette();
        dockTag_ = 0;
    }
    if (event->type() == QEvent::MouseButtonPress && contextHelp_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->parentWidget() == atbMeasurement) {
            ShowHelpInHelpMode(TakeoffHelpContext);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TfrmAdvDigCtrl_VB::SetINIFile(const QString& Value)
{
    FormPosSaver1->SetIniName(Value);
    KroSaver3->SetIniName(Value);
    AnnotateDlg->SetINIFile(Value);
    KroStyleSet1->SetINIFile(Value);
    StyleLegendDlg->SetINIFile(Value);
    ShortcutEditorDlg1->SetINIFile(Value);
    SelectColorDlg1->SetINIFile(Value);
}

void TfrmAdvDigCtrl_VB::SetINISection(const QString& Value)
{
    FormPosSaver1->SetIniSection(Value);
}

void TfrmAdvDigCtrl_VB::SetUseRegistry(bool Value)
{
    FormPosSaver1->SetUseRegistry(Value);
    KroSaver3->SetUseRegistry(Value);
    AnnotateDlg->SetUseRegistry(Value);
    KroStyleSet1->SetUseRegistry(Value);
    StyleLegendDlg->SetUseRegistry(Value);
    ShortcutEditorDlg1->SetUseRegistry(Value);
    SelectColorDlg1->SetUseRegistry(Value);
}

void TfrmAdvDigCtrl_VB::SetRegKey(const QString& Value)
{
    KroStyleSet1->SetRegKey(Value + QStringLiteral("\\styles"));
    FormPosSaver1->SetRegKey(Value);
}

void TfrmAdvDigCtrl_VB::RestoreSettingsOnce()
{
    if (haveRestored_)
        return;
    if (INIFile().isEmpty() && !UseRegistry()) {
        haveRestored_ = true;
        return;
    }
    FormPosSaver1->Restore();
    if (!UseRegistry())
        FormPosSaver1->ApplyPlacement(this);
}

void TfrmAdvDigCtrl_VB::RestoreSettings(TKroSaver* Sender)
{
    settings_.Restore(*Sender, ScreenInfo::current().pixelsPerInch);
    drawList_->CompressPDF = settings_.CompressPDF;
    drawList_->PrintStyle_2nd = settings_.PrintStyle_2nd;
    drawList_->PrintMetaFiles = false;
    KroStyleSet1->ShareStyles = settings_.ShareStyles;
    KroStyleSet1->AllowWriting = settings_.AllowWriting;
    SetShowStylePalette(settings_.ShowStylePalette);
    SetAllCells(settings_.ShowAllTakeoffs);
    SetSelectionColor(settings_.SelectionColor);
    KroSaver3->Restoring = [this](TKroSaver* s) {
        std::vector<TKroShortcutSetting> shortcuts = shortcutSettings();
        RestoreShortcuts(*s, shortcuts);
        applyShortcutSettings(shortcuts);
    };
    KroSaver3->Restore();
    haveRestored_ = true;
}

void TfrmAdvDigCtrl_VB::SaveSettings(TKroSaver* Sender)
{
    settings_.ShowAllTakeoffs = AllCells();
    settings_.SelectionColor = drawList_->SelectionColor;
    settings_.PrintStyle_2nd = drawList_->PrintStyle_2nd;
    settings_.CompressPDF = drawList_->CompressPDF;
    settings_.ShareStyles = KroStyleSet1->ShareStyles;
    settings_.AllowWriting = KroStyleSet1->AllowWriting;
    settings_.Save(*Sender, ScreenInfo::current().pixelsPerInch);
}

void TfrmAdvDigCtrl_VB::SavePrintSettings()
{
    if (INIFile().isEmpty())
        return;
    const bool opened = FormPosSaver1->OpenFiles();
    struct Close {
        TKroSaver* s;
        bool opened;
        ~Close()
        {
            if (opened)
                s->closeFiles(true);
        }
    } close { FormPosSaver1, opened };
    settings_.PrintStyle_2nd = drawList_->PrintStyle_2nd;
    settings_.SavePrintSettings(*FormPosSaver1);
}

std::vector<TKroShortcutSetting> TfrmAdvDigCtrl_VB::shortcutSettings() const
{
    std::vector<TKroShortcutSetting> list;
    for (QAction* a : alMain) {
        TKroShortcutSetting s;
        s.Caption = a->text();
        s.Tag = a->property(kActionTagProperty).toInt();
        s.Visible = a->isVisible();
        s.ShortCut = KeySequenceToShortCut(a->shortcut());
        list.push_back(s);
    }
    return list;
}

void TfrmAdvDigCtrl_VB::applyShortcutSettings(const std::vector<TKroShortcutSetting>& Settings)
{
    for (std::size_t i = 0; i < Settings.size() && i < std::size_t(alMain.size()); ++i) {
        QAction* a = alMain[qsizetype(i)];
        if (!Settings[i].Stored())
            continue;
        if (KeySequenceToShortCut(a->shortcut()) != Settings[i].ShortCut)
            a->setShortcut(ShortCutToKeySequence(Settings[i].ShortCut));
    }
}

void TfrmAdvDigCtrl_VB::editShortcuts()
{
    ShortcutEditorDlg1->HelpFile = helpFile_;
    ShortcutEditorDlg1->SetFont(&font());
    ShortcutEditorDlg1->SetFormStyler(afsTakeoff);
    ShortcutEditorDlg1->Execute();
}

// ---------------------------------------------------------------------------------------------
// Themes, help

void TfrmAdvDigCtrl_VB::SetTheme(int Value)
{
    if (Value == afsTakeoff->Style())
        return;
    afsTakeoff->SetStyle(Value);
    const TColor border = StyleBorderColor(std::uint8_t(Value));
    for (TKroAdvEdit* e : { Edit1, Edit2, Edit3 })
        e->SetBorderColor(border);
    cmbStyle->SetBorderColor(border);
    cmbLineStyle->SetBorderColor(border);
    cmbPointStyle->SetBorderColor(border);
    cmbRounding->SetBorderColor(border);
    for (auto* dlg : std::initializer_list<TKroAdvBaseDlgNP*> { KroStyleSet1.get(), StyleLegendDlg.get(),
             ShortcutEditorDlg1.get(), SelectColorDlg1.get(), AnnotateDlg.get() })
        dlg->SetFormStyler(afsTakeoff);
    const bool green = Value == ksOffice2013White || Value == ksOffice2013LightGray || Value == ksOffice2013Gray;
    const QColor file = toQColor(green ? TColor(4616993) : TColor(13005312));
    btnFile->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; color: white; padding: 2px 8px; }").arg(file.name()));
}

void TfrmAdvDigCtrl_VB::SetFont(const QFont& Value)
{
    setFont(Value);
}

void TfrmAdvDigCtrl_VB::SetContextHelpMode(bool Value)
{
    contextHelp_ = Value;
    if (Value)
        setCursor(Qt::WhatsThisCursor);
    else
        unsetCursor();
}

bool TfrmAdvDigCtrl_VB::ShowHelpContext(int Context)
{
    return HelpSystem::showContext(helpFile_, Context);
}

bool TfrmAdvDigCtrl_VB::ShowHelpInHelpMode(int Context)
{
    if (!contextHelp_)
        return false;
    ShowHelpContext(Context);
    SetContextHelpMode(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Units and rounding

void TfrmAdvDigCtrl_VB::SetUnits(int Value)
{
    drawList_->SetUnits(Value);
    const bool feet = Value == 1 || Value == 3;
    cmbRounding->blockSignals(true);
    cmbRounding->LoadList(Value);
    cmbRounding->blockSignals(false);
    const QStringList items = roundingItems(Value);
    for (int i = 0; i < mnuRoundingItems.size(); ++i) {
        const bool visible = i < items.size() && (i < 5 || feet);
        mnuRoundingItems[i]->setVisible(visible);
        if (visible)
            mnuRoundingItems[i]->setText(items[i]);
    }
}

void TfrmAdvDigCtrl_VB::RefreshUnitsAndRounding()
{
    SetUnits(drawList_->GetUnits());
    cmbRounding->blockSignals(true);
    cmbRounding->SetRounding(drawList_->GetRounding());
    cmbRounding->blockSignals(false);
    cbRoundUp->setChecked(drawList_->GetRoundUp());
}

void TfrmAdvDigCtrl_VB::roundingComboChanged()
{
    if (destroying_ || !machine_ || machine_->Busy())
        return;
    machine_->SetBusy(true);
    machine_->ApplyRounding(cmbRounding->GetRounding());
    machine_->SetBusy(false);
    DisplayChanged();
}

void TfrmAdvDigCtrl_VB::roundUpClicked()
{
    if (contextHelp_) {
        cbRoundUp->setChecked(!cbRoundUp->isChecked());
        ShowHelpInHelpMode(TakeoffHelpContext);
        return;
    }
    if (!machine_)
        return;
    machine_->ApplyRoundUp(cbRoundUp->isChecked());
    DisplayChanged();
}

void TfrmAdvDigCtrl_VB::roundingMenuOpened()
{
    mnuRoundUp->setChecked(cbRoundUp->isChecked());
    const int index = roundingIndexOf(drawList_->GetUnits(), drawList_->GetRounding());
    for (int i = 0; i < mnuRoundingItems.size(); ++i)
        mnuRoundingItems[i]->setChecked(i == index);
}

void TfrmAdvDigCtrl_VB::roundingItemChosen(int Item)
{
    if (!machine_ || machine_->Busy())
        return;
    for (QAction* a : mnuRoundingItems)
        a->setChecked(false);
    mnuRoundingItems[Item]->setChecked(true);
    cmbRounding->setCurrentIndex(Item);
    roundingComboChanged();
}

// ---------------------------------------------------------------------------------------------
// Simple style controls

void TfrmAdvDigCtrl_VB::LoadStyleControls()
{
    const bool inhibit = machine_->InhibitChanges();
    machine_->SetInhibitChanges(true);
    const TColor color = drawList_->GetLineColor();
    ColorBox1->SetSelection(color, ColorToName(color));
    const QSignalBlocker b1(seWidth);
    seWidth->setValue(drawList_->GetLineWidth());
    const QSignalBlocker b2(cmbLineStyle);
    cmbLineStyle->setCurrentIndex(drawList_->GetLineStyle());
    const QSignalBlocker b3(cmbPointStyle);
    cmbPointStyle->setCurrentIndex(drawList_->GetPointStyle());
    FillStyleDisplay1->SetSelection(drawList_->GetFillStyle());
    FillStyleDisplay1->SetFillColor(color);
    RefreshUnitsAndRounding();
    machine_->SetInhibitChanges(inhibit);
}

void TfrmAdvDigCtrl_VB::SetLineColorAndShow(TColor AColor)
{
    drawList_->SetLineColor(AColor);
    ColorBox1->SetSelection(AColor, ColorToName(AColor));
}

void TfrmAdvDigCtrl_VB::SetDrawColor(TColor Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetLineColor(Value);
    FillStyleDisplay1->SetFillColor(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawLineStyle(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetLineStyle(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawPointStyle(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetPointStyle(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawFillStyle(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetFillStyle(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::SetDrawLineWidth(int Value)
{
    if (machine_->InhibitChanges() || machine_->Busy())
        return;
    machine_->SetBusy(true);
    drawList_->SetLineWidth(Value);
    machine_->SetBusy(false);
}

void TfrmAdvDigCtrl_VB::chooseColor()
{
    if (machine_->Busy())
        return;
    machine_->SetBusy(true);
    SelectColorDlg1->SelectedColor = drawList_->GetLineColor();
    SelectColorDlg1->SetFormStyler(afsTakeoff);
    const bool ok = SelectColorDlg1->Execute();
    machine_->SetBusy(false);
    if (ok) {
        SetDrawColor(SelectColorDlg1->SelectedColor);
        LoadStyleControls();
    }
}

void TfrmAdvDigCtrl_VB::chooseFill(bool FromButton)
{
    if (FromButton && ShowHelpInHelpMode(TakeoffHelpContext))
        return;
    TdlgAdvFillStyle dialog(this);
    dialog.SetINIFile(INIFile());
    dialog.SetUseINI(!UseRegistry());
    dialog.SetINISection(QStringLiteral("Fill Style Dialog"));
    dialog.SetHelpContext(5830);
    dialog.SetHelpFile(helpFile_);
    dialog.SetTheme(Theme());
    dialog.SetLineColor(FillStyleDisplay1->FillColor());
    dialog.SetFillPattern(FillStyleDisplay1->SelectedFill());
    const bool ok = dialog.exec() == mrOk;
    if (FromButton) {
        if (ok)
            FillStyleDisplay1->SetSelection(dialog.FillPattern());
        // Applied whatever the answer: Cancel gives back the pattern the box already had.
        SetDrawFillStyle(FillStyleDisplay1->SelectedFill());
    } else if (ok) {
        SetDrawFillStyle(dialog.FillPattern());
        LoadStyleControls();
    }
}

void TfrmAdvDigCtrl_VB::ApplyStyleControls()
{
    if (UseStyles()) {
        ApplySelectedStyle();
        return;
    }
    SetDrawPointStyle(cmbPointStyle->currentIndex());
    SetDrawLineStyle(cmbLineStyle->currentIndex());
    SetDrawFillStyle(FillStyleDisplay1->SelectedFill());
    roundingComboChanged();
    SetDrawColor(ColorBox1->SelectedColor());
}

// ---------------------------------------------------------------------------------------------
// Named styles

void TfrmAdvDigCtrl_VB::SetUseStyles(bool Value)
{
    drawList_->UseStyles = Value;
    atbStyle_Simple->setVisible(!Value);
    atbStyle->setVisible(Value);
    actChangeStyles->setEnabled(Value && (!ShareStyles() || AllowWriting()));
}

void TfrmAdvDigCtrl_VB::SetShareStyles(bool Value)
{
    KroStyleSet1->ShareStyles = Value;
    SetUseStyles(UseStyles());
}

void TfrmAdvDigCtrl_VB::SetAllowWriting(bool Value)
{
    KroStyleSet1->AllowWriting = Value;
    SetUseStyles(UseStyles());
}

void TfrmAdvDigCtrl_VB::SetInternalStyleFile(const QString& Value)
{
    internalStyleFile_ = Value;
    if (Value != KroStyleSet1->StyleFile) {
        KroStyleSet1->StyleFile = Value;
        KroStyleSet1->LoadStyleSets();
    }
    ReloadStyles();
}

void TfrmAdvDigCtrl_VB::ReloadStyles()
{
    KroStyleSet1->CreateMenu(mnuStyle);
    KroStyleSet1->CreateListTree(cmbStyle);
    KroStyleSet1->CreatePalette(StylePalette);
}

void TfrmAdvDigCtrl_VB::ShowStyleName()
{
    QString name;
    if (UseStyles() && cmbStyle->SelectedItem().isValid())
        name = KroStyleSet1->StyleName.trimmed();
    sbInfo->SetText(1, name);
}

void TfrmAdvDigCtrl_VB::ApplySelectedStyle()
{
    const QModelIndex node = cmbStyle->SelectedItem();
    const TStyleNodeFields fields
        = node.isValid() ? node.data(Qt::UserRole).value<TStyleNodeFields>() : TStyleNodeFields();
    const bool style = node.isValid() && !fields.IsGroup;
    KroStyleExample1->setVisible(style);
    if (!style)
        return;
    KroStyleSet1->SetStyleIndex(fields.StyleIndex);
    TKroStyleSample sample;
    sample.FillStyle = fields.FillStyle;
    sample.LineColor = fields.LineColor;
    sample.LineStyle = fields.LineStyle;
    sample.LineWidth = fields.LineWidth;
    sample.PointStyle = fields.PointStyle;
    sample.PointText = fields.PointText;
    KroStyleExample1->SetSample(sample);
    KroStyleExample1->update();
}

bool TfrmAdvDigCtrl_VB::SelectStyleById(int Value)
{
    QStandardItem* found = nullptr;
    forEachNode(cmbStyle->Tree()->invisibleRootItem(), [&](QStandardItem* item) {
        const QVariant v = item->data(Qt::UserRole);
        if (v.isValid() && !found) {
            const TStyleNodeFields f = v.value<TStyleNodeFields>();
            if (!f.IsGroup && f.StyleIndex == Value) {
                found = item;
                return false;
            }
        }
        return !found;
    });
    if (!found)
        return false;
    if (cmbStyle->SelectedItem() != found->index())
        cmbStyle->SelectItem(found->index());
    StylePalette->SetSelectedStyle(Value);
    return true;
}

void TfrmAdvDigCtrl_VB::styleComboClosed()
{
    if (ShowHelpInHelpMode(TakeoffHelpContext))
        return;
    ApplySelectedStyle();
    KroStyleExample1->update();
    ShowStyleName();
    StyleLegendDlg->StyleLegendRefresh(currentCellList());
}

void TfrmAdvDigCtrl_VB::editStyles()
{
    const QModelIndex node = cmbStyle->SelectedItem();
    const int remembered = node.isValid() ? node.data(Qt::UserRole).value<TStyleNodeFields>().StyleIndex : 0;
    KroStyleSet1->HelpFile = helpFile_;
    KroStyleSet1->SetFormStyler(afsTakeoff);
    if (KroStyleSet1->Execute()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ReloadStyles();
        if (!SelectStyleById(KroStyleSet1->StyleIndex()) && !SelectStyleById(remembered))
            SelectStyleById(0);
        QApplication::restoreOverrideCursor();
    }
    ApplySelectedStyle();
}

TKroCustomCellList* TfrmAdvDigCtrl_VB::currentCellList() const
{
    TKroCustomDrawingList* list = drawList_->DrawingList();
    return list ? list->celllist() : nullptr;
}

void TfrmAdvDigCtrl_VB::SetShowStyleLegend(bool Value)
{
    settings_.ShowStyleLegend = Value;
    if (Value)
        StyleLegendDlg->StyleLegendOpen(currentCellList(), pnlMain);
    else
        StyleLegendDlg->StyleLegendClose();
}

// ---------------------------------------------------------------------------------------------
// Style palette

void TfrmAdvDigCtrl_VB::SetShowStylePalette(bool Value)
{
    settings_.ShowStylePalette = Value;
    UpdateStylePaletteVisibility();
}

void TfrmAdvDigCtrl_VB::UpdateStylePaletteVisibility()
{
    const TTabletAction kind = drawList_->TabletAction();
    const bool dock = settings_.ShowStylePalette && UseStyles() && kind >= taCount && kind <= taArea;
    pnlStylePaletteDock->setVisible(dock);
    if (!dock || settings_.AutoHideStylePalette)
        HidePalette();
    else
        ShowPalette();
}

bool TfrmAdvDigCtrl_VB::PaletteShown() const
{
    return !pnlStylePalette->isHidden();
}

void TfrmAdvDigCtrl_VB::placePalette()
{
    const int width = qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + KroStyleSet1->StylePaletteWidth;
    pnlStylePalette->setGeometry(pnlStylePaletteDock->x(), pnlStylePaletteDock->y(),
        std::max(width, ScaleToScreen(120)), pnlStylePaletteDock->height());
}

void TfrmAdvDigCtrl_VB::ShowPalette()
{
    timAutoHide->stop();
    pnlStylePaletteDock->show();
    placePalette();
    pnlStylePalette->show();
    pnlStylePalette->raise();
}

void TfrmAdvDigCtrl_VB::HidePalette()
{
    dockTag_ = 1;
    timAutoHide->stop();
    pnlStylePalette->hide();
}

void TfrmAdvDigCtrl_VB::StartPaletteAutoHide()
{
    if (!PaletteShown())
        return;
    paletteStep_ = (StylePalette->width() - btnHidePalette->width()) / 16;
    timAutoHide->start(2000);
}

void TfrmAdvDigCtrl_VB::autoHideTick()
{
    timAutoHide->stop();
    const int width = pnlStylePalette->width() - std::max(1, paletteStep_);
    if (width < btnHidePalette->width() + 1) {
        HidePalette();
        return;
    }
    pnlStylePalette->resize(width, pnlStylePalette->height());
    timAutoHide->start(30);
}

// ---------------------------------------------------------------------------------------------
// Selection colour, views, status bars

QPixmap TfrmAdvDigCtrl_VB::swatch(TColor Color, const QColor& Frame)
{
    QPixmap p(20, 20);
    p.fill(toQColor(Color));
    QPainter painter(&p);
    painter.setPen(Frame);
    painter.drawRect(0, 0, 19, 19);
    return p;
}

void TfrmAdvDigCtrl_VB::SetSelectionColor(TColor Value)
{
    drawList_->SelectionColor = Value;
    selectionSwatch_ = swatch(Value, palette().color(QPalette::WindowText));
    mnuSelectionColor->setIcon(QIcon(selectionSwatch_));
}

void TfrmAdvDigCtrl_VB::chooseSelectionColor()
{
    if (machine_->Busy())
        return;
    machine_->SetBusy(true);
    SelectColorDlg1->SelectedColor = drawList_->SelectionColor;
    SelectColorDlg1->SetFormStyler(afsTakeoff);
    const bool ok = SelectColorDlg1->Execute();
    machine_->SetBusy(false);
    if (ok)
        SetSelectionColor(SelectColorDlg1->SelectedColor);
}

void TfrmAdvDigCtrl_VB::SetAllCells(bool Value)
{
    machine_->SetAllCells(Value);
    drawList_->AllCells = Value;
    drawList_->Draw();
}

void TfrmAdvDigCtrl_VB::optionsAboutToShow()
{
    const TTabletAction mode = machine_->TabletAction();
    const bool measuring = mode >= taCount && mode <= taArea;
    for (const char* name : { "mnuFillStyle", "mnuLineStyle", "mnuPointStyle" }) {
        if (auto* a = mnuStyleSimple->findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(measuring);
        if (auto* m = mnuStyleSimple->findChild<QMenu*>(QLatin1String(name)))
            m->menuAction()->setEnabled(measuring);
    }
    mnuEditShortcuts->setEnabled(!drawList_->ShowPoints());
}

void TfrmAdvDigCtrl_VB::layoutInfoBar()
{
    const std::array<int, 4> w = InfoPanelWidths(sbInfo->width());
    for (int i = 0; i < 3; ++i)
        sbInfo->SetWidth(i, w[std::size_t(i)]);
}

void TfrmAdvDigCtrl_VB::layoutTakeoffBar()
{
    const std::array<int, 4> w = TakeoffPanelWidths(sbDigitizer->width());
    for (int i = 0; i < 3; ++i)
        sbDigitizer->SetWidth(i, w[std::size_t(i)]);
}

} // namespace zorvex
