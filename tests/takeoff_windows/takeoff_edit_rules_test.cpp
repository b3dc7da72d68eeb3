/*
 * Checks the rules for editing takeoff objects at two levels. The first tests feed tables to free
 * functions that decide signs, menu states, cursors, turns, drag bands and texts from plain
 * values. The later ones drive the multi-drawing machine on a real engine, with a host that only
 * records what it is asked to do. There a test enters a takeoff mode first, then clicks or issues
 * commands, and reads the outcome from the host's records, the display state and the engine's
 * lines.
 */
#include "machine_test_support.h"

#include "takeoff_windows/kro_multi_takeoff_machine.h"
#include "takeoff_windows/takeoff_edit_rules.h"

#include <cmath>
#include <numbers>

using namespace zorvex;
using namespace zorvex::test;

namespace {

TEST(ObjectEditRules, ChangeSignSwapsTheThreeFirstActionPairsAndLeavesOthers)
{
    struct Case {
        TDrawAction from;
        TDrawAction to;
    };
    // Each pair is listed in both directions. The remaining rows map to themselves, daNegPoint
    // included, so a sign change touches only the actions that open a figure and leaves its lines,
    // arcs and second circle points as they were.
    const Case cases[] = {
        { daMove, daNegMove },
        { daNegMove, daMove },
        { daCircle1, daNegCircle1 },
        { daNegCircle1, daCircle1 },
        { daRect1, daNegRect1 },
        { daNegRect1, daRect1 },
        { daLine, daLine },
        { daPoint, daPoint },
        { daNegPoint, daNegPoint },
        { daCircle2, daCircle2 },
        { daArc2, daArc2 },
        { daHighlightStart, daHighlightStart },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangedSign(c.from), c.to) << int(c.from);
        // Applying the change twice has to restore the action, otherwise repeating the command
        // would not bring an object back.
        EXPECT_EQ(ChangedSign(ChangedSign(c.from)), c.from) << int(c.from);
    }
}

TEST(ObjectEditRules, ChangeSignIsRefusedForCountsCommentsAndHighlights)
{
    struct Case {
        TDrawAction selected;
        bool allowed;
    };
    // The selected point need not be one that ChangedSign alters: daLine maps to itself, yet it is
    // allowed because it can belong to a figure whose first action carries the sign. Counts,
    // comments and highlights are refused whichever of their points is selected.
    const Case cases[] = {
        { daPoint, false },
        { daAnnotateStart, false },
        { daAnnotateLine, false },
        { daAnnotateEnd, false },
        { daAnnotateFont, false },
        { daHighlightStart, false },
        { daHighlightLine, false },
        { daHighlightEnd, false },
        { daMove, true },
        { daLine, true },
        { daClose, true },
        { daRect2, true },
        { daNegCircle1, true },
        { daArrowStart, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeSignAllowed(c.selected), c.allowed) << int(c.selected);
}

TEST(ObjectEditRules, TheViewPopupOffersObjectCommandsOnlyForASelectedObject)
{
    struct Case {
        const char* what;
        TKroObjectMenuInput in;
        TKroObjectMenuState out;
    };
    // Object commands need both leading flags, selectable and selected; with only the first, the
    // state stays at its defaults. An area point then gets six commands, a count point or a
    // highlight five and a comment four. The entity flag matters only while nothing is being
    // selected: in the last row it is set, and the result equals that of the plain area point.
    const Case cases[] = {
        { "nothing selectable", { false, false, daNone, false }, {} },
        { "selectable, none selected", { true, false, daNone, false }, {} },
        { "an area point", { true, true, daLine, false }, { true, true, true, true, true, true, false } },
        { "a count point", { true, true, daPoint, false }, { true, true, true, true, true, false, false } },
        { "a comment", { true, true, daAnnotateStart, false }, { true, true, false, true, true, false, false } },
        { "a comment font line", { true, true, daAnnotateFont, false },
            { true, true, false, true, true, false, false } },
        { "a highlight", { true, true, daHighlightLine, false }, { true, true, true, true, true, false, false } },
        { "an entity, not selecting", { false, false, daNone, true }, { false, false, false, false, false, false, true } },
        { "an entity while selecting", { true, true, daLine, true }, { true, true, true, true, true, true, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TKroObjectMenuState s = ObjectMenuState(c.in);
        EXPECT_EQ(s.Delete, c.out.Delete);
        EXPECT_EQ(s.Edit, c.out.Edit);
        EXPECT_EQ(s.Copy, c.out.Copy);
        EXPECT_EQ(s.Move, c.out.Move);
        EXPECT_EQ(s.Rotate, c.out.Rotate);
        EXPECT_EQ(s.ChangeSign, c.out.ChangeSign);
        EXPECT_EQ(s.SelectLayers, c.out.SelectLayers);
    }
}

TEST(ObjectEditRules, EachCommandPutsTheWindowInItsState)
{
    struct Case {
        TKroObjectCommand command;
        TTabletAction mode;
        bool showPoints;
        bool edit;
        bool copy;
        int cursor;
        TKroObjectPopup popup;
    };
    // Copy and Move differ in their mode alone; both set CopyObject and share a cursor and a
    // popup. Select is the one command that shows the points, and no command leaves the rubber
    // band enabled.
    const Case cases[] = {
        { TKroObjectCommand::Select, taArea, true, false, false, 1784, TKroObjectPopup::View },
        { TKroObjectCommand::Edit, taEditObject, false, true, false, 1789, TKroObjectPopup::Edit },
        { TKroObjectCommand::Copy, taCopyObject, false, false, true, 1789, TKroObjectPopup::CopyMove },
        { TKroObjectCommand::Move, taMoveObject, false, false, true, 1789, TKroObjectPopup::CopyMove },
    };
    for (const Case& c : cases) {
        const TKroObjectCommandState s = ObjectCommandState(c.command, taArea);
        EXPECT_EQ(s.Mode, c.mode) << int(c.command);
        EXPECT_EQ(s.ShowPoints, c.showPoints) << int(c.command);
        EXPECT_EQ(s.EditObject, c.edit) << int(c.command);
        EXPECT_EQ(s.CopyObject, c.copy) << int(c.command);
        EXPECT_EQ(s.Cursor, c.cursor) << int(c.command);
        EXPECT_EQ(s.Popup, c.popup) << int(c.command);
        EXPECT_FALSE(s.BandEnabled) << int(c.command);
    }
    // The table passes taArea throughout, so it could not tell a fixed answer from the current
    // mode. A second mode shows that Select keeps whatever takeoff mode was active, whereas the
    // other commands replace it.
    EXPECT_EQ(ObjectCommandState(TKroObjectCommand::Select, taSecLine).Mode, taSecLine);
    EXPECT_EQ(StopCommandCaption(TKroObjectCommand::Copy), QStringLiteral("Stop Copying"));
    EXPECT_EQ(StopCommandCaption(TKroObjectCommand::Move), QStringLiteral("Cancel Move"));
}

TEST(ObjectEditRules, TheCursorShowsSelectionEditingOrTheTakeoffCursor)
{
    struct Case {
        bool showPoints;
        TTabletAction mode;
        int cursor;
    };
    // Shown points take precedence over the mode: taEditObject gives 1784 with them and 1789
    // without. When neither rule applies, the cursor passed as the last argument, 1782 here, comes
    // back unchanged.
    const Case cases[] = {
        { true, taArea, 1784 },
        { true, taEditObject, 1784 },
        { false, taEditObject, 1789 },
        { false, taCopyObject, 1789 },
        { false, taMoveObject, 1789 },
        { false, taArea, 1782 },
        { false, taCount, 1782 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectCursorNumber(c.showPoints, c.mode, 1782), c.cursor) << c.showPoints << " " << int(c.mode);
}

TEST(ObjectEditRules, TagsTenAndTwentyFlipAndOtherTagsTurnByDegrees)
{
    constexpr double pi = std::numbers::pi;
    struct Case {
        int tag;
        double radians;
        bool mirrorHoriz;
        bool mirrorVert;
    };
    // The tag is a number of degrees except for 10 and 20, which choose a mirroring and leave the
    // angle at zero. A turn by exactly 10 or 20 degrees therefore cannot be expressed through a
    // tag.
    const Case cases[] = {
        { -90, -pi / 2, false, false },
        { 90, pi / 2, false, false },
        { 180, pi, false, false },
        { 10, 0, true, false },
        { 20, 0, false, true },
        { 0, 0, false, false },
    };
    for (const Case& c : cases) {
        const TKroObjectTurn t = ObjectTurnForTag(c.tag);
        EXPECT_NEAR(t.Radians, c.radians, 1e-15) << c.tag;
        EXPECT_EQ(t.MirrorHoriz, c.mirrorHoriz) << c.tag;
        EXPECT_EQ(t.MirrorVert, c.mirrorVert) << c.tag;
    }
}

TEST(ObjectEditRules, OnlyPlainCirclesStayUnturned)
{
    struct Case {
        TDrawAction first;
        bool turns;
    };
    // The action of the object's first point decides. The sign counts here: daCircle1 stays
    // unturned, but after ChangedSign has made it daNegCircle1 the same circle is turned.
    const Case cases[] = {
        { daCircle1, false },
        { daCircle2, false },
        { daCircle3, false },
        { daNegCircle1, true },
        { daMove, true },
        { daRect1, true },
        { daHighlightStart, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurnsObject(c.first), c.turns) << int(c.first);
}

TEST(ObjectEditRules, TheDragBandRunsFromTheDraggedVertexNeighbours)
{
    struct Case {
        const char* what;
        TTabletAction type;
        int dragged;
        int count;
        TKroDragBand band;
    };
    // Band values are the segment count, the anchor index and the third point's index, with -1 for
    // no point. Section vertices belong together in pairs, 0 with 1 and 2 with 3, so dragging 2
    // anchors at 3 and an unpaired vertex 4 has no band. An area wraps around: dragging 0 of 5
    // joins 4 and 1. A line does not wrap, so its end vertices have one neighbour. Indexes of -1
    // or equal to the count give an empty plan.
    const Case cases[] = {
        { "section, second vertex", taSecLine, 1, 4, { 1, 0, -1 } },
        { "section, third vertex", taSecLine, 2, 4, { 1, 3, -1 } },
        { "section, first vertex", taSecLine, 0, 4, { 1, 1, -1 } },
        { "section, fourth vertex", taSecLine, 3, 4, { 1, 2, -1 } },
        { "section, an unpaired last vertex", taSecLine, 4, 5, { 0, -1, -1 } },
        { "area, inner vertex", taArea, 2, 5, { 2, 1, 3 } },
        { "area, first vertex wraps", taArea, 0, 5, { 2, 4, 1 } },
        { "area, last vertex wraps", taArea, 4, 5, { 2, 3, 0 } },
        { "highlight", taHighlight, 1, 3, { 2, 0, 2 } },
        { "line, inner vertex", taContLine, 1, 3, { 2, 0, 2 } },
        { "line, first vertex", taContLine, 0, 3, { 1, 1, -1 } },
        { "line, last vertex", taContLine, 2, 3, { 1, 1, -1 } },
        { "count", taCount, 0, 3, { 0, -1, -1 } },
        { "no vertex", taArea, -1, 5, { 0, -1, -1 } },
        { "past the end", taArea, 5, 5, { 0, -1, -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TKroDragBand b = DragBandPlan(c.type, c.dragged, c.count);
        EXPECT_EQ(b.Count, c.band.Count);
        // With no segments the other two fields are left open, so code that uses a plan has to
        // look at Count before it reads an index.
        if (b.Count > 0) {
            EXPECT_EQ(b.Anchor, c.band.Anchor);
            EXPECT_EQ(b.Third, c.band.Third);
        }
    }
}

TEST(ObjectEditRules, VertexInsertionNeedsAnEditableLineAreaOrHighlight)
{
    // The flag and the type must both permit it. Section lines are excluded even when editing:
    // their vertices count in pairs, and one inserted between them would shift the partner of
    // every later vertex.
    for (TTabletAction t : { taContLine, taArea, taHighlight }) {
        EXPECT_TRUE(CanInsertVertex(true, t)) << int(t);
        EXPECT_FALSE(CanInsertVertex(false, t)) << int(t);
    }
    for (TTabletAction t : { taCount, taSecLine, taNone })
        EXPECT_FALSE(CanInsertVertex(true, t)) << int(t);
}

TEST(ObjectEditRules, StatusAndArcTexts)
{
    // The index counts from zero and the text from one, so 11 reads as 12. A negative index means
    // no point and gives an empty status.
    EXPECT_EQ(EditPointStatus(0, daMove), QStringLiteral("Point Number: 1 - Move"));
    EXPECT_EQ(EditPointStatus(11, daArc2), QStringLiteral("Point Number: 12 - Arc 2"));
    EXPECT_EQ(EditPointStatus(-1, daNone), QString());
    const QString refusal = QStringLiteral("The first point of a takeoff cannot be the middle point of an arc.");
    // An empty string means the arc may be drawn. Index 0 is refused because the middle of an arc
    // needs a point before it, and -1, no point at all, gets the same message.
    EXPECT_EQ(ArcRefusal(0), refusal);
    EXPECT_EQ(ArcRefusal(-1), refusal);
    EXPECT_EQ(ArcRefusal(1), QString());
    EXPECT_STREQ(kArcRefusalCaption, "Draw Arc");
}

TEST(ObjectEditRules, TheStyleMenuAndTheBandColourFollowTheMode)
{
    // The colour value holds blue in its high byte and red in its low byte, so the 255 expected
    // below is red.
    const TColor blue = 0xFF0000;
    struct Case {
        TTabletAction mode;
        bool menu;
        TColor band;
    };
    const Case cases[] = {
        { taNone, false, blue },
        { taScale, false, 255 },
        { taCount, true, blue },
        { taContLine, true, blue },
        { taSecLine, true, blue },
        { taArea, true, blue },
        { taPrint, false, blue },
        { taDeskew, false, 255 },
        { taAnnotate, true, blue },
        { taHighlight, true, blue },
        { taMovePoint, true, blue },
        { taRotateDeskew, false, blue },
        { taEditObject, true, blue },
        { taCopyObject, true, blue },
        { taMoveObject, true, blue },
    };
    // Scale and deskew ignore the colour passed in and use red; the other modes hand it back.
    // taRotateDeskew shows that the two answers are independent: its menu is off, yet it keeps the
    // given colour.
    for (const Case& c : cases) {
        EXPECT_EQ(StyleMenuEnabled(c.mode), c.menu) << int(c.mode);
        EXPECT_EQ(RubberBandColorFor(c.mode, blue), c.band) << int(c.mode);
    }
}

// The multi-drawing machine with a window that records the object commands it is asked for.
class ObjectHost : public TKroMultiTakeoffHost {
public:
    // With no entity active and snapping off, a click keeps the coordinates the test gave it.
    bool EntityTakeoffActive() override { return false; }
    void TakeoffFromEntity() override { }
    bool EntitySnapActive() override { return false; }
    bool EntityCursorActive() override { return false; }
    TKroRealPoint NearestEntityPoint(const TKroRealPoint& P, QString&) override { return P; }
    void CheckTakeoffSize() override { }
    // Records the request without touching the takeoff, so lines found afterwards can only come
    // from the machine or the engine.
    void PlaceObject(TTabletAction Mode, double X, double Y) override { placed.push_back({ Mode, X, Y }); }
    // Keep tells whether the running command's result is to stay (true) or be dropped (false).
    void EndObjectCommand(bool Keep) override { ended.push_back(Keep); }

    struct Placed {
        TTabletAction mode;
        double x;
        double y;
    };
    std::vector<Placed> placed;
    std::vector<bool> ended;
};

class ObjectMachine : public MachineTest {
protected:
    void enterMulti(TTabletAction mode)
    {
        // The engine and the machine both receive the mode, since the tests go on to use both.
        // Every test of this fixture calls this before its first click or command.
        engine.SetTabletAction(mode);
        multi.Display().EditMenuEnabled = true;
        multi.SetTabletAction(mode);
        multi.ResetPointEntry();
        multi.PrepareTakeoffWindow();
    }

    // Declared before the machine, which holds its address: members are destroyed in reverse
    // order, so the host outlives its user.
    ObjectHost host;
    TKroMultiTakeoffMachine multi { engine, window, window, &host };
};

TEST_F(ObjectMachine, ClicksWhileCopyingOrMovingPlaceTheObjectAndAddNoPoint)
{
    enterMulti(taArea);
    for (TTabletAction mode : { taCopyObject, taMoveObject }) {
        // The mode alone redirects the click. AddTakeoffPoint is also the call that adds ordinary
        // points, but in these two modes it passes the position to PlaceObject and leaves the list
        // empty.
        multi.SetTabletAction(mode);
        multi.AddTakeoffPoint(false, 40, 50);
    }
    ASSERT_EQ(host.placed.size(), 2u);
    EXPECT_EQ(host.placed[0].mode, taCopyObject);
    EXPECT_EQ(host.placed[1].mode, taMoveObject);
    EXPECT_DOUBLE_EQ(host.placed[1].x, 40);
    EXPECT_DOUBLE_EQ(host.placed[1].y, 50);
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(ObjectMachine, WhileAnObjectIsEditedTheTakeoffActionsAndToolbarsRest)
{
    enterMulti(taArea);
    // A finished area on the list makes the later checks meaningful: SelectObject is enabled again
    // once editing stops, so its disabled state came from editing and not from a lack of points.
    for (auto [x, y] : { std::pair { 0, 0 }, { 100, 0 }, { 100, 100 } })
        multi.AddTakeoffPoint(false, x, y);
    multi.CloseAreaEndLine();
    // Set before editing starts to show that enabled and checked are separate: the Negative action
    // is disabled but still displays its state.
    engine.Negative = true;
    engine.SetEditObject(true);
    // The flags were changed on the engine directly, so the display is refreshed before it is
    // read. The same call follows when they are reset below.
    multi.UpdateActionStates();
    const TKroTakeoffDisplay& d = multi.Display();
    for (TKroTakeoffAction a : { TKroTakeoffAction::SelectObject, TKroTakeoffAction::CloseArea_EndLine,
             TKroTakeoffAction::DeleteLast, TKroTakeoffAction::Arc, TKroTakeoffAction::Circle,
             TKroTakeoffAction::Rectangle, TKroTakeoffAction::Negative, TKroTakeoffAction::Annotate })
        EXPECT_FALSE(d[a].Enabled) << int(a);
    EXPECT_FALSE(d[TKroTakeoffAction::SelectObject].Checked);
    EXPECT_TRUE(d[TKroTakeoffAction::Negative].Checked);
    for (TKroTakeoffToolbar t : { TKroTakeoffToolbar::Measurement, TKroTakeoffToolbar::Scale,
             TKroTakeoffToolbar::Style, TKroTakeoffToolbar::StyleSimple, TKroTakeoffToolbar::Rounding,
             TKroTakeoffToolbar::Snap })
        EXPECT_FALSE(d.Toolbar(t)) << int(t);

    engine.SetEditObject(false);
    engine.Negative = false;
    multi.UpdateActionStates();
    EXPECT_TRUE(multi.Display()[TKroTakeoffAction::SelectObject].Enabled);
    EXPECT_TRUE(multi.Display().Toolbar(TKroTakeoffToolbar::Measurement));
}

TEST_F(ObjectMachine, OkKeepsAndCancelOrClosingDiscardARunningObjectCommandFirst)
{
    enterMulti(taCount);
    multi.CloseOK();
    multi.ExitCancel();
    multi.Closing(mrNone);
    // Each way out reports once, in the order of the calls, and only OK keeps the result. No
    // object command was started here, so the machine tells the host regardless and leaves it to
    // the host to know whether one is running.
    EXPECT_EQ(host.ended, (std::vector<bool> { true, false, false }));
}

TEST_F(ObjectMachine, ACommentAcceptedWaitsForItsClickAndGivesTheModeBack)
{
    enterMulti(taCount);
    window.commentLines = QStringList { QStringLiteral("Door"), QStringLiteral("D1") };
    // A refused comment must change nothing, even though its text is already there: the mode, the
    // button and the cursor stay as they were.
    multi.BeginComment(false);
    EXPECT_EQ(multi.TabletAction(), taCount);
    EXPECT_FALSE(multi.Display()[TKroTakeoffAction::Annotate].Checked);
    EXPECT_FALSE(engine.DrawAnnotateCursor);

    // Accepting writes no lines yet. It switches to taAnnotate and shows the comment cursor until
    // a click supplies the position.
    multi.BeginComment(true);
    EXPECT_EQ(multi.TabletAction(), taAnnotate);
    EXPECT_TRUE(multi.Display()[TKroTakeoffAction::Annotate].Checked);
    EXPECT_TRUE(engine.DrawAnnotateCursor);
    multi.AddTakeoffPoint(false, 30, 40);
    // One click writes the whole comment: an opening line with the clicked position, a font line,
    // one line for each text and a closing line. Only the opening line carries 30,40; the others
    // have zeros there.
    EXPECT_EQ(lines(), (QStringList { "20,30,40", "27,0,0,Arial,10,0,0", "21,0,0,Door", "21,0,0,D1", "22,0,0" }));
    // The mode from before the comment returns by itself, so the next click counts again and does
    // not place a second comment.
    EXPECT_EQ(multi.TabletAction(), taCount);
    EXPECT_FALSE(multi.Display()[TKroTakeoffAction::Annotate].Checked);
    EXPECT_FALSE(engine.DrawAnnotateCursor);
    EXPECT_EQ(multi.GetLastButtonAction(), ba_NoButton);
}

} // namespace
