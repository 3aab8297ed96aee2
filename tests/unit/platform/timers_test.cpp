// Window timers against the driven clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/Headless.h"
#include "platform/platform.h"
#include "tests/unit/platform/HeadlessDisplay.h"

namespace {

// Checks when WM_TIMER messages arrive and how they rank against posted messages and input. Next()
// gives the next message paired with its time and leaves the message itself in last. A wait
// carries the driven clock on to the next event, while headless::Advance and Sleep move it without
// taking a message. The expected times are therefore exact sums of periods and advances.
constexpr UINT kPrivateMessage = 0x0400;
namespace headless = glimmora::headless;

using TimersTest = glimmora::testing::PlainWindowTest;

TEST_F(TimersTest, TicksArriveEveryPeriodOfTheDrivenClock) {
    EXPECT_EQ(SetTimer(window, 200, 30, NULL), 200u);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 30}));
    EXPECT_EQ(last.hwnd, window);
    EXPECT_EQ(last.wParam, 200u);
    EXPECT_EQ(last.lParam, 0);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 60}));
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 90}));
}

TEST_F(TimersTest, MissedTicksAreNotMadeUpAndNeverQueuedTwice) {
    SetTimer(window, 200, 30, NULL);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 30}));
    headless::Advance(100);  // the program was busy for three periods
    // The ticks due at 60, 90 and 120 fell into the busy stretch and shrink to this one, at 30 +
    // 100.
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 130}));
    PostMessageA(window, kPrivateMessage, 0, 0);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{kPrivateMessage, 130}));
    // The next tick counts from the late one, 130 + 30, and not from the old rhythm, which would
    // give 150.
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 160}));
}

TEST_F(TimersTest, PostedMessagesComeBeforeADueTick) {
    SetTimer(window, 200, 30, NULL);
    headless::Advance(45);
    PostMessageA(window, WM_KEYDOWN, 'Q', 0);
    // The tick has been due since 30 and the key was posted only at 45, yet the key comes first.
    EXPECT_EQ(Next().first, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 45}));
}

TEST_F(TimersTest, SettingATimerAgainRestartsIt) {
    SetTimer(window, 200, 30, NULL);
    headless::Advance(20);
    // The same window and id replace the running timer, so the tick at 30 is dropped and the new
    // one comes at 20 + 50.
    SetTimer(window, 200, 50, NULL);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 70}));
}

TEST_F(TimersTest, ShortPeriodsAreRaisedToTheShortestTimerPeriod) {
    SetTimer(window, 1, 1, NULL);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 10}));
}

TEST_F(TimersTest, TimersOfSeveralWindowsAndIdsTakeTurns) {
    SetTimer(window, 1, 30, NULL);
    SetTimer(window, 2, 20, NULL);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 20}));
    EXPECT_EQ(last.wParam, 2u);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 30}));
    EXPECT_EQ(last.wParam, 1u);
    // Each timer keeps its own period: id 2 is due at 20 and 40, with id 1 at 30 between them.
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 40}));
    EXPECT_EQ(last.wParam, 2u);
}

TEST_F(TimersTest, KilledTimersStopAndDestroyedWindowsTakeTheirTimersAlong) {
    SetTimer(window, 200, 30, NULL);
    EXPECT_TRUE(KillTimer(window, 200));
    EXPECT_FALSE(KillTimer(window, 200));
    EXPECT_FALSE(KillTimer(window, 7));
    SetTimer(window, 200, 30, NULL);
    DestroyWindow(window);
    EXPECT_FALSE(KillTimer(window, 200));
    EXPECT_EQ(SetTimer(window, 200, 30, NULL), 0u);
}

int procedureTicks = 0;
void CALLBACK CountTicks(HWND, UINT message, UINT_PTR, DWORD) {
    if (message == WM_TIMER) ++procedureTicks;
}

TEST_F(TimersTest, ATimerProcedureIsCalledByDispatch) {
    // The callback gets no pointer to the test, so it counts in a file-level variable that must be
    // zeroed first.
    procedureTicks = 0;
    // Without a window the system picks the id, so the returned value is the one KillTimer needs.
    UINT_PTR id = SetTimer(NULL, 0, 30, CountTicks);
    EXPECT_NE(id, 0u);
    Next();
    EXPECT_EQ(last.lParam, reinterpret_cast<LPARAM>(CountTicks));
    DispatchMessageA(&last);
    EXPECT_EQ(procedureTicks, 1);
    EXPECT_TRUE(KillTimer(NULL, id));
}

TEST_F(TimersTest, SleepPassesTheDrivenClockWithoutLosingInput) {
    headless::ScheduleInput(5, headless::KeyPress('Z'));
    Sleep(40);
    EXPECT_EQ(headless::Now(), 40u);
    // The key was due at 5, during the sleep, and is retrieved once the sleep is over, at 40.
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_KEYDOWN, 40}));
}

using TimersDeathTest = TimersTest;

TEST_F(TimersDeathTest, WaitingForAMessageThatCanNeverComeStopsWithAClearMessage) {
    MSG msg{};
    EXPECT_DEATH(GetMessageA(&msg, NULL, 0, 0), "can never come");
}

}  // namespace
