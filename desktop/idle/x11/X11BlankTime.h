// The X server's screen-saver and DPMS times, asked on the connection the
// X11 source already has.
#pragma once

#include "desktop/idle/BlankTime.h"

typedef struct _XDisplay Display;

namespace glimmora::idle {

// Not known (0) where the server has its saver and DPMS off.
BlankTime X11ServerBlankTime(Display* display);

}  // namespace glimmora::idle
