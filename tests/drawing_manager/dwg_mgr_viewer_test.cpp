/*
 * Drives the drawing manager dialog with a real viewer attached, through mouse, keys and actions,
 * and checks what reaches the drawing list, the annotations and the viewers. The fixture's make()
 * builds a manager, feeds it drawings as lines of text, shows it and hands it to the test, which
 * acts on it and reads the results back. The open dialog and the viewer live for the whole test
 * while make() replaces the manager, so viewer state can carry over from one manager to the next.
 * The settings make() reads, realDialogs and notes, have to be set before it is called. Most
 * results are read from the list after SetDrawingNo has picked the entry.
 */
#include "drawing_manager/dwg_mgr_os.h"
#include "drawing_manager/dwg_mgr_viewer.h"

#include "foundation/base_const.h"
#include "foundation/image_list_box.h"
#include "foundation/kro_cursors.h"
#include "foundation/screen_info.h"
#include "takeoff_model/drawing_entry.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/kro_screen_const.h"
#include "tests/foundation/modal_helper.h"
#include "tests/test_support.h"
#include "platform/help/help_system.h"
#include "platform/imaging/raster_bitmap.h"
#include "platform/imaging/raster_file.h"
#include "platform/imaging/raster_status.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_adv_line_style.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_adv_layers.h"
#include "viewers/kro_layer_panel.h"
#include "viewers/open_file_types.h"
#include "viewers/vector_image.h"
#include "viewers/viewer_mouse_if.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <utility>
#include <vector>

using namespace zorvex;

namespace {

// Corpus paths of the three sample drawings. The scan's pixel size, 2548 by 3296, is what the size
// and rotation checks below expect, with the two numbers swapped after a quarter turn.
const QString kScan = QStringLiteral("raster/pillow_pport_g4_scan_2548x3296.tif");
const QString kPdf = QStringLiteral("pdf/qcad_flange_A3.pdf");
const QString kDxf = QStringLiteral("dxf/qcad_flange_ac2013.dxf");

// The slash at the end is part of the result: make() uses it as a path line as it stands, and the
// PNG test appends a file name straight to it.
QString folderOf(const QString& corpus)
{
    return QFileInfo(test::corpusPath(corpus)).absolutePath() + QLatin1Char('/');
}

// Keeps just the file name of the corpus path; the folder comes from the path index. That index
// counts the lines make() passes to SetPathData: 0 is the scan's folder, 1 the PDF's, 2 the DXF's
// and 3 the temporary directory, so kPdf has to go with 1.
TKroDrawingEntry entryFor(const QString& corpus, int path)
{
    TKroDrawingEntry e;
    e.FileName = QFileInfo(corpus).fileName();
    e.Page = 1;
    e.PathIdx = path;
    e.Scale = QStringLiteral("1:100");
    e.Factor = 100;
    e.Units = 1;
    // This value reaches the resize handler as -1.0 in the first-open test, and the handler's
    // answer of 1 is what gets stored. Tests that set 1 themselves start with that answer already
    // in the entry.
    e.Acrobat_Multiplier = -1;
    return e;
}

// Owns the open dialog, the viewer and the manager. Each is handed the one before it by reference
// or raw pointer, which fixes the order in which they are built and released.
class ManagerViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed screen metrics and the C locale keep window sizes and number texts from depending
        // on the machine that runs the tests.
        ScreenInfo::setOverride(ScreenMetrics{ 1920, 1080, 96 });
        QLocale::setDefault(QLocale::c());
        openDialog = std::make_unique<TdlgShellOpenAdv>();
        openDialog->SetFilter(QString::fromLatin1(ControlOpenFilter));
        openDialog->SetFilterIndex(ControlOpenFilterIndex);
        // Built on a reference to the open dialog, so tests can look at the dialog's image and
        // layouts to see what the viewer loaded.
        viewer = std::make_unique<TKroDwgMgrOpenDialogViewer>(*openDialog);
    }
    void TearDown() override
    {
        // Released in reverse order of use: the manager holds a raw pointer to the viewer, and the
        // viewer a reference to the open dialog.
        manager.reset();
        viewer.reset();
        openDialog.reset();
        // The override is static state, so it would outlast the fixture if it were not taken back
        // here.
        ScreenInfo::setOverride(std::nullopt);
    }

    // The caller's order with the given entries; the manager shows drawing `index`.
    TdlgAdvDwgMgr_OS& make(const std::vector<TKroDrawingEntry>& entries, int index = 0)
    {
        // The new manager is constructed before the assignment destroys the previous one. A
        // reference returned by an earlier make() is dead from then on, and so are references into
        // that manager's list and annotations.
        manager = std::make_unique<TdlgAdvDwgMgr_OS>();
        // The settings file sits in the fixture's temporary directory, which keeps the test away
        // from a user's own settings. A second make() in the same test names the same file.
        manager->SetINIFile(dir.filePath(QStringLiteral("Zorvex.ini")));
        manager->SetViewerSeam(viewer.get());
        // The caller answers through the manager's own event.
        manager->OnResizeTif = [this](double& m, TSender Sender) {
            // Records the multiplier as it arrived, then answers 1 through the reference. A test
            // can thus check both that the question was asked and that the answer was stored.
            EXPECT_EQ(Sender, static_cast<TSender>(manager.get()));
            resizes.push_back(m);
            m = 1;
        };
        // With the handlers emptied, choosing a markup tool or a missing file runs without a modal
        // dialog. Tests that set realDialogs keep the manager's own handlers and must have a
        // whenModal answer waiting before they trigger one.
        if (!realDialogs) {
            manager->AskMissingFile = nullptr;
            manager->AskUpdateLocation = nullptr;
            manager->EditLineStyle = nullptr;
        }
        manager->SetShowClosePrompt(false);
        // One folder per line, each ending in a slash and CR LF. The order is what PathIdx counts,
        // so a folder inserted in the middle would shift the index passed to entryFor throughout
        // the tests.
        manager->SetPathData(folderOf(kScan) + "\r\n" + folderOf(kPdf) + "\r\n" + folderOf(kDxf) + "\r\n" + dir.path() + "/\r\n");
        manager->ClearDrawingList();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // A drawing's text is its entry line, CR LF, and then its annotation lines. notes may
            // be shorter than entries; a drawing without a counterpart there gets an empty
            // annotation part.
            manager->setDrawingInfo(int(i),
                MakeDrawingEntryLine(entries[i], int(i)) + QStringLiteral("\r\n")
                    + (i < notes.size() ? notes[i] : QString()));
            manager->SetCellCount(int(i), 0);
        }
        manager->SetDrawingIndex(index);
        manager->resize(1200, 800);
        manager->show();
        // Page 1 holds the drawings and their toolbars; page 0 is the project page. Mouse tests
        // need page 1 in front so that the viewer is visible.
        manager->pager->setCurrentIndex(1);
        manager->activateWindow();
        // The tests send keys and clicks right after make(), so the window has to be active first.
        // EXPECT is used because an ASSERT macro cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(manager.get()));
        return *manager;
    }

    // Serves as path index 3 and holds the settings file, generated images and saved PNGs. It is
    // removed with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<TdlgShellOpenAdv> openDialog;
    std::unique_ptr<TKroDwgMgrOpenDialogViewer> viewer;
    std::unique_ptr<TdlgAdvDwgMgr_OS> manager;
    // The multipliers received by the resize handler, in order of arrival. They add up over
    // several make() calls in one test.
    std::vector<double> resizes;
    // The drawings' annotation texts, stored with their entries.
    std::vector<QString> notes;
    // Read by make() alone, so a change after the manager exists has no effect on it.
    bool realDialogs = false;
    test::ModalWatchdog watchdog;
};

} // namespace

// FirstOpen leads to one resize question, and the load then fills in resolution, pixel size and
// multiplier and clears the flag. Without the flag cleared, the question would come back at the
// next opening.
TEST_F(ManagerViewer, ARasterOpenedTheFirstTimeAsksForItsSizeAndStoresItsResolution)
{
    TKroDrawingEntry e = entryFor(kScan, 0);
    e.FirstOpen = true;
    TdlgAdvDwgMgr_OS& m = make({ e });
    EXPECT_EQ(resizes, std::vector<double>{ -1.0 });
    TKroDrawingListOS& list = m.DrawingList();
    // The getters without an index read the entry picked here, so this has to come before them.
    list.SetDrawingNo(0);
    EXPECT_EQ(list.DpiX(), 200);
    EXPECT_EQ(list.DpiY(), 200);
    EXPECT_EQ(list.SizeX(), 2548);
    EXPECT_EQ(list.SizeY(), 3296);
    EXPECT_EQ(list.Acrobat_Multiplier(), 1);
    EXPECT_FALSE(list.FirstOpen());
    EXPECT_EQ(m.LastDrawing(), 0);
    EXPECT_EQ(m.pnlViewer->currentWidget(), viewer->Widget());
    // The limit falls as the longer side grows: 3296 pixels give 7953 here, and 20000 give 1311 in
    // the wide raster tests. Both products come to about 26.2 million.
    EXPECT_EQ(viewer->MaxZoom(), 7953);
}

// The stored viewer type is an input that the load overwrites: with tv_Default or tv_Acrobat
// stored, the entry ends as tv_Vector.
TEST_F(ManagerViewer, PdfDrawingsOpenAsVectorPagesEvenWhenStoredForAcrobat)
{
    for (const int stored : { int(tv_Default), int(tv_Acrobat) }) {
        TKroDrawingEntry e = entryFor(kPdf, 1);
        e.ViewerType = stored;
        TdlgAdvDwgMgr_OS& m = make({ e });
        m.DrawingList().SetDrawingNo(0);
        EXPECT_EQ(m.DrawingList().ViewerType(), tv_Vector) << stored;
        EXPECT_EQ(m.LastDrawing(), 0);
        // A PDF page counts as a vector drawing in the list and still appears in the viewer's
        // raster side, so ViewerType and ShowsRaster do not answer the same question.
        EXPECT_TRUE(viewer->ShowsRaster());
    }
}

TEST_F(ManagerViewer, CadDrawingsListTheirLayoutsAndTakeTheDefaultOne)
{
    TKroDrawingEntry e = entryFor(kDxf, 2);
    // -1 stands for no layout chosen yet. The load must replace it with the open dialog's default,
    // which is why both the equality and the difference from -1 are checked.
    e.LayoutIndex = -1;
    TdlgAdvDwgMgr_OS& m = make({ e });
    EXPECT_FALSE(viewer->Layouts().isEmpty());
    m.DrawingList().SetDrawingNo(0);
    EXPECT_EQ(m.DrawingList().LayoutIndex(), openDialog->DefaultLayout());
    EXPECT_NE(m.DrawingList().LayoutIndex(), -1);
    EXPECT_FALSE(viewer->ShowsRaster());
    ASSERT_EQ(m.cmbLayouts->count(), viewer->Layouts().size());
    // A combo item's data carries the layout index, which need not equal the item's position in
    // the list.
    EXPECT_EQ(m.cmbLayouts->currentData().toInt(), m.DrawingList().LayoutIndex());
    EXPECT_TRUE(m.atbCAD->isEnabled());
    EXPECT_TRUE(m.gbCAD_Dwg->isEnabled());
    // Switching is tried when the drawing offers a second layout; with a single one there is
    // nothing to switch to.
    if (m.cmbLayouts->count() > 1) {
        const int other = m.cmbLayouts->currentIndex() == 0 ? 1 : 0;
        m.cmbLayouts->setCurrentIndex(other);
        // Qt sends activated for a user's choice and not for setCurrentIndex, so the signal is
        // emitted by hand to stand for the user.
        Q_EMIT m.cmbLayouts->activated(other);
        EXPECT_EQ(m.DrawingList().LayoutIndex(), m.cmbLayouts->itemData(other).toInt());
        EXPECT_EQ(viewer->LayoutIndex(), m.DrawingList().LayoutIndex());
    }
    m.actCADShowHatches->trigger();
    EXPECT_FALSE(m.DrawingList().EnableHatches());
}

// Rotation is kept in hundredths of a degree, so 9000 is a quarter turn. Each change of drawing
// turns the viewer by new minus old, brought into the range of one full turn: 27000 - 9000 = 18000
// going forward.
TEST_F(ManagerViewer, AStoredRotationTurnsTheViewerByTheDifference)
{
    TKroDrawingEntry a = entryFor(kDxf, 2);
    a.Rotation = 9000;
    TKroDrawingEntry b = entryFor(kDxf, 2);
    b.Rotation = 27000;
    TdlgAdvDwgMgr_OS& m = make({ a, b });
    // The viewer starts unturned, so the first drawing's turn equals its whole stored rotation.
    EXPECT_EQ(viewer->LastTurn(), 9000);
    EXPECT_EQ(viewer->CADViewer()->Rotation(), 9000);
    m.SelectRow(1);
    EXPECT_EQ(viewer->Rotation(), 27000);
    EXPECT_EQ(viewer->LastTurn(), 18000);
    EXPECT_EQ(viewer->CADViewer()->Rotation(), 27000);
    EXPECT_EQ(viewer->ShownViewer(), viewer->CADViewer());
    m.SelectRow(0);
    EXPECT_EQ(viewer->LastTurn(), 18000); // 9000 - 27000 + 36000
    EXPECT_EQ(viewer->CADViewer()->Rotation(), 9000);
}

// For a raster the turn is applied to the image itself and not just to the view. The scan's 2548
// by 3296 pixels therefore read as 3296 by 2548 in the open dialog's bitmap, which the viewer
// shares by pointer.
TEST_F(ManagerViewer, AStoredRotationTurnsTheRasterViewersImage)
{
    TKroDrawingEntry e = entryFor(kScan, 0);
    e.Rotation = 9000;
    e.Acrobat_Multiplier = 1;
    make({ e });
    EXPECT_EQ(viewer->LastTurn(), 9000);
    EXPECT_EQ(viewer->ShownViewer(), viewer->RasterViewer());
    EXPECT_EQ(viewer->RasterViewer()->Rotation(), 9000);
    // The viewer shows the dialog's image turned on its side.
    EXPECT_EQ(viewer->RasterViewer()->LEADImage(), openDialog->LeadImage());
    EXPECT_EQ(openDialog->LeadImage()->BitmapWidth(), 3296);
    EXPECT_EQ(openDialog->LeadImage()->BitmapHeight(), 2548);
}

TEST_F(ManagerViewer, APageTurnedHereIsReadAfreshByTheNextLoad)
{
    // The takeoff window loads drawings through the same dialog and turns them itself.
    TKroDrawingEntry e = entryFor(kScan, 0);
    e.Rotation = 9000;
    e.Acrobat_Multiplier = 1;
    TdlgAdvDwgMgr_OS& m = make({ e });
    ASSERT_EQ(openDialog->LeadImage()->BitmapWidth(), 3296);
    // The file and page are the ones already loaded, yet the image in memory has been turned.
    // Reusing it would give the other caller a width of 3296 and its own rotation on top, so the
    // load has to read the file again.
    ASSERT_TRUE(openDialog->LoadLead(m.DrawingList().getDrawingAndPath(0), 1));
    EXPECT_TRUE(openDialog->Reloaded());
    EXPECT_EQ(openDialog->LeadImage()->BitmapWidth(), 2548);
    EXPECT_EQ(openDialog->LeadImage()->BitmapHeight(), 3296);
}

// The offer belongs to leaving a turned raster. Refreshing the list or choosing the same row
// passes through selection code too, and must not count as leaving.
TEST_F(ManagerViewer, ATurnedDrawingIsOfferedForSavingOnlyWhenItIsLeft)
{
    TKroDrawingEntry scan = entryFor(kScan, 0);
    scan.Rotation = 9000;
    scan.Acrobat_Multiplier = 1;
    TdlgAdvDwgMgr_OS& m = make({ scan, entryFor(kPdf, 1) });
    ASSERT_EQ(m.LastDrawing(), 0);
    m.SetAlwaysSaveChanges(true);
    QStringList offered;
    // The empty answer gives no file name, so this test can count the offers without a PNG being
    // written.
    m.PngSaveName = [&](const QString& suggested) {
        offered << suggested;
        return QString();
    };
    // The list shown again around the same drawing, and its row chosen again.
    m.actShowHidden->trigger();
    // A second trigger puts the hidden-drawings setting back where it was, so the list is rebuilt
    // twice around the same current drawing.
    m.actShowHidden->trigger();
    m.SelectRow(0);
    EXPECT_TRUE(offered.isEmpty()) << qPrintable(offered.join(u'\n'));
    m.SelectRow(1);
    EXPECT_EQ(offered.size(), 1);
}

TEST_F(ManagerViewer, AWideRasterHasItsMaximumZoom)
{
    QImage wide(20000, 40, QImage::Format_Mono);
    wide.fill(0);
    // Qt stores resolution per metre: 200 / 0.0254 rounds to 7874, which is 200 dots per inch.
    wide.setDotsPerMeterX(qRound(200 / 0.0254));
    wide.setDotsPerMeterY(qRound(200 / 0.0254));
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("wide.png")), "PNG"));
    // Path index 3 is the temporary directory the image was just saved to.
    TKroDrawingEntry e = entryFor(QStringLiteral("wide.png"), 3);
    make({ e });
    EXPECT_EQ(viewer->MaxZoom(), 1311);
}

// The same width as the PNG case, read through the TIFF route. The limit must be on the image that
// the viewer and the open dialog share, as well as on the viewer.
TEST_F(ManagerViewer, AWideTiffCapsTheRasterViewersZoom)
{
    QImage wide(20000, 16, QImage::Format_Mono);
    wide.fill(1);
    const QString file = dir.filePath(QStringLiteral("wide.tif"));
    ASSERT_EQ(saveRasterFile(RasterBitmap(wide, 1, 200, 200), file, RasterFormat::TIF), RasterStatus::Success);
    TKroDrawingEntry e = entryFor(QStringLiteral("wide.tif"), 3);
    // Makes the load store the pixel size, which the last check reads back.
    e.FirstOpen = true;
    TdlgAdvDwgMgr_OS& m = make({ e });
    ASSERT_EQ(m.LastDrawing(), 0);
    EXPECT_EQ(viewer->MaxZoom(), 1311);
    TKroAdvVectorViewer* v = viewer->RasterViewer();
    EXPECT_EQ(v->LEADImage(), openDialog->LeadImage());
    EXPECT_EQ(openDialog->LeadImage()->MaxZoom(), 1311);
    m.DrawingList().SetDrawingNo(0);
    EXPECT_EQ(m.DrawingList().SizeX(), 20000);
}

// Takes the view tools one after another on one drawing. Each block starts from the state the one
// before left, with "Fit in Window" bringing the scale back near the fitted value in between.
TEST_F(ManagerViewer, ZoomPanAndWheelToolsWorkOnTheShownViewer)
{
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0) });
    TKroAdvVectorViewer* v = viewer->RasterViewer();
    QWidget* box = viewer->ClickTarget();
    EXPECT_EQ(v->ViewPopupMenu(), m.popDrawing);
    EXPECT_EQ(viewer->CADViewer()->ViewPopupMenu(), m.popDrawing);
    // The baseline for the zoom checks. They compare against a factor such as 1.1 because the
    // exact step of a zoom is not what matters here.
    const double fitted = v->Scale();
    ASSERT_GT(fitted, 0);

    // "Zoom In/Out": a click zooms in, no annotation press reaches the manager.
    m.actZoomInOut->trigger();
    // The mouse action is osm_ZoomOut while the tool is on, even though the left click that
    // follows zooms in.
    EXPECT_EQ(m.MouseAction(), osm_ZoomOut);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_GT(v->Scale(), fitted * 1.1);

    // "Pan": a drag moves the zoomed picture.
    m.actPan->trigger();
    EXPECT_FALSE(m.actZoomInOut->isChecked());
    // The same screen point is converted before and after the drag. If the picture moved, the
    // point lies over another part of the drawing; the sum of both shifts has to exceed 10 drawing
    // units.
    const TKroRealPoint before = v->PointScreenToDrawing(QPoint(100, 100));
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(box, QPoint(250, 260));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(250, 260));
    const TKroRealPoint after = v->PointScreenToDrawing(QPoint(100, 100));
    EXPECT_GT(std::abs(after.X - before.X) + std::abs(after.Y - before.Y), 10);
    EXPECT_EQ(m.Annotation1.Count(), 0);

    // "Fit in Window" switches the tool off and fits.
    m.actFitInWindow->trigger();
    EXPECT_FALSE(m.actPan->isChecked());
    EXPECT_LT(v->Scale(), fitted * 1.1);

    // "Zoom to Selection": the viewer's zoom rectangle zooms to a dragged band.
    m.actFitInWindow->trigger();
    m.actZoomSel->trigger();
    EXPECT_TRUE(v->ZoomRectangle());
    // The dragged band is 100 by 80 screen pixels, a small part of the viewer, so filling the view
    // with it more than doubles the scale.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(box, QPoint(150, 140));
    QTest::mouseMove(box, QPoint(200, 180));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(200, 180));
    EXPECT_GT(v->Scale(), fitted * 2);
    m.actZoomSel->trigger();
    EXPECT_FALSE(v->ZoomRectangle());

    // The wheel zooms in after its gathering pause.
    m.actFitInWindow->trigger();
    // An angle delta of 120 is one notch of an ordinary wheel. sendEvent delivers at once, so the
    // event may live on the stack.
    QWheelEvent turn(QPointF(200, 200), box->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &turn);
    // The zoom comes from a timer after the event, so an immediate check would see the old scale.
    // The wait ends as soon as the scale has changed; 30 seconds is just the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->Scale() > fitted * 1.1; }, 30000));

    // Back to plain tools: presses are annotation points again.
    m.actFitInWindow->trigger();
    // The first click sets the centre and the second a point on the circle, 40 pixels to the
    // right. A tool still switched on from above would swallow these clicks.
    m.actAddHighlightCircleCR->trigger();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(240, 200));
    EXPECT_EQ(m.Annotation1.HighlightCount(), 1);
}

// Saving bakes the turn into the pixels, so the entry has to be repointed as a whole: new file,
// page 1, raster type and rotation 0. If the rotation stayed at 9000, the saved picture would be
// turned a second time when opened.
TEST_F(ManagerViewer, ARotatedRasterLeftIsSavedAsPngAndRepointed)
{
    TKroDrawingEntry scan = entryFor(kScan, 0);
    scan.Rotation = 9000;
    scan.Acrobat_Multiplier = 1;
    TKroDrawingEntry other = entryFor(kPdf, 1);
    TdlgAdvDwgMgr_OS& m = make({ scan, other });
    ASSERT_EQ(m.LastDrawing(), 0);
    EXPECT_EQ(viewer->LastTurn(), 9000);
    ASSERT_TRUE(m.actRotateDrawing->isEnabled());
    m.SetAlwaysSaveChanges(true);
    QStringList offered;
    const QString target = dir.filePath(QStringLiteral("saved.png"));
    m.PngSaveName = [&](const QString& suggested) {
        offered << suggested;
        return target;
    };
    m.SelectRow(1);
    ASSERT_EQ(offered.size(), 1);
    // The suggestion is the scan's own folder and base name with the extension changed to png. The
    // handler answers with a different path, which shows that the answer decides where the file
    // goes.
    EXPECT_EQ(offered[0], folderOf(kScan) + "pillow_pport_g4_scan_2548x3296.png");
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QImage(target).size(), QSize(3296, 2548));
    TKroDrawingListOS& list = m.DrawingList();
    list.SetDrawingNo(0);
    EXPECT_EQ(list.getDrawingAndPath(0), target);
    EXPECT_EQ(list.getPage(0), 1);
    EXPECT_EQ(list.Rotation(), 0);
    EXPECT_EQ(list.Acrobat_Multiplier(), 1);
    EXPECT_EQ(list.ViewerType(), tv_Raster);
    // The row's caption must follow the new file without the list being filled again by the test.
    EXPECT_EQ(m.lbDrawings->item(0)->text(), "saved.png, Page 1");
}

// Walks through the markup tools to pin down how many points each takes. A circle by centre and
// radius ends itself at the second click, the three-point circle and the rectangle at the third,
// while polygon and arrow stay open until they are closed.
TEST_F(ManagerViewer, AnnotationsByClicksOnTheViewer)
{
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0), entryFor(kPdf, 1) });
    QWidget* panel = viewer->ClickTarget();
    ASSERT_TRUE(panel->isVisible());
    const auto click = [&](int x, int y) { QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(x, y)); };

    m.actAddHighlightCircleCR->trigger();
    click(200, 200);
    EXPECT_EQ(m.Annotation1.HighlightCount(), 0);
    // "Close" stays disabled as long as the tool ends by itself or too few points are placed.
    EXPECT_FALSE(m.actClose->isEnabled());
    click(240, 200);
    EXPECT_EQ(m.Annotation1.HighlightCount(), 1);
    EXPECT_TRUE(m.actOpenDrawing->isEnabled()); // the mode ended

    for (QAction* kind : { m.actAddHighlightCircle3Pt, m.actAddHighlightRectangle }) {
        kind->trigger();
        click(100, 100);
        click(150, 100);
        EXPECT_FALSE(m.actClose->isEnabled());
        const int before = m.Annotation1.HighlightCount();
        click(150, 160);
        EXPECT_EQ(m.Annotation1.HighlightCount(), before + 1);
    }

    m.actAddHighlightPolygon->trigger();
    click(300, 300);
    click(340, 300);
    // Two points do not make a polygon; the third enables closing. The arrow below needs two.
    EXPECT_FALSE(m.actClose->isEnabled());
    click(340, 340);
    EXPECT_TRUE(m.actClose->isEnabled());
    m.actClose->trigger();
    // One centre-radius circle, one three-point circle, one rectangle and this polygon make 4, so
    // the polygon is at index 3.
    EXPECT_EQ(m.Annotation1.HighlightCount(), 4);
    EXPECT_EQ(m.Annotation1.getHighlightInfo(3).FillStyle, 1);

    m.actAddArrow->trigger();
    click(400, 400);
    EXPECT_FALSE(m.actClose->isEnabled());
    click(420, 440);
    EXPECT_TRUE(m.actClose->isEnabled());
    // Return on the viewer finishes the arrow in the same way as the close action did for the
    // polygon, and clears the points in progress.
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(m.Annotation1.ArrowCount(), 1);
    EXPECT_TRUE(m.Annotator().Points().empty());

    const QString notes = m.Annotation1.Text();
    m.SelectRow(1);
    // Leaving a drawing writes its annotations to the list under the old index; the newly shown
    // one starts with its own, here none.
    EXPECT_EQ(m.DrawingList().getDrawingComments(0), notes);
    EXPECT_EQ(m.Annotation1.Count(), 0);
    m.actAddHighlightCircleCR->trigger();
    click(50, 50);
    click(60, 60);
    const QString pdfNotes = m.Annotation1.Text();
    // Ending the dialog stores the drawing still on show as well. Without that, its last
    // annotations would be lost, since no row change follows.
    m.done(1);
    EXPECT_EQ(m.DrawingList().getDrawingComments(1), pdfNotes);
    EXPECT_EQ(m.DrawingList().getDrawingComments(0), notes);
}

namespace {

// A pixel of the line colour (red) within two pixels of P.
bool redNear(const QImage& Image, QPoint P)
{
    // Covers a 5 by 5 block, which allows for line width, smoothing and rounding of the placed
    // points.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = P + QPoint(dx, dy);
            // Near an edge part of the block lies outside the image, where pixelColor has no valid
            // pixel. For P at (0, 0) the nine pixels from 0 to 2 in each direction remain.
            if (!Image.rect().contains(q))
                continue;
            const QColor c = Image.pixelColor(q);
            // Pure red (255, 0, 0) passes; white fails on green and blue, black on red.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    }
    return false;
}

} // namespace

// As a person does it: the style dialog answered OK, then presses on the viewer. Every press
// shows at once what it placed, and what was placed comes back with the drawing's text.
TEST_F(ManagerViewer, AnArrowAndARectanglePlacedByMouseShowAtOnceAndComeBackWithTheDrawing)
{
    realDialogs = true;
    const struct {
        QString corpus;
        int path;
    } drawings[] = { { kPdf, 1 }, { kScan, 0 }, { kDxf, 2 } };
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.corpus.toStdString());
        // Otherwise the next drawing would open with the arrow and rectangle of the previous round
        // and the counts of 1 would fail.
        notes.clear();
        TdlgAdvDwgMgr_OS& m = make({ entryFor(d.corpus, d.path) });
        QWidget* target = viewer->ClickTarget();
        int paints = 0;
        // Wraps the paint handler to count repaints. The earlier handler is still called inside,
        // so the annotations continue to be drawn as before.
        const auto inner = viewer->OnDraw;
        viewer->OnDraw = [&paints, inner](QPainter& Canvas) {
            ++paints;
            inner(Canvas);
        };
        const auto press = [&](QPoint P) {
            const int before = paints;
            QTest::mouseClick(target, Qt::LeftButton, {}, P);
            // Painting happens later in the event loop. The count taken before the click tells a
            // repaint caused by this press from earlier ones.
            EXPECT_TRUE(QTest::qWaitFor([&] { return paints > before; }, 5000)) << "not shown after the press";
        };
        // Has to be called before the tool is triggered: the style dialog is modal, so trigger()
        // does not return until something closes it.
        const auto okStyle = [] { test::whenModal([](QWidget* box) { qobject_cast<QDialog*>(box)->done(1); }); };

        // Points inside the smallest of the viewers (the CAD one), where none of the drawings is red.
        const QPoint tail(20, 250), head(300, 280);
        const QPoint corner(300, 20), along(520, 20), across(520, 50);
        // Baseline picture without markup. The probes are the midpoints of the arrow and of two
        // rectangle sides, (160, 265), (410, 20) and (520, 35); as none of them is red now, red
        // found later comes from the annotations.
        const QImage bare = target->grab().toImage();
        for (const QPoint p : { (tail + head) / 2, (corner + along) / 2, (along + across) / 2 })
            ASSERT_FALSE(redNear(bare, p));
        okStyle();
        m.actAddArrow->trigger();
        press(tail);
        press(head);
        // The arrow has to be ended explicitly, while the rectangle below ends itself at its third
        // point.
        m.actClose->trigger();
        okStyle();
        m.actAddHighlightRectangle->trigger();
        for (const QPoint p : { corner, along, across })
            press(p);
        ASSERT_EQ(m.Annotation1.ArrowCount(), 1);
        ASSERT_EQ(m.Annotation1.HighlightCount(), 1);
        // Copies of the points, because the manager that holds them is destroyed by the second
        // make() further down.
        const std::vector<TKroRealPoint> arrow = m.Annotation1.getArrowInfo(0).PointList;
        const std::vector<TKroRealPoint> rectangle = m.Annotation1.getHighlightInfo(0).PointList;
        ASSERT_EQ(arrow.size(), 2u);
        ASSERT_EQ(rectangle.size(), 3u);
        const QImage shot = target->grab().toImage();
        EXPECT_TRUE(redNear(shot, (tail + head) / 2));
        EXPECT_TRUE(redNear(shot, (corner + along) / 2));
        EXPECT_TRUE(redNear(shot, (along + across) / 2));

        m.done(1);
        // Read after done(), which stores the annotations on show into the list.
        const QString text = m.getDrawingInfo(0);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^28,"))).size() == 1) << text.toStdString();
        EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^11,"))).size() == 1) << text.toStdString();

        // Opened again from its text: the same arrow and rectangle, drawn where they were placed.
        notes = { text.mid(text.indexOf(QStringLiteral("\r\n")) + 2) };
        // notes now holds the text after its first CR LF, since make() writes a fresh entry line
        // of its own. From this call on m refers to a destroyed manager; again takes its place.
        TdlgAdvDwgMgr_OS& again = make({ entryFor(d.corpus, d.path) });
        ASSERT_EQ(again.Annotation1.ArrowCount(), 1);
        ASSERT_EQ(again.Annotation1.HighlightCount(), 1);
        // The coordinates have been written as text and read back, so they are compared with a
        // small tolerance instead of exactly.
        for (std::size_t i = 0; i < arrow.size(); ++i) {
            EXPECT_NEAR(again.Annotation1.getArrowInfo(0).PointList[i].X, arrow[i].X, 1e-6);
            EXPECT_NEAR(again.Annotation1.getArrowInfo(0).PointList[i].Y, arrow[i].Y, 1e-6);
        }
        for (std::size_t i = 0; i < rectangle.size(); ++i) {
            EXPECT_NEAR(again.Annotation1.getHighlightInfo(0).PointList[i].X, rectangle[i].X, 1e-6);
            EXPECT_NEAR(again.Annotation1.getHighlightInfo(0).PointList[i].Y, rectangle[i].Y, 1e-6);
        }
        const QImage reopened = viewer->ClickTarget()->grab().toImage();
        EXPECT_TRUE(redNear(reopened, (tail + head) / 2));
        EXPECT_TRUE(redNear(reopened, (along + across) / 2));
    }
}

// Compares whole drawing texts. A second list gets the same three entries and then just the
// changes that loading and the user's actions should make, so an unexpected change in another
// field shows up as a difference.
TEST_F(ManagerViewer, ThreeCorpusDrawingsEndToEnd)
{
    TKroDrawingEntry scan = entryFor(kScan, 0);
    scan.FirstOpen = true;
    TKroDrawingEntry pdf = entryFor(kPdf, 1);
    TKroDrawingEntry cad = entryFor(kDxf, 2);
    cad.LayoutIndex = -1;
    TdlgAdvDwgMgr_OS& m = make({ scan, pdf, cad });
    m.SetJob(QStringLiteral("Harbour"));
    m.SelectRow(1);
    QTest::keyClicks(m.edDescription, QStringLiteral("flange"));
    m.SelectRow(2);
    // Clicked while the CAD drawing is current, so the setting belongs to entry 2, as the
    // description typed above belongs to entry 1.
    m.cbRoundUp_Dwg->click();
    m.actOK->trigger();
    ASSERT_EQ(m.result(), 1);

    // What the user and the loads changed, applied to a list of the caller's own.
    TKroDrawingListOS expected;
    expected.SetPathData(m.PathData());
    int i = 0;
    // Filled in the same order as the manager's list, since the index is part of the entry line.
    for (const TKroDrawingEntry& e : { scan, pdf, cad })
        expected.setDrawingInfo(i, MakeDrawingEntryLine(e, i)), ++i;
    expected.SetDrawingNo(0);
    expected.SetFirstOpen(false);
    expected.SetAcrobat_Multiplier(1);
    expected.SetDpiX(200);
    expected.SetDpiY(200);
    expected.SetSizeX(2548);
    expected.SetSizeY(3296);
    expected.SetDrawingNo(1);
    // The PDF's multiplier, resolution and size are taken from the manager's own entry, not from
    // known numbers. For these fields the comparison proves nothing; it leaves the remaining
    // fields of the entry to be checked.
    m.DrawingList().SetDrawingNo(1);
    expected.SetViewerType(tv_Vector);
    expected.SetAcrobat_Multiplier(m.DrawingList().Acrobat_Multiplier());
    expected.SetDpiX(m.DrawingList().DpiX());
    expected.SetDpiY(m.DrawingList().DpiY());
    expected.SetSizeX(m.DrawingList().SizeX());
    expected.SetSizeY(m.DrawingList().SizeY());
    expected.setDescription(1, QStringLiteral("flange"));
    expected.SetDrawingNo(2);
    expected.SetLayoutIndex(openDialog->DefaultLayout());
    // The layer panel writes the CAD drawing's layer visibility back.
    m.DrawingList().SetDrawingNo(2);
    // Checked before it is copied into the expected list, because two empty values would also
    // compare equal.
    EXPECT_FALSE(m.DrawingList().LayersVisible().isEmpty());
    expected.SetLayersVisible(m.DrawingList().LayersVisible());
    expected.SetRoundUp(true);
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(m.getDrawingInfo(d), expected.getDrawingInfo(d)) << d;
    EXPECT_EQ(m.Job(), "Harbour");
}

namespace {

// What a person aims the mouse at on the Drawings page: every toolbar's buttons (the "Setup" and
// finish toolbars sit there too), the drawing list and the property panel's fields.
std::vector<std::pair<QString, QWidget*>> aimedControls(TdlgAdvDwgMgr_OS& m)
{
    std::vector<std::pair<QString, QWidget*>> controls;
    for (QToolBar* bar : m.pnlDrawingToolbars->findChildren<QToolBar*>()) {
        const QList<QAction*> actions = bar->actions();
        for (int i = 0; i < actions.size(); ++i) {
            // widgetForAction gives null for an action without a widget on the bar; such an action
            // has nothing to aim at.
            if (QWidget* w = bar->widgetForAction(actions[i]))
                controls.emplace_back(
                    QStringLiteral("%1/%2 %3").arg(bar->objectName()).arg(i).arg(actions[i]->text()), w);
        }
    }
    controls.emplace_back(QStringLiteral("list"), m.lbDrawings);
    // findChildren goes down through all levels, so the window test leaves out controls that live
    // in a window of their own, such as a popup.
    for (QWidget* w : m.pnlList->findChild<QWidget*>(QStringLiteral("pnlProperties"))->findChildren<QWidget*>()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (w->window() == &m && (button || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
            controls.emplace_back(button ? button->text() : w->objectName(), w);
    }
    return controls;
}

// Measured from the window's corner and not from the parent's, so a control also counts as moved
// when the panel around it moves.
QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

TEST_F(ManagerViewer, TheButtonsStayInTheirPlaceWhateverIsSelected)
{
    TKroDrawingEntry cad = entryFor(kDxf, 2);
    cad.LayoutIndex = -1;
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0), entryFor(kPdf, 1), cad, entryFor(QStringLiteral("gone.tif"), 3) });
    // Lets pending layout work finish before the reference positions are taken.
    QCoreApplication::processEvents();
    const auto controls = aimedControls(m);
    // Runs parallel to controls: places[i] belongs to controls[i].
    std::vector<QRect> places;
    for (const auto& control : controls)
        places.push_back(inWindow(control.second));
    const auto click = [&](int row, Qt::KeyboardModifiers keys = {}) {
        // An item view receives its mouse events on the viewport, and visualItemRect is in
        // viewport coordinates.
        QTest::mouseClick(m.lbDrawings->viewport(), Qt::LeftButton, keys,
            m.lbDrawings->visualItemRect(m.lbDrawings->item(row)).center());
        QCoreApplication::processEvents();
    };
    const auto stayPut = [&](const char* when) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(controls[i].second->isVisible()) << when << ": " << qPrintable(controls[i].first);
            EXPECT_EQ(inWindow(controls[i].second), places[i]) << when << ": " << qPrintable(controls[i].first);
        }
    };
    // Asks the buttons and not the actions, so a bar disabled as a whole also counts as off.
    const auto allOff = [](QToolBar* bar) {
        for (QAction* a : bar->actions()) {
            if (bar->widgetForAction(a)->isEnabled())
                return false;
        }
        return true;
    };

    // What does not apply to the drawing's kind is disabled where it stands.
    struct Case {
        int row;
        const char* kind;
        bool shown;
        bool cad;
        bool vectorPdf;
    };
    // The PDF and the scan come up twice with different drawings before them, so tools left on or
    // off by the previous kind would be noticed. Row 3 names a file that does not exist.
    const Case cases[] = {
        { 1, "PDF", true, false, true },
        { 0, "scan", true, false, false },
        { 2, "CAD", true, true, false },
        { 3, "missing", false, false, false },
        { 1, "PDF again", true, false, true },
        { 0, "scan again", true, false, false },
    };
    for (const Case& c : cases) {
        click(c.row);
        ASSERT_EQ(m.CurrentRow(), c.row) << c.kind;
        stayPut(c.kind);
        EXPECT_EQ(m.atbCAD->isEnabled(), c.cad) << c.kind;
        EXPECT_EQ(allOff(m.atbCAD), !c.cad) << c.kind;
        EXPECT_EQ(m.gbCAD_Dwg->isEnabled(), c.cad) << c.kind;
        EXPECT_EQ(m.atbVectorPDF->isEnabled(), c.vectorPdf) << c.kind;
        EXPECT_EQ(allOff(m.atbVectorPDF), !c.vectorPdf) << c.kind;
        EXPECT_EQ(m.actShowLayers->isEnabled(), c.cad || c.vectorPdf) << c.kind;
        // The annotation bar as a whole stays enabled even for the missing file; its single tools,
        // such as the arrow, follow whether a drawing is shown.
        EXPECT_TRUE(m.atbAnnotate->isEnabled()) << c.kind;
        for (QAction* a : { m.actScaleDrawing, m.actRotateDrawing, m.actFitInWindow, m.actAddArrow })
            EXPECT_EQ(a->isEnabled(), c.shown) << c.kind << ": " << qPrintable(a->text());
    }

    // Two rows: the markup and layer tools are off, in their places.
    click(2);
    click(1, Qt::ControlModifier);
    ASSERT_EQ(m.SelectedRows().size(), 2u);
    stayPut("two rows");
    EXPECT_FALSE(m.atbAnnotate->isEnabled());
    EXPECT_FALSE(m.atbCAD->isEnabled());
    EXPECT_FALSE(m.atbVectorPDF->isEnabled());

    // A click where "E&xit (OK)" stood while the PDF showed is still "E&xit (OK)" with the scan.
    click(1);
    // Taken while the PDF is on show and used after the scan has been selected, as by someone
    // whose mouse stays still between two clicks.
    const QPoint ok = inWindow(m.atbFinish->widgetForAction(m.actOK)).center();
    click(0);
    // Finds whatever widget now lies at that point, so a shifted toolbar would send the click to
    // something else and the result would not be 1.
    QWidget* target = m.childAt(ok);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&m, ok));
    EXPECT_EQ(m.result(), 1);
}

// Both pages as a person sees them, left under test-artefacts/drawing_manager/.
TEST_F(ManagerViewer, PagesLeftForAPersonToLookAt)
{
    // The pictures are for people to judge: the checks cover just that each file could be saved,
    // not how it looks.
    TKroDrawingEntry hidden = entryFor(kDxf, 2);
    hidden.Hide = true;
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0), entryFor(kPdf, 1), hidden });
    m.SetDialogCaption(QStringLiteral("Zorvex Project/Drawing Manager"));
    m.SetJob(QStringLiteral("Harbour Offices"));
    m.SetLocation(QStringLiteral("Pier 4"));
    m.actAddHighlightRectangle->trigger();
    QWidget* panel = viewer->ClickTarget();
    for (const QPoint p : { QPoint(300, 200), QPoint(450, 200), QPoint(450, 320) })
        QTest::mouseClick(panel, Qt::LeftButton, {}, p);
    m.actAddArrow->trigger();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(200, 420));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(300, 330));
    m.actClose->trigger();
    // Pending layout and paint work has to be done before grab(), or the picture would show an
    // earlier state.
    QCoreApplication::processEvents();
    const QString drawings = test::artefactPath(QStringLiteral("drawing_manager/manager_drawings.png"));
    EXPECT_TRUE(m.grab().save(drawings));
    m.pager->setCurrentIndex(0);
    QCoreApplication::processEvents();
    const QString project = test::artefactPath(QStringLiteral("drawing_manager/manager_project.png"));
    EXPECT_TRUE(m.grab().save(project));
    m.pager->setCurrentIndex(1);
    m.SelectRow(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.grab().save(test::artefactPath(QStringLiteral("drawing_manager/manager_pdf.png"))));
    m.SelectRow(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.grab().save(test::artefactPath(QStringLiteral("drawing_manager/manager_cad.png"))));
}

TEST_F(ManagerViewer, ACommentIsPlacedByThePressAfterItsDialog)
{
    // Cancels first and accepts the second time. The handler fills in the comment in both cases,
    // so it is the returned value that decides whether placing begins.
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0) });
    bool accept = false;
    m.EditComment = [&](TCommentInfo& c) {
        c.Comment = QStringList{ QStringLiteral("Check the door"), QStringLiteral("schedule") };
        c.Width = 3;
        c.Font.Color = 0xFF0000;
        return accept;
    };
    QWidget* panel = viewer->ClickTarget();
    m.actAddComment->trigger();
    EXPECT_TRUE(m.actOpenDrawing->isEnabled()); // cancelled: no mode
    accept = true;
    m.actAddComment->trigger();
    EXPECT_FALSE(m.actOpenDrawing->isEnabled());
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(250, 150));
    ASSERT_EQ(m.Annotation1.CommentCount(), 1);
    const TCommentInfo& c = m.Annotation1.getCommentInfo(0);
    EXPECT_EQ(c.Action, daAnnotateStart);
    EXPECT_EQ(c.Comment, QStringList({ "Check the door", "schedule" }));
    EXPECT_EQ(c.Width, 3);
    // The expected position comes from the viewer's own conversion of the clicked pixel. This
    // holds because the view was not zoomed or moved since the press.
    const TKroRealPoint at = viewer->ScreenToDrawing(QPoint(250, 150));
    EXPECT_DOUBLE_EQ(c.X, at.X);
    EXPECT_DOUBLE_EQ(c.Y, at.Y);
    // The chosen settings are offered to the next arrow.
    EXPECT_EQ(m.Annotator().LastLineWidth, 3);
    EXPECT_EQ(m.Annotator().LastLineColor, TColor(0xFF0000));
    EXPECT_TRUE(m.actOpenDrawing->isEnabled());
    EXPECT_TRUE(m.actSelectObject->isEnabled());
}

// An arrow tied to a comment must not pass its link on to the next arrow, although width and
// colour are carried over on purpose.
TEST_F(ManagerViewer, AddArrowStartsFreeOfTheLastArrowsComment)
{
    realDialogs = true;
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0) });
    QWidget* panel = viewer->ClickTarget();
    m.EditComment = [](TCommentInfo& c) {
        c.Comment = QStringList{ QStringLiteral("Door 12") };
        return true;
    };
    m.actAddComment->trigger();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(250, 150));
    ASSERT_EQ(m.Annotation1.CommentCount(), 1);

    // The first arrow is attached to the comment at position 3 and starts there.
    test::whenModal([](QWidget* box) {
        auto* dlg = qobject_cast<TdlgAdvLineStyle*>(box);
        ASSERT_NE(dlg, nullptr);
        dlg->SetAssociatedComment(0);
        dlg->SetAssociatedLocation(3);
        dlg->SetAssociatedArrow(true);
        dlg->done(1);
    });
    m.actAddArrow->trigger();
    // The link supplies the first point, so one point is there before a click. A single click and
    // "Close" then complete the arrow.
    EXPECT_EQ(m.Annotator().Points().size(), 1u);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(400, 400));
    m.actClose->trigger();
    ASSERT_EQ(m.Annotation1.ArrowCount(), 1);
    EXPECT_EQ(m.Annotation1.getArrowInfo(0).Associated, 0);
    EXPECT_EQ(m.Annotation1.getArrowInfo(0).AssociatedPosition, 3);

    // The next one is offered unattached at position 0, and starts with no point placed.
    bool attached = true;
    // The starting values are the opposite of those expected (attached, comment 0, position -1),
    // so the checks fail if the dialog never opens.
    int comment = 0, location = -1;
    test::whenModal([&](QWidget* box) {
        auto* dlg = qobject_cast<TdlgAdvLineStyle*>(box);
        ASSERT_NE(dlg, nullptr);
        attached = dlg->AssociatedArrow();
        comment = dlg->AssociatedComment();
        location = dlg->AssociatedLocation();
        dlg->done(1);
    });
    m.actAddArrow->trigger();
    EXPECT_FALSE(attached);
    EXPECT_EQ(comment, -1);
    EXPECT_EQ(location, 0);
    EXPECT_TRUE(m.Annotator().Points().empty());
    // Without a link both ends have to be clicked, which gives the two points checked below.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(300, 420));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(360, 470));
    m.actClose->trigger();
    ASSERT_EQ(m.Annotation1.ArrowCount(), 2);
    EXPECT_EQ(m.Annotation1.getArrowInfo(1).Associated, -1);
    EXPECT_EQ(m.Annotation1.getArrowInfo(1).AssociatedPosition, 0);
    EXPECT_EQ(m.Annotation1.getArrowInfo(1).PointList.size(), 2u);
}

// Unreplaced, the questions are the manager's own dialogs.
TEST_F(ManagerViewer, TheQuestionsDefaultToTheRealDialogs)
{
    realDialogs = true;
    TKroDrawingEntry gone = entryFor(QStringLiteral("gone.tif"), 3);
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0), gone });
    QString asked;
    // Waits for the next modal dialog, which SelectRow opens when it finds the file missing. The
    // captured name is ready once SelectRow returns.
    test::whenModal([&](QWidget* box) {
        auto* dlg = qobject_cast<TdlgAdvNoFile*>(box);
        ASSERT_NE(dlg, nullptr);
        asked = dlg->FileName();
        dlg->done(2);
    });
    m.SelectRow(1);
    EXPECT_EQ(asked, dir.filePath(QStringLiteral("gone.tif")));
    EXPECT_EQ(m.pnlViewer->currentWidget(), static_cast<QWidget*>(m.pnlNoFile));

    // The markup tools need a drawing on show; with the missing file current they are disabled.
    m.SelectRow(0);
    struct Case {
        QAction* action;
        QString caption;
        QString section;
    };
    // An empty caption means the title is not compared for that tool.
    for (const Case& c : { Case { m.actAddHighlightRectangle, "Rectangle Highlight Style", "Highlight Properties Dialog" },
             Case { m.actAddHighlightCircleCR, "Circle (Ctr && Rad) Highlight Style", "Highlight Properties Dialog" },
             Case { m.actAddArrow, "", "Arrow Properties Dialog" } }) {
        bool seen = false;
        test::whenModal([&](QWidget* box) {
            auto* dlg = qobject_cast<TdlgAdvLineStyle*>(box);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            if (!c.caption.isEmpty()) {
                EXPECT_EQ(dlg->windowTitle(), c.caption);
            }
            EXPECT_EQ(dlg->INISection(), c.section);
            EXPECT_EQ(dlg->ShowArrow(), c.action == m.actAddArrow);
            dlg->SetLineWidth(5);
            dlg->SetLineColor(0x00FF00);
            // Accepting hands width 5 and the colour to the annotator, which keeps them as
            // defaults for later markup.
            dlg->done(1);
        });
        c.action->trigger();
        EXPECT_TRUE(seen) << c.section.toStdString();
        EXPECT_EQ(m.Annotator().LastLineWidth, 5);
        EXPECT_EQ(m.Annotator().LastLineColor, TColor(0x00FF00));
        // Accepting the style starts the placing mode; it is cancelled so the next tool can be
        // chosen.
        m.actCancelAnnotation->trigger();
    }
}

// The panel and the layer dialog exclude each other: "Layers" is disabled while the panel is
// visible and becomes available once it is hidden.
TEST_F(ManagerViewer, TheLayerPanelFollowsTheShownCadDrawing)
{
    TKroDrawingEntry cad = entryFor(kDxf, 2);
    cad.LayoutIndex = -1;
    TdlgAdvDwgMgr_OS& m = make({ cad, entryFor(kScan, 0) });
    ASSERT_TRUE(m.actShowLayers->isChecked());
    EXPECT_TRUE(m.LayerPanel->isVisible());
    EXPECT_TRUE(m.LayerPanel->IsCAD());
    EXPECT_GT(m.LayerPanel->ButtonCount(), 0);
    EXPECT_FALSE(m.actLayers->isEnabled());

    m.actShowLayers->trigger();
    EXPECT_FALSE(m.LayerPanel->isVisible());
    ASSERT_TRUE(m.actLayers->isEnabled());
    bool shown = false;
    m.ConfigureLayersDialog = [&](TfrmAdvLayers_II& dlg) {
        // The handler runs before the dialog is open. A zero timer fires once the dialog's own
        // event loop is running, where it can see the dialog and reject it; otherwise trigger()
        // would not return.
        QTimer::singleShot(0, &dlg, [&] {
            shown = dlg.isVisible();
            dlg.reject();
        });
    };
    m.actLayers->trigger();
    EXPECT_TRUE(shown);
    m.actShowLayers->trigger();
    EXPECT_TRUE(m.LayerPanel->isVisible());

    // A raster has no layers: the panel goes.
    m.SelectRow(1);
    EXPECT_FALSE(m.LayerPanel->isVisible());
    EXPECT_FALSE(m.actShowLayers->isEnabled());
    // Going to the raster hides the panel without forgetting that it was switched on, so it
    // returns with the CAD drawing.
    m.SelectRow(0);
    EXPECT_TRUE(m.LayerPanel->isVisible());
}

namespace {

// Cursors made from pictures all report the same bitmap shape, so hot spot and pixels are needed
// to tell them apart.
bool sameCursor(const QCursor& a, const QCursor& b)
{
    return a.shape() == b.shape() && a.hotSpot() == b.hotSpot() && a.pixmap().toImage() == b.pixmap().toImage();
}

} // namespace

// The message must be the text of whichever viewer is on show. The fragment in says is one for
// that kind of drawing: resolution for the raster, layout for the CAD file.
TEST_F(ManagerViewer, InfoShowsTheShownViewersOwnDrawingInformation)
{
    struct Case {
        QString corpus;
        int path;
        const char* says;
    };
    for (const Case& c : { Case{ kScan, 0, "Dpi(H): 200" }, Case{ kDxf, 2, "Layout: " } }) {
        SCOPED_TRACE(c.corpus.toStdString());
        TdlgAdvDwgMgr_OS& m = make({ entryFor(c.corpus, c.path) });
        QStringList messages;
        m.MessageFunction = [&](const QString& Caption, const QString& Text, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn) {
            messages << Caption << Text;
            return 1;
        };
        ASSERT_TRUE(m.actDrawingInfo->isEnabled());
        m.actDrawingInfo->trigger();
        // Two strings are recorded per message, caption and text, so a size of 2 means exactly one
        // message.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0], "Drawing Information");
        EXPECT_EQ(messages[1], viewer->ShownViewer()->DrawingInfo());
        EXPECT_TRUE(messages[1].contains(QLatin1String(c.says))) << messages[1].toStdString();
        EXPECT_TRUE(messages[1].contains(QFileInfo(c.corpus).fileName())) << messages[1].toStdString();
        // The message handler refers to the list declared in this round, so the manager goes
        // before that list does.
        manager.reset();
    }
}

TEST_F(ManagerViewer, AWheelTurnAnywhereOverTheRasterViewerZooms)
{
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0) });
    TKroAdvVectorViewer* v = viewer->RasterViewer();
    // Scroll bars are needed for the last part, whatever state the action starts in.
    if (!m.actScrollBars->isChecked())
        m.actScrollBars->trigger();
    ASSERT_TRUE(v->ViewScrollBars());
    const double fitted = v->Scale();
    const auto turn = [](QWidget* w, int delta) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
            false);
        QCoreApplication::sendEvent(w, &e);
    };
    // Over the list the wheel stays the list's.
    turn(m.lbDrawings, 120);
    // Long enough for a zoom gathered by mistake to take effect before the scale is compared.
    QTest::qWait(400);
    EXPECT_DOUBLE_EQ(v->Scale(), fitted);
    // Over the picture it zooms after its gathering pause.
    turn(v->PaintBox(), 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->Scale() > fitted * 1.1; }, 30000));
    // Over a scroll bar it is the viewer's too: the bar steps, and the zoom stays.
    QScrollBar* bar = v->ScrollBarV();
    // The bar has to belong to the viewer and be visible, or the turns below would not test what
    // happens over the picture's own scroll bar.
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(v->isAncestorOf(bar));
    ASSERT_TRUE(bar->isVisible());
    const double zoomed = v->Scale();
    const int from = bar->value();
    turn(bar, 120);
    // A turn of 120 raises the value by one single step, up to the maximum, and the opposite turn
    // brings it back.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), from + bar->singleStep()));
    turn(bar, -120);
    EXPECT_EQ(bar->value(), from);
    // The zoom is delayed, so an unchanged scale alone would not prove much; an idle timer shows
    // that none is pending.
    EXPECT_FALSE(v->WheelTimer()->isActive()) << "a zoom is on its way";
    EXPECT_DOUBLE_EQ(v->Scale(), zoomed);
}

TEST_F(ManagerViewer, BothViewersTakePointsWithTheSystemsCross)
{
    const QCursor cross = kroCursor(crKroCursor1);
    make({ entryFor(kScan, 0) });
    EXPECT_EQ(viewer->MouseIF().TakeOffCursor(), crKroCursor1);
    EXPECT_EQ(viewer->RasterViewer()->ToolCursor(), 0);
    EXPECT_TRUE(sameCursor(viewer->RasterViewer()->TakeoffCursor(), cross));
    // Both viewers belong to the fixture's viewer object and survive this, so the second manager
    // has to set up the CAD side on the same object.
    manager.reset();
    TKroDrawingEntry e = entryFor(kDxf, 2);
    make({ e });
    ASSERT_EQ(viewer->ShownViewer(), viewer->CADViewer());
    EXPECT_TRUE(sameCursor(viewer->CADViewer()->TakeoffCursor(), cross));
}

TEST_F(ManagerViewer, HelpModeOnTheRasterViewerOpensItsTopic)
{
    // An empty page is enough: its name is what the opener records, and it sits in the folder
    // given as the help location.
    QFile page(dir.filePath(QStringLiteral("3530.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QStringList opened;
    // Records the page name and reports success instead of opening a browser. The opener is static
    // state that refers to a local list, so it is taken out again at the end of the test.
    HelpSystem::setOpener([&](const QUrl& url) {
        opened << url.fileName();
        return true;
    });
    TdlgAdvDwgMgr_OS& m = make({ entryFor(kScan, 0) });
    m.SetHelpFile(dir.path());
    m.actAddHighlightCircleCR->trigger();
    // Help mode is switched on while the circle tool waits for its centre, so one press could be
    // claimed by both; help comes first and then ends.
    m.SetHelpMode(true);
    QTest::mouseClick(viewer->ClickTarget(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(opened, QStringList{ "3530.html" });
    EXPECT_FALSE(m.HelpMode());
    // The press was help's: the circle's centre is placed only by the next ones.
    QTest::mouseClick(viewer->ClickTarget(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseClick(viewer->ClickTarget(), Qt::LeftButton, {}, QPoint(240, 200));
    EXPECT_EQ(m.Annotation1.HighlightCount(), 1);
    // The two clicks that drew the circle opened no further topic.
    EXPECT_EQ(opened.size(), 1);
    HelpSystem::setOpener(nullptr);
}
