#pragma once

#include "foundation/form_styler.h"

#include <QLabel>

namespace zorvex {

// A label that rescales its font from the height it started with.
class TKroCustomLabel : public QLabel {
    Q_OBJECT
public:
    explicit TKroCustomLabel(QWidget* parent = nullptr);
    TKroCustomLabel(const QString& text, QWidget* parent = nullptr);

    int CurrentFontHeight() const { return currentFontHeight_; }
    // Font height := M × the remembered height / D, rounded; the new height is remembered.
    void ChangeScale(int M, int D);

private:
    int currentFontHeight_ = 0;
};

// A result label that marks deductions: while its colour is NegativeColor the text is drawn in
// NegativeFontColor, otherwise in PositiveFontColor, which follows every change of the font colour.
class TKroNegLabel : public TKroCustomLabel {
    Q_OBJECT
public:
    explicit TKroNegLabel(QWidget* parent = nullptr);

    // The label's background; clNone leaves the parent's showing.
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor NegativeColor() const { return negativeColor_; }
    void SetNegativeColor(TColor value);
    QColor NegativeFontColor() const { return negativeFontColor_; }
    void SetNegativeFontColor(const QColor& value);
    QColor PositiveFontColor() const { return positiveFontColor_; }
    void SetPositiveFontColor(const QColor& value);
    // The font colour; it becomes the positive font colour too.
    void SetFontColor(const QColor& value);

    // The colour the text is drawn in now.
    QColor TextColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_ = clNone;
    TColor negativeColor_ = fromHtmlRgb(0xFF0000);
    QColor negativeFontColor_ = Qt::yellow;
    QColor positiveFontColor_;
};

class TKroAdvNegLabel : public TKroNegLabel, public IKroStyledComponent {
    Q_OBJECT
public:
    using TKroNegLabel::TKroNegLabel;
    void SetComponentStyle(int AStyle) override;
};

class TKroAdvLabel : public TKroCustomLabel, public IKroStyledComponent {
    Q_OBJECT
public:
    using TKroCustomLabel::TKroCustomLabel;
    void SetComponentStyle(int AStyle) override;
};

} // namespace zorvex
