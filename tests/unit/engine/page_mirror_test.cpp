// The engine's copy of its pages (engine/PageMirror.h): once attached, the
// copy named shown holds what the visible page holds and the other copy what
// the hidden page holds, through rendering, flips and failed flips.
#include <algorithm>
#include <cstring>
#include <vector>

#include "EngineFixture.h"
#include "engine/PageMirror.h"

namespace engine_test {
namespace {

class PageMirrorTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        copies.assign(2, std::vector<unsigned char>(640 * 480, 0));
        mirror = PageMirror{{copies[0].data(), copies[1].data()}, 640, 480, 0};
    }

    void TearDown() override {
        AttachPageMirror(nullptr);
        EngineTest::TearDown();
    }

    // The usual start on pages wider than the field, rendering 29 rows a tick.
    void Start() {
        headless::SetPagePitch(672);
        ASSERT_EQ(InitAt(1000), 1);
        AttachPageMirror(&mirror);
        headless::SetAutoAdvance(1);
        headless::SetRecording(false);
    }

    static bool SameRows(const unsigned char* copy, const PageView& page) {
        for (int y = 0; y < 480; ++y) {
            if (std::memcmp(copy + 640 * y, page.pixels + page.pitch * y, 640) != 0) return false;
        }
        return true;
    }

    void ExpectCopiesMatchPages(int tick) {
        ASSERT_TRUE(SameRows(mirror.pages[mirror.shown], headless::ShownPage())) << "tick " << tick;
        ASSERT_TRUE(SameRows(mirror.pages[1 - mirror.shown], headless::HiddenPage()))
            << "tick " << tick;
    }

    std::vector<std::vector<unsigned char>> copies;
    PageMirror mirror{};
};

TEST_F(PageMirrorTest, CopiesFollowThePagesThroughRenderingAndFlips) {
    Start();
    engine->changeCountdown = 40;
    int flips = 0;
    for (int tick = 1; tick <= 400 && flips < 3; ++tick) {
        const int shownBefore = mirror.shown;
        ASSERT_EQ(engine->ProForTime(29), 1);
        if (mirror.shown != shownBefore) {
            ++flips;
            engine->changeCountdown = std::min(engine->changeCountdown, 40);
        }
        ExpectCopiesMatchPages(tick);
    }
    EXPECT_EQ(flips, 3);
    // Not a blank match: the visible copy holds a picture.
    int nonZero = 0;
    for (unsigned char index : copies[mirror.shown]) nonZero += index != 0;
    EXPECT_EQ(nonZero, 640 * 480);
}

TEST_F(PageMirrorTest, FailedFlipLeavesTheCopiesWhereThePagesAre) {
    Start();
    engine->drawToBack = 1;
    engine->imageDone = 1;
    engine->fadeLevel = 252;
    engine->fadeStep = 4;
    headless::FailCall("IDirectDrawSurface::Flip", DDERR_SURFACELOST);
    ASSERT_EQ(engine->ProForTime(29), 1);
    EXPECT_EQ(mirror.shown, 0);
    for (int tick = 1; tick <= 40; ++tick) {
        ASSERT_EQ(engine->ProForTime(29), 1);
        ExpectCopiesMatchPages(tick);
    }
}

TEST_F(PageMirrorTest, CopyOfAnotherSizeIsLeftAloneAndThePageStillRendered) {
    mirror.width = 320;
    mirror.height = 240;
    Start();
    ASSERT_EQ(engine->RenderSlice(0), 1);
    for (const auto& copy : copies) {
        for (unsigned char index : copy) ASSERT_EQ(index, 0);
    }
    const PageView shown = headless::ShownPage();
    for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(headless::PixelAt(shown, x, 0),
                  static_cast<BYTE>(EvaluatePattern(engine->pattern, 0, x)));
    }
}

}  // namespace
}  // namespace engine_test
