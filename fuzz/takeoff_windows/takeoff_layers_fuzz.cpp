// Stored layer strings and layout indexes of a drawing entry applied through the takeoff window's
// layer commands on a corpus DXF with layers and paper-space layouts: nothing crashes, the layout
// shown is one the drawing has, and after every command the entry's visibility string holds one
// flag per layer that matches the viewer (and the frozen string too after a freezing command).
//
// Input: the visibility string, a line break, the frozen string, a line break, a layout index,
// a line break, then pairs of bytes (command, layer).
#include "platform/cad/cad_document.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_windows/frm_adv_os_takeoff_multi.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/dlg_shell_open_adv.h"

#include <QApplication>
#include <QComboBox>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

namespace {

struct FuzzWindow {
    TdlgShellOpenAdv dialog;
    TfrmAdvOSTakeoffMulti window;
    bool ok = false;
    FuzzWindow()
    {
        window.SetOpenDialog(&dialog);
        window.resize(900, 700);
        window.DrawListN().SetSRC(QStringLiteral("Sheet1!$A$1"));
        window.DrawListN().SetUnits(1);
        ok = window.LoadDrawingFile(
            QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/dxf/qcad_bath-plan_ac2010.dxf"), 1, false);
        // Every layer gets a row, so every layer gets its flag.
        window.SetHideEmptyLayers(false);
    }
};

void checkVisible(TfrmAdvOSTakeoffMulti& w)
{
    const QString s = w.DrawListN().DrawingListOS().LayersVisible();
    const TKroAdvDXFViewer* v = w.DXFViewer;
    if (s.length() < v->LayerCount() + 1)
        std::abort();
    for (int i = 0; i < v->LayerCount(); ++i)
        if (s.at(i) != (v->getLayerVisible(i) ? QLatin1Char('1') : QLatin1Char('0')))
            std::abort();
}

void checkFrozen(TfrmAdvOSTakeoffMulti& w)
{
    const QString f = w.DrawListN().DrawingListOS().LayersFrozen();
    const TKroAdvDXFViewer* v = w.DXFViewer;
    if (f.length() < v->LayerCount() + 1)
        std::abort();
    for (int i = 0; i < v->LayerCount(); ++i)
        if (f.at(i) != (v->getIsFrozen(i) ? QLatin1Char('1') : QLatin1Char('0')))
            std::abort();
}

void checkLayout(TfrmAdvOSTakeoffMulti& w)
{
    const int index = w.DrawListN().LayoutIndex();
    if (index < 0 || index >= w.DXFViewer->LayoutCount() || index != w.cmbLayouts->currentIndex())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_takeoff_layers";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    GKernel::SetGeomTolerance(1e-12);
    static FuzzWindow* fuzz = new FuzzWindow;
    if (!fuzz->ok)
        return 0;
    TfrmAdvOSTakeoffMulti& w = fuzz->window;
    TKroAdvDXFViewer* v = w.DXFViewer;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\n');
    TKroDrawingListOS& list = w.DrawListN().DrawingListOS();
    list.SetLayersVisible(QString::fromLatin1(parts.value(0)));
    list.SetLayersFrozen(QString::fromLatin1(parts.value(1)));
    list.SetLayoutIndex(parts.value(2).toInt());

    // As a load applies them.
    v->FreezeLayers(list.LayersFrozen());
    w.SelectLayout(1);
    checkLayout(w);
    w.LoadCADLayers();
    checkVisible(w);

    const QByteArray commands = parts.size() > 3 ? bytes.mid(parts.value(0).size() + parts.value(1).size() + parts.value(2).size() + 3) : QByteArray();
    const int kinds = int(TKroLayerCommand::Cancel) + 1;
    bool frozenStored = false;
    for (qsizetype i = 0; i + 1 < commands.size() && i < 64; i += 2) {
        const auto command = TKroLayerCommand(std::uint8_t(commands[i]) % kinds);
        const int layer = int(std::uint8_t(commands[i + 1])) % (v->LayerCount() + 3) - 1;
        if (std::uint8_t(commands[i]) >= 0xF0) {
            // A layout chosen from the menu.
            w.LayoutComboChange(layer);
            if (layer >= 0 && layer < w.cmbLayouts->count() && w.DrawListN().LayoutIndex() != layer)
                std::abort();
            continue;
        }
        w.DoLayerCommand(command, layer);
        checkVisible(w);
        using C = TKroLayerCommand;
        const bool onOneLayer = command == C::FreezeLayer || command == C::FreezeOtherLayers;
        if (LayerCommandString(command) == TKroLayerString::Frozen && (!onOneLayer || (layer >= 0 && layer < v->LayerCount())))
            frozenStored = true;
        if (frozenStored)
            checkFrozen(w);
    }
    return 0;
}
