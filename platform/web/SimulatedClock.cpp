#include "platform/web/SimulatedClock.h"

#include <climits>
#include <string>

#include "platform/api/WinUser.h"

namespace glimmora::web {

namespace {

constexpr std::size_t kOtherCall = 0;
constexpr std::size_t kClockRead = 1;
constexpr std::size_t kTick = 2;
// DispatchMessageA's recorded arguments: the message, its window, its number, ...
constexpr std::size_t kMessageNumberArgument = 2;

}  // namespace

void SimulatedClock::Start(DWORD at) {
    now_ = at;
    ticksDone_ = 0;
    ticksGranted_ = 0;
}

void SimulatedClock::Grant(int ticks) {
    if (ticks <= 0) return;
    ticksGranted_ = ticks > INT_MAX - ticksGranted_ ? INT_MAX : ticksGranted_ + ticks;
}

bool SimulatedClock::Begin(const platform::CallRecord& call, long long*, std::size_t* token) {
    *token = kOtherCall;
    if (call.name == "timeGetTime") {
        *token = kClockRead;
    } else if (call.name == "DispatchMessageA" && call.args.size() > kMessageNumberArgument &&
               call.args[kMessageNumberArgument] == std::to_string(WM_TIMER)) {
        *token = kTick;
    }
    return false;  // every call runs as it would
}

void SimulatedClock::End(std::size_t token, long long) {
    // Moved on after the reading, as the headless back-end's clock does.
    if (token == kClockRead) ++now_;
    // A tick counts once the program has handled it: waits within it (the
    // window procedure's Sleep(0)) do not stop the clock halfway.
    if (token == kTick) ++ticksDone_;
}

}  // namespace glimmora::web
