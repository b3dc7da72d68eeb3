#pragma once

#include <QString>

namespace zorvex::host {

class TZorvexHostControl;

// The demo: a new workbook naming Drawing, and a window of cells with Count, Length, Area, Scale,
// Setup and Open. Runs until the window closes; the exit code.
int runDemo(TZorvexHostControl& Control, const QString& Drawing, const QString& WorkbookFile);

} // namespace zorvex::host
