// The X server's screen-saver and DPMS times, where this is an X11 session.
#pragma once

#include "desktop/idle/BlankTime.h"

namespace glimmora::idle {

// Not known (0) in a Wayland session, without an X display, or where the
// server has its saver and DPMS off.
BlankTime X11ServerBlankTime();

}  // namespace glimmora::idle
