#pragma once

#include "platform/com/com_bstr.h"
#include "platform/com/com_result.h"

#include <cstdint>

namespace zorvex::com {

using VARTYPE = std::uint16_t;
// True is -1, false 0.
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
// A Windows colour value, 0x00BBGGRR.
using OLE_COLOR = std::uint32_t;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UI4 = 19,
    VT_BYREF = 0x4000,
};

// The automation value. A by-reference value points at the caller's storage, which an in/out
// argument writes back to.
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        std::int16_t iVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        std::int16_t* piVal;
        std::int32_t* plVal;
        std::uint32_t* pulVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
    };
    VARIANT()
        : dblVal(0)
    {
    }
};

void VariantInit(VARIANT* Value);
// Frees an owned string and leaves the value empty; by-reference values own nothing.
HRESULT VariantClear(VARIANT* Value);
HRESULT VariantCopy(VARIANT* Dest, const VARIANT* Source);

VARIANT variantI4(std::int32_t Value);
VARIANT variantR8(double Value);
VARIANT variantBool(bool Value);
// Owns a new string: clear it after use.
VARIANT variantBstr(const QString& Text);
VARIANT variantRef(std::int32_t* Value);
VARIANT variantRef(double* Value);
VARIANT variantRef(BSTR* Value);
VARIANT variantBoolRef(VARIANT_BOOL* Value);

// The value a VARIANT holds, a by-reference one read through its pointer, as the type asked for
// (the automation coercions: numbers between each other, Booleans as -1/0, texts parsed with
// "." and numbers written with it). DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it does not go.
HRESULT toI4(const VARIANT& Value, std::int32_t& Out);
HRESULT toR8(const VARIANT& Value, double& Out);
HRESULT toBool(const VARIANT& Value, bool& Out);
// A new string the caller frees.
HRESULT toBstr(const VARIANT& Value, BSTR& Out);

} // namespace zorvex::com
