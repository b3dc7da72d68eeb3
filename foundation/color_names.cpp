/*
 * Converts between colours and names by scanning one shared table; NameToColor does not parse the
 * "RGB: r, g, b" text that ColorToName gives for an unlisted colour.
 */
#include "foundation/color_names.h"

#include "foundation/base_const.h"

namespace zorvex {

QString ColorToName(TColor Color)
{
    for (const TNamedColor& row : NamedColors) {
        if (row.Color == Color)
            return QString::fromLatin1(row.Name);
    }
    return QStringLiteral("RGB: %1, %2, %3").arg(GetRValue(Color)).arg(GetGValue(Color)).arg(GetBValue(Color));
}

TColor NameToColor(const QString& Name)
{
    for (const TNamedColor& row : NamedColors) {
        if (Name.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
            return row.Color;
    }
    return clNone;
}

} // namespace zorvex
