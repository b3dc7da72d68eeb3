/*
 * Joins a takeoff engine to the window that owns it and converts figures between the two.
 * BindTakeoffWindow fills the engine's events with handlers that forward to the window's answers,
 * so the engine needs no knowledge of the window class. SetupMeasuring takes axes and resolutions
 * from MeasuringAxes and stores them in the engine with the adjusted factors; it belongs before a
 * measurement. CellQuantity then has the engine calculate and reads the outcome back.
 */
#include "takeoff_windows/takeoff_window_services.h"

#include "takeoff_model/adv_draw_list_os.h"

#include <exception>

namespace zorvex {

void BindTakeoffWindow(TKroAdvDrawListOS& Engine, TKroTakeoffWindowServices& Window)
{
    // The handlers capture these plain pointers, so both objects must still exist whenever an
    // event fires.
    TKroAdvDrawListOS* engine = &Engine;
    TKroTakeoffWindowServices* window = &Window;
    Engine.OnGetScaledPoint
        = [window](double X, double Y, bool, QPoint& P, TSender) { P = window->GetScaledPoint(X, Y); };
    Engine.OnTestDrawingLoaded = [engine, window](bool& bLoaded, TSender) {
        // A drawing that fails to load leaves the viewer's own answer; the failure stays with the
        // window, which reports it when it loads.
        try {
            window->LoadDrawing(engine->FullDrawingFileName(), engine->FullDrawingPage());
        } catch (const std::exception&) {
        }
        bLoaded = window->DrawingLoaded();
    };
    Engine.OnClearBitMap = [window](TSender) { window->ClearBitMap(); };
    Engine.OnChangeCell = [window](TSender) { window->ChangeCell(); };
    Engine.OnGetStyle = [window](TSender) { window->GetStyle(); };
    Engine.OnChangeDrawingFile = [window](TSender) { window->ChangeDrawingFile(); };
    Engine.OnChangeLastPoint = [engine, window](TSender) { window->ChangeLastPoint(engine->LastPoint()); };
    Engine.OnGetPointText = [window](int StyleIndex, QString& Text, TSender) { Text = window->PointText(StyleIndex); };
    Engine.OnMessageEvent
        = [window](const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
              int HelpContext, TMsgDlgBtn DefaultButton, int& Result,
              TSender) { Result = window->ShowMessage(Caption, Text, Type, Buttons, HelpContext, DefaultButton); };
}

TKroMeasuringAxes MeasuringAxes(bool Metric, double ViewerDpi, double ScreenPpi)
{
    // A viewer resolution of 0 or less counts as unknown. At 200 DPI the result is 200 per inch,
    // or 200 / 2.54 = 78.74 per centimetre for a metric drawing.
    const double dpi = ViewerDpi > 0 ? ViewerDpi : ScreenPpi;
    TKroMeasuringAxes axes;
    axes.AxisUnits = Metric ? 2 : 1;
    axes.XRes = Metric ? dpi / 2.54 : dpi;
    axes.YRes = axes.XRes;
    return axes;
}

void SetupMeasuring(TKroCustomDrawList& Engine, double ViewerDpi, double ScreenPpi)
{
    const bool metric = Engine.GetUnits() == 2;
    const TKroMeasuringAxes axes = MeasuringAxes(metric, ViewerDpi, ScreenPpi);
    Engine.XAxis()->axUnits = static_cast<std::uint16_t>(axes.AxisUnits);
    Engine.YAxis()->axUnits = static_cast<std::uint16_t>(axes.AxisUnits);
    Engine.XRes = axes.XRes;
    Engine.YRes = axes.YRes;
    // Axis lengths come in centimetres or inches; dividing by 100 or 12 brings the adjusted factor
    // to metres or feet.
    const double divisor = metric ? 100 : 12;
    Engine.SetAdjFactor(Engine.GetFactor() / divisor);
    // Without a dual scale the vertical adjusted factor keeps its former value.
    if (Engine.DualScale())
        Engine.SetAdjFactorY(Engine.FactorY() / divisor);
}

TKroCellQuantity CellQuantity(TKroCustomDrawList& Engine, TTabletAction Kind)
{
    // Each case calculates first and reads the dig value second, because the read itself computes
    // nothing here. Both line kinds share digLength, so it holds whichever length was calculated
    // last.
    TKroCellQuantity q;
    switch (Kind) {
    case taCount:
        q.Result = Engine.CalcCount();
        q.Quantity = Engine.digCount();
        break;
    case taContLine:
        q.Result = Engine.CalcContLength();
        q.Quantity = Engine.digLength();
        break;
    case taSecLine:
        q.Result = Engine.CalcSecLength();
        q.Quantity = Engine.digLength();
        break;
    case taArea:
        // This call's result code is dropped; the code handed back is that of CalcArea.
        Engine.CalcContLength();
        q.Result = Engine.CalcArea(true);
        q.Quantity = Engine.digArea();
        break;
    default:
        // A kind without a quantity answers 0 with the same code as an area that could not be
        // computed whole.
        q.Result = 2;
        break;
    }
    return q;
}

double CommentZoom(bool CADViewer, double ViewerScale, double DpiX, double ScreenPpi)
{
    // A CAD scale is a plain ratio and the other is a percentage: CAD scale 4 and 100 percent both
    // give 2. With 192 DPI on a 96 PPI screen that becomes 4. An unknown screen resolution skips
    // the ratio and avoids a division by zero.
    const double base = CADViewer ? ViewerScale * 0.5 : ViewerScale / 100 * 2;
    return ScreenPpi > 0 ? base * DpiX / ScreenPpi : base;
}

} // namespace zorvex
