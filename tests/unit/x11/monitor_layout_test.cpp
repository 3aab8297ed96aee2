// Monitors: which to believe, which holds a window, where the copies go,
// how long a frame lasts.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/x11/MonitorLayout.h"

namespace glimmora::x11 {

// Lets a failed comparison print rectangles as size and then position: kRight reads
// 1024x768+1024+0.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

}  // namespace glimmora::x11

namespace {

using glimmora::Rect;
using glimmora::x11::FindOuterMonitors;
using glimmora::x11::FramePeriodOf;
using glimmora::x11::MonitorHolding;
using glimmora::x11::OuterMonitors;
using glimmora::x11::PagePlacements;
using glimmora::x11::PictureAreas;
using glimmora::x11::UsableMonitors;
using Rects = std::vector<Rect>;

// The two touch without overlapping: the left one covers x 0 to 1023 and the right one starts at
// 1024, so together they fill a 2048x768 screen.
const Rect kLeft{0, 0, 1024, 768};
const Rect kRight{1024, 0, 1024, 768};

// Each rectangle is cut to the screen before it is judged. One at x 512 and 1024 wide ends at
// 1536, so a 1024-wide screen leaves 512 of it; kRight starts at 1024 there, has nothing left and
// is dropped. The order of the survivors matters, because later choices fall back on the first
// monitor.
TEST(UsableMonitors, ClipsToTheScreenAndDropsEmptyAndRepeatedOnes) {
    struct Case {
        const char* what;
        Rects reported;
        int screenWidth, screenHeight;
        Rects expected;
    } cases[] = {
        {"two side by side", {kLeft, kRight}, 2048, 768, {kLeft, kRight}},
        {"the order kept (primary first)", {kRight, kLeft}, 2048, 768, {kRight, kLeft}},
        {"a clone shown once", {kLeft, kLeft, kRight}, 2048, 768, {kLeft, kRight}},
        {"one switched off, the screen not yet shrunk", {kLeft}, 2048, 768, {kLeft}},
        {"beyond a screen that shrank first", {kLeft, kRight}, 1024, 768, {kLeft}},
        {"partly beyond the screen", {{512, 0, 1024, 768}}, 1024, 768, {{512, 0, 512, 768}}},
        {"empty sizes", {{0, 0, 0, 768}, {0, 0, 1024, 0}}, 1024, 768, {}},
        {"nothing reported", {}, 1024, 768, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsableMonitors(c.reported, c.screenWidth, c.screenHeight), c.expected) << c.what;
    }
}

// The shared area decides. A window from x 900 to 1100 has 124 columns left of the seam and 76
// right of it, so the left monitor holds it; from 1000 to 1200 it is 24 against 176, so the right
// one does. Ties and windows that touch no monitor go to the first in the list.
TEST(MonitorHolding, TakesTheMonitorWithMostOfTheWindow) {
    const Rects two{kLeft, kRight};
    struct Case {
        const char* what;
        Rect window;
        Rect expected;
    } cases[] = {
        {"inside the right one", {1100, 100, 300, 225}, kRight},
        {"filling the right one", kRight, kRight},
        {"mostly on the left", {900, 0, 200, 100}, kLeft},
        {"mostly on the right", {1000, 0, 200, 100}, kRight},
        {"across both equally: the first", {0, 0, 2048, 768}, kLeft},
        {"on neither: the first", {5000, 5000, 10, 10}, kLeft},
    };
    for (const Case& c : cases) EXPECT_EQ(MonitorHolding(two, c.window), c.expected) << c.what;
}

// The results are indices into the list, and where several monitors reach an edge the first listed
// wins. In the L, the bottoms lie at 768, 1280 and 1368, so the bottom is monitor 2; the right
// ends lie at 1024, 2944 and 1000, so the right is monitor 1.
TEST(FindOuterMonitors, NamesTheMonitorsThatReachEachEdgeOfTheScreen) {
    struct Case {
        const char* what;
        Rects monitors;
        OuterMonitors expected;  // top, bottom, left, right
    } cases[] = {
        {"one", {kLeft}, {0, 0, 0, 0}},
        {"two side by side", {kLeft, kRight}, {0, 0, 0, 1}},
        {"primary on the right, listed first", {kRight, kLeft}, {0, 0, 1, 0}},
        {"stacked", {{0, 768, 1024, 768}, {0, 0, 1024, 768}}, {1, 0, 0, 0}},
        {"a taller one on the right", {{0, 156, 1024, 768}, {1024, 0, 1920, 1080}}, {1, 1, 0, 1}},
        {"a row of three, the middle one primary",
         {{1024, 0, 1024, 768}, {0, 0, 1024, 768}, {2048, 0, 1024, 768}},
         {0, 0, 1, 2}},
        {"an L: each edge its own monitor",
         {{0, 0, 1024, 768}, {1024, 200, 1920, 1080}, {200, 768, 800, 600}},
         {0, 2, 0, 1}},
        {"a clone counts where it is listed", {kLeft, kLeft, kRight}, {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        // -1 is no index, so a field that was never filled in shows up as a mismatch.
        OuterMonitors got{-1, -1, -1, -1};
        ASSERT_TRUE(FindOuterMonitors(c.monitors, &got)) << c.what;
        EXPECT_TRUE(got == c.expected) << c.what << ": got " << got.top << " " << got.bottom << " "
                                       << got.left << " " << got.right;
    }
    // With no monitors the call fails and must leave the output as it was.
    OuterMonitors untouched{7, 7, 7, 7};
    EXPECT_FALSE(FindOuterMonitors({}, &untouched));
    EXPECT_TRUE(untouched == (OuterMonitors{7, 7, 7, 7}));
}

// Each area is the overlap of window and monitor, moved by the window's origin. Over the seam, x
// 924 to 1124 gives 100 columns on each side, and the second copy starts at 1024 - 924 = 100. When
// the window meets one monitor or none, a single copy takes the whole window: with one switched
// off it is 2048 wide, not cut to 1024.
TEST(PictureAreas, OneCopyPerMonitorTheWindowSpans) {
    const Rect screen{0, 0, 2048, 768};
    struct Case {
        const char* what;
        Rect window;
        Rects monitors;
        Rects expected;  // in the window's coordinates
    } cases[] = {
        {"full screen over two", screen, {kLeft, kRight}, {kLeft, kRight}},
        {"one switched off", screen, {kLeft}, {{0, 0, 2048, 768}}},
        {"a preview inside one", {1100, 100, 300, 225}, {kLeft, kRight}, {{0, 0, 300, 225}}},
        {"a window filling one", kRight, {kLeft, kRight}, {{0, 0, 1024, 768}}},
        {"a window over the seam",
         {924, 0, 200, 100},
         {kLeft, kRight},
         {{0, 0, 100, 100}, {100, 0, 100, 100}}},
        {"different sizes stacked",
         {0, 0, 1920, 1848},
         {{0, 0, 1920, 1080}, {0, 1080, 1024, 768}},
         {{0, 0, 1920, 1080}, {0, 1080, 1024, 768}}},
        {"off every monitor", {5000, 0, 100, 100}, {kLeft, kRight}, {{0, 0, 100, 100}}},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureAreas(c.window, c.monitors), c.expected) << c.what;
}

// The smaller of the two scales keeps the page's shape. In the first area both are 1.6, so the
// page fills it; in the second, 1080 / 480 = 2.25 beats 1920 / 640 = 3, giving 1440x1080 and 480
// spare columns, 240 on each side.
TEST(PagePlacements, LetterboxesThePageInsideEachArea) {
    std::vector<Rect> got =
        PagePlacements({{0, 0, 1024, 768}, {1024, 0, 1920, 1080}, {0, 768, 0, 0}}, 640, 480);
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(got.size(), 2u);  // nothing for an empty area
    EXPECT_EQ(got[0].x, 0);
    EXPECT_EQ(got[0].y, 0);
    EXPECT_EQ(got[0].width, 1024);
    EXPECT_EQ(got[0].height, 768);
    EXPECT_EQ(got[1].x, 1024 + 240);  // centred in its own monitor, not in the screen
    EXPECT_EQ(got[1].y, 0);
    EXPECT_EQ(got[1].width, 1440);
    EXPECT_EQ(got[1].height, 1080);
}

// The period is hTotal * vTotal * 1000000 / dotClock, rounded down: 2200 * 1125 * 1000000 /
// 148500000 is 16666.67, so 16666. Rates of 20 and 500 Hz are still accepted; 10 and 1000 Hz give
// 0, as does a zero in any of the timings.
TEST(FramePeriodOf, ComesFromTheModeTimingsOnlyForRatesAMonitorHas) {
    struct Case {
        const char* what;
        unsigned long dotClock;
        unsigned hTotal, vTotal;
        std::uint64_t expected;  // microseconds
    } cases[] = {
        {"1920x1080 at 60 Hz", 148500000, 2200, 1125, 16666},
        {"1024x768 at 60 Hz (VESA)", 65000000, 1344, 806, 16665},
        {"144 Hz", 356400000, 2200, 1125, 6944},
        {"20 Hz, the slowest believed", 49500000, 2200, 1125, 50000},
        {"500 Hz, the fastest believed", 1237500000, 2200, 1125, 2000},
        {"a virtual frame buffer's mode: no timings", 0, 0, 0, 0},
        {"no pixel clock", 0, 2200, 1125, 0},
        {"no line length", 148500000, 0, 1125, 0},
        {"no frame height", 148500000, 2200, 0, 0},
        {"10 Hz: no monitor", 24750000, 2200, 1125, 0},
        {"1000 Hz: no monitor", 2475000000, 2200, 1125, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramePeriodOf(c.dotClock, c.hTotal, c.vTotal), c.expected) << c.what;
    }
}

}  // namespace
