/*
 * Stands between a viewer's mouse events and the owner's handlers. It takes over five callbacks of
 * one viewer at a time, filters presses, moves and releases by the enabled state and the mouse
 * action, and presses and moves also by modifier keys and a busy flag, then passes on the rest.
 * Handlers can have a position snapped by TestRubberBand, which measures angles and grid steps
 * from rubberBand_. Cursors and the popup menu are set on the viewer as modes change. Without a
 * viewer, methods do nothing to the screen and conversions return fallback values.
 */
#include "viewers/viewer_mouse_if.h"

#include "foundation/kro_cursors.h"
#include "platform/core/number_text.h"
#include "viewers/dxf_viewer_base.h"

#include <QMenu>

#include <cmath>

namespace zorvex {

namespace {
// Angles are handled as whole hundredths of a degree, so a quarter turn is 9000 and snapping can
// use integer division.
constexpr double kRadToHundredthDeg = 5729.5779513082320875;
constexpr double kDegToRad = 0.017453292519943295769;
constexpr int crNone = -1;

QCursor cursorOf(int number)
{
    if (number == crNone)
        return QCursor(Qt::BlankCursor);
    // Numbers outside the range of the program's own cursors fall back to the arrow.
    if (number >= crKroCursor1 && number <= crKroEdit)
        return kroCursor(number);
    return QCursor(Qt::ArrowCursor);
}

// Scoped MouseBusy: cleared however the guarded part ends.
struct BusyScope {
    bool& flag;
    explicit BusyScope(bool& f)
        : flag(f)
    {
        flag = true;
    }
    ~BusyScope() { flag = false; }
};
} // namespace

TKroViewerMouseIF::TKroViewerMouseIF(QObject* owner)
    : QObject(owner)
{
}

TKroViewerMouseIF::~TKroViewerMouseIF()
{
    unhook();
}

void TKroViewerMouseIF::unhook()
{
    // The callbacks capture this object, so they must be off the viewer before the object is
    // destroyed or moves to another viewer.
    if (!viewer_)
        return;
    viewer_->OnMouseDown = nullptr;
    viewer_->OnMouseMove = nullptr;
    viewer_->OnMouseUp = nullptr;
    viewer_->OnMouseEnter = nullptr;
    viewer_->OnMouseExit = nullptr;
    viewer_ = nullptr;
}

void TKroViewerMouseIF::SetViewer(TKroCustomViewer* value)
{
    // Null is ignored and leaves the present viewer hooked.
    if (value == viewer_ || !value)
        return;
    unhook();
    viewer_ = value;
    value->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y, TSender sender) {
        ViewerMouseDown(b, s, x, y, sender);
    };
    value->OnMouseMove
        = [this](Qt::KeyboardModifiers s, int x, int y, TSender sender) { ViewerMouseMove(s, x, y, sender); };
    value->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y, TSender sender) {
        ViewerMouseUp(b, s, x, y, sender);
    };
    value->OnMouseEnter = [this](TSender sender) { ViewerMouseEnter(sender); };
    value->OnMouseExit = [this](TSender sender) { ViewerMouseExit(sender); };
}

void TKroViewerMouseIF::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    Old_X = -1;
    Old_Y = -1;
    // The order decides the cursor: disabled comes first, then the copy area, which hides the
    // pointer, then edit mode, and last the takeoff cursor.
    if (viewer_) {
        if (!value)
            viewer_->SetTakeoffCursor(cursorOf(crDefault));
        else if (copyArea_)
            viewer_->SetTakeoffCursor(cursorOf(crNone));
        else if (EditMode)
            viewer_->SetTakeoffCursor(cursorOf(SelectionCursor));
        else
            viewer_->SetTakeoffCursor(cursorOf(takeOffCursor_));
        viewer_->SetViewPopupMenu(popupMenu_);
    }
    if (OnOpenChange)
        OnOpenChange(enabled_, this);
}

// Pauses the events without touching cursors or calling OnOpenChange. tempDisable_ records the
// pause, so Enable has no effect after SetEnabled(false) alone switched the events off.
void TKroViewerMouseIF::Disable()
{
    if (!enabled_)
        return;
    enabled_ = false;
    tempDisable_ = true;
}

void TKroViewerMouseIF::Enable()
{
    if (!tempDisable_)
        return;
    enabled_ = true;
    tempDisable_ = false;
}

void TKroViewerMouseIF::SetMouseAction(TOSMouseAction value)
{
    if (value == mouseAction_)
        return;
    mouseAction_ = value;
    // A press begun under the old action must not count as held under the new one.
    Button = 0;
}

void TKroViewerMouseIF::SetMinimumMove(int value)
{
    // UpdateMinMove divides by this value, so zero must not get in.
    if (value < 1)
        throw eMouseIFException(QStringLiteral("MinimumMove must be at least 1"));
    minimumMove_ = value;
    autoMinMove_ = false;
    UpdateMinMove();
}

void TKroViewerMouseIF::SetAutoMinMove(bool value)
{
    if (value == autoMinMove_)
        return;
    autoMinMove_ = value;
    UpdateMinMove();
}

void TKroViewerMouseIF::UpdateMinMove()
{
    // Without a viewer or its resolution the old threshold stays in force.
    if (!viewer_ || viewer_->DpiX() == 0)
        return;
    const double dpi = viewer_->DpiX();
    if (autoMinMove_) {
        const double s = std::max(viewer_->LogicalWidth(), viewer_->LogicalHeight()) / dpi;
        // The longer side in inches picks the divisor, and a larger sheet gets a larger threshold.
        // A side of 3400 at 200 dpi is 17 inches, so the divisor is 20 and dMinMove_ is 10.
        minimumMove_ = s <= 11.1 ? 50 : s <= 22.1 ? 20 : 10;
    }
    dMinMove_ = dpi / minimumMove_;
}

double TKroViewerMouseIF::Zoom() const
{
    const double scale = viewer_ ? viewer_->Scale() : 0;
    // This is the inverse of the viewer's scale in percent: a scale of 50 gives 2, a scale of 200
    // gives 0.5. A missing viewer or a scale of 0 gives 1.
    return scale == 0 ? 1 : 100 / scale;
}

void TKroViewerMouseIF::setViewerCursor(int number)
{
    if (viewer_)
        viewer_->setCursor(cursorOf(number));
}

void TKroViewerMouseIF::SetZoomMode(TKroZoomMode value)
{
    if (value == zoomMode_)
        return;
    zoomMode_ = value;
    setViewerCursor(crDefault);
    int number = 0;
    switch (value) {
    case zm_In:
        number = crKroZoomIn;
        break;
    case zm_Out:
        number = crKroZoomOut;
        break;
    case zm_Selection:
        number = crKroZoomSelect;
        break;
    case zm_Pan:
        number = crKroHand;
        break;
    default:
        cursorVisible_ = true;
        return;
    }
    setViewerCursor(number);
    // The outline is taken away before cursorVisible_ is cleared, because SetCursorXY does nothing
    // once that flag is false.
    SetCursorXY(QPoint(-1, -1));
    cursorVisible_ = false;
}

void TKroViewerMouseIF::SetTakeOffCursor(int value)
{
    takeOffCursor_ = value;
    // When disabled or in edit mode the number is just stored, and SetEnabled can apply it later.
    // ChangeTakeoffCursor has no such test and reaches the viewer at once.
    if (enabled_ && !EditMode && viewer_)
        viewer_->SetTakeoffCursor(cursorOf(value));
}

void TKroViewerMouseIF::ChangeTakeoffCursor(int Value)
{
    takeOffCursor_ = Value;
    if (viewer_)
        viewer_->ChangeTakeoffCursor(cursorOf(Value));
}

void TKroViewerMouseIF::SetCopyArea(bool value)
{
    if (value == copyArea_)
        return;
    copyArea_ = value;
    if (!value && copyAreaCursor_.Allocated)
        copyAreaCursor_ = TCopyAreaCursor {};
}

void TKroViewerMouseIF::drawCopyAreaCursor(QPoint)
{
    // Drawing the outline twice at one place removes it: the overlay state toggles.
    if (copyArea_)
        outlineShown_ = !outlineShown_;
    if (viewer_)
        viewer_->update();
}

void TKroViewerMouseIF::SetCursorXY(QPoint value)
{
    if (value == cursorXY_ || !ShowCursor || !cursorVisible_)
        return;
    // An x of -1 stands for no outline. A move from one place to another toggles twice, off and on
    // again, so outlineShown_ ends as it was.
    if (cursorXY_.x() != -1)
        drawCopyAreaCursor(cursorXY_);
    if (value.x() != -1)
        drawCopyAreaCursor(value);
    cursorXY_ = value;
}

void TKroViewerMouseIF::SetPopupMenu(QMenu* value)
{
    popupMenu_ = value;
    if (viewer_)
        viewer_->SetViewPopupMenu(value);
}

void TKroViewerMouseIF::setOld(int X, int Y)
{
    Old_X = X;
    Old_Y = Y;
}

void TKroViewerMouseIF::TransferInformation(const TKroViewerMouseIF& SourceIF)
{
    AllowTrace = SourceIF.AllowTrace;
    // This also switches the automatic choice off here, and the threshold is worked out from this
    // object's own viewer, not the source's.
    SetMinimumMove(SourceIF.MinimumMove());
    EditMode = SourceIF.EditMode;
    SelectionCursor = SourceIF.SelectionCursor;
    SnapAngleIndex = SourceIF.SnapAngleIndex;
    SnapGridIndex = SourceIF.SnapGridIndex;
    SnapObject = SourceIF.SnapObject;
    SetTakeOffCursor(SourceIF.TakeOffCursor());
    Units = SourceIF.Units;
}

void TKroViewerMouseIF::Invalidate()
{
    if (viewer_)
        viewer_->update();
    if (cursorXY_.x() != -1)
        drawCopyAreaCursor(cursorXY_);
}

// At most one kind of snapping applies: an angle setting wins over the grid, and the grid over
// entity points. The magnifier is given the snapped point, not the raw one.
TKroRealPoint TKroViewerMouseIF::TestRubberBand(double X, double Y)
{
    TKroRealPoint r { X, Y };
    if (SnapAngleIndex != 0)
        r = SnapToAngle(X, Y);
    else if (SnapGridIndex != 0)
        r = SnapToGrid(X, Y);
    else if (SnapObject && viewer_ && viewer_->SupportsEntitySnap())
        r = viewer_->GetObjectPoint(r);
    if (viewer_)
        viewer_->UpdateMagWindow(r);
    return r;
}

TKroRealPoint TKroViewerMouseIF::SnapToAngle(double X, double Y) const
{
    // Worked example with index 1, a 30 degree step, and an offset of 100, 60: d is 3096, n is 1
    // and 96 remains. The length 116.62 times the cosine of 0.96 degrees is 116.60, which gives
    // the offset 100.98, 58.30.
    const int s = SnapAngleIndex == 1 ? 3000 : SnapAngleIndex == 2 ? 4500 : 9000;
    const double dx = X - rubberBand_.X;
    const double dy = Y - rubberBand_.Y;
    const int d = roundHalfEvenInt(std::atan2(dy, dx) * kRadToHundredthDeg);
    // Integer division cuts toward zero, so the half step takes the sign of d: 3096 gives 1 and
    // -3096 gives -1.
    const int n = d > 0 ? (d + s / 2) / s : (d - s / 2) / s;
    // The cosine of the leftover angle projects the mouse onto the snapped direction, so the point
    // is the closest one on that line.
    const double r = std::sqrt(dx * dx + dy * dy) * std::cos((d - n * s) / 100.0 * kDegToRad);
    const double a = n * s / 100.0 * kDegToRad;
    return TKroRealPoint { rubberBand_.X + r * std::cos(a), rubberBand_.Y + r * std::sin(a) };
}

double TKroViewerMouseIF::GridSpacing() const
{
    // The steps are an eighth, a quarter, a half and one inch, or a quarter, a half, one and two
    // centimetres. At a resolution of 200, index 1 gives 25 or about 19.7.
    const double res = viewer_ ? XRes : 200;
    const bool inches = Units == 1 || Units == 3;
    switch (SnapGridIndex) {
    case 0:
        return 0;
    case 1:
        return inches ? res / 8 : res / 2.54 * 0.25;
    case 2:
        return inches ? res / 4 : res / 2.54 * 0.5;
    case 3:
        return inches ? res / 2 : res / 2.54;
    default:
        return inches ? res : res / 2.54 * 2;
    }
}

TKroRealPoint TKroViewerMouseIF::SnapToGrid(double X, double Y) const
{
    const double c = GridSpacing();
    // No spacing (no resolution yet): nothing to snap to.
    if (!(c > 0) || !std::isfinite(c))
        return TKroRealPoint { X, Y };
    // The grid starts at rubberBand_, not at the drawing's origin. With spacing 25 and a band X of
    // 10, an X of 50 is 1.6 steps away, rounds to 2 and becomes 60. Exact halves go to the even
    // step, so 2.5 becomes 2.
    return TKroRealPoint { rubberBand_.X + double(roundHalfEven((X - rubberBand_.X) / c)) * c,
        rubberBand_.Y + double(roundHalfEven((Y - rubberBand_.Y) / c)) * c };
}

TKroRealPoint TKroViewerMouseIF::PointScreenToDrawing(QPoint thePoint) const
{
    return viewer_ ? viewer_->PointScreenToDrawing(thePoint) : TKroRealPoint {};
}

TKroRealPoint TKroViewerMouseIF::PointScreenToDrawingSnap(QPoint thePoint) const
{
    // The point comes back without snapping; TestRubberBand does that.
    return PointScreenToDrawing(thePoint);
}

QPoint TKroViewerMouseIF::PointDrawingToScreen(const TKroRealPoint& thePoint) const
{
    return viewer_ ? viewer_->PointDrawingToScreen(thePoint) : QPoint();
}

GKernel::RXYCoord TKroViewerMouseIF::MakeRXY(const TKroRealPoint& thePoint) const
{
    if (!viewer_)
        return GKernel::RXYCoord { thePoint.X / 200, thePoint.Y / 200 };
    // An axis whose resolution is still 0 yields 0 instead of a division by zero. Without a viewer
    // 200 per unit is assumed, so 400 becomes 2.
    return GKernel::RXYCoord { XRes != 0 ? thePoint.X / XRes : 0, YRes != 0 ? thePoint.Y / YRes : 0 };
}

void TKroViewerMouseIF::ZoomAt(int OrgX, int OrgY, double Zoom)
{
    if (viewer_)
        viewer_->ZoomAt(double(OrgX), double(OrgY), Zoom);
}

void TKroViewerMouseIF::ViewerMouseDown(Qt::MouseButton MouseButton, Qt::KeyboardModifiers Shift, int X, int Y, TSender)
{
    if (!enabled_)
        return;
    // A press with Shift or Ctrl just takes the rubber band away and sets no point.
    if (Shift & (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (OnRubberBandOff)
            OnRubberBandOff(this);
        return;
    }
    // A handler may run its own event loop, for instance in a dialog; presses that arrive
    // meanwhile are dropped.
    if (MouseBusy)
        return;
    BusyScope busy(MouseBusy);
    if (mouseAction_ == osm_Draw && MouseButton == Qt::LeftButton) {
        Button = 1;
        if (OnMouseDown)
            OnMouseDown(1, Shift, X, Y, false, this);
        if (OnMousePoint)
            OnMousePoint(Button, Shift, X, Y, false, this);
    } else {
        Button = 0;
    }
}

void TKroViewerMouseIF::ViewerMouseMove(Qt::KeyboardModifiers Shift, int X, int Y, TSender)
{
    // A repeated event at the same pixel is ignored. The position is stored before the handlers
    // run, so a repeat raised by one of them stops here as well.
    if (!enabled_ || (X == lastX_ && Y == lastY_))
        return;
    lastX_ = X;
    lastY_ = Y;
    if (OnMouseMove)
        OnMouseMove(Shift, X, Y, this);
    if (Shift & (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (OnRubberBandOff)
            OnRubberBandOff(this);
        return;
    }
    // The enabled state is tested again because the OnMouseMove handler may have switched it off.
    if (!enabled_ || MouseBusy)
        return;
    BusyScope busy(MouseBusy);
    bool moved = true;
    if (!qobject_cast<TKroDXFViewer_Base*>(viewer_.data())) {
        // The distance runs from the point last given to setOld, or from -1, -1 after SetEnabled,
        // and is scaled to drawing size. At a scale of 50, six pixels count as 12 and pass a
        // threshold of 10. On a DXF viewer each new position counts as moved.
        const double d = std::sqrt(double(Old_X - X) * (Old_X - X) + double(Old_Y - Y) * (Old_Y - Y));
        moved = d * Zoom() > dMinMove_;
    }
    // While the button is held, moves are reported as points just when tracing is allowed.
    if ((AllowTrace || Button == 0) && OnMousePoint)
        OnMousePoint(Button, Shift, X, Y, moved, this);
}

void TKroViewerMouseIF::ViewerMouseUp(Qt::MouseButton MouseButton, Qt::KeyboardModifiers Shift, int X, int Y, TSender)
{
    if (!enabled_ || mouseAction_ != osm_Draw || MouseButton != Qt::LeftButton)
        return;
    // Button is cleared first, so both handlers receive 0. Modifier keys do not stop a release, so
    // pressing Ctrl during a drag does not leave the button held.
    Button = 0;
    if (OnMousePoint)
        OnMousePoint(0, Shift, X, Y, false, this);
    if (OnMouseUp)
        OnMouseUp(Button, Shift, X, Y, false, this);
}

void TKroViewerMouseIF::ViewerMouseEnter(TSender Sender)
{
    if (!enabled_)
        return;
    if (OnRubberBandOff)
        OnRubberBandOff(this);
    if (OnMouseEnter)
        OnMouseEnter(Sender);
}

void TKroViewerMouseIF::ViewerMouseExit(TSender Sender)
{
    // The rubber band is taken away even when disabled, since this handler does not test enabled_.
    if (OnRubberBandOff)
        OnRubberBandOff(this);
    if (OnMouseExit)
        OnMouseExit(Sender);
}

} // namespace zorvex
