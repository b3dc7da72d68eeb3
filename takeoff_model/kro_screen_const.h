#pragma once

#include "platform/core/win_color.h"

#include <QString>

#include <cstdint>
#include <vector>

// The small shared vocabulary of the screen side: file kinds, viewer types, scroll directions,
// the PDF layer row map, the PDF render multiplier and the one-line text form of a font.
namespace zorvex {

enum TzxFileType { zxft_Unknown, zxft_LEAD, zxft_CAD, zxft_PDF, zxft_CAD2 };

// Stored as its number in the drawing entry.
enum TKroViewerType {
    tv_Default,
    tv_Raster,
    tv_Acrobat,
    tv_CAD,
    tv_Unknown,
    tv_Vector,
    tv_RFU,
    tv_RasterPDF,
    tv_RasterPDF_L
};

enum TKroScrollDir { sm_Left, sm_Right, sm_Up, sm_Down };
// A set of scroll directions, one bit per TKroScrollDir.
using TKroScrollMode = std::uint8_t;
constexpr TKroScrollMode scrollModeOf(TKroScrollDir Dir)
{
    return static_cast<TKroScrollMode>(1u << Dir);
}
constexpr bool hasScrollDir(TKroScrollMode Mode, TKroScrollDir Dir)
{
    return (Mode & scrollModeOf(Dir)) != 0;
}

// A PDF optional-content group (or CAD layer index) and the layer number of its row.
struct TOCGArrayEntry {
    std::int32_t OCG = 0;
    std::int32_t Layer = 0;
};
using TOCGArray = std::vector<TOCGArrayEntry>;

// The kind of a drawing file by its extension (any letter case). Only whole extensions match;
// anything unknown, and a name without extension, is a raster file.
TzxFileType FileKindFromExtension(const QString& FileName);

// "Vector PDF" or "PDF" for tv_Vector by VectorCaption; "Unknown" for the unused values.
QString ViewerTypeCaption(int ViewerType, bool VectorCaption);

// The largest multiplier at which a page rendered at 72 dpi times it stays within 8,323,072
// pixels: sqrt(8323072 / PageArea) rounded to 2 decimals, at most 3. A page without a size gives 1.
double CalcAcrobatMultiplier(int PageArea);

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

// GDI+ style number: 8 strike-out, else 4 underline, else 1 bold | 2 italic. Strike-out and
// underline each replace the other styles, as the annotations were always drawn.
int FontStylesToGdiPlusStyle(const TFontStyles& Styles);

// A font as annotations and the title block store it. Kept as its stored fields; painting code
// turns it into a QFont (Size in points governs; Height is kept so the text round-trips).
struct TKroFont {
    int Charset = 1;
    TColor Color = 255;
    int Height = -10; // negative: character height
    QString Name;
    int Orientation = 0; // tenths of a degree
    int Pitch = 0; // 0 default, 1 variable, 2 fixed
    int Size = 12;
    TFontStyles Style;

    friend bool operator==(const TKroFont&, const TKroFont&) = default;
};

// Charset, colour, height, name, orientation, pitch, size, bold, italic, underline, strike-out.
QString FontToString(const TKroFont& Font);
// Applies the fields of Text; a missing or unreadable field takes its default. A style present and
// not exactly "0" is switched on; styles already on stay on, missing ones are not added.
void StringToFont(TKroFont& Font, const QString& Text);

} // namespace zorvex
