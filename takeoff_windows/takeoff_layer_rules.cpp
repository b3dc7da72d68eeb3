/*
 * Holds the rules for the layer menu, the stored layer strings and the CAD display choices, as
 * functions that leave the widgets to their caller. LayerMenuEntries supplies the commands,
 * LayerMenuItemState decides how each one appears, and LayerCommandString names the stored string
 * it works on. StoreFrozenFlags and NormalizeLayerFlags edit such strings in place, with one
 * character per layer at the layer's index. The remaining functions answer separate questions
 * about hatches, the layer panel, the layout to open and the end of layer selection.
 */
#include "takeoff_windows/takeoff_layer_rules.h"

#include <algorithm>

namespace zorvex {

const std::vector<TKroLayerMenuEntry>& LayerMenuEntries()
{
    using C = TKroLayerCommand;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order of the rows is the order of the menu.
    static const std::vector<TKroLayerMenuEntry> entries {
        { C::HideOtherLayers, "Hide Other Layers", false },
        { C::HideLayer, "Hide Layer", false },
        { C::ShowAll, "Show All", false },
        { C::FreezeOtherLayers, "Freeze Other Layers", false },
        { C::FreezeLayer, "Freeze Layer", false },
        { C::ThawAllLayers, "Thaw All Layers", false },
        { C::AddToDisplayList, "Add Layer to Display List", true },
        { C::ClearDisplayList, "Clear Display List", false },
        { C::ShowDisplayList, "Show Display List", true },
        { C::HideDisplayList, "Hide Display List", false },
        { C::ThawDisplayList, "Thaw Display List", false },
        { C::FreezeDisplayList, "Freeze Display List", false },
        { C::Cancel, "Cancel", true },
    };
    return entries;
}

bool PdfEntityForLayerMenu(int EntityNumber)
{
    return EntityNumber > 0;
}

bool PdfEntityForSelectLayers(int EntityNumber)
{
    return EntityNumber >= 0;
}

TKroMenuItemState LayerMenuItemState(TKroLayerCommand Command, const TKroLayerMenuInput& In)
{
    using C = TKroLayerCommand;
    // The viewer in use decides which selection counts: while the CAD viewer is selected, a PDF
    // entity number is ignored, and the other way round.
    const bool picked = (In.CADSelected && In.CADHasEntity) || (!In.CADSelected && PdfEntityForLayerMenu(In.PDFEntityNumber));
    const bool listed = !In.DisplayListEmpty;
    TKroMenuItemState s;
    switch (Command) {
    case C::AddToDisplayList:
    case C::HideLayer:
    case C::HideOtherLayers:
        s.Enabled = picked;
        break;
    case C::FreezeLayer:
    case C::FreezeOtherLayers:
        // Freezing needs a CAD entity, so a picked PDF entity enables the hide commands but not
        // these.
        s.Enabled = In.CADSelected && In.CADHasEntity;
        break;
    case C::ShowDisplayList:
    case C::HideDisplayList:
    case C::ClearDisplayList:
    case C::FreezeDisplayList:
    case C::ThawDisplayList:
        s.Enabled = listed;
        break;
    case C::ShowAll:
    case C::ThawAllLayers:
    case C::Cancel:
        s.Enabled = true;
        break;
    }
    // Applied after the switch because visibility is independent of enabling: Thaw All Layers is
    // enabled for a PDF too, yet hidden there.
    if (LayerCommandIsCADOnly(Command))
        s.Visible = In.CADSelected;
    return s;
}

TKroLayerString LayerCommandString(TKroLayerCommand Command)
{
    using C = TKroLayerCommand;
    switch (Command) {
    case C::HideLayer:
    case C::HideOtherLayers:
    case C::ShowDisplayList:
    case C::HideDisplayList:
        return TKroLayerString::Visible;
    // Freezing is kept in the frozen-layer string: writing it into the visibility string would
    // lose the frozen state at the next opening and overwrite which layers are shown.
    case C::FreezeLayer:
    case C::FreezeOtherLayers:
    case C::FreezeDisplayList:
    case C::ThawDisplayList:
        return TKroLayerString::Frozen;
    case C::ShowAll:
    case C::ThawAllLayers:
        return TKroLayerString::ThroughPanel;
    // These change the display list or nothing, so they fall through to None and no stored string
    // is touched.
    case C::AddToDisplayList:
    case C::ClearDisplayList:
    case C::Cancel:
        break;
    }
    return TKroLayerString::None;
}

bool LayerCommandIsCADOnly(TKroLayerCommand Command)
{
    using C = TKroLayerCommand;
    return Command == C::FreezeDisplayList || Command == C::FreezeOtherLayers || Command == C::FreezeLayer
        || Command == C::ThawDisplayList || Command == C::ThawAllLayers;
}

void StoreFrozenFlags(QString& Frozen, const std::vector<bool>& FrozenByLayer)
{
    const int count = static_cast<int>(FrozenByLayer.size());
    // The string must be long enough before the loop writes by index. For three layers, "1" first
    // grows to "1000"; flags of false, true, false then make it "0100", the last character being
    // the extra one.
    if (Frozen.length() < count + 1)
        Frozen += QString(count + 1 - Frozen.length(), QLatin1Char('0'));
    for (int i = 0; i < count; ++i)
        Frozen[i] = FrozenByLayer[static_cast<size_t>(i)] ? QLatin1Char('1') : QLatin1Char('0');
}

void NormalizeLayerFlags(QString& Visible, int Count)
{
    // Stops at the shorter of the two lengths, so a short string is not extended and characters
    // past Count stay. "1x0x" with a Count of 3 becomes "100x".
    const int n = std::min(Count, static_cast<int>(Visible.length()));
    for (int i = 0; i < n; ++i)
        if (Visible[i] != QLatin1Char('0') && Visible[i] != QLatin1Char('1'))
            Visible[i] = QLatin1Char('0');
}

bool CADPairFirstChecked(int Tag)
{
    return (Tag & 1) != 0;
}

bool IsDwgFileName(const QString& FileName)
{
    return FileName.endsWith(QStringLiteral(".dwg"), Qt::CaseInsensitive);
}

TKroHatchState HatchState(bool Enabled, bool Checked)
{
    TKroHatchState s;
    // A disabled button that is unchecked still draws the hatches, although the caption then reads
    // "Show Hatches". The caption and image follow Checked alone.
    s.Shown = Checked || !Enabled;
    s.Caption = Checked ? QStringLiteral("Hide Hatches") : QStringLiteral("Show Hatches");
    s.ImageIndex = Checked ? 51 : 52;
    return s;
}

bool LayersDialogEnabled(bool LayerListEnabled, bool LayerListChecked, int LayerRows)
{
    return LayerListEnabled && !LayerListChecked && LayerRows > 0;
}

bool LayerPanelShown(TTabletAction Mode, bool CADDrawing, bool VectorPDF, bool LayerListChecked)
{
    // LayersDialogEnabled needs LayerListChecked off and this needs it on, so the two cannot both
    // be true for the same setting.
    return Mode != taNone && LayerListChecked && (CADDrawing || VectorPDF);
}

int LayoutIndexToSelect(bool ComboHidden, int Page, int EntryLayoutIndex, int DefaultLayout, int Count)
{
    if (Count <= 0)
        return -1;
    // Page counts from 1 and layouts from 0, so page 2 is layout 1. An EntryLayoutIndex of -1
    // means the entry has none stored.
    int index = ComboHidden ? Page - 1 : (EntryLayoutIndex != -1 ? EntryLayoutIndex : DefaultLayout);
    // The fallback has two stages, as the default may itself be out of range. With 3 layouts, an
    // index of 7 and a default of 1 give 1; with a default of 5 the result is 0.
    if (index < 0 || index >= Count)
        index = DefaultLayout;
    if (index < 0 || index >= Count)
        index = 0;
    return index;
}

TKroLayerSelectionEnd LayerSelectionEnd(bool SelectionWasOn, bool SnapWasOn)
{
    TKroLayerSelectionEnd end;
    // The results are toggles, not target states. Selection is on by now, so it is toggled only if
    // it was off before; snap is off by now, so it is toggled only if it was on. The caller must
    // record both before layer selection starts.
    end.ToggleSelection = !SelectionWasOn;
    end.ToggleSnap = SnapWasOn;
    return end;
}

} // namespace zorvex
