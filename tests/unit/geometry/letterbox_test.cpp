// Where the page lands in an area: aspect kept, centred, bars around.
#include <gtest/gtest.h>

#include "geometry/Letterbox.h"

namespace {

using glimmora::Letterbox;
using glimmora::Rect;

struct LetterboxCase {
    int areaWidth, areaHeight;
    Rect expected;
};

class LetterboxOf640x480 : public testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxOf640x480, KeepsTheAspectAndCentres) {
    const LetterboxCase& c = GetParam();
    EXPECT_EQ(Letterbox(640, 480, c.areaWidth, c.areaHeight), c.expected)
        << c.areaWidth << "x" << c.areaHeight;
}

INSTANTIATE_TEST_SUITE_P(
    Areas, LetterboxOf640x480,
    testing::Values(LetterboxCase{640, 480, {0, 0, 640, 480}},        // the page's own size
                    LetterboxCase{1024, 768, {0, 0, 1024, 768}},      // same aspect: no bars
                    LetterboxCase{1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
                    LetterboxCase{1280, 1024, {0, 32, 1280, 960}},    // tall: bars above, below
                    LetterboxCase{768, 1024, {0, 224, 768, 576}},     // portrait
                    LetterboxCase{320, 240, {0, 0, 320, 240}},        // smaller
                    LetterboxCase{641, 480, {0, 0, 640, 480}},        // odd pixel left over
                    LetterboxCase{3840, 2160, {480, 0, 2880, 2160}},
                    LetterboxCase{0, 480, {0, 0, 0, 0}},    // nothing to show in
                    LetterboxCase{0, 768, {0, 0, 0, 0}}));  // nothing to fill

}  // namespace
