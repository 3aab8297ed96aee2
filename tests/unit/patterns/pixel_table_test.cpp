// The reference indices of all 46 patterns at five pixels, and the pixels
// whose index depends on a rounding detail.
#include "patterns/Patterns.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Pixel {
    int x, y;
};

// The five pixels of both tables, as (x, y).
const Pixel kPixels[5] = {{0, 0}, {320, 240}, {639, 479}, {160, 360}, {500, 100}};

struct Row {
    int pattern;
    int index[5];
};

// The reference table of indices at 640 x 480. One index either way would be
// acceptable where v lies within the last-bit error of sin or atan2 of an
// integer; none of these pixels is such a case with glibc's functions, so
// every index is compared exactly.
const Row kTable[PatternCount] = {
    {0, {212, 14, 235, 111, 115}},   {1, {127, 113, 244, 116, 172}},
    {2, {127, 170, 38, 135, 66}},    {3, {190, 113, 170, 190, 94}},
    {4, {127, 170, 43, 252, 40}},    {5, {127, 86, 104, 82, 32}},
    {6, {81, 1, 80, 168, 191}},      {7, {32, 127, 33, 242, 223}},
    {8, {151, 144, 122, 44, 28}},    {9, {37, 191, 173, 204, 130}},
    {10, {153, 4, 158, 78, 86}},     {11, {87, 191, 213, 242, 124}},
    {12, {27, 159, 153, 228, 101}},  {13, {127, 46, 2, 51, 46}},
    {14, {37, 185, 178, 105, 8}},    {15, {64, 254, 44, 130, 128}},
    {16, {6, 159, 138, 184, 107}},   {17, {188, 1, 191, 64, 81}},
    {18, {67, 157, 200, 168, 22}},   {19, {25, 1, 199, 7, 103}},
    {20, {117, 216, 136, 137, 107}}, {21, {157, 127, 152, 36, 77}},
    {22, {9, 44, 7, 214, 12}},       {23, {226, 5, 223, 120, 138}},
    {24, {216, 1, 215, 114, 130}},   {25, {74, 127, 76, 135, 162}},
    {26, {109, 254, 109, 79, 90}},   {27, {31, 32, 158, 157, 43}},
    {28, {115, 195, 97, 68, 217}},   {29, {177, 127, 184, 158, 77}},
    {30, {41, 32, 168, 213, 56}},    {31, {251, 1, 250, 126, 144}},
    {32, {224, 125, 227, 103, 127}}, {33, {16, 127, 12, 233, 59}},
    {34, {12, 159, 136, 94, 19}},    {35, {227, 191, 223, 178, 194}},
    {36, {119, 191, 120, 156, 186}}, {37, {153, 191, 152, 180, 86}},
    {38, {194, 244, 74, 56, 90}},    {39, {193, 151, 67, 156, 246}},
    {40, {140, 244, 250, 207, 155}}, {41, {115, 254, 112, 126, 235}},
    {42, {23, 159, 149, 99, 244}},   {43, {35, 26, 35, 137, 157}},
    {44, {53, 64, 52, 202, 201}},    {45, {105, 127, 104, 150, 148}},
};

class PatternTables : public testing::Test {
  protected:
    void SetUp() override { SetFieldGeometry(640, 480); }
};

TEST_F(PatternTables, FivePixelsOfEveryPattern) {
    for (int p = 0; p < PatternCount; ++p) {
        ASSERT_EQ(kTable[p].pattern, p);
        for (int i = 0; i < 5; ++i) {
            const Pixel px = kPixels[i];
            EXPECT_EQ(EvaluatePattern(p, px.y, px.x), kTable[p].index[i])
                << "pattern " << p << " at (" << px.x << ", " << px.y << ")";
        }
    }
}

struct NamedPixel {
    int pattern, x, y, index;
    const char* why;
};

// Pixels whose index shows a rounding detail or an exact value.
const NamedPixel kNamedPixels[] = {
    {21, 320, 240, 127, "v = Angle = 634.99999998; 128 with the exact pi"},
    {19, 0, 0, 25, "v exactly 11200"},
    {6, 320, 240, 1, "v exactly 0"},
    {19, 320, 240, 1, "v exactly 0"},
    {1, 0, 0, 127, "every wave 506, v = 126.5"},
    {2, 0, 0, 127, "every wave 506, v = 126.5"},
    {4, 0, 0, 127, "every wave 506, v = 126.5"},
    {5, 0, 0, 127, "every wave 506, v = 126.5"},
    {13, 0, 0, 127, "every wave 506, v = 126.5"},
    {45, 320, 240, 127, "v = Angle = 634.99999998; 128 with the exact pi"},
    {33, 320, 240, 127, "Radius 0, v = Angle; 128 with the exact pi"},
    {32, 320, 240, 125, "v = 506 + Angle = 1140.99999998; 126 with the exact pi"},
    {45, 319, 239, 128, "Angle = 127.00000005"},
    {31, 320, 240, 1, "v exactly 0"},
    {31, 160, 360, 126, "v exactly 125"},
    {31, 0, 0, 251, "v exactly 250, its largest"},
    {24, 320, 240, 1, "Radius 0 and Spokes near its minimum: v below 1"},
};

TEST_F(PatternTables, NamedEdgeCasePixels) {
    for (const NamedPixel& c : kNamedPixels) {
        EXPECT_EQ(EvaluatePattern(c.pattern, c.y, c.x), c.index)
            << "pattern " << c.pattern << " at (" << c.x << ", " << c.y << "): " << c.why;
    }
}

// Where patterns 45 and 44 fold: the index steps from
// 254 to 1 (or 1 to 254) between neighbouring pixels.
const NamedPixel kFoldPixels[] = {
    {45, 639, 240, 1, "right of the centre"}, {45, 639, 239, 254, "right of the centre"},
    {45, 0, 240, 254, "left of the centre"},  {45, 0, 239, 1, "left of the centre"},
    {45, 320, 0, 1, "above the centre"},      {45, 319, 0, 254, "above the centre"},
    {45, 320, 479, 254, "below the centre"},  {45, 319, 479, 1, "below the centre"},
    {44, 639, 240, 1, "right of the centre"}, {44, 639, 239, 254, "right of the centre"},
    {44, 0, 240, 254, "left of the centre"},  {44, 0, 239, 1, "left of the centre"},
};

TEST_F(PatternTables, FoldPixelsOfPatterns44And45) {
    for (const NamedPixel& c : kFoldPixels) {
        EXPECT_EQ(EvaluatePattern(c.pattern, c.y, c.x), c.index)
            << "pattern " << c.pattern << " at (" << c.x << ", " << c.y << "): " << c.why;
    }
}

TEST_F(PatternTables, Pattern44FoldsOnlyOnTheRightAndTheLeft) {
    // Above and below the centre pattern 44 runs smoothly (no step 254 <-> 1).
    for (int x = 1; x < 640; ++x) {
        for (int y : {0, 479}) {
            const int a = EvaluatePattern(44, y, x - 1);
            const int b = EvaluatePattern(44, y, x);
            EXPECT_FALSE((a == 254 && b == 1) || (a == 1 && b == 254)) << x << ", " << y;
        }
    }
}

TEST_F(PatternTables, OutOfRangePatternNumbersGive1) {
    for (int p : {46, 47, 1000, -1, -46, INT_MAX, INT_MIN}) {
        for (const Pixel px : kPixels) EXPECT_EQ(EvaluatePattern(p, px.y, px.x), 1) << p;
    }
}

}  // namespace
