// The packed mouse position a monitor cover hands on to the saver window.
#include <gtest/gtest.h>

#include "platform/windows/PackedPosition.h"

namespace {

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
