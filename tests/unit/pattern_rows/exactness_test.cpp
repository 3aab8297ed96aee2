// The row evaluator against the per-pixel reference over the whole 640 x 480
// field of every pattern, on every path this processor has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "patterns/Patterns.h"
#include "patterns/rows/PatternRows.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The reference fields, EvaluatePattern pixel by pixel, computed once.
const std::vector<unsigned char>& ReferenceField(int pattern) {
    static std::vector<std::vector<unsigned char>> fields(PatternCount);
    std::vector<unsigned char>& field = fields[pattern];
    if (field.empty()) {
        SetFieldGeometry(kWidth, kHeight);
        field.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                field[static_cast<size_t>(y) * kWidth + x] =
                    static_cast<unsigned char>(EvaluatePattern(pattern, y, x));
            }
        }
    }
    return field;
}

const char* PathName(RowPath path) {
    switch (path) {
        case RowPath::Portable:
            return "Portable";
        case RowPath::Sse2:
            return "Sse2";
        case RowPath::Avx2:
            return "Avx2";
        default:
            return "Best";
    }
}

class WholeField : public ::testing::TestWithParam<RowPath> {
  protected:
    void SetUp() override {
        if (!RowPathAvailable(GetParam()))
            GTEST_SKIP() << PathName(GetParam()) << " not available here";
    }
};

// Every index of every pattern is the per-pixel one: the hoisted terms round
// as the formulas do, and the vector sines and arctangents never change an
// index (near an integer the pixel is evaluated again with the scalar ones).
TEST_P(WholeField, EveryPixelOfEveryPatternIsTheReferenceIndex) {
    PatternRowEvaluator rows(GetParam());
    std::vector<unsigned char> row(kWidth);
    for (int pattern = 0; pattern < PatternCount; ++pattern) {
        const std::vector<unsigned char>& reference = ReferenceField(pattern);
        SetFieldGeometry(kWidth, kHeight);
        int mismatches = 0;
        for (int y = 0; y < kHeight; ++y) {
            rows.Row(pattern, y, 0, kWidth, row.data());
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char want = reference[static_cast<size_t>(y) * kWidth + x];
                if (row[x] != want && ++mismatches <= 3) {
                    ADD_FAILURE() << "pattern " << pattern << " at (" << x << ", " << y
                                  << "): " << int(row[x]) << ", reference " << int(want);
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "pattern " << pattern;
    }
    // The re-evaluation near integers is rare: a few pixels per field, not a
    // share of them.
    std::printf("%zu pixels evaluated again with the scalar functions\n", rows.Rechecked());
    EXPECT_LT(rows.Rechecked(), static_cast<size_t>(PatternCount) * 40) << "pixels evaluated again";
}

// The values behind the indices. With the vector functions alone (no
// re-evaluation) they stay within 1e-10 of the per-pixel values; where the two
// fall on different sides of an integer, and the index would differ, the
// per-pixel value lies within that distance of the integer: the last-bit
// case in which either index is correct, and which the re-evaluation settles
// in favour of the reference.
TEST_P(WholeField, VectorValuesStayWithinLastBitsOfTheReference) {
    if (GetParam() == RowPath::Portable) GTEST_SKIP() << "no vector functions on this path";
    PatternRowEvaluator rows(GetParam());
    SetFieldGeometry(kWidth, kHeight);
    std::vector<double> fast(kWidth), exact(kWidth);
    for (int pattern = 0; pattern < PatternCount; ++pattern) {
        double largest = 0;
        int straddling = 0;
        for (int y = 0; y < kHeight; ++y) {
            rows.Values(pattern, y, 0, kWidth, fast.data(), false);
            rows.Values(pattern, y, 0, kWidth, exact.data(), true);
            for (int x = 0; x < kWidth; ++x) {
                largest = std::max(largest, std::fabs(fast[x] - exact[x]));
                if (std::trunc(fast[x]) != std::trunc(exact[x])) {
                    ++straddling;
                    EXPECT_LE(std::fabs(exact[x] - std::round(exact[x])), 1e-10)
                        << "pattern " << pattern << " at (" << x << ", " << y << "): " << exact[x];
                }
            }
        }
        EXPECT_LE(largest, 1e-10) << "pattern " << pattern;
        if (largest > 0 || straddling > 0) {
            std::printf(
                "pattern %d: vector values within %.3g of the reference, %d across an integer\n",
                pattern, largest, straddling);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WholeField,
                         ::testing::Values(RowPath::Portable, RowPath::Sse2, RowPath::Avx2),
                         [](const ::testing::TestParamInfo<RowPath>& info) {
                             return PathName(info.param);
                         });

}  // namespace
