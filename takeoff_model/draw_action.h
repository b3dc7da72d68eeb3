#pragma once

#include <QString>

#include <cstdint>

namespace zorvex {

// What a point of a takeoff is; stored as its number in every point line. Any byte may arrive
// from a stored text, so the type holds all 256 values; only these 37 have a meaning.
enum TDrawAction : std::uint8_t {
    daNone,
    daMove,
    daPoint,
    daLine,
    daClose,
    daNegMove,
    daArc2,
    daArc3,
    daCircle1,
    daCircle2,
    daCircle3,
    daRect1,
    daRect2,
    daRect3,
    daNegCircle1,
    daNegRect1,
    daArc0,
    daCircle0,
    daRect0,
    daCloseArea,
    daAnnotateStart,
    daAnnotateLine,
    daAnnotateEnd,
    daHighlightStart,
    daHighlightLine,
    daHighlightEnd,
    daNegPoint,
    daAnnotateFont,
    daArrowStart,
    daArrowPoint,
    daArrowEnd,
    daCircleCtr,
    daCircleRad,
    daBez1,
    daBez2,
    daBez3,
    daBez4
};

// Annotation, highlight and arrow lines stored among a cell's points: they are markup, never part of
// a quantity. Arrow lines (28 to 32) are painted by the annotation object like comments and
// highlights, so they are markup as well.
inline bool IsAnnotationAction(TDrawAction Action)
{
    return (Action >= daAnnotateStart && Action <= daHighlightEnd)
        || (Action >= daAnnotateFont && Action <= daCircleRad);
}

// The first line of a shape.
bool IsShapeStart(TDrawAction Action);
// The last line of a list whose shape is complete.
bool IsFinishedShapeEnd(TDrawAction Action);
// A shape still being drawn may begin with these.
bool IsOpenShapeStart(TDrawAction Action);
// Points that end or start a straight segment, for distance tests.
bool IsSegmentVertex(TDrawAction Action);

// The suffix naming an action in the vertex editor's captions (" - Line", " - Other", ...).
QString DrawActionCaption(TDrawAction Action);

} // namespace zorvex
