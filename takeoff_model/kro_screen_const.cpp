/*
 * Sorts drawing files into kinds by extension, names viewer types, limits the scale at which PDF
 * pages are rendered, and converts fonts to a style number and to a line of text and back. The
 * functions keep no state between calls. The two font text functions form a pair that relies on
 * field position alone, so a change of order in one must be made in the other.
 */
#include "takeoff_model/kro_screen_const.h"

#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"
#include "takeoff_model/stored_fields.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace zorvex {

namespace {

// The open-dialog filter texts the kinds were always looked up in.
const char* const CadExtensions = "*.dwg;*.dxf,*.plt;*.hgl;*.hg;*.hpg;*.plo;*.hp;*.hp1,*.hp;*.hpgl2;*.gl2;*.prn;*.spl";
const char* const DwfExtensions = "*.dwf";
const char* const PdfExtensions = "*.pdf";

// The lists mix commas and semicolons, so commas are turned into semicolons before splitting.
// Dropping the star leaves the extension with its dot, and the whole of it must match: ".hp"
// matches "*.hp" but not "*.hpg". The caller passes lower case, as the masks are written.
bool extensionIn(const char* list, const QString& extension)
{
    QString masks = QString::fromLatin1(list);
    masks.replace(u',', u';');
    for (const QString& mask : masks.split(u';', Qt::SkipEmptyParts)) {
        if (mask.mid(1) == extension)
            return true;
    }
    return false;
}

} // namespace

TzxFileType FileKindFromExtension(const QString& FileName)
{
    const QString extension = extractFileExt(FileName).toLower();
    if (extension.isEmpty())
        return zxft_LEAD;
    if (extensionIn(CadExtensions, extension))
        return zxft_CAD;
    if (extensionIn(DwfExtensions, extension))
        return zxft_CAD2;
    if (extensionIn(PdfExtensions, extension))
        return zxft_PDF;
    return zxft_LEAD;
}

// Takes a plain number, so values outside the enumeration are accepted and also end as "Unknown".
QString ViewerTypeCaption(int ViewerType, bool VectorCaption)
{
    switch (ViewerType) {
    case tv_Default:
        return QStringLiteral("Default");
    case tv_Raster:
        return QStringLiteral("Raster");
    case tv_Acrobat:
        return QStringLiteral("Acrobat");
    case tv_CAD:
        return QStringLiteral("CAD");
    case tv_Vector:
        return VectorCaption ? QStringLiteral("Vector PDF") : QStringLiteral("PDF");
    case tv_RasterPDF:
        return QStringLiteral("Raster (PDF)");
    default:
        return QStringLiteral("Unknown");
    }
}

double CalcAcrobatMultiplier(int PageArea)
{
    // Also keeps the division below from meeting a zero or negative area.
    if (PageArea <= 0)
        return 1;
    // An area of 2080768 gives sqrt(4) = 2. A 612 by 792 page has 484704 pixels, which gives about
    // 4.14 and is cut to 3.
    const double m = static_cast<double>(roundHalfEven(std::sqrt(8323072.0 / PageArea) * 100)) / 100;
    return m > 3 ? 3 : m;
}

int FontStylesToGdiPlusStyle(const TFontStyles& Styles)
{
    if (Styles.StrikeOut)
        return 8;
    if (Styles.Underline)
        return 4;
    // Bold with italic gives 1 | 2 = 3; bold with underline has already returned 4.
    return (Styles.Bold ? 1 : 0) | (Styles.Italic ? 2 : 0);
}

QString FontToString(const TKroFont& Font)
{
    QString s;
    s += QString::number(Font.Charset);
    s += u',';
    // Written as a signed number, so a colour with its top bit set appears negative.
    s += QString::number(static_cast<std::int32_t>(Font.Color));
    s += u',';
    s += QString::number(Font.Height);
    s += u',';
    // The name is the one free-text field in the line, so it alone goes through lineSafe.
    s += stored::lineSafe(Font.Name);
    s += u',';
    s += QString::number(Font.Orientation);
    s += u',';
    s += QString::number(Font.Pitch);
    s += u',';
    s += QString::number(Font.Size);
    s += u',';
    s += stored::flag(Font.Style.Bold);
    s += u',';
    s += stored::flag(Font.Style.Italic);
    s += u',';
    s += stored::flag(Font.Style.Underline);
    s += u',';
    s += stored::flag(Font.Style.StrikeOut);
    return s;
}

void StringToFont(TKroFont& Font, const QString& Text)
{
    // Each call to next moves on by one field, so these lines must stay in the order FontToString
    // writes. The fallback numbers match the initial values of TKroFont. Pass a fresh font to get
    // exactly the stored styles.
    stored::FieldReader f(Text);
    Font.Charset = stored::toInt(f.next(), 1);
    Font.Color = static_cast<TColor>(stored::toInt(f.next(), 255));
    Font.Height = stored::toInt(f.next(), -10);
    Font.Name = f.next().toString();
    Font.Orientation = stored::toInt(f.next(), 0);
    Font.Pitch = stored::toInt(f.next(), 0);
    Font.Size = stored::toInt(f.next(), 12);
    // A style field cut off by a truncated text does not switch the style on.
    auto addStyle = [&f](bool& style) {
        QStringView field;
        if (f.next(field) && field != u"0")
            style = true;
    };
    addStyle(Font.Style.Bold);
    addStyle(Font.Style.Italic);
    addStyle(Font.Style.Underline);
    addStyle(Font.Style.StrikeOut);
}

} // namespace zorvex
