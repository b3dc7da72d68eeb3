// Stored-number formatting and parsing against Qt's own conversions of the same values.
#include "platform/core/number_text.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The fixed seed makes every call return the same 4096 values, so the four benchmarks work on
// equal input and their rates can be compared. Values lie in [0, 40000).
std::vector<double> sampleValues()
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> coord(0, 40000);
    std::vector<double> values(4096);
    for (double& v : values)
        v = coord(rng);
    return values;
}

void BM_FormatGeneral(benchmark::State& state)
{
    const auto values = sampleValues();
    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(zorvex::formatGeneral(v));
    }
    // One iteration converts the whole vector, so 10 iterations count as 40,960 items and the rate
    // reads as numbers per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_FormatGeneral);

void BM_QtNumberG15(benchmark::State& state)
{
    const auto values = sampleValues();
    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(QString::number(v, 'g', 15));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_QtNumberG15);

void BM_ParseReal(benchmark::State& state)
{
    // Formatting happens before the timed loop, so only parsing is measured. BM_QtToDouble
    // prepares its texts the same way; both parsers must get identical strings for a fair
    // comparison.
    const auto values = sampleValues();
    std::vector<QString> texts;
    for (double v : values)
        texts.push_back(zorvex::formatGeneral(v));
    for (auto _ : state) {
        double sum = 0;
        for (const QString& t : texts)
            sum += zorvex::parseRealDef(t, 0);
        // Every parsed value goes into the sum, and handing the sum over keeps the compiler from
        // dropping the parsing as unused.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_ParseReal);

void BM_QtToDouble(benchmark::State& state)
{
    const auto values = sampleValues();
    std::vector<QString> texts;
    for (double v : values)
        texts.push_back(zorvex::formatGeneral(v));
    for (auto _ : state) {
        double sum = 0;
        for (const QString& t : texts)
            sum += t.toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_QtToDouble);

} // namespace

BENCHMARK_MAIN();
