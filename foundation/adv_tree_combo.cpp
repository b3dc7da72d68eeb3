#include "foundation/adv_tree_combo.h"

#include "foundation/base_const.h"
#include "foundation/qt_color.h"

#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTreeView>

namespace zorvex {

TKroAdvTreeCombo::TKroAdvTreeCombo(QWidget* parent)
    : QComboBox(parent)
    , model_(new QStandardItemModel(this))
    , view_(new QTreeView(this))
{
    view_->header()->hide();
    view_->setRootIsDecorated(true);
    setModel(model_);
    setView(view_);
    connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        SelectItem(index);
        hidePopup();
    });
}

void TKroAdvTreeCombo::SelectItem(const QModelIndex& index)
{
    // A combo box shows rows of its root only; point the root at the item's parent to select it.
    setRootModelIndex(index.parent());
    setCurrentIndex(index.isValid() ? index.row() : -1);
    setRootModelIndex(QModelIndex());
    if (selected_ == QPersistentModelIndex(index))
        return;
    selected_ = index;
    if (OnChange)
        OnChange(this);
}

void TKroAdvTreeCombo::SetBorderColor(TColor value)
{
    borderColor_ = value;
    update();
}

void TKroAdvTreeCombo::SetComponentStyle(int) { }

void TKroAdvTreeCombo::SetStyle(int AStyle)
{
    SetComponentStyle(AStyle);
    borderColor_ = StyleBorderColor(std::uint8_t(AStyle));
    buttonColor_ = StyleButtonColor(std::uint8_t(AStyle));
    setWidgetColors(this, { { QPalette::Button, toQColor(buttonColor_) } });
    update();
}

void TKroAdvTreeCombo::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    if (borderColor_ == clNone)
        return;
    QPainter p(this);
    p.setPen(toQColor(borderColor_));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace zorvex
