/*
 * Draws and runs a Back and Forward control made of one or two glassy circles and an optional
 * drop-down arrow. PartRect derives the parts from the widget's size, and hit testing, hints,
 * height and painting all rest on it, so they agree on where a part lies. Mouse and key events
 * turn into a hot, pressed or focused part, which decides the colours in the next paint. Back and
 * Forward report through click when the button is released over the part that was pressed, whereas
 * the drop-down opens on the press. With automatic height, the height follows from the width
 * through updateHeight.
 */
#include "foundation/aero_wizard_button.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvex {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int rnd(double x)
{
    return int(std::nearbyint(x));
}

QColor argb(int a, int r, int g, int b)
{
    return QColor(r, g, b, a);
}

// A cardinal spline through the points, as cubic Béziers appended to the path (which must end at
// the first point). Tension 0 gives straight lines; the tangent at each point is tension / 3 times
// the chord between its neighbours.
void addCardinalCurve(QPainterPath& path, const std::vector<QPointF>& points, double tension)
{
    const double k = tension / 3.0;
    const size_t n = points.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // The first and last points stand in for their missing neighbours. For (0,0), (10,5),
        // (20,0) and tension 0.6, k is 0.2 and the first segment gets the control points (2,1) and
        // (6,5). Fewer than two points add nothing.
        const QPointF& p0 = points[i == 0 ? 0 : i - 1];
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[i + 1];
        const QPointF& p3 = points[i + 2 < n ? i + 2 : n - 1];
        path.cubicTo(p1 + k * (p2 - p0), p2 - k * (p3 - p1), p2);
    }
}

// Strokes end flat: square ends would stick out of the half rings at the circle's equator.
QPen linePen(const QBrush& brush, double width)
{
    return QPen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
}

QLinearGradient vertical(double top, double bottom, const QColor& from, const QColor& to)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// A gradient across a rectangle at an angle (degrees, clockwise from the x axis as on screen).
QLinearGradient angled(const QRectF& r, double degrees, const QColor& from, const QColor& to)
{
    const double rad = degrees * M_PI / 180.0;
    const QPointF c = r.center();
    // Half the rectangle's extent along the gradient's direction, so the colours run from edge to
    // edge at any angle. At 90 degrees a rectangle of 20 by 10 gives 5, which is straight from top
    // to bottom.
    const double half = (std::abs(std::cos(rad)) * r.width() + std::abs(std::sin(rad)) * r.height()) / 2.0;
    const QPointF d(std::cos(rad) * half, std::sin(rad) * half);
    QLinearGradient g(c - d, c + d);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// Half an ellipse as a closed shape; angles as on screen (clockwise from the x axis).
QPainterPath chord(const QRectF& r, double startDegrees, double sweepDegrees)
{
    QPainterPath path;
    // Qt counts angles counter-clockwise, hence the minus signs. Starting at 0 and sweeping 180
    // gives the lower half, starting at 180 the upper one.
    path.arcMoveTo(r, -startDegrees);
    path.arcTo(r, -startDegrees, -sweepDegrees);
    path.closeSubpath();
    return path;
}

// Left open, unlike chord, because it is stroked: closing it would draw a line across the circle.
QPainterPath arc(const QRectF& r, double startDegrees, double sweepDegrees)
{
    QPainterPath path;
    path.arcMoveTo(r, -startDegrees);
    path.arcTo(r, -startDegrees, -sweepDegrees);
    return path;
}

// Colours of one circle in one state. circleColors fills them by position, so the order of the
// fields must stay in step with its lists.
struct CircleColors {
    QColor fill;
    QColor glow; // invalid: no glow
    QColor highlightTop;
    QColor highlightBottom;
    QColor ringLower;
    QColor ringUpper;
};

enum class PartState { Normal, Hot, Pressed, Disabled };

CircleColors circleColors(PartState state)
{
    switch (state) {
    case PartState::Hot:
        return { argb(200, 0, 59, 150), argb(255, 138, 247, 255), argb(255, 255, 255, 255), argb(60, 255, 255, 255),
            argb(200, 28, 60, 140), argb(190, 54, 124, 200) };
    case PartState::Pressed:
        return { argb(200, 0, 19, 74), argb(255, 86, 218, 255), argb(140, 255, 255, 255), argb(10, 255, 255, 255),
            argb(200, 0, 0, 0), argb(170, 0, 0, 0) };
    case PartState::Disabled:
        // The one state without a glow; paintCircle tests for the invalid colour and skips that
        // layer.
        return { argb(40, 200, 200, 200), QColor(), argb(190, 255, 255, 255), argb(80, 255, 255, 255),
            argb(130, 0, 0, 0), argb(100, 0, 0, 0) };
    case PartState::Normal:
    default:
        return { argb(200, 0, 22, 92), argb(255, 86, 218, 255), argb(255, 255, 255, 255), argb(0, 255, 255, 255),
            argb(200, 0, 0, 0), argb(130, 0, 0, 0) };
    }
}

} // namespace

TAeroWizardButton::TAeroWizardButton(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and no part would light up under
    // the pointer.
    setMouseTracking(true);
    // A control of its own size: layouts place it and never stretch it (its height follows its width).
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(DefaultWidth, 28);
    // A widget not yet shown gets its resize event later, so the height is set here at once.
    updateHeight();
}

QSize TAeroWizardButton::sizeHint() const
{
    // The fixed size policy makes the layout use this hint as the size, so it has to follow the
    // height that updateHeight picks.
    return size();
}

void TAeroWizardButton::SetButtonType(TButtonType value)
{
    if (value == buttonType_)
        return;
    buttonType_ = value;
    updateHeight();
    update();
}

void TAeroWizardButton::SetDropDownButton(bool value)
{
    if (value == dropDownButton_)
        return;
    dropDownButton_ = value;
    updateHeight();
    update();
}

void TAeroWizardButton::SetBackEnabled(bool value)
{
    if (value == backEnabled_)
        return;
    backEnabled_ = value;
    update();
}

void TAeroWizardButton::SetForwardEnabled(bool value)
{
    if (value == forwardEnabled_)
        return;
    forwardEnabled_ = value;
    update();
}

void TAeroWizardButton::SetAutoHeight(bool value)
{
    if (value == autoHeight_)
        return;
    autoHeight_ = value;
    updateHeight();
}

QRect TAeroWizardButton::PartRect(TButtonPart Part) const
{
    const int w = width();
    // With automatic height the width alone sets the limit, because the height is itself derived
    // from the circles. Otherwise one row stays free below them, the same spare row that
    // updateHeight adds.
    const int d = autoHeight_ ? w : height() - 1;
    // Takes exclusive right and bottom edges and turns a negative extent into 0, so a tiny widget
    // gives empty parts.
    auto box = [](int left, int top, int right, int bottom) {
        return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
    };
    QRect back;
    QRect forward;
    QRect drop;
    if (buttonType_ == btBackForward) {
        if (dropDownButton_) {
            // For a width of 100 and enough height, the circles are 36 wide with a gap of 2, and
            // the arrow part is the smaller of 100 - 72 - 2 = 26 and 72% of 36, also 26. Back
            // covers 0 to 36, Forward 38 to 74 and the arrow 74 to 100.
            const int e = std::min(rnd(w * 36 / 100.0), d);
            int gap = rnd(e / 20.0);
            if (gap == 0)
                gap = 1;
            const int g = std::min(w - 2 * e - 2, rnd(e * 72 / 100.0));
            back = box(0, 0, e, e);
            forward = box(e + gap, 0, 2 * e + gap, e);
            drop = box(2 * e + gap, e / 12, 2 * e + gap + g, e - e / 12 - 1);
        } else {
            const int e = std::min(rnd(w * 49 / 100.0), d);
            int gap = rnd(e / 20.0);
            if (gap == 0)
                gap = 1;
            gap = std::min(gap, w - 2 * e);
            // The circles are sized again from what the gap leaves. A width of 100 gives e 49 and
            // gap 2, then (100 - 2) / 2 = 49, so Forward ends exactly at 100.
            const int h = std::min(rnd((w - gap) * 50 / 100.0), d);
            back = box(0, 0, h, h);
            forward = box(h + gap, 0, 2 * h + gap, h);
        }
    } else {
        QRect circle;
        if (dropDownButton_) {
            // One circle beside the arrow: a width of 100 gives a circle of 57 and an arrow part
            // of 41, running from 57 to 98. Vertically it is inset by a twelfth of the circle,
            // here from 4 to 52.
            const int e = std::min(rnd(w * 57 / 100.0), d);
            const int g = std::min(w - e - 2, rnd(e * 72 / 100.0));
            circle = box(0, 0, e, e);
            drop = box(e, e / 12, e + g, e - e / 12 - 1);
        } else {
            const int size = std::min(w, d);
            circle = box(0, 0, size, size);
        }
        (buttonType_ == btBack ? back : forward) = circle;
    }
    switch (Part) {
    case bpBack:
        return back;
    case bpForward:
        return forward;
    case bpDropDown:
        return drop;
    default:
        return QRect();
    }
}

bool TAeroWizardButton::hasPart(TButtonPart part) const
{
    switch (part) {
    case bpBack:
        return buttonType_ != btForward;
    case bpForward:
        return buttonType_ != btBack;
    case bpDropDown:
        return dropDownButton_;
    default:
        return false;
    }
}

bool TAeroWizardButton::partEnabled(TButtonPart part) const
{
    // A disabled widget disables all its parts, whatever their own flags say.
    if (!isEnabled())
        return false;
    switch (part) {
    case bpBack:
        return backEnabled_;
    case bpForward:
        return forwardEnabled_;
    case bpDropDown:
        return DropDownAvailable();
    default:
        return false;
    }
}

TButtonPart TAeroWizardButton::PartAt(const QPoint& Pos) const
{
    for (TButtonPart part : { bpBack, bpForward, bpDropDown }) {
        // The test uses the part's rectangle, so the corners outside the drawn circle count as a
        // hit too.
        if (hasPart(part) && PartRect(part).contains(Pos))
            return part;
    }
    return bpNone;
}

// Needs at least one direction that is both shown and enabled. A Back-only button with Back
// disabled has no drop-down, even if Forward is flagged as enabled.
bool TAeroWizardButton::DropDownAvailable() const
{
    return isEnabled() && dropDownButton_
        && ((hasPart(bpBack) && backEnabled_) || (hasPart(bpForward) && forwardEnabled_));
}

QString TAeroWizardButton::HintAt(const QPoint& Pos) const
{
    switch (PartAt(Pos)) {
    case bpBack:
        return backHint_;
    case bpForward:
        return forwardHint_;
    case bpDropDown:
        return dropDownButtonHint_;
    default:
        return toolTip();
    }
}

void TAeroWizardButton::updateHeight()
{
    if (!autoHeight_ || updatingHeight_)
        return;
    // The resize below can come straight back here through resizeEvent; the flag ends that loop.
    updatingHeight_ = true;
    // bottom() is inclusive, so 1 is added to get the edge. A part that is not shown is a null
    // rectangle with bottom() -1 and counts as 0, leaving the other one to decide. Circles of 49
    // give a height of 50.
    const int bottom = std::max(PartRect(bpBack).bottom() + 1, PartRect(bpForward).bottom() + 1);
    if (bottom + 1 != height()) {
        resize(width(), bottom + 1);
        updateGeometry();
    }
    updatingHeight_ = false;
}

bool TAeroWizardButton::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString hint = HintAt(help->pos());
        if (hint.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            const TButtonPart part = PartAt(help->pos());
            // The rectangle ties the tip to its part: Qt hides it once the pointer leaves that
            // area.
            QToolTip::showText(help->globalPos(), hint, this, part == bpNone ? rect() : PartRect(part));
        }
        return true;
    }
    return QWidget::event(e);
}

void TAeroWizardButton::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateHeight();
}

void TAeroWizardButton::press(const QPoint& pos)
{
    const TButtonPart part = PartAt(pos);
    // Set for a disabled part as well; click and the painting check whether it is enabled.
    downPart_ = part;
    update();
    if (part == bpDropDown) {
        if (DropDownAvailable())
            dropDown();
    } else if (hasFocus() && (part == bpBack || part == bpForward) && part != focusedPart_) {
        focusedPart_ = part;
        update();
    }
}

void TAeroWizardButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    press(e->position().toPoint());
}

// Qt sends the second press of a quick pair as a double click. Treating it as a press lets two
// fast clicks count as two.
void TAeroWizardButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(e);
        return;
    }
    press(e->position().toPoint());
}

void TAeroWizardButton::mouseMoveEvent(QMouseEvent* e)
{
    const TButtonPart part = PartAt(e->position().toPoint());
    if (part != hotPart_) {
        // The tip showing belongs to the part the pointer has just left.
        QToolTip::hideText();
        hotPart_ = part;
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void TAeroWizardButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const TButtonPart pressed = downPart_;
    if (pressed == bpNone)
        return;
    // Cleared before the click is reported, so the handler runs with the part already released.
    // Letting go over another part cancels the click.
    downPart_ = bpNone;
    update();
    if (PartAt(e->position().toPoint()) == pressed)
        click(pressed);
}

void TAeroWizardButton::click(TButtonPart part)
{
    // The drop-down part ends here, having done its work on the press.
    if ((part != bpBack && part != bpForward) || !partEnabled(part) || !OnClick)
        return;
    OnClick(this, part == bpBack ? wbBack : wbForward);
}

void TAeroWizardButton::enterEvent(QEnterEvent* e)
{
    mouseInside_ = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
    QWidget::enterEvent(e);
}

void TAeroWizardButton::leaveEvent(QEvent* e)
{
    mouseInside_ = false;
    // No move event follows once the pointer is outside, so the highlight has to be removed here.
    hotPart_ = bpNone;
    update();
    if (OnMouseLeave)
        OnMouseLeave(this);
    QWidget::leaveEvent(e);
}

void TAeroWizardButton::dropDown()
{
    if (!parentWidget() || !dropDownMenu_)
        return;
    if (OnDropDown)
        OnDropDown(this);
    // Tested again because the OnDropDown handler may have taken the menu away.
    if (!dropDownMenu_)
        return;
    // popup returns at once, so the part stays drawn as pressed until the menu is about to hide.
    // The connection serves a single time; otherwise one more would pile up with each opening.
    downPart_ = bpDropDown;
    update();
    connect(
        dropDownMenu_, &QMenu::aboutToHide, this,
        [this] {
            downPart_ = bpNone;
            update();
        },
        Qt::SingleShotConnection);
    dropDownMenu_->popup(mapToGlobal(QPoint(0, height())));
}

void TAeroWizardButton::keyPressEvent(QKeyEvent* e)
{
    if (!hasFocus() || !(focusPolicy() & Qt::TabFocus)) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // focusedPart_ can name a part that the current button type does not show, in which case
        // the key does nothing. The key is used up either way and does not reach the parent.
        if (hasPart(focusedPart_))
            click(focusedPart_);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // The arrow keys stop at the ends: Left on Back stays there.
        if (buttonType_ == btBackForward && focusedPart_ == bpForward) {
            focusedPart_ = bpBack;
            update();
        }
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (buttonType_ == btBackForward && focusedPart_ == bpBack) {
            focusedPart_ = bpForward;
            update();
        }
        return;
    case Qt::Key_F4:
        if (DropDownAvailable())
            dropDown();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TAeroWizardButton::focusInEvent(QFocusEvent* e)
{
    update();
    QWidget::focusInEvent(e);
}

void TAeroWizardButton::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void TAeroWizardButton::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

void TAeroWizardButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted from back to front. The drop-down's highlight reaches under the neighbouring circle
    // and the band under both, so the circles must come last to cover the joins.
    if (dropDownButton_)
        paintDropDown(p);
    if (buttonType_ == btBackForward)
        paintBand(p);
    for (TButtonPart part : { bpBack, bpForward }) {
        if (hasPart(part))
            paintCircle(p, part);
    }
}

// The band that joins Back and Forward: a darker upper and a lighter lower shape with a curved
// waist between the circles.
void TAeroWizardButton::paintBand(QPainter& p)
{
    const QRectF back = PartRect(bpBack);
    const QRectF forward = PartRect(bpForward);
    if (back.isEmpty() || forward.isEmpty())
        return;
    // Depth of the waist, an eighth of the height but at least 1. For circles of 49 it is 6: the
    // upper edge dips by 5 and the lower one rises by 6 in the middle of the gap.
    const double a = std::max(1.0, std::floor(back.height() / 8));
    const double mid = (back.right() + forward.left()) / 2.0;
    const double centreY = back.center().y();

    QPainterPath upper;
    upper.moveTo(back.left(), centreY);
    // From the leftmost point up to the top of Back. The curve has to start exactly there and end
    // at the top of Forward, where the next arc begins; arcTo would bridge any gap with a straight
    // line.
    upper.arcTo(back, 180, -90);
    addCardinalCurve(upper,
        { QPointF(back.center().x(), back.top()), QPointF(mid, back.top() + a - 1),
            QPointF(forward.center().x(), forward.top()) },
        0.8);
    upper.arcTo(forward, 90, -90);
    upper.closeSubpath();
    p.fillPath(upper, vertical(back.top(), centreY, argb(50, 0, 0, 0), argb(10, 0, 0, 0)));
    p.strokePath(upper, linePen(QBrush(vertical(back.top(), centreY, argb(50, 0, 0, 0), argb(0, 0, 0, 0))), 1.5));

    QPainterPath lower;
    lower.moveTo(back.left(), centreY);
    lower.arcTo(back, 180, 90);
    addCardinalCurve(lower,
        { QPointF(back.center().x(), back.bottom()), QPointF(mid, back.bottom() - a),
            QPointF(forward.center().x(), forward.bottom()) },
        0.6);
    lower.arcTo(forward, 270, 90);
    lower.closeSubpath();
    p.fillPath(lower, vertical(centreY, back.bottom(), argb(10, 255, 255, 255), argb(100, 255, 255, 255)));
    p.strokePath(lower,
        linePen(QBrush(vertical(centreY, back.bottom(), argb(0, 255, 255, 255), argb(120, 255, 255, 255))), 1.6));
}

void TAeroWizardButton::paintCircle(QPainter& p, TButtonPart part)
{
    const bool enabled = partEnabled(part);
    // The order sets the priority: a disabled circle never looks pressed or hot, and a pressed one
    // does not look hot.
    const PartState state = !enabled ? PartState::Disabled
        : downPart_ == part          ? PartState::Pressed
        : hotPart_ == part           ? PartState::Hot
                                     : PartState::Normal;
    const CircleColors c = circleColors(state);
    // The inset leaves room for the rings, whose strokes reach 0.75 outside this rectangle.
    const QRectF r = QRectF(PartRect(part)).adjusted(2, 2, -2, -2);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const double cy = r.center().y();

    QPainterPath circle;
    circle.addEllipse(r);
    p.fillPath(circle, c.fill);
    if (c.glow.isValid()) {
        // The same colour at alpha 0, so the glow fades out without passing through another tint.
        QColor clear = c.glow;
        clear.setAlpha(0);
        p.fillPath(chord(r, 5, 170), vertical(cy, r.bottom(), clear, c.glow));
    }
    const QPainterPath upperHalf = chord(r, 180, 180);
    // A second coat on the upper half. With alpha 200 one coat covers about 78% and two about 95%,
    // which sets the upper half off from the lower.
    p.fillPath(upperHalf, c.fill);
    p.fillPath(upperHalf, vertical(r.top(), cy, c.highlightTop, c.highlightBottom));

    const QRectF inner = r.adjusted(1, 1, -1, -1);
    const QColor lightBlue = state == PartState::Disabled ? argb(120, 230, 230, 230) : argb(200, 160, 220, 255);
    QColor lightBlueClear = lightBlue;
    lightBlueClear.setAlpha(0);
    p.strokePath(arc(inner, 0, 180), linePen(QBrush(vertical(cy, inner.bottom(), lightBlueClear, lightBlue)), 1.6));
    p.strokePath(arc(inner, 180, 180),
        linePen(QBrush(vertical(inner.top(), cy, argb(180, 255, 255, 255), argb(0, 255, 255, 255))), 1.5));

    // The rings go on after the fills and inner rims, so they cover the edges of both.
    p.strokePath(arc(r, 0, 180), linePen(c.ringLower, 1.5));
    p.strokePath(arc(r, 180, 180), linePen(c.ringUpper, 1.5));

    paintArrow(p, part, enabled);

    // The focus ring appears in the two-circle type, where the arrow keys can move it, and not on
    // a disabled circle.
    if (buttonType_ == btBackForward && hasFocus() && (focusPolicy() & Qt::TabFocus) && focusedPart_ == part
        && enabled) {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(PartRect(part)).adjusted(3, 3, -3, -3));
    }
}

void TAeroWizardButton::paintArrow(QPainter& p, TButtonPart part, bool enabled)
{
    const QRect r = PartRect(part).adjusted(2, 2, -2, -2);
    const int w = r.width();
    // An integer division: a circle part of 49 leaves w 45, so b is 22 + 1 = 23. The tip then lies
    // 11.5 from the centre, and the head's ends fall on the centre line, 10.5 above and below it.
    const double b = w / 2 + 1;
    const double pen = w / 8.0;
    const double cy = r.top() + r.height() / 2.0;
    const double cx = r.left() + r.width() / 2.0;
    const bool back = part == bpBack;
    const double tipX = back ? cx - b / 2 : cx + b / 2;
    const double endX = back ? cx + b / 2 : cx - b / 2;
    const double headX = back ? tipX + b / 2 : tipX - b / 2;
    const double spread = b / 2 - 1;
    const QPointF tip(tipX, cy);
    const QPointF upperEnd(headX, cy - spread);
    const QPointF lowerEnd(headX, cy + spread);

    auto stroke = [&](const QBrush& brush, const QPointF& from, const QPointF& to) {
        QPen line(brush, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(line);
        p.drawLine(from, to);
    };
    if (enabled) {
        const QColor white(255, 255, 255);
        stroke(white, QPointF(endX, cy), tip);
        stroke(white, tip, upperEnd);
        // The lower end can lie left of the tip, so the rectangle is normalized; widening it by
        // the pen makes the gradient span the round caps too.
        const QRectF span = QRectF(tip, lowerEnd).normalized().adjusted(-pen, -pen, pen, pen);
        stroke(angled(span, back ? 30 : 120, white, argb(200, 200, 200, 200)), tip, lowerEnd);
    } else {
        const QColor grey = argb(180, 200, 200, 200);
        stroke(grey, QPointF(endX, cy), tip);
        stroke(grey, tip, lowerEnd);
        stroke(argb(160, 255, 255, 255), tip + QPointF(0, 1), upperEnd);
    }
}

void TAeroWizardButton::paintDropDown(QPainter& p)
{
    const QRect part = PartRect(bpDropDown);
    if (part.isEmpty())
        return;
    // Starts a fifth of the part's height further left, under the circle beside it. A height of 48
    // gives 9.6.
    const QRectF r = QRectF(part).adjusted(-part.height() / 5.0, 0, 0, 0);
    const bool available = DropDownAvailable();
    const bool pressed = available && downPart_ == bpDropDown;
    const bool hot = available && hotPart_ == bpDropDown;

    if (pressed || hot) {
        const QColor outlines[3]
            = { argb(60, 255, 255, 255), pressed ? argb(255, 91, 107, 114) : argb(150, 100, 100, 100),
                  pressed ? argb(220, 68, 85, 85) : argb(130, 255, 255, 255) };
        const double radius = 4;
        for (int k = 0; k < 3; ++k) {
            // Each outline sits one pixel further in at the top, right and bottom, while all three
            // share the left edge.
            const QRectF o = r.adjusted(0.5, 0.5 + k, -0.5 - k, -0.5 - k);
            QPainterPath path;
            path.moveTo(o.left(), o.top());
            path.lineTo(o.right() - radius, o.top());
            path.arcTo(QRectF(o.right() - 2 * radius, o.top(), 2 * radius, 2 * radius), 90, -90);
            path.lineTo(o.right(), o.bottom() - radius);
            path.arcTo(QRectF(o.right() - 2 * radius, o.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
            path.lineTo(o.left(), o.bottom());
            // The two outer outlines stay open on the left; the innermost one is closed and
            // filled.
            if (k == 2) {
                // Closed on the left by a curve that bends in to the part's own left edge.
                const QPointF through(part.left(), o.center().y());
                // A quadratic curve passes halfway between its control point and the middle of its
                // ends, so the control point is mirrored to the far side. With a left edge of 47.9
                // and a target of 57 it lies at 66.1, and the curve touches 57.
                const QPointF control(2 * through.x() - o.left(), through.y());
                path.quadTo(control, QPointF(o.left(), o.top()));
                path.closeSubpath();
                p.fillPath(path,
                    pressed ? vertical(o.top(), o.bottom(), argb(40, 100, 124, 124), argb(150, 100, 124, 124))
                            : vertical(o.top(), o.bottom(), argb(40, 255, 255, 255), argb(150, 255, 255, 255)));
            }
            p.strokePath(path, linePen(outlines[k], 1));
        }
    }

    const int s = rnd(part.height() / 4.0);
    // Centres the triangle vertically. For a height of 48, s is 12 and the apex is 30 below the
    // top, with the base at 18, leaving 18 free on both sides; the base is 22 wide.
    const double apexY = part.top() + s + (part.height() - s) / 2.0;
    const double cx = r.center().x();
    QPainterPath triangle;
    triangle.moveTo(cx, apexY);
    triangle.lineTo(cx - (2 * s - 2) / 2.0, apexY - s);
    triangle.lineTo(cx + (2 * s - 2) / 2.0, apexY - s);
    triangle.closeSubpath();
    if (available) {
        p.fillPath(triangle, vertical(apexY - s, apexY, QColor(50, 181, 218), QColor(56, 116, 187)));
        p.strokePath(triangle, linePen(QColor(4, 40, 88), 1.5));
    } else {
        p.fillPath(triangle, argb(120, 255, 255, 255));
        p.strokePath(triangle, linePen(QColor(140, 147, 146), 1.5));
    }
}

} // namespace zorvex
