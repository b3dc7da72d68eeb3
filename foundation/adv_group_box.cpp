/*
 * Paints a panel with a border and a caption set into its top edge, and keeps the contents margins
 * matched to both. Changes of caption, border visibility, border width or font go through
 * updateMargins, so that a layout inside stays clear of the frame; a new border colour just
 * repaints.
 */
#include "foundation/adv_group_box.h"

#include "foundation/base_const.h"
#include "foundation/qt_color.h"

#include <QEvent>
#include <QPainter>

namespace zorvex {

TKroAdvGroupBox::TKroAdvGroupBox(QWidget* parent)
    : QFrame(parent)
{
    updateMargins();
}

void TKroAdvGroupBox::SetCaption(const QString& value)
{
    caption_ = value;
    updateMargins();
    update();
}

void TKroAdvGroupBox::SetBorderVisible(bool value)
{
    borderVisible_ = value;
    updateMargins();
    update();
}

void TKroAdvGroupBox::SetBorderWidth(int value)
{
    borderWidth_ = qMax(0, value);
    updateMargins();
    update();
}

void TKroAdvGroupBox::SetBorderColor(TColor value)
{
    borderColor_ = value;
    update();
}

void TKroAdvGroupBox::SetComponentStyle(int AStyle)
{
    borderColor_ = StyleBorderColor(std::uint8_t(AStyle));
    if (AStyle == 25)
        setWidgetColors(this, { { QPalette::WindowText, QColor(0x25, 0x24, 0x23) } });
    else if (AStyle == 22)
        setWidgetColors(this, { { QPalette::WindowText, toQColor(clWindowText) } });
    else
        setWidgetColors(this, {});
    update();
}

void TKroAdvGroupBox::updateMargins()
{
    const int border = borderVisible_ ? borderWidth_ : 0;
    // A caption sets the top margin by its text height alone: a font 16 pixels high gives 18, with
    // or without a border.
    const int top = caption_.isEmpty() ? border : fontMetrics().height() + 2;
    setContentsMargins(border, top, border, border);
}

void TKroAdvGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int half = fontMetrics().height() / 2;
    if (borderVisible_ && borderWidth_ > 0 && borderColor_ != clNone) {
        QPen pen(toQColor(borderColor_));
        pen.setWidth(borderWidth_);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // The pen is centred on the rectangle's edge, hence the shift by half its width. In a
        // panel 100 wide, a border of 1 gives a rectangle 99 wide whose line covers pixels 0 to
        // 99.
        const int inset = borderWidth_ / 2;
        const int top = caption_.isEmpty() ? 0 : half;
        p.drawRect(QRect(inset, top + inset, width() - borderWidth_, height() - top - borderWidth_));
    }
    if (!caption_.isEmpty()) {
        const QRect text = fontMetrics().boundingRect(caption_).translated(8, 0);
        // The border runs through the middle of the caption, so this band, 2 pixels wider than the
        // text on each side, blanks it there first.
        const QRect band(text.left() - 2, 0, text.width() + 4, fontMetrics().height());
        if (parentWidget())
            p.fillRect(band, palette().color(backgroundRole()));
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(band, Qt::AlignCenter | Qt::TextShowMnemonic, caption_);
    }
}

void TKroAdvGroupBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (OnResize)
        OnResize(this);
}

void TKroAdvGroupBox::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMargins();
}

} // namespace zorvex
