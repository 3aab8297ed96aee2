// Input ends the saver, once the grace of 200 messages has passed; the mouse
// ends it when it moves more than 5 along x, or at all along y.
#include <string>
#include <vector>

#include "tests/unit/shell/ShellFixture.h"

namespace {

using InputEvent = glimmora::platform::InputEvent;

class SaverInput : public ShellTest {
  protected:
    // Runs the full-screen saver until it ends; the clock when it ended.
    DWORD RunFullScreen() {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(RunSaver(nullptr), 0);
        return hl::Now();
    }
};

// The timer ticks every 30 ms, so the grace of 200 messages ends after about
// six seconds.
constexpr DWORD DuringGrace = 5000;
// At one tick every 30 ms, 5000 ms is about 166 messages and 9000 ms about 300, so both times lie
// well clear of the 200th.
constexpr DWORD AfterGrace = 9000;
// A fallback: if the event under test does not end the saver, a key at this time does, and the
// test fails on the clock instead of running on.
constexpr DWORD Later = 15000;

TEST_F(SaverInput, InputDuringTheGraceIsIgnoredAndEndsTheSaverAfterIt) {
    struct Case {
        const char* name;
        InputEvent event;
    };
    const Case cases[] = {
        {"key", hl::KeyPress('A')},
        {"alt key", hl::KeyPress('A', true)},
        {"left button", hl::ButtonPress(0, 10, 10)},
        {"right button", hl::ButtonPress(1, 10, 10)},
        {"middle button", hl::ButtonPress(2, 10, 10)},
        {"loss of focus", hl::FocusLoss()},
        {"close request", hl::CloseRequest()},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        // The same event is sent twice: the first must be ignored, the second must end the run.
        hl::ScheduleInput(DuringGrace, c.event);
        hl::ScheduleInput(AfterGrace, c.event);
        hl::ScheduleInput(Later, hl::KeyPress(' '));
        DWORD ended = RunFullScreen();
        EXPECT_GE(ended, AfterGrace);
        // 100 ms is about three ticks, so the saver ends promptly and not at the fallback key.
        EXPECT_LT(ended, AfterGrace + 100);
        EXPECT_GE(messageCount, 200u);
        EXPECT_EQ(fakeEngine.releaseCalls, 1);
        // The engine is stepped during the grace too; only input is held back.
        EXPECT_GT(fakeEngine.stepCalls, 200);
    }
}

// Calls the window procedure directly with a preset count: 198 becomes 199 and the window stays,
// 199 becomes 200 and it is destroyed before the call returns.
TEST_F(SaverInput, TheGraceEndsWithThe200thMessage) {
    // The close request is itself counted before it is looked at.
    for (uint32_t before : {0u, 150u, 198u, 199u, 5000u}) {
        SetUp();
        HWND window = CreateSaverWindow(640, 480);
        messageCount = before;
        SaverWndProc(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(IsWindow(window), before >= 199 ? FALSE : TRUE) << before;
    }
}

TEST_F(SaverInput, MouseMovesDuringTheGraceAreNotLookedAt) {
    HWND window = CreateSaverWindow(640, 480);
    messageCount = 10;
    SaverWndProc(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    SaverWndProc(window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    // The position is not even recorded, so the first move after the grace becomes the starting
    // point and cannot end the saver by itself.
    EXPECT_EQ(lastMousePos, 0);
    EXPECT_EQ(ClosesPosted(window), 0);
}

// The packed value holds y in the upper 16 bits, so one step along y changes it by 65536, far
// beyond the limit of 5. In the last row 0, 1 packs to 65536 and 65535, 0 to 65535: they differ by
// 1, so no close is posted.
TEST_F(SaverInput, TheMouseRuleComparesThePackedPositions) {
    struct Case {
        int fromX, fromY, toX, toY;
        bool closes;
    };
    const Case cases[] = {
        {100, 100, 103, 100, false}, {100, 100, 105, 100, false}, {100, 100, 95, 100, false},
        {100, 100, 106, 100, true},  {100, 100, 94, 100, true},   {100, 100, 100, 101, true},
        {100, 100, 100, 99, true},   {100, 100, 100, 100, false}, {0, 1, 65535, 0, false},
    };
    // The mouse rule is the same in a preview, unlike the one for keys and buttons.
    for (bool preview : {false, true}) {
        for (const Case& c : cases) {
            SetUp();
            HWND parent = preview ? hl::AddForeignWindow(77, 200, 150) : nullptr;
            HWND window = CreateSaverWindow(preview ? 200 : 640, preview ? 150 : 480, parent);
            messageCount = 500;
            const LPARAM from = MAKELPARAM(c.fromX, c.fromY);
            const LPARAM to = MAKELPARAM(c.toX, c.toY);
            SCOPED_TRACE(std::to_string(c.toX) + "," + std::to_string(c.toY) +
                         (preview ? " preview" : ""));

            SaverWndProc(window, WM_MOUSEMOVE, 0, from);  // the first move only records
            EXPECT_EQ(lastMousePos, static_cast<int32_t>(from));
            EXPECT_EQ(ClosesPosted(window), 0);

            SaverWndProc(window, WM_MOUSEMOVE, 0, to);
            EXPECT_EQ(ClosesPosted(window), c.closes ? 1 : 0);
            // A move that is let through becomes the new reference, so a slow drift of up to 5 at
            // a time along x does not add up. A move that closes leaves the old one in place.
            EXPECT_EQ(lastMousePos, static_cast<int32_t>(c.closes ? from : to));
        }
    }
}

// The second move differs by 3 along x and becomes the reference; the third is measured from
// there, and its single step along y is enough.
TEST_F(SaverInput, ARealMoveAfterTheGraceEndsTheSaver) {
    hl::ScheduleInput(AfterGrace, hl::MouseMove(100, 100));
    hl::ScheduleInput(AfterGrace + 300, hl::MouseMove(103, 100));  // kept
    hl::ScheduleInput(AfterGrace + 600, hl::MouseMove(103, 101));  // ends it
    hl::ScheduleInput(Later, hl::KeyPress(' '));
    DWORD ended = RunFullScreen();
    EXPECT_GE(ended, AfterGrace + 600);
    EXPECT_LT(ended, AfterGrace + 700);
}

TEST_F(SaverInput, WhileNobodySeesItNothingTicksAndAKeyStillEndsIt) {
    constexpr DWORD kPressed = AfterGrace + 60000;
    hl::ScheduleSeen(AfterGrace, false);
    hl::ScheduleInput(kPressed, hl::KeyPress('A'));
    DWORD ended = RunFullScreen();
    // An exact match is possible because no tick runs while hidden: the key itself wakes the loop.
    EXPECT_EQ(ended, kPressed);
    // About one step a tick until it was hidden, none in the minute after.
    EXPECT_GT(fakeEngine.stepCalls, 200);
    // 9000 / 30 + 1 = 301 steps at most; had the timer kept running, the hidden minute would have
    // added about 2000.
    EXPECT_LE(fakeEngine.stepCalls, static_cast<int>(AfterGrace / 30) + 1);
    EXPECT_EQ(fakeEngine.releaseCalls, 1);
}

// The grace counts messages, and none come while nobody sees the saver. One
// hidden for longer than the grace lasts (6 s) ends on the first input once
// it is seen again; a shorter stretch leaves the grace to go on counting.
TEST_F(SaverInput, HiddenForLongerThanTheGraceTheFirstInputEndsIt) {
    struct Input {
        DWORD at;
        InputEvent event;
    };
    struct Case {
        const char* name;
        DWORD hiddenAt, seenAt;
        std::vector<Input> inputs;
        DWORD ends;
    };
    // Seen again, the pointer is found over the window where it is now (as
    // the X11 and Wayland back-ends tell it): that move only records it.
    const InputEvent found = hl::MouseMove(320, 240);
    const Case cases[] = {
        {"a key after 13 s hidden", 1000, 14000, {{14100, hl::KeyPress('A')}}, 14100},
        {"a click after 13 s hidden", 1000, 14000, {{14100, hl::ButtonPress(0, 5, 5)}}, 14100},
        {"one move from where the pointer was found",
         1000,
         14000,
         {{14000, found}, {14100, hl::MouseMove(326, 240)}},
         14100},
        {"a small move from there keeps it",
         1000,
         14000,
         {{14000, found}, {14100, hl::MouseMove(323, 240)}, {14200, hl::MouseMove(323, 241)}},
         14200},
        {"a key while still hidden is still in the grace",
         1000,
         14000,
         {{10000, hl::KeyPress('A')}, {14100, hl::KeyPress('B')}},
         14100},
        {"hidden just past the grace", 1000, 7001, {{7100, hl::KeyPress('A')}}, 7100},
        // Today's rule: the grace goes on counting ticks once seen again.
        {"hidden for exactly the grace",
         1000,
         7000,
         {{7100, hl::KeyPress('A')}, {12500, hl::KeyPress('B')}},
         12500},
        {"hidden for 2 s within the grace",
         1000,
         3000,
         {{4000, hl::KeyPress('A')}, {9000, hl::KeyPress('B')}},
         9000},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        hl::ScheduleSeen(c.hiddenAt, false);
        hl::ScheduleSeen(c.seenAt, true);
        for (const Input& input : c.inputs) hl::ScheduleInput(input.at, input.event);
        hl::ScheduleInput(Later * 4, hl::KeyPress(' '));  // ends a saver that kept going
        EXPECT_EQ(RunFullScreen(), c.ends);
        EXPECT_EQ(fakeEngine.releaseCalls, 1);
    }
}

TEST_F(SaverInput, KeysAndButtonsDoNotCloseAPreview) {
    HWND parent = hl::AddForeignWindow(88, 200, 150);
    HWND window = CreateSaverWindow(200, 150, parent);
    // Well past the grace, so only being a preview can hold these messages back.
    messageCount = 500;
    for (UINT message :
         {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        SaverWndProc(window, message, 0, 0);
    }
    SaverWndProc(window, WM_ACTIVATEAPP, FALSE, 0);
    // Keys and buttons would end the saver by posting a close, so counting posted closes shows
    // that they were ignored.
    EXPECT_EQ(ClosesPosted(window), 0);
    EXPECT_EQ(SaverWndProc(window, WM_SETCURSOR, 0, 0), 0);  // the default answer

    // A close request from elsewhere is not held back by the grace.
    messageCount = 0;
    SaverWndProc(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SaverInput, ThePreviewEndsWhenItsParentGoes) {
    hl::AddForeignWindow(1234, 320, 240);
    glimmora::platform::InputEvent gone{};
    gone.kind = InputEvent::Kind::Destroyed;
    hl::ScheduleInput(2000, gone);
    EXPECT_EQ(RunPreview("1234"), 0);
    EXPECT_GE(hl::Now(), 2000u);
    EXPECT_LT(hl::Now(), 2100u);
    // 2000 ms holds about 66 ticks, so more than 50 texts means the preview kept redrawing until
    // its parent went.
    EXPECT_GT(hl::TextDrawn().size(), 50u);
}

}  // namespace
