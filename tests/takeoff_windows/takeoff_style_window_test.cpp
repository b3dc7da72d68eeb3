// Named styles in the multi-drawing takeoff window: a style chosen in the style box while a run is
// open reaches the engine, the stored cell and the painted takeoff.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/adv_tree_combo.h"
#include "foundation/qt_color.h"
#include "foundation/select_color_dlg.h"
#include "takeoff_model/cell_info.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/dlg_adv_style_set.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/frm_adv_style_set.h"
#include "tests/foundation/modal_helper.h"
#include "tests/foundation/window_click.h"
#include "tests/takeoff_windows/multi_window_fixture.h"
#include "tests/test_support.h"
#include "viewers/adv_vector_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

using namespace zorvex;

namespace {

// #0000FF as a Windows colour (0x00BBGGRR).
constexpr TColor StyleBlue = 16711680;

// Gives each test a window that uses styles from a private file with known numbers. The tests
// follow one path: open a drawing, choose a style while a run is open, then compare the sample
// beside the box, the stored cell and the painted pixels with that file. The style numbers in it
// are 1, 3 and 4, which the tests rely on when they need a number the set does not have.
class StyleWindow : public test::MultiWindowFixture {
protected:
    void SetUp() override
    {
        MultiWindowFixture::SetUp();
        styleFile = QDir(folder.path()).filePath(QStringLiteral("StyleSets.ini"));
        // Blue Wall: blue, diamond, dot, width 3, fill pattern 7, number 3. Red Wall: red, solid,
        // width 2, fill pattern 2, number 4.
        test::writeFile(styleFile,
            "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n[Walls]=2\r\n  Blue Wall=16711680,5,2,3,7,3,4,\r\n"
            "  Red Wall=255,0,0,2,2,4,4,\r\n");
        // The file is already on disk at this point, so the window can find the styles whenever it
        // reads the path given next.
        window.SetUseStyles(true);
        window.SetInternalStyleFile(styleFile);
    }

    // Returns false without starting a cell when the drawing does not load, so callers wrap it in
    // ASSERT_TRUE and stop there.
    bool open(const char* drawing)
    {
        if (!window.LoadDrawingFile(test::corpusPath(QString::fromLatin1(drawing)), 1, false))
            return false;
        startQuarterInchCell();
        return true;
    }

    // Drops the style box down and clicks the style's row, as a person would.
    void chooseStyle(const QString& name)
    {
        TKroAdvTreeCombo* box = window.cmbStyle;
        // The search is recursive because the named styles sit below their group, such as Walls.
        // The name must match exactly one row, or the click could land on the wrong one.
        const QList<QStandardItem*> found = box->Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        // A failed ASSERT leaves only this helper; the calling test carries on with the style
        // unchanged.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        box->showPopup();
        QTreeView* view = box->TreeView();
        // visualRect is in viewport coordinates, so the row has to be scrolled into view before
        // its centre is taken, and the click goes to the viewport rather than the view.
        view->scrollTo(found[0]->index());
        const QPoint at = view->visualRect(found[0]->index()).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // Sends move, press and release straight to the paint box, at a point in its own pixels.
    // sendEvent returns after delivery, so successive clicks keep their order.
    void click(QPoint at)
    {
        QWidget* w = window.LEADViewer->PaintBox();
        for (const QEvent::Type type : { QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            // buttons() is the state after the event: left is held during the press but already up
            // on the release, while button() still names left for both.
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }

    // The current cell's stored line, read back as the host would.
    void readStoredCell(TKroCellInfoOS& info) const
    {
        // This reads the list's current cell, so it must be called before another cell is
        // selected. If there is none, info stays as the caller passed it.
        const TKroCellListOS* cells = window.DrawListN().DrawingListOS().celllist();
        ASSERT_TRUE(cells && cells->CellIndex() >= 0);
        info.ExtractFromString(4, cells->CellString());
    }

    QString styleFile;
    test::ModalWatchdog watchdog { 240000 };
    test::MessageCatcher messages;
};

// How many pixels of the image are exactly that colour.
int countPixels(const QImage& image, TColor color)
{
    // In RGB32 each pixel reads as opaque, like the value from rgb(), so the two compare directly:
    // StyleBlue, 0xFF0000 in Windows order, becomes 0xFF0000FF. Blended edge pixels differ and are
    // not counted.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = toQColor(color).rgb();
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += rgb.pixel(x, y) == wanted;
    return n;
}

} // namespace

TEST_F(StyleWindow, AStyleChosenBeforeTheFirstClickIsTheTakeoffsStyle)
{
    ASSERT_TRUE(open("raster/pillow_pport_g4_scan_2548x3296.tif"));
    TKroAdvDrawListN& e = window.DrawListN();
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        { "a new cell: the box shows the default style", [] {} },
        { "a cell stored with a style the set no longer has: the box still shows the last style, chosen again",
            [&] {
                // Selecting style 3 makes the box show Blue Wall, then the engine alone is moved
                // to style 9 and colour 0. Choosing Blue Wall again therefore changes nothing in
                // the box, yet must still reach the engine.
                window.SelectStyleById(3);
                e.SetStyle(9);
                e.SetLineColor(0);
            } },
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own cell, C1 and then C2, so the second cannot pass on what the first
        // stored.
        e.SetSRC(QStringLiteral("Sheet1!$C$%1").arg(++row));
        c.before();
        int bluePixels = 0;
        runModal(taArea, [&] {
            chooseStyle(QStringLiteral("Blue Wall"));
            EXPECT_EQ(window.cmbStyle->currentText(), "Blue Wall");
            EXPECT_EQ(window.KroStyleExample1->Sample().LineColor, StyleBlue);
            // Four corners 200 pixels apart; the closing action below supplies the last side,
            // giving an outline 800 pixels long.
            for (const QPoint p : { QPoint(200, 200), QPoint(400, 200), QPoint(400, 400), QPoint(200, 400) })
                click(p);
            window.actCloseArea_EndLine->trigger();
            QApplication::processEvents();
            // Counted inside the run, while the takeoff is on screen; the stored cell is read once
            // runModal has returned.
            bluePixels = countPixels(window.LEADViewer->PaintBox()->grab().toImage(), StyleBlue);
        });
        TKroCellInfoOS cell;
        readStoredCell(cell);
        EXPECT_EQ(cell.CellRef, QStringLiteral("C%1").arg(row));
        EXPECT_EQ(cell.TabletAction, int(taArea));
        EXPECT_EQ(cell.LineColor, StyleBlue);
        EXPECT_EQ(cell.PointStyle, 5);
        EXPECT_EQ(cell.LineStyle, 2);
        EXPECT_EQ(cell.LineWidth, 3);
        EXPECT_EQ(cell.FillStyle, 7);
        EXPECT_EQ(cell.Style, 3);
        // The outline of a 200-pixel square at width 3, dotted, with its hatch: far more than a few.
        EXPECT_GT(bluePixels, 300) << "the takeoff is not painted in the style's colour";
    }
}

TEST_F(StyleWindow, AColourPickedInTheStyleEditorIsTheTakeoffsColour)
{
    ASSERT_TRUE(open("raster/pillow_pport_g4_scan_2548x3296.tif"));
    int bluePixels = 0;
    runModal(taArea, [&] {
        // Edit Styles, Red Wall, the button beside Color, blue, OK, OK.
        test::whenModal([](QWidget* box) {
            auto* editor = static_cast<TdlgAdvStyleSet*>(box);
            TfrmAdvStyleSet* f = editor->StyleFrame();
            const QList<QTreeWidgetItem*> found
                = f->tvStyles->findItems(QStringLiteral("Red Wall"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            // The colour picked next applies to the selected node, so Red Wall must be selected
            // before the picker opens.
            f->SelectNode(static_cast<TStyleNode*>(found[0]));
            // Registered before the click that opens the picker, because that click does not
            // return until the picker has closed. The outer handler precedes its trigger for the
            // same reason.
            test::whenModal([](QWidget* box) {
                auto* picker = static_cast<Tdlg_SelectColor*>(box);
                // Blue: fourth column, second row of the standard colours.
                QTest::mouseClick(
                    picker->grdStandard, Qt::LeftButton, {}, picker->grdStandard->CellRect(3, 1).center());
                picker->btnOK->click();
            });
            QTest::mouseClick(f->cmbColor->findChild<QToolButton*>(), Qt::LeftButton);
            editor->btnOK->click();
        });
        // Both dialogs have been accepted when this returns, so the style chosen next already
        // carries the new colour.
        window.actChangeStyles->trigger();
        chooseStyle(QStringLiteral("Red Wall"));
        // Red Wall began as 255, so blue here shows that the edited set, not the one first loaded,
        // feeds the box.
        EXPECT_EQ(window.KroStyleExample1->Sample().LineColor, StyleBlue);
        for (const QPoint p : { QPoint(200, 200), QPoint(400, 200), QPoint(400, 400), QPoint(200, 400) })
            click(p);
        window.actCloseArea_EndLine->trigger();
        QApplication::processEvents();
        bluePixels = countPixels(window.LEADViewer->PaintBox()->grab().toImage(), StyleBlue);
        window.grab().save(test::artefactPath(QStringLiteral("takeoff_windows/style_colour_picked.png")));
    });
    // Only the first number may change, from 255 to 16711680; the other values, the indent and the
    // CRLF line ends must survive the rewrite.
    EXPECT_TRUE(test::readFile(styleFile).contains("\r\n  Red Wall=16711680,0,0,2,2,4,4,\r\n"));
    TKroCellInfoOS cell;
    readStoredCell(cell);
    EXPECT_EQ(cell.LineColor, StyleBlue);
    EXPECT_EQ(cell.Style, 4);
    EXPECT_EQ(cell.LineWidth, 2);
    EXPECT_GT(bluePixels, 300) << "the takeoff is not painted in the colour picked";
}

TEST_F(StyleWindow, AClickOnTheStyleBoxOpensTheListAndAClickInItChoosesEvenAfterAChoice)
{
    ASSERT_TRUE(open("raster/pillow_pport_g4_scan_2548x3296.tif"));
    runModal(taArea, [&] {
        TKroAdvTreeCombo* box = window.cmbStyle;
        QTreeView* view = box->TreeView();
        // The top-level window holding the list, whose visibility tells whether the list is open.
        // It is fetched once, so the loop relies on the box reusing the same list.
        QWidget* list = view->window();
        const struct {
            const char* name;
            // Each choice differs from the one before, so every pass has to change the text and
            // the colour; returning to Red Wall covers a style chosen earlier.
            TColor color;
        } choices[] = { { "Red Wall", 255 }, { "Blue Wall", StyleBlue }, { "Red Wall", 255 } };
        for (const auto& c : choices) {
            SCOPED_TRACE(c.name);
            // The list opens with the current style under the mouse, where the release lands.
            test::clickThroughWindow(box, box->rect().center());
            ASSERT_TRUE(list->isVisible()) << "the list closed on the release of the click that opened it";
            const QList<QStandardItem*> found
                = box->Tree()->findItems(QString::fromLatin1(c.name), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1);
            view->scrollTo(found[0]->index());
            // Unlike chooseStyle, which calls showPopup, this test opens the list with a click
            // too, so both the opening and the choosing go through the window.
            test::clickThroughWindow(view->viewport(), view->visualRect(found[0]->index()).center());
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(box->currentText(), QString::fromLatin1(c.name));
            EXPECT_EQ(window.KroStyleExample1->Sample().LineColor, c.color);
        }
    });
}
