/*
 * Drives a takeoff window with made-up mouse events and checks what it keeps, shows, asks and
 * stores. A test that needs the window open queues its steps on a zero timer and then calls
 * StartFunction, which runs modally: the steps run inside that call and close the window, and the
 * checks on the result follow once it returns. The fixture gives each test its own data folder and
 * settings file, a fixed screen and fresh geometry state. A settings file meant to be read must be
 * written before RestoreSettingsOnce is called.
 */
#include "takeoff_windows/frm_adv_os_takeoff_base.h"

#include "foundation/screen_info.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "tests/foundation/modal_helper.h"
#include "tests/takeoff_windows/plain_viewer.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace zorvex;
using zorvex::test::PlainViewer;

namespace {

// The on-screen window with that viewer, as the multi-drawing window would set it up.
class TestTakeoffWindow : public TfrmAdvOSTakeoff_Base {
public:
    TestTakeoffWindow()
    {
        // Qt throws away moves with no button held for a widget without tracking, and the tests
        // hover between clicks.
        viewer = new PlainViewer(pnlTakeoff);
        viewer->setMouseTracking(true);
        auto* layout = new QVBoxLayout(pnlTakeoff);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(viewer);
        SetSelectedViewer(viewer);
        viewer->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y, TSender) {
            ViewerMouseDown(b, m, x, y);
        };
        viewer->OnMouseMove = [this](Qt::KeyboardModifiers m, int x, int y, TSender) { ViewerMouseMove(m, x, y); };
        viewer->OnMouseUp
            = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y, TSender) { ViewerMouseUp(b, m, x, y); };
    }
    bool CanSaveDrawing() override { return canSave; }
    bool SaveChangedDrawing() override
    {
        // Saving only counts and reports success, so the count shows whether the window tried to
        // save.
        ++saves;
        return true;
    }

    PlainViewer* viewer = nullptr;
    bool canSave = false;
    int saves = 0;
};

class TakeoffWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        TKroAdvDrawListN& engine = window.DrawListN();
        engine.DrawingListOS().AddDrawing(QStringLiteral("C:\\Jobs\\plan.tif"), 1, 4, 4);
        engine.SetSRC(QStringLiteral("Sheet1!$A$1"));
        engine.SetUnits(1);
        engine.SetScale(QStringLiteral("1/4\""));
        // 48 goes with the scale above: a quarter inch for a foot is 12 / 0.25. The expected
        // lengths and areas rest on it.
        engine.SetFactor(48);
        window.SetINIFile(iniName);
        window.SetINISection(QStringLiteral("Main"));
    }
    void TearDown() override
    {
        // The override and the geometry state are shared by the whole process, so they are put
        // back for the next test.
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // Sends one event straight to the viewer and returns once it is handled, so a test can read
    // the effect on its next line. The buttons passed are those held after the event: left for a
    // press, none for a release.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, window.viewer->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.viewer, &e);
    }
    void click(QPoint at)
    {
        mouse(QEvent::MouseMove, at, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // Gives an empty list when there is no current one, so a missing list fails a comparison and
    // is not dereferenced.
    QStringList lines() const
    {
        const TKroPointList* list = window.DrawListN().CurrentList();
        return list ? list->Lines() : QStringList();
    }

    // The order of these members matters: iniName is built from home's path, and as members are
    // destroyed in reverse, the folder outlives the window.
    test::ScopedDataHome home;
    QString iniName = QDir(home.path()).filePath(QStringLiteral("Zorvex.ini"));
    TestTakeoffWindow window;
    test::ModalWatchdog watchdog { 20000 };
};

TEST_F(TakeoffWindow, AModalAreaRunAnswersOneWithTheCellsTakeoff)
{
    QString scale, factor, info, current;
    // The timer cannot fire until StartFunction runs its event loop. Capturing locals by reference
    // holds because that call returns only after these steps have closed the window.
    QTimer::singleShot(0, &window, [&] {
        scale = window.Label4->text();
        factor = window.Label3->text();
        info = window.sbInfo->Text(3);
        click({ 10, 10 });
        click({ 210, 10 });
        // Only a hover, 50 px below the last point: Edit4 shows the length from that point to the
        // pointer.
        mouse(QEvent::MouseMove, { 210, 60 }, Qt::NoButton);
        current = window.Edit4->text();
        click({ 210, 210 });
        window.actClose->trigger();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Area Takeoff"), taArea), mrOk);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(scale, QStringLiteral("Scale: 1/4\""));
    EXPECT_EQ(factor, QStringLiteral("Factor:    48.0000"));
    EXPECT_EQ(info, QStringLiteral("Scale: 1/4\"  Factor:    48.0000"));
    // 50 px at 200 dpi, a quarter inch to the foot: 1 ft.
    EXPECT_EQ(current, QStringLiteral("1.00"));
    // Three clicks give four lines: closing the run adds the one with code 4, which leads back to
    // the first point.
    EXPECT_EQ(lines(), (QStringList { "1,10,10", "3,210,10", "3,210,210", "4,10,10" }));
    // The triangle's legs are 200 px each, which is 1 inch at 200 dpi and 4 ft at this scale: 4 *
    // 4 / 2 = 8.
    EXPECT_DOUBLE_EQ(window.digArea(), 8);
    const QString text = window.DrawListN().compressDrawing();
    EXPECT_TRUE(text.contains(QStringLiteral("3,1,10,10\r\n3,3,210,10\r\n3,3,210,210\r\n3,4,10,10")))
        << text.toStdString();
    EXPECT_EQ(window.TabletAction(), taNone);
}

TEST_F(TakeoffWindow, DraggingAddsPointsOnlyBeyondTenUnits)
{
    QTimer::singleShot(0, &window, [&] {
        mouse(QEvent::MouseMove, { 50, 50 }, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, { 50, 50 }, Qt::LeftButton);
        // The limit is taken on each axis, not along the slope. From (50,50), (55,58) is 5 and 8
        // away and (60,60) exactly 10 and 10, so neither adds a point, though the second lies 14.1
        // away. (61,50) is 11 away and is added; (61,39) is then measured from there.
        mouse(QEvent::MouseMove, { 55, 58 }, Qt::LeftButton);
        mouse(QEvent::MouseMove, { 60, 60 }, Qt::LeftButton);
        mouse(QEvent::MouseMove, { 61, 50 }, Qt::LeftButton);
        mouse(QEvent::MouseMove, { 61, 39 }, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, { 61, 39 }, Qt::NoButton);
        window.actCancel->trigger();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Line Takeoff"), taContLine), mrCancel);
    // Cancel decides the answer of the run, but the list still holds the points.
    EXPECT_EQ(lines(), (QStringList { "1,50,50", "3,61,50", "3,61,39" }));
}

TEST_F(TakeoffWindow, EscapeKeepsTheWindowAndTheCloseBoxAnswersTwo)
{
    bool visibleAfterEscape = false;
    QString asked;
    QTimer::singleShot(0, &window, [&] {
        click({ 5, 5 });
        QTest::keyClick(&window, Qt::Key_Escape);
        QCoreApplication::processEvents();
        visibleAfterEscape = window.isVisible();
        // The point placed is dropped only when the person says so.
        test::whenModal([&](QWidget* box) {
            asked = box->windowTitle();
            static_cast<QDialog*>(box)->done(mrNo);
        });
        window.close();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Count"), taCount), mrCancel);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_EQ(asked, QStringLiteral("Close Takeoff Window"));
}

TEST_F(TakeoffWindow, TheCloseBoxKeepsPlacedPointsUnlessThePersonOrTheSettingsDropThem)
{
    const struct {
        const char* name;
        bool place;
        bool prompt;
        bool alwaysSave;
        int answer; // to the question, 0 when none may come
        int result;
        bool stays; // open after the close box, closed then by Close (OK)
    } cases[] = {
        { "kept when asked", true, true, false, mrYes, mrOk, false },
        { "dropped when asked", true, true, false, mrNo, mrCancel, false },
        { "the run goes on when asked", true, true, false, mrCancel, mrOk, true },
        { "kept unasked when changes are always saved", true, false, true, 0, mrOk, false },
        { "dropped unasked when changes are never saved", true, false, false, 0, mrCancel, false },
        { "nothing placed, nothing asked", false, true, false, 0, mrCancel, false },
    };
    test::writeFile(iniName, "[Main]\nShow Close Save Prompt=1\nAlways Save Changes=0\n");
    window.RestoreSettingsOnce();
    ASSERT_TRUE(window.ShowClosePrompt());
    int row = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetShowClosePrompt(c.prompt);
        window.SetAlwaysSaveChanges(c.alwaysSave);
        // One window serves all the cases, so each gets a cell of its own, $A$5 to $A$10, and
        // points kept for one are not taken as placed for the next.
        window.DrawListN().SetSRC(QStringLiteral("Sheet1!$A$%1").arg(row++));
        QStringList asked;
        bool stayed = false;
        QTimer::singleShot(0, &window, [&] {
            if (c.place) {
                click({ 40, 40 });
                click({ 90, 60 });
            }
            if (c.answer != 0) {
                test::whenModal([&](QWidget* box) {
                    asked << box->windowTitle();
                    static_cast<QDialog*>(box)->done(c.answer);
                });
            }
            window.close();
            QCoreApplication::processEvents();
            stayed = window.isVisible();
            // Only the case answered with Cancel is still open here. OK then ends its run, which
            // is why it expects mrOk.
            if (stayed)
                window.actClose->trigger();
        });
        EXPECT_EQ(window.StartFunction(QStringLiteral("Count"), taCount), c.result);
        EXPECT_EQ(stayed, c.stays);
        EXPECT_EQ(asked, c.answer != 0 ? QStringList { QStringLiteral("Close Takeoff Window") } : QStringList());
        if (c.result == mrOk) {
            EXPECT_EQ(lines(), (QStringList { "2,40,40", "2,90,60" }));
        }
    }
}

TEST_F(TakeoffWindow, OkOnAnIncompleteAreaKeepsTheWindow)
{
    QString warning;
    bool stayed = false;
    QTimer::singleShot(0, &window, [&] {
        click({ 10, 10 });
        click({ 100, 10 });
        // Two points enclose no area, so OK warns and leaves the window open. The trigger below
        // returns after this box is gone, so stayed is read in time, and Cancel is what ends the
        // run.
        test::whenModal([&](QWidget* box) {
            warning = box->windowTitle();
            static_cast<QDialog*>(box)->done(mrOk);
        });
        window.actClose->trigger();
        stayed = window.isVisible();
        window.actCancel->trigger();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Area Takeoff"), taArea), mrCancel);
    EXPECT_EQ(warning, QStringLiteral("Area Takeoff"));
    EXPECT_TRUE(stayed);
}

TEST_F(TakeoffWindow, ARotatedDrawingClosesUnsavedWithThePromptAndAlwaysSaveOff)
{
    // Saving is allowed, so a count of 0 at the end comes from the two settings and not from a
    // drawing that cannot be saved.
    window.canSave = true;
    window.DrawListN().SetRotation(9000);
    window.RestoreSettingsOnce();
    window.SetShowClosePrompt(false);
    window.SetAlwaysSaveChanges(false);
    QTimer::singleShot(0, &window, [&] { window.actClose->trigger(); });
    EXPECT_EQ(window.StartFunction(QString(), taNone), mrOk);
    EXPECT_EQ(window.saves, 0);
}

TEST_F(TakeoffWindow, ClosingTheSavePromptByItsCloseBoxKeepsTheWindow)
{
    window.canSave = true;
    window.DrawListN().SetRotation(-9000);
    window.RestoreSettingsOnce();
    window.SetShowClosePrompt(true);
    bool stayed = false;
    QString prompt;
    QTimer::singleShot(0, &window, [&] {
        test::whenModal([&](QWidget* box) {
            prompt = box->windowTitle();
            // This picks none of the box's answers, which counts as going back: nothing is saved
            // and the prompt setting stays on.
            box->close();
        });
        window.actClose->trigger();
        stayed = window.isVisible();
        window.actCancel->trigger();
    });
    EXPECT_EQ(window.StartFunction(QString(), taNone), mrCancel);
    EXPECT_EQ(prompt, QStringLiteral("Save Drawing Changes"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(window.saves, 0);
    EXPECT_TRUE(window.ShowClosePrompt());
}

TEST_F(TakeoffWindow, SettingsWithoutKeysGiveTheDefaultsAndAStoredMinusOneKeepsTheDesignedShortcut)
{
    test::writeFile(
        iniName, "[Main]\nTop=10\n\n[Keyboard Shortcuts]\n&Delete Last Point Shortcut=-1\nArc Shortcut=16449\n");
    // Differs from the default, so the 2 expected below must come from the restore, which finds no
    // cursor key in the file.
    window.SetCursorStyle(0);
    window.RestoreSettingsOnce();
    EXPECT_TRUE(window.HaveRestored());
    EXPECT_EQ(window.SelectionColor(), 16776960u);
    EXPECT_TRUE(window.Settings().AutoHideStylePalette);
    EXPECT_TRUE(window.actViewTakeoffAll->isChecked());
    EXPECT_TRUE(window.AllCells());
    EXPECT_EQ(window.CursorStyle(), 2);
    EXPECT_TRUE(window.actCursorThinCross->isChecked());
    EXPECT_EQ(window.actDeleteLast->shortcut(), QKeySequence(Qt::Key_Backspace));
    // 16449 is 16384 for Ctrl plus 65 for A. The -1 stored for the other shortcut leaves the
    // designed Backspace in place.
    EXPECT_EQ(window.actArc->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_TRUE(window.EnableScrollBars());
}

TEST_F(TakeoffWindow, SettingsAreWrittenWhenTheWindowCloses)
{
    // The restore goes first, so that it cannot replace the three values set after it.
    window.RestoreSettingsOnce();
    window.SetCursorStyle(1);
    window.SetSnapGrid(3);
    window.SetSoundAction(5);
    QTimer::singleShot(0, &window, [&] { window.actCancel->trigger(); });
    window.StartFunction(QStringLiteral("Count"), taCount);
    const QByteArray ini = test::readFile(iniName);
    EXPECT_TRUE(ini.contains("Cursor 2=1")) << ini.constData();
    EXPECT_TRUE(ini.contains("Snap Grid=3"));
    EXPECT_TRUE(ini.contains("Takeoff Point Sound=5"));
    EXPECT_TRUE(ini.contains("Selection Color=16776960"));
    EXPECT_TRUE(ini.contains("[Keyboard Shortcuts]"));
    // 8 is the key code of Backspace: a shortcut nobody changed is written too, while the one for
    // leaving by Cancel is left out.
    EXPECT_TRUE(ini.contains("&Delete Last Point Shortcut=8"));
    EXPECT_FALSE(ini.contains("E&xit (Cancel) Shortcut"));
}

TEST_F(TakeoffWindow, TheRoundingMenuFollowsTheUnits)
{
    const auto visibleItems = [&] {
        QStringList texts;
        for (QAction* a : window.mnuRoundingItems)
            if (a->isVisible())
                texts << a->text();
        return texts;
    };
    window.SetUnits(2);
    EXPECT_EQ(visibleItems(), (QStringList { "None", "1m", "50cm", "10cm", "1cm" }));
    window.DrawListN().SetRounding(3);
    window.RefreshUnitsAndRounding();
    // The menu is not opened here, so the signal that announces it is sent by hand before the
    // check mark is read.
    Q_EMIT window.mnuLengthRounding->aboutToShow();
    EXPECT_TRUE(window.mnuRoundingItems[3]->isChecked());
    EXPECT_EQ(window.cmbRounding->currentText(), QStringLiteral("10cm"));

    window.SetUnits(1);
    EXPECT_EQ(visibleItems().size(), 8);
    window.DrawListN().SetRounding(7);
    window.RefreshUnitsAndRounding();
    Q_EMIT window.mnuLengthRounding->aboutToShow();
    // A rounding value is not always a menu position: with units 1, value 7 is item 1, while with
    // units 2, value 3 was item 3.
    EXPECT_TRUE(window.mnuRoundingItems[1]->isChecked());
    EXPECT_EQ(window.cmbRounding->currentText(), QStringLiteral("2'"));
    EXPECT_EQ(window.cmbGrid->count(), 5);
    EXPECT_EQ(window.cmbGrid->itemText(2), QStringLiteral("1/4\""));
}

TEST_F(TakeoffWindow, TheBandIsShownOverTheViewer)
{
    QTimer::singleShot(0, &window, [&] {
        click({ 20, 20 });
        mouse(QEvent::MouseMove, { 120, 40 }, Qt::NoButton);
        // The band is optional and must hold a value before it is read. It runs from the last
        // point placed to the pointer.
        ASSERT_TRUE(window.BandOverlay->Band().has_value());
        EXPECT_EQ(window.BandOverlay->Band()->A, QPoint(20, 20));
        EXPECT_EQ(window.BandOverlay->Band()->B, QPoint(120, 40));
        window.resize(960, 560);
        QCoreApplication::processEvents();
        window.grab().save(test::artefactPath(QStringLiteral("takeoff/takeoff_window.png")));
        window.actCancel->trigger();
    });
    window.StartFunction(QStringLiteral("Line Takeoff"), taContLine);
    EXPECT_FALSE(window.KroRubberband().RubberBandOn());
}

} // namespace

namespace {

TEST_F(TakeoffWindow, AStoredPlacementFollowsTheScreensResolution)
{
    test::writeFile(iniName, "[Main]\nTop=100\nLeft=50\nWidth=600\nHeight=400\nWindowState=0\n");
    ScreenInfo::setOverride(ScreenMetrics { 3840, 2160, 144 });
    window.RestoreSettingsOnce();
    // The stored numbers count as 96 dpi, so at 144 dpi they grow by 144 / 96 = 1.5: 600 x 400
    // becomes 900 x 600, Left 50 becomes 75 and Top 100 becomes 150.
    EXPECT_EQ(window.geometry().size(), QSize(900, 600));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(75, 150));
}

} // namespace
