// The constants, Angle, Wave, Bowl, Diamond, Grid and the two reductions,
// against their reference values.
#include "patterns/Terms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the building blocks of the pattern formulas one at a time against known numbers, so that
// a wrong index can be traced to the term behind it. Terms that depend on the field receive the
// geometry through g(), which reads the shared current geometry, so SetUp puts 640 x 480 in place
// before each test of this fixture. The constants, Wave and the two reductions take no geometry
// and use plain tests.
class Terms : public testing::Test {
  protected:
    void SetUp() override { SetFieldGeometry(640, 480); }
    const FieldGeometry& g() const { return CurrentFieldGeometry(); }
};

// EXPECT_EQ compares doubles exactly, so a change in the last bit of a constant fails. Two of them
// carry the rounded PI onwards: Rad equals PI / 720 and AngleFactor equals 508 / PI.
TEST(Constants, AreTheDocumentedDoubles) {
    EXPECT_EQ(PI, 3.141592654);
    EXPECT_EQ(Rad, 0.004363323130555556);
    EXPECT_EQ(AngleFactor, 161.70142216025184);
    EXPECT_EQ(K900_127, 7.086614173228346);
    EXPECT_EQ(K1800_127, 14.173228346456693);
    EXPECT_EQ(K720_127, 5.669291338582677);
    EXPECT_EQ(OneThird, 1.0 / 3.0);
    EXPECT_EQ(OneSixth, 1.0 / 6.0);
    // One unit in the last place below the double nearest to 2.1.
    EXPECT_EQ(K2_1Below, std::nextafter(2.1, 0.0));
    EXPECT_NE(K2_1Below, 2.1);
}

struct AngleCase {
    int x, y;
    double expected;
    double tolerance;  // half a unit of the last decimal of the reference
};

TEST_F(Terms, AngleAtReferencePixels) {
    const AngleCase cases[] = {
        {320, 240, 634.99999998, 0.5e-8}, {319, 239, 127.00000005, 0.5e-8},
        {0, 239, 0.480, 0.5e-3},          {0, 240, 1015.975, 0.5e-3},
        {320, 0, 254.034, 0.5e-3},        {639, 240, 508.025, 0.5e-3},
        {320, 479, 761.966, 0.5e-3},
    };
    for (const AngleCase& c : cases) {
        // The cases hold x first, but Angle takes the row before the column.
        EXPECT_NEAR(Angle(g(), c.y, c.x), c.expected, c.tolerance)
            << "(" << c.x << ", " << c.y << ")";
    }
    // Just below 635 at the centre because PI exceeds pi: the integer part is 634.
    EXPECT_LT(Angle(g(), 240, 320), 635.0);
    // The integer part decides the index: 634 mod 254 is 126, plus 1 gives 127, where 635 would
    // give 128.
    EXPECT_EQ(static_cast<int>(Angle(g(), 240, 320)), 634);
}

// The turn begins and ends left of the centre: in column 0 the angle is about 0.480 on row 239 and
// 1015.975 on row 240. The upper limit 1016 is 4 * 254.
TEST_F(Terms, AngleLiesStrictlyBetween0And1016) {
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const double a = Angle(g(), y, x);
            ASSERT_GT(a, 0.0) << x << ", " << y;
            ASSERT_LT(a, 1016.0) << x << ", " << y;
        }
    }
}

// The values fit 506 + 506 * sin(x * Rad): 360 is a quarter period and gives the peak, 1080 gives
// the trough.
TEST(Wave, ReferenceValues) {
    EXPECT_EQ(Wave(0), 506.0);
    EXPECT_EQ(Wave(360), 1012.0);
    EXPECT_EQ(Wave(1080), 0.0);
    // 505.9999998, not 506, because PI is not pi.
    EXPECT_NEAR(Wave(720), 505.9999998, 0.5e-7);
    EXPECT_LT(Wave(720), 506.0);
    // Period 1440.
    EXPECT_NEAR(Wave(1440 + 360), 1012.0, 1e-9);
}

TEST_F(Terms, BowlAndDiamondAreExactAtReferencePixels) {
    EXPECT_EQ(Bowl(g(), 240, 320, 1), 0.0);
    // 320 * 320 / 16 + 240 * 240 / 12 = 6400 + 4800, with the units 16 and 12 of this geometry.
    EXPECT_EQ(Bowl(g(), 0, 0, 1), 11200.0);
    EXPECT_EQ(Diamond(g(), 240, 320, 1), 0.0);
    EXPECT_EQ(Diamond(g(), 240, 0, 1), 125.0);
    EXPECT_EQ(Diamond(g(), 0, 320, 1), 125.0);
    EXPECT_EQ(Diamond(g(), 0, 0, 1), 250.0);
    // Half way to the left edge and half way to the bottom add 62.5 each.
    EXPECT_EQ(Diamond(g(), 360, 160, 1), 125.0);
}

TEST_F(Terms, ExEyQxQyAndRadius) {
    EXPECT_EQ(Ex(g(), 0), -160.0);
    EXPECT_EQ(Ex(g(), 639), 159.5);
    EXPECT_EQ(Ey(g(), 0), -100.0);
    // 239 * 100 / 240 = 99.58333..., which no double holds exactly, hence the tolerance.
    EXPECT_NEAR(Ey(g(), 479), 99.58, 0.005);
    EXPECT_EQ(Qx(g(), 0), -1280);
    EXPECT_EQ(Qy(g(), 479), 956);
    EXPECT_EQ(Radius(g(), 240, 320, 7, 10), 0.0);
    // (0, 240): Ex = -160, Ey = 0, so Radius(a, b) = 160 * sqrt(a).
    EXPECT_DOUBLE_EQ(Radius(g(), 240, 0, 4, 10), 320.0);
}

TEST_F(Terms, GridSumsTwoWaves) {
    EXPECT_EQ(Grid(g(), 0, 0, 224), 1012.0);  // two waves of argument 0
    // Grid(k) is bounded by 0..2024.
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 5) {
            const double v = Grid(g(), y, x, 400, 5, 4);
            ASSERT_GE(v, 0.0);
            ASSERT_LE(v, 2024.0);
        }
    }
}

// For example 11200 = 44 * 254 + 24, so its index is 24 + 1 = 25. Fractions are cut off, not
// rounded: 253.9 still gives 254.
TEST(Reductions, WrapIndexExamples) {
    const struct {
        double v;
        int index;
    } cases[] = {{0, 1}, {253.9, 254}, {254, 1}, {11200, 25}, {0.999, 1}, {507.5, 254}, {508, 1}};
    for (const auto& c : cases) EXPECT_EQ(WrapIndex(c.v), c.index) << c.v;
}

// Here the integer part plus 1 is the index, as in 126.5 to 127; the examples all stay below 254.
TEST(Reductions, DirectIndexExamples) {
    const struct {
        double v;
        int index;
    } cases[] = {{0, 1}, {126.5, 127}, {253, 254}, {253.999, 254}, {0.5, 1}};
    for (const auto& c : cases) EXPECT_EQ(DirectIndex(c.v), c.index) << c.v;
}

}  // namespace
