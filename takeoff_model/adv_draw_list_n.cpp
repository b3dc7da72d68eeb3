/*
 * Paints a measuring grid under the takeoff and ties the on-screen engine to its painter, its
 * printer and the owner's callbacks. GridSpacing turns the current drawing's grid size into
 * drawing units, PaintGrid maps those to the screen through the painter, and Draw runs the grid
 * before the takeoff. Selection tests run in the base class, with the old selection noted first so
 * that the painter can be told what changed. Device points for printing come from the owner, so
 * the event that IsCAD selects must be assigned before printing.
 */
#include "takeoff_model/adv_draw_list_n.h"

#include "foundation/draw_primitives.h"
#include "takeoff_model/model_exceptions.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace zorvex {

namespace {

// Grid lines closer than this on the screen would only grey the drawing out (and a tiny stored
// grid size would ask for millions of lines).
constexpr double MinGridPixels = 4;
// Lines are measured apart over this many steps, so that whole-pixel screen points still give the
// spacing to a fraction of a pixel.
constexpr double ProbeSteps = 1000;

} // namespace

// The printer is built on *painter_, so painter_ must stay declared before printer_: members are
// built in declaration order and destroyed in reverse.
TKroAdvDrawListN::TKroAdvDrawListN()
    : painter_(std::make_unique<TKroDrawListOSPainter>(*this))
    , printer_(std::make_unique<TKroDrawListPrinter>(*this, *painter_))
{
}

TKroAdvDrawListN::~TKroAdvDrawListN() = default;

bool TKroAdvDrawListN::DrawGrid() const
{
    return DrawingListOS().DrawGrid();
}

void TKroAdvDrawListN::SetDrawGrid(bool Value)
{
    DrawingListOS().SetDrawGrid(Value);
}

double TKroAdvDrawListN::GridSize() const
{
    return DrawingListOS().GridSize();
}

void TKroAdvDrawListN::SetGridSize(double Value)
{
    DrawingListOS().SetGridSize(Value);
}

bool TKroAdvDrawListN::GridSpacing(double& Horizontal, double& Vertical) const
{
    Horizontal = 0;
    Vertical = 0;
    if (!DrawGrid())
        return false;
    const double size = GridSize();
    const double dpiX = DrawingListOS().DpiX();
    const double dpiY = DrawingListOS().DpiY();
    // The negated comparisons also turn away NaN, which would slip through a plain "size <= 0"
    // test.
    if (!(size > 0) || !(AdjFactor() > 0) || !(AdjFactorY() > 0) || !(dpiX > 0) || !(dpiY > 0))
        return false;
    double h = size * dpiX / AdjFactor();
    double v = size * dpiY / AdjFactorY();
    if (GetUnits() == 2) {
        h /= 2.54;
        v /= 2.54;
    }
    if (!std::isfinite(h) || !std::isfinite(v) || !(h > 0) || !(v > 0))
        return false;
    Horizontal = h;
    Vertical = v;
    return true;
}

void TKroAdvDrawListN::PaintGrid()
{
    QPainter* canvas = DrawCanvas();
    double horizontal, vertical;
    if (!canvas || !canvas->device() || !GridSpacing(horizontal, vertical))
        return;
    // The device rectangle is taken back through the painter's transform because the lines below
    // are given in the painter's own coordinates.
    const QRectF visible = canvas->worldTransform().inverted().mapRect(
        QRectF(0, 0, canvas->device()->width(), canvas->device()->height()));
    canvas->save();
    canvas->setPen(CreateStylePenEx(GridColor, 1, 0, false));

    // Lines across one axis: at From + k * Step along it while before To, from Across0 to Across1
    // on the other axis.
    const auto paintLines = [&](bool vertical, double from, double to, double step, double across0, double across1) {
        const double span = to - from;
        if (!(span > 0))
            return;
        const auto screen = [&](double along, double across) {
            return QPointF(vertical ? Painter().PointToScreen(along, across) : Painter().PointToScreen(across, along));
        };
        const QPointF origin = screen(from, across0);
        // A span of 5000 is probed over 500 steps when the step is 10 and over 1000 when it is 1;
        // a span shorter than one step is still probed over one.
        const double probe = step * std::clamp(std::floor(span / step), 1.0, ProbeSteps);
        const QPointF perUnit = (screen(from + probe, across0) - origin) / probe;
        const double pixelsPerStep = std::hypot(perUnit.x(), perUnit.y()) * step;
        if (!std::isfinite(pixelsPerStep) || !(pixelsPerStep > 0))
            return;
        if (pixelsPerStep < MinGridPixels)
            step *= std::ceil(MinGridPixels / pixelsPerStep);
        // Only the lines that can reach the visible part of the device are visited.
        const bool alongX = std::fabs(perUnit.x()) >= std::fabs(perUnit.y());
        const double start = alongX ? origin.x() : origin.y();
        const double rate = (alongX ? perUnit.x() : perUnit.y()) * step;
        const double low = alongX ? visible.left() : visible.top();
        const double high = alongX ? visible.right() : visible.bottom();
        // The line numbers that meet the two visible edges. A mirrored axis makes rate negative
        // and reverses them, hence the swap.
        double first = (low - start) / rate;
        double last = (high - start) / rate;
        if (first > last)
            std::swap(first, last);
        // Two spare lines at either end allow for rounded screen points, and the floor of 0 keeps
        // the grid from starting before its first corner.
        first = std::max(0.0, std::floor(first) - 2);
        last = std::min(std::floor(span / step) + 1, std::ceil(last) + 2);
        if (!std::isfinite(first) || !std::isfinite(last) || last < first)
            return;
        // Bounds the loop by the visible length, 258 steps for a length of 1000, and keeps the
        // cast to long long in range.
        const double most = (high - low) / MinGridPixels + 8;
        const auto count = static_cast<long long>(std::min(last - first, most));
        for (long long k = 0; k <= count; ++k) {
            const double at = from + (first + static_cast<double>(k)) * step;
            // A line falling exactly on the far corner is left out.
            if (!(at < to))
                break;
            canvas->drawLine(screen(at, across0), screen(at, across1));
        }
    };
    paintLines(true, GridStart.X, GridEnd.X, horizontal, GridStart.Y, GridEnd.Y);
    paintLines(false, GridStart.Y, GridEnd.Y, vertical, GridStart.X, GridEnd.X);
    canvas->restore();
}

void TKroAdvDrawListN::Draw()
{
    PaintGrid();
    painter_->Draw();
}

void TKroAdvDrawListN::TestPoint(double X, double Y)
{
    // Copied on each test, so a radius changed by the owner takes effect at the next click. The
    // old selection is read before the base call overwrites it.
    SelectRad = SelectRadius;
    const int oldPoint = SelectedPoint;
    const int oldStart = SelectedPolyStart;
    const int oldEnd = SelectedPolyEnd;
    TKroAdvDrawListOS::TestPoint(X, Y);
    painter_->MarkSelection(oldPoint, oldStart, oldEnd);
}

void TKroAdvDrawListN::TestEditPoint(double X, double Y)
{
    const int oldPoint = SelectedPoint;
    TKroAdvDrawListOS::TestEditPoint(X, Y);
    painter_->MarkEditSelection(oldPoint);
}

void TKroAdvDrawListN::DeletePoint(double X, double Y)
{
    // The point must be gone from the list before the canvas is cleared, or the repaint could
    // still show it.
    TKroAdvDrawListOS::DeletePoint(X, Y);
    painter_->ClearCanvas();
}

void TKroAdvDrawListN::GetDevicePoint(int& DevX, int& DevY, double X, double Y)
{
    if (IsCAD) {
        if (!OnGetCADPoint)
            throw eMyException(QStringLiteral("OnGetCADPoint event not assigned"));
        OnGetCADPoint(DevX, DevY, X, Y, this);
        return;
    }
    if (!OnGetRasterPoint)
        throw eMyException(QStringLiteral("OnGetRasterPoint event not assigned"));
    OnGetRasterPoint(DevX, DevY, X, Y, this);
}

void TKroAdvDrawListN::GetDevicePoint(int& DevX, int& DevY, double X, double Y, int /*lPageHeight*/, int /*iOrgX*/,
    int /*iOrgY*/, double /*nPixelX*/, double /*nPixelY*/, bool /*bRotate*/)
{
    GetDevicePoint(DevX, DevY, X + MinX, Y + MinY);
}

void TKroAdvDrawListN::DrawMeasurement()
{
    printer_->DrawMeasurement();
}

void TKroAdvDrawListN::SelectedMarksChanged()
{
    painter_->OverlayChanged();
}

void TKroAdvDrawListN::DrawNewPoint(double X, double Y, TDrawAction theAction)
{
    painter_->DrawNewPoint(X, Y, theAction);
}

void TKroAdvDrawListN::UpdateExtentX(int a)
{
    painter_->UpdateExtentX(a);
}

void TKroAdvDrawListN::UpdateExtentY(int a)
{
    painter_->UpdateExtentY(a);
}

} // namespace zorvex
