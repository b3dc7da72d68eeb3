/*
 * Interprets the content stream of a page without painting it. Parse resets the state, lets
 * setupPage build the page matrix and then runs interpret, which pushes numbers as operands and
 * hands any other token to execute. Path operators collect device points in Picasso; painting
 * operators append them, with the current graphics state, to the entity array of the current
 * layer, which marked content selects. Tokens and operands are views into pageString_, so that
 * text must not change during a run. Names are kept as ids into names_ and translated to the ids
 * of the layer's array when an entity is emitted.
 */
#include "viewers/pdf_parser.h"

#include "platform/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zorvex {

// Points are row vectors here, so A * B applies A first and B second: a move by (10, 0) times a
// scale by 2 gives eDx = 10 * 2 + 0 * 0 + 0 = 20. Swapping the factors would give 10.
TPDFXForm operator*(const TPDFXForm& A, const TPDFXForm& B)
{
    return { A.eM11 * B.eM11 + A.eM12 * B.eM21, A.eM11 * B.eM12 + A.eM12 * B.eM22, A.eM21 * B.eM11 + A.eM22 * B.eM21,
        A.eM21 * B.eM12 + A.eM22 * B.eM22, A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx,
        A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy };
}

namespace {

// The byte classes of content text: whitespace, what ends a plain token, what starts a number,
// and what starts a token that is not plain.
constexpr unsigned char kSpace = 1;
// Whitespace carries this bit as well, so one test ends a plain token at a blank or at a
// delimiter.
constexpr unsigned char kStop = 2;
constexpr unsigned char kNumber = 4;
constexpr unsigned char kSpecial = 8;

struct ByteClasses {
    // Indexed by the byte as unsigned char. A plain char can be negative for bytes from 128 up,
    // which is why the lookups cast first.
    unsigned char of[256] {};
    constexpr ByteClasses()
    {
        for (unsigned char c : { 0, 9, 10, 12, 13, 32 })
            of[c] = kSpace | kStop;
        for (unsigned char c : { '(', '/', '<', '[', ']', '%' })
            of[c] = kStop;
        // These are or-ed in so that the brackets keep their stop bit. The quote is special
        // without being a stop: it stands alone where a token begins but does not end a plain
        // token it occurs in.
        for (unsigned char c : { '(', '<', '[', ']', '\'' })
            of[c] |= kSpecial;
        for (unsigned char c : { '+', '-', '.', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9' })
            of[c] = kNumber;
    }
};
constexpr ByteClasses kClasses;

// The index must stay within 0 to 18. Callers keep to that by sending numbers of more than 18
// digits to longNumber, which checks the fraction again.
const double kPow10[]
    = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18 };

// A name operand as the resource key it stands for: "#xx" escapes decoded.
std::string resourceKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size() + 1);
    // The keys looked up carry their slash, so a name handed in without one, as propertyData gets
    // it, has it added here.
    if (name.empty() || name.front() != '/')
        key.push_back('/');
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'  ? c - 'a' + 10
            : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                    : -1;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Two hex digits must follow the "#", or it is kept as ordinary text: "/A#20B" becomes "/A
        // B", while "/A#2" stays as it is.
        if (name[i] == '#' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            key.push_back(static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2])));
            i += 2;
        } else {
            key.push_back(name[i]);
        }
    }
    return key;
}

} // namespace

TPDFParser::TPDFParser()
{
    // The empty name takes index 0 in both tables, so they start in step and the first real name
    // gets id 1.
    names_.emplace_back();
    nameIds_.emplace(std::string(), 0);
}

TPDFParser::~TPDFParser() = default;

// Gives the id of a name, adding the name on first use. An id is the index in names_, so the
// vector and the map must grow together. Parse does not clear them, and ids carry over from one
// run to the next.
std::uint32_t TPDFParser::intern(std::string_view text)
{
    std::string key(text);
    const auto it = nameIds_.find(key);
    if (it != nameIds_.end())
        return it->second;
    const auto id = static_cast<std::uint32_t>(names_.size());
    // The copy has to come first, because the next line moves key away.
    names_.push_back(key);
    nameIds_.emplace(std::move(key), id);
    return id;
}

PdfObject TPDFParser::resource(std::string_view category, std::string_view name) const
{
    // Without a document or a page dictionary the result is an empty object, which callers such as
    // applyExtGState reject with their type test.
    if (!doc_ || pageDict_.isNull())
        return {};
    return pageDict_.resource(category, resourceKey(name));
}

namespace {

bool isDigit(char c)
{
    // One comparison covers both ends of the range: a byte below '0' wraps round, as '/' does to
    // 255, and so fails the test too.
    return static_cast<unsigned char>(c - '0') < 10;
}

// The digits and fraction of [start, end) (no sign), when they are too many for the quick way.
[[gnu::noinline]] double longNumber(const char* start, const char* end)
{
    // This may wrap on very long input, but it is used below only when there are at most 18
    // significant digits, and those fit in 64 bits.
    std::uint64_t mantissa = 0;
    int significant = 0;
    int fraction = 0;
    bool inFraction = false;
    for (const char* p = start; p < end; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        // Leading zeros do not count. Eighteen zeros followed by "12.5" come here as 21 digits but
        // have 3 significant ones, so the value is simply 125 / 10.
        significant += (*p != '0' || significant > 0) ? 1 : 0;
        fraction += inFraction ? 1 : 0;
    }
    double value = 0;
    if (significant <= 18 && fraction <= 18) {
        value = static_cast<double>(mantissa) / kPow10[fraction];
    } else {
        std::string digits(start, end);
        if (!digits.empty() && digits.front() == '.')
            digits.insert(digits.begin(), '0');
        // from_chars does not depend on the locale, and it leaves value untouched when the result
        // is out of range, so a whole number of 400 significant digits reads as 0.
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    }
    return std::isfinite(value) ? value : 0;
}

// Eight bytes as one word, the first in the lowest byte.
std::uint64_t eightBytes(const char* p)
{
    std::uint64_t word;
    // The copy allows p any alignment; the caller must have eight readable bytes there. The byte
    // order promised above is that of a little-endian machine.
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The value of a word's first Count bytes (1..7), all decimal digits, converted at once.
std::uint64_t digitsValue(std::uint64_t word, int Count)
{
    // Count must not be 0, since a shift by 64 bits is undefined; shortNumber tests for that. The
    // zero bytes shifted in count as leading zeros, so "345" is handled as 00000345.
    word <<= 8 * (8 - Count); // the digits to the top, zeros before them
    // The mask turns characters into digit values. As 2561 is 10 * 256 + 1, each pair of bytes
    // becomes ten times the first plus the second: 00000345 gives 00, 00, 03, 45.
    word = ((word & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
    // The same step with 100 * 65536 + 1 joins pairs into groups of four: 0000 and 0345.
    word = ((word & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    // With 10000 * 2^32 + 1 the two groups become one number, 0 * 10000 + 345 = 345.
    return ((word & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

// A number of digits, a point and digits that ends within the eight bytes at p ("345.67 ") read
// from one word: most content numbers are such. Null when the number is longer.
[[gnu::always_inline]] inline const char* shortNumber(const char* p, std::uint64_t& mantissa, int& fraction)
{
    // Reads eight bytes whatever the number's length, so the caller must check that they lie
    // inside the text.
    const std::uint64_t word = eightBytes(p);
    // The exclusive or turns '0' to '9' into 0 to 9 and other bytes into 10 or more. Adding 0x76
    // then sets the high bit from 10 up, because 0x0A + 0x76 is 0x80; or-ing x back in keeps the
    // flag of bytes whose sum overflows.
    const std::uint64_t x = word ^ 0x3030303030303030ULL;
    // The high bit of every byte that is no digit (a carry from one only reaches later bytes).
    const std::uint64_t others = ((x + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL;
    // Eight digits in a row: the number may go on past the word, so the caller has to read it byte
    // by byte.
    if (others == 0)
        return nullptr;
    // The flag is the top bit of its byte, so the bit index divided by 8 is the index of the first
    // byte that is no digit.
    const int first = __builtin_ctzll(others) >> 3;
    std::uint64_t digits = word;
    int count = first;
    int end = first;
    fraction = 0;
    if (((word >> (8 * first)) & 0xFF) == '.') {
        // No carry leaves a point: the next flagged byte is the first after the fraction.
        const std::uint64_t after = others & (others - 1);
        // The fraction fills the rest of the word and may continue after it.
        if (after == 0)
            return nullptr;
        end = __builtin_ctzll(after) >> 3;
        // Masks the bytes before the point. For "345.67 " first is 3 and end is 6, so the mask
        // covers three bytes, the digits close up to 34567, count is 5 and fraction is 2. A point
        // in front needs its own case, as the shift would be by 64.
        const std::uint64_t below = first == 0 ? 0 : ~0ULL >> (64 - 8 * first);
        digits = (word & below) | ((word >> 8) & ~below); // the point taken out
        count = end - 1;
        fraction = end - first - 1;
    }
    // No digits at all, as in a lone point or a sign with text after it, gives 0 and avoids the
    // undefined shift in digitsValue.
    mantissa = count > 0 ? digitsValue(digits, count) : 0;
    return p + end;
}

// A number as content operands are read: signs (any "-" makes the value negative, "+" is read as
// a sign too), then digits and an optional fraction; anything else ends it. Gives where the number
// ended. One pass: the tokenizer reads every operand with it as it finds the operand's end.
inline const char* scanNumber(const char* p, const char* end, double& value)
{
    bool negative = false;
    if (p < end && !isDigit(*p)) {
        // Repeated signs are all consumed, so "--5" and "+-5" both read as -5.
        while (p < end && (*p == '-' || *p == '+')) {
            negative = negative || *p == '-';
            ++p;
        }
    }
    const char* start = p;
    // Closer than eight bytes to the end of the text the word read would run over, so the loops
    // below take those numbers.
    if (end - p >= 8) {
        std::uint64_t mantissa;
        int fraction;
        if (const char* stop = shortNumber(p, mantissa, fraction)) {
            const double v = fraction == 0 ? static_cast<double>(mantissa)
                                           : static_cast<double>(mantissa) / kPow10[fraction];
            value = negative ? -v : v;
            return stop;
        }
    }
    // Starts again from the first digit. The product may wrap on long input, but such a mantissa
    // is dropped below in favour of longNumber.
    std::uint64_t mantissa = 0;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned { '0' };
        if (digit > 9)
            break;
        mantissa = mantissa * 10 + digit;
    }
    std::ptrdiff_t digits = p - start;
    std::ptrdiff_t fraction = 0;
    if (p < end && *p == '.') {
        // Steps over the point and remembers where the fraction begins, so that its length is a
        // plain difference: "12.50" gives mantissa 1250, fraction 2 and the value 1250 / 100 =
        // 12.5.
        const char* first = ++p;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned { '0' };
            if (digit > 9)
                break;
            mantissa = mantissa * 10 + digit;
        }
        fraction = p - first;
        digits += fraction;
    }
    // Up to 18 digits fit both the mantissa and the power table. Longer numbers are read a second
    // time from start, which lies after the signs, as longNumber expects.
    double v;
    if (digits > 18)
        v = longNumber(start, p);
    else if (fraction == 0)
        v = static_cast<double>(mantissa);
    else
        v = static_cast<double>(mantissa) / kPow10[fraction]; // both exact: the one division rounds right
    value = negative ? -v : v;
    return p;
}

} // namespace

// Reads a number from the front of any text and ignores what follows it. Empty text or text
// without digits gives 0.
double TPDFParser::ReadNumber(std::string_view t)
{
    // Leading blanks first: a token never has them, a text given here may.
    const char* p = t.data();
    const char* end = p + t.size();
    while (p < end && *p == ' ')
        ++p;
    double value;
    scanNumber(p, end, value);
    return value;
}

std::string TPDFParser::DecodeLiteralString(std::string_view t)
{
    // Token with its parentheses; escapes as PDF writes them.
    std::string out;
    // Other kinds of token give an empty string rather than an error.
    if (t.empty() || t.front() != '(')
        return out;
    // The closing parenthesis is missing when the text ended inside the string; then everything
    // after the opening one is content.
    std::size_t end = t.size();
    if (end >= 2 && t.back() == ')')
        --end;
    out.reserve(end);
    for (std::size_t i = 1; i < end; ++i) {
        char c = t[i];
        // A line end inside a string counts as one newline however it is written, so a carriage
        // return swallows a line feed right after it.
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < end && t[i + 1] == '\n')
                ++i;
            continue;
        }
        // A backslash as the last byte has nothing to escape and is kept as it stands.
        if (c != '\\' || i + 1 >= end) {
            out.push_back(c);
            continue;
        }
        c = t[++i];
        switch (c) {
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        // A backslash before a line end joins the two lines: neither byte reaches the result, and
        // a carriage return with a line feed goes as one line end.
        case '\r':
            if (i + 1 < end && t[i + 1] == '\n')
                ++i;
            break;
        case '\n':
            break;
        default:
            // An octal escape takes up to three digits and stops early at another byte: "\53x"
            // gives 5 * 8 + 3 = 43 and then "x", while "\0053" gives 5 and then "3".
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int k = 0; k < 2 && i + 1 < end && t[i + 1] >= '0' && t[i + 1] <= '7'; ++k)
                    value = value * 8 + (t[++i] - '0');
                // Three digits can exceed a byte; the high bit is dropped, so "\777", which is
                // 511, becomes 255.
                out.push_back(static_cast<char>(value & 0xFF));
            } else {
                // Drops just the backslash, which also serves the escaped parentheses and the
                // escaped backslash.
                out.push_back(c);
            }
        }
    }
    return out;
}

// Pairs the hex digits between the brackets and passes over blanks and other bytes: "<48 6>" gives
// the bytes 48 and 60 in hex. The first byte is skipped without a look, so the token must come
// with its opening bracket.
std::string TPDFParser::DecodeHexString(std::string_view t)
{
    std::string out;
    // A digit waiting for its partner, or -1 when none waits.
    int high = -1;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const char c = t[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == '>')
            break;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        out.push_back(static_cast<char>(high * 16)); // an odd last digit stands for d0
    return out;
}

// Most tokens are numbers and operators: those are read here, in line with the interpreter's
// loop; strings, dictionaries and array brackets by specialToken.
inline TPDFParser::Token TPDFParser::nextToken()
{
    // The scan works on local pointers and pos_ is written back at each exit, so a new way out of
    // this function has to set it too.
    const char* const s = text_;
    const char* const end = s + size_;
    const char* p = s + pos_;
    // Goes round again after a comment, because blanks or another comment may follow its line end.
    for (;;) {
        while (p < end && (kClasses.of[static_cast<unsigned char>(*p)] & kSpace))
            ++p;
        // Empty text means the end of the content and nothing else, since every real token takes
        // at least one byte. The loops of interpret, readArray and skipInlineImage stop on it.
        if (p >= end) {
            pos_ = size_;
            return {};
        }
        if (*p != '%')
            break;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
    }
    const char* const start = p;
    const unsigned char kind = kClasses.of[static_cast<unsigned char>(*p)];
    if (kind & kSpecial) {
        pos_ = specialTokenEnd(static_cast<std::size_t>(p - s));
        return { { start, pos_ - static_cast<std::size_t>(p - s) } };
    }
    double number = 0;
    if (kind & kNumber)
        p = scanNumber(p, end, number); // what follows the number ("1.2.3", "7e3") does not count
    else
        ++p;
    // The first byte has been consumed already, so the "/" that starts a name does not end it at
    // once, while the second one in "/a/b" does. Bytes stuck to a number stay in its text but not
    // in its value.
    while (p < end && !(kClasses.of[static_cast<unsigned char>(*p)] & kStop))
        ++p;
    pos_ = static_cast<std::size_t>(p - s);
    return { { start, static_cast<std::size_t>(p - start) }, number, (kind & kNumber) != 0 };
}

// Gives the offset just past the string, dictionary or single-byte token that starts at p. A
// string or dictionary that is not closed runs to the end of the text.
std::size_t TPDFParser::specialTokenEnd(std::size_t p) const
{
    const char* s = text_;
    const std::size_t n = size_;
    auto skipLiteral = [&] {
        // Parentheses may nest unescaped inside a string, so the string ends at the one that
        // brings the depth back to 0.
        int depth = 1;
        ++p;
        while (p < n) {
            const char c = s[p++];
            // The escaped byte is skipped unseen, so "\)" does not close the string. This can
            // carry p one past the end, which the min after the loop puts right.
            if (c == '\\')
                ++p;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                break;
        }
        p = std::min(p, n);
    };
    switch (s[p]) {
    case '(':
        skipLiteral();
        break;
    case '<':
        if (p + 1 < n && s[p + 1] == '<') {
            // A dictionary operand: nested dictionaries and strings inside it are skipped whole.
            int depth = 1;
            p += 2;
            while (p < n && depth > 0) {
                const char c = s[p];
                if (c == '(') {
                    // A string may hold ">>" as text, which must not close the dictionary.
                    skipLiteral();
                } else if (c == '<' && p + 1 < n && s[p + 1] == '<') {
                    ++depth;
                    p += 2;
                } else if (c == '>' && p + 1 < n && s[p + 1] == '>') {
                    --depth;
                    p += 2;
                } else if (c == '<') {
                    // A hex string is passed up to its own bracket. In "<</A <41>>>" the first ">"
                    // belongs to the string, and the two after it close the dictionary; without
                    // this step the pair would be found one byte too early.
                    while (p < n && s[p] != '>')
                        ++p;
                    p = std::min(p + 1, n);
                } else {
                    ++p;
                }
            }
        } else {
            const void* close = std::memchr(s + p, '>', n - p);
            p = close ? static_cast<std::size_t>(static_cast<const char*>(close) - s) + 1 : n;
        }
        break;
    default: // "'", "[" and "]" stand alone
        ++p;
        break;
    }
    return p;
}

std::string_view TPDFParser::popText()
{
    // An operator with too few operands gets empty text and carries on; there is no error for a
    // short stack.
    if (operands_.empty())
        return {};
    const std::string_view t = operands_.back().text;
    operands_.pop_back();
    return t;
}

// Puts the elements flat on the operand stack and leaves their number in arrayCount_. After "[3 5]
// 0" the stack holds 3, 5, 0 and arrayCount_ is 2, so an operator must pop what follows the array
// before it reaches the elements.
void TPDFParser::readArray()
{
    arrayCount_ = 0;
    for (;;) {
        const Token t = nextToken();
        if (t.text.empty() || t.text == "]")
            break;
        operands_.push_back({ t.text, t.number });
        ++arrayCount_;
    }
}

void TPDFParser::setupPage()
{
    // The line width operator divides by dpi_, and a scale of 0 would fold the page into one
    // point.
    if (dpi_ == 0)
        dpi_ = 1;
    const PdfRect crop = pageDict_.visibleBox(cropType_);
    // A crop box outside the media box leaves nothing; like an empty box it counts as one point.
    double w = crop.x2 - crop.x1;
    double h = crop.y2 - crop.y1;
    // Written as a negation so that a width that is not a number is replaced as well.
    if (!(w > 0))
        w = 1;
    if (!(h > 0))
        h = 1;
    const int rotate = pageDict_.rotation();
    // A quarter turn exchanges the sides, so the pixel size below takes height for width.
    const bool swap = rotate == 90 || rotate == 270;

    auto pixels = [&](double points) {
        const double exact = points * dpi_ / 72;
        int rounded = roundHalfEvenInt(exact);
        // Rounds up in effect: 595.3 points at 72 dpi give 595, which is less than the exact size,
        // and so 596. The limit keeps the increment from overflowing.
        if (exact > rounded && rounded < std::numeric_limits<int>::max())
            ++rounded;
        return rounded;
    };
    maxX_ = pixels(swap ? h : w);
    maxY_ = pixels(swap ? w : h);

    const double d = dpi_ / 72;
    // Page y grows upwards and device y downwards, so y is negated and moved by the height in
    // pixels: y = 0 lands on maxY_, the bottom row edge.
    TPDFXForm canvas = TPDFXForm { d, 0, 0, -d, 0, static_cast<double>(maxY_) };
    TPDFXForm rotation;
    switch (rotate) {
    case 90:
        // Maps (x, y) to (y, w - x). On a page 612 points wide the lower left corner goes to (0,
        // 612), which is the upper left after a clockwise quarter turn.
        rotation = { 0, -1, 1, 0, 0, w };
        break;
    case 180:
        rotation = { -1, 0, 0, -1, w, h };
        break;
    case 270:
        // Maps (x, y) to (h - y, x), so the lower left corner goes to (h, 0), the lower right.
        rotation = { 0, 1, -1, 0, h, 0 };
        break;
    default:
        break;
    }
    // The turn is the left factor because it works in page points, before scaling and flipping.
    canvas = rotation * canvas;
    // Applied before everything else: it brings the corner of the crop box to the origin, which
    // the rotations above assume.
    canvas = TPDFXForm { 1, 0, 0, 1, -crop.x1, -crop.y1 } * canvas;
    CanvasMat_ = canvas;
    // Keeps the matrix of the bare page, as the cm operator changes CanvasMat_.
    StartMatrix_ = canvas;

    Picasso = TPDFParsePicasso();
    Picasso.FModel = 2;
    // In points and as the page stands before its rotation.
    Picasso.FPageHeight = h;
}

// Runs over the whole page text and returns false, with errorDesc_ set, when an exception stops
// it. Entities emitted up to that point stay in their arrays. An unset entities_ is allowed: the
// content is interpreted and nothing is stored.
bool TPDFParser::Parse()
{
    errorDesc_.clear();
    statesTooDeep_ = false;
    // Starts with a comma, and each layer adds its number and another comma, so the list reads
    // like ",1,3," and a number has a comma on both sides.
    layerString_.assign(1, ',');
    entityNo_ = 0;
    const std::size_t layers = entities_ ? entities_->size() : 0;
    usedLayers_.assign(layers, false);
    layerNameIds_.assign(layers, {});
    if (entities_) {
        for (std::size_t i = 0; i < layers; ++i) {
            (*entities_)[i].clear();
            (*entities_)[i].SetLayer(static_cast<int>(i));
            (*entities_)[i].reserve(1000);
        }
    }

    // Has to run before the graphics state is set up, because gs_.CTM is copied from the matrix
    // built here.
    setupPage();

    gs_ = TKroPDFGraphicsState();
    gs_.FillColorSpace = gs_.StrokeColorSpace = intern("DeviceGray");
    gs_.CTM = CanvasMat_;
    stateStack_.clear();
    stateStack_.reserve(100);
    operands_.clear();
    operands_.reserve(100);
    arrayCount_ = 0;
    mcStack_.clear();
    visible_ = true;
    // Layer 1 takes the content that no optional content group claims.
    layer_ = 1;
    pathOpen_ = false;
    colorsLocked_ = false;
    currentFont_ = nullptr;
    fonts_.clear();
    colorSpaceNames_.clear();
    intCasts_.clear();
    properties_.clear();
    layerOfObject_.clear();
    ocgShown_.clear();
    if (layerTable_) {
        // Entry 0 gets no mapping, and the second bound keeps out layers that have no entity
        // array.
        for (std::size_t i = 1; i < layerTable_->size() && i < layers; ++i)
            layerOfObject_.emplace((*layerTable_)[i].ObjectNumber, static_cast<int>(i));
    }
    if (ocgStateList_) {
        // Object number and generation are packed into one key, so object 12, generation 0, is 12
        // * 65536 = 786432. The widening cast comes before the product to avoid overflow.
        // propertyData builds its key the same way, and the two must agree.
        for (const PdfOcgState& state : *ocgStateList_)
            ocgShown_.emplace(
                static_cast<long long>(state.ocg.objectNumber()) * 65536 + state.ocg.generation(), state.show);
    }

    text_ = pageString_.data();
    size_ = pageString_.size();
    pos_ = 0;
    widthKnown_ = false;
    bool ok = true;
    try {
        interpret();
    } catch (const Exception& e) {
        // pos_ already stands behind the last token read, so the position reported is near the
        // failing operator's end, counted from 1.
        errorDesc_ = "Rendering exception: " + std::string(e.what()) + "\r\nToken position " + std::to_string(pos_ + 1);
        ok = false;
    } catch (const std::exception& e) {
        errorDesc_ = "Rendering exception: " + std::string(e.what()) + "\r\nToken position " + std::to_string(pos_ + 1);
        ok = false;
    }
    // Done after a failed run too, since the arrays may hold what was emitted before the
    // exception.
    if (entities_) {
        for (TKroPDFEntityArray& array : *entities_)
            array.trim();
    }
    return ok;
}

// Lists, in rising order, the layers that beginMarkedContent selected for a group. Layer 1 appears
// only if a group led to it, not because loose content fell there; layer 0 is left out.
std::vector<int> TPDFParser::UsedLayers() const
{
    std::vector<int> used;
    for (std::size_t j = 1; j < usedLayers_.size(); ++j) {
        if (usedLayers_[j])
            used.push_back(static_cast<int>(j));
    }
    return used;
}

// Ends on empty text, which comes at the end of the content or after saveState has moved pos_
// there.
void TPDFParser::interpret()
{
    for (;;) {
        const Token token = nextToken();
        if (token.text.empty())
            return;
        // No operator starts like a number: a number is an operand without looking further.
        if (token.isNumber)
            operands_.push_back({ token.text, token.number });
        else
            execute(token.text);
    }
}

// Inline: the library is position independent, so a member defined here is not inlined into
// the interpreter unless it says so, and these run for every path operator.
inline void TPDFParser::beginPathIfClosed()
{
    // BeginPath throws away the points collected so far, so it may run just once per path: in "m l
    // m l S" the second m has to keep the first subpath.
    if (!pathOpen_) {
        Picasso.BeginPath();
        pathOpen_ = true;
    }
}

void TPDFParser::emitEntity(TKroPDFEntityType kind, const TKroPDFEntityArray::TextFields* text)
{
    // With no array for the layer nothing is stored, the entity number stands still and the points
    // stay in Picasso. emitPath still marks the path closed, so the next m or re clears them.
    if (!entities_ || layer_ < 0 || layer_ >= static_cast<int>(entities_->size()))
        return;
    const auto layer = static_cast<std::size_t>(layer_);
    TKroPDFEntityArray& array = (*entities_)[layer];
    std::vector<std::uint32_t>& ids = layerNameIds_[layer];
    // ids caches the array's own id for each entry of names_, stored plus 1 so that 0 can mean not
    // asked yet.
    auto local = [&](std::uint32_t id) {
        return id < ids.size() && ids[id] != 0 ? ids[id] - 1 : newLocalName(layer, id);
    };
    TKroPDFEntityArray::ParsedFields f;
    f.LineWidth = gs_.LineWidth;
    // One counter serves all layers, so the numbers give the order of emission across the arrays.
    f.EntityNumber = entityNo_++;
    f.FillColor = gs_.FillColor;
    f.StrokeColor = gs_.StrokeColor;
    f.FillColorSpace = local(gs_.FillColorSpace);
    f.StrokeColorSpace = local(gs_.StrokeColorSpace);
    f.EntityType = kind;
    f.FillMode = gs_.FillMode;
    array.appendParsed(f, Picasso.FPath.data(), Picasso.FPath.size(), text);
    // Must follow appendParsed, which is given a pointer to these points.
    Picasso.NullPath();
}

// Fills the cache slot that emitEntity found empty. Resizing may move the elements but not the
// vector itself, so the reference held by emitEntity stays good.
std::uint32_t TPDFParser::newLocalName(std::size_t layer, std::uint32_t id)
{
    std::vector<std::uint32_t>& ids = layerNameIds_[layer];
    if (id >= ids.size())
        ids.resize(id + 1, 0);
    ids[id] = (*entities_)[layer].nameId(QString::fromLatin1(names_[id].data(), static_cast<int>(names_[id].size())))
        + 1;
    return ids[id] - 1;
}

inline void TPDFParser::emitPath(TKroPDFEntityType kind)
{
    // The kind is passed on without text fields; closing the path afterwards makes the next m or
    // re start from an empty one.
    emitEntity(kind);
    pathOpen_ = false;
}

void TPDFParser::saveState()
{
    if (stateStack_.size() >= MaxGraphicsStateDepth) {
        // The renderer stops drawing the page here too: what is snapped to is what shows.
        statesTooDeep_ = true;
        // With the position at the end, nextToken gives empty text and interpret returns normally.
        // Parse then still reports success, and statesTooDeep_ is what tells this stop apart.
        pos_ = size_;
        return;
    }
    // The clip region lives in Picasso, so it has to be copied into the state before the push;
    // restoreState hands it back.
    gs_.ClipRegion = Picasso.GetCurrentClipRegion();
    stateStack_.push_back(gs_);
}

void TPDFParser::restoreState()
{
    // A Q without its q changes no state. The path is not part of the saved state, but the current
    // point is, as XPos and YPos belong to gs_.
    if (!stateStack_.empty()) {
        gs_ = std::move(stateStack_.back());
        stateStack_.pop_back();
        // These steps read the restored gs_ and so come after the move. loadFont runs wherever
        // TextFont changes: here, after Tf and for a font in an ExtGState.
        Picasso.SetClippingRegion(gs_.ClipRegion);
        CanvasMat_ = gs_.CTM;
        loadFont();
        return;
    }
    CanvasMat_ = gs_.CTM;
}

// Reads the dash lengths where they lie in operands_, so the caller may remove them only after the
// call.
void TPDFParser::setDash(double phase, std::size_t first, std::size_t count)
{
    gs_.DashPhase = phase;
    gs_.DashArray.clear();
    for (std::size_t i = 0; i < count; ++i)
        gs_.DashArray.push_back(operands_[first + i].number);
}

void TPDFParser::applyExtGState(std::string_view name)
{
    const PdfObject dict = resource("/ExtGState", name);
    if (!dict.isDictionary())
        return;
    // A dictionary without a type is accepted; one that names another type is ignored as a whole.
    // Below, keys that are absent leave their setting as it was.
    const std::string type = dict.typeName();
    if (!type.empty() && type != "/ExtGState")
        return;
    if (const PdfObject v = dict.get("/LW"); v.isNumber())
        gs_.LineWidth = v.number();
    if (const PdfObject v = dict.get("/LC"); v.isNumber())
        gs_.LineCap = static_cast<int>(v.integer());
    if (const PdfObject v = dict.get("/LJ"); v.isNumber())
        gs_.LineJoin = static_cast<int>(v.integer());
    if (const PdfObject v = dict.get("/ML"); v.isNumber())
        gs_.MiterLimit = v.number();
    // The entry is an array of a font reference and a size. The font is interned by its reference
    // text here, not by a resource name as Tf does.
    if (const PdfObject v = dict.get("/Font"); v.size() >= 2) {
        const PdfObject font = v.at(0);
        const std::string reference = font.referenceText();
        if (!reference.empty()) {
            gs_.TextFont = intern(reference);
            gs_.TextSize = v.at(1).number();
            loadFont();
        }
    }
    // An array of two: the dash lengths and the phase. At most 1000 lengths are taken.
    if (const PdfObject v = dict.get("/D"); v.size() >= 2) {
        const PdfObject dashes = v.at(0);
        gs_.DashArray.clear();
        for (int i = 0; i < dashes.size() && i < 1000; ++i)
            gs_.DashArray.push_back(dashes.at(i).number());
        gs_.DashPhase = v.at(1).number();
    }
    // The two alpha keys differ in case alone: capitals for stroking, small letters for filling.
    if (const PdfObject v = dict.get("/CA"); v.isNumber())
        gs_.StrokeAlpha = v.number();
    if (const PdfObject v = dict.get("/ca"); v.isNumber())
        gs_.FillAlpha = v.number();
    if (const PdfObject v = dict.get("/BM"); !v.isNull()) {
        static const char* const kModes[] = { "/Normal", "/Multiply", "/Screen", "/Overlay", "/Darken", "/Lighten",
            "/ColorDodge", "/ColorBurn", "/HardLight", "/SoftLight", "/Difference", "/Exclusion" };
        // An array lists modes in order of preference; its first entry is used.
        const std::string mode = v.isArray() ? v.at(0).name() : v.name();
        if (mode == "/Compatible")
            gs_.BlendMode = 0;
        // The position in the table is the mode's number, so "/Multiply" gives 1. A name that is
        // not in the table leaves the mode unchanged.
        for (std::size_t i = 0; i < std::size(kModes); ++i) {
            if (mode == kModes[i])
                gs_.BlendMode = static_cast<std::uint8_t>(i);
        }
    }
}

// Works out once per name what a property list means for visibility and layer, then answers from
// properties_ until Parse clears it. The name comes without its slash. An entry that is no group
// is remembered too, with its default values.
const TPDFParser::PropertyData& TPDFParser::propertyData(std::string_view name)
{
    std::string key(name);
    const auto it = properties_.find(key);
    if (it != properties_.end())
        return it->second;
    PropertyData data;
    const PdfObject entry = resource("/Properties", name);
    // Groups are told apart by object number, which a direct dictionary does not have.
    if (entry.isIndirect() && entry.isDictionary()) {
        const std::string type = entry.typeName();
        // Gives the state of a group and counts one that has no listed state as shown; found tells
        // the two cases apart.
        auto shown = [&](const PdfObject& ocg, bool& found) {
            const auto s = ocgShown_.find(static_cast<long long>(ocg.objectNumber()) * 65536 + ocg.generation());
            found = ocg.isIndirect() && s != ocgShown_.end();
            return found ? s->second : true;
        };
        if (type == "/OCG") {
            data.kind = PropertyData::Ocg;
            bool found = false;
            data.visible = shown(entry, found);
            // The number is set just for a listed group. Otherwise it keeps its default, and the
            // layer search in beginMarkedContent depends on it being 0 or more.
            if (found)
                data.objectNumber = entry.objectNumber();
        } else if (type == "/OCMD") {
            data.kind = PropertyData::Ocmd;
            // May be a single group or an array of them; both end up in one list.
            const PdfObject groups = entry.get("/OCGs");
            std::vector<PdfObject> list;
            if (groups.isArray()) {
                for (int i = 0; i < groups.size(); ++i)
                    list.push_back(groups.at(i));
            } else if (groups.isDictionary()) {
                list.push_back(groups);
            }
            // With two groups of which one is on, on is 1 and total is 2: AllOn fails, AnyOff
            // holds, AllOff fails, and the fallback, any group on, holds.
            int on = 0;
            for (const PdfObject& g : list) {
                bool found = false;
                on += shown(g, found) ? 1 : 0;
            }
            const int total = static_cast<int>(list.size());
            const std::string policy = entry.get("/P").name();
            if (total == 0)
                data.visible = true;
            else if (policy == "/AllOn")
                data.visible = on == total;
            else if (policy == "/AnyOff")
                data.visible = on < total;
            else if (policy == "/AllOff")
                data.visible = on == 0;
            else
                data.visible = on > 0;
        }
    }
    return properties_.emplace(std::move(key), data).first->second;
}

void TPDFParser::beginMarkedContent(bool withProperties)
{
    // The property operand was written last and is popped first, before the tag.
    const std::string_view properties = withProperties ? popText() : std::string_view();
    const std::string_view tag = popText();
    // Pushed before the early return, so that every BMC and BDC has an entry for its EMC to take
    // back.
    mcStack_.push_back({ visible_, layer_ });
    if (!withProperties || tag != "/OC" || properties.size() < 2)
        return;
    const PropertyData& data = propertyData(properties.substr(1));
    if (data.kind == PropertyData::Ocg) {
        visible_ = data.visible;
        layer_ = 1;
        if (data.objectNumber >= 0) {
            // A group without a layer of its own stays on layer 1, set just above.
            const auto it = layerOfObject_.find(data.objectNumber);
            if (it != layerOfObject_.end())
                layer_ = it->second;
        }
        layerString_ += std::to_string(layer_);
        layerString_ += ',';
        if (layer_ < static_cast<int>(usedLayers_.size()))
            usedLayers_[static_cast<std::size_t>(layer_)] = true;
    } else if (data.kind == PropertyData::Ocmd) {
        // A membership dictionary decides about visibility alone; the layer of the enclosing
        // content is kept.
        visible_ = data.visible;
    }
}

void TPDFParser::endMarkedContent()
{
    // An EMC without a matching start falls back to the values Parse begins with.
    if (mcStack_.empty()) {
        visible_ = true;
        layer_ = 1;
        return;
    }
    visible_ = mcStack_.back().Visible;
    layer_ = mcStack_.back().Layer;
    mcStack_.pop_back();
}

void TPDFParser::skipInlineImage()
{
    // The image dictionary runs to "ID"; then the data, whose length we know when it is not
    // filtered, and the "EI" that ends it.
    double width = -1;
    // A value of -1 marks an entry that was not given, which rules out computing the length below.
    double height = -1;
    double bits = -1;
    double components = -1;
    bool filtered = false;
    bool mask = false;
    std::string_view key;
    for (;;) {
        const std::string_view t = nextToken().text;
        if (t.empty())
            return;
        if (t == "ID")
            break;
        // Tokens alternate between key and value. An empty key means a key is due, so in "/CS
        // /RGB" the second name is taken as the value.
        if (key.empty() && t.front() == '/') {
            key = t;
            continue;
        }
        if (key == "/W" || key == "/Width")
            width = ReadNumber(t);
        else if (key == "/H" || key == "/Height")
            height = ReadNumber(t);
        else if (key == "/BPC" || key == "/BitsPerComponent")
            bits = ReadNumber(t);
        else if (key == "/IM" || key == "/ImageMask")
            mask = t == "true";
        else if (key == "/F" || key == "/Filter")
            filtered = true;
        else if (key == "/CS" || key == "/ColorSpace")
            components = t == "/G" || t == "/DeviceGray" || t == "/I" || t == "/Indexed" ? 1
                : t == "/RGB" || t == "/DeviceRGB"                                       ? 3
                : t == "/CMYK" || t == "/DeviceCMYK"                                     ? 4
                                                                                         : -1;
        if (t == "[") {
            // A filter array: skip to its end.
            filtered = filtered || key == "/F" || key == "/Filter";
            // Reads on until the token just taken ends in "]". This serves other array values such
            // as /Decode as well, whose elements would otherwise be taken for keys.
            while (!nextToken().text.empty() && text_[pos_ - 1] != ']') { }
        }
        key = {};
    }
    if (pos_ < size_)
        ++pos_; // the single white-space byte after ID
    // A mask has one bit for each pixel, whatever the dictionary says about depth or colour space.
    if (mask) {
        bits = 1;
        components = 1;
    }
    // "EI" counts as the end only when the text stops there or a blank or delimiter follows.
    auto endsHere = [&](std::size_t p) {
        return p + 1 < size_ && text_[p] == 'E' && text_[p + 1] == 'I'
            && (p + 2 >= size_ || (kClasses.of[static_cast<unsigned char>(text_[p + 2])] & kStop));
    };
    // Rows are padded to whole bytes: 10 pixels of 3 components at 1 bit are 30 bits, so 4 bytes,
    // and 5 rows take 20. Computed in double, so large sizes do not overflow an integer.
    const double length = std::ceil(width * components * bits / 8) * height;
    if (!filtered && width >= 0 && height >= 0 && bits > 0 && components > 0 && std::isfinite(length)) {
        // Limited to the bytes that remain before it is cast, so p cannot pass the end of the
        // text.
        std::size_t p = pos_ + static_cast<std::size_t>(std::min(length, static_cast<double>(size_ - pos_)));
        while (p < size_ && (kClasses.of[static_cast<unsigned char>(text_[p])] & kSpace))
            ++p;
        // When "EI" is not where the length puts it, the search below takes over from the start of
        // the data.
        if (endsHere(p)) {
            pos_ = p + 2;
            return;
        }
    }
    // Image bytes can hold "EI" by chance, so a match must also follow a blank or open the data.
    for (std::size_t p = pos_; p + 1 < size_; ++p) {
        if ((p == pos_ || (kClasses.of[static_cast<unsigned char>(text_[p - 1])] & kSpace)) && endsHere(p)) {
            pos_ = p + 2;
            return;
        }
    }
    // No end was found: the rest of the text is taken as image data and interpretation stops.
    pos_ = size_;
}

// Carries out one token that is no number, chosen by length and then by letters. Names and strings
// arrive here as well, match no case and are pushed as operands at the end. Operands are popped in
// reverse of the order they were written in. The text must not be empty, which interpret ensures.
void TPDFParser::execute(std::string_view t)
{
    const char c0 = t[0];
    switch (t.size()) {
    case 1:
        switch (c0) {
        case 'q':
            saveState();
            return;
        case 'Q':
            restoreState();
            return;
        case 'w': {
            double v = popNumber();
            // Width 0 asks for the thinnest line, one device pixel: 72 / dpi_ points, which is 2
            // at 36 dpi. Widths over 1000 are replaced by 1.
            if (v == 0)
                v = 72 / dpi_;
            else if (v > 1000)
                v = 1.0;
            gs_.LineWidth = v;
            return;
        }
        case 'J':
            gs_.LineCap = roundHalfEvenInt(popNumber());
            return;
        case 'j':
            gs_.LineJoin = roundHalfEvenInt(popNumber());
            return;
        case 'M':
            gs_.MiterLimit = popNumber();
            return;
        case 'd': {
            const double phase = popNumber();
            // The phase is off the stack by now, so the array's elements are on top. The min
            // guards against a count larger than what is left.
            const std::size_t count = std::min(arrayCount_, operands_.size());
            setDash(phase, operands_.size() - count, count);
            operands_.resize(operands_.size() - count);
            // Cleared so that a later d without an array takes no operands for dashes.
            arrayCount_ = 0;
            return;
        }
        case 'm': {
            const double y = popNumber();
            const double x = popNumber();
            beginPathIfClosed();
            const TKroRealPoint p = toDevice(x, y);
            Picasso.MoveTo(p.X, p.Y);
            // The current point is kept in device pixels; l compares with it and v uses it as a
            // control point.
            gs_.XPos = p.X;
            gs_.YPos = p.Y;
            return;
        }
        case 'l': {
            const double y = popNumber();
            const double x = popNumber();
            const TKroRealPoint p = toDevice(x, y);
            // An exact comparison works here, as equal operands under the same matrix give equal
            // device values.
            if (p.X == gs_.XPos && p.Y == gs_.YPos) {
                // A zero-length segment (a dot) would give no snap point of its own.
                const double shift = 0.01 * gs_.LineWidth;
                Picasso.AddLineToPath(p.X - shift, p.Y - shift);
            } else {
                Picasso.AddLineToPath(p.X, p.Y);
            }
            // Records the true end, not the shifted one, so a repeated dot is recognised again.
            gs_.XPos = p.X;
            gs_.YPos = p.Y;
            return;
        }
        case 'c': {
            // Declarators are evaluated from left to right, so the pops run from the last operand
            // written, y3, to the first, x1.
            const double y3 = popNumber(), x3 = popNumber(), y2 = popNumber(), x2 = popNumber();
            const double y1 = popNumber(), x1 = popNumber();
            const TKroRealPoint a = toDevice(x1, y1), b = toDevice(x2, y2), e = toDevice(x3, y3);
            Picasso.AddBezierToPath(a.X, a.Y, b.X, b.Y, e.X, e.Y);
            gs_.XPos = e.X;
            gs_.YPos = e.Y;
            return;
        }
        case 'v': {
            const double y3 = popNumber(), x3 = popNumber(), y2 = popNumber(), x2 = popNumber();
            const TKroRealPoint b = toDevice(x2, y2), e = toDevice(x3, y3);
            // The first control point is the current point, which is in device pixels already and
            // must not be transformed again.
            Picasso.AddBezierToPath(gs_.XPos, gs_.YPos, b.X, b.Y, e.X, e.Y);
            gs_.XPos = e.X;
            gs_.YPos = e.Y;
            return;
        }
        case 'y': {
            const double y3 = popNumber(), x3 = popNumber(), y1 = popNumber(), x1 = popNumber();
            const TKroRealPoint a = toDevice(x1, y1), e = toDevice(x3, y3);
            // The end point serves as the second control point too.
            Picasso.AddBezierToPath(a.X, a.Y, e.X, e.Y, e.X, e.Y);
            gs_.XPos = e.X;
            gs_.YPos = e.Y;
            return;
        }
        case 'h':
            Picasso.ClosePath();
            return;
        case 'S':
            strokeSetup();
            emitPath(pde_PolyLine);
            return;
        case 's':
            strokeSetup();
            // Closing has to come before emitPath, which hands the points over and empties the
            // path. The operators that close emit a polygon, the others a polyline.
            Picasso.ClosePath();
            emitPath(pde_Polygon);
            return;
        case 'f':
        case 'F':
            // Mode 1 is the nonzero winding rule and mode 2, used by the starred operators, the
            // even-odd rule.
            setFillMode(1);
            emitPath(pde_PolyLine);
            return;
        case 'B':
            strokeSetup();
            setFillMode(1);
            emitPath(pde_PolyLine);
            return;
        case 'b':
            strokeSetup();
            setFillMode(1);
            Picasso.ClosePath();
            emitPath(pde_Polygon);
            return;
        case 'n':
            // Ends the path without an entity, as is usual after W, when the path served for
            // clipping.
            Picasso.NullPath();
            pathOpen_ = false;
            return;
        case 'W':
            // Only notes the clipping request; the points stay for the painting operator that
            // follows.
            Picasso.SetClippingPath(1);
            return;
        case 'G':
            // Set by d1, after which colour operators of this kind are ignored until the next
            // Parse.
            if (colorsLocked_)
                return;
            gs_.StrokeColorSpace = intern("DeviceGray");
            // The flag says which colour is meant: false for stroking, true for filling.
            setColor(false);
            return;
        case 'g':
            if (colorsLocked_)
                return;
            gs_.FillColorSpace = intern("DeviceGray");
            setColor(true);
            return;
        case 'K':
            if (colorsLocked_)
                return;
            gs_.StrokeColorSpace = intern("DeviceCMYK");
            setColor(false);
            return;
        case 'k':
            if (colorsLocked_)
                return;
            gs_.FillColorSpace = intern("DeviceCMYK");
            setColor(true);
            return;
        case '\'':
            nextLine();
            if (!operands_.empty())
                showText(operands_.size() - 1);
            return;
        case '"': {
            nextLine();
            // The operands are word spacing, character spacing and string. The string is lifted
            // off to reach the numbers and put back, because showText takes an index into the
            // stack; with an empty stack an empty operand stands in and the index stays valid.
            const Operand s = operands_.empty() ? Operand() : operands_.back();
            if (!operands_.empty())
                operands_.pop_back();
            gs_.CharSpacing = popNumber();
            gs_.WordSpacing = popNumber();
            operands_.push_back(s);
            showText(operands_.size() - 1);
            return;
        }
        case '[':
            readArray();
            return;
        default:
            break;
        }
        break;
    case 2: {
        const char c1 = t[1];
        switch (c0) {
        case 'c':
            if (c1 == 'm') {
                const double f = popNumber(), e = popNumber(), d = popNumber(), c = popNumber();
                const double b = popNumber(), a = popNumber();
                // The new matrix is the left factor, so it acts on points before the old one: a
                // move by 10 under a scale of 2 shifts the drawing by 20.
                CanvasMat_ = TPDFXForm { a, b, c, d, e, f } * CanvasMat_;
                // Kept equal to CanvasMat_, since q saves gs_ and Q takes the matrix back from
                // there.
                gs_.CTM = CanvasMat_;
                return;
            }
            if (c1 == 's') {
                if (colorsLocked_)
                    return;
                gs_.FillColorSpace = resolveColorSpace(popText());
                return;
            }
            break;
        case 'C':
            if (c1 == 'S') {
                if (colorsLocked_)
                    return;
                gs_.StrokeColorSpace = resolveColorSpace(popText());
                return;
            }
            break;
        case 'r':
            if (c1 == 'i') {
                popText();
                return;
            }
            if (c1 == 'e') {
                const double h = popNumber(), w = popNumber(), y = popNumber(), x = popNumber();
                beginPathIfClosed();
                // The corners are transformed one by one, because under a rotated or skewed matrix
                // the result is no upright rectangle.
                const TKroRealPoint p0 = toDevice(x, y), p1 = toDevice(x + w, y), p2 = toDevice(x + w, y + h),
                                    p3 = toDevice(x, y + h);
                Picasso.MoveTo(p0.X, p0.Y);
                Picasso.AddLineToPath(p1.X, p1.Y);
                Picasso.AddLineToPath(p2.X, p2.Y);
                Picasso.AddLineToPath(p3.X, p3.Y);
                // Adds the fifth point back to p0, unless p3 already falls on it, as with a height
                // of 0.
                Picasso.ClosePath();
                gs_.XPos = p0.X;
                gs_.YPos = p0.Y;
                return;
            }
            if (c1 == 'g') {
                if (colorsLocked_)
                    return;
                gs_.FillColorSpace = intern("DeviceRGB");
                setColor(true);
                return;
            }
            break;
        case 'R':
            if (c1 == 'G') {
                if (colorsLocked_)
                    return;
                gs_.StrokeColorSpace = intern("DeviceRGB");
                setColor(false);
                return;
            }
            break;
        case 'g':
            if (c1 == 's') {
                applyExtGState(popText());
                return;
            }
            break;
        case 'f':
            if (c1 == '*') {
                setFillMode(2);
                emitPath(pde_PolyLine);
                return;
            }
            break;
        case 'B':
            if (c1 == '*') {
                strokeSetup();
                setFillMode(2);
                emitPath(pde_PolyLine);
                return;
            }
            if (c1 == 'I') {
                emitEntity(pde_Image);
                // The binary data has to be passed over here, or its bytes would be read as
                // operators.
                skipInlineImage();
                return;
            }
            if (c1 == 'T') {
                // A text object starts with both matrices at their default; they are set together,
                // as the line matrix is where the next line starts from.
                gs_.TM = gs_.TLM = TPDFXForm();
                return;
            }
            break;
        case 'b':
            if (c1 == '*') {
                strokeSetup();
                setFillMode(2);
                Picasso.ClosePath();
                emitPath(pde_Polygon);
                return;
            }
            break;
        case 'W':
            if (c1 == '*') {
                Picasso.SetClippingPath(2);
                return;
            }
            break;
        case 'D':
            if (c1 == 'o') {
                popText();
                return;
            }
            break;
        case 's':
            if (c1 == 'h') {
                const std::string_view name = popText();
                // The name keeps its slash, as in "Pattern:/Sh1". The leading "Pattern" is what
                // the scn and SCN operators test for.
                gs_.FillColorSpace = intern("Pattern:" + std::string(name));
                setColor(true);
                setFillMode(1);
                return;
            }
            if (c1 == 'c') {
                setColor(true);
                return;
            }
            break;
        case 'S':
            if (c1 == 'C') {
                setColor(false);
                return;
            }
            break;
        case 'd':
            if (c1 == '1') {
                colorsLocked_ = true;
                return;
            }
            break;
        case 'T':
            switch (c1) {
            case 'f': {
                // The size is the last operand and comes off first. TextFont must be set before
                // loadFont runs.
                gs_.TextSize = popNumber();
                gs_.TextFont = intern(popText());
                loadFont();
                return;
            }
            case 'm': {
                const double f = popNumber(), e = popNumber(), d = popNumber(), c = popNumber();
                const double b = popNumber(), a = popNumber();
                gs_.TM = gs_.TLM = TPDFXForm { a, b, c, d, e, f };
                return;
            }
            case 'd':
            case 'D': {
                const double ty = popNumber();
                const double tx = popNumber();
                // The offset is measured from the start of the current line, so it is applied to
                // TLM and not to TM, which TM then follows.
                gs_.TLM = TPDFXForm { 1, 0, 0, 1, tx, ty } * gs_.TLM;
                gs_.TM = gs_.TLM;
                // TD also sets the leading, with its sign turned: "0 -12 TD" gives 12.
                if (c1 == 'D')
                    gs_.TextLeading = -ty;
                return;
            }
            case '*':
                nextLine();
                return;
            case 'c':
                gs_.CharSpacing = popNumber();
                return;
            case 'w':
                gs_.WordSpacing = popNumber();
                return;
            case 'z':
                gs_.TextScaling = popNumber();
                return;
            case 'L':
                gs_.TextLeading = popNumber();
                return;
            case 's':
                gs_.TextRise = popNumber();
                return;
            case 'r':
                gs_.TextRenderingMode = roundHalfEvenInt(popNumber());
                return;
            case 'j':
                if (!operands_.empty())
                    showText(operands_.size() - 1);
                return;
            case 'J':
                // Passes the index of the first array element: "[(A) -120 (B)] TJ" has three
                // operands, so showText starts at size - 3. An empty array shows nothing.
                if (arrayCount_ > 0)
                    showText(operands_.size() - std::min(arrayCount_, operands_.size()));
                return;
            default:
                break;
            }
            break;
        default:
            break;
        }
        break;
    }
    case 3:
        if (t == "SCN" || t == "scn") {
            if (colorsLocked_)
                return;
            const bool fill = c0 == 's';
            const std::string& space = names_[fill ? gs_.FillColorSpace : gs_.StrokeColorSpace];
            // The prefix covers plain "Pattern" and the names with a pattern appended. The
            // pattern's name is the last operand, so it must be popped before setColor deals with
            // what lies below it.
            if (space.compare(0, 7, "Pattern") == 0)
                setPatternName(fill, popText());
            setColor(fill);
            return;
        }
        if (t == "BMC") {
            beginMarkedContent(false);
            return;
        }
        if (t == "BDC") {
            beginMarkedContent(true);
            return;
        }
        if (t == "EMC") {
            endMarkedContent();
            return;
        }
        break;
    default:
        break;
    }
    operands_.push_back({ t, 0 }); // an operator this parser does not know: read as 0, as any such text
}

} // namespace zorvex
