/*
 * Checks PickNextPattern, which picks random patterns without repeating one until all RotationSize
 * have been used. The used flags and usedCount record the current cycle and must agree. The tests
 * pick repeatedly, or set these fields or the generator's state by hand to reach a rare case.
 */
#include "EngineFixture.h"

namespace engine_test {
namespace {

TEST(PatternRotation, EveryCycleShowsEachOfTheFortyFivePatternsOnce) {
    glimmora::SeedRandom(1);
    auto engine = std::make_unique<Glimmora>();
    for (int cycle = 0; cycle < 3; ++cycle) {
        bool seen[RotationSize] = {};
        for (int pick = 1; pick <= RotationSize; ++pick) {
            engine->PickNextPattern();
            ASSERT_GE(engine->pattern, 0);
            ASSERT_LT(engine->pattern, RotationSize);
            EXPECT_FALSE(seen[engine->pattern]) << "cycle " << cycle << " pick " << pick;
            seen[engine->pattern] = true;
            EXPECT_EQ(engine->usedCount, pick);
            EXPECT_EQ(engine->imageDone, 0);
        }
        // All flags are still set after the last pick; the next pick clears them and starts the
        // new cycle.
        int set = 0;
        for (int flag : engine->used) set += flag;
        EXPECT_EQ(set, RotationSize);
    }
}

TEST(PatternRotation, TheFortySixthPickStartsANewCycle) {
    auto engine = std::make_unique<Glimmora>();
    for (int i = 0; i < RotationSize; ++i) engine->PickNextPattern();
    engine->PickNextPattern();
    EXPECT_EQ(engine->usedCount, 1);
    int set = 0;
    for (int flag : engine->used) set += flag;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(engine->used[engine->pattern], 1);
}

TEST(PatternRotation, TheLastPickOfACycleTakesTheOnlyPatternLeft) {
    auto engine = std::make_unique<Glimmora>();
    for (int i = 0; i < RotationSize; ++i) engine->used[i] = 1;
    engine->used[17] = 0;
    // Matches the 45 flags less one; a full count would start a new cycle instead.
    engine->usedCount = RotationSize - 1;
    engine->PickNextPattern();
    EXPECT_EQ(engine->pattern, 17);
    EXPECT_EQ(engine->usedCount, RotationSize);
}

TEST(PatternRotation, TheLargestDrawIsNeverUsedAsAPattern) {
    // Walk the generator to a state whose next draw is 32767 (index 45).
    glimmora::SeedRandom(0);
    uint32_t state = 0;
    for (;;) {
        // The state is saved before each draw, so restoring it makes the generator repeat the draw
        // that ended the loop.
        state = glimmora::RandomState();
        if (glimmora::NextRandom() == glimmora::RandMax) break;
    }
    auto engine = std::make_unique<Glimmora>();
    // Restored after the engine is built, so construction cannot use up that draw.
    glimmora::SetRandomState(state);
    engine->PickNextPattern();
    EXPECT_LT(engine->pattern, RotationSize);
    EXPECT_EQ(engine->usedCount, 1);
}

TEST(PatternRotation, PickingDoesNotMoveTheRenderCursor) {
    auto engine = std::make_unique<Glimmora>();
    engine->cursorY = 123;
    engine->imageDone = 1;
    engine->PickNextPattern();
    // Picking clears imageDone only; RenderSlice returns the cursor to 0 itself.
    EXPECT_EQ(engine->cursorY, 123);
    EXPECT_EQ(engine->imageDone, 0);
}

}  // namespace
}  // namespace engine_test
