/*
 * Turns clicks and arrow keys into steps of a bounded number. Mouse and keyboard both end in Step,
 * which works out the next value, lets two handlers refuse it, stores it through SetPosition and
 * then reports the click. Which half is held down matters to painting alone.
 */
#include "foundation/adv_up_down.h"

#include "foundation/base_const.h"
#include "foundation/qt_color.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zorvex {

TKroAdvUpDown::TKroAdvUpDown(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    resize(sizeHint());
}

void TKroAdvUpDown::SetMin(int value)
{
    min_ = value;
    // Pulls the current position inside the new range, without raising an event.
    SetPosition(position_);
}

void TKroAdvUpDown::SetMax(int value)
{
    max_ = value;
    SetPosition(position_);
}

void TKroAdvUpDown::SetPosition(int value)
{
    // qBound needs its lower limit first, so limits given in reverse, such as 10 and 0, are put in
    // order here.
    position_ = qBound(qMin(min_, max_), value, qMax(min_, max_));
    update();
}

void TKroAdvUpDown::SetBorderColor(TColor value)
{
    borderColor_ = value;
    update();
}

void TKroAdvUpDown::SetStyle(int AStyle)
{
    SetBorderColor(StyleBorderColor(std::uint8_t(AStyle)));
}

void TKroAdvUpDown::Step(TUDBtnType Button)
{
    const int delta = Button == btNext ? increment_ : -increment_;
    // Added in 64 bits, since a position near the int limit plus the increment could overflow.
    long long next = static_cast<long long>(position_) + delta;
    // Wrapping lands on the opposite limit and drops the excess: in 0 to 100, 90 plus 30 gives 0
    // with wrap and 100 without.
    if (next > max_)
        next = wrap_ ? min_ : max_;
    else if (next < min_)
        next = wrap_ ? max_ : min_;
    // A step that changes nothing asks no handler. OnClick below still runs then, and also after a
    // refusal.
    if (next != position_) {
        bool allow = true;
        if (OnChanging)
            OnChanging(this, allow);
        // Shares the flag with OnChanging, so this handler sees the first answer and can overturn
        // it.
        if (OnChangingEx)
            OnChangingEx(this, allow, int(next), Button == btNext ? updUp : updDown);
        if (allow)
            SetPosition(int(next));
    }
    if (OnClick)
        OnClick(this, Button);
}

void TKroAdvUpDown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int half = height() / 2;
    // With an odd height the lower half takes the extra row: 25 gives 12 and 13.
    const QRect halves[2] = { QRect(0, 0, width(), half), QRect(0, half, width(), height() - half) };
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        button.state |= pressed_ == i ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &p, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(3, 2, -3, -2);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    }
    if (borderColor_ != clNone) {
        p.setPen(toQColor(borderColor_));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TKroAdvUpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = event->position().y() < height() / 2 ? 0 : 1;
    update();
    Step(pressed_ == 0 ? btNext : btPrev);
}

void TKroAdvUpDown::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = -1;
    update();
}

void TKroAdvUpDown::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        Step(btNext);
    else if (event->key() == Qt::Key_Down)
        Step(btPrev);
    else
        QWidget::keyPressEvent(event);
}

} // namespace zorvex
