#pragma once

#include "foundation/form_styler.h"
#include "platform/core/win_color.h"

#include <QLineEdit>
#include <QPointer>

class QAction;

namespace zorvex {

class TSelectColorDlg;

// An edit that shows a colour by name with a swatch, and a button that opens the colour dialog.
// Typing a known colour name selects it; leaving the edit shows the selected colour's name again.
class TKroAdvColorLookup : public QLineEdit, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvColorLookup(QWidget* parent = nullptr);

    TColor SelectedColor() const { return selectedColor_; }
    // Also names the colour and shows the name, with the change handling.
    void SetSelectedColor(TColor value);
    QString SelectedColorName() const { return selectedColorName_; }
    void SetSelectedColorName(const QString& value) { selectedColorName_ = value; }
    // As SetSelectedColor without the change handling; a non-empty AName becomes the name.
    void SetSelection(TColor AColor, const QString& AName);

    // Borrowed; forgotten when the dialog component is destroyed.
    TSelectColorDlg* SelectColorDialog() const;
    void SetSelectColorDialog(TSelectColorDlg* value);

    TColor BorderColor() const { return borderColor_; }
    void SetStyle(int AStyle);
    void SetComponentStyle(int AStyle) override { SetStyle(AStyle); }

    // The owner's handlers. A button-click handler replaces the built-in dialog; the change and
    // exit handlers run after the look-up's own handling.
    TNotifyEvent OnButtonClick;
    TNotifyEvent OnChange;
    TNotifyEvent OnExit;

    // What a click on the button does: the colour picked in the dialog is selected with the
    // dialog's name, then the owner's change handler runs.
    void ButtonClick();
    QAction* Button() const { return button_; }
    // The swatch's place in the edit.
    QRect SwatchRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void textChangedNow();
    void showText(const QString& text);

    TColor selectedColor_ = 0;
    QString selectedColorName_;
    TSelectColorDlg* dialog_ = nullptr;
    QPointer<QObject> dialogGuard_;
    QAction* button_ = nullptr;
    TColor borderColor_ = clNone;
    bool suppressChange_ = false;
};

} // namespace zorvex
