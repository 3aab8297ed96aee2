// The cost of each pattern: one whole 640 x 480 field per iteration, pixel by
// pixel through EvaluatePattern, as the saver's renderer calls it. The
// counter "per_pixel" is the time per pixel (printed with an SI prefix,
// e.g. 25.1n = 25.1 ns).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "patterns/Patterns.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void BM_PatternField(benchmark::State& state) {
    SetFieldGeometry(kWidth, kHeight);
    const int pattern = static_cast<int>(state.range(0));
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        uint8_t* out = page.data();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                *out++ = static_cast<uint8_t>(EvaluatePattern(pattern, y, x));
            }
        }
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(kWidth) * kHeight,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PatternField)->DenseRange(0, PatternCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
