/*
 * Sorts point actions into overlapping groups and names them for captions, by plain switches
 * without state. A value outside the listed cases, including a stored byte with no meaning,
 * answers false or gets the caption " - Other".
 */
#include "takeoff_model/draw_action.h"

namespace zorvex {

// Wider than IsOpenShapeStart by two actions: daPoint and daAnnotateStart count here but not
// there.
bool IsShapeStart(TDrawAction Action)
{
    switch (Action) {
    case daMove:
    case daPoint:
    case daNegMove:
    case daCircle1:
    case daRect1:
    case daNegCircle1:
    case daNegRect1:
    case daAnnotateStart:
    case daHighlightStart:
        return true;
    default:
        return false;
    }
}

// daNone counts as complete. A list ending in daLine, daArc3 or daPoint does not.
bool IsFinishedShapeEnd(TDrawAction Action)
{
    switch (Action) {
    case daNone:
    case daClose:
    case daCircle3:
    case daRect3:
    case daAnnotateEnd:
    case daHighlightEnd:
    case daBez4:
        return true;
    default:
        return false;
    }
}

bool IsOpenShapeStart(TDrawAction Action)
{
    switch (Action) {
    case daMove:
    case daNegMove:
    case daCircle1:
    case daRect1:
    case daNegCircle1:
    case daNegRect1:
    case daHighlightStart:
        return true;
    default:
        return false;
    }
}

// The middle points of arcs, circles and rectangles are left out because no straight segment
// touches them, while daArc3 and daBez4 are in, since a line can go on from a curve's end.
bool IsSegmentVertex(TDrawAction Action)
{
    switch (Action) {
    case daMove:
    case daPoint:
    case daLine:
    case daClose:
    case daNegMove:
    case daArc3:
    case daHighlightStart:
    case daHighlightLine:
    case daHighlightEnd:
    case daBez4:
        return true;
    default:
        return false;
    }
}

// Captions cannot be turned back into actions: daMove and daNegMove share one, and daPoint,
// daClose and daBez1 are among those that get " - Other".
QString DrawActionCaption(TDrawAction Action)
{
    switch (Action) {
    case daMove:
    case daNegMove:
        return QStringLiteral(" - Move");
    case daLine:
        return QStringLiteral(" - Line");
    case daArc2:
        return QStringLiteral(" - Arc 2");
    case daArc3:
        return QStringLiteral(" - Arc 3");
    case daCircle1:
        return QStringLiteral(" - Circle 1");
    case daCircle2:
        return QStringLiteral(" - Circle 2");
    case daCircle3:
        return QStringLiteral(" - Circle 3");
    case daRect1:
        return QStringLiteral(" - Rectangle 1");
    case daRect2:
        return QStringLiteral(" - Rectangle 2");
    case daRect3:
        return QStringLiteral(" - Rectangle 3");
    case daHighlightStart:
        return QStringLiteral(" - Highlight Start");
    case daHighlightLine:
        return QStringLiteral(" - Highlight Line");
    case daHighlightEnd:
        return QStringLiteral(" - Highlight End");
    case daArrowStart:
        return QStringLiteral(" - Arrow Start");
    case daArrowPoint:
        return QStringLiteral("Arrow Line");
    case daArrowEnd:
        return QStringLiteral("Arrow End");
    case daBez2:
        return QStringLiteral(" - Bezier 2");
    case daBez3:
        return QStringLiteral(" - Bezier 3");
    case daBez4:
        return QStringLiteral(" - Bezier 4");
    default:
        return QStringLiteral(" - Other");
    }
}

} // namespace zorvex
