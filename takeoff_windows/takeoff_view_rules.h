#pragma once

#include <QChar>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// What the multi-drawing takeoff window's view, rotation, information and print commands decide,
// apart from any widget: the drawing grid's size items, the deskew angle, the CAD factor label,
// the status and information texts, and which cell a print takes next.
namespace zorvex {

// One size item of the grid menu: its caption ("2'", "50cm", "5m") and its tag, the size in
// hundredths of a foot (units 1 and 3) or in thousandths of a metre (units 2).
struct TKroGridItem {
    QString Caption;
    int Tag = 0;
};

// The three grid sizes for a scale factor: the real length of a quarter inch (5 mm for metric
// units) on paper brought to a round size and its double and quadruple, or close to that.
std::array<TKroGridItem, 3> GridMenuItems(double Factor, int Units);

// The grid size (feet, or metres for units 2) an item's tag stands for.
double GridSizeOfTag(int Tag, int Units);

// Which item is checked: -1 "None" when the grid is off, else the index of the item whose tag is
// the grid size, or -2 when no item matches it.
int CheckedGridItem(const std::array<TKroGridItem, 3>& Items, bool GridOn, double GridSize, int Units);

// The turn, in hundredths of a degree (counterclockwise positive), that makes the line from one
// deskew point to the other horizontal; none when the points lie within 0.0001 of one height. The
// points are taken left to right, so the turn stays within a quarter turn either way.
std::optional<int> DeskewAngle(double X1, double Y1, double X2, double Y2);

// The factor label of a CAD drawing: metric drawings show the ratio of a drawing unit ("Factor:
// 100.0000", "Factor: Unknown" without a factor), the others the factor over 1200; a dual scale
// adds "-" and the vertical one.
QString CadFactorLabel(int Units, double Factor, bool DualScale, double FactorY);

// Fixed notation of a value for a person, with the locale's decimal point.
QString DisplayFixed(double Value, int Precision, int Decimals, QChar DecimalPoint);

// The first panel of the takeoff status bar: "Zoom: " and the viewer's scale in percent.
QString ZoomStatusText(double Scale, QChar DecimalPoint);

// The second panel while the viewer's entity modes are on: "Select Entity" wins over
// "Snap: Entity Pt."; empty when neither is on.
QString EntityStatusText(bool EntitySnap, bool SelectEntity);

// The drawing's scale as the information box shows it.
struct TKroDrawingScaleInfo {
    int Units = 1;
    QString Scale;
    double Factor = 0;
    double AdjFactor = 0;
    QString ScaleY;
    double FactorY = 0;
    double AdjFactorY = 0;
};

// The text of Drawing Info: "No drawing loaded." without a drawing, else the viewer's own lines,
// the units line and the scale lines, each ended by a line feed.
QString DrawingInfoText(bool Loaded, const QString& ViewerInfo, const TKroDrawingScaleInfo& Scale, QChar DecimalPoint);

// The takeoff view a print takes its cells from.
enum class TKroPrintView { Current, All, Selection };

// One step of the print loop: the cell line to print (-1 none, which ends the print) and where
// the next step starts.
struct TKroPrintStep {
    int Cell = -1;
    int Next = 0;
};

// The next cell to print from position Position: every cell of the drawing in view All, the
// selected references that are still in the cell list in view Selection (a stale one is passed
// over), and the current cell once in view Current.
TKroPrintStep NextPrintCell(TKroPrintView View, int Position, int CellCount, const QStringList& Selection,
    const std::function<int(const QString& Reference)>& IndexOf, int CurrentCell);

// The Drawing menu's states.
struct TKroDrawingMenuState {
    bool Rotate = false;
    bool Deskew = false;
    bool Other = false;
    bool ModifyPalette = false;
    bool RestorePalette = false;
};

// Rotate needs the menu enabled, no DWF drawing and no vector PDF in the raster viewer; Other...
// needs the raster/PDF viewer with its drawing; the palette items a raster of 3 to 256 colours;
// Deskew... follows Other....
TKroDrawingMenuState DrawingMenuState(bool Enabled, bool DwfDrawing, bool RasterViewerSelected, bool VectorPdf,
    bool DrawingLoaded, int ColorCount, int PaletteSize, bool PaletteModified);

// Whether a stored zoom (percent) is a view to show again: a finite number above 0 (-1 and 0
// stand for the whole drawing).
bool StoredZoomShowable(double Zoom);

// Whether a view leaves some of the drawing in sight: the drawing's rectangle on screen meets the
// viewer's. A viewer without a size yet cannot tell, and passes.
bool ViewShowsDrawing(const QRect& DrawingOnScreen, const QSize& ViewerSize);

} // namespace zorvex
