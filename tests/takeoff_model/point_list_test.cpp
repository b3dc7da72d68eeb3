/*
 * Tests a list of drawing points that keeps each point both as a stored text line and as a parsed
 * action with coordinates. Adding or changing a point writes its line, and the parsed form must
 * equal what ParsePointLine reads from that line. A cursor set with SetIndex loads one line into
 * Action and RealPoint, and the cursor setters write back to that line. The editable list adds
 * access by index, insertion and distance searches. The later tests build on this to check shape
 * searches, deletion, extents and a long chain of edits.
 */
#include "takeoff_model/point_list.h"

#include "takeoff_model/gkernel.h"
#include "takeoff_model/model_exceptions.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

using namespace zorvex;

namespace {

// Stands for "nothing found": the distance searches return it when no segment or point qualifies,
// and the extents of an empty list start from it.
constexpr double Largest = std::numeric_limits<double>::max();

// A list of lines with the given actions; point i at (10 i, 100 + i).
void fill(TKroPointList& list, const std::vector<TDrawAction>& actions)
{
    // These points all lie on one straight line, so the helper suits tests of actions and counts,
    // not of geometry.
    for (std::size_t i = 0; i < actions.size(); ++i)
        list.AddPoint(actions[i], { 10.0 * static_cast<double>(i), 100.0 + static_cast<double>(i) });
}

// Takes the action numbers from the stored text and not from the parsed lines, so expected values
// are written as numbers, such as "1" for daMove.
QStringList actionsOf(const TKroPointList& list)
{
    QStringList actions;
    for (const QString& line : list.Lines())
        actions.append(line.section(u',', 0, 0));
    return actions;
}

// Takes the call as a function so that it runs inside the try block. An exception of another type
// is not caught here and passes on to the test.
void expectInvalidIndex(const std::function<void()>& call)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const eCellRefException& e) {
        EXPECT_EQ(e.message(), "Invalid Point List index");
    }
}

} // namespace

TEST(PointLine, WritesWholeCoordinatesAsIntegersAndOthersWithThreeDecimals)
{
    // Declared first so that it lasts until the test ends. If the text followed this locale,
    // 100.25 would become 100,250 and its comma would read as a field separator.
    const test::ScopedCommaLocale commaLocale;
    TKroPointList list;
    list.AddPoint(daMove, { 100, 200 });
    list.AddPoint(daLine, { 100.25, 7 });
    // -0.0004 rounds to zero at three decimals and is written as 0.000, without a minus sign.
    list.AddPoint(daNegMove, { -3.5, -0.0004 });
    list.AddPoint(daPoint, { 1250.5, 2e6 });
    // Only an exactly whole value is written as an integer.
    list.AddPoint(daLine, { 12.0004, -0.0 });
    EXPECT_EQ(list.Lines(),
        (QStringList { "1,100,200", "3,100.250,7", "5,-3.500,0.000", "2,1250.500,2000000", "3,12.000,0" }));
    EXPECT_EQ(list.PointCount(), 5);
    // Adding points does not place the cursor; it stays unset at -1.
    EXPECT_EQ(list.Index(), -1);
    EXPECT_EQ(list.Text(), "1,100,200\r\n3,100.250,7\r\n5,-3.500,0.000\r\n2,1250.500,2000000\r\n3,12.000,0\r\n");
}

TEST(PointLine, ReadsTheFirstThreeFieldsWithDefaults)
{
    // Missing or unreadable fields become 0, spaces around a number are ignored and fields after
    // the third are skipped. The action keeps its low byte, so 300 reads as 300 - 256 = 44. NAN is
    // not accepted as a coordinate and reads as 0.
    const struct {
        const char* line;
        int action;
        double x;
        double y;
    } cases[] = {
        { "3,12.5", 3, 12.5, 0 },
        { "x,1,2", 0, 1, 2 },
        { "2,1,2,99,x", 2, 1, 2 },
        { "", 0, 0, 0 },
        { "5,a,b", 5, 0, 0 },
        { "300,1,2", 44, 1, 2 },
        { "1, 7 ,-8.25", 1, 7, -8.25 },
        { "4,1e3,NAN", 4, 1000, 0 },
    };
    for (const auto& c : cases) {
        TDrawAction action;
        TKroRealPoint point;
        TKroPointList::ParsePointLine(QString::fromLatin1(c.line), action, point);
        EXPECT_EQ(static_cast<int>(action), c.action) << c.line;
        EXPECT_EQ(point.X, c.x) << c.line;
        EXPECT_EQ(point.Y, c.y) << c.line;
    }
}

TEST(PointLine, WrittenLinesReadBackToTheSameBytes)
{
    TKroPointList list;
    // 2147483648 is one more than a signed 32-bit integer can hold, yet it must still be written
    // as a whole number. Values with more than three decimals lose the rest on the first write,
    // and a second write must not change them again.
    const double values[] = { 0, 1, -1, 0.5, 123456.789, -98765.4321, 0.001, 33333.3335, 2147483648.0 };
    for (double x : values)
        list.AddPoint(daLine, { x, -x });
    for (int i = 0; i < list.Count(); ++i) {
        list.SetIndex(i);
        EXPECT_EQ(TKroPointList::MakePointLine(list.Action(), list.RealPoint()), list.Strings(i));
    }
}

TEST(PointLine, AddedPointsHoldWhatTheirLinesRead)
{
    // Near ties of the third decimal, exact thousandths up to fifteen digits and past them,
    // negative zero, the whole-number limit, huge, tiny and non-finite values.
    const double values[] = { 0, -0.0, 0.0005, -0.0005, 2.0005, 2.675, 0.1 + 0.2, 33333.3335, 1e12 + 0.125,
        999999999999.9995, -999999999999.9996, 9007199254740.993, -123456789012.3456, 1e15, -1e15, 1e15 + 2,
        999999999999999.9, 1e20, 1.7976931348623157e308, -4.9e-324, 1e-300,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity() };
    TKroEditPointList list;
    for (double v : values) {
        list.AddPoint(daLine, { v, -v });
        // Inserting at the front exercises the second way of adding a point. The factor 7 takes
        // the largest double to infinity, so overflowed results are covered too.
        list.InsertPoint(daMove, { v / 3, v * 7 }, 0);
    }
    ASSERT_EQ(list.Count(), 2 * static_cast<int>(std::size(values)));
    for (int i = 0; i < list.Count(); ++i) {
        // The reference is the stored text, not the double that was passed in. For example, 0.1 +
        // 0.2 is written as 0.300, so the held value must be 0.3.
        TKroPointLine read;
        TKroPointList::ParsePointLine(list.Strings(i), read.Action, read.Point);
        const TKroPointLine& held = list.ParsedLines()[static_cast<std::size_t>(i)];
        EXPECT_EQ(held, read) << qPrintable(list.Strings(i));
        // Equality treats 0 and -0 as the same, so the sign bit needs its own check.
        EXPECT_EQ(std::signbit(held.Point.X), std::signbit(read.Point.X)) << qPrintable(list.Strings(i));
        EXPECT_EQ(std::signbit(held.Point.Y), std::signbit(read.Point.Y)) << qPrintable(list.Strings(i));
    }
}

TEST(PointListCursor, IndexRangeAndRewritesOnlyOnChange)
{
    TKroPointList list;
    list.Add(QStringLiteral("3,1.0,2"));
    list.Add(QStringLiteral("2,5,5"));
    list.SetIndex(0);
    EXPECT_EQ(list.Action(), daLine);
    // -1 is a valid index that unsets the cursor, but the action and point loaded before remain
    // readable.
    list.SetIndex(-1);
    EXPECT_EQ(list.Action(), daLine);
    EXPECT_EQ(list.RealPoint(), (TKroRealPoint { 1, 2 }));
    // Valid cursor indexes run from -1 to Count() - 1, so 2 is just past the end of this list.
    // Strings has no use for an unset index and rejects -1 as well.
    expectInvalidIndex([&] { list.SetIndex(2); });
    expectInvalidIndex([&] { list.SetIndex(-2); });
    expectInvalidIndex([&] { list.Strings(-1); });

    // The same values keep the line as stored; a change rewrites it in the stored format.
    list.SetIndex(0);
    // Setters compare values, not text, so "1.0" survives being set to 1. This keeps lines that
    // nobody edited exactly as they were read.
    list.SetAction(daLine);
    list.SetRealPoint({ 1, 2 });
    EXPECT_EQ(list.Strings(0), "3,1.0,2");
    // The line is rebuilt as a whole from the action and point loaded at the cursor, which is why
    // both must be current before a setter is called.
    list.SetRealPoint({ 1.5, 2 });
    EXPECT_EQ(list.Strings(0), "3,1.500,2");
    list.SetAction(daClose);
    EXPECT_EQ(list.Strings(0), "4,1.500,2");
    EXPECT_EQ(list.Strings(1), "2,5,5");
}

TEST(PointListSearch, ShapeStartsEndsAndThePointsStillBeingDrawn)
{
    TKroPointList closed;
    fill(closed, { daMove, daLine, daLine, daClose, daPoint });
    closed.SetIndex(1);
    // FindFirst goes back to the move that starts the shape, and FindLast goes forward to its
    // close, which counts as part of the shape. The single point at 4 is its own end.
    EXPECT_EQ(closed.FindFirst(2), 0);
    EXPECT_EQ(closed.FindLast(1), 3);
    EXPECT_EQ(closed.FindLast(4), 4);
    // The two searches leave the cursor where the caller put it.
    EXPECT_EQ(closed.Index(), 1);
    // The last shape is finished, so no points are still being drawn.
    EXPECT_EQ(closed.CurrentPointCount(), 0);

    TKroPointList open;
    fill(open, { daMove, daLine, daLine });
    EXPECT_EQ(open.CurrentPointCount(), 3);
    // The cursor was -1 after the adds and is 0 after the count. Unlike the two searches,
    // CurrentPointCount does not keep an unset cursor.
    EXPECT_EQ(open.Index(), 0);

    TKroPointList twoShapes;
    // daNegMove starts a shape just as daMove does. The first shape therefore ends at 1 without a
    // close, and the open one runs from 2 to 4, which makes three points.
    fill(twoShapes, { daMove, daLine, daNegMove, daLine, daLine });
    EXPECT_EQ(twoShapes.FindFirst(4), 2);
    EXPECT_EQ(twoShapes.FindLast(0), 1);
    EXPECT_EQ(twoShapes.CurrentPointCount(), 3);
    EXPECT_EQ(TKroPointList().CurrentPointCount(), 0);
}

TEST(PointListDelete, RemovesThePointOrItsShape)
{
    // Any point of a circle or rectangle takes all three of its points along, and any point of a
    // polyline takes everything from its move to its close. In the first case index 4 is the
    // middle of the circle at 3 to 5, so the polyline before it stays. Asking to delete the daArc0
    // or daArrowPoint line here leaves the list as it was.
    const struct {
        std::vector<TDrawAction> actions;
        int index;
        QStringList remaining;
        int pointCount;
    } cases[] = {
        { { daMove, daLine, daClose, daCircle1, daCircle2, daCircle3 }, 4, { "1", "3", "4" }, 0 },
        { { daCircle1, daCircle2, daCircle3, daPoint }, 0, { "2" }, 0 },
        { { daMove, daLine, daRect1, daRect2, daRect3 }, 4, { "1", "3" }, 0 },
        { { daPoint, daPoint, daPoint }, 1, { "2", "2" }, 2 },
        { { daMove, daLine, daLine, daClose, daPoint }, 2, { "2" }, 0 },
        { { daArc0, daLine }, 0, { "16", "3" }, 2 },
        { { daMove, daArrowStart, daArrowPoint }, 2, { "1", "28", "29" }, 3 },
        // A malformed circle: the range is clipped to the list.
        { { daCircle3, daPoint }, 0, { "2" }, 0 },
    };
    for (const auto& c : cases) {
        TKroPointList list;
        fill(list, c.actions);
        list.DeletePoint(c.index);
        EXPECT_EQ(actionsOf(list), c.remaining) << c.index;
        // The counter is not a recount of the lines. Removing a shape sets it to 0 even when lines
        // remain, removing a single point lowers it by one, and a request that removes nothing
        // keeps it.
        EXPECT_EQ(list.PointCount(), c.pointCount) << c.index;
    }
    TKroPointList empty;
    expectInvalidIndex([&] { empty.DeletePoint(0); });
}

TEST(PointListDelete, LeavesTheCursorOnARemainingLine)
{
    // Without this, a later edit through the cursor would write the deleted point's action over
    // the line that took its place.
    TKroPointList list;
    list.AddPoint(daMove, { 0, 0 });
    list.AddPoint(daLine, { 10, 0 });
    list.AddPoint(daClose, { 10, 10 });
    list.AddPoint(daPoint, { 5, 5 });
    list.DeletePoint(3);
    // Index 3 is gone once the last line is deleted, so the cursor falls back to 2 and loads the
    // action stored there.
    EXPECT_EQ(list.Index(), 2);
    EXPECT_EQ(list.Action(), daClose);
    list.SetRealPoint({ 1, 1 });
    EXPECT_EQ(list.Strings(2), "4,1,1");
}

TEST(PointListExtents, PointsAndCircles)
{
    // The geometry state is shared beyond a single list, so it is reset before extents are
    // measured.
    GKernel::ResetGeomState();
    TKroPointList empty;
    double minX, minY, maxX, maxY;
    empty.GetMinMax(minX, minY, maxX, maxY);
    // A minimum above its maximum marks an empty extent. These values also let the first point
    // found replace all four.
    EXPECT_EQ(minX, Largest);
    EXPECT_EQ(minY, Largest);
    EXPECT_EQ(maxX, -Largest);
    EXPECT_EQ(maxY, -Largest);

    TKroPointList list;
    list.AddPoint(daPoint, { 50, 60 });
    list.AddPoint(daCircle1, { 100, 100 });
    list.AddPoint(daCircle2, { 104, 100 });
    list.AddPoint(daCircle3, { 100, 104 });
    // This markup line lies far outside the other points. The expected minimum of 50 shows that it
    // is left out of the extents.
    list.AddPoint(daAnnotateLine, { -500, -500 });
    list.SetIndex(2);
    list.GetMinMax(minX, minY, maxX, maxY);
    // Centre (102, 102), radius sqrt 8 rounded to 3.
    EXPECT_EQ(minX, 50);
    EXPECT_EQ(minY, 60);
    // 102 + 3 = 105. On the low side the circle reaches 99, so the minimum comes from the single
    // point at (50, 60).
    EXPECT_EQ(maxX, 105);
    EXPECT_EQ(maxY, 105);
    // GetMinMax goes through the lines but must return with the cursor on the line chosen before.
    EXPECT_EQ(list.Index(), 2);

    // Collinear circle points have no circle: only the first two points count.
    TKroPointList collinear;
    collinear.AddPoint(daCircle1, { 0, 0 });
    collinear.AddPoint(daCircle2, { 1, 1 });
    collinear.AddPoint(daCircle3, { 2, 2 });
    collinear.GetMinMax(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 1);
    EXPECT_EQ(maxY, 1);
}

TEST(PointListCopy, AssignCopiesLinesAndCursorButNotPointCount)
{
    TKroPointList source;
    fill(source, { daMove, daLine });
    source.SetIndex(1);
    TKroPointList copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Lines(), source.Lines());
    EXPECT_EQ(copy.Index(), 1);
    EXPECT_EQ(copy.Action(), daLine);
    // The counter follows points added to this list, so a copy can hold lines while its PointCount
    // is 0.
    EXPECT_EQ(copy.PointCount(), 0);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.Index(), -1);
}

TEST(EditPointList, IndexedAccessKeepsTheOtherFieldsAsStored)
{
    TKroEditPointList list;
    list.Add(QStringLiteral("03,1,2"));
    list.Add(QStringLiteral("7,1.50,2,extra"));
    list.Add(QStringLiteral("zz,4,4"));
    list.SetIndex(0);
    // Access by index replaces just the fields it sets. The action keeps its spelling "03" here,
    // and the action change below keeps "1.50" and the extra field.
    list.setPoint(0, { 5.5, 6 });
    EXPECT_EQ(list.Strings(0), "03,5.500,6");
    list.setPointAction(1, daArc2);
    EXPECT_EQ(list.Strings(1), "6,1.50,2,extra");
    EXPECT_EQ(list.getPointAction(2), daNone);
    EXPECT_EQ(list.getPoint(1), (TKroRealPoint { 1.5, 2 }));
    EXPECT_EQ(list.Index(), 0);
    // RealPoint is the value loaded when the cursor was set. Changing that same line by index does
    // not refresh it, so the cursor must be set again before the new point can be read there.
    EXPECT_EQ(list.RealPoint(), (TKroRealPoint { 1, 2 }));
    expectInvalidIndex([&] { list.getPoint(-1); });
    expectInvalidIndex([&] { list.setPointAction(3, daLine); });

    list.InsertPoint(daLine, { 9, 9 }, 1);
    EXPECT_EQ(list.Strings(1), "3,9,9");
    EXPECT_EQ(list.Index(), 2);
    EXPECT_EQ(list.Action(), daArc2);
    // The three lines given to Add as text were not counted; the inserted point was.
    EXPECT_EQ(list.PointCount(), 1);
    // The list now has four lines, so 4 is the position after the last. InsertPoint rejects it,
    // and appending has to go through AddPoint.
    expectInvalidIndex([&] { list.InsertPoint(daLine, { 0, 0 }, 4); });
}

TEST(EditPointList, NearestSegmentAndPoint)
{
    TKroEditPointList area;
    area.AddPoint(daMove, { 0, 0 });
    area.AddPoint(daLine, { 10, 0 });
    area.AddPoint(daLine, { 10, 10 });
    area.AddPoint(daLine, { 0, 10 });
    // -7 is no valid index, so finding it afterwards proves that a search left the output
    // untouched.
    int s = -7, e = -7;
    // Near the segment from the last point back to the first: only areas test it.
    EXPECT_DOUBLE_EQ(area.ClosestLineDistance({ 1, 5 }, s, e, taArea), 1);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 0);
    // Otherwise the nearest of the others; the first one on a tie.
    EXPECT_DOUBLE_EQ(area.ClosestLineDistance({ 1, 5 }, s, e, taContLine), 5);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);
    // Outside every segment's ranges nothing qualifies and the indexes stay.
    s = e = -7;
    // Callers must check the distance before using the indexes, because a search without a result
    // does not set them.
    EXPECT_EQ(area.ClosestLineDistance({ 20, 20 }, s, e, taContLine), Largest);
    EXPECT_EQ(s, -7);

    int index = -7;
    // All four corners are the same distance from the centre, so the first index is kept.
    EXPECT_DOUBLE_EQ(area.ClosestPointDistance({ 5, 5 }, index), std::sqrt(50.0));
    EXPECT_EQ(index, 0);
    index = -7;
    EXPECT_EQ(TKroEditPointList().ClosestPointDistance({ 0, 0 }, index), Largest);
    EXPECT_EQ(index, -7);

    TKroEditPointList annotation;
    annotation.AddPoint(daAnnotateStart, { 0, 0 });
    annotation.AddPoint(daAnnotateLine, { 10, 0 });
    // The point is just 1 away from the drawn line, but markup lines do not take part in distance
    // searches.
    EXPECT_EQ(annotation.PointLineDistance({ 5, 1 }, 0, 1), Largest);
}

TEST(DrawAction, CaptionsForTheVertexEditor)
{
    // Captions are compared whole, including the leading dash, which "Arrow Line" and "Arrow End"
    // do not have. Actions without a caption of their own, and values outside the enumeration such
    // as 200, give " - Other".
    const struct {
        TDrawAction action;
        const char* caption;
    } cases[] = {
        { daMove, " - Move" },
        { daNegMove, " - Move" },
        { daLine, " - Line" },
        { daArc3, " - Arc 3" },
        { daCircle2, " - Circle 2" },
        { daRect3, " - Rectangle 3" },
        { daHighlightEnd, " - Highlight End" },
        { daArrowStart, " - Arrow Start" },
        { daArrowPoint, "Arrow Line" },
        { daArrowEnd, "Arrow End" },
        { daBez4, " - Bezier 4" },
        { daBez1, " - Other" },
        { daPoint, " - Other" },
        { static_cast<TDrawAction>(200), " - Other" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawActionCaption(c.action), QString::fromLatin1(c.caption)) << int(c.action);
}

// The parsed lines are what ParsePointLine reads from the stored lines, after every kind of edit.
TEST(PointListParsedLines, FollowEveryEdit)
{
    const auto expectInStep = [](const TKroPointList& list, const char* step) {
        // The sizes must match before the loop indexes the parsed lines. A failed assertion leaves
        // just this lambda, so the edits after it still run.
        ASSERT_EQ(list.ParsedLines().size(), static_cast<std::size_t>(list.Count())) << step;
        for (int i = 0; i < list.Count(); ++i) {
            TKroPointLine read;
            TKroPointList::ParsePointLine(list.Strings(i), read.Action, read.Point);
            EXPECT_EQ(list.ParsedLines()[static_cast<std::size_t>(i)], read) << step << ", line " << i;
        }
        // Counts the markup lines afresh, since the list has to adjust its own count on each
        // insertion, deletion and change of action.
        int markup = 0;
        for (const TKroPointLine& line : list.ParsedLines())
            markup += IsAnnotationAction(line.Action) ? 1 : 0;
        EXPECT_EQ(list.MarkupLineCount(), markup) << step;
    };
    struct Edit {
        const char* name;
        std::function<void(TKroEditPointList&)> apply;
    };
    // The edits run in this order on one list, and each starts from what the previous ones left.
    // The indexes inside them depend on that, so adding, removing or moving an entry changes which
    // lines the later ones touch.
    const Edit edits[] = {
        { "Add", [](TKroEditPointList& l) { l.Add(QStringLiteral("3,7.25,-8")); } },
        { "Add unreadable", [](TKroEditPointList& l) { l.Add(QStringLiteral("x,,9,extra")); } },
        { "Insert", [](TKroEditPointList& l) { l.Insert(1, QStringLiteral("8,1,2")); } },
        { "Add a comment",
            [](TKroEditPointList& l) {
                l.Add(QStringLiteral("20,5,5"));
                l.Add(QStringLiteral("27,0,0,Arial,10,0,0"));
                // The comma inside the text splits it into further fields, which must not disturb
                // the action and coordinates in the first three.
                l.Add(QStringLiteral("21,0,0,Door, fire rated"));
                l.Add(QStringLiteral("22,0,0"));
            } },
        { "Insert an arrow line", [](TKroEditPointList& l) { l.Insert(2, QStringLiteral("29,4,4")); } },
        { "AddPoint",
            [](TKroEditPointList& l) {
                l.AddPoint(daClose, { 0.5, 1e6 });
            } },
        { "Delete", [](TKroEditPointList& l) { l.Delete(0); } },
        { "SetAction",
            [](TKroEditPointList& l) {
                l.SetIndex(1);
                l.SetAction(daArc3);
            } },
        { "SetRealPoint",
            [](TKroEditPointList& l) {
                l.SetIndex(2);
                l.SetRealPoint({ -4, 12.125 });
            } },
        { "setPoint",
            [](TKroEditPointList& l) {
                l.setPoint(0, { 3, 4 });
            } },
        { "setPointAction", [](TKroEditPointList& l) { l.setPointAction(1, daNegMove); } },
        { "setPointAction to markup", [](TKroEditPointList& l) { l.setPointAction(0, daHighlightStart); } },
        { "Delete markup", [](TKroEditPointList& l) { l.Delete(2); } },
        { "InsertPoint",
            [](TKroEditPointList& l) {
                l.InsertPoint(daLine, { 9, 9 }, 1);
            } },
        { "DeletePoint of a point",
            [](TKroEditPointList& l) {
                l.AddPoint(daPoint, { 1, 1 });
                l.DeletePoint(l.Count() - 1);
            } },
        { "DeletePoint of a shape",
            [](TKroEditPointList& l) {
                l.AddPoint(daCircle1, { 0, 0 });
                l.AddPoint(daCircle2, { 10, 0 });
                l.AddPoint(daCircle3, { 0, 10 });
                // Count() - 2 is the middle point of the circle just added, so all three lines go
                // at once.
                l.DeletePoint(l.Count() - 2);
            } },
        { "DeletePoint of a polyline", [](TKroEditPointList& l) { l.DeletePoint(1); } },
    };
    TKroEditPointList list;
    fill(list, { daMove, daLine, daLine, daClose });
    expectInStep(list, "filled");
    for (const Edit& e : edits) {
        e.apply(list);
        expectInStep(list, e.name);
    }

    TKroEditPointList copy;
    copy.Assign(list);
    // Assign has to bring the parsed lines and the markup count along with the text.
    expectInStep(copy, "Assign");
    copy.Clear();
    expectInStep(copy, "Clear");
    EXPECT_TRUE(copy.ParsedLines().empty());
}
