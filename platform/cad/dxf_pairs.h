#pragma once

#include <string_view>

// The group pairs a DXF file is made of, and the values they hold.
namespace zorvex::cad {

// One group: its code and its value line as stored (without the line break).
struct DxfPair {
    int code;
    std::string_view value;
};

// A real value (a comma taken for the decimal point); `def` when the text is none or not finite.
double dxfReal(std::string_view s, double def = 0);
// An integer value, clamped to 32 bits; `def` when the text is none.
int dxfInt(std::string_view s, int def = 0);
// The value without the blanks around it.
inline std::string_view dxfTrimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}
bool dxfEqualsNoCase(std::string_view a, std::string_view b);

} // namespace zorvex::cad
