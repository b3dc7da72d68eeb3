/*
 * Keeps a list of drawing points as lines of text, "action,x,y", together with a parsed copy of
 * each line so that geometry need not read text again. Changes to the lines go through a few
 * helpers that keep the text, the parsed copy, the count of annotation lines and the revision in
 * step. A cursor holds the action and point of one line; changing either through the cursor writes
 * that line back. The editing list adds access by index and searches for the nearest point or
 * segment.
 */
#include "takeoff_model/point_list.h"

#include "platform/core/number_chars.h"
#include "platform/core/number_text.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/stored_fields.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

namespace zorvex {

namespace {

constexpr double LargestDouble = std::numeric_limits<double>::max();

[[noreturn]] void invalidIndex()
{
    throw eCellRefException(QStringLiteral("Invalid Point List index"));
}

// A stored 257 therefore reads as action 1.
TDrawAction actionFromField(QStringView field)
{
    // Only the low byte of the stored number is the action, as the original stored a byte.
    return static_cast<TDrawAction>(static_cast<std::uint8_t>(stored::toInt(field, 0)));
}

// Room for a point line: the action, two commas and two coordinates.
constexpr int PointLineChars = 2 * FixedChars + 8;

// The value reading gives a coordinate written as Text (length Length) from Value, worked out
// without reading the text where that is exact; false where the text must be read.
bool writtenCoordinate(double Value, const char* Text, int Length, double& Read)
{
    if (!std::isfinite(Value)) {
        Read = 0; // "NAN" and "INF" read as unreadable
        return true;
    }
    if (Value == std::trunc(Value) && std::fabs(Value) < 1e15) {
        Read = Value + 0.0; // written as a whole number: -0 reads back as 0
        return true;
    }
    // Fixed text with three decimals: the thousandths are exact in a double while they have at
    // most fifteen digits, and one division rounds them as reading the text does.
    const bool negative = Text[0] == '-';
    // Takes off the sign and the decimal point. "-12.345" has 7 characters, so 5 digits; they
    // collect to 12345, and dividing by 1000 and restoring the sign gives -12.345.
    const int digits = Length - (negative ? 1 : 0) - 1;
    if (digits > 15)
        return false;
    std::uint64_t thousandths = 0;
    for (int i = negative ? 1 : 0; i < Length; ++i) {
        if (Text[i] != '.')
            thousandths = thousandths * 10 + static_cast<std::uint64_t>(Text[i] - '0');
    }
    const double magnitude = static_cast<double>(thousandths) / 1000.0;
    Read = negative ? -magnitude : magnitude;
    return true;
}

// The point line of Action and Point, and the line as reading it gives it (false where the text
// has to be read for that).
bool writePointLine(TDrawAction Action, const TKroRealPoint& Point, QString& Line, TKroPointLine& Read)
{
    char text[PointLineChars];
    char* at = std::to_chars(text, text + PointLineChars, static_cast<int>(Action)).ptr;
    *at++ = ',';
    const int xLength = formatCoordinateChars(Point.X, at);
    const char* x = at;
    at += xLength;
    *at++ = ',';
    const int yLength = formatCoordinateChars(Point.Y, at);
    const char* y = at;
    at += yLength;
    Line = QString::fromLatin1(text, static_cast<qsizetype>(at - text));
    Read.Action = Action;
    // On false, Read may be only partly filled, so the caller must parse Line instead, as
    // insertPoint does.
    return writtenCoordinate(Point.X, x, xLength, Read.Point.X) && writtenCoordinate(Point.Y, y, yLength, Read.Point.Y);
}

} // namespace

const QString& TKroPointList::Strings(int Index) const
{
    requireLine(Index);
    return lines_[Index];
}

// The counter is shared by all lists, so no two changes get the same number, even in different
// lists. It starts at 1. Relaxed ordering is enough because only uniqueness matters.
std::uint64_t TKroPointList::nextRevision()
{
    static std::atomic<std::uint64_t> last { 0 };
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TKroPointLine TKroPointList::parse(QStringView Line)
{
    TKroPointLine p;
    ParsePointLine(Line, p.Action, p.Point);
    return p;
}

// Index must already be checked. The old action has to leave the annotation count before p is
// overwritten, and the new one joins it afterwards. The cursor's own copy of the action and point
// is not touched.
void TKroPointList::setLine(int Index, const QString& Line)
{
    lines_[Index] = Line;
    TKroPointLine& p = parsed_[static_cast<std::size_t>(Index)];
    markupLines_ -= IsAnnotationAction(p.Action) ? 1 : 0;
    p = parse(Line);
    markupLines_ += IsAnnotationAction(p.Action) ? 1 : 0;
    revision_ = nextRevision();
}

void TKroPointList::insertLine(int Index, const QString& Line)
{
    insertParsed(Index, Line, parse(Line));
}

// Parsed must be what parse would give for Line, and Index must lie in 0..Count(). The cursor and
// pointCount_ are left to the caller.
void TKroPointList::insertParsed(int Index, const QString& Line, const TKroPointLine& Parsed)
{
    lines_.insert(Index, Line);
    markupLines_ += IsAnnotationAction(Parsed.Action) ? 1 : 0;
    parsed_.insert(parsed_.begin() + Index, Parsed);
    revision_ = nextRevision();
}

void TKroPointList::insertPoint(int Index, TDrawAction Action, const TKroRealPoint& Point)
{
    // The line is made once: what reading it gives is known from the writing.
    QString line;
    TKroPointLine parsed;
    if (writePointLine(Action, Point, line, parsed))
        insertParsed(Index, line, parsed);
    else
        insertLine(Index, line);
}

// Does not count the line in pointCount_, unlike AddPoint.
void TKroPointList::Add(const QString& Line)
{
    insertLine(Count(), Line);
}

void TKroPointList::Insert(int Index, const QString& Line)
{
    // Index equal to Count() is allowed and appends.
    if (Index < 0 || Index > Count())
        invalidIndex();
    insertLine(Index, Line);
}

void TKroPointList::Delete(int Index)
{
    requireLine(Index);
    deleteRange(Index, 1);
    resyncCursor();
}

QString TKroPointList::Text() const
{
    QString text;
    // The first pass only adds up the sizes so that the text is allocated once; the 2 is for the
    // line break that follows every line, including the last.
    qsizetype size = 0;
    for (const QString& line : lines_)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines_) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TKroPointList::Clear()
{
    lines_.clear();
    parsed_.clear();
    revision_ = nextRevision();
    markupLines_ = 0;
    index_ = -1;
    pointCount_ = 0;
}

void TKroPointList::Assign(const TKroPointList& Source)
{
    // Assigning a list to itself leaves the revision alone, so nothing appears to have changed.
    if (&Source == this)
        return;
    index_ = Source.index_;
    action_ = Source.action_;
    realPoint_ = Source.realPoint_;
    lines_ = Source.lines_;
    parsed_ = Source.parsed_;
    // Takes a new number rather than the one of Source, because this list's content has changed.
    revision_ = nextRevision();
    markupLines_ = Source.markupLines_;
}

void TKroPointList::AddPoint(TDrawAction Action, const TKroRealPoint& Point)
{
    insertPoint(Count(), Action, Point);
    ++pointCount_;
}

void TKroPointList::SetIndex(int Value)
{
    // -1 is valid and means no current line; the action and point then keep their previous values.
    if (Value < -1 || Value >= Count())
        invalidIndex();
    index_ = Value;
    if (Value >= 0)
        LoadCursorLine();
}

void TKroPointList::SetAction(TDrawAction Value)
{
    // An unchanged value skips the write, so neither the text nor the revision changes.
    if (Value == action_)
        return;
    action_ = Value;
    StoreCursorLine();
}

void TKroPointList::SetRealPoint(const TKroRealPoint& Value)
{
    if (Value.X == realPoint_.X && Value.Y == realPoint_.Y)
        return;
    // The cursor keeps the full value while the line stores the formatted one; loading the line
    // again replaces it with the value as stored.
    realPoint_ = Value;
    StoreCursorLine();
}

void TKroPointList::LoadCursorLine()
{
    if (index_ >= 0 && index_ < Count()) {
        const TKroPointLine& p = parsed_[static_cast<std::size_t>(index_)];
        action_ = p.Action;
        realPoint_ = p.Point;
    }
}

void TKroPointList::StoreCursorLine()
{
    // Writes the action and point together, so setting one also formats the other again. Without a
    // current line only the cursor members change.
    if (index_ >= 0 && index_ < Count())
        setLine(index_, MakePointLine(action_, realPoint_));
}

QString TKroPointList::CoordToStr(double Coord)
{
    return formatCoordinate(Coord);
}

double TKroPointList::getCoord(QStringView Text)
{
    return stored::toReal(Text, 0);
}

QString TKroPointList::MakePointLine(TDrawAction Action, const TKroRealPoint& Point)
{
    QString line;
    TKroPointLine unused;
    writePointLine(Action, Point, line, unused);
    return line;
}

void TKroPointList::ParsePointLine(QStringView Line, TDrawAction& Action, TKroRealPoint& Point)
{
    stored::FieldReader fields(Line);
    Action = actionFromField(fields.next());
    Point.X = getCoord(fields.next());
    Point.Y = getCoord(fields.next());
}

TDrawAction TKroPointList::ActionAt(int Index) const
{
    requireLine(Index);
    return parsed_[static_cast<std::size_t>(Index)].Action;
}

void TKroPointList::requireLine(int Index) const
{
    if (Index < 0 || Index >= Count())
        invalidIndex();
}

// After a deletion another line may stand at the cursor's index, so it is loaded again. A cursor
// past the end moves to the last line, or to -1 when the list is empty.
void TKroPointList::resyncCursor()
{
    if (index_ >= Count())
        index_ = Count() - 1;
    LoadCursorLine();
}

void TKroPointList::deleteRange(int Start, int Count)
{
    // Clips a range that starts before the list: Start -1 with Count 3 becomes Start 0 with Count
    // 2. DeletePoint relies on this when a circle or rectangle lacks its first lines.
    if (Start < 0) {
        Count += Start;
        Start = 0;
    }
    Count = std::min(Count, this->Count() - Start);
    if (Count <= 0)
        return;
    lines_.remove(Start, Count);
    // Must run before the erase, while the actions of the removed lines can still be read.
    for (auto it = parsed_.begin() + Start; it != parsed_.begin() + Start + Count; ++it)
        markupLines_ -= IsAnnotationAction(it->Action) ? 1 : 0;
    parsed_.erase(parsed_.begin() + Start, parsed_.begin() + Start + Count);
    revision_ = nextRevision();
}

// Removes a single point, the three lines of a circle or rectangle, or a whole shape, depending on
// the action at Index. The cursor moves to Index even where nothing is deleted.
void TKroPointList::DeletePoint(int Index)
{
    SetIndex(Index);
    // SetIndex accepts -1, so that value has to be refused here.
    if (Index < 0)
        invalidIndex();
    switch (action_) {
    case daNone:
    case daPoint:
    case daNegPoint:
        deleteRange(Index, 1);
        pointCount_ = std::max(0, pointCount_ - 1);
        break;
    case daCircle1:
    case daRect1:
    case daNegCircle1:
    case daNegRect1:
        deleteRange(Index, 3);
        pointCount_ = 0;
        break;
    case daCircle2:
    case daRect2:
        // Index is the second of the three lines, so the group starts one line earlier; for the
        // third line it starts two earlier.
        deleteRange(Index - 1, 3);
        pointCount_ = 0;
        break;
    case daCircle3:
    case daRect3:
        deleteRange(Index - 2, 3);
        pointCount_ = 0;
        break;
    case daArc0:
    case daCircle0:
    case daRect0:
    case daCloseArea:
        return;
    default: {
        // Arrow, font and Bezier lines (27 and above) are never deleted one by one.
        if (action_ >= daAnnotateFont)
            return;
        const int first = FindFirst(Index);
        const int last = FindLast(Index);
        deleteRange(first, last - first + 1);
        pointCount_ = 0;
        break;
    }
    }
    resyncCursor();
}

int TKroPointList::FindFirst(int Index)
{
    if (Index >= Count())
        invalidIndex();
    for (int v = Index; v >= 1; --v) {
        if (IsShapeStart(ActionAt(v)))
            return v;
    }
    return Index <= 0 ? Index : 0;
}

int TKroPointList::FindLast(int Index)
{
    if (Index < 0)
        invalidIndex();
    for (int v = Index; v < Count() - 1; ++v) {
        const TDrawAction a = ActionAt(v);
        if (a == daClose)
            return v;
        // Index itself may be a shape start, so only later lines end the shape. In a ten-line
        // list, a shape starting at 2 with the next start at 6 ends at 5, unless a daClose line
        // comes earlier and is then the end itself.
        if (v > Index && (IsShapeStart(a) || a == daNegPoint))
            return v - 1;
    }
    return Count() - 1;
}

// Counts the lines of the shape still open at the end of the list: with 10 lines and its start at
// 7 the result is 3. A finished shape gives 0. The cursor is used for the search and is left where
// the search ended.
int TKroPointList::GetCurrentPointCount()
{
    if (Count() == 0)
        return 0;
    SetIndex(Count() - 1);
    if (IsFinishedShapeEnd(action_))
        return 0;
    SetIndex(FindFirst(Count() - 1));
    return IsOpenShapeStart(action_) ? Count() - index_ : 0;
}

void TKroPointList::GetMinMax(double& MinX, double& MinY, double& MaxX, double& MaxY)
{
    // Starts with the limits reversed so that the first point replaces them. If nothing counts,
    // the minimums stay above the maximums, which is how a caller can recognise an empty extent.
    MinX = LargestDouble;
    MinY = LargestDouble;
    MaxX = -LargestDouble;
    MaxY = -LargestDouble;
    auto widen = [&](double x0, double y0, double x1, double y1) {
        MinX = std::min(MinX, x0);
        MinY = std::min(MinY, y0);
        MaxX = std::max(MaxX, x1);
        MaxY = std::max(MaxY, y1);
    };
    for (int i = 0; i < Count(); ++i) {
        const TKroRealPoint& point = parsed_[static_cast<std::size_t>(i)].Point;
        switch (parsed_[static_cast<std::size_t>(i)].Action) {
        case daNone:
        case daAnnotateLine:
        case daAnnotateEnd:
        case daHighlightLine:
        case daHighlightEnd:
        case daAnnotateFont:
            break;
        case daCircle3: {
            // Three collinear points (or a circle without its first points) have no circle: skipped.
            if (i < 2)
                break;
            const TKroRealPoint& p1 = parsed_[static_cast<std::size_t>(i) - 2].Point;
            const TKroRealPoint& p2 = parsed_[static_cast<std::size_t>(i) - 1].Point;
            GKernel::CircleEq circle;
            GKernel::CircleEquation(1, { p1.X, p1.Y }, { p2.X, p2.Y }, { point.X, point.Y }, circle);
            if (GKernel::GetGeomError() != GKernel::geNone)
                break;
            // The circle's centre and radius are rounded to whole units before widening. Points
            // (0, 0), (20, 0), (0, 20) give centre (10, 10) and radius 14.14, so the extent runs
            // from -4 to 24 both ways.
            const double cx = static_cast<double>(roundHalfEven(circle.CP.X));
            const double cy = static_cast<double>(roundHalfEven(circle.CP.Y));
            const double r = static_cast<double>(roundHalfEven(circle.Rad));
            widen(cx - r, cy - r, cx + r, cy + r);
            break;
        }
        default:
            widen(point.X, point.Y, point.X, point.Y);
            break;
        }
    }
}

TKroRealPoint TKroEditPointList::getPoint(int Index) const
{
    requireLine(Index);
    return ParsedLines()[static_cast<std::size_t>(Index)].Point;
}

// Keeps the action field as the text already stored and replaces only the coordinates; any further
// fields in the line are dropped.
void TKroEditPointList::setPoint(int Index, const TKroRealPoint& Point)
{
    requireLine(Index);
    stored::FieldReader fields(Lines()[Index]);
    QString line = fields.next().toString();
    line += u',';
    line += CoordToStr(Point.X);
    line += u',';
    line += CoordToStr(Point.Y);
    setLine(Index, line);
}

TDrawAction TKroEditPointList::getPointAction(int Index) const
{
    return ActionAt(Index);
}

void TKroEditPointList::setPointAction(int Index, TDrawAction Action)
{
    requireLine(Index);
    stored::FieldReader fields(Lines()[Index]);
    fields.next();
    // Only the first field is replaced; the rest is carried over as text, so the coordinates are
    // not formatted again as they are by SetAction.
    setLine(Index, QString::number(static_cast<int>(Action)) + u',' + fields.rest().toString());
}

// The new point goes before an existing line, so this cannot append. The cursor ends on the line
// that stood at Index before.
void TKroEditPointList::InsertPoint(TDrawAction Action, const TKroRealPoint& Point, int Index)
{
    requireLine(Index);
    insertPoint(Index, Action, Point);
    SetIndex(Index + 1);
    ++pointCount_;
}

double TKroEditPointList::PointLineDistance(const TKroRealPoint& Point, int StartIndex, int EndIndex) const
{
    if (!IsSegmentVertex(ActionAt(StartIndex)) || !IsSegmentVertex(ActionAt(EndIndex)))
        return LargestDouble;
    const TKroRealPoint a = getPoint(StartIndex);
    const TKroRealPoint b = getPoint(EndIndex);
    const bool insideX = std::min(a.X, b.X) < Point.X && Point.X < std::max(a.X, b.X);
    const bool insideY = std::min(a.Y, b.Y) < Point.Y && Point.Y < std::max(a.Y, b.Y);
    // Being between the ends in one direction is enough, because a horizontal or vertical segment
    // has no extent in the other. A point level with an end does not count as inside.
    if (!insideX && !insideY)
        return LargestDouble;
    GKernel::LineEq eq;
    GKernel::ParamLineEq unused;
    GKernel::LineEquation(0, { a.X, a.Y }, { b.X, b.Y }, eq, unused);
    const double norm = std::sqrt(eq.A * eq.A + eq.B * eq.B);
    if (GKernel::GetGeomError() != GKernel::geNone || norm == 0)
        return LargestDouble;
    // Dividing by norm makes the result independent of the NormaliseLines switch. For a (0, 5), b
    // (10, 5) and the point (3, 8) the coefficients are 0, -10, 50, giving |-80 + 50| / 10 = 3.
    return std::fabs(eq.A * Point.X + eq.B * Point.Y + eq.C) / norm;
}

double TKroEditPointList::ClosestLineDistance(
    const TKroRealPoint& Point, int& StartIndex, int& EndIndex, TTabletAction TakeoffType) const
{
    double best = LargestDouble;
    auto consider = [&](int s, int e) {
        const double d = std::fabs(PointLineDistance(Point, s, e));
        // The strict comparison lets the earliest segment win a tie. If no segment qualifies, both
        // indexes stay as passed in and the largest double is returned.
        if (d < best) {
            best = d;
            StartIndex = s;
            EndIndex = e;
        }
    };
    for (int i = 0; i + 1 < Count(); ++i)
        consider(i, i + 1);
    // Areas and highlights also have an edge from the last line back to the first.
    if (Count() > 0 && (TakeoffType == taArea || TakeoffType == taHighlight))
        consider(Count() - 1, 0);
    return best;
}

// Considers every line whatever its action. On an empty list Index is left unchanged and the
// largest double is returned, so test the distance before using Index.
double TKroEditPointList::ClosestPointDistance(const TKroRealPoint& Point, int& Index) const
{
    double best = LargestDouble;
    for (int i = 0; i < Count(); ++i) {
        const double d = RealPointDistance(Point, getPoint(i));
        if (d < best) {
            best = d;
            Index = i;
        }
    }
    return best;
}

} // namespace zorvex
