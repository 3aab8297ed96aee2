// Whether the windows above one of ours cover all of it: the union of their
// rectangles against ours, gaps of a single pixel included.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/Coverage.h"

namespace {

using glimmora::Rect;
using glimmora::x11::CoveredBy;
using glimmora::x11::kMostPiecesFollowed;
using Rects = std::vector<Rect>;

constexpr Rect kScreen{0, 0, 640, 480};

TEST(Coverage, TheUnionOfTheWindowsAboveAgainstOurs) {
    struct Case {
        const char* name;
        Rect area;
        Rects covers;
        bool covered;
    };
    const Case cases[] = {
        {"nothing above", kScreen, {}, false},
        {"one window of the same size", kScreen, {{0, 0, 640, 480}}, true},
        {"one larger, reaching past every edge", kScreen, {{-10, -20, 700, 600}}, true},
        {"one a pixel short on the right", kScreen, {{0, 0, 639, 480}}, false},
        {"one a pixel short at the bottom", kScreen, {{0, 0, 640, 479}}, false},
        {"one moved a pixel off", kScreen, {{1, 0, 640, 480}}, false},
        {"two halves side by side", kScreen, {{0, 0, 320, 480}, {320, 0, 320, 480}}, true},
        {"two halves with a pixel between", kScreen, {{0, 0, 320, 480}, {321, 0, 319, 480}}, false},
        {"four overlapping quarters",
         kScreen,
         {{0, 0, 400, 300}, {300, 0, 340, 300}, {0, 200, 400, 280}, {300, 200, 340, 280}},
         true},
        {"a frame with a hole",
         kScreen,
         {{0, 0, 640, 100}, {0, 380, 640, 100}, {0, 100, 100, 280}, {540, 100, 100, 280}},
         false},
        {"a frame with its hole filled",
         kScreen,
         {{0, 0, 640, 100},
          {0, 380, 640, 100},
          {0, 100, 100, 280},
          {540, 100, 100, 280},
          {100, 100, 440, 280}},
         true},
        {"windows elsewhere on a larger screen",
         kScreen,
         {{640, 0, 640, 480}, {0, 480, 640, 480}},
         false},
        {"an area away from the origin", {1024, 0, 800, 600}, {{1000, -5, 900, 700}}, true},
        {"empty windows add nothing", kScreen, {{0, 0, 0, 480}, {0, 0, 640, 0}}, false},
        {"an empty area", {0, 0, 0, 0}, {}, true},
        {"far edges past what an int holds",
         {2147483000, 0, 600, 10},
         {{2147482000, 0, 2000, 10}},
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoveredBy(c.area, c.covers), c.covered) << c.name;
    }
}

// A row a window, as a heap of thin windows would be: every row covers it,
// one missing row does not, wherever it is missing.
TEST(Coverage, ThinStripsCoverOnlyWhenNoRowIsMissing) {
    for (int missing : {-1, 0, 239, 479}) {
        Rects rows;
        for (int y = 0; y < 480; ++y) {
            if (y != missing) rows.push_back(Rect{0, y, 640, 1});
        }
        EXPECT_EQ(CoveredBy(kScreen, rows), missing < 0) << "row " << missing << " missing";
    }
}

// Small windows in a grid with gaps between them cut the rest into more
// pieces than are followed: the answer is "not covered", and it comes.
TEST(Coverage, TooManyPiecesLeftCountAsNotCovered) {
    Rects dots;
    for (int y = 0; y < 480; y += 4) {
        for (int x = 0; x < 640; x += 4) dots.push_back(Rect{x, y, 2, 2});
    }
    ASSERT_GT(dots.size(), kMostPiecesFollowed);
    EXPECT_FALSE(CoveredBy(kScreen, dots));
    // One window over all of it is enough, however many small ones lie about.
    dots.push_back(kScreen);
    EXPECT_TRUE(CoveredBy(kScreen, dots));
}

}  // namespace
