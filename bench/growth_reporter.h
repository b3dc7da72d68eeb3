// Prints the usual table, then how the time per cell of the largest workbook compares with the
// smallest's (flat is 1.0). Benchmarks report their time per cell in the counter "per_cell" with
// the workbook's size as their argument.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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
        for (const Run& run : runs) {
            const auto it = run.counters.find("per_cell");
            if (it != run.counters.end() && !run.error_occurred)
                perCell_[run.run_name.function_name][run.run_name.args] = it->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (auto& [name, times] : perCell_) {
            if (times.count(smallest_) && times.count(largest_) && times[smallest_] > 0)
                std::printf("%-28s %6.2f us per cell at %s cells, %6.2f us at %s: %4.2fx\n", name.c_str(),
                    times[smallest_] * 1e6, smallest_.c_str(), times[largest_] * 1e6, largest_.c_str(),
                    times[largest_] / times[smallest_]);
        }
    }

private:
    std::string smallest_;
    std::string largest_;
    std::map<std::string, std::map<std::string, double>> perCell_;
};

} // namespace zorvex::bench
