// Editing, copying, moving, turning and re-signing takeoff objects and placing comments in the
// multi-drawing takeoff window, with the mouse on a corpus scan and a corpus DXF.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/adv_message_dialog.h"
#include "foundation/kro_cursors.h"
#include "foundation/screen_info.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "tests/foundation/modal_helper.h"
#include "tests/takeoff_windows/multi_window_fixture.h"
#include "tests/test_support.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/custom_nav.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/kro_object_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>

using namespace zorvex;

namespace {

// One raster scan and one DXF, so a test looping over both drives the two viewers, each of which
// takes its mouse events through a different widget (see mouseTarget). Tests that open only
// kDrawings[0] run on the scan alone.
const char* const kDrawings[] = {
    "raster/pillow_pport_g4_scan_2548x3296.tif",
    "dxf/qcad_flange_ac2013.dxf",
};

// A position read back from the text of a stored line, in drawing coordinates. Tests compare it
// with ScreenToDrawing within 1e-3.
struct Pt {
    double x;
    double y;
};

// Shared helpers that act through real mouse events and read results from two places: lines()
// gives the current cell's stored takeoff, while EditObject()'s working list gives the points of
// an edit still in progress. Points passed to the helpers are viewer pixels. googletest builds a
// fresh fixture for each test, so the window and the cell counter start anew there, but not
// between drawings or cases inside one test.
class EditWindow : public test::MultiWindowFixture {
protected:
    // Opens a drawing with a fresh cell of its own.
    bool open(const char* drawing)
    {
        if (!window.LoadDrawingFile(test::corpusPath(QString::fromLatin1(drawing)), 1, false))
            return false;
        TKroAdvDrawListN& engine = window.DrawListN();
        // The counter goes up before use, so the first open writes to $B$1 and the next to $B$2.
        // Opening the same drawing twice in one test therefore starts with an empty takeoff, which
        // the exact line counts and the quantities below rely on.
        engine.SetSRC(QStringLiteral("Sheet1!$B$%1").arg(++cell_));
        engine.SetUnits(1);
        engine.SetScale(QStringLiteral("1/4\""));
        engine.SetFactor(48);
        return true;
    }

    TKroCustomViewer* viewer() const { return window.SelectedViewer(); }
    // The widget that handles the mouse sits inside the viewer: the paint box for a scan, the
    // navigator child for a DXF. The choice follows the selected viewer, so a drawing must be open
    // before any mouse helper is called.
    QWidget* mouseTarget() const
    {
        if (viewer() == window.LEADViewer)
            return window.LEADViewer->PaintBox();
        return window.DXFViewer->findChild<TKroCustomNav*>();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = mouseTarget();
        // Qt wants the button that caused the event here, and a move has none. The buttons
        // argument is the state after the event, which is why a press passes LeftButton, a release
        // passes NoButton and a drag move keeps LeftButton.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, mods);
        // sendEvent delivers synchronously, so a test can check the window's state on the very
        // next line.
        QApplication::sendEvent(w, &e);
    }
    // A viewer reports no move to where the cursor already is: the cursor comes from beside.
    void hover(QPoint at)
    {
        mouse(QEvent::MouseMove, at + QPoint(2, 1), Qt::NoButton);
        mouse(QEvent::MouseMove, at, Qt::NoButton);
    }
    // The move comes first so that the cursor has reached the point before the button goes down.
    // The modifiers go with all three events, which lets an Alt click be seen as such from the
    // start.
    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, at, Qt::NoButton, mods);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
    }
    // Presses on a vertex, drags to To and holds the button there.
    void pressAndDrag(QPoint from, QPoint to)
    {
        // The vertex under the cursor is picked by the move, not by the press, so the hover has to
        // come before the button goes down.
        hover(from);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
    }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    QStringList lines() const
    {
        // Without a current list the result is empty. Callers then read lines().value(i), which
        // yields an empty string rather than failing, and that parses as action 0 at point 0, 0.
        const TKroPointList* list = window.DrawListN().CurrentList();
        return list ? list->Lines() : QStringList();
    }
    static Pt pointOf(const QString& line)
    {
        const QStringList f = line.split(QLatin1Char(','));
        return { f.value(1).toDouble(), f.value(2).toDouble() };
    }
    // Looks the point up in the stored lines, so it suits select mode. During an edit use
    // screenOfVertex, because dragged, inserted or deleted vertices are in the working list before
    // they reach the stored text.
    QPoint screenOfLine(int i)
    {
        const Pt p = pointOf(lines().value(i));
        return window.GetScaledPoint(p.x, p.y);
    }
    // Valid only while an edit is under way, when the edit object holds the working points. The
    // position is converted afresh at each call, so it follows a vertex that has already been
    // dragged.
    QPoint screenOfVertex(int i)
    {
        const TKroRealPoint p = window.EditObject()->WorkingPointList()->getPoint(i);
        return window.GetScaledPoint(p.X, p.Y);
    }
    static int actionOf(const QString& line) { return line.section(QLatin1Char(','), 0, 0).toInt(); }

    // Clicks a figure: the points in the viewer's pixels.
    void clickAll(std::initializer_list<QPoint> points)
    {
        for (QPoint p : points)
            click(p);
    }
    // The figure is closed by the action instead of a click back on the first point, so the
    // corners passed in are the only points clicked.
    void area(std::initializer_list<QPoint> points)
    {
        clickAll(points);
        window.actCloseArea_EndLine->trigger();
    }
    // Select-object mode with the object of stored line i selected.
    void selectLine(int i)
    {
        // The action is triggered only when the vertices are not yet shown, so calling this again
        // while select mode is on leaves the mode alone.
        if (!window.DrawListN().ShowPoints())
            window.actSelectObject->trigger();
        hover(screenOfLine(i));
    }
    // Emits the signal without showing the menu. The handlers that set which items are enabled and
    // visible still run, but no popup opens to take the mouse or hold up the test.
    void openPopup(QMenu* menu) { menu->aboutToShow(); }
    bool cursorIs(int number) const
    {
        // Compares the pictures pixel by pixel as images, since QPixmap offers no equality test.
        return viewer()->TakeoffCursor().pixmap().toImage() == kroCursor(number).pixmap().toImage();
    }

    test::ModalWatchdog watchdog { 240000 };
    // Answers every box; a failed step must not leave the run waiting.
    test::MessageCatcher messages;
    // Row of the cell last handed out by open(); 0 means none yet.
    int cell_ = 0;
};

// A square of 200 pixels a side, going round from the top left: 0 top left, 1 top right, 2 bottom
// right, 3 bottom left. Screen Y grows downwards. Tests refer to the corners by these indices, so
// the order matters.
const QPoint kSquare[] = { { 200, 200 }, { 400, 200 }, { 400, 400 }, { 200, 400 } };

TEST_F(EditWindow, ChangeSignTurnsARectangleIntoADeductionAndBackButNotACount)
{
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        ASSERT_TRUE(open(drawing));
        QStringList firstLines;
        // Index 0 is the area as drawn, 1 after the first change of sign and 2 after the second.
        double areas[3] = {};
        // A failed ASSERT inside the lambda leaves only the lambda, not the test. Results are
        // therefore carried out in outer variables and checked again once the window has closed.
        runModal(taArea, [&] {
            window.actRectangle->trigger();
            // Two clicks give one side and the third the depth, here 200 by 180 pixels. The
            // rectangle is complete at the third click, without a closing action.
            clickAll({ { 200, 200 }, { 400, 200 }, { 400, 380 } });
            ASSERT_EQ(actionOf(lines().value(0)), daRect1);
            areas[0] = window.digArea();
            for (int k = 1; k <= 2; ++k) {
                // Changing the sign drops the selection, as the check at the end of the loop
                // shows, so the object is selected again on each pass.
                selectLine(0);
                ASSERT_EQ(window.DrawListN().SelectedPoint, 0);
                openPopup(window.popView);
                ASSERT_TRUE(window.popViewChangeSign->isEnabled());
                ASSERT_TRUE(window.popViewChangeSign->isVisible());
                window.popViewChangeSign->trigger();
                firstLines << lines().value(0);
                areas[k] = window.digArea();
                EXPECT_EQ(window.DrawListN().SelectedPoint, -1);
            }
        });
        ASSERT_EQ(firstLines.size(), 2);
        // The comma belongs to the prefix: it makes the whole action code match, so 15 is not
        // mistaken for 150.
        EXPECT_TRUE(firstLines[0].startsWith(QStringLiteral("15,"))) << firstLines[0].toStdString();
        EXPECT_TRUE(firstLines[1].startsWith(QStringLiteral("11,"))) << firstLines[1].toStdString();
        // The quantity follows the sign: a lone deduction takes the area away, and it comes back.
        EXPECT_GT(areas[0], 0);
        EXPECT_NE(areas[1], areas[0]);
        // Exact equality is meant: turning the sign twice has to give back the same number, not
        // one merely close to it.
        EXPECT_DOUBLE_EQ(areas[2], areas[0]);

        ASSERT_TRUE(open(drawing));
        // Starts as true so that the final check fails if the lambda ends before reading the menu.
        bool countEnabled = true;
        runModal(taCount, [&] {
            click({ 300, 300 });
            selectLine(0);
            ASSERT_EQ(window.DrawListN().SelectedPoint, 0);
            openPopup(window.popView);
            countEnabled = window.popViewChangeSign->isEnabled();
            // Copy is enabled for the same selection, which shows that the menu did see an object
            // and that only the change of sign is withheld from a count.
            EXPECT_TRUE(window.popViewCopySelObj->isEnabled());
        });
        EXPECT_FALSE(countEnabled);
    }
}

// Section vertices belong together in twos, 0 with 1 and 2 with 3. While one is dragged the band
// must run from its partner, not from the vertex before it in the list: dragging vertex 2 anchors
// at 3, where a plain polyline would suggest 1.
TEST_F(EditWindow, DraggingASectionVertexDrawsTheBandFromItsPairedVertex)
{
    struct Case {
        const char* what;
        // Extra section lines written into the cell: one object of four vertices.
        bool fourVertices;
        // Index of the vertex to drag and, below, of its expected partner. The same index is used
        // in the stored lines and in the working list.
        int dragged;
        int anchor;
    };
    const Case cases[] = {
        { "second vertex", false, 1, 0 },
        { "first vertex", false, 0, 1 },
        { "third vertex of four", true, 2, 3 },
        { "fourth vertex of four", true, 3, 2 },
    };
    for (const char* drawing : kDrawings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(drawing) + ", " + c.what);
            ASSERT_TRUE(open(drawing));
            // Set by the last statement of the lambda, so a run that never reaches the end is
            // reported even if no other check failed.
            bool checked = false;
            runModal(taSecLine, [&] {
                clickAll({ kSquare[0], kSquare[1] });
                if (c.fourVertices) {
                    // Lines continuing the first section, as a stored text may hold them.
                    TKroPointList* list = window.DrawListN().CurrentList();
                    for (QPoint s : { kSquare[2], kSquare[3] }) {
                        // AddPoint takes drawing coordinates, so the pixels are converted first.
                        // The lines are added directly to the list because the two clicks above
                        // make a section of only two vertices.
                        const TKroRealPoint p = window.ScreenToDrawing(s);
                        list->AddPoint(daLine, p);
                    }
                }
                selectLine(c.dragged);
                openPopup(window.popView);
                window.actTOEdit->trigger();
                ASSERT_EQ(window.TabletAction(), taEditObject);
                ASSERT_EQ(window.EditObject()->PointCount(), c.fourVertices ? 4 : 2);
                const QPoint from = screenOfVertex(c.dragged);
                // The two offsets differ, so a mix-up of X and Y would show in the checks on the
                // band and on the stored point.
                const QPoint to = from + QPoint(37, 23);
                pressAndDrag(from, to);
                ASSERT_TRUE(window.EditObject()->Dragging());
                // Held by reference, so the checks after the release see the band's new state and
                // not a copy from the middle of the drag.
                const TKroRubberband& band = window.KroRubberband();
                EXPECT_TRUE(band.RubberBandOn());
                const TKroRealPoint anchor = window.EditObject()->WorkingPointList()->getPoint(c.anchor);
                EXPECT_DOUBLE_EQ(band.Point1().X, anchor.X);
                EXPECT_DOUBLE_EQ(band.Point1().Y, anchor.Y);
                const TKroRealPoint cursor = window.ScreenToDrawing(to);
                // The band holds its ends as numbers and is compared within 1e-9. The stored point
                // further down is parsed back from text and gets the wider 1e-3.
                EXPECT_NEAR(band.Point2().X, cursor.X, 1e-9);
                EXPECT_NEAR(band.Point2().Y, cursor.Y, 1e-9);
                release(to);
                EXPECT_FALSE(band.RubberBandOn());
                EXPECT_FALSE(band.Enabled());
                // Finish writes the working points back to the cell, so the stored line can be
                // read for the moved vertex only after this.
                window.actTOEditFinish->trigger();
                const Pt moved = pointOf(lines().value(c.dragged));
                EXPECT_NEAR(moved.x, cursor.X, 1e-3);
                EXPECT_NEAR(moved.y, cursor.Y, 1e-3);
                checked = true;
            });
            EXPECT_TRUE(checked);
        }
    }
}

TEST_F(EditWindow, TheRightClickMenuStartsTheVertexEditorOnTheVertexUnderTheCursor)
{
    // The menu item that triggers an action, found by the action.
    const auto itemOf = [this](QAction* Action) -> QAction* {
        for (QAction* item : window.popView->actions()) {
            if (item == Action || static_cast<QAction*>(item->data().value<void*>()) == Action)
                return item;
        }
        return nullptr;
    };
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        ASSERT_TRUE(open(drawing));
        double before = 0;
        double after = 0;
        runModal(taContLine, [&] {
            clickAll({ { 200, 200 }, { 400, 200 } });
            before = window.digLength();
            // Off every vertex in select mode, nothing is selected: Edit is offered only with
            // Delete, and neither is here.
            window.actSelectObject->trigger();
            // The line runs from 200, 200 to 400, 200, so this point lies 300 pixels below it,
            // well away from both vertices.
            hover({ 300, 500 });
            ASSERT_EQ(window.DrawListN().SelectedPoint, -1);
            openPopup(window.popView);
            QAction* edit = itemOf(window.actTOEdit);
            QAction* remove = itemOf(window.actToDelSelObj);
            ASSERT_NE(edit, nullptr);
            ASSERT_NE(remove, nullptr);
            EXPECT_FALSE(edit->isEnabled());
            EXPECT_FALSE(remove->isEnabled());

            // On the second vertex: Edit is offered beside Delete and starts the editor there.
            selectLine(1);
            ASSERT_EQ(window.DrawListN().SelectedPoint, 1);
            openPopup(window.popView);
            EXPECT_TRUE(remove->isEnabled());
            ASSERT_TRUE(edit->isEnabled());
            ASSERT_TRUE(edit->isVisible());
            // Triggers the menu item and not actTOEdit, so the link from the item to the action is
            // tested too.
            edit->trigger();
            ASSERT_EQ(window.TabletAction(), taEditObject);
            const QPoint from = screenOfVertex(1);
            const QPoint to = from + QPoint(0, 150);
            pressAndDrag(from, to);
            release(to);
            window.actTOEditFinish->trigger();
            after = window.digLength();
            const TKroRealPoint moved = window.ScreenToDrawing(to);
            EXPECT_NEAR(pointOf(lines().value(1)).x, moved.X, 1e-3);
            EXPECT_NEAR(pointOf(lines().value(1)).y, moved.Y, 1e-3);
        });
        // 200 screen pixels across became the hypotenuse of 200 across and 150 down: the length
        // is five quarters of what it was.
        ASSERT_GT(before, 0);
        // screenOfVertex rounds to whole pixels, so the drag may start slightly off the vertex.
        // One pixel in 200 changes the ratio by about half a percent, which the tolerance covers.
        EXPECT_NEAR(after / before, 1.25, 0.01);
    }
}

TEST_F(EditWindow, ChangeToArcOnTheFirstVertexIsRefusedAndLaterVerticesBecomeArcs)
{
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        ASSERT_TRUE(open(drawing));
        // The catcher lives as long as the fixture. Without clearing, the second drawing would
        // find the first one's message as well, and the count of one below would fail.
        messages.texts.clear();
        messages.captions.clear();
        QStringList refused;
        QStringList before;
        QStringList arced;
        runModal(taArea, [&] {
            area({ kSquare[0], kSquare[1], kSquare[2], kSquare[3] });
            selectLine(0);
            window.actTOEdit->trigger();
            ASSERT_EQ(window.TabletAction(), taEditObject);
            before = window.EditObject()->WorkingPointList()->Lines();
            hover(screenOfVertex(0));
            // The edit object keeps its own selected vertex, apart from DrawListN().SelectedPoint.
            // Each hover sets it, and the change to an arc acts on that vertex.
            ASSERT_EQ(window.EditObject()->SelectedPoint(), 0);
            // Called directly, not through the menu, so the refusal itself is tested. The message
            // box it raises is answered by the catcher.
            window.ChangeToArc();
            refused = window.EditObject()->WorkingPointList()->Lines();
            hover(screenOfVertex(1));
            ASSERT_EQ(window.EditObject()->SelectedPoint(), 1);
            openPopup(window.apmViewEdit);
            EXPECT_TRUE(window.actTOEditArc->isEnabled());
            window.actTOEditArc->trigger();
            arced = window.EditObject()->WorkingPointList()->Lines();
            window.actTOEditCancel->trigger();
        });
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], QStringLiteral("The first point of a takeoff cannot be the middle point of an arc."));
        EXPECT_EQ(messages.captions[0], QStringLiteral("Draw Arc"));
        EXPECT_EQ(refused, before);
        ASSERT_EQ(arced.size(), before.size());
        // The chosen vertex becomes the middle of the arc and the one after it the end, with the
        // vertex before as the start. For vertex 1 that means 0, 1 and 2. Vertex 0 has nothing
        // before it, hence the refusal. The points are only given new action codes, so the number
        // of lines stays the same.
        EXPECT_EQ(actionOf(arced[1]), daArc2);
        EXPECT_EQ(actionOf(arced[2]), daArc3);
    }
}

TEST_F(EditWindow, MoveEndsAfterOneClickAndCopyPlacesACopyPerClickUntilStopped)
{
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        ASSERT_TRUE(open(drawing));
        QStringList original;
        double squareArea = 0;
        runModal(taArea, [&] {
            area({ kSquare[0], kSquare[1], kSquare[2], kSquare[3] });
            original = lines();
            squareArea = window.digArea();

            // Move: one click puts the first point there and ends the command.
            selectLine(2);
            openPopup(window.popView);
            ASSERT_TRUE(window.popViewMoveSelObj->isEnabled());
            window.popViewMoveSelObj->trigger();
            EXPECT_EQ(window.TabletAction(), taMoveObject);
            EXPECT_TRUE(cursorIs(crKroEdit));
            EXPECT_EQ(window.mnuStopCancel->text(), QStringLiteral("Cancel Move"));
            EXPECT_EQ(viewer()->ViewPopupMenu(), window.apmCopyMove);
            click({ 500, 250 });
            EXPECT_EQ(window.TabletAction(), taArea);
            EXPECT_TRUE(window.DrawListN().ShowPoints());
            EXPECT_EQ(window.ObjectCursor(), crKroSelect);
            EXPECT_TRUE(cursorIs(crKroSelect));
            EXPECT_EQ(viewer()->ViewPopupMenu(), window.popView);
            const QStringList moved = lines();
            EXPECT_EQ(moved.size(), original.size());
            const Pt first = pointOf(moved.value(0));
            const TKroRealPoint at = window.ScreenToDrawing({ 500, 250 });
            EXPECT_NEAR(first.x, at.X, 1e-3);
            EXPECT_NEAR(first.y, at.Y, 1e-3);
            // The tolerance is relative to the area, since the size in drawing units differs
            // between the scan and the DXF.
            EXPECT_NEAR(window.digArea(), squareArea, squareArea * 1e-6);

            // Copy: every click adds a copy; Stop Copying ends it.
            selectLine(0);
            window.actTOCopy->trigger();
            EXPECT_EQ(window.mnuStopCancel->text(), QStringLiteral("Stop Copying"));
            // The moved square covers 500 to 700 across and 250 to 450 down. The copies start at
            // 200, 500 and 500, 500, so none of the three squares overlap.
            click({ 200, 500 });
            EXPECT_EQ(window.TabletAction(), taCopyObject);
            click({ 500, 500 });
            EXPECT_EQ(window.TabletAction(), taCopyObject);
            // Three sets of lines: the moved original and one copy for each of the two clicks.
            EXPECT_EQ(lines().size(), 3 * original.size());
            window.mnuStopCancel->trigger();
            EXPECT_EQ(window.TabletAction(), taArea);
            EXPECT_TRUE(window.DrawListN().ShowPoints());
            EXPECT_TRUE(cursorIs(crKroSelect));
            EXPECT_NEAR(window.digArea(), 3 * squareArea, 3 * squareArea * 1e-6);
            window.actSelectObject->trigger();
        });
        // Read again after the window has closed, to show that closing neither drops a copy nor
        // adds one.
        EXPECT_EQ(lines().size(), 3 * original.size());
    }
}

TEST_F(EditWindow, RotationTurnsFiguresButLeavesPlainCircles)
{
    struct Case {
        const char* what;
        // Pointers to members, so the table can name an action before choosing it on the window.
        // The shapes are declared in the TfrmAdvDigCtrl_VB class and the turns in
        // TfrmAdvOSTakeoffMulti, which is why the two fields have different types.
        QAction* TfrmAdvOSTakeoffMulti::*action;
        QAction* TfrmAdvDigCtrl_VB::*shape;
        bool changes;
    };
    const Case cases[] = {
        { "circle, CW 90", &TfrmAdvOSTakeoffMulti::actTORotateCW90, &TfrmAdvDigCtrl_VB::actCircle, false },
        { "circle, flip", &TfrmAdvOSTakeoffMulti::actTOMirrorHoriz, &TfrmAdvDigCtrl_VB::actCircle, false },
        { "rectangle, CW 90", &TfrmAdvOSTakeoffMulti::actTORotateCW90, &TfrmAdvDigCtrl_VB::actRectangle, true },
        { "rectangle, CCW 90", &TfrmAdvOSTakeoffMulti::actTORotateCCW90, &TfrmAdvDigCtrl_VB::actRectangle, true },
    };
    for (const char* drawing : kDrawings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(drawing) + ", " + c.what);
            ASSERT_TRUE(open(drawing));
            QStringList before;
            QStringList after;
            runModal(taArea, [&] {
                (window.*c.shape)->trigger();
                clickAll({ { 200, 200 }, { 420, 200 }, { 420, 300 } });
                before = lines();
                selectLine(0);
                openPopup(window.popView);
                // The entry is a submenu, so its state in the parent menu is that of its
                // menuAction.
                ASSERT_TRUE(window.popViewRotateSelObj->menuAction()->isEnabled());
                (window.*c.action)->trigger();
                after = lines();
                EXPECT_EQ(window.TabletAction(), taArea);
                EXPECT_TRUE(window.DrawListN().ShowPoints());
            });
            ASSERT_EQ(after.size(), before.size());
            // Whole lines are compared as text. A turned circle must keep its stored form exactly,
            // not just cover the same ground.
            EXPECT_EQ(after != before, c.changes);
        }
    }
}

// The action names and their captions are crossed: actTOMirrorHoriz reads "Flip Vertically" and
// changes Y, while actTOMirrorVert reads "Flip Horizontally" and changes X. The checks pin down
// both the captions and the effect, so renaming or swapping one side alone fails here.
TEST_F(EditWindow, FlipsMirrorAboutTheCentreTheCrossedWay)
{
    ASSERT_TRUE(open(kDrawings[0]));
    QStringList before;
    QStringList vertically;
    QStringList horizontally;
    runModal(taArea, [&] {
        area({ { 200, 200 }, { 420, 200 }, { 300, 320 } });
        before = lines();
        selectLine(0);
        window.actTOMirrorHoriz->trigger();
        vertically = lines();
        // The second flip works on the result of the first, so its lines are compared with
        // vertically and not with before.
        selectLine(0);
        window.actTOMirrorVert->trigger();
        horizontally = lines();
    });
    ASSERT_EQ(vertically.size(), before.size());
    ASSERT_EQ(horizontally.size(), before.size());
    EXPECT_EQ(window.actTOMirrorHoriz->text(), QStringLiteral("Flip Vertically"));
    EXPECT_EQ(window.actTOMirrorVert->text(), QStringLiteral("Flip Horizontally"));
    // "Flip Vertically" keeps every X; "Flip Horizontally" then keeps every Y.
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(pointOf(vertically[i]).x, pointOf(before[i]).x, 1e-3) << i;
        EXPECT_NEAR(pointOf(horizontally[i]).y, pointOf(vertically[i]).y, 1e-3) << i;
    }
    // The loop above would also pass if the flips did nothing. These two checks make sure that the
    // other coordinate really moved.
    EXPECT_NE(pointOf(vertically[0]).y, pointOf(before[0]).y);
    EXPECT_NE(pointOf(horizontally[0]).x, pointOf(vertically[0]).x);
}

TEST_F(EditWindow, AltClickDeletesAVertexAndFinishKeepsWhileCancelDiscards)
{
    struct Case {
        const char* what;
        bool finish;
    };
    const Case cases[] = { { "finish", true }, { "cancel", false } };
    for (const char* drawing : kDrawings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(drawing) + ", " + c.what);
            ASSERT_TRUE(open(drawing));
            QStringList before;
            QStringList after;
            double areaBefore = 0;
            double areaAfter = 0;
            int working = 0;
            runModal(taArea, [&] {
                area({ kSquare[0], kSquare[1], kSquare[2], kSquare[3] });
                before = lines();
                areaBefore = window.digArea();
                selectLine(1);
                window.actTOEdit->trigger();
                ASSERT_EQ(window.TabletAction(), taEditObject);
                EXPECT_TRUE(cursorIs(crKroEdit));
                EXPECT_EQ(viewer()->ViewPopupMenu(), window.apmViewEdit);
                EXPECT_FALSE(window.actSelectObject->isEnabled());
                // A vertex dragged outwards, then another deleted with Alt held.
                const QPoint from = screenOfVertex(1);
                // In pixels the top right corner goes from 400, 200 to 460, 140.
                pressAndDrag(from, from + QPoint(60, -60));
                release(from + QPoint(60, -60));
                // Moving onto the vertex selects it in the edit object, and the Alt click then
                // deletes the one selected.
                hover(screenOfVertex(2));
                ASSERT_EQ(window.EditObject()->SelectedPoint(), 2);
                click(screenOfVertex(2), Qt::AltModifier);
                // Read before the edit ends: the working list already has 4 - 1 = 3 points,
                // whichever way the edit is closed afterwards.
                working = window.EditObject()->PointCount();
                (c.finish ? window.actTOEditFinish : window.actTOEditCancel)->trigger();
                EXPECT_EQ(window.TabletAction(), taArea);
                EXPECT_TRUE(window.DrawListN().ShowPoints());
                EXPECT_FALSE(window.DrawListN().EditObject());
                EXPECT_TRUE(cursorIs(crKroSelect));
                after = lines();
                areaAfter = window.digArea();
            });
            EXPECT_EQ(working, 3);
            if (c.finish) {
                ASSERT_EQ(after.size(), before.size() - 1);
                EXPECT_EQ(after[0], before[0]);
                EXPECT_NE(after[1], before[1]);
                EXPECT_EQ(after[2], before[3]);
                EXPECT_EQ(actionOf(after.back()), daClose);
                // A triangle over the square's left side reaching past its right one: more than
                // half the square, less than all of it.
                EXPECT_GT(areaAfter, areaBefore / 2);
                // The corners left are 200, 200, then 460, 140, then 200, 400. The base on the
                // left is 200 and the height 460 - 200 = 260, so the area is 26000 square pixels
                // against 40000 for the square, or 65 percent.
                EXPECT_LT(areaAfter, areaBefore);
            } else {
                // Cancel has to leave the stored text exactly as it was, although a vertex was
                // dragged and another deleted in the working list.
                EXPECT_EQ(after, before);
                EXPECT_DOUBLE_EQ(areaAfter, areaBefore);
            }
        }
    }
}

TEST_F(EditWindow, AClickOffTheVerticesInsertsOneAndOkFinishesTheEdit)
{
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        ASSERT_TRUE(open(drawing));
        QStringList before;
        runModal(taArea, [&] {
            area({ kSquare[0], kSquare[1], kSquare[2], kSquare[3] });
            before = lines();
            selectLine(0);
            window.actTOEdit->trigger();
            // Just off the middle of the top edge.
            const QPoint mid = (screenOfVertex(0) + screenOfVertex(1)) / 2 + QPoint(0, 3);
            hover(mid);
            mouse(QEvent::MouseButtonPress, mid, Qt::LeftButton);
            EXPECT_TRUE(window.EditObject()->Dragging());
            // The press itself inserts the vertex, taking the count from 4 to 5, and starts
            // dragging it. The move that follows only shifts the new point.
            EXPECT_EQ(window.EditObject()->PointCount(), 5);
            mouse(QEvent::MouseMove, mid + QPoint(0, -40), Qt::LeftButton);
            release(mid + QPoint(0, -40));
            // OK ends the edit with Finish.
        });
        const QStringList after = lines();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[2], before[1]);
        EXPECT_EQ(actionOf(after[1]), daLine);
        EXPECT_FALSE(window.DrawListN().EditObject());
    }
}

TEST_F(EditWindow, ACommentIsPlacedByTheClickAfterItsDialog)
{
    for (const char* drawing : kDrawings) {
        SCOPED_TRACE(drawing);
        ASSERT_TRUE(open(drawing));
        int dialogs = 0;
        bool takeoffCell = false;
        // Stands in for the real dialog: it fills in the texts and returns true for accepted. What
        // the window passes in is noted in outer variables and checked after the run.
        window.RunCommentDialog = [&](TKroAdvAnnotateDlg& d) {
            ++dialogs;
            takeoffCell = d.TakeoffCell;
            d.Lines = QStringList { QStringLiteral("Door"), QStringLiteral("D1") };
            return true;
        };
        TTabletAction during = taNone;
        TTabletAction afterwards = taNone;
        runModal(taCount, [&] {
            click({ 250, 250 });
            window.actAnnotate->trigger();
            // The dialog has already been answered by now, but nothing is placed yet: the window
            // stays in comment mode until the next click gives the position.
            during = window.TabletAction();
            EXPECT_TRUE(window.actAnnotate->isChecked());
            EXPECT_TRUE(window.DrawListN().DrawAnnotateCursor);
            click({ 350, 300 });
            afterwards = window.TabletAction();
            EXPECT_FALSE(window.actAnnotate->isChecked());
        });
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(takeoffCell);
        EXPECT_EQ(during, taAnnotate);
        EXPECT_EQ(afterwards, taCount);
        const QStringList l = lines();
        // One line for the count point and five for the comment.
        ASSERT_EQ(l.size(), 6);
        EXPECT_EQ(actionOf(l[0]), daPoint);
        const QList<int> actions { actionOf(l[1]), actionOf(l[2]), actionOf(l[3]), actionOf(l[4]), actionOf(l[5]) };
        // The codes fix the order of a comment's lines: 20 comes first and carries the clicked
        // position, and there is one 21 for each text, with the text as its last field.
        EXPECT_EQ(actions, (QList<int> { 20, 27, 21, 21, 22 }));
        EXPECT_TRUE(l[3].endsWith(QStringLiteral(",Door")));
        EXPECT_TRUE(l[4].endsWith(QStringLiteral(",D1")));
        const Pt at = pointOf(l[1]);
        const TKroRealPoint clicked = window.ScreenToDrawing({ 350, 300 });
        EXPECT_NEAR(at.x, clicked.X, 1e-3);
        EXPECT_NEAR(at.y, clicked.Y, 1e-3);
        // The comment's lines share the cell with the count point but must not add to the
        // quantity.
        EXPECT_DOUBLE_EQ(window.digCount(), 1);
    }
}

TEST_F(EditWindow, ACancelledCommentDialogPlacesNothing)
{
    ASSERT_TRUE(open(kDrawings[0]));
    // Returning false stands for a cancelled dialog.
    window.RunCommentDialog = [](TKroAdvAnnotateDlg&) { return false; };
    runModal(taCount, [&] {
        window.actAnnotate->trigger();
        EXPECT_EQ(window.TabletAction(), taCount);
        EXPECT_FALSE(window.actAnnotate->isChecked());
        // The click shows that no comment is left waiting for a position: it adds an ordinary
        // count point, the only line in the cell.
        click({ 300, 300 });
    });
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(actionOf(lines().value(0)), daPoint);
}

TEST_F(EditWindow, TheEditWindowIsLookedAt)
{
    ASSERT_TRUE(open(kDrawings[0]));
    runModal(taArea, [&] {
        area({ kSquare[0], kSquare[1], kSquare[2], kSquare[3] });
        selectLine(0);
        window.actTOEdit->trigger();
        const QPoint from = screenOfVertex(2);
        pressAndDrag(from, from + QPoint(60, 40));
        // Lets pending repaints run so that the picture shows the vertex in the middle of its
        // drag.
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // The picture is kept for a person to look at. The test itself checks only that the grab
        // gave an image.
        shot.save(test::artefactPath(QStringLiteral("takeoff_windows/edit_object.png")));
        // Ends the drag before the window is closed.
        release(from + QPoint(60, 40));
    });
}

TEST_F(EditWindow, AStyleChosenGoesToTheEngineAndKeepsTheBandRedWhileScaling)
{
    ASSERT_TRUE(open(kDrawings[0]));
    TKroAdvDrawListN& e = window.DrawListN();
    const TKroAdvStyleSet& set = *window.KroStyleSet1;
    struct Case {
        TTabletAction mode;
        bool red;
    };
    const Case cases[] = { { taScale, true }, { taDeskew, true }, { taArea, false }, { taCount, false } };
    for (const Case& c : cases) {
        window.OSMachine().SetTabletAction(c.mode);
        // A marker colour set afresh for each case, so a band colour left over from the case
        // before cannot satisfy the check.
        window.KroRubberband().SetLineColor(0x123456);
        window.StyleSetClicked(set.StyleIndex());
        EXPECT_EQ(e.GetLineWidth(), set.LineWidth()) << int(c.mode);
        EXPECT_EQ(e.GetLineStyle(), set.LineStyle()) << int(c.mode);
        EXPECT_EQ(e.GetPointStyle(), set.PointStyle()) << int(c.mode);
        EXPECT_EQ(e.GetFillStyle(), set.FillStyle()) << int(c.mode);
        EXPECT_EQ(e.Style(), set.StyleIndex()) << int(c.mode);
        // TColor keeps red in its lowest byte, so 255 is pure red. In the scale and deskew modes
        // the band keeps it whatever the style says; in the others it takes the engine's line
        // colour.
        EXPECT_EQ(window.KroRubberband().LineColor(), c.red ? TColor(255) : e.GetLineColor()) << int(c.mode);
    }
}

TEST_F(EditWindow, SimpleStyleChoicesBecomeTheDefaultsOfNewDrawings)
{
    ASSERT_TRUE(open(kDrawings[0]));
    // With style sets off, colour, width, line, point and fill style are each set on their own.
    window.SetUseStyles(false);
    window.OSMachine().SetTabletAction(taArea);
    TKroDrawingListOS& list = window.DrawListN().DrawingListOS();
    window.SetDrawColor(0x00FF00);
    // The four numbers all differ, so a setter that wrote to the wrong default would be caught.
    window.SetDrawLineWidth(5);
    window.SetDrawLineStyle(2);
    window.SetDrawPointStyle(3);
    window.SetDrawFillStyle(7);
    EXPECT_EQ(list.DefaultLineColor(), TColor(0x00FF00));
    EXPECT_EQ(list.DefaultLineWidth(), 5);
    EXPECT_EQ(list.DefaultLineStyle(), 2);
    EXPECT_EQ(list.DefaultPointStyle(), 3);
    EXPECT_EQ(list.DefaultFillStyle(), 7);
    EXPECT_EQ(window.KroRubberband().LineColor(), TColor(0x00FF00));
    // A colour arriving while another change is handled is dropped.
    window.Machine().SetBusy(true);
    window.SetDrawColor(0x0000FF);
    window.Machine().SetBusy(false);
    EXPECT_EQ(list.DefaultLineColor(), TColor(0x00FF00));
    // Both the default and the current drawing must still have the earlier colour, so the dropped
    // change has reached neither.
    EXPECT_EQ(window.DrawListN().GetLineColor(), TColor(0x00FF00));
}

TEST_F(EditWindow, TheStyleMenusAreUsableOnlyWhileMeasuringCommentingOrEditing)
{
    struct Case {
        TTabletAction mode;
        bool enabled;
    };
    const Case cases[] = { { taNone, false }, { taScale, false }, { taCount, true }, { taArea, true },
        { taPrint, false }, { taDeskew, false }, { taAnnotate, true }, { taRotateDeskew, false },
        { taEditObject, true } };
    for (const Case& c : cases) {
        window.OSMachine().SetTabletAction(c.mode);
        // The menus are brought up to date here, so this has to follow the change of mode before
        // their state is read.
        window.DisplayChanged();
        EXPECT_EQ(window.mnuStyle->menuAction()->isEnabled(), c.enabled) << int(c.mode);
        EXPECT_EQ(window.mnuStyleSimple->menuAction()->isEnabled(), c.enabled) << int(c.mode);
    }
}

TEST_F(EditWindow, AClickOnTheStyleExampleOnlyServesHelpMode)
{
    QWidget* example = window.KroStyleExample1;
    // The mode is off after both passes, but for different reasons: in the first it was never on,
    // in the second the press has ended it.
    for (bool helpMode : { false, true }) {
        window.SetContextHelpMode(helpMode);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), example->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        // Qt passes a mouse press the widget does not accept on to its parents, so the event may
        // travel beyond the example.
        QApplication::sendEvent(example, &press);
        // A press the example leaves goes on to its toolbar, which waits for the release.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), example->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(example, &up);
        // In help mode the click opens the topic and ends the mode; otherwise it changes nothing.
        EXPECT_FALSE(window.ContextHelpMode()) << helpMode;
    }
}

} // namespace
