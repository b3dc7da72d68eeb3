// The host's demo window over the registered control in this process, driven with the mouse as a
// person drives it; the control's own windows are answered by the host's window driver.
#include "com_control/host/host_demo.h"
#include "com_control/host/host_workbook_file.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace zorvex;
using namespace zorvex::host;

namespace {

// Drives the demo window with mouse clicks and checks that its label, its drawing list, its status
// line and the workbook agree on which drawing a cell belongs to. A test writes a workbook, opens
// the demo on a drawing, queues answers for the control's windows and then presses a button. The
// queue has to be filled first, because the control's windows open and close while the press is
// still being handled. The last two tests open workbooks that cannot be written and compare the
// file's bytes before and after.
const QString Scan = QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif");
const QString Flange = QStringLiteral("pdf/qcad_flange_A3.pdf");

// Holds one control, one window driver and at most one demo window for a test. The helpers use
// ASSERT, which ends only the helper itself: the test body goes on after a failure there, though a
// failure in SetUp keeps the body from running.
class HostDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(
            TZorvexHostControl::registerLibrary(QStringLiteral(ZORVEX_BUILD_DIR "/com_control/libZorvex.so"), error))
            << qPrintable(error);
        ASSERT_TRUE(TZorvexHostDemo::startControl(control, error)) << qPrintable(error);
        book = QDir(home.path()).filePath(QStringLiteral("takeoff.zxwb"));
    }
    void TearDown() override
    {
        // The window works through the control, so it has to be gone before the control is
        // released.
        demo.reset();
        control.release();
    }

    // A workbook of those drawings, written and let go as the host writes a new one.
    void newWorkbook(const QStringList& Drawings)
    {
        // The session is local so that it ends with this function, before openDemo opens the same
        // path. The order of Drawings is the order of the demo's list: the first is entry 0.
        TZorvexHostSession session(control);
        QString error;
        QStringList paths;
        for (const QString& d : Drawings)
            paths << test::corpusPath(d);
        ASSERT_TRUE(session.newWorkbook(book, paths, 200, error)) << qPrintable(error);
    }

    void openDemo(const QString& Drawing)
    {
        demo = std::make_unique<TZorvexHostDemo>(control);
        QString error;
        ASSERT_TRUE(demo->open(test::corpusPath(Drawing), book, error)) << qPrintable(error);
        demo->show();
        // The helpers click at positions inside the window, so it has to be on screen before the
        // first one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(demo.get()));
    }

    // The label and the list are separate widgets that must name the same drawing, so the tests
    // read both. Widgets are found by object name, which ties these helpers to the names set in
    // the demo window.
    QString shown() const { return demo->findChild<QLabel*>(QStringLiteral("drawingLabel"))->text(); }
    QString listed() const { return demo->findChild<QComboBox*>(QStringLiteral("drawings"))->currentText(); }
    QString status() const { return demo->findChild<QLabel*>(QStringLiteral("status"))->text(); }
    void press(const char* Button)
    {
        auto* button = demo->findChild<QPushButton*>(QLatin1String(Button));
        ASSERT_NE(button, nullptr) << Button;
        // Returns only after the click has been handled, including any window of the control it
        // opened, so the status can be read straight away.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Opens the drawing list and clicks its entry Index, as a person picks a drawing.
    void pickDrawing(int Index)
    {
        auto* list = demo->findChild<QComboBox*>(QStringLiteral("drawings"));
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* entries = list->view();
        // The popup may not be up as soon as the click returns, and its entries can only be hit
        // once it is visible.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entries->isVisible(); }));
        // The list takes a click only once the pointer has moved from the one that opened it.
        const QRect entry = entries->visualRect(entries->model()->index(Index, 0));
        QTest::mouseMove(entries->viewport(), entry.center());
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entry.center());
        // A closed popup shows that the click was taken as a choice; whether the window keeps that
        // choice is for the test to check.
        ASSERT_FALSE(entries->isVisible());
    }
    // Row 0 is cell Sheet1!$C$5, row 1 is $C$6 and row 2 is $C$7. The click lands on the middle of
    // the row's first column, so that item has to exist and be in view.
    void selectRow(int Row)
    {
        auto* cells = demo->findChild<QTableWidget*>(QStringLiteral("cells"));
        const QRect cell = cells->visualItemRect(cells->item(Row, 0));
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // A length of two clicks on whatever drawing the takeoff window opens, its scale set to 1/8"
    // when it has none.
    void queueLength(bool ScaleAsked)
    {
        // A drawing without a scale brings up a question first, then the scale window, so three
        // answers go ahead of the clicks. They are used in the order queued.
        if (ScaleAsked) {
            driver.queue(QStringLiteral("set scale"), TZorvexModalDriver::answer(1), QStringLiteral("Set Scale"));
            driver.queue(QStringLiteral("1/8\""),
                TZorvexModalDriver::choose(QStringLiteral("cmbScale"), QStringLiteral("1/8\"")));
            driver.queue(QStringLiteral("ok"), TZorvexModalDriver::push(QStringLiteral("btnOK")));
        }
        // Both clicks have the same height, so the length is the horizontal distance, 800 - 400 =
        // 400 pixels.
        driver.queue(QStringLiteral("click"), TZorvexModalDriver::clickDrawing(400, 400, &pointerError));
        driver.queue(QStringLiteral("click"), TZorvexModalDriver::clickDrawing(800, 400, &pointerError));
        driver.queue(QStringLiteral("close"), TZorvexModalDriver::trigger(QStringLiteral("actClose")));
    }

    // Members are destroyed in reverse order, so the data folder outlasts the control and the
    // window that use it.
    test::ScopedDataHome home;
    TZorvexHostControl control;
    TZorvexModalDriver driver;
    // The queued clicks keep a pointer to this and run later, inside press, so it lives in the
    // fixture and not in queueLength. The tests print it when a measurement fails.
    QString pointerError;
    QString book;
    std::unique_ptr<TZorvexHostDemo> demo;
};

} // namespace

TEST_F(HostDemo, TheDrawingShownListedAndMeasuredIsTheOneItStartsOn)
{
    newWorkbook({ Scan, Flange });
    // The flange is the second drawing of the workbook, so a window that simply started on entry 0
    // would fail here.
    openDemo(Flange);
    EXPECT_TRUE(shown().contains(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(shown());
    EXPECT_TRUE(listed().startsWith(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(listed());

    queueLength(true);
    press("btnLength");
    EXPECT_EQ(status(), QStringLiteral("ContLen: result 1")) << qPrintable(pointerError);
    EXPECT_TRUE(driver.unanswered.isEmpty()) << qPrintable(driver.unanswered.join(u','));
    // The cell was measured on the flange: chosen again, it shows it.
    selectRow(1);
    // Leaving the row and coming back makes the window take the drawing from the cell again,
    // instead of keeping what it already showed.
    selectRow(0);
    EXPECT_TRUE(shown().contains(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(shown());
    EXPECT_TRUE(listed().startsWith(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(listed());

    // Another drawing chosen in the list is the one the label names and the next cell measures on.
    selectRow(1);
    auto* list = demo->findChild<QComboBox*>(QStringLiteral("drawings"));
    // Entry 0 is the scan. Setting the index in code emits currentIndexChanged but not activated,
    // unlike a pick with the mouse in pickDrawing.
    list->setCurrentIndex(0);
    EXPECT_TRUE(shown().contains(QLatin1String("pillow_pport_g4_scan_2548x3296.tif"))) << qPrintable(shown());
    queueLength(true);
    press("btnLength");
    // 400 scan pixels at 200 dpi and 1/8" are 16 feet.
    EXPECT_EQ(status(), QStringLiteral("ContLen: result 1")) << qPrintable(pointerError);
    // 400 pixels at 200 dpi are 2 inches, and 2 divided by 1/8 is 16. The cell is $C$6 because row
    // 1 was selected before the press.
    EXPECT_EQ(demo->session().Book.Cells.at(QStringLiteral("Sheet1!$C$6")).Quantity, 16);
}

TEST_F(HostDemo, AMeasuredCellStaysOnItsOwnDrawingAndSaysWhyWhenAnotherIsPicked)
{
    // The list once took the pick and named the scan, while Length reopened the cell on the flange.
    newWorkbook({ Scan, Flange });
    openDemo(Flange);
    queueLength(true);
    press("btnLength");
    ASSERT_EQ(status(), QStringLiteral("ContLen: result 1")) << qPrintable(pointerError);

    // Entry 0 is the scan, while the selected cell was just measured on the flange; the pick has
    // to be undone in both the label and the list.
    pickDrawing(0);
    EXPECT_TRUE(shown().contains(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(shown());
    EXPECT_TRUE(listed().startsWith(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(listed());
    EXPECT_TRUE(status().startsWith(QLatin1String("Sheet1!$C$5 is measured on qcad_flange_A3.pdf")))
        << qPrintable(status());
    // What the label names is what Length opens: the label stands as it was.
    const QString named = shown();
    // Closing is the only answer queued: the cell already has its scale and its points, so nothing
    // is asked and no clicks are needed, and the result is still 1.
    driver.queue(QStringLiteral("close"), TZorvexModalDriver::trigger(QStringLiteral("actClose")));
    press("btnLength");
    EXPECT_EQ(status(), QStringLiteral("ContLen: result 1"));
    EXPECT_EQ(shown(), named);

    // A cell without a takeoff goes to the drawing picked, and is measured there.
    selectRow(1);
    pickDrawing(0);
    EXPECT_TRUE(shown().contains(QLatin1String("pillow_pport_g4_scan_2548x3296.tif"))) << qPrintable(shown());
    queueLength(true);
    press("btnLength");
    EXPECT_EQ(status(), QStringLiteral("ContLen: result 1")) << qPrintable(pointerError);
    EXPECT_TRUE(shown().contains(QLatin1String("pillow_pport_g4_scan_2548x3296.tif"))) << qPrintable(shown());

    // A cell given only a scale is held on its drawing as well.
    selectRow(2);
    // The scale button leads straight to the scale window, so the question that queueLength
    // answers first is not queued here.
    driver.queue(
        QStringLiteral("1/8\""), TZorvexModalDriver::choose(QStringLiteral("cmbScale"), QStringLiteral("1/8\"")));
    driver.queue(QStringLiteral("ok"), TZorvexModalDriver::push(QStringLiteral("btnOK")));
    press("btnScale");
    ASSERT_EQ(status(), QStringLiteral("digitize_Scale: 1"));
    const QString scaledOn = listed();
    // The pick must be the other drawing to test anything: with the flange listed it takes entry
    // 0, the scan, and otherwise entry 1, the flange.
    pickDrawing(scaledOn.startsWith(QLatin1String("qcad_flange_A3.pdf")) ? 0 : 1);
    EXPECT_EQ(listed(), scaledOn);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Sheet1!$C$7 has its scale on ") + scaledOn))
        << qPrintable(status());
    EXPECT_TRUE(driver.unanswered.isEmpty()) << qPrintable(driver.unanswered.join(u','));
}

TEST_F(HostDemo, ADrawingJustOpenedIsTheCurrentOne)
{
    newWorkbook({ Scan });
    openDemo(Scan);
    EXPECT_TRUE(shown().contains(QLatin1String("pillow_pport_g4_scan_2548x3296.tif"))) << qPrintable(shown());
    const QFileInfo flange(test::corpusPath(Flange));
    // The same field is filled twice, first with the folder, its closing slash included, and then
    // with the bare file name.
    driver.queue(
        QStringLiteral("folder"), TZorvexModalDriver::type(QStringLiteral("FilenameEd"), flange.absolutePath() + u'/'));
    driver.queue(QStringLiteral("file"), TZorvexModalDriver::type(QStringLiteral("FilenameEd"), flange.fileName()));
    driver.queue(QStringLiteral("open"), TZorvexModalDriver::push(QStringLiteral("btnOK")));
    driver.queue(QStringLiteral("accept"), TZorvexModalDriver::trigger(QStringLiteral("actClose")));
    press("btnOpen");
    EXPECT_EQ(status(), QStringLiteral("digitize_OpenDwgFile: True"));
    EXPECT_TRUE(shown().contains(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(shown());
    EXPECT_TRUE(listed().startsWith(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(listed());

    // No drawing is picked before measuring, so the length goes to whichever drawing the window
    // holds as current; coming back to row 0 then shows which one the cell kept.
    queueLength(true);
    press("btnLength");
    EXPECT_EQ(status(), QStringLiteral("ContLen: result 1")) << qPrintable(pointerError);
    selectRow(1);
    selectRow(0);
    EXPECT_TRUE(listed().startsWith(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(listed());
}

TEST_F(HostDemo, AWorkbookHeldByAnotherHostKeepsItsNewCellsForSaveAs)
{
    newWorkbook({ Scan });
    TZorvexWorkbookFile other;
    other.attach(book);
    // The test rests on this object holding the workbook first, before the demo opens it. It stays
    // in scope to the end, so the hold also lasts through the save under another name.
    ASSERT_FALSE(other.readOnly());
    const QByteArray bytes = test::readFile(book);
    openDemo(Scan);
    EXPECT_TRUE(demo->windowTitle().endsWith(QLatin1String("(read-only)"))) << qPrintable(demo->windowTitle());
    EXPECT_TRUE(status().contains(QLatin1String("is in use by"))) << qPrintable(status());

    queueLength(true);
    press("btnLength");
    EXPECT_TRUE(status().contains(QLatin1String("It is open read-only here"))) << qPrintable(status());
    EXPECT_EQ(test::readFile(book), bytes);
    // The new quantity is in the session's memory, while the bytes compared just above show that
    // nothing reached the file.
    EXPECT_EQ(demo->session().Book.Cells.at(QStringLiteral("Sheet1!$C$5")).Quantity, 16);

    const QString elsewhere = QDir(home.path()).filePath(QStringLiteral("mine.zxwb"));
    driver.queue(QStringLiteral("save as"), TZorvexModalDriver::file(elsewhere));
    press("btnSaveAs");
    EXPECT_EQ(status(), QStringLiteral("Saved as ") + elsewhere);
    // Loaded afresh from disk, so this proves that the cell was written and not merely kept in the
    // session.
    EXPECT_EQ(TZorvexWorkbook::load(elsewhere).Cells.at(QStringLiteral("Sheet1!$C$5")).Quantity, 16);
    EXPECT_FALSE(demo->windowTitle().endsWith(QLatin1String("(read-only)"))) << qPrintable(demo->windowTitle());
    EXPECT_EQ(test::readFile(book), bytes);
}

TEST_F(HostDemo, AReadOnlyWorkbookOfAnotherDrawingOpensReadOnlyAndGainsTheDrawingHereOnly)
{
    newWorkbook({ Scan });
    // Here the file's own permissions bar writing and no other host holds it, so the status gives
    // a different reason from the test before.
    ASSERT_TRUE(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray bytes = test::readFile(book);
    openDemo(Flange);
    EXPECT_TRUE(demo->windowTitle().endsWith(QLatin1String("(read-only)"))) << qPrintable(demo->windowTitle());
    EXPECT_EQ(status(), book + QStringLiteral(" is read-only: the workbook is not saved."));
    // The workbook lists only the scan, so the flange in the list was added by opening it; the
    // unchanged bytes show that the addition stays in memory.
    EXPECT_TRUE(listed().startsWith(QLatin1String("qcad_flange_A3.pdf"))) << qPrintable(listed());
    EXPECT_EQ(test::readFile(book), bytes);
    // The checks since the demo opened are EXPECTs, which do not end the test, so the write
    // permission is given back even when one of them fails.
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
}
