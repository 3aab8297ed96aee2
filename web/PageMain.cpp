// The page's program: the saver, run after run, as a new process would run
// it each time. The first run is in the page's window; entering full screen
// ends it and starts a run in full screen, whose end (the saver's own, by
// input after the grace) leaves full screen and starts a run in the window
// again.
#include <cstdlib>
#include <new>
#include <string>

#include "engine/Glimmora.h"
#include "palette/Random.h"
#include "platform/core/CoreParts.h"
#include "platform/web/PageBridge.h"
#include "platform/web/WebBackend.h"
#include "shell/Shell.h"
#include "web/PageBuildKind.h"
#include "web/PageOptions.h"

using glimmora::web::RunKind;
using glimmora::web::WebBackend;

namespace {

// What a process of the saver starts with: no windows, timers or display
// objects, the shell's state as at start, the random numbers' first state,
// and an engine built afresh from it.
void StartAsNewProcess() {
    // Whatever the engine still holds goes while the platform still knows it.
    theSaver.~Glimmora();
    glimmora::platform::ResetPlatform();
    ResetShellState();
    glimmora::SeedRandom(1);
    new (&theSaver) Glimmora();
}

// `?pattern=K`: the first picture is pattern K instead of the engine's first
// draw. The draw is taken back from the rotation, so the rotation goes on as
// usual after it.
void StartOnPattern(int pattern) {
    Glimmora& saver = theSaver;
    if (saver.primary == nullptr || saver.imageDone != 0 || saver.cursorY != 0) return;
    if (saver.pattern >= 0 && saver.pattern < RotationSize && saver.used[saver.pattern] == 1) {
        saver.used[saver.pattern] = 0;
        --saver.usedCount;
    }
    saver.pattern = pattern;
    if (pattern < RotationSize) {
        saver.used[pattern] = 1;
        ++saver.usedCount;
    }
}

void Log(int level, const std::string& line) {
    glimmora_page_log(level, ("glimmora: " + line).c_str());
}

}  // namespace

int main() {
    // The page's script was read and the module instantiated in the task
    // that starts the program: the browser gets its turn before the program
    // starts, and again once the page is set up, so no task of the page's
    // start is long.
    glimmora_page_yield();
    char* query = glimmora_page_query();
    const glimmora::web::PageOptions options =
        glimmora::web::ParsePageOptions(query ? query : "", glimmora::web::kThisPage);
    std::free(query);
    for (const std::string& line : options.ignored) Log(1, line);

    WebBackend& backend = glimmora::web::TheWebBackend();
    // The tests' clock starts where glimmora-render's does when given no seed.
    const glimmora::web::ClockKind clock = options.simulatedClock
                                               ? glimmora::web::ClockKind::Simulated
                                           : options.seeded ? glimmora::web::ClockKind::Seeded
                                                            : glimmora::web::ClockKind::Real;
    backend.Configure(clock, options.seeded ? options.seed : 1);
    if (options.pattern >= 0) {
        const int pattern = options.pattern;
        backend.SetRunStarted([pattern] { StartOnPattern(pattern); });
    }
    // A still page shows the first picture complete and in full colour.
    backend.SetPictureReady([] { return theSaver.imageDone != 0 && theSaver.fadeLevel == 0; });
    glimmora_page_start(options.simulatedClock ? 1 : 0, options.keepAwake ? 1 : 0);
    glimmora_page_yield();

    char command[] = "/s";
    RunKind kind = RunKind::InWindow;
    for (;;) {
        StartAsNewProcess();
        backend.BeginRun(kind);
        const int code = SaverMain(GetModuleHandleA(nullptr), nullptr, command, SW_SHOWDEFAULT);
        if (kind == RunKind::FullScreen) {
            // The saver's end in a page: the page leaves full screen.
            glimmora_page_leave_full_screen();
            kind = RunKind::InWindow;
        } else if (backend.RunEndedFromOutside()) {
            kind = backend.NextRun();
        } else {
            Log(2, "the saver stopped (code " + std::to_string(code) +
                       "); reload the page to start it again");
            glimmora_page_trouble(("The saver stopped (code " + std::to_string(code) +
                                   "). Reload the page to start it again.")
                                      .c_str());
            return code;
        }
    }
}
