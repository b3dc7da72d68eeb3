/*
 * Looks up and converts the values that describe a drawing: scale names, units codes, layer flags,
 * style colours and named colours. A units code picks one of three scale tables, and the
 * nearest-scale search walks that table to turn a measured factor into a name and a row index. The
 * layer flag functions form a pair that turns a string of flags into hex and back, eight flags at
 * a time. Nothing here keeps state between calls; the tables are constant, and results come back
 * as return values or through reference parameters.
 */
#include "foundation/base_const.h"

#include <QWidget>

#include <cmath>

namespace zorvex {

namespace {

// Builds one table row. Since the name becomes a QString at run time, the scale tables are filled
// during static initialization, so a static initializer in another source file cannot count on
// finding them ready.
TScaleInfo row(const char* name, double factor)
{
    return TScaleInfo{QString::fromLatin1(name), factor};
}

} // namespace

// Each factor is 12 divided by the paper inches that stand for one foot: 3/8" gives 12 / 0.375 =
// 32. Factors that do not come out even are rounded to two decimals, as with 7/8" at 13.71. All 27
// array elements are used here.
const TScaleInfoArray ArchitecturalScales = {
    row("3\"", 4),        row("1 1/2\"\"", 8), row("1\"", 12),     row("15/16\"", 12.8),  row("7/8\"", 13.71),
    row("13/16\"", 14.77), row("3/4\"", 16),    row("11/16\"", 17.45), row("5/8\"", 19.2),  row("9/16\"", 21.33),
    row("1/2\"", 24),      row("7/16\"", 27.43), row("3/8\"", 32),     row("5/16\"", 38.4), row("1/4\"", 48),
    row("3/16\"", 64),     row("1/8\"", 96),    row("3/32\"", 128),   row("1/16\"", 192),  row("1/24\"", 288),
    row("1/32\"", 384),    row("1/48\"", 576),  row("1/64\"", 768),   row("1/96\"", 1152), row("1/128\"", 1536),
    row("1/256\"", 3072),  row("1/512\"", 6144),
};

// Factors are the ratio times 12, so 1:10 is 120. The array type has 27 elements and only 23 are
// listed; the rest are default rows with factor 0 at the end, which code walking the whole table
// will meet.
const TScaleInfoArray EngineeringScales = {
    row("1:10", 120),      row("1:15", 180),     row("1:20", 240),       row("1:25", 300),     row("1:30", 360),
    row("1:40", 480),      row("1:50", 600),     row("1:60", 720),       row("1:70", 840),     row("1:75", 900),
    row("1:80", 960),      row("1:100", 1200),   row("1:150", 1800),     row("1:200", 2400),   row("1:250", 3000),
    row("1:500", 6000),    row("1:750", 9000),   row("1:1000", 12000),   row("1:1500", 18000), row("1:2000", 24000),
    row("1:5000", 60000),  row("1:7500", 90000), row("1:10000", 120000),
};

// Factors equal the ratio itself, so 1:100 is 100 here but 1200 in the engineering table; a scale
// name means nothing without its units code. The 22 listed rows are followed by five default rows
// with factor 0.
const TScaleInfoArray MetricScales = {
    row("1:10", 10),       row("1:20", 20),       row("1:25", 25),       row("1:50", 50),       row("1:100", 100),
    row("1:150", 150),     row("1:200", 200),     row("1:250", 250),     row("1:300", 300),     row("1:400", 400),
    row("1:500", 500),     row("1:1000", 1000),   row("1:1250", 1250),   row("1:1500", 1500),   row("1:2000", 2000),
    row("1:2500", 2500),   row("1:3000", 3000),   row("1:4000", 4000),   row("1:5000", 5000),   row("1:10000", 10000),
    row("1:20000", 20000), row("1:50000", 50000),
};

const TScaleInfoArray& ScaleTableForUnits(int Units)
{
    switch (Units) {
    case 1:
        return ArchitecturalScales;
    case 2:
        return MetricScales;
    default:
        return EngineeringScales;
    }
}

// Both outputs are always written, so the caller need not initialize them. Neighbouring rows can
// both qualify, and then the smaller distance wins: with units 1, a factor of 13 lies within range
// of 12, 12.8 and 13.71, and the distances 1, 0.2 and 0.71 select 15/16", index 3.
void NearestScaleName(int Units, double Factor, QString& ScaleName, int& Index)
{
    const TScaleInfoArray& table = ScaleTableForUnits(Units);
    // Set before the search, so a factor that matches no row, including a NaN, for which every
    // comparison is false, leaves this result in place.
    ScaleName = QStringLiteral("Nonstandard");
    Index = -1;
    long double best = 99999;
    const long double f = Factor;
    // The index returned is the position in the table for these units, so reordering rows changes
    // the meaning of any index a caller holds on to.
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const long double rowFactor = table[static_cast<std::size_t>(i)].Factor;
        // Bounds in extended precision, both inclusive.
        if (f >= 0.9L * rowFactor && f <= 1.1L * rowFactor) {
            const long double diff = std::fabs(f - rowFactor);
            // The -1 test takes the first qualifying row whatever its distance, so the starting
            // value of best never decides. The strict comparison keeps the earlier row on a tie:
            // with units 3, a factor of 870 is 30 away from both 840 and 900, and 1:70 stays.
            if (Index == -1 || diff < best) {
                Index = i;
                ScaleName = table[static_cast<std::size_t>(i)].Scale;
                best = diff;
            }
        }
    }
}

// Indexes 0, 1 and 2 become codes 1, 3 and 2, so engineering and metric do not keep their order.
// Any other index, such as -1 for no selection, becomes 1, architectural.
int UnitsIndexToUnits(int Index)
{
    switch (Index) {
    case 1:
        return 3;
    case 2:
        return 2;
    default:
        return 1;
    }
}

// Inverse of UnitsIndexToUnits for codes 1 to 3. An unknown code falls back to index 0,
// architectural, whereas ScaleTableForUnits answers an unknown code with the engineering table.
int UnitsToUnitsIndex(int Units)
{
    switch (Units) {
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return 0;
    }
}

// The first flag goes into the highest bit, and a last group of fewer than eight is filled with
// zeros on the right: "101" packs as 10100000, giving "A0". The number of flags is not stored, so
// unpacking that gives eight flags, not three. Any character other than 1 counts as unset.
QString PackLayerFlags(const QString& Flags)
{
    QString result;
    result.reserve((Flags.size() + 7) / 8 * 2);
    // Adding 7 rounds the group count up: 9 flags make 16, hence two groups, while an empty string
    // makes 7, hence none and an empty result.
    const qsizetype total = Flags.size() + 7;
    for (qsizetype start = 0; total - start >= 8; start += 8) {
        int byte = 0;
        for (qsizetype bit = 0; bit < 8; ++bit) {
            const qsizetype pos = start + bit;
            // The length test must come first, since the last group may reach past the end of the
            // string.
            const bool set = pos < Flags.size() && Flags[pos] == u'1';
            byte = (byte << 1) | (set ? 1 : 0);
        }
        // The fixed width with a zero fill keeps every byte at two digits, so 10 becomes "0A";
        // without it the pairs read by UnpackLayerFlags would shift.
        result += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

// Writes the highest bit first, matching the bit order of PackLayerFlags: 5 gives "00000101".
QString ByteToFlagString(std::uint8_t Value)
{
    QString result(8, u'0');
    for (int bit = 0; bit < 8; ++bit) {
        if (Value & (0x80 >> bit))
            result[bit] = u'1';
    }
    return result;
}

// Every pair of digits yields eight flags, so the result length is a multiple of eight. Digits of
// either case are accepted. A lone last digit is read as a small number, not as the upper half of
// a byte: "A" gives "00001010".
QString UnpackLayerFlags(const QString& Hex)
{
    QString result;
    result.reserve((Hex.size() + 1) / 2 * 8);
    for (qsizetype i = 0; i < Hex.size(); i += 2) {
        const QString group = Hex.mid(i, 2);
        int value = 0;
        bool valid = true;
        for (QChar c : group) {
            const int digit = c >= u'0' && c <= u'9' ? c.unicode() - '0'
                : c >= u'A' && c <= u'F'             ? c.unicode() - 'A' + 10
                : c >= u'a' && c <= u'f'             ? c.unicode() - 'a' + 10
                                                     : -1;
            if (digit < 0) {
                valid = false;
                break;
            }
            value = value * 16 + digit;
        }
        // A pair holding a character that is not a hex digit turns all eight of its flags on, and
        // the following pairs are still decoded: "G1A0" gives "1111111110100000".
        result += ByteToFlagString(static_cast<std::uint8_t>(valid ? value : 255));
    }
    return result;
}

TColor StyleBorderColor(std::uint8_t Style)
{
    // The mask drops the top bit, so 25 and 153 (128 + 25) get the same border.
    return (Style & 0x7F) == 25 ? fromHtmlRgb(0xD4D4D4) : fromHtmlRgb(0xE2E3E4);
}

// Numbers without a case of their own, such as 4, 8 and 20, take the default colour, so a new
// style shows that colour until it is given a case.
TColor StyleButtonColor(std::uint8_t Style)
{
    switch (Style & 0x7F) {
    case 0:
        return fromHtmlRgb(0x8DB2E3);
    case 1:
        return fromHtmlRgb(0x637A44);
    case 2:
        return fromHtmlRgb(0x767492);
    case 3:
        return fromHtmlRgb(0xD5D1C9);
    case 5:
        return fromHtmlRgb(0x6D6E6E);
    case 6:
        return fromHtmlRgb(0xDCD8B9);
    case 7:
        return fromHtmlRgb(0x928F82);
    case 9:
        return fromHtmlRgb(0xD5DCE7);
    case 10:
        return fromHtmlRgb(0xF1F8FD);
    case 11:
        return fromHtmlRgb(0xDCEBFC);
    case 12:
        return clBtnFace;
    case 13:
        return fromHtmlRgb(0xC7DAF0);
    case 14:
        return fromHtmlRgb(0xE0E5ED);
    case 15:
        return fromHtmlRgb(0x919191);
    case 16:
        return fromHtmlRgb(0xF5F6F7);
    case 17:
    case 21:
    case 24:
        return fromHtmlRgb(0xFFFFFF);
    case 18:
        return fromHtmlRgb(0xF6F6F6);
    case 19:
    case 22:
    case 25:
        return fromHtmlRgb(0xE5E5E5);
    case 23:
    case 26:
        return fromHtmlRgb(0x000000);
    default:
        return fromHtmlRgb(0xDAEAFD);
    }
}

// Control is dereferenced without a test and must not be null. P is both input and output: it is
// rewritten only on success, so after a false result the caller can try the same point on a
// sibling control.
bool PointInControl(const QWidget* Control, QPoint& P)
{
    // Edges count as inside: the right edge is Left + Width, one beyond Qt's QRect::right().
    const QRect g = Control->geometry();
    const int left = g.x();
    const int top = g.y();
    const int right = g.x() + g.width();
    const int bottom = g.y() + g.height();
    if (P.x() < left || P.x() > right || P.y() < top || P.y() > bottom)
        return false;
    // For a control at (10, 20) sized 30 by 40, the point (40, 60) still passes and becomes (30,
    // 40), one past the last pixel in each direction. Code that indexes pixels with the result has
    // to allow for that.
    P = QPoint(P.x() - left, P.y() - top);
    return true;
}

namespace {
// Only the pointer to the name is kept, so the text must outlive the table, as string literals do.
constexpr TNamedColor named(std::uint32_t rrggbb, const char* name)
{
    return TNamedColor{fromHtmlRgb(rrggbb), name};
}
} // namespace

// The order is two alphabetical runs, the second starting at Aqua, so a binary search by name will
// not work. The size is part of the type and is repeated in the header's declaration: adding a row
// means changing both, and removing one without doing so would leave a last entry with a null
// Name.
const std::array<TNamedColor, 137> NamedColors = {{
    named(0xF0F8FF, "Alice Blue"),
    named(0xFAEBD7, "Antique White"),
    named(0x7FFFD4, "Aquamarine"),
    named(0xF0FFFF, "Azure"),
    named(0xF5F5DC, "Beige"),
    named(0xFFE4C4, "Bisque"),
    named(0xFFEBCD, "Blanched Almond"),
    named(0x8A2BE2, "Blue Violet"),
    named(0xA52A2A, "Brown"),
    named(0xDEB887, "Burlywood"),
    named(0x5F9EA0, "Cadet Blue"),
    named(0x7FFF00, "Chartreuse"),
    named(0xD2691E, "Chocolate"),
    named(0xFF7F50, "Coral"),
    named(0x6495ED, "Cornflower Blue"),
    named(0xFFF8DC, "Cornsilk"),
    named(0xDC143C, "Crimson"),
    named(0x00008B, "Dark Blue"),
    named(0x008B8B, "Dark Cyan"),
    named(0xB8860B, "Dark Goldenrod"),
    named(0xA9A9A9, "Pale Gray"),
    named(0x006400, "Dark Green"),
    named(0xBDB76B, "Dark Khaki"),
    named(0x8B008B, "Dark Magenta"),
    named(0x556B2F, "Dark Olive Green"),
    named(0xFF8C00, "Dark Orange"),
    named(0x9932CC, "Dark Orchid"),
    named(0x8B0000, "Dark Red"),
    named(0xE9967A, "Dark Salmon"),
    named(0x8FBC8F, "Dark Sea Green"),
    named(0x483D8B, "Dark Slate Blue"),
    named(0x2F4F4F, "Dark Slate Gray"),
    named(0x00CED1, "Dark Turquoise"),
    named(0x9400D3, "Dark Violet"),
    named(0xFF1493, "Deep Pink"),
    named(0x00BFFF, "Deep Sky Blue"),
    named(0x696969, "Dim Gray"),
    named(0x1E90FF, "Dodger Blue"),
    named(0xB22222, "Firebrick"),
    named(0xFFFAF0, "Floral White"),
    named(0x228B22, "Forest Green"),
    named(0xDCDCDC, "Gainsboro"),
    named(0xF8F8FF, "Ghost White"),
    named(0xFFD700, "Gold"),
    named(0xDAA520, "Goldenrod"),
    named(0xADFF2F, "Green Yellow"),
    named(0xF0FFF0, "Honeydew"),
    named(0xFF69B4, "Hot Pink"),
    named(0xCD5C5C, "Indian Red"),
    named(0x4B0082, "Indigo"),
    named(0xFFFFF0, "Ivory"),
    named(0xF0E68C, "Khaki"),
    named(0xE6E6FA, "Lavender"),
    named(0xFFF0F5, "Lavender Blush"),
    named(0x7CFC00, "Lawn Green"),
    named(0xFFFACD, "Lemon Chiffon"),
    named(0xADD8E6, "Light Blue"),
    named(0xF08080, "Light Coral"),
    named(0xE0FFFF, "Light Cyan"),
    named(0xFAFAD2, "Light Goldenrod Yellow"),
    named(0xD3D3D3, "Light Gray"),
    named(0x90EE90, "Light Green"),
    named(0xFFB6C1, "Light Pink"),
    named(0xFFA07A, "Light Salmon"),
    named(0x20B2AA, "Light Sea Green"),
    named(0x87CEFA, "Light Sky Blue"),
    named(0x778899, "Light Slate Gray"),
    named(0xB0C4DE, "Light Steel Blue"),
    named(0xFFFFE0, "Light Yellow"),
    named(0x32CD32, "Lime Green"),
    named(0xFAF0E6, "Linen"),
    named(0x66CDAA, "Medium Aquamarine"),
    named(0x0000CD, "Medium Blue"),
    named(0xBA55D3, "Medium Orchid"),
    named(0x9370DB, "Medium Purple"),
    named(0x3CB371, "Medium Sea Green"),
    named(0x7B68EE, "Medium Slate Blue"),
    named(0x00FA9A, "Medium Spring Green"),
    named(0x48D1CC, "Medium Turquoise"),
    named(0xC71585, "Medium Violet Red"),
    named(0x191970, "Midnight Blue"),
    named(0xF5FFFA, "Mint Cream"),
    named(0xFFE4E1, "Misty Rose"),
    named(0xFFE4B5, "Moccasin"),
    named(0xFFDEAD, "Navajo White"),
    named(0xFDF5E6, "Old Lace"),
    named(0x6B8E23, "Olivedrab"),
    named(0xFFA500, "Orange"),
    named(0xFF4500, "Orange Red"),
    named(0xDA70D6, "Orchid"),
    named(0xEEE8AA, "Pale Goldenrod"),
    named(0x98FB98, "Pale Green"),
    named(0xAFEEEE, "Pale Turquoise"),
    named(0xDB7093, "Pale Violet Red"),
    named(0xFFEFD5, "Papaya Whip"),
    named(0xFFDAB9, "Peach Puff"),
    named(0xCD853F, "Peru"),
    named(0xFFC0CB, "Pink"),
    named(0xDDA0DD, "Plum"),
    named(0xB0E0E6, "Powder Blue"),
    named(0xBC8F8F, "Rosy Brown"),
    named(0x4169E1, "Royal Blue"),
    named(0x8B4513, "Saddle Brown"),
    named(0xFA8072, "Salmon"),
    named(0xF4A460, "Sandy Brown"),
    named(0x2E8B57, "Sea Green"),
    named(0xFFF5EE, "Sea Shell"),
    named(0xA0522D, "Sienna"),
    named(0x6A5ACD, "Slate Blue"),
    named(0x708090, "Slate Gray"),
    named(0xFFFAFA, "Snow"),
    named(0x00FF7F, "Spring Green"),
    named(0x4682B4, "Steel Blue"),
    named(0xD2B48C, "Tan"),
    named(0xD8BFD8, "Thistle"),
    named(0xFF6347, "Tomato"),
    named(0x40E0D0, "Turquoise"),
    named(0xEE82EE, "Violet"),
    named(0xF5DEB3, "Wheat"),
    named(0xF5F5F5, "Whitesmoke"),
    named(0x9ACD32, "Yellow Green"),
    named(0x00FFFF, "Aqua"),
    named(0x000000, "Black"),
    named(0x0000FF, "Blue"),
    named(0x606060, "Dark Gray"),
    named(0xFF00FF, "Fuschia"),
    named(0x808080, "Gray"),
    named(0x008000, "Green"),
    named(0x00FF00, "Lime"),
    named(0x800000, "Maroon"),
    named(0x000080, "Navy"),
    named(0x808000, "Olive"),
    named(0x800080, "Purple"),
    named(0xFF0000, "Red"),
    named(0x008080, "Teal"),
    named(0xFFFFFF, "White"),
    named(0xFFFF00, "Yellow"),
}};

} // namespace zorvex
