/*
 * Runs a TKroEditObject over point lists written as action,x,y lines and compares the lines that
 * come out. Initialize picks the object to edit from an index into the list. With true as its last
 * argument, edits go to a working list, where a selected point steers deletion and Undo takes
 * changes back, until FinishEdit ends the session. With false, moving, rotating and copying write
 * into the given list at once. An editor can be initialized again after FinishEdit, and several
 * tests reuse one that way.
 */
#include "viewers/kro_object_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zorvex;

namespace {

void fill(TKroPointList& list, const QStringList& lines)
{
    for (const QString& l : lines)
        list.Add(l);
}

QStringList lines(const TKroPointList& list)
{
    return list.Lines();
}

} // namespace

TEST(ObjectEdit, AreaEditsWithoutItsClosingPointAndFinishesClosed)
{
    TKroPointList list;
    const QStringList area { "1,0,0", "3,100,0", "3,100,100", "4,0,0" };
    fill(list, area);
    TKroEditObject edit;
    edit.Initialize(&list, 1, taArea, true);
    ASSERT_EQ(edit.PointCount(), 3);
    EXPECT_EQ(edit.StartIndex(), 0);
    EXPECT_EQ(edit.EndIndex(), 3);
    edit.FinishEdit(true);
    EXPECT_EQ(lines(list), area);

    edit.Initialize(&list, 0, taArea, true);
    // The point moves in the working list only, so finishing with false must leave the caller's
    // lines as they were. It also drops the working list, hence the null pointer below.
    edit.SetSelectedPoint(1);
    edit.UpdateSelectedPoint({ 50, 50 });
    edit.FinishEdit(false);
    EXPECT_EQ(lines(list), area);
    EXPECT_EQ(edit.WorkingPointList(), nullptr);
}

TEST(ObjectEdit, HighlightIsClosedWithItsEndAction)
{
    TKroPointList list;
    fill(list, { "23,0,0", "24,10,0", "24,10,10", "25,0,0" });
    TKroEditObject edit;
    edit.Initialize(&list, 2, taContLine, true);
    EXPECT_EQ(edit.ObjectType(), taHighlight);
    EXPECT_EQ(edit.PointCount(), 3);
    edit.FinishEdit(true);
    EXPECT_EQ(lines(list), (QStringList { "23,0,0", "24,10,0", "24,10,10", "25,0,0" }));
}

TEST(ObjectEdit, DeleteRules)
{
    struct Case {
        TTabletAction type;
        QStringList points;
        bool allowed;
    };
    // A continuous line must keep two points and an area three, so deleting is allowed from three
    // and four points upward. The count is refused even with four points. The last case has three
    // points and is passed as taContLine, but its actions 8, 9 and 10 rule deletion out.
    const Case cases[] = {
        { taContLine, { "1,0,0", "3,10,0", "3,20,0" }, true },
        { taContLine, { "1,0,0", "3,10,0" }, false },
        { taArea, { "1,0,0", "3,10,0", "3,10,10" }, false },
        { taArea, { "1,0,0", "3,10,0", "3,10,10", "3,0,10" }, true },
        { taCount, { "1,0,0", "3,10,0", "3,10,10", "3,0,10" }, false },
        { taContLine, { "8,0,0", "9,10,0", "10,10,10" }, false },
    };
    for (const Case& c : cases) {
        TKroPointList list;
        fill(list, c.points);
        TKroEditObject edit;
        edit.Initialize(&list, 0, c.type, true);
        // A new session starts with no selection, so even the cases that permit deletion refuse it
        // here.
        EXPECT_FALSE(edit.AllowDelete()) << "nothing selected";
        edit.SetSelectedPoint(1);
        EXPECT_EQ(edit.AllowDelete(), c.allowed) << c.points.join(" / ").toStdString();
    }
}

TEST(ObjectEdit, DeletingTheMovePointAndUndoingIt)
{
    TKroPointList list;
    fill(list, { "1,0,0", "3,10,0", "3,20,0" });
    TKroEditObject edit;
    edit.Initialize(&list, 0, taContLine, true);
    edit.SetSelectedPoint(0);
    // An object has to start with action 1, so when its first point goes the next one takes over
    // that action: "3,10,0" becomes "1,10,0". The selection is cleared because its index would now
    // mean another point.
    ASSERT_TRUE(edit.DeleteSelectedPoint());
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,10,0", "3,20,0" }));
    EXPECT_EQ(edit.SelectedPoint(), -1);
    // One Undo has to restore both the removed point and the action of its successor. Afterwards
    // no step is left.
    edit.Undo();
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,0,0", "3,10,0", "3,20,0" }));
    EXPECT_FALSE(edit.AllowUndo());
    edit.Undo(); // nothing left: no change
    EXPECT_EQ(edit.PointCount(), 3);
}

TEST(ObjectEdit, UndoOfADeletedMovePointKeepsTheArcAfterIt)
{
    TKroPointList list;
    fill(list, { "1,0,0", "6,5,5", "7,10,0", "3,20,0" });
    TKroEditObject edit;
    edit.Initialize(&list, 0, taContLine, true);
    edit.SetSelectedPoint(0);
    // The new first point was an arc middle, action 6. Undo must give it back that action and not
    // the 3 of a plain line, or the arc end after it would lose its partner.
    ASSERT_TRUE(edit.DeleteSelectedPoint());
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,5,5", "7,10,0", "3,20,0" }));
    edit.Undo();
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,0,0", "6,5,5", "7,10,0", "3,20,0" }));
}

TEST(ObjectEdit, DeleteWhoseFixUpsFallOutsideIsRefused)
{
    TKroPointList list;
    fill(list, { "1,0,0", "3,10,0", "7,20,0", "3,30,0" });
    TKroEditObject edit;
    edit.Initialize(&list, 0, taContLine, true);
    // An arc end at index 2 adjusts index 1: fine. An arc middle as the last point would adjust
    // a point past the end.
    edit.WorkingPointList()->setPointAction(3, daArc2);
    edit.SetSelectedPoint(3);
    // With four points the last index is 3, so the fix-up would reach for index 4. The refusal has
    // to come before anything changes: all points stay and no undo step is recorded.
    EXPECT_FALSE(edit.DeleteSelectedPoint());
    EXPECT_EQ(edit.PointCount(), 4);
    EXPECT_FALSE(edit.AllowUndo());
}

TEST(ObjectEdit, ChangeToArcOnTheLastPointOfAnAreaAndItsUndo)
{
    TKroPointList list;
    fill(list, { "1,0,0", "3,100,0", "3,100,100", "4,0,0" });
    TKroEditObject edit;
    edit.Initialize(&list, 0, taArea, true);
    edit.SetSelectedPoint(2);
    EXPECT_TRUE(edit.AllowArc());
    // The arc needs an end after point 2, and the working list has none because the closing point
    // is held back. The start is therefore appended as "7,0,0", and Undo must remove that extra
    // line as well as restore the action.
    edit.ChangeToArc(2);
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,0,0", "3,100,0", "6,100,100", "7,0,0" }));
    edit.Undo();
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,0,0", "3,100,0", "3,100,100" }));

    // Here a following point exists, so it becomes the arc end itself and the count stays at
    // three.
    edit.ChangeToArc(1);
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,0,0", "6,100,0", "7,100,100" }));
    edit.Undo();
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,0,0", "3,100,0", "3,100,100" }));
}

TEST(ObjectEdit, NewPointOnTheClosingSegmentBecomesTheFirstAndUndoesWhole)
{
    TKroPointList list;
    fill(list, { "1,0,0", "3,100,0", "3,100,100", "3,0,100", "4,0,0" });
    TKroEditObject edit;
    edit.Initialize(&list, 0, taArea, true);
    // The point lies beside the segment from 0,100 back to 0,0, which has no line of its own in
    // the working list. It goes in front with action 1 and the old first point becomes a 3, two
    // changes that a single Undo must reverse.
    edit.NewPoint({ 1, 50 });
    EXPECT_EQ(lines(*edit.WorkingPointList()),
        (QStringList { "1,1,50", "3,0,0", "3,100,0", "3,100,100", "3,0,100" }));
    EXPECT_EQ(edit.SelectedPoint(), 0);
    edit.Undo();
    EXPECT_EQ(lines(*edit.WorkingPointList()), (QStringList { "1,0,0", "3,100,0", "3,100,100", "3,0,100" }));

    // Beside an ordinary segment the point goes between its two ends. It keeps its own
    // coordinates, 50,1, and is not pulled onto the segment.
    edit.NewPoint({ 50, 1 });
    EXPECT_EQ(lines(*edit.WorkingPointList()),
        (QStringList { "1,0,0", "3,50,1", "3,100,0", "3,100,100", "3,0,100" }));
    EXPECT_EQ(edit.SelectedPoint(), 1);
}

TEST(ObjectEdit, SelectionTreatsTheObjectAsARing)
{
    TKroPointList list;
    fill(list, { "1,0,0", "3,10,0", "3,20,5" });
    TKroEditObject edit;
    edit.Initialize(&list, 0, taContLine, true);
    edit.SetSelectedPoint(0);
    // Neighbours wrap around even for an open line: before point 0 comes the last point, and after
    // point 2 comes point 0 together with its action.
    EXPECT_EQ(edit.SelectedPoint_Previous(), (TKroRealPoint { 20, 5 }));
    EXPECT_EQ(edit.SelectedPoint_Next(), (TKroRealPoint { 10, 0 }));
    edit.SetSelectedPoint(2);
    EXPECT_EQ(edit.SelectedPoint_Next(), (TKroRealPoint { 0, 0 }));
    EXPECT_EQ(edit.SelectedAction_Next(), daMove);
}

TEST(ObjectEdit, MoveRotateAndCopyWriteIntoTheCellsList)
{
    TKroPointList list;
    fill(list, { "1,0,0", "3,5,0", "1,10,10", "3,12,10", "1,50,50", "3,60,60" });
    TKroEditObject edit;
    edit.Initialize(&list, 2, taContLine, false);
    // The arguments are the new place of the object's first point, not an offset: 10,10 goes to
    // 100,100, so 12,10 goes to 102,100. The moved object ends up last in the list, behind the one
    // that used to follow it.
    edit.MoveObject(100, 100);
    EXPECT_EQ(lines(list), (QStringList { "1,0,0", "3,5,0", "1,50,50", "3,60,60", "1,100,100", "3,102,100" }));
    edit.FinishEdit(false);

    TKroPointList turn;
    fill(turn, { "1,0,0", "3,2,0" });
    edit.Initialize(&turn, 0, taContLine, false);
    // A quarter turn about the middle of the line, 1,0, takes its end from 2,0 to 1,1. The result
    // is compared with a tolerance because sine and cosine leave small remainders.
    edit.RotateObject(std::numbers::pi / 2, false, false);
    const auto& parsed = turn.ParsedLines();
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_NEAR(parsed[1].Point.X, 1, 1e-3);
    EXPECT_NEAR(parsed[1].Point.Y, 1, 1e-3);
    edit.FinishEdit(false);

    TKroPointList copy;
    fill(copy, { "1,0,0", "3,2,0" });
    edit.Initialize(&copy, 0, taContLine, false);
    // The original stays and the copy is appended, with its first point at the given place.
    edit.CopyObject(10, 10);
    EXPECT_EQ(lines(copy), (QStringList { "1,0,0", "3,2,0", "1,10,10", "3,12,10" }));
    edit.FinishEdit(false);

    TKroPointList mirror;
    fill(mirror, { "1,0,0", "3,2,4" });
    edit.Initialize(&mirror, 0, taContLine, false);
    // With angle 0 only the mirroring acts: y is reflected about the middle height 2, so 0 and 4
    // change places while x stays.
    edit.RotateObject(0, true, false);
    EXPECT_EQ(lines(mirror), (QStringList { "1,0,4", "3,2,0" }));
}
