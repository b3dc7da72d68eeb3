/*
 * Checks the rules behind the layer commands with tables of cases that need no window and no
 * drawing. Each test passes plain values to a rule and compares the answer: menu item state and
 * order, which stored string a command changes, how flag strings are rewritten, and when the
 * panel, dialog, hatches and layouts apply. The window tests rely on the same rules, so a changed
 * row here usually means changed behaviour there.
 */
#include "takeoff_windows/takeoff_layer_rules.h"

#include <gtest/gtest.h>

using namespace zorvex;

namespace {
using C = TKroLayerCommand;
}

TEST(LayerRules, TheLayerMenuOffersWhatTheSelectionAndTheDisplayListAllow)
{
    // One row holds a selection state, a command and the two answers expected for it. The text in
    // what is printed on failure, together with the command's number.
    struct Case {
        const char* what;
        TKroLayerMenuInput in;
        C command;
        bool enabled;
        bool visible;
    };
    // The four values are, in order, whether the drawing is CAD, whether a CAD entity is picked,
    // the number of the picked PDF entity with -1 for none, and whether the display list is empty.
    // Hence { true, true, -1, true } is a picked CAD entity with nothing listed yet.
    const TKroLayerMenuInput cadPicked { true, true, -1, true };
    const TKroLayerMenuInput cadNothing { true, false, -1, true };
    const TKroLayerMenuInput cadListed { true, false, -1, false };
    const TKroLayerMenuInput pdfFirstEntity { false, false, 0, true };
    // This input has both a usable entity and a filled display list, so it serves the "PDF entity
    // 1" rows as well as the "PDF listed" row.
    const TKroLayerMenuInput pdfSecondEntity { false, false, 1, false };
    const Case cases[] = {
        { "CAD entity picked", cadPicked, C::HideLayer, true, true },
        { "CAD entity picked", cadPicked, C::HideOtherLayers, true, true },
        { "CAD entity picked", cadPicked, C::AddToDisplayList, true, true },
        { "CAD entity picked", cadPicked, C::FreezeLayer, true, true },
        { "CAD entity picked", cadPicked, C::FreezeOtherLayers, true, true },
        { "CAD entity picked, empty list", cadPicked, C::ShowDisplayList, false, true },
        { "CAD entity picked, empty list", cadPicked, C::FreezeDisplayList, false, true },
        { "CAD nothing picked", cadNothing, C::HideLayer, false, true },
        { "CAD nothing picked", cadNothing, C::FreezeLayer, false, true },
        { "CAD nothing picked", cadNothing, C::ShowAll, true, true },
        { "CAD nothing picked", cadNothing, C::ThawAllLayers, true, true },
        { "CAD nothing picked", cadNothing, C::Cancel, true, true },
        { "CAD listed", cadListed, C::ShowDisplayList, true, true },
        { "CAD listed", cadListed, C::HideDisplayList, true, true },
        { "CAD listed", cadListed, C::ClearDisplayList, true, true },
        { "CAD listed", cadListed, C::FreezeDisplayList, true, true },
        { "CAD listed", cadListed, C::ThawDisplayList, true, true },
        { "PDF entity 0", pdfFirstEntity, C::HideLayer, false, true },
        { "PDF entity 0", pdfFirstEntity, C::AddToDisplayList, false, true },
        { "PDF entity 1", pdfSecondEntity, C::HideLayer, true, true },
        { "PDF entity 1", pdfSecondEntity, C::HideOtherLayers, true, true },
        { "PDF entity 1", pdfSecondEntity, C::AddToDisplayList, true, true },
        { "PDF listed", pdfSecondEntity, C::ShowDisplayList, true, true },
        { "PDF: freezing is CAD's", pdfSecondEntity, C::FreezeLayer, false, false },
        { "PDF: freezing is CAD's", pdfSecondEntity, C::FreezeOtherLayers, false, false },
        { "PDF: freezing is CAD's", pdfSecondEntity, C::FreezeDisplayList, true, false },
        { "PDF: freezing is CAD's", pdfSecondEntity, C::ThawDisplayList, true, false },
        { "PDF: freezing is CAD's", pdfSecondEntity, C::ThawAllLayers, true, false },
        { "PDF", pdfSecondEntity, C::ShowAll, true, true },
    };
    // Enabled and Visible are checked separately because they are decided separately. On a PDF
    // with a filled list, FreezeDisplayList is enabled by the list but still not visible, so a
    // caller has to apply both values.
    for (const Case& c : cases) {
        const TKroMenuItemState s = LayerMenuItemState(c.command, c.in);
        EXPECT_EQ(s.Enabled, c.enabled) << c.what << " command " << int(c.command);
        EXPECT_EQ(s.Visible, c.visible) << c.what << " command " << int(c.command);
    }
}

TEST(LayerRules, TheTwoPdfEntityTestsDifferAtEntityZero)
{
    struct Case {
        int entity;
        bool layerMenu;
        bool selectLayers;
    };
    // Both tests refuse -1, which means no entity, and accept 1 and above. Entity 0 passes
    // PdfEntityForSelectLayers but not PdfEntityForLayerMenu, so one test cannot stand in for the
    // other.
    for (const Case& c : { Case { -1, false, false }, Case { 0, false, true }, Case { 1, true, true }, Case { 57, true, true } }) {
        EXPECT_EQ(PdfEntityForLayerMenu(c.entity), c.layerMenu) << c.entity;
        EXPECT_EQ(PdfEntityForSelectLayers(c.entity), c.selectLayers) << c.entity;
    }
}

TEST(LayerRules, TheLayerMenuIsBuiltInOrderWithItsSeparators)
{
    // The menu is flattened into one string so that order, captions and separators are compared
    // together. A dash comes from the entry after it: the one before "Add Layer to Display List"
    // means that entry has SeparatorBefore set.
    QStringList shown;
    for (const TKroLayerMenuEntry& e : LayerMenuEntries()) {
        if (e.SeparatorBefore)
            shown << QStringLiteral("-");
        shown << QString::fromLatin1(e.Caption);
    }
    EXPECT_EQ(shown.join(QLatin1Char('|')),
        QStringLiteral("Hide Other Layers|Hide Layer|Show All|Freeze Other Layers|Freeze Layer|Thaw All Layers|-|"
                       "Add Layer to Display List|Clear Display List|-|Show Display List|Hide Display List|"
                       "Thaw Display List|Freeze Display List|-|Cancel"));
}

TEST(LayerRules, FreezingCommandsKeepTheFrozenStringAndHidingTheVisibleOne)
{
    struct Case {
        C command;
        TKroLayerString string;
    };
    // Commands on a single layer, on the other layers or on the display list map to the string
    // that holds their flag. The two commands for all layers map to ThroughPanel, and those that
    // edit the list or cancel map to None, as they change no layer's flag.
    const Case cases[] = {
        { C::HideLayer, TKroLayerString::Visible },
        { C::HideOtherLayers, TKroLayerString::Visible },
        { C::ShowDisplayList, TKroLayerString::Visible },
        { C::HideDisplayList, TKroLayerString::Visible },
        { C::FreezeLayer, TKroLayerString::Frozen },
        { C::FreezeOtherLayers, TKroLayerString::Frozen },
        { C::FreezeDisplayList, TKroLayerString::Frozen },
        { C::ThawDisplayList, TKroLayerString::Frozen },
        { C::ShowAll, TKroLayerString::ThroughPanel },
        { C::ThawAllLayers, TKroLayerString::ThroughPanel },
        { C::AddToDisplayList, TKroLayerString::None },
        { C::ClearDisplayList, TKroLayerString::None },
        { C::Cancel, TKroLayerString::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerCommandString(c.command), c.string) << int(c.command);
}

TEST(LayerRules, FrozenFlagsAreWrittenOnePerLayer)
{
    struct Case {
        const char* stored;
        std::vector<bool> frozen;
        const char* result;
    };
    // The string is first brought to at least one character more than there are layers, filled
    // with 0, and then the flags overwrite its start. Three flags on an empty string give "101"
    // plus one "0". Characters past the flags stay: "abc" with two flags becomes "01c", and a
    // longer string is not cut.
    const Case cases[] = {
        { "", { true, false, true }, "1010" },
        { "11", { false, false, false }, "0000" },
        { "0000000x", { true }, "1000000x" },
        { "1", {}, "1" },
        { "", {}, "0" },
        { "abc", { false, true }, "01c" },
    };
    for (const Case& c : cases) {
        QString s = QString::fromLatin1(c.stored);
        StoreFrozenFlags(s, c.frozen);
        EXPECT_EQ(s, QString::fromLatin1(c.result)) << c.stored;
    }
}

TEST(LayerRules, StoredVisibilityGetsOneFlagPerLayer)
{
    struct Case {
        const char* stored;
        int count;
        const char* result;
    };
    // Within the first count characters anything but 1 turns into 0, so "x1x1" with three layers
    // becomes "010" followed by its untouched last "1". Unlike StoreFrozenFlags this adds no
    // characters: an empty string stays empty even for three layers.
    const Case cases[] = {
        { "x1x1", 3, "0101" },
        { "0110", 4, "0110" },
        { "1?", 1, "1?" },
        { "?1", 2, "01" },
        { "", 3, "" },
        { "ab", 0, "ab" },
    };
    for (const Case& c : cases) {
        QString s = QString::fromLatin1(c.stored);
        NormalizeLayerFlags(s, c.count);
        EXPECT_EQ(s, QString::fromLatin1(c.result)) << c.stored;
    }
}

TEST(LayerRules, CadPairsFileNamesHatchesAndTheDialog)
{
    EXPECT_TRUE(CADPairFirstChecked(1001));
    EXPECT_FALSE(CADPairFirstChecked(1000));

    struct Name {
        const char* file;
        bool dwg;
    };
    // The extension is compared without regard to case, and it has to be the last one. A bare
    // "dwg" has no extension, and "plan.dwg.bak" ends in another.
    for (const Name& n : { Name { "a.dxf", false }, Name { "A.DWG", true }, Name { "C:\\Jobs\\plan.Dwg", true },
             Name { "dwg", false }, Name { "plan.dwg.bak", false }, Name { "sheet.dwf", false } })
        EXPECT_EQ(IsDwgFileName(QString::fromLatin1(n.file)), n.dwg) << n.file;

    struct Hatch {
        bool enabled;
        bool checked;
        bool shown;
        const char* caption;
        int image;
    };
    // Hatches are shown when the button is checked or when it is disabled, while caption and image
    // follow the checked state alone. The third row is the odd one: disabled and unchecked shows
    // hatches although the caption reads "Show Hatches".
    for (const Hatch& h : { Hatch { true, true, true, "Hide Hatches", 51 }, Hatch { true, false, false, "Show Hatches", 52 },
             Hatch { false, false, true, "Show Hatches", 52 }, Hatch { false, true, true, "Hide Hatches", 51 } }) {
        const TKroHatchState s = HatchState(h.enabled, h.checked);
        EXPECT_EQ(s.Shown, h.shown) << h.enabled << h.checked;
        EXPECT_EQ(s.Caption, QString::fromLatin1(h.caption));
        EXPECT_EQ(s.ImageIndex, h.image);
    }

    struct Dialog {
        bool listEnabled;
        bool listChecked;
        int rows;
        bool enabled;
    };
    // The dialog is available when the list command is enabled, is unchecked and there is at least
    // one row. The last row meets the first two conditions and fails on its zero rows.
    for (const Dialog& d : { Dialog { true, true, 5, false }, Dialog { true, false, 5, true }, Dialog { false, false, 5, false },
             Dialog { true, false, 0, false } })
        EXPECT_EQ(LayersDialogEnabled(d.listEnabled, d.listChecked, d.rows), d.enabled)
            << d.listEnabled << d.listChecked << d.rows;
}

TEST(LayerRules, ThePanelShowsOnlyDuringARunOnALayeredKindWithTheListOn)
{
    struct Case {
        TTabletAction mode;
        bool cad;
        bool vector;
        bool checked;
        bool shown;
    };
    // Three conditions must hold together: a mode other than taNone, a drawing that is CAD or
    // vector, and a checked list. The last three rows each break exactly one of them.
    const Case cases[] = {
        { taArea, true, false, true, true },
        { taCount, false, true, true, true },
        { taSelectLayer, true, false, true, true },
        { taNone, true, false, true, false },
        { taArea, false, false, true, false },
        { taArea, true, false, false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerPanelShown(c.mode, c.cad, c.vector, c.checked), c.shown) << int(c.mode) << c.cad << c.vector;
}

TEST(LayerRules, TheLayoutADrawingOpensIn)
{
    struct Case {
        const char* what;
        bool hidden;
        int page;
        int entry;
        int defaultLayout;
        int count;
        int index;
    };
    // A hidden-layout drawing takes its page less one, so page 3 gives index 2; otherwise the
    // entry's index is used. An index outside 0 to count - 1 falls back to the default, and a
    // default that is outside too falls back to 0. Page 40 of five layouts asks for 39 and ends at
    // the default 0. With no layouts the answer is -1, which callers must not use as an index.
    const Case cases[] = {
        { "DWF page 3 is layout item 2", true, 3, -1, 0, 5, 2 },
        { "DWF page 3 ignores the entry", true, 3, 1, 0, 5, 2 },
        { "the entry's layout", false, 1, 2, 0, 3, 2 },
        { "no stored layout: the model", false, 1, -1, 1, 3, 1 },
        { "a stored layout beyond the drawing's", false, 1, 9, 1, 3, 1 },
        { "a negative stored layout", false, 1, -7, 1, 3, 1 },
        { "a DWF page beyond its layouts", true, 40, -1, 0, 5, 0 },
        { "a default outside too", false, 1, 9, 6, 3, 0 },
        { "no layouts at all", false, 1, 0, 0, 0, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutIndexToSelect(c.hidden, c.page, c.entry, c.defaultLayout, c.count), c.index) << c.what;
}

TEST(LayerRules, LeavingLayerSelectionGivesBackSelectionAndSnap)
{
    struct Case {
        bool selectionWasOn;
        bool snapWasOn;
        bool toggleSelection;
        bool toggleSnap;
    };
    // Layer selection runs with entity selection on and snap off, so leaving it toggles selection
    // if it was off before and snap if it was on. With selection off and snap on before, both are
    // toggled; with the reverse, neither is.
    for (const Case& c : { Case { false, true, true, true }, Case { true, false, false, false }, Case { false, false, true, false } }) {
        const TKroLayerSelectionEnd end = LayerSelectionEnd(c.selectionWasOn, c.snapWasOn);
        EXPECT_EQ(end.ToggleSelection, c.toggleSelection) << c.selectionWasOn << c.snapWasOn;
        EXPECT_EQ(end.ToggleSnap, c.toggleSnap) << c.selectionWasOn << c.snapWasOn;
    }
}
