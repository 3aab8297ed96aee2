// Windows, classes and the message loop on the headless back-end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/platform.h"
#include "tests/unit/platform/HeadlessDisplay.h"

namespace {

using glimmora::testing::HeadlessTest;
namespace headless = glimmora::headless;

// Drives windows, classes and the message loop, and compares what the window procedure received
// with what the loop retrieved. WatchingProc appends each message to the shared list seen and
// takes its answers from createAnswer and quitCode, which must be set before the call they
// influence. WindowsTest::SetUp clears the list, resets both answers and registers the class that
// Open uses. Messages sent directly show up in seen at once, while posted messages and input get
// there only when a loop dispatches them.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> seen;
// The answer to WM_CREATE: 0 lets the creation go on, -1 makes CreateWindowExA destroy the window
// and return null.
LRESULT createAnswer = 0;
int quitCode = 0;
std::string createdTitle;
int createdWidth = 0;
// Whether the handle was already valid inside WM_CREATE, before CreateWindowExA had returned it.
bool existedDuringCreate = false;

// Records before it acts, so a message that triggers another stands ahead of it in the list:
// WM_CLOSE comes before the WM_DESTROY sent from within its default handling.
LRESULT CALLBACK WatchingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(Seen{window, message, wParam, lParam});
    if (message == WM_CREATE) {
        // The structure is valid only during this message, so the title and width are copied out.
        // The lParam kept in seen must not be followed later.
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        createdTitle = create->lpszName;
        createdWidth = create->cx;
        existedDuringCreate = IsWindow(window) != FALSE;
        return createAnswer;
    }
    // This is what ends RunLoop: destroying a window of this class queues the quit request with
    // quitCode.
    if (message == WM_DESTROY) PostQuitMessage(quitCode);
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowsTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        seen.clear();
        createAnswer = 0;
        quitCode = 0;
        WNDCLASSA windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = WatchingProc;
        windowClass.lpszClassName = "WatchClass";
        windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        // A name can be registered only once, so a registration left over from an earlier test
        // would give 0 and stop the test here.
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }

    // The default style is visible, which adds WM_SHOWWINDOW and a pending paint. Tests that want
    // neither pass WS_POPUP alone.
    static HWND Open(DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = NULL, int width = 640,
                     int height = 480) {
        return CreateWindowExA(0, "WatchClass", "Screen Saver", style, 0, 0, width, height, parent,
                               NULL, NULL, NULL);
    }

    // Keeps just the message numbers, so that a whole sequence can be compared in one go without
    // its handles and pointers.
    static std::vector<UINT> Messages() {
        std::vector<UINT> messages;
        for (const Seen& s : seen) messages.push_back(s.message);
        return messages;
    }

    // Runs the message loop to its end; the quit message's code.
    static WPARAM RunLoop() {
        MSG msg{};
        // GetMessageA returns 0 for WM_QUIT. Something must lead to that message, which here is
        // the WM_DESTROY of a watched window.
        while (GetMessageA(&msg, NULL, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The quit message is still in msg, because GetMessageA fills it in before returning 0.
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
        return msg.wParam;
    }
};

TEST_F(WindowsTest, CreationSendsCreateThenShowBeforeReturning) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    // No loop has run yet, so both messages were sent straight to the procedure from within
    // CreateWindowExA.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SHOWWINDOW}));
    EXPECT_EQ(seen[0].window, window);
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_TRUE(existedDuringCreate);
    EXPECT_EQ(createdTitle, "Screen Saver");
    EXPECT_EQ(createdWidth, 640);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    ASSERT_EQ(headless::OpenWindows().size(), 1u);
    EXPECT_EQ(headless::OpenWindows()[0].handle, window);
}

TEST_F(WindowsTest, CreationRefusedByTheProcedureDestroysTheWindow) {
    createAnswer = -1;
    EXPECT_EQ(Open(), nullptr);
    // The window was asked to be visible, but the refusal comes before the show, so there is no
    // WM_SHOWWINDOW.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    EXPECT_TRUE(headless::OpenWindows().empty());
}

TEST_F(WindowsTest, CloseDestroysThroughTheDefaultProcedureAndTheLoopEndsWithTheQuitCode) {
    quitCode = 7;
    HWND window = Open(WS_POPUP);
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    // WM_CLOSE reaches DefWindowProcA, which destroys the window; WM_DESTROY then posts the quit
    // request with 7, and the loop hands that back.
    EXPECT_EQ(RunLoop(), 7u);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_CLOSE, 0, 0));
}

TEST_F(WindowsTest, AVisibleWindowIsPaintedOnceWithItsClassBrush) {
    HWND window = Open();
    // This message is retrieved below but never dispatched, so the window lives on to be painted.
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostQuitMessage(0);
    MSG msg{};
    std::vector<UINT> retrieved;
    while (GetMessageA(&msg, NULL, 0, 0)) retrieved.push_back(msg.message);
    // Posted messages and the quit request come before painting.
    EXPECT_EQ(retrieved, (std::vector<UINT>{WM_CLOSE}));
    // The first loop used up the quit request, so messages can be retrieved again and the pending
    // paint is next.
    ASSERT_TRUE(GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, window);
    // WatchingProc leaves WM_PAINT to the default procedure, which sends WM_ERASEBKGND and fills
    // the client area with the black brush set in SetUp.
    DispatchMessageA(&msg);
    EXPECT_EQ(Messages().back(), static_cast<UINT>(WM_ERASEBKGND));
    ASSERT_EQ(headless::Fills().size(), 1u);
    EXPECT_EQ(headless::Fills()[0].colour, RGB(0, 0, 0));
    EXPECT_EQ(headless::Fills()[0].rect.right, 640);
    EXPECT_EQ(headless::Fills()[0].rect.bottom, 480);
    // Painted: the next message is the timer's, not another paint.
    SetTimer(window, 1, 10, NULL);
    ASSERT_TRUE(GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
}

TEST_F(WindowsTest, ClassesAreRegisteredOnceAndFoundWhateverTheCase) {
    // Differs from the class of SetUp only in case, so it counts as the same name and is refused.
    WNDCLASSA again{};
    again.lpfnWndProc = WatchingProc;
    again.lpszClassName = "WATCHCLASS";
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_NE(CreateWindowExA(0, "watchclass", "x", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, "Unknown", "x", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL),
              nullptr);
    // The procedure stays null from the zero initialisation, and that alone makes the registration
    // fail.
    WNDCLASSA noProcedure{};
    noProcedure.lpszClassName = "NoProcedure";
    EXPECT_EQ(RegisterClassA(&noProcedure), 0);
}

TEST_F(WindowsTest, APreviewChildLivesInsideAForeignParentAndEndsWithIt) {
    HWND parent = headless::AddForeignWindow(1234, 152, 112);
    ASSERT_TRUE(IsWindow(parent));
    RECT parentClient{};
    ASSERT_TRUE(GetClientRect(parent, &parentClient));
    EXPECT_EQ(parentClient.right, 152);
    EXPECT_EQ(parentClient.bottom, 112);

    HWND child = Open(WS_CHILD | WS_VISIBLE, parent, 152, 112);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    // The record names the parent by the number given to AddForeignWindow, not by the handle that
    // call returned.
    EXPECT_EQ(headless::OpenWindows()[0].parent, 1234u);
    EXPECT_TRUE(PostMessageA(parent, WM_CONTEXTMENU, (WPARAM)parent, 0));

    headless::RemoveForeignWindow(parent);
    EXPECT_FALSE(IsWindow(parent));
    // Nobody closes the child: the loss of its parent must send it WM_DESTROY, and the quit
    // request from there ends the loop with the default code 0.
    EXPECT_EQ(RunLoop(), 0u);
    EXPECT_EQ(Messages().back(), static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowsTest, AChildNeedsAParentThatExists) {
    EXPECT_EQ(Open(WS_CHILD, NULL), nullptr);
    EXPECT_EQ(Open(WS_CHILD, reinterpret_cast<HWND>(99)), nullptr);
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(99)));
    EXPECT_FALSE(IsWindow(NULL));
    // A failed call must leave the caller's rectangle as it was, so it starts with values that a
    // cleared one would not have.
    RECT untouched{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(reinterpret_cast<HWND>(99), &untouched));
    EXPECT_EQ(untouched.right, 3);
}

TEST_F(WindowsTest, FindWindowFindsOurTopLevelWindowsAndThoseOfOtherProcesses) {
    EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), nullptr);
    HWND running =
        headless::AddForeignWindow(0x5000, 800, 600, "WindowsScreenSaverClass", "Screen Saver");
    EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", "Screen Saver"), running);
    EXPECT_TRUE(SetForegroundWindow(running));
    EXPECT_EQ(headless::RaisedWindows(), (std::vector<HWND>{running}));

    HWND own = Open();
    EXPECT_EQ(FindWindowA("WatchClass", "Screen Saver"), own);
    // Class and title must both match; here the class is right and the title is not.
    EXPECT_EQ(FindWindowA("WatchClass", "Preview"), nullptr);
}

TEST_F(WindowsTest, InputArrivesAsWindowMessages) {
    struct Case {
        const char* name;
        glimmora::platform::InputEvent event;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // In a key's lParam the low bits hold the repeat count, 1, and bit 29 says that Alt was down.
    // Buttons 0, 1 and 2 are left, right and middle.
    const Case cases[] = {
        {"key", headless::KeyPress('A'), WM_KEYDOWN, 'A', 1},
        {"alt key", headless::KeyPress('X', true), WM_SYSKEYDOWN, 'X', 1 | (1 << 29)},
        {"left button", headless::ButtonPress(0, 3, 4), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4)},
        {"right button", headless::ButtonPress(1, 3, 4), WM_RBUTTONDOWN, 0, MAKELPARAM(3, 4)},
        {"middle button", headless::ButtonPress(2, 3, 4), WM_MBUTTONDOWN, 0, MAKELPARAM(3, 4)},
        {"move", headless::MouseMove(100, 101), WM_MOUSEMOVE, 0, MAKELPARAM(100, 101)},
        {"focus lost", headless::FocusLoss(), WM_ACTIVATEAPP, FALSE, 0},
        {"close", headless::CloseRequest(), WM_CLOSE, 0, 0},
    };
    // Not visible, so no paint message can come in between the inputs.
    HWND window = Open(WS_POPUP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each wait moves the clock, so the input is timed from the present. The message is not
        // dispatched, which keeps the window alive for the next case.
        headless::ScheduleInput(headless::Now() + 5, c.event);
        MSG msg{};
        ASSERT_TRUE(GetMessageA(&msg, NULL, 0, 0));
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.message, c.message);
        EXPECT_EQ(msg.wParam, c.wParam);
        EXPECT_EQ(msg.lParam, c.lParam);
    }
}

TEST_F(WindowsTest, WaitingMouseMovesAreMergedIntoTheLatestPosition) {
    HWND window = Open(WS_POPUP);
    headless::ScheduleInput(10, headless::MouseMove(1, 1));
    headless::ScheduleInput(10, headless::MouseMove(2, 1));
    headless::ScheduleInput(10, headless::KeyPress('K'));
    headless::ScheduleInput(10, headless::MouseMove(9, 8));
    // Due at the same time as the input, the tick gives the third retrieval something to find and
    // shows that no further move is waiting.
    SetTimer(window, 1, 10, NULL);
    MSG msg{};
    std::vector<std::pair<UINT, LPARAM>> got;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetMessageA(&msg, NULL, 0, 0));
        got.emplace_back(msg.message, msg.lParam);
    }
    // The three moves become one, in the place of the first but with the position of the last.
    // Even the move that came after the key is merged ahead of it.
    EXPECT_EQ(got[0], (std::pair<UINT, LPARAM>{WM_MOUSEMOVE, MAKELPARAM(9, 8)}));
    EXPECT_EQ(got[1], (std::pair<UINT, LPARAM>{WM_KEYDOWN, 1}));
    EXPECT_EQ(got[2].first, static_cast<UINT>(WM_TIMER));
}

TEST_F(WindowsTest, TheCursorIsHiddenOverOurWindows) {
    HWND window = Open();
    EXPECT_TRUE(headless::OpenWindows()[0].cursorVisible);
    // The call names no window, and the record changes at once, without a message loop.
    SetCursor(NULL);
    EXPECT_FALSE(headless::OpenWindows()[0].cursorVisible);
    EXPECT_NE(window, nullptr);
}

TEST_F(WindowsTest, TheTitleChangesThroughTheDefaultProcedure) {
    HWND window = Open(WS_POPUP);
    // The new title travels as a pointer in lParam. The search by that title then shows that the
    // default procedure stored it.
    DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other"));
    EXPECT_EQ(FindWindowA("WatchClass", "Other"), window);
}

}  // namespace
