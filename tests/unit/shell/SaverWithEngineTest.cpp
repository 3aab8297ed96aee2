// The shell driving the real engine on the headless platform: a whole
// full-screen run, and a display that cannot be set up.
#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/Glimmora.h"
#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/support/SaverProcess.h"

namespace {

namespace hl = glimmora::headless;

class SaverWithEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        hl::Reset();
        saver_test::ResetShellState();
        // A fresh engine, as the process would start with.
        theSaver.~Glimmora();
        new (&theSaver) Glimmora();
        hl::SetRecording(false);  // a long run
    }
};

// Looks at the screen when the window is being destroyed, before the engine
// gives the display back.
class ScreenAtTheEnd final : public glimmora::platform::CallObserver {
  public:
    bool Begin(const glimmora::platform::CallRecord& call, long long*, size_t*) override {
        if (call.name != "PostQuitMessage") return false;
        glimmora::platform::PageView page = hl::ShownPage();
        for (int y = 0; page.pixels != nullptr && y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) indexes.insert(hl::PixelAt(page, x, y));
        }
        const PALETTEENTRY* palette = hl::ShownPalette();
        for (int i = 0; palette != nullptr && i < 256; ++i) {
            if (palette[i].peRed | palette[i].peGreen | palette[i].peBlue) ++lit;
        }
        return false;
    }
    void End(size_t, long long) override {}
    std::set<int> indexes;
    int lit = 0;
};

TEST_F(SaverWithEngine, AFullScreenRunShowsPicturesAndGivesTheDisplayBack) {
    hl::SetAutoAdvance(1);  // rendering takes time, so a picture takes several ticks
    hl::ScheduleInput(20000, hl::KeyPress(' '));
    ScreenAtTheEnd screen;
    glimmora::platform::SetCallObserver(&screen);
    EXPECT_EQ(RunSaver(nullptr), 0);
    glimmora::platform::SetCallObserver(nullptr);

    EXPECT_GT(screen.indexes.size(), 100u);  // a picture, not a blank page
    EXPECT_GT(screen.lit, 200);              // in colour, not faded out

    EXPECT_GE(hl::Now(), 20000u);
    EXPECT_TRUE(hl::MessageBoxes().empty());
    EXPECT_GT(hl::PresentCount(), 100);
    EXPECT_EQ(theSaver.ddraw, nullptr);  // released when the window was destroyed
    EXPECT_EQ(theSaver.primary, nullptr);
    EXPECT_EQ(theSaver.ddpalette, nullptr);
    EXPECT_TRUE(hl::OpenWindows().empty());
}

TEST_F(SaverWithEngine, ADisplayThatCannotBeSetUpLeavesABlackWindowWithoutTimer) {
    hl::SetRecording(true);
    hl::FailCall("IDirectDraw::SetDisplayMode", DDERR_GENERIC);
    // Without ticks only input counts towards the grace: each key press is
    // two messages, the key and the close request it posts.
    for (DWORD at = 100; at <= 12000; at += 100) hl::ScheduleInput(at, hl::KeyPress(' '));
    EXPECT_EQ(RunSaver(nullptr), 0);

    ASSERT_EQ(hl::MessageBoxes().size(), 2u);
    EXPECT_EQ(hl::MessageBoxes()[0].caption, "DirectDraw error");
    EXPECT_EQ(hl::MessageBoxes()[1].text, "Glimmora.Init() failed");
    EXPECT_EQ(hl::MessageBoxes()[1].owner, nullptr);
    EXPECT_TRUE(hl::CallsNamed("SetTimer").empty());
    EXPECT_TRUE(hl::CallsNamed("KillTimer").empty());
    EXPECT_GE(messageCount, 200u);
    EXPECT_EQ(theSaver.ddraw, nullptr);
}

// A failed tick is shown and the timer goes on; a second failed tick in a row
// ends the saver with a failing status after its own report, whatever the
// platform's message box does (here it answers at once, as where it does not
// wait). Failures with good ticks between them are each only shown.
TEST_F(SaverWithEngine, ATickThatFailsAgainEndsTheSaver) {
    struct Fault {
        int nth, times;  // of the per-tick wait for the vertical blank
    };
    struct Case {
        const char* label;
        std::vector<Fault> faults;
        int status;
        size_t reports;   // the engine's reports of the failed call
        size_t failures;  // the shell's boxes for a failed tick
    };
    const Case cases[] = {
        {"OneFailedTick", {{50, 1}}, 0, 1, 1},
        {"TwoInARow", {{50, 2}}, -1, 2, 1},
        {"FailingForEver", {{50, hl::kEveryTime}}, -1, 2, 1},
        {"FirstTickOnwards", {{1, hl::kEveryTime}}, -1, 2, 1},
        {"TwoApart", {{50, 1}, {51, 1}}, 0, 2, 2},  // the second counts from its own start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        hl::SetRecording(true);
        for (const Fault& f : c.faults) {
            hl::FailCall("IDirectDraw::WaitForVerticalBlank", DDERR_SURFACELOST, f.nth, f.times);
        }
        hl::ScheduleInput(20000, hl::KeyPress(' '));

        EXPECT_EQ(RunSaver(nullptr), c.status);

        size_t reports = 0;
        size_t failures = 0;
        for (const auto& box : hl::MessageBoxes()) {
            if (box.caption == "DirectDraw error") ++reports;
            if (box.text == "Glimmora.ProForTime(x) failed") ++failures;
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(failures, c.failures);
        const bool ended = c.status != 0;
        EXPECT_EQ(hl::DebugOutput().find("failed on two ticks in a row") != std::string::npos,
                  ended);
        // Ended by the failure, long before the key; otherwise the key ended it.
        EXPECT_EQ(hl::Now() < 20000u, ended);
        // Cleanly: the timer stopped, the display given back, the window gone.
        EXPECT_EQ(hl::CallsNamed("KillTimer").size(), 1u);
        EXPECT_EQ(theSaver.ddraw, nullptr);
        EXPECT_EQ(theSaver.primary, nullptr);
        EXPECT_TRUE(hl::OpenWindows().empty());
    }
}

}  // namespace
