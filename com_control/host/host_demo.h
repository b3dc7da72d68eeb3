#pragma once

#include <QString>

namespace zorvex::host {

// The demo: the registered control created, the workbook made ready for Drawing (started new when
// missing; kept, with the drawing added, when it is another drawing's; refused and left as it is
// when it cannot be read), and a window of cells with Count, Length, Area, Scale, Setup and Open.
// Runs until the window closes; the exit code.
int runDemo(const QString& Drawing, const QString& WorkbookFile);

} // namespace zorvex::host
