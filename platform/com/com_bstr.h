#pragma once

#include <QString>

#include <cstdint>

namespace zorvex::com {

// An automation string: UTF-16, length-prefixed (bytes, in the four bytes before the first
// character), zero-terminated, and allocated and freed only by these functions. The empty
// pointer is a valid empty string.
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* Text);
BSTR SysAllocStringLen(const OLECHAR* Text, std::uint32_t Length);
void SysFreeString(BSTR Text);
std::uint32_t SysStringLen(BSTR Text);
std::uint32_t SysStringByteLen(BSTR Text);

BSTR toBSTR(const QString& Text);
// A copy; embedded NULs and lone surrogates are kept as they are.
QString fromBSTR(BSTR Text);

// Owns one BSTR and frees it.
class BStr {
public:
    BStr() = default;
    explicit BStr(const QString& Text)
        : value_(toBSTR(Text))
    {
    }
    ~BStr() { SysFreeString(value_); }
    BStr(const BStr&) = delete;
    BStr& operator=(const BStr&) = delete;

    BSTR get() const { return value_; }
    BSTR* out()
    {
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    QString text() const { return fromBSTR(value_); }

private:
    BSTR value_ = nullptr;
};

} // namespace zorvex::com
