// The row interface: any part of a row, rows outside the field, pattern
// numbers outside 0..45, other geometries, switching between patterns.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "patterns/Patterns.h"
#include "patterns/rows/PatternRows.h"
#include "patterns/rows/RowsInternal.h"

namespace {

// Evaluates [x0, x1) of row y into a buffer with guard bytes on both sides
// and checks every byte against EvaluatePattern and the guards untouched.
void ExpectRowIsReference(PatternRowEvaluator* rows, int pattern, int y, int x0, int x1) {
    const int n = x1 - x0;
    std::vector<unsigned char> buffer(static_cast<size_t>(n) + 16, 0xA5);
    unsigned char* out = buffer.data() + 8;
    if (rows != nullptr) {
        rows->Row(pattern, y, x0, x1, out);
    } else {
        EvaluatePatternRow(pattern, y, x0, x1, out);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(buffer[i], 0xA5) << "byte before the row written";
        EXPECT_EQ(buffer[8 + n + i], 0xA5) << "byte after the row written";
    }
    for (int x = x0; x < x1; ++x) {
        ASSERT_EQ(out[x - x0], static_cast<unsigned char>(EvaluatePattern(pattern, y, x)))
            << "pattern " << pattern << " row " << y << " [" << x0 << ", " << x1 << ") at x " << x;
    }
}

struct Span {
    int y, x0, x1;
};

// Parts of rows with every alignment and length, the first and last rows and
// columns, empty parts, and rows outside the field.
const Span kSpans[] = {
    {0, 0, 640},    {479, 0, 640}, {240, 0, 1},     {239, 639, 640}, {100, 3, 10},
    {100, 1, 638},  {7, 637, 640}, {300, 5, 5},     {300, 0, 0},     {13, 2, 9},
    {13, 318, 323}, {-1, 0, 20},   {480, 600, 640}, {1000, 0, 7},
};

const int kSomePatterns[] = {0, 3, 4, 8, 9, 15, 20, 29, 31, 39, 41, 45};

TEST(RowInterface, AnyPartOfAnyRowOnEveryPath) {
    SetFieldGeometry(640, 480);
    for (RowPath path : {RowPath::Portable, RowPath::Sse2, RowPath::Avx2, RowPath::Best}) {
        if (!RowPathAvailable(path)) continue;
        PatternRowEvaluator rows(path);
        for (int pattern : kSomePatterns) {
            for (const Span& s : kSpans) ExpectRowIsReference(&rows, pattern, s.y, s.x0, s.x1);
        }
    }
}

TEST(RowInterface, PatternNumbersOutsideTheTableGiveOne) {
    SetFieldGeometry(640, 480);
    PatternRowEvaluator rows;
    for (int pattern : {46, 47, 1000, -1, INT_MIN, INT_MAX}) {
        std::vector<unsigned char> row(640, 0);
        rows.Row(pattern, 17, 0, 640, row.data());
        for (unsigned char index : row) ASSERT_EQ(index, 1) << "pattern " << pattern;
        EvaluatePatternRow(pattern, 17, 0, 640, row.data());
        for (unsigned char index : row) ASSERT_EQ(index, 1) << "pattern " << pattern;
    }
}

// The column terms follow the geometry and the pattern: alternate between
// them on one evaluator, and on the process-wide one. The sizes include the
// extremes of the formulas' arguments: 79 wide or high (the unit is 1, the
// terms largest) and very long sides.
TEST(RowInterface, FollowsGeometryAndPatternChanges) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{640, 480}, {645, 487}, {40, 40},    {79, 79},
                          {4096, 40}, {40, 3000}, {1024, 768}, {640, 480}};
    PatternRowEvaluator rows;
    for (const Size& size : sizes) {
        SetFieldGeometry(size.w, size.h);
        for (int pattern : kSomePatterns) {
            for (int y : {0, size.h / 2 - 1, size.h / 2, size.h - 1}) {
                ExpectRowIsReference(&rows, pattern, y, 0, size.w);
                ExpectRowIsReference(nullptr, pattern, y, 0, size.w);
                ExpectRowIsReference(nullptr, (pattern + 7) % PatternCount, y, 1, size.w - 1);
            }
        }
    }
}

// Fields wider than the column tables, and fields too small for the
// formulas' units, go pixel by pixel and still give the reference.
TEST(RowInterface, FieldsBeyondTheTablesGoPixelByPixel) {
    PatternRowEvaluator rows;
    SetFieldGeometry(kRowMaxColumns + 4, 50);
    for (int pattern : {0, 23, 45}) {
        ExpectRowIsReference(&rows, pattern, 25, 0, kRowMaxColumns + 4);
        ExpectRowIsReference(nullptr, pattern, 3, kRowMaxColumns - 5, kRowMaxColumns + 4);
    }
    SetFieldGeometry(640, 480);
}

}  // namespace
