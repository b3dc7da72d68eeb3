#pragma once

#include "foundation/real_point.h"
#include "platform/core/win_color.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/draw_list_painter.h"
#include "takeoff_model/draw_list_printer.h"

#include <functional>
#include <memory>

namespace zorvex {

// The owner's device point (printer or page pixel) of the drawing point (dwgX, dwgY).
using TGetCADPointEvent = std::function<void(int& X, int& Y, double dwgX, double dwgY, TSender Sender)>;

// The engine that windows create: the on-screen engine with its painter, a measuring grid painted
// under the takeoff, a selection radius set by the owner and device points asked of the owner.
class TKroAdvDrawListN : public TKroAdvDrawListOS {
public:
    TKroAdvDrawListN();
    ~TKroAdvDrawListN() override;

    TGetCADPointEvent OnGetCADPoint;
    TGetCADPointEvent OnGetRasterPoint;

    // The part of the drawing being printed.
    TFRect SourceRect;
    // In drawing units; TestPoint selects within it.
    double SelectRadius = 0;
    TColor GridColor = 0xC0DCC0;
    // The corners of the grid in drawing units.
    TKroRealPoint GridStart;
    TKroRealPoint GridEnd;

    // The current drawing's grid flag and spacing in feet or metres (false and 1.0 without one).
    bool DrawGrid() const;
    void SetDrawGrid(bool Value);
    double GridSize() const;
    void SetGridSize(double Value);

    // Cursor marks, the copy outline, the primitives and the mapping to the screen.
    TKroDrawListOSPainter& Painter() { return *painter_; }
    const TKroDrawListOSPainter& Painter() const { return *painter_; }

    // The grid's spacing in drawing units, horizontal and vertical: GridSize times the drawing's
    // resolution over the adjustment factor (over 2.54 more for metric units). False, and no grid,
    // while the grid is off or the size, a factor or a resolution is not positive.
    bool GridSpacing(double& Horizontal, double& Vertical) const;
    // Paints the grid on DrawCanvas; lines closer than a few screen pixels are thinned to every
    // second, third, ... line.
    void PaintGrid();

    // The grid, then the takeoff.
    void Draw() override;
    // Within SelectRadius; the marks of the old and new selection are repainted.
    void TestPoint(double X, double Y) override;
    void TestEditPoint(double X, double Y) override;
    // Then the owner repaints its bitmap.
    void DeletePoint(double X, double Y) override;
    void ChangeDrawingIndex(int /*iNewIndex*/) { }

    // Printing and the print previews.
    TKroDrawListPrinter& Printer() { return *printer_; }
    const TKroDrawListPrinter& Printer() const { return *printer_; }

    // The device point of a drawing point for printing, asked of OnGetCADPoint for a CAD drawing and
    // of OnGetRasterPoint otherwise; raises eMyException when that event is not assigned.
    void GetDevicePoint(int& DevX, int& DevY, double X, double Y);
    // The printer hands points relative to the print's drawing origin; the owner maps the drawing
    // point itself, so the origin is added back and the page state is not used.
    void GetDevicePoint(int& DevX, int& DevY, double X, double Y, int lPageHeight, int iOrgX, int iOrgY, double nPixelX,
        double nPixelY, bool bRotate) override;

protected:
    void DrawNewPoint(double X, double Y, TDrawAction theAction) override;
    void UpdateExtentX(int a) override;
    void UpdateExtentY(int a) override;
    void DrawMeasurement() override;
    void SelectedMarksChanged() override;

private:
    std::unique_ptr<TKroDrawListOSPainter> painter_;
    std::unique_ptr<TKroDrawListPrinter> printer_;
};

} // namespace zorvex
