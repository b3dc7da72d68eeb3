#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "platform/core/win_color.h"

#include <QPoint>

#include <functional>

namespace zorvex {

// One rubber band as it stands on the screen: anchor A, cursor B and third point C in screen
// pixels, its segments (0 none, 1 A-B, more A-B-C), the snap square around B (half-side 5 × Width),
// and the pen.
struct TKroBandShape {
    QPoint A;
    QPoint B;
    QPoint C;
    int Count = 0;
    bool Snap = false;
    TColor Color = 0;
    int Width = 1;

    friend bool operator==(const TKroBandShape&, const TKroBandShape&) = default;
};

// Where bands are shown. The original drew them with an inverting pen, so that drawing a band again
// took it away; here the canvas keeps the band as overlay state, painted last in its owner's paint
// event: Draw puts a band on, Erase takes that band off.
class TKroBandCanvas {
public:
    virtual ~TKroBandCanvas() = default;
    virtual void DrawBand(const TKroBandShape& Band) = 0;
    virtual void EraseBand(const TKroBandShape& Band) = 0;
};

// The drawing-to-screen conversion of the band's points (sender last).
using TKroBandScaledPointEvent = std::function<void(double X, double Y, QPoint& P, TSender Sender)>;

// The temporary line of a takeoff from the last point entered to the cursor, optionally on to a
// third point (the start of an area being drawn) and optionally with a snap square at the cursor.
// Points are drawing coordinates. Moving the band takes the old one off before the new one goes on;
// calling again with the very same three points changes nothing.
class TKroRubberband {
public:
    TKroRubberband() = default;
    TKroRubberband(const TKroRubberband&) = delete;
    TKroRubberband& operator=(const TKroRubberband&) = delete;

    TKroBandScaledPointEvent OnGetScaledPoint;

    // Where the band is shown; not owned. Without one the band keeps its state and shows nothing.
    TKroBandCanvas* Canvas() const { return canvas_; }
    void SetCanvas(TKroBandCanvas* Value) { canvas_ = Value; }

    int BandCount() const { return bandCount_; }
    void SetBandCount(int Value) { bandCount_ = Value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value) { enabled_ = Value; }
    TColor LineColor() const { return lineColor_; }
    // Takes a band that is on off with the old pen first (keeping its snap flag).
    void SetLineColor(TColor Value);
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int Value);
    bool RubberBandOn() const { return rubberBandOn_; }
    bool SnapBand() const { return snapBand_; }
    void SetSnapBand(bool Value) { snapBand_ = Value; }
    // Stored for the owner.
    const TKroRealPoint& RubberbandStart() const { return rubberbandStart_; }
    void SetRubberbandStart(const TKroRealPoint& Value) { rubberbandStart_ = Value; }
    const TKroRealPoint& RubberbandEnd() const { return rubberbandEnd_; }
    void SetRubberbandEnd(const TKroRealPoint& Value) { rubberbandEnd_ = Value; }
    // The three points of the band that is on ((0, 0) each while none is).
    const TKroRealPoint& Point1() const { return band1_; }
    const TKroRealPoint& Point2() const { return band2_; }
    const TKroRealPoint& Point3() const { return band3_; }
    bool Snap() const { return snap_; }

    // Moves the band: unless the three points are those on the screen, the band on the screen is
    // taken off; then, when enabled and bShow, the band pT1-pT2(-pT3) with Count segments is put on.
    void Rubberband(const TKroRealPoint& pT1, const TKroRealPoint& pT2, const TKroRealPoint& pT3, bool bShow,
        bool bSnap, int Count);
    // Takes the band off; the stored snap flag becomes bSnap.
    void BandOff(bool bSnap = false);
    // Moves the band that is on to where its drawing points now show (the view zoomed or moved);
    // nothing when it shows there already. A repaint of the drawing keeps the band, which lies
    // over the drawing rather than in it.
    void Refresh();

    // The screen point of a drawing point; (0, 0) without a conversion.
    QPoint OffsetScalePoint(double X, double Y) const;

private:
    TKroBandShape shape(
        const TKroRealPoint& A, const TKroRealPoint& B, const TKroRealPoint& C, bool Snap, int Count) const;

    TKroBandCanvas* canvas_ = nullptr;
    bool snapBand_ = false;
    bool rubberBandOn_ = false;
    bool rubberBanding_ = false;
    TKroRealPoint band1_;
    TKroRealPoint band2_;
    TKroRealPoint band3_;
    TColor lineColor_ = 0;
    int bandCount_ = 0;
    TKroRealPoint rubberbandStart_;
    TKroRealPoint rubberbandEnd_;
    bool enabled_ = true;
    int lineWidth_ = 1;
    bool snap_ = false;
    // The band as it went on, so that it comes off exactly as it was put on.
    TKroBandShape shown_;
};

} // namespace zorvex
