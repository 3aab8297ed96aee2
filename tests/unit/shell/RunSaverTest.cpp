// Window creation: the class, the two kinds of saver window, a saver that is
// already running, and what happens when no window can be made.
#include <string>
#include <vector>

#include "tests/unit/shell/ShellFixture.h"

namespace {

using Args = std::vector<std::string>;

class RunSaverTest : public ShellTest {};

// Walks the recorded calls of one full run: the icon, the search for a running saver, then the
// window. The key at 9000 ms ends the loop so that RunSaver can return.
TEST_F(RunSaverTest, FullScreenMakesATopmostPopupAsLargeAsTheScreen) {
    hl::SetScreenSize(1024, 768);
    hl::ScheduleInput(9000, hl::KeyPress(' '));
    EXPECT_EQ(RunSaver(nullptr), 0);

    ASSERT_EQ(Count("LoadIconA"), 1);
    EXPECT_EQ(hl::CallsNamed("LoadIconA")[0].args,
              (Args{Hex(appInstance), Hex(MAKEINTRESOURCEA(100))}));
    ASSERT_EQ(Count("FindWindowA"), 1);
    // The search uses both class and title, which is why a preview, titled differently, is not
    // found by it.
    EXPECT_EQ(hl::CallsNamed("FindWindowA")[0].args,
              (Args{"\"WindowsScreenSaverClass\"", "\"Screen Saver\""}));
    ASSERT_EQ(Count("CreateWindowExA"), 1);
    const hl::CallRecord create = hl::CallsNamed("CreateWindowExA")[0];
    // Arguments are recorded as text, numbers in decimal and strings in quotes, so the style word
    // goes through to_string before it is compared.
    EXPECT_EQ(create.args, (Args{"8", "\"WindowsScreenSaverClass\"", "\"Screen Saver\"",
                                 std::to_string(0x96000000u), "0", "0", "1024", "768", "NULL",
                                 "NULL", Hex(appInstance), "NULL"}));
    // The recorder keeps the result as a plain number; it is turned back into a handle to show
    // that the window raised is the one just created.
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(create.result));
    ASSERT_EQ(hl::RaisedWindows().size(), 1u);
    EXPECT_EQ(hl::RaisedWindows()[0], window);
    EXPECT_EQ(childPreview, 0);
    EXPECT_TRUE(hl::OpenWindows().empty());  // destroyed when the loop ended
}

TEST_F(RunSaverTest, OnSeveralMonitorsAWindowFillingItsMonitorIsFullScreen) {
    // Two 1024 x 768 monitors side by side: the full-screen window covers the
    // whole screen, and a preview parent is full screen when it fills a monitor.
    struct Case {
        int parentWidth, parentHeight;  // 0: full screen (/s)
        // The width the saver window must get, and 1 where it shows only text instead of running
        // the engine.
        int width, textOnly;
    };
    const Case cases[] = {
        {0, 0, 2048, 0},
        {1024, 768, 1024, 0},
        {1024, 767, 1024, 1},
        {640, 480, 640, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        hl::SetScreenSize(2048, 768);
        hl::SetMonitorSize(1024, 768);
        // A width of 0 in the table stands for no parent, which makes RunSaver go full screen.
        HWND parent =
            c.parentWidth ? hl::AddForeignWindow(4242, c.parentWidth, c.parentHeight) : nullptr;
        // Keys do not close a preview, so a run with a parent is ended by a close request instead.
        hl::ScheduleInput(9000, c.parentWidth ? hl::CloseRequest() : hl::KeyPress(' '));
        EXPECT_EQ(RunSaver(parent), 0);
        SCOPED_TRACE(std::to_string(c.parentWidth) + "x" + std::to_string(c.parentHeight));
        ASSERT_EQ(Count("CreateWindowExA"), 1);
        // args[6] is the width. Full screen spans both monitors, 2 x 1024 = 2048, while a preview
        // takes its parent's width.
        EXPECT_EQ(hl::CallsNamed("CreateWindowExA")[0].args[6], std::to_string(c.width));
        EXPECT_EQ(textOnly, c.textOnly);
        // The engine is started only when the window is not text-only. The parent of 1024 x 767 is
        // one row short of its monitor, so it gets text and no Init call.
        EXPECT_EQ(fakeEngine.initCalls, 1 - c.textOnly);
    }
}

// The child sits at 0, 0 in its parent and takes the full 152 x 112. It neither looks for a
// running saver nor raises itself, so a preview can start beside a full-screen saver.
TEST_F(RunSaverTest, APreviewIsAChildFillingItsParentsClientArea) {
    HWND parent = hl::AddForeignWindow(4242, 152, 112);
    hl::ScheduleInput(300, hl::CloseRequest());
    EXPECT_EQ(RunSaver(parent), 0);

    ASSERT_EQ(Count("CreateWindowExA"), 1);
    EXPECT_EQ(hl::CallsNamed("CreateWindowExA")[0].args,
              (Args{"0", "\"WindowsScreenSaverClass\"", "\"Preview\"", std::to_string(0x52000000u),
                    "0", "0", "152", "112", Hex(parent), "NULL", Hex(appInstance), "NULL"}));
    EXPECT_EQ(childPreview, 1);
    EXPECT_EQ(Count("FindWindowA"), 0);
    EXPECT_TRUE(hl::RaisedWindows().empty());
}

TEST_F(RunSaverTest, ARunningSaverIsBroughtForwardInstead) {
    HWND running = hl::AddForeignWindow(31337, 640, 480, "WindowsScreenSaverClass", "Screen Saver");
    // No input is scheduled, because this path returns before any message loop starts.
    EXPECT_EQ(RunSaver(nullptr), 0);
    ASSERT_EQ(hl::RaisedWindows().size(), 1u);
    EXPECT_EQ(hl::RaisedWindows()[0], running);
    EXPECT_EQ(Count("RegisterClassA"), 0);
    EXPECT_EQ(Count("CreateWindowExA"), 0);

    // A window of that class with another title is not a running saver.
    SetUp();
    // This is the title a preview gives itself, so an open preview does not keep the full-screen
    // saver from starting.
    hl::AddForeignWindow(31338, 640, 480, "WindowsScreenSaverClass", "Preview");
    hl::ScheduleInput(9000, hl::KeyPress(' '));
    EXPECT_EQ(RunSaver(nullptr), 0);
    EXPECT_EQ(Count("CreateWindowExA"), 1);
}

TEST_F(RunSaverTest, NoClassOrNoWindowGivesMinusOneAndOneLine) {
    struct Case {
        const char* failing;
        const char* says;
    };
    const Case cases[] = {
        {"RegisterClassA", "cannot register the window class"},
        {"CreateWindowExA", "cannot create the saver window"},
    };
    for (const Case& c : cases) {
        SetUp();
        // Makes the named call return 0, which is how both of these report failure.
        hl::FailCall(c.failing, 0);
        EXPECT_EQ(RunSaver(nullptr), -1) << c.failing;
        const std::string said = hl::DebugOutput();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The first newline must be the last character, so there is exactly one line. For empty
        // output both sides would be equal as well, so the check above is what proves that
        // something was said.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        // Without a window the message loop must not be entered, as nothing could end it.
        EXPECT_EQ(Count("GetMessageA"), 0);
    }
    // SetUp cleared the records before the last row, so this counts that row alone: one attempt,
    // with no retry.
    EXPECT_EQ(Count("CreateWindowExA"), 1);  // the failing one
}

}  // namespace
