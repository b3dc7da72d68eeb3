/*
 * Drives the shortcut editor at its levels: the list form, the small box that takes one key chord,
 * the component that runs the form, and the key/value grid underneath. Actions or menus are loaded
 * as "name=shortcut" lines; a change is checked against the other entries and the reserved chords,
 * and reaches the real actions only when the form is closed with OK. Shortcuts are numbers: 0x2000
 * for Shift, 0x4000 for Ctrl and 0x8000 for Alt, added to a key code. Tests with modal boxes queue
 * their steps before the call that opens the box, because that call does not return until the box
 * closes.
 */
#include "foundation/dlg_adv_shortcut_editor.h"

#include "foundation/screen_info.h"
#include "tests/foundation/modal_helper.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace zorvex;

namespace {

// What the form reported through its message event, kept so that a test can check the refusal
// without a message box on screen.
struct EditorMessage {
    QString caption;
    QString text;
    TMsgDlgType type;
};

// Owns the actions through a plain QObject and collects the form's messages. The watchdog lives as
// long as the fixture, so a box left open by a failed step is closed and counted as a failure.
class ShortcutEditorTest : public ::testing::Test {
protected:
    // The column width and minimum size checked below are pixel counts, so the resolution is
    // pinned at 96 ppi.
    void SetUp() override { ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 }); }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    // Makes an action and appends it to the list, so its index is the order of the calls. A tag of
    // 0 leaves the tag property unset, and a null shortcut leaves the action without one.
    QAction* action(const char* text, const char* shortcut = nullptr, int tag = 0)
    {
        auto* a = new QAction(QString::fromLatin1(text), &owner);
        if (shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        if (tag)
            a->setProperty(kActionTagProperty, tag);
        actions.push_back(a);
        return a;
    }

    // A form over the actions made so far, with its messages collected.
    std::unique_ptr<TdlgAdvShortcutEditor> formOver(const QList<QAction*>& list)
    {
        // The order matters: the actions and the message handler are set first, and LoadEntries
        // then builds the lines from them.
        auto form = std::make_unique<TdlgAdvShortcutEditor>();
        for (QAction* a : list)
            form->ActionList.push_back(a);
        form->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons,
                                   int, TMsgDlgBtn, int& result, TSender) {
            messages.push_back({ caption, text, type });
            // Answers the message as if OK had been pressed, so a refusal does not stop the test.
            result = mrOk;
        };
        form->LoadEntries();
        return form;
    }

    // Finds a row by its display name, or gives -1. An accepted change sorts the list, so a row
    // number kept from before may point at another command.
    static int rowOf(const TdlgAdvShortcutEditor& form, const QString& name)
    {
        for (int r = 0; r < form.vleShortCut->RowCount(); ++r)
            if (form.vleShortCut->Keys(r) == name)
                return r;
        return -1;
    }

    QObject owner;
    QList<QAction*> actions;
    std::vector<EditorMessage> messages;
    test::ModalWatchdog watchdog;
};

// File (Open..., separator, hidden Quit, Recent (One, Two), Save...), View (Zoom In, Zoom Out),
// an empty Tools menu and a top-level command.
struct MenuWindow {
    // The menus and actions belong to the window, so the pointers kept here are good only as long
    // as this object lives.
    MenuWindow()
    {
        QMenuBar* bar = window.menuBar();
        file = bar->addMenu(QStringLiteral("&File"));
        open = file->addAction(QStringLiteral("&Open..."));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        file->addSeparator();
        QAction* quit = file->addAction(QStringLiteral("&Quit"));
        // An invisible item in the middle of the menu: the lists expected below must leave it out,
        // as they do the separator.
        quit->setVisible(false);
        QMenu* recent = file->addMenu(QStringLiteral("&Recent"));
        recent->addAction(QStringLiteral("One"));
        recent->addAction(QStringLiteral("Two"))->setShortcut(QKeySequence(QStringLiteral("Alt+2")));
        save = file->addAction(QStringLiteral("&Save..."));
        save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        QMenu* view = bar->addMenu(QStringLiteral("&View"));
        zoomIn = view->addAction(QStringLiteral("Zoom &In"));
        zoomIn->setShortcut(QKeySequence(QStringLiteral("F7")));
        view->addAction(QStringLiteral("Zoom &Out"));
        bar->addMenu(QStringLiteral("&Tools"));
        bar->addAction(QStringLiteral("&Help"));
    }
    QMainWindow window;
    QMenu* file;
    QAction* open;
    QAction* save;
    QAction* zoomIn;
};

} // namespace

TEST_F(ShortcutEditorTest, ActionsAreListedByTagAndVisibilityAndSorted)
{
    // Tag 999 is still listed, while 1000 and 4711 are kept out. The cases sit right at the limit,
    // so a shift by one would show.
    action("Zoom &In", "Ctrl+I", 999);
    action("&Open...", "Ctrl+O");
    action("Hidden command", "F2", 1000);
    action("Internal", nullptr, 4711);
    action("apply style", "Shift+F5");
    QAction* invisible = action("Invisible", "F9");
    invisible->setVisible(false);

    auto form = formOver(actions);
    // The order ignores case, since "apply style" would otherwise come after "Zoom In". The names
    // are compared as shown, without their ampersands.
    EXPECT_EQ(form->Lines(),
        (QStringList {
            QStringLiteral("apply style=Shift+F5"), QStringLiteral("Open=Ctrl+O"), QStringLiteral("Zoom In=Ctrl+I") }));
    // The entries are sorted together with the lines, so row 1 still leads to the action made
    // second.
    EXPECT_EQ(form->EntryAt(1)->Action, actions[1]);

    // This brings back the invisible action but not those with high tags, which stay hidden under
    // either setting.
    form->ShowNotVisible = true;
    form->UseCategory = true;
    for (QAction* a : actions)
        a->setProperty(kActionCategoryProperty, QStringLiteral("View"));
    form->LoadEntries();
    EXPECT_EQ(form->Lines(),
        (QStringList { QStringLiteral("View: apply style=Shift+F5"), QStringLiteral("View: Invisible=F9"),
            QStringLiteral("View: Open=Ctrl+O"), QStringLiteral("View: Zoom In=Ctrl+I") }));
}

TEST_F(ShortcutEditorTest, DisplayNamesDropTheFirstAmpersandAndWhatFollowsThreeDots)
{
    struct Case {
        const char* caption;
        const char* name;
    };
    // Only the first ampersand goes, so a doubled one leaves a single "&". The cut at the three
    // dots takes the rest of the caption with it, which is why "(copy)" disappears.
    for (const Case& c : {
             Case { "&Save...", "Save" },
             Case { "Save &As... (copy)", "Save As" },
             Case { "Fish && Chips", "Fish & Chips" },
             Case { "...", "" },
             Case { "Plain", "Plain" },
         })
        EXPECT_EQ(ShortcutDisplayName(QLatin1String(c.caption)), QLatin1String(c.name)) << c.caption;
}

TEST_F(ShortcutEditorTest, MenusKeepTheirOrderAndNestWithRecurse)
{
    MenuWindow w;
    TdlgAdvShortcutEditor form;
    form.ShortcutMenu = w.window.menuBar();
    form.LoadEntries();
    // Without Recurse only items without sub-items: the empty Tools menu and Help.
    EXPECT_EQ(form.Lines(), (QStringList { QStringLiteral("Tools="), QStringLiteral("Help=") }));

    form.Recurse = true;
    form.LoadEntries();
    // The parents' names are put in front with "->", and the order is that of the menus, not the
    // alphabet. A menu without items counts as a command of its own, hence "Tools=".
    EXPECT_EQ(form.Lines(),
        (QStringList { QStringLiteral("File->Open=Ctrl+O"), QStringLiteral("File->Recent->One="),
            QStringLiteral("File->Recent->Two=Alt+2"), QStringLiteral("File->Save=Ctrl+S"),
            QStringLiteral("View->Zoom In=F7"), QStringLiteral("View->Zoom Out="), QStringLiteral("Tools="),
            QStringLiteral("Help=") }));
    EXPECT_EQ(form.EntryAt(3)->MenuItem, w.save);
    // 0x4000 for Ctrl plus 0x53 for S.
    EXPECT_EQ(form.EntryAt(3)->ShortCut, 0x4053);

    // One menu item's sub-items.
    TdlgAdvShortcutEditor item;
    // Starting from an item lists its children without the "File->" prefix. Recent has children of
    // its own and is left out, because Recurse is off.
    item.ShortcutItem = w.file->menuAction();
    item.LoadEntries();
    EXPECT_EQ(item.Lines(), (QStringList { QStringLiteral("Open=Ctrl+O"), QStringLiteral("Save=Ctrl+S") }));
}

TEST_F(ShortcutEditorTest, AShortcutOfAnotherEntryOrAReservedOneIsRefused)
{
    action("Open", "Ctrl+O");
    action("Print", "Ctrl+P");
    action("Save", "Ctrl+S");
    auto form = formOver(actions);
    const int save = rowOf(*form, QStringLiteral("Save"));

    // 0x404F is Ctrl+O, which belongs to Open. The refusal must leave both the line and the entry
    // behind it as they were.
    EXPECT_FALSE(form->ChangeShortcut(save, 0x404F));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Change Shortcut"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Ctrl+O is already used, please select another shortcut"));
    EXPECT_EQ(messages[0].type, mtWarning);
    EXPECT_EQ(form->Lines()[save], QStringLiteral("Save=Ctrl+S"));
    EXPECT_EQ(form->EntryAt(save)->ShortCut, 0x4053);

    // A reserved shortcut counts only within UsedShortCutsSize.
    form->UsedShortCuts[3] = 0x0074;
    // Size 3 covers slots 0 to 2, so F5 in slot 3 is not reserved yet and the change goes through.
    form->UsedShortCutsSize = 3;
    EXPECT_TRUE(form->ChangeShortcut(rowOf(*form, QStringLiteral("Save")), 0x0074));
    // Puts Ctrl+S back, so that the next attempt is a real change to F5 and not a repeat of the
    // present value.
    EXPECT_TRUE(form->ChangeShortcut(rowOf(*form, QStringLiteral("Save")), 0x4053));
    // Slot 3 now counts, and the same chord that was just accepted is refused with the other
    // message.
    form->UsedShortCutsSize = 4;
    messages.clear();
    EXPECT_FALSE(form->ChangeShortcut(rowOf(*form, QStringLiteral("Save")), 0x0074));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("F5 is reserved for another use, please select a different shortcut"));

    // Clearing is never refused, neither as a duplicate nor as reserved (slots 0..2 hold 0).
    messages.clear();
    EXPECT_TRUE(form->ChangeShortcut(rowOf(*form, QStringLiteral("Save")), 0));
    // Save already holds 0 at this point, so a plain search for duplicates would refuse this
    // second clearing.
    EXPECT_TRUE(form->ChangeShortcut(rowOf(*form, QStringLiteral("Open")), 0));
    EXPECT_TRUE(messages.empty());
    // A cleared shortcut is written as a single space, whereas an entry loaded without one has
    // nothing after the equals sign. Code comparing lines has to expect both.
    EXPECT_EQ(form->Lines(),
        (QStringList { QStringLiteral("Open= "), QStringLiteral("Print=Ctrl+P"), QStringLiteral("Save= ") }));
    EXPECT_EQ(form->vleShortCut->Strings(), form->Lines());
}

TEST_F(ShortcutEditorTest, AChangeSortsTheListEvenInMenuMode)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Zeta"));
    menu.addAction(QStringLiteral("Alpha"));
    TdlgAdvShortcutEditor form;
    form.ShortcutMenu = &menu;
    form.LoadEntries();
    EXPECT_EQ(form.Lines(), (QStringList { QStringLiteral("Zeta="), QStringLiteral("Alpha=") }));
    // Row 0 is Zeta, which gets F2. The sort moves it below Alpha, and the selection moves with it
    // to row 1.
    EXPECT_TRUE(form.ChangeShortcut(0, 0x0071));
    EXPECT_EQ(form.Lines(), (QStringList { QStringLiteral("Alpha="), QStringLiteral("Zeta=F2") }));
    EXPECT_EQ(form.vleShortCut->Row(), 1) << "the changed command stays selected";
}

TEST_F(ShortcutEditorTest, TheKeyFieldTakesKeysAndTheTogglesGiveTheModifiers)
{
    TdlgAdvShortcutChange box;
    // 0x6074 is Ctrl (0x4000) and Shift (0x2000) with F5 (0x74), so two of the three toggles start
    // pressed.
    box.SetShortcut(0x6074);
    box.show();
    EXPECT_TRUE(box.btnCtrl->isChecked());
    EXPECT_TRUE(box.btnShift->isChecked());
    EXPECT_FALSE(box.btnAlt->isChecked());
    EXPECT_EQ(box.edShortcut->text(), QStringLiteral("Ctrl+Shift+F5"));

    TKroShortcutEditor* field = box.edShortcut;
    QTest::keyClick(field, Qt::Key_Shift);
    QTest::keyClick(field, Qt::Key_Control);
    EXPECT_EQ(box.Shortcut(), 0x6074) << "modifier keys alone change nothing";

    QTest::mouseClick(box.btnShift, Qt::LeftButton);
    // Releasing the Shift toggle takes 0x2000 away and keeps the key.
    EXPECT_EQ(box.Shortcut(), 0x4074);
    // The new key replaces F5, while Ctrl comes from the toggle, as no modifier is held here.
    QTest::keyClick(field, Qt::Key_S);
    EXPECT_EQ(box.Shortcut(), 0x4053);
    EXPECT_EQ(field->text(), QStringLiteral("Ctrl+S"));

    // Modifiers held with the key count too, and the toggles follow.
    QTest::keyClick(field, Qt::Key_Delete, Qt::AltModifier);
    // The held Alt joins the Ctrl toggle that was already down: 0x8000 + 0x4000 + 0x2E.
    EXPECT_EQ(box.Shortcut(), 0xC02E);
    EXPECT_TRUE(box.btnAlt->isChecked());
    QTest::mouseClick(box.btnCtrl, Qt::LeftButton);
    QTest::mouseClick(box.btnAlt, Qt::LeftButton);
    // Shift turns the 1 key into an exclamation mark before it arrives. The field goes back to the
    // key itself, so the chord reads Shift+1.
    QTest::keyClick(field, Qt::Key_Exclam, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Shift+1"));
    // With a modifier held, Escape is a chord like others and does not close the box.
    QTest::keyClick(field, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Ctrl+Shift+Esc")) << "the shift toggle stays down";
    EXPECT_TRUE(box.isVisible());

    // Clearing drops the key but leaves the toggles as they are, so Ctrl and Shift are still down
    // afterwards.
    QTest::mouseClick(box.btnClear, Qt::LeftButton);
    EXPECT_EQ(box.Shortcut(), 0);
    EXPECT_EQ(field->text(), QString());
    // Without a key a toggle makes no shortcut of a modifier alone; the next key takes it.
    EXPECT_TRUE(box.btnCtrl->isChecked());
    QTest::mouseClick(box.btnShift, Qt::LeftButton);
    QTest::mouseClick(box.btnAlt, Qt::LeftButton);
    // Shift is up again and Alt is down, but with no key the value stays 0. The P typed next picks
    // up both toggles: 0x8000 + 0x4000 + 0x50 = 0xC050.
    EXPECT_EQ(box.Shortcut(), 0);
    QTest::keyClick(field, Qt::Key_P);
    EXPECT_EQ(box.Shortcut(), 0xC050);

    // Plain Enter and Escape are the dialog's: Enter its default button, Escape Cancel.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(box.Shortcut(), 0xC050);
    EXPECT_FALSE(box.isVisible());
    // Cancel is the default button at first, so Enter closes the box with mrCancel and is not
    // taken as a key.
    EXPECT_EQ(box.result(), mrCancel);
    box.show();
    box.btnCancel->setDefault(false);
    // With OK as the default, the same key now accepts. This shows that Enter follows the default
    // button and has no fixed meaning.
    box.btnOK->setDefault(true);
    QTest::keyClick(box.edShortcut, Qt::Key_Return);
    EXPECT_EQ(box.result(), mrOk);
    box.show();
    QTest::keyClick(box.edShortcut, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), mrCancel);
    // Cancelling does not put the value back, so the caller must look at the result before using
    // the shortcut.
    EXPECT_EQ(box.Shortcut(), 0xC050);
}

TEST_F(ShortcutEditorTest, ExecuteWithoutASourceShowsNothingAndAnswersTrue)
{
    TAdvShortcutEditorDlg dlg;
    // With neither actions nor a menu there is nothing to edit, so no form opens and the call
    // returns at once.
    EXPECT_TRUE(dlg.Execute());
    {
        // The action is destroyed at the end of this block while the dialog still lists it. The
        // list has to drop it, or Execute would work on a dangling pointer.
        QAction gone(QStringLiteral("Gone"));
        dlg.SetActionList({ &gone });
        EXPECT_EQ(dlg.ActionList().size(), 1);
    }
    EXPECT_TRUE(dlg.ActionList().isEmpty()) << "a destroyed action is forgotten";
    EXPECT_TRUE(dlg.Execute());
}

TEST_F(ShortcutEditorTest, ReservedShortcutsIgnoreIndexesOutsideTheArray)
{
    TAdvShortcutEditorDlg dlg;
    // 255 is the last valid slot. Writes to 256 and -1 are ignored and reads there give 0, so no
    // caller can reach past the array.
    dlg.setUsedShortCuts(255, 0x4041);
    dlg.setUsedShortCuts(256, 0x4042);
    dlg.setUsedShortCuts(-1, 0x4043);
    EXPECT_EQ(dlg.getUsedShortCuts(255), 0x4041);
    EXPECT_EQ(dlg.getUsedShortCuts(256), 0);
    EXPECT_EQ(dlg.getUsedShortCuts(-1), 0);
    // The refused writes must not have landed in another slot either.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(dlg.getUsedShortCuts(i), 0) << i;
}

TEST_F(ShortcutEditorTest, CancelChangesNothingAndStillAnswersTrue)
{
    action("Open", "Ctrl+O");
    action("Save", "Ctrl+S");
    TAdvShortcutEditorDlg dlg;
    dlg.SetActionList(actions);
    dlg.setUsedShortCuts(0, 0x0070);
    dlg.UsedShortCutsSize = 1;
    // Queued before Execute, because Execute blocks in the form's own loop, and that loop is what
    // fires the zero timer.
    test::whenModal([](QWidget* box) {
        auto* form = qobject_cast<TdlgAdvShortcutEditor*>(box);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Keyboard Shortcuts"));
        EXPECT_EQ(form->HelpContext(), 1200);
        EXPECT_EQ(form->UsedShortCuts[0], 0x0070);
        EXPECT_EQ(form->UsedShortCutsSize, 1);
        // The change is accepted inside the form, but only its own entry holds it. Escape then
        // throws it away, and both actions keep their chords.
        EXPECT_TRUE(form->ChangeShortcut(1, 0x0071));
        QTest::keyClick(form, Qt::Key_Escape);
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(dlg.Form(), nullptr) << "the form lives for one run";
}

TEST_F(ShortcutEditorTest, ARebindingIsInTheMenusAtOnceAndTheNewChordRunsTheCommand)
{
    MenuWindow w;
    QSignalSpy saved(w.save, &QAction::triggered);
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    // Sends the chord once before editing. If it did not reach the window here, the zero count
    // after the rebinding would prove nothing.
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saved.count(), 1) << "the chord as loaded runs Save";
    saved.clear();

    TAdvShortcutEditorDlg dlg(&w.window);
    dlg.SetShortcutMenu(w.window.menuBar());
    // Save sits inside the File menu, so without Recurse it would not be listed.
    dlg.Recurse = true;
    dlg.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons, int,
                             TMsgDlgBtn, int& result, TSender) {
        messages.push_back({ caption, text, type });
        result = mrOk;
    };
    std::vector<QString> changeCaptions;
    test::whenModal([&](QWidget* box) {
        auto* form = qobject_cast<TdlgAdvShortcutEditor*>(box);
        ASSERT_NE(form, nullptr);
        // The row is looked up by its full path, since the list was built from nested menus.
        const int save = rowOf(*form, QStringLiteral("File->Save"));
        ASSERT_GE(save, 0);
        form->vleShortCut->SetRow(save);
        // First try the shortcut of Zoom In: refused. Then Ctrl+F2.
        test::whenModal([&](QWidget* change) {
            auto* c = qobject_cast<TdlgAdvShortcutChange*>(change);
            ASSERT_NE(c, nullptr);
            changeCaptions.push_back(c->windowTitle());
            EXPECT_EQ(c->focusWidget(), c->edShortcut);
            EXPECT_TRUE(c->btnCtrl->isChecked()) << "Save's Ctrl+S";
            QTest::keyClick(c->edShortcut, Qt::Key_F7);
            // The box opens with Ctrl down from Ctrl+S, so F7 arrives as Ctrl+F7. Releasing the
            // toggle leaves plain F7 (0x76), the chord of Zoom In.
            EXPECT_EQ(c->Shortcut(), 0x4076);
            QTest::mouseClick(c->btnCtrl, Qt::LeftButton);
            EXPECT_EQ(c->Shortcut(), 0x0076);
            QTest::mouseClick(c->btnOK, Qt::LeftButton);
        });
        // Enter in the grid opens the change box and returns only after it has closed, so the
        // steps for that box had to be queued first.
        QTest::keyClick(form->vleShortCut, Qt::Key_Return);
        // The box accepted F7, and the form refused it afterwards. The line is unchanged and the
        // list was not sorted, so the old row number still holds.
        EXPECT_EQ(form->Lines()[save], QStringLiteral("File->Save=Ctrl+S"));

        test::whenModal([&](QWidget* change) {
            auto* c = qobject_cast<TdlgAdvShortcutChange*>(change);
            ASSERT_NE(c, nullptr);
            QTest::keyClick(c->edShortcut, Qt::Key_F2, Qt::ControlModifier);
            QTest::mouseClick(c->btnOK, Qt::LeftButton);
        });
        // The button opens the same box as Enter did, for the row that is still selected.
        QTest::mouseClick(form->btnChange, Qt::LeftButton);
        // The accepted change has sorted the list, so the row is searched for again.
        EXPECT_EQ(form->Lines()[rowOf(*form, QStringLiteral("File->Save"))], QStringLiteral("File->Save=Ctrl+F2"));
        // OK is the step that writes the new chord to the menu actions.
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.Execute());
    // Only the first change box records its title, hence a single caption.
    EXPECT_EQ(changeCaptions, (std::vector<QString> { QStringLiteral("\"File->Save\"") }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("F7 is already used, please select another shortcut"));

    EXPECT_EQ(w.save->shortcut(), QKeySequence(QStringLiteral("Ctrl+F2")));
    EXPECT_EQ(w.zoomIn->shortcut(), QKeySequence(QStringLiteral("F7")));
    // The editor took the focus, and the window must be active again before a chord sent to it can
    // run a command.
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 0) << "the old chord no longer runs Save";
    QTest::keyClick(&w.window, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(ShortcutEditorTest, OkLeavesAShortcutTheListCannotHoldAsItWas)
{
    QAction* meta = action("Meta command");
    // The list has no number for a chord with Meta, so the line shows an empty shortcut. Writing
    // that emptiness back on OK would erase the user's chord.
    meta->setShortcut(QKeySequence(Qt::META | Qt::Key_X));
    action("Save", "Ctrl+S");
    TAdvShortcutEditorDlg dlg;
    dlg.SetActionList(actions);
    test::whenModal([](QWidget* box) {
        auto* form = qobject_cast<TdlgAdvShortcutEditor*>(box);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Lines(), (QStringList { QStringLiteral("Meta command="), QStringLiteral("Save=Ctrl+S") }));
        // Row 1 is Save, which gets F6 (0x75). A real change makes sure that OK has something to
        // write while the Meta entry is passed over.
        EXPECT_TRUE(form->ChangeShortcut(1, 0x0075));
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::META | Qt::Key_X));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::Key_F6));
}

TEST_F(ShortcutEditorTest, TheFunctionColumnTakesWhatTheShortcutColumnLeaves)
{
    action("Open", "Ctrl+O");
    auto form = formOver(actions);
    form->show();
    TKroAdvValueListEditor* grid = form->vleShortCut;
    EXPECT_EQ(grid->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Function"));
    EXPECT_EQ(grid->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Shortcut"));
    // The shortcut column has a fixed 90 pixels, and the function column gets the rest of the
    // client width.
    EXPECT_EQ(grid->ColWidth(1), 90);
    EXPECT_EQ(grid->ColWidth(0), grid->ClientWidth() - 90);
    // Widening the form has to recompute the split: the extra width goes to the function column
    // alone.
    form->resize(form->width() + 100, form->height());
    EXPECT_EQ(grid->ColWidth(1), 90);
    EXPECT_EQ(grid->ColWidth(0), grid->ClientWidth() - 90);
    EXPECT_EQ(form->minimumSize(), QSize(357, 246));
    EXPECT_EQ(form->btnChange->x(), 8);
    EXPECT_TRUE(form->btnChange->isDefault());
    form->close();
}

// ---------------------------------------------------------------------------------------------

TEST(ValueListEditor, KeysValuesAndItemProperties)
{
    TKroAdvValueListEditor grid;
    // A line without an equals sign is a key as a whole, with no value.
    grid.SetStrings({ QStringLiteral("Width=12"), QStringLiteral("Colour=Red"), QStringLiteral("plain") });
    EXPECT_EQ(grid.Keys(2), QStringLiteral("plain"));
    // Keys are found whatever their case, here and in FindRow.
    EXPECT_EQ(grid.Values(QStringLiteral("colour")), QStringLiteral("Red"));
    int row = -1;
    EXPECT_TRUE(grid.FindRow(QStringLiteral("WIDTH"), row));
    EXPECT_EQ(row, 0);
    // Setting a value under a key that is not there adds a line at the end.
    grid.SetValues(QStringLiteral("Height"), QStringLiteral("4"));
    EXPECT_EQ(grid.Strings().last(), QStringLiteral("Height=4"));

    // The description replaces the key on screen only; lookups and Keys still use the stored
    // "Width".
    grid.ItemProps(QStringLiteral("Width")).KeyDesc = QStringLiteral("Line width");
    EXPECT_EQ(grid.Model()->data(grid.Model()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Line width"));
    EXPECT_EQ(grid.Keys(0), QStringLiteral("Width"));
    EXPECT_EQ(grid.Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Key"));
    EXPECT_EQ(grid.Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Value"));

    // One call that must throw, with the exact message it must carry.
    struct Failure {
        std::function<void()> act;
        const char* message;
    };
    // Two keys with the same name are refused because of this option; the "colour" case below
    // depends on it.
    grid.SetKeyOptions(keyUnique);
    for (const Failure& f : {
             Failure { [&] { grid.InsertRow(QStringLiteral("a=b"), QString(), true); },
                 "Key may not contain equals sign (\"=\")" },
             Failure { [&] { grid.SetKeys(1, QStringLiteral("x=")); }, "Key may not contain equals sign (\"=\")" },
             Failure { [&] { grid.InsertRow(QStringLiteral("colour"), QString(), true); },
                 "A key with the name of \"colour\" already exists" },
             Failure { [&] { grid.ItemProps(QStringLiteral("Depth")); }, "Key \"Depth\" not found" },
         }) {
        try {
            f.act();
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "no error: " << f.message;
        } catch (const eValueListException& e) {
            EXPECT_EQ(e.message(), QLatin1String(f.message));
        }
    }
    EXPECT_EQ(grid.RowCount(), 4) << "a refused line adds nothing";
}

TEST(ValueListEditor, EditingInPlaceKeepsReadOnlyRowsAndRefusesBadKeys)
{
    TKroAdvValueListEditor grid;
    grid.SetStrings({ QStringLiteral("Width=12"), QStringLiteral("Colour=Red") });
    grid.ItemProps(1).ReadOnly = true;
    QStringList refused;
    // Edits made through the model report a bad key here instead of throwing, as the direct calls
    // do.
    grid.OnMessageEvent = [&](const QString&, const QString& text, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn, int&,
                              TSender) { refused.push_back(text); };
    TValueListModel* model = grid.Model();
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("13"), Qt::EditRole)) << "editing is off";
    // Editing is off until it is switched on. Even then keys stay locked until keyEdit is set, and
    // a read-only row refuses in any case.
    grid.SetEditing(true);
    EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("13"), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(1, 1), QStringLiteral("Blue"), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("Wide"), Qt::EditRole)) << "keys need keyEdit";
    grid.SetKeyOptions(keyEdit | keyUnique);
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("W=1"), Qt::EditRole));
    // This differs from "Colour" only in case, so it counts as a duplicate of row 1.
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("COLOUR"), Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("Wide"), Qt::EditRole));
    EXPECT_EQ(grid.Strings(), (QStringList { QStringLiteral("Wide=13"), QStringLiteral("Colour=Red") }));
    // Only the two bad keys gave a message. Edits refused because of a setting or a read-only row
    // return false silently.
    EXPECT_EQ(refused,
        (QStringList { QStringLiteral("Key may not contain equals sign (\"=\")"),
            QStringLiteral("A key with the name of \"COLOUR\" already exists") }));
}

TEST(ValueListEditor, ColumnsFillTheWidth)
{
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
    TKroAdvValueListEditor grid;
    grid.SetStrings({ QStringLiteral("a=1") });
    grid.SetColWidth(0, 120);
    grid.resize(401, 200);
    grid.show();
    EXPECT_EQ(grid.ColWidth(0), 120) << "the key column is fixed by default";
    // The value column takes what the key column leaves, so the two fill the client width without
    // a gap.
    EXPECT_EQ(grid.ColWidth(0) + grid.ColWidth(1), grid.ClientWidth());
    // Automatic sizing drops the fixed 120 and halves the width. When the width is odd, the spare
    // pixel goes to the value column.
    grid.SetDisplayOptions(doColumnTitles | doAutoColSizing);
    EXPECT_EQ(grid.ColWidth(0), grid.ClientWidth() / 2);
    EXPECT_EQ(grid.ColWidth(1), grid.ClientWidth() - grid.ClientWidth() / 2);
    // Leaving out doColumnTitles hides the header row.
    grid.SetDisplayOptions(doAutoColSizing);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    // This test has no fixture to clear the override, so it does so itself; later tests would
    // otherwise see the pinned screen.
    ScreenInfo::setOverride(std::nullopt);
}
