#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace zorvex::com {

// A 128-bit interface or class identifier in the Windows field layout.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry stores it.
QString guidToString(const GUID& Id);
// Accepts the braced form in either case; nothing for anything else.
std::optional<GUID> guidFromString(const QString& Text);
// For constants written in the source: the braced form, which must be valid.
GUID makeGuid(const char* Text);

extern const IID IID_NULL;
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IClassFactory;

} // namespace zorvex::com
