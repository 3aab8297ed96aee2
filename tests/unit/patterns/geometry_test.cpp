// The field geometry and its reference examples.
#include "patterns/FieldGeometry.h"

#include <gtest/gtest.h>

namespace {

struct GeometryCase {
    int width, height;
    FieldGeometry expected;
};

// The reference sizes: 640 x 480, and sizes where the divisions truncate.
const GeometryCase kGeometryCases[] = {
    {640, 480, {640, 480, 320, 240, 16, 12, 256, 144}},
    {645, 487, {645, 487, 322, 243, 16, 12, 256, 144}},  // truncating division
    {40, 40, {40, 40, 20, 20, 1, 1, 1, 1}},              // the smallest field
    {79, 119, {79, 119, 39, 59, 1, 2, 1, 4}},
};

TEST(FieldGeometry, SetFieldGeometryComputesAllEightValues) {
    for (const GeometryCase& c : kGeometryCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SetFieldGeometry(c.width, c.height);
        const FieldGeometry& g = CurrentFieldGeometry();
        EXPECT_EQ(g.FieldW, c.expected.FieldW);
        EXPECT_EQ(g.FieldH, c.expected.FieldH);
        EXPECT_EQ(g.CentreX, c.expected.CentreX);
        EXPECT_EQ(g.CentreY, c.expected.CentreY);
        EXPECT_EQ(g.UnitX, c.expected.UnitX);
        EXPECT_EQ(g.UnitY, c.expected.UnitY);
        EXPECT_EQ(g.UnitXSq, c.expected.UnitXSq);
        EXPECT_EQ(g.UnitYSq, c.expected.UnitYSq);
    }
}

TEST(FieldGeometry, LastSetWins) {
    SetFieldGeometry(645, 487);
    SetFieldGeometry(640, 480);
    EXPECT_EQ(CurrentFieldGeometry().CentreX, 320);
    EXPECT_EQ(CurrentFieldGeometry().CentreY, 240);
}

TEST(FieldGeometry, FormulaOffsetsAt640x480) {
    // The integer offsets patterns 3, 8, 9 and 16-18 use; and FieldW div 32 == 10 * FieldW div 320,
    // FieldH div 25 == 8 * FieldH div 200 for every size.
    SetFieldGeometry(640, 480);
    const FieldGeometry& g = CurrentFieldGeometry();
    EXPECT_EQ(g.FieldW / 32, 20);
    EXPECT_EQ(g.FieldH / 25, 19);
    EXPECT_EQ(g.CentreY / 5, 48);
    EXPECT_EQ(g.CentreY / 2, 120);
    EXPECT_EQ(35 * g.FieldW / 100, 224);
    EXPECT_EQ(35 * g.FieldH / 100, 168);
    EXPECT_EQ(63 * g.FieldW / 100, 403);
    EXPECT_EQ(63 * g.FieldH / 100, 302);
    EXPECT_EQ(6 * g.FieldW / 100, 38);
    EXPECT_EQ(6 * g.FieldH / 100, 28);
    for (int size = 40; size <= 4000; ++size) {
        EXPECT_EQ(size / 32, 10 * size / 320) << size;
        EXPECT_EQ(size / 25, 8 * size / 200) << size;
    }
}

}  // namespace
