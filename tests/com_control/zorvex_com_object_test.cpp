// The dual interface: one table behind the vtable and Invoke, values as automation passes them,
// failures as automation reports them.
#include "com_control/zorvex_com_object.h"

#include "com_control/zorvex_if_adv.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <set>
#include <thread>

using namespace zorvex;
using namespace zorvex::com;

namespace {

// Storage for the vtable's arguments: values are zero, pointers point at zeroed storage.
struct ArgStore {
    // Deques, because adding at the end leaves the existing elements where they are. A vector
    // would move them as it grows and break the pointers already handed out for the same call.
    std::deque<std::int32_t> i4;
    std::deque<double> r8;
    std::deque<BSTR> bstr;
    std::deque<VARIANT_BOOL> flags;
    std::deque<OLE_COLOR> colors;
    // Strings the control wrote through a BSTR pointer belong to the caller and are freed here.
    // SysFreeString accepts null, so slots left unwritten do no harm.
    ~ArgStore()
    {
        for (BSTR b : bstr)
            SysFreeString(b);
    }
    // A pointer type gets a fresh zeroed slot on each call, so two out arguments of one member do
    // not share storage. Other types get their zero value, which for a BSTR is null.
    template <typename T>
    T arg()
    {
        if constexpr (std::is_same_v<T, std::int32_t*>)
            return &i4.emplace_back(0);
        else if constexpr (std::is_same_v<T, double*>)
            return &r8.emplace_back(0);
        else if constexpr (std::is_same_v<T, BSTR*>)
            return &bstr.emplace_back(nullptr);
        else if constexpr (std::is_same_v<T, VARIANT_BOOL*>)
            return &flags.emplace_back(0);
        else if constexpr (std::is_same_v<T, OLE_COLOR*>)
            return &colors.emplace_back(0);
        else
            return T {};
    }
};

// These macros apply m to each tuple x: "m x" becomes a macro call because x brings its own
// brackets. They stop at six, so a member with seven parameters needs a further step here and a
// longer T_FE_PICK.
#define T_FE_1(m, x) m x
#define T_FE_2(m, x, ...) m x, T_FE_1(m, __VA_ARGS__)
#define T_FE_3(m, x, ...) m x, T_FE_2(m, __VA_ARGS__)
#define T_FE_4(m, x, ...) m x, T_FE_3(m, __VA_ARGS__)
#define T_FE_5(m, x, ...) m x, T_FE_4(m, __VA_ARGS__)
#define T_FE_6(m, x, ...) m x, T_FE_5(m, __VA_ARGS__)
// The arguments push the list of names to the right, and the seventh place is the answer. With two
// arguments the places three to six hold T_FE_6 to T_FE_3, so name is T_FE_2.
#define T_FE_PICK(_1, _2, _3, _4, _5, _6, name, ...) name
// __VA_OPT__ leaves nothing at all for a member without parameters, where T_FE_PICK would
// otherwise be given an empty argument.
#define T_FOR_EACH(m, ...)                                                                                           \
    __VA_OPT__(T_FE_PICK(__VA_ARGS__, T_FE_6, T_FE_5, T_FE_4, T_FE_3, T_FE_2, T_FE_1)(m, __VA_ARGS__))
#define T_TUPLE(type, dir, name) (type, dir, name)
// Pastes direction and type into the name of the parameter's C++ type, so the argument has exactly
// the type the vtable slot declares.
#define T_ARG(type, dir, name) store.arg<Zx##dir##_##type>()

using VtableCall = HRESULT (*)(IIZorvex_IF* Object, ArgStore& store);

// Every member called through its typed vtable slot with zero arguments.
std::vector<VtableCall> vtableCalls()
{
    // Filled in the order of the member table, so that index i here and in ZorvexMembers() mean
    // the same member.
    std::vector<VtableCall> calls;
// Members with a result take one more pointer at the end. The comma before it appears only if
// there are parameters. The lambdas capture nothing, which lets them turn into plain function
// pointers.
#define T_R(pos, dispid, kind, vtname, comname, ret, op, ...)                                                         \
    calls.push_back([](IIZorvex_IF* o, ArgStore& store) {                                                             \
        return o->vtname(T_FOR_EACH(T_ARG, __VA_ARGS__) __VA_OPT__(, ) store.arg<ZxRet_##ret>());                    \
    });
// Members without a result. The cast to void keeps the compiler quiet about store where there are
// no parameters to fetch from it.
#define T_V(pos, dispid, kind, vtname, comname, op, ...)                                                              \
    calls.push_back([](IIZorvex_IF* o, ArgStore& store) {                                                             \
        (void)store;                                                                                                  \
        return o->vtname(T_FOR_EACH(T_ARG, __VA_ARGS__));                                                             \
    });
    ZX_IIZORVEX_MEMBERS(T_R, T_V, T_TUPLE)
#undef T_R
#undef T_V
    return calls;
}

// The same call through Invoke: zero values, by reference for [in, out].
HRESULT invokeRow(IIZorvex_IF* Object, const TZxMember& m, VARIANT& Result, ArgStore& store, QString& Error)
{
    std::vector<VARIANT> args;
    // Automation passes arguments last to first, so the loop runs backwards: of three parameters
    // the third lands in rgvarg[0].
    for (int p = m.ParamCount - 1; p >= 0; --p) {
        const TZxParam& param = m.Params[std::size_t(p)];
        if (param.Dir == TZxDir::InOut) {
            switch (param.Type) {
            case TZxType::I4:
                args.push_back(variantRef(store.arg<std::int32_t*>()));
                break;
            case TZxType::R8:
                args.push_back(variantRef(store.arg<double*>()));
                break;
            case TZxType::BSTR:
                args.push_back(variantRef(store.arg<BSTR*>()));
                break;
            default:
                args.push_back(variantBoolRef(store.arg<VARIANT_BOOL*>()));
            }
        } else {
            // Types other than string, double and boolean are passed as a 32-bit zero and left to
            // Invoke to convert.
            args.push_back(param.Type == TZxType::BSTR ? variantBstr(QString())
                    : param.Type == TZxType::R8        ? variantR8(0)
                    : param.Type == TZxType::BOOL      ? variantBool(false)
                                                       : variantI4(0));
        }
    }
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = UINT(args.size());
    DISPID named = DISPID_PROPERTYPUT;
    WORD flags = DISPATCH_METHOD;
    // In a property put the new value has to be a named argument with the id DISPID_PROPERTYPUT.
    // The variable named is declared outside this block because params keeps its address until the
    // call.
    if (m.Kind == TZxKind::PropPut) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
        flags = DISPATCH_PROPERTYPUT;
    } else if (m.Kind == TZxKind::PropGet) {
        flags = DISPATCH_PROPERTYGET;
    }
    EXCEPINFO excep;
    const HRESULT r = Object->Invoke(m.Dispid, IID_NULL, 0x409, flags, &params, &Result, &excep, nullptr);
    // The description is copied before clearExcepInfo frees it.
    Error = fromBSTR(excep.bstrDescription);
    clearExcepInfo(&excep);
    // Frees the strings passed by value. Arguments by reference only point into store, which frees
    // its own strings later. Result stays with the caller, who has to clear it.
    for (VARIANT& v : args)
        VariantClear(&v);
    return r;
}

// A control whose form answers every message box with Cancel and closes any other modal window.
class ControlFixture {
public:
    ControlFixture()
    {
        // The control is created as a host would do it, through the class factory, which is no
        // longer needed once the object exists.
        IClassFactory* factory = nullptr;
        EXPECT_EQ(ZorvexGetClassObject(CLSID_IZorvex_IF, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
        void* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IIZorvex_IF, &object), S_OK);
        factory->Release();
        control = static_cast<IIZorvex_IF*>(object);
        form().MessageAnswer = [](const QString&, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn,
                                   int& Result, TSender) { Result = mrCancel; };
        // Links are reported as opened without starting a browser.
        form().OpenUrl = [](const QUrl&) { return true; };
        // Many members run a modal window and return only when it closes. The timer closes such
        // windows every 20 ms, so the calls come back without a user.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(20);
    }
    // The body runs before the members are destroyed, so the control is released while the data
    // folder and the timer still exist.
    ~ControlFixture() { control->Release(); }
    // The cast holds because control was created by the class factory above, whose objects are
    // TIZorvex_IF.
    TZorvex_IF_Adv& form() { return static_cast<TIZorvex_IF*>(control)->Form(); }

    test::ScopedDataHome home;
    IIZorvex_IF* control = nullptr;
    QTimer closer;
};

DISPID idOf(IIZorvex_IF* Object, const char16_t* Name)
{
    const OLECHAR* names[] = {Name};
    // Preset to the unknown id, which is also what a name not found gives.
    DISPID id = DISPID_UNKNOWN;
    Object->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id);
    return id;
}

} // namespace

TEST(ZorvexComObject, TheTableHoldsTheNinetyFourMembers)
{
    const auto& members = ZorvexMembers();
    // Reading and writing a property may share an id, so the id has to be unique only together
    // with the kind of member.
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Positions count from 1 and the table from 0, so members[33] below is position 34.
        EXPECT_EQ(members[i].Position, int(i) + 1);
        EXPECT_TRUE(seen.insert({members[i].Dispid, int(members[i].Kind)}).second) << members[i].Name;
        EXPECT_GE(members[i].Dispid, 201);
        EXPECT_LE(members[i].Dispid, 291);
    }
    EXPECT_EQ(QLatin1String(members[33].Name), QLatin1String("CellType"));
    EXPECT_EQ(members[33].Dispid, 291);
    EXPECT_EQ(members[34].Dispid, 290);
    EXPECT_EQ(members[22].ParamCount, 6);
    EXPECT_EQ(members[22].Params[5].Dir, TZxDir::InOut);
    EXPECT_EQ(members[78].Dispid, 267);
    EXPECT_EQ(QLatin1String(members[78].Name), QLatin1String("Factory"));
}

TEST(ZorvexComObject, NamesWithoutCase)
{
    ControlFixture c;
    EXPECT_EQ(idOf(c.control, u"CellType"), 291);
    EXPECT_EQ(idOf(c.control, u"cellscale"), 290);
    EXPECT_EQ(idOf(c.control, u"DIGITIZE_AREA"), 203);
    EXPECT_EQ(idOf(c.control, u"NoSuchMember"), DISPID_UNKNOWN);
    // The first name is the member and the others are its parameters, answered with their position
    // from 0. One unknown name fails the whole call, yet the ids that were found are still filled
    // in.
    const OLECHAR* names[] = {u"IsZorvexCell", u"cellscale", u"Bogus"};
    DISPID ids[3];
    EXPECT_EQ(c.control->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 254);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST(ZorvexComObject, EveryRowAnswersAlikeThroughVtableAndInvoke)
{
    ControlFixture c;
    const auto calls = vtableCalls();
    const auto& members = ZorvexMembers();
    // Calls and members are paired by index below, so different lengths would compare unrelated
    // members.
    ASSERT_EQ(calls.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const TZxMember& m = members[i];
        // Starting a web browser is left out of a test run.
        if (QLatin1String(m.Name) == QLatin1String("digitize_BrowseDwgFile"))
            continue;
        // Each way gets its own storage, so values written by the first call are not the input of
        // the second.
        ArgStore vtableStore;
        const HRESULT direct = calls[i](c.control, vtableStore);
        // Read straight after the direct call, before Invoke can replace the text.
        const QString directError = errorDescription();
        ArgStore invokeStore;
        VARIANT result;
        QString error;
        const HRESULT viaInvoke = invokeRow(c.control, m, result, invokeStore, error);
        // A failure has two faces: E_FAIL through the vtable, with the text in the error
        // information, and DISP_E_EXCEPTION through Invoke, with the same text in EXCEPINFO.
        if (direct == S_OK) {
            EXPECT_EQ(viaInvoke, S_OK) << m.Name << " " << qPrintable(error);
        } else {
            EXPECT_EQ(direct, E_FAIL) << m.Name;
            EXPECT_EQ(viaInvoke, DISP_E_EXCEPTION) << m.Name;
            EXPECT_EQ(error, directError) << m.Name;
            EXPECT_FALSE(error.isEmpty()) << m.Name;
        }
        if (m.Result == TZxType::BOOL && viaInvoke == S_OK) {
            EXPECT_EQ(result.vt, VT_BOOL) << m.Name;
            // Automation's true is -1, not 1; a plain C++ true stored here would be caught.
            EXPECT_TRUE(result.boolVal == 0 || result.boolVal == -1) << m.Name;
        }
        VariantClear(&result);
    }
}

TEST(ZorvexComObject, AutomationValues)
{
    ControlFixture c;
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(c.control->digitize_OpenRefFile(&flag), S_OK);
    EXPECT_EQ(flag, -1);

    c.form().CurrentCell().Factor = 96;
    c.form().CurrentCell().FactorY = 48;
    double factor = 0;
    EXPECT_EQ(c.control->get_Factory(&factor), S_OK);
    // The two factors are set differently to show which one get_Factory reads: FactorY.
    EXPECT_EQ(factor, 48);

    BStr x(QStringLiteral("x"));
    EXPECT_EQ(c.control->put_LastTakeoffInfo(x.get()), S_OK);
    BStr info;
    EXPECT_EQ(c.control->get_LastTakeoffInfo(info.out()), S_OK);
    // The put is accepted, but its text does not come back from the get.
    EXPECT_TRUE(info.text().isEmpty());

    // A put through Invoke: the value named DISPID_PROPERTYPUT.
    VARIANT value = variantBstr(QStringLiteral("Sheet1!$D$9"));
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = &value;
    params.cArgs = 1;
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
    EXPECT_EQ(c.control->Invoke(201, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
    VariantClear(&value);
    BStr src;
    EXPECT_EQ(c.control->get_SRC(src.out()), S_OK);
    EXPECT_EQ(src.text(), QStringLiteral("D9"));

    // In/out arguments come back through their reference; a wrong by-reference type is refused.
    double area = 5;
    VARIANT ref = variantRef(&area);
    // Reset, because the put above left a named argument in params that a method call must not
    // carry.
    params = DISPPARAMS();
    params.rgvarg = &ref;
    params.cArgs = 1;
    VARIANT result;
    // The return value arrives in result as a 32-bit integer, while the area goes through the
    // reference and keeps its 5, as nothing was measured.
    EXPECT_EQ(c.control->Invoke(203, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 2);
    EXPECT_EQ(area, 5);
    std::int32_t wrong = 0;
    ref = variantRef(&wrong);
    UINT argErr = 99;
    EXPECT_EQ(c.control->Invoke(203, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr),
        DISP_E_TYPEMISMATCH);
    // The 99 set before must be replaced by the place of the wrong argument in rgvarg, here the
    // first and only one.
    EXPECT_EQ(argErr, 0u);
    params.cArgs = 0;
    EXPECT_EQ(c.control->Invoke(203, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
        DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(c.control->Invoke(999, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
}

TEST(ZorvexComObject, AnEscapingErrorLeavesTheControlUsable)
{
    ControlFixture c;
    BStr paths;
    // This property raises an error in a control without the drawing manager, which makes it a
    // handy case for an exception that must not cross the interface.
    EXPECT_EQ(c.control->get_ManagerPathData(paths.out()), E_FAIL);
    EXPECT_TRUE(errorDescription().contains(QLatin1String("ManagerPathData needs the drawing manager")));
    DISPPARAMS none;
    VARIANT result;
    EXCEPINFO excep;
    EXPECT_EQ(c.control->Invoke(235, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, &excep, nullptr),
        DISP_E_EXCEPTION);
    EXPECT_TRUE(fromBSTR(excep.bstrDescription).contains(QLatin1String("ManagerPathData needs the drawing manager")));
    EXPECT_EQ(fromBSTR(excep.bstrSource), QStringLiteral("Zorvex.IZorvex_IF"));
    // Freed here because the next call is given the same structure.
    clearExcepInfo(&excep);
    // The same object must answer normally after the error, both with S_OK and with the right
    // value.
    EXPECT_EQ(c.control->Invoke(291, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, &excep, nullptr), S_OK);
    EXPECT_EQ(fromBSTR(result.bstrVal), QStringLiteral("None"));
    VariantClear(&result);
}

TEST(ZorvexComObject, CallsFromAnotherThreadAreRefused)
{
    ControlFixture c;
    // Both start as S_OK, so the refusals seen below must have been returned by the calls.
    HRESULT direct = S_OK;
    HRESULT viaInvoke = S_OK;
    std::thread other([&] {
        BStr type;
        direct = c.control->get_CellType(type.out());
        DISPPARAMS none;
        VARIANT result;
        viaInvoke = c.control->Invoke(291, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    });
    // The results are read only after the join, so the two threads do not touch them at the same
    // time.
    other.join();
    EXPECT_EQ(direct, RPC_E_WRONG_THREAD);
    EXPECT_EQ(viaInvoke, RPC_E_WRONG_THREAD);
}

TEST(ZorvexComObject, EventsCanBeConnectedButNeverFire)
{
    // The sink counts its references from 1, the test's own. Release does not delete it, since it
    // lives on the stack, and it is declared outside the inner block so that it outlives the
    // control.
    struct Sink : IUnknown {
        int refs = 1;
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ULONG(++refs); }
        ULONG Release() override { return ULONG(--refs); }
    } sink;
    {
        ControlFixture c;
        static_cast<TIZorvex_IF*>(c.control)->ConnectEvents(&sink);
        // Connecting takes one reference, from 1 to 2. A later call leaves the count alone, and
        // destroying the control gives the reference back.
        EXPECT_EQ(sink.refs, 2);
        BStr type;
        c.control->get_CellType(type.out());
        EXPECT_EQ(sink.refs, 2);
    }
    EXPECT_EQ(sink.refs, 1);
}
