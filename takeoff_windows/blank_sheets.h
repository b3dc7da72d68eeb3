#pragma once

#include <QString>

namespace zorvex {

// Writes the blank sheets shown for a missing drawing ("blank_b.tif" ... "blank_f.tif": white
// two-level Group 4 pages at 200 dpi) into a folder, each written safely; false on an error.
bool WriteBlankSheetFiles(const QString& Folder);

} // namespace zorvex
