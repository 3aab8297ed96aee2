/*
 * Checks RenderSlice, which draws rows of the current pattern into a locked page until its time
 * budget is spent. The tests start the engine with StartWithPitch, set its state fields directly,
 * call RenderSlice and compare page pixels with EvaluatePattern. The first picture goes to the
 * visible page and its completion picks the next pattern; a picture drawn to the hidden page stays
 * there with imageDone set. From then on a call draws nothing and only turns a pending change into
 * a fade-out.
 */
#include "EngineFixture.h"
#include "SourceLines.h"

namespace engine_test {
namespace {

class RenderSliceTest : public EngineTest {
protected:
    // Pitch and fill are set before InitAt because the start creates the pages. The start's own
    // calls are then dropped, so call counts begin at zero.
    void StartWithPitch(LONG pitch, BYTE fill) {
        headless::SetPagePitch(pitch);
        headless::SetPageFill(fill);
        ASSERT_EQ(InitAt(100), 1);
        headless::ClearCalls();
    }

    // The row as the pattern evaluator gives it.
    void ExpectRowRendered(const PageView& page, int y) { ExpectRowOf(engine->pattern, page, y); }

    // Takes the pattern as an argument for rows whose picture is finished, when engine->pattern
    // may already name the next one. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    void ExpectRowOf(int pattern, const PageView& page, int y) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(headless::PixelAt(page, x, y),
                      static_cast<BYTE>(EvaluatePattern(pattern, y, x)))
                << "row " << y << " column " << x;
        }
    }
};

TEST_F(RenderSliceTest, ZeroBudgetRendersExactlyOneRowPerCall) {
    StartWithPitch(640, 0xEE);
    // The budget is checked after a row rather than before it, so even a budget of 0 makes
    // progress.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(engine->RenderSlice(0), 1);
        EXPECT_EQ(engine->cursorY, row + 1);
        EXPECT_EQ(engine->cursorX, 0);
        EXPECT_EQ(engine->imageDone, 0);
    }
    const PageView shown = headless::ShownPage();
    for (int row = 0; row < 3; ++row) ExpectRowRendered(shown, row);
    EXPECT_EQ(headless::PixelAt(shown, 0, 3), 0xEE) << "row 3 not reached yet";
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Lock"), 3);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Unlock"), 3);
}

TEST_F(RenderSliceTest, WiderPitchLeavesTheBytesBeyondTheWidthAlone) {
    StartWithPitch(672, 0xEE);
    headless::SetAutoAdvance(0);
    // Exactly 480 calls: one more would complete the picture and pick another pattern, and
    // ExpectRowRendered would then compare with the wrong one.
    for (int i = 0; i < 480; ++i) engine->RenderSlice(0);
    const PageView shown = headless::ShownPage();
    ASSERT_EQ(shown.pitch, 672);
    for (int y = 0; y < 480; y += 37) {
        ExpectRowRendered(shown, y);
        for (int x = 640; x < 672; ++x) {
            ASSERT_EQ(shown.pixels[y * shown.pitch + x], 0xEE) << "row " << y << " byte " << x;
        }
    }
}

TEST_F(RenderSliceTest, BudgetRunningOutAfterTheLastRowCompletesOnTheNextCall) {
    StartWithPitch(640, 0);
    // One millisecond passes per clock read: the budget of 480 ends exactly
    // after row 480.
    headless::SetAutoAdvance(1);
    // Kept because completing the picture replaces engine->pattern.
    const int first = engine->pattern;
    EXPECT_EQ(engine->RenderSlice(480), 1);
    // The cursor stands one past the last row, 479, while the picture does not count as done yet.
    EXPECT_EQ(engine->cursorY, 480);
    EXPECT_EQ(engine->imageDone, 0);
    EXPECT_EQ(engine->drawToBack, 0);

    headless::ClearCalls();
    EXPECT_EQ(engine->RenderSlice(480), 1);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Lock"), 1);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Unlock"), 1);
    // The first picture is done in the visible page: the next one is picked
    // and goes to the back buffer.
    EXPECT_EQ(engine->drawToBack, 1);
    EXPECT_EQ(engine->imageDone, 0);
    // The call ends with the completion: no row of the next picture is drawn, although budget is
    // left.
    EXPECT_EQ(engine->cursorY, 0);
    EXPECT_EQ(engine->usedCount, 2);
    EXPECT_NE(engine->pattern, first);
    ExpectRowOf(first, headless::ShownPage(), 479);
}

TEST_F(RenderSliceTest, LaterImagesGoToTheBackBufferAndStayComplete) {
    StartWithPitch(640, 0);
    engine->drawToBack = 1;
    EXPECT_EQ(engine->RenderSlice(100000), 1);
    EXPECT_EQ(engine->imageDone, 1);
    EXPECT_EQ(engine->cursorY, 0);
    // The pattern is unchanged, so the hidden rows can still be checked against engine->pattern.
    EXPECT_EQ(engine->usedCount, 1) << "no pick after a hidden image";
    ExpectRowRendered(headless::HiddenPage(), 0);
    ExpectRowRendered(headless::HiddenPage(), 479);
    EXPECT_EQ(headless::PixelAt(headless::ShownPage(), 5, 5), 0);
}

TEST_F(RenderSliceTest, CompleteImageWithoutPendingChangeDoesNothing) {
    StartWithPitch(640, 0);
    engine->imageDone = 1;
    engine->fadeStep = 0;
    EXPECT_EQ(engine->RenderSlice(29), 1);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Lock"), 0);
    EXPECT_EQ(engine->fadeStep, 0);
    EXPECT_EQ(engine->imageDone, 1);
}

TEST_F(RenderSliceTest, CompleteImageTurnsAPendingChangeIntoAFadeOut) {
    StartWithPitch(640, 0);
    engine->imageDone = 1;
    engine->changePending = 1;
    // The fade level is subtracted from the colours, so a negative step brightens the picture and
    // a positive one darkens it.
    engine->fadeStep = -4;
    engine->fadeLevel = 100;
    EXPECT_EQ(engine->RenderSlice(29), 1);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Lock"), 0);
    EXPECT_EQ(engine->changePending, 0);
    EXPECT_EQ(engine->fadeStep, 4);
    EXPECT_EQ(engine->fadeLevel, 100) << "a fade reverses where it is";
}

TEST_F(RenderSliceTest, StillDrawingIsAskedAgainUntilTheLockAnswers) {
    StartWithPitch(640, 0);
    // Seven busy answers from the first lock on, then a success, make the 8 calls expected below.
    headless::FailCall("IDirectDrawSurface::Lock", DDERR_WASSTILLDRAWING, 1, 7);
    EXPECT_EQ(engine->RenderSlice(0), 1);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Lock"), 8);
    EXPECT_EQ(engine->cursorY, 1);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(RenderSliceTest, FailedLockIsReportedWithItsCallSiteAndChangesNothing) {
    StartWithPitch(640, 0);
    // Draws row 0 first, so that an unchanged cursor of 1 can be told from a reset to 0.
    engine->RenderSlice(0);
    headless::ClearCalls();
    headless::FailCall("IDirectDrawSurface::Lock", DDERR_SURFACELOST);
    EXPECT_EQ(engine->RenderSlice(0), 0);
    EXPECT_EQ(engine->cursorY, 1);
    EXPECT_EQ(engine->imageDone, 0);
    EXPECT_EQ(engine->lastResult, DDERR_SURFACELOST);
    // A lock that failed holds nothing, so there must be no unlock to match it.
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Unlock"), 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text,
              "DirectDraw error = DDERR_SURFACELOST\nSource file: engine/Glimmora.cpp\nLine no: " +
                  std::to_string(LineOf("LockRetrying(target, &desc)")));
    // The fault is gone: the same row is rendered next time.
    EXPECT_EQ(engine->RenderSlice(0), 1);
    EXPECT_EQ(engine->cursorY, 2);
}

}  // namespace
}  // namespace engine_test
