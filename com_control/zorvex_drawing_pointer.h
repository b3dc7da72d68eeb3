#pragma once

#include <QObject>
#include <QString>

namespace zorvex {

class TfrmAdvOSTakeoff_Base;
class TKroCustomDXFViewer;

// A click at a drawing point of the takeoff window, for a host that drives the window the way a
// user would: it sits on the window as a child under ObjectName and is called by name, so a host
// that only loads the control can reach it.
class TZorvexDrawingPointer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* ObjectName = "ZorvexDrawingPointer";

    explicit TZorvexDrawingPointer(TfrmAdvOSTakeoff_Base& Window);

    // Clicks where the window shows drawing point (X, Y), zooming to full size first when the
    // present view cannot show that point exactly; "" when clicked, else the reason (an error the
    // window raised included). CAD drawing points fall between pixels: the pixel nearest the point
    // is clicked, with the point in sight, and the window's entity snap takes the entity point there.
    Q_INVOKABLE QString clickAt(double X, double Y);

private:
    QString click(double X, double Y);
    QString clickCad(TKroCustomDXFViewer& Viewer, double X, double Y);

    TfrmAdvOSTakeoff_Base& window_;
};

} // namespace zorvex
