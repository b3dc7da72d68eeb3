/*
 * Keeps one band on the canvas and remembers it twice: as drawing points, to recognise a repeated
 * request, and as the pixel shape in shown_, to erase what was drawn. Changes of points go through
 * Rubberband, which BandOff and the pen setters use too. Refresh keeps the points and recomputes
 * the pixels after the view has moved.
 */
#include "takeoff_windows/kro_rubberband.h"

namespace zorvex {

void TKroRubberband::SetLineColor(TColor Value)
{
    // The band then stays off until the next Rubberband call builds a shape with the new colour.
    if (rubberBandOn_)
        BandOff(snap_);
    lineColor_ = Value;
}

void TKroRubberband::SetLineWidth(int Value)
{
    if (rubberBandOn_)
        BandOff(snap_);
    lineWidth_ = Value;
}

QPoint TKroRubberband::OffsetScalePoint(double X, double Y) const
{
    QPoint p(0, 0);
    if (OnGetScaledPoint)
        OnGetScaledPoint(X, Y, p, this);
    return p;
}

TKroBandShape TKroRubberband::shape(
    const TKroRealPoint& A, const TKroRealPoint& B, const TKroRealPoint& C, bool Snap, int Count) const
{
    TKroBandShape s;
    s.A = OffsetScalePoint(A.X, A.Y);
    s.B = OffsetScalePoint(B.X, B.Y);
    // The third point shows only on a band of two segments.
    if (Count > 1)
        s.C = OffsetScalePoint(C.X, C.Y);
    s.Count = Count;
    s.Snap = Snap;
    s.Color = lineColor_;
    s.Width = lineWidth_;
    return s;
}

void TKroRubberband::Rubberband(
    const TKroRealPoint& pT1, const TKroRealPoint& pT2, const TKroRealPoint& pT3, bool bShow, bool bSnap, int Count)
{
    if (rubberBanding_)
        return;
    // Snap flag and Count are not compared, so a call that changes just those leaves the band as
    // it stands.
    if (bShow && rubberBandOn_ && pT1 == band1_ && pT2 == band2_ && pT3 == band3_)
        return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~Guard() { flag = false; }
    } guard(rubberBanding_);

    if (rubberBandOn_) {
        if (canvas_)
            canvas_->EraseBand(shown_);
        rubberBandOn_ = false;
        // BandOff passes these members by reference, so its arguments turn to (0, 0) here; they
        // are not read again because bShow is false.
        band1_ = band2_ = band3_ = TKroRealPoint();
    }
    // Tested after the erase, so a band still comes off once the band is disabled.
    if (!enabled_)
        return;
    snap_ = bSnap;
    if (bShow) {
        shown_ = shape(pT1, pT2, pT3, bSnap, Count);
        if (canvas_)
            canvas_->DrawBand(shown_);
        band1_ = pT1;
        band2_ = pT2;
        band3_ = pT3;
        bandCount_ = Count;
        rubberBandOn_ = true;
    }
}

void TKroRubberband::Refresh()
{
    if (rubberBanding_ || !rubberBandOn_)
        return;
    const TKroBandShape now = shape(band1_, band2_, band3_, snap_, bandCount_);
    if (now == shown_)
        return;
    rubberBanding_ = true;
    if (canvas_) {
        canvas_->EraseBand(shown_);
        canvas_->DrawBand(now);
    }
    shown_ = now;
    rubberBanding_ = false;
}

void TKroRubberband::BandOff(bool bSnap)
{
    Rubberband(band1_, band2_, band3_, false, bSnap, bandCount_);
}

} // namespace zorvex
