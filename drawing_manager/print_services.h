#pragma once

#include <QString>

namespace zorvex {

class TKroCustomDrawList;

// Page margins in inches, in the order the print previews answer them.
struct TKroPrinterMargins {
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
};

// The margins a report page uses: left and top at least the printer's physical offsets (which
// swap in landscape), right and bottom taken from left and top when they are not above 0.
TKroPrinterMargins AdjustPrinterMargins(
    const TKroPrinterMargins& Requested, double OffsetX, double OffsetY, bool Landscape);

// Margins of a report page on its portrait paper, in inches.
struct TKroReportMargins {
    double Top = 0;
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
};

// The paper margins of content margins (as AdjustPrinterMargins gives them): the same in portrait;
// in landscape the content is turned a quarter turn anticlockwise onto the paper, so the paper's
// top, left, bottom and right margins are the content's right, top, left and bottom margins. Each
// is then raised to at least the printer's unprintable band at that edge of the paper (Bands, in
// inches), so that nothing is clipped at any edge.
TKroReportMargins PaperMargins(const TKroPrinterMargins& Content, bool Landscape, const TKroReportMargins& Bands);

// The content margins of paper margins: the inverse of the turn PaperMargins applies.
TKroPrinterMargins ContentMargins(const TKroReportMargins& Paper, bool Landscape);

// Pixels per inch of a report page: its height in pixels over the page length in inches, halves
// to even; 0 for a page without length.
int ReportPixelsPerInch(double ReportHeight, double PageLength);

// What a print preview answers to the engine it prints with.
class TKroPrintPreviewServices {
public:
    virtual ~TKroPrintPreviewServices() = default;
    virtual TKroPrinterMargins PrinterMargins() = 0;
    virtual QString PointText(int StyleIndex) = 0;
};

void BindPrintPreview(TKroCustomDrawList& Engine, TKroPrintPreviewServices& Preview);

} // namespace zorvex
