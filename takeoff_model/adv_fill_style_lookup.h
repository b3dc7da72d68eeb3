#pragma once

#include "foundation/form_styler.h"
#include "platform/core/win_color.h"

#include <QLineEdit>
#include <QPointer>

class QAction;

namespace zorvex {

class TdlgAdvFillStyle;

// An edit that shows a fill pattern and a button that opens "Select Fill Pattern". Typed numbers 1
// to 52 select that pattern.
class TKroAdvFillStyleLookup : public QLineEdit, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvFillStyleLookup(QWidget* parent = nullptr);

    int SelectedFill() const { return selectedFill_; }
    void SetSelectedFill(int value);
    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor value);
    // As SetSelectedFill without the change handling.
    void SetSelection(int AFill);

    TdlgAdvFillStyle* SelectFillDialog() const { return dialog_; }
    void SetSelectFillDialog(TdlgAdvFillStyle* value) { dialog_ = value; }

    TColor BorderColor() const { return borderColor_; }
    void SetStyle(int AStyle);
    void SetComponentStyle(int AStyle) override { SetStyle(AStyle); }

    // The owner's handlers: a button-click handler replaces the dialog; change and exit run after
    // the look-up's own handling.
    TNotifyEvent OnButtonClick;
    TNotifyEvent OnChange;
    TNotifyEvent OnExit;

    void ButtonClick();
    QAction* Button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textChangedNow();
    void showNumber();

    int selectedFill_ = 1;
    TColor fillColor_ = 0;
    QPointer<TdlgAdvFillStyle> dialog_;
    QAction* button_ = nullptr;
    TColor borderColor_ = clNone;
    bool suppressChange_ = false;
};

} // namespace zorvex
