// Arbitrary host arguments through the digitizer interface on a takeoff window: scale texts and
// factors, cell texts, the path pool, drawing texts with any version, reference search paths and cell
// references. Nothing crashes; a scale text that names no standard scale leaves the factor; a cell
// text the engine refuses changes nothing.
#include "takeoff_model/cell_list.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/point_list.h"
#include "takeoff_windows/kro_adv_digif_osm.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zorvex;

namespace {

// Stands in for a real takeoff window: it is both the form and the window interface the digitizer
// asks for. Apart from the file name and page, the overrides here give fixed answers or ignore
// what they are given, so a run never waits for a user.
class FuzzWindow : public TfrmAdvOSTakeoff_Base, public IKroOSMTakeoffWindow {
public:
    TfrmAdvOSTakeoff_Base& Form() override { return *this; }
    QString FileName() const override { return file; }
    int Page() const override { return page; }
    int Rotation() const override { return 0; }
    // Keeps the values so that FileName() and Page() report what was last set here.
    void SetFileNamePaged(const QString& Name, int P) override
    {
        file = Name;
        page = P;
    }
    void SetSuppressLoadMessages(bool) override { }
    bool GetNextPrintCell(QString&, QString&) override { return false; }
    QRect DrawingRectangle() const override { return {}; }
    bool UseVector() const override { return false; }
    void SetUseVector(bool) override { }
    bool ShowLayerPanel() const override { return false; }
    void SetShowLayerPanel(bool) override { }
    bool EnableAutoScroll() const override { return false; }
    void SetEnableAutoScroll(bool) override { }
    int RubberBandWidth() const override { return 1; }
    void SetRubberBandWidth(int) override { }
    void SaveWindowSettings() override { }
    int StartFunction(const QString&, TTabletAction) override { return 2; }
    // The engine's messages about a damaged text are answered without a box.
    int ShowMessage(const QString&, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn) override
    {
        return mrOk;
    }
    QString file = QStringLiteral("/jobs/plan.tif");
    int page = 1;
};

QString textFrom(FuzzedDataProvider& input, std::size_t maxLength)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Flattens the path data, each drawing's text and each cell line with its points into one string,
// so a single comparison shows whether an operation changed any of them. Drawings without a cell
// list add only their text. Units and factor are not read directly, so a change in them shows only
// if one of these texts carries it.
QString snapshot(TKroAdvDrawListN& engine)
{
    TKroDrawingListOS& list = engine.DrawingListOS();
    QString s = list.PathData();
    for (int d = 0; d < list.DrawingCount(); ++d) {
        s += list.getDrawingInfo(d);
        if (const TKroCellListOS* cells = list.getCells(d)) {
            for (int c = 0; c < cells->Count(); ++c)
                s += cells->Strings(c) + cells->PointListAt(c)->Text();
        }
    }
    return s;
}

// Looks only in the table for the given units and compares the whole text exactly. Rows without a
// scale text are skipped, so an empty text never counts as a standard scale.
bool namesRow(int units, const QString& scale)
{
    for (const TScaleInfo& row : ScaleTableForUnits(units)) {
        if (!row.Scale.isEmpty() && row.Scale == scale)
            return true;
    }
    return false;
}

} // namespace

// Builds the application, digitizer and window on the first call and reuses them afterwards. Each
// input resets the project, then runs up to 12 operations. After an operation that was not
// refused, the scale command and the readers run on the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
    // like the application itself. It must also exist before the first widget is made.
    static int argc = 1;
    static char name[] = "fuzz_digitizer_interface";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    GKernel::SetGeomTolerance(1e-12);

    // One window for the whole run (making one is slow); each input starts from the same project.
    static FuzzWindow* window = nullptr;
    // The factory hands ownership of the window to its caller and keeps only a raw pointer in
    // window. That pointer is null until the factory has run, which must have happened before
    // window->DrawListN() is called below, and it stays usable only while the owner keeps the
    // window.
    static TKroAdvDigitizer_InterfaceOSM digitizer(nullptr, [] {
        TKroOSMFactories factories;
        factories.Window = [](TKroAdvDigitizer_InterfaceOSM&) {
            auto w = std::make_unique<FuzzWindow>();
            window = w.get();
            return w;
        };
        return factories;
    }());
    digitizer.Loaded();
    TKroAdvDrawListN& engine = window->DrawListN();
    // The engine outlives a single input, so drawings, scale settings and the cell reference are
    // set again here. Otherwise a failure could depend on earlier inputs and not repeat from its
    // own bytes.
    engine.Empty();
    engine.DrawingListOS().Empty();
    engine.SetDualScale(false);
    engine.SetUnits(1);
    engine.SetFactor(96);
    engine.DrawingListOS().AddDrawing(QStringLiteral("/jobs/plan.tif"), 1, 4, 4);
    engine.DrawingListOS().AddDrawing(QStringLiteral("/jobs/site.pdf"), 2, 4, 4);
    digitizer.SetSRC(QStringLiteral("Sheet1!$C$5"));

    FuzzedDataProvider input(data, size);
    for (int step = 0; step < 12 && input.remaining_bytes() > 0; ++step) {
        const int op = input.ConsumeIntegralInRange(0, 11);
        // Taken before every operation, because a refusal is only known afterwards and is then
        // checked against this text.
        const QString before = snapshot(engine);
        try {
            switch (op) {
            case 0: {
                const int units = input.ConsumeIntegralInRange(-1, 4);
                digitizer.SetUnits(units);
                break;
            }
            case 1: {
                const QString scale = textFrom(input, 24);
                // Read before SetScale so the two factors can be compared.
                const double factor = digitizer.Factor();
                digitizer.SetScale(scale);
                // From a factor of 96, a text found in no row for the current units must leave 96.
                // NaN differs from itself, so a factor that is NaN both before and after counts as
                // unchanged.
                if (!namesRow(digitizer.Units(), scale) && digitizer.Factor() != factor
                    && !(std::isnan(factor) && std::isnan(digitizer.Factor())))
                    std::abort();
                break;
            }
            case 2:
                digitizer.SetScaleY(textFrom(input, 24));
                break;
            case 3:
                digitizer.SetFactor(input.ConsumeFloatingPoint<double>());
                break;
            case 4:
                digitizer.SetDualScale(input.ConsumeBool());
                digitizer.SetFactorY(input.ConsumeFloatingPoint<double>());
                break;
            case 5:
                // The fixed reference lets the cell text be tried with a well-formed address,
                // while the other branch varies both at once.
                digitizer.Append(textFrom(input, 2048), input.ConsumeBool() ? QStringLiteral("Sheet1!$D$7") : textFrom(input, 16));
                break;
            case 6:
                digitizer.Load(textFrom(input, 2048));
                break;
            case 7:
                digitizer.SetPathData(textFrom(input, 512));
                break;
            case 8: {
                // The version is any int, negative and huge values included, so the loader must
                // cope with versions it does not know.
                const int ver = input.ConsumeIntegral<int>();
                digitizer.LoadDrawingInfo(textFrom(input, 1024), ver);
                break;
            }
            case 9: {
                // The project starts with two drawings, at indexes 0 and 1, so this range also
                // reaches indexes on both sides of them.
                const int drawing = input.ConsumeIntegralInRange(-2, 4);
                if (input.ConsumeBool())
                    digitizer.setDrawingInfo(drawing, textFrom(input, 1024));
                else
                    digitizer.setXRefSearchPaths(drawing, textFrom(input, 256));
                break;
            }
            case 10:
                digitizer.SetSRC(textFrom(input, 32));
                break;
            default: {
                int units = input.ConsumeIntegralInRange(-1, 4);
                QString scale;
                double factor = 0, skew = 0;
                digitizer.Digitize_Scale_N(units, scale, factor, skew);
                break;
            }
            }
        } catch (const eDrawListException&) {
            // This handler covers every operation in the switch, not just the cell texts: a
            // refusal of this type must leave the snapshot identical. It has to stay ahead of the
            // general Exception handler, because handlers are tried in order and the first match
            // wins.
            if (snapshot(engine) != before)
                std::abort();
            continue;
        } catch (const Exception&) {
            // Other exceptions end the step without comparing snapshots, and the calls after the
            // switch are skipped.
            continue;
        }
        try {
            // The engine refuses to measure without a resolution; the host's command reports it.
            digitizer.Digitize_ChangeScale();
        } catch (const Exception&) {
        }
        // The results are dropped. These calls make the engine write out whatever state the
        // operation left, so damage that the operation itself survived can still surface here.
        digitizer.compressDrawing();
        digitizer.getDrawingInfo(digitizer.DrawingIndex());
        digitizer.PathData();
        digitizer.DrawingData();
    }
    return 0;
}
