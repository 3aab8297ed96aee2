// Every pattern over the whole 640 x 480 field: the index spans of every
// pattern, no 0 or 255 anywhere, and 1 everywhere for numbers outside 0..45.
#include "patterns/Patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Evaluates all 307200 pixels of the 640 x 480 field for each pattern and compares the smallest
// and largest index found with a table of expected spans. A second suite sweeps the same field for
// pattern numbers outside the table, where the index must be 1 throughout. Both fixtures set the
// shared geometry before each test, because the spans hold for this field size.
struct Span {
    int lowest, highest;
};

// Patterns 0..22: 0 3..238, 1 4..253, 2 2..253, 3 1..199, 7 32..253, 10 2..158,
// 17 1..191; 5, 8, 13 and 20 1..253; all others of 0..22 1..254.
// Patterns 23..45: 23 2..226, 24 1..218, 31 1..251; all others of 23..45 1..254.
Span ExpectedSpan(int pattern) {
    switch (pattern) {
        case 0:
            return {3, 238};
        case 1:
            return {4, 253};
        case 2:
            return {2, 253};
        case 3:
            return {1, 199};
        case 7:
            return {32, 253};
        case 10:
            return {2, 158};
        case 17:
            return {1, 191};
        case 5:
        case 8:
        case 13:
        case 20:
            return {1, 253};
        case 23:
            return {2, 226};
        case 24:
            return {1, 218};
        // The value of pattern 31 runs from 0 at the centre to 250 at the corner (0, 0), and
        // adding 1 gives 1..251.
        case 31:
            return {1, 251};
        // A pattern without a case of its own must reach both 1 and 254; a narrower span fails.
        default:
            return {1, 254};
    }
}

class WholeField : public testing::TestWithParam<int> {
  protected:
    void SetUp() override { SetFieldGeometry(640, 480); }
};

TEST_P(WholeField, SpansItsReferenceIndicesAndNever0Or255) {
    const int p = GetParam();
    // Both start outside the range of valid indices, so the first pixel replaces them.
    int lowest = 1000, highest = -1000;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int index = EvaluatePattern(p, y, x);
            lowest = std::min(lowest, index);
            highest = std::max(highest, index);
        }
    }
    // Every index lies in 1..254 (so neither 0 nor 255, nor anything whose
    // low byte would be), and the extremes are exactly the reference span.
    EXPECT_GE(lowest, 1);
    EXPECT_LE(highest, 254);
    const Span expected = ExpectedSpan(p);
    EXPECT_EQ(lowest, expected.lowest) << "pattern " << p;
    EXPECT_EQ(highest, expected.highest) << "pattern " << p;
}

// testing::Range leaves out its end, so the parameters are 0..45.
INSTANTIATE_TEST_SUITE_P(AllPatterns, WholeField, testing::Range(0, PatternCount),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Pattern" + std::to_string(info.param);
                         });

// Kept apart from WholeField because every test of a suite runs for every parameter: the span test
// would expect 1..254 for these numbers and fail.
class OutOfRangeField : public testing::TestWithParam<int> {
  protected:
    void SetUp() override { SetFieldGeometry(640, 480); }
};

TEST_P(OutOfRangeField, Gives1AtEveryPixel) {
    const int p = GetParam();
    for (int y = 0; y < 480; ++y) {
        // ASSERT_EQ stops at the first wrong pixel instead of reporting up to 307200 failures.
        for (int x = 0; x < 640; ++x) ASSERT_EQ(EvaluatePattern(p, y, x), 1) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, OutOfRangeField, testing::Values(46, 1000, -1),
                         [](const testing::TestParamInfo<int>& info) {
                             // GoogleTest allows no minus sign in a test name, so -1 becomes
                             // Minus1.
                             return info.param < 0 ? "Minus" + std::to_string(-info.param)
                                                   : std::to_string(info.param);
                         });

}  // namespace
