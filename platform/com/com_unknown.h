#pragma once

#include "platform/com/com_guid.h"
#include "platform/com/com_result.h"
#include "platform/com/com_variant.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace zorvex::com {

using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 8;

// Arguments as automation passes them: the last one first; a property put names its value
// DISPID_PROPERTYPUT.
struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// What a failed member reports; the strings belong to the receiver (see clearExcepInfo).
struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    ULONG dwHelpContext = 0;
    HRESULT scode = S_OK;
};
void clearExcepInfo(EXCEPINFO* Info);

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID Iid, void** Object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class ITypeInfo;

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* Count) = 0;
    virtual HRESULT GetTypeInfo(UINT Index, LCID Locale, ITypeInfo** Info) = 0;
    // Names compare without regard to case. Names after the first are the member's parameters.
    virtual HRESULT GetIDsOfNames(REFIID Iid, const OLECHAR* const* Names, UINT Count, LCID Locale, DISPID* Ids) = 0;
    virtual HRESULT Invoke(DISPID Member, REFIID Iid, LCID Locale, WORD Flags, DISPPARAMS* Params, VARIANT* Result,
        EXCEPINFO* Excep, UINT* ArgErr)
        = 0;

protected:
    ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* Outer, REFIID Iid, void** Object) = 0;
    virtual HRESULT LockServer(bool Lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The description of the last failure on this thread, as an error-info object would carry it.
void setErrorDescription(const QString& Text);
QString errorDescription();

// Counts live objects and server locks, for DllCanUnloadNow.
class ModuleLock {
public:
    static void lock() { count_.fetch_add(1); }
    static void unlock() { count_.fetch_sub(1); }
    static long count() { return count_.load(); }

private:
    static inline std::atomic<long> count_ {0};
};

} // namespace zorvex::com
