/*
 * Turns a PDF function dictionary into an object that maps a list of numbers to another list.
 * Loading reads Domain and Range, picks a class by FunctionType and lets its make check the
 * remaining entries; a malformed function yields null, not a half-built object. Evaluation runs
 * through evaluate, which clamps the inputs to Domain, calls the compute of the class and clamps
 * the results to Range, so compute relies on prepared input. Stitching functions hold further
 * functions and load them through the same entry point, with a depth count against endless
 * nesting. Evaluation changes no member.
 */
#include "platform/pdf/pdf_function.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvex {

namespace {

// Limits that only hostile files reach: nested stitching, sample tables, calculator programs.
constexpr int kMaxFunctionDepth = 8;
// Counts single output values, not grid points. It is a double because the product it is compared
// with is built in double, where huge sizes cannot overflow.
constexpr double kMaxSamples = 1 << 24;
// Counts compiled instructions. A program that reaches it before its closing brace fails to load.
constexpr int kMaxProgramSize = 100000;
// Tested before each instruction, so the stack may briefly hold one value more.
constexpr size_t kMaxCalcStack = 100;

// A negative size gives an empty list. Callers compare the length of the result with what they
// need to tell a usable entry from a missing or malformed one.
std::vector<double> numbers(const PdfObject& array)
{
    std::vector<double> v;
    const int n = array.size();
    v.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        v.push_back(array.at(i).number());
    return v;
}

// Does not clamp: an x outside xmin..xmax extrapolates. Either interval may run backwards. A
// zero-width source interval answers ymin, which avoids a division by zero.
double interpolate(double x, double xmin, double xmax, double ymin, double ymax)
{
    if (xmax == xmin)
        return ymin;
    return ymin + (x - xmin) * (ymax - ymin) / (xmax - xmin);
}

// A table of samples on a grid with one axis per input. The stream is unpacked once in make, so
// compute only looks up and blends doubles.
class SampledFunction : public PdfFunction {
public:
    // Range is required here because its pairs give the number of outputs, which the table layout
    // depends on.
    static std::unique_ptr<PdfFunction> make(const PdfObject& f, std::vector<double> domain, std::vector<double> range)
    {
        if (!f.isStream() || range.size() < 2)
            return nullptr;
        auto fn = std::make_unique<SampledFunction>();
        fn->domain_ = std::move(domain);
        fn->range_ = std::move(range);
        const size_t m = fn->domain_.size() / 2;
        const size_t n = fn->range_.size() / 2;
        // Negative and non-finite sizes become 0, which the loop below refuses; the upper limit
        // keeps the cast within int.
        for (double s : numbers(f.get("/Size")))
            fn->size_.push_back(std::isfinite(s) ? static_cast<int>(std::clamp(s, 0.0, 1e9)) : 0);
        if (fn->size_.size() != m)
            return nullptr;
        // Number of values in the table: outputs times all grid sizes. A 16 by 16 grid with 3
        // outputs has 768.
        double total = static_cast<double>(n);
        for (int s : fn->size_) {
            if (s < 1)
                return nullptr;
            total *= s;
        }
        fn->bits_ = static_cast<int>(f.get("/BitsPerSample").integer());
        static const int allowed[] = { 1, 2, 4, 8, 12, 16, 24, 32 };
        // The size limit must be tested before the stream is decoded and samples_ is allocated,
        // since the sizes come from the file.
        if (std::find(std::begin(allowed), std::end(allowed), fn->bits_) == std::end(allowed) || total > kMaxSamples)
            return nullptr;
        fn->encode_ = numbers(f.get("/Encode"));
        // An Encode of the wrong length is treated like a missing one: each input then spans its
        // whole axis, 0 to size - 1.
        if (fn->encode_.size() != 2 * m) {
            fn->encode_.clear();
            for (int s : fn->size_) {
                fn->encode_.push_back(0);
                fn->encode_.push_back(s - 1);
            }
        }
        fn->decode_ = numbers(f.get("/Decode"));
        // Without a usable Decode the samples span Range itself.
        if (fn->decode_.size() != 2 * n)
            fn->decode_ = fn->range_;
        const std::string data = f.streamData();
        // Samples are packed without gaps. Refusing a short stream here is what keeps the
        // unpacking loop below within data; surplus bytes are ignored.
        const double needBits = total * fn->bits_;
        if (static_cast<double>(data.size()) * 8 < needBits)
            return nullptr;
        // The largest raw sample, 255 for 8 bits. Dividing by it stores samples as 0..1 whatever
        // their width.
        const double maxValue = std::ldexp(1.0, fn->bits_) - 1;
        fn->samples_.resize(static_cast<size_t>(total));
        uint64_t bitPos = 0;
        for (double& sample : fn->samples_) {
            uint64_t value = 0;
            // Bits are taken from the highest of each byte downwards and may cross bytes: with
            // 12-bit samples the bytes AB CD EF give ABC and DEF.
            for (int b = 0; b < fn->bits_; ++b, ++bitPos) {
                const auto byte = static_cast<uint8_t>(data[static_cast<size_t>(bitPos / 8)]);
                value = (value << 1) | ((byte >> (7 - bitPos % 8)) & 1u);
            }
            sample = static_cast<double>(value) / maxValue;
        }
        return fn;
    }

    int outputCount() const override { return static_cast<int>(range_.size() / 2); }

protected:
    // Maps each input to a grid position, blends the samples around it and stretches the result to
    // Decode. With Domain 0..1, size 3 and the default Encode, 0.25 lands at 0.5, halfway between
    // samples 0 and 1.
    std::vector<double> compute(const std::vector<double>& in) const override
    {
        const size_t m = size_.size();
        const size_t n = range_.size() / 2;
        std::vector<double> e(m);
        for (size_t i = 0; i < m; ++i) {
            e[i] = interpolate(in[i], domain_[2 * i], domain_[2 * i + 1], encode_[2 * i], encode_[2 * i + 1]);
            // Encode may point outside the table; the clamp keeps the sample index valid.
            e[i] = std::clamp(e[i], 0.0, static_cast<double>(size_[i] - 1));
        }
        // Multilinear interpolation over the 2^m surrounding samples; with many inputs the nearest
        // sample is close enough for a colour that only tints entities.
        const bool linear = m <= 6;
        std::vector<double> out(n, 0.0);
        // One pass per corner, at most 64. Without interpolation there is a single pass, whose
        // weight stays 1.
        const size_t corners = linear ? (size_t(1) << m) : 1;
        for (size_t corner = 0; corner < corners; ++corner) {
            double weight = 1;
            size_t index = 0;
            size_t stride = 1;
            for (size_t i = 0; i < m; ++i) {
                const double lo = std::floor(e[i]);
                int pos = static_cast<int>(linear ? lo : std::nearbyint(e[i]));
                if (linear) {
                    const double frac = e[i] - lo;
                    // Bit i of corner chooses the upper or lower neighbour along input i. The
                    // weights of all corners add up to 1.
                    if (corner & (size_t(1) << i)) {
                        // On the last sample there is no upper neighbour. The fraction is 0 there,
                        // so the repeated sample adds nothing and only the index has to stay in
                        // the table.
                        pos = std::min(pos + 1, size_[i] - 1);
                        weight *= frac;
                    } else {
                        weight *= 1 - frac;
                    }
                }
                // The first input varies fastest: on a 4 by 3 grid, position (2, 1) is grid point
                // 2 + 1 * 4 = 6. With 3 outputs its values start at samples_[18].
                index += static_cast<size_t>(pos) * stride;
                stride *= static_cast<size_t>(size_[i]);
            }
            if (weight == 0)
                continue;
            for (size_t j = 0; j < n; ++j)
                out[j] += weight * samples_[index * n + j];
        }
        // The blend is still in 0..1; Decode gives it its real scale. With Decode -1..1, 0.75
        // becomes 0.5.
        for (size_t j = 0; j < n; ++j)
            out[j] = interpolate(out[j], 0, 1, decode_[2 * j], decode_[2 * j + 1]);
        return out;
    }

private:
    std::vector<int> size_;
    // Needed only while make unpacks the stream; compute does not read it.
    int bits_ = 8;
    std::vector<double> encode_;
    std::vector<double> decode_;
    // Values in 0..1, the outputs of one grid point side by side.
    std::vector<double> samples_;
};

// Blends from C0 to C1 by a power of its single input. With C0 0, C1 1 and exponent 2, an input of
// 0.5 gives 0.25; exponent 1 is a straight blend.
class ExponentialFunction : public PdfFunction {
public:
    static std::unique_ptr<PdfFunction> make(const PdfObject& f, std::vector<double> domain, std::vector<double> range)
    {
        auto fn = std::make_unique<ExponentialFunction>();
        fn->domain_ = std::move(domain);
        fn->range_ = std::move(range);
        fn->c0_ = f.has("/C0") ? numbers(f.get("/C0")) : std::vector<double> { 0.0 };
        fn->c1_ = f.has("/C1") ? numbers(f.get("/C1")) : std::vector<double> { 1.0 };
        fn->n_ = f.get("/N").number(1);
        // compute indexes both lists by the length of C0 and reads one input, so equal lengths and
        // a single Domain pair are conditions for it.
        if (fn->c0_.size() != fn->c1_.size() || fn->c0_.empty() || fn->domain_.size() != 2)
            return nullptr;
        return fn;
    }

    int outputCount() const override { return static_cast<int>(c0_.size()); }

protected:
    std::vector<double> compute(const std::vector<double>& in) const override
    {
        const double xn = std::pow(in[0], n_);
        std::vector<double> out(c0_.size());
        for (size_t j = 0; j < out.size(); ++j)
            out[j] = c0_[j] + xn * (c1_[j] - c0_[j]);
        return out;
    }

private:
    std::vector<double> c0_;
    std::vector<double> c1_;
    double n_ = 1;
};

// Cuts the domain of one input at Bounds and hands each piece to its own function, after mapping
// the piece to that function's Encode interval.
class StitchingFunction : public PdfFunction {
public:
    static std::unique_ptr<PdfFunction> make(
        const PdfObject& f, std::vector<double> domain, std::vector<double> range, int depth)
    {
        auto fn = std::make_unique<StitchingFunction>();
        fn->domain_ = std::move(domain);
        fn->range_ = std::move(range);
        const PdfObject list = f.get("/Functions");
        const int k = list.size();
        if (k < 1 || fn->domain_.size() != 2)
            return nullptr;
        for (int i = 0; i < k; ++i) {
            // The increased depth ends the descent when a list contains, directly or through
            // others, the function being loaded. One part that fails to load makes the whole
            // function fail.
            auto part = PdfFunction::load(list.at(i), depth + 1);
            if (!part || part->inputCount() != 1)
                return nullptr;
            fn->parts_.push_back(std::move(part));
        }
        fn->bounds_ = numbers(f.get("/Bounds"));
        fn->encode_ = numbers(f.get("/Encode"));
        // k pieces have k - 1 inner borders and k Encode pairs: 3 functions need 2 bounds and 6
        // Encode values. compute indexes without further checks on the strength of this.
        if (fn->bounds_.size() != static_cast<size_t>(k - 1) || fn->encode_.size() != static_cast<size_t>(2 * k))
            return nullptr;
        return fn;
    }

    // make refuses an empty list, so front() exists.
    int outputCount() const override { return parts_.front()->outputCount(); }

protected:
    std::vector<double> compute(const std::vector<double>& in) const override
    {
        const double x = in[0];
        // A value on a border belongs to the piece above it: with bounds 0.3 and 0.6, x = 0.3
        // picks piece 1.
        size_t i = 0;
        while (i < bounds_.size() && x >= bounds_[i])
            ++i;
        // The outer pieces take their missing border from Domain. If the last bound equals the end
        // of Domain, the last piece has no width and interpolate answers its first Encode value.
        const double lo = i == 0 ? domain_[0] : bounds_[i - 1];
        const double hi = i == bounds_.size() ? domain_[1] : bounds_[i];
        // Calls evaluate, not compute, so that the part applies its own Domain and Range. With
        // bounds 0.3 and 0.6 and Encode 0..1, x = 0.45 reaches piece 1 as 0.5.
        return parts_[i]->evaluate({ interpolate(x, lo, hi, encode_[2 * i], encode_[2 * i + 1]) });
    }

private:
    std::vector<std::unique_ptr<PdfFunction>> parts_;
    std::vector<double> bounds_;
    std::vector<double> encode_;
};

// The PostScript calculator: the program is compiled to a flat list where "if" and "ifelse"
// become conditional jumps, so evaluation needs no recursion.
class CalculatorFunction : public PdfFunction {
public:
    // Push and the two jumps have no operator name; the compiler makes them from numbers and
    // braces. The others correspond to the names table in compileBlock.
    enum Op : uint8_t {
        Push,
        JumpIfFalse,
        Jump,
        Abs,
        Add,
        Atan,
        Ceiling,
        Cos,
        Cvi,
        Cvr,
        Div,
        Exp,
        Floor,
        Idiv,
        Ln,
        Log,
        Mod,
        Mul,
        Neg,
        Round,
        Sin,
        Sqrt,
        Sub,
        Truncate,
        Eq,
        Ge,
        Gt,
        Le,
        Lt,
        Ne,
        And,
        Not,
        Or,
        Xor,
        Bitshift,
        True,
        False,
        Copy,
        Dup,
        Exch,
        Index,
        Pop,
        Roll
    };
    // Targets are indexes into code_, small enough for a double to hold exactly.
    struct Instr {
        Op op;
        double value; // Push: the number; jumps: the target
    };

    // Range is required because the program does not say how many of its stack values are results.
    static std::unique_ptr<PdfFunction> make(const PdfObject& f, std::vector<double> domain, std::vector<double> range)
    {
        if (!f.isStream() || range.size() < 2)
            return nullptr;
        auto fn = std::make_unique<CalculatorFunction>();
        fn->domain_ = std::move(domain);
        fn->range_ = std::move(range);
        const std::string text = f.streamData();
        size_t pos = 0;
        // The opening brace must be consumed first, as compileBlock starts behind it. Text after
        // the matching closing brace is not looked at.
        if (!nextToken(text, pos, "{") || !fn->compileBlock(text, pos, 0))
            return nullptr;
        return fn;
    }

    int outputCount() const override { return static_cast<int>(range_.size() / 2); }

protected:
    // Runs the program on a stack that starts with the inputs, the last one on top. Operators do
    // not fail: bad operands give 0 or leave the stack as it is, so there is always a result.
    std::vector<double> compute(const std::vector<double>& in) const override
    {
        std::vector<double> st(in.begin(), in.end());
        // An empty stack yields 0, so a program that pops too much keeps running.
        auto pop = [&] {
            if (st.empty())
                return 0.0;
            const double v = st.back();
            st.pop_back();
            return v;
        };
        // Drops the fraction. The limits keep the cast defined and lie below 2^53, so the integer
        // converts back to double exactly.
        auto toInt = [](double v) { return std::isnan(v) ? 0LL : static_cast<long long>(std::clamp(v, -9e15, 9e15)); };
        // Jumps lead only forward, so a run takes at most code_.size() steps.
        for (size_t pc = 0; pc < code_.size(); ++pc) {
            // Stops the program early; the results are then taken from the stack as it stands.
            if (st.size() > kMaxCalcStack)
                break;
            const Instr& ins = code_[pc];
            double a = 0;
            double b = 0;
            switch (ins.op) {
            case Push:
                st.push_back(ins.value);
                break;
            case JumpIfFalse:
                // The loop adds 1 after the switch, hence the - 1. A target is never 0, because
                // the jump itself comes before it.
                if (pop() == 0)
                    pc = static_cast<size_t>(ins.value) - 1;
                break;
            case Jump:
                pc = static_cast<size_t>(ins.value) - 1;
                break;
            case Abs:
                st.push_back(std::fabs(pop()));
                break;
            case Add:
                // The second operand lies on top and must be popped first here and in the other
                // two-operand cases: "5 3 sub" has b = 3, a = 5 and gives 2.
                b = pop(), a = pop(), st.push_back(a + b);
                break;
            case Atan: {
                b = pop(), a = pop();
                // Angles are degrees in 0..360: "-1 0 atan" gives -90 from atan2 and pushes 270.
                double deg = std::atan2(a, b) * 180 / M_PI;
                st.push_back(deg < 0 ? deg + 360 : deg);
                break;
            }
            case Ceiling:
                st.push_back(std::ceil(pop()));
                break;
            case Cos:
                st.push_back(std::cos(pop() * M_PI / 180));
                break;
            case Cvi:
                st.push_back(std::trunc(pop()));
                break;
            // The stack holds only doubles, so there is nothing to convert; cvi likewise just cuts
            // the fraction.
            case Cvr:
                break;
            case Div:
                // Zero in place of infinity, so that later operators get finite operands.
                b = pop(), a = pop(), st.push_back(b == 0 ? 0 : a / b);
                break;
            case Exp:
                b = pop(), a = pop(), st.push_back(std::pow(a, b));
                break;
            case Floor:
                st.push_back(std::floor(pop()));
                break;
            case Idiv: {
                // The divisor is on top, so y must be declared first. The quotient is cut towards
                // zero: "-7 2 idiv" gives -3.
                const long long y = toInt(pop()), x = toInt(pop());
                st.push_back(y == 0 ? 0.0 : static_cast<double>(x / y));
                break;
            }
            case Ln:
                a = pop(), st.push_back(a > 0 ? std::log(a) : 0);
                break;
            case Log:
                a = pop(), st.push_back(a > 0 ? std::log10(a) : 0);
                break;
            case Mod: {
                // The remainder takes the sign of the dividend: "-5 3 mod" gives -2.
                const long long y = toInt(pop()), x = toInt(pop());
                st.push_back(y == 0 ? 0.0 : static_cast<double>(x % y));
                break;
            }
            case Mul:
                b = pop(), a = pop(), st.push_back(a * b);
                break;
            case Neg:
                st.push_back(-pop());
                break;
            case Round:
                // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
                st.push_back(std::floor(pop() + 0.5));
                break;
            case Sin:
                st.push_back(std::sin(pop() * M_PI / 180));
                break;
            case Sqrt:
                a = pop(), st.push_back(a > 0 ? std::sqrt(a) : 0);
                break;
            case Sub:
                b = pop(), a = pop(), st.push_back(a - b);
                break;
            case Truncate:
                st.push_back(std::trunc(pop()));
                break;
            case Eq:
                // Comparisons push 1 or 0, the form JumpIfFalse and Not expect for truth values.
                b = pop(), a = pop(), st.push_back(a == b);
                break;
            case Ge:
                b = pop(), a = pop(), st.push_back(a >= b);
                break;
            case Gt:
                b = pop(), a = pop(), st.push_back(a > b);
                break;
            case Le:
                b = pop(), a = pop(), st.push_back(a <= b);
                break;
            case Lt:
                b = pop(), a = pop(), st.push_back(a < b);
                break;
            case Ne:
                b = pop(), a = pop(), st.push_back(a != b);
                break;
            case And: {
                // Bitwise on integers, which is also correct for truth values because they are
                // just 1 and 0.
                const long long y = toInt(pop()), x = toInt(pop());
                st.push_back(static_cast<double>(x & y));
                break;
            }
            case Or: {
                const long long y = toInt(pop()), x = toInt(pop());
                st.push_back(static_cast<double>(x | y));
                break;
            }
            case Xor: {
                const long long y = toInt(pop()), x = toInt(pop());
                st.push_back(static_cast<double>(x ^ y));
                break;
            }
            case Not:
                // Truth values and integers look alike on the stack: 0 and 1 are flipped as truth
                // values, other numbers get the bitwise complement, 5 becoming -6.
                a = pop(), st.push_back(a == 0 ? 1 : (a == 1 ? 0 : static_cast<double>(~toInt(a))));
                break;
            case Bitshift: {
                const long long shift = toInt(pop()), x = toInt(pop());
                // A shift by the full width or more is undefined in C++, hence the limits.
                // Positive shifts left, negative right: "8 -2 bitshift" gives 2. The left shift
                // goes through unsigned so that negative values are allowed.
                const long long s = std::clamp(shift, -62LL, 62LL);
                st.push_back(
                    static_cast<double>(s >= 0 ? static_cast<long long>(static_cast<uint64_t>(x) << s) : (x >> -s)));
                break;
            }
            case True:
                st.push_back(1);
                break;
            case False:
                st.push_back(0);
                break;
            case Copy: {
                const long long n = toInt(pop());
                if (n > 0 && static_cast<size_t>(n) <= st.size() && st.size() + static_cast<size_t>(n) <= kMaxCalcStack)
                    st.insert(st.end(), st.end() - n, st.end());
                break;
            }
            case Dup:
                if (!st.empty())
                    st.push_back(st.back());
                break;
            case Exch:
                if (st.size() >= 2)
                    std::swap(st[st.size() - 1], st[st.size() - 2]);
                break;
            case Index: {
                const long long n = toInt(pop());
                // Counts from the top, 0 being the topmost value left after n itself is popped. An
                // n outside the stack pushes 0.
                st.push_back(
                    n >= 0 && static_cast<size_t>(n) < st.size() ? st[st.size() - 1 - static_cast<size_t>(n)] : 0.0);
                break;
            }
            case Pop:
                pop();
                break;
            case Roll: {
                const long long j = toInt(pop()), n = toInt(pop());
                if (n > 0 && static_cast<size_t>(n) <= st.size()) {
                    // Brings j into 0..n-1, negative ones included: j = -1 with n = 3 becomes 2.
                    // On a b c, "3 1 roll" then gives c a b and "3 -1 roll" gives b c a.
                    const long long shift = ((j % n) + n) % n;
                    std::rotate(st.end() - n, st.end() - shift, st.end());
                }
                break;
            }
            }
        }
        const size_t outputs = range_.size() / 2;
        // The results are the topmost values, the last output on top.
        std::vector<double> out(outputs, 0.0);
        // If the program leaves too few values, they fill the first outputs and the rest stay 0;
        // surplus values below them are ignored.
        const size_t have = std::min(outputs, st.size());
        std::copy(st.end() - static_cast<std::ptrdiff_t>(have), st.end(), out.begin());
        return out;
    }

private:
    static bool isDelimiter(char c) { return c == '{' || c == '}'; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }

    // Returns the next token and moves pos behind it; an empty view means the end of the text. A
    // brace is a token even without spaces, so "{dup}" gives three. The view points into text,
    // which must outlive it.
    static std::string_view token(const std::string& text, size_t& pos)
    {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        if (pos >= text.size())
            return {};
        const size_t start = pos;
        if (isDelimiter(text[pos]))
            return std::string_view(text).substr(start, ++pos - start);
        while (pos < text.size() && !isSpace(text[pos]) && !isDelimiter(text[pos]))
            ++pos;
        return std::string_view(text).substr(start, pos - start);
    }

    // Consumes the token even when it does not match, so a mismatch cannot be retried from the
    // same pos.
    static bool nextToken(const std::string& text, size_t& pos, std::string_view expected)
    {
        return token(text, pos) == expected;
    }

    // Compiles up to the closing "}" of a block; the block's own "{" has been read.
    bool compileBlock(const std::string& text, size_t& pos, int depth)
    {
        static const struct {
            const char* name;
            Op op;
        } names[] = { { "abs", Abs }, { "add", Add }, { "atan", Atan }, { "ceiling", Ceiling }, { "cos", Cos },
            { "cvi", Cvi }, { "cvr", Cvr }, { "div", Div }, { "exp", Exp }, { "floor", Floor }, { "idiv", Idiv },
            { "ln", Ln }, { "log", Log }, { "mod", Mod }, { "mul", Mul }, { "neg", Neg }, { "round", Round },
            { "sin", Sin }, { "sqrt", Sqrt }, { "sub", Sub }, { "truncate", Truncate }, { "eq", Eq }, { "ge", Ge },
            { "gt", Gt }, { "le", Le }, { "lt", Lt }, { "ne", Ne }, { "and", And }, { "not", Not }, { "or", Or },
            { "xor", Xor }, { "bitshift", Bitshift }, { "true", True }, { "false", False }, { "copy", Copy },
            { "dup", Dup }, { "exch", Exch }, { "index", Index }, { "pop", Pop }, { "roll", Roll } };
        // Blocks are compiled by recursion, so their nesting has to be limited to protect the call
        // stack.
        if (depth > 32)
            return false;
        while (code_.size() < kMaxProgramSize) {
            const std::string_view t = token(text, pos);
            // The text ended before the block was closed.
            if (t.empty())
                return false;
            if (t == "}")
                return true;
            if (t == "{") {
                // "{a} if" or "{a} {b} ifelse"
                const size_t jumpIfFalse = code_.size();
                // The target is unknown until the block is compiled, so it is filled in
                // afterwards. "dup 0 lt { neg } if" becomes Dup, Push 0, Lt, JumpIfFalse to 5,
                // Neg.
                code_.push_back({ JumpIfFalse, 0 });
                if (!compileBlock(text, pos, depth + 1))
                    return false;
                size_t save = pos;
                const std::string_view next = token(text, pos);
                if (next == "if") {
                    code_[jumpIfFalse].value = static_cast<double>(code_.size());
                } else if (next == "{") {
                    const size_t jump = code_.size();
                    // Ends the first block by skipping the second, while a false condition lands
                    // just behind this jump. From index 0, "{1} {2} ifelse" becomes JumpIfFalse to
                    // 3, Push 1, Jump to 4, Push 2.
                    code_.push_back({ Jump, 0 });
                    code_[jumpIfFalse].value = static_cast<double>(code_.size());
                    if (!compileBlock(text, pos, depth + 1) || token(text, pos) != "ifelse")
                        return false;
                    code_[jump].value = static_cast<double>(code_.size());
                } else {
                    pos = save;
                    return false;
                }
                continue;
            }
            bool found = false;
            for (const auto& n : names) {
                if (t == n.name) {
                    code_.push_back({ n.op, 0 });
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            char* end = nullptr;
            // strtod needs a terminated string, which a view into the middle of the text is not.
            const std::string number(t);
            const double v = std::strtod(number.c_str(), &end);
            // The whole token must be a number, so an unknown operator or "1x" fails the program.
            // strtod also accepts "inf" and "nan" and overflows to infinity, hence the second
            // test.
            if (end != number.c_str() + number.size() || !std::isfinite(v))
                return false;
            code_.push_back({ Push, v });
        }
        // Reached only when the program hits the size limit.
        return false;
    }

    std::vector<Instr> code_;
};

} // namespace

PdfFunction::~PdfFunction() = default;

std::unique_ptr<PdfFunction> PdfFunction::load(const PdfObject& function)
{
    return load(function, 0);
}

// The depth counts the stitching functions around this one. Callers must expect null for a
// function that is malformed, too deep or of an unsupported type.
std::unique_ptr<PdfFunction> PdfFunction::load(const PdfObject& f, int depth)
{
    if (depth > kMaxFunctionDepth || !f.isDictionary())
        return nullptr;
    std::vector<double> domain = numbers(f.get("/Domain"));
    std::vector<double> range = numbers(f.get("/Range"));
    // Domain pairs give the number of inputs and are required. An empty Range passes here, as
    // exponential and stitching functions can do without; the other two refuse it themselves.
    if (domain.empty() || domain.size() % 2 != 0 || range.size() % 2 != 0)
        return nullptr;
    switch (f.get("/FunctionType").integer(-1)) {
    case 0:
        return SampledFunction::make(f, std::move(domain), std::move(range));
    case 2:
        return ExponentialFunction::make(f, std::move(domain), std::move(range));
    case 3:
        // Only this type contains other functions, so only it needs the depth.
        return StitchingFunction::make(f, std::move(domain), std::move(range), depth);
    case 4:
        return CalculatorFunction::make(f, std::move(domain), std::move(range));
    default:
        return nullptr;
    }
}

// Accepts any number of inputs: missing and non-finite ones count as 0, surplus ones are ignored.
// compute gets exactly one value per Domain pair.
std::vector<double> PdfFunction::evaluate(const std::vector<double>& inputs) const
{
    const size_t m = domain_.size() / 2;
    std::vector<double> in(m, 0.0);
    for (size_t i = 0; i < m; ++i) {
        const double v = i < inputs.size() && std::isfinite(inputs[i]) ? inputs[i] : 0.0;
        // std::clamp needs its limits in order, and the file may give them reversed. The clamp
        // also moves the substituted 0: with Domain 0.2..1 a missing input becomes 0.2.
        in[i]
            = std::clamp(v, std::min(domain_[2 * i], domain_[2 * i + 1]), std::max(domain_[2 * i], domain_[2 * i + 1]));
    }
    std::vector<double> out = compute(in);
    // Outputs without a Range pair are passed on unclamped.
    for (size_t j = 0; j < out.size() && 2 * j + 1 < range_.size(); ++j)
        out[j] = std::clamp(
            out[j], std::min(range_[2 * j], range_[2 * j + 1]), std::max(range_[2 * j], range_[2 * j + 1]));
    return out;
}

} // namespace zorvex
