// The takeoff window base's commands: its actions, menus, panels and tool bars, and the wiring of its controls.
#include "takeoff_windows/frm_adv_dig_ctrl_vb.h"
#include "takeoff_windows/frm_adv_dig_ctrl_vb_internal.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zorvex {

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
    // Hiding the action hides it in both the Edit menu and the takeoff tool bar, since both hold
    // this same object. Making it visible again brings it back in both at once.
    actResumeDrawing->setVisible(false);
    actArc = makeAction(
        QStringLiteral("Arc"), takeoff, QKeySequence(Qt::ALT | Qt::Key_A), 0, QStringLiteral("Draw an arc"));
    // The keypad modifier ties the shortcut to the minus key of the numeric keypad, so the minus
    // of the main keyboard is a different key sequence. The plus of the positive action below
    // works the same way.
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
    // Menus show an action's text and tool buttons its icon text. The tool bars here are text
    // only, so the short caption set here is what their buttons read, while the menus keep the
    // long one.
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
    // The macro turns its argument into a string, so actArc gets the object name "actArc".
    // Renaming a member therefore also changes the name under which its action is found.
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

    // The action groups below can keep their choices apart only among checkable actions. Qt flips
    // the check of such an action before it emits triggered, so a handler already finds the new
    // checked state.
    for (QAction* a : { actArc, actCircle, actRectangle, actAnnotate, actHighlight, actSelectObject, actViewTakeoffAll,
             actViewTakeoffCurrent })
        a->setCheckable(true);
    // Checking one action of a group unchecks the others in it. With optional set, clicking the
    // checked action again clears it and leaves the group with none; without it, one action stays
    // checked. Groups don't affect each other, so Arc and Comment can be checked at the same time.
    // The window owns the groups as their parent.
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
    // An exclusive group starts with nothing checked, so the first choice has to be made here;
    // from then on a click can move the check but not remove it. setChecked emits toggled, not
    // triggered.
    actViewTakeoffAll->setChecked(true);

    // The handlers capture the window and read machine_ when they run, not now, so the actions can
    // be built before a machine has been handed in. They use it without a test, so a machine must
    // be in place by the time one of these actions is triggered.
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

// Fills the main menu, the File menu and the view popup from the shared actions, plus items that
// belong to one menu alone. The actions and KroStyleSet1 must exist already, because both are used
// while building. Check marks and enabled states that can change in between are worked out again
// when a menu is about to show, so the menus needn't be told of changes made elsewhere.
void TfrmAdvDigCtrl_VB::buildMenus()
{
    apmMain = new QMenu(this);
    apmMain->setObjectName(QStringLiteral("apmMain"));
    apmFile = new QMenu(this);
    apmFile->setObjectName(QStringLiteral("apmFile"));
    apmFile->addAction(actClose);
    apmFile->addAction(actCancel);

    mnuEdit = apmMain->addMenu(QStringLiteral("Edit"));
    // A null entry stands for a separator. It needs the cast because a braced list must have one
    // element type: a bare nullptr next to QAction pointers would leave the compiler unable to
    // deduce it.
    for (QAction* a : { actCloseArea_EndLine, actStopTakeoff, (QAction*)nullptr, actNegative, (QAction*)nullptr, actArc,
             actCircle, actRectangle, actAnnotate, actHighlight, (QAction*)nullptr, actDeleteLast, actDeleteAll,
             (QAction*)nullptr, actSelectObject, actResumeDrawing }) {
        if (a)
            mnuEdit->addAction(a);
        else
            mnuEdit->addSeparator();
    }
    // The machine works out the action states first and DisplayChanged then puts them on the
    // widgets; the other way round the menu would open with the states of the previous step. The
    // test on machine_ lets the menu open before a machine is set.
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
    // The position in the list is the item's identity: it goes to roundingItemChosen and is also
    // the index in mnuRoundingItems. The 1' entry, for example, is item 2. A new caption therefore
    // shifts the numbers of those after it, and the loop bound of 8 has to follow the list.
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
        // The check box holds the round up choice and the menu item works through it. setChecked
        // doesn't emit clicked, the signal that the check box is wired to, so roundUpClicked has
        // to be called by hand or the new choice would go unnoticed.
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
    // The new state comes from the stored setting and not from the item's own check, which Qt has
    // already flipped by now. The legend can also be closed from its own window, so the item's
    // check is set again from the setting each time the menu opens.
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
    // The number beside each caption is the line style it stands for, and it matches the item
    // order of cmbLineStyle: Solid 0, Dash 1, Dot 2, Dash Dot 3, Dash Dot Dot 4. The menu order
    // differs from the numbers, so the item carries the number as its data instead of relying on
    // its position.
    const std::pair<const char*, int> lines[]
        = { { "&Dash", 1 }, { "Da&sh Dot", 3 }, { "Das&h Dot Dot", 4 }, { "D&ot", 2 }, { "&Solid", 0 } };
    for (const auto& [caption, tag] : lines) {
        QAction* item = lineStyle->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        item->setData(tag);
        // A plain copy for the lambda below: before C++20 a structured binding such as tag can't
        // be captured.
        const int style = tag;
        connect(item, &QAction::triggered, this, [this, style] {
            SetDrawLineStyle(style);
            LoadStyleControls();
        });
    }
    // The items form no exclusive group, so a click merely flips the one clicked. Comparing each
    // item's number with the engine's line style on opening leaves a single check: style 3 checks
    // Dash Dot and clears the rest. It also picks up styles chosen on the tool bar.
    connect(lineStyle, &QMenu::aboutToShow, this, [this, lineStyle] {
        for (QAction* item : lineStyle->actions())
            item->setChecked(item->data().toInt() == drawList_->GetLineStyle());
    });
    QMenu* pointStyle = mnuStyleSimple->addMenu(QStringLiteral("&Point Style"));
    pointStyle->setObjectName(QStringLiteral("mnuPointStyle"));
    // The numbers are indexes in cmbPointStyle, so Square, 2, is the entry called Box there. The
    // combo box goes on to index 11 while this menu stops at 5; with a point style from 6 to 11 no
    // item here is checked.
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
    // The helper takes a pointer to the event member, not the event's present value. The member is
    // looked up at the click, so a handler assigned after the menus are built still runs, and an
    // empty one makes the click do nothing.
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
    // The size item appears when Shift is held down at the moment the Help menu opens. aboutToShow
    // comes before the menu is displayed, so the change counts for this opening.
    connect(mnuHelp, &QMenu::aboutToShow, this,
        [this] { mnu1200x900->setVisible(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });

    popView = new QMenu(this);
    popView->setObjectName(QStringLiteral("popView"));
    const auto proxy = [this](QAction* a) { popView->addAction(newPopViewItem(a)); };
    for (QAction* a : { actCloseArea_EndLine, actStopTakeoff, (QAction*)nullptr, actNegative, (QAction*)nullptr, actArc,
             actCircle, actRectangle, (QAction*)nullptr, actAnnotate, actHighlight, (QAction*)nullptr, actDeleteLast,
             actDeleteAll, (QAction*)nullptr, actSelectObject, actTOEdit }) {
        if (a)
            proxy(a);
        else
            popView->addSeparator();
    }
    // Counted from 0 with separators included, index 8 is the separator between Rectangle and
    // Comment. The index is fixed, so adding, removing or moving an entry ahead of it in the list
    // above means changing it as well. The pointer is kept so that popupAboutToShow can leave this
    // separator out when it sets visibility.
    popViewHiddenSeparator_ = popView->actions()[8];
    popViewHiddenSeparator_->setVisible(false);
    // Move and Cancel are items of the popup's own with no action behind them. Their data stays
    // empty, which is how popupAboutToShow knows that there is no state to copy to them.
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

QAction* TfrmAdvDigCtrl_VB::newPopViewItem(QAction* Action, bool ShowShortcut)
{
    auto* item = new QAction(Action->icon(), Action->text(), popView);
    item->setCheckable(Action->isCheckable());
    // This pointer is the link from the item back to its action, and popViewItemOf and
    // popupAboutToShow rely on it. It is stored as a void pointer, so it must be read as one and
    // then cast to QAction.
    item->setData(QVariant::fromValue(static_cast<void*>(Action)));
    connect(item, &QAction::triggered, Action, &QAction::trigger);
    if (ShowShortcut) {
        // Shown only: the action itself answers the key.
        item->setShortcutContext(Qt::WidgetShortcut);
        // The shortcut is copied now and again whenever the action changes, so a key reassigned
        // later shows here as well. Setting it makes the item emit its own changed signal, not the
        // action's, so there is no loop. With the item as the connection's context, the link ends
        // when the item is destroyed.
        const auto follow = [item, Action] { item->setShortcut(Action->shortcut()); };
        follow();
        connect(Action, &QAction::changed, item, follow);
    }
    return item;
}

// Matches an item that is the action itself or one whose data points to it, and returns the first
// found, or null. Items without data read as a null pointer, so a null argument would match a
// separator; pass a real action.
QAction* TfrmAdvDigCtrl_VB::popViewItemOf(const QAction* Action) const
{
    for (QAction* item : popView->actions()) {
        if (item == Action || static_cast<const QAction*>(item->data().value<void*>()) == Action)
            return item;
    }
    return nullptr;
}

void TfrmAdvDigCtrl_VB::syncPopViewItems(std::initializer_list<const QAction*> Actions)
{
    for (const QAction* a : Actions) {
        // An action that sits in the popup itself needs no copying, and one without an item is
        // passed over. setChecked doesn't emit triggered, so bringing the check in line doesn't
        // run the command.
        if (QAction* item = popViewItemOf(a); item && item != a) {
            item->setEnabled(a->isEnabled());
            item->setChecked(a->isChecked());
        }
    }
}

void TfrmAdvDigCtrl_VB::popupAboutToShow()
{
    if (!machine_)
        return;
    const TKroDigCtrlMachine::TKroPopupState s = machine_->PopupState();
    DisplayChanged();
    const QList<QAction*> items = popView->actions();
    // The takeoff items run down to Select Object; the selection items follow it.
    const qsizetype selectIndex = items.indexOf(popViewItemOf(actSelectObject));
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        // Without this skip, the setVisible at the end of the loop would bring the separator back
        // whenever the takeoff items are shown.
        if (item == popViewHiddenSeparator_)
            continue;
        if (auto* source = static_cast<QAction*>(item->data().value<void*>())) {
            item->setEnabled(source->isEnabled());
            item->setChecked(source->isChecked());
            item->setText(source->text());
        }
        bool visible;
        // CancelOnly overrides both other flags: Cancel is then the one item left, whatever they
        // say. Otherwise Cancel belongs to the selection items, so it is hidden when these are.
        if (s.CancelOnly)
            visible = item == popCancel;
        else if (i <= selectIndex)
            visible = s.TakeoffItemsVisible;
        else
            visible = s.SelectionItemsVisible;
        item->setVisible(visible);
    }
    // Negative needs both the machine's consent and its action being enabled. The edit, move and
    // delete items take the machine's answer alone, replacing the state that the loop may have
    // copied from their actions.
    if (QAction* negative = popViewItemOf(actNegative))
        negative->setEnabled(s.NegativeAreaEnabled && actNegative->isEnabled());
    if (QAction* edit = popViewItemOf(actTOEdit))
        edit->setEnabled(s.EditEnabled);
    popMove->setEnabled(s.MoveEnabled);
    if (QAction* remove = popViewItemOf(actToDelSelObj))
        remove->setEnabled(s.DeleteSelectedEnabled);
}

// Nests the window's parts. The dialog stacks the main window body and the two status bars, with
// the body taking the spare height. In the body the narrow Styles strip stands left of the takeoff
// area, and the palette lies over them outside the layout. It must run before buildToolbars, which
// adds its bars to frmMain.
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
    // One letter to a line makes the caption read downwards, so it fits a strip 20 units wide.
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

    // The palette is a child of pnlMain but isn't added to its layout, so opening it covers part
    // of the takeoff area instead of shrinking it. It is created after pnlTakeoff, which puts it
    // above that widget. The member is a plain QWidget pointer; the cast to QFrame below holds as
    // long as a QFrame is created here.
    pnlStylePalette = new QFrame(pnlMain);
    pnlStylePalette->setObjectName(QStringLiteral("pnlStylePalette"));
    pnlStylePalette->setToolTip(QStringLiteral("Style Palette"));
    static_cast<QFrame*>(pnlStylePalette)->setFrameShape(QFrame::StyledPanel);
    // A child widget doesn't normally paint its own background, so the takeoff area beneath would
    // show through the gaps.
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
    // The style has to be selected first, as ApplySelectedStyle takes no argument and works on the
    // current selection.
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
    // layoutTakeoffBar is virtual and is called when the bar is resized, so a derived window's
    // version does the layout once that window has been constructed.
    sbDigitizer->OnResize = [this](TKroStatusPanels*) { layoutTakeoffBar(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frmMain, 1);
    layout->addWidget(sbInfo);
    layout->addWidget(sbDigitizer);
}

// Creates the tool bars in three rows, split by the two tool bar breaks; within a row the order of
// the calls is the order on screen. It needs frmMain from buildPanels, apmFile and apmMain from
// buildMenus, and the colour dialog. The controls are filled here but wired in connectControls.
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
    // The help button isn't one of the bound actions, so context-help mode doesn't intercept its
    // click. A second click therefore leaves the mode without opening a topic.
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
    // setDefaultAction replaces the button's text with the action's, so this line has to come
    // after it. The action's icon text is the same word, so the caption stays when the action
    // changes and the button reloads it.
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
    // These controls go through addToolbarWidget so that they can be shown and hidden one by one
    // later. Their events also pass through the window's eventFilter. The list names its type
    // because the controls are of different classes and no common pointer type would be deduced.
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
    // The colour box gets a plain pointer while SelectColorDlg1 keeps ownership, so the dialog
    // must have been created before the tool bars are built.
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
    // The item order is the numbering: the index chosen goes to SetDrawLineStyle as it is, and the
    // Line Style menu uses the same numbers. Reordering the entries would change what the existing
    // numbers mean. The point styles below follow the same rule.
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

// Keeps the action that the tool bar makes for the widget. A tool bar governs the visibility of
// its widgets through these actions, so hiding the widget directly wouldn't last.
QAction* TfrmAdvDigCtrl_VB::addToolbarWidget(QToolBar* Bar, QWidget* Widget)
{
    QAction* a = Bar->addWidget(Widget);
    widgetActions_[Widget] = a;
    return a;
}

// A widget recorded by addToolbarWidget, such as Edit3, is switched through its action. One
// without a record gets setVisible itself, so the same call also works for widgets outside the
// tool bars.
void TfrmAdvDigCtrl_VB::setToolbarWidgetVisible(QWidget* Widget, bool Visible)
{
    const auto it = widgetActions_.find(Widget);
    if (it != widgetActions_.end())
        it->second->setVisible(Visible);
    else
        Widget->setVisible(Visible);
}

// Wires the controls to the setters once they have been built and filled. Filling an empty combo
// box selects its first item and emits currentIndexChanged; had the connections been made earlier,
// this would have set line style 0 and point style 0 in the engine. The dialogs, the style set and
// the engine must exist too, as their callbacks are set here.
void TfrmAdvDigCtrl_VB::connectControls()
{
    connect(cmbRounding, &QComboBox::currentIndexChanged, this, [this] { roundingComboChanged(); });
    // clicked comes from the user, not from setChecked, so code can set the box without starting a
    // rounding change. The combo box signal above differs: it also fires when code changes the
    // index.
    connect(cbRoundUp, &QCheckBox::clicked, this, [this] { roundUpClicked(); });
    ColorBox1->OnChange = [this](TSender) {
        // The window's members, the engine among them, are destroyed before Qt deletes the child
        // widgets. A control that still reports a change once destroying_ is set must not reach
        // the setters, hence this test here and in the handlers below.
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
    // The argument tells chooseFill that the request came from the button in the fill control; the
    // Fill Style menu item passes false.
    FillStyleDisplay1->OnButtonClick = [this](TSender) { chooseFill(true); };
    cmbStyle->OnChange = [this](TSender) { styleComboClosed(); };
    // The index passed in is ignored and the style set's own StyleIndex is used instead. The
    // legend is refreshed last, with the current cell list, after the new style has been selected
    // and its name shown.
    KroStyleSet1->OnStyleMenuClick = [this](int, TSender) {
        SelectStyleById(KroStyleSet1->StyleIndex());
        ShowStyleName();
        StyleLegendDlg->StyleLegendRefresh(currentCellList());
    };
    // Clears the setting when the legend is closed from its own window; otherwise the next click
    // on the Style Legend item would try to hide a legend that is already gone.
    StyleLegendDlg->OnDialogClose = [this](TSender) { settings_.ShowStyleLegend = false; };
    // The engine asks for the text of a point by style index and gets it through the reference
    // parameter, so the lookup in the style set stays here in the window.
    drawList_->OnGetPointText
        = [this](int StyleIndex, QString& Text, TSender) { Text = KroStyleSet1->GetPointText(StyleIndex); };
}

} // namespace zorvex
