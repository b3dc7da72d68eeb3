#pragma once

#include "drawing_manager/frm_print_qr_base.h"
#include "foundation/base_const.h"
#include "foundation/real_point.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

// The arithmetic of the print preview and its margins dialog, apart from any widget: the page
// laid out from the printer's metrics and the margins, the scale list and the starting scale,
// fitting spans and aspects, and which margin sizes a printer allows.
namespace zorvex {

// Margins of the preview in inches; the bottom always follows the right.
struct TKroPreviewMargins {
    double Top = 0.5;
    double Left = 0.5;
    double Right = 0.5;
    double Bottom = 0.5;
};

// What the window around the page takes: its chrome beside and above the page panel, and the
// screen.
struct TKroPreviewWindow {
    int ScreenWidth = 1920;
    int ScreenHeight = 1080;
    int ChromeWidth = 0;
    int ChromeHeight = 0;
};

// The laid-out page: margins in printer dots (each at least the printer's offset), the printable
// page in dots, printer dots per screen pixel, the window and margin-panel sizes in screen pixels,
// the printable area in screen pixels, the title block and legend areas within it, and the paper
// text of the status bar.
struct TKroPageLayout {
    int PPIX = 0;
    int PPIY = 0;
    int Top = 0;
    int Left = 0;
    int Bottom = 0;
    int Right = 0;
    int PageWidth = 0;
    int PageHeight = 0;
    double ScrnToPrnt = 1;
    int WindowWidth = 0;
    int WindowHeight = 0;
    int PanelTop = 0;
    int PanelLeft = 0;
    int PanelBottom = 0;
    int PanelRight = 0;
    QSize PrintableArea;
    QRect TitleBlock;
    QRect StyleRect;
    QString PaperText;
};

// Lays the page out. The printer stays portrait: a landscape sheet swaps the paper's sides and
// the offsets. OrientationEnabled false reports " (Printer)". Zero or negative metrics give an
// empty page rather than a failure; margins are never negative.
TKroPageLayout LayoutPreviewPage(const TKroPrinterDescription& Printer, const TKroPreviewMargins& Margins,
    bool Portrait, bool OrientationEnabled, const TKroPreviewWindow& Window);

// Stored margin text ("0.50") to inches: a text that is no finite number, or a negative one,
// gives the default.
double MarginFromText(const QString& Text, double Default);
// Two decimals and ".".
QString MarginToText(double Inches);

// The scale list of a scale table: its non-empty names from the last row to the first.
QStringList ScaleListNames(const TScaleInfoArray& Table);
// The row named Name (first match); factor 0 and an empty name when none is.
TScaleInfo ScaleRowNamed(const TScaleInfoArray& Table, const QString& Name);
// The largest standard scale at which extents that need Fit still fit: the first row with a name
// whose factor is strictly greater than Fit; otherwise "Unscaled" at Fit.
TScaleInfo StartingScale(const TScaleInfoArray& Table, double Fit);
// The engine's adjustment factor of a print factor: value / 100 for metric units, else / 12.
double PrintAdjustFactor(double PrintFactor, int Units);

// Fits a span of Size starting at Start into [Min, Max]: it starts at Min at the least, and one
// running past Max is pulled back; a span longer than the range starts at Min and runs past Max.
void FitSpan(double& Start, double& End, double Size, double Min, double Max);

// The view fitted to the source's aspect (sa and va to three decimals), centred within the view.
QRect FitViewToAspect(const QRect& View, double SourceWidth, double SourceHeight);

// The print factor at which takeoff extents fill the printable width or height.
struct TKroFitInput {
    bool CAD = false;
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    double XRes = 0;
    double YRes = 0;
    int PPIX = 0;
    int PPIY = 0;
    int PageWidth = 0;
    int PageHeight = 0;
    double TOFactor = 1;
};
double FitPrintScale(const TKroFitInput& In);

// The region of a raster drawing (pixels) printed at Factor around (CentreX, CentreY); TooSmall is
// set when it would cover more than five pages both ways.
struct TKroRasterRegion {
    TFRect Rect;
    bool TooSmall = false;
    double AspectRatio = 1;
};
TKroRasterRegion RasterSourceRect(double CentreX, double CentreY, double Factor, double TOFactor, int DpiX, int PPIX,
    int PPIY, int PageWidth, int PageHeight, int DrawingWidth, int DrawingHeight);

// The region of a CAD drawing (drawing units, Y up) printed at Factor around the centre, fitted
// into the drawing rectangle; Scale is the paint box's scale.
struct TKroCADRegion {
    TFRect Rect;
    double Scale = 0;
};
TKroCADRegion CADSourceRect(double CentreX, double CentreY, double Factor, double TOFactor, double XRes, int PPIX,
    int PPIY, int PageWidth, int PageHeight, const TFRect& Drawing);

// A margin group of the margins dialog: which of the three sizes (1/4, 1/2, 1 inch) the printer
// allows at an offset of OffsetInches, and where the check goes from Checked (0, 1 or 2).
struct TKroMarginChoice {
    std::array<bool, 3> Enabled { true, true, true };
    int Checked = 1;
};
TKroMarginChoice WithholdMarginSizes(double OffsetInches, int Checked);
// The size a margin shows (0.25 → 0, 0.5 → 1, anything else → 2) and the margin a size gives.
int MarginSizeIndex(double Margin);
double MarginOfSize(int Index);

} // namespace zorvex
