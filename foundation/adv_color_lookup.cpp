/*
 * Keeps a selected colour and its name in step with the text of a line edit. Typed text reaches
 * textChangedNow through textChanged and, when it names a known colour, replaces the selection; a
 * dialog pick enters through SetSelection. Text set through showText raises suppressChange_, which
 * makes textChangedNow return at once, while SetSelectedColor calls setText directly so that the
 * change handling runs. The swatch is painted from selectedColor_, so text that names no colour
 * leaves it unchanged.
 */
#include "foundation/adv_color_lookup.h"

#include "foundation/adv_base_dialog.h"
#include "foundation/base_const.h"
#include "foundation/color_names.h"
#include "foundation/qt_color.h"
#include "foundation/select_color_dlg.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace zorvex {

namespace {

// For a size of 16 the dots are centred at x 4, 8 and 12, y 9.6, with a radius of 1.6.
QIcon ellipsisIcon()
{
    const int size = ScaleToScreen(16);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    const double r = size / 10.0;
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(size * (0.25 + 0.25 * i), size * 0.6), r, r);
    return QIcon(pixmap);
}

} // namespace

TKroAdvColorLookup::TKroAdvColorLookup(QWidget* parent)
    : QLineEdit(parent)
{
    button_ = addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    button_->setToolTip(QStringLiteral("Select Color"));
    connect(button_, &QAction::triggered, this, [this] { ButtonClick(); });
    connect(this, &QLineEdit::textChanged, this, [this] { textChangedNow(); });
    SetStyle(20);
    SetSelection(0, QString());
}

TSelectColorDlg* TKroAdvColorLookup::SelectColorDialog() const
{
    // dialog_ is a plain pointer that would dangle once the dialog is destroyed; the guard turns
    // null then, so read the pointer through here.
    return dialogGuard_ ? dialog_ : nullptr;
}

void TKroAdvColorLookup::SetSelectColorDialog(TSelectColorDlg* value)
{
    dialog_ = value;
    dialogGuard_ = value ? value->Guard() : nullptr;
}

void TKroAdvColorLookup::SetSelectedColor(TColor value)
{
    // Both fields are set first because setText runs textChangedNow, and with it OnChange, before
    // returning. If the text is already equal, no signal comes and OnChange does not run.
    selectedColor_ = value;
    selectedColorName_ = ColorToName(value);
    setText(selectedColorName_);
    update();
}

void TKroAdvColorLookup::SetSelection(TColor AColor, const QString& AName)
{
    selectedColor_ = AColor;
    selectedColorName_ = AName.isEmpty() ? ColorToName(AColor) : AName;
    showText(selectedColorName_);
    update();
}

void TKroAdvColorLookup::showText(const QString& text)
{
    const bool keep = suppressChange_;
    suppressChange_ = true;
    setText(text);
    suppressChange_ = keep;
}

void TKroAdvColorLookup::ButtonClick()
{
    if (OnButtonClick) {
        OnButtonClick(this);
        return;
    }
    TSelectColorDlg* dialog = SelectColorDialog();
    if (!dialog)
        return;
    dialog->SelectedColor = selectedColor_;
    dialog->SelectedColorName = selectedColorName_;
    if (!dialog->Execute() || dialog->SelectedColor == selectedColor_)
        return;
    // The dialog's name stands as it is (no look-up of the text), but the owner hears of the new
    // colour as of a typed one: it is the owner's only way to learn of a pick.
    SetSelection(dialog->SelectedColor, dialog->SelectedColorName);
    if (OnChange)
        OnChange(this);
}

void TKroAdvColorLookup::textChangedNow()
{
    if (suppressChange_)
        return;
    const TColor found = NameToColor(text());
    // clNone means an unknown name: the selection and the half-typed text stay, and OnChange still
    // runs.
    if (found != clNone) {
        selectedColor_ = found;
        selectedColorName_ = ColorToName(found);
        // The typed name becomes the table's spelling at once; typing goes on where it was.
        if (text() != selectedColorName_) {
            // setText moves the cursor to the end, so its place is saved and limited to the length
            // of the new name.
            const int cursor = cursorPosition();
            showText(selectedColorName_);
            setCursorPosition(std::min(cursor, int(selectedColorName_.size())));
        }
    }
    update();
    if (OnChange)
        OnChange(this);
}

void TKroAdvColorLookup::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    showText(ColorToName(selectedColor_));
    if (OnExit)
        OnExit(this);
}

void TKroAdvColorLookup::SetStyle(int AStyle)
{
    borderColor_ = StyleBorderColor(std::uint8_t(AStyle));
    update();
}

QRect TKroAdvColorLookup::SwatchRect() const
{
    const QRect client = rect();
    // At 96 pixels per inch an edit 200 wide and 24 high gives side 16 and right 174, so the
    // swatch starts at x 158, y 4. The strip to its right is left for the button.
    const int side = client.height() - ScaleToScreen(8);
    const int right = client.width() - client.height() - ScaleToScreen(2);
    return QRect(right - side, (client.height() - side) / 2, side, side);
}

void TKroAdvColorLookup::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The swatch's side follows the edit's height, so the margin that keeps text from running
    // under it is renewed on each resize.
    setTextMargins(0, 0, SwatchRect().width() + ScaleToScreen(4), 0);
}

void TKroAdvColorLookup::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    if (borderColor_ != clNone) {
        p.setPen(toQColor(borderColor_));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.setPen(Qt::black);
    p.setBrush(toQColor(selectedColor_));
    p.drawRect(SwatchRect());
}

} // namespace zorvex
