/*
 * Drives the takeoff window through its actions, menus, dialogs and simulated mouse input, then
 * compares the window, its two viewers and the draw-list engine. The fixture gives each test a
 * window on a quarter-inch cell; the test loads a drawing, acts on it and reads the result back.
 * StartFunction and runModal block until the window closes, so steps for a running window are
 * queued or passed in beforehand and end by triggering actCancel. Modal boxes block in the same
 * way, so their answer is arranged before the action that opens them. Menu states are refreshed
 * when a menu is about to show, so tests emit that signal by hand.
 */
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "takeoff_windows/takeoff_view_rules.h"

#include "foundation/adv_message_dialog.h"
#include "foundation/screen_info.h"
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_writer.h"
#include "takeoff_model/cell_info.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "tests/foundation/modal_helper.h"
#include "tests/foundation/window_click.h"
#include "tests/takeoff_windows/multi_window_fixture.h"
#include "tests/test_support.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/custom_nav.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/vector_image.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unistd.h>

using namespace zorvex;

namespace {

QString corpus(const char* relative)
{
    return test::corpusPath(QString::fromLatin1(relative));
}

// 2548 pixels wide and 3296 high before any turn; the size checks in the tests rest on these two
// numbers.
const char* const G4Scan = "raster/pillow_pport_g4_scan_2548x3296.tif";

// The bit depth a PNG file declares in its header.
int pngBitDepth(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The first 25 bytes are the 8 byte signature, 8 bytes of chunk length and type, 4 each of
    // width and height, then the bit depth at offset 24. A file that is shorter or has another
    // signature gives -1, like one that cannot be opened.
    const QByteArray head = f.read(25);
    return head.size() == 25 && head.startsWith("\x89PNG") ? int(quint8(head[24])) : -1;
}

using test::MessageCatcher;

// A white 1000 by 800 scan at 200 dpi with a black corner at (300, 200): a line runs right of it
// and one down from it, three pixels thick.
void writeCornerScan(const QString& path)
{
    QImage page(1000, 800, QImage::Format_Mono);
    // Index 0 is black and 1 is white, so the fill with 1 makes the page white and the pixels set
    // to 0 draw the lines.
    page.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    page.fill(1);
    // Both lines start at 299 and are centred on 300 and 200, so they overlap in a full three by
    // three square and the corner point lies in its middle.
    for (int x = 299; x <= 900; ++x)
        for (int y = 199; y <= 201; ++y)
            page.setPixel(x, y, 0);
    for (int y = 199; y <= 700; ++y)
        for (int x = 299; x <= 301; ++x)
            page.setPixel(x, y, 0);
    QByteArray bytes;
    // ASSERT_EQ returns from the function it stands in, which therefore has to return void.
    ASSERT_EQ(writeTiff(RasterBitmap(page, 1, 200, 200), bytes), RasterStatus::Success);
    test::writeFile(path, bytes);
}

// Input as the mouse gives it, at a point of the widget under it.
void mouseAt(QWidget* Target, QEvent::Type Type, QPoint At)
{
    // Qt's convention: a move has no causing button, and the held buttons include the one just
    // pressed but no longer the one just released. A handler that looks at the held buttons would
    // misread a release that still listed the left one.
    const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(Type, At, Target->mapToGlobal(At), button, held, Qt::NoModifier);
    // The event is handled before sendEvent returns, so a test can check its effect on the next
    // line.
    QApplication::sendEvent(Target, &e);
}

// One step up of the wheel, passed on from the widget under the mouse to its parents as the
// window system's own turn is.
void wheelUpAt(QWidget* Target, QPoint At)
{
    // An angle delta of 120 is one notch of an ordinary wheel; the pixel delta stays empty, as it
    // does for such a wheel.
    QWheelEvent e(QPointF(At), QPointF(Target->mapToGlobal(At)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    // sendEvent would clear the spontaneous mark set above, so notify is called directly.
    qApp->notify(Target, &e);
}

// Whether the picture is dark within a pixel of P.
bool darkNear(const QImage& Picture, QPoint P)
{
    // The three by three neighbourhood allows for a line landing one pixel off after scaling.
    // Points outside the picture are skipped, since reading them is not valid.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = P + QPoint(dx, dy);
            if (Picture.rect().contains(q) && qGray(Picture.pixel(q)) < 128)
                return true;
        }
    return false;
}

// The X and Y of a point line of the cell ("1,300,200").
QPointF linePoint(const QString& Line)
{
    const QStringList f = Line.split(u',');
    // A line with too few fields gives NaN, which fails each nearness check made with it instead
    // of passing for a real point.
    return f.size() >= 3 ? QPointF(f[1].toDouble(), f[2].toDouble()) : QPointF(qQNaN(), qQNaN());
}

// The common ground of the window tests. The helpers hand out the window's own engine by
// reference, so what a test sets there is what the window works with.
class ViewWindow : public test::MultiWindowFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base's SetUp, so it has to be called here, and before the cell
        // is started.
        MultiWindowFixture::SetUp();
        startQuarterInchCell();
    }

    TKroAdvDrawListN& engine() { return window.DrawListN(); }
    bool open(const char* file) { return window.LoadDrawingFile(corpus(file), 1, false); }
    // A cell of the shown drawing with a line of two points.
    void addLineCell(const QString& Ref, double X0, double Y0, double X1, double Y1)
    {
        TKroAdvDrawListN& e = engine();
        // The reference comes first: units, scale, factor and points then go to the cell it makes
        // current.
        e.SetSRC(Ref);
        e.SetUnits(1);
        e.SetScale(QStringLiteral("1/4\""));
        e.SetFactor(48);
        e.SetTabletAction(taContLine);
        // The first point starts the line as a move and the second draws to it, which makes one
        // segment.
        e.AddPoint(X0, Y0, daMove);
        e.AddPoint(X1, Y1, daLine);
        window.OpenTabletContext();
    }
    double lineLength()
    {
        // The stored length is brought up to date before it is read, so the result fits the points
        // and the scale now set.
        engine().CalcContLength();
        return engine().digLength();
    }
    int points()
    {
        // No current list counts as no points, so a test can take a count before anything is
        // digitized.
        const TKroPointList* list = engine().CurrentList();
        return list ? list->Count() : 0;
    }
    // Where the selected viewer takes the mouse: the raster/PDF viewer's paint box, the CAD
    // viewer's navigator.
    QWidget* mouseSurface() const
    {
        // Input has to reach the child widget that handles it. Events sent to the viewer itself
        // would miss the paint box or the navigator, and positions are relative to that child.
        if (window.SelectedViewer() == window.DXFViewer)
            return window.DXFViewer->KroImage()->Navigator();
        return window.LEADViewer->PaintBox();
    }

    test::ModalWatchdog watchdog { 180000 };
};

// Follows one size from caption to engine and back to the check mark. For units 2 and factor 1000
// the third item reads 20m and sets a grid of 20.0, so the engine's size is in metres there and in
// feet for the other units.
TEST_F(ViewWindow, TheGridMenuFollowsTheScaleAndSetsTheGrid)
{
    struct Case {
        int units;
        double factor;
        const char* captions[3];
        int item;
        double size;
    };
    const Case cases[] = {
        { 1, 48, { "1'", "2'", "4'" }, 1, 2.0 },
        { 1, 96, { "2'", "4'", "8'" }, 2, 8.0 },
        { 3, 240, { "5'", "10'", "20'" }, 0, 5.0 },
        { 2, 100, { "50cm", "100cm", "200cm" }, 0, 0.5 },
        { 2, 1000, { "5m", "10m", "20m" }, 2, 20.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        TKroAdvDrawListN& e = engine();
        e.SetUnits(c.units);
        e.SetFactor(c.factor);
        // The captions are worked out when the menu is about to show; without this they would
        // still belong to the case before.
        Q_EMIT window.mnuViewGrid->aboutToShow();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(window.mnuViewGridSizes[std::size_t(i)]->text(), QString::fromUtf8(c.captions[i]));
        window.mnuViewGridSizes[std::size_t(c.item)]->trigger();
        EXPECT_TRUE(e.DrawGrid());
        EXPECT_DOUBLE_EQ(e.GridSize(), c.size);
        // The check marks are refreshed by the same signal, so it is sent again after the size and
        // after None.
        Q_EMIT window.mnuViewGrid->aboutToShow();
        EXPECT_TRUE(window.mnuViewGridSizes[std::size_t(c.item)]->isChecked());
        EXPECT_FALSE(window.mnuViewGridNone->isChecked());
        // Also leaves the grid off, so that the next case shows its size item turning it on.
        window.mnuViewGridNone->trigger();
        EXPECT_FALSE(e.DrawGrid());
        Q_EMIT window.mnuViewGrid->aboutToShow();
        EXPECT_TRUE(window.mnuViewGridNone->isChecked());
    }
}

// The cases build on each other, so their order matters: -9000, back to 0, on to 9000, half a turn
// back to -9000, and a further quarter to a half turn. Width and height swap at the quarter turns
// and return to the original at 0 and at the half turn.
TEST_F(ViewWindow, RotationsTurnTheViewerTheEngineAndTheEntrySizes)
{
    ASSERT_TRUE(open(G4Scan));
    TKroAdvDrawListN& e = engine();
    struct Case {
        QAction* action;
        int rotation;
        int sizeX, sizeY;
    };
    const Case cases[] = {
        { window.actRotCW90, -9000, 3296, 2548 },
        { window.actRotCCW90, 0, 2548, 3296 },
        { window.actRotCCW90, 9000, 3296, 2548 },
        { window.actRotCW180, -9000, 3296, 2548 },
        { window.actRotCW90, 18000, 2548, 3296 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        c.action->trigger();
        // Adding the angle to 0 through the viewer's own arithmetic gives it in the form the table
        // uses, where half a turn is 18000 and not -18000.
        EXPECT_EQ(TKroCustomViewer::addRotations(0, window.LEADViewer->Rotation()), c.rotation);
        // The viewer and the engine each hold the angle; points would be drawn away from the sheet
        // if the two differed.
        EXPECT_EQ(e.Rotation(), window.LEADViewer->Rotation());
        EXPECT_EQ(e.SizeX(), c.sizeX);
        EXPECT_EQ(e.SizeY(), c.sizeY);
        // The grid's far corner follows the turned size, so the grid covers the whole sheet and no
        // more.
        EXPECT_EQ(e.GridEnd.X, c.sizeX);
        EXPECT_EQ(e.GridEnd.Y, c.sizeY);
    }
    window.actRotReset->trigger();
    EXPECT_EQ(window.LEADViewer->Rotation(), 0);
    EXPECT_EQ(e.Rotation(), 0);
    EXPECT_EQ(e.SizeX(), 2548);
    EXPECT_EQ(e.SizeY(), 3296);
}

// While the state machine is busy a turn is dropped, not queued: the angle is still 0 after the
// flag has been cleared. A turn by 0 also leaves everything as it is.
TEST_F(ViewWindow, ARotationWhileBusyIsIgnored)
{
    ASSERT_TRUE(open(G4Scan));
    window.OSMachine().SetBusy(true);
    window.RotateDrawing(9000);
    window.OSMachine().SetBusy(false);
    EXPECT_EQ(window.LEADViewer->Rotation(), 0);
    EXPECT_EQ(engine().Rotation(), 0);
    EXPECT_EQ(engine().SizeX(), 2548);
    window.RotateDrawing(0);
    EXPECT_EQ(engine().Rotation(), 0);
}

// The angle from the line becomes the rotation of both viewer and engine. The last line falls by
// too little to round to a hundredth of a degree, so nothing turns.
TEST_F(ViewWindow, DeskewTurnsTheClickedLineLevel)
{
    ASSERT_TRUE(open(G4Scan));
    struct Case {
        double x1, y1, x2, y2;
        int rotation;
    };
    const Case cases[] = {
        { 0, 0, 100, 1, 57 },
        { 0, 0, 100, -1, -57 },
        { 100, 1, 0, 0, 57 },
        { 100, -1, 0, 0, -57 },
        { 0, 0, 100, 0.00005, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        window.DeskewFromLine({ c.x1, c.y1 }, { c.x2, c.y2 });
        EXPECT_EQ(window.LEADViewer->Rotation(), c.rotation);
        EXPECT_EQ(engine().Rotation(), c.rotation);
        // Turns add up, so each case has to start from 0; otherwise 57 followed by -57 would read
        // as 0.
        window.actRotReset->trigger();
        ASSERT_EQ(window.LEADViewer->Rotation(), 0);
    }
}

// Cancelling the explanation leaves the window without a tablet action. Accepting it starts the
// two point entry, and the status bar asks for the first point.
TEST_F(ViewWindow, DeskewAsksThenTakesTwoPointsWithoutACell)
{
    ASSERT_TRUE(open(G4Scan));
    QStringList asked;
    const auto answer = [&](int Result) {
        // Called before the action, because the action blocks while its box is open. Result is
        // captured by value, as the handler runs after this lambda has returned; the list of
        // messages outlives both.
        test::whenModal([&asked, Result](QWidget* modal) {
            auto* box = qobject_cast<TdlgAdvMessage*>(modal);
            ASSERT_NE(box, nullptr);
            asked << box->Message();
            box->done(Result);
        });
    };
    answer(mrCancel);
    window.actDeskew->trigger();
    EXPECT_EQ(window.TabletAction(), taNone);
    answer(mrOk);
    window.actDeskew->trigger();
    // Stops here unless the box came up both times, since the list is indexed next.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0],
        QStringLiteral("Digitize two points on a horizontal line. A large distance between the points results in the "
                       "best alignment."));
    EXPECT_EQ(window.TabletAction(), taDeskew);
    // The points of a deskew belong to no cell, so the engine stands on this reference and not on
    // that of a takeoff cell.
    EXPECT_EQ(engine().SRC(), QStringLiteral("**"));
    EXPECT_EQ(window.OSMachine().Display().StatusPanels[3], QStringLiteral("Digitize first point on horizontal line."));
}

// Takes the whole path from the action over two real clicks to the turned sheet, inside the
// running window. The expected angle is worked out from the drawing points under the clicks, so it
// holds at whatever zoom the scan is shown.
TEST_F(ViewWindow, TwoClicksAfterDeskewTurnTheScan)
{
    ASSERT_TRUE(open(G4Scan));
    const auto click = [this](QPoint at) {
        QWidget* w = window.LEADViewer->PaintBox();
        for (QEvent::Type type : { QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    };
    TKroRealPoint a, b;
    int rotation = 0;
    // The turn runs its own busy box; the window is closed once that has gone and the turn is done.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Another modal widget on top means a box is still open, and an angle of 0 means that the
        // turn has not happened yet; in both cases the timer looks again 20 ms later.
        if (QApplication::activeModalWidget() != &window || window.LEADViewer->Rotation() == 0)
            return;
        poll.stop();
        // Read before the window is closed, so the check after the run does not depend on what
        // closing does to the viewer.
        rotation = window.LEADViewer->Rotation();
        window.actCancel->trigger();
    });
    QTimer::singleShot(0, &window, [&] {
        // The answer to the explanation is arranged first, because triggering the action returns
        // after that box has closed.
        test::whenModal([](QWidget* box) { static_cast<QDialog*>(box)->done(mrOk); });
        window.actDeskew->trigger();
        // Right to left, the right end higher on the sheet.
        click({ 600, 300 });
        // Converted while the sheet is still unturned; the same screen point lies elsewhere on the
        // drawing after the turn.
        a = window.ScreenToDrawing({ 600, 300 });
        click({ 100, 310 });
        b = window.ScreenToDrawing({ 100, 310 });
        poll.start(20);
    });
    // Blocks until the poll triggers actCancel; the clicks, the turn and both conversions happen
    // within this call.
    window.StartFunction(QStringLiteral("View"), taNone);
    // The line falls to the left on screen: the sheet turns clockwise, less than a quarter turn.
    const std::optional<int> expected = DeskewAngle(a.X, a.Y, b.X, b.Y);
    ASSERT_TRUE(expected.has_value());
    EXPECT_LT(*expected, 0);
    EXPECT_GT(*expected, -9000);
    EXPECT_EQ(rotation, *expected);
    EXPECT_EQ(window.TabletAction(), taNone);
}

// The print callback pulls cells one at a time from the window until it gets an empty text. Which
// cells come, and in what order, follows the chosen takeoff view: the list order for all of them,
// the order of the selection for a selection.
TEST_F(ViewWindow, PrintTakesTheCellsOfTheTakeoffView)
{
    ASSERT_TRUE(open(G4Scan));
    addLineCell(QStringLiteral("Sheet1!$C$1"), 10, 10, 200, 10);
    addLineCell(QStringLiteral("Sheet1!$C$2"), 10, 20, 300, 20);
    addLineCell(QStringLiteral("Sheet1!$C$3"), 10, 30, 400, 30);
    TKroCellListOS* cells = engine().DrawingListOS().celllist();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->Count(), 3);
    // The middle cell is made current, so that printing the current cell cannot be mistaken for
    // printing the first or the last.
    cells->SetCellIndex(1);

    QStringList texts;
    QStringList refs;
    window.OnPrintFromTakeoff = [&] {
        // Bounded, so that a window that never returned an empty text would fail the comparison
        // and not hang the test.
        for (int guard = 0; guard < 10; ++guard) {
            QString text;
            // Filled with a word that is no reference, so a call that supplied a text without
            // setting the reference would show up in the comparison.
            QString ref = QStringLiteral("unchanged");
            window.GetNextPrintCell(text, ref);
            if (text.isEmpty())
                return;
            texts << text;
            refs << ref;
        }
    };
    struct Case {
        QAction* view;
        QStringList selection;
        QStringList refs;
    };
    const Case cases[] = {
        { window.actViewTakeoffAll, {}, { "C1", "C2", "C3" } },
        { window.actViewTakeoffCurrent, {}, { "C2" } },
        // A selected cell that is no longer in the list does not end the print.
        { window.actViewTakeoffSelection, { "C3", "Z99", "C1" }, { "C3", "C1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view->text().toStdString());
        texts.clear();
        refs.clear();
        c.view->trigger();
        engine().CellSelection = c.selection;
        window.actFilePrint->trigger();
        EXPECT_EQ(refs, c.refs);
        // The loop below indexes the texts and the references together, so their numbers have to
        // agree first.
        ASSERT_EQ(texts.size(), c.refs.size());
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(texts[i].startsWith(QStringLiteral("1,"))) << texts[i].toStdString();
            EXPECT_TRUE(texts[i].contains(QStringLiteral("=1,1/4\",48,4,OS\r\n"))) << texts[i].toStdString();
            // The second line of each text names its own cell in the short form, C1 for
            // Sheet1!$C$1, which ties the text to the reference returned with it.
            EXPECT_TRUE(texts[i].contains(QStringLiteral("\r\n2,") + refs[i] + u'='));
            EXPECT_TRUE(texts[i].contains(QStringLiteral("\r\n3,")));
        }
        // Printing walks over the cells without moving the current one; the case that prints the
        // current cell relies on this after all three were printed.
        EXPECT_EQ(cells->CellIndex(), 1);
    }
}

// Before a drawing is open there is one fixed sentence. Afterwards the viewer's own lines come
// first, followed by the units and scale of the current cell.
TEST_F(ViewWindow, DrawingInfoSaysWhatIsLoaded)
{
    EXPECT_EQ(window.GetDrawingInfoText(), QStringLiteral("No drawing loaded."));
    ASSERT_TRUE(open(G4Scan));
    // The scale is the current cell's.
    engine().SetSRC(QStringLiteral("Sheet1!$D$1"));
    engine().SetUnits(1);
    engine().SetScale(QStringLiteral("1/4\""));
    engine().SetFactor(48);
    const QString text = window.GetDrawingInfoText();
    EXPECT_TRUE(text.startsWith(window.LEADViewer->DrawingInfo())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nUnits: English (Arch)\nX Scale: 1/4\"\nX Factor: 48.00\n")))
        << text.toStdString();
}

// The label and the status panel are read while the window runs, in the first timer call after it
// starts. Factor 600 over 1200 reads 0.5000, and a metric cell with a factor of 0 has no ratio to
// show.
TEST_F(ViewWindow, TheCadFactorLabelShowsDuringARun)
{
    ASSERT_TRUE(open("dxf/qcad_flange_ac2013.dxf"));
    struct Case {
        int units;
        double factor;
        const char* label;
    };
    const Case cases[] = {
        { 3, 1200, "Factor: 1.0000" },
        { 1, 600, "Factor: 0.5000" },
        { 2, 0, "Factor: Unknown" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine().SetUnits(c.units);
        engine().SetFactor(c.factor);
        // The texts are copied out of the running window, so the checks can follow once it has
        // closed.
        QString label;
        QString panel;
        QTimer::singleShot(0, &window, [&] {
            label = window.Label3->text();
            panel = window.sbInfo->Panel(3)->text();
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("View"), taNone);
        EXPECT_EQ(label, QString::fromLatin1(c.label));
        EXPECT_TRUE(panel.endsWith(QStringLiteral("  ") + QString::fromLatin1(c.label))) << panel.toStdString();
    }
}

// Just the start of the zoom text is compared, as the fitted zoom depends on the size of the
// viewer. Entity snap stays on in the second half, and selecting entities still takes over its
// panel.
TEST_F(ViewWindow, ZoomAndEntitySnapShowInTheTakeoffStatusBar)
{
    ASSERT_TRUE(open("dxf/qcad_flange_ac2013.dxf"));
    window.DXFViewer->SetEntitySnap(true);
    window.DXFViewer->SetSelectEntityEnable(false);
    window.UpdateViewStatus();
    EXPECT_TRUE(window.sbDigitizer->Panel(0)->text().startsWith(QStringLiteral("Zoom: ")));
    EXPECT_EQ(window.sbDigitizer->Panel(1)->text(), QStringLiteral("Snap: Entity Pt."));
    window.DXFViewer->SetSelectEntityEnable(true);
    window.UpdateViewStatus();
    EXPECT_EQ(window.sbDigitizer->Panel(1)->text(), QStringLiteral("Select Entity"));
}

// The file receives the sheet as turned, and the entry then drops its rotation, so the points of
// the takeoff still lie on the same places. The line is added after the turn for that reason: its
// coordinates belong to the 3296 by 2548 sheet, which is also the size of the PNG.
TEST_F(ViewWindow, SaveAsWritesTheTurnedScanAsAOneBitPngThatBecomesTheDrawing)
{
    ASSERT_TRUE(open(G4Scan));
    TKroAdvDrawListN& e = engine();
    const int dpi = e.DpiX();
    window.actRotCW90->trigger();
    addLineCell(QStringLiteral("Sheet1!$B$1"), 100, 100, 700, 900);
    const double length = lineLength();
    ASSERT_GT(length, 0);

    const QString png = QDir(folder.path()).filePath(QStringLiteral("turned.png"));
    QString suggested;
    // Stands in for the file dialog: it is given the suggested name and returns the chosen path.
    window.RunSaveDrawingDialog = [&](const QString& s) {
        suggested = s;
        return png;
    };
    Q_EMIT window.apmFile->aboutToShow();
    // Save As is offered when the source file can be written to. A read-only corpus greys the item
    // out, which is why the save below calls the method and not the action.
    EXPECT_TRUE(window.actSaveAs->isEnabled() || !QFileInfo(corpus(G4Scan)).isWritable());
    EXPECT_TRUE(window.FileSaveAs());
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("pillow_pport_g4_scan_2548x3296.png"))) << suggested.toStdString();
    // One bit per pixel shows that the two-level scan was not widened to grey or colour on its way
    // into the file.
    EXPECT_EQ(pngBitDepth(png), 1);
    EXPECT_TRUE(window.FileSaved());
    EXPECT_EQ(QFileInfo(e.FileName()).fileName(), QStringLiteral("turned.png"));
    EXPECT_EQ(e.FullDrawingFileName(), png);
    EXPECT_EQ(e.ViewerType(), tv_Raster);
    EXPECT_EQ(e.Page(), 1);
    EXPECT_EQ(e.Acrobat_Multiplier(), 1.0);
    // With the turn already in the pixels, a rotation kept here would turn the sheet a second time
    // on the next load.
    EXPECT_EQ(e.Rotation(), 0);
    EXPECT_EQ(e.SizeX(), 3296);
    EXPECT_EQ(e.SizeY(), 2548);
    EXPECT_EQ(e.DpiX(), dpi);
    EXPECT_EQ(window.LEADViewer->Rotation(), 0);
    EXPECT_EQ(window.WorkingDir(), QFileInfo(png).absolutePath());

    // Opened again, the PNG is the turned sheet and the takeoff measures the same.
    ASSERT_TRUE(window.LoadDrawingFile(png, 1, false));
    EXPECT_EQ(window.LEADViewer->Rotation(), 0);
    EXPECT_EQ(e.SizeX(), 3296);
    EXPECT_EQ(e.DpiX(), dpi);
    // Loading does not choose the cell, so the line is made current again before it is measured.
    e.SetSRC(QStringLiteral("Sheet1!$B$1"));
    EXPECT_DOUBLE_EQ(lineLength(), length);
}

// The scan is turned to 3296 by 2548 and saved, then turned again, so plain Save has to write 2548
// by 3296 to the same path.
TEST_F(ViewWindow, SaveAfterSaveAsWritesTheSameFileAndKeepsTheEntryUnturned)
{
    ASSERT_TRUE(open(G4Scan));
    const QString png = QDir(folder.path()).filePath(QStringLiteral("kept.png"));
    window.RunSaveDrawingDialog = [&](const QString&) { return png; };
    window.actRotCW90->trigger();
    ASSERT_TRUE(window.FileSaveAs());
    window.actRotCW90->trigger();
    ASSERT_EQ(engine().Rotation(), -9000);
    // Replaces the dialog by one that fails the test, because Save already has a file name to use.
    window.RunSaveDrawingDialog = [](const QString&) -> QString {
        ADD_FAILURE() << "Save asked for a name again";
        return {};
    };
    window.actSave->trigger();
    // The reader takes the size from the file itself, independent of what the window believes it
    // wrote.
    QImageReader reader(png);
    EXPECT_EQ(reader.size(), QSize(2548, 3296));
    // The file holds the turn now: opening it must not turn it again.
    EXPECT_EQ(engine().Rotation(), 0);
    EXPECT_EQ(window.LEADViewer->Rotation(), 0);
}

// The sheet is turned first, so there is unsaved state to lose. A save that fails has to keep the
// file name, the rotation and the swapped size as they were, since the entry would otherwise point
// to a file that does not exist.
TEST_F(ViewWindow, ASaveThatCannotHappenChangesNothing)
{
    ASSERT_TRUE(open(G4Scan));
    TKroAdvDrawListN& e = engine();
    window.actRotCW90->trigger();
    const QString file = e.FileName();
    const QString full = e.FullDrawingFileName();
    // A folder bearing the chosen name cannot be replaced by a file.
    QDir(folder.path()).mkdir(QStringLiteral("inTheWay.png"));
    const QString inTheWay = QDir(folder.path()).filePath(QStringLiteral("inTheWay.png"));
    QFile old(QDir(folder.path()).filePath(QStringLiteral("old.png")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    struct Case {
        const char* name;
        // An empty path is what the dialog returns when it is cancelled.
        QString chosen;
    };
    const Case cases[] = {
        { "cancelled", QString() },
        { "missing folder", QDir(folder.path()).filePath(QStringLiteral("missing/turned.png")) },
        { "a folder in the way", inTheWay },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.RunSaveDrawingDialog = [&](const QString&) { return c.chosen; };
        EXPECT_FALSE(window.FileSaveAs());
        EXPECT_FALSE(window.FileSaved());
        EXPECT_EQ(e.FileName(), file);
        EXPECT_EQ(e.FullDrawingFileName(), full);
        EXPECT_EQ(e.Rotation(), -9000);
        EXPECT_EQ(window.LEADViewer->Rotation(), -9000);
        EXPECT_EQ(e.SizeX(), 3296);
    }
    EXPECT_TRUE(QFileInfo(inTheWay).isDir());
    // The superuser is not held back by permission bits, so this part would not fail as expected
    // there.
    if (geteuid() != 0) {
        // Without write permission on the folder the old file stays as it was.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        window.RunSaveDrawingDialog = [&](const QString&) { return old.fileName(); };
        // The old file itself is still writable, so a save that overwrote it in place would
        // succeed. The refusal shows that a new file has to be made in the folder first, which
        // keeps the old contents when that is not possible.
        EXPECT_FALSE(window.FileSaveAs());
        // Write permission is given back so that the temporary folder can be emptied at the end.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    }
}

// Each option is checked in both directions: the action changes the viewers or the band, and
// opening the menu sets the check marks from what is in force.
TEST_F(ViewWindow, OptionsMenusSetTheViewersAndTheBand)
{
    ASSERT_TRUE(open("dxf/qcad_flange_ac2013.dxf"));
    window.actSelRelaxed->trigger();
    EXPECT_EQ(window.DXFViewer->SelectEntity, 1);
    EXPECT_EQ(window.LEADViewer->SelectEntity, 1);
    window.actSelStrict->trigger();
    EXPECT_EQ(window.DXFViewer->SelectEntity, 2);
    // The marks are cleared and the viewer is set directly, so the mark seen after the menu opens
    // can have come from nowhere but the viewer.
    window.actSelRelaxed->setChecked(false);
    window.actSelStrict->setChecked(false);
    window.DXFViewer->SelectEntity = 1;
    Q_EMIT window.mnuEntitySelection->aboutToShow();
    EXPECT_TRUE(window.actSelRelaxed->isChecked());

    window.actPanDelayed->trigger();
    EXPECT_FALSE(window.DXFViewer->PanContDisplay());
    EXPECT_FALSE(window.LEADViewer->PanContDisplay());
    Q_EMIT window.mnuPanning->aboutToShow();
    EXPECT_TRUE(window.actPanDelayed->isChecked());
    window.actPanContinuous->trigger();
    EXPECT_TRUE(window.LEADViewer->PanContDisplay());

    for (int w : { 3, 2, 1 }) {
        // The menu's order is part of the contract here: the first action is width 1, the third
        // width 3.
        window.mnuRubberbandWidth->actions()[w - 1]->trigger();
        EXPECT_EQ(window.KroRubberband().LineWidth(), w);
    }
    const bool scroll = window.EnableAutoScroll();
    // Triggering a checkable action flips its mark first. With scrolling on, the mark is set to
    // off, the trigger turns it on, and the setting has to follow the mark; a handler that merely
    // inverted the setting would end up off.
    window.actAutoScroll->setChecked(!scroll);
    window.actAutoScroll->trigger();
    EXPECT_EQ(window.EnableAutoScroll(), scroll);
    Q_EMIT window.mnuOptions->aboutToShow();
    EXPECT_EQ(window.actAutoScroll->isChecked(), scroll);
    EXPECT_TRUE(window.mnuEntitySelection->menuAction()->isEnabled());
}

// Opening the pan window closes the magnifier, and both the check mark and the window itself have
// to show it.
TEST_F(ViewWindow, TheMagnifierAndPanWindowsExcludeEachOther)
{
    ASSERT_TRUE(open(G4Scan));
    // Triggering a disabled action does nothing, so both are enabled by hand.
    window.actShowPanWindow->setEnabled(true);
    window.actShowMagWindow->setEnabled(true);
    window.actShowMagWindow->trigger();
    EXPECT_TRUE(window.actShowMagWindow->isChecked());
    window.actShowPanWindow->trigger();
    EXPECT_TRUE(window.actShowPanWindow->isChecked());
    EXPECT_FALSE(window.actShowMagWindow->isChecked());
    EXPECT_FALSE(window.LEADViewer->MagWindowVisible());
}

// The action flips the engine's setting, and the menu then takes its mark from the engine, not
// from the click.
TEST_F(ViewWindow, PointNumbersToggleTheEngine)
{
    const bool numbers = engine().NumberPoints;
    window.actPointNumbers->trigger();
    EXPECT_EQ(engine().NumberPoints, !numbers);
    Q_EMIT window.mnuView->aboutToShow();
    EXPECT_EQ(window.actPointNumbers->isChecked(), !numbers);
}

} // namespace

namespace {

// For a person to look at: the turned scan with its grid, and the drawing information box.
TEST_F(ViewWindow, LooksOfTheTurnedScanAndItsInformation)
{
    ASSERT_TRUE(open(G4Scan));
    engine().SetSRC(QStringLiteral("Sheet1!$E$1"));
    engine().SetUnits(1);
    engine().SetScale(QStringLiteral("1/4\""));
    engine().SetFactor(48);
    // A rise of 3 in 100 is about 1.72 degrees, enough for the turn to be seen in the picture.
    window.DeskewFromLine({ 0, 0 }, { 100, 3 });
    Q_EMIT window.mnuViewGrid->aboutToShow();
    window.mnuViewGridSizes[2]->trigger();
    QImage shot;
    QImage info;
    QTimer::singleShot(0, &window, [&] {
        window.UpdateViewStatus();
        // Pending layout and paint events are worked off, so the grab shows the finished window.
        QApplication::processEvents();
        shot = window.grab().toImage();
        // Arranged before the box opens, since ShowDrawingInfo returns once the box is closed. The
        // picture has to be taken while the box is still there.
        test::whenModal([&](QWidget* box) {
            info = box->grab().toImage();
            static_cast<QDialog*>(box)->done(mrOk);
        });
        window.ShowDrawingInfo();
        window.actCancel->trigger();
    });
    window.StartFunction(QStringLiteral("View"), taNone);
    // An empty picture would mean that the queued steps did not run to their end.
    ASSERT_FALSE(shot.isNull());
    ASSERT_FALSE(info.isNull());
    EXPECT_TRUE(shot.save(test::artefactPath(QStringLiteral("takeoff-view/turned-scan.png"))));
    EXPECT_TRUE(info.save(test::artefactPath(QStringLiteral("takeoff-view/drawing-information.png"))));
    const std::pair<QMenu*, const char*> menus[]
        = { { window.mnuView, "view-menu" }, { window.mnuViewGrid, "grid-menu" }, { window.mnuOptions, "options-menu" },
              { window.mnuDrawing, "drawing-menu" }, { window.apmFile, "file-menu" } };
    for (const auto& [menu, name] : menus) {
        // The menus are never opened, so their state is refreshed by the signal and their size
        // worked out by hand before they are drawn.
        Q_EMIT menu->aboutToShow();
        menu->adjustSize();
        EXPECT_TRUE(
            menu->grab().save(test::artefactPath(QStringLiteral("takeoff-view/%1.png").arg(QLatin1String(name)))));
    }
}

} // namespace

namespace {

// Compares the menu after loading a scan and a CAD drawing. The palette item stays off for both:
// the scan has two colours and the CAD drawing has no palette to edit.
TEST_F(ViewWindow, TheDrawingMenuOffersWhatTheShownDrawingAllows)
{
    struct Case {
        const char* file;
        bool rotate, other, deskew;
    };
    const Case cases[] = {
        { G4Scan, true, true, true },
        // A CAD drawing turns by quarter turns only.
        { "dxf/qcad_flange_ac2013.dxf", true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(open(c.file));
        Q_EMIT window.mnuDrawing->aboutToShow();
        EXPECT_EQ(window.actRotCW90->isEnabled(), c.rotate);
        EXPECT_EQ(window.actRotOther->isEnabled(), c.other);
        EXPECT_EQ(window.actDeskew->isEnabled(), c.deskew);
        EXPECT_FALSE(window.actModifyPalette->isEnabled());
        // Busy, nothing turns.
        window.OSMachine().SetBusy(true);
        // The items are evaluated when the menu opens, so the busy flag shows up after this
        // signal.
        Q_EMIT window.mnuDrawing->aboutToShow();
        EXPECT_FALSE(window.actRotCW90->isEnabled());
        // Cleared before the next case loads its drawing.
        window.OSMachine().SetBusy(false);
    }
}

// Save needs a file that an earlier Save As has written; a scan just opened can only be saved
// under a new name. The source has to be writable, as Save As is greyed out otherwise.
TEST_F(ViewWindow, SaveIsOfferedOnlyAfterASaveAs)
{
    if (!QFileInfo(corpus(G4Scan)).isWritable())
        GTEST_SKIP() << "the corpus scan is read-only here";
    ASSERT_TRUE(open(G4Scan));
    Q_EMIT window.apmFile->aboutToShow();
    EXPECT_TRUE(window.actSaveAs->isEnabled());
    EXPECT_FALSE(window.actSave->isEnabled());
    window.RunSaveDrawingDialog
        = [this](const QString&) { return QDir(folder.path()).filePath(QStringLiteral("s.png")); };
    ASSERT_TRUE(window.FileSaveAs());
    Q_EMIT window.apmFile->aboutToShow();
    EXPECT_TRUE(window.actSave->isEnabled());
}

// Loads the plan with a stored zoom and origin in its entry and expects that view, to within two
// pixels of the centre. A zoom of 0 or an origin that puts the drawing out of sight gives the
// fitted view instead.
TEST_F(ViewWindow, ACadDrawingsStoredViewIsShownAgainWhateverCameBeforeAndFittedWhenItCannotBe)
{
    // A project reopened: the entry of the bath plan holds a view, and the drawing is loaded from
    // it, alone or after a raster or PDF drawing of the project.
    const QString plan = corpus("dxf/qcad_bath-plan_ac2010.dxf");
    const struct {
        // The drawing shown before the plan, or null when the plan is the first one.
        const char* before;
        double zoom;
        QPoint origin;
        bool restored;
    } cases[] = {
        { nullptr, 150, { 420, 260 }, true },
        { G4Scan, 150, { 420, 260 }, true },
        { "pdf/qcad_flange_A3.pdf", 80, { 300, 300 }, true },
        // The drawing would lie far beyond the viewer: the whole drawing is shown instead.
        { G4Scan, 150, { 90000, -90000 }, false },
        { nullptr, 0, { 420, 260 }, false },
    };
    // The fit and the test for being in sight need the viewer's real size, so the window is laid
    // out first.
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before ? c.before : "alone") + " " + std::to_string(c.zoom));
        TKroAdvDrawListN& e = engine();
        // Entries and cached drawings of the case before are dropped, so the plan is read from its
        // file and starts without an older view.
        e.DrawingListOS().Empty();
        window.PurgeCache();
        if (c.before) {
            ASSERT_TRUE(open(c.before));
        }
        e.DrawingListOS().AddDrawing(plan, 0, CellInfoStringVersion, 4);
        // The new entry is the last one, at index 1 when another drawing was opened before it and
        // at 0 otherwise. It has to be current before the view is stored, because the zoom and
        // origin go to the current entry.
        e.SetDrawingIndex(e.DrawingListOS().DrawingCount() - 1);
        e.SetZoom(c.zoom);
        e.SetZoomOrigin(c.origin);
        MessageCatcher messages;
        ASSERT_TRUE(window.LoadTakeoffDrawing(plan, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.texts, QStringList());
        TKroAdvDXFViewer* v = window.DXFViewer;
        ASSERT_EQ(window.SelectedViewer(), v);
        // Taken before the fit below, which changes both values in the viewer.
        const double shown = v->Scale();
        const QPoint centre = v->ZoomOrigin();
        if (c.restored) {
            EXPECT_NEAR(shown, c.zoom, 1e-6);
            EXPECT_LE((centre - c.origin).manhattanLength(), 2) << centre.x() << "," << centre.y();
        } else {
            // The viewer is asked to fit the drawing now, and the view it had must be the same.
            // This avoids writing down a fitted zoom that would change with the window's size.
            v->RestoreToFullSize();
            EXPECT_NEAR(shown, v->Scale(), 1e-9);
            EXPECT_EQ(centre, v->ZoomOrigin());
        }
    }
    window.hide();
}

// With the pan tool on, a left drag moves the drawing and adds no point; with it off, the same
// button digitizes and the view stays where it is.
TEST_F(ViewWindow, ALeftDragWithThePanToolPansAndTakesNoPoint)
{
    // The scan and the PDF page on the raster/PDF viewer's paint box, the CAD drawing on its
    // navigator.
    const char* const drawings[] = { G4Scan, "pdf/qcad_flange_A3.pdf", "dxf/qcad_bath-plan_ac2010.dxf" };
    for (const char* file : drawings) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(open(file));
        engine().SetSRC(QStringLiteral("Sheet1!$C$%1").arg(&file - drawings + 1));
        MessageCatcher messages;
        // Set at the end of the queued steps, so a run that closed early does not pass unnoticed.
        bool ran = false;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            TKroCustomViewer* v = window.SelectedViewer();
            QWidget* target = mouseSurface();
            const QPoint from(target->width() / 2, target->height() / 2);
            // Zoomed in, the drawing reaches past the view on every side and can be dragged.
            v->ZoomAt(from.x(), from.y(), v->Scale() * 4);
            QCoreApplication::processEvents();
            window.actPan->trigger();
            EXPECT_TRUE(window.actPan->isChecked());
            // Remembered in drawing coordinates, so its place on the screen tells how far the view
            // has moved.
            const TKroRealPoint held = v->PointScreenToDrawing(from);
            const QPoint to = from + QPoint(-90, -60);
            mouseAt(target, QEvent::MouseMove, from + QPoint(3, 2));
            const int before = points();
            QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
            // The drag of (-90, -60) is made in three moves of (-30, -20), as a hand would make
            // it, the last one ending on the target.
            for (int step = 1; step <= 3; ++step)
                QTest::mouseMove(target, from + (to - from) * step / 3);
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
            QCoreApplication::processEvents();
            // The drawing point taken hold of came along with the mouse.
            const QPoint now = v->PointDrawingToScreen(held);
            EXPECT_NEAR(now.x(), to.x(), 1);
            EXPECT_NEAR(now.y(), to.y(), 1);
            // Neither the press nor the release of the drag was taken as a click on the drawing.
            EXPECT_EQ(points(), before);

            // Pan off again: the left button takes off and the view stays.
            window.actPan->trigger();
            EXPECT_FALSE(window.actPan->isChecked());
            QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, to);
            QTest::mouseMove(target, to + QPoint(-40, 0));
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to + QPoint(-40, 0));
            QCoreApplication::processEvents();
            // The same press and release now add points, which shows that the earlier drag was
            // held back by the tool and not by the state of the takeoff.
            EXPECT_GT(points(), before);
            const QPoint still = v->PointDrawingToScreen(held);
            EXPECT_NEAR(still.x(), to.x(), 1);
            EXPECT_NEAR(still.y(), to.y(), 1);
            ran = true;
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("Line Takeoff"), taContLine);
        EXPECT_TRUE(ran);
    }
}

// Both zoom tools use the left button, which otherwise digitizes, so the number of points is
// compared after the click and the drag together.
TEST_F(ViewWindow, TheZoomToolsZoomWithTheLeftButtonAndTakeNoPoint)
{
    const char* const drawings[] = { G4Scan, "dxf/qcad_bath-plan_ac2010.dxf" };
    for (const char* file : drawings) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(open(file));
        engine().SetSRC(QStringLiteral("Sheet1!$D$%1").arg(&file - drawings + 1));
        MessageCatcher messages;
        bool ran = false;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            TKroCustomViewer* v = window.SelectedViewer();
            QWidget* target = mouseSurface();
            const QPoint at(target->width() / 2, target->height() / 2);
            const int before = points();
            mouseAt(target, QEvent::MouseMove, at + QPoint(3, 2));

            // Zoom In/Out: a click zooms in by a fifth about the point clicked.
            window.actZoom->trigger();
            const double fitted = v->Scale();
            const TKroRealPoint clicked = v->PointScreenToDrawing(at);
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
            // The zoom is compared as a ratio, because the fitted zoom it starts from depends on
            // the size of the view.
            EXPECT_NEAR(v->Scale() / fitted, 1.2, 0.01);
            const QPoint there = v->PointDrawingToScreen(clicked);
            EXPECT_NEAR(there.x(), at.x(), 2);
            EXPECT_NEAR(there.y(), at.y(), 2);

            // Zoom to Selection: a band a quarter of the view across fills the view.
            window.actZoomSelection->trigger();
            // Choosing one tool switches the other off.
            EXPECT_FALSE(window.actZoom->isChecked());
            const double zoomed = v->Scale();
            // The band runs from the centre for a quarter of the width and height, so filling the
            // view with it enlarges about 4 times. Asking for more than 3 leaves room for rounding
            // and for a margin around the band.
            const QPoint corner = at + QPoint(target->width() / 4, target->height() / 4);
            QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
            // A move halfway lets the band grow before it reaches its corner, as in a real drag.
            QTest::mouseMove(target, (at + corner) / 2);
            QTest::mouseMove(target, corner);
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, corner);
            QCoreApplication::processEvents();
            EXPECT_GT(v->Scale() / zoomed, 3);
            EXPECT_EQ(points(), before);
            window.actZoomPanOff->trigger();
            ran = true;
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("Line Takeoff"), taContLine);
        EXPECT_TRUE(ran);
    }
}

// One notch of the wheel has to enlarge by a fifth while the drawing point under the mouse stays
// there, in the viewer's own conversion as well as in the painted picture. A click without a
// further move then has to store the point that is seen, so no position from before the zoom may
// be left over.
TEST_F(ViewWindow, TheWheelZoomsAboutThePointUnderTheMouseAndAClickThereStoresIt)
{
    const QString scan = QDir(folder.path()).filePath(QStringLiteral("corner.tif"));
    writeCornerScan(scan);
    const struct {
        QString file;
        TKroRealPoint corner; // a drawing point where two lines meet
        QPoint alongFirst; // screen steps along either line from it
        QPoint alongSecond;
    } cases[] = {
        // The bath plan's outer corner: its top wall runs right and its left wall down.
        { corpus("dxf/qcad_bath-plan_ac2010.dxf"), { 1000, 0 }, { 30, 0 }, { 0, 30 } },
        { scan, { 300, 200 }, { 30, 0 }, { 0, 30 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(window.LoadDrawingFile(c.file, 1, false));
        // The row's place in the table gives each drawing a cell of its own: $B$2 for the plan,
        // $B$3 for the scan.
        engine().SetSRC(QStringLiteral("Sheet1!$B$%1").arg(&c - cases + 2));
        bool ran = false;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            // Starts from the whole drawing, so the corner is in view whatever was shown before.
            window.actZoomMax->trigger();
            TKroCustomViewer* v = window.SelectedViewer();
            const bool cad = v == window.DXFViewer;
            // The cast gives both branches one type, which the conditional expression needs.
            QWidget* target = cad ? static_cast<QWidget*>(window.DXFViewer->KroImage()->Navigator())
                                  : window.LEADViewer->PaintBox();
            const QPoint at = v->PointDrawingToScreen(c.corner);
            // The pointer itself is moved as well as an event sent, so code that asks for the
            // cursor position gets the same point as code that handles the move.
            QCursor::setPos(target->mapToGlobal(at));
            mouseAt(target, QEvent::MouseMove, at);
            QCoreApplication::processEvents();
            if (cad) {
                EXPECT_EQ(window.DXFViewer->SnapMarker(), std::optional<QPointF>(QPointF(1000, 0)));
            }
            const double before = v->Scale();
            // Taken from the whole pixel, not from the corner: rounding to the screen can leave
            // the two slightly apart.
            const TKroRealPoint underBefore = v->PointScreenToDrawing(at);
            wheelUpAt(target, at);
            // The raster viewer gathers the wheel's steps for a fifth of a second.
            QElapsedTimer waited;
            waited.start();
            // Waits for the zoom to change at all and gives up after five seconds; the CAD viewer
            // may already have changed, and the loop then ends at once.
            while (std::abs(v->Scale() - before) < 1e-9 && waited.elapsed() < 5000)
                QTest::qWait(20);
            EXPECT_NEAR(v->Scale(), before * 1.2, before * 0.002);
            // The point stays under the mouse, within a screen pixel.
            const TKroRealPoint under = v->PointScreenToDrawing(at);
            // The width of one screen pixel in drawing units at the new zoom, which makes the
            // tolerance fit drawings of any scale.
            const double pixel = std::abs(v->PointScreenToDrawing(at + QPoint(1, 0)).X - under.X);
            EXPECT_NEAR(under.X, underBefore.X, pixel);
            EXPECT_NEAR(under.Y, underBefore.Y, pixel);
            // The next paint shows the corner there.
            const QImage painted = target->grab().toImage();
            // Looks 30 screen pixels along each line. Both are dark there when the corner is
            // painted at the mouse, while a picture shifted across either line would miss it.
            EXPECT_TRUE(darkNear(painted, at + c.alongFirst));
            EXPECT_TRUE(darkNear(painted, at + c.alongSecond));
            if (cad) {
                EXPECT_EQ(window.DXFViewer->SnapMarker(), std::optional<QPointF>(QPointF(1000, 0)));
            }
            // A click without moving.
            mouseAt(target, QEvent::MouseButtonPress, at);
            mouseAt(target, QEvent::MouseButtonRelease, at);
            const TKroPointList* list = window.DrawListN().CurrentList();
            // The list is null until a point has been taken, so it is checked before its count.
            ASSERT_TRUE(list && list->Count() == 1);
            // The CAD viewer's entity snap takes the click to the corner itself; on the scan it is
            // the pixel under the mouse.
            const QPointF stored = linePoint(list->Strings(0));
            // The snap gives exact coordinates, while on the scan the click can be no finer than
            // the pixel it fell on.
            const QPointF expected = cad ? QPointF(c.corner.X, c.corner.Y) : QPointF(under.X, under.Y);
            EXPECT_NEAR(stored.x(), expected.x(), 0.001);
            EXPECT_NEAR(stored.y(), expected.y(), 0.001);
            if (cad) {
                // The view moves on under the resting mouse (auto-scroll steps) until another
                // point is nearest to it: the marker follows, and a click there stores what it
                // shows.
                std::optional<QPointF> marker = window.DXFViewer->SnapMarker();
                // Goes on until the marker leaves the first corner, at most six scroll steps. No
                // mouse event is sent here, so the marker has to follow the view by itself.
                for (int step = 0; step < 6 && marker == std::optional<QPointF>(QPointF(1000, 0)); ++step) {
                    v->DoAutoScroll(scrollModeOf(sm_Right));
                    QCoreApplication::processEvents();
                    marker = window.DXFViewer->SnapMarker();
                }
                ASSERT_TRUE(marker.has_value());
                EXPECT_NE(*marker, QPointF(1000, 0));
                mouseAt(target, QEvent::MouseButtonPress, at);
                mouseAt(target, QEvent::MouseButtonRelease, at);
                // The second click goes to the same list as the first, so the new point is at
                // index 1.
                ASSERT_EQ(list->Count(), 2);
                const QPointF next = linePoint(list->Strings(1));
                EXPECT_NEAR(next.x(), marker->x(), 0.001);
                EXPECT_NEAR(next.y(), marker->y(), 0.001);
            }
            ran = true;
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("Line Takeoff"), taContLine);
        EXPECT_TRUE(ran);
    }
}

} // namespace

// Hiding items in the context menu must not hide the shared actions behind them, as that would
// also take them from the toolbar and the Zoom menu and disable their shortcuts. The test looks at
// all of these before, during and after the menu is up.
TEST_F(ViewWindow, ARightClickInSelectModeLeavesTheZoomToolsOnTheToolbarAndInTheMenu)
{
    ASSERT_TRUE(open(G4Scan));
    MessageCatcher messages;
    QAction* const tools[] = { window.actZoom, window.actPan, window.actZoomSelection, window.actZoomMax };
    // Every zoom tool has its toolbar button, and the Zoom menu all five items.
    const auto toolsOffered = [&] {
        for (QAction* a : tools) {
            QWidget* button = window.atbZoom->widgetForAction(a);
            // An action without a button on this toolbar gives null. Visibility is asked relative
            // to the window, so the answer still holds after the run, when the window itself is
            // closed.
            if (!a->isVisible() || !button || !button->isVisibleTo(&window))
                return false;
        }
        const QList<QAction*> items = window.mnuZoom->actions();
        return std::count_if(items.begin(), items.end(), [](QAction* a) { return a->isVisible(); }) == 5;
    };
    // The view menu's item that runs an action.
    const auto itemOf = [this](QAction* Action) -> QAction* {
        for (QAction* item : window.popView->actions()) {
            // A menu item is either the action itself or a separate one that keeps a pointer to it
            // in its data; the second kind can be hidden without touching the original.
            if (item == Action || static_cast<QAction*>(item->data().value<void*>()) == Action)
                return item;
        }
        return nullptr;
    };
    // Two points at the same height, 200 screen pixels apart.
    const QPoint ends[] = { { 300, 250 }, { 500, 250 } };
    // The first run measures the line; the second opens the cell again, as the next command does.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runModal(taContLine, [&] {
            // Room for every toolbar in full.
            window.resize(1900, 1000);
            QApplication::processEvents();
            QWidget* target = mouseSurface();
            EXPECT_TRUE(toolsOffered());
            // The second run finds the two points of the first already in the cell and draws
            // nothing.
            if (run == 0) {
                for (const QPoint p : ends) {
                    mouseAt(target, QEvent::MouseMove, p);
                    mouseAt(target, QEvent::MouseButtonPress, p);
                    mouseAt(target, QEvent::MouseButtonRelease, p);
                }
                window.actCloseArea_EndLine->trigger();
            }
            ASSERT_EQ(points(), 2);
            window.actSelectObject->trigger();
            ASSERT_TRUE(engine().ShowPoints());
            // The mouse arrives from a neighbouring pixel, so the last move is a real change of
            // position onto the end of the line.
            mouseAt(target, QEvent::MouseMove, ends[1] + QPoint(2, 1));
            mouseAt(target, QEvent::MouseMove, ends[1]);
            // As the window system gives it: the right button's press brings up the view menu.
            test::clickThroughWindow(target, ends[1], Qt::RightButton);
            // Stops here if another menu or none came up, as the checks below would say nothing
            // then.
            ASSERT_EQ(QApplication::activePopupWidget(), window.popView);
            // The menu offers what fits the selection, without its zoom items...
            for (QAction* a : tools) {
                QAction* item = itemOf(a);
                ASSERT_NE(item, nullptr) << a->text().toStdString();
                EXPECT_FALSE(item->isVisible()) << a->text().toStdString();
            }
            // Deleting fits a selected object, so this item shows that the menu was filled for the
            // selection and not just emptied.
            EXPECT_TRUE(itemOf(window.actToDelSelObj)->isVisible());
            QTest::keyClick(window.popView, Qt::Key_Escape);
            EXPECT_FALSE(window.popView->isVisible());
            // ...and the toolbar and the Zoom menu keep theirs, which still work.
            EXPECT_TRUE(toolsOffered());
            // A click on the real button needs it to be visible and enabled, which triggering the
            // action would not prove.
            QTest::mouseClick(window.atbZoom->widgetForAction(window.actZoom), Qt::LeftButton);
            EXPECT_TRUE(window.actZoom->isChecked());
            window.actZoomPanOff->trigger();
            // Qt does not fire the shortcut of a hidden action, nor one that two actions share, so
            // this works just when the zoom action is visible and alone in using Alt+S.
            QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
            EXPECT_TRUE(window.actZoomSelection->isChecked()) << "its shortcut is no longer its own";
            window.actZoomPanOff->trigger();
        });
        EXPECT_TRUE(toolsOffered());
    }
}

// Shows the scan twice for each stored view, once read from its file and once taken from the
// cache, with the PNG zoomed in before both. The two views have to agree, which they would not if
// the cached path kept something of the PNG's zoom or position.
TEST_F(ViewWindow, AScanTakenBackFromTheCacheShowsItsStoredViewWhateverWasShownBefore)
{
    // A project of a scan and a PNG: the scan was measured in a view of its own, then the PNG was
    // measured zoomed in. The scan's stored view is shown again, as loading it afresh shows it.
    const QString scan = corpus(G4Scan);
    const QString png = corpus("raster/edocr2_example_dwg_3308x2339.png");
    window.show();
    QCoreApplication::processEvents();
    TKroAdvDrawListN& e = engine();
    MessageCatcher messages;
    e.DrawingListOS().Empty();
    window.PurgeCache();
    // The scan becomes entry 0 and the PNG entry 1; the indexes set below rely on this order.
    e.DrawingListOS().AddDrawing(scan, 0, CellInfoStringVersion, 4);
    e.DrawingListOS().AddDrawing(png, 0, CellInfoStringVersion, 4);
    // Each drawing read from its file once, the scan in its whole view.
    e.SetDrawingIndex(1);
    ASSERT_TRUE(window.LoadTakeoffDrawing(png, 0));
    e.SetDrawingIndex(0);
    ASSERT_TRUE(window.LoadTakeoffDrawing(scan, 0));
    struct View {
        double scale;
        // The drawing points under the viewer's first and last pixel, which together say what part
        // of the sheet is shown.
        TKroRealPoint topLeft;
        TKroRealPoint bottomRight;
    };
    // The scan's view after the PNG at 175 %; a zoom of 0 stands for the PNG's own.
    const auto showScanAfterThePng = [&](bool cached, double zoom, QPoint origin) -> View {
        e.SetDrawingIndex(1);
        EXPECT_TRUE(window.LoadTakeoffDrawing(png, 0));
        TKroCustomViewer* v = window.SelectedViewer();
        // Gives the viewer a view that suits neither the stored ones nor the whole scan, so
        // anything left over from it would be noticed.
        v->ZoomAtScreen(300, 200, 175);
        QCoreApplication::processEvents();
        EXPECT_NEAR(v->Scale(), 175, 1);
        // With the cache emptied the scan has to come from its file.
        if (!cached)
            window.PurgeCache();
        // Makes sure the scan takes the path meant by the argument; otherwise the comparison could
        // be between two loads of the same kind.
        EXPECT_EQ(window.DrawingCache->IsInCache(scan, 0) >= 0, cached);
        e.SetDrawingIndex(0);
        // The zoom is read while the PNG is still shown. Storing the same value for the scan
        // covers the case where the zoom number does not change between the drawings although the
        // picture does.
        e.SetZoom(zoom == 0 ? v->Scale() : zoom);
        e.SetZoomOrigin(origin);
        EXPECT_TRUE(window.LoadTakeoffDrawing(scan, 0));
        QCoreApplication::processEvents();
        // The scan's width, so the view returned is that of the scan and no longer of the PNG.
        EXPECT_EQ(v->SizeX(), 2548);
        const QWidget* box = mouseSurface();
        return { v->Scale(), v->PointScreenToDrawing(QPoint(0, 0)),
            v->PointScreenToDrawing(QPoint(box->width() - 1, box->height() - 1)) };
    };
    const struct {
        const char* name;
        double zoom;
        QPoint origin;
    } cases[] = {
        { "a view of its own", 87, { 520, 300 } },
        { "at the PNG's zoom", 0, { 300, 200 } },
        { "the whole scan", -1, { 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This one has to come first: it empties the cache and then loads the scan, which puts it
        // there for the second call.
        const View fresh = showScanAfterThePng(false, c.zoom, c.origin);
        const View cached = showScanAfterThePng(true, c.zoom, c.origin);
        // Near the zoom stored: the zoom that gives the scan a whole number of screen pixels.
        if (c.zoom > 0) {
            EXPECT_NEAR(fresh.scale, c.zoom, 0.1);
        }
        EXPECT_NEAR(cached.scale, fresh.scale, 0.01);
        // The same part of the scan fills the view, to a pixel of the scan.
        EXPECT_NEAR(cached.topLeft.X, fresh.topLeft.X, 1.5);
        EXPECT_NEAR(cached.topLeft.Y, fresh.topLeft.Y, 1.5);
        EXPECT_NEAR(cached.bottomRight.X, fresh.bottomRight.X, 1.5);
        EXPECT_NEAR(cached.bottomRight.Y, fresh.bottomRight.Y, 1.5);
    }
    // Collected over all the loads, so a message box from any of them would show here.
    EXPECT_EQ(messages.texts, QStringList());
    window.hide();
}
