#include "desktop/idle/x11/X11SuspendGuard.h"

#include <X11/Xlib.h>

namespace glimmora::idle {
namespace {

int Timeout(Display* display) {
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    return timeout;
}

}  // namespace

bool X11SaverSwitchedOff(const X11SaverState& state, std::string& why) {
    if (state.timeoutNow != 0 || state.timeoutAtStart == 0) return false;  // on, or the desktop's
    why = "a program switched the X server's screen saver off (xset s off)";
    return true;
}

X11SuspendGuard::X11SuspendGuard(Display* display)
    : display_(display), timeoutAtStart_(Timeout(display)) {}

X11SaverState X11SuspendGuard::Now() {
    X11SaverState state;
    state.timeoutAtStart = timeoutAtStart_;
    state.timeoutNow = Timeout(display_);
    return state;
}

// Asked when the session has gone idle: one round trip on the source's
// connection, never while the user works.
bool X11SuspendGuard::HoldsBack(std::string& why) {
    heldBack_ = X11SaverSwitchedOff(Now(), why);
    return heldBack_;
}

void X11SuspendGuard::Look() {
    if (!heldBack_) return;  // only a hold that may end is looked at
    std::string why;
    if (X11SaverSwitchedOff(Now(), why)) return;
    heldBack_ = false;
    Changed();
}

std::unique_ptr<X11SuspendGuard> MakeX11SuspendGuard(Display* display) {
    if (display == nullptr) return nullptr;
    return std::make_unique<X11SuspendGuard>(display);
}

}  // namespace glimmora::idle
