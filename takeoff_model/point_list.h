#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "takeoff_model/draw_action.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace zorvex {

// A stored point line as read: its action and point.
struct TKroPointLine {
    TDrawAction Action = daNone;
    TKroRealPoint Point;

    friend bool operator==(const TKroPointLine&, const TKroPointLine&) = default;
};

// The points of one takeoff cell, one stored line "action,X,Y" per point in the order they were
// taken, with a cursor (Index) whose line is parsed into Action and RealPoint. Coordinates are
// written with "." whatever the locale: whole values as integers, others with three decimals.
//
// Every line is also kept parsed (ParsedLines), updated by each edit: calculations and painting
// run over a cell's points many times, and reading the text each time was most of their cost.
class TKroPointList {
public:
    TKroPointList() = default;
    virtual ~TKroPointList() = default;

    TKroPointList(const TKroPointList&) = delete;
    TKroPointList& operator=(const TKroPointList&) = delete;

    // The stored lines. Raw edits leave PointCount alone; removals keep the cursor on a line.
    int Count() const { return static_cast<int>(lines_.size()); }
    const QStringList& Lines() const { return lines_; }
    // The lines as read by ParsePointLine, one per line, always in step with Lines().
    const std::vector<TKroPointLine>& ParsedLines() const { return parsed_; }
    // Changes with every edit of the lines, and no two lists ever share one: what was worked out
    // from the lines stays valid while the revision is the same.
    std::uint64_t Revision() const { return revision_; }
    // Raises eCellRefException "Invalid Point List index" outside 0..Count-1.
    const QString& Strings(int Index) const;
    void Add(const QString& Line);
    void Insert(int Index, const QString& Line);
    void Delete(int Index);
    // The lines that are markup (IsAnnotationAction), kept up to date by every edit.
    int MarkupLineCount() const { return markupLines_; }
    // Every line followed by CR LF.
    QString Text() const;

    // Empties the list; Index -1, PointCount 0.
    void Clear();
    // Copies Index, Action, RealPoint and the lines; PointCount stays.
    virtual void Assign(const TKroPointList& Source);

    // Appends a point; the cursor stays where it is.
    void AddPoint(TDrawAction Action, const TKroRealPoint& Point);

    int Index() const { return index_; }
    // -1..Count-1; -1 keeps Action and RealPoint. Anything else raises "Invalid Point List index".
    void SetIndex(int Value);
    TDrawAction Action() const { return action_; }
    // Rewrites the cursor line only when the value changes.
    void SetAction(TDrawAction Value);
    const TKroRealPoint& RealPoint() const { return realPoint_; }
    void SetRealPoint(const TKroRealPoint& Value);

    // Points of the shape being drawn; the engine also sets it directly.
    int PointCount() const { return pointCount_; }
    void SetPointCount(int Value) { pointCount_ = Value; }

    virtual void LoadCursorLine();
    virtual void StoreCursorLine();

    static QString CoordToStr(double Coord);
    // 0 when the text is no number.
    static double getCoord(QStringView Text);
    static QString MakePointLine(TDrawAction Action, const TKroRealPoint& Point);
    // Only the first three fields count; a missing action is daNone, an unreadable coordinate 0.
    static void ParsePointLine(QStringView Line, TDrawAction& Action, TKroRealPoint& Point);
    // The action of line Index without moving the cursor.
    TDrawAction ActionAt(int Index) const;

    // Deletes the point or the whole shape at Index; see the table in the source.
    void DeletePoint(int Index);
    // First and last line of the shape that holds line Index; the cursor is left where it was.
    int FindFirst(int Index);
    int FindLast(int Index);
    // Lines of the shape still being drawn (0 when the last shape is complete). Leaves the cursor
    // on that shape's first line.
    int GetCurrentPointCount();
    int CurrentPointCount() { return GetCurrentPointCount(); }
    // Extents of the points; an empty list gives the largest double as minimum and its negative as
    // maximum. A circle adds its centre ± radius.
    virtual void GetMinMax(double& MinX, double& MinY, double& MaxX, double& MaxY);

protected:
    void requireLine(int Index) const;
    // Every change of the lines goes through these, so that the parsed lines follow.
    void setLine(int Index, const QString& Line);
    void insertLine(int Index, const QString& Line);
    // Inserts the point line of Action and Point.
    void insertPoint(int Index, TDrawAction Action, const TKroRealPoint& Point);
    // After lines were removed: the cursor moves to the last line when it fell off the end and is
    // parsed again, so that a later StoreCursorLine never writes a deleted point over another.
    void resyncCursor();
    // Removes Count lines from Start, clipped to the list.
    void deleteRange(int Start, int Count);

    int index_ = -1;
    TDrawAction action_ = daNone;
    TKroRealPoint realPoint_;
    int pointCount_ = 0;

private:
    static TKroPointLine parse(QStringView Line);
    // Parsed: the line as reading it gives it.
    void insertParsed(int Index, const QString& Line, const TKroPointLine& Parsed);

    QStringList lines_;
    std::vector<TKroPointLine> parsed_;
    std::uint64_t revision_ = nextRevision();
    int markupLines_ = 0;

    static std::uint64_t nextRevision();
};

// A point list with indexed access to single lines that leaves the cursor alone (the vertex
// editor's working copy).
class TKroEditPointList : public TKroPointList {
public:
    TKroRealPoint getPoint(int Index) const;
    // Keeps the line's action field as stored.
    void setPoint(int Index, const TKroRealPoint& Point);
    TDrawAction getPointAction(int Index) const;
    // Keeps the line's other fields as stored.
    void setPointAction(int Index, TDrawAction Action);

    // Inserts before the existing line Index; the cursor moves to Index + 1 (the line that was at
    // Index) and PointCount grows by one.
    void InsertPoint(TDrawAction Action, const TKroRealPoint& Point, int Index);

    // Perpendicular distance of Point from the segment StartIndex-EndIndex when both lines are
    // segment vertices and Point lies strictly inside the segment's X or Y range; else the largest
    // double.
    double PointLineDistance(const TKroRealPoint& Point, int StartIndex, int EndIndex) const;
    // The nearest segment (the closing one too for areas and highlights); indexes untouched and the
    // largest double when none qualifies.
    double ClosestLineDistance(
        const TKroRealPoint& Point, int& StartIndex, int& EndIndex, TTabletAction TakeoffType) const;
    // The nearest point; Index untouched and the largest double for an empty list.
    double ClosestPointDistance(const TKroRealPoint& Point, int& Index) const;
};

} // namespace zorvex
