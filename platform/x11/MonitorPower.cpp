/*
 * Keeps the last DPMS answer and serves it for 2.7 seconds (3000 times 900 microseconds), so
 * frequent callers cost no round trip. The extension is probed once, on the first call with a
 * display.
 */
#include "platform/x11/MonitorPower.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include "platform/linux_desktop/Clock.h"

namespace glimmora::x11 {

namespace {

// A little less than the sleeping saver's wait, so each of its wake-ups asks.
constexpr std::uint64_t kStaleAfter = MonitorPower::kAskAgain * 900u;

}  // namespace

bool MonitorPower::Off(_XDisplay* display) {
    if (display == nullptr) return false;
    if (!probed_) {
        probed_ = true;
        int eventBase = 0, errorBase = 0;
        available_ = DPMSQueryExtension(display, &eventBase, &errorBase) && DPMSCapable(display);
    }
    if (!available_) return false;
    const std::uint64_t now = linux_desktop::MonotonicMicroseconds();
    // Zero means not asked yet, so the first call goes to the server.
    if (askedAt_ != 0 && now - askedAt_ < kStaleAfter) return off_;
    askedAt_ = now;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // A failed query or disabled DPMS counts as on.
    off_ = DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
    return off_;
}

}  // namespace glimmora::x11
