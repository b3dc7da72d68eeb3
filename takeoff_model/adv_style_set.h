#pragma once

#include "foundation/adv_base_dialog.h"
#include "takeoff_model/custom_style_set.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

#include <vector>

class QAction;
class QComboBox;
class QMenu;

namespace zorvex {

class TKroADVStylePalette;
class TKroAdvTreeCombo;
class TSelectColorDlg;
class TdlgAdvStyleSet;

// One entry of a flat style list: a group or style name and its number.
struct TStyleListEntry {
    QString Text;
    int Number = 0;
};

// The style-set component: the set of Part data (TKroCustomStyleSet) with the builders that turn it
// into a style menu, a palette, lists and combo boxes, and the editor dialog.
class TKroAdvStyleSet : public TKroCustomStyleSet, public TKroAdvBasePanelDlgNP {
public:
    explicit TKroAdvStyleSet(QWidget* owner = nullptr);
    ~TKroAdvStyleSet() override;

    // Group (0) and style (1) icons, and the line and point samples; borrowed.
    const QList<QPixmap>* Images = nullptr;
    const QList<QPixmap>* StyleImages = nullptr;
    // Ends every style menu; by default an action that opens the editor.
    QAction* ChangeStylesAction() const { return changeStylesAction_; }
    void SetChangeStylesAction(QAction* value) { changeStylesAction_ = value; }
    TSelectColorDlg* SelectColorDialog = nullptr;

    // Runs the editor; true on OK. A set that was edited but could not be written (a shared file
    // this user may not write) gives false after the user was told.
    bool Execute() override;
    void InitDialog() override;
    // The editor while it runs.
    TdlgAdvStyleSet* Dialog() const;

    void CreateMenu(QMenu* MainMenu);
    void CreatePalette(TKroADVStylePalette* Palette);
    void CreateList(std::vector<TStyleListEntry>& List) const;
    void CreateListEx(QComboBox* Combo) const;
    void CreateListTree(TKroAdvTreeCombo* Combo) const;
    void StyleMenuItemClick(QAction* Item);

    // The palette's width in characters for a set of style names.
    static int PaletteWidthInCharacters(const QStringList& Names);

private:
    QPointer<QAction> changeStylesAction_;
    QAction* ownAction_ = nullptr;
};

} // namespace zorvex
