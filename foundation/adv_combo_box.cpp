/*
 * Draws two drop-down lists with a themed border. The plain box lets Qt paint it and adds the
 * border on top, with its colours set by SetComponentStyle. The style box paints its items itself:
 * the delegate for the open list and paintEvent for the closed field both end in DrawItem, so the
 * two look alike and one OnDrawItem handler can replace both.
 */
#include "foundation/adv_combo_box.h"

#include "foundation/base_const.h"
#include "foundation/qt_color.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace zorvex {

TKroAdvComboBox::TKroAdvComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The signal follows any change of the index, so OnChange also runs when code calls
    // SetItemIndex with a different value.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TKroAdvComboBox::SetBorderColor(TColor value)
{
    borderColor_ = value;
    update();
}

void TKroAdvComboBox::SetComponentStyle(int AStyle)
{
    borderColor_ = StyleBorderColor(std::uint8_t(AStyle));
    if (AStyle == 25) {
        // A flat box copies its parent's window colour at this moment. After a change of SetFlat
        // or of the parent's palette, this method must run again for the box to follow.
        const QColor box
            = flat_ && parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(0xBE, 0xBB, 0xB8);
        const QColor font(0x25, 0x24, 0x23);
        setWidgetColors(this,
            { { QPalette::Base, box }, { QPalette::Button, box }, { QPalette::Text, font },
                { QPalette::ButtonText, font } });
        labelFontColor_ = font;
    } else if (AStyle == 22) {
        const QColor box(0xB2, 0xB2, 0xB2);
        const QColor font = toQColor(clWindowText);
        setWidgetColors(this,
            { { QPalette::Base, box }, { QPalette::Button, box }, { QPalette::Text, font },
                { QPalette::ButtonText, font } });
        labelFontColor_ = font;
    } else {
        setWidgetColors(this, {});
        // Read after setWidgetColors, so that the label takes its colour from the palette the box
        // has now.
        labelFontColor_ = palette().color(QPalette::WindowText);
    }
    update();
}

void TKroAdvComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    paintBorder();
}

// Opens a painter of its own on the widget, and Qt allows one active painter per widget, so the
// caller's painter must have ended.
void TKroAdvComboBox::paintBorder()
{
    if (borderColor_ == clNone)
        return;
    QPainter p(this);
    p.setPen(toQColor(borderColor_));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------------------------

namespace {

class StyleItemDelegate : public QStyledItemDelegate {
public:
    explicit StyleItemDelegate(TKroAdvStyleComboBox* box)
        : QStyledItemDelegate(box)
        , box_(box)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // DrawItem changes the pen and a handler may change more; the view goes on to use the same
        // painter for other items.
        painter->save();
        box_->DrawItem(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

private:
    TKroAdvStyleComboBox* box_;
};

} // namespace

TKroAdvStyleComboBox::TKroAdvStyleComboBox(QWidget* parent)
    : TKroAdvComboBox(parent)
{
    // The view does not take ownership of a delegate; as a child of the box it is deleted with it,
    // so its box_ pointer stays valid.
    setItemDelegate(new StyleItemDelegate(this));
}

void TKroAdvStyleComboBox::SetImageList(const QList<QPixmap>* value)
{
    imageList_ = value;
    update();
}

void TKroAdvStyleComboBox::SetImageOffset(int value)
{
    imageOffset_ = value;
    update();
}

void TKroAdvStyleComboBox::SetComponentStyle(int AStyle)
{
    // Sets the border alone; the box colours and label colour of the base class are left as they
    // are.
    SetBorderColor(StyleBorderColor(std::uint8_t(AStyle)));
}

QString TKroAdvStyleComboBox::ItemCaption(const QString& item)
{
    const qsizetype tab = item.indexOf(u'\t');
    return tab < 0 ? item : item.left(tab);
}

void TKroAdvStyleComboBox::DrawItem(QPainter& painter, int Index, const QRect& Rect, bool Selected)
{
    // The handler comes before the index test, so it must cope with -1, which the closed box
    // passes when nothing is selected.
    if (OnDrawItem) {
        OnDrawItem(painter, Index, Rect, Selected, this);
        return;
    }
    if (Index < 0)
        return;
    const QString caption = ItemCaption(itemText(Index));
    QColor back;
    QColor font;
    // Selection colours win over the styler's, and the styler's over the palette's.
    if (Selected) {
        back = palette().color(QPalette::Highlight);
        font = palette().color(QPalette::HighlightedText);
    } else if (Styler()) {
        back = Styler()->Color;
        font = Styler()->FontColor;
    } else {
        back = palette().color(QPalette::Base);
        font = palette().color(QPalette::Text);
    }
    painter.fillRect(Rect, back);
    painter.setPen(font);
    painter.drawText(Rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter, caption);

    if (caption == QLatin1String("Custom") || !imageList_)
        return;
    const int image = Index + imageOffset_;
    if (image < 0 || image >= imageList_->size())
        return;
    const QPixmap& pixmap = (*imageList_)[image];
    // The image becomes a square at the right edge. In a row 20 high a pixmap 16 high gets a
    // margin of 2 and is drawn at 16; one 32 high is scaled down to 20.
    int size = Rect.height();
    int top = Rect.top();
    if (pixmap.height() < Rect.height()) {
        const int margin = (Rect.height() - pixmap.height()) / 2;
        size -= 2 * margin;
        top += margin;
    }
    painter.drawPixmap(QRect(Rect.left() + Rect.width() - size, top, size, size), pixmap);
}

void TKroAdvStyleComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style draws just the frame and arrow; DrawItem then
    // fills the field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItem(p, currentIndex(), field, false);
    // Must come before paintBorder, which starts a second painter on this widget.
    p.end();
    paintBorder();
}

} // namespace zorvex
