/*
 * A line edit for a fill pattern number that shows the pattern itself while it lacks the focus.
 * The number comes from code, from typing or from the dialog behind the trailing button;
 * selectedFill_ is the value that counts, and showNumber rewrites the text from it. During such a
 * rewrite suppressChange_ is set, so it is not handled as typing and OnChange stays silent.
 */
#include "takeoff_model/adv_fill_style_lookup.h"

#include "foundation/adv_base_dialog.h"
#include "foundation/base_const.h"
#include "foundation/qt_color.h"
#include "platform/core/number_text.h"
#include "takeoff_model/adv_fill_style.h"
#include "takeoff_model/style_paint.h"

#include <QAction>
#include <QPainter>

namespace zorvex {

TKroAdvFillStyleLookup::TKroAdvFillStyleLookup(QWidget* parent)
    : QLineEdit(parent)
{
    const int size = ScaleToScreen(16);
    QPixmap glyph(size, size);
    glyph.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is used for the icon.
        QPainter p(&glyph);
        FillStyleRect(p, QRect(2, 2, size - 4, size - 4), 6, clBlack);
        p.setPen(Qt::black);
        p.drawRect(2, 2, size - 5, size - 5);
    }
    button_ = addAction(QIcon(glyph), QLineEdit::TrailingPosition);
    button_->setToolTip(QStringLiteral("Select Fill Pattern"));
    connect(button_, &QAction::triggered, this, [this] { ButtonClick(); });
    connect(this, &QLineEdit::textChanged, this, [this] { textChangedNow(); });
    SetStyle(20);
    showNumber();
}

void TKroAdvFillStyleLookup::showNumber()
{
    // Restoring the earlier value instead of false keeps an outer suppression in force.
    const bool keep = suppressChange_;
    suppressChange_ = true;
    setText(QString::number(selectedFill_));
    suppressChange_ = keep;
}

void TKroAdvFillStyleLookup::SetSelectedFill(int value)
{
    // The text keeps its old number until showNumber next runs, for example when the focus leaves.
    selectedFill_ = value;
    update();
}

void TKroAdvFillStyleLookup::SetFillColor(TColor value)
{
    fillColor_ = value;
    update();
}

void TKroAdvFillStyleLookup::SetSelection(int AFill)
{
    selectedFill_ = AFill;
    showNumber();
    update();
}

void TKroAdvFillStyleLookup::SetStyle(int AStyle)
{
    borderColor_ = StyleBorderColor(std::uint8_t(AStyle));
    update();
}

void TKroAdvFillStyleLookup::ButtonClick()
{
    if (OnButtonClick) {
        OnButtonClick(this);
        return;
    }
    if (!dialog_)
        return;
    // Loading the current values on each opening also discards a choice cancelled earlier.
    dialog_->SetFillPattern(selectedFill_);
    dialog_->SetLineColor(fillColor_);
    if (dialog_->exec() == mrOk && dialog_->FillPattern() != selectedFill_)
        SetSelection(dialog_->FillPattern());
}

void TKroAdvFillStyleLookup::textChangedNow()
{
    if (suppressChange_)
        return;
    // Typing 5 and then 8 stores 5, and the text 58 leaves it at 5; OnChange is called both times.
    int value = 0;
    // The dialog offers 0 and 53 too; typed, only 1 to 52 count.
    if (tryParseInt(text(), value) && value >= 1 && value <= 52)
        selectedFill_ = value;
    update();
    if (OnChange)
        OnChange(this);
}

void TKroAdvFillStyleLookup::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Text that was not accepted gives way to the stored number before OnExit runs.
    showNumber();
    update();
    if (OnExit)
        OnExit(this);
}

void TKroAdvFillStyleLookup::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    // While the user types, the number shows; otherwise the pattern covers the text.
    if (!hasFocus()) {
        // The width less the height keeps the button's end uncovered: a field of 120 by 24 gets a
        // pattern 92 wide.
        const QRect area(2, 2, width() - height() - 4, height() - 4);
        FillStyleRect(p, area, selectedFill_, fillColor_);
    }
    if (borderColor_ != clNone) {
        p.setPen(toQColor(borderColor_));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace zorvex
