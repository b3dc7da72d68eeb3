#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/dlg_adv_shortcut_change.h"
#include "foundation/kro_adv_value_list_editor.h"
#include "foundation/shortcut_text.h"

#include <QAction>
#include <QList>
#include <QPointer>

#include <vector>

namespace zorvex {

// The QAction properties that stand for an action's tag (an integer; 1000 and above keep the
// action out of the editor) and its category (a text).
inline constexpr char kActionTagProperty[] = "tag";
inline constexpr char kActionCategoryProperty[] = "category";

// A command's name in the editor: the first "&" removed and, when the text holds "...", only
// what comes before it.
QString ShortcutDisplayName(const QString& Caption);

// One command of the edited list: its working shortcut, the one it had when loaded, and the
// menu item or action it belongs to.
struct TShortcutEntry {
    TShortCut ShortCut = 0;
    TShortCut Loaded = 0;
    QPointer<QAction> MenuItem;
    QPointer<QAction> Action;
};

// "Edit Keyboard Shortcuts": the commands and their shortcuts in a grid; "Change" (also Enter)
// asks for a new shortcut, refused when another command has it or the owner reserved it; OK
// writes the shortcuts to the actions or menu items.
class TdlgAdvShortcutEditor : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvShortcutEditor(QWidget* parent = nullptr);

    TKroAdvValueListEditor* vleShortCut = nullptr;
    TKroAdvGlowButton* btnChange = nullptr;
    // Made with the form and used for every change.
    TdlgAdvShortcutChange* dlgChange = nullptr;

    // The settings the runner copies in before LoadEntries.
    QList<QPointer<QAction>> ActionList;
    QPointer<QWidget> ShortcutMenu;
    QPointer<QAction> ShortcutItem;
    bool Recurse = false;
    bool ShowNotVisible = false;
    bool UseCategory = false;
    TShortCutArray UsedShortCuts {};
    int UsedShortCutsSize = 0;

    // Fills the list from the first source that is set: the actions (sorted), else the menu, else
    // the menu item's sub-items (both in menu order).
    void LoadEntries();
    const std::vector<TShortcutEntry>& Entries() const { return entries_; }
    // The grid's lines, "name=shortcut text".
    QStringList Lines() const;
    // The entry shown in a grid row; nullptr for none.
    const TShortcutEntry* EntryAt(int row) const;

    // The "Change" button: asks the change dialog for the selected row's new shortcut.
    void ChangeSelected();
    // Gives the row's entry shortcut n unless another entry has it or it is reserved, which is
    // announced as a warning instead (false).
    bool ChangeShortcut(int row, TShortCut n);
    // Writes the shortcuts to their actions and menu items.
    void ApplyShortcuts();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;
    void pnlButtonsResize(TSender Sender) override;

private:
    struct Line {
        QString text;
        int entry;
    };
    void addEntry(const QString& name, QAction* item, bool isMenuItem);
    void loadMenuItems(const QList<QAction*>& items, const QString& prefix);
    void sortLines();
    void reloadGrid(int selectEntry);
    bool isReserved(TShortCut n) const;

    std::vector<TShortcutEntry> entries_;
    std::vector<Line> lines_;
};

// Runs the shortcut editor over a list of actions, a menu (a QMenuBar or QMenu) or one menu
// item's sub-items. Execute answers true whether the user chose OK or Cancel: owners call it for
// its effect on the actions only.
class TAdvShortcutEditorDlg : public TKroAdvBasePanelDlgNP {
public:
    explicit TAdvShortcutEditorDlg(QWidget* owner = nullptr);

    // Takes precedence over the menus; destroyed actions drop out.
    QList<QAction*> ActionList() const;
    void SetActionList(const QList<QAction*>& actions);
    QWidget* ShortcutMenu() const { return shortcutMenu_; }
    void SetShortcutMenu(QWidget* menu) { shortcutMenu_ = menu; }
    QAction* ShortcutItem() const { return shortcutItem_; }
    void SetShortcutItem(QAction* item) { shortcutItem_ = item; }

    bool Recurse = false;
    bool ShowNotVisible = false;
    bool UseCategory = false;
    // Reserved shortcuts; an index outside 0..255 is ignored when written and reads 0.
    void setUsedShortCuts(int Index, TShortCut Value);
    TShortCut getUsedShortCuts(int Index) const;
    // How many leading reserved shortcuts count.
    int UsedShortCutsSize = 0;

    // The form while it runs.
    TdlgAdvShortcutEditor* Dialog() const { return static_cast<TdlgAdvShortcutEditor*>(Form()); }

    void InitDialog() override;
    bool Execute() override;

private:
    QList<QPointer<QAction>> actionList_;
    QPointer<QWidget> shortcutMenu_;
    QPointer<QAction> shortcutItem_;
    TShortCutArray usedShortCuts_ {};
};

} // namespace zorvex
