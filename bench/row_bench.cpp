// The row evaluator against the plain evaluation it replaces, pattern by
// pattern: "plain/N" renders pattern N's whole 640 x 480 field pixel by pixel
// through EvaluatePattern (the baseline), "rows/N" the same field a row at a
// time through EvaluatePatternRow, registered alternately so that each pair
// runs side by side. The counter "per_pixel" is the time per pixel (with an
// SI prefix: 25.1n = 25.1 ns). Then the kernels alone: the library's sin and
// atan2 against the vector ones, per value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "patterns/Patterns.h"
#include "patterns/rows/PatternRows.h"
#include "patterns/rows/RowsInternal.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void PerPixel(benchmark::State& state, double pixels) {
    state.counters["per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PlainField(benchmark::State& state, int pattern) {
    SetFieldGeometry(kWidth, kHeight);
    std::vector<unsigned char> page(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        unsigned char* out = page.data();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                *out++ = static_cast<unsigned char>(EvaluatePattern(pattern, y, x));
            }
        }
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
    PerPixel(state, static_cast<double>(kWidth) * kHeight);
}

void RowField(benchmark::State& state, int pattern) {
    SetFieldGeometry(kWidth, kHeight);
    std::vector<unsigned char> page(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            EvaluatePatternRow(pattern, y, 0, kWidth, &page[static_cast<size_t>(y) * kWidth]);
        }
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
    PerPixel(state, static_cast<double>(kWidth) * kHeight);
}

// Arguments like those of the formulas: a row of Angle's offsets, sine
// arguments up to about 70 radians.
struct KernelArguments {
    std::vector<double> ys, xs, angles, out;
    KernelArguments() {
        for (int i = 0; i < 4096; ++i) {
            ys.push_back((i % 480) - 240 + 0.05);
            xs.push_back((i % 640) - 320 + 0.05);
            angles.push_back(i * 0.0171);
        }
        out.resize(4096);
    }
};

void LibrarySin(benchmark::State& state) {
    KernelArguments a;
    for (auto _ : state) {
        for (size_t i = 0; i < a.angles.size(); ++i) a.out[i] = std::sin(a.angles[i]);
        benchmark::DoNotOptimize(a.out.data());
    }
    PerPixel(state, static_cast<double>(a.angles.size()));
}

void VectorSin(benchmark::State& state) {
    KernelArguments a;
    for (auto _ : state) {
#if GLIMMORA_ROWS_HAVE_AVX2
        if (RowPathAvailable(RowPath::Avx2)) {
            glimmora_rows_avx2::SinArray(a.angles.data(), a.out.data(), 4096);
        } else
#endif
            glimmora_rows_base::SinArray(a.angles.data(), a.out.data(), 4096);
        benchmark::DoNotOptimize(a.out.data());
    }
    PerPixel(state, static_cast<double>(a.angles.size()));
}

void LibraryAtan2(benchmark::State& state) {
    KernelArguments a;
    for (auto _ : state) {
        for (size_t i = 0; i < a.ys.size(); ++i) a.out[i] = std::atan2(a.ys[i], a.xs[i]);
        benchmark::DoNotOptimize(a.out.data());
    }
    PerPixel(state, static_cast<double>(a.ys.size()));
}

void VectorAtan2(benchmark::State& state) {
    KernelArguments a;
    for (auto _ : state) {
#if GLIMMORA_ROWS_HAVE_AVX2
        if (RowPathAvailable(RowPath::Avx2)) {
            glimmora_rows_avx2::Atan2Array(a.ys.data(), a.xs.data(), a.out.data(), 4096);
        } else
#endif
            glimmora_rows_base::Atan2Array(a.ys.data(), a.xs.data(), a.out.data(), 4096);
        benchmark::DoNotOptimize(a.out.data());
    }
    PerPixel(state, static_cast<double>(a.ys.size()));
}

}  // namespace

int main(int argc, char** argv) {
    for (int pattern = 0; pattern < PatternCount; ++pattern) {
        benchmark::RegisterBenchmark(("plain/" + std::to_string(pattern)).c_str(), PlainField,
                                     pattern)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("rows/" + std::to_string(pattern)).c_str(), RowField, pattern)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("sin/library", LibrarySin);
    benchmark::RegisterBenchmark((std::string("sin/") + BestRowPathName()).c_str(), VectorSin);
    benchmark::RegisterBenchmark("atan2/library", LibraryAtan2);
    benchmark::RegisterBenchmark((std::string("atan2/") + BestRowPathName()).c_str(), VectorAtan2);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
