/*
 * Measures distances between points in double precision and orders the corners of rectangles.
 */
#include "foundation/real_point.h"

#include <utility>

#include <cmath>

namespace zorvex {

double RealPointDistance(const TKroRealPoint& A, const TKroRealPoint& B)
{
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    return std::sqrt(dx * dx + dy * dy);
}

double IntPointDistance(const QPoint& A, const QPoint& B)
{
    // Widened to 64 bits first, because the difference of two ints can overflow, as from
    // -2000000000 to 2000000000.
    const double dx = static_cast<double>(qint64(B.x()) - A.x());
    const double dy = static_cast<double>(qint64(B.y()) - A.y());
    return std::sqrt(dx * dx + dy * dy);
}

TKroRealPoint MakeRealPoint(double X, double Y)
{
    return TKroRealPoint{X, Y};
}

void CopyRealPoint(const TKroRealPoint& Source, TKroRealPoint& Dest)
{
    Dest = Source;
}

void NormalizeRealRect(TFRect& Rect)
{
    if (Rect.Left > Rect.Right)
        std::swap(Rect.Left, Rect.Right);
    // Top 2 and Bottom 9 become Top 9 and Bottom 2; Z1 and Z2 stay in place.
    if (Rect.Top < Rect.Bottom)
        std::swap(Rect.Top, Rect.Bottom);
}

} // namespace zorvex
