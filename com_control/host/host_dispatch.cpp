/*
 * Finds the control's library through the registry, loads it, and drives the object it makes
 * through IDispatch alone. A successful create comes before any call; until then dispid gives
 * DISPID_UNKNOWN and invoke refuses. call and put look the name up and hand over to invoke, which
 * turns the argument order round and puts a failure into words. The shortcuts text, real and
 * putText are built on those two and clear the VARIANTs they make, while arguments handed to call,
 * put or invoke stay the caller's to clear.
 */
#include "com_control/host/host_dispatch.h"

#include "platform/com/com_guid.h"
#include "platform/registry/registry_store.h"

#include <dlfcn.h>

#include <algorithm>

namespace zorvex::host {

using namespace com;

namespace {

const char* const ControlClsid = "{3B7C1D42-9A0E-4F65-B2D8-6C4E1A9F3057}";

using GetClassObjectFn = HRESULT (*)(const CLSID*, const IID*, void**);
using RegisterFn = HRESULT (*)();

// Pads to eight hex digits, so a type mismatch reads 0x80020005. toUpper raises the prefix along
// with the digits, which is why 0X is turned back into 0x afterwards.
QString resultText(HRESULT Result)
{
    return QStringLiteral("0x%1").arg(quint32(Result), 8, 16, QLatin1Char('0')).toUpper().replace(
        QLatin1String("0X"), QLatin1String("0x"));
}

// What a failed call means, in words: Position counts the arguments from 1 in the order given.
QString callFailure(const QString& Name, WORD Flags, HRESULT Result, UINT Given, UINT ArgErr)
{
    const QString member = Name.isEmpty() ? QStringLiteral("The member") : Name;
    // COM reports the index in the reversed array, so it is counted back from the end: of three
    // arguments, ArgErr 2 is the first one given and ArgErr 0 the third.
    const UINT position = Given - ArgErr;
    // invoke starts ArgErr at the largest UINT, so an index the control did not set is not below
    // Given and the sentence leaves the position out; the wrapped number in position is then not
    // used.
    const bool positioned = ArgErr < Given;
    switch (Result) {
    case DISP_E_MEMBERNOTFOUND:
        return (Flags & DISPATCH_PROPERTYPUT)
            ? QStringLiteral("%1 cannot be written: the control has no property of that name to set.").arg(member)
            : QStringLiteral("%1 cannot be called or read: the control has no method or property of that name.")
                  .arg(member);
    case DISP_E_UNKNOWNNAME:
        return QStringLiteral("The control has no member named %1.").arg(member);
    case DISP_E_TYPEMISMATCH:
        return positioned ? QStringLiteral("Argument %1 of %2 has the wrong type.").arg(position).arg(member)
                          : QStringLiteral("An argument of %1 has the wrong type.").arg(member);
    case DISP_E_OVERFLOW:
        return positioned ? QStringLiteral("Argument %1 of %2 is out of range.").arg(position).arg(member)
                          : QStringLiteral("An argument of %1 is out of range.").arg(member);
    case DISP_E_PARAMNOTFOUND:
        return positioned ? QStringLiteral("Argument %1 of %2 is missing.").arg(position).arg(member)
                          : QStringLiteral("An argument of %1 is missing.").arg(member);
    case DISP_E_BADPARAMCOUNT:
        return QStringLiteral("%1 does not take %2 argument(s).").arg(member).arg(Given);
    default:
        return QStringLiteral("The call of %1 failed with %2.").arg(member, resultText(Result));
    }
}

} // namespace

TZorvexHostControl::~TZorvexHostControl()
{
    release();
}

void TZorvexHostControl::release()
{
    // Clearing the pointer makes a second release harmless, as when the destructor runs after an
    // explicit one, and makes created() answer false.
    if (dispatch_) {
        dispatch_->Release();
        dispatch_ = nullptr;
    }
    // The library stays loaded: Qt objects it made may outlive the control until exit.
}

QString TZorvexHostControl::registeredLibrary()
{
    // A missing key or value comes back as an empty text, which create reports as a control that
    // is not registered.
    const RegistryStore classes(RegRoot::ClassesRoot);
    return classes
        .readString(QStringLiteral("CLSID\\") + QLatin1String(ControlClsid) + QStringLiteral("\\InprocServer32"),
            QString())
        .value_or(QString());
}

bool TZorvexHostControl::registerLibrary(const QString& Library, QString& Error)
{
    // RTLD_NOW resolves the library's symbols here, so a missing dependency is reported with
    // dlerror's text at once and not in the middle of a later call.
    void* handle = dlopen(Library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    auto reg = reinterpret_cast<RegisterFn>(dlsym(handle, "DllRegisterServer"));
    if (!reg) {
        Error = QStringLiteral("%1 is not the control's library: it has no DllRegisterServer.").arg(Library);
        return false;
    }
    const HRESULT r = reg();
    if (FAILED(r)) {
        Error = QStringLiteral("DllRegisterServer failed with %1.").arg(resultText(r));
        return false;
    }
    return true;
}

bool TZorvexHostControl::create(QString& Error)
{
    const QString library = registeredLibrary();
    if (library.isEmpty()) {
        Error = QStringLiteral("The control is not registered; run zorvex-host --register <libZorvex.so> first.");
        return false;
    }
    library_ = dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        Error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(library_, "DllGetClassObject"));
    if (!getClassObject) {
        Error = QStringLiteral("%1 has no DllGetClassObject.").arg(library);
        return false;
    }
    const CLSID clsid = makeGuid(ControlClsid);
    IClassFactory* factory = nullptr;
    HRESULT r = getClassObject(&clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(r) || !factory) {
        Error = QStringLiteral("DllGetClassObject failed with %1.").arg(resultText(r));
        return false;
    }
    // On success dispatch_ holds the one reference that release gives back.
    r = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch_));
    // The factory is needed for this one object, so it is released before the result is looked at,
    // on success and failure alike.
    factory->Release();
    // Success without an object counts as a failure too, and the pointer is cleared so that
    // created() stays false.
    if (FAILED(r) || !dispatch_) {
        Error = QStringLiteral("Creating the control failed with %1.").arg(resultText(r));
        dispatch_ = nullptr;
        return false;
    }
    return true;
}

DISPID TZorvexHostControl::dispid(const QString& Name)
{
    if (!dispatch_)
        return DISPID_UNKNOWN;
    // Kept in a local because names holds a bare pointer into it, which must last through
    // GetIDsOfNames.
    const std::u16string name = Name.toStdU16String();
    const OLECHAR* names[] = {name.c_str()};
    // The result of the lookup is not examined: a name that is not found is known by the id still
    // being DISPID_UNKNOWN.
    DISPID id = DISPID_UNKNOWN;
    dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id);
    return id;
}

bool TZorvexHostControl::invoke(
    DISPID Id, WORD Flags, std::vector<VARIANT>& Args, VARIANT* Result, QString& Error, const QString& Name)
{
    if (!dispatch_) {
        Error = QStringLiteral("The control has not been created.");
        return false;
    }
    // Dispatch arguments go last first: A, B, C are passed as C, B, A. By-reference entries still
    // point at the caller's storage, so what the control writes there is seen through Args.
    std::vector<VARIANT> reversed(Args.rbegin(), Args.rend());
    DISPPARAMS params;
    params.rgvarg = reversed.data();
    params.cArgs = UINT(reversed.size());
    // A property write has to mark its new value as the named argument DISPID_PROPERTYPUT. After
    // the reversal that is element 0, so the value is the last of Args: an index and a text write
    // the text at that index.
    DISPID named = DISPID_PROPERTYPUT;
    if (Flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    EXCEPINFO excep;
    UINT argErr = UINT(-1);
    const HRESULT r = dispatch_->Invoke(Id, IID_NULL, 0x409, Flags, &params, Result, &excep, &argErr);
    // An exception carries the control's own description, which is passed on as it is; other
    // failures get their sentence from callFailure. The strings in excep are freed on both ways
    // out.
    if (r == DISP_E_EXCEPTION) {
        Error = fromBSTR(excep.bstrDescription);
        clearExcepInfo(&excep);
        return false;
    }
    clearExcepInfo(&excep);
    if (FAILED(r)) {
        Error = callFailure(Name, Flags, r, params.cArgs, argErr);
        return false;
    }
    return true;
}

bool TZorvexHostControl::call(const QString& Name, std::vector<VARIANT>& Args, VARIANT& Result, QString& Error)
{
    const DISPID id = dispid(Name);
    if (id == DISPID_UNKNOWN) {
        Error = QStringLiteral("The control has no member named %1.").arg(Name);
        return false;
    }
    // Both flags are given because a script names a member without saying whether it is a method
    // or a property to read.
    return invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, Args, &Result, Error, Name);
}

bool TZorvexHostControl::put(const QString& Name, std::vector<VARIANT>& Args, QString& Error)
{
    const DISPID id = dispid(Name);
    if (id == DISPID_UNKNOWN) {
        Error = QStringLiteral("The control has no member named %1.").arg(Name);
        return false;
    }
    return invoke(id, DISPATCH_PROPERTYPUT, Args, nullptr, Error, Name);
}

// A failed call and a value variantText cannot show both come back as an empty text; a caller that
// must tell them apart uses call.
QString TZorvexHostControl::text(const QString& Name)
{
    std::vector<VARIANT> none;
    VARIANT result;
    QString error;
    QString value;
    if (call(Name, none, result, error))
        value = variantText(result);
    VariantClear(&result);
    return value;
}

double TZorvexHostControl::real(const QString& Name)
{
    std::vector<VARIANT> none;
    VARIANT result;
    QString error;
    double value = 0;
    // Only a VT_R8 is taken, with no conversion: an integer result gives 0, just as a failed call
    // does.
    if (call(Name, none, result, error) && result.vt == VT_R8)
        value = result.dblVal;
    VariantClear(&result);
    return value;
}

bool TZorvexHostControl::putText(const QString& Name, const QString& Value, QString& Error)
{
    std::vector<VARIANT> args {variantBstr(Value)};
    const bool ok = put(Name, args, Error);
    // The text made for the argument belongs to this method, so it is freed whether or not the
    // write succeeded.
    VariantClear(&args[0]);
    return ok;
}

QString variantText(const VARIANT& Value)
{
    VARIANT v = Value;
    // Reads through the pointer, so an argument passed by reference shows what the control left in
    // it.
    if (v.vt & VT_BYREF) {
        switch (v.vt & ~VT_BYREF) {
        case VT_I4:
            return QString::number(*v.plVal);
        case VT_R8:
            return QString::number(*v.pdblVal, 'g', 15);
        case VT_BOOL:
            return *v.pboolVal ? QStringLiteral("True") : QStringLiteral("False");
        case VT_BSTR:
            return fromBSTR(*v.pbstrVal);
        default:
            return QString();
        }
    }
    switch (v.vt) {
    case VT_I4:
        return QString::number(v.lVal);
    case VT_R8:
        // Fifteen significant digits print 0.1 as 0.1, without the binary tail that seventeen
        // would show.
        return QString::number(v.dblVal, 'g', 15);
    case VT_BOOL:
        return v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
    case VT_BSTR:
        return fromBSTR(v.bstrVal);
    default:
        return QString();
    }
}

} // namespace zorvex::host
