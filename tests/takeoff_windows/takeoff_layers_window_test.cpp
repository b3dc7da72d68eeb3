/*
 * Drives the takeoff window with real CAD, PDF and raster drawings and checks that layer commands
 * reach the viewer, the panel and the strings stored in the drawing's list entry. Tests open a
 * drawing, work inside a takeoff run or in the shown window, and then read viewer and entry side
 * by side. Reopening tests switch to another entry and back, so what returns has to come from the
 * entry. Picking is simulated by moving coordinates over the viewer, which keeps the entity found
 * as its current pick for the next menu command.
 */
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "foundation/screen_info.h"
#include "platform/cad/cad_document.h"
#include "platform/core/win_color.h"
#include "takeoff_model/gkernel.h"
#include "tests/foundation/modal_helper.h"
#include "tests/pdf_text_builder.h"
#include "tests/takeoff_windows/multi_window_fixture.h"
#include "tests/test_support.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/drawing_dialogs.h"
#include "viewers/kro_layer_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace zorvex;

namespace {

using C = TKroLayerCommand;

QString layersCorpus(const char* relative)
{
    return test::corpusPath(QString::fromLatin1(relative));
}

const char* const kHouse = "dxf/us_house-floorplan_ac2004.dxf";

// A letter page with a thick line in each of Walls, Doors and Rooms (content order, so entities 0,
// 1 and 2) and an empty layer Notes.
std::string layeredPdf()
{
    test::OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 612 792]";
    // These names belong to the L1 to L4 tags in order. Nothing is drawn under the fourth, so
    // Notes is the layer that panels hiding empty layers leave out.
    pdf.layerNames = { "Walls", "Doors", "Rooms", "Notes" };
    // Each BDC and EMC pair ties one stroked line to a layer. The 8 unit width gives
    // pickPdfEntity, which moves in steps of 2 pixels, something broad enough to hit.
    pdf.content = "/OC /L1 BDC 0 G 8 w 100 150 m 300 150 l S EMC "
                  "/OC /L2 BDC 0 G 8 w 100 300 m 500 300 l S EMC "
                  "/OC /L3 BDC 0 G 8 w 400 500 m 500 500 l S EMC";
    return pdf.build();
}

// Counts pixels with a grey value under 160. The count has meaning only against another grab of
// the same view, as when hiding a layer has to make it smaller.
int darkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 160;
    return n;
}

// Each test gets its own window with a takeoff cell already started. The helpers below divide into
// ways to run a body at the right moment, ways to pick an entity, and readers of the current
// entry's flag strings.
class LayersWindow : public test::MultiWindowFixture {
protected:
    void SetUp() override
    {
        MultiWindowFixture::SetUp();
        startQuarterInchCell();
    }

    bool open(const QString& file, int page = 1) { return window.LoadDrawingFile(file, page, false); }
    // Runs an area takeoff with the body inside it, then cancels the run.
    void during(const std::function<void()>& body)
    {
        bool ran = false;
        // StartFunction does not return until the run ends, so the body is queued beforehand and
        // fires from the run's own event loop. The locals captured by reference stay alive because
        // this function is still waiting in StartFunction.
        QTimer::singleShot(0, &window, [&] {
            body();
            ran = true;
            // Without this trigger the run would go on and StartFunction would not return. An
            // ASSERT that fails inside the body leaves only the body, so the cancel still happens.
            window.actCancel->trigger();
        });
        window.StartFunction(QStringLiteral("Area Takeoff"), taArea);
        // Guards against a run that ended before the timer fired, in which case the checks in the
        // body would have been skipped silently.
        ASSERT_TRUE(ran);
    }
    // Shows the window between runs (the drawing's own entry is current) with the body inside.
    void shown(const std::function<void()>& body)
    {
        // The fixed size gives the viewer enough pixels to pick in. Pending events are handled
        // before the view is restored, so that the restoring works with the new size.
        window.resize(1400, 1000);
        window.show();
        QCoreApplication::processEvents();
        window.doRestoretoFullSize();
        body();
        window.hide();
    }
    // Moves the viewer's picking over the drawing until it selects an entity; its layer, -1 none.
    int pickCADEntity()
    {
        // GetDrawingCoords does the picking as a side effect and its units text is not needed
        // here. The viewer must already be selecting entities, so callers trigger actSelectLayers
        // first. The pick stays in the viewer on return, and the layer menu then acts on it.
        TKroAdvDXFViewer* v = window.DXFViewer;
        QString units;
        // Keeps 20 pixels clear of the borders and samples every 7 pixels in both directions,
        // stopping at the first entity whose layer is known. An entity with a negative layer is
        // passed over.
        for (int y = 20; y < v->height() - 20; y += 7)
            for (int x = 20; x < v->width() - 20; x += 7) {
                v->GetDrawingCoords(x, y, units);
                if (v->SelectedEntity() && v->ClosestPoint().Layer >= 0)
                    return v->ClosestPoint().Layer;
            }
        return -1;
    }
    // Moves the picking over the page until it selects PDF entity Number.
    bool pickPdfEntity(int Number)
    {
        TKroAdvVectorViewer* v = window.LEADViewer;
        QString units;
        // The finer step of 2 pixels suits a page with just three lines. Other entities met on the
        // way are ignored, and on success the wanted one is left as the current pick.
        for (int y = 0; y < v->height(); y += 2)
            for (int x = 0; x < v->width(); x += 2) {
                v->GetDrawingCoords(x, y, units);
                if (v->SelectedEntity().FEntityNumber == Number)
                    return true;
            }
        return false;
    }
    // A second drawing chosen in the open dialog gets an entry of its own, as the open command does.
    void openSecond(const QString& file)
    {
        // The handler stands in for the modal dialog and answers as if the file had been accepted
        // at page 1. It holds a copy of the name because the window keeps the handler after this
        // function has returned.
        window.RunOpenDialog = [file](TdlgShellOpenAdv&, QString& File, int& Page) {
            File = file;
            Page = 1;
            return int(QDialog::Accepted);
        };
        // Starts as the name of the current drawing and is replaced by the dialog's choice, which
        // is then the file to open. The tests that compare drawing indexes afterwards confirm that
        // a separate entry was made.
        QString chosen = window.DrawListN().FullDrawingFileName();
        int page = 1;
        ASSERT_EQ(window.BrowseDrawingFile(chosen, page, true, false), 1);
        ASSERT_TRUE(open(chosen, page));
    }
    QString visible() const { return window.DrawListN().DrawingListOS().LayersVisible(); }
    QString frozen() const { return window.DrawListN().DrawingListOS().LayersFrozen(); }
    bool menuEnabled(C command)
    {
        // The popup handler recalculates the item states from the current pick and list. Reading
        // the action without it would give the state of the last popup.
        window.SelectLayerPopup();
        return window.LayerMenuAction(command)->isEnabled();
    }

    test::ModalWatchdog watchdog { 180000 };
};

TEST_F(LayersWindow, LayerListAndTheLayersDialogAreAlternatives)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    window.actViewLayerList->setChecked(true);
    during([&] {
        // setChecked changes the action but does not emit triggered, so the click handler is
        // called by hand. The later calls to trigger do both, flipping the check and running the
        // handler.
        window.ViewLayerListClick();
        EXPECT_GT(window.LayerPanel->ButtonCount(), 0);
        EXPECT_FALSE(window.actLayers->isEnabled());
        EXPECT_TRUE(window.LayerPanel->isVisible());
        window.actViewLayerList->trigger();
        EXPECT_FALSE(window.actViewLayerList->isChecked());
        EXPECT_TRUE(window.actLayers->isEnabled());
        EXPECT_FALSE(window.LayerPanel->isVisible());
        window.actViewLayerList->trigger();
        EXPECT_FALSE(window.actLayers->isEnabled());
        EXPECT_TRUE(window.LayerPanel->isVisible());
        // The panel's close button unchecks the list.
        window.LayerPanel->OnCloseClick(window.LayerPanel);
        EXPECT_FALSE(window.actViewLayerList->isChecked());
        EXPECT_FALSE(window.LayerPanel->isVisible());
        EXPECT_TRUE(window.actLayers->isEnabled());
    });
    // Between runs the panel is hidden whatever the list says.
    window.actViewLayerList->setChecked(true);
    window.UpdateLayerPanelVisibility();
    EXPECT_FALSE(window.LayerPanel->isVisible());
}

TEST_F(LayersWindow, HideLayerOnAPickedCadEntityIsStoredAndComesBackOnReopening)
{
    const QString dxf = layersCorpus(kHouse);
    ASSERT_TRUE(open(dxf));
    // Kept so that the test can return to this entry after another drawing has become current.
    const int dxfIndex = window.DrawListN().DrawingIndex();
    int layer = -1;
    shown([&] {
        window.actSelectLayers->trigger();
        ASSERT_EQ(window.TabletAction(), taSelectLayer);
        EXPECT_FALSE(menuEnabled(C::HideLayer));
        layer = pickCADEntity();
        ASSERT_GE(layer, 0);
        // Asserted rather than expected because triggering a disabled action does nothing, and the
        // picture comparison below would then fail for a misleading reason.
        ASSERT_TRUE(menuEnabled(C::HideLayer));
        // Taken after the pick and just before the command, so that the hidden layer is the main
        // difference between the two grabs.
        const int before = darkPixels(window.DXFViewer->grab().toImage());
        window.LayerMenuAction(C::HideLayer)->trigger();
        const int after = darkPixels(window.DXFViewer->grab().toImage());
        EXPECT_LT(after, before);
        EXPECT_FALSE(window.DXFViewer->getLayerVisible(layer));
        // Hiding drops the pick.
        EXPECT_EQ(window.DXFViewer->SelectedEntity(), nullptr);
        window.LayerMenuAction(C::Cancel)->trigger();
        EXPECT_FALSE(window.SelectingLayers());
        EXPECT_EQ(window.TabletAction(), taNone);
    });
    ASSERT_GE(layer, 0);
    // The string is indexed by layer number, so it has to be longer than that number before at()
    // may be called.
    ASSERT_GT(visible().length(), layer);
    EXPECT_EQ(visible().at(layer), QLatin1Char('0'));
    // Every other listed layer keeps its flag (empty layers are hidden without a row).
    for (int i = 0; i < window.DXFViewer->LayerCount(); ++i)
        if (i != layer && window.DXFViewer->getHasEntities(i)) {
            EXPECT_EQ(visible().at(i) == QLatin1Char('1'), window.DXFViewer->getLayerVisible(i)) << i;
        }

    // Another drawing, then the house again: the layer comes back hidden from the entry alone.
    const QString scan = QDir(folder.path()).filePath(QStringLiteral("scan.tif"));
    ASSERT_TRUE(QFile::copy(layersCorpus("raster/pillow_pport_g4_scan_2548x3296.tif"), scan));
    openSecond(scan);
    ASSERT_NE(window.DrawListN().DrawingIndex(), dxfIndex);
    // Shows the layer again in the viewer alone, without touching the stored string. If it is
    // hidden after the reload, the entry must have supplied that.
    window.DXFViewer->setLayerVisible(layer, true);
    // The entry has to be current before the drawing is loaded, since the stored flags are read
    // from the current entry.
    window.DrawListN().SetDrawingIndex(dxfIndex);
    ASSERT_TRUE(window.LoadTakeoffDrawing(dxf, 1));
    EXPECT_EQ(window.SelectedViewer(), window.DXFViewer);
    EXPECT_FALSE(window.DXFViewer->getLayerVisible(layer));
    EXPECT_EQ(visible().at(layer), QLatin1Char('0'));
}

TEST_F(LayersWindow, SelectLayersOnThenOffGivesSnapSelectionAndModeBack)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    struct Case {
        bool snap;
        bool selection;
    };
    // The cases cover both settings toggled on leaving, neither toggled, and just selection
    // toggled. Each gets a run of its own.
    for (const Case& c : { Case { true, false }, Case { false, true }, Case { false, false } }) {
        during([&] {
            TKroAdvDXFViewer* v = window.DXFViewer;
            // Set through the actions, as a person would.
            if (window.actSnapEntityPoint->isChecked() != c.snap)
                window.actSnapEntityPoint->trigger();
            if (window.actSelectEntity->isChecked() != c.selection)
                window.actSelectEntity->trigger();
            ASSERT_EQ(v->EntitySnap(), c.snap);
            ASSERT_EQ(v->SelectEntityEnable(), c.selection);
            // Layer selection replaces this value with 3, so the earlier one is remembered to
            // check that it returns.
            const int type = v->SelectEntity;

            window.actSelectLayers->trigger();
            EXPECT_EQ(window.TabletAction(), taSelectLayer);
            EXPECT_TRUE(v->SelectEntityEnable());
            EXPECT_FALSE(v->EntitySnap());
            EXPECT_EQ(v->SelectEntity, 3);
            EXPECT_EQ(v->ViewPopupMenu(), window.apmSelectLayer);
            EXPECT_EQ(window.KroRubberband().LineColor(), clRed);

            // The same action ends the selection. The mode goes back to taArea because the takeoff
            // run is still active; between runs it goes back to taNone, as the hide test above
            // shows.
            window.actSelectLayers->trigger();
            EXPECT_EQ(window.TabletAction(), taArea);
            EXPECT_EQ(v->EntitySnap(), c.snap) << c.snap << c.selection;
            EXPECT_EQ(v->SelectEntityEnable(), c.selection) << c.snap << c.selection;
            EXPECT_EQ(window.actSnapEntityPoint->isChecked(), c.snap);
            EXPECT_EQ(window.actSelectEntity->isChecked(), c.selection);
            EXPECT_EQ(v->SelectEntity, type);
            EXPECT_EQ(v->ViewPopupMenu(), window.popView);
            EXPECT_EQ(window.KroRubberband().LineColor(), clBlack);
        });
    }
}

TEST_F(LayersWindow, ClosingTheWindowEndsLayerSelection)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    during([&] {
        // Selection is deliberately left on at the end of the body. The cancel that during()
        // triggers then has to end it and put back the ordinary popup menu and the unchecked
        // action.
        window.actSelectLayers->trigger();
        ASSERT_TRUE(window.SelectingLayers());
    });
    EXPECT_FALSE(window.SelectingLayers());
    EXPECT_FALSE(window.actSelectLayers->isChecked());
    EXPECT_EQ(window.DXFViewer->ViewPopupMenu(), window.popView);
    EXPECT_NE(window.TabletAction(), taSelectLayer);
}

TEST_F(LayersWindow, TheDisplayListStartsEmptyAndShowStaysDisabledUntilALayerIsAdded)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    during([&] {
        window.actSelectLayers->trigger();
        EXPECT_TRUE(window.LayerList().empty());
        // With nothing listed the item is disabled. Adding one layer is enough to enable both the
        // show and the freeze command for the list.
        EXPECT_FALSE(menuEnabled(C::ShowDisplayList));
        const int layer = pickCADEntity();
        ASSERT_GE(layer, 0);
        window.SelectLayerPopup();
        window.LayerMenuAction(C::AddToDisplayList)->trigger();
        EXPECT_EQ(window.LayerList(), std::vector<int> { layer });
        EXPECT_TRUE(menuEnabled(C::ShowDisplayList));
        EXPECT_TRUE(menuEnabled(C::FreezeDisplayList));

        // Show Display List: the listed layer alone stays shown.
        window.LayerMenuAction(C::ShowDisplayList)->trigger();
        for (int i = 0; i < window.DXFViewer->LayerCount(); ++i) {
            // Empty layers are left out of the comparison, because their visibility is governed by
            // the hide-empty setting as well.
            if (!window.DXFViewer->getHasEntities(i))
                continue;
            EXPECT_EQ(window.DXFViewer->getLayerVisible(i), i == layer) << i;
            EXPECT_EQ(visible().at(i), i == layer ? QLatin1Char('1') : QLatin1Char('0')) << i;
        }

        // A new start empties the list.
        window.actSelectLayers->trigger();
        // The trigger above ended the selection that was running; this one starts a new one, and
        // it is the start that clears the list. The last trigger of the body ends it again.
        window.actSelectLayers->trigger();
        EXPECT_TRUE(window.LayerList().empty());
        EXPECT_FALSE(menuEnabled(C::ShowDisplayList));
        window.actSelectLayers->trigger();
    });
}

TEST_F(LayersWindow, FreezingTheDisplayListIsKeptInTheFrozenStringNotTheVisibleOne)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    during([&] {
        window.actSelectLayers->trigger();
        const int layer = pickCADEntity();
        ASSERT_GE(layer, 0);
        // Calls the command directly instead of going through the menu, so the layer is passed in
        // and no popup has to refresh the item states first.
        window.DoLayerCommand(C::AddToDisplayList, layer);
        // Freezing and thawing must leave the visibility string exactly as it is here. It is
        // compared again after each of the two list commands.
        const QString shownBefore = visible();

        window.DoLayerCommand(C::FreezeDisplayList, layer);
        EXPECT_TRUE(window.DXFViewer->getIsFrozen(layer));
        EXPECT_EQ(visible(), shownBefore);
        ASSERT_GT(frozen().length(), layer);
        // Every layer is compared, empty ones included, because the frozen string holds one flag
        // for each layer of the drawing.
        for (int i = 0; i < window.DXFViewer->LayerCount(); ++i)
            EXPECT_EQ(frozen().at(i), window.DXFViewer->getIsFrozen(i) ? QLatin1Char('1') : QLatin1Char('0')) << i;
        EXPECT_EQ(frozen().at(layer), QLatin1Char('1'));

        // Thaw Display List: the listed layer is thawed, the others frozen, and the string follows.
        window.DoLayerCommand(C::ThawDisplayList, layer);
        EXPECT_EQ(visible(), shownBefore);
        for (int i = 0; i < window.DXFViewer->LayerCount(); ++i)
            EXPECT_EQ(frozen().at(i), window.DXFViewer->getIsFrozen(i) ? QLatin1Char('1') : QLatin1Char('0')) << i;

        // Thaw All through the panel thaws every layer and stores that.
        window.DoLayerCommand(C::ThawAllLayers, -1);
        for (int i = 0; i < window.DXFViewer->LayerCount(); ++i) {
            EXPECT_FALSE(window.DXFViewer->getIsFrozen(i)) << i;
            EXPECT_EQ(frozen().at(i), QLatin1Char('0')) << i;
        }
        window.actSelectLayers->trigger();
    });
}

TEST_F(LayersWindow, HideEmptyWrittenTrueTwiceStaysHidden)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    TKroAdvDXFViewer* v = window.DXFViewer;
    // getHasEntities adds 0 or 1, which makes this the number of rows expected while empty layers
    // are hidden.
    int withEntities = 0;
    for (int i = 0; i < v->LayerCount(); ++i)
        withEntities += v->getHasEntities(i);
    // If no layer were empty, both settings would give the same number of rows and the steps below
    // would prove nothing.
    ASSERT_LT(withEntities, v->LayerCount()) << "the house needs an empty layer";
    struct Step {
        bool write;
        int rows;
    };
    // The second step writes true over true and must leave the rows alone, where a toggle would
    // bring the empty layers back. The third and fourth steps go to false and back to true, so
    // real changes are covered too.
    for (const Step& s : { Step { true, withEntities }, Step { true, withEntities }, Step { false, v->LayerCount() },
             Step { true, withEntities } }) {
        window.SetHideEmptyLayers(s.write);
        EXPECT_EQ(window.HideEmptyLayers(), s.write);
        EXPECT_EQ(window.LayerPanel->HideEmptyLayers(), s.write);
        EXPECT_EQ(window.LayerPanel->ButtonCount(), s.rows) << s.write;
    }
    // The command toggles and the action follows the panel.
    window.HideEmptyClick();
    EXPECT_FALSE(window.actHideEmpty->isChecked());
    EXPECT_EQ(window.LayerPanel->ButtonCount(), v->LayerCount());
}

TEST_F(LayersWindow, AStoredStringOfOddCharactersHidesThoseLayersAndComesBackAsFlags)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    // With empty layers hidden, some of them would be invisible whatever the string says. Turning
    // that off leaves the string as the deciding factor for each layer.
    window.SetHideEmptyLayers(false);
    TKroAdvDXFViewer* v = window.DXFViewer;
    const int count = v->LayerCount();
    QString stored;
    // Even layers get an x and odd ones a 1. For five layers the string is "x1x1x", and its first
    // five characters must come back as "01010".
    for (int i = 0; i < count; ++i)
        stored += i % 2 ? QLatin1Char('1') : QLatin1Char('x');
    window.DrawListN().DrawingListOS().SetLayersVisible(stored);
    window.LoadCADLayers();
    // The string written above has exactly count characters, so the extra one shows that loading
    // also wrote the string back in its longer form.
    ASSERT_GE(visible().length(), count + 1);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(v->getLayerVisible(i), i % 2 == 1) << i;
        EXPECT_EQ(visible().at(i), i % 2 ? QLatin1Char('1') : QLatin1Char('0')) << i;
    }
}

TEST_F(LayersWindow, ExternalReferencesAndHatchesAreOfferedForDwgFilesOnly)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    struct Case {
        const char* file;
        bool enabled;
    };
    // Only the file name in the entry changes here, while the house plan stays loaded. The menu
    // must therefore decide by the name, and it does so without regard to case.
    for (const Case& c : { Case { "a.dxf", false }, Case { "A.DWG", true }, Case { "plan.dwf", false } }) {
        window.DrawListN().SetFullDrawingFileName(QString::fromLatin1(c.file), 1);
        window.CADMenuPopup();
        EXPECT_EQ(window.mnuCADExternalReferences->isEnabled(), c.enabled) << c.file;
        EXPECT_EQ(window.actCADShowHatches->isEnabled(), c.enabled) << c.file;
        EXPECT_EQ(window.mnuCADLayouts->menuAction()->isVisible(), QString::fromLatin1(c.file) != QStringLiteral("plan.dwf"));
    }
    // The dialog lists the viewer's references (none for a DXF) under its caption.
    QString caption;
    // Starts at -1 so that the final 0 can only come from the handler having run and counted an
    // empty grid.
    int rows = -1;
    // Replaces the modal dialog. Caption and row count are copied out because the dialog is looked
    // at only within this call, and the returned 1 is what ExternalReferencesClick passes on.
    window.RunXRefsDialog = [&](Tdlg_XRefs& d) {
        caption = d.windowTitle();
        d.FillGrid();
        rows = d.sgXRefs->rowCount();
        return 1;
    };
    EXPECT_EQ(window.ExternalReferencesClick(), 1);
    EXPECT_EQ(caption, QStringLiteral("External References"));
    EXPECT_EQ(rows, 0);
}

TEST_F(LayersWindow, TheHatchButtonDrawsHatchesWhenCheckedOrDisabledAndStoresIt)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    struct Case {
        bool enabled;
        bool checked;
        bool shown;
        const char* caption;
    };
    // The entry stores whether hatches are drawn, not whether the button is checked. In the last
    // row the button is unchecked and disabled, yet both viewer and entry hold true.
    for (const Case& c : { Case { true, false, false, "Show Hatches" }, Case { true, true, true, "Hide Hatches" },
             Case { false, false, true, "Show Hatches" } }) {
        window.SetHatchState(c.enabled, c.checked);
        EXPECT_EQ(window.DXFViewer->EnableHatches(), c.shown) << c.enabled << c.checked;
        EXPECT_EQ(window.DrawListN().EnableHatches(), c.shown);
        EXPECT_EQ(window.actCADShowHatches->text(), QString::fromLatin1(c.caption));
    }
    // Loading a DXF disables the button and draws hatches whatever the entry says.
    window.DrawListN().SetEnableHatches(false);
    ASSERT_TRUE(window.LoadTakeoffDrawing(layersCorpus(kHouse), 1));
    EXPECT_FALSE(window.actCADShowHatches->isEnabled());
    EXPECT_TRUE(window.DXFViewer->EnableHatches());
}

TEST_F(LayersWindow, CadDisplayFlagsAreStoredInTheEntryAndReturnWithTheNextCell)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    TKroAdvDXFViewer* v = window.DXFViewer;
    TKroAdvDrawListN& e = window.DrawListN();
    // In each row first is the action checked when the flag is true and second the one checked
    // when it is false. The run action is one of the two, and value is what the flag must be after
    // it.
    struct Case {
        QAction* run;
        QAction* first;
        QAction* second;
        // The flags are read through functions because they have to be fetched after the action
        // was triggered. Plain values would freeze the state from when the table was built.
        std::function<bool()> viewer;
        std::function<bool()> entry;
        bool value;
    };
    // The rows run in order on one window and build on each other. Mono before color makes the
    // flag go both ways, and the table ends with colors on and thin lines chosen, which the second
    // half of the test depends on.
    const Case cases[] = {
        { window.actCADMono, window.actCADColor, window.actCADMono, [&] { return v->DisplayColor(); }, [&] { return e.ShowColors(); }, false },
        { window.actCADColor, window.actCADColor, window.actCADMono, [&] { return v->DisplayColor(); }, [&] { return e.ShowColors(); }, true },
        { window.actCADThinLines, window.ACTCADThickLines, window.actCADThinLines, [&] { return v->DisplayWeighted(); }, [&] { return e.ShowThickLines(); }, false },
        { window.actCADWonB, window.actCADBonW, window.actCADWonB, [&] { return v->DisplayWhiteBackground(); }, [&] { return e.WhiteBackground(); }, false },
        { window.actCADBonW, window.actCADBonW, window.actCADWonB, [&] { return v->DisplayWhiteBackground(); }, [&] { return e.WhiteBackground(); }, true },
    };
    for (const Case& c : cases) {
        c.run->trigger();
        EXPECT_EQ(c.viewer(), c.value) << c.run->text().toStdString();
        EXPECT_EQ(c.entry(), c.value) << c.run->text().toStdString();
        EXPECT_EQ(c.first->isChecked(), c.value);
        EXPECT_EQ(c.second->isChecked(), !c.value);
    }
    // Thin lines are stored in the entry. With the viewer set otherwise, the next cell on the
    // drawing shows what the entry holds.
    ASSERT_FALSE(e.ShowThickLines());
    // Both viewer flags are set against the entry, which holds thin lines and colors. ChangeCell
    // must bring viewer and actions back to the entry's values, not store the viewer's.
    v->SetDisplayWeighted(true);
    v->SetDisplayColor(false);
    window.ChangeCell();
    EXPECT_FALSE(v->DisplayWeighted());
    EXPECT_TRUE(v->DisplayColor());
    EXPECT_TRUE(window.actCADThinLines->isChecked());
    EXPECT_FALSE(window.ACTCADThickLines->isChecked());
    EXPECT_TRUE(window.actCADColor->isChecked());
}

TEST_F(LayersWindow, ALayoutChosenFromPaperSpaceStoresItsIndexAndOpensAgain)
{
    const QString dxf = layersCorpus("dxf/qcad_bath-plan_ac2010.dxf");
    ASSERT_TRUE(open(dxf));
    TKroAdvDXFViewer* v = window.DXFViewer;
    // The test needs a layout besides the model, or there would be nothing to switch to.
    ASSERT_GT(v->LayoutCount(), 1);
    EXPECT_EQ(window.cmbLayouts->count(), v->LayoutCount());
    const int model = v->DefaultLayoutIndex();
    EXPECT_EQ(window.cmbLayouts->currentIndex(), model);
    // Takes the first index that is not the model's: 1 when the model is at 0, otherwise 0. The
    // assertion after it confirms that this is a paper layout.
    const int paper = model == 0 ? 1 : 0;
    ASSERT_FALSE(v->getLayouts(paper)->isModel());
    // Through the menu's item for it.
    QAction* item = window.mnuCADLayouts->actions().value(paper);
    ASSERT_NE(item, nullptr);
    window.mnuCadLayoutClick(item);
    EXPECT_EQ(window.DrawListN().LayoutIndex(), paper);
    EXPECT_EQ(v->CurrentLayout()->name, v->getLayouts(paper)->name);
    EXPECT_EQ(window.cmbLayouts->currentIndex(), paper);

    // Opening the drawing again shows the stored layout; an index the drawing lacks shows the model.
    ASSERT_TRUE(v->getLayouts(model));
    // Switches the viewer directly, which leaves the index stored in the entry alone. SelectLayout
    // then has to go by the entry to arrive at the paper layout again.
    v->ChangeLayout(v->getLayouts(model));
    window.SelectLayout(1);
    EXPECT_EQ(v->CurrentLayout()->name, v->getLayouts(paper)->name);
    // An index past the last layout cannot be shown. The selection falls back to the default, here
    // the model, and the entry is corrected to it, so the bad index does not stay stored.
    window.DrawListN().SetLayoutIndex(v->LayoutCount() + 4);
    window.SelectLayout(1);
    EXPECT_EQ(v->CurrentLayout()->name, v->getLayouts(model)->name);
    EXPECT_EQ(window.DrawListN().LayoutIndex(), model);
}

TEST_F(LayersWindow, HideLayerOnAPickedPdfEntityIsStoredAndComesBackOnReopening)
{
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("layered.pdf"));
    const std::string bytes = layeredPdf();
    test::writeFile(pdf, QByteArray(bytes.data(), qsizetype(bytes.size())));
    ASSERT_TRUE(open(pdf));
    ASSERT_TRUE(window.LEADViewer->IsVector());
    const int pdfIndex = window.DrawListN().DrawingIndex();
    TKroPdfLayerViewer& layers = window.LEADViewer->PdfLayerViewer();
    const auto pageLayers = layers.PageLayers(0);
    // A PDF layer has two numbers: Layer is its position in the stored string and OCG is what
    // visibility is asked by. They need not be equal, so both are kept.
    int doors = -1;
    int doorsOCG = -1;

    for (const auto& l : pageLayers)
        if (l.Name == QStringLiteral("Doors")) {
            doors = l.Layer;
            doorsOCG = l.OCG;
        }
    ASSERT_GE(doors, 0);
    shown([&] {
        // Four layers are defined, but Notes has no entities and gets no row.
        EXPECT_EQ(window.LayerPanel->ButtonCount(), 3);
        window.actSelectLayers->trigger();
        ASSERT_EQ(window.TabletAction(), taSelectLayer);
        
        // Walls is entity 0: the layer menu does not take it.
        ASSERT_TRUE(pickPdfEntity(0));
        EXPECT_FALSE(menuEnabled(C::HideLayer));
        ASSERT_TRUE(pickPdfEntity(1));
        EXPECT_EQ(window.LEADViewer->SelectedEntity().FLayer, doors);
        ASSERT_TRUE(menuEnabled(C::HideLayer));
        window.LayerMenuAction(C::HideLayer)->trigger();
        EXPECT_FALSE(layers.getOCGVisible(doorsOCG));
        // Hiding changes which lines can be snapped to, so the snap matrix must be marked as no
        // longer valid.
        EXPECT_FALSE(window.LEADViewer->SnapMatrixValid());
        window.actSelectLayers->trigger();
    });
    // Asks for at least one character beyond the flag of this layer before the string is indexed.
    ASSERT_GT(visible().length(), doors + 1);
    EXPECT_EQ(visible().at(doors), QLatin1Char('0'));

    const QString scan = QDir(folder.path()).filePath(QStringLiteral("scan.tif"));
    ASSERT_TRUE(QFile::copy(layersCorpus("raster/pillow_pport_g4_scan_2548x3296.tif"), scan));
    openSecond(scan);
    ASSERT_NE(window.DrawListN().DrawingIndex(), pdfIndex);
    // Makes the PDF's entry current first, so that loading applies its stored flags and not those
    // of the scan.
    window.DrawListN().SetDrawingIndex(pdfIndex);
    ASSERT_TRUE(window.LoadTakeoffDrawing(pdf, 1));
    ASSERT_TRUE(window.LEADViewer->IsVector());
    // Fetched anew because another drawing was loaded in between, and the check should read the
    // layers of the page as it is now.
    TKroPdfLayerViewer& again = window.LEADViewer->PdfLayerViewer();
    for (const auto& l : again.PageLayers(0))
        if (l.HasEntities) {
            // Doors must be hidden and the other layers that have entities shown, which proves
            // that the flag came back for the right layer and for that one alone.
            EXPECT_EQ(again.getOCGVisible(l.OCG), l.Name != QStringLiteral("Doors")) << l.Name.toStdString();
        }
}

TEST_F(LayersWindow, TheWindowWithTheLayerPanelLooksRight)
{
    ASSERT_TRUE(open(layersCorpus(kHouse)));
    window.actViewLayerList->setChecked(true);
    QImage shot;
    during([&] {
        window.resize(1400, 900);
        // Lets the resized window lay itself out before the drawing is fitted to it.
        QCoreApplication::processEvents();
        window.doRestoretoFullSize();
        window.ViewLayerListClick();
        window.actSelectLayers->trigger();
        EXPECT_TRUE(window.atbCAD->isVisible());
        EXPECT_TRUE(window.LayerPanel->isVisible());
        EXPECT_TRUE(window.mnuCAD->menuAction()->isVisible());
        EXPECT_FALSE(window.mnuVector->menuAction()->isVisible());
        // Handles what the layer selection has queued, so the grab shows the finished state. It
        // has to be taken inside the run, because the panel is hidden outside one.
        QCoreApplication::processEvents();
        shot = window.grab().toImage();
        window.actSelectLayers->trigger();
    });
    ASSERT_FALSE(shot.isNull());
    // Saving an image does not create missing folders, so the folder is made first. The picture is
    // not compared with a reference; the test itself checks the visible parts and that the grab is
    // not empty.
    QDir().mkpath(QFileInfo(test::artefactPath(QStringLiteral("takeoff_layers_window.png"))).absolutePath());
    shot.save(test::artefactPath(QStringLiteral("takeoff_layers_window.png")));
}

TEST_F(LayersWindow, ThePanelFollowsTheDrawingShownInATwoDrawingSession)
{
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("layers.pdf"));
    test::writeFile(pdf, QByteArray::fromStdString(layeredPdf()));
    // In alphabetical order, because listedNames sorts what it reads. Notes is missing since it
    // has no entities.
    const QStringList pdfLayers { QStringLiteral("Doors"), QStringLiteral("Rooms"), QStringLiteral("Walls") };
    const QString house = layersCorpus(kHouse);
    window.actViewLayerList->setChecked(true);
    // isVisibleTo asks whether the label would show if the panel did, so the answer does not
    // depend on the panel being on screen. A panel without such a label counts as having usable
    // layers.
    const auto noUsableLayers = [&] {
        for (const QLabel* label : window.LayerPanel->findChildren<QLabel*>())
            if (label->text() == QLatin1String("This drawing has no usable layers"))
                return label->isVisibleTo(window.LayerPanel);
        return false;
    };
    // Reads the layer names from the last column of the panel's grid. Sorting makes the comparison
    // independent of the order of the rows.
    const auto listedNames = [&] {
        QStringList names;
        const QTableWidget* grid = window.LayerPanel->asgLayers;
        for (int r = 0; r < grid->rowCount(); ++r)
            names << grid->item(r, grid->columnCount() - 1)->text();
        names.sort();
        return names;
    };
    // What the house plan alone lists.
    ASSERT_TRUE(open(house));
    // The list the house plan gives when it is the one drawing opened so far. Later visits must
    // match it exactly, so names left over from the PDF would be noticed.
    QStringList alone;
    during([&] { alone = listedNames(); });
    ASSERT_FALSE(alone.isEmpty());

    TKroAdvDrawListN& e = window.DrawListN();
    // Clears the entries and the cache, so that the session starts over with the PDF as its first
    // drawing.
    e.DrawingListOS().Empty();
    window.PurgeCache();
    ASSERT_TRUE(open(pdf));
    const int pdfIndex = e.DrawingIndex();
    during([&] { EXPECT_EQ(listedNames(), pdfLayers); });
    openSecond(house);
    const int houseIndex = e.DrawingIndex();
    // Each round checks the house plan, then the PDF, and returns to the house plan. The first
    // round meets the plan as newly opened, the second as reloaded from its entry, so both ways of
    // arriving are covered.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        during([&] {
            QCoreApplication::processEvents();
            EXPECT_FALSE(noUsableLayers());
            EXPECT_EQ(listedNames(), alone);
            // The names can be read beside their pictures.
            const QTableWidget* grid = window.LayerPanel->asgLayers;
            const int name = grid->columnCount() - 1;
            // The width left for the names is the viewport's width less the left edge of the name
            // column. With a viewport of 200 and the column starting at 150, 50 pixels remain,
            // enough for six characters that average 8.
            const int shown = grid->viewport()->width() - grid->columnViewportPosition(name);
            EXPECT_GE(shown, grid->fontMetrics().averageCharWidth() * 6);
        });
        // As in the reopening tests, the index is set before the load, so the drawing and the
        // entry belong together when the panel is filled.
        e.SetDrawingIndex(pdfIndex);
        ASSERT_TRUE(window.LoadTakeoffDrawing(pdf, 1));
        during([&] { EXPECT_EQ(listedNames(), pdfLayers); });
        e.SetDrawingIndex(houseIndex);
        ASSERT_TRUE(window.LoadTakeoffDrawing(house, 1));
    }
}

} // namespace
