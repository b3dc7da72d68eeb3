/*
 * Exposes the control to COM hosts, both through the vtable and through IDispatch. One macro table
 * of members is expanded several times: into descriptors, into the vtable methods and into the
 * invokers that Invoke calls, so all three share one row order. A host gets the class factory from
 * ZorvexGetClassObject, creates the object, finds ids with GetIDsOfNames and calls Invoke, which
 * converts the VARIANTs and calls the same vtable method that a direct caller uses. Those methods
 * run their operation on the form through guard, which admits only the creating thread and turns
 * exceptions into an HRESULT with a stored text.
 */
#include "com_control/zorvex_com_object.h"

#include "com_control/zorvex_if_adv.h"
#include "com_control/zorvex_window_digitizer.h"

#include <QApplication>
#include <QHash>

#include <cstring>

#include <tuple>
#include <type_traits>
#include <utility>

namespace zorvex {

using namespace com;

// Hosts and registrations hold these values, so a change to one cuts off those that already use
// it. QueryInterface answers to the interface id, and ZorvexGetClassObject to the class id.
const GUID LIBID_Zorvex = makeGuid("{7F2A6B19-D3C4-4E8B-A1F0-5D9C2E7B4A16}");
const IID IID_IIZorvex_IF = makeGuid("{A4D81E63-2B7F-4C19-9E05-F3B6C8D2A741}");
const IID IID_IIZorvex_IFEvents = makeGuid("{C9E3F527-6A1D-4B80-8D4C-1E7A9B5F2C68}");
const CLSID CLSID_IZorvex_IF = makeGuid("{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F3057}");

// ---------------------------------------------------------------------------------------------
// The member table, expanded into descriptors.

const std::array<TZxMember, 94>& ZorvexMembers()
{
#define ZX_DESC_PARAM(type, dir, name) TZxParam {TZxType::type, TZxDir::dir, #name}
// The parameters are expanded twice: once only to count them, once to fill the fixed array, whose
// unused places keep their defaults. A member without parameters gets a count of 0.
#define ZX_DESC_R(pos, dispid, kind, vtname, comname, ret, op, ...)                                                   \
    TZxMember {pos, dispid, TZxKind::kind, comname, TZxType::ret,                                                     \
        int(std::initializer_list<TZxParam> {__VA_ARGS__}.size()), {__VA_ARGS__}},
#define ZX_DESC_V(pos, dispid, kind, vtname, comname, op, ...)                                                        \
    TZxMember {pos, dispid, TZxKind::kind, comname, TZxType::None,                                                    \
        int(std::initializer_list<TZxParam> {__VA_ARGS__}.size()), {__VA_ARGS__}},
    // A row's place here is also its place in invokers(), and DispatchIndex stores that place; the
    // two arrays must go on being expanded from the same table.
    static const std::array<TZxMember, 94> members = {ZX_IIZORVEX_MEMBERS(ZX_DESC_R, ZX_DESC_V, ZX_DESC_PARAM)};
#undef ZX_DESC_R
#undef ZX_DESC_V
#undef ZX_DESC_PARAM
    return members;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Typed members: argument and result conversions used by the table's operations.

QString S(BSTR Text)
{
    return fromBSTR(Text);
}

// Any value but 0 is true, since hosts pass 1 as well as VARIANT_TRUE, which is -1.
bool B(VARIANT_BOOL Value)
{
    return Value != 0;
}

// For [in, out] texts: the callee frees the string it was given and leaves a new one, which the
// caller then owns.
void setBstr(BSTR* Target, const QString& Text)
{
    SysFreeString(*Target);
    *Target = toBSTR(Text);
}

// The store overloads are picked by the type of the result pointer, so the table's operations need
// no conversion of their own.
void store(std::int32_t* Result, int Value)
{
    *Result = Value;
}
void store(double* Result, double Value)
{
    *Result = Value;
}
// The old value isn't freed here, unlike in setBstr: a result is output only, and clearOut has
// already set it to null.
void store(BSTR* Result, const QString& Value)
{
    *Result = toBSTR(Value);
}
void store(VARIANT_BOOL* Result, bool Value)
{
    *Result = Value ? VARIANT_TRUE : VARIANT_FALSE;
}
void store(OLE_COLOR* Result, TColor Value)
{
    *Result = Value;
}

// Run before the operation, so that a failed call leaves zero or null in the result, not whatever
// the caller's memory held. Nothing is freed, because an output may come in uninitialized.
template <typename T>
void clearOut(T* Result)
{
    *Result = T {};
}

// Works on copies of the [in, out] values and stores them back only when the form says yes; on
// false the caller's number, texts and flag stay as they were.
bool isZorvexCell(TZorvex_IF_Adv& f, BSTR DwgData, std::int32_t* DrawingNo, BSTR* CellScale, BSTR* FactorString,
    BSTR* CellType, VARIANT_BOOL* NewCell)
{
    int drawing = *DrawingNo;
    QString scale = fromBSTR(*CellScale);
    QString factor = fromBSTR(*FactorString);
    QString type = fromBSTR(*CellType);
    bool isNew = *NewCell != 0;
    if (!f.IsZorvexCell(fromBSTR(DwgData), drawing, scale, factor, type, isNew))
        return false;
    *DrawingNo = drawing;
    setBstr(CellScale, scale);
    setBstr(FactorString, factor);
    setBstr(CellType, type);
    *NewCell = isNew ? VARIANT_TRUE : VARIANT_FALSE;
    return true;
}

// An [in, out] pointer must be given; an [in] value always is.
#define ZX_PTR_OK_In(name) true
// Chosen by pasting the direction onto the name, so a further direction in the table needs its own
// macro here.
#define ZX_PTR_OK_InOut(name) (name != nullptr)

// Each x is a parameter in parentheses, so "m x" becomes a call of the macro m with type,
// direction and name. The preprocessor doesn't recurse, hence one macro for each count.
#define ZX_FE_1(m, x) m x
#define ZX_FE_2(m, x, ...) m x, ZX_FE_1(m, __VA_ARGS__)
#define ZX_FE_3(m, x, ...) m x, ZX_FE_2(m, __VA_ARGS__)
#define ZX_FE_4(m, x, ...) m x, ZX_FE_3(m, __VA_ARGS__)
#define ZX_FE_5(m, x, ...) m x, ZX_FE_4(m, __VA_ARGS__)
#define ZX_FE_6(m, x, ...) m x, ZX_FE_5(m, __VA_ARGS__)
// Yields its seventh argument. With two parameters, the list is those two followed by ZX_FE_6 down
// to ZX_FE_1, and the seventh is ZX_FE_2. The limit is six parameters; a longer member needs
// another ZX_FE_ step and a longer pick.
#define ZX_FE_PICK(_1, _2, _3, _4, _5, _6, name, ...) name
#define ZX_FOR_EACH(m, ...)                                                                                          \
    __VA_OPT__(ZX_FE_PICK(__VA_ARGS__, ZX_FE_6, ZX_FE_5, ZX_FE_4, ZX_FE_3, ZX_FE_2, ZX_FE_1)(m, __VA_ARGS__))
#define ZX_TUPLE(type, dir, name) (type, dir, name)
// Builds the parameter's type name from direction and type, so an InOut parameter of type T is
// declared as ZxInOut_T.
#define ZX_SIG(type, dir, name) Zx##dir##_##type name
#define ZX_CHECK(type, dir, name) ZX_PTR_OK_##dir(name)

// Tells Invoke that the last E_FAIL came from an exception whose text guard has stored, not from
// some other cause. It is kept per thread, so objects on different threads don't mix up their
// errors.
thread_local bool errorPending = false;

} // namespace

// Runs one operation on the form. No exception may cross a COM call, so each is caught here and
// becomes E_FAIL, its text kept for the host to fetch. The thread is checked before the form is
// touched, because the form's windows belong to the thread that created it.
template <typename F>
HRESULT TIZorvex_IF::guard(F&& Operation)
{
    if (std::this_thread::get_id() != owner_)
        return RPC_E_WRONG_THREAD;
    try {
        Operation(*form_);
        return S_OK;
    } catch (const Exception& e) {
        setErrorDescription(e.message());
    } catch (const std::exception& e) {
        setErrorDescription(QString::fromUtf8(e.what()));
    } catch (...) {
        setErrorDescription(QStringLiteral("An unexpected error ended the command."));
    }
    // A direct vtable call leaves this set, as only Invoke resets it; that is why Invoke also
    // clears it before calling.
    errorPending = true;
    return E_FAIL;
}

// The body of a member with a result. All pointers are checked before anything is written, so
// E_POINTER leaves every argument untouched. The result is cleared outside guard, so it is also
// defined when the call comes from the wrong thread. The table's op is plain text that uses the
// name f and the parameter names.
#define ZX_IMPL_R(pos, dispid, kind, vtname, comname, ret, op, ...)                                                   \
    HRESULT TIZorvex_IF::vtname(ZX_FOR_EACH(ZX_SIG, __VA_ARGS__) __VA_OPT__(, ) ZxRet_##ret retval)                  \
    {                                                                                                                 \
        const bool given[] = {retval != nullptr __VA_OPT__(, ) ZX_FOR_EACH(ZX_CHECK, __VA_ARGS__)};                  \
        for (bool ok : given)                                                                                         \
            if (!ok)                                                                                                  \
                return E_POINTER;                                                                                     \
        clearOut(retval);                                                                                             \
        return guard([&](TZorvex_IF_Adv & f) { store(retval, op); });                                                \
    }
// The same without a result. The leading true keeps the array from being empty when the member has
// no parameters, which C++ doesn't allow.
#define ZX_IMPL_V(pos, dispid, kind, vtname, comname, op, ...)                                                        \
    HRESULT TIZorvex_IF::vtname(ZX_FOR_EACH(ZX_SIG, __VA_ARGS__))                                                     \
    {                                                                                                                 \
        const bool given[] = {true __VA_OPT__(, ) ZX_FOR_EACH(ZX_CHECK, __VA_ARGS__)};                               \
        for (bool ok : given)                                                                                         \
            if (!ok)                                                                                                  \
                return E_POINTER;                                                                                     \
        return guard([&](TZorvex_IF_Adv & f) { op; });                                                              \
    }
// ZX_TUPLE leaves the parameters as bare tuples here, so that each body can expand them both as a
// signature and as pointer checks.
ZX_IIZORVEX_MEMBERS(ZX_IMPL_R, ZX_IMPL_V, ZX_TUPLE)
#undef ZX_IMPL_R
#undef ZX_IMPL_V

namespace {

// ---------------------------------------------------------------------------------------------
// Invoke: each argument slot converts one VARIANT to the vtable's type and back.

template <typename T>
struct Slot;

// The general Slot is only declared, so a vtable type without a specialization fails to compile. A
// slot's bind takes the host's VARIANT, and its arg gives the value in the form that the vtable
// method takes.
template <>
struct Slot<std::int32_t> {
    std::int32_t value = 0;
    HRESULT bind(const VARIANT& v) { return toI4(v, value); }
    std::int32_t arg() { return value; }
};

template <>
struct Slot<double> {
    double value = 0;
    HRESULT bind(const VARIANT& v) { return toR8(v, value); }
    double arg() { return value; }
};

template <>
struct Slot<VARIANT_BOOL> {
    VARIANT_BOOL value = 0;
    HRESULT bind(const VARIANT& v)
    {
        // Passes through a C++ bool so that the method sees only VARIANT_TRUE or VARIANT_FALSE,
        // whatever number the host sent.
        bool b = false;
        const HRESULT r = toBool(v, b);
        value = b ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    VARIANT_BOOL arg() { return value; }
};

template <>
struct Slot<BSTR> {
    // What the method gets: either the host's own string, borrowed for the call, or the converted
    // one below.
    BSTR value = nullptr;
    // Set only when another type had to be converted to text; this is the one string the slot
    // frees.
    BSTR owned = nullptr;
    ~Slot() { SysFreeString(owned); }
    HRESULT bind(const VARIANT& v)
    {
        if (v.vt == VT_BSTR) {
            value = v.bstrVal;
            return S_OK;
        }
        if (v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal) {
            value = *v.pbstrVal;
            return S_OK;
        }
        const HRESULT r = toBstr(v, owned);
        value = owned;
        return r;
    }
    BSTR arg() { return value; }
};

// [in, out] parameters and results: the value lives here; a by-reference argument of the same
// type gets it back.
template <typename T, VARTYPE Type>
struct PointerSlot {
    T value {};
    // Where the host wants the value back. It stays null for an argument passed by value, and the
    // changed value is then dropped.
    T* target = nullptr;
    HRESULT bindResult() { return S_OK; }
    T* arg() { return &value; }
};

template <>
struct Slot<std::int32_t*> : PointerSlot<std::int32_t, VT_I4> {
    HRESULT bind(const VARIANT& v)
    {
        // A by-reference argument must have exactly this type, since the result is written back
        // through the same pointer. A value that isn't by reference may be converted.
        if (v.vt & VT_BYREF) {
            if (v.vt != (VT_BYREF | VT_I4) || !v.plVal)
                return DISP_E_TYPEMISMATCH;
            target = v.plVal;
            value = *target;
            return S_OK;
        }
        return toI4(v, value);
    }
    void writeBack()
    {
        if (target)
            *target = value;
    }
    void result(VARIANT& r) { r = variantI4(value); }
};

template <>
struct Slot<double*> : PointerSlot<double, VT_R8> {
    HRESULT bind(const VARIANT& v)
    {
        if (v.vt & VT_BYREF) {
            if (v.vt != (VT_BYREF | VT_R8) || !v.pdblVal)
                return DISP_E_TYPEMISMATCH;
            target = v.pdblVal;
            value = *target;
            return S_OK;
        }
        return toR8(v, value);
    }
    void writeBack()
    {
        if (target)
            *target = value;
    }
    void result(VARIANT& r) { r = variantR8(value); }
};

template <>
struct Slot<VARIANT_BOOL*> : PointerSlot<VARIANT_BOOL, VT_BOOL> {
    HRESULT bind(const VARIANT& v)
    {
        if (v.vt & VT_BYREF) {
            if (v.vt != (VT_BYREF | VT_BOOL) || !v.pboolVal)
                return DISP_E_TYPEMISMATCH;
            target = v.pboolVal;
            value = *target;
            return S_OK;
        }
        bool b = false;
        const HRESULT r = toBool(v, b);
        value = b ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    void writeBack()
    {
        if (target)
            *target = value;
    }
    void result(VARIANT& r) { r = variantBool(value != 0); }
};

template <>
struct Slot<OLE_COLOR*> : PointerSlot<OLE_COLOR, VT_I4> {
    // Colors appear in the table only as results, so an argument of this type is refused.
    HRESULT bind(const VARIANT&) { return DISP_E_TYPEMISMATCH; }
    void writeBack() { }
    // Automation gets the color as a signed number with the same bits: 0x80000005 arrives as
    // -2147483643.
    void result(VARIANT& r) { r = variantI4(static_cast<std::int32_t>(value)); }
};

// Owns its string throughout, because the method may free it and put another in its place, as
// setBstr does.
template <>
struct Slot<BSTR*> : PointerSlot<BSTR, VT_BSTR> {
    ~Slot() { SysFreeString(value); }
    HRESULT bind(const VARIANT& v)
    {
        if (v.vt & VT_BYREF) {
            if (v.vt != (VT_BYREF | VT_BSTR) || !v.pbstrVal)
                return DISP_E_TYPEMISMATCH;
            target = v.pbstrVal;
            // A copy, so that the host's string survives a call that fails. It is made by length,
            // which keeps any zero characters inside the text.
            value = SysAllocStringLen(*target, SysStringLen(*target));
            return S_OK;
        }
        return toBstr(v, value);
    }
    void writeBack()
    {
        if (!target)
            return;
        // The host's old string is freed and the new one becomes the host's; clearing value keeps
        // the destructor from freeing it too.
        SysFreeString(*target);
        *target = value;
        value = nullptr;
    }
    void result(VARIANT& r)
    {
        r.vt = VT_BSTR;
        r.bstrVal = value;
        // The VARIANT owns the string now.
        value = nullptr;
    }
};

using Invoker = HRESULT (*)(IIZorvex_IF* Self, const TZxMember& Member, DISPPARAMS* Params, VARIANT* Result,
    UINT* ArgErr);

template <auto Pm>
struct MemberInvoker;

// Takes the parameter types from the vtable method itself, so the slots can't drift from its
// signature.
template <typename... A, HRESULT (IIZorvex_IF::*Pm)(A...)>
struct MemberInvoker<Pm> {
    // Binds the arguments, calls the method, then hands back the outputs. Each step runs only if
    // the one before it succeeded, so after a failed call no by-reference argument has been
    // changed.
    static HRESULT call(IIZorvex_IF* Self, const TZxMember& Member, DISPPARAMS* Params, VARIANT* Result,
        UINT* ArgErr)
    {
        constexpr std::size_t count = sizeof...(A);
        const bool hasResult = Member.Result != TZxType::None;
        const UINT given = Params ? Params->cArgs : 0;
        // Arguments can't be left out: the host must give exactly as many as the table lists. A
        // member with two parameters and a result needs 2 arguments, while its vtable method takes
        // 3, the last one for the result.
        if (given != UINT(Member.ParamCount) || count != std::size_t(Member.ParamCount) + (hasResult ? 1 : 0))
            return DISP_E_BADPARAMCOUNT;
        std::tuple<Slot<A>...> slots;
        HRESULT bound = S_OK;
        bindAll(slots, Params, given, hasResult, bound, ArgErr, std::index_sequence_for<A...> {});
        if (FAILED(bound))
            return bound;
        const HRESULT called = std::apply([&](auto&... s) { return (Self->*Pm)(s.arg()...); }, slots);
        if (FAILED(called))
            return called;
        finishAll(slots, hasResult, Result, std::index_sequence_for<A...> {});
        return called;
    }

    template <std::size_t... I>
    static void bindAll(std::tuple<Slot<A>...>& Slots, [[maybe_unused]] DISPPARAMS* Params,
        [[maybe_unused]] UINT Given, [[maybe_unused]] bool HasResult, HRESULT& Bound, [[maybe_unused]] UINT* ArgErr,
        std::index_sequence<I...>)
    {
        (bindOne<I>(std::get<I>(Slots), Params, Given, HasResult, Bound, ArgErr), ...);
    }

    template <std::size_t I, typename S>
    static void bindOne(S& Slot_, DISPPARAMS* Params, UINT Given, bool HasResult, HRESULT& Bound, UINT* ArgErr)
    {
        // The slots are bound from first to last, and the first failure stops the rest, so ArgErr
        // names the first bad argument.
        if (FAILED(Bound))
            return;
        // The last slot of a member with a result has no argument behind it; it only supplies the
        // place for the result.
        if (HasResult && I == sizeof...(A) - 1)
            return;
        // Automation passes the arguments last first.
        const UINT at = Given - 1 - UINT(I);
        // With three arguments, slot 0 reads rgvarg[2] and slot 2 reads rgvarg[0]. ArgErr reports
        // this array index, not the parameter's position.
        Bound = Slot_.bind(Params->rgvarg[at]);
        if (FAILED(Bound) && ArgErr)
            *ArgErr = at;
    }

    template <std::size_t... I>
    static void finishAll(std::tuple<Slot<A>...>& Slots, [[maybe_unused]] bool HasResult,
        [[maybe_unused]] VARIANT* Result, std::index_sequence<I...>)
    {
        (finishOne<I>(std::get<I>(Slots), HasResult, Result), ...);
    }

    template <std::size_t I, typename S>
    static void finishOne(S& Slot_, bool HasResult, VARIANT* Result)
    {
        using T = std::tuple_element_t<I, std::tuple<A...>>;
        // BSTR is itself a pointer type but here a plain input, so it is left out. The test must
        // be made at compile time, since the input slots have no result or writeBack to call.
        if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, BSTR>) {
            if (HasResult && I == sizeof...(A) - 1) {
                // A host that passes no Result drops the value; a text is then freed by its slot.
                if (Result) {
                    VariantClear(Result);
                    Slot_.result(*Result);
                }
            } else {
                Slot_.writeBack();
            }
        }
    }
};

// One function for each table row, in the same order as ZorvexMembers(), so a row number found by
// dispatch id serves for both.
const std::array<Invoker, 94>& invokers()
{
#define ZX_INV_R(pos, dispid, kind, vtname, comname, ...) &MemberInvoker<&IIZorvex_IF::vtname>::call,
#define ZX_INV_V(pos, dispid, kind, vtname, comname, ...) &MemberInvoker<&IIZorvex_IF::vtname>::call,
    static const std::array<Invoker, 94> table = {ZX_IIZORVEX_MEMBERS(ZX_INV_R, ZX_INV_V, ZX_TUPLE)};
#undef ZX_INV_R
#undef ZX_INV_V
    return table;
}

// Rows by dispatch id and kind.
struct DispatchIndex {
    // The table's dispatch ids must lie from 200 to 299, as the constructor uses them as indexes
    // without a check: id 215 goes to rows[15].
    static constexpr int First = 200;
    static constexpr int Size = 100;
    // For each id, the row numbers of its kinds, indexed by TZxKind; -1 where the id has no member
    // of that kind.
    std::array<std::array<int, 3>, Size> rows;
    QHash<QString, DISPID> byName;

    // Hosts look names up on every call: ASCII names are found without building a text, in an
    // open-addressed table keyed by a hash of the lower-case letters.
    static constexpr std::size_t Slots = 256;
    struct AsciiSlot {
        const char* name = nullptr;
        DISPID id = DISPID_UNKNOWN;
    };
    // Must keep free places, because a search for an unknown name ends only at an empty one. With
    // 94 rows at most, 256 places leave more than half empty.
    std::array<AsciiSlot, Slots> ascii;

    // Meant for ASCII only: a wider character would lose its upper bits in the cast, so lookup
    // turns those away first.
    static char lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char(c - u'A' + u'a') : char(c); }

    DispatchIndex()
    {
        for (auto& r : rows)
            r = {-1, -1, -1};
        const auto& members = ZorvexMembers();
        for (int i = 0; i < int(members.size()); ++i) {
            const TZxMember& m = members[std::size_t(i)];
            rows[std::size_t(m.Dispid - First)][std::size_t(m.Kind)] = i;
            byName.insert(QString::fromLatin1(m.Name).toCaseFolded(), m.Dispid);
            // The start value, the multiplier and the lower-casing must match those in lookup, or
            // names would be searched for in the wrong place.
            std::uint32_t h = 2166136261u;
            for (const char* c = m.Name; *c; ++c)
                h = (h ^ std::uint8_t(lower(char16_t(*c)))) * 16777619u;
            std::size_t at = h % Slots;
            // A taken place sends the name to the next one, from 255 around to 0. A property's get
            // and put rows have the same name and so share one place.
            while (ascii[at].name && std::strcmp(ascii[at].name, m.Name) != 0)
                at = (at + 1) % Slots;
            ascii[at] = {m.Name, m.Dispid};
        }
    }

    // The dispatch id of a name; DISPID_UNKNOWN when unknown.
    DISPID lookup(const OLECHAR* Name) const
    {
        std::uint32_t h = 2166136261u;
        std::size_t length = 0;
        for (const OLECHAR* c = Name; *c; ++c, ++length) {
            // Beyond ASCII, case folding may still meet a member name (the Kelvin sign is a k).
            if (*c >= 0x80)
                return lookupFolded(Name);
            h = (h ^ std::uint8_t(lower(*c))) * 16777619u;
        }
        // Starts at the place the constructor would have tried first and walks on until the name
        // matches or a place is empty.
        for (std::size_t at = h % Slots; ascii[at].name; at = (at + 1) % Slots) {
            const char* n = ascii[at].name;
            std::size_t i = 0;
            while (i < length && n[i] && lower(char16_t(n[i])) == lower(Name[i]))
                ++i;
            // Both texts must end together, otherwise a name would match a longer one that begins
            // with it.
            if (i == length && !n[i])
                return ascii[at].id;
        }
        return DISPID_UNKNOWN;
    }

    DISPID lookupFolded(const OLECHAR* Name) const
    {
        return byName.value(QString::fromUtf16(Name).toCaseFolded(), DISPID_UNKNOWN);
    }

    // Picks the row for an id by how the host calls it, or -1 when there is none. Many hosts can't
    // tell a method from a property read and set both flags: a method row wins if there is one,
    // otherwise the get row is taken. Both kinds of put lead to the same row.
    int find(DISPID Id, WORD Flags) const
    {
        if (Id < First || Id >= First + Size)
            return -1;
        const auto& r = rows[std::size_t(Id - First)];
        if (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
            return r[std::size_t(TZxKind::PropPut)];
        if ((Flags & DISPATCH_METHOD) && r[std::size_t(TZxKind::Method)] >= 0)
            return r[std::size_t(TZxKind::Method)];
        if (Flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))
            return r[std::size_t(TZxKind::PropGet)];
        return -1;
    }
};

// Built at the first call and kept for the life of the process.
const DispatchIndex& dispatchIndex()
{
    static const DispatchIndex index;
    return index;
}


} // namespace

// ---------------------------------------------------------------------------------------------
// TIZorvex_IF

TIZorvex_IF::TIZorvex_IF(std::unique_ptr<TZorvex_IF_Adv> Form)
    : owner_(std::this_thread::get_id())
    , form_(std::move(Form))
{
    // Counted so that the module stays loaded while the object lives; the destructor gives this
    // back.
    ModuleLock::lock();
}

TIZorvex_IF::~TIZorvex_IF()
{
    if (events_)
        events_->Release();
    // Destroyed by hand, not left to the member's own destructor, which would run only after the
    // unlock below, when the module may already be free to unload.
    form_.reset();
    ModuleLock::unlock();
}

HRESULT TIZorvex_IF::QueryInterface(REFIID Iid, void** Object)
{
    if (!Object)
        return E_POINTER;
    // All three ids give the same pointer. COM requires this of IUnknown, as hosts compare those
    // pointers to tell whether two interfaces belong to one object.
    if (Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == IID_IIZorvex_IF) {
        *Object = static_cast<IIZorvex_IF*>(this);
        AddRef();
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

ULONG TIZorvex_IF::AddRef()
{
    return ++refs_;
}

ULONG TIZorvex_IF::Release()
{
    // The count is copied first, since refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT TIZorvex_IF::GetTypeInfoCount(UINT* Count)
{
    // A count of 0 tells hosts that there is no type information, so they go by GetIDsOfNames.
    if (!Count)
        return E_POINTER;
    *Count = 0;
    return S_OK;
}

HRESULT TIZorvex_IF::GetTypeInfo(UINT, LCID, ITypeInfo** Info)
{
    if (Info)
        *Info = nullptr;
    return E_NOTIMPL;
}

// The first name is the member, the others are its parameters, whose ids are their positions
// counted from 0. An unknown parameter makes the call fail as a whole, but the names that were
// found keep their ids.
HRESULT TIZorvex_IF::GetIDsOfNames(REFIID, const OLECHAR* const* Names, UINT Count, LCID, DISPID* Ids)
{
    if (!Names || !Ids)
        return E_POINTER;
    if (Count == 0)
        return S_OK;
    for (UINT i = 0; i < Count; ++i)
        Ids[i] = DISPID_UNKNOWN;
    if (!Names[0])
        return DISP_E_UNKNOWNNAME;
    const DISPID found = dispatchIndex().lookup(Names[0]);
    if (found == DISPID_UNKNOWN)
        return DISP_E_UNKNOWNNAME;
    Ids[0] = found;
    HRESULT result = S_OK;
    for (UINT i = 1; i < Count; ++i) {
        const QString param = Names[i] ? QString::fromUtf16(Names[i]) : QString();
        bool known = false;
        // A property's get and put rows share one id and may list different parameters, so every
        // row with the id is searched and the first match counts.
        for (const TZxMember& m : ZorvexMembers()) {
            if (m.Dispid != Ids[0])
                continue;
            for (int p = 0; p < m.ParamCount && !known; ++p) {
                if (param.compare(QLatin1String(m.Params[std::size_t(p)].Name), Qt::CaseInsensitive) == 0) {
                    Ids[i] = p;
                    known = true;
                }
            }
        }
        if (!known)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT TIZorvex_IF::Invoke(DISPID Member, REFIID, LCID, WORD Flags, DISPPARAMS* Params, VARIANT* Result,
    EXCEPINFO* Excep, UINT* ArgErr)
{
    // Checked here as well as in guard, so that a call from another thread is turned away before
    // its arguments are converted.
    if (std::this_thread::get_id() != owner_)
        return RPC_E_WRONG_THREAD;
    const int row = dispatchIndex().find(Member, Flags);
    if (row < 0)
        return DISP_E_MEMBERNOTFOUND;
    const TZxMember& m = ZorvexMembers()[std::size_t(row)];
    DISPPARAMS none;
    if (!Params)
        Params = &none;
    if (Params->cArgs > 0 && !Params->rgvarg)
        return E_INVALIDARG;
    if (Params->cNamedArgs > 0) {
        // The one named argument accepted is the new value in a property put, which Automation
        // marks with DISPID_PROPERTYPUT.
        if (m.Kind != TZxKind::PropPut || Params->cNamedArgs != 1 || !Params->rgdispidNamedArgs
            || Params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_NONAMEDARGS;
    }
    // Emptied before the call, so a failed one leaves no old value behind.
    if (Result)
        VariantClear(Result);
    errorPending = false;
    const HRESULT r = invokers()[std::size_t(row)](this, m, Params, Result, ArgErr);
    // Only an exception caught by guard becomes DISP_E_EXCEPTION with a text; other failures, such
    // as a wrong argument count, go back as they are. Without Excep the host still gets the code.
    if (r == E_FAIL && errorPending) {
        errorPending = false;
        if (Excep) {
            clearExcepInfo(Excep);
            Excep->scode = E_FAIL;
            Excep->bstrSource = toBSTR(QString::fromLatin1(ZorvexProgID));
            Excep->bstrDescription = toBSTR(errorDescription());
        }
        return DISP_E_EXCEPTION;
    }
    return r;
}

void TIZorvex_IF::ConnectEvents(IUnknown* Sink)
{
    // The new sink is taken before the old one is let go, so connecting the same sink again can't
    // drop its last reference. Null disconnects.
    if (Sink)
        Sink->AddRef();
    if (events_)
        events_->Release();
    events_ = Sink;
}

// ---------------------------------------------------------------------------------------------
// The class factory

HRESULT TZorvexClassFactory::QueryInterface(REFIID Iid, void** Object)
{
    if (!Object)
        return E_POINTER;
    if (Iid == IID_IUnknown || Iid == IID_IClassFactory) {
        *Object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

// The factory is one static object that is never deleted, so its counts are constants and
// QueryInterface adds no reference.
ULONG TZorvexClassFactory::AddRef()
{
    return 2;
}

ULONG TZorvexClassFactory::Release()
{
    return 1;
}

HRESULT TZorvexClassFactory::CreateInstance(IUnknown* Outer, REFIID Iid, void** Object)
{
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    if (Outer)
        return CLASS_E_NOAGGREGATION;
    try {
        if (!QCoreApplication::instance()) {
            // A host without Qt: the control's windows need an application on this thread.
            static int argc = 1;
            // QApplication keeps references to argc and argv for as long as it lives, so they are
            // static too. The application is never deleted and serves all later controls.
            static char name[] = "Zorvex";
            static char* argv[] = {name, nullptr};
            static QApplication* application = new QApplication(argc, argv);
            Q_UNUSED(application);
        }
        auto* control = new TIZorvex_IF(std::make_unique<TZorvex_IF_Adv>(std::make_unique<TZorvexWindowDigitizer>()));
        const HRESULT r = control->QueryInterface(Iid, Object);
        // Gives up the reference held since creation. If the interface was granted, the host's
        // reference keeps the control alive; if not, this was the last one and the control is
        // deleted.
        control->Release();
        return r;
    } catch (const Exception& e) {
        setErrorDescription(e.message());
    } catch (const std::exception& e) {
        setErrorDescription(QString::fromUtf8(e.what()));
    }
    return E_FAIL;
}

// Lets a host keep the module loaded while it holds no control; each lock must be paired with an
// unlock.
HRESULT TZorvexClassFactory::LockServer(bool Lock)
{
    if (Lock)
        ModuleLock::lock();
    else
        ModuleLock::unlock();
    return S_OK;
}

HRESULT ZorvexGetClassObject(REFCLSID Clsid, REFIID Iid, void** Object)
{
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    // Object is already null at this point, so a host that asks for another class gets no stray
    // pointer along with the error.
    if (!(Clsid == CLSID_IZorvex_IF))
        return CLASS_E_CLASSNOTAVAILABLE;
    static TZorvexClassFactory factory;
    return factory.QueryInterface(Iid, Object);
}

} // namespace zorvex
