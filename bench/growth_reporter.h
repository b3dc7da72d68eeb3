// Prints the usual table, then how the time per cell of the largest workbook compares with the
// smallest's (flat is 1.0). Benchmarks report their time per cell in the counter "per_cell" with
// the workbook's size as their argument; with repetitions, each size's median is compared.
#pragma once

#include "bench/run_medians.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace zorvex::bench {

class GrowthReporter : public benchmark::ConsoleReporter {
public:
    GrowthReporter(int Smallest, int Largest)
        : smallest_(std::to_string(Smallest))
        , largest_(std::to_string(Largest))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        runs_.add(runs);
        for (const Run& run : runs)
            functions_.insert(run.run_name.function_name);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string& name : functions_) {
            const double small = runs_.medianCounter(name + "/" + smallest_, "per_cell");
            const double large = runs_.medianCounter(name + "/" + largest_, "per_cell");
            if (std::isnan(small) || std::isnan(large) || small <= 0)
                continue;
            std::printf("%-28s %6.2f us per cell at %s cells, %6.2f us at %s: %4.2fx\n", name.c_str(), small * 1e6,
                smallest_.c_str(), large * 1e6, largest_.c_str(), large / small);
        }
    }

private:
    std::string smallest_;
    std::string largest_;
    std::set<std::string> functions_;
    RunMedians runs_;
};

} // namespace zorvex::bench
