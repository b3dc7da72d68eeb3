// The multi-drawing takeoff window's object commands: editing vertices, copy, move, rotate,
// change sign; comments and styles.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/kro_cursors.h"
#include "foundation/screen_info.h"
#include "platform/core/win_color.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_model/frm_adv_style_set.h"
#include "takeoff_windows/takeoff_multi_rules.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/kro_object_edit.h"

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Object editing, comments and styles

namespace {
// The style example and, lacking its own, the style palette answer help mode with this topic.
constexpr int kStyleHelpContext = 3050;
// The takeoff window's own topic.
constexpr int kTakeoffHelpContext = 182;

// Lets a press on a widget serve help mode only.
class HelpModePress : public QObject {
public:
    // The watched widget is also the QObject parent, so the filter is deleted together with it. A
    // caller can therefore create one with a bare new and keep no pointer.
    HelpModePress(QWidget* Watched, std::function<bool()> Handler)
        : QObject(Watched)
        , handler_(std::move(Handler))
    {
        Watched->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The handler is asked only about button presses, because && stops at the event type. A
        // true answer consumes the press, so the widget itself never acts on it.
        if (Event->type() == QEvent::MouseButtonPress && handler_())
            return true;
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<bool()> handler_;
};
} // namespace

// Creates the object-command actions first, then binds them and fills the popups that show them.
// The popups, the Cancel item, the layer action, the style set, the palette and the color box are
// used without a null check, so they must exist before this runs.
void TfrmAdvOSTakeoffMulti::buildObjectParts()
{
    const QString select = QStringLiteral("Takeoff Select");
    const QString edit = QStringLiteral("Takeoff Edit");
    actTOCopy = makeAction(QStringLiteral("Copy Selected Object"), select, QKeySequence(), 0);
    actTOMove = makeAction(QStringLiteral("Move Selected Object"), select, QKeySequence(), 0);
    actTOCancelMove = makeAction(QStringLiteral("Cancel Move"), select, QKeySequence(), 0);
    actTOStopCopy = makeAction(QStringLiteral("Stop Copying"), select, QKeySequence(), 0);
    // The last argument of these five is the tag that the shared handler below reads back through
    // kActionTagProperty and hands to RotateSelectedObject.
    actTORotateCCW90 = makeAction(QStringLiteral("Rotate CCW 90"), select, QKeySequence(), -90);
    actTORotateCW90 = makeAction(QStringLiteral("Rotate CW 90"), select, QKeySequence(), 90);
    actTORotateCW180 = makeAction(QStringLiteral("Rotate CW 180"), select, QKeySequence(), 180);
    // The flip names are crossed: the horizontal mirror flips vertically.
    actTOMirrorHoriz = makeAction(QStringLiteral("Flip Vertically"), select, QKeySequence(), 10);
    actTOMirrorVert = makeAction(QStringLiteral("Flip Horizontally"), select, QKeySequence(), 20);
    actTOEditDeletePoint = makeAction(QStringLiteral("Delete Point"), edit, QKeySequence(), -1);
    actTOEditArc = makeAction(QStringLiteral("Change to Arc"), edit, QKeySequence(), -1);
    actTOEditUndo = makeAction(QStringLiteral("Undo"), edit, QKeySequence(Qt::CTRL | Qt::Key_Z), 0);
    actTOEditCancel = makeAction(QStringLiteral("Cancel Edit"), edit, QKeySequence(), 1);
    actTOEditFinish = makeAction(QStringLiteral("Finish Edit"), edit, QKeySequence(), 0);
    // The hosts ask for an action's shortcut by its name.
    const std::pair<QAction*, const char*> names[] = { { actTOCopy, "actTOCopy" }, { actTOMove, "actTOMove" },
        { actTOCancelMove, "actTOCancelMove" }, { actTOStopCopy, "actTOStopCopy" },
        { actTORotateCCW90, "actTORotateCCW90" }, { actTORotateCW90, "actTORotateCW90" },
        { actTORotateCW180, "actTORotateCW180" }, { actTOMirrorHoriz, "actTOMirrorHoriz" },
        { actTOMirrorVert, "actTOMirrorVert" }, { actTOEditDeletePoint, "actTOEditDeletePoint" },
        { actTOEditArc, "actTOEditArc" }, { actTOEditUndo, "actTOEditUndo" }, { actTOEditCancel, "actTOEditCancel" },
        { actTOEditFinish, "actTOEditFinish" } };
    for (const auto& [a, name] : names)
        a->setObjectName(QString::fromLatin1(name));
    actTOEditDeletePoint->setEnabled(false);

    bindAction(actTOCopy, [this] { CopySelectedObject(); });
    bindAction(actTOMove, [this] { MoveSelectedObject(); });
    bindAction(actTOCancelMove, [this] { EndCopyMove(); });
    bindAction(actTOStopCopy, [this] { EndCopyMove(); });
    // One handler serves all five actions. The action is captured by value, so each lambda reads
    // the tag of its own action.
    for (QAction* a : { actTORotateCCW90, actTORotateCW90, actTORotateCW180, actTOMirrorHoriz, actTOMirrorVert })
        bindAction(a, [this, a] { RotateSelectedObject(a->property(kActionTagProperty).toInt()); });
    bindAction(actTOEditDeletePoint, [this] { DeleteEditPoint(); });
    bindAction(actTOEditArc, [this] { ChangeToArc(); });
    bindAction(actTOEditUndo, [this] { UndoEdit(); });
    bindAction(actTOEditCancel, [this] { EndEdit(false); });
    bindAction(actTOEditFinish, [this] { EndEdit(true); });

    // Edit Selected Object edits vertices here; a comment still opens the comment editor.
    actTOEdit->setText(QStringLiteral("Edit Selected Object"));
    // Drops the connections already made from this signal to the window. Without it, one trigger
    // would run the earlier handler as well as EditSelectedObject.
    disconnect(actTOEdit, &QAction::triggered, this, nullptr);
    bindAction(actTOEdit, [this] { EditSelectedObject(); });
    bindAction(actAnnotate, [this] { AddComment(); });
    bindAction(actSelectObject, [this] {
        syncObjectCursor();
        OSMachine().RubberBandOff();
        RepaintViewer();
        // Stores the view and sizes the selection radius to it: a drawing shown as loaded has not
        // changed its view yet.
        viewChanged();
    });
    connect(popCancel, &QAction::triggered, this, [this] { syncObjectCursor(); });
    popCancel->setText(QStringLiteral("Cancel Select Object"));

    apmViewEdit->clear();
    apmViewEdit->addAction(actTOEditDeletePoint);
    apmViewEdit->addAction(actTOEditArc);
    apmViewEdit->addSeparator();
    apmViewEdit->addAction(actTOEditUndo);
    apmViewEdit->addSeparator();
    apmViewEdit->addAction(actTOEditCancel);
    apmViewEdit->addAction(actTOEditFinish);
    apmCopyMove->clear();
    mnuStopCancel = apmCopyMove->addAction(StopCommandCaption(TKroObjectCommand::Move));
    mnuStopCancel->setObjectName(QStringLiteral("mnuStopCancel"));
    // The single popup item stands for two commands. copyMoveCommand_ is read when the item is
    // clicked, not when it is built, so it follows whichever command beginObjectCommand started
    // last.
    connect(mnuStopCancel, &QAction::triggered, this,
        [this] { (copyMoveCommand_ == TKroObjectCommand::Copy ? actTOStopCopy : actTOCancelMove)->trigger(); });
    connect(apmViewEdit, &QMenu::aboutToShow, this, [this] { editPopupOpening(); });
    connect(apmCopyMove, &QMenu::aboutToShow, this, [this] { editPopupOpening(); });

    // The view popup's object items go before its Cancel item.
    QList<QAction*> items = popView->actions();
    // indexOf answers -1 when the item is absent, so the test for > 0 also protects the access to
    // cancelAt - 1. A separator directly above Cancel stays with Cancel: from "A, separator,
    // Cancel" cancelAt is 2, the new items go before index 1, and the result is A, layer item,
    // separator, object items, separator, Cancel.
    const int cancelAt = int(items.indexOf(popCancel));
    QAction* before = cancelAt > 0 && items[cancelAt - 1]->isSeparator() ? items[cancelAt - 1] : popCancel;
    popViewSelectLayer = new QAction(actSelectLayers->text(), popView);
    popViewSelectLayer->setObjectName(QStringLiteral("popViewSelectLayer"));
    // The popup item is an action of its own that forwards to the real one. Its text is copied
    // once here and its enabled state does not follow by itself; objectPopupOpening sets it each
    // time the popup opens.
    connect(popViewSelectLayer, &QAction::triggered, actSelectLayers, &QAction::trigger);
    popView->insertAction(before, popViewSelectLayer);
    popView->insertSeparator(before);
    popViewCopySelObj = new QAction(actTOCopy->text(), popView);
    popViewCopySelObj->setObjectName(QStringLiteral("popViewCopySelObj"));
    connect(popViewCopySelObj, &QAction::triggered, actTOCopy, &QAction::trigger);
    popView->insertAction(before, popViewCopySelObj);
    popViewMoveSelObj = new QAction(actTOMove->text(), popView);
    popViewMoveSelObj->setObjectName(QStringLiteral("popViewMoveSelObj"));
    connect(popViewMoveSelObj, &QAction::triggered, actTOMove, &QAction::trigger);
    popView->insertAction(before, popViewMoveSelObj);
    popViewRotateSelObj = new QMenu(QStringLiteral("Rotate Selected Object"), popView);
    popViewRotateSelObj->setObjectName(QStringLiteral("popViewRotateSelObj"));
    // The submenu holds the actions themselves rather than copies, so enabling or disabling them
    // elsewhere shows here without further work.
    for (QAction* a : { actTORotateCCW90, actTORotateCW90, actTORotateCW180, actTOMirrorHoriz, actTOMirrorVert })
        popViewRotateSelObj->addAction(a);
    popView->insertMenu(before, popViewRotateSelObj);
    popViewChangeSign = new QAction(QStringLiteral("Change Sign"), popView);
    popViewChangeSign->setObjectName(QStringLiteral("popViewChangeSign"));
    // In help mode the click only shows the topic and the object keeps its sign. The display is
    // refreshed in both cases.
    connect(popViewChangeSign, &QAction::triggered, this, [this] {
        if (!ShowHelpInHelpMode(kTakeoffHelpContext))
            ChangeSign();
        DisplayChanged();
    });
    popView->insertAction(before, popViewChangeSign);
    // After the generic handling, which is connected first.
    connect(popView, &QMenu::aboutToShow, this, [this] { objectPopupOpening(); });

    // Styles: the menu, the palette and the combo all end in the style-set click.
    KroStyleSet1->OnStyleMenuClick = [this, generic = KroStyleSet1->OnStyleMenuClick](int Index, TSender Sender) {
        if (generic)
            generic(Index, Sender);
        StyleSetClicked(KroStyleSet1->StyleIndex());
    };
    // The order matters: ApplySelectedStyle looks at the combo's selected item and takes the index
    // from the style set, so both have to be brought to the new style before it is called.
    StylePalette->OnStyleSelect = [this](int StyleIndex, const void*) {
        if (ShowHelpInHelpMode(kStyleHelpContext))
            return;
        KroStyleSet1->SetStyleIndex(StyleIndex);
        SelectStyleById(StyleIndex);
        ApplySelectedStyle();
    };
    StylePalette->OnGroupSelect = [this, generic = StylePalette->OnGroupSelect](const void* Sender) {
        if (ShowHelpInHelpMode(kStyleHelpContext))
            return;
        if (generic)
            generic(Sender);
    };
    new HelpModePress(KroStyleExample1, [this] { return ShowHelpInHelpMode(kStyleHelpContext); });
    ColorBox1->OnExit = [this, generic = ColorBox1->OnExit](TSender Sender) {
        if (generic)
            generic(Sender);
        OSMachine().RubberBandOff();
        RepaintViewer();
    };
}

void TfrmAdvOSTakeoffMulti::setObjectCursor(int Number)
{
    // Stored before the viewer is looked up, so ObjectCursor() reports the number even while no
    // viewer is selected.
    objectCursor_ = Number;
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    const QCursor c = kroCursor(Number);
    v->SetTakeoffCursor(c);
    // The raster/PDF viewer only keeps the cursor; it shows it at once when changed.
    if (v == LEADViewer)
        LEADViewer->ChangeTakeoffCursor(c);
}

// Only the select and edit cursors are set by number here. For any other answer the cursor is left
// to RestoreTakeoffCursor.
void TfrmAdvOSTakeoffMulti::syncObjectCursor()
{
    const int number = ObjectCursorNumber(engineOS().ShowPoints(), TabletAction(), LastCursor());
    if (number == crKroSelect || number == crKroEdit)
        setObjectCursor(number);
    else
        RestoreTakeoffCursor();
}

// Single place where the window enters edit, copy or move and where it returns to selecting.
// ObjectCommandState supplies the whole target state and this method applies it to the engine, the
// machine, the cursor, the rubber band and the popup, so a new command needs no scattered
// settings.
void TfrmAdvOSTakeoffMulti::applyObjectState(TKroObjectCommand Command, TTabletAction ObjectType)
{
    TKroAdvDrawListN& e = engineOS();
    const TKroObjectCommandState s = ObjectCommandState(Command, ObjectType);
    // The edit state goes first: the mode's action states depend on it.
    e.SetEditObject(s.EditObject);
    e.Painter().SetCopyObject(s.CopyObject);
    OSMachine().SetTabletAction(s.Mode);
    // The selection is lost here. Callers must have passed the selected index to
    // editObject_->Initialize before they call this method.
    e.SelectedPoint = -1;
    e.SetShowPoints(s.ShowPoints);
    setObjectCursor(s.Cursor);
    KroRubberband().BandOff();
    KroRubberband().SetEnabled(s.BandEnabled);
    if (TKroCustomViewer* v = SelectedViewer()) {
        // Popups other than the edit and copy/move ones fall back to the general view popup, which
        // is how it returns once a command has ended.
        QMenu* popup = s.Popup == TKroObjectPopup::Edit ? apmViewEdit
            : s.Popup == TKroObjectPopup::CopyMove      ? apmCopyMove
                                                        : popView;
        v->SetViewPopupMenu(popup);
    }
    OSMachine().UpdateActionStates();
}

// Opens the vertex editor on the selected object. The engine's EditPointList is pointed at the
// working list of editObject_, so the vertex tests in editMouseMove run on that list until EndEdit
// clears the pointer. A comment has no vertices to edit and goes to the comment editor instead.
void TfrmAdvOSTakeoffMulti::EditSelectedObject()
{
    TKroAdvDrawListN& e = engineOS();
    TKroPointList* list = e.CurrentList();
    // The selected index is also checked against the count, so an index past the end of the
    // current list is never used.
    if (!list || !e.PointSelected() || e.SelectedPoint >= list->Count())
        return;
    if (IsCommentAction(e.SelectedPointType())) {
        Machine().EditAnnotation();
        syncObjectCursor();
        RepaintViewer();
        return;
    }
    e.SetShowPoints(false);
    // Must come before applyObjectState, which resets SelectedPoint to -1 and changes the mode;
    // both are still needed here. The object type passed on below is known only after this call.
    editObject_->Initialize(list, e.SelectedPoint, e.TabletAction(), true);
    e.EditPointList = editObject_->WorkingPointList();
    applyObjectState(TKroObjectCommand::Edit, editObject_->ObjectType());
    actTOEditDeletePoint->setEnabled(editObject_->AllowDelete());
    RepaintViewer();
}

// Common start of copy, move and rotation. It answers false, with nothing changed, when there is
// no list, no valid selection or the selection is a comment. On true the working list is loaded,
// and the caller has to see that EndCopyMove releases it later.
bool TfrmAdvOSTakeoffMulti::beginObjectCommand(TKroObjectCommand Command)
{
    TKroAdvDrawListN& e = engineOS();
    TKroPointList* list = e.CurrentList();
    if (!list || !e.PointSelected() || e.SelectedPoint >= list->Count() || IsCommentAction(e.SelectedPointType()))
        return false;
    e.SetShowPoints(false);
    e.SetEditObject(false);
    editObject_->Initialize(list, e.SelectedPoint, e.TabletAction(), false);
    e.EditPointList = editObject_->WorkingPointList();
    // RotateSelectedObject passes Select because it only needs the working list. Returning here
    // leaves mode, cursor and popup as they are, since the turn is finished within the same call.
    if (Command == TKroObjectCommand::Select)
        return true;
    applyObjectState(Command, editObject_->ObjectType());
    actTOEditDeletePoint->setEnabled(false);
    // The copy outline follows the cursor, relative to the object's first point.
    TKroDrawListOSPainter& painter = e.Painter();
    // The outline is built between InitCopyCursor and FinalizeCopyCursor. Each vertex is converted
    // by GetScaledPoint first, because the working list holds drawing positions.
    painter.InitCopyCursor();
    const auto& points = editObject_->WorkingPointList()->ParsedLines();
    for (std::size_t i = 0; i < points.size(); ++i)
        painter.AddCopyPoint(int(i), GetScaledPoint(points[i].Point.X, points[i].Point.Y));
    painter.FinalizeCopyCursor();
    RepaintViewer();
    painter.ResetCursor();
    // The command and the caption of the popup's stop item are set together, so the text shown
    // agrees with the action that the item triggers.
    copyMoveCommand_ = Command;
    mnuStopCancel->setText(StopCommandCaption(Command));
    return true;
}

// The result is ignored on purpose: without a usable selection nothing was started, and there is
// nothing to undo.
void TfrmAdvOSTakeoffMulti::CopySelectedObject()
{
    beginObjectCommand(TKroObjectCommand::Copy);
}

void TfrmAdvOSTakeoffMulti::MoveSelectedObject()
{
    beginObjectCommand(TKroObjectCommand::Move);
}

// A copy leaves the mode running, so further copies can be placed until Stop Copying. A move is
// complete after one placement and ends the command itself.
void TfrmAdvOSTakeoffMulti::PlaceObject(TTabletAction Mode, double X, double Y)
{
    if (!editObject_->PointList())
        return;
    if (Mode == taCopyObject) {
        editObject_->CopyObject(X, Y);
        RepaintViewer();
    } else if (Mode == taMoveObject) {
        editObject_->MoveObject(X, Y);
        EndCopyMove();
    }
}

void TfrmAdvOSTakeoffMulti::EndCopyMove()
{
    TKroAdvDrawListN& e = engineOS();
    const TTabletAction mode = TabletAction();
    // Rotation never enters copy or move mode, yet it must be cleaned up here as well. It gets
    // past this test because its point list is still loaded; the method returns early only when
    // neither condition holds.
    if (mode != taCopyObject && mode != taMoveObject && !editObject_->PointList())
        return;
    e.Painter().SetCopyObject(false);
    e.Painter().SetCursor(-1, -1);
    // The engine only borrows this list. The pointer is cleared before FinishEdit lets the working
    // copy go, so the engine is not left pointing at it.
    e.EditPointList = nullptr;
    // Copies, moves and turns are written already; the working copy is let go.
    editObject_->FinishEdit(false);
    applyObjectState(TKroObjectCommand::Select, editObject_->ObjectType());
    actTOEditDeletePoint->setEnabled(false);
    OSMachine().SetLastButtonAction(ba_NoButton);
    // The mode is asked again instead of using the local variable, because applyObjectState has
    // just changed it.
    OSMachine().ReCalculate(TabletAction());
    RepaintViewer();
}

// Loads the object, turns it and releases it in one call. EndCopyMove also runs when the object
// cannot be turned, since the working list was loaded in either case.
void TfrmAdvOSTakeoffMulti::RotateSelectedObject(int Tag)
{
    if (!beginObjectCommand(TKroObjectCommand::Select))
        return;
    TKroEditPointList* work = editObject_->WorkingPointList();
    // The count is tested first so that an empty list is not asked for point 0. The action of the
    // first point decides for the whole object.
    if (work->Count() > 0 && TurnsObject(work->getPointAction(0))) {
        const TKroObjectTurn t = ObjectTurnForTag(Tag);
        editObject_->RotateObject(t.Radians, t.MirrorHoriz, t.MirrorVert);
    }
    EndCopyMove();
}

void TfrmAdvOSTakeoffMulti::ChangeSign()
{
    TKroAdvDrawListN& e = engineOS();
    TKroPointList* list = e.CurrentList();
    if (!list || !e.PointSelected() || e.SelectedPoint >= list->Count()
        || !ChangeSignAllowed(e.SelectedPointType()))
        return;
    // Action and SetAction work at the list's current index, so the index is moved and then put
    // back. With the index at 12 and point 7 selected in an object that starts at 5, the action at
    // 5 is changed and the index returns to 12 before the recalculation.
    const int cursor = list->Index();
    list->SetIndex(list->FindFirst(e.SelectedPoint));
    list->SetAction(ChangedSign(list->Action()));
    list->SetIndex(cursor);
    OSMachine().ReCalculate(TabletAction());
    e.SelectedPoint = -1;
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::DeleteEditPoint()
{
    if (!engineOS().EditObject() || !editObject_->WorkingPointList())
        return;
    // While the busy flag is set, editMouseMove returns at once, so no hover test or drag touches
    // the list in the middle of the change.
    editObject_->SetBusy(true);
    editObject_->DeleteSelectedPoint();
    editObject_->SetBusy(false);
    // After a deletion the old index names a different vertex: with vertex 3 removed, index 3 is
    // the former vertex 4. The next mouse move finds the vertex again.
    engineOS().SelectedPoint = -1;
    RepaintViewer();
}

// There are two ways to refuse. An index that ArcRefusal objects to is explained in a message,
// while an object that does not allow an arc is passed over silently.
void TfrmAdvOSTakeoffMulti::ChangeToArc()
{
    if (!engineOS().EditObject() || !editObject_->WorkingPointList())
        return;
    const int index = editObject_->SelectedPoint();
    const QString refusal = ArcRefusal(index);
    if (!refusal.isEmpty()) {
        showMessageBox(QString::fromLatin1(kArcRefusalCaption), refusal, mtError, msgButtons({ mbOK }));
        return;
    }
    if (!editObject_->AllowArc())
        return;
    editObject_->SetBusy(true);
    editObject_->ChangeToArc(index);
    editObject_->SetBusy(false);
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::UndoEdit()
{
    if (!engineOS().EditObject() || !editObject_->WorkingPointList())
        return;
    editObject_->SetBusy(true);
    editObject_->Undo();
    editObject_->SetBusy(false);
    // Undoing can change which vertices exist, so the hovered index is dropped here too.
    engineOS().SelectedPoint = -1;
    RepaintViewer();
}

// Keep goes straight to FinishEdit, which settles whether the edit is kept. The return to
// selecting and the recalculation are the same for both answers. Without a running edit the call
// does nothing.
void TfrmAdvOSTakeoffMulti::EndEdit(bool Keep)
{
    TKroAdvDrawListN& e = engineOS();
    if (!e.EditObject() || !editObject_->WorkingPointList())
        return;
    editObject_->SetBusy(true);
    editObject_->FinishEdit(Keep);
    editObject_->SetBusy(false);
    e.EditPointList = nullptr;
    applyObjectState(TKroObjectCommand::Select, editObject_->ObjectType());
    OSMachine().SetLastButtonAction(ba_NoButton);
    OSMachine().ReCalculate(TabletAction());
    RepaintViewer();
}

// Ends whichever object command is running, with vertex editing tested first. Keep matters only
// there, because copies and moves are written as they are placed. In other modes nothing happens.
void TfrmAdvOSTakeoffMulti::EndObjectCommand(bool Keep)
{
    const TTabletAction mode = TabletAction();
    if (engineOS().EditObject())
        EndEdit(Keep);
    else if (mode == taCopyObject || mode == taMoveObject)
        EndCopyMove();
}

// Sets the object items just before the popup shows. The facts are collected into one input,
// ObjectMenuState decides, and the answer goes both to the actions and to the popup items that
// merely forward to them.
void TfrmAdvOSTakeoffMulti::objectPopupOpening()
{
    const TKroAdvDrawListN& e = engineOS();
    TKroObjectMenuInput in;
    in.ShowPoints = e.ShowPoints();
    in.PointSelected = e.PointSelected();
    in.SelectedAction = e.SelectedPointType();
    if (TKroCustomViewer* v = SelectedViewer()) {
        // The two viewers report a selected entity differently: the CAD viewer's answer is tested
        // as a truth value, while the PDF viewer's carries an entity number that is negative when
        // nothing is selected.
        const bool cadEntity = v == DXFViewer && DXFViewer->SelectedEntity();
        const bool pdfEntity
            = v == LEADViewer && LEADViewer->IsVector() && LEADViewer->SelectedEntity().FEntityNumber >= 0;
        in.EntitySelected = cadEntity || pdfEntity;
    }
    const TKroObjectMenuState s = ObjectMenuState(in);
    actToDelSelObj->setEnabled(s.Delete);
    actTOEdit->setEnabled(s.Edit);
    actTOCopy->setEnabled(s.Copy);
    actTOMove->setEnabled(s.Move);
    for (QAction* a : { actTORotateCCW90, actTORotateCW90, actTORotateCW180, actTOMirrorHoriz, actTOMirrorVert })
        a->setEnabled(s.Rotate);
    popViewCopySelObj->setEnabled(s.Copy);
    popViewMoveSelObj->setEnabled(s.Move);
    popViewRotateSelObj->menuAction()->setEnabled(s.Rotate);
    popViewChangeSign->setEnabled(s.ChangeSign);
    // The items of the generic menu that stand for these actions take the state just set.
    syncPopViewItems({ actToDelSelObj, actTOEdit });
    popViewSelectLayer->setEnabled(s.SelectLayers && actSelectLayers->isEnabled());
    // The layer item belongs with the takeoff items, the object items with the selection items.
    const bool tail = TabletAction() == taMovePoint || TabletAction() == taEditObject;
    popViewSelectLayer->setVisible(!tail && !in.ShowPoints);
    // The submenu is hidden through its menuAction, which is its entry in the popup. Calling
    // setVisible on the QMenu would act on the submenu's own window.
    for (QAction* a : { popViewCopySelObj, popViewMoveSelObj, popViewRotateSelObj->menuAction(), popViewChangeSign })
        a->setVisible(!tail && in.ShowPoints);
    viewChanged();
}

void TfrmAdvOSTakeoffMulti::editPopupOpening()
{
    const TKroEditObject& ed = *editObject_;
    const bool editing = engineOS().EditObject() && ed.WorkingPointList();
    actTOEditDeletePoint->setEnabled(editing && ed.AllowDelete());
    actTOEditArc->setEnabled(editing && ed.AllowArc());
    actTOEditUndo->setEnabled(editing && ed.AllowUndo());
}

// Uses the same conversion and snapping as the drag in editMouseMove, so a released vertex lands
// where the rubber band would show it for that position.
TKroRealPoint TfrmAdvOSTakeoffMulti::snappedEditPoint(int X, int Y)
{
    const TKroRealPoint p = ScreenToDrawing(QPoint(X, Y));
    return MultiMachine().SnapTakeoffPoint(false, editObject_->ObjectType(), p.X, p.Y);
}

// Starts a drag, either of the vertex that editMouseMove found under the cursor or of a new one
// inserted at the press. Presses with Alt are ignored because Alt with the left button deletes a
// vertex, which editMouseUp does on release.
void TfrmAdvOSTakeoffMulti::editMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if ((Shift & Qt::AltModifier) || Button != Qt::LeftButton || !editObject_->WorkingPointList())
        return;
    TKroEditObject& ed = *editObject_;
    const TKroAdvDrawListN& e = engineOS();
    if (e.SelectedPoint >= 0 && e.SelectedPoint < ed.PointCount()) {
        ed.SetSelectedPoint(e.SelectedPoint);
        ed.SetDragging(true);
        KroRubberband().SetEnabled(ed.ObjectType() != taCount);
    } else if (CanInsertVertex(ed.AllowInsert(), ed.ObjectType())) {
        // The vertex is first inserted at the unsnapped position. Dragging is switched on right
        // after, so the release writes the snapped one. If no vertex became selected, no drag is
        // started.
        ed.NewPoint(ScreenToDrawing(QPoint(X, Y)));
        if (ed.SelectedPoint() < 0)
            return;
        ed.SetDragging(true);
        KroRubberband().SetEnabled(true);
        RepaintViewer();
    }
}

// During a drag only the rubber band moves; the vertex is written in editMouseUp. Without a drag
// the method looks for a vertex under the cursor.
void TfrmAdvOSTakeoffMulti::editMouseMove(int X, int Y)
{
    TKroEditObject& ed = *editObject_;
    if (ed.Busy() || !ed.WorkingPointList())
        return;
    const TKroRealPoint p = ScreenToDrawing(QPoint(X, Y));
    MagnifierFollows(p);
    if (ed.Dragging()) {
        const TKroRealPoint q = MultiMachine().SnapTakeoffPoint(false, ed.ObjectType(), p.X, p.Y);
        // The plan names the fixed vertices the band is drawn from. A count of 0 means no band,
        // and a negative Third means there is no third vertex, so a default point fills the
        // argument.
        const TKroDragBand band = DragBandPlan(ed.ObjectType(), ed.SelectedPoint(), ed.PointCount());
        if (band.Count > 0) {
            const TKroEditPointList& w = *ed.WorkingPointList();
            const TKroRealPoint third = band.Third >= 0 ? w.getPoint(band.Third) : TKroRealPoint();
            KroRubberband().Rubberband(w.getPoint(band.Anchor), q, third, true, EntitySnapActive(), band.Count);
        }
        return;
    }
    TKroAdvDrawListN& e = engineOS();
    const int before = e.SelectedPoint;
    // The radius follows the view, as it does when objects are selected.
    e.SelectRad = e.SelectRadius;
    // The result comes back through SelectedPoint, hence the comparison with the value saved
    // before. Moving from -1 onto vertex 2 updates status and view; the next move still finding 2
    // returns early and saves a repaint.
    e.TestEditPoint(p.X, p.Y);
    const int found = e.SelectedPoint;
    if (found == before)
        return;
    ed.SetSelectedPoint(found);
    const TDrawAction action = found >= 0 ? ed.WorkingPointList()->getPointAction(found) : daNone;
    OSMachine().ShowStatusText(EditPointStatus(found, action));
    DisplayChanged();
    RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::editMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (Button != Qt::LeftButton || !editObject_->WorkingPointList())
        return;
    TKroEditObject& ed = *editObject_;
    if ((Shift & Qt::AltModifier) && ed.SelectedPoint() >= 0 && ed.AllowDelete()) {
        ed.SetDragging(false);
        DeleteEditPoint();
        KroRubberband().BandOff();
        KroRubberband().SetEnabled(false);
        RepaintViewer();
        return;
    }
    // A release without a drag changes nothing, for example after a press beside the object where
    // no vertex may be inserted.
    if (!ed.Dragging())
        return;
    ed.UpdateSelectedPoint(snappedEditPoint(X, Y));
    ed.SetDragging(false);
    KroRubberband().BandOff();
    KroRubberband().SetEnabled(false);
    RepaintViewer();
}

// Finishes the open takeoff line, runs the dialog and reports the outcome to the machine.
// BeginComment is called after a cancel as well, so the machine learns of both outcomes.
void TfrmAdvOSTakeoffMulti::AddComment()
{
    TKroAdvDrawListN& e = engineOS();
    e.Painter().SetCursor(-1, -1);
    OSMachine().CloseAreaEndLine();
    RepaintViewer();
    actAnnotate->setChecked(true);
    TKroAdvAnnotateDlg& d = *AnnotateDlg;
    d.Clear();
    d.LineColor = e.GetLineColor();
    d.TakeoffCell = true;
    if (TKroCustomViewer* v = SelectedViewer())
        d.Zoom = AnnotationZoom(v->DpiX(), ScreenInfo::current().pixelsPerInch, v->Scale(), v == DXFViewer);
    const bool ok = RunCommentDialog ? RunCommentDialog(d) : d.Execute();
    // OK with no text counts as a cancel. The comment's rectangle is handed to the engine only for
    // an accepted one, and before BeginComment runs.
    const bool accepted = ok && !d.Lines.isEmpty();
    if (accepted)
        e.AnnotateCursor = d.AnnotateRect();
    MultiMachine().BeginComment(accepted);
    DisplayChanged();
}

// The engine's style is read from KroStyleSet1, while StyleIndex only marks the palette entry.
// Callers must therefore have set the style set to the same style first.
void TfrmAdvOSTakeoffMulti::StyleSetClicked(int StyleIndex)
{
    TKroAdvDrawListN& e = engineOS();
    const TKroAdvStyleSet& set = *KroStyleSet1;
    {
        // The engine takes the style whole; the controls follow without acting on it again.
        const bool inhibit = OSMachine().InhibitChanges();
        // The style setters and ApplySelectedStyle return or stop early while this flag is set.
        // The previous value is put back rather than false, so a caller that had already inhibited
        // changes stays inhibited.
        OSMachine().SetInhibitChanges(true);
        e.SetFillStyle(set.FillStyle());
        e.SetLineColor(set.LineColor());
        e.SetLineStyle(set.LineStyle());
        e.SetLineWidth(set.LineWidth());
        e.SetPointStyle(set.PointStyle());
        e.SetStyle(set.StyleIndex());
        OSMachine().SetInhibitChanges(inhibit);
    }
    StylePalette->SetSelectedStyle(StyleIndex);
    ShowStyleName();
    OSMachine().RubberBandOff();
    const TTabletAction mode = TabletAction();
    // Taken after the engine has received the new line color, so the band is drawn to match the
    // new style.
    KroRubberband().SetLineColor(RubberBandColorFor(mode, e.GetLineColor()));
    if (mode != taNone)
        RepaintViewer();
}

void TfrmAdvOSTakeoffMulti::ApplySelectedStyle()
{
    TfrmAdvOSTakeoff_Base::ApplySelectedStyle();
    // Loading the style controls only shows the cell's style.
    const QModelIndex node = cmbStyle->SelectedItem();
    // A group heading in the combo is not a style, so it is never given to the engine, and neither
    // is an empty selection.
    if (OSMachine().InhibitChanges() || !node.isValid() || node.data(Qt::UserRole).value<TStyleNodeFields>().IsGroup)
        return;
    StyleSetClicked(KroStyleSet1->StyleIndex());
}

// Common end of the simple style setters. The values are read back from the engine, so this must
// run after the base method has stored the new one. All five defaults are written although only
// one has changed.
void TfrmAdvOSTakeoffMulti::afterSimpleStyle()
{
    TKroAdvDrawListN& e = engineOS();
    TKroDrawingListOS& list = e.DrawingListOS();
    // New drawings start with the last choice.
    list.SetDefaultLineColor(e.GetLineColor());
    list.SetDefaultLineWidth(e.GetLineWidth());
    list.SetDefaultLineStyle(e.GetLineStyle());
    list.SetDefaultPointStyle(e.GetPointStyle());
    list.SetDefaultFillStyle(e.GetFillStyle());
    if (TabletAction() != taNone)
        RepaintViewer();
}

// Unlike the other setters, this one is also refused while the machine is busy. The rubber band
// takes the new color as well, because it is drawn in the line color.
void TfrmAdvOSTakeoffMulti::SetDrawColor(TColor Value)
{
    if (OSMachine().Busy() || OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawColor(Value);
    KroRubberband().SetLineColor(Value);
    afterSimpleStyle();
}

// The flag keeps a control that is merely being filled from writing its value back as a user's
// choice. The band is switched off before the style changes. The three setters below follow the
// same order.
void TfrmAdvOSTakeoffMulti::SetDrawLineStyle(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawLineStyle(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::SetDrawPointStyle(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawPointStyle(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::SetDrawFillStyle(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawFillStyle(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::SetDrawLineWidth(int Value)
{
    if (OSMachine().InhibitChanges())
        return;
    OSMachine().RubberBandOff();
    TfrmAdvOSTakeoff_Base::SetDrawLineWidth(Value);
    afterSimpleStyle();
}

void TfrmAdvOSTakeoffMulti::GetStyle()
{
    LoadStyleControls();
}

void TfrmAdvOSTakeoffMulti::DisplayChanged()
{
    TfrmAdvOSTakeoff_Base::DisplayChanged();
    // This can be called before the style menus are built, so a missing menu ends the method after
    // the base work is done. The simple menu is tested separately.
    if (!mnuStyle)
        return;
    const bool styles = StyleMenuEnabled(TabletAction());
    mnuStyle->menuAction()->setEnabled(styles);
    if (mnuStyleSimple)
        mnuStyleSimple->menuAction()->setEnabled(styles);
}

} // namespace zorvex
