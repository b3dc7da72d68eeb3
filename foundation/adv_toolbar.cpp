/*
 * Divides a toolbar into a caption band and a button area, and paints the band and a coloured
 * line. Two free functions work out the rectangles from plain values, and CaptionRect and
 * ButtonRect feed them the bar's current state. A setter that affects the geometry stores its
 * value and calls updateMargins, which turns the button area into layout margins so that the
 * buttons stay off the band. Resizing repeats this, and painting works from the same rectangles.
 */
#include "foundation/adv_toolbar.h"

#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "platform/core/number_text.h"

#include <QLayout>
#include <QPainter>

namespace zorvex {

namespace {
bool horizontal(TToolBarDockPosition position)
{
    return position == dpTop || position == dpBottom;
}
} // namespace

// A floating bar ignores showCaption and captionPosition. The band is never thicker than the bar:
// a client of 200 by 30 docked at the top, with caption position 1 and size 15, gives a band of
// 200 by 15 starting at y 15.
QRect toolbarCaptionRect(const QRect& client, TToolBarState state, TToolBarDockPosition position, int captionPosition,
    bool showCaption, int captionSize)
{
    if (state == tsFloating)
        return QRect(client.left(), client.top(), client.width(), qMin(captionSize, client.height()));
    if (!showCaption)
        return {};
    if (horizontal(position)) {
        const int size = qMin(captionSize, client.height());
        const int top = captionPosition == 0 ? client.top() : client.top() + client.height() - size;
        return QRect(client.left(), top, client.width(), size);
    }
    const int size = qMin(captionSize, client.width());
    const int left = captionPosition == 0 ? client.left() : client.left() + client.width() - size;
    return QRect(left, client.top(), size, client.height());
}

QRect toolbarButtonRect(
    const QRect& client, const QRect& caption, TToolBarDockPosition position, int captionPosition, TToolBarState state)
{
    if (caption.isEmpty())
        return client;
    // Moves one edge of the client past the band. QRect edges are inclusive, hence the 1: a band
    // 15 high at y 0 has bottom() 14, so the buttons start at 15.
    QRect r = client;
    if (state == tsFloating || horizontal(position)) {
        if (state == tsFloating || captionPosition == 0)
            r.setTop(caption.bottom() + 1);
        else
            r.setBottom(caption.top() - 1);
    } else if (captionPosition == 0) {
        r.setLeft(caption.right() + 1);
    } else {
        r.setRight(caption.left() - 1);
    }
    return r;
}

TKroAdvToolbar::TKroAdvToolbar(const QString& caption, QWidget* parent)
    : QToolBar(caption, parent)
{
}

void TKroAdvToolbar::SetToolBarState(TToolBarState value)
{
    state_ = value;
    updateMargins();
}

void TKroAdvToolbar::SetDockPosition(TToolBarDockPosition value)
{
    position_ = value;
    setOrientation(horizontal(value) || value == dpNone ? Qt::Horizontal : Qt::Vertical);
    updateMargins();
}

void TKroAdvToolbar::SetCaptionPosition(int value)
{
    captionPosition_ = value;
    updateMargins();
}

void TKroAdvToolbar::SetShowCaption(bool value)
{
    showCaption_ = value;
    updateMargins();
}

void TKroAdvToolbar::SetCaptionHeight(int value)
{
    captionHeight_ = value;
    updateMargins();
}

void TKroAdvToolbar::SetBarColor(TColor value)
{
    barColor_ = value;
    // The colour moves nothing, so a repaint is enough and the margins stay.
    update();
}

int TKroAdvToolbar::captionSize() const
{
    // The height is kept for 96 pixels per inch: 15 stays 15 there and becomes 18.75, so 19, at
    // 120.
    return roundHalfEvenInt(double(captionHeight_) * ScreenInfo::current().pixelsPerInch / 96.0);
}

QRect TKroAdvToolbar::CaptionRect() const
{
    return toolbarCaptionRect(rect(), state_, position_, captionPosition_, showCaption_, captionSize());
}

QRect TKroAdvToolbar::ButtonRect() const
{
    return toolbarButtonRect(rect(), CaptionRect(), position_, captionPosition_, state_);
}

void TKroAdvToolbar::updateMargins()
{
    // The buttons are laid out in the button rectangle only.
    const QRect client = rect();
    // Both rectangles use inclusive edges, so their differences are the exact strip widths; a band
    // of 15 at the top gives margins 0, 15, 0, 0.
    const QRect buttons = ButtonRect();
    if (layout())
        layout()->setContentsMargins(buttons.left() - client.left(), buttons.top() - client.top(),
            client.right() - buttons.right(), client.bottom() - buttons.bottom());
    update();
}

void TKroAdvToolbar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    // A bar thinner than the caption clips the band, so the margins can change with the size.
    updateMargins();
}

void TKroAdvToolbar::paintEvent(QPaintEvent* event)
{
    // The base paints first, or its background would cover the band and the line.
    QToolBar::paintEvent(event);
    QPainter p(this);
    const QRect caption = CaptionRect();
    if (!caption.isEmpty()) {
        p.fillRect(caption, palette().color(QPalette::Dark));
        p.setPen(palette().color(QPalette::BrightText));
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    }
    if (barColor_ == clNone)
        return;
    const QRect buttons = ButtonRect();
    // In exclusive coordinates the line stands at Right - 2, one inside Qt's inclusive right edge.
    const int x = buttons.left() + buttons.width() - 2;
    p.setPen(toQColor(barColor_));
    p.drawLine(x, buttons.top(), x, buttons.top() + buttons.height());
}

} // namespace zorvex
