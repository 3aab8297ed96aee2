// Every display call whose result the engine examines, made to fail with
// each kind of result, at its first and at a later occurrence, while the saver
// window drives the real engine. Each case checks the whole chain: one report
// naming the result, the engine's file and the call's line; the log file
// holding that report byte for byte; the engine giving up the step and
// leaving its state as it was; the shell's own message shown once; every
// display object given back in the end; and the next tick working again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/Glimmora.h"
#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/support/SaverProcess.h"
#include "tests/unit/engine/SourceLines.h"

namespace {

namespace hl = glimmora::headless;

// --- The table.

enum class Step { Init, Tick };

struct Site {
    const char* label;
    const char* call;    // as the platform records it
    const char* marker;  // text found on the call's line in the engine's source
    Step step;
};

const Site kSites[] = {
    {"DirectDrawCreate", "DirectDrawCreate", "DirectDrawCreate(nullptr", Step::Init},
    {"SetCooperativeLevel", "IDirectDraw::SetCooperativeLevel", "->SetCooperativeLevel(",
     Step::Init},
    {"SetDisplayMode", "IDirectDraw::SetDisplayMode", "->SetDisplayMode(", Step::Init},
    {"CreateSurface", "IDirectDraw::CreateSurface", "->CreateSurface(", Step::Init},
    {"GetAttachedSurface", "IDirectDrawSurface::GetAttachedSurface", "->GetAttachedSurface(",
     Step::Init},
    {"CreatePalette", "IDirectDraw::CreatePalette", "->CreatePalette(", Step::Init},
    {"ProbeLock", "IDirectDrawSurface::Lock", "LockRetrying(primary, &probe)", Step::Init},
    {"SliceLock", "IDirectDrawSurface::Lock", "REPORT_DD(LockRetrying(target", Step::Tick},
    {"WaitForVerticalBlank", "IDirectDraw::WaitForVerticalBlank", "->WaitForVerticalBlank(",
     Step::Tick},
    {"PaletteLoad", "IDirectDrawPalette::SetEntries", "ddpalette->SetEntries(", Step::Tick},
};

struct Result {
    const char* label;
    HRESULT code;
    const char* name;  // as the report names it
};

const Result kResults[] = {
    {"SurfaceLost", DDERR_SURFACELOST, "DDERR_SURFACELOST"},
    {"Generic", DDERR_GENERIC, "DDERR_GENERIC"},
    {"OutOfMemory", E_OUTOFMEMORY, "DDERR_OUTOFMEMORY"},
    {"InvalidParams", DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
    {"SuccessWithInformation", static_cast<HRESULT>(1), "UNKNOWN"},
};

// Ticks that fail: the very first one (the first picture into the visible
// page, black palette), and one well into the run (the second picture into
// the back buffer while the first fades in).
constexpr int kFirstTick = 1;
constexpr int kLaterTick = 25;

// A start can fail at its first occurrence, or at a later one: the display
// set up again for a new saver window after an earlier one ran and closed.
constexpr int kLaterStart = -1;

struct Case {
    const Site* site;
    const Result* result;
    int tick;  // the tick that fails; 0 or kLaterStart for a fault of the start
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Site& site : kSites) {
        for (const Result& result : kResults) {
            if (site.step == Step::Init) {
                cases.push_back({&site, &result, 0});
                cases.push_back({&site, &result, kLaterStart});
            } else {
                cases.push_back({&site, &result, kFirstTick});
                cases.push_back({&site, &result, kLaterTick});
            }
        }
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.site->label << " answering " << c.result->name;
    if (c.tick > 0) *out << " in tick " << c.tick;
    if (c.tick == kLaterStart) *out << " in a later start";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(info.param.site->label) + "_" + info.param.result->label;
    if (info.param.tick > 0) name += "_Tick" + std::to_string(info.param.tick);
    if (info.param.tick == kLaterStart) name += "_LaterStart";
    return name;
}

// --- Helpers.

// What a failed step must leave as it was.
struct EngineState {
    int drawToBack, imageDone, changePending, cursorX, cursorY, pattern, usedCount;
    int changeCountdown, fadeLevel, fadeStep;
    bool operator==(const EngineState& o) const {
        return drawToBack == o.drawToBack && imageDone == o.imageDone &&
               changePending == o.changePending && cursorX == o.cursorX && cursorY == o.cursorY &&
               pattern == o.pattern && usedCount == o.usedCount &&
               changeCountdown == o.changeCountdown && fadeLevel == o.fadeLevel &&
               fadeStep == o.fadeStep;
    }
};

std::ostream& operator<<(std::ostream& out, const EngineState& s) {
    return out << "{drawToBack " << s.drawToBack << ", imageDone " << s.imageDone
               << ", changePending " << s.changePending << ", cursor " << s.cursorX << ","
               << s.cursorY << ", pattern " << s.pattern << ", usedCount " << s.usedCount
               << ", countdown " << s.changeCountdown << ", fade " << s.fadeLevel << "/"
               << s.fadeStep << "}";
}

EngineState StateOf(const Glimmora& e) {
    return {e.drawToBack, e.imageDone, e.changePending,   e.cursorX,   e.cursorY,
            e.pattern,    e.usedCount, e.changeCountdown, e.fadeLevel, e.fadeStep};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The log's bytes for a report text: every line ended by CR LF, then an
// empty line.
std::string LogBytes(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes + "\r\n\r\n";
}

class SaverOnHeadless : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each case writes its log into a folder of its own.
        char pattern[] = "/tmp/glimmora-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
        ASSERT_EQ(chdir(folder_.c_str()), 0);

        hl::Reset();
        saver_test::ResetShellState();
        theSaver.~Glimmora();  // a fresh engine, as at program start
        new (&theSaver) Glimmora();
        // Rendering takes time: 29 rows a tick, a picture in 17 ticks.
        hl::SetAutoAdvance(1);
    }

    void TearDown() override {
        theSaver.ReleaseObjects();
        hl::Reset();
        if (chdir(previous_) != 0) std::perror("chdir");
        chmod(folder_.c_str(), 0755);
        const std::string log = folder_ + "/DDError.txt";
        if (std::remove(log.c_str()) != 0) rmdir(log.c_str());
        rmdir(folder_.c_str());
    }

    // The saver window as the program makes it for a full-screen start.
    static HWND OpenSaverWindow() { return saver_test::OpenFullScreenWindow(); }

    // One timer tick, delivered as the message loop delivers it.
    static void Tick(HWND window) {
        hl::Advance(FrameInterval);
        MSG msg = {};
        msg.hwnd = window;
        msg.message = WM_TIMER;
        msg.wParam = SaverTimer;
        DispatchMessageA(&msg);
    }

    static std::vector<hl::MessageBoxRecord> BoxesWithCaption(const std::string& caption) {
        std::vector<hl::MessageBoxRecord> boxes;
        for (const auto& box : hl::MessageBoxes()) {
            if (box.caption == caption) boxes.push_back(box);
        }
        return boxes;
    }

    // The result of the last Release made on each display object.
    static std::map<std::string, long long> LastReleases() {
        std::map<std::string, long long> last;
        for (const auto& call : hl::Calls()) {
            if (call.name.size() > 9 &&
                call.name.compare(call.name.size() - 9, 9, "::Release") == 0) {
                last[call.object] = call.result;
            }
        }
        return last;
    }

    // The report, the log and the debugger output of a case.
    void ExpectOneReport(const Case& c, HWND window) {
        const int line = engine_test::LineOf(c.site->marker);
        ASSERT_GT(line, 0) << "no single line with " << c.site->marker;
        const std::string text =
            std::string("DirectDraw error = ") + c.result->name +
            "\nSource file: engine/Glimmora.cpp\nLine no: " + std::to_string(line);
        const auto reports = BoxesWithCaption("DirectDraw error");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].text, text);
        EXPECT_EQ(reports[0].owner, window);
        EXPECT_EQ(ReadFile("DDError.txt"), LogBytes(text));
        EXPECT_EQ(hl::DebugOutput(), text);
        EXPECT_EQ(theSaver.lastResult, c.result->code);
    }

    std::string folder_;
    char previous_[4096] = {};
};

class FaultSweep : public SaverOnHeadless, public ::testing::WithParamInterface<Case> {};

TEST_P(FaultSweep, IsReportedOnceAndTheSaverCarriesOn) {
    const Case c = GetParam();

    if (c.site->step == Step::Init) {
        int usedBefore = 0;
        if (c.tick == kLaterStart) {
            // An earlier saver window runs a while and closes.
            HWND earlier = OpenSaverWindow();
            ASSERT_NE(earlier, nullptr);
            for (int tick = 0; tick < kLaterTick; ++tick) Tick(earlier);
            ASSERT_TRUE(DestroyWindow(earlier));
            ASSERT_TRUE(hl::MessageBoxes().empty());
            ASSERT_EQ(theSaver.ddraw, nullptr);
            usedBefore = theSaver.usedCount;
            hl::ClearCalls();
        }
        hl::FailCall(c.site->call, c.result->code);
        HWND window = OpenSaverWindow();
        ASSERT_NE(window, nullptr);  // the window is made, black, without a timer
        ExpectOneReport(c, window);

        const auto failures = BoxesWithCaption("ERROR");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].text, "Glimmora.Init() failed");
        EXPECT_EQ(failures[0].owner, nullptr);
        EXPECT_EQ(hl::MessageBoxes().size(), 2u);
        EXPECT_EQ(hl::MessageBoxes()[0].caption, "DirectDraw error");  // the report comes first

        if (c.tick == 0) {
            EXPECT_EQ(timerId, 0);
        }
        EXPECT_TRUE(hl::CallsNamed("SetTimer").empty());
        EXPECT_EQ(theSaver.ddraw, nullptr);
        EXPECT_EQ(theSaver.primary, nullptr);
        EXPECT_EQ(theSaver.ddpalette, nullptr);
        EXPECT_EQ(theSaver.hwnd, window);
        EXPECT_EQ(theSaver.usedCount, usedBefore);  // no pattern picked
        for (const auto& [object, references] : LastReleases()) {
            // The palette's last reference goes with the primary surface it
            // was attached to.
            EXPECT_LE(references, object.rfind("palette", 0) == 0 ? 1 : 0)
                << object << " still held";
        }

        // A timer message that someone else sends finds no engine to step.
        Tick(window);
        EXPECT_EQ(hl::MessageBoxes().size(), 2u);
        EXPECT_EQ(theSaver.ddraw, nullptr);

        // The window goes without a timer to stop; a new saver window then
        // takes the display and ticks as usual.
        ASSERT_TRUE(DestroyWindow(window));
        if (c.tick == 0) {
            EXPECT_TRUE(hl::CallsNamed("KillTimer").empty());
        }
        HWND next = OpenSaverWindow();
        ASSERT_NE(next, nullptr);
        ASSERT_NE(theSaver.ddraw, nullptr);
        const int countdown = theSaver.changeCountdown;
        Tick(next);
        EXPECT_EQ(theSaver.changeCountdown, countdown - 1);
        EXPECT_EQ(hl::MessageBoxes().size(), 2u);
        ASSERT_TRUE(DestroyWindow(next));
        EXPECT_EQ(theSaver.ddraw, nullptr);
        return;
    }

    HWND window = OpenSaverWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(timerId, 0);
    for (int tick = 1; tick < c.tick; ++tick) Tick(window);
    ASSERT_TRUE(hl::MessageBoxes().empty());
    if (c.tick == kLaterTick) {
        ASSERT_EQ(theSaver.drawToBack, 1);  // the case is what it claims to be
        ASSERT_EQ(theSaver.imageDone, 0);
        ASSERT_GT(theSaver.fadeLevel, 0);
    }

    const EngineState before = StateOf(theSaver);
    hl::FailCall(c.site->call, c.result->code);
    Tick(window);

    ExpectOneReport(c, window);
    const auto failures = BoxesWithCaption("ERROR");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text, "Glimmora.ProForTime(x) failed");
    EXPECT_EQ(failures[0].owner, nullptr);
    EXPECT_EQ(hl::MessageBoxes()[0].caption, "DirectDraw error");
    EXPECT_EQ(StateOf(theSaver), before);  // countdown, fade and cursor untouched
    EXPECT_NE(theSaver.ddraw, nullptr);    // nothing is given up on a failed tick
    EXPECT_NE(theSaver.primary, nullptr);
    EXPECT_NE(theSaver.ddpalette, nullptr);
    EXPECT_TRUE(hl::CallsNamed("KillTimer").empty());  // the timer keeps running
    EXPECT_EQ(tickInProgress, 0);

    // The fault is gone: the next tick does its work and reports nothing.
    Tick(window);
    EXPECT_EQ(hl::MessageBoxes().size(), 2u);
    EXPECT_EQ(theSaver.changeCountdown, before.changeCountdown - 1);
    EXPECT_NE(theSaver.fadeLevel, before.fadeLevel);

    // The end: every display object is given back, none held by the report.
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(theSaver.ddraw, nullptr);
    const auto releases = LastReleases();
    ASSERT_TRUE(releases.count("ddraw"));
    ASSERT_TRUE(releases.count("primary"));
    EXPECT_EQ(releases.at("ddraw"), 0);
    EXPECT_EQ(releases.at("primary"), 0);
    ASSERT_TRUE(releases.count("palette"));
    EXPECT_LE(releases.at("palette"), 1);  // the primary surface held it to the end
}

INSTANTIATE_TEST_SUITE_P(EveryExaminedCall, FaultSweep, ::testing::ValuesIn(AllCases()), CaseName);

// --- The log cannot be written.

struct Unwritable {
    const char* label;
    void (*prepare)(const std::string& folder);
};

const Unwritable kUnwritable[] = {
    // The folder is gone: nothing can be created in it, not even by root.
    {"FolderRemoved", [](const std::string& folder) { ASSERT_EQ(rmdir(folder.c_str()), 0); }},
    // A folder stands where the log would be.
    {"LogIsAFolder", [](const std::string&) { ASSERT_EQ(mkdir("DDError.txt", 0755), 0); }},
    // No write permission (this one alone does not stop root).
    {"ReadOnlyFolder",
     [](const std::string& folder) { ASSERT_EQ(chmod(folder.c_str(), 0555), 0); }},
};

class UnwritableLog : public SaverOnHeadless,
                      public ::testing::WithParamInterface<const Unwritable*> {};

TEST_P(UnwritableLog, TheReportIsStillShownAndTheSaverCarriesOn) {
    HWND window = OpenSaverWindow();
    ASSERT_NE(window, nullptr);
    GetParam()->prepare(folder_);
    hl::FailCall("IDirectDraw::WaitForVerticalBlank", DDERR_SURFACELOST);
    Tick(window);

    const std::string text =
        "DirectDraw error = DDERR_SURFACELOST\nSource file: engine/Glimmora.cpp\nLine no: " +
        std::to_string(engine_test::LineOf("->WaitForVerticalBlank("));
    const auto reports = BoxesWithCaption("DirectDraw error");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, text);
    EXPECT_EQ(hl::DebugOutput(), text);
    const auto failures = BoxesWithCaption("ERROR");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text, "Glimmora.ProForTime(x) failed");
    if (geteuid() != 0 || std::string(GetParam()->label) != "ReadOnlyFolder") {
        struct stat info;
        const bool written = stat("DDError.txt", &info) == 0 && S_ISREG(info.st_mode);
        EXPECT_FALSE(written) << "a log was written where none can be";
    }

    const int countdown = theSaver.changeCountdown;
    Tick(window);
    EXPECT_EQ(hl::MessageBoxes().size(), 2u);
    EXPECT_EQ(theSaver.changeCountdown, countdown - 1);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(theSaver.ddraw, nullptr);
}

std::string UnwritableName(const ::testing::TestParamInfo<const Unwritable*>& info) {
    return info.param->label;
}

INSTANTIATE_TEST_SUITE_P(Log, UnwritableLog,
                         ::testing::Values(&kUnwritable[0], &kUnwritable[1], &kUnwritable[2]),
                         UnwritableName);

}  // namespace
