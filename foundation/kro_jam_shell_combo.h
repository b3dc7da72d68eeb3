#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"

#include <QComboBox>
#include <QString>

namespace zorvex {

// The folder combo of the open dialog: the current folder and its ancestors up to the root, each
// with the desktop's folder icon, the ancestors indented in the list. Choosing an ancestor makes it
// the current folder. OnAfterPaint runs after each paint of the combo; PaintBorder (called from it)
// draws a 1-pixel border in BorderColor unless that is clDefault.
class TKroJamShellCombo : public QComboBox {
    Q_OBJECT
public:
    // The framework's "default colour" value: no border of our own.
    static constexpr TColor clDefault = 0x20000000;
    // Item data role holding an item's depth below the root.
    static constexpr int LevelRole = Qt::UserRole + 1;

    explicit TKroJamShellCombo(QWidget* parent = nullptr);

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    TNotifyEvent OnAfterPaint;

    // The current folder; any path of it is cleaned ("a/./b/" gives "a/b") and made absolute.
    const QString& Path() const { return path_; }
    void SetPath(const QString& value);

    // Draws the border during a paint (from OnAfterPaint); called at any other time it asks for a
    // repaint that draws it.
    void PaintBorder();

Q_SIGNALS:
    void pathChanged(const QString& path);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuild();

    TColor borderColor_ = clDefault;
    QString path_;
    bool painting_ = false;
    bool borderPending_ = false;
};

} // namespace zorvex
