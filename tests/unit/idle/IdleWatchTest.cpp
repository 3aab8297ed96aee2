#include "desktop/idle/IdleWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace glimmora::idle {
namespace {

// The hooks as a test sets them: a guard that holds or not, a saver that
// starts or fails, and a count of starts.
struct Bench {
    bool held = false;
    bool startWorks = true;
    int starts = 0;
    IdleWatch watch{IdleWatch::Hooks{[this](std::string& why) {
                                         if (held) why = "a film";
                                         return held;
                                     },
                                     [this] {
                                         if (startWorks) ++starts;
                                         return startWorks;
                                     },
                                     nullptr, nullptr}};
};

TEST(IdleWatch, StartsOncePerIdleStretch) {
    Bench b;
    b.watch.OnIdle();
    EXPECT_EQ(b.starts, 1);
    EXPECT_TRUE(b.watch.SaverRunning());
    // Input during the saver's grace keeps it; idle again starts no second one.
    b.watch.OnActive();
    b.watch.OnIdle();
    b.watch.OnGuardChanged();
    EXPECT_EQ(b.starts, 1);
}

// The daemon decides from its loop, once the bus has been read: the watch
// only asks for a decision, and takes it when told.
TEST(IdleWatch, WithAScheduleTheDecisionWaitsForDecide) {
    int asked = 0;
    int starts = 0;
    bool held = false;
    IdleWatch watch{IdleWatch::Hooks{[&](std::string&) { return held; },
                                     [&] {
                                         ++starts;
                                         return true;
                                     },
                                     nullptr, [&] { ++asked; }}};
    watch.OnIdle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(starts, 0);
    // An Inhibit read before the decision holds it back.
    held = true;
    watch.Decide();
    EXPECT_EQ(starts, 0);
    held = false;
    watch.OnGuardChanged();
    EXPECT_EQ(asked, 2);
    watch.Decide();
    EXPECT_EQ(starts, 1);
    // Started by a caller: no second start on the next decision.
    watch.OnSaverEnded();
    watch.OnSaverStarted();
    watch.OnIdle();
    watch.Decide();
    EXPECT_EQ(starts, 1);
}

TEST(IdleWatch, AfterTheSaverEndsTheWatchStartsOver) {
    Bench b;
    b.watch.OnIdle();
    b.watch.OnSaverEnded();
    // Still the old idle stretch: nothing, not even on a guard change.
    b.watch.OnGuardChanged();
    EXPECT_EQ(b.starts, 1);
    b.watch.OnActive();
    b.watch.OnIdle();
    EXPECT_EQ(b.starts, 2);
}

TEST(IdleWatch, AGuardHoldsBackUntilItLetsGoWhileStillIdle) {
    Bench b;
    b.held = true;
    b.watch.OnIdle();
    EXPECT_EQ(b.starts, 0);
    b.held = false;
    b.watch.OnGuardChanged();
    EXPECT_EQ(b.starts, 1);
}

TEST(IdleWatch, AGuardLettingGoWhileActiveStartsNothing) {
    Bench b;
    b.held = true;
    b.watch.OnIdle();
    b.watch.OnActive();
    b.held = false;
    b.watch.OnGuardChanged();
    EXPECT_EQ(b.starts, 0);
    b.watch.OnIdle();
    EXPECT_EQ(b.starts, 1);
}

TEST(IdleWatch, ASaverThatCannotStartIsNotRetriedUntilTheNextStretch) {
    Bench b;
    b.startWorks = false;
    b.watch.OnIdle();
    EXPECT_FALSE(b.watch.SaverRunning());
    b.startWorks = true;
    b.watch.OnGuardChanged();
    EXPECT_EQ(b.starts, 0);
    b.watch.OnActive();
    b.watch.OnIdle();
    EXPECT_EQ(b.starts, 1);
}

}  // namespace
}  // namespace glimmora::idle
