#include "com_control/zorvex_drawing_pointer.h"

#include "takeoff_windows/frm_adv_os_takeoff_base.h"
#include "viewers/custom_viewer.h"
#include "viewers/lead_viewer.h"
#include "viewers/vector_viewer_base.h"

#include <QApplication>
#include <QMouseEvent>

namespace zorvex {

TZorvexDrawingPointer::TZorvexDrawingPointer(TfrmAdvOSTakeoff_Base& Window)
    : QObject(&Window)
    , window_(Window)
{
    setObjectName(QLatin1String(ObjectName));
}

QString TZorvexDrawingPointer::clickAt(double X, double Y)
{
    TKroCustomViewer* viewer = window_.SelectedViewer();
    if (!viewer || !window_.DrawingLoaded() || !window_.isVisible())
        return QStringLiteral("No drawing is shown.");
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
        return QStringLiteral("The drawing point %1, %2 cannot be clicked exactly.").arg(X).arg(Y);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    return {};
}

} // namespace zorvex
