// Accuracy of the vector sine and arctangent of the row evaluator, against
// the long double functions (a reference some 2000 times finer than a double
// ulp) and against the scalar library, over dense sweeps of arguments; and
// the same bits from every instruction set.
//
// Bounds: the vector sin is within 3 ulps of the exact sine and the vector
// atan2 within 2 ulps of the exact arctangent; each differs from the
// library's result by at most 3 ulps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "patterns/rows/PatternRows.h"
#include "patterns/rows/RowsInternal.h"

namespace {

struct Kernels {
    std::string name;
    void (*sin)(const double*, double*, int);
    void (*atan2)(const double*, const double*, double*, int);
};

std::vector<Kernels> VectorKernels() {
    std::vector<Kernels> kernels;
    if (RowsBaseIsVector()) {
        kernels.push_back({"sse2", glimmora_rows_base::SinArray, glimmora_rows_base::Atan2Array});
    }
#if GLIMMORA_ROWS_HAVE_AVX2
    if (RowPathAvailable(RowPath::Avx2)) {
        kernels.push_back({"avx2", glimmora_rows_avx2::SinArray, glimmora_rows_avx2::Atan2Array});
    }
#endif
    return kernels;
}

// |got - exact| in units of the last place of exact rounded to a double.
double UlpError(double got, long double exact) {
    const double rounded = static_cast<double>(exact);
    int exponent = 0;
    std::frexp(rounded, &exponent);  // rounded = m * 2^exponent, 0.5 <= |m| < 1
    const long double ulp = std::ldexp(1.0L, std::max(exponent, -1021) - 53);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

// Distance in representable doubles between two finite doubles.
std::uint64_t UlpDistance(double a, double b) {
    auto ordered = [](double d) {
        std::int64_t i;
        std::memcpy(&i, &d, sizeof i);
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    const std::int64_t ia = ordered(a), ib = ordered(b);
    return ia > ib ? static_cast<std::uint64_t>(ia - ib) : static_cast<std::uint64_t>(ib - ia);
}

std::vector<double> SinArguments() {
    std::vector<double> xs;
    // Densely over the range the formulas use (|argument| < 100) ...
    const int dense = 1 << 21;
    for (int i = 0; i <= dense; ++i) xs.push_back(-100.0 + 200.0 * i / dense + 1e-7);
    // ... around each multiple of pi/4 up to 100, where the reduction turns
    // and the sine meets 0 and +-1 ...
    for (int k = -128; k <= 128; ++k) {
        const double centre = k * 0.78539816339744830962;
        for (int j = -200; j <= 200; ++j) xs.push_back(centre + j * 1e-6);
        for (double off = 1e-15; off < 1e-3; off *= 3.7) {
            xs.push_back(std::nextafter(centre, 1e300) + off);
            xs.push_back(std::nextafter(centre, -1e300) - off);
        }
    }
    // ... at random over the whole reduced range, and at small magnitudes.
    std::mt19937_64 random(8);
    std::uniform_real_distribution<double> wide(-524288.0, 524288.0);
    for (int i = 0; i < 400000; ++i) xs.push_back(wide(random));
    for (double tiny = 1e-300; tiny < 1.0; tiny *= 1.37) {
        xs.push_back(tiny);
        xs.push_back(-tiny);
    }
    return xs;
}

std::vector<std::pair<double, double>> Atan2Arguments() {
    std::vector<std::pair<double, double>> yx;
    // Every pixel offset the Angle terms see in fields up to 2000 wide, sampled.
    for (int dy = -1000; dy <= 1000; dy += 3) {
        for (int dx = -1000; dx <= 1000; dx += 7) yx.push_back({dy + 0.05, dx + 0.05});
    }
    // Ratios around the borders between the three reduction points and the
    // diagonal, in all four quadrants.
    for (double r : {7.0 / 16, 11.0 / 16, 1.0, 16.0 / 11, 16.0 / 7}) {
        for (int j = -3000; j <= 3000; ++j) {
            const double y = r * (1 + j * 1e-7);
            for (int quadrant = 0; quadrant < 4; ++quadrant) {
                yx.push_back({quadrant & 1 ? -y : y, quadrant & 2 ? -1.0 : 1.0});
            }
        }
    }
    // Random magnitudes and signs over a wide span of exponents.
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 600000; ++i) {
        yx.push_back({std::ldexp(unit(random), exponent(random)),
                      std::ldexp(unit(random), exponent(random))});
    }
    // Along the axes and nearly so.
    for (double tiny = 1e-300; tiny < 1e300; tiny *= 1e10) {
        for (double big : {1.0, -1.0, 3e5, -3e5}) {
            yx.push_back({tiny, big});
            yx.push_back({-tiny, big});
            yx.push_back({big, tiny});
            yx.push_back({big, -tiny});
        }
    }
    return yx;
}

TEST(VecMath, SineWithinThreeUlpsOfExactAndOfTheLibrary) {
    const std::vector<double> xs = SinArguments();
    std::vector<double> got(xs.size());
    for (const Kernels& k : VectorKernels()) {
        k.sin(xs.data(), got.data(), static_cast<int>(xs.size()));
        double worst = 0;
        double worstAt = 0;
        std::uint64_t worstLibrary = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double error = UlpError(got[i], std::sin(static_cast<long double>(xs[i])));
            if (error > worst) {
                worst = error;
                worstAt = xs[i];
            }
            worstLibrary = std::max(worstLibrary, UlpDistance(got[i], std::sin(xs[i])));
        }
        std::printf("%s sin: largest error %.3f ulp (at %.17g); up to %llu ulp from the library\n",
                    k.name.c_str(), worst, worstAt, static_cast<unsigned long long>(worstLibrary));
        EXPECT_LE(worst, 3.0) << k.name << " at " << worstAt;
        EXPECT_LE(worstLibrary, 3u) << k.name;
    }
}

TEST(VecMath, ArctangentWithinTwoUlpsOfExactAndThreeOfTheLibrary) {
    const std::vector<std::pair<double, double>> yx = Atan2Arguments();
    std::vector<double> ys, xs;
    for (const auto& p : yx) {
        ys.push_back(p.first);
        xs.push_back(p.second);
    }
    std::vector<double> got(yx.size());
    for (const Kernels& k : VectorKernels()) {
        k.atan2(ys.data(), xs.data(), got.data(), static_cast<int>(yx.size()));
        double worst = 0;
        std::size_t worstAt = 0;
        std::uint64_t worstLibrary = 0;
        for (std::size_t i = 0; i < yx.size(); ++i) {
            const long double exact =
                std::atan2(static_cast<long double>(ys[i]), static_cast<long double>(xs[i]));
            const double error = UlpError(got[i], exact);
            if (error > worst) {
                worst = error;
                worstAt = i;
            }
            worstLibrary = std::max(worstLibrary, UlpDistance(got[i], std::atan2(ys[i], xs[i])));
        }
        std::printf(
            "%s atan2: largest error %.3f ulp (at y %.17g, x %.17g); up to %llu ulp from the "
            "library\n",
            k.name.c_str(), worst, ys[worstAt], xs[worstAt],
            static_cast<unsigned long long>(worstLibrary));
        EXPECT_LE(worst, 2.0) << k.name;
        EXPECT_LE(worstLibrary, 3u) << k.name;
    }
}

// Arguments outside the kernels' ranges go to the library and come back
// exactly; signed zeros and the quadrants of the axes are kept.
TEST(VecMath, SpecialArgumentsMatchTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> sinCases = {0.0,  -0.0,  1048576.0, 1048576.5, -3e6,
                                          1e22, 1e300, inf,       -inf,      nan};
    const std::vector<std::pair<double, double>> atanCases = {
        {0.0, 1.0},  {-0.0, 1.0}, {0.0, -1.0},      {-0.0, -1.0},   {1.0, 0.0},     {-1.0, 0.0},
        {1.0, -0.0}, {0.0, 0.0},  {-0.0, -0.0},     {inf, 1.0},     {1.0, -inf},    {-inf, -inf},
        {nan, 1.0},  {1.0, nan},  {1e-310, 1e-310}, {1e301, 2e301}, {-5e-324, -1.0}};
    for (const Kernels& k : VectorKernels()) {
        for (double x : sinCases) {
            double got = 0;
            k.sin(&x, &got, 1);
            const double want = std::sin(x);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << k.name << " sin(" << x << ")";
            } else {
                EXPECT_EQ(std::signbit(got), std::signbit(want)) << k.name << " sin(" << x << ")";
                EXPECT_LE(UlpDistance(got, want), 1u) << k.name << " sin(" << x << ")";
            }
        }
        for (const auto& c : atanCases) {
            double got = 0;
            k.atan2(&c.first, &c.second, &got, 1);
            const double want = std::atan2(c.first, c.second);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got))
                    << k.name << " atan2(" << c.first << ", " << c.second << ")";
            } else {
                EXPECT_EQ(std::signbit(got), std::signbit(want))
                    << k.name << " atan2(" << c.first << ", " << c.second << ")";
                EXPECT_LE(UlpDistance(got, want), 1u)
                    << k.name << " atan2(" << c.first << ", " << c.second << ")";
            }
        }
    }
}

// No fused operations and the same order everywhere: every instruction set
// gives the same bits, so a picture does not depend on the processor.
TEST(VecMath, SameBitsOnEveryInstructionSet) {
    const std::vector<Kernels> kernels = VectorKernels();
    if (kernels.size() < 2) GTEST_SKIP() << "only one vector instruction set here";
    const std::vector<double> xs = SinArguments();
    const std::vector<std::pair<double, double>> yx = Atan2Arguments();
    std::vector<double> ys, as;
    for (const auto& p : yx) {
        ys.push_back(p.first);
        as.push_back(p.second);
    }
    std::vector<double> s0(xs.size()), s1(xs.size()), a0(yx.size()), a1(yx.size());
    kernels[0].sin(xs.data(), s0.data(), static_cast<int>(xs.size()));
    kernels[1].sin(xs.data(), s1.data(), static_cast<int>(xs.size()));
    kernels[0].atan2(ys.data(), as.data(), a0.data(), static_cast<int>(yx.size()));
    kernels[1].atan2(ys.data(), as.data(), a1.data(), static_cast<int>(yx.size()));
    EXPECT_EQ(0, std::memcmp(s0.data(), s1.data(), s0.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(a0.data(), a1.data(), a0.size() * sizeof(double)));
}

}  // namespace
