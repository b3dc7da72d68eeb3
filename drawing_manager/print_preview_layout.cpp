/*
 * Computes the preview's page geometry, scales and source regions from plain numbers, with no
 * state kept between calls. The layout turns printer dots into screen pixels through one ratio;
 * the fitting functions turn page dots into drawing units through the resolutions and the print
 * factor. Both region functions centre a span and let FitSpan push it back into the drawing.
 */
#include "drawing_manager/print_preview_layout.h"

#include "platform/core/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvex {

namespace {

// Integer arithmetic of printer dots widened, so that any metrics a printer reports stay defined.
int clampInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Round is half to even; Trunc cuts toward zero.
int Round(double v)
{
    return roundHalfEvenInt(v);
}

int Trunc(double v)
{
    return truncToInt(v);
}

QString inches(int dots, int ppi)
{
    if (ppi <= 0)
        return QStringLiteral("0");
    // Rounds to a tenth of an inch: 4961 dots at 600 per inch are 8.268, shown as 8.3.
    return formatGeneral(std::round(double(dots) / ppi * 10) / 10);
}

} // namespace

TKroPageLayout LayoutPreviewPage(const TKroPrinterDescription& Printer, const TKroPreviewMargins& Margins,
    bool Portrait, bool OrientationEnabled, const TKroPreviewWindow& Window)
{
    TKroPageLayout l;
    l.PPIX = std::max(0, Printer.ResolutionX);
    l.PPIY = std::max(0, Printer.ResolutionY);
    const int W = std::max(0, Printer.PhysicalWidth);
    const int H = std::max(0, Printer.PhysicalHeight);
    const int offX = std::max(0, Printer.OffsetLeft);
    const int offY = std::max(0, Printer.OffsetTop);
    const auto margin = [](double m) { return std::isfinite(m) && m > 0 ? m : 0.0; };
    const int mt = Round(l.PPIY * margin(Margins.Top));
    const int ml = Round(l.PPIX * margin(Margins.Left));
    const int mb = Round(l.PPIY * margin(Margins.Bottom));
    const int mr = Round(l.PPIX * margin(Margins.Right));
    if (Portrait) {
        l.Top = std::max(mt, offY);
        l.Left = std::max(ml, offX);
        l.Bottom = std::max(mb, offY);
        l.Right = std::max(mr, offX);
        l.PageWidth = clampInt(qint64(W) - l.Left - l.Right);
        l.PageHeight = clampInt(qint64(H) - l.Top - l.Bottom);
    } else {
        // Turned sideways, the paper's left edge falls on the top or bottom, so offX applies
        // there. A 5100 by 6600 sheet with margins of 300 dots and no larger offsets gives a page
        // 6000 wide and 4500 high.
        l.Top = std::max(mt, offX);
        l.Left = std::max(ml, offY);
        l.Bottom = std::max(mb, offX);
        l.Right = std::max(mr, offY);
        l.PageWidth = clampInt(qint64(H) - l.Left - l.Right);
        l.PageHeight = clampInt(qint64(W) - l.Top - l.Bottom);
    }

    // The window is 95 % of the screen high; the page fills what its chrome leaves.
    const int windowHeight = Round(0.95 * Window.ScreenHeight);
    double s = 0;
    if (Portrait) {
        // With a 1080-pixel screen and 126 pixels of chrome, the page gets 1026 - 126 = 900
        // pixels, so 6600 dots give 7.33 dots per pixel.
        s = double(H) / (windowHeight - Window.ChromeHeight);
    } else {
        const int L = Window.ScreenHeight > Window.ChromeHeight + 800 ? Window.ChromeHeight + 800 : Window.ScreenHeight;
        // Here the long side runs across, so the window's width comes out as L, at most the
        // screen's height. With chrome 120 high on a 1080-pixel screen, L is 920.
        s = double(H) / (L - Window.ChromeWidth);
    }
    // Chrome as large as the window would divide by zero or turn the scale negative; 1 keeps the
    // divisions below defined.
    l.ScrnToPrnt = std::isfinite(s) && s > 0 ? s : 1;
    const int paperW = Round((Portrait ? W : H) / l.ScrnToPrnt);
    const int paperH = Round((Portrait ? H : W) / l.ScrnToPrnt);
    l.WindowWidth = clampInt(qint64(Window.ChromeWidth) + paperW);
    l.WindowHeight = clampInt(qint64(Window.ChromeHeight) + paperH);
    l.PanelTop = Round(l.Top / l.ScrnToPrnt);
    l.PanelLeft = Round(l.Left / l.ScrnToPrnt);
    l.PanelBottom = Round(l.Bottom / l.ScrnToPrnt);
    l.PanelRight = Round(l.Right / l.ScrnToPrnt);
    const int areaW = std::max<qint64>(0, qint64(paperW) - l.PanelLeft - l.PanelRight);
    const int areaH = std::max<qint64>(0, qint64(paperH) - l.PanelTop - l.PanelBottom);
    l.PrintableArea = QSize(areaW, areaH);

    // The title block is one printed inch high; 7.5 inches wide at the right unless the area is
    // narrower than 8 inches.
    const int bottom = areaH;
    const int top = clampInt(qint64(bottom) - Trunc(l.PPIY / l.ScrnToPrnt));
    const int right = areaW;
    // With 7.5 printable inches the first test holds and the block starts at 0; with 10 it starts
    // 2.5 inches in.
    const int left = Trunc(8.0 * l.PPIX / l.ScrnToPrnt) >= areaW ? 0 : clampInt(qint64(right) - Trunc(7.5 * l.PPIX / l.ScrnToPrnt));
    l.TitleBlock = QRect(QPoint(left, top), QPoint(right, bottom));
    l.StyleRect = QRect(QPoint(0, 0), QPoint(areaW, top));

    QString suffix;
    if (!OrientationEnabled)
        suffix = QStringLiteral(" (Printer)");
    else
        suffix = Portrait ? QStringLiteral(" (Portrait)") : QStringLiteral(" (Landscape)");
    l.PaperText = QStringLiteral("Paper: ") + inches(W, l.PPIX) + QStringLiteral(" X ") + inches(H, l.PPIY) + suffix;
    return l;
}

double MarginFromText(const QString& Text, double Default)
{
    double v = 0;
    if (!tryParseReal(Text.trimmed(), v) || !std::isfinite(v) || v < 0)
        return Default;
    return v;
}

QString MarginToText(double Inches)
{
    return formatFixed(finiteOr(Inches, 0), 2);
}

QStringList ScaleListNames(const TScaleInfoArray& Table)
{
    QStringList names;
    for (auto it = Table.rbegin(); it != Table.rend(); ++it)
        if (!it->Scale.isEmpty())
            names << it->Scale;
    return names;
}

TScaleInfo ScaleRowNamed(const TScaleInfoArray& Table, const QString& Name)
{
    for (const TScaleInfo& row : Table)
        if (row.Scale == Name)
            return row;
    return TScaleInfo {};
}

TScaleInfo StartingScale(const TScaleInfoArray& Table, double Fit)
{
    // The first hit is the tightest fit only if the rows run from small to large factors. With 48,
    // 96 and 192 a Fit of 96 gives 192, since an equal factor does not count.
    for (const TScaleInfo& row : Table)
        if (!row.Scale.isEmpty() && row.Factor > Fit)
            return row;
    return TScaleInfo { QStringLiteral("Unscaled"), Fit };
}

double PrintAdjustFactor(double PrintFactor, int Units)
{
    return Units == 2 ? PrintFactor / 100 : PrintFactor / 12;
}

void FitSpan(double& Start, double& End, double Size, double Min, double Max)
{
    Start = std::max(Start, Min);
    End = Start + Size;
    // A span of 5 from 8 in a range of 0 to 10 becomes 5 to 10. A span of 15 is first pulled back
    // to -5, and the next block then moves it to 0 to 15.
    if (End > Max && Start > Min) {
        End = Max;
        Start = Max - Size;
    }
    if (Start < Min) {
        End += Min - Start;
        Start = Min;
    }
}

QRect FitViewToAspect(const QRect& View, double SourceWidth, double SourceHeight)
{
    const auto aspect = [](double w, double h) {
        const double a = w != 0 ? std::fabs(h / w) : 0;
        // Rounding to thousandths lets aspects that differ only slightly count as equal, which
        // leaves the view as it is.
        return std::isfinite(a) ? double(Round(1000 * a)) / 1000 : 0;
    };
    const double sa = aspect(SourceWidth, SourceHeight);
    const double va = aspect(View.width(), View.height());
    QRect r = View;
    if (sa <= 0)
        return r;
    // Centred within the view's own left and top, not from the page's origin.
    if (sa > va) {
        const int w = Round(View.height() / sa);
        // setLeft keeps the right edge and so changes the width, which is why setWidth follows. A
        // 400 by 300 view of a square source becomes 300 wide, 50 further right.
        r.setLeft(View.left() + (View.width() - w) / 2);
        r.setWidth(w);
    } else if (sa < va) {
        const int h = Round(View.width() * sa);
        r.setTop(View.top() + (View.height() - h) / 2);
        r.setHeight(h);
    }
    return r;
}

double FitPrintScale(const TKroFitInput& In)
{
    const double cw = In.ClientWidth;
    const double ch = In.ClientHeight;
    const double tf = In.TOFactor != 0 ? In.TOFactor : 1;
    double result = 0;
    if (In.CAD) {
        const double dx = In.MaxX - In.MinX;
        const double dy = In.MaxY - In.MinY;
        // The side with less room per drawing unit decides the scale. Height is counted less one
        // inch, the strip the title block takes in the page layout.
        if (std::fabs(ch / dy) > std::fabs(cw / dx))
            result = dx / (In.PageWidth * (In.XRes / In.PPIX) / tf);
        else
            result = dy / ((In.PageHeight - In.PPIY) * (In.YRes / In.PPIY) / tf);
    } else {
        // A takeoff smaller than two drawing inches is fitted as two inches.
        const double ey = std::max(In.MaxY - In.MinY, 2 * In.XRes);
        const double ex = std::max(In.MaxX - In.MinX, 2 * In.XRes);
        // A takeoff without height is fitted by width whatever the comparison says. With ex 3000,
        // XRes 200, PPIX 600, a page 4500 wide and tf 1, the factor is 3000 / 1500 = 2.
        if (!(std::fabs(ch / ey) > std::fabs(cw / ex)) && In.MinY != In.MaxY)
            result = ey / ((In.PageHeight - In.PPIY) * (In.YRes / In.PPIY) / tf);
        else
            result = ex / (In.PageWidth * (In.XRes / In.PPIX) / tf);
    }
    return std::isfinite(result) && result > 0 ? result : 1;
}

TKroRasterRegion RasterSourceRect(double CentreX, double CentreY, double Factor, double TOFactor, int DpiX, int PPIX,
    int PPIY, int PageWidth, int PageHeight, int DrawingWidth, int DrawingHeight)
{
    TKroRasterRegion r;
    r.AspectRatio = PageWidth > 0 ? double(PageHeight - PPIY) / PageWidth : 1;
    const double tf = TOFactor != 0 ? TOFactor : 1;
    // The printed width in drawing pixels: 150 / 600 * 4500 * 2 = 2250 for Factor 2 and tf 1.
    const double w = PPIX != 0 ? double(DpiX) / PPIX * PageWidth * (Factor / tf) : 0;
    const int wPx = Trunc(finiteOr(w, 0));
    const int hPx = Trunc(finiteOr(r.AspectRatio * w, 0));
    r.TooSmall = qint64(wPx) > 5 * qint64(PageWidth) && qint64(hPx) > 5 * qint64(PageHeight);
    double left = CentreX - wPx / 2;
    double top = CentreY - hPx / 2;
    double right = 0;
    double bottom = 0;
    FitSpan(left, right, wPx, 0, DrawingWidth);
    FitSpan(top, bottom, hPx, 0, DrawingHeight);
    r.Rect = TFRect { left, top, 0, right, bottom, 0 };
    return r;
}

TKroCADRegion CADSourceRect(double CentreX, double CentreY, double Factor, double TOFactor, double XRes, int PPIX,
    int PPIY, int PageWidth, int PageHeight, const TFRect& Drawing)
{
    TKroCADRegion r;
    const double tf = TOFactor != 0 ? TOFactor : 1;
    // Drawing units for one printer dot; a zero PPIX gives 0 rather than infinity.
    r.Scale = finiteOr((XRes / PPIX) * (Factor / tf), 0);
    const double w = finiteOr(PageWidth * (XRes / PPIX) * (Factor / tf), 0);
    const double h = finiteOr((PageHeight - PPIY) * (XRes / PPIY) * (Factor / tf), 0);
    double left = CentreX - w / 2;
    double right = 0;
    FitSpan(left, right, w, std::min(Drawing.Left, Drawing.Right), std::max(Drawing.Left, Drawing.Right));
    // With Y up the span starts at the bottom, so a region taller than the drawing begins at the
    // drawing's lower edge and runs past the top.
    double bottom = CentreY - h / 2;
    double top = 0;
    FitSpan(bottom, top, h, std::min(Drawing.Bottom, Drawing.Top), std::max(Drawing.Bottom, Drawing.Top));
    r.Rect = TFRect { left, top, 0, right, bottom, 0 };
    return r;
}

TKroMarginChoice WithholdMarginSizes(double OffsetInches, int Checked)
{
    TKroMarginChoice c;
    c.Checked = Checked;
    // A non-finite offset counts as 1 inch, which withholds all three sizes, since the tests below
    // are strict.
    const double x = std::isfinite(OffsetInches) ? OffsetInches : 1;
    if (x > 0.25 && c.Checked == 0)
        c.Checked = 1;
    c.Enabled[0] = x < 0.25;
    // Follows the first step, so the check can move twice: an offset of 0.6 takes it from 0 to 1
    // and then to 2.
    if (x > 0.5 && c.Checked == 1)
        c.Checked = 2;
    c.Enabled[1] = x < 0.5;
    c.Enabled[2] = x < 1;
    return c;
}

int MarginSizeIndex(double Margin)
{
    if (Margin == 0.25)
        return 0;
    if (Margin == 0.5)
        return 1;
    return 2;
}

double MarginOfSize(int Index)
{
    if (Index == 0)
        return 0.25;
    if (Index == 2)
        return 1.0;
    // Other margins do not survive a round trip: 0.75 has index 2, which gives 1.0.
    return 0.5;
}

} // namespace zorvex
