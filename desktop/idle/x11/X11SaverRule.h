// When the X server's own screen saver, switched off, holds the saver back.
//
// `xdg-screensaver suspend` on X11 desktops without a saver service runs
// `xset s off` until the window it names is gone. Some desktops switch the
// server's saver off for good (a timeout of 0 from the start): that is the
// desktop's setting, not a program's request, and holds nothing back. The
// rule: a timeout of 0 holds back only where it was not 0 when glimmora-idle
// started. (A program's MIT-SCREEN-SAVER suspension cannot be seen by other
// clients; players that keep the session awake on X11 reset the server's
// idle time instead, which the X11 source takes as input.)
#pragma once

#include <string>

namespace glimmora::idle {

struct X11SaverState {
    int timeoutAtStart = 0;  // seconds; 0: off
    int timeoutNow = 0;
};

// True, with one line in why, where the state holds the saver back.
bool X11SaverSwitchedOff(const X11SaverState& state, std::string& why);

}  // namespace glimmora::idle
