/*
 * Lays out one sheet from a printer description and paints it through printBand, either on a
 * QPrinter or into a PDF held in memory. Print and ExportToFilter run the same sequence: fill
 * printer_, call SetupPageSize for paper size and margins in inches, then FitImageToPage for the
 * pixel rectangle, and only then open a painter. Each step reads what the one before left in the
 * object's fields, so the order is fixed. Landscape affects only the margin calculations here; the
 * paper handed to Qt stays portrait.
 */
#include "drawing_manager/frm_print_qr_a_port.h"

#include "platform/core/exception.h"
#include "platform/core/number_text.h"
#include "platform/core/safe_file.h"
#include "platform/pdf/pdf_object.h"
#include "platform/pdf/pdf_rewrite.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <string>

namespace zorvex {

namespace {

// Width and length are passed through unswapped. Full page mode with zero margins puts the
// painter's origin at the paper's corner rather than inside the printer's unprintable bands.
QPageLayout portraitPaper(double WidthInches, double LengthInches)
{
    QPageLayout layout(QPageSize(QSizeF(WidthInches, LengthInches), QPageSize::Inch), QPageLayout::Portrait,
        QMarginsF(), QPageLayout::Inch);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// The local QFile closes on return, so the old file is no longer held open when ExportToFilter
// replaces it.
QByteArray readExisting(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot add a page to \"%1\": %2.").arg(FileName, file.errorString()));
    return file.readAll();
}

} // namespace

// Changes the printer it reads: orientation is forced to portrait first, so width and height come
// back unswapped. Letter paper at 600 dpi gives 5100 by 6600 pixels.
TKroPrinterDescription TfrmPrintQR_A_Port::Describe(QPrinter& Printer)
{
    Printer.setPageOrientation(QPageLayout::Portrait);
    TKroPrinterDescription d;
    d.Copies = std::max(1, Printer.copyCount());
    const int resolution = std::max(1, Printer.resolution());
    d.ResolutionX = resolution;
    d.ResolutionY = resolution;
    QPageLayout layout = Printer.pageLayout();
    // minimumMargins answers in the layout's own units, so without this the bands would not be
    // inches when multiplied by the resolution.
    layout.setUnits(QPageLayout::Inch);
    const QRectF paper = layout.fullRect(QPageLayout::Inch);
    d.PhysicalWidth = roundHalfEvenInt(paper.width() * resolution);
    d.PhysicalHeight = roundHalfEvenInt(paper.height() * resolution);
    const QMarginsF bands = layout.minimumMargins();
    d.OffsetLeft = roundHalfEvenInt(bands.left() * resolution);
    d.OffsetTop = roundHalfEvenInt(bands.top() * resolution);
    d.OffsetRight = roundHalfEvenInt(bands.right() * resolution);
    d.OffsetBottom = roundHalfEvenInt(bands.bottom() * resolution);
    d.Colors = Printer.colorMode() == QPrinter::GrayScale ? 2 : -1;
    return d;
}

// An index outside the list, negative included, falls back to the default printer.
bool TfrmPrintQR_A_Port::selectPrinter(QPrinter& Printer) const
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    const QPrinterInfo info
        = PrinterIndex >= 0 && PrinterIndex < printers.size() ? printers[PrinterIndex] : QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    Printer.setPrinterName(info.printerName());
    return true;
}

// Needs printer_ filled beforehand. The resolution is raised to at least 1 so the divisions hold
// for an empty description.
void TfrmPrintQR_A_Port::SetupPageSize(bool Landscape)
{
    const TKroPrinterDescription& p = printer_;
    const double ppiX = std::max(1, p.ResolutionX);
    const double ppiY = std::max(1, p.ResolutionY);
    Copies = p.Copies;
    const TKroPrinterMargins content = AdjustPrinterMargins(
        { MarginLeft, MarginRight, MarginTop, MarginBottom }, p.OffsetLeft / ppiX, p.OffsetTop / ppiY, Landscape);
    PageLength = p.PhysicalHeight / ppiY;
    PageWidth = p.PhysicalWidth / ppiX;
    // Filled by position as top, left, bottom, right, unlike the left, right, top, bottom order
    // used above.
    const TKroReportMargins bands { p.OffsetTop / ppiY, p.OffsetLeft / ppiX, p.OffsetBottom / ppiY,
        p.OffsetRight / ppiX };
    ReportMargins = PaperMargins(content, Landscape, bands);
    const TKroPrinterMargins raised = ContentMargins(ReportMargins, Landscape);
    // Overwrites the margins that were passed in, so a second call starts from these results, not
    // from the caller's original values.
    MarginLeft = raised.Left;
    MarginRight = raised.Right;
    MarginTop = raised.Top;
    MarginBottom = raised.Bottom;
}

// On Letter paper with 0.25 inch report margins at 600 dpi, the band is 8 by 10.5 inches and the
// rectangle 4800 by 6300 pixels. Margins that use up the paper raise an exception before any
// painter is opened.
void TfrmPrintQR_A_Port::FitImageToPage()
{
    BandHeight = PageLength - ReportMargins.Top - ReportMargins.Bottom;
    BandWidth = PageWidth - ReportMargins.Left - ReportMargins.Right;
    const int width = roundHalfEvenInt(BandWidth * printer_.ResolutionX);
    const int height = roundHalfEvenInt(BandHeight * printer_.ResolutionY);
    if (width <= 0 || height <= 0)
        throw Exception(QStringLiteral("The page margins leave no room to print on."));
    imageRect_ = QRect(0, 0, width, height);
}

void TfrmPrintQR_A_Port::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!PrintToFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrintToFile);
    } else if (!selectPrinter(printer)) {
        throw Exception(QStringLiteral("There is no printer to print on."));
    }
    // Read after the output format is set, so printing to a file describes the PDF output and not
    // a physical printer.
    printer_ = PrinterOverride ? *PrinterOverride : Describe(printer);
    SetupPageSize(Landscape);
    FitImageToPage();
    // An override may carry another resolution; the device must use the same one, as imageRect_
    // was computed in those pixels.
    printer.setResolution(printer_.ResolutionX);
    printer.setCopyCount(Copies);
    printer.setFullPage(true);
    printer.setPageLayout(portraitPaper(PageWidth, PageLength));
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw Exception(PrintToFile.isEmpty()
                ? QStringLiteral("The printer \"%1\" cannot be used.").arg(printer.printerName())
                : QStringLiteral("Cannot print to \"%1\".").arg(PrintToFile));
    }
    printBand(painter);
    painter.end();
}

void TfrmPrintQR_A_Port::ExportToFilter(const QString& FileName, bool Compress, bool Append)
{
    // An override is used as it stands, at its own resolution; ExportResolution applies only to
    // the other branch.
    if (PrinterOverride) {
        printer_ = *PrinterOverride;
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer_ = selectPrinter(printer) ? Describe(printer) : TKroPrinterDescription();
        // The page is laid out at the export's resolution, on the printer's paper.
        const double scaleX = static_cast<double>(ExportResolution) / printer_.ResolutionX;
        // Both scales are taken before the resolutions are overwritten below. A 300 dpi
        // description exported at 600 doubles 2550 by 3300 pixels to 5100 by 6600, leaving the
        // size in inches unchanged.
        const double scaleY = static_cast<double>(ExportResolution) / printer_.ResolutionY;
        printer_.PhysicalWidth = roundHalfEvenInt(printer_.PhysicalWidth * scaleX);
        printer_.PhysicalHeight = roundHalfEvenInt(printer_.PhysicalHeight * scaleY);
        printer_.OffsetLeft = roundHalfEvenInt(printer_.OffsetLeft * scaleX);
        printer_.OffsetRight = roundHalfEvenInt(printer_.OffsetRight * scaleX);
        printer_.OffsetTop = roundHalfEvenInt(printer_.OffsetTop * scaleY);
        printer_.OffsetBottom = roundHalfEvenInt(printer_.OffsetBottom * scaleY);
        printer_.ResolutionX = ExportResolution;
        printer_.ResolutionY = ExportResolution;
        // Drops the two-colour value Describe gives for a greyscale printer, so that setting
        // doesn't carry into the export.
        printer_.Colors = -1;
    }
    SetupPageSize(Landscape);
    FitImageToPage();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is read, so the bytes taken below
        // are a finished PDF.
        QPdfWriter writer(&buffer);
        writer.setResolution(printer_.ResolutionX);
        writer.setPageLayout(portraitPaper(PageWidth, PageLength));
        writer.setCreator(QStringLiteral("Zorvex"));
        writer.setTitle(QFileInfo(FileName).completeBaseName());
        QPainter painter;
        if (!painter.begin(&writer))
            throw Exception(QStringLiteral("Cannot export to \"%1\".").arg(FileName));
        printBand(painter);
        painter.end();
    }
    std::string bytes = buffer.data().toStdString();
    try {
        // With no file there yet, Append has no effect and the new page stands alone.
        // Uncompressing comes second so that it covers the earlier pages too.
        if (Append && QFileInfo::exists(FileName))
            bytes = AppendPdfPages(readExisting(FileName).toStdString(), bytes);
        if (!Compress)
            bytes = RewritePdf(bytes, false);
    } catch (const PdfError& e) {
        throw Exception(QStringLiteral("Cannot export to \"%1\": %2").arg(FileName, e.message()));
    }
    // Failures up to here throw before the target is touched, leaving an existing file as it was.
    writeFileAtomically(FileName, QByteArray::fromStdString(bytes));
}

// Configure is kept inside the returned factory and runs again for every page, so whatever it
// captures by reference must outlive the factory. An empty one is skipped.
TKroReportPageFactory TfrmPrintQR_A_Port::Factory(std::function<void(TfrmPrintQR_A_Port&)> Configure)
{
    return [Configure = std::move(Configure)]() -> std::unique_ptr<TKroReportPage> {
        auto page = std::make_unique<TfrmPrintQR_A_Port>();
        if (Configure)
            Configure(*page);
        return page;
    };
}

} // namespace zorvex
