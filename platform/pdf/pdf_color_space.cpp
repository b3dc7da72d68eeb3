/*
 * Turns PDF colour space arrays into objects that convert component values to RGB, keeping CMYK
 * values as well where the underlying space is CMYK. Loading checks the array and builds a tint,
 * Lab or indexed space; the first and last rest on a plain space that converts without a function.
 * Evaluation then maps the input through the tint function or lookup table and hands the result to
 * that plain space. The evaluators rely on what loading has checked, so a space has to come from
 * the loader.
 */
#include "platform/pdf/pdf_color_space.h"

#include "platform/pdf/pdf_function.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvex {

namespace {

// Colorant counts above this are not PDF (the format allows 32).
constexpr int kMaxColorants = 32;

// NaN and both infinities become 0, since clamping alone would let NaN through; positive infinity
// therefore gives 0, not 1.
double unit(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// A space that converts its own components without a function: the families alternates and
// Indexed bases come in.
struct PlainSpace {
    enum Family { Gray, Rgb, Cmyk, Lab } family = Rgb;
    double white[3] { 0.9505, 1.0, 1.089 };
    double range[4] { -100, 100, -100, 100 };

    int components() const { return family == Gray ? 1 : family == Cmyk ? 4 : 3; }

    // Names the family used for conversion, without the slash that parsed names carry. An ICCBased
    // space with four components answers DeviceCMYK, for instance.
    std::string name() const
    {
        switch (family) {
        case Gray:
            return "DeviceGray";
        case Cmyk:
            return "DeviceCMYK";
        case Lab:
            return "Lab";
        case Rgb:
            break;
        }
        return "DeviceRGB";
    }

    // Accepts a bare name or an array whose first element is the family. Calibrated grey and RGB
    // are treated as their device families. False means a family that cannot serve as a base here,
    // such as Indexed or Separation.
    static bool load(const PdfObject& space, PlainSpace& out)
    {
        std::string family = space.name();
        PdfObject params;
        if (space.isArray()) {
            family = space.at(0).name();
            params = space.at(1);
        }
        if (family == "/DeviceGray" || family == "/G" || family == "/CalGray") {
            out.family = Gray;
        } else if (family == "/DeviceRGB" || family == "/RGB" || family == "/CalRGB") {
            out.family = Rgb;
        } else if (family == "/DeviceCMYK" || family == "/CMYK") {
            out.family = Cmyk;
        } else if (family == "/ICCBased") {
            const PdfObject alternate = params.get("/Alternate");
            if (alternate.isName() || alternate.isArray()) {
                // Refusing a nested ICCBased array keeps the recursion from following a chain or a
                // cycle of alternates.
                if (alternate.isArray() && alternate.at(0).name() == "/ICCBased")
                    return false;
                return load(alternate, out);
            }
            // The profile itself is not read: without an alternate, the component count picks the
            // family, and counts other than 1 and 4 are taken as RGB.
            const long long n = params.get("/N").integer();
            out.family = n == 1 ? Gray : n == 4 ? Cmyk : Rgb;
        } else if (family == "/Lab") {
            out.family = Lab;
            const PdfObject wp = params.get("/WhitePoint");
            if (wp.size() == 3) {
                for (int i = 0; i < 3; ++i)
                    out.white[i] = wp.at(i).number(out.white[i]);
            }
            const PdfObject r = params.get("/Range");
            if (r.size() == 4) {
                for (int i = 0; i < 4; ++i)
                    out.range[i] = r.at(i).number(out.range[i]);
            }
        } else {
            return false;
        }
        return true;
    }

    // v must hold at least components() values; nothing here checks its length.
    PdfColorValue convert(const double* v) const
    {
        PdfColorValue c;
        switch (family) {
        case Gray:
            c.r = c.g = c.b = unit(v[0]);
            break;
        case Rgb:
            c.r = unit(v[0]);
            c.g = unit(v[1]);
            c.b = unit(v[2]);
            break;
        case Cmyk:
            c.hasCmyk = true;
            c.c = unit(v[0]);
            c.m = unit(v[1]);
            c.y = unit(v[2]);
            c.k = unit(v[3]);
            cmykToRgb(c.c, c.m, c.y, c.k, c.r, c.g, c.b);
            break;
        case Lab:
            labToRgb(v, c);
            break;
        }
        return c;
    }

    // Goes from Lab to XYZ relative to the white point, then through a matrix to linear RGB and
    // the sRGB curve. L = 100 with a = b = 0 gives m = 1, hence the white point itself; L = 0
    // gives m = 16/116 = 4/29, where g is 0, hence black.
    void labToRgb(const double* v, PdfColorValue& c) const
    {
        const double L = std::clamp(std::isfinite(v[0]) ? v[0] : 0.0, 0.0, 100.0);
        const double a = std::clamp(std::isfinite(v[1]) ? v[1] : 0.0, range[0], range[1]);
        const double bb = std::clamp(std::isfinite(v[2]) ? v[2] : 0.0, range[2], range[3]);
        auto g = [](double x) { return x >= 6.0 / 29 ? x * x * x : 108.0 / 841 * (x - 4.0 / 29); };
        const double m = (L + 16) / 116;
        const double X = white[0] * g(m + a / 500);
        const double Y = white[1] * g(m);
        const double Z = white[2] * g(m - bb / 200);
        auto gamma = [](double x) {
            // Colours outside the RGB gamut are clipped before the curve is applied.
            x = unit(x);
            return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
        };
        c.r = gamma(3.2406 * X - 1.5372 * Y - 0.4986 * Z);
        c.g = gamma(-0.9689 * X + 1.8758 * Y + 0.0415 * Z);
        c.b = gamma(0.0557 * X - 0.2040 * Y + 1.0570 * Z);
    }
};

class TintSpace : public PdfColorSpace {
public:
    PdfColorValue evaluate(const double* components) const override
    {
        std::vector<double> in(static_cast<size_t>(components_));
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = unit(components[i]);
        std::vector<double> out = function_->evaluate(in);
        // Pads a short result with zeros so that convert does not read past the end: three outputs
        // over a CMYK base gain k = 0. Surplus outputs stay but are ignored.
        out.resize(static_cast<size_t>(std::max(base_.components(), static_cast<int>(out.size()))), 0.0);
        return base_.convert(out.data());
    }

    PlainSpace base_;
    std::unique_ptr<PdfFunction> function_;
};

class LabSpace : public PdfColorSpace {
public:
    PdfColorValue evaluate(const double* components) const override { return space_.convert(components); }

    PlainSpace space_;
};

class IndexedSpace : public PdfColorSpace {
public:
    PdfColorValue evaluate(const double* components) const override
    {
        const double v = std::isfinite(components[0]) ? components[0] : 0.0;
        // Fractions are cut off and the index is held within the table: 3.9 selects 3, -1 selects
        // 0, and 300 with hival_ 255 selects 255.
        const int index = static_cast<int>(std::clamp(std::trunc(v), 0.0, static_cast<double>(hival_)));
        const int n = base_.components();
        double values[4] { 0, 0, 0, 0 };
        for (int i = 0; i < n; ++i) {
            // Entries lie one after another, n bytes each: over an RGB base, index 2 reads bytes
            // 6, 7 and 8. Bytes beyond the end of a short table count as 0. The cast to unsigned
            // char keeps bytes above 127 from turning negative.
            const size_t at = static_cast<size_t>(index * n + i);
            const double byte = at < lookup_.size() ? static_cast<unsigned char>(lookup_[at]) / 255.0 : 0.0;
            if (base_.family == PlainSpace::Lab) {
                // Lab bytes are spread over the component's own range instead of 0 to 1: with a
                // from -100 to 100, byte 0 gives -100 and byte 255 gives 100.
                const double lo = i == 0 ? 0 : base_.range[2 * (i - 1)];
                const double hi = i == 0 ? 100 : base_.range[2 * (i - 1) + 1];
                values[i] = lo + byte * (hi - lo);
            } else {
                values[i] = byte;
            }
        }
        return base_.convert(values);
    }

    PlainSpace base_;
    int hival_ = 0;
    std::string lookup_;
};

} // namespace

// Each ink and black reduce the light independently: c = 0.2 and k = 0.5 give r = 0.8 * 0.5 = 0.4.
void cmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b)
{
    r = (1 - unit(c)) * (1 - unit(k));
    g = (1 - unit(m)) * (1 - unit(k));
    b = (1 - unit(y)) * (1 - unit(k));
}

PdfColorSpace::~PdfColorSpace() = default;

// Answers nullptr for a malformed array and for families other than the four handled here, so
// plain device spaces are left to the caller.
std::unique_ptr<PdfColorSpace> PdfColorSpace::load(const PdfObject& array)
{
    if (!array.isArray())
        return nullptr;
    const std::string family = array.at(0).name();
    if (family == "/Separation" || family == "/DeviceN") {
        auto space = std::make_unique<TintSpace>();
        if (family == "/Separation") {
            space->kind_ = Kind::Separation;
            space->components_ = 1;
            const std::string colorant = array.at(1).name();
            // Drops the leading slash of the name; an empty name is kept as it is, because
            // substr(1) would throw on it.
            space->colorant_ = colorant.empty() ? colorant : colorant.substr(1);
        } else {
            space->kind_ = Kind::DeviceN;
            // The second element lists the colorant names, so its length is the number of
            // components.
            space->components_ = array.at(1).size();
            if (space->components_ < 1 || space->components_ > kMaxColorants)
                return nullptr;
        }
        if (!PlainSpace::load(array.at(2), space->base_))
            return nullptr;
        space->function_ = PdfFunction::load(array.at(3));
        // The function must take exactly as many inputs as there are colorants, because evaluate
        // passes it that many.
        if (!space->function_ || space->function_->inputCount() != space->components_)
            return nullptr;
        space->alternate_ = space->base_.name();
        return space;
    }
    if (family == "/Lab") {
        auto space = std::make_unique<LabSpace>();
        space->kind_ = Kind::Lab;
        space->components_ = 3;
        if (!PlainSpace::load(array, space->space_))
            return nullptr;
        return space;
    }
    if (family == "/Indexed" || family == "/I") {
        auto space = std::make_unique<IndexedSpace>();
        space->kind_ = Kind::Indexed;
        space->components_ = 1;
        if (!PlainSpace::load(array.at(1), space->base_))
            return nullptr;
        // Limiting hival to 0 to 255 also keeps the index arithmetic in evaluate small.
        space->hival_ = static_cast<int>(std::clamp(array.at(2).integer(), 0LL, 255LL));
        const PdfObject lookup = array.at(3);
        // The table may come as a stream or as a string; both end up as raw bytes.
        space->lookup_ = lookup.isStream() ? lookup.streamData() : lookup.stringBytes();
        space->alternate_ = space->base_.name();
        return space;
    }
    return nullptr;
}

} // namespace zorvex
