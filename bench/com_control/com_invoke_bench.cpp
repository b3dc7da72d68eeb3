// The host's road through the dispatch interface beside direct calls on the control form:
// 10,000 cells of SRC, Load and DrawingData by name, CellType by a kept dispatch id, and a
// 500-drawing project saved by name.
#include "com_control/zorvex_com_object.h"
#include "com_control/zorvex_if_adv.h"
#include "takeoff_model/drawing_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace zorvex;
using namespace zorvex::com;

namespace {

constexpr int CellCount = 10000;

struct Road {
    IIZorvex_IF* control = nullptr;
    TZorvex_IF_Adv* form = nullptr;
    std::vector<QString> refs;
    std::vector<QString> texts;

    Road()
    {
        IClassFactory* factory = nullptr;
        ZorvexGetClassObject(CLSID_IZorvex_IF, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        void* object = nullptr;
        factory->CreateInstance(nullptr, IID_IIZorvex_IF, &object);
        control = static_cast<IIZorvex_IF*>(object);
        form = &static_cast<TIZorvex_IF*>(control)->Form();
        form->MessageAnswer = [](const QString&, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn,
                                  int& Result, TSender) { Result = mrCancel; };
        TKroDrawingListOS list;
        const int path = list.AddPath(QStringLiteral("/drawings/"));
        list.AddDrawingEntry(QStringLiteral("plan.tif"), 0, 200, 200, 17000, 22000, path);
        const QString crlf = QStringLiteral("\r\n");
        form->SetDefaultHeader(QString());
        form->SetDefaultData(QStringLiteral("//Drawing Data//\r\nSource=OS\r\nVersion=3\r\nLastDrawing=0\r\n"
                                            "DrawingCount=1\r\nPathCount=1\r\n//Drawing Data Part 2//\r\n")
            + list.PathData().split(crlf, Qt::SkipEmptyParts).value(0) + crlf
            + list.getDrawingInfo(0).split(crlf).value(0) + crlf);
        for (int i = 0; i < CellCount; ++i) {
            const QString cell = QStringLiteral("C%1").arg(i + 5);
            refs.push_back(QStringLiteral("Sheet1!$C$%1").arg(i + 5));
            texts.push_back(QStringLiteral("//Drawing Data//\r\n1,Sheet1=1,1/8\" = 1'-0\",96,4,OS\r\n2,") + cell
                + QStringLiteral("=-1,-1,-1,-1,5,5,0,0,0,0,1/8\" = 1'-0\",96,0,RFU,,,-1.000,,,,,,0,,0,0,0,1,,1,3,1,"
                                 "FF,,0,0,0,1,0,0,1/8\" = 1'-0\",96,4\r\n3,1,400,400\r\n3,3,800,400\r\n"
                                 "3,3,800,600\r\n3,3,400,600\r\n3,4,400,400\r\n"));
        }
    }
    ~Road() { control->Release(); }
};

// The controls are released before the application goes: their windows need it.
std::unique_ptr<Road>& heldRoad()
{
    static std::unique_ptr<Road> r;
    return r;
}

Road& road()
{
    if (!heldRoad())
        heldRoad() = std::make_unique<Road>();
    return *heldRoad();
}

HRESULT invokeByName(IIZorvex_IF* c, const char16_t* Name, WORD Flags, VARIANT* Arg, VARIANT* Result)
{
    const OLECHAR* names[] = {Name};
    DISPID id = DISPID_UNKNOWN;
    c->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = Arg;
    params.cArgs = Arg ? 1 : 0;
    if (Flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    return c->Invoke(id, IID_NULL, 0x409, Flags, &params, Result, nullptr, nullptr);
}

void BM_CellsDirect(benchmark::State& state)
{
    Road& r = road();
    for (auto _ : state) {
        qsizetype total = 0;
        for (int i = 0; i < CellCount; ++i) {
            r.form->SetSRC(r.refs[std::size_t(i)]);
            r.form->Load(r.texts[std::size_t(i)]);
            total += r.form->DrawingData().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CellsDirect)->Unit(benchmark::kMillisecond);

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
        r.control->Invoke(291, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.bstrVal);
        VariantClear(&result);
    }
}
BENCHMARK(BM_CellTypeCachedDispid);

// Saving a project of 500 drawings: what the host reads through the dispatch interface beside the
// same lines read from the drawing list directly.
constexpr int ProjectDrawings = 500;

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
            const int path = list.AddPath(QStringLiteral("/projects/harbour/sheets/%1/").arg(i % 7));
            list.AddDrawingEntry(QStringLiteral("sheet-%1.tif").arg(i), 0, 200, 200, 17000, 22000, path);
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

QString readIndexed(IIZorvex_IF* c, const char16_t* Name, int Index)
{
    VARIANT index = variantI4(Index);
    VARIANT result;
    invokeByName(c, Name, DISPATCH_PROPERTYGET, &index, &result);
    const QString text = fromBSTR(result.bstrVal);
    VariantClear(&result);
    return text;
}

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
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    heldRoad().reset();
    heldProject().reset();
    return 0;
}
