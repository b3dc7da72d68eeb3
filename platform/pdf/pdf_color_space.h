#pragma once

#include "platform/pdf/pdf_object.h"

#include <memory>
#include <string>

// The colour spaces whose colours need the document to evaluate: Separation and DeviceN (through
// their tint transforms), Lab and Indexed. Results are RGB in 0..1.
namespace zorvex {

struct PdfColorValue {
    double r = 0;
    double g = 0;
    double b = 0;
    bool hasCmyk = false; // the colour was found in DeviceCMYK (a Separation with a CMYK alternate)
    double c = 0;
    double m = 0;
    double y = 0;
    double k = 0;
};

// CMYK to RGB without a colour profile.
void cmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b);

class PdfColorSpace {
public:
    enum class Kind { Separation, DeviceN, Lab, Indexed };

    virtual ~PdfColorSpace();
    // Null when the array names none of the four kinds or is malformed.
    static std::unique_ptr<PdfColorSpace> load(const PdfObject& array);

    Kind kind() const { return kind_; }
    // Separation 1, DeviceN its colorant count, Lab 3, Indexed 1.
    int componentCount() const { return components_; }
    // A Separation's colorant name, without "/".
    const std::string& colorantName() const { return colorant_; }
    // The alternate (Separation, DeviceN) or base (Indexed) space's family, e.g. "DeviceCMYK".
    const std::string& alternateName() const { return alternate_; }

    virtual PdfColorValue evaluate(const double* components) const = 0;

protected:
    Kind kind_ = Kind::Lab;
    int components_ = 1;
    std::string colorant_;
    std::string alternate_;
};

} // namespace zorvex
