#pragma once

#include "com_control/zorvex_members.h"
#include "platform/com/com_unknown.h"

#include <array>
#include <cstdint>

namespace zorvex {

// Identifiers of the control's type library, interfaces and coclass.
extern const com::GUID LIBID_Zorvex;
extern const com::IID IID_IIZorvex_IF;
extern const com::IID IID_IIZorvex_IFEvents;
extern const com::CLSID CLSID_IZorvex_IF;
inline constexpr const char* ZorvexProgID = "Zorvex.IZorvex_IF";
inline constexpr const char* ZorvexInterfaceHelp = "Dispatch interface for IZorvex_IF Control";

// Parameter and result types of the interface's members.
enum class TZxType : std::uint8_t { None, I4, R8, BSTR, BOOL, COLOR };
enum class TZxDir : std::uint8_t { In, InOut };
enum class TZxKind : std::uint8_t { Method, PropGet, PropPut };

// The C++ types the vtable passes.
using ZxIn_I4 = std::int32_t;
using ZxInOut_I4 = std::int32_t*;
using ZxIn_R8 = double;
using ZxInOut_R8 = double*;
using ZxIn_BSTR = com::BSTR;
using ZxInOut_BSTR = com::BSTR*;
using ZxIn_BOOL = com::VARIANT_BOOL;
using ZxInOut_BOOL = com::VARIANT_BOOL*;
using ZxRet_I4 = std::int32_t*;
using ZxRet_R8 = double*;
using ZxRet_BSTR = com::BSTR*;
using ZxRet_BOOL = com::VARIANT_BOOL*;
using ZxRet_COLOR = com::OLE_COLOR*;

struct TZxParam {
    TZxType Type;
    TZxDir Dir;
    const char* Name;
};

struct TZxMember {
    int Position;
    com::DISPID Dispid;
    TZxKind Kind;
    const char* Name;
    TZxType Result;
    int ParamCount;
    std::array<TZxParam, 6> Params;
};

// The dual interface: IDispatch's seven members, then the table's in order.
class IIZorvex_IF : public com::IDispatch {
public:
#define ZX_VT_PARAM(type, dir, name) Zx##dir##_##type name
#define ZX_VT_R(pos, dispid, kind, vtname, comname, ret, op, ...)                                                     \
    virtual com::HRESULT vtname(__VA_ARGS__ __VA_OPT__(, ) ZxRet_##ret retval) = 0;
#define ZX_VT_V(pos, dispid, kind, vtname, comname, op, ...) virtual com::HRESULT vtname(__VA_ARGS__) = 0;
    ZX_IIZORVEX_MEMBERS(ZX_VT_R, ZX_VT_V, ZX_VT_PARAM)
#undef ZX_VT_R
#undef ZX_VT_V
#undef ZX_VT_PARAM

protected:
    ~IIZorvex_IF() = default;
};

// The member table in vtable order.
const std::array<TZxMember, 94>& ZorvexMembers();

} // namespace zorvex
