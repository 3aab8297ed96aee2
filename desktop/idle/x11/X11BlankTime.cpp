// The X server's own blank: its screen saver's timeout and the DPMS times,
// read once at start where the session is an X11 one, within the same time
// limit as every start-up question to the server.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <cstdlib>

#include "desktop/idle/x11/X11BlankTime.h"
#include "platform/linux_desktop/StartAnswer.h"
#include "platform/x11/OpenWithin.h"

namespace glimmora::idle {
namespace {

// Filled by the questions on the opening's helper thread, read only once it
// has handed the display over.
struct Times {
    unsigned saver = 0, standby = 0, suspend = 0, off = 0;
};
Times asked;

bool AskTimes(Display* display) {
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    asked = Times{};
    asked.saver = timeout > 0 ? static_cast<unsigned>(timeout) : 0u;
    int event = 0, error = 0;
    CARD16 level = 0;
    BOOL enabled = False;
    if (DPMSQueryExtension(display, &event, &error) && DPMSCapable(display) &&
        DPMSInfo(display, &level, &enabled) && enabled) {
        CARD16 standby = 0, suspend = 0, off = 0;
        DPMSGetTimeouts(display, &standby, &suspend, &off);
        asked.standby = standby;
        asked.suspend = suspend;
        asked.off = off;
    }
    return true;
}

}  // namespace

BlankTime X11ServerBlankTime() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    // Xwayland's settings blank nothing: the compositor does.
    if ((wayland && *wayland) || !x11 || !*x11) return {};
    Display* display = nullptr;
    if (x11::OpenDisplayWithin(nullptr, linux_desktop::kStartAnswerMilliseconds, &AskTimes, display) !=
        x11::OpenResult::Opened)
        return {};
    const Times times = asked;
    XCloseDisplay(display);
    return FromXServer(times.saver, times.standby, times.suspend, times.off);
}

}  // namespace glimmora::idle
