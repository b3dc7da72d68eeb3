#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"

#include <QPoint>
#include <QString>

namespace zorvex {

class TKroAdvDrawListOS;
class TKroCustomDrawList;

// What a takeoff window answers to the engine it owns. The window binds these answers to the
// engine's events with BindTakeoffWindow.
class TKroTakeoffWindowServices {
public:
    virtual ~TKroTakeoffWindowServices() = default;

    // The screen point of a drawing point in the selected viewer.
    virtual QPoint GetScaledPoint(double X, double Y) = 0;
    // Loads a drawing file's page into the window's viewer; may raise.
    virtual void LoadDrawing(const QString& FileName, int Page) = 0;
    // The selected viewer has a drawing.
    virtual bool DrawingLoaded() const = 0;
    // The takeoff must be painted afresh.
    virtual void ClearBitMap() = 0;
    // A cell became current; then the window applies its current style choice.
    virtual void ChangeCell() = 0;
    virtual void GetStyle() = 0;
    virtual void ChangeDrawingFile() = 0;
    // The last point changed: the anchor of the rubber-band line.
    virtual void ChangeLastPoint(const TKroRealPoint& LastPoint) = 0;
    // The text painted for a custom point symbol of a style.
    virtual QString PointText(int StyleIndex) = 0;
    // Shows a message box and answers the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
    virtual int ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
        int HelpContext, TMsgDlgBtn DefaultButton)
        = 0;
};

// Binds the window's answers to the engine's events.
void BindTakeoffWindow(TKroAdvDrawListOS& Engine, TKroTakeoffWindowServices& Window);

// Axis units and resolutions of a drawing before measuring: a metric drawing is measured in
// centimetres (axis units 2, DPI / 2.54), any other in inches; without a viewer resolution the
// screen's pixels per inch stand in.
struct TKroMeasuringAxes {
    int AxisUnits = 1;
    double XRes = 0;
    double YRes = 0;
};
TKroMeasuringAxes MeasuringAxes(bool Metric, double ViewerDpi, double ScreenPpi);

// Sets the engine's axes, resolutions and adjustment factors for its current units and scales.
void SetupMeasuring(TKroCustomDrawList& Engine, double ViewerDpi, double ScreenPpi);

// The quantity a cell of the given takeoff kind hands to the host, computed afresh, and the
// calculation's result code (2 when an area could not be computed whole).
struct TKroCellQuantity {
    double Quantity = 0;
    int Result = 1;
};
TKroCellQuantity CellQuantity(TKroCustomDrawList& Engine, TTabletAction Kind);

// Zoom of the comment dialog so that its text shows at the size it will have on the drawing.
double CommentZoom(bool CADViewer, double ViewerScale, double DpiX, double ScreenPpi);

} // namespace zorvex
