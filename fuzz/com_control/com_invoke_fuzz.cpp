// Arbitrary names, flags, argument counts and VARIANTs (long texts, lone surrogates, NULs, by
// reference) through Invoke on a live control whose message boxes and modal windows are cancelled
// at once. Nothing crashes, and a call that is refused leaves DrawingData, DefaultHeader and SRC
// as they were.
#include "com_control/zorvex_com_object.h"
#include "com_control/zorvex_if_adv.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

using namespace zorvex;
using namespace zorvex::com;

namespace {

// Draws typed values from the fuzzer's bytes. Reading past the end gives zeros instead of failing,
// so an input of any length describes a complete call and the same bytes repeat the same call.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t u32()
    {
        // The first byte becomes the highest: 01 02 03 04 reads as 0x01020304.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return v;
    }
    std::u16string text()
    {
        // Lengths count UTF-16 units. The byte 255 is an escape for long texts: a following 2
        // gives 255 + 2 * 64 = 383, and the longest possible is 16575.
        size_t length = byte();
        if (length == 255)
            length = 255 + size_t(byte()) * 64;
        std::u16string t;
        // Stops when the input runs out, so a large length with little data behind it does not
        // produce a long run of zeros.
        for (size_t i = 0; i < length && at < size; ++i)
            t.push_back(char16_t((byte() << 8) | byte()));
        return t;
    }
};

// One control serves every input, and its state carries over from one to the next. The checks
// therefore compare values from before and after a call, not fixed ones.
IIZorvex_IF* control = nullptr;

// Reads a property without arguments; a result that is not a string counts as empty.
QString text(IIZorvex_IF* c, DISPID Id)
{
    DISPPARAMS none;
    VARIANT result;
    c->Invoke(Id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    const QString value = result.vt == VT_BSTR ? fromBSTR(result.bstrVal) : QString();
    VariantClear(&result);
    return value;
}

// DISP_E_EXCEPTION is not listed, so in the general test a member that started and then raised an
// error is not held to unchanged texts. projectMember is stricter and accepts no change after any
// result other than S_OK.
bool refused(HRESULT r)
{
    return r == DISP_E_TYPEMISMATCH || r == DISP_E_BADPARAMCOUNT || r == DISP_E_MEMBERNOTFOUND
        || r == DISP_E_NONAMEDARGS || r == DISP_E_OVERFLOW || r == E_INVALIDARG;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static, because the directory is removed when the object is destroyed and the control uses
    // it for the whole run. The variables have to be set before QApplication is constructed, which
    // is when Qt picks its platform plugin.
    static QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application and the control live until the process ends: tearing them down in the exit
    // handlers would run after Qt's own thread storage is gone.
    new QApplication(*argc, *argv);
    // A zero interval fires whenever an event loop is idle, including the nested loop of a modal
    // window, so a member that opens one returns without a user.
    auto* closer = new QTimer;
    QObject::connect(closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer->start(0);
    IClassFactory* factory = nullptr;
    ZorvexGetClassObject(CLSID_IZorvex_IF, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    void* object = nullptr;
    factory->CreateInstance(nullptr, IID_IIZorvex_IF, &object);
    control = static_cast<IIZorvex_IF*>(object);
    // Message boxes are answered with Cancel through this hook, and the next one reports a link as
    // opened without opening it.
    static_cast<TIZorvex_IF*>(control)->Form().MessageAnswer =
        [](const QString&, const QString&, TMsgDlgType, TMsgDlgButtons, int, TMsgDlgBtn, int& Result, TSender) {
            Result = mrCancel;
        };
    static_cast<TIZorvex_IF*>(control)->Form().OpenUrl = [](const QUrl&) { return true; };
    return 0;
}

namespace {

// The project's drawing entries and path data as the host would save them.
QString projectState(IIZorvex_IF* c)
{
    DISPPARAMS none;
    VARIANT result;
    c->Invoke(225, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    // Without an integer count no entries are visited, and the state is the text of member 223
    // alone.
    const int count = result.vt == VT_I4 ? result.lVal : 0;
    QString state = text(c, 223);
    for (int n = 0; n < count; ++n) {
        VARIANT index = variantI4(n);
        // The same single index argument serves both reads below. The result is cleared after
        // each, since the next call writes over it.
        DISPPARAMS one;
        one.rgvarg = &index;
        one.cArgs = 1;
        c->Invoke(224, IID_NULL, 0, DISPATCH_PROPERTYGET, &one, &result, nullptr, nullptr);
        if (result.vt == VT_BSTR)
            state += fromBSTR(result.bstrVal);
        VariantClear(&result);
        c->Invoke(276, IID_NULL, 0, DISPATCH_PROPERTYGET, &one, &result, nullptr, nullptr);
        if (result.vt == VT_BSTR)
            state += fromBSTR(result.bstrVal);
        VariantClear(&result);
    }
    return state;
}

// Well-typed calls of the project members: indexes over the whole integer range, arbitrary entry
// lines put into DrawingInfo and ManagerDrawingInfo, arbitrary print texts. A call that fails
// leaves the project's entries and path data as they were.
int projectMember(Reader& in)
{
    static const DISPID gets[] = {224, 230, 208, 238, 239, 243, 276};
    static const DISPID puts[] = {224, 230, 276, 218};
    const uint8_t what = in.byte() % 4;
    // Read before the case is chosen, so these four bytes are consumed even where no index is
    // used.
    std::int32_t index = std::int32_t(in.u32());
    std::vector<VARIANT> args;
    DISPID id;
    WORD flags;
    if (what == 0) {
        id = gets[in.byte() % std::size(gets)];
        flags = DISPATCH_PROPERTYGET;
        args.push_back(variantI4(index));
    } else if (what == 1) {
        id = puts[in.byte() % std::size(puts)];
        flags = DISPATCH_PROPERTYPUT;
        // Entries beyond the list grow it; keep that within a size a run can carry.
        if (index >= 64 && index < 200000)
            index %= 64;
        // Member 218 takes the integer itself as its value and has no drawing number.
        if (id == 218) {
            args.push_back(variantI4(index));
        } else {
            // Arguments go last first: the value, then the drawing number.
            const std::u16string t = in.text();
            VARIANT value;
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocStringLen(t.data(), std::uint32_t(t.size()));
            args.push_back(value);
            args.push_back(variantI4(index));
        }
    } else if (what == 2) {
        id = 240;
        flags = DISPATCH_METHOD;
        const std::u16string t = in.text();
        // A marker line and one entry come first, so the arbitrary text is always the continuation
        // of drawing data.
        std::u16string cell = u"//Drawing Data//\r\n1,=1,1/4\",48,4,OS\r\n";
        cell += t;
        VARIANT value;
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(cell.data(), std::uint32_t(cell.size()));
        args.push_back(value);
    } else {
        id = (in.byte() & 1) ? 241 : 212;
        flags = DISPATCH_METHOD;
    }
    const QString before = projectState(control);
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = UINT(args.size());
    // A property put passes its new value as a named argument with this id. It names the first
    // element of args, which is why the value is pushed before the index.
    DISPID named = DISPID_PROPERTYPUT;
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    EXCEPINFO excep;
    const HRESULT r = control->Invoke(id, IID_NULL, 0, flags, &params, &result, &excep, nullptr);
    VariantClear(&result);
    if (r == DISP_E_EXCEPTION)
        clearExcepInfo(&excep);
    // abort is what makes the fuzzer report the input as a failure.
    if (r != S_OK && projectState(control) != before)
        std::abort();
    for (VARIANT& v : args)
        VariantClear(&v);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in {data, size};
    DISPID id = DISPID_UNKNOWN;
    const uint8_t how = in.byte();
    // Tested before bit 0, so 2 and 3 both lead to the project members, and only 0 and 1 in the
    // low bits reach the general call below.
    if (how & 2)
        return projectMember(in);
    if (how & 1) {
        // Picking from the member table spends the input on members that exist; the other branch
        // covers unknown names and raw numbers.
        const auto& members = ZorvexMembers();
        id = members[in.byte() % members.size()].Dispid;
    } else {
        const std::u16string name = in.text();
        const OLECHAR* names[] = {name.c_str()};
        control->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (id == DISPID_UNKNOWN)
            id = DISPID(in.u32());
    }
    // Starting a web browser is not for a fuzzer.
    if (id == 207)
        return 0;
    // The four low bits are the method, get, put and put-by-reference flags, in any mix, including
    // none.
    const WORD flags = WORD(in.byte() & 0x0F);
    const UINT count = in.byte() % 8;
    std::vector<VARIANT> args(count);
    // By-reference arguments point into these containers. A deque keeps its elements in place when
    // it grows at the end; a vector could move them and leave earlier arguments dangling.
    std::deque<std::int32_t> ints;
    std::deque<double> reals;
    std::deque<BSTR> texts;
    std::deque<VARIANT_BOOL> flagsRef;
    for (VARIANT& v : args) {
        switch (in.byte() % 10) {
        case 0:
            break;
        case 1:
            v = variantI4(std::int32_t(in.u32()));
            break;
        case 2: {
            // Any bit pattern is allowed, so NaN and infinities occur as well.
            const uint64_t bits = (uint64_t(in.u32()) << 32) | in.u32();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            v = variantR8(d);
            break;
        }
        case 3:
            v = variantBool(in.byte() & 1);
            break;
        case 4:
        case 5: {
            const std::u16string t = in.text();
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocStringLen(t.data(), std::uint32_t(t.size()));
            break;
        }
        case 6:
            v = variantRef(&ints.emplace_back(std::int32_t(in.u32())));
            break;
        case 7:
            v = variantRef(&reals.emplace_back(double(std::int32_t(in.u32()))));
            break;
        case 8: {
            const std::u16string t = in.text();
            v = variantRef(&texts.emplace_back(SysAllocStringLen(t.data(), std::uint32_t(t.size()))));
            break;
        }
        default:
            v = variantBoolRef(&flagsRef.emplace_back(VARIANT_BOOL(in.byte() & 1 ? -1 : 0)));
        }
    }
    DISPID named = in.byte() & 1 ? DISPID_PROPERTYPUT : DISPID(in.byte());
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = count;
    // Decided apart from the argument count, so a named argument may be announced when there are
    // no arguments.
    if (in.byte() & 1) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    // Taken after the arguments are built and just before the call, so that only Invoke can
    // account for a difference.
    const QString data0 = text(control, 209);
    const QString header0 = text(control, 222);
    const QString src0 = text(control, 201);
    VARIANT result;
    EXCEPINFO excep;
    UINT argErr = 0;
    const HRESULT r = control->Invoke(id, IID_NULL, 0, flags, &params, &result, &excep, &argErr);
    VariantClear(&result);
    clearExcepInfo(&excep);
    if (refused(r) && (text(control, 209) != data0 || text(control, 222) != header0 || text(control, 201) != src0))
        std::abort();
    // Clearing a by-reference VARIANT does not free what it points to, so the strings in texts are
    // released separately.
    for (VARIANT& v : args)
        VariantClear(&v);
    for (BSTR t : texts)
        SysFreeString(t);
    return 0;
}
