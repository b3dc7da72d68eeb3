// The multi-drawing takeoff window's input: measuring, mouse, auto-scroll, wheel and entity takeoffs.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/screen_info.h"
#include "takeoff_windows/takeoff_multi_rules.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWheelEvent>

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Input

void TfrmAdvOSTakeoffMulti::SetupMeasuring()
{
    OpenTabletContext();
}

// Sets the engine's axis units and resolution from the selected viewer's DPI. Both axes end up
// sharing one unit, and there is always a usable resolution, because a missing viewer counts as
// zero DPI and falls back to the screen.
bool TfrmAdvOSTakeoffMulti::OpenTabletContext()
{
    TKroAdvDrawListOS& e = engineOS();
    const TKroCustomViewer* v = SelectedViewer();
    const int dpiX = v ? v->DpiX() : 0;
    const int dpiY = v ? v->DpiY() : 0;
    const double ppi = ScreenInfo::current().pixelsPerInch;
    // The base setup runs before the assignments below, so the units and resolutions chosen here
    // are the ones that stand.
    TfrmAdvOSTakeoff_Base::SetupMeasuring();
    // One unknown axis is enough to drop both: a picture with 300 by 0 DPI is measured at the
    // screen's pixels per inch in both directions.
    if (dpiX == 0 || dpiY == 0) {
        e.XAxis()->axUnits = 1;
        e.XRes = ppi;
        e.YRes = ppi;
    } else if (e.GetUnits() == 2) {
        e.XAxis()->axUnits = 2;
        // Units 2 is metric, so dots per inch become dots per centimetre: 300 DPI gives 300 /
        // 2.54, about 118.1.
        e.XRes = dpiX / 2.54;
        e.YRes = dpiY / 2.54;
    } else {
        e.XAxis()->axUnits = 1;
        e.XRes = dpiX;
        e.YRes = dpiY;
    }
    e.YAxis()->axUnits = e.XAxis()->axUnits;
    return true;
}

void TfrmAdvOSTakeoffMulti::CheckTakeoffSize()
{
    bool strong = false;
    // An empty text means the compressed drawing is small enough to need no warning, and no box is
    // shown.
    const QString text = TakeoffSizeWarning(engineOS().compressDrawing().size(), &strong);
    if (!text.isEmpty())
        showMessageBox(QStringLiteral("Takeoff Size"), text, mtWarning, msgButtons({ mbOK }));
}

int TfrmAdvOSTakeoffMulti::showMessageBox(
    const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    // The default button is Yes wherever Yes is offered, otherwise OK.
    return ShowMessage(Caption, Text, Type, Buttons, 0, (Buttons & msgButtons({ mbYes })) ? mbYes : mbOK);
}

void TfrmAdvOSTakeoffMulti::ViewerMouseDownMulti(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (engineOS().EditObject())
        return editMouseDown(Button, Shift, X, Y);
    // Each press restarts the full two-second wait, so a picture that is already scrolling holds
    // still after a click. Presses in edit mode return above and leave the timer alone.
    timScroll->stop();
    if (enableAutoScroll_) {
        timScroll->setInterval(2000);
        timScroll->start();
    }
    ViewerMouseDown(Button, Shift, X, Y);
}

void TfrmAdvOSTakeoffMulti::ViewerMouseMoveMulti(Qt::KeyboardModifiers Shift, int X, int Y)
{
    // While a resize cursor is showing, the move reaches neither the scroll zones nor the takeoff.
    const Qt::CursorShape shape = cursor().shape();
    if (shape == Qt::SizeHorCursor || shape == Qt::SizeVerCursor || shape == Qt::SizeFDiagCursor
        || shape == Qt::SizeBDiagCursor)
        return;
    // Comes before the edit check so that the scroll zones are also tracked while an object is
    // being edited.
    UpdateAutoScrollZones(X, Y);
    if (engineOS().EditObject())
        return editMouseMove(X, Y);
    ViewerMouseMove(Shift, X, Y);
}

void TfrmAdvOSTakeoffMulti::followRestingMouse()
{
    // The wheel, auto-scroll, the scroll bars or a zoom command put another drawing point under a
    // mouse that did not move: the snap marker and the band are taken to it, so that a click
    // without moving stores what they show. Once, after the view has settled.
    if (resnapPosted_)
        return;
    // Several calls before the event loop runs collapse into one queued move. The flag is cleared
    // first thing in the queued call, so a later view change can post again.
    resnapPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            resnapPosted_ = false;
            TKroCustomViewer* v = SelectedViewer();
            // Tested when the call is delivered, not when it was posted: by then the window may be
            // hidden, an edit begun or a button action started.
            if (!isVisible() || !v || engineOS().EditObject() || OSMachine().Button() != ba_NoButton)
                return;
            // Where the viewer reports mouse positions: the CAD navigator or the raster paint box.
            QWidget* surface = v == DXFViewer
                ? (DXFViewer->KroImage() ? static_cast<QWidget*>(DXFViewer->KroImage()->Navigator()) : nullptr)
                : LEADViewer->PaintBox();
            if (!surface || !surface->isVisible())
                return;
            const QPoint at = surface->mapFromGlobal(QCursor::pos());
            if (!surface->rect().contains(at))
                return;
            // Goes straight to ViewerMouseMove, bypassing ViewerMouseMoveMulti, so a resting mouse
            // doesn't re-evaluate the scroll zones. No mouse event exists here, hence the
            // modifiers are queried from the keyboard.
            guarded([&] { ViewerMouseMove(QGuiApplication::queryKeyboardModifiers(), at.x(), at.y()); });
        },
        Qt::QueuedConnection);
}

void TfrmAdvOSTakeoffMulti::ViewerMouseUpMulti(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (engineOS().EditObject())
        return editMouseUp(Button, Shift, X, Y);
    ViewerMouseUp(Button, Shift, X, Y);
}

void TfrmAdvOSTakeoffMulti::UpdateAutoScrollZones(int X, int Y)
{
    const TButtonAction b = OSMachine().Button();
    if (!enableAutoScroll_ && b != ba_NoButton && b != ba_NoAction)
        return;
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    const int lastCursor = LastCursor();
    const bool takeoffCursor = lastCursor == crKroCursor1 || lastCursor == crKroCursor2 || lastCursor == crKroCursor3;
    if (!takeoffCursor || actZoomSelection->isChecked() || actZoom->isChecked() || actPan->isChecked())
        return;
    scrollMode_ = AutoScrollMode(X, Y, v->ImageWidth(), v->ImageHeight());
    // Mode 0 means the mouse is in no scroll zone. A timer already running is left alone, since
    // restarting it on every move would keep postponing the next tick.
    if (scrollMode_ == 0) {
        timScroll->stop();
    } else if (!timScroll->isActive()) {
        timScroll->setInterval(2000);
        timScroll->start();
    }
}

void TfrmAdvOSTakeoffMulti::AutoScrollTick()
{
    // Stopped during the scroll and restarted at the end, so ticks can't pile up behind a slow
    // repaint. The first step comes after 2000 ms in a zone, later ones about 150 ms apart;
    // leaving the zone or switching auto-scroll off ends the chain.
    timScroll->stop();
    if (scrollMode_ == 0 || !enableAutoScroll_)
        return;
    OSMachine().RubberBandOff();
    if (SelectedViewer())
        SelectedViewer()->DoAutoScroll(TKroScrollMode(scrollMode_));
    timScroll->setInterval(150);
    timScroll->start();
}

// Handles the wheel for the raster viewer alone. False means nothing was done, and wheelEvent then
// passes the event to the base class.
bool TfrmAdvOSTakeoffMulti::WheelAt(QPoint GlobalPos, bool Up)
{
    if (SelectedViewer() != LEADViewer || !LEADViewer->isVisible())
        return false;
    const QPoint local = LEADViewer->mapFromGlobal(GlobalPos);
    if (!LEADViewer->rect().contains(local))
        return false;
    OSMachine().RubberBandOff();
    if (Up)
        LEADViewer->WheelUp(local);
    else
        LEADViewer->WheelDown(local);
    return true;
}

void TfrmAdvOSTakeoffMulti::wheelEvent(QWheelEvent* event)
{
    if (WheelAt(event->globalPosition().toPoint(), event->angleDelta().y() > 0))
        event->accept();
    else
        TfrmAdvOSTakeoff_Base::wheelEvent(event);
}

bool TfrmAdvOSTakeoffMulti::EntityTakeoffActive()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return false;
    // The CAD viewer qualifies whatever the engine's viewer type says; the other viewer only when
    // that type is vector.
    const bool kind = v == DXFViewer || engineOS().ViewerType() == tv_Vector;
    return kind && v->SelectEntityEnable() && v->SupportsEntitySnap() && !engineOS().ShowPoints();
}

bool TfrmAdvOSTakeoffMulti::EntitySnapActive()
{
    TKroCustomViewer* v = SelectedViewer();
    return v && SnapEntityPoint() && v->EntitySnap() && v->SupportsEntitySnap();
}

bool TfrmAdvOSTakeoffMulti::EntityCursorActive()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v || !v->SupportsEntitySnap())
        return false;
    if (v == DXFViewer && DXFViewer->PaintInhibit())
        return false;
    // Either snapping or selecting is enough here, and SnapEntityPoint isn't consulted, so this
    // can be true while EntitySnapActive is false.
    return v->EntitySnap() || v->SelectEntityEnable();
}

TKroRealPoint TfrmAdvOSTakeoffMulti::NearestEntityPoint(const TKroRealPoint& P, QString& EntityType)
{
    TKroCustomViewer* v = SelectedViewer();
    // Without a viewer the point comes back unchanged and EntityType keeps the caller's value.
    if (!v)
        return P;
    // The point travels through whole screen pixels and back, so the result can differ slightly
    // from P even where no entity attracts it.
    const QPoint s = v->PointDrawingToScreen(P);
    QString units;
    const TFPoint q = v->GetDrawingCoords(s.x(), s.y(), units);
    EntityType = v->EntityType();
    return TKroRealPoint { q.X, q.Y };
}

void TfrmAdvOSTakeoffMulti::MagnifierFollows(const TKroRealPoint& P)
{
    if (TKroCustomViewer* v = SelectedViewer(); v && v->MagWindowVisible())
        v->UpdateMagWindow(P);
}

void TfrmAdvOSTakeoffMulti::TakeoffFromEntity()
{
    TKroCustomViewer* v = SelectedViewer();
    if (!v)
        return;
    const TTabletAction mode = TabletAction();
    // The rule is checked before anything is changed. A refused entity stores no points, and the
    // button action and band are reset so that the next pick starts afresh.
    const QString refusal = EntityRuleText(mode, v->EntityCount(), v->EntityType());
    if (!refusal.isEmpty()) {
        showMessageBox(QStringLiteral("Select Entity"), refusal, mtError, msgButtons({ mbOK }));
        OSMachine().SetButton(ba_NoButton);
        OSMachine().RubberBandOff();
        return;
    }
    // Painting is held back while the entity's points are stored, then released before the single
    // repaint below.
    v->SetPaintInhibit(true);
    OSMachine().PlayTakeoffSound();
    // The viewers forget the picked entity when their takeoff mode is set: only a change is made
    // (the mode was set when the window came up).
    const auto viewerMode = TViewerTakeoffMode(ViewerTakeoffModeFor(mode));
    if (v->TakeoffMode() != viewerMode)
        v->SetTakeoffMode(viewerMode);
    if (v == LEADViewer)
        LEADViewer->SetWorkingEntity();
    v->IterateEntityPoints();
    v->SetPaintInhibit(false);
    RepaintViewer();
    if (mode == taCount || mode == taSecLine)
        CheckTakeoffSize();
}

void TfrmAdvOSTakeoffMulti::iteratePoint(const TFPoint& P, bool FirstPoint, bool LastPoint, int PointType)
{
    MultiMachine().IteratePoint(P.X, P.Y, FirstPoint, LastPoint, PointType);
    DisplayChanged();
}

} // namespace zorvex
