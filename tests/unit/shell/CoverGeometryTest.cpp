// Where the picture goes in a monitor cover, and the packed mouse position
// handed on to the saver window.
#include <gtest/gtest.h>

#include "display/Letterbox.h"
#include "shell/CoverGeometry.h"

namespace {

struct LetterboxCase {
    int areaWidth, areaHeight;
    glimmora::Placement expected;
};

class Letterbox : public testing::TestWithParam<LetterboxCase> {};

TEST_P(Letterbox, KeepsTheAspectAndCentres) {
    const LetterboxCase& c = GetParam();
    const glimmora::Placement r = glimmora::Letterbox(640, 480, c.areaWidth, c.areaHeight);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, Letterbox,
    testing::Values(LetterboxCase{1024, 768, {0, 0, 1024, 768}},      // same aspect: no bars
                    LetterboxCase{1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
                    LetterboxCase{1280, 1024, {0, 32, 1280, 960}},    // tall: bars above, below
                    LetterboxCase{768, 1024, {0, 224, 768, 576}},     // portrait
                    LetterboxCase{641, 480, {0, 0, 640, 480}},        // odd pixel left over
                    LetterboxCase{3840, 2160, {480, 0, 2880, 2160}},
                    LetterboxCase{0, 768, {0, 0, 0, 0}}));  // nothing to fill

struct PackCase {
    int x, y;
    uint32_t packed;
};

class Packing : public testing::TestWithParam<PackCase> {};

TEST_P(Packing, XLowYHighEachAs16Bits) {
    EXPECT_EQ(PackedPosition(GetParam().x, GetParam().y), GetParam().packed);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Packing,
    testing::Values(PackCase{100, 100, 0x00640064u}, PackCase{0, 0, 0u},
                    PackCase{1536, 384, 0x01800600u},
                    // A monitor left of or above the saver's: negative, as the system packs them.
                    PackCase{-1, 5, 0x0005FFFFu}, PackCase{-1024, -1, 0xFFFFFC00u}));

}  // namespace
