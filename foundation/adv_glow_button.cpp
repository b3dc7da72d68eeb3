/*
 * Runs a click in two steps: first the OnClick handler, then, if the modal result is not 0, the
 * end of the surrounding dialog.
 */
#include "foundation/adv_glow_button.h"

#include <QDialog>
#include <QPointer>

namespace zorvex {

TKroAdvGlowButton::TKroAdvGlowButton(QWidget* parent)
    : TKroAdvGlowButton(QString(), parent)
{
}

TKroAdvGlowButton::TKroAdvGlowButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    // Buttons of a dialog are never default merely by having the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { clickedNow(); });
}

void TKroAdvGlowButton::SetComponentStyle(int AStyle)
{
    style_ = AStyle;
    update();
}

void TKroAdvGlowButton::clickedNow()
{
    QPointer<TKroAdvGlowButton> alive(this);
    if (OnClick)
        OnClick(this);
    // The handler may have deleted the button or set its modal result to 0 to keep the dialog
    // open, so both are tested after it.
    if (!alive || modalResult_ == 0)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(modalResult_);
}

} // namespace zorvex
