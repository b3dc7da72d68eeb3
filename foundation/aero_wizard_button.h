#pragma once

#include "foundation/base_const.h"

#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace zorvex {

enum TButtonType { btBack, btForward, btBackForward };
enum TButtonPart { bpNone, bpBack, bpForward, bpDropDown };
enum TWizButton { wbBack, wbForward };

using TOnAeroButtonEvent = std::function<void(TSender Sender, TWizButton Button)>;

// The back/forward navigation button of the open dialog: one or two round arrow buttons and a
// narrow drop-down part that opens a menu of recent places. Painted by itself over its parent's
// background; works with the mouse and, while focused, with Enter/Space (click), the arrow keys
// (move between Back and Forward) and F4 (drop-down).
class TAeroWizardButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 76;

    explicit TAeroWizardButton(QWidget* parent = nullptr);

    TButtonType ButtonType() const { return buttonType_; }
    void SetButtonType(TButtonType value);
    bool DropDownButton() const { return dropDownButton_; }
    void SetDropDownButton(bool value);
    QMenu* DropDownMenu() const { return dropDownMenu_; }
    void SetDropDownMenu(QMenu* value) { dropDownMenu_ = value; }
    bool BackEnabled() const { return backEnabled_; }
    void SetBackEnabled(bool value);
    bool ForwardEnabled() const { return forwardEnabled_; }
    void SetForwardEnabled(bool value);
    // The height follows the parts' size (their bottom + 1) whenever the size or layout changes.
    bool AutoHeight() const { return autoHeight_; }
    void SetAutoHeight(bool value);
    const QString& BackHint() const { return backHint_; }
    void SetBackHint(const QString& value) { backHint_ = value; }
    const QString& ForwardHint() const { return forwardHint_; }
    void SetForwardHint(const QString& value) { forwardHint_ = value; }
    const QString& DropDownButtonHint() const { return dropDownButtonHint_; }
    void SetDropDownButtonHint(const QString& value) { dropDownButtonHint_ = value; }

    TOnAeroButtonEvent OnClick;
    // Raised just before the menu opens, so that the owner can fill it.
    TNotifyEvent OnDropDown;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // A part's rectangle in client coordinates; empty for a part the type does not have.
    QRect PartRect(TButtonPart Part) const;
    // Back or Forward first, then the drop-down part.
    TButtonPart PartAt(const QPoint& Pos) const;
    // The control and the drop-down part exist, and Back or Forward (of those the type has) is
    // enabled.
    bool DropDownAvailable() const;
    // The hint for a point: the part's own, else the control's tool tip.
    QString HintAt(const QPoint& Pos) const;

    TButtonPart HotPart() const { return hotPart_; }
    TButtonPart DownPart() const { return downPart_; }
    TButtonPart FocusedPart() const { return focusedPart_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool hasPart(TButtonPart part) const;
    bool partEnabled(TButtonPart part) const;
    void updateHeight();
    void press(const QPoint& pos);
    void click(TButtonPart part);
    void dropDown();
    void paintBand(QPainter& p);
    void paintCircle(QPainter& p, TButtonPart part);
    void paintArrow(QPainter& p, TButtonPart part, bool enabled);
    void paintDropDown(QPainter& p);

    TButtonType buttonType_ = btBackForward;
    bool dropDownButton_ = true;
    QPointer<QMenu> dropDownMenu_;
    bool backEnabled_ = true;
    bool forwardEnabled_ = true;
    bool autoHeight_ = true;
    QString backHint_ = QStringLiteral("Back");
    QString forwardHint_ = QStringLiteral("Forward");
    QString dropDownButtonHint_ = QStringLiteral("Recent Pages");
    TButtonPart hotPart_ = bpNone;
    TButtonPart downPart_ = bpNone;
    TButtonPart focusedPart_ = bpBack;
    bool mouseInside_ = false;
    bool updatingHeight_ = false;
};

} // namespace zorvex
