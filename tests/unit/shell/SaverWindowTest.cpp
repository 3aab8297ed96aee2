// The saver window's procedures: creation, ticks, destruction and the
// messages the window answers itself.
#include <string>
#include <vector>

#include "tests/unit/shell/ShellFixture.h"

namespace {

using Args = std::vector<std::string>;

// Drives the saver's window procedure without a message loop: a test makes a window, hands
// SaverWndProc messages directly, then looks at what they left behind. The evidence comes from the
// fake engine's counters, the headless platform's records of calls, text, fills and boxes, and
// shell globals such as textOnly, timerId and messageCount. Creation decides between full screen
// and text only and starts the engine and timer, so screen size and initResult must be set before
// it. All of that state outlives a window, so tests that loop over cases or make a second window
// call SetUp again by hand.
class SaverWindow : public ShellTest {};

TEST_F(SaverWindow, FullScreenCreationStartsTheEngineAndTheTimer) {
    HWND window = CreateSaverWindow(640, 480);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(textOnly, 0);
    EXPECT_EQ(fakeEngine.initCalls, 1);
    EXPECT_EQ(fakeEngine.initWindow, window);
    EXPECT_EQ(fakeEngine.initWidth, 640);
    EXPECT_EQ(fakeEngine.initHeight, 480);
    EXPECT_EQ(timerId, 200);
    // An ASSERT, unlike the EXPECTs around it, ends the test here, so the index [0] below never
    // reads an empty list.
    ASSERT_EQ(Count("SetTimer"), 1);
    // The log keeps arguments as text in parameter order: window, timer id, period in
    // milliseconds, callback. With a NULL callback the ticks arrive as WM_TIMER messages at the
    // window procedure.
    EXPECT_EQ(hl::CallsNamed("SetTimer")[0].args, (Args{Hex(window), "200", "30", "NULL"}));
    ASSERT_EQ(Count("CreateFontA"), 1);
    EXPECT_EQ(hl::CallsNamed("CreateFontA")[0].args, (Args{"24", "0", "0", "0", "0", "0", "0", "0",
                                                           "0", "0", "0", "3", "1", "\"Arial\""}));
    EXPECT_GE(Count("SetCursor"), 1);  // the cursor is hidden
    EXPECT_FALSE(hl::OpenWindows()[0].cursorVisible);
}

TEST_F(SaverWindow, AClientAreaSmallerThanTheScreenOnlyDrawsText) {
    struct Case {
        // textOnly is the expected flag and also a number to count with: 1 - textOnly is the
        // expected number of engine calls, and textOnly itself the number of text lines after one
        // tick.
        int screenWidth, screenHeight, width, height, textOnly;
    };
    const Case cases[] = {
        {1024, 768, 640, 480, 1},   // a 640 x 480 window on a larger screen
        {1024, 768, 1024, 767, 1},  // one row short
        {1024, 768, 1023, 768, 1},  // one column short
        {1024, 768, 1024, 768, 0},
        {640, 480, 800, 600, 0},  // larger than the screen counts as full screen
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per case. Without this call the engine
        // counters and drawn text of earlier cases would add up.
        SetUp();
        // Must come before creation, which compares the window with the screen. For 1024 x 767 on
        // 1024 x 768 the height alone falls short, so textOnly is 1, the engine is neither started
        // nor stepped, and one line of text is drawn.
        hl::SetScreenSize(c.screenWidth, c.screenHeight);
        HWND window = CreateSaverWindow(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(textOnly, c.textOnly);
        EXPECT_EQ(fakeEngine.initCalls, 1 - c.textOnly);
        // Both kinds of window need the timer, since the text too is drawn from its ticks.
        EXPECT_EQ(timerId, 200);

        SaverWndProc(window, WM_TIMER, 200, 0);
        EXPECT_EQ(fakeEngine.stepCalls, 1 - c.textOnly);
        EXPECT_EQ(hl::TextDrawn().size(), static_cast<size_t>(c.textOnly));
    }
}

TEST_F(SaverWindow, APreviewTickDrawsTheGreenLine) {
    HWND parent = hl::AddForeignWindow(4321, 152, 112);
    HWND window = CreateSaverWindow(152, 112, parent);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(textOnly, 1);

    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(SaverWndProc(window, WM_TIMER, 200, 0), 0);

    ASSERT_EQ(hl::TextDrawn().size(), 3u);  // drawn again on every tick
    // The last of the three records, so the checks below also show that repeated ticks do not
    // shift or recolour the line.
    const hl::TextRecord& line = hl::TextDrawn()[2];
    EXPECT_FALSE(line.intoPage);
    EXPECT_EQ(line.window, window);
    EXPECT_EQ(line.x, 18);
    EXPECT_EQ(line.y, 42);
    EXPECT_EQ(line.text, "glimmora 2");
    // A COLORREF holds blue, green and red from the high byte down: 0x0A is blue 10, 0xC8 is green
    // 200, 0x00 is red 0.
    EXPECT_EQ(line.textColour, 0x0AC800u);
    EXPECT_EQ(line.backColour, 0u);
    EXPECT_EQ(line.fontHeight, 24);
    EXPECT_EQ(line.fontFace, "Arial");
    EXPECT_EQ(fakeEngine.initCalls, 0);
    EXPECT_EQ(fakeEngine.stepCalls, 0);
    EXPECT_EQ(Count("Sleep"), 3);  // each tick yields first
}

TEST_F(SaverWindow, AFailedInitShowsItsBoxAndStartsNoTimer) {
    fakeEngine.initResult = 0;
    HWND window = CreateSaverWindow(640, 480);
    ASSERT_NE(window, nullptr);  // the black window stays until input closes it

    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(hl::MessageBoxes()[0].text, "Glimmora.Init() failed");
    EXPECT_EQ(hl::MessageBoxes()[0].caption, "ERROR");
    EXPECT_EQ(hl::MessageBoxes()[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(Count("SetTimer"), 0);
    // The zero id is what tells destruction that there is no timer to stop, hence no KillTimer
    // below.
    EXPECT_EQ(timerId, 0);

    DestroyWindow(window);
    EXPECT_EQ(Count("KillTimer"), 0);
    // The engine is released even though its init failed, so whatever a partial init acquired has
    // a chance to be given back.
    EXPECT_EQ(fakeEngine.releaseCalls, 1);
}

TEST_F(SaverWindow, DestructionStopsTheTimerAndReleasesTheEngineOnlyInFullScreen) {
    HWND full = CreateSaverWindow(640, 480);
    DestroyWindow(full);
    EXPECT_EQ(fakeEngine.releaseCalls, 1);
    ASSERT_EQ(Count("KillTimer"), 1);
    EXPECT_EQ(hl::CallsNamed("KillTimer")[0].args, (Args{Hex(full), "200"}));
    EXPECT_EQ(Count("PostQuitMessage"), 1);

    SetUp();
    hl::SetScreenSize(1024, 768);
    HWND small = CreateSaverWindow(640, 480);
    DestroyWindow(small);
    EXPECT_EQ(fakeEngine.releaseCalls, 0);
    // Counted since the second SetUp, so this is the small window's own timer. A text-only window
    // also stops its timer and posts the quit message; only the engine release is left out.
    EXPECT_EQ(Count("KillTimer"), 1);
    EXPECT_EQ(Count("PostQuitMessage"), 1);
}

TEST_F(SaverWindow, TheTitleNeverChanges) {
    HWND window = CreateSaverWindow(640, 480);
    // Taken after creation, which may itself have sent counted messages; only the difference
    // matters.
    const uint32_t counted = messageCount;
    EXPECT_EQ(SaverWndProc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other")), 0);
    EXPECT_EQ(hl::OpenWindows()[0].title, "Screen Saver");
    EXPECT_EQ(messageCount, counted);  // answered before it is counted
}

TEST_F(SaverWindow, TheBackgroundIsFilledBlack) {
    HWND window = CreateSaverWindow(640, 480);
    // Creation may already have filled the background, so the test looks for exactly one more
    // fill.
    const size_t fills = hl::Fills().size();
    EXPECT_EQ(SaverWndProc(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(window)), 0), 0);
    ASSERT_EQ(hl::Fills().size(), fills + 1);
    const hl::FillRecord& fill = hl::Fills().back();
    EXPECT_EQ(fill.colour, 0u);
    // The right and bottom of a RECT lie just outside it, so 640 and 480 cover the whole client
    // area from a zero origin.
    EXPECT_EQ(fill.rect.right, 640);
    EXPECT_EQ(fill.rect.bottom, 480);
}

TEST_F(SaverWindow, TheCursorStaysHiddenInFullScreen) {
    HWND window = CreateSaverWindow(640, 480);
    hl::ClearCalls();
    // Answering 1 ends the handling of WM_SETCURSOR, so nothing after it puts an arrow back.
    EXPECT_EQ(SaverWndProc(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 0), 1);
    SaverWndProc(window, WM_PAINT, 0, 0);
    SaverWndProc(window, WM_SHOWWINDOW, TRUE, 0);
    SaverWndProc(window, WM_SHOWWINDOW, FALSE, 0);
    // Four messages give three calls, so at least one of them leaves the cursor alone.
    EXPECT_EQ(Count("SetCursor"), 3);
    for (const auto& call : hl::CallsNamed("SetCursor")) EXPECT_EQ(call.args[0], "NULL");
}

TEST_F(SaverWindow, ThreeSystemCommandsAreDroppedInFullScreen) {
    struct Case {
        WPARAM command;
        bool preview;
        uint32_t counted;  // messages that reach the saver's handling
    };
    const Case cases[] = {
        {SC_NEXTWINDOW, false, 0},     {SC_PREVWINDOW, false, 0}, {SC_SCREENSAVE, false, 0},
        {SC_SCREENSAVE + 1, false, 1},  // compared whole, without masking
        {SC_CLOSE, false, 2},           // and the close request it becomes, held back
        {SC_SCREENSAVE, true, 1},      {SC_NEXTWINDOW, true, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        HWND parent = c.preview ? hl::AddForeignWindow(99, 200, 150) : nullptr;
        HWND window = CreateSaverWindow(c.preview ? 200 : 640, c.preview ? 150 : 480, parent);
        hl::ClearCalls();
        const uint32_t before = messageCount;
        SCOPED_TRACE(std::to_string(c.command) + (c.preview ? " preview" : " full screen"));

        EXPECT_EQ(SaverWndProc(window, WM_SYSCOMMAND, c.command, 0), 0);
        // SC_CLOSE counts 2 because the default procedure turns the command into a WM_CLOSE sent
        // back to the same window. A dropped command counts 0, as it is answered before the
        // counter.
        EXPECT_EQ(messageCount - before, c.counted);
        bool reachedDefault = false;
        for (const auto& call : hl::CallsNamed("DefWindowProcA")) {
            // Argument 1 is the message number in decimal. The bare number of default calls would
            // not tell which message got there.
            if (call.args[1] == std::to_string(WM_SYSCOMMAND)) reachedDefault = true;
        }
        EXPECT_EQ(reachedDefault, c.counted > 0);
        // The window survives all the cases listed, the full-screen SC_CLOSE included.
        EXPECT_EQ(IsWindow(window), c.preview && c.command == SC_CLOSE ? FALSE : TRUE);
    }
}

TEST_F(SaverWindow, APreviewPassesHelpAndContextMenuToItsParent) {
    for (UINT message : {WM_HELP, WM_CONTEXTMENU}) {
        SetUp();
        HWND parent = hl::AddForeignWindow(5150, 200, 150);
        HWND window = CreateSaverWindow(200, 150, parent);
        hl::ClearCalls();
        const uint32_t counted = messageCount;

        // The last argument must reach the parent unchanged: 0x00400030 is 4194304 + 48 = 4194352.
        // The window handle in WPARAM is replaced by the parent's.
        EXPECT_EQ(SaverWndProc(window, message, reinterpret_cast<WPARAM>(window), 0x00400030), 1);
        ASSERT_EQ(Count("PostMessageA"), 1);
        EXPECT_EQ(hl::CallsNamed("PostMessageA")[0].args,
                  (Args{Hex(parent), std::to_string(message),
                        std::to_string(reinterpret_cast<uintptr_t>(parent)), "4194352"}));
        EXPECT_EQ(messageCount, counted);
        EXPECT_EQ(Count("DefWindowProcA"), 0);

        // A parent that is no longer a window gets nothing; the answer stays 1.
        hl::ClearCalls();
        // Makes the parent look destroyed to the check made before posting.
        hl::FailCall("IsWindow", FALSE);
        EXPECT_EQ(SaverWndProc(window, message, 0, 0), 1);
        EXPECT_EQ(Count("PostMessageA"), 0);
    }
}

TEST_F(SaverWindow, FullScreenHandsHelpAndContextMenuToTheDefault) {
    HWND window = CreateSaverWindow(640, 480);
    hl::ClearCalls();
    const uint32_t counted = messageCount;
    SaverWndProc(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), 0);
    SaverWndProc(window, WM_HELP, 0, 0);
    EXPECT_EQ(messageCount, counted + 2);
    EXPECT_EQ(Count("PostMessageA"), 0);
    EXPECT_EQ(Count("DefWindowProcA"), 2);
}

TEST_F(SaverWindow, AFailedStepShowsItsBoxAndTheTimerGoesOn) {
    HWND window = CreateSaverWindow(640, 480);
    fakeEngine.stepResult = 0;
    EXPECT_EQ(SaverWndProc(window, WM_TIMER, 200, 0), 0);
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(hl::MessageBoxes()[0].text, "Glimmora.ProForTime(x) failed");
    EXPECT_EQ(hl::MessageBoxes()[0].caption, "ERROR");
    // One less than the timer period of 30, so a step is asked to finish before the next tick is
    // due.
    EXPECT_EQ(fakeEngine.lastBudget, 29u);
    EXPECT_EQ(Count("KillTimer"), 0);

    // The next tick tries again; one that works forgets the failure.
    fakeEngine.stepResult = 1;
    SaverWndProc(window, WM_TIMER, 200, 0);
    EXPECT_EQ(fakeEngine.stepCalls, 2);
    // The good tick set the count back to 0, so the failure below is again a first one: it gets a
    // second box, and the window stays.
    EXPECT_EQ(failedTicksInARow, 0);
    fakeEngine.stepResult = 0;
    SaverWndProc(window, WM_TIMER, 200, 0);
    EXPECT_EQ(hl::MessageBoxes().size(), 2u);
    EXPECT_EQ(Count("DestroyWindow"), 0);
}

TEST_F(SaverWindow, ASecondFailedStepInARowEndsTheSaver) {
    HWND window = CreateSaverWindow(640, 480);
    fakeEngine.stepResult = 0;
    SaverWndProc(window, WM_TIMER, 200, 0);
    // The window is destroyed inside this call, yet the procedure still returns 0 and clears
    // tickInProgress on its way out.
    EXPECT_EQ(SaverWndProc(window, WM_TIMER, 200, 0), 0);

    EXPECT_EQ(hl::MessageBoxes().size(), 1u);  // no second box
    EXPECT_NE(hl::DebugOutput().find("failed on two ticks in a row"), std::string::npos);
    EXPECT_TRUE(hl::OpenWindows().empty());
    EXPECT_EQ(Count("KillTimer"), 1);
    EXPECT_EQ(fakeEngine.releaseCalls, 1);
    ASSERT_EQ(Count("PostQuitMessage"), 1);
    // The quit status is what the message loop ends with, so a saver stopped by failure can be
    // told from one closed by input.
    EXPECT_EQ(hl::CallsNamed("PostQuitMessage")[0].args[0], "-1");
    EXPECT_EQ(tickInProgress, 0);
}

// Ticks that arrive while a report box of the engine is open (its modal loop
// runs inside the step) are counted but run no step of their own.
TEST_F(SaverWindow, ATickInsideTheStepRunsNoStep) {
    HWND window = CreateSaverWindow(640, 480);
    int nested = 0;
    fakeEngine.stepResult = 0;
    fakeEngine.duringStep = [&] {
        // The limit keeps the test finite should nested ticks ever run steps. As it is, the step
        // runs once, so one nested tick is delivered.
        if (nested++ < 3) SaverWndProc(window, WM_TIMER, 200, 0);
    };
    const uint32_t counted = messageCount;

    SaverWndProc(window, WM_TIMER, 200, 0);

    EXPECT_EQ(fakeEngine.stepCalls, 1);
    EXPECT_EQ(hl::MessageBoxes().size(), 1u);
    // The outer tick and the nested one.
    EXPECT_EQ(messageCount, counted + 2);
    EXPECT_EQ(tickInProgress, 0);
}

// Answers the first message box by delivering a tick from inside it, as its
// modal loop would on a real system.
class TickDuringBox final : public glimmora::platform::CallObserver {
  public:
    explicit TickDuringBox(HWND window) : window_(window) {}
    bool Begin(const glimmora::platform::CallRecord& call, long long*, size_t*) override {
        // Without inside_ a box opened by the nested tick would deliver another tick, and so on
        // without end.
        if (call.name == "MessageBoxA" && !inside_) {
            inside_ = true;
            ++boxes;
            SaverWndProc(window_, WM_TIMER, 200, 0);
            inside_ = false;
        }
        return false;
    }
    void End(size_t, long long) override {}
    int boxes = 0;

  private:
    HWND window_;
    bool inside_ = false;
};

TEST_F(SaverWindow, ATickWhileTheFailureBoxIsOpenRunsNoStep) {
    HWND window = CreateSaverWindow(640, 480);
    fakeEngine.stepResult = 0;
    TickDuringBox observer(window);
    // The platform keeps a pointer to this local object, so it must be taken out again before the
    // test returns.
    glimmora::platform::SetCallObserver(&observer);
    const uint32_t counted = messageCount;

    SaverWndProc(window, WM_TIMER, 200, 0);
    glimmora::platform::SetCallObserver(nullptr);

    EXPECT_EQ(observer.boxes, 1);  // no box opened from within the box
    // The box opens after the step has returned, so the guard has to cover the report as well.
    // Otherwise the nested tick would fail a second time in a row and end the saver under its open
    // box.
    EXPECT_EQ(fakeEngine.stepCalls, 1);
    EXPECT_EQ(messageCount, counted + 2);

    // Once the box is closed, ticks run the engine again.
    fakeEngine.stepResult = 1;
    SaverWndProc(window, WM_TIMER, 200, 0);
    EXPECT_EQ(fakeEngine.stepCalls, 2);
}

}  // namespace
