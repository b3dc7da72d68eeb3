// Arbitrary bytes as the control's settings file, read by the print preview (section "Print
// Preview") and the setup dialog (section "Setup"), and the page laid out for printer metrics
// taken from the same bytes, zero and negative included. Nothing crashes; margins are finite and
// never negative, the page layout's numbers are finite.
#include "drawing_manager/frm_adv_print_prvw_osm.h"
#include "foundation/adv_combo_box.h"
#include "takeoff_windows/dlg_adv_setup_os_v4.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace zorvex;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

int takeInt(const uint8_t*& data, size_t& size)
{
    std::int32_t v = 0;
    if (size >= sizeof v) {
        std::memcpy(&v, data, sizeof v);
        data += sizeof v;
        size -= sizeof v;
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_print_preview_settings";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    static QTemporaryDir dir;

    // The first 28 bytes describe the printer; the rest is the settings file.
    TKroPrinterDescription printer;
    printer.ResolutionX = takeInt(data, size);
    printer.ResolutionY = takeInt(data, size);
    printer.PhysicalWidth = takeInt(data, size);
    printer.PhysicalHeight = takeInt(data, size);
    printer.OffsetLeft = takeInt(data, size);
    printer.OffsetTop = takeInt(data, size);
    printer.OffsetRight = takeInt(data, size);

    const QString file = dir.filePath(QStringLiteral("Zorvex.ini"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    // One window of each, reused: only their settings are read again.
    static TfrmAdvPrintPrvwOSM preview;
    preview.SetINIFile(file);
    preview.SetINISection(QStringLiteral("Print Preview"));
    try {
        preview.Initialize();
    } catch (const Exception&) {
        // An unreadable settings file is reported to the caller; the preview keeps its defaults.
    }
    const TKroPreviewMargins& m = preview.Margins();
    for (double v : { m.Top, m.Left, m.Right, m.Bottom })
        require(std::isfinite(v) && v >= 0);
    preview.PrinterOverride = printer;
    for (bool portrait : { true, false }) {
        const TKroPageLayout l = LayoutPreviewPage(printer, m, portrait, true, TKroPreviewWindow {});
        require(l.Top >= 0 && l.Left >= 0 && l.Bottom >= 0 && l.Right >= 0);
        require(std::isfinite(l.ScrnToPrnt) && l.ScrnToPrnt > 0);
    }
    preview.LayoutPage();

    static TdlgAdvOSSetup_V4 setup;
    setup.SetINIFile(file);
    setup.SetINISection(QStringLiteral("Setup"));
    try {
        setup.PosSaver->Restore();
    } catch (const Exception&) {
    }
    require(setup.seDecimalPlaces->value() >= 0 && setup.seDecimalPlaces->value() <= 4);
    require(setup.cmbDecimalSep->currentIndex() >= 0 && setup.cmbDecimalSep->currentIndex() <= 2);
    return 0;
}
