#include "com_control/zorvex_drawing_pointer.h"

#include "platform/core/exception.h"
#include "takeoff_windows/frm_adv_os_takeoff_base.h"
#include "viewers/custom_dxf_viewer.h"
#include "viewers/custom_viewer.h"
#include "viewers/lead_viewer.h"
#include "viewers/vector_viewer_base.h"

#include <QApplication>
#include <QMouseEvent>

namespace zorvex {

namespace {

// What a person's click does: the mouse moves there, presses and lets go.
void sendClick(QWidget* Target, QPoint At)
{
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(At), QPointF(Target->mapToGlobal(At)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Target, &event);
    }
}

QString notClickable(double X, double Y)
{
    return QStringLiteral("The drawing point %1, %2 cannot be clicked exactly.").arg(X).arg(Y);
}

} // namespace

TZorvexDrawingPointer::TZorvexDrawingPointer(TfrmAdvOSTakeoff_Base& Window)
    : QObject(&Window)
    , window_(Window)
{
    setObjectName(QLatin1String(ObjectName));
}

QString TZorvexDrawingPointer::clickAt(double X, double Y)
{
    // The host calls from its event handlers, and the click runs the window's own: whatever a
    // viewer or the window raises comes back as the reason, never through Qt.
    try {
        return click(X, Y);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QString TZorvexDrawingPointer::click(double X, double Y)
{
    TKroCustomViewer* viewer = window_.SelectedViewer();
    if (!viewer || !window_.DrawingLoaded() || !window_.isVisible())
        return QStringLiteral("No drawing is shown.");
    if (auto* cad = dynamic_cast<TKroCustomDXFViewer*>(viewer))
        return clickCad(*cad, X, Y);
    auto* raster = dynamic_cast<TKroLEADViewer*>(viewer);
    QWidget* target = raster && raster->PaintBox() ? raster->PaintBox() : static_cast<QWidget*>(viewer);
    // A point is reached when the screen pixel under it reads back as the very same point.
    QPoint at;
    const auto reached = [&] {
        at = window_.GetScaledPoint(X, Y);
        const TKroRealPoint back = window_.ScreenToDrawing(at);
        return back.X == X && back.Y == Y && target->rect().contains(at);
    };
    // Full size shows every drawing point on a screen pixel of its own; the view then moves to
    // the point when it is out of sight.
    if (!reached() && viewer->Scale() != 100)
        viewer->ZoomCenter(X, Y, 100);
    if (!reached()) {
        if (auto* panning = dynamic_cast<TKroVectorViewer_Base*>(viewer))
            panning->PanTo(TKroRealPoint {X, Y});
    }
    if (!reached())
        return notClickable(X, Y);
    sendClick(target, at);
    return {};
}

QString TZorvexDrawingPointer::clickCad(TKroCustomDXFViewer& Viewer, double X, double Y)
{
    TKrosgImage* image = Viewer.KroImage();
    if (!image)
        return QStringLiteral("No drawing is shown.");
    QWidget* target = image->Navigator();
    QPoint at;
    const auto inSight = [&] {
        at = window_.GetScaledPoint(X, Y);
        return target->rect().contains(at);
    };
    // The first view shows the whole drawing; a point beyond it is brought to the middle.
    if (!inSight())
        Viewer.ZoomAt(target->width() / 2, target->height() / 2, -1);
    if (!inSight())
        Viewer.KroCPanPan(TFPoint {X, Y, 0}, nullptr);
    if (!inSight())
        return notClickable(X, Y);
    sendClick(target, at);
    return {};
}

} // namespace zorvex
