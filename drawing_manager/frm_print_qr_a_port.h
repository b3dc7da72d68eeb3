#pragma once

#include "drawing_manager/frm_print_qr_base.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;

namespace zorvex {

// The report page that is created: one sheet on a QPrinter (the printer at PrinterIndex among the
// system's printers, else the default one) or exported to PDF through QPdfWriter. An export takes
// the paper and unprintable bands of that printer when there is one (Letter without), at
// ExportResolution; the file is written through qpdf when it is to be uncompressed or holds pages
// from before, and replaces the old file only once it is complete.
class TfrmPrintQR_A_Port : public TfrmPrintQRBase {
public:
    // Used instead of what the printer reports (paper, bands, colours).
    std::optional<TKroPrinterDescription> PrinterOverride;
    // Print into this PDF file through the printer's PDF output instead of on a printer.
    QString PrintToFile;
    int ExportResolution = 600;

    void SetupPageSize(bool Landscape) override;
    void FitImageToPage() override;
    void Print() override;
    void ExportToFilter(const QString& FileName, bool Compress, bool Append = false) override;

    // A factory for the engine; Configure sees each page before it is used.
    static TKroReportPageFactory Factory(std::function<void(TfrmPrintQR_A_Port&)> Configure = {});
    // The description of a printer as the report page reads it.
    static TKroPrinterDescription Describe(QPrinter& Printer);

private:
    // The printer at PrinterIndex, else the default printer; false when the system has none.
    bool selectPrinter(QPrinter& Printer) const;
};

} // namespace zorvex
