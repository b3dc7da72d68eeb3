#pragma once

#include "foundation/base_const.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

// The two seams through which the engine prints without painting itself: the report page it prints
// on (supplied by the printing subsystem through a factory the owner sets) and what paints a page
// (the painting library's printer).
namespace zorvex {

// The page image the report hands the engine: a painter whose origin is the top-left corner of the
// printable band, the band in device pixels (the paper stays portrait), and how many colours the
// device shows (-1 for unlimited).
struct TKroReportImage {
    QPainter* Canvas = nullptr;
    QRect Rect;
    int Colors = -1;
};

// Fired once per printed page with the page image and the report's pixels per inch.
using TPrintQRepEvent = std::function<void(TKroReportImage& QRImage, int PPI, TSender Sender)>;

// A one-sheet report page for one print job. Margins are in inches of the content: in landscape
// the content is turned a quarter turn anticlockwise onto portrait paper and only the margins turn
// with it. A right or bottom margin of 0 or less takes the left or top margin.
class TKroReportPage {
public:
    virtual ~TKroReportPage() = default;

    // A position in the system's printer list; -1 the default printer.
    int PrinterIndex = -1;
    // Metafile printing has no counterpart here; kept for callers that set it.
    bool PrintMetaFiles = false;
    bool Landscape = false;
    double MarginTop = 0;
    double MarginLeft = 0;
    double MarginRight = 0;
    double MarginBottom = 0;
    TPrintQRepEvent OnPrintQRep;

    // Prints the page on the printer. Printer errors raise.
    virtual void Print() = 0;
    // Writes the page as a PDF file, its content streams compressed or not; with Append the page
    // is added after the pages the file already holds. The file is replaced only once the whole
    // document is written; a failure raises an error naming the file and leaves it as it was.
    virtual void ExportToFilter(const QString& FileName, bool Compress, bool Append = false) = 0;
};

// Creates the report page of one print job.
using TKroReportPageFactory = std::function<std::unique_ptr<TKroReportPage>()>;

// Paints what the engine prints and previews: the painting library's printer attaches itself to an
// engine as its page painter.
class TKroPagePainter {
public:
    virtual ~TKroPagePainter() = default;
    // Paints the current print job's page onto the report's image.
    virtual void PaintPageImage(TKroReportImage& QRImage, int PPI) = 0;
    // Paints every cell of the current drawing on the engine's canvas as the print preview shows it.
    virtual void NewPreview(bool bRotate) = 0;
    // Paints the engine's PrintCells fitted to its linked control.
    virtual void Preview() = 0;
};

} // namespace zorvex
