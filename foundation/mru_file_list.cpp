/*
 * Keeps a list of recent names and mirrors it into menu entries that are thrown away and rebuilt
 * rather than updated. Methods that alter the names edit items_ and then call changed(), which
 * rebuilds the menu unless a batch is running. A click finds its name through the entry's number,
 * so entries and items_ must stay in step. Storage settings have to be in place before Loaded()
 * reads the list; with AutoSave set, the destructor writes it back.
 */
#include "foundation/mru_file_list.h"

#include "foundation/kro_registry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>

#include <algorithm>

namespace zorvex {

// With "C:\A\B\f.txt" the tries are "C:\...\B\f.txt", then "C:\...\f.txt", and at last
// "...\f.txt", which is returned without measuring, so the result can still be wider than MaxLen.
QString MinimizeName(const QString& FileName, const QFontMetrics& Metrics, int MaxLen)
{
    if (Metrics.horizontalAdvance(FileName) <= MaxLen)
        return FileName;
    const QChar sep = FileName.contains(u'\\') ? u'\\' : u'/';
    QString rest = FileName;
    QString drive;
    if (rest.size() >= 2 && rest[1] == u':' && rest[0].isLetter()) {
        drive = rest.left(2);
        rest = rest.mid(2);
    }
    QString root;
    // The whole run of leading separators is kept as the root, so the "\\" of a network path stays
    // together.
    while (!rest.isEmpty() && (rest[0] == u'\\' || rest[0] == u'/')) {
        root += rest[0];
        rest = rest.mid(1);
    }
    QStringList folders = rest.split(sep);
    // Splitting yields at least one part, even for empty text, so there is always a last one to
    // take. A bare file name has nothing to shorten and is returned whole.
    const QString name = folders.takeLast();
    if (folders.isEmpty() && drive.isEmpty() && root.isEmpty())
        return FileName;

    const QString ellipsis = QStringLiteral("...") + sep;
    auto compose = [&](bool cut) {
        QString s = drive + root;
        if (cut)
            s += ellipsis;
        for (const QString& f : folders)
            s += f + sep;
        return s + name;
    };
    bool cut = false;
    while (!folders.isEmpty()) {
        folders.removeFirst();
        cut = true;
        const QString s = compose(cut);
        if (Metrics.horizontalAdvance(s) <= MaxLen)
            return s;
    }
    return ellipsis + name;
}

TMRUMenuItem::TMRUMenuItem(TMRUFileList* owner)
    : QAction(owner)
{
}

TMRUFileList::TMRUFileList(QObject* owner)
    : QObject(owner)
{
}

TMRUFileList::~TMRUFileList()
{
    if (autoSave_) {
        try {
            Save();
        } catch (const std::exception&) {
            // Nothing can be reported while the owner goes away; the list is only a convenience.
        }
    }
    // The entries are children of this object, but the submenu belongs to the menu it was put into
    // and would outlive the list without this call.
    removeEntries();
}

// Entries destroyed elsewhere have turned null in entries_ and are skipped.
QList<TMRUMenuItem*> TMRUFileList::MenuItems() const
{
    QList<TMRUMenuItem*> items;
    for (const QPointer<TMRUMenuItem>& e : entries_) {
        if (e)
            items << e.data();
    }
    return items;
}

// Compares the text only, so the same file written with other separators counts as another name.
int TMRUFileList::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TMRUFileList::trim()
{
    while (items_.size() > maximum_)
        items_.removeLast();
}

void TMRUFileList::changed()
{
    if (!inhibitUpdate_)
        populateMenu();
}

void TMRUFileList::SetMaximum(int value)
{
    // 300 becomes 255 and -1 becomes 0; a maximum of 0 empties the list and keeps it empty as
    // names are added.
    value = std::clamp(value, 0, 255);
    if (value == maximum_)
        return;
    const bool lower = value < maximum_;
    maximum_ = value;
    if (lower) {
        trim();
        changed();
    }
}

void TMRUFileList::SetUseSubmenu(bool value)
{
    if (value == useSubmenu_)
        return;
    // The entries made for the old layout go first.
    removeEntries();
    useSubmenu_ = value;
    changed();
}

void TMRUFileList::SetInsertSeparator(bool value)
{
    if (value == insertSeparator_)
        return;
    insertSeparator_ = value;
    changed();
}

void TMRUFileList::SetSubmenuName(const QString& value)
{
    if (value == submenuName_)
        return;
    submenuName_ = value;
    if (useSubmenu_)
        changed();
}

void TMRUFileList::SetMaxCaptionWidth(int value)
{
    if (value == maxCaptionWidth_)
        return;
    maxCaptionWidth_ = value;
    changed();
}

void TMRUFileList::SetFileMenu(QAction* value)
{
    if (value == fileMenu_)
        return;
    removeEntries();
    fileMenu_ = value;
    changed();
}

void TMRUFileList::AddItem(const QString& aFile)
{
    InsertItem(0, aFile);
}

void TMRUFileList::InsertItem(int Index, const QString& aFile)
{
    const int present = indexOf(aFile);
    if (present >= 0) {
        items_.move(present, 0);
    } else {
        // An Index outside the list is pulled to its nearest end. Trimming follows the insertion,
        // so a new name put at the end of a full list is itself the one dropped.
        items_.insert(std::clamp<qsizetype>(Index, 0, items_.size()), aFile);
        trim();
    }
    changed();
}

void TMRUFileList::ReplaceItem(const QString& OldItem, const QString& NewItem)
{
    const int present = indexOf(OldItem);
    if (present < 0)
        return;
    items_[present] = NewItem;
    changed();
}

void TMRUFileList::AddStringList(const QStringList& Files)
{
    AddStrings(Files);
}

// Each name goes to the top in turn, so the last of Files ends up first: "a", "b" gives "b", "a".
// The menu is rebuilt once, after the batch.
void TMRUFileList::AddStrings(const QStringList& Files)
{
    inhibitUpdate_ = true;
    for (const QString& f : Files)
        AddItem(f);
    inhibitUpdate_ = false;
    changed();
}

void TMRUFileList::InsertStrings(const QStringList& Files)
{
    inhibitUpdate_ = true;
    for (const QString& f : Files)
        InsertItem(0, f);
    inhibitUpdate_ = false;
    changed();
}

void TMRUFileList::RemoveItem(const QString& aFile)
{
    const int present = indexOf(aFile);
    if (present < 0)
        return;
    items_.removeAt(present);
    changed();
}

// The next change that rebuilds the menu brings the entries back, since items_ is untouched.
void TMRUFileList::RemoveAllItems()
{
    removeEntries();
}

void TMRUFileList::removeEntries()
{
    // An entry may be the one whose click is running: it leaves the menu now, memory later.
    for (const QPointer<TMRUMenuItem>& e : entries_) {
        if (!e)
            continue;
        // The loop runs over a returned copy of the associations, so removing the action from a
        // widget does not disturb it.
        for (QObject* o : e->associatedObjects()) {
            if (auto* w = qobject_cast<QWidget*>(o))
                w->removeAction(e);
        }
        e->deleteLater();
    }
    entries_.clear();
    if (submenu_) {
        submenu_->hide();
        submenu_->deleteLater();
    }
    submenu_.clear();
    addMenu_.clear();
}

void TMRUFileList::populateMenu()
{
    // Runs ahead of the anchor check, so the handler is told even when there is no menu to fill.
    if (OnPopulateMenu)
        OnPopulateMenu(this);
    if (!fileMenu_)
        return;
    // Old entries must leave before the anchor's own menu is tested for being empty, or they would
    // count as its contents and affect the choice of target.
    removeEntries();
    if (items_.isEmpty())
        return;

    QMenu* target = nullptr;
    QAction* before = nullptr;
    QMenu* own = fileMenu_->menu<QMenu*>();
    if (own && !own->actions().isEmpty()) {
        target = own;
    } else {
        for (QObject* o : fileMenu_->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(o); menu && menu != own) {
                target = menu;
                before = fileMenu_;
                break;
            }
        }
        // A popup menu of its own with nothing in it and no parent: the entries go into it.
        if (!target)
            target = own;
    }
    if (!target)
        return;

    // Inserting in front of the same action keeps the order of the calls; a null before appends at
    // the end.
    auto add = [&](TMRUMenuItem* item) {
        target->insertAction(before, item);
        entries_ << item;
    };
    if (insertSeparator_) {
        auto* separator = new TMRUMenuItem(this);
        separator->setSeparator(true);
        add(separator);
    }
    if (useSubmenu_) {
        auto* holder = new TMRUMenuItem(this);
        holder->setText(submenuName_);
        holder->SetHelpContext(helpContext_);
        submenu_ = new QMenu(target);
        holder->setMenu(submenu_.data());
        add(holder);
        // Names now go into the submenu, while the separator and the holder stay outside. The
        // anchor is not in the submenu, so before is reset to append.
        target = submenu_;
        before = nullptr;
    }
    addMenu_ = target;

    const QFontMetrics metrics(target->font());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        auto* item = new TMRUMenuItem(this);
        item->SetItemNumber(int(i + 1));
        // The name is filled in last, so a "%1" inside a file name is not taken for a placeholder.
        item->SetFullCaption(QStringLiteral("&%1 %2").arg(i + 1).arg(items_[i]));
        item->setText(maxCaptionWidth_ != 0 ? MinimizeName(items_[i], metrics, maxCaptionWidth_) : item->FullCaption());
        connect(item, &QAction::triggered, this, [this, item] { entryClicked(item); });
        add(item);
    }
}

void TMRUFileList::entryClicked(TMRUMenuItem* item)
{
    if (!OnMRUItemClick)
        return;
    const int index = item->ItemNumber() - 1;
    if (index < 0 || index >= items_.size())
        return;
    // A copy, because RemoveItem changes items_. Removal comes before the handler so that a
    // handler adding the name again puts it on top instead of losing it. The rebuild deletes item
    // only later, so it can still be passed as the sender.
    const QString name = items_[index];
    if (removeOnClick_)
        RemoveItem(name);
    OnMRUItemClick(item, name);
}

bool TMRUFileList::Load()
{
    if (autoSaveName_.isEmpty() || autoSaveKey_.isEmpty())
        return false;
    TKroRegistry registry;
    QStringList loaded;
    if (registry.OpenKeyReadOnly(u'\\' + autoSaveName_ + u'\\' + autoSaveKey_)) {
        QStringList names;
        registry.GetValueNames(names);
        for (const QString& n : names)
            loaded << registry.RestoreString(n, QString());
    }
    // A key that cannot be opened yields an empty list, which replaces the names in memory and
    // still answers true.
    items_ = loaded;
    changed();
    return true;
}

bool TMRUFileList::Save()
{
    if (autoSaveName_.isEmpty() || autoSaveKey_.isEmpty())
        return false;
    TKroRegistry registry;
    const QString key = u'\\' + autoSaveName_ + u'\\' + autoSaveKey_;
    // The key is deleted first so that a shorter list leaves no old values behind: after saving
    // five names and then three, "F3" and "F4" must not come back.
    registry.DeleteKey(key);
    if (!registry.OpenKey(key, true))
        return false;
    try {
        for (qsizetype i = 0; i < items_.size(); ++i)
            registry.WriteString(QStringLiteral("F%1").arg(i), items_[i]);
    } catch (const ERegistryException&) {
        return false;
    }
    return true;
}

void TMRUFileList::Loaded()
{
    if (loadedOnce_)
        return;
    // Set even when AutoSave is off, so only the first call can load and a later one cannot
    // overwrite names added since.
    loadedOnce_ = true;
    if (autoSave_)
        Load();
}

} // namespace zorvex
