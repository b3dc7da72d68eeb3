#pragma once

#include "com_control/zorvex_interface.h"

#include <atomic>
#include <memory>
#include <thread>

namespace zorvex {

class TZorvex_IF_Adv;

// The control object: the dual interface over the control form. Every member runs on the thread
// that created the object (others are refused with RPC_E_WRONG_THREAD); an exception that escapes
// the form operation becomes E_FAIL with its message as the error description (through Invoke,
// DISP_E_EXCEPTION with the message in EXCEPINFO), and the object stays usable.
class TIZorvex_IF final : public IIZorvex_IF {
public:
    explicit TIZorvex_IF(std::unique_ptr<TZorvex_IF_Adv> Form);

    com::HRESULT QueryInterface(com::REFIID Iid, void** Object) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;

    com::HRESULT GetTypeInfoCount(com::UINT* Count) override;
    com::HRESULT GetTypeInfo(com::UINT Index, com::LCID Locale, com::ITypeInfo** Info) override;
    com::HRESULT GetIDsOfNames(com::REFIID Iid, const com::OLECHAR* const* Names, com::UINT Count,
        com::LCID Locale, com::DISPID* Ids) override;
    com::HRESULT Invoke(com::DISPID Member, com::REFIID Iid, com::LCID Locale, com::WORD Flags,
        com::DISPPARAMS* Params, com::VARIANT* Result, com::EXCEPINFO* Excep, com::UINT* ArgErr) override;

#define ZX_DECL_PARAM(type, dir, name) Zx##dir##_##type name
#define ZX_DECL_R(pos, dispid, kind, vtname, comname, ret, op, ...)                                                   \
    com::HRESULT vtname(__VA_ARGS__ __VA_OPT__(, ) ZxRet_##ret retval) override;
#define ZX_DECL_V(pos, dispid, kind, vtname, comname, op, ...) com::HRESULT vtname(__VA_ARGS__) override;
    ZX_IIZORVEX_MEMBERS(ZX_DECL_R, ZX_DECL_V, ZX_DECL_PARAM)
#undef ZX_DECL_R
#undef ZX_DECL_V
#undef ZX_DECL_PARAM

    // The host's event sink: kept, never called (the control raises no events).
    void ConnectEvents(com::IUnknown* Sink);

    TZorvex_IF_Adv& Form() { return *form_; }

    // Runs F on the form inside the safe-call frame.
    template <typename F>
    com::HRESULT guard(F&& Operation);

private:
    ~TIZorvex_IF();

    std::atomic<com::ULONG> refs_ {1};
    std::thread::id owner_;
    std::unique_ptr<TZorvex_IF_Adv> form_;
    com::IUnknown* events_ = nullptr;
};

// Creates the control: the QApplication first when the process has none.
class TZorvexClassFactory final : public com::IClassFactory {
public:
    com::HRESULT QueryInterface(com::REFIID Iid, void** Object) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;
    com::HRESULT CreateInstance(com::IUnknown* Outer, com::REFIID Iid, void** Object) override;
    com::HRESULT LockServer(bool Lock) override;
};

com::HRESULT ZorvexGetClassObject(com::REFCLSID Clsid, com::REFIID Iid, void** Object);

} // namespace zorvex
