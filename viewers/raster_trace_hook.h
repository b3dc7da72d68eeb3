#pragma once

#include "viewers/lead_viewer.h"

namespace zorvex {

// The raster viewer's own tracer: answers the viewer's trace hook with TKroRasterTracer on the
// raster handed in, taking the zoom and horizontal resolution from the viewer it serves.
class TKroRasterTraceAdapter : public TKroRasterTraceHook {
public:
    explicit TKroRasterTraceAdapter(const TKroLEADViewer& viewer);

    // NoTracePoint when nothing is found or the raster is null.
    QPoint FindTracePoint(const QImage& raster, double x, double y, TColor BackColor, double MaxColorVar) override;
    // Ink is told from background by the tracer's own threshold; MaxColorVar is not used here.
    int AutoTrace(const QImage& raster, const TKroRealPoint& AStart, const TKroRealPoint& ADir,
        const TKroRealPoint& AEnd, int ATraceRes, TColor BackColor, double MaxColorVar,
        std::vector<QPoint>& APoints) override;

private:
    const TKroLEADViewer& viewer_;
};

} // namespace zorvex
