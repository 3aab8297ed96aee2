// Runs the full-screen saver on the headless platform for a number of timer
// ticks of driven time, and checks after every tick what must always hold:
//   - the rotation: `used` and `usedCount` agree, every pattern of a cycle is
//     picked exactly once, the pattern is one of the rotation;
//   - the renderer: the cursor is at the start of a row within the field;
//   - the fade: level 0..255, step -4, 0 or +4;
//   - drawToBack never returns to 0; band offsets within -253..253;
//   - every flip shows a finished picture (every pixel in 1..254), palette
//     entries 0 and 255 stay black, nothing is reported.
// Prints ticks per second of wall time and the resident memory after the
// warm-up and at the end; its anonymous part (the heap and the pages of the
// display) must not grow.
//
//   glimmora_soak [--ticks N] [--seed S] [--row-cost MS]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Glimmora.h"
#include "palette/Random.h"
#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/support/SaverProcess.h"

namespace headless = glimmora::headless;

namespace {

constexpr long kWarmUpTicks = 3000;     // the first pictures, every buffer in use
constexpr long kAllowedGrowthKiB = 64;  // page-granular noise of the allocator

// Resident memory in KiB from /proc/self/status: the whole of it ("VmRSS"),
// or the anonymous part ("RssAnon"), which is where a leak would show; the
// rest is program code and libraries paged in as they are first used.
long ResidentKiB(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

struct Options {
    long ticks = 1000000;
    uint32_t seed = 1;
    DWORD rowCost = 1;  // milliseconds charged per clock read, once a row
};

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(argv[++i], &end, 10);
        if (end == argv[i] || *end != '\0') return false;
        if (name == "--ticks" && value > 0) {
            options->ticks = static_cast<long>(value);
        } else if (name == "--seed") {
            options->seed = static_cast<uint32_t>(value);
        } else if (name == "--row-cost" && value > 0 && value < 30) {
            options->rowCost = static_cast<DWORD>(value);
        } else {
            return false;
        }
    }
    return true;
}

class Checker {
  public:
    // What the engine holds after a tick; false with a reason on the first
    // broken rule.
    bool Check(long tick, std::string* error) {
        const Glimmora& e = theSaver;
        char text[200];
        auto fail = [&](const char* rule) {
            std::snprintf(text, sizeof text, "tick %ld: %s", tick, rule);
            *error = text;
            return false;
        };

        int set = 0;
        for (int flag : e.used) {
            if (flag != 0 && flag != 1) return fail("a rotation flag other than 0 or 1");
            set += flag;
        }
        if (set != e.usedCount) return fail("used and usedCount disagree");
        if (e.usedCount < 0 || e.usedCount > RotationSize) return fail("usedCount out of range");
        if (e.pattern < 0 || e.pattern >= RotationSize) return fail("pattern outside the rotation");
        if (!e.used[e.pattern]) return fail("the current pattern is not marked as used");

        if (e.usedCount < lastUsedCount_) {
            // A new cycle: the last one must have shown every pattern.
            if (lastUsedCount_ != RotationSize || e.usedCount != 1) {
                return fail("a cycle ended before every pattern was picked");
            }
            ++cycles_;
        } else {
            for (int i = 0; i < RotationSize; ++i) {
                if (lastUsed_[i] && !e.used[i]) return fail("a pick was forgotten within a cycle");
            }
        }
        picks_ += e.usedCount >= lastUsedCount_ ? e.usedCount - lastUsedCount_ : e.usedCount;
        lastUsedCount_ = e.usedCount;
        std::memcpy(lastUsed_, e.used, sizeof lastUsed_);

        if (e.cursorX != 0) return fail("a slice ended inside a row");
        if (e.cursorY < 0 || e.cursorY > e.height) return fail("cursorY outside 0..height");
        if (e.imageDone && e.cursorY != 0) return fail("a finished picture with the cursor moved");

        if (e.fadeLevel < 0 || e.fadeLevel > 255) return fail("fadeLevel outside 0..255");
        if (e.fadeStep != -4 && e.fadeStep != 0 && e.fadeStep != 4)
            return fail("fadeStep not -4, 0 or 4");
        if (e.fadeStep == 0 && e.fadeLevel != 0) return fail("a steady fade away from full colour");

        if (sawBack_ && !e.drawToBack) return fail("drawToBack returned to 0");
        sawBack_ = sawBack_ || e.drawToBack;

        for (const ColourBand& band : e.bands) {
            if (band.offset < -253 || band.offset > 253)
                return fail("a band offset outside -253..253");
            if (band.direction != 1 && band.direction != -1)
                return fail("a band without direction");
        }

        const PALETTEENTRY* shown = headless::ShownPalette();
        if (shown == nullptr) return fail("no palette on the screen");
        for (int entry : {0, 255}) {
            if (shown[entry].peRed || shown[entry].peGreen || shown[entry].peBlue) {
                return fail("palette entry 0 or 255 is not black");
            }
        }

        // The fade turned back to fading in: the pages have just flipped.
        if (lastFadeStep_ == 4 && e.fadeStep == -4) {
            ++flips_;
            const glimmora::platform::PageView page = headless::ShownPage();
            if (page.pixels == nullptr) return fail("no page on the screen");
            for (int y = 0; y < page.height; ++y) {
                for (int x = 0; x < page.width; ++x) {
                    const BYTE index = headless::PixelAt(page, x, y);
                    if (index < 1 || index > 254)
                        return fail("a flip showed an unfinished picture");
                }
            }
        }
        lastFadeStep_ = e.fadeStep;

        if (!headless::MessageBoxes().empty()) return fail("something was reported in a box");
        if (!headless::DebugOutput().empty()) return fail("something was sent to the debugger");
        return true;
    }

    long Cycles() const { return cycles_; }
    long Picks() const { return picks_; }
    long Flips() const { return flips_; }

  private:
    int lastUsed_[RotationSize] = {};
    int lastUsedCount_ = 0;
    int lastFadeStep_ = -4;
    bool sawBack_ = false;
    long cycles_ = 0;
    long picks_ = 0;
    long flips_ = 0;
};

// The saver window as the program makes it for a full-screen start.
HWND OpenSaverWindow() {
    appInstance = GetModuleHandleA(nullptr);
    return saver_test::OpenFullScreenWindow();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: glimmora_soak [--ticks N] [--seed S] [--row-cost MS]\n");
        return 2;
    }

    headless::Reset();
    headless::SetRecording(false);   // a long run keeps no call log
    headless::SetNow(options.seed);  // Init seeds the generator from the clock
    HWND window = OpenSaverWindow();
    if (window == nullptr || timerId == 0 || theSaver.ddraw == nullptr) {
        std::fprintf(stderr, "soak: the saver did not start\n");
        return 1;
    }
    // Rendering costs time: the clock moves on at every read, once a row.
    headless::SetAutoAdvance(options.rowCost);

    Checker checker;
    std::string error;
    long ticks = 0;
    long startKiB = -1;
    long startAnonKiB = -1;
    auto started = std::chrono::steady_clock::now();
    MSG msg = {};
    while (ticks < options.ticks && GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (msg.message != WM_TIMER) continue;
        ++ticks;
        if (!checker.Check(ticks, &error)) {
            std::fprintf(stderr, "soak failed: %s\n", error.c_str());
            return 1;
        }
        if (ticks == std::min(kWarmUpTicks, options.ticks)) {
            startKiB = ResidentKiB("VmRSS");
            startAnonKiB = ResidentKiB("RssAnon");
            started = std::chrono::steady_clock::now();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long endKiB = ResidentKiB("VmRSS");
    const long endAnonKiB = ResidentKiB("RssAnon");
    if (ticks < options.ticks) {
        std::fprintf(stderr, "soak failed: the message loop ended after %ld ticks\n", ticks);
        return 1;
    }

    // The end of the saver: the window goes, the display is given back.
    DestroyWindow(window);
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    if (theSaver.ddraw != nullptr || theSaver.primary != nullptr || theSaver.ddpalette != nullptr) {
        std::fprintf(stderr, "soak failed: the display objects were not released\n");
        return 1;
    }

    const long measured = ticks - std::min(kWarmUpTicks, options.ticks);
    std::printf("ticks: %ld (%.1f hours of saver time), seed %" PRIu32 "\n", ticks,
                ticks * 30.0 / 3600000.0, options.seed);
    std::printf("pattern picks: %ld, full cycles: %ld, flips: %ld\n", checker.Picks(),
                checker.Cycles(), checker.Flips());
    std::printf("ticks per second of wall time: %.0f (%ld ticks in %.2f s after the warm-up)\n",
                seconds > 0 ? measured / seconds : 0.0, measured, seconds);
    std::printf(
        "resident memory: %ld KiB after %ld ticks, %ld KiB at the end "
        "(anonymous: %ld KiB, %ld KiB)\n",
        startKiB, std::min(kWarmUpTicks, options.ticks), endKiB, startAnonKiB, endAnonKiB);
    if (startAnonKiB < 0 || endAnonKiB < 0) {
        std::fprintf(stderr, "soak failed: cannot read the resident memory\n");
        return 1;
    }
    if (endAnonKiB > startAnonKiB + kAllowedGrowthKiB) {
        std::fprintf(stderr, "soak failed: anonymous resident memory grew by %ld KiB\n",
                     endAnonKiB - startAnonKiB);
        return 1;
    }
    std::printf("soak passed\n");
    return 0;
}
