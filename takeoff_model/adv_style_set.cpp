/*
 * Turns the lines of the style list into a menu, a palette, a flat list, a combo box and a tree,
 * and runs the editor for that list. The builders walk the lines in order; where groups nest, a
 * group line receives the style lines after it. Two numberings are in play: a line's position in
 * the list and the style number derived from the line, which the built entries carry. A menu
 * choice returns through SetStyleIndex, as does the editor's result after OK.
 */
#include "takeoff_model/adv_style_set.h"

#include "foundation/adv_tree_combo.h"
#include "foundation/kro_strings.h"
#include "platform/core/number_text.h"
#include "takeoff_model/adv_style_palette.h"
#include "takeoff_model/dlg_adv_style_set.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

namespace zorvex {

namespace {

// Drops the first and last character of the line's name, so seven characters give the middle five.
// A name shorter than two gives an empty string.
QString groupName(const QString& line)
{
    const QString name = StyleLineName(line);
    return name.mid(1, name.size() - 2);
}

// Drops the two characters in front of the name. The palette captions use StyleLineName directly
// and so keep them.
QString styleName(const QString& line)
{
    return StyleLineName(line).mid(2);
}

QIcon imageAt(const QList<QPixmap>* images, int i)
{
    // A missing or too short image list gives an empty icon, and the entry is built without a
    // picture.
    return images && i < images->size() ? QIcon(images->at(i)) : QIcon();
}

} // namespace

TKroAdvStyleSet::TKroAdvStyleSet(QWidget* owner)
    : TKroAdvBasePanelDlgNP(owner)
{
    SetINISection(QStringLiteral("Style Set Dialog"));
    HelpContext = 3050;
    Caption = QStringLiteral("Style Sets");
    ownAction_ = new QAction(QStringLiteral("Change Styles..."), this);
    QObject::connect(ownAction_, &QAction::triggered, this, [this] {
        if (OnChangeStyleClick)
            OnChangeStyleClick(static_cast<TKroCustomStyleSet*>(this));
        else
            Execute();
    });
    // Held through a guarded pointer: an action from outside that has been destroyed reads as
    // null, and CreateMenu then leaves it out.
    changeStylesAction_ = ownAction_;
    // The dialog's messages go out through the component's one message event.
    OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                         int help, TMsgDlgBtn def, int& result, TSender sender) {
        // Without a handler, result keeps the value the caller put in.
        if (OnMessage)
            OnMessage(caption, text, type, buttons, help, def, result, sender);
    };
}

TKroAdvStyleSet::~TKroAdvStyleSet() = default;

TdlgAdvStyleSet* TKroAdvStyleSet::Dialog() const
{
    return static_cast<TdlgAdvStyleSet*>(Form());
}

void TKroAdvStyleSet::InitDialog()
{
    TKroAdvBasePanelDlgNP::InitDialog();
    TdlgAdvStyleSet* dialog = Dialog();
    if (!dialog)
        return;
    dialog->SetSetList(&SetList);
    dialog->StyleFrame()->SetSelectColorDialog(SelectColorDialog);
    dialog->StyleFrame()->FillDialogIniFile = GetINIFile();
    dialog->StyleFrame()->FillDialogTheme = dialog->Theme();
    dialog->StyleFrame()->FillDialogAppColor = AppColor;
    // Runs with the list and the frame settings in place; the current style is selected after it.
    dialog->Initialize();
    dialog->SetStyleIndex(StyleIndex());
}

bool TKroAdvStyleSet::Execute()
{
    auto dialog = std::make_unique<TdlgAdvStyleSet>(Owner());
    dialog->OnBackup = [this](TSender sender) { BackupStyleSets(sender); };
    dialog->OnRestore = [this](TSender sender) { return RestoreStyleSets(sender); };
    // Ownership moves to the base here, so the local pointer is empty from now on and the editor
    // is reached through Dialog().
    SetForm(std::move(dialog));
    struct Free {
        TKroAdvStyleSet* set;
        // Releases the editor on each way out, also on an exception. It runs after the return
        // value is computed, so the reads of Dialog() below are still valid.
        ~Free() { set->ReleaseForm(); }
    } free { this };
    if (Execute_Int() != mrOk)
        return false;
    const int chosen = Dialog()->StyleIndex();
    // A negative index means no style was chosen, and the current one stays.
    if (chosen >= 0)
        SetStyleIndex(chosen);
    // An unchanged list, or one without a file name, counts as success without writing.
    if (Dialog()->StylesChanged() && !StyleFile.isEmpty())
        return SaveStyleSets();
    return true;
}

void TKroAdvStyleSet::StyleMenuItemClick(QAction* Item)
{
    const int tag = Item->data().toInt();
    // Selected before the handler is called, so the handler already finds the new style current.
    SetStyleIndex(tag);
    if (OnStyleMenuClick)
        OnStyleMenuClick(tag, Item);
}

void TKroAdvStyleSet::CreateMenu(QMenu* MainMenu)
{
    QAction* remembered = nullptr;
    const QList<QAction*> existing = MainMenu->actions();
    // In a menu of two or more entries the last one is kept and put back at the end. It must be
    // taken out before clear(), which deletes actions that belong to the menu alone.
    if (existing.size() >= 2) {
        remembered = existing.last();
        MainMenu->removeAction(remembered);
    }
    MainMenu->clear();
    QMenu* target = MainMenu;
    for (int i = 0; i < SetList.Count(); ++i) {
        const QString& line = SetList[i];
        if (IsGroupLine(line)) {
            const QString name = groupName(line);
            if (i == 0 || name == QLatin1String("Default")) {
                target = MainMenu;
                continue;
            }
            target = MainMenu->addMenu(imageAt(Images, 0), name);
            target->menuAction()->setData(GetStyleIndexOfLine(line, i));
            continue;
        }
        QAction* item = target->addAction(imageAt(Images, 1), styleName(line));
        item->setData(GetStyleIndexOfLine(line, i));
        QObject::connect(item, &QAction::triggered, this, [this, item] { StyleMenuItemClick(item); });
        if (styleName(line) == QLatin1String("Default") && target == MainMenu) {
            // These take the line position i, not the style number stored in the action. Building
            // the menu therefore moves the selection to a top-level "Default" style; with several,
            // the last one wins.
            DefaultStyleIndex = i;
            Selected = i;
        }
    }
    MainMenu->addSeparator();
    if (changeStylesAction_)
        MainMenu->addAction(changeStylesAction_);
    if (remembered) {
        MainMenu->addSeparator();
        MainMenu->addAction(remembered);
    }
    // After the loop, because it may have changed both indexes.
    LoadDefaultStyle();
    LoadSelectedStyle();
}

// Finds the width at which the longest name with spaces fits on two lines and each name without
// spaces on one. Shorter names with spaces are not measured.
int TKroAdvStyleSet::PaletteWidthInCharacters(const QStringList& Names)
{
    QString longestSpaced;
    int longestPlain = 0;
    for (const QString& name : Names) {
        if (name.contains(u' ')) {
            if (name.size() > longestSpaced.size())
                longestSpaced = name;
        } else {
            longestPlain = qMax(longestPlain, int(name.size()));
        }
    }
    if (longestSpaced.isEmpty() && !Names.isEmpty() && Names.first().contains(u' '))
        longestSpaced = Names.first();
    int spacedCount = 0;
    if (!longestSpaced.isEmpty()) {
        const int length = int(longestSpaced.size());
        int split = -1;
        // Looks for the last space in the first half. "Exterior wall brick" has 19 characters, so
        // positions 0 to 8 are tried and the space at 8 is found.
        for (int i = 0; i < length && i + 1 <= length / 2; ++i)
            if (longestSpaced[i] == u' ')
                split = i;
        if (split < 0)
            split = int(longestSpaced.indexOf(u' '));
        // The longer part decides, with the space counted in the first: max(9, 10) is 10 for
        // "Exterior wall brick".
        spacedCount = qMax(split + 1, length - split - 1);
    }
    return qMax(spacedCount, longestPlain);
}

void TKroAdvStyleSet::CreatePalette(TKroADVStylePalette* Palette)
{
    Palette->Clear();
    // An empty list leaves the palette cleared and its width unchanged.
    if (SetList.Count() == 0)
        return;
    QStringList names;
    for (const QString& line : SetList.Lines)
        if (IsStyleLine(line))
            names << StyleLineName(line).trimmed();
    const QWidget* form = Owner() ? Owner() : Palette->window();
    const int w = PaletteWidthInCharacters(names);
    // Ten characters at 8 pixels per "H" give 148.
    StylePaletteWidth = w * QFontMetrics(form->font()).horizontalAdvance(QStringLiteral("H")) + 68;
    Palette->resize(StylePaletteWidth, Palette->height());
    // A panel around the palette follows its width, but a top-level window is left alone.
    if (QWidget* panel = Palette->parentWidget(); panel && panel != Palette->window())
        panel->resize(StylePaletteWidth, panel->height());
    for (int i = 0; i < SetList.Count(); ++i) {
        const QString& line = SetList[i];
        Palette->CompleteGroup();
        if (IsGroupLine(line)) {
            Palette->AddGroup(StyleLineName(line), GetStyleIndexOfLine(line, i));
            continue;
        }
        // Blank or hand-edited fields read as the defaults rather than stopping the palette.
        const TStyleLineFields f = ParseStyleLine(line, i);
        TKroStyleInfo info;
        info.StyleIndex = f.StyleIndex;
        info.LineColor = f.LineColor;
        info.PointStyle = f.PointStyle;
        info.LineStyle = f.LineStyle;
        info.LineWidth = f.LineWidth;
        info.FillStyle = f.FillStyle;
        info.PointText = f.PointText;
        Palette->AddStyle(StyleLineName(line), info);
    }
    // Must follow the last row, since it hides only rows that exist.
    Palette->CompleteGroups();
}

void TKroAdvStyleSet::CreateList(std::vector<TStyleListEntry>& List) const
{
    List.clear();
    for (int i = 0; i < SetList.Count(); ++i) {
        const QString& line = SetList[i];
        // One entry per line, groups included, so an entry's index is also its line position.
        List.push_back({ IsGroupLine(line) ? groupName(line) : styleName(line), GetStyleIndexOfLine(line, i) });
    }
}

void TKroAdvStyleSet::CreateListEx(QComboBox* Combo) const
{
    Combo->clear();
    for (int i = 0; i < SetList.Count(); ++i) {
        const QString& line = SetList[i];
        if (IsGroupLine(line)) {
            Combo->addItem(imageAt(Images, 0), groupName(line));
            // Qt::UserRole + 1 tells groups (0) from styles (1). A group gets no number in
            // Qt::UserRole, so its item data there is invalid.
            Combo->setItemData(Combo->count() - 1, 0, Qt::UserRole + 1);
        } else {
            // The indent is part of the item text, so a search by the bare name does not match
            // exactly.
            Combo->addItem(imageAt(Images, 1), QStringLiteral("    ") + styleName(line), GetStyleIndexOfLine(line, i));
            Combo->setItemData(Combo->count() - 1, 1, Qt::UserRole + 1);
        }
    }
}

void TKroAdvStyleSet::CreateListTree(TKroAdvTreeCombo* Combo) const
{
    QStandardItemModel* model = Combo->Tree();
    model->clear();
    auto* root = new QStandardItem(QStringLiteral("Style Sets"));
    TStyleNodeFields rootFields;
    rootFields.IsGroup = true;
    root->setData(QVariant::fromValue(rootFields), Qt::UserRole);
    model->appendRow(root);
    QStandardItem* group = nullptr;
    for (int i = 0; i < SetList.Count(); ++i) {
        const QString& line = SetList[i];
        // Tests for "not a style", so a line that is neither kind also becomes a group node.
        if (!IsStyleLine(line)) {
            const QString name = StyleLineName(line);
            group = new QStandardItem(imageAt(Images, 0), name.mid(1, name.size() - 2));
            TStyleNodeFields fields;
            fields.IsGroup = true;
            fields.StyleIndex = GetStyleIndexOfLine(line, i);
            group->setData(QVariant::fromValue(fields), Qt::UserRole);
            root->appendRow(group);
            continue;
        }
        const TStyleLineFields f = ParseStyleLine(line, i);
        auto* style = new QStandardItem(imageAt(Images, 1), styleName(line).left(255));
        TStyleNodeFields fields;
        fields.LineColor = f.LineColor;
        fields.PointStyle = f.PointStyle;
        fields.LineStyle = f.LineStyle;
        fields.LineWidth = f.LineWidth;
        fields.FillStyle = f.FillStyle;
        fields.StyleIndex = f.StyleIndex;
        fields.PointText = f.PointText;
        style->setData(QVariant::fromValue(fields), Qt::UserRole);
        if (group)
            group->appendRow(style);
        else
            model->appendRow(style);
    }
    // Last, so that the nodes just added are expanded too.
    Combo->TreeView()->expandAll();
}

} // namespace zorvex
