/*
 * Feeds presses, moves, snap choices and close requests to an on-screen takeoff machine and checks
 * the points the engine keeps, the rubber band, the status texts and the window's modal result.
 * OnScreenMachine builds on MachineTest, whose machine, engine and window the tests share, and
 * adds a recording sound player. ScaleRun goes one step further and starts each test inside a
 * running scale. Answers are queued on the window (distances, answers, saveAnswer) before the call
 * that asks for them. An entry of lines() reads as kind, x, y: 1 starts a line or area, 3
 * continues it, 4 closes it and 2 is a count.
 */
#include "machine_test_support.h"

#include "platform/sound/sound_player.h"

#include <memory>

using namespace zorvex;
using namespace zorvex::test;

namespace {

// Event ids and file names go into one list, so a test also sees the order in which the two kinds
// were played.
class RecordingSound : public SoundPlayer {
public:
    QStringList played;
    void playEvent(const QString& id) override { played << id; }
    void playFile(const QString& file) override { played << file; }
};

class OnScreenMachine : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The player is shared by the whole process, so TearDown has to take the recorder out
        // again or later tests would play into it.
        SoundSystem::setPlayer(sound);
    }
    void TearDown() override
    {
        SoundSystem::setPlayer(nullptr);
        MachineTest::TearDown();
    }
    // press and drag send the same event, as do release and move: the machine gets only the button
    // state and must tell a drag from a new press by what came before. The four names just make
    // the tests readable.
    void press(int x, int y) { machine.ProcessViewerMouse(ba_Point, Qt::NoModifier, x, y); }
    void drag(int x, int y) { machine.ProcessViewerMouse(ba_Point, Qt::NoModifier, x, y); }
    void release(int x, int y) { machine.ProcessViewerMouse(ba_NoButton, Qt::NoModifier, x, y); }
    void move(int x, int y) { machine.ProcessViewerMouse(ba_NoButton, Qt::NoModifier, x, y); }

    std::shared_ptr<RecordingSound> sound = std::make_shared<RecordingSound>();
};

TEST_F(OnScreenMachine, DraggingInAnAreaAddsPointsOnlyBeyondTheMoveStep)
{
    enter(taArea);
    press(100, 100);
    // The step is measured on each axis and must exceed 10 px. From (100, 100), the point (110,
    // 110) is about 14 px away but only 10 on either axis, so it is passed over, while (111, 100)
    // is 11 across and is kept. The next is measured from there: (111, 89) is 11 up.
    drag(105, 108);
    drag(110, 110);
    drag(111, 100);
    drag(111, 89);
    release(111, 89);
    EXPECT_EQ(lines(), (QStringList { "1,100,100", "3,111,100", "3,111,89" }));
    // After the release the next press is taken wherever it is.
    press(112, 90);
    EXPECT_EQ(lines().last(), QStringLiteral("3,112,90"));
}

TEST_F(OnScreenMachine, DraggingInACountAddsOnlyThePressPoint)
{
    enter(taCount);
    press(10, 10);
    // Both drags are far beyond the move step of an area, yet a count keeps one point for each
    // press, however far the button is dragged.
    drag(40, 40);
    drag(80, 80);
    release(80, 80);
    press(90, 90);
    EXPECT_EQ(lines(), (QStringList { "2,10,10", "2,90,90" }));
}

TEST_F(OnScreenMachine, AClickNearTheOriginIsNeverDropped)
{
    enter(taContLine);
    move(3, 2);
    press(3, 2);
    release(3, 2);
    // The second point is (0, 0) itself and only 3 and 2 px from the first. Neither a zero
    // position nor a short distance may be taken for "no movement" after a release.
    move(0, 0);
    press(0, 0);
    EXPECT_EQ(lines(), (QStringList { "1,3,2", "3,0,0" }));
}

TEST_F(OnScreenMachine, EachPointPlaysTheTakeoffSound)
{
    enter(taCount);
    // Action 2 plays a named event, 8 plays SoundFile and 0 plays nothing, so three clicks leave
    // two entries.
    machine.SoundAction = 2;
    click(1, 1);
    machine.SoundAction = 8;
    machine.SoundFile = QStringLiteral("/sounds/tick.wav");
    click(2, 2);
    machine.SoundAction = 0;
    click(3, 3);
    EXPECT_EQ(sound->played, (QStringList { "dialog-question", "/sounds/tick.wav" }));
}

TEST_F(OnScreenMachine, TheCurrentBoxShowsTheLengthToTheSnappedCursor)
{
    enter(taContLine);
    press(0, 0);
    release(0, 0);
    machine.SelectSnapItems(3, 0);
    move(200, 5);
    // Snapped to the horizontal: 200 px = 1 in = 4 ft, and the band runs to the snapped point.
    EXPECT_EQ(machine.Display().CurrentText, QStringLiteral("4.00"));
    ASSERT_TRUE(machine.Rubberband().RubberBandOn());
    // The cursor is projected onto the horizontal, not swung round at its full distance: that
    // would give about 200.06, which the tolerance of 0.01 rejects.
    EXPECT_NEAR(machine.Rubberband().Point2().X, 200, 1e-2);
    EXPECT_NEAR(machine.Rubberband().Point2().Y, 0, 1e-9);
    EXPECT_EQ(machine.Rubberband().BandCount(), 1);
    // A press takes the band off and empties the box.
    press(200, 5);
    EXPECT_FALSE(machine.Rubberband().RubberBandOn());
}

TEST_F(OnScreenMachine, AnAreaBandRunsBackToTheAreaStart)
{
    enter(taArea);
    press(0, 0);
    release(0, 0);
    press(100, 0);
    release(100, 0);
    move(100, 100);
    // An area has two bands, one from the last point to the cursor and one from the cursor back to
    // the first point; a line has one.
    EXPECT_EQ(machine.Rubberband().BandCount(), 2);
    EXPECT_EQ(machine.Rubberband().Point3(), (TKroRealPoint { 0, 0 }));
}

TEST_F(OnScreenMachine, ChoosingASnapAngleClearsTheGridAndTheReverse)
{
    enter(taContLine);
    // Grid and angle snapping exclude each other: choosing one sets the other's index to 0. The
    // Stored values still hold the last choice, so grid 2 is remembered while angle 1 is active,
    // and angle 1 once grid 4 takes over.
    machine.SnapGridChanged(2);
    machine.SnapAngleChanged(1);
    EXPECT_EQ(machine.SnapAngleIndex(), 1);
    EXPECT_EQ(machine.SnapGridIndex(), 0);
    EXPECT_EQ(machine.StoredSnapGrid(), 2);
    EXPECT_EQ(machine.Display().StatusPanels[1], QStringLiteral("Snap: 30 deg"));
    machine.SnapGridChanged(4);
    EXPECT_EQ(machine.SnapAngleIndex(), 0);
    EXPECT_EQ(machine.StoredSnapAngle(), 1);
    EXPECT_EQ(machine.Display().StatusPanels[1], QStringLiteral("Snap: 1\""));
    engine.SetRounding(2);
    engine.SetRoundUp(true);
    machine.UpdateViewStatus();
    EXPECT_EQ(machine.Display().StatusPanels[2], QStringLiteral("Round: 6\" ^"));
    // Grid 4 is still chosen here, but with no drawing loaded the snap panel is blank.
    window.loaded = false;
    machine.UpdateViewStatus();
    EXPECT_TRUE(machine.Display().StatusPanels[1].isEmpty());
}

// Starts in drawing mode without going through PrepareTakeoffWindow and its prompt, so the first
// click of a test is already a scale point.
class ScaleRun : public OnScreenMachine {
protected:
    void SetUp() override
    {
        OnScreenMachine::SetUp();
        machine.RunScaleTakeoff();
        machine.SetMouseAction(osm_Draw);
    }
};

TEST_F(ScaleRun, TheSecondPointAsksForTheDistanceOnceTheClickIsHandled)
{
    press(100, 300);
    release(100, 300);
    EXPECT_EQ(window.finishPosts, 0);
    press(350, 300); // 250 px = 1.25 in
    // The second press only posts the finish; nothing is asked inside the mouse handler. The test
    // then calls FinishTakeoff itself, as the posted message would.
    EXPECT_EQ(window.finishPosts, 1);
    // An answer holds whether the dialog was accepted, whether the number could be read, and the
    // distance. Here 10 ft is 120 in, and 120 / 1.25 gives the factor 96.
    window.distances = { { true, true, 10 } };
    machine.FinishTakeoff();
    EXPECT_EQ(window.modalResult, mrOk);
    EXPECT_DOUBLE_EQ(engine.GetFactor(), 96);
    EXPECT_EQ(machine.Skew, 0);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(window.askedUnits, std::vector<int> { 1 });
}

TEST_F(ScaleRun, AnUnreadableOrNonPositiveDistanceIsAskedAgain)
{
    click(0, 0);
    click(200, 0);
    // The first three answers each bring a message and another question; the fourth ends the loop.
    // 200 px is 1 in, and 4 ft over 1 in is 48.
    window.distances = { { true, false, 0 }, { true, true, 0 }, { true, true, -4 }, { true, true, 4 } };
    machine.FinishTakeoff();
    ASSERT_EQ(window.messages.size(), 3u);
    EXPECT_EQ(window.messages[0].text, QStringLiteral("Number can only contain digits and decimal."));
    EXPECT_EQ(window.messages[1].text, QStringLiteral("The distance must be greater than zero."));
    EXPECT_EQ(window.messages[2].text, QStringLiteral("The distance must be greater than zero."));
    EXPECT_DOUBLE_EQ(engine.GetFactor(), 48);
    EXPECT_EQ(window.modalResult, mrOk);
}

TEST_F(ScaleRun, CancellingTheDistanceCancelsTheScale)
{
    click(0, 0);
    click(200, 0);
    window.distances = { { false, true, 0 } };
    machine.FinishTakeoff();
    EXPECT_EQ(window.modalResult, mrCancel);
    EXPECT_DOUBLE_EQ(engine.GetFactor(), 48);
}

TEST_F(ScaleRun, TwoClicksOnOneSpotAreRefusedAndTheLineIsDigitizedAgain)
{
    // Two equal points have no length to divide the distance by, so they are refused before the
    // distance is asked. The modal result stays 0, which keeps the window open, and the points are
    // dropped for a fresh start.
    click(50, 50);
    click(50, 50);
    machine.FinishTakeoff();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_TRUE(window.messages[0].text.startsWith(QStringLiteral("The two points of the known distance")));
    EXPECT_TRUE(window.askedUnits.empty());
    EXPECT_EQ(window.modalResult, 0);
    EXPECT_EQ(machine.TabletAction(), taScale);
    EXPECT_TRUE(machine.GetTabletOpen());
    EXPECT_TRUE(lines().isEmpty());
    click(0, 0);
    // This line is vertical, so its 250 px are turned into 1.25 in by the vertical resolution.
    click(0, 250);
    window.distances = { { true, true, 10 } };
    machine.FinishTakeoff();
    EXPECT_DOUBLE_EQ(engine.GetFactor(), 96);
}

TEST_F(ScaleRun, OtherUnitsAbortTheScale)
{
    engine.SetUnits(4);
    click(0, 0);
    click(200, 0);
    window.distances = { { true, true, 10 } };
    // Caught by hand so that the message can be compared as well as the type.
    try {
        machine.FinishTakeoff();
        FAIL() << "no error";
    } catch (const eKnownDistanceException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Units not set"));
    }
}

TEST_F(OnScreenMachine, TheScalePromptLetsTheUserDigitizeOrCancels)
{
    machine.RunScaleTakeoff();
    machine.PrepareTakeoffWindow();
    EXPECT_EQ(window.scalePrompts, 1);
    EXPECT_EQ(machine.MouseAction(), osm_Draw);
    // The prompt is only requested by PrepareTakeoffWindow; its arrival is played by hand, once
    // for each answer. OK leaves the machine drawing, Cancel closes the window.
    window.answers = { mrOk };
    machine.ScalePromptArrived();
    EXPECT_EQ(window.messages.back().caption, QStringLiteral("Scale"));
    EXPECT_EQ(window.messages.back().text, QStringLiteral("Digitize 2 points a known distance apart."));
    EXPECT_EQ(machine.MouseAction(), osm_Draw);
    window.answers = { mrCancel };
    machine.ScalePromptArrived();
    EXPECT_EQ(window.modalResult, mrCancel);
}

TEST_F(OnScreenMachine, ClosingARotatedDrawingAsksWhetherToSaveIt)
{
    // A result of 0 means the window stays open, which happens when a wanted save fails or the
    // prompt is dismissed.
    const struct {
        bool prompt;
        bool always;
        int answer;
        bool saveOk;
        int prompts;
        int saves;
        int result;
    } cases[] = {
        // The prompt off and "Always Save Changes" off: closed without saving.
        { false, false, mrNo, true, 0, 0, mrOk },
        { false, true, mrNo, true, 0, 1, mrOk },
        { false, true, mrNo, false, 0, 1, 0 },
        { true, false, mrNo, true, 1, 0, mrOk },
        { true, false, mrYes, true, 1, 1, mrOk },
        { true, false, mrYes, false, 1, 1, 0 },
        // The close box of the prompt: the window stays.
        { true, false, mrCancel, true, 1, 0, 0 },
    };
    for (const auto& c : cases) {
        enter(taNone);
        window.canSave = true;
        window.rotation = 9000;
        // Everything is set again for each row, because CloseOK changes the window's result and
        // may overwrite the two settings from the prompt's boxes.
        window.modalResult = 0;
        window.savePrompts = 0;
        window.saves = 0;
        machine.ShowClosePrompt = c.prompt;
        machine.AlwaysSaveChanges = c.always;
        window.saveAnswer = c.answer;
        window.saveSucceeds = c.saveOk;
        window.answerShowAgain = false;
        window.answerAlwaysSave = true;
        machine.CloseOK();
        EXPECT_EQ(window.savePrompts, c.prompts);
        EXPECT_EQ(window.saves, c.saves);
        EXPECT_EQ(window.modalResult, c.result);
        // The prompt's boxes are taken over when the user answers Yes or No: the rows with a
        // prompt start with AlwaysSaveChanges off and end with it on, even after No.
        if (c.prompts && c.result == mrOk) {
            EXPECT_FALSE(machine.ShowClosePrompt);
            EXPECT_TRUE(machine.AlwaysSaveChanges);
        }
    }
}

TEST_F(OnScreenMachine, FinishingALineWithASinglePointCancels)
{
    const struct {
        TTabletAction mode;
        int points;
        int result;
    } cases[]
        = { { taContLine, 1, mrCancel }, { taContLine, 2, mrOk }, { taSecLine, 1, mrCancel }, { taCount, 1, mrOk } };
    for (const auto& c : cases) {
        // Points left by the row before would add to this row's number and hide a single-point
        // line.
        engine.DeleteAll();
        enter(c.mode);
        for (int i = 0; i < c.points; ++i)
            click(100 * i, 0);
        machine.FinishTakeoff();
        EXPECT_EQ(window.modalResult, c.result);
        EXPECT_FALSE(machine.GetTabletOpen());
        // Finishing again after the tablet is closed gives mrCancel, even where the first finish
        // gave mrOk.
        machine.FinishTakeoff();
        EXPECT_EQ(window.modalResult, mrCancel);
    }
}

TEST_F(OnScreenMachine, FinishingAnOpenAreaClosesIt)
{
    enter(taArea);
    click(0, 0);
    click(100, 0);
    click(100, 100);
    machine.FinishTakeoff();
    // The closing entry repeats the first point, so the area ends where it began.
    EXPECT_EQ(lines().last(), QStringLiteral("4,0,0"));
    EXPECT_EQ(window.modalResult, 1);
}

} // namespace
