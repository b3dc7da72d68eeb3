#include "machine_test_support.h"

using namespace zorvex;
using namespace zorvex::test;

namespace {

using ModeMachine = MachineTest;

TEST_F(ModeMachine, AnAreaClosedAtItsFirstPointRecordsAClosePointAndShowsTheArea)
{
    enter(taArea);
    click(0, 0);
    click(100, 0);
    click(100, 100);
    EXPECT_TRUE(state(TKroTakeoffAction::CloseArea_EndLine).Enabled);
    machine.SetMouseAction(osm_Draw);
    machine.CloseAreaEndLine();
    // Code 1 starts a figure, 3 continues it and 4 closes it. The closing point repeats the
    // coordinates of the first one, and it is included in the count of 4 shown below.
    EXPECT_EQ(lines(), (QStringList { "1,0,0", "3,100,0", "3,100,100", "4,0,0" }));
    EXPECT_TRUE(machine.IsFirstPoint());
    // 100 px = 0.5 in = 2 ft on each side: a right triangle of 2 sq ft.
    EXPECT_EQ(machine.Display().AreaText, QStringLiteral("2.00"));
    EXPECT_EQ(machine.Display().CountText, QStringLiteral("4"));
}

TEST_F(ModeMachine, EndingAContinuousLineRecordsNothingAndTheNextClickStartsAFigure)
{
    for (const bool negative : { false, true }) {
        // Cleared through the engine, because the machine ignores DeleteAll while a figure is
        // open, and the first pass ends with one still open.
        engine.DeleteAll();
        enter(taContLine);
        machine.SetNegative(negative);
        click(0, 0);
        click(100, 0);
        click(100, 100);
        machine.CloseAreaEndLine();
        EXPECT_EQ(lines().size(), 3);
        click(50, 50);
        // Although ending the line added no point, the machine has to remember that the figure is
        // finished: the next click gets a start code, 1 for positive or 5 for negative, instead of
        // continuing with 3.
        EXPECT_EQ(lines().last(), negative ? QStringLiteral("5,50,50") : QStringLiteral("1,50,50"));
        click(60, 50);
        EXPECT_EQ(lines().last(), QStringLiteral("3,60,50"));
    }
}

TEST_F(ModeMachine, ACircleAfterAClosedFigureTakesThreeClicksThenANewFigureStarts)
{
    for (const bool negative : { false, true }) {
        engine.DeleteAll();
        enter(taArea);
        click(0, 0);
        click(100, 0);
        click(100, 100);
        machine.CloseAreaEndLine();
        // The sign is changed after the area is closed, since the Negative action is disabled
        // while a figure is open. The area therefore stays positive in both passes.
        machine.SetNegative(negative);
        EXPECT_TRUE(state(TKroTakeoffAction::Circle).Enabled);
        machine.AnnounceCircle();
        EXPECT_EQ(engine.LastDrawAction, daCircle0);
        click(200, 100);
        // Only a positive circle checks the button.
        EXPECT_EQ(state(TKroTakeoffAction::Circle).Checked, !negative);
        click(300, 200);
        click(200, 300);
        click(500, 500);
        const QStringList l = lines();
        // Four lines for the closed area, three for the circle and one for the figure begun by the
        // last click. The sign shows in the circle's first code, 8 or 14, while the next two
        // points use 9 and 10 either way.
        ASSERT_EQ(l.size(), 8);
        EXPECT_EQ(l[4], negative ? QStringLiteral("14,200,100") : QStringLiteral("8,200,100"));
        EXPECT_EQ(l[5], QStringLiteral("9,300,200"));
        EXPECT_EQ(l[6], QStringLiteral("10,200,300"));
        EXPECT_EQ(l[7], negative ? QStringLiteral("5,500,500") : QStringLiteral("1,500,500"));
    }
}

TEST_F(ModeMachine, AnArcFollowsTheLastPointAndCannotStartAFigure)
{
    enter(taContLine);
    // With no point recorded there is nothing for the arc to start from, so the announcement is
    // ignored. After the first click it is accepted, and the two following clicks become codes 6
    // and 7.
    machine.AnnounceArc();
    EXPECT_EQ(engine.LastDrawAction, daNone);
    click(0, 0);
    EXPECT_TRUE(state(TKroTakeoffAction::Arc).Enabled);
    machine.AnnounceArc();
    EXPECT_EQ(engine.LastDrawAction, daArc0);
    EXPECT_EQ(machine.Display().StatusPanels[3], QStringLiteral("Select second point on arc."));
    click(50, 50);
    EXPECT_EQ(machine.Display().StatusPanels[3], QStringLiteral("Select last point of arc."));
    click(100, 0);
    EXPECT_EQ(lines(), (QStringList { "1,0,0", "6,50,50", "7,100,0" }));
    EXPECT_TRUE(state(TKroTakeoffAction::CloseArea_EndLine).Enabled);
}

TEST_F(ModeMachine, SectionLinesAlternateStartAndEndAndCloseOnlyBetweenSections)
{
    enter(taSecLine);
    // A section is complete after every second click. Ending the line is possible at those moments
    // and not while a section still lacks its end point.
    const bool closeAfter[] = { false, true, false, true };
    const QPoint clicks[] = { { 0, 0 }, { 200, 0 }, { 0, 100 }, { 400, 100 } };
    for (int i = 0; i < 4; ++i) {
        click(clicks[i].x(), clicks[i].y());
        EXPECT_EQ(state(TKroTakeoffAction::CloseArea_EndLine).Enabled, closeAfter[i]) << "after click " << i + 1;
    }
    EXPECT_EQ(lines(), (QStringList { "1,0,0", "3,200,0", "1,0,100", "3,400,100" }));
    // 200 px and 400 px at 200 dpi, 4 ft per inch: 4 + 8 ft.
    EXPECT_EQ(machine.Display().LengthText, QStringLiteral("12.00"));
}

TEST_F(ModeMachine, DeletingTheClosePointOfAnAreaReopensItWithItsSign)
{
    enter(taArea);
    click(0, 0);
    click(100, 0);
    click(100, 100);
    machine.CloseAreaEndLine();
    // The second area is negative, and the sign is switched back after closing it. Reopening must
    // take the sign from the figure itself, not from the current setting.
    machine.SetNegative(true);
    click(300, 300);
    click(400, 300);
    click(400, 400);
    machine.CloseAreaEndLine();
    machine.SetNegative(false);
    ASSERT_EQ(lines().last(), QStringLiteral("4,300,300"));
    machine.DeleteLast();
    EXPECT_EQ(lines().last(), QStringLiteral("3,400,400"));
    EXPECT_FALSE(machine.IsFirstPoint());
    EXPECT_TRUE(engine.Negative);
    // The first point has to be that of the reopened figure, 300,300, and not 0,0 from the first
    // area. Otherwise the next close would join the wrong corner.
    EXPECT_EQ(machine.FirstPointXY(), (TKroRealPoint { 300, 300 }));
    click(300, 400);
    EXPECT_EQ(lines().last(), QStringLiteral("3,300,400"));
    machine.CloseAreaEndLine();
    EXPECT_EQ(lines().last(), QStringLiteral("4,300,300"));
}

TEST_F(ModeMachine, DeleteAllOnlyAtTheStartOfAFigure)
{
    enter(taContLine);
    click(0, 0);
    click(100, 0);
    // Has no effect here because the line is still open. After the line is ended, the same call
    // clears the points and resets the count and length texts.
    machine.DeleteAll();
    EXPECT_EQ(lines().size(), 2);
    machine.CloseAreaEndLine();
    machine.DeleteAll();
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(machine.Display().CountText, QStringLiteral("0"));
    EXPECT_EQ(machine.Display().LengthText, QStringLiteral("0.0"));
}

TEST_F(ModeMachine, PromptsFollowTheModeAndTheLastDrawAction)
{
    // The action is the last one made or the shape step now awaited. A pending circle or rectangle
    // decides the prompt regardless of the mode, and a negative circle shares its text with a
    // positive one. Combinations without a prompt give an empty text.
    const struct {
        TTabletAction mode;
        TDrawAction action;
        const char* prompt;
    } cases[] = {
        { taScale, daMove, "Select end of known distance." },
        { taScale, daNone, "Select beginning of known distance." },
        { taCount, daPoint, "Select next point." },
        { taSecLine, daMove, "Select end point of line." },
        { taSecLine, daLine, "Select start point of next line." },
        { taContLine, daClose, "Select first point on line." },
        { taArea, daLine, "Select next point on perimeter of area." },
        { taHighlight, daLine, "Select next point on perimeter of hightlight." },
        { taHighlight, daNone, "Select first point on perimeter of hightlight." },
        { taArea, daCircle0, "Select first point on circle." },
        { taArea, daNegCircle1, "Select second point on circle." },
        { taContLine, daRect2, "Select last corner of rectangle." },
        { taContLine, daPoint, "" },
        { taArea, daHighlightLine, "" },
        { taAnnotate, daMove, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKroDigCtrlMachine::PromptFor(c.mode, c.action), QString::fromLatin1(c.prompt)) << c.prompt;
}

TEST_F(ModeMachine, TheOnScreenStatusSaysHighlightingWhileHighlighting)
{
    enter(taArea);
    machine.Highlight();
    EXPECT_EQ(machine.TabletAction(), taHighlight);
    EXPECT_TRUE(state(TKroTakeoffAction::Highlight).Checked);
    click(10, 10);
    click(100, 10);
    // While highlighting, the status panel shows this word in place of the perimeter prompt that
    // PromptFor gives for the same mode and action.
    EXPECT_EQ(machine.Display().StatusPanels[3], QStringLiteral("Highlighting"));
    click(100, 100);
    machine.CloseAreaEndLine();
    // Highlight points have their own codes, 23 to start, 24 to continue and 25 to close, which
    // keeps them apart from the measured area's 1, 3 and 4.
    EXPECT_EQ(lines(), (QStringList { "23,10,10", "24,100,10", "24,100,100", "25,10,10" }));
    // Closing the highlight left highlight mode.
    EXPECT_EQ(machine.TabletAction(), taArea);
    EXPECT_FALSE(state(TKroTakeoffAction::Highlight).Checked);
}

TEST_F(ModeMachine, ACommentIsStoredAsStartFontTextLinesAndEnd)
{
    enter(taCount);
    window.commentLines = QStringList { "Door D1", "fire rated" };
    machine.AddAnnotation(40, 60);
    // Just the opening line, code 20, carries the position. The font follows as 27, each line of
    // text as a separate 21, and 22 ends the comment. The rest have 0,0 in place of coordinates.
    EXPECT_EQ(
        lines(), (QStringList { "20,40,60", "27,0,0,Arial,10,0,0", "21,0,0,Door D1", "21,0,0,fire rated", "22,0,0" }));
    EXPECT_TRUE(machine.IsFirstPoint());
}

TEST_F(ModeMachine, ActionStatesFollowTheTakeoff)
{
    enter(taArea);
    EXPECT_FALSE(state(TKroTakeoffAction::SelectObject).Enabled);
    EXPECT_FALSE(state(TKroTakeoffAction::DeleteLast).Enabled);
    EXPECT_TRUE(state(TKroTakeoffAction::Circle).Enabled);
    EXPECT_FALSE(state(TKroTakeoffAction::Arc).Enabled);
    EXPECT_TRUE(state(TKroTakeoffAction::Negative).Enabled);
    EXPECT_TRUE(machine.Display().Toolbar(TKroTakeoffToolbar::Rounding));
    EXPECT_TRUE(machine.Display().Toolbar(TKroTakeoffToolbar::Snap));
    // One click opens a figure and reverses several states: circle, sign and comment are available
    // between figures, while an arc needs an open figure to continue.
    click(0, 0);
    EXPECT_TRUE(state(TKroTakeoffAction::SelectObject).Enabled);
    EXPECT_TRUE(state(TKroTakeoffAction::DeleteLast).Enabled);
    EXPECT_FALSE(state(TKroTakeoffAction::Circle).Enabled);
    EXPECT_TRUE(state(TKroTakeoffAction::Arc).Enabled);
    EXPECT_FALSE(state(TKroTakeoffAction::Negative).Enabled);
    EXPECT_FALSE(state(TKroTakeoffAction::Annotate).Enabled);

    enter(taCount);
    EXPECT_FALSE(machine.Display().Toolbar(TKroTakeoffToolbar::Rounding));
    EXPECT_TRUE(machine.Display().Toolbar(TKroTakeoffToolbar::Measurement));
    EXPECT_TRUE(state(TKroTakeoffAction::Annotate).Enabled);
    enter(taNone);
    EXPECT_FALSE(machine.Display().Toolbar(TKroTakeoffToolbar::Measurement));
    EXPECT_FALSE(machine.Display().Toolbar(TKroTakeoffToolbar::Snap));
}

TEST_F(ModeMachine, SelectingAnObjectInAnOpenAreaAsksToCompleteIt)
{
    enter(taArea);
    click(0, 0);
    click(100, 0);
    click(100, 100);
    // Cancel leaves the area open and selection off. With OK in the second attempt the machine
    // closes the area itself, which adds 4,0,0, and then turns selection on.
    window.answers = { mrCancel };
    machine.ToggleSelectObject();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].caption, QStringLiteral("Complete Takeoff"));
    EXPECT_TRUE(window.messages[0].text.contains(QStringLiteral("area or line.Press Cancel")));
    EXPECT_FALSE(engine.ShowPoints());
    window.answers = { mrOk };
    machine.ToggleSelectObject();
    EXPECT_TRUE(engine.ShowPoints());
    EXPECT_EQ(lines().last(), QStringLiteral("4,0,0"));
    EXPECT_TRUE(state(TKroTakeoffAction::SelectObject).Checked);
}

// The cell holds a count; it is measured as an area.
class InvalidCell : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The points go straight into the engine's list, without a machine run, so the cell looks
        // as if it had been measured earlier. The lines are kept for comparison after the run.
        engine.SetTabletAction(taCount);
        TKroPointList* list = engine.CurrentList();
        list->AddPoint(daPoint, { 10, 10 });
        list->AddPoint(daPoint, { 20, 20 });
        before = list->Lines();
    }
    QStringList before;
};

TEST_F(InvalidCell, CancelAnswersTwoAndLeavesThePoints)
{
    window.answers = { mrCancel };
    EXPECT_EQ(machine.StartFunction(QStringLiteral("Area"), taArea), mrCancel);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].caption, QStringLiteral("Invalid Cell"));
    EXPECT_EQ(window.messages[0].text,
        QStringLiteral("This cell currently contains count information. You are trying to digitize area "
                       "information.\n\nPress OK to clear the current information and start digitizing. Press "
                       "Cancel to save the current information and return to the workbook."));
    EXPECT_EQ(window.messages[0].type, mtWarning);
    EXPECT_EQ(window.messages[0].buttons, mbOKCancel);
    // The question is asked before the window opens, so a Cancel must end the call without any
    // modal run and without touching the points or the mode.
    EXPECT_EQ(window.modalRuns, 0);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(engine.TabletAction(), taCount);
}

TEST_F(InvalidCell, OkClearsTheCellAndCancellingTheRunPutsItsPointsBack)
{
    bool emptyDuringRun = false;
    window.duringModal = [&] {
        // Checked before the click adds a point. The flag starts as false, so the test also fails
        // if the modal callback is not run at all.
        emptyDuringRun = lines().isEmpty() && engine.TabletAction() == taArea;
        click(0, 0);
        machine.ExitCancel();
    };
    EXPECT_EQ(machine.StartFunction(QStringLiteral("Area"), taArea), mrCancel);
    EXPECT_TRUE(emptyDuringRun);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(engine.TabletAction(), taCount);
}

TEST_F(InvalidCell, AnAcceptedRunKeepsTheNewTakeoff)
{
    window.duringModal = [&] {
        click(0, 0);
        click(100, 0);
        click(100, 100);
        machine.SetMouseAction(osm_Draw);
        // CloseOK completes the three-point area by itself, which is where the final 4,0,0 comes
        // from.
        machine.CloseOK();
    };
    EXPECT_EQ(machine.StartFunction(QStringLiteral("Area"), taArea), mrOk);
    EXPECT_EQ(lines(), (QStringList { "1,0,0", "3,100,0", "3,100,100", "4,0,0" }));
    EXPECT_EQ(engine.TabletAction(), taArea);
}

TEST_F(ModeMachine, OkOnAnIncompleteAreaWarnsAndKeepsTheWindow)
{
    enter(taArea);
    click(0, 0);
    click(100, 0);
    // Zero means that the window has not been given a result. It must still be zero after CloseOK,
    // or the window would close on an area of two points.
    window.modalResult = 0;
    machine.CloseOK();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].caption, QStringLiteral("Area Takeoff"));
    EXPECT_EQ(window.messages[0].text, QStringLiteral("Complete the area before ending the takeoff."));
    EXPECT_EQ(window.modalResult, 0);
}

TEST_F(ModeMachine, OkOnAnOpenShapeNamesTheShape)
{
    enter(taContLine);
    click(0, 0);
    // The announced arc is still waiting for its points, so the message names the arc, while the
    // caption continues to name the mode, a line takeoff.
    machine.AnnounceArc();
    machine.CloseOK();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].caption, QStringLiteral("Line Takeoff"));
    EXPECT_EQ(window.messages[0].text, QStringLiteral("Complete the arc before ending the takeoff."));
    EXPECT_EQ(window.modalResult, 0);
}

TEST_F(ModeMachine, OkIsIgnoredWhileAHandlerIsBusy)
{
    enter(taCount);
    // While busy, both OK and Cancel are dropped, not queued: the result is still zero after the
    // two calls, and OK has to be given again once the flag is cleared.
    machine.SetBusy(true);
    machine.CloseOK();
    machine.ExitCancel();
    EXPECT_EQ(window.modalResult, 0);
    machine.SetBusy(false);
    machine.CloseOK();
    EXPECT_EQ(window.modalResult, mrOk);
}

TEST_F(ModeMachine, ClosingByAnyOtherWayAnswersTwo)
{
    const struct {
        int result;
        int final;
    } cases[] = { { mrNone, mrCancel }, { mrCancel, mrCancel }, { mrAbort, mrCancel }, { mrOk, mrOk } };
    for (const auto& c : cases) {
        // Closing leaves the machine in taNone, so the mode has to be entered again for each case.
        enter(taCount);
        click(5, 5);
        machine.Closing(c.result);
        EXPECT_EQ(window.modalResult, c.final) << c.result;
        EXPECT_EQ(machine.TabletAction(), taNone);
    }
}

TEST_F(ModeMachine, RoundingAppliesToTheShownLength)
{
    enter(taContLine);
    click(0, 0);
    click(210, 0); // 4.2 ft
    EXPECT_EQ(machine.Display().LengthText, QStringLiteral("4.20"));
    machine.ApplyRounding(2); // 6 inches
    // At 200 dpi and 4 ft per inch, 210 px is 1.05 in or 4.2 ft. Half-foot steps put that between
    // 4.0 and 4.5: the nearest is 4.0, and rounding up gives 4.5.
    EXPECT_EQ(machine.Display().LengthText, QStringLiteral("4.00"));
    machine.ApplyRoundUp(true);
    EXPECT_EQ(machine.Display().LengthText, QStringLiteral("4.50"));
    machine.SetInhibitChanges(true);
    // With changes inhibited the request is ignored, so the engine still reports setting 2.
    machine.ApplyRounding(0);
    EXPECT_EQ(engine.GetRounding(), 2);
}

TEST_F(ModeMachine, ScaleAndFactorLabels)
{
    // The factor compares like lengths: 1/4 inch to the foot is 12 / 0.25 = 48, and 1:20 in
    // English units is 20 * 12 = 240. Factors are padded to ten characters with four decimals,
    // which explains the varying spaces. The second scale and factor appear just when dual is set.
    const struct {
        const char* scale;
        const char* scaleY;
        bool dual;
        int units;
        double factor;
        double factorY;
        const char* scaleLabel;
        const char* factorLabel;
    } cases[] = {
        { "1:20", "", false, 3, 240, 0, "Scale: 1:20(English)", "Factor:   240.0000" },
        { "1/4\"", "", false, 1, 48, 0, "Scale: 1/4\"", "Factor:    48.0000" },
        { "1:100", "", false, 2, 100, 0, "Scale: 1:100(Metric)", "Factor:   100.0000" },
        { "1:20", "1:40", true, 3, 240, 480, "Scale: 1:20-1:40(English)", "Factor:   240.0000-  480.0000" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TKroDigCtrlMachine::ScaleLabelText(
                      QString::fromLatin1(c.scale), QString::fromLatin1(c.scaleY), c.dual, c.units),
            QString::fromLatin1(c.scaleLabel));
        EXPECT_EQ(TKroDigCtrlMachine::FactorLabelText(c.factor, c.factorY, c.dual), QString::fromLatin1(c.factorLabel));
    }
    engine.SetUnits(3);
    engine.SetScale(QStringLiteral("1:20"));
    engine.SetFactor(240);
    machine.ShowScaleLabels();
    EXPECT_EQ(machine.Display().InfoScalePanel, QStringLiteral("Scale: 1:20(English)  Factor:   240.0000"));
}

} // namespace
