#include "drawing_manager/print_services.h"

#include "platform/core/number_text.h"
#include "takeoff_model/custom_draw_list.h"

#include <algorithm>

namespace zorvex {

TKroPrinterMargins AdjustPrinterMargins(
    const TKroPrinterMargins& Requested, double OffsetX, double OffsetY, bool Landscape)
{
    if (Landscape)
        std::swap(OffsetX, OffsetY);
    TKroPrinterMargins m = Requested;
    m.Top = std::max(m.Top, OffsetY);
    m.Left = std::max(m.Left, OffsetX);
    if (!(m.Right > 0))
        m.Right = m.Left;
    if (!(m.Bottom > 0))
        m.Bottom = m.Top;
    return m;
}

int ReportPixelsPerInch(double ReportHeight, double PageLength)
{
    return PageLength > 0 ? roundHalfEvenInt(ReportHeight / PageLength) : 0;
}

void BindPrintPreview(TKroCustomDrawList& Engine, TKroPrintPreviewServices& Preview)
{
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
