/*
 * Gives machine tests a common bench: a fake window that plays both host interfaces, and a fixture
 * that joins it to a real engine and on-screen machine. A test loads the window's answers first,
 * drives the machine, then reads what the window recorded and which lines the engine's current
 * list holds. Queued answers are used up in order, while plain answer fields keep their value
 * until a test changes them.
 */
#pragma once

#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/os_takeoff_machine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace zorvex::test {

// A message box the machine showed, and what the fake window answered.
struct ShownMessage {
    QString caption;
    QString text;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
};

// A window that records what the machines ask of it: message boxes answered from a queue (OK when
// it runs dry), the modal result, posted finishes, the known distance and the save prompt.
class FakeTakeoffWindow : public TKroDigCtrlHost, public TKroOSTakeoffHost {
public:
    // The message is recorded before an answer is picked, so it is kept even when the queue is
    // empty. Answers leave from the front: with mrNo then mrOk queued, the first box gets mrNo.
    // The last two arguments are not recorded.
    int ShowMessage(
        const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, int, TMsgDlgBtn) override
    {
        messages.push_back({ Caption, Text, Type, Buttons });
        if (answers.empty())
            return mrOk;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void DisplayChanged() override { ++displayChanges; }
    int ModalResult() const override { return modalResult; }
    void SetModalResult(int Value) override { modalResult = Value; }
    // Stands in for the modal loop. The result is cleared first so that one left from an earlier
    // run cannot leak into this one; duringModal then plays the user and may set a new result.
    // With no callback the run returns 0.
    int ShowTakeoffModal() override
    {
        ++modalRuns;
        modalResult = 0;
        if (duringModal)
            duringModal();
        return modalResult;
    }
    void PostFinishEntry() override { ++finishPosts; }
    QString AnnotationFontText() override { return fontText; }
    QStringList AnnotationLines() override { return commentLines; }
    // The font and lines are recorded whether or not the edit is accepted, and they are not copied
    // back to fontText or commentLines.
    bool EditComment(const QString& FontText, const QStringList& Lines) override
    {
        editedFont = FontText;
        editedLines = Lines;
        return editAccepted;
    }

    // Pixels map one to one to drawing units, so a test can use the same numbers on both sides.
    TKroRealPoint ScreenToDrawing(QPoint P) override { return { double(P.x()), double(P.y()) }; }
    void SetTabletCursor(double X, double Y) override { cursor = { X, Y }; }
    // The units are noted even when no distance is queued; the answer is then a
    // default-constructed one.
    TKroDistanceAnswer AskKnownDistance(int Units) override
    {
        askedUnits.push_back(Units);
        if (distances.empty())
            return {};
        const TKroDistanceAnswer a = distances.front();
        distances.pop_front();
        return a;
    }
    // Both flags go in and out. The incoming values must be saved before the answers overwrite
    // them, or promptShowAgain and promptAlwaysSave would only mirror the test's own settings.
    int AskSaveChanges(bool& ShowAgain, bool& AlwaysSave) override
    {
        ++savePrompts;
        promptShowAgain = ShowAgain;
        promptAlwaysSave = AlwaysSave;
        ShowAgain = answerShowAgain;
        AlwaysSave = answerAlwaysSave;
        return saveAnswer;
    }
    bool CanSaveDrawing() override { return canSave; }
    int DrawingRotation() override { return rotation; }
    // Counts attempts, so saves also rises when saveSucceeds is false.
    bool SaveChangedDrawing() override
    {
        ++saves;
        return saveSucceeds;
    }
    bool HasDrawing() override { return loaded; }
    void PostScalePrompt() override { ++scalePrompts; }

    std::vector<ShownMessage> messages;
    std::deque<int> answers;
    int displayChanges = 0;
    int modalResult = 0;
    int modalRuns = 0;
    std::function<void()> duringModal;
    int finishPosts = 0;
    QString fontText = QStringLiteral("Arial,10,0,0");
    QStringList commentLines;
    QString editedFont;
    QStringList editedLines;
    bool editAccepted = false;
    TKroRealPoint cursor;
    std::deque<TKroDistanceAnswer> distances;
    std::vector<int> askedUnits;
    int savePrompts = 0;
    bool promptShowAgain = false;
    bool promptAlwaysSave = false;
    bool answerShowAgain = true;
    bool answerAlwaysSave = false;
    int saveAnswer = mrNo;
    bool canSave = false;
    int rotation = 0;
    int saves = 0;
    bool saveSucceeds = true;
    bool loaded = true;
    int scalePrompts = 0;
};

// The on-screen machine over an engine with one drawing and a current cell, measuring imperial at
// 200 dots per inch with a quarter inch to the foot.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The geometry state is global to the process, so it is reset here and again in TearDown
        // to keep one test from affecting the next. The tolerance must follow the reset.
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        engine.SetUnits(1);
        engine.SetScale(QStringLiteral("1/4\""));
        // A quarter inch to the foot gives 12 / 0.25 = 48, and 48 / 12 = 4 feet to the paper inch.
        // At 200 dots per inch, 200 pixels are therefore 4 feet.
        engine.SetFactor(48);
        engine.XRes = 200;
        engine.YRes = 200;
        engine.SetAdjFactor(4);
    }
    void TearDown() override { GKernel::ResetGeomState(); }

    // Enters a measuring mode as a run does, without the modal loop.
    void enter(TTabletAction mode)
    {
        // The engine learns the mode before the machine does. The comparison below relies on the
        // order of the enum: modes from taCount upwards enable the edit menu.
        engine.SetTabletAction(mode);
        machine.Display().EditMenuEnabled = mode >= taCount;
        machine.SetTabletAction(mode);
        machine.ResetPointEntry();
        machine.PrepareTakeoffWindow();
    }
    void click(double x, double y) { machine.AddTakeoffPoint(false, x, y); }
    QStringList lines() const
    {
        // There may be no current list. An empty result therefore means either no list or a list
        // without points.
        const TKroPointList* list = engine.CurrentList();
        return list ? list->Lines() : QStringList();
    }
    const TKroActionState& state(TKroTakeoffAction a) const { return machine.Display()[a]; }

    TKroAdvDrawListN engine;
    FakeTakeoffWindow window;
    // Declared after the engine and window because it is built from them. The window is passed
    // twice, once for each host interface it implements.
    TKroOSTakeoffMachine machine { engine, window, window };
};

} // namespace zorvex::test
