// The test bench itself: recorded calls, injected faults, the driven clock,
// message boxes and the reset between tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ProgramArguments.h"
#include "platform/headless/Headless.h"
#include "platform/platform.h"
#include "tests/unit/platform/HeadlessDisplay.h"

namespace {

using glimmora::testing::Display;
using glimmora::testing::HeadlessTest;
namespace headless = glimmora::headless;

// Tests the headless bench itself by making ordinary Windows and DirectDraw calls and then asking
// the headless side what it recorded or answered. Faults, the clock, the message box answer and
// the page settings are shared bench state, so a test sets them before the call that should feel
// them. Reading the record back needs care with order, because set-up calls are recorded too. The
// tests lean on a known start, such as a clock at zero and a 640 by 480 screen.
class BenchTest : public HeadlessTest {};

UINT_PTR timerFromCreate = 0;
// Sets a timer while the window is still being created, so one recorded call happens inside
// another.
LRESULT CALLBACK StartsATimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) timerFromCreate = SetTimer(window, 200, 30, NULL);
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(BenchTest, CallsAreRecordedInTheOrderTheyWereMadeWithArgumentsAndResults) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = StartsATimer;
    windowClass.lpszClassName = "TimerClass";
    RegisterClassA(&windowClass);
    // Drops the record of RegisterClassA, so that index 0 below is the CreateWindowExA call.
    headless::ClearCalls();
    HWND window =
        CreateWindowExA(0, "TimerClass", "T", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    std::vector<std::string> names = headless::CallNames();
    // Stops here when records are missing, since the lines below index them without a check.
    ASSERT_GE(names.size(), 2u);
    // A call takes its place when it is entered: CreateWindowExA comes first although the SetTimer
    // inside it finished earlier.
    EXPECT_EQ(names[0], "CreateWindowExA");
    EXPECT_EQ(names[1], "SetTimer");
    const auto& calls = headless::Calls();
    // The outer result is known only after the nested call, so it must be stored back into the
    // earlier record.
    EXPECT_EQ(calls[0].result, static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)));
    // String arguments are recorded with their quotation marks, numbers as plain decimal text.
    EXPECT_EQ(calls[0].args[1], "\"TimerClass\"");
    EXPECT_EQ(calls[1].args[1], "200");
    EXPECT_EQ(calls[1].args[2], "30");
    EXPECT_EQ(calls[1].result, 200);
    EXPECT_EQ(calls[1].ToString().substr(0, 9), "SetTimer(");
}

TEST_F(BenchTest, AFaultAnswersFromItsNthOccurrenceForKTimes) {
    Display display;
    glimmora::testing::OpenDisplay(&display);
    // Starts at the 2nd Lock and lasts 3 times: calls 2, 3 and 4 fail, which are i = 1, 2 and 3.
    headless::FailCall("IDirectDrawSurface::Lock", DDERR_WASSTILLDRAWING, 2, 3);
    std::vector<HRESULT> results;
    for (int i = 0; i < 6; ++i) {
        DDSURFACEDESC description{};
        description.dwSize = sizeof(description);
        HRESULT result = display.back->Lock(NULL, &description, 0, NULL);
        // A lock left open would make the next Lock fail as busy and hide the fault's own pattern.
        if (result == DD_OK) display.back->Unlock(NULL);
        results.push_back(result);
    }
    EXPECT_EQ(results, (std::vector<HRESULT>{DD_OK, DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING,
                                             DDERR_WASSTILLDRAWING, DD_OK, DD_OK}));
    std::vector<long long> recorded;
    for (const auto& call : headless::CallsNamed("IDirectDrawSurface::Lock")) {
        recorded.push_back(call.result);
        EXPECT_EQ(call.object, "back");
    }
    // Widening HRESULT to long long keeps the sign, so the negative error codes compare equal.
    EXPECT_EQ(recorded, std::vector<long long>(results.begin(), results.end()));
}

TEST_F(BenchTest, AFaultCanBeLimitedToOneObjectAndLastForever) {
    Display display;
    glimmora::testing::OpenDisplay(&display);
    headless::FailCall("IDirectDrawSurface::Lock", DDERR_CANTLOCKSURFACE, 1, headless::kEveryTime,
                       "primary");
    DDSURFACEDESC description{};
    description.dwSize = sizeof(description);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(display.primary->Lock(NULL, &description, 0, NULL), DDERR_CANTLOCKSURFACE);
    }
    // The same method on another object still works, although the fault on the primary has no end.
    ASSERT_EQ(display.back->Lock(NULL, &description, 0, NULL), DD_OK);
    EXPECT_EQ(display.back->Unlock(NULL), DD_OK);
}

TEST_F(BenchTest, FailedCallsLeaveTheirOutParametersNull) {
    headless::FailCall("DirectDrawCreate", DDERR_NODIRECTDRAWHW);
    // Starts from a non-null value, so finding null afterwards proves that the failed call wrote
    // it.
    LPDIRECTDRAW ddraw = reinterpret_cast<LPDIRECTDRAW>(1);
    EXPECT_EQ(DirectDrawCreate(NULL, &ddraw, NULL), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(ddraw, nullptr);
    headless::FailCall("GetDC", 0);
    EXPECT_EQ(GetDC(glimmora::testing::OpenPlainWindow()), nullptr);
}

TEST_F(BenchTest, TheClockIsDrivenAndCanAdvanceWithEveryRead) {
    EXPECT_EQ(timeGetTime(), 0u);
    headless::SetNow(1000);
    EXPECT_EQ(timeGetTime(), 1000u);
    // A read returns the time first and then adds 3: 1000, 1003, leaving 1006. Now() looks without
    // advancing.
    headless::SetAutoAdvance(3);
    EXPECT_EQ(timeGetTime(), 1000u);
    EXPECT_EQ(timeGetTime(), 1003u);
    EXPECT_EQ(headless::Now(), 1006u);
    // The step of 3 still applies: 0xFFFFFFFE + 3 passes 32 bits and leaves 1.
    headless::SetNow(0xFFFFFFFE);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFFEu);
    EXPECT_EQ(timeGetTime(), 1u);  // the clock wraps
}

TEST_F(BenchTest, MessageBoxesAreRecordedAndAnsweredAtOnce) {
    EXPECT_EQ(MessageBoxA(NULL, "Glimmora.Init() failed", "ERROR", MB_OK), IDOK);
    headless::SetMessageBoxAnswer(2);
    EXPECT_EQ(MessageBoxA(NULL, "second", NULL, MB_OK), 2);
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Glimmora.Init() failed");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "ERROR");
    // A NULL caption is recorded as the default title that Windows would show.
    EXPECT_EQ(headless::MessageBoxes()[1].caption, "Error");
}

TEST_F(BenchTest, ResetForgetsEverything) {
    Display display;
    glimmora::testing::OpenDisplay(&display);
    SetTimer(display.window, 1, 30, NULL);
    MessageBoxA(NULL, "x", "y", MB_OK);
    OutputDebugStringA("debug");
    headless::SetNow(500);
    headless::Reset();
    EXPECT_TRUE(headless::Calls().empty());
    EXPECT_TRUE(headless::OpenWindows().empty());
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_TRUE(headless::DebugOutput().empty());
    EXPECT_EQ(headless::ShownPage().pixels, nullptr);
    EXPECT_EQ(headless::Now(), 0u);
    // The local variable still holds the old handle value, but the bench no longer knows a window
    // by it.
    EXPECT_FALSE(IsWindow(display.window));
    EXPECT_FALSE(KillTimer(display.window, 1));
    // The class can be registered again, and objects are named afresh.
    Display again;
    glimmora::testing::OpenDisplay(&again);
    EXPECT_EQ(headless::CallsNamed("IDirectDraw::CreateSurface")[0].object, "ddraw");
}

TEST_F(BenchTest, TheCommandLineJoinsTheArgumentsQuotingThoseWithBlanks) {
    struct Case {
        std::vector<const char*> argv;
        const char* line;
    };
    // An argument with a blank gets quotes, and so does an empty one, which would otherwise vanish
    // from the line.
    const Case cases[] = {
        {{"glimmora"}, "glimmora"},
        {{"glimmora", "/s"}, "glimmora /s"},
        {{"/opt/my savers/glimmora", "/p", "1234"}, "\"/opt/my savers/glimmora\" /p 1234"},
        {{"glimmora", "a b", ""}, "glimmora \"a b\" \"\""},
    };
    for (const Case& c : cases) {
        glimmora::platform::SetProgramArguments(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_STREQ(GetCommandLineA(), c.line);
    }
    const char* line = "ab";
    EXPECT_EQ(CharNextA(line), line + 1);
    // At the terminating zero CharNextA stays where it is, so a scanning loop cannot run past the
    // end.
    EXPECT_EQ(CharNextA(line + 2), line + 2);
}

TEST_F(BenchTest, DebugOutputIsKept) {
    OutputDebugStringA("one\n");
    OutputDebugStringA("two");
    EXPECT_EQ(headless::DebugOutput(), "one\ntwo");
    EXPECT_NE(GetModuleHandleA(NULL), nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

using BenchDeathTest = BenchTest;

// EXPECT_EXIT runs the call in a child process, as it would end the test run. An exit status keeps
// 8 bits, so 0xFFFFFFFF becomes 255.
TEST_F(BenchDeathTest, ExitProcessEndsWithTheCodeModulo256) {
    EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(ExitProcess(static_cast<UINT>(-1)), ::testing::ExitedWithCode(255), "");
}

}  // namespace
