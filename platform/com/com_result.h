/*
 * Defines the status codes that calls return and the tests for them. The sign bit alone separates
 * failure from success.
 */
#pragma once

#include <cstdint>

namespace zorvex::com {

using HRESULT = std::int32_t;

// Lets codes be written in their usual unsigned hex form: 0x80004005 does not fit a positive int32
// and becomes -2147467259.
constexpr HRESULT hr(std::uint32_t Code)
{
    return static_cast<HRESULT>(Code);
}

constexpr HRESULT S_OK = 0;
// A success code other than zero, so SUCCEEDED accepts it while a comparison with S_OK does not.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hr(0x80004001);
constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
constexpr HRESULT E_POINTER = hr(0x80004003);
constexpr HRESULT E_FAIL = hr(0x80004005);
constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
constexpr HRESULT E_INVALIDARG = hr(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = hr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
constexpr HRESULT SELFREG_E_CLASS = hr(0x80040201);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hr(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hr(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = hr(0x80020007);
constexpr HRESULT DISP_E_EXCEPTION = hr(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = hr(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hr(0x8002000E);
constexpr HRESULT RPC_E_WRONG_THREAD = hr(0x8001010E);

constexpr bool SUCCEEDED(HRESULT Value)
{
    return Value >= 0;
}
constexpr bool FAILED(HRESULT Value)
{
    return Value < 0;
}

} // namespace zorvex::com
