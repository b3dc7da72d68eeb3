#pragma once

#include "foundation/base_const.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFontMetrics;

namespace zorvex {

class TMRUFileList;

// FileName shortened to MaxLen pixels: folders after the drive or root are replaced by "..." one
// by one from the left ("C:\...\Plans\plan.pdf"); when even that is too wide, only "...\" and the
// file name remain. Either separator; a name that fits is given back as it is.
QString MinimizeName(const QString& FileName, const QFontMetrics& Metrics, int MaxLen);

// A menu entry the list made: a name (ItemNumber 1, 2, ...), or its separator or submenu (0).
class TMRUMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMRUMenuItem(TMRUFileList* owner);

    int ItemNumber() const { return itemNumber_; }
    void SetItemNumber(int value) { itemNumber_ = value; }
    // "&", the number, a blank and the whole name.
    const QString& FullCaption() const { return fullCaption_; }
    void SetFullCaption(const QString& value) { fullCaption_ = value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }

private:
    int itemNumber_ = 0;
    int helpContext_ = 0;
    QString fullCaption_;
};

// The names chosen by the entry's list; Sender is the menu entry.
using TMRUClickEvent = std::function<void(TSender Sender, const QString& AFilename)>;

// Recently used file or folder names, newest first, matched without regard to case, mirrored into
// a menu beside the FileMenu anchor. It can keep itself in the registry under
// HKEY_CURRENT_USER\AutoSaveName\AutoSaveKey as values "F0", "F1", ...
class TMRUFileList : public QObject {
    Q_OBJECT
public:
    explicit TMRUFileList(QObject* owner = nullptr);
    ~TMRUFileList() override;

    int Maximum() const { return maximum_; }
    // Lowering it drops the oldest names beyond it. 0 to 255.
    void SetMaximum(int value);
    bool RemoveOnClick() const { return removeOnClick_; }
    void SetRemoveOnClick(bool value) { removeOnClick_ = value; }
    bool UseSubmenu() const { return useSubmenu_; }
    void SetUseSubmenu(bool value);
    bool InsertSeparator() const { return insertSeparator_; }
    void SetInsertSeparator(bool value);
    const QString& SubmenuName() const { return submenuName_; }
    void SetSubmenuName(const QString& value);
    // 0: captions carry the number and the whole name.
    int MaxCaptionWidth() const { return maxCaptionWidth_; }
    void SetMaxCaptionWidth(int value);
    // The anchor: entries go at the end of its menu when it has entries, else just above it.
    QAction* FileMenu() const { return fileMenu_; }
    void SetFileMenu(QAction* value);
    bool AutoSave() const { return autoSave_; }
    void SetAutoSave(bool value) { autoSave_ = value; }
    const QString& AutoSaveName() const { return autoSaveName_; }
    void SetAutoSaveName(const QString& value) { autoSaveName_ = value; }
    const QString& AutoSaveKey() const { return autoSaveKey_; }
    void SetAutoSaveKey(const QString& value) { autoSaveKey_ = value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int value) { helpContext_ = value; }

    TMRUClickEvent OnMRUItemClick;
    TNotifyEvent OnPopulateMenu;

    const QStringList& Items() const { return items_; }
    // The menu the entries were last put into; null when none.
    QMenu* ADDMenu() const { return addMenu_; }
    // The entries made by the last rebuild, in menu order.
    QList<TMRUMenuItem*> MenuItems() const;

    void AddItem(const QString& aFile);
    // A new name goes to Index; a name already there moves to the top, as AddItem does.
    void InsertItem(int Index, const QString& aFile);
    void ReplaceItem(const QString& OldItem, const QString& NewItem);
    void AddStringList(const QStringList& Files);
    void AddStrings(const QStringList& Files);
    void InsertStrings(const QStringList& Files);
    void RemoveItem(const QString& aFile);
    // Takes the entries out of the menu; the names stay.
    void RemoveAllItems();

    // False, changing nothing, without both AutoSaveName and AutoSaveKey.
    bool Load();
    bool Save();
    // The owner calls this once its settings are in place: loads the list when AutoSave is set.
    void Loaded();

private:
    int indexOf(const QString& name) const;
    void trim();
    void changed();
    void populateMenu();
    void removeEntries();
    void entryClicked(TMRUMenuItem* item);

    int maximum_ = 5;
    bool removeOnClick_ = true;
    bool useSubmenu_ = false;
    bool insertSeparator_ = true;
    QString submenuName_ = QStringLiteral("Reopen");
    int maxCaptionWidth_ = 200;
    QPointer<QAction> fileMenu_;
    bool autoSave_ = true;
    QString autoSaveName_;
    QString autoSaveKey_ = QStringLiteral("MRU Items");
    int helpContext_ = 0;
    QStringList items_;
    QPointer<QMenu> addMenu_;
    QPointer<QMenu> submenu_;
    QList<QPointer<TMRUMenuItem>> entries_;
    bool inhibitUpdate_ = false;
    bool loadedOnce_ = false;
};

} // namespace zorvex
