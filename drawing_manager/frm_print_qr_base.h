#pragma once

#include "drawing_manager/print_services.h"
#include "takeoff_model/report_page.h"

#include <QRect>

class QPainter;

namespace zorvex {

// What a report page reads of its printer: copies, resolution, the paper in dots, the unprintable
// band at each edge of the paper in dots (the printable area against the paper) and the colours
// the printer shows. Read from the printer; tests give their own.
struct TKroPrinterDescription {
    int Copies = 1;
    int ResolutionX = 600;
    int ResolutionY = 600;
    int PhysicalWidth = 5100;
    int PhysicalHeight = 6600;
    int OffsetLeft = 0;
    int OffsetTop = 0;
    int OffsetRight = 0;
    int OffsetBottom = 0;
    // -1 unlimited; 2 for a printer that prints black only.
    int Colors = -1;
};

// The one-sheet report page through which the engine prints a page or exports it to PDF: the paper
// stays portrait; the page lays itself out for the printer (SetupPageSize), fits its image to the
// printable band (FitImageToPage) and hands the engine the band to paint (OnPrintQRep).
class TfrmPrintQRBase : public TKroReportPage {
public:
    // The layout of the last SetupPageSize and FitImageToPage: copies, the paper in inches, the
    // margins on the paper in inches, and the image (the band) in device pixels.
    int Copies = 1;
    double PageLength = 11;
    double PageWidth = 8.5;
    TKroReportMargins ReportMargins;
    double BandHeight = 0;
    double BandWidth = 0;

    // The page image's painter while OnPrintQRep runs; none otherwise.
    QPainter* ImageCanvas() const { return imageCanvas_; }
    QRect ImageRect() const { return imageRect_; }
    // The report's height in pixels over the page length in inches.
    int QRepPPI() const { return ReportPixelsPerInch(static_cast<double>(printer_.PhysicalHeight), PageLength); }
    const TKroPrinterDescription& PrinterDescription() const { return printer_; }

    // Lays the page out for the printer described by PrinterDescription: copies, paper size, the
    // margins raised to the unprintable band and turned for landscape content.
    virtual void SetupPageSize(bool Landscape) = 0;
    // The band is the paper less the margins; the image fills it.
    virtual void FitImageToPage() = 0;

protected:
    // SetupPageSize, FitImageToPage, then OnPrintQRep with the band of Canvas (a painter on the
    // whole paper at the printer's resolution).
    void printBand(QPainter& Canvas);

    TKroPrinterDescription printer_;
    QPainter* imageCanvas_ = nullptr;
    QRect imageRect_;
};

} // namespace zorvex
