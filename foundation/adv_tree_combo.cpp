#include "foundation/adv_tree_combo.h"

#include "foundation/base_const.h"
#include "foundation/qt_color.h"

#include <QEvent>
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
    // The release of the click that opened the drop-down lands on the rows it opened over: the
    // view takes it for a click when the row under it is the one pressed last time the list was
    // open. Only a click pressed on the rows is a choice.
    view_->viewport()->installEventFilter(this);
    connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (!pressedInList_)
            return;
        pressedInList_ = false;
        choose(index);
        hidePopup();
    });
    // The drop-down takes a click (or Enter) on a row for itself and closes: the view then hears
    // no click, and the box learns only the row's number among its siblings. The view's current
    // item is the row chosen, nested or not.
    connect(this, &QComboBox::activated, this, [this](int row) {
        const QModelIndex viewed = view_->currentIndex();
        if (viewed.isValid() && viewed.row() == row)
            choose(viewed);
    });
}

void TKroAdvTreeCombo::showPopup()
{
    dropped_ = true;
    pressedInList_ = false;
    QComboBox::showPopup();
}

bool TKroAdvTreeCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress)
        pressedInList_ = true;
    return QComboBox::eventFilter(watched, event);
}

void TKroAdvTreeCombo::choose(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const bool fresh = dropped_;
    dropped_ = false;
    if (selected_ != QPersistentModelIndex(index))
        SelectItem(index);
    else if (fresh && OnChange)
        // The row already selected, chosen again, is still a choice the owner acts on; one key
        // press may report the same choice more than once.
        OnChange(this);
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
