/*
 * Pairs the displayed text with the unrounded number behind it: SetValue stores both, and Value
 * returns the stored number until the text differs, then parses what was typed.
 */
#include "takeoff_windows/dlg_adv_number_box.h"

#include <QKeyEvent>
#include <QLocale>

namespace zorvex {

TKroAdvNumberBox::TKroAdvNumberBox(int Decimals, QWidget* parent)
    : TKroAdvEdit(parent)
{
    SetEditType(etFloat);
    SetSigned(true);
    SetPrecision(Decimals);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TKroAdvNumberBox::Value() const
{
    if (!exactText_.isNull() && text() == exactText_)
        return exact_;
    return FloatValue();
}

void TKroAdvNumberBox::SetValue(double Value)
{
    QString shown = Shortest ? QLocale().toString(Value, 'g', 15) : QLocale().toString(Value, 'f', Precision());
    shown.remove(QLocale().groupSeparator());
    // Both fields are stored before setText, because textChanged handlers run inside that call and
    // may read Value(); stored later, they would get the rounded number.
    exact_ = Value;
    exactText_ = shown;
    setText(shown);
}

bool TKroAdvNumberBox::HasNumber() const
{
    double v = 0;
    return parseEditNumber(text(), v);
}

void TKroAdvNumberBox::keyPressEvent(QKeyEvent* event)
{
    if (!DefaultHandling && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Accepting the event keeps it from travelling up to the dialog.
        event->accept();
        return;
    }
    TKroAdvEdit::keyPressEvent(event);
}

} // namespace zorvex
