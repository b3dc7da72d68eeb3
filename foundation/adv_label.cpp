/*
 * Scales label fonts by a ratio and chooses text colours from the theme number and, for result
 * labels, from the background colour. On a TKroAdvNegLabel a theme change replaces just the
 * positive colour, so a label marked negative keeps its own font colour. The choice between the
 * two is made in TextColor at each paint, which is why the setters need only store a value and ask
 * for a repaint.
 */
#include "foundation/adv_label.h"

#include "foundation/qt_color.h"
#include "platform/core/number_text.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyle>

namespace zorvex {

namespace {

// The labels' font colour for a theme (low seven bits only); invalid: the window-text colour.
QColor themedLabelColor(int style, bool negativeLabel)
{
    switch (style & 0x7F) {
    case 21:
    case 24:
        return QColor(0x50, 0x50, 0x50);
    case 22:
        return negativeLabel ? QColor(0x42, 0x42, 0x42) : toQColor(clWindowText);
    case 25:
        return QColor(0x42, 0x42, 0x42);
    case 23:
    case 26:
        return QColor(0xA6, 0xA6, 0xA6);
    default:
        return toQColor(clWindowText);
    }
}

} // namespace

TKroCustomLabel::TKroCustomLabel(QWidget* parent)
    : TKroCustomLabel(QString(), parent)
{
}

TKroCustomLabel::TKroCustomLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    // QFontInfo gives a height in pixels even for a font set in points, for which
    // QFont::pixelSize() would answer -1.
    currentFontHeight_ = QFontInfo(font()).pixelSize();
}

void TKroCustomLabel::ChangeScale(int M, int D)
{
    if (D == 0)
        return;
    QFont f = font();
    // Each call starts from the result of the last: 16 pixels scaled by 120/96 become 20, and the
    // same call again makes 25. The floor of 1 is needed because Qt rejects a pixel size of 0 or
    // less.
    f.setPixelSize(qMax(1, roundHalfEvenInt(double(M) * currentFontHeight_ / D)));
    setFont(f);
    currentFontHeight_ = f.pixelSize();
}

// ---------------------------------------------------------------------------------------------

TKroNegLabel::TKroNegLabel(QWidget* parent)
    : TKroCustomLabel(parent)
{
    positiveFontColor_ = palette().color(QPalette::WindowText);
}

void TKroNegLabel::SetColor(TColor value)
{
    color_ = value;
    update();
}

void TKroNegLabel::SetNegativeColor(TColor value)
{
    negativeColor_ = value;
    update();
}

void TKroNegLabel::SetNegativeFontColor(const QColor& value)
{
    negativeFontColor_ = value;
    update();
}

void TKroNegLabel::SetPositiveFontColor(const QColor& value)
{
    positiveFontColor_ = value;
    update();
}

void TKroNegLabel::SetFontColor(const QColor& value)
{
    setWidgetColors(this, { { QPalette::WindowText, value } });
    SetPositiveFontColor(value);
}

QColor TKroNegLabel::TextColor() const
{
    return color_ == negativeColor_ ? negativeFontColor_ : positiveFontColor_;
}

void TKroNegLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (color_ != clNone)
        p.fillRect(rect(), toQColor(color_));
    QPalette pal = palette();
    // Active and Inactive both get the colour, so it stays when the window loses the focus. The
    // Disabled group is left alone, so a disabled label keeps the palette's disabled colour.
    pal.setColor(QPalette::Active, QPalette::WindowText, TextColor());
    pal.setColor(QPalette::Inactive, QPalette::WindowText, TextColor());
    int flags = int(alignment()) | Qt::TextShowMnemonic;
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    const int m = margin();
    style()->drawItemText(
        &p, contentsRect().adjusted(m, m, -m, -m), flags, pal, isEnabled(), text(), QPalette::WindowText);
}

void TKroAdvNegLabel::SetComponentStyle(int AStyle)
{
    SetPositiveFontColor(themedLabelColor(AStyle, true));
}

void TKroAdvLabel::SetComponentStyle(int AStyle)
{
    setWidgetColors(this, { { QPalette::WindowText, themedLabelColor(AStyle, false) } });
}

} // namespace zorvex
