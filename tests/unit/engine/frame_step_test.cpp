/*
 * Drives the engine tick by tick on a simulated clock and checks when pictures finish, fades move
 * and pages flip. Start runs Init and then lets the clock advance by itself, so the time given to
 * ProForTime turns into a fixed number of rows. Tick runs one step and notes the ticks that
 * flipped, and the longer tests compare those numbers with hand-worked schedules. Other tests
 * write the engine's fields after Start to reach a state directly. A fade level of 255 is full
 * black and 0 is the full picture.
 */
#include "EngineFixture.h"

namespace engine_test {
namespace {

class FrameStepTest : public EngineTest {
protected:
    // Rendering costs one millisecond a row: 29 rows per tick.
    void Start(bool lockablePrimary) {
        // The failure has to be set before Init, which tries to lock the primary once and decides
        // from the answer where drawing begins.
        if (!lockablePrimary) {
            headless::FailCall("IDirectDrawSurface::Lock", DDERR_CANTLOCKSURFACE, 1, 1, "primary");
        }
        ASSERT_EQ(InitAt(1000), 1);
        // The clock moves by itself only after Init, so Init still sees the exact value it was
        // given as its seed.
        headless::SetAutoAdvance(1);
        headless::SetRecording(false);
    }

    // Runs one tick and records what the tests look at.
    void Tick() {
        // The tick is counted before the engine runs, so RunUntil comes to an end even when the
        // assertion below leaves Tick early.
        ++tick;
        const int flipsBefore = flips;
        headless::SetRecording(true);
        headless::ClearCalls();
        ASSERT_EQ(engine->ProForTime(29), 1) << "tick " << tick;
        flips += CountCalls("IDirectDrawSurface::Flip");
        headless::SetRecording(false);
        if (flips != flipsBefore) flipTicks.push_back(tick);
    }

    void RunUntil(int lastTick) {
        while (tick < lastTick) Tick();
    }

    // Entries 0 and 255 are not looked at: DirectDraw keeps them for black and white unless a
    // palette is created with DDPCAPS_ALLOW256.
    bool ShownPaletteIsBlack() {
        const PALETTEENTRY* shown = headless::ShownPalette();
        for (int e = 1; e <= 254; ++e) {
            if (shown[e].peRed | shown[e].peGreen | shown[e].peBlue) return false;
        }
        return true;
    }

    int tick = 0;
    int flips = 0;
    std::vector<int> flipTicks;
};

// The palette is loaded before the level moves: tick 1 shows level 255 and leaves 251 behind.
// Drawing runs alongside the fade, first into the visible page and then, with a second pattern,
// into the back buffer.
TEST_F(FrameStepTest, UsualStartFadesInWhileTheFirstPictureBuildsUp) {
    Start(true);
    Tick();
    EXPECT_TRUE(ShownPaletteIsBlack()) << "tick 1 loads the palette at level 255";
    EXPECT_EQ(engine->fadeLevel, 251);
    EXPECT_EQ(engine->cursorY, 29);
    EXPECT_EQ(engine->drawToBack, 0);

    // 480 rows at 29 a tick: the first picture is done on tick 17.
    RunUntil(16);
    EXPECT_EQ(engine->drawToBack, 0);
    Tick();
    EXPECT_EQ(engine->drawToBack, 1);
    EXPECT_EQ(engine->usedCount, 2);
    EXPECT_EQ(engine->imageDone, 0);

    // After 63 ticks the level is 255 - 63 * 4 = 3. The next step would give -1, so it stops at 0
    // and the fade step becomes 0 as well.
    RunUntil(63);
    EXPECT_EQ(engine->fadeLevel, 3);
    EXPECT_EQ(engine->fadeStep, -4);
    Tick();
    EXPECT_EQ(engine->fadeLevel, 0);
    EXPECT_EQ(engine->fadeStep, 0);
    EXPECT_EQ(engine->imageDone, 1) << "the second picture is done in the back buffer";
    EXPECT_TRUE(flipTicks.empty());
}

TEST_F(FrameStepTest, UsualStartChangesOnTick400ThenFadesFlipsAndFadesIn) {
    Start(true);
    RunUntil(399);
    EXPECT_EQ(engine->changeCountdown, 1);
    EXPECT_EQ(engine->fadeStep, 0);
    const int secondPattern = engine->pattern;

    // The countdown is reloaded with 700 plus a random 0 to 1100. The fade begins in the tick of
    // the request, so the level is already 4 when it ends.
    Tick();  // 400: the request finds the hidden picture complete
    EXPECT_GE(engine->changeCountdown, 700);
    EXPECT_LE(engine->changeCountdown, 1800);
    const int interval = engine->changeCountdown;
    EXPECT_EQ(engine->fadeLevel, 4);
    EXPECT_EQ(engine->fadeStep, 4);

    // 62 more steps of 4 bring the level from 4 to 252. The next would pass 255, so it is held
    // there; the pages flip, the fade turns round and a new pattern is picked, all in one tick.
    RunUntil(462);
    EXPECT_EQ(engine->fadeLevel, 252);
    EXPECT_TRUE(flipTicks.empty());
    Tick();  // 463 = R + 63: full black, flip
    EXPECT_EQ(flipTicks, std::vector<int>{463});
    EXPECT_EQ(engine->fadeLevel, 255);
    EXPECT_EQ(engine->fadeStep, -4);
    EXPECT_EQ(engine->usedCount, 3);
    EXPECT_NE(engine->pattern, secondPattern);
    EXPECT_EQ(engine->imageDone, 0);
    EXPECT_EQ(engine->cursorY, 0);

    // The fade-in takes 64 ticks after the flip: 63 steps leave 255 - 252 = 3, and the last one is
    // cut off at 0.
    RunUntil(526);
    EXPECT_EQ(engine->fadeLevel, 3);
    Tick();  // 527 = R + 127
    EXPECT_EQ(engine->fadeLevel, 0);
    EXPECT_EQ(engine->fadeStep, 0);

    // The shortest interval puts the next request on tick 1100, long after this fade-in ended on
    // tick 527, so the fade step must be at rest until then.
    RunUntil(400 + interval - 1);
    EXPECT_EQ(engine->fadeStep, 0);
    Tick();
    EXPECT_EQ(engine->fadeStep, 4) << "the next request comes " << interval << " ticks later";
}

// Init leaves the level at 255 with a step of +4, so the very first fade step reaches full black
// and flips. The picture is unfinished at that moment, so cursorY keeps its 29 rows, unlike a flip
// after a complete picture, where it is 0.
TEST_F(FrameStepTest, StartWithoutALockablePrimaryFlipsTheNoticeOnTheFirstTick) {
    Start(false);
    const int first = engine->pattern;
    Tick();
    EXPECT_EQ(flipTicks, std::vector<int>{1});
    EXPECT_EQ(engine->fadeLevel, 255);
    EXPECT_EQ(engine->fadeStep, -4);
    EXPECT_NE(engine->pattern, first);
    EXPECT_EQ(engine->cursorY, 29) << "the second picture goes on from where the first stopped";
    EXPECT_EQ(engine->changePending, 1);

    // (480 - 29) rows more: the second picture is done on tick 17, and the
    // pending change starts the fade-out on tick 18 at level 191.
    RunUntil(17);
    EXPECT_EQ(engine->imageDone, 1);
    EXPECT_EQ(engine->fadeLevel, 191);
    Tick();
    EXPECT_EQ(engine->changePending, 0);
    EXPECT_EQ(engine->fadeStep, 4);
    EXPECT_EQ(engine->fadeLevel, 195);

    // ceil((255 - 191) / 4) = 16 ticks from tick 18 on, that one included.
    RunUntil(33);
    EXPECT_EQ(flipTicks, (std::vector<int>{1, 33}));
    EXPECT_EQ(engine->cursorY, 0);
    EXPECT_EQ(engine->imageDone, 0);
}

// A request that meets an unfinished picture is held in changePending, so the half-drawn page is
// not flipped into view. The fade starts one tick after the picture is complete.
TEST_F(FrameStepTest, ChangeRequestWhileRenderingWaitsForThePicture) {
    Start(true);
    engine->drawToBack = 1;
    engine->imageDone = 0;
    engine->fadeLevel = 0;
    engine->fadeStep = 0;
    engine->changeCountdown = 1;
    Tick();
    EXPECT_EQ(engine->changePending, 1);
    EXPECT_EQ(engine->fadeStep, 0);
    while (engine->imageDone == 0) Tick();
    EXPECT_EQ(engine->fadeStep, 0) << "nothing fades in the tick that finishes the picture";
    Tick();
    EXPECT_EQ(engine->fadeStep, 4);
    EXPECT_EQ(engine->changePending, 0);
}

// The flips field also serves as the expected number of newly picked patterns, since a flip picks
// one.
struct FadeCase {
    int level, step;
    int levelAfter, stepAfter;
    int flips;
};

class FadeStep : public FrameStepTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeStep, MovesTheFadeAndFlipsAtFullBlack) {
    const FadeCase& c = GetParam();
    Start(true);
    engine->drawToBack = 1;
    engine->imageDone = 1;
    engine->fadeLevel = c.level;
    engine->fadeStep = c.step;
    const int picks = engine->usedCount;
    Tick();
    EXPECT_EQ(engine->fadeLevel, c.levelAfter);
    EXPECT_EQ(engine->fadeStep, c.stepAfter);
    EXPECT_EQ(flips, c.flips);
    EXPECT_EQ(engine->usedCount, picks + c.flips);
}

// 252 and 255 both end at the 255 limit and flip, while 248 reaches 252 and does not. At the other
// end 3 would go to -1 and is held at 0, and 4 lands on 0 exactly; both stop the fade.
INSTANTIATE_TEST_SUITE_P(Levels, FadeStep,
                         ::testing::Values(FadeCase{252, 4, 255, -4, 1},
                                           FadeCase{255, 4, 255, -4, 1},
                                           FadeCase{248, 4, 252, 4, 0},
                                           FadeCase{3, -4, 0, 0, 0},
                                           FadeCase{4, -4, 0, 0, 0},
                                           FadeCase{100, -4, 96, -4, 0},
                                           FadeCase{0, 0, 0, 0, 0}));

TEST_F(FrameStepTest, CountdownOfOneRequestsAChangeAndReloads) {
    Start(true);
    engine->drawToBack = 1;
    engine->imageDone = 1;
    engine->fadeLevel = 0;
    engine->fadeStep = 0;
    engine->changeCountdown = 1;
    // The state is saved before the tick and put back after it, so the test can repeat the
    // engine's own draw. This works as long as the countdown is the first thing in the tick to
    // draw a number.
    const uint32_t state = glimmora::RandomState();
    Tick();
    glimmora::SetRandomState(state);
    const int expected = 700 + glimmora::RandomUpTo(1100);
    EXPECT_EQ(engine->changeCountdown, expected);
    EXPECT_EQ(engine->fadeStep, 4);
    EXPECT_EQ(engine->fadeLevel, 4);
}

// The level is kept and only the direction changes, so the picture darkens again from 120 without
// a jump in brightness.
TEST_F(FrameStepTest, RequestWhileFadingInWithACompletePictureReversesTheFade) {
    Start(true);
    engine->imageDone = 1;
    engine->fadeLevel = 120;
    engine->fadeStep = -4;
    engine->RequestChange();
    EXPECT_EQ(engine->fadeStep, 4);
    EXPECT_EQ(engine->fadeLevel, 120);
    EXPECT_EQ(engine->changePending, 0);
}

TEST_F(FrameStepTest, FlipStillDrawingIsAskedAgainAndOtherFailuresDoNotStopTheTick) {
    Start(true);
    engine->drawToBack = 1;
    engine->imageDone = 1;
    engine->fadeLevel = 252;
    engine->fadeStep = 4;
    // The first three flips are refused and the fourth succeeds, so one tick makes four calls and
    // lastResult ends as DD_OK.
    headless::FailCall("IDirectDrawSurface::Flip", DDERR_WASSTILLDRAWING, 1, 3);
    Tick();
    EXPECT_EQ(flips, 4);
    EXPECT_EQ(engine->lastResult, DD_OK);

    engine->imageDone = 1;
    engine->fadeLevel = 252;
    engine->fadeStep = 4;
    // A lost surface is not retried in the way a busy one is. The engine still picks the next
    // pattern and turns the fade, and the error remains visible in lastResult.
    headless::FailCall("IDirectDrawSurface::Flip", DDERR_SURFACELOST);
    const int picks = engine->usedCount;
    Tick();
    EXPECT_EQ(engine->lastResult, DDERR_SURFACELOST);
    EXPECT_EQ(engine->usedCount, picks + 1);
    EXPECT_EQ(engine->fadeStep, -4);
    EXPECT_TRUE(headless::MessageBoxes().empty()) << "a failed flip is not reported";
}

struct TickFault {
    const char* call;
    const char* object;
};

class FailedTick : public FrameStepTest, public ::testing::WithParamInterface<TickFault> {};

// Two good ticks come first, so the countdown is 398 and the level 247, both different from their
// start values. A reset to those values would therefore be noticed as well as a step forward.
TEST_P(FailedTick, LeavesTheCountdownAndTheFadeAlone) {
    Start(true);
    Tick();
    Tick();
    const int countdown = engine->changeCountdown;
    const int level = engine->fadeLevel;
    const int step = engine->fadeStep;
    headless::FailCall(GetParam().call, DDERR_SURFACELOST, 1, 1, GetParam().object);
    EXPECT_EQ(engine->ProForTime(29), 0);
    EXPECT_EQ(engine->changeCountdown, countdown);
    EXPECT_EQ(engine->fadeLevel, level);
    EXPECT_EQ(engine->fadeStep, step);
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
    // The failure was set for one call, so the same engine can go on without a new Init and takes
    // up the countdown where it stood.
    EXPECT_EQ(engine->ProForTime(29), 1) << "the next tick goes on";
    EXPECT_EQ(engine->changeCountdown, countdown - 1);
}

INSTANTIATE_TEST_SUITE_P(
    EachExaminedCall, FailedTick,
    ::testing::Values(TickFault{"IDirectDraw::WaitForVerticalBlank", ""},
                      TickFault{"IDirectDrawPalette::SetEntries", ""},
                      TickFault{"IDirectDrawSurface::Lock", ""}),
    [](const ::testing::TestParamInfo<TickFault>& info) {
        // Test names may hold only letters, digits and underscores, so the part up to the last
        // colon is dropped: IDirectDrawSurface::Lock becomes Lock.
        std::string name = info.param.call;
        return name.substr(name.rfind(':') + 1);
    });

}  // namespace
}  // namespace engine_test
