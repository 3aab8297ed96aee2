// The X server's own blank: its screen saver's timeout and the DPMS times.
#include "desktop/idle/x11/X11BlankTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace glimmora::idle {

BlankTime X11ServerBlankTime(Display* display) {
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    CARD16 standby = 0, suspend = 0, off = 0;
    int event = 0, error = 0;
    CARD16 level = 0;
    BOOL enabled = False;
    // The chain stops at the first failure, so the times are fetched only while DPMS is enabled.
    // All three are cleared together otherwise, because a switched-off DPMS can keep configured
    // times that blank nothing.
    if (!DPMSQueryExtension(display, &event, &error) || !DPMSCapable(display) ||
        !DPMSInfo(display, &level, &enabled) || !enabled ||
        !DPMSGetTimeouts(display, &standby, &suspend, &off))
        standby = suspend = off = 0;
    // The saver timeout is independent of DPMS; a zero or negative one becomes 0.
    return FromXServer(timeout > 0 ? static_cast<unsigned>(timeout) : 0u, standby, suspend, off);
}

}  // namespace glimmora::idle
