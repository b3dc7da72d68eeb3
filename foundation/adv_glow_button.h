#pragma once

#include "foundation/form_styler.h"

#include <QPushButton>

namespace zorvex {

// The dialogs' push button. A button with a modal result ends its dialog with that result when
// clicked, after its OnClick handler has run.
class TKroAdvGlowButton : public QPushButton, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvGlowButton(QWidget* parent = nullptr);
    TKroAdvGlowButton(const QString& caption, QWidget* parent = nullptr);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value) { modalResult_ = value; }
    int ComponentStyle() const { return style_; }
    void SetComponentStyle(int AStyle) override;

    TNotifyEvent OnClick;

private:
    void clickedNow();

    int modalResult_ = 0;
    int style_ = 20;
};

} // namespace zorvex
