// The takeoff window base: its status panels, creation, the machine's host, running and closing, units and rounding,
// selection colour, views and status bars.
#include "takeoff_windows/frm_adv_dig_ctrl_vb.h"
#include "takeoff_windows/frm_adv_dig_ctrl_vb_internal.h"

#include "foundation/qt_color.h"
#include "foundation/shortcut_text.h"
#include "foundation/theme_manager.h"
#include "platform/core/exception.h"
#include "takeoff_windows/takeoff_arithmetic.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace zorvex {

// ---------------------------------------------------------------------------------------------

TKroStatusPanels::TKroStatusPanels(int Count, QWidget* parent)
    : QWidget(parent)
{
    // panels_ and widths_ grow together because relayout reads both by the same index. A stored
    // width of zero keeps a panel hidden until SetWidth gives it room.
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

// Index is not checked, so it must be below the count given to the constructor. A negative width
// is stored as zero, which hides the panel. The width stored for the last panel has no effect,
// since relayout works that one out itself.
void TKroStatusPanels::SetWidth(int Index, int Width)
{
    widths_[std::size_t(Index)] = std::max(0, Width);
    relayout();
}

int TKroStatusPanels::Width(int Index) const
{
    // Reads the laid-out width rather than widths_, so for the last panel this is the space that
    // was left over.
    return Panel(Index)->width();
}

void TKroStatusPanels::relayout()
{
    // Panels side by side with a gap of two pixels; the last one takes what is left.
    int x = 2;
    const int h = height() - 2;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        // In a bar 300 wide with stored widths 100 and 0, the first panel sits at 2, the second is
        // hidden at 104, and the last also starts at 104 and gets 300 - 104 - 2 = 194.
        const int w = last ? std::max(0, width() - x - 2) : widths_[i];
        panels_[i]->setGeometry(x, 1, w, h);
        panels_[i]->setVisible(w > 0);
        // A hidden panel adds neither width nor gap, so its neighbours close up.
        x += w + (w > 0 ? 2 : 0);
    }
}

void TKroStatusPanels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The handler goes first so that it can set new widths for the new size. The relayout after it
    // is still needed when no handler is set or it changes nothing, because the last panel depends
    // on the bar's width.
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

    // The style set is created before the legend and the engine are pointed at it, and the colour
    // dialog before the annotation dialog and the style set borrow it. They receive plain
    // pointers, while this window keeps ownership.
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
    // One handler serves the dialogs and the engine, so their messages all end in ShowMessage with
    // the same styling and help file.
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

    // makeAction fills alMain, so the editor gets the list only after the builders have run.
    ShortcutEditorDlg1->SetActionList(alMain);
    const TShortCut reserved[] = {
        ShortCut(0x70, false, false, false), // F1
        ShortCut('F', false, false, true), ShortCut(0x73, false, false, true), // Alt+F4
        ShortCut('C', false, true, false), ShortCut('S', false, true, false), ShortCut('V', false, true, false),
        ShortCut('X', false, true, false), ShortCut(0x60, false, true, false), // Ctrl+Num 0
    };
    // The loop bound and UsedShortCutsSize both repeat the length of the array above; a key added
    // there needs both raised.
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
    // This saver gets its Saving handler only in done, just before it is used, so that the
    // shortcuts are written after the window's own settings.
    KroSaver3->SetIniSection(QStringLiteral("Keyboard Shortcuts"));

    timAutoHide = new QTimer(this);
    timAutoHide->setSingleShot(true);
    connect(timAutoHide, &QTimer::timeout, this, [this] { autoHideTick(); });

    Edit1->setText(QStringLiteral("0"));
    Edit2->setText(QStringLiteral("0.0"));
    Edit3->setText(QStringLiteral("0.0"));
    // This puts the swatch on a menu item, so the menus must exist by now.
    SetSelectionColor(TKroDigCtrlSettings::DefaultSelectionColor);
    afsTakeoff->SetStyle(ThemeManager::Windows10);
    // The same size as the saver's defaults, so a window without stored settings opens alike.
    resize(ScaleToScreen(590), ScaleToScreen(411));
}

TfrmAdvDigCtrl_VB::~TfrmAdvDigCtrl_VB()
{
    // Set first, because DisplayChanged, changeEvent and the rounding handler check it and must
    // not touch the window while it is being taken apart.
    destroying_ = true;
    timAutoHide->stop();
    if (StyleLegendDlg)
        StyleLegendDlg->StyleLegendClose();
    // The machine holds the engine and the window; it goes first.
    machine_.reset();
}

void TfrmAdvDigCtrl_VB::SetMachine(std::unique_ptr<TKroDigCtrlMachine> Machine)
{
    // Replacing the machine destroys the previous one. A null machine is allowed: DisplayChanged
    // then leaves the controls as they are.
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
    // Recorded even when empty, so that each action made here has an entry for the shortcut it
    // started with.
    designShortcuts_[a] = Shortcut;
    if (!Hint.isEmpty()) {
        a->setToolTip(Hint);
        a->setStatusTip(Hint);
    }
    // The shortcut works across the window, but Qt only honours it once the action belongs to a
    // widget, hence the addAction that follows.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    alMain << a;
    return a;
}

// Wraps each command in the same steps: help mode first, then the check for a machine, then the
// handler under guarded with a refresh of the display.
void TfrmAdvDigCtrl_VB::bindAction(QAction* Action, std::function<void()> Handler)
{
    connect(Action, &QAction::triggered, this, [this, Action, Handler = std::move(Handler)] {
        // In help mode the click explains the command instead of running it. Qt has already
        // toggled a checkable action by then, so DisplayChanged puts its check mark back to the
        // machine's state.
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

// Keeps exceptions from escaping into Qt's event loop. While the window is shown, the error is
// stored, the window is closed as cancelled and ShowTakeoffModal throws it again to its caller.
void TfrmAdvDigCtrl_VB::guarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& e) {
        // With the window hidden there may be no modal run to hand the error to, so it is reported
        // at once. The message of the program's own Exception type is preferred over what().
        if (!isVisible()) {
            const auto* error = dynamic_cast<const Exception*>(&e);
            ShowMessage(QString(), error ? error->message() : QString::fromUtf8(e.what()), mtError, mbOKOnly, 0, mbOK);
            return;
        }
        // The first error wins; later ones are often only its consequences.
        if (!pendingError_)
            pendingError_ = std::current_exception();
        // Closed once the handler's caller, which may be painting, is done with the window.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The window may have closed between posting and running, and done must not run a
                // second time.
                if (isVisible())
                    done(mrCancel);
            },
            Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------------
// The machine's host

void TfrmAdvDigCtrl_VB::DisplayChanged()
{
    // The syncing_ flag stops re-entry, since setting controls below can fire signals that lead
    // back here.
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
    // Starts at 1: the first panel of this bar is left untouched here.
    for (int i = 1; i < 4; ++i)
        sbDigitizer->SetText(i, d.StatusPanels[std::size_t(i)]);
    // An empty caption means the title stays as it is.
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
    // Positive and Negative share one button, so Positive follows the enabled state of Negative.
    actPositive->setEnabled(d[TKroTakeoffAction::Negative].Enabled);
    if (auto* negative = atbTakeoff->findChild<QToolButton*>(QStringLiteral("btnNegative"))) {
        // The button offers the opposite of the current state: with negative on it is bound to
        // actPositive and reads Positive, yet stays pressed to show that negative is active.
        QAction* bound = d.NegativeOn ? actPositive : actNegative;
        if (negative->defaultAction() != bound) {
            negative->setDefaultAction(bound);
            negative->setText(d.NegativeOn ? QStringLiteral("Positive") : QStringLiteral("Negative"));
        }
        // setDefaultAction takes the checkable and checked state from the action, so both are set
        // again after any rebinding.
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
        // Labels on the measurement bar keep their normal look while the controls beside them are
        // disabled.
        if (qobject_cast<QLabel*>(w) && Bar == atbMeasurement)
            continue;
        // Qt's own parts are skipped: a disabled extension button would make controls that
        // overflow the bar unreachable.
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
    // While done is at work the result is still open, so the pending value is the one to report.
    return closing_ ? pendingResult_ : result();
}

void TfrmAdvDigCtrl_VB::SetModalResult(int Value)
{
    // Lets the machine change the outcome from inside Closing without closing the window again;
    // done passes the pending value on at its end.
    if (closing_) {
        pendingResult_ = Value;
        return;
    }
    setResult(Value);
    // Zero only clears the result, while other values close a visible window.
    if (Value != 0 && isVisible())
        done(Value);
}

int TfrmAdvDigCtrl_VB::ShowTakeoffModal()
{
    PrepareTakeoffWindow();
    // Cleared after the preparation, so that only errors raised from here on are thrown to the
    // caller.
    pendingError_ = nullptr;
    setResult(0);
    const int r = exec();
    // The exchange empties the field before throwing, so the same error cannot surface again in
    // the next run.
    if (pendingError_)
        std::rethrow_exception(std::exchange(pendingError_, nullptr));
    return r;
}

void TfrmAdvDigCtrl_VB::PostFinishEntry()
{
    // Several requests before the event loop runs collapse into one finish.
    if (finishPosted_)
        return;
    finishPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { finishEntryPosted(); }, Qt::QueuedConnection);
}

void TfrmAdvDigCtrl_VB::finishEntryPosted()
{
    // Cleared before the work, so that finishing can post a further request.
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

// Fills the annotation dialog from scratch and runs it. The outcome stays in the dialog, where
// AnnotationFontText and AnnotationLines read it.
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
    // The machine prepares itself before its mode is read, since the menus and the legend below
    // depend on that mode.
    machine_->PrepareTakeoffWindow();
    const TTabletAction mode = machine_->TabletAction();
    // Modes after taScale work with styles, rotating or deskewing excepted. At most one of the two
    // style menus is then visible, chosen by UseStyles.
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
    // A nested call, such as one made while the machine is closing, only replaces the pending
    // result; the outer call finishes the job.
    if (closing_) {
        pendingResult_ = r;
        return;
    }
    closing_ = true;
    pendingResult_ = r;
    try {
        // Runs before anything is saved and may change the result through SetModalResult. If it
        // throws, the error is kept and the window closes as cancelled.
        machine_->Closing(r);
    } catch (...) {
        if (!pendingError_)
            pendingError_ = std::current_exception();
        pendingResult_ = mrCancel;
    }
    closing_ = false;
    // Settings are written only if they were restored earlier and a file is named, so defaults
    // never replace stored values that were not read.
    if (haveRestored_ && !INIFile().isEmpty()) {
        try {
            FormPosSaver1->Save();
            // The shortcuts' section once the window's own store is written and closed, so that
            // neither store writes over the other.
            KroSaver3->Saving = [this](TKroSaver* s) { SaveShortcuts(*s, shortcutSettings()); };
            KroSaver3->Save();
        } catch (...) {
            // A failed save does not change the result, but ShowTakeoffModal still throws the
            // error once the window has closed.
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
    if (isVisible() && machine_) {
        // Starts as true so that closing goes ahead if CloseBox throws. The done that guarded has
        // queued then finds the window hidden and does nothing.
        bool cancel = true;
        guarded([&] { cancel = machine_->CloseBox(); });
        if (!cancel) {
            event->ignore();
            return;
        }
        done(mrNone);
    }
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
        // A non-zero dockTag_ makes the dock ignore one entry of the mouse; the reset below arms
        // it again.
        if (dockTag_ == 0 && settings_.AutoHideStylePalette && !pnlStylePalette->isVisible())
            ShowPalette();
        dockTag_ = 0;
    }
    // In help mode a press on a direct child of the measurement bar shows help, and returning true
    // keeps the press from reaching the control.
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
// Units and rounding

void TfrmAdvDigCtrl_VB::SetUnits(int Value)
{
    drawList_->SetUnits(Value);
    const bool feet = Value == 1 || Value == 3;
    // Signals are blocked because refilling the list would otherwise look like a choice by the
    // user and apply a rounding.
    cmbRounding->blockSignals(true);
    cmbRounding->LoadList(Value);
    cmbRounding->blockSignals(false);
    const QStringList items = roundingItems(Value);
    for (int i = 0; i < mnuRoundingItems.size(); ++i) {
        // Items from the sixth on appear only for units 1 and 3. With a list of eight, units 1
        // would show all eight and units 2 the first five.
        const bool visible = i < items.size() && (i < 5 || feet);
        mnuRoundingItems[i]->setVisible(visible);
        if (visible)
            mnuRoundingItems[i]->setText(items[i]);
    }
}

void TfrmAdvDigCtrl_VB::RefreshUnitsAndRounding()
{
    // Units come first: they reload the combo's list, in which the rounding is then selected.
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
    // Busy is held while the rounding is applied, so a change signalled in the meantime returns at
    // the check above.
    machine_->SetBusy(true);
    machine_->ApplyRounding(cmbRounding->GetRounding());
    machine_->SetBusy(false);
    DisplayChanged();
}

void TfrmAdvDigCtrl_VB::roundUpClicked()
{
    if (contextHelp_) {
        // The click has already flipped the box, so it is flipped back before help is shown.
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
    // The marks are worked out on each opening from the engine's current values. An index that
    // matches no item leaves them all unchecked.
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
    // Qt sends no change signal when the combo already stands on this item, so the explicit call
    // makes sure the rounding is applied.
    roundingComboChanged();
}

// ---------------------------------------------------------------------------------------------
// Selection colour, views, status bars

QPixmap TfrmAdvDigCtrl_VB::swatch(TColor Color, const QColor& Frame)
{
    QPixmap p(20, 20);
    p.fill(toQColor(Color));
    QPainter painter(&p);
    painter.setPen(Frame);
    // A one-pixel outline reaches one pixel beyond the given size, so 19 by 19 frames the full 20
    // by 20 pixmap.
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
    // Busy covers the time the dialog is open, so other commands that check it stay out.
    // Cancelling leaves the colour unchanged.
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
    // Each name is looked up both as an action and as a submenu, because a submenu is enabled
    // through its menuAction.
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
    // Only three of the four widths are passed on; the last panel takes whatever remains.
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
