// The median of a benchmark's repetitions, gathered from the runs a reporter is handed: the plain
// runs when they were reported, the "median" row when only aggregates were. Never another
// aggregate (a mean, a standard deviation) taken for a run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zorvex::bench {

// The median of some values; NaN without any.
inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

class RunMedians {
public:
    using Run = benchmark::BenchmarkReporter::Run;

    void add(const std::vector<Run>& runs)
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                plain_[name(run)].push_back(run);
            else if (run.aggregate_name == "median")
                medians_[name(run)] = run;
        }
    }

    // A benchmark's name without what repetitions add: its function name and arguments.
    static std::string name(const Run& run)
    {
        std::string n = run.run_name.function_name;
        if (!run.run_name.args.empty())
            n += "/" + run.run_name.args;
        return n;
    }

    // Real seconds per iteration (or the manual time, for benchmarks that time themselves).
    static double seconds(const Run& run)
    {
        return run.iterations > 0 ? run.real_accumulated_time / double(run.iterations) : 0;
    }

    static double counter(const Run& run, const std::string& key)
    {
        const auto it = run.counters.find(key);
        return it == run.counters.end() ? std::numeric_limits<double>::quiet_NaN() : it->second.value;
    }

    // The median over the repetitions of Name of what Of takes from a run; NaN without runs.
    template <typename Of> double median(const std::string& Name, Of of) const
    {
        const auto plain = plain_.find(Name);
        if (plain != plain_.end() && !plain->second.empty()) {
            std::vector<double> values;
            for (const Run& run : plain->second) {
                const double v = of(run);
                if (!std::isnan(v))
                    values.push_back(v);
            }
            return medianOf(std::move(values));
        }
        const auto row = medians_.find(Name);
        return row == medians_.end() ? std::numeric_limits<double>::quiet_NaN() : of(row->second);
    }

    double medianSeconds(const std::string& Name) const { return median(Name, seconds); }
    double medianCounter(const std::string& Name, const std::string& Key) const
    {
        return median(Name, [&Key](const Run& run) { return counter(run, Key); });
    }

    // The names seen, in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& [n, runs] : plain_)
            all.push_back(n);
        for (const auto& [n, run] : medians_) {
            if (!plain_.count(n))
                all.push_back(n);
        }
        std::sort(all.begin(), all.end());
        return all;
    }

private:
    std::map<std::string, std::vector<Run>> plain_;
    std::map<std::string, Run> medians_;
};

} // namespace zorvex::bench
