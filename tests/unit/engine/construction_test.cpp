/*
 * Checks what an engine holds before Init and that releasing it in that state is harmless. The
 * colour bands are filled from the global random state during construction, so the seed is set
 * before the engine is built wherever the drawn values matter. The other start values do not
 * depend on the seed.
 */
#include "EngineFixture.h"

namespace engine_test {
namespace {

TEST(EngineConstruction, StartsWithTheDocumentedValues) {
    glimmora::SeedRandom(1);
    auto engine = std::make_unique<Glimmora>();
    EXPECT_EQ(engine->ddraw, nullptr);
    EXPECT_EQ(engine->primary, nullptr);
    EXPECT_EQ(engine->back, nullptr);
    EXPECT_EQ(engine->ddpalette, nullptr);
    EXPECT_EQ(engine->usedCount, 0);
    for (int flag : engine->used) EXPECT_EQ(flag, 0);
    EXPECT_EQ(engine->drawToBack, 0);
    EXPECT_EQ(engine->imageDone, 0);
    EXPECT_EQ(engine->changePending, 0);
    EXPECT_EQ(engine->hwnd, nullptr);
    EXPECT_EQ(engine->width, 0);
    EXPECT_EQ(engine->height, 0);
    EXPECT_EQ(engine->cursorX, 0);
    EXPECT_EQ(engine->cursorY, 0);
    EXPECT_EQ(engine->pattern, 4);
    // Counted down once a tick, this puts the first picture change on tick 400.
    EXPECT_EQ(engine->changeCountdown, 400);
    EXPECT_EQ(engine->fadeLevel, 255);
    EXPECT_EQ(engine->fadeStep, -4);
    for (const PALETTEENTRY& e : engine->entries) {
        EXPECT_EQ(e.peRed | e.peGreen | e.peBlue | e.peFlags, 0);
    }
}

TEST(EngineConstruction, BandsDrawTheirColoursInIndexOrderFromSeedOne) {
    glimmora::SeedRandom(1);
    auto engine = std::make_unique<Glimmora>();
    // A row holds the ColourTable indexes of fromColour and toColour, so band 0 gets entries 0 and
    // 6. One draw more or less in the constructor would shift the later rows.
    const int expected[4][2] = {{0, 6}, {2, 8}, {6, 5}, {3, 9}};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(engine->bands[b].fromColour, ColourTable[expected[b][0]]) << "band " << b;
        EXPECT_EQ(engine->bands[b].toColour, ColourTable[expected[b][1]]) << "band " << b;
        EXPECT_EQ(engine->bands[b].blendPos, 1);
        EXPECT_EQ(engine->bands[b].offset, 1);
    }
}

// The second release shows that the call can be repeated.
TEST(EngineConstruction, ReleaseWithNothingToReleaseCallsNothing) {
    headless::Reset();
    auto engine = std::make_unique<Glimmora>();
    headless::ClearCalls();
    engine->ReleaseObjects();
    engine->ReleaseObjects();
    EXPECT_TRUE(headless::Calls().empty());
}

}  // namespace
}  // namespace engine_test
