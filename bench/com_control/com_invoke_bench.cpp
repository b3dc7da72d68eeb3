// The host's road through the dispatch interface beside direct calls on the control form:
// 10,000 cells of SRC, Load and DrawingData by name, CellType by a kept dispatch id, a
// 500-drawing project saved by name, and workbooks of 2,500 to 20,000 cells each selected by SRC
// and its quantity read (digitize_ChangeScale), whose time per cell must not grow with the workbook.
#include "com_control/zorvex_com_object.h"
#include "com_control/zorvex_if_adv.h"
#include "takeoff_model/drawing_list.h"

#include "bench/growth_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace zorvex;
using namespace zorvex::com;

namespace {

// Measures what one control costs when it is called through name lookup and Invoke, against plain
// C++ calls on the form inside that same control. Fixtures sit in function-local holders and are
// built on first request, before a benchmark enters its timed loop. A workbook benchmark first
// runs both routes once per size and gives up if their sums differ. The cell, workbook and project
// loops turn their results into a running total or text, so the work cannot be dropped. main
// empties the holders while the application object still lives.
constexpr int CellCount = 10000;

// Owns one reference to a control. form points into that control, so it is valid only until the
// destructor calls Release. refs and texts run in parallel: texts[i] is the record for the cell
// named by refs[i].
struct Road {
    IIZorvex_IF* control = nullptr;
    TZorvex_IF_Adv* form = nullptr;
    std::vector<QString> refs;
    std::vector<QString> texts;

    // The one drawing of the project: a folder and a file name in it.
    explicit Road(const QString& Folder = QStringLiteral("/drawings/"), const QString& File = QStringLiteral("plan.tif"))
    {
        IClassFactory* factory = nullptr;
        ZorvexGetClassObject(CLSID_IZorvex_IF, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        void* object = nullptr;
        factory->CreateInstance(nullptr, IID_IIZorvex_IF, &object);
        // The cast from void* holds because CreateInstance was asked for exactly this interface.
        // The next cast goes down to the implementing class without a check, which works only for
        // a control living in this process.
        control = static_cast<IIZorvex_IF*>(object);
        form = &static_cast<TIZorvex_IF*>(control)->Form();
        // Answers a message with Cancel in code, so that a question from the form does not wait
        // for a person.
        form->MessageAnswer = [](const QString&, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn,
                                  int& Result, TSender) { Result = mrCancel; };
        TKroDrawingListOS list;
        const int path = list.AddPath(Folder);
        list.AddDrawingEntry(File, 0, 200, 200, 17000, 22000, path);
        const QString crlf = QStringLiteral("\r\n");
        form->SetDefaultHeader(QString());
        // The header announces one drawing and one path, which must match the single AddPath and
        // AddDrawingEntry above. Only the first line of each list text is taken; value(0) gives an
        // empty string if there is none.
        form->SetDefaultData(QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nLastDrawing=0\r\n"
                                            "DrawingCount=1\r\nPathCount=1\r\n//Drawing Data Part 2//\r\n")
            + list.PathData().split(crlf, Qt::SkipEmptyParts).value(0) + crlf
            + list.getDrawingInfo(0).split(crlf).value(0) + crlf);
        // The strings are made here so that the timed loops do not pay for formatting them.
        for (int i = 0; i < CellCount; ++i) {
            refs.push_back(cellReference(i));
            texts.push_back(cellText(i));
        }
    }
    ~Road() { control->Release(); }

    // Rows start at 5, so i = 0 gives Sheet1!$C$5. cellText writes C5 for the same i; the two
    // offsets must change together.
    static QString cellReference(int i) { return QStringLiteral("Sheet1!$C$%1").arg(i + 5); }
    // An area cell of drawing 0: a rectangle whose width grows with i, so that every cell has its
    // own quantity.
    static QString cellText(int i)
    {
        // The right edge runs from 800 to 1799 and starts over at i = 1000. With the left edge at
        // 400 and the height at 200, i = 0 is 400 wide and i = 999 is 1399 wide.
        const QString right = QString::number(800 + i % 1000);
        return QStringLiteral("//Drawing Data//\r\n1,Sheet1=1,1/8\" = 1'-0\",96,4,OS\r\n2,C%1").arg(i + 5)
            + QStringLiteral("=-1,-1,-1,-1,5,5,0,0,0,0,1/8\" = 1'-0\",96,0,RFU,,,-1.000,,,,,,0,,0,0,0,1,,1,3,1,"
                             "FF,,0,0,0,1,0,0,1/8\" = 1'-0\",96,4\r\n3,1,400,400\r\n3,3,")
            + right + QStringLiteral(",400\r\n3,3,") + right
            + QStringLiteral(",600\r\n3,3,400,600\r\n3,4,400,400\r\n");
    }
};

// The controls are released before the application goes: their windows need it.
std::unique_ptr<Road>& heldRoad()
{
    static std::unique_ptr<Road> r;
    return r;
}

// The cell and CellType benchmarks share this one control, so what one of them loads is still
// there when the next begins.
Road& road()
{
    if (!heldRoad())
        heldRoad() = std::make_unique<Road>();
    return *heldRoad();
}

// Looks the name up on each call and then invokes it, with one argument or, when Arg is null,
// none. The caller keeps ownership of Arg and Result and clears them itself. The return value is
// that of Invoke; a failed lookup shows only through the id passed on.
HRESULT invokeByName(IIZorvex_IF* c, const char16_t* Name, WORD Flags, VARIANT* Arg, VARIANT* Result)
{
    const OLECHAR* names[] = {Name};
    DISPID id = DISPID_UNKNOWN;
    c->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = Arg;
    params.cArgs = Arg ? 1 : 0;
    // Automation expects the new value of a property put as a named argument with the id
    // DISPID_PROPERTYPUT. A method call or property read passes its argument by position.
    if (Flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    return c->Invoke(id, IID_NULL, 0x409, Flags, &params, Result, nullptr, nullptr);
}

// A workbook of the given number of area cells, loaded into a control of its own. Reading a
// quantity shows the cell's drawing in the takeoff window, so the drawing is a real one: the
// corpus scan.
struct Workbook {
    std::unique_ptr<Road> road;
    // Kept apart from the road's own refs, which stop at 10,000 while a workbook can have 20,000
    // cells.
    std::vector<QString> refs;

    explicit Workbook(int Cells)
        : road(std::make_unique<Road>(
            QStringLiteral(ZORVEX_SOURCE_DIR "/../shared/corpus/raster/"), QStringLiteral("pillow_pport_g4_scan_2548x3296.tif")))
    {
        for (int i = 0; i < Cells; ++i) {
            refs.push_back(Road::cellReference(i));
            // SRC names the cell and Load then gives it its record, so this order must stay.
            road->form->SetSRC(refs.back());
            road->form->Load(Road::cellText(i));
        }
    }
};

std::map<int, std::unique_ptr<Workbook>>& heldWorkbooks()
{
    static std::map<int, std::unique_ptr<Workbook>> held;
    return held;
}

Workbook& workbook(int Cells)
{
    // operator[] puts an empty pointer in the map for a new size, and the reference lets the next
    // lines fill that same slot. The workbook then stays alive until main clears the map.
    std::unique_ptr<Workbook>& w = heldWorkbooks()[Cells];
    if (!w)
        w = std::make_unique<Workbook>(Cells);
    return *w;
}

// The same scale text, with the same factor 96, that cellText writes into each record.
const QString WorkbookScale = QStringLiteral("1/8\" = 1'-0\"");

double quantitiesDirect(Workbook& w)
{
    double sum = 0;
    for (const QString& ref : w.refs) {
        w.road->form->SetSRC(ref);
        sum += w.road->form->digitize_ChangeScale(1, WorkbookScale, WorkbookScale, 96, 96);
    }
    return sum;
}

// Does per cell what quantitiesDirect does, in the same order, so the two sums can be compared.
// Each cell costs two lookups and two Invokes: 10,000 for a workbook of 2,500 cells.
double quantitiesByName(Workbook& w)
{
    IIZorvex_IF* c = w.road->control;
    const OLECHAR* names[] = { u"SRC", u"digitize_ChangeScale" };
    DISPID ids[2];
    double sum = 0;
    for (const QString& ref : w.refs) {
        // The host asks for the ids by name on every call, as a script does.
        c->GetIDsOfNames(IID_NULL, names, 1, 0x409, &ids[0]);
        VARIANT src = variantBstr(ref);
        DISPID named = DISPID_PROPERTYPUT;
        // The fields are the arguments, the named ids, the argument count and the named count. The
        // one argument is also the named one, as a property put needs.
        DISPPARAMS put { &src, &named, 1, 1 };
        c->Invoke(ids[0], IID_NULL, 0x409, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
        VariantClear(&src);
        c->GetIDsOfNames(IID_NULL, names + 1, 1, 0x409, &ids[1]);
        // Arguments last first: iUnits, sScale, sScaleY, fFactor, fFactorY.
        VARIANT args[5] = { variantR8(96), variantR8(96), variantBstr(WorkbookScale), variantBstr(WorkbookScale),
            variantI4(1) };
        DISPPARAMS call { args, nullptr, 5, 0 };
        VARIANT result;
        c->Invoke(ids[1], IID_NULL, 0x409, DISPATCH_METHOD, &call, &result, nullptr, nullptr);
        // The caller owns the arguments. The two scale texts hold BSTRs that would otherwise pile
        // up with each cell; for the numbers there is nothing to free.
        for (VARIANT& a : args)
            VariantClear(&a);
        sum += result.dblVal;
        VariantClear(&result);
    }
    return sum;
}

// Remembers the answer per size, because the library may enter a benchmark function several times
// while it settles the iteration count. The first call also builds the workbook and walks it
// twice, outside the timed loop.
bool workbookSidesAgree(int Cells)
{
    static std::map<int, bool> agree;
    const auto known = agree.find(Cells);
    if (known != agree.end())
        return known->second;
    Workbook& w = workbook(Cells);
    const double direct = quantitiesDirect(w);
    const double byName = quantitiesByName(w);
    // Each cell's area is read, not an error code (2) of a cell that was not found.
    return agree[Cells] = direct > 2.0 * Cells && std::fabs(direct - byName) <= 1e-9 * direct;
}

void countCells(benchmark::State& state, int Cells)
{
    // The rate flag multiplies by the iterations and divides by the time; the invert flag turns
    // that into seconds per cell. 2,500 cells in 5 ms make 500,000 per second, shown as 2 µs.
    state.counters["per_cell"]
        = benchmark::Counter(Cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WorkbookQuantitiesByName(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    // Must come before the loop: it yields the verdict and leaves the workbook built. One
    // iteration then covers all cells of the workbook.
    if (!workbookSidesAgree(cells))
        return state.SkipWithError("the roads read other quantities");
    Workbook& w = workbook(cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(quantitiesByName(w));
    countCells(state, cells);
}

void BM_WorkbookQuantitiesDirect(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    if (!workbookSidesAgree(cells))
        return state.SkipWithError("the roads read other quantities");
    Workbook& w = workbook(cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(quantitiesDirect(w));
    countCells(state, cells);
}

// Keep the sizes ascending, since main hands the first and the last to the growth reporter as its
// two ends.
constexpr int WorkbookSizes[] = { 2500, 5000, 10000, 20000 };

void workbookSizes(benchmark::internal::Benchmark* b)
{
    for (const int n : WorkbookSizes)
        b->Arg(n);
    // Wall-clock time rather than CPU time decides the iteration count and the reported rates.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_WorkbookQuantitiesByName)->Apply(workbookSizes);
BENCHMARK(BM_WorkbookQuantitiesDirect)->Apply(workbookSizes);

void BM_CellsDirect(benchmark::State& state)
{
    Road& r = road();
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < CellCount; ++i) {
            r.form->SetSRC(r.refs[std::size_t(i)]);
            r.form->Load(r.texts[std::size_t(i)]);
            // Counts UTF-16 units, as SysStringLen does in BM_CellsByName, so both totals measure
            // the same thing.
            total += r.form->DrawingData().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CellsDirect)->Unit(benchmark::kMillisecond);

// The time includes making and freeing the BSTRs and three name lookups per cell, 30,000 in one
// iteration, since a host calling by name pays for them too.
void BM_CellsByName(benchmark::State& state)
{
    Road& r = road();
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < CellCount; ++i) {
            VARIANT ref = variantBstr(r.refs[std::size_t(i)]);
            invokeByName(r.control, u"SRC", DISPATCH_PROPERTYPUT, &ref, nullptr);
            VariantClear(&ref);
            VARIANT text = variantBstr(r.texts[std::size_t(i)]);
            VARIANT none;
            invokeByName(r.control, u"Load", DISPATCH_METHOD, &text, &none);
            VariantClear(&text);
            VARIANT data;
            invokeByName(r.control, u"DrawingData", DISPATCH_PROPERTYGET, nullptr, &data);
            // The length must be read before VariantClear frees the string.
            total += SysStringLen(data.bstrVal);
            VariantClear(&data);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CellsByName)->Unit(benchmark::kMillisecond);

void BM_CellTypeDirect(benchmark::State& state)
{
    Road& r = road();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.form->CellType());
}
BENCHMARK(BM_CellTypeDirect);

// What a C++ host gets through the typed vtable: the same text as a new BSTR.
void BM_CellTypeVtable(benchmark::State& state)
{
    Road& r = road();
    for (auto _ : state) {
        BSTR type = nullptr;
        r.control->get_CellType(&type);
        benchmark::DoNotOptimize(type);
        // The caller owns the returned string. Freeing it inside the loop keeps memory level and
        // counts the cost as part of the call.
        SysFreeString(type);
    }
}
BENCHMARK(BM_CellTypeVtable);

void BM_CellTypeCachedDispid(benchmark::State& state)
{
    Road& r = road();
    DISPPARAMS none;
    for (auto _ : state) {
        VARIANT result;
        // The id is written out, so no lookup would notice if CellType were given another number
        // in the control; it has to be kept in step by hand.
        r.control->Invoke(291, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.bstrVal);
        VariantClear(&result);
    }
}
BENCHMARK(BM_CellTypeCachedDispid);

// Saving a project of 500 drawings: what the host reads through the dispatch interface beside the
// same lines read from the drawing list directly.
constexpr int ProjectDrawings = 500;

// Fills the drawing list inside the control itself, so the dispatch benchmarks and the direct one
// read the same data. It owns the control as Road does, and form again ends with it.
struct Project {
    IIZorvex_IF* control = nullptr;
    TZorvex_IF_Adv* form = nullptr;

    Project()
    {
        IClassFactory* factory = nullptr;
        ZorvexGetClassObject(CLSID_IZorvex_IF, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        void* object = nullptr;
        factory->CreateInstance(nullptr, IID_IIZorvex_IF, &object);
        control = static_cast<IIZorvex_IF*>(object);
        form = &static_cast<TIZorvex_IF*>(control)->Form();
        TKroDrawingListOS& list = form->Digitizer().DrawingList();
        for (int i = 0; i < ProjectDrawings; ++i) {
            // The remainder spreads the drawings over seven folders, 0 to 6. The index AddPath
            // returns ties the entry to its folder.
            const int path = list.AddPath(QStringLiteral("/projects/harbour/sheets/%1/").arg(i % 7));
            list.AddDrawingEntry(QStringLiteral("sheet-%1.tif").arg(i), 0, 200, 200, 17000, 22000, path);
            // Uses i as the drawing's index, which relies on entries being added in order to a
            // list that starts empty.
            list.setXRefSearchPaths(i, QStringLiteral("/refs/a\r\n/refs/b%1").arg(i));
        }
    }
    ~Project() { control->Release(); }
};

std::unique_ptr<Project>& heldProject()
{
    static std::unique_ptr<Project> p;
    return p;
}

Project& project()
{
    if (!heldProject())
        heldProject() = std::make_unique<Project>();
    return *heldProject();
}

// Reads a property that takes an index, which travels as an ordinary positional argument. The text
// is converted before the variant holding it is cleared.
QString readIndexed(IIZorvex_IF* c, const char16_t* Name, int Index)
{
    VARIANT index = variantI4(Index);
    VARIANT result;
    invokeByName(c, Name, DISPATCH_PROPERTYGET, &index, &result);
    const QString text = fromBSTR(result.bstrVal);
    VariantClear(&result);
    return text;
}

// One iteration makes 1,002 property reads: the paths, the count, and two for each of the 500
// drawings. Each read also does its own name lookup.
void BM_ProjectSaveByName(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        QString saved;
        VARIANT paths;
        invokeByName(p.control, u"PathData", DISPATCH_PROPERTYGET, nullptr, &paths);
        saved += fromBSTR(paths.bstrVal);
        VariantClear(&paths);
        VARIANT count;
        invokeByName(p.control, u"DrawingCount", DISPATCH_PROPERTYGET, nullptr, &count);
        for (int n = 0; n < count.lVal; ++n) {
            saved += readIndexed(p.control, u"DrawingInfo", n);
            saved += readIndexed(p.control, u"XRefSearchPaths", n);
        }
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_ProjectSaveByName)->Unit(benchmark::kMillisecond);

// The same with the dispatch ids looked up once, as a host that keeps them does.
void BM_ProjectSaveByKeptDispid(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        DISPPARAMS none;
        VARIANT paths;
        p.control->Invoke(223, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, &paths, nullptr, nullptr);
        QString saved = fromBSTR(paths.bstrVal);
        VariantClear(&paths);
        VARIANT count;
        p.control->Invoke(225, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, &count, nullptr, nullptr);
        for (int n = 0; n < count.lVal; ++n) {
            // 224 and 276 stand in the places of DrawingInfo and XRefSearchPaths in
            // BM_ProjectSaveByName, as 223 and 225 do for PathData and DrawingCount. The order
            // matters, as it decides the order of the saved text.
            for (DISPID id : {DISPID(224), DISPID(276)}) {
                VARIANT index = variantI4(n);
                DISPPARAMS one;
                one.rgvarg = &index;
                one.cArgs = 1;
                VARIANT result;
                p.control->Invoke(id, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &one, &result, nullptr, nullptr);
                saved += fromBSTR(result.bstrVal);
                VariantClear(&result);
            }
        }
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_ProjectSaveByKeptDispid)->Unit(benchmark::kMillisecond);

// Joins the same pieces in the same order without BSTRs, variants or dispatch, which gives the
// floor for the two benchmarks above.
void BM_ProjectSaveFromTheList(benchmark::State& state)
{
    Project& p = project();
    TKroDrawingListOS& list = p.form->Digitizer().DrawingList();
    for (auto _ : state) {
        QString saved = list.PathData();
        for (int n = 0; n < list.DrawingCount(); ++n) {
            saved += list.getDrawingInfo(n);
            saved += list.getXRefSearchPaths(n);
        }
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_ProjectSaveFromTheList)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Both variables are set before QApplication is constructed, because Qt picks its platform
    // plugin there. Data written under the XDG data folder lands in the temporary one, which is
    // declared first and so removed after the application has gone. A platform already chosen in
    // the environment is kept.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the benchmark flags out of argc and argv and must precede the run, which follows the
    // filter and timing given there.
    benchmark::Initialize(&argc, argv);
    zorvex::bench::GrowthReporter reporter(WorkbookSizes[0], WorkbookSizes[std::size(WorkbookSizes) - 1]);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Left to themselves, these statics would be destroyed only after main had returned and app
    // was gone. A holder that a filter left unused is empty, and resetting it does nothing.
    heldRoad().reset();
    heldProject().reset();
    heldWorkbooks().clear();
    return 0;
}
