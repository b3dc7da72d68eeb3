// The digitizer interface over the real multi-drawing takeoff window, as the control creates it.
#include "com_control/osm_window_adapter.h"

#include "com_control/digif_osm_adapters.h"
#include "drawing_manager/frm_adv_print_prvw_osm.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/screen_info.h"
#include "platform/pdf/pdf_renderer.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_windows/dlg_adv_scale_dist.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "takeoff_windows/takeoff_arithmetic.h"
#include "tests/foundation/modal_helper.h"
#include "tests/pdf_text_builder.h"
#include "tests/test_support.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/open_file_types.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace zorvex;

namespace {

// The tests share process-wide state: geometry settings, screen metrics, locale and the adapter
// factories. SetUp fixes these to known values. A test then calls make(), asserts that adapter is
// set, and works on the window through it.
class OSMWindowAdapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        GKernel::ResetGeomState();
        GKernel::SetGeomTolerance(1e-12);
        // A fixed screen of 1920 by 1080 at 96 dpi keeps window sizes and scaling independent of
        // the machine running the test.
        ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
        // The order matters: the factories are saved before they are emptied, and emptied before
        // registering, so what a test finds there was put in by RegisterOSMAdapters alone.
        saved_ = TKroOSMFactories::Defaults();
        TKroOSMFactories::Defaults() = TKroOSMFactories {};
        RegisterOSMAdapters();
    }
    void TearDown() override
    {
        // The hook may hold references to a finished test's local variables, so it must be gone
        // before another preview is created.
        TKroOSMPrintPreviewAdapter::OnCreated() = {};
        TKroOSMFactories::Defaults() = saved_;
        ScreenInfo::setOverride(std::nullopt);
        GKernel::ResetGeomState();
    }

    // Creates the digitizer and readies its window. If the window is not the expected adapter, the
    // digitizer is returned unprepared with adapter null, which is why callers assert adapter
    // first. The pointer is borrowed from the digitizer, so the returned object has to be kept
    // while adapter is used.
    std::unique_ptr<TKroAdvDigitizer_InterfaceOSM> make()
    {
        auto digitizer = std::make_unique<TKroAdvDigitizer_InterfaceOSM>();
        adapter = dynamic_cast<TKroOSMTakeoffWindowAdapter*>(digitizer->MultiWindow());
        if (!adapter)
            return digitizer;
        TfrmAdvOSTakeoffMulti& w = adapter->Window();
        // The settings file lies in the test's own data folder and is named before Loaded() and
        // RestoreSettingsOnce(), so a user's real settings do not take part.
        w.SetINIFile(QDir(home.path()).filePath(QStringLiteral("Zorvex.ini")));
        w.SetINISection(QStringLiteral("Main"));
        w.resize(1200, 900);
        // Messages are recorded as "caption|text" and answered with OK instead of opening a box
        // that would block the run. Tests expecting a quiet run check that the list is empty.
        digitizer->OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons,
                                        int, TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
        digitizer->Loaded();
        // The window reads its settings once; accepting is suppressed after that.
        w.RestoreSettingsOnce();
        w.OSSettings().SuppressAcceptDrawing = true;
        return digitizer;
    }

    // A click at a drawing point, where the window shows it.
    TKroRealPoint clickAt(double X, double Y)
    {
        TfrmAdvOSTakeoffMulti& w = adapter->Window();
        QWidget* target = w.LEADViewer->PaintBox();
        const QPoint at = w.GetScaledPoint(X, Y);
        // The pressed buttons differ from the button that caused the event: Qt lists the left
        // button as held during the press, but no longer on its release. sendEvent delivers at
        // once, so the click has been handled when the loop ends.
        for (QEvent::Type type : { QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        }
        // The screen has whole pixels only, so the point hit can differ slightly from X and Y.
        // Turning the pixel back into a drawing point gives the value the window worked with.
        return w.ScreenToDrawing(at);
    }

    // A click as the user makes it: the pointer moves onto the drawing point, then the button goes
    // down and up. Answers the drawing point as stored (thousandths of a pixel).
    TKroRealPoint userClick(double X, double Y)
    {
        TfrmAdvOSTakeoffMulti& w = adapter->Window();
        QWidget* target = w.LEADViewer->PaintBox();
        const QPoint at = w.GetScaledPoint(X, Y);
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        // The pixel is turned back into a drawing point and rounded as the stored point is:
        // 400.12345 becomes 400123.45, then 400123, then 400.123.
        const TKroRealPoint p = w.ScreenToDrawing(at);
        return { std::round(p.X * 1000) / 1000, std::round(p.Y * 1000) / 1000 };
    }

    test::ScopedDataHome home;
    test::ModalWatchdog watchdog { 60000 };
    // Null until make() finds the window; each further call to make() points it at the new
    // digitizer's adapter.
    TKroOSMTakeoffWindowAdapter* adapter = nullptr;
    QStringList messages;
    TKroOSMFactories saved_;
};

} // namespace

TEST_F(OSMWindowAdapter, RegisteringMakesTheMultiDrawingWindowTheDefault)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(digitizer->OSWindow(), &adapter->Window());
    EXPECT_FALSE(digitizer->DrawingLoaded());
    // With no drawing loaded there is nothing to select, which is answered with -1, and no cell to
    // print.
    EXPECT_EQ(adapter->digitize_SelectDrawing(0), -1);
    QString buffer;
    QString cell;
    EXPECT_FALSE(adapter->GetNextPrintCell(buffer, cell));
    // Settings the interface sets reach the window.
    adapter->SetRubberBandWidth(3);
    EXPECT_EQ(adapter->Window().RubberbandWidth(), 3);
    adapter->SetUseVector(true);
    EXPECT_TRUE(adapter->Window().UseVector());
}

TEST_F(OSMWindowAdapter, TheInterfaceReachesTheWindowsOwnPartsAndFlags)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    TfrmAdvOSTakeoffMulti& w = adapter->Window();
    // Checked on its own first, since the comparison below would also hold if both handles were
    // zero.
    EXPECT_NE(digitizer->Handle(), quintptr(0));
    EXPECT_EQ(digitizer->Handle(), quintptr(w.winId()));
    EXPECT_EQ(digitizer->SelectColorDlg(), w.SelectColorDlg1.get());
    // The open dialog: the adapter's own, one the control lends, and none giving back the own.
    EXPECT_EQ(digitizer->OpenDialog(), &adapter->OpenDialog());
    // The lent dialog is a local declared after the digitizer and so is destroyed before it.
    // SetOpenDialog(nullptr) below has to take it back while it still exists.
    TdlgShellOpenAdv lent;
    digitizer->SetOpenDialog(&lent);
    EXPECT_EQ(w.OpenDialog(), &lent);
    EXPECT_EQ(digitizer->OpenDialog(), &lent);
    digitizer->SetOpenDialog(nullptr);
    EXPECT_EQ(w.OpenDialog(), &adapter->OpenDialog());
    // Both values are tried, so a setter that does nothing cannot pass by matching the default.
    for (const bool value : { true, false }) {
        digitizer->SetUseAutoScale(value);
        EXPECT_EQ(digitizer->UseAutoScale(), value);
    }
    // CAD scaling follows the kind of drawing shown.
    const struct {
        const char* file;
        bool cad;
    } drawings[] = {
        { "dxf/qcad_flange_ac2013.dxf", true },
        { "pdf/qcad_flange_A3.pdf", false },
    };
    // The DXF comes first and the PDF second on the same digitizer, which shows that the flag is
    // also switched off again when the kind of drawing changes.
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.file);
        ASSERT_TRUE(digitizer->Digitize_OpenDrawingFile(test::corpusPath(QString::fromLatin1(d.file)), 1, false));
        EXPECT_EQ(digitizer->CADScaling(), d.cad);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(OSMWindowAdapter, TheCorpusPdfOpensAndAnAreaIsTakenOffByClicks)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    const QString file = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    ASSERT_TRUE(digitizer->Digitize_OpenDrawingFile(file, 1, false));
    EXPECT_TRUE(digitizer->DrawingLoaded());
    EXPECT_EQ(digitizer->FileName(), file);
    EXPECT_EQ(digitizer->Page(), 1);

    digitizer->SetSRC(QStringLiteral("Sheet1!$C$6"));
    digitizer->SetUnits(1);
    digitizer->SetScale(QStringLiteral("1/4\""));
    // A quarter inch stands for one foot, so the factor is 12 / 0.25 = 48.
    ASSERT_DOUBLE_EQ(digitizer->Factor(), 48);

    std::vector<TKroRealPoint> drawn;
    TfrmAdvOSTakeoffMulti& w = adapter->Window();
    // Digitize_Area does not return until the window is closed, so the user's part has to be
    // queued beforehand. The timer fires once the event loop runs inside that call.
    QTimer::singleShot(0, &w, [&] {
        for (auto [x, y] : { std::pair { 400.0, 400.0 }, { 800.0, 400.0 }, { 800.0, 600.0 }, { 400.0, 600.0 } })
            drawn.push_back(clickAt(x, y));
        // The area is closed before the window; these two steps stand for the user finishing the
        // takeoff and leaving.
        w.actCloseArea_EndLine->trigger();
        w.actClose->trigger();
    });
    // A start value no area can have, so a result that was not written shows up.
    double area = -1;
    ASSERT_EQ(digitizer->Digitize_Area(area), mrOk);
    ASSERT_EQ(drawn.size(), 4u);
    // The shoelace area of the points kept, in square feet at the drawing's resolution.
    double twice = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const TKroRealPoint& a = drawn[i];
        // The index wraps, so the last corner is paired with the first and the outline is closed.
        const TKroRealPoint& b = drawn[(i + 1) % drawn.size()];
        // For the exact points (400,400), (800,400), (800,600) and (400,600) the terms are
        // -160000, 160000, 240000 and -80000. They add up to 160000, twice the 400 by 200
        // rectangle.
        twice += a.X * b.Y - b.X * a.Y;
    }
    const TKroAdvDrawListN& e = w.DrawListN();
    ASSERT_GT(e.DpiX(), 0);
    // Square pixels become square inches on the sheet, then real square inches through the factor
    // on both axes. At 100 dpi, 80000 square pixels are 8 square inches, times 48 * 48 is 18432,
    // and over 144 that is 128 square feet.
    const double sqIn = std::abs(twice) / 2 / (double(e.DpiX()) * e.DpiY()) * 48 * 48;
    // The tolerance is taken from the area in square inches, so it amounts to 0.000144 of the
    // result in square feet.
    EXPECT_NEAR(area, sqIn / 144, 1e-6 * sqIn);
    EXPECT_GT(area, 0);
    EXPECT_TRUE(digitizer->compressDrawing().contains(QStringLiteral("OS"))) << digitizer->compressDrawing().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(OSMWindowAdapter, TheHostsRoadOpensScalesMeasuresAndPrintsTheCorpusPdf)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    TfrmAdvOSTakeoffMulti& w = adapter->Window();
    const QString file = test::corpusPath(QStringLiteral("pdf/qcad_flange_A3.pdf"));
    ASSERT_TRUE(digitizer->Digitize_OpenDrawingFile(file, 1, false));
    const double dpi = w.DrawListN().DpiX();
    ASSERT_GT(dpi, 0);
    // Both shortcuts are noted before the run and must not be empty; otherwise finding them empty
    // during the run and unchanged after it would prove nothing.
    const QKeySequence deleteLast = w.actDeleteLast->shortcut();
    const QKeySequence closeArea = w.actCloseArea_EndLine->shortcut();
    ASSERT_FALSE(deleteLast.isEmpty());
    ASSERT_FALSE(closeArea.isEmpty());

    // Scale: the prompt is confirmed, two points a known distance apart are clicked and the
    // distance typed is 4 % longer than a quarter inch to the foot gives.
    QStringList prompts;
    // A box may be deleted while it is remembered here. QPointer then turns null, so a later box
    // at the same address is not taken for one already counted.
    QList<QPointer<QWidget>> asked;
    TKroRealPoint a, b;
    bool clicked = false;
    double typed = 0;
    QKeySequence deleteLastDuringRun, closeAreaDuringRun;
    QTimer poll;
    // Digitize_Scale_N runs its own modal loops, so the user's part is played from a timer that
    // looks at whichever window is modal now. The prompt is confirmed, then the two points are
    // clicked in the window, then the distance is typed. With no modal window none of the branches
    // applies.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* prompt = qobject_cast<TdlgAdvMessage*>(modal)) {
            // A box still showing from the last poll is the same question.
            if (!asked.contains(prompt)) {
                prompts << prompt->Message();
                asked << prompt;
            }
            QTest::mouseClick(prompt->btnOK, Qt::LeftButton);
        } else if (auto* distance = qobject_cast<TdlgAdvScaleDist*>(modal)) {
            const double inches = std::hypot(b.X - a.X, b.Y - a.Y) / dpi;
            // Sheet inches times the wanted factor, over 12, gives feet, rounded to the four
            // decimals that are typed. Ten inches would give 10 * 48 * 1.04 / 12 = 41.6.
            typed = std::round(inches * 48 * 1.04 / 12 * 10000) / 10000;
            // Emptied first, so the typed digits do not join a number already in the field.
            distance->numDistance->clear();
            QTest::keyClicks(distance->numDistance, QString::number(typed, 'f', 4));
            QTest::mouseClick(distance->btnOK, Qt::LeftButton);
        } else if (modal == &w && !prompts.isEmpty() && !clicked) {
            // Set before the clicks, so that a timer tick handled while they are being delivered
            // cannot start the pair again.
            clicked = true;
            // The shortcuts are read while the scale run is active and before the clicks that can
            // end it.
            deleteLastDuringRun = w.actDeleteLast->shortcut();
            closeAreaDuringRun = w.actCloseArea_EndLine->shortcut();
            a = userClick(300, 300);
            b = userClick(1900, 300);
        }
    });
    // Started before the call below, which does not return until the timer has answered its
    // windows.
    poll.start(5);
    int units = 1;
    QString scale;
    double factor = 0;
    double skew = -1;
    ASSERT_EQ(digitizer->Digitize_Scale_N(units, scale, factor, skew), mrOk);
    // Stopped before the next takeoff, where the timer would otherwise go on confirming message
    // boxes and hide an unexpected one.
    poll.stop();
    // The distance is set in the distance dialog's branch only, so a value above zero shows that
    // the dialog appeared.
    ASSERT_GT(typed, 0);
    EXPECT_EQ(prompts, QStringList { QStringLiteral("Digitize 2 points a known distance apart.") });
    const double inches = std::hypot(b.X - a.X, b.Y - a.Y) / dpi;
    EXPECT_EQ(units, 1);
    EXPECT_NEAR(factor, KnownDistanceFactor(typed, inches, 1), 1e-9 * factor);
    // A second check that does not rely on KnownDistanceFactor: 48 * 1.04 is 49.92, and the slack
    // covers the rounding of the typed distance.
    EXPECT_NEAR(factor, 48 * 1.04, 0.01);
    // The text still names the quarter inch scale while the factor carries the measured 49.92, so
    // a caller has to hand on both.
    EXPECT_EQ(scale, QStringLiteral("1/4\""));
    // Both clicks were made at the same height, so the line between them has no slope.
    EXPECT_NEAR(skew, 0, 1e-9);
    // The run took both shortcuts away and gave them back.
    EXPECT_TRUE(deleteLastDuringRun.isEmpty());
    EXPECT_TRUE(closeAreaDuringRun.isEmpty());
    EXPECT_EQ(w.actDeleteLast->shortcut(), deleteLast);
    EXPECT_EQ(w.actCloseArea_EndLine->shortcut(), closeArea);
    // The scale run leaves the interface on "**"; the host names its cell again.
    EXPECT_EQ(digitizer->SRC(), QStringLiteral("**"));

    const QString cell = QStringLiteral("Sheet1!$C$6");
    // As the control does before a measuring command: the cell's drawing, then the cell.
    digitizer->SetDrawingIndex(0);
    digitizer->SetSRC(cell);
    digitizer->SetScale(scale);
    // Set after the scale, because naming 1/4" alone gives the factor 48, as the test before
    // shows, and would replace the measured 49.92.
    digitizer->SetFactor(factor);
    std::vector<TKroRealPoint> drawn;
    bool openBeforeEnter = false;
    bool closedByEnter = false;
    QTimer::singleShot(0, &w, [&] {
        for (auto [x, y] : { std::pair { 400.0, 400.0 }, { 1600.0, 400.0 }, { 1600.0, 1000.0 }, { 400.0, 1000.0 } })
            drawn.push_back(userClick(x, y));
        // Enter closes the area: its shortcut works again after the scale run.
        openBeforeEnter = !w.DrawListN().compressDrawing().contains(QStringLiteral("\r\n3,4,"));
        // The record "3,4," is the one that closes an area. It is looked for before and after the
        // key, so the change can be put down to Enter and not to the fourth click.
        QTest::keyClick(&w, Qt::Key_Return);
        closedByEnter = w.DrawListN().compressDrawing().contains(QStringLiteral("\r\n3,4,"));
        w.actClose->trigger();
    });
    double area = -1;
    ASSERT_EQ(digitizer->Digitize_Area(area), mrOk);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(openBeforeEnter);
    EXPECT_TRUE(closedByEnter);
    double twice = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        twice += drawn[i].X * drawn[(i + 1) % 4].Y - drawn[(i + 1) % 4].X * drawn[i].Y;
    const double sheetSqIn = std::abs(twice) / 2 / (dpi * dpi);
    // One sheet inch is factor / 12 feet, here about 49.92 / 12 = 4.16, so one square inch on the
    // sheet stands for about 17.3 square feet.
    const double sqFt = sheetSqIn * (factor / 12) * (factor / 12);
    EXPECT_NEAR(area, sqFt, 1e-6 * sqFt);

    // The cell text names the scale and holds the four corners and the closing point.
    const QString text = digitizer->compressDrawing();
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6) << text.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(",1/4\",")) && lines[0].endsWith(QStringLiteral(",OS")))
        << lines[0].toStdString();
    QStringList points;
    // The first two lines describe the cell, so the points start at the third. Only the first two
    // fields of each are kept, which tell the kind of record without its coordinates.
    for (const QString& line : lines.mid(2))
        points << line.section(QLatin1Char(','), 0, 1);
    // The first corner is written as 3,1, the other three as 3,3, and the closing point as 3,4.
    EXPECT_EQ(points, (QStringList { "3,1", "3,3", "3,3", "3,3", "3,4" })) << text.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // Print that cell as the host does and export the page through the preview's PDF button.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("flange.pdf"));
    // The hook has to be in place before PrintInitiate, which creates the preview. It stands in
    // for a printer: 5100 by 6600 dots at 600 per inch is a sheet of 8.5 by 11 inches. The file
    // name and the messages are answered here too, so no further dialog stops the run.
    TKroOSMPrintPreviewAdapter::OnCreated() = [&](TfrmAdvPrintPrvwOSM& form) {
        TKroPrinterDescription letter;
        letter.ResolutionX = letter.ResolutionY = 600;
        letter.PhysicalWidth = 5100;
        letter.PhysicalHeight = 6600;
        form.PrinterOverride = letter;
        form.SuppressScaleMessage = true;
        form.OnSavePDFName = [pdf] { return pdf; };
        form.OnMessageEvent = [this](const QString& caption, const QString& text, TMsgDlgType, TMsgDlgButtons, int,
                                  TMsgDlgBtn, int& result, TSender) {
            messages << caption + u'|' + text;
            result = mrOk;
        };
    };
    digitizer->SetJob(QStringLiteral("Flange"));
    // The calls build on each other: PrintInitiate creates the preview, PrintSetup readies it,
    // PrintAppend hands over the cell, and Digitize_Print shows it. The preview is gone
    // afterwards.
    digitizer->PrintInitiate();
    ASSERT_NE(digitizer->Preview(), nullptr);
    digitizer->PrintSetup();
    digitizer->PrintAppend(text, cell);
    // A failing ASSERT inside the lambda leaves only the lambda, not the test. This flag, checked
    // after the print, tells whether the button was really reached.
    bool pressed = false;
    test::whenModal([&](QWidget* box) {
        auto* form = qobject_cast<TfrmAdvPrintPrvwOSM*>(box);
        ASSERT_NE(form, nullptr);
        QToolButton* button = nullptr;
        // sbPDF is an action, not a widget. The button showing it is searched for, so the click
        // takes the same way as the user's.
        for (QToolButton* b : form->findChildren<QToolButton*>())
            if (b->defaultAction() == form->sbPDF)
                button = b;
        ASSERT_NE(button, nullptr);
        form->grab().save(test::artefactPath(QStringLiteral("print/digitizer_road_pdf_preview.png")));
        QTest::mouseClick(button, Qt::LeftButton);
        pressed = true;
        // Closing the form ends its modal loop and lets Digitize_Print return.
        form->close();
    });
    QStringList cells { cell };
    EXPECT_EQ(digitizer->Digitize_Print(cells), 1);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(digitizer->Preview(), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    auto bytes = std::make_shared<const std::string>(test::readFile(pdf).toStdString());
    // Starts as Damaged, so Ok can only have been written by open().
    PdfRenderOpen status = PdfRenderOpen::Damaged;
    const std::unique_ptr<PdfRenderer> doc = PdfRenderer::open(bytes, std::string(), status);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(status, PdfRenderOpen::Ok);
    EXPECT_EQ(doc->pageCount(), 1);
    // The page carries ink: the drawing and its takeoff were printed, not an empty sheet.
    QImage page;
    QString error;
    // The size fits the sheet at 60 dpi: 8.5 * 60 = 510 and 11 * 60 = 660.
    ASSERT_TRUE(doc->renderPage(1, 60, QSize(510, 660), page, error)) << error.toStdString();
    page.save(test::artefactPath(QStringLiteral("print/digitizer_road_page.png")));
    int dark = 0;
    // Counts the pixels darker than middle grey; each comparison adds 0 or 1.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
}

namespace {

TEST_F(OSMWindowAdapter, TheWindowsPrintItemReachesTheOwnerWhichTakesItsCells)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    TfrmAdvOSTakeoffMulti& w = adapter->Window();
    w.DrawListN().SetSRC(QStringLiteral("Sheet1!$F$7"));
    QStringList refs;
    int prints = 0;
    adapter->OnPrint = [&] {
        ++prints;
        QString buffer;
        QString cell;
        // The limit of five ends the loop even if the adapter kept answering with cells, so such
        // an error shows as a wrong list and not as a hang.
        while (adapter->GetNextPrintCell(buffer, cell) && refs.size() < 5)
            refs << cell;
    };
    w.actFilePrint->trigger();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(refs, QStringList { QStringLiteral("F7") });
    // A second print starts from the first cell again.
    w.actFilePrint->trigger();
    // Each print adds one cell. If the position were not set back after the first print, the list
    // would still hold one.
    EXPECT_EQ(refs.size(), 2);
}

} // namespace

TEST_F(OSMWindowAdapter, TheOpenDialogOffersEveryDrawingTypeAndAnyPageOfATypedPdf)
{
    auto digitizer = make();
    ASSERT_NE(adapter, nullptr);
    TdlgShellOpenAdv& dialog = adapter->OpenDialog();
    QStringList types;
    for (int i = 0; i < dialog.TypeCb->count(); ++i)
        types << dialog.TypeCb->itemText(i);
    for (const char* type : { "Portable Document (*.pdf)", "Portable Network Graphics (*.png)", "JPEG (*.jpeg;*.jpg)",
             "Tagged Image File (TIFF) (*.tif;*.tiff)", "AutoCAD DXF (*.dxf)" })
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type << " in " << qPrintable(types.join(u'|'));
    // The dialog starts on the entry for all files, so a file of any listed type can be picked
    // without changing the type first.
    EXPECT_EQ(dialog.TypeCb->currentText(), QStringLiteral("All (*.*)"));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plans = QDir(folder.path()).filePath(QStringLiteral("plans.pdf"));
    // PDF drawing operators: line width 2, a path through four corners, closed and stroked. It
    // gives each of the three pages something visible for the preview.
    const std::string frame = "2 w 20 20 m 400 20 l 400 400 l 20 400 l h S";
    test::writeFile(plans, QByteArray::fromStdString(test::pagesPdf({ { frame }, { frame }, { frame } })));
    // Listing and preview finish while events are processed, so this keeps the loop turning until
    // the condition holds or ten seconds have passed. The condition is asked once more at the end,
    // so a timeout is answered with false.
    const auto waitFor = [](const std::function<bool()>& Done) {
        QElapsedTimer clock;
        clock.start();
        while (!Done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Done();
    };
    // Takes the place of the dialog's own modal run. It fills File and Page and returns the
    // dialog's result, which BrowseDrawingFile passes on to its caller.
    adapter->Window().RunOpenDialog = [&](TdlgShellOpenAdv& d, QString& File, int& Page) {
        d.show();
        d.activateWindow();
        // The keys below go to a field that needs the focus, and a widget gets that only in an
        // active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        d.FilenameEd->setFocus();
        // Typed as a person types it: the folder opens, then the name selects and previews the file.
        QTest::keyClicks(d.FilenameEd, folder.path() + u'/');
        // The folder must be read completely before the name is typed, as the name is looked up
        // among the files listed.
        EXPECT_TRUE(waitFor([&] { return !d.JamShellList1->Model()->Listing(); }));
        QTest::keyClicks(d.FilenameEd, QStringLiteral("plans.pdf"));
        EXPECT_TRUE(waitFor([&] { return d.btnOK->isEnabled(); }));
        EXPECT_TRUE(d.OpenPagesBtn->isEnabled());
        EXPECT_EQ(d.PageCount(), 3);
        // Neither page is the one the caller starts with, and the second goes backwards. Waiting
        // for the loaded page as well as the button keeps the wait from ending on the preview of
        // the page before.
        for (const int page : { 3, 2 }) {
            d.sePage->setValue(page);
            EXPECT_TRUE(waitFor([&] { return d.LoadedPageVector() == page && d.btnOK->isEnabled(); })) << page;
        }
        // The dialog for a person to look at, page 2 chosen.
        d.grab().save(test::artefactPath(QStringLiteral("com_control/open_dialog_pdf_page_2.png")));
        d.OpenButtonClick(0);
        File = d.FileName();
        Page = d.Page();
        return d.result();
    };
    QString file;
    // Starts at 1, so the 2 expected below must have come from the dialog.
    int page = 1;
    EXPECT_EQ(digitizer->BrowseDrawingFile(file, page, false, true), 1);
    EXPECT_EQ(file, plans);
    EXPECT_EQ(page, 2);
}

TEST_F(OSMWindowAdapter, TheOpenDialogsChoiceReachesTheCallerWhole)
{
    // The control applies the project's defaults to every drawing when all files or all pages were
    // opened, so the window's answer must arrive as it is, not as chosen or not.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plan = QDir(folder.path()).filePath(QStringLiteral("plan.tif"));
    ASSERT_TRUE(QFile::copy(test::corpusPath(QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif")), plan));
    // Two drawings lie in the folder, so opening all files can be told from opening the chosen
    // one.
    ASSERT_TRUE(QFile::copy(plan, QDir(folder.path()).filePath(QStringLiteral("site.tif"))));
    // 0 is a cancelled dialog, 1 a single file and 2 all files of the folder.
    for (const int answer : { 0, 1, 2 }) {
        SCOPED_TRACE(answer);
        // A new digitizer for each answer, so the count of drawings below starts from none.
        auto digitizer = make();
        ASSERT_NE(adapter, nullptr);
        adapter->Window().RunOpenDialog = [&](TdlgShellOpenAdv& d, QString& File, int& Page) {
            // File and Page are filled in for the cancelled dialog too; the result alone tells
            // whether they count.
            File = plan;
            Page = 1;
            if (answer != 2)
                return answer == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
            // "All files" is the dialog's own choice, made on its list.
            d.SetFilter(QString::fromLatin1(ControlOpenFilter));
            d.SetFilterIndex(ControlOpenFilterIndex);
            d.show();
            d.OpenFolder(folder.path());
            QElapsedTimer clock;
            clock.start();
            // One pass before the first look at Listing(), so a listing that starts from the event
            // loop has a chance to begin and the loop does not end too early.
            QCoreApplication::processEvents();
            while (d.JamShellList1->Model()->Listing() && clock.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_TRUE(d.JamShellList1->SelectPath(plan));
            d.OpenButtonClick(2);
            File = d.FileName();
            return d.result();
        };
        QString file;
        int page = 1;
        EXPECT_EQ(digitizer->BrowseDrawingFile(file, page, false, true), answer);
        const int drawings = adapter->Window().DrawListN().DrawingListOS().DrawingCount();
        // Only opening all files puts drawings into the window's list, two here. For a single file
        // the name is just handed back and opening it is left to the caller.
        EXPECT_EQ(drawings, answer == 2 ? 2 : 0);
    }
}
