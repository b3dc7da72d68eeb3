#pragma once

#include "platform/imaging/raster_status.h"

#include <QString>

namespace zorvex {

// The user's text for an imaging status, looked up by the status as returned (not negated);
// "Unknown error" for a status the table does not list. The sign rule for statuses and
// `LastError` is written down in platform/imaging/raster_status.h.
QString LEADStatusText(int Code);

// Statuses the PDF page image adds to the imaging ones (negative like them; `LastError` reads them
// positive: 100001, 100002, 100003 + k).
constexpr int PDFStatusRenderFailed = -100001;
// The bitmap did not become a raster, or a PDF without optional-content layers was loaded outside
// library mode.
constexpr int PDFStatusNotRaster = -100002;
// The PDF library failed to load the file with its error code k: the status is -100003 - k.
constexpr int PDFStatusLoadErrorBase = -100003;

} // namespace zorvex
