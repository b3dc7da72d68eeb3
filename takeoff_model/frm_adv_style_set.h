#pragma once

#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_glow_button.h"
#include "foundation/adv_group_box.h"
#include "foundation/adv_label.h"
#include "platform/core/exception.h"
#include "platform/core/win_color.h"

#include <QMetaType>
#include <QPixmap>
#include <QTreeWidget>
#include <QWidget>

namespace zorvex {

class TStyleStringList;
class TSelectColorDlg;
class TKroAdvColorLookup;
class TKroAdvFillStyleLookup;
class TKroStyleExample;

// One group or style of a tree of the style set. The node's text is the group or style name.
struct TStyleNodeFields {
    int LineStyle = 0;
    int PointStyle = 0;
    QString PointText;
    TColor LineColor = 0;
    int LineWidth = 1;
    int FillStyle = 4;
    // True for a group and for the tree's root.
    bool IsGroup = false;
    // The style's number, or the group's.
    int StyleIndex = 0;
};

class TStyleNode : public QTreeWidgetItem, public TStyleNodeFields {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    TStyleNode* Parent() const { return static_cast<TStyleNode*>(parent()); }
    TStyleNode* Child(int i) const { return static_cast<TStyleNode*>(child(i)); }
};

// The style-set editor: a tree of groups and styles with add, delete and move, a caption and the
// style's colour, point symbol, line, width, fill pattern and custom text. It edits SetList only
// through ReloadList.
class TfrmAdvStyleSet : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAdvStyleSet(QWidget* parent = nullptr);

    QTreeWidget* tvStyles = nullptr;
    TKroAdvGlowButton* btnAddGroup = nullptr;
    TKroAdvGlowButton* btnAddStyle = nullptr;
    TKroAdvGlowButton* btnDelete = nullptr;
    TKroAdvGlowButton* btnMoveUp = nullptr;
    TKroAdvGlowButton* btnMoveDown = nullptr;
    TKroAdvGroupBox* gbCaption = nullptr;
    TKroAdvEdit* edCaption = nullptr;
    TKroAdvGroupBox* gbStyle = nullptr;
    TKroAdvColorLookup* cmbColor = nullptr;
    TKroAdvComboBox* cmbPointStyle = nullptr;
    TKroAdvComboBox* cmbLineStyle = nullptr;
    TKroAdvSpinEdit* seWidth = nullptr;
    TKroAdvFillStyleLookup* cmbFillStyle = nullptr;
    TKroAdvLabel* lblCustomText = nullptr;
    TKroAdvEdit* edCustomText = nullptr;
    TKroAdvEdit* edIndex = nullptr;
    TKroStyleExample* pnlExample = nullptr;

    TStyleStringList* SetList = nullptr;
    TStyleNode* Root = nullptr;
    TStyleNode* Current = nullptr;
    int LastIndex = -1;
    bool AllowEdit = true;
    bool Changed() const { return changed_; }

    // Builds the tree from SetList; raises eStyleSetException without one.
    void Initialize();
    // Writes the tree back into SetList, every style line with its eight fields.
    void ReloadList();
    // The selected style's number; -1 for nothing or a group.
    int StyleIndex() const;
    // Selects the first style with that number, else the first group.
    void SetStyleIndex(int value);
    TSelectColorDlg* SelectColorDialog() const;
    void SetSelectColorDialog(TSelectColorDlg* value);
    // Borrowed: the tree's group (0) and style (1) icons, taken when the tree is built, and the
    // line and point samples.
    const QList<QPixmap>* Images = nullptr;
    const QList<QPixmap>* StyleImages = nullptr;
    // The ini file the fill-pattern dialog keeps its placement in.
    QString FillDialogIniFile;
    int FillDialogTheme = 20;
    TColor FillDialogAppColor = clNone;

    TStyleNode* SelectedNode() const;
    void SelectNode(TStyleNode* node);
    void AddGroup();
    void AddStyle();
    void DeleteNode();
    void MoveUp();
    void MoveDown();
    // The fill-pattern look-up's button.
    void FillButtonClick();

    static QStringList PointStyleNames();
    static QStringList LineStyleNames();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void nodeSelected();
    void copyToControls(TStyleNode* node);
    void edited(const std::function<bool(TStyleNode*)>& apply);
    bool captionEditable(TStyleNode* node) const;
    TStyleNode* firstGroup() const;
    TStyleNode* newNode(const QString& text, bool group);
    void layoutControls();

    bool inhibitChanges_ = false;
    bool btnBusy_ = false;
    bool changed_ = false;
};

} // namespace zorvex

Q_DECLARE_METATYPE(zorvex::TStyleNodeFields)
