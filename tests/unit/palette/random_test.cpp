/*
 * Pins the generator's exact sequence, its restart on seeding, and the scaling of a draw to a
 * range. The state is shared, so each test sets it before drawing.
 */
#include "palette/Random.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

TEST(Random, FirstDrawsFromSeedOneMatchTheDocumentedSequence) {
    SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(NextRandom(), value);
}

TEST(Random, ReseedingRestartsTheSequence) {
    SeedRandom(12345);
    int a = NextRandom();
    int b = NextRandom();
    SeedRandom(12345);
    EXPECT_EQ(NextRandom(), a);
    EXPECT_EQ(NextRandom(), b);
}

TEST(Random, RandomUpToReachesNOnlyOnTheLargestDraw) {
    // Find a state whose next draw is 32767 by walking the generator.
    SeedRandom(0);
    uint32_t before = 0;
    for (int i = 0; i < 1000000; ++i) {
        before = RandomState();
        if (NextRandom() == RandMax) break;
    }
    // Goes back to just before the largest draw. Had the walk not met one, the NextRandom check
    // below would fail.
    SetRandomState(before);
    EXPECT_EQ(RandomUpTo(45), 45);
    SetRandomState(before);
    EXPECT_EQ(NextRandom(), RandMax);
    SeedRandom(1);  // first draw 41
    EXPECT_EQ(RandomUpTo(45), 41 * 45 / 32767);
}

}  // namespace
}  // namespace glimmora
