#pragma once

#include "foundation/real_point.h"
#include "platform/core/win_color.h"
#include "platform/imaging/raster_bitmap.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <vector>

// Colour boundary finding and outline tracing on a raster, free of any widget so that a raster
// viewer answers its trace operations through it. Pixels are read straight from the raster's
// own rows (two-level pages stay packed at one bit per pixel); pixels outside the raster count
// as background.
namespace zorvex {

struct THSV {
    double Hue = 0; // degrees, 0 to below 360; grey gets 300
    double Sat = 0; // percent
    double Val = 0; // percent
};

// One record of the tracer's path: the pixel, the direction (0..15) it was reached in and the
// last turn tried from it (-1 before the first).
struct TFoundPoint {
    QPoint Point;
    int InDir = 0;
    int LastSearch = -1;
};

using TPointDynArray = std::vector<QPoint>;

// What the boundary finder answers when it finds nothing.
inline constexpr int NoTraceCoordinate = -2147483647;
inline const QPoint NoTracePoint { NoTraceCoordinate, NoTraceCoordinate };

// Result codes of AutoTrace.
namespace TraceResult {
constexpr int Reached = 0;
constexpr int NoStart = 1;
constexpr int NoEnd = 2;
constexpr int DeadEnd = 3;
constexpr int Failed = 4;
} // namespace TraceResult

THSV RGBToHSV(TColor theColor);
// |dHue| / 360 * 2 + |dSat| / 100 + |dVal| / 100, the hue difference not wrapped.
double ColorDistance(const THSV& a, const THSV& b);

class TKroRasterTracer {
public:
    // The path never holds more records than this plus one.
    static constexpr int MaxPathIndex = 10000;
    // A pixel is ink when its distance to the background is above this.
    static constexpr double InkThreshold = 0.8;

    // The tracer reads the image it is given; a null image means no raster access.
    explicit TKroRasterTracer(const QImage& image, int dpiX);
    explicit TKroRasterTracer(const RasterBitmap& bitmap);

    bool HasRaster() const { return !image_.isNull(); }

    // The colour of an image pixel; white outside the raster or without one.
    TColor PixelColor(int x, int y) const;

    // The nearest pixel around (nearest(X), nearest(Y)) whose distance to BackColor exceeds
    // MaxColorVar, searched in square rings up to nearest(9 / Zoom); NoTracePoint when the centre
    // itself differs, when nothing is found or without a raster.
    QPoint FindTracePoint(double X, double Y, TColor BackColor, double Zoom, double MaxColorVar) const;

    // Follows the line of ink from near AStart, heading towards ADir, until it comes near AEnd.
    // Answers a TraceResult code; APoints gets the thinned path (image pixels) except for Failed,
    // which leaves it untouched. ATraceRes must be positive.
    int AutoTrace(const TKroRealPoint& AStart, const TKroRealPoint& ADir, const TKroRealPoint& AEnd, int ATraceRes,
        TColor BackColor, TPointDynArray& APoints) const;

private:
    // Distance of the pixel at (x, y) to the reference; 0 outside the raster.
    class Distances;
    bool nearestInk(const Distances& d, const TKroRealPoint& p, int step, QPoint& found) const;

    QImage image_;
    int dpiX_ = 0;
};

} // namespace zorvex
