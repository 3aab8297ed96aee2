// The engine's pages in memory (engine/PagesInMemory.h): once kept, the
// visible copy holds what the visible page holds and the other copy what the
// hidden page holds, through rendering, flips and failed flips.
#include <algorithm>
#include <cstring>
#include <vector>

#include "EngineFixture.h"

namespace engine_test {
namespace {

class PagesInMemoryTest : public EngineTest {
  protected:
    // The usual start on pages wider than the field, rendering 29 rows a tick.
    void Start() {
        headless::SetPagePitch(672);
        ASSERT_EQ(InitAt(1000), 1);
        engine->KeepPagesInMemory();
        headless::SetAutoAdvance(1);
        headless::SetRecording(false);
    }

    const unsigned char* VisibleCopy() { return engine->pagesInMemory.Copy(0); }
    const unsigned char* HiddenCopy() { return engine->pagesInMemory.Copy(1); }

    static bool SameRows(const unsigned char* copy, const PageView& page) {
        for (int y = 0; y < 480; ++y) {
            if (std::memcmp(copy + 640 * y, page.pixels + page.pitch * y, 640) != 0) return false;
        }
        return true;
    }

    void ExpectCopiesMatchPages(int tick) {
        ASSERT_TRUE(SameRows(VisibleCopy(), headless::ShownPage())) << "tick " << tick;
        ASSERT_TRUE(SameRows(HiddenCopy(), headless::HiddenPage())) << "tick " << tick;
    }
};

TEST_F(PagesInMemoryTest, CopiesFollowThePagesThroughRenderingAndFlips) {
    Start();
    engine->changeCountdown = 40;
    int flips = 0;
    for (int tick = 1; tick <= 400 && flips < 3; ++tick) {
        const unsigned char* shownBefore = VisibleCopy();
        ASSERT_EQ(engine->ProForTime(29), 1);
        if (VisibleCopy() != shownBefore) {
            ++flips;
            engine->changeCountdown = std::min(engine->changeCountdown, 40);
        }
        ExpectCopiesMatchPages(tick);
    }
    EXPECT_EQ(flips, 3);
    // Not a blank match: the visible copy holds a picture, and it is what
    // presenters get.
    const PageView visible = engine->VisiblePage();
    ASSERT_EQ(visible.pixels, VisibleCopy());
    EXPECT_EQ(visible.width, 640);
    EXPECT_EQ(visible.height, 480);
    EXPECT_EQ(visible.pitch, 640);
    int nonZero = 0;
    for (int i = 0; i < 640 * 480; ++i) nonZero += visible.pixels[i] != 0;
    EXPECT_EQ(nonZero, 640 * 480);
}

TEST_F(PagesInMemoryTest, FailedFlipLeavesTheCopiesWhereThePagesAre) {
    Start();
    engine->drawToBack = 1;
    engine->imageDone = 1;
    engine->fadeLevel = 252;
    engine->fadeStep = 4;
    headless::FailCall("IDirectDrawSurface::Flip", DDERR_SURFACELOST);
    const unsigned char* shownBefore = VisibleCopy();
    ASSERT_EQ(engine->ProForTime(29), 1);
    EXPECT_EQ(VisibleCopy(), shownBefore);
    for (int tick = 1; tick <= 40; ++tick) {
        ASSERT_EQ(engine->ProForTime(29), 1);
        ExpectCopiesMatchPages(tick);
    }
}

TEST_F(PagesInMemoryTest, NothingIsKeptUnlessAskedAndNothingOnceReleased) {
    headless::SetPagePitch(672);
    ASSERT_EQ(InitAt(1000), 1);
    EXPECT_EQ(engine->VisiblePage().pixels, nullptr);
    ASSERT_EQ(engine->RenderSlice(0), 1);  // the page is still rendered
    const PageView shown = headless::ShownPage();
    for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(headless::PixelAt(shown, x, 0),
                  static_cast<BYTE>(EvaluatePattern(engine->pattern, 0, x)));
    }
    engine->KeepPagesInMemory();
    EXPECT_NE(engine->VisiblePage().pixels, nullptr);
    engine->ReleaseObjects();
    EXPECT_EQ(engine->VisiblePage().pixels, nullptr);
}

}  // namespace
}  // namespace engine_test
