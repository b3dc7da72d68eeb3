/*
 * Runs both busy dialogs, the styled one and the plain one, with work supplied as a callback.
 * Execute shows the box modally and calls the work on the interface thread while the box is open,
 * so most checks sit inside the callback. The work ends the box with CloseDialog, by returning or
 * by throwing, and each way leaves a different state behind. Progress and similar settings live in
 * the runner, so they can be set before a box exists and outlast it.
 */
#include "foundation/busy_dialog.h"

#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace zorvex;

namespace {

// A fixed 96 dpi screen keeps the pixel sizes and the stored placement free of scaling.
class BusyDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 }); }
    void TearDown() override { ScreenInfo::setOverride(std::nullopt); }

    test::ModalWatchdog watchdog;
};

} // namespace

TEST_F(BusyDialogTest, WithoutWorkNothingIsShown)
{
    TAdvBusyDialog styled;
    try {
        styled.Execute();
        FAIL() << "no exception";
    } catch (const eNoExecuteException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Busy Dialog OnExecute not assigned."));
    }
    // The styled runner refuses before it has built a box. The plain one has its form from the
    // start, so there the check is that it stayed hidden.
    EXPECT_EQ(styled.Form(), nullptr);
    TBusyDialog plain;
    EXPECT_THROW(plain.Execute(), eNoExecuteException);
    EXPECT_FALSE(plain.Form()->isVisible());
}

TEST_F(BusyDialogTest, TheWorkRunsInTheShowingBoxOnTheInterfaceThread)
{
    TAdvBusyDialog busy;
    busy.Tag = 4;
    busy.SetProgressMax(10);
    busy.SetProgressVisible(true);
    int runs = 0;
    busy.OnExecute = [&](TSender sender) {
        ++runs;
        TdlgAdvBusy* box = busy.BusyForm();
        // Inside the callback a failed ASSERT leaves only the lambda; Execute then ends the box as
        // it does for work that returns.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(sender, box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Calculating"));
        EXPECT_EQ(box->property("Tag").toInt(), 4);
        EXPECT_TRUE(box->Core.Hourglass->Running());
        // The steps run inside one callback, so the gauge is updated directly by SetProgress
        // rather than by a later event.
        for (int step = 1; step <= 5; ++step)
            busy.SetProgress(step);
        EXPECT_EQ(busy.GetProgress(), 5);
        EXPECT_EQ(box->Core.Gauge->value(), 5);
        EXPECT_EQ(box->Core.Gauge->maximum(), 10);
        EXPECT_TRUE(box->Core.Gauge->isVisible());
        busy.SetStatusMessage(QStringLiteral("Loading page 2"));
        EXPECT_TRUE(box->Core.lblStatus->isVisible());
        EXPECT_EQ(busy.GetStatusMessage(), QStringLiteral("Loading page 2"));
        busy.SetStatusMessage(QString());
        EXPECT_FALSE(box->Core.lblStatus->isVisible()) << "an empty status hides the line";
        // Lets go of the box, so Form() is null at once and box must not be used after this line.
        busy.CloseDialog();
        EXPECT_EQ(busy.Form(), nullptr) << "the next run gets a new box";
    };
    EXPECT_TRUE(busy.Execute());
    EXPECT_EQ(runs, 1);
    // The box is gone by now; the value comes from the runner.
    EXPECT_EQ(busy.GetProgress(), 5) << "remembered for the next run";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(BusyDialogTest, CancelAsksTheWorkToStopAndTheRunReportsIt)
{
    TAdvBusyDialog busy;
    busy.SetCancelVisible(true);
    busy.OnExecute = [&](TSender) {
        TdlgAdvBusy* box = busy.BusyForm();
        EXPECT_FALSE(busy.GetCancelled());
        // Cancel stands in the middle of the panel, not at its right end.
        EXPECT_EQ(box->btnCancel->x(), (box->pnlButtons->width() - box->btnCancel->width()) / 2) << "centred";
        // Cancelling is a request: the flag is set, the notice appears and the button goes, but
        // the box stays until the work ends it.
        QTest::mouseClick(box->btnCancel, Qt::LeftButton);
        EXPECT_TRUE(busy.GetCancelled());
        EXPECT_TRUE(box->Core.lblCancelling->isVisible());
        EXPECT_EQ(box->Core.lblCancelling->text(), QStringLiteral("Cancelling. Please be patient."));
        EXPECT_FALSE(box->btnCancel->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(box->isVisible()) << "only the work ends the box";
        // close() is refused as Escape was, so the user cannot take the box away from running
        // work.
        box->close();
        EXPECT_TRUE(box->isVisible());
        busy.CloseDialog();
    };
    // CloseDialog ended this run as it would a finished one; the cancel flag alone turns the
    // result to false.
    EXPECT_FALSE(busy.Execute()) << "a cancelled run is no success";

    TBusyDialog plain;
    plain.SetCancelVisible(true);
    plain.OnExecute = [&](TSender) {
        QTest::mouseClick(plain.Form()->Core.btnCancelRun, Qt::LeftButton);
        EXPECT_TRUE(plain.GetCancelled());
        plain.CloseDialog();
    };
    EXPECT_FALSE(plain.Execute());
}

TEST_F(BusyDialogTest, WorkThatReturnsWithoutClosingEndsTheBox)
{
    TAdvBusyDialog busy;
    busy.OnExecute = [](TSender) {};
    EXPECT_TRUE(busy.Execute());
    // A box that ends because the work returned is hidden but kept, while CloseDialog drops it.
    // The second Execute uses the kept one.
    ASSERT_NE(busy.Form(), nullptr);
    EXPECT_FALSE(busy.Form()->isVisible());
    EXPECT_TRUE(busy.Execute()) << "the kept box runs again";

    TBusyDialog plain;
    plain.OnExecute = [](TSender) {};
    EXPECT_TRUE(plain.Execute());
    EXPECT_FALSE(plain.Form()->isVisible());
}

TEST_F(BusyDialogTest, AnExceptionOfTheWorkReachesTheCallerAfterTheBoxClosed)
{
    TAdvBusyDialog busy;
    QWidget* box = nullptr;
    busy.OnExecute = [&](TSender) {
        // Remembered here so that its state can be read after the throw. The pointer stays usable
        // because CloseDialog was not called.
        box = busy.BusyForm();
        throw Exception(QStringLiteral("Unable to load drawing."));
    };
    try {
        busy.Execute();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to load drawing."));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isVisible());
        // The failed run leaves mrAbort on the box and counts as cancelled.
        EXPECT_EQ(static_cast<QDialog*>(box)->result(), mrAbort);
        EXPECT_TRUE(busy.GetCancelled());
    }

    TBusyDialog plain;
    // An exception outside the program's own Exception class keeps its type on the way through the
    // modal run.
    plain.OnExecute = [](TSender) { throw std::runtime_error("disk full"); };
    EXPECT_THROW(plain.Execute(), std::runtime_error);
    EXPECT_FALSE(plain.Form()->isVisible());
    EXPECT_EQ(plain.Form()->result(), mrAbort);
}

TEST_F(BusyDialogTest, ASecondRunOnAShowingBoxIsRefused)
{
    TAdvBusyDialog busy;
    int runs = 0;
    bool nested = true;
    busy.OnExecute = [&](TSender) {
        ++runs;
        // The inner call returns false at once, without running the work again and without closing
        // the outer box. nested starts as true, so the false comes from this call.
        nested = busy.Execute();
        EXPECT_TRUE(busy.BusyForm()->isVisible());
        busy.CloseDialog();
    };
    EXPECT_TRUE(busy.Execute());
    EXPECT_FALSE(nested);
    EXPECT_EQ(runs, 1);

    TBusyDialog plain;
    runs = 0;
    plain.OnExecute = [&](TSender) {
        ++runs;
        nested = plain.Execute();
        plain.CloseDialog();
    };
    EXPECT_TRUE(plain.Execute());
    EXPECT_FALSE(nested);
    EXPECT_EQ(runs, 1);
}

TEST_F(BusyDialogTest, TheCancelRowGrowsTheBoxOnce)
{
    TBusyDialog plain;
    plain.OnExecute = [&](TSender) {
        QDialog* box = plain.Form();
        const int without = box->height();
        plain.SetCancelVisible(true);
        const int with = box->height();
        // The row adds 49 pixels. Setting the same value again must not add them twice, and
        // switching it off takes exactly these 49 away.
        EXPECT_EQ(with, without + 49);
        plain.SetCancelVisible(true);
        EXPECT_EQ(box->height(), with);
        plain.SetCancelVisible(false);
        EXPECT_EQ(box->height(), without);
        plain.CloseDialog();
    };
    EXPECT_TRUE(plain.Execute());

    TAdvBusyDialog styled;
    styled.OnExecute = [&](TSender) {
        QDialog* box = styled.BusyForm();
        const int without = box->height();
        styled.SetCancelVisible(true);
        const int with = box->height();
        // For the styled box only growth is required, not a pixel count.
        EXPECT_GT(with, without);
        styled.SetCancelVisible(true);
        EXPECT_EQ(box->height(), with);
        styled.CloseDialog();
    };
    EXPECT_TRUE(styled.Execute());
}

TEST_F(BusyDialogTest, ProgressIsRememberedBeforeTheFirstRun)
{
    TAdvBusyDialog busy;
    busy.SetProgressMax(100);
    // No box exists yet, so the runner keeps the values and answers the getters itself. The next
    // box starts from them, with its gauge at 7.
    busy.SetProgress(7);
    busy.SetProgressVisible(true);
    EXPECT_EQ(busy.GetProgress(), 7);
    EXPECT_EQ(busy.GetProgressMax(), 100);
    EXPECT_TRUE(busy.GetProgressVisible());
    EXPECT_FALSE(busy.GetCancelled());
    EXPECT_TRUE(busy.GetStatusMessage().isEmpty());
    busy.OnExecute = [&](TSender) {
        EXPECT_EQ(busy.BusyForm()->Core.Gauge->value(), 7);
        busy.CloseDialog();
    };
    EXPECT_TRUE(busy.Execute());
}

TEST_F(BusyDialogTest, UseTimerPacesEachProgressStep)
{
    TAdvBusyDialog busy;
    busy.UseTimer = true;
    busy.TimerInterval = 20;
    busy.SetProgressMax(10);
    qint64 elapsed = 0;
    busy.OnExecute = [&](TSender) {
        QElapsedTimer clock;
        clock.start();
        for (int step = 1; step <= 10; ++step)
            busy.SetProgress(step);
        elapsed = clock.elapsed();
        busy.CloseDialog();
    };
    EXPECT_TRUE(busy.Execute());
    // Ten steps of 20 ms take at least 200 ms. There is no upper limit, since a busy machine may
    // take longer.
    EXPECT_GE(elapsed, 10 * 20);
    EXPECT_EQ(TAdvBusyDialog().TimerInterval, 500);
}

TEST_F(BusyDialogTest, ThePlainBoxTakesItsCaption)
{
    TBusyDialog plain;
    plain.DialogCaption = QStringLiteral("Rotating");
    plain.OnExecute = [&](TSender sender) {
        // The work receives the box as sender, not the runner.
        EXPECT_EQ(sender, plain.Form());
        EXPECT_EQ(plain.Form()->windowTitle(), QStringLiteral("Rotating"));
        plain.SetStatusMessage(QStringLiteral("Page 1"));
        EXPECT_EQ(plain.GetStatusMessage(), QStringLiteral("Page 1"));
        plain.CloseDialog();
    };
    EXPECT_TRUE(plain.Execute());
}

TEST_F(BusyDialogTest, TheStyledBoxKeepsItsPlacementButNeverOpensMaximized)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Zorvex.ini"));
    // WindowState 2 asks for a maximized window; the run has to use the placement but ignore this
    // state.
    test::writeFile(ini, "[Busy Dialog]\nTop=100\nLeft=200\nWidth=500\nHeight=320\nWindowState=2\n");
    TAdvBusyDialog busy;
    busy.SetINIFile(ini);
    busy.SetINISection(QStringLiteral("Busy Dialog"));
    busy.OnExecute = [&](TSender) {
        QDialog* box = busy.BusyForm();
        EXPECT_EQ(box->geometry(), QRect(200, 100, 500, 320));
        EXPECT_FALSE(box->windowState().testFlag(Qt::WindowMaximized));
        // Moved during the work, so the values read back below can come only from the save at the
        // end of the run.
        box->setGeometry(210, 110, 520, 330);
        busy.CloseDialog();
    };
    EXPECT_TRUE(busy.Execute());
    // Opened after Execute has returned, when the new placement is in the file. The state is now
    // 0, so the old 2 does not survive.
    const IniFile stored(ini);
    const QString section = QStringLiteral("Busy Dialog");
    EXPECT_EQ(stored.readInteger(section, QStringLiteral("Left"), 0), 210);
    EXPECT_EQ(stored.readInteger(section, QStringLiteral("Width"), 0), 520);
    EXPECT_EQ(stored.readInteger(section, QStringLiteral("WindowState"), -1), 0);
    EXPECT_EQ(stored.readInteger(section, QStringLiteral("Last Screen Pixels per Inch"), 0), 96);
}
