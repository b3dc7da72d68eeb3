#pragma once

#include "foundation/form_styler.h"

#include <QWidget>

namespace zorvex {

enum TUDBtnType { btNext, btPrev };
enum TUpDownDirection { updNone, updUp, updDown };

// A pair of arrow buttons stepping a position within a range; the upper one steps up. Each step
// asks the changing events first, which may refuse it. A set border colour outlines the control.
class TKroAdvUpDown : public QWidget, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvUpDown(QWidget* parent = nullptr);

    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Position() const { return position_; }
    // Kept within the range; raises no event.
    void SetPosition(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool value) { wrap_ = value; }

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    void SetStyle(int AStyle);
    void SetComponentStyle(int AStyle) override { SetStyle(AStyle); }

    // What a click on one of the buttons does.
    void Step(TUDBtnType Button);

    std::function<void(QObject* Sender, bool& AllowChange)> OnChanging;
    std::function<void(QObject* Sender, bool& AllowChange, int NewValue, TUpDownDirection Direction)> OnChangingEx;
    std::function<void(QObject* Sender, TUDBtnType Button)> OnClick;

    QSize sizeHint() const override { return QSize(16, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int increment_ = 1;
    bool wrap_ = false;
    TColor borderColor_ = clNone;
    int pressed_ = -1;
};

} // namespace zorvex
