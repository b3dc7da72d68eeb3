#pragma once

#include "platform/pdf/pdf_object.h"

#include <memory>
#include <vector>

// PDF functions of types 0 (sampled), 2 (exponential), 3 (stitching) and 4 (PostScript
// calculator), as tint transforms of Separation and DeviceN colour spaces use them.
namespace zorvex {

class PdfFunction {
public:
    virtual ~PdfFunction();

    // Null when the object is no function we can evaluate (unknown type, inconsistent sizes).
    static std::unique_ptr<PdfFunction> load(const PdfObject& function);

    int inputCount() const { return static_cast<int>(domain_.size() / 2); }
    // Output count; for a function without Range the count its first evaluation reports.
    virtual int outputCount() const = 0;
    // Inputs are clipped to the domain, outputs to the range.
    std::vector<double> evaluate(const std::vector<double>& inputs) const;

protected:
    virtual std::vector<double> compute(const std::vector<double>& inputs) const = 0;
    static std::unique_ptr<PdfFunction> load(const PdfObject& function, int depth);

    std::vector<double> domain_;
    std::vector<double> range_;
};

} // namespace zorvex
