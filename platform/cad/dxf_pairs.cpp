/*
 * Turns the value text of DXF pairs into numbers and compares names without regard to case. Both
 * number readers first drop leading blanks and a plus sign, which from_chars does not accept, and
 * return the caller's default when no number can be read.
 */
#include "platform/cad/dxf_pairs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace zorvex::cad {

namespace {

std::string_view number(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    return s;
}

} // namespace

double dxfReal(std::string_view s, double def)
{
    s = number(s);
    double v = def;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // For "1,5" the first parse stops at the comma with 1, and the copy "1.5" then gives the whole
    // value.
    if (r.ec == std::errc() && r.ptr != s.data() + s.size() && *r.ptr == ',' && s.size() < 64) {
        // Some programs write a comma for the decimal point.
        char copy[64];
        std::replace_copy(s.begin(), s.end(), copy, ',', '.');
        r = std::from_chars(copy, copy + s.size(), v);
    }
    // from_chars also reads "inf" and "nan", so success alone is not enough.
    if (r.ec != std::errc() || !std::isfinite(v))
        return def;
    return v;
}

int dxfInt(std::string_view s, int def)
{
    s = number(s);
    long long v = def;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc())
        return def;
    return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

bool dxfEqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace zorvex::cad
