// The multi-drawing takeoff window's saved settings.
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"

#include "platform/core/win_color.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_shell_open_adv.h"

#include <QSplitter>

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Settings

void TfrmAdvOSTakeoffMulti::RestoreSettings(TKroSaver* Sender)
{
    // The base window restores its part first, so the values below are laid over a base that is
    // already set up.
    TfrmAdvOSTakeoff_Base::RestoreSettings(Sender);
    TKroSaver& s = *Sender;
    const bool cont = s.restoreBool(QStringLiteral("Continuous Panning"), true);
    LEADViewer->SetPanContDisplay(cont);
    DXFViewer->SetPanContDisplay(cont);
    // setChecked does not emit triggered, so the handlers buildViewParts connects to that signal,
    // which uncheck the other action and hide its window, do not run while the settings load.
    actShowPanWindow->setChecked(s.restoreBool(QStringLiteral("Show Pan Window"), false));
    actShowMagWindow->setChecked(s.restoreBool(QStringLiteral("Show Magnifier Window"), false));
    actViewLayerList->setChecked(s.restoreBool(QStringLiteral("Show Layer Panel"), true));
    const int panel = s.restoreInteger(QStringLiteral("Layer Panel Width"), 78);
    // The splitter applies it at its next layout; until the panel is laid out the stored width
    // stands.
    layerPanelWidth_ = panel;
    // The second size is held at 1 or more: with a splitter 60 wide and a panel of 78 the
    // difference is -18, and 1 is passed instead.
    splLayers->setSizes({ panel, std::max(1, splLayers->width() - panel) });
    DXFViewer->SetEntitySnap(s.restoreBool(QStringLiteral("CAD Snap Entity Point"), true));
    DXFViewer->SelectEntity = s.restoreInteger(QStringLiteral("CAD Entity Selection Type"), 2);
    DXFViewer->SetSelectEntityEnable(s.restoreBool(QStringLiteral("CAD Entity Selection"), false));
    LEADViewer->SetEntitySnap(s.restoreBool(QStringLiteral("PDF Snap Entity Point"), true));
    LEADViewer->SelectEntity = s.restoreInteger(QStringLiteral("PDF Entity Selection Type"), 2);
    LEADViewer->SetSelectEntityEnable(s.restoreBool(QStringLiteral("PDF Entity Selection"), false));
    useAcrobat_ = s.restoreBool(QStringLiteral("Use Acrobat"), false);
    useVector_ = s.restoreBool(QStringLiteral("Use Vector PDF"), true);
    // After these two tests exactly one of the flags is true. Both false becomes vector and both
    // true becomes vector, so a stored Use Acrobat of true counts only when Use Vector PDF is
    // stored as false; a missing vector key reads as true and drops Acrobat.
    if (!useAcrobat_ && !useVector_)
        useVector_ = true;
    if (useVector_)
        useAcrobat_ = false;
    // The dialog's present state is combined with the setting, so this step can turn Acrobat off
    // there but cannot turn it on.
    if (openDialog_)
        openDialog_->SetEnableAcrobat(openDialog_->AcrobatEnabled() && useAcrobat_);
    actDrawingComments->setChecked(s.restoreBool(QStringLiteral("Show Drawing Comments"), true));
    enableAutoScroll_ = s.restoreBool(QStringLiteral("Enable Auto Scroll"), true);
    SetHideEmptyLayers(s.restoreBool(QStringLiteral("Hide Empty Layers"), true));
    engineOS().GridColor = TColor(s.restoreInteger(QStringLiteral("Grid Color"), 12639424));
    const bool numbers = s.restoreBool(QStringLiteral("Show Point Numbers"), true);
    // The engine flag and the check mark must start equal: the menu handler flips the engine flag
    // and copies it to the check, while SaveSettings reads the check.
    engineOS().NumberPoints = numbers;
    actPointNumbers->setChecked(numbers);
    KroRubberband().SetLineWidth(s.restoreInteger(QStringLiteral("Rubberband Width"), 1));
    actShowTakeoff->setChecked(s.restoreBool(QStringLiteral("Show Takeoff While Panning"), true));
    TKroDrawingListOS& list = engineOS().DrawingListOS();
    // With styles in use a stored value is only tested for presence and is not passed to the list.
    // -1 marks a missing key, so a key that really holds -1 counts as missing too.
    if (UseStyles()) {
        // Only missing keys give the list its defaults; present ones leave it as it is.
        if (s.restoreInteger(QStringLiteral("Last Line Color"), -1) == -1)
            list.SetDefaultLineColor(TKroDrawingListOS::NewDrawingLineColor);
        if (s.restoreInteger(QStringLiteral("Last Line Width"), -1) == -1)
            list.SetDefaultLineWidth(TKroDrawingListOS::NewDrawingLineWidth);
        if (s.restoreInteger(QStringLiteral("Last Line Style"), -1) == -1)
            list.SetDefaultLineStyle(TKroDrawingListOS::NewDrawingLineStyle);
        if (s.restoreInteger(QStringLiteral("Last Fill Pattern"), -1) == -1)
            list.SetDefaultFillStyle(TKroDrawingListOS::NewDrawingFillStyle);
        if (s.restoreInteger(QStringLiteral("Last Point Style"), -1) == -1)
            list.SetDefaultPointStyle(TKroDrawingListOS::NewDrawingPointStyle);
    } else {
        // Without styles the stored values become the list's defaults directly, and the NewDrawing
        // constants fill in for missing keys. SaveSettings writes these five keys in this mode
        // only.
        list.SetDefaultLineColor(
            TColor(s.restoreInteger(QStringLiteral("Last Line Color"), int(TKroDrawingListOS::NewDrawingLineColor))));
        list.SetDefaultLineWidth(
            s.restoreInteger(QStringLiteral("Last Line Width"), TKroDrawingListOS::NewDrawingLineWidth));
        list.SetDefaultLineStyle(
            s.restoreInteger(QStringLiteral("Last Line Style"), TKroDrawingListOS::NewDrawingLineStyle));
        list.SetDefaultFillStyle(
            s.restoreInteger(QStringLiteral("Last Fill Pattern"), TKroDrawingListOS::NewDrawingFillStyle));
        list.SetDefaultPointStyle(
            s.restoreInteger(QStringLiteral("Last Point Style"), TKroDrawingListOS::NewDrawingPointStyle));
    }
    // Anti-aliasing is on after each restore, whatever was stored under the Antialiasing key.
    LEADViewer->SetAnti_Aliasing(true);
    // Set last, because it allows SaveSettings to write: a first restore cut short by an exception
    // leaves saving blocked.
    settingsRead_ = true;
}

void TfrmAdvOSTakeoffMulti::SaveSettings(TKroSaver* Sender)
{
    TfrmAdvOSTakeoff_Base::SaveSettings(Sender);
    // Until a restore has run, the actions and viewers do not hold the stored choices, and writing
    // them out would replace those choices. The base part above is saved either way.
    if (!settingsRead_)
        return;
    TKroSaver& s = *Sender;
    // One viewer is enough here, because RestoreSettings and the Panning menu give both viewers
    // the same value. The entity settings below are kept apart for each viewer.
    s.saveBool(QStringLiteral("Continuous Panning"), LEADViewer->PanContDisplay());
    s.saveBool(QStringLiteral("Show Pan Window"), actShowPanWindow->isChecked());
    s.saveBool(QStringLiteral("Show Magnifier Window"), actShowMagWindow->isChecked());
    s.saveBool(QStringLiteral("Show Layer Panel"), actViewLayerList->isChecked());
    s.saveInteger(QStringLiteral("Layer Panel Width"), layerPanelWidth_);
    s.saveBool(QStringLiteral("CAD Snap Entity Point"), DXFViewer->EntitySnap());
    s.saveInteger(QStringLiteral("CAD Entity Selection Type"), DXFViewer->SelectEntity);
    s.saveBool(QStringLiteral("CAD Entity Selection"), DXFViewer->SelectEntityEnable());
    s.saveBool(QStringLiteral("PDF Snap Entity Point"), LEADViewer->EntitySnap());
    s.saveInteger(QStringLiteral("PDF Entity Selection Type"), LEADViewer->SelectEntity);
    s.saveBool(QStringLiteral("PDF Entity Selection"), LEADViewer->SelectEntityEnable());
    s.saveBool(QStringLiteral("Use Acrobat"), useAcrobat_);
    s.saveBool(QStringLiteral("Use Vector PDF"), useVector_);
    s.saveBool(QStringLiteral("Show Drawing Comments"), actDrawingComments->isChecked());
    s.saveBool(QStringLiteral("Enable Auto Scroll"), enableAutoScroll_);
    s.saveBool(QStringLiteral("Hide Empty Layers"), actHideEmpty->isChecked());
    s.saveInteger(QStringLiteral("Grid Color"), int(engineOS().GridColor));
    s.saveBool(QStringLiteral("Show Point Numbers"), actPointNumbers->isChecked());
    s.saveInteger(QStringLiteral("Rubberband Width"), KroRubberband().LineWidth());
    s.saveBool(QStringLiteral("Show Takeoff While Panning"), actShowTakeoff->isChecked());
    // With styles in use these five keys are not touched here, so values saved by a session
    // without styles stay for the next one.
    if (!UseStyles()) {
        const TKroDrawingListOS& list = engineOS().DrawingListOS();
        s.saveInteger(QStringLiteral("Last Line Color"), int(list.DefaultLineColor()));
        s.saveInteger(QStringLiteral("Last Line Width"), list.DefaultLineWidth());
        s.saveInteger(QStringLiteral("Last Line Style"), list.DefaultLineStyle());
        s.saveInteger(QStringLiteral("Last Fill Pattern"), list.DefaultFillStyle());
        s.saveInteger(QStringLiteral("Last Point Style"), list.DefaultPointStyle());
    }
    // Written for other readers; this window does not read them back.
    s.saveBool(QStringLiteral("Antialiasing"), LEADViewer->Anti_Aliasing());
    s.saveBool(QStringLiteral("Snap to Object"), actSnapEntityPoint->isChecked());
}

} // namespace zorvex
