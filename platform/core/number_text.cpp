/*
 * Turns numbers into stored text and back without regard to the C locale, and converts reals to
 * integers by clamping where a plain cast would overflow. The formatting functions work on a
 * decimal expansion of 15 or 17 significant digits and do the final rounding and point placement
 * on those digits. formatFixedChars() first tries the integer arithmetic of smallFixedChars() and
 * takes the general way when that declines. The parsers store a result only on success, which lets
 * parseIntDef() and parseRealDef() supply a default.
 */
#include "platform/core/number_text.h"

#include "platform/core/number_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace zorvex {

namespace {

// Decimal digits of |value| rounded to `significant` digits: value = d.ddd × 10^exponent.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// Asks to_chars for scientific notation and takes it apart: 12.5 with 15 digits gives
// "125000000000000" and exponent 1. The sign is dropped, so callers add it themselves. A failed
// conversion leaves digits empty.
DecimalDigits decimalDigits(double value, int significant)
{
    // to_chars never looks at the C locale, so a comma locale cannot leak into stored texts.
    char buffer[64];
    const auto [end, ec] = std::to_chars(
        buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, significant - 1);
    DecimalDigits result;
    if (ec != std::errc())
        return result;
    const char* p = buffer;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            result.digits.push_back(*p);
    }
    if (p < end && *p == 'e') {
        int exponent = 0;
        const char* q = p + 1;
        // from_chars reads a minus sign but rejects a plus, so the plus of "e+01" is skipped.
        if (q < end && *q == '+')
            ++q;
        std::from_chars(q, end, exponent);
        result.exponent = exponent;
    }
    return result;
}

void stripTrailingZeros(std::string& digits)
{
    // At least one digit stays, so callers may read digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

// Up to 15 significant digits without trailing zeros, in plain notation for exponents -5 to 14 and
// with "E" outside: 1234.5 stays "1234.5", while 0.000001 becomes "1E-6".
QString formatGeneral(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Negative zero compares equal to zero, so it is written without a sign.
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers of up to 15 digits are their own 15-digit expansion.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // The largest double stands for an unset bound in every new takeoff cell.
    if (std::fabs(value) == std::numeric_limits<double>::max())
        return value > 0 ? QStringLiteral("1.79769313486232E308") : QStringLiteral("-1.79769313486232E308");

    DecimalDigits d = decimalDigits(value, 15);
    stripTrailingZeros(d.digits);
    std::string out;
    if (value < 0)
        out.push_back('-');

    if (d.exponent >= -5 && d.exponent <= 14) {
        if (d.exponent >= 0) {
            const std::size_t intDigits = static_cast<std::size_t>(d.exponent) + 1;
            // A fraction can vanish in the rounding to 15 digits: 2.9999999999999996 becomes the
            // single digit "3". Zeros stripped from the whole part are put back here.
            if (d.digits.size() <= intDigits) {
                out += d.digits;
                out.append(intDigits - d.digits.size(), '0');
            } else {
                // For 1234.5 the digits are "12345" and the exponent is 3, so four digits go
                // before the point.
                out += d.digits.substr(0, intDigits);
                out.push_back('.');
                out += d.digits.substr(intDigits);
            }
        } else {
            out += "0.";
            // An exponent of -5 needs four zeros after the point: 0.00001234 is "0." + "0000" +
            // "1234".
            out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
            out += d.digits;
        }
    } else {
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            out.push_back('.');
            out += d.digits.substr(1);
        }
        out.push_back('E');
        out += std::to_string(d.exponent);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

namespace {

// Fixed text of a value with at most three decimals and below 1E13, worked out in integers: the
// 17-digit expansion is |value|·10^s rounded half to even (as to_chars rounds it), then the kept
// digits are rounded at the first dropped digit. Exactly the general way's text, at a fraction of
// its cost (coordinates are written by the million). False outside that range.
bool smallFixedChars(double value, int decimals, char* Out, int& Length)
{
    const double a = std::fabs(value);
    // NaN and infinity fail the comparison, and zero has no logarithm, so these go the general way
    // too.
    if (decimals > 3 || !(a < 1e13) || a == 0)
        return false;
    using u128 = unsigned __int128;
    static constexpr double Tiny[] = { 1e-1, 1e-2, 1e-3, 1e-4 };
    char* out = Out;
    // A value this small rounds to zero, and no sign is written, so -0.00002 with three decimals
    // is "0.000".
    if (a < Tiny[decimals]) {
        // Every kept digit and the first dropped one are zeros, whatever the expansion holds.
        *out++ = '0';
        if (decimals > 0) {
            *out++ = '.';
            for (int i = 0; i < decimals; ++i)
                *out++ = '0';
        }
        Length = static_cast<int>(out - Out);
        return true;
    }
    // Powers up to 10^21, the limit that the index checks below use. The last two do not fit 64
    // bits and are built by multiplying.
    static const u128 Pow10[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
        10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
        1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
        10000000000000000000ULL, u128(10000000000000000000ULL) * 10, u128(10000000000000000000ULL) * 100 };
    int binaryExponent;
    // fraction lies in [0.5, 1), so scaling it by 2^53 gives a whole number. For 1 this is 2^52
    // with a shift of 52.
    const double fraction = std::frexp(a, &binaryExponent);
    // a = mantissa · 2^-shift exactly.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - binaryExponent;
    // Only an estimate: log10 can be off by one next to a power of ten, and the loop below
    // corrects it.
    int exponent = static_cast<int>(std::floor(std::log10(a)));
    std::uint64_t expansion = 0;
    // Looks for the exponent at which the scaled value has exactly 17 digits, from 10^16 up to but
    // not including 10^17. For 2.5 the exponent is 0, s is 16 and n is 25000000000000000.
    for (;;) {
        const int s = 16 - exponent;
        // These bounds keep the arithmetic within 128 bits: the mantissa is at most 2^53 and 10^21
        // is below 2^70. A shift of at least 1 is needed to form half.
        if (s < 0 || s > 21 || shift <= 0 || shift > 127)
            return false;
        const u128 scaled = u128(mantissa) * Pow10[s];
        u128 n = scaled >> shift;
        const u128 rest = scaled - (n << shift);
        const u128 half = u128(1) << (shift - 1);
        // Above half rounds up; exactly half rounds up only when n is odd.
        if (rest > half || (rest == half && (n & 1) != 0))
            ++n;
        // Also catches a rounding that carried n up to an 18th digit; the next pass then scales by
        // one power less.
        if (n >= Pow10[17]) {
            ++exponent;
        } else if (n < Pow10[16]) {
            --exponent;
        } else {
            expansion = static_cast<std::uint64_t>(n);
            break;
        }
    }
    // Number of expansion digits to cut. For 2.675 with two decimals the expansion is
    // 26749999999999998 and 14 digits go, leaving 267.
    const int drop = 16 - exponent - decimals;
    if (drop < 0 || drop > 21)
        return false;
    u128 kept = expansion / Pow10[drop];
    // Compares the cut part with half of its power of ten: 49999999999998 is below 50000000000000,
    // so 2.675 stays 2.67.
    if (drop > 0 && expansion % Pow10[drop] >= 5 * Pow10[drop - 1])
        ++kept;
    // Checked after rounding, so -0.0004 with three decimals is "0.000" and not "-0.000".
    if (value < 0 && kept != 0)
        *out++ = '-';
    const auto whole = static_cast<std::uint64_t>(kept / Pow10[decimals]);
    out = std::to_chars(out, Out + FixedChars, whole).ptr;
    if (decimals > 0) {
        *out++ = '.';
        auto part = static_cast<std::uint64_t>(kept % Pow10[decimals]);
        // Filled from the right so that zeros after the point are kept: 1.005 has the part 5,
        // written as "005".
        for (int i = decimals - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + part % 10);
            part /= 10;
        }
        out += decimals;
    }
    Length = static_cast<int>(out - Out);
    return true;
}

} // namespace

int formatFixedChars(double value, int decimals, char* Out)
{
    // The quick way writes nothing before it declines, so the general way can start again at Out.
    if (int length; smallFixedChars(value, decimals, Out, length))
        return length;
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
        const int length = static_cast<int>(std::strlen(text));
        std::memcpy(Out, text, static_cast<std::size_t>(length));
        return length;
    }
    // The upper limit also keeps the text within FixedChars: at most 309 whole digits, 18
    // decimals, a sign and a point.
    decimals = qBound(0, decimals, 18);

    // Round the 17-digit decimal expansion, not the binary value: 0.125 gives 0.13 and
    // 2.675 (stored as 2.67499...) gives 2.67, as a person reading the digits expects.
    char expansion[32];
    const auto [end, ec] = std::to_chars(
        expansion, expansion + sizeof expansion, std::fabs(value), std::chars_format::scientific, 16);
    char significant[17];
    int count = 0;
    int exponent = 0;
    if (ec == std::errc()) {
        const char* p = expansion;
        for (; p < end && *p != 'e'; ++p) {
            if (*p != '.' && count < 17)
                significant[count++] = *p;
        }
        if (p < end) {
            const char* q = p + 1;
            if (q < end && *q == '+')
                ++q;
            std::from_chars(q, end, exponent);
        }
    }
    // The digits as one string with a known point position: leading zeros before a value below
    // one, zeros after the expansion. Digit i of that string:
    const auto digitAt = [&](int i) {
        // A negative exponent shifts the digits right: for 0.0123 it is -2, so positions 0 and 1
        // give '0' and position 2 gives '1'. Positions beyond the expansion give '0' as well.
        const int j = exponent >= 0 ? i : i + exponent;
        return j >= 0 && j < count ? significant[j] : '0';
    };
    int pointPos = exponent >= 0 ? exponent + 1 : 1; // digits before the decimal point
    const int keep = pointPos + decimals;
    // Kept digits, with room for a carry out of the first.
    char digits[FixedChars];
    // Starts one place in, which leaves digits[0] free for a carry.
    char* kept = digits + 1;
    for (int i = 0; i < keep; ++i)
        kept[i] = digitAt(i);
    int keptCount = keep;
    // Only the first dropped digit decides, so 1.25 with one decimal gives 1.3.
    if (digitAt(keep) >= '5') {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
        // Every kept digit was a 9. For 9.96 with one decimal, "99" has become "00"; the extra 1
        // makes "100" and the point moves right, giving "10.0".
        if (i < 0) {
            *--kept = '1';
            ++keptCount;
            ++pointPos;
        }
    }
    int firstNonZero = 0;
    while (firstNonZero < pointPos - 1 && kept[firstNonZero] == '0')
        ++firstNonZero;
    // Looks at the rounded digits, so a negative value that rounds to zero loses its sign.
    bool isZero = true;
    for (int i = firstNonZero; i < keptCount && isZero; ++i)
        isZero = kept[i] == '0';
    char* out = Out;
    if (value < 0 && !isZero)
        *out++ = '-';
    for (int i = firstNonZero; i < pointPos; ++i)
        *out++ = kept[i];
    if (decimals > 0) {
        *out++ = '.';
        for (int i = pointPos; i < keptCount; ++i)
            *out++ = kept[i];
    }
    return static_cast<int>(out - Out);
}

QString formatFixed(double value, int decimals)
{
    char text[FixedChars];
    return QString::fromLatin1(text, formatFixedChars(value, decimals, text));
}

// Fixed notation limited both by a count of significant digits and by decimals. Places beyond the
// precision are filled with zeros, and a whole part longer than the precision switches to "E"
// notation.
QString formatFixedPrecision(double value, int precision, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    precision = qBound(1, precision, 18);
    decimals = qBound(0, decimals, 18);
    if (value == 0)
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");

    // The 17-digit expansion, rounded once at the last digit kept: the digits a person reads.
    const DecimalDigits d = decimalDigits(value, 17);
    std::string digits = d.digits;
    int exponent = d.exponent;
    // The tighter limit wins: 1234.567 with precision 5 and two decimals keeps min(5, 6) = 5
    // digits, rounds to 12346 and prints "1234.60".
    const int keep = std::min(precision, exponent + 1 + decimals);
    // The value is too small even for its first digit to affect the rounding: 0.0001 with two
    // decimals gives -1, so the result is zero.
    if (keep < 0) {
        digits.clear();
    } else {
        const bool roundUp = keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (roundUp) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                char& c = digits[static_cast<std::size_t>(i)];
                if (c == '9') {
                    c = '0';
                } else {
                    ++c;
                    break;
                }
            }
            // Also reached with no kept digits: 0.006 with two decimals has keep 0 and a first
            // digit of 6, so it becomes a single 1 with the exponent raised to -2, which prints
            // "0.01".
            if (i < 0) {
                // All nines: one digit more before the point, "100..." in as many digits.
                digits.assign(static_cast<std::size_t>(std::max(keep, 1)), '0');
                digits.front() = '1';
                ++exponent;
            }
        }
        stripTrailingZeros(digits);
        if (digits == "0")
            digits.clear();
    }

    std::string out;
    // Nothing is left after rounding, so zero is written without a sign.
    if (digits.empty()) {
        out = "0";
        if (decimals > 0) {
            out.push_back('.');
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
    }
    if (value < 0)
        out.push_back('-');
    // The whole part needs more digits than the precision allows: 12345 with precision 3 becomes
    // "1.23E4".
    if (exponent + 1 > precision) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('E');
        out += std::to_string(exponent);
        return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
    }
    // Digit i stands for 10^(exponent - i).
    const auto digitAt = [&](int power) {
        // Powers above the first digit or below the last one kept read as '0', which supplies both
        // the zeros after the point and the padding.
        const int i = exponent - power;
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    };
    if (exponent < 0) {
        out.push_back('0');
    } else {
        for (int power = exponent; power >= 0; --power)
            out.push_back(digitAt(power));
    }
    if (decimals > 0) {
        out.push_back('.');
        for (int power = -1; power >= -decimals; --power)
            out.push_back(digitAt(power));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// Pads on the left with blanks. A text longer than width is returned whole, so columns can
// overflow but digits are not lost.
QString formatFixedWidth(double value, int width, int decimals)
{
    const QString text = formatFixed(value, decimals);
    return text.size() < width ? QString(width - text.size(), u' ') + text : text;
}

// Whole values below 1E15 are written without a point and the others with three decimals: 12 gives
// "12", 12.5 gives "12.500". The integer cast also turns negative zero into "0".
int formatCoordinateChars(double value, char* Out)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return static_cast<int>(std::to_chars(Out, Out + FixedChars, static_cast<qint64>(value)).ptr - Out);
    return formatFixedChars(value, 3, Out);
}

QString formatCoordinate(double value)
{
    char text[FixedChars];
    return QString::fromLatin1(text, formatCoordinateChars(value, text));
}

qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Follows the current rounding mode, which by default takes halves to the even neighbour: 2.5
    // gives 2, 3.5 gives 4.
    const double r = std::nearbyint(value);
    // The constant is 2^63, the first double above the qint64 range. Casting it or anything larger
    // would be undefined, so the result is clamped first.
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

int roundHalfEvenInt(double value)
{
    // Rounds in 64 bits and then clamps again, so 3E9 gives the largest int.
    const qint64 r = roundHalfEven(value);
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// Drops the fraction toward zero, so -2.9 gives -2. NaN gives 0 and values out of range give the
// nearest limit.
int truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// number * numerator / denominator with a 64-bit product, which two ints cannot overflow. A result
// of -1 also signals a zero denominator or a quotient outside int, so callers cannot tell these
// from a true -1.
int mulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const qint64 product = static_cast<qint64>(number) * numerator;
    qint64 quotient = product / denominator;
    const qint64 remainder = product % denominator;
    // Half away from zero: compare twice the remainder with the divisor.
    if (remainder != 0 && 2 * std::llabs(remainder) >= std::llabs(static_cast<qint64>(denominator))) {
        // The sign comes from the operands because the quotient may already be 0: -1 * 1 / 2
        // leaves 0 with remainder -1 and must become -1.
        const bool negative = (product < 0) != (denominator < 0);
        quotient += negative ? -1 : 1;
    }
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

// Accepts leading blanks, a sign and a "$" or "0x" prefix. Anything after the digits, even a
// blank, makes it fail.
bool tryParseInt(const QString& text, int& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix alone is not a number.
    if (i >= n)
        return false;
    qint64 result = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return false;
        result = result * base + digit;
        // Checking after each digit keeps result within 32 bits before the next multiplication, so
        // a long text cannot overflow the 64-bit value.
        if (result > 0xFFFFFFFFLL)
            return false;
    }
    if (base == 16) {
        // Hexadecimal texts name a bit pattern: "$FFFFFFFF" is -1.
        if (result > 0xFFFFFFFFLL)
            return false;
        qint64 signedValue = result > 0x7FFFFFFFLL ? result - 0x100000000LL : result;
        value = static_cast<int>(negative ? -signedValue : signedValue);
        return true;
    }
    // Negated before the range check, since -2147483648 fits while its positive form does not.
    if (negative)
        result = -result;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(result);
    return true;
}

int parseIntDef(const QString& text, int defaultValue)
{
    int value;
    return tryParseInt(text, value) ? value : defaultValue;
}

// Accepts a decimal number with "." and an optional exponent, or the words that the formatting
// functions write for non-finite values, in either letter case.
bool tryParseReal(const QString& text, double& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 400)
        return false;
    const QByteArray latin = trimmed.toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();

    const QByteArray upper = latin.toUpper();
    if (upper == "NAN") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (upper == "INF" || upper == "+INF" || upper == "-INF") {
        value = upper.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
        return true;
    }

    // Grammar check first: from_chars would accept "inf", hex floats and stop early.
    const char* p = begin;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone
    // does not.
    int mantissaDigits = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        ++p;
        ++mantissaDigits;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        int expDigits = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Leftover characters fail the whole text, so "1,5" is refused instead of being read as 1.
    if (p != end)
        return false;

    // from_chars rejects a leading plus, which the grammar above allows.
    const char* start = (*begin == '+') ? begin + 1 : begin;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(start, end, parsed);
    // A number beyond the range of double, such as "1E999", is an error here and leaves value
    // unchanged.
    if (ec != std::errc() || ptr != end)
        return false;
    value = parsed;
    return true;
}

// The default replaces unreadable text only; a stored "NAN" is read successfully and comes back as
// NaN.
double parseRealDef(const QString& text, double defaultValue)
{
    double value;
    return tryParseReal(text, value) ? value : defaultValue;
}

} // namespace zorvex
