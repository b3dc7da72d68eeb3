#pragma once

#include <QObject>
#include <QString>

namespace zorvex {

class TfrmAdvOSTakeoff_Base;

// A click at a drawing point of the takeoff window, for a host that drives the window the way a
// user would: it sits on the window as a child under ObjectName and is called by name, so a host
// that only loads the control can reach it.
class TZorvexDrawingPointer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* ObjectName = "ZorvexDrawingPointer";

    explicit TZorvexDrawingPointer(TfrmAdvOSTakeoff_Base& Window);

    // Clicks where the window shows drawing point (X, Y), zooming to full size first when the
    // present view cannot show that point exactly; "" when clicked, else the reason.
    Q_INVOKABLE QString clickAt(double X, double Y);

private:
    TfrmAdvOSTakeoff_Base& window_;
};

} // namespace zorvex
