/*
 * Converts margins between the paper and the content turned on it, and connects a preview to the
 * drawing engine. Landscape content has its right edge at the paper's top, and the two turning
 * functions must stay each other's inverse apart from the unprintable bands.
 */
#include "drawing_manager/print_services.h"

#include "platform/core/number_text.h"
#include "takeoff_model/custom_draw_list.h"

#include <algorithm>

namespace zorvex {

TKroPrinterMargins AdjustPrinterMargins(
    const TKroPrinterMargins& Requested, double OffsetX, double OffsetY, bool Landscape)
{
    // The offsets belong to the unturned paper, so they trade places before being compared.
    if (Landscape)
        std::swap(OffsetX, OffsetY);
    TKroPrinterMargins m = Requested;
    m.Top = std::max(m.Top, OffsetY);
    m.Left = std::max(m.Left, OffsetX);
    // Runs after Left was raised: a request of Left 0.1 and Right 0 with OffsetX 0.25 gives 0.25
    // for both.
    if (!(m.Right > 0))
        m.Right = m.Left;
    if (!(m.Bottom > 0))
        m.Bottom = m.Top;
    return m;
}

TKroReportMargins PaperMargins(const TKroPrinterMargins& Content, bool Landscape, const TKroReportMargins& Bands)
{
    TKroReportMargins m;
    if (Landscape)
        m = { Content.Right, Content.Top, Content.Left, Content.Bottom };
    else
        m = { Content.Top, Content.Left, Content.Bottom, Content.Right };
    // The bands are given for the paper's own edges, so they apply after the turn.
    m.Top = std::max(m.Top, Bands.Top);
    m.Left = std::max(m.Left, Bands.Left);
    m.Bottom = std::max(m.Bottom, Bands.Bottom);
    m.Right = std::max(m.Right, Bands.Right);
    return m;
}

TKroPrinterMargins ContentMargins(const TKroReportMargins& Paper, bool Landscape)
{
    TKroPrinterMargins m;
    if (Landscape) {
        m.Right = Paper.Top;
        m.Top = Paper.Left;
        m.Left = Paper.Bottom;
        m.Bottom = Paper.Right;
    } else {
        m.Top = Paper.Top;
        m.Left = Paper.Left;
        m.Bottom = Paper.Bottom;
        m.Right = Paper.Right;
    }
    return m;
}

int ReportPixelsPerInch(double ReportHeight, double PageLength)
{
    return PageLength > 0 ? roundHalfEvenInt(ReportHeight / PageLength) : 0;
}

void BindPrintPreview(TKroCustomDrawList& Engine, TKroPrintPreviewServices& Preview)
{
    // The handlers keep this pointer, so Preview must stay alive as long as Engine may call them.
    TKroPrintPreviewServices* preview = &Preview;
    Engine.OnGetPrinterMargins = [preview](double& Left, double& Right, double& Top, double& Bottom, TSender) {
        const TKroPrinterMargins m = preview->PrinterMargins();
        Left = m.Left;
        Right = m.Right;
        Top = m.Top;
        Bottom = m.Bottom;
    };
    Engine.OnGetPointText
        = [preview](int StyleIndex, QString& Text, TSender) { Text = preview->PointText(StyleIndex); };
}

} // namespace zorvex
