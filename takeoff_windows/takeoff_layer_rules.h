#pragma once

#include "foundation/base_const.h"

#include <QString>

#include <vector>

namespace zorvex {

// The decisions behind the takeoff window's layer and CAD display commands, apart from any widget:
// which layer-menu items are offered, which layer string a command reads and stores, the CAD
// display pairs, the hatch button, the layout a drawing opens in and the layer panel's visibility.

// The items of the layer-selection menu, in menu order.
enum class TKroLayerCommand {
    HideOtherLayers,
    HideLayer,
    ShowAll,
    FreezeOtherLayers,
    FreezeLayer,
    ThawAllLayers,
    AddToDisplayList,
    ClearDisplayList,
    ShowDisplayList,
    HideDisplayList,
    ThawDisplayList,
    FreezeDisplayList,
    Cancel
};

// The menu as it is built: each command, with a separator before the ones that start a group.
struct TKroLayerMenuEntry {
    TKroLayerCommand Command;
    const char* Caption;
    bool SeparatorBefore;
};
const std::vector<TKroLayerMenuEntry>& LayerMenuEntries();

// What the layer menu's enabling looks at when it opens.
struct TKroLayerMenuInput {
    bool CADSelected = false; // the CAD viewer shows the drawing
    bool CADHasEntity = false; // the CAD viewer has a selected entity
    int PDFEntityNumber = -1; // the raster/PDF viewer's selected PDF entity, -1 none
    bool DisplayListEmpty = true;
};
struct TKroMenuItemState {
    bool Enabled = false;
    bool Visible = true;
};
TKroMenuItemState LayerMenuItemState(TKroLayerCommand Command, const TKroLayerMenuInput& In);

// A picked PDF entity counts for the layer menu only above entity number 0, while the drawing
// popup's Select Layers takes entity 0 too; both tests are kept as they stand.
bool PdfEntityForLayerMenu(int EntityNumber);
bool PdfEntityForSelectLayers(int EntityNumber);

// The entry string a layer command reads and stores back.
enum class TKroLayerString {
    None, // the command changes no layer state the entry keeps
    Visible,
    Frozen,
    ThroughPanel // the layer panel reads and stores it through its own events
};
TKroLayerString LayerCommandString(TKroLayerCommand Command);
// Commands that only apply to CAD drawings.
bool LayerCommandIsCADOnly(TKroLayerCommand Command);

// Writes one frozen flag per layer ("1" frozen) into a stored frozen-layer string; a shorter string
// grows with "0" to one character more than there are layers, and characters beyond stay.
void StoreFrozenFlags(QString& Frozen, const std::vector<bool>& FrozenByLayer);

// A stored visibility string read for Count CAD layers: any character of a layer that is neither
// "0" nor "1" was read as hidden and becomes "0", so that every layer has a flag.
void NormalizeLayerFlags(QString& Visible, int Count);

// The CAD display pairs (Color/Monochrome, Thick/Thin Lines, Black on White/White on Black) share a
// handler; an odd tag is the first of the pair, which is then the one checked.
bool CADPairFirstChecked(int Tag);

// The drawing is a DWG file: the only kind whose external references can be listed.
bool IsDwgFileName(const QString& FileName);

// The hatch button: its caption, image and whether hatches are drawn. A disabled button always
// draws them.
struct TKroHatchState {
    bool Shown = true;
    QString Caption;
    int ImageIndex = 52;
};
TKroHatchState HatchState(bool Enabled, bool Checked);

// Layers... and the side panel are alternatives: the dialog only while the panel is off.
bool LayersDialogEnabled(bool LayerListEnabled, bool LayerListChecked, int LayerRows);

// The side panel shows while a takeoff runs on a CAD drawing or on a vector PDF, with Layer List on.
bool LayerPanelShown(TTabletAction Mode, bool CADDrawing, bool VectorPDF, bool LayerListChecked);

// The layout a CAD drawing opens in: a DWF page is its layout (the combo is hidden); otherwise the
// entry's layout index, or the drawing's default layout when it has none. An index outside the
// drawing's Count layouts gives the default layout, and 0 when that is outside too; -1 without
// layouts.
int LayoutIndexToSelect(bool ComboHidden, int Page, int EntryLayoutIndex, int DefaultLayout, int Count);

// Leaving layer selection gives back entity selection and entity snap as they were before it
// started (it switched selection on, which switched snap off).
struct TKroLayerSelectionEnd {
    bool ToggleSelection = false;
    bool ToggleSnap = false;
};
TKroLayerSelectionEnd LayerSelectionEnd(bool SelectionWasOn, bool SnapWasOn);

} // namespace zorvex
