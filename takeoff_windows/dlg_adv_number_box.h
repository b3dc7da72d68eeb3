#pragma once

#include "foundation/adv_edit.h"

namespace zorvex {

// A number box of the scale dialogs: a float edit that keeps the exact value it was last given
// while its text is the one that value was shown as, so that a value shown rounded (an eighth of
// an inch as "0.13") is read back whole. Enter in it presses the dialog's default button only with
// DefaultHandling.
class TKroAdvNumberBox : public TKroAdvEdit {
    Q_OBJECT
public:
    explicit TKroAdvNumberBox(int Decimals, QWidget* parent = nullptr);

    // The exact value when the text is still the one it was shown as, else the typed number; 0 for
    // a text that is no number.
    double Value() const;
    void SetValue(double Value);
    // The text holds a number (an empty box does not).
    bool HasNumber() const;
    // The text with the shortest form of the number instead of fixed decimals.
    bool Shortest = false;
    // Enter is passed on to the dialog (its default button) instead of being swallowed.
    bool DefaultHandling = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double exact_ = 0;
    QString exactText_;
};

} // namespace zorvex
