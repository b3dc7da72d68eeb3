#pragma once

#include "platform/core/win_color.h"

#include <QRect>
#include <QToolBar>

namespace zorvex {

// Toolbar states and positions in the styled toolbar's numbering.
enum TToolBarState { tsDocked, tsFloating, tsFixed };
enum TToolBarDockPosition { dpNone, dpTop, dpLeft, dpBottom, dpRight };

// The caption band of a toolbar's client rectangle: floating bars carry it at the top; docked and
// fixed bars that show a caption carry it across a horizontal bar (top for caption position 0,
// else bottom) or down a vertical one (left for 0, else right). Empty otherwise.
QRect toolbarCaptionRect(const QRect& client, TToolBarState state, TToolBarDockPosition position, int captionPosition,
    bool showCaption, int captionSize);
// The client rectangle less the caption band.
QRect toolbarButtonRect(
    const QRect& client, const QRect& caption, TToolBarDockPosition position, int captionPosition, TToolBarState state);

// A toolbar of the drawing manager with its caption band and a closing line in BarColor two
// pixels inside the right edge of its button area.
class TKroAdvToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TKroAdvToolbar(const QString& caption = QString(), QWidget* parent = nullptr);

    TToolBarState ToolBarState() const { return state_; }
    void SetToolBarState(TToolBarState value);
    TToolBarDockPosition DockPosition() const { return position_; }
    void SetDockPosition(TToolBarDockPosition value);
    int CaptionPosition() const { return captionPosition_; }
    void SetCaptionPosition(int value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool value);
    // At 96 pixels per inch; scaled to the screen.
    int CaptionHeight() const { return captionHeight_; }
    void SetCaptionHeight(int value);
    TColor BarColor() const { return barColor_; }
    void SetBarColor(TColor value);

    QRect CaptionRect() const;
    QRect ButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int captionSize() const;
    void updateMargins();

    TToolBarState state_ = tsDocked;
    TToolBarDockPosition position_ = dpTop;
    int captionPosition_ = 0;
    bool showCaption_ = false;
    int captionHeight_ = 15;
    TColor barColor_ = clNone;
};

} // namespace zorvex
