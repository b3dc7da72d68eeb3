#pragma once

#include "foundation/form_styler.h"

#include <QComboBox>
#include <QPersistentModelIndex>

class QStandardItemModel;
class QTreeView;

namespace zorvex {

// A drop-down list whose items form a tree; any item, also a nested one, can be the selection.
class TKroAdvTreeCombo : public QComboBox, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvTreeCombo(QWidget* parent = nullptr);

    QStandardItemModel* Tree() const { return model_; }
    QTreeView* TreeView() const { return view_; }
    // Selects the item; OnChange runs when the selection changes.
    void SelectItem(const QModelIndex& index);
    QModelIndex SelectedItem() const { return selected_; }

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    TColor ButtonColor() const { return buttonColor_; }

    // The styler's call does nothing here; SetStyle colours the border and the drop-down button.
    void SetComponentStyle(int AStyle) override;
    void SetStyle(int AStyle);

    // The selection changed, or a row was chosen in the drop-down (the selected one too).
    TNotifyEvent OnChange;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QModelIndex& index);

    QStandardItemModel* model_;
    QTreeView* view_;
    QPersistentModelIndex selected_;
    // The drop-down was opened since the last row chosen in it.
    bool dropped_ = false;
    // A button went down on the drop-down's rows since it opened.
    bool pressedInList_ = false;
    TColor borderColor_ = clNone;
    TColor buttonColor_ = clNone;
};

} // namespace zorvex
