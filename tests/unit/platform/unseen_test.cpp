// While nothing the program shows can be seen, the message wait blocks until
// an event comes instead of waking for the timers; seen again, each window
// is told how long it was unseen, then each timer ticks once and keeps going.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/SeenAgain.h"
#include "platform/headless/Headless.h"
#include "platform/platform.h"
#include "tests/unit/platform/HeadlessDisplay.h"

namespace {

namespace headless = glimmora::headless;

using UnseenTest = glimmora::testing::PlainWindowTest;

TEST_F(UnseenTest, TheWaitBlocksUntilSeenThenTheTimerTicksOnceAndGoesOn) {
    struct Case {
        const char* name;
        UINT period;
        int ticksBefore;  // taken while seen; then it is unseen
        DWORD seenAt;
        DWORD firstTick, secondTick;
        int waits;  // from going unseen to the first tick
    };
    const Case cases[] = {
        // Many periods missed: one tick, the next a full period later.
        {"hidden for 5 s", 30, 3, 5090, 5090, 5120, 1},
        // Seen again before the tick was due: the rhythm does not move.
        {"hidden for less than a period", 30, 0, 10, 30, 60, 2},
        // The next due time still lies ahead: it keeps the timer's rhythm.
        {"hidden for half of a long period", 1000, 1, 2500, 2500, 3000, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        SetTimer(window, 200, c.period, NULL);
        for (int i = 1; i <= c.ticksBefore; ++i) {
            EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, c.period * i}));
        }
        const DWORD hiddenAt = headless::Now();
        headless::SetSeen(false);
        headless::ScheduleSeen(c.seenAt, true);
        const int before = headless::Waits();
        EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{SeenAgainMessage, c.seenAt}));
        EXPECT_EQ(last.hwnd, window);
        EXPECT_EQ(last.wParam, static_cast<WPARAM>(c.seenAt - hiddenAt));
        EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, c.firstTick}));
        EXPECT_EQ(headless::Waits() - before, c.waits);
        EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, c.secondTick}));
    }
}

TEST_F(UnseenTest, InputStillArrivesWhileUnseen) {
    SetTimer(window, 200, 30, NULL);
    headless::SetSeen(false);
    headless::ScheduleInput(2000, headless::KeyPress('A'));
    headless::ScheduleInput(2500, headless::MouseMove(5, 5));
    headless::ScheduleSeen(4000, true);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_KEYDOWN, 2000}));
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_MOUSEMOVE, 2500}));
    EXPECT_EQ(headless::Waits(), 2);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{SeenAgainMessage, 4000}));
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 4000}));
}

// The pointer found over the window again comes with the change of sight, in
// the same wait: the window must know it was unseen before it reads that.
TEST_F(UnseenTest, SeenAgainComesBeforeTheInputThatCameWithIt) {
    SetTimer(window, 200, 30, NULL);
    headless::SetSeen(false);
    headless::ScheduleSeen(7000, true);
    headless::ScheduleInput(7000, headless::MouseMove(320, 240));
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{SeenAgainMessage, 7000}));
    EXPECT_EQ(last.wParam, 7000u);
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_MOUSEMOVE, 7000}));
    EXPECT_EQ(Next(), (std::pair<UINT, DWORD>{WM_TIMER, 7000}));
}

// Every window of the program is told, once per stretch unseen, how long
// that stretch lasted.
TEST_F(UnseenTest, EachWindowIsToldOncePerStretch) {
    const HWND second = glimmora::testing::OpenPlainWindow("SecondClass");
    ASSERT_NE(second, nullptr);
    SetTimer(window, 200, 30, NULL);
    headless::ScheduleSeen(100, false);
    headless::ScheduleSeen(1000, true);
    headless::ScheduleSeen(1050, false);
    headless::ScheduleSeen(9000, true);
    std::vector<std::pair<HWND, WPARAM>> told;
    while (headless::Now() < 9100) {
        std::pair<UINT, DWORD> next = Next();
        if (next.first == SeenAgainMessage) told.emplace_back(last.hwnd, last.wParam);
        DispatchMessageA(&last);
    }
    const std::vector<std::pair<HWND, WPARAM>> expected = {
        {window, 900}, {second, 900}, {window, 7950}, {second, 7950}};
    EXPECT_EQ(told.size(), expected.size());
    for (const auto& each : expected) {
        EXPECT_NE(std::find(told.begin(), told.end(), each), told.end())
            << "window " << each.first << " after " << each.second << " ms";
    }
}

TEST_F(UnseenTest, HiddenAgainTheTicksStopAgain) {
    SetTimer(window, 200, 30, NULL);
    headless::ScheduleSeen(100, false);
    headless::ScheduleSeen(1000, true);
    headless::ScheduleSeen(1050, false);
    headless::ScheduleSeen(9000, true);
    const std::pair<UINT, DWORD> expected[] = {
        {WM_TIMER, 30},           {WM_TIMER, 60},   {WM_TIMER, 90},
        {SeenAgainMessage, 1000}, {WM_TIMER, 1000}, {WM_TIMER, 1030},
        {SeenAgainMessage, 9000}, {WM_TIMER, 9000}, {WM_TIMER, 9030}};
    for (const auto& each : expected) EXPECT_EQ(Next(), each);
}

using UnseenDeathTest = UnseenTest;

TEST_F(UnseenDeathTest, UnseenWithNothingToComeStopsWithAClearMessage) {
    SetTimer(window, 200, 30, NULL);
    headless::SetSeen(false);
    MSG msg{};
    EXPECT_DEATH(GetMessageA(&msg, NULL, 0, 0), "can never come");
}

}  // namespace
