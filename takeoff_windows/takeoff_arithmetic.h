#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "platform/core/exception.h"
#include "takeoff_model/gkernel.h"

#include <QStringList>

#include <array>

// The arithmetic of the takeoff windows, apart from any window: length rounding, angle and grid
// snapping of the cursor, the scale found from a line of known length, the rubber band's shape
// by takeoff mode, the rule that turns a held mouse button into further points, and the widths of
// the status panels.
namespace zorvex {

// A known-distance scale that cannot be worked out; the message says why.
class eKnownDistanceException : public Exception {
public:
    using Exception::Exception;
};

// A length rounded to the rounding code's step as the result boxes show it (the engine's rule).
double RoundLength(double Value, int Units, int Code, bool RoundUp);

// The snap-angle list: "None", "30 deg", "45 deg", "90 deg".
QStringList SnapAngleItems();
// The angle step in hundredths of a degree of a snap-angle item: 3000, 4500, else 9000.
int SnapAngleStep(int AngleIndex);
// The cursor P snapped to the nearest multiple of the item's angle around Anchor: the projection
// of the cursor onto that direction.
TKroRealPoint SnapToAngle(const TKroRealPoint& P, const TKroRealPoint& Anchor, int AngleIndex);

// The snap-grid list of a units code: "None" and 1/8", 1/4", 1/2", 1" (units 1 and 3) or 0.25cm,
// 0.5cm, 1cm, 2cm (units 2); "None" alone for other units.
QStringList SnapGridItems(int Units);
// The grid spacing in drawing pixels of an item at a resolution (pixels per inch, or per
// centimetre for metric); 0 for "None" and for items the units lack.
double SnapGridSpacing(int Units, int GridIndex, double XRes);
// The cursor P on the grid of that spacing laid from Anchor (halves to the even step); P itself
// for a spacing that is not positive.
TKroRealPoint SnapToGrid(const TKroRealPoint& P, const TKroRealPoint& Anchor, double Spacing);

// The line of a known distance in real units (inches or centimetres): its length and its skew,
// the angle in radians of the line taken from its left end (0 for a horizontal line).
struct TKroKnownDistanceLine {
    double Length = 0;
    double Skew = 0;
};
TKroKnownDistanceLine KnownDistanceLine(const GKernel::RXYCoord& P0, const GKernel::RXYCoord& P1);
// The scale factor of a real distance (feet for units 1 and 3, metres for units 2) over a line
// of that length: D / L × 12 or D / L × 100. Raises eKnownDistanceException "Units not set" for
// other units, and with a message of its own for a line of no length or a distance that is not
// positive, which would give no usable factor.
double KnownDistanceFactor(double Distance, double Length, int Units);
extern const char* const KnownDistanceZeroLine;
extern const char* const KnownDistanceNotPositive;

// The rubber band of a takeoff mode: whether one is drawn, its segments (0 none, 1 anchor to
// cursor, more: on to the third point) and whether the third point is the start of the area.
struct TKroBandPlan {
    bool Draw = false;
    int Count = 0;
    bool ToAreaStart = false;
};
// ListCount: points of the cell; ShapePoints: points of the shape still being drawn.
TKroBandPlan RubberBandPlan(TTabletAction Mode, int ListCount, bool FirstPoint, int ShapePoints);

// Further points while the button is held: a point is taken when there is no last point, or when
// it lies more than the move step from the last point taken on either axis. Any plain mouse move
// forgets the last point.
class TKroClickFilter {
public:
    bool HasLastPoint() const { return hasLast_; }
    const TKroRealPoint& LastPoint() const { return last_; }
    void Forget() { hasLast_ = false; }
    // True when P is taken; it then becomes the last point.
    bool Accept(const TKroRealPoint& P, double MoveDelta);

private:
    bool hasLast_ = false;
    TKroRealPoint last_;
};

// The four panels of the information status bar: 3/10, 2/10, 2/10 and 3/10 of its width after an
// integer division by 10.
std::array<int, 4> InfoPanelWidths(int BarWidth);
// The takeoff status bar: each panel but the last ClientWidth / (panels + 2), the last three times
// that.
std::array<int, 4> TakeoffPanelWidths(int ClientWidth);

} // namespace zorvex
