/*
 * Checks how Init takes over the display, what it leaves in the engine and how it backs out when a
 * call fails. A good start makes the DirectDraw calls in a fixed order, seeds the random generator
 * from the clock, sets the drift of the bands and picks the first pattern. The trial lock of the
 * primary chooses between drawing on the visible page and starting with a notice in the back
 * buffer. The failure tests force one call at a time to fail and compare the reported line with
 * the engine's source text.
 */
#include "EngineFixture.h"
#include "SourceLines.h"

namespace engine_test {
namespace {

TEST_F(EngineTest, UsualStartTakesTheDisplayInOrderAndPicksAPattern) {
    ASSERT_EQ(InitAt(5000), 1);

    const std::vector<std::string> expected = {
        "DirectDrawCreate",
        "IDirectDraw::SetCooperativeLevel",
        "IDirectDraw::SetDisplayMode",
        "IDirectDraw::CreateSurface",
        "IDirectDrawSurface::GetAttachedSurface",
        "IDirectDraw::CreatePalette",
        "IDirectDrawSurface::SetPalette",
        "IDirectDrawSurface::Lock",
        "IDirectDrawSurface::Unlock",
    };
    // Names are kept when they begin with IDirectDraw, which covers the surface and palette
    // interfaces too, or are DirectDrawCreate itself. Other recorded calls do not disturb the
    // comparison.
    std::vector<std::string> names;
    for (const auto& call : headless::Calls()) {
        // Reference counting inside SetPalette is the display's own business.
        if (call.name.find("AddRef") != std::string::npos) continue;
        if (call.name.find("IDirectDraw") == 0 || call.name == "DirectDrawCreate") {
            names.push_back(call.name);
        }
    }
    EXPECT_EQ(names, expected);

    EXPECT_EQ(headless::CallsNamed("IDirectDraw::SetCooperativeLevel")[0].args.back(), "81");
    EXPECT_EQ(headless::CallsNamed("IDirectDraw::SetDisplayMode")[0].args,
              (std::vector<std::string>{"640", "480", "8"}));
    EXPECT_EQ(headless::CallsNamed("IDirectDraw::CreatePalette")[0].args.front(), "4");

    EXPECT_NE(engine->ddraw, nullptr);
    EXPECT_NE(engine->primary, nullptr);
    EXPECT_NE(engine->back, nullptr);
    EXPECT_NE(engine->ddpalette, nullptr);
    EXPECT_EQ(engine->hwnd, window);
    EXPECT_EQ(engine->width, 640);
    EXPECT_EQ(engine->height, 480);
    EXPECT_EQ(engine->drawToBack, 0);
    EXPECT_EQ(engine->fadeLevel, 255);
    EXPECT_EQ(engine->fadeStep, -4);
    EXPECT_EQ(engine->changePending, 0);
    EXPECT_EQ(engine->usedCount, 1);
    EXPECT_EQ(engine->imageDone, 0);
    EXPECT_TRUE(headless::MessageBoxes().empty());

    // Init also sets the geometry that CurrentFieldGeometry returns, which lives outside the
    // engine object.
    const FieldGeometry& g = CurrentFieldGeometry();
    EXPECT_EQ(g.FieldW, 640);
    EXPECT_EQ(g.UnitY, 12);
}

// The test seeds the generator with the same clock value and repeats the draws in Init's order:
// direction, offset and countdown for each band, then the pattern. Changing that order in the
// engine changes every value after the first difference.
TEST_F(EngineTest, InitSeedsWithTheClockAndDrawsEachBandsDriftThenThePattern) {
    ASSERT_EQ(InitAt(777), 1);
    glimmora::SeedRandom(777);
    for (int b = 0; b < 4; ++b) {
        // The remainder 0 or 1 becomes -1 or +1, so a band is never left without a direction.
        const int direction = 2 * (glimmora::NextRandom() % 2) - 1;
        const int offset = glimmora::RandomUpTo(254);
        const int countdown = glimmora::RandomUpTo(120);
        EXPECT_EQ(engine->bands[b].direction, direction) << "band " << b;
        EXPECT_EQ(engine->bands[b].offset, offset) << "band " << b;
        EXPECT_EQ(engine->bands[b].countdown, countdown) << "band " << b;
    }
    // RandomUpTo includes its upper limit, so 45 can come up and is drawn again. Patterns 0 to 44
    // remain, and none is favoured as it would be if 45 were folded onto another number.
    int pick;
    do {
        pick = glimmora::RandomUpTo(45);
    } while (pick == 45);
    EXPECT_EQ(engine->pattern, pick);
    // Drawn from the clock, colours untouched.
    EXPECT_EQ(engine->bands[0].fromColour, ColourTable[0]);
}

TEST_F(EngineTest, BandDriftStaysInRangeForManySeeds) {
    // The seeds include 0 and the largest DWORD value, where an error with signs or a zero state
    // in the generator would be likely to show.
    for (DWORD seed : {0u, 1u, 2u, 99u, 65535u, 0xFFFFFFFFu, 123456789u}) {
        engine = std::make_unique<Glimmora>();
        headless::Reset();
        // A second Init with the same window does nothing, so each seed needs a fresh engine and
        // window. The seed passed to InitAt replaces the one set here.
        SetUp();
        ASSERT_EQ(InitAt(seed), 1);
        for (const ColourBand& band : engine->bands) {
            EXPECT_TRUE(band.direction == 1 || band.direction == -1);
            EXPECT_GE(band.offset, 0);
            EXPECT_LE(band.offset, 254);
            EXPECT_GE(band.countdown, 0);
            EXPECT_LE(band.countdown, 120);
        }
    }
}

// The unchanged random state shows that the repeated Init neither seeds nor draws, so a running
// picture sequence is not disturbed.
TEST_F(EngineTest, SecondInitWithTheSameWindowMakesNoCallAtAll) {
    ASSERT_EQ(InitAt(100), 1);
    const int pattern = engine->pattern;
    const uint32_t randomState = glimmora::RandomState();
    headless::ClearCalls();
    EXPECT_EQ(engine->Init(window, 640, 480), 1);
    EXPECT_TRUE(headless::Calls().empty());
    EXPECT_EQ(engine->pattern, pattern);
    EXPECT_EQ(glimmora::RandomState(), randomState);
}

// DDERR_CANTLOCKSURFACE from the trial lock is an answer and not an error: Init succeeds but draws
// into the back buffer. Level 255 with step +4 makes the first tick flip the notice into view, and
// the pending change brings up the first real picture once it is complete.
TEST_F(EngineTest, UnlockablePrimaryStartsWithANoticeInTheBackBuffer) {
    headless::FailCall("IDirectDrawSurface::Lock", DDERR_CANTLOCKSURFACE, 1, 1, "primary");
    ASSERT_EQ(InitAt(100), 1);
    EXPECT_EQ(engine->drawToBack, 1);
    EXPECT_EQ(engine->fadeLevel, 255);
    EXPECT_EQ(engine->fadeStep, 4);
    EXPECT_EQ(engine->changePending, 1);
    EXPECT_EQ(engine->lastResult, DDERR_CANTLOCKSURFACE);
    EXPECT_TRUE(headless::MessageBoxes().empty()) << "the probe's answer is no failure";

    ASSERT_EQ(headless::TextDrawn().size(), 1u);
    const headless::TextRecord& text = headless::TextDrawn()[0];
    EXPECT_TRUE(text.intoPage);
    EXPECT_EQ(text.text, "Glimmora 2 Calculating...");
    EXPECT_EQ(text.x, 20);
    EXPECT_EQ(text.y, 20);
    EXPECT_EQ(text.textColour, 0x00FFFFFFu);
    EXPECT_EQ(text.backColour, 0u);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::ReleaseDC"), 1);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Unlock"), 1);
}

// The notice is optional, so Init goes on without it. ReleaseDC must not be called, because no
// device context was obtained.
TEST_F(EngineTest, UnlockablePrimaryWithoutADeviceContextSkipsOnlyTheNotice) {
    headless::FailCall("IDirectDrawSurface::Lock", DDERR_CANTLOCKSURFACE, 1, 1, "primary");
    headless::FailCall("IDirectDrawSurface::GetDC", DDERR_CANTCREATEDC);
    ASSERT_EQ(InitAt(100), 1);
    EXPECT_EQ(engine->drawToBack, 1);
    EXPECT_EQ(engine->fadeStep, 4);
    EXPECT_EQ(engine->changePending, 1);
    EXPECT_TRUE(headless::TextDrawn().empty());
    EXPECT_EQ(CountCalls("IDirectDrawSurface::ReleaseDC"), 0);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

// The lineMarker is a piece of the engine's source that must occur on exactly one line, since
// LineOf gives -1 for a marker it finds twice. The name is the error as the report spells it.
struct InitFault {
    const char* call;
    const char* lineMarker;
    HRESULT result;
    const char* name;
    const char* object;
};

class InitFailure : public EngineTest, public ::testing::WithParamInterface<InitFault> {};

TEST_P(InitFailure, IsReportedOnceWithItsCallSiteAndReleasesEverything) {
    const InitFault& fault = GetParam();
    headless::FailCall(fault.call, fault.result, 1, 1, fault.object);
    EXPECT_EQ(InitAt(100), 0);

    EXPECT_EQ(engine->ddraw, nullptr);
    EXPECT_EQ(engine->primary, nullptr);
    EXPECT_EQ(engine->ddpalette, nullptr);
    // The result of the failed call must survive the clean-up that follows it, so that a caller
    // can still read it.
    EXPECT_EQ(engine->lastResult, fault.result);
    EXPECT_EQ(engine->usedCount, 0) << "no pattern is picked";
    EXPECT_EQ(engine->hwnd, window);

    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    // The line is looked up in the source when the test runs, so edits above the call do not break
    // the test. What it pins is that the report names the failing call itself and not a later
    // line.
    const int line = LineOf(fault.lineMarker);
    ASSERT_GT(line, 0) << fault.lineMarker;
    const std::string expected = std::string("DirectDraw error = ") + fault.name +
                                 "\nSource file: engine/Glimmora.cpp\nLine no: " +
                                 std::to_string(line);
    EXPECT_EQ(headless::MessageBoxes()[0].text, expected);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "DirectDraw error");

    // Everything created so far goes, in reverse order of creation.
    std::vector<std::string> releases;
    // Releases on the object named gdi are left out, because they belong to the report's hand-back
    // of the display and not to the engine's clean-up.
    for (const auto& call : headless::Calls()) {
        if (call.name.find("::Release") != std::string::npos && call.object != "gdi") {
            releases.push_back(call.name);
        }
    }
    // When DirectDrawCreate fails there is nothing to give back. In the other cases the DirectDraw
    // object must go last, after whatever was created through it.
    const bool created = std::string(fault.call) != "DirectDrawCreate";
    if (created) {
        ASSERT_FALSE(releases.empty());
        EXPECT_EQ(releases.back(), "IDirectDraw::Release");
    } else {
        EXPECT_TRUE(releases.empty());
    }
}

// E_OUTOFMEMORY is expected under the name DDERR_OUTOFMEMORY because DirectDraw defines that name
// as the same value. The lock entry needs a longer marker to single out the trial lock, and shows
// that an answer other than DDERR_CANTLOCKSURFACE does end Init.
INSTANTIATE_TEST_SUITE_P(
    EveryCallSite, InitFailure,
    ::testing::Values(
        InitFault{"DirectDrawCreate", "DirectDrawCreate(", DDERR_NODIRECTDRAWHW,
                  "DDERR_NODIRECTDRAWHW", ""},
        InitFault{"IDirectDraw::SetCooperativeLevel", "SetCooperativeLevel(",
                  DDERR_EXCLUSIVEMODEALREADYSET, "DDERR_EXCLUSIVEMODEALREADYSET", ""},
        InitFault{"IDirectDraw::SetDisplayMode", "SetDisplayMode(", DDERR_INVALIDMODE,
                  "DDERR_INVALIDMODE", ""},
        InitFault{"IDirectDraw::CreateSurface", "CreateSurface(", DDERR_OUTOFVIDEOMEMORY,
                  "DDERR_OUTOFVIDEOMEMORY", ""},
        InitFault{"IDirectDrawSurface::GetAttachedSurface", "GetAttachedSurface(",
                  DDERR_NOTFOUND, "DDERR_NOTFOUND", ""},
        InitFault{"IDirectDraw::CreatePalette", "CreatePalette(", E_OUTOFMEMORY,
                  "DDERR_OUTOFMEMORY", ""},
        InitFault{"IDirectDrawSurface::Lock", "LockRetrying(primary, &probe)", DDERR_SURFACELOST,
                  "DDERR_SURFACELOST", "primary"}),
    [](const ::testing::TestParamInfo<InitFault>& info) {
        // The part after the last colon is the test name. DirectDrawCreate has no colon, and since
        // rfind then returns npos, it is used whole.
        std::string name = info.param.call;
        const auto colon = name.rfind(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    });

// The call fails before a surface or palette exists, so the clean-up has to pass over pointers
// that are still null.
TEST_F(EngineTest, FailedCreateSurfaceReleasesOnlyTheDirectDrawObject) {
    headless::FailCall("IDirectDraw::CreateSurface", DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(InitAt(100), 0);
    EXPECT_EQ(CountCalls("IDirectDraw::Release"), 1);
    EXPECT_EQ(CountCalls("IDirectDrawSurface::Release"), 0);
    EXPECT_EQ(CountCalls("IDirectDrawPalette::Release"), 0);
}

TEST_F(EngineTest, ReleaseObjectsGoesInReverseOrderOfCreationAndOnlyOnce) {
    ASSERT_EQ(InitAt(100), 1);
    headless::ClearCalls();
    engine->ReleaseObjects();
    std::vector<std::string> names;
    for (const auto& call : headless::Calls()) names.push_back(call.name);
    // One surface release is expected although the engine also keeps a back pointer: that surface
    // came with the primary, through GetAttachedSurface.
    EXPECT_EQ(names, (std::vector<std::string>{"IDirectDrawPalette::Release",
                                               "IDirectDrawSurface::Release",
                                               "IDirectDraw::Release"}));
    // The second call finds the pointers already cleared. The fixture's TearDown depends on this,
    // because it releases the engine once more.
    headless::ClearCalls();
    engine->ReleaseObjects();
    EXPECT_TRUE(headless::Calls().empty());
}

}  // namespace
}  // namespace engine_test
