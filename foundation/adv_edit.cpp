/*
 * Holds the dialogs' input controls: a validating line edit, a spin box, and radio and check
 * buttons with a radio group. The edit rechecks its text after each change of text, type, sign or
 * limits and marks bad input with a red underline, leaving the text itself alone. The group builds
 * its buttons from a string list and uses the list index as button id, so selection is read and
 * set by index. Qt's signals are passed on to the owner through OnChange or OnClick.
 */
#include "foundation/adv_edit.h"

#include "foundation/base_const.h"
#include "foundation/qt_color.h"
#include "platform/core/number_text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLocale>
#include <QPainter>
#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace zorvex {

bool parseEditNumber(const QString& text, double& value)
{
    // Where the decimal point is a comma, "1,5" is read as 1.5, and "1.5" is accepted as well.
    // Group separators are not removed here.
    QString s = text.trimmed();
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        s.replace(point, QLatin1String("."));
    return tryParseReal(s, value);
}

TKroAdvEdit::TKroAdvEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        // The error mark is brought up to date before the owner's handler runs.
        revalidate();
        if (OnChange)
            OnChange(this);
    });
}

void TKroAdvEdit::SetEditType(TAdvEditType value)
{
    editType_ = value;
    revalidate();
}

void TKroAdvEdit::SetSigned(bool value)
{
    signed_ = value;
    revalidate();
}

void TKroAdvEdit::SetMinValue(double value)
{
    minValue_ = value;
    revalidate();
}

void TKroAdvEdit::SetMaxValue(double value)
{
    maxValue_ = value;
    revalidate();
}

void TKroAdvEdit::SetMinMaxEnable(bool value)
{
    minMaxEnable_ = value;
    revalidate();
}

// Checks the type and sign first, then the limits if enabled. "-3" in an unsigned numeric edit
// fails before the limits are looked at.
bool TKroAdvEdit::IsValidText(const QString& value) const
{
    const QString s = value.trimmed();
    double number = 0;
    switch (editType_) {
    case etString:
        break;
    case etNumeric: {
        // Stays 0 for an empty text, which therefore passes the sign test.
        int whole = 0;
        if (!s.isEmpty() && !tryParseInt(s, whole))
            return false;
        if (whole < 0 && !signed_)
            return false;
        break;
    }
    case etFloat:
        if (!s.isEmpty() && !parseEditNumber(s, number))
            return false;
        if (number < 0 && !signed_)
            return false;
        break;
    }
    if (!minMaxEnable_)
        return true;
    // Limits apply to every edit type, so with them on even an etString text must be a number.
    // Both ends are included: with 0 to 10, "10" is valid.
    return parseEditNumber(s, number) && number >= minValue_ && number <= maxValue_;
}

double TKroAdvEdit::FloatValue() const
{
    double value = 0;
    // Unparsable text gives 0, the same as a real zero; callers that must tell them apart need the
    // validity check. Limits and sign are not applied here.
    return parseEditNumber(text(), value) ? value : 0;
}

void TKroAdvEdit::SetFloatValue(double value)
{
    // Group separators are taken out because parseEditNumber could not read them back: 1234.5 with
    // two decimals becomes "1,234.50" in an English locale and is shown as "1234.50". Digits
    // beyond precision_ are lost to later reads.
    setText(QLocale().toString(value, 'f', precision_).remove(QLocale().groupSeparator()));
}

int TKroAdvEdit::IntValue() const
{
    // Goes through FloatValue, so text with a fraction is converted too, and unparsable text
    // arrives as 0.
    return truncToInt(FloatValue());
}

void TKroAdvEdit::SetIntValue(int value)
{
    setText(QString::number(value));
}

void TKroAdvEdit::SetBorderColor(TColor value)
{
    borderColor_ = value;
    update();
}

void TKroAdvEdit::SetComponentStyle(int AStyle)
{
    SetBorderColor(StyleBorderColor(std::uint8_t(AStyle)));
}

void TKroAdvEdit::revalidate()
{
    // Repaints just when the state flips; a change of text already repaints the edit.
    const bool error = !IsValid();
    if (error != errorShown_) {
        errorShown_ = error;
        update();
    }
}

void TKroAdvEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    if (borderColor_ != clNone) {
        p.setPen(toQColor(borderColor_));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // An empty text can be invalid but has nothing to underline.
    if (errorShown_ && !text().isEmpty()) {
        // The whole text is underlined in red.
        const QRect r = cursorRect();
        const int left = contentsRect().left() + textMargins().left() + 2;
        // The line ends with the text or 2 pixels before the edge, whichever comes first: with
        // left 3 and a contents right of 98, a text 40 wide ends at 43 and one 300 wide at 96.
        const int right = qMin(contentsRect().right() - 2, left + fontMetrics().horizontalAdvance(text()));
        QPen pen(Qt::red);
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(left, r.bottom(), right, r.bottom());
    }
}

// ---------------------------------------------------------------------------------------------

TKroAdvSpinEdit::TKroAdvSpinEdit(QWidget* parent)
    : QSpinBox(parent)
{
    // valueChanged also follows a value set by code, so OnChange is not limited to user input.
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TKroAdvSpinEdit::SetComponentStyle(int)
{
    update();
}

namespace {
void styleOfficeButton(QWidget* button, int style)
{
    if (style == 25)
        setWidgetColors(button, { { QPalette::WindowText, QColor(0x25, 0x24, 0x23) } });
    else
        setWidgetColors(button, {});
    button->update();
}
} // namespace

TKroAdvOfficeRadioButton::TKroAdvOfficeRadioButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
    // Qt emits clicked for a click but not for setChecked, so setting the state from code does not
    // run OnClick.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TKroAdvOfficeRadioButton::SetComponentStyle(int AStyle)
{
    styleOfficeButton(this, AStyle);
}

TKroAdvOfficeCheckBox::TKroAdvOfficeCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TKroAdvOfficeCheckBox::SetComponentStyle(int AStyle)
{
    styleOfficeButton(this, AStyle);
}

TKroAdvOfficeRadioGroup::TKroAdvOfficeRadioGroup(QWidget* parent)
    : TKroAdvGroupBox(parent)
    , group_(new QButtonGroup(this))
{
    // This grid stays the widget's layout, which the cast in SetItems relies on.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setSpacing(4);
    connect(group_, &QButtonGroup::idClicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

// Rebuilds the buttons and leaves none of them checked; a caller that wants to keep the selection
// must save and restore it, as SetColumns does.
void TKroAdvOfficeRadioGroup::SetItems(const QStringList& items)
{
    const QList<QAbstractButton*> old = group_->buttons();
    for (QAbstractButton* button : old) {
        group_->removeButton(button);
        button->hide();
        // Deletion is put off because this may run from the click handler of one of these buttons;
        // hiding it and taking it from the group remove it from use at once.
        button->deleteLater();
    }
    // takeAt hands over the layout item, which must be deleted here; the button itself is not
    // deleted with it.
    while (layout()->count() > 0)
        std::unique_ptr<QLayoutItem>(layout()->takeAt(0)).reset();
    items_ = items;
    auto* grid = static_cast<QGridLayout*>(layout());
    // Items run across the columns, then down.
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        // With 2 columns, item 3 goes to row 1, column 1. SetColumns keeps the divisor at 1 or
        // more.
        grid->addWidget(button, i / columns_, i % columns_);
    }
    // A grid does not give up rows it once had, so stretches left by a longer list are cleared
    // first.
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowStretch(r, 0);
    // The first row below the items takes the spare height and holds the buttons at the top: 5
    // items in 2 columns fill rows 0 to 2, so row 3 stretches.
    grid->setRowStretch((items.size() + columns_ - 1) / columns_, 1);
}

void TKroAdvOfficeRadioGroup::SetColumns(int value)
{
    const int checked = ItemIndex();
    columns_ = std::max(1, value);
    SetItems(items_);
    SetItemIndex(checked);
}

int TKroAdvOfficeRadioGroup::ItemIndex() const
{
    // -1 when no button is checked.
    return group_->checkedId();
}

// An index without a button, such as -1, clears the selection.
void TKroAdvOfficeRadioGroup::SetItemIndex(int value)
{
    if (QAbstractButton* button = group_->button(value)) {
        button->setChecked(true);
        return;
    }
    // Unchecking needs the group's exclusivity off for a moment.
    if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

QRadioButton* TKroAdvOfficeRadioGroup::Button(int index) const
{
    // Null for an index without a button. The pointer is good until SetItems or SetColumns next
    // rebuilds the buttons.
    return qobject_cast<QRadioButton*>(group_->button(index));
}

} // namespace zorvex
