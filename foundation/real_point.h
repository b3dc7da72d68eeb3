#pragma once

#include <QPoint>

#include <vector>

namespace zorvex {

// A point in drawing units: bitmap pixels for raster and PDF drawings (y down),
// the CAD file's own units for CAD drawings (y up).
struct TKroRealPoint {
    double X = 0;
    double Y = 0;

    friend bool operator==(const TKroRealPoint&, const TKroRealPoint&) = default;
};

// The CAD pack's records passed through the viewer interface.
struct TFPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

struct TFRect {
    double Left = 0;
    double Top = 0;
    double Z1 = 0;
    double Right = 0;
    double Bottom = 0;
    double Z2 = 0;
};

using TXYArray = std::vector<QPoint>;
using TXYRealArray = std::vector<TKroRealPoint>;
using TElevationArray = std::vector<double>;

TKroRealPoint MakeRealPoint(double X, double Y);
void CopyRealPoint(const TKroRealPoint& Source, TKroRealPoint& Dest);
// Orders the rectangle so that Left <= Right and Top >= Bottom (y grows upward in drawing units).
void NormalizeRealRect(TFRect& Rect);

double RealPointDistance(const TKroRealPoint& A, const TKroRealPoint& B);
double IntPointDistance(const QPoint& A, const QPoint& B);

} // namespace zorvex
