// The multi-drawing window's tests share the fixture and the drawing-making helpers below; at
// about 1,500 lines the file stays whole rather than split around them.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/adv_message_dialog.h"
#include "foundation/screen_info.h"
#include "platform/core/exception.h"
#include "platform/core/ini_file.h"
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_status.h"
#include "platform/imaging/tiff_writer.h"
#include "takeoff_model/drawing_entry.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/blank_sheets.h"
#include "takeoff_windows/dlg_adv_scale_dist.h"
#include "takeoff_windows/kro_band_overlay.h"
#include "takeoff_windows/takeoff_arithmetic.h"
#include "takeoff_windows/takeoff_multi_rules.h"
#include "takeoff_windows/takeoff_window_services.h"
#include "tests/foundation/modal_helper.h"
#include "tests/pdf_text_builder.h"
#include "tests/takeoff_windows/multi_window_fixture.h"
#include "tests/test_support.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_lmag_pan.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/custom_nav.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_jam_shell_list.h"
#include "viewers/kro_layer_panel.h"
#include "viewers/open_file_types.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zorvex;

namespace {

// Corpus files are shared between tests, so a test that replaces a drawing's contents first copies
// it into the fixture's folder.
QString corpus(const char* relative)
{
    return test::corpusPath(QString::fromLatin1(relative));
}

// A white two-level TIFF page of the given size at 200 dpi.
void writeWhiteTiff(const QString& path, int w, int h)
{
    QImage page(w, h, QImage::Format_Mono);
    // The pixels hold indexes into this table, so filling with 1 below means white. Swapping the
    // two entries would turn the page black.
    page.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    page.fill(1);
    QByteArray bytes;
    // A fatal assertion leaves just this helper, not the test that called it. The file is then not
    // written, and the caller's own check on opening it fails next.
    ASSERT_EQ(writeTiff(RasterBitmap(page, 1, 200, 200), bytes), RasterStatus::Success);
    test::writeFile(path, bytes);
}

using test::MessageCatcher;

// Drives a real window with mouse events sent straight to its viewers. StartFunction runs the
// window modally and returns when the run ends, so a test queues its clicks with a zero timer
// first; they are then carried out inside the run. The queued code has to finish by triggering
// actClose, which gives mrOk, or actCancel, since otherwise the run would go on waiting. Local
// variables captured by reference stay valid because StartFunction has not yet returned.
class MultiWindow : public test::MultiWindowFixture {
protected:
    // The base fixture prepares the window first, and the cell is started on it afterwards. Its
    // quarter inch scale means four feet to the inch, which the expected quantities below build
    // on.
    void SetUp() override
    {
        MultiWindowFixture::SetUp();
        startQuarterInchCell();
    }

    TKroCustomViewer* viewer() const { return window.SelectedViewer(); }
    // A sent event reaches exactly the widget it is given and is not passed down to a child under
    // the point. The target must therefore be the inner widget that handles the mouse, the paint
    // box of one viewer or the navigator of the other, and positions are in that widget's
    // coordinates.
    QWidget* mouseTarget() const
    {
        if (viewer() == window.LEADViewer)
            return window.LEADViewer->PaintBox();
        return window.DXFViewer->findChild<TKroCustomNav*>();
    }
    // The button argument of a Qt mouse event names the button that changed, and the buttons
    // argument the state afterwards. A move therefore carries no button, a press passes the left
    // button as held and a release passes none. Sending is synchronous: the handlers have finished
    // when this returns.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = mouseTarget();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    // The pointer arrives before it presses, as with a real mouse. A test can call ScreenToDrawing
    // for the same point straight afterwards, because the click has been handled by then.
    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, at, Qt::NoButton, mods);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
    }
    // A stored line is comma separated: its first field is the kind of point, the next two are the
    // drawing coordinates. Without a current list the result is empty, so a test sees no points
    // instead of a null pointer.
    QStringList lines() const
    {
        const TKroPointList* list = window.DrawListN().CurrentList();
        return list ? list->Lines() : QStringList();
    }
    // Loads a drawing the first time, as the open-drawing command does.
    bool open(const QString& file, int page = 1) { return window.LoadDrawingFile(file, page, false); }

    // Settings are read from this file when RestoreSettingsOnce is called, so a test has to write
    // it before that call.
    QString iniName = QDir(home.path()).filePath(QStringLiteral("Zorvex.ini"));
    // Loading corpus drawings under sanitizers on a loaded machine takes a while.
    test::ModalWatchdog watchdog { 180000 };
};

TEST_F(MultiWindow, EachKindOfDrawingLoadsIntoItsViewer)
{
    struct Case {
        const char* file;
        TKroViewerType type;
        bool cad;
    };
    const Case cases[] = {
        { "raster/pillow_pport_g4_scan_2548x3296.tif", tv_Raster, false },
        { "pdf/qcad_flange_A3.pdf", tv_Vector, false },
        { "dxf/qcad_flange_ac2013.dxf", tv_CAD, true },
    };
    // The same window takes the three files in turn, so the later rounds also check that the
    // viewer is exchanged when the kind of drawing changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(open(corpus(c.file)));
        EXPECT_TRUE(window.DrawingLoaded());
        const TKroAdvDrawListN& e = window.DrawListN();
        EXPECT_EQ(e.ViewerType(), c.type);
        EXPECT_EQ(window.CADScaling(), c.cad);
        EXPECT_EQ(viewer() == window.DXFViewer, c.cad);
        EXPECT_TRUE(viewer()->isVisibleTo(&window));
        // Pixel sizes and resolution are checked for the drawings shown in the raster viewer. The
        // width kept in the entry has to match what the viewer really loaded, because the takeoff
        // arithmetic works from the entry.
        if (!c.cad) {
            EXPECT_GT(e.DpiX(), 0);
            EXPECT_GT(e.SizeX(), 0);
            EXPECT_GT(e.SizeY(), 0);
            EXPECT_EQ(e.SizeX(), window.LEADViewer->SizeX());
        }
    }
}

TEST_F(MultiWindow, TheScanKeepsItsResolutionAndSize)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    EXPECT_EQ(window.DrawListN().SizeX(), 2548);
    EXPECT_EQ(window.DrawListN().SizeY(), 3296);
    EXPECT_EQ(window.DPI(), window.DrawListN().DpiX());
    // The longer side, 3296 pixels, is shorter than the 5000 for which MaxZoomForBitmap still
    // answers its cap, so the cap is expected here as well.
    EXPECT_DOUBLE_EQ(window.LEADViewer->VectorImage()->MaxZoom(), 400);
}

TEST_F(MultiWindow, AnAreaRunOnTheScanMeasuresTheClickedDrawingPoints)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    std::vector<TKroRealPoint> drawn;
    // Queued before StartFunction is called, so it runs once the window's own event loop is
    // turning. Called directly, the clicks would come before there is a run to take them.
    QTimer::singleShot(0, &window, [&] {
        const QPoint clicks[] = { { 100, 100 }, { 400, 110 }, { 420, 380 }, { 90, 350 } };
        for (QPoint p : clicks) {
            click(p);
            // The position is converted right after its click, while the view is still the one the
            // click was made in. A scroll or zoom in between would give another drawing point for
            // the same screen point.
            drawn.push_back(window.ScreenToDrawing(p));
        }
        // The area is closed first and the window second: the closing adds the fifth line checked
        // below, and actClose then accepts the takeoff with mrOk.
        window.actCloseArea_EndLine->trigger();
        window.actClose->trigger();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Area Takeoff"), taArea), mrOk);
    ASSERT_EQ(drawn.size(), 4u);
    // The points stored are the drawing points under the clicks, as the list keeps them.
    const QStringList stored = lines();
    ASSERT_EQ(stored.size(), 5);
    std::vector<TKroRealPoint> kept;
    for (int i = 0; i < 4; ++i) {
        const QStringList f = stored[i].split(QLatin1Char(','));
        kept.push_back({ f[1].toDouble(), f[2].toDouble() });
        // The list rounds coordinates to thousandths, so a stored value may differ from the
        // clicked one by up to half of that.
        EXPECT_NEAR(kept.back().X, drawn[std::size_t(i)].X, 1e-3);
        EXPECT_NEAR(kept.back().Y, drawn[std::size_t(i)].Y, 1e-3);
    }
    // The cross products of neighbouring corners add up to twice the signed area. The index wraps
    // round so that the last corner joins the first, and the absolute value makes the result
    // independent of the direction in which the corners were clicked.
    double twice = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const TKroRealPoint& a = kept[i];
        const TKroRealPoint& b = kept[(i + 1) % kept.size()];
        twice += a.X * b.Y - b.X * a.Y;
    }
    // Dividing square pixels by the squared resolution gives square inches on paper, and each inch
    // stands for four feet. A square of 200 by 200 pixels at 200 dots per inch is one square inch
    // and would measure 16 square feet. The area is computed from the stored points, not the
    // clicked ones, which is why the tolerance can be so small.
    const double dpi = window.DrawListN().DpiX();
    // Square inches on the sheet, four feet to the inch.
    const double expected = std::abs(twice) / 2 / (dpi * dpi) * (48.0 / 12) * (48.0 / 12);
    EXPECT_NEAR(window.digArea(), expected, expected * 1e-9);
    const QString text = window.DrawListN().compressDrawing();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n3,1,"))) << text.toStdString();

}

TEST_F(MultiWindow, AScaleRunSetsTheFactorFromTheKnownDistance)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    // The host names the cell once the drawing is open.
    window.DrawListN().SetSRC(QStringLiteral("Sheet1!$A$2"));
    window.DrawListN().SetUnits(1);
    TKroRealPoint a, b;
    bool answered = false;
    // A scale run passes through several modal stages: the prompt, the window waiting for two
    // points, and the distance dialog. A repeating timer looks at whichever widget is modal at the
    // moment and answers it, which a single queued call could not do.
    QTimer poll;
    bool prompted = false;
    bool clicked = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<TdlgAdvScaleDist*>(modal)) {
            d->numDistance->setText(QStringLiteral("10"));
            answered = true;
            d->done(mrOk);
        } else if (auto* prompt = qobject_cast<TdlgAdvMessage*>(modal)) {
            // "Digitize 2 points a known distance apart."
            prompted = true;
            prompt->done(mrOk);
        } else if (modal == &window && prompted && !clicked) {
            // The timer keeps firing while the window waits, so this flag makes sure the two
            // points are placed once. The prompted flag in the condition holds the clicks back
            // until the prompt has been answered, because the window is already modal before that.
            clicked = true;
            click({ 100, 200 });
            a = window.ScreenToDrawing({ 100, 200 });
            click({ 500, 260 });
            b = window.ScreenToDrawing({ 500, 260 });
        }
    });
    poll.start(5);
    EXPECT_EQ(window.StartFunction(QStringLiteral("Scale"), taScale), mrOk);
    EXPECT_TRUE(answered);
    // The points as stored (thousandths of a pixel), in inches of the sheet.
    const auto kept = [](double v) { return std::round(v * 1000) / 1000; };
    // The points lie 400 pixels apart across and 60 down on the screen, but the distance is
    // measured in drawing pixels and divided by the resolution to give inches of the sheet.
    // KnownDistanceFactor then relates the 10 typed into the dialog to those inches, with the same
    // unit, 1, that the engine was given above.
    const double inches = std::hypot(kept(b.X) - kept(a.X), kept(b.Y) - kept(a.Y)) / window.DrawListN().DpiX();
    const double expected = KnownDistanceFactor(10, inches, 1);
    EXPECT_NEAR(window.DrawListN().GetFactor(), expected, expected * 1e-9);
}

namespace {

// Qt's warnings while it lives: Qt names an exception that went through one of its event handlers.
class QtWarnings {
public:
    // The handler is installed for the whole process, so the previous one is kept and put back by
    // the destructor, also when a test leaves early.
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::keep); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    // A message handler is a plain function without an object, so the texts have to be static.
    // They outlive the object, and a test clears them before it starts to collect.
    static inline QStringList texts;

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text) { texts << text; }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

TEST_F(MultiWindow, AnErrorRaisedByAClickOrACommandEndsTheRunAndReachesItsCaller)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    TKroAdvDrawListN& engine = window.DrawListN();
    // Kept so that the engine's own handler can be put back after the case that replaces it with a
    // throwing one.
    const auto storePoint = engine.OnChangeLastPoint;
    // Each case has two halves: arm plants a hook that throws, and act sets it off from inside the
    // run, once through a mouse event and once through a menu command.
    const struct {
        const char* what;
        std::function<void()> arm;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        { "a click",
            [&] { engine.OnChangeLastPoint = [](TSender) { throw Exception(QStringLiteral("The point was lost.")); }; },
            [&] { click({ 100, 100 }); }, "The point was lost." },
        { "a command",
            [&] { window.RunPrinterSetupDialog = [] { throw Exception(QStringLiteral("The printer is gone.")); }; },
            [&] { window.actFilePrintSetup->trigger(); }, "The printer is gone." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QtWarnings warnings;
        QtWarnings::texts.clear();
        c.arm();
        QTimer::singleShot(0, &window, c.act);
        // The exception is thrown while Qt is delivering an event, yet it has to come out of
        // StartFunction with its message unchanged. An ordinary return would mean that the error
        // was swallowed, so it is counted as a failure.
        try {
            window.StartFunction(QStringLiteral("Count"), taCount);
            ADD_FAILURE() << "the run ended without the error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
        EXPECT_FALSE(window.isVisible());
        // Qt writes a warning when an exception passes through its event delivery. None may be
        // among the texts: the error must be held back in the handler and raised again outside the
        // event loop.
        EXPECT_TRUE(QtWarnings::texts.filter(QStringLiteral("exception")).isEmpty())
            << qPrintable(QtWarnings::texts.join(u'\n'));

        // The window runs again as before.
        engine.OnChangeLastPoint = storePoint;
        window.RunPrinterSetupDialog = nullptr;
        // The second run, with the hooks restored, shows that the failed one left no state behind
        // that would block new points or the closing command.
        QTimer::singleShot(0, &window, [&] {
            click({ 200, 200 });
            window.actClose->trigger();
        });
        EXPECT_EQ(window.StartFunction(QStringLiteral("Count"), taCount), mrOk);
    }
}

TEST_F(MultiWindow, ACountRunOnTheDxfAddsOnePointPerClickAndShiftClicksNone)
{
    ASSERT_TRUE(open(corpus("dxf/qcad_flange_ac2013.dxf")));
    // Snapping and entity selection would turn a click into a point of the nearest entity, or into
    // a whole entity. They are off before the run, and snapping is switched off again inside it
    // together with its menu item, so that what starting a run sets up cannot bring it back.
    window.DXFViewer->SetEntitySnap(false);
    window.DXFViewer->SetSelectEntityEnable(false);
    QTimer::singleShot(0, &window, [&] {
        window.actSnapEntityPoint->setChecked(false);
        window.DXFViewer->SetEntitySnap(false);
        click({ 200, 200 });
        // A click with shift held must not place a point, so the three clicks leave two lines and
        // a count of 2.
        click({ 300, 250 }, Qt::ShiftModifier);
        click({ 320, 260 });
        window.actClose->trigger();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Count"), taCount), mrOk);
    EXPECT_EQ(lines().size(), 2);
    EXPECT_DOUBLE_EQ(window.digCount(), 2);
}

TEST_F(MultiWindow, ASectionLineRunOnTheScanTakesStartAndEndPairs)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    QTimer::singleShot(0, &window, [&] {
        for (QPoint p : { QPoint(100, 100), QPoint(300, 100), QPoint(100, 300), QPoint(300, 300) })
            click(p);
        window.actClose->trigger();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Section Line"), taSecLine), mrOk);
    QStringList kinds;
    // The kind alternates between 1 for the start of a section and 3 for its end. Four clicks
    // therefore make two separate sections, and no line joins the second point to the third.
    for (const QString& l : lines())
        kinds << l.section(QLatin1Char(','), 0, 0);
    EXPECT_EQ(kinds, (QStringList { "1", "3", "1", "3" }));
    EXPECT_GT(window.digLength(), 0);
    const QString text = window.DrawListN().compressDrawing();
    // The header lines and the four point lines.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 6) << text.toStdString();
}

TEST_F(MultiWindow, AFastClickSequenceLosesNoClick)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    QTimer::singleShot(0, &window, [&] {
        // Presses and releases follow each other without a move or a pause, 20 pixels apart from x
        // = 50 to x = 270. Code that depended on a move before each press, or dropped quick
        // presses as double clicks, would store fewer than 12 points.
        for (int i = 0; i < 12; ++i) {
            mouse(QEvent::MouseButtonPress, { 50 + 20 * i, 60 }, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, { 50 + 20 * i, 60 }, Qt::NoButton);
        }
        window.actClose->trigger();
    });
    EXPECT_EQ(window.StartFunction(QStringLiteral("Count"), taCount), mrOk);
    EXPECT_EQ(lines().size(), 12);
}

TEST_F(MultiWindow, SwitchingBetweenTwoDrawingsReadsEachFileOnce)
{
    const QString scan = QDir(folder.path()).filePath(QStringLiteral("scan.tif"));
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("flange.pdf"));
    ASSERT_TRUE(QFile::copy(corpus("raster/pillow_pport_g4_scan_2548x3296.tif"), scan));
    ASSERT_TRUE(QFile::copy(corpus("pdf/qcad_flange_A3.pdf"), pdf));
    ASSERT_TRUE(open(scan));
    // The index identifies the entry in the drawing list. It is kept because the tests go back to
    // a drawing by setting the index first and loading afterwards.
    const int scanIndex = window.DrawListN().DrawingIndex();
    // The next drawing is chosen in the open dialog, which keeps the one on screen.
    window.RunOpenDialog = [&](TdlgShellOpenAdv&, QString& File, int& Page) {
        File = pdf;
        Page = 1;
        return int(QDialog::Accepted);
    };
    QString chosen = scan;
    int page = 1;
    ASSERT_EQ(window.BrowseDrawingFile(chosen, page, true, false), 1);
    ASSERT_TRUE(open(chosen, page));
    const int pdfIndex = window.DrawListN().DrawingIndex();
    const int pdfWidth = window.LEADViewer->SizeX();
    EXPECT_NE(scanIndex, pdfIndex);
    // Other contents under the same names: a drawing read again would show them.
    QFile::remove(scan);
    // The new page is 1000 pixels wide and the old one 2548, so the width alone tells whether the
    // picture came from memory or was read from disk again. The PDF is exchanged for another one
    // for the same reason.
    writeWhiteTiff(scan, 1000, 800);
    QFile::remove(pdf);
    ASSERT_TRUE(QFile::copy(corpus("pdf/edocr2_Aufspannung_Ecke_solidworks2019_A4.pdf"), pdf));
    // Two rounds bring each drawing back twice, so a kept drawing must also survive being taken
    // out and put away again.
    for (int round = 0; round < 2; ++round) {
        // LoadTakeoffDrawing works on the current entry. The index has to be set before it, or the
        // file would be loaded under the other drawing's settings.
        window.DrawListN().SetDrawingIndex(scanIndex);
        ASSERT_TRUE(window.LoadTakeoffDrawing(scan, 1));
        EXPECT_EQ(window.LEADViewer->FullFileName(), scan);
        EXPECT_EQ(window.LEADViewer->SizeX(), 2548);
        EXPECT_TRUE(window.DrawingLoaded());
        window.DrawListN().SetDrawingIndex(pdfIndex);
        ASSERT_TRUE(window.LoadTakeoffDrawing(pdf, 1));
        EXPECT_EQ(window.LEADViewer->FullFileName(), pdf);
        EXPECT_EQ(window.LEADViewer->SizeX(), pdfWidth);
        EXPECT_TRUE(window.DrawingLoaded());
    }
}

TEST_F(MultiWindow, CadDrawingsAreNeverCached)
{
    const QString dxf = corpus("dxf/qcad_flange_ac2013.dxf");
    const QString scan = corpus("raster/pillow_pport_g4_scan_2548x3296.tif");
    ASSERT_TRUE(open(dxf));
    const int dxfIndex = window.DrawListN().DrawingIndex();
    // Opening the scan pushes the CAD drawing off the screen, which is the moment it would be kept
    // if CAD drawings were kept at all.
    ASSERT_TRUE(open(scan));
    window.DrawListN().SetDrawingIndex(dxfIndex);
    ASSERT_TRUE(window.LoadTakeoffDrawing(dxf, 1));
    EXPECT_EQ(window.SelectedViewer(), window.DXFViewer);
    // A negative answer means that the cache has no such page. The loop after it checks the same
    // by viewer type, so a CAD entry under another name would be found too.
    EXPECT_LT(window.DrawingCache->IsInCache(dxf, 1), 0);
    for (int i = 0; i < window.DrawingCache->DrawingCache().Count(); ++i)
        EXPECT_NE(window.DrawingCache->DrawingCache().Items(i).ViewerType, tv_CAD);
}

TEST_F(MultiWindow, AnUnusableFileTypeIsRefusedWithItsExtension)
{
    const QString file = QDir(folder.path()).filePath(QStringLiteral("plan.xyz"));
    test::writeFile(file, "not a drawing");
    // Collects the texts of messages raised while it lives, so the test can compare them without a
    // message box waiting for an answer.
    MessageCatcher messages;
    EXPECT_FALSE(open(file));
    EXPECT_EQ(messages.texts, QStringList { QStringLiteral("The file type you have selected (.xyz) can not be used in Zorvex.") });
}

TEST_F(MultiWindow, AnEntryOfAnUnexpectedViewerTypeIsNotLoaded)
{
    const QString scan = corpus("raster/pillow_pport_g4_scan_2548x3296.tif");
    TKroAdvDrawListN& e = window.DrawListN();
    // The entry is made by hand: first added to the list, then named as the current file, then
    // given its type. This puts the window in the state of a stored drawing without loading it, so
    // the unexpected type is met by LoadTakeoffDrawing itself.
    e.DrawingListOS().AddDrawing(scan, 1, 4, 4);
    e.setFileInfo(scan, 1, true);
    e.SetViewerType(tv_Unknown);
    MessageCatcher messages;
    EXPECT_FALSE(window.LoadTakeoffDrawing(scan, 1));
    EXPECT_EQ(messages.texts,
        QStringList { QStringLiteral("An error has occurred opening ") + scan + QStringLiteral(". Unexpected viewer type.") });
}

TEST_F(MultiWindow, AnAcrobatEntryOpensAsVectorWithoutAQuestion)
{
    const QString pdf = corpus("pdf/qcad_flange_A3.pdf");
    TKroAdvDrawListN& e = window.DrawListN();
    e.DrawingListOS().AddDrawing(pdf, 1, 4, 4);
    e.setFileInfo(pdf, 1, true);
    e.SetViewerType(tv_Acrobat);
    e.SetDpiX(150);
    EXPECT_TRUE(window.LoadTakeoffDrawing(pdf, 1));
    // The entry is changed as well as the display: its type is now tv_Vector, so a later load of
    // the same entry takes the vector path from the start.
    EXPECT_EQ(e.ViewerType(), tv_Vector);
    EXPECT_TRUE(window.UseVector());
    EXPECT_FALSE(window.UseAcrobat());
}

TEST_F(MultiWindow, ALargeRasterIsShrunkOnFirstOpenAndAMediumOneKept)
{
    struct Case {
        int w, h;
        bool shrunk;
    };
    // Two sizes on either side of the limit. The entry records the outcome as a multiplier between
    // 0 and 1, and its stored width follows the shrunk picture; for the smaller page the
    // multiplier stays exactly 1.
    const Case cases[] = { { 12000, 9000, true }, { 8000, 6000, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const QString file = QDir(folder.path()).filePath(QStringLiteral("big%1.tif").arg(c.w));
        writeWhiteTiff(file, c.w, c.h);
        ASSERT_TRUE(open(file));
        const double m = window.DrawListN().Acrobat_Multiplier();
        if (c.shrunk) {
            EXPECT_LT(m, 1);
            EXPECT_GT(m, 0);
            EXPECT_LT(window.DrawListN().SizeX(), c.w);
        } else {
            EXPECT_DOUBLE_EQ(m, 1);
            EXPECT_EQ(window.DrawListN().SizeX(), c.w);
        }
    }
}

// ---- missing drawings ---------------------------------------------------------------------------

class MissingDrawing : public MultiWindow {
protected:
    // Builds the entry of a drawing whose folder was never made, so loading it has to ask the
    // user. The entry has a full set of stored values: 2200 by 3400 pixels at 200 dots per inch is
    // 11 by 17 inches, and there is a scale to be preserved.
    void SetUp() override
    {
        MultiWindow::SetUp();
        TKroAdvDrawListN& e = window.DrawListN();
        e.DrawingListOS().AddDrawing(missing, 1, 4, 4);
        e.setFileInfo(missing, 1, true);
        e.SetViewerType(tv_Raster);
        e.SetDpiX(200);
        e.SetDpiY(200);
        e.SetSizeX(2200);
        e.SetSizeY(3400);
        e.SetFactor(96);
        e.SetScale(QStringLiteral("1/8\""));
        e.SetSRC(QStringLiteral("Sheet1!$B$2"));
        // A snapshot of the entry as text, taken last so that it covers the values set above.
        // Comparing it later finds a change in whatever the text contains.
        before = e.compressDrawing();
    }
    QString missing = QDir(folder.path()).filePath(QStringLiteral("gone/plan.tif"));
    QString before;
};

TEST_F(MissingDrawing, CancelAnswersFalseAndChangesNothing)
{
    QString shown;
    // The hook takes the place of the modal dialog: it sees the dialog as the window prepared it,
    // and its return value is the user's answer.
    window.RunNoFileDialog = [&](TdlgAdvNoFile& d) {
        shown = d.FileName();
        return int(mrCancel);
    };
    EXPECT_FALSE(window.LoadTakeoffDrawing(missing, 1));
    EXPECT_EQ(shown, missing + QStringLiteral(", Page 1"));
    EXPECT_EQ(window.DrawListN().compressDrawing(), before);
}

TEST_F(MissingDrawing, BlankShowsTheSheetOfTheDrawingSizeAndKeepsItsScale)
{
    // The sheets have to be in place before the load, because choosing the blank one opens its
    // file like another drawing.
    ASSERT_TRUE(TfrmAdvOSTakeoffMulti::WriteBlankSheets(folder.path()));
    // 5 is the answer that asks for a blank sheet; the browsing tests below return 1.
    window.RunNoFileDialog = [](TdlgAdvNoFile&) { return 5; };
    ASSERT_TRUE(window.LoadTakeoffDrawing(missing, 1));
    const TKroAdvDrawListN& e = window.DrawListN();
    // The height of 3400 / 200 = 17 inches selects blank_c. The entry keeps its own resolution and
    // scale, so points taken earlier still measure the same on the substitute.
    EXPECT_EQ(window.LEADViewer->FullFileName(), QDir(folder.path()).filePath(QStringLiteral("blank_c.tif")));
    EXPECT_EQ(e.DpiX(), 200);
    EXPECT_EQ(e.DpiY(), 200);
    EXPECT_DOUBLE_EQ(e.GetFactor(), 96);
    EXPECT_EQ(e.GetScale(), QStringLiteral("1/8\""));
    EXPECT_TRUE(window.UsingBlank_or_NameChanged());
    EXPECT_TRUE(window.DrawingLoaded());
}

TEST_F(MissingDrawing, BrowsingToAnotherNameUpdatesThePathsWithoutAsking)
{
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.tif"));
    QFile::copy(corpus("raster/pillow_pport_g4_scan_2548x3296.tif"), other);
    bool asked = false;
    // The answer 1 leads on to the open dialog, whose hook delivers the located file and page
    // through its reference parameters.
    window.RunNoFileDialog = [](TdlgAdvNoFile&) { return 1; };
    window.RunOpenDialog = [&](TdlgShellOpenAdv&, QString& File, int& Page) {
        File = other;
        Page = 1;
        return int(QDialog::Accepted);
    };
    window.RunUpdateDrawingDialog = [&](TdlgAdvUpdateDrawing&) {
        asked = true;
        return int(mrOk);
    };
    ASSERT_TRUE(window.LoadTakeoffDrawing(missing, 1));
    // The file name differs from the missing one, so there is no common name to look for among
    // other drawings. The question is skipped and the update type is 0.
    EXPECT_FALSE(asked);
    EXPECT_EQ(window.DrawingFileUpdateType(), 0);
    // The located file is the one on screen.
    EXPECT_EQ(window.LEADViewer->FullFileName(), other);
    EXPECT_EQ(window.LEADViewer->SizeX(), 2548);
}

TEST_F(MissingDrawing, BrowsingToTheSameNameElsewhereAsksForTheUpdateScope)
{
    const QString moved = QDir(folder.path()).filePath(QStringLiteral("plan.tif"));
    QFile::copy(corpus("raster/pillow_pport_g4_scan_2548x3296.tif"), moved);
    bool asked = false;
    window.RunNoFileDialog = [](TdlgAdvNoFile&) { return 1; };
    window.RunOpenDialog = [&](TdlgShellOpenAdv&, QString& File, int& Page) {
        File = moved;
        Page = 1;
        return int(QDialog::Accepted);
    };
    // The name is unchanged and just the folder differs, so the user is asked how far the new
    // location applies. The scope set on the dialog must come back out of the window as its update
    // type.
    window.RunUpdateDrawingDialog = [&](TdlgAdvUpdateDrawing& d) {
        asked = true;
        d.SetupdateType(1);
        return int(mrOk);
    };
    ASSERT_TRUE(window.LoadTakeoffDrawing(missing, 1));
    EXPECT_TRUE(asked);
    EXPECT_EQ(window.DrawingFileUpdateType(), 1);
    EXPECT_EQ(window.LEADViewer->FullFileName(), moved);
}

// ---- settings and input -------------------------------------------------------------------------

TEST_F(MultiWindow, NeitherAcrobatNorVectorInTheSettingsOpensPdfsAsVector)
{
    // Both keys are present and off. That leaves no way to show a PDF, and the vector viewer has
    // to be chosen in spite of its own key.
    test::writeFile(iniName, "[Main]\nUse Acrobat=0\nUse Vector PDF=0\n");
    window.RestoreSettingsOnce();
    EXPECT_TRUE(window.UseVector());
    EXPECT_FALSE(window.UseAcrobat());
}

TEST_F(MultiWindow, TheLayerPanelWidthIsKeptUntilThePanelIsLaidOut)
{
    test::writeFile(iniName, "[Main]\nLayer Panel Width=150\n");
    window.RestoreSettingsOnce();
    // The file is opened afresh at each call, so this reads what the window has really written.
    // The default of -1 keeps a missing key apart from a stored width.
    const auto stored = [&] {
        return IniFile(iniName).readInteger(QStringLiteral("Main"), QStringLiteral("Layer Panel Width"), -1);
    };

    // A run on a raster: the panel never shows, and the stored width stays.
    const QString scan = QDir(folder.path()).filePath(QStringLiteral("white.tif"));
    writeWhiteTiff(scan, 400, 300);
    ASSERT_TRUE(open(scan));
    // Starts with the value that fails, so the test does not pass if the queued code is never run.
    bool panelShown = true;
    QTimer::singleShot(0, &window, [&] {
        panelShown = window.LayerPanel->isVisible();
        window.actClose->trigger();
    });
    window.StartFunction(QStringLiteral("Count"), taCount);
    EXPECT_FALSE(panelShown);
    EXPECT_EQ(stored(), 150);

    // A run on a CAD drawing shows the panel at that width; the user's new width is stored.
    ASSERT_TRUE(open(corpus("dxf/qcad_flange_ac2013.dxf")));
    int shownWidth = -1;
    int draggedWidth = -1;
    bool panelLeftOfViewer = false;
    QTimer::singleShot(0, &window, [&] {
        // Lets the pending layout take effect. Before it the panel does not have its final width,
        // and the measurements below would be of no use.
        QCoreApplication::processEvents();
        shownWidth = window.LayerPanel->isVisible() ? window.LayerPanel->width() : -1;
        // Both edges are mapped to the window's coordinates, because the panel and the viewer have
        // different parents. The panel's right edge may not lie beyond the viewer's left one.
        panelLeftOfViewer = window.LayerPanel->mapTo(&window, QPoint(window.LayerPanel->width(), 0)).x()
            <= window.DXFViewer->mapTo(&window, QPoint(0, 0)).x();
        const int total = window.splLayers->width();
        window.splLayers->setSizes({ 230, total - 230 });
        // The width is read back from the panel and not assumed to be 230, since a splitter may
        // adjust the sizes it is asked for. The stored value is compared with this one.
        draggedWidth = window.LayerPanel->width();
        window.actClose->trigger();
    });
    window.StartFunction(QStringLiteral("Count"), taCount);
    EXPECT_EQ(shownWidth, 150);
    EXPECT_TRUE(panelLeftOfViewer);
    EXPECT_NE(draggedWidth, 150);
    EXPECT_EQ(stored(), draggedWidth);
}

TEST_F(MultiWindow, ACadDrawingLoadedBeforeTheWindowShowsIsFittedToTheShownViewer)
{
    // The bath plan's header leaves its extents unset: the first view fits what is drawn. Loaded
    // while the window is hidden, the viewer has no size of its own yet.
    ASSERT_TRUE(open(corpus("dxf/qcad_bath-plan_ac2010.dxf")));
    QRect drawn;
    QRect client;
    QTimer::singleShot(0, &window, [&] {
        QCoreApplication::processEvents();
        TKroCustomNav* nav = window.DXFViewer->KroImage()->Navigator();
        client = nav->rect();
        // Two opposite corners of the plan, 1700 units across and 725 down, are converted to
        // screen points. The rectangle is normalised because the y axis of a drawing runs the
        // other way from that of the screen.
        drawn = QRect(window.DXFViewer->GetPoint(TFPoint { 1000, 0, 0 }),
            window.DXFViewer->GetPoint(TFPoint { 2700, -725, 0 }))
                    .normalized();
        window.actCancel->trigger();
    });
    window.StartFunction(QStringLiteral("Count"), taCount);
    // Guards the checks that follow: in a client area of almost no size, containing the plan or
    // filling it would prove nothing.
    ASSERT_GT(client.width(), 200);
    // Within a scroll bar's width of the client: the bars may come and go after the fit.
    const int slack = client.width() / 20;
    EXPECT_TRUE(client.adjusted(-slack, -slack, slack, slack).contains(drawn))
        << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    // The plan spans the viewer across its wider side, not a corner of it.
    EXPECT_GT(drawn.width(), client.width() * 8 / 10);
}

TEST_F(MultiWindow, StylesWithoutALastLineColourGiveBlueLinesOfWidthTwo)
{
    test::writeFile(iniName, "[Main]\nTop=10\n");
    window.SetUseStyles(true);
    window.RestoreSettingsOnce();
    const TKroDrawingListOS& list = window.DrawListN().DrawingListOS();
    // The colour value has its blue part in the highest of three bytes: 255 * 65536 is 16711680.
    EXPECT_EQ(list.DefaultLineColor(), TColor(16711680));
    EXPECT_EQ(list.DefaultLineWidth(), 2);
    EXPECT_EQ(list.DefaultFillStyle(), 5);
}

TEST_F(MultiWindow, ToolbarsAreWiderOnADenseScreenOnlyWhileShown)
{
    ScreenInfo::setOverride(ScreenMetrics { 1920, 1080, 144 });
    int shown = 0;
    QTimer::singleShot(0, &window, [&] {
        // Read while the window is shown, at 144 dots per inch: 200 * 144 / 96 is 300. After the
        // run the design width of 200 must be back, or a second showing would scale the already
        // scaled value.
        shown = window.atbCAD->minimumWidth();
        window.actCancel->trigger();
    });
    window.StartFunction(QString(), taNone);
    EXPECT_EQ(shown, 300);
    EXPECT_EQ(window.atbCAD->minimumWidth(), 200);
    EXPECT_EQ(window.atbMeasurement->minimumWidth(), 310);
}

TEST_F(MultiWindow, AMetricDrawingAt200DpiMeasuresPerCentimetre)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    window.LEADViewer->SetDpiX(200);
    window.LEADViewer->SetDpiY(200);
    window.DrawListN().SetUnits(2);
    window.OpenTabletContext();
    // With units 2 the resolution is converted to pixels per centimetre: 200 / 2.54 is 78.74016.
    EXPECT_NEAR(window.DrawListN().XRes, 78.74016, 1e-5);
    EXPECT_NEAR(window.DrawListN().YRes, 78.74016, 1e-5);
    EXPECT_EQ(window.DrawListN().XAxis()->axUnits, 2);
    EXPECT_EQ(window.DrawListN().YAxis()->axUnits, 2);
}

TEST_F(MultiWindow, AutoScrollStartsInTheEdgeZones)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    window.show();
    window.LEADViewer->resize(1000, 800);
    // The zones are taken from the image area, which may be smaller than the viewer once scroll
    // bars or a frame take their share. The test points are therefore scaled from its real size.
    const int w = window.LEADViewer->ImageWidth();
    const int h = window.LEADViewer->ImageHeight();
    // Three percent from the left edge and halfway down lies in the left zone alone, mode 1. The
    // point two pixels from the right and bottom edges then gives 2 + 8 = 10, and the middle of
    // the view stops the timer.
    window.UpdateAutoScrollZones(30 * w / 1000, h / 2);
    EXPECT_EQ(window.ScrollMode(), 1);
    EXPECT_TRUE(window.timScroll->isActive());
    EXPECT_EQ(window.timScroll->interval(), 2000);
    window.UpdateAutoScrollZones(w - 2, h - 2);
    EXPECT_EQ(window.ScrollMode(), 10);
    window.UpdateAutoScrollZones(w / 2, h / 2);
    EXPECT_EQ(window.ScrollMode(), 0);
    EXPECT_FALSE(window.timScroll->isActive());
    window.hide();
}

TEST_F(MultiWindow, ShiftHeldTakesThePopupMenuAwayUntilReleased)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    QMenu* popup = window.LEADViewer->ViewPopupMenu();
    ASSERT_NE(popup, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&window, &press);
    // The menu is detached from the viewer, not destroyed. After the release the same pointer has
    // to be there again.
    EXPECT_EQ(window.LEADViewer->ViewPopupMenu(), nullptr);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    EXPECT_EQ(window.LEADViewer->ViewPopupMenu(), popup);
}

TEST_F(MultiWindow, TheWheelZoomsOnlyOverTheRasterViewer)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    window.show();
    const QPoint inside = window.LEADViewer->mapToGlobal(QPoint(50, 50));
    // The position is global, and the answer tells whether the wheel was used for zooming. A point
    // outside the viewer and the CAD viewer both answer false, which leaves the event to others.
    EXPECT_TRUE(window.WheelAt(inside, true));
    EXPECT_FALSE(window.WheelAt(window.LEADViewer->mapToGlobal(QPoint(-20, -20)), true));
    ASSERT_TRUE(open(corpus("dxf/qcad_flange_ac2013.dxf")));
    EXPECT_FALSE(window.WheelAt(window.DXFViewer->mapToGlobal(QPoint(50, 50)), true));
    window.hide();
}

TEST_F(MultiWindow, SelectDrawingAnswersMinusOne)
{
    EXPECT_EQ(window.SelectDrawing(0), -1);
    EXPECT_EQ(window.SelectDrawing(7), -1);
}

TEST_F(MultiWindow, IsSameDrawingTypeMasksTheKind)
{
    ASSERT_TRUE(open(corpus("dxf/qcad_flange_ac2013.dxf")));
    int kind = -1;
    // The argument works in both directions. It goes in as -1, matches, and comes back as the kind
    // of the loaded drawing; passed in again it is compared, and the raster kind no longer
    // matches.
    EXPECT_TRUE(window.IsSameDrawingType(kind));
    EXPECT_EQ(kind, int(zxft_CAD));
    EXPECT_TRUE(window.IsSameDrawingType(kind));
    int raster = zxft_LEAD;
    EXPECT_FALSE(window.IsSameDrawingType(raster));
}

TEST_F(MultiWindow, TheWindowWithADrawingLooksRight)
{
    ASSERT_TRUE(open(corpus("pdf/qcad_flange_A3.pdf")));
    QImage shot;
    window.resize(1400, 900);
    // The picture is taken inside the run, when the toolbars and the drawing are laid out. The
    // resize is repeated there and the events are processed before the view is restored, so the
    // drawing is fitted to the final size.
    QTimer::singleShot(0, &window, [&] {
        window.resize(1400, 900);
        QCoreApplication::processEvents();
        // Restore to Full Size, as a person would after making the window larger.
        window.doRestoretoFullSize();
        shot = window.grab().toImage();
        window.actCancel->trigger();
    });
    window.StartFunction(QStringLiteral("Area Takeoff"), taArea);
    // The check covers just that a picture exists. It is saved for a person to look at and is not
    // compared with a reference.
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QFileInfo(test::artefactPath(QStringLiteral("takeoff_multi_window.png"))).absolutePath());
    shot.save(test::artefactPath(QStringLiteral("takeoff_multi_window.png")));
}

// ---- whole entities, read-back and the three kinds of drawing ---------------------------------

// A letter page whose optional-content layer "Walls" holds an open four-point polyline.
QByteArray layeredPolylinePdf()
{
    test::OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 612 792]";
    // Content is placed on the first layer alone. The second has a name and no entities, which the
    // layer panel test uses to check that such a layer is left out.
    pdf.layerNames = { "Walls", "Notes" };
    // The path is stroked with S and has no closing operator, so the polyline stays open with
    // three sides. Coordinates are in points from the lower left corner of the page, which matters
    // when they are converted to rendered pixels.
    pdf.content = "/OC /L1 BDC 0 G 2 w 100 100 m 300 100 l 300 300 l 100 300 l S EMC";
    const std::string text = pdf.build();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A drawing of one open four-point polyline from (0, 0) round to (0, 100), inside a frame of lines.
QByteArray polylineDxf()
{
    QStringList pairs;
    // A DXF file is a sequence of pairs, a group code on one line and its value on the next. A
    // pair that lost a line would shift the meaning of everything after it, so both are added
    // together.
    auto add = [&](int code, const QString& value) { pairs << QString::number(code) << value; };
    // Seventeen significant digits are enough to read a double back unchanged.
    auto num = [&](int code, double v) { add(code, QString::number(v, 'g', 17)); };
    add(0, QStringLiteral("SECTION"));
    add(2, QStringLiteral("ENTITIES"));
    // The frame gives the drawing extents of 300 by 300 units, so the polyline lies well inside
    // the view and not on its border.
    const double frame[][4] = { { -100, -100, 200, -100 }, { 200, -100, 200, 200 }, { 200, 200, -100, 200 },
        { -100, 200, -100, -100 } };
    for (const auto& l : frame) {
        add(0, QStringLiteral("LINE"));
        add(8, QStringLiteral("0"));
        num(10, l[0]);
        num(20, l[1]);
        num(11, l[2]);
        num(21, l[3]);
    }
    add(0, QStringLiteral("LWPOLYLINE"));
    add(8, QStringLiteral("0"));
    // Group 90 announces the four vertices that follow, and a 0 in group 70 leaves the polyline
    // open. Setting the closed flag would add a fourth side and with it another section.
    add(90, QStringLiteral("4"));
    add(70, QStringLiteral("0"));
    for (const auto& [x, y] : { std::pair { 0.0, 0.0 }, { 100.0, 0.0 }, { 100.0, 100.0 }, { 0.0, 100.0 } }) {
        num(10, x);
        num(20, y);
    }
    add(0, QStringLiteral("ENDSEC"));
    add(0, QStringLiteral("EOF"));
    return (pairs.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Switches snapping and entity selection off in both viewers, since the next drawing may be shown
// in either, and brings the menu items into line. Clicks then store the exact drawing point under
// the mouse, which the computed areas depend on.
void noEntityModes(TfrmAdvOSTakeoffMulti& window)
{
    for (TKroCustomViewer* v : { static_cast<TKroCustomViewer*>(window.LEADViewer), static_cast<TKroCustomViewer*>(window.DXFViewer) }) {
        v->SetEntitySnap(false);
        v->SetSelectEntityEnable(false);
    }
    window.actSnapEntityPoint->setChecked(false);
    window.actSelectEntity->setChecked(false);
}

TEST_F(MultiWindow, AnAreaOnEachKindOfDrawingMeasuresItsPointsAndReadsBackTheSame)
{
    const char* files[] = { "raster/pillow_pport_g4_scan_2548x3296.tif", "pdf/qcad_flange_A3.pdf",
        "dxf/qcad_flange_ac2013.dxf" };
    int cell = 10;
    MessageCatcher messages;
    (void)messages;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(open(corpus(file)));
        noEntityModes(window);
        TKroAdvDrawListN& e = window.DrawListN();
        // Each drawing gets a cell of its own, rows 10 to 12, so the points of one round cannot be
        // mixed with those of the next.
        const QString src = QStringLiteral("Sheet1!$C$%1").arg(cell++);
        e.SetSRC(src);
        e.SetUnits(1);
        e.SetFactor(48);
        std::vector<TKroRealPoint> drawn;
        // The entity modes are switched off once more inside the run, so the state set up by
        // starting it does not affect the clicks.
        QTimer::singleShot(0, &window, [&] {
            noEntityModes(window);
            for (QPoint p : { QPoint(120, 120), QPoint(420, 130), QPoint(440, 400), QPoint(110, 370) }) {
                click(p);
                drawn.push_back(window.ScreenToDrawing(p));
            }
            window.actCloseArea_EndLine->trigger();
            window.actClose->trigger();
        });
        ASSERT_EQ(window.StartFunction(QStringLiteral("Area Takeoff"), taArea), mrOk);
        ASSERT_EQ(drawn.size(), 4u);
        // The list keeps points to a thousandth of a drawing unit: on the flange plan, a drawing of
        // about a hundred units, that is more than the tolerance.
        const auto kept = [](double v) { return std::round(v * 1000) / 1000; };
        double twice = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const TKroRealPoint& a = drawn[i];
            const TKroRealPoint& b = drawn[(i + 1) % drawn.size()];
            // The same cross product sum as for the scan alone, with each coordinate rounded the
            // way the list does it. Without the rounding the CAD drawing, with its small units,
            // would miss the tolerance.
            twice += kept(a.X) * kept(b.Y) - kept(b.X) * kept(a.Y);
        }
        // Square inches at the engine's resolution, four feet to the inch.
        const double expected = std::abs(twice) / 2 / (e.XRes * e.YRes) * 4 * 4;
        const double area = window.digArea();
        EXPECT_NEAR(area, expected, expected * 1e-6);
        // The cell's text, read back into the engine, gives the same quantity.
        // The host files the cell under its drawing.
        e.DrawingListOS().celllist()->SetDrawingIndex(e.DrawingIndex());
        const QString text = e.compressDrawing();
        ASSERT_FALSE(text.isEmpty());
        e.Append(QString(), src);
        e.Append(text, src);
        // The area is calculated again from the points that were read back. This makes the
        // comparison with the run's value a check of the whole way through the text.
        ASSERT_EQ(e.CalcArea(false), 1);
        EXPECT_NEAR(e.digArea(), area, area * 1e-9) << text.toStdString();
    }
    // Checked after the loop, so a message raised for one of the three drawings fails the test
    // even if its area was right.
    EXPECT_EQ(messages.texts, QStringList());
}

// Whether W is stacked over every shown sibling it overlaps.
bool overItsSiblings(const QWidget* W)
{
    // Qt keeps the children of a widget in stacking order, the later ones on top. It is therefore
    // enough to look at those behind W in the list, and hidden or non-overlapping ones cannot
    // cover it. W must have a parent.
    const QObjectList& siblings = W->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(W) + 1; i < siblings.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
        if (sibling && sibling->isVisible() && sibling->geometry().intersects(W->geometry()))
            return false;
    }
    return true;
}

TEST_F(MultiWindow, TheBandFollowsTheMouseOverEachKindOfDrawingThroughRepaints)
{
    // A continuous line stretches one segment from the last point to the mouse. An area also shows
    // the side that would lead back to its first point, which makes two.
    const struct {
        const char* file;
        TTabletAction mode;
        int segments;
    } cases[] = { { "raster/pillow_pport_g4_scan_2548x3296.tif", taContLine, 1 },
        { "pdf/qcad_flange_A3.pdf", taArea, 2 }, { "dxf/qcad_flange_ac2013.dxf", taContLine, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(open(corpus(c.file)));
        bool looked = false;
        QTimer::singleShot(0, &window, [&] {
            // As a person would: the window is up and its first view made before the clicks.
            QCoreApplication::processEvents();
            noEntityModes(window);
            click({ 150, 160 });
            click({ 420, 170 });
            // No button is held: the band has to follow a free mouse between clicks, not a drag.
            mouse(QEvent::MouseMove, { 300, 380 }, Qt::NoButton);
            // Every move repaints the viewer under the band on a real screen; the band stays.
            viewer()->repaint();
            QCoreApplication::processEvents();
            const TKroBandOverlay* overlay = window.BandOverlay;
            // Overlay and viewer have separate coordinate systems, so the point goes through
            // global coordinates to get from one to the other.
            const auto onOverlay = [&](QPoint p) { return overlay->mapFromGlobal(mouseTarget()->mapToGlobal(p)); };
            EXPECT_TRUE(window.KroRubberband().RubberBandOn());
            EXPECT_TRUE(overlay->isVisible());
            EXPECT_TRUE(overItsSiblings(overlay));
            if (overlay->Band()) {
                // One end of the band sticks to the last clicked point and the other to the mouse.
                // A pixel of difference is allowed because the point is converted to drawing units
                // and back.
                EXPECT_LE((overlay->Band()->A - onOverlay({ 420, 170 })).manhattanLength(), 1);
                EXPECT_LE((overlay->Band()->B - onOverlay({ 300, 380 })).manhattanLength(), 1);
                EXPECT_EQ(overlay->Band()->Count, c.segments);
            } else {
                ADD_FAILURE() << "no band over the drawing";
            }
            // Recorded so that a run which ended before the checks is noticed.
            looked = true;
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("Takeoff"), c.mode);
        EXPECT_TRUE(looked);
        // Cancelling has to take the band away, or it would appear over the next drawing with the
        // old points.
        EXPECT_FALSE(window.KroRubberband().RubberBandOn());
    }
}

TEST_F(MultiWindow, ASectionLineFromAFourPointPolylineTakesThreeSections)
{
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("walls.pdf"));
    const QString dxf = QDir(folder.path()).filePath(QStringLiteral("walls.dxf"));
    test::writeFile(pdf, layeredPolylinePdf());
    test::writeFile(dxf, polylineDxf());
    struct Case {
        QString file;
        bool cad;
    };
    for (const Case& c : { Case { pdf, false }, Case { dxf, true } }) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(open(c.file));
        TKroAdvDrawListN& e = window.DrawListN();
        e.SetSRC(c.cad ? QStringLiteral("Sheet1!$D$1") : QStringLiteral("Sheet1!$D$2"));
        TKroCustomViewer* v = viewer();
        ASSERT_EQ(v == window.DXFViewer, c.cad);
        if (!c.cad) {
            ASSERT_EQ(e.ViewerType(), tv_Vector);
        }
        // The polyline's second point, in drawing units of each viewer (rendered pixels, y down, on
        // the PDF page).
        TKroRealPoint onLine { 100, 0 };
        // PDF points become rendered pixels at dpi / 72, and y is turned over from the page's
        // lower edge to its upper one: 792 - 100 is 692 points down. At 144 dots per inch the
        // point (300, 100) would be rendered at (600, 1384).
        if (!c.cad) {
            const double px = e.DpiX() / 72.0;
            onLine = { 300 * px, (792 - 100) * px };
        }
        MessageCatcher messages;
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            window.doRestoretoFullSize();
            // Snapping is off and entity selection on, so the single click takes the whole
            // polyline and not just its nearest point.
            v->SetEntitySnap(false);
            v->SetSelectEntityEnable(true);
            window.actSelectEntity->setChecked(true);
            // The drawing point is converted after the view was restored to full size. A position
            // worked out earlier would belong to another zoom, and the click could miss the line.
            click(v->PointDrawingToScreen(onLine));
            window.actClose->trigger();
        });
        ASSERT_EQ(window.StartFunction(QStringLiteral("Section Line"), taSecLine), mrOk);
        QStringList kinds;
        for (const QString& l : lines())
            kinds << l.section(QLatin1Char(','), 0, 0);
        // The two outer points are stored once and the two inner ones twice, as the end of one
        // section and the start of the next: 1 + 2 + 2 + 1 lines, three pairs.
        EXPECT_EQ(kinds, (QStringList { "1", "3", "1", "3", "1", "3" }));
        EXPECT_EQ(messages.texts, QStringList());
        // The setting belongs to the viewer, which lives on into the next round and would still
        // select entities there.
        v->SetSelectEntityEnable(false);
    }
}

TEST_F(MultiWindow, APolylineIsRefusedForACount)
{
    const QString dxf = QDir(folder.path()).filePath(QStringLiteral("walls.dxf"));
    test::writeFile(dxf, polylineDxf());
    ASSERT_TRUE(open(dxf));
    window.DrawListN().SetSRC(QStringLiteral("Sheet1!$D$3"));
    MessageCatcher messages;
    QTimer::singleShot(0, &window, [&] {
        window.DXFViewer->SetEntitySnap(false);
        window.DXFViewer->SetSelectEntityEnable(true);
        // The middle of the first side, so the click meets the line itself. The polyline has four
        // points and a count takes one, so nothing is stored and a single message appears.
        click(window.DXFViewer->PointDrawingToScreen({ 50, 0 }));
        window.actClose->trigger();
    });
    window.StartFunction(QStringLiteral("Count"), taCount);
    EXPECT_TRUE(lines().isEmpty());
    ASSERT_EQ(messages.texts.size(), 1);
    // The beginning and the end are compared separately, because the name of the entity type
    // between them comes from the viewer.
    EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("The selected entity (")));
    EXPECT_TRUE(messages.texts[0].endsWith(QStringLiteral(") is invalid for a count.")));
}

TEST_F(MultiWindow, TheLayersOfAVectorPageFillTheLayerPanel)
{
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("walls.pdf"));
    test::writeFile(pdf, layeredPolylinePdf());
    ASSERT_TRUE(open(pdf));
    // One row: the layer without entities is not listed.
    ASSERT_EQ(window.LayerPanel->ButtonCount(), 1);
    EXPECT_EQ(window.LayerPanel->asgLayers->item(0, window.LayerPanel->asgLayers->columnCount() - 1)->text(),
        QStringLiteral("Walls"));
    // The dialog stands in for the panel: offered only while the layer list is off.
    EXPECT_EQ(window.actLayers->isEnabled(), !window.actViewLayerList->isChecked());
    EXPECT_TRUE(window.actSelectLayers->isEnabled());
    // A page without optional content lists no layers, none of the drawing shown before either,
    // and keeps its layer string.
    ASSERT_TRUE(open(corpus("pdf/qcad_flange_A3.pdf")));
    // The layer string is remembered after the page without layers has been loaded, and compared
    // after loading it again. An empty layer list may not overwrite what the entry had stored.
    const QString kept = window.DrawListN().DrawingListOS().LayersVisible();
    EXPECT_EQ(window.LayerPanel->ButtonCount(), 0);
    EXPECT_FALSE(window.LayerPanel->isVisibleTo(&window));
    ASSERT_TRUE(window.LoadTakeoffDrawing(corpus("pdf/qcad_flange_A3.pdf"), 1));
    EXPECT_EQ(window.DrawListN().DrawingListOS().LayersVisible(), kept);
}

// ---- opening many files or pages --------------------------------------------------------------

class ManyDrawings : public MultiWindow {
protected:
    // Lays out a folder with three copies of the scan and one PDF, so that opening by kind has
    // something to take and something to leave out.
    void SetUp() override
    {
        MultiWindow::SetUp();
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("set")));
        for (const char* name : { "a.tif", "b.tif", "c.tif" })
            ASSERT_TRUE(QFile::copy(corpus("raster/pillow_pport_g4_scan_2548x3296.tif"), file(name)));
        test::writeFile(file("notes.pdf"), layeredPolylinePdf());
        // The settings are read before the options are set, as the control does.
        window.RestoreSettingsOnce();
    }
    QString file(const char* name) const { return QDir(folder.path()).filePath(QStringLiteral("set/") + QLatin1String(name)); }
    QString set() const { return QDir(folder.path()).filePath(QStringLiteral("set")); }
    TKroDrawingListOS& list() const { return window.DrawListN().DrawingListOS(); }
    // Answers each preview in turn: true accepts (OK), false declines (Cancel).
    void answerPreviews(std::vector<bool> answers)
    {
        // Starts a timer that stands in for the user at the previews, which are runs of the same
        // window. It acts just while the window is the active modal widget, and when the answers
        // are used up it does nothing more.
        answers_ = std::move(answers);
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (QApplication::activeModalWidget() != &window || next_ >= answers_.size())
                return;
            // The file and page are noted before the answer is given, while the engine still
            // points at the previewed drawing. The list shows afterwards which previews came up
            // and in what order.
            previews.push_back(window.DrawListN().FullDrawingFileName() + QStringLiteral(",")
                + QString::number(window.DrawListN().FullDrawingPage()));
            (answers_[next_++] ? window.actClose : window.actCancel)->trigger();
        });
        poll_.start();
    }
    QStringList previews;

private:
    std::vector<bool> answers_;
    // Moves on before the command is triggered, so the next preview gets the next answer.
    std::size_t next_ = 0;
    QTimer poll_;
};

TEST_F(ManyDrawings, WithoutPreviewEveryFileOfTheKindIsAddedUnloaded)
{
    struct Case {
        bool drawingManager;
        bool preview;
    };
    // Two ways to go without previews: the drawing manager skips them although the setting is on,
    // and elsewhere the setting itself is off. Both must have the same result.
    for (const Case& c : { Case { true, true }, Case { false, false } }) {
        SCOPED_TRACE(c.drawingManager);
        list().Empty();
        ASSERT_TRUE(open(file("b.tif")));
        const QString shown = window.LEADViewer->FullFileName();
        window.OSSettings().MultiPreview = c.preview;
        const int before = list().DrawingCount();
        window.OpenFiles(set(), QStringLiteral(".tif"), c.drawingManager);
        // b.tif was open already; the PDF is of another kind.
        ASSERT_EQ(list().DrawingCount(), before + 2);
        for (const char* name : { "a.tif", "c.tif" }) {
            // The answer is the entry's index, or negative when the page is not in the list. The
            // index is then made current so that the list's accessors read that entry.
            const int i = window.IsAlreadyOpened(file(name), 1);
            ASSERT_GE(i, 0) << name;
            list().SetDrawingNo(i);
            // The entry is prepared for a load that comes later. Its viewer type follows from the
            // file kind, FirstOpen leaves the automatic shrink still to be decided, and a zoom of
            // -1 has the drawing fitted when it is first shown.
            EXPECT_EQ(list().ViewerType(), tv_Raster);
            EXPECT_TRUE(list().FirstOpen());
            EXPECT_EQ(list().Zoom(), -1);
        }
        EXPECT_LT(window.IsAlreadyOpened(file("notes.pdf"), 1), 0);
        // Nothing was loaded on the way.
        EXPECT_EQ(window.LEADViewer->FullFileName(), shown);
    }
}

TEST_F(ManyDrawings, WithPreviewOnlyAcceptedFilesAreAddedWithTheirSizes)
{
    window.OSSettings().MultiPreview = true;
    // The answers are matched to the files in the order of their names, so declining the second
    // one leaves out b.tif.
    answerPreviews({ true, false, true });
    const int before = list().DrawingCount();
    window.OpenFiles(set(), QStringLiteral(".tif"), false);
    EXPECT_EQ(previews, (QStringList { file("a.tif") + ",1", file("b.tif") + ",1", file("c.tif") + ",1" }));
    EXPECT_EQ(list().DrawingCount(), before + 2);
    EXPECT_LT(window.IsAlreadyOpened(file("b.tif"), 1), 0);
    for (const char* name : { "a.tif", "c.tif" }) {
        const int i = window.IsAlreadyOpened(file(name), 1);
        ASSERT_GE(i, 0) << name;
        list().SetDrawingNo(i);
        EXPECT_EQ(list().SizeX(), 2548);
        EXPECT_EQ(list().SizeY(), 3296);
        EXPECT_GT(list().DpiX(), 0);
        // The preview has already loaded the file, so its size is known and the first open is
        // over. The zoom remains -1 all the same: what was shown in the preview is not kept as the
        // user's view.
        EXPECT_FALSE(list().FirstOpen());
        EXPECT_EQ(list().ViewerType(), tv_Raster);
        EXPECT_EQ(list().Zoom(), -1);
    }
    EXPECT_EQ(window.BusyDialog1->Caption, QStringLiteral("Loading Multiple .tifFiles."));
}

TEST_F(ManyDrawings, AllPagesOfAFileAreAddedOrPreviewedPageByPage)
{
    const QString pages = corpus("raster/pillow_g4-multi_3pages_3307x4677.tiff");
    // Directly: every page not open already, its resolution unknown until it is shown.
    ASSERT_TRUE(open(pages, 2));
    const int before = list().DrawingCount();
    // Page 2 is open already and must not be added twice, so of the three pages two are new.
    window.OpenPages(pages, 3, true);
    ASSERT_EQ(list().DrawingCount(), before + 2);
    for (int page : { 1, 3 }) {
        const int i = window.IsAlreadyOpened(pages, page);
        ASSERT_GE(i, 0) << page;
        list().SetDrawingNo(i);
        // The resolution -1 marks a page that was listed without being read.
        EXPECT_EQ(list().DpiX(), -1);
        EXPECT_TRUE(list().FirstOpen());
    }
    // Through the previews: the declined page stays out.
    list().Empty();
    window.OSSettings().MultiPreview = true;
    answerPreviews({ true, false, true });
    window.OpenPages(pages, 3, false);
    EXPECT_EQ(previews, (QStringList { pages + ",1", pages + ",2", pages + ",3" }));
    EXPECT_GE(window.IsAlreadyOpened(pages, 1), 0);
    EXPECT_LT(window.IsAlreadyOpened(pages, 2), 0);
    EXPECT_GE(window.IsAlreadyOpened(pages, 3), 0);
    // After the last preview the engine may not be left in a digitising mode, or the next click
    // would add a point.
    EXPECT_EQ(window.DrawListN().TabletAction(), taNone);
}

TEST_F(ManyDrawings, TheOpenDialogsAllFilesChoiceOpensTheFolder)
{
    window.RunOpenDialog = [&](TdlgShellOpenAdv& d, QString& File, int& Page) {
        d.SetFilter(QString::fromLatin1(ControlOpenFilter));
        d.SetFilterIndex(ControlOpenFilterIndex);
        d.show();
        d.OpenFolder(set());
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::processEvents();
        // The folder is listed in the background, and a file can be selected once its row exists.
        // The wait processes events, since the listing needs them, and gives up after ten seconds
        // so that a failure ends the test.
        while (d.JamShellList1->Model()->Listing() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(d.JamShellList1->SelectPath(file("c.tif")));
        // The 2 is the dialog's result for opening the whole folder. BrowseDrawingFile passes it
        // on, which tells its caller that the files are in the list already and that there is no
        // single file to load.
        d.OpenButtonClick(2);
        File = d.FileName();
        Page = 1;
        return d.result();
    };
    QString chosen;
    int page = 1;
    const int before = list().DrawingCount();
    EXPECT_EQ(window.BrowseDrawingFile(chosen, page, false, true), 2);
    // The three TIFF files are added, including the selected one. The PDF is not, as the kind is
    // taken from the selected file.
    EXPECT_EQ(list().DrawingCount(), before + 3);
    for (const char* name : { "a.tif", "b.tif", "c.tif" })
        EXPECT_GE(window.IsAlreadyOpened(file(name), 1), 0) << name;
}

// ---- replacing and loading details ------------------------------------------------------------

TEST_F(MultiWindow, ReplacingADrawingsFile)
{
    const QString scan = QDir(folder.path()).filePath(QStringLiteral("plan.tif"));
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.tif"));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("moved")));
    const QString moved = QDir(folder.path()).filePath(QStringLiteral("moved/plan.tif"));
    for (const QString& f : { scan, other, moved })
        ASSERT_TRUE(QFile::copy(corpus("raster/pillow_pport_g4_scan_2548x3296.tif"), f));
    struct Case {
        const char* what;
        QString chosen; // empty: the dialog is cancelled
        int answer; // of the update-location dialog; -1 when it must not come up
        int result;
        int updateType;
        QString fileAfter;
    };
    // The three outcomes of replacing: given up, a file of another name, which is taken without a
    // question, and the same name in another folder, which brings up the update dialog.
    const Case cases[] = {
        { "cancelled", QString(), -1, 0, -1, scan },
        { "another name", other, -1, 1, 0, other },
        { "same name elsewhere", moved, int(mrOk), 1, 1, moved },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is emptied and the scan opened again, so each case starts from the original
        // file and not from the replacement made by the one before.
        window.DrawListN().DrawingListOS().Empty();
        ASSERT_TRUE(open(scan));
        // Cleared by hand, because the flag may still be set from an earlier case and the last
        // check would then pass or fail for the wrong reason.
        window.DrawListN().UsingBlank_or_NameChanged = false;
        bool asked = false;
        window.RunOpenDialog = [&](TdlgShellOpenAdv&, QString& File, int& Page) {
            File = c.chosen;
            Page = 1;
            return int(c.chosen.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        };
        window.RunUpdateDrawingDialog = [&](TdlgAdvUpdateDrawing& d) {
            asked = true;
            d.SetupdateType(1);
            return c.answer;
        };
        EXPECT_EQ(window.DoReplaceDrawing(), c.result);
        EXPECT_EQ(asked, c.answer != -1);
        // A cancelled replacement sets no update type, so there is nothing to compare in that
        // case.
        if (c.result == 1) {
            EXPECT_EQ(window.DrawingFileUpdateType(), c.updateType);
        }
        const TKroDrawingListOS& l = window.DrawListN().DrawingListOS();
        EXPECT_EQ(l.getFullDrawingFileName(l.DrawingNo()), c.fileAfter + QStringLiteral(", Page 1"));
        EXPECT_EQ(window.UsingBlank_or_NameChanged(), c.answer == int(mrOk));
    }
}

TEST_F(MultiWindow, AMultiPageRasterWithoutAPageAsksForIt)
{
    const QString pages = corpus("raster/pillow_g4-multi_3pages_3307x4677.tiff");
    int offered = 0;
    window.RunSelectPageDialog = [&](TdlgAdvSelPageL& d) {
        offered = d.NumPages();
        d.sePage->setValue(3);
        return int(mrOk);
    };
    // A page of -1 stands for not chosen yet. The parameter is passed by reference, and the page
    // picked in the dialog has to come back through it.
    int page = -1;
    ASSERT_TRUE(window.LoadRaster(pages, pages, false, page, -1));
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(page, 3);
    // The open dialog object has to be told the page as well, not just the caller's variable.
    EXPECT_EQ(dialog.LoadedPageLEAD(), 3);
    // A single page file is not asked about.
    offered = 0;
    page = -1;
    ASSERT_TRUE(window.LoadRaster(corpus("raster/pillow_pport_g4_scan_2548x3296.tif"),
        corpus("raster/pillow_pport_g4_scan_2548x3296.tif"), false, page, -1));
    EXPECT_EQ(offered, 0);
}

TEST_F(MultiWindow, AStoredRotationTurnsTheLoadedRaster)
{
    const QString scan = corpus("raster/pillow_pport_g4_scan_2548x3296.tif");
    ASSERT_TRUE(open(scan));
    TKroAdvDrawListN& e = window.DrawListN();
    const int index = e.DrawingIndex();
    // Angles are in hundredths of a degree, so this is a quarter turn, and width and height change
    // places: 2548 by 3296 becomes 3296 by 2548.
    e.SetRotation(9000);
    // A cached copy would be shown as it was when it was stored. With the cache emptied and
    // another drawing on screen, the scan has to be read from its file, and that is the path on
    // which the stored rotation is applied.
    window.PurgeCache();
    // Another drawing in between, so that the scan is read again.
    ASSERT_TRUE(open(corpus("dxf/qcad_flange_ac2013.dxf")));
    e.SetDrawingIndex(index);
    ASSERT_TRUE(window.LoadTakeoffDrawing(scan, 1));
    EXPECT_EQ(window.LEADViewer->Rotation(), 9000);
    EXPECT_EQ(window.LEADViewer->VectorImage()->BitmapWidth(), 3296);
    EXPECT_EQ(window.LEADViewer->VectorImage()->BitmapHeight(), 2548);
    EXPECT_EQ(e.Rotation(), 9000);
    // The entry holds the size of the turned picture and keeps its rotation. Setting the angle
    // back to 0 after turning would lose it at the next load.
    EXPECT_EQ(e.SizeX(), 3296);
    EXPECT_EQ(e.SizeY(), 2548);
}

TEST_F(MultiWindow, AnOlderProjectsStoredViewIsFittedOnceAndUpgraded)
{
    const QString scan = corpus("raster/pillow_pport_g4_scan_2548x3296.tif");
    struct Case {
        int creationVersion;
        int versionAfter;
    };
    // The first version is the last one that counts as older: its view is fitted and the entry
    // raised to viewer version 4, so it does not happen again. The second is newer, keeps its view
    // and stays at 3.
    for (const Case& c : { Case { 150995220, 4 }, Case { 151000000, 3 } }) {
        SCOPED_TRACE(c.creationVersion);
        window.DrawListN().DrawingListOS().Empty();
        window.PurgeCache();
        ASSERT_TRUE(open(scan));
        TKroAdvDrawListN& e = window.DrawListN();
        e.CreationVersion = c.creationVersion;
        e.SetViewerVersion(3);
        // A real zoom is needed here. With -1 the drawing would be fitted for lack of a stored
        // view, whatever its versions are.
        e.SetZoom(150);
        const int index = e.DrawingIndex();
        ASSERT_TRUE(open(corpus("dxf/qcad_flange_ac2013.dxf")));
        e.SetDrawingIndex(index);
        ASSERT_TRUE(window.LoadTakeoffDrawing(scan, 1));
        EXPECT_EQ(e.ViewerVersion(), c.versionAfter);
    }
}

TEST_F(MultiWindow, ACadDrawingShowsItsLayoutsAndTheEntrysDisplaySettings)
{
    ASSERT_TRUE(open(corpus("dxf/qcad_flange_ac2013.dxf")));
    ASSERT_GT(window.cmbLayouts->count(), 0);
    EXPECT_EQ(window.cmbLayouts->currentText(), window.DXFViewer->CurrentLayout()->name);
    EXPECT_EQ(window.DrawListN().LayoutIndex(), window.cmbLayouts->currentIndex());
    // The text of an item is the layout's name and its data the layout's number, so position in
    // the list and number are checked separately.
    EXPECT_EQ(window.cmbLayouts->currentData().toInt(), dialog.DefaultLayout());
    TKroDrawingListOS& list = window.DrawListN().DrawingListOS();
    struct Case {
        bool colors, thick, white;
    };
    for (const Case& c : { Case { false, true, true }, Case { true, false, false } }) {
        list.SetShowColors(c.colors);
        list.SetShowThickLines(c.thick);
        list.SetWhiteBackground(c.white);
        // The settings are written to the list first and reach the viewer through this call. The
        // two rows turn each setting both ways, so a value that is never passed on cannot match
        // twice.
        window.ChangeCell();
        EXPECT_EQ(window.DXFViewer->DisplayColor(), c.colors);
        EXPECT_EQ(window.DXFViewer->DisplayWeighted(), c.thick);
        EXPECT_EQ(window.DXFViewer->DisplayWhiteBackground(), c.white);
        EXPECT_EQ(window.actCADColor->isChecked(), c.colors);
        // Each setting is shown by a pair of menu items, and the second must be the opposite of
        // the first.
        EXPECT_EQ(window.actCADMono->isChecked(), !c.colors);
        EXPECT_EQ(window.ACTCADThickLines->isChecked(), c.thick);
        EXPECT_EQ(window.actCADThinLines->isChecked(), !c.thick);
        EXPECT_EQ(window.actCADBonW->isChecked(), c.white);
        EXPECT_EQ(window.actCADWonB->isChecked(), !c.white);
    }
    // The CAD layers fill the panel.
    EXPECT_EQ(window.LayerPanel->Viewer(), window.DXFViewer);
    EXPECT_GT(window.LayerPanel->ButtonCount(), 0);
}

TEST_F(MultiWindow, OkStoresTheViewersRotationAndPanWindowSize)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    TKroAdvDrawListN& e = window.DrawListN();
    QTimer::singleShot(0, &window, [&] {
        // Changed during the run, because the viewer's values are what actClose collects into the
        // entry. The half turn is 18000 in hundredths of a degree.
        window.LEADViewer->SetPanWindowHeight(180);
        window.LEADViewer->SetPanWindowWidth(240);
        window.LEADViewer->doRotate(18000, 0xFFFFFF);
        window.actClose->trigger();
    });
    // With the prompt off, closing does not stop at a question that nobody would answer.
    window.SetShowClosePrompt(false);
    window.SetAlwaysSaveChanges(false);
    EXPECT_EQ(window.StartFunction(QStringLiteral("(Open Drawing)"), taNone), mrOk);
    EXPECT_EQ(e.Rotation(), 18000);
    // Compared with what the viewer reports and not with 180 and 240, since the pan window may
    // adjust a size it is given.
    EXPECT_EQ(e.DrawingListOS().PanWindowHeight(), window.LEADViewer->PanWindowHeight());
    EXPECT_EQ(e.DrawingListOS().PanWindowWidth(), window.LEADViewer->PanWindowWidth());
}

TEST_F(MultiWindow, OkKeepsTheDrawingsPanWindowSizeWhenThePanWindowWasNotShown)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    TKroDrawingListOS& list = window.DrawListN().DrawingListOS();
    const int drawing = window.DrawListN().DrawingIndex();
    // A new drawing's entry, then one sized by an earlier session.
    for (const auto& [height, width] : { std::pair { 200, 200 }, { 230, 260 } }) {
        SCOPED_TRACE(width);
        list.SetPanWindowHeight(height);
        list.SetPanWindowWidth(width);
        int shownHeight = 0;
        int shownWidth = 0;
        QTimer::singleShot(0, &window, [&] {
            // Read inside the run, to see that the entry's size has reached the viewer before
            // closing could write it back.
            shownHeight = window.LEADViewer->PanWindowHeight();
            shownWidth = window.LEADViewer->PanWindowWidth();
            window.actClose->trigger();
        });
        EXPECT_EQ(window.StartFunction(QStringLiteral("(Open Drawing)"), taNone), mrOk);
        // The pan window would open at the drawing's size, and the entry keeps it.
        EXPECT_EQ(shownHeight, height);
        EXPECT_EQ(shownWidth, width);
        // The first line of the entry's text is read, so the check covers what is saved and not
        // just the values in memory. Fields 38 and 39 hold the height and the width.
        const QString line = list.getDrawingInfo(drawing).section(QStringLiteral("\r\n"), 0, 0);
        EXPECT_EQ(DrawingEntryField(line, 38), QString::number(height)) << qPrintable(line);
        EXPECT_EQ(DrawingEntryField(line, 39), QString::number(width)) << qPrintable(line);
    }
}

TEST_F(MultiWindow, ClosingThePanWindowUnchecksItsItem)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    // Both windows are switched on, so that closing one can be seen to leave the other's item
    // alone.
    window.actShowPanWindow->setChecked(true);
    window.actShowMagWindow->setChecked(true);
    Q_EMIT window.LEADViewer->PanWindow()->UserClosed();
    // The item follows once the close has been handled.
    EXPECT_TRUE(window.actShowPanWindow->isChecked());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.actShowPanWindow->isChecked());
    EXPECT_TRUE(window.actShowMagWindow->isChecked());
    Q_EMIT window.LEADViewer->MagWindow()->UserClosed();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.actShowMagWindow->isChecked());
}

TEST_F(MultiWindow, MinimisingHidesThePanWindowAndRestoringBringsItBack)
{
    ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
    window.actShowPanWindow->setChecked(true);
    window.actShowMagWindow->setChecked(false);
    // Each flag starts with the value that would fail, so that queued code which never ran is not
    // taken for success.
    bool shownAtStart = false, hiddenMinimised = true, backRestored = false, magnifier = true;
    QTimer::singleShot(0, &window, [&] {
        QCoreApplication::processEvents();
        shownAtStart = window.LEADViewer->PanWindowVisible();
        // The events are processed after each change of state, because hiding and showing follow
        // from the state change being delivered.
        window.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        hiddenMinimised = window.LEADViewer->PanWindowVisible();
        window.setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        backRestored = window.LEADViewer->PanWindowVisible();
        // The magnifier was off before the window was minimised. Restoring has to bring back what
        // was shown, not both windows.
        magnifier = window.LEADViewer->MagWindowVisible();
        window.actCancel->trigger();
    });
    window.StartFunction(QStringLiteral("Area Takeoff"), taArea);
    EXPECT_TRUE(shownAtStart);
    EXPECT_FALSE(hiddenMinimised);
    EXPECT_TRUE(backRestored);
    EXPECT_FALSE(magnifier);
}

TEST_F(MultiWindow, TheLastStyleKeysByStyleUse)
{
    struct Case {
        bool styles;
        const char* ini;
        int colour, width;
    };
    const Case cases[] = {
        { true, "[Main]\nTop=1\n", 16711680, 2 }, // missing: blue, 2
        { true, "[Main]\nLast Line Color=255\nLast Line Width=7\n", 0, 0 }, // present: untouched
        { false, "[Main]\nLast Line Color=255\nLast Line Width=7\n", 255, 7 },
        { false, "[Main]\nTop=1\n", 16711680, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // A window of its own for each row, so settings read for one cannot carry over to the
        // next. The file is written before they are read.
        TfrmAdvOSTakeoffMulti w;
        w.SetINIFile(iniName);
        w.SetINISection(QStringLiteral("Main"));
        test::writeFile(iniName, c.ini);
        TKroDrawingListOS& list = w.DrawListN().DrawingListOS();
        // The zeros mark a value that was not touched. With styles in use and the keys present,
        // reading the settings has to leave them at 0, while without styles the stored 255 and 7
        // come through.
        list.SetDefaultLineColor(0);
        list.SetDefaultLineWidth(0);
        w.SetUseStyles(c.styles);
        w.RestoreSettingsOnce();
        EXPECT_EQ(list.DefaultLineColor(), TColor(c.colour));
        EXPECT_EQ(list.DefaultLineWidth(), c.width);
    }
}

TEST_F(MultiWindow, AcrobatUseNeverWinsOverVector)
{
    struct Case {
        const char* ini;
        bool vector;
    };
    // Both off and both on lead to vector. With Acrobat alone requested neither flag is set, so
    // the request for it does not turn vector on in its place.
    for (const Case& c : { Case { "[Main]\nUse Acrobat=0\nUse Vector PDF=0\n", true },
             Case { "[Main]\nUse Acrobat=1\nUse Vector PDF=1\n", true },
             Case { "[Main]\nUse Acrobat=1\nUse Vector PDF=0\n", false } }) {
        SCOPED_TRACE(c.ini);
        TfrmAdvOSTakeoffMulti w;
        w.SetINIFile(iniName);
        w.SetINISection(QStringLiteral("Main"));
        w.SetOpenDialog(&dialog);
        test::writeFile(iniName, c.ini);
        w.RestoreSettingsOnce();
        EXPECT_EQ(w.UseVector(), c.vector);
        // Acrobat is not there to use.
        EXPECT_FALSE(w.UseAcrobat());
    }
}

TEST_F(MultiWindow, ADrawingThatCannotBeReadIsNeverReportedLoaded)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first row gives its length explicitly, since the text contains zero bytes and would
    // otherwise end at the first one. The others are a PDF without pages, plain text and an empty
    // file.
    const Case cases[] = {
        { "torn.tif", QByteArray("II*\0\x08\0\0\0garbage", 16) },
        { "torn.pdf", "%PDF-1.7\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n" },
        { "torn.dxf", "this is no drawing at all\n" },
        { "empty.tif", "" },
    };
    // Takes up the messages that a failed load may raise. Their wording is not part of this test.
    MessageCatcher messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good drawing is loaded first, so the window has an old loaded state that a failed load
        // could wrongly keep. Afterwards nothing may count as loaded, and the viewer may not carry
        // the unreadable file's name.
        ASSERT_TRUE(open(corpus("raster/pillow_pport_g4_scan_2548x3296.tif")));
        const QString file = QDir(folder.path()).filePath(QLatin1String(c.name));
        test::writeFile(file, c.bytes);
        EXPECT_FALSE(open(file));
        EXPECT_FALSE(window.DrawingLoaded());
        EXPECT_NE(viewer()->FullFileName(), file);
    }
}

TEST_F(MultiWindow, TheLayerPanelBesideALayeredPageLooksRight)
{
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("walls.pdf"));
    test::writeFile(pdf, layeredPolylinePdf());
    ASSERT_TRUE(open(pdf));
    QImage shot;
    bool panelShown = false;
    bool vectorBar = false;
    // The panel and the vector toolbar are looked at during the run, before the picture is taken,
    // because the window is hidden again once the run has ended.
    QTimer::singleShot(0, &window, [&] {
        window.resize(1400, 900);
        QCoreApplication::processEvents();
        window.doRestoretoFullSize();
        panelShown = window.LayerPanel->isVisible();
        vectorBar = window.atbVector->isVisible();
        shot = window.grab().toImage();
        window.actCancel->trigger();
    });
    window.StartFunction(QStringLiteral("Area Takeoff"), taArea);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(vectorBar);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QFileInfo(test::artefactPath(QStringLiteral("takeoff_multi_window_layers.png"))).absolutePath());
    shot.save(test::artefactPath(QStringLiteral("takeoff_multi_window_layers.png")));
}

TEST(BlankSheets, EachSheetIsAWhitePageOfItsPaperAt200Dpi)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBlankSheetFiles(dir.path()));
    struct Case {
        const char* name;
        int width, height;
    };
    // The sizes are the paper in inches times 200, upright: 11 by 17 gives 2200 by 3400, and the
    // largest, 36 by 48, gives 7200 by 9600.
    const Case cases[] = {
        { "blank_b.tif", 2200, 3400 },
        { "blank_c.tif", 3400, 4400 },
        { "blank_d.tif", 4400, 6800 },
        { "blank_e.tif", 6800, 8800 },
        { "blank_f.tif", 7200, 9600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Just the file's header information is read, which is enough for size, depth and
        // resolution. One bit per pixel keeps even the largest sheet small in memory.
        RasterFileInfo info;
        ASSERT_EQ(readRasterFileInfo(QDir(dir.path()).filePath(QLatin1String(c.name)), 1, info), RasterStatus::Success);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        EXPECT_EQ(info.BitsPerPixel, 1);
        EXPECT_EQ(info.XResolution, 200);
    }
    // A folder that cannot be made is a failure, not a crash.
    EXPECT_FALSE(WriteBlankSheetFiles(QStringLiteral("/proc/zorvex-no-such/blank")));
}

} // namespace
