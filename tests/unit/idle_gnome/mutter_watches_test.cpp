/*
 * Feeds bare watch ids to MutterWatches, with no bus, and checks which step each firing yields.
 * The table runs every row on a fresh object and adds a user-active watch after a firing where the
 * row gives an id. The second test follows Idle() and ActiveWatch() through one idle stretch. Both
 * set the idle watch before the first firing.
 */
#include "desktop/idle/gnome/MutterWatches.h"

#include <gtest/gtest.h>

#include <vector>

using glimmora::idle::MutterWatches;
using Step = MutterWatches::Step;

namespace {

// The idle watch is 5; each user-active watch gets the id written beside the
// firing that adds it (0: none added).
struct Firing {
    uint32_t fired;
    Step expected;
    uint32_t activeWatchAdded;
};

struct Case {
    const char* name;
    std::vector<Firing> firings;
};

TEST(MutterWatches, EachFiringMeansOneStep) {
    // In the second row, 5 fires again while 6 is pending: that means input came and went unseen,
    // so the step is ActiveThenIdle. No watch is added, and 6 still ends the stretch with Active.
    const Case cases[] = {
        {"idle, then input, then idle again",
         {{5, Step::Idle, 6}, {6, Step::Active, 0}, {5, Step::Idle, 7}, {7, Step::Active, 0}}},
        {"input missed between the idle firing and the active watch's addition",
         {{5, Step::Idle, 6}, {5, Step::ActiveThenIdle, 0}, {6, Step::Active, 0}}},
        {"ids of other clients' watches, and 0, change nothing",
         {{9, Step::None, 0},
          {0, Step::None, 0},
          {5, Step::Idle, 6},
          {9, Step::None, 0},
          {6, Step::Active, 0}}},
        {"a user-active watch counts once",
         {{5, Step::Idle, 6}, {6, Step::Active, 0}, {6, Step::None, 0}}},
        {"an active firing before any idle one", {{6, Step::None, 0}, {5, Step::Idle, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MutterWatches watches;
        watches.SetIdleWatch(5);
        for (const Firing& firing : c.firings) {
            EXPECT_EQ(watches.Fired(firing.fired), firing.expected) << "firing " << firing.fired;
            // Added after the firing is checked, as a watch can be asked for only once idle is
            // known.
            if (firing.activeWatchAdded) watches.SetActiveWatch(firing.activeWatchAdded);
        }
    }
}

TEST(MutterWatches, IdleUntilTheActiveWatchFires) {
    MutterWatches watches;
    watches.SetIdleWatch(1);
    EXPECT_FALSE(watches.Idle());
    watches.Fired(1);
    watches.SetActiveWatch(2);
    EXPECT_TRUE(watches.Idle());
    EXPECT_EQ(watches.ActiveWatch(), 2u);
    watches.Fired(2);
    EXPECT_FALSE(watches.Idle());
    // 0 stands for no user-active watch.
    EXPECT_EQ(watches.ActiveWatch(), 0u);
}

}  // namespace
