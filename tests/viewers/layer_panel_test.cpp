/*
 * Checks that layer strings, the layer panel and the layers dialog keep a viewer's layers in step
 * with the strings their owner stores. A test builds a small drawing in memory, loads one from the
 * corpus or fakes a PDF page, hands it to the panel or the dialog, then clicks cells and buttons.
 * A click has to reach both the viewer's layer state and the visibility or freeze string, so the
 * tests compare the two. The viewer counts CAD layers from 0, as do the characters of the string,
 * while the click event counts them from 1.
 */
#include "platform/cad/cad_loader.h"
#include "tests/test_support.h"
#include "viewers/dxf_viewer_base.h"
#include "viewers/kro_adv_layers.h"
#include "viewers/kro_layer_panel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <map>

using namespace zorvex;
using namespace zorvex::cad;

namespace {

// A single line is enough to make its layer count as used, and used layers are the ones that get a
// row by default.
CadEntity lineOn(int layer, double y)
{
    CadEntity e;
    e.kind = CadEntityKind::Line;
    e.layer = layer;
    e.points = { { 0, y, 0 }, { 10, y, 0 } };
    return e;
}

// Layers "0", "A", "B" (and "Empty" without entities when asked), each with a line.
std::shared_ptr<CadDocument> layered(bool withEmpty = false)
{
    auto doc = std::make_shared<CadDocument>();
    // The order of the names fixes the indexes the tests rely on: "0" is 0, "A" is 1 and "B" is 2.
    for (const char* name : { "0", "A", "B" })
        doc->ensureLayer(QLatin1String(name));
    // This layer gets index 3, and the loop below stops at 2, so no entity refers to it.
    if (withEmpty)
        doc->ensureLayer(QStringLiteral("Empty"));
    CadBlock model;
    model.name = QStringLiteral("*Model_Space");
    for (int i = 0; i < 3; ++i)
        model.entities.push_back(lineOn(i, i));
    doc->blocks.push_back(model);
    doc->layouts.push_back(CadLayout { QStringLiteral("Model"), 0, 0 });
    doc->currentLayout = 0;
    return doc;
}

// A PDF viewer's layers, recorded.
class FakePdf : public TKroPdfLayerViewer {
public:
    std::vector<PageLayer> layers;
    // Keyed by OCG, not by layer number, and filled by setOCGVisible alone. A test that reads it
    // with at() therefore also fails when the panel never set that OCG.
    std::map<int, bool> visible;
    int repaints = 0;
    bool HasImage() const override { return true; }
    std::vector<PageLayer> PageLayers(int) const override { return layers; }
    // An OCG that nobody has set yet counts as visible. The method is const, so it reads with
    // at(), because operator[] could insert an entry.
    bool getOCGVisible(int ocg) const override { return visible.count(ocg) ? visible.at(ocg) : true; }
    void setOCGVisible(int ocg, bool v) override { visible[ocg] = v; }
    QString getLayerName(int layer) const override
    {
        for (const auto& l : layers)
            if (l.Layer == layer)
                return l.Name;
        return {};
    }
    TColor getLayerColor(int) const override { return 0xFF; }
    void SetPDFPaintInhibit(bool) override { }
    void RepaintViewer() override { ++repaints; }
};

// Plays the form that owns the panel: it keeps both strings between calls, hands them out through
// the get handlers and takes the new ones through the update handlers. The clicks are kept in
// order, so a test can look at the last one.
struct Owner {
    QString visibility;
    QString frozen;
    std::vector<std::pair<int, bool>> clicks;
    // The handlers capture this, so an Owner must stay where it is once wired; a copy would leave
    // them writing to the first object.
    void wire(TKroLayerPanel_II& p)
    {
        p.OnGetLayerVisibility = [this](QString& s, QObject*) { s = visibility; };
        p.OnUpdateLayerVisibility = [this](const QString& s, QObject*) { visibility = s; };
        p.OnGetLayerFreeze = [this](QString& s, QObject*) { s = frozen; };
        p.OnUpdateLayerFreeze = [this](const QString& s, QObject*) { frozen = s; };
        p.OnLayerClick = [this](int layer, bool v, QObject*) { clicks.push_back({ layer, v }); };
    }
};

// Finds a row by its name, since rows need not follow layer order. The name is in the last column
// for CAD (4 columns) and for PDF (3 columns), hence columnCount() - 1. The result is -1 when no
// row matches.
int rowOfName(const TKroLayerPanel_II& p, const QString& name)
{
    for (int r = 0; r < p.asgLayers->rowCount(); ++r)
        if (p.asgLayers->item(r, p.asgLayers->columnCount() - 1)->text() == name)
            return r;
    return -1;
}

} // namespace

TEST(LayerStrings, PaddingAndReading)
{
    QString s;
    // Pad appends 1s until the string is two longer than the layer count: 3 layers give 5
    // characters. Characters already there are kept, so "101" becomes "10111".
    layer_strings::Pad(s, 3);
    EXPECT_EQ(s, "11111");
    s = "101";
    layer_strings::Pad(s, 3);
    EXPECT_EQ(s, "10111");
    EXPECT_TRUE(layer_strings::CADVisible(s, 1));
    EXPECT_FALSE(layer_strings::CADVisible(s, 2));
    // CAD positions count from 1, and the string must be longer than the position to be read. "10"
    // has length 2, so position 2 is not looked at and the layer counts as visible.
    EXPECT_TRUE(layer_strings::CADVisible("10", 2)) << "too short to read position 2";
    // PDF layers use their number as an index from 0. Layer 0 is visible even though its character
    // is 0; layer 1 is read from "000" but not from "00", which is too short and so means visible.
    EXPECT_TRUE(layer_strings::PDFVisible("000", 0));
    EXPECT_FALSE(layer_strings::PDFVisible("000", 1));
    EXPECT_TRUE(layer_strings::PDFVisible("00", 1));
    QString grow = "1";
    layer_strings::SetChar(grow, 5, false);
    EXPECT_EQ(grow, "11110") << "a position past the end grows the string";
}

TEST(LayerPanel, CadLayersFromTheVisibilityString)
{
    TKroDXFViewer_Base viewer;
    viewer.SetFileNamePaged("x.dxf", 0, layered());
    TKroLayerPanel_II panel;
    QString s;
    // The string is passed by reference and comes back padded, even with no owner wired to the
    // panel.
    panel.HandleCADLayers(&viewer, s, false, false);
    EXPECT_EQ(s, "11111");
    EXPECT_EQ(panel.ButtonCount(), 3);
    EXPECT_EQ(panel.asgLayers->columnCount(), 4);
    // The middle character belongs to index 1, so only layer "A" goes dark in the viewer.
    s = "101";
    panel.HandleCADLayers(&viewer, s, false, false);
    EXPECT_EQ(s, "10111");
    EXPECT_TRUE(viewer.getLayerVisible(0));
    EXPECT_FALSE(viewer.getLayerVisible(1));
    EXPECT_TRUE(viewer.getLayerVisible(2));
    EXPECT_FALSE(panel.sbFreeze->isHidden());
}

TEST(LayerPanel, EmptyLayersGetNoRowUnlessAsked)
{
    TKroDXFViewer_Base viewer;
    viewer.SetFileNamePaged("x.dxf", 0, layered(true));
    TKroLayerPanel_II panel;
    Owner owner;
    owner.wire(panel);
    QString s;
    panel.HandleCADLayers(&viewer, s, false, false);
    EXPECT_EQ(panel.ButtonCount(), 3);
    // A layer left out of the list is also switched off in the viewer; index 3 is "Empty".
    EXPECT_FALSE(viewer.getLayerVisible(3));
    panel.SetHideEmptyLayers(false);
    EXPECT_EQ(panel.ButtonCount(), 4);
}

TEST(LayerPanel, ClicksOnVisibilityAndFrozenCells)
{
    TKroDXFViewer_Base viewer;
    viewer.SetFileNamePaged("x.dxf", 0, layered());
    TKroLayerPanel_II panel;
    Owner owner;
    owner.wire(panel);
    panel.HandleCADLayers(&viewer, owner.visibility, false, false);
    const int rowA = rowOfName(panel, "A");
    panel.ClickCell(rowA, 1);
    EXPECT_FALSE(viewer.getLayerVisible(1));
    EXPECT_EQ(owner.visibility, "10111");
    ASSERT_EQ(owner.clicks.size(), 1u);
    // The event reports layer "A" as 2, counted from 1, although the viewer knows it as index 1.
    EXPECT_EQ(owner.clicks.back(), (std::pair { 2, false }));

    const int rowB = rowOfName(panel, "B");
    panel.ClickCell(rowB, 2);
    EXPECT_TRUE(viewer.getIsFrozen(2));
    EXPECT_EQ(owner.frozen.left(3), "111") << "padded with 1 as every layer string";
    EXPECT_EQ(owner.frozen.at(2), QLatin1Char('1'));
    // A frozen layer's bulb changes nothing and says what it still is.
    panel.ClickCell(rowB, 1);
    EXPECT_EQ(owner.visibility, "10111");
    EXPECT_EQ(owner.clicks.back(), (std::pair { 3, true }));

    // In help mode a cell click and a button click each go to OnHelpClick instead of acting, which
    // makes the count 2.
    panel.SetHelpMode(true);
    int help = 0;
    panel.OnHelpClick = [&](QObject*) { ++help; };
    panel.ClickCell(rowA, 1);
    panel.sbShow->click();
    EXPECT_EQ(help, 2);
    EXPECT_FALSE(viewer.getLayerVisible(1)) << "help clicks change nothing";
}

TEST(LayerPanel, AllLayerButtonsAndListCommands)
{
    TKroDXFViewer_Base viewer;
    viewer.SetFileNamePaged("x.dxf", 0, layered());
    TKroLayerPanel_II panel;
    Owner owner;
    owner.wire(panel);
    panel.HandleCADLayers(&viewer, owner.visibility, false, false);
    // Index 0 is frozen before Hide All, so only indexes 1 and 2 change: "11111" becomes "10011".
    viewer.FreezeLayer(0, true);
    panel.sbHide->click();
    EXPECT_TRUE(viewer.getLayerVisible(0)) << "frozen layers keep their visibility";
    EXPECT_FALSE(viewer.getLayerVisible(1));
    EXPECT_EQ(owner.visibility, "10011");
    panel.sbShow->click();
    EXPECT_EQ(owner.visibility, "11111");

    QString s = owner.visibility;
    // Only index 2 stays visible. Index 0 is hidden too, although it was frozen above and the Hide
    // button had spared it.
    panel.HideOtherLayersCAD(&viewer, 2, s);
    EXPECT_EQ(s, "00111");
    // The list is the whole visible set, not an addition: 0 and 1 come on and 2, which was on,
    // goes off.
    panel.ShowLayerListCAD(&viewer, { 0, 1 }, s);
    EXPECT_EQ(s, "11011");
    panel.HideLayerCAD(&viewer, 0, s);
    EXPECT_EQ(s, "01011");

    // Thawing a list likewise freezes the layers that are not in it.
    panel.ThawLayerListCAD(&viewer, { 0 }, s);
    EXPECT_FALSE(viewer.getIsFrozen(0)) << "listed layers are thawed";
    EXPECT_TRUE(viewer.getIsFrozen(1));
    EXPECT_TRUE(viewer.getIsFrozen(2));
    panel.sbThaw->click();
    EXPECT_FALSE(viewer.getIsFrozen(1));
}

TEST(LayerPanel, PdfPageWithoutLayeredEntities)
{
    FakePdf pdf;
    // The last field is false for both layers, so the page has names to offer but nothing on them,
    // and the panel shows its notice with the buttons disabled.
    pdf.layers = { { "Walls", 1, 11, false }, { "Doors", 2, 12, false } };
    TKroLayerPanel_II panel;
    QString s;
    panel.HandlePDFLayers(&pdf, s, false, false);
    EXPECT_EQ(panel.ButtonCount(), 0);
    EXPECT_FALSE(panel.pnlNoLayers->isHidden());
    EXPECT_EQ(panel.Label2->text(), "This drawing has no usable layers");
    EXPECT_FALSE(panel.sbShow->isEnabled());
    EXPECT_FALSE(panel.sbHide->isEnabled());
}

TEST(LayerPanel, PdfLayersSortedByNameAndToggled)
{
    FakePdf pdf;
    pdf.layers = { { "Walls", 1, 11, true }, { "Doors", 2, 12, true }, { "Notes", 7, 17, true } };
    TKroLayerPanel_II panel;
    Owner owner;
    owner.wire(panel);
    int stale = 0;
    panel.OnInvalidateSnapMatrix = [&](QObject*) { ++stale; };
    // Each PDF layer reads the character at its own number: Walls (1) finds 1, Doors (2) finds 0
    // and Notes (7) lies beyond the 4 characters.
    owner.visibility = "1101";
    panel.HandlePDFLayers(&pdf, owner.visibility, false, false);
    EXPECT_EQ(panel.asgLayers->columnCount(), 3);
    EXPECT_EQ(panel.asgLayers->item(0, 2)->text(), "Doors");
    EXPECT_EQ(panel.asgLayers->item(2, 2)->text(), "Walls");
    EXPECT_FALSE(pdf.visible.at(12)) << "character 3 is 0";
    EXPECT_FALSE(pdf.visible.at(17)) << "past the string: not 1";
    EXPECT_EQ(owner.visibility.length(), 8) << "layer 7's character grows the string";
    // Several layers were set, yet the snap matrix is invalidated once for the whole call.
    EXPECT_EQ(stale, 1);
    panel.ClickCell(rowOfName(panel, "Walls"), 1);
    EXPECT_FALSE(pdf.visible.at(11));
    EXPECT_EQ(owner.visibility.at(1), QLatin1Char('0'));
    panel.SetHideEmptyLayers(false);
    EXPECT_TRUE(panel.HideEmptyLayers()) << "kept as it was under a PDF viewer";
}

TEST(LayerPanel, CorpusFloorPlanHidesThroughThePanel)
{
    TKroDXFViewer_Base viewer;
    auto doc = std::make_shared<CadDocument>(loadCadFile(test::corpusPath("dxf/us_house-floorplan_ac2004.dxf")));
    ASSERT_EQ(doc->layers.size(), 24u);
    viewer.SetFileNamePaged("house.dxf", 0, doc);
    TKroLayerPanel_II panel;
    panel.SetHideEmptyLayers(false);
    Owner owner;
    owner.wire(panel);
    panel.HandleCADLayers(&viewer, owner.visibility, false, false);
    ASSERT_GT(panel.ButtonCount(), 0);
    // For a CAD viewer the OCG field holds the layer's index in the document, so it serves both
    // the document and the string below.
    const int ocg = panel.OCGArray()[0].OCG;
    int row = -1;
    // Rows can be in another order than OCGArray, so MapIndex is used to find the row that shows
    // entry 0.
    for (int r = 0; r < panel.asgLayers->rowCount(); ++r)
        if (panel.MapIndex(r) == 0)
            row = r;
    panel.ClickCell(row, 1);
    EXPECT_FALSE(doc->layers[size_t(ocg)].on) << "the renderer and the snap index read this";
    EXPECT_EQ(owner.visibility.at(ocg), QLatin1Char('0'));
}

TEST(LayersDialog, CancelPutsVisibilityAndFreezesBack)
{
    TKroDXFViewer_Base viewer;
    viewer.SetFileNamePaged("x.dxf", 0, layered());
    TKroLayerPanel_II panel;
    Owner owner;
    owner.wire(panel);
    panel.HandleCADLayers(&viewer, owner.visibility, false, false);
    const int result = panel.ShowDialog([](TfrmAdvLayers_II& dlg) {
        // ShowDialog does not return until the dialog closes, so the clicks are queued here and
        // run once its event loop starts.
        QTimer::singleShot(0, &dlg, [&dlg] {
            EXPECT_EQ(dlg.asgLayers->item(0, 3)->text(), "0") << "layer order";
            EXPECT_EQ(dlg.asgLayers->item(1, 3)->text(), "A");
            dlg.ClickCell(1, 1);
            dlg.ClickCell(2, 2);
            dlg.reject();
        });
    });
    // ShowDialog gives 2 after reject() and 1 after accept(). By then the hidden "A" and the
    // frozen "B" must both be as they were before.
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(viewer.getLayerVisible(1));
    EXPECT_FALSE(viewer.getIsFrozen(2));
    EXPECT_EQ(owner.visibility, "11111");
}

TEST(LayersDialog, OkHandsVisibilityAndFreezesBack)
{
    TKroDXFViewer_Base viewer;
    viewer.SetFileNamePaged("x.dxf", 0, layered());
    TKroLayerPanel_II panel;
    Owner owner;
    owner.wire(panel);
    panel.HandleCADLayers(&viewer, owner.visibility, false, false);
    const int result = panel.ShowDialog([](TfrmAdvLayers_II& dlg) {
        QTimer::singleShot(0, &dlg, [&dlg] {
            dlg.ClickCell(1, 1);
            dlg.ClickCell(2, 2);
            // ShowAll(false) sets layers rather than toggling them: "A", hidden by the click,
            // stays hidden, "0" joins it, and frozen "B" keeps its 1.
            dlg.ShowAll(false);
            dlg.accept();
        });
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(owner.visibility, "00111") << "Hide All leaves frozen layer B alone";
    EXPECT_TRUE(viewer.getIsFrozen(2));
    EXPECT_EQ(owner.frozen, viewer.CreateFrozenLayerString());
}

TEST(LayersDialog, NameColumnTakesTheLongestName)
{
    FakePdf pdf;
    const QString longName(80, QLatin1Char('W'));
    pdf.layers = { { longName, 1, 11, true }, { "B", 2, 12, true } };
    TfrmAdvLayers_II dlg;
    // The dialog is used here without a panel, so the test supplies the viewer, the OCG to layer
    // number pairs and the string itself.
    dlg.SetViewer(nullptr, &pdf);
    dlg.SetOCGArray({ { 11, 1 }, { 12, 2 } });
    dlg.LayersVisible = "1111";
    dlg.SetUseINI(false);
    dlg.show();
    // Delivers the pending show and layout events before the column width is read.
    QApplication::processEvents();
    EXPECT_EQ(dlg.asgLayers->item(0, 2)->text(), "B") << "PDF rows sorted by name";
    EXPECT_EQ(dlg.asgLayers->columnWidth(2), dlg.LongestNameWidth() + 8);
    // After sorting, row 1 is the long name, which is OCG 11 and layer 1, so the character at
    // index 1 turns to 0.
    dlg.ClickCell(1, 1);
    EXPECT_FALSE(pdf.visible.at(11));
    EXPECT_EQ(dlg.LayersVisible, "1011");
    dlg.close();
}
