/*
 * Shows commands with their shortcuts in a grid, changes them one at a time and writes them to the
 * actions or menu items on OK. entries_ holds the working values in load order, while lines_ holds
 * the grid's text in display order, each line with the index of its entry, so lines can be sorted
 * without touching entries. Changes stay in entries_ until done(mrOk) calls ApplyShortcuts, so
 * Cancel needs no undo. TAdvShortcutEditorDlg owns the settings; its InitDialog must copy them
 * into the form before LoadEntries reads them.
 */
#include "foundation/dlg_adv_shortcut_editor.h"

#include <QHeaderView>
#include <QMenu>

#include <algorithm>

namespace zorvex {

QString ShortcutDisplayName(const QString& Caption)
{
    QString name = Caption;
    // "Save &As..." becomes "Save As"; of a doubled "&&" one is left, so "R&&D" becomes "R&D".
    const qsizetype amp = name.indexOf(u'&');
    if (amp >= 0)
        name.remove(amp, 1);
    const qsizetype dots = name.indexOf(QLatin1String("..."));
    if (dots >= 0)
        name.truncate(dots);
    return name;
}

TdlgAdvShortcutEditor::TdlgAdvShortcutEditor(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvShortcutEditor"));
    setWindowTitle(QStringLiteral("Edit Keyboard Shortcuts"));
    SetHelpContext(1200);
    SetBorderStyle(bsSizeable);
    PosSaver->DefaultWidth = 369;
    PosSaver->DefaultHeight = 274;

    vleShortCut = new TKroAdvValueListEditor(pnlDlgMain);
    vleShortCut->setObjectName(QStringLiteral("vleShortCut"));
    // The form sizes the columns itself: the function column takes what the shortcut column
    // leaves.
    vleShortCut->SetDisplayOptions(doColumnTitles);
    vleShortCut->SetTitleCaptions({ QStringLiteral("Function"), QStringLiteral("Shortcut") });
    vleShortCut->SetColWidth(0, ScaleToScreen(239));
    vleShortCut->SetColWidth(1, ScaleToScreen(90));
    vleShortCut->OnResize = [this](TSender) {
        // With a client width of 360 and a shortcut column of 90 the function column gets 270; the
        // lower bound of 0 covers a grid narrower than the shortcut column.
        vleShortCut->SetColWidth(0, qMax(0, vleShortCut->ClientWidth() - vleShortCut->ColWidth(1)));
    };

    btnChange = new TKroAdvGlowButton(QStringLiteral("Change"), pnlButtons);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnCancel->setDefault(false);
    btnChange->setDefault(true);
    btnChange->OnClick = [this](TSender) { ChangeSelected(); };
    for (TKroAdvGlowButton* b : { btnOK, btnCancel, btnChange })
        b->resize(ScaleToScreen(80), btnOK->height());

    dlgChange = new TdlgAdvShortcutChange(this);

    setTabOrder(vleShortCut, btnChange);
    setTabOrder(btnChange, btnOK);
    setTabOrder(btnOK, btnCancel);
    SetButtonPanelAlign(alBottom, 49);
    resize(ScaleToScreen(369), ScaleToScreen(274));
    LayoutPanels();
}

void TdlgAdvShortcutEditor::addEntry(const QString& name, QAction* item, bool isMenuItem)
{
    TShortcutEntry entry;
    entry.ShortCut = KeySequenceToShortCut(item->shortcut());
    entry.Loaded = entry.ShortCut;
    (isMenuItem ? entry.MenuItem : entry.Action) = item;
    // The line is added before its entry, so entries_.size() is the index the entry is about to
    // get. Swapping the two pushes would make each line point one too far.
    lines_.push_back({ name + u'=' + ShortCutToText(entry.ShortCut), int(entries_.size()) });
    entries_.push_back(entry);
}

void TdlgAdvShortcutEditor::loadMenuItems(const QList<QAction*>& items, const QString& prefix)
{
    for (QAction* item : items) {
        // A hidden item takes its whole submenu with it. ShowNotVisible is consulted for the
        // action list only.
        if (item->isSeparator() || item->text() == QLatin1String("-") || !item->isVisible())
            continue;
        const QString name = prefix + ShortcutDisplayName(item->text());
        QMenu* sub = item->menu();
        // An item with a filled submenu gets no line of its own. With Recurse its commands are
        // listed under its name, so "&File", "&Export" and "PDF..." give "File->Export->PDF";
        // without Recurse the branch is left out.
        if (!sub || sub->actions().isEmpty())
            addEntry(name, item, true);
        else if (Recurse)
            loadMenuItems(sub->actions(), name + QLatin1String("->"));
    }
}

void TdlgAdvShortcutEditor::LoadEntries()
{
    entries_.clear();
    lines_.clear();
    QList<QAction*> actions;
    // Destroyed actions are dropped before the source is chosen, so a list with none left alive
    // falls through to the menu.
    for (const QPointer<QAction>& a : ActionList)
        if (a)
            actions.push_back(a);
    if (!actions.isEmpty()) {
        for (QAction* action : actions) {
            if (action->isSeparator() || (!action->isVisible() && !ShowNotVisible))
                continue;
            // An action without the property reads as 0 and therefore stays in the list.
            if (action->property(kActionTagProperty).toInt() >= 1000)
                continue;
            QString caption = action->text();
            // Category "Edit" and text "&Copy" give "Edit: Copy", so the sort below also groups
            // the commands by category.
            if (UseCategory)
                caption = action->property(kActionCategoryProperty).toString() + QLatin1String(": ") + caption;
            addEntry(ShortcutDisplayName(caption), action, false);
        }
        sortLines();
    } else if (ShortcutMenu) {
        loadMenuItems(ShortcutMenu->actions(), QString());
    } else if (ShortcutItem && ShortcutItem->menu()) {
        loadMenuItems(ShortcutItem->menu()->actions(), QString());
    }
    // No entry has index -1, so the first row is selected, or none when the list is empty.
    reloadGrid(-1);
}

QStringList TdlgAdvShortcutEditor::Lines() const
{
    QStringList lines;
    for (const Line& line : lines_)
        lines.push_back(line.text);
    return lines;
}

// The pointer leads into entries_ and holds only until the next LoadEntries, which clears and
// refills the vector.
const TShortcutEntry* TdlgAdvShortcutEditor::EntryAt(int row) const
{
    if (row < 0 || row >= int(lines_.size()))
        return nullptr;
    return &entries_[std::size_t(lines_[std::size_t(row)].entry)];
}

void TdlgAdvShortcutEditor::sortLines()
{
    // Only lines move; the entry indices they carry stay valid. Lines that compare equal ignoring
    // case keep their previous order.
    std::stable_sort(lines_.begin(), lines_.end(),
        [](const Line& a, const Line& b) { return a.text.compare(b.text, Qt::CaseInsensitive) < 0; });
}

// Takes an index into entries_, not a row, because sorting may have moved the line since the
// caller last knew its row.
void TdlgAdvShortcutEditor::reloadGrid(int selectEntry)
{
    vleShortCut->SetStrings(Lines());
    int row = -1;
    for (std::size_t r = 0; r < lines_.size(); ++r)
        if (lines_[r].entry == selectEntry)
            row = int(r);
    if (row < 0 && !lines_.empty())
        row = 0;
    vleShortCut->SetRow(row);
    vleShortCut->viewport()->update();
}

bool TdlgAdvShortcutEditor::isReserved(TShortCut n) const
{
    // The size is a public field that can hold any number, so it is clamped to the array: a
    // negative size means nothing is reserved, and one too large counts the whole array.
    const int count = qBound(0, UsedShortCutsSize, int(UsedShortCuts.size()));
    // Unset slots hold 0 and cannot cause a refusal, since ChangeShortcut asks only about nonzero
    // shortcuts.
    return std::find(UsedShortCuts.begin(), UsedShortCuts.begin() + count, n) != UsedShortCuts.begin() + count;
}

bool TdlgAdvShortcutEditor::ChangeShortcut(int row, TShortCut n)
{
    if (row < 0 || row >= int(lines_.size()))
        return false;
    const int index = lines_[std::size_t(row)].entry;
    // Clearing is never refused: many commands may have no shortcut.
    if (n != 0) {
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            // The comparison uses the working values, so a shortcut cleared from one command can
            // be given to another before OK. The entry itself is skipped, so its own present
            // shortcut is no clash.
            if (int(e) != index && entries_[e].ShortCut == n) {
                ShowDialogMessage(QStringLiteral("Change Shortcut"),
                    ShortCutToText(n) + QStringLiteral(" is already used, please select another shortcut"), mtWarning,
                    mbOKOnly, 0, mbOK);
                return false;
            }
        }
        if (isReserved(n)) {
            ShowDialogMessage(QStringLiteral("Change Shortcut"),
                ShortCutToText(n) + QStringLiteral(" is reserved for another use, please select a different shortcut"),
                mtWarning, mbOKOnly, 0, mbOK);
            return false;
        }
    }
    entries_[std::size_t(index)].ShortCut = n;
    QString& text = lines_[std::size_t(row)].text;
    const qsizetype eq = text.indexOf(u'=');
    // For "Save=Ctrl+S" the "=" is at 4, so the first 5 characters stay and the new text follows.
    // A cleared shortcut is shown as one space.
    text = text.left(eq + 1) + (n == 0 ? QStringLiteral(" ") : ShortCutToText(n));
    // After the sort neither row nor the text reference need belong to this command any more, so
    // the text is written first and the selection is restored through the entry index.
    sortLines();
    reloadGrid(index);
    return true;
}

void TdlgAdvShortcutEditor::ChangeSelected()
{
    const int row = vleShortCut->Row();
    if (row < 0 || row >= int(lines_.size()))
        return;
    const TShortcutEntry& entry = entries_[std::size_t(lines_[std::size_t(row)].entry)];
    // The change dialog is reused, so shortcut, caption, style and settings source are all handed
    // over anew before each run; otherwise those of the previous run would remain.
    dlgChange->SetCenterOver(this);
    dlgChange->SetShortcut(entry.ShortCut);
    dlgChange->SetDialogCaption(u'"' + vleShortCut->Keys(row) + u'"');
    dlgChange->SetStyle(Theme());
    dlgChange->SetUseINI(UseINI());
    dlgChange->SetINIFile(INIFile());
    dlgChange->SetRegKey(RegKey());
    dlgChange->SetHelpFile(HelpFile());
    const int result = dlgChange->exec();
    if (result == mrOk)
        ChangeShortcut(row, dlgChange->Shortcut());
    // A settings file the change dialog could not read or write is reported here: an exception
    // must not cross the button's click.
    if (std::exception_ptr error = dlgChange->TakePendingError()) {
        // This text remains when the exception is not a std::exception and so has no message to
        // show.
        QString message = QStringLiteral("The settings file could not be used.");
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
        }
        ShowDialogMessage(QStringLiteral("Change Shortcut"), message, mtError, mbOKOnly, 0, mbOK);
    }
}

void TdlgAdvShortcutEditor::ApplyShortcuts()
{
    // Only changed values are written, so that a shortcut the list cannot show (Meta, two keys)
    // survives an OK untouched.
    for (const TShortcutEntry& entry : entries_) {
        // addEntry sets just one of the two pointers; if its target was destroyed while the form
        // was open, both are null and the entry is skipped.
        QAction* target = entry.MenuItem ? entry.MenuItem.data() : entry.Action.data();
        if (target && entry.ShortCut != entry.Loaded)
            target->setShortcut(ShortCutToKeySequence(entry.ShortCut));
    }
}

void TdlgAdvShortcutEditor::done(int r)
{
    // Written before the base ends the dialog, so the actions already have their new shortcuts
    // when the modal call returns. Any other result leaves them as they were.
    if (r == mrOk)
        ApplyShortcuts();
    TdlgAdvBasePanelNP::done(r);
}

void TdlgAdvShortcutEditor::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    setMinimumSize(ScaleToScreen(357), ScaleToScreen(246));
    vleShortCut->setFocus();
}

void TdlgAdvShortcutEditor::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    if (!vleShortCut)
        return;
    const int m = ScaleToScreen(8);
    // Margins are left on three sides only; the grid reaches down to the panel's bottom edge.
    vleShortCut->setGeometry(pnlDlgMain->rect().adjusted(m, m, -m, 0));
}

void TdlgAdvShortcutEditor::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    // The base goes first because Change takes its height position from OK. The button is null
    // until the constructor makes it, hence the test.
    if (btnChange)
        btnChange->move(ScaleToScreen(8), btnOK->y());
}

// ---------------------------------------------------------------------------------------------

TAdvShortcutEditorDlg::TAdvShortcutEditorDlg(QWidget* owner)
    : TKroAdvBasePanelDlgNP(owner)
{
    Caption = QStringLiteral("Edit Keyboard Shortcuts");
    HelpContext = 1200;
}

QList<QAction*> TAdvShortcutEditorDlg::ActionList() const
{
    QList<QAction*> actions;
    for (const QPointer<QAction>& a : actionList_)
        if (a)
            actions.push_back(a);
    return actions;
}

void TAdvShortcutEditorDlg::SetActionList(const QList<QAction*>& actions)
{
    // Held as QPointers, so the caller keeps ownership and may delete an action at any time.
    actionList_.clear();
    for (QAction* a : actions)
        actionList_.push_back(a);
}

void TAdvShortcutEditorDlg::setUsedShortCuts(int Index, TShortCut Value)
{
    if (Index >= 0 && Index < int(usedShortCuts_.size()))
        usedShortCuts_[std::size_t(Index)] = Value;
}

TShortCut TAdvShortcutEditorDlg::getUsedShortCuts(int Index) const
{
    return Index >= 0 && Index < int(usedShortCuts_.size()) ? usedShortCuts_[std::size_t(Index)] : TShortCut(0);
}

void TAdvShortcutEditorDlg::InitDialog()
{
    TKroAdvBasePanelDlgNP::InitDialog();
    TdlgAdvShortcutEditor* form = Dialog();
    if (!form)
        return;
    // These are copies: later changes to the runner's settings do not reach a form that is already
    // loaded.
    form->ActionList = actionList_;
    form->ShortcutMenu = shortcutMenu_;
    form->ShortcutItem = shortcutItem_;
    form->Recurse = Recurse;
    form->ShowNotVisible = ShowNotVisible;
    form->UseCategory = UseCategory;
    form->UsedShortCuts = usedShortCuts_;
    form->UsedShortCutsSize = UsedShortCutsSize;
    form->LoadEntries();
}

bool TAdvShortcutEditorDlg::Execute()
{
    // Asks ActionList() instead of the stored list, so one holding only destroyed actions counts
    // as empty. With no source at all no form is made.
    if (ActionList().isEmpty() && !shortcutMenu_ && !shortcutItem_)
        return true;
    SetForm(std::make_unique<TdlgAdvShortcutEditor>(Owner()));
    // The destructor releases the form on each way out of Execute, including an exception from the
    // run.
    struct Free {
        TAdvShortcutEditorDlg* dlg;
        ~Free() { dlg->ReleaseForm(); }
    } free { this };
    Execute_Int();
    // Owners rely on true after Cancel as well.
    return true;
}

} // namespace zorvex
