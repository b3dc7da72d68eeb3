/*
 * Prepares a report page for its printer, fits the image to the band and then calls the paint
 * handler, whose origin is the band's corner.
 */
#include "drawing_manager/frm_print_qr_base.h"

#include "platform/core/number_text.h"

#include <QPainter>

namespace zorvex {

void TfrmPrintQRBase::printBand(QPainter& Canvas)
{
    SetupPageSize(Landscape);
    FitImageToPage();
    if (!OnPrintQRep)
        return;
    Canvas.save();
    Canvas.translate(roundHalfEvenInt(ReportMargins.Left * printer_.ResolutionX),
        roundHalfEvenInt(ReportMargins.Top * printer_.ResolutionY));
    Canvas.setClipRect(QRect(QPoint(0, 0), imageRect_.size()));
    // The destructor also runs if the handler throws, so imageCanvas_ does not outlive the call.
    struct Release {
        TfrmPrintQRBase& page;
        QPainter& canvas;
        ~Release()
        {
            page.imageCanvas_ = nullptr;
            canvas.restore();
        }
    } release { *this, Canvas };
    imageCanvas_ = &Canvas;
    TKroReportImage image { &Canvas, imageRect_, printer_.Colors };
    OnPrintQRep(image, QRepPPI(), this);
}

} // namespace zorvex
