// A benchmark's own repetitions, minimum time and iteration count are only defaults: when the
// command line says how long to measure (--benchmark_min_time= or --benchmark_repetitions=), it
// holds for every benchmark, so that a quick pass stays quick. A minimum time given alone means
// one repetition, as it does for a benchmark without defaults; a fixed iteration count yields to
// it too. Use them with Apply on a registration:
//
//     BENCHMARK(BM_Load)->Apply(zorvex::bench::Repetitions<5>)->Apply(zorvex::bench::MinTime<200>);
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zorvex::bench {

// Whether the program was started with Flag=value. Read from /proc: static registrations run
// before main has seen its arguments.
inline bool commandLineSets(std::string_view Flag)
{
    static const std::vector<std::string> args = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> split;
        std::string::size_type start = 0;
        while (start < all.size()) {
            const std::string::size_type end = all.find('\0', start);
            split.push_back(all.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return split;
    }();
    for (const std::string& a : args) {
        if (a.size() > Flag.size() && a.compare(0, Flag.size(), Flag) == 0 && a[Flag.size()] == '=')
            return true;
    }
    return false;
}

// Whether the command line sets how long to measure.
inline bool commandLineTimes()
{
    return commandLineSets("--benchmark_repetitions") || commandLineSets("--benchmark_min_time");
}

// The defaults for a count known only at run time; the templates below give them to Apply.
inline benchmark::internal::Benchmark* DefaultRepetitions(benchmark::internal::Benchmark* b, int N)
{
    if (!commandLineTimes())
        b->Repetitions(N);
    return b;
}

inline benchmark::internal::Benchmark* DefaultIterations(benchmark::internal::Benchmark* b, int N)
{
    if (!commandLineSets("--benchmark_min_time"))
        b->Iterations(N);
    return b;
}

template <int N> void Repetitions(benchmark::internal::Benchmark* b)
{
    DefaultRepetitions(b, N);
}

// In milliseconds: a floating-point template argument is more than every compiler of ours takes.
template <int Milliseconds> void MinTime(benchmark::internal::Benchmark* b)
{
    if (!commandLineSets("--benchmark_min_time"))
        b->MinTime(Milliseconds / 1000.0);
}

template <int N> void Iterations(benchmark::internal::Benchmark* b)
{
    DefaultIterations(b, N);
}

} // namespace zorvex::bench
