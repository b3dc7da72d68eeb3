/*
 * Answers each trace call with a tracer built just for it, so the only state kept is the viewer
 * reference, and the viewer must outlive the adapter.
 */
#include "viewers/raster_trace_hook.h"

#include "viewers/raster_trace.h"

namespace zorvex {

TKroRasterTraceAdapter::TKroRasterTraceAdapter(const TKroLEADViewer& viewer)
    : viewer_(viewer)
{
}

QPoint TKroRasterTraceAdapter::FindTracePoint(
    const QImage& raster, double x, double y, TColor BackColor, double MaxColorVar)
{
    return TKroRasterTracer(raster, viewer_.DpiX()).FindTracePoint(x, y, BackColor, viewer_.Zoom(), MaxColorVar);
}

int TKroRasterTraceAdapter::AutoTrace(const QImage& raster, const TKroRealPoint& AStart, const TKroRealPoint& ADir,
    const TKroRealPoint& AEnd, int ATraceRes, TColor BackColor, double, std::vector<QPoint>& APoints)
{
    // The viewer's resolution matters here, since the tracer divides it by ATraceRes.
    return TKroRasterTracer(raster, viewer_.DpiX()).AutoTrace(AStart, ADir, AEnd, ATraceRes, BackColor, APoints);
}

} // namespace zorvex
