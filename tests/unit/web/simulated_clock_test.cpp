// The simulated clock moves on by a millisecond after each timeGetTime, and
// counts a tick once its timer message has been handled.
#include <gtest/gtest.h>

#include <string>

#include "platform/api/WinUser.h"
#include "platform/web/SimulatedClock.h"

namespace {

using glimmora::platform::CallRecord;
using glimmora::web::SimulatedClock;

// The arguments stay text, since a CallRecord carries strings. With none given the list is empty,
// as for timeGetTime.
CallRecord Call(const std::string& name, std::vector<std::string> args = {}) {
    CallRecord call;
    call.name = name;
    call.args = std::move(args);
    return call;
}

// The message number goes in as decimal text in the third argument; PostMessageA further down
// carries it in the second.
CallRecord Dispatch(UINT message) {
    return Call("DispatchMessageA", {"0x1000", "0x1", std::to_string(message), "200", "0"});
}

// Begins and ends a call, as the core does around it; `inside` runs between.
template <typename Inside>
void Make(SimulatedClock& clock, const CallRecord& call, Inside inside) {
    long long result = 0;
    // Begin fills the token and End takes the same one back, so the two must stay paired around
    // `inside`.
    std::size_t token = 0;
    EXPECT_FALSE(clock.Begin(call, &result, &token)) << "the clock answers no call itself";
    inside();
    clock.End(token, result);
}

void Make(SimulatedClock& clock, const CallRecord& call) {
    Make(clock, call, [] {});
}

TEST(SimulatedClock, StartsAtTheSeedAndMovesOnlyAfterClockReads) {
    SimulatedClock clock;
    clock.Start(4000000000u);
    EXPECT_EQ(clock.Now(), 4000000000u);
    // The caller still sees the old time while the call runs. The millisecond is added only once
    // it has ended.
    Make(clock, Call("timeGetTime"), [&] { EXPECT_EQ(clock.Now(), 4000000000u); });
    EXPECT_EQ(clock.Now(), 4000000001u);
    for (const char* other : {"GetMessageA", "SetTimer", "Sleep", "IDirectDrawSurface::Lock"}) {
        Make(clock, Call(other));
    }
    EXPECT_EQ(clock.Now(), 4000000001u);
    // 4000000001 + 300000000 is 4300000001, and less 2^32 that leaves 5032705.
    clock.Advance(300000000u);
    EXPECT_EQ(clock.Now(), 5032705u);  // wraps as the 32-bit clock does
}

TEST(SimulatedClock, CountsATickWhenItsTimerMessageHasBeenHandled) {
    SimulatedClock clock;
    clock.Start(1);
    Make(clock, Dispatch(WM_TIMER),
         [&] { EXPECT_EQ(clock.TicksDone(), 0) << "a wait within the tick must not see it done"; });
    EXPECT_EQ(clock.TicksDone(), 1);
    for (UINT other : {UINT{WM_PAINT}, UINT{WM_KEYDOWN}, UINT{WM_MOUSEMOVE}, UINT{WM_CLOSE}}) {
        Make(clock, Dispatch(other));
    }
    // Posting a timer message only queues it, so the count stays at the one tick dispatched above.
    Make(clock, Call("PostMessageA", {"0x1", std::to_string(WM_TIMER), "0", "0"}));
    EXPECT_EQ(clock.TicksDone(), 1);
}

TEST(SimulatedClock, GrantsTicksAndStartsAfresh) {
    SimulatedClock clock;
    clock.Start(1);
    clock.Grant(5);
    // Zero and negative grants change nothing, so the total stays at 5.
    clock.Grant(0);
    clock.Grant(-3);
    EXPECT_EQ(clock.TicksGranted(), 5);
    // 5 more than the largest int would overflow, so the total stops at 2147483647.
    clock.Grant(2147483647);
    EXPECT_EQ(clock.TicksGranted(), 2147483647) << "no overflow";
    // One tick is finished first, so that the zero after Start shows a real reset.
    Make(clock, Dispatch(WM_TIMER));
    clock.Start(9);
    EXPECT_EQ(clock.Now(), 9u);
    EXPECT_EQ(clock.TicksDone(), 0);
    EXPECT_EQ(clock.TicksGranted(), 0);
}

}  // namespace
