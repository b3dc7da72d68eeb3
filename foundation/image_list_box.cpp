/*
 * Draws the rows of a multi-select list as an image followed by text. The box installs a delegate
 * that asks it at each paint whether it draws its own rows: if so, the delegate hands over to
 * DrawItem, otherwise Qt's standard painting runs. DrawItem in turn gives way to the OnDrawItem
 * handler, or asks OnGetImageIndex which image of the shared list belongs to the row.
 */
#include "foundation/image_list_box.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace zorvex {

namespace {

constexpr int kObjectRole = Qt::UserRole + 1;

class ImageRowDelegate : public QStyledItemDelegate {
public:
    explicit ImageRowDelegate(TKroImageListBox* box)
        : QStyledItemDelegate(box)
        , box_(box)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Asked at every paint, so handlers and the image list may be set or cleared after
        // construction.
        if (!box_->OwnerDraws()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // DrawItem and its handler may change pen, brush or clipping; restoring the painter keeps
        // that from leaking into the next row.
        painter->save();
        box_->DrawItem(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the first image is measured. With images 32 high and a text height of 16, the row
        // becomes 34: the image plus a pixel above and below.
        if (box_->ImageList() && !box_->ImageList()->isEmpty())
            size.setHeight(qMax(size.height(), box_->ImageList()->first().height() + 2));
        return size;
    }

private:
    TKroImageListBox* box_;
};

} // namespace

TKroImageListBox::TKroImageListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new ImageRowDelegate(this));
}

void TKroImageListBox::SetImageList(const QList<QPixmap>* value)
{
    imageList_ = value;
    // Row heights depend on the image size, so a new list needs a fresh layout, not just a
    // repaint.
    doItemsLayout();
    viewport()->update();
}

int TKroImageListBox::AddItem(const QString& text, qint64 object)
{
    // The object goes in before the row joins the list, so the view is told of the row once.
    auto* row = new QListWidgetItem(text);
    row->setData(kObjectRole, object);
    addItem(row);
    return count() - 1;
}

qint64 TKroImageListBox::Object(int index) const
{
    // item() gives null for an index outside the list, which reads as 0, the same as a row added
    // without an object.
    const QListWidgetItem* row = item(index);
    return row ? row->data(kObjectRole).toLongLong() : 0;
}

bool TKroImageListBox::Selected(int index) const
{
    const QListWidgetItem* row = item(index);
    return row && row->isSelected();
}

void TKroImageListBox::SetSelected(int index, bool value)
{
    if (QListWidgetItem* row = item(index))
        row->setSelected(value);
}

void TKroImageListBox::DrawItem(QPainter& painter, int Index, const QRect& Rect, bool Selected)
{
    if (OnDrawItem) {
        OnDrawItem(painter, Index, Rect, Selected, this);
        return;
    }
    const QColor back = palette().color(Selected ? QPalette::Highlight : QPalette::Base);
    const QColor font = palette().color(Selected ? QPalette::HighlightedText : QPalette::Text);
    painter.fillRect(Rect, back);
    if (!imageList_ || !OnGetImageIndex)
        return;
    // Stays -1 when the handler leaves it alone, and then no image is drawn.
    int imageIndex = -1;
    OnGetImageIndex(Index, imageIndex, this);
    const QSize imageSize = imageList_->isEmpty() ? QSize(16, 16) : imageList_->first().size();
    // One pixel in from the left and centred vertically: a 16-high image in a 34-high row starts 9
    // pixels down.
    const QPoint at(Rect.left() + 1, Rect.top() + (Rect.height() - imageSize.height()) / 2);
    // An unknown image leaves its space blank, so that the texts stay in one column.
    if (imageIndex >= 0 && imageIndex < imageList_->size())
        painter.drawPixmap(at, (*imageList_)[imageIndex]);
    painter.setPen(font);
    const QRect text(
        Rect.left() + imageSize.width() + 5, Rect.top(), Rect.width() - imageSize.width() - 5, Rect.height());
    const QListWidgetItem* row = item(Index);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row ? row->text() : QString());
}

} // namespace zorvex
