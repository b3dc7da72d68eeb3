#pragma once

#include "foundation/form_styler.h"

#include <QFrame>

namespace zorvex {

// A panel with an optional caption and a one-colour border; the dialogs are laid out on these.
class TKroAdvGroupBox : public QFrame, public IKroStyledComponent {
    Q_OBJECT
public:
    explicit TKroAdvGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);
    bool BorderVisible() const { return borderVisible_; }
    void SetBorderVisible(bool value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    // The caption's colour.
    QColor FontColor() const { return palette().color(QPalette::WindowText); }

    void SetComponentStyle(int AStyle) override;

    TNotifyEvent OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateMargins();

    QString caption_;
    bool borderVisible_ = true;
    int borderWidth_ = 1;
    TColor borderColor_ = fromHtmlRgb(0xE2E3E4);
};

} // namespace zorvex
