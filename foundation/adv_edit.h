#pragma once

#include "foundation/adv_group_box.h"
#include "foundation/form_styler.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>

class QButtonGroup;

namespace zorvex {

enum TAdvEditType { etString, etNumeric, etFloat };

// Reads a number typed by a person: the locale's decimal separator or "."; no thousands separators.
bool parseEditNumber(const QString& text, double& value);

// A text or number field. Number fields check their text as it changes; with MinMaxEnable the
// number must also lie between MinValue and MaxValue, both included. An invalid text is marked.
class TKroAdvEdit : public QLineEdit, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvEdit(QWidget* parent = nullptr);

    TAdvEditType EditType() const { return editType_; }
    void SetEditType(TAdvEditType value);
    bool Signed() const { return signed_; }
    void SetSigned(bool value);
    // Decimals shown by SetFloatValue.
    int Precision() const { return precision_; }
    void SetPrecision(int value) { precision_ = qMax(0, value); }
    double MinValue() const { return minValue_; }
    void SetMinValue(double value);
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double value);
    bool MinMaxEnable() const { return minMaxEnable_; }
    void SetMinMaxEnable(bool value);

    // The number in the field, 0 when it holds none.
    double FloatValue() const;
    void SetFloatValue(double value);
    int IntValue() const;
    void SetIntValue(int value);

    // Whether the current text passes the field's checks; ErrorShown tells whether it is marked.
    bool IsValid() const { return IsValidText(text()); }
    bool IsValidText(const QString& value) const;
    bool ErrorShown() const { return errorShown_; }

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    void SetComponentStyle(int AStyle) override;
    void SetStyle(int AStyle) { SetComponentStyle(AStyle); }

    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void revalidate();

    TAdvEditType editType_ = etString;
    bool signed_ = false;
    int precision_ = 0;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool minMaxEnable_ = false;
    bool errorShown_ = false;
    TColor borderColor_ = clNone;
};

class TKroAdvSpinEdit : public QSpinBox, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvSpinEdit(QWidget* parent = nullptr);

    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    int MinValue() const { return minimum(); }
    void SetMinValue(int v) { setMinimum(v); }
    int MaxValue() const { return maximum(); }
    void SetMaxValue(int v) { setMaximum(v); }

    void SetComponentStyle(int AStyle) override;

    TNotifyEvent OnChange;
};

class TKroAdvOfficeRadioButton : public QRadioButton, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvOfficeRadioButton(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
    void SetComponentStyle(int AStyle) override;
    TNotifyEvent OnClick;
};

class TKroAdvOfficeCheckBox : public QCheckBox, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvOfficeCheckBox(const QString& caption = QString(), QWidget* parent = nullptr);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
    void SetComponentStyle(int AStyle) override;
    TNotifyEvent OnClick;
};

// A captioned group of radio buttons, one per item, in one column or more (items run across).
class TKroAdvOfficeRadioGroup : public TKroAdvGroupBox {
    Q_OBJECT
public:
    explicit TKroAdvOfficeRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    // -1: none selected.
    int ItemIndex() const;
    void SetItemIndex(int value);
    QRadioButton* Button(int index) const;
    int Columns() const { return columns_; }
    void SetColumns(int value);

    TNotifyEvent OnClick;

private:
    QStringList items_;
    int columns_ = 1;
    QButtonGroup* group_;
};

} // namespace zorvex
